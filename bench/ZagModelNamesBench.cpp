// How opening, saving and posing a model grow with the records of each
// kind that other records name: for each kind a model of n such records,
// each named by other records, against the same model of n / 2. A name
// looked up in a list once per record made the time grow with the square
// of n (in the editor, 50,000 materials took 32 s to open, 100,000 took
// 231 s); a look-up by map keeps it linear.
//
// The kinds (the benchmark's name after the slash):
// - materials: n MATERIAL sections and one GEOMETRY of n MATERIAL_GROUPs of
//   one triangle, each naming its own material.
// - vertex_sets: n VERTICES sections of three points and n GEOMETRY
//   sections of one body, each naming its own set.
// - bodies: n BODY sections (body i the child of body (i - 1) / 2), each
//   with its own vertex set, whose FLEX names a body other than its
//   parent (a flex2 effect), and GEOMETRY; each body's triangle stands
//   apart from the others.
// - slider_groups: n SLIDER_GROUP sections of one slider, and one vertex
//   set of three points with n BLEND records, one per group.
// - v1_materials: a version-1 file of n materials and n triangles on one
//   body, each of its own material (read into a body-level model and
//   converted into model data, equal corners merged, before the graphic
//   model is built).
// - v1_lights: a version-1 file of n lights and one triangle.
//
// BM_Open: the file opened as the editor opens a model (ZagModel::load:
// read whole into model data, the names a build looks up checked, the
// graphic model built). BM_Read: the file read into a body-level model
// (ZaModel::read). The others start from the graphic models opened from
// the files, and only their own step is timed: BM_Save, the model saved as
// version-2 text into memory (ZagModel::write, a save without its file:
// exported to a body-level model, converted into model data, written);
// BM_Pose and BM_GLResources below.
//
// Each round runs the subject on the model of n records and on the one of
// n / 2, in alternating order, in this process (CPU time of this thread).
// Counters: full_ms and half_ms (medians), doubling = full / half with the
// range over the rounds (doubling_lo, doubling_hi) and the ratio of the
// shortest times (doubling_min); linear growth gives 2. load1 is the load
// average at the end. The allocator keeps freed memory for the next run
// (bench::keepFreedMemory).
//
// The time per record steps up where the records touched outgrow the
// processor's caches, and then stays: on the machine these were written
// on, posing a frame took 140 ns a body at 10,000 bodies, 200-230 at
// 20,000, 250 at 40,000 and 255-265 at 80,000. A doubling that straddles
// that step says how large the caches are, not how the work grows: read
// the doublings past it (/80000, and /40000 where the step lies lower).
#include "base/ZtErrorState.h"
#include "bench/BenchGLWindow.h"
#include "bench/BenchLoad.h"
#include "bench/BenchRatio.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"
#include "model/ZaModel.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class Kind { Materials, VertexSets, Bodies, SliderGroups, V1Materials, V1Lights };

// --- The model texts

const char kV2Header[] = "Zelk Graphic Model File\nv2.00\n";

std::string bodySection(const std::string& name, const std::string& parent,
                        const std::string& translation = "0 0 0") {
    return "BODY {\n  NAME: " + name + "\n  COORDINATE_SYSTEM {\n    TRANSLATION: " + translation +
           "\n    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: " + parent + "\n}\n";
}

const char kTriangleSet[] = "  COORDINATES {\n    0 0 0\n    1 0 0\n    0 1 0\n  }\n";

std::string triangleGroup(const std::string& material) {
    return "  MATERIAL_GROUP {\n    MATERIAL: " + material +
           "\n    POLYGONS {\n      1 2 3\n    }\n  }\n";
}

std::string materialsText(int n) {
    std::string text = kV2Header + bodySection("b", "GLOBAL");
    for (int i = 0; i < n; ++i)
        text += "MATERIAL {\n  NAME: m" + std::to_string(i) + "\n  DIFFUSE: 0.5 0.5 0.5\n}\n";
    text += std::string("VERTICES {\n  NAME: v\n") + kTriangleSet + "}\n";
    text += "GEOMETRY {\n  BODY: b\n  VERTICES: v\n";
    for (int i = 0; i < n; ++i)
        text += triangleGroup("m" + std::to_string(i));
    return text + "}\n";
}

