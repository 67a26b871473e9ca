// The motion operations that loop over every frame, on a skeleton of 31
// bodies, each against the least work it must do in the same run:
//   retiming a motion to twice its length vs interpolating the same frames
//   directly; conversion between two mappings vs copying the motion;
//   resampling to twice the rate vs copying the motion; retargeting onto an
//   identical model vs solving every body from its known local matrix.
// Each also runs at twice the frames against itself at the base length, so
// that a step that grows faster than the motion shows as a ratio above 2.
#include "base/ZtCoordSystem.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaFrameSolver.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "model/ZaAnim.h"
#include "model/ZaModel.h"
#include "model/ZaMotionConvert.h"

#include "bench/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const int kBodies = 31;

// A binary tree of bodies 1..kBodies under the reference body, each a few
// inches from its parent and slightly turned.
void buildSkeleton(ZaModel& model) {
    model.addReferenceBody();
    for (int id = 1; id <= kBodies; ++id) {
        ZtCoordSystem local;
        local.setTranslation(ZtPoint(id % 2 ? 2.0f : -2.0f, 0.5f, 3.0f));
        local.rotateLocalZ(0.1f * static_cast<float>(id % 5));
        model.createBody(id, id / 2, ("body" + std::to_string(id)).c_str(), local);
    }
    model.linkBodies();
}

// Every body in the order TX TY TZ RZ RY RX on six sysvars of its own; with
// reversed, sysvar k becomes 6 kBodies + 1 - k.
void buildMapping(ZaMapping& mapping, bool reversed) {
    const int codes[6] = {1, 2, 3, 6, 5, 4};
    const int n = 6 * kBodies;
    for (int id = 1; id <= kBodies; ++id) {
        ZaUnlockedBodyMap map;
        map.bodyId = id;
        for (int k = 0; k < 6; ++k) {
            const int sysVar = (id - 1) * 6 + k + 1;
            map.appendSimple(codes[k], reversed ? n + 1 - sysVar : sysVar);
        }
        mapping.addBodyMapCopy(map);
    }
    mapping.recountSysVars();
}

// Smooth frames 1..n; angles stay within 0.6 radians.
ZaMotion buildMotion(int frames) {
    ZaMotion motion;
    for (int i = 1; i <= frames; ++i) {
        ZaFrame f(i, 6 * kBodies);
        const float t = 0.05f * static_cast<float>(i);
        for (int k = 1; k <= 6 * kBodies; ++k)
            f.setValue(k, 0.6f * std::sin(t + 0.7f * static_cast<float>(k)));
        motion.appendFrame(f);
    }
    return motion;
}

struct Scene {
    ZaModel model;
    ZaLockableMapping mapping, reversed;
    ZaMotion motion, longMotion;
    explicit Scene(int frames) : motion(buildMotion(frames)), longMotion(buildMotion(2 * frames)) {
        buildSkeleton(model);
        buildMapping(mapping, false);
        buildMapping(reversed, true);
    }
};

