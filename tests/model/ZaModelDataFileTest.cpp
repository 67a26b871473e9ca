// The version-2 model file at the top level: the header, the file flags,
// UNITS, BODY (with COORDINATE_SYSTEM), SLIDER_GROUP, INCLUDE, COMMENT and
// END with their order rules and exact messages, and the writer's exact
// text.
#include "model/ZaModelData.h"

#include "model/ZaMDLimits.h"
#include "model/ZaModel.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>

namespace {

using vtest::dumpOf;
using vtest::messagesOf;
using vtest::modelText;
using vtest::readMessages;
using vtest::readModelText;
using vtest::textOf;

using ZaModelDataFile = vtest::ModelTest;

// A body section with the given extra entries before the coordinate system.
std::string body(const std::string& name, const std::string& parent, const std::string& extra = "") {
    return "BODY {\n  NAME: " + name + "\n" + extra +
           "  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n    ROTATION: 0 0 0 Z Y X\n  }\n"
           "  PARENT_NAME: " + parent + "\n}\n";
}

// Every section this file knows, as the writer writes it.
const std::string kFullFile = modelText(
    "COMBINE_VERTEX_NORMALS: false\n"
    "UNITS {\n"
    "  LENGTH: 0.0254 meters\n"
    "  ANGLE: 1 RADIANS\n"
    "}\n"
    "BODY {\n"
    "  NAME: pelvis\n"
    "  ID: 1\n"
    "  COORDINATE_SYSTEM {\n"
    "    TRANSLATION: 0 0 40\n"
    "    ROTATION: 0 1.5708 0 Z Y X\n"
    "  }\n"
    "  PARENT_NAME: GLOBAL\n"
    "}\n"
    "BODY {\n"
    "  NAME: thigh_L\n"
    "  COORDINATE_SYSTEM {\n"
    "    TRANSLATION: 3.5 -0.25 -20\n"
    "    ROTATION: 0.1 -0.2 1e-07 X Y Z\n"
    "  }\n"
    "  PARENT_NAME: pelvis\n"
    "}\n"
    "SLIDER_GROUP {\n"
    "  NAME: face\n"
    "  SLIDERS {\n"
    "    frown\n"
    "    smile\n"
    "  }\n"
    "}\n"
    "VERTICES {\n"
    "  NAME: pelvis_vertices\n"
    "  COORDINATES {\n"
    "    0 0 0\n"
    "    1 -2.5 1234.57\n"
    "  }\n"
    "  EFFECTS {\n"
    "    BLEND {\n"
    "      SLIDER_GROUP: face\n"
    "      SLIDER_NAME: smile\n"
    "      VECTORS {\n"
    "        0 0.1 0 2\n"
    "      }\n"
    "    }\n"
    "    FLEX {\n"
    "      BODY: thigh_L\n"
    "      WEIGHTS {\n"
    "        0.5 1\n"
    "        1 2\n"
    "      }\n"
    "    }\n"
    "  }\n"
    "}\n"
    "INCLUDE {\n"
    "  FILE_NAME: /nowhere/hand.mdl\n"
    "  BODY_ID_OFFSET: 100\n"
    "  BODY_NAME_SUFFIX: _L\n"
    "}\n");

}  // namespace

// Both data directory variables are unset, because the writer puts a variable back into an include
// path that lies under its directory. With them unset, /nowhere/hand.mdl must come out as it went
// in, whatever the environment the test runs in.
TEST_F(ZaModelDataFile, EverySectionIsWrittenBackByteForByte) {
    vtest::ScopedEnv noData("HALVERN_DATA_DIR", nullptr), noZelk("ZELK_DATA_DIR", nullptr);
    ZaModelData md;
    std::string messages;
    ASSERT_TRUE(readModelText(md, kFullFile, &messages)) << messages;
    EXPECT_EQ(messages, "");
    EXPECT_EQ(textOf(md), kFullFile);

    // Equal text alone would not show a value that the writer drops or rounds, so the written text
    // is read into a second object and the two dumps are compared as well.
    ZaModelData again;
    ASSERT_TRUE(readModelText(again, textOf(md)));
    EXPECT_EQ(dumpOf(again), dumpOf(md));

    ASSERT_EQ(md.bodies.count, 2);
    EXPECT_EQ(md.bodies.items[0]->id.value(), 1);
    // The second body has no ID line. Its id stays empty instead of taking a default number, and
    // this is how the writer knows to leave the line out again.
    EXPECT_TRUE(md.bodies.items[1]->id.isEmpty());
    // The order is stored as axis numbers, 1 for X, 2 for Y and 3 for Z, so the file's "X Y Z"
    // becomes 1, 2, 3.
    const int* order = md.bodies.items[1]->coordSystem.rotationOrder;
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(md.lengthScale, 0.0254f);
    EXPECT_EQ(md.lengthUnits, "meters");   // the word as written
    EXPECT_FALSE(md.combineVertexNormals);
}

// Reading does not judge the range of a body id. Zero, a negative number and a large one are each
// kept in the body and written back unchanged, so a file with unusual ids survives a read and a
// write.
TEST_F(ZaModelDataFile, BodyIdsOutsideTheModelsRangeAreWrittenBackAsRead) {
    std::string text = kFullFile;
    const std::string first = "  ID: 1\n";
    // The replace below needs a valid position, since std::string::replace throws when it is given
    // npos. The searched text starts with two spaces and ends with the line end, so it matches the
    // ID entry of pelvis and not BODY_ID_OFFSET: 100.
    ASSERT_NE(text.find(first), std::string::npos);
    for (const char* id : {"0", "-4", "2000000"}) {
        // Each id is put into a fresh copy of the text. Once a copy has been changed it no longer
        // holds the "ID: 1" line that the search looks for.
        std::string withId = text;
        withId.replace(withId.find(first), first.size(), std::string("  ID: ") + id + "\n");
        ZaModelData md;
        std::string messages;
        ASSERT_TRUE(readModelText(md, withId, &messages)) << messages;
        EXPECT_EQ(md.bodies.items[0]->id.value(), std::stoi(id));
        EXPECT_EQ(textOf(md), withId) << id;
    }
}

TEST_F(ZaModelDataFile, NumbersAreWrittenWithSixSignificantDigits) {
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, modelText("BODY {\n  NAME: a\n  COORDINATE_SYSTEM {\n"
                                            "    TRANSLATION: 1.57079637 1234567 -0.000001\n"
                                            "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n")));
    // The three values show the three effects of six digits: 1.57079637 is rounded to 1.5708,
    // 1234567 loses its last digit and changes to exponent form as 1.23457e+06, and -0.000001
    // becomes -1e-06. Numbers in a fixture that must come back byte for byte therefore need to be
    // in this form already.
    EXPECT_NE(textOf(md).find("TRANSLATION: 1.5708 1.23457e+06 -1e-06\n"), std::string::npos)
        << textOf(md);
}

