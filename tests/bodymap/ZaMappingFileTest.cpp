// Reading and writing DOF files: the exact text, the header checks, the
// records, the tagged sections with their order rules and messages, reading
// by path through the compressed-file streams, and saving without ever
// losing the file already there.
#include "bodymap/ZaMapping.h"

#include "base/ZtCompStream.h"

#include "base/ZtStream.h"
#include "tests/bodymap/DofTextSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::dofText;
using vtest::messagesOf;
using vtest::readInto;
using vtest::simpleRecord;
using vtest::textOf;

using ZaMappingFile = vtest::GlobalErrorsCleared;

// A regular file whose first read the system refuses (EIO).
const char* const kRefusesReads = "/proc/self/mem";

// Reads text into doc and returns the messages added, oldest first.
std::string readMessages(ZaMapping& doc, const std::string& text) {
    // The error state is shared by the whole process and keeps adding to what it holds, so it is
    // emptied before the read to keep older messages out of the result. It is emptied again
    // afterwards so that a loop calling this for one case after another starts each case without
    // leftovers.
    ZtGlobalErrorState.clear();
    std::istringstream in(text);
    doc.read(in, false);
    std::string m = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return m;
}

// Body 3 with TX, TY driven and RZ fixed; body 7 in a user order with a
// combination rotation about X (the combination line ends in a blank).
const std::string kTwoBodies = dofText(9, 2,
                                       "3\n"
                                       "1 2 3 6 5 4\n"
                                       "1\n"
                                       "2\n"
                                       "0\n"
                                       "0\n"
                                       "0\n"
                                       "3\n"
                                       "7\n"
                                       "6 1 2 3 5 4\n"
                                       "5\n"
                                       "0\n"
                                       "0\n"
                                       "-3 0.5 4 1 9 -0.25 \n"
                                       "8\n"
                                       "6\n");

}  // namespace

// The text is already in the writer's normal form, which is why reading and writing it can give
// back the same bytes. A record is a body id, a line with the order of the six transform codes,
// then six lines with the sysvar of codes 1 to 6. The declared count of 9 is the highest sysvar id
// used, found in the combination of body 7, so the recount agrees with it.
TEST_F(ZaMappingFile, RoundTripIsByteExact) {
    ZaMapping doc;
    readInto(doc, kTwoBodies);
    EXPECT_EQ(doc.numSysVars, 9);
    ASSERT_EQ(doc.numBodyMaps(), 2);
    const ZaUnlockedBodyMap* rotated = doc.bodyMap(7);
    ASSERT_NE(rotated, nullptr);
    // Code 4 is RX, the fourth of the six lines after the order line. Its text "-3 0.5 4 1 9
    // -0.25" starts with a negative number, which marks a combination: 3 stands for the constant
    // 0.5 and two pairs, sysvar 4 with factor 1 and sysvar 9 with factor -0.25.
    const ZaUnlockedTransform* rx = rotated->findByCode(4);
    ASSERT_NE(rx, nullptr);
    ASSERT_TRUE(rx->isCombination());
    EXPECT_FLOAT_EQ(rx->combination().constant, 0.5f);
    EXPECT_EQ(vtest::idsOf(rx->combination().sysVarIds), (std::vector<int>{4, 9}));

    EXPECT_EQ(textOf(doc), kTwoBodies);
    // The state has to be empty after writing as well as after reading: a warning would not change
    // the text, so comparing the text alone would let it pass.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

// Numbers in a combination go through the default stream format, so a file written back can lose
// digits: 1234567 comes out as 1.23457e+06, while 1e-07 is short enough to survive. The blank
// before the line end is part of the format, and the search string includes it.
TEST_F(ZaMappingFile, FloatsUseTheStreamsSixDigits) {
    ZaMapping doc;
    readInto(doc, dofText(1, 1, "2\n1 2 3 6 5 4\n-2 1234567 1 1e-07 \n0\n0\n0\n0\n0\n"));
    EXPECT_NE(textOf(doc).find("-2 1.23457e+06 1 1e-07 \n"), std::string::npos) << textOf(doc);
}

// Records whose driven transforms come in other orders are written back in
// the normalised order: the driven ones in the user's order, each undriven
// kind after the one before it in TX TY TZ RZ RY RX.
TEST_F(ZaMappingFile, RecordsAreWrittenNormalised) {
    struct Case {
        // The order line as the user gave it. It decides the order of the driven transforms and
        // does not affect which sysvar belongs to which code.
        const char* codes;
        int ids[6];  // sysvar of codes 1..6 (TX TY TZ RX RY RZ)
        // The order line expected back. For codes "3 2 1 4 5 6" with sysvars on TX and TZ, the
        // driven ones keep the user's order, 3 then 1. TY then goes after TX, giving 3 1 2, and
        // RZ, RY and RX follow one another after TZ, giving 3 6 5 4 1 2.
        const char* written;
    };
    const Case cases[] = {
        {"4 1 2 3 5 6", {0, 0, 0, 1, 0, 0}, "1 2 3 6 5 4"},
        {"1 2 3 4 5 6", {0, 0, 0, 1, 0, 2}, "1 2 3 4 6 5"},
        {"6 5 4 3 2 1", {1, 2, 3, 4, 5, 6}, "6 5 4 3 2 1"},
        {"2 1 3 6 5 4", {0, 1, 0, 0, 0, 0}, "1 2 3 6 5 4"},
        {"3 2 1 4 5 6", {1, 0, 2, 0, 0, 0}, "3 6 5 4 1 2"},
    };
    for (const Case& c : cases) {
        std::ostringstream specs;
        // The highest id is declared as the sysvar count because the reader recounts by highest id
        // and warns when the two differ. With ids 0 0 0 1 0 2 the header declares 2.
        int highest = 0;
        for (int id : c.ids) {
            specs << id << '\n';
            highest = std::max(highest, id);
        }
        ZaMapping doc;
        readInto(doc, dofText(highest, 1, std::string("5\n") + c.codes + "\n" + specs.str()));
        // Only the order line may differ between input and output. The six sysvar lines stand in
        // code order, not in the user's order, so the same specs text is expected back after the
        // codes have been moved about.
        EXPECT_EQ(textOf(doc),
                  dofText(highest, 1, std::string("5\n") + c.written + "\n" + specs.str()))
            << c.codes;
    }
}

// ---------------------------------------------------------------------------
// Header

TEST_F(ZaMappingFile, HeaderTable) {
    // The id has 25 characters, so 55 dashes bring the first line to 80, the longest that is
    // accepted. One dash more is refused as a reading error and not as a wrong id, although the
    // line still begins with the right text.
    const std::string id = "Zelk Graphic Mapping File";
    const std::string atLimit = id + std::string(80 - id.size(), '-');
    // The context that follows the specific cause in each refused case. Messages are listed oldest
    // first, so the innermost cause leads and the outermost, that the file could not be read,
    // comes last.
    const std::string context =
        "Unable to validate datafile header.\nInvalid datafile.\nUnable to read file.\n";
    struct Case {
        std::string firstLine, versionLine;
        std::string refusal;  // empty: accepted
    };
    // The id has to match in case and in full, but text may follow it. In the version line one
    // character is skipped whatever it is, so "x1.0" passes. The number after it is judged by its
    // whole part: 1.5 and 1.99 are accepted by version 1.00, while 2.0 and 0.9 are refused.
    const Case cases[] = {
        {id, "v1.0", ""},
        {id + " written by hand", "v1.0", ""},
        {atLimit, "v1.0", ""},
        {atLimit + "-", "v1.0", "Error reading file.\n"},
        {"zelk graphic mapping file", "v1.0", "Invalid datafile header id.\n"},
        {"Zelk Graphic Mapping", "v1.0", "Invalid datafile header id.\n"},
        {id, "v1.5", ""},
        {id, "x1.0", ""},
        {id, "v1.99", ""},
        {id, "v2.0", "Unsupported datafile version 2.00.  Application uses version 1.00.\n"},
        {id, "v0.9", "Unsupported datafile version 0.90.  Application uses version 1.00.\n"},
        {id, "vone", "Unable to read datafile version number.\n"},
        // The empty line's newline is the skipped character; the count
        // after it is taken for the version.
        {id, "", "Unsupported datafile version 0.00.  Application uses version 1.00.\n"},
    };
    for (const Case& c : cases) {
        ZaMapping doc;
        // The document is filled first so that both outcomes can be seen. An accepted header with
        // two zero counts has to replace the two body maps with none, and a refused one has to
        // leave the content and the sysvar count of 9 as they were.
        readInto(doc, kTwoBodies);
        const ZaMapping before(doc);
        const std::string text = c.firstLine + "\n" + c.versionLine + "\n0\n0\n";
        const std::string messages = readMessages(doc, text);
        if (c.refusal.empty()) {
            EXPECT_EQ(messages, "") << c.firstLine << " / " << c.versionLine;
            EXPECT_EQ(doc.numBodyMaps(), 0);
        } else {
            EXPECT_EQ(messages, c.refusal + context) << c.firstLine << " / " << c.versionLine;
            EXPECT_TRUE(doc == before) << "a refused header left the document changed";
            EXPECT_EQ(doc.numSysVars, 9);
        }
    }
}

// The text itself is good, so the failbit is the one reason to refuse it. The reader has to look
// at the stream's state before it clears the document, otherwise the two maps read earlier would
// be gone.
TEST_F(ZaMappingFile, AFailedStreamIsRefusedBeforeAnythingIsRead) {
    ZaMapping doc;
    readInto(doc, kTwoBodies);
    std::istringstream in(kTwoBodies);
    in.setstate(std::ios::failbit);
    doc.read(in, false);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Unable to open file.\n");
    EXPECT_EQ(doc.numBodyMaps(), 2);
}

// The check through C stdio reads the first line into 30 characters, so a
// longer first line leaves its rest to the version read.
TEST_F(ZaMappingFile, FileHeaderCheckThroughStdio) {
    vtest::TempDir dir;
    struct Case {
        std::string text;
        std::string messages;
    };
    const std::string context = "Unable to validate datafile header.\nInvalid datafile.\n";
    // The messages are those of the stream reader without its last line, "Unable to read file.",
    // because this check stands alone and reads no content. The line ending in ", by hand" has 34
    // characters and does not fit the buffer, so its tail is met where the version is expected,
    // though the stream reader accepts such a line.
    const Case cases[] = {
        {"Zelk Graphic Mapping File\nv1.0\n", ""},
        {"Zelk Graphic Mapping File\nv1.7\n", ""},
        {"Zelk Graphic Mapping File\nv2.0\n",
         "Unsupported datafile version 2.00.  Application uses version 1.00.\n" + context},
        {"Zelk Graphic Mapping File, by hand\nv1.0\n",
         "Unable to read datafile version number.\n" + context},
        {"Zelk Graphic Model File\nv1.0\n", "Invalid datafile header id.\n" + context},
    };
    for (const Case& c : cases) {
        // One path serves all the cases, each overwriting the text of the one before.
        const std::string path = dir.file("h.dof");
        vtest::writeFile(path, c.text);
        ZtGlobalErrorState.clear();
        EXPECT_EQ(ZaCheckMappingFileHeader(path.c_str()), c.messages.empty()) << c.text;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.text;
    }
    ZtGlobalErrorState.clear();
    const std::string missing = dir.file("missing.dof");
    EXPECT_FALSE(ZaCheckMappingFileHeader(missing.c_str()));
    // A file that cannot be opened gets one message with its path and none of the header context,
    // since no header was seen.
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Unable to open file '" + missing + "'.\n");

    // A file that gives no text is said alone; it was "Unable to read file."
    // with the header's context.
    const std::string empty = dir.file("empty.dof");
    vtest::writeFile(empty, "");
    // Each pair holds a path and the complete messages expected for it. The second path exists and
    // can be opened, so the failure comes from the first read and the system's own reason precedes
    // the path.
    for (const auto& c :
         {std::make_pair(empty, "File \"" + empty + "\" is empty.\n"),
          std::make_pair(std::string(kRefusesReads), "Input/output error\nUnable to read \"" +
                                                         std::string(kRefusesReads) + "\".\n")}) {
        ZtGlobalErrorState.clear();
        EXPECT_FALSE(ZaCheckMappingFileHeader(c.first.c_str()));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.second);
    }
}

