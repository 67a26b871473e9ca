// GEOMETRY sections: the cleaning of primitive lines with its warnings,
// the section's errors, the checks against the vertex sets after the whole
// file, and the written form.
#include "model/ZaMDGeometry.h"

#include "model/ZaModelData.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;
using vtest::modelText;
using vtest::readMessages;
using vtest::readModelText;

using ZaMDGeometryTest = vtest::ModelTest;

// Each primitive ends in a semicolon, as in "1 2 3;3 4 5;". No primitives give an empty string,
// while a primitive without indices would still show as a lone semicolon.
std::string listsOf(const ZaMDIndexLists& l) {
    std::string s;
    for (int k = 0; k < l.primitiveCount(); ++k) {
        for (int i = 0; i < l.primitiveSize(k); ++i)
            s += (i ? " " : "") + std::to_string(l.primitive(k)[i]);
        s += ";";
    }
    return s;
}

// Writes each corner as vertex/texture, for example "1/1 2/2 3/3;", so that a mix-up of the two
// indices is visible.
std::string listsOf(const ZaMDTIndexLists& l) {
    std::string s;
    for (int k = 0; k < l.primitiveCount(); ++k) {
        for (int i = 0; i < l.primitiveSize(k); ++i)
            s += (i ? " " : "") + std::to_string(l.primitive(k)[i].vertexIndex) + "/" +
                 std::to_string(l.primitive(k)[i].texCoordIndex);
        s += ";";
    }
    return s;
}

// A file with one body "b", a vertex set of eight points, a material skin
// and the given GEOMETRY entries.
std::string withGeometry(const std::string& entries, const std::string& after = "") {
    return "MATERIAL {\n  NAME: skin\n}\n"
           "BODY {\n  NAME: b\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n"
           "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n"
           "VERTICES {\n  NAME: v\n  COORDINATES: 0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1\n}\n"
           "GEOMETRY {\n  BODY: b\n  VERTICES: v\n" + entries + "}\n" + after;
}

}  // namespace

// Calls the reader of plain primitive lines directly, without a file around it. A vertex equal to
// the one before it is dropped, and in closed lists also a last vertex equal to the first. What is
// left needs three vertices, or two for a line. Each removal gives a warning, not an error.
TEST_F(ZaMDGeometryTest, PrimitiveLinesAreCleaned) {
    struct Case {
        const char* key;
        const char* lines;
        const char* kept;
        const char* warnings;
    };
    // In "1 2 2 3 1" the second 2 and the closing 1 go, which leaves 1 2 3 and two warnings. "1 2
    // 1" loses its closing 1, and the remaining two vertices are too few for a polygon. "1 2 1 3"
    // stays whole, since its equal vertices are not neighbours. The single vertex of the line "7"
    // is its own first and last, so it is dropped as a duplicate before the empty line is dropped
    // as degenerate.
    const Case cases[] = {
        {"POLYGONS", "1 2 3 4\n", "1 2 3 4;", ""},
        {"POLYGONS", "1 2 3\n3 4 5\n", "1 2 3;3 4 5;", ""},
        {"POLYGONS", "1 2 2 3 1\n", "1 2 3;",
         "WARNING: Duplicate vertex in polygon removed.\nWARNING: Duplicate vertex in polygon removed.\n"},
        {"POLYGONS", "1 2 1\n", "",
         "WARNING: Duplicate vertex in polygon removed.\nWARNING: Degenerate polygon removed.\n"},
        {"POLYGONS", "1 2 1 3\n", "1 2 1 3;", ""},
        {"POLYGONS", "\n   \n1 2 3\n\n", "1 2 3;", ""},
        {"TRIANGLE_STRIPS", "1 2 3 1\n", "1 2 3 1;", ""},
        {"TRIANGLE_STRIPS", "1 2\n", "", "WARNING: Degenerate triangle strip removed.\n"},
        {"LINES", "4 9 4\n", "4 9;", "WARNING: Duplicate vertex in line removed.\n"},
        {"LINES", "7\n", "",
         "WARNING: Duplicate vertex in line removed.\nWARNING: Degenerate line removed.\n"},
        {"LINES", "1 2 -\n", "1 2;", ""},
    };
    for (const Case& c : cases) {
        ZaMDMaterialGroup g;
        // Binds to the list of the group that belongs to the key; any key other than POLYGONS and
        // LINES ends up at the triangle strips.
        ZaMDIndexLists& lists = std::string(c.key) == "POLYGONS"    ? g.polygons
                                : std::string(c.key) == "LINES"     ? g.lines
                                                                    : g.triangleStrips;
        // Strips are not closed, so a strip may end on the vertex it began with: "1 2 3 1" is kept
        // as it is.
        bool closed = std::string(c.key) != "TRIANGLE_STRIPS";
        bool isLine = std::string(c.key) == "LINES";
        // This word appears in the text of the warnings, so it has to match the wording in the
        // table.
        const char* kind = closed ? (isLine ? "line" : "polygon") : "triangle strip";
        // The result is true even for rows where nothing is kept, because removing a bad primitive
        // does not make the read fail.
        EXPECT_TRUE(g.readIndexLists(c.lines, lists, closed, isLine, kind)) << c.lines;
        EXPECT_EQ(listsOf(lists), c.kept) << c.lines;
        // The reader takes no error state as an argument; its warnings are found in the global
        // one.
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.warnings) << c.lines;
        // Without this the warnings of one row would show up in the comparison of the next.
        ZtGlobalErrorState.clear();
    }
}

