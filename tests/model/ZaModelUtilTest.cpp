// Model utilities on small hand-built models: the built-in materials, bones
// generated from the body tree, rest and posed world matrices, the walks
// over a body's corners (bounding box and sphere), localising and posing
// corners with and without a mapping.
#include "model/ZaModelUtil.h"

#include "base/ZtMathConstants.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaMDMaterial.h"
#include "model/ZaModel.h"
#include "model/ZaVertexVisitor.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/SmallModel.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>
#include <string>

namespace {

using ZaModelUtilTest = vtest::ModelTest;
using vtest::expectNear;

using vtest::translation;

// The position is set first and the turn is made about the local Z axis, so the origin stays at
// (x, y, z).
ZtCoordSystem rotZ(float angle, float x = 0, float y = 0, float z = 0) {
    ZtCoordSystem m = translation(x, y, z);
    m.rotateLocalZ(angle);
    return m;
}

using vtest::corners;

// Sets only the polygon's own bodyId; the body that lists it is chosen later by the argument of
// addPolygon().
ZaPolygon polygon(int bodyId, std::initializer_list<ZtPoint> points) {
    ZaPolygon p;
    p.bodyId = bodyId;
    p.setVertices(corners(points));
    return p;
}

// Gives one line for each attribute, in stored order: the type id, then the values. flatten()
// returns the end of what it wrote, which sets how many values are printed; the first float is
// skipped.
std::string attributesOf(const ZaMaterial& m) {
    std::ostringstream os;
    for (int i = 0; i < m.attributes.count; ++i) {
        float values[8];
        float* end = m.attributes.items[i]->flatten(values);
        os << m.attributes.items[i]->typeId << ':';
        for (float* v = values + 1; v < end; ++v)
            os << ' ' << *v;
        os << '\n';
    }
    return os.str();
}

// Nine significant digits are enough to tell any two floats apart, so a mean such as 2/3 shows as
// 0.666666687. Bones come in the order of the model's list.
std::string bonesOf(const ZaModel& model) {
    std::ostringstream os;
    os.precision(9);
    for (const ZaBone* b : model.bones)
        os << b->bodyId << '/' << b->materialId << ' ' << b->first << " -> " << b->second << '\n';
    return os.str();
}

// The built-in attributes are appended without a look at what is there: the alpha of 0.25 added
// first stays in front, and type 5 then appears a second time with 1.
TEST_F(ZaModelUtilTest, BuiltInMaterialsHoldTheirSixAttributesAfterAnyAlreadyThere) {
    EXPECT_STREQ(ZaDefaultMaterialName().chars(), "default_material");
    EXPECT_STREQ(ZaBoneMaterialName().chars(), "bone_material");

    ZaMaterial m;
    m.addAttribute(ZaMatAlphaAttr(5, 0.25f));
    m.setDefault(7);
    EXPECT_EQ(m.id, 7);
    EXPECT_STREQ(m.name.chars(), "default_material");
    EXPECT_EQ(attributesOf(m),
              "5: 0.25\n0: 0 0 0\n1: 0.1402 0.1429 0.1429\n2: 0.5 0.5 0.5\n"
              "3: 0.1959 0.1959 0.1959\n4: 60\n5: 1\n");

    ZaMaterial bone;
    bone.setBoneMaterial(3);
    EXPECT_EQ(bone.id, 3);
    EXPECT_STREQ(bone.name.chars(), "bone_material");
    EXPECT_EQ(attributesOf(bone),
              "0: 0 0 0\n1: 0.7 0.7 0.7\n2: 0.7 0.7 0.7\n3: 0 0 0\n4: 30\n5: 1\n");

    ZaModel model;
    model.addDefaultMaterial(2);
    model.addBoneMaterial(9);
    ASSERT_TRUE(model.materialById(2) && model.materialById(9));
    EXPECT_STREQ(model.materialById(2)->name.chars(), "default_material");
    // The id has no effect on the attributes: bone material 9 equals bone material 3 in all of
    // them.
    EXPECT_EQ(attributesOf(*model.materialById(9)), attributesOf(bone));
}

TEST_F(ZaModelUtilTest, DefaultMaterialRecordWritesTheSixValuesAndKeepsItsTextures) {
    ZaMDMaterial record;
    ZaMDTexture texture;
    texture.name = "skin.tif";
    record.textures.append(texture);
    // The name and the six values are written over, but the list of textures is not emptied.
    record.setDefault();
    EXPECT_STREQ(record.name.chars(), "default_material");
    EXPECT_EQ(record.textures.count, 1);

    ZaModelData md;
    md.addDefaultMaterial();
    std::ostringstream os;
    ASSERT_TRUE(md.materials.items[0]->write(os));
    EXPECT_EQ(os.str(),
              "MATERIAL {\n  NAME: default_material\n  EMISSION: 0 0 0\n"
              "  AMBIENT: 0.1402 0.1429 0.1429\n  DIFFUSE: 0.5 0.5 0.5\n"
              "  SPECULAR: 0.1959 0.1959 0.1959\n  SHININESS: 60\n  ALPHA: 1\n}\n");
}

// 0 - 1 - 2, and the translations of each body given.
void chain(ZaModel& model) {
    // Each body is placed relative to its parent, so body 2 lies at (0, 3, 0) in body 1's own
    // coordinates. The bones are expected in those coordinates.
    model.addReferenceBody();
    model.createBody(1, 0, "a", translation(0, 0, 1));
    model.createBody(2, 1, "b", translation(0, 3, 0));
    model.linkBodies();
}

TEST_F(ZaModelUtilTest, BonesOfAChainPerLeafSetting) {
    // Body 1 gets a bone from its origin to its child's. A leaf has no child to reach for, so its
    // bone repeats the leaf's own offset from its parent, (0, 3, 0), or has no length when the
    // second flag is set.
    struct Case {
        bool leaf, zeroLength;
        const char* bones;
    } cases[] = {
        {false, false, "1/4 [ 0  0  0 ] -> [ 0  3  0 ]\n"},
        {true, false, "1/4 [ 0  0  0 ] -> [ 0  3  0 ]\n2/4 [ 0  0  0 ] -> [ 0  3  0 ]\n"},
        {true, true, "1/4 [ 0  0  0 ] -> [ 0  3  0 ]\n2/4 [ 0  0  0 ] -> [ 0  0  0 ]\n"},
    };
    for (const Case& c : cases) {
        ZaModel model;
        chain(model);
        model.generateBones(4, c.leaf, c.zeroLength);
        EXPECT_EQ(bonesOf(model), c.bones) << c.leaf << c.zeroLength;
        // The reference body gets no bone, although it has a child.
        EXPECT_EQ(model.body(0)->bones.count(), 0);
        EXPECT_EQ(model.body(1)->bones.count(), 1);
    }
}

// A body with several children gets one bone to the mean of their positions and one from there to
// each child that lies elsewhere. Here the mean of (1, 0, 0), (-1, 0, 0) and (0, 2, 0) is (0, 2/3,
// 0).
TEST_F(ZaModelUtilTest, BonesToTheMeanAndFromItToEachChildThatDiffers) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "hub", translation(0, 0, 0));
    model.createBody(2, 1, "x", translation(1, 0, 0));
    model.createBody(3, 1, "mx", translation(-1, 0, 0));
    model.createBody(4, 1, "y", translation(0, 2, 0));
    model.createBody(5, 4, "p", translation(0, 0, 1));
    model.createBody(6, 4, "q", translation(0, 0, 1));
    ZaBone old;
    old.bodyId = 1;
    old.second = ZtPoint(9, 9, 9);
    model.addBone(old);
    // Two old bones on one body, so that removing only the first would show.
    model.addBone(old);
    ZaBone kept;
    kept.bodyId = 2;
    kept.second = ZtPoint(5, 5, 5);
    model.addBone(kept);
    model.linkBodies();

    // With the leaf setting off, bodies 2, 3, 5 and 6 are left alone, which is why the bone of
    // body 2 stays and comes first in the list.
    model.generateBones(1, false, false);
    // Body 1's two old bones are gone, body 2 (a leaf) keeps its own; body
    // 4's two children sit translation one place: one bone to it and none from it.
    EXPECT_EQ(bonesOf(model),
              "2/0 [ 0  0  0 ] -> [ 5  5  5 ]\n"
              "1/1 [ 0  0  0 ] -> [ 0  0.666666687  0 ]\n"
              "1/1 [ 0  0.666666687  0 ] -> [ 1  0  0 ]\n"
              "1/1 [ 0  0.666666687  0 ] -> [ -1  0  0 ]\n"
              "1/1 [ 0  0.666666687  0 ] -> [ 0  2  0 ]\n"
              "4/1 [ 0  0  0 ] -> [ 0  0  1 ]\n");
    // One bone to the mean and three from it to the children.
    EXPECT_EQ(model.body(1)->bones.count(), 4);
    EXPECT_EQ(model.body(2)->bones.count(), 1);
    EXPECT_EQ(model.body(4)->bones.count(), 1);
}

