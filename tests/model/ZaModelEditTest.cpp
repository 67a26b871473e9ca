// Editing the body-level model, on the small model built by hand: a table
// of edits, each with the whole model expected afterwards (ids, parent
// links, the elements each body lists, the model's lists, materials,
// muscles) and its messages; taking elements out by body; shapes made into
// triangle meshes; body ids changed and changed back; unused materials
// removed with and without renumbering; slider groups removed.
#include "model/ZaModel.h"

#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vtest::corners;
using vtest::dumpOf;
using vtest::material;
using vtest::messagesOf;
using vtest::translation;

using ZaModelEditTest = vtest::ModelTest;

// The small model with its muscle spanning bodies 2 and 3, and its
// flexible polygon (of body 3) joining body 2.
void buildEditModel(ZaModel& model) {
    vtest::buildSmallModel(model);
    // Bodies 2 and 3 are now tied together by the muscle and by the flexible polygon, so removing,
    // swapping or renumbering either one has references to follow outside its own element lists.
    model.muscles[0]->bodyIds.append(2).append(3);
    model.flexiblePolygons[0]->otherBodyId = 2;
}

// The dump of the unedited model. "slots" is the length of the body array, one more than the
// highest id. An element reads as material@body, so "T 1@1~0" is a triangle mesh of material 1 and
// body 1 with a vertex effect toward body 0, and "FP 2@3>2" is a flexible polygon of body 3 joined
// to body 2. Each element shows up twice, once under its body and once in the model's list.
const char* const kBase =
    "slots 4\n"
    "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
    "body 1 hips parent 0 linked 0 children 3 2 | T 1@1~0 | TT 4@1\n"
    "body 2 rightLeg parent 1 linked 1 children | P 1@2~3 | B 2@2\n"
    "body 3 leftLeg parent 1 linked 1 children | TP 4@3 | FP 2@3>2 | L 2@3\n"
    "materials 1:skin 2:bone 4:cloth 5:tendon\n"
    "model | P 1@2~3 | TP 4@3 | FP 2@3>2 | T 1@1~0 | TT 4@1 | L 2@3 | B 2@2\n"
    "muscle biceps 5: 2 3\n";

struct EditCase {
    const char* name;
    // The edit may be several calls. What it returns is compared with the field below, so a case
    // can add a check of its own by returning false.
    std::function<bool(ZaModel&)> edit;
    bool result;
    const char* expected;  // the dump afterwards; null: kBase
    const char* messages;
};

