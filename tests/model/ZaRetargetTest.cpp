// Retargeting a motion between models: identical humanoids reproduce the
// frames, a figure twice the size takes the motion at scale 2, rest frames
// that are turned keep each body's turn away from its rest pose; the
// checks with their messages (bodies missing or unmapped in the target,
// origins apart, ids the source model lacks); bodies without motion left
// alone; a body the solver cannot reach; models without a reference body;
// and the global-transform table against the world matrices.
#include "model/ZaMotionConvert.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "model/ZaAnim.h"
#include "model/ZaModel.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/bodymap/MotionSupport.h"
#include "tests/bodymap/SkeletonSupport.h"
#include "tests/model/HumanoidSkeleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtest::expectNear;
using vtest::expectSameMotion;
using vtest::messagesOf;

using ZaRetarget = vtest::GlobalErrorsCleared;

// Checking is on and a miss is an error. Tests that expect a miss turn one of the two off in their
// own options.
const ZaSolveOptions kChecked = {true, true, 0.05f};
const float kTolerance = 0.01f;

// The humanoid, its mapping and a generated motion: the source side.
struct Humanoid {
    ZaModel model;
    ZaLockableMapping mapping;
    ZaMotion motion;

    // leaveOut names a body the model is built without. The mapping is made from the finished
    // model, while the motion depends on the frame count alone and is the same for every scale.
    explicit Humanoid(int frames = 12, float scale = 1.0f, const char* leaveOut = nullptr) {
        vtest::buildHumanoid(model, scale, leaveOut);
        vtest::humanoidMapping(mapping, model);
        motion = vtest::humanoidMotion(frames);
    }
    // The body must exist: a name the model lacks gives null from bodyByName, and that is used
    // here without a test.
    int id(const char* name) const { return model.bodyByName(name)->id(); }
    // The sysvars of a body's map.
    std::vector<int> sysVarsOf(const char* name) const {
        // The body must also have a map. The ids come in the map's order, which lets tests pair
        // the lists of two humanoids by index.
        ZtDArray<int> ids;
        mapping.bodyMap(id(name))->sysVarIds(ids);
        return vtest::idsOf(ids);
    }
    // The body's sysvars hold these values in every frame.
    void holdStill(const char* name, float value) {
        // Still means the same value in all frames, not zero: a head held at 0.25 is turned away
        // from rest but has no motion. Frames inserted after this call are not covered.
        for (int id : sysVarsOf(name))
            for (int i = 0; i < motion.numFrames(); ++i)
                motion.frameAt(i)->setValue(id, value);
    }
};

// The defaults are the strict case: rest poses compared, every mapped body wanted, and a missing
// body an error.
struct Options {
    float scale = 1;
    bool compareRestPoses = true;
    bool onlyBodiesWithMotion = false;
    ZaSolveOptions solve = kChecked;
    bool missingAsWarnings = false;
};

// Only the motion is returned; errors and warnings are left in ZtGlobalErrorState. When the models
// do not pass the checks the motion comes back without frames, so tests look at both.
ZaMotion retarget(const Humanoid& source, const ZaModel& targetModel,
                  const ZaLockableMapping& targetMapping, const Options& o = Options()) {
    ZaMotion target;
    ZaRetargetMotion(target, source.model, source.mapping, source.motion, targetModel,
                     targetMapping, o.scale, o.compareRestPoses, o.onlyBodiesWithMotion, o.solve,
                     kTolerance, o.missingAsWarnings);
    return target;
}

}  // namespace

TEST_F(ZaRetarget, IdenticalModelsReproduceTheFrames) {
    Humanoid source, target;
    // With equal rest poses, keeping the turn away from rest and keeping the world rotation ask
    // for the same values, so both settings must give back the source frames.
    for (bool compare : {true, false}) {
        ZtGlobalErrorState.clear();
        Options o;
        o.compareRestPoses = compare;
        ZaMotion result = retarget(source, target.model, target.mapping, o);
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
        expectSameMotion(result, source.motion, 2e-4f,
                         compare ? "rest poses compared" : "rest poses not compared");
    }
}

