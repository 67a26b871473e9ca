// The scene manipulator with a real OpenGL window: its matrices come from
// OpenGL itself (a frustum of +-0.4 by +-0.3 at the near plane 1, the eye
// 10 units in front of the origin, so 25 pixels a unit at the origin's
// depth in the 200 x 150 window). The rotation axes drawn at the pivot
// show on the screen that a rotation about the pivot leaves it where it
// was while the scene turns.
#include "graphics/ZgManipHandler.h"
#include "scene/ZagSceneManip.h"
#include "tests/graphics/GLTestSupport.h"
#include "tests/scene/SceneFixtures.h"

#include <cmath>
#include <string>

namespace {

class GLView : public ZagSceneManip {
public:
    explicit GLView(ZgDrawingArea* w) : window(w) {}
    void requestRedraw() override { ++redraws; }
    bool pointerInWindow() override { return true; }
    void viewportBounds(int& xmin, int& xmax, int& ymin, int& ymax) override {
        xmin = 0;
        xmax = window->width - 1;
        ymin = 0;
        ymax = window->height - 1;
    }
    void makeCurrent() override { window->makeCurrent(); }
    void doneCurrent() override { window->doneCurrent(); }
    void applyProjection() override {}
    void addOverlayDrawable(ZgDrawable*) override {}
    void removeOverlayDrawable(ZgDrawable*) override {}
    void attachManipHandler() override {}
    void detachManipHandler() override {}
    ZgManipHandler* manipHandler() override { return &handler; }
    void renderPasses(const ZgGLConfig*, DrawCallback, void*) override {}

    ZgDrawingArea* window;
    ZgManipHandler handler;
    int redraws = 0;
};

class ZagSceneManipGuiTest : public vgl::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        vtest::resetSceneLighting();
        loadCamera(false);
        glClearColor(0, 0, 0, 1);
    }
    void TearDown() override {
        vtest::resetSceneLighting();
        GLTest::TearDown();
    }
    static void loadCamera(bool degenerate) {
        ZgSetMatrixMode(ZgProjectionMode);
        glLoadIdentity();
        if (degenerate) {
            const float zero[16] = {};
            glLoadMatrixf(zero);
        } else {
            glFrustum(-0.4, 0.4, -0.3, 0.3, 1, 100);
        }
        ZgSetMatrixMode(ZgModelviewMode);
        glLoadIdentity();
        glTranslatef(0, 0, -10);
    }
    // The pivot's cross, drawn through the scene's transform.
    static void drawAxes(GLView& v) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        glMultMatrixf(v.transform.s);
        v.rotationAxes.hidden = false;
        v.rotationAxes.draw(false);
        glPopMatrix();
    }
    // Swaps the picture to the screen for a reviewer's shot (the back
    // buffer is read before).
    void showForReview(const std::string& name) {
        glXSwapBuffers(vgui::display(), window->window());
        glFinish();
        vgui::reviewShot(name);
    }
    static uint32_t pixelNear(float x, float y) {
        return vgl::pixelAt(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
};

TEST_F(ZagSceneManipGuiTest, ThePivotStaysOnItsPixelWhileTheSceneTurnsAboutIt) {
    GLView v(window.get());
    ASSERT_TRUE(v.setPivot(ZtPoint(1, 0.6f, -1)));
    float px = 0, py = 0, ex = 0, ey = 0;
    ASSERT_TRUE(v.projectToWindow(px, py, v.pivot()));
    ASSERT_TRUE(v.projectToWindow(ex, ey, v.pivot() + ZtPoint(2.5f, 0, 0)));
    drawAxes(v);
    EXPECT_EQ(pixelNear(px, py), 0xFF0000u) << "the cross at the pivot";
    EXPECT_EQ(pixelNear(ex, ey), 0xFF0000u) << "its x arm";
    showForReview("scene-manip-before-tumble");

    v.tumble(40, 30, false, true);
    float qx = 0, qy = 0;
    ASSERT_TRUE(v.projectToWindow(qx, qy, v.pivot()));
    EXPECT_NEAR(qx, px, 0.01f);
    EXPECT_NEAR(qy, py, 0.01f);
    drawAxes(v);
    EXPECT_EQ(pixelNear(px, py), 0xFF0000u) << "the pivot has not moved";
    EXPECT_EQ(pixelNear(ex, ey), 0u) << "the arm has turned away";
    showForReview("scene-manip-after-tumble");
}

TEST_F(ZagSceneManipGuiTest, MatricesComeFromTheWindowsOpenGLState) {
    GLView v(window.get());
    ZtCoordSystem eye;
    ASSERT_TRUE(v.eyeTransform(eye));
    EXPECT_NEAR(eye[14], 10, 1e-4f) << "the eye 10 units in front of the scene";
    v.zoom(2, 0);
    EXPECT_NEAR(v.transform[14], 0.5f, 1e-5f) << "a quarter unit a pixel at that distance";

    ZagAnim animation;
    animation.transform.translate(1, 0, 0);
    float at[2] = {0, 0};
    ASSERT_TRUE(
        ZagSceneManip::projectPointInWindow(at, window.get(), &animation, ZtPoint(0, 0, 0)));
    EXPECT_NEAR(at[0], 125, 1e-3f);
    EXPECT_NEAR(at[1], 75, 1e-3f);

    loadCamera(true);
    at[0] = at[1] = -7;
    EXPECT_FALSE(
        ZagSceneManip::projectPointInWindow(at, window.get(), &animation, ZtPoint(0, 0, 0)));
    EXPECT_EQ(at[0], -7);
    const ZtCoordSystem before = v.transform;
    v.track(10, 10);
    EXPECT_EQ(v.transform, before) << "a degenerate projection moves nothing";
}

}  // namespace
