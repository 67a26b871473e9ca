// The scaling file: the header, reading (with the exact messages of every
// failure), writing byte for byte, saving, and included files with their
// offsets, loops, named pipes and limits.
#include "model/ZaScaling.h"

#include "base/ZtErrorState.h"
#include "base/ZtIncludeChain.h"
#include "bodymap/ZaMapping.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using vtest::messagesOf;

using ZaScalingFile = vtest::ModelTest;

// The shortest text the reader accepts. It gives an empty set, and an empty set writes exactly
// these two lines back.
const std::string kScalingHeader = "Zelk Graphic Scaling File\nv1.00\n";

// Puts the numbers on one line, each right-aligned in 15 columns. An int needs at most 11
// characters, so a field never outgrows the buffer. The padding shows in one expected message
// below, where the line for 0, 0, 3 is quoted without its leading blanks as '0              0
// 3'.
std::string ints(std::vector<int> values) {
    std::string s;
    char field[32];
    for (int v : values) {
        std::snprintf(field, sizeof field, "%15d", v);
        s += field;
    }
    return s + "\n";
}

// One scaling block as the writer lays it out; rotation rows are given as
// text so that a case can hold any numbers.
std::string block(int id, int weighted, const std::string& rows = "1 0 0\n0 1 0\n0 0 1\n",
                  const std::string& factors = "1 1 1\n", const std::string& children = "0\n") {
    // A block opens with a line of three numbers, of which the last is the body id. A correction
    // opens with two, and that difference is what lets the reader see where the blocks end.
    return ints({0, 0, id}) + ints({weighted}) + rows + factors + children;
}

// The origin to origin correction of one body. In a text these come after all the blocks, one for
// each block. A missing one is an error, and so is one for a body that has no block.
std::string correction(int id, const std::string& vector = "0 0 0\n") {
    return ints({0, id}) + vector;
}

// An INCLUDE section with both keys. A test that needs one key missing, misspelt or in another
// case writes the section out by hand.
std::string scalingInclude(const std::string& file, int offset) {
    return "INCLUDE {\n  FILE_NAME: " + file + "\n  BODY_ID_OFFSET: " + std::to_string(offset) +
           "\n}\n";
}

// A stream's default of six significant digits hides float rounding, so 0.8f prints as 0.8, while
// 1.00005 still differs visibly from 1.
std::string num(float v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// Everything a set holds, one scaling a line.
std::string summary(const ZaScaling& set) {
    // The count and the number of slots are separate facts and can disagree. A body given twice
    // counts as 2 but fills one slot, and a read that fails inside a block leaves 50 slots with a
    // count of 0.
    std::string s = "count " + std::to_string(set.numScalings) + " slots " +
                    std::to_string(set.scalings.count) + "\n";
    for (int i = 0; i < set.scalings.count; ++i) {
        // Slots without a scaling are null. A set holding only body 3 has 4 slots but gives one
        // line here.
        const ZaBodyScaling* b = set.scalings.items[i];
        if (!b)
            continue;
        s += std::to_string(b->bodyId) + " w" + std::to_string(b->weightedBodyId) + " r";
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                s += " " + num(b->rotation.m[r][c]);
        s += " s " + num(b->scalingVector.x) + " " + num(b->scalingVector.y) + " " +
             num(b->scalingVector.z);
        s += " c " + num(b->correction.x) + " " + num(b->correction.y) + " " +
             num(b->correction.z);
        s += " children";
        for (int k = 0; k < b->childBodyIds.count; ++k)
            s += " " + std::to_string(b->childBodyIds.items[k]);
        s += "\n";
    }
    // Includes come after the scalings, so a test can cut them off the end of the summary by
    // searching for the last "include".
    for (ZaScalingInclude& inc : set.includes.items())
        s += "include " + std::string(inc.fileName.chars()) + " " +
             std::to_string(inc.bodyIdOffset) + "\n";
    return s;
}

// Reads text from a stream; the messages (then cleared) and the result.
std::string readMessages(ZaScaling& set, const std::string& text, bool withIncludes = false,
                         bool* ok = nullptr) {
    std::istringstream in(text);
    const bool read = set.read(in, withIncludes);
    if (ok)
        *ok = read;
    // The returned value and the global error state must tell the same story, whatever the case
    // expects. The messages are taken before the clear, which keeps them out of the next case of a
    // loop.
    EXPECT_EQ(read, !ZtGlobalErrorState.isError());
    const std::string messages = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return messages;
}

std::string textOf(const ZaScaling& set) {
    std::ostringstream os;
    // A failed write shows up as a test failure with its messages, instead of as a text that is
    // merely too short.
    EXPECT_TRUE(set.write(os)) << messagesOf(ZtGlobalErrorState);
    return os.str();
}

// The set that the data file two_bodies.scl holds. Bodies are listed by id, and the 6 slots are
// the largest id, 5, plus one.
const std::string kSummaryOfTwo =
    "count 2 slots 6\n"
    "2 w1 r 1 0 0 0 1 0 0 0 1 s 1.5 1 1 c 0 0.25 -1 children\n"
    "5 w3 r 0 1 0 -1 0 0 0 0 1 s 2 0.5 1.25 c 0.125 0 0 children 6 7\n"
    "include /data/ws/scaling/hand.scl 10\n";

}  // namespace

