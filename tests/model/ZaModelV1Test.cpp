// Model files read into a body-level model and written from one: every
// version-1 record read and written back byte for byte, record errors with
// their context, version gates, header messages of both generations, hostile
// ids and parents, reading by path (compressed and damaged files) and saving
// that never loses the old file.
#include "model/ZaModel.h"

#include "base/ZtErrorState.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using vtest::messagesOf;

using ZaModelV1Test = vtest::ModelTest;

const std::string kFixture = "model/every-record.v1.mdl";

std::string header(const char* version = "1.30") {
    return std::string("Zelk Graphic Model File\nv") + version + "\n";
}

// A body record as a file holds it (the letter's line, then the fields).
std::string v1BodyRecord(const std::string& name, int id, int parentId) {
    return "X\n " + name + "\n " + std::to_string(id) + "\n parent\n " + std::to_string(parentId) +
           "\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n";
}

// Reads the text with ZaModel::read from a string stream, which knows no
// lines; the messages (then cleared) in *messages.
bool readText(ZaModel& model, const std::string& text, std::string* messages) {
    std::istringstream in(text);
    bool ok = model.read(in, ".");
    *messages = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return ok;
}

// The same, the text handed out as a file hands it out, its lines counted:
// a failed read says where it stopped.
bool readTextAsFile(ZaModel& model, const std::string& text, std::string* messages) {
    vtest::TextStream in(text);
    bool ok = model.read(in, ".");
    *messages = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return ok;
}

std::string writtenV1(const ZaModel& model) {
    std::ostringstream os;
    EXPECT_TRUE(model.writeV1(os)) << messagesOf(ZtGlobalErrorState);
    return os.str();
}

// What a failed record adds to the newest message.
std::string context(const std::string& record) {
    return "\n\nThe last successfully read object was:\n" + record;
}

std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST_F(ZaModelV1Test, EveryRecordIsReadAndWrittenBackByteForByte) {
    const std::string path = vtest::dataPath(kFixture);
    const std::string file = vtest::readFile(path);
    ZaModel model;
    ASSERT_TRUE(model.read(path.c_str())) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
    EXPECT_EQ(model.version, 1.3f);

    // Bodies stored by id and linked: 4 hangs from 0, 2 and 3 from 4.
    ASSERT_EQ(model.bodies.size(), 5u);
    EXPECT_EQ(model.bodies[1], nullptr);
    EXPECT_EQ(model.body(0)->name(), "ReferenceSystemZero");
    EXPECT_EQ(vtest::childIds(model.body(0)), "4");
    EXPECT_EQ(vtest::childIds(model.body(4)), "23");
    EXPECT_EQ(model.body(2)->parent(), model.body(4));
    EXPECT_EQ(model.body(3)->name(), "left_leg");

    // Every kind, in the model and in its body's list.
    EXPECT_EQ(model.materials.count(), 3);
    EXPECT_EQ(model.lightingModels.count(), 1);
    EXPECT_EQ(model.lights.count(), 1);
    ASSERT_EQ(model.bones.size(), 1u);
    EXPECT_EQ(model.tmeshes.size(), 1u);
    EXPECT_EQ(model.texturedTMeshes.size(), 1u);
    ASSERT_EQ(model.polygons.size(), 2u);
    EXPECT_EQ(model.polygons[0]->smooth, 0);
    EXPECT_EQ(model.polygons[1]->smooth, 1);
    ASSERT_EQ(model.texturedPolygons.size(), 2u);
    EXPECT_EQ(model.texturedPolygons[1]->smooth, 1);
    EXPECT_EQ(model.flexiblePolygons.size(), 1u);
    EXPECT_EQ(model.muscles.size(), 1u);
    EXPECT_EQ(model.body(2)->polygons.count(), 2);
    EXPECT_EQ(model.body(2)->bones.count(), 1);
    EXPECT_EQ(model.body(3)->texturedPolygons.count(), 2);
    EXPECT_EQ(model.body(3)->flexiblePolygons.count(), 1);
    EXPECT_EQ(model.body(4)->tmeshes.count(), 1);
    EXPECT_EQ(model.body(4)->texturedTMeshes.count(), 1);

    EXPECT_EQ(writtenV1(model), file);

    // The same file from a stream, and written as the reader leaves it.
    ZaModel fromStream;
    std::istringstream in(file);
    ASSERT_TRUE(fromStream.read(in, "."));
    EXPECT_EQ(writtenV1(fromStream), file);
}

// A number no float holds as a finite value fails its record, in every
// record kind of the fixture (it was once read as an infinity). Every 1 of
// the fixture in turn becomes 1e39: each such file is refused.
TEST_F(ZaModelV1Test, NumbersBeyondTheFloatRangeAreRefused) {
    const std::string file = vtest::readFile(vtest::dataPath(kFixture));
    int refused = 0;
    for (size_t at = file.find("1.000000"); at != std::string::npos;
         at = file.find("1.000000", at + 1)) {
        std::string huge = file;
        huge.replace(at, 8, "1e39");
        ZaModel model;
        std::string messages;
        EXPECT_FALSE(readTextAsFile(model, huge, &messages)) << huge.substr(0, at + 4);
        EXPECT_NE(messages.find("\nAt line "), std::string::npos) << messages;
        EXPECT_TRUE(model.isEmpty());
        ++refused;
    }
    EXPECT_GT(refused, 10);
    ZaModel model;
    std::string messages;
    EXPECT_FALSE(readTextAsFile(
        model, header() + "X\n hips\n 1\n parent\n 0\n1 0 0\n0 1 0\n0 0 1e39\n0 0 0\n", &messages));
    EXPECT_EQ(messages,
              "Unable to read matrix.\nUnable to read body data.\n"
              "Unable to read first object from file.\nAt line 10.\n");
}

