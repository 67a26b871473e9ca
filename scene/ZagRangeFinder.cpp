/*
 * Finds stored frame numbers over an animation and its descendants, building every tree search
 * from the one-animation slots by recursion. A frame f of a child appears in its parent as f +
 * frameOffset, so a search subtracts the offset on the way down and adds it back on the way up.
 * Membership, counting and advancing are all reductions to the next-frame search. No result is
 * kept between calls except in the map that the caller passes for ranges.
 */
#include "scene/ZagRangeFinder.h"

#include "base/ZtErrorState.h"
#include "scene/ZagAnim.h"

#include <algorithm>

ZagRangeFinder::~ZagRangeFinder() = default;

int ZagRangeFinder::firstFrame(const ZagAnim& a) const {
    // From one before, so that a frame numbered firstFrameNumber is found.
    return findNextFrame(a, a.firstFrameNumber - 1);
}

int ZagRangeFinder::lastFrame(const ZagAnim& a) const { return findLastFrame(a); }

// --- Searches over the tree

int ZagRangeFinder::nextFrameInTree(const ZagAnim& a, int frame) const {
    // A start below the numbering is raised to just before firstFrameNumber, so the children are
    // searched from there too. With c 12 and a child offset of 10 the child is asked for a frame
    // after 2, and its 5 comes back as 15.
    int c = frame >= a.firstFrameNumber ? frame : a.firstFrameNumber - 1;
    int result = findNextFrame(a, c);
    for (const ZagAnim* k : a.children) {
        int f = nextFrameInTree(*k, c - k->frameOffset);
        if (f == -1)
            continue;
        int e = f + k->frameOffset;
        if (e >= a.firstFrameNumber && (result == -1 || e < result))
            result = e;
    }
    return result;
}

int ZagRangeFinder::firstFrameInTree(const ZagAnim& a) const {
    return nextFrameInTree(a, a.firstFrameNumber - 1);
}

int ZagRangeFinder::previousFrameInTree(const ZagAnim& a, int frame) const {
    int result = findPreviousFrame(a, frame);
    for (const ZagAnim* k : a.children) {
        int f = previousFrameInTree(*k, frame - k->frameOffset);
        if (f == -1)
            continue;
        int e = f + k->frameOffset;
        // The start is not clamped here, so a child's frame can land below firstFrameNumber. It is
        // the child's latest candidate, so dropping it loses no later one.
        if (e >= a.firstFrameNumber && (result == -1 || e > result))
            result = e;
    }
    return result;
}

int ZagRangeFinder::lastFrameInTree(const ZagAnim& a) const {
    // An empty subtree has to be sorted out first: its -1 plus an offset of 10 would pass for
    // frame 9.
    if (firstFrameInTree(a) == -1)
        return -1;
    int result = hasFrames(a) ? findLastFrame(a) : 0;
    for (const ZagAnim* k : a.children)
        if (firstFrameInTree(*k) != -1)
            result = std::max(result, lastFrameInTree(*k) + k->frameOffset);
    return result;
}

int ZagRangeFinder::advanceFrames(const ZagAnim& a, int frame, int n) const {
    if (frame == -1)
        return -1;
    if (n != 0) {
        // After the last frame the search gives -1, which lies before
        // firstFrameNumber: the next step starts again from the first.
        int g = frame;
        // With frames 3 and 7 and firstFrameNumber 1, starting from 7, one step gives -1 and two
        // give 3: the wrap itself takes a step.
        for (int i = 0; i < n; ++i)
            g = nextFrameInTree(a, g);
        if (g != frame)
            return g;
    }
    // Reached when the walk came round to frame again, and also for a zero or negative n, which
    // takes no step.
    return isOwnFrame(a, frame) ? frame : -1;
}

bool ZagRangeFinder::isFrameInTree(const ZagAnim& a, int frame) const {
    // The search from frame - 1 gives the smallest stored number not below frame, so equality
    // means that frame itself is stored.
    return nextFrameInTree(a, frame - 1) == frame;
}

bool ZagRangeFinder::isOwnFrame(const ZagAnim& a, int frame) const {
    return findNextFrame(a, frame - 1) == frame;
}

