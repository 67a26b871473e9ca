// How long a compressed file whose text is far larger than what its reader
// may hold takes to be refused: a model or a DOF file of a header and then
// line ends, 10 GB of text (VARKO_BOMB_GB says otherwise) as .gz (zlib in
// this process) and as .Z (gzip -dc on a pipe), read by the reader the
// editor opens it with (the graphic model's, the DOF document's). The
// text decoded is bounded by the memory its reader may build (so that a
// reader stops long before the end), and after the refusal only a bounded
// part of the rest is decoded to look for damage. Goal: under 10 s for
// each file of 10 GB.
//
// One iteration a row, its time taken with a steady clock (the benchmark's
// own time is that). Counters: refused (1 when the reader refused the file
// for its size, the message checked), GB the text the file holds, load the
// load average as the row ran. The files are written once a run into the
// bench folder (a 10 GB .Z takes about a minute to make).
#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "bench/BenchDir.h"
#include "bench/BenchLoad.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagModel.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using bench::benchDir;

size_t bombGigabytes() {
    const char* gb = std::getenv("VARKO_BOMB_GB");
    const long n = gb ? std::atol(gb) : 10;
    return static_cast<size_t>(n > 0 ? n : 10);
}

const char* const kModelHead = "Zelk Graphic Model File\nv2.00\n";
const char* const kDofHead = "Zelk Graphic Mapping File\nv1.0\n";

// One gzip member of a gigabyte of line ends, made once.
const std::string& gigabyteOfLineEnds() {
    static const std::string member = [] {
        const std::string text(size_t(1) << 30, '\n');
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&z, text.size()), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z.avail_in = static_cast<uInt>(text.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }();
    return member;
}

// The bomb's file: the header as a member of its own, then a gigabyte
// member as often as the size asks (gzip reads members one after the
// other as one text); a .Z through compress, written once.
std::string bombFile(const char* head, const char* extension) {
    const std::string path = benchDir() + "/bomb-" + std::to_string(bombGigabytes()) + "g" +
                             (head == kDofHead ? ".dof" : ".mdl") + extension;
    if (::access(path.c_str(), F_OK) == 0)
        return path;
    if (std::string(extension) == ".gz") {
        FILE* f = std::fopen(path.c_str(), "wb");
        gzFile header = f ? gzdopen(dup(fileno(f)), "wb9") : nullptr;
        if (!header)
            return std::string();
        gzputs(header, head);
        gzclose(header);
        std::fseek(f, 0, SEEK_END);
        for (size_t i = 0; i < bombGigabytes(); ++i)
            std::fwrite(gigabyteOfLineEnds().data(), 1, gigabyteOfLineEnds().size(), f);
        std::fclose(f);
    } else {
        ZtCompOFStream os(path.c_str());
        os << head;
        const std::string step(size_t(1) << 20, '\n');
        for (size_t done = 0; done < (bombGigabytes() << 30); done += step.size())
            os.write(step.data(), static_cast<std::streamsize>(step.size()));
        if (!os.close())
            return std::string();
    }
    return path;
}

// Reads the file as the editor opens it; whether the reader refused it for
// its size.
bool refusedForSize(bool dof, const std::string& path) {
    ZtGlobalErrorState.clear();
    if (dof) {
        ZaMapping document;
        document.read(ZtStr(path.c_str()), false);
    } else {
        ZagModel model;
        model.load(path.c_str());
    }
    bool found = false;
    for (const ZtErrorMessage* m = ZtGlobalErrorState.message(); m; m = m->next())
        found |= std::string(m->text().chars()).find("is too large to read") != std::string::npos;
    ZtGlobalErrorState.clear();
    return found;
}

void BM_Refused(benchmark::State& state, bool dof, const char* extension) {
    const std::string path = bombFile(dof ? kDofHead : kModelHead, extension);
    if (path.empty()) {
        state.SkipWithError("the bomb's file could not be written");
        return;
    }
    bool refused = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        refused = refusedForSize(dof, path);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["GB"] = static_cast<double>(bombGigabytes());
    state.counters["load"] = bench::loadAverage();
}

const int registered = [] {
    for (const bool dof : {false, true})
        for (const char* extension : {".gz", ".Z"})
            benchmark::RegisterBenchmark(
                (std::string("BM_Refused/") + (dof ? "Dof" : "Model") + extension).c_str(),
                BM_Refused, dof, extension)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
