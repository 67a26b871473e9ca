// The widget driver's value widgets driven as a user would: the thumb
// wheel dragged, numbers typed into the scale's text field.
#include "tests/support/gui/GuiTestSupport.h"

#include <X11/extensions/XTest.h>

#include <string>

namespace {

class ValueDriverGuiTest : public vgui::GuiTest {
protected:
    // The window's place on the root window and its size.
    static vgui::Rect placeOf(Window window) {
        vgui::Rect r;
        Window child = 0;
        XTranslateCoordinates(vgui::display(), window, DefaultRootWindow(vgui::display()), 0, 0,
                              &r.x, &r.y, &child);
        XWindowAttributes a = {};
        XGetWindowAttributes(vgui::display(), window, &a);
        r.width = a.width;
        r.height = a.height;
        return r;
    }
};

TEST_F(ValueDriverGuiTest, DraggingTheWheelPrintsItsValues) {
    vgui::Program driver(vgui::driverPath(), {"wheel"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Thumb Wheel");
    ASSERT_NE(window, 0u);
    vgui::Rect r = placeOf(window);
    // The wheel's picture starts 10 pixels in, its middle 22 pixels down.
    Display* d = vgui::display();
    vgui::movePointer(r.x + 50, r.y + 22);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    vgui::movePointer(r.x + 60, r.y + 22);
    ASSERT_TRUE(driver.waitForLine("wheel 58 8")) << driver.output();
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(driver.waitForLine("wheel set 58")) << driver.output();
    vgui::sendDeleteWindow(window);
    EXPECT_TRUE(driver.waitForLine("closed")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(ValueDriverGuiTest, TheScaleTakesTypedNumbersWithinItsRange) {
    vgui::Program driver(vgui::driverPath(), {"scale", "2"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Scale");
    ASSERT_NE(window, 0u);
    vgui::Rect r = placeOf(window);
    // The text field is at the right end.
    vgui::clickRoot(r.x + r.width - 30, r.y + r.height / 2);
    for (int i = 0; i < 6; ++i)
        vgui::pressKey("BackSpace");
    vgui::typeText("5\n");
    ASSERT_TRUE(driver.waitForLine("scale 300 3.00")) << driver.output();
    ASSERT_TRUE(driver.waitForLine("commit")) << driver.output();
    vgui::sendDeleteWindow(window);
    EXPECT_TRUE(driver.waitForLine("closed")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(ValueDriverGuiTest, TheBoneDialogPrintsEachChangeAndClosesTheDriver) {
    vgui::Program driver(vgui::driverPath(), {"bones"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Bone Options");
    ASSERT_NE(window, 0u);
    vgui::Rect r = placeOf(window);
    // The sides field sits at the top right inside the frame.
    vgui::clickRoot(r.x + r.width - 35, r.y + 35);
    vgui::pressKey("BackSpace");
    vgui::typeText("7\n");
    ASSERT_TRUE(driver.waitForLine("bones sides=7 color=0 radius=0.15")) << driver.output();
    vgui::pressKey("Escape");
    EXPECT_TRUE(driver.waitForLine("closed")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

}  // namespace