// A triangle mesh of body 1 whose last corner flexes toward body 1 itself.
ZaTMesh selfFlexingMesh() {
    ZaTMesh mesh;
    mesh.bodyId = 1;
    mesh.materialId = 2;
    mesh.vertices = corners({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.swapFlags.resize(3);
    // Corner 2 flexes toward the body the mesh belongs to. When the mesh is copied to another
    // body, this effect has to move along with it.
    mesh.vertices.items[2].addEffect(new ZaVertexFlex2Effect(0.5f, 1));
    return mesh;
}

}  // namespace

// Since a case compares the whole dump, it also pins what an edit must leave alone. Removing body
// 2, for example, turns the flexible polygon "2@3>2" into "2@3>1", joined to the removed body's
// parent, and takes 2 out of the muscle. Removing body 3 drops the vertex effect toward it, so
// "1@2~3" becomes "1@2" and a warning is given.
TEST_F(ZaModelEditTest, EditTable) {
    const EditCase cases[] = {
        // --- Removing a body's elements of one kind
        {"removePolygons",
         [](ZaModel& m) {
             m.removePolygons(2);
             return true;
         },
         true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 2 | T 1@1~0 | TT 4@1\n"
         "body 2 rightLeg parent 1 linked 1 children | B 2@2\n"
         "body 3 leftLeg parent 1 linked 1 children | TP 4@3 | FP 2@3>2 | L 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | TP 4@3 | FP 2@3>2 | T 1@1~0 | TT 4@1 | L 2@3 | B 2@2\n"
         "muscle biceps 5: 2 3\n",
         ""},
        {"removeOtherKinds",
         [](ZaModel& m) {
             // Each call names a body that has an element of that kind. The polygon of body 2 and
             // the line of body 3 are of kinds not asked for and stay, though those two bodies
             // lose other elements.
             m.removeTexturedPolygons(3);
             m.removeFlexiblePolygons(3);
             m.removeBones(2);
             m.removeTMeshes(1);
             m.removeTexturedTMeshes(1);
             return true;
         },
         true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 2\n"
         "body 2 rightLeg parent 1 linked 1 children | P 1@2~3\n"
         "body 3 leftLeg parent 1 linked 1 children | L 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@2~3 | L 2@3\n"
         "muscle biceps 5: 2 3\n",
         ""},
        {"removeNamingNoBodyChangesNothing",
         [](ZaModel& m) {
             // An id that is free, negative or far beyond the array is accepted quietly: nothing
             // is removed and no message is given.
             m.removePolygons(4);
             m.removePolygons(-1);
             m.removeBones(1000000);
             m.removeTMeshes(3);  // body 3 has none; body 1's stay
             return true;
         },
         true, nullptr, ""},
        {"removeAlsoUnlistsAnElementListedByAnotherBody",
         [](ZaModel& m) {
             // A polygon of body 2 listed by body 3 goes with body 2's.
             ZaPolygon p;
             // The first argument of addPolygon says which body lists the polygon, and the polygon
             // keeps its own body id, so here the two differ. Removal goes by the id in the
             // element, and it must also look into the lists of other bodies, or body 3 would keep
             // a pointer to a deleted polygon.
             p.bodyId = 2;
             p.materialId = 4;
             m.addPolygon(3, p);
             m.removePolygons(2);
             return m.body(3)->polygons.count() == 0;
         },
         true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 2 | T 1@1~0 | TT 4@1\n"
         "body 2 rightLeg parent 1 linked 1 children | B 2@2\n"
         "body 3 leftLeg parent 1 linked 1 children | TP 4@3 | FP 2@3>2 | L 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | TP 4@3 | FP 2@3>2 | T 1@1~0 | TT 4@1 | L 2@3 | B 2@2\n"
         "muscle biceps 5: 2 3\n",
         ""},

        // --- Adding copies to a body, setting a body's list
        {"addPolygonsToBody",
         [](ZaModel& m) {
             // The source is a polygon of the model itself, given twice with a null between. The
             // null is skipped and each of the others is copied. The copies get body id 3, so
             // "1@2~3" appears twice more as "1@3~3" and the original stays.
             return m.addPolygonsToBody(3, {m.polygons[0], nullptr, m.polygons[0]});
         },
         true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 2 | T 1@1~0 | TT 4@1\n"
         "body 2 rightLeg parent 1 linked 1 children | P 1@2~3 | B 2@2\n"
         "body 3 leftLeg parent 1 linked 1 children | P 1@3~3 1@3~3 | TP 4@3 | FP 2@3>2 | L 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@2~3 1@3~3 1@3~3 | TP 4@3 | FP 2@3>2 | T 1@1~0 | TT 4@1 | L 2@3 | B 2@2\n"
         "muscle biceps 5: 2 3\n",
         ""},
        {"addTMeshesToBodyRepointsFlexingTowardTheOldBody",
         [](ZaModel& m) {
             // The mesh comes from body 1 and flexes toward body 1, so its copy on body 3 becomes
             // "2@3~3". The model's own mesh flexes toward body 0, which is not its old body, and
             // that effect stays as it is: "1@3~0".
             ZaTMesh mesh = selfFlexingMesh();
             return m.addTMeshesToBody(3, {&mesh, m.tmeshes[0]}) &&
                    m.addTexturedTMeshesToBody(2, {m.texturedTMeshes[0]});
         },
         true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 2 | T 1@1~0 | TT 4@1\n"
         "body 2 rightLeg parent 1 linked 1 children | P 1@2~3 | TT 4@2 | B 2@2\n"
         "body 3 leftLeg parent 1 linked 1 children | TP 4@3 | FP 2@3>2 | T 2@3~3 1@3~0 | L 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@2~3 | TP 4@3 | FP 2@3>2 | T 1@1~0 2@3~3 1@3~0 | TT 4@1 4@2 | L 2@3 | B 2@2\n"
         "muscle biceps 5: 2 3\n",
         ""},
        {"addToMissingBodyIsRefused",
         [](ZaModel& m) {
             // Each call must return false for the next one to run. Three messages therefore prove
             // that all three were tried, and the dump that none of them changed anything.
             return m.addPolygonsToBody(7, {m.polygons[0]}) ||
                    m.addTexturedPolygonsToBody(-1, {m.texturedPolygons[0]}) ||
                    m.setBodyPolygons(4, {m.polygons[0]});
         },
         false, nullptr,
         "There is no body with id 7 in the model.\n"
         "There is no body with id -1 in the model.\n"
         "There is no body with id 4 in the model.\n"},
        {"setBodyListsKeepTheirBodyIds",
         [](ZaModel& m) {
             // Unlike the add calls, the set calls leave the body id of a copy alone, so body 3
             // now lists "1@2~3". An empty list takes the textured polygon away from body 3, while
             // the model's own list still has it.
             return m.setBodyPolygons(3, {m.polygons[0]}) &&
                    m.setBodyFlexiblePolygons(2, {m.flexiblePolygons[0]}) &&
                    m.setBodyTexturedPolygons(3, {});
         },
         true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 2 | T 1@1~0 | TT 4@1\n"
         "body 2 rightLeg parent 1 linked 1 children | P 1@2~3 | FP 2@3>2 | B 2@2\n"
         "body 3 leftLeg parent 1 linked 1 children | P 1@2~3 | FP 2@3>2 | L 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@2~3 1@2~3 | TP 4@3 | FP 2@3>2 2@3>2 | T 1@1~0 | TT 4@1 | L 2@3 | B 2@2\n"
         "muscle biceps 5: 2 3\n",
         ""},

        // --- Whole kinds
        {"clearGeometryKeepsLinesAndBones",
         [](ZaModel& m) {
             // Lines and bones do not count as geometry here, so they stay with their bodies and
             // in the model.
             m.clearGeometry();
             return true;
         },
         true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 2\n"
         "body 2 rightLeg parent 1 linked 1 children | B 2@2\n"
         "body 3 leftLeg parent 1 linked 1 children | L 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | L 2@3 | B 2@2\n"
         "muscle biceps 5: 2 3\n",
         ""},
        {"clearBonesAndLights",
         [](ZaModel& m) {
             m.clearBones();
             m.clearLights();
             // The lights go but the lighting model stays, and the dump shows neither, so the case
             // checks them itself.
             return m.lights.count() == 0 && m.lightingModels.count() == 1;
         },
         true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 2 | T 1@1~0 | TT 4@1\n"
         "body 2 rightLeg parent 1 linked 1 children | P 1@2~3\n"
         "body 3 leftLeg parent 1 linked 1 children | TP 4@3 | FP 2@3>2 | L 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@2~3 | TP 4@3 | FP 2@3>2 | T 1@1~0 | TT 4@1 | L 2@3\n"
         "muscle biceps 5: 2 3\n",
         ""},

        // --- Body ids
        {"changeBodyIdRepointsEveryReference", [](ZaModel& m) { return m.changeBodyId(2, 9); },
         true,
         "slots 10\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 9 | T 1@1~0 | TT 4@1\n"
         "body 3 leftLeg parent 1 linked 1 children | TP 4@3 | FP 2@3>9 | L 2@3\n"
         "body 9 rightLeg parent 1 linked 1 children | P 1@9~3 | B 2@9\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@9~3 | TP 4@3 | FP 2@3>9 | T 1@1~0 | TT 4@1 | L 2@3 | B 2@9\n"
         "muscle biceps 5: 9 3\n",
         ""},
        {"changeBodyIdOfAParent", [](ZaModel& m) { return m.changeBodyId(m.body(1), 7); }, true,
         "slots 8\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 7\n"
         "body 2 rightLeg parent 7 linked 7 children | P 1@2~3 | B 2@2\n"
         "body 3 leftLeg parent 7 linked 7 children | TP 4@3 | FP 2@3>2 | L 2@3\n"
         "body 7 hips parent 0 linked 0 children 3 2 | T 1@7~0 | TT 4@7\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@2~3 | TP 4@3 | FP 2@3>2 | T 1@7~0 | TT 4@7 | L 2@3 | B 2@2\n"
         "muscle biceps 5: 2 3\n",
         ""},
        {"changeBodyIdAndBackDropsTheGrownSlots",
         [](ZaModel& m) {
             // Id 12 needs slots 0 to 12, hence 13. Changing back must shorten the array to 4
             // again and restore the old order of the children and of every reference, as the dump
             // has to equal the starting one.
             return m.changeBodyId(3, 12) && m.bodies.size() == 13 && m.changeBodyId(12, 3);
         },
         true, nullptr, ""},
        {"changeBodyIdToItsOwnIdChangesNothing", [](ZaModel& m) { return m.changeBodyId(2, 2); },
         true, nullptr, ""},
        {"changeBodyIdRefusals",
         [](ZaModel& m) {
             // This body has an id the model knows but is not in the model. A body passed by
             // pointer must be recognised by its address and not by its id.
             ZaBody stranger;
             stranger.setId(2);
             // The chain runs to its end only while every call refuses, so the eight messages
             // stand for the eight calls in order. A call that went through would make the result
             // true and leave out the messages behind it.
             bool any = m.changeBodyId(2, 3) || m.changeBodyId(2, -1) ||
                        m.changeBodyId(2, 1000001) || m.changeBodyId(2, 0) ||
                        m.changeBodyId(0, 5) || m.changeBodyId(6, 7) ||
                        m.changeBodyId(&stranger, 8) || m.changeBodyId(nullptr, 8);
             return any;
         },
         false, nullptr,
         "Body id 3 is already taken.\n"
         "Invalid body id -1: body ids cannot be negative.\n"
         "Invalid body id 1000001: body ids cannot exceed 1000000.\n"
         "Body id 0 belongs to the reference body.\n"
         "The reference body 0 keeps its id.\n"
         "There is no body with id 6 in the model.\n"
         "The body is not a body of the model.\n"
         "The body is not a body of the model.\n"},
        {"swapBodyIds", [](ZaModel& m) { return m.swapBodyIds(2, 3); }, true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 2 3 | T 1@1~0 | TT 4@1\n"
         "body 2 leftLeg parent 1 linked 1 children | TP 4@2 | FP 2@2>3 | L 2@2\n"
         "body 3 rightLeg parent 1 linked 1 children | P 1@3~2 | B 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@3~2 | TP 4@2 | FP 2@2>3 | T 1@1~0 | TT 4@1 | L 2@2 | B 2@3\n"
         "muscle biceps 5: 3 2\n",
         ""},
        {"swapParentWithChild", [](ZaModel& m) { return m.swapBodyIds(1, 3); }, true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 3\n"
         "body 1 leftLeg parent 3 linked 3 children | TP 4@1 | FP 2@1>2 | L 2@1\n"
         "body 2 rightLeg parent 3 linked 3 children | P 1@2~1 | B 2@2\n"
         "body 3 hips parent 0 linked 0 children 1 2 | T 1@3~0 | TT 4@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@2~1 | TP 4@1 | FP 2@1>2 | T 1@3~0 | TT 4@3 | L 2@1 | B 2@2\n"
         "muscle biceps 5: 2 1\n",
         ""},
        {"swapRefusals",
         [](ZaModel& m) {
             // Both ids are checked: the first call fails on its second id and the others on their
             // first. The reference body can be neither changed nor swapped.
             return m.swapBodyIds(2, 5) || m.swapBodyIds(0, 2) || m.swapBodyIds(-1, 2);
         },
         false, nullptr,
         "There is no body with id 5 in the model.\n"
         "The reference body 0 keeps its id.\n"
         "There is no body with id -1 in the model.\n"},

        // --- Removing bodies
        {"removeBodyLeavesNothingNamingIt", [](ZaModel& m) { return m.removeBody(m.body(2)); },
         true,
         "slots 4\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 3 | T 1@1~0 | TT 4@1\n"
         "body 3 leftLeg parent 1 linked 1 children | TP 4@3 | FP 2@3>1 | L 2@3\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | TP 4@3 | FP 2@3>1 | T 1@1~0 | TT 4@1 | L 2@3\n"
         "muscle biceps 5: 3\n",
         ""},
        {"removeBodyDeletesFlex2EffectsTowardItAndDropsTrailingSlots",
         [](ZaModel& m) { return m.removeBody(m.body(3)); }, true,
         "slots 3\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 1\n"
         "body 1 hips parent 0 linked 0 children 2 | T 1@1~0 | TT 4@1\n"
         "body 2 rightLeg parent 1 linked 1 children | P 1@2 | B 2@2\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@2 | T 1@1~0 | TT 4@1 | B 2@2\n"
         "muscle biceps 5: 2\n",
         "WARNING: Removed invalid vertex effects that were flexing to bodies that do not exist.\n"},
        {"removeBodyHandsItsChildrenToItsParentAfterTheOthers",
         [](ZaModel& m) {
             // Body 0 now has the children 1 and 5. Removing body 1 takes it out of the list and
             // puts its own children, 3 and 2, behind those left, which gives 5 3 2.
             m.createBody(5, 0, "tail", ZtCoordSystem());
             return m.removeBody(m.body(1));
         },
         true,
         "slots 6\n"
         "body 0 ReferenceSystemZero parent -1 linked none children 5 3 2\n"
         "body 2 rightLeg parent 0 linked 0 children | P 1@2~3 | B 2@2\n"
         "body 3 leftLeg parent 0 linked 0 children | TP 4@3 | FP 2@3>2 | L 2@3\n"
         "body 5 tail parent 0 linked 0 children\n"
         "materials 1:skin 2:bone 4:cloth 5:tendon\n"
         "model | P 1@2~3 | TP 4@3 | FP 2@3>2 | L 2@3 | B 2@2\n"
         "muscle biceps 5: 2 3\n",
         ""},
        {"removeBodyRefusals",
         [](ZaModel& m) {
             // It has the id of leftLeg but is a different object. If the id were enough, the
             // wrong body would be removed.
             ZaBody stranger;
             stranger.setId(3);
             return m.removeBody(m.body(0)) || m.removeBody(&stranger) || m.removeBody(nullptr);
         },
         false, nullptr,
         "The reference body 0 cannot be removed.\n"
         "The body is not a body of the model.\n"
         "The body is not a body of the model.\n"},
    };
    for (const EditCase& c : cases) {
        // Every case edits a model of its own, so the cases do not depend on each other or on
        // their order.
        ZaModel model;
        buildEditModel(model);
        // If the builder and the text above no longer agree, every case would fail for the same
        // reason. The ASSERT stops at the first one and leaves a single clear difference.
        ASSERT_EQ(dumpOf(model), kBase);
        EXPECT_EQ(c.edit(model), c.result) << c.name;
        // The dump is compared for refused edits too, so a refusal that had already changed part
        // of the model is caught.
        EXPECT_EQ(dumpOf(model), c.expected ? c.expected : kBase) << c.name;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.name;
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaModelEditTest, TakeMovesElementsOfTheBodyIdOnly) {
    // Polygons of bodies 3, 1, 3, 2 in that order: body 3's first and third
    // go to the output, the second and fourth stay in their order.
    ZaModel model;
    buildEditModel(model);
    // Takes out the one polygon the builder made, so that the four added below are the only ones
    // and their material ids count from 10.
    model.removePolygons(2);
    for (int id : {3, 1, 3, 2}) {
        ZaPolygon p;
        p.bodyId = id;
        // The number of polygons so far makes the id, so the four get 10, 11, 12 and 13. The ids
        // show afterwards which polygon went where and in which order.
        p.materialId = 10 + static_cast<int>(model.polygons.size());
        model.addPolygon(id, p);
    }
    std::vector<ZaPolygon*> out;
    // The pointer is kept from before the take and compared afterwards. It shows that the call
    // does not touch the list of the body.
    ZaPolygon* listed = model.body(3)->polygons[0];
    // The polygons move out of the model and now belong to the caller, who has to reset the list
    // of the body and then delete them.
    model.takePolygons(out, 3);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->materialId, 10);
    EXPECT_EQ(out[1]->materialId, 12);
    ASSERT_EQ(model.polygons.size(), 2u);
    EXPECT_EQ(model.polygons[0]->materialId, 11);
    EXPECT_EQ(model.polygons[1]->materialId, 13);
    // The body still lists what was taken until the caller resets it.
    EXPECT_EQ(model.body(3)->polygons[0], listed);
    // The list is reset before the polygons are deleted, so the body never holds pointers to freed
    // memory.
    model.body(3)->clearPolygons();
    for (ZaPolygon* p : out)
        delete p;

    // Every other kind the same way; a second take finds nothing.
    std::vector<ZaBone*> bones;
    std::vector<ZaTexturedPolygon*> textured;
    std::vector<ZaFlexiblePolygon*> flexible;
    std::vector<ZaTMesh*> meshes;
    std::vector<ZaTexturedTMesh*> texturedMeshes;
    model.takeBones(bones, 2);
    model.takeTexturedPolygons(textured, 3);
    model.takeFlexiblePolygons(flexible, 3);
    model.takeTMeshes(meshes, 1);
    model.takeTexturedTMeshes(texturedMeshes, 1);
    // The vector still holds the mesh of the first call. Its size is checked as 1 below, so the
    // second take neither adds the mesh again nor clears the output.
    model.takeTMeshes(meshes, 1);
    EXPECT_TRUE(bones.size() == 1 && textured.size() == 1 && flexible.size() == 1 &&
                meshes.size() == 1 && texturedMeshes.size() == 1);
    EXPECT_TRUE(model.bones.empty() && model.texturedPolygons.empty() &&
                model.flexiblePolygons.empty() && model.tmeshes.empty() &&
                model.texturedTMeshes.empty());
    // Ids 0 to 3 are all in use in this model, so no slot is null and each can be used without a
    // test. In a model with gaps in its ids this loop would need one.
    for (ZaBody* b : model.bodies) {
        b->clearBones();
        b->clearTexturedPolygons();
        b->clearFlexiblePolygons();
        b->clearTMeshes();
        b->clearTexturedTMeshes();
    }
    for (ZaBone* b : bones)
        delete b;
    delete textured[0];
    delete flexible[0];
    delete meshes[0];
    delete texturedMeshes[0];
}

namespace {

// A shape of two strips in its own frame, placed 5 along x by its matrix;
// the second strip carries fewer flags than corners.
class TwoStrips : public Zt_GeoObj {
public:
    // The first strip has four corners and a flag for each, the third flag being set. The second
    // has three corners but only one flag, so the code that makes meshes has to supply the other
    // two.
    TwoStrips() {
        strips_.resize(2);
        for (ZtPoint p : {ZtPoint(0, 0, 0), ZtPoint(1, 0, 0), ZtPoint(0, 1, 0), ZtPoint(1, 1, 0)})
            strips_.items[0].vertices.append(p);
        for (int f : {0, 0, 1, 0})
            strips_.items[0].swapFlags.append(f);
        for (ZtPoint p : {ZtPoint(0, 0, 1), ZtPoint(0, 1, 1), ZtPoint(1, 0, 1)})
            strips_.items[1].vertices.append(p);
        strips_.items[1].swapFlags.append(1);
        matrix.setTranslation(ZtPoint(5, 0, 0));
    }
    // Returns a reference to the member, which is valid only while the shape lives. The corners
    // are in the frame of the shape and the matrix has not been applied to them.
    const ZtArray<ZtTMeshData>& tmeshData() const override { return strips_; }

private:
    ZtDArray<ZtTMeshData> strips_;
};

}  // namespace

TEST_F(ZaModelEditTest, ShapesBecomeTriangleMeshesOfTheBody) {
    ZaModel model;
    buildEditModel(model);
    TwoStrips shape;
    // Each strip becomes a mesh of its own, in the order of the strips, with the body id and the
    // material id given in the call.
    ASSERT_TRUE(model.addShapeToBody(2, 4, shape));
    ZaBody* b = model.body(2);
    ASSERT_EQ(b->tmeshes.count(), 2);
    const ZaTMesh& first = *b->tmeshes[0];
    const ZaTMesh& second = *b->tmeshes[1];
    EXPECT_EQ(first.bodyId, 2);
    EXPECT_EQ(first.materialId, 4);
    ASSERT_EQ(first.vertices.count, 4);
    // The corner is (1, 1, 0) in the shape, and its matrix moves it by 5 along x to (6, 1, 0). The
    // cast compares the position alone, without the effects a mesh vertex can carry.
    EXPECT_EQ(static_cast<const ZtPoint&>(first.vertices.items[3]), ZtPoint(6, 1, 0));
    EXPECT_EQ(first.vertices.items[3].effects.count(), 0);
    ASSERT_EQ(first.swapFlags.count, 4);
    EXPECT_EQ(first.swapFlags.items[2], 1);
    // One flag came with three corners. The given flag stays first and the others are filled with
    // 0, so there is always one flag for each corner.
    ASSERT_EQ(second.swapFlags.count, 3);
    EXPECT_EQ(second.swapFlags.items[0], 1);
    EXPECT_EQ(second.swapFlags.items[2], 0);
    // The list of the model and the list of the body hold the same object and not two copies.
    EXPECT_EQ(model.tmeshes.back(), &second);
    EXPECT_EQ(b->tmeshes.capacity(), 2);  // compacted

    EXPECT_FALSE(model.addShapeToBody(8, 4, shape));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "There is no body with id 8 in the model.\n");
    ZtGlobalErrorState.clear();

    // A body made with a shape; a refused body gets no meshes.
    ZaBody* made = model.createBodyWithShape(6, 2, "foot", translation(0, -5, 0), 1, shape);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), model.body(2));
    EXPECT_EQ(made->tmeshes.count(), 2);
    EXPECT_EQ(made->tmeshes[1]->bodyId, 6);
    // The count is taken after the good call. The next call asks for id 6 again and is refused,
    // and the count must not move, so no mesh may be made before the body is accepted.
    size_t meshes = model.tmeshes.size();
    EXPECT_EQ(model.createBodyWithShape(6, 2, "again", ZtCoordSystem(), 1, shape), nullptr);
    EXPECT_EQ(model.tmeshes.size(), meshes);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Duplicate body id 6.\n");
}

