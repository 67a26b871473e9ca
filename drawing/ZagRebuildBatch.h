// Defers the rebuilding of drawable bodies' render elements and client
// arrays while a model is being built: while deferred, a body that asks for
// a rebuild is only noted, and ending the deferral rebuilds each noted body
// once. Operations that take no batch use a local one that never defers.
#pragma once

#include "base/ZtIdTable.h"

#include <vector>

class ZagBody;

class ZagRebuildBatch {
public:
    // Not deferred, nothing noted.
    ZagRebuildBatch() = default;
    ZagRebuildBatch(const ZagRebuildBatch&) = delete;
    ZagRebuildBatch& operator=(const ZagRebuildBatch&) = delete;

    // While deferred: notes the body and answers true (the caller does not
    // rebuild it now); else false.
    bool noteRebuild(ZagBody* body);
    // Sets the switch. Turning it off rebuilds every noted body once, in
    // address order; either way nothing stays noted.
    void setDeferred(bool on);
    bool isDeferred() const { return deferred_; }
    // A body about to be deleted is no longer noted.
    void forget(ZagBody* body);
    int pendingCount() const { return pendingCount_; }

private:
    bool deferred_ = false;
    // The bodies noted, each once, in the order noted; noted_ says whether
    // each still is (a body forgotten stays in the list, marked false).
    std::vector<ZagBody*> pending_;
    ZtIdTable<bool, const ZagBody*> noted_;
    int pendingCount_ = 0;
};
