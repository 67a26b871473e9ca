// The animated model posing its bodies from body maps and a frame (world
// matrices of a three-body chain against hand-computed ones), and its
// display switches, selection marks, shadow filter, palette tint and alpha.
#include "scene/ZagAnim.h"

#include "drawing/ZagMaterial.h"
#include "model/ZaMaterial.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using vtest::FourBodyModel;

using vtest::translation;

// Root 0, body 1 one unit along x, body 2 one unit along y under it, body 5
// at the origin under the root. Body 1 moves along x by sysvar 1, body 2
// turns about z by sysvar 2, body 5 moves along y by 1 + 2 x sysvar 3.
class ZagAnimPoseTest : public ::testing::Test {
protected:
    // The order matters for the checks further down: the rest matrices and the three maps are
    // ready before anim gets the model, then the mapping, then the motion. poseMatrix refuses to
    // work once the motion is taken away, so setFrames is needed even though the tests pass their
    // own frame.
    void SetUp() override {
        fb.b1->setRestLocal(translation(1, 0, 0));
        fb.b2->setRestLocal(translation(0, 1, 0));
        // The pair is channel and sysvar: channel 1 moves along x, here by sysvar 1. The temporary
        // unique_ptr frees the map at the end of the statement, so the mapping cannot rely on that
        // object afterwards.
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(1, {{1, 1}})));
        // Channel 6 turns about z, by sysvar 2.
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(2, {{6, 2}})));
        ZaUnlockedBodyMap five;
        five.bodyId = 5;
        ZtDArray<int> ids;
        ids.append(3);
        ZtDArray<float> coefficients;
        coefficients.append(2);
        // Channel 2 moves along y by the constant 1 plus the sum of coefficient times sysvar. With
        // sysvar 3 at 0.5 that is 1 + 2 x 0.5 = 2; with sysvar 3 at 0 the body still sits at y =
        // 1.
        five.appendCombination(2, ids, coefficients, 1);
        mapping.addBodyMap(five);
        anim.setModel(&fb.model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
    }

    // anim comes last so that it is destroyed first, while the model, the mapping and the motion
    // it points to still exist.
    FourBodyModel fb;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;
};

