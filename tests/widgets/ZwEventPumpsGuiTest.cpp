// The event pumps and the modal wait on a real event loop.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwEventPumps.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>

namespace {

class ZwEventPumpsGuiTest : public vgui::GuiTest {
protected:
    // shell > outer form > inner form > button "choose", which sets the
    // choice to 2.
    void build(bool showIt) {
        shell = makeShell("pumpShell", "Pumps");
        outer = XmCreateForm(shell, const_cast<char*>("outer"), nullptr, 0);
        inner = XmCreateForm(outer, const_cast<char*>("inner"), nullptr, 0);
        ZwArgList args;
        args.attachFormOffset("LRTB", 10);
        button = XmCreatePushButton(inner, const_cast<char*>("choose"), args.args(), args.count());
        XtAddCallback(button, XmNactivateCallback, [](Widget, XtPointer choice, XtPointer) { *static_cast<int*>(choice) = 2; },
                      &choice);
        XtManageChild(button);
        XtManageChild(inner);
        XtManageChild(outer);
        if (showIt) {
            ASSERT_TRUE(vgui::show(shell));
        }
    }

    Widget shell = nullptr, outer = nullptr, inner = nullptr, button = nullptr;
    int choice = 0;
};

TEST_F(ZwEventPumpsGuiTest, ChoiceAlreadyMadeReturnsWithoutDispatching) {
    build(true);
    bool ran = false;
    vgui::after(0, [&] { ran = true; });
    choice = 5;
    EXPECT_EQ(ZwWaitForChoice(button, &choice), 1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(choice, 5);
}

TEST_F(ZwEventPumpsGuiTest, ClickDuringTheWaitMakesTheChoice) {
    build(true);
    vgui::after(20, [&] { vgui::click(button); });
    EXPECT_EQ(ZwWaitForChoice(button, &choice), 1);
    EXPECT_EQ(choice, 2);
}

TEST_F(ZwEventPumpsGuiTest, TimeoutThatUnmanagesAnAncestorEndsTheWait) {
    // Shown or never shown: a wait whose window is popped down by a timer
    // ends right after that timer, with no X event needed.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        build(shown);
        vgui::after(20, [&] { XtUnmanageChild(outer); });
        EXPECT_EQ(ZwWaitForChoice(button, &choice), 0);
        EXPECT_EQ(choice, 0);
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

TEST_F(ZwEventPumpsGuiTest, DestroyingTheDialogEndsTheWait) {
    build(true);
    vgui::after(20, [&] { XtDestroyWidget(inner); });
    EXPECT_EQ(ZwWaitForChoice(button, &choice), 0);   // ASan: the dead button is not read
    // Scheduled once the new window is shown: a slow start (valgrind) would
    // otherwise see the timer fire inside the show, before the wait.
    build(true);
    vgui::after(20, [&] { XtDestroyWidget(shell); });
    EXPECT_EQ(ZwWaitForChoice(button, &choice), 0);
}

TEST_F(ZwEventPumpsGuiTest, WaitsNestAndEachKeepsItsOwnChoice) {
    build(true);
    Widget second = makeShell("secondShell", "Second");
    Widget secondForm = XmCreateForm(second, const_cast<char*>("secondForm"), nullptr, 0);
    Widget secondButton = XmCreatePushButton(secondForm, const_cast<char*>("secondButton"), nullptr, 0);
    XtManageChild(secondButton);
    XtManageChild(secondForm);
    int innerChoice = 0, innerResult = -1;
    std::vector<std::string> order;
    vgui::after(10, [&] {
        order.push_back("inner wait starts");
        vgui::after(20, [&] { innerChoice = 7; });
        innerResult = ZwWaitForChoice(secondButton, &innerChoice);
        order.push_back("inner wait ends");
        vgui::after(10, [&] { choice = 3; });
    });
    EXPECT_EQ(ZwWaitForChoice(button, &choice), 1);
    order.push_back("outer wait ends");
    EXPECT_EQ(innerResult, 1);
    EXPECT_EQ(innerChoice, 7);
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(order, std::vector<std::string>({"inner wait starts", "inner wait ends", "outer wait ends"}));
}

TEST_F(ZwEventPumpsGuiTest, AncestorsManagedLooksAboveTheWidgetAndSkipsShells) {
    build(false);
    EXPECT_TRUE(ZwAncestorsManaged(button));   // the top-level shell is never managed
    XtUnmanageChild(button);
    EXPECT_TRUE(ZwAncestorsManaged(button)) << "the widget itself is not tested";
    XtUnmanageChild(outer);
    EXPECT_FALSE(ZwAncestorsManaged(button));
    EXPECT_TRUE(ZwAncestorsManaged(outer));
}

TEST_F(ZwEventPumpsGuiTest, PumpsRunTimersAndDrawTheWindow) {
    build(false);
    int exposes = 0;
    XtAddEventHandler(button, ExposureMask, False,
                      [](Widget, XtPointer n, XEvent* e, Boolean*) {
                          if (e->type == Expose) ++*static_cast<int*>(n);
                      },
                      &exposes);
    XtRealizeWidget(shell);
    ZwFlushWidgetEvents(shell);
    EXPECT_TRUE(vgui::isViewable(button));
    EXPECT_GT(exposes, 0);

    bool ran = false;
    vgui::after(0, [&] { ran = true; });
    ZwProcessPendingEvents(vgui::app());
    EXPECT_TRUE(ran);
    ran = false;
    vgui::after(0, [&] { ran = true; });
    ZwSyncAndProcessEvents(shell);
    EXPECT_TRUE(ran);
}

TEST_F(ZwEventPumpsGuiTest, ManageAndWaitForExposeShowsTheWidgetAndNeverHangs) {
    build(true);
    XtUnmanageChild(inner);
    vgui::processEvents();
    ZwManageAndWaitForExpose(inner);
    EXPECT_TRUE(XtIsManaged(inner));
    EXPECT_TRUE(vgui::isViewable(button));

    // A widget whose window never shows: the wait ends after its quarter
    // second even though no event comes.
    Widget hidden = makeShell("hiddenShell", "Hidden");
    Widget form = XmCreateForm(hidden, const_cast<char*>("hiddenForm"), nullptr, 0);
    ZwManageAndWaitForExpose(form);
    EXPECT_TRUE(XtIsManaged(form));
}

}  // namespace
