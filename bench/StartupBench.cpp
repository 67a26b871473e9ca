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
//
// BM_StartupWithLargeDof: the editor started on a DOF of 160,000 body maps
// of six sysvars each (9.5 MB, 1,120,000 rows), for which the start-up heap
// makes memory ready: the wall time from the start to the dump that shows
// all the rows (varko_ms), and the editor's resident memory then, once its
// start-up thread has ended (varko_rss_mb). With VARKO_BASELINE_EDITOR
// naming another build's editor (the commit before a change, say), each
// round starts both, in alternating order: baseline_ms, baseline_rss_mb
// and ratio_baseline (this build's time over the other's, with _lo, _hi
// and _min), and load_avg.
//
// BM_StartupWithView: the editor with the example files up to the first
// complete paint of its 3-D view, which a user switches on: View > 3D is
// clicked through XTest as soon as the tree shows its rows and "3D" is
// sensitive (the model is loaded); the paint is complete when the view's
// drawing area on the screen shows the picture it settles on (learnt by a
// first run). The baseline opens a GLw drawing area of the view's size,
// takes a direct context and draws one frame (bench/startup/). Counters
// beside those above: ready_ms (start to the tree and model ready, with
// its largest value ready_max_ms), view_ms (from then to the paint; split
// into menu_ms, up to the click on "3D", and paint_ms, from the click),
// ratio_plain_lo, _hi and _min (bench/BenchRatio.h), varko_cpu_ms and
// plain_cpu_ms (the CPU time of each program, all its threads, up to its
// picture: what a busy machine disturbs less than the wall time) with
// their ratio cpu_ratio, failed_rounds and load_avg.
#include "bench/BenchLoad.h"
#include "bench/BenchRatio.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A program started for one round, with the test hook's dump file set:
// dumps on demand, killed and waited for when it goes.
class Started {
public:
    explicit Started(const std::vector<std::string>& argv, int seconds = 30)
        : dump_("/tmp/varko-startup-bench-" + std::to_string(getpid()) + ".txt"),
          t0_(std::chrono::steady_clock::now()),
          deadline_(t0_ + std::chrono::seconds(seconds)) {
        unlink(dump_.c_str());
        pid_ = fork();
        if (pid_ == 0) {
            setenv("VARKO_TEST_DUMP", dump_.c_str(), 1);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        unlink(dump_.c_str());
    }

    // The CPU seconds the program has used so far, all its threads (the
    // kernel counts them in ticks of 1/100 s or so).
    double cpuSeconds() const {
        const std::string stat = readText("/proc/" + std::to_string(pid_) + "/stat");
        const size_t end = stat.rfind(')');
        if (pid_ <= 0 || end == std::string::npos)
            return 0;
        std::istringstream fields(stat.substr(end + 2));
        std::string field;
        unsigned long long user = 0, system = 0;
        // After the name: state, then 10 fields before utime and stime.
        for (int i = 0; i < 11 && fields >> field; ++i) {}
        fields >> user >> system;
        return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Seconds since the start.
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
    }
    // The program's process id, -1 once it has ended.
    pid_t pid() const { return pid_; }
    // Whether the program still runs and its time (30 s unless told) has
    // not passed.
    bool alive() {
        if (pid_ <= 0 || std::chrono::steady_clock::now() > deadline_)
            return false;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    // The dump the program writes on the signal; false when it ended or
    // its time ran out first.
    bool dump(std::string* text) {
        while (alive() && !catchesSignal(pid_))
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (!alive())
            return false;
        kill(pid_, SIGUSR1);
        while (!exists(dump_)) {
            if (!alive())
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        *text = readText(dump_);
        unlink(dump_.c_str());
        return true;
    }
    // Dumps until done(dump) holds, a millisecond apart (each dump is work
    // for the program); false when it never did.
    bool dumpUntil(const std::function<bool(const std::string&)>& done, std::string* text) {
        while (dump(text)) {
            if (done(*text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    std::string dump_;
    std::chrono::steady_clock::time_point t0_, deadline_;
    pid_t pid_ = -1;
};

// Starts the program, signals it until its dump satisfies done, kills it;
// the seconds that took, or -1.
double startUp(const std::vector<std::string>& argv,
               const std::function<bool(const std::string&)>& done,
               std::string* dumpText = nullptr) {
    Started program(argv);
    std::string text;
    if (!program.dumpUntil(done, &text))
        return -1;
    const double seconds = program.elapsed();
    if (dumpText)
        *dumpText = text;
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

// --- A large DOF named on the command line

// The DOF text of n body maps, each with six sysvars of its own.
std::string manyMapsText(int maps) {
    std::string text = "Zelk Graphic Mapping File\nv1.0\n" + std::to_string(6 * maps) + "\n" +
                       std::to_string(maps) + "\n";
    for (int body = 1, id = 1; body <= maps; ++body) {
        text += std::to_string(body) + "\n1 2 3 6 5 4\n";
        for (int k = 0; k < 6; ++k)
            text += std::to_string(id++) + "\n";
    }
    return text;
}

// A number of /proc/<pid>/status ("VmRSS:" in kB, "Threads:"); -1 when
// it cannot be read.
long statusValue(pid_t pid, const char* key) {
    const std::string status = readText("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find(key);
    return at == std::string::npos
               ? -1
               : std::strtol(status.c_str() + at + std::strlen(key), nullptr, 10);
}

// Whether one of the process's threads has that name.
bool hasTask(pid_t pid, const std::string& name) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return false;
    bool found = false;
    for (const dirent* entry; !found && (entry = readdir(dir));)
        found = entry->d_name[0] != '.' &&
                readText(tasks + "/" + entry->d_name + "/comm") == name + "\n";
    closedir(dir);
    return found;
}

// Starts the editor on the file, waits for the dump showing all rows and
// for the start-up thread to end (the threads back to what the editor
// runs idle), and notes the seconds to the rows and the resident memory
// then; false when it never showed them.
bool startOnLargeDof(const std::string& editor, const std::string& file, int rows, long idleThreads,
                     double* seconds, double* rssMb) {
    Started program({editor, file}, 120);
    std::string text;
    if (!program.dumpUntil([&](const std::string& t) { return countLines(t, "R\t") == rows; },
                           &text))
        return false;
    *seconds = program.elapsed();
    while (program.alive() && statusValue(program.pid(), "Threads:") > idleThreads)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    *rssMb = static_cast<double>(statusValue(program.pid(), "VmRSS:")) / 1024;
    return true;
}

void BM_StartupWithLargeDof(benchmark::State& state) {
    const std::string varko = buildDir() + "/app/varko";
    const char* baseline = std::getenv("VARKO_BASELINE_EDITOR");
    if (!std::getenv("DISPLAY") || !exists(varko) || (baseline && !exists(baseline))) {
        state.SkipWithError("needs $DISPLAY, app/varko and the editor VARKO_BASELINE_EDITOR names");
        return;
    }
    const int maps = 160000, rows = 7 * maps;
    const std::string file = "/tmp/varko-startup-large-" + std::to_string(getpid()) + ".dof";
    {
        std::ofstream out(file);
        out << manyMapsText(maps);
    }
    // The threads of the idle editor: those of this build's on no file,
    // once its start-up thread (named "varko-heap") has ended.
    long idleThreads = 0;
    {
        Started empty({varko});
        std::string text;
        empty.dump(&text);
        while (empty.alive() && hasTask(empty.pid(), "varko-heap"))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        idleThreads = statusValue(empty.pid(), "Threads:");
    }
    std::vector<std::string> names{"varko"};
    std::vector<std::string> editors{varko};
    if (baseline) {
        names.push_back("baseline");
        editors.push_back(baseline);
    }
    std::vector<std::vector<double>> seconds(editors.size()), rss(editors.size());
    int failed = 0;
    std::vector<bench::Subject> subjects;
    for (size_t i = 0; i < editors.size(); ++i)
        subjects.push_back({names[i],
                            [&, i] {
                                double t = 0, mb = 0;
                                if (!startOnLargeDof(editors[i], file, rows, idleThreads, &t, &mb))
                                    ++failed;
                                seconds[i].push_back(t);
                                rss[i].push_back(mb);
                            },
                            [&, i] { return seconds[i].back(); }});
    bench::runRounds(state, subjects);
    unlink(file.c_str());
    state.counters["failed_rounds"] = failed;
    state.counters["load_avg"] = bench::loadAverage();
    for (size_t i = 0; i < editors.size(); ++i) {
        state.counters[names[i] + "_ms"] = bench::median(seconds[i]) * 1e3;
        state.counters[names[i] + "_rss_mb"] = bench::median(rss[i]);
    }
    if (baseline)
        bench::ratioCounters(state, "ratio_baseline", seconds[0], seconds[1]);
    state.counters["rows"] = rows;
}

// --- With the 3-D view

// A W record of a dump, split at its tabs: W, path, class, managed,
// mapped, sensitive, rectangle, text.
using Fields = std::vector<std::string>;

// The first W record whose name path ends in "." + tail and whose class
// is cls (any when empty); empty when there is none.
Fields widgetRecord(const std::string& dump, const std::string& tail, const std::string& cls = "") {
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("W\t", 0) != 0)
            continue;
        Fields f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        if (f.size() < 7)
            continue;
        const std::string& path = f[1];
        const bool pathMatches =
            path.size() > tail.size() &&
            path.compare(path.size() - tail.size() - 1, std::string::npos, "." + tail) == 0;
        if (pathMatches && (cls.empty() || f[2] == cls))
            return f;
    }
    return {};
}

bool isMapped(const Fields& w) { return w.size() > 6 && w[4] == "1"; }
bool isSensitive(const Fields& w) { return w.size() > 6 && w[5] == "1"; }

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

bool rectOf(const Fields& w, Rect* r) {
    return w.size() > 6 &&
           std::sscanf(w[6].c_str(), "%d,%d,%d,%d", &r->x, &r->y, &r->width, &r->height) == 4 &&
           r->width > 0 && r->height > 0;
}

// The benchmark's own connection to the display: pixels of the screen and
// XTest clicks, as a user's eye and hand.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {}
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    ~Screen() {
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

    // The pixels of r (clipped to the screen), row by row.
    std::vector<uint32_t> grab(Rect r) {
        std::vector<uint32_t> pixels;
        const int screen = DefaultScreen(display_);
        r.width = std::min(r.width, DisplayWidth(display_, screen) - r.x);
        r.height = std::min(r.height, DisplayHeight(display_, screen) - r.y);
        if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0)
            return pixels;
        XImage* image = XGetImage(display_, RootWindow(display_, screen), r.x, r.y,
                                  static_cast<unsigned>(r.width), static_cast<unsigned>(r.height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        pixels.resize(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(r.width) +
                       static_cast<size_t>(x)] = static_cast<uint32_t>(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

    // A click of button 1 at the centre of the record's rectangle; false
    // when it has none.
    bool click(const Fields& w) {
        Rect r;
        if (!rectOf(w, &r))
            return false;
        XTestFakeMotionEvent(display_, -1, r.x + r.width / 2, r.y + r.height / 2, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
        return true;
    }

private:
    Display* display_;
};

// Whether two grabs show the same picture: all but a few pixels alike
// (none of the views draws anything that changes between frames).
bool samePicture(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size() || a.empty())
        return false;
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ += a[i] != b[i];
    return differ * 200 <= a.size();
}

bool oneColour(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels)
        if (p != pixels.front())
            return false;
    return true;
}

// The picture the area settles on: grabs until two, 300 ms apart, agree
// and show more than one colour (on a busy machine the first frame may
// take longer than that, and an area not drawn yet is one colour).
std::vector<uint32_t> settledPicture(Screen& screen, const Rect& area, Started& program) {
    std::vector<uint32_t> last = screen.grab(area);
    while (program.alive()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<uint32_t> now = screen.grab(area);
        if (samePicture(now, last) && !oneColour(now))
            return now;
        last = std::move(now);
    }
    return {};
}

// How long a timed run waits for the picture after the start.
const double kPictureSeconds = 10;

// Grabs the area until it shows the picture; false when the program ended
// or kPictureSeconds passed first.
bool waitForPicture(Screen& screen, const Rect& area, const std::vector<uint32_t>& picture,
                    Started& program) {
    while (program.alive() && program.elapsed() < kPictureSeconds) {
        if (samePicture(screen.grab(area), picture))
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

// After a program was killed: waits until the server has taken its window
// away, so that the next round does not see its picture.
void waitUntilGone(Screen& screen, const Rect& area, const std::vector<uint32_t>& picture) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (samePicture(screen.grab(area), picture) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Switches the editor's 3-D view on as a user does, View and then "3D",
// as soon as the tree shows all its rows and "3D" is sensitive (a model
// with bodies is loaded). ready: the seconds until then; clicked: until
// the click on "3D". False when a step failed.
bool switchViewOn(Screen& screen, Started& editor, int rows, double* ready,
                  double* clicked = nullptr) {
    std::string text;
    if (!editor.dumpUntil(
            [rows](const std::string& t) {
                return countLines(t, "R\t") == rows && isSensitive(widgetRecord(t, "glTgl"));
            },
            &text))
        return false;
    *ready = editor.elapsed();
    if (!screen.click(widgetRecord(text, "menuBar.viewCascade")))
        return false;
    if (!editor.dumpUntil([](const std::string& t) { return isMapped(widgetRecord(t, "glTgl")); },
                          &text))
        return false;
    if (!screen.click(widgetRecord(text, "glTgl")))
        return false;
    if (clicked)
        *clicked = editor.elapsed();
    return true;
}

// The editor with the example files up to the first complete paint of its
// 3-D view, against the plain program that opens a GLw drawing area of
// the view's size and draws one frame.
void BM_StartupWithView(benchmark::State& state) {
    const std::string varko = buildDir() + "/app/varko";
    const std::string plain = buildDir() + "/bench/varko_plain_gl_window";
    if (!std::getenv("DISPLAY") || !exists(varko) || !exists(plain)) {
        state.SkipWithError(
            "needs $DISPLAY and the programs app/varko and bench/varko_plain_gl_window");
        return;
    }
    Screen screen;
    if (!screen.ok()) {
        state.SkipWithError("cannot open the display");
        return;
    }
    const std::vector<std::string> varkoArgs{varko, "-model", sourceDir() + "/examples/example.mdl",
                                             sourceDir() + "/examples/example.dof"};
    // First runs learn where the drawing area is and the picture it settles
    // on; the timed runs wait for that picture. The editor's is the one two
    // runs agree on: a run whose view stays unpainted after its first size
    // settles on another picture.
    Rect varkoArea, plainArea;
    std::vector<uint32_t> varkoPicture, plainPicture;
    int rows = 0;
    std::vector<std::vector<uint32_t>> learnt;
    for (int run = 0; run < 5 && varkoPicture.empty(); ++run) {
        std::vector<uint32_t> picture;
        {
            Started editor(varkoArgs);
            std::string text;
            editor.dumpUntil(
                [](const std::string& t) { return isSensitive(widgetRecord(t, "glTgl")); }, &text);
            rows = countLines(text, "R\t");
            double ready = 0;
            if (!switchViewOn(screen, editor, rows, &ready) ||
                !editor.dumpUntil(
                    [&](const std::string& t) {
                        const Fields area = widgetRecord(t, "glWidget", "GLwMDrawingArea");
                        return isMapped(area) && rectOf(area, &varkoArea);
                    },
                    &text)) {
                state.SkipWithError("the editor's 3-D view did not come up (View > 3D)");
                return;
            }
            picture = settledPicture(screen, varkoArea, editor);
        }
        waitUntilGone(screen, varkoArea, picture);
        for (const std::vector<uint32_t>& earlier : learnt)
            if (samePicture(picture, earlier))
                varkoPicture = picture;
        learnt.push_back(std::move(picture));
    }
    if (varkoPicture.empty()) {
        state.SkipWithError("no two runs of the editor showed the same picture in its view");
        return;
    }
    const std::vector<std::string> plainArgs{plain, std::to_string(varkoArea.width),
                                             std::to_string(varkoArea.height)};
    {
        Started baseline(plainArgs);
        std::string text;
        if (baseline.dumpUntil(
                [&](const std::string& t) {
                    const Fields area = widgetRecord(t, "glArea", "GLwMDrawingArea");
                    return isMapped(area) && rectOf(area, &plainArea);
                },
                &text))
            plainPicture = settledPicture(screen, plainArea, baseline);
    }
    waitUntilGone(screen, plainArea, plainPicture);
    if (oneColour(varkoPicture) || oneColour(plainPicture)) {
        state.SkipWithError("a drawing area shows one colour only: nothing was drawn");
        return;
    }

    // A run whose program does not show its picture in time counts
    // kPictureSeconds and its round is left out of the figures (counted as
    // failed_rounds): the editor's view has been seen to stay unpainted
    // after its first size now and then, and that is reported, not hidden.
    double varkoSeconds = 0, plainSeconds = 0;
    std::vector<double> readyTimes, viewTimes, menuTimes, paintTimes, varkoCpu, plainCpu;
    std::vector<bool> varkoFailed, plainFailed;
    const std::vector<std::vector<double>> times = bench::runRounds(
        state, {{"varko",
                 [&] {
                     {
                         Started editor(varkoArgs);
                         double ready = 0, clicked = 0;
                         const bool shown = switchViewOn(screen, editor, rows, &ready, &clicked) &&
                                            waitForPicture(screen, varkoArea, varkoPicture, editor);
                         varkoSeconds = shown ? editor.elapsed() : kPictureSeconds;
                         varkoFailed.push_back(!shown);
                         varkoCpu.push_back(editor.cpuSeconds());
                         if (shown) {
                             readyTimes.push_back(ready);
                             viewTimes.push_back(varkoSeconds - ready);
                             menuTimes.push_back(clicked - ready);
                             paintTimes.push_back(varkoSeconds - clicked);
                         }
                     }
                     waitUntilGone(screen, varkoArea, varkoPicture);
                 },
                 [&] { return varkoSeconds; }},
                {"plain",
                 [&] {
                     {
                         Started baseline(plainArgs);
                         const bool shown =
                             waitForPicture(screen, plainArea, plainPicture, baseline);
                         plainSeconds = shown ? baseline.elapsed() : kPictureSeconds;
                         plainFailed.push_back(!shown);
                         plainCpu.push_back(baseline.cpuSeconds());
                     }
                     waitUntilGone(screen, plainArea, plainPicture);
                 },
                 [&] { return plainSeconds; }}});
    std::vector<double> varkoTimes, plainTimes, varkoCpuShown, plainCpuShown;
    int failed = 0;
    for (size_t r = 0; r < times[0].size(); ++r) {
        if (varkoFailed[r] || plainFailed[r]) {
            ++failed;
            continue;
        }
        varkoTimes.push_back(times[0][r]);
        plainTimes.push_back(times[1][r]);
        varkoCpuShown.push_back(varkoCpu[r]);
        plainCpuShown.push_back(plainCpu[r]);
    }
    state.counters["failed_rounds"] = failed;
    state.counters["load_avg"] = bench::loadAverage();
    if (varkoTimes.empty()) {
        state.SkipWithError("no round showed both pictures");
        return;
    }
    state.counters["varko_ms"] = bench::median(varkoTimes) * 1e3;
    state.counters["plain_ms"] = bench::median(plainTimes) * 1e3;
    bench::ratioCounters(state, "ratio_plain", varkoTimes, plainTimes);
    state.counters["ready_ms"] = bench::median(readyTimes) * 1e3;
    state.counters["ready_max_ms"] = *std::max_element(readyTimes.begin(), readyTimes.end()) * 1e3;
    state.counters["view_ms"] = bench::median(viewTimes) * 1e3;
    state.counters["menu_ms"] = bench::median(menuTimes) * 1e3;
    state.counters["paint_ms"] = bench::median(paintTimes) * 1e3;
    state.counters["varko_cpu_ms"] = bench::median(varkoCpuShown) * 1e3;
    state.counters["plain_cpu_ms"] = bench::median(plainCpuShown) * 1e3;
    const double plainCpuMedian = bench::median(plainCpuShown);
    state.counters["cpu_ratio"] =
        plainCpuMedian > 0 ? bench::median(varkoCpuShown) / plainCpuMedian : 0;
    state.counters["rows"] = rows;
}

void BM_StartupWithExamples(benchmark::State& state) { startupAgainstPlainWindow(state, true); }
void BM_StartupEmpty(benchmark::State& state) { startupAgainstPlainWindow(state, false); }

BENCHMARK(BM_StartupWithExamples)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupWithView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupWithLargeDof)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
