// The message boxes on a real X server: titles, names and buttons of each
// kind, answers by click and by the window manager's close, waits that give
// up or nest, toggles, and the wrapping of long messages.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwLook.h"
#include "widgets/ZwMessageBox.h"
#include "widgets/ZwXmStr.h"

#include <X11/IntrinsicP.h>
#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <Xm/ToggleB.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every test has the same shape: the user's part is scheduled first, then a box function is called
// that returns only when the box has been answered or given up. The scheduled callback therefore
// runs inside that call's own wait. answerWith leaves what it saw in seen, which the test compares
// once the call is back.
class ZwMessageBoxGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        shell = makeShell("boxParent", "Parent");
        parent = XtVaCreateManagedWidget("parentForm", xmFormWidgetClass, shell, XmNwidth, 300,
                                         XmNheight, 200, nullptr);
        // A fatal failure here keeps the test body from running, so no test waits for a box over a
        // parent that never came up.
        ASSERT_TRUE(vgui::show(shell));
    }

    // The box of the newest popup shell of the parent, once it is on the
    // screen; null when none comes.
    Widget newestBox() {
        // The poll writes this by reference on each try; a popup that has no child yet, or whose
        // child is not viewable yet, just means another try.
        Widget box = nullptr;
        vgui::waitUntil([&] {
            // Must come first: num_popups is unsigned, so with 0 popups the index below would wrap
            // round instead of becoming -1.
            if (parent->core.num_popups == 0) return false;
            // Xt appends to popup_list, so the last entry is the newest. With an inner box over an
            // outer one num_popups is 2 and index 1 is the inner box.
            Widget popup = parent->core.popup_list[parent->core.num_popups - 1];
            auto* c = reinterpret_cast<CompositeWidget>(popup);
            box = c->composite.num_children ? c->composite.children[0] : nullptr;
            return box && vgui::isViewable(box);
        });
        return box;
    }

    // Schedules the answer: what the user does with the box once it is up.
    // "OK", "Cancel", "Help" and "noToAllBtn" are clicked; "close" is the
    // window manager's close; "Escape" and "Return" are keys, typed over the
    // box at once. The box's looks are recorded on the way.
    void answerWith(const std::string& action) {
        // The action is captured by value because answerWith has returned long before the callback
        // runs. The ASSERT inside leaves only the callback, not the test.
        vgui::after(20, [this, action] {
            Widget box = newestBox();
            ASSERT_NE(box, nullptr);
            // All the looks are read before the answer is given, since answering destroys the box
            // and its widgets.
            seen.name = XtName(box);
            seen.title = vgui::shellTitle(XtParent(box));
            // Tests that loop over cases reuse the same seen; without clearing, a second yes/no
            // box would report four buttons instead of two.
            seen.buttons.clear();
            seen.widths.clear();
            // This fixed order, not the place on the screen, is the order of seen.buttons and
            // seen.widths, and the expected label lists have to follow it.
            for (const char* b : {"OK", "Cancel", "Help", "noToAllBtn"}) {
                Widget w = XtNameToWidget(box, b);
                // A Motif message box creates its OK, Cancel and Help buttons even when they are
                // not used, so only managed ones count. noToAllBtn may not exist at all, which
                // gives a null widget.
                if (w && XtIsManaged(w)) {
                    seen.buttons.push_back(vgui::labelText(w));
                    seen.widths.push_back(vgui::rootRect(w).width);
                }
            }
            // Motif hands out a copy of the message string, which the caller has to free. The text
            // is copied into seen.message before that happens.
            XmString message = nullptr;
            XtVaGetValues(box, XmNmessageString, &message, nullptr);
            seen.message = ZwXmStr(message).text().chars();
            XmStringFree(message);
            // The button count keeps the question boxes apart, as they all share one name: yes/no
            // gives ZwMessageBox-questionMessageBox-2, yes/no/cancel the same with 3.
            vgui::reviewShot("ZwMessageBox-" + seen.name + "-" + std::to_string(seen.buttons.size()),
                             XtParent(box));
            if (action == "close") {
                vgui::sendDeleteWindow(XtParent(box));
            } else if (action == "Escape" || action == "Return") {
                // pressKey takes no widget, so the pointer is what directs the key to this box.
                vgui::moveTo(box);
                vgui::pressKey(action.c_str());
            } else
                vgui::click(XtNameToWidget(box, action.c_str()));
        });
    }

    // Holds the looks of the last box handled by answerWith, and stays as it was when a test
    // schedules its own callback instead.
    struct Seen {
        std::string name, title, message;
        std::vector<std::string> buttons;
        std::vector<int> widths;  // of the buttons, in the same order
    } seen;
    Widget shell = nullptr;
    // The boxes are popped up from this form, not from the shell, so its num_popups tells how many
    // of them still exist.
    Widget parent = nullptr;
};

