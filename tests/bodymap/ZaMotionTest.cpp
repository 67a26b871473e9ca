/*
 * Checks ZaMotion, an ordered container of frames with ids, from construction and searching
 * through inserting, removing, renumbering and merging to tags and analyzed frames. Many tests
 * build a motion from a list of ids, change it and read it back as two parallel lists: idsOf gives
 * the ids stored now, formerOf the value each frame got at the start. Together they show whether a
 * frame moved, was renumbered or was replaced. Several tests run one motion through a chain of
 * calls, so later expectations depend on earlier lines.
 */
#include "bodymap/ZaMotion.h"

#include "tests/bodymap/MotionSupport.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using vtest::arrayOf;
using vtest::idsOf;
using vtest::messagesOf;
using vtest::motionOf;

// The original id (the value) of each frame.
std::vector<int> formerOf(const ZaMotion& m) {
    // motionOf gives each frame one value equal to its starting id, and renumbering leaves the
    // values alone, so they still tell which frame is which. value() counts from 1.
    std::vector<int> v;
    for (int i = 0; i < m.numFrames(); ++i) v.push_back(static_cast<int>(m.frameAt(i)->value(1)));
    return v;
}

std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// ZtGlobalErrorState outlives a single test, so messages left by an earlier one would break the
// exact comparisons made under this fixture.
class ZaMotionErrors : public vtest::GlobalErrorsCleared {};

}  // namespace

TEST(ZaMotion, NewMotions) {
    ZaMotion empty;
    EXPECT_EQ(empty.magic, ZaMotionMagic);
    EXPECT_EQ(empty.fileType, ZaSysVarTextFile);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.numSysVars(), 0);
    EXPECT_EQ(empty.firstFrameId(), -1);

    ZaMotion sized(3, 4);
    EXPECT_EQ(idsOf(sized), range(1, 4));
    EXPECT_EQ(sized.numSysVars(), 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vtest::valuesOf(*sized.frameAt(i)), (std::vector<float>{0, 0, 0}));
    // A frame counts 4 bytes per value plus a fixed 28: 4 * 3 + 28 = 40, so four frames make 160.
    EXPECT_EQ(sized.frameByteSize(), 4 * 3 + 28);
    EXPECT_EQ(sized.byteSize(), (4 * 3 + 28) * 4);
    EXPECT_EQ(ZaMotionByteSize(200, 100000), (4L * 200 + 28) * 100000);
}

