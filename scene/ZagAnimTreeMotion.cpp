// Motion editing over an animation tree: an animation and all its child
// animations edited in step, each child on its parent's frame numbers
// shifted by its frame offset. A motion spliced into itself or into another
// tree's with a cross-fade, a stretch retimed into another motion, the
// frame sets of a tree saved into a motion group, and a motion shifted so
// that it continues from where another frame left off.
//
// A frame set is only ever replaced by a finished result: a cancel or a
// frame set too short for the range leaves it as it was.
#include "scene/ZagAnim.h"

#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaMotionGroup.h"
#include "drawing/ZagBody.h"
#include "model/ZaAnim.h"
#include "scene/ZagMotionEditRecord.h"
#include "scene/ZagRangeFinder.h"

#include <memory>

namespace {

bool hasMaster(const ZaMotion* motion) { return motion && motion->hasNamedTimecode("master"); }

const ZaMapping& mappingOf(const ZaLockableMapping* mapping) {
    static const ZaMapping none;
    return mapping ? static_cast<const ZaMapping&>(*mapping) : none;
}

// The cross-fade of first into second into a motion that keeps first's
// properties; null when the callback cancelled.
std::unique_ptr<ZaMotion> spliced(const ZaMotion& first, int start, int end, const ZaMotion& second,
                                  int resume, const ZaLockableMapping* mapping,
                                  ZagAnim::MotionProgress callback, ZagAnim* anim, void* data,
                                  const ZtInterpCurve* weights) {
    auto out = std::make_unique<ZaMotion>(first);
    out->clear();
    if (!ZagAnim::crossFadeMotions(first, start, end, second, resume, mappingOf(mapping), *out,
                                   callback, anim, data, weights))
        return nullptr;
    return out;
}

// The retimers call back with the record they run on; this carries the
// animation and the caller's callback to it.
struct RetimeAdapter {
    ZagAnim* anim;
    ZagAnim::MotionProgress callback;
    void* data;

    static bool call(ZaAnim&, ZaMotion& target, void* self, int frameId) {
        auto* a = static_cast<RetimeAdapter*>(self);
        return !a->callback || a->callback(a->anim, target, a->data, frameId);
    }
};

// A retiming record on the animation's mapping and frame set.
struct Retiming {
    ZaAnim record;
    RetimeAdapter adapter;

    Retiming(ZagAnim* anim, ZagAnim::MotionProgress callback, void* data)
        : adapter{anim, callback, data} {
        record.setMapping(anim->bodyMaps());
        record.motion = anim->frames();
    }
};

}  // namespace

// --- Cut and blend

bool ZagAnim::cutAndBlend(int start, int end, int resume, MotionProgress callback, void* data,
                          const ZtInterpCurve* weights, ZtList<ZagMotionEditRecord>* records) {
    const int last = lastFrameNumber();
    if (frames_ && last >= end && last >= end + resume - start) {
        std::unique_ptr<ZaMotion> result = spliced(*frames_, start, end, *frames_, resume,
                                                   bodyMaps_, callback, this, data, weights);
        if (!result)
            return false;
        if (records) {
            const bool master = hasMaster(frames_);
            records->append(
                {this, start, end, master, this, resume, end + resume - start, master, this});
        }
        *frames_ = *result;
        rebuildFrameIndex();
    }
    for (ZagAnim* child : children) {
        const int o = child->frameOffset;
        if (!child->cutAndBlend(start - o, end - o, resume - o, callback, data, weights, records))
            return false;
    }
    return true;
}

static bool longEnough(const ZagAnim* anim) {
    const ZaMotion* f = anim ? anim->frames() : nullptr;
    return f && f->numFrames() != 0 && f->numFrames() >= anim->firstFrameNumber;
}

bool ZagAnim::blendTrees(ZagAnim* result, int start, int length, ZagAnim* second, int resume,
                         MotionProgress callback, void* data, const ZtInterpCurve* weights,
                         ZtList<ZagMotionEditRecord>* records) {
    if (!result || !second)
        return true;
    const int end = start + length - 1;
    if (longEnough(this) && longEnough(second) && lastFrameNumber() >= end &&
        second->lastFrameNumber() >= length + resume - 1) {
        std::unique_ptr<ZaMotion> blended = spliced(*frames_, start, end, *second->frames_, resume,
                                                    bodyMaps_, callback, this, data, weights);
        if (!blended)
            return false;
        if (result->frames_) {
            *result->frames_ = *blended;
        } else {
            // The new frame set stays with the animation that shows it.
            result->createdFrames = std::move(blended);
            result->frames_ = result->createdFrames.get();
        }
        result->rebuildFrameIndex();
        if (records)
            records->append({this, start, end, hasMaster(frames_), second, resume,
                             end + resume - start, hasMaster(second->frames_), result});
    }
    // The three trees are walked as far as all three have children.
    const size_t n =
        std::min(children.size(), std::min(result->children.size(), second->children.size()));
    for (size_t i = 0; i < n; ++i) {
        const int o = children[i]->frameOffset;
        const int p = second->children[i]->frameOffset;
        if (!children[i]->blendTrees(result->children[i], start - o, length, second->children[i],
                                     resume - p, callback, data, weights, records))
            return false;
    }
    return true;
}

