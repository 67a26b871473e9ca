// How the editor's model open grows with the bones of a model: one body
// whose one GEOMETRY holds a BONES block of n bones ("0 0 0 0 0 1", 18
// bytes a line), opened as the editor opens a model (ZagModel::load: the
// file read whole into model data, then built into the graphic model, a
// prism of arrays per bone). Every open runs in a process of its own,
// forked from this one, which opens nothing itself.
//
// BM_BonesOpen: the first open of the process, as the editor's open of the
// model named on its command line: its time is mostly the fresh pages its
// memory faults in (about 2.2 KB a bone).
// BM_BonesReopen: an open after the process opened the same file and let
// the model go, as the editor's File > Open Model after an earlier model:
// the allocator then holds the heap and mappings the first open left. The
// bone array grown one bone at a time was moved whole again and again
// there (about 50 s for 500,000 bones where the first open took 20 s).
//
// Each round opens the file of n bones and the file of n / 2, in
// alternating order. Counters: the median CPU times of the timed open's
// thread (full_ms, half_ms), doubling = full / half with its range over the
// rounds (doubling_lo, doubling_hi) and the ratio of the shortest times
// (doubling_min), and the peak resident memory of the first open of n bones
// beyond what was resident before (full_peak_MB), also per byte of the
// file (full_peak_per_byte). Linear growth gives a doubling of 2: the build
// once grew the bone array one bone at a time, copying it whole for each,
// and each bone's arrays one value at a time. The allocator is the one
// users get.
//
// BM_BoneSides: the bone options' change of a model of n bones from 4
// sides to 8 (Options > Bones..., Sides Number 8), in a process of its own
// each, as the editor makes it (ZagBoneReshape: each new prism made beside
// its bone, memory refused part way taken back) against the rebuild in
// place it replaced (ZagModel::setBoneSides and rebuildBones). Counters:
// the median CPU times (reshape_ms, in_place_ms), their ratio with its
// range (ratio, ratio_lo, ratio_hi) and the peak resident memory the
// change added (reshape_peak_MB, in_place_peak_MB).
#include "base/ZtErrorState.h"
#include "bench/BenchRatio.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBone.h"
#include "drawing/ZagBoneReshape.h"
#include "drawing/ZagModel.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string bonesText(int bones) {
    std::string text =
        "Zelk Graphic Model File\nv2.00\n"
        "BODY {\n  NAME: b\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n"
        "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n"
        "MATERIAL {\n  NAME: skin\n  DIFFUSE: 0.5 0.5 0.5\n}\n"
        "GEOMETRY {\n  BODY: b\n  MATERIAL_GROUP {\n    MATERIAL: skin\n    BONES {\n";
    const std::string line = "      0 0 0 0 0 1\n";
    text.reserve(text.size() + static_cast<size_t>(bones) * line.size() + 32);
    for (int i = 0; i < bones; ++i)
        text += line;
    return text + "    }\n  }\n}\n";
}

// The files of n and n / 2 bones in a private temporary directory that goes
// at the end.
struct BonesFiles {
    std::string dir, full, half;
    explicit BonesFiles(int bones) {
        char pattern[] = "/tmp/varko-bones-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        full = dir + "/full.mdl";
        half = dir + "/half.mdl";
        writeFile(full, bones);
        writeFile(half, bones / 2);
    }
    ~BonesFiles() {
        std::remove(full.c_str());
        std::remove(half.c_str());
        rmdir(dir.c_str());
    }
    static void writeFile(const std::string& path, int bones) {
        const std::string text = bonesText(bones);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
            std::abort();
    }
};

// What one open in a process of its own cost: the opening thread's CPU
// time in seconds (0 when the open failed) and the peak resident memory
// beyond what was resident before the first open.
struct OwnProcessOpen {
    double seconds = 0;
    double peakMB = 0;
};

bool openModel(const std::string& path, int bones) {
    ZagModel model;
    model.load(path.c_str());
    const ZagBody* b = model.bodyByName("b");
    return !ZtGlobalErrorState.isError() && b && b->bones.count == bones;
}

// What work measures, in a forked process of its own (nothing when the
// fork or the pipe failed).
OwnProcessOpen inOwnProcess(const std::function<OwnProcessOpen()>& work) {
    OwnProcessOpen result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const OwnProcessOpen child = work();
        const bool written =
            write(fds[1], &child, sizeof child) == static_cast<ssize_t>(sizeof child);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0 || read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
        result = OwnProcessOpen();
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return result;
}

