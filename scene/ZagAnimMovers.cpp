// Movable bodies of the animated model and the transforms of their motion.
// A body moves when its body map has an active translation or rotation;
// the first such bodies below the root (the root movers) carry everything
// under them, so moving, turning or aligning a whole character over a range
// of frames changes their motion only, written back into the frames.
//
// The top movers are the root's children where the animation has no body
// maps; otherwise the first movers of each branch, and a branch without any
// stands for itself. With skipHighlighted a highlighted body gives way to
// the top movers below it.
#include "scene/ZagAnim.h"

#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"

namespace {

ZtCoordSystem translationBy(const ZtPoint& t) {
    ZtCoordSystem m;
    m.setTranslation(t);
    return m;
}

ZtCoordSystem pivoted(const ZtCoordSystem& m, const ZtPoint& p) {
    ZtCoordSystem out;
    ZagAnim::pivotedTransform(out, m, p);
    return out;
}

// A body without an entry counts as not highlighted, and the highlight matters only when the
// caller asks for it.
bool isMover(const ZagAnim& anim, const ZagBody* body, bool skipHighlighted) {
    if (!anim.bodyHasMappedTransforms(body))
        return false;
    if (!skipHighlighted)
        return true;
    const ZagAnimBodyData_t* entry = anim.bodyEntry(body->id());
    return !(entry && entry->highlighted);
}

// Whether the test holds for some pair of the tree's top movers (the second
// tree form).
bool anyTreeMover(ZagAnim& tree, bool (ZagAnim::*test)(const ZagBody*) const) {
    // The test stops here for an incomplete animation, so complete children under it are not
    // looked at either.
    if (!tree.isComplete())
        return false;
    ZtList<ZagBody*> bodies;
    ZtList<ZagAnim*> anims;
    tree.collectTopMoversInTree(bodies, anims, false);
    // The two lists are filled in step: the nth animation owns the nth body. Each test has to run
    // on that owner, because it looks the body up by id in the owner's own maps.
    const ZtDLListNode* a = anims.firstNode();
    for (const ZtDLListNode* b = bodies.firstNode(); a && b; a = a->next, b = b->next)
        if (((*static_cast<ZagAnim**>(a->data))->*test)(*static_cast<ZagBody**>(b->data)))
            return true;
    return false;
}

}  // namespace

// --- Finding bodies

bool ZagAnim::collectFirstMovers(ZagBody* body, ZtList<ZagBody*>& list,
                                 bool skipHighlighted) const {
    if (!body)
        return false;
    bool found = false;
    for (int i = 0; i < body->children.count; ++i) {
        ZagBody* c = body->children.items[i];
        // A mover ends the descent, since everything under it is carried along. With A unmapped, B
        // under A translating and C under B rotating, only B is listed. A highlighted mover that
        // is to be skipped fails this test, so the search goes on below it.
        if (isMover(*this, c, skipHighlighted)) {
            list.append(c);
            found = true;
        } else if (collectFirstMovers(c, list, skipHighlighted)) {
            found = true;
        }
    }
    return found;
}

void ZagAnim::collectTopMovers(ZagBody* body, ZtList<ZagBody*>& list, bool skipHighlighted) const {
    if (!body)
        return;
    for (int i = 0; i < body->children.count; ++i) {
        ZagBody* c = body->children.items[i];
        const ZagAnimBodyData_t* entry = bodyEntry(c->id());
        // This test comes before the one for movers, so a highlighted body is never listed itself,
        // mapped or not. If it has no children, its branch adds nothing.
        if (skipHighlighted && entry && entry->highlighted) {
            collectTopMovers(c, list, true);
            continue;
        }
        // The search appends what it finds as a side effect of the condition and returns true only
        // if it appended something. The branch's own body is therefore added below only when
        // nothing under it was. That also happens when the sole movers of the branch are
        // highlighted and skipped.
        if (bodyMaps_ && !bodyHasMappedTransforms(c) &&
            collectFirstMovers(c, list, skipHighlighted))
            continue;
        list.append(c);
    }
}

ZtList<ZagBody*> ZagAnim::topMovers(bool skipHighlighted) const {
    ZtList<ZagBody*> list;
    if (model_)
        collectTopMovers(model_->body(0), list, skipHighlighted);
    return list;
}