std::string vertexSetsText(int n) {
    std::string text = kV2Header + bodySection("b", "GLOBAL") + "MATERIAL {\n  NAME: m\n}\n";
    for (int i = 0; i < n; ++i)
        text += "VERTICES {\n  NAME: v" + std::to_string(i) + "\n" + kTriangleSet + "}\n";
    for (int i = 0; i < n; ++i)
        text += "GEOMETRY {\n  BODY: b\n  VERTICES: v" + std::to_string(i) + "\n" +
                triangleGroup("m") + "}\n";
    return text;
}

std::string bodiesText(int n) {
    std::string text = kV2Header + std::string("MATERIAL {\n  NAME: m\n}\n");
    for (int i = 0; i < n; ++i) {
        const std::string name = "b" + std::to_string(i);
        // Body i stands at x = 10 i, its triangle apart from every other
        // one: bodies at one place would make the normals be combined
        // across all of them, which is not what is measured here.
        const int parent = (i - 1) / 2;
        text += bodySection(name, i == 0 ? "GLOBAL" : "b" + std::to_string(parent),
                            std::to_string(i == 0 ? 0 : 10 * (i - parent)) + " 0 0");
        // Body i / 4 is the parent of none of bodies 1 to n - 1 other than
        // those of i / 2: a flex2 effect for every body but the first.
        const std::string toward = i < 4 ? "ReferenceSystemZero" : "b" + std::to_string(i / 4);
        text += "VERTICES {\n  NAME: " + name + "_vertices\n" + kTriangleSet +
                "  EFFECTS {\n    FLEX {\n      BODY: " + toward +
                "\n      WEIGHTS {\n        0.5 1\n      }\n    }\n  }\n}\n";
        text += "GEOMETRY {\n  BODY: " + name + "\n  VERTICES: " + name + "_vertices\n" +
                triangleGroup("m") + "}\n";
    }
    return text;
}

std::string sliderGroupsText(int n) {
    std::string text = kV2Header + bodySection("b", "GLOBAL") + "MATERIAL {\n  NAME: m\n}\n";
    for (int i = 0; i < n; ++i)
        text += "SLIDER_GROUP {\n  NAME: g" + std::to_string(i) + "\n  SLIDERS {\n    s\n  }\n}\n";
    text += std::string("VERTICES {\n  NAME: v\n") + kTriangleSet + "  EFFECTS {\n";
    for (int i = 0; i < n; ++i)
        text += "    BLEND {\n      SLIDER_GROUP: g" + std::to_string(i) +
                "\n      SLIDER_NAME: s\n      VECTORS {\n        0 0.1 0 " +
                std::to_string(1 + i % 3) + "\n      }\n    }\n";
    text += "  }\n}\nGEOMETRY {\n  BODY: b\n  VERTICES: v\n" + triangleGroup("m") + "}\n";
    return text;
}

const char kV1Header[] = "Zelk Graphic Model File\nv1.30\n";
const char kV1Body[] = "X\nb\n1\nReferenceSystemZero\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n";
const char kV1Triangle[] = "0 0 0 -1\n1 0 0 -1\n0 1 0 -1\n";

std::string v1MaterialsText(int n) {
    std::string text = std::string(kV1Header) + kV1Body;
    for (int i = 1; i <= n; ++i)
        text += "M " + std::to_string(i) + " m" + std::to_string(i) + "\n3 0.5 0.5 0.5\n0\n";
    for (int i = 1; i <= n; ++i)
        text += "F 1 " + std::to_string(i) + " 3\n" + kV1Triangle;
    return text;
}

std::string v1LightsText(int n) {
    std::string text = std::string(kV1Header) + kV1Body + "M 1 m\n3 0.5 0.5 0.5\n0\n";
    for (int i = 1; i <= n; ++i)
        text += "I " + std::to_string(i) + " 1\n101 1 1 1\n102 0 0 1 0\n0\n";
    return text + "F 1 1 3\n" + kV1Triangle;
}

