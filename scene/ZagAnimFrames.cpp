// Frame numbers of the animated model: the index from frame numbers to
// stored frames (with the hold rule), the lookups built on it, the current
// frame and how children follow it, numbers across the tree, and the
// motion groups that save and restore a tree's frame sets.
//
// The index: entry n-1 holds the position in the frame set of the frame
// shown at number n (the stored frame of that number, else the last stored
// one before it), -1 before the first; its size is the last stored number.
// Frames 3, 5, 9 give -1 -1 0 0 1 1 1 1 2.
#include "scene/ZagAnim.h"

#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaMotionGroup.h"

#include <algorithm>

void ZagAnim::rebuildFrameIndex() {
    if (!frames_ || frames_->numFrames() == 0) {
        frameIndex.setSize(0);
        return;
    }
    // Frames numbered below 1 have no entry.
    int last = std::max(frames_->lastFrameId(), 0);
    // Emptied first: a shorter index would keep the old entries.
    frameIndex.setSize(0);
    frameIndex.setSizeFill(last, -1);
    for (int i = 0; i < frames_->numFrames(); ++i) {
        int n = frames_->frameAt(i)->frameId;
        if (n >= 1 && n <= last)
            frameIndex.items[n - 1] = i;
    }
    int carried = -1;
    for (int k = 0; k < frameIndex.count; ++k) {
        if (frameIndex.items[k] == -1)
            frameIndex.items[k] = carried;
        else
            carried = frameIndex.items[k];
    }
}

ZaFrame* ZagAnim::frameByNumber(int n) const {
    if (!frames_ || n <= 0 || n > frameIndex.count)
        return nullptr;
    int i = frameIndex.items[n - 1];
    if (i < 0 || i >= frames_->numFrames())
        return nullptr;
    ZaFrame* frame = frames_->frameAt(i);
    return frame->frameId == n ? frame : nullptr;
}

// The id of the frame at a position the index gave, -1 when the frame set
// changed under the index.
static int frameIdAt(const ZaMotion* frames, int i) {
    return i >= 0 && i < frames->numFrames() ? frames->frameAt(i)->frameId : -1;
}

int ZagAnim::nextStoredFrame(int n) const {
    if (!frames_ || frames_->numFrames() < firstFrameNumber)
        return -1;
    if (n < firstFrameNumber)
        n = firstFrameNumber - 1;
    if (n >= frameIndex.count)
        return -1;
    return frameIdAt(frames_, n <= 0 ? 0 : frameIndex.items[n - 1] + 1);
}

int ZagAnim::previousStoredFrame(int n) const {
    if (!frames_ || frames_->numFrames() < firstFrameNumber)
        return -1;
    int first = firstStoredFrame();
    if (first == -1 || first >= n || n < 2)
        return -1;
    if (frameIndex.count < firstFrameNumber)
        return -1;
    if (n > frameIndex.count)
        return frameIndex.count;
    int id = frameIdAt(frames_, frameIndex.items[n - 2]);
    return id < firstFrameNumber ? -1 : id;
}

int ZagAnim::firstStoredFrame() const { return nextStoredFrame(firstFrameNumber - 1); }

int ZagAnim::lastFrameNumber() const {
    return frameIndex.count < firstFrameNumber ? -1 : frameIndex.count;
}

bool ZagAnim::hasEnoughFrames() const {
    return frames_ && frames_->numFrames() >= firstFrameNumber;
}

void ZagAnim::updateFrameRate() {
    if (!frames_) {
        frameRate = -1;
        return;
    }
    float rate = 0;
    if (frames_->frameRate(&rate) && rate >= MinFrameRate)
        frameRate = rate;
}

ZaFrame* ZagAnim::currentFrameValues(bool exactOnly) const {
    int n = currentFrame();
    ZaFrame* f = frameByNumber(n);
    if (f || exactOnly || frameLookupMode != 1)
        return f;
    if (!frames_)
        return nullptr;
    int first = firstStoredFrame();
    if (first == -1 || first > n)
        return nullptr;
    return frameByNumber(previousStoredFrame(n));
}

bool ZagAnim::setCurrentFrame(int n) {
    *currentFrameRef = n;
    for (ZagAnim* child : children)
        child->followParentFrame();
    return true;
}

