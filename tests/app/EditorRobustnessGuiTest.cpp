// A seeded run of random gestures over the editor and whatever dialogs it
// opens: clicks on the widgets on the screen (mostly on what acts: buttons,
// toggles, fields, rows, scroll bars, the view), keys, drags with the first
// and middle buttons; between them, scripted steps reach what chance rarely
// does: View > 3D, Stats, each Tools and Options dialog, Help, and a save
// whose file must read back as the document. The program must never abort,
// hang (every few gestures it must answer the test hook) or print a
// sanitizer report; when a gesture ends it through Exit, its status is 0
// and it is started again. At the end it is closed as a user would, and
// what it printed is checked. A run that cannot bring it to exit, or that
// misses three scripted steps in a row, fails: it no longer tests. It
// works in a folder of its own: the files it opens are copies and it
// starts there, so no gesture writes elsewhere.
// A gesture that stops the test (the editor holding a grab of the server
// stops every request of the test's own connection) is reported with the
// last gestures and the editor's stack.
//
//   VARKO_ROBUSTNESS_SECONDS   how long (20 by default; 600 for the long run)
//   VARKO_ROBUSTNESS_SEED      the seed (52 by default)
//   VARKO_ROBUSTNESS_GROUP_MB  run the editor in a memory control group of
//                              its own whose limit comes down 5 MB at each
//                              scripted step, to this many MB above what it
//                              is charged (as a container whose memory other
//                              programs take); the kernel must kill nothing
//                              (where the machine allows a group)
// The seed, the gestures and the restarts are printed.
#include "tests/app/EditorJourney.h"
#include "tests/app/EditorProgram.h"
#include "tests/support/MemoryGroup.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using vedit::Dump;
using vedit::Editor;
using vedit::Record;

using vedit::examplePath;

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// A report of the sanitizers, an abort or an internal error in the output.
bool hasReport(const std::string& err) {
    for (const char* mark : {"AddressSanitizer", "LeakSanitizer",
                             "runtime error:", "UndefinedBehaviorSanitizer", "Aborted", "abort"})
        if (err.find(mark) != std::string::npos)
            return true;
    return false;
}

// Takes the crash of LeakSanitizer's own check at exit out of a program's
// output: the stop-the-world tracer that walks the threads at exit now and
// then crashes with Mesa's threads about ("Tracer caught signal 11", then
// "LeakSanitizer has encountered a fatal error" and its hints, status 1), a
// fault of the sanitizer runtime that is known upstream. The program's own
// exit was clean; only the leak check did not run. True when it was there.
bool takeOutLeakCheckCrash(std::string& err) {
    const size_t at = err.find("Tracer caught signal");
    if (at == std::string::npos ||
        err.find("LeakSanitizer has encountered a fatal error", at) == std::string::npos)
        return false;
    err.erase(at);  // the fatal error ends the program: nothing follows it
    return true;
}

// Where a program that stopped answering is: its threads' stacks through
// gdb, when there is one.
std::string stackOf(int pid) {
    const std::string command = "gdb -batch -p " + std::to_string(pid) +
                                " -ex 'thread apply all bt 40' 2>/dev/null | grep '^#'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, p))
            out += line;
        pclose(p);
    }
    return out;
}

// The process's state letter and the CPU time it used over one second
// (a program that waits uses none; one that spins uses about a second).
std::string busyOf(int pid) {
    auto sample = [pid](char* state) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(in, line);
        // The fields after the command name, which ends at the last ')'.
        const size_t close = line.rfind(')');
        std::istringstream rest(close == std::string::npos ? "" : line.substr(close + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; rest >> field; ++i) {
            if (i == 3)
                *state = field[0];
            if (i == 14 || i == 15)
                ticks += std::atol(field.c_str());
            if (i == 15)
                break;
        }
        return ticks;
    };
    char state = '?';
    const long before = sample(&state);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long used = sample(&state) - before;
    return std::string("state ") + state + ", " +
           std::to_string(used * 1000 / sysconf(_SC_CLK_TCK)) + " ms of CPU in the last second";
}

