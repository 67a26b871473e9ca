// The select-by-pattern dialog on a real X server: its widgets, the pattern
// it makes of the field and the toggle, and which presses reach its apply
// callback.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwLook.h"
#include "widgets/ZwPatternDialog.h"
#include "widgets/ZwTextField.h"

#include <Xm/Form.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// build creates the dialog without showing it, which is enough for tests that read widgets or
// patterns; showDialog is added where focus, keys, clicks or geometry matter. The apply callback
// reaches the fixture through hookData and records each pattern in applied.
class ZwPatternDialogGuiTest : public vgui::GuiTest {
protected:
    void build(bool noLabel = false, bool childArea = false) {
        shell = makeShell("patternShell", "Pattern Owner");
        parent = XmCreateForm(shell, const_cast<char*>("owner"), nullptr, 0);
        XtManageChild(parent);
        ASSERT_TRUE(vgui::show(shell));
        dialog = std::make_unique<ZwPatternDialog>();
        // The flags go in between construction and create, because create is what makes the
        // widgets they choose.
        dialog->noLabel = noLabel;
        dialog->withChildArea = childArea;
        dialog->setDialogStyle(0);
        // The lambda captures nothing; it gets the fixture back from its second argument, which is
        // the hookData set below.
        dialog->applyCallback = [](ZwPatternDialog* d, void* self) {
            auto* test = static_cast<ZwPatternDialogGuiTest*>(self);
            test->applied.push_back(d->pattern().chars());
            // An arbitrary mark that lets a test see applyPattern pass the callback's result on.
            return 7;
        };
        dialog->hookData = this;
        dialog->create(parent, "patternDialog");
    }

    void showDialog() {
        dialog->show();
        // The field being viewable stands for the whole dialog; the events still queued are then
        // worked off, so that focus has settled before a test types.
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(dialog->patternText); }));
        vgui::processEvents();
    }

    Widget shell = nullptr, parent = nullptr;
    std::unique_ptr<ZwPatternDialog> dialog;
    std::vector<std::string> applied;
};

TEST_F(ZwPatternDialogGuiTest, TheWidgetsOfTheDialog) {
    build();
    EXPECT_EQ(dialog->title(), "Select By Pattern");
    // This dialog has no OK button: applying is done by applyBtn, and the cancel button carries
    // the label Close.
    EXPECT_EQ(dialog->okButton(), nullptr);
    ASSERT_NE(dialog->cancelButton(), nullptr);
    EXPECT_EQ(vgui::labelText(dialog->cancelButton()), "Close");
    EXPECT_EQ(vgui::labelText(vgui::find(dialog->dialog, "patternLabel")), "Pattern:");
    EXPECT_EQ(vgui::labelText(vgui::find(dialog->dialog, "applyBtn")), "Apply");
    EXPECT_EQ(vgui::labelText(dialog->partialToggle), "Allow partial matches");
    EXPECT_TRUE(XmToggleButtonGetState(dialog->partialToggle));
    EXPECT_STREQ(XtName(dialog->patternText), "patternText");
    EXPECT_EQ(dialog->patternChildArea, nullptr);
    showDialog();
    // Asked only after showDialog, so that the user can start typing a pattern without clicking
    // the field first.
    EXPECT_EQ(XmGetFocusWidget(dialog->dialog), dialog->patternText);
    vgui::reviewShot("ZwPatternDialog", XtParent(dialog->dialog));
}

TEST_F(ZwPatternDialogGuiTest, WithoutTheLabelAndWithAChildArea) {
    build(true, true);
    Widget form = vgui::find(dialog->dialog, "patternForm");
    WidgetList children = nullptr;
    Cardinal count = 0;
    // Xt returns its own child list here, not a copy, so it must not be freed.
    XtVaGetValues(form, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i)
        EXPECT_STRNE(XtName(children[i]), "patternLabel");
    unsigned char left = 0;
    XtVaGetValues(dialog->patternText, XmNleftAttachment, &left, nullptr);
    // With no label to its left the field is attached to the form itself.
    EXPECT_EQ(left, XmATTACH_FORM);
    ASSERT_NE(dialog->patternChildArea, nullptr);
    EXPECT_STREQ(XtName(dialog->patternChildArea), "childArea");
    Widget above = nullptr;
    XtVaGetValues(dialog->patternChildArea, XmNtopWidget, &above, nullptr);
    // The child area hangs below the toggle.
    EXPECT_EQ(above, dialog->partialToggle);
}

