// The editor program as a new user meets it, each test named after a fault
// it catches: nothing lost by a reflexive Return, a window whose widgets
// never cover one another and that grows with the 3-D view, file dialogs
// that open where they can without asking twice, refusals whose reason
// comes first, a tree row that shows its panel again after a removal, no
// transform shown that a save leaves out, no id typed that a save
// refuses, a warning for a body map the tree cannot show, and pictures of
// their drawn size.
#include "tests/app/EditorJourney.h"
#include "tests/app/EditorProgram.h"

#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include "app/StartupHeap.h"

#include <X11/Xutil.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

namespace {

using vedit::Dump;
using vedit::Editor;
using vedit::examplePath;
using vedit::Record;
using vedit::Rect;
using vedit::rectOf;

using vedit::kSelection;
const char kQuestion[] = "questionMessageBox";

// The pixels of the screen inside a rectangle.
struct ScreenPicture {
    Rect rect;
    vgui::Image screen;

    explicit ScreenPicture(const Rect& r) : rect(r), screen(vgui::capture(nullptr)) {}
    uint32_t at(int x, int y) const { return screen.at(rect.x + x, rect.y + y); }
    // The bounding box (in the rectangle) of the pixels for which the test
    // holds; width 0 when none does.
    template <class Test>
    Rect boxOf(Test test) const {
        int left = rect.width, top = rect.height, right = -1, bottom = -1;
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
                if (test(at(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        Rect box;
        if (right >= 0)
            box = Rect{left, top, right - left + 1, bottom - top + 1};
        return box;
    }
};

// The colours of the tree's bullets.
bool bulletColour(uint32_t p) {
    return p == 0x00b000 || p == 0x006000 || p == 0xe00000 || p == 0x800000;
}

// Whether the tree row shows an expand control: anything drawn in the
// control's slot (the 16 pixels left of the bullet) in another colour than
// the row's own (right of its label); the focus frame's dashes lie outside
// it.
bool rowHasExpandControl(const Record& row) {
    Rect r;
    if (!rectOf(row, &r))
        return false;
    const ScreenPicture p(r);
    const Rect bullet = p.boxOf(bulletColour);
    const uint32_t background = p.at(r.width - 24, r.height / 2);
    for (int y = 2; y < r.height - 2; ++y)
        for (int x = std::max(bullet.x - 16, 2); x < bullet.x; ++x)
            if (p.at(x, y) != background)
                return true;
    return false;
}

// What of the window is covered or cut off: every pair of shown sibling
// widgets (managed and on the screen, under the same parent) whose places
// overlap, and every shown widget that reaches out of its shown parent.
std::vector<std::string> coveredWidgets(const Dump& d) {
    struct Shown {
        std::string path;
        Rect rect;
    };
    std::vector<Shown> all;
    for (const Record& r : d.records) {
        Rect rect;
        if (r[0] == "W" && r.size() == 8 && r[3] == "1" && r[4] == "1" && rectOf(r, &rect))
            all.push_back({r[1], rect});
    }
    auto parentOf = [](const std::string& path) { return path.substr(0, path.rfind('.')); };
    std::vector<std::string> out;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string parent = parentOf(all[i].path);
        for (size_t j = 0; j < all.size(); ++j) {
            if (all[j].path == parent && !all[i].rect.inside(all[j].rect))
                out.push_back(all[i].path + " " + all[i].rect.text() +
                              " reaches out of its parent " + all[j].rect.text());
            if (j > i && parentOf(all[j].path) == parent && all[i].rect.overlaps(all[j].rect))
                out.push_back(all[i].path + " " + all[i].rect.text() + " and " + all[j].path + " " +
                              all[j].rect.text() + " overlap");
        }
    }
    return out;
}

// The dump writes a line break inside a text as "\n".
std::string firstLine(const std::string& text) { return text.substr(0, text.find("\\n")); }

class EditorFirstUseGuiTest : public vedit::EditorJourneyTest {
protected:
    // The pelvis's TX ("TX: 1", the second row) to a sysvar id typed into
    // the simple panel; true once the row shows it.
    static bool setPelvisTx(Editor& editor, const std::string& id) {
        return clickRow(editor, "TX: 1") && typeInto(editor, "simplePanel.textField", id) &&
               !editor.waitFor([&](const Dump& d) { return d.rowLabels()[1] == "TX: " + id; })
                    .records.empty();
    }
    // Once the example DOF's 90 rows are in the tree.
    static bool startOnExamples(Editor& editor) {
        return !editor.waitFor([](const Dump& d) { return d.rowLabels().size() == 90; })
                    .records.empty();
    }
    // A key pressed over the question box (keys go to the window under the
    // pointer).
    static bool keyOnQuestion(Editor& editor, const char* key) {
        if (!vedit::pointAt(shown(editor, kQuestion).visible(kQuestion)))
            return false;
        vgui::pressKey(key);
        return true;
    }
    // Whether the row shows an expand control, once the tree has drawn
    // what the last change made it.
    static bool expandControlOnceDrawn(Editor& editor, const std::string& label, bool expected) {
        bool shown = !expected;
        vgui::waitUntil([&] {
            const Dump d = editor.settled();
            shown = rowHasExpandControl(d.row(rowOf(d, label)));
            return shown == expected;
        });
        return shown;
    }
    static Window mainWindow(Editor& editor) {
        return vgui::findTopLevel(editor.dump().text("varko").c_str());
    }
    // Whether the keyboard focus is on the window or inside it.
    static bool focusIsIn(Window window) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(vgui::display(), &focus, &revert);
        while (focus != 0 && focus != PointerRoot && focus != window) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(vgui::display(), focus, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = focus == root ? 0 : parent;
        }
        return focus == window && window != 0;
    }
};

// --- Data lost by a reflex

// "DOF data has changed.  Exit anyway?" had Yes as its default button:
// Ctrl+E (or the window manager's close) and then Return ended the program
// with the edits. Every question whose Yes throws unsaved edits away
// answers No to Return and to Escape; the others keep Yes.
TEST_F(EditorFirstUseGuiTest, ReturnOnAQuestionThatDropsEditsKeepsThem_YesWasTheDefault) {
    vtest::TempDir dir;
    const std::string dof = dir.file("walk.dof");
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    Editor editor({"-model", examplePath("example.mdl"), dof});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(setPelvisTx(editor, "40"));

    const struct {
        const char* what;
        const char* key;  // pressed on the question
    } asks[] = {
        {"Ctrl+E", "Return"}, {"the window manager's close", "Return"},
        {"Ctrl+O", "Return"}, {"File > New DOF", "Return"},
        {"Ctrl+E", "Escape"},
    };
    for (const auto& a : asks) {
        SCOPED_TRACE(std::string(a.what) + ", then " + a.key);
        const std::string what = a.what;
        if (what == "Ctrl+E") {
            controlKey(editor, "e");
        } else if (what == "Ctrl+O") {
            controlKey(editor, "o");
        } else if (what == "File > New DOF") {
            ASSERT_TRUE(clickOn(editor, "fileCascade"));
            ASSERT_TRUE(clickOn(editor, "filePulldown.newBtn"));
        } else {
            const Window window = mainWindow(editor);
            ASSERT_NE(window, 0u);
            vgui::sendDeleteWindow(window);
        }
        ASSERT_TRUE(keyOnQuestion(editor, a.key));
        const Dump d = gone(editor, kQuestion);
        ASSERT_FALSE(d.records.empty()) << "the question is still up";
        EXPECT_TRUE(editor.running());
        EXPECT_EQ(d.rowLabels().size(), 90u);
        EXPECT_EQ(d.rowLabels()[1], "TX: 40") << "the edit is gone";
        EXPECT_FALSE(d.shown(kSelection)) << "the file dialog opened";
    }

    // A question that throws nothing away keeps Yes: Return renumbers
    // (sysvar 1 is free now, so 40 becomes 39).
    ASSERT_TRUE(clickOn(editor, "toolsCascade"));
    ASSERT_TRUE(clickOn(editor, "toolsPulldown.renumberSysVarIdsBtn"));
    ASSERT_TRUE(keyOnQuestion(editor, "Return"));
    EXPECT_FALSE(
        editor.waitFor([](const Dump& d) { return d.rowLabels()[1] == "TX: 39"; }).records.empty())
        << "Return did not answer Yes to \"Renumber all SysVar Ids?\"";
    controlKey(editor, "e");
    ASSERT_TRUE(answer(editor, true));
    EXPECT_EQ(editor.wait(), 0);
    EXPECT_EQ(vtest::readFile(dof), vtest::readFile(examplePath("example.dof")));
}

// --- The window

// At the default width with View > 3D on, "Reset Motion" covered the left
// part of the thumb wheel and the simple panel's "Convert to Combination"
// lay under the view; View > 3D kept the window's width; the window set no
// minimum size and asked for the position 0,0. No widget covers another
// or reaches out of its parent at the first size and at the least size
// the window allows, with and without the view; showing the view widens
// the window by the tree side's width and hiding it gives that back.
TEST_F(EditorFirstUseGuiTest, NoWidgetCoversAnotherAtTheSizesTheWindowAllows_ResetCoveredTheWheel) {
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(clickRow(editor, "TX: 1"));
    shown(editor, "simplePanel");
    const Window window = mainWindow(editor);
    ASSERT_NE(window, 0u);
    Display* display = vgui::display();

    auto hints = [&] {
        XSizeHints h{};
        long supplied = 0;
        XGetWMNormalHints(display, window, &h, &supplied);
        return h;
    };
    auto shellSize = [&](const Dump& d, int* width, int* height) {
        Rect r;
        if (!rectOf(d.widget("varko"), &r))
            return false;
        *width = r.width;
        *height = r.height;
        return true;
    };
    // The window to a size, as a window manager would make it; the dump
    // once the editor has laid itself out at that size.
    auto resizeTo = [&](int width, int height) {
        XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display, False);
        return editor.waitFor([&](const Dump& d) {
            int w = 0, h = 0;
            return shellSize(d, &w, &h) && w == width && h == height;
        });
    };
    auto expectNothingCovered = [&](const char* when) {
        // Twice the same dump a moment apart: the layout has settled.
        const Dump d = editor.waitFor([&](const Dump& now) {
            static std::vector<std::string> last;
            std::vector<std::string> covered = coveredWidgets(now);
            const bool same = covered == last;
            last = covered;
            return same;
        });
        for (const std::string& problem : coveredWidgets(d))
            ADD_FAILURE() << when << ": " << problem;
    };

