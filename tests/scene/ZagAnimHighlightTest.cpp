// Highlight sets of the animated model: the queries, single bodies, the
// plain list operations (which leave allHighlighted alone), every set
// operation through the virtual highlight slots, the body lists (subtrees
// and ancestors) they are built from, and the chains that move together.
#include "scene/ZagAnim.h"

#include "drawing/ZagBodyLists.h"
#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records every call of the two slots the operations must go through.
struct RecordingAnim : ZagAnim {
    std::string calls;
    // The call is noted and then passed on to the base class, so the highlight really changes. An
    // operation that wrote the flags directly would change the set but leave no trace in calls.
    void highlightBody(int bodyId) override {
        calls += "+" + std::to_string(bodyId) + " ";
        ZagAnim::highlightBody(bodyId);
    }
    void unhighlightBody(int bodyId) override {
        calls += "-" + std::to_string(bodyId) + " ";
        ZagAnim::unhighlightBody(bodyId);
    }
};

// Bodies 0 (root), 1, 2 under 1, 7 under 2, 5 under the root.
class ZagAnimHighlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Body 7 joins the model before setModel, so the animation gets an entry for it along with
        // the others.
        b7 = fb.model.addBody(fb.b2, 7);
        a.setModel(&fb.model);
    }

    // Reads the flags themselves, in entry order (0 1 2 5 7), independently of what calls has
    // recorded. Each id is followed by a space, the last one too.
    std::string highlighted() const {
        std::string s;
        for (int i = 0; i < a.bodyData.count; ++i)
            if (a.bodyData.items[i].highlighted)
                s += std::to_string(a.bodyData.items[i].bodyId) + " ";
        return s;
    }

    // Keeps the list's own order, which may differ from entry order. The list must hold no null,
    // as each body is dereferenced.
    static std::string ids(const ZtList<ZagBody*>& list) {
        std::string s;
        for (ZagBody*& b : list.items())
            s += std::to_string(b->id()) + " ";
        return s;
    }

    vtest::FourBodyModel fb;
    ZagBody* b7 = nullptr;
    // Declared after the model, so it is destroyed before the model it points to.
    RecordingAnim a;
};

TEST_F(ZagAnimHighlightTest, SetOperationsGoThroughTheSlotsAndUpdateAllHighlighted) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        std::vector<int> before;  // highlighted beforehand
        // Takes the base type, so a highlight call shows up in the record only if it is dispatched
        // virtually.
        std::function<void(ZagAnim&)> op;
        const char* calls;
        const char* after;
        bool all;
    };
    // The slot is called even for a body that is already lit, as with body 1 in the first case.
    // Excluding id 9, which has no entry, excludes nothing, so all five light up and the flag
    // turns true. Body 7 with its ancestors gives 7 2 1 7: the body appears both in the ancestor
    // chain and on its own. The root is left out of that chain, so body 0 yields just itself.
    // Descendants of the selected bodies leave out those bodies: 1 adds 2 and 7, and 5 adds
    // nothing.
    const Case cases[] = {
        {"selected",
         {1, 5},
         {1},
         [](ZagAnim& x) { x.highlightSelectedBodies(); },
         "+1 +5 ",
         "1 5 ",
         false},
        {"unselected",
         {1, 5},
         {},
         [](ZagAnim& x) { x.highlightUnselectedBodies(); },
         "+0 +2 +7 ",
         "0 2 7 ",
         false},
        {"all but one",
         {},
         {},
         [](ZagAnim& x) { x.highlightAllBodiesExcept(2); },
         "+0 +1 +5 +7 ",
         "0 1 5 7 ",
         false},
        {"all but an id without an entry",
         {},
         {},
         [](ZagAnim& x) { x.highlightAllBodiesExcept(9); },
         "+0 +1 +2 +5 +7 ",
         "0 1 2 5 7 ",
         true},
        {"a body and its descendants",
         {},
         {},
         [](ZagAnim& x) { x.highlightBodyAndDescendants(1); },
         "+1 +2 +7 ",
         "1 2 7 ",
         false},
        {"a leaf and its descendants",
         {},
         {},
         [](ZagAnim& x) { x.highlightBodyAndDescendants(5); },
         "+5 ",
         "5 ",
         false},
        {"unhighlighting a body and its descendants",
         {},
         {0, 1, 2, 5, 7},
         [](ZagAnim& x) { x.unhighlightBodyAndDescendants(1); },
         "-1 -2 -7 ",
         "0 5 ",
         false},
        {"a body and its ancestors",
         {},
         {},
         [](ZagAnim& x) { x.highlightBodyAndAncestors(7); },
         "+7 +2 +1 +7 ",
         "1 2 7 ",
         false},
        {"the root and its ancestors",
         {},
         {},
         [](ZagAnim& x) { x.highlightBodyAndAncestors(0); },
         "+0 ",
         "0 ",
         false},
        {"an id without a body and its ancestors",
         {},
         {},
         [](ZagAnim& x) { x.highlightBodyAndAncestors(9); },
         "",
         "",
         false},
        {"descendants of the selected",
         {1, 5},
         {},
         [](ZagAnim& x) { x.highlightDescendantsOfSelected(); },
         "+2 +7 ",
         "2 7 ",
         false},
        {"descendants of a selected leaf",
         {5},
         {},
         [](ZagAnim& x) { x.highlightDescendantsOfSelected(); },
         "",
         "",
         false},
        {"completing the set",
         {0},
         {1, 2, 5, 7},
         [](ZagAnim& x) { x.highlightSelectedBodies(); },
         "+0 ",
         "0 1 2 5 7 ",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.unhighlightAllBodies(false);
        for (int i = 0; i < a.bodyData.count; ++i)
            a.bodyData.items[i].selected = false;
        for (int id : c.selected)
            a.bodyEntry(id)->selected = true;
        // The flag is set directly on the entry, which bypasses the slots and leaves the call
        // record and allHighlighted alone.
        for (int id : c.before)
            a.bodyEntry(id)->highlighted = true;
        // Starting from the opposite of the expected value, a case passes only if the operation
        // itself works the flag out.
        a.allHighlighted = !c.all;  // stale on purpose
        // Cleared last, right before the operation, so that nothing from the reset above is
        // counted.
        a.calls.clear();
        c.op(a);
        EXPECT_EQ(a.calls, c.calls);
        EXPECT_EQ(highlighted(), c.after);
        EXPECT_EQ(a.allHighlighted, c.all);
    }
}