TEST_F(ZaRetarget, LockedTargetSysvarsKeepTheirValue) {
    Humanoid source, target;
    // Sysvar 1, the pelvis's place along X, is locked in the target only. The result holds 0
    // there, whatever the source has.
    target.mapping.sysVarLocks.enabled = true;
    target.mapping.sysVarLocks.lockedIds.insert(1);
    // Unchecked: the pelvis cannot reach its place along X, and the bodies
    // below it, which only turn, are placed off by as much.
    Options o;
    o.solve.check = false;
    ZaMotion result = retarget(source, target.model, target.mapping, o);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    // The frame is found by its id in the result, and the expected values are the source's with
    // sysvar 1 set to 0. All other sysvars must still follow.
    for (ZaFrame* f : {source.motion.frameAt(0), source.motion.frameAt(5)}) {
        ZaFrame expected = *f;
        expected.setValue(1, 0);
        vtest::expectValuesNear(*result.findFrame(f->frameId), vtest::valuesOf(expected),
                                "frame " + std::to_string(f->frameId), 2e-4f);
    }
}

TEST_F(ZaRetarget, AFigureTwiceTheSizeTakesTheMotionAtScaleTwo) {
    // Both humanoids have the same generated motion, but only the source's is used; the large one
    // gives its model and mapping.
    Humanoid source, large(12, 2.0f);
    Options o;
    o.scale = 2;
    ZaMotion result = retarget(source, large.model, large.mapping, o);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    // The same turns; the pelvis walks twice as far.
    ZaMotion expected = source.motion;
    // Sysvars 1 to 3 are the pelvis's position and are lengths, so they double with the figure: a
    // step of 3 becomes 6. The remaining ones are turns and stay as they are.
    for (int i = 0; i < expected.numFrames(); ++i)
        for (int k = 1; k <= 3; ++k)
            expected.frameAt(i)->setValue(k, 2 * expected.frameAt(i)->value(k));
    expectSameMotion(result, expected, 4e-4f, "scaled");
}

TEST_F(ZaRetarget, TurnedRestFramesKeepEachBodysTurnAwayFromRest) {
    Humanoid source, turned;
    // Only the rest frame of the target's hand is turned, about two axes and without moving its
    // origin. A moved origin would be refused by the position check when the rest poses are
    // compared.
    ZaBody* hand = turned.model.bodyByName("hand_L");
    ZtCoordSystem rest = hand->coordSystem();
    rest.rotateLocalZ(0.3f);
    rest.rotateLocalX(-0.2f);
    hand->setCoordSystem(rest);  // the origin stays where it was
    // Frame 99 is the rest pose, with its values left as they were made. The source hand's turn
    // away from rest is none there, so the target's must be none as well.
    ZaFrame still(99, vtest::kHumanoidSysVars);
    source.motion.insertFrame(still);

    for (bool compare : {true, false}) {
        ZtGlobalErrorState.clear();
        Options o;
        o.compareRestPoses = compare;
        ZaMotion result = retarget(source, turned.model, turned.mapping, o);
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
        ASSERT_EQ(result.numFrames(), source.motion.numFrames());
        const ZaBody& sourceHand = *source.model.bodyByName("hand_L");
        ZtMatrix3 sourceRest, targetRest, sourceRestInverse, targetRestInverse;
        ZtCoordSystem w;
        ZaRestWorldMatrix(w, sourceHand);
        w.getRotation(sourceRest);
        ZaRestWorldMatrix(w, *hand);
        w.getRotation(targetRest);
        // The transpose of a rotation matrix is its inverse, so nothing has to be solved to undo
        // the rest rotation.
        sourceRestInverse.setTranspose(sourceRest);
        targetRestInverse.setTranspose(targetRest);
        for (int i = 0; i < result.numFrames(); ++i) {
            ZtMatrix3 s, t, sAway, tAway;
            // Both hands are posed through their own mapping and compared in the world. The sysvar
            // values themselves must differ in one of the two settings, as the hands' rest frames
            // do.
            ZaScaledPosedWorldMatrix(w, *source.motion.frameAt(i), source.mapping, sourceHand);
            w.getRotation(s);
            ZaScaledPosedWorldMatrix(w, *result.frameAt(i), turned.mapping, *hand);
            w.getRotation(t);
            if (compare) {
                // Row convention: the turn away from rest is rest^-1 x posed.
                sAway.setProduct(sourceRestInverse, s);
                tAway.setProduct(targetRestInverse, t);
                expectNear(tAway, sAway, "turn away from rest", 2e-4f);
            } else {
                // Without the comparison the target's hand has to point in the world as the
                // source's does, so its sysvars make up for the turned rest frame.
                expectNear(t, s, "world rotation", 2e-4f);
            }
        }
        // This holds only when rest poses are compared. Otherwise the target's hand must turn in
        // frame 99 to match the source's world rotation, and its values are not zero.
        if (compare) {
            // The rest pose goes to the rest pose.
            std::vector<float> zeros(vtest::kHumanoidSysVars, 0.0f);
            vtest::expectValuesNear(*result.findFrame(99), zeros, "rest frame", 2e-4f);
        }
    }
}

