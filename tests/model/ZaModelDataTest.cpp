// The model-data container: defaults, clearing, deep copies, the queries
// and edits, the walks, slider groups and renaming bodies throughout.
#include "model/ZaModelData.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtest::dumpOf;
using vtest::modelText;
using vtest::readModelText;

using ZaModelDataTest = vtest::ModelTest;

// An id of 0 leaves the record without an ID, which is not the same as having ID 0. A body with a
// real ID 0 cannot be made with this helper.
ZaMDBody bodyRecord(const char* name, const char* parent, int id = 0) {
    ZaMDBody b;
    b.name = name;
    b.parentName = parent;
    if (id != 0)
        b.id = id;
    return b;
}

// Makes one material group for each name, in the order given. A null vertices argument leaves the
// record without the name of a vertex set, which the renaming test relies on.
ZaMDGeometry geometryRecord(const char* body, const char* vertices,
                            std::vector<const char*> materials) {
    ZaMDGeometry g;
    g.body = body;
    g.vertices = vertices;
    for (const char* m : materials) {
        ZaMDMaterialGroup group;
        group.material = m;
        g.addMaterialGroup(group);
    }
    return g;
}

ZaMDMaterial materialRecord(const char* name) {
    ZaMDMaterial m;
    m.name = name;
    return m;
}

ZtDArray<ZtStr> names(std::vector<const char*> v) {
    ZtDArray<ZtStr> a;
    for (const char* s : v)
        a.append(s);
    return a;
}

std::vector<std::string> materialNames(const ZaModelData& md) {
    std::vector<std::string> out;
    for (int i = 0; i < md.materials.count; ++i)
        out.push_back(md.materials.items[i]->name.chars());
    return out;
}

}  // namespace

TEST_F(ZaModelDataTest, NewModelDataHoldsTheDefaults) {
    ZaModelData md;
    EXPECT_FALSE(md.bodiesExternal);
    EXPECT_FALSE(md.materialsExternal);
    EXPECT_EQ(md.lengthUnits, "INCHES");
    EXPECT_EQ(md.angleUnits, "RADIANS");
    EXPECT_EQ(md.lengthScale, 1.0f);
    EXPECT_EQ(md.angleScale, 1.0f);
    EXPECT_TRUE(md.combineVertexNormals);
    EXPECT_TRUE(md.isEmpty());
    ZaMDCoordSystem cs;
    EXPECT_EQ(std::vector<int>(cs.rotationOrder, cs.rotationOrder + 3), (std::vector<int>{3, 2, 1}));
    ZaMDInclude inc;
    // The suffix must not be null even in a record that never got one, unlike the names, which may
    // be null.
    EXPECT_FALSE(inc.bodyNameSuffix.isNull());
}

// Cleared data is not the same as new data. The unit words become null and do not return to INCHES
// and RADIANS, while the scales and the external flags keep what was set before.
TEST_F(ZaModelDataTest, ClearKeepsFlagsAndScalesButNullsTheUnitWords) {
    ZaModelData md;
    md.materialsExternal = true;
    md.lengthScale = 2;
    md.addBody(bodyRecord("a", "GLOBAL"));
    md.addInclude(ZaMDInclude());
    md.clear();
    EXPECT_TRUE(md.isEmpty());
    EXPECT_TRUE(md.lengthUnits.isNull());
    EXPECT_TRUE(md.angleUnits.isNull());
    EXPECT_TRUE(md.materialsExternal);
    EXPECT_EQ(md.lengthScale, 2.0f);
}

TEST_F(ZaModelDataTest, OnlyIncludesIsEmptyExceptIncludes) {
    ZaModelData md;
    md.addInclude(ZaMDInclude());
    EXPECT_TRUE(md.isEmptyExceptIncludes());
    EXPECT_FALSE(md.isEmpty());
}

