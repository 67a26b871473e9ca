// Writing a graphic model back out: model files that load again into the
// same model (plain and compressed), the names and parents of the BODY,
// VERTICES and GEOMETRY records, the body records alone, the body-level
// model, and a save that fails without touching the file that was there.
#include "drawing/ZagModel.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagVertex.h"
#include "model/ZaBody.h"
#include "model/ZaMDGeometry.h"
#include "model/ZaMDVertices.h"
#include "model/ZaMaterial.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "model/ZaPolygon.h"
#include "model/ZaVertex.h"
#include "tests/drawing/TwoQuadsModel.h"
#include "tests/model/HumanoidModel.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;

class ZagModelExportTest : public vtest::GlobalErrorsCleared {
protected:
    vtest::TempDir dir;

    // The text written to a file of the directory and loaded; messages
    // other than warnings fail the test.
    void loadText(ZagModel& model, const std::string& name, const std::string& text) {
        // The text goes through a real file because load() takes a path. The file stays in the
        // directory, which matters to a test that lists the directory's contents.
        vtest::writeFile(dir.file(name), text);
        model.load(dir.file(name).c_str());
        EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
        // Warnings from loading are dropped here, so that later checks for an empty error state
        // judge the export alone.
        ZtGlobalErrorState.clear();
        // A failed ASSERT returns from this helper only; the calling test runs on with the empty
        // model.
        ASSERT_FALSE(model.isEmpty());
    }
    // Turns the whole export into one text, so that two models can be compared in a single step
    // and a mismatch is readable. An error during the export is reported but does not stop the
    // dump.
    static std::string dataOf(ZagModel& model, bool bodiesOnly) {
        ZaModelData data;
        model.toModelData(data, bodiesOnly);
        EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
        return vtest::dumpOf(data);
    }
};

// The ending of savedName decides whether save() compresses. The body count leaves out body 0, the
// reference system above all others: the two quads give 2.
struct RoundTrip {
    const char* what;
    std::string text;
    const char* savedName;
    int bodies;
};

TEST_F(ZagModelExportTest, ASavedModelLoadsBackIntoTheSameModelData) {
    const std::vector<RoundTrip> cases = {
        {"humanoid", vtest::humanoidModelText(), "humanoid_saved.mdl", 21},
        {"humanoid compressed", vtest::humanoidModelText(), "humanoid_saved.mdl.gz", 21},
        {"two quads", vtest::twoQuadsText(), "quads_saved.mdl", 2},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        ZagModel first;
        loadText(first, "original.mdl", c.text);
        // Taken before saving, so it describes the model as loaded and serves as the measure for
        // the copy read back.
        const std::string written = dataOf(first, false);
        ASSERT_TRUE(first.save(dir.file(c.savedName).c_str())) << messagesOf(ZtGlobalErrorState);
        // Stricter than after loading: a save that works may not leave even a warning.
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");

        const std::string bytes = vtest::readFile(dir.file(c.savedName));
        const std::string name = c.savedName;
        // The length test keeps size() - 3 from wrapping round on a short name. Compressed output
        // is recognised by the two bytes that open every gzip file, plain output by its two header
        // lines, which rfind with position 0 looks for at the start only.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0)
            EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
        else
            EXPECT_EQ(bytes.rfind("Zelk Graphic Model File\nv2.00\n", 0), 0u);

        ZagModel second;
        second.load(dir.file(c.savedName).c_str());
        EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        EXPECT_EQ(second.bodyCount, c.bodies);
        EXPECT_EQ(second.materialCount(), first.materialCount());
        EXPECT_EQ(second.sliderGroups.count, first.sliderGroups.count);
        EXPECT_EQ(dataOf(second, false), written);
        // Nothing was dropped on the way: every body keeps its elements
        // (lines included) and bones.
        ASSERT_EQ(second.bodies.count, first.bodies.count);
        // Slot 0 is the reference system, so the loaded bodies start at id 1 and bodies.count is
        // one more than the highest id.
        for (int id = 1; id < first.bodies.count; ++id) {
            const ZagBody* a = first.body(id);
            const ZagBody* b = second.body(id);
            ASSERT_TRUE(a && b) << id;
            EXPECT_EQ(b->name(), a->name());
            EXPECT_EQ(b->elementCount(), a->elementCount()) << a->name().chars();
            EXPECT_EQ(b->bones.count, a->bones.count) << a->name().chars();
        }

        // The stream form writes the same file.
        std::ostringstream streamed;
        ASSERT_TRUE(first.write(streamed)) << messagesOf(ZtGlobalErrorState);
        // Names ending in "l" are the plain .mdl ones. For the .gz case the bytes on disk are
        // compressed and cannot equal the stream's text, so only the success of write() is checked
        // there.
        if (name.back() == 'l') {
            EXPECT_EQ(streamed.str(), bytes);
        }
    }
}

