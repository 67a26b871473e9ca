/*
 * Turns a wanted local rotation and translation of a body into sysvar values of a frame, and
 * builds pose copies and motion deltas on that one step. The solver picks the angles first,
 * because the translation components depend on how the preceding rotations turn the axes, and its
 * writes end in setValues, which goes through the lock-aware wrapper. The delta functions read the
 * poses and angles they need before they solve, so the frame written may also be one of the frames
 * read. The tree functions repeat the single-body step for each body visited.
 */
#include "bodymap/ZaFrameSolver.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "base/ZtEuler.h"
#include "base/ZtMathConstants.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"
#include "base/ZtQuaternion.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaGenericBody.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <cmath>
#include <sstream>

namespace {

// Guards the three-element arrays that are indexed by a transform's axis; a transform with another
// axis number is passed over.
bool validAxis(int axis) { return axis >= 0 && axis <= 2; }

ZaReadOnlyBodyMapHandle readOnly(ZaWritableBodyMapHandle map) {
    return ZaReadOnlyBodyMap(map->bodyMap);
}

// Sets every active transform of one kind to the value of its axis.
void setValues(ZaFrame& out, ZaWritableBodyMapHandle map, bool rotations, const float v[3]) {
    // A map wrapper without a map is accepted: nothing is written.
    const ZaUnlockedBodyMap* m = map->bodyMap;
    if (!m)
        return;
    for (int i = 0; i < m->count; ++i) {
        const ZaUnlockedTransform* t = m->items[i];
        // Skipped transforms keep the value the frame already holds. Two active transforms of the
        // same kind and axis both receive v[axis]; the value is not divided between them.
        if (t->isRotation() != rotations || !t->isActive() || !validAxis(t->axis))
            continue;
        ZaTransformWrapper(t, map->locks).setValue(out, v[t->axis]);
    }
}

// Which axes have an active rotation.
void activeRotationAxes(const ZaUnlockedBodyMap& m, bool active[3]) {
    active[0] = m.hasRX();
    active[1] = m.hasRY();
    active[2] = m.hasRZ();
}

// A missing map counts as lacking rotations, so callers take the per-axis path, whose writes then
// do nothing.
bool hasAllRotations(const ZaUnlockedBodyMap* m) {
    return m && m->hasRX() && m->hasRY() && m->hasRZ();
}

// The values joined by commas, in the stream's default formatting.
void writeTriple(std::ostream& os, float a, float b, float c) {
    os << a << ',' << b << ',' << c;
}

// The component of the desired translation along each local axis that a
// translation transform moves along, the axes turned by the active
// rotations that precede it.
ZtPoint translationValues(const ZaUnlockedBodyMap& m, const ZtPoint& desired, const float r[3]) {
    // Starts as the identity, so a translation listed before the first active rotation gets the
    // wanted component unchanged.
    ZtMatrix3 axes;
    ZtPoint t;
    int handled = 0;
    // List order decides the result. For TX, RZ, TY the X value is the plain X component of
    // desired, while the Y value is the component along the Y axis after the turn by r[2]. The
    // walk ends at the third translation, since later rotations can no longer affect one.
    for (int i = 0; i < m.count && handled < 3; ++i) {
        const ZaUnlockedTransform* x = m.items[i];
        if (!validAxis(x->axis))
            continue;
        if (x->isTranslation()) {
            ZtPoint local;
            ZtMatrix3::multiplyVector(local, axes, desired);
            t[x->axis] = local[x->axis];
            ++handled;
        } else if (x->isActive()) {
            // Inactive rotations never reach this switch, so they leave the axes alone whatever r
            // holds for them.
            switch (x->axis) {
            case ZtXAxis: axes.rotateX(r[0]); break;
            case ZtYAxis: axes.rotateY(r[1]); break;
            default: axes.rotateZ(r[2]); break;
            }
        }
    }
    return t;
}

}  // namespace

