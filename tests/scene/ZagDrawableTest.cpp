// Drawables hung on an animated model: attaching and detaching, the body
// they hang on, copies, and the rotation from a relative body's frame into
// the attached body's frame in each mode.
#include "scene/ZagDrawable.h"

#include "scene/ZagAnim.h"
#include "tests/scene/AnimFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using vtest::NamedDrawable;

// The translation differs on each axis, (5, 10, 15) for tx = 5, so a leftover or swapped component
// shows in a comparison. The scale is the same on all axes, which inverseOrientation needs.
ZtCoordSystem turnZScaled(float angle, float scale = 1, float tx = 0) {
    ZtCoordSystem m;
    m.rotateLocalZ(angle);
    m.scaleLocal(scale, scale, scale);
    m.setTranslation(ZtPoint(tx, 2 * tx, 3 * tx));
    return m;
}

// m without its translation, inverted (rotation with uniform scale).
ZtCoordSystem inverseOrientation(const ZtCoordSystem& m) {
    ZtCoordSystem r = m;
    // Elements 12 to 14 hold the translation. They are cleared before the inversion, so the
    // inverse has no translation either.
    r[12] = r[13] = r[14] = 0;
    r.setScaledInverse(r);
    return r;
}

// Only the translation goes; the scale stays. For body 5 the result still carries its factor 2,
// and the expected matrices below count on that.
ZtCoordSystem orientation(const ZtCoordSystem& m) {
    ZtCoordSystem r = m;
    r[12] = r[13] = r[14] = 0;
    return r;
}

class ZagDrawableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two bodies differ in turn, scale and translation, so taking one for the other, or
        // failing to drop a translation, changes the result.
        fb.b1->posedWorld = turnZScaled(0.7f, 1, 5);
        fb.b5->posedWorld = turnZScaled(-0.4f, 2, 1);
        // Body 5's map turns it about Z by sysvar 1, which frame 1 sets to 0.3.
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(5, {{6, 1}})));
        ZaFrame frame(1, 1);
        frame.values.items[0] = 0.3f;
        motion.appendFrame(frame);
        anim.setModel(&fb.model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
        anim.setCurrentFrame(1);
    }

    // Members are destroyed in reverse order, so anim goes before the model, the mapping and the
    // motion whose addresses SetUp gave it. Keep anim last.
    vtest::FourBodyModel fb;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;
};

TEST_F(ZagDrawableTest, AttachRecordsTheBodyIdAndDetachClearsItButKeepsTheRelativeBody) {
    NamedDrawable d;
    EXPECT_EQ(d.anim, nullptr);
    EXPECT_EQ(d.bodyId, -1);
    EXPECT_EQ(d.relativeMode, 2);
    EXPECT_FALSE(d.isPickable());
    d.setRelativeBody(fb.b1);
    d.attach(&anim, fb.b5);
    EXPECT_EQ(d.anim, &anim);
    EXPECT_EQ(d.bodyId, 5);
    EXPECT_EQ(d.attachedBody(), fb.b5);
    d.attach(&anim, nullptr);
    EXPECT_EQ(d.bodyId, -1);
    EXPECT_EQ(d.attachedBody(), nullptr);
    d.attach(&anim, fb.b2);
    d.detach();
    EXPECT_EQ(d.anim, nullptr);
    EXPECT_EQ(d.bodyId, -1);
    EXPECT_EQ(d.relativeBody, fb.b1);

    // An animation without a model has no bodies to hang on.
    ZagAnim empty;
    d.attach(&empty, fb.b2);
    EXPECT_EQ(d.attachedBody(), nullptr);
    // The local animation is declared after d and destroyed before it; detaching here leaves d
    // without a pointer to it by then.
    d.detach();
}

TEST_F(ZagDrawableTest, CopiesKeepTheRelativeBodyAndStartDetached) {
    NamedDrawable source("label");
    source.setRelativeBody(fb.b5);
    source.relativeMode = 1;
    source.attach(&anim, fb.b1);

    NamedDrawable copy(source);
    EXPECT_EQ(copy.relativeBody, fb.b5);
    EXPECT_EQ(copy.relativeMode, 1);
    EXPECT_EQ(copy.anim, nullptr);
    EXPECT_EQ(copy.bodyId, -1);
    EXPECT_EQ(copy.name, ZtStr("label"));

    NamedDrawable target;
    target.setRelativeBody(fb.b2);
    target.attach(&anim, fb.b2);
    // Assignment differs from copy construction. The target ends up detached as well, but keeps
    // its own relative body and mode, b2 and 2, instead of taking b5 and 1 from the source.
    target = source;
    EXPECT_EQ(target.anim, nullptr);
    EXPECT_EQ(target.bodyId, -1);
    EXPECT_EQ(target.relativeBody, fb.b2);
    EXPECT_EQ(target.relativeMode, 2);
    source.detach();
}