// ---------------------------------------------------------------------------
// Header

TEST_F(ZaScalingFile, HeaderVersionsAndIds) {
    struct Case {
        std::string text;
        float version;     // when accepted
        const char* message;
    };
    // Versions below and above 1.00 are both refused, and the message gives them with two
    // decimals, so v0.9 is reported as 0.90. Blanks before the v and words after the number or the
    // title do no harm.
    const std::vector<Case> cases = {
        {kScalingHeader, 1.0f, ""},
        {"Zelk Graphic Scaling File\nv1\n", 1.0f, ""},
        {"Zelk Graphic Scaling File, by hand\n  v1.00 and more words\n", 1.0f, ""},
        {"Zelk Graphic Scaling File\nv1.01\n", 0,
         "Unsupported datafile version 1.01. Application uses version 1.00.\n"},
        {"Zelk Graphic Scaling File\nv0.9\n", 0,
         "Unsupported datafile version 0.90. Application uses version 1.00.\n"},
        {"Zelk Graphic Scaling File\nv2.00\n", 0,
         "Unsupported datafile version 2.00. Application uses version 1.00.\n"},
        {"Zelk Graphic Model File\nv1.00\n", 0, "Invalid datafile header id.\n"},
        {"", 0, "File is empty.\n"},
        {"Zelk Graphic Scaling File\n", 0, "Unable to read version identifier.\n"},
        {"Zelk Graphic Scaling File\nx1.00\n", 0, "Version identifier not found.\n"},
        {"Zelk Graphic Scaling File\nvx\n", 0, "Unable to read datafile version number.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        // No case expects -1, so an accepted header that left the version unset would fail the
        // comparison below.
        float version = -1;
        const bool ok = ZaReadScalingHeader(in, &version);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.message);
        ZtGlobalErrorState.clear();
        // An empty expected message marks the case as accepted, so the table needs no separate
        // flag.
        EXPECT_EQ(ok, *c.message == '\0');
        if (ok) {
            EXPECT_EQ(version, c.version);
        }

        // The set's reader adds its own lines, but not to an empty file,
        // and keeps what it held.
        if (!ok) {
            ZaScaling set;
            // The include is there to be lost: if a failed read emptied the set first, the count
            // checked below would be 0.
            set.addInclude("/kept.scl", 1);
            // An empty text yields "File is empty." and nothing more. The other refused headers
            // get two lines of context from the set's reader.
            const std::string context =
                c.text.empty() ? "" : "Unable to validate datafile header.\nInvalid datafile.\n";
            EXPECT_EQ(readMessages(set, c.text), std::string(c.message) + context);
            EXPECT_EQ(set.includes.count(), 1);
        }
    }
}

