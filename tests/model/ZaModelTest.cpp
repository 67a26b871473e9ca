// The body-level model on a small model built by hand (the reference body,
// three bodies, materials, a light and a lighting model, every element
// kind, a muscle): adding with copies, look-ups, collections, linking and
// its child order, the sub-tree helpers, removal of single polygons through
// both element indexers, and the refusals of ids, places and parent loops.
#include "model/ZaModel.h"

#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using vtest::buildSmallModel;
using vtest::childIds;
using vtest::corners;
using vtest::material;
using vtest::messagesOf;
using vtest::translation;

using ZaModelTest = vtest::ModelTest;

// Joins the ids with nothing between them, so "1245" stands for 1, 2, 4 and 5. The result reads
// clearly only while every id has one digit: a 12 would look like a 1 and a 2.
std::string idsOf(const ZtList<ZaMaterial*>& list) {
    std::string s;
    for (ZaMaterial*& m : list.items())
        s += std::to_string(m->id);
    return s;
}

// An indexer that records the protocol calls of a search indexer.
class RecordingIndexer : public ZaElementIndexer<ZaPolygon> {
public:
    // The wrapped indexer does the real search; the log added around it lets a test check the
    // answers and the order of the calls together.
    explicit RecordingIndexer(const std::vector<ZaPolygon*>& list) : search(list) {}
    int indexOf(const ZaPolygon* p) override {
        int i = search.indexOf(p);
        log += "indexOf=" + std::to_string(i) + ' ';
        return i;
    }
    // Only logged, and not passed on to the wrapped search.
    void remove(const ZaPolygon*) override { log += "remove "; }
    // The polygon is logged by its material id, so the test has to give its polygons different
    // materials for the log to tell which one moved.
    void setIndex(const ZaPolygon* p, int i) override {
        log += "setIndex(" + std::to_string(p->materialId) + "," + std::to_string(i) + ") ";
    }
    ZaElementSearchIndexer<ZaPolygon> search;
    std::string log;
};

}  // namespace

// After clear() the bodies, materials, polygons and muscles are gone, while the version, the units
// and the normals flag keep the values set before it.
TEST_F(ZaModelTest, NewModelAndClear) {
    ZaModel model;
    EXPECT_EQ(model.magic, ZaModel::kMagic);
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.numBodies(), 0);
    EXPECT_EQ(model.maxMaterialId(), 0);
    // Material ids are handed out from 1, so a model without materials has a maximum of 0 and a
    // next id of 1.
    EXPECT_EQ(model.nextFreeMaterialId(), 1);
    EXPECT_EQ(model.bodyByName("hips"), nullptr);
    EXPECT_EQ(model.bodyByName(nullptr), nullptr);
    EXPECT_EQ(model.lengthUnits, "INCHES");
    EXPECT_EQ(model.angleUnits, "RADIANS");
    EXPECT_EQ(model.lengthScale, 1);
    EXPECT_EQ(model.angleScale, 1);
    EXPECT_TRUE(model.combineVertexNormals);

    buildSmallModel(model);
    model.version = 1.3f;
    // The flag and the length units are moved away from the defaults checked above; otherwise a
    // clear() that reset them would go unnoticed.
    model.combineVertexNormals = false;
    model.lengthUnits = "FEET";
    // The small model holds the reference body and three more; numBodies() leaves the reference
    // body out.
    EXPECT_EQ(model.numBodies(), 3);
    model.clear();
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.materials.count(), 0);
    EXPECT_TRUE(model.polygons.empty());
    EXPECT_TRUE(model.muscles.empty());
    EXPECT_EQ(model.version, 1.3f);
    EXPECT_FALSE(model.combineVertexNormals);
    EXPECT_EQ(model.lengthUnits, "FEET");
}

