// The editor in a memory control group of its own, as in a container: a
// group charges what the editor has in memory, and the kernel ends a
// process that takes its group past the limit (SIGKILL), which nothing in
// the process can catch. A dense file opened over an edit is refused with
// a message naming it, or taken and then shown or refused by the 3-D view,
// and the edit stays: the kernel kills nothing. Each test makes a group
// where the machine allows one (root and a memory controller, not under
// valgrind) and says why it skips otherwise.
#include "tests/app/EditorJourney.h"
#include "tests/app/EditorProgram.h"

#include "app/StartupMemory.h"
#include "base/ZtAvailableMemory.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "bodymap/ZaUnlockedTransform.h"
#include "drawing/ZagModel.h"
#include "tests/support/MemoryGroup.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vedit::Dump;
using vedit::Editor;
using vedit::examplePath;

using vedit::kSelection;
constexpr uint64_t kMegabyte = uint64_t(1) << 20;

class EditorMemoryGroupGuiTest : public vedit::EditorJourneyTest {
protected:
    void SetUp() override {
        vedit::EditorJourneyTest::SetUp();
        if (vtest::runningOnValgrind())
            GTEST_SKIP() << "valgrind's own memory falls under the group's limit";
        if (!group.made())
            GTEST_SKIP() << group.whyNot();
    }

    // The sanitizer's quarantine off, so that memory freed serves again as
    // in the C library's heap (with it, each allocation takes room of its
    // own and the group charges memory the release build reuses), as
    // Editor's extraEnv takes it.
    static std::string quarantineOff() {
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        return std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
               ":quarantine_size_mb=0";
    }
    // The editor on the examples, started in the group (charged to it from
    // its first page on), with the pelvis's TX driven by sysvar 55: an edit
    // the editor must keep. extraEnv as Editor takes it; the quarantine is
    // off unless it names ASAN_OPTIONS.
    bool startEdited(std::vector<std::string> extraEnv = {}) {
        bool sanitizerNamed = false;
        for (const std::string& e : extraEnv)
            sanitizerNamed |= e.rfind("ASAN_OPTIONS=", 0) == 0;
        if (!sanitizerNamed)
            extraEnv.push_back(quarantineOff());
        {
            const vtest::MemoryGroup::Joined in(group);
            if (!in.joined())
                return false;
            editor = std::make_unique<Editor>(
                std::vector<std::string>{"-model", examplePath("example.mdl"),
                                         examplePath("example.dof")},
                extraEnv);
        }
        return !editor->waitFor([](const Dump& d) { return d.rowLabels().size() == 90; })
                    .records.empty() &&
               clickRow(*editor, "TX: 1") && typeInto(*editor, "simplePanel.textField", "55") &&
               !editor->waitFor([](const Dump& d) { return d.rowLabels()[1] == "TX: 55"; })
                    .records.empty();
    }
    // A dense model file of the test's own.
    std::string denseModel(const char* section, const char* line, int lines) {
        const std::string path = dir.file(std::string(section) + ".mdl");
        vtest::writeFile(path, vtest::denseModelText(section, line, lines));
        return path;
    }
    // Opens the model through File > Open Model (Ctrl+M).
    bool openModel(const std::string& path) {
        controlKey(*editor, "m");
        return typeInto(*editor, kSelection, path);
    }
    // The error box's text, its wrapped lines joined; empty when none comes.
    std::string errorBoxText() {
        std::string message =
            shown(*editor, "exceptionDialog_popup.exceptionDialog").text(vedit::kErrorBoxText);
        for (size_t at; (at = message.find("\\n")) != std::string::npos;)
            message.replace(at, 2, " ");
        return message;
    }
    // View > 3D.
    bool toggleView() { return clickOn(*editor, "viewCascade") && clickOn(*editor, "glTgl"); }
    // The editor started in the group, with nothing of the test's charged
    // to it.
    void startInGroup(const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {}) {
        editor = std::make_unique<Editor>(args, env, "", 0, group.path());
    }
    std::string why() {
        return std::to_string(group.oomKills()) + " out-of-memory kill(s) in the group; " +
               editor->err();
    }