// Bodies: 1 translation (0, 0, 5) turned 90 degrees about Z; 2 translation (2, 0, 0) in 1;
// 3 translation (0, 1, 0) in 2. A mapping turns body 2 about Z by sysvar 1 and moves
// body 3 along X by sysvar 2.
struct PosedChain {
    ZaModel model;
    ZaMapping mapping;
    ZaFrame frame{1, 2};

    PosedChain() {
        model.addReferenceBody();
        model.createBody(1, 0, "one", rotZ(ZtHalfPi, 0, 0, 5));
        model.createBody(2, 1, "two", translation(2, 0, 0));
        model.createBody(3, 2, "three", translation(0, 1, 0));
        model.linkBodies();
        ZaExtBodyMap two;
        two.bodyId = 2;
        // The first argument picks the movement and the second the sysvar: 6 turns about Z and,
        // for body 3 below, 1 moves along X.
        two.appendSimple(6, 1);
        mapping.addBodyMap(two);
        ZaExtBodyMap three;
        three.bodyId = 3;
        three.appendSimple(1, 2);
        mapping.addBodyMap(three);
        // Sysvar 1 is an angle in radians, here a quarter turn; sysvar 2 is a distance of 4.
        frame.setValue(1, ZtHalfPi);
        frame.setValue(2, 4);
    }
};

