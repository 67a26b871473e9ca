// Body scalings and scaling sets in memory: the matrix a scaling stands
// for and its decomposition, the printed form, the slots by body id,
// equality and copying, and combining two sets.
#include "model/ZaScaling.h"

#include "base/ZtErrorState.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;

using ZaScalingSet = vtest::ModelTest;

// Checks a single body's scaling first, then sets that keep scalings in slots indexed by body id.
// setOf fills a set from a list of ids, the tests change or combine sets, and idsOf reads the
// filled slots back in ascending order, so the expected lists are ascending too. Refused
// operations add text to the shared ZtGlobalErrorState, which messagesOf reads. That text piles
// up, so a test clears it after reading and before the next operation whose messages it compares.
ZaBodyScaling scalingOf(int id, int weighted = 0) { return ZaBodyScaling(id, weighted); }

// A set with scalings for the ids, numScalings their count.
ZaScaling setOf(const std::vector<int>& ids) {
    ZaScaling set;
    for (int id : ids)
        EXPECT_TRUE(set.add(scalingOf(id, 1)));
    // add leaves numScalings alone, so the count has to be set by hand here. Without this,
    // combining would sum counts of 0.
    set.numScalings = static_cast<int>(ids.size());
    return set;
}

std::vector<int> idsOf(const ZaScaling& set) {
    std::vector<int> ids;
    // Slots may be null, and the index of a filled slot must equal the bodyId stored in it.
    for (int i = 0; i < set.scalings.count; ++i)
        if (set.scalings.items[i]) {
            EXPECT_EQ(set.scalings.items[i]->bodyId, i);
            ids.push_back(i);
        }
    return ids;
}

// The 3x3 part of a coordinate system as M x v (column vectors).
ZtPoint times(const ZtCoordSystem& m, const ZtPoint& v) {
    ZtPoint out;
    ZtCoordSystem::transformPoint(out, v, m);
    ZtPoint origin;
    // transformPoint also applies the translation. Taking away the image of the origin cancels it,
    // so only the 3x3 part is left.
    ZtCoordSystem::transformPoint(origin, ZtPoint(), m);
    return out - origin;
}

using vtest::expectNear;

}  // namespace

// ---------------------------------------------------------------------------
// One body's scaling

TEST(ZaBodyScaling, TheMatrixScalesAlongEachRowOfTheRotation) {
    ZaBodyScaling s(5, 0);
    // Rows: y, -x, z.
    s.setRotation(ZtMatrix3(0, 1, 0, -1, 0, 0, 0, 0, 1));
    // Factor i belongs to row i: 2 goes with y, 3 with -x, 4 with z. The sign of a row drops out,
    // because scaling along -x is the same as scaling along x.
    s.scalingVector = ZtPoint(2, 3, 4);
    ZtCoordSystem m;
    s.scalingMatrix(m);
    // 2 along y, 3 along x, 4 along z: diag(3, 2, 4).
    const float expected[16] = {3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.s[i], expected[i], 1e-6f) << i;

    // Any rotation: each row is an eigenvector with its factor.
    ZtMatrix3 r;
    // In the quarter turn above, rows and columns lie on the same lines with the same factors, so
    // that case would also pass if columns were used. A general rotation tells the two apart.
    r.rotateX(0.4f);
    r.rotateY(-1.1f);
    r.rotateZ(2.3f);
    s.setRotation(r);
    s.scalingMatrix(m);
    for (int row = 0; row < 3; ++row) {
        const ZtPoint axis(r.m[row][0], r.m[row][1], r.m[row][2]);
        expectNear(times(m, axis), axis * s.scalingVector[row]);
    }
    EXPECT_EQ(m.translation(), ZtPoint());
}

