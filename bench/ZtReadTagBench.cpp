// Reading keyword files: ZtReadTag over many entries (blocks and colon
// lines), and taking a block's coordinates off the front of its value with
// parseXYZList, as the model readers do with blocks of a million numbers.
// Both must stay linear: the time per entry or triple flat as n doubles.
#include "base/ZtErrorState.h"
#include "base/ZtList.h"
#include "base/ZtPoint.h"
#include "base/ZtReadTag.h"
#include "base/ZtStr.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

std::string makeEntries(int64_t n) {
    std::string text = "# generated\n";
    for (int64_t i = 0; i < n; ++i) {
        text += "NAME: body" + std::to_string(i) + "\n";
        text += "BODY {\n  ID: " + std::to_string(i) + "\n  SUB {\n    X: 1 2 3\n  }\n}\n";
    }
    return text;
}

void BM_ReadTagEntries(benchmark::State& state) {
    const std::string text = makeEntries(state.range(0));
    for (auto _ : state) {
        std::istringstream in(text);
        int64_t entries = 0;
        for (;;) {
            ZtStr tag, value;
            if (!ZtReadTag(in, tag, value, nullptr) || tag.isNull())
                break;
            ++entries;
        }
        if (entries != 2 * state.range(0))
            state.SkipWithError("wrong entry count");
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadTagEntries)->RangeMultiplier(2)->Range(1 << 12, 1 << 15)->Complexity();

void BM_ParseXYZList(benchmark::State& state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += std::to_string(i % 1000) + ".25 -1.5 2e-3\n";
    for (auto _ : state) {
        state.PauseTiming();
        ZtStr s(text.c_str());
        ZtList<ZtPoint> points;
        state.ResumeTiming();
        if (!s.parseXYZList(points) || points.count() != state.range(0))
            state.SkipWithError("parse failed");
        state.PauseTiming();
        points.clear();
        state.ResumeTiming();
    }
    ZtGlobalErrorState.clear();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseXYZList)->RangeMultiplier(2)->Range(1 << 18, 1 << 20)->Complexity();

// One colon value continued over n lines: the lines are joined in one
// buffer, so the time per line stays flat as n doubles.
void BM_ReadTagContinuedValue(benchmark::State& state) {
    std::string text = "V: start\\\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "  line " + std::to_string(i) + "\\\n";
    text += "end\n";
    for (auto _ : state) {
        std::istringstream in(text);
        ZtStr tag, value;
        if (!ZtReadTag(in, tag, value, nullptr) || tag.isNull())
            state.SkipWithError("no entry");
        benchmark::DoNotOptimize(value.length());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadTagContinuedValue)->RangeMultiplier(2)->Range(1 << 14, 1 << 17)->Complexity();

}  // namespace