int ZagRangeFinder::advanceOwnFrames(const ZagAnim& a, int frame, int n) const {
    if (frame == -1)
        return -1;
    for (int i = 0; i < n; ++i)
        frame = findNextFrame(a, frame);
    return frame;
}

int ZagRangeFinder::countFramesInTree(const ZagAnim& a, int from, int to) const {
    if (from == -1 || to == -1 || firstFrameInTree(a) == -1)
        return 0;
    // Starting one before lets from itself be counted. With frames 3, 5 and 9, the range 3 to 7
    // visits 3 and 5, stops at 9 and gives 2.
    int e = std::max(from, a.firstFrameNumber) - 1;
    int n = 0;
    while (e < to) {
        e = nextFrameInTree(a, e);
        if (e == -1 || e > to)
            break;
        ++n;
    }
    return n;
}

int ZagRangeFinder::nearestFrameInTree(const ZagAnim& a, int frame, int direction) const {
    return nearest(a, frame, direction, true);
}

int ZagRangeFinder::nearestFrame(const ZagAnim& a, int frame, int direction) const {
    return nearest(a, frame, direction, false);
}

int ZagRangeFinder::nearest(const ZagAnim& a, int frame, int direction, bool tree) const {
    // A direction is refused before any search, so that a wrong caller is
    // told whether or not its frame happens to fall on a tie.
    if (direction != 0 && direction != 1) {
        ZtError("Invalid search direction.");
        return -1;
    }
    int exact = tree ? nextFrameInTree(a, frame - 1) : findNextFrame(a, frame - 1);
    if (exact == frame)
        return frame;
    int p = tree ? previousFrameInTree(a, frame) : findPreviousFrame(a, frame);
    int n = tree ? nextFrameInTree(a, frame) : findNextFrame(a, frame);
    // With a frame on one side only, that one wins whatever the direction; with none on either
    // side p is -1 as well.
    if (n == -1)
        return p;
    if (p == -1)
        return n;
    // From 6 with neighbours 3 and 8 the distances are 3 and 2, so 8 wins. From 5 with 3 and 7
    // they tie and the direction decides.
    if (frame - p != n - frame)
        return frame - p < n - frame ? p : n;
    return direction == 0 ? n : p;
}

ZagFrameRange ZagRangeFinder::frameRangesInTree(ZagFrameRanges& ranges, const ZagAnim& a) const {
    ZagFrameRange own{findNextFrame(a, a.firstFrameNumber - 1), findLastFrame(a)};
    for (const ZagAnim* k : a.children) {
        // The child's entry must be filled before it is read below, since operator[] would
        // otherwise insert an empty range.
        frameRangesInTree(ranges, *k);
        const ZagFrameRange& child = ranges[k];
        if (child.first == -1)
            continue;
        int last = child.last + k->frameOffset;
        int first = child.first + k->frameOffset;
        // While own.first is -1 nothing has been found, so the child's last replaces whatever
        // own.last holds. This test has to stay ahead of the one that sets own.first.
        if (own.first == -1 || own.last < last)
            own.last = last;
        if (own.first == -1 || first < own.first)
            own.first = first;
    }
    // Because emplace keeps an existing entry and returns it, a map filled before the frames
    // changed still gives the old ranges.
    return ranges.emplace(&a, own).first->second;
}

// --- The animation's own frame set

ZagDefaultRangeFinder::~ZagDefaultRangeFinder() = default;

bool ZagDefaultRangeFinder::hasFrames(const ZagAnim& a) const { return a.frames() != nullptr; }

int ZagDefaultRangeFinder::findPreviousFrame(const ZagAnim& a, int frame) const {
    return a.previousStoredFrame(frame);
}

int ZagDefaultRangeFinder::findNextFrame(const ZagAnim& a, int frame) const {
    return a.nextStoredFrame(frame);
}

int ZagDefaultRangeFinder::findLastFrame(const ZagAnim& a) const {
    // The index's size, not the frames: it answers as of the last rebuild.
    int n = a.frameIndex.count;
    // An empty index has count 0, which gives -1 when firstFrameNumber is 1.
    return n >= a.firstFrameNumber ? n : -1;
}