// --- Retiming into another motion

bool ZagAnim::retimeLinear(int start, int end, ZaMotion* target, const ZtInterpCurve* weights,
                           MotionProgress callback, float count, void* data) {
    if (!target)
        return false;
    Retiming r(this, callback, data);
    return r.record.retimeLinear(start, end, *target, weights, RetimeAdapter::call, &r.adapter,
                                 count);
}

bool ZagAnim::retime(int start, int end, int count, ZaMotion* target, const ZtInterpCurve* weights,
                     MotionProgress callback, void* data) {
    if (!target)
        return false;
    Retiming r(this, callback, data);
    return r.record.retime(start, end, count, *target, weights, RetimeAdapter::call, &r.adapter);
}

bool ZagAnim::retimeWithSpeeds(int start, int end, int count, ZaMotion* target,
                               MotionProgress callback, float startSpeed, float endSpeed,
                               void* data) {
    if (!target)
        return false;
    Retiming r(this, callback, data);
    return r.record.retimeWithSpeeds(start, end, count, *target, RetimeAdapter::call, startSpeed,
                                     endSpeed, &r.adapter);
}

// --- Saving a tree into a motion group

void ZagAnim::saveMotions(ZaMotionGroup& group) {
    for (size_t i = 0; i < children.size(); ++i) {
        if (group.subGroups.count < static_cast<int>(i) + 1)
            group.subGroups.resize(group.subGroups.count + 10);
        children[i]->saveMotions(*group.subGroups.items[i].group);
    }
    group.subGroups.resize(static_cast<int>(children.size()));
    if (frames_)
        group.setMotion(*frames_);
    else
        group.clearMotion();
}

void ZagAnim::saveFrameAt(ZaMotionGroup& group, int frame) {
    for (size_t i = 0; i < children.size(); ++i) {
        if (group.subGroups.count < static_cast<int>(i) + 1)
            group.subGroups.resize(group.subGroups.count + 10);
        children[i]->saveFrameAt(*group.subGroups.items[i].group, frame - children[i]->frameOffset);
    }
    group.subGroups.resize(static_cast<int>(children.size()));
    if (!frames_) {
        group.clearMotion();
        return;
    }
    ZaMotion one;
    if (const ZaFrame* f = frames_->findFrame(frame))
        one.appendFrame(*f);
    group.setMotion(one);
}

// --- Offsets and joins

void ZagAnim::offsetGroupMotions(ZaMotionGroup& group, int from, int to, int frameA, int frameB,
                                 ZagAxisMask axes, ZagAnim* anim, ZagBody* body) {
    ZtPoint pa, pb;
    if (body) {
        ZagAnim* a = anim ? anim : this;
        const int o = frameInAncestor(this, a, 0);
        ZtCoordSystem ma, mb, toThis;
        bodyRootMatrix(ma, a->frameByNumber(frameA - o), a->bodyMaps_, body);
        bodyRootMatrix(mb, a->frameByNumber(frameB - o), a->bodyMaps_, body);
        relativeCurrentMatrix(this, toThis, a);
        ZtCoordSystem::transformPoint(pa, ma.translation(), toThis);
        ZtCoordSystem::transformPoint(pb, mb.translation(), toThis);
    } else {
        ZtList<ZagBody*> bodies;
        ZtList<ZagAnim*> anims;
        collectTopMoversInTree(bodies, anims);
        bool okA = false, okB = false;
        averageCentreAtFrame(pa, anims, bodies, frameA, okA);
        averageCentreAtFrame(pb, anims, bodies, frameB, okB);
        if (!okA || !okB)
            return;
    }
    ZtCoordSystem m;
    m.setTranslation(maskAxes(pb - pa, axes));
    ZaMotionGroup saved;
    saveMotions(saved);
    assignFrames(group);
    transformRootMoversInTree(m, from, to);
    saveMotions(group);
    assignFrames(saved);
}

bool ZagAnim::joinWithOffset(ZaMotionGroup& out, int start, int end, int resume, ZagAxisMask axes,
                             MotionProgress callback, void* data, const ZtInterpCurve* weights,
                             ZagAnim* anim, ZagBody* body, ZtList<ZagMotionEditRecord>* records) {
    ZaMotionGroup backup;
    saveMotions(backup);
    ZaMotionGroup work(backup);
    const int last = ZagDefaultRangeFinder().lastFrameInTree(*this);
    offsetGroupMotions(work, resume, last, resume, start, axes, anim, body);
    assignFrames(work);
    const bool r = cutAndBlend(start, end, resume, callback, data, weights, records);
    saveMotions(out);
    assignFrames(backup);
    return r;
}
