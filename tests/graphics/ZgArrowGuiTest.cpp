// Arrows as OpenGL receives them (feedback mode): the shaft, the head, the
// label, and what they leave behind.
#include "tests/graphics/GLTestSupport.h"

#include "graphics/ZgArrow.h"

#include <cmath>
#include <string>

namespace {

using vgl::Primitive;

// World (x, y, z) inside -10..10 on every axis.
class ZgArrowGuiTest : public vgl::GLTest {
protected:
    // Sets up a projection that world() can invert exactly: x and y from -10 to 10 fill the
    // window, and the identity model-view leaves drawn coordinates unchanged. The mode goes back
    // to model-view before the second glLoadIdentity, which would otherwise wipe out the glOrtho
    // just set.
    void SetUp() override {
        GLTest::SetUp();
        ZgSetMatrixMode(ZgProjectionMode);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        ZgSetMatrixMode(ZgModelviewMode);
        glLoadIdentity();
    }
    // The world point of a feedback vertex.
    static ZtPoint world(const vgl::Vertex& v) {
        // Undoes viewport and projection: with a 200 x 150 window, (100, 105) at depth 0.25 gives
        // (0, 4, 5). Depth runs against z, so depth 0 is z = 10 and depth 1 is z = -10.
        return ZtPoint(v.x / Width * 20 - 10, v.y / Height * 20 - 10, (1 - 2 * v.z) * 10);
    }
    static void expectVertex(const vgl::Vertex& v, const ZtPoint& p) {
        ZtPoint w = world(v);
        EXPECT_NEAR(w.x, p.x, 1e-3f);
        EXPECT_NEAR(w.y, p.y, 1e-3f);
        EXPECT_NEAR(w.z, p.z, 1e-3f);
    }
    // Feedback vertices of type GL_3D carry no normal, so the tests read the last one set, which
    // stays in OpenGL's state after drawing.
    static ZtPoint currentNormal() {
        float n[3];
        glGetFloatv(GL_CURRENT_NORMAL, n);
        return ZtPoint(n[0], n[1], n[2]);
    }
};

// Needs no window, as it reads nothing from OpenGL. In each of the three cases q is the cross
// product of u and p, which fixes the signs as well as the axes.
TEST(ZgArrowTest, SideVectorsAreAcrossTheDirection) {
    struct {
        ZtPoint u, p, q;
    } cases[] = {
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        ZtPoint p, q;
        ZgArrow::sideVectors(c.u, p, q);
        EXPECT_TRUE(p.isNear(c.p)) << c.u << ": " << p;
        EXPECT_TRUE(q.isNear(c.q)) << c.u << ": " << q;
    }
    ZtPoint u;
    // (1, 2, 2) has length 3, hence the thirds. It lies along no axis, so the checks below cover a
    // general direction.
    ZgNormalize(ZtPoint(1, 2, 2), u);
    EXPECT_TRUE(u.isNear(ZtPoint(1 / 3.0f, 2 / 3.0f, 2 / 3.0f)));
    ZtPoint p, q;
    ZgArrow::sideVectors(u, p, q);
    EXPECT_NEAR(p.dot(u), 0, 1e-6f);
    EXPECT_NEAR(q.dot(u), 0, 1e-6f);
    EXPECT_NEAR(q.dot(p), 0, 1e-6f);
    ZgNormalize(ZtPoint(0, 0, 0), u);   // no direction: stays zero
    EXPECT_EQ(u, ZtPoint(0, 0, 0));
}

TEST_F(ZgArrowGuiTest, SolidArrowWithHead) {
    ZgArrow arrow;
    arrow.tail = ZtPoint(1, 2, 0);
    arrow.direction = ZtPoint(5, 0, 0);
    arrow.halfThickness = 0.5f;
    arrow.head = 1;
    // Four sides and the tail cap, four head triangles and the head's base.
    auto polygons = vgl::polygonsOf(vgl::feedback([&] { arrow.draw(); }), {4, 4, 4, 4, 4, 3, 3, 3, 3, 4});
    // The loop below indexes ten polygons, so a shorter result must end the test here.
    ASSERT_EQ(polygons.size(), 10u);
    const ZtPoint tail(1, 2, 0), end(5, 2, 0), tip(6, 2, 0);
    // Offsets along p = (0, -1, 0) and q = (0, 0, -1), the side vectors of +x: 0.5 for the shaft
    // and 2 for the head's base.
    const ZtPoint tp(0, -0.5f, 0), tq(0, 0, -0.5f), hp(0, -2, 0), hq(0, 0, -2);
    const ZtPoint expected[10][4] = {
        {end + tq, end + tp, tail + tp, tail + tq},
        {end + tp, end - tq, tail - tq, tail + tp},
        {end - tq, end - tp, tail - tp, tail - tq},
        {end - tp, end + tq, tail + tq, tail - tp},
        {tail + tq, tail + tp, tail - tq, tail - tp},
        {tip, end + hp, end + hq},
        {tip, end + hq, end - hp},
        {tip, end - hp, end - hq},
        {tip, end - hq, end + hp},
        {end - hq, end - hp, end + hq, end + hp},
    };
    // Triangles fill three of the four places in their row of expected; the count keeps the unused
    // fourth from being compared.
    const size_t counts[10] = {4, 4, 4, 4, 4, 3, 3, 3, 3, 4};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("polygon " + std::to_string(i));
        ASSERT_EQ(polygons[i].size(), counts[i]);
        // Vertices are compared in order, so a reversed winding or another starting corner fails
        // too.
        for (size_t k = 0; k < counts[i]; ++k) expectVertex(polygons[i][k], expected[i][k]);
    }
    // The last normal given is the base's, facing back along the arrow.
    EXPECT_TRUE(currentNormal().isNear(ZtPoint(-1, 0, 0)));
    // A stack holds one matrix at rest, so 1 shows that draw() popped whatever it pushed.
    EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), 1);
}

