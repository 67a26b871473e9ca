// Stored frames of one animation through the default range finder, and
// the searches over an animation tree: next, previous, first, last,
// nearest, advancing, counts and ranges, with child frame offsets, a
// parent's first frame number, a finder of the caller's own and the
// animated model's wrappers.
#include "scene/ZagRangeFinder.h"

#include "scene/ZagAnim.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Frames 1 and 10 with a child holding 2 and 3 at offset 5 (7 and 8 in
// the parent's numbering).
struct ParentAndChild {
    // The frame sets are declared before the animations that point to them and so outlive them on
    // destruction.
    ZaMotion parentFrames, childFrames;
    ZagAnim parent, child;
    ParentAndChild(std::initializer_list<int> own = {1, 10},
                   std::initializer_list<int> childOwn = {2, 3}, int offset = 5) {
        vtest::fillFrames(parentFrames, own);
        vtest::fillFrames(childFrames, childOwn);
        parent.setFrames(&parentFrames);
        child.setFrames(&childFrames);
        child.frameOffset = offset;
        parent.addChild(&child);
    }
};

using RangeFinderErrors = vtest::GlobalErrorsCleared;

// The first frame number is an inclusive lower bound on what the finder reports. With frames 3, 5,
// 9 a bound of 3 still gives 3 as the first, while a bound of 10 leaves nothing and both ends
// become -1.
TEST(ZagRangeFinder, TheDefaultFinderAnswersFromTheFrameSetAndItsIndex) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        bool noFrames;
        int firstFrameNumber;
        bool hasFrames;
        int first, last;
    };
    const Case cases[] = {
        {"no frame set", {}, true, 1, false, -1, -1},
        {"an empty frame set", {}, false, 1, true, -1, -1},
        {"3, 5, 9", {3, 5, 9}, false, 1, true, 3, 9},
        {"a frame at the first number is found", {3, 5, 9}, false, 3, true, 3, 9},
        {"first number 10 with frames up to 9", {3, 5, 9}, false, 10, true, -1, -1},
    };
    ZagDefaultRangeFinder finder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZaMotion motion;
        for (int id : c.ids)
            motion.appendFrame(ZaFrame(id, 1));
        ZagAnim a;
        // A null frame set and an empty one differ only in hasFrames: an attached set counts even
        // with no frame in it, so callers still have to expect -1 from firstFrame and lastFrame.
        a.setFrames(c.noFrames ? nullptr : &motion);
        a.firstFrameNumber = c.firstFrameNumber;
        EXPECT_EQ(finder.hasFrames(a), c.hasFrames);
        EXPECT_EQ(finder.firstFrame(a), c.first);
        EXPECT_EQ(finder.lastFrame(a), c.last);
    }

    ZaMotion motion;
    vtest::fillFrames(motion, {3, 5, 9});
    ZagAnim a;
    a.setFrames(&motion);
    // Both searches are strict: a stored frame is never its own neighbour, and past either end the
    // answer is -1.
    EXPECT_EQ(finder.findNextFrame(a, 3), 5);
    EXPECT_EQ(finder.findPreviousFrame(a, 9), 5);
    EXPECT_EQ(finder.findNextFrame(a, 9), -1);
    EXPECT_EQ(finder.findPreviousFrame(a, 3), -1);

    // The last frame comes from the index: a frame added since the last
    // rebuild shows only after the next one.
    motion.appendFrame(ZaFrame(12, 1));
    EXPECT_EQ(finder.lastFrame(a), 9);
    a.rebuildFrameIndex();
    EXPECT_EQ(finder.lastFrame(a), 12);
}