// A map listing only RZ and then RX gives 3, 1, 2; a map without rotations gives 3, 2, 1. The
// order always names each axis once, which the Euler conversions and the angle flip in the solver
// rely on.
void ZaSolverRotationOrder(const ZaUnlockedBodyMap& map, int order[3]) {
    bool seen[3] = {false, false, false};
    int n = 0;
    for (int i = 0; i < map.count && n < 3; ++i) {
        const ZaUnlockedTransform* t = map.items[i];
        // A second rotation about an axis already seen is ignored, so order cannot hold the same
        // number twice.
        if (!t->isRotation() || !validAxis(t->axis) || seen[t->axis])
            continue;
        seen[t->axis] = true;
        order[n++] = t->axis + 1;
    }
    for (int axis = 2; axis >= 0 && n < 3; --axis)
        if (!seen[axis])
            order[n++] = axis + 1;
}

// ---------------------------------------------------------------------------
// Solving

bool ZaSolveFrame(const ZtCoordSystem& desired, ZaFrame& out, ZaWritableBodyMapHandle map,
                  const ZaFrame* previous, ZaSolveOptions options, float translationTolerance) {
    ZtMatrix3 rotation;
    desired.getRotation(rotation);
    return ZaSolveRotationTranslation(rotation, desired.translation(), out, map, previous,
                                      options, translationTolerance);
}

