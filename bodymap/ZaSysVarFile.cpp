// The text sysvar file and what both forms share: the header, the reading of
// frames into the motion, the properties and the frame-id scans.
//
//   Zelk System Variable File          <- "Zelk System Variable File Binary" for
//   v1.00                                 the binary form; any 1.xx is read
//   2                                  <- frame count
//   3                                  <- sysvar count
//    Results for frame    1 01:00:00:12  <- one text frame record per frame,
//       Value      #   Description        ascending ids: the id line with an
//          0.5   1                        optional timecode, the tags or the
//           -2   2                        column caption, one value line per
//            0   3                        sysvar
//    Results for frame    2
//   :note "x"
//   ...
//   FRAME_RATE: 30.000000              <- the properties, "key: value" in key
//                                         order, to the end of the file
#include "bodymap/ZaSysVarFile.h"

#include "base/ZtCompStream.h"
#include "base/ZtDataFileHeader.h"
#include "base/ZtFiles.h"
#include "base/ZtReadTag.h"
#include "base/ZtSafeFileWriter.h"
#include "base/ZtStream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>

namespace {

// Frames between two polls of the cancel hook.
const int kCancelPollFrames = 20;

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

}  // namespace

// ---------------------------------------------------------------------------
// Header and counts

void ZaWriteSysVarFileHeader(std::ostream& os, int fileType, ZtErrorState& errors) {
    const char* id = fileType == ZaSysVarTextFile ? ZtSysVarFileId : ZtSysVarBinaryFileId;
    ZtWriteDataFileHeader(os, id, ZaSysVarFileVersion, errors);
}

bool ZaReadSysVarFileHeader(std::istream& is, float* version, int* fileType) {
    if (fileType) *fileType = 0;
    ZtStr line;
    if (!ZtReadDataFileIdLine(is, &line)) return false;
    // The binary id first: the text id is a prefix of it.
    int type;
    if (line == ZtSysVarBinaryFileId)
        type = ZaSysVarBinaryFile;
    else if (line == ZtSysVarFileId)
        type = ZaSysVarTextFile;
    else {
        if (!ZtStreamReadFailed(is))
            ZtError("Invalid datafile header id.");
        return false;
    }
    float v = 0;
    if (!ZtReadDataFileVersion(is, ZaSysVarFileVersion, &v)) return false;
    if (type == ZaSysVarBinaryFile) is.get();   // the records start right after the newline
    if (version) *version = v;
    if (fileType) *fileType = type;
    return true;
}

void ZaReadSysVarCounts(std::istream& is, int* numFrames, int* numSysVars, int fileType) {
    if (fileType == ZaSysVarBinaryFile) {
        ZaReadBinaryCounts(is, numFrames, numSysVars);
        return;
    }
    if (fileType != ZaSysVarTextFile) return;
    if (!(is >> *numFrames)) {
        ZtError("Unable to read number of frames.");
        return;
    }
    if (!(is >> *numSysVars)) {
        ZtError("Unable to read number of variables.");
        return;
    }
    is.ignore(ZaRecordDiscardLimit, '\n');
}

// ---------------------------------------------------------------------------
// Reading a motion

void ZaMotion::read(std::istream& is) {
    ZtErrorMark mark;
    if (!ZaReadSysVarFileHeader(is, nullptr, &fileType)) {
        if (!ZtNoTextToJudge(is, mark, ZtGlobalErrorState)) {
            ZtError("Unable to validate datafile header.");
            ZtError("Not a valid Zelk System Variable File.");
        }
        clear();
        return;
    }
    if (fileType == ZaSysVarBinaryFile)
        readBinaryBody(is);
    else
        readTextBody(is);
    // The frames of a file whose read failed part way are not its frames,
    // nor is what was found wrong with them.
    if (mark.errorAdded() && ZtNoTextToJudge(is, mark, ZtGlobalErrorState))
        clear();
}

void ZaMotion::readTextBody(std::istream& is) {
    fileType = ZaSysVarTextFile;
    clear();
    int frameCount = 0, sysVarCount = 0;
    ZtErrorMark mark;
    ZaReadSysVarCounts(is, &frameCount, &sysVarCount, ZaSysVarTextFile);
    if (!mark.errorAdded()) {
        if (frameCount < 0)
            ZtError("Invalid frame count");
        else if (sysVarCount < 0)
            ZtError("Invalid number of system variables (%d).", sysVarCount);
    }
    if (mark.errorAdded()) {
        clear();
        return;
    }
    if (readFrames(is, frameCount, sysVarCount, false, 0))
        properties_ = ZaReadSysVarProperties(is);
}

