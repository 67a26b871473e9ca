/*
 * Builds the matrix that takes a body's own coordinates to the world, posed for a frame or at
 * rest, and applies it to points and rotations. Both forms walk from the body up through its
 * parents, and the point and rotation functions build on that walk, sharing one helper for each
 * kind of inverse. The animation record chooses the form from what it has been given.
 */
#include "model/ZaAnim.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "base/ZtMatrix3.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaGenericBody.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaSysVarLocks.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "model/ZaBodyObj.h"
#include "model/ZaModel.h"

// ---------------------------------------------------------------------------
// The record

ZaAnim::~ZaAnim() {
    // Children must be heap objects listed in one place only, since a second owner would delete
    // them again; model, mapping and motion are left alone.
    for (ZaAnim*& child : children.items())
        delete child;
    children.clear();
    label = ZtStr();
    magic = 0;
}

void ZaAnim::updateFrameRate() {
    if (!motion) {
        frameRate = -1;
        return;
    }
    // Holds no value until the call below returns true, so it must not be read otherwise.
    float rate;
    if (motion->frameRate(&rate))
        frameRate = rate;
}

int ZaAnim::firstFrameId() const { return motion ? motion->firstFrameId() : -1; }

int ZaAnim::lastFrameId() const { return motion ? motion->lastFrameId() : -1; }

int ZaAnim::nextFrameId(int id) const { return motion ? motion->stepFrameId(id, 1) : -1; }

void ZaAnim::placement(ZtCoordSystem& out) const {
    // The last call acts first on a point: with position (10, 0, 0), scale 2 and no rotation, (1,
    // 0, 0) lands at 12 on X, where translating before scaling would give 22.
    out = ZtCoordSystem();
    out.setTranslation(position);
    out.rotateLocalZ(rotation.z);
    out.rotateLocalY(rotation.y);
    out.rotateLocalX(rotation.x);
    out.scaleLocal(scale);
}

bool ZaAnim::bodyWorldMatrix(ZtCoordSystem& out, int bodyId, int frameId) const {
    out = ZtCoordSystem();
    if (!model) {
        ZtError("The animation has no model to take body %d from.", bodyId);
        return false;
    }
    const ZaBody* body = model->body(bodyId);
    if (!body) {
        ZtError("There is no body with id %d in the model.", bodyId);
        return false;
    }
    if (mapping && motion) {
        // A frame the motion lacks leaves the identity, not the rest pose.
        if (const ZaFrame* frame = motion->findFrame(frameId))
            ZaScaledPosedWorldMatrix(out, *frame, *mapping, *body);
    } else {
        // Reached when the mapping or the motion is missing; frameId then has no effect.
        ZaRestWorldMatrix(out, *body);
    }
    // A missing frame still counts as success.
    return true;
}

// ---------------------------------------------------------------------------
// World matrices

void ZaScaledPosedWorldMatrix(ZtCoordSystem& out, const ZaFrame& frame, const ZaMapping& mapping,
                              const ZaGenericBody& body) {
    ZtCoordSystem m, x;
    int steps = ZaAncestorChainLength(&body);
    // The step count bounds the walk if the parents form a loop. Scales accumulate: a body of
    // scale 2 under a parent of scale 3 is drawn out 6 times, its offset from the parent only 3
    // times.
    for (const ZaGenericBody* b = &body; b && b->id() != 0 && steps > 0; b = b->parent(), --steps) {
        const float s = b->scale();
        m.scale(s, s, s);
        if (const ZaUnlockedBodyMap* map = mapping.bodyMap(b->id())) {
            ZaLocalTransform(x, frame, ZaReadOnlyBodyMap(map));
            m.transformBy(x);
        }
        // Overwrites x, whose body map transform is already part of m.
        m.transformBy(b->getCoordSystem(x));
    }
    m.s[15] = 1;
    out = m;
}

void ZaRestWorldMatrix(ZtCoordSystem& out, const ZaGenericBody& body) {
    if (body.id() == 0) {
        out = ZtCoordSystem();
        return;
    }
    ZtCoordSystem m, a;
    body.getCoordSystem(m);
    // One step fewer than in the posed walk, because the body itself is already in m.
    int steps = ZaAncestorChainLength(&body) - 1;
    for (const ZaGenericBody* b = body.parent(); b && b->id() != 0 && steps > 0;
         b = b->parent(), --steps) {
        m.transformBy(b->getCoordSystem(a));
        m.s[15] = 1;
    }
    out = m;
}