TEST_F(ZagAnimHighlightTest, ListOperationsLeaveAllHighlightedAlone) {
    ZtList<ZagBody*> all;
    ZagAppendSubtree(all, fb.root);
    all.append(nullptr);  // skipped
    a.calls.clear();
    a.highlightBodies(all);
    // The calls follow the list, which is in tree order with 7 directly under 2 and ahead of 5.
    // The highlighted set below reads in entry order instead.
    EXPECT_EQ(a.calls, "+0 +1 +2 +7 +5 ");
    a.calls.clear();
    EXPECT_EQ(highlighted(), "0 1 2 5 7 ");
    // All five bodies are lit, yet the flag stays false until updateAllHighlighted is called. Code
    // that uses the list forms has to make that call itself.
    EXPECT_FALSE(a.allHighlighted);
    a.updateAllHighlighted();
    EXPECT_TRUE(a.allHighlighted);

    ZtList<ZagBody*> below = ZagAnim::descendantsOf(fb.b1);
    below.append(nullptr);
    a.unhighlightBodies(below);
    EXPECT_EQ(highlighted(), "0 1 5 ");
    // The flag is now out of date the other way: 2 and 7 are dark and it still says true.
    EXPECT_TRUE(a.allHighlighted);

    // The single-body forms update it.
    a.addHighlight(2);
    a.addHighlight(7);
    EXPECT_TRUE(a.allHighlighted);
    a.removeHighlight(0);
    EXPECT_FALSE(a.allHighlighted);
    // The record was last cleared before the list removal, so it begins with -2 -7 from there.
    EXPECT_EQ(a.calls, "-2 -7 +2 +7 -0 ");
}