// A number that is not finite, which only computation makes, is not
// written: the record that holds it fails and the old file stays.
TEST_F(ZaModelV1Test, NumbersThatAreNotFiniteAreNotWritten) {
    vtest::TempDir dir;
    const std::string path = dir.file("model.mdl");
    vtest::writeFile(path, "the old file\n");
    ZaModel model;
    vtest::buildSmallModel(model);
    ZtCoordSystem m = model.body(1)->coordSystem();
    m.s[12] = std::numeric_limits<float>::infinity();
    model.body(1)->setCoordSystem(m);
    EXPECT_FALSE(model.writeV1(path.c_str()));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "A number that is not finite cannot be written.\n"
              "Unable to write transformation row 4.\nUnable to write body.\n"
              "Unable to write '" +
                  path + "'.\n");
    ZtGlobalErrorState.clear();
    EXPECT_EQ(vtest::readFile(path), "the old file\n");
}

TEST_F(ZaModelV1Test, CommentsPrefixesBlanksAndOrderAreReadAsTheWriterWouldWriteThem) {
    const std::string file = vtest::readFile(vtest::dataPath(kFixture));
    std::string text = file;
    text = replacedOnce(text, "File\nv1.30\n", "File, made by hand\nv1.30\n# a comment\n");
    text =
        replacedOnce(text, "   X\n right_leg", "X ignored up to the end of the line\n right leg ");
    text = replacedOnce(text, "SF   2", "S\nF   2");
    text = replacedOnce(text, "SP   3", "S P 3");
    // A comment of 80 characters, its line end the last of them.
    text = replacedOnce(text, "M   2  bone\n", "#" + std::string(79, '-') + "\nM 2 bone\n");
    // A body may come after the records of other bodies that name it as
    // parent, and the parents may come later in the file.
    const size_t bodies = text.find("   X\n hips");
    const size_t hipsEnd = text.find("X ignored");
    const std::string hips = text.substr(bodies, hipsEnd - bodies);
    text.erase(bodies, hips.size());
    text = replacedOnce(text, "M   1  skin", hips + "M   1  skin");

    ZaModel model;
    std::string messages;
    ASSERT_TRUE(readText(model, text, &messages)) << messages;
    EXPECT_EQ(messages, "");
    EXPECT_EQ(model.body(2)->name(), "right_leg");
    EXPECT_EQ(writtenV1(model), file);
}

TEST_F(ZaModelV1Test, EdgesOfTheRecordStream) {
    ZaModel model;
    std::string messages;
    // Header only: body 0 alone.
    ASSERT_TRUE(readText(model, header(), &messages)) << messages;
    ASSERT_EQ(model.bodies.size(), 1u);
    EXPECT_EQ(model.body(0)->name(), "ReferenceSystemZero");
    EXPECT_EQ(model.body(0)->parentId(), -1);
    EXPECT_EQ(writtenV1(model), header());

    // The body array ends at the largest id.
    ASSERT_TRUE(readText(model, header() + v1BodyRecord("far", 120, 0), &messages)) << messages;
    EXPECT_EQ(model.bodies.size(), 121u);
    EXPECT_EQ(model.numBodies(), 1);

    // A stream that breaks (not its end) stops the read at once.
    struct BreakingBuf : std::streambuf {
        std::string text = header() + "# comment\n";
        bool given = false;
        int_type underflow() override {
            if (given)
                throw std::runtime_error("device lost");
            given = true;
            setg(&text[0], &text[0], &text[0] + text.size());
            return traits_type::to_int_type(text[0]);
        }
    } breaking;
    std::istream broken(&breaking);
    EXPECT_FALSE(model.read(broken, "."));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Error reading file.\n");
    EXPECT_TRUE(model.isEmpty());
    ZtGlobalErrorState.clear();

    // "ST" is a triangle mesh: the prefix does nothing to it.
    const std::string mesh = header() + v1BodyRecord("a", 1, 0) + "M 1 m\n0\nST 1 1 0\n";
    ASSERT_TRUE(readText(model, mesh, &messages)) << messages;
    EXPECT_EQ(model.tmeshes.size(), 1u);
}

