#include "base/ZtNameIndex.h"

uint64_t ZtNameHash(const char* chars) {
    // FNV-1a over the bytes, then a final mix so that the low bits, which
    // pick the slot, depend on every byte.
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(chars); *p; ++p)
        h = (h ^ *p) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}
