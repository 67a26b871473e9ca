// Arbitrary bytes through the data-file header readers: the common
// convention from a stream (both id tests) and through C stdio, and the
// graphic formats' header. A header accepted must carry the id and a version
// the reader allows; a refused one must leave a message.
#include "base/ZtDataFileHeader.h"
#include "base/ZtErrorState.h"
#include "fuzz/support/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

const char* const kIds[] = {ZtMappingFileId, ZtSysVarFileId, ZtSysVarBinaryFileId,
                            ZtSysVarPredictionFileId, ZtDirHistoryFileId, ZtDirConfigFileId,
                            ZtShortCutFileId};

void checkOutcome(bool ok, ZtErrorState& es, float version, double appVersion) {
    if (!ok && !es.isError())
        vfuzz::fail("a refused header left no error");
    if (ok && es.hasMessages())
        vfuzz::fail("an accepted header left a message");
    if (ok && std::floor(version) != std::floor(appVersion))
        vfuzz::fail("a header of another version was accepted");
}

void common(const std::string& bytes, const char* id, double appVersion) {
    for (ZtHeaderIdTest test : {ZtHeaderIdTest::StartsWith, ZtHeaderIdTest::WholeLine}) {
        std::istringstream in(bytes);
        ZtErrorState es;
        float version = -1;
        bool ok = ZtReadDataFileHeader(in, id, appVersion, &version, es, test);
        checkOutcome(ok, es, version, appVersion);
    }
    // The C stdio form reads the same bytes from a memory file.
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    if (!f)
        return;   // fmemopen refuses an empty buffer on some C libraries
    ZtErrorState es;
    float version = -1;
    bool ok = ZtReadDataFileHeader(f, id, appVersion, &version, es);
    checkOutcome(ok, es, version, appVersion);
    std::fclose(f);
}

void graphic(const std::string& bytes) {
    for (ZtGraphicFileHeader kind :
         {ZtGraphicFileHeader::Scaling, ZtGraphicFileHeader::ModelV1, ZtGraphicFileHeader::ModelV2}) {
        std::istringstream in(bytes);
        ZtErrorState es;
        float version = -1;
        bool ok = ZtReadGraphicFileHeader(in, kind, &version, es);
        if (!ok && !es.isError())
            vfuzz::fail("a refused graphic header left no error");
        if (ok && (version < 1.0f || version > 2.0f))
            vfuzz::fail("a graphic header of an unknown version was accepted");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* id : kIds) {
        common(bytes, id, 1.0);
        common(bytes, id, 2.0);
    }
    graphic(bytes);
    return 0;
}