// The next free id is the lowest positive id not taken, not the maximum plus one: ids 1, 2 and 4
// have the maximum 4 but give 3. Ids of zero and below change neither answer, so {0, -3} gives 0
// and 1 just as an empty model does.
TEST_F(ZaModelTest, NextFreeMaterialIdTable) {
    struct Case {
        std::vector<int> ids;
        int maxId;
        int next;
    };
    // A repeated id must not upset the search for a gap ({2, 2, 1} gives 3), and one huge id must
    // not push the answer up ({1, 1000000000} gives 2).
    const Case cases[] = {
        {{1, 2, 4}, 4, 3}, {{1, 2, 3}, 3, 4}, {{5}, 5, 1},       {{0, -3}, 0, 1},
        {{}, 0, 1},        {{2, 2, 1}, 2, 3}, {{1, 1000000000}, 1000000000, 2},
    };
    for (const Case& c : cases) {
        ZaModel model;
        for (int id : c.ids)
            model.addMaterial(material(id, "m"));
        EXPECT_EQ(model.maxMaterialId(), c.maxId);
        EXPECT_EQ(model.nextFreeMaterialId(), c.next);
    }
}

// The array of bodies is indexed by body id, so its size is the highest id plus one and unused ids
// hold null: id 2 makes three slots and id 10 makes eleven.
TEST_F(ZaModelTest, AddBodyGrowsLinksAndRefusesBadIds) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(2, 0, "a", ZtCoordSystem());
    ASSERT_EQ(model.bodies.size(), 3u);
    ZaBody* ten = model.createBody(10, 2, "ten", ZtCoordSystem());
    ASSERT_EQ(model.bodies.size(), 11u);
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(model.bodies[static_cast<size_t>(i)], nullptr);
    // When the parent is already stored, createBody() sets both directions of the link at once,
    // without waiting for linkBodies().
    EXPECT_EQ(ten->parent(), model.body(2));
    EXPECT_EQ(childIds(model.body(2)), "10");
    // A parent not stored yet, or beyond the array: no parent.
    EXPECT_EQ(model.createBody(4, 50, "far", ZtCoordSystem())->parent(), nullptr);
    // Slot 7 exists among the eleven but is null, whereas the 50 above lies past the end; both
    // leave the new body without a parent.
    EXPECT_EQ(model.createBody(5, 7, "later", ZtCoordSystem())->parent(), nullptr);
    EXPECT_EQ(model.createBody(6, -1, "root", ZtCoordSystem())->parent(), nullptr);
    EXPECT_EQ(model.body(0)->parentId(), -1);
    EXPECT_EQ(model.body(0)->parent(), nullptr);
    EXPECT_EQ(model.body(0)->name(), "ReferenceSystemZero");
    EXPECT_EQ(model.body(0)->coordSystem(), ZtCoordSystem());
    // Bodies 2, 10, 4, 5 and 6 make five; the reference body and the null slots do not count.
    EXPECT_EQ(model.numBodies(), 5);
    // A parent that cannot be found is not an error while bodies are still being added, as it may
    // come later. It is linkBodies() that reports it.
    EXPECT_EQ(ZtGlobalErrorState.hasMessages(), false);

    struct Case {
        int id;
        const char* messages;
    };
    // Free ids from 0 to 1000000 are accepted. The upper limit also bounds the array, which grows
    // to fit the id: without it a single huge id would ask for a huge array.
    const Case cases[] = {
        {-1, "Invalid body id -1: body ids cannot be negative.\n"},
        {1000001, "Invalid body id 1000001: body ids cannot exceed 1000000.\n"},
        {0, "Duplicate body id 0.\n"},
        {10, "Duplicate body id 10.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.createBody(c.id, 0, "bad", ZtCoordSystem()), nullptr) << c.id;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.id;
        // Messages pile up in the global state, so it is emptied here and the next case compares
        // its own message alone.
        ZtGlobalErrorState.clear();
    }
    // A refused id must leave no trace: the array has not grown, and the first body 10 still
    // stands with its name.
    EXPECT_EQ(model.bodies.size(), 11u);
    EXPECT_EQ(model.body(10), ten);
    EXPECT_EQ(model.body(10)->name(), "ten");
    // Body 2 is the only child. The refused bodies named parent 0 too but were not attached, nor
    // were 4, 5 and 6, whose parents could not be used.
    EXPECT_EQ(childIds(model.body(0)), "2");
}

