// The animated model drawn in a real OpenGL context: the two-quad model
// (Torso moved along x by sysvar 1 and turned about z by sysvar 2, Head
// under it) posed from a frame, a missing frame, the highlight pass, the
// attached drawables, a pick on a non-pickable animation and bones drawn
// in the attachment pass.
#include "tests/graphics/GLTestSupport.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagGLPicker.h"
#include "drawing/ZagMaterial.h"
#include "drawing/Zag_BodyElement.h"
#include "model/ZaBone.h"
#include "scene/ZagAnim.h"
#include "tests/drawing/TwoQuadsModel.h"
#include "tests/drawing/TwoQuadsView.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

namespace {

using vgui::blue;
using vgui::green;
using vgui::red;
// The background 0x334455 has no channel above 0x55 = 85, so neither colour test can accept it:
// both need two channels over 200. The wide margins leave room for shading.
bool isMagenta(uint32_t c) { return red(c) > 200 && green(c) < 80 && blue(c) > 200; }
bool isCyan(uint32_t c) { return red(c) < 80 && green(c) > 200 && blue(c) > 200; }
const uint32_t kAnimBackground = 0x334455;

// Counts its draws and turns culling on, which the animation must undo.
struct CountingDrawable : ZagDrawable {
    int draws = 0;
    void draw(bool) override {
        ++draws;
        glEnable(GL_CULL_FACE);
    }
};

class ZagAnimDrawGuiTest : public vgl::GLTest {
protected:
    // The order matters: the base class comes first, the error state is cleared so that the check
    // after loading sees only that load's messages, and the GL resources are created once the
    // model is loaded and attached.
    void SetUp() override {
        GLTest::SetUp();
        ZtGlobalErrorState.clear();
        vtest::setUpTwoQuadsView();
        const std::string path = dir.file("quads.mdl");
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before load opens it.
        std::ofstream(path) << vtest::twoQuadsText();
        model.load(path.c_str());
        // A failure here leaves SetUp at once and GoogleTest skips the test body, but TearDown
        // still runs, so it has to cope with a half-built fixture.
        ASSERT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");
        // The unique_ptr deletes the body map at the end of this statement, so the fixture relies
        // on the mapping not holding on to that object.
        mapping.addBodyMap(
            *std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(1, {{1, 1}, {6, 2}})));
        motion.appendFrame(ZaFrame(1, 2));
        anim.setModel(&model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
        anim.setCurrentFrame(1);
        anim.createGLResources(false);
    }
    // The animation's GL resources are freed before GLTest::TearDown, and the global picker and
    // error state are reset so that nothing passes to the next test.
    void TearDown() override {
        ZagMaterial::unbindCurrent();
        glDisable(GL_LIGHT0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        anim.freeGLResources(false);
        ZagGlobalGLPicker.reset();
        ZtGlobalErrorState.clear();
        GLTest::TearDown();
    }

    // Index 0 is the frame numbered 1, the current one. Its values are changed in place, so the
    // next draw takes the new pose without another setCurrentFrame.
    void setFrame(float x, float turn) {
        motion.frameAt(0)->values.items[0] = x;
        motion.frameAt(0)->values.items[1] = turn;
    }
    void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

    // Members are destroyed in reverse order, so anim, declared last, goes before the model,
    // mapping and motion it was given pointers to.
    vtest::TempDir dir;
    ZagModel model;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;
};

TEST_F(ZagAnimDrawGuiTest, TheFramePosesTheTorsoAndTheHeadFollows) {
    const float half = static_cast<float>(M_PI);
    struct Case {
        const char* what;
        float x, turn;
        int torsoX, headX;  // pixel columns of the quads' centres on row 75
        int emptyX;
    };
    // One unit is 25 pixels, with x = 0 at column 100 and y = 0 at row 75. The torso at x = -2
    // shows at 100 - 50 = 50; moved by 2 it shows at 100. A half turn negates x, so the quads swap
    // columns 50 and 150.
    const Case cases[] = {
        {"at rest", 0, 0, 50, 150, 100},
        {"moved 2 along x", 2, 0, 100, 190, 50},
        {"turned half round", 0, half, 150, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFrame(c.x, c.turn);
        clear();
        anim.draw(true);
        EXPECT_TRUE(isMagenta(vgl::pixelAt(c.torsoX, 75)))
            << std::hex << vgl::pixelAt(c.torsoX, 75);
        EXPECT_TRUE(isCyan(vgl::pixelAt(c.headX, 75))) << std::hex << vgl::pixelAt(c.headX, 75);
        // In the moved case this is column 50, which the torso has just left, so a second copy at
        // the old place would fail.
        EXPECT_EQ(vgl::pixelAt(c.emptyX, 75), kAnimBackground);
    }
    EXPECT_EQ(vgl::getMatrix(GL_MODELVIEW_MATRIX)[12], 0);  // the push was popped
}

TEST_F(ZagAnimDrawGuiTest, AMissingFrameDrawsNoBodyButTheDrawables) {
    CountingDrawable d;
    anim.addDrawable(&d);
    anim.setCurrentFrame(2);  // exact lookup: no frame 2
    clear();
    anim.draw(true);
    EXPECT_EQ(vgl::pixelAt(50, 75), kAnimBackground);
    EXPECT_EQ(vgl::pixelAt(150, 75), kAnimBackground);
    EXPECT_EQ(d.draws, 1);
    anim.frameLookupMode = 1;  // hold: frame 1 shows
    clear();
    anim.draw(true);
    EXPECT_TRUE(isMagenta(vgl::pixelAt(50, 75)));
    d.hidden = true;
    anim.draw(true);
    // The missing-frame draw and the held-frame draw counted one each; the draw while hidden adds
    // nothing.
    EXPECT_EQ(d.draws, 2);
}

TEST_F(ZagAnimDrawGuiTest, AHighlightedBodyDrawsOnlyInTheHighlightPass) {
    anim.highlightBody(1);
    clear();
    anim.draw(true);
    EXPECT_EQ(vgl::pixelAt(50, 75), kAnimBackground);
    EXPECT_TRUE(isCyan(vgl::pixelAt(150, 75)));
    clear();
    anim.drawHighlighted(true);
    // Only a change from the background is asked for, so the test does not depend on the
    // highlight's colour.
    EXPECT_NE(vgl::pixelAt(50, 75), kAnimBackground);
    EXPECT_EQ(vgl::pixelAt(150, 75), kAnimBackground);
    // A transparent pass on a model without transparent parts draws nothing.
    anim.unhighlightBody(1);
    clear();
    // The highlight is lifted first, so an empty pixel here cannot be put down to the torso being
    // held back for the highlight pass.
    anim.drawFull(true, true, false, false);
    EXPECT_EQ(vgl::pixelAt(50, 75), kAnimBackground);
}

TEST_F(ZagAnimDrawGuiTest, ABodysDrawablesLeaveNoCullingBehind) {
    CountingDrawable onTorso;
    anim.addBodyDrawable(1, &onTorso);
    clear();
    anim.draw(true);
    EXPECT_EQ(onTorso.draws, 1);
    // The drawable enabled culling in its single draw, so finding it off shows that the
    // animation's draw switched it off again.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(isCyan(vgl::pixelAt(150, 75)));
}

TEST_F(ZagAnimDrawGuiTest, ANonPickableAnimationDrawsNothingDuringAPick) {
    for (bool pickable : {true, false}) {
        anim.pickable = pickable;
        ZagGlobalGLPicker.reset();
        // The pick is at the torso's centre at rest, so the pickable round must report body 1 and
        // nothing else.
        ZagGlobalGLPicker.begin(50, 75);
        anim.draw(true);
        ZagGlobalGLPicker.end();
        ZtDArray<ZagPickRecord> hits = ZagGlobalGLPicker.hits();
        if (!pickable) {
            EXPECT_EQ(hits.count, 0);
            continue;
        }
        ASSERT_EQ(hits.count, 1);
        EXPECT_EQ(hits.items[0].owner, static_cast<ZagPickOwner*>(&anim));
        EXPECT_EQ(hits.items[0].body, model.body(1));
    }
}

TEST_F(ZagAnimDrawGuiTest, BonesMovedToTheAttachmentPassAreDrawnThereOnly) {
    // A magenta bone on the torso along y = 2 from x = -3 to 3: pixel row
    // 125 from the bottom, columns 25 to 175 at rest, 75 to 225 once moved
    // 2 along x.
    ZagBody* torso = model.body(1);
    ZagMaterial* magenta = torso->element(0)->material;
    ZagMaterial* cyan = model.body(2)->element(0)->material;
    ZaBone record;
    record.first = ZtPoint(-3, 2, 0);
    record.second = ZtPoint(3, 2, 0);
    torso->addModelBone(record, magenta);
    // These three are static, shared by all animations, so they are put back at the end. Keep to
    // EXPECT checks in between: a failed ASSERT would return before the restore.
    const int savedStyle = ZagAnim::selectionStyle;
    ZagMaterial* const savedMaterial = ZagAnim::selectionMaterial;
    ZagMaterial* const savedCurrent = ZagAnim::currentSelectionMaterial;
    ZagAnim::selectionMaterial = ZagAnim::currentSelectionMaterial = cyan;

    enum Look { Background, Magenta, Cyan };
    struct Case {
        const char* what;
        bool bonesShown, inAttachmentPass, highlighted, selected;
        float x;
        Look colourPass, attachmentPass;  // at column 40 at rest, 200 when moved
    };
    const Case cases[] = {
        {"bones in the colour passes", true, false, false, false, 0, Magenta, Background},
        {"bones moved to the attachment pass", true, true, false, false, 0, Background, Magenta},
        {"they follow the pose", true, true, false, false, 2, Background, Magenta},
        {"a highlighted body keeps its bones out", true, true, true, false, 0, Background,
         Background},
        {"the selection material", true, true, false, true, 0, Background, Cyan},
        {"bones not shown", false, true, false, false, 0, Background, Background},
    };
    auto look = [](uint32_t c) { return isMagenta(c) ? Magenta : isCyan(c) ? Cyan : Background; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every switch is set both ways in each case because the same animation serves them all;
        // the highlight of the fourth case must not reach the fifth.
        anim.setBonesShown(c.bonesShown, false);
        anim.setBonesInAttachmentPass(c.inAttachmentPass, false);
        ZagAnim::selectionStyle = c.selected ? 1 : 0;
        if (c.highlighted)
            anim.highlightBody(1);
        else
            anim.unhighlightBody(1);
        if (c.selected)
            anim.selectBody(1);
        else
            anim.deselectBody(1);
        setFrame(c.x, 0);
        // At rest the bone spans columns 25 to 175, covering 40 but not 199; moved, it spans 75 to
        // 225, covering 199 but not 40. Each column therefore serves as the other's empty check.
        const int column = c.x == 0 ? 40 : 200 - 1;
        const int elsewhere = c.x == 0 ? 200 - 1 : 40;
        clear();
        anim.draw(true);
        // The torso's quad does not reach this row, so only a bone can colour the pixel even
        // though the body is drawn in the same pass.
        EXPECT_EQ(look(vgl::pixelAt(column, 125)), c.colourPass)
            << std::hex << vgl::pixelAt(column, 125);
        // Clearing again lets the attachment pass be judged alone, without bones left by the
        // colour pass.
        clear();
        anim.drawAllBodyAttachments(true);
        EXPECT_EQ(look(vgl::pixelAt(column, 125)), c.attachmentPass)
            << std::hex << vgl::pixelAt(column, 125);
        EXPECT_EQ(vgl::pixelAt(elsewhere, 125), kAnimBackground);
        EXPECT_EQ(vgl::getMatrix(GL_MODELVIEW_MATRIX)[12], 0);
    }
    ZagAnim::selectionStyle = savedStyle;
    ZagAnim::selectionMaterial = savedMaterial;
    ZagAnim::currentSelectionMaterial = savedCurrent;
}

}  // namespace
