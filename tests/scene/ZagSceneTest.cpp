// The scene without drawing: the lighting the first scene sets up, the
// light table, the scene's transform read and written in view axes across
// a change of the up axis, shadow data following the shadow mode, the
// world and local axes, copies, and the selection kept over the child
// animations (replace, toggle and range selection on the generated
// humanoid, and what happens when a selected animation leaves the tree).
#include "bodymap/ZaMotion.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagShadowData.h"
#include "scene/ZagAnim.h"
#include "tests/drawing/TwoQuadsModel.h"
#include "tests/model/HumanoidModel.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/scene/SceneFixtures.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Radians in one degree: multiply to pass degrees to the scene, divide to print its radians as
// degrees.
constexpr float Degree = 3.14159265f / 180;

// Keeps the stored order, so a comparison with the result fails when attributes are reordered as
// well as when one is absent.
std::vector<int> attributeTypes(const ZaLight& l) {
    std::vector<int> types;
    for (int i = 0; i < l.attributes.count; ++i)
        types.push_back(l.attributes.items[i]->typeId);
    return types;
}

// The light table and the lighting model are global and outlive every scene. They are reset on
// both sides of each test; otherwise a scene in a later test would find the lighting already set
// up and not behave as the first one.
class ZagSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZtGlobalErrorState.clear();
        vtest::resetSceneLighting();
    }
    void TearDown() override {
        vtest::resetSceneLighting();
        ZtGlobalErrorState.clear();
    }
};

// --- Lighting and the light table

TEST_F(ZagSceneTest, TheFirstSceneSetsUpTheLightingAndASecondAddsNothing) {
    // This must be the first scene built after the reset, because its constructor does the work
    // under test.
    vtest::TestScene first;
    EXPECT_STREQ(first.name.chars(), "Scene");
    EXPECT_TRUE(first.axes.hidden);
    EXPECT_EQ(first.lights(), &ZagGlobalSceneLights);

    const ZagLightingModel& lm = ZagGlobalLightingModel;
    EXPECT_EQ(lm.id, 1);
    EXPECT_TRUE(lm.on);
    ASSERT_EQ(lm.attributes.count, 3);
    const ZaLightAmbientAttr* ambient = lm.ambientAttr();
    ASSERT_NE(ambient, nullptr);
    EXPECT_FLOAT_EQ(ambient->red, 0.2f);
    EXPECT_FLOAT_EQ(ambient->green, 0.2f);
    EXPECT_FLOAT_EQ(ambient->blue, 0.2f);
    EXPECT_EQ(lm.attributes.items[1]->typeId, Za_LightAttr::LocalViewer);
    EXPECT_EQ(static_cast<ZaLightLocalViewerAttr*>(lm.attributes.items[1])->value, 0);
    auto* attenuation = static_cast<ZaLightAttenuationAttr*>(lm.attributes.items[2]);
    ASSERT_EQ(attenuation->typeId, Za_LightAttr::Attenuation);
    EXPECT_EQ(attenuation->constant, 1);
    EXPECT_EQ(attenuation->linear, 0);
    EXPECT_EQ(attenuation->quadratic, 0);

    ZagLight* l = first.light(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->id, 1);
    EXPECT_TRUE(l->on);
    EXPECT_TRUE(l->fixedToViewer);
    EXPECT_FALSE(l->castsShadows);
    EXPECT_FALSE(l->sceneFlag);
    EXPECT_EQ(l->intensity, 1);
    EXPECT_EQ(l->glLight, -1);
    EXPECT_EQ(attributeTypes(*l), (std::vector<int>{1, 0, 2, 3, 6, 7, 5}));
    const ZaLightPosAttr* p = l->positionAttr();
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 0);
    EXPECT_EQ(p->z, 1);
    // In OpenGL a w of 0 makes the light directional, so x, y and z are a direction and not a
    // place: it shines along the z axis.
    EXPECT_EQ(p->w, 0);
    // OpenGL takes a cut-off of 180 as light in all directions, so no cone applies even though a
    // spot direction is stored.
    EXPECT_EQ(l->spotLightAttr()->cutoff, 180);
    EXPECT_EQ(l->spotDirectionAttr()->z, -1);
    for (int slot = 1; slot < 8; ++slot)
        EXPECT_EQ(first.light(slot), nullptr) << slot;

    // A second scene finds everything set up, even after the light left.
    ZagLight* kept = ZagGlobalSceneLights.takeLight(0);
    vtest::TestScene second;
    EXPECT_EQ(second.light(0), nullptr);
    EXPECT_EQ(ZagGlobalLightingModel.attributes.count, 3);
    delete kept;
}

// The search runs from slot 0 upwards and stops at the first gap: with 0, 1, 2 and 4 taken the
// answer is 3, not 5. A full table gives -1 and must keep all its lights.
TEST_F(ZagSceneTest, TheDefaultLightTakesTheFirstFreeSlotOrNone) {
    struct Case {
        const char* what;
        std::vector<int> taken;
        int slot;  // the answer; -1: full
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"slots 0 and 1 taken", {0, 1}, 2},
        {"a gap at 3", {0, 1, 2, 4}, 3},
        {"full", {0, 1, 2, 3, 4, 5, 6, 7}, -1},
    };
    vtest::TestScene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZagSceneLights table;
        std::vector<ZagLight*> placed;
        for (int slot : c.taken) {
            placed.push_back(new ZagLight());
            ASSERT_TRUE(table.setLight(placed.back(), slot));
        }
        // The member is set directly because setLights would itself add a default light to an
        // empty slot 0, and so change the table before the call under test.
        scene.lightTable = &table;
        EXPECT_EQ(scene.addDefaultLight(), c.slot);
        for (size_t i = 0; i < c.taken.size(); ++i)
            EXPECT_EQ(table.light(c.taken[i]), placed[i]);  // nothing replaced
        if (c.slot >= 0) {
            ASSERT_NE(table.light(c.slot), nullptr);
            EXPECT_EQ(table.light(c.slot)->id, c.slot + 1);
        }
        EXPECT_TRUE(table.isFull() || c.slot < 0 || c.taken.size() < 7);
        // The table lives for one round of the loop only. The scene is pointed back at the global
        // table before the local one is destroyed along with its lights.
        scene.lightTable = &ZagGlobalSceneLights;
    }
}