    // The editor on copies of the examples in the test's folder, so that a
    // recovery file goes there (startEdited's way otherwise).
    bool startEditedOnCopies() {
        const std::string dof = dir.file("walk.dof"), model = dir.file("body.mdl");
        vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
        vtest::writeFile(model, vtest::readFile(examplePath("example.mdl")));
        {
            const vtest::MemoryGroup::Joined in(group);
            if (!in.joined())
                return false;
            editor =
                std::make_unique<Editor>(std::vector<std::string>{"-model", model, dof},
                                         std::vector<std::string>{quarantineOff()}, dir.path());
        }
        return !editor->waitFor([](const Dump& d) { return d.rowLabels().size() == 90; })
                    .records.empty() &&
               clickRow(*editor, "TX: 1") && typeInto(*editor, "simplePanel.textField", "55") &&
               !editor->waitFor([](const Dump& d) { return d.rowLabels()[1] == "TX: 55"; })
                    .records.empty();
    }
    // The group's limit set to what it is charged now plus room; the editor
    // measures again within a quarter of a second when idle, and before
    // each command.
    bool leaveRoom(uint64_t room) {
        if (!group.setLimit(group.usage() + room))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
    }
    // The recovery files in the test's folder whose pelvis has its TX
    // driven by the sysvar id.
    int recoveredWithTx(int id) {
        int found = 0;
        if (DIR* d = ::opendir(dir.path().c_str())) {
            while (const dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name.find(".recovered") == std::string::npos)
                    continue;
                ZaMapping back;
                const ZaUnlockedBodyMap* pelvis =
                    back.read(ZtStr(dir.file(name).c_str()), false) ? back.bodyMap(1) : nullptr;
                const ZaUnlockedTransform* tx = pelvis ? pelvis->findByCode(1) : nullptr;
                found += tx && tx->simpleSysVarId() == id;
            }
            ::closedir(d);
        }
        return found;
    }
    // Answers a question with No (Yes where yes), or closes the innermost
    // dialog up (its Cancel, Close or OK), until none is; false when the
    // editor ended meanwhile.
    bool closeAll(bool yes = false) {
        for (int round = 0; round < 6 && editor->running(); ++round) {
            const Dump d = editor->settled();
            if (d.records.empty())
                break;
            if (d.shown("questionMessageBox")) {
                answer(*editor, yes);
                continue;
            }
            const vedit::Texts grabs = d.inputGrabs();
            bool clicked = false;
            for (const vedit::Record& r : d.records) {
                if (clicked || !Dump::takesInput(r, grabs))
                    continue;
                std::string name = r[1].substr(r[1].rfind('.') + 1);
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (name.find("cancel") != std::string::npos ||
                    name.find("close") != std::string::npos || name == "ok")
                    clicked = vedit::click(r);
            }
            if (!clicked)
                break;
        }
        return editor->running();
    }
    // A menu entry: the cascade, then the entry; false when either is not
    // there to click.
    bool menu(const char* cascade, const char* entry) {
        return clickOn(*editor, cascade) && clickOn(*editor, entry);
    }

    // Roomy until a test lowers its limit. Declared first, it goes last,
    // once the editor has ended.
    vtest::MemoryGroup group{4096 * kMegabyte};
    vtest::TempDir dir;
    std::unique_ptr<Editor> editor;
};

