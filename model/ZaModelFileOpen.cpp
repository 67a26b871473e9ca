#include "model/ZaModelFileOpen.h"

#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtIncludeChain.h"
#include "base/ZtMemoryRefusal.h"
#include "base/ZtStream.h"
#include "model/ZaModelDataCache.h"

#include <sys/stat.h>
#include <memory>

namespace {

// Steps 3 to 7 of ZaReadModelFile, for a file that exists as st tells (null:
// it does not, under the name opened).
bool readOpened(const char* path, const ZtStr& opened, const struct stat* st,
                ZaModelHeaderKind kind, double builtPerByte,
                const std::function<void(const ZaOpenedModelFile&)>& read,
                const std::function<void()>& afterClose, bool* wasOpened) {
    ZtErrorMark mark;
    ZtStr directory = ZtDirName(path);
    if (directory.isNull())
        directory = ".";
    ZtReadOutcome outcome;
    {
        ZtCompIFStream in(path, &ZtGlobalErrorState);
        if (mark.errorAdded())
            return false;
        if (!in) {
            ZtError("Unable to open '%s'.", path);
            return false;
        }
        *wasOpened = true;
        ZaModelDataCache* cache = ZaModelDataCache::installed();
        const ZaModelData* cached = cache ? cache->lookup(opened.chars()) : nullptr;
        // A compressed file is read as it is decoded, never whole: a small
        // file can decode to gigabytes. The text decoded, with what the
        // reader builds from it, is bounded by the memory available.
        if (!in.isCompressed() && !cached) {
            ZtWholeTextPlan plan;
            plan.sizeHint = st ? static_cast<size_t>(st->st_size) : 0;
            plan.builtPerByte = builtPerByte;
            plan.judgeStart = [kind](std::istream& start) {
                return ZaReadModelStart(start, kind, nullptr);
            };
            ZtReadWhole(in, plan, ZtGlobalErrorState,
                        [&](std::istream& text, const std::function<void()>& textDone) {
                            read(ZaOpenedModelFile{text, opened, directory, nullptr, textDone});
                        });
        } else {
            if (!cached)
                in.limitDecodedText(builtPerByte);
            const std::function<void()> textDone = [] {};
            read(ZaOpenedModelFile{in, opened, directory, cached, textDone});
        }
        outcome = in.closeRead(mark);
    }
    if (outcome == ZtReadOutcome::NoText)
        return false;
    if (afterClose && !mark.errorAdded())
        afterClose();
    if (mark.errorAdded()) {
        ZtError("Unable to read '%s'.", path);
        return false;
    }
    return true;
}

}  // namespace

bool ZaReadModelFile(const char* path, ZaModelHeaderKind kind, double builtPerByte,
                     ZtIncludeChain& link, const ZtIncludeChain* parent,
                     const std::function<void(const ZaOpenedModelFile&)>& read,
                     const std::function<void()>& afterClose, bool* wasOpened,
                     const std::function<void()>& discard) {
    bool openedHere = false;
    if (!wasOpened)
        wasOpened = &openedHere;
    *wasOpened = false;
    if (!path || !*path) {
        ZtError("Unable to open '%s'.", "");
        return false;
    }
    const ZtStr opened = ZtCompOpenedName(path);
    struct stat st;
    const bool known = ::stat(opened.chars(), &st) == 0;
    if (known && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ZtError("File \"%s\" is not a regular file.", opened.chars());
        ZtError("Unable to open '%s'.", path);
        return false;
    }
    if (!link.start(parent, opened.chars(), path, '"'))
        return false;
    // What the name leads to is told before the memory is judged: with no
    // room left, a name that has no file would be refused for memory.
    if (!ZtCheckCompReadable(path, &ZtGlobalErrorState))
        return false;
    bool read_ = false;
    if (!ZtReadRefusingMemory(
            path, ZtGlobalErrorState,
            [&] {
                read_ = readOpened(path, opened, known ? &st : nullptr, kind, builtPerByte, read,
                                   afterClose, wasOpened);
            },
            discard)) {
        ZtError("Unable to read '%s'.", path);
        return false;
    }
    return read_;
}
