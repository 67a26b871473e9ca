// The per-body entries of the animated model: built from the model's body
// array, re-synchronised after body edits so that every surviving body
// keeps its marks, overrides and attachments.
#include "scene/ZagAnim.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"

namespace {

// The id of the last body of the model's array, -1 without one.
int lastBodyId(const ZagModel& model) {
    for (int i = model.bodies.count - 1; i >= 0; --i)
        if (model.bodies.items[i])
            return i;
    return -1;
}

// The number of bodies the array holds (the root included).
int bodiesHeld(const ZagModel& model) {
    int n = 0;
    for (int i = 0; i < model.bodies.count; ++i)
        if (model.bodies.items[i])
            ++n;
    return n;
}

}  // namespace

int ZagAnim::bodyEntryIndex(int bodyId) const {
    if (bodyId < 0 || bodyId >= bodyIndex.count)
        return -1;
    int j = bodyIndex.items[bodyId];
    return j >= 0 && j < bodyData.count ? j : -1;
}

ZagAnimBodyData_t* ZagAnim::bodyEntry(int bodyId) {
    int j = bodyEntryIndex(bodyId);
    return j < 0 ? nullptr : &bodyData.items[j];
}

const ZagAnimBodyData_t* ZagAnim::bodyEntry(int bodyId) const {
    int j = bodyEntryIndex(bodyId);
    return j < 0 ? nullptr : &bodyData.items[j];
}

// The entries are counted from the body array itself rather than from the
// model's body count, which a model may keep out of step with its array.
void ZagAnim::rebuildBodyTable() {
    bodyData.setSize(0);
    bodyIndex.setSize(0);
    if (!model_ || model_->bodies.count == 0)
        return;
    bodyData.resize(bodiesHeld(*model_));
    bodyIndex.setSizeFill(lastBodyId(*model_) + 1, -1);
    int j = 0;
    for (int i = 0; i < model_->bodies.count; ++i) {
        if (!model_->bodies.items[i])
            continue;
        bodyData.items[j].bodyId = model_->bodies.items[i]->id();
        bodyIndex.items[i] = j++;
    }
}

void ZagAnim::syncBodyTable() {
    if (!model_ || model_->bodies.count == 0) {
        bodyData.setSize(0);
        bodyIndex.setSize(0);
        return;
    }
    ZtDArray<ZagAnimBodyData_t> entries;
    entries.resize(bodiesHeld(*model_));
    ZtDArray<int> index;
    index.setSizeFill(lastBodyId(*model_) + 1, -1);
    int j = 0;
    for (int i = 0; i < model_->bodies.count; ++i) {
        const ZagBody* body = model_->bodies.items[i];
        if (!body)
            continue;
        int k = 0;
        while (k < bodyData.count && bodyData.items[k].bodyId != body->id())
            ++k;
        if (k < bodyData.count)
            entries.items[j] = bodyData.items[k];
        else
            entries.items[j].bodyId = i;
        index.items[i] = j++;
    }
    bodyData = entries;
    bodyIndex = index;
}

void ZagAnim::deleteBody(int bodyId) {
    if (!model_)
        return;
    model_->deleteBody(bodyId);
    syncBodyTable();
}

ZagBody* ZagAnim::addBody(ZagBody* parent, int bodyId) {
    if (!model_)
        return nullptr;
    ZagBody* body = model_->addBody(parent, bodyId);
    syncBodyTable();
    return body;
}

void ZagAnim::changeBodyId(int oldId, int newId) {
    if (!model_)
        return;
    model_->changeBodyId(oldId, newId);
    auto renumber = [oldId, newId](const ZtList<ZagDrawable*>& list) {
        for (ZagDrawable* d : list.items())
            if (d->bodyId == oldId)
                d->bodyId = newId;
    };
    for (int i = 0; i < bodyData.count; ++i) {
        ZagAnimBodyData_t& entry = bodyData.items[i];
        renumber(entry.drawables);
        renumber(entry.attachmentDrawables);
        if (entry.bodyId == oldId)
            entry.bodyId = newId;
    }
    syncBodyTable();
}

void ZagAnim::copyStateFrom(const ZagAnim& other) {
    hidden = other.hidden;
    name = other.name;
    model_ = other.model_;
    bodyMaps_ = other.bodyMaps_;
    frames_ = other.frames_;
    transform = other.transform;
    display = other.display;
    *currentFrameRef = other.currentFrame();
    axesLabels = other.axesLabels;
    highlightedAxesShown = other.highlightedAxesShown;
    depthBias = other.depthBias;
    occluderOnly = other.occluderOnly;
    overlayPass = other.overlayPass;
    frameLookupMode = other.frameLookupMode;
    anim = nullptr;
    bodyId = -1;
    if (model_)
        rebuildBodyTable();
}