// A number no float holds as a finite value is refused by the reader, in
// every section that takes numbers (it was once read as an infinity, and a
// ROTATION past the float range made the body's matrix NaN, which the
// writer then wrote as "nan").
TEST_F(ZaModelDataFile, NumbersBeyondTheFloatRangeAreRefused) {
    const std::string cs =
        "  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n    ROTATION: 0 0 0 Z Y X\n  }\n";
    struct Case {
        const char* name;
        std::string sections;
        std::string messages;
    };
    // The largest finite float is about 3.4028e38, so 1e39 and 1e40 are far past it and -3.5e38 is
    // only just past it on the negative side. The messages run from the innermost reader outwards
    // and end with the line. A list of coordinates reports only which component failed, without
    // the range message that single values give.
    const Case cases[] = {
        {"rotation",
         "BODY {\n  NAME: a\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n"
         "    ROTATION: 1e39 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n",
         "Floating point value out of range.\nInvalid X component\n"
         "Unable to read value for ROTATION.\n"
         "Unable to read COORDINATE_SYSTEM section for body \"a\".\nUnable to read BODY section.\n"
         "At line 7, in the BODY section.\n"},
        {"translation",
         "BODY {\n  NAME: a\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 -3.5e38 0\n"
         "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n",
         "Floating point value out of range.\nInvalid Y component\n"
         "Unable to read value for TRANSLATION.\n"
         "Unable to read COORDINATE_SYSTEM section for body \"a\".\nUnable to read BODY section.\n"
         "At line 6, in the BODY section.\n"},
        {"units", "UNITS {\n  LENGTH: 1e40 INCHES\n}\n",
         "Floating point value out of range.\nUnable to read LENGTH scale factor.\n"
         "Unable to read UNITS section.\nAt line 4, in the UNITS section.\n"},
        {"coordinates", "VERTICES {\n  NAME: v\n  COORDINATES {\n    0 0 0\n    0 1e39 0\n  }\n}\n",
         "Error reading Y coordinate.\nUnable to read values for COORDINATES.\n"
         "Unable to read \"v\" VERTICES section.\nAt line 7, in the VERTICES section.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMessages(c.sections), c.messages) << c.name;
}

// Every kind of section, with runs of blank and comment lines inside its
// blocks; the second VERTICES and GEOMETRY sections hold a comment line,
// so that their blocks are copied even from memory.
const std::string kDamageFixture = modelText(R"(COMBINE_VERTEX_NORMALS: false
UNITS {
  LENGTH: 1 INCHES

  ANGLE: 1 RADIANS
}
BODY {
  NAME: pelvis
  ID: 1


  # the hips
  COORDINATE_SYSTEM {
    TRANSLATION: 0 0 40

    ROTATION: 0 1.5708 0 Z Y X
  }
  PARENT_NAME: GLOBAL
}
BODY {
  NAME: thigh
  ID: 2
  COORDINATE_SYSTEM {
    TRANSLATION: 3.5 -0.25 -20
    ROTATION: 0 0 0 X Y Z
  }
  PARENT_NAME: pelvis
}
SLIDER_GROUP {
  NAME: face
  SLIDERS {
    frown

    smile
  }
}
MATERIAL {
  NAME: skin
  DIFFUSE: 0.8 0.6 0.5


  TEXTURE {
    NAME: /tex/skin.tif
    UNIT: 2
  }
}
MATERIAL {
  NAME: skim
}
VERTICES {
  NAME: pelvis_vertices
  COORDINATES {
    0 0 0
    1 -5.1000 1


    0 1 0
    1 1 0
  }
  EFFECTS {
    BLEND {
      SLIDER_GROUP: face
      SLIDER_NAME: smile
      VECTORS {
        0 0.1 0 2
      }
    }
    FLEX {
      BODY: thigh
      WEIGHTS {
        0.5 1
        1 2
      }
    }
  }
}
VERTICES {
  NAME: thigh_vertices
  # copied
  COORDINATES {
    0 0 0
    1 0 0


    0 1 0
  }
}
GEOMETRY {
  BODY: pelvis
  VERTICES: pelvis_vertices
  TEXTURE_COORDINATES {
    0 0
    1 0

    1 1
  }
  MATERIAL_GROUP {
    MATERIAL: skin
    BONES {
      0 0 0 0 0 -10
    }
    POLYGONS {
      1 2 3

      2 3 4
    }
    TEXTURED_POLYGONS {
      1/1 2/2 3/3
    }
    LINES {
      1 2
    }
  }
}
GEOMETRY {
  BODY: thigh
  VERTICES: thigh_vertices
  # copied


  MATERIAL_GROUP {
    MATERIAL: skin
    TRIANGLE_STRIPS {
      1 2 3
    }
  }
}
INCLUDE {
  FILE_NAME: /nowhere/hand.mdl
  BODY_ID_OFFSET: 100
}
)");

// A read refused for one damaged character names the line of the damage
// in every kind of section, copied or read where it stands, and past runs
// of blank and comment lines (it once named the line its section starts
// on). Entries refused once their section was read whole name the entry.
TEST_F(ZaModelDataFile, ARefusalNamesTheDamagedLine) {
    // The undamaged fixture has to be accepted first. Only then can a refusal in the loop be put
    // down to the one replacement made there.
    ZaModelData whole;
    std::string messages;
    ASSERT_TRUE(readModelText(whole, kDamageFixture, &messages)) << messages;
    struct Case {
        int line;
        const char* from;
        const char* to;
        const char* section;
        const char* cause;  // the first message
    };
    const Case cases[] = {
        {3, "false", "fals*", "COMBINE_VERTEX_NORMALS", "Invalid boolean value."},
        {7, "1 RADIANS", "* RADIANS", "UNITS", "Invalid floating point value."},
        {18, "1.5708", "1.57*8", "BODY", "Invalid floating point value."},
        {24, "ID: 2", "ID: 1", "BODY", "Multiple bodies have id 1."},
        {29, "pelvis", "pelvjs", "BODY",
         "Body \"thigh\" specifies an undefined parent body \"pelvjs\"."},
        {23, "thigh", "pelvis", "BODY", "Multiple bodies have name \"pelvis\"."},
        {36, "smile", "s ile", "SLIDER_GROUP", "Slider names cannot contain spaces."},
        {41, "0.6", "*.6", "MATERIAL", "Invalid floating point value."},
        {46, "UNIT: 2", "UNIT: *", "MATERIAL", "Invalid integer value."},
        {50, "skim", "skin", "MATERIAL", "Multiple materials have name \"skin\"."},
        {56, "-5.1000", "-*.1000", "VERTICES", "Error reading Y coordinate."},
        {60, "1 1 0", "1 1 *", "VERTICES", "Error reading Z coordinate."},
        {60, "1 1 0", "1 1  ", "VERTICES", "Error reading Z coordinate."},  // cut short
        {67, "0 2", "0 *", "VERTICES", "Unable to read vertex index in VECTORS section."},
        {74, "1 2", "1 *", "VERTICES", "Unable to read vertex index in WEIGHTS section."},
        {87, "0 1 0", "0 * 0", "VERTICES", "Error reading Y coordinate."},
        {97, "1 1", "1 *", "GEOMETRY", "Error reading texture coordinate."},
        {102, "-10", "-*0", "GEOMETRY", "Error reading Z coordinate."},
        {107, "2 3 4", "2 * 4", "GEOMETRY", "Unable to read vertex index."},
        {110, "2/2", "2/*", "GEOMETRY", "Unable to read texture coordinate index."},
        {113, "1 2", "1 x", "GEOMETRY", "Unable to read vertex index."},
        {124, "skin", "skib", "GEOMETRY",
         "Non-existant material 'skib' specified in MATERIAL_GROUP section."},
        {126, "1 2 3", "1 0 3", "GEOMETRY", "Indices must be greater than zero."},
        {132, "100", "*00", "INCLUDE", "Invalid integer value."},
        // The tagged syntax refusing a line of a block, in a nested block
        // and at the block's end, copied and read in place.
        {19, "}", "}x", "BODY", "Invalid character ('x') trailing '}' for 'BODY'."},
        {68, "}", "}x", "VERTICES", "Invalid character ('x') trailing '}' for 'VERTICES'."},
        {127, "}", "} x", "GEOMETRY", "Invalid character ('x') trailing '}' for 'GEOMETRY'."},
        {116, "}", "};", "GEOMETRY", "Invalid character (';') trailing '}' for 'GEOMETRY'."},
        // A check made once the section was read.
        {110, "3/3", "3/4", "GEOMETRY", "Invalid texture coordinate index."},
        // A line of a list cut short, which the list's end found out: the
        // line, not the list's last one, in place and copied.
        {56, "1 -5.1000 1", "1 -5.1000", "VERTICES", "Error reading Z coordinate."},
        {84, "1 0 0", "1 0", "VERTICES", "Error reading Z coordinate."},
        {95, "1 0", "1", "GEOMETRY", "Error reading texture coordinate."},
        {73, "0.5 1", "0.5", "VERTICES", "Unable to read vertex index in WEIGHTS section."},
    };
    for (const Case& c : cases) {
        // The damage stays within one line, so the numbering of the rest of the text is unchanged
        // and the reported line can be compared with the row directly.
        const std::string text = vtest::damagedLine(kDamageFixture, c.line, c.from, c.to);
        ZaModelData md;
        EXPECT_FALSE(readModelText(md, text, &messages)) << c.line;
        // Only the first message is compared, since it gives the cause. The messages between it
        // and the last one say which enclosing sections gave up, and other tables check those in
        // full.
        EXPECT_EQ(messages.substr(0, messages.find('\n')), c.cause) << c.line;
        // The messages end with a line end, so the search starts one character before it and finds
        // the end of the message before the last. If there is only one message, rfind gives npos,
        // and npos + 1 wraps to 0, which selects the whole text.
        const size_t last = messages.rfind('\n', messages.size() - 2);
        EXPECT_EQ(messages.substr(last + 1),
                  "At line " + std::to_string(c.line) + ", in the " + c.section + " section.\n")
            << messages;
    }
}

// A check made once the whole file was read names the line of the entry it
// refuses when the file is read in memory (as a plain file is), copied or
// read in place; it once named none. A stream has passed the text by then:
// a compressed file read by path is read again up to the refused record's
// section (it named the line the section starts on), and so is a text
// stream, which stands for a file (it named the section's line, unlike the
// read in memory).
TEST_F(ZaModelDataFile, ACheckAfterTheWholeFileNamesTheRefusedLine) {
    struct Case {
        int line;
        const char* from;
        const char* to;
        const char* section;
        const char* cause;  // the first message
    };
    // These references can be judged only against other parts of the model: a body, a vertex set,
    // a slider group or the number of points. The pelvis set has four points, so index 5 or 9 is
    // refused there. The thigh set has three, so 4 is already too many in its strip. The section
    // named is the one that holds the reference, not the one it points to.
    const Case cases[] = {
        {91, "pelvis", "pelvix", "GEOMETRY",
         "A GEOMETRY section specifies an undefined body name (pelvix)."},
        {92, "pelvis_vertices", "pelvis_vertixes", "GEOMETRY",
         "GEOMETRY for body \"pelvis\" specifies a VERTICES set (pelvis_vertixes) that does not "
         "exist."},
        {107, "2 3 4", "2 3 9", "GEOMETRY",
         "A POLYGON references a vertex (9) that does not exist."},
        {110, "3/3", "5/3", "GEOMETRY",
         "A TEXTURED_POLYGON references a vertex (5) that does not exist."},
        {113, "1 2", "1 5", "GEOMETRY", "A LINE references a vertex (5) that does not exist."},
        {126, "1 2 3", "1 2 4", "GEOMETRY",
         "A TRIANGLE_STRIP references a vertex (4) that does not exist."},
        {74, "1 2", "1 5", "VERTICES", "Invalid vertex index (5) in WEIGHTS section."},
        {67, "0 2", "0 5", "VERTICES", "Invalid vertex index (5) in VECTORS section."},
        {64, "face", "fac", "VERTICES", "Undefined slider group 'fac' used in the blend effects."},
        {65, "smile", "smil", "VERTICES", "Invalid slider name 'smil' used in the blend effects."},
    };
    vtest::TempDir dir;
    for (const Case& c : cases) {
        const std::string text = vtest::damagedLine(kDamageFixture, c.line, c.from, c.to);
        ZaModelData md;
        std::string fromStream, inMemory;
        // One call gives two sets of messages, one from reading the text through a stream and one
        // from reading it in memory. The in-memory set is checked against the row, and the stream
        // set only has to equal it.
        EXPECT_FALSE(readModelText(md, text, &fromStream, ZtStr(), &inMemory)) << c.line;
        EXPECT_EQ(inMemory.substr(0, inMemory.find('\n')), c.cause) << c.line;
        const std::string where = std::string(", in the ") + c.section + " section.\n";
        EXPECT_EQ(inMemory.substr(inMemory.rfind('\n', inMemory.size() - 2) + 1),
                  "At line " + std::to_string(c.line) + where)
            << inMemory;
        EXPECT_EQ(fromStream, inMemory);
        // Both compressed forms are read by path, so the line has to be found again in a source
        // that was already consumed once.
        for (const char* name : {"damaged.mdl.gz", "damaged.mdl.Z"}) {
            const std::string path = vtest::writeCompressed(dir.file(name), text);
            ZaModelData byPath;
            EXPECT_FALSE(byPath.readFile(path.c_str(), false)) << c.line;
            // A read by path adds one closing message with the path, after the same messages the
            // read in memory gave.
            EXPECT_EQ(messagesOf(ZtGlobalErrorState), inMemory + "Unable to read '" + path + "'.\n")
                << c.line;
            // Messages gather in the global error state. Without this the second compressed file
            // would be compared with the messages of both reads.
            ZtGlobalErrorState.clear();
        }
    }
}

// The example model with one digit of a point damaged: the refusal named
// line 10726, where its VERTICES section starts, read by path as the
// editor reads it and from a stream alike.
TEST_F(ZaModelDataFile, TheDamagedExampleNamesTheDamagedLine) {
    const std::string text =
        vtest::damagedLine(vtest::readFile(vtest::dataPath("../../examples/example.mdl")), 10965,
                           "-5.1000", "-*.1000");
    const std::string where = "At line 10965, in the VERTICES section.\n";
    ZaModelData md;
    std::string messages;
    EXPECT_FALSE(readModelText(md, text, &messages));
    // Only the closing line is compared for the stream. The full list of messages is checked below
    // for the read by path.
    EXPECT_EQ(messages.substr(messages.size() - where.size()), where) << messages;

    vtest::TempDir dir;
    const std::string path = dir.file("example.mdl");
    vtest::writeFile(path, text);
    ZaModel model;
    // This goes through ZaModel and not through the model data alone, so it also shows that the
    // layer above passes the reader's messages on with the line intact.
    EXPECT_FALSE(model.read(path.c_str()));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Error reading Y coordinate.\nUnable to read values for COORDINATES.\n"
              "Unable to read \"thigh_L_vertices\" VERTICES section.\n" +
                  where + "Unable to read '" + path + "'.\n");
}

// Units do not count as content: the data is empty after the read, and still the writer puts out a
// UNITS section, with a scale of 1 and the default words INCHES and RADIANS. The written text is
// therefore longer than the text that was read.
TEST_F(ZaModelDataFile, OnlyTheHeaderGivesEmptyModelDataWithDefaultUnits) {
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, modelText("")));
    EXPECT_TRUE(md.isEmpty());
    EXPECT_EQ(textOf(md), modelText("UNITS {\n  LENGTH: 1 INCHES\n  ANGLE: 1 RADIANS\n}\n"));
}

