/*
 * Displaces a body's vertices from their captured bases, rebuilds its normals and corrects stored
 * positions after a change of scaling. Posing sets posedWorld through setAnimatedTransform;
 * applyVertexEffects then puts the vertices back to their bases and adds the blend, flex and
 * two-body flex displacements. Flex displacements are measured from the base, not from the vertex
 * as moved so far, so several effects on one vertex simply add up. Normals take two stages, faces
 * first and then vertices. The scaling correction moves the vertices and bones themselves and
 * finds flex partners through the same lookup as the two-body flex.
 */
#include "drawing/ZagBody.h"

#include "drawing/ZagBodyFaceIterator.h"
#include "drawing/ZagModel.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"

#include <cmath>

// The body's vertex effects (flex, two-body flex, blend), its face and
// vertex normals, and the corrections that keep vertices in place when a
// body's scaling changes.

namespace {

// R^T v with R the rotation part of m.
ZtPoint rotateTransposed(const ZtCoordSystem& m, const ZtPoint& v) {
    const float* s = m.s;
    return ZtPoint(s[0] * v.x + s[1] * v.y + s[2] * v.z, s[4] * v.x + s[5] * v.y + s[6] * v.z,
                   s[8] * v.x + s[9] * v.y + s[10] * v.z);
}

// Sums the axes of m weighted by the components of v. It undoes rotateTransposed only when the
// axes are orthogonal and of length 1.
ZtPoint rotate(const ZtCoordSystem& m, const ZtPoint& v) {
    const float* s = m.s;
    return ZtPoint(s[0] * v.x + s[4] * v.y + s[8] * v.z, s[1] * v.x + s[5] * v.y + s[9] * v.z,
                   s[2] * v.x + s[6] * v.y + s[10] * v.z);
}

// The local coordinates of y in the frame of m, for orthogonal axes of any
// length; an axis of length 0 (a body scaled to 0) gives 0.
ZtPoint axisInverse(const ZtCoordSystem& m, const ZtPoint& y) {
    const float* s = m.s;
    ZtPoint d = y - ZtPoint(s[12], s[13], s[14]);
    ZtPoint out;
    for (int k = 0; k < 3; ++k) {
        ZtPoint axis(s[4 * k], s[4 * k + 1], s[4 * k + 2]);
        // Dividing by the squared length removes the axis length twice, once for the dot product
        // and once for the unit of measure: with d = (6, 0, 0) and axis (2, 0, 0) the coordinate
        // is 12 / 4 = 3.
        float lengthSquared = axis.dot(axis);
        out[k] = lengthSquared != 0 ? d.dot(axis) / lengthSquared : 0;
    }
    return out;
}

ZtPoint transformed(const ZtCoordSystem& m, const ZtPoint& p) {
    ZtPoint out;
    ZtCoordSystem::transformPoint(out, p, m);
    return out;
}

}  // namespace

// m acts first, in the body's own frame, then restLocal, then the parent's posedWorld. The parent
// must therefore be posed before its children, or they follow its previous pose.
void ZagBody::setAnimatedTransform(const ZtCoordSystem& m) {
    ZtCoordSystem local;
    local.setConcatenation(m, restLocal);
    if (parent_)
        posedWorld.setConcatenation(local, parent_->posedWorld);
    else
        posedWorld = local;
    // The scale goes into posedWorld itself, so children concatenated with this matrix inherit it.
    posedWorld.scaleLocal(scale_, scale_, scale_);
}

void ZagBody::resetEffectVertices(int start, int count) {
    // The range is cut at the end of the list: start 8 and count 5 with 10 records handles records
    // 8 and 9. The effect loops below use the same bound, so one range means the same vertices in
    // each of them.
    for (int i = start; i < start + count && i < effectVertices.count; ++i) {
        ZagBody_EffectVertex& r = effectVertices.items[i];
        // The cast assigns only the point part of the vertex; its effect list stays as it is.
        static_cast<ZtPoint&>(*r.vertex) = r.basePosition;
        r.vertex->setNormal(r.baseNormal);
    }
}

void ZagBody::resetAllEffectVertices() { resetEffectVertices(0, effectVertices.count); }

