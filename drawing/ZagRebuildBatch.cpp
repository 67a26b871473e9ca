/*
 * Collects the bodies that ask for a rebuild while deferral is on, and rebuilds those still noted
 * when it is turned off.
 */
#include "drawing/ZagRebuildBatch.h"

#include "drawing/ZagBody.h"

#include <algorithm>
#include <utility>

bool ZagRebuildBatch::noteRebuild(ZagBody* body) {
    if (!deferred_)
        return false;
    const auto added = noted_.add(body, true);
    // A forgotten body keeps its place in pending_, so noting it again only restores the mark; a
    // second entry would rebuild it twice.
    if (added.second)
        pending_.push_back(body);
    else if (*added.first)
        return true;  // noted already
    *added.first = true;
    ++pendingCount_;
    return true;
}

void ZagRebuildBatch::forget(ZagBody* body) {
    if (bool* noted = noted_.find(body))
        if (*noted) {
            *noted = false;
            --pendingCount_;
        }
}

void ZagRebuildBatch::setDeferred(bool on) {
    deferred_ = on;
    std::vector<ZagBody*> pending;
    pending.swap(pending_);
    ZtIdTable<bool, const ZagBody*> noted;
    std::swap(noted, noted_);
    pendingCount_ = 0;
    if (on)
        return;
    std::sort(pending.begin(), pending.end());
    for (ZagBody* body : pending)
        if (*noted.find(body))
            body->rebuildRenderElements(*this);
}