namespace {

// With a world matrix that only moves by (10, 0, 0), the world point (12, 0, 0) becomes (2, 0, 0).
void worldToBody(ZtPoint& out, const ZtCoordSystem& world, const ZtPoint& p) {
    ZtCoordSystem inverse;
    inverse.setScaledInverse(world);
    ZtCoordSystem::transformPoint(out, p, inverse);
}

// Uses the rotation part alone, so the body's world position does not matter.
void divideByRotation(ZtMatrix3& out, const ZtCoordSystem& world, const ZtMatrix3& r) {
    ZtMatrix3 rotation, inverse;
    world.getRotation(rotation);
    inverse.setScaledInverse(rotation);
    out.setProduct(r, inverse);
}

}  // namespace

void ZaPosedPointToWorld(ZtPoint& out, const ZaFrame& frame, const ZaMapping& mapping,
                         const ZaGenericBody& body, const ZtPoint& p) {
    // The whole parent chain is walked again on each call, which adds up when converting many
    // points of one body.
    ZtCoordSystem w;
    ZaScaledPosedWorldMatrix(w, frame, mapping, body);
    ZtCoordSystem::transformPoint(out, p, w);
}

void ZaRestPointToWorld(ZtPoint& out, const ZaGenericBody& body, const ZtPoint& p) {
    ZtCoordSystem w;
    ZaRestWorldMatrix(w, body);
    ZtCoordSystem::transformPoint(out, p, w);
}

void ZaPosedPointToBody(ZtPoint& out, const ZaFrame& frame, const ZaMapping& mapping,
                        const ZaGenericBody& body, const ZtPoint& p) {
    ZtCoordSystem w;
    ZaScaledPosedWorldMatrix(w, frame, mapping, body);
    worldToBody(out, w, p);
}

void ZaRestPointToBody(ZtPoint& out, const ZaGenericBody& body, const ZtPoint& p) {
    ZtCoordSystem w;
    ZaRestWorldMatrix(w, body);
    worldToBody(out, w, p);
}

void ZaDivideByPosedWorldRotation(ZtMatrix3& out, const ZaFrame& frame, const ZaMapping& mapping,
                                  const ZaGenericBody& body, const ZtMatrix3& r) {
    ZtCoordSystem w;
    ZaScaledPosedWorldMatrix(w, frame, mapping, body);
    divideByRotation(out, w, r);
}

void ZaDivideByRestWorldRotation(ZtMatrix3& out, const ZaGenericBody& body, const ZtMatrix3& r) {
    ZtCoordSystem w;
    ZaRestWorldMatrix(w, body);
    divideByRotation(out, w, r);
}

// ---------------------------------------------------------------------------
// Local matrices through the lock record

void ZaApplyBodyMap(ZtCoordSystem& m, const ZaFrame& frame, const ZaWritableBodyMapWrapper& w) {
    if (!w.bodyMap)
        return;
    // Each transform works on what the earlier ones left in m, so reordering the list can change
    // the pose.
    for (int i = 0; i < w.bodyMap->count; ++i)
        w.bodyMap->items[i]->apply(frame, m);
}

void ZaWrapperLocalTransform(ZtCoordSystem& out, const ZaFrame& frame,
                             const ZaWritableBodyMapWrapper& w) {
    out = ZtCoordSystem();
    ZaApplyBodyMap(out, frame, w);
}

// Unlike the posed world matrix, the result leaves out the body's rest coordinate system, its
// scale and its parents.
void ZaBodyLocalTransform(ZtCoordSystem& out, const ZaFrame& frame,
                          const ZaLockableMapping& mapping, const ZaGenericBody& body) {
    if (ZaUnlockedBodyMap* map = mapping.bodyMap(body.id()))
        ZaWrapperLocalTransform(out, frame, ZaWritableBodyMapWrapper(map, &mapping.sysVarLocks));
    else
        out = ZtCoordSystem();
}
