// The scene's render in a real OpenGL context: the callbacks around the
// passes, the lit model, the floor, the OpenGL state left exactly as found
// whatever the passes did, and the stencil-shadow plans of shadow modes 1
// and 2 followed through a recording double of the shadow code, whose
// drawing walks mark a patch of the stencil buffer as shadowed.
#include "tests/scene/SceneGLFixture.h"

#include "graphics/ZgGL.h"
#include "scene/ZagSceneLights.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::kSceneBackground;

using vgui::blue;
using vgui::green;
using vgui::red;

// Names just the operations the shadow plans below expect. Whatever else OpenGL reports,
// GL_REPLACE or a wrapping increment for instance, comes out as "other", so an unplanned operation
// fails the string comparison instead of passing for one of the three.
std::string stencilOpName(GLint op) {
    switch (op) {
    case GL_KEEP: return "keep";
    case GL_INCR: return "incr";
    case GL_DECR: return "decr";
    default: return "other";
    }
}

// Records each walk of the shadow code with the flags and the OpenGL state
// it runs under; the first drawing walk after each preparation marks the
// left half of the window as shadowed (stencil 1).
class RecordingShadows : public ZagShadowPasses {
public:
    // Turns what the scene has set up at this moment into one line of text, which the tests
    // compare word for word: the frustum members, the light's position, the stencil value, the
    // colour mask and the lighting switches. Light ids count from 1 and OpenGL's lights from 0, so
    // light 1 is read from GL_LIGHT0. A change in the wording or order here must be repeated in
    // every expected "prepare light" string.
    void prepareForLight(ZagLight& light) override {
        float p[4];
        // OpenGL transforms a light's position by the modelview matrix current when the position
        // is set, and returns the transformed value. The record therefore shows which transform
        // the scene had in force while placing the light.
        glGetLightfv(static_cast<GLenum>(GL_LIGHT0 + light.id - 1), GL_POSITION, p);
        std::ostringstream os;
        os << "prepare light " << light.id << " frustum " << left << " " << right << " " << bottom
           << " " << top << " " << zNear << " " << zFar << " from";
        // Rounding to whole numbers removes the noise of a rotation: the cosine of a float quarter
        // turn is about -4e-8, which would print as such but rounds to a plain 0.
        for (float v : p)
            os << " " << std::lround(v);
        // The -1 stays in the variable if the read fails, so the "stencil 0" that the tests expect
        // can only come from the buffer itself. The pixel is in the right half of the window,
        // outside the patch that drawPass marks.
        GLint stencil = -1;
        glReadPixels(150, 75, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
        os << " stencil " << stencil;
        GLboolean colour[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, colour);
        os << (colour[0] ? " colour" : " no colour");
        os << (glIsEnabled(GL_LIGHTING) ? " lit" : " unlit");
        os << (glIsEnabled(static_cast<GLenum>(GL_LIGHT0 + light.id - 1)) ? " on" : " off");
        calls.push_back(os.str());
        // Arms the mark again, so that with several lights or frames each preparation is followed
        // by one new patch.
        marked = false;
    }
    // Writes down a walk as culled face, the three stencil operations in the order fail/depth
    // fail/pass, the depth group and the parts to draw. Incrementing on a depth pass with back
    // faces culled and only sides wanted gives "back keep/keep/incr zpass sides". The operations
    // are read back from OpenGL, the group and parts from the members the scene sets before the
    // walk. No volume is drawn, so the scene's counting itself never alters the stencil buffer in
    // these tests.
    void drawPass() override {
        GLint cull = 0, fail = 0, depthFail = 0, pass = 0, func = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        glGetIntegerv(GL_STENCIL_FAIL, &fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &pass);
        glGetIntegerv(GL_STENCIL_FUNC, &func);
        std::ostringstream os;
        os << (cull == GL_FRONT ? "front" : "back") << " " << stencilOpName(fail) << "/"
           << stencilOpName(depthFail) << "/" << stencilOpName(pass)
           << (zPassGroup ? " zpass" : " zfail") << (sides ? " sides" : "")
           << (nearCap ? " near" : "") << (nearCapBias ? " bias" : "") << (farCap ? " far" : "");
        // The suffix appears in none of the expected strings, so each expected walk also demands
        // that culling and the stencil test are on and that the stencil function is GL_ALWAYS.
        if (!glIsEnabled(GL_CULL_FACE) || !glIsEnabled(GL_STENCIL_TEST) || func != GL_ALWAYS)
            os << " (culling or stencil test off)";
        calls.push_back(os.str());
        if (markShadow && !marked) {
            // A clear ignores the stencil test but obeys the scissor box. The box covers x from 0
            // to 99, so the torso's pixel (50, 75) becomes shadowed and the head's pixel (150, 75)
            // does not.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 100, 150);
            glClearStencil(1);
            glClear(GL_STENCIL_BUFFER_BIT);
            // The clear value is lasting OpenGL state. Left at 1, it would make a later stencil
            // clear that relies on the value 0 mark the whole window as shadowed.
            glClearStencil(0);
            glDisable(GL_SCISSOR_TEST);
            marked = true;
        }
    }

    // Grows over all frames of a test; a test that compares a later frame must empty it first.
    std::vector<std::string> calls;
    // When false, the walks are still recorded but the stencil buffer stays as the scene cleared
    // it. That gives a frame without shadows to compare a shadowed one with.
    bool markShadow = true;
    bool marked = false;
};

// Records the bodies drawn in the lit pass (depth test equal).
class LitPassAnim : public ZagAnim {
public:
    // Recognises the lit pass by its depth function: it draws again over depths already stored, so
    // it tests for GL_EQUAL. Bodies drawn under another depth function leave no entry. The base
    // class draws in every case, so the pixels stay meaningful for the tests that read them.
    bool drawBody(ZagBody* body, ZagDrawContext& context, ZtCoordSystem& matrix) override {
        GLint func = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        if (func == GL_EQUAL) {
            GLint stencil = 0;
            // A stencil function of GL_EQUAL means that the pass is masked by the shadow count;
            // with another function the light would reach every pixel of the body.
            glGetIntegerv(GL_STENCIL_FUNC, &stencil);
            std::string entry = std::string(body->name().chars()) +
                                (stencil == GL_EQUAL ? " where unshadowed" : " everywhere");
            // Fog adds its density and colour to the entry. A scene colour of 0x0000ff has its red
            // in the lowest byte, so with density 0.25 the entry ends in "in fog 0.25 1 0 0".
            if (glIsEnabled(GL_FOG)) {
                float density = 0, colour[4] = {0, 0, 0, 0};
                glGetFloatv(GL_FOG_DENSITY, &density);
                glGetFloatv(GL_FOG_COLOR, colour);
                std::ostringstream os;
                os << " in fog " << density << " " << colour[0] << " " << colour[1] << " "
                   << colour[2];
                entry += os.str();
            }
            litPass.push_back(entry);
        }
        return ZagAnim::drawBody(body, context, matrix);
    }
    // Entries are in drawing order and pile up from frame to frame until a test clears them.
    std::vector<std::string> litPass;
};

// An attached drawable: a small white square.
struct Square : ZagDrawable {
    // The one attachment object is shared by all the cases of a test, so the count has to be set
    // back to 0 after each of them.
    int draws = 0;
    void draw(bool) override {
        ++draws;
        ZgSetOpaqueFlatColor(0xffffff);
        glBegin(GL_QUADS);
        glVertex3f(-0.5f, -0.5f, 0.5f);
        glVertex3f(0.5f, -0.5f, 0.5f);
        glVertex3f(0.5f, 0.5f, 0.5f);
        glVertex3f(-0.5f, 0.5f, 0.5f);
        glEnd();
    }
} attachment;

// A snapshot of the state a render could leave changed. The three stack depths reveal a push
// without its pop, even where the values on top happen to agree.
struct GLState {
    GLint attribDepth, modelviewDepth, projectionDepth, depthFunc, stencilFunc;
    GLboolean depthWrites, blend, stencilTest, fog, lighting, cull;
    std::vector<bool> lights;
    float projection[16];