// The same header check, but starting from a path, so the messages name the file. The calls that
// are expected to fail pass null for the version.
TEST_F(ZaScalingFile, HeaderOfAFileByPath) {
    vtest::TempDir dir;
    vtest::writeFile(dir.file("a.scl"), kScalingHeader);
    float version = 0;
    EXPECT_TRUE(ZaReadScalingHeaderFile(dir.file("a.scl").c_str(), &version));
    EXPECT_EQ(version, 1.0f);
    EXPECT_FALSE(ZaReadScalingHeaderFile(dir.file("none.scl").c_str(), nullptr));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Unable to open file \"" + dir.file("none.scl") + "\".\n");
    ZtGlobalErrorState.clear();

    // An empty file is said to be empty, alone; it was "Unable to read from
    // file." with the reader's context and the file's name.
    const std::string empty = dir.file("empty.scl");
    vtest::writeFile(empty, "");
    EXPECT_FALSE(ZaReadScalingHeaderFile(empty.c_str(), nullptr));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "File \"" + empty + "\" is empty.\n");
    ZtGlobalErrorState.clear();
    // The set's reader gives the same single line for an empty file, without the closing "Unable
    // to read" line that other failed reads by path end with.
    ZaScaling set;
    EXPECT_FALSE(set.readFile(empty.c_str(), true));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "File \"" + empty + "\" is empty.\n");
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(ZaScalingFile, ReadsWhatItsCasesHold) {
    // One table covers good and broken texts. A case fixes the exact messages and also what the
    // set holds afterwards, so a change to what a failed read leaves behind shows up here.
    struct Case {
        const char* name;
        std::string text;
        // The lines run from the innermost cause outwards. A bad offset, for example, gives
        // "Invalid integer value.", then the key, then the section.
        std::string messages;
        // The slot count tells how far a read got. The first block makes 50 slots, and after the
        // blocks they are cut to the largest id plus one, so ids 3 and 70 end with 71. A failure
        // inside a block leaves 50. An id of 0 or above 1000000 is refused before any slots exist,
        // which leaves 0.
        std::string summary;
    };
    // Rows are scaled to length 1 when they are clearly off: "4 3 0" has length 5 and becomes 0.8
    // 0.6 0, while 1.00005 is near enough to 1 to stay as it is. A row of zeros has no direction,
    // and 1e30 squared is beyond a float, so both are errors. A body whose child list is bad is
    // already in the set and appears in the summary, though it has not been counted.
    const std::vector<Case> cases = {
        {"only the header", kScalingHeader, "", "count 0 slots 0\n"},
        {"only an include", kScalingHeader + "include {\n  file_name: /x.scl\n}\n", "",
         "count 0 slots 0\ninclude /x.scl 0\n"},
        {"keywords in any case, later FILE_NAME wins",
         kScalingHeader + "Include {\n  FILE_NAME: /a\n  Body_Id_Offset: -4\n  file_name: /b\n}\n",
         "", "count 0 slots 0\ninclude /b -4\n"},
        {"a row of length 2 is normalised with a warning",
         kScalingHeader + block(3, 1, "2 0 0\n0 1.00005 0\n0 0 1\n") + correction(3),
         "WARNING: The scaling rotation matrix for body 3 was not normalized in the scaling file.\n",
         "count 1 slots 4\n3 w1 r 1 0 0 0 1.00005 0 0 0 1 s 1 1 1 c 0 0 0 children\n"},
        {"every row that needs it warns",
         kScalingHeader + block(3, 1, "0 3 0\n0 0 0.5\n4 3 0\n") + correction(3),
         "WARNING: The scaling rotation matrix for body 3 was not normalized in the scaling file.\n"
         "WARNING: The scaling rotation matrix for body 3 was not normalized in the scaling file.\n"
         "WARNING: The scaling rotation matrix for body 3 was not normalized in the scaling file.\n",
         "count 1 slots 4\n3 w1 r 0 1 0 0 0 1 0.8 0.6 0 s 1 1 1 c 0 0 0 children\n"},
        {"tiny scaling factors become 0.001",
         kScalingHeader + block(3, 1, "1 0 0\n0 1 0\n0 0 1\n", "0.0005 -0.0002 2\n") +
             correction(3),
         "", "count 1 slots 4\n3 w1 r 1 0 0 0 1 0 0 0 1 s 0.001 0.001 2 c 0 0 0 children\n"},
        {"a negative factor stays",
         kScalingHeader + block(3, 1, "1 0 0\n0 1 0\n0 0 1\n", "-2 1 1\n") +
             correction(3, "1 2 3\n"),
         "", "count 1 slots 4\n3 w1 r 1 0 0 0 1 0 0 0 1 s -2 1 1 c 1 2 3 children\n"},
        {"slots grow by 50, then are cut to the largest id",
         kScalingHeader + block(3, 0) + block(70, 0) + correction(3) + correction(70), "",
         "count 2 slots 71\n3 w0 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"
         "70 w0 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"},
        {"an id far beyond the slots",
         kScalingHeader + block(3, 0) + block(180, 0) + correction(180) + correction(3, "0 0 9\n"),
         "",
         "count 2 slots 181\n3 w0 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 9 children\n"
         "180 w0 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"},
        {"child bodies",
         kScalingHeader + block(4, 2, "1 0 0\n0 1 0\n0 0 1\n", "1 1 1\n", "3 7 8\n9\n") +
             correction(4),
         "", "count 1 slots 5\n4 w2 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children 7 8 9\n"},
        {"a negative child count lists none",
         kScalingHeader + block(4, 2, "1 0 0\n0 1 0\n0 0 1\n", "1 1 1\n", "-3\n") + correction(4),
         "", "count 1 slots 5\n4 w2 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"},
        {"the same body twice: the later block stands",
         kScalingHeader + block(4, 1) + block(4, 2) + correction(4) + correction(4, "5 5 5\n"), "",
         "count 2 slots 5\n4 w2 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 5 5 5 children\n"},

        // Errors.
        {"blocks without corrections", kScalingHeader + block(3, 1), "Unexpected end of file.\n",
         "count 0 slots 0\n"},
        {"fewer corrections than blocks",
         kScalingHeader + block(3, 1) + block(4, 1) + correction(3),
         "Expected 2 origin to origin correction vectors but there are only 1.\n"
         "Unexpected end of file.\n",
         "count 2 slots 5\n3 w1 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"
         "4 w1 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"},
        {"a correction for a body without scaling", kScalingHeader + block(3, 1) + correction(4),
         "Unable to locate body id 4 for origin to origin correction vector.\n",
         "count 1 slots 0\n"},
        {"a correction for a negative body id",
         kScalingHeader + block(3, 1) + ints({0, -3}) + "0 0 0\n",
         "Unable to locate body id -3 for origin to origin correction vector.\n",
         "count 1 slots 0\n"},
        {"a correction vector that is no vector",
         kScalingHeader + block(3, 1) + correction(3, "0 x 0\n"),
         "Unable to read origin to origin correction vector.\n",
         "count 1 slots 4\n3 w1 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"},
        {"body id 0", kScalingHeader + block(0, 1),
         "Invalid body id 0 or number of bodies does not match number in mapping.\n",
         "count 0 slots 0\n"},
        {"two numbers before any block start the corrections, of which there are none",
         kScalingHeader + "1 3\n" + block(3, 1),
         "No ':' or '{' following tag '0              0              3'.\n", "count 0 slots 0\n"},
        {"a body id beyond the largest a model has", kScalingHeader + block(1000001, 1),
         "Invalid body id 1000001: body ids cannot exceed 1000000.\n", "count 0 slots 0\n"},
        {"no weighted body id", kScalingHeader + ints({0, 0, 3}) + "w\n",
         "Error reading file.\nCould not read other body id.\n", "count 0 slots 50\n"},
        {"a rotation row cut short", kScalingHeader + ints({0, 0, 3}) + ints({1}) + "1 0 0\n0 1\n",
         "Unable to read the second row of the rotation matrix for body 3\n", "count 0 slots 50\n"},
        {"a rotation row of length 0", kScalingHeader + block(3, 1, "0 0 0\n0 1 0\n0 0 1\n"),
         "The first row of the rotation matrix for body 3 cannot be normalized.\n",
         "count 0 slots 50\n"},
        {"a rotation row whose squares overflow",
         kScalingHeader + block(3, 1, "1 0 0\n0 1 0\n0 0 1e30\n"),
         "The third row of the rotation matrix for body 3 cannot be normalized.\n",
         "count 0 slots 50\n"},
        {"no scaling vector", kScalingHeader + block(3, 1, "1 0 0\n0 1 0\n0 0 1\n", "1 1\n", ""),
         "Unable to read scaling vector for body 3.\n", "count 0 slots 50\n"},
        {"no child count", kScalingHeader + block(3, 1, "1 0 0\n0 1 0\n0 0 1\n", "1 1 1\n", ""),
         "Unable to read number of child bodies for body 3.\n",
         "count 0 slots 50\n3 w1 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"},
        {"fewer child ids than counted",
         kScalingHeader + block(3, 1, "1 0 0\n0 1 0\n0 0 1\n", "1 1 1\n", "3 4 5\n"),
         "Unable to read child body id for scaling of body 3.\n",
         "count 0 slots 50\n3 w1 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"},
        {"a child count beyond any list",
         kScalingHeader + block(3, 1, "1 0 0\n0 1 0\n0 0 1\n", "1 1 1\n", "2000000000 1 2\n"),
         "Body 3 lists 2000000000 child bodies, more than 100000000.\n",
         "count 0 slots 50\n3 w1 r 1 0 0 0 1 0 0 0 1 s 1 1 1 c 0 0 0 children\n"},
        {"an unexpected section", kScalingHeader + "MATERIAL {\n}\n",
         "Unexpected key word MATERIAL.\n", "count 0 slots 0\n"},
        {"an INCLUDE without FILE_NAME", kScalingHeader + "INCLUDE {\n  BODY_ID_OFFSET: 3\n}\n",
         "No FILE_NAME specified.\nUnable to read INCLUDE section.\n", "count 0 slots 0\n"},
        {"the section named as written", kScalingHeader + "Include {\n  BODY_ID_OFFSET: 3\n}\n",
         "No FILE_NAME specified.\nUnable to read Include section.\n", "count 0 slots 0\n"},
        {"an offset that is no number",
         kScalingHeader + "INCLUDE {\n  FILE_NAME: /x\n  BODY_ID_OFFSET: x\n}\n",
         "Invalid integer value.\nInvalid value for BODY_ID_OFFSET.\nUnable to read INCLUDE section.\n",
         "count 0 slots 0\n"},
        {"an unknown key in INCLUDE", kScalingHeader + "INCLUDE {\n  FILE: /x\n}\n",
         "Unexpected key word \"FILE\".\nUnable to read INCLUDE section.\n", "count 0 slots 0\n"},
        {"a broken INCLUDE block", kScalingHeader + "INCLUDE {\n  FILE_NAME /x\n}\n",
         "No ':' or '{' following tag 'FILE_NAME /x'.\nUnable to read INCLUDE section.\n",
         "count 0 slots 0\n"},
        {"an unclosed section", kScalingHeader + "INCLUDE {\n  FILE_NAME: /x\n",
         "Hit end of file without reading '}' for tag INCLUDE\n", "count 0 slots 0\n"},
    };
    // Each case reads into a new set, so nothing left by a failed read reaches the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZaScaling set;
        EXPECT_EQ(readMessages(set, c.text), c.messages);
        // Compared after failures as well, because a failed read may keep the part it had already
        // taken in.
        EXPECT_EQ(summary(set), c.summary);
    }
}