TEST_F(ZaModelDataFile, ClearedModelDataWritesTheDefaultUnitWords) {
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, kFullFile));
    md.clear();
    // A null word is the sign that no unit was read, and the writer then falls back to INCHES. The
    // scale in the expected text is still the 0.0254 of the file, because clear() resets the word
    // and not the scale.
    EXPECT_TRUE(md.lengthUnits.isNull());
    EXPECT_NE(textOf(md).find("  LENGTH: 0.0254 INCHES\n  ANGLE: 1 RADIANS\n"), std::string::npos);
}

// The flags act on the writer and not on the reader. The body in the file is read and counted, but
// the written text has only the flags and the units, so writing such data back drops the bodies
// that it held.
TEST_F(ZaModelDataFile, ExternalFlagsLeaveOutBodies) {
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, modelText("BODIES: EXTERNAL\nMATERIALS: EXTERNAL\n" +
                                            body("pelvis", "GLOBAL"))));
    EXPECT_TRUE(md.bodiesExternal);
    EXPECT_TRUE(md.materialsExternal);
    EXPECT_EQ(md.bodies.count, 1);
    EXPECT_EQ(textOf(md), modelText("BODIES: EXTERNAL\nMATERIALS: EXTERNAL\nUNITS {\n"
                                    "  LENGTH: 1 INCHES\n  ANGLE: 1 RADIANS\n}\n"));
}

