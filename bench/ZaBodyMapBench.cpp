// Posing a body from its body map (each transform applying itself onto the
// identity), which the 3-D view does for every mapped body and frame, and
// reading body-map records as the DOF reader does. The *VsBaseline
// benchmarks time ZaLocalTransform against a hand-written product of the
// same transforms in the same run and report the ratio.
#include "bench/BenchRatio.h"

#include "base/ZtCoordSystem.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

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

// Every kind driven by a sysvar of its own: TX 1, TY 2, TZ 3, RX 4, RY 5,
// RZ 6, in the list order TX TY TZ RZ RY RX.
const char* const kAllDrivenRecord = "12\n1 2 3 6 5 4\n1\n2\n3\n4\n5\n6\n";

// L = T(tx, ty, tz) x Rz(c) x Ry(b) x Rx(a), each sine and cosine once,
// the 4x4 written out.
void handAllDriven(ZtCoordSystem& m, const ZaFrame& frame) {
    const float tx = frame.value(1), ty = frame.value(2), tz = frame.value(3);
    const float a = frame.value(4), b = frame.value(5), c = frame.value(6);
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    float* s = m.s;
    s[0] = cc * cb;
    s[1] = sc * cb;
    s[2] = -sb;
    s[3] = 0;
    s[4] = cc * sb * sa - sc * ca;
    s[5] = sc * sb * sa + cc * ca;
    s[6] = cb * sa;
    s[7] = 0;
    s[8] = cc * sb * ca + sc * sa;
    s[9] = sc * sb * ca - cc * sa;
    s[10] = cb * ca;
    s[11] = 0;
    s[12] = tx;
    s[13] = ty;
    s[14] = tz;
    s[15] = 1;
}

// kRecord: L = T(tx, 0, 0) x Rz(c) x Rx(a), a = 0.5 + sv3 - 0.25 sv4.
void handMixed(ZtCoordSystem& m, const ZaFrame& frame) {
    const float tx = frame.value(1), c = frame.value(2);
    const float a = 0.5f + 1.0f * frame.value(3) + -0.25f * frame.value(4);
    const float ca = std::cos(a), sa = std::sin(a), cc = std::cos(c), sc = std::sin(c);
    float* s = m.s;
    s[0] = cc;
    s[1] = sc;
    s[2] = 0;
    s[3] = 0;
    s[4] = -sc * ca;
    s[5] = cc * ca;
    s[6] = sa;
    s[7] = 0;
    s[8] = sc * sa;
    s[9] = -cc * sa;
    s[10] = ca;
    s[11] = 0;
    s[12] = tx;
    s[13] = 0;
    s[14] = 0;
    s[15] = 1;
}

// Poses the record's body many times per run, against the hand-written
// product; both must agree within the coordinate system's tolerance.
void poseVsBaseline(benchmark::State& state, const char* record, int numValues,
                    void (*hand)(ZtCoordSystem&, const ZaFrame&)) {
    std::istringstream in(record);
    ZaUnlockedBodyMap map;
    if (!map.read(in)) {
        state.SkipWithError("record not read");
        return;
    }
    const int kFrames = 64, kRepeats = 64;
    std::vector<ZaFrame> frames;
    for (int f = 0; f < kFrames; ++f) {
        frames.emplace_back(1, numValues);
        for (int id = 1; id <= numValues; ++id)
            frames.back().setValue(id, 0.05f * static_cast<float>(id + f) - 0.3f);
    }
    ZtCoordSystem a, b;
    for (const ZaFrame& frame : frames) {
        ZaLocalTransform(a, frame, ZaReadOnlyBodyMap(&map));
        hand(b, frame);
        if (!a.isNear(b)) {
            state.SkipWithError("the hand-written product differs");
            return;
        }
    }
    bench::runAgainstBaseline(
        state,
        [&] {
            for (int r = 0; r < kRepeats; ++r)
                for (const ZaFrame& frame : frames) {
                    ZaLocalTransform(a, frame, ZaReadOnlyBodyMap(&map));
                    benchmark::DoNotOptimize(a);
                }
        },
        [&] {
            for (int r = 0; r < kRepeats; ++r)
                for (const ZaFrame& frame : frames) {
                    hand(b, frame);
                    benchmark::DoNotOptimize(b);
                }
        });
    state.SetItemsProcessed(state.iterations() * kFrames * kRepeats);
}

void BM_PoseAllDrivenVsBaseline(benchmark::State& state) {
    poseVsBaseline(state, kAllDrivenRecord, 6, handAllDriven);
}
BENCHMARK(BM_PoseAllDrivenVsBaseline)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PoseMixedVsBaseline(benchmark::State& state) {
    poseVsBaseline(state, kRecord, 4, handMixed);
}
BENCHMARK(BM_PoseMixedVsBaseline)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
