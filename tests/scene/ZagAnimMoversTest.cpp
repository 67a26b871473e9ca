// Movable bodies and root-motion transforms of the animated model, without
// GL: root and top movers (a pelvis under a still hips body), the movers of
// a body, the lists over an animation tree, the full-freedom queries, and
// the transforms of the root movers' motion written back into the frames.
#include "scene/ZagAnim.h"

#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using vtest::expectNearMatrix;
using vtest::expectNearPoint;
using vtest::product;
using vtest::shifted;
using vtest::turnZ;

std::vector<int> idsOf(const ZtList<ZagBody*>& list) {
    std::vector<int> ids;
    for (ZagBody* b : list.items())
        ids.push_back(b->id());
    return ids;
}

// Root 0; hips 1 (no body map) under it; pelvis 2 under the hips with all
// six freedoms (sysvars 1-6: x, y, z, then turns about z, y, x); thighs 3
// and 4 under the pelvis turning about x (7, 8); left foot 5 under thigh 3
// at (0, -1, 0), still; a prop 6 under the root, still, with nothing below.
struct Skeleton {
    ZagModel model;
    ZagBody *root, *hips, *pelvis, *thighL, *thighR, *footL, *prop;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;

    Skeleton() {
        root = model.addBody(nullptr, 0);
        hips = model.addBody(root, 1);
        pelvis = model.addBody(hips, 2);
        thighL = model.addBody(pelvis, 3);
        thighR = model.addBody(pelvis, 4);
        footL = model.addBody(thighL, 5);
        prop = model.addBody(root, 6);
        pelvis->setName("pelvis");
        prop->setName("prop");
        footL->setRestLocal(shifted(0, -1, 0));
        addMap(2, {{1, 1}, {2, 2}, {3, 3}, {6, 4}, {5, 5}, {4, 6}});
        addMap(3, {{4, 7}});
        addMap(4, {{4, 8}});
        // Frame n: the pelvis at (n, 2n, -n) turned 0.1 n about z; the left
        // thigh turned 0.05 n about x.
        for (int n = 1; n <= 8; ++n) {
            ZaFrame f(n, 8);
            f.setValue(1, static_cast<float>(n));
            f.setValue(2, 2.0f * n);
            f.setValue(3, -1.0f * n);
            f.setValue(4, 0.1f * n);
            f.setValue(7, 0.05f * n);
            motion.appendFrame(f);
        }
        anim.setModel(&model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
    }
    void addMap(int bodyId, std::initializer_list<std::pair<int, int>> codes) {
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(bodyId, codes)));
    }
    ZtCoordSystem rootMatrix(const ZagBody* b, int n) const {
        ZtCoordSystem m;
        ZagAnim::bodyRootMatrix(m, motion.findFrame(n), &mapping, b);
        return m;
    }
    float value(int n, int sysVar) const { return motion.findFrame(n)->value(sysVar); }
};

TEST(ZagAnimMoversTest, RootAndTopMoversOfTheSkeleton) {
    Skeleton s;
    EXPECT_EQ(idsOf(s.anim.rootMovers()), std::vector<int>({2}));
    EXPECT_EQ(idsOf(s.anim.topMovers(false)), std::vector<int>({2, 6}));
    EXPECT_EQ(s.anim.numRootMovers(), 1);
    EXPECT_EQ(s.anim.firstTopMover(), s.pelvis);
    struct Case {
        const char* what;
        const ZagBody* body;
        const ZagBody* top;
        const ZagBody* rootMover;
    } cases[] = {
        {"a foot below the pelvis", s.footL, s.pelvis, s.pelvis},
        {"the pelvis itself", s.pelvis, s.pelvis, s.pelvis},
        {"the still hips above it", s.hips, nullptr, nullptr},
        {"a still prop is a top mover only", s.prop, s.prop, nullptr},
        {"no body", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.anim.topMoverOf(c.body), c.top);
        EXPECT_EQ(s.anim.rootMoverOf(c.body), c.rootMover);
    }

    // A highlighted pelvis gives way to the thighs below it.
    s.anim.highlightBody(2);
    EXPECT_EQ(idsOf(s.anim.topMovers(true)), std::vector<int>({3, 4, 6}));
    EXPECT_EQ(idsOf(s.anim.topMovers(false)), std::vector<int>({2, 6}));
    s.anim.unhighlightBody(2);

    // Without body maps nothing moves: the root's children are the tops.
    s.anim.setBodyMaps(nullptr);
    EXPECT_EQ(s.anim.numRootMovers(), 0);
    EXPECT_EQ(idsOf(s.anim.rootMovers()), std::vector<int>());
    EXPECT_EQ(idsOf(s.anim.topMovers(false)), std::vector<int>({1, 6}));
    // Without a model there is nothing at all.
    ZagAnim empty;
    EXPECT_EQ(empty.topMovers(false).count(), 0);
    EXPECT_EQ(empty.firstTopMover(), nullptr);
    EXPECT_FALSE(empty.hasTopMoversInTree());
}

