// Converting a body-level model into model data (whole model and one body,
// merging on and off), writing model data by path (exact text, compressed
// names, the cache, failures that keep the old file) and saving a model as
// a version-2 file.
#include "model/ZaModelData.h"

#include "base/ZtEuler.h"
#include "base/ZtMatrix3.h"
#include "model/ZaBodyVertexTable.h"
#include "model/ZaModel.h"
#include "model/ZaModelDataCache.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

namespace {

using vtest::corners;
using vtest::dumpOf;
using vtest::messagesOf;
using vtest::textOf;
using vtest::translation;

using ZaModelDataFromModel = vtest::ModelTest;

// Builds an element of type E with its ids and corners set; its other members keep their defaults,
// so texture pairs, effects and flags are added by the caller. ZaTMesh and the types derived from
// it take the vertex list and a matching flag list directly, while the other kinds go through
// setVertices.
template <class E>
E element(int bodyId, int materialId, std::initializer_list<ZtPoint> points) {
    E e;
    e.bodyId = bodyId;
    e.materialId = materialId;
    if constexpr (std::is_base_of_v<ZaTMesh, E>) {
        e.vertices = corners(points);
        // The flag list must be as long as the vertex list: buildExportModel later writes items[3]
        // of a strip of five, which needs the slot to be there.
        e.swapFlags.resize(e.vertices.count);
    } else {
        e.setVertices(corners(points));
    }
    return e;
}

// Appends to whatever the list holds and does not clear it first, so it is called on a list that
// is still empty. The pairs go by position: pair 0 belongs to corner 0, and so on.
void setPairs(ZtDArray<ZaTextureCoords>& pairs, std::initializer_list<ZaTextureCoords> st) {
    for (const ZaTextureCoords& p : st)
        pairs.append(p);
}

// Body 0 (with a polygon of its own) and, below it, "upper body" (7) with
// "head" (3) and "left arm" (9) as children, and "bones only" (5) below the
// head; "stray" (12) hangs from no body. Materials skin 1, bone 2, cloth 3
// (textured) and spare 4 (unused); one slider group; metres; the combine
// flag off. The arm holds one element of every kind, with shared corners,
// shared texture coordinates and every kind of vertex effect.
void buildExportModel(ZaModel& model) {
    model.combineVertexNormals = false;
    model.lengthUnits = "METERS";
    // Written as the pair "LENGTH: 0.0254 METERS" in the UNITS section, ahead of the unit name set
    // above.
    model.lengthScale = 0.0254f;
    model.addReferenceBody();
    model.createBody(7, 0, "upper body", translation(0, 10, 0));
    model.createBody(3, 7, "head", translation(0, 2, 0));
    model.createBody(9, 7, "left arm", translation(1, 0, 0));
    // Created after the left arm but written before it: the BODY records follow the tree depth
    // first, so the order in the text is 7, 3, 5, 9 and a parent's record comes ahead of those of
    // its children.
    model.createBody(5, 3, "bones only", ZtCoordSystem());
    model.createBody(12, -1, "stray", ZtCoordSystem());
    model.addMaterial(vtest::material(1, "skin"));
    model.addMaterial(vtest::material(2, "bone"));
    ZaMaterial cloth = vtest::material(3, "cloth");
    ZaTexture texture;
    texture.fileName = "/textures/cloth.tif";
    cloth.textures.append(texture);
    model.addMaterial(cloth);
    model.addMaterial(vtest::material(4, "spare"));
    ZaMDSliderGroup face;
    face.name = "face";
    ZtDArray<ZtStr> sliders;
    sliders.append("frown");  // sorted, as read
    sliders.append("smile");
    face.setSliders(sliders);
    model.sliderGroups.append(new ZaMDSliderGroup(face));

    // Neither this polygon nor the one of body 12 may show up in the text. Body 0 gets no record,
    // and body 12 has no chain of parents that leads to body 0, so both bodies stay out with their
    // geometry.
    model.addPolygon(0, element<ZaPolygon>(0, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    model.addPolygon(12, element<ZaPolygon>(12, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));

    ZaTMesh torso = element<ZaTMesh>(7, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // A plain flex effect names no body and is written toward the parent. The parent of body 7 is
    // body 0, so the text says ReferenceSystemZero with the line "0.75 3": the weight, then the
    // index of the corner counted from 1.
    torso.vertices.items[2].addEffect(new ZaVertexFlexEffect(0.75f));
    model.addTMesh(7, torso);

    // A body whose only content is a bone gets a GEOMETRY record with the end points written out
    // as six numbers, "0 0 0 0 1 0". Bones use no vertex indices, so there is no VERTICES record
    // for the body.
    ZaBone bone;
    bone.bodyId = 5;
    bone.materialId = 2;
    bone.second = ZtPoint(0, 1, 0);
    model.addBone(bone);

    // The first three coordinates of the arm come from this polygon. Its flex goes toward the
    // parent as "0.5 2", its flex2 toward body 3 as "0.25 3", and the blend gives "0 0.5 0 3".
    ZaPolygon a = element<ZaPolygon>(9, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    a.smooth = 1;
    a.vertices.items[1].addEffect(new ZaVertexFlexEffect(0.5f));
    a.vertices.items[2].addEffect(new ZaVertexFlex2Effect(0.25f, 3));
    auto* blend = new ZaVertexBlendEffect;
    blend->vector = ZtPoint(0, 0.5f, 0);
    blend->sliderGroup = "face";
    blend->sliderName = "smile";
    a.vertices.items[2].addEffect(blend);
    // A morph effect has no place in the written data: nothing in the expected text comes from it,
    // and the conversion still gives no message.
    a.vertices.items[0].addEffect(new ZaVertexMorphL1V2Effect);
    model.addPolygon(9, a);
    // Shares two corners with the polygon before: (1,0,0) is found as index 2, (1,1,0) is new and
    // becomes 4, and (0,1,0) is found as 3, which gives "2 4 3".
    ZaPolygon b = element<ZaPolygon>(9, 1, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    b.vertices.items[0].addEffect(new ZaVertexFlexEffect(0.9f));  // not kept: (1,0,0) came first
    // Body 7 is the arm's parent, so this flex2 effect goes to the same FLEX block as the plain
    // flex of the first polygon: "0.5 2" and "0.125 4" stand together under upper_body.
    b.vertices.items[1].addEffect(new ZaVertexFlex2Effect(0.125f, 7));
    model.addPolygon(9, b);
    // Corners and texture pairs are numbered apart from each other. The corners are 1, 2 and 4,
    // already known from the plain polygons, while the pairs are the first of the body: "1/1 2/2
    // 4/3".
    ZaTexturedPolygon t1 = element<ZaTexturedPolygon>(9, 3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    setPairs(t1.textureCoords, {{0, 0}, {1, 0}, {1, 1}});
    model.addTexturedPolygon(9, t1);
    // Three new corners, 5 to 7, with two known pairs in swapped order and one new one: (1,0) is
    // pair 2, (0,0) is pair 1 and (0.5,0.5) becomes pair 4, hence "5/2 6/1 7/4".
    ZaTexturedPolygon t2 = element<ZaTexturedPolygon>(9, 3, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}});
    setPairs(t2.textureCoords, {{1, 0}, {0, 0}, {0.5f, 0.5f}});
    model.addTexturedPolygon(9, t2);
    ZaTMesh strip = element<ZaTMesh>(9, 1, {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}, {0, 2, 2}});
    strip.swapFlags.items[3] = 1;  // lost
    model.addTMesh(9, strip);
    // Takes corners 13 to 15. Its pairs mix old and new: (0.5,0.5) is 4, (0.25,0) is new and
    // becomes 5, and (1,1) is 3, hence "13/4 14/5 15/3". Pairs are shared between polygons and
    // strips of one body.
    ZaTexturedTMesh texturedStrip =
        element<ZaTexturedTMesh>(9, 3, {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}});
    setPairs(texturedStrip.textureCoords, {{0.5f, 0.5f}, {0.25f, 0}, {1, 1}});
    model.addTexturedTMesh(9, texturedStrip);
    // Both ends are corners of other elements: (0,0,0) is index 1 and (0,0,3) is index 13, the
    // first corner of the textured strip, so the line adds no coordinate and is written "1 13".
    model.addLine(9, element<ZaLine>(9, 2, {{0, 0, 0}, {0, 0, 3}}));
    // The end point (2,0,0) is missing from the arm's coordinates for the reason that bones carry
    // their own numbers. The material still counts: bone heads the arm's material groups although
    // skin polygons were added earlier.
    ZaBone armBone;
    armBone.bodyId = 9;
    armBone.materialId = 2;
    armBone.first = ZtPoint(0, 0, 0);
    armBone.second = ZtPoint(2, 0, 0);
    model.addBone(armBone);
    vtest::addFlexiblePolygon(model, 9, 4, 3);  // lost, its material too
}

// The exact bytes expected for buildExportModel, shared by the tests of direct writing, compressed
// writing, saving and a renamed body 0, so a change to the model above has to be matched here.
// Blanks in body names come out as underscores, a child of body 0 has the parent GLOBAL, and
// indices count from 1. The GEOMETRY records stand in the order of ids 5, 7, 9, unlike the BODY
// records.
const std::string kConverted =
    "Zelk Graphic Model File\n"
    "v2.00\n"
    "COMBINE_VERTEX_NORMALS: false\n"
    "UNITS {\n"
    "  LENGTH: 0.0254 METERS\n"
    "  ANGLE: 1 RADIANS\n"
    "}\n"
    "BODY {\n"
    "  NAME: upper_body\n"
    "  ID: 7\n"
    "  COORDINATE_SYSTEM {\n"
    "    TRANSLATION: 0 10 0\n"
    "    ROTATION: 0 0 0 Z Y X\n"
    "  }\n"
    "  PARENT_NAME: GLOBAL\n"
    "}\n"
    "BODY {\n"
    "  NAME: head\n"
    "  ID: 3\n"
    "  COORDINATE_SYSTEM {\n"
    "    TRANSLATION: 0 2 0\n"
    "    ROTATION: 0 0 0 Z Y X\n"
    "  }\n"
    "  PARENT_NAME: upper_body\n"
    "}\n"
    "BODY {\n"
    "  NAME: bones_only\n"
    "  ID: 5\n"
    "  COORDINATE_SYSTEM {\n"
    "    TRANSLATION: 0 0 0\n"
    "    ROTATION: 0 0 0 Z Y X\n"
    "  }\n"
    "  PARENT_NAME: head\n"
    "}\n"
    "BODY {\n"
    "  NAME: left_arm\n"
    "  ID: 9\n"
    "  COORDINATE_SYSTEM {\n"
    "    TRANSLATION: 1 0 0\n"
    "    ROTATION: 0 0 0 Z Y X\n"
    "  }\n"
    "  PARENT_NAME: upper_body\n"
    "}\n"
    "MATERIAL {\n"
    "  NAME: skin\n"
    "}\n"
    "MATERIAL {\n"
    "  NAME: bone\n"
    "}\n"
    "MATERIAL {\n"
    "  NAME: cloth\n"
    "  TEXTURE {\n"
    "    NAME: /textures/cloth.tif\n"
    "  }\n"
    "}\n"
    "MATERIAL {\n"
    "  NAME: spare\n"
    "}\n"
    "SLIDER_GROUP {\n"
    "  NAME: face\n"
    "  SLIDERS {\n"
    "    frown\n"
    "    smile\n"
    "  }\n"
    "}\n"
    "VERTICES {\n"
    "  NAME: upper_body_vertices\n"
    "  COORDINATES {\n"
    "    0 0 0\n"
    "    1 0 0\n"
    "    0 1 0\n"
    "  }\n"
    "  EFFECTS {\n"
    "    FLEX {\n"
    "      BODY: ReferenceSystemZero\n"
    "      WEIGHTS {\n"
    "        0.75 3\n"
    "      }\n"
    "    }\n"
    "  }\n"
    "}\n"
    "VERTICES {\n"
    "  NAME: left_arm_vertices\n"
    "  COORDINATES {\n"
    "    0 0 0\n"
    "    1 0 0\n"
    "    0 1 0\n"
    "    1 1 0\n"
    "    0 0 1\n"
    "    1 0 1\n"
    "    1 1 1\n"
    "    0 0 2\n"
    "    1 0 2\n"
    "    0 1 2\n"
    "    1 1 2\n"
    "    0 2 2\n"
    "    0 0 3\n"
    "    1 0 3\n"
    "    0 1 3\n"
    "  }\n"
    "  EFFECTS {\n"
    "    BLEND {\n"
    "      SLIDER_GROUP: face\n"
    "      SLIDER_NAME: smile\n"
    "      VECTORS {\n"
    "        0 0.5 0 3\n"
    "      }\n"
    "    }\n"
    "    FLEX {\n"
    "      BODY: head\n"
    "      WEIGHTS {\n"
    "        0.25 3\n"
    "      }\n"
    "    }\n"
    "    FLEX {\n"
    "      BODY: upper_body\n"
    "      WEIGHTS {\n"
    "        0.5 2\n"
    "        0.125 4\n"
    "      }\n"
    "    }\n"
    "  }\n"
    "}\n"
    "GEOMETRY {\n"
    "  BODY: bones_only\n"
    "  MATERIAL_GROUP {\n"
    "    MATERIAL: bone\n"
    "    BONES {\n"
    "      0 0 0 0 1 0\n"
    "    }\n"
    "  }\n"
    "}\n"
    "GEOMETRY {\n"
    "  BODY: upper_body\n"
    "  VERTICES: upper_body_vertices\n"
    "  MATERIAL_GROUP {\n"
    "    MATERIAL: skin\n"
    "    TRIANGLE_STRIPS {\n"
    "      1 2 3\n"
    "    }\n"
    "  }\n"
    "}\n"
    "GEOMETRY {\n"
    "  BODY: left_arm\n"
    "  VERTICES: left_arm_vertices\n"
    "  TEXTURE_COORDINATES {\n"
    "    0 0\n"
    "    1 0\n"
    "    1 1\n"
    "    0.5 0.5\n"
    "    0.25 0\n"
    "  }\n"
    "  MATERIAL_GROUP {\n"
    "    MATERIAL: bone\n"
    "    BONES {\n"
    "      0 0 0 2 0 0\n"
    "    }\n"
    "    LINES {\n"
    "      1 13\n"
    "    }\n"
    "  }\n"
    "  MATERIAL_GROUP {\n"
    "    MATERIAL: skin\n"
    "    POLYGONS {\n"
    "      1 2 3\n"
    "      2 4 3\n"
    "    }\n"
    "    TRIANGLE_STRIPS {\n"
    "      8 9 10 11 12\n"
    "    }\n"
    "  }\n"
    "  MATERIAL_GROUP {\n"
    "    MATERIAL: cloth\n"
    "    TEXTURED_POLYGONS {\n"
    "      1/1 2/2 4/3\n"
    "      5/2 6/1 7/4\n"
    "    }\n"
    "    TEXTURED_TRIANGLE_STRIPS {\n"
    "      13/4 14/5 15/3\n"
    "    }\n"
    "  }\n"
    "}\n";

TEST_F(ZaModelDataFromModel, ConvertsTheWholeModelAndWritesItExactly) {
    ZaModel model;
    buildExportModel(model);
    ZaModelData md;
    EXPECT_TRUE(md.setFromModel(model, true));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
    // The switch is a static shared by later conversions, so a conversion has to leave it at true,
    // whatever merging it was itself asked for.
    EXPECT_TRUE(ZaBodyVertexTable::mergeEqualPositions);

    vtest::TempDir dir;
    const std::string path = dir.file("arm.mdl");
    ASSERT_TRUE(md.writeFile(path.c_str())) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(vtest::readFile(path), kConverted);

    ZaModelData back;
    ASSERT_TRUE(back.readFile(path.c_str(), false)) << messagesOf(ZtGlobalErrorState);
    // The dump is compared as well as the text, so that the data read back matches the converted
    // data in memory and not just in what the writer prints.
    EXPECT_EQ(dumpOf(back), dumpOf(md));
}

// The VERTICES and GEOMETRY sections of the model data as written.
std::string verticesAndGeometryOf(const ZaModelData& md) {
    // Leaves out the header, units, bodies and materials, so that a test of indices need not spell
    // them out. A failed write is reported here, but the text gathered so far is still returned
    // for the caller's comparison.
    std::ostringstream os;
    EXPECT_TRUE(md.writeVerticesAndGeometry(os));
    return os.str();
}

TEST_F(ZaModelDataFromModel, WithoutMergingEveryCornerOfATriangleGetsACoordinate) {
    // A strip of four vertices; the second carries a flex weight.
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "b", ZtCoordSystem());
    model.addMaterial(vtest::material(1, "skin"));
    ZaTMesh strip = element<ZaTMesh>(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    strip.vertices.items[1].addEffect(new ZaVertexFlexEffect(0.5f));
    model.addTMesh(1, strip);

    // The expected lists are kept as items joined by bars, which the lambda below turns into lines
    // of the indent each section uses.
    struct Case {
        bool merge;
        const char* coordinates;
        const char* weights;
        const char* strip;
    } cases[] = {
        {true, "0 0 0|1 0 0|0 1 0|1 1 0", "0.5 2", "1 2 3 4"},
        // Triangles (0,1,2) and (2,1,3), three coordinates each; the list
        // and the weights name the first coordinate of each position, the
        // copy of the weighted vertex adding a second weight for it.
        {false, "0 0 0|1 0 0|0 1 0|0 1 0|1 0 0|1 1 0", "0.5 2|0.5 2", "1 2 3 6"},
    };
    // Lines of the text, each indented, from "a|b|c".
    auto lines = [](std::string items, const char* indent) {
        std::string out;
        // Each round takes the item before the first bar and erases it with its bar, which is why
        // the string is taken by value. The last item has no bar after it and is added by the
        // return: "0.5 2|0.5 2" gives two lines, and a text without a bar gives one.
        for (size_t bar; (bar = items.find('|')) != std::string::npos; items.erase(0, bar + 1))
            out += indent + items.substr(0, bar) + "\n";
        return out + indent + items + "\n";
    };
    for (const Case& c : cases) {
        ZaModelData md;
        EXPECT_TRUE(md.setFromModel(model, c.merge));
        // This matters most after the round without merging: the switch has to be back at true by
        // the time setFromModel returns.
        EXPECT_TRUE(ZaBodyVertexTable::mergeEqualPositions);
        EXPECT_EQ(verticesAndGeometryOf(md),
                  "VERTICES {\n  NAME: b_vertices\n  COORDINATES {\n" +
                      lines(c.coordinates, "    ") +
                      "  }\n  EFFECTS {\n    FLEX {\n      BODY: ReferenceSystemZero\n"
                      "      WEIGHTS {\n" +
                      lines(c.weights, "        ") +
                      "      }\n    }\n  }\n}\n"
                      "GEOMETRY {\n  BODY: b\n  VERTICES: b_vertices\n  MATERIAL_GROUP {\n"
                      "    MATERIAL: skin\n    TRIANGLE_STRIPS {\n" +
                      lines(c.strip, "      ") + "    }\n  }\n}\n")
            << "merge " << c.merge;
    }
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
}

TEST_F(ZaModelDataFromModel, BodyRecordTakesTheLocalTransformAsAnglesInTheOrderZYX) {
    const ZtPoint angles(0.1f, -0.2f, 0.3f);
    // The axes are numbered from 1 for x, so 3, 2, 1 stands for the "Z Y X" of the written
    // ROTATION line.
    const int order[3] = {3, 2, 1};
    ZtMatrix3 r;
    // The body is given a matrix, not angles, so the record has to work the angles out again. The
    // middle angle, -0.2, lies far from a quarter turn, where the first and last angles could no
    // longer be told apart; here just one small set of angles fits and can be compared number by
    // number.
    ZtEulerToMatrix3(r, angles, order);
    ZtCoordSystem local;
    local.setRotationAndTranslation(r, ZtPoint(1, 2, 3));
    ZaModel model;
    model.addReferenceBody();
    model.createBody(4, 0, "spine", local);

    ZaModelData md;
    // Makes the BODY records alone, without materials or geometry. The count of one below shows
    // that body 0 gets no record.
    ASSERT_TRUE(md.addBodyRecords(model));
    ASSERT_EQ(md.bodies.count, 1);
    const ZaMDBody& record = *md.bodies.items[0];
    EXPECT_EQ(record.coordSystem.translation, ZtPoint(1, 2, 3));
    EXPECT_NEAR(record.coordSystem.rotation.x, 0.1f, 1e-6);
    EXPECT_NEAR(record.coordSystem.rotation.y, -0.2f, 1e-6);
    EXPECT_NEAR(record.coordSystem.rotation.z, 0.3f, 1e-6);
    EXPECT_EQ(
        std::vector<int>(record.coordSystem.rotationOrder, record.coordSystem.rotationOrder + 3),
        std::vector<int>({3, 2, 1}));
    // Builds the transform again from the record and compares the sixteen numbers, which also
    // shows that reading the angles uses the same axis order and sign as finding them did.
    ZtCoordSystem rebuilt;
    record.getCoordSystem(rebuilt);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(rebuilt.s[i], local.s[i], 1e-6) << i;
}

TEST_F(ZaModelDataFromModel, OneBody) {
    ZaModel model;
    buildExportModel(model);
    ZaModelData whole;
    ASSERT_TRUE(whole.setFromModel(model, true));
    auto recordText = [](const auto* record) {
        std::ostringstream os;
        // The parameter is a pointer to const whatever the caller passes, so this comparison also
        // matches a non-const geometry record. Geometry needs a branch of its own because its
        // write takes a second argument. For the other kinds a null record, as from a failed
        // lookup by name, gives an empty text and a failed comparison instead of a crash.
        if constexpr (std::is_same_v<decltype(record), const ZaMDGeometry*>)
            record->write(os, true);
        else if (record)
            record->write(os);
        return os.str();
    };

    // The arm: its own BODY record, the materials its elements use that the
    // data has no record of yet (a skin record is there already; the
    // flexible polygon's material counts), and the same VERTICES and
    // GEOMETRY records as in the whole model's data.
    ZaModelData md;
    // Id 8 differs from the id 1 that skin has in the model, so the match has to be made by name.
    // If it were made by id, the list below would hold skin twice.
    md.addMaterial(vtest::material(8, "skin"));
    EXPECT_TRUE(md.setFromBody(model, 9, true));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
    ASSERT_EQ(md.bodies.count, 1);
    // The record names upper_body as the parent although this data has no BODY record for it:
    // converting one body does not bring its parents along.
    EXPECT_EQ(recordText(md.bodies.items[0]), recordText(whole.bodyByName("left_arm")));
    std::string materials;
    for (int i = 0; i < md.materials.count; ++i)
        materials += std::string(md.materials.items[i]->name.chars()) + " ";
    // After the skin that was there already come the materials the arm's elements use. Spare is
    // there on account of the flexible polygon alone, although that polygon is not written.
    EXPECT_EQ(materials, "skin bone cloth spare ");
    ASSERT_EQ(md.vertices.count, 1);
    EXPECT_EQ(recordText(md.vertices.items[0]),
              recordText(whole.verticesByName("left_arm_vertices")));
    ASSERT_EQ(md.geometries.count, 1);
    // Index 2 is the left arm in the whole model's data, after bones only and upper body. Equal
    // text also means equal indices: they are counted per body, so converting the arm alone
    // numbers its corners as before.
    EXPECT_EQ(recordText(md.geometries.items[0]), recordText(whole.geometries.items[2]));

    // A body with neither geometry nor bones still gets its GEOMETRY record;
    // its children get nothing.
    ZaModelData head;
    EXPECT_TRUE(head.setFromBody(model, 3, false));
    // Cuts off the header and units and compares the rest up to its end, so a record for the child
    // "bones only", a material or a VERTICES section would make this fail.
    EXPECT_EQ(textOf(head).substr(textOf(head).find("BODY {")),
              "BODY {\n  NAME: head\n  ID: 3\n  COORDINATE_SYSTEM {\n"
              "    TRANSLATION: 0 2 0\n    ROTATION: 0 0 0 Z Y X\n  }\n"
              "  PARENT_NAME: upper_body\n}\nGEOMETRY {\n  BODY: head\n}\n");

    // Refused: no such body, and bodies without a linked parent.
    struct Refused {
        int id;
        std::string messages;
    } refused[] = {
        {42, "There is no body with id 42 in the model.\n"},
        {12, "Body \"stray\" (id 12) is not linked to its parent body -1.\n"},
        {0, "Body \"ReferenceSystemZero\" (id 0) is not linked to its parent body -1.\n"},
    };
    for (const Refused& r : refused) {
        ZaModelData none;
        EXPECT_FALSE(none.setFromBody(model, r.id, true));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), r.messages);
        // Messages pile up in the global state, and the next round compares the whole text, so it
        // has to start from an empty state.
        ZtGlobalErrorState.clear();
        // A refused body leaves nothing half made: not even the BODY record may have been added.
        EXPECT_TRUE(none.isEmpty()) << r.id;
    }
}

TEST_F(ZaModelDataFromModel, ElementsLeftOutRatherThanWrittenWrong) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "b", ZtCoordSystem());
    model.addMaterial(vtest::material(1, "skin"));
    model.addMaterial(vtest::material(2, "cloth"));
    // A textured polygon without pairs and one with too few: plain polygons.
    ZaTexturedPolygon bare = element<ZaTexturedPolygon>(1, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    model.addTexturedPolygon(1, bare);
    // The model already holds its own copy of the polygon without pairs, so this changes just the
    // second addition: one pair for three corners.
    setPairs(bare.textureCoords, {{0.5f, 0.5f}});
    model.addTexturedPolygon(1, bare);
    // Strips of fewer than three vertices: left out, pairs and all (their
    // materials keep their groups).
    ZaTexturedTMesh shortStrip = element<ZaTexturedTMesh>(1, 2, {{5, 5, 5}, {6, 6, 6}});
    setPairs(shortStrip.textureCoords, {{0.25f, 0.25f}, {0.75f, 0.75f}});
    model.addTexturedTMesh(1, shortStrip);
    model.addTMesh(1, element<ZaTMesh>(1, 1, {{7, 7, 7}}));

    ZaModelData md;
    EXPECT_TRUE(md.setFromModel(model, true));
    // Both textured polygons end up under POLYGONS as "1 2 3", since they share their corners. The
    // points at 5, 6 and 7 appear nowhere, so a strip that is left out leaves no coordinate
    // behind, and there is no TEXTURE_COORDINATES section either. Skin keeps a group with no lists
    // in it.
    EXPECT_EQ(verticesAndGeometryOf(md),
              "VERTICES {\n  NAME: b_vertices\n  COORDINATES {\n"
              "    0 0 0\n    1 0 0\n    0 1 0\n  }\n}\n"
              "GEOMETRY {\n  BODY: b\n  VERTICES: b_vertices\n"
              "  MATERIAL_GROUP {\n    MATERIAL: cloth\n    POLYGONS {\n"
              "      1 2 3\n      1 2 3\n    }\n  }\n"
              "  MATERIAL_GROUP {\n    MATERIAL: skin\n  }\n}\n");
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
    // The group without lists has to be acceptable to the reader too: reading the text back must
    // succeed without a message.
    ZaModelData back;
    std::string messages;
    EXPECT_TRUE(vtest::readModelText(back, textOf(md), &messages));
    EXPECT_EQ(messages, "");

    // A material id without a material: an error, and its elements go.
    model.addPolygon(1, element<ZaPolygon>(1, 9, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    // The failure is reported, but the rest of the body is still converted. The geometry record
    // has its groups for cloth and skin, and id 9 gets none.
    ZaModelData missing;
    EXPECT_FALSE(missing.setFromModel(model, true));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Body \"b\" uses material id 9, which no material has.\n");
    ASSERT_EQ(missing.geometries.count, 1);
    EXPECT_EQ(missing.geometries.items[0]->materialGroups.count, 2);
}

// Each body's material ids are looked up in a map made once for the whole
// model; it answers as the search of the list did: of two materials with
// one id the first in the list, and ids in the order of first use.
TEST_F(ZaModelDataFromModel, AMaterialIdNamesTheFirstMaterialOfTheId) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "b", ZtCoordSystem());
    model.addMaterial(vtest::material(3, "first"));
    // Never to be named: id 3 is already taken by the material before it in the list.
    model.addMaterial(vtest::material(3, "second"));
    model.addMaterial(vtest::material(1, "one"));
    model.addPolygon(1, element<ZaPolygon>(1, 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    model.addPolygon(1, element<ZaPolygon>(1, 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    // Returns to id 3 after id 1 was used. It has to join the group made for the first polygon,
    // giving two groups, of which "first" holds two polygons, rather than start a third.
    model.addPolygon(1, element<ZaPolygon>(1, 3, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    ZaModelData md;
    EXPECT_TRUE(md.setFromModel(model, true)) << messagesOf(ZtGlobalErrorState);
    ASSERT_EQ(md.geometries.count, 1);
    const ZaMDGeometry& g = *md.geometries.items[0];
    ASSERT_EQ(g.materialGroups.count, 2);
    EXPECT_EQ(g.materialGroups.items[0]->material, "first");
    EXPECT_EQ(g.materialGroups.items[0]->polygons.primitiveCount(), 2);
    EXPECT_EQ(g.materialGroups.items[1]->material, "one");
}

TEST_F(ZaModelDataFromModel, CornersAReaderWouldDropAreNotWritten) {
    // Equal positions share an index (merging or not), so an element whose
    // corners repeat a position is written as a reader keeps it: a repeat
    // of the corner before goes, as does a last corner at the first's
    // place, and an element left too short is not written at all.
    struct Case {
        const char* name;
        // Adds one element to body 1 of a new model, so that the lists of the single material
        // group come from that element alone.
        std::function<void(ZaModel&)> add;
        const char* group;     // the material group's lists as written
        const char* unmerged;  // the same without merging, when it differs
    } cases[] = {
        {"triangleWithTwoEqualCorners",
         [](ZaModel& m) {
             m.addPolygon(1, element<ZaPolygon>(1, 1, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}));
         },
         "", nullptr},
        {"quadWithARepeatedCorner",
         [](ZaModel& m) {
             // Merged, the corners are 1, 2, 2, 3 and the repeat goes, leaving "1 2 3". Unmerged,
             // each corner has its own coordinate but is named by the first one of its position:
             // 1, 2, 2, 4, which leaves "1 2 4".
             m.addPolygon(1,
                          element<ZaPolygon>(1, 1, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
         },
         "    POLYGONS {\n      1 2 3\n    }\n", "    POLYGONS {\n      1 2 4\n    }\n"},
        {"polygonClosedOnItsFirstCorner",
         [](ZaModel& m) {
             // The last corner is named by index 1 in both settings, even though without merging
             // it has a fourth coordinate of its own. Both settings therefore write "1 2 3".
             m.addPolygon(1,
                          element<ZaPolygon>(1, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}));
         },
         "    POLYGONS {\n      1 2 3\n    }\n", nullptr},
        {"texturedTriangleWithTwoEqualCorners",
         [](ZaModel& m) {
             ZaTexturedPolygon t =
                 element<ZaTexturedPolygon>(1, 1, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}});
             // The two equal corners have different texture pairs, (0,0) and (1,0). The position
             // alone decides: one of them goes, two corners are left and the triangle is not
             // written.
             setPairs(t.textureCoords, {{0, 0}, {1, 0}, {1, 1}});
             m.addTexturedPolygon(1, t);
         },
         "", nullptr},
        {"stripWithARepeatedVertex",
         [](ZaModel& m) {
             // Unmerged, the triangles (0,1,2) and (2,1,3) list six coordinates, and the last
             // vertex is first met as the sixth. The indices 1, 2, 2, 6 lose the repeat and become
             // "1 2 6"; merged, they are 1, 2, 2, 3.
             m.addTMesh(1, element<ZaTMesh>(1, 1, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
         },
         // Without merging each triangle lists its corners anew.
         "    TRIANGLE_STRIPS {\n      1 2 3\n    }\n",
         "    TRIANGLE_STRIPS {\n      1 2 6\n    }\n"},
        {"lineOfOnePosition",
         [](ZaModel& m) {
             m.addLine(1, element<ZaLine>(1, 1, {{0, 0, 0}, {0, 0, 0}}));
         },
         "", nullptr},
    };
    for (const Case& c : cases)
        for (bool merge : {true, false}) {
            ZaModel model;
            model.addReferenceBody();
            model.createBody(1, 0, "b", ZtCoordSystem());
            model.addMaterial(vtest::material(1, "skin"));
            c.add(model);
            ZaModelData md;
            EXPECT_TRUE(md.setFromModel(model, merge)) << c.name;
            const std::string text = verticesAndGeometryOf(md);
            const std::string head = "  MATERIAL_GROUP {\n    MATERIAL: skin\n";
            const size_t at = text.find(head);
            // Has to stop the test here: added to the length of the head, npos would wrap round to
            // a small offset and the comparison would run on the wrong part of the text.
            ASSERT_NE(at, std::string::npos) << c.name;
            const char* group = !merge && c.unmerged ? c.unmerged : c.group;
            // Compares up to the end of the text, so the group must be the last thing written. An
            // element that is dropped still leaves its group, with no lists in it.
            EXPECT_EQ(text.substr(at + head.size()), std::string(group) + "  }\n}\n")
                << c.name << " merge " << merge;
            // Read back without a warning, it writes the same text again.
            ZaModelData back;
            std::string messages;
            EXPECT_TRUE(vtest::readModelText(back, textOf(md), &messages)) << c.name;
            EXPECT_EQ(messages, "") << c.name << " merge " << merge;
            // What was written is already in the form a reader keeps, so a second pass finds
            // nothing more to drop or renumber.
            EXPECT_EQ(textOf(back), textOf(md)) << c.name << " merge " << merge;
        }
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
}

// ---------------------------------------------------------------------------
// Writing by path

TEST_F(ZaModelDataFromModel, WritesCompressedNamesCompressedAndFillsTheCache) {
    ZaModel model;
    buildExportModel(model);
    ZaModelData md;
    ASSERT_TRUE(md.setFromModel(model, true));
    vtest::TempDir dir;
    ZaDefaultModelDataCache cache;
    // The cache is a local object while the installed pointer is global, so the pointer has to be
    // taken back before this test returns.
    ZaModelDataCache::install(&cache);
    const std::string plain = dir.file("arm.mdl");
    const std::string gz = dir.file("arm.mdl.gz");
    const bool wrote = md.writeFile(plain.c_str()) && md.writeFile(gz.c_str());
    // Taken out before the first ASSERT that follows the writes, since a failed ASSERT returns at
    // once and would leave the global pointer at a dead object. It also means that the reading
    // below comes from the file and not from the cache.
    ZaModelDataCache::install(nullptr);
    ASSERT_TRUE(wrote) << messagesOf(ZtGlobalErrorState);

    const std::string bytes = vtest::readFile(gz);
    ASSERT_GT(bytes.size(), 2u);
    // The two bytes that open a gzip stream, so the name ending in .gz was enough to have the data
    // compressed.
    EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
    ZaModelData back;
    ASSERT_TRUE(back.readFile(gz.c_str(), false)) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(textOf(back), kConverted);

    // One entry for each path written, the compressed one included, and each entry is found under
    // the path that was given to writeFile.
    EXPECT_EQ(cache.count(), 2);
    for (const std::string& path : {plain, gz}) {
        const ZaModelData* cached = cache.lookup(path.c_str());
        ASSERT_NE(cached, nullptr) << path;
        EXPECT_EQ(dumpOf(*cached), dumpOf(md));
    }
}

TEST_F(ZaModelDataFromModel, AFileThatCannotBeCreatedIsNotOpened) {
    vtest::TempDir dir;
    const std::string missingDir = dir.file("missing");
    const std::string inMissing = missingDir + "/a.mdl";
    // Data without any records is enough here, as the messages expected are about the path and not
    // about the content.
    ZaModelData md;
    EXPECT_FALSE(md.writeFile(inMissing.c_str()));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Parent directory \"" + missingDir + "\" does not exist.\nFile \"" + inMissing +
                  "\" is unwritable.\nUnable to open '" + inMissing + "'.\n");
    ZtGlobalErrorState.clear();

    // The path names a directory that exists, so the failure comes from another cause than the
    // missing parent above. Just the newest message is compared, and the directory must stay
    // empty, without a temporary file left in it.
    EXPECT_FALSE(md.writeFile(dir.path().c_str()));
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Unable to open '" + dir.path() + "'.");
    EXPECT_TRUE(vtest::listDirectory(dir.path()).empty());
}

TEST_F(ZaModelDataFromModel, AWriteThatFailsKeepsTheOldFile) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "b", ZtCoordSystem());
    model.addMaterial(vtest::material(1, "skin"));
    ZaTMesh strip;
    strip.bodyId = 1;
    strip.materialId = 1;
    // At least 15 bytes are written for each coordinate, as in "0 0.5 0.25" with its indent and
    // line end, so 2000 of them take 30000 bytes or more, well beyond the limit of 4096 set below.
    for (int i = 0; i < 2000; ++i)
        strip.vertices.append(ZaVertex(static_cast<float>(i), 0.5f, 0.25f));
    strip.swapFlags.resize(strip.vertices.count);
    model.addTMesh(1, strip);
    vtest::TempDir dir;
    const std::string path = dir.file("b.mdl");
    const std::string old = "Zelk Graphic Model File\nv2.00\n";
    vtest::writeFile(path, old);

    // Runs in a child process because the file size limit and the ignored signal hold for a whole
    // process; set here, they would stay in force for the tests that follow.
    vtest::ChildResult r = vtest::runInChild([&] {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error, which becomes the message "File too large".
        std::signal(SIGXFSZ, SIG_IGN);
        // The soft and the hard limit, in bytes. The old file is far smaller, so just the new text
        // can run into it.
        struct rlimit limit = {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        ZtGlobalErrorState.clear();
        const bool saved = model.writeV2(path.c_str());
        // The child's error state is not visible to the parent, so the messages travel back as its
        // output.
        std::fputs(messagesOf(ZtGlobalErrorState).c_str(), stdout);
        // The exit code tells the outcomes apart: 0 for the expected refusal, 1 for a save that
        // went through and 2 for a limit that could not be set.
        return saved ? 1 : 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "File too large\nUnable to write '" + path + "'.\n");
    EXPECT_EQ(vtest::readFile(path), old);
    // The old file is the single entry left, so the failed write has cleaned up whatever it had
    // begun.
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"b.mdl"});
}

// The humanoid fixture (flex effects to parents and grandparents, blends,
// textures, strips, lines, bones) built into a model and converted back
// reads back without a message, and a second round through the model gives
// the same data: what the conversion writes is already in its own order.
TEST_F(ZaModelDataFromModel, ConvertingAgainWhatWasConvertedChangesNothing) {
    ZaModelData read;
    ASSERT_TRUE(read.readFile(vtest::dataPath("model/humanoid.mdl").c_str(), false));
    ZaModel model;
    ASSERT_TRUE(read.buildModel(model)) << messagesOf(ZtGlobalErrorState);
    ZaModelData once;
    ASSERT_TRUE(once.setFromModel(model, true));
    ZaModelData back;
    std::string messages;
    EXPECT_TRUE(vtest::readModelText(back, textOf(once), &messages));
    EXPECT_EQ(messages, "");
    EXPECT_EQ(back.vertices.count, 21);

    // The second round starts from the converted data, and its result is compared with the first
    // conversion and not with the fixture, whose own order of records and indices may differ.
    ZaModel rebuilt;
    ASSERT_TRUE(once.buildModel(rebuilt)) << messagesOf(ZtGlobalErrorState);
    ZaModelData twice;
    ASSERT_TRUE(twice.setFromModel(rebuilt, true));
    EXPECT_EQ(textOf(twice), textOf(once));
}

// The humanoid fixture as a body-level model converted, merging equal
// positions and not: the bytes written must stay those committed, however
// the conversion finds the index of each corner (every kind of element,
// corners shared between elements, texture pairs, flex and blend effects).
TEST_F(ZaModelDataFromModel, TheHumanoidConvertsToTheCommittedText) {
    ZaModelData read;
    std::string messages;
    ASSERT_TRUE(vtest::readModelText(read, vtest::readFile(vtest::dataPath("model/humanoid.mdl")),
                                     &messages))
        << messages;
    ZaModel model;
    ASSERT_TRUE(read.buildModel(model)) << messagesOf(ZtGlobalErrorState);
    // Both rounds convert the same model, so the first conversion must leave it as it was. The
    // fixtures are compared byte for byte: a change in number format, section order or indent
    // shows up here as well as a wrong index.
    const struct {
        bool merge;
        const char* fixture;
    } cases[] = {{true, "model/humanoid.converted.mdl"},
                 {false, "model/humanoid.converted-unmerged.mdl"}};
    for (const auto& c : cases) {
        ZaModelData converted;
        ASSERT_TRUE(converted.setFromModel(model, c.merge)) << messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(textOf(converted), vtest::readFile(vtest::dataPath(c.fixture))) << c.fixture;
    }
}

TEST_F(ZaModelDataFromModel, SavingAModelAsVersion2) {
    ZaModel model;
    buildExportModel(model);
    vtest::TempDir dir;
    const std::string path = dir.file("arm.mdl");
    // Saving a body-level model goes through the same conversion as setFromModel with merging, so
    // the file has to equal the text written from model data directly.
    ASSERT_TRUE(model.writeV2(path.c_str())) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(vtest::readFile(path), kConverted);

    // A conversion that fails writes nothing.
    model.addPolygon(3, element<ZaPolygon>(3, 6, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    // Material id 6 belongs to no material, so the conversion itself fails, which the second
    // message reports. The file that the first save wrote is still there unchanged.
    EXPECT_FALSE(model.writeV2(path.c_str()));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Body \"head\" uses material id 6, which no material has.\n"
              "Unable to convert to zelk format v2.0.\n");
    EXPECT_EQ(vtest::readFile(path), kConverted);
}

// The first body of the name, or null.
ZaBody* bodyNamed(const ZaModel& model, const char* name) {
    // Null entries are passed over. Callers use the result without a test for null, so a name
    // given to this function has to be in the model at that moment; a body renamed earlier in the
    // same edit is found under its new name alone.
    for (ZaBody* b : model.bodies)
        if (b && b->name() == name)
            return b;
    return nullptr;
}

void addSlider(ZaMDSliderGroup& group, const char* name) {
    // Changes a copy and hands it back through setSliders, so the group takes in the new list
    // itself. The name goes to the end, after "frown" and "smile".
    ZtDArray<ZtStr> sliders = group.sliders;
    sliders.append(name);
    group.setSliders(sliders);
}

TEST_F(ZaModelDataFromModel, SavingRefusesWhatWouldNotReadBackAndKeepsTheOldFile) {
    vtest::TempDir dir;
    const std::string path = dir.file("arm.mdl");
    const std::string refusedBody = "Body \"";
    struct Case {
        const char* name;
        std::function<void(ZaModel&)> edit;
        std::string message;  // the first message
    };
    // Each edit is made on the model that SavingAModelAsVersion2 saves without trouble, so the
    // refusal is due to that edit. The message must name the object and the reason.
    const Case cases[] = {
        {"accentedBodyName", [](ZaModel& m) { bodyNamed(m, "head")->setName("t\xc3\xaate"); },
         "Body \"t\xc3\xaate\" cannot be written: its name holds characters other than ASCII "
         "letters, digits and punctuation."},
        {"parentNamedGlobal", [](ZaModel& m) { bodyNamed(m, "head")->setName("GLOBAL"); },
         "Body \"GLOBAL\" cannot be written: its child bodies would read back as root bodies."},
        {"parentNamedGlobalInOtherCase",
         [](ZaModel& m) { bodyNamed(m, "upper body")->setName("Global"); },
         "Body \"Global\" cannot be written: its child bodies would read back as root bodies."},
        {"bodyNamedAsTheReferenceBody",
         [](ZaModel& m) { bodyNamed(m, "left arm")->setName("ReferenceSystemZero"); },
         "Body \"ReferenceSystemZero\" cannot be written: it would read back as the reference "
         "body."},
        {"braceInABodyName", [](ZaModel& m) { bodyNamed(m, "head")->setName("he{ad"); },
         "Body \"he{ad\" cannot be written: its name holds a brace."},
        {"trailingBackslash", [](ZaModel& m) { bodyNamed(m, "head")->setName("head\\"); },
         "Body \"head\\\" cannot be written: its name ends in a backslash."},
        {"lineBreakInABodyName", [](ZaModel& m) { bodyNamed(m, "head")->setName("he\nad"); },
         "Body \"he\nad\" cannot be written: its name holds a blank or a line break."},
        {"twoBodiesOfOneName", [](ZaModel& m) { bodyNamed(m, "head")->setName("left_arm"); },
         "Body \"left_arm\" cannot be written: another body has the same name."},
        {"twoUnnamedBodies",
         [](ZaModel& m) {
             // The two bodies also share a name, but the missing name has to be reported first, as
             // the first message is the one compared.
             bodyNamed(m, "head")->setName("");
             bodyNamed(m, "left arm")->setName("");
         },
         "Body \"\" cannot be written: it has no name."},
        {"accentedMaterialName", [](ZaModel& m) { m.materialByName("bone")->name = "os\xc3\xa9"; },
         "Material \"os\xc3\xa9\" cannot be written: its name holds characters other than "
         "ASCII letters, digits and punctuation."},
        {"twoMaterialsOfOneName", [](ZaModel& m) { m.materialByName("spare")->name = "bone"; },
         "Material \"bone\" cannot be written: another material has the same name."},
        {"variableInATexturePath",
         [](ZaModel& m) {
             m.materialByName("cloth")->textures.items[0].fileName = "$HOME/cloth.tif";
         },
         "A texture path of material \"cloth\", \"$HOME/cloth.tif\" cannot be written: its "
         "'$' would be read as a variable."},
        {"blankAtTheEndOfATexturePath",
         [](ZaModel& m) {
             m.materialByName("cloth")->textures.items[0].fileName = "/textures/cloth.tif ";
         },
         "A texture path of material \"cloth\", \"/textures/cloth.tif \" cannot be written: it "
         "starts or ends with a blank."},
        {"blankInsideATexturePath",
         [](ZaModel& m) {
             m.materialByName("cloth")->textures.items[0].fileName = "/textures/my cloth.tif";
         },
         "A texture path of material \"cloth\", \"/textures/my cloth.tif\" cannot be written: "
         "it holds a blank."},
        {"blankInASliderName",
         [](ZaModel& m) { addSlider(*m.sliderGroupByName("face"), "big grin"); },
         "A slider of slider group \"face\", \"big grin\" cannot be written: its name holds a "
         "blank or a line break."},
        {"emptySliderName", [](ZaModel& m) { addSlider(*m.sliderGroupByName("face"), ""); },
         "A slider of slider group \"face\", \"\" cannot be written: it has no name."},
        {"flexTowardABodyHangingFromNoBody",
         [](ZaModel& m) {
             // Body 12 exists in the model but hangs from no body and so is never written. The
             // effect would name a body that the file does not have, and the refusal falls on the
             // vertices that hold it, not on body 12.
             ZaPolygon p = element<ZaPolygon>(3, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
             p.vertices.items[1].addEffect(new ZaVertexFlex2Effect(0.5f, 12));
             m.addPolygon(3, p);
         },
         "Vertices \"head_vertices\" cannot be written: they flex toward body \"stray\", which is "
         "not written."},
        {"formFeedAtTheEndOfATexturePath",
         [](ZaModel& m) {
             // A form feed counts as a blank here, just as the space does above. The message shows
             // it as the four characters \x0c, whereas the accented letters and the line break in
             // the names above appear unchanged.
             m.materialByName("cloth")->textures.items[0].fileName = "/textures/cloth.tif\f";
         },
         "A texture path of material \"cloth\", \"/textures/cloth.tif\\x0c\" cannot be written: "
         "it starts or ends with a blank."},
        {"numberThatIsNotFinite",
         [](ZaModel& m) {
             // The coordinate system is copied out, changed and set again, so the infinite number
             // comes in through the body's own setter.
             ZtCoordSystem cs = bodyNamed(m, "head")->coordSystem();
             cs.s[12] = std::numeric_limits<float>::infinity();
             bodyNamed(m, "head")->setCoordSystem(cs);
         },
         "Body \"head\" cannot be written: it holds a number that is not finite."},
        {"sliderGroupGoneButNotItsBlendEffects",
         [](ZaModel& m) { m.sliderGroupByName("face")->name = "faces"; },
         "Undefined slider group 'face' used in the blend effects."},
    };
    for (const Case& c : cases) {
        ZaModel model;
        buildExportModel(model);
        // Written anew for each case, so that a case that wrongly overwrites the file cannot
        // affect the next one.
        vtest::writeFile(path, "the old file\n");
        c.edit(model);
        ZtGlobalErrorState.clear();
        EXPECT_FALSE(model.writeV2(path.c_str())) << c.name;
        const std::string m = messagesOf(ZtGlobalErrorState);
        // The search for the end of the first message starts at the expected length because a
        // message can itself hold a line break, as the one for "he\nad" does. If the real message
        // is longer, the cut falls later and the comparison fails; if it is shorter, the cut takes
        // in more than that message or the whole text, and fails too.
        EXPECT_EQ(m.substr(0, m.find('\n', c.message.size())), c.message) << c.name << ": " << m;
        EXPECT_EQ(vtest::readFile(path), "the old file\n") << c.name;
        EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"arm.mdl"}) << c.name;
    }
}

// A body named GLOBAL without children reads back where it was: only its
// children would move.
TEST_F(ZaModelDataFromModel, ALeafBodyNamedGlobalSavesAndReadsBackInPlace) {
    vtest::TempDir dir;
    const std::string path = dir.file("arm.mdl");
    for (const char* name : {"GLOBAL", "global"}) {
        ZaModel model;
        buildExportModel(model);
        // The left arm has no children, which is what lets the name pass. Its own parent is still
        // written as upper_body, so the arm must come back under body 7.
        bodyNamed(model, "left arm")->setName(name);
        ASSERT_TRUE(model.writeV2(path.c_str())) << name << messagesOf(ZtGlobalErrorState);
        ZaModel back;
        ASSERT_TRUE(back.read(path.c_str())) << name << messagesOf(ZtGlobalErrorState);
        ASSERT_NE(back.body(9), nullptr) << name;
        EXPECT_EQ(back.body(9)->name(), ZtStr(name));
        EXPECT_EQ(back.body(9)->parentId(), 7) << name;
        EXPECT_EQ(back.body(5)->parentId(), 3) << name;
    }
}

// The model-data writer itself refuses a converted body named as the root
// word that has children (it once wrote it, and the children read back as
// root bodies): with one message, nothing written and the old file kept,
// whichever writer is called and whether the caller checked first. A
// second parent of another name is named too; a leaf of the name passes.
TEST_F(ZaModelDataFromModel, TheDataWriterRefusesAParentNamedGlobal) {
    vtest::TempDir dir;
    const std::string path = dir.file("arm.mdl");
    // Starts with the quote that closes the body's name, so that a case needs to add just the
    // opening and the name in the spelling it gave.
    const std::string refused =
        "\" cannot be written: its child bodies would read back as root bodies.\n";
    struct Case {
        const char* name;
        std::function<void(ZaModel&)> edit;
        std::string messages;  // of the check; "" when the data is written
    };
    const Case cases[] = {
        {"parent", [](ZaModel& m) { bodyNamed(m, "upper body")->setName("GLOBAL"); },
         "Body \"GLOBAL" + refused},
        {"twoParents",
         [](ZaModel& m) {
             // Both are parents: upper body of head and left arm, head of bones only. The messages
             // come in the order of the BODY records, and the spelling of the root word does not
             // matter, though it is repeated as given.
             bodyNamed(m, "upper body")->setName("Global");
             bodyNamed(m, "head")->setName("gLoBaL");
         },
         "Body \"Global" + refused + "Body \"gLoBaL" + refused},
        {"leaf", [](ZaModel& m) { bodyNamed(m, "left arm")->setName("GLOBAL"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZaModel model;
        buildExportModel(model);
        c.edit(model);
        ZaModelData md;
        // The conversion accepts the name in each of the cases; the refusal has to come from the
        // writer.
        ASSERT_TRUE(md.setFromModel(model, true)) << messagesOf(ZtGlobalErrorState);
        std::ostringstream os;
        EXPECT_EQ(md.write(os), c.messages.empty());
        if (c.messages.empty()) {
            EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
            continue;
        }
        // The check runs before the first byte goes out, so not even the header line may have
        // reached the stream.
        EXPECT_EQ(os.str(), "");
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages + "Unable to write file.\n");
        ZtGlobalErrorState.clear();

        vtest::writeFile(path, "the old file\n");
        EXPECT_FALSE(md.writeFile(path.c_str()));
        // Position 0 means that the messages of the check come first; what writeFile adds after
        // them is left open here.
        EXPECT_EQ(messagesOf(ZtGlobalErrorState).find(c.messages), 0u)
            << messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(vtest::readFile(path), "the old file\n");
        EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"arm.mdl"});
        ZtGlobalErrorState.clear();

        // The body-level writer checks first and stops there: the message
        // is given once.
        EXPECT_FALSE(model.writeV2(path.c_str()));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                  c.messages + "Unable to write file.\nUnable to write '" + path + "'.\n");
        EXPECT_EQ(vtest::readFile(path), "the old file\n");
        ZtGlobalErrorState.clear();
    }
}

// Body 0 is not carried: effects that flex toward it are written with the
// name a reader gives it, so a renamed body 0 neither makes the file
// unreadable nor turns the effect toward a body of its new name.
TEST_F(ZaModelDataFromModel, EffectsTowardARenamedReferenceBodyReadBackTowardIt) {
    vtest::TempDir dir;
    const std::string path = dir.file("arm.mdl");
    // An empty name, a name no other body has, and the name of body 3. With the last one, a weight
    // written under the new name would turn toward the real head when read.
    for (const char* name : {"", "world", "head"}) {
        ZaModel model;
        buildExportModel(model);
        model.body(0)->setName(name);
        ASSERT_TRUE(model.writeV2(path.c_str())) << name << messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(vtest::readFile(path), kConverted) << name;
        ZaModel back;
        ASSERT_TRUE(back.read(path.c_str())) << name << messagesOf(ZtGlobalErrorState);
        ASSERT_EQ(back.body(7)->tmeshes.count(), 1) << name;
        // The third corner of the torso strip, to which buildExportModel gave the weight 0.75
        // toward the parent, body 0.
        const ZaVertex& flexed = back.body(7)->tmeshes[0]->vertices.items[2];
        ASSERT_EQ(flexed.effects.count(), 1) << name;
        const ZaVertexFlexEffect* flex = ZaAsFlexEffect(flexed.effects[0]);
        ASSERT_NE(flex, nullptr) << name;
        // It has to come back as the plain effect toward the parent and not as the kind that holds
        // a body id of its own.
        EXPECT_EQ(ZaAsFlex2Effect(flexed.effects[0]), nullptr) << name;
        EXPECT_FLOAT_EQ(flex->weight, 0.75f) << name;
    }
}

TEST_F(ZaModelDataFromModel, RemovingASliderGroupTakesItsBlendEffectsSoTheModelStillSaves) {
    ZaModel model;
    buildExportModel(model);
    model.removeSliderGroup("face");
    vtest::TempDir dir;
    const std::string path = dir.file("arm.mdl");
    ASSERT_TRUE(model.writeV2(path.c_str())) << messagesOf(ZtGlobalErrorState);
    const std::string text = vtest::readFile(path);
    // Face was the only slider group, so its section disappears altogether along with the blend on
    // the arm. A blend left behind would name an undefined group and the save above would be
    // refused.
    EXPECT_EQ(text.find("BLEND"), std::string::npos);
    EXPECT_EQ(text.find("SLIDER_GROUP"), std::string::npos);
    ZaModel back;
    EXPECT_TRUE(back.read(path.c_str())) << messagesOf(ZtGlobalErrorState);
}

// The blends on the corners of lines (and flexible polygons) once stayed
// when their slider group went, and the next save refused them: every
// element kind loses them now.
TEST_F(ZaModelDataFromModel, RemovingASliderGroupTakesTheBlendsOfEveryElementKind) {
    // Each adds an element whose first corner stands where no other does,
    // so that the vertex table keeps its effects; the corner.
    struct Case {
        const char* kind;
        // Returns the first corner of the element as the model holds it, not of the temporary that
        // was passed in, so an effect added through the pointer is part of the model.
        std::function<ZaVertex*(ZaModel&)> add;
    };
    const Case cases[] = {
        {"polygon",
         [](ZaModel& m) {
             return m.addPolygon(9, element<ZaPolygon>(9, 1, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}))
                 ->vertices.items;
         }},
        {"line",
         [](ZaModel& m) {
             return m.addLine(9, element<ZaLine>(9, 2, {{5, 5, 5}, {6, 6, 6}}))->vertices.items;
         }},
        {"flexible polygon",
         [](ZaModel& m) -> ZaVertex* { return m.flexiblePolygons[0]->vertices.items; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ZaModel model;
        buildExportModel(model);
        ZaVertex* corner = c.add(model);
        auto* blend = new ZaVertexBlendEffect;
        blend->sliderGroup = "face";
        blend->sliderName = "frown";
        // Added after the element is in the model, and before the group is removed. The pointer is
        // used again after the removal, which takes effects off the corner but leaves the corner
        // in place.
        corner->addEffect(blend);
        model.removeSliderGroup("face");
        // Looks at the corner in the model itself. For the flexible polygon this is what counts,
        // since such polygons are not written and the text could not show a blend that stayed.
        for (int k = 0; k < corner->effects.count(); ++k)
            EXPECT_NE(corner->effects[k]->type, Za_VertexEffect::Blend);
        vtest::TempDir dir;
        const std::string path = dir.file("arm.mdl");
        ASSERT_TRUE(model.writeV2(path.c_str())) << messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(vtest::readFile(path).find("BLEND"), std::string::npos);
    }
}

}  // namespace
