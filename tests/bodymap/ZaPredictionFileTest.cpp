/*
 * Checks how prediction files are read: text with two header lines and one frame whose values run
 * on until the lines stop being values. Helpers build the text, a test hands it to readPrediction
 * by stream or by path, then compares the messages and the motion left behind. The readers report
 * into the shared ZtGlobalErrorState, so tests that look at it directly clear it before they
 * provoke the next report. Where a motion starts out with two frames, ending with one or none
 * shows that the old content went away.
 */
#include "bodymap/ZaSysVarFile.h"

#include "base/ZtStream.h"

#include "tests/bodymap/MotionSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtest::messagesOf;
using vtest::readMessages;

const std::string kPredictionHeader = "Zelk System Variable Prediction File\nv1.00\n";

// A frame part with value lines for the given ids (value = id / 2).
std::string framePart(int frameId, const std::vector<int>& ids) {
    std::string s = " Results for frame " + std::to_string(frameId) + " 01:00:00:00\n";
    s += "    Value      #   Description\n";
    // Value first, id second: id 3 gives "1.500000 3", as std::to_string prints six decimals. With
    // no ids the part ends after its two heading lines.
    for (int id : ids) s += "    " + std::to_string(id / 2.0) + " " + std::to_string(id) + "\n";
    return s;
}

std::vector<int> upTo(int n) {
    // Ids start at 1 and have no gap, which is the sequence the reader insists on; n = 0 gives an
    // empty list.
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

class ZaPredictionFile : public vtest::GlobalErrorsCleared {};

}  // namespace

// The file declares no value count, so the number of value lines decides it. In the last case
// "end" stops the list after id 2, and the "9 3" behind it is not taken although 3 would be the
// next id.
TEST_F(ZaPredictionFile, ValuesRunToTheEndOfTheFile) {
    struct Case {
        const char* what;
        std::string file;
        int frameId, numValues;
    } cases[] = {
        {"three values", kPredictionHeader + framePart(12, upTo(3)), 12, 3},
        {"longer first line",
         "Zelk System Variable Prediction File made by hand\nv1.00\n" + framePart(3, upTo(2)), 3,
         2},
        {"version 1.5", "Zelk System Variable Prediction File\nv1.50\n" + framePart(3, upTo(1)), 3,
         1},
        {"120 values", kPredictionHeader + framePart(4, upTo(120)), 4, 120},
        {"no value lines", kPredictionHeader + framePart(5, {}), 5, 0},
        {"a line that is no value ends the list",
         kPredictionHeader + framePart(6, upTo(2)) + "end\n    9 3\n", 6, 2},
    };
    for (const Case& c : cases) {
        ZaMotion m = vtest::motionOf({1, 2});
        m.fileType = ZaSysVarBinaryFile;
        EXPECT_EQ(readMessages(c.file, [&](std::istream& in) { m.readPrediction(in); }), "") << c.what;
        // Has to be an ASSERT: the checks below dereference frameAt(0), which needs a frame to be
        // there.
        ASSERT_EQ(m.numFrames(), 1) << c.what;
        EXPECT_EQ(m.frameAt(0)->frameId, c.frameId) << c.what;
        EXPECT_EQ(m.numSysVars(), c.numValues) << c.what;
        EXPECT_EQ(m.frameAt(0)->numValues(), c.numValues) << c.what;
        if (c.numValues > 0) {
            // Values are addressed by id, from 1, so this looks at the last one: 120 values end in
            // 60.0.
            EXPECT_FLOAT_EQ(m.frameAt(0)->value(c.numValues), c.numValues / 2.0f) << c.what;
        }
        EXPECT_EQ(m.fileType, ZaSysVarBinaryFile) << c.what;   // not changed by this reader
    }
}

// The frame writer and the prediction reader have to agree on the text of a frame: what writeText
// puts out, set behind a header, reads back with the same id and values. The tags do not come
// back.
TEST_F(ZaPredictionFile, AWrittenFrameRecordIsAValidBody) {
    ZaFrame f = vtest::frameOf({0.5f, -2, 7}, 42);
    ZaSetTag(f.tags, "note", "not read");
    ZtErrorState es;
    ZtOSStream os;
    ASSERT_TRUE(f.writeText(os, es));
    ZaMotion m;
    EXPECT_EQ(readMessages(kPredictionHeader + os.str().chars(),
                           [&](std::istream& in) { m.readPrediction(in); }),
              "");
    ASSERT_EQ(m.numFrames(), 1);
    EXPECT_EQ(vtest::valuesOf(*m.frameAt(0)), (std::vector<float>{0.5f, -2, 7}));
    EXPECT_EQ(m.frameAt(0)->frameId, 42);
    EXPECT_EQ(m.frameAt(0)->tags, nullptr);
}

