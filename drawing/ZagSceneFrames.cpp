#include "drawing/ZagScene.h"

void ZagScene::setFrameFromDescendant(const ZagAnim* descendant, int frame) {
    setCurrentFrame(frameInAncestor(this, descendant, frame));
}

bool ZagScene::isBeforeStartIn(const ZagAnim* ancestor, const ZagAnim* descendant, int frame) {
    int n = frame;
    // A walk that never meets the ancestor ends at the top of the tree.
    for (const ZagAnim* a = descendant; a && a != ancestor; a = a->parentAnim) {
        if (n <= 0)
            return true;
        n += a->frameOffset;
    }
    return n <= 0;
}
