// Skeleton matching on the humanoid built in code (two copies, one with
// renamed bodies) and on small hand-built trees: twins told apart by name,
// translations off by 0.002 with and without free translations, trees that
// differ below undriven bodies, body maps and their extras, a body matched
// twice, a wide tree of alike bodies; the topmost driven bodies; sysvar
// weights from sub-tree masses, and those masses from corners and bones.
#include "model/ZaSkeletonMatch.h"

#include "model/ZaLine.h"
#include "model/ZaModel.h"
#include "model/ZaSysVarWeights.h"
#include "tests/model/HumanoidBodyModel.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using ZaSkeletonMatchTest = vtest::ModelTest;

using vtest::translation;

// Builds pairs of body trees and checks whether ZaMatchSkeletons accepts them and which names it
// pairs, then how sysvars are weighted by the masses of the bodies they drive. build makes small
// trees and drive adds body maps to the mapping handed over with each model; pairsOf turns the
// resulting name map into one string. The weight tests share addTurnAndCombination. They go either
// from a given mass list through accumulateSubtree to ZaAddSysVarWeights, or straight from a
// model's geometry through ZaSysVarWeights.
std::string pairsOf(const std::map<ZtStr, ZtStr>& names) {
    std::string s;
    // The map iterates in order of the first name, so the string does not depend on the order in
    // which bodies were matched.
    for (const auto& p : names)
        s += std::string(p.first.chars()) + "=" + p.second.chars() + " ";
    return s;
}

// A body map rotating about Z by the sysvar, translating along X by
// another when translationId is not 0.
void drive(ZaMappingWithBodySet& m, int bodyId, int sysVarId, int translationId = 0) {
    ZaExtBodyMap map;
    map.bodyId = bodyId;
    // Id 0 means no sysvar, so it can stand for no translation. When present, the translation
    // comes before the rotation in the body map.
    if (translationId)
        map.appendSimple(1, translationId);
    map.appendSimple(6, sysVarId);
    m.mapping.addBodyMap(map);
}

// Parent 0 is the reference body, which build adds itself and which is therefore not listed.
struct Node {
    int id, parent;
    const char* name;
    float x;
};

// The reference body comes first because top nodes name it as their parent; linking waits until
// all the nodes have been created.
void build(ZaModel& model, std::initializer_list<Node> nodes) {
    model.addReferenceBody();
    for (const Node& n : nodes)
        model.createBody(n.id, n.parent, n.name, translation(n.x, 0, 0));
    model.linkBodies();
}

// Body 1 turned about X by sysvar 1 (and a transform without sysvar, which
// weighs nothing); body 2 driven by 2 x sysvar 1 - 0.5 x sysvar 2.
void addTurnAndCombination(ZaMapping& mapping) {
    ZaExtBodyMap one;
    one.bodyId = 1;
    one.appendSimple(4, 1);
    one.appendSimple(5, 0);
    mapping.addBodyMap(one);
    ZaExtBodyMap two;
    two.bodyId = 2;
    ZtDArray<int> ids;
    // Ids and coefficients belong together by position: sysvar 1 with 2, sysvar 2 with -0.5.
    // Weights use the size of a coefficient without its sign, so a mass of 1 adds 2 and 0.5.
    ids.append(1);
    ids.append(2);
    ZtDArray<float> coefficients;
    coefficients.append(2);
    coefficients.append(-0.5f);
    two.appendCombination(6, ids, coefficients, 3);
    mapping.addBodyMap(two);
}

TEST_F(ZaSkeletonMatchTest, HumanoidCopiesPairEveryBodyWithItsCounterpart) {
    ZaModel a, same, renamed;
    vtest::buildHumanoidBodyModel(a);
    vtest::buildHumanoidBodyModel(same);
    vtest::buildHumanoidBodyModel(renamed, "_b");
    ZaMappingWithBodySet ma, mb;
    vtest::humanoidMapping(ma.mapping, a);
    // This mapping also serves the unrenamed copy below, since body maps refer to bodies by id and
    // not by name.
    vtest::humanoidMapping(mb.mapping, renamed);

    std::map<ZtStr, ZtStr> names;
    ASSERT_TRUE(ZaMatchSkeletons(a, ma, same, mb, &names, false));
    ASSERT_EQ(names.size(), 22u);
    for (const auto& p : names)
        EXPECT_EQ(p.first, p.second);

    // names still holds the 22 pairs of the first match, so this one has to replace their second
    // names.
    ASSERT_TRUE(ZaMatchSkeletons(a, ma, renamed, mb, &names, false));
    ASSERT_EQ(names.size(), 22u);
    // The reference body has the same name in both models, without the suffix, and counts as one
    // of the 22.
    for (const auto& p : names) {
        if (p.first != "ReferenceSystemZero") {
            EXPECT_EQ(std::string(p.first.chars()) + "_b", p.second.chars());
        }
    }
    EXPECT_EQ(names[ZtStr("forearm_L")], "forearm_L_b");
}