void ZagBody::applyVertexEffectsRange(int start, int count, const ZtCoordSystem* flexMatrix) {
    if (effectsDone)
        return;
    // The reset has to come first because the effects add to the vertex; without it each call
    // would pile its displacements on those of the call before.
    resetEffectVertices(start, count);
    applyBlendEffects(start, count);
    // Without a matrix only the Flex effects are left out; blend and two-body flex still apply.
    if (flexMatrix)
        applyFlexEffects(*flexMatrix, start, count);
    applyFlex2Effects(start, count);
}

void ZagBody::applyVertexEffects(const ZtCoordSystem* flexMatrix) {
    applyVertexEffectsRange(0, effectVertices.count, flexMatrix);
}

// Takes the current positions and normals as the new bases. Call it while the vertices are
// undeformed and their normals are computed, or the displacement of the moment becomes part of the
// base.
void ZagBody::captureEffectVertexBases() {
    for (int i = 0; i < effectVertices.count; ++i) {
        ZagBody_EffectVertex& r = effectVertices.items[i];
        r.basePosition = *r.vertex;
        r.baseNormal = r.vertex->normal;
    }
}

void ZagBody::applyBlendEffects(int start, int count) {
    for (int i = start; i < start + count && i < effectVertices.count; ++i) {
        ZagVertex& v = *effectVertices.items[i].vertex;
        for (int k = 0; k < v.effects.count; ++k) {
            if (v.effects.items[k]->type != Za_VertexEffect::Blend)
                continue;
            auto* b = static_cast<const ZagVertexBlendEffect*>(v.effects.items[k]);
            if (!b->isResolved())
                continue;
            // The slider's value is read anew on each call. A delta of (0, 2, 0) with the slider
            // at 0.25 moves the vertex by (0, 0.5, 0); the normal is left alone.
            static_cast<ZtPoint&>(v) += b->delta * b->group->sliders.items[b->sliderIndex].value;
            boundsValid = false;
        }
    }
}

void ZagBody::applyFlexEffects(const ZtCoordSystem& m, int start, int count) {
    ZtPoint t(m.s[12], m.s[13], m.s[14]);
    for (int i = start; i < start + count && i < effectVertices.count; ++i) {
        const ZagBody_EffectVertex& r = effectVertices.items[i];
        ZagVertex& v = *r.vertex;
        for (int k = 0; k < v.effects.count; ++k) {
            if (v.effects.items[k]->type != Za_VertexEffect::Flex)
                continue;
            float w = static_cast<const ZagVertexFlexEffect*>(v.effects.items[k])->weight;
            // Takes the base position through the inverse of m, which must be rigid, as the
            // transpose stands in for the inverse rotation. With no rotation, t = (2, 0, 0) and
            // base (1, 0, 0), q is (-1, 0, 0); a weight of 0.5 then moves the vertex by (-1, 0,
            // 0).
            ZtPoint q = rotateTransposed(m, r.basePosition - t);
            static_cast<ZtPoint&>(v) += (q - r.basePosition) * w;
            ZtPoint n1 = rotateTransposed(m, r.baseNormal);
            // The weighted change of direction is added without normalizing, so the resulting
            // normal need not have length 1.
            v.setNormal(v.normal + (n1 - r.baseNormal) * w);
            boundsValid = false;
        }
    }
}

void ZagBody::applyFlex2Effects(int start, int count) {
    ZagBody* top = nullptr;
    for (int i = start; i < start + count && i < effectVertices.count; ++i) {
        const ZagBody_EffectVertex& r = effectVertices.items[i];
        ZagVertex& v = *r.vertex;
        for (int k = 0; k < v.effects.count; ++k) {
            if (v.effects.items[k]->type != Za_VertexEffect::Flex2)
                continue;
            auto* f = static_cast<const ZagVertexFlex2Effect*>(v.effects.items[k]);
            // The root is looked up at the first Flex2 effect only, so ranges without one never
            // ask for it.
            if (!top)
                top = root();
            const ZagBody* other = flex2Target(top, f->bodyId);
            if (!other)
                continue;  // a body the tree does not hold moves nothing
            // Finds where the vertex would be if it were fixed to the other body: base to world at
            // rest, into the other body's rest frame, out through its pose, and back into this
            // body's posed frame. If all frames are unrotated and unscaled and only the other body
            // has moved, by (0, 4, 0), a weight of 0.5 moves the vertex by (0, 2, 0).
            ZtPoint q = axisInverse(
                posedWorld,
                transformed(other->posedWorld,
                            axisInverse(other->restWorld, transformed(restWorld, r.basePosition))));
            static_cast<ZtPoint&>(v) += (q - r.basePosition) * f->weight;
            // The same path for a direction, so translations take no part.
            ZtPoint n1 = rotateTransposed(
                posedWorld,
                rotate(other->posedWorld,
                       rotateTransposed(other->restWorld, rotate(restWorld, r.baseNormal))));
            v.setNormal(v.normal + (n1 - r.baseNormal) * f->weight);
            boundsValid = false;
        }
    }
}

