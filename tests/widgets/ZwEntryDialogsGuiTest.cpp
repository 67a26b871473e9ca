// The integer and string entry dialogs on a real X server: the range
// messages that keep the integer dialog up, the field's length, the old
// value selected on show so that typing replaces it, the string dialog's
// hook, and layouts that cut nothing off in both looks.
#include "tests/support/gui/GuiTestSupport.h"
#include "tests/widgets/MessageBoxAnswers.h"

#include "widgets/ZwIntDialog.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwStrDialog.h"
#include "widgets/ZwTextField.h"

#include <Xm/Form.h>
#include <Xm/TextF.h>

#include <string>

namespace {

// Drives the integer and string entry dialogs with synthetic keys and clicks, then checks the
// text, values and geometry of the live widgets. Tests build a parent window with makeParent and
// create dialogs under it; prompt, bounds and column settings are made before create. The range
// test runs its dialog modally, so its input is queued on a timer first and arrives inside the
// modal loop. The others call show and wait until the window is viewable before they type or
// measure.
class ZwEntryDialogsGuiTest : public vgui::GuiTest {
protected:
    // The check on show is an EXPECT because ASSERT needs a function returning void. Each call
    // overwrites shell, so a test that calls this repeatedly must destroy the old shell first.
    Widget makeParent() {
        shell = makeShell("entryParent", "Parent");
        Widget parent = XtVaCreateManagedWidget("entryParentForm", xmFormWidgetClass, shell,
                                                XmNwidth, 200, XmNheight, 100, nullptr);
        EXPECT_TRUE(vgui::show(shell));
        return parent;
    }
    // Every child of the widget lies inside it.
    static void expectInside(Widget outer, Widget inner, const std::string& what) {
        // Both rectangles are in root coordinates, so widgets at different nesting depths compare
        // directly. Touching edges pass: with an outer x of 10 and width of 200, the inner right
        // edge may reach 210.
        vgui::Rect o = vgui::rootRect(outer), i = vgui::rootRect(inner);
        EXPECT_GE(i.x, o.x) << what;
        EXPECT_GE(i.y, o.y) << what;
        EXPECT_LE(i.x + i.width, o.x + o.width) << what;
        EXPECT_LE(i.y + i.height, o.y + o.height) << what;
    }

    Widget shell = nullptr;
};

TEST_F(ZwEntryDialogsGuiTest, RangeMessagesKeepTheIntegerDialogUp) {
    Widget parent = makeParent();
    ZwIntDialog d;
    d.infoText = "Frames to add";
    d.setMinimum(1);
    d.setMaximum(500);
    d.create(parent, "framesDialog");
    // The value is compared only for accepted input; the zeros in the rejected rows are never
    // read.
    struct Case {
        const char* typed;
        const char* message;  // "" : accepted
        int value;
    };
    // With bounds 1 to 500, 0 and 501 fall just outside and 500 shows that the upper bound itself
    // is allowed. "1x" must be refused whole rather than read as 1, while "-3" parses and fails on
    // range.
    const Case cases[] = {
        {"0", "The minimum valid value for Value is 1.", 0},
        {"501", "The greatest valid value for Value is 500.", 0},
        {"", "No value entered for Value.", 0},
        {"1x", "Invalid input for Value.", 0},
        {"-3", "The minimum valid value for Value is 1.", 0},
        {"500", "", 500},
    };
    vgui::Answered seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // One dialog serves all the cases, so the text of the previous case is dropped first.
        d.clear();
        // A fresh record lets the wait for a count of 1 and the message check below concern this
        // case alone.
        seen = vgui::Answered();
        bool accepted = std::string(c.message).empty();
        // Queued before runModalAndHide, which does not return until the dialog is answered.
        // Capturing by reference works because this pass of the loop is still on the stack when
        // the timer fires.
        vgui::after(60, [&] {
            vgui::typeInto(d.valueText, c.typed);
            // The box comes up inside the key's handling.
            if (!accepted)
                vgui::answerBox(parent, "errorMessageBox", "OK", &seen);
            vgui::pressKey("Return");
            if (!accepted) {
                ASSERT_TRUE(vgui::waitUntil([&] { return seen.count == 1; }));
                EXPECT_TRUE(d.isShown()) << "the dialog stays up";
                // A refused value leaves the modal run going, so Cancel ends it; hence the
                // ZwDialogCancel expected below.
                vgui::click(d.cancelButton());
            }
        });
        int choice = d.runModalAndHide();
        EXPECT_EQ(choice, accepted ? ZwDialogOk : ZwDialogCancel);
        EXPECT_EQ(seen.message, c.message);
        if (accepted) {
            EXPECT_EQ(d.value(), c.value);
        }
    }
}

