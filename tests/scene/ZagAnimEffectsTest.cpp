// The animated model's vertex effects on one body: evaluation of a range of
// effect records for a frame, the nearest vertex, the closest point of the
// faces as triangle weights and back, and the display switch that returns
// every effect vertex to its base.
#include "scene/ZagAnim.h"

#include "drawing/ZagPolygon.h"
#include "drawing/ZagVertex.h"
#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vtest::FourBodyModel;

void expectNearPoint(const ZtPoint& got, const ZtPoint& want, const char* what) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-5) << what << ", coordinate " << k;
}

// Body 1 moves along x by sysvar 1 and carries the triangle (0, 0, 0),
// (2, 0, 0), (0, 2, 0), each corner fully flexed (a flexed vertex stays
// where the body's motion would take it from: a move of +2 puts it 2
// back), and a plain vertex at (-1.5, 0, 0) that no effect moves. Body 2
// under it carries one flexed vertex; body 2 turns about z by sysvar 2.
class ZagAnimEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(1, {{1, 1}})));
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(2, {{6, 2}})));
        corners[0] = flexed(fb.b1, ZtPoint(0, 0, 0));
        corners[1] = flexed(fb.b1, ZtPoint(2, 0, 0));
        corners[2] = flexed(fb.b1, ZtPoint(0, 2, 0));
        plain = new ZagVertex(ZtPoint(-1.5f, 0, 0));
        fb.b1->vertices.append(plain);
        auto* triangle = new ZagPolygon;
        triangle->setVertices(corners, 3);
        fb.b1->addElement(triangle);
        fb.b1->rebuildEffectVertices();
        lower = flexed(fb.b2, ZtPoint(1, 0, 0));
        fb.b2->rebuildEffectVertices();
        anim.setModel(&fb.model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
        moved.values.items[0] = 2;
        moved.values.items[1] = static_cast<float>(M_PI / 2);
    }

    static ZagVertex* flexed(ZagBody* body, const ZtPoint& p) {
        auto* v = new ZagVertex(p);
        v->setNormal(ZtPoint(0, 0, 1));
        v->addEffect(new ZagVertexFlexEffect(1));
        body->vertices.append(v);
        return v;
    }

    FourBodyModel fb;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;
    ZagVertex* corners[3] = {nullptr, nullptr, nullptr};
    ZagVertex* plain = nullptr;
    ZagVertex* lower = nullptr;
    ZaFrame moved{1, 2};  // body 1 moved by 2 along x, body 2 turned a quarter
};

}  // namespace