TEST_F(ZaModelV1Test, RecordErrorsWithTheirContext) {
    const std::string body1 = v1BodyRecord("hips", 1, 0);
    const std::string material = "M 1 skin\n0\n";
    const std::string start = header() + body1 + material;
    const std::string materialWritten = "M   1  skin\n0\n";
    const std::string triangle = "1 1 3\n0 0 0 -1\n1 0 0 -1\n1 1 0 -1\n";
    const std::string texturedCorners = " 0 0 0 0 0 -1 1 0 1 0 0 -1 1 1 1 1 0 -1\n";
    const struct {
        int line;  // where the reader stopped or the record ran out, or of the id it refused
        std::string text;
        std::string messages;
    } cases[] = {
        // The first record.
        {3, header() + "Q", "Unknown object type 'Q'.\nUnable to read first object from file.\n"},
        {5, header() + "X\n hips\n x\n",
         "Unable to read id.\nUnable to read body data.\n"
         "Unable to read first object from file.\n"},
        {3, header() + "F" + triangle,
         "Polygon has an undefined body id (1).\n"
         "Unable to read first object from file.\n"},
        // A later record: the one before it as the writer writes it; a body
        // record is cut after five lines.
        {12, header() + body1 + "Q",
         "Unknown object type 'Q'." +
             context("   X\n hips\n 1\n <NOT_YET_ASSIGNED>\n 0\n"
                     "(subsequent lines omitted)\n") +
             "\n"},
        {14, start + "F 2 1 3 0 0 0 -1 1 0 0 -1 1 1 0 -1\n",
         "Polygon has an undefined body id (2)." + context(materialWritten) + "\n"},
        {14, start + "F 1 2 3 0 0 0 -1 1 0 0 -1 1 1 0 -1\n",
         "Polygon has an undefined material id (2)." + context(materialWritten) + "\n"},
        {18, start + "F" + triangle + "F 1 1 2 0 0 0 -1\n",
         "Unable to read x,y and z.\nUnable to read vertex.\nUnable to read polygon data." +
             context("F   1   1   3\n0.000000   0.000000   0.000000   -1\n"
                     "1.000000   0.000000   0.000000   -1\n1.000000   1.000000   0.000000   -1\n") +
             "\n"},
        {14, start + "F 1 1 3 0 0 0 -1 1 0 0 -1 1 1 0 3 0.5 7 -1\n",
         "Polygon has a flex2 vertex effect that references an undefined body. (7)" +
             context(materialWritten) + "\n"},
        {14, start + "B 2 1 0 0 0 1 1 1\n",
         "Bone has an unspecified body id (2)." + context(materialWritten) + "\n"},
        {14, start + "B 1 3 0 0 0 1 1 1\n",
         "Bone of body id (1) uses an unspecified material id (3)." + context(materialWritten) +
             "\n"},
        {14, start + "B 1 1 0 0 0 1 1\n",
         "Unable to read second bone coordinate.\nUnable to read bone data." +
             context(materialWritten) + "\n"},
        {14, start + "P 9 1 3" + texturedCorners,
         "Textured Polygon has an undefined body id (9)." + context(materialWritten) + "\n"},
        {14, start + "P 1 9 3" + texturedCorners,
         "Textured Polygon has an undefined material id (9)." + context(materialWritten) + "\n"},
        {14, start + "f 9 1 0 0\n",
         "Flexible Polygon has an undefined body id (9)." + context(materialWritten) + "\n"},
        {14, start + "f 1 9 0 0\n",
         "Flexible Polygon has an undefined material id (9)." + context(materialWritten) + "\n"},
        {14, start + "T 9 1 0\n",
         "Triangle mesh has an undefined body id (9)." + context(materialWritten) + "\n"},
        {14, start + "T 1 9 0\n",
         "Triangle mesh has an undefined material id (9)." + context(materialWritten) + "\n"},
        {14, start + "t 9 1 0\n",
         "Textured triangle mesh has an undefined body id (9)." + context(materialWritten) + "\n"},
        {14, start + "t 1 9 0\n",
         "Textured triangle mesh has an undefined material id (9)." + context(materialWritten) +
             "\n"},
        {14, start + "M 1 again\n0\n",
         "Duplicate material id 1." + context(materialWritten) + "\n"},
        {15, start + "M 2 x\n9\n",
         "Unknown material attribute 9.\nUnable to read material data." + context(materialWritten) +
             "\n"},
        {14, start + "G 1 x\n",
         "Unable to read lighting model on/off status.\n"
         "Unable to read lighting model data." +
             context(materialWritten) + "\n"},
        {14, start + "I x\n",
         "Unable to read light id.\nUnable to read light data." + context(materialWritten) + "\n"},
        {14, start + "m x\n",
         "Unable to read material id for muscle data.\nUnable to read muscle data." +
             context(materialWritten) + "\n"},
        {16, start + v1BodyRecord("again", 1, 0),
         "Duplicate body id 1." + context(materialWritten) + "\n"},
        {16, start + v1BodyRecord("zero", 0, -1),
         "Duplicate body id 0." + context(materialWritten) + "\n"},
        // The records that leave nothing to show: a comment and "V", whose
        // rest is read as the next record.
        {15, start + "# note\nQ", "Unknown object type 'Q'." + context("") + "\n"},
        {14, start + "V 1 2\n", "Unknown object type '1'." + context("") + "\n"},
        // Only the first 80 characters of a comment are skipped.
        {14, start + "#" + std::string(80, '-') + "Q\n",
         "Unknown object type 'Q'." + context("") + "\n"},
    };
    for (const auto& c : cases) {
        ZaModel model;
        std::string messages;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readTextAsFile(model, c.text, &messages)) << c.text;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(messages, c.messages + "At line " + std::to_string(c.line) + ".\n") << c.text;
        EXPECT_TRUE(model.isEmpty()) << c.text;
        EXPECT_EQ(err, c.text.find("V 1") != std::string::npos ? "Unsupported Obj type 'V'\n" : "")
            << c.text;
    }
}

