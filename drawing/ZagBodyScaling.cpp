// Body scaling: a body's skin stretched along the three axes of a scaling
// record, the child bodies it lists moved (and their skins carried) so that
// they follow, flexed vertices pulled toward where the parent's scaling
// takes them, and all of it undone again.
//
// One convention for every matrix here: ZaBodyScaling::scalingMatrix,
// which scales by factor j along row j of the record's rotation. The own
// vertices, the children's translations and skins and the flex pull all
// use it, so that a rotation that is not symmetric scales one way.
#include "drawing/ZagBody.h"

#include "drawing/ZagRebuildBatch.h"
#include "drawing/ZagVertex.h"
#include "model/ZaScaling.h"

#include <cmath>
#include <iostream>

namespace {

// The scaling matrix of the record's axes with other factors.
ZtCoordSystem axesScaling(const ZtMatrix3& axes, const ZtPoint& factors) {
    ZaBodyScaling s;
    s.rotation = axes;
    s.scalingVector = factors;
    ZtCoordSystem m;
    s.scalingMatrix(m);
    return m;
}

// 1 / f for each factor; a factor of 0 (which cannot be undone) gives 1.
ZtPoint reciprocals(const ZtPoint& factors) {
    ZtPoint out;
    for (int k = 0; k < 3; ++k)
        out[k] = factors[k] != 0 ? 1 / factors[k] : 1;
    return out;
}

ZtPoint transformed(const ZtCoordSystem& m, const ZtPoint& p) {
    ZtPoint out;
    ZtCoordSystem::transformPoint(out, p, m);
    return out;
}

// a applied first, then b.
ZtCoordSystem then(const ZtCoordSystem& a, const ZtCoordSystem& b) {
    ZtCoordSystem out;
    out.setConcatenation(a, b);
    return out;
}

void setTranslationOf(ZtCoordSystem& m, const ZtPoint& t) {
    m.setTranslation(t);
    m.s[15] = 1;
}

// Every vertex of the body moved by m.
void transformVertices(ZagBody& body, const ZtCoordSystem& m) {
    for (int i = 0; i < body.vertices.count; ++i) {
        ZagVertex& v = *body.vertices.items[i];
        static_cast<ZtPoint&>(v) = transformed(m, v);
    }
}

ZagBody* listedBody(const ZtArray<ZagBody*>& bodies, int id) {
    return id >= 0 && id < bodies.count ? bodies.items[id] : nullptr;
}

// Each child the record lists: its origin moved by m in the body's frame,
// and its skin, as points of the body's frame, moved by m and taken into
// the child's moved frame.
void moveListedChildren(ZagBody& body, const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies,
                        const ZtCoordSystem& m) {
    for (int i = 0; i < s.childBodyIds.count; ++i) {
        ZagBody* child = listedBody(bodies, s.childBodyIds.items[i]);
        if (!child || child == &body)
            continue;
        const ZtCoordSystem before = child->restLocal;
        ZtCoordSystem after = before;
        setTranslationOf(after, transformed(m, before.translation()));
        ZtCoordSystem back;
        back.setAffineInverse(after);
        transformVertices(*child, then(then(before, m), back));
        child->restLocal = after;
        child->drawMatrix = after;
        child->updateRestWorld();
    }
}

// The flex weights of a vertex summed; each flex2 effect met is reported.
float flexWeightOf(const ZagVertex& v) {
    float w = 0;
    for (int k = 0; k < v.effects.count; ++k) {
        const Za_VertexEffect* e = v.effects.items[k];
        if (e->type == Za_VertexEffect::Flex)
            w += static_cast<const ZagVertexFlexEffect*>(e)->weight;
        else if (e->type == Za_VertexEffect::Flex2)
            std::cerr << "Flex2 scaling not implemented!\n";
    }
    return w;
}

float determinant3(const ZtCoordSystem& m) {
    return m.s[0] * (m.s[5] * m.s[10] - m.s[9] * m.s[6]) -
           m.s[4] * (m.s[1] * m.s[10] - m.s[9] * m.s[2]) +
           m.s[8] * (m.s[1] * m.s[6] - m.s[5] * m.s[2]);
}

// The exact inverse of scaleFlexEffects with the same factors and the
// translation it was given (now restLocal's), the origin before it at
// `earlier`.
void unscaleFlexEffects(ZagBody& body, const ZtPoint& f1, const ZtMatrix3& r1,
                        const ZtPoint& earlier, const ZtPoint& f2, const ZtMatrix3& r2) {
    const ZtCoordSystem own = axesScaling(r1, f1);
    const ZtCoordSystem parentScaling = axesScaling(r2, f2);
    ZtCoordSystem before = body.restLocal;
    setTranslationOf(before, earlier);
    ZtCoordSystem intoScaled;
    intoScaled.setRigidInverse(body.restLocal);
    const ZtCoordSystem follow = then(then(before, parentScaling), intoScaled);
    for (int i = 0; i < body.effectVertices.count; ++i) {
        const ZagBody_EffectVertex& r = body.effectVertices.items[i];
        const float w = flexWeightOf(*r.vertex);
        static_cast<ZtPoint&>(*r.vertex) =
            ZagBody::flexedScalingMove(own, &follow, &w, 1, r.basePosition, true);
    }
}

// Effect vertices at their bases before a change, the bases taken again
// from the changed vertices after it, for the body and the listed children.
void resetScaledEffectVertices(ZagBody& body, const ZaBodyScaling& s,
                               const ZtArray<ZagBody*>& bodies) {
    body.resetAllEffectVertices();
    for (int i = 0; i < s.childBodyIds.count; ++i)
        if (ZagBody* child = listedBody(bodies, s.childBodyIds.items[i]))
            child->resetAllEffectVertices();
}

void finishScaling(ZagBody& body, const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies) {
    ZagRebuildBatch batch;
    body.captureEffectVertexBases();
    body.refreshGeometry(batch);
    for (int i = 0; i < s.childBodyIds.count; ++i) {
        ZagBody* child = listedBody(bodies, s.childBodyIds.items[i]);
        if (!child || child == &body)
            continue;
        child->captureEffectVertexBases();
        child->refreshGeometry(batch);
    }
}

}  // namespace