// The last gestures, for the report of a hang.
class GestureLog {
public:
    void add(const std::string& gesture) {
        std::lock_guard<std::mutex> lock(mutex_);
        last_.push_back(gesture);
        if (last_.size() > 20)
            last_.pop_front();
    }
    std::string text() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        for (const std::string& g : last_)
            out += "  " + g + "\n";
        return out;
    }

private:
    std::mutex mutex_;
    std::deque<std::string> last_;
};

// Ends the test program with a report when the test stops moving for
// kStallSeconds: a request of the test's own connection (a gesture, a
// screenshot) waits without end while the editor holds a grab of the
// server, and no timeout of the test's reaches into Xlib's wait.
// It is told at each gesture and at each poll of the editor's waits
// (Editor::onPoll), which one scripted step chains by the dozen, up to
// kStateWaitMs each. What it sees is therefore never more than the longest
// wait that does not poll the editor: one of the test's own X connection
// (a window looked for by its title), bounded by kStateWaitMs too.
class StallGuard {
public:
    static constexpr int kStallSeconds = vgui::kStateWaitMs / 1000 * 3 / 2;

    StallGuard(GestureLog& log, unsigned seed, int stallSeconds = kStallSeconds)
        : log_(log), seed_(seed), stallSeconds_(stallSeconds), thread_([this] { watch(); }) {}
    ~StallGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void moved(int editorPid) {
        pid_ = editorPid;
        last_ = now();
    }
    // Tells the guard of each poll of the editor's waits.
    void follow(vedit::Editor& editor) {
        editor.onPoll = [this, pid = editor.pid()] { moved(pid); };
        moved(editor.pid());
    }

private:
    static long long now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto tick = std::chrono::milliseconds(std::min(1000, stallSeconds_ * 100));
        while (!wake_.wait_for(lock, tick, [this] { return done_; })) {
            if (now() - last_ < stallSeconds_ * 1000LL)
                continue;
            const std::string report = "\nThe robustness test (seed " + std::to_string(seed_) +
                                       ") stopped moving for " + std::to_string(stallSeconds_) +
                                       " s. The last gestures:\n" + log_.text() + "The editor (" +
                                       busyOf(pid_) + "):\n" + stackOf(pid_) + "The test:\n" +
                                       stackOf(getpid());
            std::fputs(report.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(1);
        }
    }

    GestureLog& log_;
    unsigned seed_;
    int stallSeconds_;
    std::atomic<long long> last_{now()};
    std::atomic<int> pid_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// Whether a window other than the main one is up: a dialog, a message box
// or a menu.
bool popupShown(const Dump& d) {
    for (const Record& r : d.records)
        if (r[0] == "W" && r.size() == 8 && r[3] == "1" && r[4] == "1" &&
            r[1].compare(0, 5, "varko") != 0)
            return true;
    return false;
}

// The windows on the screen, for a report: each title with its shell's
// path, the one whose grab takes the input marked.
std::string windowsUp(const Dump& d) {
    const vedit::Texts grabs = d.inputGrabs();
    std::string out;
    for (const Record& r : d.records)
        if (r[0] == "W" && r.size() == 8 && r[4] == "1" &&
            r[2].find("Shell") != std::string::npos) {
            const bool input = !grabs.empty() && grabs[0] == r[1];
            out += "  \"" + r[7] + "\" (" + r[1] + (input ? ", takes the input" : "") + ")\n";
        }
    return out.empty() ? "  none\n" : out;
}

// Widgets a click on which does nothing of its own: the containers, the
// plain labels and separators. A target is drawn from them one time in ten.
bool isContainer(const Record& r) {
    if (r[0] != "W")
        return false;
    for (const char* kind : {"Form", "RowColumn", "BulletinBoard", "Frame", "ScrolledWindow",
                             "PanedWindow", "MainWindow", "Shell", "Separator", "Manager"})
        if (r[2].find(kind) != std::string::npos)
            return true;
    return r[2] == "XmLabel" || r[2] == "XmLabelGadget";
}

class EditorRobustnessGuiTest : public vedit::EditorJourneyTest {
protected:
    // The steps between the random gestures: the menu entry of each (a
    // cascade, then the entry), or a save checked by reading it back.
    struct Step {
        const char* cascade;
        const char* entry;
    };
    static constexpr Step kSteps[] = {
        {"viewCascade", "glTgl"},
        {nullptr, nullptr},  // a save, read back
        {"viewCascade", "showStatsBtn"},
        {"toolsCascade", "addBodyMapsBtn"},
        {"optionsCascade", "axesSizeBtn"},
        {"helpCascade", "onVersionBtn"},
        {nullptr, nullptr},
        {"toolsCascade", "removeUnusedBodyMapsBtn"},
        {"optionsCascade", "bonesBtn"},
        {"toolsCascade", "removeBodyMapsNotInModelBtn"},
        {"helpCascade", "onChangesBtn"},
        {nullptr, nullptr},
        {"toolsCascade", "unselectBodyMapsBtn"},
        {"toolsCascade", "unselectTranslationsBtn"},
        {"toolsCascade", "unselectRotationsBtn"},
        {"toolsCascade", "renumberSysVarIdsBtn"},
    };