void retime(Scene& s, ZaMotion& motion) {
    ZaAnim anim;
    anim.motion = &motion;
    anim.setMapping(&s.mapping);
    ZaMotion target;
    const int n = motion.numFrames();
    anim.retime(1, n, 2 * n - 1, target, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(target.frameAt(0));
}

void BM_RetimeVsInterpolating(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    bench::runAgainstBaseline(
        state, [&] { retime(s, s.motion); },
        [&] {
            // The in-between frames alone: frame i and i + 1 blended
            // halfway, each frame copied once.
            ZaMotion target;
            ZaFrame out;
            const int n = s.motion.numFrames();
            for (int i = 0; i + 1 < n; ++i) {
                target.appendFrame(*s.motion.frameAt(i));
                out = *s.motion.frameAt(i);
                out.interpolate(*s.motion.frameAt(i), *s.motion.frameAt(i + 1), s.mapping, false,
                                0.5f);
                target.appendFrame(out);
            }
            target.appendFrame(*s.motion.frameAt(n - 1));
            benchmark::DoNotOptimize(target.frameAt(0));
        });
}
BENCHMARK(BM_RetimeVsInterpolating)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RetimeTwiceTheFrames(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    bench::runAgainstBaseline(
        state, [&] { retime(s, s.longMotion); }, [&] { retime(s, s.motion); });
}
BENCHMARK(BM_RetimeTwiceTheFrames)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void convert(Scene& s, const ZaMotion& motion) {
    ZaMotion target;
    ZaConvertMotion(target, motion, s.mapping, s.reversed);
    benchmark::DoNotOptimize(target.frameAt(0));
}

void copy(const ZaMotion& motion) {
    ZaMotion target(motion);
    benchmark::DoNotOptimize(target.frameAt(0));
}

void BM_ConvertVsCopying(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    bench::runAgainstBaseline(
        state, [&] { convert(s, s.motion); }, [&] { copy(s.motion); });
}
BENCHMARK(BM_ConvertVsCopying)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConvertTwiceTheFrames(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    bench::runAgainstBaseline(
        state, [&] { convert(s, s.longMotion); }, [&] { convert(s, s.motion); });
}
BENCHMARK(BM_ConvertTwiceTheFrames)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void resample(const ZaMotion& motion) {
    ZaMotion target;
    ZaResampleMotion(target, motion, 60, 30);
    benchmark::DoNotOptimize(target.frameAt(0));
}

void BM_ResampleVsCopyingTwice(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    bench::runAgainstBaseline(
        state, [&] { resample(s.motion); },
        [&] {
            // Twice the frames, as the resampled motion holds.
            copy(s.longMotion);
        });
}
BENCHMARK(BM_ResampleVsCopyingTwice)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ResampleTwiceTheFrames(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    bench::runAgainstBaseline(
        state, [&] { resample(s.longMotion); }, [&] { resample(s.motion); });
}
BENCHMARK(BM_ResampleTwiceTheFrames)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void retarget(Scene& s, const ZaMotion& motion) {
    ZaMotion target;
    ZaRetargetMotion(target, s.model, s.mapping, motion, s.model, s.mapping, 1.0f, true, false,
                     ZaDefaultSolveOptions, ZaDefaultTranslationTolerance, false);
    benchmark::DoNotOptimize(target.frameAt(0));
}

void BM_RetargetVsSolving(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    // The local matrices that retargeting works out, known in advance: the
    // baseline only solves every body of every frame from them.
    std::vector<ZtCoordSystem> locals;
    for (int i = 0; i < s.motion.numFrames(); ++i)
        for (int id = 1; id <= kBodies; ++id) {
            ZtCoordSystem m;
            ZaLocalTransform(m, *s.motion.frameAt(i), ZaReadOnlyBodyMap(s.mapping.bodyMap(id)));
            locals.push_back(m);
        }
    bench::runAgainstBaseline(
        state, [&] { retarget(s, s.motion); },
        [&] {
            ZaFrame out(1, 6 * kBodies);
            size_t k = 0;
            for (int i = 0; i < s.motion.numFrames(); ++i)
                for (int id = 1; id <= kBodies; ++id)
                    ZaSolveFrame(locals[k++], out,
                                 ZaWritableBodyMap(s.mapping.bodyMap(id), &s.mapping.sysVarLocks),
                                 nullptr, ZaDefaultSolveOptions, ZaDefaultTranslationTolerance);
            benchmark::DoNotOptimize(out.values.items);
        });
}
BENCHMARK(BM_RetargetVsSolving)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RetargetTwiceTheFrames(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    bench::runAgainstBaseline(
        state, [&] { retarget(s, s.longMotion); }, [&] { retarget(s, s.motion); });
}
BENCHMARK(BM_RetargetTwiceTheFrames)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
