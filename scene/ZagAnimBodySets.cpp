/*
 * Finds the place where animations of a tree meet and answers questions about the bodies chosen
 * per animation. The list form of the ancestor search repeats the two-animation form, and the set
 * form first flattens the map's keys into such a list. An animation counts by its key, so one with
 * an empty set is present yet adds no body. The last two methods walk the tree itself to gather
 * animations and visible bodies.
 */
#include "scene/ZagAnimBodySets.h"

#include "scene/ZagAnim.h"

// --- Common ancestors

void ZagCommonAncestor(ZagAnimBody_t& result, ZagAnim* a, ZagAnim* b) {
    // Both paths start at {null, null} and run from the top down, so the
    // walk in step stops at the first place where they part.
    ZtList<ZagAnimBody_t> pathA, pathB;
    ZagAnim::ancestorPath(pathA, a);
    ZagAnim::ancestorPath(pathB, b);
    result = ZagAnimBody_t{};
    ZtDLListReadCursor ca(pathA), cb(pathB);
    for (; !ca.isDone() && !cb.isDone(); ca.next(), cb.next()) {
        const auto* pa = static_cast<const ZagAnimBody_t*>(ca.data());
        const auto* pb = static_cast<const ZagAnimBody_t*>(cb.data());
        // The pair of the step before stays in result. With A and B both on body X of P, the walk
        // passes {P, X} and parts at A against B, which leaves {P, X}.
        if (pa->anim != pb->anim)
            return;
        result.anim = pa->anim;
        if (pa->body != pb->body) {
            result.body = nullptr;
            return;
        }
        result.body = pa->body;
    }
}

void ZagCommonAncestorOfList(ZagAnimBody_t& result, const ZtList<ZagAnim*>& anims) {
    result = ZagAnimBody_t{};
    ZtDLListReadCursor c(anims);
    if (c.isDone())
        return;
    ZagAnim* q = *static_cast<ZagAnim**>(c.data());
    result.anim = q;
    // Once two animations share none, q is null and the loop ends, as later animations cannot
    // bring a shared one back.
    for (c.next(); !c.isDone() && q; c.next()) {
        ZagCommonAncestor(result, q, *static_cast<ZagAnim**>(c.data()));
        q = result.anim;
    }
}

void ZagCommonAncestorOfSets(ZagAnimBody_t& result, const ZagAnimBodySets& sets) {
    ZtList<ZagAnim*> anims;
    ZagAnimBodySetsAnimations(sets, anims);
    ZagCommonAncestorOfList(result, anims);
}

// --- Body sets

void ZagAnimBodySets::assign(const ZtDArray<ZagAnimBody_t>& pairs) {
    clear();
    for (int i = 0; i < pairs.count; ++i)
        addBody(pairs.items[i].anim, pairs.items[i].body);
}

void ZagAnimBodySetsAnimations(const ZagAnimBodySets& sets, ZtList<ZagAnim*>& out) {
    for (const auto& entry : sets)
        out.append(entry.first);
}

bool ZagAnimBodySetsHasBodies(const ZagAnimBodySets& sets) {
    for (const auto& entry : sets)
        if (!entry.second.empty())
            return true;
    return false;
}

int ZagAnimBodySetsNumBodies(const ZagAnimBodySets& sets) {
    int n = 0;
    for (const auto& entry : sets)
        n += static_cast<int>(entry.second.size());
    return n;
}

bool ZagAnimBodySetsHasAnim(const ZagAnimBodySets& sets, ZagAnim* anim) {
    return sets.count(anim) > 0;
}

bool ZagAnimBodySetsHasBody(const ZagAnimBodySets& sets, ZagAnim* anim, ZagBody* body) {
    auto it = sets.find(anim);
    return it != sets.end() && it->second.count(body) > 0;
}

void ZagAddAnimations(std::set<ZagAnim*>& out, const ZagAnimBodySets& sets) {
    for (const auto& entry : sets)
        out.insert(entry.first);
}

void ZagAddAnimations(std::set<ZagAnim*>& out, const ZtDArray<ZagAnimBody_t>& pairs) {
    for (int i = 0; i < pairs.count; ++i)
        out.insert(pairs.items[i].anim);
}

// --- Tree paths of the animated model

void ZagAnim::collectDescendants(ZtList<ZagAnim*>& list) {
    // Each child comes before its own descendants; this animation itself is not added.
    for (ZagAnim* child : children) {
        list.append(child);
        child->collectDescendants(list);
    }
}

void ZagAnim::visibleBodyPairs(ZtDArray<ZagAnimBody_t>& out, bool recursive) {
    ZtList<ZagAnimBody_t> pairs;
    collectVisiblePairs(pairs, recursive);
    // The number of pairs is known only after the walk, so the array is sized once here and filled
    // in the list's order.
    out.setSize(pairs.count());
    int i = 0;
    for (ZagAnimBody_t& p : pairs.items())
        out.items[i++] = p;
}
