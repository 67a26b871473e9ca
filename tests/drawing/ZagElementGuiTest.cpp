// Body elements and bones drawn into a real OpenGL window: a polygon and a
// strip smooth and flat under one light, probed pixel by pixel; strips with
// swap flags; outlines and coloured bones leaving no material bound.
#include "tests/graphics/GLTestSupport.h"

#include "drawing/ZagBone.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using vgl::pixelAt;

using vgui::blue;
using vgui::green;
using vgui::red;

// Four corners of a square 20..180 x 20..130, counter-clockwise from the
// bottom left; the right-hand corners' normals lean toward +x, so that a
// light from the viewer lights the right side less when drawn smooth.
class ZagElementGuiTest : public vgl::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        vgl::pixelProjection(Width, Height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        const GLfloat fromViewer[4] = {0, 0, 1, 0};
        const GLfloat white[4] = {1, 1, 1, 1};
        const GLfloat black[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, fromViewer);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);

        static_cast<ZtFColor&>(*material.addDiffuseAttr()) = ZtFColor(0, 1, 0);
        static_cast<ZtFColor&>(*material.addAmbientAttr()) = ZtFColor(0, 0, 0);
        material.makeGLResources();

        const ZtPoint corners[] = {{20, 20, 0}, {180, 20, 0}, {180, 130, 0}, {20, 130, 0}};
        for (const ZtPoint& p : corners) {
            vertices.push_back(std::make_unique<ZagVertex>(p));
            bool right = p.x > 100;
            vertices.back()->setNormal(right ? ZtPoint(3, 0, 1) : ZtPoint(0, 0, 1));
        }
    }
    void TearDown() override {
        ZagMaterial::unbindCurrent();
        glDisable(GL_LIGHT0);
        glDisable(GL_NORMALIZE);
        material.freeGLResources();
        GLTest::TearDown();
    }

    ZagVertex* v(int i) { return vertices[static_cast<size_t>(i)].get(); }
    void clear() { glClear(GL_COLOR_BUFFER_BIT); }

    ZagMaterial material;
    std::vector<std::unique_ptr<ZagVertex>> vertices;
};

}  // namespace