// A read refused for one damaged character of the fixture names the line
// of the damage in every kind of record: a number that cannot be read, a
// number missing, and an id refused once its record was read (the line of
// the id), or once the whole file was read (a parent id, a loop). In
// memory and from a stream that has passed the text alike (which named
// the line where it stopped for the cases that look at a record again).
TEST_F(ZaModelV1Test, ARefusalNamesTheDamagedLine) {
    const std::string file = vtest::readFile(vtest::dataPath(kFixture));
    struct Case {
        int line;
        const char* from;
        const char* to;
        const char* cause;  // the first message
    };
    const Case cases[] = {
        {14, "2", "4", "Duplicate body id 4."},
        {18, "1.000000", "*.000000", "Unable to read matrix."},
        {31, "0.600000", "*.600000", "Unable to read material diffuse attribute."},
        {34, "2", "1", "Duplicate material id 1."},
        {41, "1 \"", "x \"", "Unable to read texture data type."},
        {47, "1.000000", "*.000000", "Unable to read lighting model local viewer attribute."},
        {52, "1.000000", "*.000000", "Unable to read light position attribute."},
        {54, "2  2", "2  3", "Bone of body id (2) uses an unspecified material id (3)."},
        {55, "-1.000000", "-*.000000", "Unable to read second bone coordinate."},
        {56, "4  1", "5  1", "Triangle mesh has an undefined body id (5)."},
        {58, "0.000000", "*.000000", "Unable to read x,y and z."},
        {62, "2.000000", "*.000000", "Unable to read x,y and z."},
        {64, "2   1", "2   3", "Polygon has an undefined material id (3)."},
        {70, "2 0.25", "* 0.25", "Unable to read effect type."},
        {74, "1.000000", "*.000000", "Unable to read vertex."},
        {80, "3   2", "9   2", "Flexible Polygon has an undefined body id (9)."},
        {84, "2.000000", "*.000000", "Unable to read x,y and z."},
        {86, "3", "*", "Error reading body id for muscle."},
        {16, "4", "9", "Body 2 names the parent id 9, which is not a body of the model."},
        // A flex2 effect of a corner before the polygon's last one: the
        // corner's line (a stream named where the polygon ends).
        {65, "-1", "3 0.5 9 -1",
         "Polygon has a flex2 vertex effect that references an undefined body. (9)"},
        // A record that runs out of numbers at the next record: its short
        // line, or its count when it holds whole corners but fewer (too
        // few, and its last corners are read as records). They named the
        // line where the reading stopped.
        {55, "  0.000000", "", "Unable to read second bone coordinate."},
        {64, "3", "4", "Unable to read x,y and z."},
        {56, "3", "4", "Unable to read swap flag."},
        {56, "3", "2", "Unknown object type '0'."},
        // A loop of parent ids: the parent id of its body read first, which
        // names a body read after it. It named no line.
        {7, "0", "2",
         "Body 2 is its own ancestor: the parent ids of the model's bodies form a loop."},
    };
    for (const Case& c : cases) {
        const std::string text = vtest::damagedLine(file, c.line, c.from, c.to);
        for (bool inMemory : {false, true}) {
            ZaModel model;
            std::string messages;
            if (inMemory) {
                ZtISStream in(text.data(), text.size());
                EXPECT_FALSE(model.read(in, "."));
                messages = messagesOf(ZtGlobalErrorState);
                ZtGlobalErrorState.clear();
            } else {
                EXPECT_FALSE(readTextAsFile(model, text, &messages)) << c.line;
            }
            EXPECT_EQ(messages.substr(0, messages.find('\n')), c.cause) << c.line;
            const size_t last = messages.rfind('\n', messages.size() - 2);
            EXPECT_EQ(messages.substr(last + 1), "At line " + std::to_string(c.line) + ".\n")
                << c.line << (inMemory ? " in memory\n" : "\n") << messages;
        }
    }
}

// A flex2 effect toward a body the file does not define, in a corner of
// each kind of element record: refused as a polygon's is, the line of the
// corner's vertex named, nothing of the file kept, the record named by its
// kind as the record's other refusals name it. Only "F" and "SF" records
// were refused; the others took the effect without a word, and once
// refused, each was called a polygon.
TEST_F(ZaModelV1Test, AFlex2EffectTowardNoBodyIsRefusedNamingTheRecordsKind_AllWereCalledPolygons) {
    const std::string file = vtest::readFile(vtest::dataPath(kFixture));
    const struct {
        const char* record;
        int line;
        const char* from;
        const char* to;
        const char* kind;  // as the record's undefined body id names it
    } cases[] = {
        {"T", 57, "0.500000 3", "0.500000 99", "Triangle mesh"},
        {"t", 61, "-1", "3 0.5 99 -1", "Textured triangle mesh"},
        {"F", 67, "0.500000 3", "0.500000 99", "Polygon"},
        {"SF", 70, "-1", "3 0.5 99 -1", "Polygon"},
        {"P", 75, "-1", "3 0.5 99 -1", "Textured Polygon"},
        {"SP", 78, "-1", "3 0.5 99 -1", "Textured Polygon"},
        {"f", 84, "1.000000 4", "1.000000 99", "Flexible Polygon"},
    };
    for (const auto& c : cases) {
        const std::string text = vtest::damagedLine(file, c.line, c.from, c.to);
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(std::string(c.record) + (inMemory ? " in memory" : " from a stream"));
            ZaModel model;
            std::string messages;
            if (inMemory) {
                ZtISStream in(text.data(), text.size());
                EXPECT_FALSE(model.read(in, "."));
                messages = messagesOf(ZtGlobalErrorState);
                ZtGlobalErrorState.clear();
            } else {
                EXPECT_FALSE(readTextAsFile(model, text, &messages));
            }
            EXPECT_EQ(messages.substr(0, messages.find('\n')),
                      std::string(c.kind) +
                          " has a flex2 vertex effect that references an undefined body. (99)");
            const size_t last = messages.rfind('\n', messages.size() - 2);
            EXPECT_EQ(messages.substr(last + 1), "At line " + std::to_string(c.line) + ".\n")
                << messages;
            EXPECT_TRUE(model.isEmpty());
        }
    }
}