std::string modelText(Kind kind, int n) {
    switch (kind) {
    case Kind::Materials: return materialsText(n);
    case Kind::VertexSets: return vertexSetsText(n);
    case Kind::Bodies: return bodiesText(n);
    case Kind::SliderGroups: return sliderGroupsText(n);
    case Kind::V1Materials: return v1MaterialsText(n);
    case Kind::V1Lights: return v1LightsText(n);
    }
    return std::string();
}

// --- Files and subjects

// The files of n and n / 2 records of a kind in a private temporary
// directory that goes at the end.
struct KindFiles {
    std::string dir, full, half;
    KindFiles(Kind kind, int n) {
        char pattern[] = "/tmp/varko-names-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        full = dir + "/full.mdl";
        half = dir + "/half.mdl";
        writeFile(full, modelText(kind, n));
        writeFile(half, modelText(kind, n / 2));
    }
    ~KindFiles() {
        std::remove(full.c_str());
        std::remove(half.c_str());
        rmdir(dir.c_str());
    }
    static void writeFile(const std::string& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
            std::abort();
    }
};

// Each run reuses the memory the one before gave back, whichever size ran
// before: fresh pages faulted in for one and not for the other weighed more
// than the work compared.
const bool heapKept = (bench::keepFreedMemory(), true);

bool failed() {
    const bool error = ZtGlobalErrorState.isError();
    ZtGlobalErrorState.clear();
    return error;
}