// The first argument picks the body whose list gets the copy. The element's own bodyId plays no
// part in that choice and is stored as it is, here a 5 in the list of body 2.
TEST_F(ZaModelTest, AddsStoreCopiesListedByTheChosenBody) {
    ZaModel model;
    buildSmallModel(model);
    ZaPolygon p;
    p.bodyId = 5;
    p.setVertices(corners({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    ZaPolygon* copy = model.addPolygon(2, p);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &p);
    EXPECT_EQ(copy->bodyId, 5);
    // One copy is shared by two lists, the body's and the model's. It stands at place 1 because
    // the small model already gave body 2 a polygon.
    EXPECT_EQ(model.body(2)->polygons[1], copy);
    EXPECT_EQ(model.polygons.back(), copy);

    // A body id that names no body is refused, and nothing is stored.
    size_t before = model.polygons.size();
    EXPECT_EQ(model.addPolygon(7, p), nullptr);
    EXPECT_EQ(model.addPolygon(-1, p), nullptr);
    EXPECT_EQ(model.addLine(99, ZaLine()), nullptr);
    ZaBone bone;
    bone.bodyId = 9;
    // addBone() takes no body argument and goes by the bone's own bodyId, so the 9 set above is
    // what gets refused.
    EXPECT_EQ(model.addBone(bone), nullptr);
    EXPECT_EQ(
        messagesOf(ZtGlobalErrorState),
        "There is no body with id 7 in the model.\nThere is no body with id -1 in the model.\n"
        "There is no body with id 99 in the model.\nThere is no body with id 9 in the model.\n");
    EXPECT_EQ(model.polygons.size(), before);
    // The small model has one bone and one line; the refused adds must not have raised either
    // count.
    EXPECT_TRUE(model.bones.size() == 1 && model.lines.size() == 1);

    // The material copy is the model's own.
    ZaMaterial m = material(9, "new");
    ZaMaterial* stored = model.addMaterial(m);
    EXPECT_NE(stored, &m);
    EXPECT_EQ(model.materialById(9), stored);
}

TEST_F(ZaModelTest, LookUpsAndCollections) {
    ZaModel model;
    buildSmallModel(model);
    EXPECT_EQ(model.bodyByName("leftLeg"), model.body(3));
    EXPECT_EQ(model.bodyByName("ReferenceSystemZero"), model.body(0));
    EXPECT_EQ(model.bodyByName("nobody"), nullptr);
    EXPECT_EQ(model.materialByName("cloth")->id, 4);
    EXPECT_EQ(model.materialById(3), nullptr);
    // The small model uses the material ids 1, 2, 4 and 5, so 3 is the first gap.
    EXPECT_EQ(model.nextFreeMaterialId(), 3);
    ZaMaterial same = material(77, "other name");
    // Materials are compared without their id and name: 77 with another name still matches
    // material 1, whichever way the flag is set. One more attribute, added below, ends the match,
    // and 0 means that none was found.
    EXPECT_EQ(model.findEqualMaterialId(same, false), 1);
    EXPECT_EQ(model.findEqualMaterialId(same, true), 1);
    same.addDiffuseAttr();
    EXPECT_EQ(model.findEqualMaterialId(same, false), 0);
    EXPECT_EQ(model.lights.count(), 1);
    EXPECT_EQ(model.lightingModels.count(), 1);

    ZtList<ZtStr> textures;
    model.collectTextureFileNames(textures);
    ASSERT_EQ(textures.count(), 1);
    EXPECT_EQ(*textures[0], "tex/cloth.tif");

    std::set<ZtStr> names;
    model.collectBodyNames(names);
    std::string joined;
    for (const ZtStr& n : names)
        joined += std::string(n.chars()) + ' ';
    // The set sorts the names, and the reference body's name is left out.
    EXPECT_EQ(joined, "hips leftLeg rightLeg ");

    ZtList<ZaBody*> leaves;
    model.leafBodies(leaves);
    ASSERT_EQ(leaves.count(), 2);
    // Bodies 2 and 3 have no children; the hips and the reference body do, so they are not leaves.
    EXPECT_EQ((*leaves[0])->id(), 3);   // children in the order added
    EXPECT_EQ((*leaves[1])->id(), 2);

    // 3 + 4 + 4 + 3 + 2 corners; the flexible polygon does not count.
    EXPECT_EQ(model.vertexCount(), 16);

    ZtList<ZaMaterial*> inUse, notInUse;
    model.splitMaterialsByUse(inUse, notInUse);
    // The two lists split the model's materials between them: with 1, 2, 4 and 5 all in use, the
    // other one stays empty until material 6 is added below.
    EXPECT_EQ(idsOf(inUse), "1245");
    EXPECT_EQ(idsOf(notInUse), "");
    model.addMaterial(material(6, "unused"));
    ZtList<ZaMaterial*> unused;
    model.materialsNotInUse(unused);
    EXPECT_EQ(idsOf(unused), "6");
    ZtList<ZaMaterial*> used;
    model.materialsInUse(used);
    EXPECT_EQ(idsOf(used), "1245");

    struct Case {
        int body;
        const char* ids;
    };
    // A material may be listed for several bodies, as 1 is for bodies 1 and 2. Material 5 appears
    // for none of the four although the model-wide list has it, so the lists by body do not add up
    // to that one.
    const Case cases[] = {{0, ""}, {1, "14"}, {2, "12"}, {3, "24"}};
    for (const Case& c : cases) {
        ZtList<ZaMaterial*> byBody;
        model.materialsInUseByBody(byBody, c.body);
        EXPECT_EQ(idsOf(byBody), c.ids) << c.body;
    }
    ZtList<ZaMaterial*> none;
    // An unknown body is reported and leaves the list empty.
    model.materialsInUseByBody(none, 8);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "There is no body with id 8 in the model.\n");

    // With only flexible polygons and bones there are no counted corners.
    ZaModel bare;
    bare.addReferenceBody();
    bare.flexiblePolygons.push_back(new ZaFlexiblePolygon);
    bare.flexiblePolygons.back()->vertices.resize(5);
    bare.addBone(ZaBone());
    EXPECT_EQ(bare.vertexCount(), 0);
}

// createBody() lists children in the order they were added (3, then 2), while linkBodies()
// rebuilds the lists in id order. Code that relies on the order of children gets a different one
// before and after linking.
TEST_F(ZaModelTest, LinkBodiesOrdersChildrenByIdAndCompacts) {
    ZaModel model;
    buildSmallModel(model);
    EXPECT_EQ(childIds(model.body(1)), "32");
    // A list that grew by adding has spare room; linkBodies() trims it to its count, so one
    // polygon leaves a capacity of 1 and an empty list a capacity of 0.
    EXPECT_GT(model.body(2)->polygons.capacity(), 1);
    ASSERT_TRUE(model.linkBodies());
    EXPECT_EQ(childIds(model.body(0)), "1");
    EXPECT_EQ(childIds(model.body(1)), "23");
    EXPECT_EQ(model.body(3)->parent(), model.body(1));
    EXPECT_EQ(model.body(2)->polygons.capacity(), 1);
    EXPECT_EQ(model.body(3)->lines.capacity(), 1);
    EXPECT_EQ(model.body(0)->polygons.capacity(), 0);
    // Linking again changes nothing.
    ASSERT_TRUE(model.linkBodies());
    EXPECT_EQ(childIds(model.body(1)), "23");
}

TEST_F(ZaModelTest, LinkBodiesRefusesMissingParentsAndLoops) {
    // Bodies whose parents name nothing, or loop (4 -> 5 -> 6 -> 4, and 7
    // hanging from the loop), are reported; no walk over them hangs.
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "a", ZtCoordSystem());
    model.createBody(2, 9, "orphan", ZtCoordSystem());
    model.createBody(3, 3, "self", ZtCoordSystem());
    // Body 6 does not exist yet when body 4 names it, so the loop is not visible while adding and
    // only shows when linkBodies() goes through the parent ids.
    model.createBody(4, 6, "x", ZtCoordSystem());
    model.createBody(5, 4, "y", ZtCoordSystem());
    model.createBody(6, 5, "z", ZtCoordSystem());
    model.createBody(7, 5, "tail", ZtCoordSystem());
    // One bad body does not stop the linking: all three faults are reported in a single call, and
    // the sound links are still made.
    EXPECT_FALSE(model.linkBodies());
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Body 2 names the parent id 9, which is not a body of the model.\n"
              "Body 3 is its own ancestor: the parent ids of the model's bodies form a loop.\n"
              "Body 4 is its own ancestor: the parent ids of the model's bodies form a loop.\n");
    EXPECT_EQ(model.body(2)->parent(), nullptr);
    EXPECT_EQ(model.body(3)->parent(), nullptr);
    // The loop is cut once: 4's walk went 4, 6, 5 and 5 lost its parent.
    EXPECT_EQ(model.body(5)->parent(), nullptr);
    EXPECT_EQ(model.body(4)->parent(), model.body(6));
    EXPECT_EQ(model.body(6)->parent(), model.body(5));
    // With 5 cut loose as a root, 6 and 7 hang from it and 4 hangs from 6. Body 7 was never part
    // of the loop, so it gets no message and keeps its parent.
    EXPECT_EQ(childIds(model.body(5)), "67");
    // The length counts the body itself: 4, 6 and 5 make 3.
    EXPECT_EQ(ZaAncestorChainLength(model.body(4)), 3);

    ZtList<ZaBody*> leaves;
    model.leafBodies(leaves);
    // The search for leaves starts at the reference body and so finds body 1 alone. Bodies 2 and 3
    // have no children either, but they are not connected to it.
    EXPECT_EQ(leaves.count(), 1);
    std::set<int> ids, materials;
    int maxId = -1;
    model.body(5)->collectSubtreeIds(ids, maxId, materials);
    EXPECT_EQ(ids, (std::set<int>{4, 5, 6, 7}));
    EXPECT_EQ(maxId, 7);
}

