// Body motion editing of the animated model on a three-body skeleton with a
// generated motion, without GL: the frame walks, matrix changes solved back
// into sysvars (the poses reproduce the wanted local matrices), blends
// between keys, spline in-betweens, smoothing, in-betweens and resampling,
// cross-fades and motion transfer.
#include "scene/ZagAnim.h"

#include "bodymap/ZtInterpCurve.h"
#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

using vtest::expectNearMatrix;
using vtest::product;
using vtest::shifted;

ZtCoordSystem turn(float x, float y, float z) {
    ZtCoordSystem m;
    m.rotateLocalZ(z);
    m.rotateLocalY(y);
    m.rotateLocalX(x);
    return m;
}

// The generated motion: nine sysvars, smooth in the frame number.
void fillGenerated(ZaFrame& f) {
    const float n = static_cast<float>(f.frameId);
    const float v[9] = {
        0.5f * n, std::sin(0.3f * n),        0.1f * n * n, 0.2f * std::sin(0.5f * n),
        0.1f * n, 0.3f * std::cos(0.4f * n), 0.15f * n,    0.2f * std::sin(n),
        0.05f * n};
    for (int i = 0; i < 9; ++i)
        f.values.items[i] = v[i];
}

void fillMotion(ZaMotion& motion, std::initializer_list<int> ids) {
    motion.clear();
    for (int id : ids) {
        ZaFrame f(id, 9);
        fillGenerated(f);
        motion.appendFrame(f);
    }
}

void fillMotion(ZaMotion& motion, const std::vector<int>& ids) {
    motion.clear();
    for (int id : ids) {
        ZaFrame f(id, 9);
        fillGenerated(f);
        motion.appendFrame(f);
    }
}

// Root 0; body 1 (the hips) at (0, 0, 2) turned a quarter about y, scale 2,
// with all six degrees of freedom (sysvars 1-6, rotations in the order Z, Y,
// X); body 2 at (0, 1, 0) under it turning about z then x (7, 8); body 3 at
// (0, 1, 0) under body 2 turning about y (9).
class ZagAnimMotionEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = model.addBody(nullptr, 0);
        b1 = model.addBody(root, 1);
        b2 = model.addBody(b1, 2);
        b3 = model.addBody(b2, 3);
        b1->setRestLocal(product(shifted(0, 0, 2), turn(0, static_cast<float>(M_PI / 2), 0)));
        b1->setScale(2);
        b2->setRestLocal(shifted(0, 1, 0));
        b3->setRestLocal(shifted(0, 1, 0));
        addMap(1, {{1, 1}, {2, 2}, {3, 3}, {6, 4}, {5, 5}, {4, 6}});
        addMap(2, {{6, 7}, {4, 8}});
        addMap(3, {{5, 9}});
        fillMotion(motion, vtest::idRange(1, 12));
        anim.setModel(&model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
    }
    void addMap(int bodyId, std::initializer_list<std::pair<int, int>> codes) {
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(bodyId, codes)));
    }
    ZtCoordSystem local(const ZagBody* body, int n) const {
        ZtCoordSystem m;
        ZagAnim::localTransform(m, *motion.findFrame(n), mapping, body);
        return m;
    }
    std::vector<ZtCoordSystem> locals(const ZagBody* body, int first, int last) const {
        std::vector<ZtCoordSystem> out;
        for (int n = first; n <= last; ++n)
            out.push_back(local(body, n));
        return out;
    }
    float value(const ZaMotion& m, int id, int sysVar) const {
        return m.findFrame(id)->value(sysVar);
    }

    ZagModel model;
    ZagBody* root;
    ZagBody* b1;
    ZagBody* b2;
    ZagBody* b3;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;
};

