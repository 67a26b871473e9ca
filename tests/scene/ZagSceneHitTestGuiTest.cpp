// The scene's rectangle hit test in window pixels, with the matrices read
// from a real OpenGL context: the faces found where the two-quad model is
// drawn, the overlay switch for highlighted bodies, and the rectangle's
// corners taken at pixel centres.
#include "scene/ZagScene.h"

#include "drawing/ZagBody.h"
#include "tests/scene/SceneGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtest::SceneGLTest;

// The fixture's window.
constexpr int Width = 200;
constexpr int Height = 150;
constexpr int Right = Width - 1;
constexpr int Top = Height - 1;

// Names in the order of the reports, with runs of the same name folded into one, so a body hit on
// several faces counts once. A name that returns after another one is listed again.
std::vector<std::string> bodyNamesOf(const std::vector<ZagScene::HitFaceData_t>& hits) {
    std::vector<std::string> names;
    for (const auto& h : hits) {
        std::string name = h.body->name().chars();
        if (names.empty() || names.back() != name)
            names.push_back(name);
    }
    return names;
}

void collectFace(const ZagScene::HitFaceData_t& r, void* data) {
    static_cast<std::vector<ZagScene::HitFaceData_t>*>(data)->push_back(r);
}

void collectVertex(const ZagScene::HitVertexData_t& r, void* data) {
    static_cast<std::vector<ZagScene::HitVertexData_t>*>(data)->push_back(r);
}

class ZagSceneHitTestGuiTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        // The constants above repeat the fixture's size; a mismatch stops here, before it could
        // shift the pixel positions used below.
        ASSERT_EQ(GLTest::Width, Width);
        ASSERT_EQ(GLTest::Height, Height);
    }
    std::vector<std::string> facesAt(int x0, int y0, int x1, int y1, bool useOverlay = false) {
        std::vector<ZagScene::HitFaceData_t> hits;
        scene->hitTestRect(0, Right, 0, Top, x0, y0, x1, y1, true, useOverlay, collectFace, nullptr,
                           &hits);
        return bodyNamesOf(hits);
    }
};

TEST_F(ZagSceneHitTestGuiTest, FindsTheFacesDrawnInTheRectangle) {
    using Names = std::vector<std::string>;
    // Both corners on one pixel leave a rectangle without width or height at that pixel's centre,
    // and it still has to find the face.
    EXPECT_EQ(facesAt(50, 75, 50, 75), Names({"Torso"}));
    EXPECT_EQ(facesAt(150, 75, 150, 75), Names({"Head"}));
    // Corners in any order.
    EXPECT_EQ(facesAt(160, 80, 40, 70), Names({"Torso", "Head"}));
    EXPECT_EQ(facesAt(100, 140, 110, 145), Names());
}

TEST_F(ZagSceneHitTestGuiTest, HighlightedBodiesNeedTheOverlayFlagAndTheScenesSwitch) {
    using Names = std::vector<std::string>;
    anim.highlightBody(1);
    struct Case {
        bool useOverlay;
        bool highlightOverlay;
        Names found;
    };
    // Only the last row finds the body: either switch alone leaves a highlighted body out.
    const Case cases[] = {
        {false, false, {}},
        {false, true, {}},
        {true, false, {}},
        {true, true, {"Torso"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useOverlay << c.highlightOverlay);
        scene->highlightOverlay = c.highlightOverlay;
        EXPECT_EQ(facesAt(50, 75, 50, 75, c.useOverlay), c.found);
    }
    scene->highlightOverlay = false;
}

// With identity matrices device coordinates are the vertex coordinates:
// pixel p of the 200-pixel width has its centre at (p + 0.5) / 100 - 1.
TEST_F(ZagSceneHitTestGuiTest, CornersAreTakenAtPixelCentres) {
    ZgSetMatrixMode(ZgProjectionMode);
    glLoadIdentity();
    ZgSetMatrixMode(ZgModelviewMode);
    glLoadIdentity();
    vtest::FourBodyModel probes;
    ZagBody* b = probes.b1;
    // The box is wider than the device range of -1 to 1 and marked valid, so it covers each probe
    // vertex put in later.
    b->minX = b->minY = b->minZ = -2;
    b->maxX = b->maxY = b->maxZ = 2;
    b->boundsValid = true;
    ZagAnim probe(&probes.model, nullptr, nullptr, 0);
    scene->addChild(&probe);
    const float w = Width, h = Height;
    // The argument may be a fraction, to make points between centres: centreX(10.05) is 10.55 * 2
    // / 200 - 1 = -0.8945, just right of pixel 10's centre at -0.895.
    auto centreX = [&](float p) { return (p + 0.5f) * 2 / w - 1; };
    auto centreY = [&](float p) { return (p + 0.5f) * 2 / h - 1; };
    struct Case {
        const char* what;
        float px, py;  // in pixels
        bool inside;   // of the rectangle from pixel (10, 20) to pixel (30, 40)
    };
    const Case cases[] = {
        {"just inside the lower left centre", 10.05f, 20.05f, true},
        {"just left of the lower left centre", 9.95f, 30, false},
        {"just below the lower left centre", 20, 19.95f, false},
        {"just inside the upper right centre", 29.95f, 39.95f, true},
        {"just right of the upper right centre", 30.05f, 30, false},
        {"just above the upper right centre", 20, 40.05f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list holds plain pointers: the vertices are deleted before it is emptied, which
        // leaves one probe vertex per case.
        for (int i = 0; i < b->vertices.count; ++i)
            delete b->vertices.items[i];
        b->vertices.setSize(0);
        b->vertices.append(new ZagVertex(ZtPoint(centreX(c.px), centreY(c.py), 0)));
        std::vector<ZagScene::HitVertexData_t> hits;
        // The upper right pixel is given first, so the corners have to be sorted before the
        // comparison.
        scene->hitTestRect(0, Right, 0, Top, 30, 40, 10, 20, false, false, nullptr, collectVertex,
                           &hits);
        // The fixture's own animation is in the scene too, so only hits of the probe count.
        int mine = 0;
        for (const auto& hit : hits)
            mine += hit.animation == &probe;
        EXPECT_EQ(mine, c.inside ? 1 : 0);
    }
    // probe is a local and has to leave the scene before it is destroyed. The checks in the loop
    // are EXPECTs, which don't return early past this.
    scene->removeChild(&probe);
    loadCamera();
}

}  // namespace
