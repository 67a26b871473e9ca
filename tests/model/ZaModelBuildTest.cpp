// Building a body-level model from model data: the humanoid fixture
// checked against its records (bodies, parents, materials, every corner's
// position and effects, element counts), a table of small files with the
// model built and the messages in order, materials from MATERIAL records,
// and model data that the reader would refuse, which the builder reports
// without reading outside its arrays.
#include "model/ZaModel.h"
#include "model/ZaModelData.h"

#include "tests/model/HumanoidModel.h"
#include "tests/model/ModelSections.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>

namespace {

using vtest::dumpOf;
using vtest::messagesOf;
using vtest::modelText;
using vtest::readModelText;

using ZaModelBuildTest = vtest::ModelTest;

std::string body(const char* name, const char* parent, int id = -1) {
    return vtest::bodySection(name, parent, id);
}

std::string material(const char* name, const char* extra = "") {
    return vtest::materialSection(name, extra);
}

// Four points: (0,0,0) (1,0,0) (1,1,0) (0,0,0) again, then (2,0,0).
std::string vertices(const char* name, const std::string& effects = "") {
    return std::string("VERTICES {\n  NAME: ") + name +
           "\n  COORDINATES {\n    0 0 0\n    1 0 0\n    1 1 0\n    0 0 0\n    2 0 0\n  }\n" +
           (effects.empty() ? "" : "  EFFECTS {\n" + effects + "  }\n") + "}\n";
}

std::string flex(const char* bodyName, const char* weights) {
    return std::string("    FLEX {\n      BODY: ") + bodyName + "\n      WEIGHTS {\n" + weights +
           "      }\n    }\n";
}

std::string geometry(const char* bodyName, const char* set, const char* groups) {
    return std::string("GEOMETRY {\n  BODY: ") + bodyName + "\n  VERTICES: " + set + "\n" + groups +
           "}\n";
}

std::string group(const char* materialName, const char* lists) {
    return std::string("  MATERIAL_GROUP {\n    MATERIAL: ") + materialName + "\n" + lists +
           "  }\n";
}

// Each corner as "x,y,z" followed by its effects: "f<weight>" for flex,
// "F<weight>@<body>" for flex2, "b<group>.<slider>" for blend.
std::string cornersOf(const ZtDArray<ZaVertex>& vertices) {
    std::ostringstream os;
    for (int k = 0; k < vertices.count; ++k) {
        const ZaVertex& v = vertices.items[k];
        os << (k ? " " : "") << v.x << "," << v.y << "," << v.z;
        for (int i = 0; i < v.effects.count(); ++i) {
            const Za_VertexEffect* e = v.effects[i];
            if (const ZaVertexFlex2Effect* f2 = ZaAsFlex2Effect(e))
                os << " F" << f2->weight << "@" << f2->bodyId;
            else if (const ZaVertexFlexEffect* f = ZaAsFlexEffect(e))
                os << " f" << f->weight;
            else if (const auto* b = dynamic_cast<const ZaVertexBlendEffect*>(e))
                os << " b" << b->sliderGroup.chars() << "." << b->sliderName.chars();
        }
    }
    return os.str();
}

// One line per polygon, triangle mesh and line of the model: "P", "T" or
// "L" and cornersOf.
std::string elementCornersOf(const ZaModel& model) {
    std::string s;
    for (const ZaPolygon* p : model.polygons)
        s += "P " + cornersOf(p->vertices) + "\n";
    for (const ZaTMesh* t : model.tmeshes)
        s += "T " + cornersOf(t->vertices) + "\n";
    for (const ZaLine* l : model.lines)
        s += "L " + cornersOf(l->vertices) + "\n";
    return s;
}

// Builds the model from the file's sections; the messages of the build
// (the read must pass) in *messages.
void build(ZaModel& model, const std::string& sections, std::string* messages,
           bool withBones = true) {
    ZaModelData md;
    std::string readMessages;
    EXPECT_TRUE(readModelText(md, modelText(sections), &readMessages)) << readMessages;
    md.buildSkeleton(model);
    md.addGeometryTo(model, withBones);
    *messages = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
}

// The model built from the file's sections, its dump and the corners of
// its elements, and the messages of the build (the read must pass).
std::string built(const std::string& sections, std::string* messages, bool withBones = true) {
    ZaModel model;
    build(model, sections, messages, withBones);
    return dumpOf(model) + elementCornersOf(model);
}

}  // namespace

