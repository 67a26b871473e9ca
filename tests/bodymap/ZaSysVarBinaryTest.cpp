/*
 * Pins down the binary sysvar format by comparing written files with bytes put together by hand,
 * and by feeding damaged files to the reader. A file is a text header, a length-prefixed stats
 * record, a length-prefixed extra stats record, then frame records without a prefix, whose common
 * size stands in the extra stats. The Bytes builder makes these parts, and the expected text of a
 * good file is also read back and compared with the motion it came from. Readers report through
 * the global error state, while ZaMotion::write fills the state passed to it.
 */
#include "bodymap/ZaSysVarFile.h"

#include "base/ZtStream.h"
#include "base/ZtTimecode.h"

#include "tests/bodymap/MotionSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::idsOf;
using vtest::messagesOf;
using vtest::readMessages;

const std::string kBinaryHeader = "Zelk System Variable File Binary\nv1.00\n";

// Big-endian bytes, built field by field.
struct Bytes {
    // The bytes so far. The appending methods return *this, so a record can be written as one
    // chain in file order.
    std::string s;
    Bytes& u8(unsigned v) {
        // Keeps the low 8 bits only, so the wider methods can pass shifted values without masking
        // each one.
        s += static_cast<char>(v);
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v >> 8).u8(v & 0xff); }
    // High half first: 0x01020304 becomes 01 02 03 04. A negative int passed in becomes its two's
    // complement pattern, so -1 is written as ff ff ff ff.
    Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xffff); }
    Bytes& f32(float f) {
        uint32_t v;
        // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3f800000, not 1.
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    Bytes& text(const std::string& t) {
        s += t;
        return *this;
    }
    Bytes& zeros(int n) { return text(std::string(static_cast<size_t>(n), '\0')); }
    // The length counts the body alone, without its own four bytes.
    Bytes& record(const Bytes& body) { return u32(static_cast<uint32_t>(body.s.size())).text(body.s); }
};

// The leading 8 is the record length, for two 4-byte counts. They are given apart from the real
// content so that a test can declare counts the file does not keep.
Bytes stats(int frames, int sysVars) { return Bytes().u32(8).u32(frames).u32(sysVars); }

Bytes extraStats(bool hasTimecode, int frameSize, const std::string& properties = "") {
    // The body is the timecode flag, the 4-byte frame size, the property text and a closing zero,
    // so it takes 6 bytes when there are no properties.
    return Bytes().record(Bytes().u8(hasTimecode).u32(frameSize).text(properties).u8(0));
}

// Takes the motion by value, so setting the file type here leaves the caller's motion as it was.
std::string writtenBinary(ZaMotion m) {
    m.fileType = ZaSysVarBinaryFile;
    ZtErrorState es;
    std::ostringstream os;
    m.write(os, es);
    EXPECT_FALSE(es.hasMessages()) << messagesOf(es);
    return os.str();
}

// A binary file with one frame of one sysvar in a record of `frameSize`
// bytes whose content is given.
std::string oneFrameFile(int frameSize, const Bytes& frame, bool hasTimecode = false) {
    // frameSize is what the file claims and need not match the bytes in frame; the error cases
    // rely on that.
    return kBinaryHeader + stats(1, 1).s + extraStats(hasTimecode, frameSize).s + frame.s;
}

class ZaSysVarBinary : public vtest::GlobalErrorsCleared {};

}  // namespace

// The frame size 19 is 4 for the id, 3 * 4 for the values, 2 for the tag block length and 1 for
// the tag count. Without tags the block is just the count byte, so its length is 1, not 0.
TEST_F(ZaSysVarBinary, OneFrameByteForByte) {
    ZaMotion m;
    m.appendFrame(vtest::frameOf({1.0f, -2, 0.5f}, 7));
    const std::string expected = kBinaryHeader + stats(1, 3).s + extraStats(false, 19).s +
                                 Bytes().u32(7).f32(1).f32(-2).f32(0.5f).u16(1).u8(0).s;
    EXPECT_EQ(writtenBinary(m), expected);
    // The last 15 bytes are three values, the block length and the count, so this is the first
    // value. Checking it against literal bytes keeps a byte order mistake in Bytes from hiding
    // behind an equal one in the writer. The explicit length 4 is needed because the literal
    // contains zeros.
    EXPECT_EQ(expected.substr(expected.size() - 15, 4), std::string("\x3f\x80\x00\x00", 4));   // 1.0

    ZaMotion back;
    EXPECT_EQ(readMessages(expected, [&](std::istream& in) { back.read(in); }), "");
    EXPECT_TRUE(back == m);
    // Unlike readPrediction, this reader sets the file type from what it read.
    EXPECT_EQ(back.fileType, ZaSysVarBinaryFile);
}