void ZagBody::makeInverseScaling(const ZaBodyScaling& in, ZaBodyScaling& out) const {
    out.bodyId = in.bodyId;
    out.weightedBodyId = in.weightedBodyId;
    out.childBodyIds = in.childBodyIds;
    out.rotation = in.rotation;
    out.scalingVector = reciprocals(in.scalingVector);
    out.correction = drawMatrix.translation();
}

void ZagBody::applyScalingTranslation(const ZaBodyScaling& s) {
    savedTranslation = restLocal.translation();
    setTranslationOf(restLocal, s.correction);
    setTranslationOf(drawMatrix, s.correction);
    updateRestWorld();
}

void ZagBody::restoreTranslation() {
    setTranslationOf(restLocal, savedTranslation);
    setTranslationOf(drawMatrix, savedTranslation);
    // The rest world matrices of the subtree follow the restored origin.
    updateRestWorld();
}

void ZagBody::scaleVerticesAndChildren(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies) {
    ZtCoordSystem m;
    s.scalingMatrix(m);
    transformVertices(*this, m);
    moveListedChildren(*this, s, bodies, m);
}

void ZagBody::unscaleVerticesAndChildren(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies) {
    const ZtCoordSystem m = axesScaling(s.rotation, reciprocals(s.scalingVector));
    transformVertices(*this, m);
    moveListedChildren(*this, s, bodies, m);
}

void ZagBody::scaleFlexEffects(const ZtPoint& f1, const ZtMatrix3& r1, const ZtPoint& t,
                               const ZtPoint& f2, const ZtMatrix3& r2) {
    const ZtCoordSystem own = axesScaling(r1, f1);
    const ZtCoordSystem parentScaling = axesScaling(r2, f2);
    ZtCoordSystem moved = restLocal;
    setTranslationOf(moved, t);
    ZtCoordSystem intoMoved;
    intoMoved.setRigidInverse(moved);
    // A point of this body's frame carried with the parent's scaling and
    // seen from the frame at its new origin.
    const ZtCoordSystem follow = then(then(restLocal, parentScaling), intoMoved);
    for (int i = 0; i < effectVertices.count; ++i) {
        const ZagBody_EffectVertex& r = effectVertices.items[i];
        const float w = flexWeightOf(*r.vertex);
        static_cast<ZtPoint&>(*r.vertex) =
            flexedScalingMove(own, &follow, &w, 1, r.basePosition, false);
    }
}

ZtPoint ZagBody::flexedScalingMove(const ZtCoordSystem& own, const ZtCoordSystem* others,
                                   const float* weights, int count, const ZtPoint& p, bool undo) {
    ZtCoordSystem blend = own;
    for (int k = 0; k < count; ++k)
        for (int e = 0; e < 16; ++e)
            blend.s[e] += weights[k] * (others[k].s[e] - own.s[e]);
    if (!undo)
        return transformed(blend, p);
    ZtCoordSystem inverse;
    inverse.setAffineInverse(std::fabs(determinant3(blend)) > 1e-12f ? blend : own);
    return transformed(inverse, p);
}

void ZagBody::applyScaling(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies) {
    resetScaledEffectVertices(*this, s, bodies);
    scaleVerticesAndChildren(s, bodies);
    applyScalingTranslation(s);
    finishScaling(*this, s, bodies);
}

void ZagBody::applyScalingWithParent(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies,
                                     const ZaBodyScaling& parentScaling) {
    resetScaledEffectVertices(*this, s, bodies);
    scaleVerticesAndChildren(s, bodies);
    scaleFlexEffects(s.scalingVector, s.rotation, s.correction, parentScaling.scalingVector,
                     parentScaling.rotation);
    applyScalingTranslation(s);
    finishScaling(*this, s, bodies);
}

void ZagBody::undoScaling(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies) {
    resetScaledEffectVertices(*this, s, bodies);
    unscaleVerticesAndChildren(s, bodies);
    restoreTranslation();
    finishScaling(*this, s, bodies);
}

void ZagBody::undoScalingWithParent(const ZaBodyScaling& s, const ZtArray<ZagBody*>& bodies,
                                    const ZaBodyScaling& parentScaling) {
    resetScaledEffectVertices(*this, s, bodies);
    unscaleVerticesAndChildren(s, bodies);
    unscaleFlexEffects(*this, s.scalingVector, s.rotation, savedTranslation,
                       parentScaling.scalingVector, parentScaling.rotation);
    restoreTranslation();
    finishScaling(*this, s, bodies);
}
