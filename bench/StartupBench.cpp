// Start-up of the editor to its first complete paint, with the example
// files and without files, side by side with a plain Motif program that
// opens a main window with a list of the same rows (bench/startup/). Each
// round starts both programs (in alternating order) on the display of
// $DISPLAY (e.g. through scripts/with-xvfb.sh) and measures the wall time
// from the start until the program answers the test hook's signal with a
// dump showing all its rows: the answer comes from the event loop, after
// the window was shown and the files loaded. The programs are then killed.
// Counters: varko_ms and plain_ms (medians) and ratio_plain (varko over
// plain); skipped without a display or without the programs.
#include "bench/BenchRatio.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string buildDir() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));  // <build>/bench
    return path.substr(0, path.rfind('/'));
}

std::string sourceDir() {
    // The build tree lies in <source>/build/<name>.
    const std::string build = buildDir();
    const std::string parent = build.substr(0, build.rfind('/'));
    return parent.substr(0, parent.rfind('/'));
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool catchesSignal(int pid) {
    const std::string status = readText("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("SigCgt:");
    return at != std::string::npos &&
           ((std::strtoull(status.c_str() + at + 7, nullptr, 16) >> (SIGUSR1 - 1)) & 1);
}

int countLines(const std::string& text, const char* prefix) {
    int n = 0;
    for (size_t at = 0; (at = text.find(prefix, at)) != std::string::npos; ++at)
        if (at == 0 || text[at - 1] == '\n')
            ++n;
    return n;
}

// Starts the program, signals it until its dump satisfies done, kills it;
// the seconds that took, or -1.
double startUp(const std::vector<std::string>& argv,
               const std::function<bool(const std::string&)>& done,
               std::string* dumpText = nullptr) {
    const std::string dump = "/tmp/varko-startup-bench-" + std::to_string(getpid()) + ".txt";
    unlink(dump.c_str());
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("VARKO_TEST_DUMP", dump.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    double seconds = -1;
    const auto deadline = t0 + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return -1;
        if (!catchesSignal(pid)) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            continue;
        }
        kill(pid, SIGUSR1);
        while (!exists(dump) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        const std::string text = readText(dump);
        unlink(dump.c_str());
        if (done(text)) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (dumpText)
                *dumpText = text;
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return seconds;
}

// The row labels of the editor's tree as a file for the plain program.
std::string rowsFile(const std::string& dump, const std::string& path) {
    std::ofstream out(path);
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("R\t", 0) == 0)
            out << line.substr(line.rfind('\t') + 1) << "\n";
    return path;
}

void startupAgainstPlainWindow(benchmark::State& state, bool withExamples) {
    const std::string varko = buildDir() + "/app/varko";
    const std::string plain = buildDir() + "/bench/varko_plain_list_window";
    if (!std::getenv("DISPLAY") || !exists(varko) || !exists(plain)) {
        state.SkipWithError(
            "needs $DISPLAY and the programs app/varko and "
            "bench/varko_plain_list_window");
        return;
    }
    std::vector<std::string> varkoArgs{varko};
    if (withExamples) {
        varkoArgs.push_back("-model");
        varkoArgs.push_back(sourceDir() + "/examples/example.mdl");
        varkoArgs.push_back(sourceDir() + "/examples/example.dof");
    }
    // A first run learns the rows the editor shows: the files are loaded
    // in one go, so the first dump with rows shows them all.
    std::string first;
    startUp(
        varkoArgs,
        [&](const std::string& text) { return !withExamples || countLines(text, "R\t") > 0; },
        &first);
    const int rows = countLines(first, "R\t");
    auto rowsShown = [rows](const char* prefix) {
        return [rows, prefix](const std::string& text) { return countLines(text, prefix) == rows; };
    };
    const std::string file =
        rowsFile(first, "/tmp/varko-startup-rows-" + std::to_string(getpid()) + ".txt");
    double varkoSeconds = 0, plainSeconds = 0;
    bench::runSideBySide(state,
                         {
                             {"varko", [&] { varkoSeconds = startUp(varkoArgs, rowsShown("R\t")); },
                              [&] { return varkoSeconds; }},
                             {"plain",
                              [&] {
                                  plainSeconds = startUp({plain, file}, rowsShown("L\t"));
                              },
                              [&] { return plainSeconds; }},
                         });
    state.counters["rows"] = rows;
    unlink(file.c_str());
}

void BM_StartupWithExamples(benchmark::State& state) { startupAgainstPlainWindow(state, true); }
void BM_StartupEmpty(benchmark::State& state) { startupAgainstPlainWindow(state, false); }

BENCHMARK(BM_StartupWithExamples)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