// One counter for all bodies: when it moves on, the cached root of each body is stale at once,
// without a visit to any of them.
std::atomic<uint64_t> ZagBody::treeChanges_{1};

// Returns the topmost ancestor, cached per body with the counter value it was found at. For a
// chain C under B under A, a first call on C notes A in all three; a later call on a sibling of C
// stops at B and notes only the sibling.
ZagBody* ZagBody::root() {
    const uint64_t now = treeChanges_.load(std::memory_order_relaxed);
    if (rootFoundAt_ == now)
        return root_;
    // Up to the root, or to a body that knows it since the last change;
    // then the bodies on the way note it, so that each body is walked
    // through once per change of the tree.
    ZagBody* top = this;
    while (top->rootFoundAt_ != now && top->parent_)
        top = top->parent_;
    ZagBody* const found = top->rootFoundAt_ == now ? top->root_ : top;
    for (ZagBody* b = this; b->rootFoundAt_ != now; b = b->parent_) {
        b->root_ = found;
        b->rootFoundAt_ = now;
        if (!b->parent_)
            break;
    }
    return found;
}

// Tries the model's table first and accepts its entry only if the id matches and the body hangs
// under the same root. Otherwise the tree under top is searched, so a body of another tree is
// never returned from the table.
ZagBody* ZagBody::flex2Target(ZagBody* top, int bodyId) const {
    if (ZagBody* inTable = model ? model->body(bodyId) : nullptr)
        if (inTable->id_ == bodyId && inTable->root() == top)
            return inTable;
    return top->findBody(bodyId);
}

void ZagBody::applyScalingCorrection(const ScalingFrames& frames, bool undo) {
    // A body outside the tables keeps its frame and is not corrected.
    static const ZtCoordSystem identity;
    auto inTable = [](const ZtArray<ZtCoordSystem>& table, const ZagBody* b,
                      const ZtCoordSystem* otherwise) {
        return b->id_ >= 0 && b->id_ < table.count ? table.items + b->id_ : otherwise;
    };
    // With no table entry the correction is the identity and both world frames are restWorld, so
    // such a body adds no change of its own.
    const ZtCoordSystem& own = *inTable(frames.corrections, this, &identity);
    const ZtCoordSystem& ownBefore = *inTable(frames.worldBefore, this, &restWorld);
    const ZtCoordSystem& ownAfter = *inTable(frames.worldAfter, this, &restWorld);
    ZagBody* top = nullptr;
    ZtDArray<ZtCoordSystem> others;
    ZtDArray<float> weights;
    for (int i = 0; i < vertices.count; ++i) {
        ZagVertex& v = *vertices.items[i];
        others.setSize(0);
        weights.setSize(0);
        for (int k = 0; k < v.effects.count; ++k) {
            const Zag_VertexEffect* e = v.effects.items[k];
            const ZagBody* other = nullptr;
            float w = 0;
            if (e->type == Za_VertexEffect::Flex) {
                other = parent_;
                w = static_cast<const ZagVertexFlexEffect*>(e)->weight;
            } else if (e->type == Za_VertexEffect::Flex2) {
                auto* f = static_cast<const ZagVertexFlex2Effect*>(e);
                if (!top)
                    top = root();
                other = flex2Target(top, f->bodyId);
                w = f->weight;
            }
            // Skips blend effects, a Flex effect on a body without a parent, and a Flex2 effect
            // whose body is not in the tree.
            if (!other)
                continue;
            const ZtCoordSystem& otherBefore =
                *inTable(frames.worldBefore, other, &other->restWorld);
            const ZtCoordSystem& otherAfter = *inTable(frames.worldAfter, other, &other->restWorld);
            const ZtCoordSystem& otherCorrection = *inTable(frames.corrections, other, &identity);
            // p from this body's frame into the other's, through its
            // correction and back: an affine map, read off where it takes
            // the origin and the three unit points.
            auto toward = [&](const ZtPoint& p) {
                const ZtPoint inOther = axisInverse(otherBefore, transformed(ownBefore, p));
                return axisInverse(ownAfter,
                                   transformed(otherAfter, transformed(otherCorrection, inOther)));
            };
            // The image of the origin is the translation, and each unit point's image minus it is
            // a column. If the map doubles x and shifts it by 3, the origin goes to (3, 0, 0), the
            // unit x point to (5, 0, 0), and the first column is (2, 0, 0).
            const ZtPoint origin = toward(ZtPoint());
            ZtCoordSystem m;
            for (int axis = 0; axis < 3; ++axis) {
                ZtPoint unit;
                unit[axis] = 1;
                const ZtPoint column = toward(unit) - origin;
                for (int row = 0; row < 3; ++row)
                    m.s[4 * axis + row] = column[row];
            }
            for (int row = 0; row < 3; ++row)
                m.s[12 + row] = origin[row];
            others.append(m);
            weights.append(w);
        }
        static_cast<ZtPoint&>(v) =
            flexedScalingMove(own, others.items, weights.items, others.count, v, undo);
    }
    // Bones carry no effects, so their ends follow this body's own correction alone, or its
    // inverse on undo.
    ZtCoordSystem bonesMap = own;
    if (undo)
        bonesMap.setAffineInverse(own);
    for (int i = 0; i < bones.count; ++i) {
        ZagBone& bone = bones.items[i];
        bone.start = transformed(bonesMap, bone.start);
        bone.end = transformed(bonesMap, bone.end);
        bone.rebuild();
    }
    boundsValid = false;
}

