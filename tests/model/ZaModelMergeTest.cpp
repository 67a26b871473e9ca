// Merging an included model: as model data (materials shared or renamed,
// bodies suffixed and shifted, vertex sets and geometry following their
// bodies, clashes refused before any body is added) and as body-level
// models (material ids mapped, flex2 effects shifted once, clashes with
// their messages).
#include "model/ZaMDMerger.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"

#include "tests/model/ModelSections.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtest::bodySection;
using vtest::materialSection;
using vtest::messagesOf;
using vtest::modelText;
using vtest::readModelText;

using ZaModelMergeTest = vtest::ModelTest;

ZaModelData readData(const std::string& sections) {
    ZaModelData md;
    std::string messages;
    EXPECT_TRUE(readModelText(md, modelText(sections), &messages)) << messages;
    return md;
}

// A body "arm" with its vertex set, a FLEX naming it and a GEOMETRY whose
// polygon uses the given material.
std::string armWith(const char* material) {
    return bodySection("arm", "GLOBAL", 5) + bodySection("hand", "arm") +
           materialSection(material) +
           "VERTICES {\n  NAME: arm_vertices\n  COORDINATES {\n    0 0 0\n    1 0 0\n    0 1 0\n  }\n"
           "  EFFECTS {\n    FLEX {\n      BODY: arm\n      WEIGHTS {\n        0.5 1\n      }\n    }\n  }\n}\n"
           "GEOMETRY {\n  BODY: hand\n  VERTICES: arm_vertices\n  MATERIAL_GROUP {\n    MATERIAL: " +
           std::string(material) + "\n    POLYGONS {\n      1 2 3\n    }\n  }\n}\n";
}

std::string materialNamesText(const ZaModelData& md) {
    std::string s;
    for (int i = 0; i < md.materials.count; ++i)
        s += std::string(s.empty() ? "" : " ") + md.materials.items[i]->name.chars();
    return s;
}

}  // namespace

TEST_F(ZaModelMergeTest, MaterialNamesTable) {
    // The including model's materials (name and diffuse colour), the
    // sub-model's material, the suffix; the including materials afterwards
    // and the material the merged geometry names.
    const struct {
        const char* name;
        std::string including;
        const char* subDiffuse;
        const char* subName;
        const char* suffix;
        const char* materials;
        const char* groupMaterial;
    } cases[] = {
        {"equalAndSameNameShared", materialSection("skin"), "0.5 0.5 0.5", "skin", "_b", "skin",
         "skin"},
        {"equalButNamedOtherwiseCopied", materialSection("skin"), "0.5 0.5 0.5", "hide", "_b",
         "skin hide", "hide"},
        {"sameNameOtherAttributesSuffixed", materialSection("skin"), "1 0 0", "skin", "_b",
         "skin skin_b", "skin_b"},
        {"sameNameNoSuffix", materialSection("skin"), "1 0 0", "skin", "", "skin skin_2", "skin_2"},
        {"suffixTakenToo", materialSection("skin") + materialSection("skin_b", "", "0 1 0"),
         "1 0 0", "skin", "_b", "skin skin_b skin_b_2", "skin_b_2"},
        {"firstFreeNumber",
         materialSection("skin") + materialSection("skin_2", "", "0 1 0") +
             materialSection("skin_3", "", "0 0 1"),
         "1 0 0", "skin", "", "skin skin_2 skin_3 skin_4", "skin_4"},
    };
    for (const auto& c : cases) {
        ZaModelData md = readData(bodySection("root", "GLOBAL", 1) + c.including);
        ZaModelData sub =
            readData(bodySection("arm", "GLOBAL") + materialSection(c.subName, "", c.subDiffuse) +
                     "VERTICES {\n  NAME: arm_vertices\n  COORDINATES {\n    0 0 0\n    1 0 0\n"
                     "    0 1 0\n  }\n}\nGEOMETRY {\n  BODY: arm\n  VERTICES: arm_vertices\n"
                     "  MATERIAL_GROUP {\n    MATERIAL: " +
                     c.subName + "\n    POLYGONS {\n      1 2 3\n    }\n  }\n}\n");
        const std::string subBefore = vtest::dumpOf(sub);
        EXPECT_TRUE(md.mergeSubModel(sub, 0, c.suffix)) << c.name;
        EXPECT_EQ(materialNamesText(md), c.materials) << c.name;
        ASSERT_EQ(md.geometries.count, 1) << c.name;
        EXPECT_EQ(md.geometries.items[0]->materialGroups.items[0]->material, ZtStr(c.groupMaterial))
            << c.name;
        EXPECT_EQ(vtest::dumpOf(sub), subBefore) << c.name;  // the sub-model is left as it was
        EXPECT_TRUE(md.checkGeometry(ZtGlobalErrorState)) << c.name;
    }
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
}