bool ZagAnim::followParentFrame() {
    int p = parentAnim ? parentAnim->currentFrame() : 0;
    int n = p < 1 ? -1 : p - frameOffset;
    if (n < 1)
        n = -1;
    return setCurrentFrame(n);
}

void ZagAnim::setFrameOffset(int offset) {
    frameOffset = offset;
    if (parentAnim)
        followParentFrame();
}

// --- Frame numbers across the tree

namespace {

int offsetSum(const ZagAnim* ancestor, const ZagAnim* a) {
    int sum = 0;
    for (const ZagAnim* p = a; p && p != ancestor; p = p->parentAnim)
        sum += p->frameOffset;
    return sum;
}

}  // namespace

int ZagAnim::frameInAncestor(const ZagAnim* ancestor, const ZagAnim* a, int n) {
    return n + offsetSum(ancestor, a);
}

int ZagAnim::frameInDescendant(const ZagAnim* ancestor, const ZagAnim* a, int n) {
    return n - offsetSum(ancestor, a);
}

int ZagAnim::frameBetween(const ZagAnim* ancestor, const ZagAnim* a, int n, const ZagAnim* b) {
    return n + offsetSum(ancestor, a) - offsetSum(ancestor, b);
}

float ZagAnim::frameInAncestorF(const ZagAnim* ancestor, const ZagAnim* a, float x) {
    return x + static_cast<float>(offsetSum(ancestor, a));
}

float ZagAnim::frameInDescendantF(const ZagAnim* ancestor, const ZagAnim* a, float x) {
    return x - static_cast<float>(offsetSum(ancestor, a));
}

float ZagAnim::frameBetweenF(const ZagAnim* ancestor, const ZagAnim* a, const ZagAnim* b, float x) {
    return x + static_cast<float>(offsetSum(ancestor, a) - offsetSum(ancestor, b));
}

// Each step down subtracts the offset of the animation entered, so the
// result is frameInDescendant(root, target, n) for any target below root.
int ZagAnim::frameInDescendantSearch(const ZagAnim* root, const ZagAnim* target, int n) {
    if (root == target)
        return n;
    for (const ZagAnim* child : root->children) {
        int found = frameInDescendantSearch(child, target, n - child->frameOffset);
        if (found != -1)
            return found;
    }
    return -1;
}

// --- Motion groups (sub-group i belongs to child i; a group with fewer
// sub-groups than children leaves the rest alone)

void ZagAnim::assignFrames(const ZaMotionGroup& group) {
    for (size_t i = 0; i < children.size() && static_cast<int>(i) < group.subGroups.count; ++i)
        children[i]->assignFrames(*group.subGroups.items[i].group);
    if (frames_ && group.motion) {
        *frames_ = *group.motion;
        rebuildFrameIndex();
    }
}

void ZagAnim::restoreFrame(const ZaMotionGroup& group, int savedId, int n) {
    for (size_t i = 0; i < children.size() && static_cast<int>(i) < group.subGroups.count; ++i) {
        int shift = children[i]->frameOffset;
        children[i]->restoreFrame(*group.subGroups.items[i].group, savedId - shift, n - shift);
    }
    if (!frames_ || !group.motion || !isStoredFrame(n))
        return;
    const ZaFrame* saved = group.motion->findFrame(savedId);
    if (saved && frames_->findFrame(saved->frameId))
        frames_->setFrame(*saved);
}

bool ZagAnim::frameEquals(const ZaMotionGroup& group, int savedId, int n) const {
    for (size_t i = 0; i < children.size() && static_cast<int>(i) < group.subGroups.count; ++i) {
        int shift = children[i]->frameOffset;
        if (!children[i]->frameEquals(*group.subGroups.items[i].group, savedId - shift, n - shift))
            return false;
    }
    if (!frames_)
        return true;
    const ZaFrame* saved = group.motion ? group.motion->findFrame(savedId) : nullptr;
    if (!saved)
        return !isStoredFrame(n);
    const ZaFrame* current = frameByNumber(n);
    return current && *current == *saved;
}

bool ZagAnim::isComplete() const {
    if (model_ && bodyMaps_ && frames_)
        return true;
    for (const ZagAnim* child : children)
        if (child->isComplete())
            return true;
    return false;
}
