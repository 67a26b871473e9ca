// A thumb-wheel step in the editor's 3-D view up to the finished new
// frame, side by side in one run with the plain drawing program of the
// animation benchmark (bench/BenchHumanoidScene.h) in a window of the
// view's size.
//
// The scene view panel shows the generated humanoid (about 30,000
// triangles) with every body mapped, sysvar 1 chosen in its combo box, in
// a shell of its own; the panel is active, as while the editor shows its
// view. Each run makes 10 steps:
//
// - wheel: one wheel step as a drag reports it, through the wheel's
//   value-changed path (the panel writes the frame value, rebuilds the
//   frame index and asks the view for a redraw), then the event loop until
//   the view has rendered and swapped, then glFinish in the view's context.
// - plain: the model's triangles at rest, drawn with the view's projection
//   and camera matrices, then the buffer swap and glFinish.
//
// Counters: wheel_ms and plain_ms per run of 10 frames (medians of the
// drawing thread's CPU time, bench/BenchRatio.h; llvmpipe rasterises in
// that thread, LP_NUM_THREADS=0 unless already set), fps_ratio = the
// wheel's frames per second over the plain program's (with _lo, _hi and
// _min), wall_fps_ratio the same on wall-clock time (the view's redraw
// waits for its deferred-redraw timer), view_pixels and plain_pixels
// (pixels each covers: the same work for the rasteriser), burst_draws (the
// renders that a burst of 10 wheel steps between two frames causes; 1 when
// the requests fold into one redraw) and load_avg. Needs an X server with
// GLX ($DISPLAY, e.g. through scripts/with-xvfb.sh) and direct contexts;
// skipped without one.
#include "app/SceneViewPanel.h"

#include "bench/BenchDisplay.h"
#include "bench/BenchGLWindow.h"
#include "bench/BenchHumanoidScene.h"
#include "bench/BenchLoad.h"
#include "bench/BenchRatio.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagModel.h"
#include "scene/ZagAnim.h"