TEST_F(ZaModelMergeTest, RenamesMadeOneAfterAnotherReachEveryGroupOfTheOldName) {
    // The including model has skin; the sub-model has skin and skin_2, both
    // different from it. The free-name search consults only the including
    // model: skin becomes skin_2, which then names both of the sub-model's
    // materials and groups; the sub-model's skin_2 is taken by then and
    // becomes skin_2_2, and every group named skin_2 follows it.
    ZaModelData md = readData(bodySection("root", "GLOBAL", 1) + materialSection("skin"));
    std::string geometry;
    for (const char* m : {"skin", "skin_2"})
        geometry += std::string("  MATERIAL_GROUP {\n    MATERIAL: ") + m +
                    "\n    POLYGONS {\n      1 2 3\n    }\n  }\n";
    ZaModelData sub =
        readData(bodySection("arm", "GLOBAL") + materialSection("skin", "", "1 0 0") +
                 materialSection("skin_2", "", "0 0 1") +
                 "VERTICES {\n  NAME: arm_vertices\n  COORDINATES {\n    0 0 0\n    1 0 0\n"
                 "    0 1 0\n  }\n}\nGEOMETRY {\n  BODY: arm\n  VERTICES: arm_vertices\n" +
                 geometry + "}\n");
    ASSERT_TRUE(md.mergeSubModel(sub, 0, ""));
    EXPECT_EQ(materialNamesText(md), "skin skin_2 skin_2_2");
    ASSERT_EQ(md.geometries.count, 1);
    ASSERT_EQ(md.geometries.items[0]->materialGroups.count, 2);
    EXPECT_EQ(md.geometries.items[0]->materialGroups.items[0]->material, ZtStr("skin_2_2"));
    EXPECT_EQ(md.geometries.items[0]->materialGroups.items[1]->material, ZtStr("skin_2_2"));
}

TEST_F(ZaModelMergeTest, OneMergerServesManyMergesAsSeparateMergesDo) {
    // Include resolution merges every file through one merger, whose
    // look-ups follow what each merge adds: the same merges one by one must
    // give the same data and messages. The cases: a first include, one
    // whose material equals, by name too, one the first added (shared), a
    // material equal only because -0 equals 0, a clash (materials added,
    // no body), then a merge after the error.
    const struct {
        std::string text;
        int offset;
        const char* suffix;
    } subs[] = {
        {armWith("skin"), 0, "_L"},
        {armWith("skin_L"), 100, "_R"},
        {bodySection("leg", "GLOBAL", 7) + materialSection("skin", "", "-0 0.5 0.5") +
             materialSection("bone", "", "1 1 1"),
         0, ""},
        {armWith("hide"), 200, "_R"},
        {bodySection("tail", "GLOBAL") + materialSection("bone", "", "0 1 1"), 0, "_T"},
    };
    ZaModelData oneByOne =
        readData(bodySection("root", "GLOBAL", 1) + materialSection("skin", "", "0 0.5 0.5"));
    ZaModelData together(oneByOne);
    std::vector<ZaModelData> parsed;
    for (const auto& s : subs)
        parsed.push_back(readData(s.text));
    std::vector<std::string> said[2];
    for (size_t i = 0; i < parsed.size(); ++i) {
        oneByOne.mergeSubModel(parsed[i], subs[i].offset, subs[i].suffix);
        said[0].push_back(messagesOf(ZtGlobalErrorState));
    }
    ZtGlobalErrorState.clear();
    ZaMDMerger merger(together);
    for (size_t i = 0; i < parsed.size(); ++i) {
        merger.merge(parsed[i], subs[i].offset, subs[i].suffix);
        said[1].push_back(messagesOf(ZtGlobalErrorState));
    }
    EXPECT_EQ(said[0], said[1]);
    EXPECT_EQ(vtest::dumpOf(together), vtest::dumpOf(oneByOne));
    EXPECT_EQ(materialNamesText(together), "skin skin_L bone hide bone_T");
    EXPECT_NE(said[1][3].find("Duplicate body name arm_R."), std::string::npos);
    ZtGlobalErrorState.clear();
}

