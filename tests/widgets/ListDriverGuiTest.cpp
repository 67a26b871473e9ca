// The widget driver's "list" and "combo" subcommands, driven as a user
// would drive them: a click on the list and a key in the combo box's field
// print what was chosen.
#include "tests/support/gui/GuiTestSupport.h"

#include <X11/Xlib.h>

#include <string>

namespace {

class ListDriverGuiTest : public vgui::GuiTest {};

TEST_F(ListDriverGuiTest, AClickOnTheListPrintsTheSelection) {
    vgui::Program driver(vgui::driverPath(), {"list", "1", "5"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("List");
    ASSERT_NE(window, 0u);
    // A quarter of the way down lies the third item.
    XWindowAttributes a;
    XGetWindowAttributes(vgui::display(), window, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(vgui::display(), window, DefaultRootWindow(vgui::display()), a.width / 2,
                          a.height / 4, &x, &y, &child);
    vgui::clickRoot(x, y);
    EXPECT_TRUE(driver.waitForLine("selection avocado")) << driver.output();
    vgui::sendDeleteWindow(window);
    EXPECT_TRUE(driver.waitForLine("closed")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(ListDriverGuiTest, DownInTheComboBoxPrintsTheNextValue) {
    vgui::Program driver(vgui::driverPath(), {"combo"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Combo Box");
    ASSERT_NE(window, 0u);
    vgui::moveToWindow(window);
    vgui::pressKey("Down");
    EXPECT_TRUE(driver.waitForLine("value orange 2")) << driver.output();
    vgui::sendDeleteWindow(window);
    EXPECT_TRUE(driver.waitForLine("closed")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

}  // namespace
