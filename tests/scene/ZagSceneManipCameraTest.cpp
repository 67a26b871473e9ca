// The camera motions of the scene manipulator against numbers worked out
// by hand, with the view double's fixed matrices: the eye 10 units in
// front of the scene's origin (unless a case moves it), a frustum of +-1 at
// the near plane 1 reaching to 100, a window of 400 x 300 pixels. So a
// unit at the origin's depth is 20 pixels across and 15 pixels up.
#include "tests/scene/AnimFixtures.h"
#include "tests/scene/SceneManipDouble.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

using namespace vtest;

constexpr float Eps = 1e-5f;

// The scene's transform starts as the identity, so after a single motion its translation is the
// whole displacement of the scene. The tests move the scene in front of a fixed eye: a positive z
// here means the scene came closer.
ZtPoint moved(const ZagSceneManip& v) { return v.transform.translation(); }

// The default tolerance of 1e-4 suits coordinates of a few units. Callers pass a wider one where
// the expected values are large, as at the far plane, where coordinates reach about 100 and float
// rounding grows with them.
void expectPoint(const ZtPoint& p, float x, float y, float z, const std::string& what,
                 float eps = 1e-4f) {
    EXPECT_NEAR(p.x, x, eps) << what;
    EXPECT_NEAR(p.y, y, eps) << what;
    EXPECT_NEAR(p.z, z, eps) << what;
}