TEST_F(ZaModelDataTest, CopiesAreDeepAndSelfAssignmentIsHarmless) {
    // The text has records of several kinds, among them a flex effect held inside a vertex set, so
    // a copy that stopped at the outer level would show up.
    const std::string text = modelText(
        "MATERIALS: EXTERNAL\nBODY {\n  NAME: a\n  ID: 4\n  COORDINATE_SYSTEM {\n    TRANSLATION: 1 2 3\n"
        "    ROTATION: 0.5 0 0 X Y Z\n  }\n  PARENT_NAME: GLOBAL\n}\nSLIDER_GROUP {\n  NAME: g\n"
        "  SLIDERS: s\n}\nVERTICES {\n  NAME: a_vertices\n  COORDINATES: 1 2 3\n  EFFECTS {\n"
        "    FLEX {\n      BODY: a\n      WEIGHTS: 1 1\n    }\n  }\n}\nINCLUDE {\n  FILE_NAME: x\n}\n");
    // Made with new so that the test can destroy it while the copies live on.
    ZaModelData* source = new ZaModelData;
    ASSERT_TRUE(readModelText(*source, text + "\n"));
    source->addGeometry(geometryRecord("a", "a_vertices", {"skin"}));
    source->addMaterial(materialRecord("skin"));
    const std::string before = dumpOf(*source);

    ZaModelData copy(*source);
    ZaModelData assigned;
    // The target already holds a body, which the assignment has to drop. If it were only added to,
    // the dump below would still show "old".
    assigned.addBody(bodyRecord("old", "GLOBAL"));
    assigned = *source;
    EXPECT_NE(copy.bodies.items[0], source->bodies.items[0]);
    EXPECT_NE(copy.vertices.items[0]->effects.flexEffects.items[0],
              source->vertices.items[0]->effects.flexEffects.items[0]);
    // With the source gone, a copy that shared any record with it would now read freed memory. The
    // dumps must still equal the one taken before.
    delete source;
    EXPECT_EQ(dumpOf(copy), before);
    EXPECT_EQ(dumpOf(assigned), before);

    ZaModelData& alias = assigned;
    // Both sides are the same object. An assignment that cleared its target first would lose the
    // records it was about to copy, so the dump must not change.
    assigned = alias;
    EXPECT_EQ(dumpOf(assigned), before);
}

TEST_F(ZaModelDataTest, Queries) {
    ZaModelData md;
    md.addBody(bodyRecord("root", "GLOBAL", -5));
    md.addBody(bodyRecord("left", "root"));
    md.addBody(bodyRecord("right", "root", -2));
    // The IDs so far are -5, none and -2. The highest ID starts at 0, so negative ones never
    // become the result. After 7 and 3 are added below it is 7.
    EXPECT_EQ(md.maxBodyId(), 0);
    EXPECT_EQ(md.bodyById(-2), md.bodies.items[2]);
    EXPECT_EQ(md.bodyById(2), nullptr);   // "left" has no ID, whatever a builder would give it
    EXPECT_EQ(md.bodyByName("left"), md.bodies.items[1]);
    EXPECT_EQ(md.bodyByName("LEFT"), nullptr);
    md.addBody(bodyRecord("x", "left", 7));
    md.addBody(bodyRecord("y", "left", 3));
    EXPECT_EQ(md.maxBodyId(), 7);

    ZtList<ZaMDBody*> children;
    // By now "x" and "y" hang below "left". The count of 2 shows that only direct children are
    // listed and not the whole subtree.
    md.childBodies(children, "root");
    EXPECT_EQ(children.count(), 2);

    ZaMDVertices unnamed, named;
    named.name = "left_vertices";
    md.addVertices(unnamed);
    md.addVertices(named);
    EXPECT_EQ(md.verticesByName("left_vertices"), md.vertices.items[1]);
    EXPECT_EQ(md.verticesByName(ZtStr()), nullptr);   // unnamed sets are skipped

    md.addGeometry(geometryRecord("left", "left_vertices", {"skin", "nail"}));
    md.addGeometry(geometryRecord("right", nullptr, {}));
    md.addGeometry(geometryRecord("left", nullptr, {"skin"}));
    ZtList<ZaMDGeometry*> ofLeft;
    md.geometriesOfBody(ofLeft, "left");
    // The first and third records belong to "left", and the third counts although it names no
    // vertex set.
    EXPECT_EQ(ofLeft.count(), 2);
}