// ---------------------------------------------------------------------------
// Counts and records

TEST_F(ZaMappingFile, CountAndRecordFailures) {
    // The start of the message that places a failed record. The body named is the last one read in
    // full; when the first record fails it is given as body 0, which is also a valid body id, so
    // the number alone does not tell the two situations apart.
    const std::string lastRead = "Unable to read Body Map.  Last successfully read body map ";
    struct Case {
        std::string name, text, messages;
        // How many body maps the document holds after the failure. A record that cannot be read
        // leaves none, even if earlier ones were read. A repeated body id is different: it leaves
        // the maps read before it, here bodies 4 and 12, hence 2.
        int bodyMapsAfter;
    };
    // The ids are refused at two stages. 99999999999 does not fit a 32-bit int, so reading the
    // number itself fails and the message has no id to quote. 2000000000 does fit, being below
    // 2147483647, so it is read as a number and refused by the limit of 1000000. The declared
    // count of 1000000000 bodies fails at the second record, where the text ends.
    const Case cases[] = {
        {"count of sysvars", "Zelk Graphic Mapping File\nv1.0\nmany\n",
         "Error reading number of variables\n", 0},
        {"count of bodies", "Zelk Graphic Mapping File\nv1.0\n4\n",
         "Error reading number of bodies\n", 0},
        {"first record", dofText(4, 2, "12\n1 2 3\n"),
         "Cannot read transformation type for body id 12.\n" + lastRead +
             "was for body 0.\nUnable to read file.\n",
         0},
        {"later record",
         dofText(4, 3,
                 simpleRecord(5, 1, 0, 0, 0, 0, 0) + simpleRecord(8, 2, 0, 0, 0, 0, 0) +
                     "9\n1 2 3 4 5 7\n"),
         "Invalid transformation type (7) for body id 9.\n" + lastRead +
             "was for body 8.\nUnable to read file.\n",
         0},
        {"more records declared than present",
         dofText(4, 1000000000, simpleRecord(5, 1, 0, 0, 0, 0, 0)),
         "Error reading body id\n" + lastRead + "was for body 5.\nUnable to read file.\n", 0},
        {"repeated body id",
         dofText(4, 3,
                 simpleRecord(4, 1, 0, 0, 0, 0, 0) + simpleRecord(12, 2, 0, 0, 0, 0, 0) +
                     simpleRecord(12, 3, 0, 0, 0, 0, 0)),
         "The mapping for body 12 is specified multiple times.\n", 2},
        {"negative body id",
         dofText(4, 2, simpleRecord(4, 1, 0, 0, 0, 0, 0) + simpleRecord(-3, 2, 0, 0, 0, 0, 0)),
         "Invalid body id -3: body ids cannot be negative.\n" + lastRead +
             "was for body 4.\nUnable to read file.\n",
         0},
        {"body id beyond the limit", dofText(4, 1, simpleRecord(1000001, 2, 0, 0, 0, 0, 0)),
         "Invalid body id 1000001: body ids cannot exceed 1000000.\n" + lastRead +
             "was for body 0.\nUnable to read file.\n",
         0},
        {"body id that overflows",
         dofText(4, 1, simpleRecord(0, 2, 0, 0, 0, 0, 0).replace(0, 1, "99999999999")),
         "Error reading body id\n" + lastRead + "was for body 0.\nUnable to read file.\n", 0},
        {"simple sysvar beyond the limit", dofText(4, 1, simpleRecord(6, 0, 0, 0, 0, 1000001, 0)),
         "Invalid sysvar id 1000001 for body id 6: sysvar ids cannot exceed 1000000.\n" + lastRead +
             "was for body 0.\nUnable to read file.\n",
         0},
        {"combination sysvar beyond the limit",
         dofText(4, 1, "6\n1 2 3 6 5 4\n-2 0 2000000000 1 \n0\n0\n0\n0\n0\n"),
         "Invalid sysvar id 2000000000 for body id 6: sysvar ids cannot exceed 1000000.\n" +
             lastRead + "was for body 0.\nUnable to read file.\n",
         0},
    };
    for (const Case& c : cases) {
        // A new document for each case, so the body map count checked below comes from this text
        // alone.
        ZaMapping doc;
        EXPECT_EQ(readMessages(doc, c.text), c.messages) << c.name;
        EXPECT_EQ(doc.numBodyMaps(), c.bodyMapsAfter) << c.name;
    }
}