    XSizeHints h = hints();
    EXPECT_TRUE(h.flags & PMinSize) << "no minimum size";
    EXPECT_FALSE(h.flags & (PPosition | USPosition)) << "a position asked for";
    int width = 0, height = 0;
    ASSERT_TRUE(shellSize(editor.dump(), &width, &height));
    EXPECT_GE(width, h.min_width);
    EXPECT_GE(height, h.min_height);
    expectNothingCovered("the first size");
    if (h.flags & PMinSize) {
        ASSERT_FALSE(resizeTo(h.min_width, h.min_height).records.empty());
        expectNothingCovered("the least size");
        ASSERT_FALSE(resizeTo(width, height).records.empty());
    }

    // View > 3D: the window twice as wide, the tree side as wide as before.
    Rect treeBefore;
    ASSERT_TRUE(rectOf(editor.dump().visible("workArea.leftForm"), &treeBefore));
    ASSERT_TRUE(clickOn(editor, "viewCascade"));
    ASSERT_TRUE(clickOn(editor, "glTgl"));
    Dump d = shown(editor, "glPanel.SceneManip");
    ASSERT_FALSE(d.records.empty());
    expectNothingCovered("the view shown");
    d = editor.waitFor([&](const Dump& now) {
        int w = 0, hh = 0;
        return shellSize(now, &w, &hh) && w == 2 * width;
    });
    ASSERT_FALSE(d.records.empty()) << "the window did not widen by the view";
    Rect tree;
    ASSERT_TRUE(rectOf(d.visible("workArea.leftForm"), &tree));
    EXPECT_GE(tree.width, treeBefore.width - 10);
    h = hints();
    EXPECT_FALSE(h.flags & (PPosition | USPosition)) << "a position asked for";
    EXPECT_LE(h.min_width, 2 * width);
    EXPECT_GT(h.min_width, width);
    ASSERT_FALSE(resizeTo(h.min_width, std::max(h.min_height, height)).records.empty());
    expectNothingCovered("the view shown, the least width");
    vgui::reviewShot("first-use-view-least-width");