#include <GL/gl.h>
#include <X11/Intrinsic.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int kStepsPerRun = 10;
const int kBurst = 10;
const int kStep = 10;  // raw wheel units: 0.10 of the sysvar

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The pixels the last frame drew on (depth below the far plane).
int coveredPixels(int width, int height) {
    std::vector<float> depth(static_cast<size_t>(width) * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    int n = 0;
    for (float d : depth)
        n += d < 1.0f;
    return n;
}

class WheelScene {
public:
    WheelScene() {
        setenv("LP_NUM_THREADS", "0", 0);
        bench::XSession* x = bench::xSession(660, 640);
        if (!x->shell)
            return;
        file_.load(model_);
        const int sysvars = bench::mapEveryBody(model_, mapping_);
        panel_ = std::make_unique<SceneViewPanel>();
        panel_->create(x->form, "glPanel");
        bench::drainX();
        panel_->setModel(&model_);
        panel_->setMapping(mapping_);
        ZtDArray<int> ids;
        for (int id = 1; id <= sysvars; ++id)
            ids.append(id);
        panel_->showSysVars(ids, 1);
        panel_->active = true;
        panel_->view.postRenderCallback = countRender;
        panel_->view.postRenderData = this;
        panel_->redraw();
        waitForRender(renders_);

        Widget area = panel_->view.glWidget();
        Dimension w = 0, h = 0;
        XtVaGetValues(area, XmNwidth, &w, XmNheight, &h, nullptr);
        width_ = w;
        height_ = h;
        GLfloat projection[16], modelView[16];
        panel_->view.makeCurrent();
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        viewPixels_ = coveredPixels(width_, height_);
        panel_->view.doneCurrent();

        // The plain window after the view: the view's GL window names the
        // process display at its first context, and that stays the
        // editor's display, as in the editor.
        plainWindow_ = std::make_unique<bench::GLWindow>(width_, height_);
        if (!plainWindow_->ok())
            return;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Light 0 at its default place, a headlight, before the camera.
        glEnable(GL_LIGHT0);
        glLoadMatrixf(modelView);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        plain_ = std::make_unique<bench::PlainModelDraw>(model_);
        drawPlain();
        plainPixels_ = coveredPixels(width_, height_);
        ok_ = true;
    }
    ~WheelScene() {
        plainWindow_.reset();
        panel_.reset();
    }

    bool ok() const { return ok_; }
    int triangles() const { return plain_->triangles(); }
    int viewPixels() const { return viewPixels_; }
    int plainPixels() const { return plainPixels_; }

    void turnWheel() {
        for (int i = 0; i < kStepsPerRun; ++i) {
            const int before = renders_;
            step();
            waitForRender(before);
            panel_->view.makeCurrent();
            glFinish();
            panel_->view.doneCurrent();
        }
    }

    void drawPlain() {
        plainWindow_->makeCurrent();
        ZagAnim* anim = panel_->animation();
        for (int i = 0; i < kStepsPerRun; ++i) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            plain_->draw(anim->cullingApplied, anim->flatShading != 0, anim->twoSidedLighting);
            plainWindow_->swap();
        }
        glFinish();
    }

    // The renders a burst of wheel steps causes: the steps, the render
    // that follows, then whatever else the event loop does within 50 ms.
    int burstDraws() {
        const int before = renders_;
        for (int i = 0; i < kBurst; ++i)
            step();
        waitForRender(before);
        bool done = false;
        XtAppContext app = bench::xSession()->app;
        XtIntervalId timer = XtAppAddTimeOut(app, 50, setFlag, &done);
        while (!done)
            XtAppProcessEvent(app, XtIMAll);
        (void)timer;
        return renders_ - before;
    }

private:
    // One wheel step, as the wheel reports a drag: up and down in turn,
    // so that the pose stays near the rest pose.
    void step() {
        ZwThumbWheelText& wheel = panel_->wheel;
        ZuThumbWheelCallbackStruct data;
        data.reason = ZuThumbWheelCallbackStruct::ValueChanged;
        data.delta = up_ ? kStep : -kStep;
        data.value = wheel.wheelBase + data.delta;
        up_ = !up_;
        wheel.wheelDragged(data);
    }

    // Runs the event loop until the view rendered after before (a guard
    // timer ends the wait after 10 s: the benchmark then aborts).
    void waitForRender(int before) {
        XtAppContext app = bench::xSession()->app;
        bool timedOut = false;
        const XtIntervalId guard = XtAppAddTimeOut(app, 10000, setFlag, &timedOut);
        while (renders_ == before && !timedOut)
            XtAppProcessEvent(app, XtIMAll);
        if (timedOut) {
            std::fputs("bench_SceneViewWheelBench: the view did not redraw\n", stderr);
            std::abort();
        }
        XtRemoveTimeOut(guard);
    }

    static int countRender(ZagScene*, void* self) {
        ++static_cast<WheelScene*>(self)->renders_;
        return 0;
    }
    static void setFlag(XtPointer flag, XtIntervalId*) { *static_cast<bool*>(flag) = true; }

    bench::HumanoidFile file_;
    ZagModel model_;
    ZaMapping mapping_;
    std::unique_ptr<SceneViewPanel> panel_;
    std::unique_ptr<bench::GLWindow> plainWindow_;
    std::unique_ptr<bench::PlainModelDraw> plain_;
    int renders_ = 0;
    bool up_ = true;
    bool ok_ = false;
    int width_ = 0, height_ = 0;
    int viewPixels_ = 0, plainPixels_ = 0;
};

void BM_WheelStepFrames(benchmark::State& state) {
    if (!bench::needX(state))
        return;
    static WheelScene* scene = new WheelScene;
    if (!scene->ok()) {
        state.SkipWithError("no direct GLX context for the plain window ($DISPLAY)");
        return;
    }
    std::vector<double> wheelWall, plainWall;
    auto walled = [](std::vector<double>& times, auto run) {
        return [&times, run] {
            const double t0 = wallSeconds();
            run();
            times.push_back(wallSeconds() - t0);
        };
    };
    const std::vector<std::vector<double>> times =
        bench::runRounds(state, {{"wheel", walled(wheelWall, [] { scene->turnWheel(); })},
                                 {"plain", walled(plainWall, [] { scene->drawPlain(); })}});
    state.counters["wheel_ms"] = bench::median(times[0]) * 1e3;
    state.counters["plain_ms"] = bench::median(times[1]) * 1e3;
    // Frames per second go as the inverse of the time per run.
    bench::ratioCounters(state, "fps_ratio", times[1], times[0]);
    const double wheel = bench::median(wheelWall);
    state.counters["wall_fps_ratio"] = wheel > 0 ? bench::median(plainWall) / wheel : 0;
    int burst = 0;
    for (int i = 0; i < 3; ++i)
        burst = std::max(burst, scene->burstDraws());
    state.counters["burst_draws"] = burst;
    state.counters["view_pixels"] = scene->viewPixels();
    state.counters["plain_pixels"] = scene->plainPixels();
    state.counters["triangles"] = scene->triangles();
    state.counters["load_avg"] = bench::loadAverage();
}
BENCHMARK(BM_WheelStepFrames)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