TEST_F(ZagAnimMotionEditTest, RangeWalksVisitTheFirstNumberThenStoredFramesOnly) {
    struct Case {
        const char* what;
        int first, last;
        std::set<int> changed;
        int result;
    } cases[] = {
        {"from a stored frame", 4, 6, {4, 6}, 8},
        {"from a number not stored", 3, 6, {4, 6}, 8},
        {"below the first frame", -5, 2, {2}, 4},
        {"past the last frame", 7, 20, {8}, -1},
        {"first after last still visits first", 6, 2, {6}, 8},
        {"an empty stretch", 9, 9, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pure turn of body 3 about y by 0.5 shows as sysvar 9 + 0.5.
        fillMotion(motion, {2, 4, 6, 8});
        anim.rebuildFrameIndex();
        EXPECT_EQ(anim.preMultiplyOverRange(b3, turn(0, 0.5f, 0), c.first, c.last, false),
                  c.result);
        for (int id : {2, 4, 6, 8}) {
            ZaFrame plain(id, 9);
            fillGenerated(plain);
            const float want = plain.value(9) + (c.changed.count(id) ? 0.5f : 0.0f);
            EXPECT_NEAR(value(motion, id, 9), want, 1e-5) << "frame " << id;
        }
    }
}

TEST_F(ZagAnimMotionEditTest, MatrixChangesSolveBackIntoTheWantedLocalMatrices) {
    const ZtCoordSystem delta = product(shifted(0.5f, -1, 2), turn(0.2f, -0.3f, 0.4f));
    struct Case {
        const char* what;
        ZagBody* body;
        bool post;
    } cases[] = {{"premultiplied, all six freedoms", b1, false},
                 {"postmultiplied, all six freedoms", b1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillMotion(motion, vtest::idRange(1, 12));
        anim.rebuildFrameIndex();
        const std::vector<ZtCoordSystem> before = locals(c.body, 3, 7);
        const int next = c.post ? anim.postMultiplyOverRange(c.body, delta, 3, 7)
                                : anim.preMultiplyOverRange(c.body, delta, 3, 7, true);
        EXPECT_EQ(next, 8);
        for (int n = 3; n <= 7; ++n) {
            SCOPED_TRACE(n);
            const ZtCoordSystem& old = before[n - 3];
            expectNearMatrix(local(c.body, n), c.post ? product(old, delta) : product(delta, old));
        }
        // Outside the range nothing moved.
        ZaFrame plain(8, 9);
        fillGenerated(plain);
        EXPECT_TRUE(*motion.findFrame(8) == plain);
    }
}

TEST_F(ZagAnimMotionEditTest, WorldDeltaMovesTheBodyInRootCoordinates) {
    // Body 1 hangs on the root: after the change its frame in the root's
    // coordinates is the world change times the old one, scale and all.
    const ZtCoordSystem world = product(shifted(1, 2, 3), turn(0, 0, 0.3f));
    std::vector<ZtCoordSystem> before;
    for (int n = 1; n <= 12; ++n) {
        ZtCoordSystem m;
        ZagAnim::bodyRootMatrix(m, motion.findFrame(n), &mapping, b1);
        before.push_back(m);
    }
    EXPECT_EQ(anim.applyWorldDeltaOverRange(b1, world, 2, 11, true), 12);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        ZtCoordSystem m;
        ZagAnim::bodyRootMatrix(m, motion.findFrame(n), &mapping, b1);
        const bool inRange = n >= 2 && n <= 11;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], (inRange ? product(world, before[n - 1]) : before[n - 1])[i], 1e-4);
    }
}