TEST_F(ZaModelBuildTest, BuildTable) {
    const std::string twoBodies = body("a", "GLOBAL") + body("b", "a") + material("skin");
    const struct {
        const char* name;
        std::string sections;
        const char* model;
        const char* messages;
    } cases[] = {
        {"idsFollowThePreviousOne",
         body("a", "GLOBAL") + body("b", "a") + body("c", "a", 10) + body("d", "c"),
         "slots 12\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 a parent 0 linked 0 children 2 10\n"
         "body 2 b parent 1 linked 1 children\n"
         "body 10 c parent 1 linked 1 children 11\n"
         "body 11 d parent 10 linked 10 children\n"
         "materials\nmodel\n",
         ""},
        {"idsMayFall", body("a", "GLOBAL", 5) + body("b", "GLOBAL", 3) + body("c", "b"),
         "slots 6\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 5 3\n"
         "body 3 b parent 0 linked 0 children 4\n"
         "body 4 c parent 3 linked 3 children\n"
         "body 5 a parent 0 linked 0 children\n"
         "materials\nmodel\n",
         ""},
        {"globalInLowerCase", body("a", "global"),
         "slots 1\nbody 0 ReferenceSystemZero parent -1 linked none children\nmaterials\nmodel\n",
         "Body \"a\" specifies a parent body, \"global\", that does not exist.\n"},
        {"anIdWithoutIdTakesATakenOne",
         body("a", "GLOBAL", 2) + body("b", "GLOBAL") + body("c", "GLOBAL", 3),
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 2 3\n"
         "body 2 a parent 0 linked 0 children\n"
         "body 3 b parent 0 linked 0 children\n"
         "materials\nmodel\n",
         "Duplicate body id 3.\n"},
        {"idZero", body("a", "GLOBAL", 0), nullptr,
         "Invalid body id 0: body ids must lie between 1 and 1000000.\n"},
        {"idNegative",
         body("a", "GLOBAL", 2) +
             "BODY {\n  NAME: b\n  ID: -4\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n"
             "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n",
         nullptr, "Invalid body id -4: body ids must lie between 1 and 1000000.\n"},
        {"theNextIdBeyondTheLimit", body("a", "GLOBAL", 1000000) + body("b", "a"), nullptr,
         "Invalid body id 1000001: body ids must lie between 1 and 1000000.\n"},
        {"flexToTheParentFlex2ElsewhereFlexBeforeBlend",
         twoBodies + body("c", "b") +
             "SLIDER_GROUP {\n  NAME: face\n  SLIDERS {\n    smile\n  }\n}\n" +
             vertices("b_vertices",
                      flex("a", "        0.5 1\n        0.25 3\n") + flex("b", "        0.75 1\n") +
                          flex("c", "        0.125 2\n") +
                          "    BLEND {\n      SLIDER_GROUP: face\n      SLIDER_NAME: smile\n"
                          "      VECTORS {\n        0 1 0 1\n      }\n    }\n") +
             geometry("b", "b_vertices",
                      group("skin", "    POLYGONS {\n      1 2 3\n      3 2 1\n    }\n").c_str()),
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 a parent 0 linked 0 children 2\n"
         "body 2 b parent 1 linked 1 children 3 | P 1@2~2~3 1@2~3~2\n"
         "body 3 c parent 2 linked 2 children\n"
         "materials 1:skin\n"
         "model | P 1@2~2~3 1@2~3~2\n"
         "P 0,0,0 f0.5 F0.75@2 bface.smile 1,0,0 F0.125@3 1,1,0 f0.25\n"
         "P 1,1,0 f0.25 1,0,0 F0.125@3 0,0,0 f0.5 F0.75@2 bface.smile\n",
         ""},
        {"duplicatePositionsAndDegenerateElements",
         twoBodies + vertices("b_vertices") +
             geometry("b", "b_vertices",
                      group("skin",
                            "    POLYGONS {\n      1 2 3 4\n      1 2 4\n    }\n"
                            "    TRIANGLE_STRIPS {\n      1 2 4 1\n    }\n"
                            "    LINES {\n      1 4\n      1 2 5\n    }\n")
                          .c_str()),
         "slots 3\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 a parent 0 linked 0 children 2\n"
         "body 2 b parent 1 linked 1 children | P 1@2 | T 1@2 | L 1@2\n"
         "materials 1:skin\n"
         "model | P 1@2 | T 1@2 | L 1@2\n"
         "P 0,0,0 1,0,0 1,1,0\n"
         "T 0,0,0 1,0,0 0,0,0 0,0,0\n"
         "L 0,0,0 1,0,0 2,0,0\n",
         "WARNING: Duplicate vertex coordinates in polygon removed.\n"
         "WARNING: Duplicate vertex coordinates in polygon removed.\n"
         "WARNING: Degenerate polygon removed\n"
         "WARNING: Duplicate vertex coordinates in polygon removed.\n"
         "WARNING: Degenerate line removed.\n"},
        {"bonesOnly",
         twoBodies + "GEOMETRY {\n  BODY: b\n" +
             group("skin", "    BONES {\n      0 0 0 0 0 -4\n    }\n") + "}\n",
         "slots 3\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 a parent 0 linked 0 children 2\n"
         "body 2 b parent 1 linked 1 children | B 1@2\n"
         "materials 1:skin\n"
         "model | B 1@2\n",
         ""},
        {"materialGroupWithoutMaterialStopsTheRest",
         "MATERIALS: EXTERNAL\n" + body("a", "GLOBAL") + body("b", "a") + vertices("b_vertices") +
             vertices("a_vertices") + material("skin") +
             geometry("a", "a_vertices",
                      group("skin", "    POLYGONS {\n      1 2 3\n    }\n").c_str()) +
             geometry("b", "b_vertices",
                      (group("skin", "    POLYGONS {\n      1 2 3\n    }\n") +
                       group("metal", "    POLYGONS {\n      1 2 5\n    }\n"))
                          .c_str()) +
             geometry("a", "a_vertices", group("skin", "    LINES {\n      1 2\n    }\n").c_str()),
         "slots 3\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 a parent 0 linked 0 children 2 | P 1@1\n"
         "body 2 b parent 1 linked 1 children | P 1@2\n"
         "materials 1:skin\n"
         "model | P 1@1 1@2\n"
         "P 0,0,0 1,0,0 1,1,0\n"
         "P 0,0,0 1,0,0 1,1,0\n",
         "MATERIAL_GROUP specifies a material, \"metal\", that does not exist.\n"},
    };
    for (const auto& c : cases) {
        std::string messages;
        std::string model = built(c.sections, &messages);
        if (c.model) {
            EXPECT_EQ(model, c.model) << c.name;
        }
        EXPECT_EQ(messages, c.messages) << c.name;
    }
}

