// Motion editing over an animation tree, without GL: a parent and two
// children with frame offsets spliced with a cross-fade (also across three
// trees), cancels at each step, the retimings into another motion, saving
// a tree into motion groups, and motions shifted with axis masks.
#include "scene/ZagAnim.h"

#include "bodymap/ZaMotionGroup.h"
#include "scene/ZagMotionEditRecord.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Frame n: sysvar 1 = n, sysvar 2 = 2n, sysvar 3 = 3n (body 1 moves along
// x, y and z by them); sysvar 4 = n squared, used by no body map.
void fillCountingMotion(ZaMotion& motion, const std::vector<int>& ids) {
    motion.clear();
    for (int id : ids) {
        ZaFrame f(id, 4);
        const float n = static_cast<float>(id);
        f.setValue(1, n);
        f.setValue(2, 2 * n);
        f.setValue(3, 3 * n);
        f.setValue(4, n * n);
        motion.appendFrame(f);
    }
}

// One animated model over the four-body fixture: body 1 moves along x, y, z.
struct Node {
    vtest::FourBodyModel fb;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;

    explicit Node(int frames) {
        mapping.addBodyMap(
            *std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(1, {{1, 1}, {2, 2}, {3, 3}})));
        fillCountingMotion(motion, vtest::idRange(1, frames));
        anim.setModel(&fb.model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
    }
    float value(int id, int sysVar) const { return motion.findFrame(id)->value(sysVar); }
};

// A parent of 100 frames with two children at offsets 5 and 10.
struct Tree {
    Node parent{100};
    Node childA{95};
    Node childB{90};
    Tree() {
        parent.anim.addChild(&childA.anim);
        childA.anim.setFrameOffset(5);
        parent.anim.addChild(&childB.anim);
        childB.anim.setFrameOffset(10);
    }
    ~Tree() {
        parent.anim.removeChild(&childA.anim);
        parent.anim.removeChild(&childB.anim);
    }
};

struct CancelAt {
    const ZagAnim* anim;
    int frame;
    std::vector<int> seen;
};

bool cancelAt(ZagAnim* anim, ZaMotion&, void* data, int frame) {
    auto* c = static_cast<CancelAt*>(data);
    if (anim == c->anim)
        c->seen.push_back(frame);
    return !(anim == c->anim && frame == c->frame);
}

TEST(ZagAnimTreeMotionTest, CutAndBlendSplicesEveryAnimationOfTheTree) {
    Tree t;
    ZtList<ZagMotionEditRecord> records;
    EXPECT_TRUE(t.parent.anim.cutAndBlend(20, 30, 60, nullptr, nullptr, nullptr, &records));
    // Frames 1-20 stay, 21-29 fade from 21..29 towards 61..69, 70-100 follow
    // as 30-60.
    EXPECT_EQ(vtest::frameIds(t.parent.motion), vtest::idRange(1, 60));
    EXPECT_EQ(t.parent.value(20, 4), 400.0f);
    const float x = 5 / 10.0f;
    EXPECT_NEAR(t.parent.value(25, 1), 25 * (1 - x) + 65 * x, 1e-4);
    EXPECT_NEAR(t.parent.value(25, 4), 625 * (1 - x) + 4225 * x, 1e-2);
    EXPECT_EQ(t.parent.value(30, 4), 4900.0f);
    EXPECT_EQ(t.parent.value(60, 4), 10000.0f);
    EXPECT_EQ(t.parent.anim.lastFrameNumber(), 60);
    // Child A at offset 5 is cut at 15, 25 and 55: 15 kept, 9 faded, 65..95
    // renumbered 25..55.
    EXPECT_EQ(vtest::frameIds(t.childA.motion), vtest::idRange(1, 55));
    EXPECT_EQ(t.childA.value(25, 4), 65.0f * 65);
    // Child B at offset 10: 10, 20, 50 over 90 frames.
    EXPECT_EQ(vtest::frameIds(t.childB.motion), vtest::idRange(1, 50));
    ASSERT_EQ(records.count(), 3);
    const ZagMotionEditRecord& r = *records[1];
    EXPECT_EQ(r.firstAnim, &t.childA.anim);
    EXPECT_EQ(r.firstStart, 15);
    EXPECT_EQ(r.firstEnd, 25);
    EXPECT_EQ(r.secondStart, 55);
    EXPECT_EQ(r.secondEnd, 65);
    EXPECT_EQ(r.resultAnim, &t.childA.anim);
    EXPECT_FALSE(r.firstHasMaster);
}

