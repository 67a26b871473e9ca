/*
 * Remembers the pointer position in hitDepth and drag, because press and release are given no
 * coordinates but must still report them to the client callbacks.
 */
#include "graphics/ZgBkgManip.h"

float ZgBkgManip::hitDepth(int x, int y) {
    pressX = currentX = x;
    pressY = currentY = y;
    return 1.0f;
}

void ZgBkgManip::press() {
    if (pressCallback)
        pressCallback(this, pressX, pressY, pressData);
}

void ZgBkgManip::drag(int x, int y) {
    currentX = x;
    currentY = y;
    if (dragCallback)
        dragCallback(this, x, y, dragData);
}

void ZgBkgManip::release() {
    if (releaseCallback)
        releaseCallback(this, currentX, currentY, releaseData);
}