    // Clicks the Cancel, Close or OK button of the dialog that takes the
    // input: the innermost modal dialog when one is up (a click on any
    // other does nothing then), else the first on the screen; false when
    // there is none.
    static bool closeADialog(Editor& editor) {
        const Dump d = editor.settled();
        const vedit::Texts grabs = d.inputGrabs();
        for (const Record& r : d.records) {
            if (!Dump::takesInput(r, grabs))
                continue;
            std::string name = r[1].substr(r[1].rfind('.') + 1);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name.find("cancel") != std::string::npos ||
                name.find("close") != std::string::npos || name == "ok")
                return vedit::click(r);
        }
        return false;
    }

    // Whether the menu entry was reached: a dialog or a menu left up by
    // the random gestures may stand in the way.
    static bool menuStep(Editor& editor, const Step& step) {
        const Dump d = editor.settled();
        const Record cascade = d.visible(step.cascade);
        if (cascade.empty() || cascade[5] != "1" || !vedit::click(cascade))
            return false;
        // Settled: the menu is up now or not at all.
        const Record entry = editor.settled().visible(step.entry);
        if (entry.empty() || entry[5] != "1") {
            vgui::pressKey("Escape");
            return false;
        }
        return vedit::click(entry);
    }

    // Save As to a new name, then that file opened again: the rows must be
    // the document's as it was saved. False when the save could not be
    // reached; a file that does not read back fails the test.
    bool saveAndReadBack(Editor& editor, const std::string& path) {
        const std::vector<std::string> before = editor.dump().rowLabels();
        // Each step is judged on a settled dump: what the keys brought is
        // on the screen by then (a question in the way ends the step).
        controlKey(editor, "s");
        if (!editor.settled().shown(vedit::kSelection) ||
            !typeInto(editor, vedit::kSelection, path))
            return false;
        const Dump saved = editor.settled();
        if (saved.records.empty() || saved.shown(vedit::kSelection) || !vtest::fileExists(path))
            return false;
        controlKey(editor, "o");
        if (!editor.settled().shown(vedit::kSelection) ||
            !typeInto(editor, vedit::kSelection, path))
            return false;
        const Dump d = editor.waitFor([&](const Dump& dump) {
            return !dump.shown(vedit::kSelection) &&
                   dump.text("varko").find(path) != std::string::npos;
        });
        EXPECT_FALSE(d.records.empty()) << "the saved " << path << " was not opened again\n"
                                        << editor.err();
        EXPECT_EQ(d.rowLabels(), before) << "the saved " << path << " reads back otherwise";
        return true;
    }
};