// Steps count stored frames: step(1,2) goes to 2 and then 4, back(7,2) to 6 and then 4. A step of
// 0 returns the argument even if it is not stored. Id 3 is equally far from 2 and 4, and in such a
// tie the direction decides: 0 picks the higher id, 1 the lower. lowerBound returns an index, that
// of the first frame whose id is not below the argument, or the frame count 3 if there is none.
TEST(ZaMotion, SearchesOnSparseIds) {
    ZaMotion m = motionOf({2, 4, 6});
    struct Case {
        const char* what;
        int got, expected;
    } cases[] = {
        {"step(4,1)", m.stepFrameId(4, 1), 6},   {"step(5,1)", m.stepFrameId(5, 1), 6},
        {"step(6,1)", m.stepFrameId(6, 1), -1},  {"step(3,0)", m.stepFrameId(3, 0), 3},
        {"step(1,2)", m.stepFrameId(1, 2), 4},   {"step(7,1)", m.stepFrameId(7, 1), -1},
        {"back(4,1)", m.stepBackFrameId(4, 1), 2}, {"back(5,1)", m.stepBackFrameId(5, 1), 4},
        {"back(2,1)", m.stepBackFrameId(2, 1), -1}, {"back(7,2)", m.stepBackFrameId(7, 2), 4},
        {"back(9,0)", m.stepBackFrameId(9, 0), 9},
        {"nearest(3,0)", m.nearestFrameId(3, 0), 4}, {"nearest(3,1)", m.nearestFrameId(3, 1), 2},
        {"nearest(7,0)", m.nearestFrameId(7, 0), 6}, {"nearest(1,1)", m.nearestFrameId(1, 1), 2},
        {"nearest(4,5)", m.nearestFrameId(4, 5), 4},   // stored: the direction is not looked at
        {"lowerBound(4)", m.lowerBound(4), 1},     {"lowerBound(5)", m.lowerBound(5), 2},
        {"lowerBound(9)", m.lowerBound(9), 3},
        {"count(3,6)", m.countFramesInRange(3, 6), 2}, {"count(7,9)", m.countFramesInRange(7, 9), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(m.findFrame(4)->frameId, 4);
    EXPECT_EQ(m.frame(5), nullptr);
    EXPECT_EQ(ZaMotion().nearestFrameId(3, 0), -1);
}

// Id 3 ties between 2 and 4, so the direction must decide, and 2 is neither 0 nor 1. EXPECT_DEATH
// runs the call in a child process, so the test program goes on.
TEST(ZaMotionDeathTest, TieWithAnUnknownDirectionIsFatal) {
    ZaMotion m = motionOf({2, 4, 6});
    EXPECT_DEATH(m.nearestFrameId(3, 2), "Invalid search direction.");
}

TEST(ZaMotion, RunsAndGaps) {
    ZaMotion m = motionOf({1, 2, 3, 7});
    EXPECT_EQ(m.nextFreeFrameId(1), 4);
    EXPECT_EQ(m.nextFreeFrameId(3), 4);
    EXPECT_EQ(m.nextFreeFrameId(7), 8);
    // Neither 0 nor the 5 below is stored, yet the argument itself is not the answer: the search
    // begins at the next id. From 0 it meets the run 1 to 3 and returns 4; from 5 it finds 6 free
    // at once.
    EXPECT_EQ(m.nextFreeFrameId(0), 4);
    EXPECT_EQ(m.nextFreeFrameId(5), 6);
    EXPECT_EQ(m.runEndFrameId(1), 3);
    EXPECT_EQ(m.runEndFrameId(7), 7);
    EXPECT_EQ(m.runEndFrameId(5), -1);

    ZtDArray<int> out;
    out.append(99);   // kept: the ids are appended
    m.missingFrameIds(3, 7, out);
    EXPECT_EQ(vtest::idsOf(out), (std::vector<int>{99, 4, 5, 6}));
    out.setSize(0);
    m.missingFrameIds(1, 7, out);
    EXPECT_EQ(vtest::idsOf(out), (std::vector<int>{4, 5, 6}));
    out.setSize(0);
    // out was just emptied, so a count of 0 shows that a single-id range and a range without gaps
    // both append nothing.
    m.missingFrameIds(3, 3, out);
    m.missingFrameIds(1, 3, out);
    EXPECT_EQ(out.count, 0);

    // A repeated id neither ends a run nor counts as a gap.
    ZaMotion twice = motionOf({3, 4, 4, 5, 8});
    EXPECT_EQ(twice.nextFreeFrameId(2), 6);
    twice.missingFrameIds(3, 8, out);
    EXPECT_EQ(vtest::idsOf(out), (std::vector<int>{6, 7}));
}

TEST(ZaMotion, InsertKeepsTheOrder) {
    ZaMotion m = motionOf({2, 4, 6});
    // frameOf takes the values first and then the id. The values 50 and 41 differ from the ids so
    // that formerOf can pick out the new frames.
    ZaFrame* stored = m.insertFrame(vtest::frameOf({50}, 5));
    EXPECT_EQ(stored, m.findFrame(5));
    EXPECT_EQ(idsOf(m), (std::vector<int>{2, 4, 5, 6}));
    m.insertFrame(vtest::frameOf({41}, 4));
    EXPECT_EQ(idsOf(m), (std::vector<int>{2, 4, 4, 5, 6}));
    EXPECT_EQ(formerOf(m), (std::vector<int>{2, 4, 41, 50, 6}));   // after the first 4
    m.insertFrame(vtest::frameOf({9}, 9));
    m.insertFrame(vtest::frameOf({1}, 1));
    EXPECT_EQ(idsOf(m), (std::vector<int>{1, 2, 4, 4, 5, 6, 9}));

    // The motion holds copies.
    ZaFrame f = vtest::frameOf({1, 2}, 3);
    ZaMotion e;
    ZaFrame* copy = e.insertFrame(f);
    EXPECT_NE(copy, &f);
    EXPECT_EQ(*copy, f);
    EXPECT_EQ(e.numSysVars(), 2);   // taken from the first frame
}

TEST(ZaMotion, SetFrameOnlyReplacesAStoredId) {
    ZaMotion m = motionOf({1, 2});
    ZaFrame f = vtest::frameOf({20}, 2);
    ZaSetTag(f.tags, "note", "x");
    ZaFrame* stored = m.setFrame(f);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, f);
    EXPECT_EQ(m.setFrame(vtest::frameOf({3}, 3)), nullptr);
    EXPECT_EQ(idsOf(m), (std::vector<int>{1, 2}));
}

// With shift, an id drops by the number of selected ids below it: taking 2, 4, 6 and 8 out of 1 to
// 10 turns 3 into 2, 9 into 5 and 10 into 6. Selected ids count even where no frame has them, so
// the absent 3 still turns 4 into 3 and 5 into 4.
TEST(ZaMotion, RemovingFrames) {
    struct Case {
        const char* what;
        std::vector<int> ids;                      // the motion before
        std::function<int(ZaMotion&)> remove;
        // The number of selected ids the walk went past, not of frames removed. The walk ends at
        // the last frame: the huge range covers 1 to 2000000000 although only two frames go, while
        // the list 2, 5, 6 counts 1 because frame 3 is the last.
        int passed;
        std::vector<int> after, former;
    } cases[] = {
        {"range step 2 with shift", range(1, 10), [](ZaMotion& m) { return m.removeFrameRange(2, 8, 2, true); },
         4, {1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 10}},
        {"range step 2 without shift", range(1, 10), [](ZaMotion& m) { return m.removeFrameRange(2, 8, 2, false); },
         4, {1, 3, 5, 7, 9, 10}, {1, 3, 5, 7, 9, 10}},
        {"range given backwards", range(1, 5), [](ZaMotion& m) { return m.removeFrameRange(4, 2, 1, false); },
         3, {1, 5}, {1, 5}},
        {"range with step 0 steps by 1", range(1, 5), [](ZaMotion& m) { return m.removeFrameRange(2, 3, 0, false); },
         2, {1, 4, 5}, {1, 4, 5}},
        {"outside with shift", range(1, 10), [](ZaMotion& m) { return m.removeFramesOutside(3, 5, true); },
         7, {1, 2, 3}, {3, 4, 5}},
        {"outside without shift", range(1, 10), [](ZaMotion& m) { return m.removeFramesOutside(5, 3, false); },
         7, {3, 4, 5}, {3, 4, 5}},
        {"an absent id still closes its gap", {1, 2, 4, 5},
         [](ZaMotion& m) { return m.removeFrames(arrayOf<int>({3}), true); }, 1, {1, 2, 3, 4}, {1, 2, 4, 5}},
        {"listed ids beyond the frames are not passed", {1, 2, 3},
         [](ZaMotion& m) { return m.removeFrames(arrayOf<int>({2, 5, 6}), true); }, 1, {1, 2}, {1, 3}},
        {"single frame", {1, 2, 3}, [](ZaMotion& m) { return m.removeFrame(2, false); }, 1, {1, 3}, {1, 3}},
        {"even ids", range(1, 8), [](ZaMotion& m) { return m.removeEvenFrames(3, 7, true); },
         2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 5, 7, 8}},
        {"odd ids", range(1, 8), [](ZaMotion& m) { return m.removeOddFrames(2, 8, false); },
         3, {1, 2, 4, 6, 8}, {1, 2, 4, 6, 8}},
        {"empty selection", range(1, 4), [](ZaMotion& m) { return m.removeEvenFrames(3, 3, true); },
         0, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"empty list", range(1, 3), [](ZaMotion& m) { return m.removeFrames(ZtDArray<int>(), true); },
         0, {1, 2, 3}, {1, 2, 3}},
        {"empty motion", {}, [](ZaMotion& m) { return m.removeFramesOutside(1, 2, true); }, 0, {}, {}},
        // The whole int range with two frames: the walk jumps over the ids
        // no frame has instead of stepping through them.
        {"huge range", {5, 2000000000}, [](ZaMotion& m) { return m.removeFrameRange(1, INT_MAX, 1, false); },
         2000000000, {}, {}},
        {"negative ids", {-4, -3, -2, 0}, [](ZaMotion& m) { return m.removeEvenFrames(-5, -1, false); },
         2, {-3, 0}, {-3, 0}},
    };
    for (const Case& c : cases) {
        ZaMotion m = motionOf(c.ids);
        EXPECT_EQ(c.remove(m), c.passed) << c.what;
        EXPECT_EQ(idsOf(m), c.after) << c.what;
        EXPECT_EQ(formerOf(m), c.former) << c.what;
    }
}

