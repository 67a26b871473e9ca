/*
 * Converts frame numbers between levels of the animation tree and steps the scene through its
 * frames. The first and last numbers come from a range finder run over the whole tree; -1 stands
 * for no frame, and the go-to methods then change nothing.
 */
#include "scene/ZagScene.h"

#include "scene/ZagRangeFinder.h"

void ZagScene::setFrameFromDescendant(const ZagAnim* descendant, int frame) {
    setCurrentFrame(frameInAncestor(this, descendant, frame));
}

bool ZagScene::isBeforeStartIn(const ZagAnim* ancestor, const ZagAnim* descendant, int frame) {
    int n = frame;
    // A walk that never meets the ancestor ends at the top of the tree.
    for (const ZagAnim* a = descendant; a && a != ancestor; a = a->parentAnim) {
        // Tested before each offset is added, so one non-positive number on the way up decides.
        // Frame 3 with an offset of -5 becomes -2, before the start.
        if (n <= 0)
            return true;
        n += a->frameOffset;
    }
    return n <= 0;
}

int ZagScene::firstFrameNumber() const { return ZagDefaultRangeFinder().firstFrameInTree(*this); }

int ZagScene::lastFrameNumber() const { return ZagDefaultRangeFinder().lastFrameInTree(*this); }

void ZagScene::goToLastFrame() {
    const int last = lastFrameNumber();
    if (last != -1)
        setCurrentFrame(last);
}

int ZagScene::previousFrameNumber(int frame) const {
    const int first = firstFrameNumber();
    if (first == -1)
        return -1;
    if (!stepStoredFrames)
        return frame - 1;
    return first < frame ? ZagDefaultRangeFinder().previousFrameInTree(*this, frame) : -1;
}

int ZagScene::nextFrameNumber(int frame) const {
    const int last = lastFrameNumber();
    if (firstFrameNumber() == -1)
        return -1;
    // Here the last frame is no bound: frame 10 gives 11 even when 10 is the last.
    if (!stepStoredFrames)
        return frame + 1;
    return last > frame ? ZagDefaultRangeFinder().nextFrameInTree(*this, frame) : -1;
}

void ZagScene::goToPreviousFrame() {
    const int n = previousFrame();
    if (n != -1)
        setCurrentFrame(n);
}

void ZagScene::goToNextFrame() {
    const int n = nextFrame();
    if (n != -1)
        setCurrentFrame(n);
}
