// Posing a body from its body map (each transform applying itself onto the
// identity), which the 3-D view does for every mapped body and frame, and
// reading body-map records as the DOF reader does.
#include "base/ZtCoordSystem.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// TX by sysvar 1, RZ by sysvar 2, RX by 0.5 + sv3 - 0.25 sv4, the rest undriven.
const char* const kRecord = "12\n1 2 3 6 5 4\n1\n0\n0\n-3 0.5 3 1 4 -0.25 \n0\n2\n";

void BM_PoseBodyMap(benchmark::State& state) {
    std::istringstream in(kRecord);
    ZaUnlockedBodyMap map;
    if (!map.read(in)) {
        state.SkipWithError("record not read");
        return;
    }
    ZaFrame frame(1, 4);
    for (int id = 1; id <= 4; ++id)
        frame.setValue(id, 0.1f * id);
    for (auto _ : state) {
        ZtCoordSystem m;
        for (int i = 0; i < map.count; ++i)
            map.items[i]->apply(frame, m);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoseBodyMap);

void BM_ReadBodyMapRecords(benchmark::State& state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += kRecord;
    for (auto _ : state) {
        std::istringstream in(text);
        for (int64_t i = 0; i < state.range(0); ++i) {
            ZaUnlockedBodyMap map;
            if (!map.read(in)) {
                state.SkipWithError("record not read");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadBodyMapRecords)->Arg(1000);

// One record whose combination has n terms: the terms are gathered before
// they are stored, so the time per term stays flat as n doubles.
void BM_ReadLongCombination(benchmark::State& state) {
    std::string text = "3 1 2 3 4 5 6 -" + std::to_string(state.range(0) + 1) + " 0.5";
    for (int64_t i = 1; i <= state.range(0); ++i)
        text += " " + std::to_string(i) + " 1.5";
    text += " 0 0 0 0 0\n";
    for (auto _ : state) {
        std::istringstream in(text);
        ZaUnlockedBodyMap map;
        if (!map.read(in))
            state.SkipWithError("record not read");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadLongCombination)->RangeMultiplier(2)->Range(1 << 15, 1 << 18)->Complexity();

}  // namespace
