// Merging the geometry of one model data into another, and untexturing
// geometry: small hand-made cases with the exact records expected, and the
// generated humanoid merged into itself and stripped of its textures.
#include "model/ZaModelData.h"

#include "tests/model/HumanoidModel.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtest::dumpOf;
using vtest::messagesOf;
using vtest::modelText;
using vtest::readModelText;

using ZaMDGeometryMerge = vtest::ModelTest;

// Bodies every hand-made case may use; materials are defined elsewhere.
const std::string kPrelude =
    "MATERIALS: EXTERNAL\n"
    "BODY {\n NAME: chest\n COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n"
    " }\n PARENT_NAME: GLOBAL\n}\n"
    "BODY {\n NAME: arm\n COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n"
    " }\n PARENT_NAME: chest\n}\n"
    "BODY {\n NAME: hand\n COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n"
    " }\n PARENT_NAME: arm\n}\n"
    "BODY {\n NAME: leg\n COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n"
    " }\n PARENT_NAME: chest\n}\n";

// Model data holding the prelude and the sections; the test fails when
// they do not read cleanly.
ZaModelData dataOf(const std::string& sections) {
    // kPrelude goes in front of the sections, so a case may name the bodies chest, arm, hand and
    // leg without defining them, and any material at all, since MATERIALS: EXTERNAL turns off the
    // look-up of material names.
    ZaModelData md;
    std::string messages;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, so they do not compile
    // in a function that returns model data. After a failed read the caller therefore still gets
    // md, with the failure already recorded.
    EXPECT_TRUE(readModelText(md, modelText(kPrelude + sections), &messages)) << messages;
    // A read that succeeds must also leave no message, otherwise a case could go on with other
    // records than its text spells out.
    EXPECT_EQ(messages, "") << sections;
    return md;
}

// n points (k, y, 0), k from 1, one a line.
std::string points(int n, int y) {
    // points(3, 2) gives the lines "1 2 0", "2 2 0" and "3 2 0". The y value marks where a point
    // came from: the cases use 1 for the target and 2 for the source, so a wrong order after a
    // merge shows in the dump.
    std::string s;
    for (int k = 1; k <= n; ++k)
        s += "  " + std::to_string(k) + " " + std::to_string(y) + " 0\n";
    return s;
}

// A VERTICES section holding the point lines and the effects.
std::string vertexSet(const std::string& name, const std::string& pointLines,
                      const std::string& effects = "") {
    std::string s = "VERTICES {\n NAME: " + name + "\n COORDINATES {\n" + pointLines + " }\n";
    // Without effects the EFFECTS block is left out altogether instead of being written empty.
    if (!effects.empty())
        s += " EFFECTS {\n" + effects + " }\n";
    return s + "}\n";
}

// Each weight line is the weight and then the number of a vertex, counted from 1: "0.5 2" puts
// weight 0.5 on the second point. Only the second number moves when points are merged.
std::string flex(const std::string& body, const std::string& weights) {
    return "  FLEX {\n   BODY: " + body + "\n   WEIGHTS {\n" + weights + "   }\n  }\n";
}

// A GEOMETRY section; vertices empty: no VERTICES entry.
std::string geometry(const std::string& body, const std::string& vertices,
                     const std::string& inside) {
    std::string s = "GEOMETRY {\n BODY: " + body + "\n";
    if (!vertices.empty())
        s += " VERTICES: " + vertices + "\n";
    return s + inside + "}\n";
}

// There is no parameter for the line width; a case that needs one puts a LINE_WIDTH line in front
// of the lists it passes as inside.
std::string group(const std::string& material, const std::string& inside) {
    return " MATERIAL_GROUP {\n  MATERIAL: " + material + "\n" + inside + " }\n";
}

std::string list(const std::string& kind, const std::string& lines) {
    return "  " + kind + " {\n" + lines + "  }\n";
}

// The three texts hold sections without the prelude, which dataOf adds to each. Merging from into
// into must give the same dump as reading expected.
struct MergeCase {
    const char* name;
    std::string into, from, expected;
};

}  // namespace

