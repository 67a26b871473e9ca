// Copying a body-level model (deep and independent of its source, the
// links as the source has them), moving a body with its sub-tree and
// elements into another model (reference body, slots, materials merged by
// name, flex2 effects across the move, refusals that change nothing),
// moving elements by body id, and gathering the corners.
#include "model/ZaModel.h"

#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using vtest::corners;
using vtest::dumpOf;
using vtest::material;
using vtest::messagesOf;
using vtest::translation;
using vtest::v1TextOf;

using ZaModelCopyTest = vtest::ModelTest;

// The small model with units, a version, the combine flag and two slider
// groups (one null).
void buildModel(ZaModel& model) {
    vtest::buildSmallModel(model);
    model.version = 1.5f;
    model.combineVertexNormals = true;
    model.lengthUnits = "cm";
    model.lengthScale = 0.01f;
    model.angleUnits = "deg";
    model.angleScale = 0.0174533f;
    ZaMDSliderGroup face;
    face.name = "face";
    ZtDArray<ZtStr> sliders;
    sliders.append("smile");
    sliders.append("blink");
    face.setSliders(sliders);
    ZtList<ZaMDSliderGroup*> groups;
    groups.append(&face).append(nullptr);
    model.replaceSliderGroups(groups);
    model.muscles[0]->bodyIds.append(2).append(3);
}

// Every object a model owns, by address.
std::set<const void*> ownedBy(const ZaModel& m) {
    std::set<const void*> s;
    auto add = [&](const auto& list) {
        for (const auto* e : list)
            if (e)
                s.insert(e);
    };
    add(m.bodies);
    add(m.polygons);
    add(m.texturedPolygons);
    add(m.flexiblePolygons);
    add(m.tmeshes);
    add(m.texturedTMeshes);
    add(m.lines);
    add(m.bones);
    add(m.muscles);
    for (ZaMaterial*& x : m.materials.items())
        s.insert(x);
    for (ZaLight*& x : m.lights.items())
        s.insert(x);
    for (ZaLightingModel*& x : m.lightingModels.items())
        s.insert(x);
    for (ZaMDSliderGroup*& x : m.sliderGroups.items())
        if (x)
            s.insert(x);
    return s;
}

// Whether every element a body of the model lists is one of the model's.
bool bodiesListOwnElements(const ZaModel& m) {
    std::set<const void*> owned = ownedBy(m);
    bool ok = true;
    auto check = [&](const auto& list) {
        for (const auto* e : list)
            ok = ok && owned.count(e) != 0;
    };
    for (const ZaBody* b : m.bodies)
        if (b) {
            check(b->polygons);
            check(b->texturedPolygons);
            check(b->flexiblePolygons);
            check(b->tmeshes);
            check(b->texturedTMeshes);
            check(b->lines);
            check(b->bones);
            for (const ZaBodyObj* c : b->children())
                ok = ok && owned.count(c) != 0;
            ok = ok && (!b->ZaBodyObj::parent() || owned.count(b->ZaBodyObj::parent()) != 0);
        }
    return ok;
}

// Changes to every part of a model.
void scramble(ZaModel& m) {
    m.polygons[0]->vertices.items[0].x = 42;
    (*m.materials[0])->name = "changed";
    (*m.sliderGroups[0])->name = "changed";
    (*m.lights[0])->id = 9;
    m.muscles[0]->bodyIds.clear();
    m.body(1)->setName("changed");
    m.triangulate();
    m.changeBodyId(3, 8);
    m.removeBody(m.body(2));
    m.clearGeometry();
    m.removeMaterialsNotInUse(true);
    m.lengthUnits = "m";
}

}  // namespace