// Only slot 0 decides. A light in slot 5 does not count as lighting for the table, while a light
// already in slot 0 prevents any addition, even in the free slot 1.
TEST_F(ZagSceneTest, AnotherTableGetsTheDefaultLightOnlyWhenItsFirstSlotIsEmpty) {
    vtest::TestScene scene;
    ZagSceneLights withFirst, withoutFirst;
    auto* own = new ZagLight();
    withFirst.setLight(own, 0);
    withoutFirst.setLight(new ZagLight(), 5);
    scene.setLights(&withFirst);
    EXPECT_EQ(withFirst.light(0), own);
    EXPECT_EQ(withFirst.light(1), nullptr);
    scene.setLights(&withoutFirst);
    ASSERT_NE(withoutFirst.light(0), nullptr);
    EXPECT_TRUE(withoutFirst.light(0)->fixedToViewer);
    EXPECT_NE(withoutFirst.light(5), nullptr);
    // Both local tables were declared after the scene and are destroyed before it, so the scene
    // must let go of them here.
    scene.lightTable = &ZagGlobalSceneLights;
}

// The numbers cover both edges, -1 and 8, and values far outside. Setters without a result are
// simply called; the check after the loop then shows that the light in slot 0 survived them.
TEST_F(ZagSceneTest, SlotNumbersOutsideTheTableAreRefused) {
    vtest::TestScene scene;
    ZagSceneLights& table = *scene.lights();
    // A stack object can stand in for a light here because the table must refuse it. Had it been
    // accepted, the table would later delete memory that never came from new. Its id staying 0
    // shows that a refusal happens before anything is written to the light.
    ZagLight stray;
    for (int slot : {-1, 8, 1000, -1000}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(table.setLight(&stray, slot));
        EXPECT_EQ(stray.id, 0);
        EXPECT_EQ(table.takeLight(slot), nullptr);
        EXPECT_EQ(scene.light(slot), nullptr);
        scene.deleteLight(slot);
        scene.setLightCastsShadows(slot, true);
        scene.setLightShowsShadowVolume(slot, true);
    }
    EXPECT_NE(scene.light(0), nullptr);
    EXPECT_EQ(scene.lastLightSlot(), 7);
    // An empty slot ignores the flags; a light takes them.
    scene.setLightCastsShadows(3, true);
    EXPECT_EQ(scene.light(3), nullptr);
    scene.setLightCastsShadows(0, true);
    scene.setLightShowsShadowVolume(0, true);
    EXPECT_TRUE(scene.light(0)->castsShadows);
    EXPECT_TRUE(scene.light(0)->sceneFlag);
}

// Adding returns the slot and gives the light an id one higher, so the eight lights get slots 0 to
// 7 and ids 1 to 8. A ninth is refused with its id untouched. Once slot 4 is emptied, the next
// light added goes there and not to the end.
TEST_F(ZagSceneTest, AddingLightsFillsTheTableAndTakingEmptiesASlot) {
    ZagSceneLights table;
    std::vector<ZagLight*> lights;
    for (int i = 0; i < 8; ++i) {
        lights.push_back(new ZagLight());
        EXPECT_EQ(table.addLight(lights.back()), i);
        EXPECT_EQ(lights.back()->id, i + 1);
    }
    EXPECT_TRUE(table.isFull());
    ZagLight extra;
    EXPECT_EQ(table.addLight(&extra), -1);
    EXPECT_EQ(extra.id, 0);
    EXPECT_EQ(table.takeLight(4), lights[4]);
    EXPECT_FALSE(table.isFull());
    EXPECT_EQ(table.addLight(lights[4]), 4);
    // The table deletes what it holds (the sanitizer sees a leak otherwise).
}

// --- The transform in view axes

struct Angles {
    float h, u, d;
};

Angles readOrientation(const ZagScene& scene) {
    Angles a{};
    scene.orientation(a.h, a.u, a.d);
    return a;
}