    // View > 3D off: the width the view took is given back.
    ASSERT_FALSE(resizeTo(2 * width, height).records.empty());
    ASSERT_TRUE(clickOn(editor, "viewCascade"));
    ASSERT_TRUE(clickOn(editor, "glTgl"));
    d = editor.waitFor([&](const Dump& now) {
        int w = 0, hh = 0;
        return !now.shown("glPanel.SceneManip") && shellSize(now, &w, &hh) && w == width;
    });
    EXPECT_FALSE(d.records.empty()) << "the width was not given back";
    EXPECT_EQ(hints().min_width, h.min_width / 2);
}

// --- File dialogs

// Without a data-directory variable the first Open DOF, Open Model or Save
// asked twice to create $HOME/Documents/halvern/workspace/default/, and
// after No sat in that missing folder with empty lists. They open in $HOME
// without a question.
TEST_F(EditorFirstUseGuiTest, WithoutADataDirectoryTheFileDialogsOpenInHome_TheyAskedTwice) {
    vtest::TempDir dir;
    const std::string home = dir.file("home");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    vtest::writeFile(home + "/walk.dof", vtest::readFile(examplePath("example.dof")));
    const struct {
        std::vector<std::string> keys;  // Ctrl with each, in one editor
        const char* filter;             // the first dialog's
    } runs[] = {{{"o", "m"}, "*.dof"}, {{"s"}, "*"}};
    for (const auto& run : runs) {
        Editor editor({}, {"HOME=" + home});
        shown(editor, "mainWindow");
        for (const std::string& key : run.keys) {
            SCOPED_TRACE("Ctrl+" + key);
            controlKey(editor, key.c_str());
            // Settled: a question the dialog brought would be up.
            const Dump d = shown(editor, kSelection);
            ASSERT_FALSE(d.records.empty());
            EXPECT_FALSE(d.shown(kQuestion))
                << "a question: " << d.text("questionMessageBox.Message");
            const std::string filter = key == "m" ? "*" : run.filter;
            EXPECT_EQ(d.text("filterForm.filterText"), home + "/" + filter);
            if (filter != std::string("*.dof"))
                continue;
            const std::vector<std::string> files =
                d.listItems("fileList.innerForm.scrolledListSW.scrolledList");
            EXPECT_NE(std::find(files.begin(), files.end(), "walk.dof"), files.end());
            ASSERT_TRUE(clickOn(editor, "btnForm.CancelBtn"));
            gone(editor, kSelection);
        }
    }
    EXPECT_FALSE(vtest::fileExists(home + "/Documents"));
}

// A data directory named at start-up that does not exist: the question
// comes once, and No leads to $HOME and its files instead of the missing
// folder with empty lists.
TEST_F(EditorFirstUseGuiTest, AMissingDataDirectoryIsAskedAboutOnce_NoLeftTheListsEmpty) {
    vtest::TempDir dir;
    const std::string home = dir.file("home"), data = dir.file("gone/data");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    vtest::writeFile(home + "/walk.dof", vtest::readFile(examplePath("example.dof")));
    Editor editor({}, {"HOME=" + home, "HALVERN_DATA_DIR=" + data});
    shown(editor, "mainWindow");
    controlKey(editor, "o");
    Dump d = shown(editor, kQuestion);
    ASSERT_FALSE(d.records.empty());
    EXPECT_NE(d.text("questionMessageBox.Message").find(data), std::string::npos);
    ASSERT_TRUE(answer(editor, false));
    d = gone(editor, kQuestion);
    ASSERT_FALSE(d.records.empty());
    d = editor.waitForSettled([&](const Dump& now) {
        return now.shown(kQuestion) || now.text("filterForm.filterText") == home + "/*.dof";
    });
    ASSERT_FALSE(d.records.empty()) << editor.dump().text("filterForm.filterText");
    ASSERT_FALSE(d.shown(kQuestion)) << "asked again";
    const std::vector<std::string> files =
        d.listItems("fileList.innerForm.scrolledListSW.scrolledList");
    EXPECT_NE(std::find(files.begin(), files.end(), "walk.dof"), files.end());
    EXPECT_FALSE(vtest::fileExists(data));
}

// With a data directory that does not exist, Open DOF asked about it and
// the first Open Model asked the same again; after No the Dir History
// field stood empty. The question comes once in a session, and the field
// shows the folder each dialog went to.
TEST_F(EditorFirstUseGuiTest, AMissingDataDirectoryIsAskedAboutOncePerSession_OpenModelAskedAgain) {
    vtest::TempDir dir;
    const std::string home = dir.file("home"), data = dir.file("gone/data");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    Editor editor({}, {"HOME=" + home, "HALVERN_DATA_DIR=" + data});
    shown(editor, "mainWindow");
    const struct {
        const char* key;  // with Ctrl
        bool asks;
        const char* filter;
    } opens[] = {{"o", true, "*.dof"}, {"m", false, "*"}, {"o", false, "*.dof"}};
    for (const auto& o : opens) {
        SCOPED_TRACE(std::string("Ctrl+") + o.key);
        controlKey(editor, o.key);
        // The question comes before the dialog.
        Dump d = editor.waitForSettled(
            [](const Dump& now) { return now.shown(kQuestion) || now.shown(kSelection); });
        ASSERT_FALSE(d.records.empty());
        EXPECT_EQ(d.shown(kQuestion), o.asks);
        if (d.shown(kQuestion)) {
            EXPECT_NE(d.text("questionMessageBox.Message").find(data), std::string::npos);
            ASSERT_TRUE(answer(editor, false));
        }
        d = shown(editor, kSelection);
        ASSERT_FALSE(d.records.empty());
        EXPECT_FALSE(d.shown(kQuestion)) << d.text("questionMessageBox.Message");
        EXPECT_EQ(d.text("filterForm.filterText"), home + "/" + o.filter);
        EXPECT_EQ(d.text("dirHistComboBox.innerForm.comboBoxText"), home + "/");
        ASSERT_TRUE(clickOn(editor, "btnForm.CancelBtn"));
        gone(editor, kSelection);
    }
    EXPECT_FALSE(vtest::fileExists(data));
}

// A folder chosen as the place to save first got "File exists,
// overwrite?", and only Yes brought the news that it cannot be written.
// The refusal comes at once, says it is a directory, and asks nothing;
// the dialog stays up and the folder and the document stay as they were.
TEST_F(EditorFirstUseGuiTest, SavingOntoAFolderIsRefusedAtOnce_ItAskedToOverwriteFirst) {
    vtest::TempDir dir;
    const std::string folder = dir.file("walks");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string dof = dir.file("walk.dof");
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    Editor editor({"-model", examplePath("example.mdl"), dof});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(setPelvisTx(editor, "40"));
    const std::string title = editor.dump().text("varko");
    for (const std::string& target : {folder, folder + "/"}) {
        SCOPED_TRACE(target);
        controlKey(editor, "s");
        ASSERT_TRUE(typeInto(editor, kSelection, target));
        const Dump d = editor.waitFor([](const Dump& now) {
            return now.shown(kQuestion) || now.shown("exceptionDialog_popup.exceptionDialog");
        });
        ASSERT_FALSE(d.records.empty());
        ASSERT_FALSE(d.shown(kQuestion)) << d.text("questionMessageBox.Message");
        EXPECT_NE(firstLine(d.text(vedit::kErrorBoxText)).find("directory"), std::string::npos)
            << d.text(vedit::kErrorBoxText);
        ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
        const Dump after = gone(editor, "exceptionDialog_popup.exceptionDialog");
        EXPECT_TRUE(after.shown(kSelection)) << "the dialog went";
        EXPECT_EQ(after.text("varko"), title);
        ASSERT_TRUE(clickOn(editor, "btnForm.CancelBtn"));
        gone(editor, kSelection);
    }
    struct stat st;
    EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    EXPECT_TRUE(vtest::listDirectory(folder).empty());
    EXPECT_EQ(vtest::readFile(dof), vtest::readFile(examplePath("example.dof")));
}

// The window manager's close of the main window while the Save dialog was
// up, then No on "Exit anyway?": the focus went back to the main window
// (the window manager focuses it at the click on its close button, and
// returns the focus to it when the question goes), where the dialog's
// modal grab drops every key, and Escape reached the dialog only after a
// click on it. The main window passes the focus on to the dialog.
TEST_F(EditorFirstUseGuiTest,
       AfterNoOnExitAnywayEscapeReachesTheSaveDialog_TheMainWindowKeptTheFocus) {
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(setPelvisTx(editor, "40"));
    controlKey(editor, "s");
    ASSERT_FALSE(shown(editor, kSelection).records.empty());
    const Window window = mainWindow(editor);
    const Window dialog = vgui::findTopLevel("Select File");
    ASSERT_NE(window, 0u);
    ASSERT_NE(dialog, 0u);
    // What a window manager does.
    auto focusMainWindow = [&] {
        XSetInputFocus(vgui::display(), window, RevertToPointerRoot, CurrentTime);
        XSync(vgui::display(), False);
    };
    focusMainWindow();
    vgui::sendDeleteWindow(window);
    ASSERT_FALSE(shown(editor, kQuestion).records.empty());
    ASSERT_TRUE(answer(editor, false));
    ASSERT_FALSE(gone(editor, kQuestion).records.empty());
    focusMainWindow();
    EXPECT_TRUE(vgui::waitUntil([&] { return focusIsIn(dialog); }))
        << "the focus stayed on the main window";
    // Out of the dialog, over the main window's menu bar.
    ASSERT_TRUE(vedit::pointAt(editor.dump().visible("fileCascade")));
    vgui::pressKey("Escape");
    const Dump d = gone(editor, kSelection);
    EXPECT_FALSE(d.records.empty()) << "Escape did not reach the dialog";
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(editor.dump().rowLabels()[1], "TX: 40");
}

// A refused save showed only "Unable to write '.../neg.dof'.", the reason
// behind Show Details. What is wrong comes first and the file with it,
// without the details (here a save into a plain file taken for a folder);
// the same for a DOF file and a model file that cannot be read.
TEST_F(EditorFirstUseGuiTest, ARefusalShowsItsReasonFirst_OnlyTheFileNameShowed) {
    vtest::TempDir dir;
    std::string dof = vtest::readFile(examplePath("example.dof"));
    // The pelvis's second transform: a word where its sysvar id stands.
    size_t line = 0;
    for (int i = 0; i < 7; ++i)
        line = dof.find('\n', line) + 1;
    dof.replace(line, dof.find('\n', line) - line, "x");
    vtest::writeFile(dir.file("bad.dof"), dof);
    std::string model = vtest::readFile(examplePath("example.mdl"));
    model.replace(model.find("DIFFUSE: 0.8000 0.6000"), 22, "DIFFUSE: 0.8000 zz");
    vtest::writeFile(dir.file("bad.mdl"), model);
    vtest::writeFile(dir.file("plain"), "");

    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(setPelvisTx(editor, "40"));

    const struct {
        const char* key;
        std::string file;
        const char* reason;  // in the first line
        const char* where;   // in the text shown
    } refusals[] = {
        {"o", dir.file("bad.dof"), "system variable id", "body 1"},
        {"m", dir.file("bad.mdl"), "floating point", "DIFFUSE"},
        // Last: the DOF dialog stays in the plain file's "folder".
        {"s", dir.file("plain/walk.dof"), "is not a directory", "plain\""},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.file);
        controlKey(editor, r.key);
        if (std::string(r.key) == "o") {
            ASSERT_TRUE(answer(editor, true));  // "DOF data has changed.  Open file anyway?"
        }
        ASSERT_TRUE(typeInto(editor, kSelection, r.file));
        const Dump d = shown(editor, "exceptionDialog_popup.exceptionDialog");
        ASSERT_FALSE(d.records.empty());
        const std::string text = d.text(vedit::kErrorBoxText);
        EXPECT_NE(firstLine(text).find(r.reason), std::string::npos) << text;
        EXPECT_NE(text.find(r.where), std::string::npos) << text;
        EXPECT_NE(text.find(r.file), std::string::npos) << text;
        ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
        ASSERT_TRUE(clickOn(editor, "btnForm.CancelBtn"));
        gone(editor, kSelection);
    }
    EXPECT_EQ(vtest::readFile(dir.file("plain")), "");
    EXPECT_EQ(editor.dump().rowLabels()[1], "TX: 40") << "a refusal changed the tree";
}

