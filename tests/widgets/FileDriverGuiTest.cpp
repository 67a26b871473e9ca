// The widget driver's file-selection dialog driven as a user would: a file
// name typed after the directory in the selection field and Return print
// the chosen path; Escape cancels.
#include "tests/support/gui/GuiTestSupport.h"

#include "tests/support/TestSupport.h"

#include <string>

namespace {

class FileDriverGuiTest : public vgui::GuiTest {};

TEST_F(FileDriverGuiTest, TypingANameAndReturnPrintsThePath) {
    vtest::TempDir t;
    vtest::writeFile(t.file("a.dof"), "a");
    vgui::Program driver(vgui::driverPath(), {"fsdialog", t.path(), "*.dof"});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Select File");
    ASSERT_NE(window, 0u);
    XWindowAttributes a = {};
    XGetWindowAttributes(vgui::display(), window, &a);
    // Keys go to the window under the pointer; the selection field has the
    // keyboard focus and its insertion point after the directory.
    vgui::movePointer(a.x + a.width / 2, a.y + a.height / 2);
    vgui::typeText("a.dof\n");
    ASSERT_TRUE(driver.waitForLine(t.path() + "/a.dof")) << driver.output();
    EXPECT_EQ(driver.wait(), 0);
}

TEST_F(FileDriverGuiTest, CancelPrintsCancelled) {
    vtest::TempDir t;
    vgui::Program driver(vgui::driverPath(), {"fsdialog", t.path()});
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("Select File");
    ASSERT_NE(window, 0u);
    XWindowAttributes a = {};
    XGetWindowAttributes(vgui::display(), window, &a);
    vgui::movePointer(a.x + a.width / 2, a.y + a.height / 2);
    vgui::pressKey("Escape");
    ASSERT_TRUE(driver.waitForLine("cancelled")) << driver.output();
    EXPECT_EQ(driver.wait(), 1);
}

}  // namespace