// Two sets of angles describe each rotation, and the reading picks the one with the smaller third
// angle. The other set is found by taking 180 minus the first, 180 plus the second and the third
// less 180: 10, 20, 100 becomes 170, 200, -80. With a third angle of 40 nothing changes. Both up
// axes must give the same readings.
TEST_F(ZagSceneTest, OrientationReadsBackTheSmallerDepthAngle) {
    struct Case {
        const char* what;
        Angles set, read;  // degrees
    };
    const Case cases[] = {
        {"none", {0, 0, 0}, {0, 0, 0}},
        {"170 about the depth axis", {0, 0, 170}, {180, 180, -10}},
        {"-170 about the depth axis", {0, 0, -170}, {180, 180, 10}},
        {"small angles about each", {20, -30, 40}, {20, -30, 40}},
        {"a half turn and more about the depth axis", {10, 20, 100}, {170, 200, -80}},
    };
    for (bool zUp : {false, true}) {
        vtest::TestScene scene;
        if (zUp)
            scene.setZUp();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (zUp ? ", z up" : ", y up"));
            scene.setOrientation(c.set.h * Degree, c.set.u * Degree, c.set.d * Degree);
            const Angles a = readOrientation(scene);
            EXPECT_NEAR(a.h / Degree, c.read.h, 1e-3);
            EXPECT_NEAR(a.u / Degree, c.read.u, 1e-3);
            EXPECT_NEAR(a.d / Degree, c.read.d, 1e-3);
            // Both readings describe the same rotation.
            vtest::TestScene again;
            if (zUp)
                again.setZUp();
            again.setOrientation(a.h, a.u, a.d);
            // The first twelve elements hold the rotated axes; the translation starts at index 12
            // and plays no part in this comparison.
            for (int k = 0; k < 12; ++k)
                EXPECT_NEAR(again.transform[k], scene.transform[k], 1e-5) << k;
        }
    }
}

// The same three numbers land on different world axes. With y up, 1, 2, 3 become x, y, z; with z
// up the first goes to y, the second to z and the third, the depth, to x, which gives the point
// (3, 1, 2). The turns are tested by absolute value, so the test leaves their direction open.
TEST_F(ZagSceneTest, TheViewAxesFollowTheUpAxis) {
    vtest::TestScene scene;
    scene.setPosition(1, 2, 3);
    EXPECT_EQ(scene.transform.translation(), ZtPoint(1, 2, 3));  // x, y, z
    scene.setOrientation(0, 0, 90 * Degree);                     // about the depth axis z
    EXPECT_NEAR(scene.transform[0], 0, 1e-6);
    EXPECT_NEAR(std::fabs(scene.transform[1]), 1, 1e-6);  // x turns into y

    vtest::TestScene zUp;
    zUp.setZUp();
    zUp.setPosition(1, 2, 3);
    EXPECT_EQ(zUp.transform.translation(), ZtPoint(3, 1, 2));  // y, z, x
    zUp.setOrientation(0, 0, 90 * Degree);                     // about the depth axis x
    EXPECT_NEAR(zUp.transform[5], 0, 1e-6);
    EXPECT_NEAR(std::fabs(zUp.transform[6]), 1, 1e-6);  // y turns into z
    EXPECT_NEAR(zUp.transform[0], 1, 1e-6);
}

// The order of the loop matters: the scene starts with y up, goes to z up and then returns, so the
// second round also catches values lost in the first. Angles are worked out again from the matrix
// and need a tolerance, while positions are compared exactly. The light must keep pointing along
// the depth axis, which is x with z up and z with y up.
TEST_F(ZagSceneTest, ChangingTheUpAxisKeepsTheViewAxisValuesAndAimsTheLights) {
    vtest::TestScene scene;
    scene.setOrientation(20 * Degree, -30 * Degree, 40 * Degree);
    scene.setPosition(4, 5, 6);
    const Angles before = readOrientation(scene);
    for (bool zUp : {true, false}) {
        SCOPED_TRACE(zUp ? "z up" : "y up back");
        if (zUp)
            scene.setZUp();
        else
            scene.setYUp();
        const Angles a = readOrientation(scene);
        EXPECT_NEAR(a.h, before.h, 1e-5);
        EXPECT_NEAR(a.u, before.u, 1e-5);
        EXPECT_NEAR(a.d, before.d, 1e-5);
        float h, u, d;
        scene.position(h, u, d);
        EXPECT_EQ(h, 4);
        EXPECT_EQ(u, 5);
        EXPECT_EQ(d, 6);
        const ZaLightPosAttr* p = scene.light(0)->positionAttr();
        EXPECT_EQ(p->x, zUp ? 1 : 0);
        EXPECT_EQ(p->y, 0);
        EXPECT_EQ(p->z, zUp ? 0 : 1);
        EXPECT_EQ(p->w, 0);
        EXPECT_EQ(scene.floor.upAxis, zUp ? 2 : 1);
    }
}

// The quarter turn makes sure that the rotation is included when the point is moved; without one,
// simply negating the point would be enough.
TEST_F(ZagSceneTest, CentringMovesThePointOntoTheDepthAxis) {
    for (bool zUp : {false, true}) {
        SCOPED_TRACE(zUp ? "z up" : "y up");
        vtest::TestScene scene;
        if (zUp)
            scene.setZUp();
        scene.setPosition(1, 2, 3);
        scene.setOrientation(0, 90 * Degree, 0);
        const ZtPoint local(10, 20, 30);
        scene.centerAt(local);
        ZtPoint world;
        ZtCoordSystem::transformPoint(world, local, scene.transform);
        // An array lets the floor's axis numbers pick the two components across the view, so one
        // pair of checks serves both up axes. The component left over is the depth.
        const float w[3] = {world.x, world.y, world.z};
        EXPECT_NEAR(w[scene.floor.firstAxis], 0, 1e-4);
        EXPECT_NEAR(w[scene.floor.upAxis], 0, 1e-4);
        float h, u, d;
        scene.position(h, u, d);
        EXPECT_EQ(d, 3);  // depth unchanged
    }
}

// --- Frames across the tree