// A model of 250,000 bones opened by the menu over an edit, in a container
// whose group left 150 to 250 MB, took the group past its limit: the read's
// fence held what the editor maps, while the group charges what it has in
// memory, and the heap's pages given back to the system and handed out
// again escaped it. The kernel ended the editor a second after OK, with
// the edit. With 150 MB left the model is refused with a message naming
// it, the edit and the model that was open stay, and View > 3D shows that
// model or says why it does not.
TEST_F(EditorMemoryGroupGuiTest, ADenseModelInAGroupIsRefused_TheKernelEndedTheEditor) {
    const std::string bones = denseModel("BONES", "0 0 0 0 0 1\n", 250000);
    ASSERT_TRUE(startEdited()) << (editor ? editor->err() : "cannot join " + group.path());
    const vedit::Texts rows = editor->dump().rowLabels();
    ASSERT_TRUE(group.setLimit(group.usage() + 150 * kMegabyte));

    ASSERT_TRUE(openModel(bones));
    const std::string message = errorBoxText();
    ASSERT_TRUE(editor->running()) << why();
    EXPECT_TRUE(message.rfind("Unable to allocate memory to read \"" + bones + "\"", 0) == 0 ||
                message.rfind("File \"" + bones + "\" is too large to ", 0) == 0)
        << message;
    ASSERT_TRUE(clickOn(*editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    ASSERT_TRUE(clickOn(*editor, "btnForm.CancelBtn"));
    gone(*editor, kSelection);
    EXPECT_EQ(editor->dump().rowLabels(), rows) << "the edit or the model's bodies are gone";

    // The model that stayed is shown, or refused with a message naming it
    // where what the refused read took is not back yet (under the
    // sanitizers it waits in quarantine).
    ASSERT_TRUE(toggleView()) << why();
    const Dump d = editor->waitForSettled([](const Dump& now) {
        return now.shown("glPanel.SceneManip") || now.shown("exceptionDialog");
    });
    ASSERT_TRUE(editor->running()) << why();
    if (!d.shown("glPanel.SceneManip")) {
        EXPECT_EQ(errorBoxText().rfind("File \"" + examplePath("example.mdl") +
                                           "\" is too large to draw in the 3-D view: ",
                                       0),
                  0u);
    }
    EXPECT_EQ(group.oomKills(), 0);
}

// A model the group could hold was taken, and View > 3D then drew it past
// the group's limit: what the OpenGL driver takes to draw a model (about
// 110 MB for 700,000 triangles under llvmpipe) was in no check, and the
// kernel ended the editor with the edit. With 48 MB left once the model is
// taken, View > 3D refuses to show it, naming its file; the toggle goes
// off, and the editor goes on with its edit.
TEST_F(EditorMemoryGroupGuiTest, AModelTheGroupCannotDrawIsNotShown_ViewThreeDEndedTheEditor) {
    const std::string strips = denseModel("TRIANGLE_STRIPS", "1 2 3\n", 700000);
    ASSERT_TRUE(startEdited()) << (editor ? editor->err() : "cannot join " + group.path());
    ASSERT_TRUE(openModel(strips));
    gone(*editor, kSelection);
    const vedit::Texts rows = editor->settled().rowLabels();
    ASSERT_EQ(rows[1], "TX: 55") << editor->err();
    ASSERT_TRUE(group.setLimit(group.usage() + 48 * kMegabyte));

    ASSERT_TRUE(toggleView());
    const std::string message = errorBoxText();
    ASSERT_TRUE(editor->running()) << why();
    EXPECT_EQ(message.rfind("File \"" + strips +
                                "\" is too large to draw in the 3-D view: drawing it takes about ",
                            0),
              0u)
        << message;
    ASSERT_TRUE(clickOn(*editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    const Dump d = editor->settled();
    EXPECT_EQ(d.widget("glTgl")[7], "0") << "the toggle stayed on";
    EXPECT_FALSE(d.shown("glPanel.SceneManip"));
    EXPECT_EQ(d.rowLabels(), rows) << "the edit is gone";
    EXPECT_TRUE(editor->running()) << why();
    EXPECT_EQ(group.oomKills(), 0);
}

// View > 3D shown on the examples over an edit, then the group's room cut
// to what it charges and 2 MB, as a container's neighbours take it, and
// the window resized to 1590 x 1190: the OpenGL driver took the buffers of
// the larger view past the limit, and the kernel ended the editor with the
// edit. A new size is checked as showing the view is: the view goes, its
// toggle off, with the message naming the model; the edit stays and the
// kernel kills nothing. (The sanitizer's quarantine is off, so that memory
// freed serves again as in the C library's heap; with it, each allocation
// would take room of its own.)
TEST_F(EditorMemoryGroupGuiTest, AResizeTheGroupCannotDrawHidesTheView_TheKernelEndedTheEditor) {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    ASSERT_TRUE(startEdited(
        {std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":quarantine_size_mb=0"}))
        << (editor ? editor->err() : "cannot join " + group.path());
    ASSERT_TRUE(toggleView());
    const vedit::Texts rows = shown(*editor, "glPanel.SceneManip").rowLabels();
    ASSERT_EQ(rows[1], "TX: 55") << editor->err();
    ASSERT_TRUE(group.setLimit(group.usage() + 2 * kMegabyte));

    ASSERT_TRUE(vedit::resizeMainWindow(*editor, 1590, 1190));
    const std::string message = errorBoxText();
    ASSERT_TRUE(editor->running()) << why();
    const std::string head = "File \"" + examplePath("example.mdl") +
                             "\" is too large to draw in the 3-D view: drawing it takes about ";
    const std::string tail = " The 3-D view stays off; the document is untouched.";
    EXPECT_EQ(message.rfind(head, 0), 0u) << message;
    EXPECT_TRUE(message.size() > tail.size() &&
                message.compare(message.size() - tail.size(), tail.size(), tail) == 0)
        << message;
    // Room again for the state dumps the test reads from here on (each
    // takes memory of the editor's own), as the box is up.
    ASSERT_TRUE(group.setLimit(group.usage() + 64 * kMegabyte));
    ASSERT_TRUE(clickOn(*editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    const Dump d = editor->settled();
    EXPECT_EQ(d.widget("glTgl")[7], "0") << "the toggle stayed on";
    EXPECT_FALSE(d.shown("glPanel.SceneManip"));
    EXPECT_EQ(d.rowLabels(), rows) << "the edit is gone";
    EXPECT_TRUE(editor->running()) << why();
    EXPECT_EQ(group.oomKills(), 0);
}

// A model opened by the menu over an edit while the 3-D view is shown, in
// a group with a few MB of room: the model and the view's drawing of it
// were checked as one, so that a model the room held was refused and the
// view kept the old one. The model is taken, and the view, which cannot
// draw it in that room, goes, its toggle off, with the message naming the
// model; the edit stays and the kernel kills nothing.
TEST_F(EditorMemoryGroupGuiTest, AModelOpenedOverTheViewIsTakenAndTheViewGoes_TheModelWasRefused) {
    const std::string small = denseModel("POLYGONS", "1 2 3\n", 10);
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    ASSERT_TRUE(startEdited(
        {std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":quarantine_size_mb=0"}))
        << (editor ? editor->err() : "cannot join " + group.path());
    ASSERT_TRUE(toggleView());
    const vedit::Texts rows = shown(*editor, "glPanel.SceneManip").rowLabels();
    ASSERT_EQ(rows[1], "TX: 55") << editor->err();
    controlKey(*editor, "m");
    ASSERT_FALSE(shown(*editor, kSelection).records.empty()) << editor->err();
    ASSERT_TRUE(group.setLimit(group.usage() + 8 * kMegabyte));

    ASSERT_TRUE(typeInto(*editor, kSelection, small));
    const std::string message = errorBoxText();
    ASSERT_TRUE(editor->running()) << why();
    EXPECT_EQ(message.rfind("File \"" + small +
                                "\" is too large to draw in the 3-D view: drawing it takes about ",
                            0),
              0u)
        << message;
    ASSERT_TRUE(clickOn(*editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    const Dump d = gone(*editor, kSelection);
    EXPECT_EQ(d.widget("glTgl")[7], "0") << "the toggle stayed on";
    EXPECT_FALSE(d.shown("glPanel.SceneManip"));
    // The document as it was, its bodies named by the new model: the
    // pelvis alone.
    const vedit::Texts now = d.rowLabels();
    EXPECT_EQ(now.size(), rows.size());
    EXPECT_EQ(now[1], "TX: 55") << "the edit is gone";
    EXPECT_EQ(now[7], "(002) ") << "the model was not taken";
    EXPECT_TRUE(editor->running()) << why();
    EXPECT_EQ(group.oomKills(), 0);
}

// 700,000 lines, whose drawing took 80 MB in the release build, were
// refused the view in a group that had room for them: every dense model
// was estimated at the driver's most, 213 MB for a screen of 1600 x 1200.
// What the view takes is estimated from what the model draws: with room
// for that estimate the view shows the lines, and the kernel kills
// nothing.
TEST_F(EditorMemoryGroupGuiTest, DenseLinesWithRoomForThemAreShown_EveryDenseModelWasRefused) {
    const std::string lines = denseModel("LINES", "1 2 3\n", 700000);
    ASSERT_TRUE(startEdited()) << (editor ? editor->err() : "cannot join " + group.path());
    ASSERT_TRUE(openModel(lines));
    gone(*editor, kSelection);
    const vedit::Texts rows = editor->settled().rowLabels();
    ASSERT_EQ(rows[1], "TX: 55") << editor->err();
    // Room for the estimate at a view as large as the screen, and a little.
    ZagDrawCounts drawn;
    drawn.lineSegments = 2 * 700000;
    Screen* screen = DefaultScreenOfDisplay(vgui::display());
    const uint64_t room =
        ZagModel::memoryToDraw(drawn, static_cast<uint64_t>(WidthOfScreen(screen)) *
                                          static_cast<uint64_t>(HeightOfScreen(screen))) +
        16 * kMegabyte;
    ASSERT_TRUE(group.setLimit(group.usage() + room));

    ASSERT_TRUE(toggleView());
    const Dump d = editor->waitForSettled([](const Dump& now) {
        return now.shown("glPanel.SceneManip") || now.shown("exceptionDialog");
    });
    ASSERT_TRUE(editor->running()) << why();
    EXPECT_TRUE(d.shown("glPanel.SceneManip")) << errorBoxText();
    EXPECT_EQ(d.widget("glTgl")[7], "1");
    EXPECT_EQ(d.rowLabels(), rows);
    // Drawn again at the same size, it stays within the room.
    ASSERT_TRUE(clickOn(*editor, "resetMotionBtn"));
    EXPECT_FALSE(editor->settled().records.empty()) << why();
}

// With little room left in the group, every command the menus have, the
// file dialogs and a resize of the window with the 3-D view shown: the
// kernel ended the editor, with its edit and no word (a resize with 2 MB
// left, Save DOF As and the removals outside any refusal, a write to the X
// connection). The group's limit lowered to its use plus 8 MB under the
// running editor: nothing is killed, and where the editor ends, it leaves a
// recovery file with its edit first.
TEST_F(EditorMemoryGroupGuiTest, EveryCommandWithLittleRoomEndsNoEditorWithItsEdits_TheKernelDid) {
    ASSERT_TRUE(startEditedOnCopies()) << (editor ? editor->err() : "cannot join " + group.path());
    ASSERT_TRUE(toggleView());
    ASSERT_FALSE(shown(*editor, "glPanel.SceneManip").records.empty()) << editor->err();
    ASSERT_TRUE(clickRow(*editor, "TX: 55"));
    ASSERT_TRUE(leaveRoom(8 * kMegabyte));

    const std::string saved = dir.file("saved.dof");
    struct Step {
        const char* what;
        std::function<bool()> run;  // false: not reached
        bool yes = false;           // a question it asks is answered Yes
    };
    const std::vector<Step> steps = {
        {"View > Stats...", [&] { return menu("viewCascade", "showPulldown.showStatsBtn"); }},
        {"View > Hierarchy", [&] { return menu("viewCascade", "showPulldown.viewTgl"); }},
        {"View > Hierarchy back", [&] { return menu("viewCascade", "showPulldown.viewTgl"); }},
        {"the window resized",
         [&] {
             const Window w = vgui::findTopLevel(editor->settled().text("varko").c_str());
             if (!w)
                 return false;
             XResizeWindow(vgui::display(), w, 1590, 1190);
             XSync(vgui::display(), False);
             return true;
         }},
        {"View > 3D", [&] { return menu("viewCascade", "showPulldown.glTgl"); }},
        {"View > 3D again", [&] { return menu("viewCascade", "showPulldown.glTgl"); }},
        {"Tools > Add Body Maps...",
         [&] { return menu("toolsCascade", "toolsPulldown.addBodyMapsBtn"); }},
        {"Tools > Remove Selected Body Map",
         [&] { return menu("toolsCascade", "toolsPulldown.removeBodyMapBtn"); }},
        {"Tools > Remove Unused Body Maps",
         [&] { return menu("toolsCascade", "toolsPulldown.removeUnusedBodyMapsBtn"); }},
        {"Tools > Remove Body Maps Not In Model",
         [&] { return menu("toolsCascade", "toolsPulldown.removeBodyMapsNotInModelBtn"); }},
        {"Tools > Deselect Body Maps",
         [&] { return menu("toolsCascade", "toolsPulldown.unselectBodyMapsBtn"); }},
        {"Tools > Deselect Translations",
         [&] { return menu("toolsCascade", "toolsPulldown.unselectTranslationsBtn"); }},
        {"Tools > Deselect Rotations",
         [&] { return menu("toolsCascade", "toolsPulldown.unselectRotationsBtn"); }},
        {"Tools > Renumber SysVar Ids",
         [&] { return menu("toolsCascade", "toolsPulldown.renumberSysVarIdsBtn"); }, true},
        {"Options > Axes Size...",
         [&] { return menu("optionsCascade", "optionsPulldown.axesSizeBtn"); }},
        {"Options > Bones...", [&] { return menu("optionsCascade", "optionsPulldown.bonesBtn"); }},
        {"Help > On Version...", [&] { return menu("helpCascade", "helpPulldown.onVersionBtn"); }},
        {"Help > On Changes...", [&] { return menu("helpCascade", "helpPulldown.onChangesBtn"); }},
        {"File > Open DOF...", [&] { return menu("fileCascade", "filePulldown.openBtn"); }, true},
        {"File > Open Model...", [&] { return menu("fileCascade", "filePulldown.openModelBtn"); }},
        {"File > Save DOF As...",
         [&] {
             return menu("fileCascade", "filePulldown.saveDOFAsBtn") &&
                    typeInto(*editor, kSelection, saved);
         }},
        {"File > New DOF", [&] { return menu("fileCascade", "filePulldown.newBtn"); }},
    };
    // The pelvis's TX as the tree last showed it: the edit, renumbered.
    std::string tx = "TX: 55", reached;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!closeAll())
            break;
        reached += std::string(step.run() ? " +" : " -") + step.what;
        if (!closeAll(step.yes))
            break;
        const vedit::Texts rows = editor->settled().rowLabels();
        if (rows.size() > 1 && rows[1].rfind("TX: ", 0) == 0)
            tx = rows[1];
    }
    const bool running = editor->running();
    if (!running)
        editor->wait();
    std::printf("steps:%s; the editor %s\n", reached.c_str(), running ? "runs" : "ended");
    EXPECT_EQ(group.oomKills(), 0) << reached << "\n" << editor->err();
    EXPECT_NE(tx, "TX: 1") << "the edit is gone;" << reached;
    if (!running) {
        EXPECT_EQ(recoveredWithTx(std::stoi(tx.substr(4))), 1)
            << "the editor ended without its recovery file;" << reached << "\n"
            << editor->err();
    }
}

// With 12 MB left in the group, the commands of the examples' document ran
// out of a fixed margin that the heap's pages given back took: Stats on a
// document of two body maps was refused as needing more than 12.9 MB. Each
// command takes far less; each runs.
TEST_F(EditorMemoryGroupGuiTest,
       CommandsThatFitRunWithTwelveMegabytesLeft_AFixedMarginRefusedThem) {
    ASSERT_TRUE(startEditedOnCopies()) << (editor ? editor->err() : "cannot join " + group.path());
    ASSERT_TRUE(leaveRoom(12 * kMegabyte));
    const std::string ids = "addBMapsDialog.innerForm.childArea.bottomForm.textForm.text";
    const struct {
        const char* what;
        std::function<bool()> run;
        std::function<bool(const Dump&)> done;
        bool yes = false;
    } commands[] = {
        {"View > Stats...", [&] { return menu("viewCascade", "showPulldown.showStatsBtn"); },
         [](const Dump& d) { return d.shown("statsDialog"); }},
        {"View > Hierarchy", [&] { return menu("viewCascade", "showPulldown.viewTgl"); },
         [](const Dump& d) { return d.widget("showPulldown.viewTgl")[7] == "1"; }},
        {"View > Hierarchy back", [&] { return menu("viewCascade", "showPulldown.viewTgl"); },
         [](const Dump& d) { return d.widget("showPulldown.viewTgl")[7] == "0"; }},
        {"Tools > Renumber SysVar Ids",
         [&] { return menu("toolsCascade", "toolsPulldown.renumberSysVarIdsBtn"); },
         [](const Dump& d) { return d.rowLabels()[1] != "TX: 55"; }, true},
        {"Tools > Add Body Maps... of one id",
         [&] {
             if (!menu("toolsCascade", "toolsPulldown.addBodyMapsBtn") || !clickOn(*editor, ids))
                 return false;
             vgui::typeText("30");
             return clickOn(*editor, "addBMapsDialog.innerForm.btnForm.AddBtn");
         },
         [](const Dump& d) { return d.rowLabels().size() > 90; }},
        {"Tools > Remove Unused Body Maps",
         [&] { return menu("toolsCascade", "toolsPulldown.removeUnusedBodyMapsBtn"); },
         [](const Dump& d) { return !d.shown("exceptionDialog"); }, true},
        {"Tools > Remove Body Maps Not In Model",
         [&] { return menu("toolsCascade", "toolsPulldown.removeBodyMapsNotInModelBtn"); },
         [](const Dump& d) { return !d.shown("exceptionDialog"); }, true},
        {"Tools > Deselect Body Maps",
         [&] { return menu("toolsCascade", "toolsPulldown.unselectBodyMapsBtn"); },
         [](const Dump& d) { return !d.shown("exceptionDialog"); }},
        {"Tools > Deselect Translations",
         [&] { return menu("toolsCascade", "toolsPulldown.unselectTranslationsBtn"); },
         [](const Dump& d) { return !d.shown("exceptionDialog"); }},
        {"Tools > Deselect Rotations",
         [&] { return menu("toolsCascade", "toolsPulldown.unselectRotationsBtn"); },
         [](const Dump& d) { return !d.shown("exceptionDialog"); }},
        {"Tools > Remove Selected Body Map",
         [&] {
             return clickRow(*editor, "(001) pelvis") &&
                    menu("toolsCascade", "toolsPulldown.removeBodyMapBtn");
         },
         [](const Dump& d) { return !d.shown("exceptionDialog"); }, true},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.run());
        if (c.yes && editor->settled().shown("questionMessageBox")) {
            ASSERT_TRUE(answer(*editor, true));
        }
        const Dump d = editor->settled();
        ASSERT_TRUE(editor->running()) << why();
        EXPECT_FALSE(d.shown("exceptionDialog")) << errorBoxText();
        EXPECT_TRUE(c.done(d)) << c.what << " did not run";
        closeAll();
    }
    EXPECT_EQ(group.oomKills(), 0);
}

// Open DOF over an edit, in a container with 4 MB left, the DOF and its
// model in a folder beside 50,000 empty DOF files: the dialog's listing of
// the folder, outside any refusable work, took the group past its limit,
// and the kernel ended the editor with the edit and no recovery file;
// Save DOF As the same. The listing is
// refused now: the dialog comes up with the folder unlisted and a line
// that says memory ran out listing it, Cancel leaves the edit, and a name
// typed into Save DOF As saves it.
TEST_F(EditorMemoryGroupGuiTest, AFolderOfManyFilesIsLeftUnlisted_TheDialogsListingEndedTheEditor) {
    const std::string folder = dir.file("walks");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string dof = folder + "/example.dof", model = folder + "/example.mdl";
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    vtest::writeFile(model, vtest::readFile(examplePath("example.mdl")));
    for (int i = 0; i < 50000; ++i) {
        const int fd = ::open((folder + "/walk" + std::to_string(i) + ".dof").c_str(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    {
        const vtest::MemoryGroup::Joined in(group);
        ASSERT_TRUE(in.joined()) << "cannot join " << group.path();
        // What the sanitizers hold back after it was freed (their
        // quarantine) would stay in memory, charged to the group.
        editor =
            std::make_unique<Editor>(std::vector<std::string>{"-model", model, dof},
                                     std::vector<std::string>{"ASAN_OPTIONS=quarantine_size_mb=0"});
    }
    ASSERT_FALSE(
        editor->waitFor([](const Dump& d) { return d.rowLabels().size() == 90; }).records.empty())
        << editor->err();
    ASSERT_TRUE(clickRow(*editor, "TX: 1") && typeInto(*editor, "simplePanel.textField", "55"));
    const vedit::Texts rows =
        editor->waitFor([](const Dump& d) { return d.rowLabels()[1] == "TX: 55"; }).rowLabels();
    ASSERT_FALSE(rows.empty()) << editor->err();
    ASSERT_TRUE(group.setLimit(group.usage() + 4 * kMegabyte));

    const std::string line = "Memory ran out listing \"" + folder + "/\": it needs more than the ";
    // The dialog up, as the editor shows it over the folder it left unlisted.
    const auto unlisted = [&] {
        const Dump d = shown(*editor, "listingLine");
        ASSERT_TRUE(editor->running()) << why();
        // Its two lines joined.
        std::string text = d.text("listingLine");
        for (size_t at; (at = text.find("\\n")) != std::string::npos;)
            text.replace(at, 2, " ");
        EXPECT_EQ(text.rfind(line, 0), 0u) << text << "; " << why();
        EXPECT_NE(text.find(" that were available."), std::string::npos) << text;
        EXPECT_TRUE(d.listItems("fileList.innerForm.scrolledListSW.scrolledList").empty());
    };
    controlKey(*editor, "o");
    ASSERT_TRUE(answer(*editor, true));
    unlisted();
    ASSERT_TRUE(clickOn(*editor, "btnForm.CancelBtn"));
    gone(*editor, kSelection);
    EXPECT_EQ(editor->dump().rowLabels(), rows) << "the edit is gone; " << why();

    controlKey(*editor, "s");
    unlisted();
    const std::string saved = folder + "/saved.dof";
    ASSERT_TRUE(typeInto(*editor, kSelection, saved));
    gone(*editor, kSelection);
    ASSERT_TRUE(editor->running()) << why();
    EXPECT_NE(vtest::readFile(saved).find("\n55\n"), std::string::npos) << "the edit was not saved";
    EXPECT_EQ(editor->dump().rowLabels(), rows) << why();
    EXPECT_EQ(group.oomKills(), 0);
}

}  // namespace

namespace {

// A DOF of one body map whose first transform is one combination of that
// many terms, each a sysvar of its own: one long line of text.
std::string oneCombinationDofText(int terms) {
    std::string text = "Zelk Graphic Mapping File\nv1.0\n" + std::to_string(terms) +
                       "\n1\n1\n1 2 3 6 5 4\n" + std::to_string(-(terms + 1)) + " 0";
    for (int t = 1; t <= terms; ++t)
        text += " " + std::to_string(t) + " 1";
    return text + " \n0\n0\n0\n0\n0\n";
}

// Standard error with the lines the printer continues (indented by seven
// blanks) joined to the line they continue.
std::string joinedLines(std::string text) {
    for (size_t at; (at = text.find("\n       ")) != std::string::npos;)
        text.replace(at, 8, " ");
    return text;
}

}  // namespace

// In a container whose memory group left less than the editor needs to
// start, the kernel ended the editor part way through its start (SIGKILL,
// status 137), before any window and without a word. Now it says that the
// group's limit leaves too little memory to start, naming the room left
// and what it needs, and exits with status 1 before it opens the display:
// without a display it says the same, and nothing about the display.
TEST_F(EditorMemoryGroupGuiTest, AGroupTooSmallToStartIsSaid_TheKernelEndedTheEditorWithoutAWord) {
    char need[64];
    ZtFormatByteSize(kStartupMemoryBytes, need, sizeof need);
    const struct {
        uint64_t limit;
        bool display;
    } cases[] = {
        {kStartupMemoryBytes / 2, true},
        {kStartupMemoryBytes - 4 * kMegabyte, true},
        {kStartupMemoryBytes - 4 * kMegabyte, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit >> 20) + " MB" + (c.display ? "" : ", no display"));
        ASSERT_TRUE(group.setLimit(c.limit));
        startInGroup({"-model", examplePath("example.mdl"), examplePath("example.dof")},
                     c.display ? std::vector<std::string>{} : std::vector<std::string>{"DISPLAY="});
        EXPECT_EQ(editor->wait(), 1) << why();
        // The message alone: no word of the toolkit's.
        const std::string err = joinedLines(editor->err());
        EXPECT_EQ(err.find_first_not_of('\n'),
                  err.find("ERROR: The memory group's limit leaves too little memory to start: "))
            << err;
        EXPECT_NE(
            err.find(" are left, and the editor needs about " + std::string(need) + " to start.\n"),
            std::string::npos)
            << err;
        EXPECT_EQ(err.find("display"), std::string::npos) << err;
        EXPECT_EQ(group.oomKills(), 0);
        editor.reset();
    }
}

// A dense DOF named on the command line, in a container whose memory group
// held the editor's start and little more: the memory made ready at start
// for the document (half of what the group left before the editor had
// started) and the editor's own start together took the group past its
// limit, and the kernel ended the editor, before its window came or as it
// read the document. Now the document is refused with the message
// File > Open DOF gives for it, or taken, and the editor goes on. The
// groups leave 16 to 40 MB more than the bare editor takes (under the
// sanitizers, which make nothing ready for a document, none was ended).
TEST_F(EditorMemoryGroupGuiTest, ADenseDofNamedAtStartIsRefusedOrTaken_TheKernelEndedTheEditor) {
    // What the bare editor takes, idle.
    startInGroup({});
    ASSERT_FALSE(editor->settled().records.empty()) << why();
    const uint64_t bare = group.usage();
    editor.reset();

    const struct {
        const char* name;
        std::string text;
    } documents[] = {
        {"maps2000.dof", vtest::manyMapsDofText(2000)},
        {"maps50000.dof", vtest::manyMapsDofText(50000)},
        {"maps50000.dof.gz", vtest::manyMapsDofText(50000)},
        {"terms100000.dof", oneCombinationDofText(100000)},
        {"terms500000.dof", oneCombinationDofText(500000)},
        {"terms500000.dof.gz", oneCombinationDofText(500000)},
    };
    for (const auto& document : documents) {
        const std::string path = dir.file(document.name);
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0)
            vtest::writeCompressed(path, document.text);
        else
            vtest::writeFile(path, document.text);
        for (const uint64_t more : {16 * kMegabyte, 24 * kMegabyte, 40 * kMegabyte}) {
            SCOPED_TRACE(std::string(document.name) + " in a group of " +
                         std::to_string((bare + more) >> 20) + " MB");
            ASSERT_TRUE(group.setLimit(bare + more));
            // The sanitizers keep the stack of every allocation in mappings
            // of their own, which the read's data limit refuses as it
            // refuses the read's, and their runtime ends the program when
            // refused one ("ERROR: Failed to mmap"): they keep none here.
            startInGroup({"-model", examplePath("example.mdl"), path},
                         {"ASAN_OPTIONS=malloc_context_size=0"});
            const Dump d = editor->settled();
            ASSERT_TRUE(editor->running()) << why();
            // Refused: the read's or the show's message of Open DOF, which
            // names the file; taken: the document's rows.
            const std::string err = joinedLines(editor->err());
            const std::string file = "\"" + path + "\"";
            if (err.find(path) != std::string::npos) {
                EXPECT_TRUE(
                    err.find("File " + file + " is too large to read: ") != std::string::npos ||
                    err.find("File " + file + " is too large to show: ") != std::string::npos ||
                    err.find("Unable to allocate memory to read " + file + ": ") !=
                        std::string::npos ||
                    err.find("Memory ran out for showing " + file + ": ") != std::string::npos)
                    << err;
            } else {
                EXPECT_GT(d.rowLabels().size(), 1u) << err;
            }
            EXPECT_EQ(group.oomKills(), 0);
            editor.reset();
        }
    }
}