// Both limits are inclusive, and 0 is a valid body id. The declared count of 1000000 equals the
// highest sysvar id, which avoids the recount's warning. It also shows that the count is an id and
// not a tally, since just two different sysvars are used here.
TEST_F(ZaMappingFile, LimitsThemselvesAreAccepted) {
    ZaMapping doc;
    readInto(doc, dofText(1000000, 2,
                          simpleRecord(1000000, 1000000, 0, 0, 0, 0, 0) +
                              simpleRecord(0, 0, 0, 0, 0, 0, 1)));
    EXPECT_NE(doc.bodyMap(1000000), nullptr);
    EXPECT_NE(doc.bodyMap(0), nullptr);
    EXPECT_EQ(doc.numSysVars, 1000000);
}

// The recount takes the highest id in use, not the number of different ids: the record names
// sysvars 1 and 7, and the count becomes 7. The declared value loses in both directions, whether
// it is too low (5 against 7) or too high (10 against 3), and the difference is a warning, so the
// document is kept.
TEST_F(ZaMappingFile, DeclaredSysVarCountDiffersFromTheRecount) {
    struct Case {
        int declared, used;
    };
    for (Case c : {Case{5, 7}, Case{10, 3}}) {
        ZaMapping doc;
        std::istringstream in(dofText(c.declared, 1, simpleRecord(2, 1, 0, 0, c.used, 0, 0)));
        doc.read(in, false);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                  "WARNING: Mapping file specifies " + std::to_string(c.declared) +
                      " variables, but actually uses " + std::to_string(c.used) + " variables.\n");
        EXPECT_EQ(doc.numSysVars, c.used);
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaMappingFile, NoRecordsAndNoSectionsIsAnEmptyDocument) {
    // A negative body count is read as no records and is written back as 0. The text also ends
    // right after the count, without a line end, and that has to be enough for the last number.
    for (const char* count : {"0", "-4"}) {
        ZaMapping doc;
        readInto(doc, std::string("Zelk Graphic Mapping File\nv1.0\n0\n") + count);
        EXPECT_EQ(doc.numBodyMaps(), 0);
        EXPECT_EQ(textOf(doc), dofText(0, 0, ""));
    }
}

// ---------------------------------------------------------------------------
// Sections

TEST_F(ZaMappingFile, SectionsAreReadInto) {
    ZaMapping doc;
    // Key words inside a section are matched without regard to case, as "slider_group", "Sliders"
    // and "file_name" show. One BLEND_EFFECT_MAP may hold several groups, each SLIDER_GROUP
    // starting a new one, and a section kind may occur more than once. Comment lines are passed
    // over, and what follows END: is not examined, so the block left open there does no harm.
    readInto(doc, dofText(2, 1, simpleRecord(1, 1, 0, 0, 0, 0, 0)) +
                      "# material frames\n"
                      "MATERIAL_TEXTURE_INDEX_MAPS {\n  3 7\n  4 8 9\n}\n"
                      "BLEND_EFFECT_MAP {\n"
                      "  slider_group: face\n"
                      "  SLIDERS {\n    smile 5\n    frown 6\n  }\n"
                      "  SLIDER_GROUP: brow\n"
                      "  Sliders {\n    up 2\n  }\n"
                      "  SLIDER_GROUP: unused\n"
                      "}\n"
                      "MATERIAL_TEXTURE_INDEX_MAPS {\n  5 1\n}\n"
                      "INCLUDE {\n  file_name: other.dof\n}\n"
                      "INCLUDE {\n  FILE_NAME: a.dof\n  FILE_NAME: b.dof\n"
                      "  BODY_ID_OFFSET: 100\n  System_Variable_Id_Offset: 20\n}\n"
                      "END:\n"
                      "anything at all {\n");
    std::vector<std::pair<int, int>> materials;
    for (ZaMaterialTextureIndexMap& m : doc.materialTextureIndexMaps.items())
        materials.emplace_back(m.materialId, m.sysVarId);
    // The entries are pairs of material and sysvar. In "3 7 4 8 9" the 9 has no partner before the
    // block closes and is dropped. The later section adds its pair to the earlier ones instead of
    // replacing them.
    EXPECT_EQ(materials, (std::vector<std::pair<int, int>>{{3, 7}, {4, 8}, {5, 1}}));

    // Three groups are named but two are kept: "unused" has no SLIDERS block. A group with an
    // empty SLIDERS block does survive, as the writing test below relies on.
    ASSERT_EQ(doc.blendEffectMaps.size(), 2u);
    EXPECT_EQ(doc.blendEffectMaps[0].sliderGroup, "face");
    ASSERT_EQ(doc.blendEffectMaps[0].sliders.size(), 2u);
    EXPECT_EQ(doc.blendEffectMaps[0].sliders[1].slider, "frown");
    EXPECT_EQ(doc.blendEffectMaps[0].sliders[1].sysVarId, 6);
    EXPECT_EQ(doc.sliderSysVarId("up", "brow"), 2);

    // The includes keep the order of the file. The first shows the values used when the offsets
    // are not given, 0 for bodies and -1 for sysvars. The second gives FILE_NAME twice and the
    // later one, b.dof, wins.
    ASSERT_EQ(doc.includes.count(), 2);
    const ZaMappingInclude* first = *doc.includes[0];
    const ZaMappingInclude* second = *doc.includes[1];
    EXPECT_EQ(first->fileName, "other.dof");
    EXPECT_EQ(first->bodyIdOffset, 0);
    EXPECT_EQ(first->sysVarIdOffset, -1);
    EXPECT_EQ(second->fileName, "b.dof");
    EXPECT_EQ(second->bodyIdOffset, 100);
    EXPECT_EQ(second->sysVarIdOffset, 20);
    // Sliders count in the recount; material maps do not.
    EXPECT_EQ(doc.numSysVars, 6);
}

