// The GUI test harness itself: pixels and screenshots, output capture,
// scheduled actions, Xt errors, child sessions and other programs.
#include "tests/support/gui/GuiTestSupport.h"

#include "tests/support/TestSupport.h"
#include "widgets/ZwResources.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Checks the harness against results known beforehand: a white form of fixed size, fixed texts,
// errors raised on purpose and shell commands with a fixed exit status. Most of it runs in this
// process; the child session and the started programs report back through their output and exit
// status. A test that provokes a warning or protocol error has to take it before it ends, because
// the fixture fails a test that leaves one behind.
class GuiHarnessGuiTest : public vgui::GuiTest {};

TEST_F(GuiHarnessGuiTest, PixelsAndScreenshotsShowWhatIsOnTheScreen) {
    Widget shell = makeShell("pixelShell", "Pixels");
    Arg args[4];
    XtSetArg(args[0], XmNwidth, 40);
    XtSetArg(args[1], XmNheight, 30);
    XtSetArg(args[2], XmNbackground, WhitePixel(vgui::display(), 0));
    // A shadow would colour the form's edge, and fewer than 40 * 30 = 1200 pixels would be white.
    XtSetArg(args[3], XmNshadowThickness, 0);
    Widget form = XmCreateForm(shell, const_cast<char*>("pixelForm"), args, 4);
    XtManageChild(form);
    ASSERT_TRUE(vgui::show(shell));
    vgui::Image image = vgui::capture(form);
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    EXPECT_EQ(image.count(0xffffff), 40 * 30);
    // The last pixel, index 29 * 40 + 39 = 1199 of 1200.
    EXPECT_EQ(vgui::rgbText(image.at(39, 29)), "#ffffff");

    vgui::Rect r = vgui::rootRect(form);
    vgui::Image screen = vgui::capture(nullptr);
    EXPECT_EQ(screen.width, WidthOfScreen(DefaultScreenOfDisplay(vgui::display())));
    // The screen image starts at the root window's origin, so root coordinates index it directly;
    // 5 pixels in is still inside the form.
    EXPECT_EQ(screen.at(r.x + 5, r.y + 5), 0xffffffu);

    vtest::TempDir dir;
    ASSERT_TRUE(vgui::saveScreenshot(dir.file("form.png"), form));
    std::string png = vtest::readFile(dir.file("form.png"));
    // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, so the offsets below lie
    // inside the string.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width and height are big-endian 32-bit numbers: 0x28 is 40, 0x1e is 30. The explicit length
    // keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x28\0\0\0\x1e", 8)) << "40 by 30";
    // The last 8 bytes are the chunk type and its 4-byte checksum.
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

TEST_F(GuiHarnessGuiTest, OutputIsCapturedAndRestored) {
    {
        vgui::CaptureOutput err(2);
        vgui::CaptureOutput out(1);
        std::fprintf(stderr, "to stderr\n");
        std::printf("to stdout\n");
        // printf may still hold its text in the stdio buffer, so this also shows that the text is
        // flushed before it is collected.
        EXPECT_EQ(out.finish(), "to stdout\n");
        EXPECT_EQ(err.finish(), "to stderr\n");
        EXPECT_EQ(err.finish(), "to stderr\n") << "finishing twice gives the same text";
    }
    vgui::CaptureOutput again;
    std::fprintf(stderr, "x");
    EXPECT_EQ(again.finish(), "x");
}

TEST_F(GuiHarnessGuiTest, ScheduledActionsRunInOrderUnlessCancelled) {
    std::vector<int> ran;
    // Scheduled in the reverse of the order they are due, so {1, 2} shows that the delay decides.
    // Had the cancelled action run at 10 ms, the list would reach size 2 as {1, 99} and fail the
    // comparison.
    vgui::after(30, [&] { ran.push_back(2); });
    int cancelled = vgui::after(10, [&] { ran.push_back(99); });
    vgui::after(0, [&] { ran.push_back(1); });
    vgui::cancel(cancelled);
    vgui::cancel(12345);   // unknown: nothing
    EXPECT_TRUE(vgui::waitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, std::vector<int>({1, 2}));
    EXPECT_FALSE(vgui::waitUntil([] { return false; }, 20));
    vgui::after(100000, [] { ADD_FAILURE() << "left over from a finished test"; });   // cancelled after the test
}

TEST_F(GuiHarnessGuiTest, XtErrorsAreCaughtWhereAsked) {
    EXPECT_EQ(vgui::xtErrorOf([] { XtAppError(vgui::app(), const_cast<char*>("boom")); }), "boom");
    EXPECT_EQ(vgui::xtErrorOf([] {}), "");
    EXPECT_EQ(vgui::xtErrorOf([] {
                  // The parameters fill the "%s" of the default message, and n says how many there
                  // are.
                  String params[1] = {const_cast<char*>("x")};
                  Cardinal n = 1;
                  XtAppErrorMsg(vgui::app(), const_cast<char*>("name"), const_cast<char*>("type"),
                                const_cast<char*>("Class"), const_cast<char*>("bad value \"%s\""), params, &n);
              }),
              "bad value \"x\"");
    XtAppWarning(vgui::app(), const_cast<char*>("careful"));
    EXPECT_EQ(vgui::takeXtWarnings(), std::vector<std::string>({"careful"}));
    EXPECT_TRUE(vgui::takeXtWarnings().empty());
}

TEST_F(GuiHarnessGuiTest, XProtocolErrorsAreCollected) {
    XMapWindow(vgui::display(), 0x1fffffff);   // no such window
    // The request gets no reply and its error comes later, so finding it here depends on
    // takeXErrors hearing from the server first.
    std::vector<std::string> errors = vgui::takeXErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("BadWindow"), std::string::npos) << errors[0];
}

