// Reading a whole model file into a body-level model (ZaModel::read from
// memory), the generated humanoid of about 1,000,000 vertices as a
// version-1 file and as a version-2 file, each against tinyobjloader
// reading the same positions and polygons as an OBJ file in the same run
// (bench/BenchRatio.h: alternating order, median CPU times, their ratio).
// For one read of each, the peak resident memory beyond the text it reads
// is measured in a child process of its own (peak_MB, bench::memoryUseOf).
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "bench/BenchRatio.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "tests/model/HumanoidModel.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

const int kSegments = 64;

struct Texts {
    std::string v2, v1, obj;
    long long vertices = 0;  // positions of the version-2 file and of the OBJ file
};

// The OBJ text of the model data's positions and polygons.
std::string objOf(const ZaModelData& md) {
    std::string out;
    std::map<std::string, long long> firstIndex;  // of each vertex set, 1-based
    long long next = 1;
    char line[96];
    for (int i = 0; i < md.vertices.count; ++i) {
        const ZaMDVertices& set = *md.vertices.items[i];
        firstIndex[set.name.isNull() ? "" : set.name.chars()] = next;
        for (int k = 0; k < set.coordinates.count; ++k) {
            const ZtPoint& p = set.coordinates.items[k];
            std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
            out += line;
        }
        next += set.coordinates.count;
    }
    for (int i = 0; i < md.geometries.count; ++i) {
        const ZaMDGeometry& g = *md.geometries.items[i];
        const long long base = firstIndex[g.vertices.isNull() ? "" : g.vertices.chars()] - 1;
        for (int m = 0; m < g.materialGroups.count; ++m) {
            const ZaMDIndexLists& polygons = g.materialGroups.items[m]->polygons;
            for (int k = 0; k < polygons.primitiveCount(); ++k) {
                out += 'f';
                for (int c = 0; c < polygons.primitiveSize(k); ++c)
                    out += ' ' + std::to_string(base + polygons.primitive(k)[c]);
                out += '\n';
            }
        }
    }
    return out;
}

const Texts& texts(int rings) {
    static std::map<int, Texts> made;
    Texts& t = made[rings];
    if (t.v2.empty()) {
        t.v2 = vtest::humanoidModelText(kSegments, rings);
        ZaModelData md;
        ZtISStream in(t.v2.c_str());
        ZaModel model;
        std::ostringstream v1;
        // The corner writer reports each blend effect, which has no
        // version-1 form, on standard output.
        std::ostringstream unwritten;
        std::streambuf* out = std::cout.rdbuf(unwritten.rdbuf());
        const bool ok =
            md.readWithHeader(in, ZtStr(), false) && md.buildModel(model) && model.writeV1(v1);
        std::cout.rdbuf(out);
        if (!ok)
            std::abort();
        t.v1 = v1.str();
        t.obj = objOf(md);
        for (int i = 0; i < md.vertices.count; ++i)
            t.vertices += md.vertices.items[i]->coordinates.count;
    }
    return t;
}

void readModel(const std::string& text) {
    ZtISStream in(text.c_str());
    ZaModel model;
    if (!model.read(in, ZtStr()) || model.polygons.empty())
        std::abort();
    benchmark::DoNotOptimize(model.polygons.size());
}

void readObj(const std::string& text) {
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(text, "") || reader.GetAttrib().vertices.empty())
        std::abort();
    benchmark::DoNotOptimize(reader.GetShapes().size());
}

template <std::string Texts::*Subject>
void readAgainstTinyObjLoader(benchmark::State& state) {
    const Texts& t = texts(static_cast<int>(state.range(0)));
    const std::string& subject = t.*Subject;
    state.counters["vertices"] = static_cast<double>(t.vertices);
    state.counters["file_MB"] = static_cast<double>(subject.size()) / (1024.0 * 1024.0);
    state.counters["obj_file_MB"] = static_cast<double>(t.obj.size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = bench::memoryUseOf([&] { readModel(subject); }).peakMB;
    state.counters["obj_peak_MB"] = bench::memoryUseOf([&] { readObj(t.obj); }).peakMB;
    bench::runAgainstBaseline(
        state, [&] { readModel(subject); }, [&] { readObj(t.obj); });
}

void BM_VersionOneFileAgainstTinyObjLoader(benchmark::State& state) {
    readAgainstTinyObjLoader<&Texts::v1>(state);
}
void BM_VersionTwoFileAgainstTinyObjLoader(benchmark::State& state) {
    readAgainstTinyObjLoader<&Texts::v2>(state);
}

}  // namespace

BENCHMARK(BM_VersionOneFileAgainstTinyObjLoader)
    ->Arg(744)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersionTwoFileAgainstTinyObjLoader)
    ->Arg(744)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
