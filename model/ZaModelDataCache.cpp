#include "model/ZaModelDataCache.h"

#include <sys/stat.h>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

ZaModelDataCache* theInstalledCache = nullptr;

}  // namespace

ZaModelDataCache::~ZaModelDataCache() = default;

ZaModelDataCache* ZaModelDataCache::installed() { return theInstalledCache; }

void ZaModelDataCache::install(ZaModelDataCache* cache) { theInstalledCache = cache; }

void ZaModelDataCache::stored(const char*) {}

std::string ZaModelDataCache::keyOf(const char* path) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved))
        return resolved;
    return path;
}

const ZaModelData* ZaModelDataCache::lookup(const char* path) {
    if (!path)
        return nullptr;
    auto it = entries_.find(keyOf(path));
    if (it == entries_.end())
        return nullptr;
    ZaFileStamp now;
    if (!stamp(path, now) || now != it->second->stamp) {
        entries_.erase(it);
        return nullptr;
    }
    return &it->second->data;
}

void ZaModelDataCache::store(const char* path, const ZaModelData& data) {
    if (!path)
        return;
    ZaFileStamp now;
    if (!stamp(path, now)) {
        std::fprintf(stderr, "Model %s is not on disk\n", path);
        return;
    }
    std::unique_ptr<Entry>& entry = entries_[keyOf(path)];
    if (!entry)
        entry = std::make_unique<Entry>();
    entry->data = data;
    entry->stamp = now;
    stored(path);
}

void ZaModelDataCache::clear() { entries_.clear(); }

bool ZaDefaultModelDataCache::stamp(const char* path, ZaFileStamp& out) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.modTimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.size = static_cast<int64_t>(st.st_size);
    return true;
}

void ZaStoreModelDataInCache(const ZtStr& path, const ZaModelData& data) {
    if (ZaModelDataCache* cache = ZaModelDataCache::installed())
        if (!path.isNull())
            cache->store(path.chars(), data);
}