// ---------------------------------------------------------------------------
// Header

TEST_F(ZaModelDataFile, HeaderTable) {
    struct Case {
        std::string text;
        const char* messages;   // empty: accepted
        float version;
    };
    // Together with the 23 characters of the file type this makes a first line of 103 characters,
    // which the header reader refuses as a failed read, although the line begins with the right
    // words.
    const std::string longLine(80, 'x');
    // The accepted rows show what the header tolerates: more text after the file type, blank lines
    // before the version, blanks before and after the "v", and no line end at the close. The "v"
    // must be lower case. The version has to be 2.00, so 1.99 and 2.01 are refused just as 3.0 is.
    const Case cases[] = {
        {"Zelk Graphic Model File\nv2.00\n", "", 2.0f},
        {"Zelk Graphic Model File\nv2\n", "", 2.0f},
        {"Zelk Graphic Model File\nv 2.0\n", "", 2.0f},
        {"Zelk Graphic Model File, by hand\n\n  v2.0", "", 2.0f},
        {"", "File is empty.\n", 0},
        {"Zelk Graphic Model File" + longLine + "\nv2.00\n", "Unable to read from file.\n", 0},
        {"Zelk Graphic Mapping File\nv2.00\n", "Invalid datafile type.\n", 0},
        {"Zelk Graphic Model File\n", "Unable to read version identifier.\n", 0},
        {"Zelk Graphic Model File\nV2.00\n", "Version identifier not found.\n", 0},
        {"Zelk Graphic Model File\nvx\n", "Unable to read datafile version number.\n", 0},
        {"Zelk Graphic Model File\nv1.99\n",
         "Unsupported datafile version 1.99. Application supports version 2.00.\n", 0},
        {"Zelk Graphic Model File\nv2.01\n",
         "Unsupported datafile version 2.01. Application supports version 2.00.\n", 0},
        {"Zelk Graphic Model File\nv3.0\n",
         "Unsupported datafile version 3.00. Application supports version 2.00.\n", 0},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        // The header reader gets its own error state, and the last check of the loop makes sure
        // that nothing leaks into the global one.
        ZtErrorState es;
        float version = 0;
        bool ok = ZaReadModelDataHeader(in, &version, es);
        EXPECT_EQ(messagesOf(es), c.messages) << c.text;
        EXPECT_EQ(ok, *c.messages == '\0') << c.text;
        // The version is compared only after an accepted header. The 0 in the refused rows is a
        // filler and says nothing about what the reader leaves there.
        if (ok) {
            EXPECT_EQ(version, c.version);
        }
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    }
}

// ---------------------------------------------------------------------------
// Top level

