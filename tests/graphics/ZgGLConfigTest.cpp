// The camera configuration without OpenGL: defaults, reset, the view
// matrix, the depth range and the dump text.
#include <gtest/gtest.h>

#include "graphics/ZgGLConfig.h"

#include <cmath>
#include <sstream>

namespace {

// Where a world point ends up in eye coordinates.
ZtPoint toEye(const ZtCoordSystem& view, const ZtPoint& p) {
    ZtPoint out;
    ZtCoordSystem::transformPoint(out, p, view);
    return out;
}

void expectNearPoint(const ZtPoint& a, const ZtPoint& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(ZgGLConfigTest, PerspectiveViewLooksAtTheCentreFromTheSizeDistance) {
    ZgGLConfig config;
    config.setCenter(10, 20, 30);
    ZtCoordSystem view;
    // With the default size of 144 and viewing angle of 45, half the size over the tangent of half
    // the angle gives the distance: 72 / 0.41421 = 173.823. The centre then lies on the view axis,
    // so its eye x and y are 0.
    config.viewMatrix(view);
    // Distance 72 / tan(22.5 degrees) = 173.823 along +z, y up.
    expectNearPoint(toEye(view, ZtPoint(10, 20, 30)), ZtPoint(0, 0, -173.823f), 1e-3f);
    // Subtracting the transformed centre cancels the translation and leaves only the image of one
    // world axis, so the rotation is checked apart from the distance.
    expectNearPoint(toEye(view, ZtPoint(11, 20, 30)) - toEye(view, ZtPoint(10, 20, 30)),
                    ZtPoint(1, 0, 0));
    expectNearPoint(toEye(view, ZtPoint(10, 21, 30)) - toEye(view, ZtPoint(10, 20, 30)),
                    ZtPoint(0, 1, 0));

    // z up: the eye on +x, world y to the right, world z up.
    config.setZUp();
    // The same matrix object is filled again, so nothing of the y-up view may survive the second
    // call.
    config.viewMatrix(view);
    ZtPoint centre = toEye(view, ZtPoint(10, 20, 30));
    expectNearPoint(centre, ZtPoint(0, 0, -173.823f), 1e-3f);
    expectNearPoint(toEye(view, ZtPoint(10, 21, 30)) - centre, ZtPoint(1, 0, 0));
    expectNearPoint(toEye(view, ZtPoint(10, 20, 31)) - centre, ZtPoint(0, 1, 0));
    // A step along world x goes towards the eye: eye z rises from -173.823 to -172.823, a
    // difference of +1 along z.
    expectNearPoint(toEye(view, ZtPoint(11, 20, 30)) - centre, ZtPoint(0, 0, 1));
}

TEST(ZgGLConfigTest, OrthographicViewIsTheIdentityTurnedForZUp) {
    ZgGLConfig config;
    config.orthoMode = 1;
    config.setCenter(5, 5, 5);   // the centre goes into the projection, not the view
    ZtCoordSystem view;
    config.viewMatrix(view);
    // In this mode the view carries neither the eye distance nor the centre: with y up it equals a
    // default coordinate system, even though the centre is (5, 5, 5).
    EXPECT_TRUE(view.isNear(ZtCoordSystem()));
    config.setZUp();
    config.viewMatrix(view);
    // The points are used directly, without subtracting the centre, because this view has no
    // translation to cancel.
    expectNearPoint(toEye(view, ZtPoint(0, 1, 0)), ZtPoint(1, 0, 0));  // y right
    expectNearPoint(toEye(view, ZtPoint(0, 0, 1)), ZtPoint(0, 1, 0));  // z up
    expectNearPoint(toEye(view, ZtPoint(1, 0, 0)), ZtPoint(0, 0, 1));  // x towards the viewer
}

TEST(ZgGLConfigTest, DepthRangeFollowsTheMode) {
    ZgGLConfig config;
    EXPECT_EQ(config.nearDepth(), 1);
    // The defaults give a perspective range of 1 to 3601, which is 3600 deep beginning at the near
    // plane.
    EXPECT_EQ(config.farDepth(), 3601);
    config.orthoMode = 1;
    config.setCenter(0, 0, 100);
    // Orthographic depth reaches 1800 to each side of the centre's z: 100 - 1800 = -1700 and 100 +
    // 1800 = 1900. A negative near depth is therefore normal in this mode.
    EXPECT_EQ(config.nearDepth(), -1700);
    EXPECT_EQ(config.farDepth(), 1900);
}

TEST(ZgGLConfigTest, ResetClearsTheSizeButKeepsClipPlanesAndUpAxis) {
    ZgGLConfig config;
    // The fields get values that differ from their defaults before the reset, so a field that is
    // cleared and one that is kept can be told apart afterwards.
    config.setSize(1, 2, 3);
    config.setCenter(4, 5, 6);
    config.aspectRatio = 2;
    config.viewingAngle = 30;
    config.viewingAspect = 1.5f;
    config.scalingFactor = 3;
    config.nearClip = 2;
    config.farClip = 20;
    config.imageShift[0] = 1;
    config.imageAAShift[1] = 0.5f;
    config.regionSize[0] = 100;
    config.orthoMode = 1;
    config.zup = 1;
    config.frustum.left = -1;
    config.reset();
    for (int i = 0; i < 3; ++i) {
        // The size becomes 0, not the 144, 144, 3600 of a new camera. A reset camera is thus not
        // the same as a freshly made one and needs its size set again.
        EXPECT_EQ(config.size[i], 0);
        EXPECT_EQ(config.center[i], 0);
    }
    EXPECT_EQ(config.aspectRatio, 1);
    EXPECT_EQ(config.viewingAngle, 45);
    EXPECT_EQ(config.orthoMode, 0);
    EXPECT_EQ(config.imageShift[0], 0);
    EXPECT_EQ(config.imageAAShift[1], 0);
    EXPECT_EQ(config.regionSize[0], 0);
    EXPECT_EQ(config.frustum.left, 0);
    // The viewing aspect and the scaling factor outlive a reset, like the clip planes and the up
    // axis. Code that wants their defaults back has to assign them itself.
    EXPECT_EQ(config.viewingAspect, 1.5f);
    EXPECT_EQ(config.scalingFactor, 3);
    EXPECT_EQ(config.nearClip, 2);
    EXPECT_EQ(config.farClip, 20);
    EXPECT_EQ(config.zup, 1);
}

TEST(ZgGLConfigTest, DumpWritesEverySetting) {
    ZgGLConfig config;
    config.setCenter(1.5f, -2, 0);
    config.imageShift[0] = 0.25f;
    // The frustum fields are filled by hand because applyProjection is not called here. Those left
    // alone are written as 0.
    config.frustum.left = -0.55f;
    config.frustum.farthest = 3600;
    config.setZUp();
    std::ostringstream os;
    // The addresses are compared: dump must return the very stream it was given, so that calls can
    // be chained.
    EXPECT_EQ(&config.dump(os), &os);
    // The whole text is compared at once, which fixes the order of the settings, the indentation
    // and the number format, such as 1.5 and -2 without trailing zeros.
    EXPECT_EQ(os.str(),
              "GLConfig:\n"
              "  center: 1.5, -2, 0\n"
              "  size: 144, 144, 3600\n"
              "  aspect ratio: 1\n"
              "  viewing aspect: 0\n"
              "  scaling factor: 1\n"
              "  viewing angle: 45\n"
              "  near clip: 1\n"
              "  far clip: 3600\n"
              "  image shift: 0.25, 0\n"
              "  image aa shift: 0, 0\n"
              "  region size: 0, 0\n"
              "  ortho mode: 0\n"
              "  zup: 1\n"
              "  frustrum dimensions:\n"
              "    left: -0.55\n"
              "    right: 0\n"
              "    bottom: 0\n"
              "    top: 0\n"
              "    closest: 0\n"
              "    farthest: 3600\n");
}

TEST(ZgGLConfigTest, CopiesTakeEveryFieldWithTheFrustum) {
    ZgGLConfig a;
    a.setSize(10, 20, 30);
    a.frustum.top = 0.4f;
    a.orthoMode = 1;
    // Copy construction and assignment are separate paths, so both are tried, each with a plain
    // field and one inside the nested frustum.
    ZgGLConfig b(a);
    EXPECT_EQ(b.size[1], 20);
    EXPECT_EQ(b.frustum.top, 0.4f);
    ZgGLConfig c;
    c = a;
    EXPECT_EQ(c.orthoMode, 1);
    EXPECT_EQ(c.frustum.top, 0.4f);
}

}  // namespace