TEST_F(ZaScalingFile, PathsInIncludesAreExpanded) {
    // The variable is replaced during the read, so the set holds /data/ws/hand.scl and no longer
    // the name as it stood in the text.
    vtest::ScopedEnv data("HALVERN_DATA_DIR", "/data/ws");
    ZaScaling set;
    EXPECT_EQ(readMessages(set, kScalingHeader + scalingInclude("$HALVERN_DATA_DIR/hand.scl", 2)),
              "");
    EXPECT_EQ(summary(set), "count 0 slots 0\ninclude /data/ws/hand.scl 2\n");
}

TEST_F(ZaScalingFile, AStaleErrorDoesNotFailARead) {
    // The error state is global and already set when the read begins. A reader that took its
    // result straight from that state would report failure for a good text.
    ZtError("From before.");
    ZaScaling set;
    std::istringstream in(kScalingHeader + block(3, 1) + correction(3));
    EXPECT_TRUE(set.read(in, false));
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(ZaScalingFile, WritesTheExpectedBytesAndReadsThemBack) {
    vtest::ScopedEnv data("HALVERN_DATA_DIR", "/data/ws");
    // The wanted bytes come from a data file, so that any change of layout, down to a blank, fails
    // the comparison.
    const std::string expected = vtest::readFile(vtest::dataPath("model/scaling/two_bodies.scl"));

    ZaScaling set;
    // Body 5 is added before body 2, yet the file lists 2 first. The order of the output comes
    // from the ids and not from the order of adding.
    ZaBodyScaling two(2, 1);
    two.scalingVector = ZtPoint(1.5f, 1, 1);
    two.correction = ZtPoint(0, 0.25f, -1);
    ZaBodyScaling five(5, 3);
    five.setRotation(ZtMatrix3(0, 1, 0, -1, 0, 0, 0, 0, 1));
    five.scalingVector = ZtPoint(2, 0.5f, 1.25f);
    five.correction = ZtPoint(0.125f, 0, 0);
    five.childBodyIds.append(6);
    five.childBodyIds.append(7);
    ASSERT_TRUE(set.add(five));
    ASSERT_TRUE(set.add(two));
    // The count is a plain field that is set directly here. It has the value that kSummaryOfTwo
    // shows for the set read back.
    set.numScalings = 2;
    set.addInclude("/data/ws/scaling/hand.scl", 10);

    // The stream's own format is given back.
    std::ostringstream os;
    // Three digits would spoil the output if the writer took over the caller's precision. The
    // 0.123 further down shows that this setting is in force again after the write.
    os.precision(3);
    ASSERT_TRUE(set.write(os));
    EXPECT_EQ(os.str(), expected);
    os << 0.123456;
    // Only the text added after the scaling file is compared, which is 0.123456 cut to three
    // digits.
    EXPECT_EQ(os.str().substr(expected.size()), "0.123");

    ZaScaling back;
    EXPECT_EQ(readMessages(back, expected), "");
    EXPECT_EQ(summary(back), kSummaryOfTwo);
    // The round trip is checked both ways: the set read back equals the one built by hand, and
    // writing it again gives the same bytes.
    EXPECT_TRUE(back == set);
    EXPECT_EQ(textOf(back), expected);
}

TEST_F(ZaScalingFile, AnEmptySetWritesTheHeaderOnly) {
    EXPECT_EQ(textOf(ZaScaling()), kScalingHeader);
}

// Every check has to come before the first byte goes out. Otherwise a refused set would leave half
// a file in the stream.
TEST_F(ZaScalingFile, WhatWouldNotReadBackIsRefusedBeforeWriting) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(ZaScaling&);
        const char* message;
    };
    // The message quotes the include name just as it is held, so a line break in it splits the
    // message too. A null name is shown as an empty one.
    const std::vector<Case> cases = {
        {"a NaN in the rotation",
         [](ZaScaling& s) { s.scaling(2)->rotation.m[1][1] = std::numeric_limits<float>::quiet_NaN(); },
         "Unable to write the scaling of body 2: it holds a number that is not finite.\n"},
        {"an infinite correction",
         [](ZaScaling& s) { s.scaling(2)->correction.z = std::numeric_limits<float>::infinity(); },
         "Unable to write the scaling of body 2: it holds a number that is not finite.\n"},
        {"an include name ending in a backslash", [](ZaScaling& s) { s.addInclude("/x/a.scl\\", 0); },
         "Unable to write the include of \"/x/a.scl\\\": it would not read back.\n"},
        {"an include name with a line break", [](ZaScaling& s) { s.addInclude("/x\n/a.scl", 0); },
         "Unable to write the include of \"/x\n/a.scl\": it would not read back.\n"},
        {"an include name with a trailing blank", [](ZaScaling& s) { s.addInclude("/x/a.scl ", 0); },
         "Unable to write the include of \"/x/a.scl \": it would not read back.\n"},
        {"an include without a name", [](ZaScaling& s) { s.addInclude(nullptr, 0); },
         "Unable to write the include of \"\": it would not read back.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZaScaling set;
        // A good scaling of body 2 is in the set even where the include is at fault. A writer that
        // checked as it went would already have put out the header and this block.
        set.add(ZaBodyScaling(2, 1));
        c.change(set);
        std::ostringstream os;
        EXPECT_FALSE(set.write(os));
        EXPECT_EQ(os.str(), "");
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.message);
        ZtGlobalErrorState.clear();
    }
}