TEST_F(ZaModelCopyTest, CopyIsDeepAndIndependentOfItsSource) {
    ZaModel source;
    buildModel(source);
    const std::string saved = v1TextOf(source);
    {
        ZaModel copy(source);
        EXPECT_EQ(v1TextOf(copy), saved);
        EXPECT_TRUE(bodiesListOwnElements(copy));
        std::set<const void*> mine = ownedBy(copy), theirs = ownedBy(source);
        for (const void* p : mine)
            EXPECT_EQ(theirs.count(p), 0u);
        EXPECT_EQ(mine.size(), theirs.size());
        scramble(copy);
        EXPECT_NE(v1TextOf(copy), saved);
        EXPECT_EQ(v1TextOf(source), saved);
    }
    // The copy is gone: the source still holds everything (the sanitizer
    // would see a shared object freed twice).
    EXPECT_EQ(v1TextOf(source), saved);

    // The other way round: changing the source leaves a copy, made or
    // assigned, as it was.
    ZaModel copy(source);
    ZaModel assigned;
    assigned = source;
    const std::string dump = dumpOf(source);
    scramble(source);
    EXPECT_EQ(v1TextOf(copy), saved);
    EXPECT_EQ(dumpOf(assigned), dump);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
}

TEST_F(ZaModelCopyTest, AssignmentKeepsItsUnitsAndReplacesEverythingElse) {
    ZaModel source;
    buildModel(source);
    ZaModel target;
    target.lengthUnits = "inch";
    target.lengthScale = 0.0254f;
    target.createBody(0, -1, "old", ZtCoordSystem());
    target.createBody(7, 0, "gone", ZtCoordSystem());
    target.addMaterial(material(3, "old"));
    ZaPolygon p;
    p.bodyId = 7;
    target.addPolygon(7, p);
    target = source;
    EXPECT_EQ(dumpOf(target), dumpOf(source));
    EXPECT_EQ(target.lengthUnits, ZtStr("inch"));
    EXPECT_EQ(target.lengthScale, 0.0254f);
    EXPECT_EQ(target.angleUnits, ZtStr("RADIANS"));  // its default, as before
    EXPECT_EQ(target.version, 1.5f);
    EXPECT_TRUE(target.combineVertexNormals);

    // Assigning a model to itself changes nothing.
    const std::string saved = v1TextOf(target);
    ZaModel& same = target;
    target = same;
    EXPECT_EQ(v1TextOf(target), saved);

    // A copy of an empty model is empty, with the source's units.
    ZaModel empty;
    empty.lengthUnits = "mm";
    ZaModel copy(empty);
    EXPECT_TRUE(copy.bodies.empty() && copy.polygons.empty() && copy.materials.count() == 0);
    EXPECT_EQ(copy.lengthUnits, ZtStr("mm"));
}

TEST_F(ZaModelCopyTest, CopyLinksBodiesAsTheSourceDoes) {
    // Body 2 names a parent outside the array and hangs from nothing; body
    // 4 names body 3, added later, and stays unlinked as in the source;
    // body 0 names a parent and still gets none; the children of body 1
    // keep the order 5, 3.
    ZaModel source;
    source.createBody(0, 6, "root", translation(1, 2, 3));
    source.createBody(1, 0, "a", ZtCoordSystem());
    source.createBody(2, 50, "far", ZtCoordSystem());
    source.createBody(5, 1, "b", ZtCoordSystem());
    source.createBody(4, 3, "early", ZtCoordSystem());
    source.createBody(3, 1, "c", translation(0, 1, 0));
    ZaModel copy(source);
    EXPECT_EQ(dumpOf(copy),
              "slots 6\n"
              "body 0 root parent -1 linked none children 1\n"
              "body 1 a parent 0 linked 0 children 5 3\n"
              "body 2 far parent 50 linked none children\n"
              "body 3 c parent 1 linked 1 children\n"
              "body 4 early parent 3 linked none children\n"
              "body 5 b parent 1 linked 1 children\n"
              "materials\n"
              "model\n");
    EXPECT_EQ(copy.body(0)->coordSystem(), translation(1, 2, 3));
    EXPECT_EQ(copy.body(3)->coordSystem(), translation(0, 1, 0));
}

namespace {

// A destination with bodies 0 and 4 (under 0) and materials "bone" (id 5)
// and "cloth" (id 1).
void buildDestination(ZaModel& d) {
    d.addReferenceBody();
    d.createBody(4, 0, "d4", ZtCoordSystem());
    d.addMaterial(material(5, "bone"));
    d.addMaterial(material(1, "cloth"));
}

}  // namespace

