// The floor, the world axes and the rotation-centre cross in a real OpenGL
// context: where the floor's surface and grid lines go in both axis orders
// (read back through OpenGL's feedback mode), what a camera above and
// below sees, the grid over the surface without depth fighting, the floor
// dump, the axes' materials, labels and copies, and the cross.
#include "tests/graphics/GLTestSupport.h"

#include "drawing/ZagMaterial.h"
#include "graphics/ZgGL.h"
#include "scene/ZagAxes.h"
#include "scene/ZagFloor.h"
#include "scene/ZagRotationAxes.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kDrawablesBackground = 0x334455;

struct Point3 {
    float x, y, z;
};
struct Segment {
    Point3 a, b;
};

// The box -500..500 on every axis fills the window, so that feedback's
// window coordinates give back the coordinates drawn (eye coordinates).
Point3 eyePoint(const vgl::Vertex& v) {
    return {v.x / 200.0f * 1000 - 500, v.y / 150.0f * 1000 - 500, -(2 * v.z - 1) * 500};
}

// A y-up floor is seen from above after a quarter turn about x, which
// takes (x, y, z) to (x, -z, y); z up needs no turn.
Point3 objectPoint(const vgl::Vertex& v, bool turned) {
    const Point3 e = eyePoint(v);
    return turned ? Point3{e.x, e.z, -e.y} : e;
}

class ZagSceneDrawablesGuiTest : public vgl::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glClearColor(0x33 / 255.0f, 0x44 / 255.0f, 0x55 / 255.0f, 1);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    }
    void TearDown() override {
        ZagMaterial::unbindCurrent();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        ZgSetColorOverride(0, 0);
        GLTest::TearDown();
    }

    static void boxProjection() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-500, 500, -500, 500, -500, 500);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // An eye on the up axis 600 units away (side +1 above, -1 below),
    // looking at the origin with the first axis to the right; one unit a
    // pixel, the origin at the window's centre.
    static void cameraOnUpAxis(const ZagFloor& floor, int side) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100.5, 99.5, -75.5, 74.5, 1, 2000);  // pixel centres on whole units
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -600);
        if (side < 0)
            glRotatef(180, 1, 0, 0);
        if (floor.upAxis == 1)
            glRotatef(90, 1, 0, 0);  // y towards the eye, x to the right
        else
            glRotatef(-90, 0, 0, 1);  // z towards the eye, y to the right
    }

    // The floor's surface polygon and its grid lines as drawn.
    static void drawnFloor(ZagFloor& floor, std::vector<std::vector<Point3>>& polygons,
                           std::vector<Segment>& lines) {
        boxProjection();
        const bool turned = floor.upAxis == 1;
        if (turned)
            glRotatef(90, 1, 0, 0);
        std::vector<vgl::Primitive> prims = vgl::feedback([&] { floor.draw(true); });
        std::vector<vgl::Primitive> triangles;
        for (const vgl::Primitive& p : prims) {
            if (p.token == GL_POLYGON_TOKEN)
                triangles.push_back(p);
            else if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN)
                lines.push_back(
                    {objectPoint(p.vertices[0], turned), objectPoint(p.vertices[1], turned)});
        }
        if (!triangles.empty())
            for (const auto& polygon : vgl::polygonsOf(triangles, {4})) {
                std::vector<Point3> points;
                for (const vgl::Vertex& v : polygon)
                    points.push_back(objectPoint(v, turned));
                polygons.push_back(points);
            }
    }
};

