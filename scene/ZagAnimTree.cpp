// Drawables attached to an animated model and to its bodies, child
// animations, and the walks and queries over the tree of animations.
#include "scene/ZagAnim.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"

#include <algorithm>
#include <ostream>

namespace {

// Deletes the first record (or every record) of the item; true when one went.
template <class T>
bool removeRecords(ZtList<T>& list, const void* item, bool firstOnly) {
    bool removed = false;
    for (ZtDLListCursor c(list); !c.isDone(); c.next()) {
        // Addresses are compared as void pointers, so the item must come in as the pointer type
        // the list holds; a pointer to another base of the same object could differ.
        if (*static_cast<T*>(c.data()) != item)
            continue;
        // Only the list's record, which holds the pointer, is deleted. The drawable or animation
        // it points to lives on.
        delete static_cast<T*>(c.remove());
        removed = true;
        if (firstOnly)
            break;
    }
    return removed;
}

template <class T>
bool holds(const ZtList<T>& list, const void* item) {
    for (T held : list.items())
        if (held == item)
            return true;
    return false;
}

ZagDrawable* removeAndDetach(ZtList<ZagDrawable*>& list, ZagDrawable* d) {
    // Detached only if a record was found, so null means that d was not in this list and its
    // attachment was left alone. One record goes per call; the caller gets back the drawable,
    // which is not deleted.
    if (!removeRecords(list, d, true))
        return nullptr;
    d->detach();
    return d;
}

}  // namespace

// --- Forgetting what goes away

void ZagAnim::forgetDrawable(const ZagDrawable* d) {
    // Every record goes, duplicates included, from the animation's lists and from those of each
    // body. The drawable is only compared by address and not told to detach, so this suits one
    // that is being destroyed.
    removeRecords(drawables, d, false);
    removeRecords(transparentDrawables, d, false);
    removeRecords(attachmentDrawables, d, false);
    for (int i = 0; i < bodyData.count; ++i) {
        removeRecords(bodyData.items[i].drawables, d, false);
        removeRecords(bodyData.items[i].attachmentDrawables, d, false);
    }
}

void ZagAnim::forgetChild(const ZagAnim* child) {
    // A child is also held as a drawable, by the animation or by a body, so those records have to
    // go along with the entry in children. The child's own parent pointers are not changed here.
    forgetDrawable(child);
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
    for (int i = 0; i < bodyData.count; ++i)
        removeRecords(bodyData.items[i].childAnimations, child, false);
}

// --- Adding and removing drawables

void ZagAnim::addDrawable(ZagDrawable* d) {
    drawables.append(d);
    // The null body marks the drawable as attached to the animation itself rather than to one of
    // its bodies.
    d->attach(this, nullptr);
}

void ZagAnim::addTransparentDrawable(ZagDrawable* d) {
    transparentDrawables.append(d);
    d->attach(this, nullptr);
}

void ZagAnim::addAttachmentDrawable(ZagDrawable* d) {
    attachmentDrawables.append(d);
    d->attach(this, nullptr);
}

void ZagAnim::addBodyDrawable(int bodyId, ZagDrawable* d) {
    addToBodyList(&ZagAnimBodyData_t::drawables, bodyId, d);
}

void ZagAnim::addBodyAttachmentDrawable(int bodyId, ZagDrawable* d) {
    addToBodyList(&ZagAnimBodyData_t::attachmentDrawables, bodyId, d);
}

// An id without an entry adds nothing: there is no list to hold it.
void ZagAnim::addToBodyList(ZtList<ZagDrawable*> ZagAnimBodyData_t::*list, int bodyId,
                            ZagDrawable* d) {
    ZagAnimBodyData_t* entry = bodyEntry(bodyId);
    if (!entry)
        return;
    (entry->*list).append(d);
    d->attach(this, model_->body(bodyId));
}

ZagDrawable* ZagAnim::removeDrawable(ZagDrawable* d) { return removeAndDetach(drawables, d); }

ZagDrawable* ZagAnim::removeTransparentDrawable(ZagDrawable* d) {
    return removeAndDetach(transparentDrawables, d);
}

ZagDrawable* ZagAnim::removeAttachmentDrawable(ZagDrawable* d) {
    return removeAndDetach(attachmentDrawables, d);
}

ZagDrawable* ZagAnim::removeBodyDrawable(int bodyId, ZagDrawable* d) {
    ZagAnimBodyData_t* entry = bodyEntry(bodyId);
    return entry ? removeAndDetach(entry->drawables, d) : nullptr;
}