TEST_F(ZaMappingFile, SectionFailures) {
    // One valid record whose declared count matches its one sysvar. It adds no message of its own,
    // so the messages compared below come from the section alone.
    const std::string head = dofText(1, 1, simpleRecord(1, 1, 0, 0, 0, 0, 0));
    // A complete include, placed first in the order cases: once an INCLUDE has been read, the
    // sections for material maps and blend effects are refused.
    const std::string include = "INCLUDE {\n  FILE_NAME: x.dof\n}\n";
    // This leaves the block open on purpose. Each case appends the lines it is about and the
    // closing brace.
    const std::string blendHead = "BLEND_EFFECT_MAP {\n  SLIDER_GROUP: face\n";
    struct Case {
        std::string sections, messages;
    };
    // Section tags are matched exactly, so "end" and "Include" are invalid although the key words
    // inside a section ignore case. A refused key word is quoted as the file spells it. A word
    // that is not a number is reported as sysvar id 0, the same as a written 0. When two sliders
    // repeat, one is named: m, though z comes first in the text.
    const Case cases[] = {
        {include + "MATERIAL_TEXTURE_INDEX_MAPS {\n  1 2\n}\n",
         "MATERIAL_TEXTURE_INDEX_MAPS must be specified before IMPORT.\n"},
        {include + blendHead + "}\n", "BLEND_EFFECT_MAP must be specified before IMPORT.\n"},
        {"MATERIAL_TEXTURE_INDEX_MAPS {\n  0 2\n}\n",
         "Invalid material id '0' specified.\nUnable to read material texture index maps.\n"},
        {"MATERIAL_TEXTURE_INDEX_MAPS {\n  1 -3\n}\n",
         "Invalid sysvar id '-3' specified.\nUnable to read material texture index maps.\n"},
        {"MATERIAL_TEXTURE_INDEX_MAPS {\n  1 x\n}\n",
         "Invalid sysvar id '0' specified.\nUnable to read material texture index maps.\n"},
        {"MATERIAL_TEXTURE_INDEX_MAPS {\n  1 1000001\n}\n",
         "Invalid sysvar id 1000001: sysvar ids cannot exceed 1000000.\n"
         "Unable to read material texture index maps.\n"},
        {blendHead + "  SLIDERS {\n    a 1\n    b 2\n    a 1\n  }\n}\n",
         "Slider a appears multiple times with different mappings.\nUnable to blend effect map.\n"},
        {blendHead + "  SLIDERS {\n    z 1\n    m 2\n    z 3\n    m 4\n  }\n}\n",
         "Slider m appears multiple times with different mappings.\nUnable to blend effect map.\n"},
        {"BLEND_EFFECT_MAP {\n  SLIDER_GROUP: my face\n  SLIDERS {\n    a 1\n  }\n}\n",
         "Slider group names cannot contain spaces.\n"
         "Invalid value for SLIDER_GROUP in BLEND_EFFECT_MAP section.\n"
         "Unable to blend effect map.\n"},
        {"BLEND_EFFECT_MAP {\n  SLIDER_GROUP {\n  face\n  }\n}\n",
         "Invalid value for SLIDER_GROUP in BLEND_EFFECT_MAP section.\n"
         "Unable to blend effect map.\n"},
        {"BLEND_EFFECT_MAP {\n  SLIDERS {\n    a 1\n  }\n}\n",
         "No SLIDER_GROUP specified in BLEND_EFFECT_MAP section.\nUnable to blend effect map.\n"},
        {blendHead + "  SLIDERS {\n    a x\n  }\n}\n",
         "Unable to read sysvar id from SLIDERS section.\nUnable to blend effect map.\n"},
        {blendHead + "  SLIDERS {\n    a 0\n  }\n}\n",
         "Invalid sysvar id '0' specified.\nUnable to blend effect map.\n"},
        {blendHead + "  SLIDERS {\n    a 1000001\n  }\n}\n",
         "Invalid sysvar id 1000001: sysvar ids cannot exceed 1000000.\n"
         "Unable to blend effect map.\n"},
        {blendHead + "  Speed: 3\n}\n",
         "Unrecognized key word \"Speed\" in BLEND_EFFECT_MAP section.\n"
         "Unable to blend effect map.\n"},
        {"INCLUDE {\n  BODY_ID_OFFSET: 3\n}\n", "No FILE_NAME specified.\nUnable to read include.\n"},
        {"INCLUDE {\n  FILE_NAME: x.dof\n  BODY_ID_OFFSET: x\n}\n",
         "Invalid integer value.\nInvalid value for BODY_ID_OFFSET.\nUnable to read include.\n"},
        {"INCLUDE {\n  FILE_NAME: x.dof\n  system_variable_id_offset: \n}\n",
         "Invalid integer value.\nInvalid value for system_variable_id_offset.\n"
         "Unable to read include.\n"},
        {"INCLUDE {\n  FILE_NAME: x.dof\n  MODEL: y\n}\n",
         "Unrecognized key word \"MODEL\".\nUnable to read include.\n"},
        {"INCLUDE {\n  FILE_NAME: x.dof\n  oops\n}\n",
         "No ':' or '{' following tag 'oops'.\nUnable to read include.\n"},
        {"end:\n", "Invalid tag 'end' in mapping file.\nUnable to read file.\n"},
        {"Include {\n  FILE_NAME: x.dof\n}\n",
         "Invalid tag 'Include' in mapping file.\nUnable to read file.\n"},
        {"END\n", "No ':' or '{' following tag 'END'.\nUnable to read file.\n"},
        {"MATERIAL_TEXTURE_INDEX_MAPS {\n  1 2\n", 
         "Hit end of file without reading '}' for tag MATERIAL_TEXTURE_INDEX_MAPS\n"
         "Unable to read file.\n"},
    };
    for (const Case& c : cases) {
        ZaMapping doc;
        EXPECT_EQ(readMessages(doc, head + c.sections), c.messages) << c.sections;
    }
}

TEST_F(ZaMappingFile, LenientSectionContent) {
    const std::string head = dofText(1, 1, simpleRecord(1, 1, 0, 0, 0, 0, 0));
    // An unpaired last material id is ignored; END may take a block; an
    // INCLUDE may follow an INCLUDE; the last entry needs no final newline.
    const std::string sections[] = {
        "MATERIAL_TEXTURE_INDEX_MAPS {\n  1 2 3\n}\n",
        "END {\n}\nBLEND_EFFECT_MAP: not read\n",
        "INCLUDE {\n  FILE_NAME: a.dof\n}\nINCLUDE {\n  FILE_NAME: b.dof\n}\n",
        "BLEND_EFFECT_MAP {\n  SLIDER_GROUP: face\n}\nEND: now",
    };
    // An empty message string is the main check, since these forms have to pass without even a
    // warning. The body map count confirms that the record before the section is still there.
    for (const std::string& s : sections) {
        ZaMapping doc;
        EXPECT_EQ(readMessages(doc, head + s), "") << s;
        EXPECT_EQ(doc.numBodyMaps(), 1) << s;
    }
}

// Each section kind is written in a fixed order: material maps in one block, then one
// BLEND_EFFECT_MAP for each group, then the includes. The includes have to be last, because the
// reader refuses the other two kinds after an INCLUDE.
TEST_F(ZaMappingFile, SectionsAreWrittenExactly) {
    vtest::TempDir dataDir;
    ZaMapping doc;
    readInto(doc, dofText(1, 1, simpleRecord(1, 1, 0, 0, 0, 0, 0)));
    doc.materialTextureIndexMaps.append(ZaMaterialTextureIndexMap{3, 7});
    doc.materialTextureIndexMaps.append(ZaMaterialTextureIndexMap{4, 8});
    doc.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"smile", 5}, {"frown", 6}}});
    // A group without sliders is still written with an empty SLIDERS block. Without that block the
    // reader would drop the group, and the comparison at the end of the test would fail.
    doc.blendEffectMaps.push_back(ZaBlendEffectMap{"brow", {}});
    // The sysvar offset -1 is the value the reader assumes when the line is absent, so it is left
    // out of the text. The next include has -2, which has to be written. The body offset is
    // written in both, even when it is 0.
    doc.addInclude(ZtStr(dataDir.file("hands/left.dof").c_str()), 100, -1);
    doc.addInclude("/elsewhere/x.dof", 0, -2);
    std::string text;
    {
        // The data directory is in force just while the text is made. The writer then replaces
        // that leading part of the first include's path with $HALVERN_DATA_DIR, so the file does
        // not depend on where the directory lies. The second path is outside it and stays as it
        // is.
        vtest::ScopedDataDir scoped(dataDir.path());
        text = textOf(doc);
    }

    EXPECT_EQ(text, dofText(1, 1, simpleRecord(1, 1, 0, 0, 0, 0, 0)) +
                        "MATERIAL_TEXTURE_INDEX_MAPS {\n"
                        "  3 7\n"
                        "  4 8\n"
                        "}\n"
                        "BLEND_EFFECT_MAP {\n"
                        "  SLIDER_GROUP: face\n"
                        "  SLIDERS {\n"
                        "    smile 5\n"
                        "    frown 6\n"
                        "  }\n"
                        "}\n"
                        "BLEND_EFFECT_MAP {\n"
                        "  SLIDER_GROUP: brow\n"
                        "  SLIDERS {\n"
                        "  }\n"
                        "}\n"
                        "INCLUDE {\n"
                        "  FILE_NAME: $HALVERN_DATA_DIR/hands/left.dof\n"
                        "  BODY_ID_OFFSET: 100\n"
                        "}\n"
                        "INCLUDE {\n"
                        "  FILE_NAME: /elsewhere/x.dof\n"
                        "  BODY_ID_OFFSET: 0\n"
                        "  SYSTEM_VARIABLE_ID_OFFSET: -2\n"
                        "}\n");

    // Read back, the data directory expanded again, the document is equal.
    ZaMapping back;
    {
        // The same directory has to be in force again while reading, otherwise the variable in the
        // file name would not expand to the path stored in the original document and the two would
        // differ.
        vtest::ScopedDataDir scoped(dataDir.path());
        readInto(back, text);
    }
    EXPECT_TRUE(back == doc);
}

