// The editor's model open (ZagModel::load: a plain file read whole, its
// large sections read where they stand) against the same graphic model
// read from the open file stream section by section (ZagModel::readModel
// on the stream), side by side in one run: the example model of the
// source tree and the generated humanoid of about 1,000,000 vertices.
// Times are the reading thread's CPU time, medians of the rounds
// (bench::runRounds); ratio_streamed = open / streamed. The allocator is
// the one users get unless GLIBC_TUNABLES says otherwise.
#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "bench/BenchRatio.h"
#include "drawing/ZagModel.h"
#include "tests/model/HumanoidModel.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The file a size stands for: 0 the example model, else the humanoid of
// that many rings, written into a private temporary directory that goes
// at exit.
struct ModelFile {
    std::string dir, path;
    explicit ModelFile(int rings) {
        if (rings == 0) {
            path = VARKO_EXAMPLES_DIR "/example.mdl";
            return;
        }
        char pattern[] = "/tmp/varko-open-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        path = dir + "/humanoid.mdl";
        const std::string text = vtest::humanoidModelText(64, rings);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
            std::fclose(f) != 0)
            std::abort();
    }
    ~ModelFile() {
        if (dir.empty())
            return;
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
};

// Either read must give a model; the humanoid's missing texture is only a
// warning.
void check(const ZagModel& model) {
    if (ZtGlobalErrorState.isError() || model.isEmpty())
        std::abort();
    ZtGlobalErrorState.clear();
}

void open(const std::string& path) {
    ZagModel model;
    model.load(path.c_str());
    check(model);
}

void streamed(const std::string& path) {
    ZagModel model;
    ZtCompIFStream in(path.c_str(), &ZtGlobalErrorState);
    model.readModel(in, ZtStr("."), ZtStr(path.c_str()));
    check(model);
}

void BM_ModelOpen(benchmark::State& state) {
    const ModelFile file(static_cast<int>(state.range(0)));
    const std::string& path = file.path;
    bench::runSideBySide(state, {{"open", [&] { open(path); }},
                                 {"streamed", [&] { streamed(path); }}});
}

}  // namespace

BENCHMARK(BM_ModelOpen)
    ->Arg(0)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelOpen)
    ->Arg(744)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