TEST_F(ZaModelTest, SubtreeHelpers) {
    ZaModel model;
    buildSmallModel(model);
    ASSERT_TRUE(model.linkBodies());

    std::set<int> ids, materials;
    int maxId = -1;
    // The walk takes in the starting body as well as its descendants. The caller supplies the sets
    // and a maximum that starts below any valid id.
    model.body(1)->collectSubtreeIds(ids, maxId, materials);
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(maxId, 3);
    // Lines and flexible polygons are not looked at (the line's material 2
    // comes in through the bone).
    EXPECT_EQ(materials, (std::set<int>{1, 2, 4}));

    // The mesh's flex2 effect naming body 0 goes; the polygon's naming 3 stays.
    EXPECT_TRUE(model.body(1)->removeFlex2EffectsOutside(ids));
    EXPECT_EQ(model.tmeshes[0]->vertices.items[3].effects.count(), 0);
    EXPECT_EQ(model.polygons[0]->vertices.items[1].effects.count(), 1);
    // The return value tells whether anything was removed, so a second call with the same ids
    // gives false.
    EXPECT_FALSE(model.body(1)->removeFlex2EffectsOutside(ids));
    // With only body 2 in the set, the effect naming body 3 is now outside and goes, while the
    // effect on corner 0 survives.
    EXPECT_TRUE(model.body(2)->removeFlex2EffectsOutside({2}));
    EXPECT_EQ(model.polygons[0]->vertices.items[1].effects.count(), 0);
    EXPECT_EQ(model.polygons[0]->vertices.items[0].effects.count(), 1);

    std::vector<ZaBody*> to(5, nullptr);
    ZaBody* hips = model.body(1);
    // The bodies themselves are moved, not copied: each pointer goes to the slot of its id in the
    // target and leaves null behind. The target has five slots, enough for the highest id, 3. Body
    // 0 is outside the tree and stays.
    ZaMoveBodyTree(model.bodies, to, hips);
    EXPECT_EQ(model.body(1), nullptr);
    EXPECT_EQ(model.body(3), nullptr);
    EXPECT_EQ(to[1], hips);
    EXPECT_EQ(to[3]->name(), "leftLeg");
    EXPECT_NE(model.body(0), nullptr);
    // Puts the bodies back in their old slots, so the model is whole again.
    ZaMoveBodyTree(to, model.bodies, hips);
    EXPECT_EQ(model.body(2)->name(), "rightLeg");
}

