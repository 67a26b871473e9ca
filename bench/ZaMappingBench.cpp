// The DOF file and posing at skeleton scale: reading and writing generated
// documents of 10,000 and 20,000 body maps (from memory, by path, and
// through gzip), comparing and copying them, and evaluating the local
// matrix of every body on one frame. Each runs at two sizes with a fitted
// complexity, so that a step that grows faster than the body count shows.
// The *VsBaseline benchmarks time reading and writing against the plain
// work on the same bytes (tokenising with strtod, formatting with to_chars)
// in the same run and report the ratio.
#include "bench/BenchDir.h"
#include "bench/BenchRatio.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <ftw.h>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each body uses four consecutive ids, s + 1 to s + 4 in dofText: TX and TY take the first two,
// and RX's combination takes the last two. RZ reuses s + 3. For body 2, s is 4 and the ids are 5
// to 8.
const int kSysVarsPerBody = 4;

// n bodies, ids 1..n; every body drives TX, TY and RZ by sysvars of its
// own and RX by a two-term combination; the other kinds are undriven.
const std::string& dofText(int n) {
    // The texts are built once per size and kept for the whole run. Adding to a std::map leaves
    // references to its other elements valid, so a caller may hold the texts of two sizes at once.
    static std::map<int, std::string> texts;
    std::string& text = texts[n];
    if (text.empty()) {
        std::ostringstream os;
        os << "Zelk Graphic Mapping File\nv1.0\n" << n * kSysVarsPerBody << "\n" << n << "\n";
        for (int id = 1; id <= n; ++id) {
            int s = (id - 1) * kSysVarsPerBody;
            // The first line lists the kinds in the order they apply. The six entries after it go
            // by code, 1 to 6, whatever that order is. A combination opens with minus its term
            // count less one, so two terms give -3, then the constant and the id and coefficient
            // pairs.
            os << id << "\n1 2 3 6 5 4\n"
               << s + 1 << "\n" << s + 2 << "\n0\n"
               << "-3 0.5 " << s + 3 << " 1 " << s + 4 << " -0.25 \n"
               << "0\n" << s + 3 << "\n";
        }
        text = os.str();
    }
    return text;
}

// Parses the text of n bodies on the first request and hands out the same object afterwards.
// Benchmarks share it, so one that changes body maps or ids has to work on a copy.
ZaMapping& document(int n) {
    static std::map<int, ZaMapping> docs;
    ZaMapping& doc = docs[n];
    if (doc.numBodyMaps() == 0) {
        std::istringstream in(dofText(n));
        doc.read(in, false);
        // Clears what this read may have left in the global state, which the benchmarks test after
        // their own reads and writes.
        ZtGlobalErrorState.clear();
    }
    return doc;
}

std::string benchPath(const std::string& name) { return bench::benchDir() + "/" + name; }

// Call this after the timing loop, when the iteration count is final. The N set here is what
// Complexity() fits against.
void perBody(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_ReadStream(benchmark::State& state) {
    const std::string& text = dofText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The stream and the document are made anew in each pass, so building and destroying the
        // document count towards the time.
        ZtISStream in(text.c_str());
        ZaMapping doc;
        doc.read(in, false);
        if (ZtGlobalErrorState.isError()) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(doc.numSysVars);
    }
    perBody(state);
}

void BM_WriteStream(benchmark::State& state) {
    // Fetched before the loop, so that generating and parsing the document is not timed.
    const ZaMapping& doc = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZtOSStream os;
        doc.write(os);
        benchmark::DoNotOptimize(os.sbuf()->data());
    }
    perBody(state);
}

// The plain and gzip cases run the same code and differ only in the file name passed in. Each pass
// overwrites the same path.
void BM_WriteFile(benchmark::State& state, const char* name) {
    const ZaMapping& doc = document(static_cast<int>(state.range(0)));
    const std::string path = benchPath(name);
    for (auto _ : state) {
        doc.write(path.c_str());
        if (ZtGlobalErrorState.hasMessages()) {
            state.SkipWithError("write failed");
            return;
        }
    }
    perBody(state);
}

void BM_ReadFile(benchmark::State& state, const char* name) {
    const std::string path = benchPath(name);
    // Written on every run because both sizes use the same path: the run with 20000 bodies must
    // not read the file left by the one with 10000.
    document(static_cast<int>(state.range(0))).write(path.c_str());
    const ZtStr zpath(path.c_str());
    for (auto _ : state) {
        ZaMapping doc;
        if (!doc.read(zpath, false)) {
            state.SkipWithError("read failed");
            return;
        }
    }
    perBody(state);
}

// This one works on the shared document itself, not on a copy.
void BM_Recount(benchmark::State& state) {
    ZaMapping& doc = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        doc.recountSysVars();
        benchmark::DoNotOptimize(doc.numSysVars);
    }
    perBody(state);
}