TEST_F(ZaSkeletonMatchTest, TwinsAreToldApartByNameAndTheirSubtreesFollow) {
    ZaModel a, b, c;
    build(a, {{1, 0, "root", 0},
              {2, 1, "arm", 1},
              {3, 1, "twin", 1},
              {4, 2, "hand", 1},
              {5, 3, "paw", 1}});
    build(b, {{1, 0, "root", 0},
              {2, 1, "twin", 1},
              {3, 1, "arm", 1},
              {4, 2, "twinHand", 1},
              {5, 3, "armHand", 1}});
    build(
        c,
        {{1, 0, "root", 0}, {2, 1, "left", 1}, {3, 1, "right", 1}, {4, 2, "l", 1}, {5, 3, "r", 1}});
    ZaMappingWithBodySet ma, mb;
    // All bodies hang on the same sysvar, so the body maps cannot separate the twins and their
    // names have to decide.
    for (int id = 1; id <= 5; ++id) {
        drive(ma, id, 1);
        drive(mb, id, 1);
    }
    std::map<ZtStr, ZtStr> names;
    ASSERT_TRUE(ZaMatchSkeletons(a, ma, b, mb, &names, false));
    // arm is body 2 in the first tree and 3 in the second. Its child follows it, so hand pairs
    // with armHand although the names differ: a lone candidate needs no matching name.
    EXPECT_EQ(pairsOf(names),
              "ReferenceSystemZero=ReferenceSystemZero arm=arm hand=armHand "
              "paw=twinHand root=root twin=twin ");
    // Neither twin named like the body looked for: no match, names kept.
    EXPECT_FALSE(ZaMatchSkeletons(a, ma, c, mb, &names, false));
    // A failed match leaves the six pairs of the earlier success in the map.
    EXPECT_EQ(names.size(), 6u);
}

TEST_F(ZaSkeletonMatchTest, TranslationsFarApartMatchOnlyWhenFreeAndDriven) {
    struct Case {
        float offset;
        bool free;
        bool drivesTranslation;
        bool matches;
    } cases[] = {
        {0.0009f, false, false, true}, {0.002f, false, false, false}, {0.002f, true, false, false},
        {0.002f, true, true, true},    {0.002f, false, true, false},
    };
    // An offset of 0.0009 still counts as equal and 0.002 does not. The larger one passes only
    // with both conditions met: the caller allows free translations and the body map has a
    // translation driven by a sysvar.
    for (const Case& k : cases) {
        ZaModel a, b;
        build(a, {{1, 0, "root", 0}, {2, 1, "arm", 1}});
        build(b, {{1, 0, "root", 0}, {2, 1, "arm", 1 + k.offset}});
        ZaMappingWithBodySet ma, mb;
        // Sysvar 2 moves the arm along X, the direction in which the two models differ.
        drive(ma, 2, 1, k.drivesTranslation ? 2 : 0);
        drive(mb, 2, 1, k.drivesTranslation ? 2 : 0);
        EXPECT_EQ(ZaMatchSkeletons(a, ma, b, mb, nullptr, k.free), k.matches)
            << k.offset << ' ' << k.free << ' ' << k.drivesTranslation;
    }
}

