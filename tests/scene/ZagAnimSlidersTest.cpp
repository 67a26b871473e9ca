// The animated model's sliders and texture frames: binding a mapping's
// blend-effect maps to the model's slider groups (with the messages of a
// failed set-up), slider values from a frame, and the image of a texture
// sequence chosen by a sysvar value.
#include "scene/ZagAnim.h"

#include "drawing/ZagMaterial.h"
#include "graphics/ZgTexture.h"
#include "graphics/ZgTextureCache.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;

// Builds a group on the heap and hands it to the caller. A slider's index is its position in the
// list, so in {"smile", "frown", "blink"} blink gets index 2.
ZagSliderGroup* newGroup(const char* name, std::vector<const char*> sliders) {
    auto* g = new ZagSliderGroup;
    g->name = name;
    ZtDArray<ZagSlider> list;
    for (size_t i = 0; i < sliders.size(); ++i) {
        ZagSlider s;
        s.index = static_cast<int>(i);
        s.name = sliders[i];
        list.append(s);
    }
    g->setSliders(list);
    return g;
}

// Pairs slider names with sysvar numbers. Names are not checked here; they are matched with the
// model when the mapping is set on an animation.
ZaBlendEffectMap blendMap(const char* group, std::vector<std::pair<const char*, int>> sliders) {
    ZaBlendEffectMap map;
    map.sliderGroup = group;
    for (const auto& s : sliders)
        map.sliders.push_back(ZaBlendEffectSlider{s.first, s.second});
    return map;
}

// Copies the values in slider order, so that a whole group can be compared in one expectation.
std::vector<float> valuesOf(const ZagSliderGroup* g) {
    std::vector<float> out;
    for (int i = 0; i < g->sliders.count; ++i)
        out.push_back(g->sliders.items[i].value);
    return out;
}

class ZagAnimSlidersTest : public vtest::GlobalErrorsCleared {
protected:
    void SetUp() override {
        // This override replaces the base version, so it has to call it. The tests compare the
        // complete text of the global error state, and a message left by an earlier test would
        // break them.
        GlobalErrorsCleared::SetUp();
        face = newGroup("face", {"smile", "frown", "blink"});
        body = newGroup("body", {"belly"});
        // The groups must be in the model before a test calls setBodyMaps, because that call looks
        // them up by name.
        fb.model.sliderGroups.append(face);
        fb.model.sliderGroups.append(body);
        anim.setModel(&fb.model);
    }

    vtest::FourBodyModel fb;
    // Plain pointers to the groups appended to the model, kept so that tests can read the values
    // directly.
    ZagSliderGroup* face;
    ZagSliderGroup* body;
    ZaLockableMapping mapping;
    ZagAnim anim;
};

TEST_F(ZagAnimSlidersTest, WithoutBlendMapsOrWithoutAModelThereAreNoSliderMaps) {
    anim.setBodyMaps(&mapping);
    EXPECT_EQ(anim.sliderMaps.count, 0);
    ZaFrame frame(1, 3);
    anim.applySliders(&frame);  // nothing to do
    mapping.blendEffectMaps.push_back(blendMap("face", {{"smile", 1}}));
    // The mapping now has a blend map, but there is no model to look its group up in. That counts
    // as nothing to do, not as a failure, so the error state stays empty.
    ZagAnim noModel;
    noModel.setBodyMaps(&mapping);
    EXPECT_EQ(noModel.sliderMaps.count, 0);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
}

// The unknown group sits between two good ones. The map already bound for face is thrown away as
// well, so a failed set-up does not leave a half-bound mapping behind.
TEST_F(ZagAnimSlidersTest, AnUnknownGroupLeavesNoSliderMapsAtAll) {
    mapping.blendEffectMaps.push_back(blendMap("face", {{"smile", 1}}));
    mapping.blendEffectMaps.push_back(blendMap("hands", {{"fist", 2}}));
    mapping.blendEffectMaps.push_back(blendMap("body", {{"belly", 3}}));
    anim.setBodyMaps(&mapping);
    EXPECT_EQ(anim.sliderMaps.count, 0);
    // Two messages are expected: the cause, then the set-up reporting that it gave up.
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The mapping specifies a slider group that doesn't exist in the model.\n"
              "Unable to set up sliders.\n");
}

TEST_F(ZagAnimSlidersTest, AnUnknownSliderOnlyWarnsAndTheSetUpGoesOn) {
    mapping.blendEffectMaps.push_back(blendMap("face", {{"smile", 1}, {"nose", 2}, {"blink", 3}}));
    mapping.blendEffectMaps.push_back(blendMap("body", {{"belly", 2}}));
    anim.setBodyMaps(&mapping);
    ASSERT_EQ(anim.sliderMaps.count, 2);
    EXPECT_EQ(anim.sliderMaps.items[0].group, face);
    // Three pairs went in and nose was dropped, leaving smile and blink.
    EXPECT_EQ(anim.sliderMaps.items[0].pairs.count, 2);
    EXPECT_EQ(anim.sliderMaps.items[1].group, body);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "WARNING: The mapping specifies slider nose, which doesn't exist in the model.\n");
}