TEST_F(ZaModelTest, AccumulatedBodyTransform) {
    ZaModel model;
    model.addReferenceBody();
    ZtCoordSystem turned;   // 90 degrees about z, at y 10
    // Each group of four is one axis, and the last group is the position: X points along Y, Y
    // along -X, and the origin is at (0, 10, 0).
    const float s[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1};
    for (int i = 0; i < 16; ++i)
        turned.s[i] = s[i];
    model.createBody(1, 0, "hips", turned);
    model.createBody(2, 1, "leg", translation(1, 0, 0));

    ZtCoordSystem m;
    // The walk goes from the body up through its parents. The leg's (1, 0, 0) is turned by the
    // hips to (0, 1, 0) and then moved by 10, which gives (0, 11, 0).
    ZaAccumulateBodyTransform(m, model.body(2));
    EXPECT_EQ(m.translation(), ZtPoint(0, 11, 0));
    EXPECT_EQ(m.s[4], -1);
    ZtCoordSystem identity;
    ZaAccumulateBodyTransform(identity, model.body(0));
    EXPECT_EQ(identity, ZtCoordSystem());

    // A parent loop ends the walk after each body was applied once.
    model.body(1)->setParent(model.body(2));
    ZtCoordSystem looped;
    ZaAccumulateBodyTransform(looped, model.body(2));
    EXPECT_EQ(looped.translation(), ZtPoint(0, 11, 0));
}