TEST_F(ZaModelCopyTest, MovingABodyIntoAnEmptyModel) {
    ZaModel source;
    buildModel(source);
    ZaModel destination;
    source.moveBodyTo(destination, 1, false);
    // The reference body is made; body 1 becomes its only child; the
    // triangle mesh's flex2 effect toward body 0 (left behind) is deleted.
    EXPECT_EQ(dumpOf(destination),
              "slots 4\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
              "body 1 hips parent 0 linked 0 children 3 2 | T 1@1 | TT 4@1\n"
              "body 2 rightLeg parent 1 linked 1 children | P 1@2~3 | B 2@2\n"
              "body 3 leftLeg parent 1 linked 1 children | TP 4@3 | FP 2@3>0 | L 2@3\n"
              "materials 1:skin 2:bone 4:cloth\n"
              "model | P 1@2~3 | TP 4@3 | FP 2@3>0 | T 1@1 | TT 4@1 | L 2@3 | B 2@2\n");
    EXPECT_TRUE(bodiesListOwnElements(destination));
    EXPECT_EQ(destination.body(1)->coordSystem(), translation(0, 10, 0));
    // The source keeps its slots; the muscle and the unused material stay.
    EXPECT_EQ(dumpOf(source),
              "slots 4\n"
              "body 0 ReferenceSystemZero parent -1 linked none children\n"
              "materials 1:skin 2:bone 4:cloth 5:tendon\n"
              "model\n"
              "muscle biceps 5: 2 3\n");
    EXPECT_EQ(destination.materialById(4)->textures.count, 1);
    EXPECT_NE(destination.materialById(4), source.materialById(4));
    EXPECT_EQ(
        messagesOf(ZtGlobalErrorState),
        "WARNING: Removed invalid vertex effects that were flexing to bodies that do not exist.\n");
}

TEST_F(ZaModelCopyTest, MovingASubtreeMergesMaterialsByName) {
    ZaModel source;
    buildModel(source);
    ZaModel destination;
    buildDestination(destination);
    // Body 3 (left leg) has no flex2 effects; the polygon of body 2 that
    // flexes toward it loses that effect.
    source.moveBodyTo(destination, 3, false);
    // The textured polygon's cloth: the destination's cloth (id 1) serves.
    // The line and the flexible polygon keep their material ids.
    EXPECT_EQ(dumpOf(destination),
              "slots 5\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 4 3\n"
              "body 3 leftLeg parent 0 linked 0 children | TP 1@3 | FP 2@3>0 | L 2@3\n"
              "body 4 d4 parent 0 linked 0 children\n"
              "materials 5:bone 1:cloth\n"
              "model | TP 1@3 | FP 2@3>0 | L 2@3\n");
    EXPECT_EQ(dumpOf(source),
              "slots 4\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
              "body 1 hips parent 0 linked 0 children 2 | T 1@1~0 | TT 4@1\n"
              "body 2 rightLeg parent 1 linked 1 children | P 1@2 | B 2@2\n"
              "materials 1:skin 2:bone 4:cloth 5:tendon\n"
              "model | P 1@2 | T 1@1~0 | TT 4@1 | B 2@2\n"
              "muscle biceps 5: 2 3\n");
    EXPECT_EQ(
        messagesOf(ZtGlobalErrorState),
        "WARNING: Removed invalid vertex effects that were flexing to bodies that do not exist.\n");
}