// The line mixes slash, comma and a slash with blanks around it. Duplicates are judged by the
// vertex alone: 3/4 goes because it follows 3/3, and 1/5 goes because the polygon began at vertex
// 1, although both have texture indices of their own.
TEST_F(ZaMDGeometryTest, TexturedLinesTakeAnyDelimiter) {
    ZaMDMaterialGroup g;
    EXPECT_TRUE(g.readTIndexLists("1/1 2,2 3 / 3 3/4 1/5\n", g.texturedPolygons, true, false,
                                  "textured polygon"));
    EXPECT_EQ(listsOf(g.texturedPolygons), "1/1 2/2 3/3;");
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "WARNING: Duplicate vertex in textured polygon removed.\n"
              "WARNING: Duplicate vertex in textured polygon removed.\n");
    // Leaves the global state empty for whatever runs next.
    ZtGlobalErrorState.clear();
    std::ostringstream os;
    // Writes a run of three corners with blanks only between them and no line end, which is left
    // to the caller.
    ZaMDWriteTIndices(g.texturedPolygons.primitive(0), 3, os);
    EXPECT_EQ(os.str(), "1/1 2/2 3/3");
}

// Lines of "v/t" pairs are read in one go; any other delimiter is read
// entry by entry. Both must give the same lists and messages, wherever the
// numbers stand and however long they are.
TEST_F(ZaMDGeometryTest, TexturedPairLinesReadAsEntryByEntry) {
    const std::string lines[] = {
        "1/1 2/2 3/3\n",
        "  1/1\t2/2   3/3  \n4/4 5/5 6/6 7/7\n",
        "001/01 2/0000002 3/3\n",
        "1234567/1 7654321/2 3/3\n",
        "12345678/1 2/2 3/3\n",  // eight digits
        "1/1 2/2 3/3",           // no line end
        "1/1 2/2 3/",            // cut short
        "1/1 2/2 -3/3\n",
        "1/1 1/2 2/2 3/3 3/4\n",  // duplicates
        "1/1 2/2\n",              // degenerate
        "1/1 2/2 3/3 4/4 5/5 6/6 7/7 8/8 9/9 10/10 11/11 12/12 13/13 14/14 15/15 16/16 17/17 "
        "18/18 19/19 20/20 21/21 22/22 23/23 24/24 25/25 26/26 27/27 28/28 29/29 30/30 31/31 "
        "32/32 33/33\n",  // more pairs than a line read in one go takes
    };
    // The result of the read is ignored, since some of these lines are refused. What gets compared
    // is the lists kept and the messages, joined by a bar; a partly filled list therefore has to
    // be the same in both ways of reading too.
    auto read = [](const std::string& text) {
        ZaMDMaterialGroup g;
        g.readTIndexLists(ZtStr(text.c_str()), g.texturedPolygons, true, false, "textured polygon");
        const std::string out = listsOf(g.texturedPolygons) + "|" + messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        return out;
    };
    for (const std::string& line : lines) {
        // The same numbers in the same places with commas for slashes, which sends the line
        // through the reading by single entries.
        std::string other = line;
        for (char& c : other)
            if (c == '/')
                c = ',';
        EXPECT_EQ(read(line), read(other)) << line;
    }
    // Equal results could still be equally wrong, so one line is pinned to its value: leading
    // zeros do not change a number, and no message follows the bar.
    EXPECT_EQ(read(lines[2]), "1/1 2/2 3/3;|");
}