TEST_F(ZagAnimSlidersTest, OnlyAnErrorOfTheSetUpItselfMakesItFail) {
    mapping.blendEffectMaps.push_back(blendMap("face", {{"smile", 1}}));
    // The error state is already set when the set-up starts. The set-up must tell its own errors
    // from older ones, otherwise any earlier failure would cost the model its sliders. The old
    // message also stays as it was.
    ZtError("An older failure.");
    anim.setBodyMaps(&mapping);
    EXPECT_EQ(anim.sliderMaps.count, 1);
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "An older failure.\n");
}

TEST_F(ZagAnimSlidersTest, SlidersTakeTheirSysvarsValues) {
    // smile <- 1, frown <- 0 (none), blink <- 7 (past the frame), blink
    // again <- 2 (the later pair wins), belly <- 3.
    mapping.blendEffectMaps.push_back(
        blendMap("face", {{"smile", 1}, {"frown", 0}, {"blink", 7}, {"blink", 2}}));
    mapping.blendEffectMaps.push_back(blendMap("body", {{"belly", 3}}));
    anim.setBodyMaps(&mapping);
    ASSERT_EQ(anim.sliderMaps.count, 2);
    // Sysvar 0 means none and gives 0, so frown has to lose this 5.
    face->sliders.items[1].value = 5;  // a value the frame cannot reach
    ZaFrame frame(1, 3);
    frame.values.items[0] = 0.25f;
    frame.values.items[1] = 0.5f;
    frame.values.items[2] = 0.75f;
    // Sysvar n is read from items[n - 1]. Smile gets items[0] = 0.25 and belly items[2] = 0.75.
    // Blink first gets 0 from sysvar 7, past the three values, and then 0.5 from sysvar 2, since
    // pairs are applied in order.
    anim.applySliders(&frame);
    EXPECT_EQ(valuesOf(face), (std::vector<float>{0.25f, 0, 0.5f}));
    EXPECT_EQ(valuesOf(body), std::vector<float>{0.75f});

    // A pair naming a slider the group does not have is skipped.
    anim.sliderMaps.items[1].pairs.append(ZagSliderMap::Pair{4, 1});
    // A null frame counts as one where every sysvar is 0, so sliders return to 0 instead of
    // keeping their last values.
    anim.applySliders(nullptr);
    EXPECT_EQ(valuesOf(face), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(valuesOf(body), std::vector<float>{0});

    ZaMotion motion;
    motion.appendFrame(frame);
    anim.setFrames(&motion);
    anim.setCurrentFrame(1);
    // The sliders were just zeroed, so 0.75 can only have come from the motion's frame 1, looked
    // up through the current frame number.
    anim.applyCurrentSliders();
    EXPECT_EQ(valuesOf(body), std::vector<float>{0.75f});
}

TEST_F(ZagAnimSlidersTest, TheSysvarValueChoosesTheImageOfATextureSequence) {
    vtest::TempDir dir;
    for (const char* name : {"eye1.ppm", "eye2.ppm", "eye3.ppm", "still.ppm"})
        vimg::writePnm(dir.file(name), 2, 2, 3, vimg::gradient(2, 2));
    // %N stands for the number in the file name, so the three eye files become one texture with
    // three frames.
    ZgTexture* sequence = ZgTextureKey(dir.file("eye%N.ppm").c_str()).texture(ZgTexture::Type2d);
    ZgTexture* still = ZgTextureKey(dir.file("still.ppm").c_str()).texture(ZgTexture::Type2d);
    ASSERT_TRUE(sequence && still) << messagesOf(ZtGlobalErrorState);
    ASSERT_EQ(sequence->frames().count, 3);
    auto* material = new ZagMaterial;
    material->id = 1;
    // The single image comes first, so the code has to get past it to find the sequence.
    material->addTexture(still);
    material->addTexture(sequence);
    fb.model.materials.append(material);
    // The pair is material id and sysvar. This one names a material the model lacks and must be
    // skipped without stopping the next.
    mapping.materialTextureIndexMaps.append(ZaMaterialTextureIndexMap{9, 1});  // no material 9
    mapping.materialTextureIndexMaps.append(ZaMaterialTextureIndexMap{1, 2});
    anim.setBodyMaps(&mapping);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        int image;  // 0-based frame shown
    };
    // The value is cut to a whole number, counted from 1 and held within the sequence: 2.9 becomes
    // 2, which is frame 1, and 7 is held at the third image, frame 2. Values below 1 and NaN show
    // the first image.
    const Case cases[] = {{-3, 0}, {0, 0}, {1, 0}, {1.99f, 0}, {2.9f, 1}, {3, 2}, {7, 2}, {nan, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Setting -1 before each case makes sure the frame found afterwards was chosen in this
        // round.
        sequence->setFrame(-1);
        still->setFrame(-1);
        ZaFrame frame(1, 2);
        frame.values.items[1] = c.value;
        anim.applyTextureFrames(frame);
        EXPECT_EQ(sequence->currentFrame(), c.image);
        EXPECT_EQ(still->currentFrame(), -1);  // not a sequence: left alone
    }
    sequence->setFrame(-1);
    // Here a sysvar past the frame leaves the texture alone, unlike a slider, which drops to 0.
    anim.applyTextureFrames(ZaFrame(1, 1));  // sysvar 2 is past the frame
    EXPECT_EQ(sequence->currentFrame(), -1);

    // The material stays in the fixture's model after this body ends, so it lets go of its
    // textures before the cache is emptied. Clearing the cache keeps the temporary files' textures
    // from later tests.
    material->clearTextures();
    ZgTextureCache::clear();
}

}  // namespace
