// Building a body-level model by adding polygons one at a time, and taking
// them out again one at a time through a map indexer, at 100,000 and
// 200,000 triangles with a fitted complexity: both must stay linear. All
// polygons go to one body, the worst case for its element list. The
// baselines do the same copies and deletions on a plain vector, which is
// the floor the model's bookkeeping adds to.
#include "model/ZaModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

ZaPolygon triangle() {
    ZaPolygon p;
    p.bodyId = 1;
    p.materialId = 1;
    ZtDArray<ZaVertex> corners;
    corners.append(ZaVertex(0, 0, 0));
    corners.append(ZaVertex(1, 0, 0));
    corners.append(ZaVertex(1, 1, 0));
    p.setVertices(corners);
    return p;
}

void build(ZaModel& model, int n) {
    model.addReferenceBody();
    model.createBody(1, 0, "body", ZtCoordSystem());
    const ZaPolygon p = triangle();
    for (int i = 0; i < n; ++i)
        model.addPolygon(1, p);
}

void BM_AddPolygons(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ZaModel model;
        build(model, n);
        benchmark::DoNotOptimize(model.polygons.data());
    }
    state.SetComplexityN(n);
}

void BM_AddPolygonsBaseline(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    const ZaPolygon p = triangle();
    for (auto _ : state) {
        std::vector<ZaPolygon*> list;
        for (int i = 0; i < n; ++i)
            list.push_back(new ZaPolygon(p));
        benchmark::DoNotOptimize(list.data());
        for (ZaPolygon* q : list)
            delete q;
    }
    state.SetComplexityN(n);
}

void BM_RemovePolygonsThroughMapIndexer(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ZaModel* model = new ZaModel;
        build(*model, n);
        state.ResumeTiming();
        ZaElementMapIndexer<ZaPolygon> indexer(model->polygons);
        while (model->body(1)->polygons.count() > 0)
            model->removePolygon(1, 0, indexer);
        benchmark::DoNotOptimize(model->polygons.size());
        state.PauseTiming();
        delete model;
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BM_RemovePolygonsBaseline(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    const ZaPolygon p = triangle();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ZaPolygon*> list;
        for (int i = 0; i < n; ++i)
            list.push_back(new ZaPolygon(p));
        state.ResumeTiming();
        while (!list.empty()) {
            delete list.back();
            list.pop_back();
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_AddPolygons)->Arg(100000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddPolygonsBaseline)->Arg(100000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemovePolygonsThroughMapIndexer)->Arg(100000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemovePolygonsBaseline)->Arg(100000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
