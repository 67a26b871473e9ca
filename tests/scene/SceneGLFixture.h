// A scene on a real OpenGL window for the rendering and picking tests: the
// two-quad model (Torso magenta at pixel (50, 75), Head cyan at (150, 75),
// both facing the eye) as a child animation posed at rest, a perspective
// camera 10 units away showing 25 pixels per unit at the model's plane,
// and the floor moved out of the way unless a test wants it.
#pragma once

#include "tests/drawing/TwoQuadsModel.h"
#include "tests/graphics/GLTestSupport.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/scene/SceneFixtures.h"

#include "drawing/ZagGLPicker.h"
#include "drawing/ZagMaterial.h"
#include "graphics/ZgGLConfig.h"

#include <memory>

namespace vtest {

constexpr uint32_t kSceneBackground = 0x334455;

class SceneGLTest : public vgl::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ZtGlobalErrorState.clear();
        resetSceneLighting();
        scene = std::make_unique<TestScene>();
        ASSERT_TRUE(loadModel(model, dir, "quads.mdl", twoQuadsText()));
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(newBodyMap(1, {{1, 1}})));
        motion.appendFrame(ZaFrame(1, 1));
        setUpAnimation(anim);
        scene->addChild(&anim);
        scene->setCurrentFrame(1);  // the children follow the scene's frame
        scene->floor.hidden = true;
        camera.frustum = {-0.4f, 0.4f, -0.3f, 0.3f, 1, 100};
        loadCamera();
        glClearColor(0x33 / 255.0f, 0x44 / 255.0f, 0x55 / 255.0f, 1);
        glClearStencil(0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        scene->createGLResources();
    }
    void TearDown() override {
        scene->clearSelection();
        scene->freeGLResources();
        scene.reset();
        ZagMaterial::unbindCurrent();
        glDisable(GL_DEPTH_TEST);
        ZagGlobalGLPicker.reset();
        ZagGlobalGLPicker.setRegion(4, 4);
        resetSceneLighting();
        ZtGlobalErrorState.clear();
        GLTest::TearDown();
    }

    void setUpAnimation(ZagAnim& a) {
        a.setModel(&model);
        a.setBodyMaps(&mapping);
        a.setFrames(&motion);
    }
    void loadCamera() {
        const ZgGLConfig::Frustum& f = camera.frustum;
        ZgSetMatrixMode(ZgProjectionMode);
        glLoadIdentity();
        glFrustum(f.left, f.right, f.bottom, f.top, f.closest, f.farthest);
        ZgSetMatrixMode(ZgModelviewMode);
        glLoadIdentity();
        glTranslatef(0, 0, -10);
    }
    void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

    TempDir dir;
    ZagModel model;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;
    ZgGLConfig camera;
    std::unique_ptr<TestScene> scene;
};

}  // namespace vtest