TEST_F(ZagAnimHighlightTest, QueriesOverOneAnimationAndTheTree) {
    RecordingAnim child;
    // All three animations share one model, but each keeps its own entries, so highlighting a body
    // in one does not light it in the others.
    child.setModel(&fb.model);
    ZagAnim grandchild;
    grandchild.setModel(&fb.model);
    a.addChild(&child);
    child.addChild(&grandchild);

    EXPECT_FALSE(a.isAnyBodyHighlighted(true));
    grandchild.highlightBody(2);
    EXPECT_FALSE(a.isAnyBodyHighlighted(false));
    EXPECT_TRUE(a.isAnyBodyHighlighted(true));
    a.highlightBody(5);
    a.highlightBody(7);
    child.highlightBody(1);
    EXPECT_TRUE(a.isAnyBodyHighlighted(false));
    EXPECT_TRUE(a.isBodyHighlighted(5));
    EXPECT_FALSE(a.isBodyHighlighted(1));
    EXPECT_FALSE(a.isBodyHighlighted(9));  // no entry
    EXPECT_EQ(a.numHighlightedBodies(), 2);
    // Two of its own (5 and 7), one in the child and one in the grandchild. The same body lit in
    // two animations would count twice.
    EXPECT_EQ(a.numHighlightedBodiesInTree(), 4);
    EXPECT_EQ(grandchild.numHighlightedBodiesInTree(), 1);

    ZtArray<ZagBody*> selected;
    a.selectedBodies(selected);
    EXPECT_EQ(selected.count, 0);
    // Body 7 is marked before body 1, yet 1 comes out first: the result does not follow the order
    // of selection.
    a.bodyEntry(7)->selected = true;
    a.bodyEntry(1)->selected = true;
    a.selectedBodies(selected);
    ASSERT_EQ(selected.count, 2);
    EXPECT_EQ(selected.items[0], fb.b1);  // entry order
    EXPECT_EQ(selected.items[1], b7);
    a.bodyEntry(7)->selected = false;
    a.bodyEntry(1)->selected = false;
    // The array still holds two bodies from the last call, so this shows that the result replaces
    // the old contents rather than adding to them.
    a.selectedBodies(selected);
    EXPECT_EQ(selected.count, 0);
    EXPECT_EQ(selected.items, nullptr);  // storage released
}

TEST(ZagAnimHighlight, AnAnimationWithoutEntries) {
    ZagAnim empty;
    EXPECT_EQ(empty.numHighlightedBodies(), 0);
    EXPECT_FALSE(empty.isAnyBodyHighlighted(false));
    // Each operation runs on an animation that was given no model, and the ids passed in have no
    // entry there.
    const std::function<void(ZagAnim&)> ops[] = {
        [](ZagAnim& x) { x.highlightSelectedBodies(); },
        [](ZagAnim& x) { x.highlightUnselectedBodies(); },
        [](ZagAnim& x) { x.highlightAllBodiesExcept(1); },
        [](ZagAnim& x) { x.highlightBodyAndDescendants(1); },
        [](ZagAnim& x) { x.unhighlightBodyAndDescendants(1); },
        [](ZagAnim& x) { x.highlightBodyAndAncestors(1); },
        [](ZagAnim& x) { x.highlightDescendantsOfSelected(); },
        [](ZagAnim& x) { x.addHighlight(1); },
        [](ZagAnim& x) { x.removeHighlight(1); },
    };
    int i = 0;
    for (const auto& op : ops) {
        SCOPED_TRACE(i++);
        // Reset before each operation, so the true below comes from that one alone. With no
        // entries there is no unlit body, and the flag counts as true.
        empty.allHighlighted = false;
        op(empty);
        EXPECT_TRUE(empty.allHighlighted);
    }
}

TEST_F(ZagAnimHighlightTest, SubtreesAndAncestorChains) {
    struct Case {
        const char* what;
        // A function rather than a finished list, so each list is built inside the loop under its
        // own trace label.
        std::function<ZtList<ZagBody*>()> build;
        const char* ids;
    };
    // A subtree starts with the body itself, and descendantsOf leaves that body out. Children
    // follow their parent depth first, so 7 comes before 5. ancestorsOf runs upwards from the body
    // itself and stops short of the root: 7 gives 7 2 1, and the root gives an empty list. The
    // append form keeps what the list already holds, here 5 ahead of 2 1.
    const Case cases[] = {
        {"subtree of the root",
         [&] {
             ZtList<ZagBody*> l;
             ZagAppendSubtree(l, fb.root);
             return l;
         },
         "0 1 2 7 5 "},
        {"descendants of the root", [&] { return ZagAnim::descendantsOf(fb.root); }, "1 2 7 5 "},
        {"descendants of a middle body", [&] { return ZagAnim::descendantsOf(fb.b1); }, "2 7 "},
        {"descendants of a leaf", [&] { return ZagAnim::descendantsOf(fb.b5); }, ""},
        {"ancestors of a deep body", [&] { return ZagAnim::ancestorsOf(b7); }, "7 2 1 "},
        {"ancestors of a child of the root", [&] { return ZagAnim::ancestorsOf(fb.b5); }, "5 "},
        {"ancestors of the root", [&] { return ZagAnim::ancestorsOf(fb.root); }, ""},
        {"appending ancestors to a list",
         [&] {
             ZtList<ZagBody*> l;
             l.append(fb.b5);
             ZagAppendAncestors(l, fb.b2);
             return l;
         },
         "5 2 1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids(c.build()), c.ids);
    }
}

// Body 2 moves (a translation along x): it is the root mover of branch 1;
// branch 5 moves nowhere, so body 5 is a top mover but no root mover.
class ZagAnimMoverHighlightTest : public ZagAnimHighlightTest {
protected:
    void SetUp() override {
        // The base part comes first: it adds body 7 and sets the model that the body maps refer
        // to.
        ZagAnimHighlightTest::SetUp();
        // The temporary unique_ptr frees its map at the end of this statement, so addBodyMap has
        // to take what it needs during the call.
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(2, {{1, 1}})));
        a.setBodyMaps(&mapping);
    }
    ZaLockableMapping mapping;
};

