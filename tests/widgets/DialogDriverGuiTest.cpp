// The widget driver's dialog subcommands, driven as a user would drive
// them: keys typed into the window on top, and the window manager's close.
#include "tests/support/gui/GuiTestSupport.h"

namespace {

class DialogDriverGuiTest : public vgui::GuiTest {};

TEST_F(DialogDriverGuiTest, ADialogPrintsItsChoiceAndTheText) {
    vgui::Program driver(vgui::driverPath(), {"dialog", "2"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Name Dialog");
    ASSERT_NE(window, 0u);
    vgui::moveToWindow(window);
    vgui::typeText("Ann Lee");
    vgui::pressKey("Escape");
    ASSERT_TRUE(driver.waitForLine("Cancel name=Ann Lee")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(DialogDriverGuiTest, QuestionsAnswerByKeyAndByClose) {
    {
        vgui::Program driver(vgui::driverPath(), {"message", "yesno", "Go on?"});
        ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
        Window window = vgui::findTopLevel("Query");
        ASSERT_NE(window, 0u);
        vgui::moveToWindow(window);
        vgui::pressKey("Return");   // Yes has the focus
        EXPECT_TRUE(driver.waitForLine("answer 1")) << driver.output();
        EXPECT_EQ(driver.wait(), 0);
    }
    {
        vgui::Program driver(vgui::driverPath(), {"message", "yesnocancel", "Save?"});
        ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
        Window window = vgui::findTopLevel("Query");
        ASSERT_NE(window, 0u);
        vgui::sendDeleteWindow(window);
        EXPECT_TRUE(driver.waitForLine("answer 2")) << driver.output();
        EXPECT_EQ(driver.wait(), 0);
    }
}

TEST_F(DialogDriverGuiTest, TheExceptionDialogClosesWithTheWindow) {
    vgui::Program driver(vgui::driverPath(), {"exception", "e:Cannot read a.dof.", "e:Open failed."});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Error");
    ASSERT_NE(window, 0u);
    vgui::sendDeleteWindow(window);
    EXPECT_TRUE(driver.waitForLine("result 1")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(DialogDriverGuiTest, ANumberFieldRefusesBadInputWithAnErrorBox) {
    vgui::Program driver(vgui::driverPath(), {"number", "0", "100"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Number");
    ASSERT_NE(window, 0u);
    vgui::moveToWindow(window);
    vgui::typeText("12a\n");
    Window box = vgui::findTopLevel("Error");
    ASSERT_NE(box, 0u) << "the error box comes up";
    vgui::moveToWindow(box);
    vgui::pressKey("Return");
    EXPECT_TRUE(driver.waitForLine("refused")) << driver.output();
    vgui::sendDeleteWindow(window);
    EXPECT_EQ(driver.wait(), 0);
}

}  // namespace