// The scale stays at 1, so the pelvis at height 38 is held against one at 76 and refused. With
// scale 2, as in the test of the large figure, 2 x 38 = 76 and the same two models agree. The
// check comes before any frame is made.
TEST_F(ZaRetarget, OriginsApartAreAnErrorWhenRestPosesAreCompared) {
    Humanoid source, large(12, 2.0f);
    ZaMotion result = retarget(source, large.model, large.mapping);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The source body has a global position of [ 0  0  38 ], but the target body has a "
              "global position of [ 0  0  76 ]\n\n"
              "The origin of body pelvis is not in the same position in the source and target "
              "models.\n");
    EXPECT_EQ(result.numFrames(), 0);
}

TEST_F(ZaRetarget, ABodyMissingInTheTarget) {
    Humanoid source, headless(12, 1.0f, "head");
    ASSERT_EQ(headless.model.bodyByName("head"), nullptr);
    struct Case {
        bool onlyWithMotion, asWarnings, headMoves;
        const char* messages;
        int frames;
    };
    // The first option decides whether a still body counts and changes the wording from "exists"
    // to "has motion"; the second turns the error into a warning and lets all 12 frames be made. A
    // still head with the first option on gives no message at all.
    const Case cases[] = {
        {false, false, true, "Body head exists in the source but does not exist in the target.\n",
         0},
        {false, true, true,
         "WARNING: Body head exists in the source but does not exist in the target.\n", 12},
        {true, false, true,
         "Body head has motion in the source but does not exist in the target.\n", 0},
        {true, true, true,
         "WARNING: Body head has motion in the source but does not exist in the target.\n", 12},
        {true, false, false, "", 12},
        // Without the option a body that does not move still counts.
        {false, false, false, "Body head exists in the source but does not exist in the target.\n",
         0},
    };
    for (const Case& c : cases) {
        ZtGlobalErrorState.clear();
        // The source is made anew for every case because holdStill changes its motion for good.
        Humanoid s;
        if (!c.headMoves)
            s.holdStill("head", 0.25f);
        Options o;
        o.onlyBodiesWithMotion = c.onlyWithMotion;
        o.missingAsWarnings = c.asWarnings;
        ZaMotion result = retarget(s, headless.model, headless.mapping, o);
        const std::string what = std::string(c.onlyWithMotion ? "only with motion, " : "") +
                                 (c.asWarnings ? "as warnings, " : "") +
                                 (c.headMoves ? "head moves" : "head still");
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << what;
        EXPECT_EQ(result.numFrames(), c.frames) << what;
    }

    // The warning does not keep the other bodies from following.
    ZtGlobalErrorState.clear();
    Options o;
    o.missingAsWarnings = true;
    ZaMotion result = retarget(source, headless.model, headless.mapping, o);
    // The ids are looked up in each mapping on its own, since leaving out the head may give the
    // bodies after it other sysvars. The two lists are paired by their order in the map.
    const std::vector<int> from = source.sysVarsOf("hand_R"), to = headless.sysVarsOf("hand_R");
    for (int i = 0; i < result.numFrames(); ++i)
        for (size_t k = 0; k < from.size(); ++k)
            EXPECT_NEAR(result.frameAt(i)->value(to[k]), source.motion.frameAt(i)->value(from[k]),
                        2e-4f);
}