TEST_F(ZaModelDataFile, TopLevelTable) {
    // A row with empty messages must be accepted. In the other rows the line stays 0 when the
    // first line of the last section is the one named, as for a missing entry or an unknown key
    // word.
    struct Case {
        std::string sections;
        const char* messages;
        int line = 0;  // the damaged line named, when not the last section's first
    };
    // Key words are matched in any case, and messages repeat them as the file spells them, as in
    // "Units cannot occur". The value EXTERNAL is matched exactly, so "external" is refused. Words
    // after a complete value are ignored, as in "yes please". After an INCLUDE only further
    // includes, comments and END pass in these rows, and text after END is not looked at, so an
    // unknown key word there does no harm.
    const Case cases[] = {
        {"bodies: EXTERNAL\n", ""},
        {"BODIES: external\n", "Invalid value for BODIES section.\n"},
        {"BODIES {\n  EXTERNAL\n}\n", "Invalid value for BODIES section.\n"},
        {"MATERIALS: External\n", "Invalid value for MATERIALS section.\n"},
        {"COMBINE_VERTEX_NORMALS: yes please\n", ""},
        {"COMBINE_VERTEX_NORMALS: Off\n", ""},
        {"COMBINE_VERTEX_NORMALS: maybe\n",
         "Invalid boolean value.\nInvalid value for COMBINE_VERTEX_NORMALS.\n"},
        {"COMMENT: anything at all\nCOMMENT {\n  BODY {\n  }\n}\n", ""},
        {"SHAPE: round\n", "Unrecognized key word \"SHAPE\".\n"},
        {"BODY: pelvis\n", "No ':' or '{' following tag 'pelvis'.\nUnable to read BODY section.\n"},
        {"UNITS {\n  LENGTH: 2.54 cm\n}\n",
         "Unsupported LENGTH units \"cm\".\nUnable to read UNITS section.\n", 4},
        {"UNITS {\n  LENGTH: big INCHES\n}\n",
         "Invalid floating point value.\nUnable to read LENGTH scale factor.\n"
         "Unable to read UNITS section.\n",
         4},
        {"UNITS {\n  LENGTH: 1\n}\n",
         "Expecting identifier.\nUnable to read LENGTH units.\nUnable to read UNITS section.\n", 4},
        {"UNITS {\n  ANGLE: 57.3 Degrees and more\n}\n", ""},
        {"UNITS {\n  ANGLE: 1 turns\n}\n",
         "Unsupported ANGLE units \"turns\".\nUnable to read UNITS section.\n", 4},
        {"UNITS {\n  TIME: 1 seconds\n}\n",
         "Unrecognized key word \"TIME\".\nUnable to read UNITS section.\n", 4},
        {"INCLUDE {\n  FILE_NAME: a.mdl\n}\nCOMMENT: x\nINCLUDE {\n  FILE_NAME: b.mdl\n}\nEND:\n",
         ""},
        {"INCLUDE {\n  FILE_NAME: a.mdl\n}\n" + body("pelvis", "GLOBAL"),
         "BODY cannot occur after an INCLUDE section.\n"},
        {"include {\n  FILE_NAME: a.mdl\n}\nUnits {\n}\n",
         "Units cannot occur after an INCLUDE section.\n"},
        {"Include {\n  BODY_ID_OFFSET: 3\n}\n",
         "No FILE_NAME specified.\nUnable to read Include section.\n"},
        {"INCLUDE {\n  FILE_NAME: a.mdl\n  BODY_ID_OFFSET: three\n}\n",
         "Invalid integer value.\nInvalid value for BODY_ID_OFFSET.\nUnable to read INCLUDE section.\n",
         5},
        {"INCLUDE {\n  FILE_NAME: a.mdl\n  DEPTH: 3\n}\n",
         "Unrecognized key word \"DEPTH\".\nUnable to read INCLUDE section.\n", 5},
        {"END:\nSHAPE: round\n", ""},
        {"UNITS {\n  LENGTH: 1 INCHES\n", "Hit end of file without reading '}' for tag UNITS\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMessages(c.sections),
                  vtest::failedInLastEntry(c.sections, c.messages, c.line))
            << c.sections;
}

// Breaking the order rule makes the read fail but undoes nothing. The include and the late body
// are both in the data afterwards, so a caller that goes on after a failed read has to expect
// partly filled data.
TEST_F(ZaModelDataFile, AnIncludeFollowedByABodyKeepsTheBodyAndFails) {
    ZaModelData md;
    std::string m;
    EXPECT_FALSE(readModelText(md, modelText("INCLUDE {\n  FILE_NAME: a.mdl\n}\n" +
                                             body("pelvis", "GLOBAL")), &m));
    EXPECT_EQ(md.bodies.count, 1);
    EXPECT_EQ(md.includes.count, 1);
}

// Reading stops right after the line end of END, so a caller can go on with other data in the same
// stream. The reader must not take more from the stream than it has used, or the next line would
// be lost.
TEST_F(ZaModelDataFile, EndLeavesTheStreamAfterItsLine) {
    std::istringstream in(modelText(body("pelvis", "GLOBAL") + "END:\nZelk Graphic Mapping File\n"));
    ZaModelData md;
    // The version pointer may be null when the caller has no use for the number. The header has to
    // be read first, because readSections starts at the first section.
    ASSERT_TRUE(ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState));
    ASSERT_TRUE(md.readSections(in, ZtStr()));
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "Zelk Graphic Mapping File");
    EXPECT_EQ(md.bodies.count, 1);
}

TEST_F(ZaModelDataFile, ALastBlockWithoutLineEndStillCounts) {
    std::string text = modelText(body("pelvis", "GLOBAL"));
    // The text now ends with the closing brace itself. A reader that counts only lines with a line
    // end would miss the brace and report an unfinished BODY.
    text.pop_back();
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, text));
    EXPECT_EQ(md.bodies.count, 1);
}

// The variable is expanded on reading and put back on writing, so a file stays usable on a machine
// where the data lies elsewhere. Both directions need the variable to have the same value, so it
// is set for the whole test.
TEST_F(ZaModelDataFile, IncludeRecordsExpandAndContractTheDataDirectory) {
    vtest::ScopedEnv data("HALVERN_DATA_DIR", "/data/ws/");
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, modelText("INCLUDE {\n  FILE_NAME: $HALVERN_DATA_DIR/model/hand.mdl\n"
                                            "  BODY_NAME_SUFFIX:   _R  \n}\n")));
    ASSERT_EQ(md.includes.count, 1);
    // The variable's value ends in a slash and the text after the name begins with one, yet the
    // stored path has a single slash between them.
    EXPECT_EQ(md.includes.items[0]->fileName, "/data/ws/model/hand.mdl");
    EXPECT_EQ(md.includes.items[0]->bodyNameSuffix, "_R");
    // A record without BODY_ID_OFFSET gets 0, and the writer then puts the entry out even though
    // the file did not have it.
    EXPECT_EQ(md.includes.items[0]->bodyIdOffset, 0);
    EXPECT_NE(textOf(md).find("INCLUDE {\n  FILE_NAME: $HALVERN_DATA_DIR/model/hand.mdl\n"
                              "  BODY_ID_OFFSET: 0\n  BODY_NAME_SUFFIX: _R\n}\n"),
              std::string::npos);
    std::ostringstream indented;
    // Written by itself with only a stream, the record is indented by two columns, unlike the same
    // record within a model file, which starts at the margin.
    md.includes.items[0]->write(indented);
    EXPECT_EQ(indented.str(), "  INCLUDE {\n    FILE_NAME: $HALVERN_DATA_DIR/model/hand.mdl\n"
                              "    BODY_ID_OFFSET: 0\n    BODY_NAME_SUFFIX: _R\n  }\n");
}

// A warning newer than the error must not turn a failed read into success,
// and an error left in the state before the read must not fail a good one.
TEST_F(ZaModelDataFile, TheResultCountsOnlyErrorsAddedByTheRead) {
    ZaModelData md;
    // The error is planted before the read. If the result were taken from the global state as a
    // whole, the good sections below would count as failed.
    ZtError("an old error");
    // The text has no header because readSections expects the stream to stand at the first
    // section.
    std::istringstream good(body("pelvis", "GLOBAL"));
    EXPECT_TRUE(md.readSections(good, ZtStr()));
    ZtGlobalErrorState.clear();

    std::istringstream bad("SHAPE: round\n");
    ZaModelData other;
    EXPECT_FALSE(other.readSections(bad, ZtStr()));
}