TEST_F(ZaModelUtilTest, RestAndPosedWorldMatricesFollowTheTree) {
    PosedChain c;
    ZtArray<ZtCoordSystem> rest;
    // The array has one matrix for each body slot, placed by body id. In body 1, the origin of
    // body 3 lies at (2, 0, 0) + (0, 1, 0) = (2, 1, 0); the quarter turn makes that (-1, 2, 0),
    // and the offset of 5 gives (-1, 2, 5).
    ZaRestWorldMatrices(rest, c.model, 0);
    ASSERT_EQ(rest.count, 4);
    ZtPoint o;
    ZtCoordSystem::transformPoint(o, ZtPoint(), rest.items[3]);
    expectNear(o, ZtPoint(-1, 2, 5), "rest origin of body 3");

    ZtCoordSystem global;
    // The single-body function must agree with the matrix that the walk over the whole tree gave
    // for the same body.
    ZaRestGlobalTransform(global, *c.model.body(3));
    expectNear(global, rest.items[3], "rest global of body 3");
    ZaRestGlobalTransform(global, *c.model.body(0));
    EXPECT_EQ(global, ZtCoordSystem());

    ZtArray<ZtCoordSystem> posed;
    ZaPosedWorldMatrices(posed, c.model, c.mapping, c.frame, 0);
    // Body 2 turned a further 90 degrees: its axes point along -X and -Y;
    // body 3 sits 1 along body 2's Y, then moved 4 along its own X.
    ZtCoordSystem::transformPoint(o, ZtPoint(), posed.items[3]);
    // Body 2 has its origin at (0, 2, 5). One along its Y leads to (0, 1, 5), and 4 along the X of
    // body 3, which points along -X, to (-4, 1, 5).
    expectNear(o, ZtPoint(-4, 1, 5), "posed origin of body 3");

    // A start body with a sub-tree fills only that sub-tree; no body, nothing.
    ZtArray<ZtCoordSystem> part;
    ZaRestWorldMatrices(part, c.model, 2);
    // Body 1 lies above the starting body 2, so its entry is left as the identity.
    EXPECT_EQ(part.items[1], ZtCoordSystem());
    ZtArray<ZtCoordSystem> none;
    ZaRestWorldMatrices(none, c.model, 7);
    EXPECT_EQ(none.count, 0);
}

