// Body frames and coordinates of the animated model: the animation's own
// transform, a body's matrix in the root's coordinates at a frame (from the
// rest matrices, the body maps and the frame, never from the posed
// matrices the drawing keeps), points and rotations through it, and how an
// animation nested in others maps into an ancestor's coordinates.
//
// For a body b with rest matrix R, animated transform A (its body map at
// the frame) and uniform scale s, one step up the tree is R x A x S with
// S = diag(s, s, s, 1); the scale follows the body map, so a body of scale
// 2 places its children twice as far.
#include "scene/ZagAnim.h"

#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"

#include <vector>

namespace {

// Clears the translation and the bottom row but keeps the upper 3x3 as it stands, so any scale in
// m remains in the result.
ZtCoordSystem rotationPart(const ZtCoordSystem& m) {
    ZtCoordSystem r = m;
    r.s[3] = r.s[7] = r.s[11] = 0;
    r.s[12] = r.s[13] = r.s[14] = 0;
    r.s[15] = 1;
    return r;
}

// The two averages at the end reach this with out and p being the same object, so p must not be
// read again once out is written.
void transformed(ZtPoint& out, const ZtCoordSystem& m, const ZtPoint& p) {
    ZtCoordSystem::transformPoint(out, p, m);
}

// Needs an m that can be inverted: a body scale of 0 anywhere on the way up leaves no inverse.
void inverseTransformed(ZtPoint& out, const ZtCoordSystem& m, const ZtPoint& p) {
    ZtCoordSystem inverse;
    inverse.setScaledInverse(m);
    ZtCoordSystem::transformPoint(out, p, inverse);
}

// The centre is in the body's own coordinates: a box from (0, 0, 0) to (2, 4, 6) gives (1, 2, 3).
// The bounds are computed on first need, which is why the body is not const; b must not be null.
ZtPoint boxCentre(ZagBody* b) {
    if (!b->boundsValid)
        b->computeBounds();
    return ZtPoint((b->minX + b->maxX) * 0.5f, (b->minY + b->maxY) * 0.5f,
                   (b->minZ + b->maxZ) * 0.5f);
}

// The pairs of two parallel lists, as far as both reach.
std::vector<ZagAnimBody_t> pairsOf(const ZtList<ZagAnim*>& anims, const ZtList<ZagBody*>& bodies) {
    std::vector<ZagAnimBody_t> pairs;
    const ZtDLListNode* a = anims.firstNode();
    const ZtDLListNode* b = bodies.firstNode();
    for (; a && b; a = a->next, b = b->next) {
        // The raw nodes are walked, deleted ones included, so the lists stay in step: a node
        // deleted in one list drops that pair alone, and the third animation still meets the third
        // body.
        if (a->deleted || b->deleted)
            continue;
        pairs.push_back({*static_cast<ZagAnim**>(a->data), *static_cast<ZagBody**>(b->data)});
    }
    return pairs;
}

// m = step(a_k) x ... x step(a) x m, a walked up to (not including) the
// ancestor or to the top.
using ChainStep = void (ZagAnim::*)(ZtCoordSystem&) const;

// The steps are put on top of what m already holds, so the caller chooses the start: the identity
// for an animation's own matrix, a body's root matrix in bodyMatrixInAncestor. An ancestor that is
// null or not above a is never met, and the result is then in the coordinates of the topmost
// animation.
void chainUp(ZtCoordSystem& m, const ZagAnim* ancestor, const ZagAnim* a, ChainStep step) {
    for (; a && a != ancestor; a = a->parentAnim) {
        ZtCoordSystem local;
        (a->*step)(local);
        m.setConcatenation(m, local);
    }
}

// The matrix leads from a to the ancestor. Without inverse, p is a point of a and comes out in the
// ancestor's coordinates; with it, p is a point of the ancestor and comes out in a's, by one
// inversion of the whole chain.
void chainPoint(ZtPoint& out, const ZagAnim* ancestor, const ZagAnim* a, const ZtPoint& p,
                ChainStep step, bool inverse) {
    ZtCoordSystem m;
    chainUp(m, ancestor, a, step);
    if (inverse)
        inverseTransformed(out, m, p);
    else
        transformed(out, m, p);
}

}  // namespace

