#include "drawing/ZagRebuildBatch.h"

#include "drawing/ZagBody.h"

bool ZagRebuildBatch::noteRebuild(ZagBody* body) {
    if (!deferred_)
        return false;
    pending_.insert(body);
    return true;
}

void ZagRebuildBatch::setDeferred(bool on) {
    deferred_ = on;
    std::set<ZagBody*> noted;
    noted.swap(pending_);
    if (on)
        return;
    for (ZagBody* body : noted)
        body->rebuildRenderElements(*this);
}