bool ZaSolveRotationTranslation(const ZtMatrix3& rotation, const ZtPoint& translation,
                                ZaFrame& out, ZaWritableBodyMapHandle map,
                                const ZaFrame* previous, ZaSolveOptions options,
                                float translationTolerance) {
    const ZaUnlockedBodyMap* m = map->bodyMap;
    // With no map there is nothing to miss, so even a requested check succeeds.
    if (!m)
        return true;
    // The inputs may live in the frame's own storage only as copies.
    const ZtMatrix3 desiredRotation = rotation;
    const ZtPoint desiredTranslation = translation;

    int order[3];
    ZaSolverRotationOrder(*m, order);
    // Angles are kept by axis (0 X, 1 Y, 2 Z), not by position in the order; order[k] - 1 converts
    // a position to its index.
    float a[3] = {0, 0, 0};
    ZtMatrix3ToEuler(a, order, desiredRotation);
    // Without an earlier frame the angles are filtered towards zero rather than left as the
    // conversion gave them.
    float prev[3] = {0, 0, 0};
    if (previous) {
        ZtPoint p;
        ZaRotationAngles(p, *previous, readOnly(map));
        prev[0] = p.x;
        prev[1] = p.y;
        prev[2] = p.z;
    }
    ZtFilterEulerAngles(a, prev, a, order);

    // An axis the map cannot turn about should lose as little as possible:
    // of the two angle triples of the rotation, take the one that keeps it
    // within a quarter turn.
    bool active[3];
    activeRotationAxes(*m, active);
    for (int axis = 0; axis < 3; ++axis) {
        if (!active[axis] && std::fabs(a[axis]) > ZtHalfPi) {
            // Example with order 1, 2, 3, no active X rotation and a = (-3.0, 0.2, 0.1): the equal
            // triple is (0.14, 2.94, 3.24), so dropping X loses 0.14 radians instead of 3.0. One
            // flip exchanges the whole triple, hence the break; a second one would lead back to
            // the same rotation.
            a[order[0] - 1] += ZtPi;
            a[order[1] - 1] = ZtPi - a[order[1] - 1];
            a[order[2] - 1] += ZtPi;
            break;
        }
    }
    float r[3];
    for (int axis = 0; axis < 3; ++axis)
        r[axis] = active[axis] ? a[axis] : 0.0f;
    ZaSetRotationValuesFromArray(out, map, r);

    // Uses the angles with the inactive axes dropped, so the translation is resolved along the
    // axes the map can really produce.
    const ZtPoint t = translationValues(*m, desiredTranslation, r);
    ZaSetTranslationValues(out, map, t.x, t.y, t.z);

    // Without a check the function returns true however far the map stays from the wish; the
    // values are already written at this point.
    if (!options.check)
        return true;
    bool ok = true;
    ZtPoint b;
    // The angles are read back from the frame instead of reusing r, so a value that a lock kept
    // from changing shows up as an error.
    ZaRotationAngles(b, out, readOnly(map));
    ZtMatrix3 reached, reachedT, offset;
    ZtEulerToMatrix3(reached, b, order);
    reachedT.setTranspose(reached);
    // When the reached rotation equals the desired one this product is the identity. Otherwise the
    // length of its rotation vector is the angle between the two, a single number that does not
    // depend on the Euler order.
    offset.setProduct(desiredRotation, reachedT);
    ZtPoint rv;
    ZtMatrix3ToRotationVector(offset, rv);
    const float rotationError = rv.length();
    if (rotationError > options.rotationTolerance) {
        std::ostringstream angles, off;
        angles << "Desired angles = ";
        writeTriple(angles, a[0], a[1], a[2]);
        angles << "\nModified angles = ";
        writeTriple(angles, r[0], r[1], r[2]);
        angles << '\n';
        off << "Rotation would be off by " << rotationError << " radians.\n";
        ZtAddError(angles.str().c_str());
        ZtAddError(off.str().c_str());
        ok = false;
    }
    ZtPoint u;
    ZaTranslationValues(out, readOnly(map), u);
    // Both sides are per-axis transform values, so t is compared rather than the desired
    // translation, whose components refer to unturned axes. This test also runs after a rotation
    // mismatch, so one call can report both.
    const float translationError = (u - t).length();
    if (translationError > translationTolerance) {
        std::ostringstream off, values;
        off << "Translation would be off by " << translationError << " inches.";
        values << "Desired translation: ";
        writeTriple(values, t.x, t.y, t.z);
        values << "\nActual translation: ";
        writeTriple(values, u.x, u.y, u.z);
        ZtAddError(off.str().c_str());
        ZtAddError(values.str().c_str());
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Per-axis values

void ZaSetRotationValues(ZaFrame& out, ZaWritableBodyMapHandle map, float x, float y, float z) {
    const float v[3] = {x, y, z};
    setValues(out, map, true, v);
}

void ZaSetRotationValuesFromArray(ZaFrame& out, ZaWritableBodyMapHandle map,
                                  const float angles[3]) {
    // Copied before the first write, so the angles may lie in the value storage of out.
    const float v[3] = {angles[0], angles[1], angles[2]};
    setValues(out, map, true, v);
}

void ZaSetTranslationValues(ZaFrame& out, ZaWritableBodyMapHandle map, float x, float y,
                            float z) {
    const float v[3] = {x, y, z};
    setValues(out, map, false, v);
}

// ---------------------------------------------------------------------------
// Motion deltas

void ZaApplyBodyMotionDelta(ZaFrame& out, ZaWritableBodyMapHandle map, const ZtMatrix3& rotation,
                            const ZtPoint& translation, const ZaFrame& base, int type) {
    // The base pose is read completely before the solve writes, so out may be the base frame.
    ZtMatrix3 R;
    ZtPoint t;
    ZaLocalRotationAndTranslation(R, t, base, readOnly(map));
    // The inverse of the measurement: type 1 measured R1 = R2 x D with the
    // translation in the parent's axes, type 2 R1 = D x R2 with it in the
    // body's axes, any other type the rotation as type 2 and the
    // translation as type 1.
    ZtMatrix3 rotated;
    if (type == 1)
        rotated.setProduct(R, rotation);
    else
        rotated.setProduct(rotation, R);
    ZtPoint d = translation;
    // A type 2 translation is given in the body's own axes and must be turned by the base rotation
    // before it can be added to t. The unrotated R is meant here, not the product above.
    if (type == 2)
        ZtMatrix3::vectorTimes(d, d, R);
    ZaSolveRotationTranslation(rotated, t + d, out, map, nullptr, ZaDefaultSolveOptions,
                               ZaDefaultTranslationTolerance);
}

void ZaCopyBodyMotionDelta(ZaFrame& out, ZaWritableBodyMapHandle map, const ZaFrame& first,
                           const ZaFrame& second, int type) {
    ZtMatrix3 D;
    ZtPoint d;
    ZaBodyMotionDelta(D, d, readOnly(map), first, second, type);
    const bool full = hasAllRotations(map->bodyMap);
    ZtPoint a1, a2;
    // Read before the solve, because out may be first or second and the solve overwrites its
    // angles.
    ZaRotationAngles(a1, first, readOnly(map));
    ZaRotationAngles(a2, second, readOnly(map));
    // Without rotations about all three axes a general D could not be stored, so the solve gets no
    // rotation and only its translation result is kept. The angles are filled in below.
    if (!full)
        D = ZtMatrix3();
    ZaSolveRotationTranslation(D, d, out, map, nullptr, ZaDefaultSolveOptions,
                               ZaDefaultTranslationTolerance);
    // With X angles 0.5 in first and 0.2 in second, 0.3 is stored. This write touches rotations
    // only, so the translation just solved stays.
    if (!full)
        ZaSetRotationValues(out, map, a1.x - a2.x, a1.y - a2.y, a1.z - a2.z);
}

void ZaApplyBodyMotionDeltaFrame(ZaFrame& out, ZaWritableBodyMapHandle map,
                                 const ZaFrame& delta, const ZaFrame& base, int type) {
    ZtCoordSystem L;
    ZaLocalTransform(L, delta, readOnly(map));
    const bool full = hasAllRotations(map->bodyMap);
    ZtMatrix3 D;
    // For a partial map D stays the identity; its stored numbers are angle differences and must
    // not be read as a rotation.
    if (full)
        L.getRotation(D);
    // Taken before the solve, since out may be the base or the delta frame.
    ZtPoint baseAngles, deltaAngles;
    ZaRotationAngles(baseAngles, base, readOnly(map));
    ZaRotationAngles(deltaAngles, delta, readOnly(map));
    ZaApplyBodyMotionDelta(out, map, D, L.translation(), base, type);
    if (!full) {
        // Undoes the per-axis difference: a stored 0.3 on a base angle of 0.1 gives 0.4. It
        // replaces the angles the solve wrote.
        const ZtPoint sum = baseAngles + deltaAngles;
        ZaSetRotationValues(out, map, sum.x, sum.y, sum.z);
    }
}

void ZaApplyBodyMotionDeltaToTree(ZaFrame& out, const ZaGenericBody& body,
                                  const ZaLockableMapping& mapping, const ZaFrame& delta,
                                  const ZaFrame& base, int type, bool withDescendants) {
    ZaWalkBodies(body, [&](const ZaGenericBody* b) {
        // A body without a map is left out, but its children are still visited.
        if (ZaUnlockedBodyMap* m = mapping.bodyMap(b->id()))
            ZaApplyBodyMotionDeltaFrame(out, ZaWritableBodyMap(m, &mapping.sysVarLocks), delta,
                                        base, type);
        return withDescendants ? ZtWalkStep::Into : ZtWalkStep::Over;
    });
}

// ---------------------------------------------------------------------------
// Pose transfer

namespace {

void copyPose(const ZaGenericBody& sourceBody, const ZaMapping& sourceMapping,
              const ZaFrame& sourceFrame, const ZaGenericBody& targetBody,
              const ZaLockableMapping& targetMapping, ZaFrame& out, bool withDescendants) {
    // Child i of the source onto child i of the target, as far as both go.
    ZaWalkBodyPairs(sourceBody, targetBody, [&](const ZaBodyPair& p) {
        const ZaUnlockedBodyMap* source = sourceMapping.bodyMap(p.first->id());
        ZaUnlockedBodyMap* target = targetMapping.bodyMap(p.second->id());
        // A pair in which either side lacks a map is skipped without ending the walk, so mapped
        // bodies further down are still copied.
        if (source && target) {
            ZtCoordSystem L;
            ZaLocalTransform(L, sourceFrame, ZaReadOnlyBodyMap(source));
            ZaSolveFrame(L, out, ZaWritableBodyMap(target, &targetMapping.sysVarLocks), nullptr,
                         ZaDefaultSolveOptions, ZaDefaultTranslationTolerance);
        }
        return withDescendants ? ZtWalkStep::Into : ZtWalkStep::Over;
    });
}

}  // namespace

void ZaCopyBodyPose(const ZaGenericBody& sourceBody, const ZaMapping& sourceMapping,
                    const ZaFrame& sourceFrame, const ZaGenericBody& targetBody,
                    const ZaLockableMapping& targetMapping, ZaFrame& out, bool withDescendants) {
    // Every body of the tree reads the source as it was before the first
    // write, also when out is the source frame itself.
    if (&out == &sourceFrame) {
        // Bodies can share sysvars, so without this copy a value written for one body could alter
        // the source pose read for a later one.
        const ZaFrame source(sourceFrame);
        copyPose(sourceBody, sourceMapping, source, targetBody, targetMapping, out,
                 withDescendants);
        return;
    }
    copyPose(sourceBody, sourceMapping, sourceFrame, targetBody, targetMapping, out,
             withDescendants);
}