TEST(ZagAnimMoversTest, FullFreedomQueries) {
    Skeleton s;
    EXPECT_TRUE(s.anim.rootMoverTranslatesFully(s.footL));
    EXPECT_TRUE(s.anim.rootMoverRotatesFully(s.footL));
    EXPECT_FALSE(s.anim.rootMoverTranslatesFully(s.prop));
    EXPECT_TRUE(s.anim.anyTopMoverTranslatesFully());
    EXPECT_TRUE(s.anim.anyTopMoverRotatesFully());
    EXPECT_TRUE(s.anim.anyTreeMoverTranslatesFully());
    EXPECT_TRUE(s.anim.anyTreeMoverRotatesFully());

    // A pelvis that moves along x and y and turns about z only.
    Skeleton partial;
    partial.mapping.removeBodyMap(2);
    partial.addMap(2, {{1, 1}, {2, 2}, {6, 4}});
    partial.anim.setBodyMaps(&partial.mapping);
    EXPECT_FALSE(partial.anim.rootMoverTranslatesFully(partial.footL));
    EXPECT_FALSE(partial.anim.rootMoverRotatesFully(partial.footL));
    EXPECT_FALSE(partial.anim.anyTopMoverTranslatesFully());
    EXPECT_FALSE(partial.anim.anyTreeMoverRotatesFully());
    // Without frames no query holds.
    s.anim.setFrames(nullptr);
    EXPECT_FALSE(s.anim.rootMoverTranslatesFully(s.footL));
    EXPECT_FALSE(s.anim.anyTopMoverRotatesFully());
    EXPECT_FALSE(s.anim.anyTreeMoverTranslatesFully());
}