// Here the head is in the target model but no map moves it. That is a message of its own, and it
// stays an error even when missing bodies are only warned about.
TEST_F(ZaRetarget, ABodyUnmappedInTheTarget) {
    Humanoid target;
    target.mapping.removeBodyMap(target.id("head"));
    struct Case {
        bool onlyWithMotion, headMoves;
        const char* messages;
        int frames;
    };
    const Case cases[] = {
        {false, true, "Body head is mapped in the source but is not mapped in the target.\n", 0},
        {true, true, "Body head has motion in the source but is not mapped in the target.\n", 0},
        {true, false, "", 12},
    };
    for (const Case& c : cases) {
        ZtGlobalErrorState.clear();
        Humanoid s;
        if (!c.headMoves)
            s.holdStill("head", 0.25f);
        Options o;
        o.onlyBodiesWithMotion = c.onlyWithMotion;
        o.missingAsWarnings = true;  // does not apply to unmapped bodies
        ZaMotion result = retarget(s, target.model, target.mapping, o);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.onlyWithMotion << c.headMoves;
        EXPECT_EQ(result.numFrames(), c.frames);
    }
}

TEST_F(ZaRetarget, ASourceBodyIdTheSourceModelLacks) {
    Humanoid source, target;
    // The id 50 lies beyond the bodies of the source model, whose ids end at 21. That is an error
    // and no frame is made.
    source.mapping.addBodyMap(vtest::humanoidBodyMap(50, 0, 0, 0, 1, 2, 3));
    ZaMotion result = retarget(source, target.model, target.mapping);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The source dof specifies a body id (50) that doesn't exist in the source model.\n");
    EXPECT_EQ(result.numFrames(), 0);

    // An id inside the model's range without a body is passed over.
    ZtGlobalErrorState.clear();
    // The source model now lacks the head, but the head's id still falls among those of the other
    // bodies. A map for it is skipped, and the remaining bodies are converted in all 12 frames.
    Humanoid gap(12, 1.0f, "head");
    gap.mapping.addBodyMap(vtest::humanoidBodyMap(source.id("head"), 0, 0, 0, 1, 2, 3));
    ZaMotion target2;
    ZaRetargetMotion(target2, gap.model, gap.mapping, gap.motion, target.model, target.mapping, 1,
                     true, false, kChecked, kTolerance, false);
    // Only errors are ruled out here; a warning would not fail the test.
    EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(target2.numFrames(), 12);
}

TEST_F(ZaRetarget, ALeafThatDoesNotMoveIsLeftAtZeroWithOnlyBodiesWithMotion) {
    Humanoid source, target;
    // The value held is not zero, so the two settings can be told apart: with only bodies with
    // motion the toes stay at 0 in the target, and otherwise they take the 0.3.
    source.holdStill("toes_L", 0.3f);
    const std::vector<int> toes = target.sysVarsOf("toes_L");
    for (bool only : {true, false}) {
        ZtGlobalErrorState.clear();
        Options o;
        o.onlyBodiesWithMotion = only;
        ZaMotion result = retarget(source, target.model, target.mapping, o);
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
        ASSERT_EQ(result.numFrames(), 12);
        for (int i = 0; i < result.numFrames(); ++i)
            for (int id : toes)
                EXPECT_NEAR(result.frameAt(i)->value(id), only ? 0.0f : 0.3f, 2e-4f) << only;
        // The other leaves still follow.
        const int hand = target.sysVarsOf("hand_L")[0];
        EXPECT_NEAR(result.frameAt(4)->value(hand), source.motion.frameAt(4)->value(hand), 2e-4f);
    }
}