TEST_F(ZaModelDataTest, WalksHandEachItemWithItsBody) {
    ZaModelData md;
    md.addBody(bodyRecord("a", "GLOBAL"));
    md.addBody(bodyRecord("b", "a"));
    ZaMDVertices v;
    v.name = "a_vertices";
    md.addVertices(v);
    // The record of "b" is added before that of "a" on purpose. The walks go through the bodies
    // first and then through the records of each, so "a" is still seen first.
    md.addGeometry(geometryRecord("b", "missing", {"m1"}));
    md.addGeometry(geometryRecord("a", "a_vertices", {"m2", "m3"}));

    // One type serves all three walks. The overloads differ in their second parameter, and each
    // walk sees the object through the interface it asks for. A separate object is used for each
    // walk below, so the lists do not mix.
    struct Collect : ZaModelData::GeometryVisitor, ZaModelData::VerticesVisitor,
                     ZaModelData::MaterialGroupVisitor {
        std::vector<std::string> seen;
        void visit(ZaMDBody& b, ZaMDGeometry& g) override {
            seen.push_back(std::string(b.name.chars()) + ":" + g.vertices.chars());
        }
        void visit(ZaMDBody& b, ZaMDVertices& v) override {
            seen.push_back(std::string(b.name.chars()) + ":" + v.name.chars());
        }
        void visit(ZaMDBody& b, ZaMDMaterialGroup& g) override {
            seen.push_back(std::string(b.name.chars()) + ":" + g.material.chars());
        }
    };
    Collect geometries, vertexSets, groups;
    md.forEachBodyGeometry(geometries);
    md.forEachBodyVertices(vertexSets);
    md.forEachBodyMaterialGroup(groups);
    EXPECT_EQ(geometries.seen, (std::vector<std::string>{"a:a_vertices", "b:missing"}));
    // The record of "b" names a set that does not exist, so this walk passes over it, while the
    // walk over the geometries still hands it out.
    EXPECT_EQ(vertexSets.seen, (std::vector<std::string>{"a:a_vertices"}));
    EXPECT_EQ(groups.seen, (std::vector<std::string>{"a:m2", "a:m3", "b:m1"}));
}

TEST_F(ZaModelDataTest, RemovalsKeepTheOrderOfTheRest) {
    ZaModelData md;
    for (const char* n : {"a_vertices", "b_vertices", "a_vertices", "c_vertices"}) {
        ZaMDVertices v;
        v.name = n;
        md.addVertices(v);
    }
    // Two sets have this name, the first and the third. Both go, and the other two move up without
    // changing places.
    md.removeVertices("a_vertices");
    ASSERT_EQ(md.vertices.count, 2);
    EXPECT_EQ(md.vertices.items[0]->name, "b_vertices");
    EXPECT_EQ(md.vertices.items[1]->name, "c_vertices");

    md.addGeometry(geometryRecord("a", nullptr, {"skin"}));
    md.addGeometry(geometryRecord("b", nullptr, {"nail", "skin"}));
    md.addGeometry(geometryRecord("a", nullptr, {"bone"}));
    for (const char* m : {"skin", "hair", "nail", "bone"})
        md.addMaterial(materialRecord(m));
    md.removeGeometry("a");
    ASSERT_EQ(md.geometries.count, 1);
    // After the records of "a" are gone, only "nail" and "skin" are used, both by "b". The result
    // is "skin", "nail", the order of the material list and not that of the groups.
    md.removeUnusedMaterials();
    EXPECT_EQ(materialNames(md), (std::vector<std::string>{"skin", "nail"}));

    // The rename has to reach the material and the groups that name it, or the geometry would
    // point to a material that no longer exists.
    md.renameMaterial("skin", "skin_2");
    EXPECT_EQ(materialNames(md), (std::vector<std::string>{"skin_2", "nail"}));
    EXPECT_EQ(md.geometries.items[0]->materialGroups.items[1]->material, "skin_2");

    md.addInclude(ZaMDInclude());
    md.clearIncludes();
    // Takes the geometry records and the vertex sets but leaves the materials, so the two from
    // above are still there.
    md.clearGeometry();
    EXPECT_EQ(md.includes.count, 0);
    EXPECT_EQ(md.geometries.count, 0);
    EXPECT_EQ(md.vertices.count, 0);
    EXPECT_EQ(md.materials.count, 2);
}