TEST_F(ZagAnimPoseTest, PosedWorldMatricesOfTheChain) {
    const float quarter = static_cast<float>(M_PI / 2);
    struct Case {
        const char* what;
        // Sysvars count from 1 and this list from 0, so values[0] is sysvar 1. The list may be
        // shorter than the highest sysvar the maps use.
        std::vector<float> values;
        ZtCoordSystem world1, world2, world5;
    };
    ZtCoordSystem turned;
    turned.rotateLocalZ(quarter);
    // World matrices chain the parent's world, the rest offset and the motion. With sysvar 1 at 2,
    // body 1 lands at 1 + 2 = 3 along x and body 2 at (3, 1, 0) through its parent. Body 5 hangs
    // under the root, so nothing done to body 1 shows in it. In the rotation case body 2 turns in
    // place: its origin stays at (3, 1, 0).
    const Case cases[] = {
        {"all zero", {0, 0, 0}, translation(1, 0, 0), translation(1, 1, 0), translation(0, 1, 0)},
        {"translation and combination",
         {2, 0, 0.5f},
         translation(3, 0, 0),
         translation(3, 1, 0),
         translation(0, 2, 0)},
        {"rotation",
         {2, quarter, 0},
         translation(3, 0, 0),
         vtest::product(translation(3, 1, 0), turned),
         translation(0, 1, 0)},
        {"a frame with fewer values reads 0",
         {2},
         translation(3, 0, 0),
         translation(3, 1, 0),
         translation(0, 1, 0)},
    };
    // The same bodies are posed again for each case, so a pose that built on the previous one
    // instead of starting from rest would drift and fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame is made just as long as the case's list. In the last case it holds one value,
        // so sysvars 2 and 3 lie past its end and must count as 0, which leaves body 5 at 1 + 2 x
        // 0 = 1.
        ZaFrame frame(1, static_cast<int>(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i)
            frame.values.items[i] = c.values[i];
        anim.poseBodies(fb.root, &frame);
        vtest::expectNearMatrix(fb.root->posedWorld, ZtCoordSystem());
        vtest::expectNearMatrix(fb.b1->posedWorld, c.world1);
        vtest::expectNearMatrix(fb.b2->posedWorld, c.world2);
        vtest::expectNearMatrix(fb.b5->posedWorld, c.world5);
    }
    // Without a frame every body is posed at rest.
    anim.poseBodies(fb.root, nullptr);
    // The last case left body 1 at x = 3, so (1, 1, 0) shows that the null frame really replaced
    // the old pose: one unit from body 1's rest offset and one from body 2's own.
    vtest::expectNearMatrix(fb.b2->posedWorld, translation(1, 1, 0));

    // From here the single-body functions are checked. Setting sysvar 1 is enough, because body
    // 1's map reads no other.
    ZaFrame frame(1, 3);
    frame.values.items[0] = 4;
    // A start value no result can equal by chance tells a written matrix from an untouched one.
    ZtCoordSystem out = translation(9, 9, 9);
    // The result is the motion alone, 4 along x. The rest offset of 1 is not in it, unlike
    // posedWorld, which would give 5.
    EXPECT_TRUE(anim.poseMatrix(out, fb.b1, &frame));
    vtest::expectNearMatrix(out, translation(4, 0, 0));
    out = translation(9, 9, 9);
    EXPECT_FALSE(anim.poseMatrix(out, fb.root, &frame));  // no map: untouched
    vtest::expectNearMatrix(out, translation(9, 9, 9));
    // Without a motion set on the animation poseMatrix reports false, even though the caller hands
    // it a valid frame.
    anim.setFrames(nullptr);
    EXPECT_FALSE(anim.poseMatrix(out, fb.b1, &frame));
    // localTransform is static and takes the mapping as an argument, so it still works after the
    // motion has been removed.
    ZagAnim::localTransform(out, frame, mapping, fb.b1);
    vtest::expectNearMatrix(out, translation(4, 0, 0));
    // For a body without a map this one writes the identity, where poseMatrix leaves the matrix as
    // it was. Callers cannot swap the two without minding that.
    ZagAnim::localTransform(out, frame, mapping, fb.root);
    vtest::expectNearMatrix(out, ZtCoordSystem());
    out = translation(0, 0, 1);
    // applyBodyMap adds to the matrix it is given: the 1 along z survives beside the 4 along x.
    ZagAnim::applyBodyMap(out, frame, anim.bodyMapFor(1));
    vtest::expectNearMatrix(out, translation(4, 0, 1));
}

