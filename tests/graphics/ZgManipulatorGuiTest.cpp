// Manipulators with OpenGL's own matrices: the combined matrix, the units
// per normalised unit, the marker cube as OpenGL receives it, and drags
// through the handler that pick with rays cast from OpenGL's projection.
#include "tests/graphics/GLTestSupport.h"

#include "graphics/ZgManipHandler.h"
#include "graphics/ZgManipulator.h"

#include <cmath>

namespace {

using vgl::getMatrix;

// Drags its marker in the plane z = 0: a press on the marker grabs it; each
// drag moves it (as a pending delta) to where the ray meets the plane; the
// release applies the delta.
class PlaneDragManip : public ZgManipulator {
public:
    // Projection and viewport from what OpenGL holds now.
    void takeGLProjection(int width, int height) {
        combinedGLMatrix(projection);
        inverseProjection.setInverse(projection);
        viewportWidth = width;
        viewportHeight = height;
    }
    float hitDepth(int x, int y) override {
        computeRay(x, y);
        float depth = 2;
        hitMarker(current.translation(), rayOrigin, rayDirection, depth);
        return depth;
    }
    void press() override { grabbed = planePoint(); }
    void drag(int x, int y) override {
        computeRay(x, y);
        ZtPoint to = planePoint();
        delta.setDiagonal(1);
        delta.setTranslation(to - grabbed);
    }
    void release() override { applyDelta(); }

    ZtPoint planePoint() const {
        ZtOptional<float> t = rayPlane(rayOrigin, rayDirection, ZtPoint(0, 0, 0), ZtPoint(0, 0, 1));
        return t.isEmpty() ? ZtPoint() : rayPoint(t.value());
    }

    ZtPoint grabbed;
};

class ZgManipulatorGuiTest : public vgl::GLTest {
protected:
    // A camera 10 units up the z axis, 90 degrees wide: at z = 0 the window
    // spans -10..10 across.
    void lookDown() {
        ZgSetMatrixMode(ZgProjectionMode);
        glLoadIdentity();
        glFrustum(-1, 1, -0.75, 0.75, 1, 100);
        ZgSetMatrixMode(ZgModelviewMode);
        glLoadIdentity();
        glTranslatef(0, 0, -10);
    }
};

TEST_F(ZgManipulatorGuiTest, CombinedMatrixIsProjectionModelviewCurrent) {
    lookDown();
    PlaneDragManip m;
    m.current.setTranslation(ZtPoint(1, 2, 3));
    m.rotateZ(0.5f);
    ZtCoordSystem projection(getMatrix(GL_PROJECTION_MATRIX).data());
    ZtCoordSystem modelview(getMatrix(GL_MODELVIEW_MATRIX).data());
    ZtCoordSystem expected, step;
    step.setConcatenation(m.current, modelview);   // model-view x current
    expected.setConcatenation(step, projection);
    ZgSetMatrixMode(ZgProjectionMode);
    ZtCoordSystem combined;
    m.combinedGLMatrix(combined);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(combined.s[i], expected.s[i], 1e-5f) << "element " << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(std::memcmp(getMatrix(GL_MODELVIEW_MATRIX).data(), modelview.s, sizeof modelview.s), 0);
    EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), 1);
}

TEST_F(ZgManipulatorGuiTest, UnitsPerNormalisedUnitFromOpenGL) {
    ZgSetMatrixMode(ZgProjectionMode);
    glLoadIdentity();
    glOrtho(-20, 20, -5, 5, -1, 1);
    ZgSetMatrixMode(ZgModelviewMode);
    glLoadIdentity();
    PlaneDragManip m;
    float x = 0, y = 0;
    m.unitsPerNormalisedUnit(false, x, y);
    EXPECT_NEAR(x, 20, 1e-4f);
    EXPECT_NEAR(y, 5, 1e-4f);
}

TEST_F(ZgManipulatorGuiTest, MarkerIsSixQuadsAroundItsCentre) {
    ZgOrtho2D(-1, 1, -1, 1);   // world (x, y) at window (100 + 100x, 75 + 75y)
    glLoadIdentity();
    PlaneDragManip m;
    auto faces = vgl::polygonsOf(vgl::feedback([&] { m.drawMarker(ZtPoint(0.5f, -0.5f, 0)); }),
                                 {4, 4, 4, 4, 4, 4});
    ASSERT_EQ(faces.size(), 6u);
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const ZtPoint& corner = ZgManipulator::markerFaces[f][k];
            EXPECT_NEAR(faces[f][k].x, 100 + 100 * (0.5f + 0.08f * corner.x), 1e-3f);
            EXPECT_NEAR(faces[f][k].y, 75 + 75 * (-0.5f + 0.08f * corner.y), 1e-3f);
        }
    }
    EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), 1);
    std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(getMatrix(GL_MODELVIEW_MATRIX), identity);
}

// Window positions of the marker and the drags, with the translation the
// marker ends at: a window pixel is 0.1 units at z = 0.
TEST_F(ZgManipulatorGuiTest, DragsMoveTheGrabbedMarkerInItsPlane) {
    lookDown();
    struct {
        const char* what;
        int pressX, pressY;
        int dragX, dragY;
        bool grabbed;
        ZtPoint end;
    } cases[] = {
        {"on the marker, dragged right", 100, 75, 150, 75, true, {5, 0, 0}},
        {"off the marker's centre, dragged up and left", 103, 72, 80, 105, true, {-2.3f, 3.3f, 0}},
        {"beside the marker: not grabbed", 110, 75, 150, 75, false, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZgManipHandler handler;
        PlaneDragManip m;
        m.scale = 5;   // a cube of half size 0.4 around (0, 0, 0)
        m.takeGLProjection(Width, Height);
        handler.add(&m);
        handler.press(c.pressX, c.pressY, 0);
        EXPECT_EQ(handler.active() == &m, c.grabbed);
        handler.drag(c.dragX - 5, c.dragY);   // an earlier step, replaced by the last
        handler.drag(c.dragX, c.dragY);
        ZtPoint during;
        m.combinedTranslation(during);
        handler.release();
        EXPECT_NEAR(m.current.translation().x, c.end.x, 1e-3f);
        EXPECT_NEAR(m.current.translation().y, c.end.y, 1e-3f);
        EXPECT_NEAR(m.current.translation().z, c.end.z, 1e-3f);
        EXPECT_NEAR(during.x, c.end.x, 1e-3f);
        EXPECT_EQ(m.delta, ZtCoordSystem()) << "the release applied the delta";
    }
}

}  // namespace