// One timecode in the motion gives each frame a presence byte. Frame 1 adds five timecode bytes,
// so its values start at offset 10 and it takes 4 + 1 + 5 + 12 + 2 + 1 = 25 bytes. Frame 2 has
// just the zero presence byte, its values start at offset 5, and five zeros pad it to the same 25.
TEST_F(ZaSysVarBinary, TimecodesMoveTheValues) {
    ZaMotion m;
    ZaFrame a = vtest::frameOf({1, 2, 3}, 1);
    a.masterTimecode = ZtPackTimecode(1, 2, 3, 4, 30);
    m.appendFrame(a);
    m.appendFrame(vtest::frameOf({4, 5, 6}, 2));
    const std::string expected =
        kBinaryHeader + stats(2, 3).s + extraStats(true, 25).s +
        Bytes().u32(1).u8(1).u8(1).u8(2).u8(3).u8(4).u8(30).f32(1).f32(2).f32(3).u16(1).u8(0).s +
        Bytes().u32(2).u8(0).f32(4).f32(5).f32(6).u16(1).u8(0).zeros(5).s;
    EXPECT_EQ(writtenBinary(m), expected);

    ZaMotion back;
    EXPECT_EQ(readMessages(expected, [&](std::istream& in) { back.read(in); }), "");
    EXPECT_TRUE(back == m);
    EXPECT_TRUE(back.frameAt(1)->masterTimecode.isEmpty());
}

// Names and values are each closed by a zero, and the block length includes the count byte: 1 + 9
// = 10 for frame 1, and 1 + 3 = 4 for frame 2, whose empty value is a lone zero. The frame size is
// 21, one more than the 20 bytes frame 1 fills, so the frames end in one and seven zeros.
TEST_F(ZaSysVarBinary, TagsAndProperties) {
    ZaMotion m;
    ZaFrame a = vtest::frameOf({1}, 1);
    ZaSetTag(a.tags, "a", "b");
    ZaSetTag(a.tags, "cd", "e");
    m.appendFrame(a);
    ZaFrame b = vtest::frameOf({2}, 2);
    ZaSetTag(b.tags, "x", "");
    m.appendFrame(b);
    m.setProperty("FRAME_RATE", "30.000000");
    m.setProperty("NOTE", "a b");
    const std::string expected =
        kBinaryHeader + stats(2, 1).s +
        extraStats(false, 21, "FRAME_RATE:30.000000\nNOTE:a b\n").s +
        Bytes().u32(1).f32(1).u16(10).u8(2).text(std::string("a\0b\0cd\0e\0", 9)).u8(0).s +
        Bytes().u32(2).f32(2).u16(4).u8(1).text(std::string("x\0\0", 3)).zeros(7).s;
    EXPECT_EQ(writtenBinary(m), expected);

    ZaMotion back;
    EXPECT_EQ(readMessages(expected, [&](std::istream& in) { back.read(in); }), "");
    EXPECT_TRUE(back == m);
    EXPECT_EQ(back.properties(), m.properties());
}