// Stricter than topMovers: a branch without movers adds nothing here, and highlighting plays no
// part.
ZtList<ZagBody*> ZagAnim::rootMovers() const {
    ZtList<ZagBody*> list;
    if (model_ && bodyMaps_)
        collectFirstMovers(model_->body(0), list, false);
    return list;
}

int ZagAnim::numRootMovers() const { return bodyMaps_ ? rootMovers().count() : 0; }

ZagBody* ZagAnim::firstTopMover() const {
    ZtList<ZagBody*> list = topMovers(false);
    return list.count() ? *list[0] : nullptr;
}

// Depth first, with this animation before its children. Both results are set together or both end
// up null.
void ZagAnim::firstTopMoverInTree(ZagAnim*& anim, ZagBody*& body) {
    anim = nullptr;
    body = nullptr;
    if (model_)
        if (ZagBody* first = firstTopMover()) {
            anim = this;
            body = first;
            return;
        }
    for (ZagAnim* child : children) {
        child->firstTopMoverInTree(anim, body);
        if (body)
            return;
    }
}

bool ZagAnim::hasTopMoversInTree() const {
    if (model_) {
        // With nothing skipped, each child of the root yields at least one top mover, itself if
        // need be, so this holds as soon as the root has a child.
        if (bodyMaps_ && topMovers(false).count() > 0)
            return true;
        const ZagBody* root = model_->body(0);
        if (!bodyMaps_ && root && root->children.count > 0)
            return true;
    }
    for (const ZagAnim* child : children)
        if (child->hasTopMoversInTree())
            return true;
    return false;
}

// The lists passed in hold bodies of separate branches, none above another, so at most one can
// match and their order does not matter. A mover answers for itself through the id test.
static ZagBody* moverOver(const ZtList<ZagBody*>& movers, const ZagBody* body) {
    if (!body)
        return nullptr;
    for (ZagBody* m : movers.items())
        if (m->id() == body->id() || body->isDescendantOf(m))
            return m;
    return nullptr;
}

ZagBody* ZagAnim::topMoverOf(const ZagBody* body) const {
    return moverOver(topMovers(false), body);
}

// Null for a body that lies above the first movers or in a branch without any, where topMoverOf
// may still answer with the unmapped body that stands for the branch.
ZagBody* ZagAnim::rootMoverOf(const ZagBody* body) const { return moverOver(rootMovers(), body); }

// --- Lists over the animation tree

void ZagAnim::collectTopMoversInTree(ZtList<ZagBody*>& bodies, ZtList<ZagAnim*>& anims) {
    // An animation without body maps adds no bodies in this form, but its children are still
    // walked.
    if (model_ && bodyMaps_) {
        const ZtList<ZagBody*> movers = topMovers(false);
        for (ZagBody* b : movers.items()) {
            bodies.append(b);
            anims.append(this);
        }
    }
    for (ZagAnim* child : children)
        child->collectTopMoversInTree(bodies, anims);
}

void ZagAnim::collectTopMoversInTree(ZtList<ZagBody*>& bodies, ZtList<ZagAnim*>& anims,
                                     bool skipHighlighted) {
    // Here a model without body maps does contribute, which is how the two forms differ.
    if (model_) {
        // Without body maps every child of the root stands for itself.
        const ZtList<ZagBody*> movers = topMovers(bodyMaps_ ? skipHighlighted : false);
        for (ZagBody* b : movers.items()) {
            bodies.append(b);
            anims.append(this);
        }
    }
    for (ZagAnim* child : children)
        child->collectTopMoversInTree(bodies, anims, skipHighlighted);
}

int ZagAnim::numTopMoversInTree() {
    ZtList<ZagBody*> bodies;
    ZtList<ZagAnim*> anims;
    collectTopMoversInTree(bodies, anims);
    return bodies.count();
}

// Also counts the root's children of animations without body maps, so the result is never below
// that of numTopMoversInTree.
int ZagAnim::numTopMoversInTree2() {
    ZtList<ZagBody*> bodies;
    ZtList<ZagAnim*> anims;
    collectTopMoversInTree(bodies, anims, false);
    return bodies.count();
}