TEST_F(ZagAnimMotionEditTest, BlendsBetweenKeysWithAndWithoutEasing) {
    // Key frames 2 and 6 of body 3 (one rotation about y): the frames between
    // take the fractions a quarter, a half and three quarters, or the eased
    // ones.
    ZtDArray<float> samples;
    for (float s : {1.0f, 1.0f, 0.0f})
        samples.append(s);
    const ZtInterpFloatArrayCurve easing(samples);
    const ZaWritableBodyMapWrapper ref = anim.bodyMapFor(3);
    for (const ZtInterpCurve* curve :
         {static_cast<const ZtInterpCurve*>(nullptr), static_cast<const ZtInterpCurve*>(&easing)}) {
        SCOPED_TRACE(curve ? "eased" : "linear");
        fillMotion(motion, vtest::idRange(1, 12));
        ZagAnim::blendBodyMapFrames(motion, 2, 6, ref, curve);
        const float a = value(motion, 2, 9), b = value(motion, 6, 9);
        for (int d = 3; d <= 5; ++d) {
            const float t = (d - 2) / 4.0f;
            const float w = curve ? curve->value(t) : t;
            EXPECT_NEAR(value(motion, d, 9), a + (b - a) * w, 1e-5) << d;
        }
        // Only body 3's sysvar moved.
        ZaFrame plain(4, 9);
        fillGenerated(plain);
        EXPECT_FLOAT_EQ(value(motion, 4, 7), plain.value(7));
    }
    // The subtree form blends every mapped body under the one given; a key
    // that is not stored changes nothing.
    fillMotion(motion, {1, 2, 3, 4, 5});
    anim.blendBodySubtree(b2, motion, &mapping, 1, 9, true, nullptr);
    ZaMotion untouched;
    fillMotion(untouched, {1, 2, 3, 4, 5});
    EXPECT_TRUE(motion == untouched);
    anim.blendBodySubtree(b2, motion, &mapping, 1, 5, true, nullptr);
    EXPECT_NEAR(value(motion, 3, 9), (value(motion, 1, 9) + value(motion, 5, 9)) / 2, 1e-5);
    EXPECT_NEAR(value(motion, 3, 7), (value(motion, 1, 7) + value(motion, 5, 7)) / 2, 1e-5);
    EXPECT_FLOAT_EQ(value(motion, 3, 1), value(untouched, 3, 1));
}

TEST_F(ZagAnimMotionEditTest, SplineInBetweensFollowAUniformMotion) {
    // Body 3 turns uniformly; with the frames between the keys cleared, the
    // spline through the keys puts the uniform turn back.
    fillMotion(motion, vtest::idRange(1, 9));
    for (int n : {2, 3, 4, 6, 7, 8})
        motion.findFrame(n)->setValue(9, 0);
    ZtDArray<int> keys;
    for (int k : {1, 5, 9})
        keys.append(k);
    anim.splineBodySubtree(b2, motion, &mapping, keys, true);
    for (int n = 1; n <= 9; ++n)
        EXPECT_NEAR(value(motion, n, 9), 0.05f * n, 1e-5) << n;
}

struct PassLog {
    std::vector<int> passes;
    int stopAt = -1;
};

bool logPass(ZagAnim*, ZaMotion&, void* data, int pass) {
    auto* log = static_cast<PassLog*>(data);
    log->passes.push_back(pass);
    return pass != log->stopAt;
}