// Looks at all 16 elements, so a NaN or an infinity in the rotation, the translation or the bottom
// row is caught. A plain comparison could miss a NaN, since a NaN compares unequal to everything,
// itself included.
bool allFinite(const ZtCoordSystem& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

class ZagSceneManipCameraTest : public ::testing::Test {
protected:
    // Clears the global error state and resets the scene lighting before a test and again after
    // it, because both are shared by the whole program. Without the second round a failing test
    // could pass its state on to the next suite.
    void SetUp() override {
        ZtGlobalErrorState.clear();
        resetSceneLighting();
    }
    void TearDown() override {
        resetSceneLighting();
        ZtGlobalErrorState.clear();
    }
};

// --- Rotations

TEST_F(ZagSceneManipCameraTest, TumbleDropsAComponentBelowAQuarterOfTheOther) {
    // About the pivot 80 pixels make a radian, about the eye 160, and a positive dy gives a
    // negative h. A component is dropped when it is smaller than a quarter of the other: for dx =
    // 20 the limit is 5, so dy = 3 vanishes while dy = 5 still counts and gives h = -5/80. With
    // horizontalOnly set, dy is ignored even when it equals dx.
    const struct {
        int dx, dy;
        bool horizontalOnly, aboutPivot;
        float h, u;  // expected angles about the horizontal and up axes
    } cases[] = {
        {20, 3, false, true, 0, 20 / 80.f},           {3, 20, false, true, -20 / 80.f, 0},
        {10, 10, false, true, -10 / 80.f, 10 / 80.f}, {20, 5, false, true, -5 / 80.f, 20 / 80.f},
        {-20, -4, false, true, 0, -20 / 80.f},        {20, 3, false, false, 0, 20 / 160.f},
        {10, 10, true, true, 0, 10 / 80.f},           {0, 0, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh view for each row keeps the angles absolute: they are read back from the
        // transform, so a rotation left over from the row before would be added to the expected
        // one.
        ViewDouble v;
        v.tumble(c.dx, c.dy, c.horizontalOnly, c.aboutPivot);
        float h = 0, u = 0, d = 0;
        v.orientation(h, u, d);
        const std::string what =
            "tumble (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ")";
        EXPECT_NEAR(h, c.h, Eps) << what;
        EXPECT_NEAR(u, c.u, Eps) << what;
        EXPECT_NEAR(d, 0, Eps) << what;
    }

    // (20, 3) is a pure turn about the up axis by a quarter radian.
    ViewDouble v;
    v.tumble(20, 3, false, true);
    const float c = std::cos(0.25f), s = std::sin(0.25f);
    // The first three columns of the matrix, stored column by column with four elements to a
    // column. A turn by 20/80 = 0.25 about the up axis sends x to (c, 0, -s) and z to (s, 0, c)
    // and leaves y alone. The fourth column, the translation, is checked separately below.
    const float expected[12] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(v.transform[i], expected[i], Eps) << "element " << i;
    expectPoint(moved(v), 0, 0, 0, "the pivot at the origin stays");
}

TEST_F(ZagSceneManipCameraTest, TwistTakesTheLargerComponentAndDyOnATie) {
    // The signed value of the larger component is used, not its size: (-6, 5) gives -6/80 because
    // 6 > 5, while (-5, 5) is a tie and gives dy's +5/80. The (3, -3) row shows the same tie with
    // the signs swapped, so a rule that took the positive component would fail.
    const struct {
        int dx, dy;
        bool aboutPivot;
        float d;
    } cases[] = {
        {-5, 5, true, 5 / 80.f},
        {-6, 5, true, -6 / 80.f},
        {3, -3, true, -3 / 80.f},
        {8, 0, false, 8 / 160.f},
    };
    for (const auto& c : cases) {
        ViewDouble v;
        v.twist(c.dx, c.dy, c.aboutPivot);
        float h = 0, u = 0, d = 0;
        v.orientation(h, u, d);
        EXPECT_NEAR(d, c.d, Eps) << c.dx << ", " << c.dy;
        // A roll must stay entirely in d. Any leak into h or u would tilt the scene while the user
        // only rolls it.
        EXPECT_NEAR(h, 0, Eps);
        EXPECT_NEAR(u, 0, Eps);
    }
}

TEST_F(ZagSceneManipCameraTest, RotationsKeepThePivotOrTheEyeInPlace) {
    ViewDouble v;
    v.setPivot(ZtPoint(2, 1, -3));
    // The transform was the identity before this call, so the pivot was displayed at its own
    // coordinates (2, 1, -3). A rotation about it has to add the translation that brings it back
    // there, whatever the three angles are.
    v.rotateScene(true, 0.3f, -0.2f, 0.5f);
    ZtPoint p;
    ZtCoordSystem::transformPoint(p, v.pivot(), v.transform);
    expectPoint(p, 2, 1, -3, "the pivot about which the scene turned");

    ViewDouble e;
    e.rotateScene(false, 0, 0.4f, 0);
    ZtPoint eye;
    // The eye sits at (0, 0, 10) and the transform was the identity, so the scene point at the eye
    // has those same coordinates. It must be a fixed point of the new transform; a turn about the
    // scene's origin instead would carry it off along x.
    ZtCoordSystem::transformPoint(eye, ZtPoint(0, 0, 10), e.transform);
    expectPoint(eye, 0, 0, 10, "the eye about which the scene turned");
}

TEST_F(ZagSceneManipCameraTest, ThePivotProjectsToTheSamePixelAfterAnyRotationAboutIt) {
    // The fixed seed lets a failing round be run again, and the round's number in the message
    // tells which motion it used. The property has to hold for any draw, so nothing depends on the
    // particular values.
    std::mt19937 random(57);
    std::uniform_real_distribution<float> place(-3, 3), angle(-Pi, Pi);
    std::uniform_int_distribution<int> pixels(-60, 60);
    for (int i = 0; i < 100; ++i) {
        ViewDouble v;
        v.setOrientation(angle(random), angle(random), angle(random));
        v.setPosition(place(random), place(random), place(random));
        // The ranges keep the pivot in front of the near plane: it is at most 3 * sqrt(3) = 5.2
        // from the scene's origin and the scene is shifted by at most 3, so its z stays below 8.2,
        // while the near plane lies at z = 9.
        ASSERT_TRUE(v.setPivot(ZtPoint(place(random), place(random), place(random))));
        float x0 = 0, y0 = 0;
        ASSERT_TRUE(v.projectToWindow(x0, y0, v.pivot()));
        // The remainder shares the 100 rounds evenly, 25 for each of the four ways to turn about
        // the pivot. All of them are called with their about-the-pivot flag set; about the eye the
        // pixel would be free to move.
        switch (i % 4) {
        case 0: v.rotateScene(true, angle(random), angle(random), angle(random)); break;
        case 1: v.tumble(pixels(random), pixels(random), false, true); break;
        case 2: v.twist(pixels(random), pixels(random), true); break;
        default: v.snapViewYPlus90(true); break;
        }
        float x1 = 0, y1 = 0;
        ASSERT_TRUE(v.projectToWindow(x1, y1, v.pivot()));
        EXPECT_NEAR(x1, x0, 0.01f) << "rotation " << i;
        EXPECT_NEAR(y1, y0, 0.01f) << "rotation " << i;
    }
}

TEST_F(ZagSceneManipCameraTest, SnapsTurnTheSceneToFixedRotationsAboutThePivot) {
    // Builds the expected matrix with the coordinate system's own rotations. An axis of -1 matches
    // neither branch and leaves the identity, which is what the first row of the table needs.
    auto rotation = [](int axis, float a) {
        ZtCoordSystem m;
        if (axis == 0)
            m.rotateLocalX(a);
        else if (axis == 1)
            m.rotateLocalY(a);
        return m;
    };
    const struct {
        void (ZagSceneManip::*snap)(bool);
        ZtCoordSystem expected;
        const char* what;
    } cases[] = {
        {&ZagSceneManip::snapViewIdentity, rotation(-1, 0), "identity"},
        {&ZagSceneManip::snapViewXPlus90, rotation(0, Pi / 2), "x +90"},
        {&ZagSceneManip::snapViewXMinus90, rotation(0, -Pi / 2), "x -90"},
        {&ZagSceneManip::snapViewY180, rotation(1, Pi), "y 180"},
        {&ZagSceneManip::snapViewYPlus90, rotation(1, Pi / 2), "y +90"},
        {&ZagSceneManip::snapViewYMinus90, rotation(1, -Pi / 2), "y -90"},
    };
    for (const auto& c : cases) {
        ViewDouble v;
        // Starts from an arbitrary pose, so the test can tell a snap that sets an absolute
        // orientation from one that adds its angle to the present orientation. The second kind
        // would pass if the scene began unrotated.
        v.setOrientation(0.4f, -1.1f, 0.3f);
        v.setPosition(1, -2, 0.5f);
        v.setPivot(ZtPoint(1, 2, 3));
        ZtPoint before;
        // Remembers where the pivot is displayed under the old transform. The snap replaces the
        // rotation, so the translation has to change as well to keep this place; comparing
        // translations directly would be the wrong test.
        ZtCoordSystem::transformPoint(before, v.pivot(), v.transform);
        (v.*c.snap)(true);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(v.transform[4 * col + row], c.expected[4 * col + row], 1e-5f)
                    << c.what << " row " << row << " column " << col;
        ZtPoint after;
        ZtCoordSystem::transformPoint(after, v.pivot(), v.transform);
        expectPoint(after, before.x, before.y, before.z, c.what);
    }
}

// --- Track and zoom

TEST_F(ZagSceneManipCameraTest, TrackSlidesByTheEyeUnitsOfAPixelAtThePivotsDepth) {
    // A pixel covers 2 * distance / 400 units across and 2 * distance / 300 up. At distance 10
    // that is 0.05 and 0.0667, so (10, 3) moves by (0.5, 0.2); at distance 20 both double to give
    // (1, 0.4). The pivot is at the origin, so the eye's distance is also the pivot's depth.
    const struct {
        float eyeDistance;
        bool zUp;
        int dx, dy;
        ZtPoint expected;
    } cases[] = {
        {10, false, 10, 3, ZtPoint(0.5f, 0.2f, 0)},
        {10, false, -20, -15, ZtPoint(-1, -1, 0)},
        {20, false, 10, 3, ZtPoint(1, 0.4f, 0)},
        {10, true, 10, 3, ZtPoint(0, 0.5f, 0.2f)},  // horizontal y, up z
    };
    for (const auto& c : cases) {
        ViewDouble v;
        if (c.zUp)
            v.setZUp();
        v.modelview = translationMatrix(0, 0, -c.eyeDistance);
        v.track(c.dx, c.dy);
        expectPoint(moved(v), c.expected.x, c.expected.y, c.expected.z,
                    "track " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
    }
}

TEST_F(ZagSceneManipCameraTest, PerspectiveZoomStepsByAHundredthOfThePivotDistanceAtLeastAQuarter) {
    // The step for a pixel is the larger of 0.25 and distance / 100, multiplied by the larger of
    // dx and dy with its sign. At 10 the hundredth is 0.1, so 0.25 applies and (2, -3) gives
    // -0.75; at 50 it is 0.5, so -2 pixels give -1; at 300 it is 3.
    const struct {
        float eyeDistance;
        int dx, dy;
        float step;  // along the depth axis, towards the eye
    } cases[] = {
        {10, 1, 0, 0.25f}, {10, 4, -1, 1.0f},   {100, 1, 0, 1.0f}, {50, -2, 0, -1.0f},
        {10, 0, 3, 0.75f}, {10, 2, -3, -0.75f}, {300, 1, 1, 3.0f},
    };
    for (const auto& c : cases) {
        ViewDouble v;
        v.modelview = translationMatrix(0, 0, -c.eyeDistance);
        v.zoom(c.dx, c.dy);
        expectPoint(moved(v), 0, 0, c.step,
                    "distance " + std::to_string(c.eyeDistance) + ", " + std::to_string(c.dx) +
                        ", " + std::to_string(c.dy));
    }
    ViewDouble z;
    z.setZUp();
    z.zoom(1, 0);
    expectPoint(moved(z), 0.25f, 0, 0, "with z up the depth axis is x");
}

TEST_F(ZagSceneManipCameraTest, OrthographicZoomScalesByTwoPercentAPixel) {
    // The factor is 1.02 raised to the larger component: 1.02^10 = 1.2190, 1.02^-5 = 0.9057, and
    // (2, 7) uses the 7 for 1.1487. Being a power, equal drags forth and back cancel out, which a
    // sum of two percent steps would not give.
    const struct {
        int dx, dy;
        float factor;
    } cases[] = {
        {10, 0, 1.2189944f},
        {0, -5, 0.9057308f},
        {2, 7, 1.1486857f},
    };
    for (const auto& c : cases) {
        ViewDouble v;
        v.orthoMode = 1;
        const ZtCoordSystem before = v.transform;
        v.zoom(c.dx, c.dy);
        // In an orthographic view moving along the depth axis would not change the size of
        // anything on the screen, so the zoom goes into the scaling factor and the projection is
        // set up again once, while the transform must stay exactly equal.
        EXPECT_NEAR(v.scalingFactor, c.factor, 1e-5f) << c.dx << ", " << c.dy;
        EXPECT_EQ(v.projections, 1);
        EXPECT_EQ(v.transform, before) << "the scene stays where it is";
    }
}

// --- Fit view

TEST_F(ZagSceneManipCameraTest, FitViewMovesTheSceneUntilTheMostDemandingPointTouches) {
    // The frustum is as wide as it is deep on either side of the axis, so a point 2 units off the
    // axis touches the edge at eye depth 2. From depth 10 the scene then moves 8 closer; a point
    // 30 off the axis needs depth 30 and pushes it 20 away. With recenter the centre (5, 1, 0) is
    // first brought to the axis, leaving a half width of 1 and a step of 9.
    const struct {
        std::vector<ZtPoint> points;
        bool recenter;
        ZtPoint expected;
    } cases[] = {
        {{ZtPoint(1, 0, 0), ZtPoint(-1, 0, 0)}, false, ZtPoint(0, 0, 9)},
        {{ZtPoint(0, 2, 0), ZtPoint(0, -2, 0)}, false, ZtPoint(0, 0, 8)},
        {{ZtPoint(30, 0, 0), ZtPoint(0, 0, 0)}, false, ZtPoint(0, 0, -20)},
        {{ZtPoint(4, 1, 0), ZtPoint(6, 1, 0)}, true, ZtPoint(-5, -1, 9)},
    };
    for (const auto& c : cases) {
        ViewDouble v;
        ZtDArray<ZtPoint> points;
        for (const ZtPoint& p : c.points)
            points.append(p);
        v.fitView(points, c.recenter);
        expectPoint(moved(v), c.expected.x, c.expected.y, c.expected.z, "fit");
    }

    ViewDouble v;
    ZtDArray<ZtPoint> one;
    one.append(ZtPoint(1, 0, 0));
    one.append(ZtPoint(-1, 0, 0));
    v.fitView(one, false);
    float wx = 0, wy = 0;
    ASSERT_TRUE(v.projectToWindow(wx, wy, ZtPoint(1, 0, 0)));
    // The point now lies exactly on the frustum's right side, which is 400 pixels from the left
    // edge. Window coordinates count pixel centres as whole numbers, so half a pixel comes off and
    // the result is 399.5.
    EXPECT_NEAR(wx, 399.5f, 1e-2f) << "on the right edge of the window";
}

TEST_F(ZagSceneManipCameraTest, OrthographicFitScalesTheCameraAndNoPointsDoNothing) {
    ViewDouble v;
    v.orthoMode = 1;
    // The box reaches 10 to either side. The point at x = 5 allows a scale of 10 / 5 = 2 and the
    // one at y = -2 would allow 5; the smaller has to win or the first point would leave the
    // window.
    v.projection = boxMatrix(10, 10, 1, 100);
    ZtDArray<ZtPoint> points;
    points.append(ZtPoint(5, 0, 0));
    points.append(ZtPoint(0, -2, 0));
    v.fitView(points, false);
    EXPECT_NEAR(v.scalingFactor, 2, Eps);
    EXPECT_EQ(v.projections, 1);

    ViewDouble w;
    // An empty list has no centre and no extent, so even with recenter asked for the call must
    // return before it touches the transform or the projection.
    w.fitView(ZtDArray<ZtPoint>(), true);
    EXPECT_EQ(w.transform, ZtCoordSystem());
    EXPECT_EQ(w.projections, 0);
}

// --- Rays

TEST_F(ZagSceneManipCameraTest, PixelRaysRunThroughPixelCentresAndBack) {
    ViewDouble v;
    // Pixel 199 has its centre at 199.5, which is 2 * 199.5 / 400 - 1 = -0.0025 of the half width;
    // row 149 gives -1/300 likewise. At the near plane the half width is 1, and at the far plane
    // it is 100, so the far point is 100 times as far off the axis.
    const struct {
        int x, y;
        ZtPoint nearPoint, farPoint;
    } cases[] = {
        {199, 149, ZtPoint(-0.0025f, -1 / 300.f, 9), ZtPoint(-0.25f, -1 / 3.f, -90)},
        {0, 0, ZtPoint(-0.9975f, -299 / 300.f, 9), ZtPoint(-99.75f, -299 / 3.f, -90)},
    };
    for (const auto& c : cases) {
        ZtPoint a, b;
        ASSERT_TRUE(v.pixelRay(a, b, c.x, c.y));
        expectPoint(a, c.nearPoint.x, c.nearPoint.y, c.nearPoint.z, "near", 1e-3f);
        expectPoint(b, c.farPoint.x, c.farPoint.y, c.farPoint.z, "far", 2e-2f);
        float wx = 0, wy = 0;
        ASSERT_TRUE(v.projectToWindow(wx, wy, a));
        EXPECT_NEAR(wx, static_cast<float>(c.x), 1e-2f);
        EXPECT_NEAR(wy, static_cast<float>(c.y), 1e-2f);
        ZtPoint point, direction;
        ASSERT_TRUE(v.pixelRayDirection(point, direction, c.x, c.y));
        expectPoint(point, b.x, b.y, b.z, "the far point");
        // Multiplying by the far point's distance from the origin gives back -b only if the
        // direction has length 1 and points from b to the origin, so this one line checks both its
        // length and its heading.
        expectPoint(direction * b.length(), -b.x, -b.y, -b.z, "towards the origin", 1e-2f);
    }

    // Starts from a value far from the answer, to show that the call writes it. Pixel 299 is
    // 0.4975 of the half width, which at depth 10 is x = 4.975. Row 149 passes slightly below the
    // axis, so the two lines do not meet and the nearest point on the given line is returned.
    ZtPoint p(7, 7, 7);
    ASSERT_TRUE(v.closestPointOnLine(p, 299, 149, ZtPoint(-5, 0, 0), ZtPoint(5, 0, 0)));
    expectPoint(p, 4.975f, 0, 0, "where the ray passes over the x axis", 1e-3f);
}

TEST_F(ZagSceneManipCameraTest, ParallelOrZeroLengthLinesGiveNoPoint) {
    ViewDouble v;
    ZtPoint a, b;
    ASSERT_TRUE(v.pixelRay(a, b, 120, 80));
    // Shifting both ends of the ray by the same offset gives a line with the same direction. All
    // its points are then equally far from the ray, so there is no single closest one, and the
    // output must keep its old value.
    const ZtPoint offset(0.5f, 0.25f, 0);
    const struct {
        ZtPoint from, to;
        const char* what;
    } cases[] = {
        {a + offset, b + offset, "parallel to the ray"},
        {ZtPoint(1, 1, 1), ZtPoint(1, 1, 1), "a line of no length"},
    };
    for (const auto& c : cases) {
        ZtPoint out(7, 7, 7);
        EXPECT_FALSE(v.closestPointOnLine(out, 120, 80, c.from, c.to)) << c.what;
        expectPoint(out, 7, 7, 7, c.what);
    }
}

// --- Degenerate projections

TEST_F(ZagSceneManipCameraTest, ADegenerateProjectionChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ZtCoordSystem zero;
    zero.setDiagonal(0);
    ZtCoordSystem withNan = frustumMatrix(-1, 1, -1, 1, 1, 100);
    // Spoils a single element, the vertical scale, and leaves the other fifteen valid. A check
    // that looked only at the first element or at zeros would let this matrix through.
    withNan[5] = nan;
    const struct {
        ZtCoordSystem modelview, projection;
        bool brokenModelview;
        const char* what;
    } matrices[] = {
        {translationMatrix(0, 0, -10), zero, false, "projection of zeros"},
        {translationMatrix(0, 0, -10), withNan, false, "projection with a NaN"},
        {zero, frustumMatrix(-1, 1, -1, 1, 1, 100), true, "model-view of zeros"},
    };
    // The flag tells whether a motion reads the projection. Track needs the size of a pixel and
    // fit the shape of the frustum; the perspective zoom and the turns about the eye get by with
    // the model-view matrix, from which the eye's place is found.
    const struct {
        void (*motion)(ViewDouble&);
        bool usesProjection;
        const char* what;
    } motions[] = {
        {[](ViewDouble& v) { v.track(10, 5); }, true, "track"},
        {[](ViewDouble& v) { v.zoom(10, 5); }, false, "zoom"},
        {[](ViewDouble& v) { v.tumble(10, 5, false, false); }, false, "tumble about the eye"},
        {[](ViewDouble& v) { v.twist(10, 5, false); }, false, "roll"},
        {[](ViewDouble& v) { v.snapViewXPlus90(false); }, false, "snap about the eye"},
        {[](ViewDouble& v) {
             ZtDArray<ZtPoint> points;
             points.append(ZtPoint(1, 2, 3));
             v.fitView(points, false);
         },
         true, "fit"},
    };
    for (const auto& m : matrices) {
        for (const auto& motion : motions) {
            ViewDouble v;
            v.modelview = m.modelview;
            v.projection = m.projection;
            // A position and pivot away from the origin make an unwanted reset visible: a motion
            // that fell back to the identity would differ from the transform saved here.
            v.setPosition(1, 2, 3);
            v.setPivot(ZtPoint(0.5f, 0, 0));
            const ZtCoordSystem before = v.transform;
            const ZtPoint pivot = v.pivot();
            motion.motion(v);
            EXPECT_TRUE(allFinite(v.transform)) << m.what << ", " << motion.what;
            // What does not read the broken matrix still moves.
            const bool broken = m.brokenModelview || motion.usesProjection;
            // Checks both directions. Of the 18 pairs, 10 depend on a broken matrix and must leave
            // the transform untouched; the other 8 must still move the scene, so refusing all
            // motion on a bad projection would fail too.
            EXPECT_EQ(v.transform != before, !broken) << m.what << ", " << motion.what;
            EXPECT_EQ(v.pivot(), pivot);
            EXPECT_TRUE(std::isfinite(v.scalingFactor));
        }
        ViewDouble v;
        v.modelview = m.modelview;
        v.projection = m.projection;
        ZtPoint a(7, 7, 7), b(7, 7, 7);
        float wx = 3, wy = 3;
        EXPECT_FALSE(v.pixelRay(a, b, 10, 10)) << m.what;
        EXPECT_EQ(a, ZtPoint(7, 7, 7));
        EXPECT_FALSE(v.projectToWindow(wx, wy, ZtPoint(0, 0, 0))) << m.what;
        EXPECT_EQ(wx, 3);
    }
    ViewDouble v;
    // A pivot with a NaN is refused and the former one kept. Later rotations work out their
    // translation from the pivot, so a single NaN accepted here would spread into the transform.
    EXPECT_FALSE(v.setPivot(ZtPoint(nan, 0, 0)));
    EXPECT_EQ(v.pivot(), ZtPoint(0, 0, 0));
}

// --- Eye pose

TEST_F(ZagSceneManipCameraTest, TheEyePoseComesBackAsSet) {
    ViewDouble v;
    ZtCoordSystem pose;
    v.eyePose(pose);
    // This is about 173.8, not the 10 units of the double's model-view matrix: the eye pose is
    // kept apart from the matrices that the motions read.
    const float distance = 72 / std::tan(22.5f * Pi / 180);
    expectPoint(pose.translation(), 0, 0, distance, "the default eye", 1e-2f);

    ZtCoordSystem wanted;
    wanted.rotateLocalY(0.7f);
    wanted.rotateLocalX(-0.2f);
    wanted.translate(3, -4, 50);
    v.setEyePose(wanted);
    v.eyePose(pose);
    EXPECT_TRUE(pose.isNear(wanted));
}

// --- The pivot on bodies

// An animated model of the four-body fixture under the scene, raised 2
// along z by its own transform; body 1 moves along x by sysvar 1, whose
// value is the frame id; body 2 sits 1 above body 1. A body without skin
// or bones has its centre at its origin.
struct PivotRig {
    // Anim holds pointers to the three members before it. Members are destroyed in reverse order,
    // so anim goes first, while the model, the mapping and the motion still exist; keep it last.
    FourBodyModel fb;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;

    PivotRig() {
        fillFrames(motion, {1, 2, 3});
        fb.b2->setRestLocal(translationMatrix(0, 1, 0));
        // The temporary pointer owns the new body map and deletes it at the end of this statement,
        // after addBodyMap has returned.
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(newBodyMap(1, {{1, 1}})));
        anim.setModel(&fb.model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
        anim.setTransform(translationMatrix(0, 0, 2));
        anim.setCurrentFrame(3);
    }
};

TEST_F(ZagSceneManipCameraTest, ThePivotGoesToBodyCentresAndStaysWhenNoneIsFound) {
    ViewDouble v;
    PivotRig rig;
    v.addChild(&rig.anim);
    // A place that no case below yields, so a pivot still found here was really left alone.
    const ZtPoint start(7, 7, 7);

    const struct {
        int frame;
        std::vector<ZagBody*> bodies;
        bool found;
        ZtPoint pivot;
        const char* what;
    } single[] = {
        {3, {rig.fb.b1}, true, ZtPoint(3, 0, 2), "body 1 at frame 3, in the scene"},
        {2, {rig.fb.b2}, true, ZtPoint(2, 1, 2), "body 2 rides on body 1"},
        {40, {rig.fb.b1}, false, start, "no frame 40"},
        {3, {nullptr}, false, start, "no body"},
    };
    for (const auto& c : single) {
        v.setPivot(start);
        rig.anim.setCurrentFrame(c.frame);
        // Starts with the opposite of the expected answer, so the call has to write the flag in
        // the failing cases as well as in the successful ones.
        bool found = !c.found;
        v.setPivotToBody(&rig.anim, c.bodies[0], found);
        EXPECT_EQ(found, c.found) << c.what;
        expectPoint(v.pivot(), c.pivot.x, c.pivot.y, c.pivot.z, c.what);
    }

    rig.anim.setCurrentFrame(3);
    // Body 1 is at (3, 0, 0) and body 2 at (3, 1, 0) inside the animation, which gives the mean
    // (3, 0.5, 0). The animation's lift of 2 is not added here, in contrast to setPivotToBody
    // above and setPivotToPairs below, which give z = 2.
    const struct {
        std::vector<ZagBody*> bodies;
        ZtPoint pivot;
        const char* what;
    } lists[] = {
        {{rig.fb.b1, rig.fb.b2}, ZtPoint(3, 0.5f, 0), "in the animation's own coordinates"},
        {{}, start, "an empty list"},
    };
    for (const auto& c : lists) {
        v.setPivot(start);
        ZtDArray<ZagBody*> bodies;
        for (ZagBody* b : c.bodies)
            bodies.append(b);
        v.setPivotToBodies(&rig.anim, bodies);
        expectPoint(v.pivot(), c.pivot.x, c.pivot.y, c.pivot.z, c.what);
    }

    const struct {
        int frame;
        int counted;
        ZtPoint pivot;
    } pairs[] = {
        {3, 2, ZtPoint(3, 0.5f, 2)},
        {40, 0, start},
    };
    for (const auto& c : pairs) {
        v.setPivot(start);
        rig.anim.setCurrentFrame(c.frame);
        ZtDArray<ZagAnimBody_t> list;
        list.append({&rig.anim, rig.fb.b1});
        list.append({&rig.anim, rig.fb.b2});
        // A pair without a body is passed over: it counts neither in the result, 2 of 3, nor in
        // the mean, which would otherwise be pulled away from (3, 0.5, 2).
        list.append({&rig.anim, nullptr});
        EXPECT_EQ(v.setPivotToPairs(list), c.counted) << "frame " << c.frame;
        expectPoint(v.pivot(), c.pivot.x, c.pivot.y, c.pivot.z, "pairs");
    }
    v.removeChild(&rig.anim);
}

TEST_F(ZagSceneManipCameraTest, ThePivotGoesToTheCentreOfAnAnimationsTopMovers) {
    ViewDouble v;
    PivotRig rig;
    v.addChild(&rig.anim);
    const ZtPoint start(7, 7, 7);
    // The top movers are body 1 (moved by its body map) and body 5 (the top
    // of a branch without a mover), at (3, 0, 0) and the origin at frame 3.
    const struct {
        int frame;
        bool found;
        ZtPoint pivot;
    } cases[] = {
        {3, true, ZtPoint(1.5f, 0, 2)},
        {1, true, ZtPoint(0.5f, 0, 2)},
        {40, false, start},
    };
    for (const auto& c : cases) {
        v.setPivot(start);
        rig.anim.setCurrentFrame(c.frame);
        EXPECT_EQ(v.setPivotToAnimation(&rig.anim, false), c.found) << "frame " << c.frame;
        expectPoint(v.pivot(), c.pivot.x, c.pivot.y, c.pivot.z, "top movers");
    }
    v.setPivot(start);
    EXPECT_FALSE(v.setPivotToAnimation(nullptr, false));
    expectPoint(v.pivot(), 7, 7, 7, "no tree");
    v.removeChild(&rig.anim);
}

TEST_F(ZagSceneManipCameraTest, FitViewToBodiesUsesTheirPosedBoxesInTheScene) {
    ViewDouble v;
    PivotRig rig;
    v.addChild(&rig.anim);
    rig.anim.setCurrentFrame(3);
    // Body 1 at frame 3 has its box -1..1 around (3, 0, 2) in the scene.
    // Recentred, the box spans x and y -1..1 at eye depths 7 to 9; the
    // nearest face touches the frustum at depth 1, six units closer.
    ZtDArray<ZagBody*> bodies;
    bodies.append(rig.fb.b1);
    v.fitViewToBodyList(&rig.anim, bodies, true);
    expectPoint(v.pivot(), 3, 0, 2, "the pivot at the box centre");
    // The step of 6 comes from the front face at depth 7, not from the centre at depth 8: a step
    // of 7 would bring that face to the eye itself. The pivot stays at (3, 0, 2) since it is kept
    // in scene coordinates, before the transform.
    expectPoint(moved(v), -3, 0, 6, "recentred and brought closer");
    v.removeChild(&rig.anim);

    ViewDouble w;
    w.addChild(&rig.anim);
    w.fitViewToBodyList(&rig.anim, ZtDArray<ZagBody*>(), true);
    EXPECT_EQ(w.transform, ZtCoordSystem()) << "no bodies, no fit";
    w.removeChild(&rig.anim);
}

}  // namespace