ZagDrawable* ZagAnim::removeBodyAttachmentDrawable(int bodyId, ZagDrawable* d) {
    ZagAnimBodyData_t* entry = bodyEntry(bodyId);
    return entry ? removeAndDetach(entry->attachmentDrawables, d) : nullptr;
}

bool ZagAnim::hasDrawable(const ZagDrawable* d) const { return holds(drawables, d); }

bool ZagAnim::hasTransparentDrawable(const ZagDrawable* d) const {
    return holds(transparentDrawables, d);
}

bool ZagAnim::bodyHasDrawable(int bodyId, const ZagDrawable* d) const {
    const ZagAnimBodyData_t* entry = bodyEntry(bodyId);
    return entry && holds(entry->drawables, d);
}

void ZagAnim::printDrawables(std::ostream& os) const {
    if (drawables.isEmpty()) {
        os << "  There are no drawables on this animation.\n";
        return;
    }
    os << "  The list of drawables on this animation are:\n";
    for (const ZagDrawable* d : drawables.items()) {
        os << "    ";
        d->name.print(os);
        os << "\n";
    }
}

// --- Children

bool ZagAnim::canTakeChild(const ZagAnim* child) const {
    if (!child) {
        ZtError("No animation to insert as a child.");
        return false;
    }
    // A child above its own parent would make every frame update walk the
    // loop without end.
    for (const ZagAnim* a = this; a; a = a->parentAnim) {
        // The walk starts at this animation, so inserting it into itself is caught as well as
        // inserting one of its ancestors.
        if (a == child) {
            ZtError("Animation \"%s\" cannot become a child of %s.",
                    child->name.isNull() ? "" : child->name.chars(),
                    a == this ? "itself" : "one of its descendants");
            return false;
        }
    }
    return true;
}

bool ZagAnim::insertChild(ZagAnim* child, int position, int bodyId) {
    // Both refusals, here and for a body without an entry, come before the first change, so they
    // leave the lists and the child as they were. The child is not taken from an earlier parent
    // here; moveTo does that first.
    if (!canTakeChild(child))
        return false;
    ZagAnimBodyData_t* entry = nullptr;
    if (bodyId != -1) {
        // A body without an entry has no list to hang the child on.
        entry = bodyEntry(bodyId);
        if (!entry)
            return false;
    }
    // Any position outside the present children appends. With three children, 0 to 2 insert before
    // that child, while -1 and 3 both put the new one last.
    if (position < 0 || position >= static_cast<int>(children.size()))
        children.push_back(child);
    else
        children.insert(children.begin() + position, child);
    child->parentAnim = this;
    if (!entry) {
        child->parentBody = nullptr;
        addDrawable(child);
    } else {
        ZagBody* body = model_->body(bodyId);
        child->parentBody = body;
        // A child on a body is recorded twice, as a child animation and as a drawable. Both
        // records have to be removed when it leaves, as moveTo and detachChildFromBody do.
        entry->childAnimations.append(child);
        entry->drawables.append(child);
        child->attach(this, body);
    }
    child->setAxesLabels(axesLabels);
    // The child is brought to the parent's present frame in its own numbers: parent frame 30 with
    // an offset of 10 gives 20. It is already linked by now, so false from this call does not mean
    // that the insertion was refused.
    return child->setCurrentFrame(currentFrame() - child->frameOffset);
}

bool ZagAnim::moveTo(ZagAnim* newParent, int bodyId, int position) {
    if (!newParent) {
        ZtError("No animation to move animation \"%s\" to.", name.isNull() ? "" : name.chars());
        return false;
    }
    // Asked while the old links still stand, so a move under itself or under one of its
    // descendants is refused with the tree unchanged.
    if (!newParent->canTakeChild(this))
        return false;
    if (ZagAnim* parent = parentAnim) {
        // The parent body tells which lists hold this animation: the two lists of that body, or
        // the parent's own drawables.
        if (parentBody) {
            int id = parentBody->id();
            parent->removeBodyDrawable(id, this);
            parent->removeChildFromBody(id, this);
            parentBody = nullptr;
        } else {
            parent->removeDrawable(this);
        }
        parent->removeChild(this);
    }
    parentAnim = nullptr;
    // The position counts among the children left after the removal. Under the same parent, moving
    // A of A, B, C to position 1 gives B, A, C.
    return newParent->insertChild(this, position, bodyId);
}