// ---------------------------------------------------------------------------
// By path

TEST_F(ZaMappingFile, ReadByPath) {
    vtest::TempDir dir;
    const std::string path = dir.file("walk.dof");
    vtest::writeFile(path, kTwoBodies);
    ZaMapping doc;
    EXPECT_TRUE(doc.read(ZtStr(path.c_str()), false));
    EXPECT_EQ(textOf(doc), kTwoBodies);

    // A warning alone is success.
    vtest::writeFile(path, dofText(3, 1, simpleRecord(2, 1, 0, 0, 0, 0, 0)));
    // The file declares 3 sysvars and uses 1, so the recount warns. The result is true because a
    // warning does not count as a failed read, and a caller who wants to show it has to look at
    // the error state.
    EXPECT_TRUE(doc.read(ZtStr(path.c_str()), false));
    EXPECT_TRUE(ZtGlobalErrorState.isWarning());
    ZtGlobalErrorState.clear();

    // A stale error left by somebody else does not fail the read.
    ZtError("Some earlier failure.");
    EXPECT_TRUE(doc.read(ZtStr(path.c_str()), false));
    ZtGlobalErrorState.clear();

    vtest::writeFile(path, dofText(3, 1, "2\n1 2\n"));
    EXPECT_FALSE(doc.read(ZtStr(path.c_str()), false));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Cannot read transformation type for body id 2.\n"
              "Unable to read Body Map.  Last successfully read body map was for body 0.\n"
              "At line 7.\n"
              "Unable to read file.\n"
              "Unable to read file '" +
                  path + "'.\n");
    ZtGlobalErrorState.clear();

    const std::string missing = dir.file("missing.dof");
    EXPECT_FALSE(doc.read(ZtStr(missing.c_str()), false));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "File does not exist.\nUnable to open \"" + missing + "\".\n");
    ZtGlobalErrorState.clear();

    // An empty path is treated like the path of a missing file: the same two messages, with
    // nothing between the quotes.
    EXPECT_FALSE(doc.read(ZtStr(), false));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "File does not exist.\nUnable to open \"\".\n");
}

// A file read by path, plain or compressed, names the line where the
// reading stopped: in a body map, where its record could not be read; in a
// section, where the section starts.
TEST_F(ZaMappingFile, ReadErrorsNameTheLine) {
    vtest::TempDir dir;
    const std::string records =
        simpleRecord(4, 1, 0, 0, 0, 0, 0) + simpleRecord(5, 2, 0, 0, 0, 0, 0);
    const std::string lastRead = "Unable to read Body Map.  Last successfully read body map ";
    struct Case {
        const char* name;
        std::string text, messages;
    };
    const Case cases[] = {
        {"a count", "Zelk Graphic Mapping File\nv1.0\n\n\nmany\n",
         "Error reading number of variables\nAt line 5.\n"},
        {"a record", dofText(4, 3, records + "\n9\n1 2 3 4 5 7\n"),
         "Invalid transformation type (7) for body id 9.\n" + lastRead +
             "was for body 5.\nAt line 23.\nUnable to read file.\n"},
        {"a record given twice", dofText(4, 3, records + simpleRecord(4, 3, 0, 0, 0, 0, 0)),
         "The mapping for body 4 is specified multiple times.\nAt line 28.\n"},
        {"a section",
         dofText(4, 2, records) + "\n# maps\nBLEND_EFFECT_MAP {\n  SLIDERS {\n"
                                  "    smile 0\n  }\n}\n",
         "Invalid sysvar id '0' specified.\nUnable to blend effect map.\n"
         "At line 23, in the BLEND_EFFECT_MAP section.\n"},
        {"a line longer than any file holds",
         dofText(4, 2, records) + "INCLUDE {\n  FILE_NAME: " + std::string(ZtMaxTextLine, 'f') +
             "\n}\n",
         "Line longer than 4194304 characters: \"FILE_NAME: " + std::string(29, 'f') +
             "...\".\nAt line 21, in the INCLUDE section.\nUnable to read file.\n"},
    };
    for (const Case& c : cases)
        for (const char* name : {"walk.dof", "walk.dof.gz"}) {
            SCOPED_TRACE(std::string(c.name) + " in " + name);
            const std::string path = dir.file(name);
            // The stream picks plain or compressed output from the file name, so one loop produces
            // both kinds. The expected line numbers are the same for both because they count lines
            // of the decompressed text.
            ZtCompOFStream out(path.c_str());
            out << c.text;
            // The file has to be closed before it is read back, since closing completes the
            // output, and the result shows whether all of it was written.
            ASSERT_TRUE(out.close());
            ZaMapping doc;
            EXPECT_FALSE(doc.read(ZtStr(path.c_str()), false));
            EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                      c.messages + "Unable to read file '" + path + "'.\n");
            ZtGlobalErrorState.clear();
        }
}