TEST(ZagAnimMoversTest, ListsOverAnimationTrees) {
    // A top animation with a model and no body maps, carrying the skeleton.
    vtest::FourBodyModel props;
    ZagAnim top;
    top.setModel(&props.model);
    Skeleton s;
    top.addChild(&s.anim);
    ZtList<ZagBody*> bodies;
    ZtList<ZagAnim*> anims;
    top.collectTopMoversInTree(bodies, anims);
    EXPECT_EQ(idsOf(bodies), std::vector<int>({2, 6}));
    EXPECT_EQ(top.numTopMoversInTree(), 2);
    // The second form also takes the top's root children (1 and 5).
    ZtList<ZagBody*> bodies2;
    ZtList<ZagAnim*> anims2;
    top.collectTopMoversInTree(bodies2, anims2, false);
    EXPECT_EQ(idsOf(bodies2), std::vector<int>({1, 5, 2, 6}));
    EXPECT_EQ(*anims2[0], &top);
    EXPECT_EQ(*anims2[2], &s.anim);
    EXPECT_EQ(top.numTopMoversInTree2(), 4);
    EXPECT_TRUE(top.hasTopMoversInTree());

    ZagAnim* anim = nullptr;
    ZagBody* body = nullptr;
    top.firstTopMoverInTree(anim, body);
    EXPECT_EQ(anim, &top);
    EXPECT_EQ(body, props.b1);
    s.anim.firstTopMoverInTree(anim, body);
    EXPECT_EQ(anim, &s.anim);
    EXPECT_EQ(body, s.pelvis);

    // The mean origin of the first form's movers at frame 2: the pelvis at
    // (2, 4, -2) and the prop at the origin.
    ZtPoint origin;
    bool ok = false;
    top.topMoversOriginAtFrame(origin, 2, ok);
    ASSERT_TRUE(ok);
    expectNearPoint(origin, ZtPoint(1, 2, -1));

    // The centre of the movers' boxes (-1..1: their origins) at the current
    // frame, here 3, in the top's space; the excluded names are left out.
    top.setCurrentFrame(3);
    std::set<ZtStr> excluded;
    excluded.insert("prop");
    ZtPoint centre;
    EXPECT_TRUE(top.topMoversCentre(centre, &s.anim, false, &excluded));
    expectNearPoint(centre, ZtPoint(3, 6, -3));
    excluded.insert("pelvis");
    EXPECT_FALSE(top.topMoversCentre(centre, &s.anim, false, &excluded));
    // Seen from the child, with the child moved by its own transform.
    s.anim.setTransform(shifted(10, 0, 0));
    EXPECT_TRUE(top.topMoversCentre(centre, &s.anim, false, nullptr));
    expectNearPoint(centre, ZtPoint(11.5f, 3, -1.5f));
    EXPECT_TRUE(s.anim.topMoversCentre(centre, &s.anim, false, nullptr));
    expectNearPoint(centre, ZtPoint(1.5f, 3, -1.5f));
    top.removeChild(&s.anim);
}

TEST(ZagAnimMoversTest, CentroidOfTheRootMovers) {
    Skeleton s;
    ZtPoint c(7, 7, 7);
    ASSERT_TRUE(s.anim.rootMoversCentroid(3, c));
    expectNearPoint(c, ZtPoint(3, 6, -3));
    // No root mover, or no frame: not found, out untouched.
    c = ZtPoint(7, 7, 7);
    EXPECT_FALSE(s.anim.rootMoversCentroid(20, c));
    s.anim.setBodyMaps(nullptr);
    EXPECT_FALSE(s.anim.rootMoversCentroid(3, c));
    expectNearPoint(c, ZtPoint(7, 7, 7));
    // ... and the operations built on it change nothing.
    const ZaMotion before(s.motion);
    s.anim.setBodyMaps(&s.mapping);
    s.anim.transformRootMoversAboutCentroid(turnZ(1), 1, 8, 20);
    s.anim.offsetRootMovers(&s.motion, 1, 8, 20, 3, {}, nullptr);
    EXPECT_TRUE(s.motion == before);
}

