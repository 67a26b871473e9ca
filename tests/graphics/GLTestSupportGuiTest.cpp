// The event loop of the OpenGL tests (GLTestSupport.h): a wait runs the Xt
// work procedures that the OpenGL widgets draw their frames from, however
// long each look at the awaited state takes.
#include "tests/graphics/GLTestSupport.h"

#include <chrono>
#include <thread>

namespace {

class GLTestSupportGuiTest : public vgui::GuiTest {};

// Under valgrind, or on a busy machine, reading a pixel back takes longer
// than a step's wake-up timer. A step that first handled something else (a
// timer, an event) once left its wake-up behind, due when the next step
// began; Xt served it instead of the work procedures, step after step, and
// the frame the test waited for was never drawn.
TEST_F(GLTestSupportGuiTest, AWaitRunsWorkProceduresWhenEachLookOutlastsTheWakeUp) {
    bool ran = false;
    XtAppAddWorkProc(
        vgui::app(),
        [](XtPointer done) -> Boolean {
            *static_cast<bool*>(done) = true;
            return True;
        },
        &ran);
    vgui::after(0, [] {});  // handled by the first step
    EXPECT_TRUE(vgl::waitIdle([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ran;
    }));
}

}  // namespace