TEST(ZagRangeFinder, SearchesOverAParentAndAnOffsetChild) {
    ParentAndChild t;
    ZagDefaultRangeFinder f;
    struct Case {
        int frame;
        int next, previous;
        bool inTree, own;
    };
    // In the parent's numbering the tree holds 1, 7, 8 and 10. The frame asked about need not be
    // stored: from 5 the next is 7 and the previous is 1. Frames 7 and 8 come from the child, so
    // they are in the tree but not the parent's own.
    const Case cases[] = {
        {-1, 1, -1, false, false}, {0, 1, -1, false, false},   {1, 7, -1, true, true},
        {5, 7, 1, false, false},   {7, 8, 1, true, false},     {8, 10, 7, true, false},
        {10, -1, 8, true, true},   {14, -1, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(f.nextFrameInTree(t.parent, c.frame), c.next);
        EXPECT_EQ(f.previousFrameInTree(t.parent, c.frame), c.previous);
        EXPECT_EQ(f.isFrameInTree(t.parent, c.frame), c.inTree);
        EXPECT_EQ(f.isOwnFrame(t.parent, c.frame), c.own);
    }
    EXPECT_EQ(f.firstFrameInTree(t.parent), 1);
    EXPECT_EQ(f.lastFrameInTree(t.parent), 10);
    // Both bounds are inclusive, so 2 to 8 counts the child's 7 and 8.
    EXPECT_EQ(f.countFramesInTree(t.parent, 1, 10), 4);
    EXPECT_EQ(f.countFramesInTree(t.parent, 2, 8), 2);
    EXPECT_EQ(f.countFramesInTree(t.parent, 9, 9), 0);
    // A bound of -1 means no frame and makes the count 0, although all four frames lie between -1
    // and 10. Other negative bounds can work as plain numbers: storedFrameCount further down
    // counts 1 from -5 to 1.
    EXPECT_EQ(f.countFramesInTree(t.parent, -1, 10), 0);
    EXPECT_EQ(f.countFramesInTree(t.parent, 1, -1), 0);
}

TEST(ZagRangeFinder, TheLastFrameOfATree) {
    struct Case {
        const char* what;
        std::vector<int> parentIds;
        bool parentHasFrames;
        std::vector<int> childIds;
        int offset;
        int last;
    };
    // The result is the larger of the parent's last frame and the child's last frame plus its
    // offset: 9 + 5 = 14 beats 10, while 3 - 1 = 2 loses to 4. The child's -1 for no frames must
    // not be shifted like a frame number, or the row with nothing anywhere would give -1 + 5 = 4.
    const Case cases[] = {
        {"a child past the parent's last", {1, 10}, true, {2, 9}, 5, 14},
        {"a parent without a frame set", {}, false, {2, 3}, 5, 8},
        {"a child without frames", {1, 10}, true, {}, 5, 10},
        {"nothing anywhere", {}, false, {}, 5, -1},
        {"a negative offset", {4}, true, {2, 3}, -1, 4},
    };
    ZagDefaultRangeFinder f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZaMotion pm, cm;
        for (int id : c.parentIds)
            pm.appendFrame(ZaFrame(id, 1));
        for (int id : c.childIds)
            cm.appendFrame(ZaFrame(id, 1));
        ZagAnim parent, child;
        parent.setFrames(c.parentHasFrames ? &pm : nullptr);
        child.setFrames(&cm);
        child.frameOffset = c.offset;
        parent.addChild(&child);
        EXPECT_EQ(f.lastFrameInTree(parent), c.last);
    }
}

TEST(ZagRangeFinder, ChildFramesBelowTheParentsFirstNumberAreSkipped) {
    // Child frames 1 and 2 at offset 0 fall below the parent's first number
    // 3: searches and counts skip them, the ranges keep them.
    ParentAndChild t({3, 6, 9}, {1, 2, 7}, 0);
    // This leaves 3, 6, 7 and 9 to the searches, hence the count of 4 and no previous frame before
    // 3.
    t.parent.firstFrameNumber = 3;
    ZagDefaultRangeFinder f;
    EXPECT_EQ(f.firstFrameInTree(t.parent), 3);
    EXPECT_EQ(f.nextFrameInTree(t.parent, 0), 3);
    EXPECT_EQ(f.previousFrameInTree(t.parent, 3), -1);
    EXPECT_EQ(f.previousFrameInTree(t.parent, 9), 7);
    EXPECT_EQ(f.countFramesInTree(t.parent, 1, 9), 4);
    // The child does store a frame 2, but it is below the bound, so the answer is 3 even with
    // direction 1, which favours the earlier frame.
    EXPECT_EQ(f.nearestFrameInTree(t.parent, 2, 1), 3);
    ZagFrameRanges ranges;
    // The range starts at the child's 1, below the first number 3, so its first end is not
    // necessarily a frame the searches can reach.
    ZagFrameRange r = f.frameRangesInTree(ranges, t.parent);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 9);
}