TEST_F(ZgArrowGuiTest, WithoutHeadTheShaftReachesTheTip) {
    ZgArrow arrow;
    arrow.direction = ZtPoint(0, 0, 4);
    arrow.halfThickness = 0.25f;
    // Five quadrilaterals and no triangle.
    auto polygons = vgl::polygonsOf(vgl::feedback([&] { arrow.draw(); }), {4, 4, 4, 4, 4});
    ASSERT_EQ(polygons.size(), 5u);
    // The first side: E + tq, E + tp, ... with p = (1, 0, 0), q = (0, 1, 0).
    expectVertex(polygons[0][0], ZtPoint(0, 0.25f, 4));
    expectVertex(polygons[0][1], ZtPoint(0.25f, 0, 4));
    expectVertex(polygons[0][2], ZtPoint(0.25f, 0, 0));
    expectVertex(polygons[0][3], ZtPoint(0, 0.25f, 0));
    EXPECT_TRUE(currentNormal().isNear(ZtPoint(0, 0, -1)));   // the tail cap's
}

TEST_F(ZgArrowGuiTest, LineArrowWithHeadOfNoThickness) {
    ZgArrow arrow;
    arrow.tail = ZtPoint(-5, -5, 0);
    arrow.direction = ZtPoint(0, 5, 0);
    arrow.head = 1;
    arrow.lineWidth = 2;
    auto prims = vgl::feedback([&] { arrow.draw(); });
    ASSERT_GE(prims.size(), 1u);
    // OpenGL reports a segment that restarts the line stipple with the reset token, so either one
    // is a valid shaft.
    EXPECT_TRUE(prims[0].token == GL_LINE_TOKEN || prims[0].token == GL_LINE_RESET_TOKEN);
    expectVertex(prims[0].vertices[0], ZtPoint(-5, -5, 0));
    expectVertex(prims[0].vertices[1], ZtPoint(-5, -1, 0));   // 0.8 of the direction
    EXPECT_EQ(ZgLineWidth(), 2);
    // Whatever of the collapsed head reaches the rasteriser lies on the axis
    // between the shaft's end and the tip.
    for (size_t i = 1; i < prims.size(); ++i)
        for (const auto& v : prims[i].vertices) {
            ZtPoint w = world(v);
            EXPECT_NEAR(w.x, -5, 1e-3f);
            EXPECT_NEAR(w.z, 0, 1e-3f);
            EXPECT_GE(w.y, -1 - 1e-3f);
            EXPECT_LE(w.y, 0 + 1e-3f);
        }
    // The width of 2 outlasts draw(), as checked above, so it is put back here.
    ZgSetLineWidth(1);
}

std::string drawnText;
float textRaster[3];
// Appends rather than assigns, so a label drawn twice would show as "XX". The raster position is
// taken during the call, when the text would be drawn.
void recordText(const char* text) {
    drawnText += text;
    ZgGetRasterPos(textRaster[0], textRaster[1], textRaster[2]);
}

TEST_F(ZgArrowGuiTest, LabelIsDrawnInWhiteAtItsPosition) {
    ZgTextCallbacks saved = ZgGetTextCallbacks();
    // The callbacks outlive the arrow, so the saved set is restored at the end. The checks in
    // between are all EXPECT, which lets a failing test still get there.
    ZgSetTextCallbacks({recordText, nullptr, nullptr, nullptr, nullptr, nullptr});
    drawnText.clear();
    ZgArrow arrow;
    arrow.direction = ZtPoint(1, 0, 0);
    arrow.halfThickness = 0.1f;
    arrow.labelPosition = ZtPoint(1.5f, 0.5f, -1);
    // Red differs from white in green and blue, so those components show whether draw() changed
    // the colour.
    glColor3f(1, 0, 0);
    arrow.draw();   // no label: the colour stays the caller's
    EXPECT_EQ(drawnText, "");
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[1], 0);

    arrow.label = "X";
    arrow.draw();
    EXPECT_EQ(drawnText, "X");
    EXPECT_EQ(textRaster[0], 1.5f);
    EXPECT_EQ(textRaster[1], 0.5f);
    EXPECT_EQ(textRaster[2], -1);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[1], 1);
    EXPECT_EQ(colour[2], 1);
    float raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    // The raster position is in window coordinates: 11.5 / 20 * 200 = 115.
    EXPECT_NEAR(raster[0], (1.5f + 10) / 20 * Width, 1e-3f);
    ZgSetTextCallbacks(saved);
}

TEST_F(ZgArrowGuiTest, TriangleCarriesItsUnitNormal) {
    // The edges from the first corner, (0, 3, 0) and (0, 0, 3), have the cross product (9, 0, 0),
    // which scales to (1, 0, 0); swapping two corners would flip it. The triangle is seen edge-on,
    // yet feedback must still report it.
    auto prims = vgl::feedback([] { ZgDrawTriangle(ZtPoint(0, 0, 0), ZtPoint(0, 3, 0), ZtPoint(0, 0, 3)); });
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_EQ(prims[0].vertices.size(), 3u);
    EXPECT_TRUE(currentNormal().isNear(ZtPoint(1, 0, 0)));
}

}  // namespace