void BM_CopyAndCompare(benchmark::State& state) {
    const ZaMapping& doc = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The copy is destroyed at the end of each pass, so the time covers copying, comparing and
        // freeing.
        ZaMapping copy(doc);
        bool same = copy == doc;
        benchmark::DoNotOptimize(same);
    }
    perBody(state);
}

void BM_RenumberSysVars(benchmark::State& state) {
    const ZaMapping& doc = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Renumbering changes the document, so each pass needs a fresh copy, made with the clock
        // stopped. The copy and the returned array are destroyed after the clock resumes, and that
        // is part of the time.
        state.PauseTiming();
        ZaMapping copy(doc);
        state.ResumeTiming();
        ZtDArray<int> old = copy.renumberSysVarIds();
        benchmark::DoNotOptimize(old.items);
    }
    perBody(state);
}

// What the 3-D view does per redraw: the local matrix of every mapped body.
void BM_PoseAllBodies(benchmark::State& state) {
    const ZaMapping& doc = document(static_cast<int>(state.range(0)));
    ZaFrame frame(1, doc.numSysVars);
    // Sysvar ids start at 1. The modulo keeps values between 0 and 0.999 however many ids there
    // are: id 1999 gives 0.999 and id 2000 gives 0. Without it, id 80000 would give 80.
    for (int id = 1; id <= doc.numSysVars; ++id)
        frame.setValue(id, 0.001f * static_cast<float>(id % 1000));
    ZtCoordSystem m;
    for (auto _ : state) {
        for (ZaUnlockedBodyMap*& map : doc.bodyMaps.items()) {
            ZaLocalTransform(m, frame, ZaReadOnlyBodyMap(map));
            // The matrix is reused for every body, so each result has to be marked as used before
            // the next one overwrites it.
            benchmark::DoNotOptimize(m);
        }
    }
    perBody(state);
}

// --- Against the plain work on the same bytes

void BM_ReadStreamVsBaseline(benchmark::State& state) {
    const std::string& text = dofText(static_cast<int>(state.range(0)));
    // Collects the baseline's results, and is marked as used after the run so that the tokenising
    // cannot be optimised away.
    double sum = 0;
    bench::runAgainstBaseline(
        state,
        [&] {
            ZtISStream in(text.c_str());
            ZaMapping doc;
            doc.read(in, false);
            // Inside the lambda this only marks the run as failed; it does not leave the benchmark
            // function.
            if (ZtGlobalErrorState.isError())
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(doc.numSysVars);
        },
        [&] { sum += bench::tokeniseAndStrtod(text.data(), text.data() + text.size()); });
    benchmark::DoNotOptimize(sum);
    perBody(state);
}

// Reading twice the body maps against reading the document of range(0)
// body maps, interleaved: the ratio is how the read grows (2 when linear).
void BM_ReadStreamDoubleVsSingle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Both sides go through this one lambda, so they differ only in the text they read.
    auto readText = [&](const std::string& text) {
        ZtISStream in(text.c_str());
        ZaMapping doc;
        doc.read(in, false);
        if (ZtGlobalErrorState.isError())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(doc.numSysVars);
    };
    const std::string& single = dofText(n);
    const std::string& twice = dofText(2 * n);
    bench::runAgainstBaseline(
        state, [&] { readText(twice); }, [&] { readText(single); });
}

// The baseline loads the file's bytes with stdio before tokenising them.
void BM_ReadFileVsBaseline(benchmark::State& state) {
    const std::string path = benchPath("ratio.dof");
    document(static_cast<int>(state.range(0))).write(path.c_str());
    const ZtStr zpath(path.c_str());
    std::vector<char> bytes;
    double sum = 0;
    bench::runAgainstBaseline(
        state,
        [&] {
            ZaMapping doc;
            if (!doc.read(zpath, false))
                state.SkipWithError("read failed");
        },
        [&] {
            // clear() keeps the capacity, so after the first pass the buffer need not grow again
            // for the same file.
            bytes.clear();
            if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
                char chunk[65536];
                size_t n;
                while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
                    bytes.insert(bytes.end(), chunk, chunk + n);
                std::fclose(f);
            }
            // strtod needs a terminator to stop at, which file bytes lack. The end passed below
            // leaves it out of the range. If the file does not open, the range is empty.
            bytes.push_back('\0');
            sum += bench::tokeniseAndStrtod(bytes.data(), bytes.data() + bytes.size() - 1);
        });
    benchmark::DoNotOptimize(sum);
    perBody(state);
}

