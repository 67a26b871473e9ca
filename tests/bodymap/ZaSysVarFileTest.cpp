/*
 * Pins the text and binary forms of system variable files by passing small motions through the
 * writers and readers. A motion's fileType selects the form to write, and a read sets it from the
 * header. Writers report to the ZtErrorState they are given, while the readers and scans report to
 * ZtGlobalErrorState, so the tests compare the complete message lists and clear the global state
 * between reads. A refused or broken read has to leave the motion empty, and a failed save has to
 * leave the old file in place.
 */
#include "bodymap/ZaSysVarFile.h"

#include "base/ZtStream.h"
#include "base/ZtTimecode.h"

#include "tests/bodymap/MotionSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::idsOf;
using vtest::messagesOf;
using vtest::readMessages;

// Two frames of two sysvars: the first with a master timecode, the second
// with a tag; one property.
ZaMotion smallMotion() {
    // No fileType is set here, yet the motion is written in the text form, so that is the form a
    // new motion starts with.
    ZaMotion m;
    ZaFrame a = vtest::frameOf({0.5f, -2}, 1);
    a.masterTimecode = ZtPackTimecode(1, 0, 0, 12, 0);
    m.appendFrame(a);
    ZaFrame b = vtest::frameOf({0.25f, 3}, 2);
    ZaSetTag(b.tags, "note", "x y");
    m.appendFrame(b);
    m.setFrameRate(30);
    return m;
}

// The two counts after the version are frames, then sysvars. A value line holds the value before
// its number, which counts from 1. The timecode stands on the record's first line only where the
// frame has one, and in the tagged frame the tag line takes the place of the column heading.
const char* const kSmallText =
    "Zelk System Variable File\n"
    "v1.00\n"
    "2\n"
    "2\n"
    " Results for frame    1 01:00:00:12\n"
    "    Value      #   Description\n"
    "          0.5   1\n"
    "           -2   2\n"
    " Results for frame    2\n"
    ":note \"x y\"\n"
    "         0.25   1\n"
    "            3   2\n"
    "FRAME_RATE: 30.000000\n";

// Any message from the write fails the calling test, so this helper is for motions expected to be
// written in full.
std::string written(ZaMotion& m) {
    ZtErrorState es;
    ZtOSStream os;
    m.write(os, es);
    EXPECT_FALSE(es.hasMessages()) << messagesOf(es);
    return os.str().chars();
}

// A text file of frames with one value each: ids, then the body lines.
std::string textFile(const std::string& counts, const std::vector<int>& ids,
                     const std::string& rest = "") {
    // The counts are passed as text, both lines together, so that a case can claim more frames or
    // sysvars than the ids supply, or leave a count out.
    std::string s = "Zelk System Variable File\nv1.00\n" + counts;
    for (int id : ids) {
        char line[64];
        std::snprintf(line, sizeof line, " Results for frame %4d\n", id);
        s += line;
        s += "    Value      #   Description\n            1   1\n";
    }
    return s + rest;
}

// The global error state is shared by all tests in the process, so messages left by one test would
// otherwise show up in the exact comparisons of the next.
class ZaSysVarFileTest : public vtest::GlobalErrorsCleared {};

}  // namespace

// The exact text is compared as well as the round trip, since a change made alike in writer and
// reader would pass a round trip and still break existing files.
TEST_F(ZaSysVarFileTest, TextFormWrittenByteForByteAndReadBack) {
    ZaMotion m = smallMotion();
    EXPECT_EQ(written(m), kSmallText);

    ZaMotion back;
    EXPECT_EQ(readMessages(kSmallText, [&](std::istream& in) { back.read(in); }), "");
    EXPECT_TRUE(back == m);
    EXPECT_EQ(back.fileType, ZaSysVarTextFile);
    EXPECT_EQ(back.properties(), m.properties());
    EXPECT_EQ(ZaTagValue(*back.frameAt(1)->tags, "note"), "x y");
    EXPECT_EQ(back.frameAt(0)->masterTimecode.value(), ZtPackTimecode(1, 0, 0, 12, 0));
}