TEST_F(ZagSceneTest, FramesOfDescendantsAreShiftedByEveryOffsetOnTheWay) {
    // A frame number grows by each animation's offset on the way up: frame 2 of the grandchild is
    // 2 + 3 = 5 in the child and 5 + 5 = 10 in the scene. Setting the scene to 10 carries the same
    // offsets back down, which leaves the grandchild at 2.
    vtest::TestScene scene;
    ZagAnim child, grandchild;
    scene.addChild(&child);
    child.addChild(&grandchild);
    child.setFrameOffset(5);
    grandchild.setFrameOffset(3);
    scene.setFrameFromDescendant(&grandchild, 2);
    EXPECT_EQ(scene.currentFrame(), 10);
    EXPECT_EQ(grandchild.currentFrame(), 2);
    scene.setFrame(4);
    EXPECT_EQ(scene.currentFrame(), 4);

    struct Case {
        int childOffset, grandchildOffset, frame;
        const ZagAnim* ancestor;
        bool before;
    };
    // Frame numbers start at 1, so a number of 0 or less at any level counts as before the start.
    // With offsets -9 and 3, frame 2 is 5 in the child and -4 in the scene, so the answer depends
    // on whether the walk ends at the child or goes on to the scene.
    const Case cases[] = {
        {5, 3, 2, &scene, false},      {5, 3, 0, &scene, true},  // at 0 in the grandchild itself
        {5, -4, 2, &scene, true},                                // -2 in the child
        {-9, 3, 2, &scene, true},                                // -4 in the scene
        {-9, 3, 2, &child, false},                               // the scene is not asked
        {5, 3, -1, &grandchild, true},
    };
    for (const Case& c : cases) {
        child.frameOffset = c.childOffset;
        grandchild.frameOffset = c.grandchildOffset;
        EXPECT_EQ(ZagScene::isBeforeStartIn(c.ancestor, &grandchild, c.frame), c.before)
            << c.childOffset << " " << c.grandchildOffset << " " << c.frame;
    }
    // Taken apart from the bottom up, while all three objects still exist. The children are local
    // and are destroyed before the scene.
    child.detachChild(&grandchild);
    scene.detachChild(&child);
}

// The scene has no frames of its own; its frame numbers are the union of those of its children
// after their offsets. Here that is 3, 5 and 9 from one child and 2 + 10 = 12 from the other.
TEST_F(ZagSceneTest, NavigationStepsThroughTheStoredFramesOfTheWholeTree) {
    vtest::TestScene scene;
    ZaMotion framesA, framesB;
    vtest::fillFrames(framesA, {3, 5, 9});
    vtest::fillFrames(framesB, {2});
    ZagAnim a, b;
    scene.addChild(&a);
    // Without any stored frame there is nowhere to go.
    for (bool stepStored : {true, false}) {
        // The answer -1 must not depend on the stepping mode: even stepping by one needs at least
        // one stored frame somewhere in the tree.
        scene.stepStoredFrames = stepStored;
        EXPECT_EQ(scene.firstFrameNumber(), -1);
        EXPECT_EQ(scene.nextFrameNumber(4), -1);
        EXPECT_EQ(scene.previousFrameNumber(4), -1);
    }
    a.setFrames(&framesA);
    b.setFrames(&framesB);
    scene.addChild(&b);
    b.setFrameOffset(10);  // its frame 2 is the scene's 12
    EXPECT_EQ(scene.firstFrameNumber(), 3);
    EXPECT_EQ(scene.lastFrameNumber(), 12);

    struct Case {
        bool stepStored;
        int frame, previous, next;
    };
    // Stepping through stored frames looks for the nearest one on either side, even from a number
    // that is not stored: from 20 the previous is 12 and there is no next, hence -1. Stepping by
    // one ignores the stored range, so 40 leads to 41 although the last stored frame is 12.
    const Case cases[] = {
        {true, 5, 3, 9},     {true, 9, 5, 12}, {true, 12, 9, -1},
        {true, 3, -1, 5},    {true, 1, -1, 3}, {true, 20, 12, -1},
        {false, 12, 11, 13}, {false, 3, 2, 4}, {false, 40, 39, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + (c.stepStored ? " stepping stored" : " by one"));
        scene.stepStoredFrames = c.stepStored;
        EXPECT_EQ(scene.previousFrameNumber(c.frame), c.previous);
        EXPECT_EQ(scene.nextFrameNumber(c.frame), c.next);
    }

    scene.stepStoredFrames = true;
    scene.goToLastFrame();
    EXPECT_EQ(scene.currentFrameNumber(), 12);
    EXPECT_TRUE(scene.isAtLastFrame());
    // Going to the scene's frame 12 sets every child to its own number, which here is 12 less the
    // offset of 10.
    EXPECT_EQ(b.currentFrame(), 2);
    scene.goToNextFrame();  // none after the last: stays
    EXPECT_EQ(scene.currentFrameNumber(), 12);
    scene.goToPreviousFrame();
    EXPECT_EQ(scene.currentFrameNumber(), 9);
    EXPECT_EQ(a.currentFrame(), 9);
    scene.goToFirstFrame();
    EXPECT_EQ(scene.currentFrameNumber(), 3);
    EXPECT_TRUE(scene.isAtFirstFrame());
    // With no stored frame before the first, the previous number is -1; the scene must stay at 3
    // and not move to that value.
    scene.goToPreviousFrame();
    EXPECT_EQ(scene.currentFrameNumber(), 3);
    scene.goToNextFrame();
    EXPECT_EQ(scene.currentFrameNumber(), 5);
    // The animated model's own form, on a plain animation tree.
    ZagAnim root;
    ZagAnim onlyChild;
    onlyChild.setFrames(&framesA);
    // This child belongs to a plain animation and not to a scene, so its index of stored frames is
    // built by hand before the root searches for the first one.
    onlyChild.rebuildFrameIndex();
    root.addChild(&onlyChild);
    root.goToFirstFrame();
    EXPECT_EQ(root.currentFrame(), 3);
    EXPECT_EQ(onlyChild.currentFrame(), 3);
    root.detachChild(&onlyChild);
    scene.detachChild(&b);
    scene.detachChild(&a);
}