// --- The animation's own transform

void ZagAnim::transformTransformBy(const ZtCoordSystem& m) { transform.transformBy(m); }

// A point is scaled first, then rotated, then moved. With scale 2, a quarter turn taking x to y
// and position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), (0, 2, 0) and at last (5, 2, 0).
void ZagAnim::makeTransform(ZtCoordSystem& out, const ZtPoint& position, const ZtMatrix3& rotation,
                            const ZtPoint& scale) {
    out = ZtCoordSystem();
    out.setTranslation(position);
    out.setRotation(rotation);
    out.scaleLocal(scale.x, scale.y, scale.z);
}

void ZagAnim::setTransformFromParts(const ZtPoint& position, const ZtMatrix3& rotation,
                                    const ZtPoint& scale) {
    makeTransform(transform, position, rotation, scale);
}

void ZagAnim::makeTransformFromAngles(ZtCoordSystem& out, const ZtPoint& position,
                                      const ZtPoint& angles, const ZtPoint& scale) {
    ZtMatrix3 rotation;
    // The order of the three turns is part of what the angles mean: turns about different axes do
    // not commute, so another order gives another rotation as soon as two angles are nonzero.
    rotation.rotateZ(angles.z);
    rotation.rotateY(angles.y);
    rotation.rotateX(angles.x);
    makeTransform(out, position, rotation, scale);
}

void ZagAnim::setTransformFromAngles(const ZtPoint& position, const ZtPoint& angles,
                                     const ZtPoint& scale) {
    makeTransformFromAngles(transform, position, angles, scale);
}

void ZagAnim::pivotedTransform(ZtCoordSystem& out, const ZtCoordSystem& m, const ZtPoint& p) {
    out = m;
    out.pivotAbout(p);
}

// Mirrors a through b, so that b lies halfway between a and the result. For positions 1 and 4 on x
// this gives 2 * 4 - 1 = 7; for turns of 10 and 30 degrees about one axis, 30 - 10 + 30 = 50. The
// transpose serves as the inverse of Ra, which holds only for a rotation without scale. The result
// is built in r, so out may be a or b itself.
void ZagAnim::reflectTransform(ZtCoordSystem& out, const ZtCoordSystem& a, const ZtCoordSystem& b) {
    ZtCoordSystem ra = rotationPart(a);
    ZtCoordSystem rb = rotationPart(b);
    ZtCoordSystem raT;
    raT.setTranspose(ra);
    ZtCoordSystem r;
    r.setConcatenation(rb, raT);  // Ra^T x Rb
    r.setConcatenation(r, rb);    // Rb x Ra^T x Rb
    r.s[12] = 2 * b.s[12] - a.s[12];
    r.s[13] = 2 * b.s[13] - a.s[13];
    r.s[14] = 2 * b.s[14] - a.s[14];
    out = r;
}

// --- Body matrices

void ZagAnim::bodyRootMatrix(ZtCoordSystem& out, const ZaFrame* f, const ZaMapping* mapping,
                             const ZagBody* b) {
    // Climbs from b and puts each body's step on the outside of m. Take a body of scale 1 resting
    // at (1, 0, 0) in a parent of scale 2 resting at (0, 3, 0), with no maps: its origin goes to
    // (1, 0, 0), is doubled to (2, 0, 0) by the parent's scale and ends at (2, 3, 0). The loop
    // stops before body 0, whose own matrix, map and scale therefore take no part; a null b gives
    // the identity.
    ZtCoordSystem m;
    for (; b && b->id() != 0; b = b->parentBody()) {
        const float s = b->scale();
        m.scale(s, s, s);
        // Without a frame, a mapping or a map for this body the animated part drops out, and the
        // step is the rest matrix with the scale.
        const ZaUnlockedBodyMap* map = f && mapping ? mapping->bodyMap(b->id()) : nullptr;
        if (map) {
            ZtCoordSystem a;
            ZaLocalTransform(a, *f, ZaReadOnlyBodyMap(map));
            m.setConcatenation(m, a);
        }
        m.transformBy(b->restLocal);
    }
    m.s[15] = 1;
    out = m;
}

