// The editor program (build/.../app/varko) run from a test: started with
// its standard output and error in files, the test hook's dump file set,
// and read back through that dump. A journey reads as a user's script:
//
//     vedit::Editor editor({"-model", model, dof});
//     editor.waitFor([](const vedit::Dump& d) { return d.rowLabels().size() == 90; });
//     vedit::click(editor.settled().visible("fileCascade"));
//     ...
//     EXPECT_EQ(editor.wait(), 0);
//
// Widgets are found in the dump by the end of their name path, and
// clicked and typed into through XTest at their place on the screen.
//
// A dump shows a window as soon as the server has mapped it, which may be
// before the editor has handled the mapping: a dialog's button row is
// spread across its form only then, and a main window takes its shortcut
// keys only then. What is clicked or typed into is therefore taken from a
// settled dump (Editor::settled, waitForSettled): one written after the
// editor was seen with nothing left to do.
#pragma once

#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vedit {

// The text of the editor's error box (exceptionDialog), by its name path.
inline constexpr char kErrorBoxText[] = "exceptionDialog.innerForm.childArea.textSW.text";

// The program beside the test programs: <build>/app/varko.
inline std::string editorPath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    path = path.substr(0, path.rfind('/'));  // <build>/tests
    return path.substr(0, path.rfind('/')) + "/app/varko";
}

// Texts read from a dump: the fields of a record, the labels of the rows.
// One past the end reads as an empty text: a test that reads a dump its
// wait came back without (empty after a timeout) fails on the value, with
// its message, instead of reading out of bounds.
class Texts : public std::vector<std::string> {
public:
    using std::vector<std::string>::vector;
    const std::string& operator[](size_t i) const {
        return i < size() ? std::vector<std::string>::operator[](i) : none();
    }
    const std::string& back() const { return empty() ? none() : std::vector<std::string>::back(); }

private:
    static const std::string& none() {
        static const std::string empty;
        return empty;
    }
};

// One line of the dump, split at its tabs.
using Record = Texts;

struct Dump {
    std::vector<Record> records;

    // The W record whose name path is path or ends in "." + path; empty
    // when there is none.
    Record widget(const std::string& path) const {
        for (const Record& r : records)
            if (r[0] == "W" && r.size() == 8 && endsWithPath(r[1], path))
                return r;
        return {};
    }
    bool has(const std::string& path) const { return !widget(path).empty(); }
    // The first widget at path that is on the screen (managed and
    // viewable); empty when none is.
    Record visible(const std::string& path) const {
        for (const Record& r : records)
            if (isOnScreen(r, path))
                return r;
        return {};
    }
    // The last widget at path that is on the screen: of modal boxes
    // stacked on one parent, the newest, on top, the one that takes input
    // (popups are dumped in the order they were made).
    Record newestVisible(const std::string& path) const {
        Record found;
        for (const Record& r : records)
            if (isOnScreen(r, path))
                found = r;
        return found;
    }
    bool shown(const std::string& path) const { return !visible(path).empty(); }
    // The text of the widget at path, the one on the screen when there is
    // one.
    std::string text(const std::string& path) const {
        Record r = visible(path);
        if (r.empty())
            r = widget(path);
        return r.empty() ? "" : r[7];
    }
    // The R records' labels in row order.
    Texts rowLabels() const {
        Texts out;
        for (const Record& r : records)
            if (r[0] == "R" && r.size() == 7)
                out.push_back(r[6]);
        return out;
    }
    Record row(int index) const {
        for (const Record& r : records)
            if (r[0] == "R" && r[1] == std::to_string(index))
                return r;
        return {};
    }
    // The paths of the widgets whose grabs (G records) let input through:
    // the last exclusive grab, that of the innermost modal dialog's shell or
    // of a posted menu's bar, and the grabs after it. Empty when no grab is
    // exclusive: then every window takes input.
    Texts inputGrabs() const {
        Texts paths;
        for (const Record& r : records)
            if (r[0] == "G" && r.size() == 4) {
                if (r[2] == "1")
                    paths.clear();
                if (r[2] == "1" || !paths.empty())
                    paths.push_back(r[1]);
            }
        return paths;
    }
    // Whether a widget record takes clicks and keys now: on the screen,
    // sensitive, and under a grab that lets input through (grabs, the
    // dump's inputGrabs) when a modal dialog or a menu holds one (nothing
    // outside it has input then).
    static bool takesInput(const Record& r, const Texts& grabs) {
        if (r[0] != "W" || r.size() != 8 || r[3] != "1" || r[4] != "1" || r[5] != "1")
            return false;
        if (grabs.empty())
            return true;
        for (const std::string& grab : grabs)
            if (r[1] == grab || r[1].compare(0, grab.size() + 1, grab + ".") == 0)
                return true;
        return false;
    }
    // The items of the list whose path ends in path.
    Texts listItems(const std::string& path) const {
        Texts out;
        for (const Record& r : records)
            if (r[0] == "L" && r.size() == 5 && endsWithPath(r[1], path))
                out.push_back(r[4]);
        return out;
    }

