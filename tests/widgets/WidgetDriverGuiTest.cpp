// The widget driver program, driven as a user would drive it: keys typed
// into its window, and the window manager's close.
#include "tests/support/gui/GuiTestSupport.h"

namespace {

class WidgetDriverGuiTest : public vgui::GuiTest {};

TEST_F(WidgetDriverGuiTest, ButtonBoxPrintsTheChoiceAndTheText) {
    vgui::Program driver(vgui::driverPath(), {"buttonbox", "4", "help"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Button Box");
    ASSERT_NE(window, 0u);
    vgui::moveToWindow(window);
    vgui::typeText("Ann Lee");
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
    ASSERT_TRUE(driver.waitForLine("toggled on")) << driver.output();
    EXPECT_NE(driver.output().find("activated\n"), std::string::npos);
    vgui::sendDeleteWindow(window);
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(WidgetDriverGuiTest, BadArgumentsAreRefused) {
    vgui::Program bogus(vgui::driverPath(), {"accelerator", "<Key>Bogus"});
    EXPECT_EQ(bogus.wait(), 1);
    EXPECT_EQ(bogus.output(), "Unknown keysym string: Bogus\n");
    vgui::Program unknown(vgui::driverPath(), {"nothing"});
    EXPECT_EQ(unknown.wait(), 2);
    EXPECT_NE(unknown.output().find("usage: varko_widget_driver <widget>"), std::string::npos);
}

}  // namespace