void ZagBody::computeFaceNormals() {
    // The bound is elementCount_, not elements.count, because the list may end in reserved null
    // slots.
    for (int i = 0; i < elementCount_; ++i) {
        Zag_BodyElement* e = elements.items[i];
        if (e->type == Zag_BodyElement::Polygon || e->type == Zag_BodyElement::TexturedPolygon)
            static_cast<ZagPolygon*>(e)->computeNormal();
        else if (e->type == Zag_BodyElement::TMesh || e->type == Zag_BodyElement::TexturedTMesh)
            static_cast<ZagTMesh*>(e)->computeNormals();
    }
}

void ZagBody::accumulateVertexNormals() {
    // Clearing is skipped until normals have been computed once, so the first sum starts from what
    // the vertices already hold. Face normals must be up to date here, as they are added just as
    // stored.
    if (normalsComputed)
        for (int i = 0; i < vertices.count; ++i)
            vertices.items[i]->setNormal(ZtPoint());
    for (int i = 0; i < elementCount_; ++i) {
        Zag_BodyElement* e = elements.items[i];
        if (e->type == Zag_BodyElement::Polygon || e->type == Zag_BodyElement::TexturedPolygon) {
            auto* p = static_cast<ZagPolygon*>(e);
            for (int k = 0; k < p->vertices.count; ++k)
                p->vertices.items[k]->normal += p->faceNormal;
        } else if (e->type == Zag_BodyElement::TMesh || e->type == Zag_BodyElement::TexturedTMesh) {
            // The triangles by the strip rule, each with the normal of the
            // triangle ending at its last vertex.
            auto* m = static_cast<ZagTMesh*>(e);
            int a, b, c;
            for (ZagStripWalker w(m->swaps.items, m->swaps.count, m->vertices.count); !w.done();) {
                w.next(a, b, c);
                const ZtPoint& n = m->faceNormals.items[c];
                for (int k : {a, b, c})
                    m->vertices.items[k]->normal += n;
            }
        }
    }
}

void ZagBody::normalizeVertexNormals() {
    for (int i = 0; i < vertices.count; ++i) {
        ZtPoint& n = vertices.items[i]->normal;
        float length = n.length();
        // A vertex that no face uses, or whose face normals cancel out, gets the zero vector
        // instead of a division by 0. A sum of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
        n = length > 0 ? n * (1 / length) : ZtPoint();
    }
}

void ZagBody::computeNormals() {
    computeFaceNormals();
    recomputeVertexNormals();
}

// Uses the stored face normals, so after vertices have moved it gives current results only if
// computeFaceNormals ran first, as in computeNormals.
void ZagBody::recomputeVertexNormals() {
    accumulateVertexNormals();
    normalizeVertexNormals();
    normalsComputed = 1;
}

void ZagBody::computeNormalsIfVertices() {
    if (vertices.count > 0)
        computeNormals();
}