void ZagAnim::topMoversOriginAtFrame(ZtPoint& origin, int frame, bool& ok) {
    ZtList<ZagBody*> bodies;
    ZtList<ZagAnim*> anims;
    collectTopMoversInTree(bodies, anims);
    averageOriginAtFrame(origin, anims, bodies, frame, ok);
}

bool ZagAnim::topMoversCentre(ZtPoint& centre, ZagAnim* tree, bool skipHighlighted,
                              const std::set<ZtStr>* excludedNames) const {
    if (!tree)
        return false;
    ZtList<ZagBody*> bodies;
    ZtList<ZagAnim*> anims;
    tree->collectTopMoversInTree(bodies, anims, skipHighlighted);
    // Bodies and animations are filtered into a second pair of lists together, so that they stay
    // in step for the averaging.
    ZtList<ZagBody*> keptBodies;
    ZtList<ZagAnim*> keptAnims;
    const ZtDLListNode* a = anims.firstNode();
    for (const ZtDLListNode* b = bodies.firstNode(); a && b; a = a->next, b = b->next) {
        ZagBody* body = *static_cast<ZagBody**>(b->data);
        if (excludedNames && excludedNames->count(body->name()))
            continue;
        keptBodies.append(body);
        keptAnims.append(*static_cast<ZagAnim**>(a->data));
    }
    bool ok = false;
    ZtPoint inTree;
    tree->averageCurrentCentre(inTree, keptAnims, keptBodies, ok);
    // The caller's centre is left untouched on failure.
    if (!ok)
        return false;
    // From the tree's space into this animation's, through their common top.
    ZtCoordSystem m;
    relativeCurrentMatrixBetween(nullptr, m, tree, this);
    ZtCoordSystem::transformPoint(centre, inTree, m);
    return true;
}

// --- Queries

static bool translatesFully(const ZaUnlockedBodyMap* map) {
    return map && map->hasTX() && map->hasTY() && map->hasTZ();
}

// All six channels are required, not just the three rotations: turning about a point away from the
// body's origin also shifts its translation. A map with RX, RY and RZ but no TZ gives false.
static bool rotatesFully(const ZaUnlockedBodyMap* map) {
    return translatesFully(map) && map->hasRX() && map->hasRY() && map->hasRZ();
}

bool ZagAnim::rootMoverTranslatesFully(const ZagBody* body) const {
    if (!bodyMaps_ || !frames_)
        return false;
    const ZagBody* mover = rootMoverOf(body);
    return mover && translatesFully(bodyMaps_->bodyMap(mover->id()));
}

bool ZagAnim::rootMoverRotatesFully(const ZagBody* body) const {
    if (!model_ || !bodyMaps_ || !frames_)
        return false;
    const ZagBody* mover = rootMoverOf(body);
    return mover && rotatesFully(bodyMaps_->bodyMap(mover->id()));
}

bool ZagAnim::anyTopMoverTranslatesFully() const {
    if (!model_ || !bodyMaps_ || !frames_)
        return false;
    const ZtList<ZagBody*> movers = topMovers(false);
    // A top mover may be an unmapped body standing for its branch. It has no root mover, so the
    // test is false for it.
    for (ZagBody* b : movers.items())
        if (rootMoverTranslatesFully(b))
            return true;
    return false;
}

bool ZagAnim::anyTopMoverRotatesFully() const {
    if (!isComplete())
        return false;
    const ZtList<ZagBody*> movers = topMovers(false);
    for (ZagBody* b : movers.items())
        if (rootMoverRotatesFully(b))
            return true;
    return false;
}

bool ZagAnim::anyTreeMoverTranslatesFully() {
    return anyTreeMover(*this, &ZagAnim::rootMoverTranslatesFully);
}

bool ZagAnim::anyTreeMoverRotatesFully() {
    return anyTreeMover(*this, &ZagAnim::rootMoverRotatesFully);
}

// --- Root-motion transforms

ZtPoint ZagAnim::maskAxes(const ZtPoint& t, ZagAxisMask axes) {
    return ZtPoint(axes.x ? t.x : 0, axes.y ? t.y : 0, axes.z ? t.z : 0);
}

