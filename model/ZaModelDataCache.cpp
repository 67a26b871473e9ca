/*
 * Keeps deep copies of model data in memory, one entry per file and folder spelling, each with the
 * stamp its file had when stored. A lookup hands out an entry only while the file's present stamp
 * equals the stored one. One cache at a time can be installed for the whole process, and storing
 * through it does nothing when none is.
 */
#include "model/ZaModelDataCache.h"

#include "base/ZtFiles.h"

#include <sys/stat.h>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Not owned: installing another cache or null deletes nothing.
ZaModelDataCache* theInstalledCache = nullptr;

}  // namespace

ZaModelDataCache::~ZaModelDataCache() = default;

ZaModelDataCache* ZaModelDataCache::installed() { return theInstalledCache; }

void ZaModelDataCache::install(ZaModelDataCache* cache) { theInstalledCache = cache; }

void ZaModelDataCache::stored(const char*) {}

namespace {

// The folder a reader joins the relative names of the file at path to,
// without empty and "." steps.
std::string joinedFolderOf(const char* path) {
    ZtStr folder = ZtDirName(path);
    const std::string written = folder.isNull() ? "." : folder.chars();
    std::string out = written[0] == '/' ? "/" : "";
    size_t at = 0;
    while (at <= written.size()) {
        size_t end = written.find('/', at);
        if (end == std::string::npos)
            end = written.size();
        const std::string step = written.substr(at, end - at);
        // Steps ".." stay, so "/a//./b/../c" becomes "/a/b/../c".
        if (!step.empty() && step != ".")
            out += (out.empty() || out == "/" ? "" : "/") + step;
        at = end + 1;
    }
    return out.empty() ? "." : out;
}

}  // namespace

// The folder is part of the key because relative names in the data depend on it: one file reached
// through two linked folders gets two entries. A path that cannot be resolved stands as given.
std::string ZaModelDataCache::keyOf(const char* path) {
    char resolved[PATH_MAX];
    const std::string file = realpath(path, resolved) ? resolved : path;
    return file + '\n' + joinedFolderOf(path);
}

const ZaModelData* ZaModelDataCache::lookup(const char* path) {
    if (!path)
        return nullptr;
    auto it = entries_.find(keyOf(path));
    if (it == entries_.end())
        return nullptr;
    ZaFileStamp now;
    // A file that is gone or no longer regular also loses its entry.
    if (!stamp(path, now) || now != it->second->stamp) {
        entries_.erase(it);
        return nullptr;
    }
    // Points into the entry, so a later store under the same key changes what the caller sees, and
    // erasing the entry ends it.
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
    // Widened before multiplying; 2 s and 5 ns give 2000000005.
    out.modTimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.size = static_cast<int64_t>(st.st_size);
    return true;
}

void ZaStoreModelDataInCache(const ZtStr& path, const ZaModelData& data) {
    if (ZaModelDataCache* cache = ZaModelDataCache::installed())
        if (!path.isNull())
            cache->store(path.chars(), data);
}
