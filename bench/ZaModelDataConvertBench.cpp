// Converting a generated humanoid body-level model into model data (vertex
// tables with equal positions merged, index lists, effects) at about
// 1,000,000 and 2,000,000 vertices with a fitted complexity, beside building
// the same model from its model data, the reverse step, in the same run.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "tests/model/HumanoidModel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

const int kSegments = 64;

// The model data read from the generated text, and the model built from it.
struct Humanoid {
    ZaModelData data;
    ZaModel model;
};

const Humanoid& humanoid(int rings) {
    static std::map<int, std::unique_ptr<Humanoid>> made;
    std::unique_ptr<Humanoid>& h = made[rings];
    if (!h) {
        h = std::make_unique<Humanoid>();
        const std::string text = vtest::humanoidModelText(kSegments, rings);
        ZtISStream in(text.c_str());
        if (!ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState) ||
            !h->data.readSections(in, "/m") || !h->data.buildModel(h->model))
            std::abort();
    }
    return *h;
}

void BM_HumanoidSetFromModel(benchmark::State& state) {
    const int rings = static_cast<int>(state.range(0));
    const ZaModel& model = humanoid(rings).model;
    for (auto _ : state) {
        ZaModelData md;
        md.setFromModel(model, true);
        benchmark::DoNotOptimize(md.vertices.count);
    }
    state.SetComplexityN(int64_t(21) * kSegments * rings);
}

void BM_HumanoidBuildModel(benchmark::State& state) {
    const int rings = static_cast<int>(state.range(0));
    const ZaModelData& data = humanoid(rings).data;
    for (auto _ : state) {
        ZaModel model;
        data.buildModel(model);
        benchmark::DoNotOptimize(model.polygons.size());
    }
    state.SetComplexityN(int64_t(21) * kSegments * rings);
}

}  // namespace

BENCHMARK(BM_HumanoidSetFromModel)
    ->Arg(744)
    ->Arg(1488)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HumanoidBuildModel)
    ->Arg(744)
    ->Arg(1488)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
