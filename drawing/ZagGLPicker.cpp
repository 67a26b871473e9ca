/*
 * Wraps OpenGL selection mode in a begin, draw, end cycle. begin() narrows the projection,
 * nameFor() gives each body drawn an index into records as its name, and end() restores the
 * matrices and passes the buffer to recordHits(), whose flags hits() then reads. Names run on from
 * one pick to the next until reset() is called.
 */
#include "drawing/ZagGLPicker.h"

#include "graphics/ZgGL.h"

#include <cfloat>

ZagGLPicker ZagGlobalGLPicker;

namespace {

constexpr uint32_t kNoName = 0xffffffffu;  // the name at the bottom of the stack

}  // namespace

ZagGLPicker::ZagGLPicker() {
    records.resize(InitialRecords);
    for (float& f : savedProjection)
        f = 0;
}

ZagGLPicker::~ZagGLPicker() = default;

void ZagGLPicker::setRegion(float width, float height) {
    regionWidth = width;
    regionHeight = height;
}

void ZagGLPicker::reset() {
    used = 0;
    records.setSize(0);
    records.resize(InitialRecords);
}

void ZagGLPicker::begin(int x, int y) {
    ZgSetMatrixMode(ZgProjectionMode);
    ZgGetCurrentMatrix(savedProjection);
    selectBuffer_.assign(SelectBufferSize, 0);
    ZgBeginSelection(selectBuffer_.data(), SelectBufferSize);
    ZgInitNames();
    // OpenGL lets a name be loaded only while the stack is not empty, so one entry is pushed that
    // stands for no body.
    ZgPushName(kNoName);
    // The order matters: the pick matrix has to stand left of the saved projection, so that it
    // enlarges the region out of what is already projected.
    ZgLoadIdentity();
    ZgPickMatrix(x, y, regionWidth, regionHeight);
    ZgMultMatrix(savedProjection);
    ZgSetMatrixMode(ZgModelviewMode);
}

void ZagGLPicker::pushAnimation(ZagPickOwner* owner) { animationStack.append(owner); }

void ZagGLPicker::popAnimation() {
    if (animationStack.count > 0)
        animationStack.setSize(animationStack.count - 1);
}

int ZagGLPicker::nameFor(ZagBody* body) {
    if (used >= records.count)
        records.resize(records.count + RecordStep);
    // Taken only after the resize, which may move the storage. With 250 records in use the next
    // name is 250 and the array grows to 275.
    ZagPickRecord& r = records.items[used];
    r.owner = animationStack.count > 0 ? animationStack.items[animationStack.count - 1] : nullptr;
    r.body = body;
    r.depth = FLT_MAX;
    return used++;
}

void ZagGLPicker::end() {
    // A GL error during the pick leaves the buffer's contents in doubt.
    const bool glFailed = ZgCheckGLError();
    const int n = ZgEndSelection();
    ZgSetMatrixMode(ZgProjectionMode);
    ZgLoadMatrix(savedProjection);
    ZgSetMatrixMode(ZgModelviewMode);
    recordHits(selectBuffer_.data(), glFailed ? 0 : n, static_cast<int>(selectBuffer_.size()));
    selectBuffer_.clear();
    selectBuffer_.shrink_to_fit();
}

void ZagGLPicker::recordHits(const uint32_t* buffer, int hitRecords, int bufferSize) {
    records.setSize(used);
    hitFlags.setSizeFill(0, 0);
    hitFlags.setSizeFill(used, 0);
    hitCount = 0;
    int at = 0;
    for (int h = 0; h < hitRecords; ++h) {
        if (at + 3 > bufferSize)
            break;
        const uint32_t names = buffer[at];
        // Depths come as 32-bit integers, so 0x80000000 becomes 0.5; the maximum depth in the
        // entry after it is passed over.
        const float depth = static_cast<float>(buffer[at + 1] * (1.0 / 4294967296.0));
        at += 3;
        for (uint32_t k = 0; k < names && at < bufferSize; ++k, ++at) {
            const uint32_t name = buffer[at];
            if (name == kNoName || name >= static_cast<uint32_t>(used))
                continue;
            ++hitCount;
            hitFlags.items[name] = 1;
            records.items[name].depth = depth;
        }
    }
}

ZtDArray<ZagPickRecord> ZagGLPicker::hits() const {
    ZtDArray<ZagPickRecord> out;
    for (int i = 0; i < hitFlags.count && i < records.count; ++i)
        if (hitFlags.items[i])
            out.append(records.items[i]);
    return out;
}
