/*
 * Computes in-between frames of mapped bodies and copies the motion of one body, or of its
 * subtree, onto another. Blending works in two layers: raw sysvar values are interpolated first,
 * then each body map writes its rotations, scales and attributes over them. Copying first pairs
 * source sysvars with target sysvars, by how the bodies use them or by their position in the body
 * maps, and then walks the frames of both motions in step. The pairing helpers report through the
 * global error state, and ZaChangeBodyMotion reads that state before it touches a frame. Locks
 * belong to the destination: they stop values from being written, not from being read.
 */
#include "bodymap/ZaMotionEdit.h"

#include "base/ZtErrorState.h"
#include "base/ZtEuler.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"
#include "base/ZtQuaternion.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaGenericBody.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaSysVarLocks.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <set>

namespace {

// Axes index three-element arrays throughout, so a transform with another axis must be turned away
// before its axis is used.
bool validAxis(int axis) { return axis >= 0 && axis <= 2; }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Whether writing the sysvar would change a locked value.
bool lockedIn(const ZaFrame& frame, const ZaSysVarLocks* locks, int id) {
    // An id the frame does not hold counts as not locked, because nothing would be written to it.
    // An attribute without a sysvar in the frame therefore still gets through to its own setter.
    return frame.hasSysVar(id) && ZaIsLocked(locks, id);
}

// Blends one body from a to b at t and writes the result to out, which must be neither key: out is
// written while a and b are still being read. ZaBlendBodyMap makes sure of that by copying the
// keys. Translations are written as they are met; rotations are gathered first, because the way to
// blend them depends on how many there are.
void blend(float t, ZaFrame& out, const ZaFrame& a, const ZaFrame& b,
           ZaWritableBodyMapHandle handle) {
    const ZaUnlockedBodyMap* map = handle->bodyMap;
    const ZaSysVarLocks* locks = handle->locks;
    const ZaReadOnlyBodyMapHandle readOnly = ZaReadOnlyBodyMap(map);

    // Indexed by axis, not by position in the map. An axis without an active rotation stays 0.
    float linear[3] = {0, 0, 0};
    int rotations = 0;
    for (int i = 0; i < map->count; ++i) {
        const ZaUnlockedTransform* x = map->items[i];
        if (!x->isActive() || !validAxis(x->axis))
            continue;
        // Both keys are evaluated through the transform, so a combination blends its resulting
        // value and not its separate terms.
        const float v = lerp(x->value(a), x->value(b), t);
        if (x->isTranslation()) {
            ZaTransformWrapper(x, locks).setValue(out, v);
        } else {
            linear[x->axis] = v;
            ++rotations;
        }
    }
    // With three rotations the orientation as a whole is interpolated, since blending angle by
    // angle can take a wrong path: halfway between 350 and 10 degrees the plain blend gives 180,
    // although the two are only 20 degrees apart. With one or two rotations the angles are blended
    // linearly.
    if (rotations == 3) {
        ZtMatrix3 ra, rb, r;
        ZaLocalRotation(ra, a, readOnly);
        ZaLocalRotation(rb, b, readOnly);
        ZtInterpolateRotation(r, ra, rb, t);
        int order[3];
        ZaSolverRotationOrder(*map, order);
        float angles[3] = {0, 0, 0};
        ZtMatrix3ToEuler(angles, order, r);
        // The same orientation has many Euler triples, for instance 10 and 370 degrees about one
        // axis. The angles of key a serve as the reference for the filter, so that the values
        // stored in out continue from that key and do not jump.
        ZtPoint atA;
        ZaRotationAngles(atA, a, readOnly);
        const float previous[3] = {atA.x, atA.y, atA.z};
        ZtFilterEulerAngles(angles, previous, angles, order);
        ZaSetRotationValuesFromArray(out, handle, angles);
    } else if (rotations > 0) {
        ZaSetRotationValuesFromArray(out, handle, linear);
    }

    ZtPoint sa, sb;
    ZaScaleValues(a, readOnly, sa);
    ZaScaleValues(b, readOnly, sb);
    for (int axis = 0; axis < 3; ++axis) {
        const int id = map->scaleSysVarIds[axis];
        // An id of 0 or below means the axis has no scale sysvar. The lock is tested here, before
        // the write, because ZaSetScaleSysVar is not given the locks.
        if (id > 0 && out.hasSysVar(id) && !ZaIsLocked(locks, id))
            ZaSetScaleSysVar(out, id, lerp(sa[axis], sb[axis], t));
    }

    for (int i = 0; i < map->attributes.count; ++i) {
        const ZaBodyMapAttribute& attr = map->attributes.items[i];
        if (!attr.isTyped() || lockedIn(out, locks, attr.sysVarId))
            continue;
        // With a value in both keys the attribute is blended, in double precision. With a value in
        // just one key that value is taken unchanged, whatever t is, and with none out keeps what
        // it has.
        double va = 0, vb = 0;
        const bool hasA = attr.value(&va, map->bodyId, a);
        const bool hasB = attr.value(&vb, map->bodyId, b);
        if (hasA && hasB)
            attr.setValue(out, map->bodyId, va + static_cast<double>(t) * (vb - va));
        else if (hasA || hasB)
            attr.setValue(out, map->bodyId, hasA ? va : vb);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// In-between frames

void ZaBlendBodyMap(float t, ZaFrame& out, const ZaFrame& a, const ZaFrame& b,
                    ZaWritableBodyMapHandle map) {
    // A handle without a body map is accepted and leaves out untouched.
    if (!map->bodyMap)
        return;
    // Each transform reads both keys before it writes: a key that is also
    // the output is read as it was.
    if (&out == &a || &out == &b) {
        const ZaFrame ka(a), kb(b);
        blend(t, out, ka, kb, map);
        return;
    }
    blend(t, out, a, b, map);
}

void ZaFrame::interpolate(const ZaFrame& a, const ZaFrame& b, const ZaMapping& mapping,
                          bool merge, float t) {
    // The keys are copied when the frame is one of them, because the steps below overwrite values,
    // timecode and tags that later steps still read from a and b. The nested call gets the copies,
    // which cannot be this frame, so it goes no deeper.
    if (this == &a || this == &b) {
        const ZaFrame ka(a), kb(b);
        interpolate(ka, kb, mapping, merge, t);
        return;
    }
    // Only indices both keys hold are blended; the others keep their values.
    for (int i = 0; i < values.count && i < a.values.count && i < b.values.count; ++i)
        values.items[i].value =
            a.values.items[i].value * (1.0f - t) + b.values.items[i].value * t;
    // Without merge the frame takes tags and timecode from the nearer key; at exactly 0.5 that is
    // b. With merge it keeps its own, and the tags of both keys are merged in at the end.
    if (!merge) {
        const ZaFrame& nearer = t < 0.5f ? a : b;
        masterTimecode = nearer.masterTimecode;
        masterFraction = nearer.masterFraction;
        ZaAssignTagList(tags, nearer.tags, true);
    }
    // Names of the tags that belong to typed attributes. ZaBlendBodyMap has dealt with those
    // attributes one by one, so mergeTags is told which tags they are.
    std::set<ZtStr> attributeTags;
    for (ZaUnlockedBodyMap*& map : mapping.bodyMaps.items()) {
        // Must come after the loop over the raw values, which would otherwise overwrite the
        // properly interpolated rotations with angles blended one by one. The null locks mean that
        // no sysvar is held back here.
        ZaBlendBodyMap(t, *this, a, b, ZaWritableBodyMap(map, nullptr));
        for (int i = 0; i < map->attributes.count; ++i)
            if (map->attributes.items[i].isTyped())
                attributeTags.insert(map->attributes.items[i].tagName(map->bodyId));
    }
    // A timecode can be interpolated only when both keys have one. Otherwise the frame keeps the
    // nearer key's timecode chosen above or, with merge, the one it already had.
    if (!a.masterTimecode.isEmpty() && !b.masterTimecode.isEmpty()) {
        int packed = 0;
        float fraction = 0;
        interpolateMasterTimecode(&packed, &fraction, a, b, t);
        masterTimecode = packed;
        masterFraction = fraction;
    }
    if (merge) {
        mergeTags(a, &attributeTags);
        mergeTags(b, &attributeTags);
    }
}

// ---------------------------------------------------------------------------
// Structure checks and sysvar pairing

bool ZaTransformSelected(const ZaDofSelection& selection, const ZaTransformWrapper& transform,
                         bool isTranslation) {
    // Selection codes 0 to 2 are translations along axes 0 to 2, and 3 to 5 are rotations about
    // them; a rotation about axis 1 has code 1 + 3 = 4.
    const int code = transform.transform->axis + (isTranslation ? 0 : 3);
    for (int i = 0; i < selection.count; ++i)
        if (selection.items[i] == code)
            return true;
    return false;
}

namespace {

// Files each selected, active transform of the body under the sysvars that drive it. A sysvar that
// drives several transforms gets several usages, and pairByUsage later weighs them together. A
// body without a map adds nothing.
void collectBodyUsages(ZaSysVarUsageMap& usages, const ZaGenericBody& body,
                       const ZaMapping& mapping, const ZaSysVarLocks* locks,
                       const ZaDofSelection& selection) {
    if (const ZaUnlockedBodyMap* map = mapping.bodyMap(body.id())) {
        for (int i = 0; i < map->count; ++i) {
            const ZaUnlockedTransform* x = map->items[i];
            if (!x->isActive() ||
                !ZaTransformSelected(selection, ZaTransformWrapper(x, locks), x->isTranslation()))
                continue;
            ZaSysVarUsage u;
            u.dofType = x->dofType();
            u.bodyId = body.id();
            // A plain transform gives one usage and leaves the coefficient at its default; a
            // combination gives one usage per term, each with that term's coefficient. Locked
            // sysvars are left out, so they can never become candidates.
            if (!x->isCombination()) {
                u.sysVarId = x->simpleSysVarId();
                if (!ZaIsLocked(locks, u.sysVarId))
                    usages[u.sysVarId].push_back(u);
                continue;
            }
            const ZaSysVarComb& comb = x->combination();
            for (int k = 0; k < comb.numTerms(); ++k) {
                u.sysVarId = comb.sysVarIds.items[k];
                u.coefficient = comb.coefficients.items[k];
                if (!ZaIsLocked(locks, u.sysVarId))
                    usages[u.sysVarId].push_back(u);
            }
        }
    }
}

// Over keeps the walk from entering the children, so without descendants only the body itself is
// collected.
void collectUsages(ZaSysVarUsageMap& usages, const ZaGenericBody& body, const ZaMapping& mapping,
                   const ZaSysVarLocks* locks, bool withDescendants,
                   const ZaDofSelection& selection) {
    ZaWalkBodies(body, [&](const ZaGenericBody* b) {
        collectBodyUsages(usages, *b, mapping, locks, selection);
        return withDescendants ? ZtWalkStep::Into : ZtWalkStep::Over;
    });
}

// The target sysvars with a usage on the body of the same kind and exactly
// the same coefficient, not yet taken.
std::set<int> candidatesFor(const ZaSysVarUsage& u, int targetBodyId,
                            const ZaSysVarUsageMap& targetUsages, const std::set<int>& taken) {
    std::set<int> out;
    for (const auto& entry : targetUsages) {
        // Leaving out sysvars that an earlier source has claimed is what keeps a target from being
        // fed twice.
        if (taken.count(entry.first))
            continue;
        for (const ZaSysVarUsage& v : entry.second)
            if (v.bodyId == targetBodyId && v.dofType == u.dofType &&
                v.coefficient == u.coefficient) {
                out.insert(entry.first);
                break;
            }
    }
    return out;
}

// For each source sysvar in ascending order, the target sysvars its usages
// match one to one; a target is fed by one source at most.
void pairByUsage(ZaSysVarPairs& pairs, const ZaSysVarUsageMap& sourceUsages,
                 const ZaSysVarUsageMap& targetUsages,
                 const ZaBodyCorrespondence& correspondence) {
    // Grows as sources are resolved, so the ascending order matters: a lower source id claims its
    // targets first and narrows the choice for the later ones.
    std::set<int> taken;
    for (const auto& entry : sourceUsages) {
        std::set<int> fixed;
        std::vector<std::set<int>> ambiguous;
        for (const ZaSysVarUsage& u : entry.second) {
            auto matched = correspondence.find(u.bodyId);
            if (matched == correspondence.end())
                continue;
            std::set<int> candidates = candidatesFor(u, matched->second, targetUsages, taken);
            // A single candidate settles the usage; several are kept until all usages of this
            // source have been seen. A usage without any candidate is ignored and does not stop
            // the others from pairing.
            if (candidates.size() == 1)
                fixed.insert(*candidates.begin());
            else if (candidates.size() > 1)
                ambiguous.push_back(candidates);
        }
        bool resolved = true;
        // An ambiguous usage is accepted only if exactly one of its candidates is already fixed by
        // another usage. With fixed {7}, the candidates {7, 9} resolve to 7; with fixed {7, 9}
        // they give two hits, and with nothing fixed none, and in both cases the source sysvar
        // stays unpaired.
        for (const std::set<int>& candidates : ambiguous) {
            int hits = 0;
            for (int id : fixed)
                hits += static_cast<int>(candidates.count(id));
            if (hits != 1) {
                resolved = false;
                break;
            }
        }
        if (!resolved || fixed.empty())
            continue;
        for (int id : fixed) {
            taken.insert(id);
            ZaAddSysVarPair(pairs, entry.first, id);
        }
    }
}

const char* descendantsSuffix(bool withDescendants) {
    return withDescendants ? " and descendants" : "";
}

// False after an error that ends the pairing.
bool pairBodies(ZaSysVarPairs& pairs, const ZaGenericBody& dBody, const ZaLockableMapping& dMapping,
                const ZaGenericBody& sBody, const ZaMapping& sMapping,
                const ZaDofSelection& selection) {
    const ZaUnlockedBodyMap* md = dMapping.bodyMap(dBody.id());
    const ZaUnlockedBodyMap* ms = sMapping.bodyMap(sBody.id());
    const char* dName = dBody.name().chars();
    const char* sName = sBody.name().chars();
    // A map on one side only is an error. If neither body has a map, both tests pass, the loop
    // below does not run and the bodies count as paired.
    if (!md && ms) {
        ZtError("Destination body '%s' has no transformations, but the source body '%s' does.",
                dName, sName);
        return false;
    }
    if (md && !ms) {
        ZtError("Source body '%s' has no transformations, but the destination body '%s' does.",
                sName, dName);
        return false;
    }
    const ZaSysVarLocks* locks = &dMapping.sysVarLocks;
    // A source map shorter than its destination pairs what it has.
    for (int i = 0; md && i < md->count && i < ms->count; ++i) {
        const ZaUnlockedTransform* d = md->items[i];
        const ZaUnlockedTransform* s = ms->items[i];
        const int sourceId = s->simpleSysVarId();
        // A source transform without a single sysvar of its own has no value to hand over, so it
        // is passed by without checking the destination's counterpart.
        if (s->isCombination() || sourceId <= 0)
            continue;
        const bool translation = s->isTranslation();
        const int destinationId = d->simpleSysVarId();
        // The destination transform at the same index must be a plain one of the same kind and
        // axis, and its sysvar must not be locked. This is tested before the selection, so a
        // mismatch ends the pairing even for a transform that is not selected.
        const bool corresponds = !d->isCombination() && d->isTranslation() == translation &&
                                 d->axis == s->axis &&
                                 !(destinationId >= 1 && ZaIsLocked(locks, destinationId));
        if (!corresponds) {
            if (translation)
                ZtError("The transformation order for source body '%s' and destination body "
                        "'%s' do not match.",
                        sName, dName);
            else
                ZtError("The transformation order for the source body '%s' and the destination "
                        "body '%s' do not match.",
                        sName, dName);
            return false;
        }
        if (!ZaTransformSelected(selection, ZaTransformWrapper(d, locks), translation))
            continue;
        // Id 0 means that the destination transform has no sysvar to receive the value. The axis
        // strings complete the article in the message: "a" followed by "n x" reads "an x", while "
        // y" gives "a y".
        if (destinationId == 0) {
            static const char* const kAxes[3] = {"n x", " y", " z"};
            const char* axis = kAxes[validAxis(d->axis) ? d->axis : 0];
            if (translation)
                ZtError("The destination body '%s' does not have a%s translation.", dName, axis);
            else
                ZtError("The destination body '%s' does not have a%s rotation.", dName, axis);
            return false;
        }
        ZaAddSysVarPair(pairs, sourceId, destinationId);
    }
    return true;
}

// Walks both trees together and pairs each couple of bodies before comparing their child counts.
// Pairs added before a failure stay in the list, so a caller must look at the error state before
// using them.
bool pairByPosition(ZaSysVarPairs& pairs, const ZaGenericBody& dBody,
                    const ZaLockableMapping& dMapping, const ZaGenericBody& sBody,
                    const ZaMapping& sMapping, bool withDescendants,
                    const ZaDofSelection& selection) {
    return ZaWalkBodyPairs(dBody, sBody, [&](const ZaBodyPair& p) {
        const ZaGenericBody& d = *p.first;
        const ZaGenericBody& s = *p.second;
        if (!pairBodies(pairs, d, dMapping, s, sMapping, selection))
            return ZtWalkStep::Stop;
        if (!withDescendants)
            return ZtWalkStep::Over;
        if (s.numChildren() != d.numChildren()) {
            ZtError(
                "Source body '%s' and destination body '%s' have a different number of "
                "children.",
                s.name().chars(), d.name().chars());
            return ZtWalkStep::Stop;
        }
        return ZtWalkStep::Into;
    });
}

// True when all six codes, 0 to 5, occur in the selection; their order and any repeats do not
// matter.
bool selectsEveryDof(const ZaDofSelection& selection) {
    for (int code = 0; code < 6; ++code) {
        bool found = false;
        for (int i = 0; i < selection.count && !found; ++i)
            found = selection.items[i] == code;
        if (!found)
            return false;
    }
    return true;
}

}  // namespace

void ZaCollectSysVarUsages(ZaSysVarUsageMap& usages, const ZaGenericBody& body,
                           const ZaLockableMapping& mapping, bool withDescendants,
                           const ZaDofSelection& selection) {
    collectUsages(usages, body, mapping, &mapping.sysVarLocks, withDescendants, selection);
}

// Records which target body stands for each source body, keyed by the source id. A difference in
// child counts ends the walk without an error, leaving the couples found so far in the map, so the
// result has to be checked before the map is used.
bool ZaMatchBodyTrees(ZaBodyCorrespondence& correspondence, const ZaGenericBody& targetBody,
                      const ZaGenericBody& sourceBody, bool withDescendants) {
    return ZaWalkBodyPairs(targetBody, sourceBody, [&](const ZaBodyPair& p) {
        const ZaGenericBody& t = *p.first;
        const ZaGenericBody& s = *p.second;
        correspondence.emplace(s.id(), t.id());
        if (!withDescendants)
            return ZtWalkStep::Over;
        return s.numChildren() == t.numChildren() ? ZtWalkStep::Into : ZtWalkStep::Stop;
    });
}

// Reports the first couple of bodies whose child counts differ and stops there. Without
// descendants the children play no part and the check passes.
bool ZaCheckChildCounts(const ZaGenericBody& sourceBody, const ZaGenericBody& targetBody,
                        bool withDescendants) {
    if (!withDescendants)
        return true;
    return ZaWalkBodyPairs(sourceBody, targetBody, [](const ZaBodyPair& p) {
        const ZaGenericBody& s = *p.first;
        const ZaGenericBody& t = *p.second;
        if (s.numChildren() == t.numChildren())
            return ZtWalkStep::Into;
        ZtError(
            "The number of children (%d) of body %s does not match the number of children "
            "(%d) of body %s.",
            s.numChildren(), s.name().chars(), t.numChildren(), t.name().chars());
        return ZtWalkStep::Stop;
    });
}

// The outcome is not returned: a failure shows only in the global error state, so the caller needs
// an error mark set beforehand.
void ZaPairSysVarsByPosition(ZaSysVarPairs& pairs, const ZaGenericBody& destinationBody,
                             const ZaLockableMapping& destinationMapping,
                             const ZaGenericBody& sourceBody, const ZaMapping& sourceMapping,
                             bool withDescendants, const ZaDofSelection& selection) {
    pairByPosition(pairs, destinationBody, destinationMapping, sourceBody, sourceMapping,
                   withDescendants, selection);
}

// Keeps sourceIds and targetIds parallel, with one entry per source and no target repeated within
// it. Adding (3, 8), (3, 9) and (3, 8) again leaves the source 3 with the targets 8 and 9.
void ZaAddSysVarPair(ZaSysVarPairs& pairs, int sourceId, int destinationId) {
    for (int i = 0; i < pairs.sourceIds.count; ++i) {
        if (pairs.sourceIds.items[i] != sourceId)
            continue;
        ZtDArray<int>& targets = pairs.targetIds.items[i];
        for (int k = 0; k < targets.count; ++k)
            if (targets.items[k] == destinationId)
                return;
        targets.append(destinationId);
        return;
    }
    pairs.sourceIds.append(sourceId);
    // The two arrays must grow together, as the entry at an index in one belongs to the same index
    // in the other.
    pairs.targetIds.resize(pairs.targetIds.count + 1);
    pairs.targetIds.items[pairs.targetIds.count - 1].append(destinationId);
}

// ---------------------------------------------------------------------------
// Changing the motion of a body

namespace {

// The source frame for each target frame from firstTargetId to
// lastTargetId whose id, moved by the offset, a source frame has.
template <class Visit>
void forEachFramePair(ZaMotion& target, const ZaMotion& source, int firstTargetId,
                      int lastTargetId, int firstSourceId, Visit visit) {
    // Both starting frames must be stored, because they define the offset between the motions. If
    // either is missing, no frame is visited.
    if (!target.findFrame(firstTargetId) || !source.findFrame(firstSourceId))
        return;
    // Computed in 64 bits, since the difference of two ints, or an id plus that difference, may
    // not fit in an int. A first target of 101 and a first source of 1 give 100, so source frame 5
    // meets target frame 105.
    const long long offset = static_cast<long long>(firstTargetId) - firstSourceId;
    int ti = target.lowerBound(firstTargetId);
    int si = source.lowerBound(firstSourceId);
    // A merge over two ascending id lists: the side with the lower id moves on, so a gap in either
    // motion skips that frame and does not shift the later couples. The visitor must not add,
    // remove or renumber frames, as the indices would no longer fit.
    while (ti < target.numFrames() && si < source.numFrames()) {
        ZaFrame& t = *target.frameAt(ti);
        const ZaFrame& s = *source.frameAt(si);
        if (t.frameId > lastTargetId)
            break;
        const long long moved = s.frameId + offset;
        if (moved == t.frameId) {
            visit(t, s);
            ++ti;
            ++si;
        } else if (moved < t.frameId) {
            ++si;
        } else {
            ++ti;
        }
    }
}

}  // namespace

void ZaChangeBodyMotion(const ZaGenericBody& targetBody, const ZaLockableMapping& targetMapping,
                        ZaMotion& targetMotion, const ZaGenericBody& sourceBody,
                        const ZaMapping& sourceMapping, const ZaMotion& sourceMotion,
                        int firstTargetId, int lastTargetId, int firstSourceId,
                        bool withDescendants, const ZaMotion* baseMotion, int deltaType,
                        const ZaDofSelection* selection) {
    // Set before any pairing so that only errors added by this call count, not those already in
    // the global state.
    ZtErrorMark mark;
    ZaSysVarPairs pairs;
    if (selection) {
        // Nothing is locked on the source side.
        ZaSysVarUsageMap sourceUsages, targetUsages;
        collectUsages(sourceUsages, sourceBody, sourceMapping, nullptr, withDescendants,
                      *selection);
        ZaCollectSysVarUsages(targetUsages, targetBody, targetMapping, withDescendants,
                              *selection);
        ZaBodyCorrespondence correspondence;
        // Pairing by usage needs to know which bodies correspond, so it runs only when the trees
        // match. Both ways compare child counts, but only the pairing by position reports a
        // difference as an error.
        if (ZaMatchBodyTrees(correspondence, targetBody, sourceBody, withDescendants))
            pairByUsage(pairs, sourceUsages, targetUsages, correspondence);
        else
            ZaPairSysVarsByPosition(pairs, targetBody, targetMapping, sourceBody, sourceMapping,
                                    withDescendants, *selection);
        // If no sysvars could be paired but every degree of freedom was asked for, the request
        // amounts to copying the whole pose, so it goes on as if no selection had been given. A
        // narrower selection without pairs stays as it is and copies nothing.
        if (pairs.sourceIds.count == 0 && selectsEveryDof(*selection))
            selection = nullptr;
    }
    if (!selection)
        ZaCheckChildCounts(sourceBody, targetBody, withDescendants);
    // No target frame has been touched up to here, so an error leaves the target motion as it was.
    if (mark.errorAdded()) {
        ZtError("Unable to change the motion of body '%s'%s.", targetBody.name().chars(),
                descendantsSuffix(withDescendants));
        return;
    }

    // A source that is the target itself is read as it was before the change.
    const ZaMotion* source = &sourceMotion;
    ZaMotion sourceCopy;
    if (source == &targetMotion) {
        sourceCopy = sourceMotion;
        source = &sourceCopy;
    }
    // Receives the source pose when there is a base motion. One frame with the target's sysvar
    // count is enough, because the couples are handled one after another.
    ZaFrame scratch(1, targetMotion.numSysVars());
    forEachFramePair(targetMotion, *source, firstTargetId, lastTargetId, firstSourceId,
                     [&](ZaFrame& t, const ZaFrame& s) {
        const ZaFrame* base = baseMotion ? baseMotion->findFrame(t.frameId) : nullptr;
        // Without the base frame the delta has nothing to apply to.
        if (baseMotion && !base)
            return;
        // With a base motion the source values must not go straight into t, which still holds the
        // motion that the delta is applied to. They go to scratch, to be set against the base
        // frame below.
        ZaFrame& out = baseMotion ? scratch : t;
        // A selection copies raw sysvar values pair by pair, and one source value may go to
        // several targets. Ids that either frame does not hold are skipped. Without a selection
        // the pose is carried over through the two mappings.
        if (selection) {
            for (int i = 0; i < pairs.sourceIds.count; ++i) {
                const int from = pairs.sourceIds.items[i];
                if (!s.hasSysVar(from))
                    continue;
                const ZtDArray<int>& targets = pairs.targetIds.items[i];
                for (int k = 0; k < targets.count; ++k)
                    if (out.hasSysVar(targets.items[k]))
                        out.setValue(targets.items[k], s.value(from));
            }
        } else {
            ZaCopyBodyPose(sourceBody, sourceMapping, s, targetBody, targetMapping, out,
                           withDescendants);
        }
        if (baseMotion)
            ZaApplyBodyMotionDeltaToTree(t, targetBody, targetMapping, scratch, *base,
                                         deltaType, withDescendants);
    });
}