TEST_F(ZaModelBuildTest, AParentAfterItsChildEndsTheBodies) {
    // The reader refuses such a file; model data put together otherwise
    // can hold it.
    ZaModelData md;
    ASSERT_TRUE(
        readModelText(md, modelText(body("a", "GLOBAL") + body("c", "a") + body("b", "c"))));
    std::swap(md.bodies.items[1], md.bodies.items[2]);
    ZaModel model;
    EXPECT_FALSE(md.buildModel(model));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Body \"b\" specifies a parent body, \"c\", that does not exist.\n");
    EXPECT_EQ(dumpOf(model),
              "slots 2\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
              "body 1 a parent 0 linked 0 children\n"
              "materials\nmodel\n");
}

// Bodies are looked up by name as ZaModel::bodyByName finds them: the first
// in slot order, also when a body added later lies in an earlier slot.
TEST_F(ZaModelBuildTest, AParentNameFindsTheFirstBodyInSlotOrder) {
    ZaModelData md;
    ASSERT_TRUE(readModelText(md, modelText(body("x", "GLOBAL", 5) + body("child", "x"))));
    ZaModel model;
    model.addReferenceBody();
    ZtCoordSystem identity;
    identity.setDiagonal(1.0f);
    ASSERT_TRUE(model.createBody(50, 0, "x", identity));
    EXPECT_TRUE(md.addBodiesTo(model));
    ASSERT_TRUE(model.body(6));
    EXPECT_EQ(model.body(6)->parentId(), 5);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
}

// A cleaning warning of the builder repeats at most ZaMDMaxRepeatedWarnings
// times in one build; every element is still built or dropped as before.
TEST_F(ZaModelBuildTest, RepeatedCleaningWarningsStopAtTheBound) {
    std::string polygons;
    for (int i = 0; i < 150; ++i)
        polygons += "      1 4 2 3\n";  // points 1 and 4 share a position
    std::string messages;
    const std::string model = built(
        body("a", "GLOBAL") + material("skin") + vertices("v") +
            geometry("a", "v",
                     group("skin", ("    POLYGONS {\n" + polygons + "    }\n").c_str()).c_str()),
        &messages);
    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += "WARNING: Duplicate vertex coordinates in polygon removed.\n";
    EXPECT_EQ(messages, expected);
    size_t built = 0;
    for (size_t at = model.find("\nP "); at != std::string::npos; at = model.find("\nP ", at + 1))
        ++built;
    EXPECT_EQ(built, 150u);
}

TEST_F(ZaModelBuildTest, BonesAreLeftOutOnRequest) {
    std::string messages;
    std::string model = built(body("a", "GLOBAL") + material("skin") + "GEOMETRY {\n  BODY: a\n" +
                                  group("skin", "    BONES {\n      0 0 0 0 0 -4\n    }\n") + "}\n",
                              &messages, false);
    EXPECT_EQ(model,
              "slots 2\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
              "body 1 a parent 0 linked 0 children\n"
              "materials 1:skin\n"
              "model\n");
    EXPECT_EQ(messages, "");
}

