// Where animations meet in a tree (common ancestors of two animations, of
// lists and of body sets), the descendants of an animation, its visible
// pairs as an array, and the queries over the bodies chosen per animation.
#include "scene/ZagAnimBodySets.h"

#include "drawing/ZagLine.h"
#include "scene/ZagAnim.h"
#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// P with children C and D on body 5, E on body 1 and W on the whole of P;
// G on body 5 of C; X in a tree of its own. Every animation shows the
// same four-body model.
class ZagAnimBodySetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // X and D2 get a model and a name here but no parent; D2 joins P only in the test that
        // needs a third animation on body 5.
        for (ZagAnim* a : {&P, &C, &D, &E, &W, &G, &X, &D2}) {
            a->setModel(&fb.model);
            a->name = names[a];
        }
        // The order of these calls is the order of P's children, which the expected lists of
        // descendants and visible pairs rely on.
        P.addChildToBody(5, &C);
        P.addChildToBody(5, &D);
        P.addChildToBody(1, &E);
        P.addChild(&W);
        C.addChildToBody(5, &G);
    }

    // "anim/body id", "-" for a null animation or body.
    static std::string text(const ZagAnimBody_t& p) {
        return std::string(p.anim ? p.anim->name.chars() : "-") + "/" +
               (p.body ? std::to_string(p.body->id()) : "-");
    }

    // Declared first so that the shared model outlives the animations that show it.
    vtest::FourBodyModel fb;
    // Destroyed from right to left, so P goes after all its descendants.
    ZagAnim P, C, D, E, W, G, X, D2;
    std::map<ZagAnim*, const char*> names{{&P, "P"}, {&C, "C"}, {&D, "D"}, {&E, "E"},
                                          {&W, "W"}, {&G, "G"}, {&X, "X"}, {&D2, "D2"}};
};