TEST_F(ZaModelV1Test, ContextOfEveryRecordKindIsItsWrittenText) {
    // After each record of the fixture, a record that fails shows it as
    // written, cut after five lines.
    const std::string file = vtest::readFile(vtest::dataPath(kFixture));
    const char* starts[] = {"M   4", "G   2", "I   1", "B  2", "T  4",  "t  4",
                            "F   2", "SF  ",  "P   3", "SP  ", "f   3", "m 2"};
    for (size_t i = 0; i < sizeof starts / sizeof *starts; ++i) {
        const size_t begin = file.find(starts[i]);
        ASSERT_NE(begin, std::string::npos) << starts[i];
        const size_t end =
            i + 1 < sizeof starts / sizeof *starts ? file.find(starts[i + 1]) : file.size();
        std::string record = file.substr(begin, end - begin);
        size_t cut = 0;
        for (int line = 0; line < 5 && cut < record.size(); ++line) {
            const size_t lineEnd = record.find('\n', cut);
            cut = lineEnd == std::string::npos ? record.size() : lineEnd + 1;
        }
        if (cut < record.size())
            record = record.substr(0, cut) + "(subsequent lines omitted)\n";
        // The bone writer keeps the stream's number format, which is fixed
        // notation only inside the model's writer.
        if (record.compare(0, 4, "B  2") == 0)
            record = "B  2  2\n0  0  0  0  -1  0\n";
        ZaModel model;
        std::string messages;
        EXPECT_FALSE(readText(model, file.substr(0, end) + "Q", &messages));
        EXPECT_EQ(messages, "Unknown object type 'Q'." + context(record) + "\n") << starts[i];
    }
}

TEST_F(ZaModelV1Test, VersionGates) {
    const std::string records = v1BodyRecord("a", 1, 0) + "M 1 m\n0\n";
    const std::string materialWritten = "M   1  m\n0\n";
    const std::string polygon = "P 1 1 3 0 0 0 0 0 -1 1 0 1 0 0 -1 1 1 1 1 0 -1\n",
                      mesh = "T 1 1 0\n", textured = "t 1 1 0\n";
    const struct {
        const char* version;
        std::string record;
        std::string messages;  // empty: read
    } cases[] = {
        {"1.00", polygon,
         "The datafile version (1.00) does not supporttextured polygons.  Support for textured "
         "polygons beganwith version 1.10." +
             context(materialWritten) + "\n"},
        {"1.05", polygon,
         "The datafile version (1.05) does not supporttextured polygons.  Support for textured "
         "polygons beganwith version 1.10." +
             context(materialWritten) + "\n"},
        {"1.10", polygon, ""},
        {"1.10", mesh,
         "The datafile version (1.10) does not supporttriangle meshes.  Support for triangle "
         "meshes beganwith version 1.20." +
             context(materialWritten) + "\n"},
        {"1.19", textured,
         "The datafile version (1.19) does not supporttextured triangle meshes.  Support for "
         "triangle meshes beganwith version 1.20." +
             context(materialWritten) + "\n"},
        {"1.20", mesh, ""},
        {"1.20", textured, ""},
        {"1.00", "M 2 t\n100 1 \"a.tif\" -1\n0\n",
         "The data file version (1.00) does not support textures. Support for textures began with "
         "version 1.10.\nUnable to read material data." +
             context(materialWritten) + "\n"},
    };
    for (const auto& c : cases) {
        ZaModel model;
        std::string messages;
        EXPECT_EQ(readText(model, header(c.version) + records + c.record, &messages),
                  c.messages.empty())
            << c.version << ' ' << c.record;
        EXPECT_EQ(messages, c.messages) << c.version << ' ' << c.record;
    }
}

TEST_F(ZaModelV1Test, HeaderMessagesOfBothGenerations) {
    const struct {
        std::string text;
        std::string messages;
    } cases[] = {
        {"Zelk Graphic\nv1.00\n", "Invalid datafile type.\n"},
        {"", "File is empty.\n"},
        {std::string(80, 'Z') + "\nv1.00\n", "Unable to read from file.\n"},
        {"Zelk Graphic Model File\n1.00\n", "Version identifier not found.\n"},
        {"Zelk Graphic Model File\nv\n", "Unable to read datafile version number.\n"},
        {"Zelk Graphic Model File\nv0.90\n",
         "Unsupported datafile version 0.90. Application supports versions 1.00 through 2.00.\n"},
        {"Zelk Graphic Model File\nv2.01\n",
         "Unsupported datafile version 2.01. Application supports versions 1.00 through 2.00.\n"},
    };
    for (const auto& c : cases) {
        ZaModel model;
        model.addReferenceBody();
        std::string messages;
        EXPECT_FALSE(readText(model, c.text, &messages));
        EXPECT_EQ(messages, c.messages + "File is not a valid Zelk Graphic Model File.\n")
            << c.text;
        EXPECT_TRUE(model.isEmpty());
    }

    // Version 2.00 goes to the keyword reader: its errors empty the model too.
    ZaModel model;
    std::string messages;
    ASSERT_TRUE(readText(model,
                         "Zelk Graphic Model File\nv2.00\nBODY {\n NAME: hips\n ID: 3\n"
                         " COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n }\n"
                         " PARENT_NAME: GLOBAL\n}\n",
                         &messages))
        << messages;
    EXPECT_EQ(model.version, 2.0f);
    ASSERT_NE(model.body(3), nullptr);
    EXPECT_EQ(model.body(3)->name(), "hips");
    EXPECT_FALSE(readText(model, "Zelk Graphic Model File\nv2.00\nNONSENSE\n", &messages));
    EXPECT_NE(messages, "");
    EXPECT_TRUE(model.isEmpty());
}