TEST_F(ZaSysVarFileTest, TextRoundTripOfAwkwardContent) {
    ZaMotion m;
    // The values need exponents or many digits to come back as the same floats, and the id is the
    // largest one allowed, wider than the four columns that a frame number is padded to.
    ZaFrame f = vtest::frameOf({1.0e-7f, -123456.78f, 3.0e38f}, 10000000);
    std::string longValue(200, 'v');   // a tag line far beyond 80 characters
    ZaSetTag(f.tags, "long", longValue.c_str());
    ZaSetTag(f.tags, "quote", "a\"b\\c");
    m.appendFrame(f);
    m.appendFrame(vtest::frameOf({0, 0, 0}, 10));   // written in the motion's order
    // A value may hold a colon because an entry is split at its first one; a key may not, as
    // WritersRefuseWhatWouldNotReadBack shows.
    m.setProperty("key with blanks", "value: with a colon");
    m.setProperty("EMPTY", "");
    std::string text = written(m);

    // The writer keeps the motion's order without complaint, but the reader demands rising ids, so
    // this text is written and then refused.
    ZaMotion back;
    EXPECT_EQ(readMessages(text, [&](std::istream& in) { back.read(in); }),
              "Frame #10 in file is out of order: it follows frame #10000000.\n");

    // The same content in rising order reads back in full. It goes into the motion of the refused
    // read, which must carry nothing over.
    ZaMotion ordered;
    ordered.appendFrame(vtest::frameOf({0, 0, 0}, 10));
    ordered.appendFrame(f);
    ordered.setProperties(m.properties());
    text = written(ordered);
    EXPECT_EQ(readMessages(text, [&](std::istream& in) { back.read(in); }), "");
    EXPECT_TRUE(back == ordered);
    EXPECT_EQ(back.properties(), ordered.properties());
}

TEST_F(ZaSysVarFileTest, TextReaderMessages) {
    // Serves the case with the bad value line: the text is cut at its last "1   1" and given "1
    // 2" instead, so the third frame numbers its first sysvar 2 where 1 is expected.
    const std::string frames = textFile("3\n1\n", {1, 2, 3});
    // Messages are listed in the order reported: the cause first, then the context added by each
    // outer reader. A repeated id counts as a duplicate even when other frames lie between, as in
    // 1, 5, 1, whereas 1, 5, 3 is merely out of order.
    struct Case {
        const char* what;
        std::string file;
        const char* messages;
    } cases[] = {
        {"trailing blank on the id", "Zelk System Variable File \nv1.00\n0\n1\n",
         "Invalid datafile header id.\nUnable to validate datafile header.\n"
         "Not a valid Zelk System Variable File.\n"},
        {"version 2", "Zelk System Variable File\nv2.00\n0\n1\n",
         "Unsupported datafile version 2.00.  Application uses version 1.00.\n"
         "Unable to validate datafile header.\nNot a valid Zelk System Variable File.\n"},
        {"version 0.5", "Zelk System Variable File\nv0.50\n0\n1\n",
         "Unsupported datafile version 0.50.  Application uses version 1.00.\n"
         "Unable to validate datafile header.\nNot a valid Zelk System Variable File.\n"},
        {"no version", "Zelk System Variable File\nvx\n",
         "Unable to read datafile version number.\nUnable to validate datafile header.\n"
         "Not a valid Zelk System Variable File.\n"},
        {"header line too long", std::string(81, 'Z') + "\nv1.00\n",
         "Error reading file.\nUnable to validate datafile header.\n"
         "Not a valid Zelk System Variable File.\n"},
        {"empty file", "", "File is empty.\n"},
        {"bad frame count", "Zelk System Variable File\nv1.00\nmany\n1\n",
         "Unable to read number of frames.\n"},
        {"missing sysvar count", "Zelk System Variable File\nv1.00\n1\n",
         "Unable to read number of variables.\n"},
        {"negative frame count", textFile("-1\n1\n", {}), "Invalid frame count\n"},
        {"negative sysvar count", textFile("1\n-2\n", {1}),
         "Invalid number of system variables (-2).\n"},
        {"duplicate frame", textFile("2\n1\n", {5, 5}), "Duplicate frame #5 in file.\n"},
        {"repeat of an earlier frame", textFile("3\n1\n", {1, 5, 1}),
         "Duplicate frame #1 in file.\n"},
        {"frames out of order", textFile("3\n1\n", {1, 5, 3}),
         "Frame #3 in file is out of order: it follows frame #5.\n"},
        {"bad value line in the third frame", frames.substr(0, frames.rfind("1   1")) + "1   2\n",
         "Invalid id for system variable 1.\nUnable to read first system variable.\n"
         "Unable to read frame.  Last successfully read frame was 2.\n"},
        {"broken first frame", textFile("1\n1\n", {0}),
         "Invalid frame id 0.\nUnable to read first frame.\n"},
        {"fewer frames than counted", textFile("3\n1\n", {1, 2}),
         "Error reading file.\nUnable to read frame.  Last successfully read frame was 2.\n"},
        // Counts no data backs: nothing is allocated for them.
        {"huge frame count", textFile("2147483647\n1\n", {1}),
         "Error reading file.\nUnable to read frame.  Last successfully read frame was 1.\n"},
        {"huge sysvar count", textFile("1\n2147483647\n", {1}),
         "Error reading file\nUnable to the read system variable after system variable id 1.\n"
         "Unable to read first frame.\n"},
    };
    for (const Case& c : cases) {
        // The motion starts with two frames, so the checks for emptiness show that a failed read
        // discards the old content as well as the frames read before the failure.
        ZaMotion m = smallMotion();
        EXPECT_EQ(readMessages(c.file, [&](std::istream& in) { m.read(in); }), c.messages) << c.what;
        EXPECT_TRUE(m.isEmpty()) << c.what;
        EXPECT_EQ(m.numSysVars(), 0) << c.what;
    }

    // A new motion has the text type, so the 0 found after this read was put there by the refusal.
    ZaMotion m;
    readMessages("Zelk System Variable File \n", [&](std::istream& in) { m.read(in); });
    EXPECT_EQ(m.fileType, 0);   // the header was refused
    // Version 1.99 is read although the application's own is 1.00, while 0.50 and 2.00 are refused
    // above: the minor number may differ, the major one may not.
    EXPECT_EQ(readMessages("Zelk System Variable File\nv1.99\n0\n4\n", [&](std::istream& in) { m.read(in); }), "");
    EXPECT_EQ(m.fileType, ZaSysVarTextFile);
}