// The counters of the times of the full and the half size (rounds of
// bench::runRounds), or an error when ok is false.
void reportDoubling(benchmark::State& state, const std::vector<std::vector<double>>& t, bool ok) {
    if (!ok) {
        state.SkipWithError("a subject failed");
        return;
    }
    state.counters["full_ms"] = bench::median(t[0]) * 1e3;
    state.counters["half_ms"] = bench::median(t[1]) * 1e3;
    bench::ratioCounters(state, "doubling", t[0], t[1]);
    state.counters["load1"] = bench::loadAverage();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Runs subject(full) and subject(half) in rounds and reports the doubling;
// subject returns false after a failure.
template <class Input, class Subject>
void runDoubling(benchmark::State& state, Input& full, Input& half, Subject subject) {
    bool ok = true;
    const std::vector<std::vector<double>> t = bench::runRounds(
        state,
        {{"full", [&] { ok = subject(full) && ok; }}, {"half", [&] { ok = subject(half) && ok; }}});
    reportDoubling(state, t, ok);
}

// runDoubling on the paths of the two files.
template <class Subject>
void runOnFiles(benchmark::State& state, Kind kind, Subject subject) {
    const KindFiles files(kind, static_cast<int>(state.range(0)));
    runDoubling(state, files.full, files.half, subject);
}

// runDoubling on the models opened from the two files before the clock
// starts.
template <class Subject>
void runOnOpened(benchmark::State& state, Kind kind, Subject subject) {
    const KindFiles files(kind, static_cast<int>(state.range(0)));
    ZagModel full, half;
    full.load(files.full.c_str());
    half.load(files.half.c_str());
    if (failed()) {
        state.SkipWithError("a model was refused");
        return;
    }
    runDoubling(state, full, half, [&](ZagModel& model) { return subject(model) && !failed(); });
}

void BM_Open(benchmark::State& state, Kind kind) {
    runOnFiles(state, kind, [](const std::string& path) {
        ZagModel model;
        model.load(path.c_str());
        return !failed() && model.body(1);
    });
}

void BM_Read(benchmark::State& state, Kind kind) {
    runOnFiles(state, kind, [](const std::string& path) {
        ZaModel model;
        return model.read(path.c_str()) && !failed() && model.body(1);
    });
}

void BM_Save(benchmark::State& state, Kind kind) {
    runOnOpened(state, kind, [](ZagModel& model) {
        std::ostringstream text;
        return model.write(text);
    });
}

// Every body's vertex effects applied, as each frame of the 3-D view
// applies them (ZagBody::applyVertexEffects on every body of the opened
// model), for kPoseFrames frames: one frame takes a few milliseconds.
// Each run opens its model in a child forked for it and poses it there,
// so that the models of both sizes stand in the same heap: opened one
// after the other in this process, the second sits in the holes that
// reading the first one left, and its time per body came out a quarter
// higher or lower than the other's, whichever size came second.
const int kPoseFrames = 8;

// The seconds of CPU time the child took to pose the model of the file;
// -1 when the model could not be opened.
double poseInChild(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        ZagModel model;
        model.load(path.c_str());
        double seconds = -1;
        if (!failed()) {
            const double t0 = bench::threadSeconds();
            for (int frame = 0; frame < kPoseFrames; ++frame)
                for (int i = 0; i < model.bodies.count; ++i)
                    if (ZagBody* b = model.bodies.items[i])
                        b->applyVertexEffects(nullptr);
            seconds = bench::threadSeconds() - t0;
        }
        const bool told = write(fds[1], &seconds, sizeof seconds) == sizeof seconds;
        _exit(told ? 0 : 1);
    }
    close(fds[1]);
    double seconds = -1;
    if (pid < 0 || read(fds[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    close(fds[0]);
    return seconds;
}

void BM_Pose(benchmark::State& state, Kind kind) {
    const KindFiles files(kind, static_cast<int>(state.range(0)));
    double full = 0, half = 0;
    const std::vector<std::vector<double>> t = bench::runRounds(
        state, {{"full", [&] { full = poseInChild(files.full); }, [&] { return full; }},
                {"half", [&] { half = poseInChild(files.half); }, [&] { return half; }}});
    bool ok = true;
    for (const std::vector<double>& times : t)
        for (double seconds : times)
            ok = ok && seconds >= 0;
    reportDoubling(state, t, ok);
}

// The GL resources of the opened model made and given back, as the 3-D
// view makes them when a model comes (ZagModel::makeGLResources, then
// freeGLResources), in the context of a window on $DISPLAY made once for
// every run. Skipped without a display. The materials' display lists are
// made by Mesa's glEndList, whose time grows faster than their number (its
// store of small lists is searched for room per list).
void BM_GLResources(benchmark::State& state, Kind kind) {
    static const bench::GLWindow window(64, 64);
    if (!window.ok()) {
        state.SkipWithError("no GL window on $DISPLAY");
        return;
    }
    runOnOpened(state, kind, [](ZagModel& model) {
        model.makeGLResources();
        model.freeGLResources();
        glFinish();
        return true;
    });
}

}  // namespace

#define VARKO_NAMES_BENCH(function, name, kind) \
    BENCHMARK_CAPTURE(function, name, kind)     \
        ->Arg(10000)                            \
        ->Arg(20000)                            \
        ->Arg(40000)                            \
        ->Arg(80000)                            \
        ->Iterations(5)                         \
        ->UseManualTime()                       \
        ->Unit(benchmark::kMillisecond)

VARKO_NAMES_BENCH(BM_Open, materials, Kind::Materials);
VARKO_NAMES_BENCH(BM_Open, vertex_sets, Kind::VertexSets);
VARKO_NAMES_BENCH(BM_Open, bodies, Kind::Bodies);
VARKO_NAMES_BENCH(BM_Open, slider_groups, Kind::SliderGroups);
VARKO_NAMES_BENCH(BM_Open, v1_materials, Kind::V1Materials);
VARKO_NAMES_BENCH(BM_Open, v1_lights, Kind::V1Lights);
VARKO_NAMES_BENCH(BM_Read, materials, Kind::Materials);
VARKO_NAMES_BENCH(BM_Read, vertex_sets, Kind::VertexSets);
VARKO_NAMES_BENCH(BM_Read, bodies, Kind::Bodies);
VARKO_NAMES_BENCH(BM_Read, slider_groups, Kind::SliderGroups);
VARKO_NAMES_BENCH(BM_Read, v1_materials, Kind::V1Materials);
VARKO_NAMES_BENCH(BM_Read, v1_lights, Kind::V1Lights);
VARKO_NAMES_BENCH(BM_Save, materials, Kind::Materials);
VARKO_NAMES_BENCH(BM_Save, bodies, Kind::Bodies);
VARKO_NAMES_BENCH(BM_Save, slider_groups, Kind::SliderGroups);
VARKO_NAMES_BENCH(BM_Save, v1_materials, Kind::V1Materials);
VARKO_NAMES_BENCH(BM_Pose, bodies, Kind::Bodies);
VARKO_NAMES_BENCH(BM_GLResources, materials, Kind::Materials);