TEST_F(ZagModelExportTest, BlanksInBodyNamesBecomeUnderscoresAndTopBodiesHangOnGlobal) {
    ZagModel model;
    loadText(model, "quads.mdl", vtest::twoQuadsText());
    // The names are changed after loading, so the blank exists only in memory and it is the export
    // that has to deal with it.
    model.body(1)->setName("left arm");
    model.body(2)->setName("left hand");
    ZaModelData data;
    model.toModelData(data, false);
    EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);

    ASSERT_EQ(data.bodies.count, 2);
    EXPECT_EQ(data.bodies.items[0]->name, "left_arm");
    // Body 1 hangs on body 0, which has no record of its own and is written under the fixed name
    // GLOBAL.
    EXPECT_EQ(data.bodies.items[0]->parentName, "GLOBAL");
    EXPECT_EQ(data.bodies.items[1]->name, "left_hand");
    EXPECT_EQ(data.bodies.items[1]->parentName, "left_arm");
    ASSERT_EQ(data.vertices.count, 2);
    // The name is built from the body's written name, underscore included: "left arm" gives
    // "left_arm" and then "left_arm_vertices".
    EXPECT_EQ(data.vertices.items[0]->name, "left_arm_vertices");
    EXPECT_EQ(data.vertices.items[1]->name, "left_hand_vertices");
    EXPECT_EQ(data.vertices.items[0]->coordinates.count, 4);
    ASSERT_EQ(data.geometries.count, 2);
    EXPECT_EQ(data.geometries.items[0]->body, "left_arm");
    // The records refer to each other by name, so every reference must carry the changed spelling;
    // one with the blank left in would find no partner on loading.
    EXPECT_EQ(data.geometries.items[0]->vertices, "left_arm_vertices");
    ASSERT_EQ(data.materials.count, 2);
    EXPECT_EQ(data.materials.items[0]->name, "magenta");
    EXPECT_EQ(data.materials.items[1]->name, "cyan");

    // The file reads back with the written names.
    ASSERT_TRUE(model.save(dir.file("renamed.mdl").c_str())) << messagesOf(ZtGlobalErrorState);
    ZagModel again;
    again.load(dir.file("renamed.mdl").c_str());
    EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
    ASSERT_NE(again.bodyByName("left_hand"), nullptr);
    EXPECT_EQ(again.bodyByName("left_hand")->parentId(), again.bodyByName("left_arm")->id());
    // GLOBAL read back means parent id 0, which closes the circle for the top body.
    EXPECT_EQ(again.bodyByName("left_arm")->parentId(), 0);
}

