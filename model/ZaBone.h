// A bone of a body: a segment between two points in the body's frame, drawn
// in one material (as a prism by the drawing library). A plain record that
// the body-level model owns and its body lists.
#pragma once

#include "base/ZtPoint.h"

struct ZaBone {
    int bodyId = 0;
    int materialId = 0;
    ZtPoint first;    // one end, in the body's frame
    ZtPoint second;   // the other end
};
