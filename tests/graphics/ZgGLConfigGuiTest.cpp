// The camera's projection and view as OpenGL holds them after
// applyProjection, read back with glGet.
#include "tests/graphics/GLTestSupport.h"

#include "base/ZtMathConstants.h"
#include "graphics/ZgGLConfig.h"

#include <cmath>

namespace {

using vgl::getMatrix;

class ZgGLConfigGuiTest : public vgl::GLTest {};

// 72 / tan(22.5 degrees): where the default camera's eye is (173.823).
const float eyeDistance = static_cast<float>(72 / std::tan(ZtPiD / 8));

std::array<float, 16> frustumMatrix(double l, double r, double b, double t, double n, double f) {
    std::array<float, 16> m{};
    m[0] = static_cast<float>(2 * n / (r - l));
    m[5] = static_cast<float>(2 * n / (t - b));
    m[8] = static_cast<float>((r + l) / (r - l));
    m[9] = static_cast<float>((t + b) / (t - b));
    m[10] = static_cast<float>(-(f + n) / (f - n));
    m[11] = -1;
    m[14] = static_cast<float>(-2 * f * n / (f - n));
    return m;
}

std::array<float, 16> orthoMatrix(double l, double r, double b, double t, double n, double f) {
    std::array<float, 16> m{};
    m[0] = static_cast<float>(2 / (r - l));
    m[5] = static_cast<float>(2 / (t - b));
    m[10] = static_cast<float>(-2 / (f - n));
    m[12] = static_cast<float>(-(r + l) / (r - l));
    m[13] = static_cast<float>(-(t + b) / (t - b));
    m[14] = static_cast<float>(-(f + n) / (f - n));
    m[15] = 1;
    return m;
}

void expectMatrixNear(const std::array<float, 16>& actual, const std::array<float, 16>& expected,
                      float relative) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], relative * (1 + std::fabs(expected[i]))) << "element " << i;
}

// Window x of a world point under the matrices OpenGL holds, for a window
// of the given width.
float windowX(const ZtPoint& p, int width) {
    ZtCoordSystem projection(getMatrix(GL_PROJECTION_MATRIX).data());
    ZtCoordSystem modelview(getMatrix(GL_MODELVIEW_MATRIX).data());
    ZtPoint eye, clip;
    ZtCoordSystem::transformPoint(eye, p, modelview);
    ZtCoordSystem::transformPoint(clip, eye, projection);
    return (clip.x + 1) * width / 2;
}

TEST_F(ZgGLConfigGuiTest, DefaultPerspectiveFor400By300) {
    ZgGLConfig config;
    config.applyProjection(400, 300);
    // The region becomes 300 x 300; the window shows more on both sides.
    EXPECT_NEAR(config.frustum.left, -0.55228f, 1e-5f);
    EXPECT_NEAR(config.frustum.right, 0.55228f, 1e-5f);
    EXPECT_NEAR(config.frustum.bottom, -0.41421f, 1e-5f);
    EXPECT_NEAR(config.frustum.top, 0.41421f, 1e-5f);
    EXPECT_EQ(config.frustum.closest, 1);
    EXPECT_EQ(config.frustum.farthest, 3600);
    expectMatrixNear(getMatrix(GL_PROJECTION_MATRIX),
                     frustumMatrix(-0.55228, 0.55228, -0.41421, 0.41421, 1, 3600), 2e-5f);
    std::array<float, 16> view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -eyeDistance, 1};
    expectMatrixNear(getMatrix(GL_MODELVIEW_MATRIX), view, 1e-6f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), 1);
    EXPECT_EQ(ZgMatrixStackDepth(ZgProjectionMode), 1);
}