// The set is valid and only the stream gives up, so the sole message is the general one, wherever
// the write stops.
TEST_F(ZaScalingFile, AWriteThatFailsPartWayIsAnError) {
    vtest::ScopedEnv data("HALVERN_DATA_DIR", "/data/ws");
    ZaScaling set;
    std::istringstream in(vtest::readFile(vtest::dataPath("model/scaling/two_bodies.scl")));
    ASSERT_TRUE(set.read(in, false));
    const size_t size = textOf(set).size();
    // The cut stays below the full size, so the text never fits. Zero fails at the very start, and
    // steps of 37 put the later cuts at varied places in the header, blocks, corrections and
    // include.
    for (size_t cut = 0; cut < size; cut += 37) {
        vtest::FailingBuf buf(cut);
        std::ostream os(&buf);
        EXPECT_FALSE(set.write(os)) << cut;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Unable to write file.\n") << cut;
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaScalingFile, SavingReplacesTheFileOnlyWhenAllIsWritten) {
    vtest::ScopedEnv data("HALVERN_DATA_DIR", "/data/ws");
    vtest::TempDir dir;
    const std::string expected = vtest::readFile(vtest::dataPath("model/scaling/two_bodies.scl"));
    ZaScaling set;
    // Without resolving, the include stays a record in the set. It is therefore written out again,
    // and the saved file can match the original byte for byte.
    ASSERT_TRUE(set.readFile(vtest::dataPath("model/scaling/two_bodies.scl").c_str(), false));

    const std::string path = dir.file("saved.scl");
    // The file exists beforehand with mode 0640. A save that merely put a new file in its place
    // could lose that mode, which is checked below.
    vtest::writeFile(path, "old contents\n");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(set.save(path.c_str())) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(vtest::readFile(path), expected);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A set that refuses to be written leaves the file as it was.
    set.scaling(5)->scalingVector.x = std::numeric_limits<float>::quiet_NaN();
    // The writer's own message comes first, then the line that names the file to be saved.
    EXPECT_FALSE(set.save(path.c_str()));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Unable to write the scaling of body 5: it holds a number that is not finite.\n"
              "Unable to save \"" +
                  path + "\".\n");
    ZtGlobalErrorState.clear();
    // Still the bytes of the first save, so the refused set has not truncated or changed the file.
    EXPECT_EQ(vtest::readFile(path), expected);

    // A directory that is not there: the check's messages, nothing made.
    const std::string nowhere = dir.file("none/saved.scl");
    // The parent directory is looked at before anything is written, and the save does not create
    // it.
    EXPECT_FALSE(set.save(nowhere.c_str()));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Parent directory \"" + dir.file("none") +
                                                  "\" does not exist.\nFile \"" + nowhere +
                                                  "\" is unwritable.\n");
    // With saved.scl as the only entry, neither failed save has left a temporary file or a new
    // directory behind.
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"saved.scl"});
}