// ---------------------------------------------------------------------------
// BODY

TEST_F(ZaModelDataFile, BodyTable) {
    // The rows that leave out NAME or PARENT_NAME cannot use body(), which writes both, so they
    // put the section together from this block.
    const std::string cs = "  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n    ROTATION: 0 0 0 Z Y X\n  }\n";
    struct Case {
        std::string sections;
        const char* messages;
        int line = 0;  // the damaged line named, when not the last section's first
    };
    const Case cases[] = {
        {"BODY {\n" + cs + "  PARENT_NAME: GLOBAL\n}\n",
         "No NAME specified in BODY section.\nUnable to read BODY section.\n"},
        {"BODY {\n  NAME: a\n  PARENT_NAME: GLOBAL\n}\n",
         "No COORDINATE_SYSTEM specified in BODY section.\nUnable to read BODY section.\n"},
        {"BODY {\n  NAME: a\n" + cs + "}\n", "No parent specified for body a.\n"},
        {"BODY {\n  NAME {\n  }\n}\n",
         "Invalid value for NAME in BODY section.\nUnable to read BODY section.\n", 4},
        {"BODY {\n  NAME: left arm\n}\n",
         "Body name \"left arm\" has invalid characters.\nUnable to read BODY section.\n", 4},
        {"BODY {\n  NAME: arm\xc3\xa9\n}\n",
         "Body name \"arm\xc3\xa9\" has invalid characters.\nUnable to read BODY section.\n", 4},
        {body("a", "GLOBAL", "  ID: x\n"),
         "Invalid integer value.\nUnable to read ID for body \"a\".\nUnable to read BODY section.\n",
         5},
        {"BODY {\n  ID: x\n  NAME: a\n}\n",
         "Invalid integer value.\nUnable to read ID.\nUnable to read BODY section.\n", 4},
        // Ids are kept as read; merging and building judge them.
        {body("a", "GLOBAL", "  ID: 0\n"), ""},
        {body("a", "GLOBAL", "  ID: -4\n"), ""},
        {body("a", "GLOBAL", "  ID: 2000000\n"), ""},
        {body("a", "GLOBAL", "  ID: 99999999999999\n"),
         "Invalid body id 99999999999999: body ids must lie between -2147483648 and 2147483647.\n"
         "Unable to read ID for body \"a\".\nUnable to read BODY section.\n",
         5},
        {body("a", "GLOBAL", "  ID: 7 and more\n"), ""},
        {body("a", "GLOBAL", "  COLOR: red\n"),
         "Unrecognized key word \"COLOR\" in BODY section for body \"a\".\nUnable to read BODY section.\n",
         5},
        {"BODY {\n  NAME: a\n" + cs + "  PARENT_NAME {\n  }\n}\n",
         "Invalid value for PARENT_NAME for body \"a\".\nUnable to read BODY section.\n", 9},
        {body("a", "my root"),
         "Body names cannot contain spaces.\nInvalid value for PARENT_NAME for body \"a\".\n"
         "Unable to read BODY section.\n",
         9},
        {body("a", "GLOBAL") + body("b", "c") + body("c", "GLOBAL"),
         "Body \"b\" specifies an undefined parent body \"c\".\n", 17},
        {body("a", "global") + body("b", "Global"), ""},
        {body("a", "GLOBAL") + body("a", "GLOBAL"), "Multiple bodies have name \"a\".\n", 12},
        {body("a", "GLOBAL", "  ID: 3\n") + body("b", "a", "  ID: 3\n"),
         "Multiple bodies have id 3.\n", 14},
        {"body {\n  name: a\n  Coordinate_System {\n    translation: 1 2 3\n"
         "    rotation: 0 0 0 x y z\n  }\n  Parent_Name: GLOBAL\n}\n",
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMessages(c.sections),
                  vtest::failedInLastEntry(c.sections, c.messages, c.line))
            << c.sections;
}

TEST_F(ZaModelDataFile, CoordinateSystemTable) {
    struct Case {
        int line;  // the line named: the entry refused, or the COORDINATE_SYSTEM line
        const char* entries;
        const char* messages;   // before "Unable to read COORDINATE_SYSTEM section for body "a"."
    };
    const Case cases[] = {
        {5, "ROTATION: 0 0 0 Z Y X\n", "No TRANSLATION specified in COORDINATE_SYSTEM section.\n"},
        {5, "TRANSLATION: 1 2 3\n", "No ROTATION specified in COORDINATE_SYSTEM section.\n"},
        {6, "TRANSLATION: 1 2\nROTATION: 0 0 0 Z Y X\n",
         "No value given.\nInvalid Z component\nUnable to read value for TRANSLATION.\n"},
        {7, "TRANSLATION: 1 2 3\nROTATION: 0 q 0 Z Y X\n",
         "Invalid floating point value.\nInvalid Y component\nUnable to read value for ROTATION.\n"},
        {7, "TRANSLATION: 1 2 3\nROTATION: 0 0 0 Z Y\n", "Expecting identifier.\n"},
        {7, "TRANSLATION: 1 2 3\nROTATION: 0 0 0 Z Y 3\n", "Invalid identifier.\n"},
        {7, "TRANSLATION: 1 2 3\nROTATION: 0 0 0 Z Y W\n",
         "The rotation order has not been fully specified.\n"},
        {7, "TRANSLATION: 1 2 3\nROTATION: 0 0 0 Z y z\n",
         "The \"Z\" component of the rotation order is specified more than once in the "
         "COORDINATE_SYSTEM section.\n"},
        {7, "TRANSLATION: 1 2 3\nSCALE: 2\n",
         "Unrecognized key word \"SCALE\" in COORDINATE_SYSTEM section.\n"},
    };
    for (const Case& c : cases) {
        std::string sections = std::string("BODY {\n  NAME: a\n  COORDINATE_SYSTEM {\n") + c.entries +
                               "  }\n  PARENT_NAME: GLOBAL\n}\n";
        // The row's messages come first, then the two enclosing sections report in turn, and the
        // line is added once at the end.
        EXPECT_EQ(readMessages(sections),
                  std::string(c.messages) +
                      "Unable to read COORDINATE_SYSTEM section for body \"a\".\n"
                      "Unable to read BODY section.\nAt line " +
                      std::to_string(c.line) + ", in the BODY section.\n")
            << c.entries;
    }
}

TEST_F(ZaModelDataFile, RotationOrderAndAnglesGiveTheBodysTransform) {
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, modelText("BODY {\n  NAME: a\n  COORDINATE_SYSTEM {\n"
                                            "    TRANSLATION: 1 2 3\n    ROTATION: 0 1.5708 0 z y x\n"
                                            "  }\n  PARENT_NAME: GLOBAL\n}\n")));
    const ZaMDBody& b = *md.bodies.items[0];
    // Lower case letters give the same axis numbers as upper case ones, so "z y x" is stored as 3,
    // 2, 1.
    EXPECT_EQ(std::vector<int>(b.coordSystem.rotationOrder, b.coordSystem.rotationOrder + 3),
              (std::vector<int>{3, 2, 1}));
    ZtCoordSystem m;
    b.getCoordSystem(m);
    // A quarter turn about Y takes X to -Z; the translation stands in 12..14.
    ZtPoint x;
    ZtCoordSystem::transformPoint(x, ZtPoint(1, 0, 0), m);
    // The rotation takes (1, 0, 0) to (0, 0, -1), and adding the translation (1, 2, 3) gives (1,
    // 2, 2). The tolerance is needed because 1.5708 is only close to a quarter turn.
    EXPECT_NEAR(x.x, 1.0f, 1e-4);
    EXPECT_NEAR(x.y, 2.0f, 1e-4);
    EXPECT_NEAR(x.z, 2.0f, 1e-4);
    EXPECT_EQ(m.s[15], 1.0f);
}