// --- Shadows, axes and copies

class ZagSceneModelTest : public ZagSceneTest {
protected:
    void SetUp() override {
        ZagSceneTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a model that failed to load.
        ASSERT_TRUE(vtest::loadModel(model, dir, "quads.mdl", vtest::twoQuadsText()));
        anim.setModel(&model);
        scene.addChild(&anim);
    }
    // The selection and the shadow data are dropped while the scene, the animation and the model
    // they refer to all exist.
    void TearDown() override {
        scene.clearSelection();
        scene.setShadowMode(0);
        ZagSceneTest::TearDown();
    }

    vtest::TempDir dir;
    ZagModel model;
    ZagAnim anim;
    // Declared last and therefore destroyed first, while the animation it refers to and that
    // animation's model are still there.
    vtest::TestScene scene;
};

// Shadow data belongs to the bodies and exists only while the mode is not 0. It is built on
// leaving 0 and deleted on returning to it; a change between two modes that are both on keeps the
// same object, which the pointer comparison checks.
TEST_F(ZagSceneModelTest, ShadowDataFollowsTheShadowModeLeavingAndReachingZero) {
    ZagBody* torso = model.body(1);
    ZagBody* head = model.body(2);
    EXPECT_EQ(torso->shadowData, nullptr);
    scene.setShadowMode(1);
    ASSERT_NE(torso->shadowData, nullptr);
    ASSERT_NE(head->shadowData, nullptr);
    EXPECT_EQ(torso->shadowData->faces.count, 1);
    const ZagShadowData* built = torso->shadowData;
    scene.setShadowMode(2);  // still on: nothing rebuilt
    EXPECT_EQ(torso->shadowData, built);
    EXPECT_EQ(scene.shadowMode, 2);
    scene.setShadowMode(0);
    EXPECT_EQ(torso->shadowData, nullptr);
    EXPECT_EQ(head->shadowData, nullptr);
    // Occluders cast no shadow and get no data.
    anim.occluderOnly = true;
    // The argument true has to count as mode 1.
    scene.setShadowMode(true);
    EXPECT_EQ(scene.shadowMode, 1);
    EXPECT_EQ(torso->shadowData, nullptr);
}

// Each level uses its own axis, so the result tells which transforms went in: 5 along x from the
// child, 3 along y from the grandchild, and none of the scene's 100. For the scene itself nothing
// is left to multiply and the translation is zero.
TEST_F(ZagSceneModelTest, WorldMatricesAndBodyPointsLeaveTheTopTransformOut) {
    ZagAnim grandchild;
    grandchild.setModel(&model);
    anim.addChild(&grandchild);
    scene.transform[13] = 100;  // the scene's own transform is not included
    anim.transform[12] = 5;
    grandchild.transform[13] = 3;
    ZtCoordSystem m;
    ZagScene::worldMatrixOf(m, &grandchild);
    EXPECT_EQ(m.translation(), ZtPoint(5, 3, 0));
    // The grandchild has no frame set, so asking for a particular frame must give the same matrix
    // as asking for none.
    ZagScene::worldMatrixOf(m, &grandchild, 7);
    EXPECT_EQ(m.translation(), ZtPoint(5, 3, 0));
    ZagScene::worldMatrixOf(m, &scene);
    EXPECT_EQ(m.translation(), ZtPoint(0, 0, 0));

    // Head's box is centred on its origin, 2 along x from the torso.
    struct Case {
        const ZagAnim* ancestor;
        const ZagAnim* anim;
        ZtPoint expected;
    };
    // The transform of the ancestor given is left out, those below it are included. Seen from the
    // scene, the head lies at 5 + 2 = 7 along x; seen from the child, whose own 5 then drops out,
    // it lies at 2.
    const Case cases[] = {
        {&scene, &anim, ZtPoint(7, 0, 0)},
        {&scene, &grandchild, ZtPoint(7, 3, 0)},
        {&anim, &grandchild, ZtPoint(2, 3, 0)},
    };
    for (const Case& c : cases) {
        ZtPoint p;
        bool found = false;
        ZagScene::bodyPointIn(c.ancestor, p, c.anim, model.body(2), found);
        EXPECT_TRUE(found);
        EXPECT_EQ(p, c.expected);
    }
    // With a frame set that has no frame at the current number: not found.
    ZaMotion empty;
    grandchild.setFrames(&empty);
    ZtPoint p;
    // Starts as true, the opposite of the expected answer, so the call has to write the flag for
    // the check to pass.
    bool found = true;
    ZagScene::bodyPointIn(&scene, p, &grandchild, model.body(2), found);
    EXPECT_FALSE(found);
    anim.detachChild(&grandchild);
}

// The scene's axes and the axes of the single bodies are separate flags, held by the scene and by
// the child animation. One call must switch both, and hiding must leave no body's axes behind.
TEST_F(ZagSceneModelTest, TheAxesShowWithTheLocalAxesOfEveryBody) {
    scene.showAxes();
    EXPECT_FALSE(scene.axes.hidden);
    EXPECT_TRUE(anim.isBodyAxesShown(model.body(1)));
    EXPECT_TRUE(anim.isBodyAxesShown(model.body(2)));
    scene.hideAxes();
    EXPECT_TRUE(scene.axes.hidden);
    EXPECT_EQ(anim.bodyAxesShownCount(), 0);
}

