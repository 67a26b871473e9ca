// Drawables and child animations hung on an animated model: adding and
// removing them, the child's place and frame, moving a child, the walks
// over the tree, the visible pairs and the filtered body collection.
#include "scene/ZagAnim.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagLine.h"
#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::FourBodyModel;
using vtest::NamedDrawable;

// Copies a list into a vector, keeping order and duplicates, so that one comparison checks both
// and a failure prints the contents.
template <class T>
std::vector<T> itemsOf(const ZtList<T>& list) {
    std::vector<T> out;
    for (T item : list.items())
        out.push_back(item);
    return out;
}

// Each test starts from a fresh animation over the four-body model. The tests rely on entries for
// bodies 0 (the root), 1, 2 (under 1) and 5; id 3 has none.
class ZagAnimTreeTest : public ::testing::Test {
protected:
    // The entries for bodies come with the model. An animation made in a test without setModel has
    // none, so nothing can be hung on its bodies.
    void SetUp() override { parent.setModel(&fb.model); }

    // Declared before parent and therefore destroyed after it: the model outlives the animation
    // that was given its address.
    FourBodyModel fb;
    ZagAnim parent;
};

// The three kinds of drawable lists follow the same rules, so one sequence of steps runs over each
// through member pointers. A list may hold a drawable more than once, but the drawable has just
// one back pointer to its animation.
TEST_F(ZagAnimTreeTest, EachAddAttachesAndEachRemoveTakesTheFirstRecordAndDetaches) {
    NamedDrawable d;
    using Add = void (ZagAnim::*)(ZagDrawable*);
    using Remove = ZagDrawable* (ZagAnim::*)(ZagDrawable*);
    struct Case {
        const char* list;
        Add add;
        Remove remove;
        // Points at the list inside parent, so the test sees the records themselves and not only
        // what the methods return.
        ZtList<ZagDrawable*>* held;
    };
    const Case cases[] = {
        {"drawables", &ZagAnim::addDrawable, &ZagAnim::removeDrawable, &parent.drawables},
        {"transparent", &ZagAnim::addTransparentDrawable, &ZagAnim::removeTransparentDrawable,
         &parent.transparentDrawables},
        {"attachment", &ZagAnim::addAttachmentDrawable, &ZagAnim::removeAttachmentDrawable,
         &parent.attachmentDrawables},
    };
    NamedDrawable other;
    // Each round empties its list again, so d and other enter the next one detached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        (parent.*c.add)(&d);
        EXPECT_EQ(d.anim, &parent);
        // A body id of -1 marks a drawable on the animation itself, not on one of its bodies.
        EXPECT_EQ(d.bodyId, -1);
        (parent.*c.add)(&other);
        (parent.*c.add)(&d);
        // The list is d, other, d at this point. Taking the first d leaves other, d; taking the
        // last one would have left d, other.
        EXPECT_EQ((parent.*c.remove)(&d), &d);
        EXPECT_EQ(itemsOf(*c.held), (std::vector<ZagDrawable*>{&other, &d}));
        EXPECT_EQ(d.anim, nullptr);  // detached, though still listed once
        // The record that is left can still be removed although d is already detached. A third
        // call finds no record and returns null.
        EXPECT_EQ((parent.*c.remove)(&d), &d);
        EXPECT_EQ((parent.*c.remove)(&d), nullptr);
        (parent.*c.remove)(&other);
        EXPECT_TRUE(c.held->isEmpty());
    }
    // The lists are empty again here. Below, d goes into one list and other into another, which
    // shows that each query looks in its own list only.
    EXPECT_FALSE(parent.hasDrawable(&d));
    parent.addDrawable(&d);
    parent.addTransparentDrawable(&other);
    EXPECT_TRUE(parent.hasDrawable(&d));
    EXPECT_FALSE(parent.hasTransparentDrawable(&d));
    EXPECT_TRUE(parent.hasTransparentDrawable(&other));
}