// ---------------------------------------------------------------------------
// SLIDER_GROUP

TEST_F(ZaModelDataFile, SliderGroupTable) {
    struct Case {
        int line;  // the line named: the entry refused
        std::string sections;
        const char* messages;
    };
    const Case cases[] = {
        {4, "SLIDER_GROUP {\n  NAME: my face\n}\n",
         "Slider group names cannot contain spaces.\nInvalid value for NAME in SLIDER_GROUP section.\n"
         "Unable to read SLIDER_GROUP section.\n"},
        {4, "SLIDER_GROUP {\n  NAME {\n  }\n}\n",
         "Invalid value for NAME in SLIDER_GROUP section.\nUnable to read SLIDER_GROUP section.\n"},
        {5, "SLIDER_GROUP {\n  SLIDERS {\n    big smile\n  }\n}\n",
         "Slider names cannot contain spaces.\nInvalid value for slider name in SLIDERS section.\n"
         "Unable to read SLIDER_GROUP section.\n"},
        {4, "SLIDER_GROUP {\n  KNOBS {\n  }\n}\n",
         "Unrecognized key word \"KNOBS\" in SLIDER_GROUP section.\nUnable to read SLIDER_GROUP section.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMessages(c.sections),
                  vtest::failedInLastEntry(c.sections, c.messages, c.line))
            << c.sections;
}

TEST_F(ZaModelDataFile, SlidersAreStoredSortedWithoutDuplicates) {
    ZaModelData md;
    // The first group gives SLIDERS twice, and the second time it stands on one line, so
    // "replaced" alone is left from four names. The second group lists b, a, b, which must come
    // out as a, b. Blank lines and blanks around a name do not count.
    ASSERT_TRUE(readModelText(md, modelText("SLIDER_GROUP {\n  SLIDERS {\n    b\n\n  a  \n    b\n"
                                            "  }\n  SLIDERS: replaced\n}\nSLIDER_GROUP {\n"
                                            "  SLIDERS {\n    b\n    a\n    b\n  }\n}\n")));
    ASSERT_EQ(md.sliderGroups.count, 2);
    EXPECT_TRUE(md.sliderGroups.items[0]->name.isNull());
    EXPECT_EQ(md.sliderGroups.items[0]->sliders.count, 1);   // a second SLIDERS replaces
    const ZaMDSliderGroup& g = *md.sliderGroups.items[1];
    ASSERT_EQ(g.sliders.count, 2);
    EXPECT_EQ(g.sliders.items[0], "a");
    EXPECT_EQ(g.sliders.items[1], "b");
    // A group without NAME is written without its NAME line and reads back so.
    EXPECT_NE(textOf(md).find("SLIDER_GROUP {\n  SLIDERS {\n    a\n    b\n  }\n}\n"),
              std::string::npos);
}

// A warning text repeats at most ZaMDMaxRepeatedWarnings times in one
// file, over all its sections; what is read does not change.
TEST_F(ZaModelDataFile, RepeatedCleaningWarningsStopAtTheBound) {
    // The section names a body and a material that the file does not define. This passes only
    // because the text below marks both kinds as external.
    auto geometry = [](const std::string& lines) {
        return "GEOMETRY {\n  BODY: b\n  MATERIAL_GROUP {\n    MATERIAL: m\n    POLYGONS {\n" +
               lines + "    }\n  }\n}\n";
    };
    auto repeat = [](const std::string& line, int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += line;
        return text;
    };
    ZaModelData md;
    std::string messages;
    ASSERT_TRUE(readModelText(
        md,
        modelText(
            "BODIES: EXTERNAL\nMATERIALS: EXTERNAL\nVERTICES {\n  COORDINATES: 0 0 0 1 0 0 0 1 0\n}\n" +
            geometry(repeat("1 2 2 3\n", 80) + repeat("1 1 2\n", 70)) +
            geometry(repeat("3 2 2 1\n", 80))),
        &messages));
    ASSERT_EQ(md.geometries.count, 2);
    EXPECT_EQ(md.geometries.items[0]->materialGroups.items[0]->polygons.primitiveCount(), 80);
    EXPECT_EQ(md.geometries.items[1]->materialGroups.items[0]->polygons.primitiveCount(), 80);
    const std::string duplicate = "WARNING: Duplicate vertex in polygon removed.\n";
    const std::string degenerate = "WARNING: Degenerate polygon removed.\n";
    // The counts below are worked out for a bound of 100, so a changed bound stops the test here,
    // before the long texts are compared.
    ASSERT_EQ(ZaMDMaxRepeatedWarnings, 100);
    // The first 80 polygons give 80 duplicate warnings. The next 20 give both warnings, which
    // brings the duplicate text to 100 and silences it. The other 50 then give only the degenerate
    // warning, which ends at 70 and stays below its bound. The second section's 80 duplicates are
    // silent, since the count is not started again for a new section.
    EXPECT_EQ(messages,
              repeat(duplicate, 80) + repeat(duplicate + degenerate, 20) + repeat(degenerate, 50));
}

// A line continuation puts a line end inside a value: a name holding one is
// refused as a name with a blank, since it could not be written back as
// one entry (found by the fuzzer through a MATERIAL name).
TEST_F(ZaModelDataFile, ALineEndInsideANameIsRefused) {
    // The entry covers two lines of the file because of the continuation, and the line named is
    // the one where it begins.
    EXPECT_EQ(readMessages("MATERIAL {\n  NAME: ab\\\ncd\n}\n"),
              "Material names cannot contain spaces.\nInvalid value for NAME in MATERIAL section.\n"
              "Unable to read MATERIAL section.\nAt line 4, in the MATERIAL section.\n");
    // The continuation also works in front of a carriage return and line feed, so files with such
    // line ends meet the same refusal.
    EXPECT_EQ(readMessages("SLIDER_GROUP {\n  NAME: g\\\r\nh\n}\n"),
              "Slider group names cannot contain spaces.\nInvalid value for NAME in SLIDER_GROUP "
              "section.\nUnable to read SLIDER_GROUP section.\n"
              "At line 4, in the SLIDER_GROUP section.\n");
}

// An include's file name and body-name suffix are written as they were
// read; a line continuation can put a line end into them, which would not
// read back, so such a record is refused before anything is written (the
// fuzzer found the file name).
TEST_F(ZaModelDataFile, IncludeValuesThatWouldNotReadBackAreNotWritten) {
    vtest::ScopedEnv noData("HALVERN_DATA_DIR", nullptr), noZelk("ZELK_DATA_DIR", nullptr);
    struct Case {
        std::string include;
        std::string message;
    };
    // A line break would cut the value in two when read back, and a brace is refused in the suffix
    // as well. The reader accepts all three records, so it is left to the writer to find them.
    const Case cases[] = {
        {"INCLUDE {\n  FILE_NAME: hand\\\n.mdl\n}\n",
         "The FILE_NAME of an INCLUDE section \"hand\n.mdl\" cannot be written: it holds a line "
         "break."},
        {"INCLUDE {\n  FILE_NAME: hand.mdl\n  BODY_NAME_SUFFIX: _\\\nL\n}\n",
         "The BODY_NAME_SUFFIX of an INCLUDE section \"_\nL\" cannot be written: it holds a line "
         "break."},
        {"INCLUDE {\n  FILE_NAME: hand.mdl\n  BODY_NAME_SUFFIX: _{L}\n}\n",
         "The BODY_NAME_SUFFIX of an INCLUDE section \"_{L}\" cannot be written: it holds a "
         "brace."},
    };
    for (const Case& c : cases) {
        ZaModelData md;
        // The read has to succeed here: the test is about values that the data can hold although
        // the file format cannot express them.
        ASSERT_TRUE(readModelText(md, modelText(c.include))) << c.include;
        std::ostringstream os;
        EXPECT_FALSE(md.write(os)) << c.include;
        // The stream must still be empty, so the check runs over the records before the first byte
        // goes out. A caller is then not left with half a file.
        EXPECT_EQ(os.str(), "") << c.include;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.message + "\nUnable to write file.\n");
        ZtGlobalErrorState.clear();
    }
    // A '$' in the file name goes out and reads back as it came in.
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, modelText("INCLUDE {\n  FILE_NAME: $NOT_SET/hand.mdl\n}\n")));
    std::ostringstream os;
    EXPECT_TRUE(md.write(os)) << messagesOf(ZtGlobalErrorState);
    EXPECT_NE(os.str().find("FILE_NAME: $NOT_SET/hand.mdl\n"), std::string::npos) << os.str();
}