// Removes only the record among the body's child animations. The drawable record and the parent
// links are left to the caller.
void ZagAnim::removeChildFromBody(int bodyId, ZagAnim* child) {
    if (ZagAnimBodyData_t* entry = bodyEntry(bodyId))
        removeRecords(entry->childAnimations, child, true);
}

void ZagAnim::removeChild(ZagAnim* child) {
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
    // Both links are cleared together: a parent body without a parent would mislead moveTo and the
    // walks up the tree. Drawable records are not touched here.
    child->parentAnim = nullptr;
    child->parentBody = nullptr;
}

void ZagAnim::detachChild(ZagAnim* child) {
    removeDrawable(child);
    removeChild(child);
    // Called last, when the child is unlinked and its parent pointers are null.
    childChanged(child);
}

void ZagAnim::detachChildFromBody(int bodyId, ZagAnim* child) {
    removeChildFromBody(bodyId, child);
    removeBodyDrawable(bodyId, child);
    removeChild(child);
    childChanged(child);
}

ZtList<ZagAnim*> ZagAnim::childrenOfBody(int bodyId) const {
    ZtList<ZagAnim*> out;
    if (const ZagAnimBodyData_t* entry = bodyEntry(bodyId))
        out = entry->childAnimations;
    return out;
}

void ZagAnim::childAnimationsOnBodies(ZtArray<ZagAnim*>& out, ZtArray<int>& bodyIds) const {
    // The children are counted first, so each array gets its final size before it is filled.
    int total = 0;
    for (int i = 0; i < bodyData.count; ++i)
        total += bodyData.items[i].childAnimations.count();
    out.setSizeFill(0, nullptr);
    bodyIds.setSizeFill(0, 0);
    out.setSizeFill(total, nullptr);
    bodyIds.setSizeFill(total, 0);
    int k = 0;
    // The arrays run in parallel, and a body's id is repeated for each of its children: A and B on
    // body 3 and C on body 7 give A, B, C and 3, 3, 7.
    for (int i = 0; i < bodyData.count; ++i)
        for (ZagAnim* child : bodyData.items[i].childAnimations.items()) {
            out.items[k] = child;
            bodyIds.items[k++] = bodyData.items[i].bodyId;
        }
}

// --- Walks and queries

void ZagAnim::forEachChild(void (ZagAnim::*operation)()) {
    // The operation must not add or remove children of this animation, as that would invalidate
    // the loop's iterator.
    for (ZagAnim* child : children)
        (child->*operation)();
}

void ZagAnim::forEachChild(void (ZagAnim::*operation)(bool), bool arg) {
    for (ZagAnim* child : children)
        (child->*operation)(arg);
}

void ZagAnim::forEachChildRecursive(void (ZagAnim::*operation)(bool, bool), bool arg) {
    // Only direct children are called here. Going deeper is up to the operation, which gets true
    // as its second argument.
    for (ZagAnim* child : children)
        (child->*operation)(arg, true);
}

bool ZagAnim::isDescendantOf(const ZagAnim* a, const ZagAnim* ancestor) {
    // Starts at the parent, so an animation is not its own descendant.
    for (const ZagAnim* p = a->parentAnim; p; p = p->parentAnim)
        if (p == ancestor)
            return true;
    return false;
}