TEST_F(ZaRetarget, ABodyTheSolverCannotReach) {
    // The target's head turns only about Z; the source's head turns about
    // all three axes from frame 3 on.
    Humanoid source(5), target;
    const std::vector<int> head = source.sysVarsOf("head");
    // In the first two frames the head is left with its turn about Z, which the target can follow.
    // From the third on, the other two turns are back and cannot be matched.
    for (int i = 0; i < 2; ++i) {
        source.motion.frameAt(i)->setValue(head[1], 0);
        source.motion.frameAt(i)->setValue(head[2], 0);
    }
    // Sysvar id 0 ties an item to no sysvar, so these two turns can no longer change. The head
    // still has its map and its Z turn, so the checks before the first frame pass.
    ZaUnlockedBodyMap* map = target.mapping.bodyMap(target.id("head"));
    map->items[4]->setSysVarId(0);
    map->items[5]->setSysVarId(0);

    ZaMotion result = retarget(source, target.model, target.mapping);
    const std::string chain = messagesOf(ZtGlobalErrorState);
    const std::string tail =
        "Couldn't accurately set the position of body head\nCould not convert frame 3\n";
    // The lengths are compared first because the difference is unsigned: a chain shorter than the
    // tail would give a huge start position for substr. Only the end is pinned, as the solver's
    // own messages may come before it.
    ASSERT_GE(chain.size(), tail.size());
    EXPECT_EQ(chain.substr(chain.size() - tail.size()), tail) << chain;
    EXPECT_EQ(vtest::idsOf(result), (std::vector<int>{1, 2})) << "the frames before stay";

    // Without failOnMismatch the miss is a warning and every frame is made.
    ZtGlobalErrorState.clear();
    Options o;
    // Checking stays on, so the miss is still noticed, but it is reported as a warning and the
    // frame is kept. All five frames come out, where the strict run stopped after two.
    o.solve.failOnMismatch = false;
    result = retarget(source, target.model, target.mapping, o);
    EXPECT_FALSE(ZtGlobalErrorState.isError());
    ASSERT_TRUE(ZtGlobalErrorState.isWarning());
    EXPECT_EQ(ZtGlobalErrorState.message()->text(),
              "Couldn't accurately set the position of body head");
    EXPECT_EQ(result.numFrames(), 5);
}

TEST_F(ZaRetarget, ModelsWithoutAReferenceBodyAreAnError) {
    Humanoid humanoid;
    ZaModel rootless;
    // The only body has id 1 and no parent, so this model has a body but none with id 0. The empty
    // model used for the target lacks it as well.
    ASSERT_NE(rootless.createBody(1, -1, "pelvis", ZtCoordSystem()), nullptr);
    ZaModel empty;
    ZaLockableMapping none;
    ZaMotion target;
    // The mapping that goes with the rootless model is empty, so the message can only come from
    // the missing reference body. The second call has a good source model, which lets the check
    // reach the target.
    ZaRetargetMotion(target, rootless, none, humanoid.motion, humanoid.model, humanoid.mapping, 1,
                     true, false, kChecked, kTolerance, false);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "The source model has no reference body (id 0).\n");
    ZtGlobalErrorState.clear();
    ZaRetargetMotion(target, humanoid.model, none, humanoid.motion, empty, none, 1, true, false,
                     kChecked, kTolerance, false);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "The target model has no reference body (id 0).\n");
    EXPECT_EQ(target.numFrames(), 0);
}