TEST_F(ZagModelExportTest, BodiesOnlyGivesTheBodyRecordsAlone) {
    ZagModel model;
    loadText(model, "humanoid.mdl", vtest::humanoidModelText());
    ZaModelData full, bodies;
    model.toModelData(full, false);
    model.toModelData(bodies, true);
    EXPECT_EQ(bodies.bodies.count, 21);
    EXPECT_EQ(bodies.materials.count, 0);
    EXPECT_EQ(bodies.sliderGroups.count, 0);
    EXPECT_EQ(bodies.vertices.count, 0);
    EXPECT_EQ(bodies.geometries.count, 0);
    EXPECT_GT(full.vertices.count, 0);
    EXPECT_EQ(full.sliderGroups.count, 2);
    // Builds by hand what the bodies-only export should equal: the full export's body records and
    // nothing else.
    ZaModelData fullBodies;
    for (int i = 0; i < full.bodies.count; ++i)
        fullBodies.addBody(*full.bodies.items[i]);
    // This setting belongs to the model data and not to a body, so copying the bodies does not
    // bring it along, and the dumps would differ wherever it is not the default.
    fullBodies.combineVertexNormals = full.combineVertexNormals;
    EXPECT_EQ(vtest::dumpOf(bodies), vtest::dumpOf(fullBodies));
    // Parents come before their children, the first hangs on the root.
    EXPECT_EQ(bodies.bodies.items[0]->name, "pelvis");
    EXPECT_EQ(bodies.bodies.items[0]->parentName, "GLOBAL");
    // The first body is skipped because its parent, GLOBAL, is not among the records. For the
    // others the parent must stand at a smaller index, so a reader going from top to bottom
    // already knows every parent it meets.
    for (int i = 1; i < bodies.bodies.count; ++i) {
        bool parentBefore = false;
        for (int k = 0; k < i; ++k)
            parentBefore =
                parentBefore || bodies.bodies.items[k]->name == bodies.bodies.items[i]->parentName;
        EXPECT_TRUE(parentBefore) << bodies.bodies.items[i]->name.chars();
    }
}

TEST_F(ZagModelExportTest, TheBodyLevelModelHoldsBodiesMaterialsElementsAndBones) {
    ZagModel model;
    loadText(model, "humanoid.mdl", vtest::humanoidModelText());
    ZaModel out;
    model.toModel(out);
    EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
    ASSERT_NE(out.body(0), nullptr);
    EXPECT_EQ(out.body(0)->name(), "ReferenceSystemZero");
    // Body 0 exists in the result but is not counted, just as in the graphic model's bodyCount.
    EXPECT_EQ(out.numBodies(), 21);
    EXPECT_EQ(out.combineVertexNormals, model.combineVertexNormals);
    // Ids carry over unchanged, so both models can be walked with one index and parent ids
    // compared directly.
    for (int id = 1; id < model.bodies.count; ++id) {
        const ZagBody* b = model.body(id);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(out.body(id), nullptr);
        EXPECT_EQ(out.body(id)->name(), b->name());
        EXPECT_EQ(out.body(id)->parentId(), b->parentId());
    }
    ASSERT_EQ(out.materials.count(), model.materialCount());
    // The list is walked without an index, so the position is counted alongside. Material ids
    // start at 1: the entry at position 0 has id 1.
    int slot = 0;
    for (ZaMaterial* const& m : out.materials.items()) {
        EXPECT_EQ(m->id, slot + 1);
        EXPECT_EQ(m->name, model.material(slot + 1)->name);
        ++slot;
    }
    EXPECT_FALSE(out.polygons.empty());
    EXPECT_FALSE(out.texturedPolygons.empty());
    EXPECT_FALSE(out.tmeshes.empty());
    EXPECT_FALSE(out.bones.empty());
    EXPECT_FALSE(out.lines.empty());  // the fingers
    // Weights toward the parent are flex effects, the own share is left out.
    int flexed = 0;
    for (const ZaPolygon* p : out.polygons)
        for (int k = 0; k < p->vertices.count; ++k)
            for (int e = 0; e < p->vertices.items[k].effects.count(); ++e)
                flexed += ZaAsFlexEffect(p->vertices.items[k].effects[e]) != nullptr;
    EXPECT_GT(flexed, 0);
}

