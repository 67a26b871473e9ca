// Refreshing the file-selection dialog on a directory of 5,000 to 20,000
// files (a tenth of them hidden, a few directories): the listing sorted by
// name, every entry classified, both lists filled. The baseline is the bare
// listing of the same directory by name (ZtListDirectory), which the
// refresh starts with. Subject and baseline run side by side in each
// iteration (thread CPU time). They need an X server ($DISPLAY, e.g.
// through scripts/with-xvfb.sh) and are skipped without one.
#include "bench/BenchDisplay.h"
#include "bench/BenchRatio.h"

#include "widgets/ZwFSDialog.h"

#include "base/ZtDirListing.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bench::XSession* x() { return bench::xSession(200, 100); }

void drain() { bench::drainX(); }

// A directory of n empty files "file<i>.dof", 20 directories and a
// configuration file hiding every tenth file; removed afterwards.
class Tree {
public:
    explicit Tree(int n) {
        char pattern[] = "/tmp/varko-fsbench-XXXXXX";
        path = mkdtemp(pattern);
        path += "/";
        ZtDirConfig hidden;
        for (int i = 0; i < n; ++i) {
            std::string name = "file" + std::to_string(i) + ".dof";
            int fd = ::open((path + name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0)
                ::close(fd);
            if (i % 10 == 0)
                hidden.append(name.c_str());
        }
        for (int i = 0; i < 20; ++i)
            ::mkdir((path + "dir" + std::to_string(i)).c_str(), 0755);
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
    Tree tree(n);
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

}  // namespace

BENCHMARK(BM_FSDialogRefresh)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