TEST_F(ZaModelCopyTest, MaterialMergeTable) {
    // The destination's materials before the move of body 2 (polygon skin
    // id 1, bone bone id 2); its materials afterwards and the moved
    // elements' ids.
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> destination;
        const char* materials;
        const char* elements;
    };
    const Case cases[] = {
        {"noneThere", {}, "1:skin 2:bone", "P 1 B 2"},
        {"sameNameServes", {{5, "skin"}, {7, "bone"}}, "5:skin 7:bone", "P 5 B 7"},
        {"nameWithIdZeroGetsASuffix",
         {{0, "skin"}, {3, "skin_2"}},
         "0:skin 3:skin_2 1:skin_3 2:bone",
         "P 1 B 2"},
        {"takenIdGetsAFreeOne",
         {{1, "cloth"}, {2, "hide"}},
         "1:cloth 2:hide 3:skin 4:bone",
         "P 3 B 4"},
    };
    for (const Case& c : cases) {
        ZaModel source;
        buildModel(source);
        ZaModel destination;
        destination.addReferenceBody();
        for (const auto& m : c.destination)
            destination.addMaterial(material(m.first, m.second));
        source.moveBodyTo(destination, 2, false);
        std::string materials, elements;
        for (ZaMaterial*& m : destination.materials.items())
            materials +=
                (materials.empty() ? "" : " ") + std::to_string(m->id) + ":" + m->name.chars();
        elements = "P " + std::to_string(destination.polygons.at(0)->materialId) + " B " +
                   std::to_string(destination.bones.at(0)->materialId);
        EXPECT_EQ(materials, c.materials) << c.name;
        EXPECT_EQ(elements, c.elements) << c.name;
        // The source's material keeps its name.
        EXPECT_EQ(source.materialById(1)->name, ZtStr("skin")) << c.name;
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaModelCopyTest, MovingGrowsTheDestinationAndKeepsPlacementOnRequest) {
    // Body 7 with descendants 8 and 12 into a model of 5 slots.
    for (bool keep : {false, true}) {
        ZaModel source;
        source.addReferenceBody();
        source.createBody(1, 0, "base", translation(0, 10, 0));
        source.createBody(7, 1, "arm", translation(2, 0, 0));
        source.createBody(8, 7, "hand", translation(0, -3, 0));
        source.createBody(12, 8, "finger", translation(0, -1, 0));
        ZaModel destination;
        buildDestination(destination);
        source.moveBodyTo(destination, 7, keep);
        EXPECT_EQ(destination.bodies.size(), 13u);
        EXPECT_EQ(source.bodies.size(), 13u);
        for (int id : {7, 8, 12}) {
            EXPECT_EQ(source.body(id), nullptr);
            ASSERT_NE(destination.body(id), nullptr);
        }
        EXPECT_EQ(destination.body(7)->parent(), destination.body(0));
        EXPECT_EQ(destination.body(12)->parent(), destination.body(8));
        EXPECT_EQ(vtest::childIds(source.body(1)), "");
        EXPECT_EQ(destination.body(7)->coordSystem(), translation(2, keep ? 10 : 0, 0));
        EXPECT_EQ(destination.body(8)->coordSystem(), translation(0, -3, 0));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
    }
}

