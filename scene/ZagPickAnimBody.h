// A pick hit of the scene: a body of one of its posed models, with the
// depth it was hit at. The drawing layer's picker knows a posed model only
// as the owner of the bodies it drew (ZagPickRecord); the scene turns those
// records into these.
#pragma once

#include "base/ZtArray.h"

class ZagAnim;
class ZagBody;

struct ZagPickAnimBody {
    ZagAnim* animation = nullptr;  // not owned; null outside an animation
    ZagBody* body = nullptr;       // not owned
    float depth = 3.4028235e38f;   // the nearest depth hit, 0..1; FLT_MAX until hit
};
ZT_BITWISE_MOVABLE(ZagPickAnimBody);
