// The DOF tree driver (tests/driver/DofDriver.cpp) on a real X server: it
// builds the editor's tree from a DOF file and a model file, shows it, and
// ends cleanly when the window manager closes it; a file it cannot read
// stops it with the reader's message.
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <string>

namespace {

std::string dofDriverPath() {
    std::string widgetDriver = vgui::driverPath();
    return widgetDriver.substr(0, widgetDriver.rfind('/') + 1) + "varko_dof_driver";
}

class DofDriverGuiTest : public vgui::GuiTest {};

TEST_F(DofDriverGuiTest, ShowsTheTreeOfAFileWithItsModelAndCloses) {
    vgui::Program driver(dofDriverPath(), {"dof", vtest::dataPath("app/humanoid.dof"),
                                           vtest::dataPath("model/humanoid.mdl")});
    ASSERT_TRUE(driver.started());
    ASSERT_TRUE(driver.waitForLine("ready")) << driver.output();
    Window window = vgui::findTopLevel("DOF Tree");
    ASSERT_NE(window, 0u);
    vgui::sendDeleteWindow(window);
    EXPECT_EQ(driver.wait(), 0);
    EXPECT_EQ(driver.output(), "ready\nclosed\n");
}

TEST_F(DofDriverGuiTest, AnUnreadableFileStopsWithTheReadersMessage) {
    vgui::Program driver(dofDriverPath(), {"dof", vtest::dataPath("app/no-such.dof")});
    ASSERT_TRUE(driver.started());
    EXPECT_EQ(driver.wait(), 1);
    EXPECT_NE(driver.output().find("no-such.dof"), std::string::npos) << driver.output();
}

}  // namespace