// The expected matrix is the inverse orientation of the attached body, times the orientation of
// the relative body, times, in mode 1, the inverse of the turn its body map makes at the current
// frame. A missing part counts as the identity. Body 1 seen from body 5 in mode 2 gives a turn of
// -0.4 - 0.7 = -1.1 at scale 2. The mode 1 part needs an attached animation and a body map for the
// relative body: without either, mode 1 gives what mode 2 gives.
TEST_F(ZagDrawableTest, TheRelativeFrameInEachCase) {
    const ZtCoordSystem w1 = fb.b1->posedWorld;
    const ZtCoordSystem w5 = fb.b5->posedWorld;
    const ZtCoordSystem unturn = inverseOrientation(turnZScaled(0.3f));
    struct Case {
        const char* what;
        bool attach;
        ZagBody* body;  // hung on (null: the whole animation)
        int bodyId;     // when not attached through a body: the id to record
        ZagBody* relative;
        int mode;
        ZtCoordSystem want;
    };
    const Case cases[] = {
        {"never attached, mode 2", false, nullptr, -1, nullptr, 2, ZtCoordSystem()},
        {"never attached, mode 1", false, nullptr, -1, nullptr, 1, ZtCoordSystem()},
        {"never attached, relative body 5", false, nullptr, -1, fb.b5, 1, orientation(w5)},
        {"on body 1, no relative body", true, fb.b1, 1, nullptr, 2, inverseOrientation(w1)},
        {"on an id without a body", true, nullptr, 3, nullptr, 2, ZtCoordSystem()},
        {"relative body is the attached one, mode 2", true, fb.b5, 5, fb.b5, 2, ZtCoordSystem()},
        {"relative body is the attached one, mode 1", true, fb.b5, 5, fb.b5, 1, unturn},
        {"any other mode behaves as 2", true, fb.b5, 5, fb.b5, 7, ZtCoordSystem()},
        {"whole animation, relative body 5", true, nullptr, -1, fb.b5, 2, orientation(w5)},
        {"whole animation, relative body 5, mode 1", true, nullptr, -1, fb.b5, 1,
         vtest::product(orientation(w5), unturn)},
        {"body 1 seen from body 5", true, fb.b1, 1, fb.b5, 2,
         vtest::product(inverseOrientation(w1), orientation(w5))},
        {"relative body without a body map, mode 1", true, fb.b5, 5, fb.b1, 1,
         vtest::product(inverseOrientation(w5), orientation(w1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NamedDrawable d;
        d.setRelativeBody(c.relative);
        d.relativeMode = c.mode;
        if (c.attach) {
            d.attach(&anim, c.body);
            // Attaching with a null body records -1, so the row with id 3 has to write the id
            // directly. In the other attached rows this stores the value attach already set.
            d.bodyId = c.bodyId;
        }
        ZtCoordSystem out = turnZScaled(1.1f, 3, 4);  // overwritten, never multiplied onto
        d.frameRelativeToBody(out);
        vtest::expectNearMatrix(out, c.want);
        d.detach();
    }
}

TEST_F(ZagDrawableTest, ModeOneWithoutACurrentFrameLeavesTheAnimatedRotationIn) {
    anim.setCurrentFrame(4);  // no frame 4, exact lookup
    NamedDrawable d;
    d.setRelativeBody(fb.b5);
    d.relativeMode = 1;
    d.attach(&anim, fb.b5);
    ZtCoordSystem out;
    d.frameRelativeToBody(out);
    vtest::expectNearMatrix(out, ZtCoordSystem());
    // The current frame is still 4 and is not set again. The next call gives the inverse of the
    // 0.3 turn all the same, so the lookup mode counts at the time of the call.
    anim.frameLookupMode = 1;  // hold: frame 1 is shown at 4
    d.frameRelativeToBody(out);
    vtest::expectNearMatrix(out, inverseOrientation(turnZScaled(0.3f)));
    d.detach();
}

}  // namespace