// The smallest whole record here is 11 bytes: id 4, one value 4, block length 2, tag count 1. The
// cases shorten it, or change a field, so that each part in turn is the one that cannot be read.
// The id is taken as signed, which is why 0xffffffff is reported as -1.
TEST_F(ZaSysVarBinary, FrameRecordErrors) {
    // Context added behind the cause in each case, since the damaged record is the first one.
    const std::string lastFrame = "Unable to read first frame.\n";
    struct Case {
        const char* what;
        std::string file;
        std::string messages;
    } cases[] = {
        {"frame id 0", oneFrameFile(11, Bytes().u32(0).f32(1).u16(1).u8(0)),
         "Invalid frame id 0.\n"},
        {"frame id too large", oneFrameFile(11, Bytes().u32(10000001).f32(1).u16(1).u8(0)),
         "Invalid frame id 10000001.\n"},
        {"negative frame id", oneFrameFile(11, Bytes().u32(0xffffffff).f32(1).u16(1).u8(0)),
         "Invalid frame id -1.\n"},
        {"record too short for an id", oneFrameFile(3, Bytes().u8(0).u8(0).u8(1)),
         "Unable to read frame id.\n"},
        {"record cut short", oneFrameFile(11, Bytes().u32(1).f32(1)), "Error reading 11 bytes.\n"},
        {"no value", oneFrameFile(6, Bytes().u32(1).u16(0)), "Unable to read sys var value.\n"},
        {"tag block length 0", oneFrameFile(10, Bytes().u32(1).f32(1).u16(0)),
         "Unable to read the number of tag values.\n"},
        {"tag name without its zero",
         oneFrameFile(13, Bytes().u32(1).f32(1).u16(3).u8(1).text("ab")),
         "Unable to read the tag.\n"},
        {"last value without its zero",
         oneFrameFile(18, Bytes().u32(1).f32(1).u16(8).u8(2).text(std::string("a\0b\0c\0d", 7))),
         "Unable to read the tag value.\n"},
        {"no timecode presence byte", oneFrameFile(4, Bytes().u32(1), true),
         "Unable to read existence of timecode.\n"},
        {"timecode cut after the hour", oneFrameFile(6, Bytes().u32(1).u8(1).u8(1), true),
         "Unable to read timecode (minute).\n"},
        {"timecode cut before the rate",
         oneFrameFile(9, Bytes().u32(1).u8(1).u8(1).u8(2).u8(3).u8(4), true),
         "Unable to read timecode (frame_rate).\n"},
        {"huge frame size", oneFrameFile(0x7fffffff, Bytes().u32(1).f32(1).u16(1).u8(0)),
         "Error reading 2147483647 bytes.\n"},
        // The bits of an infinity or NaN are no value a pose can take.
        {"infinite value", oneFrameFile(11, Bytes().u32(1).u32(0x7f800000).u16(1).u8(0)),
         "The value of sysvar 1 is not finite.\n"},
        {"NaN value", oneFrameFile(11, Bytes().u32(1).u32(0xffc00001).u16(1).u8(0)),
         "The value of sysvar 1 is not finite.\n"},
    };
    for (const Case& c : cases) {
        // Starts with a frame so that isEmpty() below proves the failed read cleared it.
        ZaMotion m = vtest::motionOf({1});
        EXPECT_EQ(readMessages(c.file, [&](std::istream& in) { m.read(in); }), c.messages + lastFrame) << c.what;
        EXPECT_TRUE(m.isEmpty()) << c.what;
    }

    // Tag blocks the reader passes over without a message: none at all, or
    // one longer than what is left of the record.
    for (const Bytes& frame : {Bytes().u32(1).f32(1).u8(0), Bytes().u32(1).f32(1).u16(9).u8(1)}) {
        // After id and value the first record has 1 byte left, too few for the 2-byte block
        // length; the second claims a block of 9 bytes where 1 is left. Both records have the size
        // the file declares, so the frame itself is complete and is kept without tags.
        ZaMotion m;
        EXPECT_EQ(readMessages(oneFrameFile(static_cast<int>(frame.s.size()), frame),
                               [&](std::istream& in) { m.read(in); }),
                  "");
        EXPECT_EQ(idsOf(m), (std::vector<int>{1}));
        EXPECT_EQ(m.frameAt(0)->tags, nullptr);
    }
}

