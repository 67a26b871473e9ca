// A model whose bodies form one chain, each the parent of the next, at
// 10,000, 100,000 and 1,000,000 bodies: the text read into model data (the
// baseline: it is linear in the file) and the model data built into a
// graphic model (the bodies found by their parents' names, linked, and
// their rest matrices set down the chain). Both should grow with the
// number of bodies alone; the build once looked each parent up by a search
// of the body table, which grew with the square.
#include "base/ZtErrorState.h"
#include "drawing/ZagModel.h"
#include "model/ZaModelData.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

std::string chainText(int bodies) {
    std::string text = "Zelk Graphic Model File, a chain\nv2.00\n";
    text.reserve(static_cast<size_t>(bodies) * 130);
    for (int i = 0; i < bodies; ++i)
        text += "BODY {\n  NAME: b" + std::to_string(i) +
                "\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 1\n    ROTATION: 0 0 0 Z Y X\n"
                "  }\n  PARENT_NAME: " +
                (i == 0 ? std::string("GLOBAL") : "b" + std::to_string(i - 1)) + "\n}\n";
    return text;
}

void BM_ChainRead(benchmark::State& state) {
    const std::string text = chainText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(text);
        ZaModelData data;
        if (!data.readWithHeader(in, ZtStr("."), false))
            state.SkipWithError("the chain was not read");
        benchmark::DoNotOptimize(data.bodies.count);
    }
    ZtGlobalErrorState.clear();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ChainBuild(benchmark::State& state) {
    std::istringstream in(chainText(static_cast<int>(state.range(0))));
    ZaModelData data;
    if (!data.readWithHeader(in, ZtStr("."), false)) {
        state.SkipWithError("the chain was not read");
        return;
    }
    for (auto _ : state) {
        ZagModel model;
        if (!model.build(data))
            state.SkipWithError("the chain was not built");
        benchmark::DoNotOptimize(model.bodies.count);
    }
    ZtGlobalErrorState.clear();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ChainRead)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainBuild)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