// A model file whose read the system refused (/proc/self/mem fails its
// first read with EIO, as a bad disk block or a lost network mount does)
// ended the editor with an uncaught std::ios_failure, the edits with it.
// It is refused with the system's reason and the file named, nothing else,
// a DOF file the same; the edits stay. Named on the command line, the refusal
// goes to standard error and the editor runs on with the DOF file.
TEST_F(EditorFirstUseGuiTest, AFileWhoseReadFailsIsRefused_TheEditorEndedWithTheEdits) {
    const std::string unreadable = "/proc/self/mem";
    {
        Editor editor({"-model", unreadable, examplePath("example.dof")});
        ASSERT_TRUE(startOnExamples(editor)) << editor.err();
        const std::string err = editor.err();
        EXPECT_NE(err.find("Input/output error"), std::string::npos) << err;
        EXPECT_NE(err.find("Unable to read \"" + unreadable + "\"."), std::string::npos) << err;
    }

    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(setPelvisTx(editor, "40"));
    // An empty DOF file is said to be empty, alone; it was "Error reading
    // file." with four more lines.
    vtest::TempDir dir;
    const std::string empty = dir.file("empty.dof");
    vtest::writeFile(empty, "");
    const struct {
        std::string key, file, text;  // the dump writes a line break as "\n"
    } refusals[] = {
        {"m", unreadable, "Input/output error\\nUnable to read \"" + unreadable + "\"."},
        {"o", unreadable, "Input/output error\\nUnable to read \"" + unreadable + "\"."},
        {"o", empty, "File \"" + empty + "\" is empty."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE("Ctrl+" + r.key + " " + r.file);
        controlKey(editor, r.key.c_str());
        if (r.key == "o") {
            ASSERT_TRUE(answer(editor, true));  // "DOF data has changed.  Open file anyway?"
        }
        ASSERT_TRUE(typeInto(editor, kSelection, r.file));
        const Dump d = shown(editor, "exceptionDialog_popup.exceptionDialog");
        ASSERT_FALSE(d.records.empty()) << editor.err();
        // The report alone: the DOF reader added five lines to the
        // refused read.
        EXPECT_EQ(d.text(vedit::kErrorBoxText), r.text);
        ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
        ASSERT_TRUE(clickOn(editor, "btnForm.CancelBtn"));
        gone(editor, kSelection);
    }
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(editor.dump().rowLabels()[1], "TX: 40") << "the edit is gone";
}

// A model file larger than the memory ended the editor with status 134
// ("Unable to allocate 42949672961 bytes for the text of a stream."), on
// the command line and through Open Model, the edits with it. It is
// refused with its name and size, before it is read: the editor runs on
// with the edit and the model it had, holding no more memory than before.
// The file is sparse: it takes no disk.
TEST_F(EditorFirstUseGuiTest, AModelLargerThanTheMemoryIsRefused_TheEditorEndedWithTheEdits) {
    vtest::TempDir dir;
    const std::string big = dir.file("big.mdl");
    vtest::writeFile(big, "Zelk Graphic Model File\nv2.00\n");
    ASSERT_EQ(::truncate(big.c_str(), off_t(1) << 42), 0);
    const std::string tooLarge =
        "File \"" + big +
        "\" is too large to read: reading its 4.0 TB (4398046511104 bytes) takes about ";
    {
        Editor editor({"-model", big, examplePath("example.dof")});
        ASSERT_TRUE(startOnExamples(editor)) << editor.err();
        EXPECT_NE(vtest::collapseBlanks(editor.err()).find(tooLarge), std::string::npos)
            << editor.err();
    }

    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(setPelvisTx(editor, "88"));
    const std::vector<std::string> rows = editor.dump().rowLabels();
    const long peakBefore = vtest::processStatusKb("VmHWM:", editor.pid());
    controlKey(editor, "m");
    ASSERT_TRUE(typeInto(editor, kSelection, big));
    const Dump d = shown(editor, "exceptionDialog_popup.exceptionDialog");
    ASSERT_FALSE(d.records.empty()) << editor.err();
    // The dialog wraps the message: its line breaks are blanks of the text.
    std::string message = d.text(vedit::kErrorBoxText);
    for (size_t at; (at = message.find("\\n")) != std::string::npos;)
        message.replace(at, 2, " ");
    EXPECT_EQ(message.rfind(tooLarge, 0), 0u) << message;
    ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    ASSERT_TRUE(clickOn(editor, "btnForm.CancelBtn"));
    gone(editor, kSelection);
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(editor.dump().rowLabels(), rows) << "the edit or the model's bodies are gone";
    EXPECT_LT(vtest::processStatusKb("VmHWM:", editor.pid()) - peakBefore, 64 * 1024)
        << "kB more at the peak";
}

namespace {

// Limits the running editor's address space (RLIMIT_AS) to what it maps now
// plus roomMb, as on a machine with that much memory left.
bool limitEditorRoom(Editor& editor, long roomMb) {
    const long mappedKb = vtest::processStatusKb("VmSize:", editor.pid());
    const rlim_t limit = static_cast<rlim_t>(mappedKb + roomMb * 1024) * 1024;
    const struct rlimit rl { limit, limit };
    return mappedKb > 0 && ::prlimit(editor.pid(), RLIMIT_AS, &rl, nullptr) == 0;
}

// The newest error box's text, its wrapped lines joined.
std::string errorBoxText(const Dump& d) {
    std::string message = d.text(vedit::kErrorBoxText);
    for (size_t at; (at = message.find("\\n")) != std::string::npos;)
        message.replace(at, 2, " ");
    return message;
}

}  // namespace

// With little memory left, a model whose polygons build more than the check
// before reading counted (4 bytes a byte of text, where polygons of three
// corners build 25) passed it, and the build ended the editor with the
// edits. Opened by Ctrl+M over an edit, such a model is refused with a
// message naming it, and the edit and the model's bodies stay.
TEST_F(EditorFirstUseGuiTest, ADenseModelTheMemoryCannotHoldIsRefused_TheBuildEndedTheEditor) {
    vtest::TempDir dir;
    const std::string dense = dir.file("dense.mdl");
    vtest::writeFile(dense, vtest::denseModelText("POLYGONS", "1 2 3\n", 2000000));

    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(setPelvisTx(editor, "55"));
    const std::vector<std::string> rows = editor.dump().rowLabels();
    ASSERT_TRUE(limitEditorRoom(editor, 150));
    controlKey(editor, "m");
    ASSERT_TRUE(typeInto(editor, kSelection, dense));
    const Dump d = shown(editor, "exceptionDialog_popup.exceptionDialog");
    ASSERT_FALSE(d.records.empty()) << editor.err();
    const std::string message = errorBoxText(d);
    EXPECT_TRUE(message.rfind("File \"" + dense + "\" is too large to read: ", 0) == 0 ||
                message.rfind("Unable to allocate memory to read \"" + dense + "\"", 0) == 0)
        << message;
    ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    ASSERT_TRUE(clickOn(editor, "btnForm.CancelBtn"));
    gone(editor, kSelection);
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(editor.dump().rowLabels(), rows) << "the edit or the model's bodies are gone";
}

// A DOF of 200,000 body maps opened over an edit with little memory left
// ended the editor while its tree was built, the old tree already gone.
// What showing it takes is checked first: it is refused with a message
// naming it, and the edit stays.
TEST_F(EditorFirstUseGuiTest, ALargeDofTheMemoryCannotShowIsRefused_ItsTreeEndedTheEditor) {
    vtest::TempDir dir;
    const std::string large = dir.file("large.dof");
    vtest::writeFile(large, vtest::manyMapsDofText(200000));

    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(setPelvisTx(editor, "55"));
    const std::vector<std::string> rows = editor.dump().rowLabels();
    ASSERT_TRUE(limitEditorRoom(editor, 300));
    controlKey(editor, "o");
    ASSERT_FALSE(shown(editor, kQuestion).records.empty());
    ASSERT_TRUE(answer(editor, true));
    ASSERT_TRUE(typeInto(editor, kSelection, large));
    const Dump d = shown(editor, "exceptionDialog_popup.exceptionDialog");
    ASSERT_FALSE(d.records.empty()) << editor.err();
    const std::string message = errorBoxText(d);
    EXPECT_TRUE(message.rfind("File \"" + large + "\" is too large to show: ", 0) == 0 ||
                message.rfind("File \"" + large + "\" is too large to read: ", 0) == 0 ||
                message.rfind("Unable to allocate memory to read \"" + large + "\"", 0) == 0)
        << message;
    ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    ASSERT_TRUE(clickOn(editor, "btnForm.CancelBtn"));
    gone(editor, kSelection);
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(editor.dump().rowLabels(), rows) << "the edit is gone";
}

// A DOF named at start was given memory by its file's size before it was
// judged: a file of 40 GB, refused at once, had a gigabyte made ready that
// the editor kept for its whole life. A file the memory cannot hold is
// refused before it is read, with nothing made ready for it.
TEST_F(EditorFirstUseGuiTest, ALargeDofNamedAtStartTakesNoMemory_AGigabyteWasMadeReady) {
    vtest::TempDir dir;
    const std::string big = dir.file("big.dof");
    vtest::writeFile(big, "Zelk Graphic Mapping File\nv1.0\n");
    ASSERT_EQ(::truncate(big.c_str(), off_t(40) << 30), 0);
    Editor editor({"-model", examplePath("example.mdl"), big});
    const std::string tooLarge = "File \"" + big + "\" is too large to read: ";
    ASSERT_TRUE(vgui::waitUntil([&] {
        return vtest::collapseBlanks(editor.err()).find(tooLarge) != std::string::npos;
    })) << editor.err();
    // Idle with its window up and an empty tree.
    EXPECT_FALSE(
        editor.waitFor([](const Dump& d) { return d.rowLabels().empty(); }).records.empty());
    EXPECT_TRUE(editor.running());
    EXPECT_LT(vtest::processStatusKb("VmHWM:", editor.pid()), 700 * 1024) << "kB at the peak";
}

namespace {

// A valid DOF file of one body map (body 1, six sysvars) and `blank` blank
// lines: a file whose size promises a document it does not hold.
std::string dofOfBlankLines(size_t blank) {
    return "Zelk Graphic Mapping File\nv1.0\n6\n1\n1\n1 2 3 6 5 4\n1\n2\n3\n4\n5\n6\n" +
           std::string(blank, '\n');
}

// The tree's rows once that body map is shown beside the example model's
// bodies.
constexpr size_t kBlankLinesRows = 27;

// Whether the editor's start-up thread has ended (no task of its name).
bool startupThreadGone(int pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const std::string& task : vtest::listDirectory(tasks))
        if (vtest::readFile(tasks + "/" + task + "/comm") ==
            std::string(kStartupHeapThreadName) + "\n")
            return false;
    return true;
}

// The resident memory of the editor, in kB, once it has shown `rows` rows,
// waits for input and its start-up thread has ended, its threads no more
// than `threads`; 0 when it did not come to that. The threads of the idle
// editor go to *idleThreads when it is given.
long idleResidentKb(Editor& editor, size_t rows, long threads, long* idleThreads = nullptr) {
    const Dump d =
        editor.waitFor([&](const Dump& dump) { return dump.rowLabels().size() == rows; });
    const auto threadsNow = [&] { return vtest::processStatusKb("Threads:", editor.pid()); };
    if (d.records.empty() || !vgui::waitUntil([&] {
            return startupThreadGone(editor.pid()) && threadsNow() <= threads && editor.idle();
        }))
        return 0;
    if (idleThreads)
        *idleThreads = threadsNow();
    return vtest::processStatusKb("VmRSS:", editor.pid());
}

}  // namespace

