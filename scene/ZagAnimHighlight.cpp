// Highlight sets of the animated model: queries over the entries'
// highlighted flags, single bodies, lists, and the sets the scene turns
// its selection into, each flag changed through the virtual
// highlightBody / unhighlightBody.
#include "scene/ZagAnim.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagBodyLists.h"
#include "drawing/ZagModel.h"

// --- Queries

bool ZagAnim::isBodyHighlighted(int bodyId) const {
    // A body without an entry counts as not highlighted.
    const ZagAnimBodyData_t* entry = bodyEntry(bodyId);
    return entry && entry->highlighted;
}

bool ZagAnim::isAnyBodyHighlighted(bool recursive) const {
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].highlighted)
            return true;
    if (recursive)
        for (const ZagAnim* child : children)
            if (child->isAnyBodyHighlighted(true))
                return true;
    return false;
}

int ZagAnim::numHighlightedBodies() const {
    int n = 0;
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].highlighted)
            ++n;
    return n;
}

int ZagAnim::numHighlightedBodiesInTree() const {
    int n = numHighlightedBodies();
    for (const ZagAnim* child : children)
        n += child->numHighlightedBodiesInTree();
    return n;
}

// Counts first so that out gets its exact size, then fills it in table order. Without a model the
// slots are still there but hold null, so callers must check each pointer.
void ZagAnim::selectedBodies(ZtArray<ZagBody*>& out) const {
    int n = 0;
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].selected)
            ++n;
    out.setSize(n);
    int k = 0;
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].selected)
            out.items[k++] = model_ ? model_->body(bodyData.items[i].bodyId) : nullptr;
}

// --- Single bodies and lists

void ZagAnim::addHighlight(int bodyId) {
    // The virtual call changes the flag, then allHighlighted is worked out again from the whole
    // table, since one body can decide it either way.
    highlightBody(bodyId);
    updateAllHighlighted();
}

void ZagAnim::removeHighlight(int bodyId) {
    unhighlightBody(bodyId);
    updateAllHighlighted();
}

// Stops at the first entry that is not highlighted. An empty table leaves allHighlighted true.
void ZagAnim::updateAllHighlighted() {
    allHighlighted = true;
    for (int i = 0; i < bodyData.count; ++i)
        if (!bodyData.items[i].highlighted) {
            allHighlighted = false;
            return;
        }
}

// Null bodies in the list are skipped. allHighlighted is not refreshed here: callers in this class
// do that once after their last list, which saves a pass over the table for each body.
void ZagAnim::highlightBodies(const ZtList<ZagBody*>& bodies) {
    for (ZagBody*& b : bodies.items())
        if (b)
            highlightBody(b->id());
}

void ZagAnim::unhighlightBodies(const ZtList<ZagBody*>& bodies) {
    for (ZagBody*& b : bodies.items())
        if (b)
            unhighlightBody(b->id());
}

// --- Sets. The entry count is read afresh at each step: a derived
// highlightBody may change the table.

void ZagAnim::highlightSelectedBodies() {
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].selected)
            highlightBody(bodyData.items[i].bodyId);
    updateAllHighlighted();
}

void ZagAnim::highlightUnselectedBodies() {
    for (int i = 0; i < bodyData.count; ++i)
        if (!bodyData.items[i].selected)
            highlightBody(bodyData.items[i].bodyId);
    updateAllHighlighted();
}

// Adds highlights to the other entries and leaves the flag of bodyId as it was; it does not clear
// it.
void ZagAnim::highlightAllBodiesExcept(int bodyId) {
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].bodyId != bodyId)
            highlightBody(bodyData.items[i].bodyId);
    updateAllHighlighted();
}

void ZagAnim::highlightBodyAndDescendants(int bodyId) {
    // The body is highlighted by its id, so this happens even without a model. Its descendants can
    // be found only through the model, and since they change further flags, allHighlighted is
    // refreshed again at the end.
    addHighlight(bodyId);
    if (ZagBody* body = model_ ? model_->body(bodyId) : nullptr)
        highlightBodies(descendantsOf(body));
    updateAllHighlighted();
}

