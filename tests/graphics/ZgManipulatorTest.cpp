// Manipulator geometry without OpenGL: the transform operations, projection
// through stored matrices, pick rays and the intersections, as tables of
// rays and expected results.
#include <gtest/gtest.h>

#include "graphics/ZgManipulator.h"

#include "base/ZtMathConstants.h"

#include <cmath>
#include <limits>

namespace {

// A manipulator with the pure operations filled in; the geometry is the
// base class's.
class PlainManip : public ZgManipulator {
public:
    // 2 is the depth of a miss, so this manipulator would never be chosen by a press.
    float hitDepth(int, int) override { return 2; }
    void press() override {}
    void drag(int, int) override {}
    void release() override {}
};

void expectNear(const ZtPoint& a, const ZtPoint& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expectMatrixNear(const ZtCoordSystem& a, const ZtCoordSystem& b, float tolerance = 1e-5f) {
    // The matrix is compared as its 16 stored elements, column after column; 12 to 14 hold the
    // translation.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.s[i], b.s[i], tolerance) << "element " << i;
}

// Rotation about a unit axis by an angle, in columns, by Rodrigues' formula
// in double precision.
ZtCoordSystem rotation(const ZtPoint& axis, double angle) {
    double c = std::cos(angle), s = std::sin(angle), e = 1 - c;
    double x = axis.x, y = axis.y, z = axis.z;
    // Each source line is one column, the image of one axis. A quarter turn about z has c = 0 and
    // s = 1, so the first column is (0, 1, 0): x goes to y. The axis is not normalised here, so it
    // must have unit length.
    const float m[16] = {float(e * x * x + c),     float(e * x * y + s * z), float(e * x * z - s * y), 0,
                         float(e * x * y - s * z), float(e * y * y + c),     float(e * y * z + s * x), 0,
                         float(e * x * z + s * y), float(e * y * z - s * x), float(e * z * z + c),     0,
                         0,                        0,                        0,                        1};
    return ZtCoordSystem(m);
}

ZtCoordSystem translation(float x, float y, float z) {
    ZtCoordSystem m;
    m.setTranslation(ZtPoint(x, y, z));
    return m;
}

ZtCoordSystem product(const ZtCoordSystem& a, const ZtCoordSystem& b) {   // a x b
    ZtCoordSystem out;
    // setConcatenation takes the transform applied first as its first argument, hence the swap.
    // product(translation, rotation) therefore turns a point first and then moves it.
    out.setConcatenation(b, a);
    return out;
}

TEST(ZgManipulatorTest, DefaultsAndModifierRule) {
    PlainManip m;
    EXPECT_EQ(m.magic, ZgManipulator::Magic);
    EXPECT_TRUE(m.enabled);
    EXPECT_FALSE(m.isAttached);
    EXPECT_EQ(m.current, ZtCoordSystem());
    EXPECT_EQ(m.delta, ZtCoordSystem());
    // Unlike current and delta, this matrix starts as all zeros and not as the identity.
    EXPECT_EQ(m.spareRotation, ZtMatrix3(0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(m.acceptsModifiers(0));
    // 0x3f sets six bits at once, so combined flags are refused like single ones.
    for (int flags : {0x01, 0x08, 0x10, 0x20, 0x3f}) EXPECT_FALSE(m.acceptsModifiers(flags)) << flags;
    m.attached();
    EXPECT_TRUE(m.isAttached);
    m.detached();
    EXPECT_FALSE(m.isAttached);
}

// Each rotation turns the current matrix about its own origin: the
// translation stays, the rotation part is R x the old one.
TEST(ZgManipulatorTest, RotationsTurnAboutTheOwnOrigin) {
    // The squares of the components add up to 1. A turn of 120 degrees about this axis takes x to
    // y, y to z and z to x, so a wrong sign or a transposed matrix would show.
    const ZtPoint diagonal(1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f));
    struct Case {
        const char* what;
        void (*turn)(ZgManipulator&);
        ZtCoordSystem expectedRotation;
    } cases[] = {
        {"rotateX", [](ZgManipulator& m) { m.rotateX(0.5f); }, rotation(ZtPoint(1, 0, 0), 0.5)},
        {"rotateY", [](ZgManipulator& m) { m.rotateY(-1.0f); }, rotation(ZtPoint(0, 1, 0), -1.0)},
        {"rotateZ", [](ZgManipulator& m) { m.rotateZ(ZtPiD / 2); },
         rotation(ZtPoint(0, 0, 1), ZtPiD / 2)},
        {"axis", [](ZgManipulator& m) { m.rotateAboutAxis(ZtPoint(0, 0, 1), 0.3f); },
         rotation(ZtPoint(0, 0, 1), 0.3)},
        {"diagonal axis",
         [](ZgManipulator& m) {
             // A lambda converts to the plain function pointer in turn only if it captures
             // nothing, so the axis is written out again instead of using diagonal.
             m.rotateAboutAxis(
                 ZtPoint(1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f)),
                 2 * ZtPiD / 3);
         },
         rotation(diagonal, 2 * ZtPiD / 3)},
        {"axis at speed 2",
         [](ZgManipulator& m) {
             // The speed multiplies the angle: 2 * 0.25 gives the 0.5 expected below.
             m.rotationSpeed = 2;
             m.rotateAboutAxis(ZtPoint(0, 1, 0), 0.25f);
         },
         rotation(ZtPoint(0, 1, 0), 0.5)},
        {"rotateX ignores the speed",
         [](ZgManipulator& m) {
             // rotateX takes its angle as it is, so the result is a turn by 0.25 and not by 0.75.
             m.rotationSpeed = 3;
             m.rotateX(0.25f);
         },
         rotation(ZtPoint(1, 0, 0), 0.25)},
    };
    // The start is both moved and turned. With no translation, a turn about the world's origin
    // would look right; with no rotation, the order of the product would not matter.
    const ZtCoordSystem start = product(translation(4, -5, 6), rotation(ZtPoint(0, 1, 0), 0.7));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlainManip m;
        m.current = start;
        c.turn(m);
        ZtCoordSystem expected = product(c.expectedRotation, start);
        // The product also swings the translation around the world's origin. Putting it back gives
        // the turn about the matrix's own origin.
        expected.setTranslation(ZtPoint(4, -5, 6));
        expectMatrixNear(m.current, expected);
    }
}

TEST(ZgManipulatorTest, ManySmallRotationsStayARotation) {
    PlainManip m;
    m.setCurrentTranslation(ZtPoint(1, 2, 3));
    // Ten steps of 0.1 must equal one turn by 1.0, with the translation untouched and no visible
    // build-up of rounding errors.
    for (int i = 0; i < 10; ++i) m.rotateX(0.1f);
    ZtCoordSystem expected = rotation(ZtPoint(1, 0, 0), 1.0);
    expected.setTranslation(ZtPoint(1, 2, 3));
    expectMatrixNear(m.current, expected);
    EXPECT_TRUE(m.current.hasUnitAxes());
    EXPECT_TRUE(m.current.isOrthogonal());

    // A frame sheared a little is straightened by the next rotation.
    m.current.s[1] += 0.01f;
    // A turn by 0 adds no rotation of its own, so the straight axes can only come from the
    // clean-up that goes with each rotation.
    m.rotateZ(0);
    EXPECT_TRUE(m.current.hasUnitAxes());
    EXPECT_TRUE(m.current.isOrthogonal());
}

TEST(ZgManipulatorTest, CurrentAndDeltaCombine) {
    PlainManip m;
    m.setCurrent(product(translation(1, 0, 0), rotation(ZtPoint(0, 0, 1), ZtPiD / 2)));
    m.delta = translation(2, 0, 0);   // along current's own x, which is world y
    ZtPoint t;
    m.combinedTranslation(t);
    // The combination is current x delta: the quarter turn makes (2, 0, 0) into (0, 2, 0), and
    // adding (1, 0, 0) gives (1, 2, 0). The opposite order would give (3, 0, 0).
    expectNear(t, ZtPoint(1, 2, 0));
    ZtMatrix3 r;
    m.combinedRotation(r);
    ZtMatrix3 expected;
    // The delta is a pure translation, so the combined rotation is that of current alone.
    rotation(ZtPoint(0, 0, 1), ZtPiD / 2).getRotation(expected);
    EXPECT_TRUE(r.isNear(expected));

    // Folding the delta into current and resetting it must leave the combined transform as it was;
    // otherwise an object would jump at the end of a drag.
    m.applyDelta();
    EXPECT_EQ(m.delta, ZtCoordSystem());
    ZtPoint after;
    m.combinedTranslation(after);
    expectNear(after, t);

    // A move in the parent frame, then a new rotation with the delta reset.
    m.delta = translation(0, 0, 9);
    m.translateCurrent(ZtPoint(0, 0, 5));
    // Only the 5 is added to z. The pending 9 stays out of current.
    expectNear(m.current.translation(), ZtPoint(1, 2, 5));
    // Setting a rotation discards the pending delta but keeps the translation of current.
    m.setCurrentRotation(ZtMatrix3());
    EXPECT_EQ(m.delta, ZtCoordSystem());
    expectNear(m.current.translation(), ZtPoint(1, 2, 5));
    EXPECT_TRUE(m.current.isNear(translation(1, 2, 5)));

    // transformDelta: delta = M x delta.
    m.delta = translation(1, 0, 0);
    // With M on the left, the delta's translation turns too, from (1, 0, 0) to (0, 1, 0). With M
    // on the right it would stay (1, 0, 0).
    m.transformDelta(rotation(ZtPoint(0, 0, 1), ZtPiD / 2));
    expectMatrixNear(m.delta, product(rotation(ZtPoint(0, 0, 1), ZtPiD / 2), translation(1, 0, 0)));

    m.resetCurrent();
    EXPECT_EQ(m.current, ZtCoordSystem());
}

TEST(ZgManipulatorTest, SphereHits) {
    // The sphere lies around the origin. The result is the smaller root, or the larger one if the
    // smaller is negative: from the centre the roots are -1 and 1, giving 1. From (0, 0, 5)
    // looking away they are -6 and -4, giving -4. A miss gives -1, so a caller has to treat every
    // negative result as no hit ahead, not just -1.
    struct {
        ZtPoint o, d;
        float r, t;
    } cases[] = {
        {{0, 0, -5}, {0, 0, 1}, 1, 4},      // the nearer crossing
        {{0, 0, 0}, {0, 0, 1}, 1, 1},       // from the centre: the first root is negative
        {{0, 0, -5}, {0, 0, 2}, 1, 2},      // the parameter follows the direction's length
        {{0, 3, -5}, {0, 0, 1}, 1, -1},     // beside the sphere
        {{0, 0, 5}, {0, 0, 1}, 1, -4},      // behind: the farther root is also negative
        {{0, 1, -5}, {0, 0, 1}, 1, 5},      // grazing
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ZgManipulator::raySphere(c.o, c.d, c.r), c.t, 1e-5f)
            << c.o << " along " << c.d;
    float t1 = 0, t2 = 0;
    // The radius comes last here: -5 + 3 = -2 and -5 + 7 = 2 are the two crossings, nearer one
    // first.
    EXPECT_TRUE(ZgManipulator::raySphereBoth(ZtPoint(0, 0, -5), ZtPoint(0, 0, 1), t1, t2, 2));
    EXPECT_FLOAT_EQ(t1, 3);
    EXPECT_FLOAT_EQ(t2, 7);
    EXPECT_FALSE(ZgManipulator::raySphereBoth(ZtPoint(0, 3, -5), ZtPoint(0, 0, 1), t1, t2, 2));
}

TEST(ZgManipulatorTest, PlaneAndCylinderHits) {
    // The parameter is (p - o).n / d.n, so the normal's length cancels out: the last row gives -3
    // / -3 = 1 with a normal that is not a unit vector. The second row gives (4 - 10) / -2 = 3.
    // For a parallel ray the divisor is 0, and the result is empty.
    struct {
        ZtPoint o, d, p, n;
        bool hit;
        float t;
    } planes[] = {
        {{0, 0, 10}, {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, true, 10},
        {{0, 0, 10}, {0, 0, -2}, {0, 0, 4}, {0, 0, 1}, true, 3},
        {{0, 0, 10}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, true, -10},   // behind the origin
        {{0, 0, 10}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, false, 0},    // parallel
        {{1, 1, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, true, 1},
    };
    for (const auto& c : planes) {
        ZtOptional<float> t = ZgManipulator::rayPlane(c.o, c.d, c.p, c.n);
        // A wrong hit or miss ends the test here, before value() could be called on an empty
        // result.
        ASSERT_EQ(!t.isEmpty(), c.hit) << c.o << " along " << c.d;
        if (c.hit) {
            EXPECT_NEAR(t.value(), c.t, 1e-6f);
        }
    }
    float t = 0;
    EXPECT_TRUE(ZgManipulator::rayCylinder(t, ZtPoint(-5, 0, 1), ZtPoint(1, 0, 0), ZtPoint(0, 0, 0),
                                           ZtPoint(0, 0, 2), 1));
    // The ray starts at x = -5 and meets the cylinder of radius 1 at x = -1, so t is 4. The next
    // ray passes at z = 3, beyond the axis's end at z = 2.
    EXPECT_NEAR(t, 4, 1e-5f);
    EXPECT_FALSE(ZgManipulator::rayCylinder(t, ZtPoint(-5, 0, 3), ZtPoint(1, 0, 0), ZtPoint(0, 0, 0),
                                            ZtPoint(0, 0, 2), 1));   // past the end
}

// An orthographic projection of the cube from -10 to 10 on every axis into
// a 200 x 200 window: world (x, y) lies at window (100 + 10x, 100 + 10y),
// normalised depth is -z / 10.
class ProjectedManip : public PlainManip {
public:
    ProjectedManip() {
        const float m[16] = {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, -0.1f, 0, 0, 0, 0, 1};
        projection = ZtCoordSystem(m);
        // The inverse is a field of its own, so it has to be set again whenever the projection
        // changes.
        inverseProjection.setInverse(projection);
        viewportWidth = 200;
        viewportHeight = 200;
    }
};

TEST(ZgManipulatorTest, ProjectionAndRays) {
    ProjectedManip m;
    // The point becomes (0.1, -0.2, -0.3) in normalised coordinates; x is then 100 + 100 * 0.1 =
    // 110 and y is 100 - 100 * 0.2 = 80.
    expectNear(m.project(ZtPoint(1, -2, 3)), ZtPoint(110, 80, -0.3f));
    expectNear(m.unproject(110, 80, -0.3f), ZtPoint(1, -2, 3), 1e-4f);
    // The direction is not a unit vector: t = 0 lies at normalised depth -1 and t = 1 at depth 0.
    // Here the ray runs from z = 10 to z = 0, so t = 0.5 is at z = 5.
    m.computeRay(150, 100);
    expectNear(m.rayOrigin, ZtPoint(5, 0, 10));      // on the near plane
    expectNear(m.rayDirection, ZtPoint(0, 0, -10));  // to normalised depth 0
    expectNear(m.rayPoint(0.5f), ZtPoint(5, 0, 5));

    float x = 0, y = 0;
    // With true the stored projection is used, so no OpenGL context is needed. The cube's 20 units
    // cover a normalised range of 2, hence 10 units each.
    m.unitsPerNormalisedUnit(true, x, y);
    EXPECT_NEAR(x, 10, 1e-4f);
    EXPECT_NEAR(y, 10, 1e-4f);
}

TEST(ZgManipulatorTest, ClosestPointOfASegmentInTheWindow) {
    ProjectedManip m;
    // In the first row the ends lie at window x 50 and 150, so the pointer at 110 gives t = (110 -
    // 50) / 100 = 0.6, and it is 30 pixels above the line. At scale 2 the ends move to 0 and 200,
    // so t = 110 / 200 = 0.55. The end-on segment has no length in the window to divide by; its
    // first end is taken, with t = 0 and a distance of 5 from offsets 3 and 4.
    struct {
        ZtPoint a, b;
        float scale;
        int x, y;
        float t, distance, depth;
        ZtPoint point;
    } cases[] = {
        {{-5, 0, 0}, {5, 0, 0}, 1, 110, 130, 0.6f, 30, 0, {1, 0, 0}},
        {{-5, 0, 0}, {5, 0, 0}, 1, 30, 100, -0.2f, 0, 0, {-7, 0, 0}},      // beyond the end: the line
        {{-5, 0, 0}, {5, 0, 0}, 2, 110, 100, 0.55f, 0, 0, {1, 0, 0}},      // ends scaled
        {{0, 0, -5}, {0, 0, 5}, 1, 103, 104, 0, 5, 0.5f, {0, 0, -5}},      // end-on: one point
        {{0, -5, 5}, {0, 5, -5}, 1, 100, 100, 0.5f, 0, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        m.scale = c.scale;
        ZtPoint point;
        // No row expects a 9, so an output that is left unwritten fails the checks.
        float depth = 9, t = 9, distance = 9;
        m.closestOnSegment(c.a, c.b, c.x, c.y, point, depth, t, distance);
        EXPECT_NEAR(t, c.t, 1e-5f) << c.a << c.b;
        EXPECT_NEAR(distance, c.distance, 1e-4f) << c.a << c.b;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.a << c.b;
        expectNear(point, c.point, 1e-4f);
    }
}

TEST(ZgManipulatorTest, ParallelogramAndFaceHits) {
    ProjectedManip m;
    ZtPoint point;
    float depth = 0, u = 0, v = 0;
    // The square from (0, 0, 1) spanned by (2, 0, 0) and (0, 4, 0).
    EXPECT_TRUE(m.hitParallelogram(ZtPoint(0, 0, 1), ZtPoint(2, 0, 0), ZtPoint(0, 4, 0), ZtPoint(1, 1, 10),
                                   ZtPoint(0, 0, -1), &point, &depth, &u, &v));
    expectNear(point, ZtPoint(1, 1, 1));
    // The ray meets the plane at z = 1, which is depth -0.1. The parameters are fractions of the
    // spanning vectors: u = 1 / 2 and v = 1 / 4.
    EXPECT_NEAR(depth, -0.1f, 1e-6f);
    EXPECT_NEAR(u, 0.5f, 1e-6f);
    EXPECT_NEAR(v, 0.25f, 1e-6f);
    // Outside: still a hit of the plane, with u beyond 1.
    EXPECT_TRUE(m.hitParallelogram(ZtPoint(0, 0, 1), ZtPoint(2, 0, 0), ZtPoint(0, 4, 0), ZtPoint(5, 1, 10),
                                   ZtPoint(0, 0, -1), nullptr, nullptr, &u, nullptr));
    // At x = 5 along a side of length 2, u is 5 / 2. The return value only says that the plane was
    // met, so a caller must check that u and v lie from 0 to 1. Outputs passed as null are
    // skipped.
    EXPECT_NEAR(u, 2.5f, 1e-6f);
    // This ray runs parallel to the plane, so there is no point to report.
    EXPECT_FALSE(m.hitParallelogram(ZtPoint(0, 0, 1), ZtPoint(2, 0, 0), ZtPoint(0, 4, 0), ZtPoint(5, 1, 10),
                                    ZtPoint(1, 0, 0), &point, &depth, &u, &v));
    // A face of corners q0, q1, q2 with the scale applied.
    m.scale = 2;
    // The corner q1 is the origin, and both sides grow from one unit to two. The hit at (1, 1) is
    // therefore halfway along each.
    EXPECT_TRUE(m.hitFace(ZtPoint(0, 1, 0), ZtPoint(0, 0, 0), ZtPoint(1, 0, 0), ZtPoint(1, 1, 10),
                          ZtPoint(0, 0, -1), &point, &depth, &u, &v));
    EXPECT_NEAR(u, 0.5f, 1e-6f);   // along q0 - q1, two units long
    EXPECT_NEAR(v, 0.5f, 1e-6f);
}

TEST(ZgManipulatorTest, MarkerHitsAndMisses) {
    ProjectedManip m;
    // This is half the length of the cube's edge. With scale 2 the centre (1, 0, 0) moves to (2,
    // 0, 0) and the half size doubles too, so a ray at x = 2.15 still hits while one at x = 1
    // passes beside the cube. The depth is that of the nearer face, which lies at z = marker when
    // looking down from z = 10.
    const float marker = ZgManipulator::MarkerSize;
    struct {
        const char* what;
        ZtPoint center;
        float scale;
        ZtPoint origin, direction;
        bool hit;
        float depth;
    } cases[] = {
        {"straight down the view", {0, 0, 0}, 1, {0, 0, 10}, {0, 0, -1}, true, -marker / 10},
        {"near a corner", {0, 0, 0}, 1, {0.07f, -0.07f, 10}, {0, 0, -1}, true, -marker / 10},
        {"beside the cube", {0, 0, 0}, 1, {0.09f, 0, 10}, {0, 0, -1}, false, 2},
        {"along x through two faces", {0, 0, 0}, 1, {10, 0, 0}, {-1, 0, 0}, true, 0},
        {"moved centre", {1, 1, 0}, 1, {1, 1, 10}, {0, 0, -1}, true, -marker / 10},
        {"centre and size scaled", {1, 0, 0}, 2, {2.15f, 0, 10}, {0, 0, -1}, true, -2 * marker / 10},
        {"scaled centre missed", {1, 0, 0}, 2, {1, 0, 10}, {0, 0, -1}, false, 2},
    };
    for (const auto& c : cases) {
        m.scale = c.scale;
        // Starts at a value no row expects: a miss has to write 2 itself, the depth that the
        // handler does not count as a hit.
        float depth = -7;
        EXPECT_EQ(m.hitMarker(c.center, c.origin, c.direction, depth), c.hit) << c.what;
        EXPECT_NEAR(depth, c.depth, 1e-6f) << c.what;
    }
}

TEST(ZgManipulatorTest, MarkerPlanesIgnoreTheFaceBounds) {
    PlainManip m;
    const float marker = ZgManipulator::MarkerSize;
    // A plane counts wherever the ray meets it, so the ray at x = 5 gets the same t as the one
    // through the centre. The limit of 2 applies to t, not to distance: with a direction of length
    // 1 the nearest plane is at 10 - marker, which is too far. The size scales the centre as well,
    // putting the upper face at 2 + 2 * marker. There is no lower limit, so the last row returns
    // the most negative t.
    struct {
        ZtPoint center, origin, direction;
        float size;
        bool hit;
        float t;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 10}, {0, 0, -10}, 1, true, (10 - marker) / 10},
        {{0, 0, 0}, {5, 0, 10}, {0, 0, -10}, 1, true, (10 - marker) / 10},   // beside the cube
        {{0, 0, 0}, {0, 0, 10}, {0, 0, -1}, 1, false, 2},                    // every t beyond 2
        {{0, 0, 1}, {0, 0, 10}, {0, 0, -10}, 2, true, (10 - 2 - 2 * marker) / 10},
        {{0, 0, 0}, {0, 0, -10}, {0, 0, -1}, 1, true, -10 - marker},        // behind counts too
    };
    for (const auto& c : cases) {
        float t = -1;
        EXPECT_EQ(m.hitMarkerPlanes(c.center, c.origin, c.direction, t, c.size), c.hit) << c.origin;
        EXPECT_NEAR(t, c.t, 1e-5f) << c.origin;
    }
}

}  // namespace