    static GLState read() {
        GLState s{};
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attribDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        glGetIntegerv(GL_STENCIL_FUNC, &s.stencilFunc);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrites);
        s.blend = glIsEnabled(GL_BLEND);
        s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
        s.fog = glIsEnabled(GL_FOG);
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.cull = glIsEnabled(GL_CULL_FACE);
        for (int i = 0; i < 8; ++i)
            s.lights.push_back(glIsEnabled(static_cast<GLenum>(GL_LIGHT0 + i)));
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        return s;
    }
};

// Compares two snapshots field by field, so that a failure names the piece of state that leaked.
// The lights are the exception: they are not compared with the earlier snapshot but must all be
// off. A caller that had a light enabled before the render would fail here even if it were still
// enabled afterwards.
void expectSameState(const GLState& before, const GLState& after) {
    EXPECT_EQ(after.attribDepth, before.attribDepth);
    EXPECT_EQ(after.modelviewDepth, before.modelviewDepth);
    EXPECT_EQ(after.projectionDepth, before.projectionDepth);
    EXPECT_EQ(after.depthFunc, before.depthFunc);
    EXPECT_EQ(after.stencilFunc, before.stencilFunc);
    EXPECT_EQ(after.depthWrites, before.depthWrites);
    EXPECT_EQ(after.blend, before.blend);
    EXPECT_EQ(after.stencilTest, before.stencilTest);
    EXPECT_EQ(after.fog, before.fog);
    EXPECT_EQ(after.lighting, before.lighting);
    EXPECT_EQ(after.cull, before.cull);
    EXPECT_EQ(after.lights, std::vector<bool>(8, false));
    // A matrix popped from OpenGL's stack returns bit for bit, so the elements are compared
    // without a tolerance.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(after.projection[k], before.projection[k]) << k;
}