// The test never renders, so this is not called; it only supplies a function and a data pointer
// that can be recognised in the copy.
int countingCallback(ZagScene*, void* data) { return ++*static_cast<int*>(data); }

// Children are shared by pointer, so both scenes refer to the same animation. The floor, the
// callbacks and the selection are copied. The light table and the shadow mode are not: the copy
// starts with the global table and mode 0, although the original was changed in both. The axes get
// materials of their own.
TEST_F(ZagSceneModelTest, ACopySharesTheChildrenAndCopiesTheSelection) {
    int calls = 0;
    scene.preRenderCallback = countingCallback;
    scene.preRenderData = &calls;
    scene.floor.setZUp();
    scene.floor.gridSpacing = 5;
    scene.selectBody(&anim, 1, 0);
    ZagSceneLights other;
    // Assigned directly, since setLights would put a default light into the empty table.
    scene.lightTable = &other;
    scene.shadowMode = 2;

    vtest::TestScene copy(scene);
    ASSERT_EQ(copy.children.size(), 1u);
    EXPECT_EQ(copy.children[0], &anim);
    ASSERT_EQ(copy.selection.count, 1);
    EXPECT_EQ(copy.selection.items[0].body, model.body(1));
    EXPECT_EQ(copy.floor.upAxis, 2);
    EXPECT_EQ(copy.floor.gridSpacing, 5);
    EXPECT_EQ(copy.preRenderCallback, scene.preRenderCallback);
    EXPECT_EQ(copy.preRenderData, &calls);
    EXPECT_EQ(copy.lights(), &ZagGlobalSceneLights);
    EXPECT_EQ(copy.shadowMode, 0);
    EXPECT_NE(copy.axes.xMaterial, scene.axes.xMaterial);
    // The local table is destroyed at the end of the test, before the fixture's scene, so the
    // scene is pointed back at the global one.
    scene.lightTable = &ZagGlobalSceneLights;
    copy.resetSelection();
}

// --- Selection

class ZagSceneSelectionTest : public ZagSceneTest {
protected:
    void SetUp() override {
        ZagSceneTest::SetUp();
        ASSERT_TRUE(vtest::loadModel(model, dir, "humanoid.mdl", vtest::humanoidModelText()));
        anim.setModel(&model);
        scene.addChild(&anim);
    }
    void TearDown() override {
        scene.clearSelection();
        ZagSceneTest::TearDown();
    }

    // The result of the lookup is used unchecked, so the name must be that of a body in the
    // generated humanoid.
    int id(const char* name) const { return model.bodyByName(name)->id(); }
    ZagBody* body(const char* name) const { return model.bodyByName(name); }
    // The selected bodies' names in selection order, the current one
    // marked with a star.
    std::string selected() const {
        std::string out;
        for (int i = 0; i < scene.selection.count; ++i) {
            const ZagAnimBody_t& p = scene.selection.items[i];
            if (!out.empty())
                out += " ";
            out += p.body->name().chars();
            // The star depends on the scene's current pair alone. If that pair is not part of the
            // selection, no name gets a star, which is how "head" without one can be a correct
            // answer.
            if (p.anim == scene.lastSelectedAnim && p.body == scene.lastSelectedBody)
                out += "*";
            // The selection is stored twice, as the scene's list and as a flag per body in the
            // animation. Checking the flag here makes every test that prints the selection also
            // check that the two agree.
            EXPECT_TRUE(p.anim->isBodySelected(p.body->id())) << p.body->name().chars();
        }
        return out;
    }

    vtest::TempDir dir;
    ZagModel model;
    ZagAnim anim;
    vtest::TestScene scene;
};

// The steps build on one another: each starts from the selection and the current pair that the
// step before it left, so a step cannot be moved or removed without revising those that follow.
TEST_F(ZagSceneSelectionTest, ReplaceToggleAndRangeModes) {
    struct Step {
        const char* body;
        int mode;
        const char* expected;
    };
    const Step steps[] = {
        {"head", 0, "head*"},
        {"chest", 1, "head chest*"},
        {"pelvis", 0, "pelvis*"},
        // Range from the current pair: up to the common ancestor and down.
        {"hand_L", 2, "pelvis spine chest clavicle_L upperarm_L forearm_L hand_L*"},
        {"head", 0, "head*"},
        {"head", 2, "head*"},  // the same pair alone
        {"chest", 1, "head chest*"},
        // Toggling the current body off makes the latest remaining current.
        {"chest", 1, "head*"},
        {"neck", 7, "head"},  // any other mode only moves the current mark
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.body) + " mode " + std::to_string(s.mode));
        // Mode 0 replaces the selection, 1 toggles the one body and 2 selects the range from the
        // current pair. After mode 7 the neck is current without being selected.
        scene.selectBody(&anim, id(s.body), s.mode);
        EXPECT_EQ(selected(), s.expected);
    }
    EXPECT_TRUE(anim.isBodyCurrent(id("neck")));
    EXPECT_FALSE(anim.isBodyCurrent(id("head")));
    EXPECT_EQ(scene.selectedBody(), body("neck"));
}

