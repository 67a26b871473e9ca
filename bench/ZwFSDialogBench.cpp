// The file-selection dialog's listing of a directory of n empty files
// "file<i>.dof" and 20 directories, through the "*.dof" filter, sorted by
// name.
//
// BM_FSDialogRefresh (5,000 to 20,000 files, a tenth of them hidden by the
// directory's configuration file): a refresh, both lists filled, against
// the bare listing of the same directory by name (ZtListDirectory). Subject
// and baseline run side by side in each iteration (thread CPU time).
//
// BM_FSDialogListingMemory (10,000 to 200,000 files, none hidden): the
// refresh as it is (after) against the listing as the dialog made it
// before (before: every entry listed by ZtListDirectory, each name a
// string of its own, copied as they were filtered and sorted, each entry
// stat'ed again to classify it, the names copied once more into the
// dialog's own, and the lists fed an array of null data beside the
// items), both filling the same dialog's lists. Counters:
// - after_ms, before_ms: the median thread CPU time of each, run side by
//   side in alternating order; time_ratio = before / after;
// - after_bytes_per_name, before_bytes_per_name: the peak growth of the
//   resident memory over one refresh divided by the names listed, each
//   measured in a child process of its own (its own connection to the
//   display, the dialog shown on an empty directory first, the heap's free
//   pages given back before the refresh), the median of three such
//   children; memory_ratio = before / after;
// - list_bytes_per_row: what filling a list takes at its peak, a row, in
//   the toolkit and the list's wrappers (the items made beforehand, added
//   to the file list in such a child), which the dialog's check of the
//   rows (kBytesPerListRow in ZwFSDialogListing.cpp) must cover;
// - load1: the load average at the end.
//
// They need an X server ($DISPLAY, e.g. through scripts/with-xvfb.sh) and
// are skipped without one.
#include "bench/BenchDisplay.h"
#include "bench/BenchLoad.h"
#include "bench/BenchRatio.h"

#include "widgets/ZwFSDialog.h"
#include "widgets/ZwResources.h"
#include "widgets/ZwXmList.h"

#include "base/ZtDirListing.h"
#include "base/ZtErrorState.h"
#include "base/ZtStrMatcher.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

bench::XSession* x() { return bench::xSession(200, 100); }

void drain() { bench::drainX(); }