void ZagAnim::bodyRestRootMatrix(ZtCoordSystem& out, const ZagBody* b) {
    if (b)
        b->toRootMatrix(out);
    else
        out = ZtCoordSystem();
}

// Fills the tables for b and, by recursion, for its ancestors, giving the same product as
// bodyRootMatrix but built from the root down. Both arrays are indexed by body id and sized by the
// caller, and done must be cleared before another frame is computed, or the old matrices stay.
// Calling it for each body of a model computes every shared ancestor once.
void ZagAnim::computeBodyMatrix(const ZagBody* b, const ZaFrame* f,
                                ZtArray<ZtCoordSystem>& matrices, ZtArray<bool>& done) const {
    if (!b)
        return;
    const int id = b->id();
    // An id outside either table is left alone, and a finished body ends the recursion.
    if (id < 0 || id >= matrices.count || id >= done.count || done.items[id])
        return;
    ZtCoordSystem m;
    const ZagBody* parent = b->parentBody();
    if (id != 0) {
        if (parent) {
            computeBodyMatrix(parent, f, matrices, done);
            const int pid = parent->id();
            // A parent that has no place in the tables leaves m at the identity, so b is then
            // placed as if it hung on the root.
            if (pid >= 0 && pid < matrices.count && pid < done.count && done.items[pid])
                m = matrices.items[pid];
        }
        ZtCoordSystem step = b->restLocal;
        const ZaUnlockedBodyMap* map = f && bodyMaps_ ? bodyMaps_->bodyMap(id) : nullptr;
        if (map) {
            ZtCoordSystem a;
            ZaLocalTransform(a, *f, ZaReadOnlyBodyMap(map));
            // Turns step from R into R x A; the local scaling below then makes it R x A x S, and
            // the parent's matrix goes on the outside last.
            step.setConcatenation(a, step);
        }
        const float s = b->scale();
        step.scaleLocal(s, s, s);
        m.setConcatenation(step, m);
    }
    matrices.items[id] = m;
    done.items[id] = true;
}

void ZagAnim::rootPointAtFrame(ZtPoint& out, const ZaFrame* f, const ZaMapping* mapping,
                               const ZagBody* b, const ZtPoint& p) {
    ZtCoordSystem m;
    bodyRootMatrix(m, f, mapping, b);
    transformed(out, m, p);
}

// The way back of rootPointAtFrame: p is in the root's coordinates and comes out in b's, with the
// scales undone. For a body of scale 2 resting at (0, 3, 0), the root point (2, 3, 0) gives (1, 0,
// 0).
void ZagAnim::bodyPointAtFrame(ZtPoint& out, const ZaFrame* f, const ZaMapping* mapping,
                               const ZagBody* b, const ZtPoint& p) {
    ZtCoordSystem m;
    bodyRootMatrix(m, f, mapping, b);
    inverseTransformed(out, m, p);
}

// Only the rotation of m enters, so where the body lies makes no difference. The order of r and
// the inverse matters, as rotations do not commute.
static void rotationThroughInverse(ZtMatrix3& out, const ZtCoordSystem& m, const ZtMatrix3& r) {
    ZtMatrix3 rotation;
    m.getRotation(rotation);
    ZtMatrix3 inverse;
    inverse.setScaledInverse(rotation);
    out.setProduct(r, inverse);
}

void ZagAnim::bodyRotationAtFrame(ZtMatrix3& out, const ZaFrame* f, const ZaMapping* mapping,
                                  const ZagBody* b, const ZtMatrix3& r) {
    ZtCoordSystem m;
    bodyRootMatrix(m, f, mapping, b);
    rotationThroughInverse(out, m, r);
}