TEST_F(ZaModelV1Test, HostileIdsAndParentsAreRefused) {
    const std::string base = header() + v1BodyRecord("a", 1, 0) + "M 1 m\n0\n";
    const std::string materialWritten = "M   1  m\n0\n";
    const std::string cornersAt = " 0 0 0 -1 1 0 0 -1 1 1 0 -1\n";
    const struct {
        std::string text;
        std::string messages;
    } cases[] = {
        {base + v1BodyRecord("b", -1, 0),
         "Invalid body id -1: body ids cannot be negative." + context(materialWritten) + "\n"},
        {base + v1BodyRecord("b", INT_MAX, 0),
         "Invalid body id 2147483647: body ids cannot exceed 1000000." + context(materialWritten) +
             "\n"},
        {base + v1BodyRecord("b", 1000001, 0),
         "Invalid body id 1000001: body ids cannot exceed 1000000." + context(materialWritten) +
             "\n"},
        {base + v1BodyRecord("b", 0, -1), "Duplicate body id 0." + context(materialWritten) + "\n"},
        {base + v1BodyRecord("b", 1, 0), "Duplicate body id 1." + context(materialWritten) + "\n"},
        {base + v1BodyRecord("self", 2, 2),
         "Body 2 is its own ancestor: the parent ids of the model's bodies form a loop.\n"},
        {base + v1BodyRecord("b", 2, 3) + v1BodyRecord("c", 3, 2),
         "Body 2 is its own ancestor: the parent ids of the model's bodies form a loop.\n"},
        {base + v1BodyRecord("orphan", 2, 9),
         "Body 2 names the parent id 9, which is not a body of the model.\n"},
        {base + v1BodyRecord("orphan", 2, -1),
         "Body 2 names the parent id -1, which is not a body of the model.\n"},
        {base + "M -2 m\n0\n", "Invalid material id -2: material ids cannot be negative." +
                                   context(materialWritten) + "\n"},
        {base + "F -1 1 3" + cornersAt,
         "Polygon has an undefined body id (-1)." + context(materialWritten) + "\n"},
        {base + "F 2147483647 1 3" + cornersAt,
         "Polygon has an undefined body id (2147483647)." + context(materialWritten) + "\n"},
        {base + "F 1 -1 3" + cornersAt,
         "Polygon has an undefined material id (-1)." + context(materialWritten) + "\n"},
        {base + "F 1 1 3 0 0 0 3 0.5 -1 -1 1 0 0 -1 1 1 0 -1\n",
         "Polygon has a flex2 vertex effect that references an undefined body. (-1)" +
             context(materialWritten) + "\n"},
        {base + "B -1 1 0 0 0 1 1 1\n",
         "Bone has an unspecified body id (-1)." + context(materialWritten) + "\n"},
        {base + "F 1 1 -3\n", "Invalid number of vertices (-3).\nUnable to read polygon data." +
                                  context(materialWritten) + "\n"},
        {base + "T 1 1 -1\n",
         "Invalid number of vertices (-1).\nUnable to read triangle mesh data." +
             context(materialWritten) + "\n"},
        // A count far beyond the corners given costs nothing up front.
        {base + "F 1 1 2000000000 0 0 0 -1\n",
         "Unable to read x,y and z.\nUnable to read vertex.\nUnable to read polygon data." +
             context(materialWritten) + "\n"},
    };
    for (const auto& c : cases) {
        ZaModel model;
        std::string messages;
        EXPECT_FALSE(readText(model, c.text, &messages)) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
        EXPECT_TRUE(model.isEmpty()) << c.text;
    }
}

TEST_F(ZaModelV1Test, ReadV1AddsToAModelAndStopsOnCancel) {
    // readV1 on its own keeps what the model holds and checks against it.
    ZaModel model;
    vtest::buildSmallModel(model);
    const size_t polygons = model.polygons.size();
    model.version = 1.3f;
    std::istringstream in(v1BodyRecord("extra", 7, 1) + "F 7 1 3 0 0 0 -1 1 0 0 -1 1 1 0 -1\n");
    ASSERT_TRUE(model.readV1(in)) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(model.polygons.size(), polygons + 1);
    EXPECT_EQ(model.body(7)->parent(), model.body(1));
    EXPECT_EQ(model.body(7)->polygons.count(), 1);

    // A cancel is asked every 40 records; it empties the model.
    int asked = 0;
    ZtSetCancelHook(
        [](void* count) {
            ++*static_cast<int*>(count);
            return true;
        },
        &asked);
    std::string text = header();
    for (int i = 0; i < 45; ++i)
        text += "# comment\n";
    ZaModel canceled;
    std::string messages;
    EXPECT_FALSE(readText(canceled, text, &messages));
    ZtSetCancelHook(nullptr, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages, "Canceled.\n");
    EXPECT_TRUE(canceled.isEmpty());
}

TEST_F(ZaModelV1Test, ByPathPlainCompressedMissingAndDamaged) {
    vtest::TempDir dir;
    ZaModel model;
    ASSERT_TRUE(model.read(vtest::dataPath(kFixture).c_str()));

    // Saved compressed by its name, read back by that name and by the plain
    // name it was found under.
    const std::string gz = dir.file("model.mdl.gz");
    ASSERT_TRUE(model.writeV1(gz.c_str())) << messagesOf(ZtGlobalErrorState);
    const std::string bytes = vtest::readFile(gz);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
    for (const std::string& name : {gz, dir.file("model.mdl")}) {
        ZaModel back;
        ASSERT_TRUE(back.read(name.c_str())) << name << messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(writtenV1(back), vtest::readFile(vtest::dataPath(kFixture))) << name;
    }

    // A version-2 file by path is built into the model.
    ZaModel humanoid;
    ASSERT_TRUE(humanoid.read(vtest::dataPath("model/humanoid.mdl.gz").c_str()))
        << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(humanoid.numBodies(), 21);

    // Missing: the open's reasons, the model untouched.
    const std::string missing = dir.file("none.mdl");
    EXPECT_FALSE(model.read(missing.c_str()));
    std::string m = messagesOf(ZtGlobalErrorState);
    EXPECT_NE(m, "");
    EXPECT_EQ(m.find("Unable to read '"), std::string::npos) << m;
    EXPECT_FALSE(model.isEmpty());
    ZtGlobalErrorState.clear();

    // Damaged compressed data is an error, never a shorter model; the
    // decoder's report stands alone.
    const std::string damaged = dir.file("damaged.mdl.gz");
    vtest::writeFile(damaged, bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(model.read(damaged.c_str()));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Decompression failed: unexpected end of file.\n"
              "Unable to read \"" +
                  damaged + "\".\n");
    EXPECT_TRUE(model.isEmpty());
}