TEST(ZaMotion, Renumbering) {
    ZaMotion m = motionOf({1, 2, 4});
    // An id becomes first + last - id, so with ends 1 and 4, frame 1 becomes 4, 2 becomes 3 and 4
    // becomes 1; the frames then stand in ascending order again.
    m.reverseFrames(1, 4);
    EXPECT_EQ(idsOf(m), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(formerOf(m), (std::vector<int>{4, 2, 1}));

    ZaMotion r = motionOf({1, 3, 5, 8});
    r.reverseFrames(2, 6);   // ends not stored: frames 3 and 5
    EXPECT_EQ(idsOf(r), (std::vector<int>{1, 3, 5, 8}));
    EXPECT_EQ(formerOf(r), (std::vector<int>{1, 5, 3, 8}));
    r.reverseFrames(6, 7);   // no frame in the range
    // The mirror uses the ends as given, not the frames found: 8 + 10 - 8 = 10.
    r.reverseFrames(8, 10);  // one frame: only its id changes
    EXPECT_EQ(idsOf(r), (std::vector<int>{1, 3, 5, 10}));

    ZaMotion s = motionOf({1, 2, 3, 4});
    s.shiftFrameIds(3, 4, 10);
    EXPECT_EQ(idsOf(s), (std::vector<int>{1, 2, 13, 14}));

    ZaMotion q = motionOf({1, 2, 3, 4});
    q.renumberFrames(2, 3, arrayOf<int>({20, 30}), true);
    // Renumbered frames keep their places, so 30 now stands before 4; renameFrame below does move
    // its frame.
    EXPECT_EQ(idsOf(q), (std::vector<int>{1, 20, 30, 4}));
    ZaMotion n = motionOf({2, 4, 5});
    // The list is indexed by distance from the start of the range, and entries for absent ids go
    // unused: 2 takes ids[1] = 11, 4 takes ids[3] = 13 and 5 takes ids[4] = 14.
    n.renumberFrames(1, 5, arrayOf<int>({10, 11, 12, 13, 14}), false);   // ids[old - 1]
    EXPECT_EQ(idsOf(n), (std::vector<int>{11, 13, 14}));
    ZaMotion shortList = motionOf({1, 2, 3});
    shortList.renumberFrames(1, 3, arrayOf<int>({7}), true);   // frames without an id keep theirs
    EXPECT_EQ(idsOf(shortList), (std::vector<int>{7, 2, 3}));

    ZaMotion t = motionOf({1, 2, 3});
    t.renameFrame(1, 5);
    EXPECT_EQ(idsOf(t), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(formerOf(t), (std::vector<int>{2, 3, 1}));
    t.renameFrame(4, 9);
    EXPECT_EQ(idsOf(t), (std::vector<int>{2, 3, 5}));
}

TEST(ZaMotion, AppendingAndMerging) {
    ZaMotion empty;
    empty.appendFrame(vtest::frameOf({1, 2, 3}, 7));
    EXPECT_EQ(empty.numSysVars(), 3);

    ZaMotion m = motionOf({1, 5});
    ZaMotion tail = motionOf({10, 11, 13});
    // The result is the id given to the first appended frame, one past the last stored id. The
    // tail keeps its gap: 10, 11, 13 become 6, 7, 9.
    EXPECT_EQ(m.appendMotion(tail), 6);
    EXPECT_EQ(idsOf(m), (std::vector<int>{1, 5, 6, 7, 9}));
    EXPECT_EQ(formerOf(m), (std::vector<int>{1, 5, 10, 11, 13}));
    ZaMotion fresh;
    EXPECT_EQ(fresh.appendMotion(tail), 1);
    EXPECT_EQ(idsOf(fresh), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(fresh.numSysVars(), 1);
    // The copies of 1, 2, 4 become 5, 6, 8. A loop that also read the frames just added would go
    // on copying its own output.
    fresh.appendMotion(fresh);   // onto itself: the frames present before
    EXPECT_EQ(idsOf(fresh), (std::vector<int>{1, 2, 4, 5, 6, 8}));
    fresh.appendFrames(ZaMotion(), 100);
    EXPECT_EQ(fresh.numFrames(), 6);

    ZaMotion a = motionOf({1, 3});
    ZaMotion b = motionOf({2, 3});
    // Both motions have a frame 3; the value 33 marks the one from b, so their order shows after
    // the merge.
    b.frameAt(1)->setValue(1, 33);
    EXPECT_EQ(a.mergeMotion(b), 1);
    EXPECT_EQ(idsOf(a), (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(formerOf(a), (std::vector<int>{1, 2, 33, 3}));   // the other's first
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(a.mergeMotion(a), 1);   // with itself: nothing moves
    EXPECT_EQ(a.numFrames(), 4);
    ZaMotion none, alsoNone;
    EXPECT_EQ(none.mergeMotion(alsoNone), 0);
}

TEST(ZaMotion, CopyingFramesBetweenMotions) {
    ZaMotion source = motionOf({1, 2, 3, 4, 6});
    ZaMotion target = motionOf({2, 5});
    // 99 marks the old frame 2, so reading 2 there afterwards shows that the source's frame
    // replaced its content.
    target.frameAt(0)->setValue(1, 99);
    source.copyFramesTo(2, 4, target);
    EXPECT_EQ(idsOf(target), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(formerOf(target), (std::vector<int>{2, 3, 4, 5}));   // frame 2 assigned over

    ZaMotion part;
    source.copyRange(part, 2, 5);   // 5 is not stored: up to 4
    EXPECT_EQ(idsOf(part), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(part.numSysVars(), 1);
    ZaMotion none;
    source.copyRange(none, 7, 9);
    source.copyRange(none, 5, 5);
    EXPECT_TRUE(none.isEmpty());
    // Source and target are one object, so the target must not be cleared before the range has
    // been copied out.
    source.copyRange(source, 3, 4);   // into itself: keeps the range
    EXPECT_EQ(idsOf(source), (std::vector<int>{3, 4}));
}

TEST(ZaMotion, CopyAssignAndCompare) {
    ZaMotion a = motionOf({1, 2});
    a.fileType = ZaSysVarBinaryFile;
    a.setProperty("FRAME_RATE", "30");
    ZaMotion b(a);
    EXPECT_EQ(b.fileType, ZaSysVarBinaryFile);
    EXPECT_EQ(b.property("FRAME_RATE"), "30");
    EXPECT_TRUE(a == b);
    b.frameAt(0)->setValue(1, 7);
    EXPECT_EQ(a.frameAt(0)->value(1), 1);   // deep copies
    EXPECT_FALSE(a == b);

    ZaMotion c = motionOf({1, 2});
    c.setProperty("other", "x");
    c.fileType = ZaSysVarTextFile;
    EXPECT_TRUE(a == c);   // properties and file type are not compared
    c.setNumSysVars(2);
    EXPECT_FALSE(a == c);

    ZaMotion& self = a;
    a = self;
    EXPECT_EQ(idsOf(a), (std::vector<int>{1, 2}));
    // Assignment takes over the properties as well, so FRAME_RATE is gone, unlike after clear()
    // below.
    a = ZaMotion();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.property("FRAME_RATE"), "");

    c.clear();
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(c.numSysVars(), 0);
    EXPECT_EQ(c.property("other"), "x");   // clearing keeps the properties
}

TEST(ZaMotion, SysVarCounts) {
    ZaMotion m;
    m.appendFrame(vtest::frameOf({10, 20, 30}, 1));
    m.appendFrame(vtest::frameOf({11, 21, 31}, 2));
    // Variables are picked by number, counted from 1, in the order listed: frame 2 goes from 11,
    // 21, 31 to 31, 11.
    m.selectSysVars(arrayOf<int>({3, 1}));
    EXPECT_EQ(m.numSysVars(), 2);
    EXPECT_EQ(vtest::valuesOf(*m.frameAt(1)), (std::vector<float>{31, 11}));
    m.setNumSysVars(3);
    EXPECT_EQ(vtest::valuesOf(*m.frameAt(0)), (std::vector<float>{30, 10, 0}));
}

TEST_F(ZaMotionErrors, AnalyzedFrames) {
    // af.values stores the addresses of these locals, so they are declared before af and outlive
    // it.
    ZaAnalyzedValue v1{"a", 1.5f}, v2{"b", -2}, v3{"c", 4};
    ZaAnalyzedFrame af;
    af.frameId = 5;
    af.values.append(&v1);
    af.values.append(&v2);

    ZaMotion one(af);
    EXPECT_EQ(idsOf(one), (std::vector<int>{5}));
    EXPECT_EQ(one.numSysVars(), 2);
    EXPECT_EQ(vtest::valuesOf(*one.frameAt(0)), (std::vector<float>{1.5f, -2}));

    ZaMotion m(2, 3);
    ZaSetTag(m.frameAt(1)->tags, "note", "kept");
    // Id 2 is stored, so its values are overwritten in place and the tag survives; 9 and 0 below
    // are new and add frames.
    af.frameId = 2;
    m.insertAnalyzedFrame(af);
    EXPECT_EQ(vtest::valuesOf(*m.frameAt(1)), (std::vector<float>{1.5f, -2}));
    EXPECT_EQ(ZaTagValue(*m.frameAt(1)->tags, "note"), "kept");
    af.frameId = 9;
    m.insertAnalyzedFrame(af);
    af.frameId = 0;
    m.insertAnalyzedFrame(af);
    EXPECT_EQ(idsOf(m), (std::vector<int>{0, 1, 2, 3, 9}));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    // Three values no longer fit a motion with two system variables. Id 0 is stored by now, yet
    // the frame is refused with a message.
    af.values.append(&v3);
    m.insertAnalyzedFrame(af);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The shipped analyzed frame's number of system variables (3) does not match the "
              "current motion's number of system variables (2).\n");
    EXPECT_EQ(m.numFrames(), 5);
}

// Names are gathered over the frames, sorted and listed once: b sits on two frames but appears a
// single time. Passing true leaves out $$tc_edit.
TEST(ZaMotion, Tags) {
    ZaMotion m = motionOf({1, 2, 3});
    ZaSetTag(m.frameAt(0)->tags, "b", "1");
    ZaSetTag(m.frameAt(0)->tags, "$$tc_edit", "01:00:00:00");
    ZaSetTag(m.frameAt(1)->tags, "a", "2");
    ZaSetTag(m.frameAt(1)->tags, "b", "3");
    auto names = [](const ZtDArray<ZtStr>& a) {
        std::vector<std::string> v;
        for (int i = 0; i < a.count; ++i) v.push_back(a.items[i].chars());
        return v;
    };
    EXPECT_EQ(names(m.tagNames(false)), (std::vector<std::string>{"$$tc_edit", "a", "b"}));
    EXPECT_EQ(names(m.tagNames(true)), (std::vector<std::string>{"a", "b"}));
    m.removeTag("a");
    EXPECT_EQ(m.frameAt(1)->tags->count(), 1);
    m.removeTag("b");
    EXPECT_EQ(m.frameAt(1)->tags, nullptr);   // a list left empty goes
    EXPECT_EQ(names(m.tagNames(false)), (std::vector<std::string>{"$$tc_edit"}));
}