TEST_F(ZaSysVarFileTest, PropertiesAfterTheFrames) {
    ZaMotion m;
    // No frames: the properties are still read and the sysvar count kept.
    EXPECT_EQ(readMessages(textFile("0\n4\n", {}, "A: 1\nB:2  \nA: 3\n"),
                           [&](std::istream& in) { m.read(in); }),
              "");
    EXPECT_TRUE(m.isEmpty());
    EXPECT_EQ(m.numSysVars(), 4);
    EXPECT_EQ(m.property("A"), "3");   // a repeated key keeps its last value
    EXPECT_EQ(m.property("B"), "2");

    // A malformed entry leaves the frames and empties the properties; its
    // message stays.
    m.setProperty("old", "x");
    EXPECT_EQ(readMessages(textFile("1\n1\n", {1}, "A: 1\nnonsense\n"),
                           [&](std::istream& in) { m.read(in); }),
              "No ':' or '{' following tag 'nonsense'.\n");
    EXPECT_EQ(idsOf(m), (std::vector<int>{1}));
    EXPECT_TRUE(m.properties().empty());
}

TEST_F(ZaSysVarFileTest, WritersRefuseWhatWouldNotReadBack) {
    // An entry takes one line of the form key: value. A line break would split it, and a colon in
    // the key would move the split, so that "a:b" came back as key "a". The check for '#' looks
    // past leading blanks, as " #x" shows. The last case gives a frame three values in a motion of
    // two.
    struct Case {
        const char* what;
        std::function<void(ZaMotion&)> spoil;
        const char* message;
    } cases[] = {
        {"line break in a value", [](ZaMotion& m) { m.setProperty("A", "1\n2"); },
         "Unable to store property \"A\": its value holds a line break or ends in a backslash.\n"},
        {"value ending in a backslash", [](ZaMotion& m) { m.setProperty("DIR", "C:\\"); },
         "Unable to store property \"DIR\": its value holds a line break or ends in a backslash.\n"},
        {"colon in a key", [](ZaMotion& m) { m.setProperty("a:b", "1"); },
         "Unable to store property \"a:b\": a key holds no colon or line break and does not "
         "begin with '#'.\n"},
        {"comment key", [](ZaMotion& m) { m.setProperty(" #x", "1"); },
         "Unable to store property \" #x\": a key holds no colon or line break and does not "
         "begin with '#'.\n"},
        {"frame of the wrong size", [](ZaMotion& m) { m.frameAt(1)->setNumValues(3); },
         "Frame 2 holds 3 system variables; the motion has 2.\n"},
    };
    for (const Case& c : cases) {
        // The binary form must refuse the same content with the same messages, although its layout
        // differs.
        for (int type : {ZaSysVarTextFile, ZaSysVarBinaryFile}) {
            ZaMotion m = smallMotion();
            m.fileType = type;
            c.spoil(m);
            ZtErrorState es;
            ZtOSStream os;
            m.write(os, es);
            EXPECT_EQ(messagesOf(es), c.message) << c.what;
            // Only the header went out.
            std::string header = type == ZaSysVarTextFile ? "Zelk System Variable File\nv1.00\n"
                                                          : "Zelk System Variable File Binary\nv1.00\n";
            EXPECT_EQ(std::string(os.str().chars()), header) << c.what;
        }
    }
}