TEST_F(ZaModelDataFile, BlendSlidersMustBeInTheirGroup) {
    const std::string blend =
        "VERTICES {\n  COORDINATES: 0 0 0 1 1 1\n  EFFECTS {\n    BLEND {\n      SLIDER_GROUP: face\n"
        "      SLIDER_NAME: smile\n      VECTORS: 0 1 0 1\n    }\n  }\n}\n";
    // The group stands after the vertices that use it and is still found, so the check has to wait
    // until the whole file was read. Section order is free for this reference.
    EXPECT_EQ(readMessages(blend + "SLIDER_GROUP {\n  NAME: face\n  SLIDERS: smile\n}\n"), "");
    // A slider missing from a known group is reported on the SLIDER_NAME line, 8. In the next case
    // the group itself is missing, and the SLIDER_GROUP line, 7, is named.
    EXPECT_EQ(readMessages(blend + "SLIDER_GROUP {\n  NAME: face\n  SLIDERS: frown\n}\n"),
              "Invalid slider name 'smile' used in the blend effects.\n"
              "At line 8, in the VERTICES section.\n");
    EXPECT_EQ(readMessages(blend),
              "Undefined slider group 'face' used in the blend effects.\n"
              "At line 7, in the VERTICES section.\n");
}

// A stream that fails part way through must never give a successful write,
// wherever the failure falls (the include sections, written last without
// checks of their own, included).
TEST_F(ZaModelDataFile, AWriteThatFailsPartWayIsReportedWherever) {
    // With the variables unset the written text is exactly kFullFile, so its size can serve as the
    // bound of the loop below.
    vtest::ScopedEnv noData("HALVERN_DATA_DIR", nullptr), noZelk("ZELK_DATA_DIR", nullptr);
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, kFullFile));
    // The cut stays below the length of the text, so some output is left over in each round and
    // the write has to fail. Steps of seven bytes spread the failures over the sections without
    // trying each position.
    for (size_t cut = 0; cut < kFullFile.size(); cut += 7) {
        vtest::FailingBuf buf(cut);
        std::ostream os(&buf);
        EXPECT_FALSE(md.write(os)) << cut;
        EXPECT_TRUE(ZtGlobalErrorState.isError()) << cut;
        // The state is cleared in each round. Otherwise the error of the first round would satisfy
        // the check in the later ones, even if they reported nothing.
        ZtGlobalErrorState.clear();
    }
}

// A number that is not finite, which no reader takes, is never written: the
// writer refuses the record that holds it before it writes anything (it
// once wrote an infinity as 1e+39, which read back as one).
TEST_F(ZaModelDataFile, NumbersThatAreNotFiniteAreNotWritten) {
    vtest::ScopedEnv noData("HALVERN_DATA_DIR", nullptr), noZelk("ZELK_DATA_DIR", nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // The reader refuses such numbers, so they cannot come from a text. Each row puts one into
        // the data after a good read, as a program that edits a model could.
        std::function<void(ZaModelData&)> edit;
        std::string message;
    };
    const Case cases[] = {
        {"rotation", [&](ZaModelData& md) { md.bodies.items[1]->coordSystem.rotation.y = nan; },
         "Body \"thigh_L\" cannot be written: it holds a number that is not finite."},
        {"coordinate",
         [&](ZaModelData& md) { md.vertices.items[0]->coordinates.items[1].z = -inf; },
         "Vertex set \"pelvis_vertices\" cannot be written: it holds a number that is not finite."},
        {"material",
         [&](ZaModelData& md) {
             // The fixture has no MATERIAL section, so the row adds a material, with only its name
             // and the one bad number set.
             ZaMDMaterial skin;
             skin.name = "skin";
             skin.shininess = inf;
             md.addMaterial(skin);
         },
         "Material \"skin\" cannot be written: it holds a number that is not finite."},
        {"length scale", [&](ZaModelData& md) { md.lengthScale = nan; },
         "The units cannot be written: they hold a number that is not finite."},
    };
    for (const Case& c : cases) {
        // Each row starts from a newly read model, so the bad number of one row cannot cause the
        // refusal expected in the next.
        ZaModelData md;
        ASSERT_TRUE(readModelText(md, kFullFile));
        c.edit(md);
        std::ostringstream os;
        EXPECT_FALSE(md.write(os)) << c.name;
        // No byte may be written, even for the vertex set and the material, which have good
        // sections before them. The check for finite numbers therefore covers the data before the
        // output starts.
        EXPECT_EQ(os.str(), "") << c.name;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.message + "\nUnable to write file.\n")
            << c.name;
        ZtGlobalErrorState.clear();
    }
}