void ZagAnim::transformRootMovers(const ZtCoordSystem& m, int from, int to, bool continuity) {
    const ZtList<ZagBody*> movers = rootMovers();
    // No root mover lies under another, so everything below them receives m once. If a mapped body
    // under a root mover were in the list too, it would be moved twice.
    for (ZagBody* b : movers.items())
        applyWorldDeltaOverRange(b, m, from, to, continuity);
}

void ZagAnim::transformFullRotatorsOnly(const ZtCoordSystem& m, int from, int to, bool continuity) {
    const ZtList<ZagBody*> movers = rootMovers();
    // Movers that lack one of the six channels are left as they are.
    for (ZagBody* b : movers.items())
        if (rootMoverRotatesFully(b))
            applyWorldDeltaOverRange(b, m, from, to, continuity);
}

void ZagAnim::transformRootMoversInTree(const ZtCoordSystem& m, int from, int to) {
    if (frames_)
        transformRootMovers(m, from, to, true);
    for (ZagAnim* child : children) {
        // m acts in this animation's space; in the child's it is
        // T^-1 x m x T with T the child's own transform.
        ZtCoordSystem inverse;
        // The scaled inverse allows for scale in the child's transform, unlike the rigid inverse
        // used for body matrices further down.
        inverse.setScaledInverse(child->transform);
        ZtCoordSystem mc;
        // The first argument acts first. With T a shift of 10 along x and m a half turn about z,
        // the child's origin goes to x = 10, then to -10, and the inverse brings it to -20 in the
        // child's space.
        mc.setConcatenation(child->transform, m);  // m x T
        mc.setConcatenation(mc, inverse);          // T^-1 x m x T
        // The range is given in this animation's frame numbers. With an offset of 10, its frames
        // 25 to 40 are the child's 15 to 30.
        const int offset = child->frameOffset;
        child->transformRootMoversInTree(mc, from - offset, to - offset);
    }
}

bool ZagAnim::rootMoversCentroid(int frame, ZtPoint& out) const {
    const ZaFrame* f = frameByNumber(frame);
    if (!f || !bodyMaps_)
        return false;
    ZtPoint sum;
    int count = 0;
    const ZtList<ZagBody*> movers = rootMovers();
    for (ZagBody* b : movers.items()) {
        ZtCoordSystem local;
        localTransform(local, *f, *bodyMaps_, b);
        // Elements 12 to 14 are the translation. Each mover weighs the same, whatever hangs below
        // it: movers at x = 0 and x = 10 give 5.
        sum.x += local[12], sum.y += local[13], sum.z += local[14];
        ++count;
    }
    // Without movers there is no centroid; leaving here also avoids the division by zero and keeps
    // out unchanged.
    if (count == 0)
        return false;
    out = ZtPoint(sum.x / count, sum.y / count, sum.z / count);
    return true;
}

void ZagAnim::transformRootMoversAboutCentroid(const ZtCoordSystem& m, int from, int to,
                                               int frame) {
    ZtPoint centre;
    // The pivot is taken from one frame and kept for the whole range, so the motion is transformed
    // as one piece. Without a centroid nothing changes.
    if (rootMoversCentroid(frame, centre))
        transformRootMovers(pivoted(m, centre), from, to, true);
}

void ZagAnim::offsetRootMovers(ZaMotion* motion, int from, int to, int sourceFrame, int targetFrame,
                               ZagAxisMask axes, const ZagBody* body) {
    ZtPoint ps, pt;
    // With a body, the offset is that body's own displacement between the two frames; otherwise it
    // is that of the movers' centroid. Both are measured before the frame sets are swapped, so
    // they come from this animation's own frames.
    if (body) {
        ZtCoordSystem ms, mt;
        bodyRootMatrix(ms, frameByNumber(sourceFrame), bodyMaps_, body);
        bodyRootMatrix(mt, frameByNumber(targetFrame), bodyMaps_, body);
        ps = ms.translation();
        pt = mt.translation();
    } else if (!rootMoversCentroid(sourceFrame, ps) || !rootMoversCentroid(targetFrame, pt)) {
        return;
    }
    // For a source at (1, 2, 3), a target at (4, 6, 3) and only x enabled, the offset is (3, 0,
    // 0).
    const ZtCoordSystem m = translationBy(maskAxes(pt - ps, axes));
    // The other frame set stands in for this one's while the movers change,
    // with an index of its own numbers: the walk over from..to and every
    // lookup go through the index.
    ZaMotion* own = frames_;
    frames_ = motion;
    rebuildFrameIndex();
    transformRootMovers(m, from, to, true);
    // The index has to be rebuilt after the pointer is restored, or lookups would go on using the
    // numbers of the other set. A return added between the swap and this point would leave the
    // wrong frames in place.
    frames_ = own;
    rebuildFrameIndex();
}