TEST(ZagAnimMoversTest, OffsetsWithAxisMasks) {
    // The centroid moves by (3, 6, -3) from frame 1 to frame 4; applied to
    // a copy of the frames with a mask, each zero byte keeps its axis still.
    struct Case {
        const char* what;
        ZagAxisMask axes;
        ZtPoint shift;
    } cases[] = {
        {"no mask", {}, ZtPoint(3, 6, -3)},
        {"no motion along y", {true, false, true}, ZtPoint(3, 0, -3)},
        {"no motion along z", {true, true, false}, ZtPoint(3, 6, 0)},
        {"x only", {true, false, false}, ZtPoint(3, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Skeleton s;
        ZaMotion other(s.motion);
        const ZaMotion own(s.motion);
        s.anim.offsetRootMovers(&other, 2, 5, 1, 4, c.axes, nullptr);
        EXPECT_TRUE(s.motion == own);
        EXPECT_EQ(s.anim.frames(), &s.motion);
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(n);
            const bool moved = n >= 2 && n <= 5;
            const ZaFrame& f = *other.findFrame(n);
            EXPECT_NEAR(f.value(1), s.value(n, 1) + (moved ? c.shift.x : 0), 1e-4);
            EXPECT_NEAR(f.value(2), s.value(n, 2) + (moved ? c.shift.y : 0), 1e-4);
            EXPECT_NEAR(f.value(3), s.value(n, 3) + (moved ? c.shift.z : 0), 1e-4);
            EXPECT_NEAR(f.value(4), s.value(n, 4), 1e-4);
        }
    }
    // With a body: its own root-matrix translation from frame 1 to 4.
    Skeleton s;
    ZaMotion other(s.motion);
    s.anim.offsetRootMovers(&other, 1, 1, 1, 4, {}, s.footL);
    const ZtPoint d =
        s.rootMatrix(s.footL, 4).translation() - s.rootMatrix(s.footL, 1).translation();
    EXPECT_NEAR(other.findFrame(1)->value(1), 1 + d.x, 1e-4);
    EXPECT_NEAR(other.findFrame(1)->value(2), 2 + d.y, 1e-4);
}

// The other frame set once stood in for the own one under the own frame
// index: frames it numbers differently (a gap, frames past the own last)
// were skipped or missed. It now gets an index of its own for the offset,
// and the own index is back afterwards.
TEST(ZagAnimMoversTest, OffsetsReachEveryFrameOfADifferentlyNumberedSet) {
    Skeleton s;
    ZaMotion other(s.motion);
    other.removeFrame(3, false);
    for (int n = 9; n <= 11; ++n) {
        ZaFrame f(n, 8);
        f.setValue(1, 100.0f);
        other.appendFrame(f);
    }
    const ZaMotion before(other);
    s.anim.offsetRootMovers(&other, 2, 10, 1, 4, {}, nullptr);
    for (int n : {1, 2, 4, 5, 8, 9, 10, 11}) {
        SCOPED_TRACE(n);
        const bool moved = n >= 2 && n <= 10;
        EXPECT_NEAR(other.findFrame(n)->value(1), before.findFrame(n)->value(1) + (moved ? 3 : 0),
                    1e-4);
        EXPECT_NEAR(other.findFrame(n)->value(2), before.findFrame(n)->value(2) + (moved ? 6 : 0),
                    1e-4);
    }
    EXPECT_EQ(other.findFrame(3), nullptr);
    EXPECT_EQ(s.anim.frames(), &s.motion);
    EXPECT_EQ(s.anim.lastFrameNumber(), 8);
    EXPECT_EQ(s.anim.frameByNumber(3), s.motion.findFrame(3));
}

TEST(ZagAnimMoversTest, TransformsOfARootMoversMotion) {
    // Each operation over frames 2..3 against the body frames it promises.
    const ZtCoordSystem m = product(shifted(0.5f, 0, 1), turnZ(0.3f));
    {
        SCOPED_TRACE("transformRootMovers: the pelvis frame becomes m x old");
        Skeleton s;
        const ZtCoordSystem old = s.rootMatrix(s.pelvis, 2);
        s.anim.transformRootMovers(m, 2, 3, true);
        expectNearMatrix(s.rootMatrix(s.pelvis, 2), product(m, old));
    }
    {
        SCOPED_TRACE("about the centroid: the pelvis origin turns in place");
        Skeleton s;
        const ZtCoordSystem old = s.rootMatrix(s.pelvis, 2);
        s.anim.transformRootMoversAboutCentroid(turnZ(0.3f), 2, 2, 2);
        expectNearPoint(s.rootMatrix(s.pelvis, 2).translation(), old.translation());
        s.anim.rotateRootMoverAboutItself(s.footL, turnZ(0.3f), 3, 3, 3);
        expectNearPoint(s.rootMatrix(s.pelvis, 3).translation(), ZtPoint(3, 6, -3));
    }
    {
        SCOPED_TRACE("about a pivot");
        Skeleton s;
        EXPECT_EQ(s.anim.transformRootMoverAbout(s.footL, turnZ(0.5f), ZtPoint(2, 4, -2), 2, 2), 3);
        expectNearPoint(s.rootMatrix(s.pelvis, 2).translation(), ZtPoint(2, 4, -2));
    }
    {
        SCOPED_TRACE("in the body's frame: foot becomes b x m");
        Skeleton s;
        const ZtCoordSystem b = s.rootMatrix(s.footL, 2);
        EXPECT_EQ(s.anim.transformRootMoverInBodyFrame(s.footL, m, 2, 2, 2), 3);
        expectNearMatrix(s.rootMatrix(s.footL, 2), product(b, m));
    }
    {
        SCOPED_TRACE("aligned: the foot at 2 lands on the foot at 6");
        Skeleton s;
        const ZtCoordSystem target = s.rootMatrix(s.footL, 6);
        EXPECT_EQ(s.anim.alignBodyToBody(s.footL, 6, s.footL, 2, 2, 2), 3);
        expectNearMatrix(s.rootMatrix(s.footL, 2), target);
    }
    {
        SCOPED_TRACE("pinned: from after to still processes from");
        Skeleton s;
        const ZtPoint target(5, 5, 5);
        const ZtPoint local(0, 1, 0);
        const ZaFrame four = *s.motion.findFrame(4);
        EXPECT_EQ(s.anim.pinPointToTarget(s.footL, local, target, 3, 1), 4);
        ZtPoint w;
        ZtCoordSystem::transformPoint(w, local, s.rootMatrix(s.footL, 3));
        expectNearPoint(w, target);
        EXPECT_TRUE(*s.motion.findFrame(4) == four);
        EXPECT_EQ(s.anim.pinPointToTarget(s.footL, local, target, 1, 8), -1);
        for (int n = 1; n <= 8; ++n) {
            ZtCoordSystem::transformPoint(w, local, s.rootMatrix(s.footL, n));
            expectNearPoint(w, target);
        }
    }
    {
        SCOPED_TRACE("a body without a root mover: nothing changes");
        Skeleton s;
        const ZaMotion before(s.motion);
        EXPECT_EQ(s.anim.transformRootMoverAbout(s.prop, m, ZtPoint(), 1, 8), -1);
        EXPECT_EQ(s.anim.rotateRootMoverAboutItself(s.prop, m, 1, 8, 2), -1);
        EXPECT_EQ(s.anim.pinPointToTarget(s.prop, ZtPoint(), ZtPoint(), 1, 8), -1);
        EXPECT_EQ(s.anim.transformRootMoverInBodyFrame(s.prop, m, 2, 1, 8), -1);
        EXPECT_EQ(s.anim.alignBodyToBody(s.footL, 2, s.prop, 2, 1, 8), -1);
        EXPECT_TRUE(s.motion == before);
    }
}

TEST(ZagAnimMoversTest, FullRotatorsOnlyAndTheTreeWideTransform) {
    Skeleton s;
    s.mapping.removeBodyMap(2);
    s.addMap(2, {{1, 1}, {2, 2}, {3, 3}, {6, 4}});  // no turns about x and y
    s.anim.setBodyMaps(&s.mapping);
    const ZaMotion before(s.motion);
    s.anim.transformFullRotatorsOnly(shifted(1, 0, 0), 1, 8, true);
    EXPECT_TRUE(s.motion == before);

    // A child animation moved by its own transform and 5 frames later: the
    // tree-wide move of (1, 0, 0) moves its pelvis by the same amount over
    // its frames 1..3 (the top's 6..8).
    ZagAnim top;
    Skeleton child;
    top.addChild(&child.anim);
    child.anim.setTransform(product(shifted(10, 0, 0), turnZ(static_cast<float>(M_PI / 2))));
    child.anim.setFrameOffset(5);
    std::vector<ZtCoordSystem> old;
    for (int n = 1; n <= 8; ++n)
        old.push_back(product(child.anim.transform, child.rootMatrix(child.pelvis, n)));
    top.transformRootMoversInTree(shifted(1, 0, 0), 6, 8);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const ZtCoordSystem now = product(child.anim.transform, child.rootMatrix(child.pelvis, n));
        expectNearMatrix(now, n <= 3 ? product(shifted(1, 0, 0), old[n - 1]) : old[n - 1]);
    }
    top.removeChild(&child.anim);
}

}  // namespace