TEST_F(ZaModelTest, RemovingPolygonsThroughTheIndexers) {
    ZaModel model;
    buildSmallModel(model);
    // Body 2 lists polygons with materials 1, 10, 11, 12; the model's list
    // holds them in that order.
    for (int m = 10; m <= 12; ++m) {
        ZaPolygon p;
        p.bodyId = 2;
        p.materialId = m;
        model.addPolygon(2, p);
    }
    RecordingIndexer recorder(model.polygons);
    // Place 1 is the polygon with material 10. The indexer is asked for its place in the model's
    // list, told to forget it, and then told that the last polygon (12) now stands at 1.
    ASSERT_TRUE(model.removePolygon(2, 1, recorder));
    EXPECT_EQ(recorder.log, "indexOf=1 remove setIndex(12,1) ");
    std::string order;
    for (ZaPolygon* p : model.polygons)
        order += std::to_string(p->materialId) + ' ';
    // The gap is filled by the last element instead of shifting the rest, so removal does not keep
    // the order; the body's own list is treated the same way.
    EXPECT_EQ(order, "1 12 11 ");
    EXPECT_EQ(model.body(2)->polygons[1]->materialId, 12);

    // The model's last polygon moves nowhere.
    recorder.log.clear();
    int last = model.body(2)->polygons.indexOf(model.polygons.back());
    ASSERT_TRUE(model.removePolygon(2, last, recorder));
    EXPECT_EQ(recorder.log, "indexOf=2 remove ");

    // A map indexer keeps every place: after p goes, r stands where p was.
    ZaElementMapIndexer<ZaPolygon> map(model.polygons);
    ZaPolygon* p = model.polygons[0];
    ZaPolygon* r = model.polygons[1];
    ASSERT_TRUE(model.removePolygon(2, model.body(2)->polygons.indexOf(p), map));
    EXPECT_EQ(map.indexOf(r), 0);
    EXPECT_EQ(map.indexOf(p), -1);
    ASSERT_TRUE(model.removePolygon(2, 0));
    EXPECT_TRUE(model.polygons.empty());
    EXPECT_EQ(model.body(2)->polygons.count(), 0);

    // Textured polygons the same way, without an indexer.
    ASSERT_TRUE(model.removeTexturedPolygon(3, 0));
    EXPECT_TRUE(model.texturedPolygons.empty());

    // A body, place or element that does not exist changes nothing.
    ZaPolygon q;
    q.bodyId = 1;
    model.addPolygon(1, q);
    ZaElementMapIndexer<ZaPolygon> stale;
    EXPECT_FALSE(model.removePolygon(9, 0));
    EXPECT_FALSE(model.removePolygon(1, 1));
    EXPECT_FALSE(model.removePolygon(1, -1));
    // The empty map does not know the polygon. That is found out before either list is touched, as
    // the counts below show.
    EXPECT_FALSE(model.removePolygon(1, 0, stale));
    EXPECT_FALSE(model.removeTexturedPolygon(3, 0));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "There is no body with id 9 in the model.\n"
              "Body 1 lists no element at place 1.\n"
              "Body 1 lists no element at place -1.\n"
              "An element of body 1 is missing from the model's list.\n"
              "Body 3 lists no element at place 0.\n");
    EXPECT_EQ(model.polygons.size(), 1u);
    EXPECT_EQ(model.body(1)->polygons.count(), 1);

    ZaElementSearchIndexer<ZaPolygon> search(model.polygons);
    // Elements are matched by address: the model holds a copy of q, so q itself is not found.
    EXPECT_EQ(search.indexOf(&q), -1);
    std::vector<ZaPolygon*> twice = {&q, &q};
    // With the same pointer listed twice, the first place is returned.
    EXPECT_EQ(ZaElementSearchIndexer<ZaPolygon>(twice).indexOf(&q), 0);
    EXPECT_EQ(ZaElementSearchIndexer<ZaPolygon>(std::vector<ZaPolygon*>()).indexOf(&q), -1);
}

