/*
 * Computes the per-vertex work of moving and measuring geometry. A move sums weighted effect
 * offsets in the body's local frame, then applies the body's own transform last. The measuring
 * visitors accumulate through the caller's pointers, which must hold starting values before the
 * first visit.
 */
#include "model/ZaVertexVisitor.h"

#include <cmath>

namespace {

ZtPoint applied(const ZtCoordSystem& m, const ZtPoint& p) {
    ZtPoint out;
    ZtCoordSystem::transformPoint(out, p, m);
    return out;
}

bool holds(const ZtArray<ZtCoordSystem>* transforms, int id) {
    return transforms && id >= 0 && id < transforms->count;
}

// p expressed in the frame m, m taken as rigid.
ZtPoint inFrameOf(const ZtPoint& p, const ZtCoordSystem& m) {
    ZtPoint q = p;
    ZaInverseRigidTransformPoint(q, m);
    return q;
}

}  // namespace

// Subtracts the translation, then multiplies by the transposed rotation, which equals the inverse
// only while the axes are orthonormal; scale would not be undone.
void ZaInverseRigidTransformPoint(ZtPoint& p, const ZtCoordSystem& m) {
    const float* s = m.s;
    ZtPoint d(p.x - s[12], p.y - s[13], p.z - s[14]);
    p = ZtPoint(s[0] * d.x + s[1] * d.y + s[2] * d.z, s[4] * d.x + s[5] * d.y + s[6] * d.z,
                s[8] * d.x + s[9] * d.y + s[10] * d.z);
}

void MoveVisitor::visit(ZaVertex& v) {
    // Every offset is measured from this unchanged p, so effects add up instead of compounding: a
    // flex shift of (2, 0, 0) at weight 0.5 adds (1, 0, 0).
    const ZtPoint p = v;
    ZtPoint r = p;
    if (applyEffects) {
        for (int i = 0; i < v.effects.count(); ++i) {
            const Za_VertexEffect* e = v.effects[i];
            if (const ZaVertexFlexEffect* f = ZaAsFlexEffect(e)) {
                if (flex)
                    r += (applied(*flex, p) - p) * f->weight;
            } else if (const ZaVertexFlex2Effect* f2 = ZaAsFlex2Effect(e)) {
                int o = f2->bodyId;
                if (!holds(fromTransforms, bodyId) || !holds(toTransforms, bodyId) ||
                    !holds(fromTransforms, o) || !holds(toTransforms, o))
                    continue;
                ZtPoint g = applied(fromTransforms->items[bodyId], p);
                ZtPoint local = inFrameOf(g, fromTransforms->items[o]);
                ZtPoint g2 = applied(toTransforms->items[o], local);
                ZtPoint q = inFrameOf(g2, toTransforms->items[bodyId]);
                r += (q - p) * f2->weight;
            }
        }
    }
    // The effects stay on the vertex, so a second visit with effects on would deform the already
    // moved position.
    v.setPoint(applied(*move, r));
}

void BoundingBoxVisitor::visit(const ZaVertex& v) {
    // Separate tests, not else branches: from the inverted starting box, the first vertex must set
    // both minimum and maximum.
    if (v.x < *xmin)
        *xmin = v.x;
    if (v.x > *xmax)
        *xmax = v.x;
    if (v.y < *ymin)
        *ymin = v.y;
    if (v.y > *ymax)
        *ymax = v.y;
    if (v.z < *zmin)
        *zmin = v.z;
    if (v.z > *zmax)
        *zmax = v.z;
}

void FurthestDistanceVisitor::visit(const ZaVertex& v) {
    float d = (static_cast<const ZtPoint&>(v) - centre).length();
    if (d > *maximum)
        *maximum = d;
}
