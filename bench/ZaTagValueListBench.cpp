// Parsing a frame's tag list of n pairs, n/8 of them repeating an earlier
// tag: each pair is looked up through an index, so the time per pair stays
// flat as n doubles.
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "bodymap/ZaTagValueList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_ParseColonTags(benchmark::State& state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += ":t" + std::to_string(i % 8 == 7 ? i / 2 : i) + " \"v" + std::to_string(i) + "\" ";
    const ZtStr source(text.c_str());
    for (auto _ : state) {
        ZtStr rest(source);
        ZaTagValueList* list = nullptr;
        ZtErrorState errors;
        ZaParseColonTags(rest, list, errors);
        if (!list || errors.hasMessages())
            state.SkipWithError("not parsed");
        ZaDeleteTagList(list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseColonTags)->RangeMultiplier(2)->Range(1 << 14, 1 << 17)->Complexity();

}  // namespace