TEST_F(ZaModelBuildTest, MaterialsFromRecords) {
    ZaModelData md;
    ASSERT_TRUE(readModelText(
        md, modelText(material("skin", "  SPECULAR: 1 1 1\n  SHININESS: 10\n  ALPHA: 1\n") +
                      material("bone_material") + material("glass", "  ALPHA: 0.5\n") +
                      "MATERIAL {\n  NAME: cloth\n  EMISSION: 0 0 0.5\n  AMBIENT: 0.1 0.2 0.3\n"
                      "  TEXTURE {\n    NAME: /t/cloth.tif\n    TYPE: 2D_ENV\n    UNIT: 2\n"
                      "    ALPHA_OVERRIDE_IMAGE: /t/mask.tif\n  }\n}\n")));
    ZaModel model;
    md.addMaterialsTo(model, true, false);
    std::ostringstream os;
    for (ZaMaterial*& m : model.materials.items())
        EXPECT_TRUE(m->writeV1(os));
    EXPECT_EQ(
        os.str(),
        "M   1  skin\n3   0.500000   0.500000   0.500000\n4   1.000000   1.000000   1.000000\n"
        "5   10.000000\n7   1.000000\n0\n"
        "M   2  bone_material\n3   0.500000   0.500000   0.500000\n0\n"
        "M   3  glass\n3   0.500000   0.500000   0.500000\n7   0.500000\n101 1\n0\n"
        "M   4  cloth\n1   0.000000   0.000000   0.500000\n2   0.100000   0.200000   0.300000\n"
        "100 1 \"/t/cloth.tif\"\n-1\n0\n");
    EXPECT_FALSE(model.materialById(1)->transparent);
    EXPECT_TRUE(model.materialById(3)->transparent);
    const ZaTexture& t = model.materialById(4)->textures.items[0];
    EXPECT_EQ(t.type, 1);
    EXPECT_EQ(t.unit, -1);
    EXPECT_EQ(t.alphaOverrideImage, ZtStr("/t/mask.tif"));

    // Without the bone material, and skipping names the model has: only
    // what is missing, with the next free ids.
    ZaModel other;
    other.addMaterial(vtest::material(2, "glass"));
    md.addMaterialsTo(other, false, true);
    std::string ids;
    for (ZaMaterial*& m : other.materials.items())
        ids += std::to_string(m->id) + ":" + m->name.chars() + " ";
    EXPECT_EQ(ids, "2:glass 1:skin 3:cloth ");

    // The first record equal as a material: names do not count; textures
    // only when asked.
    ZaMDMaterial plain = *md.materials.items[3];
    plain.name = "other";
    plain.textures.setSize(0);
    EXPECT_TRUE(md.findEqualMaterialName(plain, true).isNull());
    EXPECT_EQ(md.findEqualMaterialName(plain, false), ZtStr("cloth"));
    EXPECT_EQ(md.findEqualMaterialName(*md.materials.items[1], true), ZtStr("bone_material"));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
}

TEST_F(ZaModelBuildTest, DataTheReaderWouldRefuseIsReported) {
    // Model data assembled by hand: indices beyond their lists, a FLEX
    // without a body, a GEOMETRY for a body that does not exist.
    const struct {
        const char* name;
        void (*spoil)(ZaModelData&);
        const char* messages;
    } cases[] = {
        {"weightBeyondTheSet",
         [](ZaModelData& md) {
             md.vertices.items[0]->effects.flexEffects.items[0]->weights.items[0].vertexIndex = 6;
         },
         "Invalid vertex index (6) in WEIGHTS section.\n"},
        {"vectorIndexZero",
         [](ZaModelData& md) {
             md.vertices.items[0]->effects.blendEffects.items[0]->vectors.items[0].vertexIndex = 0;
         },
         "Invalid vertex index (0) in VECTORS section.\n"},
        {"flexWithoutBody",
         [](ZaModelData& md) {
             md.vertices.items[0]->effects.flexEffects.items[0]->body = ZtStr();
         },
         "A flexible vertex effect on body \"b\" flexes to a non-existing body \"\".\n"},
        {"polygonIndexBeyondTheSet",
         [](ZaModelData& md) {
             md.geometries.items[0]->materialGroups.items[0]->polygons.indices.items[1] = 9;
         },
         "Invalid vertex index (9) in GEOMETRY section for body \"b\".\n"},
        {"stripTextureIndexBeyond",
         [](ZaModelData& md) {
             md.geometries.items[0]
                 ->materialGroups.items[0]
                 ->texturedTriangleStrips.indices.items[2]
                 .texCoordIndex = 3;
         },
         "Invalid texture coordinate index.\n"},
        {"noVertexSet", [](ZaModelData& md) { md.geometries.items[0]->vertices = "missing"; },
         "Invalid vertex index (1) in GEOMETRY section for body \"b\".\n"},
        {"geometryOfAMissingBody", [](ZaModelData& md) { md.geometries.items[0]->body = "nobody"; },
         "GEOMETRY section specifies a body, \"nobody\", that does not exist.\n"},
    };
    const std::string text =
        body("a", "GLOBAL") + body("b", "a") + material("skin") +
        "SLIDER_GROUP {\n  NAME: face\n  SLIDERS {\n    smile\n  }\n}\n" +
        vertices("b_vertices",
                 flex("a", "        0.5 1\n") +
                     "    BLEND {\n      SLIDER_GROUP: face\n      SLIDER_NAME: smile\n"
                     "      VECTORS {\n        0 1 0 2\n      }\n    }\n") +
        "GEOMETRY {\n  BODY: b\n  VERTICES: b_vertices\n  TEXTURE_COORDINATES {\n    0 0\n    1 1\n  }\n" +
        group(
            "skin",
            "    POLYGONS {\n      1 2 3\n    }\n    TEXTURED_TRIANGLE_STRIPS {\n      1/1 2/2 3/1\n    }\n") +
        "}\n";
    for (const auto& c : cases) {
        ZaModelData md;
        ASSERT_TRUE(readModelText(md, modelText(text)));
        c.spoil(md);
        ZaModel model;
        EXPECT_FALSE(md.buildModel(model)) << c.name;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.name;
        ZtGlobalErrorState.clear();
        EXPECT_EQ(model.bodies.size(), 3u) << c.name;
    }
}