    // A widget record at path that is managed and viewable.
    static bool isOnScreen(const Record& r, const std::string& path) {
        return r[0] == "W" && r.size() == 8 && r[3] == "1" && r[4] == "1" &&
               endsWithPath(r[1], path);
    }
    static bool endsWithPath(const std::string& full, const std::string& tail) {
        if (full == tail)
            return true;
        return full.size() > tail.size() &&
               full.compare(full.size() - tail.size(), tail.size(), tail) == 0 &&
               full[full.size() - tail.size() - 1] == '.';
    }
};

// Whether the process has a handler for SIGUSR1 (its status in /proc): a
// signal sent before that would end it.
inline bool catchesDumpSignal(int pid) {
    // Until the child has executed the editor it is a copy of the test
    // program, whose handlers (valgrind's, for one) may catch the signal:
    // a signal sent then would reach the editor with its default action.
    char exe[4096];
    const ssize_t n =
        readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0 || std::string(exe, static_cast<size_t>(n)) != editorPath())
        return false;
    const std::string status = vtest::readFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("SigCgt:");
    if (at == std::string::npos)
        return false;
    const unsigned long long caught = std::strtoull(status.c_str() + at + 7, nullptr, 16);
    return (caught >> (SIGUSR1 - 1)) & 1;
}

inline Record split(const std::string& line) {
    Record fields;
    size_t from = 0;
    for (;;) {
        const size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos)
            return fields;
        from = tab + 1;
    }
}

// A place on the screen, in root-window coordinates.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;

    bool overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    bool inside(const Rect& o) const {
        return x >= o.x && y >= o.y && x + width <= o.x + o.width && y + height <= o.y + o.height;
    }
    std::string text() const {
        return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
               std::to_string(height);
    }
};

// The place of a dumped widget (W) or row (R); false when it has none.
inline bool rectOf(const Record& r, Rect* out) {
    const size_t field = r.empty() ? 0 : r[0] == "R" ? 5 : 6;
    return r.size() > field &&
           std::sscanf(r[field].c_str(), "%d,%d,%d,%d", &out->x, &out->y, &out->width,
                       &out->height) == 4 &&
           out->width > 0 && out->height > 0;
}

// The centre of a record's rectangle ("x,y,w,h" in field 6 of W, 5 of R).
inline bool centreOf(const std::string& rect, int* x, int* y) {
    int rx, ry, w, h;
    if (std::sscanf(rect.c_str(), "%d,%d,%d,%d", &rx, &ry, &w, &h) != 4 || w <= 0 || h <= 0)
        return false;
    *x = rx + w / 2;
    *y = ry + h / 2;
    return true;
}

