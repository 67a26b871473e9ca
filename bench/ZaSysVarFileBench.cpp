// Sysvar files of up to 100,000 frames of 200 sysvars, text and binary,
// written to and read from memory. Both directions must grow linearly with
// the frame count: the time per frame flat as the count doubles (the
// complexity fit reports O(N)). BM_ReadTextVsBaseline times the text read
// against tokenising the same bytes with strtod, in the same run.
#include "bench/BenchRatio.h"

#include "bodymap/ZaMotion.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

const int kSysVars = 200;

// Streams over memory that the benchmark keeps between iterations, so that
// the timings hold the readers and writers and not the copying and first
// touching of a fresh buffer of tens of megabytes each time.
class InBuf : public std::streambuf {
public:
    explicit InBuf(const std::string& s) {
        char* p = const_cast<char*>(s.data());
        setg(p, p, p + s.size());
    }
};

class OutBuf : public std::streambuf {
public:
    std::string text;   // keeps its capacity across clear()

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text.append(s, static_cast<size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) text.push_back(static_cast<char>(c));
        return c;
    }
};

ZaMotion makeMotion(int frames, int fileType) {
    ZaMotion m(kSysVars, frames);
    for (int i = 0; i < m.numFrames(); ++i) {
        ZaFrame* f = m.frameAt(i);
        for (int v = 1; v <= kSysVars; ++v) f->setValue(v, static_cast<float>(i % 97) * 0.25f - v);
    }
    m.setFrameRate(30);
    m.fileType = fileType;
    return m;
}

std::string written(ZaMotion& m) {
    std::ostringstream os;
    ZtErrorState es;
    m.write(os, es);
    return os.str();
}

void writeFile(benchmark::State& state, int fileType) {
    ZaMotion m = makeMotion(static_cast<int>(state.range(0)), fileType);
    OutBuf buf;
    buf.text.reserve(written(m).size());
    size_t bytes = 0;
    for (auto _ : state) {
        buf.text.clear();
        std::ostream os(&buf);
        ZtErrorState es;
        m.write(os, es);
        if (es.hasMessages()) state.SkipWithError("write failed");
        bytes = buf.text.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void readFile(benchmark::State& state, int fileType) {
    std::string file;
    {
        ZaMotion m = makeMotion(static_cast<int>(state.range(0)), fileType);
        file = written(m);
    }
    for (auto _ : state) {
        InBuf buf(file);
        std::istream in(&buf);
        ZaMotion* m = new ZaMotion;
        ZtGlobalErrorState.clear();
        m->read(in);
        state.PauseTiming();
        if (ZtGlobalErrorState.hasMessages() || m->numFrames() != state.range(0))
            state.SkipWithError("read failed");
        delete m;   // freeing the frames is not reading them
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_WriteText(benchmark::State& s) { writeFile(s, ZaSysVarTextFile); }
void BM_ReadText(benchmark::State& s) { readFile(s, ZaSysVarTextFile); }
void BM_WriteBinary(benchmark::State& s) { writeFile(s, ZaSysVarBinaryFile); }
void BM_ReadBinary(benchmark::State& s) { readFile(s, ZaSysVarBinaryFile); }

void BM_ReadTextVsBaseline(benchmark::State& state) {
    std::string file;
    {
        ZaMotion m = makeMotion(static_cast<int>(state.range(0)), ZaSysVarTextFile);
        file = written(m);
    }
    std::unique_ptr<ZaMotion> motion;
    double sum = 0;
    bench::runAgainstBaseline(
        state,
        [&] {
            motion.reset();   // freeing the frames is not reading them
            motion = std::make_unique<ZaMotion>();
            ZtGlobalErrorState.clear();
        },
        [&] {
            InBuf buf(file);
            std::istream in(&buf);
            motion->read(in);
            if (ZtGlobalErrorState.hasMessages() || motion->numFrames() != state.range(0))
                state.SkipWithError("read failed");
        },
        [&] { sum += bench::tokeniseAndStrtod(file.data(), file.data() + file.size()); });
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadTextVsBaseline)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// 12,500 to 100,000 frames.
#define SYSVAR_SIZES \
    ->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WriteText) SYSVAR_SIZES;
BENCHMARK(BM_ReadText) SYSVAR_SIZES;
BENCHMARK(BM_WriteBinary) SYSVAR_SIZES;
BENCHMARK(BM_ReadBinary) SYSVAR_SIZES;

}  // namespace