TEST_F(ZaModelBuildTest, TheHumanoidHoldsWhatItsRecordsSay) {
    ZaModelData md;
    std::string messages;
    ASSERT_TRUE(readModelText(md, vtest::humanoidModelText(), &messages)) << messages;
    ZaModel model;
    ASSERT_TRUE(md.buildModel(model)) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");

    // Bodies 1 to 21 in record order, each under its parent.
    const auto& bodies = vtest::humanoidBodies();
    ASSERT_EQ(model.bodies.size(), bodies.size() + 1);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const ZaBody* b = model.body(static_cast<int>(i + 1));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->name(), ZtStr(bodies[i].name));
        const ZaBody* parent = model.bodyByName(bodies[i].parent);
        EXPECT_EQ(b->parentId(), parent ? parent->id() : 0) << bodies[i].name;
        EXPECT_EQ(b->coordSystem().translation(), ZtPoint(bodies[i].x, bodies[i].y, bodies[i].z));
    }
    // Materials 1, 2, 3 in record order; slider groups and the flag.
    EXPECT_EQ(model.materialByName("skin")->id, 1);
    EXPECT_EQ(model.materialByName("nail")->id, 3);
    EXPECT_TRUE(model.materialByName("nail")->transparent);
    EXPECT_EQ(model.sliderGroups.count(), md.sliderGroups.count);
    EXPECT_EQ(model.combineVertexNormals, md.combineVertexNormals);

    // Every primitive became one element with one corner per index, at its
    // coordinate, carrying one effect per FLEX weight and BLEND vector of
    // that vertex.
    size_t polygons = 0, textured = 0, strips = 0, texturedStrips = 0, lines = 0, bones = 0;
    long corners = 0;
    for (int g = 0; g < md.geometries.count; ++g) {
        const ZaMDGeometry& geometry = *md.geometries.items[g];
        const ZaMDVertices* set = md.verticesByName(geometry.vertices);
        ASSERT_NE(set, nullptr);
        std::vector<int> effects(static_cast<size_t>(set->coordinates.count), 0);
        for (int f = 0; f < set->effects.flexEffects.count; ++f)
            for (int w = 0; w < set->effects.flexEffects.items[f]->weights.count; ++w)
                ++effects[static_cast<size_t>(
                    set->effects.flexEffects.items[f]->weights.items[w].vertexIndex - 1)];
        for (int b = 0; b < set->effects.blendEffects.count; ++b)
            for (int v = 0; v < set->effects.blendEffects.items[b]->vectors.count; ++v)
                ++effects[static_cast<size_t>(
                    set->effects.blendEffects.items[b]->vectors.items[v].vertexIndex - 1)];
        const ZaBody* b = model.bodyByName(geometry.body.chars());
        const ZaMDMaterialGroup& group = *geometry.materialGroups.items[0];
        for (int k = 0; k < group.polygons.primitiveCount(); ++k) {
            const ZaPolygon* p = b->polygons[k];
            ASSERT_EQ(p->vertices.count, group.polygons.primitiveSize(k));
            for (int j = 0; j < p->vertices.count; ++j) {
                int index = group.polygons.primitive(k)[j];
                EXPECT_EQ(static_cast<const ZtPoint&>(p->vertices.items[j]),
                          set->coordinates.items[index - 1]);
                EXPECT_EQ(p->vertices.items[j].effects.count(),
                          effects[static_cast<size_t>(index - 1)]);
                ++corners;
            }
        }
        for (int k = 0; k < geometry.materialGroups.count; ++k) {
            const ZaMDMaterialGroup& all = *geometry.materialGroups.items[k];
            polygons += static_cast<size_t>(all.polygons.primitiveCount());
            textured += static_cast<size_t>(all.texturedPolygons.primitiveCount());
            strips += static_cast<size_t>(all.triangleStrips.primitiveCount());
            texturedStrips += static_cast<size_t>(all.texturedTriangleStrips.primitiveCount());
            lines += static_cast<size_t>(all.lines.primitiveCount());
            bones += static_cast<size_t>(all.bones.count);
        }
    }
    EXPECT_GT(corners, 500);
    EXPECT_EQ(model.polygons.size(), polygons);
    EXPECT_EQ(model.texturedPolygons.size(), textured);
    EXPECT_EQ(model.tmeshes.size(), strips);
    EXPECT_EQ(model.texturedTMeshes.size(), texturedStrips);
    EXPECT_EQ(model.lines.size(), lines);
    EXPECT_EQ(model.bones.size(), bones);
    EXPECT_TRUE(textured > 0 && strips > 0 && texturedStrips > 0 && lines > 0);

    // The spine flexes to its parent (flex effects); a body flexing to its
    // grandparent gets flex2 effects naming it.
    const ZaBody* spine = model.bodyByName("spine");
    EXPECT_EQ(vtest::elementToken(*spine->polygons[0]), "1@2");
    EXPECT_NE(ZaAsFlexEffect(spine->polygons[0]->vertices.items[0].effects[0]), nullptr);
    bool flex2 = false;
    for (const ZaPolygon* p : model.polygons)
        for (int j = 0; j < p->vertices.count; ++j)
            for (int i = 0; i < p->vertices.items[j].effects.count(); ++i)
                if (const ZaVertexFlex2Effect* f =
                        ZaAsFlex2Effect(p->vertices.items[j].effects[i])) {
                    const ZaBody* own = model.body(p->bodyId);
                    EXPECT_EQ(f->bodyId, model.body(own->parentId())->parentId());
                    flex2 = true;
                }
    EXPECT_TRUE(flex2);
}