void ZagAnim::restRootPoint(ZtPoint& out, const ZagBody* b, const ZtPoint& p) {
    ZtCoordSystem m;
    bodyRestRootMatrix(m, b);
    transformed(out, m, p);
}

void ZagAnim::restBodyPoint(ZtPoint& out, const ZagBody* b, const ZtPoint& p) {
    ZtCoordSystem m;
    bodyRestRootMatrix(m, b);
    inverseTransformed(out, m, p);
}

void ZagAnim::restBodyRotation(ZtMatrix3& out, const ZagBody* b, const ZtMatrix3& r) {
    ZtCoordSystem m;
    bodyRestRootMatrix(m, b);
    rotationThroughInverse(out, m, r);
}

// Without frames the rest pose is the valid answer and ok is true. With frames but no values at
// the current one, ok is false and out keeps what it held, so callers must test ok before using
// the point.
void ZagAnim::currentBodyPoint(ZtPoint& out, const ZagBody* b, const ZtPoint& p, bool& ok) const {
    if (!frames_) {
        restBodyPoint(out, b, p);
        ok = true;
        return;
    }
    const ZaFrame* f = currentFrameValues(false);
    ok = f != nullptr;
    if (ok)
        bodyPointAtFrame(out, f, bodyMaps_, b, p);
}

void ZagAnim::bodyPointAtFrameNumber(ZtPoint& out, const ZagBody* b, const ZtPoint& p,
                                     int n) const {
    // No failure is reported here: when no frame has the number n, the null frame makes
    // bodyRootMatrix use rest matrices and scales alone.
    if (model_ && bodyMaps_ && frames_)
        bodyPointAtFrame(out, frames_->findFrame(n), bodyMaps_, b, p);
    else
        restBodyPoint(out, b, p);
}

// Three fallbacks differ: an unknown body gives the identity, an animation without maps or frames
// gives the rest matrix, and a missing frame gives the identity again rather than the rest pose. A
// motion replaces the source of the frame only; the body maps are still this animation's.
void ZagAnim::bodyRootMatrixAt(ZtCoordSystem& out, int bodyId, int n,
                               const ZaMotion* motion) const {
    const ZagBody* b = model_ ? model_->body(bodyId) : nullptr;
    if (!b) {
        out = ZtCoordSystem();
        return;
    }
    if (!bodyMaps_ || !frames_) {
        bodyRestRootMatrix(out, b);
        return;
    }
    const ZaFrame* f = motion ? motion->findFrame(n) : frameByNumber(n);
    if (f)
        bodyRootMatrix(out, f, bodyMaps_, b);
    else
        out = ZtCoordSystem();
}

// With frames but none at the current number the result is the identity, and there is no flag to
// tell this from a body lying at the root.
void ZagAnim::currentBodyRootMatrix(ZtCoordSystem& out, const ZagBody* b) const {
    if (!frames_) {
        bodyRestRootMatrix(out, b);
        return;
    }
    const ZaFrame* f = currentFrameValues(false);
    if (f)
        bodyRootMatrix(out, f, bodyMaps_, b);
    else
        out = ZtCoordSystem();
}

void ZagAnim::currentBodyRootMatrixById(ZtCoordSystem& out, int bodyId) const {
    const ZagBody* b = model_ ? model_->body(bodyId) : nullptr;
    if (b)
        currentBodyRootMatrix(out, b);
    else
        out = ZtCoordSystem();
}

void ZagAnim::bodyRootMatrixAtFrameNumber(ZtCoordSystem& out, const ZagBody* b, int n) const {
    // A number without a frame is passed on as a null frame, so the result is the rest pose with
    // its scales, not the identity that bodyRootMatrixAt gives in that case.
    if (!frames_)
        bodyRestRootMatrix(out, b);
    else
        bodyRootMatrix(out, frameByNumber(n), bodyMaps_, b);
}

