// Motions moved across frame rates, mappings and models: resampling at
// another frame rate; conversion from one mapping of a skeleton to another
// mapping of the same skeleton, by pairing the transforms of their body
// maps; retargeting from a source model and mapping to a different target
// model and mapping, bodies matched by name, every target body solved so
// that its global matrix follows its source body, top-down through the
// target's hierarchy. Also the table of global matrices of a body tree that
// retargeting keeps.
//
// Conversion and retargeting report through the global error state and
// judge each step by what it added there (ZtErrorMark), as the readers do:
// an error the state held before the call changes nothing. A step that
// turns its own failure into a warning (a body solved less accurately than
// asked, a body missing in the target when that is allowed) goes on.
// Frames go into the target motion by its sorted insert; nothing already in
// it is removed.
#pragma once

#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrameSolver.h"

#include <vector>

class ZaFrame;
class ZaGenericBody;
class ZaLockableMapping;
class ZaMapping;
class ZaModel;
class ZaMotion;
class ZtCoordSystem;

// --- [SECTION] Global matrices of a body tree

// The global matrices of the bodies of a tree, parent before children.
class ZaGlobalTransformTable {
public:
    std::vector<ZtCoordSystem> transforms;  // in fill order
    std::vector<int> indexById;             // body id -> entry in transforms, -1 for none

    // Empties the table and sizes the index to the model's body count, -1
    // throughout (the storage is kept for the next fill).
    void reset(const ZaModel& model);
    // Appends the rest globals of the body and its descendants: each body's
    // rest coordinate system inside its parent's stored global.
    void fillRest(const ZaGenericBody& body);
    // The same posed: a body with a body map in maps (by body id) gets its
    // local matrix for the frame on the right.
    void fillPosed(const ZaGenericBody& body, const std::vector<ZaReadOnlyBodyMapHandle>& maps,
                   const ZaFrame& frame);
    // The body's rest coordinate system inside its parent's stored global
    // (alone for a body without a parent or whose parent is not stored).
    void childTransform(ZtCoordSystem& out, const ZaGenericBody& body) const;
    void append(const ZtCoordSystem& m) { transforms.push_back(m); }
    // The stored global of a body id, null when it has none.
    const ZtCoordSystem* global(int bodyId) const;

private:
    template <class Local>
    void fill(const ZaGenericBody& body, Local local);
};

// --- [SECTION] What retargeting needs of the target side

class ZaRetargetTarget {
public:
    // By target body id: the source body of the same name, or null.
    std::vector<const ZaGenericBody*> sourceBodies;
    // By target body id: the target mapping's body map with its locks, or
    // an empty handle.
    std::vector<ZaWritableBodyMapHandle> bodyMaps;
    ZaGlobalTransformTable restGlobals;  // the target model's rest globals

    ZaRetargetTarget(const ZaModel& target, const ZaModel& source,
                     const ZaLockableMapping& targetMapping);
};

// --- [SECTION] Operations

// Whether the mapping has a body map for the id whose sysvars change over
// the motion's frames (a value that differs from the first frame's).
bool ZaBodyHasMotion(int bodyId, const ZaMapping& mapping, const ZaMotion& motion);

// Target frame d (from 1) is a copy of the source frame nearest the same
// time: the source frame with id round(d x b / a), when stored, with a the
// target's frame rate and b the source's. Rates of 0 or below (or not
// numbers) and rates that would make more than ZaMaxFrameId frames are
// refused with an error and false; nothing is added then.
bool ZaResampleMotion(ZaMotion& target, const ZaMotion& source, float a, float b);

// Rewrites the source motion, driven through the source mapping, into the
// sysvars of the target mapping of the same skeleton: transforms pair by
// position in each body map; a target sysvar fed by several source sysvars
// gets their mean, one fed by none stays 0. Locked target sysvars are left
// out; a locked source sysvar cannot feed one.
void ZaConvertMotion(ZaMotion& target, const ZaMotion& source,
                     const ZaLockableMapping& sourceMapping,
                     const ZaLockableMapping& targetMapping);

// Solves the target body and its descendants into out for the posed source
// globals of one frame; parentGlobal is the target body's parent's posed
// global.
void ZaRetargetBody(ZaFrame& out, const ZaModel& sourceModel,
                    const ZaGlobalTransformTable& sourcePosed,
                    const ZaGlobalTransformTable& sourceRest, const ZaRetargetTarget& target,
                    const ZaGenericBody& targetBody, const ZtCoordSystem& parentGlobal,
                    bool compareRestPoses, ZaSolveOptions options, float tolerance, float scale);

// Transfers the source motion onto the target model and mapping, frame by
// frame. Checks first that the source mapping's bodies exist in the source
// model and, by name, in the target model and mapping (missing target
// bodies as warnings when asked), and with compareRestPoses that their
// origins lie at the same places (source scaled by scale).
// onlyBodiesWithMotion overlooks bodies that do not move.
void ZaRetargetMotion(ZaMotion& target, const ZaModel& sourceModel, const ZaMapping& sourceMapping,
                      const ZaMotion& sourceMotion, const ZaModel& targetModel,
                      const ZaLockableMapping& targetMapping, float scale, bool compareRestPoses,
                      bool onlyBodiesWithMotion, ZaSolveOptions options, float tolerance,
                      bool missingAsWarnings);