TEST_F(ZaSkeletonMatchTest, BodyMapsAndRootsMustAgree) {
    ZaModel a, b;
    build(a, {{1, 0, "root", 0}, {2, 1, "arm", 1}});
    build(b, {{1, 0, "root", 0}, {2, 1, "arm", 1}});
    struct Case {
        const char* what;
        void (*setUp)(ZaMappingWithBodySet&, ZaMappingWithBodySet&);
        bool matches;
    } cases[] = {
        {"same maps",
         [](ZaMappingWithBodySet& x, ZaMappingWithBodySet& y) {
             drive(x, 2, 1);
             drive(y, 2, 1);
         },
         true},
        {"other sysvar",
         [](ZaMappingWithBodySet& x, ZaMappingWithBodySet& y) {
             drive(x, 2, 1);
             // Both maps turn the arm the same way, but by sysvar 2 instead of 1, and that alone
             // must prevent the match.
             drive(y, 2, 2);
         },
         false},
        {"one side only",
         [](ZaMappingWithBodySet& x, ZaMappingWithBodySet& y) {
             drive(x, 2, 1);
             // The second mapping drives the root instead of the arm, so each of these bodies has
             // a map on one side and none on the other.
             drive(y, 1, 1);
         },
         false},
        {"sets differ",
         [](ZaMappingWithBodySet& x, ZaMappingWithBodySet& y) {
             drive(x, 2, 1);
             drive(y, 2, 1);
             // The other mapping's set stays empty; the body maps agree, so the sets alone decide.
             x.bodyIds = {1};
         },
         false},
        {"same sets, flags differ",
         [](ZaMappingWithBodySet& x, ZaMappingWithBodySet& y) {
             drive(x, 2, 1);
             drive(y, 2, 1);
             x.bodyIds = y.bodyIds = {1};
             // The flag counts here because the sets hold a body. In the next case both sets are
             // empty and the same difference is ignored.
             x.flag = true;
         },
         false},
        {"empty sets, flags differ",
         [](ZaMappingWithBodySet& x, ZaMappingWithBodySet& y) {
             drive(x, 2, 1);
             drive(y, 2, 1);
             x.flag = true;
         },
         true},
    };
    for (const Case& c : cases) {
        ZaMappingWithBodySet ma, mb;
        c.setUp(ma, mb);
        EXPECT_EQ(ZaMatchSkeletons(a, ma, b, mb, nullptr, false), c.matches) << c.what;
    }

    ZaModel turned;
    turned.addReferenceBody();
    // The reference body is shifted by 0.01 along Z. Nothing is driven, so the missing root and
    // arm would not matter, and the match fails on the reference body itself.
    turned.body(0)->setCoordSystem(translation(0, 0, 0.01f));
    ZaMappingWithBodySet none;
    EXPECT_FALSE(ZaMatchSkeletons(a, none, turned, none, nullptr, false));
    ZaModel empty;
    // A model without any body has no reference body to start from, so it cannot match.
    EXPECT_FALSE(ZaMatchSkeletons(a, none, empty, none, nullptr, false));
}

TEST_F(ZaSkeletonMatchTest, TreesMatchWhateverLiesBelowUndrivenBodies) {
    ZaModel a, b;
    build(a, {{1, 0, "root", 0}, {2, 1, "arm", 1}, {3, 2, "hand", 1}});
    build(b, {{1, 0, "root", 0}, {2, 1, "arm", 1}, {3, 2, "hand", 7}, {4, 2, "extra", 2}});
    ZaMappingWithBodySet ma, mb;
    drive(ma, 2, 1);
    drive(mb, 2, 1);
    std::map<ZtStr, ZtStr> names;
    EXPECT_TRUE(ZaMatchSkeletons(a, ma, b, mb, &names, false));
    // The hand and the extra body are absent because nothing drives them or anything below them.
    // The root is undriven too, but it is paired as it leads to the driven arm.
    EXPECT_EQ(pairsOf(names), "ReferenceSystemZero=ReferenceSystemZero arm=arm root=root ");
    // Driving the hand makes the difference count.
    drive(ma, 3, 2);
    // The hand now has a driven body map in the first mapping and none in the second, so it has to
    // be compared and fails.
    EXPECT_FALSE(ZaMatchSkeletons(a, ma, b, mb, &names, false));
}