// One body ("arm", under "root") with an element of every kind over
// seven vertices: 1 and 2 stand at one place with their own flex weights,
// 7 is used by no element.
const char kEveryKind[] =
    "Zelk Graphic Model File\nv2.00\n"
    "MATERIAL {\n  NAME: skin\n  DIFFUSE: 1 0 1\n}\n"
    "BODY {\n  NAME: root\n  ID: 1\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n"
    "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n"
    "BODY {\n  NAME: arm\n  ID: 2\n  COORDINATE_SYSTEM {\n    TRANSLATION: 1 0 0\n"
    "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: root\n}\n"
    "VERTICES {\n  NAME: arm_vertices\n  COORDINATES {\n"
    "    0 0 0\n    0 0 0\n    1 0 0\n    1 1 0\n    0 1 0\n    2 2 0\n    9 9 9\n  }\n"
    "  EFFECTS {\n    FLEX {\n      BODY: root\n      WEIGHTS {\n        0.5 1\n        0.25 2\n"
    "      }\n    }\n  }\n}\n"
    "GEOMETRY {\n  BODY: arm\n  VERTICES: arm_vertices\n"
    "  TEXTURE_COORDINATES {\n    0 0\n    1 0\n    1 1\n  }\n"
    "  MATERIAL_GROUP {\n    MATERIAL: skin\n    BONES {\n      0 0 0 0 0 -1\n    }\n"
    "    POLYGONS {\n      1 3 4\n      2 4 5\n    }\n"
    "    TEXTURED_POLYGONS {\n      3/1 4/2 6/3\n    }\n"
    "    TRIANGLE_STRIPS {\n      1 3 5 4\n    }\n"
    "    TEXTURED_TRIANGLE_STRIPS {\n      2/1 3/2 6/3\n    }\n"
    "    LINES {\n      4 6\n    }\n  }\n}\n";

// Element counts of the graphic model's body by kind.
std::map<int, int> kindsOf(const ZagBody& b) {
    std::map<int, int> kinds;
    // A kind not met before starts at 0 in the map. A kind the body lacks therefore has no entry
    // at all, which matters when two such maps are compared as a whole.
    for (int i = 0; i < b.elementCount(); ++i)
        ++kinds[b.element(i)->type];
    return kinds;
}

