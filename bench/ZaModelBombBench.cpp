// Compressed files whose text is mostly nothing, read by path: a model or a
// DOF file of blank lines or blanks, blank lines inside a section, and one
// comment line or one body name as long as the whole text. Each is a small
// .gz file of `megabytes` (256 unless VARKO_BOMB_MB says otherwise) of text.
// The readers must pass the blanks at about the speed zlib decodes them
// (Inflate: the same file only decoded, the baseline of each row) and stop
// at the bound of a line without holding it: the files of one long line are
// refused after a few megabytes.
//
// Counters: MB/s of text passed (the whole uncompressed size, refused files
// included), peak_MB the resident memory one read adds (measured once, in a
// child process), load the load average when the row ran.
#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "bench/BenchDir.h"
#include "bench/BenchLoad.h"
#include "bench/BenchRatio.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::benchDir;

size_t bombBytes() {
    const char* mb = std::getenv("VARKO_BOMB_MB");
    const long n = mb ? std::atol(mb) : 256;
    return static_cast<size_t>(n > 0 ? n : 256) << 20;
}

const char* const kModelHead = "Zelk Graphic Model File\nv2.00\n";
const char* const kBody =
    "BODY {\n  NAME: a\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n"
    "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n";

// One kind of bomb: the text before, the character repeated, the text after.
struct Bomb {
    const char* name;
    std::string head;
    char fill;
    std::string tail;
    bool dof;
};

std::vector<Bomb> bombs() {
    return {
        {"BlankLines", kModelHead, '\n', kBody, false},
        {"Blanks", kModelHead, ' ', std::string("\n") + kBody, false},
        {"BlankLinesInASection", std::string(kModelHead) + "BODY {\n", '\n',
         "  NAME: a\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n"
         "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n",
         false},
        {"OneCommentLine", std::string(kModelHead) + "COMMENT: ", 'c', "\n", false},
        {"OneBodyName", std::string(kModelHead) + "BODY {\n  NAME: ", 'n', "\n}\n", false},
        {"DofOfBlanks", "Zelk Graphic Mapping File\nv1.0\n", ' ',
         "\n1\n1\n1\n1 2 3 6 5 4\n1\n0\n0\n0\n0\n0\n", true},
    };
}

// The bomb's file, written once through zlib in steps of a megabyte.
std::string bombFile(const Bomb& bomb) {
    const std::string path = benchDir() + "/" + bomb.name + (bomb.dof ? ".dof.gz" : ".mdl.gz");
    if (::access(path.c_str(), F_OK) == 0)
        return path;
    ZtCompOFStream os(path.c_str());
    os << bomb.head;
    const std::string step(1 << 20, bomb.fill);
    for (size_t done = 0; done < bombBytes(); done += step.size())
        os << step;
    os << bomb.tail;
    os.close();
    return path;
}

void setRate(benchmark::State& state) {
    state.counters["MB/s"] = benchmark::Counter(
        static_cast<double>(bombBytes()) / 1e6 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["load"] = bench::loadAverage();
}

// Decoding alone: the file's text drained through the stream's buffer.
void inflate(const std::string& path) {
    ZtCompIFStream in(path.c_str());
    std::vector<char> chunk(1 << 16);
    while (in.rdbuf()->sgetn(chunk.data(), static_cast<std::streamsize>(chunk.size())) > 0) {}
    benchmark::DoNotOptimize(in.close());
}

// The reader the editor uses for such a file.
void read(const Bomb& bomb, const std::string& path) {
    if (bomb.dof) {
        ZaMapping doc;
        doc.read(ZtStr(path.c_str()), false);
    } else {
        ZaModelData md;
        md.readFile(path.c_str(), false);
    }
    ZtGlobalErrorState.clear();
}

void BM_Inflate(benchmark::State& state, const Bomb& bomb) {
    const std::string path = bombFile(bomb);
    for (auto _ : state)
        inflate(path);
    setRate(state);
    state.counters["peak_MB"] = bench::memoryUseOf([&] { inflate(path); }).peakMB;
}

void BM_Read(benchmark::State& state, const Bomb& bomb) {
    const std::string path = bombFile(bomb);
    for (auto _ : state)
        read(bomb, path);
    setRate(state);
    state.counters["peak_MB"] = bench::memoryUseOf([&] { read(bomb, path); }).peakMB;
}

const int registered = [] {
    for (const Bomb& bomb : bombs()) {
        benchmark::RegisterBenchmark((std::string("BM_") + bomb.name + "/Inflate").c_str(),
                                     BM_Inflate, bomb)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_") + bomb.name + "/Read").c_str(), BM_Read,
                                     bomb)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