// The corners built from one vertex hold the same effects; an edit of one
// corner, element or copy of the model reaches that one only, and an edit
// of every corner reaches each once.
TEST_F(ZaModelBuildTest, CornersOfOneVertexAreEditedApart) {
    const std::string sections =
        body("a", "GLOBAL") + body("b", "a") + body("c", "GLOBAL") + material("skin") +
        "SLIDER_GROUP {\n  NAME: face\n  SLIDERS {\n    smile\n  }\n}\n" +
        vertices("b_vertices", flex("a", "        0.5 1\n") + flex("c", "        0.125 1\n") +
                                   "    BLEND {\n      SLIDER_GROUP: face\n"
                                   "      SLIDER_NAME: smile\n"
                                   "      VECTORS {\n        0 1 0 1\n      }\n    }\n") +
        geometry("b", "b_vertices",
                 group("skin",
                       "    POLYGONS {\n      1 2 3\n      3 5 1\n    }\n"
                       "    TRIANGLE_STRIPS {\n      1 2 3 1\n    }\n"
                       "    LINES {\n      2 1\n    }\n")
                     .c_str());
    // Vertex 1 is (0,0,0) with f0.5 F0.125@3 bface.smile.
    const std::string one = "0,0,0 f0.5 F0.125@3 bface.smile";
    auto corners = [&](const char* p0, const char* p1, const char* t0, const char* t3,
                       const char* l1) {
        return "P " + std::string(p0) + " 1,0,0 1,1,0\n" + "P 1,1,0 2,0,0 " + p1 + "\n" + "T " +
               t0 + " 1,0,0 1,1,0 " + t3 + "\n" + "L 1,0,0 " + l1 + "\n";
    };
    const std::string unedited =
        corners(one.c_str(), one.c_str(), one.c_str(), one.c_str(), one.c_str());
    const struct {
        const char* name;
        // Edits the built model; the model whose corners are compared.
        std::function<const ZaModel&(ZaModel&, ZaModel& other)> edit;
        std::string corners;
    } cases[] = {
        {"oneElementRenumbered",
         [](ZaModel& m, ZaModel&) -> const ZaModel& {
             m.polygons[1]->renumberFlex2Body(3, 7);
             return m;
         },
         corners(one.c_str(), "0,0,0 f0.5 F0.125@7 bface.smile", one.c_str(), one.c_str(),
                 one.c_str())},
        {"oneCornerOfAStripEdited",
         [](ZaModel& m, ZaModel&) -> const ZaModel& {
             ZaAsFlexEffect(m.tmeshes[0]->vertices.items[3].effects.edit(0))->weight = 1;
             return m;
         },
         corners(one.c_str(), one.c_str(), one.c_str(), "0,0,0 f1 F0.125@3 bface.smile",
                 one.c_str())},
        {"everyCornerRenumberedOnce",
         [](ZaModel& m, ZaModel&) -> const ZaModel& {
             EXPECT_TRUE(m.changeBodyId(3, 9));
             return m;
         },
         corners("0,0,0 f0.5 F0.125@9 bface.smile", "0,0,0 f0.5 F0.125@9 bface.smile",
                 "0,0,0 f0.5 F0.125@9 bface.smile", "0,0,0 f0.5 F0.125@9 bface.smile",
                 "0,0,0 f0.5 F0.125@9 bface.smile")},
        // The body's walk leaves lines aside: the line's corner stays.
        {"theBodysPolygonsAndStripsRenumbered",
         [](ZaModel& m, ZaModel&) -> const ZaModel& {
             m.body(2)->renumberFlex2Body(3, 9);
             return m;
         },
         corners("0,0,0 f0.5 F0.125@9 bface.smile", "0,0,0 f0.5 F0.125@9 bface.smile",
                 "0,0,0 f0.5 F0.125@9 bface.smile", "0,0,0 f0.5 F0.125@9 bface.smile",
                 one.c_str())},
        {"theCopyEdited",
         [](ZaModel& m, ZaModel&) -> const ZaModel& {
             ZaModel copy(m);
             EXPECT_TRUE(copy.changeBodyId(3, 9));
             copy.removeSliderGroup("face");
             EXPECT_EQ(copy.polygons.size(), 2u);
             return m;
         },
         unedited},
        {"theOriginalEditedAfterCopying",
         [](ZaModel& m, ZaModel& other) -> const ZaModel& {
             other = m;
             EXPECT_TRUE(m.changeBodyId(3, 9));
             return other;
         },
         unedited},
        // Merging copies no lines.
        {"mergedWithAnOffsetOnce",
         [&](ZaModel& m, ZaModel& other) -> const ZaModel& {
             EXPECT_TRUE(other.mergeModel(m, 10, "_m"));
             EXPECT_EQ(elementCornersOf(m), unedited);
             return other;
         },
         "P 0,0,0 f0.5 F0.125@13 bface.smile 1,0,0 1,1,0\n"
         "P 1,1,0 2,0,0 0,0,0 f0.5 F0.125@13 bface.smile\n"
         "T 0,0,0 f0.5 F0.125@13 bface.smile 1,0,0 1,1,0 0,0,0 f0.5 F0.125@13 bface.smile\n"},
    };
    for (const auto& c : cases) {
        ZaModel model, other;
        std::string messages;
        build(model, sections, &messages);
        ASSERT_EQ(messages, "");
        ASSERT_EQ(elementCornersOf(model), unedited);
        EXPECT_EQ(elementCornersOf(c.edit(model, other)), c.corners) << c.name;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), "") << c.name;
        ZtGlobalErrorState.clear();
    }
}

