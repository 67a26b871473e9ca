// Model files against the fastest peers, side by side in one run, with the
// allocator as users get it (nothing is kept between runs): the generated
// humanoid of about 1,000,000 and 2,000,000 vertices (21 bodies x 64
// segments x 744 or 1,488 rings), so that a step growing faster than the
// model shows between the two sizes.
//
// BM_ModelRead: our version-2 file read by path into model data and built
// into a body-level model, against the same mesh as an OBJ file
// (bench/HumanoidObj.h) read by fast_obj and by tinyobjloader. Counters:
// <subject>_ms (median CPU time), ratios of the medians with the range of
// the per-round ratios (<ratio>_lo, <ratio>_hi) and the ratio of the
// shortest times (<ratio>_min), and for one run of each
// subject its peak resident memory beyond what was resident before, in a
// child process (<subject>_peak_MB). fast_obj is compiled from its own
// folder (bench/CMakeLists.txt); without it its figures are missing and the
// benchmark says so in its label.
//
// BM_ModelReadOwnProcess: the same reads, each run in a process of its own
// (this program started again to run BM_ReadOnce, which reads the file once
// and ends), as a user's program reads a file: no subject inherits the heap
// another left. In one process fast_obj's time was seen to triple with a
// change of our block sizes, its own code unchanged; and there the polygons
// of a body-level read reuse the block pool's chunks (base/ZtBlockPool.h)
// that earlier rounds left, in time and in BM_ModelRead's peaks, as a
// program reading a second model does. Here each subject's peak resident
// memory beyond what was resident before the read is measured in its own
// process too (<subject>_peak_MB, medians; model_peak_per_tinyobjloader).
// A fifth subject, ours_model_unpooled, is the body-level read with the
// block pool off (every polygon a heap block of its own), the baseline of
// model_per_model_unpooled.
//
// BM_ModelSave: the body-level model written as version 2 (conversion into
// model data, then the text) and as version 1, into memory, against a
// tight number writer of the same bytes: the text cut into its literal runs
// and its numbers (12 bytes a number), written back into one buffer by
// copying the runs and writing each number with std::to_chars in the
// notation the file uses. The set-up checks that it writes exactly our
// bytes. Both sides write into storage kept from their previous round, so
// that neither pays for the fresh pages of a growing text.
// ours_v2_convert is the conversion alone, ours_v2_write the text alone
// (from model data converted once). The same save by path, as a user's
// program saves: ours_v2_file is ZaModel::writeV2 (conversion, the check
// that the text reads back, the text through the stream of the safe file
// writer into a new file beside the target, flushed to disk, renamed over
// it); tight_v2_file the tight writer's buffer handed to a new file beside
// its target in one write, flushed to disk and renamed over it (counters
// v2_file_per_tight).
//
// BM_ManyEffectsRead: a small file (about 128 KB) whose one vertex carries
// 600 blend effects and is every corner of 5,000 triangles, read into a
// body-level model: the peak memory and time the effects of a vertex cost
// when many corners come from it (model data alone for comparison).
//
// Every round runs each subject once, starting with a different one each
// time (bench::runRounds). The load average at the end is given as load1.
#include "base/ZtBlockPool.h"
#include "base/ZtErrorState.h"
#include "bench/BenchRatio.h"
#include "bench/HumanoidObj.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "tests/model/HumanoidModel.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>
#if VARKO_HAVE_FAST_OBJ
#include <fast_obj.h>
#endif

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kSegments = 64;

bool writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

double loadAverage() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

// The model and OBJ files of one size in a private temporary directory,
// removed at exit, and the body-level model the saves write.
struct Humanoid {
    std::string dir, model, obj;
    bool owner = true;  // removes the files
    ZaModel built;
    // The files another process of this benchmark wrote into dir (kept).
    explicit Humanoid(const char* existing)
        : dir(existing), model(dir + "/humanoid.mdl"), obj(dir + "/humanoid.obj"), owner(false) {}
    Humanoid(int rings) {
        char pattern[] = "/tmp/varko-speed-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        model = dir + "/humanoid.mdl";
        obj = dir + "/humanoid.obj";
        ZaModelData md;
        if (!writeText(model, vtest::humanoidModelText(kSegments, rings)) ||
            !md.readFile(model.c_str(), false) || !writeText(obj, bench::objTextOf(md)) ||
            !built.read(model.c_str()))
            std::abort();
    }
    ~Humanoid() {
        if (!owner)
            return;
        std::remove(model.c_str());
        std::remove(obj.c_str());
        rmdir(dir.c_str());
    }
};