// A drawable on a body records both the animation and the body id, and finds the body through the
// model. The lists belong to the single body entry, so queries and removals must name the right
// id.
TEST_F(ZagAnimTreeTest, BodyDrawablesHangOnTheModelsBody) {
    NamedDrawable d, e;
    parent.addBodyDrawable(2, &d);
    EXPECT_EQ(d.bodyId, 2);
    EXPECT_EQ(d.attachedBody(), fb.b2);
    EXPECT_TRUE(parent.bodyHasDrawable(2, &d));
    EXPECT_FALSE(parent.bodyHasDrawable(5, &d));
    parent.addBodyAttachmentDrawable(5, &e);
    parent.addBodyAttachmentDrawable(5, &e);
    EXPECT_EQ(e.attachedBody(), fb.b5);
    // The attachment was added twice, and a removal takes one record, so one of the two stays in
    // the entry.
    EXPECT_EQ(parent.removeBodyAttachmentDrawable(5, &e), &e);
    EXPECT_EQ(parent.bodyEntry(5)->attachmentDrawables.count(), 1);
    // The drawable hangs on body 2, so a removal through body 5 returns null and changes nothing;
    // the next call still finds it.
    EXPECT_EQ(parent.removeBodyDrawable(5, &d), nullptr);
    EXPECT_EQ(parent.removeBodyDrawable(2, &d), &d);
    EXPECT_EQ(d.anim, nullptr);

    // An id without an entry: nothing is added, removed or attached.
    parent.addBodyDrawable(3, &d);
    EXPECT_EQ(d.anim, nullptr);
    EXPECT_FALSE(parent.bodyHasDrawable(3, &d));
    EXPECT_EQ(parent.removeBodyDrawable(3, &d), nullptr);
    ZagAnim orphan;
    // The arguments are the child, its index (-1 appends) and the body id. An unknown body is
    // refused before either side is linked, so no half-attached child remains.
    EXPECT_FALSE(parent.insertChild(&orphan, -1, 3));
    EXPECT_TRUE(parent.children.empty());
    EXPECT_EQ(orphan.parentAnim, nullptr);
}

// Inserting links both ways: the child goes into the children and into a drawable list, and takes
// over the parent's label setting and its frame less the offset. The parent's frame and the offset
// are therefore set before the insertion.
TEST_F(ZagAnimTreeTest, InsertChildPlacesTheChildAndSetsItsFrame) {
    ZagAnim a, b, c, d;
    parent.setCurrentFrame(10);
    parent.axesLabels = false;
    b.frameOffset = 4;
    parent.addChild(&a);
    parent.addChild(&b);
    // The parent is at frame 10 and the offset is 4, so the child lands on 10 - 4 = 6.
    EXPECT_EQ(b.currentFrame(), 6);
    parent.insertChildAt(&c, 0);
    parent.insertChildToBody(5, &d, -1);
    // Index 0 puts c in front of a and b, and -1 puts d at the end. Children on bodies share this
    // one list with the others.
    EXPECT_EQ(parent.children, (std::vector<ZagAnim*>{&c, &a, &b, &d}));
    EXPECT_EQ(c.parentAnim, &parent);
    EXPECT_EQ(c.parentBody, nullptr);
    EXPECT_EQ(d.parentBody, fb.b5);
    EXPECT_EQ(d.bodyId, 5);
    EXPECT_FALSE(c.axesLabels);
    // Drawables stay in the order they were added, whatever index the child got. The child on body
    // 5 is listed in that body's entry instead.
    EXPECT_EQ(itemsOf(parent.drawables), (std::vector<ZagDrawable*>{&a, &b, &c}));
    EXPECT_EQ(itemsOf(parent.bodyEntry(5)->drawables), (std::vector<ZagDrawable*>{&d}));
    EXPECT_EQ(itemsOf(parent.childrenOfBody(5)), (std::vector<ZagAnim*>{&d}));
    EXPECT_EQ(c.indexInParent(), 0);
    EXPECT_EQ(d.indexInParent(), 3);
    EXPECT_TRUE(parent.anyChildAttachedToBody());

    // The child's frame is the parent's minus its offset, even below 1.
    ZagAnim late;
    late.frameOffset = 4;
    // Both children have offset 4, so the plain result is 2 - 4 = -2. The child that follows a
    // frame change stops at -1, while one inserted now keeps -2.
    parent.setCurrentFrame(2);
    EXPECT_EQ(b.currentFrame(), -1);  // following clamps
    parent.addChild(&late);
    EXPECT_EQ(late.currentFrame(), -2);  // inserting does not
}

