/*
 * Turns motions, meaning frames of sysvar values, into motions for another frame rate, another
 * mapping of the same skeleton, or another model. Resampling picks the nearest source frame and
 * conversion between mappings pairs transforms by body and position, so neither needs geometry.
 * Retargeting checks the two models first, then poses the source tree for a frame in a table of
 * global matrices and walks the target tree from the root, solving mapped bodies so that they
 * follow the source body of the same name. Failures are reported through the global error state,
 * and error marks separate what a step added from what was there before.
 */
#include "model/ZaMotionConvert.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaGenericBody.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaSysVarLocks.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "model/ZaAnim.h"
#include "model/ZaBodyObj.h"
#include "model/ZaModel.h"

#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// The value of a sysvar, 0 for an id the frame does not hold.
float valueOf(const ZaFrame& frame, int id) { return frame.hasSysVar(id) ? frame.value(id) : 0.0f; }

// this = a x b (b applied first), in the column-vector convention.
ZtCoordSystem product(const ZtCoordSystem& a, const ZtCoordSystem& b) {
    ZtCoordSystem m;
    // The arguments are swapped on purpose: setConcatenation takes the transform that is applied
    // first as its first argument.
    m.setConcatenation(b, a);
    return m;
}

// How many values a frame of the mapping holds: its sysvar count, raised to
// the highest id its transforms use (a count that was not recounted would
// otherwise drop values), but never above what a document takes.
// Whether the step begun at the mark failed: its newest message is an error
// it added. A failure the step turned into a warning to go on does not
// count (the errors under that warning stay older), nor does an error the
// global state held before the step.
bool failedSince(const ZtErrorMark& mark) {
    // Both tests are needed: without the mark, an old error would count as a failure of this step,
    // and without isError a mere warning would.
    return mark.messageAdded() && ZtGlobalErrorState.isError();
}