// A file that gives no text to judge, read by path or from a stream: a read
// the system refuses at once or part way, compressed data cut short or
// damaged (a flipped byte shows in the text before the decoder finds it),
// an empty file. Its one report stands alone. The reader used to add seven
// lines to a refused read and "Error reading file." to an empty file, and
// to judge what a damaged file decoded to, blaming its text.
TEST_F(ZaMappingFile, AFileThatGivesNoTextIsReportedAlone_TheReaderJudgedIt) {
    vtest::TempDir dir;
    std::string records;
    // The sysvars come from remainders, so they stay between 0 and 6 and the declared count of 6
    // is exact. That leaves no warning to mix with the expected messages. The 4000 records make
    // the compressed file long enough for damage in its middle to fall within the data.
    for (int id = 1; id <= 4000; ++id)
        records += simpleRecord(id, id % 7, 0, id % 5, 0, 0, id % 3);
    const std::string large = dofText(6, 4000, records);
    const std::string empty = dir.file("empty.dof");
    vtest::writeFile(empty, "");
    const std::string emptyGz = vtest::writeCompressed(dir.file("empty.dof.gz"), "");
    const std::string cutGz = vtest::writeCompressed(dir.file("cut.dof.gz"), large);
    // Half of the compressed bytes remain, so decoding starts well and yields text before the data
    // runs out.
    vtest::cutFile(cutGz, vtest::readFile(cutGz).size() / 2);
    const std::string flippedGz = vtest::writeCompressed(dir.file("flipped.dof.gz"), large);
    vtest::flipBits(flippedGz, vtest::readFile(flippedGz).size() / 2, 0xff);
    // Two members split inside a record, the second one's header damaged:
    // the text ends in the record, which the reader blamed.
    std::string secondMember = vtest::gzipMember(large.substr(large.size() / 2));
    // A gzip member starts with the byte 0x1f. Changing its lowest bit gives 0x1e, which the
    // decoder does not accept as a header. The first member stays whole and decodes in full before
    // the damage is met.
    secondMember[0] ^= 0x01;
    const std::string partedGz = dir.file("parted.dof.gz");
    vtest::writeFile(partedGz, vtest::gzipMember(large.substr(0, large.size() / 2)) + secondMember);
    // A decoding command that the system refuses the read: gzip says why.
    const std::string refusedZ = dir.file("refused.dof.Z");
    // The link's name ends in .Z, so the file goes to the gzip command, while its target refuses
    // to be read. The failure then happens inside that command, and the expected messages carry
    // its own error text and its exit status.
    ASSERT_EQ(::symlink(kRefusesReads, refusedZ.c_str()), 0);
    const auto unableToRead = [](const std::string& path) {
        return "Unable to read \"" + path + "\".\n";
    };
    const struct {
        const char* what;
        std::string path;
        std::string messages;
    } cases[] = {
        {"refused at once", kRefusesReads, "Input/output error\n" + unableToRead(kRefusesReads)},
        {"empty", empty, "File \"" + empty + "\" is empty.\n"},
        {"empty when decompressed", emptyGz, "File \"" + emptyGz + "\" is empty.\n"},
        {"gzip cut short", cutGz,
         "Decompression failed: unexpected end of file.\n" + unableToRead(cutGz)},
        {"gzip with a flipped byte", flippedGz,
         "Decompression failed: incorrect data check.\n" + unableToRead(flippedGz)},
        {"gzip whose second member's header is damaged", partedGz,
         "Decompression failed: incorrect header check.\n" + unableToRead(partedGz)},
        {"compress, refused at once", refusedZ,
         "gzip: stdin: Input/output error\nThe command 'gzip' failed with exit status 1.\n" +
             unableToRead(refusedZ)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZtGlobalErrorState.clear();
        ZaMapping doc;
        EXPECT_FALSE(doc.read(ZtStr(c.path.c_str()), false));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages);
    }

    // A stream whose file fails part way, in the header, the counts, a
    // record and the sections.
    const std::string sections = kTwoBodies + "INCLUDE {\n  FILE_NAME: a.dof\n}\n";
    // The cuts fall at four stages. 12 is inside the 25 characters of the id. 33 is just after the
    // sysvar count: 26 for the first line, 5 for the version, 2 for "9" and its line end. Nine
    // before the end of the records leaves the last factor as "-0", which still reads as a number.
    // Three before the end of the sections leaves the INCLUDE without its closing brace.
    for (const size_t cut : {size_t(12), size_t(33), kTwoBodies.size() - 9, sections.size() - 3}) {
        SCOPED_TRACE(cut);
        ZtGlobalErrorState.clear();
        // The stream hands out the text up to the cut and then fails, putting its report into the
        // global error state. The reader has to notice that report and add nothing, although the
        // text it received looks like a file that ends too early.
        vtest::ReadFailsAfter in(sections.substr(0, cut), "walk.dof", &ZtGlobalErrorState);
        ZaMapping doc;
        doc.read(in, false);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                  "Connection reset by peer\n" + unableToRead("walk.dof"));
    }
    ZtGlobalErrorState.clear();
}

// The editor shows a refused file's messages as the error state reports
// them; the whole report is compared.
TEST_F(ZaMappingFile, ReportOfARefusedFile) {
    ZaMapping doc;
    std::istringstream in("Zelk Graphic Mapping File\nv2.0\n0\n0\n");
    doc.read(in, false);
    std::ostringstream report;
    EXPECT_TRUE(ZtGlobalErrorState.reportTo(report));
    // The report lists the messages in the opposite order to messagesOf: the outermost comes
    // first, after "ERROR: ", and the causes follow, indented beneath it.
    EXPECT_EQ(report.str(),
              "\n\nERROR: Unable to read file.\n"
              "       Invalid datafile.\n"
              "       Unable to validate datafile header.\n"
              "       Unsupported datafile version 2.00.  Application uses version 1.00.\n"
              "\n");
    // Reporting also empties the state, so the same messages are not shown a second time.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

// "Error reading number of variables", "... number of bodies" and "Error
// reading body id" carried a line end of their own: the error box showed
// an empty line under them and standard error an indented blank line.
TEST_F(ZaMappingFile, ReadErrorsReportNoBlankLine_TheCountsAndTheBodyIdEndedInALineEnd) {
    const struct {
        std::string text, first;  // the first cause
    } cases[] = {
        {"Zelk Graphic Mapping File\nv1.0\nmany\n", "Error reading number of variables"},
        {"Zelk Graphic Mapping File\nv1.0\n4\nmany\n", "Error reading number of bodies"},
        {dofText(4, 2, simpleRecord(5, 1, 0, 0, 0, 0, 0) + "x\n"), "Error reading body id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ZaMapping doc;
        std::istringstream in(c.text);
        doc.read(in, false);
        // The messages are checked one by one as well as in the report, because a line end inside
        // a message would reach any place that shows the message by itself.
        for (const ZtErrorMessage* m = ZtGlobalErrorState.message(); m; m = m->next())
            EXPECT_EQ(std::string(m->text().chars()).find('\n'), std::string::npos)
                << m->text().chars();
        std::ostringstream report;
        EXPECT_TRUE(ZtGlobalErrorState.reportTo(report));
        // The report opens and closes with empty lines; between them
        // every line says something.
        const std::string said = report.str();
        EXPECT_NE(said.find(c.first + "\n"), std::string::npos) << said;
        // The report begins with two line ends and closes with one empty line. Taking the text
        // from position 2 with three characters fewer removes exactly these, and the last message
        // keeps its own line end, so getline does not yield an empty line that belongs to the
        // frame.
        std::istringstream lines(said.substr(2, said.size() - 3));
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << said;
    }
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(ZaMappingFile, SaveReplacesTheFileKeepingItsPermissions) {
    vtest::TempDir dir;
    const std::string path = dir.file("walk.dof");
    vtest::writeFile(path, "old\n");
    // The mode is set explicitly because the one given to a new file depends on the process's
    // umask. With 0640 in place, a save that merely created a new file would be likely to show a
    // different mode.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ZaMapping doc;
    readInto(doc, kTwoBodies);
    doc.write(path.c_str());
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(vtest::readFile(path), kTwoBodies);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits together with set-user, set-group and sticky, and drops
    // the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The listing has to hold the one file and nothing else, so any helper file used during the
    // save must be gone once it has finished.
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"walk.dof"});
}

TEST_F(ZaMappingFile, SaveThatFailsPartWayKeepsTheOldFile) {
    vtest::TempDir dir;
    const std::string path = dir.file("walk.dof");
    const std::string old = "the user's file\n";
    vtest::writeFile(path, old);

    // Far more text than the file-size limit lets through.
    std::string records;
    // Each record takes eight lines of at least two bytes, so 400 of them come to 6400 bytes or
    // more. That is above the limit of 4096, and the write fails after some of the text has
    // already gone out.
    for (int id = 1; id <= 400; ++id)
        records += simpleRecord(id, id, 0, 0, 0, 0, 0);
    ZaMapping doc;
    readInto(doc, dofText(400, 400, records));

    // The limit and the ignored signal apply to a whole process, and a lowered hard limit cannot
    // in general be raised again. The save therefore runs in a child, and the files are examined
    // afterwards by the parent, which has no such limit.
    vtest::ChildResult r = vtest::runInChild([&] {
        // By default the system ends a process that exceeds its file-size limit with this signal.
        // When it is ignored the write call returns an error instead, which is the path the test
        // is after.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        ZtGlobalErrorState.clear();
        doc.write(path.c_str());
        std::string m = messagesOf(ZtGlobalErrorState);
        std::fputs(m.c_str(), stdout);
        // The exit code tells the outcomes apart: 0 when the save reported an error as expected, 1
        // when it reported none, and 2 when the limit could not be set and the test proved
        // nothing. The messages travel through standard output because the parent does not see the
        // child's error state.
        return ZtGlobalErrorState.isError() ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Unable to write '" + path + "'.\n"), std::string::npos) << r.output;
    EXPECT_EQ(vtest::readFile(path), old);
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"walk.dof"});
}

// The writer does not create directories. The message names the missing parent as the cause and
// then the file, and the listing of the outer directory must stay empty, which rules out both a
// new directory and a stray file.
TEST_F(ZaMappingFile, SaveIntoAMissingDirectoryCreatesNothing) {
    vtest::TempDir dir;
    const std::string missingDir = dir.file("missing");
    const std::string path = missingDir + "/walk.dof";
    ZaMapping doc;
    readInto(doc, kTwoBodies);
    doc.write(path.c_str());
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Parent directory \"" + missingDir +
                                                  "\" does not exist.\nFile \"" + path +
                                                  "\" is unwritable.\n");
    EXPECT_TRUE(vtest::listDirectory(dir.path()).empty());
}