// A child is held in up to three places: the children, the child list of a body and a drawable
// list. The removal methods differ in which of these they clear, so a caller has to pick the one
// that matches how the child was added.
TEST_F(ZagAnimTreeTest, RemovalRulesForChildren) {
    ZagAnim child, other;
    parent.addChild(&child);
    parent.addChild(&other);
    // The same child twice: the children become child, other, child, and the drawables get three
    // records.
    parent.addChild(&child);
    parent.removeChild(&child);  // every occurrence
    EXPECT_EQ(parent.children, std::vector<ZagAnim*>{&other});
    EXPECT_EQ(child.parentAnim, nullptr);
    EXPECT_EQ(parent.drawables.count(), 3);  // removeChild leaves the records
    // The child was added twice, so two records have to go; each call takes one.
    parent.removeDrawable(&child);
    parent.removeDrawable(&child);

    // detachChild of a child on a body leaves it in the body's lists.
    parent.addChildToBody(2, &child);
    parent.detachChild(&child);
    EXPECT_TRUE(parent.children == std::vector<ZagAnim*>{&other});
    EXPECT_EQ(parent.childrenOfBody(2).count(), 1);
    EXPECT_TRUE(parent.bodyHasDrawable(2, &child));
    // Clears what detachChild left behind. The child list and the drawables of the body are
    // separate, so each needs its own call before the child is added again.
    parent.removeChildFromBody(2, &child);
    parent.removeBodyDrawable(2, &child);

    parent.addChildToBody(2, &child);
    // In contrast to detachChild, this one call clears both lists of the body and the child's own
    // pointers.
    parent.detachChildFromBody(2, &child);
    EXPECT_EQ(parent.childrenOfBody(2).count(), 0);
    EXPECT_FALSE(parent.bodyHasDrawable(2, &child));
    EXPECT_EQ(child.anim, nullptr);
    EXPECT_EQ(child.parentBody, nullptr);
}

TEST_F(ZagAnimTreeTest, MoveToLeavesNoTraceInTheOldParent) {
    ZagAnim second, child;
    second.setCurrentFrame(30);
    child.frameOffset = 10;
    parent.addChildToBody(5, &child);
    // moveTo takes the body id before the index, the reverse of insertChild. Here -1 means no body
    // and 0 the first place.
    child.moveTo(&second, -1, 0);
    EXPECT_TRUE(parent.children.empty());
    EXPECT_EQ(parent.childrenOfBody(5).count(), 0);
    EXPECT_TRUE(parent.bodyEntry(5)->drawables.isEmpty());
    EXPECT_EQ(second.children, std::vector<ZagAnim*>{&child});
    EXPECT_TRUE(second.hasDrawable(&child));
    EXPECT_EQ(child.parentAnim, &second);
    EXPECT_EQ(child.parentBody, nullptr);
    EXPECT_EQ(child.anim, &second);
    // The frame comes from the new parent at once: 30 - 10 = 20.
    EXPECT_EQ(child.currentFrame(), 20);
    child.moveTo(&parent, 2, -1);
    EXPECT_TRUE(second.children.empty());
    EXPECT_FALSE(second.hasDrawable(&child));
    EXPECT_EQ(child.parentBody, fb.b2);
}