TEST_F(ZagAnimMoverHighlightTest, ChainsThatMoveTogether) {
    struct Case {
        const char* what;
        std::function<ZtList<ZagBody*>()> build;
        const char* ids;
    };
    // From 7 the chain climbs to the top mover, 2. Body 1 lies above the mover, so it gets the
    // moving branch below it, 2 7, and then itself. A root chain instead starts at the root mover
    // and goes down through its subtree, whichever body in it was asked for. Bodies 5 and 1 have
    // no root mover and give an empty list.
    const Case cases[] = {
        {"below the top mover", [&] { return a.moverChainOf(7); }, "7 2 "},
        {"a top mover without movers below", [&] { return a.moverChainOf(5); }, "5 "},
        {"above every mover: the body itself", [&] { return a.moverChainOf(1); }, "2 7 1 "},
        {"an id without a body", [&] { return a.moverChainOf(9); }, ""},
        {"the root mover's subtree", [&] { return a.rootChainOf(b7); }, "2 7 "},
        {"no root mover: nothing", [&] { return a.rootChainOf(fb.b5); }, ""},
        {"no root mover above the body", [&] { return a.rootChainOf(fb.b1); }, ""},
        {"no body", [&] { return a.rootChainOf(nullptr); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids(c.build()), c.ids);
    }
}

TEST_F(ZagAnimMoverHighlightTest, HighlightingMoverAndRootChains) {
    // Set to true although nothing is lit, so that the operation has to bring it back to false.
    a.allHighlighted = true;
    a.calls.clear();
    a.highlightMoverChain(7);
    EXPECT_EQ(a.calls, "+7 +2 ");
    EXPECT_EQ(highlighted(), "2 7 ");
    EXPECT_FALSE(a.allHighlighted);
    a.calls.clear();
    // Asked from the mover itself, the chain covers the same two bodies as from 7, so it undoes
    // the call above completely.
    a.unhighlightMoverChain(2);
    EXPECT_EQ(a.calls, "-7 -2 ");
    EXPECT_EQ(highlighted(), "");

    // Root chains of the selected bodies, then of every child animation's
    // selected bodies; a child of an animation without a selection is not
    // visited.
    RecordingAnim child, grandchild;
    child.setModel(&fb.model);
    child.setBodyMaps(&mapping);
    grandchild.setModel(&fb.model);
    grandchild.setBodyMaps(&mapping);
    a.addChild(&child);
    child.addChild(&grandchild);
    // Body 5 adds no highlight of its own, but it gives this animation a selection, and that is
    // what lets the walk go on into the child.
    a.bodyEntry(5)->selected = true;  // no root mover: nothing
    child.bodyEntry(7)->selected = true;
    a.calls.clear();
    a.highlightRootChainsOfSelected();
    EXPECT_EQ(a.calls, "");
    EXPECT_EQ(child.calls, "+2 +7 ");
    EXPECT_EQ(grandchild.calls, "");  // visited, but nothing of its own is selected
    // The child keeps its selected body 7. Only the parent's selection goes, and that alone stops
    // the child from being reached.
    a.bodyEntry(5)->selected = false;
    child.calls.clear();
    a.highlightRootChainsOfSelected();
    EXPECT_EQ(child.calls, "");  // the parent has no selection

    // Every body moves with body 2's branch or is the root: a selection of
    // 0, 1, 2 and 5 (with 5 itself a root mover now) highlights all.
    mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(5, {{4, 1}})));
    // The maps are set again after the mapping has gained one for body 5, so the movers are worked
    // out with it included.
    a.setBodyMaps(&mapping);
    for (int id : {1, 2, 5})
        a.bodyEntry(id)->selected = true;
    // Bodies 0 and 1 are lit by hand because no root chain reaches them: body 2 brings 2 and 7,
    // and body 5 now brings itself. Together that makes all five.
    a.highlightBody(0);
    a.highlightBody(1);
    // Cleared so that the final true has to come from highlightRootChainsOfSelected.
    a.allHighlighted = false;
    a.highlightRootChainsOfSelected();
    EXPECT_EQ(highlighted(), "0 1 2 5 7 ");
    EXPECT_TRUE(a.allHighlighted);
}

}  // namespace
