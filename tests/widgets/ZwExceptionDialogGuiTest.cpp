// The scrolled-text dialog and the exception dialog on a real X server: the
// error state shown with its details, the state cleared afterwards, and the
// text dialog's editing, activation and wheel scrolling.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwExceptionDialog.h"
#include "widgets/ZwScrolledTextDialog.h"

#include "base/ZtErrorState.h"

#include <X11/IntrinsicP.h>
#include <Xm/Form.h>
#include <Xm/Text.h>
#include <Xm/ToggleB.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

// Fixture for both dialogs. Each test gets a fresh parent form in a shown shell, and the
// process-wide error state is emptied on both sides of the test. The calls that show a dialog
// return only once it is closed, so a test first schedules what the user will do and then makes
// the call.
class ZwExceptionDialogGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        // The global state outlives a single test, so a message left in it would join the chain
        // this test shows.
        ZtGlobalErrorState.clear();
        shell = makeShell("errorParent", "Parent");
        parent = XtVaCreateManagedWidget("parentForm", xmFormWidgetClass, shell, XmNwidth, 300,
                                         XmNheight, 200, nullptr);
        ASSERT_TRUE(vgui::show(shell));
    }
    void TearDown() override {
        ZtGlobalErrorState.clear();
        vgui::GuiTest::TearDown();
    }

    // What the user sees in the exception dialog once it is up, then what
    // the user does: the steps run on the dialog (toggle clicks and the
    // like), then Close.
    struct Seen {
        bool shown = false;
        std::string title;
        std::string text;
        bool toggleShown = false;
        // Holds one entry per step, in step order, so afterSteps[0] is the text after the first
        // step.
        std::vector<std::string> afterSteps;   // the text after each step
    };

    // Only schedules the work, so it must come before the call that shows the dialog; the callback
    // then runs while that call waits. seen is written later through the pointer and has to live
    // until the dialog is closed.
    void readAndClose(Seen* seen, std::vector<std::function<void(Widget)>> steps = {},
                      bool viaClose = false) {
        // Captures by copy because the callback runs after readAndClose has returned, when
        // references to steps and viaClose would dangle.
        vgui::after(20, [=] {
            Widget dialog = nullptr;
            bool up = vgui::waitUntil([&] {
                // Reset on every poll, so a popup found in an earlier round and gone since is not
                // used.
                dialog = nullptr;
                for (Cardinal i = 0; i < parent->core.num_popups; ++i) {
                    auto* popup = reinterpret_cast<CompositeWidget>(parent->core.popup_list[i]);
                    // The child count is tested first, as children[0] may be read only when there
                    // is a child. Other popups of the parent are passed over by name.
                    if (popup->composite.num_children == 1 &&
                        std::string(XtName(popup->composite.children[0])) == "exceptionDialog")
                        dialog = popup->composite.children[0];
                }
                return dialog && vgui::isViewable(dialog);
            });
            if (!up) {
                ADD_FAILURE() << "no exception dialog came up";
                XtUnmanageChild(parent);   // ends the wait
                return;
            }
            seen->shown = true;
            EXPECT_STREQ(XtName(dialog), "exceptionDialog");
            // The title belongs to the shell around the dialog, hence the parent.
            seen->title = vgui::shellTitle(XtParent(dialog));
            Widget text = vgui::find(dialog, "text");
            seen->text = vgui::fieldText(text);
            // The toggle is looked up even where a test expects it not to be shown, so being
            // managed is the test, not whether the widget exists.
            seen->toggleShown = XtIsManaged(vgui::find(dialog, "detailsToggle"));
            for (auto& step : steps) {
                step(dialog);
                seen->afterSteps.push_back(vgui::fieldText(text));
            }
            vgui::processEvents();
            // The step count is part of the name: "Error" with no steps gives Error0, with three
            // steps Error3, so the shots do not share a name.
            vgui::reviewShot("ZwExceptionDialog-" + seen->title + std::to_string(seen->afterSteps.size()),
                             XtParent(dialog));
            // Two ways to close: the window manager's delete message to the shell, or a click on
            // the Close button. Both must end the wait.
            if (viaClose)
                vgui::sendDeleteWindow(XtParent(dialog));
            else
                vgui::click(vgui::find(dialog, "CloseBtn"));
        });
    }

    static void clickToggle(Widget dialog) { vgui::click(vgui::find(dialog, "detailsToggle")); }

    Widget shell = nullptr;
    Widget parent = nullptr;
};

