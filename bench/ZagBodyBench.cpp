// A drawable body of 100,000 and 200,000 triangles: building its elements
// with their render elements and client arrays (one sort of the vertex
// keys), against copying the same vertices and indices into plain arrays;
// and a frame's vertex effects when a fixed number of vertices move,
// against moving those vertices in a plain loop, so that the vertices
// without effects are seen to cost nothing.
//
// BM_BuildPolygonsPerDoubling: the polygon body built at 100,000, 200,000,
// 400,000 and 800,000 triangles side by side in one run, each round
// building every size once (starting with a different one each round, the
// body of the size before destroyed untimed), beside the plain copy of the
// same sizes into arrays made afresh (the last round's freed untimed).
// Counters: the median time of each (build_<n>k_ms, copy_<n>k_ms), the
// median page faults of a build (build_<n>k_faults),
// what each doubling multiplies the time by (build_x2_<n>k: the
// time at 2n over the time at n; the copy's likewise) and the largest of
// the build's (build_x2_max), which stays near 2 when the build is linear.
#include "bench/BenchLoad.h"
#include "bench/BenchRatio.h"

#include "base/ZtCoordSystem.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A wavy grid of (columns + 1) x (rows + 1) points: 2 x columns x rows
// triangles.
struct Grid {
    int columns, rows;
    std::vector<ZtPoint> points;
    std::vector<unsigned> triangles;  // 3 per triangle

    explicit Grid(int triangleCount) {
        columns = 250;
        rows = triangleCount / (2 * columns);
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c)
                points.emplace_back(static_cast<float>(c), static_cast<float>(r),
                                    0.1f * std::sin(0.3f * static_cast<float>(c + r)));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                unsigned a = index(c, r), b = index(c + 1, r), d = index(c, r + 1),
                         e = index(c + 1, r + 1);
                triangles.insert(triangles.end(), {a, b, e, a, e, d});
            }
    }
    unsigned index(int c, int r) const { return static_cast<unsigned>(r * (columns + 1) + c); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// The body's vertices for the grid's points, with normals.
std::vector<ZagVertex*> addVertices(ZagBody& body, const Grid& grid) {
    std::vector<ZagVertex*> vs;
    vs.reserve(grid.points.size());
    for (const ZtPoint& p : grid.points) {
        auto* v = new ZagVertex(p);
        v->setNormal(ZtPoint(0, 0, 1));
        vs.push_back(v);
    }
    body.appendVertices(vs.data(), static_cast<int>(vs.size()));
    return vs;
}

// One triangle polygon per grid triangle, then the render elements.
std::unique_ptr<ZagBody> polygonBody(const Grid& grid, ZagMaterial* m) {
    auto body = std::make_unique<ZagBody>();
    std::vector<ZagVertex*> vs = addVertices(*body, grid);
    for (size_t t = 0; t < grid.triangles.size(); t += 3) {
        ZagVertex* corners[3] = {vs[grid.triangles[t]], vs[grid.triangles[t + 1]],
                                 vs[grid.triangles[t + 2]]};
        auto* p = new ZagPolygon;
        p->setVertices(corners, 3);
        p->material = m;
        body->addElement(p);
    }
    body->updateRenderElements();
    return body;
}

// One strip per grid row, then the render elements.
std::unique_ptr<ZagBody> stripBody(const Grid& grid, ZagMaterial* m) {
    auto body = std::make_unique<ZagBody>();
    std::vector<ZagVertex*> vs = addVertices(*body, grid);
    for (int r = 0; r < grid.rows; ++r) {
        ZtDArray<ZagVertex*> order;
        for (int c = 0; c <= grid.columns; ++c) {
            order.append(vs[grid.index(c, r + 1)]);
            order.append(vs[grid.index(c, r)]);
        }
        auto* mesh = new ZagTMesh;
        mesh->setVertices(order, ZtDArray<int>());
        mesh->material = m;
        body->addElement(mesh);
    }
    body->updateRenderElements();
    return body;
}

// The baseline: positions, normals and indices copied into plain arrays.
struct PlainArrays {
    std::vector<float> positions, normals;
    std::vector<unsigned> indices;
};

void copyPlain(const Grid& grid, PlainArrays& out) {
    out.positions.assign(3 * grid.points.size(), 0);
    out.normals.assign(3 * grid.points.size(), 0);
    for (size_t i = 0; i < grid.points.size(); ++i) {
        out.positions[3 * i] = grid.points[i].x;
        out.positions[3 * i + 1] = grid.points[i].y;
        out.positions[3 * i + 2] = grid.points[i].z;
        out.normals[3 * i + 2] = 1;
    }
    out.indices = grid.triangles;
}

template <class Build>
void buildAgainstCopy(benchmark::State& state, Build build) {
    Grid grid(static_cast<int>(state.range(0)));
    ZagMaterial material;
    std::unique_ptr<ZagBody> body;
    PlainArrays plain;
    state.counters["triangles"] = grid.triangleCount();
    bench::runAgainstBaseline(
        state, [&] { body.reset(); }, [&] { body = build(grid, &material); },
        [&] {
            copyPlain(grid, plain);
            benchmark::DoNotOptimize(plain.indices.data());
        });
    state.counters["array_slots"] = body ? body->vertexKeyCount() : 0;
}

void BM_BuildPolygonsPerDoubling(benchmark::State& state) {
    const int sizes[] = {100000, 200000, 400000, 800000};
    const int n = sizeof sizes / sizeof sizes[0];
    std::vector<std::unique_ptr<Grid>> grids;
    for (int size : sizes)
        grids.push_back(std::make_unique<Grid>(size));
    ZagMaterial material;
    std::unique_ptr<ZagBody> body;
    std::vector<PlainArrays> plain(n);
    std::vector<std::vector<double>> build(n), copy(n), faults(n);
    int first = 0;
    for (auto _ : state) {
        double round = 0;
        for (int k = 0; k < n; ++k) {
            const int i = (first + k) % n;
            body.reset();
            // The copy, like the build, makes its arrays afresh each round.
            plain[i] = PlainArrays();
            const long faults0 = bench::minorFaults();
            const double t0 = bench::threadSeconds();
            body = polygonBody(*grids[i], &material);
            const double t1 = bench::threadSeconds();
            faults[i].push_back(static_cast<double>(bench::minorFaults() - faults0));
            copyPlain(*grids[i], plain[i]);
            benchmark::DoNotOptimize(plain[i].indices.data());
            const double t2 = bench::threadSeconds();
            build[i].push_back(t1 - t0);
            copy[i].push_back(t2 - t1);
            round += t1 - t0;
        }
        body.reset();
        first = (first + 1) % n;
        state.SetIterationTime(round);
    }
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(sizes[i] / 1000) + "k";
        state.counters["build_" + k + "_ms"] = bench::median(build[i]) * 1e3;
        state.counters["copy_" + k + "_ms"] = bench::median(copy[i]) * 1e3;
        state.counters["build_" + k + "_faults"] = bench::median(faults[i]);
        if (i == 0)
            continue;
        const std::string from = std::to_string(sizes[i - 1] / 1000) + "k";
        const double x2 = bench::median(build[i]) / bench::median(build[i - 1]);
        state.counters["build_x2_" + from] = x2;
        state.counters["copy_x2_" + from] = bench::median(copy[i]) / bench::median(copy[i - 1]);
        worst = std::max(worst, x2);
    }
    state.counters["build_x2_max"] = worst;
    state.counters["load1"] = bench::loadAverage();
}