// An animation under its own descendant once made the next frame update
// recurse without end: every way in refuses it with an error and leaves the
// tree as it was.
TEST_F(ZagAnimTreeTest, AnAnimationUnderItselfOrItsDescendantIsRefused) {
    // Both child and into index the anims array below, so a case can name any pair of the chain
    // top, mid, leaf.
    struct Case {
        const char* name;
        int child;  // 0 parent, 1 mid, 2 leaf
        int into;   // the animation that would take it
        bool move;  // through moveTo instead of insertChild
        int bodyId;
        const char* message;
    };
    const Case cases[] = {
        {"itself", 1, 1, false, -1, "Animation \"mid\" cannot become a child of itself."},
        {"its child", 0, 1, false, -1,
         "Animation \"top\" cannot become a child of one of its descendants."},
        {"its grandchild's body", 0, 2, false, 5,
         "Animation \"top\" cannot become a child of one of its descendants."},
        {"moved under its child", 1, 2, true, -1,
         "Animation \"mid\" cannot become a child of one of its descendants."},
        {"moved under itself", 2, 2, true, 2,
         "Animation \"leaf\" cannot become a child of itself."},
    };
    // mid and leaf are new in each round, but parent belongs to the fixture and must be unhooked
    // from them at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZagAnim mid, leaf;
        parent.name = "top";
        mid.name = "mid";
        leaf.name = "leaf";
        // With a model, bodies 2 and 5 exist on leaf, so the cases that name a body are refused
        // for the cycle and not for a missing body.
        leaf.setModel(&fb.model);
        parent.addChild(&mid);
        mid.addChild(&leaf);
        ZagAnim* anims[] = {&parent, &mid, &leaf};
        // Cleared first, so that the error found below can only come from this attempt.
        ZtGlobalErrorState.clear();
        bool ok = c.move ? anims[c.child]->moveTo(anims[c.into], c.bodyId, -1)
                         : anims[c.into]->insertChild(anims[c.child], -1, c.bodyId);
        EXPECT_FALSE(ok);
        ASSERT_TRUE(ZtGlobalErrorState.isError());
        EXPECT_EQ(ZtGlobalErrorState.message()->text(), ZtStr(c.message));
        ZtGlobalErrorState.clear();
        // A refused move must not have detached the child first, so the links are checked in both
        // directions along the whole chain.
        EXPECT_EQ(parent.parentAnim, nullptr);
        EXPECT_EQ(parent.children, std::vector<ZagAnim*>{&mid});
        EXPECT_EQ(mid.parentAnim, &parent);
        EXPECT_EQ(mid.children, std::vector<ZagAnim*>{&leaf});
        EXPECT_EQ(leaf.parentAnim, &mid);
        EXPECT_TRUE(leaf.children.empty());
        EXPECT_EQ(itemsOf(parent.drawables), std::vector<ZagDrawable*>{&mid});
        EXPECT_EQ(leaf.childrenOfBody(5).count(), 0);
        // The frame update ends.
        parent.setCurrentFrame(3);
        EXPECT_EQ(leaf.currentFrame(), 3);
        // removeChild leaves the drawable record, so both calls are needed. Otherwise the next
        // round would find a record of a mid that no longer exists.
        parent.removeDrawable(&mid);
        parent.removeChild(&mid);
    }
    // A null child is refused with an error too, not silently ignored.
    EXPECT_FALSE(parent.addChild(nullptr));
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    ZtGlobalErrorState.clear();
}

// The two arrays run in parallel: ids[i] is the body that children[i] hangs on. The order is that
// of the body entries first and of adding within a body second, so b on body 1 comes before a,
// though added later.
TEST_F(ZagAnimTreeTest, ChildrenOnBodiesInEntryOrder) {
    ZagAnim a, b, c;
    parent.addChildToBody(5, &a);
    parent.addChildToBody(1, &b);
    parent.addChild(&c);
    // c now hangs on parent twice, directly and on body 5. Only the place on the body is reported.
    parent.addChildToBody(5, &c);
    ZtArray<ZagAnim*> children;
    ZtArray<int> ids;
    parent.childAnimationsOnBodies(children, ids);
    EXPECT_EQ(std::vector<ZagAnim*>(children.items, children.items + children.count),
              (std::vector<ZagAnim*>{&b, &a, &c}));
    EXPECT_EQ(std::vector<int>(ids.items, ids.items + ids.count), (std::vector<int>{1, 5, 5}));
    ZagAnim empty;
    // The arrays still hold the three results from above; an animation without entries empties
    // them.
    empty.childAnimationsOnBodies(children, ids);
    EXPECT_EQ(children.count, 0);
    EXPECT_EQ(ids.items, nullptr);
}