// Damages the counts and records ahead of the frames, and the order of the frames. With a huge
// frame count the one real frame is read, and the next read then fails at the end of the file.
// With a huge sysvar count the second value fails, as only 3 of the 11 bytes are left after the
// first.
TEST_F(ZaSysVarBinary, CountAndStatsErrors) {
    const Bytes frame = Bytes().u32(1).f32(1).u16(1).u8(0);
    struct Case {
        const char* what;
        std::string file;
        const char* messages;
    } cases[] = {
        {"no stats record", kBinaryHeader, "Unexpected end of file.\nUnable to read stats.\n"},
        {"stats record cut short", kBinaryHeader + Bytes().u32(8).u32(1).s,
         "Error reading 8 bytes.\nUnexpected end of file.\nUnable to read stats.\n"},
        {"huge record length", kBinaryHeader + Bytes().u32(0xffffffff).u32(1).s,
         "Error reading 4294967295 bytes.\nUnexpected end of file.\nUnable to read stats.\n"},
        {"stats of 2 bytes", kBinaryHeader + Bytes().u32(2).u16(1).s,
         "Unable to read number of frames.\nUnable to read stats.\n"},
        {"stats of 4 bytes", kBinaryHeader + Bytes().u32(4).u32(1).s,
         "Unable to read number of system variables.\nUnable to read stats.\n"},
        {"no extra stats", kBinaryHeader + stats(1, 1).s,
         "Unexpected end of file.\nUnable to read extra stats.\n"},
        {"empty extra stats", kBinaryHeader + stats(1, 1).s + Bytes().u32(0).s,
         "Unable to read existence of timecode.\nUnable to read extra stats.\n"},
        {"extra stats of 3 bytes", kBinaryHeader + stats(1, 1).s + Bytes().u32(3).u8(0).u16(0).s,
         "Unable to read frame size.\nUnable to read extra stats.\n"},
        {"malformed property",
         kBinaryHeader + stats(1, 1).s + extraStats(false, 11, "junk\n").s + frame.s,
         "No ':' or '{' following tag 'junk'.\nUnable to read extra stats.\n"},
        {"negative frame count", kBinaryHeader + stats(-1, 1).s + extraStats(false, 11).s,
         "Invalid frame count\n"},
        {"negative sysvar count", kBinaryHeader + stats(1, -1).s + extraStats(false, 11).s,
         "Invalid number of system variables (-1).\n"},
        {"negative frame size", kBinaryHeader + stats(1, 1).s + extraStats(false, -5).s,
         "Invalid frame size -5.\n"},
        {"huge frame count",
         kBinaryHeader + stats(0x7fffffff, 1).s + extraStats(false, 11).s + frame.s,
         "Error reading 11 bytes.\nUnable to read frame.  Last successfully read frame was 1.\n"},
        {"huge sysvar count",
         kBinaryHeader + stats(1, 0x7fffffff).s + extraStats(false, 11).s + frame.s,
         "Unable to read sys var value.\nUnable to read first frame.\n"},
        {"duplicate frame",
         kBinaryHeader + stats(2, 1).s + extraStats(false, 11).s + frame.s + frame.s,
         "Duplicate frame #1 in file.\n"},
        {"frames out of order",
         kBinaryHeader + stats(2, 1).s + extraStats(false, 11).s +
             Bytes().u32(4).f32(1).u16(1).u8(0).s + frame.s,
         "Frame #1 in file is out of order: it follows frame #4.\n"},
    };
    for (const Case& c : cases) {
        ZaMotion m = vtest::motionOf({1});
        EXPECT_EQ(readMessages(c.file, [&](std::istream& in) { m.read(in); }), c.messages) << c.what;
        EXPECT_TRUE(m.isEmpty()) << c.what;
        // The sysvar count must go back to 0 as well, even where the stats record with the count
        // was read before the failure.
        EXPECT_EQ(m.numSysVars(), 0) << c.what;
    }

    // An extra stats record of exactly 5 bytes has no property text: the
    // motion keeps the properties it had.
    ZaMotion m;
    m.setProperty("KEEP", "1");
    // Put together by hand because extraStats() adds the closing zero, which would make the record
    // 6 bytes long.
    std::string file =
        kBinaryHeader + stats(1, 1).s + Bytes().record(Bytes().u8(0).u32(11)).s + frame.s;
    EXPECT_EQ(readMessages(file, [&](std::istream& in) { m.read(in); }), "");
    EXPECT_EQ(m.property("KEEP"), "1");
    EXPECT_EQ(idsOf(m), (std::vector<int>{1}));
}