TEST_F(ZaModelCopyTest, MoveRefusalsChangeNothing) {
    struct Case {
        const char* name;
        int bodyId;
        bool sameModel;
        bool takenInDestination;
        bool materialMissing;
        bool result;
        const char* messages;
    };
    const Case cases[] = {
        {"noBody", 6, false, false, false, false, "There is no body with id 6 in the model.\n"},
        {"referenceBody", 0, false, false, false, false, "The reference body 0 cannot be moved.\n"},
        {"idTakenBelowIt", 1, false, true, false, false,
         "Body 1 cannot move: the destination already has a body with id 2.\n"},
        {"materialWithoutMaterial", 2, false, false, true, false,
         "Body 2 cannot move: its elements use material id 9, which no material has.\n"},
        {"sameModelIsHarmless", 2, true, false, false, true, ""},
    };
    for (const Case& c : cases) {
        ZaModel source;
        buildModel(source);
        if (c.materialMissing)
            source.bones[0]->materialId = 9;
        ZaModel destination;
        destination.addReferenceBody();
        if (c.takenInDestination)
            destination.createBody(2, 0, "taken", ZtCoordSystem());
        const std::string sourceBefore = v1TextOf(source),
                          destinationBefore = v1TextOf(destination);
        EXPECT_EQ(source.moveBodyTo(c.sameModel ? source : destination, c.bodyId, true), c.result)
            << c.name;
        EXPECT_EQ(v1TextOf(source), sourceBefore) << c.name;
        EXPECT_EQ(v1TextOf(destination), destinationBefore) << c.name;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.name;
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaModelCopyTest, MovingElementsByBodyId) {
    ZaModel source;
    buildModel(source);
    ZaModel destination;
    buildDestination(destination);
    ZaPolygon extra;
    extra.bodyId = 4;
    extra.materialId = 4;
    destination.addPolygon(4, extra);
    source.moveElementsTo(destination, {1, 3});
    // Appended after the destination's own, in the source's order; the
    // source's bodies stop listing what left (the destination's bodies are
    // not touched: the caller lists the elements where it wants them).
    EXPECT_EQ(dumpOf(destination),
              "slots 5\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 4\n"
              "body 4 d4 parent 0 linked 0 children | P 4@4\n"
              "materials 5:bone 1:cloth\n"
              "model | P 4@4 | TP 4@3 | FP 2@3>0 | T 1@1~0 | TT 4@1 | L 2@3\n");
    EXPECT_EQ(dumpOf(source),
              "slots 4\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
              "body 1 hips parent 0 linked 0 children 3 2\n"
              "body 2 rightLeg parent 1 linked 1 children | P 1@2~3 | B 2@2\n"
              "body 3 leftLeg parent 1 linked 1 children\n"
              "materials 1:skin 2:bone 4:cloth 5:tendon\n"
              "model | P 1@2~3 | B 2@2\n"
              "muscle biceps 5: 2 3\n");
    // Into itself: nothing moves.
    const std::string before = dumpOf(source);
    source.moveElementsTo(source, {2});
    EXPECT_EQ(dumpOf(source), before);
}

TEST_F(ZaModelCopyTest, RemapMaterialIdsCoversTheSubtree) {
    ZaModel model;
    buildModel(model);
    model.remapMaterialIds(model.body(1), {{1, 11}, {2, 12}, {4, 14}});
    // Lines and flexible polygons keep theirs; ids the map lacks stay.
    EXPECT_EQ(dumpOf(model),
              "slots 4\n"
              "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
              "body 1 hips parent 0 linked 0 children 3 2 | T 11@1~0 | TT 14@1\n"
              "body 2 rightLeg parent 1 linked 1 children | P 11@2~3 | B 12@2\n"
              "body 3 leftLeg parent 1 linked 1 children | TP 14@3 | FP 2@3>0 | L 2@3\n"
              "materials 1:skin 2:bone 4:cloth 5:tendon\n"
              "model | P 11@2~3 | TP 14@3 | FP 2@3>0 | T 11@1~0 | TT 14@1 | L 2@3 | B 12@2\n"
              "muscle biceps 5: 2 3\n");
}

TEST_F(ZaModelCopyTest, CollectVerticesInKindOrder) {
    ZaModel model;
    buildModel(model);
    ZtDArray<ZaVertex*> all;
    model.collectVertices(all);
    // Polygon 3, textured polygon 4, triangle mesh 4, textured mesh 3,
    // line 2; the flexible polygon and the bone give none.
    ASSERT_EQ(all.count, 16);
    EXPECT_EQ(all.items[0], &model.polygons[0]->vertices.items[0]);
    EXPECT_EQ(all.items[3], &model.texturedPolygons[0]->vertices.items[0]);
    EXPECT_EQ(all.items[7], &model.tmeshes[0]->vertices.items[0]);
    EXPECT_EQ(all.items[11], &model.texturedTMeshes[0]->vertices.items[0]);
    EXPECT_EQ(all.items[15], &model.lines[0]->vertices.items[1]);

    ZaModel bare;
    bare.addReferenceBody();
    vtest::addFlexiblePolygon(bare, 0, 0, 3);
    ZaBone bone;
    bone.bodyId = 0;
    bare.addBone(bone);
    bare.collectVertices(all);
    EXPECT_EQ(all.count, 0);
}
