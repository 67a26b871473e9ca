// The editor's main window with a large document: a DOF file of 500, 5,000
// or 50,000 body maps shaped as real documents shape them (ten times as
// many rows: TX, TY, TZ, RX and RY each driven by a sysvar of its own, RZ a
// combination of two terms and a constant; bench::documentText).
//
// BM_MainWindowOpenDof: opening the file into the window (read, stored
// document, tree rebuilt, title, the X server's answers), against the
// mapping document reading the same file. The rounds reopen the file over
// the tree of the last; the first open, into the empty window as at
// start-up, is reported on its own on the wall clock (first_wall_ms, the
// X server's drawing included), in the thread's CPU time (first_cpu_ms)
// and in the pages it touched for the first time (first_faults).
//
// BM_MainWindowSysVarEdit: one panel edit, a new id typed into "SysVar ID:"
// and Return, up to the new row and the document handed to the 3-D view,
// side by side with
//   whole: the same edit followed by what every edit cost before the view
//          took only what changed: the whole tree exported and copied into
//          the view (prepareViewMapping and takeViewMapping of
//          currentMapping());
//   read:  reading the DOF file into a mapping document, a plain baseline
//          of the document's size.
// BM_MainWindowSysVarEditWithView: the same with the 3-D view shown (View >
// 3D, the example model of about 30,000 triangles loaded), each edit timed
// up to the view's new frame, drawn and finished (glFinish), as the user
// sees it.
//
// Needs an X server ($DISPLAY, e.g. through scripts/with-xvfb.sh); skipped
// without one.
#include "bench/BenchDisplay.h"
#include "bench/BenchDofText.h"
#include "bench/BenchLoad.h"
#include "bench/BenchRatio.h"

#include "app/MotifMainWindow.h"
#include "app/StartupHeap.h"

#include "bodymap/ZaMapping.h"

#include <GL/gl.h>
#include <X11/Shell.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#ifndef VARKO_EXAMPLES_DIR
#error "VARKO_EXAMPLES_DIR names the folder holding example.mdl"
#endif