TEST_F(RangeFinderErrors, TheNearestFrameTakesTheNextOrThePreviousOnATie) {
    ZaMotion motion;
    vtest::fillFrames(motion, {3, 7});
    ZagAnim a;
    a.setFrames(&motion);
    ZagDefaultRangeFinder f;
    struct Case {
        int frame;
        int direction;
        int nearest;
    };
    // Direction matters only on a tie: 5 is two away from both 3 and 7, so 0 gives the later and 1
    // the earlier. Frame 4 gives 3 either way, a stored frame gives itself, and a frame outside
    // the range gives the closest end.
    const Case cases[] = {
        {5, 0, 7}, {5, 1, 3}, {4, 0, 3}, {4, 1, 3}, {6, 1, 7},
        {3, 1, 3}, {7, 0, 7}, {1, 1, 3}, {9, 0, 7}, {-1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " direction " << c.direction);
        EXPECT_EQ(f.nearestFrameInTree(a, c.frame, c.direction), c.nearest);
        EXPECT_EQ(f.nearestFrame(a, c.frame, c.direction), c.nearest);
    }
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");

    ZagAnim empty;
    EXPECT_EQ(f.nearestFrameInTree(empty, 5, 0), -1);
}

TEST_F(RangeFinderErrors, AnInvalidDirectionIsRefusedWithoutEndingTheProcess) {
    ZaMotion motion;
    vtest::fillFrames(motion, {3, 7});
    ZagAnim a;
    a.setFrames(&motion);
    ZagDefaultRangeFinder f;
    for (int direction : {2, -1}) {
        // Frame 5 is a tie between 3 and 7 and frame 4 is not, so a bad direction is refused even
        // where it would not have decided anything.
        for (int frame : {5, 4}) {
            SCOPED_TRACE(testing::Message() << frame << " direction " << direction);
            ZtGlobalErrorState.clear();
            EXPECT_EQ(f.nearestFrameInTree(a, frame, direction), -1);
            EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), "Invalid search direction.\n");
            // Cleared between the two calls so that the exact text compared next comes from the
            // second one alone.
            ZtGlobalErrorState.clear();
            EXPECT_EQ(f.nearestFrame(a, frame, direction), -1);
            EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), "Invalid search direction.\n");
        }
    }
}

TEST(ZagRangeFinder, TheNearestFrameOverTheTreeSeesTheChildsFrames) {
    // Parent frames 1 and 10, child frames at 7 and 8.
    ParentAndChild t;
    ZagDefaultRangeFinder f;
    // From 6 the child's 7 is one away. Among the parent's own frames 10 is four away and 1 is
    // five away, so nearestFrame gives 10.
    EXPECT_EQ(f.nearestFrameInTree(t.parent, 6, 0), 7);
    EXPECT_EQ(f.nearestFrame(t.parent, 6, 0), 10);
    // A tie between the child's 8 and the parent's 10, settled by direction 1 in favour of the
    // earlier.
    EXPECT_EQ(f.nearestFrameInTree(t.parent, 9, 1), 8);
    EXPECT_EQ(f.nearestFrame(t.parent, 4, 0), 1);
}

TEST(ZagRangeFinder, AdvancingStepsOverTheTreeAndWraps) {
    ParentAndChild t;
    ZagDefaultRangeFinder f;
    struct Case {
        int frame, n;
        int tree, own;
    };
    // Over the tree the steps run 1, 7, 8, 10, -1 and back to 1, so 4 steps from 1 give -1 and 5
    // give 1; over the parent's own frames the cycle is 1, 10, -1. A -1 met on the way restarts
    // the walk, but a start of -1 stays -1. With 0 steps advanceFrames keeps the parent's own
    // frame 1 and gives -1 for 7 and 5, whereas advanceOwnFrames returns the start unchecked.
    const Case cases[] = {
        // Past the last frame the step gives -1; the next one starts again
        // from the first.
        {1, 1, 7, 10},  {1, 2, 8, -1}, {1, 3, 10, 1},   {10, 1, -1, -1}, {10, 2, 1, 1},
        {8, 2, -1, -1}, {8, 3, 1, 1},  {1, 4, -1, 10},  {1, 5, 1, -1},   {1, 0, 1, 1},
        {7, 0, -1, 7},  {5, 0, -1, 5}, {-1, 1, -1, -1}, {-1, 0, -1, -1}, {1, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " by " << c.n);
        EXPECT_EQ(f.advanceFrames(t.parent, c.frame, c.n), c.tree);
        EXPECT_EQ(f.advanceOwnFrames(t.parent, c.frame, c.n), c.own);
    }
}

