// The editor's main window with a large document: a DOF file of 5,000 body
// maps (10,000 rows), each body with a TX driven by a sysvar of its own.
// Measured side by side with the baseline, the mapping document reading
// the same file: opening the file into the window (read, stored document,
// tree rebuilt, title), and one panel edit, a new id typed into "SysVar
// ID:" and Return, up to the new row and the document handed to the view.
// Needs an X server ($DISPLAY, e.g. through scripts/with-xvfb.sh); skipped
// without one.
#include "bench/BenchDisplay.h"
#include "bench/BenchDofText.h"
#include "bench/BenchRatio.h"

#include "app/MotifMainWindow.h"

#include "bodymap/ZaMapping.h"

#include <X11/Shell.h>
#include <Xm/TextF.h>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The benchmark document written to a file.
std::string writeDof(int bodies) {
    char name[] = "/tmp/varko-main-window-bench-XXXXXX.dof";
    const int fd = mkstemps(name, 4);
    if (fd < 0)
        return "";
    const std::string text = bench::dofText(bodies);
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
        bench::runAgainstBaseline(
            state,
            [&] {
                w.window->openDofFile(path.c_str(), ZtGlobalErrorState);
                bench::drainX();
            },
            [&] { benchmark::DoNotOptimize(readBaseline(path)); });
    }
    std::remove(path.c_str());
}

// One simple transform selected; its id alternates between two values.
void BM_MainWindowSysVarEdit(benchmark::State& state) {
    if (!bench::needX(state))
        return;
    const int bodies = static_cast<int>(state.range(0));
    const std::string path = writeDof(bodies);
    if (path.empty()) {
        state.SkipWithError("cannot write the DOF file");
        return;
    }
    {
        Window w;
        MotifMainWindow& m = *w.window;
        m.openDofFile(path.c_str(), ZtGlobalErrorState);
        MotifBodyItem* body = m.tree.findBodyItem(bodies / 2);
        m.tree.list.selectItem(body->child(0), true);
        bench::drainX();
        Widget field = m.simplePanel.textField;
        int next = bodies + 1;
        bench::runAgainstBaseline(
            state,
            [&] {
                const std::string text = std::to_string(next);
                XmTextFieldSetString(field, const_cast<char*>(text.c_str()));
                XtCallCallbacks(field, XmNactivateCallback, nullptr);
                bench::drainX();
                next = next == bodies + 1 ? bodies + 2 : bodies + 1;
            },
            [&] { benchmark::DoNotOptimize(readBaseline(path)); });
    }
    std::remove(path.c_str());
}

BENCHMARK(BM_MainWindowOpenDof)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowSysVarEdit)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