TEST_F(ZaModelV1Test, WriteFailuresNameTheRecordKind) {
    ZaModel model;
    ASSERT_TRUE(model.read(vtest::dataPath(kFixture).c_str()));
    const std::string file = writtenV1(model);
    const struct {
        const char* at;  // the write fails inside the record starting here
        const char* last;
    } cases[] = {
        {"Zelk", "Unable to write header id.\n"},
        {"v1.30", "Unable to write header version.\n"},
        {" left_leg", "Unable to write body.\n"},
        {"M   2", "Unable to write material.\n"},
        {"G   2", "Unable to write lighting model.\n"},
        {"I   1", "Unable to write light.\n"},
        {"B  2", "Unable to write bone data.\n"},
        {"T  4", "Unable to write triangle mesh.\n"},
        {"t  4", "Unable to write textured triangle mesh.\n"},
        {"SF", "Unable to write polygon.\n"},
        {"SP", "Unable to write textured polygon.\n"},
        {"f   3", "Unable to write flexible polygon.\n"},
        {"m 2", "Unable to write muscle.\n"},
    };
    for (const auto& c : cases) {
        const size_t at = file.find(c.at);
        ASSERT_NE(at, std::string::npos) << c.at;
        vtest::FailingBuf buf(at + 2);
        std::ostream os(&buf);
        EXPECT_FALSE(model.writeV1(os)) << c.at;
        const std::string m = messagesOf(ZtGlobalErrorState);
        ASSERT_GE(m.size(), 2u);
        EXPECT_EQ(m.substr(m.rfind('\n', m.size() - 2) + 1), c.last) << c.at << '\n' << m;
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaModelV1Test, FailedSaveKeepsTheOldFile) {
    vtest::TempDir dir;
    const std::string path = dir.file("model.mdl");
    const std::string old = "old contents\n";
    vtest::writeFile(path, old);
    ZaModel model;
    vtest::buildSmallModel(model);
    // Enough records to pass the file-size limit.
    for (int i = 0; i < 200; ++i)
        model.addPolygon(2, *model.polygons[0]);
    vtest::ChildResult r = vtest::runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        ZtGlobalErrorState.clear();
        const bool ok = model.writeV1(path.c_str());
        std::fputs(messagesOf(ZtGlobalErrorState).c_str(), stdout);
        return ok ? 1 : 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Unable to write '" + path + "'.\n"), std::string::npos) << r.output;
    EXPECT_EQ(vtest::readFile(path), old);
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"model.mdl"});

    // Without the limit the file is replacedOnce, and reads back.
    ASSERT_TRUE(model.writeV1(path.c_str())) << messagesOf(ZtGlobalErrorState);
    ZaModel back;
    ASSERT_TRUE(back.read(path.c_str())) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(back.polygons.size(), model.polygons.size());

    // A directory in the file's place cannot be opened for writing.
    EXPECT_FALSE(model.writeV1(dir.path().c_str()));
    const std::string m = messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(m.substr(m.rfind('\n', m.size() - 2) + 1), "Unable to open '" + dir.path() + "'.\n");
}