void BM_BuildPolygonsWithRenderElements(benchmark::State& state) {
    buildAgainstCopy(state, polygonBody);
}

void BM_BuildStripsWithRenderElements(benchmark::State& state) {
    buildAgainstCopy(state, stripBody);
}

// 1,000 vertices of the body flex; the rest have no effects.
void BM_FrameEffects(benchmark::State& state) {
    Grid grid(static_cast<int>(state.range(0)));
    ZagMaterial material;
    std::unique_ptr<ZagBody> body = stripBody(grid, &material);
    const int moving = 1000;
    int step = body->vertices.count / moving;
    for (int i = 0; i < moving; ++i)
        body->vertices.items[i * step]->addEffect(new ZagVertexFlexEffect(0.5f));
    body->rebuildEffectVertices();
    ZtCoordSystem m;
    m.setTranslation(ZtPoint(0.5f, 0, 0));
    std::vector<ZtPoint> bases(static_cast<size_t>(moving)), out(bases.size());
    for (int i = 0; i < moving; ++i)
        bases[static_cast<size_t>(i)] = *body->vertices.items[i * step];
    state.counters["vertices"] = body->vertices.count;
    bench::runAgainstBaseline(
        state, [&] { body->applyVertexEffects(&m); },
        [&] {
            // The same vertices moved half way toward the matrix's frame.
            for (size_t i = 0; i < bases.size(); ++i) {
                ZtPoint p;
                ZtCoordSystem::transformPoint(p, bases[i], m);
                out[i] = bases[i] + (p - bases[i]) * 0.5f;
            }
            benchmark::DoNotOptimize(out.data());
        });
}

}  // namespace

BENCHMARK(BM_BuildPolygonsPerDoubling)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPolygonsWithRenderElements)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Arg(800000)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildStripsWithRenderElements)
    ->Arg(100000)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEffects)
    ->Arg(100000)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