namespace {

// The editor's memory policy, which its program sets first thing: without
// it each frame of the 3-D view gave the top of the heap back and faulted
// it in again (an edit with the view shown took 20-28 ms at 500 maps
// against 5 ms with it).
const bool heapPrepared = (prepareStartupHeap(), true);

// The benchmark document written to a file.
std::string writeDof(int bodies) {
    char name[] = "/tmp/varko-main-window-bench-XXXXXX.dof";
    const int fd = mkstemps(name, 4);
    if (fd < 0)
        return "";
    const std::string text = bench::documentText(bodies);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written ? name : "";
}

// The main window in a shell of its own on the benchmark's display.
struct Window {
    Window() {
        bench::XSession* x = bench::xSession();
        shell = XtVaAppCreateShell("mainBench", "Varko", applicationShellWidgetClass,
                                   XtDisplay(x->shell), XmNwidth, 900, XmNheight, 900, nullptr);
        window = std::make_unique<MotifMainWindow>(shell);
        window->buildWidgets(shell, "mainWindow");
        window->manage();
        XtRealizeWidget(shell);
        bench::drainX();
    }
    ~Window() {
        window.reset();
        XtDestroyWidget(shell);
        bench::drainX();
    }
    Widget shell = nullptr;
    std::unique_ptr<MotifMainWindow> window;
};

bool readBaseline(const std::string& path) {
    ZaMapping mapping;
    return mapping.read(ZtStr(path.c_str()), false);
}

void BM_MainWindowOpenDof(benchmark::State& state) {
    if (!bench::needX(state))
        return;
    const std::string path = writeDof(static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("cannot write the DOF file");
        return;
    }
    {
        Window w;
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = bench::threadSeconds();
        const long faults0 = bench::minorFaults();
        w.window->openDofFile(path.c_str(), ZtGlobalErrorState);
        bench::drainX();
        state.counters["first_cpu_ms"] = (bench::threadSeconds() - cpu0) * 1e3;
        state.counters["first_faults"] = static_cast<double>(bench::minorFaults() - faults0);
        state.counters["first_wall_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0)
                .count();
        bench::runAgainstBaseline(
            state,
            [&] {
                w.window->openDofFile(path.c_str(), ZtGlobalErrorState);
                bench::drainX();
            },
            [&] { benchmark::DoNotOptimize(readBaseline(path)); });
        state.counters["load_avg"] = bench::loadAverage();
    }
    std::remove(path.c_str());
}

// The example model of the source tree, wherever the build folder lies.
std::string exampleModelPath() { return std::string(VARKO_EXAMPLES_DIR) + "/example.mdl"; }

// Counts the renders of the main window's 3-D view. The view draws from
// a work procedure, which XtAppProcessEvent calls while it waits for an
// event and then waits on: a timer due at once ends that wait, so that
// waitForViewFrame sees the render at once instead of at its time limit.
int countRender(ZagScene*, void* renders) {
    ++*static_cast<int*>(renders);
    XtAppAddTimeOut(
        bench::xSession()->app, 0, [](XtPointer, XtIntervalId*) {}, nullptr);
    return 0;
}

// Runs the event loop until the view rendered after before, then finishes
// its frame; false when no render came within 10 s.
bool waitForViewFrame(MotifMainWindow& m, const int& renders, int before) {
    XtAppContext app = bench::xSession()->app;
    bool timedOut = false;
    const XtIntervalId guard = XtAppAddTimeOut(
        app, 10000, [](XtPointer flag, XtIntervalId*) { *static_cast<bool*>(flag) = true; },
        &timedOut);
    while (renders == before && !timedOut)
        XtAppProcessEvent(app, XtIMAll);
    if (timedOut)
        return false;
    XtRemoveTimeOut(guard);
    m.viewPanel.view.makeCurrent();
    glFinish();
    m.viewPanel.view.doneCurrent();
    return true;
}

// One simple transform selected; its id alternates between two values.
// withView: the example model loaded and the 3-D view shown first.
void sysVarEdit(benchmark::State& state, bool withView) {
    if (!bench::needX(state))
        return;
    const int bodies = static_cast<int>(state.range(0));
    const std::string path = writeDof(bodies);
    if (path.empty()) {
        state.SkipWithError("cannot write the DOF file");
        return;
    }
    // llvmpipe rasterises in the drawing thread, so that the frame counts
    // in its time (bench/BenchRatio.h measures the thread's CPU time).
    if (withView)
        setenv("LP_NUM_THREADS", "0", 0);
    {
        Window w;
        MotifMainWindow& m = *w.window;
        m.openDofFile(path.c_str(), ZtGlobalErrorState);
        int renders = 0;
        if (withView) {
            if (!m.openModel(exampleModelPath().c_str(), ZtGlobalErrorState) ||
                !XtIsSensitive(m.viewToggle)) {
                state.SkipWithError("the example model did not load (examples/example.mdl)");
                std::remove(path.c_str());
                return;
            }
            // The model's texture file may be missing: a warning.
            ZtGlobalErrorState.clear();
            m.viewPanel.view.postRenderCallback = countRender;
            m.viewPanel.view.postRenderData = &renders;
            XmToggleButtonSetState(m.viewToggle, True, True);
            bench::drainX();
            if (!waitForViewFrame(m, renders, 0)) {
                state.SkipWithError("the 3-D view did not draw");
                std::remove(path.c_str());
                return;
            }
        }
        MotifBodyItem* body = m.tree.findBodyItem(bodies / 2);
        m.tree.list.selectItem(body->child(0), true);
        bench::drainX();
        Widget field = m.simplePanel.textField;
        int next = bodies + 1;
        bool drawn = true;
        // The edit; whole: then the whole document to the view as well.
        auto edit = [&](bool whole) {
            const std::string text = std::to_string(next);
            const int before = renders;
            XmTextFieldSetString(field, const_cast<char*>(text.c_str()));
            XtCallCallbacks(field, XmNactivateCallback, nullptr);
            if (whole) {
                ZaMapping doc = m.currentMapping();
                m.prepareViewMapping(doc);
                m.takeViewMapping();
            }
            bench::drainX();
            if (withView)
                drawn = waitForViewFrame(m, renders, before) && drawn;
            next = next == bodies + 1 ? bodies + 2 : bodies + 1;
        };
        bench::runSideBySide(state,
                             {{"edit", [&] { edit(false); }},
                              {"whole", [&] { edit(true); }},
                              {"read", [&] { benchmark::DoNotOptimize(readBaseline(path)); }}});
        if (!drawn)
            state.SkipWithError("an edit was not drawn by the 3-D view");
        if (withView)
            m.viewPanel.view.postRenderCallback = nullptr;
        state.counters["load_avg"] = bench::loadAverage();
    }
    std::remove(path.c_str());
}

void BM_MainWindowSysVarEdit(benchmark::State& state) { sysVarEdit(state, false); }
void BM_MainWindowSysVarEditWithView(benchmark::State& state) { sysVarEdit(state, true); }

// The three document sizes; the rounds are counted, so that the slow
// subjects at 50,000 maps do not stretch a run beyond reason.
void sizes(benchmark::internal::Benchmark* b, int rounds) {
    b->Arg(500)->Arg(5000)->Arg(50000)->Iterations(rounds)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

BENCHMARK(BM_MainWindowOpenDof)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 7); });
BENCHMARK(BM_MainWindowSysVarEdit)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 21); });
BENCHMARK(BM_MainWindowSysVarEditWithView)->Apply([](benchmark::internal::Benchmark* b) {
    sizes(b, 21);
});

}  // namespace