void ZagAnim::rootPointAtFrameNumber(ZtPoint& out, const ZagBody* b, const ZtPoint& p,
                                     int n) const {
    ZtCoordSystem m;
    bodyRootMatrixAtFrameNumber(m, b, n);
    transformed(out, m, p);
}

// --- Animations nested in animations

void ZagAnim::attachmentMatrix(ZtCoordSystem& out, int n, const ZaMotion* motion) const {
    // frameOffset turns this animation's frame number into the parent's: with an offset of 5,
    // frame 10 here is placed on the parent's body as it stands in frame 15. An animation without
    // a parent or a parent body has nothing to follow and gets the identity.
    if (parentAnim && parentBody)
        parentAnim->bodyRootMatrixAt(out, parentBody->id(), n + frameOffset, motion);
    else
        out = ZtCoordSystem();
}

void ZagAnim::localToParentMatrix(ZtCoordSystem& out, int n, const ZaMotion* motion) const {
    ZtCoordSystem attachment;
    attachmentMatrix(attachment, n, motion);
    // The own transform acts first, inside the body's coordinates, and the body then carries the
    // result: a shift of (1, 0, 0) on a body at (0, 3, 0) puts the origin at (1, 3, 0).
    out.setConcatenation(transform, attachment);
}

void ZagAnim::currentLocalToParentMatrix(ZtCoordSystem& out) const {
    localToParentMatrix(out, currentFrame(), nullptr);
}

void ZagAnim::currentFrameAttachmentMatrix(ZtCoordSystem& out) const {
    attachmentMatrix(out, currentFrame(), nullptr);
}

void ZagAnim::relativeMatrix(const ZagAnim* ancestor, ZtCoordSystem& out, const ZagAnim* a, int n,
                             const ZaMotion* motion) {
    ZtCoordSystem m;
    for (; a && a != ancestor; a = a->parentAnim) {
        ZtCoordSystem local;
        a->localToParentMatrix(local, n, motion);
        m.setConcatenation(m, local);
        // Comes after the matrix, because attachmentMatrix has already added this offset for its
        // own lookup. From frame 10 with offsets 5 and then 2, the first parent is read at 15 and
        // the next at 17; adding earlier would count each offset twice.
        n += a->frameOffset;
    }
    out = m;
}

void ZagAnim::ancestorPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                            const ZtPoint& p, int n) {
    ZtCoordSystem m;
    relativeMatrix(ancestor, m, a, n, nullptr);
    transformed(out, m, p);
}

// n is a frame number of a, not of the ancestor, although p is given in the ancestor's
// coordinates.
void ZagAnim::descendantPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                              const ZtPoint& p, int n, const ZaMotion* motion) {
    ZtCoordSystem m;
    relativeMatrix(ancestor, m, a, n, motion);
    inverseTransformed(out, m, p);
}

// Each animation on the way up uses its own current frame number plus its offset, unlike
// relativeMatrix, which carries one number up from a.
void ZagAnim::relativeCurrentMatrix(const ZagAnim* ancestor, ZtCoordSystem& out, const ZagAnim* a) {
    out = ZtCoordSystem();
    chainUp(out, ancestor, a, &ZagAnim::currentLocalToParentMatrix);
}

void ZagAnim::currentAncestorPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                                   const ZtPoint& p) {
    chainPoint(out, ancestor, a, p, &ZagAnim::currentLocalToParentMatrix, false);
}

void ZagAnim::currentDescendantPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                                     const ZtPoint& p) {
    chainPoint(out, ancestor, a, p, &ZagAnim::currentLocalToParentMatrix, true);
}

// Leads from a's coordinates up to the ancestor and down into b's. With a at x = 5 and b at x = 2
// and no turns, a's origin comes out at x = 3. Both must lie under the ancestor, or in one tree
// when it is null, for the two matrices to share a space.
void ZagAnim::relativeCurrentMatrixBetween(const ZagAnim* ancestor, ZtCoordSystem& out,
                                           const ZagAnim* a, const ZagAnim* b) {
    ZtCoordSystem ma, mb;
    relativeCurrentMatrix(ancestor, ma, a);
    relativeCurrentMatrix(ancestor, mb, b);
    mb.invertScaled();
    out.setConcatenation(ma, mb);
}

