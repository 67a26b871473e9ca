// Which frame numbers of an animated model (ZagAnim) hold stored frames,
// and the searches built on that over an animation and all its child
// animations: next, previous, first, last and nearest stored frame of the
// whole tree, counts and per-animation ranges.
//
// ZagRangeFinder asks one animation at a time through its four abstract
// slots, so a caller that keeps its frames elsewhere derives its own
// finder and every tree search follows it; ZagDefaultRangeFinder answers
// from the animation's frame set and frame index. The tree searches shift
// frame numbers by each child's frame offset themselves: every slot takes
// and returns the animation's own numbers, -1 meaning none.
#pragma once

#include <map>

class ZagAnim;

// The first and last stored frame of an animation's subtree, in its own
// numbering; -1 for none.
struct ZagFrameRange {
    int first = -1;
    int last = -1;
};

// Animation -> range of its subtree, ordered by address.
using ZagFrameRanges = std::map<const ZagAnim*, ZagFrameRange>;

class ZagRangeFinder {
public:
    virtual ~ZagRangeFinder();

    // --- One animation
    // The first stored frame from firstFrameNumber on.
    virtual int firstFrame(const ZagAnim& a) const;
    virtual int lastFrame(const ZagAnim& a) const;
    // Whether a frame set is attached (it may hold no frame).
    virtual bool hasFrames(const ZagAnim& a) const = 0;
    virtual int findPreviousFrame(const ZagAnim& a, int frame) const = 0;
    virtual int findNextFrame(const ZagAnim& a, int frame) const = 0;
    virtual int findLastFrame(const ZagAnim& a) const = 0;

    // --- The whole tree under a, in a's numbering. A child's frames that
    // fall below a's firstFrameNumber are skipped by next and previous (they
    // still count for the last frame).
    int nextFrameInTree(const ZagAnim& a, int frame) const;
    int firstFrameInTree(const ZagAnim& a) const;
    int previousFrameInTree(const ZagAnim& a, int frame) const;
    int lastFrameInTree(const ZagAnim& a) const;
    // n stored frames forward; past the last it starts again from the first.
    // With n 0 (or no other frame reached): frame when it is a's own stored
    // frame, else -1.
    int advanceFrames(const ZagAnim& a, int frame, int n) const;
    bool isFrameInTree(const ZagAnim& a, int frame) const;
    // a's own frames only.
    bool isOwnFrame(const ZagAnim& a, int frame) const;
    int advanceOwnFrames(const ZagAnim& a, int frame, int n) const;
    // The stored frames of the tree from max(from, firstFrameNumber) to to.
    int countFramesInTree(const ZagAnim& a, int from, int to) const;
    // The stored frame nearest to frame; on a tie direction 0 takes the next
    // one and 1 the previous. Any other direction is refused: "Invalid
    // search direction." on the error state and -1.
    int nearestFrameInTree(const ZagAnim& a, int frame, int direction) const;
    // The same over a's own frames.
    int nearestFrame(const ZagAnim& a, int frame, int direction) const;
    // Fills ranges for a and every descendant (an entry already there stays)
    // and returns a's.
    ZagFrameRange frameRangesInTree(ZagFrameRanges& ranges, const ZagAnim& a) const;

private:
    int nearest(const ZagAnim& a, int frame, int direction, bool tree) const;
};

class ZagDefaultRangeFinder : public ZagRangeFinder {
public:
    ~ZagDefaultRangeFinder() override;

    bool hasFrames(const ZagAnim& a) const override;
    int findPreviousFrame(const ZagAnim& a, int frame) const override;
    int findNextFrame(const ZagAnim& a, int frame) const override;
    // The size of the frame index (the last stored number at its last
    // rebuild) when it is at least firstFrameNumber, else -1.
    int findLastFrame(const ZagAnim& a) const override;
};
