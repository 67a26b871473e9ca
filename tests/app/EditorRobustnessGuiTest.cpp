// A seeded run of random gestures over the editor and whatever dialogs it
// opens: clicks on the widgets on the screen, keys, drags with the first
// and middle buttons. The program must never abort, hang (every few
// gestures it must answer the test hook) or print a sanitizer report; when
// a gesture ends it through Exit, its status is 0 and it is started again.
// At the end it is closed as a user would, and what it printed is checked.
//
//   VARKO_ROBUSTNESS_SECONDS   how long (20 by default; 600 for the long run)
//   VARKO_ROBUSTNESS_SEED      the seed (52 by default)
// The seed, the gestures and the restarts are printed.
#include "tests/app/EditorProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using vedit::Dump;
using vedit::Editor;
using vedit::Record;

std::string examplePath(const char* name) {
    const std::string path = vtest::dataPath(std::string("../../examples/") + name);
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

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

class EditorRobustnessGuiTest : public vgui::GuiTest {};

TEST_F(EditorRobustnessGuiTest, RandomGesturesNeitherAbortNorHang) {
    const long seconds = envNumber("VARKO_ROBUSTNESS_SECONDS", 20);
    const unsigned seed = static_cast<unsigned>(envNumber("VARKO_ROBUSTNESS_SEED", 52));
    vgui::setWatchdog(static_cast<int>(seconds) + 300);
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    // The files in a folder of the test's own: a save writes there.
    vtest::TempDir dir;
    const std::string dof = dir.file("walk.dof");
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    const std::vector<std::string> args{"-model", examplePath("example.mdl"), dof};

    // Keys that cannot make a path leave the folder: no slash, no dot.
    const char* const keys[] = {"Return", "Escape", "Tab",   "BackSpace", "Delete", "Up",
                                "Down",   "Left",   "Right", "Home",      "End",    "a",
                                "x",      "1",      "7",     "0",         "minus",  "space"};
    const char* const controlKeys[] = {"n", "o", "s", "m", "x", "e"};

    auto editor = std::make_unique<Editor>(args);
    ASSERT_FALSE(
        editor->waitFor([](const Dump& d) { return !d.rowLabels().empty(); }).records.empty())
        << editor->err();
    long gestures = 0, restarts = 0;
    std::string output;
    std::vector<Record> targets;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (gestures % 10 == 0 || targets.empty()) {
            const Dump d = editor->dump();
            if (d.records.empty()) {
                if (editor->running()) {
                    vgui::reviewShot("robustness-hang");
                    FAIL() << "no answer to the test hook after " << gestures << " gestures (seed "
                           << seed << ")\n"
                           << stackOf(editor->pid());
                }
                const int status = editor->wait();
                ASSERT_EQ(status, 0) << "after " << gestures << " gestures (seed " << seed << "):\n"
                                     << editor->err();
                output += editor->err();
                ASSERT_FALSE(hasReport(output)) << output;
                editor = std::make_unique<Editor>(args);
                ++restarts;
                targets.clear();
                continue;
            }
            targets.clear();
            for (const Record& r : d.records) {
                const bool widget = r[0] == "W" && r.size() == 8 && r[3] == "1" && r[4] == "1";
                if ((widget && r[5] == "1") || (r[0] == "R" && r.size() == 7 && r[5] != "-"))
                    targets.push_back(r);
            }
            if (targets.empty())
                continue;
        }
        ++gestures;
        const int kind = pick(100);
        const Record& target = targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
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
            // A drag from one target to another, mostly with the middle button.
            const Record& to = targets[static_cast<size_t>(pick(static_cast<int>(targets.size())))];
            int x0, y0, x1, y1;
            const size_t f0 = target[0] == "R" ? 5 : 6, f1 = to[0] == "R" ? 5 : 6;
            if (vedit::centreOf(target[f0], &x0, &y0) && vedit::centreOf(to[f1], &x1, &y1)) {
                const unsigned button = pick(4) == 0 ? 1 : 2;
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
    // question, until it is gone; whatever dialog is up is closed first.
    for (int attempt = 0; attempt < 20 && editor->running(); ++attempt) {
        const Dump d = editor->dump();
        const Record yes = d.visible("questionMessageBox.OK");
        if (!yes.empty()) {
            vedit::click(yes);
        } else if (const Window w = vgui::findTopLevel(d.text("varko").c_str(), 1000)) {
            vgui::pressKey("Escape");
            vgui::sendDeleteWindow(w);
        }
        editor->wait(1000);
    }
    const int status = editor->wait(5000);
    output += editor->err();
    std::printf("seed %u: %ld gestures in %ld s, %ld restarts after Exit, status at the end %d\n",
                seed, gestures, seconds, restarts, status);
    EXPECT_FALSE(hasReport(output)) << output;
    EXPECT_TRUE(status == 0 || status == -1) << "status " << status << "\n" << output;
}

}  // namespace