TEST_F(ZaSkeletonMatchTest, ABodyMatchedTwiceFails) {
    ZaModel a, b;
    // Body b sits at 1 while c sits at 2, so the only place b fits is the other tree's a. The
    // first tree's a needs that one too, and two bodies may not share a counterpart.
    build(a, {{1, 0, "root", 0}, {2, 1, "a", 1}, {3, 1, "b", 1}});
    build(b, {{1, 0, "root", 0}, {2, 1, "a", 1}, {3, 1, "c", 2}});
    ZaMappingWithBodySet ma, mb;
    for (int id : {2, 3}) {
        drive(ma, id, 1);
        drive(mb, id, 1);
    }
    EXPECT_FALSE(ZaMatchSkeletons(a, ma, b, mb, nullptr, false));
}

// Binary trees 14 levels deep whose children sit translation one place with equal
// body maps: every body has two candidates to try translation every level.
TEST_F(ZaSkeletonMatchTest, DeepTreesOfAlikeBodiesPairEveryBody) {
    // Numbers the bodies like a binary heap: the children of p are 2p and 2p + 1. Siblings share
    // offset and sysvar, so the name picks between them. Comparing whole subtrees for every pair
    // of siblings would mean four comparisons per level, 4^13 or about 67 million at the bottom.
    auto tree = [](ZaModel& m, ZaMappingWithBodySet& map) {
        m.addReferenceBody();
        m.createBody(1, 0, "top", translation(0, 0, 0));
        int next = 2;
        for (int parent = 1; next < (1 << 14); ++parent)
            for (const char* name : {"l", "r"}) {
                // The id makes each name unique; the name map is keyed by name, so repeated ones
                // would merge and the count would fall short.
                std::string n = std::string(name) + std::to_string(next);
                m.createBody(next, parent, n.c_str(), translation(1, 0, 0));
                ZaExtBodyMap bodyMap;
                bodyMap.bodyId = next++;
                bodyMap.appendSimple(6, 1);
                map.mapping.addBodyMapCopy(bodyMap);
            }
        m.linkBodies();
    };
    ZaModel a, b;
    ZaMappingWithBodySet ma, mb;
    tree(a, ma);
    tree(b, mb);
    std::map<ZtStr, ZtStr> names;
    ASSERT_TRUE(ZaMatchSkeletons(a, ma, b, mb, &names, false));
    // Ids run from 1 to 16383, and the reference body makes 16384. The last id is odd, hence an r.
    EXPECT_EQ(names.size(), static_cast<size_t>(1 << 14));
    EXPECT_EQ(names[ZtStr("r16383")], "r16383");
}

TEST_F(ZaSkeletonMatchTest, TopmostDrivenBodiesInChildOrder) {
    ZaModel model;
    vtest::buildHumanoidBodyModel(model);
    ZaMapping mapping;
    // chest (3), hand_L (9), thigh_R (18), shin_R (19) below it.
    for (int id : {3, 9, 18, 19}) {
        ZaExtBodyMap map;
        map.bodyId = id;
        map.appendSimple(4, id);
        mapping.addBodyMap(map);
    }
    // An undriven body map does not count.
    ZaExtBodyMap idle;
    idle.bodyId = 14;
    // Sysvar 0 drives nothing, so having a body map is not enough to count as driven.
    idle.appendSimple(4, 0);
    mapping.addBodyMap(idle);
    ZtList<ZaGenericBody*> list;
    ZaCollectModelDrivenBodies(list, model, mapping);
    std::string names;
    for (ZaGenericBody* const& b : list.items())
        names += std::string(b->name().chars()) + " ";
    // hand_L and shin_R are driven but lie below chest and thigh_R, and the search does not go on
    // below a driven body.
    EXPECT_EQ(names, "chest thigh_R ");
    EXPECT_TRUE(ZaAnyDescendantDriven(*model.body(1), mapping));
    EXPECT_TRUE(ZaAnyDescendantDriven(*model.body(6), mapping));
    // Bodies 9 and 19 are driven themselves, but nothing below them is; the body asked about does
    // not count.
    EXPECT_FALSE(ZaAnyDescendantDriven(*model.body(9), mapping));
    EXPECT_FALSE(ZaAnyDescendantDriven(*model.body(19), mapping));

    ZaModel empty;
    ZaCollectModelDrivenBodies(list, empty, mapping);
    // Collecting adds to the list without clearing it, so the two bodies from before remain.
    // Callers need to pass an empty list for a fresh result.
    EXPECT_EQ(list.count(), 2);
}