// Modal dialogs opened one from another, as the random gestures leave them
// (an error over New Directory over Open Model): the closing between the
// gestures reaches each, the innermost first. A click on the first Cancel
// in the order the widgets were made, Open Model's, did nothing while the
// others were up, and a run of seed 7 went blind there for good.
TEST_F(EditorRobustnessGuiTest, DialogsAreClosedInnermostFirst) {
    vtest::TempDir dir;
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")}, {},
                  dir.path());
    ASSERT_FALSE(
        editor.waitFor([](const Dump& d) { return !d.rowLabels().empty(); }).records.empty())
        << editor.err();
    controlKey(editor, "m");
    ASSERT_TRUE(clickOn(editor, "listTitle.newDirBtn"));
    ASSERT_TRUE(clickOn(editor, "newDirDialog.innerForm.btnForm.OKBtn"));  // no name: an error
    const Dump up = shown(editor, "errorMessageBox.OK");
    ASSERT_FALSE(up.inputGrabs().empty());
    EXPECT_EQ(up.inputGrabs()[0], "errorMessageBox_popup");
    for (const char* dialog : {"errorMessageBox", "newDirDialog", "openModelDialog"}) {
        SCOPED_TRACE(dialog);
        ASSERT_TRUE(closeADialog(editor));
        ASSERT_FALSE(gone(editor, dialog).records.empty()) << windowsUp(editor.dump());
    }
    controlKey(editor, "e");
    EXPECT_EQ(editor.wait(), 0) << editor.err();
}

// The stall guard was told only at each gesture, while one scripted step
// chains waits for the editor of up to kStateWaitMs each (a save and its
// reading back alone chain eleven): on a busy machine a step outlasted the
// guard and the run was ended as a stall (seed 52). The waits tell the
// guard at each poll now; a test stuck in a request of its own is still
// caught. Scaled down: a guard of 2 s, two waits of 1.5 s.
TEST_F(EditorRobustnessGuiTest, ChainedWaitsOutlastingTheGuardAreNoStall_TheyEndedTheRun) {
    const int guardSeconds = 2;
    const vtest::ChildResult waiting = vtest::runInChild([&] {
        GestureLog log;
        StallGuard guard(log, 52, guardSeconds);
        Editor editor({});
        guard.follow(editor);
        for (int wait = 0; wait < 2; ++wait)
            editor.waitFor([](const Dump&) { return false; }, 1500);
        return 0;
    });
    EXPECT_EQ(waiting.exitCode, 0) << waiting.output;
    const vtest::ChildResult stuck = vtest::runInChild([&] {
        GestureLog log;
        StallGuard guard(log, 52, guardSeconds);
        // A request that does not come back: the guard ends the program.
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    });
    EXPECT_EQ(stuck.exitCode, 1);
    EXPECT_NE(stuck.output.find("stopped moving for 2 s"), std::string::npos) << stuck.output;
}

