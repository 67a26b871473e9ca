// The per-frame motion operations at skeleton scale: solving every body of
// a skeleton from its posed local matrices, interpolating whole frames (as
// the retiming does for every generated frame), and in-betweening one
// body's motion through a spline of key frames. Each runs at two sizes with
// a fitted complexity, so that a step that grows faster than its input
// shows.
#include "base/ZtCoordSystem.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaFrameSolver.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaMotionEdit.h"
#include "bodymap/ZtCatmullRomSpline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// n bodies with ids 1..n in the default order, each on six sysvars of its own.
ZaMapping skeleton(int n) {
    ZaMapping m;
    const int codes[6] = {1, 2, 3, 6, 5, 4};
    for (int id = 1; id <= n; ++id) {
        ZaUnlockedBodyMap map;
        map.bodyId = id;
        for (int k = 0; k < 6; ++k)
            map.appendSimple(codes[k], (id - 1) * 6 + k + 1);
        m.addBodyMapCopy(map);
    }
    m.recountSysVars();
    return m;
}

// A frame of n x 6 values, angles within a quarter turn.
ZaFrame posedFrame(int n, float phase) {
    ZaFrame f(1, n * 6);
    for (int i = 0; i < n * 6; ++i)
        f.values.items[i].value = 0.7f * std::sin(phase + 0.37f * static_cast<float>(i));
    return f;
}

void BM_SolveSkeleton(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ZaMapping mapping = skeleton(n);
    const ZaFrame posed = posedFrame(n, 0.3f);
    std::vector<ZtCoordSystem> locals(static_cast<size_t>(n));
    for (int id = 1; id <= n; ++id)
        ZaLocalTransform(locals[static_cast<size_t>(id - 1)], posed,
                         ZaReadOnlyBodyMap(mapping.bodyMap(id)));
    ZaFrame out(1, n * 6);
    for (auto _ : state) {
        for (int id = 1; id <= n; ++id)
            ZaSolveFrame(locals[static_cast<size_t>(id - 1)], out,
                         ZaWritableBodyMap(mapping.bodyMap(id), nullptr), &posed,
                         ZaDefaultSolveOptions, ZaDefaultTranslationTolerance);
        benchmark::DoNotOptimize(out.values.items);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SolveSkeleton)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

void BM_InterpolateFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const ZaMapping mapping = skeleton(n);
    const ZaFrame a = posedFrame(n, 0.3f), b = posedFrame(n, 1.1f);
    ZaFrame out(1, n * 6);
    for (auto _ : state) {
        out.interpolate(a, b, mapping, false, 0.4f);
        benchmark::DoNotOptimize(out.values.items);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_InterpolateFrame)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

// One body over n frames with a key every tenth frame.
void BM_SplineBodyMotion(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ZaMapping mapping = skeleton(1);
    ZaMotion motion;
    ZtDArray<int> keys;
    for (int id = 1; id <= n; ++id) {
        ZaFrame f = posedFrame(1, 0.05f * static_cast<float>(id));
        f.frameId = id;
        motion.appendFrame(f);
        if (id % 10 == 1)
            keys.append(id);
    }
    for (auto _ : state) {
        ZaSplineBodyMotion(motion, keys, ZaWritableBodyMap(mapping.bodyMap(1), nullptr));
        benchmark::DoNotOptimize(motion.frameAt(0));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SplineBodyMotion)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