TEST(ZagRangeFinder, FrameRangesCoverEachSubtree) {
    // parent 1, 10; child (offset 5) 2, 3; grandchild (offset 10 in the
    // child) 4: 19 in the parent's numbering.
    ParentAndChild t;
    ZaMotion grandFrames;
    vtest::fillFrames(grandFrames, {4});
    ZagAnim grand;
    grand.setFrames(&grandFrames);
    grand.frameOffset = 10;
    t.child.addChild(&grand);
    ZagAnim empty;
    t.parent.addChild(&empty);

    ZagDefaultRangeFinder f;
    ZagFrameRanges ranges;
    // Each entry is in its own animation's numbering, with its descendants included: the child
    // runs from its own 2 to 4 + 10 = 14, and the parent to 14 + 5 = 19.
    ZagFrameRange r = f.frameRangesInTree(ranges, t.parent);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 19);
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(ranges[&t.child].first, 2);
    EXPECT_EQ(ranges[&t.child].last, 14);
    EXPECT_EQ(ranges[&grand].first, 4);
    EXPECT_EQ(ranges[&grand].last, 4);
    // An animation without frames still gets an entry, -1 to -1, and it does not pull the parent's
    // first frame below 1.
    EXPECT_EQ(ranges[&empty].first, -1);
    EXPECT_EQ(ranges[&empty].last, -1);
    EXPECT_EQ(f.lastFrameInTree(t.parent), 19);

    // An entry already in the map stays, and is what the parent builds on.
    ZagFrameRanges preset;
    // Shifted by the child's offset 5 this entry spans 2 to 45. The parent's own frame 1 is lower
    // than 2, so the result is 1 to 45.
    preset[&t.child] = ZagFrameRange{-3, 40};
    r = f.frameRangesInTree(preset, t.parent);
    EXPECT_EQ(preset[&t.child].first, -3);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 45);
    // A preset entry for the root wins over its own frames: the first frame comes back as 100, not
    // 1.
    preset[&t.parent] = ZagFrameRange{100, 200};
    r = f.frameRangesInTree(preset, t.parent);
    EXPECT_EQ(r.first, 100);
}

// Frames kept apart from any frame set: the tree searches ask only the
// finder's slots.
struct SetFinder : ZagRangeFinder {
    std::map<const ZagAnim*, std::set<int>> frames;
    // Having an entry is enough, even with an empty set, just as an attached but empty frame set
    // counts for the default finder.
    bool hasFrames(const ZagAnim& a) const override { return frames.count(&a) > 0; }
    int findPreviousFrame(const ZagAnim& a, int frame) const override {
        auto it = frames.find(&a);
        if (it == frames.end())
            return -1;
        // lower_bound lands on the first frame not below the one asked for, so the element before
        // it is the highest strictly lower frame: from 10 in {1, 10} that is 1. Landing on begin()
        // means there is none, which also covers an empty set.
        auto p = it->second.lower_bound(frame);
        return p == it->second.begin() ? -1 : *std::prev(p);
    }
    int findNextFrame(const ZagAnim& a, int frame) const override {
        auto it = frames.find(&a);
        if (it == frames.end())
            return -1;
        // upper_bound skips an equal frame, so a stored frame is not its own successor.
        auto n = it->second.upper_bound(frame);
        return n == it->second.end() ? -1 : *n;
    }
    int findLastFrame(const ZagAnim& a) const override {
        auto it = frames.find(&a);
        // The empty check has to come before rbegin(), which may not be dereferenced on an empty
        // set.
        return it == frames.end() || it->second.empty() ? -1 : *it->second.rbegin();
    }
};