// ---------------------------------------------------------------------------
// Reading by path and included files

namespace {

class ZaScalingIncludes : public vtest::ModelTest {
protected:
    // A directory for each test, so that fixed names such as main.scl cannot clash between tests.
    vtest::TempDir dir;

    // Returns the path so that it can go straight into an INCLUDE section. Writing the same name
    // again replaces the text, which the loops below rely on.
    std::string put(const std::string& name, const std::string& text) {
        vtest::writeFile(dir.file(name), text);
        return dir.file(name);
    }

    // Bodies first .. last, each weighted to body 1 with its id as
    // correction x.
    static std::string bodies(int first, int last) {
        // Blocks and corrections are gathered apart because the format wants every block before
        // the first correction. For bodies 1 and 2 the order is block 1, block 2, correction 1,
        // correction 2.
        std::string blocks, corrections;
        for (int id = first; id <= last; ++id) {
            blocks += block(id, 1);
            corrections += correction(id, std::to_string(id) + " 0 0\n");
        }
        return kScalingHeader + blocks + corrections;
    }

    // The body ids of the set, in order.
    static std::vector<int> idsOf(const ZaScaling& set) {
        // Goes through the slots and skips the null ones, so the result follows the slots and not
        // the order in which files were included.
        std::vector<int> ids;
        for (int i = 0; i < set.scalings.count; ++i)
            if (set.scalings.items[i])
                ids.push_back(set.scalings.items[i]->bodyId);
        return ids;
    }

    // Reads main by path with includes; the messages, then cleared.
    std::string readMain(ZaScaling& set, const std::string& main, bool expectOk) {
        // The second argument asks for includes to be resolved as part of the read, so their
        // failures appear in the result and messages of this one call.
        EXPECT_EQ(set.readFile(main.c_str(), true), expectOk);
        const std::string messages = messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        return messages;
    }
};

}  // namespace

// Offset 10 turns bodies 1 and 2 of the included file into 11 and 12, which makes 5 + 2 = 7
// scalings.
TEST_F(ZaScalingIncludes, AnIncludeWithAnOffset) {
    const std::string hand = put("hand.scl", bodies(1, 2));
    const std::string main = put("main.scl", bodies(1, 5) + scalingInclude(hand, 10));
    ZaScaling set;
    EXPECT_EQ(readMain(set, main, true), "");
    EXPECT_EQ(idsOf(set), (std::vector<int>{1, 2, 3, 4, 5, 11, 12}));
    EXPECT_EQ(set.numScalings, 7);
    // A resolved include is gone from the set. If it stayed, resolving again would bring in the
    // same bodies twice.
    EXPECT_EQ(set.includes.count(), 0);
    // The included scalings keep their other fields.
    EXPECT_EQ(set.scaling(12)->correction, ZtPoint(2, 0, 0));
    // The offset moves only the id of the scaled body. The weighted body is still 1, not 11.
    EXPECT_EQ(set.scaling(12)->weightedBodyId, 1);

    // Without resolving, the record stays.
    ZaScaling unresolved;
    ASSERT_TRUE(unresolved.readFile(main.c_str(), false));
    EXPECT_EQ(idsOf(unresolved), (std::vector<int>{1, 2, 3, 4, 5}));
    // The summary ends with the includes, so everything from the last "include" on is this one
    // record.
    EXPECT_EQ(summary(unresolved).substr(summary(unresolved).rfind("include")),
              "include " + hand + " 10\n");
    // Resolving later gives the same set.
    EXPECT_TRUE(unresolved.resolveIncludes());
    // Reading with includes and resolving them afterwards have to lead to equal sets.
    EXPECT_TRUE(unresolved == set);
}

