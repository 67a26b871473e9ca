// Opening version-2 model files: reading model data from a stream (with or
// without its header) or from a path, through the model-data cache, and
// resolving INCLUDE sections by reading each included file and merging it.
//
// A path is opened through the compressed-file streams (a missing plain
// name is also tried with ".gz" and ".Z"; compressed files are decoded by a
// command started without a shell). Only regular files are opened, so a
// named pipe or a device in a model's or an include's place never blocks
// the reader. A relative FILE_NAME is taken from the working directory;
// only when no such file is there is it looked for next to the including
// file. Files that include themselves,
// directly or through others (by device and inode), nesting deeper than
// ZtMaxIncludeDepth and more than ZtMaxIncludedFiles files in one read are
// errors. A plain (uncompressed) file is read whole into memory before its
// sections are read, so that its large blocks are read where they stand
// instead of being copied out one by one; a compressed one is read as it
// is decoded.
#include "model/ZaModelData.h"

#include "base/ZtCompStream.h"
#include "base/ZtDataFileHeader.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtIncludeChain.h"
#include "base/ZtStream.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaMDLimits.h"
#include "model/ZaMDMerger.h"
#include "model/ZaModelDataCache.h"
#include "model/ZaModelFileOpen.h"
#include "model/ZaModelHeader.h"

#include <sys/stat.h>
#include <memory>
#include <vector>

namespace {

bool isRelative(const ZtStr& name) {
    return !name.isNull() && name.length() > 0 && name.chars()[0] != '/';
}

}  // namespace

namespace {

// What the installed cache holds under the key; null when none or no key.
const ZaModelData* cachedUnder(const ZtStr& cacheKey) {
    ZaModelDataCache* cache = ZaModelDataCache::installed();
    return cache && !cacheKey.isNull() ? cache->lookup(cacheKey.chars()) : nullptr;
}

}  // namespace

bool ZaModelData::read(std::istream& is, const ZtStr& directory, bool resolve,
                       const ZtStr& cacheKey) {
    return read(is, directory, resolve, cacheKey, cachedUnder(cacheKey), nullptr);
}

bool ZaModelData::read(std::istream& is, const ZtStr& directory, bool resolve) {
    return read(is, directory, resolve, ZtStr(), nullptr, nullptr);
}

bool ZaModelData::read(std::istream& is, const ZtStr& directory, bool resolve,
                       const ZtStr& cacheKey, const ZaModelData* cached,
                       const IncludeChain* chain) {
    ZtErrorMark mark;
    ZaMDWarningScope repeatedWarnings;
    if (!readOrCopy(is, directory, cacheKey, cached, nullptr))
        return false;
    if (resolve)
        resolveIncludes(directory, chain);
    return !mark.errorAdded();
}

bool ZaModelData::readToBuild(std::istream& is, const ZtStr& directory, const ZtStr& cacheKey,
                              const ZaModelData* cached, const IncludeChain* chain) {
    ZtErrorMark mark;
    ZaMDWarningScope repeatedWarnings;
    ZaMDSectionPlaces places;
    if (!readOrCopy(is, directory, cacheKey, cached, &places))
        return false;
    resolveIncludes(directory, chain);
    ZaMDRefusal refusal;
    if (!mark.errorAdded() && !checkBuildNames(&refusal))
        addRefusedLine(is, places, refusal);
    return !mark.errorAdded();
}

bool ZaModelData::readToBuild(std::istream& is, const ZtStr& directory, const ZtStr& cacheKey) {
    return readToBuild(is, directory, cacheKey, cachedUnder(cacheKey), nullptr);
}

bool ZaModelData::readOrCopy(std::istream& is, const ZtStr& directory, const ZtStr& cacheKey,
                             const ZaModelData* cached, ZaMDSectionPlaces* places) {
    if (cached) {
        *this = *cached;
        return true;
    }
    if (!readSections(is, directory, places))
        return false;
    ZaStoreModelDataInCache(cacheKey, *this);
    return true;
}