TEST(ZaBodyScaling, AMatrixSplitsIntoAxesAndFactorsThatRebuildIt) {
    // diag(1, 3, 2): the factors come largest first, the axes with them.
    const float diagonal[9] = {1, 0, 0, 0, 3, 0, 0, 0, 2};
    ZaBodyScaling s;
    s.setFromMatrix(diagonal);
    expectNear(s.scalingVector, ZtPoint(3, 2, 1));
    // The largest factor, 3, stood on y, so row 0 is the y axis; 2 stood on z and gives row 1; 1
    // stood on x and gives row 2. An axis may come back pointing either way, hence the absolute
    // values.
    EXPECT_NEAR(std::fabs(s.rotation.m[0][1]), 1, 1e-6f);
    EXPECT_NEAR(std::fabs(s.rotation.m[1][2]), 1, 1e-6f);
    EXPECT_NEAR(std::fabs(s.rotation.m[2][0]), 1, 1e-6f);

    // A symmetric scaling matrix made from axes and factors comes back.
    ZaBodyScaling made;
    ZtMatrix3 r;
    r.rotateY(0.7f);
    r.rotateZ(0.3f);
    made.setRotation(r);
    made.scalingVector = ZtPoint(1.5f, 0.5f, 2.5f);
    ZtCoordSystem m;
    made.scalingMatrix(m);
    // m.s holds four numbers per column, while nine is filled row by row: row 0, column 2 is read
    // from s[8] and stored in nine[2].
    float nine[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            nine[3 * row + col] = m.s[row + 4 * col];
    ZaBodyScaling split;
    split.setFromMatrix(nine);
    // The factors 1.5, 0.5, 2.5 return sorted, so split need not equal made field by field. What
    // has to agree is the matrix the two stand for, compared below.
    expectNear(split.scalingVector, ZtPoint(2.5f, 1.5f, 0.5f));
    ZtCoordSystem again;
    split.scalingMatrix(again);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(again.s[i], m.s[i], 1e-5f) << i;
    // The rows must remain unit length and perpendicular, or the rotation would add a stretch of
    // its own to the factors.
    EXPECT_TRUE(split.rotation.hasUnitRows());
    EXPECT_TRUE(split.rotation.isOrthogonal());
}

TEST(ZaBodyScaling, PrintsItsFields) {
    ZaBodyScaling s(5, 3);
    s.setRotation(ZtMatrix3(0, 1, 0, -1, 0, 0, 0, 0, 1));
    s.scalingVector = ZtPoint(2, 0.5f, 1.25f);
    s.correction = ZtPoint(0.125f, 0, 0);
    s.childBodyIds.append(6);
    s.childBodyIds.append(7);
    std::ostringstream os;
    os << s;
    EXPECT_EQ(os.str(),
              ">--- body scaling for body id = 5\n"
              "  weighted body id = 3\n"
              "  rotation matrix  = [\n  [ 0 1 0 ]\n  [ -1 0 0 ]\n  [ 0 0 1 ]\n\n]\n"
              "  scaling vector   = [ 2  0.5  1.25 ]\n"
              "  oto correction   = [ 0.125  0  0 ]\n"
              "  child bodies     = [  6  7  ]\n"
              "<---");
    std::ostringstream none;
    none << ZaBodyScaling();
    // Each child id is followed by two spaces and the opening bracket by two more, so an empty
    // list leaves just the bracket's two.
    EXPECT_NE(none.str().find("  child bodies     = [  ]\n<---"), std::string::npos);
}

TEST(ZaBodyScaling, EqualOnlyWhenEveryFieldIs) {
    ZaBodyScaling base(4, 2);
    // One child to start with lets the cases below lengthen, alter and empty the list.
    base.childBodyIds.append(9);
    base.scalingVector = ZtPoint(1, 2, 3);
    struct Case {
        const char* name;
        void (*change)(ZaBodyScaling&);
    };
    // Each case changes one field of a fresh copy. The rotation differs by as little as 1e-7, so
    // the comparison must be exact, without a tolerance.
    const std::vector<Case> cases = {
        {"body id", [](ZaBodyScaling& s) { s.bodyId = 5; }},
        {"weighted body id", [](ZaBodyScaling& s) { s.weightedBodyId = 0; }},
        {"one more child", [](ZaBodyScaling& s) { s.childBodyIds.append(9); }},
        {"another child", [](ZaBodyScaling& s) { s.childBodyIds.items[0] = 8; }},
        {"no child", [](ZaBodyScaling& s) { s.childBodyIds.setSize(0); }},
        {"rotation", [](ZaBodyScaling& s) { s.rotation.m[2][1] = 1e-7f; }},
        {"scaling vector", [](ZaBodyScaling& s) { s.scalingVector.z = 3.0001f; }},
        {"correction", [](ZaBodyScaling& s) { s.correction.x = -1; }},
        {"a NaN", [](ZaBodyScaling& s) { s.correction.y = std::numeric_limits<float>::quiet_NaN(); }},
    };
    // The copy has its own child list, so equality must go by the ids in the lists and not by
    // where they are stored.
    EXPECT_TRUE(base == ZaBodyScaling(base));
    for (const Case& c : cases) {
        ZaBodyScaling other(base);
        c.change(other);
        EXPECT_FALSE(base == other) << c.name;
        // Both operators are checked, so != has to stay the exact opposite of ==, also when a NaN
        // is involved, which compares unequal to any number.
        EXPECT_TRUE(base != other) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The set's slots

TEST_F(ZaScalingSet, AddStoresACopyAtItsBodyId) {
    ZaScaling set;
    EXPECT_FALSE(set.hasScaling(0));
    EXPECT_EQ(set.scaling(3), nullptr);
    ZaBodyScaling s = scalingOf(3, 1);
    EXPECT_TRUE(set.add(s));
    // Changing the local scaling after add must not reach the set. The 7 also tells the refused
    // second scaling from the stored one, which keeps 1.
    s.weightedBodyId = 7;
    // The slots reach up to the largest id added: id 3 needs slots 0 to 3, so four, with the first
    // three empty.
    EXPECT_EQ(set.scalings.count, 4);
    EXPECT_EQ(set.scaling(3)->weightedBodyId, 1);
    EXPECT_EQ(set.numScalings, 0);

    // A taken slot keeps its scaling.
    EXPECT_FALSE(set.add(s));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "There is already a body scaling for body 3.\n");
    ZtGlobalErrorState.clear();
    EXPECT_EQ(set.scaling(3)->weightedBodyId, 1);

    // Ids no model has are refused.
    EXPECT_FALSE(set.add(scalingOf(-1)));
    EXPECT_FALSE(set.add(scalingOf(1000001)));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Invalid body id -1: body ids cannot be negative.\n"
              "Invalid body id 1000001: body ids cannot exceed 1000000.\n");
    ZtGlobalErrorState.clear();
    // Refused ids must not grow the slots; 1000001 would otherwise ask for over a million of them.
    EXPECT_EQ(set.scalings.count, 4);

    // Outside the slots nothing is found.
    EXPECT_FALSE(set.hasScaling(-1));
    EXPECT_FALSE(set.hasScaling(4));
    EXPECT_EQ(set.scaling(100), nullptr);
}

TEST_F(ZaScalingSet, RemoveChangeIdMaxIdAndClear) {
    ZaScaling set = setOf({2, 6});
    set.addInclude("/x.scl", 3);
    EXPECT_EQ(set.maxBodyId(), 6);
    set.remove(6);
    // Slot 5 is empty and 60 lies past the last slot; removing either is allowed and changes
    // nothing.
    set.remove(5);
    set.remove(60);
    EXPECT_EQ(idsOf(set), std::vector<int>{2});
    // The largest id is that of a filled slot, so it drops from 6 to 2 once slot 6 is emptied.
    EXPECT_EQ(set.maxBodyId(), 2);

    EXPECT_TRUE(set.changeBodyId(2, 9));
    EXPECT_EQ(idsOf(set), std::vector<int>{9});
    // Moving to id 9 grows the slots to 0 through 9. Moving a scaling to its own id, next, must
    // succeed without losing it.
    EXPECT_EQ(set.scalings.count, 10);
    EXPECT_TRUE(set.changeBodyId(9, 9));
    EXPECT_TRUE(set.changeBodyId(9, 1));
    EXPECT_EQ(idsOf(set), std::vector<int>{1});
    EXPECT_FALSE(set.changeBodyId(1, 1000001));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Invalid body id 1000001: body ids cannot exceed 1000000.\n");
    ZtGlobalErrorState.clear();
    EXPECT_EQ(idsOf(set), std::vector<int>{1});

    set.clear();
    EXPECT_EQ(set.scalings.count, 0);
    EXPECT_EQ(set.includes.count(), 0);
    // clear empties slots and includes but leaves numScalings at the 2 that setOf gave it; a
    // caller that reuses the set has to reset the count.
    EXPECT_EQ(set.numScalings, 2);

    // Body 0 is never the largest.
    EXPECT_EQ(set.maxBodyId(), 0);
    set.add(scalingOf(0));
    // An empty set and a set with just body 0 both answer 0, so maxBodyId cannot be used to tell
    // whether a set is empty.
    EXPECT_EQ(set.maxBodyId(), 0);
}

TEST(ZaScalingDeathTest, MovingAScalingOntoAnotherIsABrokenPromise) {
    ZaScaling set = setOf({2, 3});
    // The source must have a scaling and a different target must be free. Breaking this ends the
    // process, while an id out of range merely returns false. EXPECT_DEATH runs the call in a
    // child process, so the set here stays as it was.
    EXPECT_DEATH(set.changeBodyId(2, 3), "body 2 has a scaling and body 3 has one");
    EXPECT_DEATH(set.changeBodyId(7, 1), "body 7 has no scaling");
}

TEST_F(ZaScalingSet, CopiesAreDeepAndEqual) {
    ZaScaling set = setOf({1, 4});
    // The child list is an array inside a scaling, so a copy that duplicated only the slots would
    // still share it.
    set.scaling(4)->childBodyIds.append(8);
    set.addInclude("/a.scl", 5);
    ZaScaling copy(set);
    EXPECT_TRUE(copy == set);
    copy.scaling(4)->childBodyIds.items[0] = 9;
    EXPECT_EQ(set.scaling(4)->childBodyIds.items[0], 8);
    EXPECT_FALSE(copy == set);

    // The old scaling at 7 has to go and the slots must shrink from eight to five, or the two sets
    // would not compare equal.
    ZaScaling assigned = setOf({7});
    assigned = set;
    EXPECT_TRUE(assigned == set);
    // Assigning a set to itself must keep its contents; clearing the target before reading the
    // source would lose them.
    assigned = *&assigned;
    EXPECT_TRUE(assigned == set);

    struct Case {
        const char* name;
        void (*change)(ZaScaling&);
    };
    const std::vector<Case> cases = {
        {"count", [](ZaScaling& s) { s.numScalings = 3; }},
        {"slots", [](ZaScaling& s) { s.scalings.append(nullptr); }},
        {"a scaling's field", [](ZaScaling& s) { s.scaling(1)->weightedBodyId = 2; }},
        {"a slot emptied", [](ZaScaling& s) { s.remove(1); }},
        {"an include's offset", [](ZaScaling& s) { s.includes[0]->bodyIdOffset = 6; }},
        {"an include's name", [](ZaScaling& s) { s.includes[0]->fileName = "/b.scl"; }},
        {"one more include", [](ZaScaling& s) { s.addInclude("/a.scl", 5); }},
    };
    for (const Case& c : cases) {
        // If the copy shared its scalings or includes with set, a change would show in both and
        // they would still compare equal, so these cases check deep copying as well.
        ZaScaling other(set);
        c.change(other);
        EXPECT_FALSE(other == set) << c.name;
        EXPECT_TRUE(other != set) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Combining

TEST_F(ZaScalingSet, CombineShiftsTheSecondSetsIds) {
    struct Case {
        const char* name;
        std::vector<int> a, b;
        int offset;
        std::vector<int> ids;
        int count;
        const char* messages;
    };
    // Ids are added in ascending order until one fails. In the third case 1 and 2 become 2 and 3,
    // then 4 becomes 5 and clashes: the added ones stay, but the count remains the first set's 2.
    // A negative offset stands for the first set's largest id, so 1 and 2 after 7 become 8 and 9.
    const std::vector<Case> cases = {
        {"after the first set's ids", {1, 2, 3, 4, 5}, {1, 2}, 10, {1, 2, 3, 4, 5, 11, 12}, 7, ""},
        {"a clash keeps the first set's count", {1, 2, 3, 4, 5}, {1, 2}, 3, {1, 2, 3, 4, 5}, 5,
         "Combining would result in two scalings for body 4\n"},
        {"a clash after some are added", {1, 5}, {1, 2, 4}, 1, {1, 2, 3, 5}, 2,
         "Combining would result in two scalings for body 5\n"},
        {"a negative offset: after the largest id", {1, 2, 7}, {1, 2}, -1, {1, 2, 7, 8, 9}, 5, ""},
        {"a negative offset on an empty set", {}, {1, 2}, -5, {1, 2}, 2, ""},
        {"nothing to add", {3}, {}, 2, {3}, 1, ""},
        {"ids beyond the largest a model has", {1}, {1, 2}, 999999, {1, 1000000}, 1,
         "Body ids cannot exceed 1000000.\nThe resulting body id 1000001 would be invalid.\n"},
        {"an offset that would wrap an int", {1}, {3}, 2147483647, {1}, 1,
         "Body ids cannot exceed 1000000.\nThe resulting body id 2147483650 would be invalid.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZaScaling a = setOf(c.a);
        ZaScaling b = setOf(c.b);
        // The result starts with a scaling at 40 that no case expects afterwards: combine replaces
        // the old contents, even when it fails.
        ZaScaling result = setOf({40});
        // Success is expected exactly where no message is.
        EXPECT_EQ(result.combine(a, b, c.offset), *c.messages == '\0');
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages);
        ZtGlobalErrorState.clear();
        EXPECT_EQ(idsOf(result), c.ids);
        EXPECT_EQ(result.numScalings, c.count);
    }
}

TEST_F(ZaScalingSet, CombineShiftsOnlyTheBodyIdAndKeepsTheFirstSetsIncludes) {
    ZaScaling a = setOf({1});
    a.addInclude("/kept.scl", 2);
    ZaScaling b;
    // The body id, weighted body and child all differ, so the checks show which are shifted by
    // 100: the id becomes 102, while 1 and 3 stay.
    ZaBodyScaling s(2, 1);
    s.childBodyIds.append(3);
    s.correction = ZtPoint(1, 2, 3);
    b.add(s);
    b.addInclude("/dropped.scl", 0);
    b.numScalings = 1;
    ZaScaling result;
    ASSERT_TRUE(result.combine(a, b, 100));
    const ZaBodyScaling* moved = result.scaling(102);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->weightedBodyId, 1);
    EXPECT_EQ(moved->childBodyIds.items[0], 3);
    EXPECT_EQ(moved->correction, ZtPoint(1, 2, 3));
    ASSERT_EQ(result.includes.count(), 1);
    EXPECT_EQ(result.includes[0]->fileName, "/kept.scl");

    // Either set may be the result itself.
    ZaScaling self = setOf({1, 2});
    // The result is also both sources here, so combine must not clear it before it has read them.
    // The call after it uses the result as the second set: 1 to 4 land after 5, as 6 to 9.
    ASSERT_TRUE(self.combine(self, self, 2));
    EXPECT_EQ(idsOf(self), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(self.numScalings, 4);
    ZaScaling other = setOf({5});
    ASSERT_TRUE(self.combine(other, self, -1));
    EXPECT_EQ(idsOf(self), (std::vector<int>{5, 6, 7, 8, 9}));
}