TEST_F(GuiHarnessGuiTest, ChildSessionsHaveTheirOwnConnection) {
    Widget shell = makeShell("parentShell", "Parent");
    XtManageChild(XmCreateForm(shell, const_cast<char*>("parentForm"), nullptr, 0));
    ASSERT_TRUE(vgui::show(shell));
    // The body reports back only through its return value, which becomes the exit code, and its
    // output; 7 cannot be confused with the 1 of a failed show.
    vgui::ChildResult r = vgui::runInChildSession([] {
        Widget child =
            XtVaAppCreateShell("childShell", ZwApplicationClass, applicationShellWidgetClass,
                               vgui::display(), XtNtitle, "Child", nullptr);
        XtManageChild(XmCreateForm(child, const_cast<char*>("childForm"), nullptr, 0));
        if (!vgui::show(child))
            return 1;
        std::printf("child shown\n");
        return 7;
    });
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.output, "child shown\n");
    // The parent's connection is intact.
    EXPECT_TRUE(vgui::isViewable(shell));
    vgui::click(vgui::find(shell, "parentForm"));
}

TEST_F(GuiHarnessGuiTest, TestShellsOutliveACloseAndMayBeDestroyedByTheTest) {
    Widget shell = makeShell("closedShell", "Closed");
    XtManageChild(XmCreateForm(shell, const_cast<char*>("f"), nullptr, 0));
    ASSERT_TRUE(vgui::show(shell));
    vgui::sendDeleteWindow(shell);
    EXPECT_TRUE(vgui::isViewable(shell)) << "a close does nothing the test did not ask for";
    // The test may destroy a shell itself; the fixture does not destroy it
    // again.
    XtDestroyWidget(shell);
    vgui::processEvents();
}

TEST_F(GuiHarnessGuiTest, ProgramsAreReadLineByLine) {
    vgui::Program echo("/bin/sh", {"-c", "echo one; echo two >&2; exit 3"});
    ASSERT_TRUE(echo.started());
    // Skips past "one", which stays in output(); both streams share one pipe, so "two" from
    // standard error follows it.
    EXPECT_TRUE(echo.waitForLine("two"));
    EXPECT_EQ(echo.wait(), 3);
    EXPECT_EQ(echo.output(), "one\ntwo\n");
    vgui::Program quiet("/bin/sh", {"-c", "exit 0"});
    // The program ends without printing, so the wait can fail before its 2 seconds are up.
    EXPECT_FALSE(quiet.waitForLine("never", 2000));
    vgui::Program sleeper("/bin/sleep", {"30"});
    EXPECT_EQ(sleeper.wait(50), -1) << "killed after the timeout";
}

}  // namespace
