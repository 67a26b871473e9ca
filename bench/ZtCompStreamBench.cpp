// Reading and writing a data file of about 1 MB by path: plain, gzip through
// zlib in this process, .Z through a command on a pipe, and written through
// ZtReplaceFile (temporary file, fsync, rename); plus the path work every
// reader and writer does (absolute paths, $NAME expansion and contraction).
// For comparison in the same run, gzip files read and written through the
// gzip program on a pipe, as the streams did before zlib (*ThroughProgram),
// and a plain file through the standard library's file buffer against the
// streams' own (BM_ReadPlainBuffer).
// Counter "MB/s" is the rate of uncompressed text.
#include "base/ZtCompStream.h"
#include "base/ZtDirLayout.h"
#include "base/ZtFileInBuf.h"
#include "base/ZtFiles.h"
#include "base/ZtPathVariables.h"
#include "base/ZtSafeFileWriter.h"
#include "base/ZtSpawn.h"
#include "base/ZtStream.h"
#include "bench/BenchDir.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <ext/stdio_filebuf.h>
#include <memory>
#include <sstream>
#include <string>

namespace {

const std::string& text() {
    static const std::string t = [] {
        std::ostringstream os;
        for (int i = 0; os.tellp() < (1 << 20); ++i)
            os << "body " << i << " TX " << (i * 37 % 101) << " RZ 0.25 " << (i % 7) << "\n";
        return os.str();
    }();
    return t;
}

std::string benchDir() { return bench::benchDir(); }

void setRate(benchmark::State& state) {
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(text().size()) / 1e6 *
                                                    static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_Write(benchmark::State& state, const char* name) {
    std::string path = benchDir() + "/" + name;
    for (auto _ : state) {
        ZtCompOFStream os(path.c_str());
        os << text();
        benchmark::DoNotOptimize(os.close());
    }
    setRate(state);
}

void BM_Read(benchmark::State& state, const char* name) {
    std::string path = benchDir() + "/" + name;
    {
        ZtCompOFStream os(path.c_str());
        os << text();
    }
    for (auto _ : state) {
        ZtCompIFStream in(path.c_str());
        std::string line;
        size_t n = 0;
        while (std::getline(in, line)) n += line.size();
        benchmark::DoNotOptimize(n);
    }
    setRate(state);
}

// A plain file through a file buffer alone, by lines or whole (as the
// model readers take it): the streams' own buffer, which reports a read the
// system refuses, against the standard library's, which plain files were
// read through before and which throws on one.
using MakeBuffer = std::unique_ptr<std::streambuf> (*)(int fd, const std::string& path);

std::unique_ptr<std::streambuf> ownBuffer(int fd, const std::string& path) {
    return std::make_unique<ZtFileInBuf>(fd, ZtStr(path.c_str()), nullptr);
}

std::unique_ptr<std::streambuf> standardBuffer(int fd, const std::string&) {
    return std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios_base::in);
}

void BM_ReadPlainBuffer(benchmark::State& state, MakeBuffer make, bool whole) {
    std::string path = benchDir() + "/r.dof";
    {
        ZtCompOFStream os(path.c_str());
        os << text();
    }
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            std::abort();
        const std::unique_ptr<std::streambuf> buf = make(fd, path);
        std::istream in(buf.get());
        size_t n = 0;
        if (whole) {
            n = ZtStreamText(in, text().size()).size();
        } else {
            std::string line;
            while (std::getline(in, line))
                n += line.size();
        }
        benchmark::DoNotOptimize(n);
    }
    setRate(state);
}

// gzip -dc reading the file on its standard input, its output read from a
// pipe: how .gz files were read before zlib.
void BM_ReadThroughProgram(benchmark::State& state) {
    std::string path = benchDir() + "/p.dof.gz";
    {
        ZtCompOFStream os(path.c_str());
        os << text();
    }
    ZtStr gzip;
    if (!ZtFindCommand("gzip", &gzip))
        std::abort();
    const char* argv[] = {"gzip", "-dc", nullptr};
    for (auto _ : state) {
        int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC), fds[2];
        if (file < 0 || ::pipe2(fds, O_CLOEXEC) != 0)
            std::abort();
        pid_t pid = ZtSpawn(gzip.chars(), argv, file, fds[1]);
        ::close(file);
        ::close(fds[1]);
        size_t n = 0;
        {
            __gnu_cxx::stdio_filebuf<char> buf(fds[0], std::ios_base::in);
            std::istream in(&buf);
            std::string line;
            while (std::getline(in, line))
                n += line.size();
        }
        ZtWaitForProcess(pid);
        benchmark::DoNotOptimize(n);
    }
    setRate(state);
}

// gzip -9 writing the file, fed through a pipe: how .gz files were written
// before zlib.
void BM_WriteThroughProgram(benchmark::State& state) {
    std::string path = benchDir() + "/q.dof.gz";
    ZtStr gzip;
    if (!ZtFindCommand("gzip", &gzip))
        std::abort();
    const char* argv[] = {"gzip", "-9", nullptr};
    for (auto _ : state) {
        int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), fds[2];
        if (file < 0 || ::pipe2(fds, O_CLOEXEC) != 0)
            std::abort();
        pid_t pid = ZtSpawn(gzip.chars(), argv, fds[0], file);
        ::close(file);
        ::close(fds[0]);
        {
            __gnu_cxx::stdio_filebuf<char> buf(fds[1], std::ios_base::out);
            std::ostream out(&buf);
            out << text();
        }
        benchmark::DoNotOptimize(ZtWaitForProcess(pid));
    }
    setRate(state);
}

void BM_ReplaceFile(benchmark::State& state, const char* name) {
    std::string path = benchDir() + "/" + name;
    for (auto _ : state)
        benchmark::DoNotOptimize(ZtReplaceFile(path.c_str(), [](std::ostream& os) {
            return static_cast<bool>(os << text());
        }));
    setRate(state);
}

void BM_AbsolutePath(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ZtAbsolutePath("../model/./walk/../run.mdl.gz", "/data/ws/dof/takes"));
}

void BM_ExpandAndContract(benchmark::State& state) {
    ::setenv("HALVERN_DATA_DIR", "/data/ws/", 1);
    for (auto _ : state) {
        ZtStr p = ZtExpandPath("$HALVERN_DATA_DIR/model/run.mdl");
        benchmark::DoNotOptimize(p.contractVariable("HALVERN_DATA_DIR"));
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Write, plain, "w.dof")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Write, gzip, "w.dof.gz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteThroughProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, plain, "r.dof")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadPlainBuffer, own_lines, ownBuffer, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadPlainBuffer, standard_lines, standardBuffer, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadPlainBuffer, own_whole, ownBuffer, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadPlainBuffer, standard_whole, standardBuffer, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, gzip, "r.dof.gz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadThroughProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, compress, "r.dof.Z")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReplaceFile, plain, "s.dof")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReplaceFile, gzip, "s.dof.gz")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AbsolutePath);
BENCHMARK(BM_ExpandAndContract);