int frameSizeFor(const ZaMapping& mapping) {
    // With a count of 10 and transforms that use ids 3 and 14, the result is 14. Ids above
    // ZaMaxSysVarId do not raise it, and a negative count with no positive ids gives 0.
    int n = mapping.numSysVars;
    ZtDArray<int> ids;
    mapping.usedSysVarIds(ids);
    for (int i = 0; i < ids.count; ++i)
        if (ids.items[i] > n && ids.items[i] <= ZaMaxSysVarId)
            n = ids.items[i];
    return n < 0 ? 0 : n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Global matrices of a body tree

void ZaGlobalTransformTable::reset(const ZaModel& model) {
    // The fills append to the table, so it has to be reset before it is filled for another frame.
    // The -1 entries make global() return null for bodies that have not been filled yet.
    transforms.clear();
    indexById.assign(model.bodies.size(), -1);
}

// Null means that the id is out of range or its body was not filled. The pointer leads into the
// table's own storage, so use it before the next fill or reset.
const ZtCoordSystem* ZaGlobalTransformTable::global(int bodyId) const {
    if (bodyId < 0 || static_cast<size_t>(bodyId) >= indexById.size())
        return nullptr;
    const int i = indexById[static_cast<size_t>(bodyId)];
    return i >= 0 ? &transforms[static_cast<size_t>(i)] : nullptr;
}

// Gives parent global x own coordinate system. If the parent is not in the table, as for the body
// a fill starts at, the body's own coordinate system is taken as its global one.
void ZaGlobalTransformTable::childTransform(ZtCoordSystem& out, const ZaGenericBody& body) const {
    body.getCoordSystem(out);
    if (const ZaGenericBody* parent = body.parent())
        if (const ZtCoordSystem* g = global(parent->id()))
            out = product(*g, out);
}

// Shared walk behind fillRest and fillPosed. The callback gets the body's matrix with the parent's
// global already applied and may change it in place; the changed matrix is what gets stored, so
// the children inherit it.
template <class Local>
void ZaGlobalTransformTable::fill(const ZaGenericBody& body, Local local) {
    // Parent before children, each body once, without recursion: a body
    // tree may be as deep as it has bodies.
    ZaForEachInSubtree(&body, [&](const ZaGenericBody* b) {
        ZtCoordSystem m;
        childTransform(m, *b);
        local(*b, m);
        const int id = b->id();
        if (id >= 0 && id <= ZaMaxBodyId) {
            // The table was sized by the number of bodies, but an id may lie beyond that, so the
            // index grows on demand and marks the gap as unfilled.
            if (static_cast<size_t>(id) >= indexById.size())
                indexById.resize(static_cast<size_t>(id) + 1, -1);
            // Taken before the push_back below, so the current size is the position the matrix is
            // about to get. A body whose id is out of range is still stored but cannot be looked
            // up.
            indexById[static_cast<size_t>(id)] = static_cast<int>(transforms.size());
        }
        transforms.push_back(m);
    });
}

void ZaGlobalTransformTable::fillRest(const ZaGenericBody& body) {
    fill(body, [](const ZaGenericBody&, ZtCoordSystem&) {});
}

// The maps are indexed by body id. A body without a map keeps its rest placement relative to its
// parent, yet still moves along with a posed parent.
void ZaGlobalTransformTable::fillPosed(const ZaGenericBody& body,
                                       const std::vector<ZaReadOnlyBodyMapHandle>& maps,
                                       const ZaFrame& frame) {
    fill(body, [&](const ZaGenericBody& b, ZtCoordSystem& m) {
        const int id = b.id();
        if (id < 0 || static_cast<size_t>(id) >= maps.size() ||
            !maps[static_cast<size_t>(id)]->bodyMap)
            return;
        ZtCoordSystem local;
        ZaLocalTransform(local, frame, maps[static_cast<size_t>(id)]);
        // The local transform goes on the right, so it acts in the body's own rest frame: global =
        // parent global x rest x local. ZaRetargetBody composes its matrices in the same order.
        m = product(m, local);
    });
}

// ---------------------------------------------------------------------------
// The retarget context

ZaRetargetTarget::ZaRetargetTarget(const ZaModel& target, const ZaModel& source,
                                   const ZaLockableMapping& targetMapping) {
    // The first source body of each name, in id order (as bodyByName finds
    // it), looked up once instead of a scan per target body.
    std::unordered_map<std::string, const ZaGenericBody*> byName;
    // emplace leaves an existing entry alone, which is what makes the first body of a repeated
    // name win.
    for (const ZaBody* b : source.bodies)
        if (b && !b->name().isNull())
            byName.emplace(b->name().chars(), b);
    // Source bodies are kept as plain pointers indexed by target body id, so the source model must
    // outlive this context. Null marks a target body with no namesake.
    sourceBodies.assign(target.bodies.size(), nullptr);
    for (const ZaBody* b : target.bodies) {
        if (!b || b->name().isNull() || b->id() < 0 ||
            static_cast<size_t>(b->id()) >= sourceBodies.size())
            continue;
        auto it = byName.find(b->name().chars());
        if (it != byName.end())
            sourceBodies[static_cast<size_t>(b->id())] = it->second;
    }
    // A default handle has no body map, which ZaRetargetBody reads as "do not solve this body". It
    // relies on this table having the same length as sourceBodies, since one range check covers
    // both.
    bodyMaps.assign(target.bodies.size(), ZaWritableBodyMapHandle());
    for (ZaUnlockedBodyMap*& map : targetMapping.bodyMaps.items())
        if (map->bodyId >= 0 && static_cast<size_t>(map->bodyId) < bodyMaps.size())
            bodyMaps[static_cast<size_t>(map->bodyId)] =
                ZaWritableBodyMap(map, &targetMapping.sysVarLocks);
    restGlobals.reset(target);
    if (const ZaBody* root = target.body(0))
        restGlobals.fillRest(*root);
}

// ---------------------------------------------------------------------------
// Motion check and resampling

bool ZaBodyHasMotion(int bodyId, const ZaMapping& mapping, const ZaMotion& motion) {
    const ZaUnlockedBodyMap* map = mapping.bodyMap(bodyId);
    if (!map || motion.numFrames() == 0)
        return false;
    ZtDArray<int> ids;
    map->sysVarIds(ids);
    // Values are compared exactly with the first frame, so the slightest change counts as motion,
    // while a pose that is held throughout does not, however far it is from 0. A motion of one
    // frame gives false.
    const ZaFrame& first = *motion.frameAt(0);
    for (int k = 0; k < ids.count; ++k) {
        const float v = valueOf(first, ids.items[k]);
        for (int i = 1; i < motion.numFrames(); ++i)
            if (valueOf(*motion.frameAt(i), ids.items[k]) != v)
                return true;
    }
    return false;
}

// Here a is the frame rate of the target and b that of the source. Frames are picked, not
// interpolated, and are numbered from 1. Having nothing to resample counts as success; false means
// that an error was reported and no frame was inserted.
bool ZaResampleMotion(ZaMotion& target, const ZaMotion& source, float a, float b) {
    // Written as !(x > 0) so that NaN is refused too.
    if (!(a > 0.0f) || !(b > 0.0f) || !std::isfinite(a) || !std::isfinite(b)) {
        ZtError(
            "Cannot resample a motion from %g to %g frames per second: frame rates must be "
            "above 0.",
            static_cast<double>(b), static_cast<double>(a));
        return false;
    }
    // From 30 to 60 frames per second the ratio is 0.5, so target frames 1 and 2 take source frame
    // 1 and frames 3 and 4 take source frame 2. From 60 to 30 it is 2, and target frames 1 and 2
    // take source frames 2 and 4.
    const float ratio = b / a;
    const int last = source.lastFrameId();
    if (source.numFrames() == 0 || last < 1)
        return true;
    // Target frame d stands for source position d x ratio, so a ratio near 0
    // asks for about last / ratio frames: refused before any is made.
    if (!(ratio > 0.0f) || static_cast<double>(last) / static_cast<double>(ratio) >
                               static_cast<double>(ZaMaxFrameId)) {
        ZtError(
            "Resampling a motion of %d frames from %g to %g frames per second would make more "
            "than %d frames.",
            last, static_cast<double>(b), static_cast<double>(a), ZaMaxFrameId);
        return false;
    }
    ZaFrame copy;
    for (int d = 1;; ++d) {
        // Rounded half up; compared before the conversion, which a ratio
        // far above the last id would overflow.
        const float position = static_cast<float>(d) * ratio + 0.5f;
        if (static_cast<double>(position) >= static_cast<double>(last) + 1.0)
            break;
        const int c = static_cast<int>(position);
        // With a small ratio the first positions round to 0, which is before the first usable
        // frame. At 0.25, target frame 1 gives 0.75 and is skipped, and frame 2 gives 1.0 and
        // takes source frame 1.
        if (c < 1)
            continue;
        // A gap in the source's frame ids leaves a matching gap in the target.
        if (const ZaFrame* f = source.findFrame(c)) {
            copy = *f;
            copy.frameId = d;
            target.insertFrame(copy);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Conversion between two mappings of one skeleton

void ZaConvertMotion(ZaMotion& target, const ZaMotion& source,
                     const ZaLockableMapping& sourceMapping,
                     const ZaLockableMapping& targetMapping) {
    const ZtErrorMark mark;
    // Target sysvar id -> the source sysvar ids that feed it, repeats kept.
    std::map<int, std::vector<int>> feeds;
    int size = targetMapping.numSysVars < 0 ? 0 : targetMapping.numSysVars;
    // Maps are paired by body id and their transforms by position in the list. The whole pairing
    // is settled before a frame is converted, so an incompatible pair of mappings leaves the
    // target motion untouched.
    for (ZaUnlockedBodyMap*& b : targetMapping.bodyMaps.items()) {
        const ZaUnlockedBodyMap* a = sourceMapping.bodyMap(b->bodyId);
        if (!a) {
            ZtError("Could not find mapping for body id %d.", b->bodyId);
            break;
        }
        bool match = true;
        // Positions past the end of the target's list have nothing to feed.
        for (int i = 0; i < a->count && i < b->count && match; ++i) {
            int targetId, sourceId;
            // A target transform that is not driven by a single free sysvar has no value to set,
            // so it is passed over without looking at its source partner. Its position still
            // counts, which keeps the later pairs aligned.
            if (!ZaTransformWrapper(b->items[i], &targetMapping.sysVarLocks)
                     .freeSimpleSysVarId(&targetId) ||
                targetId > ZaMaxSysVarId)
                continue;
            // The partner must be of the same kind, translation or not, and must itself come from
            // a free sysvar, or else there is no value to carry over.
            if (a->items[i]->isTranslation() != b->items[i]->isTranslation() ||
                !ZaTransformWrapper(a->items[i], &sourceMapping.sysVarLocks)
                     .freeSimpleSysVarId(&sourceId)) {
                ZtError("The body maps for body %d do not match.", b->bodyId);
                match = false;
                break;
            }
            feeds[targetId].push_back(sourceId);
            // Frames must be large enough for the highest id written below, even if the mapping's
            // own count is lower.
            if (targetId > size)
                size = targetId;
        }
        if (!match)
            break;
    }
    if (mark.errorAdded()) {
        ZtError("Body mappings are incompatible.");
        ZtError("Unable to convert motion.");
        return;
    }

    ZaFrame out(0, size);
    for (int i = 0; i < source.numFrames(); ++i) {
        const ZaFrame& f = *source.frameAt(i);
        // Sysvars that nothing feeds stay 0 in the converted frame.
        out.setAllValues(0.0f);
        for (const auto& feed : feeds) {
            const std::vector<int>& ids = feed.second;
            // Several sources for one target sysvar are averaged, and a repeated source weighs
            // more. If sysvar 3 feeds it twice with 10 and sysvar 5 once with 25, the result is 45
            // / 3 = 15.
            float value = valueOf(f, ids[0]);
            if (ids.size() > 1) {
                for (size_t k = 1; k < ids.size(); ++k)
                    value += valueOf(f, ids[k]);
                value /= static_cast<float>(ids.size());
            }
            out.setValue(feed.first, value);
        }
        out.frameId = f.frameId;
        out.masterTimecode = f.masterTimecode;
        out.masterFraction = f.masterFraction;
        ZaAssignTagList(out.tags, f.tags, true);
        target.insertFrame(out);
    }
}

// ---------------------------------------------------------------------------
// Retargeting

void ZaRetargetBody(ZaFrame& out, const ZaModel& /*sourceModel*/,
                    const ZaGlobalTransformTable& sourcePosed,
                    const ZaGlobalTransformTable& sourceRest, const ZaRetargetTarget& target,
                    const ZaGenericBody& targetBody, const ZtCoordSystem& parentGlobal,
                    bool compareRestPoses, ZaSolveOptions options, float tolerance, float scale) {
    // Top-down through the target's tree, children in order, with an
    // explicit stack: a body and its parent's posed global.
    const ZtErrorMark mark;
    std::vector<std::pair<const ZaGenericBody*, ZtCoordSystem>> pending;
    pending.emplace_back(&targetBody, parentGlobal);
    while (!pending.empty()) {
        const ZaGenericBody& t = *pending.back().first;
        // Copied, not referenced, because pop_back destroys the entry. The body reference above
        // stays valid since the entry holds just a pointer to the body.
        const ZtCoordSystem parent = pending.back().second;
        pending.pop_back();

        const size_t id = static_cast<size_t>(t.id());
        const bool inRange = t.id() >= 0 && id < target.bodyMaps.size();
        const ZaGenericBody* s = inRange ? target.sourceBodies[id] : nullptr;
        const ZaWritableBodyMapHandle map =
            inRange ? target.bodyMaps[id] : ZaWritableBodyMapHandle();
        ZtCoordSystem rest;
        t.getCoordSystem(rest);
        // The frame in which the body's sysvars act: the parent as posed so far, then the body's
        // fixed rest offset.
        const ZtCoordSystem parentRest = product(parent, rest);

        ZtCoordSystem local;
        const ZtCoordSystem* sourceGlobal = s ? sourcePosed.global(s->id()) : nullptr;
        if (map->bodyMap && sourceGlobal) {
            // The scale changes the source's position alone; its orientation is carried over as it
            // is.
            ZtCoordSystem a = *sourceGlobal;
            a.s[12] *= scale;
            a.s[13] *= scale;
            a.s[14] *= scale;
            // B carries the source's rest orientation onto the target's.
            ZtCoordSystem b;
            const ZtCoordSystem* targetRest = target.restGlobals.global(t.id());
            const ZtCoordSystem* sourceRestGlobal = sourceRest.global(s->id());
            if (compareRestPoses && targetRest && sourceRestGlobal) {
                ZtCoordSystem inverse;
                // b is the source's rest orientation seen from the target's. If the source rests
                // at 30 degrees and the target at 10 about one axis, b is 20. A source posed at 50
                // then asks the target for 50 - 20 = 30, so both have turned 20 from rest. The
                // translation is cleared because only the orientations are to be matched here.
                inverse.setRigidInverse(*targetRest);
                b = product(inverse, *sourceRestGlobal);
                b.s[12] = b.s[13] = b.s[14] = 0.0f;
            }
            ZtCoordSystem parentRestInverse, bInverse;
            parentRestInverse.setRigidInverse(parentRest);
            bInverse.setRigidInverse(b);
            // Solves parentRest x local x b = a for local, the transform that the body's sysvars
            // have to produce.
            const ZtCoordSystem desired = product(parentRestInverse, product(a, bInverse));
            if (!ZaSolveFrame(desired, out, map, nullptr, options, tolerance)) {
                ZtError("Couldn't accurately set the position of body %s", t.name().chars());
                // Returning leaves the error as the newest message, which is how the caller
                // notices the failure. Otherwise it is downgraded to a warning, so that
                // failedSince lets the walk go on with the inexact result.
                if (options.failOnMismatch)
                    return;
                ZtGlobalErrorState.message()->setWarning();
            }
        }
        // Read back from the solved frame instead of using the desired matrix, so the children are
        // solved against where this body really ends up. A mapped body without a source
        // counterpart is posed here too, from the values the frame holds.
        if (map->bodyMap)
            ZaLocalTransform(local, out, ZaReadOnlyBodyMap(map->bodyMap));
        const ZtCoordSystem global = product(parentRest, local);
        if (failedSince(mark))
            return;
        // Pushed in reverse because the stack is last in, first out: child 0 and its whole subtree
        // are handled before child 1.
        for (int i = t.numChildren() - 1; i >= 0; --i)
            if (const ZaGenericBody* child = t.child(i))
                pending.emplace_back(child, global);
    }
}

namespace {

// The checks before retargeting, source body map by body map; false after
// an error (warnings let it go on).
bool checkRetarget(const ZaModel& sourceModel, const ZaMapping& sourceMapping,
                   const ZaMotion& sourceMotion, const ZaModel& targetModel,
                   const ZaLockableMapping& targetMapping, float scale, bool compareRestPoses,
                   bool onlyBodiesWithMotion, float tolerance, bool missingAsWarnings) {
    for (ZaUnlockedBodyMap*& m : sourceMapping.bodyMaps.items()) {
        const int id = m->bodyId;
        if (id < 0 || static_cast<size_t>(id) >= sourceModel.bodies.size()) {
            ZtError(
                "The source dof specifies a body id (%d) that doesn't exist in the source "
                "model.",
                id);
            return false;
        }
        const ZaBody* source = sourceModel.body(id);
        if (!source)
            continue;
        const char* name = source->name().isNull() ? "" : source->name().chars();
        // A source body without a name cannot be matched, so it is treated as missing from the
        // target.
        const ZaBody* t = source->name().isNull() ? nullptr : targetModel.bodyByName(name);
        // Asked only when it decides something: it scans every frame.
        auto moves = [&] { return ZaBodyHasMotion(id, sourceMapping, sourceMotion); };
        if (!t) {
            // A body that does not move loses nothing by being absent, so it is passed over when
            // motion is the criterion.
            if (onlyBodiesWithMotion && !moves())
                continue;
            ZtStr text("Body ");
            text += name;
            text += onlyBodiesWithMotion ? " has motion in the source " : " exists in the source ";
            text += "but does not exist in the target.";
            if (missingAsWarnings) {
                ZtAddWarning(text);
                continue;
            }
            ZtAddError(text);
            return false;
        }
        // Unlike a missing body, a missing map is an error even with missingAsWarnings. A
        // motionless body is let through if onlyBodiesWithMotion is set, but its rest position is
        // still checked below.
        if (!targetMapping.bodyMap(t->id()) && !(onlyBodiesWithMotion && !moves())) {
            ZtStr text("Body ");
            text += name;
            text +=
                onlyBodiesWithMotion ? " has motion in the source " : " is mapped in the source ";
            text += "but is not mapped in the target.";
            ZtAddError(text);
            return false;
        }
        if (compareRestPoses) {
            ZtCoordSystem g;
            ZaRestWorldMatrix(g, *source);
            // Only origins are compared, after scaling the source. A source origin at height 100
            // with scale 0.01 becomes 1, so a target at 1.005 passes with a tolerance of 0.01.
            const ZtPoint ps = g.translation() * scale;
            ZaRestWorldMatrix(g, *t);
            const ZtPoint pt = g.translation();
            if ((pt - ps).length() > tolerance) {
                ZtOSStream os;
                os << "The source body has a global position of " << ps
                   << ", but the target body has a global position of " << pt << "\n";
                ZtAddError(os.str());
                ZtStr text("The origin of body ");
                text += name;
                text += " is not in the same position in the source and target models.";
                ZtAddError(text);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Runs the checks, builds what is the same for every frame, then solves frame by frame. Failure
// shows in the global error state alone; if a later frame fails, the frames inserted before it
// stay in the target.
void ZaRetargetMotion(ZaMotion& target, const ZaModel& sourceModel, const ZaMapping& sourceMapping,
                      const ZaMotion& sourceMotion, const ZaModel& targetModel,
                      const ZaLockableMapping& targetMapping, float scale, bool compareRestPoses,
                      bool onlyBodiesWithMotion, ZaSolveOptions options, float tolerance,
                      bool missingAsWarnings) {
    if (!checkRetarget(sourceModel, sourceMapping, sourceMotion, targetModel, targetMapping, scale,
                       compareRestPoses, onlyBodiesWithMotion, tolerance, missingAsWarnings))
        return;
    // Both trees start at their reference body; a model without one has no
    // tree to pose.
    const ZaBody* sourceRoot = sourceModel.body(0);
    const ZaBody* targetRoot = targetModel.body(0);
    if (!sourceRoot || !targetRoot) {
        ZtError("The %s model has no reference body (id 0).", sourceRoot ? "target" : "source");
        return;
    }

    ZaGlobalTransformTable sourceRest;
    sourceRest.reset(sourceModel);
    sourceRest.fillRest(*sourceRoot);
    ZaRetargetTarget context(targetModel, sourceModel, targetMapping);
    if (onlyBodiesWithMotion) {
        // A leaf whose source body does not move is not solved: its sysvars
        // stay 0.
        for (const ZaBody* t : targetModel.bodies) {
            if (!t || t->id() < 0 || static_cast<size_t>(t->id()) >= context.bodyMaps.size())
                continue;
            const size_t id = static_cast<size_t>(t->id());
            const ZaGenericBody* s = context.sourceBodies[id];
            // Only leaves are dropped, since the children of any other body are solved against its
            // posed position. Clearing the handle also keeps the leaf at its rest placement
            // relative to its parent.
            if (context.bodyMaps[id]->bodyMap && t->numChildren() == 0 && s &&
                !ZaBodyHasMotion(s->id(), sourceMapping, sourceMotion))
                context.bodyMaps[id] = ZaWritableBodyMapHandle();
        }
    }
    // Indexed by body id as fillPosed expects; unmapped bodies keep an empty handle and so stay at
    // rest.
    std::vector<ZaReadOnlyBodyMapHandle> sourceMaps(sourceModel.bodies.size());
    for (ZaUnlockedBodyMap*& map : sourceMapping.bodyMaps.items())
        if (map->bodyId >= 0 && static_cast<size_t>(map->bodyId) < sourceMaps.size())
            sourceMaps[static_cast<size_t>(map->bodyId)] = ZaReadOnlyBodyMap(map);

    const int size = frameSizeFor(targetMapping);
    ZaGlobalTransformTable sourcePosed;
    for (int i = 0; i < sourceMotion.numFrames(); ++i) {
        const ZaFrame& f = *sourceMotion.frameAt(i);
        // A new frame for each pass, so no solved values carry over from the previous one.
        ZaFrame out(f.frameId, size);
        // Set anew for each frame, so that messages from earlier frames, such as solver warnings,
        // do not stop this one.
        const ZtErrorMark mark;
        sourcePosed.reset(sourceModel);
        sourcePosed.fillPosed(*sourceRoot, sourceMaps, f);
        // The root has no parent, so the walk starts from a default coordinate system.
        ZaRetargetBody(out, sourceModel, sourcePosed, sourceRest, context, *targetRoot,
                       ZtCoordSystem(), compareRestPoses, options, tolerance, scale);
        // Checked before the insertion, so a frame that was solved only in part does not reach the
        // target.
        if (failedSince(mark)) {
            ZtError("Could not convert frame %d", f.frameId);
            return;
        }
        out.masterTimecode = f.masterTimecode;
        out.masterFraction = f.masterFraction;
        ZaAssignTagList(out.tags, f.tags, true);
        target.insertFrame(out);
    }
}