// Runs each row through the same steps: read both sides, merge, compare with the expected text
// read by the same reader, then check that the source is unchanged and that the result passes the
// checks on indices.
TEST_F(ZaMDGeometryMerge, HandMadeCasesGiveTheRecordsExpected) {
    // An index from the source moves by the number of points its target set held before. In the
    // first row that is 10, so the polygon 1 2 3 becomes 11 12 13 and the weight on vertex 4 goes
    // to 14. In the row with two records on one set, arm appends 3 points after the 2 present and
    // hand appends them again, yet hand's 3 2 1 becomes 5 4 3: it still uses offset 2, the first
    // copy.
    const std::vector<MergeCase> cases = {
        {"a shared vertex set: points appended, indices and effects shifted",
         vertexSet("arm_vertices", points(10, 1)) +
             geometry("arm", "arm_vertices", group("skin", list("POLYGONS", "1 2 3\n"))),
         vertexSet("arm_vertices", points(4, 2), flex("chest", "0.5 2\n0.25 4\n")) +
             geometry("arm", "arm_vertices",
                      group("skin", list("POLYGONS", "1 2 3\n2 3 4\n") + list("LINES", "1 4\n"))),
         vertexSet("arm_vertices", points(10, 1) + points(4, 2),
                   flex("chest", "0.5 12\n0.25 14\n")) +
             geometry("arm", "arm_vertices",
                      group("skin", list("POLYGONS", "1 2 3\n11 12 13\n12 13 14\n") +
                                        list("LINES", "11 14\n")))},
        {"a body the target lacks: a new record with the indices as they were",
         vertexSet("leg_vertices", points(3, 1)) +
             geometry("leg", "leg_vertices", group("skin", list("POLYGONS", "1 2 3\n"))),
         vertexSet("arm_vertices", points(3, 2), flex("chest", "0.5 2\n")) +
             geometry("arm", "arm_vertices",
                      group("cloth", "  LINE_WIDTH: 4\n" + list("POLYGONS", "3 2 1\n"))),
         vertexSet("leg_vertices", points(3, 1)) +
             vertexSet("arm_vertices", points(3, 2), flex("chest", "0.5 2\n")) +
             geometry("leg", "leg_vertices", group("skin", list("POLYGONS", "1 2 3\n"))) +
             geometry("arm", "arm_vertices", group("cloth", list("POLYGONS", "3 2 1\n")))},
        {"a material the record lacks: a new group of width 1; a group met keeps its width",
         vertexSet("arm_vertices", points(3, 1)) +
             geometry("arm", "arm_vertices",
                      group("skin", "  LINE_WIDTH: 2\n" + list("LINES", "1 2\n"))),
         vertexSet("arm_vertices", points(2, 2)) +
             geometry("arm", "arm_vertices",
                      group("skin", "  LINE_WIDTH: 5\n" + list("LINES", "2 1\n")) +
                          group("cloth", "  LINE_WIDTH: 3\n" + list("LINES", "1 2\n"))),
         vertexSet("arm_vertices", points(3, 1) + points(2, 2)) +
             geometry("arm", "arm_vertices",
                      group("skin", "  LINE_WIDTH: 2\n" + list("LINES", "1 2\n5 4\n")) +
                          group("cloth", list("LINES", "4 5\n")))},
        {"bones without a vertex set: nothing of them is merged",
         vertexSet("arm_vertices", points(3, 1)) +
             geometry("arm", "arm_vertices",
                      group("skin", list("BONES", "0 0 0 1 0 0\n") + list("POLYGONS", "1 2 3\n"))),
         geometry("arm", "", group("skin", list("BONES", "0 0 0 0 0 9\n"))) +
             geometry("leg", "", group("bone", list("BONES", "0 0 0 0 0 8\n"))),
         vertexSet("arm_vertices", points(3, 1)) +
             geometry("arm", "arm_vertices",
                      group("skin", list("BONES", "0 0 0 1 0 0\n") + list("POLYGONS", "1 2 3\n")))},
        {"texture coordinates appended, textured corners shifted in both indices",
         vertexSet("arm_vertices", points(3, 1)) +
             geometry("arm", "arm_vertices",
                      " TEXTURE_COORDINATES {\n  0 0\n  1 0\n }\n" +
                          group("skin", list("TEXTURED_POLYGONS", "1/1 2/2 3/1\n"))),
         vertexSet("arm_vertices", points(3, 2)) +
             geometry("arm", "arm_vertices",
                      " TEXTURE_COORDINATES {\n  0 1\n  1 1\n  0.5 0.5\n }\n" +
                          group("skin", list("TEXTURED_POLYGONS", "1/1 2/2 3/3\n") +
                                            list("TEXTURED_TRIANGLE_STRIPS", "1/3 2/2 3/1\n")) +
                          group("bone", list("BONES", "0 0 0 0 0 1\n"))),
         vertexSet("arm_vertices", points(3, 1) + points(3, 2)) +
             geometry("arm", "arm_vertices",
                      " TEXTURE_COORDINATES {\n  0 0\n  1 0\n  0 1\n  1 1\n  0.5 0.5\n }\n" +
                          group("skin", list("TEXTURED_POLYGONS", "1/1 2/2 3/1\n4/3 5/4 6/5\n") +
                                            list("TEXTURED_TRIANGLE_STRIPS", "4/5 5/4 6/3\n")) +
                          group("bone", list("BONES", "0 0 0 0 0 1\n")))},
        {"two records naming one set: its points come twice, the first offset stays",
         vertexSet("arm_vertices", points(2, 1)) +
             geometry("arm", "arm_vertices", group("skin", list("LINES", "1 2\n"))),
         vertexSet("arm_vertices", points(3, 2)) +
             geometry("arm", "arm_vertices", group("skin", list("POLYGONS", "1 2 3\n"))) +
             geometry("hand", "arm_vertices", group("skin", list("POLYGONS", "3 2 1\n"))),
         vertexSet("arm_vertices", points(2, 1) + points(3, 2) + points(3, 2)) +
             geometry("arm", "arm_vertices",
                      group("skin", list("POLYGONS", "3 4 5\n") + list("LINES", "1 2\n"))) +
             geometry("hand", "arm_vertices", group("skin", list("POLYGONS", "5 4 3\n")))},
        {"a record on another set: the points join that set, so that the indices hold there",
         vertexSet("arm_a", points(3, 1)) +
             geometry("arm", "arm_a", group("skin", list("POLYGONS", "1 2 3\n"))),
         vertexSet("arm_b", points(3, 2), flex("chest", "0.5 1\n")) +
             geometry("arm", "arm_b", group("skin", list("POLYGONS", "1 2 3\n"))),
         vertexSet("arm_a", points(3, 1) + points(3, 2), flex("chest", "0.5 4\n")) +
             vertexSet("arm_b", points(3, 2), flex("chest", "0.5 1\n")) +
             geometry("arm", "arm_a", group("skin", list("POLYGONS", "1 2 3\n4 5 6\n")))},
        {"a record of bones only takes the merged set",
         geometry("arm", "", group("skin", list("BONES", "0 0 0 1 0 0\n"))),
         vertexSet("arm_vertices", points(3, 2)) +
             geometry("arm", "arm_vertices", group("skin", list("POLYGONS", "1 2 3\n"))),
         vertexSet("arm_vertices", points(3, 2)) +
             geometry("arm", "arm_vertices",
                      group("skin", list("BONES", "0 0 0 1 0 0\n") + list("POLYGONS", "1 2 3\n")))},
    };
    for (const MergeCase& c : cases) {
        // Puts the name of the row into every failure message below, including those raised inside
        // dataOf.
        SCOPED_TRACE(c.name);
        ZaModelData into = dataOf(c.into);
        const ZaModelData from = dataOf(c.from);
        // Taken before the merge, as it is the only record of what the source looked like.
        const std::string fromBefore = dumpOf(from);
        into.mergeGeometry(from);
        // Both sides are compared as dumps of model data, so spacing and optional entries in the
        // texts do not matter. A group expected without LINE_WIDTH stands for one of width 1.
        EXPECT_EQ(dumpOf(into), dumpOf(dataOf(c.expected)));
        EXPECT_EQ(dumpOf(from), fromBefore);
        // What the merge made holds together as a file read does.
        ZtErrorState state;
        // checkEffectIndices runs only if checkGeometry succeeds, and it is not given state; the
        // text printed on a failure can thus only come from checkGeometry.
        EXPECT_TRUE(into.checkGeometry(state) && into.checkEffectIndices()) << messagesOf(state);
    }
}