TEST_F(ZaSkeletonMatchTest, SysVarWeightsFromSubtreeMasses) {
    // 1 (own mass 7) - 2 (own 1) - 3 (no entry); 4 (own 2) under 0.
    ZaModel model;
    build(model, {{1, 0, "a", 0}, {2, 1, "b", 0}, {3, 2, "c", 0}, {4, 0, "d", 0}});
    ZtDArray<ZaBodyMass> masses;
    for (const ZaBodyMass& m :
         {ZaBodyMass{1, 7}, ZaBodyMass{2, 1}, ZaBodyMass{4, 2}, ZaBodyMass{1, 100}})
        masses.append(m);
    // Returns 7 + 1 + 2 = 10 and rewrites the entries in place: body 1 becomes 7 + 1 = 8. Bodies 0
    // and 3 have no entry and add nothing. Because of the rewriting, a second call on the same
    // list would count masses again.
    EXPECT_DOUBLE_EQ(ZaBodyMass::accumulateSubtree(masses, *model.body(0)), 10);
    EXPECT_EQ(masses.items[0].mass, 8);
    EXPECT_EQ(masses.items[1].mass, 1);
    EXPECT_EQ(masses.items[2].mass, 2);
    EXPECT_EQ(masses.items[3].mass, 100);  // only the first entry of an id counts

    ZaMapping mapping;
    addTurnAndCombination(mapping);
    ZaExtBodyMap unweighed;  // no mass entry: adds 0
    unweighed.bodyId = 3;
    unweighed.appendSimple(4, 2);
    mapping.addBodyMap(unweighed);

    ZtArray<float> weights;
    // One place more than the mapping needs: its highest sysvar is 2, so the array is cut to two
    // and sysvar n is found at n - 1. The 1s already there are kept and added to.
    weights.setSizeFill(3, 1);
    ZaAddSysVarWeights(weights, masses, mapping);
    ASSERT_EQ(weights.count, 2);
    EXPECT_EQ(weights.items[0], 11);    // 1 + 8 + 2 x 1
    EXPECT_EQ(weights.items[1], 1.5f);  // 1 + 0.5 x 1

    // Small masses are summed in double precision: a hundred of 3e-8 are not
    // lost one by one against a weight of 1.
    ZaMapping hundredTurns;
    ZaExtBodyMap turns;
    turns.bodyId = 1;
    for (int i = 0; i < 100; ++i)
        turns.appendSimple(4, 1);
    hundredTurns.addBodyMap(turns);
    ZtDArray<ZaBodyMass> tiny;
    // Floats just above 1 lie about 1.2e-7 apart, so adding 3e-8 to a float 1 rounds back to 1
    // every time. Summed first, the hundred make 3e-6, which survives.
    tiny.append(ZaBodyMass{1, 3e-8f});
    ZtArray<float> one;
    one.setSizeFill(1, 1);
    ZaAddSysVarWeights(one, tiny, hundredTurns);
    EXPECT_FLOAT_EQ(one.items[0], 1.000003f);
}

