// Stored frames over an animation and its child animations, asked of a
// default range finder in this animation's numbering.
#include "scene/ZagAnim.h"

#include "scene/ZagRangeFinder.h"

#include <algorithm>

int ZagAnim::firstFrameInTree() const { return ZagDefaultRangeFinder().firstFrameInTree(*this); }

int ZagAnim::lastFrameInTree() const { return ZagDefaultRangeFinder().lastFrameInTree(*this); }

bool ZagAnim::isFrameInTree(int n) const { return ZagDefaultRangeFinder().isFrameInTree(*this, n); }

int ZagAnim::previousFrameInTree(int n) const {
    return ZagDefaultRangeFinder().previousFrameInTree(*this, n);
}

int ZagAnim::advanceFrames(int n, int count) const {
    return ZagDefaultRangeFinder().advanceFrames(*this, n, count);
}

int ZagAnim::nearestFrameInTree(int n, int direction) const {
    return ZagDefaultRangeFinder().nearestFrameInTree(*this, n, direction);
}

// A null animation gives -1, the same answer as finding no frame.
int ZagAnim::nearestFrame(const ZagAnim* a, int n, int direction) {
    return a ? ZagDefaultRangeFinder().nearestFrame(*a, n, direction) : -1;
}

// Counts the stored frames of the tree from a to b, both ends included, by stepping the finder one
// frame at a time. A tree without frames gives 0 before the walk starts.
int ZagAnim::storedFrameCount(int a, int b) {
    ZagDefaultRangeFinder finder;
    if (finder.firstFrameInTree(*this) == -1)
        return 0;
    // The walk steps to the frame after e, so it starts one below the range; otherwise a frame
    // stored at a itself would be missed.
    int e = std::max(a, firstFrameNumber) - 1;
    int n = 0;
    while (e < b) {
        e = finder.advanceFrames(*this, e, 1);
        if (e == -1 || e > b)
            break;
        ++n;
    }
    return n;
}

bool ZagAnim::hasStoredFrameIn(int a, int b) const {
    ZagDefaultRangeFinder finder;
    if (finder.firstFrameInTree(*this) == -1)
        return false;
    // One step from just below the range is enough here: the range holds a frame exactly when the
    // first one found is not above b.
    int g = finder.advanceFrames(*this, std::max(a, firstFrameNumber) - 1, 1);
    return g != -1 && g <= b;
}

// Works in this animation's numbering, so a child's result has its frameOffset added: a child
// start of 1 with offset -4 counts as -3. Children whose trees hold no frames are left out, and
// the result is not allowed below firstFrameNumber.
int ZagAnim::lowestStartInTree() const {
    int m = 1;
    for (const ZagAnim* child : children)
        if (child->firstFrameInTree() != -1)
            m = std::min(m, child->lowestStartInTree() + child->frameOffset);
    return std::max(m, firstFrameNumber);
}