TEST_F(ZaModelV1Test, SavingRefusesWhatWouldNotReadBackAndKeepsTheOldFile) {
    vtest::TempDir dir;
    const std::string path = dir.file("model.mdl");
    const struct {
        const char* name;
        std::function<void(ZaModel&)> edit;
        std::string message;  // the first message
    } cases[] = {
        {"lineBreakInABodyName", [](ZaModel& m) { m.body(3)->setName("left\nLeg"); },
         "Body \"left\nLeg\" cannot be written: its name holds a line break."},
        {"blankAtTheEndOfABodyName", [](ZaModel& m) { m.body(1)->setName("hips "); },
         "Body \"hips \" cannot be written: its name starts or ends with a blank."},
        {"tabAtTheStartOfABodyName", [](ZaModel& m) { m.body(2)->setName("\trightLeg"); },
         "Body \"\\x09rightLeg\" cannot be written: its name starts or ends with a blank."},
        {"twoMaterialsOfOneId", [](ZaModel& m) { m.materialByName("tendon")->id = 1; },
         "Material \"tendon\" cannot be written: another material has the same id."},
        {"negativeMaterialId", [](ZaModel& m) { m.materialByName("tendon")->id = -3; },
         "Material \"tendon\" cannot be written: its id is negative."},
        {"explicitTextureImage",
         [](ZaModel& m) {
             m.materialByName("cloth")->textures.items[0].kind = ZaTexture::ExplicitImage;
         },
         "Material \"cloth\" cannot be written: its explicit texture image does not read back."},
        {"elementOfABodyNotBelowTheReferenceBody",
         [](ZaModel& m) {
             m.createBody(12, -1, "stray", ZtCoordSystem());
             m.addPolygon(12, *m.polygons[0])->bodyId = 12;
         },
         "A polygon cannot be written: its body id 12 names no body below the reference body."},
        {"elementWithoutItsMaterial", [](ZaModel& m) { m.materialByName("bone")->id = 9; },
         "A bone cannot be written: its material id 2 names no material."},
        {"flex2EffectOnABodyNotWritten",
         [](ZaModel& m) {
             m.createBody(12, -1, "stray", ZtCoordSystem());
             m.polygons[0]->vertices.items[2].addEffect(new ZaVertexFlex2Effect(0.5f, 12));
         },
         "A polygon cannot be written: a flex2 effect names body id 12, which is not below the "
         "reference body."},
        // The other elements with corners, which the reader refuses alike;
        // they were written.
        {"flex2EffectOfATexturedPolygonOnABodyNotWritten",
         [](ZaModel& m) {
             m.createBody(12, -1, "stray", ZtCoordSystem());
             m.texturedPolygons[0]->vertices.items[0].addEffect(new ZaVertexFlex2Effect(0.5f, 12));
         },
         "A textured polygon cannot be written: a flex2 effect names body id 12, which is not "
         "below the reference body."},
        {"flex2EffectOfATriangleMeshOnABodyNotWritten",
         [](ZaModel& m) {
             m.createBody(12, -1, "stray", ZtCoordSystem());
             m.tmeshes[0]->vertices.items[1].addEffect(new ZaVertexFlex2Effect(0.5f, 12));
         },
         "A triangle mesh cannot be written: a flex2 effect names body id 12, which is not below "
         "the reference body."},
        {"flex2EffectOfATexturedTriangleMeshOnABodyNotWritten",
         [](ZaModel& m) {
             m.createBody(12, -1, "stray", ZtCoordSystem());
             m.texturedTMeshes[0]->vertices.items[2].addEffect(new ZaVertexFlex2Effect(0.5f, 12));
         },
         "A textured triangle mesh cannot be written: a flex2 effect names body id 12, which is "
         "not below the reference body."},
        {"flex2EffectOfAFlexiblePolygonOnABodyNotWritten",
         [](ZaModel& m) {
             m.createBody(12, -1, "stray", ZtCoordSystem());
             m.flexiblePolygons[0]->vertices.items[0].addEffect(new ZaVertexFlex2Effect(0.5f, 12));
         },
         "A flexible polygon cannot be written: a flex2 effect names body id 12, which is not "
         "below the reference body."},
    };
    for (const auto& c : cases) {
        ZaModel model;
        vtest::buildSmallModel(model);
        c.edit(model);
        vtest::writeFile(path, "the old file\n");
        EXPECT_FALSE(model.writeV1(path.c_str())) << c.name;
        const std::string m = messagesOf(ZtGlobalErrorState);
        const std::string trail = "\nUnable to write file.\nUnable to write '" + path + "'.\n";
        EXPECT_EQ(m.substr(0, c.message.size() + 1), c.message + "\n") << c.name;
        ASSERT_GE(m.size(), trail.size()) << c.name;
        EXPECT_EQ(m.substr(m.size() - trail.size()), trail) << c.name;
        ZtGlobalErrorState.clear();
        EXPECT_EQ(vtest::readFile(path), "the old file\n") << c.name;
        EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"model.mdl"})
            << c.name;
    }
}

// What the version-1 reader changes anyway is written as it is: blanks
// inside a body name read back as underscores, as every reader of the
// model makes them. Texture names keep every character.
TEST_F(ZaModelV1Test, NamesTheReaderTakesAsTheyAreReadBackAsWritten) {
    const char* const textures[] = {
        "tex/a \"quoted\" name.tif", "C:\\tex\\cloth.tif", "two\nlines.tif", "ends in\\", "\"", ""};
    for (const char* texture : textures) {
        ZaModel model;
        vtest::buildSmallModel(model);
        model.materialByName("cloth")->textures.items[0].fileName = texture;
        model.body(1)->setName("left hip");
        // Body 0 is not written, but its name stands on its children's
        // parent-name lines, which the reader skips.
        model.body(0)->setName("Reference\nSystem");
        ZaModel back;
        std::string messages;
        ASSERT_TRUE(readText(back, writtenV1(model), &messages)) << texture << messages;
        EXPECT_EQ(back.materialByName("cloth")->textures.items[0].fileName, ZtStr(texture));
        EXPECT_EQ(back.body(1)->name(), ZtStr("left_hip"));
        EXPECT_EQ(back.body(3)->parentId(), 1);
    }
}

TEST_F(ZaModelV1Test, VersionOneFileConvertedToVersionTwoAndReadAgain) {
    const std::string file = vtest::readFile(vtest::dataPath(kFixture));
    ZaModel v1;
    std::string messages;
    ASSERT_TRUE(readText(v1, file, &messages)) << messages;
    EXPECT_EQ(writtenV1(v1), file);

    // Converted with equal positions merged, and saved as version 2.
    ZaModelData converted;
    ASSERT_TRUE(converted.setFromModel(v1, true)) << messagesOf(ZtGlobalErrorState);
    const std::string v2Text = vtest::textOf(converted);
    vtest::TempDir dir;
    const std::string path = dir.file("converted.mdl");
    ASSERT_TRUE(v1.writeV2(path.c_str())) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(vtest::readFile(path), v2Text);

    // Read again into a body-level model: the same skeleton, and the same
    // model data when converted once more.
    // No directory: texture names stay as written.
    ZaModel v2;
    std::istringstream in(v2Text);
    ASSERT_TRUE(v2.read(in, ZtStr())) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(v2.version, 2.0f);
    ASSERT_EQ(v2.bodies.size(), v1.bodies.size());
    for (size_t i = 0; i < v1.bodies.size(); ++i) {
        ASSERT_EQ(v2.bodies[i] == nullptr, v1.bodies[i] == nullptr) << i;
        if (!v1.bodies[i])
            continue;
        EXPECT_EQ(v2.bodies[i]->name(), v1.bodies[i]->name()) << i;
        EXPECT_EQ(v2.bodies[i]->parentId(), v1.bodies[i]->parentId()) << i;
        EXPECT_EQ(vtest::childIds(v2.bodies[i]), vtest::childIds(v1.bodies[i])) << i;
    }
    ZaModelData again;
    ASSERT_TRUE(again.setFromModel(v2, true)) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(vtest::dumpOf(again), vtest::dumpOf(converted));
    EXPECT_EQ(vtest::textOf(again), v2Text);
}