TEST_F(ZaModelDataTest, SliderGroupsSearchThroughTheirSortedIndex) {
    ZaMDSliderGroup g;
    EXPECT_EQ(g.findSlider("a"), -1);
    g.setSliders(names({"b", "a", "c"}));
    EXPECT_EQ(g.sliders.items[0], "b");
    // The index lists positions in sorted order: "a" is at 1, "b" at 0, "c" at 2, hence 1, 0, 2. A
    // search goes through the index but returns the position in the unsorted list, so "b" gives 0.
    EXPECT_EQ(std::vector<int>(g.sortedIndex.items, g.sortedIndex.items + 3),
              (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(g.findSlider("c"), 2);
    EXPECT_EQ(g.findSlider("b"), 0);
    EXPECT_EQ(g.findSlider("d"), -1);

    ZaModelData md;
    md.addSliderGroup(g);
    ZtDArray<ZaMDSliderGroup> groups;
    groups.append(*md.sliderGroups.items[0]);
    groups.append(g);
    // One group was already held and two are set, yet the result is 2 and not 3, so the new groups
    // take the place of the old.
    EXPECT_EQ(md.setSliderGroups(groups), 2);
    EXPECT_EQ(md.sliderGroups.items[1]->findSlider("a"), 1);
}

TEST_F(ZaModelDataTest, RenamingBodiesReachesEveryNameOfABody) {
    ZaModelData md;
    md.addBody(bodyRecord("arm", "GLOBAL"));
    md.addBody(bodyRecord("hand", "arm"));
    md.addGeometry(geometryRecord("arm", "whatever", {}));
    md.addGeometry(geometryRecord("hand", nullptr, {}));
    md.addGeometry(geometryRecord("arm", "arm_vertices", {}));
    // The list covers the edges of the "<body>_vertices" form: a renamed body, a name without the
    // ending, one shorter than the ending, no name, the ending with no body before it, and a body
    // that is not renamed.
    for (const char* n : std::vector<const char*>{"arm_vertices", "skin_patch", "short", nullptr,
                                                  "_vertices", "hand_vertices"}) {
        ZaMDVertices v;
        v.name = n;
        ZaMDFlexVEffects flex;
        flex.body = "arm";
        v.effects.addFlex(flex);
        md.addVertices(v);
    }
    std::map<ZtStr, ZtStr> map{{"arm", "arm_L"}};
    md.renameBodies(map);
    EXPECT_EQ(md.bodies.items[0]->name, "arm_L");
    EXPECT_EQ(md.bodies.items[1]->parentName, "arm_L");
    EXPECT_EQ(md.bodies.items[1]->name, "hand");
    EXPECT_EQ(md.geometries.items[0]->body, "arm_L");
    // Only names of the form "<body>_vertices" of a renamed body follow;
    // a record and the set it names keep matching.
    EXPECT_EQ(md.geometries.items[0]->vertices, "whatever");
    EXPECT_TRUE(md.geometries.items[1]->vertices.isNull());
    EXPECT_EQ(md.geometries.items[2]->vertices, "arm_L_vertices");
    EXPECT_EQ(md.vertices.items[0]->name, "arm_L_vertices");
    EXPECT_EQ(md.vertices.items[1]->name, "skin_patch");
    EXPECT_EQ(md.vertices.items[2]->name, "short");
    EXPECT_TRUE(md.vertices.items[3]->name.isNull());
    EXPECT_EQ(md.vertices.items[4]->name, "_vertices");
    EXPECT_EQ(md.vertices.items[5]->name, "hand_vertices");
    // This set has no name, and its flex effect is still renamed. The effects are handled whether
    // or not the name of the set matches the form.
    EXPECT_EQ(md.vertices.items[3]->effects.flexEffects.items[0]->body, "arm_L");
}
