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

#include "tests/support/MemoryGroup.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