// A DOF named at start had memory made ready by its file's size, which the
// editor kept for its life once the document was read: a file of one body
// map and 40 MB of blank lines (valid) left the idle editor at 934 MB, the
// editor on the example DOF at 82 MB; the same with empty gzip members. What
// was made ready and is not in use goes back once the document is read:
// the idle editor holds about what it holds on the example DOF.
TEST_F(EditorFirstUseGuiTest, ADofOfBlankLinesNamedAtStartKeepsNoMemoryMadeReady_ItKept934MB) {
    vtest::TempDir dir;
    long exampleKb = 0, threads = 0;
    {
        Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
        exampleKb = idleResidentKb(editor, 90, LONG_MAX, &threads);
        ASSERT_GT(exampleKb, 0) << editor.err();
    }
    const size_t blank = size_t(16) << 20;
    std::string members = vtest::gzipMember(dofOfBlankLines(0));
    const std::string empty = vtest::gzipMember("");
    while (members.size() < blank)
        members += empty;
    const struct {
        const char* what;
        std::string file, contents;
    } files[] = {
        {"blank lines", dir.file("blank.dof"), dofOfBlankLines(blank)},
        {"empty gzip members", dir.file("members.dof.gz"), members},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        vtest::writeFile(f.file, f.contents);
        Editor editor({"-model", examplePath("example.mdl"), f.file});
        const long kb = idleResidentKb(editor, kBlankLinesRows, threads);
        ASSERT_GT(kb, 0) << editor.err();
        EXPECT_LT(kb, exampleKb + 64 * 1024)
            << "kB resident, against " << exampleKb << " on the example DOF";
    }
}

