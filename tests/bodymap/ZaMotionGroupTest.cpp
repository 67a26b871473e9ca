#include "bodymap/ZaMotionGroup.h"

#include "tests/bodymap/MotionSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tree's shape and motions as text: each group is its motion's first
// frame id (or -) followed by its sub-groups in brackets.
std::string shape(const ZaMotionGroup& g) {
    std::string s = g.motion ? std::to_string(g.motion->firstFrameId()) : "-";
    if (g.subGroups.count) {
        s += "[";
        for (int i = 0; i < g.subGroups.count; ++i) {
            if (i) s += " ";
            s += shape(*g.subGroups.items[i].group);
        }
        s += "]";
    }
    return s;
}

// A group with a motion starting at id and n empty sub-groups.
ZaMotionGroup groupOf(int id, int n) {
    ZaMotionGroup g;
    g.setMotion(vtest::motionOf({id}));
    g.subGroups.resize(n);
    return g;
}

}  // namespace

TEST(ZaMotionGroup, CopiesAreDeep) {
    ZaMotionGroup root = groupOf(1, 2);
    root.subGroups.items[0] = groupOf(2, 1);
    root.subGroups.items[0].group->subGroups.items[0] = groupOf(3, 0);
    EXPECT_EQ(shape(root), "1[2[3] -]");

    ZaMotionGroup copy(root);
    EXPECT_EQ(shape(copy), "1[2[3] -]");
    ZaMotion* deep = copy.subGroups.items[0].group->subGroups.items[0].group->motion;
    ASSERT_NE(deep, nullptr);
    deep->frameAt(0)->setValue(1, 99);
    EXPECT_EQ(root.subGroups.items[0].group->subGroups.items[0].group->motion->frameAt(0)->value(1), 3);
    EXPECT_NE(copy.motion, root.motion);

    ZaMotionGroupRef ref(root);
    EXPECT_EQ(shape(*ref.group), "1[2[3] -]");
    ZaMotionGroupRef refCopy(ref);
    EXPECT_NE(refCopy.group, ref.group);
    ZaMotionGroupRef empty;
    ASSERT_NE(empty.group, nullptr);
    EXPECT_EQ(shape(*empty.group), "-");
}

TEST(ZaMotionGroup, MotionOfAGroup) {
    ZaMotionGroup g;
    g.clearMotion();   // none: nothing happens
    ZaMotion a = vtest::motionOf({4});
    ZaMotion* stored = g.setMotion(a);
    EXPECT_NE(stored, &a);
    EXPECT_EQ(g.setMotion(vtest::motionOf({5})), g.motion);
    EXPECT_EQ(shape(g), "5");
    g.setMotion(*g.motion);   // its own motion
    EXPECT_EQ(shape(g), "5");
    g.clearMotion();
    EXPECT_EQ(g.motion, nullptr);

    ZaMotionGroup h = groupOf(1, 3);
    h.clear();
    EXPECT_EQ(shape(h), "-");
    EXPECT_EQ(h.subGroups.count, 0);
}

TEST(ZaMotionGroup, AssignmentTakesTheOthersShape) {
    ZaMotionGroup two = groupOf(1, 2);
    two.subGroups.items[1] = groupOf(7, 0);
    ZaMotionGroup five = groupOf(2, 5);

    ZaMotionGroup a = five;
    a = two;
    EXPECT_EQ(shape(a), "1[- 7]");
    ZaMotionGroup b = two;
    b = five;
    EXPECT_EQ(shape(b), "2[- - - - -]");

    ZaMotionGroup& self = a;
    a = self;
    EXPECT_EQ(shape(a), "1[- 7]");

    // A group assigned from one of its own sub-groups.
    ZaMotionGroup nested = groupOf(1, 1);
    nested.subGroups.items[0] = groupOf(2, 2);
    nested = *nested.subGroups.items[0].group;
    EXPECT_EQ(shape(nested), "2[- -]");

    // Reference assignment keeps the group object and replaces its content.
    ZaMotionGroupRef r(two), s(five);
    ZaMotionGroup* kept = r.group;
    r = s;
    EXPECT_EQ(r.group, kept);
    EXPECT_EQ(shape(*r.group), "2[- - - - -]");
    ZaMotionGroupRef& alias = r;
    r = alias;
    EXPECT_EQ(shape(*r.group), "2[- - - - -]");
    r = *r.group->subGroups.items[0].group;   // a group inside the held one
    EXPECT_EQ(shape(*r.group), "-");

    // assign() on a group with more sub-groups reuses the references.
    ZaMotionGroup target;
    target.subGroups.resize(4);
    target.assign(two);
    EXPECT_EQ(shape(target), "1[- 7]");
    EXPECT_EQ(target.subGroups.count, 2);
}