class Editor {
public:
    // Starts the program with the arguments; extraEnv entries are
    // "NAME=value" ("NAME=" with nothing after it unsets NAME).
    // workDir, when not empty, is the program's working folder;
    // addressSpaceKb, when not 0, the address space (RLIMIT_AS) it starts
    // under, as on a machine with that much memory; memoryGroup, when not
    // empty, the folder of a memory control group (vtest::MemoryGroup's
    // path) the program joins before it is executed: the group is charged
    // with the program's pages alone, none of the test's (a test that
    // joins the group itself while it starts the program leaves there the
    // pages it copies as it goes on after the fork).
    explicit Editor(const std::vector<std::string>& args,
                    const std::vector<std::string>& extraEnv = {}, const std::string& workDir = "",
                    long addressSpaceKb = 0, const std::string& memoryGroup = "") {
        dumpPath_ = dir_.file("dump.txt");
        // A home of its own with the data folders, so that no dialog asks
        // to create one.
        const std::string home = dir_.file("home");
        std::string made = home;
        for (const char* sub : {"", "/Documents", "/halvern", "/workspace", "/default", "/dof"}) {
            made += sub;
            mkdir(made.c_str(), 0700);
        }
        const std::string out = dir_.file("stdout"), err = dir_.file("stderr");
        const std::string groupProcs = memoryGroup.empty() ? "" : memoryGroup + "/cgroup.procs";
        pid_ = fork();
        if (pid_ == 0) {
            if (!groupProcs.empty()) {
                // "0": the writing process.
                const int procs = open(groupProcs.c_str(), O_WRONLY | O_CLOEXEC);
                if (procs < 0 || write(procs, "0", 1) != 1)
                    _exit(124);
                close(procs);
            }
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            dup2(e, 2);
            setenv("VARKO_TEST_DUMP", dumpPath_.c_str(), 1);
            setenv("LANG", "C", 1);
            setenv("HOME", home.c_str(), 1);
            for (const char* name : {"HALVERN_DIR", "ZELK_DIR", "QU_DIR", "HALVERN_DATA_DIR",
                                     "ZELK_DATA_DIR", "QU_DATA_DIR"})
                unsetenv(name);
            for (const std::string& kv : extraEnv) {
                const size_t eq = kv.find('=');
                if (eq + 1 == kv.size())
                    unsetenv(kv.substr(0, eq).c_str());
                else
                    setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
            }
            if (!workDir.empty() && chdir(workDir.c_str()) != 0)
                _exit(126);
            if (addressSpaceKb > 0) {
                const rlim_t bytes = static_cast<rlim_t>(addressSpaceKb) * 1024;
                const struct rlimit limit { bytes, bytes };
                if (setrlimit(RLIMIT_AS, &limit) != 0)
                    _exit(125);
            }
            const std::string program = editorPath();
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Editor() {
        if (pid_ > 0 && status_ == kRunning) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Called at every poll of the waits below (a look at the editor, a
    // dump asked for): a watcher of the test (the robustness test's stall
    // guard) sees a test that waits for the editor move on, however long
    // its waits add up to, and one stuck in a request of its own not.
    std::function<void()> onPoll;

    // A fresh dump: the signal, then the file once it is renamed in place.
    // Empty when the program has ended or does not answer within timeoutMs.
    Dump dump(int timeoutMs = vgui::kStateWaitMs) {
        polled();
        unlink(dumpPath_.c_str());
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (running() && !catchesDumpSignal(pid_)) {
            polled();
            if (Clock::now() > end)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!running())
            return {};
        kill(pid_, SIGUSR1);
        while (!vtest::fileExists(dumpPath_)) {
            polled();
            if (!running() || Clock::now() > end)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Dump d;
        const std::string text = vtest::readFile(dumpPath_);
        size_t start = 0;
        while (start < text.size()) {
            const size_t nl = text.find('\n', start);
            d.records.push_back(split(text.substr(start, nl - start)));
            start = nl == std::string::npos ? text.size() : nl + 1;
        }
        return d;
    }
    // Dumps until condition(dump) holds; the last dump (empty on timeout
    // when none held).
    template <class Condition>
    Dump waitFor(Condition condition, int timeoutMs = vgui::kStateWaitMs) {
        return dumpUntil(condition, Clock::now() + std::chrono::milliseconds(timeoutMs), false);
    }
    // As waitFor, with settled dumps: the dump that is returned shows what
    // the editor made of every event sent to it before (see settled).
    template <class Condition>
    Dump waitForSettled(Condition condition, int timeoutMs = vgui::kStateWaitMs) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // Each dump takes in the events the server has sent the editor (it
        // synchronises with the server); the idle editor has handled them
        // when the next dump is written.
        dump(msLeft(end));
        return dumpUntil(condition, end, true);
    }
    // A dump written once the editor has handled everything sent to it
    // before the call and has nothing left to do: the places of the widgets
    // of a window laid out at its mapping, the frame the 3-D view draws
    // once idle, the box a failed request brings. Empty when the editor
    // ends or the time runs out.
    Dump settled(int timeoutMs = vgui::kStateWaitMs) {
        return waitForSettled([](const Dump&) { return true; }, timeoutMs);
    }
    // Whether the editor waits for input with nothing left to do: its main
    // thread sleeps in the toolkit's wait, a poll of the display connection
    // and the dump's wake-up pipe with a time-out other than zero
    // (/proc/<pid>/task/<pid>/syscall: "7 <fds> <count> <time-out> ...").
    // The toolkit sleeps there only when no event, signal, input, timer
    // that is due or work procedure is left (the 3-D view draws its frames
    // from a work procedure); a wait for a reply of the server polls the
    // connection alone. Where the system does not show the call, the editor
    // counts as idle.
    bool idle() {
        if (!running())
            return false;
        const std::string task = std::to_string(pid_);
        std::ifstream in("/proc/" + task + "/task/" + task + "/syscall");
        std::string call;
        if (!std::getline(in, call))
            return true;
        unsigned long number = 0, fds = 0, count = 0, timeout = 0;
        if (std::sscanf(call.c_str(), "%lu %lx %lx %lx", &number, &fds, &count, &timeout) != 4 ||
            count < 2)
            return false;
#ifdef SYS_poll
        if (number == SYS_poll)
            return timeout != 0;
#endif
        // Its time-out lies behind a pointer; one of zero never sleeps.
        return number == SYS_ppoll;
    }

    bool running() {
        if (status_ != kRunning)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_ == kRunning;
    }
    // The exit status (128 + signal when killed by one), -1 on timeout.
    int wait(int timeoutMs = vgui::kStateWaitMs) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (running()) {
            polled();
            if (Clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }
    std::string out() const { return vtest::readFile(dir_.file("stdout")); }
    std::string err() const { return vtest::readFile(dir_.file("stderr")); }
    int pid() const { return pid_; }
    const vtest::TempDir& dir() const { return dir_; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kRunning = -2;

    void polled() {
        if (onPoll)
            onPoll();
    }
    // The milliseconds left until end, at least 1.
    static int msLeft(Clock::time_point end) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        return left > 1 ? static_cast<int>(left) : 1;
    }
    // Dumps until condition(dump) holds, each once the editor is idle when
    // settle is set; empty when the editor ends or end passes first.
    template <class Condition>
    Dump dumpUntil(Condition& condition, Clock::time_point end, bool settle) {
        for (;;) {
            polled();
            if (settle && !waitUntilIdle(end))
                return {};
            Dump d = dump(msLeft(end));
            if (!d.records.empty() && condition(d))
                return d;
            if (!running() || Clock::now() > end)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // False when the editor ends or end passes first.
    bool waitUntilIdle(Clock::time_point end) {
        while (!idle()) {
            polled();
            if (!running() || Clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    vtest::TempDir dir_;
    std::string dumpPath_;
    int pid_ = -1;
    int status_ = kRunning;
};

// XTest at the centre of a dumped widget or row; false when it has no
// place on the screen. The record comes from a settled dump: in another
// the widget may not be where the editor puts it.
inline bool click(const Record& record, unsigned button = 1) {
    int x = 0, y = 0;
    const size_t field = record.empty() ? 0 : record[0] == "R" ? 5 : 6;
    if (record.size() <= field || !centreOf(record[field], &x, &y))
        return false;
    vgui::clickRoot(x, y, button);
    return true;
}
// The editor's main window on the server (its shell's window, by the
// title the dump shows), 0 when it is not on the screen.
inline Window mainWindowOf(Editor& editor) {
    const std::string title = editor.dump().text("varko");
    return title.empty() ? 0 : vgui::findTopLevel(title.c_str());
}
// Makes the main window width x height, as a window manager does (none
// runs on the test server); false when it is not on the screen. The test
// waits for what the editor makes of the new size.
inline bool resizeMainWindow(Editor& editor, int width, int height) {
    const Window window = mainWindowOf(editor);
    if (window == 0)
        return false;
    XResizeWindow(vgui::display(), window, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XSync(vgui::display(), False);
    return true;
}
inline bool pointAt(const Record& record) {
    int x = 0, y = 0;
    const size_t field = record.empty() ? 0 : record[0] == "R" ? 5 : 6;
    if (record.size() <= field || !centreOf(record[field], &x, &y))
        return false;
    vgui::movePointer(x, y);
    return true;
}

}  // namespace vedit