// A DOF named at start was judged with the memory made ready for it counted
// as taken: under an address-space limit the command line refused ("too
// large to read: ... takes about 680.0 MB ..., and 154.5 MB are
// available") a file that Open DOF took under the same limit. The limit
// here is what the editor on the example model maps once idle and room for
// the file's check and its read; Open DOF takes the file under it, and so
// does the command line.
TEST_F(EditorFirstUseGuiTest, ADofOpenDofTakesUnderALimitIsTakenAtStartUnderIt_ItWasTooLarge) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the editor's limit";
    vtest::TempDir dir;
    const size_t blank = size_t(16) << 20;
    const std::string file = dir.file("blank.dof");
    vtest::writeFile(file, dofOfBlankLines(blank));
    // The check asks for 17 bytes a byte of the file.
    const long roomKb = static_cast<long>((17 * blank) >> 10) + 128 * 1024;
    long limitKb = 0;
    {
        Editor editor({"-model", examplePath("example.mdl")});
        ASSERT_FALSE(editor.waitFor([](const Dump& d) { return d.rowLabels().size() == 21; })
                         .records.empty())
            << editor.err();
        limitKb = vtest::processStatusKb("VmSize:", editor.pid()) + roomKb;
        const rlim_t limit = static_cast<rlim_t>(limitKb) * 1024;
        const struct rlimit rl { limit, limit };
        ASSERT_EQ(::prlimit(editor.pid(), RLIMIT_AS, &rl, nullptr), 0);
        controlKey(editor, "o");
        ASSERT_TRUE(typeInto(editor, kSelection, file));
        const Dump d = editor.waitFor([&](const Dump& dump) {
            return dump.rowLabels().size() == kBlankLinesRows || dump.shown("exceptionDialog");
        });
        ASSERT_EQ(d.rowLabels().size(), kBlankLinesRows)
            << "Open DOF refused it: " << errorBoxText(d);
    }
    Editor editor({"-model", examplePath("example.mdl"), file}, {}, "", limitKb);
    const Dump d = editor.waitFor([&](const Dump& dump) {
        return dump.rowLabels().size() == kBlankLinesRows ||
               editor.err().find("too large") != std::string::npos;
    });
    EXPECT_EQ(d.rowLabels().size(), kBlankLinesRows) << editor.err();
    EXPECT_EQ(editor.err().find("too large"), std::string::npos) << editor.err();
}