// Places the parent's body at the parent's own current frame, while currentFrameAttachmentMatrix
// reads the parent at this animation's current number plus the offset. The two agree only when the
// parent stands at that frame. The methods with "now" in their names build on this one.
void ZagAnim::currentAttachmentMatrix(ZtCoordSystem& out) const {
    if (parentAnim && parentBody)
        parentAnim->currentBodyRootMatrixById(out, parentBody->id());
    else
        out = ZtCoordSystem();
}

void ZagAnim::currentLocalToParent(ZtCoordSystem& out) const {
    ZtCoordSystem attachment;
    currentAttachmentMatrix(attachment);
    out.setConcatenation(transform, attachment);
}

void ZagAnim::relativeNowMatrix(const ZagAnim* ancestor, ZtCoordSystem& out, const ZagAnim* a) {
    out = ZtCoordSystem();
    chainUp(out, ancestor, a, &ZagAnim::currentLocalToParent);
}

void ZagAnim::nowAncestorPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                               const ZtPoint& p) {
    chainPoint(out, ancestor, a, p, &ZagAnim::currentLocalToParent, false);
}

void ZagAnim::nowDescendantPoint(const ZagAnim* ancestor, ZtPoint& out, const ZagAnim* a,
                                 const ZtPoint& p) {
    chainPoint(out, ancestor, a, p, &ZagAnim::currentLocalToParent, true);
}

// frameId selects the frame of a alone; the animations from a upwards are taken at their current
// frames. A null b adds nothing, which leaves a's own matrix in the ancestor.
void ZagAnim::bodyMatrixInAncestor(const ZagAnim* ancestor, ZtCoordSystem& out, int frameId,
                                   const ZagAnim* a, const ZagBody* b) {
    if (!a) {
        out = ZtCoordSystem();
        return;
    }
    const ZaFrame* f = a->frames_ ? a->frames_->findFrame(frameId) : nullptr;
    ZtCoordSystem m;
    bodyRootMatrix(m, f, a->bodyMaps_, b);
    chainUp(m, ancestor, a, &ZagAnim::currentLocalToParentMatrix);
    out = m;
}

void ZagAnim::bodyMatrixInAncestorById(const ZagAnim* ancestor, ZtCoordSystem& out, int frameId,
                                       const ZagAnim* a, int bodyId) {
    // An unknown id becomes a null body and so gives the matrix of the animation as a whole.
    const ZagBody* b = a && a->model_ ? a->model_->body(bodyId) : nullptr;
    bodyMatrixInAncestor(ancestor, out, frameId, a, b);
}

void ZagAnim::rotationAngles(ZtPoint& out, const ZaFrame& f, const ZaWritableBodyMapWrapper& ref) {
    ZaRotationAngles(out, f, ZaReadOnlyBodyMap(ref.bodyMap));
}

// --- Centres and origins

void ZagAnim::bodyCentreAtFrame(ZtPoint& out, ZagBody* b, int n) const {
    const ZtPoint centre = boxCentre(b);
    // The number -1 asks for the rest pose outright, and a missing model, map set or frame set
    // leads there too.
    if (model_ && bodyMaps_ && frames_ && n != -1)
        rootPointAtFrame(out, frameByNumber(n), bodyMaps_, b, centre);
    else
        restRootPoint(out, b, centre);
}

void ZagAnim::bodyOriginAtFrame(ZtPoint& out, const ZagBody* b, int n) const {
    if (model_ && bodyMaps_ && frames_ && n != -1)
        rootPointAtFrame(out, frameByNumber(n), bodyMaps_, b, ZtPoint());
    else
        restRootPoint(out, b, ZtPoint());
}