class ZagSceneRenderGuiTest : public vtest::SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        scene->shadowPasses = &shadows;
    }
    void TearDown() override {
        // The recorder is a member of this class and is destroyed before the members of the base
        // class. The scene gets its own shadow code back first, so that it keeps no pointer to the
        // recorder.
        scene->shadowPasses = &scene->shadowContext;
        SceneGLTest::TearDown();
    }
    void renderFrame() {
        clear();
        scene->render(&camera, nullptr, nullptr);
    }

    RecordingShadows shadows;
};

// The callbacks are plain functions and reach the test only through their data pointer, which
// carries a label here. They therefore write to this shared list, which the test must clear before
// each render it examines.
std::vector<std::string> events;
// The 5 must not turn up as the result of the render: the test expects the 42 that postRender
// returns.
int preRender(ZagScene*, void* data) {
    events.push_back("pre " + std::string(static_cast<const char*>(data)));
    return 5;
}
// The cast holds because the scene of these tests is a TestScene. Its pass count is read at the
// time of the call, which proves that the callback runs after the passes and not merely after
// preRender.
int postRender(ZagScene* scene, void* data) {
    events.push_back("post " + std::string(static_cast<const char*>(data)) + " after " +
                     std::to_string(static_cast<vtest::TestScene*>(scene)->renderPassCount));
    return 42;
}
void clientDraw(ZagScene*, void* data) {
    GLboolean writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    events.push_back("client " + std::string(static_cast<const char*>(data)) +
                     (glIsEnabled(GL_BLEND) ? " blending" : " opaque") +
                     (writes ? " with depth writes" : " without depth writes"));
}