// --- The tree after a removal

// After Remove Body Map (or Remove Selected) the row stayed selected
// without a panel, a click on it showed nothing, and it kept its expand
// box with no children under it.
TEST_F(EditorFirstUseGuiTest, AClickOnTheRowLeftByARemovalShowsItsPanel_ItShowedNothing) {
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    const struct {
        const char* body;
        bool byKey;  // Ctrl+X, else the body panel's button
    } removals[] = {{"(003) chest", false}, {"(004) neck", true}};
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.body);
        ASSERT_TRUE(clickRow(editor, removal.body));
        Dump d = shown(editor, "bodyPanel");
        ASSERT_TRUE(rowHasExpandControl(d.row(rowOf(d, removal.body))));
        if (removal.byKey)
            controlKey(editor, "x");
        else
            ASSERT_TRUE(clickOn(editor, "bodyPanel.removeSpringBox.removeForm.removeButton"));
        d = editor.waitFor([&](const Dump& dump) {
            return rowOf(dump, removal.body) >= 0 && vedit::rowsUnder(dump, removal.body).empty();
        });
        ASSERT_FALSE(d.records.empty());
        EXPECT_FALSE(expandControlOnceDrawn(editor, removal.body, false))
            << "an expand box on a row without children";
        EXPECT_TRUE(expandControlOnceDrawn(editor, "(002) spine", true));

        ASSERT_TRUE(clickRow(editor, removal.body));
        d = editor.waitFor([](const Dump& dump) { return dump.shown("unmappedBodyPanel"); });
        EXPECT_FALSE(d.records.empty()) << "a click on the selected row shows no panel";
    }
}

// Remove Selected Body Map (Ctrl+X) skipped unmapped rows: the row of an
// id between the model's ids, which no body and no body map stand behind,
// stayed. A model body's unmapped row stays listed.
TEST_F(EditorFirstUseGuiTest, RemoveSelectedTakesARowOfAnIdTheModelLacks_ItWasSkipped) {
    // The model has bodies 2, 3 and 4: row 1 is a placeholder.
    Editor editor({"-model", vtest::dataPath("model/every-record.v1.mdl")});
    Dump d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 4; });
    ASSERT_FALSE(d.records.empty()) << editor.err();
    ASSERT_EQ(d.rowLabels()[0], "(001) ");

    ASSERT_TRUE(clickRow(editor, "(002) right_leg"));
    shown(editor, "unmappedBodyPanel");
    controlKey(editor, "x");
    ASSERT_TRUE(clickRow(editor, "(001) "));
    shown(editor, "unmappedBodyPanel");
    controlKey(editor, "x");
    d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 3; });
    ASSERT_FALSE(d.records.empty()) << "the placeholder row is still there";
    EXPECT_EQ(d.rowLabels(),
              (std::vector<std::string>{"(002) right_leg", "(003) left_leg", "(004) hips"}));
    controlKey(editor, "e");
    EXPECT_EQ(editor.wait(), 0) << "removing a placeholder changed the document";
}

// --- Data lost without a word

// The rows of the tree, each as its level and its label.
std::vector<std::string> treeRows(const Dump& d) {
    std::vector<std::string> out;
    for (const Record& r : d.records)
        if (r[0] == "R" && r.size() == 7)
            out.push_back(r[2] + " " + r[6]);
    return out;
}

int selectedRowCount(const Dump& d) {
    int n = 0;
    for (const Record& r : d.records)
        n += r[0] == "R" && r.size() == 7 && r[4] == "1";
    return n;
}

// With View > Hierarchy on, Remove Selected Body Map (Ctrl+X) left the
// body panel of the removed map up: its TX put a transform under the now
// unmapped row, the tree showed it, Save As left it out without a word and
// the file opened again had no TX under the head. After a removal the rows
// left selected show the Add Body Map panel, a press where TX was adds
// nothing, and the file saved opens as the tree was; the same for the
// eight bodies the pattern "*_R" selects.
TEST_F(EditorFirstUseGuiTest,
       InTheHierarchyARemovalShowsAddBodyMap_ATXUnderTheRedRowWasLostOnSave) {
    vtest::TempDir dir;
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    ASSERT_TRUE(clickOn(editor, "viewCascade"));
    ASSERT_TRUE(clickOn(editor, "showPulldown.viewTgl"));
    ASSERT_FALSE(editor
                     .waitFor([](const Dump& d) {
                         const int head = rowOf(d, "(005) head");
                         return head >= 0 && d.row(head)[2] == "5";
                     })
                     .records.empty())
        << "the tree is not nested";

    const struct {
        const char* what;
        int selected;  // rows
    } removals[] = {{"(005) head", 1}, {"*_R", 8}};
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.what);
        if (removal.selected == 1) {
            ASSERT_TRUE(clickRow(editor, removal.what));
        } else {
            ASSERT_TRUE(clickOn(editor, "selUnselForm.patternBtn"));
            ASSERT_TRUE(typeInto(editor, "patternForm.patternText", removal.what));
            ASSERT_TRUE(clickOn(editor, "patternDialog.innerForm.btnForm.CloseBtn"));
            gone(editor, "patternForm.patternText");
        }
        Dump d = editor.waitForSettled([&](const Dump& dump) {
            return dump.shown("bodyPanel") && selectedRowCount(dump) == removal.selected;
        });
        ASSERT_FALSE(d.records.empty()) << selectedRowCount(editor.dump()) << " rows selected";
        const Record tx = d.visible("bodyPanel.transForm.pushButtonTX");
        ASSERT_FALSE(tx.empty());
        controlKey(editor, "x");
        d = editor.waitFor([](const Dump& dump) { return dump.shown("unmappedBodyPanel"); });
        ASSERT_FALSE(d.records.empty()) << "no Add Body Map panel after the removal";
        EXPECT_FALSE(d.shown("bodyPanel"));
        EXPECT_EQ(selectedRowCount(d), removal.selected);
        ASSERT_TRUE(vedit::click(tx));
    }

    // Save As, then the file opened again: the tree as it was shown.
    controlKey(editor, "s");
    const std::vector<std::string> rows = treeRows(shown(editor, kSelection));
    ASSERT_TRUE(typeInto(editor, kSelection, dir.file("x.dof")));
    gone(editor, kSelection);
    controlKey(editor, "o");
    ASSERT_TRUE(typeInto(editor, kSelection, dir.file("x.dof")));
    const Dump reopened = editor.waitFor([](const Dump& d) {
        return !d.shown(kSelection) && !d.shown("unmappedBodyPanel") && selectedRowCount(d) == 0;
    });
    ASSERT_FALSE(reopened.records.empty());
    EXPECT_EQ(treeRows(reopened), rows);
    EXPECT_EQ(editor.err(), "");
}