// The source record fits the target in body and material, but there are no points to append and so
// no offset to shift its indices by. The whole record has to be passed over, leaving the target as
// it was.
TEST_F(ZaMDGeometryMerge, AGeometryWhoseVertexSetIsMissingIsSkipped) {
    // Only model data made by hand can name a set it does not hold.
    ZaModelData into = dataOf(vertexSet("arm_vertices", points(3, 1)) +
                              geometry("arm", "arm_vertices",
                                       group("skin", list("POLYGONS", "1 2 3\n"))));
    const std::string before = dumpOf(into);
    ZaModelData from;
    ZaMDGeometry g;
    g.body = "arm";
    g.vertices = "nowhere";
    ZaMDMaterialGroup m;
    m.material = "skin";
    // Three indices, all 7, while the target set has only three points. If the record were merged
    // after all, the dump would change.
    m.polygons.indices.setSizeFill(3, 7);
    // Closes the polygon. Primitive k runs from offsets[k] up to offsets[k + 1], and a fresh list
    // already holds the leading 0, so one appended 3 makes one primitive of three corners.
    m.polygons.offsets.append(3);
    g.addMaterialGroup(m);
    from.addGeometry(g);
    into.mergeGeometry(from);
    EXPECT_EQ(dumpOf(into), before);
}