// The first render has neither callbacks nor client drawing and must return 0. It already counts
// one pass, which is why the post callback of the second render reports "after 2".
TEST_F(ZagSceneRenderGuiTest, RenderRunsTheCallbacksAroundThePasses) {
    events.clear();
    EXPECT_EQ(scene->render(&camera, nullptr, nullptr), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(scene->renderPassCount, 1);

    scene->preRenderCallback = preRender;
    scene->preRenderData = const_cast<char*>("a");
    scene->postRenderCallback = postRender;
    scene->postRenderData = const_cast<char*>("b");
    // Any value other than 0 would do as a leftover; the render has to set it back.
    ZagGlobalGLPicker.used = 7;
    EXPECT_EQ(scene->render(&camera, clientDraw, const_cast<char*>("c")), 42);
    EXPECT_EQ(events, (std::vector<std::string>{"pre a", "client c blending without depth writes",
                                                "post b after 2"}));
    EXPECT_EQ(ZagGlobalGLPicker.used, 0);  // the picker was reset
    EXPECT_EQ(ZagCurrentMaterial, nullptr);
    // Additive transparency keeps depth writes.
    events.clear();
    scene->transparentBlendMode = 0;
    scene->preRenderCallback = nullptr;
    scene->postRenderCallback = nullptr;
    scene->render(&camera, clientDraw, const_cast<char*>("d"));
    EXPECT_EQ(events, (std::vector<std::string>{"client d blending with depth writes"}));
}

// The colours are tested against bounds and not exact values, since the lighting arithmetic
// differs slightly between OpenGL implementations. The torso must be strong in red and blue and
// weak in green, the head strong in green and weak in red.
TEST_F(ZagSceneRenderGuiTest, TheModelIsLitByTheDefaultLightAndTheFloorShows) {
    renderFrame();
    const uint32_t torso = vgl::pixelAt(50, 75);
    const uint32_t head = vgl::pixelAt(150, 75);
    EXPECT_GT(red(torso), 150) << std::hex << torso;
    EXPECT_GT(blue(torso), 150) << std::hex << torso;
    EXPECT_LT(green(torso), 60) << std::hex << torso;
    EXPECT_GT(green(head), 150) << std::hex << head;
    EXPECT_LT(red(head), 60) << std::hex << head;
    EXPECT_EQ(vgl::pixelAt(100, 20), kSceneBackground);

    // Without a light only the ambient light is left: much darker.
    ZagLight* light = ZagGlobalSceneLights.takeLight(0);
    // The light has been taken out of the table but not deleted, so the same object can go back
    // into slot 0 for the floor and axes checks.
    renderFrame();
    EXPECT_LT(red(vgl::pixelAt(50, 75)), red(torso) / 2);
    ZagGlobalSceneLights.setLight(light, 0);

    // The floor lies below the model (the scene's transform lifts the
    // model's plane above it) and shows where the model does not cover it.
    scene->floor.hidden = false;
    scene->floor.upOffset = -2;
    renderFrame();
    EXPECT_EQ(vgl::pixelAt(110, 15), 0x5f5f5fu);
    EXPECT_EQ(vgl::pixelAt(100, 140), kSceneBackground);  // behind it, above the horizon
    EXPECT_GT(red(vgl::pixelAt(50, 75)), 150);
    // Hidden axes draw nothing; shown ones cover the origin.
    scene->showAxes();
    renderFrame();
    EXPECT_NE(vgl::pixelAt(100, 75), kSceneBackground);
}

// All cases run on the same scene and child, so each one must undo its settings at the end of the
// loop. Comparing the state once per case shows which combination of passes leaks.
TEST_F(ZagSceneRenderGuiTest, EveryPassLeavesTheOpenGLStateAsFound) {
    ZagAnim child;
    setUpAnimation(child);
    child.transform[12] = 0.5f;
    struct Case {
        const char* what;
        void (*set)(vtest::TestScene& s, ZagAnim& child);
    };
    const Case cases[] = {
        {"plain", [](vtest::TestScene&, ZagAnim&) {}},
        {"shadow mode 1", [](vtest::TestScene& s, ZagAnim&) { s.shadowMode = 1; }},
        {"shadow mode 2 with fog",
         [](vtest::TestScene& s, ZagAnim&) {
             s.shadowMode = 2;
             s.fogEnabled = true;
         }},
        {"shadow mode 3, orthographic",
         [](vtest::TestScene& s, ZagAnim&) {
             s.shadowMode = 3;
             s.orthographic = true;
         }},
        {"wireframe overlay", [](vtest::TestScene& s, ZagAnim&) { s.wireframeOverlayMode = 1; }},
        {"highlight overlay",
         [](vtest::TestScene& s, ZagAnim& c) {
             s.highlightOverlay = true;
             c.highlightBody(2);
         }},
        {"attachments and occluders",
         [](vtest::TestScene&, ZagAnim& c) {
             c.occluderOnly = true;
             c.addBodyAttachmentDrawable(1, &attachment);
         }},
        {"floor and axes",
         [](vtest::TestScene& s, ZagAnim&) {
             s.floor.hidden = false;
             s.showAxes();
         }},
    };
    scene->addChild(&child);
    scene->setCurrentFrame(1);
    // Without a light that casts shadows, modes 1 and 2 would make no shadow walks and those cases
    // would test little.
    scene->setLightCastsShadows(0, true);
    // Allocated with new because the table deletes the lights it holds. Slot 3 leaves slots 1 and
    // 2 empty, so the passes also have to cope with a gap in the table.
    auto* second = new ZagLight();
    second->on = true;
    second->addAttribute(ZaLightDiffuseAttr(0.5f, 0.5f, 0.5f));
    second->addAttribute(ZaLightPosAttr(0, 1, 0, 0));
    ZagGlobalSceneLights.setLight(second, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(*scene, child);
        // With one entry of the caller's on each stack, a pass that pops once too often takes that
        // entry, and the depth reads one lower afterwards. The first snapshot must follow these
        // pushes.
        glPushAttrib(GL_ENABLE_BIT);  // a caller's own push stays
        ZgSetMatrixMode(ZgProjectionMode);
        glPushMatrix();
        ZgSetMatrixMode(ZgModelviewMode);
        glPushMatrix();
        const GLState before = GLState::read();
        renderFrame();
        expectSameState(before, GLState::read());
        // Attached drawables: a ghost pass, then the plain one.
        EXPECT_EQ(attachment.draws, std::string(c.what) == "attachments and occluders" ? 2 : 0);
        attachment.draws = 0;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Undone in reverse: the modelview matrix is current and goes first, then the projection.
        // The mode ends at modelview, as before.
        glPopMatrix();
        ZgSetMatrixMode(ZgProjectionMode);
        glPopMatrix();
        ZgSetMatrixMode(ZgModelviewMode);
        glPopAttrib();
        // Back to the plain set-up.
        scene->shadowMode = 0;
        scene->fogEnabled = false;
        scene->orthographic = false;
        scene->wireframeOverlayMode = 0;
        scene->highlightOverlay = false;
        scene->floor.hidden = true;
        scene->hideAxes();
        child.unhighlightAllBodies(false);
        child.occluderOnly = false;
        child.removeBodyAttachmentDrawable(1, &attachment);
    }
    scene->clearSelection();
    scene->detachChild(&child);
}

// Mode 1 counts in two groups. Where the near plane matters less, two walks count the sides on a
// depth pass; the other four count sides and caps on a depth fail, one of them doing two
// operations at once. The stencil is then used as a mask for the lit pass.
TEST_F(ZagSceneRenderGuiTest, ShadowModeOneCountsInSixWalksAndLightsOnlyUnshadowedPixels) {
    LitPassAnim lit;
    setUpAnimation(lit);
    // The recording animation takes the place of the fixture's own, so that the bodies are drawn
    // once and each of them reports its lit pass.
    scene->detachChild(&anim);
    scene->addChild(&lit);
    scene->setCurrentFrame(1);
    scene->createTreeGLResources();
    scene->setLightCastsShadows(0, true);
    scene->shadowMode = 1;
    renderFrame();
    EXPECT_EQ(
        shadows.calls,
        (std::vector<std::string>{
            "prepare light 1 frustum -0.4 0.4 -0.3 0.3 1 100 from 0 0 1 0 stencil 0 no colour unlit on",
            "back keep/keep/incr zpass sides",
            "front keep/keep/decr zpass sides",
            "front keep/incr/incr zfail near far",
            "front keep/incr/keep zfail sides",
            "back keep/decr/keep zfail near",
            "back keep/decr/keep zfail sides",
        }));
    EXPECT_EQ(lit.litPass,
              (std::vector<std::string>{"ReferenceSystemZero where unshadowed",
                                        "Torso where unshadowed", "Head where unshadowed"}));
    // The torso (left half, marked shadowed) keeps the dim first pass; the
    // head is lit on top of it.
    const uint32_t torso = vgl::pixelAt(50, 75);
    const uint32_t head = vgl::pixelAt(150, 75);
    EXPECT_LT(red(torso), 100) << std::hex << torso;
    EXPECT_GT(green(head), 150) << std::hex << head;
    EXPECT_EQ(shadows.animation, scene.get());

    // Without the mark both are lit.
    shadows.markShadow = false;
    renderFrame();
    EXPECT_GT(red(vgl::pixelAt(50, 75)), 150);

    // The lit pass is fogged as the opaque pass is.
    scene->fogEnabled = true;
    scene->fogDensity = 0.25f;
    scene->fogColor = 0x0000ff;  // red
    lit.litPass.clear();
    renderFrame();
    EXPECT_EQ(lit.litPass,
              (std::vector<std::string>{"ReferenceSystemZero where unshadowed in fog 0.25 1 0 0",
                                        "Torso where unshadowed in fog 0.25 1 0 0",
                                        "Head where unshadowed in fog 0.25 1 0 0"}));
    scene->fogEnabled = false;
    // Resources are freed while the recording animation is still in the tree, since a walk over
    // the tree would not reach it after the detaching. The fixture's animation then returns for
    // the base class's clean-up.
    scene->freeTreeGLResources();
    scene->detachChild(&lit);
    scene->addChild(&anim);
}

// The frame without a mark comes first and supplies the lit colours. The marked frame must show
// half of them at darkness 0.5: a red of 200 becomes 100, with 2 allowed for rounding. The head,
// outside the patch, must match exactly.
TEST_F(ZagSceneRenderGuiTest, ShadowModeTwoCountsDepthFailAndDarkensShadowedPixels) {
    scene->setLightCastsShadows(0, true);
    scene->shadowMode = 2;
    scene->shadowDarkness = 0.5f;
    shadows.markShadow = false;
    renderFrame();
    const uint32_t litTorso = vgl::pixelAt(50, 75);
    const uint32_t litHead = vgl::pixelAt(150, 75);
    EXPECT_GT(red(litTorso), 150) << std::hex << litTorso;  // every light in the first pass

    shadows.calls.clear();
    shadows.markShadow = true;
    renderFrame();
    EXPECT_EQ(
        shadows.calls,
        (std::vector<std::string>{
            "prepare light 1 frustum -0.4 0.4 -0.3 0.3 1 100 from 0 0 1 0 stencil 0 no colour unlit on",
            "front keep/incr/keep zpass sides near bias far",
            "front keep/incr/keep zfail sides near bias far",
            "back keep/decr/keep zpass sides near bias far",
            "back keep/decr/keep zfail sides near bias far",
        }));
    const uint32_t torso = vgl::pixelAt(50, 75);
    EXPECT_NEAR(red(torso), red(litTorso) / 2, 2) << std::hex << torso;
    EXPECT_NEAR(blue(torso), blue(litTorso) / 2, 2) << std::hex << torso;
    EXPECT_EQ(vgl::pixelAt(150, 75), litHead);
    // The background in the shadowed half darkens too; the other half not.
    EXPECT_NE(vgl::pixelAt(20, 20), kSceneBackground);
    EXPECT_EQ(vgl::pixelAt(180, 20), kSceneBackground);
}

// Only the first record of a frame is compared, as the walks after it are covered by the two tests
// above. A null expectation means that not even a preparation may take place.
TEST_F(ZagSceneRenderGuiTest, OnlyLightsThatAreOnAndCastShadowsGetShadowPasses) {
    struct Case {
        const char* what;
        bool on, casts, worldFixed;
        bool orthographic;
        const char* prepared;  // the preparation record; null: no walks at all
    };
    const Case cases[] = {
        {"casting, world-fixed", true, true, true, false,
         "prepare light 1 frustum -0.4 0.4 -0.3 0.3 1 100 from 0 0 1 0 stencil 0 no colour unlit on"},
        // Placed with the scene's transform (a quarter turn about y) as in
        // the lit pass.
        {"casting, moving with the scene", true, true, false, false,
         "prepare light 1 frustum -0.4 0.4 -0.3 0.3 1 100 from 1 0 0 0 stencil 0 no colour unlit on"},
        {"off", false, true, true, false, nullptr},
        {"not casting", true, false, true, false, nullptr},
        {"orthographic camera", true, true, true, true, nullptr},
    };
    const float quarter = 1.5707964f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZagLight* l = scene->light(0);
        l->on = c.on;
        l->castsShadows = c.casts;
        l->fixedToViewer = c.worldFixed;
        scene->orthographic = c.orthographic;
        // The turn applies to every case. The light starts along z as (0, 0, 1): fixed to the
        // viewer it is still read as 0 0 1, while a light that moves with the scene is carried to
        // 1 0 0.
        scene->setOrientation(0, quarter, 0);
        for (int mode : {1, 2}) {
            SCOPED_TRACE(mode);
            scene->shadowMode = mode;
            shadows.calls.clear();
            renderFrame();
            if (!c.prepared) {
                EXPECT_TRUE(shadows.calls.empty());
                continue;
            }
            ASSERT_FALSE(shadows.calls.empty());
            EXPECT_EQ(shadows.calls[0], c.prepared);
        }
    }
    scene->orthographic = false;
}