// The peak resident memory starts again from the current size.
void restartPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// One open timed in a process of its own; with reopen, after an untimed
// open of the same file whose model is gone again.
OwnProcessOpen openInOwnProcess(const std::string& path, int bones, bool reopen) {
    return inOwnProcess([&] {
        restartPeak();
        const long long before = bench::statusKb("VmRSS:");
        bool ok = !reopen || openModel(path, bones);
        OwnProcessOpen child;
        child.peakMB = static_cast<double>(bench::statusKb("VmHWM:") - before) / 1024.0;
        const double t0 = bench::threadSeconds();
        ok = ok && openModel(path, bones);
        if (ok)
            child.seconds = bench::threadSeconds() - t0;
        if (!reopen)
            child.peakMB = static_cast<double>(bench::statusKb("VmHWM:") - before) / 1024.0;
        return child;
    });
}

void runDoubling(benchmark::State& state, bool reopen) {
    const int bones = static_cast<int>(state.range(0));
    const BonesFiles files(bones);
    OwnProcessOpen full, half;
    std::vector<double> peaks;
    const std::vector<std::vector<double>> t = bench::runRounds(
        state, {{"full",
                 [&] {
                     full = openInOwnProcess(files.full, bones, reopen);
                     peaks.push_back(full.peakMB);
                 },
                 [&] { return full.seconds; }},
                {"half", [&] { half = openInOwnProcess(files.half, bones / 2, reopen); },
                 [&] { return half.seconds; }}});
    for (const std::vector<double>& times : t)
        for (double seconds : times)
            if (seconds <= 0) {
                state.SkipWithError("an open failed");
                return;
            }
    state.counters["full_ms"] = bench::median(t[0]) * 1e3;
    state.counters["half_ms"] = bench::median(t[1]) * 1e3;
    bench::ratioCounters(state, "doubling", t[0], t[1]);
    const double peak = bench::median(peaks);
    state.counters["full_peak_MB"] = peak;
    struct stat st;
    if (stat(files.full.c_str(), &st) == 0 && st.st_size > 0)
        state.counters["full_peak_per_byte"] = peak * 1024 * 1024 / static_cast<double>(st.st_size);
    state.SetItemsProcessed(state.iterations() * bones);
}

// The change of sides of the model at path in a process of its own: its
// thread's CPU time (0 when the load failed) and the peak resident memory
// it added.
OwnProcessOpen changeSidesInOwnProcess(const std::string& path, int bones, bool reshape) {
    return inOwnProcess([&] {
        ZagModel model;
        model.load(path.c_str());
        const ZagBody* b = model.bodyByName("b");
        OwnProcessOpen child;
        if (ZtGlobalErrorState.isError() || !b || b->bones.count != bones)
            return child;
        restartPeak();
        const long long before = bench::statusKb("VmRSS:");
        const double t0 = bench::threadSeconds();
        if (reshape) {
            ZagBoneReshape(model).apply(8, ZagBoneRadius);
        } else {
            model.setBoneSides(8);
            model.rebuildBones();
        }
        child.seconds = bench::threadSeconds() - t0;
        child.peakMB = static_cast<double>(bench::statusKb("VmHWM:") - before) / 1024.0;
        return child;
    });
}

void BM_BoneSides(benchmark::State& state) {
    const int bones = static_cast<int>(state.range(0));
    const BonesFiles files(bones);
    OwnProcessOpen reshaped, inPlace;
    std::vector<double> reshapedPeaks, inPlacePeaks;
    const std::vector<std::vector<double>> t =
        bench::runRounds(state, {{"reshape",
                                  [&] {
                                      reshaped = changeSidesInOwnProcess(files.full, bones, true);
                                      reshapedPeaks.push_back(reshaped.peakMB);
                                  },
                                  [&] { return reshaped.seconds; }},
                                 {"in place",
                                  [&] {
                                      inPlace = changeSidesInOwnProcess(files.full, bones, false);
                                      inPlacePeaks.push_back(inPlace.peakMB);
                                  },
                                  [&] { return inPlace.seconds; }}});
    for (const std::vector<double>& times : t)
        for (double seconds : times)
            if (seconds <= 0) {
                state.SkipWithError("a load failed");
                return;
            }
    state.counters["reshape_ms"] = bench::median(t[0]) * 1e3;
    state.counters["in_place_ms"] = bench::median(t[1]) * 1e3;
    bench::ratioCounters(state, "ratio", t[0], t[1]);
    state.counters["reshape_peak_MB"] = bench::median(reshapedPeaks);
    state.counters["in_place_peak_MB"] = bench::median(inPlacePeaks);
    state.SetItemsProcessed(state.iterations() * bones);
}

void BM_BonesOpen(benchmark::State& state) { runDoubling(state, false); }
void BM_BonesReopen(benchmark::State& state) { runDoubling(state, true); }

}  // namespace

BENCHMARK(BM_BonesOpen)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoneSides)
    ->Arg(100000)
    ->Arg(500000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BonesReopen)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