// Merging into a model without geometry has to recreate each vertex set and record with its
// indices unshifted, as the offset is 0 everywhere. It also relies on clearGeometry removing the
// vertex sets: a set left behind would receive its points a second time and the dumps would
// differ.
TEST_F(ZaMDGeometryMerge, TheHumanoidMergedIntoItsBodiesGivesItsGeometryBack) {
    ZaModelData humanoid;
    ASSERT_TRUE(readModelText(humanoid, vtest::humanoidModelText()));
    // Copied from the humanoid and not built empty, so that everything other than the geometry is
    // already equal when the dumps are compared.
    ZaModelData bare(humanoid);
    bare.clearGeometry();
    // The merge comes before the widths are levelled below. The source still has its own widths
    // here, so a merge that carried them over would make the dumps differ.
    bare.mergeGeometry(humanoid);
    // Line widths are not carried by a merge.
    for (int i = 0; i < humanoid.geometries.count; ++i)
        for (int k = 0; k < humanoid.geometries.items[i]->materialGroups.count; ++k)
            humanoid.geometries.items[i]->materialGroups.items[k]->lineWidth = 1;
    EXPECT_EQ(dumpOf(bare), dumpOf(humanoid));
}

// Source and target are one object here, so the lists being read are the lists being appended to.
// The test first compares the result with a merge from a separate copy, then walks through vertex
// sets, effects and primitives to check that the second half repeats the first with shifted
// indices.
TEST_F(ZaMDGeometryMerge, TheHumanoidMergedWithItselfHoldsEverythingTwice) {
    ZaModelData original;
    ASSERT_TRUE(readModelText(original, vtest::humanoidModelText()));
    ZaModelData doubled(original);
    // The merge has to work from the sizes and contents held before it began; a loop that followed
    // the growing lists would also take in what it had just appended.
    doubled.mergeGeometry(doubled);

    // The same as a merge of a separate copy.
    ZaModelData withCopy(original);
    withCopy.mergeGeometry(ZaModelData(original));
    EXPECT_EQ(dumpOf(doubled), dumpOf(withCopy));

    // Sets are matched by name and records by body, so merging a model with itself adds no new
    // ones. The equal counts are what allows the loops below to pair old and new by position.
    ASSERT_EQ(doubled.vertices.count, original.vertices.count);
    ASSERT_EQ(doubled.geometries.count, original.geometries.count);
    for (int i = 0; i < original.vertices.count; ++i) {
        const ZaMDVertices& was = *original.vertices.items[i];
        const ZaMDVertices& now = *doubled.vertices.items[i];
        // The size of the set before the merge, and so the shift expected of each appended index
        // that refers to it.
        const int n = was.coordinates.count;
        SCOPED_TRACE(was.name.chars());
        // Exactly twice holds only while each set of the humanoid is used by a single record; two
        // records naming one set would append its points twice, as in the hand-made row for that
        // case.
        ASSERT_EQ(now.coordinates.count, 2 * n);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(now.coordinates.items[k], was.coordinates.items[k]);
            EXPECT_EQ(now.coordinates.items[n + k], was.coordinates.items[k]);
        }
        // Effects are appended as further records, even when one for the same body exists. That is
        // why the copy of effect f is looked up at flexes + f.
        ASSERT_EQ(now.effects.flexEffects.count, 2 * was.effects.flexEffects.count);
        ASSERT_EQ(now.effects.blendEffects.count, 2 * was.effects.blendEffects.count);
        const int flexes = was.effects.flexEffects.count;
        for (int f = 0; f < flexes; ++f) {
            const ZaMDFlexVEffects& a = *was.effects.flexEffects.items[f];
            const ZaMDFlexVEffects& b = *now.effects.flexEffects.items[flexes + f];
            EXPECT_EQ(b.body, a.body);
            ASSERT_EQ(b.weights.count, a.weights.count);
            // The order of the weights stays and only the vertex moves: in a set of 100 points, a
            // weight on vertex 3 comes back on vertex 103.
            for (int w = 0; w < a.weights.count; ++w)
                EXPECT_EQ(b.weights.items[w].vertexIndex, a.weights.items[w].vertexIndex + n);
        }
        const int blends = was.effects.blendEffects.count;
        // Blend effects follow the same scheme as the flex effects: the copy of effect e stands at
        // blends + e, with its vectors moved by n.
        for (int e = 0; e < blends; ++e) {
            const ZaMDBlendVEffects& a = *was.effects.blendEffects.items[e];
            const ZaMDBlendVEffects& b = *now.effects.blendEffects.items[blends + e];
            ASSERT_EQ(b.vectors.count, a.vectors.count);
            for (int v = 0; v < a.vectors.count; ++v)
                EXPECT_EQ(b.vectors.items[v].vertexIndex, a.vectors.items[v].vertexIndex + n);
        }
    }

    // Counts the textured primitives compared. The loops over them pass without checking anything
    // when the lists are empty, so the total is tested at the end.
    int texturedSeen = 0;
    for (int i = 0; i < original.geometries.count; ++i) {
        const ZaMDGeometry& was = *original.geometries.items[i];
        const ZaMDGeometry& now = *doubled.geometries.items[i];
        // Looked up in original, because the set in doubled already has 2 * n points. The result
        // is dereferenced at once, so each record of the humanoid must name a set that exists.
        const int n = original.verticesByName(was.vertices)->coordinates.count;
        const int t = was.textureCoords.count;
        ASSERT_EQ(now.textureCoords.count, 2 * t);
        // Groups are matched by material within a record, so the primitives join the groups
        // already there and the group at position k remains the same one.
        ASSERT_EQ(now.materialGroups.count, was.materialGroups.count);
        for (int k = 0; k < was.materialGroups.count; ++k) {
            const ZaMDMaterialGroup& a = *was.materialGroups.items[k];
            const ZaMDMaterialGroup& b = *now.materialGroups.items[k];
            // Bones hold coordinates and no vertex indices, so they are doubled without any shift.
            EXPECT_EQ(b.bones.count, 2 * a.bones.count);
            // With 2 primitives before, the copy of primitive 1 is expected at position 3, each of
            // its indices raised by n. The ASSERTs in here leave only the lambda; the test goes on
            // with the next list.
            auto expectDoubled = [&](const ZaMDIndexLists& before, const ZaMDIndexLists& after) {
                const int count = before.primitiveCount();
                ASSERT_EQ(after.primitiveCount(), 2 * count);
                for (int p = 0; p < count; ++p) {
                    ASSERT_EQ(after.primitiveSize(count + p), before.primitiveSize(p));
                    for (int j = 0; j < before.primitiveSize(p); ++j) {
                        // The primitives that were there first must keep their indices; the shift
                        // belongs to the appended ones alone.
                        EXPECT_EQ(after.primitive(p)[j], before.primitive(p)[j]);
                        EXPECT_EQ(after.primitive(count + p)[j], before.primitive(p)[j] + n);
                    }
                }
            };
            expectDoubled(a.polygons, b.polygons);
            expectDoubled(a.triangleStrips, b.triangleStrips);
            expectDoubled(a.lines, b.lines);
            // The textured lists are of another type, with two indices in each corner, so
            // expectDoubled cannot take them. Pointers to members let one loop body serve both.
            for (auto lists : {&ZaMDMaterialGroup::texturedPolygons,
                               &ZaMDMaterialGroup::texturedTriangleStrips}) {
                const ZaMDTIndexLists& before = a.*lists;
                const ZaMDTIndexLists& after = b.*lists;
                const int count = before.primitiveCount();
                texturedSeen += count;
                ASSERT_EQ(after.primitiveCount(), 2 * count);
                for (int p = 0; p < count; ++p)
                    for (int j = 0; j < before.primitiveSize(p); ++j) {
                        // The two indices of a corner move by different amounts: with 3 points and
                        // 2 texture coordinates present, 1/1 becomes 4/3.
                        EXPECT_EQ(after.primitive(count + p)[j].vertexIndex,
                                  before.primitive(p)[j].vertexIndex + n);
                        EXPECT_EQ(after.primitive(count + p)[j].texCoordIndex,
                                  before.primitive(p)[j].texCoordIndex + t);
                    }
            }
        }
    }
    EXPECT_GT(texturedSeen, 0);

    ZtErrorState state;
    EXPECT_TRUE(doubled.checkGeometry(state) && doubled.checkEffectIndices()) << messagesOf(state);
    // The doubled model writes a file that reads back as it.
    ZaModelData back;
    std::string messages;
    ASSERT_TRUE(readModelText(back, vtest::textOf(doubled), &messages)) << messages;
    EXPECT_EQ(vtest::textOf(back), vtest::textOf(doubled));
}