TEST_F(ZaModelTest, SliderGroups) {
    ZaMDSliderGroup face, hands;
    face.name = "face";
    ZtDArray<ZtStr> sliders;
    sliders.append("smile");
    face.setSliders(sliders);
    hands.name = "hands";
    ZtDArray<ZaMDSliderGroup*> array;
    array.append(&face);
    array.append(nullptr);
    array.append(&hands);

    ZaModel model;
    model.setSliderGroups(array);
    // setSliderGroups() skips the null entry in the array and stores two copies.
    ASSERT_EQ(model.sliderGroups.count(), 2);
    ZaMDSliderGroup* copy = model.sliderGroupByName("face");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &face);
    EXPECT_EQ(copy->findSlider("smile"), 0);
    EXPECT_EQ(model.sliderGroupByName(ZtStr()), nullptr);

    ZtList<ZaMDSliderGroup*> list;
    list.append(&hands);
    model.addSliderGroups(list);
    EXPECT_EQ(model.sliderGroups.count(), 3);
    list.append(nullptr);
    model.replaceSliderGroups(list);
    ASSERT_EQ(model.sliderGroups.count(), 2);
    // Unlike setSliderGroups(), replaceSliderGroups() keeps a null entry in its place. Looking for
    // "face" below has to get past that null without following it.
    EXPECT_EQ(*model.sliderGroups[1], nullptr);
    EXPECT_EQ(model.sliderGroupByName("face"), nullptr);
    EXPECT_NE(model.sliderGroupByName("hands"), nullptr);
}