// The body-level model once left out lines and flexible polygons that
// model data carries: both exports now hold every element kind, the
// flexible polygon as a flexible polygon in the model and as a polygon in
// the data, which has no such kind.
TEST_F(ZagModelExportTest, ExportsToAModelAndToModelDataCarryEveryElementKind) {
    ZagModel model;
    loadText(model, "kinds.mdl", kEveryKind);
    ZagBody* arm = model.body(2);
    ASSERT_NE(arm, nullptr);
    const auto* first = static_cast<const ZagPolygon*>(arm->element(0));
    ASSERT_EQ(first->type, Zag_BodyElement::Polygon);
    // The model file has no section for flexible polygons, so one is made by copying a loaded
    // polygon under the other type. Its corners are valid because they are those of the original.
    arm->addElement(new ZagPolygon(*first, Zag_BodyElement::FlexiblePolygon));
    // Counted after the addition, so the flexible polygon is included: 2 polygons from the file
    // and 1 flexible one.
    const std::map<int, int> kinds = kindsOf(*arm);

    ZaModel out;
    model.toModel(out);
    ZaModelData data;
    model.toModelData(data, false);
    EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
    const ZaBody* outArm = out.body(2);
    ASSERT_NE(outArm, nullptr);
    // The body named root has no elements and gets no geometry record. All elements of arm use the
    // material skin, so one group holds them all.
    ASSERT_EQ(data.geometries.count, 1);
    ASSERT_EQ(data.geometries.items[0]->materialGroups.count, 1);
    const ZaMDMaterialGroup& group = *data.geometries.items[0]->materialGroups.items[0];

    struct Case {
        const char* kind;
        int inGraphicModel;
        int inModel;
        int inData;
    };
    const int flexible = kinds.count(Zag_BodyElement::FlexiblePolygon) ? 1 : 0;
    // The map is const, which rules out operator[], and at() throws for a missing key, so absence
    // is tested first and given as 0.
    auto count = [&](int type) { return kinds.count(type) ? kinds.at(type) : 0; };
    // The data files the flexible polygon under polygons: 3 primitives there, less 1, leave the 2
    // plain ones. The flexible row has no count of its own in the data and simply repeats that 1;
    // the check after the loop is what really covers it, with 3 = 2 + 1.
    const Case cases[] = {
        {"polygon", count(Zag_BodyElement::Polygon), outArm->polygons.count(),
         group.polygons.primitiveCount() - flexible},
        {"flexible polygon", count(Zag_BodyElement::FlexiblePolygon),
         outArm->flexiblePolygons.count(), flexible},
        {"textured polygon", count(Zag_BodyElement::TexturedPolygon),
         outArm->texturedPolygons.count(), group.texturedPolygons.primitiveCount()},
        {"triangle mesh", count(Zag_BodyElement::TMesh), outArm->tmeshes.count(),
         group.triangleStrips.primitiveCount()},
        {"textured triangle mesh", count(Zag_BodyElement::TexturedTMesh),
         outArm->texturedTMeshes.count(), group.texturedTriangleStrips.primitiveCount()},
        {"line", count(Zag_BodyElement::Line), outArm->lines.count(), group.lines.primitiveCount()},
        {"bone", arm->bones.count, outArm->bones.count(), group.bones.count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this, a kind lost already on loading would pass as 0 equal to 0 in both exports.
        EXPECT_GE(c.inGraphicModel, 1);
        EXPECT_EQ(c.inModel, c.inGraphicModel);
        EXPECT_EQ(c.inData, c.inGraphicModel);
    }
    EXPECT_EQ(group.polygons.primitiveCount(), count(Zag_BodyElement::Polygon) + flexible);

    // The body-level model's elements load back into the same bodies with
    // the lines, and the flexible polygon as the polygon it draws as.
    const std::string text = kEveryKind;
    ZagModel again;
    // Cutting the text at its first "VERTICES {" leaves the material and the two bodies without
    // geometry, so every element counted afterwards came from addGeometryFromModel().
    loadText(again, "bodies.mdl", text.substr(0, text.find("VERTICES {")));
    again.addGeometryFromModel(out);
    ASSERT_NE(again.body(2), nullptr);
    std::map<int, int> loaded = kinds;
    // The expected counts move the flexible polygon over: polygons go from 2 to 3. Its own key is
    // then erased and not set to 0, because map comparison would take a leftover key for a
    // difference.
    loaded[Zag_BodyElement::Polygon] += flexible;
    loaded.erase(Zag_BodyElement::FlexiblePolygon);
    EXPECT_EQ(kindsOf(*again.body(2)), loaded);
}

// The VERTICES record once held one coordinate per distinct place of the
// corners: two vertices at one place shared the first one's effects, and a
// vertex no element uses was dropped. It now lists the body's vertex array
// in order, each vertex once with its own effects, and reads back the same.
TEST_F(ZagModelExportTest, TheVerticesRecordListsEveryVertexOnceInOrder) {
    ZagModel model;
    loadText(model, "kinds.mdl", kEveryKind);
    const ZagBody* arm = model.body(2);
    ASSERT_NE(arm, nullptr);
    ZaModelData data;
    model.toModelData(data, false);
    EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
    // The body root has no vertices, so arm's set is the only record.
    ASSERT_EQ(data.vertices.count, 1);
    const ZaMDVertices& set = *data.vertices.items[0];
    // All 7 coordinates must be there, although the first two are both 0 0 0 and the seventh
    // belongs to no element.
    ASSERT_EQ(set.coordinates.count, arm->vertices.count);
    for (int i = 0; i < arm->vertices.count; ++i)
        EXPECT_EQ(set.coordinates.items[i], static_cast<const ZtPoint&>(*arm->vertices.items[i]))
            << i;
    // The flex weight of each vertex under its own index.
    ASSERT_EQ(set.effects.flexEffects.count, 1);
    std::map<int, float> weights;
    for (int k = 0; k < set.effects.flexEffects.items[0]->weights.count; ++k) {
        const auto& w = set.effects.flexEffects.items[0]->weights.items[k];
        // Collected by vertex index, so the order in which the record lists its weights does not
        // matter.
        weights[w.vertexIndex] = w.weight;
    }
    std::map<int, float> expected;
    for (int i = 0; i < arm->vertices.count; ++i) {
        const ZagVertex& v = *arm->vertices.items[i];
        for (int e = 0; e < v.effects.count; ++e)
            if (v.effects.items[e]->type == Za_VertexEffect::Flex)
                expected[i + 1] =
                    static_cast<const ZagVertexFlexEffect*>(v.effects.items[e])->weight;
    }
    EXPECT_EQ(weights, expected);
    // Two empty maps would be equal as well; this makes sure the comparison above had both weights
    // in it.
    EXPECT_EQ(expected.size(), 2u);

    // Saved and read again: the same vertex array, the same records.
    ASSERT_TRUE(model.save(dir.file("kinds_saved.mdl").c_str())) << messagesOf(ZtGlobalErrorState);
    ZagModel again;
    // The saved bytes are written to a second file and loaded from there, which lets loadText() do
    // its usual checks on them.
    loadText(again, "kinds_again.mdl", vtest::readFile(dir.file("kinds_saved.mdl")));
    ASSERT_NE(again.body(2), nullptr);
    EXPECT_EQ(again.body(2)->vertices.count, arm->vertices.count);
    EXPECT_EQ(dataOf(again, false), dataOf(model, false));
}

TEST_F(ZagModelExportTest, AFailedSaveKeepsTheOldFileAndSaysSoLast) {
    ZagModel model;
    loadText(model, "quads.mdl", vtest::twoQuadsText());
    const std::string path = dir.file("kept.mdl");
    vtest::writeFile(path, "old contents\n");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 0666);
    // The file is writable for everyone while the directory is writable for its owner alone. As
    // another user, a save that opened the old file in place would succeed and destroy its text,
    // whereas one that first needs a new file in the directory fails. A child process is used
    // because the change of user cannot be taken back.
    vtest::ChildResult r = vtest::runInChild([&] {
        // The group has to go first: once the user id is given up, the right to change the group
        // is gone too. The exit code 100 tells this failed preparation apart from the 1 of a
        // failed expectation.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 100;
        bool saved = model.save(path.c_str());
        std::string said = messagesOf(ZtGlobalErrorState);
        std::printf("%s", said.c_str());
        const std::string last = "Unable to save file \"" + path + "\".\n";
        // The comparison needs the message at the very end of the text. Asking for a longer text
        // keeps the subtraction from wrapping round and also demands that some reason was given
        // before it.
        bool lastIsOurs = said.size() > last.size() &&
                          said.compare(said.size() - last.size(), last.size(), last) == 0;
        // The conditional binds last: the child returns 0 only if the save failed, its message
        // came last and the state holds an error.
        return !saved && lastIsOurs && ZtGlobalErrorState.isError() ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(vtest::readFile(path), "old contents\n");
    // No half-written or temporary file may remain beside the old one; quads.mdl is the file
    // loadText() wrote.
    EXPECT_EQ(vtest::listDirectory(dir.path()),
              (std::vector<std::string>{"kept.mdl", "quads.mdl"}));
}

}  // namespace