TEST_F(EditorRobustnessGuiTest, RandomGesturesNeitherAbortNorHang) {
    const long seconds = envNumber("VARKO_ROBUSTNESS_SECONDS", 20);
    const unsigned seed = static_cast<unsigned>(envNumber("VARKO_ROBUSTNESS_SEED", 52));
    vgui::setWatchdog(static_cast<int>(seconds) + 300);
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    // Copies of the files in a folder of the test's own, where the editor
    // starts: a save or a new folder is made there.
    vtest::TempDir dir;
    const std::string dof = dir.file("walk.dof");
    const std::string model = dir.file("body.mdl");
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    vtest::writeFile(model, vtest::readFile(examplePath("example.mdl")));
    const std::vector<std::string> args{"-model", model, dof};
    // In a group of its own, when asked: roomy at first, then lowered at
    // each scripted step.
    const uint64_t mb = uint64_t(1) << 20;
    const long groupRoomMb = envNumber("VARKO_ROBUSTNESS_GROUP_MB", 0);
    std::unique_ptr<vtest::MemoryGroup> group;
    uint64_t groupLimit = 0;
    if (groupRoomMb > 0) {
        group = std::make_unique<vtest::MemoryGroup>(uint64_t(4096) * mb);
        if (!group->made())
            GTEST_SKIP() << group->whyNot();
    }
    auto start = [&] {
        std::unique_ptr<vtest::MemoryGroup::Joined> in;
        if (group)
            in = std::make_unique<vtest::MemoryGroup::Joined>(*group);
        return std::make_unique<Editor>(args, std::vector<std::string>{}, dir.path());
    };
    GestureLog log;
    StallGuard guard(log, seed);

    // Keys that cannot make a path leave the folder: no slash, no dot.
    const char* const keys[] = {"Return", "Escape", "Tab",   "BackSpace", "Delete", "Up",
                                "Down",   "Left",   "Right", "Home",      "End",    "a",
                                "x",      "1",      "7",     "0",         "minus",  "space"};
    const char* const controlKeys[] = {"n", "o", "s", "m", "x", "e"};

    auto editor = start();
    guard.follow(*editor);
    ASSERT_FALSE(
        editor->waitFor([](const Dump& d) { return !d.rowLabels().empty(); }).records.empty())
        << editor->err();
    // Scripted steps missed one after the other. A step may miss now and
    // then: a gesture just before it can leave what the Escape and the
    // closing of dialogs do not undo in one go (a question that a closed
    // dialog brings up, a menu posted again). Three in a row, thirty
    // gestures without reaching the menus, is a test gone blind: the
    // editor stuck where the test cannot bring it back (or a dialog that
    // does not close), and the rest of the run would test nothing.
    constexpr long kMissedStepsInARow = 3;
    long missedInARow = 0;
    long gestures = 0, restarts = 0, steps = 0, stepsReached = 0, saves = 0, leakCheckCrashes = 0;
    std::string output, stepTrace;
    std::vector<Record> targets, acting;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (gestures % 10 == 0 || targets.empty()) {
            const Dump d = editor->dump();
            if (d.records.empty()) {
                // No screenshot: it could wait on the editor's grab.
                if (editor->running())
                    FAIL() << "no answer to the test hook after " << gestures << " gestures (seed "
                           << seed << "); the last gestures:\n"
                           << log.text() << "the editor's stack:\n"
                           << stackOf(editor->pid());
                const int status = editor->wait();
                std::string err = editor->err();
                const bool leakCheckCrashed = takeOutLeakCheckCrash(err);
                leakCheckCrashes += leakCheckCrashed;
                if (!leakCheckCrashed) {
                    ASSERT_EQ(status, 0)
                        << "after " << gestures << " gestures (seed " << seed << "):\n"
                        << err;
                }
                output += err;
                ASSERT_FALSE(hasReport(output)) << output;
                editor = start();
                guard.follow(*editor);
                ++restarts;
                targets.clear();
                continue;
            }
            targets.clear();
            acting.clear();
            for (const Record& r : d.records) {
                const bool widget = r[0] == "W" && r.size() == 8 && r[3] == "1" && r[4] == "1";
                if ((widget && r[5] == "1") || (r[0] == "R" && r.size() == 7 && r[5] != "-")) {
                    targets.push_back(r);
                    if (!isContainer(r))
                        acting.push_back(r);
                }
            }
            if (targets.empty())
                continue;
        }
        ++gestures;
        guard.moved(editor->pid());
        if (gestures % 10 == 0) {
            // A scripted step, in turn, after Escape for whatever dialog or
            // menu the random gestures left up. Closing them may answer a
            // question with Yes that ends the editor (Exit with changes
            // not saved): the loop starts it again, and the step waits for
            // its next turn.
            vedit::pointAt(editor->dump().visible("hList.rowWindow"));
            vgui::pressKey("Escape");
            for (int round = 0; round < 4 && closeADialog(*editor); ++round) {}
            if (editor->settled().records.empty() && !editor->running()) {
                targets.clear();
                continue;
            }
            if (group) {
                const uint64_t floor = group->usage() + static_cast<uint64_t>(groupRoomMb) * mb;
                groupLimit =
                    groupLimit == 0 ? floor + 64 * mb : std::max(floor, groupLimit - 5 * mb);
                group->setLimit(groupLimit);
            }
            const Step& step = kSteps[steps++ % (sizeof kSteps / sizeof *kSteps)];
            log.add(std::string("step ") + (step.entry ? step.entry : "save"));
            const bool reached =
                step.entry ? menuStep(*editor, step)
                           : saveAndReadBack(*editor,
                                             dir.file("saved" + std::to_string(saves++) + ".dof"));
            stepsReached += reached;
            stepTrace += std::string(reached ? " +" : " -") + (step.entry ? step.entry : "save");
            targets.clear();
            missedInARow = reached ? 0 : missedInARow + 1;
            if (missedInARow == kMissedStepsInARow) {
                ADD_FAILURE() << kMissedStepsInARow << " scripted steps in a row were not reached"
                              << " after " << gestures << " gestures (seed " << seed
                              << "); on the screen:\n"
                              << windowsUp(editor->settled()) << "the last gestures:\n"
                              << log.text();
                break;
            }
            continue;
        }
        const int kind = pick(100);
        const std::vector<Record>& from = acting.empty() || pick(10) == 0 ? targets : acting;
        const Record& target = from[static_cast<size_t>(pick(static_cast<int>(from.size())))];
        log.add(std::to_string(kind) + " on " + target[0] + " " + target[1] +
                (target.size() > 6 ? " " + target[6].substr(0, 40) : ""));
        if (kind < 60) {
            vedit::click(target, pick(10) == 0 ? 3 : 1);
        } else if (kind < 80) {
            vedit::pointAt(target);
            vgui::pressKey(keys[pick(sizeof keys / sizeof *keys)]);
        } else if (kind < 85) {
            vedit::pointAt(target);
            vgui::pressKey(controlKeys[pick(sizeof controlKeys / sizeof *controlKeys)],
                           {"Control_L"});
        } else {
            // A drag from one target to another, mostly with the middle
            // button where it moves tree rows: from a row while no dialog or
            // menu is up. Elsewhere the middle button would start Motif's
            // drag and drop from a label or button of a dialog, which grabs
            // the server until the button comes up; the test's own release
            // (XTest, a request of its connection) then waits behind that
            // grab for ever, where a real mouse's release would not.
            const Record& to = targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
            int x0, y0, x1, y1;
            const size_t f0 = target[0] == "R" ? 5 : 6, f1 = to[0] == "R" ? 5 : 6;
            if (vedit::centreOf(target[f0], &x0, &y0) && vedit::centreOf(to[f1], &x1, &y1)) {
                const bool rowOnly = target[0] == "R" && !popupShown(editor->dump());
                const unsigned button = pick(4) == 0 || !rowOnly ? 1 : 2;
                vgui::movePointer(x0, y0);
                XTestFakeButtonEvent(vgui::display(), button, True, CurrentTime);
                for (int step = 1; step <= 4; ++step)
                    vgui::movePointer(x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4);
                XTestFakeButtonEvent(vgui::display(), button, False, CurrentTime);
                XSync(vgui::display(), False);
            }
        }
    }

    // Closed as a user would: the window manager's close, then Yes to any
    // question, until it is gone; whatever dialog is up is closed first,
    // the innermost modal one before those it was opened from.
    // Each step is taken on a settled dump, which comes once the editor has
    // handled the one before (or has ended).
    for (int attempt = 0; attempt < 20 && editor->running(); ++attempt) {
        const Dump d = editor->settled();
        const vedit::Texts grabs = d.inputGrabs();
        Record yes;
        for (const Record& r : d.records)
            if (yes.empty() && Dump::isOnScreen(r, "questionMessageBox.OK") &&
                Dump::takesInput(r, grabs))
                yes = r;
        if (!yes.empty()) {
            vedit::click(yes);
        } else if (closeADialog(*editor)) {
            continue;
        } else if (const Window w =
                       d.shown("mainWindow") ? vgui::findTopLevel(d.text("varko").c_str()) : 0) {
            vgui::sendDeleteWindow(w);
        }
    }
    const Dump last = editor->settled();
    int status = editor->running() ? -1 : editor->wait();
    std::string err = editor->err();
    if (takeOutLeakCheckCrash(err)) {
        ++leakCheckCrashes;
        status = 0;
    }
    output += err;
    std::printf(
        "seed %u: %ld gestures in %ld s, %ld restarts after Exit, %ld of %ld scripted "
        "steps reached (%s), status at the end %d, %ld leak checks at exit crashed in the "
        "sanitizer runtime\n",
        seed, gestures, seconds, restarts, stepsReached, steps, stepTrace.c_str(), status,
        leakCheckCrashes);
    EXPECT_FALSE(hasReport(output)) << output;
    if (group) {
        EXPECT_EQ(group->oomKills(), 0) << "the kernel ended the editor in its group";
    }
    if (status == -1)
        ADD_FAILURE() << "the editor could not be brought to exit; on the screen:\n"
                      << windowsUp(last);
    else
        EXPECT_EQ(status, 0) << output;
}

}  // namespace
