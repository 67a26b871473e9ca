// The shape math the model library and the picking code run per body or per
// face: the SVD of a 3x3 scaling matrix, polygon triangulation, the closest
// point of a polygon, a plane section of a closed mesh and rectangle
// clipping.
#include "base/ZtMathConstants.h"
#include "base/ZtPlaneSection.h"
#include "base/ZtPolygon.h"
#include "base/ZtSVD.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A regular n-gon in the z = 0 plane, with every other corner pulled in:
// a star, so that half the corners are reflex.
ZtArray<ZtPoint> star(int n) {
    ZtArray<ZtPoint> p;
    p.setSize(n);
    for (int i = 0; i < n; ++i) {
        const float a = ZtTwoPi * i / n;
        const float r = i % 2 ? 0.5f : 1.0f;
        p.items[i] = ZtPoint(r * std::cos(a), r * std::sin(a), 0);
    }
    return p;
}

// The quadrilateral faces of a latitude-longitude sphere, outward order.
std::vector<ZtArray<ZtPoint>> sphereFaces(int rings, int segments) {
    auto at = [&](int r, int s) {
        const float theta = ZtPi * r / rings, phi = ZtTwoPi * s / segments;
        return ZtPoint(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                       std::cos(theta));
    };
    std::vector<ZtArray<ZtPoint>> faces;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            ZtArray<ZtPoint> f;
            f.setSize(4);
            f.items[0] = at(r, s);
            f.items[1] = at(r + 1, s);
            f.items[2] = at(r + 1, s + 1);
            f.items[3] = at(r, s + 1);
            faces.push_back(f);
        }
    return faces;
}

}  // namespace

static void BM_SVD3x3(benchmark::State& state) {
    ZtFloatMatrix A(3, 3);
    const float v[9] = {1.2f, 0.1f, -0.3f, 0.2f, 0.9f, 0.4f, -0.1f, 0.3f, 1.5f};
    for (int i = 0; i < 9; ++i) A.values.items[i] = v[i];
    ZtSVD d;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.compute(A, false, true, true));
        benchmark::DoNotOptimize(d.s.items[0]);
    }
}
BENCHMARK(BM_SVD3x3);

static void BM_TriangulateStar(benchmark::State& state) {
    const ZtArray<ZtPoint> polygon = star(static_cast<int>(state.range(0)));
    ZtArray<ZtArray<int>> tris;
    for (auto _ : state) {
        ZtTriangulatePolygon(polygon, tris);
        benchmark::DoNotOptimize(tris.items);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TriangulateStar)->Arg(6)->Arg(32)->Arg(256)->Complexity();

static void BM_ClosestPointOnPolygon(benchmark::State& state) {
    const ZtArray<ZtPoint> polygon = star(16);
    ZtPoint out;
    float dist;
    int tri[3];
    for (auto _ : state) {
        ZtClosestPointOnPolygon(out, polygon, ZtPoint(0.3f, 0.8f, 0.5f), &dist, tri);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ClosestPointOnPolygon);

static void BM_PlaneSectionOfSphere(benchmark::State& state) {
    const std::vector<ZtArray<ZtPoint>> faces = sphereFaces(16, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZtPlaneSection section(ZtPoint(0, 0, 0.1f), ZtPoint(0.2f, 0.1f, 1));
        for (const ZtArray<ZtPoint>& f : faces) section.splitPolygon(f, nullptr);
        ZtArray<ZtDArray<ZtPoint>> polygons;
        ZtArray<void*> values;
        section.result(polygons, nullptr, values);
        benchmark::DoNotOptimize(polygons.items);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(faces.size()));
}
BENCHMARK(BM_PlaneSectionOfSphere)->Arg(16)->Arg(64)->Arg(1024);

static void BM_ClipPolygonToRect(benchmark::State& state) {
    const ZtArray<ZtPoint> polygon = star(32);
    ZtArray<ZtPoint> out;
    for (auto _ : state) {
        ZtClipPolygonToRect(out, polygon, -0.6f, 0.6f, -0.4f, 0.7f);
        benchmark::DoNotOptimize(out.items);
    }
}
BENCHMARK(BM_ClipPolygonToRect);