// Covers the answer codes of the question functions: 0 is No, 1 is Yes, 2 is Cancel and 3 is No To
// All. Each row is one complete round of scheduling, asking and comparing.
TEST_F(ZwMessageBoxGuiTest, QuestionsAnswerByButtonAndByClose) {
    using Ask = std::function<int(Widget)>;
    struct Case {
        const char* what;
        Ask ask;
        // The widget name of a button or another action of answerWith, not the label on the
        // button. In a three-button box the widget "Cancel" is labelled No and answers 0, while
        // "Help" is labelled Cancel and answers 2.
        const char* action;
        int expected;
        std::vector<std::string> buttons;
    };
    const std::vector<std::string> yesNo = {"Yes", "No"};
    const std::vector<std::string> yesNoCancel = {"Yes", "No", "Cancel"};
    const std::vector<std::string> toAll = {"Yes", "No", "Cancel", "No To All"};
    Ask yn = [](Widget p) { return ZwAskYesNo(p, "Open file anyway?"); };
    Ask ynNo = [](Widget p) { return ZwAskYesNoDefaultNo(p, "Exit anyway?"); };
    Ask ync = [](Widget p) { return ZwAskYesNoCancel(p, "Save the changes?"); };
    Ask all = [](Widget p) { return ZwAskYesNoToAllNoCancel(p, "Overwrite the file?"); };
    Ask custom = [](Widget p) { return ZwAskQuestion(p, "Go on?", "Go", "Stop", 50); };
    // A null third label leaves that button out, and with no Cancel to stand for, closing the box
    // answers 0 instead of 2.
    Ask noHelp = [](Widget p) { return ZwAskQuestionHelp(p, "Go on?", "Go", "Stop", nullptr, 50); };
    const Case cases[] = {
        {"yes/no: Yes", yn, "OK", 1, yesNo},
        {"yes/no: No", yn, "Cancel", 0, yesNo},
        {"yes/no: close", yn, "close", 0, yesNo},
        {"yes/no/cancel: Yes", ync, "OK", 1, yesNoCancel},
        {"yes/no/cancel: No", ync, "Cancel", 0, yesNoCancel},
        {"yes/no/cancel: Cancel", ync, "Help", 2, yesNoCancel},
        {"yes/no/cancel: close", ync, "close", 2, yesNoCancel},
        // Escape leaves without doing anything, as the close does: "No"
        // would throw the unsaved changes away.
        {"yes/no/cancel: Escape", ync, "Escape", 2, yesNoCancel},
        {"to all: Yes", all, "OK", 1, toAll},
        {"to all: No To All", all, "noToAllBtn", 3, toAll},
        {"to all: No", all, "Cancel", 0, toAll},
        {"to all: Cancel", all, "Help", 2, toAll},
        {"to all: close", all, "close", 2, toAll},
        {"to all: Escape", all, "Escape", 2, toAll},
        {"yes/no: Escape is No", yn, "Escape", 0, yesNo},
        {"yes/no: Return is Yes", yn, "Return", 1, yesNo},
        // Return by reflex keeps the work a Yes would throw away.
        {"yes/no, No the default: Return is No", ynNo, "Return", 0, yesNo},
        {"yes/no, No the default: Yes", ynNo, "OK", 1, yesNo},
        {"yes/no, No the default: Escape", ynNo, "Escape", 0, yesNo},
        {"yes/no, No the default: close", ynNo, "close", 0, yesNo},
        {"own labels: Go", custom, "OK", 1, {"Go", "Stop"}},
        {"no help label: close", noHelp, "close", 0, {"Go", "Stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to precede the question: ask does not return before the box is answered, so nothing
        // after it could do the answering.
        answerWith(c.action);
        EXPECT_EQ(c.ask(parent), c.expected);
        EXPECT_EQ(seen.name, "questionMessageBox");
        EXPECT_EQ(seen.title, "Query");
        EXPECT_EQ(seen.buttons, c.buttons);
        // "No To All" used to be narrower than the other buttons of its row.
        for (int w : seen.widths)
            EXPECT_EQ(w, seen.widths.front()) << "every button as wide";
        // Also matters to the next row: a leftover box still on the screen could satisfy newestBox
        // too early and receive the next answer.
        EXPECT_EQ(parent->core.num_popups, 0u) << "the box is destroyed before the call returns";
    }
}

// These functions return no answer, so what is tested is that both a click and a close end the
// wait, and that the box looked right meanwhile.
TEST_F(ZwMessageBoxGuiTest, NotesHaveOneButtonTheirTitleAndName) {
    struct Case {
        std::function<void(Widget)> show;
        const char* action;
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {[](Widget p) { ZwShowErrorOk(p, "Invalid pattern."); }, "OK", "errorMessageBox", "Error"},
        {[](Widget p) { ZwShowErrorOk(p, "Invalid pattern."); }, "close", "errorMessageBox", "Error"},
        {[](Widget p) { ZwShowWarningOk(p, "Careful.", nullptr); }, "OK", "warningMessageBox",
         "Warning"},
        {[](Widget p) { ZwShowInfoOk(p, "Done."); }, "close", "infoMessageBox", "Information"},
        {[](Widget p) { ZwShowInfo(p, "Done.", "Fine", 50); }, "OK", "infoMessageBox", "Information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.action);
        answerWith(c.action);
        c.show(parent);
        EXPECT_EQ(seen.name, c.name);
        EXPECT_EQ(seen.title, c.title);
        // Fatal, because the check after the loop reads buttons[0].
        ASSERT_EQ(seen.buttons.size(), 1u);
        EXPECT_EQ(parent->core.num_popups, 0u);
    }
    // seen still describes the last row, the only one that passes its own button label.
    EXPECT_EQ(seen.buttons[0], "Fine");
}

// Checks the wrapping as greedy: each line holds as many whole words as fit in 50 columns, and
// each break replaces exactly one blank.
TEST_F(ZwMessageBoxGuiTest, LongMessagesWrapAtFiftyColumns) {
    std::string message;
    for (int i = 0; message.size() < 120; ++i) message += "word" + std::to_string(i) + " ";
    // The loop stops at 123 characters, after "word18 "; the cut drops "18 ", so the message ends
    // in a bare "word" with no trailing blank that could upset the comparison of the joined lines.
    message.resize(120);
    answerWith("OK");
    ZwShowErrorOk(parent, message.c_str());
    std::istringstream in(seen.message);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // By hand: word0 to word7 make 47 columns, word8 to word14 make 46, and the remaining 25 form
    // the third line.
    ASSERT_EQ(lines.size(), 3u) << seen.message;
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 50u) << lines[i];
        joined += (i ? " " : "") + lines[i];
        if (i + 1 < lines.size()) {
            // On a line of a single word find gives npos and substr then takes the whole line.
            std::string nextWord = lines[i + 1].substr(0, lines[i + 1].find(' '));
            EXPECT_GT(lines[i].size() + 1 + nextWord.size(), 50u) << "not broken at the last blank";
        }
    }
    EXPECT_EQ(joined, message);
}

// The flag works both ways: false on entry suppresses the box, true shows it with a toggle that OK
// reads back into the flag.
TEST_F(ZwMessageBoxGuiTest, TheShowAgainToggleOfAWarning) {
    bool showAgain = false;
    // No answer is scheduled, so a box that did come up here would have nobody to dismiss it.
    ZwShowWarningOk(parent, "Not shown.", &showAgain);   // returns at once
    EXPECT_FALSE(showAgain);

    showAgain = true;
    // Capturing by reference works because the callback runs while ZwShowWarningOk below is still
    // waiting, with the locals of this test alive.
    vgui::after(20, [&] {
        Widget box = newestBox();
        ASSERT_NE(box, nullptr);
        Widget toggle = vgui::find(box, "showAgainToggle");
        EXPECT_EQ(vgui::labelText(toggle), "Show This Message Again");
        EXPECT_TRUE(XmToggleButtonGetState(toggle));
        vgui::click(toggle);
        vgui::reviewShot("ZwMessageBox-warning-toggle", XtParent(box));
        vgui::click(XtNameToWidget(box, "OK"));
    });
    ZwShowWarningOk(parent, "Shown with its toggle.", &showAgain);
    EXPECT_FALSE(showAgain);

    // Set again because the previous call left it false, which would suppress the box. The toggle
    // is not touched this time, and the close leaves the flag true.
    showAgain = true;
    answerWith("close");
    ZwShowWarningOk(parent, "Closed.", &showAgain);
    EXPECT_TRUE(showAgain);
}

TEST_F(ZwMessageBoxGuiTest, QuestionTogglesAreReadAndWritten) {
    int state = 0;
    vgui::after(20, [&] {
        Widget box = newestBox();
        ASSERT_NE(box, nullptr);
        // The toggle sits inside toggleSB, and XtNameToWidget with a bare name would look only at
        // the direct children of the box.
        Widget toggle = vgui::find(box, "toggleBtn");
        EXPECT_EQ(XtName(XtParent(toggle)), std::string("toggleSB"));
        EXPECT_EQ(vgui::labelText(toggle), "Apply to all");
        EXPECT_FALSE(XmToggleButtonGetState(toggle));
        vgui::click(toggle);
        vgui::reviewShot("ZwMessageBox-question-toggle", XtParent(box));
        vgui::click(XtNameToWidget(box, "Cancel"));
    });
    EXPECT_EQ(ZwAskQuestionWithToggle(parent, "Replace it?", "Apply to all", &state, "Replace", "Keep"), 0);
    // The toggle's state is written back even though the answer was Keep. The 1 then carries over
    // and makes the second box start with its toggle set.
    EXPECT_EQ(state, 1);

    vgui::after(20, [&] {
        Widget box = newestBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(XmToggleButtonGetState(vgui::find(box, "toggleBtn")));
        vgui::click(XtNameToWidget(box, "Help"));
    });
    EXPECT_EQ(ZwAskQuestionWithToggleHelp(parent, "Replace it?", "Apply to all", &state, "Replace",
                                          "Keep", "Cancel"),
              2);
    EXPECT_EQ(state, 1);
}

// The inner question is asked from a callback running in the outer one's wait. If the two shared
// their answer, the inner Yes would end the outer question with 1 instead of 0.
TEST_F(ZwMessageBoxGuiTest, AnInnerBoxNeverAnswersTheOuterOne) {
    // None of the answers the boxes give, so a callback that never got as far as the inner
    // question shows up.
    int inner = -5;
    vgui::after(20, [&] {
        ASSERT_NE(newestBox(), nullptr);
        answerWith("OK");   // Yes to the inner question only
        inner = ZwAskYesNo(parent, "Inner question?");
        // The inner box is destroyed by now, so newestBox finds the outer one again and this
        // answer goes there.
        answerWith("Cancel");
    });
    EXPECT_EQ(ZwAskYesNo(parent, "DOF data has changed.  Open file anyway?"), 0);
    EXPECT_EQ(inner, 1);
}

// Unmanaging the parent ends the wait without an answer. ZwAskYesNo then gives -1, unlike a close,
// which gives 0; boxes with a Cancel button give 2 in both cases.
TEST_F(ZwMessageBoxGuiTest, AWaitThatGivesUpAnswersMinusOneOrCancel) {
    struct Case {
        std::function<int(Widget)> ask;
        int expected;
    };
    const Case cases[] = {
        {[](Widget p) { return ZwAskYesNo(p, "Given up?"); }, -1},
        {[](Widget p) { return ZwAskQuestion(p, "Given up?", "OK", "Cancel", 50); }, -1},
        {[](Widget p) { return ZwAskYesNoCancel(p, "Given up?"); }, 2},
        {[](Widget p) { return ZwAskYesNoToAllNoCancel(p, "Given up?"); }, 2},
        {[](Widget p) { return ZwAskQuestionHelp(p, "Given up?", "OK", "Cancel", nullptr, 50); }, 0},
    };
    for (const Case& c : cases) {
        vgui::after(20, [&] {
            // Waits until the box is up, so that the parent goes away during the wait and not
            // before it.
            ASSERT_NE(newestBox(), nullptr);
            XtUnmanageChild(parent);
        });
        EXPECT_EQ(c.ask(parent), c.expected);
        EXPECT_EQ(parent->core.num_popups, 0u);
        // Without this the next row would start with a parent that is already unmanaged.
        XtManageChild(parent);
        vgui::processEvents();
    }

    // The parent destroyed during the wait takes the box with it.
    Widget doomed = XtVaCreateManagedWidget("doomed", xmFormWidgetClass, parent, nullptr);
    // newestBox looks only at the popups of parent, while this box belongs to doomed, hence the
    // separate poll.
    vgui::after(20, [&] {
        Widget box = nullptr;
        ASSERT_TRUE(vgui::waitUntil([&] {
            if (doomed->core.num_popups == 0) return false;
            box = reinterpret_cast<CompositeWidget>(doomed->core.popup_list[0])->composite.children[0];
            return vgui::isViewable(box);
        }));
        XtDestroyWidget(doomed);
    });
    // doomed no longer exists after this call, so its num_popups is not looked at as in the loop
    // above.
    EXPECT_EQ(ZwAskYesNo(doomed, "Parent going?"), -1);
}

// With a null parent there is no box and no wait: notes are printed with their title in front, and
// questions return the same answers as a wait that gave up.
TEST_F(ZwMessageBoxGuiTest, WithoutAParentNotesGoToStandardError) {
    vgui::CaptureOutput err(2);
    ZwShowErrorOk(nullptr, "No window for this.");
    ZwShowInfoOk(nullptr, "Nor this.");
    EXPECT_EQ(err.finish(), "Error: No window for this.\nInformation: Nor this.\n");
    EXPECT_EQ(ZwAskYesNo(nullptr, "Anyone?"), -1);
    EXPECT_EQ(ZwAskYesNoCancel(nullptr, "Anyone?"), 2);
}

TEST_F(ZwMessageBoxGuiTest, TheCompactLookTightensTheButtons) {
    // The looks are set before the question, so the box is created with them.
    ZwSetCompactDialogs(1);
    ZwSetShadowThickness(1);
    ZwSetHighlightThickness(1);
    vgui::after(20, [&] {
        Widget box = newestBox();
        ASSERT_NE(box, nullptr);
        // Dimension is the exact type Xt writes for these resources; a variable of another size
        // would be filled wrongly.
        Dimension margin = 0, marginHeight = 0, shadow = 0, boxMargin = 0;
        XtVaGetValues(XtNameToWidget(box, "OK"), XmNmarginWidth, &margin, XmNmarginHeight,
                      &marginHeight, XmNshadowThickness, &shadow, nullptr);
        XtVaGetValues(box, XmNmarginWidth, &boxMargin, nullptr);
        EXPECT_EQ(margin, 5);
        EXPECT_EQ(marginHeight, 0);
        EXPECT_EQ(shadow, 1);
        EXPECT_EQ(boxMargin, 5);
        vgui::reviewShot("ZwMessageBox-compact", XtParent(box));
        vgui::click(XtNameToWidget(box, "OK"));
    });
    EXPECT_EQ(ZwAskYesNoCancel(parent, "Compact?"), 1);
}

}  // namespace
