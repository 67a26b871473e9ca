// The aborting X and Xt error handlers and the reporting one, each met in a child process with a
// display connection of its own.
#include "tests/support/gui/GuiTestSupport.h"
#include "tests/widgets/MessageBoxAnswers.h"

#include "widgets/ZwErrorHandlers.h"
#include "widgets/ZwResources.h"

#include "base/ZtErrorState.h"

#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <Xm/Xm.h>

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace {

class ZwErrorHandlersGuiTest : public vgui::GuiTest {};

TEST_F(ZwErrorHandlersGuiTest, MappingABadWindowPrintsTheReportAndAborts) {
    vgui::ChildResult r = vgui::runInChildSession([] {
        ZwInstallErrorHandlers(vgui::app());
        XMapWindow(vgui::display(), 0x7fffff0);
        XSync(vgui::display(), False);
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT) << r.output;
    EXPECT_NE(r.output.find("\nX Error of failed request:   BadWindow"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("\n  Major opcode of failed request:   8 (X_MapWindow)\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("\n  Serial number of failed request:   "), std::string::npos)
        << r.output;
}

TEST_F(ZwErrorHandlersGuiTest, AnExtensionRequestIsUnknown) {
    vgui::ChildResult r = vgui::runInChildSession([] {
        ZwInstallErrorHandlers(vgui::app());
        // A key code below the keyboard's range: the XTEST request fails.
        XTestFakeKeyEvent(vgui::display(), 1, True, CurrentTime);
        XSync(vgui::display(), False);
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT) << r.output;
    EXPECT_NE(r.output.find("(Unknown)\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Major opcode of failed request:   1"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("X_"), std::string::npos) << r.output;
}

TEST_F(ZwErrorHandlersGuiTest, AnXtErrorPrintsItsMessageAndAborts) {
    vgui::ChildResult r = vgui::runInChildSession([] {
        ZwInstallErrorHandlers(vgui::app());
        XtAppError(vgui::app(), "the toolkit gave up");
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT) << r.output;
    EXPECT_NE(r.output.find("\nXtError\nthe toolkit gave up\n"), std::string::npos) << r.output;
}

TEST_F(ZwErrorHandlersGuiTest, ALostConnectionPrintsIOErrorAndAborts) {
    vgui::ChildResult r = vgui::runInChildSession([] {
        ZwInstallErrorHandlers(vgui::app());
        close(ConnectionNumber(vgui::display()));
        XSync(vgui::display(), False);
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT) << r.output;
    EXPECT_NE(r.output.find("\nX IO-Error\n"), std::string::npos) << r.output;
}

// The X errors went into the global error state, where whatever
// operation collected it next told them as its own failure. They are kept
// in a state of their own.
TEST_F(ZwErrorHandlersGuiTest,
       TheReportingHandlerKeepsXErrorsApartAndGoesOn_TheyJoinedTheGlobalState) {
    vgui::ChildResult r = vgui::runInChildSession([] {
        static int calls = 0;
        ZwContinueAfterXErrors([](void* data) { ++*static_cast<int*>(data); }, &calls);
        // A window that does not exist, then a pixmap that does not: both
        // are reported, neither stops the program.
        XMapWindow(vgui::display(), 0x7fffff0);
        XSync(vgui::display(), False);
        XFreePixmap(vgui::display(), 0x7fffff1);
        XSync(vgui::display(), False);
        std::printf("calls %d, error %d, global %d\n", calls, ZwXErrors().isError() ? 1 : 0,
                    ZtGlobalErrorState.hasMessages() ? 1 : 0);
        std::fflush(stdout);
        ZwXErrors().reportTo(std::cout);
        std::cout.flush();
        return 7;
    });
    EXPECT_EQ(r.signal, 0) << r.output;
    EXPECT_EQ(r.exitCode, 7) << r.output;
    EXPECT_NE(r.output.find("calls 2, error 1, global 0\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nX Error of failed request:   BadWindow"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Window parameter), request 8 X_MapWindow)"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("request 54 X_FreePixmap"), std::string::npos) << r.output;
}

// Once the loop is idle the X errors come in an exception dialog of their
// own over the window, and are cleared; after the window is gone nothing
// is shown and they stay in their state.
TEST_F(ZwErrorHandlersGuiTest, XErrorsAreShownOverTheWindowWhenIdleUntilItGoes) {
    vgui::ChildResult r = vgui::runInChildSession([] {
        Widget shell = XtVaAppCreateShell("xErrorShell", ZwApplicationClass,
                                          applicationShellWidgetClass, vgui::display(), nullptr);
        XtVaSetValues(shell, XmNwidth, 200, XmNheight, 100, nullptr);
        if (!vgui::show(shell))
            return 1;
        ZwShowXErrorsWhenIdle(shell);
        XMapWindow(vgui::display(), 0x7fffff0);
        XSync(vgui::display(), False);
        if (!ZwXErrors().isError())
            return 2;
        std::string shown;
        std::function<void()> closeBox = [&] {
            if (Widget box = vgui::findViewable(shell, "exceptionDialog")) {
                shown = vgui::fieldText(vgui::find(box, "text"));
                vgui::click(vgui::find(box, "CloseBtn"));
            } else {
                vgui::after(20, closeBox);
            }
        };
        vgui::after(20, closeBox);
        if (!vgui::waitUntilWithWorkProcs(
                [&] { return !shown.empty() && !vgui::findViewable(shell, "exceptionDialog"); }))
            return 3;
        std::printf("shown: %s\nleft %d\n", shown.c_str(), ZwXErrors().hasMessages() ? 1 : 0);
        XtDestroyWidget(shell);
        vgui::processEvents();
        XFreePixmap(vgui::display(), 0x7fffff1);
        XSync(vgui::display(), False);
        // Nothing is shown, and nothing waits to show it.
        vgui::waitUntilWithWorkProcs([] { return false; }, 200);
        std::printf("after the window: %d\n", ZwXErrors().isError() ? 1 : 0);
        std::fflush(stdout);
        return 0;
    });
    EXPECT_EQ(r.signal, 0) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("shown: The X server refused a request of the program (BadWindow"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("\nleft 0\nafter the window: 1\n"), std::string::npos) << r.output;
}

TEST(ZwRequestName, CoversTheCoreProtocol) {
    EXPECT_STREQ(ZwRequestName(X_ChangeWindowAttributes), "X_ChangeWindowAttributes");
    EXPECT_STREQ(ZwRequestName(X_MapWindow), "X_MapWindow");
    EXPECT_STREQ(ZwRequestName(X_PolyText16), "X_PolyText16");
    EXPECT_STREQ(ZwRequestName(X_GetModifierMapping), "X_GetModifierMapping");
    EXPECT_STREQ(ZwRequestName(X_NoOperation), "X_NoOperation");
    EXPECT_STREQ(ZwRequestName(X_CreateWindow), "X_CreateWindow");
    for (int op : {0, 120, 126, 128, 255})
        EXPECT_STREQ(ZwRequestName(op), "Unknown") << op;
    for (int op = 2; op <= 119; ++op) {
        ASSERT_NE(ZwRequestName(op), nullptr) << op;
        EXPECT_EQ(std::string(ZwRequestName(op)).rfind("X_", 0), 0u) << op;
    }
}

}  // namespace