TEST_F(ZagElementGuiTest, PolygonsAndStripsDrawSmoothWithVertexNormalsAndFlatWithFaceNormals) {
    ZagPolygon polygon;
    ZagVertex* ring[] = {v(0), v(1), v(2), v(3)};
    polygon.setVertices(ring, 4);
    polygon.material = &material;
    ASSERT_EQ(polygon.faceNormal, ZtPoint(0, 0, 1));

    ZagTMesh strip;
    ZtDArray<ZagVertex*> order;
    for (int i : {3, 0, 2, 1})  // top left, bottom left, top right, bottom right
        order.append(v(i));
    strip.setVertices(order, ZtDArray<int>());
    strip.material = &material;
    ASSERT_EQ(strip.faceNormals.items[3], ZtPoint(0, 0, 1));

    struct Case {
        const char* what;
        Zag_BodyElement* element;
        bool smooth;
    };
    const Case cases[] = {
        {"polygon smooth", &polygon, true},
        {"polygon flat", &polygon, false},
        {"strip smooth", &strip, true},
        {"strip flat", &strip, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        material.bind();
        ZgSetFlatShading(!c.smooth);
        if (c.smooth)
            c.element->drawSmooth();
        else
            c.element->drawFlat();
        uint32_t left = pixelAt(30, 75), right = pixelAt(170, 75), outside = pixelAt(10, 10);
        EXPECT_EQ(outside, 0u);
        EXPECT_EQ(red(left), 0);
        EXPECT_EQ(blue(left), 0);
        EXPECT_GT(green(left), 240);
        if (c.smooth) {
            // The right edge's normals face away from the light.
            EXPECT_LT(green(right), green(left) - 100) << std::hex << left << " " << right;
        } else {
            EXPECT_EQ(right, left);
        }
    }
    ZgSetFlatShading(false);
}

TEST_F(ZagElementGuiTest, PlainStripsWithSwapsAreLeftToTheRenderElements) {
    ZtDArray<ZagVertex*> order;
    for (int i : {1, 2, 0, 3})
        order.append(v(i));
    ZtDArray<int> swaps;
    for (int s : {0, 0, 0, 1})
        swaps.append(s);
    ZagTMesh plain;
    plain.setVertices(order, swaps);
    ZagTexturedTMesh textured;
    textured.setVertices(order, swaps);
    textured.setTextureCoords(ZtDArray<ZaTextureCoords>());

    material.bind();
    plain.drawSmooth();
    plain.drawFlat();
    plain.drawOutline();
    EXPECT_EQ(pixelAt(100, 75), 0u);
    // The textured strip ignores the flags and draws the plain strip.
    textured.drawFlat();
    EXPECT_GT(green(pixelAt(100, 75)), 0);
}

TEST_F(ZagElementGuiTest, OutlinesAreWhiteWithNoMaterialBound) {
    ZagPolygon polygon;
    ZagVertex* ring[] = {v(0), v(1), v(2), v(3)};
    polygon.setVertices(ring, 4);
    ZagLine line;
    ZtDArray<ZagVertex*> points;
    for (int i : {0, 1, 2})
        points.append(v(i));
    line.setVertices(points);
    struct Case {
        Zag_BodyElement* element;
        int drawnX, drawnY;  // on the closing segment of the loop
        int emptyX, emptyY;
    };
    // The polygon's loop closes along its left edge, the line's (three
    // corners) along the diagonal back to its first corner.
    const Case cases[] = {{&polygon, 20, 75, 100, 75}, {&line, 100, 75, 20, 75}};
    for (const Case& c : cases) {
        clear();
        material.bind();
        ASSERT_EQ(ZagCurrentMaterial, &material);
        c.element->drawOutline();
        EXPECT_EQ(ZagCurrentMaterial, nullptr);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_EQ(pixelAt(c.drawnX, c.drawnY), 0xffffffu) << c.element->type;
        EXPECT_EQ(pixelAt(c.emptyX, c.emptyY), 0u) << c.element->type;
    }

    // A line draws with its own width, which stays set.
    clear();
    line.width = 5;
    material.bind();
    line.drawSmooth();
    EXPECT_EQ(ZgLineWidth(), 5);
    EXPECT_NE(pixelAt(100, 22), 0u);
    ZgSetLineWidth(1);
}

TEST_F(ZagElementGuiTest, BonesDrawInTheirMaterialOrTheirColour) {
    // A bone along x through the middle of the window, 40 pixels thick.
    ZagBoneRadius = 20;
    ZagBone bone(ZtPoint(40, 75, 0), ZtPoint(160, 75, 0));
    bone.material = &material;
    bone.rebuild();
    ZagBoneRadius = 0.15f;
    // Room in depth for the prism, and only its near faces seen.
    ZgSetMatrixMode(ZgProjectionMode);
    glLoadIdentity();
    glOrtho(-0.5, Width - 0.5, -0.5, Height - 0.5, -100, 100);
    ZgSetMatrixMode(ZgModelviewMode);
    glEnable(GL_DEPTH_TEST);

    clear();
    glClear(GL_DEPTH_BUFFER_BIT);
    bone.drawFlat();
    EXPECT_EQ(ZagCurrentMaterial, &material);
    EXPECT_GT(green(pixelAt(100, 75)), 100);
    EXPECT_EQ(red(pixelAt(100, 75)), 0);
    EXPECT_EQ(pixelAt(20, 75), 0u);

    clear();
    glClear(GL_DEPTH_BUFFER_BIT);
    bone.color = 0x0000ffu;  // red
    bone.drawFlat();
    EXPECT_EQ(ZagCurrentMaterial, nullptr);
    EXPECT_EQ(pixelAt(100, 75), 0xff0000u);

    // Outlines: the prism's edges only, the inside of a side left empty.
    clear();
    glClear(GL_DEPTH_BUFFER_BIT);
    bone.drawOutline();
    EXPECT_EQ(pixelAt(100, 75 + 7), 0u);
    GLint mode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    glDisable(GL_DEPTH_TEST);
}
