// The binary sysvar file. Integers are big-endian, floats their IEEE single
// bit pattern, big-endian.
//
//   Zelk System Variable File Binary\n v1.00\n   <- header; records follow the newline
//   [len=8] frameCount:i32 numSysVars:i32       <- stats record
//   [len] hasTimecode:u8 frameSize:i32 "key:value\n"... 0   <- extra stats record
//   frameCount frame records of exactly frameSize bytes each:
//     id:i32
//     [hasTimecode] present:u8 [present] hh mm ss ff rate:u8 x5
//     numSysVars values:f32
//     n:u16  count:u8 (name 0 value 0) x count      <- tag block of n bytes
//     zero padding up to frameSize
//
// A record is a u32 length and that many bytes. frameSize is
// 4*numSysVars + (11 with timecodes, else 5) + (M + 3 when M > 0, else 2),
// M being the largest sum over one frame's tags of name + value + 2.
// The fraction of a timecode is not stored; the reader recomputes it.
#include "bodymap/ZaSysVarFile.h"

#include "base/ZtStream.h"
#include "base/ZtTimecode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

const int kMaxTags = 255;           // the tag count is one byte
const int kMaxTagBlock = 65535;     // the tag block length is 16 bits
// A length field alone makes readBytes allocate at most this much beyond the data that has really
// arrived.
const long long kReadChunk = 1 << 16;

using Bytes = std::vector<unsigned char>;

void putU32(Bytes& b, uint32_t v) {
    unsigned char p[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    b.insert(b.end(), p, p + 4);
}

void putU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}

// The bit pattern is copied with memcpy, not converted, so the value reads back bit for bit
// through getFloat.
void putFloat(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(b, v);
}

// Each byte is widened to unsigned before the shift, because a promoted byte of 128 or more
// shifted by 24 would overflow a signed int. Bytes 0, 0, 1, 2 give 258.
uint32_t getU32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

int32_t getI32(const unsigned char* p) { return static_cast<int32_t>(getU32(p)); }

uint16_t getU16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