TEST(ZagAnimTreeMotionTest, ShortFrameSetsAndCancelsLeaveOrderedFrames) {
    {
        SCOPED_TRACE("a parent of 50 frames is too short; its children are still cut");
        Tree t;
        fillCountingMotion(t.parent.motion, vtest::idRange(1, 50));
        t.parent.anim.rebuildFrameIndex();
        EXPECT_TRUE(t.parent.anim.cutAndBlend(20, 30, 60, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(vtest::frameIds(t.parent.motion), vtest::idRange(1, 50));
        EXPECT_EQ(vtest::frameIds(t.childA.motion), vtest::idRange(1, 55));
    }
    struct Case {
        const char* what;
        int step;  // 0 parent, 1 child A, 2 child B
        std::vector<int> parentIds, childAIds, childBIds;
    } cases[] = {
        {"cancel in the parent", 0, vtest::idRange(1, 100), vtest::idRange(1, 95),
         vtest::idRange(1, 90)},
        {"cancel in the first child", 1, vtest::idRange(1, 60), vtest::idRange(1, 95),
         vtest::idRange(1, 90)},
        {"cancel in the second child", 2, vtest::idRange(1, 60), vtest::idRange(1, 55),
         vtest::idRange(1, 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        const ZagAnim* anims[] = {&t.parent.anim, &t.childA.anim, &t.childB.anim};
        const int firstBlended[] = {21, 16, 11};
        CancelAt cancel{anims[c.step], firstBlended[c.step], {}};
        ZtList<ZagMotionEditRecord> records;
        EXPECT_FALSE(t.parent.anim.cutAndBlend(20, 30, 60, cancelAt, &cancel, nullptr, &records));
        EXPECT_EQ(cancel.seen, std::vector<int>({firstBlended[c.step]}));
        EXPECT_EQ(vtest::frameIds(t.parent.motion), c.parentIds);
        EXPECT_EQ(vtest::frameIds(t.childA.motion), c.childAIds);
        EXPECT_EQ(vtest::frameIds(t.childB.motion), c.childBIds);
        EXPECT_EQ(records.count(), c.step);
    }
}

TEST(ZagAnimTreeMotionTest, BlendTreesWritesIntoTheResultTree) {
    Tree first, second;
    for (int n = 1; n <= 100; ++n)
        second.parent.motion.findFrame(n)->setValue(4, 1000.0f + n);
    Node withFrames(3);
    ZagAnim resultTop;  // no frame set: the blend makes one
    ZagAnim resultChildA, resultChildB;
    resultTop.addChild(&resultChildA);
    resultTop.addChild(&resultChildB);
    resultChildB.setFrames(&withFrames.motion);
    ZtList<ZagMotionEditRecord> records;
    EXPECT_TRUE(first.parent.anim.blendTrees(&resultTop, 20, 11, &second.parent.anim, 60, nullptr,
                                             nullptr, nullptr, &records));
    ASSERT_NE(resultTop.frames(), nullptr);
    EXPECT_EQ(vtest::frameIds(*resultTop.frames()), vtest::idRange(1, 60));
    EXPECT_NEAR(resultTop.frames()->findFrame(25)->value(4), 625 * 0.5f + 1065 * 0.5f, 1e-2);
    EXPECT_EQ(resultTop.frames()->findFrame(30)->value(4), 1070.0f);
    EXPECT_EQ(resultTop.lastFrameNumber(), 60);
    // The children pair by position: child B's result replaced the frames
    // it had.
    EXPECT_EQ(vtest::frameIds(withFrames.motion), vtest::idRange(1, 50));
    ASSERT_EQ(records.count(), 3);
    EXPECT_EQ(records[0]->secondAnim, &second.parent.anim);
    EXPECT_EQ(records[0]->resultAnim, &resultTop);
    EXPECT_EQ(records[2]->resultAnim, &resultChildB);
    // The sources are unchanged.
    EXPECT_EQ(vtest::frameIds(first.parent.motion), vtest::idRange(1, 100));
    EXPECT_EQ(vtest::frameIds(second.parent.motion), vtest::idRange(1, 100));
    resultTop.removeChild(&resultChildA);
    resultTop.removeChild(&resultChildB);
}

class ZagAnimRetimeTest : public vtest::GlobalErrorsCleared {};

bool countCalls(ZagAnim* anim, ZaMotion&, void* data, int frame) {
    auto* c = static_cast<CancelAt*>(data);
    EXPECT_EQ(anim, c->anim);
    c->seen.push_back(frame);
    return frame != c->frame;
}

TEST_F(ZagAnimRetimeTest, RetimingsWriteIntoTheTargetOnly) {
    Node node(10);
    const ZaMotion before(node.motion);
    struct Case {
        const char* what;
        int kind;  // 0 retime, 1 linear, 2 speeds
        std::vector<int> ids;
        std::vector<int> calls;
    } cases[] = {
        {"five frames become nine", 0, vtest::idRange(1, 14), {3, 4, 5, 6, 7, 8, 9}},
        {"a count of 6.5", 1, vtest::idRange(1, 11), {3, 4, 5, 6, 7}},
        {"eased by two speeds", 2, vtest::idRange(1, 14), {3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZaMotion target;
        CancelAt calls{&node.anim, -1, {}};
        bool ok = false;
        if (c.kind == 0)
            ok = node.anim.retime(2, 6, 9, &target, nullptr, countCalls, &calls);
        else if (c.kind == 1)
            ok = node.anim.retimeLinear(2, 6, &target, nullptr, countCalls, 6.5f, &calls);
        else
            ok = node.anim.retimeWithSpeeds(2, 6, 9, &target, countCalls, 0.5f, 0.5f, &calls);
        EXPECT_TRUE(ok);
        EXPECT_EQ(vtest::frameIds(target), c.ids);
        EXPECT_EQ(calls.seen, c.calls);
        EXPECT_TRUE(node.motion == before);
    }
    // A cancel stops it with false.
    ZaMotion target;
    CancelAt cancel{&node.anim, 4, {}};
    EXPECT_FALSE(node.anim.retime(2, 6, 9, &target, nullptr, countCalls, &cancel));
    EXPECT_EQ(cancel.seen, std::vector<int>({3, 4}));
    // A count past the frame-id limit is refused and writes nothing.
    ZaMotion huge;
    EXPECT_FALSE(node.anim.retime(2, 6, ZaMaxFrameId + 10, &huge, nullptr, nullptr, nullptr));
    EXPECT_EQ(huge.numFrames(), 0);
    EXPECT_NE(vtest::newestMessage(ZtGlobalErrorState), "");
    EXPECT_FALSE(node.anim.retime(2, 6, 9, nullptr, nullptr, nullptr, nullptr));
}

TEST(ZagAnimTreeMotionTest, SavingATreeIntoMotionGroups) {
    Node parent(20), a(10), b(10);
    ZagAnim noFrames;
    parent.anim.addChild(&a.anim);
    parent.anim.addChild(&b.anim);
    parent.anim.addChild(&noFrames);
    b.anim.setFrameOffset(5);
    ZaMotionGroup group;
    parent.anim.saveMotions(group);
    ASSERT_EQ(group.subGroups.count, 3);
    ASSERT_NE(group.motion, nullptr);
    EXPECT_TRUE(*group.motion == parent.motion);
    EXPECT_TRUE(*group.subGroups.items[1].group->motion == b.motion);
    EXPECT_EQ(group.subGroups.items[2].group->motion, nullptr);

    // One frame of each: frame 7 of the parent is frame 2 of the child at
    // offset 5.
    ZaMotionGroup one;
    parent.anim.saveFrameAt(one, 7);
    EXPECT_EQ(vtest::frameIds(*one.motion), std::vector<int>({7}));
    EXPECT_EQ(vtest::frameIds(*one.subGroups.items[0].group->motion), std::vector<int>({7}));
    EXPECT_EQ(vtest::frameIds(*one.subGroups.items[1].group->motion), std::vector<int>({2}));
    EXPECT_EQ(one.subGroups.items[2].group->motion, nullptr);
    parent.anim.saveFrameAt(one, 40);
    EXPECT_EQ(one.motion->numFrames(), 0);

    // A group with more sub-groups than children keeps one per child.
    parent.anim.removeChild(&noFrames);
    parent.anim.saveMotions(group);
    EXPECT_EQ(group.subGroups.count, 2);
    parent.anim.removeChild(&a.anim);
    parent.anim.removeChild(&b.anim);
}

TEST(ZagAnimTreeMotionTest, GroupMotionsShiftWithAxisMasks) {
    // Body 1 (the root mover) and the still body 5 are the top movers: their
    // mean centre moves by (1, 2, 3) from frame 1 to frame 3.
    struct Case {
        const char* what;
        ZagAxisMask axes;
        ZtPoint shift;
    } cases[] = {
        {"no mask", {}, ZtPoint(1, 2, 3)},
        {"no motion along z", {true, true, false}, ZtPoint(1, 2, 0)},
        {"no motion along x", {false, true, true}, ZtPoint(0, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node node(10);
        const ZaMotion own(node.motion);
        ZaMotionGroup group;
        node.anim.saveMotions(group);
        node.anim.offsetGroupMotions(group, 4, 6, 1, 3, c.axes, nullptr, nullptr);
        EXPECT_TRUE(node.motion == own);
        for (int n = 1; n <= 10; ++n) {
            SCOPED_TRACE(n);
            const bool moved = n >= 4 && n <= 6;
            const ZaFrame& f = *group.motion->findFrame(n);
            EXPECT_NEAR(f.value(1), n + (moved ? c.shift.x : 0), 1e-4);
            EXPECT_NEAR(f.value(2), 2 * n + (moved ? c.shift.y : 0), 1e-4);
            EXPECT_NEAR(f.value(3), 3 * n + (moved ? c.shift.z : 0), 1e-4);
        }
    }
    // With a body of a child animation: its translation from frame A to B,
    // in the child's numbering shifted by its offset.
    Node top(20), child(20);
    top.anim.addChild(&child.anim);
    child.anim.setFrameOffset(5);
    ZaMotionGroup group;
    top.anim.saveMotions(group);
    top.anim.offsetGroupMotions(group, 1, 20, 7, 9, {}, &child.anim, child.fb.b1);
    // Child frames 2 to 4: body 1 moves by (2, 4, 6), applied to both trees'
    // root movers (the child's over its frames 1 - 5 to 20 - 5).
    EXPECT_NEAR(group.motion->findFrame(1)->value(1), 3, 1e-4);
    EXPECT_NEAR(group.subGroups.items[0].group->motion->findFrame(1)->value(3), 3 + 6, 1e-4);
    EXPECT_NEAR(group.subGroups.items[0].group->motion->findFrame(16)->value(3), 48, 1e-4);
    top.anim.removeChild(&child.anim);
}

TEST(ZagAnimTreeMotionTest, JoinWithOffsetContinuesFromTheStartPosition) {
    // The top movers' mean centre (body 1 and the still body 5) lies at
    // (n / 2, n, 3n / 2): from 12 back to 5 it moves by (-3.5, -7, -10.5).
    struct Case {
        const char* what;
        ZagAxisMask axes;
        ZtPoint shift;
    } cases[] = {
        {"no mask", {}, ZtPoint(-3.5f, -7, -10.5f)},
        {"no motion along y", {true, false, true}, ZtPoint(-3.5f, 0, -10.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node node(20);
        const ZaMotion own(node.motion);
        ZaMotionGroup out;
        ZtList<ZagMotionEditRecord> records;
        EXPECT_TRUE(node.anim.joinWithOffset(out, 5, 8, 12, c.axes, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, &records));
        EXPECT_TRUE(node.motion == own);
        EXPECT_EQ(node.anim.lastFrameNumber(), 20);
        ASSERT_NE(out.motion, nullptr);
        // 1-5 kept, 6 and 7 faded towards the moved 13 and 14, the moved 15-20
        // as 8-13.
        EXPECT_EQ(vtest::frameIds(*out.motion), vtest::idRange(1, 13));
        const ZaFrame& eight = *out.motion->findFrame(8);
        EXPECT_NEAR(eight.value(1), 15 + c.shift.x, 1e-4);
        EXPECT_NEAR(eight.value(2), 30 + c.shift.y, 1e-4);
        EXPECT_NEAR(eight.value(3), 45 + c.shift.z, 1e-4);
        EXPECT_EQ(out.motion->findFrame(5)->value(1), 5.0f);
        EXPECT_EQ(records.count(), 1);
    }
    // A cancel leaves the tree as it was and reports false.
    Node node(20);
    const ZaMotion own(node.motion);
    CancelAt cancel{&node.anim, 6, {}};
    ZaMotionGroup out;
    EXPECT_FALSE(node.anim.joinWithOffset(out, 5, 8, 12, {}, cancelAt, &cancel, nullptr, nullptr,
                                          nullptr, nullptr));
    EXPECT_TRUE(node.motion == own);
}

}  // namespace