// The range climbs from the first body to the nearest common ancestor and then descends to the
// second. Both ends are included and the ancestor appears once, here the chest. The order runs
// from start to end, which also puts the second hand last and makes it current when the scene
// selects the range.
TEST_F(ZagSceneSelectionTest, RangeFromHandToHandRunsThroughTheCommonAncestorNeverTheRoot) {
    ZtDArray<ZagAnimBody_t> range;
    ZagScene::rangeBetween(range, &anim, body("hand_L"), &anim, body("hand_R"));
    std::vector<std::string> names;
    for (int i = 0; i < range.count; ++i) {
        EXPECT_EQ(range.items[i].anim, &anim);
        names.push_back(range.items[i].body->name().chars());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"hand_L", "forearm_L", "upperarm_L", "clavicle_L", "chest",
                                        "clavicle_R", "upperarm_R", "forearm_R", "hand_R"}));

    // Through the scene: hand to hand with the range mode.
    scene.selectBody(&anim, id("hand_L"), 0);
    scene.selectBody(&anim, id("hand_R"), 2);
    EXPECT_EQ(selected(),
              "hand_L forearm_L upperarm_L clavicle_L chest clavicle_R upperarm_R forearm_R "
              "hand_R*");
    // Body 0 is the model's root, which connects everything but must not be selected by a range.
    EXPECT_FALSE(anim.isBodySelected(0));

    // A foot and a hand meet at the pelvis, the top body below the root.
    range.setSize(0);
    ZagScene::rangeBetween(range, &anim, body("toes_R"), &anim, body("head"));
    names.clear();
    for (int i = 0; i < range.count; ++i)
        names.push_back(range.items[i].body->name().chars());
    EXPECT_EQ(names, (std::vector<std::string>{"toes_R", "foot_R", "shin_R", "thigh_R", "pelvis",
                                               "spine", "chest", "neck", "head"}));
}

// The two animations have no common body even though they share a model. The path therefore climbs
// to the top body of the first, the pelvis, and comes down from the pelvis of the second, so that
// name appears twice with different animations.
TEST_F(ZagSceneSelectionTest, RangeAcrossTwoAnimationsGoesThroughBothTops) {
    ZagAnim other;
    other.setModel(&model);
    scene.addChild(&other);
    ZtDArray<ZagAnimBody_t> range;
    ZagScene::rangeBetween(range, &anim, body("neck"), &other, body("chest"));
    std::vector<std::string> got;
    for (int i = 0; i < range.count; ++i)
        got.push_back(std::string(range.items[i].anim == &anim ? "a:" : "b:") +
                      range.items[i].body->name().chars());
    EXPECT_EQ(got, (std::vector<std::string>{"a:neck", "a:chest", "a:spine", "a:pelvis", "b:pelvis",
                                             "b:spine", "b:chest"}));
    scene.clearSelection();
    // The second animation is local and is taken out of the scene before it is destroyed; the
    // selection was cleared first so that no pair refers to it.
    scene.removeChild(&other);
}

// Returning true accepts the body. The function uses its animation and the body it looks up
// without checking either for null.
bool refuseHead(ZagScene*, ZagAnim* a, int bodyId, void*) {
    return a->model()->body(bodyId)->name() != "head";
}

TEST_F(ZagSceneSelectionTest, TheFilterVetoesAndBadIdsChangeNothing) {
    scene.selectFilter = refuseHead;
    scene.selectBody(&anim, id("chest"), 0);
    scene.selectBody(&anim, id("head"), 0);
    EXPECT_EQ(selected(), "chest*");
    // The filter is still installed and uses its arguments unchecked, so the scene has to turn
    // away a bad id or a null animation before asking it. The modes vary so that neither a
    // replacement nor a toggle clears the chest on the way.
    scene.selectBody(&anim, 999, 0);
    scene.selectBody(&anim, -3, 1);
    scene.selectBody(nullptr, 1, 0);
    EXPECT_EQ(selected(), "chest*");
    scene.selectFilter = nullptr;
}

// The map groups bodies by animation and so loses the order of selection. That is why setSelection
// takes the current pair as separate arguments. It replaces the earlier selection as a whole: the
// head, selected before, must lose its flag.
TEST_F(ZagSceneSelectionTest, MapsAndListsOfTheSelection) {
    scene.selectBody(&anim, id("head"), 0);
    scene.selectBody(&anim, id("chest"), 1);
    ZagAnimBodySets map;
    scene.selectionMap(map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[&anim].size(), 2u);

    ZagAnimBodySets wanted;
    wanted[&anim].insert(body("foot_L"));
    wanted[&anim].insert(body("toes_L"));
    wanted[&anim].insert(body("neck"));
    scene.setSelection(wanted, &anim, body("neck"));
    EXPECT_EQ(scene.selection.count, 3);
    EXPECT_EQ(scene.selectedBody(), body("neck"));
    EXPECT_TRUE(anim.isBodyCurrent(id("neck")));
    EXPECT_FALSE(anim.isBodySelected(id("head")));
    ZtDArray<ZagAnimBody_t> list;
    scene.getSelection(list);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.items[2].body, body("neck"));
    scene.clearSelection();
    EXPECT_FALSE(scene.hasSelection());
    EXPECT_FALSE(scene.hasCurrentPair());
    EXPECT_FALSE(anim.anyBodySelected());
}

