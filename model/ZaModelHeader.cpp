#include "model/ZaModelHeader.h"

#include "base/ZtCompStream.h"
#include "base/ZtDataFileHeader.h"
#include "base/ZtErrorState.h"

bool ZaReadModelHeader(std::istream& is, float* version) {
    return ZtReadGraphicFileHeader(is, ZtGraphicFileHeader::ModelV1, version, ZtGlobalErrorState);
}

bool ZaReadModelHeader(const char* path, float* version) {
    ZtErrorMark mark;
    ZtCompIFStream in(path ? path : "", &ZtGlobalErrorState);
    if (mark.errorAdded() || !in) {
        ZtError("Unable to open '%s'.", path ? path : "");
        return false;
    }
    // The rest of the file is not read: closing a stream early is safe for
    // every kind of file (a decoding command is told to stop).
    const bool ok = ZaReadModelHeader(in, version);
    in.close();
    return ok && !mark.errorAdded();
}

bool ZaReadModelStart(std::istream& is, ZaModelHeaderKind kind, float* version) {
    const ZtGraphicFileHeader header = kind == ZaModelHeaderKind::Version2
                                           ? ZtGraphicFileHeader::ModelV2
                                           : ZtGraphicFileHeader::ModelV1;
    if (ZtReadGraphicFileHeader(is, header, version, ZtGlobalErrorState))
        return true;
    ZtError("File is not a valid %s.", ZtModelFileId);
    return false;
}