// With renumbering, the materials left over take 1, 2, 3 in list order once something was removed.
// From 1, 2, 3 with 2 unused, material 3 gets id 2 and the lines using it follow. From 5, 2, 7, 9
// with 7 unused come 1, 2, 3. If nothing is unused, no id changes: 1, 4, 9 stays as it is.
TEST_F(ZaModelEditTest, RemoveMaterialsNotInUseTable) {
    // Materials by id in list order, the element kinds using each, and the
    // ids afterwards with the elements' material ids (in the model's order:
    // polygons, lines, muscles).
    struct Case {
        const char* name;
        // The order is part of the case, since new ids are given by place in the list. The same id
        // may occur twice: with 4, 4, 2, 9 the two become 1 and 2, and elements that used 4 go
        // with the first.
        std::vector<int> ids;
        std::vector<int> polygonMaterials, lineMaterials, muscleMaterials;
        bool renumber;
        const char* materialsAfter;
        const char* elementsAfter;
    };
    const Case cases[] = {
        {"unusedGoesAndTheRestClose", {1, 2, 3}, {1}, {3}, {}, true, "1:m1 2:m3", "1 | 2 |"},
        {"withoutRenumbering", {1, 2, 3}, {1}, {3}, {}, false, "1:m1 3:m3", "1 | 3 |"},
        {"allInUseKeepsTheGaps", {1, 4, 9}, {9, 1}, {4}, {}, true, "1:m1 4:m4 9:m9", "9 1 | 4 |"},
        {"musclesCount", {2, 5, 7}, {}, {}, {7, 5}, true, "1:m5 2:m7", "| | 2 1"},
        // Falling ids: 3 cannot take 1, nor 6 take 3, while another material
        // has that id, so no two materials end with one id.
        {"fallingIdsNeverMerge",
         {3, 1, 8, 6},
         {3, 1},
         {6},
         {},
         true,
         "3:m3 1:m1 6:m6",
         "3 1 | 6 |"},
        {"fallingIdsCloseWhereFree",
         {5, 2, 7, 9},
         {5, 2},
         {9},
         {},
         true,
         "1:m5 2:m2 3:m9",
         "1 2 | 3 |"},
        {"duplicateIdsFollowTheFirst",
         {4, 4, 2, 9},
         {4},
         {9},
         {},
         true,
         "1:m4 2:m4 3:m9",
         "1 | 3 |"},
    };
    for (const Case& c : cases) {
        ZaModel model;
        // The elements below are all put on body 0, so the reference body is the only one these
        // models need.
        model.addReferenceBody();
        // The name keeps the old id, so "2:m3" in a result reads as the material that had id 3 and
        // now has 2.
        for (int id : c.ids)
            model.addMaterial(material(id, ("m" + std::to_string(id)).c_str()));
        for (int m : c.polygonMaterials) {
            ZaPolygon p;
            p.bodyId = 0;
            p.materialId = m;
            model.addPolygon(0, p);
        }
        for (int m : c.lineMaterials) {
            ZaLine l;
            l.bodyId = 0;
            l.materialId = m;
            model.addLine(0, l);
        }
        for (int m : c.muscleMaterials) {
            // The muscle is put straight into the model's list, as only its material id matters
            // here. A material used by nothing but a muscle must still count as in use.
            model.muscles.push_back(new ZaMuscle);
            model.muscles.back()->materialId = m;
        }
        model.removeMaterialsNotInUse(c.renumber);
        std::string materials, elements;
        for (ZaMaterial*& m : model.materials.items())
            materials +=
                (materials.empty() ? "" : " ") + std::to_string(m->id) + ":" + m->name.chars();
        for (ZaPolygon* p : model.polygons)
            elements += std::to_string(p->materialId) + " ";
        elements += "|";
        for (ZaLine* l : model.lines)
            elements += " " + std::to_string(l->materialId);
        elements += " |";
        for (ZaMuscle* m : model.muscles)
            elements += " " + std::to_string(m->materialId);
        EXPECT_EQ(materials, c.materialsAfter) << c.name;
        EXPECT_EQ(elements, c.elementsAfter) << c.name;
    }
    // The error state was not cleared between the cases, so this one check covers them all.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(ZaModelEditTest, RemoveSliderGroupTakesTheFirstOfTheName) {
    ZaModel model;
    ZtList<ZaMDSliderGroup*> groups;
    ZaMDSliderGroup face, hands, face2;
    face.name = "face";
    hands.name = "hands";
    face2.name = "face";
    ZtDArray<ZtStr> sliders;
    // Only the second group named "face" has a slider, and this tells it apart from the first once
    // one of them is removed.
    sliders.append("second");
    face2.setSliders(sliders);
    // The null entry is there on purpose. The search by name has to step over it, and it must be
    // kept in its place.
    groups.append(&face).append(nullptr).append(&hands).append(&face2);
    model.replaceSliderGroups(groups);
    model.removeSliderGroup("nobody");
    // A null name must match nothing, neither the null entry nor any group. The count of 4 below
    // includes the null entry.
    model.removeSliderGroup(ZtStr());
    EXPECT_EQ(model.sliderGroups.count(), 4);
    // Only the first "face" goes. What is left is the null entry, "hands" and the second "face",
    // so the null entry moves up to index 0.
    model.removeSliderGroup("face");
    ASSERT_EQ(model.sliderGroups.count(), 3);
    EXPECT_EQ(*model.sliderGroups[0], nullptr);
    // Finding the slider at position 0 proves that the group left is the second "face", as the
    // first has no sliders.
    EXPECT_EQ(model.sliderGroupByName("face")->findSlider("second"), 0);
    model.removeSliderGroup("face");
    model.removeSliderGroup("hands");
    ASSERT_EQ(model.sliderGroups.count(), 1);
    // After the three groups are gone the null entry is all that remains, so removing groups does
    // not tidy it away.
    EXPECT_EQ(*model.sliderGroups[0], nullptr);
}
