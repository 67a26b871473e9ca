// Lists of bodies built by walking a model's body tree: a subtree depth
// first, and the chain of ancestors below the root. The lists never own
// the bodies.
#pragma once

#include "base/ZtList.h"

class ZagBody;

// Appends body, then the subtree of each child in child order.
void ZagAppendSubtree(ZtList<ZagBody*>& list, ZagBody* body);
// Appends body and its ancestors, nearest first, stopping at the root
// (id 0), which is never appended.
void ZagAppendAncestors(ZtList<ZagBody*>& list, ZagBody* body);