TEST_F(ZaModelMergeTest, BodiesAreSuffixedShiftedAndAppended) {
    ZaModelData md = readData(bodySection("root", "GLOBAL", 1) + materialSection("skin"));
    ZaModelData sub = readData(armWith("skin"));
    // A body of the sub-model hanging from a body of the including model,
    // as a model assembled by hand may have it.
    ZaMDBody tail = *sub.bodies.items[0];
    tail.name = "tail";
    tail.id.reset();
    tail.parentName = "root";
    sub.addBody(tail);
    ASSERT_TRUE(md.mergeSubModel(sub, 100, "_L")) << messagesOf(ZtGlobalErrorState);
    ASSERT_EQ(md.bodies.count, 4);
    EXPECT_EQ(md.bodies.items[1]->name, ZtStr("arm_L"));
    EXPECT_EQ(md.bodies.items[1]->id.value(), 105);
    EXPECT_EQ(md.bodies.items[1]->parentName, ZtStr("GLOBAL"));
    EXPECT_EQ(md.bodies.items[2]->name, ZtStr("hand_L"));
    EXPECT_TRUE(md.bodies.items[2]->id.isEmpty());
    EXPECT_EQ(md.bodies.items[2]->parentName, ZtStr("arm_L"));
    EXPECT_EQ(md.bodies.items[3]->parentName, ZtStr("root"));
    EXPECT_EQ(md.vertices.items[0]->name, ZtStr("arm_L_vertices"));
    EXPECT_EQ(md.vertices.items[0]->effects.flexEffects.items[0]->body, ZtStr("arm_L"));
    EXPECT_EQ(md.geometries.items[0]->body, ZtStr("hand_L"));
    EXPECT_EQ(md.geometries.items[0]->vertices, ZtStr("arm_L_vertices"));
    EXPECT_TRUE(md.checkGeometry(ZtGlobalErrorState));
    EXPECT_EQ(materialNamesText(md), "skin");

    // The same again with another suffix and offset: ids without an ID
    // never clash.
    ASSERT_TRUE(md.mergeSubModel(sub, 200, "_R"));
    EXPECT_EQ(md.bodies.count, 7);
    EXPECT_EQ(md.bodies.items[4]->id.value(), 205);
}

TEST_F(ZaModelMergeTest, TheRootStaysTheRootWhenABodyIsNamedGlobal) {
    // The reader takes a body named "GLOBAL" (in any letter case), but a
    // PARENT_NAME "GLOBAL" still names the root: renaming that body must
    // not hang the other top-level bodies under it, or the merged data
    // would not read back.
    for (const char* rootWord : {"GLOBAL", "global"}) {
        for (const char* suffix : {"_x_L", ""}) {
            ZaModelData md = readData(bodySection("root", "GLOBAL", 1));
            ZaModelData sub =
                readData(bodySection("hand", rootWord) + bodySection(rootWord, "GLOBAL") +
                         bodySection("finger", rootWord));
            ASSERT_TRUE(md.mergeSubModel(sub, 10, suffix)) << messagesOf(ZtGlobalErrorState);
            const std::string s(suffix);
            ASSERT_EQ(md.bodies.count, 4);
            EXPECT_EQ(md.bodies.items[1]->parentName, ZtStr(rootWord)) << suffix;
            EXPECT_EQ(md.bodies.items[2]->name, ZtStr((rootWord + s).c_str()));
            EXPECT_EQ(md.bodies.items[3]->parentName, ZtStr(rootWord)) << suffix;
            const std::string text = vtest::textOf(md);
            ZaModelData back;
            std::string messages;
            EXPECT_TRUE(readModelText(back, text, &messages)) << messages << text;
            EXPECT_EQ(vtest::textOf(back), text);
        }
    }
}