TEST_F(ZaSkeletonMatchTest, SysVarWeightsWeighBodiesByCornerBoxesElseBonesElseOne) {
    // 1: two polygons whose corners span 2 x 2 x 1.75, joined into one box;
    // 2 under 1: a triangle mesh spanning a unit cube; 3: two parallel
    // bones; 4: nothing; 5: a line only; 6: a flexible polygon and a bone.
    ZaModel model;
    build(model, {{1, 0, "box", 0},
                  {2, 1, "cube", 0},
                  {3, 0, "bones", 0},
                  {4, 0, "bare", 0},
                  {5, 0, "line", 0},
                  {6, 0, "flex", 0}});
    auto corners = [](std::initializer_list<ZaVertex> list) {
        ZtDArray<ZaVertex> out;
        for (const ZaVertex& v : list)
            out.append(v);
        return out;
    };
    ZaPolygon flat, upright;
    // Each polygon is flat and its own box has no volume. Together they span x -1 to 1, y 0 to 2
    // and z 0 to 1.75, which gives 2 x 2 x 1.75 = 7.
    flat.setVertices(corners({{-1, 0, 0}, {1, 2, 0}, {0, 0, 0}}));
    upright.setVertices(corners({{0, 0, 1.75f}, {0, 1, 0.5f}, {0, 0, 0}}));
    flat.bodyId = upright.bodyId = 1;
    model.addPolygon(1, flat);
    model.addPolygon(1, upright);
    ZaTMesh mesh;
    mesh.vertices = corners({{0, 0, 0}, {1, 1, 0.5f}, {0.5f, 0, 1}});
    mesh.bodyId = 2;
    model.addTMesh(2, mesh);
    auto bone = [&](int bodyId, ZtPoint from, ZtPoint to) {
        ZaBone b;
        b.bodyId = bodyId;
        b.first = from;
        b.second = to;
        ASSERT_NE(model.addBone(b), nullptr);
    };
    bone(3, ZtPoint(0, 0, 0), ZtPoint(0, 0, 2));
    bone(3, ZtPoint(1, 0, 0), ZtPoint(1, 0, 1));
    ZaLine line;
    line.setVertices(corners({{0, 0, 0}, {5, 5, 5}}));
    model.addLine(5, line);
    ZaFlexiblePolygon flex;
    flex.vertices.append(ZaFlexibleVertex());
    ASSERT_TRUE(model.addFlexiblePolygonsToBody(6, {&flex}));
    bone(6, ZtPoint(0, 0, 0), ZtPoint(0, 0, 2));
    // Makes sure the line and the flexible polygon were really attached, so the weights below
    // follow from these kinds being passed over and not from bodies without geometry.
    ASSERT_TRUE(model.body(5)->hasGeometry());
    ASSERT_TRUE(model.body(6)->hasGeometry());

    ZaMapping mapping;
    addTurnAndCombination(mapping);
    for (int id = 3; id <= 6; ++id) {
        ZaExtBodyMap map;
        map.bodyId = id;
        // Bodies 3 to 6 are each turned by the sysvar of their own id, so weights 2 to 5 show
        // their masses directly.
        map.appendSimple(5, id);
        mapping.addBodyMap(map);
    }

    ZtArray<float> weights;
    ZaSysVarWeights(weights, model, mapping);
    ASSERT_EQ(weights.count, 6);
    // A four-sided prism of radius 0.15 is 0.3 / sqrt 2 wide.
    const double w = 0.3 / std::sqrt(2.0);
    EXPECT_FLOAT_EQ(weights.items[0], 10);   // (7 + 1) + 2 x 1
    EXPECT_FLOAT_EQ(weights.items[1], 0.5);  // 0.5 x 1
    // The bones stand 1 apart in X and the longer one is 2 long, so the joint box is 1 + w by w by
    // 2, about 0.514.
    EXPECT_FLOAT_EQ(weights.items[2], static_cast<float>((1 + w) * w * 2));
    EXPECT_FLOAT_EQ(weights.items[3], 1);
    // The line's corners would span 5 x 5 x 5 = 125, but lines do not count and the body falls
    // back to 1.
    EXPECT_FLOAT_EQ(weights.items[4], 1);
    EXPECT_FLOAT_EQ(weights.items[5], static_cast<float>(w * w * 2));

    // Weights already there add up; a model without body 0 weighs each body
    // by its own box.
    ZaSysVarWeights(weights, model, mapping);
    EXPECT_FLOAT_EQ(weights.items[0], 20);
    ZaModel rootless;
    // Parent -1 makes this body the top of the tree, so there is no body 0 from which subtree
    // masses could be summed.
    rootless.createBody(1, -1, "box", ZtCoordSystem());
    rootless.createBody(2, 1, "cube", ZtCoordSystem());
    rootless.linkBodies();
    rootless.addPolygon(1, flat);
    rootless.addPolygon(1, upright);
    rootless.addTMesh(2, mesh);
    ZtArray<float> own;
    ZaSysVarWeights(own, rootless, mapping);
    ASSERT_EQ(own.count, 6);
    // Body 1 brings its own 7 and not 7 + 1, since its child is not added to it.
    EXPECT_FLOAT_EQ(own.items[0], 9);  // 7 + 2 x 1
    // The mapping still sets the length to 6, and a sysvar whose body does not exist gets 0 rather
    // than the 1 of a body without geometry.
    EXPECT_FLOAT_EQ(own.items[2], 0);  // no body 3
}

}  // namespace
