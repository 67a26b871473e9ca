// Flexing a model whose bodies meet at seams, against a baseline, and twice
// the corners against once (the ratio is about 2 when the work grows
// linearly with the corners, a little more for the sorts). The model is a
// chain of 20 bodies along Z, each a tube of 64 segments and `rings` rings
// of quads with four corners of its own each; the last ring of a body lies
// on the first ring of the next, so a 64th of the rings are seams. The
// baseline walks the same corners, takes each into the world by its body's
// matrix and sorts the positions: the least a search for coinciding corners
// by sorting costs. Spreading weights (one ring per call over every body)
// is timed the same way. Times are the thread's CPU time (bench/BenchRatio.h).
#include "base/ZtMathConstants.h"
#include "bench/BenchRatio.h"
#include "model/ZaFlex.h"
#include "model/ZaModel.h"
#include "model/ZaModelUtil.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const bool kKeepFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

const int kBodies = 20;
const int kSegments = 64;

std::unique_ptr<ZaModel> sleeve(int rings) {
    auto model = std::make_unique<ZaModel>();
    model->addReferenceBody();
    const float length = static_cast<float>(rings - 1);
    for (int b = 1; b <= kBodies; ++b) {
        ZtCoordSystem local;
        local.setTranslation(ZtPoint(0, 0, b == 1 ? 0 : length));
        model->createBody(b, b - 1, "segment", local);
        auto at = [](int s, int r) {
            float a = ZtTwoPi * static_cast<float>(s % kSegments) / kSegments;
            return ZtPoint(5 * std::cos(a), 5 * std::sin(a), static_cast<float>(r));
        };
        for (int r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                ZaPolygon p;
                p.bodyId = b;
                ZtDArray<ZaVertex> v;
                for (ZtPoint c : {at(s, r), at(s + 1, r), at(s + 1, r + 1), at(s, r + 1)})
                    v.append(ZaVertex(c));
                p.setVertices(v);
                model->addPolygon(b, p);
            }
        // The seam ring flexes toward the parent: what spreading starts from.
        if (b > 1)
            for (ZaPolygon* p : model->body(b)->polygons)
                for (int k = 0; k < 2; ++k)
                    if (p->vertices.items[k].z == 0)
                        p->vertices.items[k].addEffect(new ZaVertexFlexEffect(0.5f));
    }
    model->linkBodies();
    return model;
}

double sortedWorldCorners(const ZaModel& model) {
    std::vector<std::vector<ZtDArray<ZaVertex>*>> corners = ZaCornerArraysByBody(model);
    std::vector<ZtPoint> world;
    for (size_t id = 0; id < corners.size(); ++id) {
        if (corners[id].empty())
            continue;
        ZtCoordSystem m;
        ZaRestGlobalTransform(m, *model.body(static_cast<int>(id)));
        for (ZtDArray<ZaVertex>* a : corners[id])
            for (int i = 0; i < a->count; ++i) {
                ZtPoint p;
                ZtCoordSystem::transformPoint(p, a->items[i], m);
                world.push_back(p);
            }
    }
    std::sort(world.begin(), world.end(), [](const ZtPoint& a, const ZtPoint& b) {
        return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.z < b.z);
    });
    return world.empty() ? 0 : world.front().x + world.back().z;
}

void flex(ZaModel& model) {
    if (!ZaFlexVertices(model, model.body(0), ZtList<int>(), 0.001f))
        std::abort();
}

void BM_FlexVsSortedCorners(benchmark::State& state) {
    auto model = sleeve(static_cast<int>(state.range(0)));
    state.counters["corners"] = 4.0 * kBodies * kSegments * static_cast<double>(state.range(0) - 1);
    bench::runAgainstBaseline(
        state, [&] { flex(*model); },
        [&] { benchmark::DoNotOptimize(sortedWorldCorners(*model)); });
}

void BM_FlexTwiceVsOnce(benchmark::State& state) {
    int rings = static_cast<int>(state.range(0));
    auto once = sleeve(rings);
    auto twice = sleeve(2 * rings - 1);
    bench::runAgainstBaseline(
        state, [&] { flex(*twice); }, [&] { flex(*once); });
}

void BM_SpreadVsSortedCorners(benchmark::State& state) {
    auto model = sleeve(static_cast<int>(state.range(0)));
    std::unique_ptr<ZaModel> fresh;
    bench::runAgainstBaseline(
        state, [&] { fresh = sleeve(static_cast<int>(state.range(0))); },
        [&] {
            if (!fresh->propagateFlexWeights(ZtList<int>(), 0.001f))
                std::abort();
        },
        [&] { benchmark::DoNotOptimize(sortedWorldCorners(*model)); });
}

}  // namespace

BENCHMARK(BM_FlexVsSortedCorners)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexTwiceVsOnce)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpreadVsSortedCorners)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);