void ZagAnim::currentBodyCentre(ZtPoint& out, ZagBody* b, bool& ok) const {
    const ZtPoint centre = boxCentre(b);
    if (!frames_) {
        restRootPoint(out, b, centre);
        ok = true;
        return;
    }
    const ZaFrame* f = currentFrameValues(false);
    // As in currentBodyPoint, a false ok leaves out unchanged.
    ok = f != nullptr;
    if (ok)
        rootPointAtFrame(out, f, bodyMaps_, b, centre);
}

void ZagAnim::currentBodyOrigin(ZtPoint& out, const ZagBody* b, bool& ok) const {
    if (!frames_) {
        restRootPoint(out, b, ZtPoint());
        ok = true;
        return;
    }
    const ZaFrame* f = currentFrameValues(false);
    ok = f != nullptr;
    if (ok)
        rootPointAtFrame(out, f, bodyMaps_, b, ZtPoint());
}

void ZagAnim::restBodyCentre(ZtPoint& out, ZagBody* b) { restRootPoint(out, b, boxCentre(b)); }

void ZagAnim::restBodyOrigin(ZtPoint& out, const ZagBody* b) { restRootPoint(out, b, ZtPoint()); }

// The mean is in this animation's coordinates, and only pairs that yield a point are counted, so
// skipped ones do not pull it towards the origin: points at x = 2 and x = 6 beside one skipped
// pair give 4. When none is left, ok is false, out stays as it was and the division by zero is
// avoided.
void ZagAnim::averageCurrentPoint(bool useCentre, ZtPoint& out, const ZtList<ZagAnim*>& anims,
                                  const ZtList<ZagBody*>& bodies, bool& ok) const {
    ZtPoint sum;
    int used = 0;
    for (const ZagAnimBody_t& pair : pairsOf(anims, bodies)) {
        const ZagAnim* a = pair.anim;
        if (!a || !pair.body || !a->model_)
            continue;
        ZtPoint p;
        bool found = true;
        if (a->frames_) {
            // Without a frame at the current number there is nothing to
            // place, body maps or not.
            if (useCentre)
                a->currentBodyCentre(p, pair.body, found);
            else
                a->currentBodyOrigin(p, pair.body, found);
        } else if (useCentre) {
            restBodyCentre(p, pair.body);
        } else {
            restBodyOrigin(p, pair.body);
        }
        if (!found)
            continue;
        // Points of different animations can be summed only after each has been brought into this
        // animation's space.
        nowAncestorPoint(this, p, a, p);
        sum.x += p.x, sum.y += p.y, sum.z += p.z;
        ++used;
    }
    ok = used > 0;
    if (ok)
        out = ZtPoint(sum.x / used, sum.y / used, sum.z / used);
}

void ZagAnim::averagePointAtFrame(bool useCentre, ZtPoint& out, const ZtList<ZagAnim*>& anims,
                                  const ZtList<ZagBody*>& bodies, int n, bool& ok) const {
    ZtPoint sum;
    int used = 0;
    for (const ZagAnimBody_t& pair : pairsOf(anims, bodies)) {
        const ZagAnim* a = pair.anim;
        if (!a || !pair.body)
            continue;
        // n counts in this animation's frames; c is the number used for a, both for posing its
        // body and for the climb back, where ancestorPoint adds the offsets again.
        const int c = frameInDescendant(this, a, n);
        // Only a fully animated a without a frame at c is skipped. One that lacks the model, the
        // maps or the frames still takes part, with its body at rest.
        if (a->model_ && a->bodyMaps_ && a->frames_ && !a->frameByNumber(c))
            continue;
        ZtPoint p;
        if (useCentre)
            a->bodyCentreAtFrame(p, pair.body, c);
        else
            a->bodyOriginAtFrame(p, pair.body, c);
        ancestorPoint(this, p, a, p, c);
        sum.x += p.x, sum.y += p.y, sum.z += p.z;
        ++used;
    }
    ok = used > 0;
    if (ok)
        out = ZtPoint(sum.x / used, sum.y / used, sum.z / used);
}