// Each row gives the complete messages for one set of entries. They run from the innermost cause
// outwards, one line for each enclosing section, and end with the line number and the section
// where the read stopped.
TEST_F(ZaMDGeometryTest, ErrorTable) {
    const std::string group = "  MATERIAL_GROUP {\n    MATERIAL: skin\n";
    struct Case {
        std::string entries;
        const char* messages;
    };
    const Case cases[] = {
        {group + "    POLYGONS: 1 0 3\n  }\n",
         "Indices must be greater than zero.\nUnable to read vertex indices for POLYGON section.\n"
         "Unable to read MATERIAL_GROUP section \"skin\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {group + "    POLYGONS: 1 2 x\n  }\n",
         "Unable to read vertex index.\nUnable to read vertex indices for POLYGON section.\n"
         "Unable to read MATERIAL_GROUP section \"skin\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {group + "    TEXTURED_POLYGONS: 0/1 2/2 3/3\n  }\n  TEXTURE_COORDINATES: 0 0 1 0 1 1\n",
         "Indices must be greater than zero.\n"
         "Unable to read vertex indices for TEXTURED_POLYGONS section.\n"
         "Unable to read MATERIAL_GROUP section \"skin\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {group + "    TEXTURED_POLYGONS: 1/1 2\n  }\n",
         "Unable to read delimiter.\nUnable to read vertex indices for TEXTURED_POLYGONS section.\n"
         "Unable to read MATERIAL_GROUP section \"skin\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {group + "    TEXTURED_TRIANGLE_STRIPS: 1/1 2/x 3/3\n  }\n",
         "Unable to read texture coordinate index.\n"
         "Unable to read vertex indices for TEXTURED_TRIANGLE_STRIPS section.\n"
         "Unable to read MATERIAL_GROUP section \"skin\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {group + "    TEXTURED_POLYGONS: 1/1 2/2 3/3\n  }\n  TEXTURE_COORDINATES: 0 0 1 0\n",
         "Invalid texture coordinate index.\nUnable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {group + "    TEXTURED_TRIANGLE_STRIPS: 1/1 2/2 3/3\n  }\n  TEXTURE_COORDINATES: 0 0 1 0\n",
         "Invalid texture coordinate index.\nUnable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {"  TEXTURE_COORDINATES: 0 0 1 0 1 1\n" + group +
             "    TEXTURED_POLYGONS: 1/1 2/2 3/3\n  }\n",
         ""},
        {"  TEXTURE_COORDINATES: 0 0 1 0 1\n",
         "Error reading texture coordinate.\nUnable to read GEOMETRY section \"b\".\n"
         "At line 21, in the GEOMETRY section.\n"},
        {group + "    BONES: 0 0 0 1 1\n  }\n",
         "Error reading Z coordinate.\nUnable to read BONE coordinates.\n"
         "Unable to read MATERIAL_GROUP section \"skin\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {group + "    BONES: 0 0 0\n  }\n",
         "Unable to read BONE coordinates.\nUnable to read MATERIAL_GROUP section \"skin\".\n"
         "Unable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {group + "    line_width: 2\n  }\n",
         "Unrecognized key word \"line_width\".\nUnable to read MATERIAL_GROUP section \"skin\".\n"
         "Unable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {group + "    LINE_WIDTH: wide\n  }\n",
         "Invalid integer value.\nUnable to read LINE_WIDTH.\n"
         "Unable to read MATERIAL_GROUP section \"skin\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 23, in the GEOMETRY section.\n"},
        {"  MATERIAL_GROUP {\n    MATERIAL: leather\n  }\n",
         "Non-existant material 'leather' specified in MATERIAL_GROUP section.\n"
         "Unable to read MATERIAL_GROUP section \"leather\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 22, in the GEOMETRY section.\n"},
        {"  MATERIAL_GROUP {\n    MATERIAL: red skin\n  }\n",
         "Material names cannot contain spaces.\n"
         "Invalid value for MATERIAL in MATERIAL_GROUP section.\n"
         "Unable to read MATERIAL_GROUP section.\nUnable to read GEOMETRY section \"b\".\n"
         "At line 22, in the GEOMETRY section.\n"},
        {"  MATERIAL_GROUP {\n    POLYGONS: 1 2 3\n  }\n", ""},
        {"  NORMALS: 1\n",
         "Unrecognized key word \"NORMALS\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 21, in the GEOMETRY section.\n"},
        {"  VERTICES: my set\n",
         "Vertex group names cannot contain spaces.\nInvalid value for VERTICES.\n"
         "Unable to read GEOMETRY section \"b\".\n"
         "At line 21, in the GEOMETRY section.\n"},
        // Checks made once the whole file was read name the refused line,
        // as every check made while reading does.
        {group + "    POLYGONS: 1 2 9\n  }\n",
         "A POLYGON references a vertex (9) that does not exist.\n"
         "Invlalid vertex in GEOMETRY for body b.\nAt line 23, in the GEOMETRY section.\n"},
        {group + "    LINES: 1 12\n  }\n",
         "A LINE references a vertex (12) that does not exist.\nInvlalid vertex in GEOMETRY for body b.\n"
         "At line 23, in the GEOMETRY section.\n"},
    };
    // The texts must match in full, so a row with an empty string demands a read without errors
    // and without warnings.
    for (const Case& c : cases)
        EXPECT_EQ(readMessages(withGeometry(c.entries)), c.messages) << c.entries;
}