// Only the sign of the offset matters, not its size. With 5 as the largest id, the two bodies of
// the first include become 6 and 7. The second include then starts from 7, so its single body
// becomes 8 although its offset is -7.
TEST_F(ZaScalingIncludes, ANegativeOffsetPlacesTheBodiesAfterTheLargest) {
    const std::string hand = put("hand.scl", bodies(1, 2));
    const std::string foot = put("foot.scl", bodies(1, 1));
    const std::string main =
        put("main.scl", bodies(1, 5) + scalingInclude(hand, -1) + scalingInclude(foot, -7));
    ZaScaling set;
    EXPECT_EQ(readMain(set, main, true), "");
    EXPECT_EQ(idsOf(set), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(set.numScalings, 8);
}

// Offsets add up along the way: body 1 of the innermost file becomes 6 in the middle one and 106
// in the main one. The middle file's own bodies 1 and 2 become 101 and 102.
TEST_F(ZaScalingIncludes, IncludesOfIncludesAddTheirOffsets) {
    const std::string finger = put("finger.scl", bodies(1, 1));
    const std::string hand = put("hand.scl", bodies(1, 2) + scalingInclude(finger, 5));
    const std::string main = put("main.scl", bodies(1, 1) + scalingInclude(hand, 100));
    ZaScaling set;
    EXPECT_EQ(readMain(set, main, true), "");
    EXPECT_EQ(idsOf(set), (std::vector<int>{1, 101, 102, 106}));
}

// A failed include must not leave some of its bodies behind. The set keeps its own five bodies and
// the include record.
TEST_F(ZaScalingIncludes, FailuresLeaveTheSetAsItWasRead) {
    const std::string hand = put("hand.scl", bodies(1, 2));
    const std::string broken = put("broken.scl", kScalingHeader + block(3, 1));
    const std::string pipe = dir.file("pipe.scl");
    // Opening a named pipe for reading normally waits for a writer, and there is none here. A
    // reader that did not look at the file type first would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string missing = dir.file("missing.scl");
    struct Case {
        const char* name;
        std::string includes, messages;
    };
    // With offset 3 the included bodies become 4 and 5, and 4 is already taken. With offset 999999
    // body 1 would just fit at 1000000 but body 2 would be 1000001, and then neither is added.
    const std::vector<Case> cases = {
        {"two scalings for one body", scalingInclude(hand, 3),
         "Combining would result in two scalings for body 4\nUnable to include sub-limits.\n"},
        {"ids beyond the largest", scalingInclude(hand, 999999),
         "Body ids cannot exceed 1000000.\nThe resulting body id 1000001 would be invalid.\n"
         "Unable to include sub-limits.\n"},
        {"a broken file", scalingInclude(broken, 10),
         "Unexpected end of file.\nUnable to read \"" + broken +
             "\".\nUnable to include sub-scaling.\n"},
        {"a named pipe, which is never opened", scalingInclude(pipe, 10),
         "File \"" + pipe + "\" is not a regular file.\nUnable to open \"" + pipe +
             "\".\nUnable to include sub-scaling.\n"},
        {"a file that is not there", scalingInclude(missing, 10),
         "File does not exist.\nUnable to open \"" + missing +
             "\".\nUnable to include sub-scaling.\n"},
        {"a directory", scalingInclude(dir.path(), 10),
         dir.path() + " is a directory.\nUnable to include sub-scaling.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string main = put("main.scl", bodies(1, 5) + c.includes);
        ZaScaling set;
        // The main file is named last, after the messages about the include that stopped the read.
        EXPECT_EQ(readMain(set, main, false), c.messages + "Unable to read \"" + main + "\".\n");
        EXPECT_EQ(idsOf(set), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(set.numScalings, 5);
        // The record is dropped only once its file has been combined, so after a failure it is
        // still there.
        EXPECT_EQ(set.includes.count(), 1);
    }
}

TEST_F(ZaScalingIncludes, AFileThatIncludesItself) {
    const std::string main = dir.file("main.scl");
    // The same file under another name is found by its device and inode.
    for (const std::string& named : {main, dir.path() + "/./main.scl"}) {
        SCOPED_TRACE(named);
        // The file is written anew for each spelling, and the message has to quote the name as
        // this section gives it.
        put("main.scl", bodies(1, 2) + scalingInclude(named, 100));
        ZaScaling set;
        EXPECT_EQ(readMain(set, main, false),
                  "The file \"" + named + "\" includes itself through its INCLUDE sections.\n"
                  "Unable to include sub-scaling.\n"
                  "Unable to read \"" + main + "\".\n");
    }
}

// Neither file includes itself directly, so the loop is only found by remembering the whole chain
// of files being read.
TEST_F(ZaScalingIncludes, TwoFilesIncludingEachOther) {
    const std::string a = dir.file("a.scl");
    const std::string b = dir.file("b.scl");
    // The second file does not exist yet at this point. Only its name is needed, since nothing is
    // opened before the read.
    put("a.scl", bodies(1, 1) + scalingInclude(b, 10));
    put("b.scl", bodies(1, 1) + scalingInclude(a, 20));
    ZaScaling set;
    // The lines follow the way back out: the repeated file is refused, then the read of the second
    // file fails, then that of the first.
    EXPECT_EQ(readMain(set, a, false),
              "The file \"" + a + "\" includes itself through its INCLUDE sections.\n"
              "Unable to include sub-scaling.\n"
              "Unable to read \"" + b + "\".\n"
              "Unable to include sub-scaling.\n"
              "Unable to read \"" + a + "\".\n");

    // The same loop met from a set read off a stream.
    ZaScaling fromStream;
    bool ok = true;
    const std::string messages =
        readMessages(fromStream, bodies(1, 1) + scalingInclude(a, 30), true, &ok);
    // A stream has no file that could be compared, so here the loop is found one step later, when
    // the first file comes up again through the second.
    EXPECT_FALSE(ok);
    EXPECT_NE(messages.find("includes itself"), std::string::npos) << messages;
}

// The limit counts files in the chain, with the main file as the first of them.
TEST_F(ZaScalingIncludes, NestingDepthIsLimited) {
    // Link i includes link i + 1 with offset 1; each holds body 1.
    auto chain = [&](int links) {
        // The last link gets no INCLUDE section, which ends the chain. A longer chain made later
        // rewrites the earlier links, so the old last link then includes a further one.
        for (int i = 0; i < links; ++i) {
            std::string text = bodies(1, 1);
            if (i + 1 < links)
                text += scalingInclude(dir.file("link" + std::to_string(i + 1) + ".scl"), 1);
            put("link" + std::to_string(i) + ".scl", text);
        }
        return dir.file("link0.scl");
    };
    ZaScaling deepest;
    EXPECT_EQ(readMain(deepest, chain(ZtMaxIncludeDepth), true), "");
    EXPECT_EQ(deepest.numScalings, ZtMaxIncludeDepth);
    // Body 1 of link i ends up as body 1 + i. The ids therefore run from 1 without a gap, and the
    // largest equals the number of links.
    EXPECT_EQ(deepest.maxBodyId(), ZtMaxIncludeDepth);

    ZaScaling tooDeep;
    const std::string messages = readMain(tooDeep, chain(ZtMaxIncludeDepth + 1), false);
    // Links are numbered from 0, so this is the first file past the limit.
    const std::string last = dir.file("link" + std::to_string(ZtMaxIncludeDepth) + ".scl");
    // Only the first line is compared. Each level on the way out adds lines of its own after it.
    EXPECT_EQ(messages.substr(0, messages.find('\n') + 1),
              "INCLUDE sections are nested more than 32 deep at \"" + last + "\".\n");
}

TEST_F(ZaScalingIncludes, IncludesThatMultiplyAreStopped) {
    // Level i includes level i + 1 twice: 2^24 files to read without a
    // limit. The files hold no scalings, so that every combine succeeds.
    const int levels = 24;
    // With 24 levels the chain stays under the depth limit of 32, so the limit on the number of
    // files is the one that has to stop it.
    for (int i = 0; i < levels; ++i) {
        std::string text = kScalingHeader;
        if (i + 1 < levels) {
            const std::string next = dir.file("level" + std::to_string(i + 1) + ".scl");
            // Both sections use offset 0. With any body in the files the second include would
            // clash with the first and end the read too early.
            text += scalingInclude(next, 0) + scalingInclude(next, 0);
        }
        put("level" + std::to_string(i) + ".scl", text);
    }
    ZaScaling set;
    const std::string messages = readMain(set, dir.file("level0.scl"), false);
    // Position 0 means that the messages begin with this text. The file at which the count runs
    // out is not fixed by the test.
    EXPECT_EQ(messages.find("More than 1000 included files would have to be read at \""), 0u)
        << messages.substr(0, 200);
}

// The same failures as for included files, but for the main file itself. If it cannot be opened
// there is no "Unable to read" line, while a file that was opened and then refused ends with one.
TEST_F(ZaScalingIncludes, ReadingAFileByPath) {
    ZaScaling set;
    const std::string missing = dir.file("none.scl");
    EXPECT_EQ(readMain(set, missing, false),
              "File does not exist.\nUnable to open \"" + missing + "\".\n");
    const std::string pipe = dir.file("pipe.scl");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(readMain(set, pipe, false),
              "File \"" + pipe + "\" is not a regular file.\nUnable to open \"" + pipe + "\".\n");
    const std::string bad = put("bad.scl", "Zelk Graphic Scaling File\nv3\n");
    // The messages build up in three stages: the version check, the set's context for a bad
    // header, and last the path.
    EXPECT_EQ(readMain(set, bad, false),
              "Unsupported datafile version 3.00. Application uses version 1.00.\n"
              "Unable to validate datafile header.\nInvalid datafile.\n"
              "Unable to read \"" + bad + "\".\n");
}
