#include "base/ZtKeptStorage.h"

#include <malloc.h>

#include <cstdlib>

namespace {

struct KeptBlock {
    void* block;
    size_t bytes;  // usable size
};

// A thread's kept blocks, unordered (there are few).
struct Keep {
    KeptBlock blocks[ZtKeptStorage::kMaxBlocks];
    int count = 0;
    size_t bytes = 0;

    void remove(int i) {
        bytes -= blocks[i].bytes;
        blocks[i] = blocks[--count];
    }
    int smallest() const {
        int best = 0;
        for (int i = 1; i < count; ++i)
            if (blocks[i].bytes < blocks[best].bytes)
                best = i;
        return best;
    }
    void freeAll() {
        while (count > 0) {
            std::free(blocks[count - 1].block);
            remove(count - 1);
        }
    }
    ~Keep();
};

thread_local Keep keep;
// Set once the thread's keep is destroyed: storage released later (by
// objects destroyed after it at the program's exit) is freed at once.
thread_local bool keepGone = false;

Keep::~Keep() {
    freeAll();
    keepGone = true;
}

}  // namespace

void* ZtKeptStorage::take(size_t bytes) {
    if (keepGone || bytes < kMinBytes / 2)
        return nullptr;
    int best = -1;
    for (int i = 0; i < keep.count; ++i) {
        const size_t have = keep.blocks[i].bytes;
        if (have >= bytes && have / 2 <= bytes && (best < 0 || have < keep.blocks[best].bytes))
            best = i;
    }
    if (best < 0)
        return nullptr;
    void* block = keep.blocks[best].block;
    keep.remove(best);
    return block;
}

void ZtKeptStorage::give(void* block) {
    if (!block)
        return;
    const size_t bytes = malloc_usable_size(block);
    if (keepGone || bytes < kMinBytes || bytes > kMaxBytes) {
        std::free(block);
        return;
    }
    // Room by freeing the smallest blocks, unless the new one is smaller
    // than all of them.
    while (keep.count > 0 && (keep.count == kMaxBlocks || keep.bytes + bytes > kMaxBytes)) {
        const int i = keep.smallest();
        if (keep.blocks[i].bytes > bytes) {
            std::free(block);
            return;
        }
        std::free(keep.blocks[i].block);
        keep.remove(i);
    }
    keep.blocks[keep.count++] = KeptBlock{block, bytes};
    keep.bytes += bytes;
}

size_t ZtKeptStorage::keptBytes() { return keep.bytes; }

void ZtKeptStorage::freeAll() { keep.freeAll(); }