// Everything that a normal frame would add is switched on, so that an empty hit list and an empty
// record show that the pick left it out.
TEST_F(ZagSceneRenderGuiTest, APickDrawsNoFloorAxesOrShadows) {
    scene->floor.hidden = false;
    scene->floor.upOffset = -2;
    scene->showAxes();
    scene->shadowMode = 1;
    scene->setLightCastsShadows(0, true);
    ZtDArray<ZagPickAnimBody> hits;
    scene->pick(hits, false, 100, 20, 100, 20);  // only the floor there
    EXPECT_EQ(hits.count, 0);
    EXPECT_TRUE(shadows.calls.empty());
    // A list number of 0 means that the axes have not been drawn even once, so this must stay
    // ahead of any ordinary render in the test.
    EXPECT_EQ(scene->axes.xMaterial->displayList, 0);  // compiled at the axes' first draw
    scene->pick(hits, false, 50, 75, 50, 75);
    ASSERT_EQ(hits.count, 1);
    EXPECT_EQ(hits.items[0].body, model.body(1));
    // A scene that is not pickable draws none of its tree during a pick.
    scene->pickable = false;
    // The list still holds the torso from the pick before, so a count of 0 also shows that a pick
    // starts by emptying it.
    scene->pick(hits, false, 50, 75, 50, 75);
    EXPECT_EQ(hits.count, 0);
    scene->pickable = true;
}

}  // namespace
