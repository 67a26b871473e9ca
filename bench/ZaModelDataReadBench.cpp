// Reading the points of a VERTICES section from memory, against the same
// points as an OBJ file read by tinyobjloader in the same run. Both read
// 1,000,000 and 2,000,000 points with a fitted complexity, so that a step
// that grows faster than the number of points shows; each also reports the
// peak resident memory of one read beyond the text it reads and the pages
// it touched for the first time (minor faults).
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "model/ZaModelData.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>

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
    ZtISStream in(modelText(n).c_str());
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

// Minor page faults so far: the pages a step touched for the first time,
// which on a virtual machine cost more than the copying itself.
long long minorFaults() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Peak resident memory in MB, after resetting the peak to the current size.
long long residentPeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atoll(line.c_str() + 6);
    return 0;
}
long long residentNowKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atoll(line.c_str() + 6);
    return 0;
}
void resetResidentPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

template <int (*Read)(int)>
void readPoints(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    benchmark::DoNotOptimize(Read(n));   // builds the text outside the timing
    resetResidentPeak();
    long long before = residentNowKb();
    long long faults = minorFaults();
    if (Read(n) != n)
        state.SkipWithError("wrong number of points");
    state.counters["faults"] = static_cast<double>(minorFaults() - faults);
    state.counters["peak_MB"] = (residentPeakKb() - before) / 1024.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(n));
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VerticesReadFromMemory(benchmark::State& state) { readPoints<readOurs>(state); }
void BM_TinyObjLoaderSamePoints(benchmark::State& state) { readPoints<readObj>(state); }

}  // namespace

BENCHMARK(BM_VerticesReadFromMemory)
    ->Arg(1000000)->Arg(2000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyObjLoaderSamePoints)
    ->Arg(1000000)->Arg(2000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