TEST_F(ZagSceneSelectionTest, TheSelectionHighlightsWithItsRelatives) {
    // Lists the names in the order of the animation's body data, not in the order of highlighting,
    // so the expected strings follow the model's order.
    auto highlighted = [this] {
        std::string out;
        for (int i = 0; i < anim.bodyData.count; ++i)
            if (anim.bodyData.items[i].highlighted) {
                if (!out.empty())
                    out += " ";
                out += model.body(anim.bodyData.items[i].bodyId)->name().chars();
            }
        return out;
    };
    struct Case {
        const char* what;
        void (*op)(ZagScene& scene);
        const char* expected;
    };
    const Case cases[] = {
        // both bodies are carried by the pelvis, the one top mover
        {"mover chains", [](ZagScene& s) { s.highlightSelectionMoverChains(); },
         "pelvis spine chest neck head clavicle_L upperarm_L forearm_L hand_L clavicle_R upperarm_R "
         "forearm_R hand_R thigh_L shin_L foot_L toes_L thigh_R shin_R foot_R toes_R"},
        {"the selection", [](ZagScene& s) { s.highlightSelection(); }, "neck hand_L"},
        {"with ancestors", [](ZagScene& s) { s.highlightSelectionWithAncestors(); },
         "pelvis spine chest neck clavicle_L upperarm_L forearm_L hand_L"},
        {"with descendants", [](ZagScene& s) { s.highlightSelectionWithDescendants(); },
         "neck head hand_L"},
    };
    // The neck and one hand lie on different branches above the chest, so their chains of
    // ancestors overlap and have to be merged. The hand is selected last and is the current body.
    scene.selectBody(&anim, id("neck"), 0);
    scene.selectBody(&anim, id("hand_L"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The operations are compared from an empty start; otherwise the long list of the first
        // case would hide what the later ones highlight.
        scene.unhighlightChildren();
        EXPECT_EQ(highlighted(), "");
        c.op(scene);
        EXPECT_EQ(highlighted(), c.expected);
    }
    // Undoes what the last case of the loop highlighted. The pairs below do the same for the other
    // operations: each removal must take away everything that its counterpart added.
    scene.unhighlightSelectionWithDescendants();
    EXPECT_EQ(highlighted(), "");
    scene.highlightSelectionMoverChains();
    scene.unhighlightSelectionMoverChains();
    EXPECT_EQ(highlighted(), "");
    scene.highlightSelection();
    scene.unhighlightSelection();
    EXPECT_EQ(highlighted(), "");

    scene.highlightAllButCurrent();  // hand_L is current
    EXPECT_FALSE(anim.isBodyHighlighted(id("hand_L")));
    EXPECT_TRUE(anim.isBodyHighlighted(id("toes_R")));
    ZagScene::unhighlightAll(&anim, false);
    EXPECT_EQ(highlighted(), "");
    ZagScene::highlightAll(&anim, false);
    EXPECT_TRUE(anim.isBodyHighlighted(id("head")));
    scene.unhighlightChildren();

    // Only the scene's own children are touched by body id.
    ZagAnim stranger;
    stranger.setModel(&model);
    scene.highlightBodyOf(&stranger, id("head"));
    EXPECT_FALSE(stranger.isBodyHighlighted(id("head")));
    scene.highlightBodyOf(&anim, id("head"));
    EXPECT_EQ(highlighted(), "head");
    scene.unhighlightBodyOf(&anim, id("head"));
    EXPECT_EQ(highlighted(), "");
}

// The child carries a grandchild, and both have a selected body. When the child leaves, the pairs
// of its whole subtree must go and not just its own. The current pair was the grandchild's, so the
// scene also has to choose a new one from what remains.
TEST_F(ZagSceneSelectionTest, AnAnimationLeavingTheTreeTakesItsPairsAlong) {
    struct Case {
        const char* what;
        // The child is passed as its owning pointer, since the last case destroys it by resetting
        // that pointer.
        void (*leave)(ZagScene& scene, ZagAnim* parent, std::unique_ptr<ZagAnim>& child);
    };
    const Case cases[] = {
        {"detached from the scene",
         [](ZagScene& s, ZagAnim*, std::unique_ptr<ZagAnim>& c) { s.detachChild(c.get()); }},
        {"detached from its parent",
         [](ZagScene&, ZagAnim* p, std::unique_ptr<ZagAnim>& c) { p->detachChild(c.get()); }},
        {"destroyed", [](ZagScene&, ZagAnim*, std::unique_ptr<ZagAnim>& c) { c.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case because one of them destroys the child. The grandchild's
        // pointer is declared later and so is released first when the round ends.
        auto child = std::make_unique<ZagAnim>();
        child->setModel(&model);
        auto grandchild = std::make_unique<ZagAnim>();
        grandchild->setModel(&model);
        // In the second case the child hangs below the fixture's animation and is detached there
        // without a call to the scene. The scene must still learn of it and drop the pairs.
        const bool underScene = std::string(c.what) != "detached from its parent";
        ZagAnim* parent = underScene ? static_cast<ZagAnim*>(&scene) : &anim;
        parent->addChild(child.get());
        child->addChild(grandchild.get());
        scene.selectBody(&anim, id("head"), 0);
        scene.selectBody(child.get(), id("chest"), 1);
        scene.selectBody(grandchild.get(), id("neck"), 1);
        ASSERT_EQ(scene.selection.count, 3);
        if (std::string(c.what) == "destroyed")
            grandchild.reset();  // leaves first, then its parent
        c.leave(scene, parent, child);
        // Three pairs were selected; only the one in the fixture's animation may be left,
        // whichever way the child went.
        ASSERT_EQ(scene.selection.count, 1);
        EXPECT_EQ(scene.selection.items[0].anim, &anim);
        // The latest remaining selection is current again.
        EXPECT_EQ(scene.selectedAnimation(), &anim);
        EXPECT_EQ(scene.selectedBody(), body("head"));
        EXPECT_TRUE(anim.isBodyCurrent(id("head")));
        scene.clearSelection();
        if (child)
            parent->detachChild(child.get());
    }
}

}  // namespace