namespace {

// elementCornersOf, then one line per textured polygon and textured
// triangle mesh: "TP" or "TT", cornersOf and the pairs "s/t".
std::string allCornersOf(const ZaModel& model) {
    std::ostringstream os;
    auto pairs = [&](const ZtDArray<ZaTextureCoords>& coords) {
        for (int k = 0; k < coords.count; ++k)
            os << " " << coords.items[k].s << "/" << coords.items[k].t;
        os << "\n";
    };
    for (const ZaTexturedPolygon* p : model.texturedPolygons) {
        os << "TP " << cornersOf(p->vertices) << " |";
        pairs(p->textureCoords);
    }
    for (const ZaTexturedTMesh* t : model.texturedTMeshes) {
        os << "TT " << cornersOf(t->vertices) << " |";
        pairs(t->textureCoords);
    }
    return elementCornersOf(model) + os.str();
}

}  // namespace

TEST_F(ZaModelBuildTest, ReleasingTheDataAsItIsBuiltBuildsTheSameModel) {
    // Each file is built once by buildModel and once by buildModelReleasing
    // from its own reading: the results, models and messages must agree. A
    // vertex set or texture pairs released too early would leave a later
    // record without its points (an index error) or with other corners.
    const std::string bodies = body("a", "GLOBAL") + body("b", "a") + material("skin");
    const std::string unnamed =
        "VERTICES {\n  COORDINATES {\n    0 0 0\n    0 1 0\n    0 1 1\n  }\n}\n";
    const std::string humanoid = vtest::humanoidModelText();
    const std::string textured =
        "GEOMETRY {\n  BODY: a\n  VERTICES: s\n  TEXTURE_COORDINATES {\n    0 0\n    1 1\n  }\n" +
        group("skin",
              "    TEXTURED_POLYGONS {\n      1/1 2/2 3/1\n    }\n"
              "    TEXTURED_TRIANGLE_STRIPS {\n      3/2 2/1 1/2\n    }\n") +
        "}\n";
    // Model data the reader refuses is spoiled after reading.
    const struct {
        const char* name;
        std::string sections;
        void (*spoil)(ZaModelData&);
    } cases[] = {
        {"aSetUsedAgainAfterAnother",
         bodies + vertices("s", flex("a", "        0.5 1\n") + flex("b", "        0.25 2\n")) +
             vertices("t") +
             geometry("a", "s", group("skin", "    POLYGONS {\n      1 2 3\n    }\n").c_str()) +
             geometry("b", "t", group("skin", "    POLYGONS {\n      1 2 5\n    }\n").c_str()) +
             geometry("a", "s",
                      group("skin",
                            "    TRIANGLE_STRIPS {\n      3 2 1 5\n    }\n"
                            "    LINES {\n      1 2 3\n    }\n")
                          .c_str()),
         nullptr},
        {"theUnnamedSetInTwoRecords",
         bodies + unnamed + "GEOMETRY {\n  BODY: a\n" +
             group("skin", "    POLYGONS {\n      1 2 3\n    }\n") + "}\n" +
             "GEOMETRY {\n  BODY: b\n" + group("skin", "    LINES {\n      3 1\n    }\n") + "}\n",
         nullptr},
        {"texturePairsOfEachRecord",
         bodies + vertices("s") + textured +
             "GEOMETRY {\n  BODY: b\n  VERTICES: s\n  TEXTURE_COORDINATES {\n    0.5 0.25\n  }\n" +
             group("skin", "    TEXTURED_POLYGONS {\n      5/1 2/1 3/1\n    }\n") + "}\n" +
             textured,
         nullptr},
        {"twoSetsOfOneNameTheFirstServes",
         bodies + vertices("s") + unnamed + vertices("s") +
             geometry("a", "s", group("skin", "    POLYGONS {\n      1 2 5\n    }\n").c_str()) +
             geometry("b", "s", group("skin", "    POLYGONS {\n      5 2 3\n    }\n").c_str()),
         nullptr},
        {"aLaterRecordStopsAtAMissingMaterial",
         "MATERIALS: EXTERNAL\n" + bodies + vertices("s") +
             geometry("a", "s", group("skin", "    POLYGONS {\n      1 2 3\n    }\n").c_str()) +
             geometry("b", "s",
                      (group("skin", "    LINES {\n      1 5\n    }\n") +
                       group("metal", "    POLYGONS {\n      1 2 5\n    }\n"))
                          .c_str()) +
             geometry("a", "s", group("skin", "    POLYGONS {\n      3 2 1\n    }\n").c_str()),
         nullptr},
        {"aLaterRecordOfAMissingBody",
         "MATERIALS: EXTERNAL\n" + bodies + vertices("s") +
             geometry("a", "s", group("skin", "    POLYGONS {\n      1 2 3\n    }\n").c_str()) +
             geometry("b", "s", group("skin", "    POLYGONS {\n      3 2 1\n    }\n").c_str()),
         [](ZaModelData& md) { md.geometries.items[1]->body = "nobody"; }},
        {"aLaterRecordWithoutItsSet",
         "MATERIALS: EXTERNAL\n" + bodies + vertices("s") +
             geometry("a", "s", group("skin", "    POLYGONS {\n      1 2 3\n    }\n").c_str()) +
             geometry("b", "s", group("skin", "    POLYGONS {\n      3 2 1\n    }\n").c_str()),
         [](ZaModelData& md) { md.geometries.items[1]->vertices = "missing"; }},
        {"theHumanoid", humanoid.substr(humanoid.find("v2.00\n") + 6), nullptr},
    };
    for (const auto& c : cases) {
        std::string results[2];
        for (int releasing = 0; releasing < 2; ++releasing) {
            ZaModelData md;
            std::string readMessages;
            ASSERT_TRUE(readModelText(md, modelText(c.sections), &readMessages))
                << c.name << ": " << readMessages;
            if (c.spoil)
                c.spoil(md);
            ZaModel model;
            const bool ok = releasing ? md.buildModelReleasing(model) : md.buildModel(model);
            results[releasing] = std::string(ok ? "built\n" : "failed\n") +
                                 messagesOf(ZtGlobalErrorState) + dumpOf(model) +
                                 allCornersOf(model);
            ZtGlobalErrorState.clear();
        }
        EXPECT_EQ(results[1], results[0]) << c.name;
        EXPECT_NE(results[0].find("\nmodel | "), std::string::npos) << c.name << ": " << results[0];
    }
}
