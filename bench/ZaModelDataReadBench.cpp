// Reading the points of a VERTICES section from memory, against the same
// points as an OBJ file read by tinyobjloader in the same run: 1,000,000
// and 2,000,000 points with a complexity fitted to our time, so that a step
// that grows faster than the number of points shows. Reported: the median
// CPU time of each reader (ours_ms, tinyobjloader_ms, ratio_tinyobjloader =
// ours / tinyobjloader, and the time per point), and for one read of each
// the peak resident memory beyond the text it reads and the pages it
// touched for the first time.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "bench/BenchRatio.h"
#include "model/ZaModelData.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// The i-th point: numbers of the width real models have.
void pointOf(int i, double xyz[3]) {
    xyz[0] = (i % 1000) * 0.0137 - 6.85;
    xyz[1] = ((i / 1000) % 1000) * 0.0291 + 0.5;
    xyz[2] = -(i % 977) * 0.00731;
}

// A model file holding one VERTICES section of n points.
const std::string& modelText(int n) {
    static std::map<int, std::string> texts;
    std::string& text = texts[n];
    if (text.empty()) {
        text = "Zelk Graphic Model File\nv2.00\nVERTICES {\n  NAME: body_vertices\n  COORDINATES {\n";
        char line[96];
        for (int i = 0; i < n; ++i) {
            double p[3];
            pointOf(i, p);
            std::snprintf(line, sizeof line, "    %g %g %g\n", p[0], p[1], p[2]);
            text += line;
        }
        text += "  }\n}\n";
    }
    return text;
}

// The same points as OBJ vertex lines.
const std::string& objText(int n) {
    static std::map<int, std::string> texts;
    std::string& text = texts[n];
    if (text.empty()) {
        char line[96];
        for (int i = 0; i < n; ++i) {
            double p[3];
            pointOf(i, p);
            std::snprintf(line, sizeof line, "v %g %g %g\n", p[0], p[1], p[2]);
            text += line;
        }
    }
    return text;
}

int readOurs(int n) {
    const std::string& text = modelText(n);
    ZtISStream in(text.data(), text.size());
    ZaModelData md;
    if (!ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState) || !md.readSections(in, ZtStr()))
        std::abort();
    return md.vertices.items[0]->coordinates.count;
}

int readObj(int n) {
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(objText(n), ""))
        std::abort();
    return static_cast<int>(reader.GetAttrib().vertices.size() / 3);
}

// Both readers run in each iteration, alternately first (bench/BenchRatio.h),
// with the allocator keeping freed memory: the figure is the readers' work,
// not the pages the system hands out afresh (the peak memory and first-time
// page faults of one read are measured apart, in a child process).
const bool heapKept = (bench::keepFreedMemory(), true);

void BM_VerticesAgainstTinyObjLoader(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (readOurs(n) != n || readObj(n) != n)  // builds the texts outside the timing
        state.SkipWithError("wrong number of points");
    int points = 0;
    bench::runSideBySide(state, {{"ours", [&] { points = readOurs(n); }},
                                 {"tinyobjloader", [&] { points = readObj(n); }}});
    benchmark::DoNotOptimize(points);
    for (const char* name : {"ours", "tinyobjloader"}) {
        const bool ours = name[0] == 'o';
        const bench::MemoryUse use = bench::memoryUseOf([&] { ours ? readOurs(n) : readObj(n); });
        state.counters[std::string(name) + "_peak_MB"] = use.peakMB;
        state.counters[std::string(name) + "_faults"] = use.faults;
        state.counters[std::string(name) + "_ns_per_point"] =
            state.counters[std::string(name) + "_ms"] * 1e6 / n;
    }
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_VerticesAgainstTinyObjLoader)
    ->Arg(1000000)
    ->Arg(2000000)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
