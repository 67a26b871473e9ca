// The cost of stencil shadows: frames of the generated humanoid under one
// shadow-casting point light, drawn by the scene with shadows (mode 1, the
// lit pass per light, or mode 2, the darkening) against the same frames
// without them, side by side in one run. The light moves a little each
// frame so that the silhouettes are recomputed every time.
//
// The window has its own display connection and a direct GLX context with
// a stencil buffer (run it under scripts/with-xvfb.sh). Mesa's software
// rasterizer draws in the calling thread (LP_NUM_THREADS=0), so that the
// thread's CPU time the ratio is taken from holds all the drawing.
#include "bench/BenchGLWindow.h"
#include "bench/BenchRatio.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagLight.h"
#include "drawing/ZagModel.h"
#include "graphics/ZgGLConfig.h"
#include "graphics/ZgxDrawingArea.h"
#include "scene/ZagAnim.h"
#include "scene/ZagScene.h"
#include "scene/ZagSceneLights.h"
#include "tests/model/HumanoidModel.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int Width = 400;
constexpr int Height = 300;

class BenchScene : public ZagScene {
public:
    void renderPasses(const ZgGLConfig* camera, DrawCallback drawCallback,
                      void* clientData) override {
        drawPasses(camera, drawCallback, clientData);
    }
    bool isOrthographic() const override { return false; }
};

// The scene's drawing area: a window with a current direct context, RGBA,
// depth and stencil.
class GLWindow : public ZgxDrawingArea {
public:
    GLWindow() : x_(Width, Height, true) {
        if (!x_.ok())
            return;
        ZgxSetDisplay(x_.display());
        context_.create(x_.display(), x_.visual(), true, nullptr);
        if (!context_.valid)
            return;
        width = Width;
        height = Height;
        rgba = true;
        depthBuffer = true;
        depthBits = 24;
        makeCurrent();
        glViewport(0, 0, Width, Height);
        ok_ = true;
    }
    ~GLWindow() override {
        if (!x_.display())
            return;
        if (glXGetCurrentContext() == context_.context)
            glXMakeCurrent(x_.display(), None, nullptr);
        context_.release();
    }
    bool ok() const { return ok_; }
    bool isInitialized() const override { return ok_; }
    GLXDrawable drawable() const override { return x_.window(); }
    ZgxGLContext& contextRecord() override { return context_; }

private:
    bench::XGLWindow x_;
    ZgxGLContext context_;
    bool ok_ = false;
};

// The humanoid in a scene, a camera that frames it from the front and a
// point light above, in front and to the side, fixed in the world.
struct Stage {
    std::string dir, path;
    ZagModel model;
    ZagAnim anim;
    BenchScene scene;
    ZgGLConfig camera;
    ZtPoint centre;
    float size = 1;
    ZagLight* light = nullptr;

    Stage() {
        char pattern[] = "/tmp/varko-shadow-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        path = dir + "/humanoid.mdl";
        const std::string text = vtest::humanoidModelText();
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f))
            std::abort();
        model.load(path.c_str());
        if (ZtGlobalErrorState.isError() || model.isEmpty())
            std::abort();
        ZtGlobalErrorState.clear();
        anim.setModel(&model);
        scene.addChild(&anim);
        scene.floor.hidden = true;
        frameTheModel();
        light = new ZagLight();
        light->on = true;
        light->addPointLightAttrs();
        light->fixedToViewer = true;
        delete ZagGlobalSceneLights.takeLight(0);
        ZagGlobalSceneLights.setLight(light, 0);
        scene.setLightCastsShadows(0, true);
        scene.createTreeGLResources();
        scene.setShadowMode(2);  // the shadow data, built once
    }
    ~Stage() {
        scene.setShadowMode(0);
        scene.freeTreeGLResources();
        scene.detachChild(&anim);
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }

    void frameTheModel() {
        ZtPoint low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
        for (int i = 0; i < model.bodies.count; ++i) {
            const ZagBody* b = model.bodies.items[i];
            if (!b)
                continue;
            for (int k = 0; k < b->vertices.count; ++k) {
                ZtPoint p;
                ZtCoordSystem::transformPoint(p, *b->vertices.items[k], b->restWorld);
                for (int axis = 0; axis < 3; ++axis) {
                    low[axis] = std::fmin(low[axis], p[axis]);
                    high[axis] = std::fmax(high[axis], p[axis]);
                }
            }
        }
        centre = (low + high) * 0.5f;
        size = (high - low).length();
        const float aspect = static_cast<float>(Width) / Height;
        const float n = size * 0.1f;
        camera.frustum = {-0.3f * n * aspect, 0.3f * n * aspect, -0.3f * n, 0.3f * n, n, size * 10};
    }

    void frame(int shadowMode, int n) {
        scene.shadowMode = shadowMode;  // the data stays built
        light->positionAttr()->set(centre.x + size * (0.5f + 0.01f * static_cast<float>(n % 7)),
                                   centre.y - size, centre.z + size, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const ZgGLConfig::Frustum& f = camera.frustum;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(f.left, f.right, f.bottom, f.top, f.closest, f.farthest);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // From the front, the model's z up the window.
        glTranslatef(0, 0, -1.5f * size);
        glRotatef(-90, 1, 0, 0);
        glTranslatef(-centre.x, -centre.y, -centre.z);
        scene.render(&camera, nullptr, nullptr);
        glFinish();
    }
};

// The window, with llvmpipe asked to rasterise in the drawing thread
// before the display is opened.
GLWindow& window() {
    static GLWindow& w = []() -> GLWindow& {
        setenv("LP_NUM_THREADS", "0", 0);
        static GLWindow made;
        return made;
    }();
    return w;
}

void BM_HumanoidFrame(benchmark::State& state) {
    GLWindow& w = window();
    if (!w.ok()) {
        state.SkipWithError("no X server with GLX and a stencil buffer ($DISPLAY)");
        return;
    }
    glEnable(GL_DEPTH_TEST);
    static Stage stage;
    const int mode = static_cast<int>(state.range(0));
    int n = 0;
    stage.frame(mode, n);
    stage.frame(0, n);
    bench::runAgainstBaseline(
        state, [&] { stage.frame(mode, ++n); }, [&] { stage.frame(0, n); });
}
BENCHMARK(BM_HumanoidFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