TEST_F(ZaSysVarFileTest, FrameIdsTheReadersRefuseAreNotWritten) {
    // The ids lie just below the range, well below it and just above it. Such an id is found
    // before anything is written, so not even the header goes out, unlike the refusals in the test
    // above.
    for (int id : {0, -3, ZaMaxFrameId + 1}) {
        for (int type : {ZaSysVarTextFile, ZaSysVarBinaryFile}) {
            ZaMotion m = smallMotion();
            m.fileType = type;
            m.frameAt(1)->frameId = id;
            ZtErrorState es;
            ZtOSStream os;
            m.write(os, es);
            EXPECT_EQ(messagesOf(es), "Unable to write frame " + std::to_string(id) +
                                          ": frame ids run from 1 to 10000000.\n");
            EXPECT_EQ(std::string(os.str().chars()), "") << id << " " << type;
        }
    }
}

// No reader takes a value that is not finite: neither file form is
// written with one (the text form wrote "inf", the binary form its bits).
TEST_F(ZaSysVarFileTest, ValuesThatAreNotFiniteAreNotWritten) {
    for (float value :
         {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        for (int type : {ZaSysVarTextFile, ZaSysVarBinaryFile}) {
            ZaMotion m = smallMotion();
            m.fileType = type;
            ZaFrame& frame = *m.frameAt(1);
            // The last value is spoiled, so the check has to run through the whole frame. Its
            // index is 1, but the message names sysvar 2, as sysvars count from 1.
            frame.values.items[frame.numValues() - 1].value = value;
            ZtErrorState es;
            ZtOSStream os;
            m.write(os, es);
            EXPECT_EQ(messagesOf(es), "Unable to write frame " + std::to_string(frame.frameId) +
                                          ": the value of sysvar " +
                                          std::to_string(frame.numValues()) + " is not finite.\n");
            EXPECT_EQ(std::string(os.str().chars()), "") << value << " " << type;
        }
}

TEST_F(ZaSysVarFileTest, AMotionWithoutAFormIsNotWritten) {
    ZaMotion m = smallMotion();
    // The refused read serves to set the type to 0, and its messages are of no interest here.
    readMessages("not a sysvar file\n", [&](std::istream& in) { m.read(in); });
    ASSERT_EQ(m.fileType, 0);
    // With a frame in it, the motion is refused for its type and not for being empty.
    m.appendFrame(vtest::frameOf({1}, 1));
    ZtErrorState es;
    ZtOSStream os;
    m.write(os, es);
    EXPECT_EQ(messagesOf(es), "Unable to write a system variable file of type 0.\n");
    EXPECT_EQ(std::string(os.str().chars()), "");
}

TEST_F(ZaSysVarFileTest, WriteFailuresAreReported) {
    ZaMotion m = smallMotion();
    const std::string full = kSmallText;
    // The first "2\n" is the frame count, so this offset, 32, is the length of the id and version
    // lines together.
    const size_t header = full.find("2\n");
    struct Case {
        // The number of bytes the stream takes before it fails. A room of header + 2 lets the two
        // bytes of the frame count through and stops at the sysvar count; the later offsets stop
        // at the second record and at the properties.
        size_t room;
        const char* message;
    } cases[] = {
        {0, "Unable to write data file id.\n"},
        {header, "Unable to write number of frames.\n"},
        {header + 2, "Unable to write number of system variables.\n"},
        {full.find(" Results for frame    2"), "Unable to write frame number.\nUnable to write frame.\n"},
        {full.find("FRAME_RATE"), "Unable to write properties.\n"},
    };
    for (const Case& c : cases) {
        vtest::FailingBuf buf(c.room);
        std::ostream os(&buf);
        ZtErrorState es;
        m.write(os, es);
        EXPECT_EQ(messagesOf(es), c.message) << c.room;
    }
}

TEST_F(ZaSysVarFileTest, FrameIdScans) {
    const std::string file = textFile("3\n1\n", {1, 2, 5});
    // A scan consumes its stream, so each question gets a new one from the start of the text.
    auto has = [&](int id) {
        std::istringstream in(file);
        return ZaSysVarStreamHasFrame(in, id);
    };
    EXPECT_TRUE(has(1));
    EXPECT_TRUE(has(5));
    EXPECT_FALSE(has(3));   // stops at 5
    EXPECT_FALSE(has(9));
    // An id that is not in the file is an ordinary answer and leaves no message.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());

    ZtDArray<int> ids;
    // This entry must be gone after the scan: the ids replace the array's content and are not
    // added to it.
    ids.append(42);
    EXPECT_EQ(readMessages(file, [&](std::istream& in) { ZaSysVarStreamFrameIds(in, ids); }), "");
    EXPECT_EQ(vtest::idsOf(ids), (std::vector<int>{1, 2, 5}));

    // A file that ends early gives the ids read before the failure; a count
    // no data backs allocates nothing for it.
    EXPECT_EQ(readMessages(textFile("2147483647\n1\n", {4, 6}),
                           [&](std::istream& in) { ZaSysVarStreamFrameIds(in, ids); }),
              "Unable to read frame number.\n");
    EXPECT_EQ(vtest::idsOf(ids), (std::vector<int>{4, 6}));
    EXPECT_EQ(readMessages(textFile("-3\n1\n", {}), [&](std::istream& in) { ZaSysVarStreamFrameIds(in, ids); }),
              "Invalid number of frames (-3) in the motion.\n");
    // A refused count also empties the array, so the 4 and 6 of the previous scan do not pass for
    // results.
    EXPECT_EQ(ids.count, 0);
    // The scans close their report with "Invalid Zelk System Variable File.", where reading a
    // motion says "Not a valid Zelk System Variable File."; the two wordings are told apart here.
    EXPECT_EQ(readMessages("Zelk\n", [&](std::istream& in) { ZaSysVarStreamHasFrame(in, 1); }),
              "Invalid datafile header id.\nUnable to validate datafile header.\n"
              "Invalid Zelk System Variable File.\n");

    // A record cut short inside its value lines.
    std::istringstream cut(" Results for frame    7\n    Value\n 1 1\n");
    // Five values are asked for and the record holds one. The result is 0 although the line naming
    // frame 7 was read; 0 can mark failure because valid ids start at 1.
    EXPECT_EQ(ZaScanTextFrameId(cut, 5), 0);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "File read error.\n");
}

TEST_F(ZaSysVarFileTest, PrintFramesSeparatesRecords) {
    ZaMotion m = smallMotion();
    ZtOSStream os;
    m.printFrames(os);
    // The expected records are cut out of the file text, without header, counts and properties.
    // Printing adds an empty line after each record, the last one included, which the file form
    // does not have.
    std::string all = kSmallText;
    std::string frames = all.substr(all.find(" Results"), all.find("FRAME_RATE") - all.find(" Results"));
    std::string second = frames.substr(frames.find(" Results for frame    2"));
    std::string first = frames.substr(0, frames.find(" Results for frame    2"));
    EXPECT_EQ(std::string(os.str().chars()), first + "\n" + second + "\n");
}

TEST_F(ZaSysVarFileTest, CancelingEndsTheReadEmpty) {
    std::vector<int> ids;
    for (int i = 1; i <= 50; ++i) ids.push_back(i);
    const std::string file = textFile("50\n1\n", ids);
    int polls = 0;
    // The hook counts its calls through the pointer it is given and asks to cancel at the second
    // one. With 50 frames in the file, that falls in the middle of the read.
    ZtSetCancelHook([](void* n) { return ++*static_cast<int*>(n) == 2; }, &polls);
    ZaMotion m;
    EXPECT_EQ(readMessages(file, [&](std::istream& in) { m.read(in); }), "Canceled.\n");
    // The hook is global and holds the address of the local count, so it has to be taken off
    // before the test returns, or a later read would write through a dangling pointer.
    ZtSetCancelHook(nullptr, nullptr);
    EXPECT_EQ(polls, 2);   // after frames 20 and 40
    EXPECT_TRUE(m.isEmpty());
}

TEST_F(ZaSysVarFileTest, ByPath) {
    vtest::TempDir dir;
    ZaMotion m = smallMotion();
    // The .gz ending selects compression on saving, and the reader and all the scans have to open
    // either kind by path alone.
    for (const char* name : {"motion.sv", "motion.sv.gz"}) {
        for (int type : {ZaSysVarTextFile, ZaSysVarBinaryFile}) {
            std::string path = dir.file(name);
            // Both forms are saved to the same path, so the second save also has to replace an
            // existing file completely.
            m.fileType = type;
            ZtErrorState es;
            m.save(path.c_str(), es);
            ASSERT_FALSE(es.hasMessages()) << messagesOf(es);

            ZaMotion back;
            back.read(path.c_str());
            EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
            EXPECT_TRUE(back == m) << name << type;
            EXPECT_EQ(back.fileType, type);
            EXPECT_EQ(back.properties(), m.properties());

            float version = 0;
            int fileType = 0;
            EXPECT_TRUE(ZaValidateSysVarFile(path.c_str(), &version, &fileType));
            EXPECT_FLOAT_EQ(version, 1.0f);
            EXPECT_EQ(fileType, type);
            int frames = 0, sysVars = 0;
            ZaReadSysVarFileCounts(path.c_str(), &frames, &sysVars);
            EXPECT_EQ(frames, 2);
            EXPECT_EQ(sysVars, 2);
            EXPECT_TRUE(ZaSysVarFileHasFrame(path.c_str(), 2));
            EXPECT_FALSE(ZaSysVarFileHasFrame(path.c_str(), 3));
            ZtDArray<int> ids;
            ZaSysVarFileFrameIds(path.c_str(), ids);
            EXPECT_EQ(vtest::idsOf(ids), (std::vector<int>{1, 2}));
            EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
        }
    }

    // A failed save leaves the file that was there.
    std::string path = dir.file("keep.sv");
    vtest::writeFile(path, "old contents\n");
    ZaMotion bad = smallMotion();
    // This property is refused after the header has gone out, so a save that wrote straight to the
    // path would already have destroyed the old contents.
    bad.setProperty("x", "1\n2");
    ZtErrorState es;
    bad.save(path.c_str(), es);
    EXPECT_TRUE(es.isError());
    EXPECT_EQ(es.message()->text(), ZtStr("Unable to save file \"") + path.c_str() + "\".");
    EXPECT_EQ(vtest::readFile(path), "old contents\n");

    // Reading a file that is not a sysvar file empties the motion.
    ZaMotion target = smallMotion();
    target.read(path.c_str());
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Invalid datafile header id.\nUnable to validate datafile header.\n"
              "Not a valid Zelk System Variable File.\nUnable to read file '" + path + "'.\n");
    EXPECT_TRUE(target.isEmpty());
    // Messages add up in the global state, so it is cleared before each further call whose report
    // is compared exactly.
    ZtGlobalErrorState.clear();
    // The count pointers may be null, in which case the call serves to check the header and
    // report.
    ZaReadSysVarFileCounts(path.c_str(), nullptr, nullptr);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Invalid datafile header id.\nUnable to validate datafile header.\n"
              "Not a valid Zelk System Variable File.\nUnable to read file '" + path + "'.\n");
    ZtGlobalErrorState.clear();

    std::string missing = dir.file("missing.sv");
    ZaReadSysVarFileCounts(missing.c_str(), nullptr, nullptr);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Unable to open file '" + missing + "'.\n");
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(ZaSysVarFileHasFrame(missing.c_str(), 1));
    EXPECT_EQ(ZtGlobalErrorState.message()->text(), ZtStr("Unable to open file '") + missing.c_str() + "'.");
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(ZaValidateSysVarFile(missing.c_str(), nullptr, nullptr));
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    ZtGlobalErrorState.clear();

    // Saving where no file can be written names the problem first.
    std::string noDir = dir.file("no/such/dir/m.sv");
    es.clear();
    m.save(noDir.c_str(), es);
    EXPECT_TRUE(es.isError());
}

