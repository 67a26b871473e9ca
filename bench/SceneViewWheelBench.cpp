// A thumb-wheel step in the editor's 3-D view up to the finished new
// frame, side by side in one run with the plain drawing program of the
// animation benchmark (bench/BenchHumanoidScene.h) in a window of the
// view's size.
//
// The scene view panel shows the example humanoid (examples/example.mdl,
// about 30,000 triangles, flex effects at every joint) with every body
// mapped, sysvar 1 chosen in its combo box, in a shell of its own sized so
// that the view's drawing area has the size the arguments give: 180 x 739
// is the view in the editor's default window (View > 3D), 1000 x 800 a
// large view. The panel is active, as while the editor shows its view.
// Each run makes 10 steps:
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
// wheel's frames per second over the plain program's on that CPU time,
// wall_fps_ratio the same on wall-clock time, which also counts what the
// view waits for (each with _lo, _hi and _min), view_pixels and
// plain_pixels (pixels each covers: the same work for the rasteriser),
// view_width and view_height (the drawing area's size), burst_draws (the
// renders that a burst of 10 wheel steps between two frames causes; 1 when
// the requests fold into one redraw) and load_avg. Needs an X server with
// GLX ($DISPLAY, e.g. through scripts/with-xvfb.sh) and direct contexts;
// skipped without one.
#include "app/SceneViewPanel.h"

#include "base/ZtErrorState.h"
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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifndef VARKO_EXAMPLES_DIR
#error "VARKO_EXAMPLES_DIR names the folder holding example.mdl"
#endif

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

Dimension widgetWidth(Widget w) {
    Dimension value = 0;
    XtVaGetValues(w, XmNwidth, &value, nullptr);
    return value;
}

Dimension widgetHeight(Widget w) {
    Dimension value = 0;
    XtVaGetValues(w, XmNheight, &value, nullptr);
    return value;
}

class WheelScene {
public:
    WheelScene(int viewWidth, int viewHeight) : wantedWidth_(viewWidth), wantedHeight_(viewHeight) {
        setenv("LP_NUM_THREADS", "0", 0);
        bench::XSession* x = bench::xSession(660, 640);
        if (!x->shell)
            return;
        const std::string path = std::string(VARKO_EXAMPLES_DIR) + "/example.mdl";
        model_.load(path.c_str());
        if (ZtGlobalErrorState.isError() || model_.isEmpty()) {
            std::fprintf(stderr, "bench_SceneViewWheelBench: cannot load %s\n", path.c_str());
            std::abort();
        }
        ZtGlobalErrorState.clear();
        const int sysvars = bench::mapEveryBody(model_, mapping_);
        panel_ = std::make_unique<SceneViewPanel>();
        panel_->create(x->form, "glPanel");
        bench::drainX();
        sizeView(x->shell);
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
        Widget form = panel_ ? panel_->form : nullptr;
        panel_.reset();
        if (form)
            XtDestroyWidget(form);
        bench::drainX();
    }

    bool ok() const { return ok_; }
    bool hasSize(int width, int height) const {
        return wantedWidth_ == width && wantedHeight_ == height;
    }
    int width() const { return width_; }
    int height() const { return height_; }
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
    // Grows or shrinks the shell until the view's drawing area has the
    // wanted size (the panel's other widgets keep theirs).
    void sizeView(Widget shell) {
        Widget area = panel_->view.glWidget();
        for (int attempt = 0; attempt < 4; ++attempt) {
            const int dw = wantedWidth_ - widgetWidth(area);
            const int dh = wantedHeight_ - widgetHeight(area);
            if (dw == 0 && dh == 0)
                return;
            XtVaSetValues(shell, XmNwidth, static_cast<Dimension>(widgetWidth(shell) + dw),
                          XmNheight, static_cast<Dimension>(widgetHeight(shell) + dh), nullptr);
            bench::drainX();
        }
    }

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
        if (renders_ == before) {
            std::fputs("bench_SceneViewWheelBench: the view did not redraw\n", stderr);
            std::abort();
        }
        if (!timedOut)
            XtRemoveTimeOut(guard);
    }

    // Counts the render and wakes the event loop: a step of the loop that
    // ran a work procedure goes on waiting for an event, a timer or input,
    // and a timer already due ends that step at once.
    static int countRender(ZagScene*, void* self) {
        ++static_cast<WheelScene*>(self)->renders_;
        XtAppAddTimeOut(
            bench::xSession()->app, 0, [](XtPointer, XtIntervalId*) {}, nullptr);
        return 0;
    }
    static void setFlag(XtPointer flag, XtIntervalId*) { *static_cast<bool*>(flag) = true; }

    int wantedWidth_, wantedHeight_;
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
    static std::unique_ptr<WheelScene> scene;
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    if (!scene || !scene->hasSize(width, height)) {
        scene.reset();
        scene = std::make_unique<WheelScene>(width, height);
    }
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
    bench::ratioCounters(state, "wall_fps_ratio", plainWall, wheelWall);
    int burst = 0;
    for (int i = 0; i < 3; ++i)
        burst = std::max(burst, scene->burstDraws());
    state.counters["burst_draws"] = burst;
    state.counters["view_width"] = scene->width();
    state.counters["view_height"] = scene->height();
    state.counters["view_pixels"] = scene->viewPixels();
    state.counters["plain_pixels"] = scene->plainPixels();
    state.counters["triangles"] = scene->triangles();
    state.counters["load_avg"] = bench::loadAverage();
}
BENCHMARK(BM_WheelStepFrames)
    ->Args({180, 739})
    ->Args({1000, 800})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
