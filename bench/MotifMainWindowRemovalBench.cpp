// Removing many body maps through the editor's main window, as a user does
// it: a DOF file of the maps of bodies 1..n, each of six transforms driven
// by sysvars of their own (seven rows a map), opened beside the example
// model of 21 bodies, then
//   BM_RemoveNotInModel: Tools > Remove Body Maps Not In Model, answered
//                        Yes: every map but those of the model's bodies;
//   BM_RemoveSelected:   every third body row selected, then Tools > Remove
//                        Selected Body Map: a third of the maps.
// Each is timed up to the tree's rows redrawn, in the thread's CPU time,
// at n and at 2n side by side (the file opened again before each removal,
// untimed), and reports doubling = time at 2n / time at n (doubling_lo and
// doubling_hi the smallest and largest of one round's, doubling_min the
// ratio of the shortest times) with n_ms and 2n_ms: work linear in the
// maps keeps doubling near 2, work of each map over all of them near 4.
//
// Needs an X server ($DISPLAY, e.g. through scripts/with-xvfb.sh); skipped
// without one.
#include "bench/BenchDisplay.h"
#include "bench/BenchDofText.h"
#include "bench/BenchLoad.h"
#include "bench/BenchRatio.h"

#include "app/MotifMainWindow.h"
#include "app/StartupHeap.h"

#include <X11/Shell.h>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string>

#ifndef VARKO_EXAMPLES_DIR
#error "VARKO_EXAMPLES_DIR names the folder holding example.mdl"
#endif

namespace {

// The editor's memory policy, which its program sets first thing.
const bool heapPrepared = (prepareStartupHeap(), true);

// Body b drives its six transforms by sysvars 6(b-1)+1.., taken round
// again below the largest id a file holds.
std::string mapsText(int bodies) {
    return bench::bodyMapsText(bodies, [](ZaUnlockedBodyMap& map, int b) {
        for (int code = 1; code <= 6; ++code)
            map.appendSimple(code, static_cast<int>((6LL * (b - 1) + code - 1) % 999990) + 1);
    });
}

// The document written to a file of its own; "" when it could not be.
std::string writeMaps(int bodies) {
    char name[] = "/tmp/varko-removal-bench-XXXXXX.dof";
    const int fd = mkstemps(name, 4);
    if (fd < 0)
        return "";
    const std::string text = mapsText(bodies);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written ? name : "";
}

// The main window in a shell of its own on the benchmark's display, with
// the example model loaded.
struct Window {
    Window() {
        bench::XSession* x = bench::xSession();
        shell = XtVaAppCreateShell("removalBench", "Varko", applicationShellWidgetClass,
                                   XtDisplay(x->shell), XmNwidth, 900, XmNheight, 900, nullptr);
        window = std::make_unique<MotifMainWindow>(shell);
        window->buildWidgets(shell, "mainWindow");
        window->manage();
        XtRealizeWidget(shell);
        bench::drainX();
        const std::string model = std::string(VARKO_EXAMPLES_DIR) + "/example.mdl";
        modelLoaded = window->openModel(model.c_str(), ZtGlobalErrorState);
        // The model's texture file may be missing: a warning.
        ZtGlobalErrorState.clear();
    }
    ~Window() {
        window.reset();
        XtDestroyWidget(shell);
        bench::drainX();
    }
    Widget shell = nullptr;
    std::unique_ptr<MotifMainWindow> window;
    bool modelLoaded = false;
};

// Presses Yes in the question box once it is up (inside its modal wait).
void answerYes(XtPointer shell, XtIntervalId*) {
    Widget box = XtNameToWidget(static_cast<Widget>(shell), "*questionMessageBox");
    if (box && XtIsManaged(box))
        XtCallCallbacks(box, XmNokCallback, nullptr);
    else
        XtAppAddTimeOut(bench::xSession()->app, 5, answerYes, shell);
}

enum class Command { NotInModel, Selected };

// One removal from the document of the file: opened (untimed), then the
// command; returns its CPU seconds, or -1 when the file did not open or
// nothing went.
double removeOnce(Window& w, const std::string& path, Command command) {
    MotifMainWindow& m = *w.window;
    if (!m.openDofFile(path.c_str(), ZtGlobalErrorState))
        return -1;
    bench::drainX();
    const int rowsBefore = m.tree.list.rowCount();
    if (command == Command::Selected) {
        ZtDArray<ZwHListItem*> third;
        int k = 0;
        for (ZwHListItem* item : m.tree.list.root()->children().items())
            if (k++ % 3 == 0)
                third.append(item);
        m.tree.list.deselectAll(false);
        m.tree.list.selectItems(third, false);
    }
    const double t0 = bench::threadSeconds();
    if (command == Command::NotInModel) {
        XtAppAddTimeOut(bench::xSession()->app, 0, answerYes, w.shell);
        m.removeBodyMapsNotInModel();
    } else {
        m.removeSelectedBodyMap();
    }
    bench::drainX();
    const double seconds = bench::threadSeconds() - t0;
    return m.tree.list.rowCount() < rowsBefore ? seconds : -1;
}

void removal(benchmark::State& state, Command command) {
    if (!bench::needX(state))
        return;
    const int n = static_cast<int>(state.range(0));
    const std::string single = writeMaps(n), twice = writeMaps(2 * n);
    {
        Window w;
        bool failed = single.empty() || twice.empty() || !w.modelLoaded;
        double last = 0;
        auto subject = [&](const std::string& path) {
            return bench::Subject{"",
                                  [&, path] {
                                      last = removeOnce(w, path, command);
                                      failed |= last < 0;
                                  },
                                  [&] { return last; }};
        };
        if (!failed) {
            const std::vector<std::vector<double>> times =
                bench::runRounds(state, {subject(twice), subject(single)});
            state.counters["2n_ms"] = bench::median(times[0]) * 1e3;
            state.counters["n_ms"] = bench::median(times[1]) * 1e3;
            bench::ratioCounters(state, "doubling", times[0], times[1]);
            state.counters["load_avg"] = bench::loadAverage();
        }
        if (failed)
            state.SkipWithError("the file did not open or no map was removed");
    }
    std::remove(single.c_str());
    std::remove(twice.c_str());
}

void BM_RemoveNotInModel(benchmark::State& state) { removal(state, Command::NotInModel); }
void BM_RemoveSelected(benchmark::State& state) { removal(state, Command::Selected); }

// n from 10,000 to 100,000 maps (2n up to 200,000); the rounds are
// counted, since each opens the file twice.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(20000)->Arg(40000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

BENCHMARK(BM_RemoveNotInModel)->Apply(sizes);
BENCHMARK(BM_RemoveSelected)->Apply(sizes);

}  // namespace