const Humanoid& humanoid(int rings) {
    static std::map<int, std::unique_ptr<Humanoid>> made;
    std::unique_ptr<Humanoid>& h = made[rings];
    if (!h)
        h = std::make_unique<Humanoid>(rings);
    return *h;
}

// --- Reading

int readModelData(const Humanoid& h) {
    ZaModelData md;
    if (!md.readFile(h.model.c_str(), false))
        std::abort();
    return md.vertices.count;
}

int readModel(const Humanoid& h) {
    ZaModel model;
    if (!model.read(h.model.c_str()))
        std::abort();
    return model.numBodies();
}

size_t readTinyObj(const Humanoid& h) {
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(h.obj))
        std::abort();
    return reader.GetAttrib().vertices.size();
}

#if VARKO_HAVE_FAST_OBJ
unsigned readFastObj(const Humanoid& h) {
    fastObjMesh* mesh = fast_obj_read(h.obj.c_str());
    if (!mesh)
        std::abort();
    const unsigned n = mesh->position_count;
    fast_obj_destroy(mesh);
    return n;
}
#endif

// The rounds of the read subjects (ours into model data, ours into a
// body-level model, tinyobjloader, then fast_obj when built, then in a
// process of its own the body-level read with the block pool off) and
// their counters: medians, ratios, the load.
void readRounds(benchmark::State& state, const std::vector<bench::Subject>& subjects) {
    const std::vector<std::vector<double>> t = bench::runRounds(state, subjects);
    std::map<std::string, const std::vector<double>*> times;
    for (size_t i = 0; i < subjects.size(); ++i) {
        state.counters[subjects[i].name + "_ms"] = bench::median(t[i]) * 1e3;
        times[subjects[i].name] = &t[i];
    }
    auto ratio = [&](const char* name, const char* subject, const char* baseline) {
        if (times.count(subject) && times.count(baseline))
            bench::ratioCounters(state, name, *times[subject], *times[baseline]);
    };
    ratio("model_data_per_tinyobjloader", "ours_model_data", "tinyobjloader");
    ratio("model_per_tinyobjloader", "ours_model", "tinyobjloader");
    ratio("model_data_per_fast_obj", "ours_model_data", "fast_obj");
    ratio("model_per_fast_obj", "ours_model", "fast_obj");
    ratio("model_unpooled_per_fast_obj", "ours_model_unpooled", "fast_obj");
    ratio("model_per_model_unpooled", "ours_model", "ours_model_unpooled");
    state.counters["load1"] = loadAverage();
}

void BM_ModelRead(benchmark::State& state) {
    const Humanoid& h = humanoid(static_cast<int>(state.range(0)));
    std::vector<bench::Subject> subjects = {
        {"ours_model_data", [&h] { benchmark::DoNotOptimize(readModelData(h)); }},
        {"ours_model", [&h] { benchmark::DoNotOptimize(readModel(h)); }},
        {"tinyobjloader", [&h] { benchmark::DoNotOptimize(readTinyObj(h)); }},
    };
#if VARKO_HAVE_FAST_OBJ
    subjects.push_back({"fast_obj", [&h] { benchmark::DoNotOptimize(readFastObj(h)); }});
#else
    state.SetLabel("fast_obj not built (no fast_obj.c in VARKO_FAST_OBJ_DIR): baseline skipped");
#endif
    readRounds(state, subjects);
    state.counters["ours_model_data_peak_MB"] =
        bench::memoryUseOf([&h] { return readModelData(h); }).peakMB;
    state.counters["ours_model_peak_MB"] = bench::memoryUseOf([&h] { return readModel(h); }).peakMB;
    state.counters["tinyobjloader_peak_MB"] =
        bench::memoryUseOf([&h] { return readTinyObj(h); }).peakMB;
#if VARKO_HAVE_FAST_OBJ
    state.counters["fast_obj_peak_MB"] = bench::memoryUseOf([&h] { return readFastObj(h); }).peakMB;
#endif
}