// A file that gives no text to judge, by path or from a stream: a read the
// system refuses at once or part way, compressed data cut short, an empty
// file. Its one report stands alone and the motion is emptied. The readers
// added their own lines to the report and "Error reading file." with the
// header's context to an empty file, and judged the frames read before a
// failed read.
TEST_F(ZaSysVarFileTest, AFileThatGivesNoTextIsReportedAlone_TheReaderJudgedIt) {
    vtest::TempDir dir;
    // On Linux this file can be opened, but reading it from offset 0 fails with an input/output
    // error, since no memory is mapped at address 0. That gives a read error without a faulty
    // disk.
    const std::string mem = "/proc/self/mem";
    const std::string empty = dir.file("empty.sv");
    vtest::writeFile(empty, "");
    const auto unableToRead = [](const std::string& path) {
        return "Unable to read \"" + path + "\".\n";
    };
    struct Case {
        std::string what, path, messages;
    };
    std::vector<Case> cases = {
        {"refused at once", mem, "Input/output error\n" + unableToRead(mem)},
        {"empty", empty, "File \"" + empty + "\" is empty.\n"},
    };
    std::vector<std::string> texts;
    for (int type : {ZaSysVarTextFile, ZaSysVarBinaryFile}) {
        ZaMotion m = smallMotion();
        m.fileType = type;
        texts.push_back(written(m));
        const std::string cut = dir.file("cut" + std::to_string(type) + ".sv.gz");
        ZtErrorState es;
        m.save(cut.c_str(), es);
        ASSERT_FALSE(es.hasMessages()) << messagesOf(es);
        const std::string bytes = vtest::readFile(cut);
        // A gzip file ends in an 8 byte trailer, so dropping 12 bytes also takes away the last 4
        // bytes of the compressed data.
        vtest::writeFile(cut, bytes.substr(0, bytes.size() - 12));
        cases.push_back({"gzip cut short, form " + std::to_string(type), cut,
                         "Decompression failed: unexpected end of file.\n" + unableToRead(cut)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZaMotion m = smallMotion();
        m.read(c.path.c_str());
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages);
        EXPECT_TRUE(m.isEmpty());
        ZtGlobalErrorState.clear();
        // Reading only the counts has to give the same single report as reading the whole motion.
        int frames = 0, sysVars = 0;
        ZaReadSysVarFileCounts(c.path.c_str(), &frames, &sysVars);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages);
        ZtGlobalErrorState.clear();
    }

    // Streams whose file fails part way: in the header, the counts, the
    // frames and the properties of the text form, the records of the
    // binary one.
    const std::string& text = texts[0];
    // The texts were stored in the order of the type loop, text form first. The vector no longer
    // grows, so these references stay valid.
    const std::string& binary = texts[1];
    // The cut at 30 falls inside the version line and the one at 36 right after both counts.
    // Dropping 4 bytes from the end leaves "FRAME_RATE: 30.000", which still looks like a complete
    // entry, so the failure has to be noticed from the stream and not from the text.
    for (const std::string& start :
         {text.substr(0, 30), text.substr(0, 36), text.substr(0, text.find("-2")),
          text.substr(0, text.size() - 4), binary.substr(0, 50),
          binary.substr(0, binary.size() - 3)}) {
        SCOPED_TRACE(start);
        // The stream hands out the start and then fails as a broken connection would, with its
        // report going to the global state. The reader must add no line of its own, even where it
        // has already taken whole frames.
        vtest::ReadFailsAfter in(start, "walk.sv", &ZtGlobalErrorState);
        ZaMotion m = smallMotion();
        m.read(in);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                  "Connection reset by peer\n" + unableToRead("walk.sv"));
        EXPECT_TRUE(m.isEmpty());
        ZtGlobalErrorState.clear();
    }
}

// The open names its own failure; reading by path adds nothing after it.
TEST_F(ZaSysVarFileTest, ReadingAMissingFileAddsNoThirdMessage) {
    vtest::TempDir dir;
    std::string missing = dir.file("missing.sv");
    ZaMotion target = smallMotion();
    target.read(missing.c_str());
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "File does not exist.\nUnable to open \"" + missing + "\".\n");
}
