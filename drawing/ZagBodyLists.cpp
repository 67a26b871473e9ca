#include "drawing/ZagBodyLists.h"

#include "drawing/ZagBody.h"

void ZagAppendSubtree(ZtList<ZagBody*>& list, ZagBody* body) {
    if (!body)
        return;
    body->walkSubtree([&](ZagBody* b) {
        list.append(b);
        return ZtWalkStep::Into;
    });
}

void ZagAppendAncestors(ZtList<ZagBody*>& list, ZagBody* body) {
    // A body cut off from the root ends the walk at its topmost ancestor.
    for (ZagBody* b = body; b && b->id() != 0; b = b->parentBody())
        list.append(b);
}
