// Reading and writing a data file of about 1 MB by path: plain, through
// gunzip/gzip on a pipe, and written through ZtReplaceFile (temporary file,
// fsync, rename); plus the path work every reader and writer does (absolute
// paths, $NAME expansion and contraction). Counter "MB/s" is the rate of
// uncompressed text.
#include "base/ZtCompStream.h"
#include "base/ZtDirLayout.h"
#include "base/ZtFiles.h"
#include "base/ZtPathVariables.h"
#include "base/ZtSafeFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& text() {
    static const std::string t = [] {
        std::ostringstream os;
        for (int i = 0; os.tellp() < (1 << 20); ++i)
            os << "body " << i << " TX " << (i * 37 % 101) << " RZ 0.25 " << (i % 7) << "\n";
        return os.str();
    }();
    return t;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// A private directory, removed with its files when the program ends.
struct BenchDir {
    BenchDir() {
        char templ[] = "/tmp/varko-bench-XXXXXX";
        if (::mkdtemp(templ)) path = templ;
    }
    ~BenchDir() {
        if (!path.empty()) ::nftw(path.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
    }
    std::string path;
};

std::string benchDir() {
    static BenchDir dir;
    return dir.path;
}

void setRate(benchmark::State& state) {
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(text().size()) / 1e6 *
                                                    static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_Write(benchmark::State& state, const char* name) {
    std::string path = benchDir() + "/" + name;
    for (auto _ : state) {
        ZtCompOFStream os(path.c_str());
        os << text();
        benchmark::DoNotOptimize(os.close());
    }
    setRate(state);
}

void BM_Read(benchmark::State& state, const char* name) {
    std::string path = benchDir() + "/" + name;
    {
        ZtCompOFStream os(path.c_str());
        os << text();
    }
    for (auto _ : state) {
        ZtCompIFStream in(path.c_str());
        std::string line;
        size_t n = 0;
        while (std::getline(in, line)) n += line.size();
        benchmark::DoNotOptimize(n);
    }
    setRate(state);
}

void BM_ReplaceFile(benchmark::State& state, const char* name) {
    std::string path = benchDir() + "/" + name;
    for (auto _ : state)
        benchmark::DoNotOptimize(ZtReplaceFile(path.c_str(), [](std::ostream& os) {
            return static_cast<bool>(os << text());
        }));
    setRate(state);
}

void BM_AbsolutePath(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ZtAbsolutePath("../model/./walk/../run.mdl.gz", "/data/ws/dof/takes"));
}

void BM_ExpandAndContract(benchmark::State& state) {
    ::setenv("HALVERN_DATA_DIR", "/data/ws/", 1);
    for (auto _ : state) {
        ZtStr p = ZtExpandPath("$HALVERN_DATA_DIR/model/run.mdl");
        benchmark::DoNotOptimize(p.contractVariable("HALVERN_DATA_DIR"));
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Write, plain, "w.dof")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Write, gzip, "w.dof.gz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, plain, "r.dof")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, gunzip, "r.dof.gz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, uncompress, "r.dof.Z")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReplaceFile, plain, "s.dof")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReplaceFile, gzip, "s.dof.gz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AbsolutePath);
BENCHMARK(BM_ExpandAndContract);
