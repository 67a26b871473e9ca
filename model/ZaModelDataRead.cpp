// Opening version-2 model files: reading model data from a stream (with or
// without its header) or from a path, through the model-data cache, and
// resolving INCLUDE sections by reading each included file and merging it.
//
// A path is opened through the compressed-file streams (a missing plain
// name is also tried with ".gz" and ".Z"; compressed files are decoded by a
// command started without a shell). Only regular files are opened, so a
// named pipe or a device in a model's or an include's place never blocks
// the reader. A relative FILE_NAME is looked for next to the including file
// first, then from the working directory. Files that include themselves,
// directly or through others (by device and inode), nesting deeper than
// ZaMaxIncludeDepth and more than ZaMaxIncludedFiles files in one read are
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

#include <sys/stat.h>
#include <memory>
#include <vector>

// A file being read through includes, linked to the file that included it.
struct ZaModelData::IncludeChain : ZtIncludeChain {};

namespace {

// The name the compressed-file stream opens for path: path itself when it
// exists or is compressed, else its ".gz" or ".Z" twin when one exists.
ZtStr openedName(const char* path) {
    return ZtCompressionExtension(path) ? ZtStr(path) : ZtFindCompressedFile(path);
}

bool isRelative(const ZtStr& name) {
    return !name.isNull() && name.length() > 0 && name.chars()[0] != '/';
}

}  // namespace

bool ZaModelData::read(std::istream& is, const ZtStr& directory, bool resolve,
                       const ZtStr& cacheKey) {
    return read(is, directory, resolve, cacheKey, nullptr);
}

bool ZaModelData::read(std::istream& is, const ZtStr& directory, bool resolve) {
    return read(is, directory, resolve, ZtStr(), nullptr);
}

bool ZaModelData::read(std::istream& is, const ZtStr& directory, bool resolve,
                       const ZtStr& cacheKey, const IncludeChain* chain) {
    ZtErrorMark mark;
    ZaMDWarningScope repeatedWarnings;
    ZaModelDataCache* cache = ZaModelDataCache::installed();
    const ZaModelData* cached =
        cache && !cacheKey.isNull() ? cache->lookup(cacheKey.chars()) : nullptr;
    if (cached) {
        *this = *cached;
    } else {
        if (!readSections(is, directory))
            return false;
        ZaStoreModelDataInCache(cacheKey, *this);
    }
    if (resolve)
        resolveIncludes(directory, chain);
    return !mark.errorAdded();
}

bool ZaModelData::readWithHeader(std::istream& is, const ZtStr& directory, bool resolve,
                                 const ZtStr& cacheKey) {
    if (!ZaReadModelDataHeader(is, nullptr, ZtGlobalErrorState)) {
        ZtError("File is not a valid %s.", ZtModelFileId);
        return false;
    }
    return read(is, directory, resolve, cacheKey, nullptr);
}

bool ZaModelData::readWithHeader(std::istream& is, const ZtStr& directory, bool resolve) {
    return readWithHeader(is, directory, resolve, ZtStr());
}

bool ZaModelData::readFile(const char* path, bool resolve) {
    return readFile(path, resolve, nullptr);
}

bool ZaModelData::readFile(const char* path, bool resolve, const IncludeChain* chain) {
    ZtErrorMark mark;
    // One count of repeated warnings for the file and all it includes.
    ZaMDWarningScope repeatedWarnings;
    if (!path || !*path) {
        ZtError("Unable to open '%s'.", "");
        return false;
    }
    const char* shown = path;
    const ZtStr opened = openedName(path);

    // Where this file stands among the files being read through includes.
    int filesRead = 0;
    IncludeChain link;
    struct stat st;
    bool known = ::stat(opened.chars(), &st) == 0;
    if (known && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ZtError("File \"%s\" is not a regular file.", opened.chars());
        ZtError("Unable to open '%s'.", shown);
        return false;
    }
    if (!link.enter(chain, &filesRead, known ? &st : nullptr, shown, '"', ZaMaxIncludeDepth,
                    ZaMaxIncludedFiles))
        return false;

    ZtStr directory = ZtDirName(path);
    if (directory.isNull())
        directory = ".";
    {
        ZtCompIFStream in(path, &ZtGlobalErrorState);
        if (mark.errorAdded())
            return false;
        if (!in) {
            ZtError("Unable to open '%s'.", shown);
            return false;
        }
        // The includes are read once this file is closed again.
        ZaModelDataCache* cache = ZaModelDataCache::installed();
        if (!in.isCompressed() && !(cache && cache->lookup(opened.chars()))) {
            const ZtStreamText whole(in, known ? static_cast<size_t>(st.st_size) : 0);
            ZtISStream text(whole.text(), whole.size());
            readWithHeader(text, directory, false, opened);
        } else {
            readWithHeader(in, directory, false, opened);
        }
        // A decoding command that failed (a damaged file) is an error,
        // never a shorter model.
        in.close();
    }
    if (resolve && !mark.errorAdded())
        resolveIncludes(directory, &link);
    if (mark.errorAdded()) {
        ZtError("Unable to read '%s'.", shown);
        return false;
    }
    return true;
}

bool ZaModelData::resolveIncludes() { return resolveIncludes(ZtStr(), nullptr); }

bool ZaModelData::resolveIncludes(const ZtStr& directory, const IncludeChain* chain) {
    if (includes.count == 0)
        return true;
    // Model data read from a stream starts a chain of its own, so that the
    // count of files read covers everything it includes.
    int filesRead = 1;
    IncludeChain root;
    if (!chain) {
        root.filesRead = &filesRead;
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
        ZtStr path = include.fileName;
        if (isRelative(path) && !directory.isNull() && !(directory == ".")) {
            ZtStr beside = directory + "/" + path;
            if (ZtFileExists(openedName(beside.chars()).chars()))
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
