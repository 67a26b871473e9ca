// Reading and writing a whole generated humanoid model file (bodies,
// materials, vertex sets with effects, geometry) from and to memory, at
// about 1,000,000 and 2,000,000 vertices with a fitted complexity: doubling
// the model must no more than double the time.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "model/ZaModelData.h"
#include "tests/model/HumanoidModel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

const int kSegments = 64;

const std::string& humanoid(int rings) {
    static std::map<int, std::string> texts;
    std::string& text = texts[rings];
    if (text.empty())
        text = vtest::humanoidModelText(kSegments, rings);
    return text;
}

void read(const std::string& text, ZaModelData& md) {
    ZtISStream in(text.c_str());
    if (!ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState) || !md.readSections(in, "/m"))
        std::abort();
}

void BM_HumanoidRead(benchmark::State& state) {
    int rings = static_cast<int>(state.range(0));
    const std::string& text = humanoid(rings);
    for (auto _ : state) {
        ZaModelData md;
        read(text, md);
        benchmark::DoNotOptimize(md.vertices.count);
    }
    int64_t vertices = int64_t(21) * kSegments * rings;
    state.SetComplexityN(vertices);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_HumanoidWrite(benchmark::State& state) {
    int rings = static_cast<int>(state.range(0));
    ZaModelData md;
    read(humanoid(rings), md);
    for (auto _ : state) {
        std::ostringstream os;
        md.write(os);
        benchmark::DoNotOptimize(os.tellp());
    }
    state.SetComplexityN(int64_t(21) * kSegments * rings);
}

}  // namespace

BENCHMARK(BM_HumanoidRead)->Arg(744)->Arg(1488)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HumanoidWrite)->Arg(744)->Arg(1488)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