// An error that an earlier, unrelated step left in the global state used to
// stop the retarget before its first frame.
TEST_F(ZaRetarget, AnErrorLeftFromBeforeDoesNotStopTheRetarget) {
    Humanoid source, target;
    ZtError("Earlier trouble.");
    ZaMotion result = retarget(source, target.model, target.mapping);
    // The old error must be there alone: the retarget neither adds to it nor clears it. Success
    // therefore has to be judged from what the call itself reports, not from the global state.
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Earlier trouble.\n");
    EXPECT_EQ(result.numFrames(), source.motion.numFrames());
    // Keeps the comparison above from passing with two empty motions.
    ASSERT_GT(result.numFrames(), 0);
}

TEST_F(ZaRetarget, TheGlobalTableHoldsTheWorldMatrices) {
    Humanoid h;
    ZaGlobalTransformTable rest, posed;
    // reset fits the table to the model and has to come before the filling, which starts at the
    // reference body and goes down through its children.
    rest.reset(h.model);
    rest.fillRest(*h.model.body(0));
    ASSERT_EQ(rest.transforms.size(), 22u);
    // The maps are looked up by body id, so the list has a place for each id and the order of the
    // bodies in the model does not matter. This works because the humanoid's ids run from 0 to 21
    // without a gap.
    std::vector<ZaReadOnlyBodyMapHandle> maps(h.model.bodies.size());
    for (const ZaBody* b : h.model.bodies)
        maps[static_cast<size_t>(b->id())] = ZaReadOnlyBodyMap(h.mapping.bodyMap(b->id()));
    const ZaFrame& frame = *h.motion.frameAt(7);
    posed.reset(h.model);
    posed.fillPosed(*h.model.body(0), maps, frame);
    for (const ZaBody* b : h.model.bodies) {
        const std::string name = b->name().chars();
        ZtCoordSystem expected;
        // The expected matrix is worked out for each body on its own, so an error handed down from
        // parent to child in the table would show.
        ZaRestWorldMatrix(expected, *b);
        ASSERT_NE(rest.global(b->id()), nullptr) << name;
        expectNear(*rest.global(b->id()), expected, name.c_str(), 1e-4f);
        ZaScaledPosedWorldMatrix(expected, frame, h.mapping, *b);
        expectNear(*posed.global(b->id()), expected, name.c_str(), 1e-4f);
        // The reference body has no parent and is left out here. For the others the parent's entry
        // must come first, since a child's matrix is made from the parent's: childTransform, given
        // only the child, must arrive at the entry the table already holds.
        if (const ZaBodyObj* parent = b->parent()) {
            EXPECT_LT(rest.indexById[static_cast<size_t>(parent->id())],
                      rest.indexById[static_cast<size_t>(b->id())])
                << "parent before child: " << name;
            ZtCoordSystem child;
            rest.childTransform(child, *b);
            expectNear(child, *rest.global(b->id()), name.c_str(), 1e-5f);
        }
    }
    // 22 is one past the last id. Ids outside the model on either side give null and do not reach
    // the index list.
    EXPECT_EQ(rest.global(22), nullptr);
    EXPECT_EQ(rest.global(-1), nullptr);

    // A target mapping's body map for an id past the model is left out.
    ZaLockableMapping extra = h.mapping;
    // Body 40 does not exist in a model of 22 bodies. The context keeps one map per id of the
    // model, so this one has no place and the size stays 22.
    extra.addBodyMap(vtest::humanoidBodyMap(40, 0, 0, 0, 1, 0, 0));
    ZaRetargetTarget context(h.model, h.model, extra);
    ASSERT_EQ(context.bodyMaps.size(), 22u);
    // The context's map points at the locks of the mapping it was given, not at a copy, so the
    // mapping has to live as long as the context. Source and target are the same model here, so
    // every source body is the one with the same id.
    EXPECT_EQ(context.bodyMaps[5]->locks, &extra.sysVarLocks);
    EXPECT_EQ(context.sourceBodies[5], h.model.body(5));
    EXPECT_EQ(context.sourceBodies[0], h.model.body(0));
}