// Messages run from the cause outwards to the wider context. An id error names the id that was
// expected: after 1 and 2 the line with id 4 is reported as system variable 3. Version 2.00 is
// refused, while the test above takes 1.50.
TEST_F(ZaPredictionFile, Failures) {
    // Context that follows each header failure; errors in the frame end in "Unable to read frame."
    // instead.
    const std::string notValid = "Unable to validate datafile header.\nNot a valid Zelk System Variable Prediction File.\n";
    struct Case {
        const char* what;
        std::string file;
        std::string messages;
    } cases[] = {
        {"sysvar file id", "Zelk System Variable File\nv1.00\n",
         "Invalid datafile header id.\n" + notValid},
        {"version 2", "Zelk System Variable Prediction File\nv2.00\n",
         "Unsupported datafile version 2.00.  Application uses version 1.00.\n" + notValid},
        {"header line too long", std::string(90, 'Z') + "\n", "Error reading file.\n" + notValid},
        {"id out of sequence", kPredictionHeader + framePart(3, {1, 2, 4}),
         "Invalid id for system variable 3.\n"
         "Unable to the read system variable after system variable id 2.\nUnable to read frame.\n"},
        {"first id wrong", kPredictionHeader + framePart(3, {2}),
         "Invalid id for system variable 1.\nUnable to read first system variable.\nUnable to read frame.\n"},
        {"frame id 0", kPredictionHeader + framePart(0, upTo(1)),
         "Invalid frame id 0.\nUnable to read frame.\n"},
        {"frame id too large", kPredictionHeader + framePart(10000001, upTo(1)),
         "Invalid frame id 10000001.\nUnable to read frame.\n"},
        {"no frame line", kPredictionHeader, "Error reading file.\nUnable to read frame.\n"},
        {"ends in the frame line", kPredictionHeader + " Results for frame 3",
         "Unexpected end of file encountered.\nUnable to read frame.\n"},
    };
    for (const Case& c : cases) {
        ZaMotion m = vtest::motionOf({1, 2});
        EXPECT_EQ(readMessages(c.file, [&](std::istream& in) { m.readPrediction(in); }), c.messages) << c.what;
        // The two frames from before must be gone too: a failed read leaves neither old nor
        // partial content.
        EXPECT_TRUE(m.isEmpty()) << c.what;
        EXPECT_EQ(m.numSysVars(), 0) << c.what;
    }
}

// A file that gives no text to judge: a read the system refuses at once or
// part way through the values, an empty file. Its report stands alone; the
// values before a failed read were taken for the whole frame, the report
// dropped with the end of the list's message, and an empty file was "Error
// reading file." with the header's context.
TEST_F(ZaPredictionFile, AFileThatGivesNoTextIsReportedAlone_ItWasJudgedOrLost) {
    vtest::TempDir dir;
    // On Linux this file opens normally, but reading at offset 0 fails with EIO because nothing is
    // mapped at address 0. That gives a read error after a successful open.
    const std::string mem = "/proc/self/mem";
    const std::string empty = dir.file("empty.svp");
    vtest::writeFile(empty, "");
    const std::pair<std::string, std::string> files[] = {
        {mem, "Input/output error\nUnable to read \"" + mem + "\".\n"},
        {empty, "File \"" + empty + "\" is empty.\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        ZaMotion m = vtest::motionOf({1, 2});
        m.readPrediction(f.first.c_str());
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), f.second);
        EXPECT_TRUE(m.isEmpty());
        // The validator must give the same report on its own, so the reader's copy has to go
        // first.
        ZtGlobalErrorState.clear();
        EXPECT_FALSE(ZaValidatePredictionFile(f.first.c_str()));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), f.second);
        ZtGlobalErrorState.clear();
    }
    const std::string text = kPredictionHeader + framePart(8, upTo(4));
    // The cuts fall in the first header line, in the frame line after " Results f", and in the
    // last value line, of which "    2" is left. In the third case three whole values come before
    // the failure and still must not count as a frame.
    for (const size_t cut : {size_t(20), kPredictionHeader.size() + 10, text.size() - 10}) {
        SCOPED_TRACE(cut);
        vtest::ReadFailsAfter in(text.substr(0, cut), "p.svp", &ZtGlobalErrorState);
        ZaMotion m = vtest::motionOf({1, 2});
        m.readPrediction(in);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                  "Connection reset by peer\nUnable to read \"p.svp\".\n");
        EXPECT_TRUE(m.isEmpty());
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaPredictionFile, ByPath) {
    vtest::TempDir dir;
    std::string path = dir.file("p.svp");
    vtest::writeFile(path, kPredictionHeader + framePart(8, upTo(4)));
    EXPECT_TRUE(ZaValidatePredictionFile(path.c_str()));
    ZaMotion m;
    m.readPrediction(path.c_str());
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(m.numSysVars(), 4);

    std::string other = dir.file("other.svp");
    vtest::writeFile(other, "Zelk System Variable File\nv1.00\n");
    // The validator gives the bare cause, without the two context lines that readPrediction adds
    // for the same header.
    EXPECT_FALSE(ZaValidatePredictionFile(other.c_str()));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Invalid datafile header id.\n");
    ZtGlobalErrorState.clear();

    std::string missing = dir.file("missing.svp");
    // m still holds the four values read above, so this also shows that a file that cannot be
    // opened empties the motion.
    m.readPrediction(missing.c_str());
    EXPECT_TRUE(m.isEmpty());
    // The ZtStr is needed for the concatenation, since a literal and a char pointer cannot be
    // added.
    EXPECT_EQ(ZtGlobalErrorState.message()->text(), ZtStr("Unable to open file '") + missing.c_str() + "'.");
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(ZaValidatePredictionFile(missing.c_str()));
    EXPECT_EQ(ZtGlobalErrorState.message()->text(), ZtStr("Unable to open file '") + missing.c_str() + "'.");
}
