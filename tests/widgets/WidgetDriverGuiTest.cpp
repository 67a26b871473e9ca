// The widget driver program, driven as a user would drive it: keys typed
// into its window, and the window manager's close.
#include "tests/support/gui/GuiTestSupport.h"

#include <cstdlib>
#include <string>

namespace {

// Runs the widget driver as a separate process and judges it by its printed lines and its exit
// code. Where a window is needed, a test first waits for "ready", then looks the window up by its
// title and sends it input. The wait for the exit code comes last, after something that makes the
// driver end: a key, a window close or bad arguments.
class WidgetDriverGuiTest : public vgui::GuiTest {};

TEST_F(WidgetDriverGuiTest, ButtonBoxPrintsTheChoiceAndTheText) {
    vgui::Program driver(vgui::driverPath(), {"buttonbox", "4", "help"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Button Box");
    ASSERT_NE(window, 0u);
    // The pointer goes into the window before the typing, so that the keys reach it.
    vgui::moveToWindow(window);
    vgui::typeText("Ann Lee");
    // Escape stands for Cancel here and also ends the driver, so no window close is sent. The
    // printed line holds both the choice and the typed name.
    vgui::pressKey("Escape");
    ASSERT_TRUE(driver.waitForLine("Cancel name=Ann Lee")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(WidgetDriverGuiTest, ClosingTheWindowEndsTheDriver) {
    vgui::Program driver(vgui::driverPath(), {"buttonbox", "3"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Button Box");
    ASSERT_NE(window, 0u);
    vgui::sendDeleteWindow(window);
    EXPECT_TRUE(driver.waitForLine("closed")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(WidgetDriverGuiTest, AcceleratorsFireFromTheTextField) {
    vgui::Program driver(vgui::driverPath(), {"accelerator", "Ctrl<Key>a"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Accelerator");
    ASSERT_NE(window, 0u);
    vgui::moveToWindow(window);
    vgui::pressKey("a", {"Control_L"});
    vgui::pressKey("t", {"Control_L"});
    // Ctrl+T is pressed after Ctrl+A, so once its line has arrived, the "activated" line of the
    // first key can be looked up without a wait of its own.
    ASSERT_TRUE(driver.waitForLine("toggled on")) << driver.output();
    EXPECT_NE(driver.output().find("activated\n"), std::string::npos);
    vgui::sendDeleteWindow(window);
    EXPECT_EQ(driver.wait(), 0);
}

// The driver ends by itself in both cases, so there is no "ready" to wait for. The exit codes
// differ: 1 for an accelerator that can't be parsed, 2 for an unknown widget name.
TEST_F(WidgetDriverGuiTest, BadArgumentsAreRefused) {
    vgui::Program bogus(vgui::driverPath(), {"accelerator", "<Key>Bogus"});
    EXPECT_EQ(bogus.wait(), 1);
    EXPECT_EQ(bogus.output(), "Unknown keysym string: Bogus\n");
    vgui::Program unknown(vgui::driverPath(), {"nothing"});
    EXPECT_EQ(unknown.wait(), 2);
    EXPECT_NE(unknown.output().find("usage: varko_widget_driver <widget>"), std::string::npos);
}

TEST_F(WidgetDriverGuiTest, TheHierarchicalListTellsItsSelection) {
    vgui::Program driver(vgui::driverPath(), {"hlist", "12"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Hierarchical List");
    ASSERT_NE(window, 0u);
    Window child = 0;
    int x = 0, y = 0;
    // clickRoot takes root window coordinates: a window at 100,50 that is 300 by 400 is clicked at
    // 250,250.
    XTranslateCoordinates(vgui::display(), window, DefaultRootWindow(vgui::display()), 0, 0, &x, &y,
                          &child);
    XWindowAttributes a = {};
    ASSERT_TRUE(XGetWindowAttributes(vgui::display(), window, &a));
    // The middle of the window lies on a row of the twenty in view.
    vgui::clickRoot(x + a.width / 2, y + a.height / 2);
    // Which row is hit is not fixed, so no complete line can be waited for; the output is searched
    // for the start of one. The leading newline ties the match to the beginning of a line, which
    // works because "ready" was printed before.
    vgui::waitUntil([&] {
        driver.waitForLine("", 50);
        return driver.output().find("\nselection ") != std::string::npos;
    });
    EXPECT_NE(driver.output().find("\nselection "), std::string::npos) << driver.output();
    // The picture is taken only on request through the environment, and before the close, while
    // the window still exists.
    if (const char* dir = std::getenv("VARKO_GUI_SHOT_DIR"))
        vgui::captureWindow(window).savePng(std::string(dir) + "/driver-hlist.png");
    vgui::sendDeleteWindow(window);
    EXPECT_TRUE(driver.waitForLine("closed")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

}  // namespace