TEST_F(ZaMappingFile, SaveCompressedReadsBackEqual) {
    vtest::TempDir dir;
    const std::string path = dir.file("walk.dof.gz");
    ZaMapping doc;
    readInto(doc, kTwoBodies);
    doc.write(path.c_str());
    ASSERT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    const std::string bytes = vtest::readFile(path);
    ASSERT_GE(bytes.size(), 2u);
    // 0x1f 0x8b are the first two bytes of gzip data. They are checked directly because reading
    // the file back would also succeed if the writer had ignored the name and saved plain text.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);

    ZaMapping back;
    EXPECT_TRUE(back.read(ZtStr(path.c_str()), false)) << messagesOf(ZtGlobalErrorState);
    EXPECT_TRUE(back == doc);
    // The plain name finds the compressed twin.
    ZaMapping twin;
    // No file named walk.dof exists in the directory, so the read can succeed only by going over
    // to walk.dof.gz.
    EXPECT_TRUE(twin.read(ZtStr(dir.file("walk.dof").c_str()), false));
    EXPECT_TRUE(twin == doc);
}

TEST_F(ZaMappingFile, ABodyMapThatCannotBeWrittenFailsTheSave) {
    vtest::TempDir dir;
    const std::string path = dir.file("walk.dof");
    vtest::writeFile(path, "old\n");
    ZaMapping doc;
    readInto(doc, kTwoBodies);
    // A body map built without its TZ cannot be written as a record.
    ZaUnlockedBodyMap partial;
    partial.bodyId = 4;
    // Code 3, TZ, is missing from the list. A record has to name all six transforms, so this map
    // has no valid text. The document accepts the copy all the same, which leaves the writer as
    // the place where the problem shows.
    for (int code : {1, 2, 6, 5, 4})
        partial.appendSimple(code, 0);
    ASSERT_TRUE(doc.addBodyMapCopy(partial));
    doc.write(path.c_str());
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    EXPECT_NE(messagesOf(ZtGlobalErrorState).find("Unable to write '" + path + "'.\n"),
              std::string::npos);
    // The failure arises while the document is being written, and the earlier content has to
    // survive just as it does when the disk refuses the data.
    EXPECT_EQ(vtest::readFile(path), "old\n");
}