float getFloat(const unsigned char* p) {
    uint32_t v = getU32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Reads n bytes into out, growing it only as bytes arrive, so that a length
// no data backs costs no memory. False on a short read (out holds what came).
bool readBytes(std::istream& is, long long n, Bytes& out) {
    out.clear();
    // A count of zero or below skips the loop and succeeds with an empty buffer, so callers check
    // the size before they index into it.
    while (static_cast<long long>(out.size()) < n) {
        size_t at = out.size();
        // For n = 70000 the first pass asks for 65536 bytes and the second for the remaining 4464.
        size_t want = static_cast<size_t>(std::min(kReadChunk, n - static_cast<long long>(at)));
        out.resize(at + want);
        is.read(reinterpret_cast<char*>(out.data() + at), static_cast<std::streamsize>(want));
        size_t got = static_cast<size_t>(is.gcount());
        // Cuts off the part of the chunk that the stream did not fill, so the size tells how many
        // bytes are real.
        out.resize(at + got);
        if (got < want) return false;
    }
    return true;
}

void writeBytes(std::ostream& os, const Bytes& b) {
    os.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Bytes of a frame's tag block after its count byte.
long long tagBytes(const ZaFrame& frame) {
    long long n = 0;
    // The 2 counts the zero byte after the name and the one after the value: a tag "note" with
    // value "x" takes 4 + 1 + 2 = 7 bytes.
    if (frame.tags)
        for (const ZaTagValuePair& p : frame.tags->items()) n += p.tag.length() + p.value.length() + 2;
    return n;
}

int tagCount(const ZaFrame& frame) { return frame.tags ? frame.tags->count() : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Records

bool ZaReadSysVarRecord(std::istream& is, Bytes& out) {
    out.clear();
    unsigned char len[4];
    is.read(reinterpret_cast<char*>(len), 4);
    // A missing or partial length fails without a message and leaves it to the caller to report
    // the end of the file; a short body below reports its own error. A length of 0 is a valid,
    // empty record.
    if (is.gcount() != 4) return false;
    uint32_t n = getU32(len);
    if (!readBytes(is, n, out)) {
        ZtError("Error reading %u bytes.", n);
        return false;
    }
    return true;
}

// Failure shows only in the global error state, so callers hold a ZtErrorMark across the call. A
// record of 4 to 7 bytes still sets the frame count before the error, and bytes after the eighth
// are ignored.
void ZaReadBinaryCounts(std::istream& is, int* numFrames, int* numSysVars) {
    Bytes r;
    if (!ZaReadSysVarRecord(is, r)) {
        ZtError("Unexpected end of file.");
        return;
    }
    if (r.size() < 4) {
        ZtError("Unable to read number of frames.");
        return;
    }
    *numFrames = getI32(&r[0]);
    if (r.size() < 8) {
        ZtError("Unable to read number of system variables.");
        return;
    }
    *numSysVars = getI32(&r[4]);
}

void ZaReadBinaryExtraStats(std::istream& is, bool* hasTimecode, int* frameSize,
                            ZaMotionProperties& properties) {
    Bytes r;
    if (!ZaReadSysVarRecord(is, r)) {
        ZtError("Unexpected end of file.");
        return;
    }
    if (r.empty()) {
        ZtError("Unable to read existence of timecode.");
        return;
    }
    *hasTimecode = r[0] != 0;
    if (r.size() < 5) {
        ZtError("Unable to read frame size.");
        return;
    }
    *frameSize = getI32(&r[1]);
    // The search starts behind the flag and the frame size, since those five bytes may themselves
    // be zero. The terminator must exist before the text is used, because the string below is
    // built from a bare pointer and ends at the first zero.
    auto end = std::find(r.begin() + 5, r.end(), 0);
    if (r.size() == 5 || end == r.end()) return;   // no property text: keep the properties
    ZtStr text(reinterpret_cast<const char*>(&r[5]));
    ZtISStream in(text.chars());
    properties = ZaReadSysVarProperties(in);
}

// ---------------------------------------------------------------------------
// Frame records

long long ZaBinaryFrameSize(const ZaMotion& motion, bool hasTimecode) {
    // Every record gets the size needed by the frame with the most tag bytes. With 3 sysvars, no
    // timecodes and at most 7 tag bytes this is 12 + 5 + 10 = 27, one more than the 26 bytes such
    // a frame fills. The sum is 64-bit so that writeBinaryBody can test it before narrowing it.
    long long m = 0;
    for (int i = 0; i < motion.numFrames(); ++i) m = std::max(m, tagBytes(*motion.frameAt(i)));
    return 4LL * motion.numSysVars() + (hasTimecode ? 11 : 5) + (m > 0 ? m + 3 : 2);
}

bool ZaCheckBinaryFrameTags(const ZaFrame& frame, ZtErrorState& errors) {
    if (tagCount(frame) > kMaxTags) {
        errors.error("Frame %d has %d tags; a binary sysvar file holds at most %d per frame.",
                     frame.frameId, tagCount(frame), kMaxTags);
        return false;
    }
    // The count byte belongs to the block, so the names, values and their zeros may take 65534
    // bytes at most.
    if (1 + tagBytes(frame) > kMaxTagBlock) {
        errors.error("The tags of frame %d take %lld bytes; a binary sysvar file holds at most %d "
                     "per frame.",
                     frame.frameId, 1 + tagBytes(frame), kMaxTagBlock);
        return false;
    }
    return true;
}

// Builds the whole record in memory and returns false before writing anything when the tags or the
// frame size do not fit. True does not mean that the stream accepted the bytes; writeBinaryBody
// tests the stream itself.
bool ZaWriteBinaryFrame(const ZaFrame& frame, std::ostream& os, int frameSize, bool hasTimecode) {
    if (tagCount(frame) > kMaxTags || 1 + tagBytes(frame) > kMaxTagBlock) return false;
    Bytes b;
    b.reserve(frameSize > 0 ? static_cast<size_t>(frameSize) : 0);
    putU32(b, static_cast<uint32_t>(frame.frameId));
    if (hasTimecode) {
        // A frame without a timecode stores only this zero byte; its values follow at once, and
        // the five bytes it saves end up as padding.
        b.push_back(frame.masterTimecode.isEmpty() ? 0 : 1);
        if (!frame.masterTimecode.isEmpty()) {
            int packed = frame.masterTimecode.value();
            ZtTimecode tc;
            ZtUnpackTimecode(&packed, &tc);
            for (int part : {tc.hours, tc.minutes, tc.seconds, tc.frames, tc.rate})
                b.push_back(static_cast<unsigned char>(part));
        }
    }
    for (int i = 0; i < frame.numValues(); ++i) putFloat(b, frame.values.items[i].value);
    putU16(b, static_cast<uint16_t>(1 + tagBytes(frame)));
    b.push_back(static_cast<unsigned char>(tagCount(frame)));
    if (frame.tags)
        for (const ZaTagValuePair& p : frame.tags->items()) {
            // The extra byte copied is the string's terminating zero, which the reader searches
            // for to find the end of the name.
            b.insert(b.end(), p.tag.chars(), p.tag.chars() + p.tag.length() + 1);
            b.insert(b.end(), p.value.chars(), p.value.chars() + p.value.length() + 1);
        }
    // This test must come before the resize, which would otherwise cut an oversized record short.
    // It also refuses a negative frameSize.
    if (static_cast<long long>(b.size()) > frameSize) return false;
    b.resize(static_cast<size_t>(frameSize), 0);
    writeBytes(os, b);
    return true;
}

void ZaReadBinaryFrame(ZaFrame& frame, std::istream& is, int numSysVars, bool hasTimecode,
                       int frameSize) {
    frame.clearValues();
    Bytes r;
    // The full record is consumed before any of it is parsed, so the stream stands at the next
    // frame whatever the tags and padding hold.
    if (!readBytes(is, frameSize, r)) {
        ZtError("Error reading %d bytes.", frameSize);
        return;
    }
    const size_t size = r.size();
    if (size < 4) {
        ZtError("Unable to read frame id.");
        return;
    }
    frame.frameId = getI32(&r[0]);
    if (frame.frameId < 1 || frame.frameId > ZaMaxFrameId) {
        ZtError("Invalid frame id %d.", frame.frameId);
        frame.clearValues();
        return;
    }
    size_t at = 4;
    if (hasTimecode) {
        if (size < 5) {
            ZtError("Unable to read existence of timecode.");
            return;
        }
        at = 5;
        if (r[4] != 0) {
            static const char* const parts[] = {"hour", "minute", "second", "frame", "frame_rate"};
            int v[5];
            for (int k = 0; k < 5; ++k) {
                // Part k sits at byte 5 + k, so the last one, the rate, needs a record of at least
                // 10 bytes.
                if (size < 6 + static_cast<size_t>(k)) {
                    ZtError("Unable to read timecode (%s).", parts[k]);
                    return;
                }
                v[k] = r[5 + k];
            }
            frame.masterTimecode = ZtPackTimecode(v[0], v[1], v[2], v[3], v[4]);
            // Four bytes of id, the presence byte and five parts put the first value at 10;
            // without a stored timecode it is at 5, or at 4 when the file has none.
            at = 10;
        }
    }
    if (numSysVars < 0) numSysVars = 0;
    // The checks above keep the offset within the record, so this unsigned subtraction cannot
    // wrap.
    if (static_cast<long long>(size - at) < 4LL * numSysVars) {
        ZtError("Unable to read sys var value.");
        frame.clearValues();
        return;
    }
    frame.values.setSize(numSysVars);   // raw slots, each written below
    for (int i = 0; i < numSysVars; ++i, at += 4) {
        frame.values.items[i] = getFloat(&r[at]);
        // The bits of an infinity or NaN are no value the text file or a
        // pose can hold.
        if (!std::isfinite(frame.values.items[i].value)) {
            ZtError("The value of sysvar %d is not finite.", i + 1);
            frame.clearValues();
            return;
        }
    }

    // A record that ends here, or whose block length exceeds the bytes left, is accepted: the
    // frame keeps its values and reads no tags. A length of 0 is an error instead, because even an
    // empty block holds its count byte.
    if (size - at < 2) return;   // no tag block
    size_t n = getU16(&r[at]);
    at += 2;
    if (size - at < n) return;
    if (n == 0) {
        ZtError("Unable to read the number of tag values.");
        frame.clearValues();
        return;
    }
    const unsigned char* block = &r[at];
    const unsigned char* blockEnd = block + n;
    int count = *block++;
    for (int t = 0; t < count; ++t) {
        // Both searches stop at the end of the block, so a name or value without its zero is an
        // error and does not run on into the padding.
        const unsigned char* nameEnd = std::find(block, blockEnd, 0);
        if (nameEnd == blockEnd) {
            ZtError("Unable to read the tag.");
            frame.clearValues();
            return;
        }
        const unsigned char* valueEnd = std::find(nameEnd + 1, blockEnd, 0);
        if (valueEnd == blockEnd) {
            ZtError("Unable to read the tag value.");
            frame.clearValues();
            return;
        }
        ZaSetTag(frame.tags, ZtStr(reinterpret_cast<const char*>(block)),
                 ZtStr(reinterpret_cast<const char*>(nameEnd + 1)));
        block = valueEnd + 1;
    }
}

// Reads the whole record to get at its first four bytes, which leaves the stream at the next
// frame. The id is not range-checked, so callers tell a failure by the error state and not by the
// 0.
int ZaReadBinaryFrameId(std::istream& is, int frameSize) {
    Bytes r;
    if (!readBytes(is, frameSize, r)) {
        ZtError("Error reading %d bytes.", frameSize);
        return 0;
    }
    if (r.size() < 4) {
        ZtError("Unable to read frame id.");
        return 0;
    }
    return getI32(&r[0]);
}

// ---------------------------------------------------------------------------
// The motion's binary body

void ZaMotion::writeBinaryBody(std::ostream& os, ZtErrorState& errors) {
    // All checks on sizes, properties and tags run before the first byte of the body is written,
    // so a refused motion leaves no partial body behind.
    if (!checkFrameSizes(errors) || !ZaCheckSysVarProperties(properties_, errors)) return;
    for (int i = 0; i < frames_.count; ++i)
        if (!ZaCheckBinaryFrameTags(*frames_.items[i], errors)) return;
    // One flag serves the whole file and adds 6 bytes to the size of every frame record; frames
    // without a timecode then mark that themselves.
    bool hasTimecode = hasNamedTimecode(ZtStr("master"));
    long long frameSize = ZaBinaryFrameSize(*this, hasTimecode);
    if (frameSize > INT32_MAX) {
        errors.error("Frames of %lld bytes do not fit a binary sysvar file.", frameSize);
        return;
    }

    Bytes stats;
    putU32(stats, 8);
    putU32(stats, static_cast<uint32_t>(frames_.count));
    putU32(stats, static_cast<uint32_t>(numSysVars_));
    writeBytes(os, stats);

    Bytes extra;
    extra.push_back(hasTimecode ? 1 : 0);
    putU32(extra, static_cast<uint32_t>(frameSize));
    for (const auto& p : properties_) {
        extra.insert(extra.end(), p.first.chars(), p.first.chars() + p.first.length());
        extra.push_back(':');
        extra.insert(extra.end(), p.second.chars(), p.second.chars() + p.second.length());
        extra.push_back('\n');
    }
    // Without this zero the reader would find no end to the text and ignore the properties.
    extra.push_back(0);
    // The length can be written only once the record is complete. A single property "a" with value
    // "1" gives 1 + 4 + 4 + 1 = 10 bytes.
    Bytes length;
    putU32(length, static_cast<uint32_t>(extra.size()));
    writeBytes(os, length);
    writeBytes(os, extra);

    for (int i = 0; i < frames_.count; ++i) {
        ZaWriteBinaryFrame(*frames_.items[i], os, static_cast<int>(frameSize), hasTimecode);
        if (!os) {
            errors.error("Unable to write frame %d.", frames_.items[i]->frameId);
            return;
        }
    }
}

void ZaMotion::readBinaryBody(std::istream& is) {
    // Must be set before readFrames, because readFrame picks the binary or the text reader by it.
    fileType = ZaSysVarBinaryFile;
    clear();
    int frameCount = 0, sysVarCount = 0;
    ZtErrorMark mark;
    ZaReadBinaryCounts(is, &frameCount, &sysVarCount);
    if (mark.errorAdded()) {
        ZtError("Unable to read stats.");
        clear();
        return;
    }
    bool hasTimecode = false;
    int frameSize = 0;
    ZaReadBinaryExtraStats(is, &hasTimecode, &frameSize, properties_);
    if (mark.errorAdded()) {
        ZtError("Unable to read extra stats.");
        clear();
        return;
    }
    // A frame size of 0 passes here, but the first frame then fails for want of an id.
    if (frameCount < 0)
        ZtError("Invalid frame count");
    else if (sysVarCount < 0)
        ZtError("Invalid number of system variables (%d).", sysVarCount);
    else if (frameSize < 0)
        ZtError("Invalid frame size %d.", frameSize);
    if (mark.errorAdded()) {
        clear();
        return;
    }
    // The result is not needed: readFrames clears the motion itself when it fails, and in this
    // form the properties have already been read.
    readFrames(is, frameCount, sysVarCount, hasTimecode, frameSize);
}