int ZagAnim::rotateRootMoverAboutItself(const ZagBody* body, const ZtCoordSystem& m, int from,
                                        int to, int frame) {
    ZagBody* r = rootMoverOf(body);
    const ZaFrame* f = frameByNumber(frame);
    if (!r || !f || !bodyMaps_)
        return -1;
    ZtCoordSystem local;
    localTransform(local, *f, *bodyMaps_, r);
    // The pivot is the mover's own position at the given frame, so it turns on the spot there. In
    // the other frames of the range it swings about that same fixed point.
    return preMultiplyOverRange(r, pivoted(m, local.translation()), from, to, true);
}

int ZagAnim::transformRootMoverAbout(const ZagBody* body, const ZtCoordSystem& m,
                                     const ZtPoint& pivot, int from, int to) {
    ZagBody* r = rootMoverOf(body);
    return r ? preMultiplyOverRange(r, pivoted(m, pivot), from, to, true) : -1;
}

int ZagAnim::pinPointToTarget(const ZagBody* body, const ZtPoint& localPoint, const ZtPoint& target,
                              int from, int to) {
    ZagBody* r = rootMoverOf(body);
    if (!r)
        return -1;
    int f = from;
    // Each stored frame gets its own shift, because the body stands elsewhere in each. The first
    // pass runs before the range is tested, so from is handled even when it lies beyond to.
    do {
        ZtCoordSystem b;
        bodyRootMatrix(b, frameByNumber(f), bodyMaps_, body);
        ZtPoint w;
        ZtCoordSystem::transformPoint(w, localPoint, b);
        // The root mover is shifted by the distance the point is off: a point at x = 2 with its
        // target at x = 5 moves the whole character by 3. The range is this single frame.
        preMultiplyOverRange(
            r, translationBy(ZtPoint(target.x - w.x, target.y - w.y, target.z - w.z)), f, f, true);
        f = nextStoredFrame(f);
    } while (f != -1 && f <= to);
    // The first stored frame after the range, or -1 when the frames ran out; -1 is also the answer
    // when the body has no root mover.
    return f;
}

int ZagAnim::transformRootMoverInBodyFrame(const ZagBody* body, const ZtCoordSystem& m, int frame,
                                           int from, int to) {
    ZagBody* r = rootMoverOf(body);
    if (!r)
        return -1;
    ZtCoordSystem b;
    bodyRootMatrix(b, frameByNumber(frame), bodyMaps_, body);
    ZtCoordSystem inverse;
    // The rigid inverse presumes that the body's matrix holds only rotation and translation.
    inverse.setRigidInverse(b);
    ZtCoordSystem delta;
    delta.setConcatenation(m, b);            // b x m
    // Read from the right: into the body's space, m there, and back. Applied in front of b it
    // gives b x m, so at the given frame the body moves along its own axes although the root mover
    // is what changes.
    delta.setConcatenation(inverse, delta);  // b x m x b^-1
    return preMultiplyOverRange(r, delta, from, to, true);
}

int ZagAnim::alignBodyToBody(const ZagBody* targetBody, int targetFrame, const ZagBody* body,
                             int frame, int from, int to) {
    ZagBody* r = rootMoverOf(body);
    if (!r)
        return -1;
    ZtCoordSystem t, b;
    bodyRootMatrix(t, frameByNumber(targetFrame), bodyMaps_, targetBody);
    bodyRootMatrix(b, frameByNumber(frame), bodyMaps_, body);
    ZtCoordSystem inverse;
    inverse.setRigidInverse(b);
    ZtCoordSystem delta;
    // In front of b this delta gives t, so at the given frame the body lands on the target. With b
    // a shift of 2 along x and t one of 5, the delta is a shift of 3, and the whole range receives
    // that same delta.
    delta.setConcatenation(inverse, t);  // t x b^-1
    return preMultiplyOverRange(r, delta, from, to, true);
}