float axisValue(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

TEST_F(ZagSceneDrawablesGuiTest, TheFloorLiesAcrossItsUpAxisWithTheGridOnIt) {
    struct Case {
        const char* what;
        bool zUp;
        float upOffset, firstOffset, secondOffset;
        int up, first, second;
    };
    const Case cases[] = {
        {"y up", false, 0, 0, 0, 1, 0, 2},
        {"z up, raised and moved", true, 5, 30, -20, 2, 1, 0},
        {"y up, lowered and moved", false, -7, -10, 40, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZagFloor floor;
        if (c.zUp)
            floor.setZUp();
        EXPECT_EQ(floor.upAxis, c.up);
        EXPECT_EQ(floor.firstAxis, c.first);
        EXPECT_EQ(floor.secondAxis, c.second);
        floor.upOffset = c.upOffset;
        floor.firstOffset = c.firstOffset;
        floor.secondOffset = c.secondOffset;
        std::vector<std::vector<Point3>> polygons;
        std::vector<Segment> lines;
        drawnFloor(floor, polygons, lines);

        ASSERT_EQ(polygons.size(), 1u);
        const float corners[4][2] = {{-450, -450}, {-450, 450}, {450, 450}, {450, -450}};
        for (int k = 0; k < 4; ++k) {
            const Point3& p = polygons[0][static_cast<size_t>(k)];
            EXPECT_NEAR(axisValue(p, c.first), corners[k][0] + c.firstOffset, 0.05) << k;
            EXPECT_NEAR(axisValue(p, c.second), corners[k][1] + c.secondOffset, 0.05) << k;
            EXPECT_NEAR(axisValue(p, c.up), c.upOffset, 0.05) << k;
        }

        // Two centre lines, then 37 lines each side of each.
        ASSERT_EQ(lines.size(), 2u + 4 * 37);
        std::vector<float> acrossFirst, acrossSecond;  // positions of lines along each axis
        for (const Segment& s : lines) {
            EXPECT_NEAR(axisValue(s.a, c.up), c.upOffset, 0.05);
            EXPECT_NEAR(axisValue(s.b, c.up), c.upOffset, 0.05);
            const float a0 = axisValue(s.a, c.first) - c.firstOffset;
            const float a1 = axisValue(s.b, c.first) - c.firstOffset;
            const float b0 = axisValue(s.a, c.second) - c.secondOffset;
            const float b1 = axisValue(s.b, c.second) - c.secondOffset;
            if (std::fabs(a0 - a1) < 0.05f) {
                acrossFirst.push_back(a0);
                EXPECT_NEAR(std::fabs(b1 - b0), 900, 0.1);
            } else {
                acrossSecond.push_back(b0);
                EXPECT_NEAR(std::fabs(b1 - b0), 0, 0.05);
                EXPECT_NEAR(std::fabs(a1 - a0), 900, 0.1);
            }
        }
        for (std::vector<float>* positions : {&acrossFirst, &acrossSecond}) {
            ASSERT_EQ(positions->size(), 75u);
            EXPECT_NEAR((*positions)[0], 0, 0.05);  // the wide line comes first
            std::sort(positions->begin(), positions->end());
            for (size_t k = 0; k < positions->size(); ++k)
                EXPECT_NEAR((*positions)[k], -444 + 12 * static_cast<float>(k), 0.05) << k;
        }
        EXPECT_EQ(ZgLineWidth(), 1);
    }
}

TEST_F(ZagSceneDrawablesGuiTest, TheSurfaceShowsFromAboveAndIsCulledFromBelow) {
    struct Case {
        const char* what;
        bool zUp;
        int side;
        bool surfaceSeen;
    };
    const Case cases[] = {
        {"y up, from above", false, 1, true},
        {"y up, from below", false, -1, false},
        {"z up, from above", true, 1, true},
        {"z up, from below", true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZagFloor floor;
        if (c.zUp)
            floor.setZUp();
        cameraOnUpAxis(floor, c.side);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        floor.draw(true);
        // (106, 81) lies 6 units from either wide line: between grid lines.
        EXPECT_EQ(vgl::pixelAt(106, 81), c.surfaceSeen ? 0x5f5f5fu : kDrawablesBackground);
        // The wide centre lines are black from either side.
        EXPECT_EQ(vgl::pixelAt(100, 40), 0u);
        EXPECT_EQ(vgl::pixelAt(40, 75), 0u);
        EXPECT_EQ(vgl::pixelAt(112, 81), 0u);  // a thin line at 12
    }
}

TEST_F(ZagSceneDrawablesGuiTest, TheGridCrossesTheSurfaceOnlyWithTheSurfaceOn) {
    // A white square 10 units above the floor hides the floor beneath it;
    // the grid is drawn over it only while the surface is drawn, the price
    // of keeping the grid free of depth fighting with the surface.
    for (bool surface : {true, false}) {
        SCOPED_TRACE(surface ? "surface on" : "surface off");
        ZagFloor floor;
        floor.drawSurface = surface;
        cameraOnUpAxis(floor, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ZgSetOpaqueFlatColor(0xffffff);
        glBegin(GL_QUADS);
        glVertex3f(-30, 10, -30);
        glVertex3f(-30, 10, 30);
        glVertex3f(30, 10, 30);
        glVertex3f(30, 10, -30);
        glEnd();
        floor.draw(true);
        EXPECT_EQ(vgl::pixelAt(106, 81), 0xffffffu);  // the square hides the surface
        EXPECT_EQ(vgl::pixelAt(100, 81), surface ? 0u : 0xffffffu);
        EXPECT_EQ(vgl::pixelAt(100, 20), 0u);  // outside the square the grid shows
        GLint func = 0;
        GLboolean writes = GL_FALSE;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
        EXPECT_EQ(func, GL_LESS);
        EXPECT_EQ(writes, GL_TRUE);
    }
}

TEST_F(ZagSceneDrawablesGuiTest, DrawingTheFloorLeavesTheMatrixAsFound) {
    ZagFloor floor;
    floor.firstOffset = 3;
    boxProjection();
    const int depth = ZgMatrixStackDepth(ZgModelviewMode);
    floor.draw(true);
    EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), depth);
    EXPECT_EQ(vgl::getMatrix(GL_MODELVIEW_MATRIX)[12], 0);
    floor.draw(false);  // without the push the translation stays
    EXPECT_EQ(vgl::getMatrix(GL_MODELVIEW_MATRIX)[12], 3);
    EXPECT_EQ(ZagCurrentMaterial, nullptr);
}

TEST(ZagFloorDumpTest, WritesEveryParameterOnItsOwnLine) {
    struct Case {
        const char* what;
        void (*change)(ZagFloor&);
        const char* expected;
    };
    const Case cases[] = {
        {"defaults", [](ZagFloor&) {},
         "floor parameters:\n"
         "  up_offset:\t0\n"
         "  surfaceSize:\t900\n"
         "  gridSpacing:\t12\n"
         "  drawSurface:\t1\n"
         "  surfaceColor:\t6250335\n"
         "  draw grid:\t1\n"
         "  grid color:\t0\n"},
        {"changed",
         [](ZagFloor& f) {
             f.upOffset = -2.5f;
             f.firstMin = -100;
             f.firstMax = 33.25f;
             f.secondMax = 7;  // not part of the size
             f.gridSpacing = 0.125f;
             f.drawSurface = false;
             f.surfaceColor = 0xfff0e0d0;
             f.drawGrid = false;
             f.gridColor = 0x00ff00;
         },
         "floor parameters:\n"
         "  up_offset:\t-2.5\n"
         "  surfaceSize:\t133.25\n"
         "  gridSpacing:\t0.125\n"
         "  drawSurface:\t0\n"
         "  surfaceColor:\t4293976272\n"
         "  draw grid:\t0\n"
         "  grid color:\t65280\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZagFloor floor;
        c.change(floor);
        std::ostringstream out;
        out << floor;
        EXPECT_EQ(out.str(), c.expected);
        // A copy carries every parameter, the name and the hidden flag.
        floor.hidden = true;
        floor.name = "Ground";
        ZagFloor copy(floor);
        std::ostringstream copied;
        copied << copy;
        EXPECT_EQ(copied.str(), c.expected);
        EXPECT_STREQ(copy.name.chars(), "Ground");
        EXPECT_TRUE(copy.hidden);
    }
    EXPECT_STREQ(ZagFloor().name.chars(), "Floor");
}

// --- The axes

std::vector<std::string> drawnLabels;
void recordText(const char* text) { drawnLabels.emplace_back(text); }
int noSize() { return 0; }
int noWidth(const char*) { return 0; }

std::string colourOf(const ZagMaterial& m, int type) {
    const Za_MatAttr* a = m.findAttribute(type);
    if (!a)
        return "none";
    const auto* c = dynamic_cast<const Za_MatRGBAttr*>(a);
    std::ostringstream os;
    os << c->red << " " << c->green << " " << c->blue;
    return os.str();
}

TEST(ZagAxesTest, EachAxisHasADarkMaterialOfItsOwnColour) {
    ZagAxes axes;
    struct Case {
        ZagMaterial* material;
        const char* colour;
    };
    const Case cases[] = {
        {axes.xMaterial, "0.5 0 0"}, {axes.yMaterial, "0 0.5 0"}, {axes.zMaterial, "0 0 0.5"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.material->attributes.count, 3);
        for (int type : {1, 2, 3})
            EXPECT_EQ(colourOf(*c.material, type), c.colour) << type;
    }
    EXPECT_EQ(axes.labels, 1);
    EXPECT_TRUE(axes.name.isNull());
}

TEST(ZagAxesTest, CopiesAndAssignmentsKeepMaterialsOfTheirOwn) {
    auto original = std::make_unique<ZagAxes>();
    original->labels = 0;
    original->hidden = true;
    ZagAxes copy(*original);
    EXPECT_EQ(copy.labels, 0);
    EXPECT_TRUE(copy.hidden);
    ZagAxes assigned;
    ZagMaterial* own = assigned.xMaterial;
    assigned.assign(*original);
    EXPECT_EQ(assigned.labels, 0);
    EXPECT_TRUE(assigned.hidden);
    EXPECT_EQ(assigned.xMaterial, own);
    for (ZagAxes* a : {&copy, &assigned}) {
        EXPECT_NE(a->xMaterial, original->xMaterial);
        EXPECT_NE(a->yMaterial, original->yMaterial);
        EXPECT_NE(a->zMaterial, original->zMaterial);
    }
    // The source goes first: the others' materials must outlive it.
    original.reset();
    EXPECT_EQ(colourOf(*assigned.xMaterial, 2), "0.5 0 0");
    EXPECT_EQ(colourOf(*copy.zMaterial, 2), "0 0 0.5");
}

TEST_F(ZagSceneDrawablesGuiTest, TheAxesDrawThreeLitArrowsWithOrWithoutLetters) {
    const ZgTextCallbacks saved = ZgGetTextCallbacks();
    ZgSetTextCallbacks({recordText, noSize, noWidth, noSize, noSize, noSize});
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-16, 16, -12, 12, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHT0);  // white light from the eye
    struct Case {
        int labels;
        std::vector<std::string> letters;
    };
    const Case cases[] = {{1, {"X", "Y", "Z"}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels);
        ZagAxes axes;
        axes.labels = c.labels;
        drawnLabels.clear();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        axes.draw(true);
        EXPECT_EQ(drawnLabels, c.letters);
        EXPECT_GE(axes.xMaterial->displayList, 1);
        EXPECT_GE(axes.zMaterial->displayList, 1);
        EXPECT_EQ(ZagCurrentMaterial, nullptr);
        // 6.25 pixels per unit: the x shaft runs right, the y shaft up, the
        // z shaft points at the eye and covers the origin.
        const uint32_t xShaft = vgl::pixelAt(100 + 30, 75);
        const uint32_t yShaft = vgl::pixelAt(100, 75 + 30);
        const uint32_t zShaft = vgl::pixelAt(100, 75);
        EXPECT_GT(xShaft >> 16 & 0xff, 40u) << std::hex << xShaft;
        EXPECT_EQ(xShaft & 0xffff, 0u) << std::hex << xShaft;
        EXPECT_GT(yShaft >> 8 & 0xff, 40u) << std::hex << yShaft;
        EXPECT_EQ(yShaft & 0xff00ff, 0u) << std::hex << yShaft;
        EXPECT_GT(zShaft & 0xff, 40u) << std::hex << zShaft;
        EXPECT_EQ(zShaft & 0xffff00, 0u) << std::hex << zShaft;
        EXPECT_EQ(vgl::pixelAt(130, 105), kDrawablesBackground);
        axes.xMaterial->freeGLResources();
        axes.yMaterial->freeGLResources();
        axes.zMaterial->freeGLResources();
    }
    ZgSetTextCallbacks(saved);
}

// --- The rotation-centre cross

TEST_F(ZagSceneDrawablesGuiTest, TheCrossRunsSixUnitsEachWayThroughItsCentre) {
    ZagRotationAxes cross;
    EXPECT_STREQ(cross.name.chars(), "Rotation Axes");
    cross.center[0] = 10;
    cross.center[1] = -20;
    cross.center[2] = 30;
    boxProjection();
    std::vector<vgl::Primitive> prims = vgl::feedback([&] { cross.draw(true); });
    ASSERT_EQ(prims.size(), 3u);
    const Point3 centre{10, -20, 30};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const Point3 a = eyePoint(prims[static_cast<size_t>(axis)].vertices[0]);
        const Point3 b = eyePoint(prims[static_cast<size_t>(axis)].vertices[1]);
        for (int k = 0; k < 3; ++k) {
            const float offset = k == axis ? 6.0f : 0.0f;
            EXPECT_NEAR(axisValue(a, k), axisValue(centre, k) - offset, 0.05);
            EXPECT_NEAR(axisValue(b, k), axisValue(centre, k) + offset, 0.05);
        }
    }
    EXPECT_EQ(ZgLineWidth(), 1);
    // Two pixels wide in its colour.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    vgl::pixelProjection(Width, Height);
    cross.center[0] = 100;
    cross.center[1] = 75;
    cross.center[2] = 0;
    cross.color = 0x00ff00;
    glDisable(GL_DEPTH_TEST);
    cross.draw(true);
    EXPECT_EQ(vgl::pixelAt(103, 75), 0x00ff00u);
    EXPECT_EQ(vgl::pixelAt(100, 79), 0x00ff00u);
    EXPECT_EQ(vgl::pixelAt(103, 78), kDrawablesBackground);
}

}  // namespace