// The first index beyond the vertex set is the one named, wherever it
// stands among the indices the check compares at once, with its line.
TEST_F(ZaMDGeometryTest, TheFirstIndexBeyondTheVerticesIsNamedWhereverItStands) {
    const int indices = 27;  // nine triangles over the eight points
    // Puts the bad index at each of the 27 positions in turn, once alone and once with a second
    // bad index right behind it. At the last position there is no room for the second, so both
    // runs use the same text.
    for (int at = 0; at < indices; ++at)
        for (int second : {0, 12}) {
            std::string polygons;
            for (int i = 0; i < indices; ++i) {
                // The other indices cycle through 1 to 8, all valid. Neighbours always differ,
                // even across the wrap from 8 to 1, so no polygon is cleaned and no warning gets
                // into the messages.
                const int index = i == at ? 9 : i == at + 1 && second ? second : 1 + i % 8;
                // A line ends after every third index, which gives nine polygons on nine lines.
                // This is what the line number expected below rests on.
                polygons += std::to_string(index) + (i % 3 == 2 ? "\n" : " ");
            }
            SCOPED_TRACE(polygons);
            EXPECT_EQ(readMessages(withGeometry("  MATERIAL_GROUP {\n    POLYGONS {\n" + polygons +
                                                "    }\n  }\n")),
                      "A POLYGON references a vertex (9) that does not exist.\n"
                      "Invlalid vertex in GEOMETRY for body b.\n"
                      "At line " +
                          std::to_string(23 + at / 3) + ", in the GEOMETRY section.\n");
        }
}