// --- Reading, each run in a process of its own

// The reads by name, for the process that runs one of them.
bool readOnce(const std::string& subject, const Humanoid& h) {
    if (subject == "ours_model_data")
        return readModelData(h) > 0;
    if (subject == "ours_model")
        return readModel(h) > 0;
    if (subject == "ours_model_unpooled") {
        ZtBlockPool::setEnabled(false);
        return readModel(h) > 0;
    }
    if (subject == "tinyobjloader")
        return readTinyObj(h) > 0;
#if VARKO_HAVE_FAST_OBJ
    if (subject == "fast_obj")
        return readFastObj(h) > 0;
#endif
    return false;
}

// What one read in a process of its own cost: the read's thread CPU time
// in seconds (0 when it failed) and the peak resident memory beyond what
// was resident before it.
struct OwnProcessRead {
    double seconds = 0;
    double peakMB = 0;
};

// Run by the benchmark program started again for one read (see
// BM_ModelReadOwnProcess): VARKO_SPEED_READ names the subject and the
// folder of the files, VARKO_SPEED_FD the pipe that takes an
// OwnProcessRead. Without them it does nothing.
void BM_ReadOnce(benchmark::State& state) {
    const char* subject = std::getenv("VARKO_SPEED_READ");
    const char* dir = std::getenv("VARKO_SPEED_DIR");
    const char* fd = std::getenv("VARKO_SPEED_FD");
    for (auto _ : state) {
        if (!subject || !dir || !fd)
            continue;
        Humanoid h(dir);
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";  // the peak starts again from the current size
        }
        const long long before = bench::statusKb("VmRSS:");
        OwnProcessRead result;
        const double t0 = bench::threadSeconds();
        const bool ok = readOnce(subject, h);
        result.seconds = ok ? bench::threadSeconds() - t0 : 0;
        result.peakMB = static_cast<double>(bench::statusKb("VmHWM:") - before) / 1024.0;
        const bool written =
            write(std::atoi(fd), &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        (void)written;
    }
}

