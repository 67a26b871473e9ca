// Frame numbers of the animated model: the frame index with its hold rule,
// the exact and held lookups, next, previous, first and last stored frames,
// counts over the tree, the frame rate, children following their parent's
// frame, numbers across the tree and the motion groups.
#include "scene/ZagAnim.h"

#include "bodymap/ZaMotionGroup.h"
#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Entry i of the index belongs to frame number i + 1 and holds a position in the frame set, or -1
// ahead of the first stored frame. Copying it into a vector lets a test compare length and
// contents in one step.
std::vector<int> frameIndexOf(const ZagAnim& a) {
    return std::vector<int>(a.frameIndex.items, a.frameIndex.items + a.frameIndex.count);
}

TEST(ZagAnimFrames, TheIndexHoldsTheFrameShownAtEachNumber) {
    struct Case {
        const char* what;
        std::vector<int> ids;  // empty with noFrames: no frame set at all
        bool noFrames;
        std::vector<int> index;
    };
    // For frames 3, 5, 9 the numbers 1 and 2 give -1, 3 and 4 give position 0, 5 to 8 give
    // position 1, and 9 gives position 2, so the index ends at the last stored number. With 3, 5,
    // 5 the number 5 leads to position 2, the later twin. With -2, 0, 2 the number 2 still leads
    // to position 2, because the frames below 1 keep their places in the set, while number 1 gets
    // -1 and does not hold frame 0.
    const Case cases[] = {
        {"3, 5, 9", {3, 5, 9}, false, {-1, -1, 0, 0, 1, 1, 1, 1, 2}},
        {"a single frame 1", {1}, false, {0}},
        {"an empty frame set", {}, false, {}},
        {"no frame set", {}, true, {}},
        {"the later of equal numbers", {3, 5, 5}, false, {-1, -1, 0, 0, 2}},
        {"numbers below 1 have no entry", {-2, 0, 2}, false, {-1, 2}},
        {"only numbers below 1", {-3, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared ahead of the animation, so the frame set outlives the object that was given its
        // address.
        ZaMotion motion;
        for (int id : c.ids)
            motion.appendFrame(ZaFrame(id, 1));
        ZagAnim a;
        // A null frame set and a set with no frames are separate inputs, and both must end in an
        // empty index.
        a.setFrames(c.noFrames ? nullptr : &motion);
        EXPECT_EQ(frameIndexOf(a), c.index);
    }
}

// A frame set that shrinks (a cut, a splice) is indexed afresh: entries
// left from the longer one sent lookups to the wrong frames.
TEST(ZagAnimFrames, ShrunkFrameSetLeavesNoStaleIndexEntries) {
    ZaMotion motion;
    vtest::fillFrames(motion, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ZagAnim a;
    a.setFrames(&motion);
    // The set is refilled in place behind the pointer the animation already has, and the index is
    // then rebuilt explicitly before any lookup.
    vtest::fillFrames(motion, {2, 4, 6, 8});
    a.rebuildFrameIndex();
    // Eight entries, not twelve: the length follows the new last number, 8. The old entry for
    // number 3 was position 2, which in the new set is frame 6 instead of the held frame 2.
    EXPECT_EQ(frameIndexOf(a), std::vector<int>({-1, 0, 0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(a.nextStoredFrame(3), 4);
    EXPECT_EQ(a.nextStoredFrame(7), 8);
}

TEST(ZagAnimFrames, LookupsOnFramesThreeFiveAndNine) {
    ZaMotion motion;
    vtest::fillFrames(motion, {3, 5, 9});
    ZagAnim a;
    a.setFrames(&motion);
    struct Case {
        int n;
        int exact;  // id of frameByNumber(n), -1 for none
        int next;
        int previous;
    };
    // The numbers lie before, on, between and after the stored frames. Next and previous are
    // strict: from 5 they give 9 and 3, never 5 itself. A number that is not stored still has
    // neighbours, so 7 gives 9 and 5, and -1 means there is none on that side.
    const Case cases[] = {
        {-5, -1, 3, -1}, {0, -1, 3, -1}, {2, -1, 3, -1}, {3, 3, 5, -1},   {4, -1, 5, 3},
        {5, 5, 9, 3},    {7, -1, 9, 5},  {9, 9, -1, 5},  {12, -1, -1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ZaFrame* f = a.frameByNumber(c.n);
        EXPECT_EQ(f ? f->frameId : -1, c.exact);
        // Both exact lookups must agree: a number counts as stored just when frameByNumber finds a
        // frame for it.
        EXPECT_EQ(a.isStoredFrame(c.n), c.exact != -1);
        EXPECT_EQ(a.nextStoredFrame(c.n), c.next);
        EXPECT_EQ(a.previousStoredFrame(c.n), c.previous);
    }
    EXPECT_EQ(a.firstStoredFrame(), 3);
    EXPECT_EQ(a.lastFrameNumber(), 9);
    EXPECT_TRUE(a.hasEnoughFrames());
    // Only the first number changes here. The three frames are still in the set, yet the lookups
    // below must answer -1.
    a.firstFrameNumber = 10;
    EXPECT_EQ(a.lastFrameNumber(), -1);
    EXPECT_EQ(a.nextStoredFrame(0), -1);  // fewer frames than the first number
}

TEST(ZagAnimFrames, WithoutFramesNothingIsFound) {
    ZagAnim a;
    EXPECT_FALSE(a.hasFrames());
    EXPECT_EQ(a.firstStoredFrame(), -1);
    EXPECT_EQ(a.lastFrameNumber(), -1);
    EXPECT_EQ(a.nextStoredFrame(0), -1);
    EXPECT_EQ(a.previousStoredFrame(5), -1);
    EXPECT_EQ(a.frameByNumber(1), nullptr);
    // Mode 1 is the one that holds an earlier frame, so this asks for the more lenient lookup and
    // must still get null.
    a.frameLookupMode = 1;
    EXPECT_EQ(a.currentFrameValues(false), nullptr);
    EXPECT_FALSE(a.hasEnoughFrames());
    EXPECT_EQ(a.storedFrameCount(1, 10), 0);
}

TEST(ZagAnimFrames, TheHoldRuleShowsTheLastStoredFrameBefore) {
    ZaMotion motion;
    vtest::fillFrames(motion, {1, 5, 9});
    ZagAnim a;
    a.setFrames(&motion);
    struct Case {
        int current;
        int mode;
        bool exactOnly;
        int shown;  // frame id, -1 for none
    };
    // Frame 7 is not stored: mode 1 holds frame 5, while mode 0 shows nothing. Passing exactOnly
    // switches the hold off even in mode 1. Past the end, 12 holds 9, but 0 has no stored frame
    // before it and shows nothing.
    const Case cases[] = {
        {7, 1, false, 5},  {12, 1, false, 9}, {0, 1, false, -1}, {5, 1, false, 5},
        {7, 0, false, -1}, {7, 1, true, -1},  {9, 0, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " mode " << c.mode);
        a.setCurrentFrame(c.current);
        a.frameLookupMode = c.mode;
        ZaFrame* f = a.currentFrameValues(c.exactOnly);
        EXPECT_EQ(f ? f->frameId : -1, c.shown);
    }
}

TEST(ZagAnimFrames, StoredFrameCountsOverTheTree) {
    ZaMotion own;
    vtest::fillFrames(own, {2, 4, 12});
    ZagAnim a;
    a.setFrames(&own);
    // Both ends of the range count: 1 to 10 takes in 2 and 4, and 4 to 12 takes in 4 and 12. A
    // reversed range counts nothing.
    EXPECT_EQ(a.storedFrameCount(1, 10), 2);
    EXPECT_EQ(a.storedFrameCount(4, 12), 2);
    EXPECT_EQ(a.storedFrameCount(13, 20), 0);
    EXPECT_EQ(a.storedFrameCount(10, 1), 0);

    // Frames 1 and 10 with a child holding 2 and 3 at offset 5.
    ZaMotion parentFrames, childFrames;
    vtest::fillFrames(parentFrames, {1, 10});
    vtest::fillFrames(childFrames, {2, 3});
    ZagAnim parent, child;
    parent.setFrames(&parentFrames);
    child.setFrames(&childFrames);
    child.frameOffset = 5;
    parent.addChild(&child);
    // The child's frames 2 and 3 stand at 7 and 8 in the parent's numbers, so 1, 7, 8 and 10 make
    // four. In 8 to 9 only the child's frame 3 remains.
    EXPECT_EQ(parent.storedFrameCount(1, 10), 4);
    EXPECT_EQ(parent.storedFrameCount(8, 9), 1);
}

TEST(ZagAnimFrames, TheFrameRateIsTakenOnlyFromAUsableProperty) {
    ZagAnim a;
    a.frameRate = 12;
    a.updateFrameRate();
    EXPECT_EQ(a.frameRate, -1);  // no frame set
    ZaMotion motion;
    a.setFrames(&motion);
    // A known good rate, so the loop can show that an unusable property leaves the rate as it was
    // instead of resetting it to -1, as a missing frame set does.
    a.frameRate = 24;
    // Zero, a positive value that is too small, a negative one and plain text are all refused.
    for (const char* unusable : {"0", "0.0005", "-30", "fast", ""}) {
        motion.setProperty("FRAME_RATE", unusable);
        a.updateFrameRate();
        EXPECT_EQ(a.frameRate, 24) << unusable;
    }
    motion.setProperty("FRAME_RATE", "30");
    a.updateFrameRate();
    EXPECT_EQ(a.frameRate, 30);
}

TEST(ZagAnimFrames, ChildrenFollowTheirParentsFrame) {
    ZagAnim top, child, grandchild;
    child.frameOffset = 30;
    top.addChild(&child);
    child.addChild(&grandchild);
    top.setCurrentFrame(40);
    // The child's frame is the parent's less its offset, 40 - 30 = 10. The grandchild was given no
    // offset and shows the same number.
    EXPECT_EQ(child.currentFrame(), 10);
    EXPECT_EQ(grandchild.currentFrame(), 10);
    top.setCurrentFrame(20);
    // 20 - 30 would be -10. A frame before the child's start becomes -1, and the grandchild gets
    // -1 as well.
    EXPECT_EQ(child.currentFrame(), -1);
    EXPECT_EQ(grandchild.currentFrame(), -1);
    top.setCurrentFrame(40);
    // The setter works out the child's frame again at once from the parent's current one, 40 - 35
    // = 5, with no new setCurrentFrame on the parent.
    child.setFrameOffset(35);
    EXPECT_EQ(child.currentFrame(), 5);
    top.setCurrentFrame(0);
    EXPECT_EQ(child.currentFrame(), -1);
    ZagAnim alone;
    alone.setFrameOffset(3);  // no parent: the frame stays
    EXPECT_EQ(alone.currentFrame(), 0);
}

TEST(ZagAnimFrames, NumbersAcrossTheTree) {
    ZagAnim top, mid, leaf, side;
    mid.frameOffset = 10;
    leaf.frameOffset = 5;
    side.frameOffset = 2;
    top.addChild(&mid);
    top.addChild(&side);
    mid.addChild(&leaf);
    // Going up adds the offset of each animation left behind: 1 + 5 + 10 = 16 in top, but 1 + 5 =
    // 6 in mid, whose own offset is not added. Going down subtracts them again.
    EXPECT_EQ(ZagAnim::frameInAncestor(&top, &leaf, 1), 16);
    EXPECT_EQ(ZagAnim::frameInAncestor(&mid, &leaf, 1), 6);
    EXPECT_EQ(ZagAnim::frameInDescendant(&top, &leaf, 16), 1);
    // Up from leaf to top, then down into side: 1 + 5 + 10 - 2 = 14. The float form takes its
    // frame number last, not before the target.
    EXPECT_EQ(ZagAnim::frameBetween(&top, &leaf, 1, &side), 14);
    EXPECT_FLOAT_EQ(ZagAnim::frameInAncestorF(&top, &leaf, 1.5f), 16.5f);
    EXPECT_FLOAT_EQ(ZagAnim::frameInDescendantF(&top, &leaf, 16.5f), 1.5f);
    EXPECT_FLOAT_EQ(ZagAnim::frameBetweenF(&top, &leaf, &side, 1.25f), 14.25f);
    // A root that is its own target returns the number unchanged. A target outside the root's
    // subtree, such as side from mid, gives -1.
    EXPECT_EQ(ZagAnim::frameInDescendantSearch(&top, &top, 7), 7);
    EXPECT_EQ(ZagAnim::frameInDescendantSearch(&mid, &side, 16), -1);
}

// The search once subtracted the offset of each animation it left instead
// of each it entered (16 from top to leaf gave 6): it must agree with
// frameInDescendant for every animation below the root.
TEST(ZagAnimFrames, frameInDescendantSearchAgreesWithFrameInDescendant) {
    ZagAnim top, mid, leaf, side;
    top.frameOffset = 100;  // the root's own offset never counts
    mid.frameOffset = 10;
    leaf.frameOffset = 5;
    side.frameOffset = 2;
    top.addChild(&mid);
    top.addChild(&side);
    mid.addChild(&leaf);
    EXPECT_EQ(ZagAnim::frameInDescendantSearch(&top, &leaf, 16), 1);
    struct Case {
        const ZagAnim* root;
        const ZagAnim* target;
    };
    // The pairs cover a direct child, a deeper one, a second branch and a root that is not the
    // top. From mid to leaf only the 5 is taken off, so 16 becomes 11.
    const Case cases[] = {{&top, &mid}, {&top, &leaf}, {&top, &side}, {&mid, &leaf}};
    for (const Case& c : cases)
        for (int n : {-3, 0, 16, 40})
            EXPECT_EQ(ZagAnim::frameInDescendantSearch(c.root, c.target, n),
                      ZagAnim::frameInDescendant(c.root, c.target, n))
                << n;
}

TEST(ZagAnimFrames, MotionGroupsAssignRestoreAndCompareTheTreesFrames) {
    ZaMotion parentFrames, childFrames;
    vtest::fillFrames(parentFrames, {1, 2});
    vtest::fillFrames(childFrames, {1});
    ZagAnim parent, child;
    parent.setFrames(&parentFrames);
    child.setFrames(&childFrames);
    child.frameOffset = 1;
    parent.addChild(&child);
    EXPECT_FALSE(parent.isComplete());

    // The saved state: parent frames 2 and 4, child frame 7.
    ZaMotionGroup group;
    ZaMotion saved, savedChild;
    vtest::fillFrames(saved, {2, 4});
    vtest::fillFrames(savedChild, {1, 7});
    group.setMotion(saved);
    // One sub-group for the one child. Its motion is what the child is compared with, assigned
    // from and restored from.
    group.subGroups.resize(1);
    group.subGroups.items[0].group->setMotion(savedChild);

    EXPECT_FALSE(parent.frameEquals(group, 1, 1));  // parent frame 1 is stored, saved 1 is not
    EXPECT_TRUE(parent.frameEquals(group, 3, 3));   // neither is stored
    // The saved frames replace the current ones throughout the tree: the parent now ends at 4 and
    // the child at 7.
    parent.assignFrames(group);
    EXPECT_EQ(parent.lastFrameNumber(), 4);
    EXPECT_TRUE(parent.isStoredFrame(2));
    EXPECT_EQ(child.lastFrameNumber(), 7);
    EXPECT_TRUE(parent.frameEquals(group, 2, 2));

    // The assigned frames landed in parentFrames itself, where position 0 is now frame 2. Editing
    // it leaves the saved group untouched, which is why the comparison turns false and the old
    // value can be restored.
    parentFrames.frameAt(0)->values.items[0] = 99;  // frame 2 changed
    childFrames.frameAt(0)->values.items[0] = 98;   // child frame 1 changed
    EXPECT_FALSE(parent.frameEquals(group, 2, 2));
    parent.restoreFrame(group, 2, 2);
    EXPECT_EQ(parentFrames.frameAt(0)->values.items[0].value, 2);
    EXPECT_EQ(childFrames.frameAt(0)->values.items[0].value, 1);  // its frame 1 = parent's 2
    EXPECT_TRUE(parent.frameEquals(group, 2, 2));
    parent.restoreFrame(group, 4, 3);  // 3 is not stored: nothing
    EXPECT_EQ(parentFrames.numFrames(), 2);

    {
        vtest::FourBodyModel fb;
        ZaLockableMapping mapping;
        child.setModel(&fb.model);
        child.setBodyMaps(&mapping);
        // The parent gets no model or mapping of its own in this test. Giving them to the child is
        // enough to turn the earlier false into true.
        EXPECT_TRUE(parent.isComplete());
        EXPECT_TRUE(child.framesValid());
        // The model and the mapping end with this block while the child lives on, so its pointers
        // to them are cleared first.
        child.setModel(nullptr);
        child.setBodyMaps(nullptr);
    }
}

}  // namespace
