// The dialog button box and the button row on real forms.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwAccelerator.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwButtonBox.h"
#include "widgets/ZwLook.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ZwButtonBoxGuiTest : public vgui::GuiTest {
protected:
    // A shell holding a form of the given width with a text field at its
    // top; the box goes under the text field.
    Widget makeForm(int width) {
        shell = makeShell("boxShell", "Button Box");
        Arg args[2];
        XtSetArg(args[0], XmNwidth, width);
        // With this policy the form keeps the width it was given and does not resize itself around
        // its children, so the tests know the space the buttons are spread over.
        XtSetArg(args[1], XmNresizePolicy, XmRESIZE_NONE);
        form = XmCreateForm(shell, const_cast<char*>("dialogForm"), args, 2);
        // The shell is not shown here, because the tests still have to add their box. The text
        // field's attachments are passed at creation, so it is in place before the form is
        // managed.
        ZwArgList textArgs;
        textArgs.attachFormOffset("LRT", 10);
        text = XmCreateTextField(form, const_cast<char*>("text"), textArgs.args(), textArgs.count());
        XtManageChild(text);
        XtManageChild(form);
        return form;
    }

    // Gives the names in the order of the button list, which is the order from left to right, so a
    // comparison checks the order as well.
    static std::vector<std::string> names(const ZwButtonBox& box) {
        std::vector<std::string> n;
        for (int i = 0; i < box.buttons.count; ++i) n.push_back(XtName(box.buttons.items[i]));
        return n;
    }

    // The dash stands for a null widget, so the tables can write down a missing button as a
    // string.
    static std::string nameOf(Widget w) { return w ? XtName(w) : "-"; }

    // One callback serves for all the buttons. It notes the name of the widget that was pressed,
    // which shows whether a press reached the right button.
    static void record(Widget w, XtPointer pressed, XtPointer) {
        static_cast<std::vector<std::string>*>(pressed)->push_back(XtName(w));
    }

    Widget shell = nullptr, form = nullptr, text = nullptr;
};