// An empty field gives "*" whatever the toggle says, and so does one of blanks alone. Trailing
// blanks are dropped before the stars are added: "ab  " becomes "*ab*". A star typed by the user
// goes through as it is.
TEST_F(ZwPatternDialogGuiTest, ThePatternOfTheFieldAndTheToggle) {
    build();
    struct Case {
        const char* text;
        bool partial;
        const char* pattern;
    };
    const Case cases[] = {
        {"", true, "*"},     {"", false, "*"},       {"   ", true, "*"},    {"ab", true, "*ab*"},
        {"ab", false, "ab"}, {"ab  ", true, "*ab*"}, {"a*b", false, "a*b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' partial " + (c.partial ? "on" : "off"));
        XmTextFieldSetString(dialog->patternText, const_cast<char*>(c.text));
        // The final False keeps the toggle's value-changed callbacks from being called.
        XmToggleButtonSetState(dialog->partialToggle, c.partial, False);
        EXPECT_STREQ(dialog->pattern().chars(), c.pattern);
    }
}

TEST_F(ZwPatternDialogGuiTest, ApplyAndReturnCallTheCallbackCloseOnlyHides) {
    build();
    showDialog();
    // The newline is typed as Return, which applies the pattern. The toggle is still on, hence the
    // stars.
    vgui::typeInto(dialog->patternText, "arm\n");
    ASSERT_EQ(applied, std::vector<std::string>{"*arm*"});
    // Turns partial matching off, so the next press gives the bare "arm".
    vgui::click(dialog->partialToggle);
    vgui::click(vgui::find(dialog->dialog, "applyBtn"));
    EXPECT_EQ(applied, (std::vector<std::string>{"*arm*", "arm"}));
    EXPECT_EQ(dialog->applyPattern(), 7);
    // The direct applyPattern call above has recorded a pattern as well; clearing makes anything
    // recorded by Close stand out.
    applied.clear();
    vgui::click(dialog->cancelButton());
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(dialog->isShown());
    // No callback: nothing is called and the answer is 0.
    dialog->applyCallback = nullptr;
    EXPECT_EQ(dialog->applyPattern(), 0);
}

// Builds the dialog once per look and compares rectangles in root coordinates, where a right edge
// is x plus width and positions of different widgets can be compared directly.
TEST_F(ZwPatternDialogGuiTest, TheWholeFieldRowFitsTheDialogInEitherLook) {
    for (int compact : {0, 1}) {
        SCOPED_TRACE(compact ? "compact" : "roomy");
        // Comes before build so that the widgets are created in the chosen look.
        ZwSetCompactDialogs(compact);
        build();
        showDialog();
        vgui::Rect shellRect = vgui::rootRect(XtParent(dialog->dialog));
        vgui::Rect apply = vgui::rootRect(vgui::find(dialog->dialog, "applyBtn"));
        vgui::Rect field = vgui::rootRect(dialog->patternText);
        EXPECT_GT(apply.width, 20);
        EXPECT_LE(apply.x + apply.width, shellRect.x + shellRect.width) << "Apply cut off";
        EXPECT_LE(field.x + field.width, apply.x) << "the field runs under Apply";
        // The label used to touch its field.
        vgui::Rect label = vgui::rootRect(vgui::find(dialog->dialog, "patternLabel"));
        // The gap runs from the label's right edge to the field's left edge; 5 pixels are enough
        // in the compact look, 10 are wanted in the roomy one.
        EXPECT_GE(field.x - (label.x + label.width), compact ? 5 : 10)
            << "a gap after \"Pattern:\"";
        vgui::reviewShot(compact ? "ZwPatternDialog-compact" : "ZwPatternDialog-roomy",
                         XtParent(dialog->dialog));
        // The dialog object goes first, while its widgets still exist; destroying the shell then
        // takes the owner form with it, and the events are processed before the next look is
        // built.
        dialog.reset();
        XtDestroyWidget(shell);
        shell = nullptr;
        vgui::processEvents();
    }
}

}  // namespace
