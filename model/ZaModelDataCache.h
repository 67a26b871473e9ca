// A cache of model data read from version-2 model files, by file: a copy
// is served while the file's stamp (modification time and size) is the one
// it had when the copy was stored, so that a file read again unchanged
// need not be parsed again. One cache can be installed for the process;
// none is by default, and then every read goes to the file.
#pragma once

#include "model/ZaModelData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// What identifies one version of a file on disk.
struct ZaFileStamp {
    int64_t modTimeNs = 0;  // modification time, nanoseconds since the epoch
    int64_t size = 0;       // bytes
    bool operator==(const ZaFileStamp& o) const {
        return modTimeNs == o.modTimeNs && size == o.size;
    }
    bool operator!=(const ZaFileStamp& o) const { return !(*this == o); }
};

class ZaModelDataCache {
public:
    ZaModelDataCache() = default;
    ZaModelDataCache(const ZaModelDataCache&) = delete;
    ZaModelDataCache& operator=(const ZaModelDataCache&) = delete;
    virtual ~ZaModelDataCache();

    // The copy stored for the file while its stamp matches; a stale entry
    // is dropped and gives null. The pointer is good until the next call
    // that changes the cache.
    const ZaModelData* lookup(const char* path);
    // Stores a copy of the data with the file's current stamp (replacing
    // an entry of the same file). A file without a stamp stores nothing and
    // says so on standard error.
    void store(const char* path, const ZaModelData& data);
    void clear();
    int count() const { return static_cast<int>(entries_.size()); }

    // The process's cache, null when none is installed; install(null)
    // removes it. The cache is not owned.
    static ZaModelDataCache* installed();
    static void install(ZaModelDataCache* cache);

protected:
    // The file's current stamp; false when it has none.
    virtual bool stamp(const char* path, ZaFileStamp& out) = 0;
    // Called after an entry was stored under the path.
    virtual void stored(const char* path);

private:
    struct Entry {
        ZaModelData data;
        ZaFileStamp stamp;
    };
    // Entries are kept under the file's resolved path, so that a relative
    // name never reaches another file after the working directory changed,
    // and under the folder the spelling names: the data's relative texture
    // and include names were joined to it, so a copy serves only spellings
    // whose fresh read joins them to the same folder (a relative folder as
    // written, an absolute one without its "." steps).
    static std::string keyOf(const char* path);

    std::map<std::string, std::unique_ptr<Entry>> entries_;
};

// Stamps from the file system: a regular file's modification time (to the
// nanosecond) and size; anything else has none.
class ZaDefaultModelDataCache : public ZaModelDataCache {
protected:
    bool stamp(const char* path, ZaFileStamp& out) override;
};

// store on the installed cache; nothing when none is installed.
void ZaStoreModelDataInCache(const ZtStr& path, const ZaModelData& data);
