// The software rectangle hit tests against a fixed perspective projection
// (eye at the origin looking down -z, near plane at z = -1, far at -10, the
// frustum 45 degrees each way), with faces, strips, lines, boxes, bones and
// vertices placed by hand in the bodies of a small model.
#include "scene/ZagScene.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using vtest::FourBodyModel;

// glFrustum(-1, 1, -1, 1, 1, 10): a point at eye depth d lands at x / d,
// y / d.
ZtCoordSystem projection() {
    ZtCoordSystem p;
    p.setDiagonal(0);
    p[0] = 1;
    p[5] = 1;
    // Elements count down the columns, so clip z is -11/9 z - 20/9 and clip w is -z. At z = -1
    // that divides to -1, at z = -10 to (110/9 - 20/9) / 10 = 1. Element 15 has to stay 0, or w
    // would no longer be the eye depth.
    p[10] = -11.0f / 9;
    p[11] = -1;
    p[14] = -20.0f / 9;
    return p;
}

// The device z of a point at eye depth z.
float ndcDepth(float z) { return (-11.0f / 9 * z - 20.0f / 9) / -z; }

using vtest::translation;

// In device coordinates, after the division: the point (1, 1, -5) is at (0.2, 0.2).
struct Rect {
    float xmin, ymin, xmax, ymax;
};
constexpr Rect Everything = {-1, -1, 1, 1};

