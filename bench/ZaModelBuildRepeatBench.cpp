// One version-2 model file read from memory and built into a body-level
// model again and again in one process, as the model-build fuzz target
// does: what one read leaves behind adds up here. The model is a chain of
// bodies, each with its own vertices and a geometry of one material group.
// Reported, after `warm` reads and again after `warm` + `repeats` reads:
// the heap in use (heap_growth_kb, the difference) and the resident size
// (rss_growth_kb); both stay near 0 when nothing outlives a read.
// rss_first_kb is the resident size after the warm-up reads.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "bench/BenchRatio.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdio>
#include <string>

namespace {

// A chain of n bodies, each with three vertices and one triangle.
std::string chainModel(int n) {
    std::string text = "Zelk Graphic Model File\nv2.00\nMATERIAL {\nNAME: m\n}\n";
    char line[160];
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line,
                      "BODY {\nNAME: b%d\nCOORDINATE_SYSTEM {\nTRANSLATION: 0 0 1\n"
                      "ROTATION: 0 0 0 X Y Z\n}\n",
                      i);
        text += line;
        if (i == 0)
            text += "PARENT_NAME: GLOBAL\n}\n";
        else {
            std::snprintf(line, sizeof line, "PARENT_NAME: b%d\n}\n", i - 1);
            text += line;
        }
        std::snprintf(line, sizeof line,
                      "VERTICES {\nNAME: v%d\nCOORDINATES {\n0 0 %d\n1 0 %d\n0 1 %d\n}\n}\n", i, i,
                      i, i);
        text += line;
        std::snprintf(line, sizeof line,
                      "GEOMETRY {\nBODY: b%d\nVERTICES: v%d\nMATERIAL_GROUP {\nMATERIAL: m\n"
                      "POLYGONS {\n1 2 3\n}\n}\n}\n",
                      i, i);
        text += line;
    }
    return text;
}

// Reads and builds the model once; false when either step failed.
bool readAndBuild(const std::string& text) {
    ZtISStream in(text.data(), text.size());
    ZtGlobalErrorState.clear();
    ZaModelData md;
    bool ok =
        ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState) && md.readSections(in, ZtStr());
    if (ok) {
        ZaModel model;
        ok = md.buildModel(model);
    }
    ZtGlobalErrorState.clear();
    return ok;
}

long long heapInUseKb() { return static_cast<long long>(mallinfo2().uordblks / 1024); }

void BM_RepeatedReadKeepsMemoryFlat(benchmark::State& state) {
    const std::string text = chainModel(static_cast<int>(state.range(0)));
    const int warm = 20;
    const int repeats = static_cast<int>(state.range(1));
    long long rssFirst = 0, rssGrowth = 0, heapGrowth = 0;
    for (auto _ : state) {
        bool ok = true;
        for (int i = 0; i < warm; ++i)
            ok = readAndBuild(text) && ok;
        rssFirst = bench::statusKb("VmRSS:");
        const long long heapFirst = heapInUseKb();
        for (int i = 0; i < repeats; ++i)
            ok = readAndBuild(text) && ok;
        rssGrowth = bench::statusKb("VmRSS:") - rssFirst;
        heapGrowth = heapInUseKb() - heapFirst;
        if (!ok) {
            state.SkipWithError("the model did not read or build");
            return;
        }
    }
    state.counters["rss_first_kb"] = static_cast<double>(rssFirst);
    state.counters["rss_growth_kb"] = static_cast<double>(rssGrowth);
    state.counters["heap_growth_kb"] = static_cast<double>(heapGrowth);
}

}  // namespace

// Ten times the reads leave no more behind when nothing outlives a read.
BENCHMARK(BM_RepeatedReadKeepsMemoryFlat)
    ->Args({50, 500})
    ->Args({50, 5000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