TEST_F(ZagAnimEffectsTest, ARangeOfEffectRecordsIsEvaluatedForTheFrame) {
    struct Case {
        const char* what;
        const ZaFrame* frame;
        int start, count;
        ZtPoint first, second, third;
    };
    const Case cases[] = {
        {"every record, moved", &moved, 0, 3, {-2, 0, 0}, {0, 0, 0}, {-2, 2, 0}},
        {"the second record only", &moved, 1, 1, {0, 0, 0}, {0, 0, 0}, {0, 2, 0}},
        {"a range past the end stops at it", &moved, 2, 5, {0, 0, 0}, {2, 0, 0}, {-2, 2, 0}},
        {"no frame: the rest pose, no flex", nullptr, 0, 3, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fb.b1->resetAllEffectVertices();
        anim.evaluateBodyEffects(fb.b1, c.frame, c.start, c.count);
        expectNearPoint(*corners[0], c.first, "first corner");
        expectNearPoint(*corners[1], c.second, "second corner");
        expectNearPoint(*corners[2], c.third, "third corner");
        expectNearPoint(*plain, ZtPoint(-1.5f, 0, 0), "the vertex without effects");
    }

    // The whole model is posed first: body 2 under body 1 follows the frame.
    anim.evaluateAllBodyEffects(fb.b1, &moved);
    ZtPoint lowerOrigin;
    ZtCoordSystem::transformPoint(lowerOrigin, ZtPoint(), fb.b2->posedWorld);
    expectNearPoint(lowerOrigin, ZtPoint(2, 0, 0), "body 2 posed");
    expectNearPoint(*lower, ZtPoint(1, 0, 0), "body 2's own vertices are not evaluated");

    // One record: its vertex's position after that record alone.
    struct PositionCase {
        const char* what;
        ZagBody* body;
        const ZaFrame* frame;
        int index;
        bool found;
        ZtPoint position;
    };
    const PositionCase positions[] = {
        {"body 1, third record, moved", fb.b1, &moved, 2, true, {-2, 2, 0}},
        {"body 1, first record, at rest", fb.b1, nullptr, 0, true, {0, 0, 0}},
        {"body 2's flex turns the vertex back", fb.b2, &moved, 0, true, {0, -1, 0}},
        {"an index past the records", fb.b1, &moved, 3, false, {9, 9, 9}},
        {"a negative index", fb.b1, &moved, -1, false, {9, 9, 9}},
        {"a body without records", fb.b5, &moved, 0, false, {9, 9, 9}},
    };
    for (const PositionCase& c : positions) {
        SCOPED_TRACE(c.what);
        ZtPoint out(9, 9, 9);
        EXPECT_EQ(anim.effectVertexPosition(out, c.frame, c.body, c.index), c.found);
        expectNearPoint(out, c.position, "position");
    }
}

TEST_F(ZagAnimEffectsTest, NearestVertexAfterTheEffects) {
    struct Case {
        const char* what;
        ZtPoint p;
        const ZaFrame* frame;
        bool plainNearest;  // else the first corner
    };
    // The first corner and the plain vertex lie 0.75 either side of
    // (-0.75, 0, 0) at rest: the first of the two in the vertex list wins.
    const Case cases[] = {
        {"at rest the plain vertex is nearer", {-2, 0, 0}, nullptr, true},
        {"moved, the flexed corner lands on the point", {-2, 0, 0}, &moved, false},
        {"a tie goes to the earlier vertex", {-0.75f, 0, 0}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(anim.nearestVertex(c.p, fb.b1, c.frame), c.plainNearest ? plain : corners[0]);
    }
    EXPECT_EQ(anim.nearestVertex(ZtPoint(), fb.b5, &moved), nullptr);
    EXPECT_EQ(anim.nearestVertex(ZtPoint(), nullptr, &moved), nullptr);
}

TEST_F(ZagAnimEffectsTest, ClosestPointWeightsAndBack) {
    struct Case {
        const char* what;
        ZtPoint p;
        const ZaFrame* frame;
        ZtPoint weights;
        float side;
    };
    const Case cases[] = {
        {"above the triangle at rest", {0.5f, 0.5f, 1}, nullptr, {0.5f, 0.25f, 0.25f}, 1},
        {"below the moved triangle", {-1.5f, 0.5f, -1}, &moved, {0.5f, 0.25f, 0.25f}, -1},
        {"at a corner", {2, 0, 0}, nullptr, {0, 1, 0}, 0},
        {"outside an edge: the nearest edge point", {1, -3, 0}, nullptr, {0.5f, 0.5f, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a frame the positions are what the last evaluation left.
        fb.b1->resetAllEffectVertices();
        ZagVertex* triangle[3] = {plain, plain, plain};
        ZtPoint weights;
        float side = 7;
        anim.closestPointWeights(triangle, weights, side, c.p, fb.b1, c.frame);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(triangle[k], corners[k]) << k;
        expectNearPoint(weights, c.weights, "weights");
        EXPECT_NEAR(side, c.side, 1e-5);

        ZtPoint back;
        anim.pointFromWeights(back, fb.b1, c.frame, triangle, weights);
        ZtPoint onFace = c.p;
        if (c.side != 0)
            onFace.z = 0;
        if (c.p.y < 0)
            onFace.y = 0;
        expectNearPoint(back, onFace, "point from the weights");
    }

    // Weights taken at rest follow the skin into the moved pose.
    fb.b1->resetAllEffectVertices();
    ZagVertex* triangle[3];
    ZtPoint weights;
    float side = 0;
    anim.closestPointWeights(triangle, weights, side, ZtPoint(0.5f, 0.5f, 1), fb.b1, nullptr);
    ZtPoint there;
    anim.pointFromWeights(there, fb.b1, &moved, triangle, weights);
    expectNearPoint(there, ZtPoint(-1.5f, 0.5f, 0), "the same skin point moved");
    // Without a frame the positions stay as the moved evaluation left them.
    anim.pointFromWeights(there, fb.b1, nullptr, triangle, weights);
    expectNearPoint(there, ZtPoint(-1.5f, 0.5f, 0), "no frame, no evaluation");

    // A body without faces gives no triangle, so nothing to weigh.
    ZagVertex* none[3] = {plain, plain, plain};
    weights = ZtPoint(5, 5, 5);
    side = 5;
    anim.closestPointWeights(none, weights, side, ZtPoint(1, 1, 1), fb.b2, &moved);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(none[k], nullptr) << k;
    expectNearPoint(weights, ZtPoint(), "weights without faces");
    EXPECT_EQ(side, 0);
    ZtPoint out(5, 5, 5);
    anim.pointFromWeights(out, fb.b2, &moved, none, weights);
    expectNearPoint(out, ZtPoint(), "point without a triangle");
}

TEST_F(ZagAnimEffectsTest, SwitchingEffectsOffReturnsEveryEffectVertexToItsBase) {
    // A child animation with a model of its own, also flexed off its base.
    FourBodyModel childModel;
    ZagVertex* childVertex = flexed(childModel.b1, ZtPoint(3, 0, 0));
    childModel.b1->rebuildEffectVertices();
    ZagAnim child;
    child.setModel(&childModel.model);
    child.setBodyMaps(&mapping);
    child.setFrames(&motion);
    anim.addChild(&child);

    struct Case {
        const char* what;
        bool recursive;
        bool childBack;
    };
    const Case cases[] = {
        {"this animation only", false, false},
        {"the whole tree", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        anim.setVertexEffects(true, true);
        anim.evaluateAllEffects(&moved);
        child.evaluateAllEffects(&moved);
        expectNearPoint(*corners[1], ZtPoint(0, 0, 0), "moved before the switch");
        expectNearPoint(*lower, ZtPoint(0, -1, 0), "moved before the switch");
        anim.setVertexEffects(false, c.recursive);
        EXPECT_FALSE(anim.display.vertexEffects);
        EXPECT_EQ(child.display.vertexEffects, !c.recursive);
        for (int k = 0; k < 3; ++k)
            expectNearPoint(*corners[k], fb.b1->effectVertices.items[k].basePosition, "corner");
        expectNearPoint(*lower, ZtPoint(1, 0, 0), "body 2's vertex");
        expectNearPoint(*plain, ZtPoint(-1.5f, 0, 0), "the vertex without effects");
        expectNearPoint(*childVertex, c.childBack ? ZtPoint(3, 0, 0) : ZtPoint(1, 0, 0),
                        "the child's vertex");
    }
    anim.removeChild(&child);
}