// These rows build their own small files, because what is tested depends on which sections are
// there and in what order they come.
TEST_F(ZaMDGeometryTest, EndOfFileChecks) {
    const std::string cs = "  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n    ROTATION: 0 0 0 Z Y X\n  }\n";
    struct Case {
        std::string sections;
        const char* messages;
    };
    // Names are resolved at different times. A vertex set may follow the GEOMETRY that uses it,
    // since it is looked up after the whole file, but a material must already be defined when its
    // group is read, so the last row fails. BODIES: EXTERNAL and MATERIALS: EXTERNAL switch off
    // the check on the names they cover. A group with bones alone needs no vertex set.
    const Case cases[] = {
        {"GEOMETRY {\n  BODY: ghost\n}\n",
         "A GEOMETRY section specifies an undefined body name (ghost).\n"
         "At line 4, in the GEOMETRY section.\n"},
        {"BODIES: EXTERNAL\nGEOMETRY {\n  BODY: ghost\n}\n", ""},
        {"GEOMETRY {\n  VERTICES: v\n}\n",
         "No BODY specified in GEOMETRY section.\nUnable to read GEOMETRY section.\n"
         "At line 3, in the GEOMETRY section.\n"},
        {"BODY {\n  NAME: b\n" + cs +
             "  PARENT_NAME: GLOBAL\n}\n"
             "GEOMETRY {\n  BODY: b\n  VERTICES: missing\n  MATERIAL_GROUP {\n  }\n}\n",
         "GEOMETRY for body \"b\" specifies a VERTICES set (missing) that does not exist.\n"
         "At line 13, in the GEOMETRY section.\n"},
        {"BODY {\n  NAME: b\n" + cs +
             "  PARENT_NAME: GLOBAL\n}\n"
             "GEOMETRY {\n  BODY: b\n  MATERIAL_GROUP {\n    POLYGONS: 1 2 3\n  }\n}\n",
         "GEOMETRY for body \"b\" names no VERTICES set, and there is no unnamed one.\n"
         "At line 11, in the GEOMETRY section.\n"},
        {"BODY {\n  NAME: b\n" + cs +
             "  PARENT_NAME: GLOBAL\n}\n"
             "GEOMETRY {\n  BODY: b\n  MATERIAL_GROUP {\n    BONES: 0 0 0 1 1 1\n  }\n}\n",
         ""},
        {"BODY {\n  NAME: b\n" + cs +
             "  PARENT_NAME: GLOBAL\n}\n"
             "GEOMETRY {\n  BODY: b\n  MATERIAL_GROUP {\n    POLYGONS: 1 2 3\n  }\n}\n"
             "VERTICES {\n  COORDINATES: 0 0 0 1 0 0 1 1 0\n}\n",
         ""},
        {"VERTICES {\n  NAME: v\n  COORDINATES: 0 0 0 1 0 0\n  EFFECTS {\n    FLEX {\n"
         "      BODY: b\n      WEIGHTS: 1 3\n    }\n  }\n}\n",
         "Invalid vertex index (3) in WEIGHTS section.\nUnable to read \"v\" VERTICES section.\n"
         "At line 9, in the VERTICES section.\n"},
        {"VERTICES {\n  COORDINATES: 0 0 0\n  EFFECTS {\n    BLEND {\n      SLIDER_GROUP: f\n"
         "      SLIDER_NAME: s\n      VECTORS: 1 1 1 2\n    }\n  }\n}\n",
         "Invalid vertex index (2) in VECTORS section.\nUnable to read VERTICES section.\n"
         "At line 9, in the VERTICES section.\n"},
        {"MATERIALS: EXTERNAL\nBODY {\n  NAME: b\n" + cs +
             "  PARENT_NAME: GLOBAL\n}\n"
             "GEOMETRY {\n  BODY: b\n  MATERIAL_GROUP {\n    MATERIAL: anything\n  }\n}\n",
         ""},
        {"GEOMETRY {\n  BODY: b\n  MATERIAL_GROUP {\n    MATERIAL: skin\n  }\n}\n"
         "MATERIAL {\n  NAME: skin\n}\n",
         "Non-existant material 'skin' specified in MATERIAL_GROUP section.\n"
         "Unable to read MATERIAL_GROUP section \"skin\".\nUnable to read GEOMETRY section \"b\".\n"
         "At line 6, in the GEOMETRY section.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMessages(c.sections), c.messages) << c.sections;
}

// Reads a group whose entries are deliberately out of order, checks how they are stored, and then
// compares the written text, which follows a fixed order whatever the order read.
TEST_F(ZaMDGeometryTest, GroupsAndListsAreWrittenInTheirOrder) {
    ZaModelData md;
    std::string m;
    ASSERT_TRUE(readModelText(md, modelText(withGeometry(
                                      "  TEXTURE_COORDINATES: 0 0 1 0.5 1 1\n"
                                      "  MATERIAL_GROUP {\n    LINES: 1 2\n    MATERIAL: skin\n"
                                      "    LINE_WIDTH: 0\n    BONES: 0 0 0 1 2 3\n    POLYGONS: 1 2 3\n"
                                      "    TRIANGLE_STRIPS: 4 5 6\n    TEXTURED_TRIANGLE_STRIPS: 1/1 2/2 3/3\n"
                                      "    TEXTURED_POLYGONS: 4/1 5/2 6/3\n    POLYGONS: 6 7 8\n  }\n"
                                      "  MATERIAL_GROUP {\n    MATERIAL: skin\n    BONES: 0 0 0 1 1 1\n  }\n")),
                              &m))
        << m;
    const ZaMDGeometry& g = *md.geometries.items[0];
    // The text says LINE_WIDTH: 0, which is stored as 1.
    EXPECT_EQ(g.materialGroups.items[0]->lineWidth, 1);
    // Two POLYGONS entries in one group add up; the second does not replace the first.
    EXPECT_EQ(listsOf(g.materialGroups.items[0]->polygons), "1 2 3;6 7 8;");
    // The offsets of two triangles are 0, 3 and 6: entry k + 1 is the end of primitive k, so there
    // is one offset more than there are primitives.
    EXPECT_EQ(g.materialGroups.items[0]->polygons.offsets.items[2], 6u);
    // Bones count too: one bone, two polygons, one textured polygon, one strip, one textured strip
    // and one line make 7.
    EXPECT_EQ(g.materialGroups.items[0]->elementCount(), 7);

    std::ostringstream all, noBones;
    // The order written is bones, polygons, textured polygons, strips, textured strips, lines. The
    // two groups stay apart although both are of skin, and a width of 1 is not written.
    EXPECT_TRUE(g.write(all, true));
    EXPECT_EQ(all.str(),
              "GEOMETRY {\n  BODY: b\n  VERTICES: v\n  TEXTURE_COORDINATES {\n    0 0\n    1 0.5\n"
              "    1 1\n  }\n  MATERIAL_GROUP {\n    MATERIAL: skin\n    BONES {\n      0 0 0 1 2 3\n"
              "    }\n    POLYGONS {\n      1 2 3\n      6 7 8\n    }\n    TEXTURED_POLYGONS {\n"
              "      4/1 5/2 6/3\n    }\n    TRIANGLE_STRIPS {\n      4 5 6\n    }\n"
              "    TEXTURED_TRIANGLE_STRIPS {\n      1/1 2/2 3/3\n    }\n    LINES {\n      1 2\n"
              "    }\n  }\n  MATERIAL_GROUP {\n    MATERIAL: skin\n    BONES {\n      0 0 0 1 1 1\n"
              "    }\n  }\n}\n");
    // Without bones the second group has nothing left to write, so its whole block must disappear
    // and not just its BONES list.
    EXPECT_TRUE(g.write(noBones, false));
    EXPECT_EQ(noBones.str().find("BONES"), std::string::npos);
    EXPECT_EQ(noBones.str().find("MATERIAL_GROUP", noBones.str().find("LINES")), std::string::npos);

    // A skin (external bodies) writes only drawable groups, without bones.
    md.bodiesExternal = true;
    // The body read before is still held in md; only the flag decides that the text leaves it out.
    std::string skin = vtest::textOf(md);
    EXPECT_EQ(skin.find("BONES"), std::string::npos);
    // Searched with the brace, because the GEOMETRY section still contains "BODY: b".
    EXPECT_EQ(skin.find("BODY {"), std::string::npos);
}

// Covers the copy constructor and the assignment in one go, then looking up a group, clearing it,
// and shifting textured corners.
TEST_F(ZaMDGeometryTest, CopiesCarryEveryField) {
    ZaMDGeometry g;
    g.body = "b";
    ZaMDMaterialGroup group;
    group.material = "skin";
    group.lineWidth = 4;
    group.polygons.indices.append(1);
    group.polygons.indices.append(2);
    group.polygons.indices.append(3);
    // Ends the polygon after its third index; the indices alone do not yet form a primitive.
    group.polygons.offsets.append(3);
    g.addMaterialGroup(group);
    ZaMDGeometry copy(g);
    // Made empty first and assigned in a separate statement, because an initialisation with =
    // would call the copy constructor again.
    ZaMDGeometry assigned;
    assigned = g;
    for (const ZaMDGeometry* c : {&copy, &assigned}) {
        ASSERT_EQ(c->materialGroups.count, 1);
        // The groups are held by pointer, so each copy must have a group of its own. With a shared
        // one, a change made through one geometry would appear in the other.
        EXPECT_NE(c->materialGroups.items[0], g.materialGroups.items[0]);
        EXPECT_EQ(c->materialGroups.items[0]->lineWidth, 4);
        EXPECT_EQ(listsOf(c->materialGroups.items[0]->polygons), "1 2 3;");
        EXPECT_EQ(c->body, "b");
    }
    EXPECT_EQ(g.findMaterialGroup("skin"), g.materialGroups.items[0]);
    // A name that no group has gives a null pointer, so callers have to test the result before
    // using it.
    EXPECT_EQ(g.findMaterialGroup(ZtStr()), nullptr);
    g.materialGroups.items[0]->clear();
    // Clearing leaves one offset, the leading 0, and not an empty list. The next primitive needs
    // it as its start, so an appended end offset is enough to add one.
    EXPECT_EQ(g.materialGroups.items[0]->polygons.offsets.count, 1);
    EXPECT_EQ(g.materialGroups.items[0]->lineWidth, 1);
    // The shifts are separate: the second corner 3/4 becomes 13/104, with 10 added to the vertex
    // and 100 to the texture coordinate.
    ZaMDTVertexIndex run[2] = {{1, 2}, {3, 4}};
    ZtDArray<ZaMDTVertexIndex> shifted = ZaMDShiftedTIndices(run, 2, 10, 100);
    EXPECT_EQ(shifted.items[1].vertexIndex, 13);
    EXPECT_EQ(shifted.items[1].texCoordIndex, 104);
}