TEST_F(ZagAnimBodySetsTest, TheCommonAncestorOfTwoAnimations) {
    struct Case {
        ZagAnim* a;
        ZagAnim* b;
        const char* result;
    };
    // The body is set only when both sides reach the ancestor through the same one: G climbs to C
    // on body 5 and D is on body 5, so they give P/5. C on 5 and E on 1 share no body, and W hangs
    // on none. If one animation is the other's ancestor, or both are the same, it is the answer
    // itself, without a body.
    const Case cases[] = {
        {&C, &D, "P/5"}, {&D, &C, "P/5"}, {&C, &E, "P/-"}, {&C, &W, "P/-"},
        {&P, &G, "P/-"}, {&G, &P, "P/-"}, {&G, &D, "P/5"}, {&G, &C, "C/-"},
        {&C, &C, "C/-"}, {&P, &P, "P/-"}, {&C, &X, "-/-"}, {&X, &X, "X/-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a->name.chars()) + " and " + c.b->name.chars());
        // Starts with a wrong but valid pair, so that even the empty answer "-/-" has to be
        // written by the call.
        ZagAnimBody_t result{&X, fb.b1};  // overwritten
        ZagCommonAncestor(result, c.a, c.b);
        EXPECT_EQ(text(result), c.result);
    }
}

TEST_F(ZagAnimBodySetsTest, TheCommonAncestorOfAListCarriesOnlyTheAnimation) {
    P.addChildToBody(5, &D2);
    struct Case {
        const char* what;
        std::vector<ZagAnim*> anims;
        const char* result;
    };
    // The results agree with joining the list pair by pair: C and D give P/5, then P with D2 gives
    // P/-, because P is itself the ancestor and the body is dropped. Once X has made the result
    // empty, a later D does not bring it back.
    const Case cases[] = {
        {"no animation", {}, "-/-"},
        {"one animation", {&G}, "G/-"},
        {"two on one body", {&C, &D}, "P/5"},
        {"three on one body", {&C, &D, &D2}, "P/-"},
        {"a grandchild and a child", {&G, &D}, "P/5"},
        {"another tree in between", {&C, &X, &D}, "-/-"},
        {"another tree last", {&C, &D, &X}, "-/-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZtList<ZagAnim*> list;
        for (ZagAnim* a : c.anims)
            list.append(a);
        ZagAnimBody_t result{&X, fb.b1};
        ZagCommonAncestorOfList(result, list);
        EXPECT_EQ(text(result), c.result);
    }
}

TEST_F(ZagAnimBodySetsTest, TheCommonAncestorOfBodySets) {
    ZagAnimBodySets sets;
    ZagAnimBody_t result{&X, fb.b1};
    ZagCommonAncestorOfSets(result, sets);
    EXPECT_EQ(text(result), "-/-");
    // Only the animations matter for the ancestor. The chosen bodies 1 and 2 never appear in the
    // results; the 5 below is the body that C and D hang on.
    sets.addBody(&C, fb.b1);
    ZagCommonAncestorOfSets(result, sets);
    EXPECT_EQ(text(result), "C/-");
    sets.addBody(&D, fb.b2);
    ZagCommonAncestorOfSets(result, sets);
    EXPECT_EQ(text(result), "P/5");
    sets.addBody(&E, fb.b2);
    ZagCommonAncestorOfSets(result, sets);
    EXPECT_EQ(text(result), "P/-");
}

TEST_F(ZagAnimBodySetsTest, DescendantsComeDepthFirstParentBeforeChildren) {
    auto names = [](const ZtList<ZagAnim*>& list) {
        std::string s;
        for (ZagAnim*& a : list.items())
            s += std::string(a->name.chars()) + " ";
        return s;
    };
    ZtList<ZagAnim*> list;
    // P itself is not in its own list. G comes directly after C, before C's sibling D.
    P.collectDescendants(list);
    EXPECT_EQ(names(list), "C G D E W ");
    C.collectDescendants(list);  // appends
    EXPECT_EQ(names(list), "C G D E W G ");
    ZtList<ZagAnim*> none;
    G.collectDescendants(none);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(ZagAnimBodySetsTest, VisiblePairsAsAnArray) {
    ZtDArray<ZagAnimBody_t> out;
    out.append(ZagAnimBody_t{&X, fb.b1});  // replaced
    P.visibleBodyPairs(out, true);
    EXPECT_EQ(out.count, 0);  // no body has skin or bones

    // One line on bodies 1 and 5 gives skin to all animations at once, since they share the model;
    // the root and body 2 still have nothing to show.
    fb.b1->addElement(new ZagLine);
    fb.b5->addElement(new ZagLine);
    G.hidden = true;
    D.bodyEntry(5)->highlighted = true;
    // With false only P's own pairs come back, with true those of its descendants as well.
    P.visibleBodyPairs(out, false);
    std::vector<std::string> got;
    for (int i = 0; i < out.count; ++i)
        got.push_back(text(out.items[i]));
    EXPECT_EQ(got, (std::vector<std::string>{"P/1", "P/5"}));

    P.visibleBodyPairs(out, true);
    // The call replaces out, but got is filled by push_back and would keep the earlier names.
    got.clear();
    for (int i = 0; i < out.count; ++i)
        got.push_back(text(out.items[i]));
    // G is missing because it is hidden, and D/5 because that entry is highlighted; D/1 stays, as
    // the mark applies to one body.
    EXPECT_EQ(got, (std::vector<std::string>{"P/1", "P/5", "C/1", "C/5", "D/1", "E/1", "E/5", "W/1",
                                             "W/5"}));
}

TEST_F(ZagAnimBodySetsTest, BodySetsCountEachPairOnce) {
    ZagAnimBodySets sets;
    // The result tells whether the pair was new.
    EXPECT_TRUE(sets.addBody(&C, fb.b1));
    EXPECT_FALSE(sets.addBody(&C, fb.b1));
    EXPECT_TRUE(sets.addBody(&C, nullptr));  // the whole animation
    EXPECT_TRUE(sets.addBody(&D, fb.b1));
    // C with body 1, C with null and D with body 1: null counts as an entry of its own.
    EXPECT_EQ(ZagAnimBodySetsNumBodies(sets), 3);
    EXPECT_TRUE(ZagAnimBodySetsHasBodies(sets));
    EXPECT_TRUE(ZagAnimBodySetsHasBody(sets, &C, fb.b1));
    EXPECT_TRUE(ZagAnimBodySetsHasBody(sets, &C, nullptr));
    // The null entry of C does not stand for its bodies, so body 2 is not found.
    EXPECT_FALSE(ZagAnimBodySetsHasBody(sets, &C, fb.b2));
    EXPECT_FALSE(ZagAnimBodySetsHasBody(sets, &E, fb.b1));
    EXPECT_TRUE(ZagAnimBodySetsHasAnim(sets, &D));
    EXPECT_FALSE(ZagAnimBodySetsHasAnim(sets, &E));

    // An animation with an empty set is in the map but has no bodies.
    ZagAnimBodySets empty;
    EXPECT_FALSE(ZagAnimBodySetsHasBodies(empty));
    // Subscripting inserts the missing key, so it is no way to look an animation up without
    // changing the sets.
    empty[&E];
    EXPECT_TRUE(ZagAnimBodySetsHasAnim(empty, &E));
    EXPECT_FALSE(ZagAnimBodySetsHasBodies(empty));
    EXPECT_EQ(ZagAnimBodySetsNumBodies(empty), 0);

    // assign starts afresh; repeated pairs count once.
    ZtDArray<ZagAnimBody_t> pairs;
    for (ZagAnimBody_t p : {ZagAnimBody_t{&E, fb.b2}, ZagAnimBody_t{&G, fb.b5},
                            ZagAnimBody_t{&E, fb.b2}, ZagAnimBody_t{&E, fb.b5}})
        pairs.append(p);
    sets.assign(pairs);
    // Four pairs with E/2 given twice leave E/2, E/5 and G/5.
    EXPECT_EQ(ZagAnimBodySetsNumBodies(sets), 3);
    EXPECT_FALSE(ZagAnimBodySetsHasAnim(sets, &C));
    EXPECT_TRUE(ZagAnimBodySetsHasBody(sets, &G, fb.b5));

    // The animations in map order (by address), appended.
    ZtList<ZagAnim*> anims;
    anims.append(&X);
    ZagAnimBodySetsAnimations(sets, anims);
    // X was there before; E is added once although two of its bodies are chosen.
    ASSERT_EQ(anims.count(), 3);
    EXPECT_EQ(*anims[0], &X);
    // Taking the smaller and larger address spares the test from assuming how the members are laid
    // out.
    EXPECT_EQ(*anims[1], std::min(&E, &G));
    EXPECT_EQ(*anims[2], std::max(&E, &G));

    std::set<ZagAnim*> fromSets{&X}, fromPairs{&X};
    ZagAddAnimations(fromSets, sets);
    ZagAddAnimations(fromPairs, pairs);
    EXPECT_EQ(fromSets, (std::set<ZagAnim*>{&X, &E, &G}));
    // The raw pairs still hold E three times, and the std::set reduces them to one entry.
    EXPECT_EQ(fromPairs, fromSets);
}

}  // namespace
