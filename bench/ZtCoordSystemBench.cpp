// Coordinate-system products, body-map style local edits, point transforms,
// inverses and Euler-angle conversions: the math that runs for every body
// on every redraw. Each benchmark reports the heap allocations it made per
// iteration (counter "allocs"), which must stay 0.
#include "base/ZtCoordSystem.h"
#include "base/ZtEuler.h"
#include "base/ZtMatrix3.h"
#include "base/ZtQuaternion.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

// The replaced global allocation functions pair malloc with free, which
// GCC cannot see through when it inlines them into this file's callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Counts the allocations made from construction to stop(), reported per
// iteration.
class AllocationCount {
public:
    explicit AllocationCount(benchmark::State& state) : state_(state), start_(allocations.load()) {}
    void stop() {
        const double made = double(allocations.load() - start_);
        state_.counters["allocs"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    long start_;
};

constexpr int kBodies = 64;

// A skeleton's local matrices: each body offset from its parent and turned.
std::vector<ZtCoordSystem> makeLocals() {
    std::vector<ZtCoordSystem> locals(kBodies);
    for (int i = 0; i < kBodies; ++i) {
        locals[i].translateLocal(0.5f * i, 2.0f, -1.0f);
        locals[i].rotateLocalZ(0.01f * i);
        locals[i].rotateLocalY(-0.02f * i);
        locals[i].rotateLocalX(0.03f * i);
    }
    return locals;
}

// global[i] = global[parent] x local[i], the parent being i / 2.
void BM_GlobalMatrixChain(benchmark::State& state) {
    const std::vector<ZtCoordSystem> locals = makeLocals();
    std::vector<ZtCoordSystem> globals(kBodies);
    AllocationCount count(state);
    for (auto _ : state) {
        globals[0] = locals[0];
        for (int i = 1; i < kBodies; ++i)
            globals[i].setConcatenation(locals[i], globals[i / 2]);
        benchmark::DoNotOptimize(globals.data());
        benchmark::ClobberMemory();
    }
    count.stop();
    state.SetItemsProcessed(state.iterations() * (kBodies - 1));
}
BENCHMARK(BM_GlobalMatrixChain);

void BM_TransformBy(benchmark::State& state) {
    const std::vector<ZtCoordSystem> locals = makeLocals();
    ZtCoordSystem m;
    AllocationCount count(state);
    for (auto _ : state) {
        for (int i = 0; i < kBodies; ++i) {
            m = locals[i];
            m.transformBy(locals[(i + 1) % kBodies]);
            benchmark::DoNotOptimize(m);
        }
    }
    count.stop();
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_TransformBy);

// A body map's evaluation: the identity, then three translations and three
// rotations in the local frame.
void BM_BodyMapLocalEdits(benchmark::State& state) {
    float v = 0.1f;
    AllocationCount count(state);
    for (auto _ : state) {
        ZtCoordSystem m = ZtIdentityCoordSystem;
        m.translateLocalX(v);
        m.translateLocalY(2 * v);
        m.translateLocalZ(-v);
        m.rotateLocalZ(v);
        m.rotateLocalY(0.5f * v);
        m.rotateLocalX(-v);
        benchmark::DoNotOptimize(m);
        v += 1e-6f;
    }
    count.stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BodyMapLocalEdits);

void BM_TransformPoints(benchmark::State& state) {
    const ZtCoordSystem m = makeLocals()[kBodies - 1];
    std::vector<ZtPoint> points(1024);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = ZtPoint(float(i), std::sin(float(i)), -0.5f * i);
    std::vector<ZtPoint> out(points.size());
    AllocationCount count(state);
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); ++i)
            ZtCoordSystem::transformPoint(out[i], points[i], m);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    count.stop();
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_TransformPoints);

void BM_Inverses(benchmark::State& state) {
    const std::vector<ZtCoordSystem> locals = makeLocals();
    const int kind = int(state.range(0));
    ZtCoordSystem inv;
    AllocationCount count(state);
    for (auto _ : state) {
        for (const ZtCoordSystem& m : locals) {
            switch (kind) {
            case 0: inv.setRigidInverse(m); break;
            case 1: inv.setScaledInverse(m); break;
            case 2: inv.setAffineInverse(m); break;
            case 3: inv.setInverse(m); break;
            default: inv = m; inv.invert(); break;
            }
            benchmark::DoNotOptimize(inv);
        }
    }
    count.stop();
    state.SetItemsProcessed(state.iterations() * kBodies);
    static const char* names[] = {"rigid", "scaled", "affine", "general", "cofactor"};
    state.SetLabel(names[kind]);
}
BENCHMARK(BM_Inverses)->DenseRange(0, 4);

const int kOrder[3] = {3, 2, 1};

void BM_EulerToMatrix3(benchmark::State& state) {
    ZtPoint angles(0.3f, -0.7f, 1.9f);
    ZtMatrix3 m;
    AllocationCount count(state);
    for (auto _ : state) {
        ZtEulerToMatrix3(m, angles, kOrder);
        benchmark::DoNotOptimize(m);
        angles.x += 1e-6f;
    }
    count.stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EulerToMatrix3);

void BM_Matrix3ToEuler(benchmark::State& state) {
    ZtMatrix3 m;
    ZtEulerToMatrix3(m, ZtPoint(0.3f, -0.7f, 1.9f), kOrder);
    float angles[3];
    AllocationCount count(state);
    for (auto _ : state) {
        ZtMatrix3ToEuler(angles, kOrder, m);
        benchmark::DoNotOptimize(angles);
    }
    count.stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix3ToEuler);

// Extract and filter against the previous frame, as a motion conversion
// does frame by frame.
void BM_ExtractAndFilterEuler(benchmark::State& state) {
    ZtSetEulerFilterMode(int(state.range(0)));
    std::vector<ZtMatrix3> frames(256);
    for (size_t i = 0; i < frames.size(); ++i)
        ZtEulerToMatrix3(frames[i], ZtPoint(0.02f * i, std::sin(0.05f * i), 0.1f * i), kOrder);
    float previous[3] = {0, 0, 0};
    AllocationCount count(state);
    for (auto _ : state) {
        for (const ZtMatrix3& m : frames) {
            float raw[3];
            ZtMatrix3ToEuler(raw, kOrder, m);
            ZtFilterEulerAngles(previous, previous, raw, kOrder);
        }
        benchmark::DoNotOptimize(previous);
    }
    count.stop();
    state.SetItemsProcessed(state.iterations() * int64_t(frames.size()));
    state.SetLabel(state.range(0) == ZtFilterEulerNearest ? "nearest" : "cosine");
    ZtSetEulerFilterMode(ZtFilterEulerCosine);
}
BENCHMARK(BM_ExtractAndFilterEuler)->Arg(ZtFilterEulerNearest)->Arg(ZtFilterEulerCosine);

void BM_InterpolateCoordSystems(benchmark::State& state) {
    const std::vector<ZtCoordSystem> locals = makeLocals();
    ZtCoordSystem out;
    float t = 0;
    AllocationCount count(state);
    for (auto _ : state) {
        ZtInterpolateCoordSystems(out, locals[5], locals[40], t);
        benchmark::DoNotOptimize(out);
        t = t > 1 ? 0 : t + 0.001f;
    }
    count.stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InterpolateCoordSystems);

}  // namespace