TEST_F(ZagAnimPoseTest, TheShadowFilter) {
    struct Case {
        const char* what;
        bool occluderOnly, highlighted, flagsSet, entryWire, entryCasts, animWire, animCasts;
        bool casts;
    };
    // The expected rule: occluderOnly or a highlight stops the shadow. Otherwise one pair of
    // switches decides, the entry's when flagsSet is true and the animation's when it is not, and
    // a shadow needs casting on and wireframe off in that pair. So an entry that casts wins over
    // an animation that does not.
    const Case cases[] = {
        {"defaults", false, false, false, false, true, false, true, true},
        {"occluder only", true, false, false, false, true, false, true, false},
        {"highlighted", false, true, false, false, true, false, true, false},
        {"entry overrides wireframe on", false, false, true, true, true, false, true, false},
        {"entry overrides casting off", false, false, true, false, false, false, true, false},
        {"entry overrides casting on", false, false, true, false, true, false, false, true},
        {"animation wireframe", false, false, false, false, true, true, true, false},
        {"animation not casting", false, false, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // anim lives through the whole loop, so every switch is written for each case; one left
        // out would carry over from the case before.
        anim.occluderOnly = c.occluderOnly;
        ZagAnimBodyData_t* e = anim.bodyEntry(2);
        e->highlighted = c.highlighted;
        e->display.flagsSet = c.flagsSet;
        e->display.wireframe = c.entryWire;
        e->display.castsShadow = c.entryCasts;
        anim.display.wireframe = c.animWire;
        anim.display.castsShadow = c.animCasts;
        EXPECT_EQ(anim.castsShadow(2), c.casts);
    }
}

TEST_F(ZagAnimPoseTest, SelectionMarksKeepTheirOrder) {
    ZagBody* body = nullptr;
    // Starting from -1 proves that the call writes 0 when nothing is selected, rather than leaving
    // the argument alone.
    int64_t serial = -1;
    anim.latestSelectedBody(body, serial);
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(serial, 0);
    anim.selectBody(2);
    anim.selectBody(5);
    anim.latestSelectedBody(body, serial);
    EXPECT_EQ(body, fb.b5);
    // Serials grow with each selection, and the latest selected body is the one with the largest.
    // Taking body 5's mark away must therefore uncover body 2 with its older, smaller, still
    // positive serial.
    int64_t five = serial;
    anim.deselectBody(5);
    anim.latestSelectedBody(body, serial);
    EXPECT_EQ(body, fb.b2);
    EXPECT_LT(serial, five);
    EXPECT_GT(serial, 0);
    EXPECT_EQ(anim.selectedBodyCount(), 1);
    // Selecting does not make a body current; that takes makeBodyCurrent.
    EXPECT_EQ(anim.activeSelectedBody(), nullptr);
    anim.makeBodyCurrent(2);
    EXPECT_EQ(anim.activeSelectedBody(), fb.b2);
    // Body 5 takes over from body 2 as the current body, but its selection was removed above. An
    // active selected body has to be both current and selected, so there is none now.
    anim.makeBodyCurrent(5);
    EXPECT_FALSE(anim.isBodyCurrent(2));
    EXPECT_FALSE(anim.hasActiveSelectedBody());
    anim.selectBody(4);  // no entry: nothing
    EXPECT_EQ(anim.selectedBodyCount(), 1);

    ZagAnim empty;
    // With no body entries there is nothing unhighlighted, so allHighlighted is true even after an
    // unhighlight call.
    empty.unhighlightAllBodies(false);
    EXPECT_TRUE(empty.allHighlighted);
    anim.highlightAllBodies(false);
    EXPECT_TRUE(anim.allHighlighted);
    anim.unhighlightBody(1);
    anim.highlightAllBodies(false);
    EXPECT_TRUE(anim.allHighlighted);
    anim.unhighlightAllBodies(false);
    EXPECT_FALSE(anim.allHighlighted);
}

TEST_F(ZagAnimPoseTest, RecursiveSwitchesReachTheWholeTreeOnlyWhenAsked) {
    ZagAnim child, grandchild;
    anim.addChild(&child);
    child.addChild(&grandchild);
    // The last argument asks for the children too. With false the switch stops at anim itself.
    anim.setWireframe(true, false);
    EXPECT_FALSE(child.display.wireframe);
    anim.setWireframe(true, true);
    EXPECT_TRUE(grandchild.display.wireframe);
    anim.setDisplayMode(2, true);
    EXPECT_EQ(grandchild.display.displayMode, 2);
    anim.setSkinShown(false, true);
    EXPECT_FALSE(grandchild.skinShown);
    // This setter has no recursion argument, yet it reaches the grandchild.
    anim.setAxesSizePercent(40);
    EXPECT_EQ(grandchild.axesSizePercent, 40);
    // The member function is called on the descendants but not on anim itself, hence the false on
    // the next line.
    anim.forEachChildRecursive(&ZagAnim::setBonesShown, true);
    EXPECT_FALSE(anim.bonesShown);
    EXPECT_TRUE(grandchild.bonesShown);
    ZagDisplaySettings s;
    s.displayModeSet = true;
    s.displayMode = 1;
    s.colour = 0xff0000u;
    anim.setBodyDisplaySettings(1, s, true);  // body 1 and its child 2
    EXPECT_TRUE(anim.bodyEntry(2)->display.displayModeSet);
    EXPECT_FALSE(anim.bodyEntry(5)->display.displayModeSet);
    // Clearing drops the set flag and empties the colour but leaves the number in displayMode,
    // still 1. Code reading an entry has to look at displayModeSet before it uses the mode.
    anim.clearBodyOverrides(false);
    EXPECT_FALSE(anim.bodyEntry(2)->display.displayModeSet);
    EXPECT_TRUE(anim.bodyEntry(2)->display.colour.isEmpty());
    EXPECT_EQ(anim.bodyEntry(2)->display.displayMode, 1);
}

TEST_F(ZagAnimPoseTest, AlphaSetAndClearedOverTheTreeLeavesNoOverride) {
    FourBodyModel other;
    ZagAnim child;
    child.setModel(&other.model);
    anim.addChild(&child);
    std::unique_ptr<ZagMaterial> selection(new ZagMaterial), override(new ZagMaterial);
    // The selection material is static and the override is shared by pointer. Both are put in
    // place first because clearing must reach them as well as the palettes.
    ZagAnim::selectionMaterial = selection.get();
    anim.display.material = override.get();

    // The result says whether anything changed, as the second clearAlpha below shows by returning
    // false.
    EXPECT_TRUE(anim.setAlpha(true, 0.35f));
    EXPECT_EQ(child.alpha(), 0.35f);
    EXPECT_TRUE(anim.isTransparent(false));
    EXPECT_FALSE(child.paletteMaterials.items[3]->alphaOverride.isEmpty());
    EXPECT_TRUE(anim.clearAlpha(true));
    for (ZagAnim* a : {&anim, &child}) {
        // An alpha of -1 stands for no alpha, which hasAlpha then reports as false.
        EXPECT_EQ(a->alpha(), -1);
        EXPECT_FALSE(a->hasAlpha());
        EXPECT_FALSE(a->model()->hasAlphaOverride());
        for (int i = 0; i < a->paletteMaterials.count; ++i)
            EXPECT_TRUE(a->paletteMaterials.items[i]->alphaOverride.isEmpty());
    }
    EXPECT_TRUE(selection->alphaOverride.isEmpty());
    EXPECT_TRUE(override->alphaOverride.isEmpty());
    EXPECT_FALSE(anim.isTransparent(true));
    EXPECT_FALSE(anim.clearAlpha(true));  // nothing left to change
    // Both materials are freed when this body ends. The static pointer outlives the test and anim
    // is a fixture member, so either would be left pointing at freed memory.
    ZagAnim::selectionMaterial = nullptr;
    anim.display.material = nullptr;
}

TEST_F(ZagAnimPoseTest, TheOverrideMaterialTintsThePalette) {
    std::unique_ptr<ZagMaterial> red(new ZagMaterial);
    ZaMatDiffuseAttr* diffuse = red->addDiffuseAttr();
    diffuse->red = 1;
    // Reset first, so that the true found below must come from setOverrideMaterial and not from
    // the palette's creation in SetUp.
    anim.paletteNeedsCompile = false;
    anim.setOverrideMaterial(red.get(), false);
    EXPECT_EQ(anim.paletteMaterials.items[0]->tintWeight, 0.5f);
    EXPECT_FLOAT_EQ(anim.paletteMaterials.items[0]->tint.red, 1);
    EXPECT_FLOAT_EQ(anim.paletteMaterials.items[0]->tint.green, 0);
    EXPECT_TRUE(anim.paletteNeedsCompile);
    // A null material undoes the tint by setting the weight to 0, and the same material can be put
    // back afterwards.
    anim.setOverrideMaterial(nullptr, false);
    EXPECT_EQ(anim.paletteMaterials.items[0]->tintWeight, 0);
    EXPECT_EQ(anim.display.material, nullptr);
    anim.setOverrideMaterial(red.get(), false);
    EXPECT_EQ(anim.paletteMaterials.items[0]->tintWeight, 0.5f);
    anim.bodyEntry(5)->display.material = red.get();
    // Forgetting a material clears it from the animation's settings and from the body entries
    // alike. A holder about to free one needs both, since no pointer here owns it.
    anim.forgetMaterial(red.get(), false);
    EXPECT_EQ(anim.display.material, nullptr);
    EXPECT_EQ(anim.bodyEntry(5)->display.material, nullptr);
}

}  // namespace