TEST_F(ZaModelUtilTest, ApplyBodyMapLeavesTheMatrixWithoutABodyMap) {
    PosedChain c;
    ZtCoordSystem m = translation(1, 2, 3);
    ZaApplyBodyMap(m, c.mapping, c.frame, 1);
    EXPECT_EQ(m, translation(1, 2, 3));
    // The map of body 3 adds the 4 of sysvar 2 along X: 1 + 4 = 5. An id without a map, such as
    // 12345 below, changes nothing and needs no check beforehand.
    ZaApplyBodyMap(m, c.mapping, c.frame, 3);
    EXPECT_EQ(m, translation(5, 2, 3));
    ZaApplyBodyMap(m, c.mapping, c.frame, 12345);
    EXPECT_EQ(m, translation(5, 2, 3));
}

// Each kind of element sets a different side of the box: the polygon the three maxima, the
// textured polygon the lowest x, the mesh the lowest y and the textured mesh the lowest z. Leaving
// out one kind would therefore change the result.
TEST_F(ZaModelUtilTest, VisitingWalksOnlyTheBodysPolygonsAndMeshes) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "one", translation(0, 0, 0));
    model.createBody(2, 0, "two", translation(0, 0, 0));
    model.addPolygon(1, polygon(1, {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}));
    model.addPolygon(2, polygon(2, {{100, 0, 0}, {0, 0, 0}, {0, 1, 0}}));
    ZaTexturedPolygon tp;
    tp.bodyId = 1;
    tp.setVertices(corners({{-4, 0, 0}, {0, 0, 0}, {0, 1, 0}}));
    model.addTexturedPolygon(1, tp);
    ZaTMesh mesh;
    mesh.bodyId = 1;
    mesh.vertices = corners({{0, -5, 0}, {0, 0, 0}, {1, 0, 0}});
    model.addTMesh(1, mesh);
    ZaTexturedTMesh tmesh;
    tmesh.bodyId = 1;
    tmesh.vertices = corners({{0, 0, -6}, {0, 0, 0}, {1, 0, 0}});
    model.addTexturedTMesh(1, tmesh);
    ZaLine line;
    line.bodyId = 1;
    line.setVertices(corners({{50, 50, 50}, {0, 0, 0}}));
    // The line's 50s and body 2's 100 lie far outside the expected box, so either would show at
    // once if it were visited.
    model.addLine(1, line);

    // The limits start the wrong way round, so the first corner visited replaces them. The visitor
    // writes its results through the pointers to these variables.
    float xmin = FLT_MAX, ymin = FLT_MAX, zmin = FLT_MAX;
    float xmax = -FLT_MAX, ymax = -FLT_MAX, zmax = -FLT_MAX;
    BoundingBoxVisitor box(&xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
    model.bodyBoundingBox(*model.body(1), box);
    EXPECT_EQ(ZtPoint(xmin, ymin, zmin), ZtPoint(-4, -5, -6));
    EXPECT_EQ(ZtPoint(xmax, ymax, zmax), ZtPoint(1, 2, 3));

    ZtPoint centre;
    float radius = -1;
    model.bodyBoundingSphere(*model.body(1), centre, radius);
    // The centre is the middle of the box, for x (-4 + 1) / 2 = -1.5. The radius is the distance
    // to the farthest corner, about 4.97 for (0, 0, 3), and not half the diagonal of the box,
    // which would be about 6.22.
    EXPECT_EQ(centre, ZtPoint(-1.5f, -1.5f, -1.5f));
    EXPECT_FLOAT_EQ(radius, ZtPoint(4.5f, 1.5f, 1.5f).length());
}