TEST(ZaMDShiftedIndices, CopiesARunWithTheShiftAdded) {
    const int run[] = {4, 1, 9};
    // The run starts at the second element and is two long, so 4 is left out and 1 and 9 become 11
    // and 19.
    ZtDArray<int> shifted = ZaMDShiftedIndices(run + 1, 2, 10);
    ASSERT_EQ(shifted.count, 2);
    EXPECT_EQ(shifted.items[0], 11);
    EXPECT_EQ(shifted.items[1], 19);
}

// ---------------------------------------------------------------------------
// Untexturing

TEST_F(ZaMDGeometryMerge, UntexturedGroupsHoldTheFormerTexturedPrimitivesAfterTheirOwn) {
    struct Case {
        const char* name;
        std::string groupLists, expectedLists;
    };
    const std::vector<Case> cases = {
        {"plain and textured polygons",
         list("POLYGONS", "1 2 3\n") + list("TEXTURED_POLYGONS", "4/1 5/2 6/3\n"),
         list("POLYGONS", "1 2 3\n4 5 6\n")},
        {"textured strips after the plain ones",
         list("TRIANGLE_STRIPS", "1 2 3 4\n") +
             list("TEXTURED_TRIANGLE_STRIPS", "3/1 4/2 5/3\n6/3 5/2 4/1 3/1\n"),
         list("TRIANGLE_STRIPS", "1 2 3 4\n3 4 5\n6 5 4 3\n")},
        {"only textured primitives", 
         list("TEXTURED_POLYGONS", "1/1 2/2 3/3\n2/2 3/3 4/1 5/2\n") +
             list("TEXTURED_TRIANGLE_STRIPS", "1/1 2/2 3/3\n") + list("LINES", "1 6\n"),
         list("POLYGONS", "1 2 3\n2 3 4 5\n") + list("TRIANGLE_STRIPS", "1 2 3\n") +
             list("LINES", "1 6\n")},
        {"nothing textured", list("POLYGONS", "1 2 3\n") + list("BONES", "0 0 0 0 0 1\n"),
         list("POLYGONS", "1 2 3\n") + list("BONES", "0 0 0 0 0 1\n")},
    };
    // Three coordinates, as the rows use texture indices up to 3 and the reader refuses a higher
    // one than the section holds.
    const std::string coords = " TEXTURE_COORDINATES {\n  0 0\n  1 0\n  1 1\n }\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZaModelData md = dataOf(vertexSet("arm_vertices", points(6, 1)) +
                                geometry("arm", "arm_vertices", coords + group("skin", c.groupLists)));
        ZaMDGeometry& g = *md.geometries.items[0];
        g.materialGroups.items[0]->dropTextures();
        // The group alone keeps the coordinates.
        EXPECT_EQ(g.textureCoords.count, 3);
        // This goes over the group a second time, now that it has nothing textured left. It must
        // add no primitive again and only remove the coordinates.
        g.dropTextures();
        EXPECT_EQ(g.textureCoords.count, 0);
        const ZaModelData expected =
            dataOf(vertexSet("arm_vertices", points(6, 1)) +
                   geometry("arm", "arm_vertices", group("skin", c.expectedLists)));
        EXPECT_EQ(dumpOf(md), dumpOf(expected));
    }
}