bool ZaMotion::readFrames(std::istream& is, int frameCount, int sysVarCount, bool hasTimecode,
                          int frameSize) {
    frames_.deleteAll();
    // Slots are added as frames arrive: a count no data backs costs nothing.
    frames_.setSizeFill(std::min(frameCount, 1024), nullptr);
    numSysVars_ = sysVarCount;

    ZtErrorMark mark;
    bool ok = true;
    for (int index = 0; ok && index < frameCount; ++index) {
        readFrame(is, index, hasTimecode, frameSize);
        ok = !mark.errorAdded() && !((index + 1) % kCancelPollFrames == 0 && ZtCheckCanceled());
    }

    if (!ok) {
        clear();
        return false;
    }
    // Frames are stored by slot; drop the slots no frame filled.
    int n = 0;
    for (int i = 0; i < frames_.count; ++i)
        if (frames_.items[i]) frames_.items[n++] = frames_.items[i];
    frames_.setSize(n);
    updateAllTimecodeFractions();
    return true;
}

bool ZaMotion::readIdsHold(int id, int filled) const {
    int lo = 0, hi = filled;
    while (lo < hi) {
        int mid = (lo + hi) >> 1;
        const ZaFrame* f = frames_.items[mid];
        if (!f) return false;   // slots filled out of turn: no order to search
        if (f->frameId < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return hi < filled && frames_.items[hi] && frames_.items[hi]->frameId == id;
}

// Frames must arrive in ascending order of id: the motion's searches depend
// on it, and the frame-id scans stop at the first id above the one sought.
// A repeated id, or one below the frame before it, fails the read.
void ZaMotion::readFrame(std::istream& is, int index, bool hasTimecode, int frameSize) {
    ZaFrame* frame = new ZaFrame;
    ZtErrorMark mark;
    if (fileType == ZaSysVarBinaryFile)
        ZaReadBinaryFrame(*frame, is, numSysVars_, hasTimecode, frameSize);
    else
        frame->readText(is, numSysVars_);

    const ZaFrame* previous = index > 0 && index - 1 < frames_.count ? frames_.items[index - 1] : nullptr;
    if (mark.errorAdded()) {
        if (index == 0 || !previous)
            ZtError("Unable to read first frame.");
        else
            ZtError("Unable to read frame.  Last successfully read frame was %d.", previous->frameId);
        delete frame;
        return;
    }
    // The frames read so far stand in ascending order, so they are the set
    // of ids read: a later id must be above the last one.
    if (previous && frame->frameId <= previous->frameId) {
        if (readIdsHold(frame->frameId, index))
            ZtError("Duplicate frame #%d in file.", frame->frameId);
        else
            ZtError("Frame #%d in file is out of order: it follows frame #%d.", frame->frameId,
                    previous->frameId);
        delete frame;
        return;
    }
    if (index >= frames_.count) {
        // Grown as frames arrive, doubling, so that the memory follows the
        // data read and not a count taken from the file.
        long long grown = std::max(2LL * frames_.count, 1024LL);
        frames_.setSizeFill(static_cast<int>(std::max<long long>(index + 1, std::min<long long>(grown, INT_MAX))),
                            nullptr);
    }
    delete frames_.items[index];
    frames_.items[index] = frame;
}

void ZaMotion::printFrames(std::ostream& os) {
    for (int i = 0; i < frames_.count; ++i) {
        frames_.items[i]->writeText(os, ZtGlobalErrorState);
        os << '\n';
    }
}

// ---------------------------------------------------------------------------
// Writing a motion

void ZaMotion::write(std::ostream& os, ZtErrorState& errors) {
    // A motion whose file header was refused has no form: writing a header
    // without a body would make a file that does not read back.
    if (fileType != ZaSysVarTextFile && fileType != ZaSysVarBinaryFile) {
        errors.error("Unable to write a system variable file of type %d.", fileType);
        return;
    }
    // Frame ids and values the readers refuse are refused before anything
    // is written.
    for (int i = 0; i < frames_.count; ++i) {
        const ZaFrame& frame = *frames_.items[i];
        const int id = frame.frameId;
        if (id < 1 || id > ZaMaxFrameId) {
            errors.error("Unable to write frame %d: frame ids run from 1 to %d.", id, ZaMaxFrameId);
            return;
        }
        for (int k = 0; k < frame.numValues(); ++k)
            if (!std::isfinite(frame.values.items[k].value)) {
                errors.error("Unable to write frame %d: the value of sysvar %d is not finite.", id,
                             k + 1);
                return;
            }
    }
    ZtErrorMark mark(errors);
    ZaWriteSysVarFileHeader(os, fileType, errors);
    if (mark.errorAdded())
        return;
    if (fileType == ZaSysVarTextFile)
        writeTextBody(os, errors);
    else if (fileType == ZaSysVarBinaryFile)
        writeBinaryBody(os, errors);
}

void ZaMotion::writeTextBody(std::ostream& os, ZtErrorState& errors) {
    if (!checkFrameSizes(errors) || !ZaCheckSysVarProperties(properties_, errors)) return;
    os << frames_.count << '\n';
    if (!os) {
        errors.error("Unable to write number of frames.");
        return;
    }
    os << numSysVars_ << '\n';
    if (!os) {
        errors.error("Unable to write number of system variables.");
        return;
    }
    for (int i = 0; i < frames_.count; ++i) {
        if (!frames_.items[i]->writeText(os, errors) || !os) {
            errors.error("Unable to write frame.");
            return;
        }
    }
    for (const auto& p : properties_) os << p.first << ": " << p.second << '\n';
    if (!os) errors.error("Unable to write properties.");
}

// ---------------------------------------------------------------------------
// Properties

ZaMotionProperties ZaReadSysVarProperties(std::istream& is) {
    ZaMotionProperties map;
    for (;;) {
        ZtStr tag, value;
        if (!ZtReadTag(is, tag, value, nullptr)) return ZaMotionProperties();
        if (tag.isNull()) return map;   // the end of the input
        map[tag] = value;
    }
}

bool ZaCheckSysVarProperties(const ZaMotionProperties& properties, ZtErrorState& errors) {
    for (const auto& p : properties) {
        const char* key = p.first.chars();
        const char* lead = key;
        while (*lead == ' ' || *lead == '\t') ++lead;
        bool keyOk = *lead != '#' && !std::any_of(key, key + p.first.length(), [](char c) {
            return c == ':' || isLineBreak(c);
        });
        if (!keyOk) {
            errors.error("Unable to store property \"%s\": a key holds no colon or line break "
                         "and does not begin with '#'.",
                         key);
            return false;
        }
        const char* value = p.second.chars();
        int64_t n = p.second.length();
        if (std::any_of(value, value + n, isLineBreak) || (n > 0 && value[n - 1] == '\\')) {
            errors.error("Unable to store property \"%s\": its value holds a line break or ends "
                         "in a backslash.",
                         key);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Frame ids without the values

int ZaScanTextFrameId(std::istream& is, int numSysVars) {
    is.ignore(ZaFrameRecordHeadLength);
    int id = 0;
    if (!(is >> id)) {
        ZtError("Unable to read frame number.");
        return 0;
    }
    // The rest of the id line, the tag line and the value lines.
    for (long long line = 0; line <= static_cast<long long>(numSysVars) + 1; ++line) {
        is.ignore(ZaRecordDiscardLimit, '\n');
        if (is.fail()) {
            ZtError("File read error.");
            return 0;
        }
    }
    return id;
}

namespace {

// Reads the header and the counts (and for the binary form its second
// stats record) of a file about to be scanned; false after an error.
bool startScan(std::istream& is, int* fileType, int* numFrames, int* numSysVars, int* frameSize) {
    if (!ZaReadSysVarFileHeader(is, nullptr, fileType)) {
        ZtError("Unable to validate datafile header.");
        ZtError("Invalid Zelk System Variable File.");
        return false;
    }
    *numFrames = 0;
    *numSysVars = 0;
    ZtErrorMark mark;
    ZaReadSysVarCounts(is, numFrames, numSysVars, *fileType);
    if (mark.errorAdded())
        return false;
    if (*fileType == ZaSysVarBinaryFile) {
        bool hasTimecode = false;
        ZaMotionProperties unused;
        ZaReadBinaryExtraStats(is, &hasTimecode, frameSize, unused);
    }
    return !mark.errorAdded();
}

int scanFrameId(std::istream& is, int fileType, int numSysVars, int frameSize) {
    return fileType == ZaSysVarBinaryFile ? ZaReadBinaryFrameId(is, frameSize)
                                          : ZaScanTextFrameId(is, numSysVars);
}

}  // namespace

bool ZaSysVarStreamHasFrame(std::istream& is, int id) {
    int fileType, numFrames, numSysVars, frameSize = 0;
    if (!startScan(is, &fileType, &numFrames, &numSysVars, &frameSize)) return false;
    ZtErrorMark mark;
    for (int i = 0; i < numFrames; ++i) {
        int found = scanFrameId(is, fileType, numSysVars, frameSize);
        if (mark.errorAdded() || found > id)
            return false;  // ids ascend
        if (found == id) return true;
    }
    return false;
}

void ZaSysVarStreamFrameIds(std::istream& is, ZtDArray<int>& ids) {
    ids.setSize(0);
    int fileType, numFrames, numSysVars, frameSize = 0;
    if (!startScan(is, &fileType, &numFrames, &numSysVars, &frameSize)) return;
    if (numFrames < 0) {
        ZtError("Invalid number of frames (%d) in the motion.", numFrames);
        return;
    }
    // Grown as ids arrive: a count no data backs costs nothing.
    ZtErrorMark mark;
    int read = 0;
    for (int i = 0; i < numFrames; ++i) {
        int id = scanFrameId(is, fileType, numSysVars, frameSize);
        if (mark.errorAdded())
            break;
        if (read == ids.count)
            ids.setSize(static_cast<int>(std::min<long long>(numFrames, std::max(1024LL, 2LL * ids.count))));
        ids.items[read++] = id;
    }
    ids.setSize(read);
}

// ---------------------------------------------------------------------------
// By path: through the compressed-file streams

bool ZaOpenSysVarFile(ZtCompIFStream& in, const char* path) {
    if (in.open(path)) return true;
    ZtError("Unable to open file '%s'.", path);
    return false;
}

namespace {

// Reads what is left, so that a decompressing command runs to its end
// instead of being cut off.
void drain(std::istream& in) {
    char block[1024];
    while (in.read(block, sizeof block)) {
    }
}

}  // namespace

void ZaMotion::read(const char* path) {
    if (!path) path = "";
    ZtErrorMark mark;
    ZtCompIFStream in;
    bool opened = in.open(path);
    // The open names its own failures; only a silent one gets a message here.
    if (mark.errorAdded())
        return;
    if (!opened) {
        ZtError("Unable to open file '%s'.", path);
        return;
    }
    read(in);
    // A failed decompressing command may report only here.
    const ZtReadOutcome outcome = in.closeRead(mark);
    if (outcome != ZtReadOutcome::Read)
        clear();
    if (outcome == ZtReadOutcome::Refused)
        ZtError("Unable to read file '%s'.", path);
}

void ZaMotion::save(const char* path, ZtErrorState& errors) {
    if (!path) path = "";
    if (!ZtCheckWritable(path, &errors)) return;
    // The file is written to a temporary beside it and replaces it only when
    // everything was written.
    bool ok = ZtReplaceFile(
        path,
        [&](std::ostream& os) {
            ZtErrorMark mark(errors);
            write(os, errors);
            return !mark.errorAdded();
        },
        &errors);
    if (!ok) errors.error("Unable to save file \"%s\".", path);
}

bool ZaValidateSysVarFile(const char* path, float* version, int* fileType) {
    if (!path) path = "";
    ZtCompIFStream in;
    if (!ZaOpenSysVarFile(in, path)) return false;
    float v = 0;
    int type = 0;
    bool ok = ZaReadSysVarFileHeader(in, &v, &type);
    if (in.isCompressed()) drain(in);
    if (!ok) return false;
    if (version) *version = v;
    if (fileType) *fileType = type;
    return true;
}

void ZaReadSysVarFileCounts(const char* path, int* numFrames, int* numSysVars) {
    if (!path) path = "";
    if (!ZtFileExists(ZtStr(path), true)) {
        ZtError("Unable to open file '%s'.", path);
        return;
    }
    ZtCompIFStream in;
    if (!ZaOpenSysVarFile(in, path)) return;
    int type = 0;
    ZtErrorMark mark;
    if (!ZaReadSysVarFileHeader(in, nullptr, &type)) {
        if (ZtNoTextToJudge(in, mark, ZtGlobalErrorState))
            return;
        ZtError("Unable to validate datafile header.");
        ZtError("Not a valid Zelk System Variable File.");
        ZtError("Unable to read file '%s'.", path);
        return;
    }
    ZaReadSysVarCounts(in, numFrames, numSysVars, type);
    drain(in);
}

bool ZaSysVarFileHasFrame(const char* path, int id) {
    if (!path) path = "";
    ZtCompIFStream in;
    return ZaOpenSysVarFile(in, path) && ZaSysVarStreamHasFrame(in, id);
}

void ZaSysVarFileFrameIds(const char* path, ZtDArray<int>& ids) {
    if (!path) path = "";
    ZtCompIFStream in;
    if (!ZaOpenSysVarFile(in, path)) {
        ids.setSize(0);
        return;
    }
    ZaSysVarStreamFrameIds(in, ids);
}