TEST_F(ZgGLConfigGuiTest, DefaultOrthographicFor400By300) {
    ZgGLConfig config;
    config.orthoMode = 1;
    config.frustum.left = -7;   // left as it was
    config.applyProjection(400, 300);
    expectMatrixNear(getMatrix(GL_PROJECTION_MATRIX), orthoMatrix(-96, 96, -72, 72, -1800, 1800), 1e-6f);
    std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(getMatrix(GL_MODELVIEW_MATRIX), identity);
    EXPECT_EQ(config.frustum.left, -7);
    EXPECT_EQ(config.frustum.right, 0);

    // A tall window shows the size across and more vertically.
    config.applyProjection(300, 400);
    expectMatrixNear(getMatrix(GL_PROJECTION_MATRIX), orthoMatrix(-72, 72, -96, 96, -1800, 1800), 1e-6f);
}

TEST_F(ZgGLConfigGuiTest, OrthographicZoomKeepsTheDepthRange) {
    ZgGLConfig config;
    config.orthoMode = 1;
    config.setCenter(10, -20, 100);
    const struct {
        float factor;
        double depth;   // half the depth range before the scale
    } cases[] = {{0.5f, 1800}, {1, 1800}, {2, 3600}};
    for (const auto& c : cases) {
        config.scalingFactor = c.factor;
        config.applyProjection(400, 300);
        auto expected = orthoMatrix(10 - 96, 10 + 96, -20 - 72, -20 + 72, 100 - c.depth, 100 + c.depth);
        for (int i = 0; i < 12; ++i) expected[i] *= c.factor;   // glScale on all three axes
        expectMatrixNear(getMatrix(GL_PROJECTION_MATRIX), expected, 1e-6f);
    }
}

// A shift of one pixel moves the picture by one window pixel, whatever the
// region, in both modes.
TEST_F(ZgGLConfigGuiTest, ImageShiftMovesThePictureByWindowPixels) {
    const struct {
        int ortho;
        float regionWidth, shift, aaShift;
    } cases[] = {
        {0, 0, 1, 0}, {0, 200, 1, 0}, {0, 200, 0.5f, 0.5f}, {0, 0, -3, 0}, {1, 0, 1, 0}, {1, 200, 2, 0},
    };
    const ZtPoint probe(5, 3, -10);
    for (const auto& c : cases) {
        ZgGLConfig config;
        config.orthoMode = c.ortho;
        config.regionSize[0] = c.regionWidth;
        config.applyProjection(400, 300);
        float unshifted = windowX(probe, 400);
        config.imageShift[0] = c.shift;
        config.imageAAShift[0] = c.aaShift;
        config.applyProjection(400, 300);
        EXPECT_NEAR(windowX(probe, 400) - unshifted, c.shift + c.aaShift, 1e-3f)
            << "ortho " << c.ortho << " region " << c.regionWidth;
    }
}

// A region of the window shows exactly the nominal frustum.
TEST_F(ZgGLConfigGuiTest, RegionShowsTheNominalFrustum) {
    ZgGLConfig config;
    config.regionSize[0] = 200;
    config.regionSize[1] = 150;
    config.applyProjection(400, 300);
    float w = std::tan(22.5f * static_cast<float>(ZtPiD) / 180);
    EXPECT_NEAR(config.frustum.left, -2 * w, 1e-6f);
    EXPECT_NEAR(config.frustum.top, 2 * w, 1e-6f);   // aspect ratio 1

    // A viewing aspect of 2 halves the nominal height.
    config.viewingAspect = 2;
    config.applyProjection(400, 300);
    EXPECT_NEAR(config.frustum.top, w, 1e-6f);
}

TEST_F(ZgGLConfigGuiTest, ZUpPerspectiveViewIsLoaded) {
    ZgGLConfig config;
    config.setZUp();
    config.applyProjection(300, 300);
    auto m = getMatrix(GL_MODELVIEW_MATRIX);
    // Columns: world x towards the viewer, y right, z up; the eye 173.823 away.
    std::array<float, 16> expected{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -eyeDistance, 1};
    expectMatrixNear(m, expected, 1e-6f);
}

}  // namespace
