// Building a body-level model by adding triangles one at a time, and taking
// them out again one at a time through a map indexer: each against a
// baseline, and twice the triangles against once (the ratio is 2 when the
// work is linear). All triangles go to one body, the worst case for its
// element list. The baselines do the same copies on a plain vector, and
// delete the same triangles by clearing a model: the floor the model's
// bookkeeping adds to. Times are the thread's CPU time (bench/BenchRatio.h).
//
// Memory freed by one run stays with the process for the next (mallopt
// below): otherwise every run pays again for the first touch of fresh pages,
// which on a virtual machine costs microseconds a page and swamps the work
// measured, subject and baseline alike.
#include "bench/BenchRatio.h"
#include "model/ZaModel.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <vector>

namespace {

const bool kKeepFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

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

std::unique_ptr<ZaModel> built(int n) {
    auto model = std::make_unique<ZaModel>();
    model->addReferenceBody();
    model->createBody(1, 0, "body", ZtCoordSystem());
    const ZaPolygon p = triangle();
    for (int i = 0; i < n; ++i)
        model->addPolygon(1, p);
    return model;
}

void removeAll(ZaModel& model) {
    ZaElementMapIndexer<ZaPolygon> indexer(model.polygons);
    while (model.body(1)->polygons.count() > 0)
        model.removePolygon(1, 0, indexer);
    if (!model.polygons.empty())
        std::abort();
}

// Each iteration times a and b once, each after its own untimed
// preparation, in alternating order; reports the medians and their ratio.
template <class PrepareA, class A, class PrepareB, class B>
void runPair(benchmark::State& state, PrepareA prepareA, A a, PrepareB prepareB, B b) {
    std::vector<double> ta, tb;
    bool aFirst = false;
    for (auto _ : state) {
        aFirst = !aFirst;
        double sa = 0, sb = 0;
        for (int pass = 0; pass < 2; ++pass) {
            if ((pass == 0) == aFirst) {
                prepareA();
                const double t0 = bench::threadSeconds();
                a();
                sa = bench::threadSeconds() - t0;
            } else {
                prepareB();
                const double t0 = bench::threadSeconds();
                b();
                sb = bench::threadSeconds() - t0;
            }
        }
        ta.push_back(sa);
        tb.push_back(sb);
        state.SetIterationTime(sa);
    }
    const double ma = bench::median(ta), mb = bench::median(tb);
    state.counters["subject_ms"] = ma * 1e3;
    state.counters["baseline_ms"] = mb * 1e3;
    state.counters["ratio"] = mb > 0 ? ma / mb : 0;
}

void BM_AddVsBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const ZaPolygon p = triangle();
    runPair(
        state, [] {}, [&] { benchmark::DoNotOptimize(built(n).get()); }, [] {},
        [&] {
            std::vector<ZaPolygon*> list;
            for (int i = 0; i < n; ++i)
                list.push_back(new ZaPolygon(p));
            benchmark::DoNotOptimize(list.data());
            for (ZaPolygon* q : list)
                delete q;
        });
}

void BM_AddTwiceVsOnce(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    runPair(
        state, [] {}, [&] { benchmark::DoNotOptimize(built(2 * n).get()); }, [] {},
        [&] { benchmark::DoNotOptimize(built(n).get()); });
}

void BM_RemoveVsBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<ZaModel> a, b;
    runPair(
        state, [&] { a = built(n); }, [&] { removeAll(*a); }, [&] { b = built(n); },
        [&] { b->clear(); });
}

void BM_RemoveTwiceVsOnce(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<ZaModel> a, b;
    runPair(
        state, [&] { a = built(2 * n); }, [&] { removeAll(*a); }, [&] { b = built(n); },
        [&] { removeAll(*b); });
}

}  // namespace

BENCHMARK(BM_AddVsBaseline)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddTwiceVsOnce)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveVsBaseline)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveTwiceVsOnce)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