TEST_F(ZwButtonBoxGuiTest, KindsMakeTheirButtonsAndRoles) {
    struct Case {
        int kind;
        bool help;
        std::vector<std::string> buttons;
        const char *ok, *apply, *cancel, *helpButton;
    };
    // The Close button of kind 3 fills the cancel role. Help does not depend on the kind: it comes
    // last and also works alone with kind 0. Kind 6 is unknown and gives an empty box instead of a
    // failure.
    const Case cases[] = {
        {0, false, {}, "-", "-", "-", "-"},
        {1, false, {"OKBtn"}, "OKBtn", "-", "-", "-"},
        {2, false, {"OKBtn", "CancelBtn"}, "OKBtn", "-", "CancelBtn", "-"},
        {3, false, {"CloseBtn"}, "-", "-", "CloseBtn", "-"},
        {4, false, {"OKBtn", "ApplyBtn", "CancelBtn"}, "OKBtn", "ApplyBtn", "CancelBtn", "-"},
        {5, false, {"ApplyBtn", "CancelBtn"}, "-", "ApplyBtn", "CancelBtn", "-"},
        {0, true, {"Help...Btn"}, "-", "-", "-", "Help...Btn"},
        {2, true, {"OKBtn", "CancelBtn", "Help...Btn"}, "OKBtn", "-", "CancelBtn", "Help...Btn"},
        {3, true, {"CloseBtn", "Help...Btn"}, "-", "-", "CloseBtn", "Help...Btn"},
        {6, false, {}, "-", "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.help ? " with help" : ""));
        makeForm(400);
        ZwButtonBox box(c.kind);
        // help has to be set before create(), which makes the buttons.
        box.help = c.help;
        box.create(form, "buttonBox", text, 10);
        EXPECT_EQ(XtName(box.form), std::string("buttonBox"));
        // create() leaves the box unmanaged. It stays invisible until the caller runs manage(), as
        // the tests that show the dialog do.
        EXPECT_FALSE(XtIsManaged(box.form));
        EXPECT_EQ(names(box), c.buttons);
        EXPECT_EQ(nameOf(box.okButton()), c.ok);
        EXPECT_EQ(nameOf(box.applyButton()), c.apply);
        EXPECT_EQ(nameOf(box.cancelButton()), c.cancel);
        EXPECT_EQ(nameOf(box.helpButton()), c.helpButton);
        // Only a cancel (or close) button takes Escape.
        EXPECT_EQ(ZwAcceleratorGrabCount(shell), box.cancelButton() ? 1 : 0);
        for (int i = 0; i < box.buttons.count; ++i) {
            std::string label = vgui::labelText(box.buttons.items[i]);
            // The widget name is the label with "Btn" added, dots included: "Help..." gives
            // "Help...Btn". Code that looks buttons up by name depends on it.
            EXPECT_EQ(label + "Btn", XtName(box.buttons.items[i]));
            unsigned char left = 0;
            XtVaGetValues(box.buttons.items[i], XmNleftAttachment, &left, nullptr);
            // The buttons form a chain: the first hangs on the form, each later one on another
            // widget.
            EXPECT_EQ(left, i == 0 ? XmATTACH_FORM : XmATTACH_WIDGET) << label;
        }
        // The widgets go here, but the box lives until the end of the round. Its destructor then
        // runs with all its widgets already destroyed and must not reach for them.
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

TEST_F(ZwButtonBoxGuiTest, EscapeInTheDialogPressesCloseOrCancel) {
    // Kinds 3 and 2 have a button in the cancel role and must report it once for one Escape. Kind
    // 1 has only OK, so there the key must do nothing.
    for (int kind : {3, 2, 1}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        makeForm(300);
        ZwButtonBox box(kind);
        box.create(form, "buttonBox", text, 10);
        std::vector<std::string> pressed;
        box.addCallbacks(record, record, &pressed);
        box.manage();
        ASSERT_TRUE(vgui::show(shell));
        // Typing first puts the keyboard focus into the text field. Escape is then pressed there
        // and not on a button, and it still has to reach the cancel button.
        vgui::typeInto(text, "x");
        vgui::pressKey("Escape");
        if (kind == 1)
            EXPECT_TRUE(pressed.empty()) << "kind 1 has no cancel button";
        else
            EXPECT_EQ(pressed, std::vector<std::string>({kind == 3 ? "CloseBtn" : "CancelBtn"}));
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

TEST_F(ZwButtonBoxGuiTest, ClicksReachTheCallbacksOfTheirButtons) {
    makeForm(400);
    ZwButtonBox box(4);
    box.help = true;
    box.create(form, "buttonBox", text, 10);
    std::vector<std::string> pressed;
    box.addCallbacks(record, record, record, &pressed);
    box.addHelpCallback(record, &pressed);
    box.manage();
    ASSERT_TRUE(vgui::show(shell));
    // The buttons are clicked in an order different from their places in the row, so callbacks
    // attached to the wrong button would give a different list.
    for (const char* name : {"CancelBtn", "OKBtn", "Help...Btn", "ApplyBtn"}) vgui::click(vgui::find(shell, name));
    EXPECT_EQ(pressed, std::vector<std::string>({"CancelBtn", "OKBtn", "Help...Btn", "ApplyBtn"}));
    vgui::reviewShot("ZwButtonBox-kind4-help", shell);

    // The four presses from before stay in the list. A fifth entry would mean that a click or the
    // Escape key got through to an insensitive button.
    box.setButtonsSensitive(false);
    vgui::click(box.okButton());
    vgui::pressKey("Escape");
    EXPECT_EQ(pressed.size(), 4u) << "insensitive buttons take neither clicks nor Escape";
}

TEST_F(ZwButtonBoxGuiTest, ButtonsShareOneSizeAndSpreadAcrossTheForm) {
    makeForm(420);
    ZwButtonBox box(4);
    box.help = true;
    box.create(form, "buttonBox", text, 10);
    box.manage();
    ASSERT_TRUE(vgui::show(shell));

    Dimension widest = 0;
    for (int i = 0; i < box.buttons.count; ++i) {
        XtWidgetGeometry preferred = {};
        // The expected width is worked out from the buttons' own wishes, independently of the row:
        // each is asked for its preferred width, and the widest one sets the size for all.
        XtQueryGeometry(box.buttons.items[i], nullptr, &preferred);
        widest = std::max(widest, preferred.width);
    }
    EXPECT_EQ(box.row.maxWidth, widest);
    // Compares the buttons on the screen with what ZwButtonRowOffsets gives for the same form
    // width. This checks that the row applies the rule; the rule's numbers are checked in the test
    // with two lines.
    auto expectPlaced = [&](Dimension formWidth) {
        std::vector<Dimension> offsets(static_cast<size_t>(box.buttons.count));
        ZwButtonRowOffsets(formWidth, widest, box.row.groupStarts.items, box.row.groupStarts.count,
                           box.buttons.count, offsets.data());
        vgui::Rect boxRect = vgui::rootRect(box.form);
        for (int i = 0; i < box.buttons.count; ++i) {
            vgui::Rect r = vgui::rootRect(box.buttons.items[i]);
            EXPECT_EQ(r.width, widest) << i;
            EXPECT_EQ(r.height, box.row.maxHeight) << i;
            // The offsets count from the left edge of the box, while rootRect counts from the root
            // window, so the box position is subtracted.
            EXPECT_EQ(r.x - boxRect.x, offsets[static_cast<size_t>(i)]) << i << " in a form " << formWidth << " wide";
        }
    };
    expectPlaced(420);
    // Offsets that were all zero could agree with each other, so the margin at the left is checked
    // on its own.
    EXPECT_GT(vgui::rootRect(box.buttons.items[0]).x - vgui::rootRect(box.form).x, 0);

    // A wider window spreads the buttons again.
    XtVaSetValues(shell, XmNwidth, 600, nullptr);
    // The new width comes back from the server as an event, so the test waits until the box has
    // it. The events after that let the row move its buttons before they are measured.
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::rootRect(box.form).width == 600; }));
    vgui::processEvents();
    expectPlaced(600);
}

// A dialog whose other content is narrower than its buttons takes its
// width from the button row: the buttons still keep gaps between them and
// margins at both ends, in either look, however many buttons the kind has.
TEST_F(ZwButtonBoxGuiTest, ButtonsThatSetTheDialogsWidthDoNotTouch) {
    for (int compact = 0; compact < 2; ++compact) {
        for (int kind : {2, 4}) {
            SCOPED_TRACE("compact " + std::to_string(compact) + " kind " + std::to_string(kind));
            ZwSetCompactDialogs(compact);
            shell = makeShell("narrowShell", "Narrow");
            form = XmCreateForm(shell, const_cast<char*>("narrowForm"), nullptr, 0);
            ZwArgList textArgs;
            textArgs.attachFormOffset("LRT", 5);
            // Two columns make the text field narrower than any row of buttons, and the form has
            // no width of its own here, so the buttons decide how wide the dialog gets.
            textArgs.add(XmNcolumns, 2);
            text = XmCreateTextField(form, const_cast<char*>("text"), textArgs.args(),
                                     textArgs.count());
            XtManageChild(text);
            ZwButtonBox box(kind);
            // Only kind 4 gets the help button, so the rows have two and four buttons: the
            // shortest one with a gap and the longest.
            box.help = kind == 4;
            box.create(form, "buttonBox", text, 5);
            box.manage();
            // The form is managed after the box, so it works out its first size with the buttons
            // already in it.
            XtManageChild(form);
            ASSERT_TRUE(vgui::show(shell));
            vgui::processEvents();
            vgui::Rect boxRect = vgui::rootRect(box.form);
            vgui::Rect first = vgui::rootRect(box.buttons.items[0]);
            vgui::Rect last = vgui::rootRect(box.buttons.items[box.buttons.count - 1]);
            EXPECT_GT(first.x, boxRect.x) << "no margin before the first button";
            EXPECT_LT(last.x + last.width, boxRect.x + boxRect.width)
                << "no margin after the last button";
            for (int i = 1; i < box.buttons.count; ++i) {
                vgui::Rect left = vgui::rootRect(box.buttons.items[i - 1]);
                vgui::Rect right = vgui::rootRect(box.buttons.items[i]);
                // The comparison is strict, because a button that starts exactly where its
                // neighbour ends touches it. With a single missing pixel of gap the test fails.
                EXPECT_GT(right.x, left.x + left.width)
                    << "buttons " << i - 1 << " and " << i << " touch";
            }
            vgui::reviewShot(
                "ZwButtonBox-narrow-" + std::to_string(compact) + "-" + std::to_string(kind),
                shell);
            XtDestroyWidget(shell);
            vgui::processEvents();
        }
    }
    // The look is a setting of the program and not of this fixture. Without this line the tests
    // that follow would start with the compact look of the last round.
    ZwSetCompactDialogs(0);
}

TEST_F(ZwButtonBoxGuiTest, LookSettingsGiveMarginsAndThickness) {
    struct Case {
        int compact, shadow, highlight;
        Dimension marginWidth, marginHeight;
    };
    // The fields are compact, shadow, highlight, margin width and margin height. The roomy look is
    // expected to give margins of 10 and 2, the compact one 5 and 0.
    for (const Case& c : {Case{0, 2, 2, 10, 2}, Case{1, 1, 1, 5, 0}}) {
        ZwSetCompactDialogs(c.compact);
        ZwSetShadowThickness(c.shadow);
        ZwSetHighlightThickness(c.highlight);
        makeForm(300);
        ZwButtonBox box(2);
        // The box may also be made with no widget above it; null and 0 stand in place of the text
        // field and its distance.
        box.create(form, "buttonBox", nullptr, 0);
        Dimension mw = 0, mh = 0, st = 0, ht = 0;
        XtVaGetValues(box.okButton(), XmNmarginWidth, &mw, XmNmarginHeight, &mh, XmNshadowThickness, &st,
                      XmNhighlightThickness, &ht, nullptr);
        EXPECT_EQ(mw, c.marginWidth) << "compact " << c.compact;
        EXPECT_EQ(mh, c.marginHeight) << "compact " << c.compact;
        // Shadow and highlight follow their own two settings. They are compared with the values
        // set above, while the margins follow from the compact flag.
        EXPECT_EQ(st, c.shadow);
        EXPECT_EQ(ht, c.highlight);
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

TEST_F(ZwButtonBoxGuiTest, RowOfTwoLinesFollowsThePlacementRule) {
    // Buttons 60, 70 and 80 wide in a form 300 wide: all become 80; the
    // first line's left offsets are 22, 109, 196 and the second line's 56
    // and 164.
    shell = makeShell("rowShell", "Button Row");
    Arg formArgs[2];
    XtSetArg(formArgs[0], XmNwidth, 300);
    XtSetArg(formArgs[1], XmNresizePolicy, XmRESIZE_NONE);
    form = XmCreateForm(shell, const_cast<char*>("rowForm"), formArgs, 2);
    ZwButtonRow row;
    std::vector<Widget> buttons;
    // The offsets can be checked by hand. Three buttons of 80 leave 60 free: 22 at the left, 7 in
    // each gap and 24 at the right. Two buttons leave 140: 56 at either end and 28 between them,
    // so the second starts at 56 + 80 + 28 = 164.
    const int widths[] = {60, 70, 80, 80, 80};
    for (int i = 0; i < 5; ++i) {
        // The list holds the index of the button that starts a further line. The first line starts
        // at 0 and has no entry.
        if (i == 3) row.groupStarts.append(3);
        ZwArgList args;
        // Keeps the button from fitting its width to its label, so the row meets the widths 60, 70
        // and 80 and has to even them out itself.
        args.add(XmNrecomputeSize, False);
        args.add(XmNwidth, widths[i]);
        // The second line hangs 5 below the first button. This vertical place is the caller's
        // work; the test looks to the row only for left offsets and widths.
        if (i >= 3) args.attachWidgetOffset("T", buttons[0], 5);
        std::string name = "b" + std::to_string(i);
        // Xt keeps its own copy of a widget's name, so the string may end with this round of the
        // loop.
        Widget b = XmCreatePushButton(form, const_cast<char*>(name.c_str()), args.args(), args.count());
        XtManageChild(b);
        row.add(b);
        buttons.push_back(b);
    }
    XtManageChild(form);
    ASSERT_TRUE(vgui::show(shell));
    EXPECT_TRUE(row.allInParent(form));
    EXPECT_EQ(row.maxWidth, 80);
    const int expected[] = {22, 109, 196, 56, 164};
    for (int i = 0; i < 5; ++i) {
        int offset = 0;
        Dimension width = 0;
        // The offset is an int resource and the width a Dimension. Each variable must have the
        // type of its resource, or XtVaGetValues would write the wrong number of bytes.
        XtVaGetValues(buttons[static_cast<size_t>(i)], XmNleftOffset, &offset, XmNwidth, &width, nullptr);
        EXPECT_EQ(offset, expected[i]) << i;
        EXPECT_EQ(width, 80) << i;
    }
    vgui::reviewShot("ZwButtonRow-two-lines", shell);

    // A button destroyed on its own leaves the row; removing the rest
    // detaches the row from the form.
    XtDestroyWidget(buttons[4]);
    vgui::processEvents();
    EXPECT_EQ(row.count(), 4);
    // The loop stops before index 4, because that pointer still stands in the vector but its
    // widget is already destroyed.
    for (int i = 0; i < 4; ++i) row.remove(buttons[static_cast<size_t>(i)]);
    EXPECT_EQ(row.count(), 0);
}

TEST_F(ZwButtonBoxGuiTest, RowOutlivedByNothingItTouches) {
    makeForm(300);
    // Held by a pointer, so that the test can end the box at a chosen point, after its widgets.
    auto box = std::make_unique<ZwButtonBox>(4);
    box->create(form, "buttonBox", text, 10);
    box->manage();
    ASSERT_TRUE(vgui::show(shell));
    XtDestroyWidget(box->form);   // the form first ...
    vgui::processEvents();
    // The buttons were children of the destroyed form and went with it. The row must have dropped
    // each of them, or its clean-up would work on dead widgets.
    EXPECT_EQ(box->row.count(), 0);
    box.reset();                  // ... then the box: no destroyed widget is touched
    // The shell and the outer form are still alive. Another round of events would bring out a
    // handler left on them that still points to the deleted box.
    vgui::processEvents();
}

}  // namespace
