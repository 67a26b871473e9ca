// Loading a whole model, side by side in one run: the generated humanoid of
// about 1,000,000 vertices and 1,000,000 quads (2,000,000 triangles) as a
// version-2 model file, read by path into model data, built into a
// body-level model and loaded into a graphic model (no GL context: the
// bodies, vertices, elements and normals), against the same mesh as an OBJ file read by
// tinyobjloader and by Assimp, and against `wc -l` counting the lines of
// our file. All read their file from the page cache.
//
// Each iteration runs every subject once, each time starting with another
// (bench/BenchRatio.h); times are CPU time: the reading thread's for the
// readers, the child's user and system time for `wc -l`. The allocator
// keeps freed memory, so that no figure depends on which block sizes the
// system maps afresh for each run. For one run of each subject the peak
// resident memory beyond what was resident before is measured in a child
// process (for `wc -l`: its whole resident peak).
//
// The OBJ file holds what an OBJ file can of the model: the points, the
// texture coordinates of the textured body, every polygon (quads, with
// their texture coordinates where the model has them), the triangle strips
// as triangles and the lines; one group per body. Each OBJ reader runs as
// its users get it by default: tinyobjloader's ObjReader triangulates,
// Assimp reads without post-processing.
#include "base/ZtErrorState.h"
#include "bench/BenchRatio.h"
#include "bench/HumanoidObj.h"
#include "drawing/ZagModel.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "tests/model/HumanoidModel.h"

#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>
#include <assimp/Importer.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const bool heapKept = (bench::keepFreedMemory(), true);

const int kSegments = 64;
const int kRings = 744;  // 21 bodies x 64 x 744 = 999,936 vertices

bool writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The model and OBJ files in a private temporary directory, removed at exit.
struct Files {
    std::string dir, model, obj;
    Files() {
        char pattern[] = "/tmp/varko-load-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        model = dir + "/humanoid.mdl";
        obj = dir + "/humanoid.obj";
        const std::string text = vtest::humanoidModelText(kSegments, kRings);
        ZaModelData md;
        if (!writeText(model, text) || !md.readFile(model.c_str(), false) ||
            !writeText(obj, bench::objTextOf(md)))
            std::abort();
    }
    ~Files() {
        std::remove(model.c_str());
        std::remove(obj.c_str());
        rmdir(dir.c_str());
    }
};

const Files& files() {
    static Files f;
    return f;
}

int readModelData() {
    ZaModelData md;
    if (!md.readFile(files().model.c_str(), false))
        std::abort();
    return md.vertices.count;
}

int readModel() {
    ZaModel model;
    if (!model.read(files().model.c_str()))
        std::abort();
    return model.numBodies();
}

int loadGraphicModel() {
    ZagModel model;
    model.load(files().model.c_str());
    // The humanoid's texture file is missing: a warning, not an error.
    if (ZtGlobalErrorState.isError() || model.isEmpty())
        std::abort();
    ZtGlobalErrorState.clear();
    return model.bodyCount;
}

size_t readTinyObj() {
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(files().obj))
        std::abort();
    return reader.GetAttrib().vertices.size();
}

unsigned readAssimp() {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(files().obj, 0);
    if (!scene)
        std::abort();
    return scene->mNumMeshes;
}

// `wc -l` over a file, its output to /dev/null: its CPU time and resident
// peak through the child's resource use. On exec the kernel carries the
// resident peak of the process that forked over into the child's, so wc is
// started by a small helper forked before the model texts exist; the peak
// reported is then at most the helper's size at its start, a few MB, or
// wc's own.
struct ChildUse {
    double seconds = 0;
    long peakKb = 0;
};

class LineCounter {
public:
    LineCounter() {
        int ask[2], tell[2];
        if (pipe(ask) != 0 || pipe(tell) != 0)
            std::abort();
        helper_ = fork();
        if (helper_ == 0) {
            close(ask[1]);
            close(tell[0]);
            serve(ask[0], tell[1]);
            _exit(0);
        }
        close(ask[0]);
        close(tell[1]);
        ask_ = ask[1];
        tell_ = tell[0];
    }
    ~LineCounter() {
        close(ask_);
        close(tell_);
        waitpid(helper_, nullptr, 0);
    }
    ChildUse count(const std::string& path) {
        char name[4096] = {};
        path.copy(name, sizeof name - 1);
        ChildUse use;
        if (write(ask_, name, sizeof name) != static_cast<ssize_t>(sizeof name) ||
            read(tell_, &use, sizeof use) != static_cast<ssize_t>(sizeof use) || use.seconds < 0)
            std::abort();
        return use;
    }

private:
    static void serve(int ask, int tell) {
        char name[4096];
        while (read(ask, name, sizeof name) == static_cast<ssize_t>(sizeof name)) {
            ChildUse use;
            use.seconds = -1;
            const pid_t pid = fork();
            if (pid == 0) {
                const int null = open("/dev/null", O_WRONLY);
                if (null >= 0)
                    dup2(null, 1);
                char wc[] = "wc", lines[] = "-l";
                char* argv[] = {wc, lines, name, nullptr};
                execvp("wc", argv);
                _exit(127);
            }
            int status = 0;
            struct rusage u;
            if (pid > 0 && wait4(pid, &status, 0, &u) == pid && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0) {
                use.seconds = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                              1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
                use.peakKb = u.ru_maxrss;
            }
            if (write(tell, &use, sizeof use) != static_cast<ssize_t>(sizeof use))
                return;
        }
    }

    pid_t helper_ = -1;
    int ask_ = -1, tell_ = -1;
};

LineCounter lineCounter;

void BM_ModelLoad(benchmark::State& state) {
    files();
    ChildUse wc;
    bench::runSideBySide(
        state,
        {{"ours_model_data", [] { benchmark::DoNotOptimize(readModelData()); }},
         {"ours_model", [] { benchmark::DoNotOptimize(readModel()); }},
         {"ours_graphic_model", [] { benchmark::DoNotOptimize(loadGraphicModel()); }},
         {"tinyobjloader", [] { benchmark::DoNotOptimize(readTinyObj()); }},
         {"assimp", [] { benchmark::DoNotOptimize(readAssimp()); }},
         {"wc", [&] { wc = lineCounter.count(files().model); }, [&] { return wc.seconds; }}});
    // ratio_<subject>: our read into model data against it.
    state.counters["wc_peak_MB"] = static_cast<double>(wc.peakKb) / 1024.0;
    const std::pair<const char*, int (*)()> ours[] = {{"ours_model_data", readModelData},
                                                      {"ours_model", readModel},
                                                      {"ours_graphic_model", loadGraphicModel}};
    for (const auto& subject : ours)
        state.counters[std::string(subject.first) + "_peak_MB"] =
            bench::memoryUseOf(subject.second).peakMB;
    state.counters["tinyobjloader_peak_MB"] = bench::memoryUseOf(readTinyObj).peakMB;
    state.counters["assimp_peak_MB"] = bench::memoryUseOf(readAssimp).peakMB;
}

}  // namespace

BENCHMARK(BM_ModelLoad)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