bool ZaModelData::readWithHeader(std::istream& is, const ZtStr& directory, bool resolve,
                                 const ZtStr& cacheKey) {
    if (!ZaReadModelStart(is, ZaModelHeaderKind::Version2, nullptr))
        return false;
    return read(is, directory, resolve, cacheKey, cachedUnder(cacheKey), nullptr);
}

bool ZaModelData::readWithHeader(std::istream& is, const ZtStr& directory, bool resolve) {
    return readWithHeader(is, directory, resolve, ZtStr());
}

bool ZaModelData::readOpened(const ZaOpenedModelFile& file, bool withIncludes,
                             const IncludeChain* chain) {
    if (!ZaReadModelStart(file.text, ZaModelHeaderKind::Version2, nullptr))
        return false;
    return read(file.text, file.directory, withIncludes, file.cacheKey, file.cached, chain);
}

bool ZaModelData::readFile(const char* path, bool resolve) {
    return readFile(path, resolve, nullptr);
}

bool ZaModelData::readFile(const char* path, bool resolve, const IncludeChain* chain) {
    // One count of repeated warnings for the file and all it includes.
    ZaMDWarningScope repeatedWarnings;
    IncludeChain link;
    ZtStr directory;
    // The includes are read once this file is closed again.
    return ZaReadModelFile(
        path, ZaModelHeaderKind::Version2, ZaModelTextBuiltPerByte, link, chain,
        [&](const ZaOpenedModelFile& file) {
            directory = file.directory;
            readOpened(file, false, nullptr);
        },
        [&] {
            if (resolve)
                resolveIncludes(directory, &link);
        });
}

bool ZaModelData::resolveIncludes() { return resolveIncludes(ZtStr(), nullptr); }

bool ZaModelData::resolveIncludes(const ZtStr& directory, const IncludeChain* chain) {
    if (includes.count == 0)
        return true;
    // Model data read from a stream starts a chain of its own, so that the
    // count of files read covers everything it includes.
    IncludeChain root;
    if (!chain) {
        root.startStream();
        chain = &root;
    }

    ZtErrorMark mark;
    struct SubModel {
        ZaModelData data;
        int bodyIdOffset = 0;
        ZtStr bodyNameSuffix;
        ZtStr fileName;
    };
    std::vector<std::unique_ptr<SubModel>> subModels;
    for (int i = 0; i < includes.count; ++i) {
        const ZaMDInclude& include = *includes.items[i];
        auto sub = std::make_unique<SubModel>();
        sub->bodyIdOffset = include.bodyIdOffset;
        sub->bodyNameSuffix = include.bodyNameSuffix;
        sub->fileName = include.fileName;
        // A relative name is taken from the working directory; only when
        // it is not there is it looked for next to the including file.
        ZtStr path = include.fileName;
        if (isRelative(path) && !directory.isNull() && !(directory == ".") &&
            !ZtFileExists(ZtCompOpenedName(path.chars()).chars())) {
            ZtStr beside = directory + "/" + path;
            if (ZtFileExists(ZtCompOpenedName(beside.chars()).chars()))
                path = beside;
        }
        sub->data.readFile(path.isNull() ? "" : path.chars(), true, chain);
        if (mark.errorAdded()) {
            ZtError("Unable to include sub-model.");
            return false;
        }
        subModels.push_back(std::move(sub));
    }
    clearIncludes();
    ZaMDMerger merger(*this);
    for (const std::unique_ptr<SubModel>& sub : subModels) {
        ZtErrorMark merged;
        merger.merge(sub->data, sub->bodyIdOffset,
                     sub->bodyNameSuffix.isNull() ? "" : sub->bodyNameSuffix.chars());
        if (merged.errorAdded())
            ZtError("Unable to include file %s.",
                    sub->fileName.isNull() ? "" : sub->fileName.chars());
    }
    // Every GEOMETRY record must still find its body and its vertex set.
    if (!mark.errorAdded())
        checkGeometry(ZtGlobalErrorState);
    return !mark.errorAdded();
}