TEST_F(ZagAnimTreeTest, WalksAndCountsOverTheTree) {
    ZagAnim a, b, grandchild;
    parent.addChild(&a);
    parent.addChildToBody(2, &b);
    a.addChild(&grandchild);
    // The plain count takes the direct children, those on bodies included: a and b. The recursive
    // one adds grandchild.
    EXPECT_EQ(parent.descendantCount(false), 2);
    EXPECT_EQ(parent.descendantCount(true), 3);
    EXPECT_TRUE(ZagAnim::isDescendantOf(&grandchild, &parent));
    EXPECT_FALSE(ZagAnim::isDescendantOf(&parent, &grandchild));
    EXPECT_FALSE(ZagAnim::isDescendantOf(&parent, &parent));
    EXPECT_EQ(parent.indexInParent(), -1);
    EXPECT_FALSE(a.anyChildAttachedToBody());

    // The call reaches grandchild as well, but not the animation it starts from.
    parent.forEachChild(&ZagAnim::setAxesLabels, false);
    EXPECT_FALSE(a.axesLabels);
    EXPECT_FALSE(grandchild.axesLabels);
    EXPECT_TRUE(parent.axesLabels);
    a.highlightAllBodies(false);  // no entries: all highlighted
    EXPECT_TRUE(a.allHighlighted);
    parent.highlightBody(1);
    parent.forEachChild(&ZagAnim::unhighlightAllBodies, true);
    EXPECT_TRUE(parent.bodyEntry(1)->highlighted);  // the children only

    ZtList<ZagAnimBody_t> path;
    // The path runs from the top down to the given animation, after a first pair with a null
    // animation. The body in a pair is the one that the next animation hangs on, so it is null in
    // the last pair.
    ZagAnim::ancestorPath(path, &parent);
    ASSERT_EQ(path.count(), 2);
    EXPECT_EQ(path[0]->anim, nullptr);
    EXPECT_EQ(path[1]->anim, &parent);
    EXPECT_EQ(path[1]->body, nullptr);
    // b was hung up without a model and needs one now, since onB is to hang on its body 5.
    b.setModel(&fb.model);
    ZagAnim onB;
    b.addChildToBody(5, &onB);
    // The list still holds the two pairs of the earlier call. Four pairs and not six show that it
    // is filled afresh.
    ZagAnim::ancestorPath(path, &onB);
    ASSERT_EQ(path.count(), 4);
    EXPECT_EQ(path[0]->anim, nullptr);
    EXPECT_EQ(path[1]->anim, &parent);
    EXPECT_EQ(path[1]->body, fb.b2);
    EXPECT_EQ(path[2]->anim, &b);
    EXPECT_EQ(path[2]->body, fb.b5);
    EXPECT_EQ(path[3]->anim, &onB);
    EXPECT_EQ(path[3]->body, nullptr);
}

TEST_F(ZagAnimTreeTest, EmptinessOwnershipAndPosableChains) {
    ZagAnim child, grandchild;
    EXPECT_FALSE(parent.isEmpty());  // it has a model
    EXPECT_TRUE(child.isEmpty());
    child.addChild(&grandchild);
    // child has no model or frames of its own; what hangs below it counts.
    grandchild.setUserValue(3);
    EXPECT_FALSE(child.isEmpty());
    grandchild.setUserValue(0);

    EXPECT_TRUE(parent.ownsBody(fb.b5));
    FourBodyModel other;
    // Ownership goes by the body object, not by its id, and the search continues into the
    // children: other.b5 is found through grandchild.
    EXPECT_FALSE(parent.ownsBody(other.b5));  // same id, another body
    grandchild.setModel(&other.model);
    EXPECT_TRUE(child.ownsBody(other.b5));

    parent.addChild(&child);
    // child has no model: the chain from grandchild up to parent is not posable.
    EXPECT_FALSE(ZagAnim::chainIsPosable(&parent, &grandchild));
    // Now each animation from grandchild up to parent has a model. None has frames yet, and that
    // does not stand in the way.
    child.setModel(&other.model);
    EXPECT_TRUE(ZagAnim::chainIsPosable(&parent, &grandchild));
    ZaLockableMapping mapping;
    ZaMotion motion;
    vtest::fillFrames(motion, {1, 2});
    grandchild.setBodyMaps(&mapping);
    grandchild.setFrames(&motion);
    // The frame set holds frames 1 and 2. Once an animation has body maps and frames, its current
    // frame must exist: 3 breaks the chain, 2 restores it.
    grandchild.setCurrentFrame(3);
    EXPECT_FALSE(ZagAnim::chainIsPosable(&parent, &grandchild));
    grandchild.setCurrentFrame(2);
    EXPECT_TRUE(ZagAnim::chainIsPosable(&parent, &grandchild));
}

TEST_F(ZagAnimTreeTest, VisiblePairsSkipHiddenAnimationsAndHighlightedBodies) {
    // Bodies 1 and 5 have skin, 2 a bone, the root nothing.
    fb.b1->addElement(new ZagLine);
    fb.b5->addElement(new ZagLine);
    fb.b2->bones.resize(1);
    ZagAnim child;
    child.setModel(&fb.model);
    parent.addChild(&child);

    // Writes each pair as the animation's name and the body id, such as P1, so order and owner can
    // be compared in one go.
    auto pairs = [](ZagAnim& a, bool recursive) {
        ZtList<ZagAnimBody_t> out;
        a.collectVisiblePairs(out, recursive);
        std::vector<std::string> text;
        for (ZagAnimBody_t& p : out.items())
            text.push_back((p.anim->name.isNull() ? "?" : p.anim->name.chars()) +
                           std::to_string(p.body->id()));
        return text;
    };
    parent.name = "P";
    child.name = "C";
    EXPECT_EQ(pairs(parent, false), (std::vector<std::string>{"P1", "P5"}));
    // Set on the parent alone, so body 2 with its bone appears for P but not for C.
    parent.bonesShown = true;
    parent.highlightBody(5);
    parent.bodyEntry(0)->selected = true;  // selected: listed without skin or bones
    parent.bodyEntry(1)->selected = true;
    // Body 1 is both selected and highlighted and is still listed, while body 5, only highlighted,
    // drops out. Highlights belong to an animation, so C5 stays although both share one model.
    parent.bodyEntry(1)->highlighted = true;
    EXPECT_EQ(pairs(parent, true), (std::vector<std::string>{"P0", "P1", "P2", "C1", "C5"}));
    // A hidden animation takes its children out too, even though child itself is not hidden.
    parent.hidden = true;
    EXPECT_TRUE(pairs(parent, true).empty());
}