// A slider name read from a SLIDERS line that the writer would put at the
// start of its own line, where '}' closes the block and '#' makes a comment,
// does not read back, nor does a group or file name that ends in '{' and so
// opens a nested block; nor does what the reader refuses or changes (a group
// name with a blank, a slider twice in one group, a file name with a blank at
// an end or a $NAME, an id beyond the reader's limits): the save is refused
// before anything is written instead of leaving a file that fails to open or
// silently loses sliders.
TEST_F(ZaMappingFile, NamesThatWouldNotReadBackAreRefusedByTheWriter) {
    // Sliders are read as pairs of words, not line by line, so one line can hold two of them. The
    // "}" closes the block just when it starts a line. Here it stands in the middle and becomes
    // part of the name "}frown", which shows how such a name can get into a document.
    const std::string sections =
        "BLEND_EFFECT_MAP {\n  SLIDER_GROUP: face\n  SLIDERS {\n    smile 2 }frown 3\n  }\n}\n";
    ZaMapping read;
    readInto(read, kTwoBodies + sections);
    ASSERT_EQ(read.blendEffectMaps.at(0).sliders.size(), 2u);
    EXPECT_EQ(read.blendEffectMaps[0].sliders[1].slider, "}frown");

    struct Case {
        const char* name;
        // Makes one change to a good document. It is a plain function pointer, so the lambdas in
        // the table cannot capture anything and work on the document they are given.
        void (*spoil)(ZaMapping&);
        const char* message;
    };
    // The expected text quotes the offending value. Control characters such as tab, vertical tab
    // and form feed appear as \x09, \x0b and \x0c, while a line end is put in as it is. The limits
    // differ by place: a simple transform may have sysvar 0, which means undriven, but a
    // combination term, a material map and a slider need at least 1.
    const Case cases[] = {
        {"slider closing its block",
         [](ZaMapping& d) { d.blendEffectMaps[0].sliders[1].slider = "}frown"; },
         "Unable to write slider \"}frown\" of slider group \"face\": it would not read back.\n"},
        {"slider read as a comment",
         [](ZaMapping& d) { d.blendEffectMaps[0].sliders[0].slider = "#smile"; },
         "Unable to write slider \"#smile\" of slider group \"face\": it would not read back.\n"},
        {"group over two lines", [](ZaMapping& d) { d.blendEffectMaps[0].sliderGroup = "fa\nce"; },
         "Unable to write slider group \"fa\nce\": it would not read back.\n"},
        {"include joined to the next line",
         [](ZaMapping& d) { d.addInclude("/x/hand.dof\\", 0, -1); },
         "Unable to write the include of \"/x/hand.dof\\\": it would not read back.\n"},
        {"include opening a nested block", [](ZaMapping& d) { d.addInclude("/x/hand {", 0, -1); },
         "Unable to write the include of \"/x/hand {\": it would not read back.\n"},
        // What the reader refuses or changes.
        {"group name with a blank",
         [](ZaMapping& d) { d.blendEffectMaps[0].sliderGroup = "my face"; },
         "Unable to write slider group \"my face\": it would not read back.\n"},
        {"group name with a tab",
         [](ZaMapping& d) { d.blendEffectMaps[0].sliderGroup = "my\tface"; },
         "Unable to write slider group \"my\\x09face\": it would not read back.\n"},
        {"slider name with a vertical tab, read as two words",
         [](ZaMapping& d) { d.blendEffectMaps[0].sliders[0].slider = "sm\vile"; },
         "Unable to write slider \"sm\\x0bile\" of slider group \"face\": it would not read back.\n"},
        {"group name ending in a form feed, which the reader strips",
         [](ZaMapping& d) { d.blendEffectMaps[0].sliderGroup = "face\f"; },
         "Unable to write slider group \"face\\x0c\": it would not read back.\n"},
        {"slider twice in one group",
         [](ZaMapping& d) { d.blendEffectMaps[0].sliders[1].slider = "smile"; },
         "Unable to write slider group \"face\": slider \"smile\" appears more than once.\n"},
        {"include with a trailing blank", [](ZaMapping& d) { d.addInclude("/x/hand.dof ", 0, -1); },
         "Unable to write the include of \"/x/hand.dof \": it would not read back.\n"},
        {"include with a leading blank", [](ZaMapping& d) { d.addInclude("\t/x/hand.dof", 0, -1); },
         "Unable to write the include of \"\\x09/x/hand.dof\": it would not read back.\n"},
        {"include naming a variable",
         [](ZaMapping& d) {
             ::setenv("VARKO_WRITER_TEST_DIR", "/elsewhere", 1);
             // The variable is set beforehand so that it has a value to expand to. Reading such a
             // line would then turn the name into /x//elsewhere/hand.dof, not the path the
             // document holds, and so the writer refuses it.
             d.addInclude("/x/$VARKO_WRITER_TEST_DIR/hand.dof", 0, -1);
         },
         "Unable to write the include of \"/x/$VARKO_WRITER_TEST_DIR/hand.dof\": it would not read "
         "back.\n"},
        {"body id above the limit", [](ZaMapping& d) { d.bodyMap(3)->bodyId = ZaMaxBodyId + 1; },
         "Unable to write the body map of body id 1000001: body ids run from 0 to 1000000.\n"},
        {"negative body id", [](ZaMapping& d) { d.bodyMap(3)->bodyId = -1; },
         "Unable to write the body map of body id -1: body ids run from 0 to 1000000.\n"},
        {"sysvar id above the limit",
         [](ZaMapping& d) { d.bodyMap(3)->items[0]->setSysVarId(ZaMaxSysVarId + 1); },
         "Unable to write sysvar id 1000001 of body id 3: sysvar ids run from 0 to 1000000.\n"},
        {"negative sysvar id, read as a combination",
         [](ZaMapping& d) { d.bodyMap(3)->items[0]->setSysVarId(-2); },
         "Unable to write sysvar id -2 of body id 3: sysvar ids run from 0 to 1000000.\n"},
        {"combination term with sysvar id 0",
         [](ZaMapping& d) { d.bodyMap(7)->items[5]->combination().sysVarIds.items[0] = 0; },
         "Unable to write the combination term with sysvar id 0 of body id 7: sysvar ids in "
         "combinations run from 1 to 1000000.\n"},
        {"combination term above the limit",
         [](ZaMapping& d) {
             // The combination is the last item of body 7, whose order is 6 1 2 3 5 4, so code 4
             // stands at index 5. Its ids are 4 and 9, and this changes the second; the case
             // before changes the first.
             d.bodyMap(7)->items[5]->combination().sysVarIds.items[1] = ZaMaxSysVarId + 1;
         },
         "Unable to write the combination term with sysvar id 1000001 of body id 7: sysvar ids in "
         "combinations run from 1 to 1000000.\n"},
        {"material id 0",
         [](ZaMapping& d) {
             d.materialTextureIndexMaps.append({0, 3});
         },
         "Unable to write the texture index map of material 0 to sysvar 3: material ids start at "
         "1, sysvar ids run from 1 to 1000000.\n"},
        {"material map to sysvar 0",
         [](ZaMapping& d) {
             d.materialTextureIndexMaps.append({2, 0});
         },
         "Unable to write the texture index map of material 2 to sysvar 0: material ids start at "
         "1, sysvar ids run from 1 to 1000000.\n"},
        {"material map above the limit",
         [](ZaMapping& d) {
             d.materialTextureIndexMaps.append({2, ZaMaxSysVarId + 1});
         },
         "Unable to write the texture index map of material 2 to sysvar 1000001: material ids "
         "start at 1, sysvar ids run from 1 to 1000000.\n"},
        {"slider with sysvar id 0",
         [](ZaMapping& d) { d.blendEffectMaps[0].sliders[0].sysVarId = 0; },
         "Unable to write slider \"smile\" of slider group \"face\": sysvar ids run from 1 to "
         "1000000.\n"},
        {"slider above the limit",
         [](ZaMapping& d) { d.blendEffectMaps[0].sliders[0].sysVarId = ZaMaxSysVarId + 1; },
         "Unable to write slider \"smile\" of slider group \"face\": sysvar ids run from 1 to "
         "1000000.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZtGlobalErrorState.clear();
        ZaMapping doc;
        readInto(doc, kTwoBodies + sections);
        // The slider read as "}frown" gets an ordinary name first, since the document could not be
        // written otherwise. The write that follows proves that the starting point is good, so the
        // later refusal is due to the one change made by the case.
        doc.blendEffectMaps[0].sliders[1].slider = "frown";
        std::ostringstream fine;
        EXPECT_TRUE(doc.write(fine));
        c.spoil(doc);
        ZtGlobalErrorState.clear();
        std::ostringstream out;
        EXPECT_FALSE(doc.write(out));
        // Nothing at all may have reached the stream. Most of the changes concern parts that come
        // after the header in the text, so the document has to be checked as a whole before its
        // first line is put out.
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.message);
    }
    ::unsetenv("VARKO_WRITER_TEST_DIR");
    ZtGlobalErrorState.clear();
}

// The text of a document whose body maps come one at a time, as the
// editor's recovery file writes its tree without copying it whole: the
// same text as the document's own, its sections after the maps; a body
// map that would not read back, or fewer maps than the header declares,
// fail the text with the reason.
TEST_F(ZaMappingFile, BodyMapsGivenOneAtATimeWriteTheDocumentsText) {
    ZaMapping doc;
    const std::string text =
        kTwoBodies + "BLEND_EFFECT_MAP {\n  SLIDER_GROUP: face\n  SLIDERS {\n    smile 6\n  }\n}\n";
    readInto(doc, text);
    // The pointers refer to maps owned by the document, or to the local copy made below, so both
    // have to outlive the loop that uses them.
    std::vector<const ZaUnlockedBodyMap*> maps;
    for (ZaUnlockedBodyMap* map : doc.bodyMaps.items())
        maps.push_back(map);
    ZaUnlockedBodyMap unwritable = *maps[0];
    unwritable.bodyId = -4;
    const struct {
        const char* what;
        // The number of maps promised in the header. It is written before the first map is
        // fetched, so a wrong number can be noticed only when the maps run out.
        int declared;
        std::vector<const ZaUnlockedBodyMap*> given;
        std::string message;  // empty: the text is the document's
    } cases[] = {
        {"every map", 2, maps, ""},
        {"one map short",
         2,
         {maps[0]},
         "Unable to write the document: it has 1 body maps, not the 2 its header declares.\n"},
        {"a map that would not read back",
         2,
         {maps[0], &unwritable},
         "Unable to write the body map of body id -4: body ids run from 0 to 1000000.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This document holds the sections and no body maps. That is why the sysvar count and the
        // number of maps are passed in: it could not work them out from its own content.
        ZaMapping sections;
        sections.blendEffectMaps = doc.blendEffectMaps;
        std::ostringstream out;
        size_t next = 0;
        const bool written =
            sections.writeWithBodyMaps(out, doc.numSysVars, c.declared, [&](ZaExtBodyMap& map) {
                // Returning false ends the sequence. With two maps declared and one given, the
                // second call ends it early, and the writer reports 1 map against 2.
                if (next == c.given.size())
                    return false;
                // The assignment goes through the base type, so it fills the part that a plain
                // body map has and leaves whatever the derived type adds. The source stays
                // untouched, and the index moves on for the next call.
                static_cast<ZaUnlockedBodyMap&>(map) = *c.given[next++];
                return true;
            });
        EXPECT_EQ(written, c.message.empty());
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.message);
        ZtGlobalErrorState.clear();
        if (c.message.empty()) {
            // The text is compared just for the case that succeeds. A map that is refused may come
            // after others have already been written, so after a failure the stream's content is
            // not a document and the caller has to go by the returned value.
            EXPECT_EQ(out.str(), text);
        }
    }
}