void ZagAnim::unhighlightBodyAndDescendants(int bodyId) {
    removeHighlight(bodyId);
    if (ZagBody* body = model_ ? model_->body(bodyId) : nullptr)
        unhighlightBodies(descendantsOf(body));
    updateAllHighlighted();
}

void ZagAnim::highlightBodyAndAncestors(int bodyId) {
    // Here the body is highlighted as part of the chain, so if the model does not give a body for
    // this id, no flag changes.
    if (ZagBody* body = model_ ? model_->body(bodyId) : nullptr) {
        ZtList<ZagBody*> chain = ancestorsOf(body);
        chain.append(body);
        highlightBodies(chain);
    }
    updateAllHighlighted();
}

// The selected bodies themselves are not highlighted, unless one of them is a descendant of
// another selected body.
void ZagAnim::highlightDescendantsOfSelected() {
    for (int i = 0; i < bodyData.count; ++i) {
        if (!bodyData.items[i].selected)
            continue;
        if (ZagBody* body = model_ ? model_->body(bodyData.items[i].bodyId) : nullptr)
            highlightBodies(descendantsOf(body));
    }
    updateAllHighlighted();
}

// --- Chains that move together (the movers of the animation)

void ZagAnim::highlightMoverChain(int bodyId) {
    highlightBodies(moverChainOf(bodyId));
    updateAllHighlighted();
}

void ZagAnim::unhighlightMoverChain(int bodyId) {
    unhighlightBodies(moverChainOf(bodyId));
    updateAllHighlighted();
}

void ZagAnim::highlightRootChainsOfSelected() {
    bool anySelected = false;
    for (int i = 0; i < bodyData.count; ++i) {
        if (!bodyData.items[i].selected)
            continue;
        // Set even when the model gives no body for the entry, because it records the selection
        // and not the highlighting; it decides below whether the children are visited.
        anySelected = true;
        if (ZagBody* body = model_ ? model_->body(bodyData.items[i].bodyId) : nullptr)
            highlightBodies(rootChainOf(body));
    }
    updateAllHighlighted();
    // The children are visited only when this animation has a selected entry, and each child then
    // applies the same test before going further down.
    if (anySelected)
        for (ZagAnim* child : children)
            child->highlightRootChainsOfSelected();
}

// Takes the subtree under the body's topmost mover, with that mover appended last. A body without
// such a mover acts as its own top, so the chain is then the body and its descendants. An unknown
// body gives an empty list.
ZtList<ZagBody*> ZagAnim::moverChainOf(int bodyId) {
    ZtList<ZagBody*> list;
    ZagBody* body = model_ ? model_->body(bodyId) : nullptr;
    if (!body)
        return list;
    ZagBody* top = topMoverOf(body);
    if (!top)
        top = body;
    list = descendantsOf(top);
    list.append(top);
    return list;
}

ZtList<ZagBody*> ZagAnim::rootChainOf(ZagBody* body) {
    // A body that no root mover carries has no chain.
    ZtList<ZagBody*> list;
    ZagAppendSubtree(list, body ? rootMoverOf(body) : nullptr);
    return list;
}

// --- Body lists

ZtList<ZagBody*> ZagAnim::descendantsOf(ZagBody* body) {
    // The subtrees are started at the children, so the body itself is not in the list; callers
    // that want it append it themselves.
    ZtList<ZagBody*> list;
    if (body)
        for (int i = 0; i < body->numChildren(); ++i)
            ZagAppendSubtree(list, body->childBody(i));
    return list;
}

ZtList<ZagBody*> ZagAnim::ancestorsOf(ZagBody* body) {
    ZtList<ZagBody*> list;
    ZagAppendAncestors(list, body);
    return list;
}
