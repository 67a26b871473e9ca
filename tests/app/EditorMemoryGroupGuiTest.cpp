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

#include "tests/support/MemoryGroup.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <cstdint>
#include <memory>
#include <string>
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

    // The editor on the examples, started in the group (charged to it from
    // its first page on), with the pelvis's TX driven by sysvar 55: an edit
    // the editor must keep.
    bool startEdited() {
        {
            const vtest::MemoryGroup::Joined in(group);
            if (!in.joined())
                return false;
            editor = std::make_unique<Editor>(std::vector<std::string>{
                "-model", examplePath("example.mdl"), examplePath("example.dof")});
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
    ASSERT_TRUE(toggleView());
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