TEST_F(ZagAnimMotionEditTest, SmoothingFiltersFiveFramesAndRepeatsOnItsResult) {
    const ZaWritableBodyMapWrapper ref = anim.bodyMapFor(3);
    // A spike at frame 5 of a uniform turn.
    motion.findFrame(5)->setValue(9, 2);
    struct Case {
        const char* what;
        int first, last;
        std::set<int> changed;
    } cases[] = {
        {"four frames change nothing", 3, 6, {}},
        {"five frames smooth the middle one", 3, 7, {5}},
        {"a longer range keeps two frames at each end", 1, 9, {3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZaMotion out(motion);
        ZagAnim::smoothBodyMotion(out, motion, c.first, c.last, ref);
        for (int n = 1; n <= 12; ++n) {
            if (c.changed.count(n)) {
                EXPECT_NE(value(out, n, 9), value(motion, n, 9)) << n;
            } else {
                EXPECT_EQ(value(out, n, 9), value(motion, n, 9)) << n;
            }
        }
        // Frame 5 from its neighbours 0.15, 0.2, 0.3, 0.35: both reflections
        // and the mean of 4 and 6 give 0.25, halfway to the spike of 2.
        if (c.changed.count(5) && c.first == 3) {
            EXPECT_NEAR(value(out, 5, 9), 1.125f, 1e-4);
        }
    }
    // A uniform turn passes the filter unchanged.
    motion.findFrame(5)->setValue(9, 0.25f);
    ZaMotion out(motion);
    ZagAnim::smoothBodyMotion(out, motion, 1, 12, ref);
    for (int n = 1; n <= 12; ++n)
        EXPECT_NEAR(value(out, n, 9), value(motion, n, 9), 1e-5) << n;

    // Three passes: each on the result of the one before; the frame set is
    // left as it was; the callback sees each pass once per body.
    motion.findFrame(5)->setValue(9, 2);
    const ZaMotion original(motion);
    ZaMotion want(motion);
    for (int pass = 0; pass < 3; ++pass) {
        const ZaMotion in(want);
        for (int id : {1, 2, 3})
            ZagAnim::smoothBodyMotion(want, in, 1, 12, anim.bodyMapFor(id));
    }
    PassLog log;
    ZaMotion got;
    EXPECT_TRUE(anim.smoothMotion(got, 1, 12, 3, logPass, &log));
    EXPECT_TRUE(motion == original);
    EXPECT_EQ(log.passes, std::vector<int>({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
    for (int n = 1; n <= 12; ++n)
        for (int v = 1; v <= 9; ++v)
            EXPECT_NEAR(value(got, n, v), value(want, n, v), 1e-5) << n << " " << v;
    // A stop in the second pass ends it there, the frame set restored.
    log = PassLog();
    log.stopAt = 2;
    EXPECT_FALSE(anim.smoothMotion(got, 1, 12, 3, logPass, &log));
    EXPECT_EQ(log.passes, std::vector<int>({1, 1, 1, 1, 2}));
    EXPECT_TRUE(motion == original);
    EXPECT_EQ(anim.frames(), &motion);
    // No passes: a plain copy.
    EXPECT_TRUE(anim.smoothMotion(got, 1, 12, 0, nullptr, nullptr));
    EXPECT_TRUE(got == original);
}

bool stopAt(ZagAnim*, ZaMotion&, void* data, int frame) {
    return frame != *static_cast<int*>(data);
}

TEST_F(ZagAnimMotionEditTest, ResamplingFillsTheGapsBetweenStoredFrames) {
    fillMotion(motion, {8, 10, 14, 16});
    anim.rebuildFrameIndex();
    ZaMotion out;
    EXPECT_TRUE(anim.resampleIntoLinear(10, 14, out, nullptr, nullptr));
    EXPECT_EQ(vtest::frameIds(out), std::vector<int>({8, 10, 11, 12, 13, 14, 16}));
    const float a = value(motion, 10, 1), b = value(motion, 14, 1);
    const float fractions[] = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(value(out, 11 + i, 1), a + (b - a) * fractions[i], 1e-5);
        EXPECT_NEAR(value(out, 11 + i, 9),
                    value(motion, 10, 9) * (1 - fractions[i]) + value(motion, 14, 9) * fractions[i],
                    1e-5);
    }
    EXPECT_TRUE(*out.findFrame(14) == *motion.findFrame(14));

    // A stop on frame 12 keeps what was written.
    int stop = 12;
    ZaMotion partial;
    EXPECT_FALSE(anim.resampleInto(10, 14, partial, nullptr, stopAt, &stop));
    EXPECT_EQ(vtest::frameIds(partial), std::vector<int>({8, 10, 11}));

    // An end past the last stored frame leaves the numbers without a
    // following frame empty instead of reading a missing one.
    ZaMotion past;
    EXPECT_TRUE(anim.resampleInto(14, 20, past, nullptr, nullptr, nullptr));
    EXPECT_EQ(vtest::frameIds(past), std::vector<int>({8, 10, 14, 15, 16}));
}

TEST_F(ZagAnimMotionEditTest, InBetweensFollowTheEasedPositions) {
    // Samples 1, 0.875, 0: weights 0.0625, 0.125 and 0.5625 at a quarter, a
    // half and three quarters of frames 1 to 5.
    ZtDArray<float> samples;
    for (float s : {1.0f, 0.875f, 0.0f})
        samples.append(s);
    const ZtInterpFloatArrayCurve easing(samples);
    struct Case {
        int e;
        int h;
        float u;
    } cases[] = {{2, 1, 0.25f}, {3, 1, 0.5f}, {4, 3, 0.25f}};
    ZaMotion out(motion);
    EXPECT_TRUE(anim.interpolateBodyFrames(out, nullptr, false, 1, 5, &easing, nullptr, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        const float from = value(motion, c.h, 1), to = value(motion, c.h + 1, 1);
        EXPECT_NEAR(value(out, c.e, 1), from + (to - from) * c.u, 1e-5);
    }
    // With a body only its sysvars change; without easing the frames are
    // the animation's own.
    ZaMotion bodyOut(motion);
    for (int n = 2; n <= 4; ++n)
        bodyOut.findFrame(n)->setAllValues(0);
    EXPECT_TRUE(anim.interpolateBodyFrames(bodyOut, b2, true, 1, 5, nullptr, nullptr, nullptr));
    for (int n = 2; n <= 4; ++n) {
        EXPECT_NEAR(value(bodyOut, n, 7), value(motion, n, 7), 1e-5);
        EXPECT_NEAR(value(bodyOut, n, 9), value(motion, n, 9), 1e-5);
        EXPECT_EQ(value(bodyOut, n, 1), 0.0f);
    }
    int stop = 3;
    EXPECT_FALSE(anim.interpolateBodyFrames(out, nullptr, false, 1, 5, nullptr, stopAt, &stop));
}

TEST_F(ZagAnimMotionEditTest, CrossFadesNumberEveryFrame) {
    ZaMotion A, B;
    fillMotion(A, vtest::idRange(1, 10));
    fillMotion(B, vtest::idRange(1, 10));
    for (int n = 1; n <= 10; ++n)
        B.findFrame(n)->setValue(1, 100.0f + n);
    struct Case {
        const char* what;
        std::vector<int> aIds;
        int a, end, b;
        std::vector<int> want;
    } cases[] = {
        {"A, the fade, then B keeping its spacing",
         vtest::idRange(1, 10),
         3,
         6,
         5,
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"A ends at the cut: B follows the last kept",
         vtest::idRange(1, 3),
         3,
         6,
         5,
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"A ends during the fade", vtest::idRange(1, 4), 3, 8, 5, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"B has nothing after b", vtest::idRange(1, 10), 3, 6, 10, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillMotion(A, c.aIds);
        ZaMotion out;
        EXPECT_TRUE(ZagAnim::crossFadeMotions(A, c.a, c.end, B, c.b, mapping, out, nullptr, &anim,
                                              nullptr, nullptr));
        EXPECT_EQ(vtest::frameIds(out), c.want);
    }
    // The faded frames: A frame 4 towards B frame 6 at a third, frame 5
    // towards B 7 at two thirds; then B 8, 9, 10 as 6, 7, 8.
    fillMotion(A, vtest::idRange(1, 10));
    ZaMotion out;
    ZagAnim::crossFadeMotions(A, 3, 6, B, 5, mapping, out, nullptr, &anim, nullptr, nullptr);
    EXPECT_NEAR(value(out, 4, 1), value(A, 4, 1) * 2 / 3 + 106.0f / 3, 1e-4);
    EXPECT_NEAR(value(out, 5, 1), value(A, 5, 1) / 3 + 107.0f * 2 / 3, 1e-4);
    EXPECT_EQ(value(out, 6, 1), 108.0f);
    EXPECT_EQ(value(out, 8, 1), 110.0f);
    // A stop on the first faded frame.
    int stop = 4;
    ZaMotion cut;
    EXPECT_FALSE(
        ZagAnim::crossFadeMotions(A, 3, 6, B, 5, mapping, cut, stopAt, &anim, &stop, nullptr));
    EXPECT_EQ(vtest::frameIds(cut), std::vector<int>({1, 2, 3}));
}

TEST_F(ZagAnimMotionEditTest, MotionOffsetsMeetTheOwnMotionAtBothEnds) {
    // The source moves body 1 along its x sysvar by n squared; the own
    // motion holds x at 0. Between frames 1 and 5 the source motion is taken,
    // offset by -1 at 1 and -25 at 5, blended.
    for (int n = 1; n <= 12; ++n)
        motion.findFrame(n)->setValue(1, 0);
    ZaMotion source(motion);
    for (int n = 1; n <= 12; ++n)
        source.findFrame(n)->setValue(1, static_cast<float>(n * n));
    const ZaMotion before(motion);
    anim.blendMotionOffset(source, 1, 5, anim.bodyMapFor(1), 1, nullptr);
    const float want[] = {0, 4 - 7, 9 - 13, 16 - 19, 0};
    for (int n = 1; n <= 5; ++n)
        EXPECT_NEAR(value(motion, n, 1), want[n - 1], 1e-4) << n;
    EXPECT_TRUE(*motion.findFrame(6) == *before.findFrame(6));

    // Equal motions at both ends, or a start at the last frame: nothing moves.
    ZaMotion same(motion);
    const ZaMotion kept(motion);
    anim.blendMotionOffsetAllBodies(same, 1, 5, 1, nullptr);
    EXPECT_TRUE(motion == kept);
    anim.blendMotionOffset(source, 12, 14, anim.bodyMapFor(1), 1, nullptr);
    EXPECT_TRUE(motion == kept);
}

TEST_F(ZagAnimMotionEditTest, ReplacedMotionKeepsTheOwnKeys) {
    // The source is the own motion with a bump of 5 along body 1's x sysvar
    // at frame 3: between the keys 1 and 5 the body takes the bump.
    ZaMotion source(motion);
    source.findFrame(3)->setValue(1, value(motion, 3, 1) + 5);
    const ZaMotion before(motion);
    ZtDArray<int> keys;
    keys.append(1);
    keys.append(5);
    ZtDArray<ZagBody*> bodies;
    bodies.append(b1);
    anim.replaceBodiesMotion(source, keys, bodies, 1);
    for (int n = 1; n <= 5; ++n)
        EXPECT_NEAR(value(motion, n, 1), value(before, n, 1) + (n == 3 ? 5 : 0), 1e-4) << n;
    for (int n = 1; n <= 5; ++n)
        EXPECT_NEAR(value(motion, n, 7), value(before, n, 7), 1e-5) << n;
}

TEST(ZagAnimProgressTest, RecordsCallTheirFunction) {
    struct Seen {
        void* extra = nullptr;
        int frame = 0;
    } seen;
    ZagAnim::ProgressRecord record;
    ZaMotion motion;
    EXPECT_TRUE(ZagAnim::callProgressCallback(&record, motion, 3));
    EXPECT_TRUE(ZagAnim::callProgressCallback(nullptr, motion, 3));
    int extra = 0;
    record.function = [](void* client, ZaMotion&, void* x, int frame) {
        static_cast<Seen*>(client)->extra = x;
        static_cast<Seen*>(client)->frame = frame;
        return frame < 5;
    };
    record.clientData = &seen;
    record.extra = &extra;
    EXPECT_TRUE(ZagAnim::callProgressCallback(&record, motion, 4));
    EXPECT_EQ(seen.extra, &extra);
    EXPECT_EQ(seen.frame, 4);
    EXPECT_FALSE(ZagAnim::callProgressCallback(&record, motion, 5));
}

}  // namespace
