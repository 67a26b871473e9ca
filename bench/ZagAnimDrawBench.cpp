// Posing and drawing the animated model frame after frame, side by side in
// one run with a plain program of ours that draws the same triangles.
//
// The model is the generated humanoid (tests/model/HumanoidModel.h) at
// about 30,000 triangles: 21 bodies whose vertices flex toward their
// parents and grandparents, a few blending. A mapping turns every body
// about x and z by sysvars of its own, and 60 frames of sysvar values move
// them. Each run draws 10 frames in a 640 x 480 window:
//
// - anim: the animated model's opaque pass for the next frame number
//   (posing every body, the vertex effects, the bodies' drawing), then a
//   buffer swap and glFinish.
// - plain: the same triangles at rest, one glDrawElements per body from
//   client arrays of positions and normals, each body in its rest matrix
//   and its dominant material, in the GL state the animation sets
//   (lighting with light 0, depth test, culling, shading and two-sided
//   lighting as the animation leaves them), then the same swap and
//   glFinish. No posing and no effects.
// - pose: only the posing of every body for the same frames.
// - effects: the posing, the sliders and every body's vertex effects for
//   the same frames (what evaluateAllEffects does), no drawing.
//
// Counters: <subject>_ms per run of 10 frames (medians), fps_ratio = the
// animation's frames per second over the plain program's, and the shares
// of one animated frame spent posing (pose_share) and evaluating the
// effects beyond the posing (effects_share). Times are the drawing
// thread's CPU time (bench/BenchRatio.h); Mesa's llvmpipe is asked to
// rasterise in that thread (LP_NUM_THREADS=0, unless already set), so the
// whole frame counts, whatever its other threads would have had to wait
// for on a busy machine. Needs an X server with GLX ($DISPLAY, e.g. through
// scripts/with-xvfb.sh) and a direct context; skipped without one.
#include "bench/BenchGLWindow.h"
#include "bench/BenchHumanoidScene.h"
#include "bench/BenchRatio.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "drawing/ZagModel.h"
#include "scene/ZagAnim.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int kFrames = 60;
const int kFramesPerRun = 10;
const int kWidth = 640, kHeight = 480;

// The window, with llvmpipe asked to rasterise in the drawing thread, and
// the humanoid (z up, about 80 units tall) seen from the front, lit by
// light 0.
bench::GLWindow& glWindow() {
    static bench::GLWindow* window = [] {
        setenv("LP_NUM_THREADS", "0", 0);
        auto* w = new bench::GLWindow(kWidth, kHeight);
        if (w->ok()) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(-60, 60, -15, 75, -100, 100);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glRotatef(-90, 1, 0, 0);  // z up, looking along +y
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
        }
        return w;
    }();
    return *window;
}

// The humanoid loaded, mapped and given frames; the plain program's
// arrays made from it.
class Scene {
public:
    explicit Scene(bench::GLWindow& window) : window_(window) {
        file_.load(model_);
        const int sysvars = bench::mapEveryBody(model_, mapping_);
        for (int f = 1; f <= kFrames; ++f) {
            ZaFrame frame(f, sysvars);
            for (int k = 0; k < sysvars; ++k)
                frame.values.items[k] = 0.3f * std::sin(0.1f * static_cast<float>(f + 7 * k));
            motion_.appendFrame(frame);
        }
        anim_.setModel(&model_);
        anim_.setBodyMaps(&mapping_);
        anim_.setFrames(&motion_);
        anim_.createGLResources(false);
        anim_.poseBodies(model_.body(0), nullptr);
        plain_ = std::make_unique<bench::PlainModelDraw>(model_);
        // One pass first: the GL state the animation sets is the plain
        // program's too.
        drawAnimated();
    }
    ~Scene() { anim_.freeGLResources(false); }

    int triangles() const { return plain_->triangles(); }

    void drawAnimated() {
        for (int i = 0; i < kFramesPerRun; ++i) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            anim_.drawFrame(true, nextFrame());
            window_.swap();
        }
        glFinish();
    }

    void drawPlain() {
        for (int i = 0; i < kFramesPerRun; ++i) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            plain_->draw(anim_.cullingApplied, anim_.flatShading != 0, anim_.twoSidedLighting);
            window_.swap();
        }
        glFinish();
    }

    void pose() {
        for (int i = 0; i < kFramesPerRun; ++i)
            anim_.poseBodies(model_.body(0), motion_.frameAt(nextFrame() - 1));
    }

    void evaluateEffects() {
        for (int i = 0; i < kFramesPerRun; ++i)
            anim_.evaluateAllEffects(motion_.frameAt(nextFrame() - 1));
    }

private:
    int nextFrame() {
        frame_ = frame_ % kFrames + 1;
        return frame_;
    }

    bench::GLWindow& window_;
    bench::HumanoidFile file_;
    ZagModel model_;
    ZaLockableMapping mapping_;
    ZaMotion motion_;
    ZagAnim anim_;
    std::unique_ptr<bench::PlainModelDraw> plain_;
    int frame_ = 0;
};

void BM_AnimatedHumanoidFrames(benchmark::State& state) {
    bench::GLWindow& window = glWindow();
    if (!window.ok()) {
        state.SkipWithError("no X server with a direct GLX context ($DISPLAY)");
        return;
    }
    static Scene scene(window);
    const std::vector<std::vector<double>> times =
        bench::runRounds(state, {{"anim", [] { scene.drawAnimated(); }},
                                 {"plain", [] { scene.drawPlain(); }},
                                 {"pose", [] { scene.pose(); }},
                                 {"effects", [] { scene.evaluateEffects(); }}});
    const double anim = bench::median(times[0]), plain = bench::median(times[1]),
                 pose = bench::median(times[2]), effects = bench::median(times[3]);
    state.counters["anim_ms"] = anim * 1e3;
    state.counters["plain_ms"] = plain * 1e3;
    state.counters["pose_ms"] = pose * 1e3;
    state.counters["effects_ms"] = effects * 1e3;
    // Frames per second go as the inverse of the time per run.
    bench::ratioCounters(state, "fps_ratio", times[1], times[0]);
    state.counters["pose_share"] = anim > 0 ? pose / anim : 0;
    state.counters["effects_share"] = anim > 0 ? (effects - pose) / anim : 0;
    state.counters["triangles"] = scene.triangles();
}
BENCHMARK(BM_AnimatedHumanoidFrames)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
