/*
 * Jumps to the tree's first frame, unless the search gives -1.
 */
#include "drawing/ZagAnim.h"

#include "drawing/ZagRangeFinder.h"

void ZagAnim::goToFirstFrame() {
    const int first = ZagDefaultRangeFinder().firstFrameInTree(*this);
    if (first != -1)
        setCurrentFrame(first);
}