TEST(ZagRangeFinder, TheTreeSearchesAskTheFinderTheyAreGiven) {
    ZagAnim parent, child;  // no frame sets at all
    child.frameOffset = 5;
    parent.addChild(&child);
    SetFinder f;
    f.frames[&parent] = {1, 10};
    f.frames[&child] = {2, 3};
    EXPECT_EQ(f.firstFrame(parent), 1);
    EXPECT_EQ(f.lastFrame(child), 3);
    EXPECT_EQ(f.nextFrameInTree(parent, 1), 7);
    EXPECT_EQ(f.previousFrameInTree(parent, 10), 8);
    EXPECT_EQ(f.lastFrameInTree(parent), 10);
    EXPECT_EQ(f.countFramesInTree(parent, 1, 10), 4);
    EXPECT_EQ(f.advanceFrames(parent, 10, 2), 1);
    EXPECT_EQ(f.nearestFrameInTree(parent, 5, 1), 7);
    // The same tree has no frames for the default finder, because the numbers live only in f and
    // nothing was written to the animations.
    EXPECT_EQ(ZagDefaultRangeFinder().firstFrameInTree(parent), -1);
}

TEST(ZagRangeFinder, TheAnimatedModelAsksADefaultFinder) {
    ParentAndChild t;
    EXPECT_EQ(t.parent.firstFrameInTree(), 1);
    EXPECT_TRUE(t.parent.hasFirstFrameInTree());
    EXPECT_EQ(t.parent.lastFrameInTree(), 10);
    EXPECT_TRUE(t.parent.isFrameInTree(8));
    EXPECT_FALSE(t.parent.isFrameInTree(9));
    EXPECT_EQ(t.parent.previousFrameInTree(10), 8);
    EXPECT_EQ(t.parent.advanceFrames(10, 2), 1);
    // Frame 9 lies midway between 8 and 10; leaving out the direction favours the later frame, as
    // direction 0 does.
    EXPECT_EQ(t.parent.nearestFrameInTree(9), 10);
    EXPECT_EQ(t.parent.nearestFrameInTree(9, 1), 8);
    // The static nearestFrame looks at one animation's own frames in its own numbering: 1 for the
    // parent, whose 10 is one further away, and 3 for the child rather than 8. A null animation
    // gives -1.
    EXPECT_EQ(ZagAnim::nearestFrame(&t.parent, 5), 1);
    EXPECT_EQ(ZagAnim::nearestFrame(&t.child, 5, 1), 3);
    EXPECT_EQ(ZagAnim::nearestFrame(nullptr, 5), -1);

    struct Case {
        int a, b;
        int count;
        bool any;
    };
    // Bounds are inclusive, so 8 to 8 counts one frame, and reversed bounds count none. The second
    // answer is true exactly where the count is above 0.
    const Case cases[] = {
        {1, 10, 4, true}, {2, 6, 0, false},   {2, 7, 1, true},   {-5, 1, 1, true},
        {9, 9, 0, false}, {11, 20, 0, false}, {10, 1, 0, false}, {8, 8, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        EXPECT_EQ(t.parent.storedFrameCount(c.a, c.b), c.count);
        EXPECT_EQ(t.parent.hasStoredFrameIn(c.a, c.b), c.any);
    }

    ZagAnim none;
    EXPECT_FALSE(none.hasFirstFrameInTree());
    EXPECT_EQ(none.lastFrameInTree(), -1);
    EXPECT_FALSE(none.hasStoredFrameIn(1, 10));
}

TEST(ZagRangeFinder, TheLowestStartOfATree) {
    struct Case {
        const char* what;
        int parentFirst;
        int offset;
        bool childHasFrames;
        int lowest;
    };
    // The parent alone gives 1 even when its first number is -5. A child with frames can lower
    // that through its own first number plus its offset: 1 - 3 = -2, not its stored frame 2 - 3 =
    // -1. The parent's first number remains the floor, so the same child leaves the result at 1 or
    // 3 when that number is 1 or 3.
    const Case cases[] = {
        {"a child starting later", 1, 4, true, 1},
        {"never below the parent's first number", 1, -3, true, 1},
        {"an early child lowers a low first number", -5, -3, true, -2},
        {"a child without frames does not count", -5, -3, false, 1},
        {"a first number above 1", 3, -3, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParentAndChild t({4}, {2}, c.offset);
        if (!c.childHasFrames)
            t.child.setFrames(nullptr);
        t.parent.firstFrameNumber = c.parentFirst;
        EXPECT_EQ(t.parent.lowestStartInTree(), c.lowest);
    }
}

}  // namespace