TEST_F(ZaModelUtilTest, BoundingSphereOfOneCornerAndOfNoCorner) {
    ZaModel model;
    model.addReferenceBody();
    model.createBody(1, 0, "one", translation(0, 0, 0));
    model.createBody(2, 0, "bones", translation(0, 0, 0));
    ZaPolygon single;
    single.bodyId = 1;
    single.setVertices(corners({{3, -2, 7}}));
    model.addPolygon(1, single);
    ZaBone bone;
    bone.bodyId = 2;
    bone.second = ZtPoint(0, 0, 9);
    model.addBone(bone);

    ZtPoint centre;
    float radius = -1;
    model.bodyBoundingSphere(*model.body(1), centre, radius);
    EXPECT_EQ(centre, ZtPoint(3, -2, 7));
    EXPECT_EQ(radius, 0);
    model.bodyBoundingSphere(*model.body(2), centre, radius);
    // A bone has no corners to visit, so body 2 gets the fallback sphere: centre at the origin and
    // radius 1. Both values replace those left by the call for body 1.
    EXPECT_EQ(centre, ZtPoint());
    EXPECT_EQ(radius, 1);
}

TEST_F(ZaModelUtilTest, LocalizingThenPosingWithoutMappingGivesThePositionsBack) {
    PosedChain c;
    // The three bodies get the same world points, but each stores them in its own coordinates
    // after localising.
    ZtPoint world[] = {{-1, 2, 5}, {0, 0, 5}, {3, 4, -5}};
    for (int id = 1; id <= 3; ++id)
        c.model.addPolygon(id, polygon(id, {world[0], world[1], world[2]}));
    c.model.localizeVertices();
    // Body 3's origin lies translation (-1, 2, 5): that corner becomes its origin.
    expectNear(static_cast<ZtPoint>(c.model.body(3)->polygons[0]->vertices.items[0]), ZtPoint(),
               "localized corner of body 3");
    // Undoing the offset of body 1 gives (3, 4, -10), and turning that back a quarter gives (4,
    // -3, -10).
    expectNear(static_cast<ZtPoint>(c.model.body(1)->polygons[0]->vertices.items[2]),
               ZtPoint(4, -3, -10), "localized corner of body 1");

    // Without a mapping the rest matrices are used, so the values set in the frame have no effect
    // and the corners return to where they were.
    c.model.poseVertices(nullptr, c.frame);
    for (int id = 1; id <= 3; ++id)
        for (int k = 0; k < 3; ++k)
            expectNear(static_cast<ZtPoint>(c.model.body(id)->polygons[0]->vertices.items[k]),
                       world[k], "corner back in place", 1e-5f);
}

TEST_F(ZaModelUtilTest, PosingWithAMappingAppliesBodyMapsAndFlexEffects) {
    PosedChain c;
    ZaPolygon p = polygon(2, {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    p.vertices.items[1].addEffect(new ZaVertexFlexEffect(0.5f));
    // Fixed to body 1 for half its weight, which does not move: half the
    // body map's turn of body 2 is undone.
    p.vertices.items[2].addEffect(new ZaVertexFlex2Effect(0.5f, 1));
    // The model keeps a copy of the polygon, so the results are read from the body's list and not
    // from p.
    c.model.addPolygon(2, p);
    c.model.poseVertices(&c.mapping, c.frame);
    // The effects change a corner in the coordinates of body 2 before the posed matrix is applied.
    // Flex and flex2 reach (0.5, 0.5, 0) from different corners, so both end at the same point,
    // (-0.5, 1.5, 5).
    const ZtDArray<ZaVertex>& v = c.model.body(2)->polygons[0]->vertices;
    // Body 2 posed: translation (0, 2, 5), its X axis along -X and Y along -Y.
    expectNear(static_cast<ZtPoint>(v.items[0]), ZtPoint(-1, 2, 5), "no effect");
    // (1, 0, 0) + 0.5 ((0, 1, 0) - (1, 0, 0)) = (0.5, 0.5, 0), then posed.
    expectNear(static_cast<ZtPoint>(v.items[1]), ZtPoint(-0.5f, 1.5f, 5), "flex");
    // Held by body 1: (0, 1, 0) in body 2 stays put translation rest, turned back a
    // quarter: (1, 0, 0); half of it: (0.5, 0.5, 0), then posed.
    expectNear(static_cast<ZtPoint>(v.items[2]), ZtPoint(-0.5f, 1.5f, 5), "flex2");
}

}  // namespace