// The search goes down from the top bodies and stops on a branch at the first body that passes.
// Which failed test lets it go further down, and which ends the branch, is what the cases below
// tell apart.
TEST_F(ZagAnimTreeTest, CollectBodiesTakesTheTopmostBodiesThatPass) {
    // Body 1 has no map, body 2 (under 1) a rotation, body 5 only an
    // inactive translation.
    ZaLockableMapping mapping;
    mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(2, {{4, 1}})));
    mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(5, {{1, 0}})));
    parent.setBodyMaps(&mapping);
    ZagAnim child;
    child.setModel(&fb.model);
    parent.addChild(&child);

    // Ids from the child are raised by 100 to tell the two animations apart. They are sorted
    // because the order within the sets is not part of what is tested.
    auto collect = [&](ZagBodyFilter filter, bool recursive) {
        ZagAnimBodySets sets;
        parent.collectBodies(sets, filter, recursive);
        std::vector<int> ids;
        for (const auto& entry : sets)
            for (ZagBody* b : entry.second)
                ids.push_back((entry.first == &parent ? 0 : 100) + b->id());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    ZagBodyFilter all;
    // Body 2 lies under body 1, which already passes, so it is not listed on its own.
    EXPECT_EQ(collect(all, false), (std::vector<int>{1, 5}));
    EXPECT_EQ(collect(all, true), (std::vector<int>{1, 5, 101, 105}));
    ZagBodyFilter mapped;
    mapped.mappedOnly = true;
    // Body 1 has no map, so the search moves on to body 2 and takes it. Body 5 has a map, but with
    // nothing active in it.
    EXPECT_EQ(collect(mapped, false), std::vector<int>{2});
    // Without going further down, only bodies 1 and 5 are tried, and both fail.
    mapped.topLevelOnly = true;
    EXPECT_TRUE(collect(mapped, false).empty());
    ZagBodyFilter rotations;
    // Body 2 has one rotation mapped, which is not enough when all are asked for.
    rotations.allRotations = true;
    EXPECT_TRUE(collect(rotations, false).empty());
    ZagBodyFilter unhighlighted;
    unhighlighted.skipHighlighted = true;
    parent.highlightBody(1);
    // The highlight on body 1 ends that branch: body 2 below it is not highlighted, yet it is not
    // taken.
    EXPECT_EQ(collect(unhighlighted, false), std::vector<int>{5});
    mapped.topLevelOnly = false;
    mapped.skipHighlighted = true;
    EXPECT_EQ(collect(mapped, false), std::vector<int>{2});  // a failing map looks further down

    EXPECT_FALSE(parent.bodyHasMappedTransforms(fb.b1));
    EXPECT_TRUE(parent.bodyHasMappedTransforms(fb.b2));
    EXPECT_FALSE(parent.bodyHasMappedTransforms(fb.b5));
    // The same body object as above, but child has no body maps: the answer depends on the
    // animation asked, not on the body alone.
    EXPECT_FALSE(child.bodyHasMappedTransforms(fb.b2));
}

TEST_F(ZagAnimTreeTest, PrintDrawablesNamesThemInOrder) {
    std::ostringstream os;
    parent.printDrawables(os);
    EXPECT_EQ(os.str(), "  There are no drawables on this animation.\n");
    NamedDrawable a("axes"), b("floor");
    parent.addDrawable(&a);
    parent.addDrawable(&b);
    // Empties the stream, so that the second comparison sees only the new output.
    os.str("");
    parent.printDrawables(os);
    EXPECT_EQ(os.str(), "  The list of drawables on this animation are:\n    axes\n    floor\n");
}

}  // namespace