// A sysvar id of -5 typed into TX's field was taken without a bell: the
// row showed "TX: -5" and the next save refused the whole document
// ("sysvar ids run from 0 to 1000000") and wrote nothing. The bell rings
// and the old id comes back; the save writes the document as it was and
// the file opens again as the tree showed it.
TEST_F(EditorFirstUseGuiTest, ANegativeSysVarIdIsRefusedWhereItIsTyped_TheSaveRefusedItAll) {
    vtest::TempDir dir;
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    vgui::BellCounter bells;
    const std::string field = "simplePanel.textField";
    ASSERT_TRUE(clickRow(editor, "TX: 1"));
    ASSERT_TRUE(typeInto(editor, field, "-5"));
    Dump d = editor.waitForSettled([&](const Dump& dump) { return dump.text(field) == "1"; });
    ASSERT_FALSE(d.records.empty()) << "the field shows " << editor.dump().text(field);
    EXPECT_EQ(d.rowLabels()[1], "TX: 1");
    int rung = 0;
    EXPECT_TRUE(vgui::waitUntil([&] {
        rung += bells.take();
        return rung > 0;
    })) << "no bell";

    controlKey(editor, "s");
    const std::vector<std::string> rows = treeRows(shown(editor, kSelection));
    ASSERT_TRUE(typeInto(editor, kSelection, dir.file("x.dof")));
    ASSERT_FALSE(gone(editor, kSelection).records.empty()) << "the save was refused";
    EXPECT_EQ(vtest::readFile(dir.file("x.dof")), vtest::readFile(examplePath("example.dof")));
    controlKey(editor, "o");
    ASSERT_TRUE(typeInto(editor, kSelection, dir.file("x.dof")));
    const Dump reopened = editor.waitFor([&](const Dump& dump) {
        return !dump.shown(kSelection) && dump.text("varko").find("x.dof") != std::string::npos;
    });
    ASSERT_FALSE(reopened.records.empty());
    EXPECT_EQ(treeRows(reopened), rows);
    EXPECT_EQ(reopened.rowLabels()[1], "TX: 1");
    rung += bells.take();
    EXPECT_EQ(rung, 1);
    EXPECT_EQ(editor.err(), "");
}

// A DOF file whose only body map is the one of body 0 loaded without a
// message and showed no row for it, and Exit then asked whether to drop
// changes nobody made. A warning names the map left out, and Exit asks
// nothing until an edit.
TEST_F(EditorFirstUseGuiTest, ABodyMapOfBodyZeroIsNamedInAWarning_ExitAskedWithoutAnEdit) {
    vtest::TempDir dir;
    const std::string dof = dir.file("root.dof");
    vtest::writeFile(dof,
                     "Zelk Graphic Mapping File\nv1.0\n3\n1\n0\n1 2 3 6 5 4\n3\n0\n0\n0\n0\n0\n");
    Editor editor({"-model", examplePath("example.mdl"), dof});
    ASSERT_FALSE(
        editor.waitFor([](const Dump& d) { return d.rowLabels().size() == 21; }).records.empty())
        << editor.err();
    // The report breaks long lines: compared with each break and indent as
    // one blank.
    std::string err;
    for (char c : editor.err())
        if (!std::isspace(static_cast<unsigned char>(c)) || (!err.empty() && err.back() != ' '))
            err += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    if (!err.empty() && err.back() == ' ')
        err.pop_back();
    EXPECT_EQ(err, "WARNING: Body map 0 of file '" + dof +
                       "' left out: body 0 is the model's reference system, which no body map "
                       "moves.");
    controlKey(editor, "e");
    EXPECT_EQ(editor.wait(), 0) << "Exit asked: "
                                << editor.dump().text("questionMessageBox.Message");
}

// --- Pictures of their size

// The tree's bullets were 9 by 9 pixels and the view's aim pictures 19 by
// 19: they are drawn 12 by 12 and 32 by 32.
TEST_F(EditorFirstUseGuiTest, BulletsAndAimPicturesHaveTheirSize_TheyWereSmaller) {
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_TRUE(startOnExamples(editor)) << editor.err();
    Dump d = editor.dump();
    for (const char* label : {"(001) pelvis", "TX: 1"}) {
        Rect row;
        ASSERT_TRUE(rectOf(d.row(rowOf(d, label)), &row)) << label;
        const Rect bullet = ScreenPicture(row).boxOf(bulletColour);
        if (std::string(label) == "TX: 1") {
            EXPECT_EQ(bullet.width, 0) << "a transform row has no bullet";
            continue;
        }
        EXPECT_EQ(bullet.width, 12);
        EXPECT_EQ(bullet.height, 12);
    }

    ASSERT_FALSE(editor
                     .waitFor([](const Dump& dump) {
                         const Record toggle = dump.widget("glTgl");
                         return toggle.size() == 8 && toggle[5] == "1";
                     })
                     .records.empty());
    ASSERT_TRUE(clickOn(editor, "viewCascade"));
    ASSERT_TRUE(clickOn(editor, "glTgl"));
    d = shown(editor, "glPanel.aimAtRootButton");
    for (const char* button : {"glPanel.aimAtRootButton", "glPanel.aimAtSelButton"}) {
        SCOPED_TRACE(button);
        Rect r;
        ASSERT_TRUE(rectOf(d.visible(button), &r));
        // Inside the shadow and the highlight, what differs from the
        // button's face.
        const int border = 3;
        const Rect inner{r.x + border, r.y + border, r.width - 2 * border, r.height - 2 * border};
        Rect picture;
        // Once the button is drawn.
        vgui::waitUntil([&] {
            editor.settled();
            const ScreenPicture p(inner);
            const uint32_t face = p.at(0, 0);
            picture = p.boxOf([&](uint32_t pixel) { return pixel != face; });
            return picture.width > 0;
        });
        EXPECT_EQ(picture.width, 32);
        EXPECT_EQ(picture.height, 32);
    }
    vgui::reviewShot("first-use-aim-pictures");
}

}  // namespace