TEST_F(ZwExceptionDialogGuiTest, ASingleErrorIsShownWrappedAndTheStateCleared) {
    std::string message;
    // Ten words of 6 characters and ten of 7, blanks included, make 130, and "end" makes 133. That
    // is over 80 with no newline of its own, so a newline in the shown text comes from the
    // wrapping.
    for (int i = 0; i < 20; ++i) message += "part" + std::to_string(i) + " ";
    message += "end";
    ZtErrorState state;
    state.pushError(message.c_str());
    Seen seen;
    readAndClose(&seen);
    EXPECT_EQ(ZwShowErrorState(state, parent), 1);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_FALSE(seen.toggleShown);
    EXPECT_EQ(seen.text, ZtStr::wordWrap(message.c_str(), 80, 8).chars());
    EXPECT_NE(seen.text.find('\n'), std::string::npos) << "wrapped at 80 columns";
    EXPECT_FALSE(state.hasMessages());
    EXPECT_EQ(parent->core.num_popups, 0u) << "the dialog is destroyed";
}

TEST_F(ZwExceptionDialogGuiTest, ShowDetailsAddsTheOlderErrorsIndented) {
    // Pushed oldest first. The dialog opens with the newest, B, alone; the details list the rest
    // from newer to older, and both lines of the two-line message are indented.
    ZtError("A first\nsecond line");
    ZtError("Z older");
    ZtError("B");
    Seen seen;
    // Three clicks show, hide and show the details again, so the third text must equal the first.
    readAndClose(&seen, {clickToggle, clickToggle, clickToggle});
    EXPECT_EQ(ZwShowGlobalErrorState(parent), 1);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_TRUE(seen.toggleShown);
    EXPECT_EQ(seen.text, "B");
    // An assertion, because the lines below index the vector.
    ASSERT_EQ(seen.afterSteps.size(), 3u);
    EXPECT_EQ(seen.afterSteps[0], "B\n\n  Z older\n  A first\n  second line");
    EXPECT_EQ(seen.afterSteps[1], "B");
    EXPECT_EQ(seen.afterSteps[2], seen.afterSteps[0]);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(ZwExceptionDialogGuiTest, AWarningShowsTheWholeChainWithoutToggle) {
    ZtError("A");
    ZtWarning("B");
    Seen seen;
    readAndClose(&seen, {}, true);
    // The newest message decides: B is a warning, so the result is 0 although an error lies
    // beneath it, and the chain is shown at once, unindented.
    EXPECT_EQ(ZwShowGlobalErrorState(parent), 0);
    EXPECT_EQ(seen.title, "Warning");
    EXPECT_FALSE(seen.toggleShown);
    EXPECT_EQ(seen.text, "B\nA");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(ZwExceptionDialogGuiTest, AnEmptyStateShowsNothing) {
    // No answer is scheduled here, so a dialog that came up by mistake would have nothing to close
    // it.
    ZtErrorState state;
    EXPECT_EQ(ZwShowErrorState(state, parent), 0);
    EXPECT_EQ(ZwShowGlobalErrorStateWith(parent, "Context %d.", 1), 0);
    EXPECT_EQ(parent->core.num_popups, 0u);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << "no line is added to an empty state";
}

TEST_F(ZwExceptionDialogGuiTest, TheContextLineGoesOnlyOnAnError) {
    ZtWarning("Just a warning.");
    Seen warning;
    readAndClose(&warning);
    EXPECT_EQ(ZwShowGlobalErrorStateWith(parent, "Cannot open %s.", "a.dof"), 0);
    EXPECT_EQ(warning.text, "Just a warning.");

    ZtError("No such file.");
    Seen error;
    readAndClose(&error, {clickToggle});
    // The text is a format's argument, never a format itself.
    EXPECT_EQ(ZwShowGlobalErrorStateWith(parent, "Cannot open %s.", "100%s.dof"), 1);
    // The context line becomes the newest message, which moves the original error into the
    // details.
    EXPECT_EQ(error.text, "Cannot open 100%s.dof.");
    EXPECT_EQ(error.afterSteps[0], "Cannot open 100%s.dof.\n\n  No such file.");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(ZwExceptionDialogGuiTest, ShowingMessagesLeavesTheStateAsItWas) {
    ZtErrorState state;
    state.pushError("Kept.");
    Seen seen;
    // Due at 10 ms, before the 20 ms of readAndClose, so the message is added while the call is
    // waiting. It must be gone afterwards, leaving "Kept." alone.
    vgui::after(10, [&] { state.pushError("Added while the dialog is up."); });
    readAndClose(&seen);
    ZwShowErrorMessages(parent, state);
    EXPECT_TRUE(seen.shown);
    ASSERT_TRUE(state.hasMessages());
    EXPECT_EQ(state.message()->text(), "Kept.");
    EXPECT_FALSE(state.message()->hasNext());
}

TEST_F(ZwExceptionDialogGuiTest, WithoutAParentTheStateGoesToStandardError) {
    ZtError("Older.");
    ZtError("Newest.");
    // Copied first, since showing the global state clears it and would leave nothing to compare
    // with.
    ZtErrorState expected(ZtGlobalErrorState);
    std::ostringstream report;
    expected.reportTo(report);
    vgui::CaptureOutput err(2);
    EXPECT_EQ(ZwShowGlobalErrorState(nullptr), 1);
    EXPECT_EQ(err.finish(), report.str());
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

// --- The scrolled-text dialog

// The horizontal scroll bar used to show under every text, even one whose
// lines all fit; it shows only while a line is wider than the view.
TEST_F(ZwExceptionDialogGuiTest, TheHorizontalBarShowsOnlyForAWideLine) {
    struct Case {
        const char* what;
        std::string text;
        bool bar;
    };
    // The view is 30 columns wide: the longest short line has 5 characters, the wide one 200.
    const Case cases[] = {
        {"short lines", "one\ntwo\nthree", false},
        {"a line wider than the view", std::string(200, 'x') + "\nshort", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZwScrolledTextDialog d;
        d.setTitle("Lines");
        d.setButtons(3);
        d.columns = 30;
        d.rows = 4;
        d.create(parent, "linesDialog");
        d.setText(c.text.c_str());
        d.show();
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.textWidget); }));
        vgui::processEvents();
        Widget bar = nullptr;
        XtVaGetValues(XtParent(d.textWidget), XmNhorizontalScrollBar, &bar, nullptr);
        ASSERT_NE(bar, nullptr);
        // The bar widget exists in both cases, as asserted above; only being managed and viewable
        // tells them apart.
        EXPECT_EQ(XtIsManaged(bar) && vgui::isViewable(bar), c.bar);
        vgui::reviewShot(std::string("ZwScrolledTextDialog-") + (c.bar ? "wide" : "narrow"),
                         XtParent(d.dialog));
        d.hide();
        vgui::processEvents();
    }
}

TEST_F(ZwExceptionDialogGuiTest, TheScrolledTextDialogEditsActivatesAndScrolls) {
    ZwScrolledTextDialog d;
    d.setTitle("Changes");
    d.setButtons(3);
    d.columns = 30;
    d.rows = 4;
    int activations = 0;
    d.activateData = &activations;
    // The hook captures nothing; the counter reaches it through activateData, which must therefore
    // point to an int.
    d.activateHook = [](ZwScrolledTextDialog*, void* count) { ++*static_cast<int*>(count); };
    d.create(parent, "changesDialog");
    ASSERT_NE(d.textWidget, nullptr);
    EXPECT_EQ(d.bottomArea, nullptr);
    // Must be an unsigned char, the size of the attachment resource, because XtVaGetValues writes
    // straight through the pointer.
    unsigned char bottom = 0;
    XtVaGetValues(XtParent(d.textWidget), XmNbottomAttachment, &bottom, nullptr);
    EXPECT_EQ(bottom, XmATTACH_FORM);

    std::string lines;
    // Forty lines against 4 visible rows leave plenty to scroll. Each ends in a newline, so the
    // appended "last" stands on a line of its own.
    for (int i = 1; i <= 40; ++i) lines += "line " + std::to_string(i) + "\n";
    d.setText(lines.c_str());
    d.appendText("last");
    EXPECT_EQ(std::string(d.text().chars()), lines + "last");
    EXPECT_EQ(XmTextGetInsertionPosition(d.textWidget), XmTextGetLastPosition(d.textWidget));
    // Appending left the cursor at the end. The view has to start at the top, or a top character
    // above 0 would not prove that the wheel scrolled.
    d.showPosition(0);
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.textWidget); }));
    vgui::processEvents();
    EXPECT_EQ(XmTextGetTopCharacter(d.textWidget), 0);
    vgui::reviewShot("ZwScrolledTextDialog", XtParent(d.dialog));

    vgui::click(d.textWidget, 5);   // the wheel, down
    EXPECT_GT(XmTextGetTopCharacter(d.textWidget), 0) << "the wheel scrolls the text";

    // Ctrl+Return activates a multi-line text.
    vgui::moveTo(d.textWidget);
    vgui::pressKey("Return", {"Control_L"});
    EXPECT_EQ(activations, 1);

    // Scheduled beforehand because runModal returns only after the dialog is answered.
    vgui::after(20, [&] { vgui::click(d.cancelButton()); });
    EXPECT_EQ(d.runModal(), ZwDialogCancel);
}

}  // namespace