// A directory of n empty files "file<i>.dof" and 20 directories, with a
// configuration file hiding every hideEvery-th file (none for 0); removed
// afterwards.
class Tree {
public:
    Tree(int n, int hideEvery) {
        char pattern[] = "/tmp/varko-fsbench-XXXXXX";
        path = mkdtemp(pattern);
        path += "/";
        ZtDirConfig hidden;
        for (int i = 0; i < n; ++i) {
            std::string name = "file" + std::to_string(i) + ".dof";
            int fd = ::open((path + name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0)
                ::close(fd);
            if (hideEvery > 0 && i % hideEvery == 0)
                hidden.append(name.c_str());
        }
        for (int i = 0; i < 20; ++i)
            ::mkdir((path + "dir" + std::to_string(i)).c_str(), 0755);
        if (hideEvery > 0)
            hidden.save(path.c_str());
    }
    ~Tree() { ZtRemoveDirectoryTree(path.c_str()); }

    std::string path;
};

void BM_FSDialogRefresh(benchmark::State& state) {
    if (!x()->shell) {
        state.SkipWithError("no X display");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    Tree tree(n, 10);
    ZwFSDialog dialog;
    dialog.setDirectory(tree.path.c_str(), false);
    dialog.setFilter("*.dof");
    dialog.create(x()->form, "benchDialog");
    dialog.show();
    drain();
    int listed = 0;
    bench::runAgainstBaseline(
        state,
        [&] {
            dialog.refresh();
            drain();
            listed = dialog.fileList.xmList()->itemCount();
        },
        [&] {
            ZtDArray<ZtStr> names =
                ZtListDirectory(tree.path.c_str(), ZtListAll, ZtSortByName, nullptr);
            benchmark::DoNotOptimize(names.count);
        });
    if (listed != n - (n + 9) / 10)
        state.SkipWithError("the file list is not the expected one");
    state.SetComplexityN(n);
    dialog.hide();
    drain();
}

// ---------------------------------------------------------------------------
// The listing as the dialog made it before, kept here as the baseline

// The lists' items and the names beside them, as the dialog held them.
struct ListedBefore {
    std::vector<ZtStr> dirNames, fileNames;
};

ZtStr shownBefore(const ZtStr& name) { return ZtEscapeControls(name, ZtNewlines::Escaped); }

// The listing and the filling of the lists of a refresh, as they were.
void refreshAsBefore(ZwFSDialog& dialog, const ZtStr& dir, ListedBefore& held) {
    {
        ZtErrorState saved(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        dialog.dirConfig.load(dir);
        ZtGlobalErrorState = saved;
    }
    struct {
        ZtDArray<ZtStr> dirs, files, dirNames, fileNames;
    } listing;
    listing.dirs.append(ZtStr(".."));
    listing.dirNames.append(ZtStr(".."));
    ZtDArray<ZtStr> names = ZtListDirectory(dir.chars(), ZtListAll, ZtSortByName, nullptr);
    ZtStrMatcher dirMatcher;
    dirMatcher.setPattern(dialog.dirPattern.chars(), true, false);
    ZtStrMatcher fileMatcher;
    fileMatcher.setPattern(dialog.filePattern.chars(), true, false);
    const ZtStr configName = ZtDirConfig::fileName();
    ZtStr full;
    for (int i = 0; i < names.count; ++i) {
        const ZtStr& name = names.items[i];
        full = dir;
        full += name;
        struct stat st;
        if (stat(full.chars(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (dirMatcher.match(name.chars())) {
                listing.dirs.append(shownBefore(name));
                listing.dirNames.append(name);
            }
            continue;
        }
        if (!fileMatcher.match(name.chars()) || name == configName ||
            dialog.dirConfig.isHidden(name))
            continue;
        listing.files.append(shownBefore(name));
        listing.fileNames.append(name);
    }
    ZtDArray<void*> dirData;
    dirData.setSizeFill(listing.dirs.count, nullptr);
    ZtDArray<void*> fileData;
    fileData.setSizeFill(listing.files.count, nullptr);
    held.dirNames.assign(listing.dirNames.items, listing.dirNames.items + listing.dirNames.count);
    held.fileNames.assign(listing.fileNames.items,
                          listing.fileNames.items + listing.fileNames.count);
    dialog.dirList.xmList()->deleteAllItems();
    dialog.dirList.refreshButtons();
    dialog.dirList.addItems(listing.dirs, dirData);
    dialog.dirList.refreshButtons();
    dialog.fileList.xmList()->deleteAllItems();
    dialog.fileList.refreshButtons();
    dialog.fileList.addItems(listing.files, fileData);
    dialog.fileList.refreshButtons();
}

// ---------------------------------------------------------------------------
// Memory, measured in a child of its own

long long statusKb(const char* field) { return bench::statusKb(field); }

// In a forked child with a display connection of its own: the dialog
// shown on the empty directory `empty`, then prepare() untimed and
// measure() with the peak growth of the resident memory over it, in
// bytes; -1 when the child could not measure.
double peakGrowthInChild(const std::string& empty, const std::function<void(ZwFSDialog&)>& prepare,
                         const std::function<void(ZwFSDialog&)>& measure) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        double growth = -1;
        // The parent's connection is left alone: a new context and display.
        XtAppContext app = XtCreateApplicationContext();
        int argc = 1;
        char name[] = "bench";
        char* argv[] = {name, nullptr};
        Display* display =
            XtOpenDisplay(app, nullptr, "bench", ZwApplicationClass, nullptr, 0, &argc, argv);
        if (display) {
            Widget shell =
                XtVaAppCreateShell("bench", ZwApplicationClass, applicationShellWidgetClass,
                                   display, XmNwidth, 200, XmNheight, 100, nullptr);
            Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
            XtManageChild(form);
            XtRealizeWidget(shell);
            auto drainChild = [&] {
                XSync(display, False);
                while (XtAppPending(app))
                    XtAppProcessEvent(app, XtIMAll);
            };
            ZwFSDialog* dialog = new ZwFSDialog;
            dialog->setDirectory(empty.c_str(), false);
            dialog->setFilter("*.dof");
            dialog->create(form, "benchDialog");
            dialog->show();
            drainChild();
            prepare(*dialog);
            malloc_trim(0);
            {
                std::ofstream clear("/proc/self/clear_refs");
                clear << "5";  // the peak starts again from the current size
            }
            const long long before = statusKb("VmRSS:");
            measure(*dialog);
            drainChild();
            growth = static_cast<double>(statusKb("VmHWM:") - before) * 1024.0;
        }
        const ssize_t written = write(fds[1], &growth, sizeof growth);
        _exit(written == static_cast<ssize_t>(sizeof growth) ? 0 : 1);
    }
    close(fds[1]);
    double growth = -1;
    if (pid > 0) {
        if (read(fds[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
            growth = -1;
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return growth;
}

// The median of three measurements in children of their own; -1 when one
// could not measure.
double medianPeakGrowth(const std::string& empty, const std::function<void(ZwFSDialog&)>& prepare,
                        const std::function<void(ZwFSDialog&)>& measure) {
    std::vector<double> growths;
    for (int i = 0; i < 3; ++i) {
        const double growth = peakGrowthInChild(empty, prepare, measure);
        if (growth < 0)
            return -1;
        growths.push_back(growth);
    }
    return bench::median(growths);
}

void BM_FSDialogListingMemory(benchmark::State& state) {
    if (!bench::needX(state))
        return;
    const int n = static_cast<int>(state.range(0));
    Tree tree(n, 0);
    Tree empty(0, 0);
    const ZtStr dir(tree.path.c_str());
    const int names = n + 20;

    const double after = medianPeakGrowth(
        empty.path, [](ZwFSDialog&) {},
        [&](ZwFSDialog& d) {
            d.currentDirectory = dir;
            d.refresh();
        });
    const double before = medianPeakGrowth(
        empty.path, [](ZwFSDialog&) {},
        [&](ZwFSDialog& d) {
            ListedBefore held;
            refreshAsBefore(d, dir, held);
        });
    ZtDArray<ZtStr> labels;
    const double rows = medianPeakGrowth(
        empty.path,
        [&](ZwFSDialog&) {
            labels = ZtListDirectory(dir.chars(), ZtListAll, ZtSortByName, nullptr);
        },
        [&](ZwFSDialog& d) { d.fileList.addItems(labels, ZtDArray<void*>()); });
    if (after < 0 || before < 0 || rows < 0) {
        state.SkipWithError("a child could not measure");
        return;
    }

    ZwFSDialog dialog;
    dialog.setDirectory(empty.path.c_str(), false);
    dialog.setFilter("*.dof");
    dialog.create(x()->form, "benchMemoryDialog");
    dialog.show();
    drain();
    ListedBefore held;
    int listedAfter = 0, listedBefore = 0;
    const std::vector<std::vector<double>> times =
        bench::runRounds(state, {{"after",
                                  [&] {
                                      dialog.currentDirectory = dir;
                                      dialog.refresh();
                                      drain();
                                      listedAfter = dialog.fileList.xmList()->itemCount();
                                  }},
                                 {"before", [&] {
                                      refreshAsBefore(dialog, dir, held);
                                      drain();
                                      listedBefore = dialog.fileList.xmList()->itemCount();
                                  }}});
    if (listedAfter != n || listedBefore != n)
        state.SkipWithError("the file list is not the expected one");
    const double afterMs = bench::median(times[0]) * 1e3;
    const double beforeMs = bench::median(times[1]) * 1e3;
    state.counters["after_ms"] = afterMs;
    state.counters["before_ms"] = beforeMs;
    state.counters["time_ratio"] = afterMs > 0 ? beforeMs / afterMs : 0;
    state.counters["after_bytes_per_name"] = after / names;
    state.counters["before_bytes_per_name"] = before / names;
    state.counters["memory_ratio"] = after > 0 ? before / after : 0;
    state.counters["list_bytes_per_row"] = rows / n;
    state.counters["load1"] = bench::loadAverage();
    dialog.hide();
    drain();
}

}  // namespace

BENCHMARK(BM_FSDialogRefresh)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FSDialogListingMemory)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