// The same bytes as ZaMapping::write for the documents above (body maps,
// no sections), formatted with std::to_chars: six significant digits in the
// %g style for floats.
void appendInt(std::string& out, long long v) {
    // The longest long long takes 20 characters with its sign. to_chars writes no terminator, so
    // the length comes from the returned pointer.
    char buf[24];
    out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

void appendFloat(std::string& out, float v) {
    char buf[48];
    char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr;
    out.append(buf, static_cast<size_t>(end - buf));
}

void toCharsWrite(const ZaMapping& doc, std::string& out) {
    out += "Zelk Graphic Mapping File\nv1.0\n";
    appendInt(out, doc.numSysVars);
    out += '\n';
    appendInt(out, doc.numBodyMaps());
    out += '\n';
    for (ZaUnlockedBodyMap*& map : doc.bodyMaps.items()) {
        appendInt(out, map->bodyId);
        out += '\n';
        // Indexed by transform code, 1 to 6, with slot 0 unused. It turns the list order into the
        // code order the entries are written in.
        const ZaUnlockedTransform* byCode[7] = {};
        for (int i = 0; i < map->count; ++i) {
            if (i > 0)
                out += ' ';
            appendInt(out, map->items[i]->code());
            byCode[map->items[i]->code()] = map->items[i];
        }
        out += '\n';
        for (int code = 1; code <= 6; ++code) {
            const ZaUnlockedTransform* t = byCode[code];
            // There is no null check: each body map must hold all six kinds, as those made from
            // dofText do.
            if (!t->isCombination()) {
                appendInt(out, t->simpleSysVarId());
                out += '\n';
                continue;
            }
            const ZaSysVarComb& comb = t->combination();
            // Body 1's RX has two terms and gives "-3 0.5 3 1 4 -0.25 ". The space after the last
            // term belongs to the format, and the byte comparison in BM_WriteStreamVsBaseline
            // depends on it.
            appendInt(out, -(comb.numTerms() + 1));
            out += ' ';
            appendFloat(out, comb.constant);
            out += ' ';
            for (int j = 0; j < comb.numTerms(); ++j) {
                appendInt(out, comb.sysVarIds.items[j]);
                out += ' ';
                appendFloat(out, comb.coefficients.items[j]);
                out += ' ';
            }
            out += '\n';
        }
    }
}

void BM_WriteStreamVsBaseline(benchmark::State& state) {
    const ZaMapping& doc = document(static_cast<int>(state.range(0)));
    {
        // Before any timing, checks that both writers produce the same bytes, since the ratio
        // means something only for equal output. The block frees both buffers before the timed
        // runs.
        ZtOSStream os;
        doc.write(os);
        std::string expected;
        toCharsWrite(doc, expected);
        if (os.str() != expected.c_str()) {
            state.SkipWithError("the baseline writes other bytes");
            return;
        }
    }
    std::string out;
    bench::runAgainstBaseline(
        state,
        [&] {
            ZtOSStream os;
            doc.write(os);
            benchmark::DoNotOptimize(os.sbuf()->data());
        },
        [&] {
            out.clear();
            // Asks for the memory to be given back, so that the baseline grows its buffer from
            // empty in each pass, as the new ZtOSStream opposite it has to.
            out.shrink_to_fit();
            toCharsWrite(doc, out);
            benchmark::DoNotOptimize(out.data());
        });
    perBody(state);
}

// Starts with an arrow because it continues a BENCHMARK registration. The linear fit uses the body
// count set in perBody.
#define SIZES ->Arg(10000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_ReadStream) SIZES;
BENCHMARK(BM_WriteStream) SIZES;
BENCHMARK_CAPTURE(BM_ReadFile, plain, "read.dof") SIZES;
BENCHMARK_CAPTURE(BM_ReadFile, gzip, "read.dof.gz") SIZES;
BENCHMARK_CAPTURE(BM_WriteFile, plain, "write.dof") SIZES;
BENCHMARK_CAPTURE(BM_WriteFile, gzip, "write.dof.gz") SIZES;
BENCHMARK(BM_Recount) SIZES;
BENCHMARK(BM_CopyAndCompare) SIZES;
// Four sizes, each double the one before, give the linear fit more points than the two in SIZES.
BENCHMARK(BM_RenumberSysVars)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
// With UseManualTime the library reports the times handed to it instead of timing the loop itself.
// No complexity is fitted here.
#define RATIO_SIZES \
    ->Arg(10000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadStreamVsBaseline) RATIO_SIZES;
BENCHMARK(BM_ReadFileVsBaseline) RATIO_SIZES;
// One size is enough, as the benchmark itself reads both 10000 and 20000 body maps.
BENCHMARK(BM_ReadStreamDoubleVsSingle)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteStreamVsBaseline) RATIO_SIZES;
BENCHMARK(BM_PoseAllBodies)->Arg(10000)->Arg(20000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