TEST_F(ZwEntryDialogsGuiTest, WithoutBoundsAnyIntegerThatFitsIsTaken) {
    Widget parent = makeParent();
    ZwIntDialog d;
    d.create(parent, "anyDialog");
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    vgui::typeInto(d.valueText, "-1234567");
    // The minus sign counts towards the five characters, so "-1234567" is cut to "-1234" and the
    // value read back is -1234.
    EXPECT_EQ(vgui::fieldText(d.valueText), "-1234") << "at most five characters";
    EXPECT_TRUE(d.canOk());
    EXPECT_EQ(d.value(), -1234);
    // XmNcolumns is a short resource, and XtVaGetValues writes through the pointer at the
    // resource's own size, so the variable must be a short.
    short columns = 0;
    XtVaGetValues(d.valueText, XmNcolumns, &columns, nullptr);
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(vgui::labelText(vgui::find(d.dialog, "valueLabel")), "Value:");
    EXPECT_EQ(vgui::shellTitle(XtParent(d.dialog)), " ");
}

TEST_F(ZwEntryDialogsGuiTest, ShowSelectsTheOldValueSoTypingReplacesIt) {
    Widget parent = makeParent();
    ZwIntDialog ints;
    ints.create(parent, "replaceIntDialog");
    ints.setValue(12);
    ints.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(ints.dialog); }));
    EXPECT_EQ(std::string(ZwGetTextSelection(ints.valueText).chars()), "12");
    vgui::moveTo(ints.valueText);
    // Were the old text not selected, the 7 would join it, giving something like "127", instead of
    // replacing it.
    vgui::typeText("7");
    EXPECT_EQ(vgui::fieldText(ints.valueText), "7");
    ints.hide();

    ZwStrDialog strs;
    strs.create(parent, "replaceStrDialog");
    strs.setValue("old name");
    strs.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(strs.dialog); }));
    vgui::moveTo(strs.valueText);
    vgui::typeText("new");
    EXPECT_STREQ(strs.value().chars(), "new");
}

TEST_F(ZwEntryDialogsGuiTest, StringDialogOkCallsTheHookAndStaysUp) {
    Widget parent = makeParent();
    ZwStrDialog d;
    d.setTitle("Rename");
    d.columns = 20;
    d.maxLength = 8;
    int calls = 0;
    // The lambda captures nothing; the counter reaches it through okData.
    d.okCallback = [](ZuStrDialog* s, void* data) {
        ++*static_cast<int*>(data);
        (void)s;
    };
    d.okData = &calls;
    d.create(parent, "renameDialog");
    EXPECT_EQ(d.infoLabel, nullptr) << "no prompt, no label";
    EXPECT_EQ(vgui::rootRect(XtParent(d.valueText)).y, vgui::rootRect(d.childArea).y)
        << "the text row sits at the top";
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    // The trailing newline acts as Return and fires the hook once. The eleven typed characters are
    // cut to maxLength 8, leaving "a long n".
    vgui::typeInto(d.valueText, "a long name\n");
    ASSERT_TRUE(vgui::waitUntil([&] { return calls == 1; }));
    EXPECT_TRUE(d.isShown());
    EXPECT_STREQ(d.value().chars(), "a long n");
    vgui::click(d.okButton());
    // One call came from the newline and the second from the OK button; neither hides the dialog.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(d.isShown());
    d.setValueLabel("Name");
    EXPECT_EQ(vgui::labelText(d.valueLabelWidget), "Name");

    ZwStrDialog plain;
    plain.create(parent, "plainDialog");
    plain.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(plain.dialog); }));
    vgui::click(plain.okButton());
    EXPECT_TRUE(plain.isShown()) << "OK without a hook does nothing";
}

TEST_F(ZwEntryDialogsGuiTest, NothingIsCutOffInEitherLook) {
    for (int compact = 0; compact < 2; ++compact) {
        SCOPED_TRACE(compact ? "compact" : "roomy");
        // The look is set through free functions, not on a dialog, so it is in place before this
        // pass creates its widgets.
        ZwSetCompactDialogs(compact);
        ZwSetShadowThickness(compact ? 1 : 2);
        ZwSetHighlightThickness(compact ? 1 : 2);
        Widget parent = makeParent();
        ZwIntDialog ints;
        ints.infoText = "Number of frames between two keys";
        ints.create(parent, "lookIntDialog");
        ints.show();
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(ints.valueText); }));
        // Lets pending events run so that the rectangles are measured after layout.
        vgui::processEvents();
        expectInside(ints.dialog, ints.valueText, "int field");
        expectInside(ints.dialog, ints.infoLabel, "int prompt");
        // A field can lie inside the dialog and still overrun its own row, so the nearer container
        // is checked too.
        expectInside(ints.textBox.widget, ints.valueText, "int field in its row");
        vgui::reviewShot(std::string("intDialog-") + (compact ? "compact" : "roomy"),
                         XtParent(ints.dialog));
        ints.hide();

        ZwStrDialog strs;
        strs.infoText = "Name:";
        strs.columns = 30;
        strs.create(parent, "lookStrDialog");
        strs.show();
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(strs.valueText); }));
        vgui::processEvents();
        expectInside(strs.dialog, strs.valueText, "string field");
        expectInside(strs.dialog, strs.infoLabel, "string prompt");
        vgui::reviewShot(std::string("strDialog-") + (compact ? "compact" : "roomy"),
                         XtParent(strs.dialog));
        strs.hide();
        // Destroyed before the next makeParent overwrites the member. The ints and strs objects
        // are still in scope, so their destructors run after this.
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

}  // namespace