int ZagAnim::indexInParent() const {
    // The result is -1 for an animation without a parent, and also when the parent does not list
    // it.
    if (!parentAnim)
        return -1;
    const std::vector<ZagAnim*>& siblings = parentAnim->children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

bool ZagAnim::anyChildAttachedToBody() const {
    for (const ZagAnim* child : children)
        if (child->parentBody)
            return true;
    return false;
}

int ZagAnim::descendantCount(bool recursive) const {
    if (!recursive)
        return static_cast<int>(children.size());
    int n = 0;
    // Each child counts as one plus everything below it: two children, one of them with three of
    // its own, give 5, while the plain count gives 2.
    for (const ZagAnim* child : children)
        n += 1 + child->descendantCount(true);
    return n;
}

bool ZagAnim::isEmpty() const {
    // One descendant with content is enough to make the whole tree not empty.
    for (const ZagAnim* child : children)
        if (!child->isEmpty())
            return false;
    return !model_ && !bodyMaps_ && !frames_ && userValue_ == 0;
}

bool ZagAnim::ownsBody(const ZagBody* body) const {
    for (const ZagAnim* child : children)
        if (child->ownsBody(body))
            return true;
    // The id only finds the candidate; the pointers decide, because bodies of different models can
    // share an id.
    return model_ && body && model_->body(body->id()) == body;
}

bool ZagAnim::chainIsPosable(const ZagAnim* ancestor, const ZagAnim* a) {
    // The ancestor itself is not tested. If it is null or not above a, the walk runs up to the
    // root.
    for (const ZagAnim* p = a; p && p != ancestor; p = p->parentAnim) {
        if (!p->model_)
            return false;
        // An animation that lacks body maps or frames passes, since it has no motion to evaluate.
        // Having both but no values for the current frame breaks the chain.
        if (p->bodyMaps_ && p->frames_ && !p->currentFrameValues(false))
            return false;
    }
    return true;
}

void ZagAnim::ancestorPath(ZtList<ZagAnimBody_t>& path, ZagAnim* a) {
    path.clear();
    path.append(ZagAnimBody_t{a, nullptr});
    // Each entry pairs an animation with the body on which the next one hangs, null if it hangs on
    // the animation itself. For G on C, and C on body 5 of R, the path is (null, null), (R, body
    // 5), (C, null), (G, null); the first entry comes from the root having no parent.
    for (ZagAnim* p = a; p; p = p->parentAnim) {
        path.prepend(new ZagAnimBody_t{p->parentAnim, p->parentBody});
    }
}

void ZagAnim::collectVisiblePairs(ZtList<ZagAnimBody_t>& out, bool recursive) {
    // A hidden animation also hides its children, whatever their own state.
    if (hidden)
        return;
    for (int i = 0; i < bodyData.count; ++i) {
        const ZagAnimBodyData_t& entry = bodyData.items[i];
        ZagBody* body = model_ ? model_->body(entry.bodyId) : nullptr;
        if (!body)
            continue;
        // Selection wins: a selected body is listed even when it is highlighted or when nothing of
        // it is shown. Any other body needs skin elements or bones of a kind that is switched on.
        if (entry.selected)
            out.append(ZagAnimBody_t{this, body});
        else if (!entry.highlighted &&
                 ((skinShown && body->elementCount() > 0) || (bonesShown && body->bones.count > 0)))
            out.append(ZagAnimBody_t{this, body});
    }
    if (recursive)
        for (ZagAnim* child : children)
            child->collectVisiblePairs(out, true);
}

bool ZagAnim::bodyHasMappedTransforms(const ZagBody* body) const {
    if (!bodyMaps_ || !body)
        return false;
    const ZaUnlockedBodyMap* map = bodyMaps_->bodyMap(body->id());
    return map && (map->hasTranslation() || map->hasRotation());
}

void ZagAnim::collectBodies(ZagAnimBodySets& sets, const ZagBodyFilter& filter, bool recursive) {
    if (model_ && model_->body(0))
        visitBodies(model_->body(0), sets, filter);
    if (recursive)
        for (ZagAnim* child : children)
            child->collectBodies(sets, filter, true);
}

void ZagAnim::visitBodies(ZagBody* b, ZagAnimBodySets& sets, const ZagBodyFilter& filter) {
    for (int i = 0; i < b->children.count; ++i) {
        ZagBody* c = b->children.items[i];
        if (!c)
            continue;
        bool descend = true;
        // Body 0 never passes, but the walk may still go on below it.
        bool passes = c->id() != 0;
        if (filter.topLevelOnly)
            descend = false;
        // The map conditions add up: a body has to meet every one that is set, and a body without
        // a map fails them all.
        if (passes && (filter.mappedOnly || filter.allTranslations || filter.allRotations)) {
            const ZaUnlockedBodyMap* map = bodyMaps_ ? bodyMaps_->bodyMap(c->id()) : nullptr;
            if (!map)
                passes = false;
            else if (filter.mappedOnly && !map->hasTranslation() && !map->hasRotation())
                passes = false;
            else if (filter.allTranslations && !(map->hasTX() && map->hasTY() && map->hasTZ()))
                passes = false;
            else if (filter.allRotations && !(map->hasRX() && map->hasRY() && map->hasRZ()))
                passes = false;
        }
        // Only a body that has passed so far is tested, so a highlighted one closes off its branch
        // only if it would have been collected. One that failed on its map is still searched
        // below.
        if (passes && filter.skipHighlighted) {
            const ZagAnimBodyData_t* entry = bodyEntry(c->id());
            if (entry && entry->highlighted) {
                passes = false;
                descend = false;
            }
        }
        if (passes) {
            sets.addBody(this, c);
            // A collected body stands for its whole branch, so no body in the sets from this walk
            // lies under another of the same animation.
            descend = false;
        }
        if (descend)
            visitBodies(c, sets, filter);
    }
}