bool finite(const ZtPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// What the callbacks received, the clipped polygons copied while valid.
struct Hits {
    std::vector<ZagScene::HitFaceData_t> faces;
    std::vector<std::vector<ZtPoint>> polygons;
    std::vector<ZagScene::HitVertexData_t> vertices;

    // Static, to serve as a plain callback with the Hits object passed through data. Each face
    // pushes one entry to both lists, so polygons[k] belongs to faces[k]; it is empty where the
    // hit came without a polygon.
    static void onFace(const ZagScene::HitFaceData_t& r, void* data) {
        auto* self = static_cast<Hits*>(data);
        self->faces.push_back(r);
        std::vector<ZtPoint> copy;
        if (r.polygon)
            copy.assign(r.polygon->items, r.polygon->items + r.polygon->count);
        self->polygons.push_back(copy);
        self->faces.back().polygon = nullptr;
    }
    static void onVertex(const ZagScene::HitVertexData_t& r, void* data) {
        static_cast<Hits*>(data)->vertices.push_back(r);
    }
};

class ZagSceneHitTestTest : public ::testing::Test {
protected:
    void SetUp() override { anim.setModel(&fb.model); }

    // Appends to the body's list, whose order the vertex tests rely on, and also returns the
    // vertex for the element that will share it.
    ZagVertex* vertex(ZagBody* body, const ZtPoint& p) {
        auto* v = new ZagVertex(p);
        body->vertices.append(v);
        return v;
    }
    ZagPolygon* polygon(ZagBody* body, const std::vector<ZtPoint>& corners) {
        std::vector<ZagVertex*> vs;
        for (const ZtPoint& p : corners)
            vs.push_back(vertex(body, p));
        auto* poly = new ZagPolygon;
        poly->setVertices(vs.data(), static_cast<int>(vs.size()));
        body->addElement(poly);
        return poly;
    }
    // The square of half-size h about (x, y) at eye depth z, counter-
    // clockwise seen from the eye.
    ZagPolygon* square(ZagBody* body, float x, float y, float z, float h = 1) {
        return polygon(
            body, {{x - h, y - h, z}, {x + h, y - h, z}, {x + h, y + h, z}, {x - h, y + h, z}});
    }
    ZagLine* line(ZagBody* body, const std::vector<ZtPoint>& points) {
        ZtDArray<ZagVertex*> vs;
        for (const ZtPoint& p : points)
            vs.append(vertex(body, p));
        auto* l = new ZagLine;
        l->setVertices(vs);
        body->addElement(l);
        return l;
    }

    // A null callback switches off that kind of hit, which is how faces and vertices are chosen.
    // By default nothing is culled, highlighted bodies are skipped and the pickable flag counts.
    Hits run(ZagAnim& root, Rect r, bool faces = true, bool vertices = false, bool cull = false,
             bool includeHighlighted = false, bool checkPickable = true,
             const ZtCoordSystem& matrix = projection()) {
        Hits hits;
        ZagScene::hitTestNdc(&root, checkPickable, cull, includeHighlighted, matrix,
                             faces ? Hits::onFace : nullptr, r.xmin, r.ymin, r.xmax, r.ymax,
                             vertices ? Hits::onVertex : nullptr, &hits);
        return hits;
    }
    Hits run(Rect r, bool faces = true, bool vertices = false, bool cull = false) {
        return run(anim, r, faces, vertices, cull);
    }

    FourBodyModel fb;
    ZagAnim anim;
};

// --- Faces

TEST_F(ZagSceneHitTestTest, PolygonsAgainstTheRectangleAndTheClipPlanes) {
    struct Case {
        const char* what;
        std::vector<ZtPoint> corners;
        Rect rect;
        bool cull;
        bool hit;
    };
    // A single corner at or beyond the far plane drops the whole polygon, while the near plane
    // cuts it. The cut has to come before the division: the floor's edge at z = 2 has w = -2 and
    // would divide to y = -1 / -2 = 0.5, inside the rectangle that must stay empty (0.3 to 0.5).
    // The degenerate polygon has no area and so no winding, and culling lets it through.
    const Case cases[] = {
        {"ahead, inside",
         {{-1, -1, -5}, {1, -1, -5}, {1, 1, -5}, {-1, 1, -5}},
         Everything,
         false,
         true},
        {"ahead, beside the rectangle",
         {{-1, -1, -5}, {1, -1, -5}, {1, 1, -5}, {-1, 1, -5}},
         {0.5f, 0.5f, 0.9f, 0.9f},
         false,
         false},
        {"one corner beyond the far plane",
         {{-1, -1, -5}, {1, -1, -5}, {1, 1, -20}, {-1, 1, -5}},
         Everything,
         false,
         false},
        {"a corner exactly on the far plane",
         {{-1, -1, -5}, {1, -1, -5}, {1, 1, -10}, {-1, 1, -5}},
         Everything,
         false,
         false},
        {"wholly behind the eye", {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}}, Everything, false, false},
        {"wholly between eye and near plane",
         {{-0.1f, -0.1f, -0.5f}, {0.1f, -0.1f, -0.5f}, {0, 0.1f, -0.5f}},
         Everything,
         false,
         false},
        {"crossing the near plane, rectangle on the visible part",
         {{-1, -1, -5}, {1, -1, -5}, {1, -1, 2}, {-1, -1, 2}},
         {-0.1f, -0.5f, 0.1f, -0.3f},
         false,
         true},
        {"crossing the near plane, rectangle off the visible part",
         {{-1, -1, -5}, {1, -1, -5}, {1, -1, 2}, {-1, -1, 2}},
         {-0.1f, 0.3f, 0.1f, 0.5f},
         false,
         false},
        {"counter-clockwise, culling",
         {{-1, -1, -5}, {1, -1, -5}, {1, 1, -5}},
         Everything,
         true,
         true},
        {"clockwise, culling", {{-1, -1, -5}, {1, 1, -5}, {1, -1, -5}}, Everything, true, false},
        {"clockwise, no culling", {{-1, -1, -5}, {1, 1, -5}, {1, -1, -5}}, Everything, false, true},
        {"degenerate, culling, inside",
         {{-1, 0, -5}, {0, 0, -5}, {1, 0, -5}},
         Everything,
         true,
         true},
        {"degenerate, culling, outside",
         {{-1, 0, -5}, {0, 0, -5}, {1, 0, -5}},
         {0.5f, 0.5f, 0.9f, 0.9f},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each case, so the polygon is the body's first element and no earlier one
        // can be hit.
        FourBodyModel model;
        ZagAnim a(&model.model, nullptr, nullptr, 0);
        std::vector<ZagVertex*> vs;
        for (const ZtPoint& p : c.corners) {
            vs.push_back(new ZagVertex(p));
            model.b1->vertices.append(vs.back());
        }
        auto* poly = new ZagPolygon;
        poly->setVertices(vs.data(), static_cast<int>(vs.size()));
        model.b1->addElement(poly);
        Hits hits = run(a, c.rect, true, false, c.cull);
        ASSERT_EQ(hits.faces.size(), c.hit ? 1u : 0u);
        if (!c.hit)
            continue;
        const ZagScene::HitFaceData_t& h = hits.faces[0];
        EXPECT_EQ(h.animation, &a);
        EXPECT_EQ(h.body, model.b1);
        EXPECT_EQ(h.element, poly);
        EXPECT_EQ(h.elementIndex, 0);
        EXPECT_TRUE(h.normal.isNear(poly->faceNormal));
        // The point lies on the visible part of the face: in front of the
        // near plane.
        EXPECT_LE(h.point.z, -1 + 1e-4f);
        // The clipped polygon is in device coordinates and can be held against the rectangle
        // directly, unlike h.point, which is in the body's own coordinates.
        for (const ZtPoint& p : hits.polygons[0]) {
            EXPECT_GE(p.x, c.rect.xmin - 1e-5f);
            EXPECT_LE(p.x, c.rect.xmax + 1e-5f);
            EXPECT_GE(p.y, c.rect.ymin - 1e-5f);
            EXPECT_LE(p.y, c.rect.ymax + 1e-5f);
        }
    }
}

TEST_F(ZagSceneHitTestTest, PointAndDepthAreTheClippedPartsAverage) {
    ZagPolygon* poly = square(fb.b1, 0, 0, -5);
    square(fb.b1, 0, 0, -8, 0.1f);  // behind the first, outside the rectangle
    // The square spans -0.2..0.2 on screen; 0.05..0.2 of it is inside.
    Hits hits = run({0.05f, 0.05f, 1, 1});
    ASSERT_EQ(hits.faces.size(), 1u);
    const ZagScene::HitFaceData_t& h = hits.faces[0];
    EXPECT_EQ(h.element, poly);
    // 0.05 to 0.2 on screen at depth 5 is 0.25 to 1 in the body, and the average of those corners
    // is 0.625.
    EXPECT_NEAR(h.point.x, 0.625f, 1e-4);
    EXPECT_NEAR(h.point.y, 0.625f, 1e-4);
    EXPECT_NEAR(h.point.z, -5, 1e-4);
    // The depth is the device z: (55/9 - 20/9) / 5 = 0.778 here, and 0.944 for the square at -8
    // below.
    EXPECT_NEAR(h.depth, ndcDepth(-5), 1e-5);
    EXPECT_EQ(hits.polygons[0].size(), 4u);

    // Both, in element order, when the rectangle holds the view centre.
    hits = run({-0.01f, -0.01f, 0.01f, 0.01f});
    // The farther square isn't hidden by the nearer one: both are reported, and a choice by depth
    // is left to the caller.
    ASSERT_EQ(hits.faces.size(), 2u);
    EXPECT_EQ(hits.faces[0].elementIndex, 0);
    EXPECT_EQ(hits.faces[1].elementIndex, 1);
    EXPECT_NEAR(hits.faces[1].depth, ndcDepth(-8), 1e-5);
}

TEST_F(ZagSceneHitTestTest, PolygonCrossingTheNearPlaneIsHitOnItsVisiblePart) {
    // A floor under the eye reaching behind it.
    polygon(fb.b1, {{-1, -1, -5}, {1, -1, -5}, {1, -1, 2}, {-1, -1, 2}});
    Hits hits = run({-0.1f, -0.5f, 0.1f, -0.3f});
    ASSERT_EQ(hits.faces.size(), 1u);
    const ZtPoint& p = hits.faces[0].point;
    EXPECT_NEAR(p.y, -1, 1e-4);
    // Between the near plane and the far edge, where y / depth is in the
    // rectangle: depth 2 to 3.33.
    EXPECT_GT(p.z, -3.34f);
    EXPECT_LT(p.z, -1.99f);
    EXPECT_TRUE(std::isfinite(hits.faces[0].depth));
}

// A swap flag makes the strip turn about its vertex 1 as drawing does:
// the triangles (0,1,2), (2,1,3), (3,1,4).
TEST_F(ZagSceneHitTestTest, StripTrianglesAreTestedOneByOneWithTheirOwnNormal) {
    // Vertex 1 is the centre and the others lie on the axes, so each of the three triangles fills
    // its own quadrant and the one between (0, -1) and (1, 0) stays empty.
    std::vector<ZtPoint> at = {{1, 0, -5}, {0, 0, -5}, {0, 1, -5}, {-1, 0, -5}, {0, -1, -5}};
    ZtDArray<ZagVertex*> vs;
    for (const ZtPoint& p : at)
        vs.append(vertex(fb.b1, p));
    ZtDArray<int> swaps;
    swaps.setSizeFill(5, 0);
    // Without the swap the last triangle would be (2,3,4), the whole left half of the diamond. The
    // second quadrant's probe would then report 4 as well as 3.
    swaps.items[3] = 1;
    auto* mesh = new ZagTMesh;
    mesh->setVertices(vs, swaps);
    // Normal k belongs to the triangle that vertex k completes, so the first triangle reports 2.
    // The marks are written after setVertices and tell the triangles apart, as they share one
    // element index.
    for (int i = 0; i < mesh->faceNormals.count; ++i)
        mesh->faceNormals.items[i] = ZtPoint(static_cast<float>(i), 0, 0);  // marks
    fb.b1->addElement(mesh);
    struct Case {
        const char* what;
        float x, y;  // the probe, in eye units at depth 5
        std::vector<int> triangles;
    };
    const Case cases[] = {
        {"first quadrant", 0.3f, 0.3f, {2}},
        {"second quadrant", -0.1f, 0.5f, {3}},
        {"third quadrant", -0.3f, -0.3f, {4}},
        {"fourth quadrant is open", 0.3f, -0.3f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Division by the depth of 5 gives the screen position: 0.3 becomes 0.06. The rectangle's
        // 0.001 each way is 0.005 in eye units, too small to reach a neighbouring quadrant.
        const float x = c.x / 5, y = c.y / 5;
        Hits hits = run({x - 0.001f, y - 0.001f, x + 0.001f, y + 0.001f});
        ASSERT_EQ(hits.faces.size(), c.triangles.size());
        for (size_t k = 0; k < c.triangles.size(); ++k) {
            EXPECT_EQ(hits.faces[k].element, mesh);
            EXPECT_EQ(hits.faces[k].elementIndex, 0);
            EXPECT_EQ(hits.faces[k].normal.x, static_cast<float>(c.triangles[k]));
        }
    }
}

TEST_F(ZagSceneHitTestTest, LinesBySegment) {
    struct Case {
        const char* what;
        std::vector<ZtPoint> points;
        Rect rect;
        bool hit;
    };
    // As with polygons, an end beyond the far plane drops the segment and the near plane cuts it.
    // In the last case the first segment stays at x = -4 / 5 = -0.8, and the second runs from
    // (-0.8, 0.6) to the rectangle's centre, so a test of the first segment alone would miss.
    const Case cases[] = {
        {"ahead, across the rectangle", {{-1, 0, -5}, {1, 0, -5}}, Everything, true},
        {"ahead, beside the rectangle", {{-1, 0, -5}, {1, 0, -5}}, {-1, 0.5f, 1, 1}, false},
        {"one end beyond the far plane", {{-1, 0, -5}, {1, 0, -20}}, Everything, false},
        {"both ends behind the near plane", {{0, 0, -0.5f}, {1, 0, 0.5f}}, Everything, false},
        {"crossing the near plane, rectangle on the visible part",
         {{0, -1, -5}, {0, -1, 2}},
         {-0.1f, -0.5f, 0.1f, -0.3f},
         true},
        {"crossing the near plane, rectangle off the visible part",
         {{0, -1, -5}, {0, -1, 2}},
         {-0.1f, 0.3f, 0.1f, 0.5f},
         false},
        {"only the second segment inside",
         {{-4, 4, -5}, {-4, 3, -5}, {0, 0, -5}},
         {-0.1f, -0.1f, 0.1f, 0.1f},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FourBodyModel model;
        ZagAnim a(&model.model, nullptr, nullptr, 0);
        ZtDArray<ZagVertex*> vs;
        for (const ZtPoint& p : c.points) {
            vs.append(new ZagVertex(p));
            model.b1->vertices.append(vs.items[vs.count - 1]);
        }
        auto* l = new ZagLine;
        l->setVertices(vs);
        model.b1->addElement(l);
        Hits hits = run(a, c.rect);
        ASSERT_EQ(hits.faces.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(hits.faces[0].element, l);
            EXPECT_EQ(hits.faces[0].normal, ZtPoint(0, 0, 0));
            EXPECT_LE(hits.faces[0].point.z, -1 + 1e-4f);
        }
    }
}

// --- The box pre-test, box display and bones

TEST_F(ZagSceneHitTestTest, BoxThatMissesSparesTheElementsButNotBonesOrChildren) {
    // It reaches 0.2 each way on screen and would be hit at the view centre if the body's box were
    // not asked first.
    square(fb.b1, 0, 0, -5);
    // A stale box far to the left: the elements are not looked at.
    fb.b1->minX = -40, fb.b1->maxX = -30;
    fb.b1->minY = -1, fb.b1->maxY = 1;
    fb.b1->minZ = -6, fb.b1->maxZ = -4;
    // Marked valid, so the wrong box is used as it stands. Its right side is at -30 / 6 = -5 or
    // farther left on screen.
    fb.b1->boundsValid = true;
    ZagPolygon* child = square(fb.b2, 0, 0, -6);
    struct Case {
        const char* what;
        bool effects;
        int displayMode;
        bool bodyHit;
    };
    // Effect vertices make the body's elements be tested whatever its box says. Box display takes
    // precedence, since there the box itself is what is tested.
    const Case cases[] = {
        {"no effect vertices", false, 0, false},
        {"effect vertices skip the box", true, 0, true},
        {"effect vertices shown as boxes", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fb.b1->effectVertices.setSize(0);
        if (c.effects)
            fb.b1->effectVertices.append({ZtPoint(), ZtPoint(), fb.b1->vertices.items[0]});
        anim.display.displayMode = c.displayMode;
        Hits hits = run({-0.01f, -0.01f, 0.01f, 0.01f}, true, true);
        std::vector<ZagBody*> faceBodies, vertexBodies;
        for (const auto& h : hits.faces)
            faceBodies.push_back(h.body);
        for (const auto& h : hits.vertices)
            vertexBodies.push_back(h.body);
        if (c.displayMode == 2) {
            // The child's box, not its elements.
            ASSERT_FALSE(hits.faces.empty());
            for (const auto& h : hits.faces) {
                EXPECT_EQ(h.body, fb.b2);
                EXPECT_EQ(h.element, nullptr);
            }
            EXPECT_TRUE(hits.vertices.empty());
            continue;
        }
        std::vector<ZagBody*> want = {fb.b2};
        // At the front, as a body is reported before its children.
        if (c.bodyHit)
            want.insert(want.begin(), fb.b1);
        EXPECT_EQ(faceBodies, want);
        EXPECT_EQ(hits.faces.back().element, child);
        // The square's corners lie outside the small rectangle.
        EXPECT_TRUE(vertexBodies.empty());
    }
    anim.display.displayMode = 0;
    // Needed for the next part: with effect vertices left in place the box would not be asked, and
    // b1's square would be hit as well.
    fb.b1->effectVertices.setSize(0);

    // The bones of the body whose box missed are still tested.
    fb.b1->bones.append(ZagBone(ZtPoint(0, -1, -5), ZtPoint(0, 1, -5)));
    fb.b1->bones.items[0].rebuild();
    anim.setBonesShown(true, false);
    Hits hits = run({-0.01f, -0.01f, 0.01f, 0.01f});
    // How often the bone reports is left open: all hits but the last must be the bone's, with no
    // element, index -1 and no polygon.
    ASSERT_GE(hits.faces.size(), 2u);
    for (size_t k = 0; k + 1 < hits.faces.size(); ++k) {
        EXPECT_EQ(hits.faces[k].body, fb.b1);
        EXPECT_EQ(hits.faces[k].element, nullptr);
        EXPECT_EQ(hits.faces[k].elementIndex, -1);
        EXPECT_TRUE(hits.polygons[k].empty());
    }
    EXPECT_EQ(hits.faces.back().element, child);
    // Bones are not tested while the animation hides them.
    anim.setBonesShown(false, false);
    EXPECT_EQ(run({-0.01f, -0.01f, 0.01f, 0.01f}).faces.size(), 1u);
}

TEST_F(ZagSceneHitTestTest, BoxDisplayReportsTheBoxFaces) {
    square(fb.b1, 0, 0, -5);
    fb.b1->minX = -1, fb.b1->maxX = 1;
    fb.b1->minY = -1, fb.b1->maxY = 1;
    fb.b1->minZ = -6, fb.b1->maxZ = -4;
    fb.b1->boundsValid = true;
    anim.setDisplayMode(2, false);
    // The side faces are too far out to count: x = 1 at depth 6 is 0.167 on screen. Without
    // culling the far face is kept although it looks away from the eye, and it comes first because
    // the faces aren't sorted by depth. The square at -5 gets no report of its own.
    Hits hits = run({-0.01f, -0.01f, 0.01f, 0.01f}, true, true);
    // Only the far and near faces cover the view centre, in face order.
    ASSERT_EQ(hits.faces.size(), 2u);
    EXPECT_EQ(hits.faces[0].normal, ZtPoint(0, 0, -1));
    EXPECT_NEAR(hits.faces[0].point.z, -6, 1e-4);
    EXPECT_NEAR(hits.faces[0].depth, ndcDepth(-6), 1e-5);
    EXPECT_EQ(hits.faces[1].normal, ZtPoint(0, 0, 1));
    EXPECT_NEAR(hits.faces[1].point.z, -4, 1e-4);
    EXPECT_NEAR(hits.faces[1].depth, ndcDepth(-4), 1e-5);
    for (const auto& h : hits.faces) {
        EXPECT_EQ(h.element, nullptr);
        EXPECT_EQ(h.elementIndex, -1);
        // The point is the first clipped corner: on the rectangle's edge.
        EXPECT_NEAR(std::fabs(h.point.x) / -h.point.z, 0.01f, 1e-4);
    }
    EXPECT_TRUE(hits.vertices.empty());
    // Without a face callback nothing is reported, bones neither.
    anim.setBonesShown(true, false);
    // The whole window this time, so the square's corners at 0.2 lie inside it and the empty
    // result comes from the box display, not from the rectangle.
    EXPECT_TRUE(run({-1, -1, 1, 1}, false, true).vertices.empty());
}

// --- Vertices

TEST_F(ZagSceneHitTestTest, VertexHitsIgnoreDepth) {
    struct Case {
        const char* what;
        ZtPoint at;
        Rect rect;
        bool hit;
        float depth;
    };
    // A vertex isn't clipped, so its depth may leave the range of -1 to 1: (220/9 - 20/9) / 20 =
    // 1.11 at z = -20, and -3.22 at z = -0.5. At or behind the eye the division is of no use. Such
    // a vertex counts as lying at the view centre with depth -2, whatever its x and y: (3, 3, 2)
    // would divide to -1.5, yet the rectangle about 0 finds it.
    const Case cases[] = {
        {"ahead, inside", {0.5f, 0.5f, -5}, {0, 0, 0.5f, 0.5f}, true, ndcDepth(-5)},
        {"ahead, outside", {0.5f, 0.5f, -5}, {0.2f, 0.2f, 0.5f, 0.5f}, false, 0},
        {"beyond the far plane", {0, 0, -20}, {-0.1f, -0.1f, 0.1f, 0.1f}, true, ndcDepth(-20)},
        {"before the near plane", {0, 0, -0.5f}, {-0.1f, -0.1f, 0.1f, 0.1f}, true, ndcDepth(-0.5f)},
        {"behind the eye, rectangle on the centre",
         {3, 3, 2},
         {-0.1f, -0.1f, 0.1f, 0.1f},
         true,
         -2},
        {"behind the eye, rectangle off the centre", {3, 3, 2}, {0.1f, 0.1f, 0.2f, 0.2f}, false, 0},
        {"at the eye", {0, 0, 0}, {-0.1f, -0.1f, 0.1f, 0.1f}, true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FourBodyModel model;
        ZagAnim a(&model.model, nullptr, nullptr, 0);
        ZagVertex* v = new ZagVertex(c.at);
        model.b1->vertices.append(v);
        // A box around everything, so that the box pre-test passes.
        ZagBody* b = model.b1;
        b->minX = b->minY = b->minZ = -100;
        b->maxX = b->maxY = b->maxZ = 100;
        b->boundsValid = true;
        Hits hits = run(a, c.rect, false, true);
        EXPECT_TRUE(hits.faces.empty());
        ASSERT_EQ(hits.vertices.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(hits.vertices[0].animation, &a);
            EXPECT_EQ(hits.vertices[0].body, model.b1);
            EXPECT_EQ(hits.vertices[0].vertex, v);
            EXPECT_NEAR(hits.vertices[0].depth, c.depth, 1e-5);
        }
    }
}

TEST_F(ZagSceneHitTestTest, VerticesComeInVertexOrderAfterTheFaces) {
    ZagPolygon* poly = square(fb.b1, 0, 0, -5, 0.5f);
    (void)poly;
    Hits hits = run(Everything, true, true);
    ASSERT_EQ(hits.faces.size(), 1u);
    ASSERT_EQ(hits.vertices.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(hits.vertices[k].vertex, fb.b1->vertices.items[k]);
}

// --- The walk over bodies and animations

TEST_F(ZagSceneHitTestTest, HighlightedBodiesAreSkippedUnlessAskedTheirChildrenNot) {
    square(fb.b1, 0, 0, -5);
    square(fb.b2, 0, 0, -6);
    anim.highlightBody(1);
    auto bodiesHit = [&](bool includeHighlighted) {
        std::vector<ZagBody*> bodies;
        // The range binds to a member of the temporary Hits, which keeps the whole object alive
        // for the loop. Going through a function that returns a reference would not.
        for (const auto& h : run(anim, Everything, true, false, false, includeHighlighted).faces)
            bodies.push_back(h.body);
        return bodies;
    };
    // b2 hangs below the highlighted b1 and is still reached: the skip concerns the body's own
    // faces, not the walk.
    EXPECT_EQ(bodiesHit(false), std::vector<ZagBody*>({fb.b2}));
    EXPECT_EQ(bodiesHit(true), std::vector<ZagBody*>({fb.b1, fb.b2}));
}

TEST_F(ZagSceneHitTestTest, AnimationSwitchesAndChildren) {
    square(fb.b1, 0, 0, -5);
    FourBodyModel childModel;
    square(childModel.b5, 0, 0, -7);
    ZagAnim child(&childModel.model, nullptr, nullptr, 0);
    // anim belongs to the fixture and outlives child, so child is removed again at the end.
    anim.addChild(&child);
    auto animsHit = [&](bool checkPickable = true) {
        std::vector<ZagAnim*> anims;
        for (const auto& h : run(anim, Everything, true, false, false, false, checkPickable).faces)
            anims.push_back(h.animation);
        return anims;
    };
    const std::vector<ZagAnim*> both = {&anim, &child};
    EXPECT_EQ(animsHit(), both);

    // Each switch is put back before the next one is tried. pickable covers the animation alone
    // and can be ignored by the caller, while hidden also takes away the children: with anim
    // hidden, child isn't found although its own flag is off.
    anim.pickable = false;
    EXPECT_EQ(animsHit(), std::vector<ZagAnim*>({&child}));
    EXPECT_EQ(animsHit(false), both);
    anim.pickable = true;

    child.hidden = true;
    EXPECT_EQ(animsHit(), std::vector<ZagAnim*>({&anim}));
    anim.hidden = true;
    child.hidden = false;
    EXPECT_TRUE(animsHit().empty());
    anim.hidden = false;

    // Neither skin nor bones: no body of the animation is tested.
    anim.skinShown = false;
    EXPECT_EQ(animsHit(), std::vector<ZagAnim*>({&child}));
    anim.skinShown = true;

    // The animation's transform moves what it shows.
    anim.transform = translation(10, 0, 0);
    // Relative to the parent: 10 - 10 puts the child back at the view centre. The parent's square
    // is at 10 / 5 = 2, so its rectangle lies outside the window's -1 to 1, and the test takes it
    // all the same.
    child.transform = translation(-10, 0, 0);
    Hits hits = run({1.9f, -0.1f, 2.1f, 0.1f});
    ASSERT_EQ(hits.faces.size(), 1u);
    EXPECT_EQ(hits.faces[0].animation, &anim);
    // The hit point is in the body's own coordinates, so the shift by 10 doesn't show in it.
    EXPECT_NEAR(hits.faces[0].point.x, 0, 1e-4);
    hits = run({-0.1f, -0.1f, 0.1f, 0.1f});
    ASSERT_EQ(hits.faces.size(), 1u);
    EXPECT_EQ(hits.faces[0].animation, &child);
    anim.removeChild(&child);
}

TEST_F(ZagSceneHitTestTest, ChildOnABodyUsesThatBodysMatrix) {
    // The carrier brings the depth: the child's square has z = 0 in its own body and would be at
    // the eye without this matrix.
    fb.b1->setRestLocal(translation(0, 0, -5));
    FourBodyModel childModel;
    square(childModel.b1, 0, 0, 0);  // at the carrying body's origin
    ZagAnim child(&childModel.model, nullptr, nullptr, 0);
    anim.addChildToBody(1, &child);
    Hits hits = run({-0.1f, -0.1f, 0.1f, 0.1f});
    ASSERT_EQ(hits.faces.size(), 1u);
    EXPECT_EQ(hits.faces[0].animation, &child);
    EXPECT_NEAR(hits.faces[0].depth, ndcDepth(-5), 1e-5);
    EXPECT_NEAR(hits.faces[0].point.z, 0, 1e-4);
    // A highlighted carrier is skipped, what it carries is not.
    anim.highlightBody(1);
    EXPECT_EQ(run({-0.1f, -0.1f, 0.1f, 0.1f}).faces.size(), 1u);
    anim.removeChild(&child);
}

TEST_F(ZagSceneHitTestTest, BodiesArePosedByTheirBodyMapsAndScaled) {
    ZaLockableMapping mapping;
    mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(1, {{1, 1}})));
    ZaMotion motion;
    vtest::fillFrames(motion, {1, 2});
    // mapping and motion are locals but anim isn't, so both pointers are set back to null before
    // the test ends.
    anim.setBodyMaps(&mapping);
    anim.setFrames(&motion);
    fb.b1->setRestLocal(translation(0, 0, -5));
    square(fb.b1, 0, 0, 0, 0.1f);
    // Returns the depth of a single hit, or -9 where there is none or more than one. No depth
    // expected here comes near -9.
    auto centreX = [&](Rect r) {
        Hits hits = run(r);
        return hits.faces.size() == 1 ? hits.faces[0].depth : -9.0f;
    };
    // Frame 2 moves body 1 by 2 along x: 0.4 on the screen.
    anim.setCurrentFrame(2);
    EXPECT_NEAR(centreX({0.39f, -0.01f, 0.41f, 0.01f}), ndcDepth(-5), 1e-5);
    EXPECT_EQ(centreX({-0.01f, -0.01f, 0.01f, 0.01f}), -9.0f);
    // A frame number without values: the bodies are not tested.
    anim.setCurrentFrame(7);
    EXPECT_TRUE(run(Everything).faces.empty());
    // The body's scale: the square of half-size 0.1 grows to 0.5.
    anim.setFrames(nullptr);
    fb.b1->setScale(5);
    // Scaled, 0.5 / 5 reaches 0.1 on screen, which covers the rectangle; unscaled, 0.1 / 5 = 0.02
    // falls short of it.
    EXPECT_EQ(run({0.09f, 0.09f, 0.095f, 0.095f}).faces.size(), 1u);
    fb.b1->setScale(1);
    EXPECT_TRUE(run({0.09f, 0.09f, 0.095f, 0.095f}).faces.empty());
    anim.setBodyMaps(nullptr);
}

TEST_F(ZagSceneHitTestTest, MirroredBodyKeepsTheVisibleSide) {
    square(fb.b1, 0, 0, 5);  // mirrored to z = -5 by the body's matrix
    ZtCoordSystem mirror;
    mirror.setDiagonal(1);
    mirror[10] = -1;
    fb.b1->setRestLocal(mirror);
    // b2 inherits the mirror from b1, so its floor runs from z = -5 to z = 2 behind the eye, and
    // the near plane is at z = 1 in the body. The mirror swaps the sides of that plane: the
    // visible part has the larger z here, where without it the visible part has the smaller. The
    // square of b1 ends at 0.2 and misses the rectangle.
    polygon(fb.b2, {{-1, -1, 5}, {1, -1, 5}, {1, -1, -2}, {-1, -1, -2}});
    Hits hits = run({-0.1f, -0.5f, 0.1f, -0.3f});
    ASSERT_EQ(hits.faces.size(), 1u);
    EXPECT_EQ(hits.faces[0].body, fb.b2);
    EXPECT_GE(hits.faces[0].point.z, 1 - 1e-4f);
}

TEST_F(ZagSceneHitTestTest, DegenerateProjectionReportsNothingNonFinite) {
    square(fb.b1, 0, 0, -5);
    fb.b1->bones.append(ZagBone(ZtPoint(0, -1, -5), ZtPoint(0, 1, -5)));
    fb.b1->bones.items[0].rebuild();
    anim.setBonesShown(true, false);
    // Mode 0 takes the elements through the bad matrices, mode 2 the boxes.
    for (int mode : {0, 2}) {
        anim.setDisplayMode(mode, false);
        ZtCoordSystem flat = projection();
        // Elements 0, 4, 8 and 12 are the first row, so clip x is 0 for each point and the matrix
        // has no inverse. With the zero matrix w is 0 too, and a division by it would give an
        // infinity or NaN.
        flat[0] = flat[4] = flat[8] = flat[12] = 0;  // x collapses
        ZtCoordSystem zero;
        zero.setDiagonal(0);
        for (const ZtCoordSystem& m : {flat, zero}) {
            Hits hits = run(anim, Everything, true, true, false, false, true, m);
            // Whether anything is hit is left open; what is reported has to be finite.
            for (const auto& h : hits.faces) {
                EXPECT_TRUE(finite(h.point));
                EXPECT_TRUE(std::isfinite(h.depth));
            }
            for (const auto& h : hits.vertices)
                EXPECT_TRUE(std::isfinite(h.depth));
        }
    }
}

}  // namespace