TEST_F(ZaMDGeometryMerge, TheUntexturedHumanoidKeepsEveryPrimitive) {
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, vtest::humanoidModelText()));
    // Copied before the loop, which changes the groups in place; the copy has groups of its own
    // and keeps the textured lists for the comparison.
    const ZaModelData original(md);
    for (int i = 0; i < md.geometries.count; ++i)
        md.geometries.items[i]->dropTextures();
    int textured = 0;
    for (int i = 0; i < md.geometries.count; ++i) {
        const ZaMDGeometry& was = *original.geometries.items[i];
        const ZaMDGeometry& now = *md.geometries.items[i];
        EXPECT_EQ(now.textureCoords.count, 0);
        for (int k = 0; k < now.materialGroups.count; ++k) {
            const ZaMDMaterialGroup& a = *was.materialGroups.items[k];
            const ZaMDMaterialGroup& b = *now.materialGroups.items[k];
            textured += a.texturedPolygons.primitiveCount() + a.texturedTriangleStrips.primitiveCount();
            EXPECT_EQ(b.texturedPolygons.primitiveCount(), 0);
            EXPECT_EQ(b.texturedTriangleStrips.primitiveCount(), 0);
            // Every primitive must survive, so the plain count grows by exactly the number of
            // textured ones.
            EXPECT_EQ(b.polygons.primitiveCount(),
                      a.polygons.primitiveCount() + a.texturedPolygons.primitiveCount());
            EXPECT_EQ(b.triangleStrips.primitiveCount(),
                      a.triangleStrips.primitiveCount() + a.texturedTriangleStrips.primitiveCount());
            // The first former textured polygon stands right behind the plain ones: with 2 plain
            // polygons, textured polygon 0 is found at position 2. For strips only the counts are
            // compared here.
            const int base = a.polygons.primitiveCount();
            for (int p = 0; p < a.texturedPolygons.primitiveCount(); ++p)
                for (int j = 0; j < a.texturedPolygons.primitiveSize(p); ++j)
                    EXPECT_EQ(b.polygons.primitive(base + p)[j],
                              a.texturedPolygons.primitive(p)[j].vertexIndex);
        }
    }
    // Without textured primitives in the humanoid the comparisons above would hold trivially.
    EXPECT_GT(textured, 0);
    ZaModelData back;
    std::string messages;
    ASSERT_TRUE(readModelText(back, vtest::textOf(md), &messages)) << messages;
    EXPECT_EQ(vtest::textOf(back), vtest::textOf(md));
}