// The tag count is stored in one byte and the block length in two, so the limits are 255 tags and
// 65535 bytes. One motion goes past each limit by one, and a third fills the length field exactly
// and must survive a round trip.
TEST_F(ZaSysVarBinary, WriterRefusesTagsTheFieldsCannotHold) {
    ZaMotion many = vtest::motionOf({1, 2});
    // Tags t0 to t255 make 256 different names, one more than the count byte can hold. frameAt()
    // counts from 0, so they go to the frame with id 2.
    for (int i = 0; i < 256; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "t%d", i);
        ZaSetTag(many.frameAt(1)->tags, tag, "v");
    }
    ZaMotion big = vtest::motionOf({1, 2, 3});
    ZaSetTag(big.frameAt(2)->tags, "n", std::string(65532, 'x').c_str());   // 1 + 2 + 65532 + 1 bytes
    ZaMotion fits = vtest::motionOf({1});
    ZaSetTag(fits.frameAt(0)->tags, "n", std::string(65531, 'x').c_str());   // exactly 65535

    struct Case {
        ZaMotion* motion;
        const char* message;
    } cases[] = {
        {&many, "Frame 2 has 256 tags; a binary sysvar file holds at most 255 per frame.\n"},
        {&big, "The tags of frame 3 take 65536 bytes; a binary sysvar file holds at most 65535 per frame.\n"},
    };
    for (const Case& c : cases) {
        c.motion->fileType = ZaSysVarBinaryFile;
        ZtErrorState es;
        std::ostringstream os;
        c.motion->write(os, es);
        EXPECT_EQ(messagesOf(es), c.message);
        // The bad frames are the second and the third, yet not even the stats record is out: the
        // tags are checked for the whole motion before anything after the header is written.
        EXPECT_EQ(os.str(), kBinaryHeader);  // nothing after the header
    }

    std::string file = writtenBinary(fits);
    ZaMotion back;
    EXPECT_EQ(readMessages(file, [&](std::istream& in) { back.read(in); }), "");
    EXPECT_TRUE(back == fits);

    // A frame record too small for the frame is not written.
    std::ostringstream os;
    // The tags alone take 65535 bytes, far more than the 20 offered. The refusal is the false
    // return, and it comes before the first byte is put out.
    EXPECT_FALSE(ZaWriteBinaryFrame(*fits.frameAt(0), os, 20, false));
    EXPECT_EQ(os.str(), "");
}

TEST_F(ZaSysVarBinary, WriteFailureNamesTheFrame) {
    ZaMotion m = vtest::motionOf({3, 8});
    // Needed although writtenBinary() sets the type too: that happens on its own copy, and m is
    // written directly below.
    m.fileType = ZaSysVarBinaryFile;
    const std::string full = writtenBinary(m);
    // The buffer gives out two bytes before the end, inside the last record. Frame 3 has gone
    // through by then, so the message must name frame 8.
    vtest::FailingBuf buf(full.size() - 2);
    std::ostream os(&buf);
    ZtErrorState es;
    m.write(os, es);
    EXPECT_EQ(messagesOf(es), "Unable to write frame 8.\n");
}

TEST_F(ZaSysVarBinary, FrameIdScans) {
    ZaMotion m = vtest::motionOf({1, 2, 5});
    ZaFrame* f = m.frameAt(1);
    // The tag makes the records longer than an untagged frame needs, so a scan finds the later ids
    // only if it steps by the frame size given in the file.
    ZaSetTag(f->tags, "a", "b");
    const std::string file = writtenBinary(m);
    auto has = [&](int id) {
        // A scan consumes its stream, so each lookup starts on a new one.
        std::istringstream in(file);
        return ZaSysVarStreamHasFrame(in, id);
    };
    EXPECT_TRUE(has(2));
    EXPECT_TRUE(has(5));
    EXPECT_FALSE(has(3));
    // Not finding id 3 is an answer and not an error, so it must leave no message.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    ZtDArray<int> ids;
    EXPECT_EQ(readMessages(file, [&](std::istream& in) { ZaSysVarStreamFrameIds(in, ids); }), "");
    EXPECT_EQ(vtest::idsOf(ids), (std::vector<int>{1, 2, 5}));
    // Without its last 3 bytes the final record has 13 of its 16 bytes, so the scan fails there.
    EXPECT_EQ(readMessages(file.substr(0, file.size() - 3),
                           [&](std::istream& in) { ZaSysVarStreamFrameIds(in, ids); }),
              "Error reading 16 bytes.\n");
    // The ids found before the failure stay in the list, and those of the earlier scan are gone:
    // the function replaces the content instead of adding to it.
    EXPECT_EQ(vtest::idsOf(ids), (std::vector<int>{1, 2}));
}