// One read of the subject in this benchmark program started again.
OwnProcessRead readInOwnProcess(const std::string& subject, const Humanoid& h) {
    OwnProcessRead result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("VARKO_SPEED_READ", subject.c_str(), 1);
        setenv("VARKO_SPEED_DIR", h.dir.c_str(), 1);
        setenv("VARKO_SPEED_FD", std::to_string(fds[1]).c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execl("/proc/self/exe", "bench_ZaModelSpeedBench", "--benchmark_filter=^BM_ReadOnce/",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0 || read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
        result = OwnProcessRead();
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return result;
}

void BM_ModelReadOwnProcess(benchmark::State& state) {
    const Humanoid& h = humanoid(static_cast<int>(state.range(0)));
    std::vector<std::string> names = {"ours_model_data", "ours_model", "tinyobjloader"};
#if VARKO_HAVE_FAST_OBJ
    names.push_back("fast_obj");
#else
    state.SetLabel("fast_obj not built (no fast_obj.c in VARKO_FAST_OBJ_DIR): baseline skipped");
#endif
    names.push_back("ours_model_unpooled");
    std::vector<bench::Subject> subjects;
    std::vector<std::shared_ptr<std::vector<double>>> peaks;
    for (const std::string& name : names) {
        auto last = std::make_shared<double>(0.0);
        auto peak = std::make_shared<std::vector<double>>();
        peaks.push_back(peak);
        subjects.push_back({name,
                            [name, &h, last, peak] {
                                const OwnProcessRead r = readInOwnProcess(name, h);
                                *last = r.seconds;
                                peak->push_back(r.peakMB);
                            },
                            [last] { return *last; }});
    }
    readRounds(state, subjects);
    for (size_t i = 0; i < names.size(); ++i)
        state.counters[names[i] + "_peak_MB"] = bench::median(*peaks[i]);
    const double tiny = bench::median(*peaks[2]);
    if (tiny > 0)
        state.counters["model_peak_per_tinyobjloader"] = bench::median(*peaks[1]) / tiny;
}

// --- Saving

// A text cut into literal runs and numbers, written back by a tight writer
// (see the top of the file). A blank-separated word becomes a number when
// std::to_chars writes its value back as the same characters: an int, or
// a float in the given notation.
class TightWriter {
public:
    TightWriter(const std::string& text, std::chars_format format, int precision)
        : text_(text), format_(format), precision_(precision) {
        size_t literal = 0, p = 0;
        while (p < text.size()) {
            while (p < text.size() && isBlank(text[p]))
                ++p;
            const size_t start = p;
            while (p < text.size() && !isBlank(text[p]))
                ++p;
            Piece piece;
            if (p > start && asNumber(text.data() + start, text.data() + p, piece)) {
                piece.literalStart = static_cast<uint32_t>(literal);
                piece.literalLength = static_cast<uint32_t>(start - literal);
                pieces_.push_back(piece);
                literal = p;
            }
        }
        tail_ = literal;
        if (text.size() >= UINT32_MAX)
            std::abort();
    }

    // Writes the text into out, grown once to the text's size and kept
    // from one call to the next; the number of bytes written.
    size_t write(std::vector<char>& out) const {
        if (out.size() < text_.size() + kNumberRoom)
            out.resize(text_.size() + kNumberRoom);
        char* p = out.data();
        char* const end = p + out.size();
        const char* const text = text_.data();
        for (const Piece& piece : pieces_) {
            std::memcpy(p, text + piece.literalStart, piece.literalLength);
            p = number(p + piece.literalLength, end, piece);
        }
        std::memcpy(p, text + tail_, text_.size() - tail_);
        return static_cast<size_t>(p - out.data()) + (text_.size() - tail_);
    }

private:
    static constexpr size_t kNumberRoom = 64;
    // 12 bytes a number, about as many as the number's own text.
    struct Piece {
        uint32_t literalStart = 0;
        uint32_t literalLength : 31;
        uint32_t isInt : 1;
        union {
            int i;
            float f;
        };
        Piece() : literalLength(0), isInt(0), i(0) {}
    };

    static bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\t'; }

    char* number(char* p, char* end, const Piece& piece) const {
        if (piece.isInt)
            return std::to_chars(p, end, piece.i).ptr;
        return std::to_chars(p, end, static_cast<double>(piece.f), format_, precision_).ptr;
    }

    bool asNumber(const char* begin, const char* end, Piece& piece) const {
        char buf[64];
        const std::string_view word(begin, static_cast<size_t>(end - begin));
        int i = 0;
        if (std::from_chars(begin, end, i).ptr == end) {
            piece.isInt = 1;
            piece.i = i;
            if (std::string_view(
                    buf, static_cast<size_t>(number(buf, buf + sizeof buf, piece) - buf)) == word)
                return true;
        }
        float f = 0;
        piece.isInt = 0;
        if (std::from_chars(begin, end, f).ptr != end)
            return false;
        piece.f = f;
        return std::string_view(
                   buf, static_cast<size_t>(number(buf, buf + sizeof buf, piece) - buf)) == word;
    }

    const std::string& text_;
    std::chars_format format_;
    int precision_;
    std::vector<Piece> pieces_;
    size_t tail_ = 0;
};

// An output stream into a string whose storage is kept from one save to
// the next, as the tight writer's is: neither side of a comparison then
// pays for fresh pages, which on a virtual machine cost more than the
// writing itself and would decide the figure.
class KeptOutput : public std::streambuf {
public:
    std::ostream& start() {
        setp(storage_.data(), storage_.data() + storage_.size());
        stream_.clear();
        return stream_;
    }
    size_t size() const { return static_cast<size_t>(pptr() - pbase()); }
    std::string text() const { return std::string(pbase(), size()); }

protected:
    // The put area is the storage; a full one doubles (only while the
    // first save grows it).
    int_type overflow(int_type c) override {
        const size_t used = size();
        storage_.resize(std::max<size_t>(size_t(1) << 20, 2 * storage_.size()));
        setp(storage_.data(), storage_.data() + storage_.size());
        pbump(static_cast<int>(used));
        if (c != traits_type::eof())
            sputc(static_cast<char>(c));
        return traits_type::not_eof(c);
    }

private:
    std::vector<char> storage_;
    std::ostream stream_{this};
};

size_t saveV2(const ZaModel& model, KeptOutput& out) {
    ZaModelData md;
    if (!md.setFromModel(model, true) || !md.write(out.start()))
        std::abort();
    return out.size();
}

int convertV2(const ZaModel& model) {
    ZaModelData md;
    if (!md.setFromModel(model, true))
        std::abort();
    return md.vertices.count;
}

size_t writeV2(const ZaModelData& md, KeptOutput& out) {
    if (!md.write(out.start()))
        std::abort();
    return out.size();
}

size_t saveV1(const ZaModel& model, KeptOutput& out) {
    if (!model.writeV1(out.start()))
        std::abort();
    return out.size();
}

// The bytes written by the tight writer to the file at path as a careful
// writer does it: a new file beside it, one write, the flush to disk, the
// close and the rename over path.
void saveTight(const TightWriter& tight, std::vector<char>& buffer, const std::string& path) {
    const size_t n = tight.write(buffer);
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0 || ::write(fd, buffer.data(), n) != static_cast<ssize_t>(n) || fsync(fd) != 0 ||
        close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0)
        std::abort();
}

void BM_ModelSave(benchmark::State& state) {
    const Humanoid& h = humanoid(static_cast<int>(state.range(0)));
    // Version 2 writes numbers with six significant digits, version 1 with
    // six decimals.
    static std::map<int, std::pair<std::string, std::string>> texts;
    std::pair<std::string, std::string>& text = texts[static_cast<int>(state.range(0))];
    KeptOutput oursV2, oursV1, oursV2Write;
    std::vector<char> tightV2Out, tightV1Out, tightV2FileOut;
    saveV2(h.built, oursV2);
    saveV1(h.built, oursV1);
    text = {oursV2.text(), oursV1.text()};
    ZaModelData converted;
    if (!converted.setFromModel(h.built, true))
        std::abort();
    const TightWriter tightV2(text.first, std::chars_format::general, 6);
    const TightWriter tightV1(text.second, std::chars_format::fixed, 6);
    if (std::string(tightV2Out.data(), tightV2.write(tightV2Out)) != text.first ||
        std::string(tightV1Out.data(), tightV1.write(tightV1Out)) != text.second)
        std::abort();
    const std::string oursPath = h.dir + "/saved.mdl", tightPath = h.dir + "/tight.mdl";
    const std::vector<bench::Subject> subjects = {
        {"ours_v2", [&] { benchmark::DoNotOptimize(saveV2(h.built, oursV2)); }},
        {"tight_v2", [&] { benchmark::DoNotOptimize(tightV2.write(tightV2Out)); }},
        {"ours_v1", [&] { benchmark::DoNotOptimize(saveV1(h.built, oursV1)); }},
        {"tight_v1", [&] { benchmark::DoNotOptimize(tightV1.write(tightV1Out)); }},
        {"ours_v2_convert", [&h] { benchmark::DoNotOptimize(convertV2(h.built)); }},
        {"ours_v2_write", [&] { benchmark::DoNotOptimize(writeV2(converted, oursV2Write)); }},
        {"ours_v2_file",
         [&] {
             if (!h.built.writeV2(oursPath.c_str()))
                 std::abort();
         }},
        {"tight_v2_file", [&] { saveTight(tightV2, tightV2FileOut, tightPath); }},
    };
    const std::vector<std::vector<double>> t = bench::runRounds(state, subjects);
    for (size_t i = 0; i < subjects.size(); ++i)
        state.counters[subjects[i].name + "_ms"] = bench::median(t[i]) * 1e3;
    bench::ratioCounters(state, "v2_per_tight", t[0], t[1]);
    bench::ratioCounters(state, "v1_per_tight", t[2], t[3]);
    bench::ratioCounters(state, "convert_per_tight_v2", t[4], t[1]);
    bench::ratioCounters(state, "write_per_tight_v2", t[5], t[1]);
    bench::ratioCounters(state, "v2_file_per_tight", t[6], t[7]);
    std::remove(oursPath.c_str());
    std::remove(tightPath.c_str());
    state.counters["v2_MB"] = static_cast<double>(text.first.size()) / (1024.0 * 1024.0);
    state.counters["v1_MB"] = static_cast<double>(text.second.size()) / (1024.0 * 1024.0);
    state.counters["load1"] = loadAverage();
}

// --- A vertex with many effects and many corners

std::string manyEffectsText(int effects, int triangles) {
    std::string out =
        "Zelk Graphic Model File\nv2.00\nMATERIAL {\n  NAME: m\n  DIFFUSE: 1 1 1\n}\n"
        "SLIDER_GROUP {\n  NAME: g\n  SLIDERS {\n";
    for (int i = 0; i < effects; ++i)
        out += "    s" + std::to_string(i) + "\n";
    out +=
        "  }\n}\nBODY {\n  NAME: b\n  ID: 1\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n"
        "    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: GLOBAL\n}\n"
        "VERTICES {\n  NAME: v\n  COORDINATES {\n    0 0 0\n    1 0 0\n    0 1 0\n  }\n"
        "  EFFECTS {\n";
    for (int i = 0; i < effects; ++i)
        out += "    BLEND {\n      SLIDER_GROUP: g\n      SLIDER_NAME: s" + std::to_string(i) +
               "\n      VECTORS {\n        0 0 1 1\n      }\n    }\n";
    out +=
        "  }\n}\nGEOMETRY {\n  BODY: b\n  VERTICES: v\n  MATERIAL_GROUP {\n"
        "    MATERIAL: m\n    POLYGONS {\n";
    for (int i = 0; i < triangles; ++i)
        out += "      1 2 3\n";
    out += "    }\n  }\n}\n";
    return out;
}

void BM_ManyEffectsRead(benchmark::State& state) {
    char pattern[] = "/tmp/varko-effects-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    const std::string dir = pattern, path = dir + "/effects.mdl";
    const std::string text = manyEffectsText(600, 5000);
    if (!writeText(path, text))
        std::abort();
    auto readData = [&path] {
        ZaModelData md;
        if (!md.readFile(path.c_str(), false))
            std::abort();
        return md.vertices.count;
    };
    auto read = [&path] {
        ZaModel model;
        if (!model.read(path.c_str()))
            std::abort();
        return model.numBodies();
    };
    std::vector<bench::Subject> subjects = {
        {"ours_model_data", [&] { benchmark::DoNotOptimize(readData()); }},
        {"ours_model", [&] { benchmark::DoNotOptimize(read()); }},
    };
    const std::vector<std::vector<double>> t = bench::runRounds(state, subjects);
    for (size_t i = 0; i < subjects.size(); ++i)
        state.counters[subjects[i].name + "_ms"] = bench::median(t[i]) * 1e3;
    state.counters["file_KB"] = static_cast<double>(text.size()) / 1024.0;
    state.counters["ours_model_data_peak_MB"] = bench::memoryUseOf(readData).peakMB;
    state.counters["ours_model_peak_MB"] = bench::memoryUseOf(read).peakMB;
    state.counters["load1"] = loadAverage();
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace

// 744 rings: 999,936 vertices; 1,488: 1,999,872.
BENCHMARK(BM_ModelRead)
    ->Arg(744)
    ->Arg(1488)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelReadOwnProcess)
    ->Arg(744)
    ->Arg(1488)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOnce)->Iterations(1);
BENCHMARK(BM_ModelSave)
    ->Arg(744)
    ->Arg(1488)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyEffectsRead)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
