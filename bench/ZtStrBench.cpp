// Consuming a text token by token from the front of one ZtStr, as the model
// and DOF readers do with blocks of a million numbers. The time per token
// must stay flat from 1M to 2M tokens (front removal is amortised constant).
// The *VsBaseline benchmarks run the same tokenising over std::string_view
// in the same run and report the ratio.
#include "bench/BenchRatio.h"

#include "base/ZtStr.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <string_view>

namespace {

ZtStr makeNumbers(int64_t n) {
    std::string text;
    text.reserve(static_cast<size_t>(n) * 8);
    for (int64_t i = 0; i < n; ++i) {
        text += std::to_string(i % 100000);
        text += ".5 ";
    }
    return ZtStr(text.c_str());
}

// Times readToken(s) over a fresh copy of the text until it reports the end.
template <class ReadToken>
void consumeAll(benchmark::State& state, ReadToken readToken) {
    const ZtStr source = makeNumbers(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ZtStr s(source.chars());
        state.ResumeTiming();
        int64_t tokens = 0;
        while (readToken(s)) ++tokens;
        if (tokens != state.range(0)) state.SkipWithError("wrong token count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// findChar + substr + remove(0, n): the primitive steps under every reader.
// (Closures rather than functions, so that the loops inline them.)
const auto removeToken = [](ZtStr& s) {
    int pos;
    if (!s.findChar(' ', &pos)) return false;
    ZtStr token = s.substr(0, pos);
    benchmark::DoNotOptimize(token.chars());
    s.remove(0, pos + 1);
    return true;
};

// popToken: the token reader of the keyword and DOF files.
const auto popToken = [](ZtStr& s) {
    ZtStr token = s.popToken(" ");
    benchmark::DoNotOptimize(token.chars());
    return !token.isNull();
};

void BM_ConsumeTokensByRemove(benchmark::State& state) { consumeAll(state, removeToken); }
BENCHMARK(BM_ConsumeTokensByRemove)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ConsumeTokensByPopToken(benchmark::State& state) { consumeAll(state, popToken); }
BENCHMARK(BM_ConsumeTokensByPopToken)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The ZtStr consumer over a fresh copy of the text against the same steps
// over a string_view of it; both must see every token.
template <class ZtStep, class ViewStep>
void consumeVsBaseline(benchmark::State& state, ZtStep ztStep, ViewStep viewStep) {
    const ZtStr source = makeNumbers(state.range(0));
    ZtStr s;
    bench::runAgainstBaseline(
        state, [&] { s = ZtStr(source.chars()); },
        [&] {
            int64_t tokens = 0;
            while (ztStep(s)) ++tokens;
            if (tokens != state.range(0)) state.SkipWithError("wrong token count");
        },
        [&] {
            std::string_view v(source.chars(), static_cast<size_t>(source.length()));
            int64_t tokens = 0;
            while (viewStep(v)) ++tokens;
            if (tokens != state.range(0)) state.SkipWithError("wrong token count (baseline)");
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RemoveVsBaseline(benchmark::State& state) {
    consumeVsBaseline(
        state, removeToken,
        [](std::string_view& v) {
            size_t pos = v.find(' ');
            if (pos == std::string_view::npos) return false;
            std::string_view token = v.substr(0, pos);
            benchmark::DoNotOptimize(token.data());
            v.remove_prefix(pos + 1);
            return true;
        });
}
BENCHMARK(BM_RemoveVsBaseline)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PopTokenVsBaseline(benchmark::State& state) {
    consumeVsBaseline(
        state, popToken,
        [](std::string_view& v) {
            size_t start = v.find_first_not_of(' ');
            if (start == std::string_view::npos) return false;
            size_t end = v.find_first_of(' ', start);
            if (end == std::string_view::npos) end = v.size();
            std::string_view token = v.substr(start, end - start);
            benchmark::DoNotOptimize(token.data());
            v.remove_prefix(end < v.size() ? end + 1 : end);
            return true;
        });
}
BENCHMARK(BM_PopTokenVsBaseline)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A line of n characters read with getLine and a text of n/2 quotes escaped
// with replaceAll: both gather their result once, linear in n.
void BM_GetLongLine(benchmark::State& state) {
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        std::istringstream in(text + "\n");
        ZtStr line;
        line.getLine(in);
        benchmark::DoNotOptimize(line.length());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetLongLine)->RangeMultiplier(2)->Range(1 << 18, 1 << 20)->Complexity();

void BM_ReplaceAllManyMatches(benchmark::State& state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0) / 2; ++i)
        text += "a\"";
    for (auto _ : state) {
        state.PauseTiming();
        ZtStr s(text.c_str());
        state.ResumeTiming();
        s.replaceAll("\"", "\\\"");
        benchmark::DoNotOptimize(s.length());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReplaceAllManyMatches)->RangeMultiplier(2)->Range(1 << 18, 1 << 20)->Complexity();

}  // namespace