TEST_F(ZaModelMergeTest, ClashesAddNoBody) {
    const struct {
        const char* name;
        int offset;
        const char* suffix;
        const char* messages;
    } cases[] = {
        {"takenId", 100, "_x", "Duplicate body id 105.\n"},
        {"takenName", 0, "", "Duplicate body name arm.\n"},
        {"idBelowOne", -5, "_x", "Invalid body id 0: body ids must lie between 1 and 1000000.\n"},
        {"idOverflowingAnInt", 2147483647, "_x",
         "Invalid body id 2147483652: body ids must lie between 1 and 1000000.\n"},
    };
    for (const auto& c : cases) {
        ZaModelData md = readData(bodySection("root", "GLOBAL", 105) + bodySection("arm", "root") +
                                  materialSection("skin"));
        ZaModelData sub = readData(armWith("cloth"));
        EXPECT_FALSE(md.mergeSubModel(sub, c.offset, c.suffix)) << c.name;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.name;
        ZtGlobalErrorState.clear();
        // The new material stays; no body, vertex set or geometry came.
        EXPECT_EQ(materialNamesText(md), "skin cloth") << c.name;
        EXPECT_EQ(md.bodies.count, 2) << c.name;
        EXPECT_EQ(md.vertices.count + md.geometries.count, 0) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Body-level models

TEST_F(ZaModelMergeTest, BodyLevelMerge) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "root", ZtCoordSystem());
    model.addMaterial(vtest::material(1, "skin"));
    model.addMaterial(vtest::material(4, "bone"));

    ZaModel other;
    vtest::buildSmallModel(other);
    // The small model's skin equals this skin: shared. Its bone differs
    // (transparent): added as bone_x with the next id; cloth and tendon are
    // new.
    other.materialById(2)->transparent = true;
    ASSERT_TRUE(model.mergeModel(other, 10, "_x")) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(vtest::dumpOf(model),
              "slots 14\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 1 11\n"
              "body 1 root parent 0 linked 0 children\n"
              "body 11 hips_x parent 0 linked 0 children 13 12 | T 1@11~10 | TT 6@11\n"
              "body 12 rightLeg_x parent 11 linked 11 children | P 1@12~13 | B 5@12\n"
              "body 13 leftLeg_x parent 11 linked 11 children | TP 6@13\n"
              "materials 1:skin 4:bone 5:bone_x 6:cloth 7:tendon\n"
              "model | P 1@12~13 | TP 6@13 | T 1@11~10 | TT 6@11 | B 5@12\n");
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");

    // The same model again: the ids clash.
    EXPECT_FALSE(model.mergeModel(other, 10, "_y"));
    EXPECT_EQ(
        messagesOf(ZtGlobalErrorState),
        "Using the specified body id offset (10) would result in a duplicate body id for body 11 "
        "(hips).\n");
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(model.mergeModel(other, 20, "_x"));
    EXPECT_EQ(
        messagesOf(ZtGlobalErrorState),
        "Using the specified body suffix (_x)  would result in a duplicate body name (hips_x).\n");
    ZtGlobalErrorState.clear();
    // A model without body 0 cannot be merged.
    ZaModel rootless;
    rootless.createBody(1, 0, "a", ZtCoordSystem());
    EXPECT_FALSE(model.mergeModel(rootless, 0, nullptr));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "The model to merge has no body 0.\n");
}
