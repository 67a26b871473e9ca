/*
 * Moves the animation to the first stored frame of its tree, or leaves it alone if none exists.
 */
#include "scene/ZagAnim.h"

#include "scene/ZagRangeFinder.h"

void ZagAnim::goToFirstFrame() {
    const int first = ZagDefaultRangeFinder().firstFrameInTree(*this);
    if (first != -1)
        setCurrentFrame(first);
}
