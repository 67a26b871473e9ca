// The editor program itself on the test server: its command line with and
// without a display, start-up on the example files, and journeys of a
// user through menus, keys, the file dialog, the tree and the panels,
// checked through the test hook's dumps, window titles, standard error,
// exit statuses and the bytes of saved files.
#include "tests/app/EditorJourney.h"
#include "tests/app/EditorProgram.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vedit::Dump;
using vedit::Editor;
using vedit::examplePath;
using vedit::rowsUnder;

const char kUsage[] =
    "\nUsage: varko [-model <mdl file>] [<dof file>]\nUsage: varko -v\nUsage: varko -h\n\n";

// The file dialog's name field (one dialog serves open and save).
using vedit::kSelection;

class EditorProgramGuiTest : public vedit::EditorJourneyTest {};

// --- The command line

TEST_F(EditorProgramGuiTest, CommandLineAnswersWithAndWithoutADisplay) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // null: the version text
        const char* err;
    } cases[] = {
        {{"-v"}, 0, nullptr, ""},
        {{"-v", "a.dof"}, 0, nullptr, ""},
        {{"-h"}, 1, "", kUsage},
        {{"-model"}, 1, "", "\nNo value given for -model\n\n"},
        {{"a.dof", "b.dof"}, 1, "", kUsage},
        {{"a.dof", "-v"}, 1, "", kUsage},
        {{"-display", ":0"}, 1, "", kUsage},
    };
    for (const bool display : {true, false}) {
        for (const auto& c : cases) {
            std::string words;
            for (const std::string& a : c.args)
                words += " " + a;
            SCOPED_TRACE((display ? "with a display:" : "without a display:") + words);
            Editor editor(c.args, display ? std::vector<std::string>{}
                                          : std::vector<std::string>{"DISPLAY="});
            EXPECT_EQ(editor.wait(), c.status);
            if (c.out) {
                EXPECT_EQ(editor.out(), c.out);
            } else {
                EXPECT_EQ(editor.out().rfind("\nVarko\nRelease 0.7.11\n\n", 0), 0u) << editor.out();
            }
            EXPECT_EQ(editor.err(), c.err);
        }
    }
    // Anything else needs the display: the toolkit says so and ends.
    Editor editor({}, {"DISPLAY="});
    EXPECT_NE(editor.wait(), 0);
    EXPECT_NE(editor.err().find("Can't open display"), std::string::npos) << editor.err();
}

// --- Start-up

TEST_F(EditorProgramGuiTest, StartsOnTheExamplesAndClosesByTheWindowManager) {
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    // 21 bodies, 20 of them with three rotations, the pelvis with six, the
    // spine's combination with two terms and its constant.
    Dump d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 90; });
    ASSERT_FALSE(d.records.empty()) << editor.err();
    const std::vector<std::string> labels = d.rowLabels();
    EXPECT_EQ(labels[0], "(001) pelvis");
    EXPECT_EQ(labels[1], "TX: 1");
    EXPECT_EQ(labels[7], "(002) spine");
    EXPECT_EQ(labels[9], "RY: sv(8)*1 + sv(5)*0.5");
    const std::string title = d.text("varko");
    EXPECT_EQ(title, "Varko | Halvern - " + examplePath("example.dof"));
    EXPECT_EQ(d.widget("varko")[2], "ApplicationShell");
    vgui::reviewShot("editor-examples");

    const Window window = vgui::findTopLevel(title.c_str());
    ASSERT_NE(window, 0u);
    vgui::sendDeleteWindow(window);
    EXPECT_EQ(editor.wait(), 0);
    // Nothing on standard error: no message of the files, no leak report.
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorProgramGuiTest, WithoutFilesTheTreeIsEmptyUnderTheFallbackTitle) {
    Editor editor({});
    Dump d = shown(editor, "mainWindow");
    ASSERT_FALSE(d.records.empty());
    EXPECT_EQ(d.text("varko"), "Varko | Halvern");
    EXPECT_TRUE(d.rowLabels().empty());
    controlKey(editor, "e");
    EXPECT_EQ(editor.wait(), 0);
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorProgramGuiTest, ACombinationOf25000TermsShowsACutRowAndTheEditorGoesOn) {
    // Its row's text is longer than one X request takes.
    const int terms = 25000;
    std::string text = "Zelk Graphic Mapping File\nv1.0\n" + std::to_string(terms) +
                       "\n1\n1\n1 2 3 6 5 4\n-" + std::to_string(terms + 1) + " 0.5 ";
    for (int i = 1; i <= terms; ++i)
        text += std::to_string(i) + " 1 ";
    text += "\n0\n0\n0\n0\n0\n";
    vtest::TempDir dir;
    const std::string dof = dir.file("long.dof");
    vtest::writeFile(dof, text);
    Editor editor({dof});
    const Dump d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() > 1; });
    ASSERT_FALSE(d.records.empty()) << editor.err();
    const std::string row = d.rowLabels()[1];
    EXPECT_EQ(row.rfind("TX:", 0), 0u) << row.substr(0, 80);
    EXPECT_LE(row.size(), 4000u);
    EXPECT_EQ(row.substr(row.size() - 3), "...");
    ASSERT_TRUE(clickRow(editor, row));
    EXPECT_FALSE(editor.dump().records.empty());
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorProgramGuiTest, AnXErrorIsReportedAndTheEditorGoesOn) {
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    Dump d = editor.waitForSettled([](const Dump& dump) { return dump.rowLabels().size() == 90; });
    ASSERT_FALSE(d.records.empty()) << editor.err();
    // Another client destroys the window the tree draws its rows in, then
    // changes the size of the editor's window: the editor's next requests
    // on the destroyed window fail.
    int x = 0, y = 0;
    ASSERT_TRUE(vedit::centreOf(d.visible("hList.rowWindow")[6], &x, &y));
    Display* display = vgui::display();
    const Window root = DefaultRootWindow(display);
    std::vector<Window> under;
    for (Window at = root;;) {
        int cx = 0, cy = 0;
        Window child = None;
        XTranslateCoordinates(display, root, at, x, y, &cx, &cy, &child);
        if (child == None)
            break;
        under.push_back(child);
        at = child;
    }
    ASSERT_GE(under.size(), 2u);
    XDestroyWindow(display, under.back());
    XResizeWindow(display, under.front(), 700, 500);
    XSync(display, False);
    d = shown(editor, "exceptionDialog_popup.exceptionDialog");
    ASSERT_FALSE(d.records.empty()) << editor.err();
    EXPECT_NE(d.text(vedit::kErrorBoxText).find("The X server refused a request of the program"),
              std::string::npos)
        << d.text(vedit::kErrorBoxText);
    EXPECT_NE(editor.err().find("X Error of failed request:"), std::string::npos) << editor.err();
    // Each kind of failure is told once: the boxes end. A failure comes
    // back from the server when the editor next synchronises with it, as
    // each dump does, and its box is up before the editor is idle again: no
    // box in two settled dumps in a row is the end (a request made while
    // the first was written fails back in the second). A failure told while
    // a box is up comes in a box over it, which holds the input: the newest
    // box is the one closed.
    const char close[] = "exceptionDialog.innerForm.btnForm.CloseBtn";
    int boxes = 0;
    for (int quiet = 0; quiet < 2 && boxes <= 10;) {
        d = editor.settled();
        ASSERT_FALSE(d.records.empty()) << editor.err();
        if (!d.shown(close)) {
            ++quiet;
            continue;
        }
        quiet = 0;
        ASSERT_TRUE(vedit::click(d.newestVisible(close)));
        ++boxes;
    }
    EXPECT_FALSE(d.shown(close)) << "boxes still come after " << boxes;
    EXPECT_TRUE(editor.running());
}

TEST_F(EditorProgramGuiTest, AnErrorInTheDofLeavesTheModelOutAWarningDoesNot) {
    vtest::TempDir dir;
    const std::string warning = dir.file("warning.dof");
    std::string text = vtest::readFile(examplePath("example.dof"));
    text.replace(text.find("\n66\n"), 4, "\n70\n");
    vtest::writeFile(warning, text);
    {
        Editor editor({"-model", examplePath("example.mdl"), dir.file("missing.dof")});
        Dump d = shown(editor, "mainWindow");
        ASSERT_TRUE(
            editor.waitFor([&](const Dump&) { return !editor.err().empty(); }).records.size() > 0);
        EXPECT_EQ(editor.err().rfind("\n\nERROR: ", 0), 0u) << editor.err();
        EXPECT_NE(editor.err().find("missing.dof"), std::string::npos) << editor.err();
        // No model: the tree stays empty.
        EXPECT_TRUE(editor.dump().rowLabels().empty());
    }
    {
        Editor editor({"-model", examplePath("example.mdl"), warning});
        Dump d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 90; });
        ASSERT_FALSE(d.records.empty()) << editor.err();
        EXPECT_EQ(d.rowLabels()[0], "(001) pelvis");
        EXPECT_EQ(editor.err(),
                  "\n\nWARNING: Mapping file specifies 70 variables, but actually uses 66 "
                  "variables.\n\n")
            << "the model was loaded after the warning";
    }
}

// --- What the journeys act on

// A dump shows a dialog as soon as the server has mapped it, before the
// editor has handled the mapping, when it spreads the dialog's buttons over
// their row: the first dump that showed the error box had its Close button
// at the left end of the row, and a click there on a busy machine hit
// nothing. The dump the journeys click by comes once the editor has
// handled everything: the button is where the editor draws it.
TEST_F(EditorProgramGuiTest, AFreshDialogsButtonIsWhereTheJourneysClick_ItWasUnspreadAtFirst) {
    vtest::TempDir dir;
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    ASSERT_FALSE(
        editor.waitFor([](const Dump& d) { return d.rowLabels().size() == 90; }).records.empty())
        << editor.err();
    controlKey(editor, "s");
    ASSERT_TRUE(typeInto(editor, kSelection, dir.path()));  // a folder: refused
    const char close[] = "exceptionDialog.innerForm.btnForm.CloseBtn";
    const Dump d = shown(editor, close);
    vedit::Rect button, row;
    ASSERT_TRUE(vedit::rectOf(d.visible(close), &button));
    ASSERT_TRUE(vedit::rectOf(d.visible("exceptionDialog.innerForm.btnForm"), &row));
    // The row's only button in its middle.
    EXPECT_NEAR(button.x + button.width / 2, row.x + row.width / 2, 2)
        << "button " << button.text() << " in its row " << row.text();
    ASSERT_TRUE(clickOn(editor, close));
    EXPECT_FALSE(gone(editor, "exceptionDialog_popup.exceptionDialog").records.empty())
        << "the click on Close was lost";
}

// --- Journeys

TEST_F(EditorProgramGuiTest, OpenByTheMenuKeysEditSaveAndExit) {
    vtest::TempDir dir;
    const std::string dof = dir.file("walk.dof");
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    Editor editor({});
    shown(editor, "mainWindow");

    // Ctrl+O, the name typed into the file dialog's selection.
    controlKey(editor, "o");
    ASSERT_TRUE(typeInto(editor, kSelection, dof));
    Dump d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 90; });
    ASSERT_FALSE(d.records.empty()) << editor.err();
    EXPECT_EQ(d.rowLabels()[0], "(001) ");
    EXPECT_EQ(d.text("varko"), "Varko | Halvern - " + dof);
    gone(editor, kSelection);

    // A name that cannot be read: the error box over the dialog, the tree
    // as it was.
    controlKey(editor, "o");
    ASSERT_TRUE(typeInto(editor, kSelection, dir.file("nothing.dof")));
    d = shown(editor, "exceptionDialog_popup.exceptionDialog");
    EXPECT_EQ(d.text("exceptionDialog_popup"), "Error");
    // The reason first, the file after it (a line break in the dump is
    // "\n").
    EXPECT_EQ(d.text(vedit::kErrorBoxText),
              "File does not exist.\\nUnable to open \"" + dir.file("nothing.dof") + "\".");
    ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    ASSERT_TRUE(clickOn(editor, "btnForm.CancelBtn"));
    gone(editor, kSelection);
    EXPECT_EQ(editor.dump().rowLabels().size(), 90u);

    // TX of the pelvis: sysvar 1 becomes 40; a bad text is refused and the
    // field shows the last accepted value again.
    ASSERT_TRUE(clickRow(editor, "TX: 1"));
    const std::string field = "simplePanel.textField";
    ASSERT_TRUE(typeInto(editor, field, "40"));
    d = editor.waitFor([](const Dump& dump) { return dump.rowLabels()[1] == "TX: 40"; });
    ASSERT_FALSE(d.records.empty());
    ASSERT_TRUE(typeInto(editor, field, "4x"));
    d = editor.waitFor([&](const Dump& dump) { return dump.text(field) == "40"; });
    EXPECT_EQ(d.rowLabels()[1], "TX: 40");

    // Save over the opened file: the overwrite question, then the bytes.
    controlKey(editor, "s");
    ASSERT_TRUE(typeInto(editor, kSelection, dof));
    ASSERT_TRUE(answer(editor, true));
    gone(editor, kSelection);
    std::string expected = vtest::readFile(examplePath("example.dof"));
    expected.replace(expected.find("\n1 2 3 6 5 4\n1\n"), 15, "\n1 2 3 6 5 4\n40\n");
    EXPECT_EQ(vtest::readFile(dof), expected);

    // Exit after a further change asks first; No keeps the editor up.
    ASSERT_TRUE(clickRow(editor, "TY: 2"));
    ASSERT_TRUE(typeInto(editor, field, "41"));
    editor.waitFor([](const Dump& dump) { return dump.rowLabels()[2] == "TY: 41"; });
    controlKey(editor, "e");
    ASSERT_TRUE(answer(editor, false));
    gone(editor, "questionMessageBox");
    EXPECT_TRUE(editor.running());
    controlKey(editor, "e");
    ASSERT_TRUE(answer(editor, true));
    EXPECT_EQ(editor.wait(), 0);
    EXPECT_EQ(editor.err(), "");
    EXPECT_EQ(vtest::readFile(dof), expected) << "Exit saves nothing";
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

TEST_F(EditorProgramGuiTest, EditTransformsTermsAndBodyMapsThenRenumberSaveAndStartANewDof) {
    vtest::TempDir dir;
    const std::string dof = dir.file("walk.dof"), saved = dir.file("edited.dof");
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    Editor editor({"-model", examplePath("example.mdl"), dof});
    ASSERT_FALSE(
        editor.waitFor([](const Dump& d) { return d.rowLabels().size() == 90; }).records.empty())
        << editor.err();

    // A translation added to the chest through its panel.
    ASSERT_TRUE(clickRow(editor, "(003) chest"));
    ASSERT_TRUE(clickOn(editor, "bodyPanel.transForm.pushButtonTX"));
    Dump d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 91; });
    ASSERT_FALSE(d.records.empty());
    const std::vector<std::string> chest = rowsUnder(d, "(003) chest");
    EXPECT_EQ(chest.size(), 4u);
    // A new transform gets the next free sysvar.
    EXPECT_EQ(chest, (std::vector<std::string>{"RZ: 10", "RY: 11", "RX: 12", "TX: 67"}));

    // The neck's Z rotation made a combination, a term added, and back.
    ASSERT_TRUE(clickRow(editor, "RZ: 13"));
    ASSERT_TRUE(clickOn(editor, "simplePanel.convertButton"));
    d = editor.waitFor([](const Dump& dump) {
        const std::vector<std::string> neck = rowsUnder(dump, "(004) neck");
        return !neck.empty() && startsWith(neck[0], "RZ: sv(13)*1");
    });
    ASSERT_FALSE(d.records.empty());
    const size_t neckRows = rowsUnder(d, "(004) neck").size();
    ASSERT_TRUE(clickOn(editor, "combPanel.addButton"));
    d = editor.waitFor(
        [&](const Dump& dump) { return rowsUnder(dump, "(004) neck").size() == neckRows + 1; });
    ASSERT_FALSE(d.records.empty());
    ASSERT_TRUE(clickRow(editor, rowsUnder(d, "(004) neck")[0]));
    ASSERT_TRUE(clickOn(editor, "combPanel.convertButton"));
    d = editor.waitFor([](const Dump& dump) {
        const std::vector<std::string> neck = rowsUnder(dump, "(004) neck");
        return neck.size() == 3 && startsWith(neck[0], "RZ: ") &&
               neck[0].find("sv(") == std::string::npos;
    });
    ASSERT_FALSE(d.records.empty());

    // The left leg's body maps go with their descendants: the bodies stay
    // listed, unmapped, without transforms.
    ASSERT_TRUE(clickRow(editor, "(014) thigh_L"));
    ASSERT_TRUE(clickOn(editor, "bodyPanel.removeSpringBox.removeForm.removeDescButton"));
    ASSERT_TRUE(answer(editor, true));  // "Remove body and descendants from the DOF?"
    d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 79; });
    ASSERT_FALSE(d.records.empty()) << editor.dump().rowLabels().size();
    for (const char* body : {"(014) thigh_L", "(015) shin_L", "(016) foot_L", "(017) toes_L"})
        EXPECT_TRUE(rowsUnder(d, body).empty()) << body;

    // Renumbering through the Tools menu asks first, then closes the gaps
    // in ascending order: 55 to 66 (the right leg's) become 43 to 54, the
    // chest's 67 becomes 55.
    ASSERT_TRUE(clickOn(editor, "toolsCascade"));
    ASSERT_TRUE(clickOn(editor, "toolsPulldown.renumberSysVarIdsBtn"));
    ASSERT_TRUE(answer(editor, true));
    d = editor.waitFor([](const Dump& dump) {
        const std::vector<std::string> right = rowsUnder(dump, "(018) thigh_R");
        return right.size() == 3 && right[0] == "RZ: 43";
    });
    ASSERT_FALSE(d.records.empty()) << rowsUnder(editor.dump(), "(018) thigh_R")[0];

    // Saved under a new name: no question, and the file reads back with
    // the edits.
    controlKey(editor, "s");
    ASSERT_TRUE(typeInto(editor, kSelection, saved));
    gone(editor, kSelection);
    ASSERT_TRUE(
        editor.waitFor([&](const Dump&) { return vtest::fileExists(saved); }).records.size());
    ZaMapping mapping;
    EXPECT_TRUE(mapping.read(ZtStr(saved.c_str()), false)) << vtest::readFile(saved);
    ZtGlobalErrorState.clear();
    EXPECT_EQ(mapping.numBodyMaps(), 17);
    EXPECT_EQ(mapping.numSysVars, 55);
    ASSERT_NE(mapping.bodyMap(3), nullptr);
    EXPECT_EQ(mapping.bodyMap(3)->findByCode(1)->simpleSysVarId(), 55);
    EXPECT_EQ(mapping.bodyMap(14), nullptr);
    EXPECT_EQ(d.text("varko"), "Varko | Halvern - " + dof);
    EXPECT_EQ(editor.dump().text("varko"), "Varko | Halvern - " + saved);

    // New DOF asks first, then lists every model body unmapped; Exit then
    // asks nothing.
    ASSERT_TRUE(clickOn(editor, "fileCascade"));
    ASSERT_TRUE(clickOn(editor, "filePulldown.newBtn"));
    ASSERT_TRUE(answer(editor, true));  // "Clear existing DOF data?"
    d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 21; });
    ASSERT_FALSE(d.records.empty()) << editor.dump().rowLabels().size();
    EXPECT_EQ(d.rowLabels()[0], "(001) pelvis");
    controlKey(editor, "e");
    EXPECT_EQ(editor.wait(), 0);
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorProgramGuiTest, ModelsOfEachGenerationListTheirBodiesByName) {
    const struct {
        const char* file;
        size_t rows;
        std::vector<std::string> some;  // rows that must be there
    } models[] = {
        {"model/humanoid.mdl", 21, {"(001) pelvis", "(014) thigh_L", "(021) toes_R"}},
        {"model/humanoid.mdl.gz", 21, {"(001) pelvis", "(021) toes_R"}},
        {"model/humanoid.mdl.Z", 21, {"(001) pelvis", "(021) toes_R"}},
        {"model/every-record.v1.mdl", 4, {"(002) right_leg", "(003) left_leg", "(004) hips"}},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.file);
        Editor editor({"-model", vtest::dataPath(m.file)});
        const Dump d = editor.waitFor([](const Dump& dump) { return !dump.rowLabels().empty(); });
        ASSERT_FALSE(d.records.empty()) << editor.err();
        // Every body listed, none mapped, so no transform rows.
        EXPECT_EQ(d.rowLabels().size(), m.rows);
        for (const std::string& label : m.some)
            EXPECT_GE(rowOf(d, label), 0) << label;
        controlKey(editor, "e");
        EXPECT_EQ(editor.wait(), 0);
    }
}

TEST_F(EditorProgramGuiTest, HierarchyViewNestsBodiesAndOpeningOverChangesAsksFirst) {
    vtest::TempDir dir;
    const std::string dof = dir.file("walk.dof");
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    Editor editor({"-model", examplePath("example.mdl"), dof});
    Dump d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 90; });
    ASSERT_FALSE(d.records.empty()) << editor.err();
    const int spine = rowOf(d, "(002) spine");
    const std::string flatLevel = d.row(spine)[2];

    // View > Hierarchy: the spine goes one level below the pelvis, and
    // back.
    ASSERT_TRUE(clickOn(editor, "viewCascade"));
    ASSERT_TRUE(clickOn(editor, "showPulldown.viewTgl"));
    d = editor.waitFor([&](const Dump& dump) {
        const int row = rowOf(dump, "(002) spine");
        return row >= 0 && dump.row(row)[2] != flatLevel;
    });
    ASSERT_FALSE(d.records.empty());
    EXPECT_EQ(std::stoi(d.row(rowOf(d, "(002) spine"))[2]),
              std::stoi(d.row(rowOf(d, "(001) pelvis"))[2]) + 1);
    EXPECT_EQ(d.rowLabels().size(), 90u);
    ASSERT_TRUE(clickOn(editor, "viewCascade"));
    ASSERT_TRUE(clickOn(editor, "showPulldown.viewTgl"));
    d = editor.waitFor([&](const Dump& dump) {
        const int row = rowOf(dump, "(002) spine");
        return row >= 0 && dump.row(row)[2] == flatLevel;
    });
    ASSERT_FALSE(d.records.empty());

    // A change, then Open: the question first; No keeps the document.
    ASSERT_TRUE(clickRow(editor, "TX: 1"));
    ASSERT_TRUE(typeInto(editor, "simplePanel.textField", "70"));
    editor.waitFor([](const Dump& dump) { return dump.rowLabels()[1] == "TX: 70"; });
    controlKey(editor, "o");
    ASSERT_TRUE(answer(editor, false));
    gone(editor, "questionMessageBox");
    EXPECT_FALSE(editor.dump().shown(kSelection));
    controlKey(editor, "o");
    ASSERT_TRUE(answer(editor, true));
    ASSERT_TRUE(typeInto(editor, kSelection, dof));
    d = editor.waitFor([](const Dump& dump) {
        return dump.rowLabels().size() == 90 && dump.rowLabels()[1] == "TX: 1";
    });
    ASSERT_FALSE(d.records.empty()) << "the file read again";
    controlKey(editor, "e");
    EXPECT_EQ(editor.wait(), 0);
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorProgramGuiTest, AddBodyMapsByIdsWithTheirErrorsThenRemoveTheUnusedOnes) {
    vtest::TempDir dir;
    const std::string saved = dir.file("added.dof");
    Editor editor({"-model", examplePath("example.mdl")});
    ASSERT_FALSE(
        editor.waitFor([](const Dump& d) { return d.rowLabels().size() == 21; }).records.empty())
        << editor.err();
    const std::string ids = "addBMapsDialog.innerForm.childArea.bottomForm.textForm.text";
    const std::string add = "addBMapsDialog.innerForm.btnForm.AddBtn";
    const std::string bodies =
        "addBMapsDialog.innerForm.childArea.list.innerForm.scrolledListSW."
        "scrolledList";
    ASSERT_TRUE(clickOn(editor, "toolsCascade"));
    ASSERT_TRUE(clickOn(editor, "toolsPulldown.addBodyMapsBtn"));
    Dump d = shown(editor, ids);
    EXPECT_EQ(d.listItems(bodies).size(), 21u);

    // A bad id: the reason over the dialog, nothing added.
    ASSERT_TRUE(typeInto(editor, ids, "3 x"));
    ASSERT_TRUE(clickOn(editor, add));
    d = shown(editor, "exceptionDialog_popup.exceptionDialog");
    EXPECT_EQ(d.text(vedit::kErrorBoxText), "Invalid body id (x).");
    ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));
    EXPECT_EQ(editor.dump().rowLabels().size(), 21u);

    // Chest and head with the default rotations.
    ASSERT_TRUE(typeInto(editor, ids, "3 5"));
    ASSERT_TRUE(clickOn(editor, add));
    d = editor.waitFor([](const Dump& dump) { return dump.rowLabels().size() == 27; });
    ASSERT_FALSE(d.records.empty());
    EXPECT_EQ(rowsUnder(d, "(003) chest"), (std::vector<std::string>{"RZ: 1", "RY: 2", "RX: 3"}));
    EXPECT_EQ(rowsUnder(d, "(005) head"), (std::vector<std::string>{"RZ: 4", "RY: 5", "RX: 6"}));

    // A body that has one already is refused.
    if (!editor.settled().shown(ids)) {
        ASSERT_TRUE(clickOn(editor, "toolsCascade"));
        ASSERT_TRUE(clickOn(editor, "toolsPulldown.addBodyMapsBtn"));
    }
    d = shown(editor, ids);
    EXPECT_EQ(d.listItems(bodies).size(), 19u);
    ASSERT_TRUE(typeInto(editor, ids, "5"));
    ASSERT_TRUE(clickOn(editor, add));
    d = shown(editor, "exceptionDialog_popup.exceptionDialog");
    EXPECT_EQ(d.text(vedit::kErrorBoxText), "A body map already exists for body 5");
    ASSERT_TRUE(clickOn(editor, "exceptionDialog.innerForm.btnForm.CloseBtn"));

    // The upper arm without transforms: an unused body map, which Remove
    // Unused Body Maps takes away again.
    ASSERT_TRUE(clickOn(editor, "addDOFsFrame.addDOFsToggle"));
    ASSERT_TRUE(typeInto(editor, ids, "7"));
    ASSERT_TRUE(clickOn(editor, add));
    d = editor.waitFor(
        [&](const Dump& dump) { return !dump.shown(ids) || dump.listItems(bodies).size() == 18; });
    if (editor.settled().shown(ids)) {
        ASSERT_TRUE(clickOn(editor, "addBMapsDialog.innerForm.btnForm.CancelBtn"));
    }
    ASSERT_TRUE(clickOn(editor, "toolsCascade"));
    ASSERT_TRUE(clickOn(editor, "toolsPulldown.removeUnusedBodyMapsBtn"));
    ASSERT_TRUE(answer(editor, true));  // "Remove 1 unused body maps?"

    controlKey(editor, "s");
    ASSERT_TRUE(typeInto(editor, kSelection, saved));
    ASSERT_TRUE(
        editor.waitFor([&](const Dump&) { return vtest::fileExists(saved); }).records.size());
    ZaMapping mapping;
    EXPECT_TRUE(mapping.read(ZtStr(saved.c_str()), false));
    ZtGlobalErrorState.clear();
    ZtDArray<int> mapped;
    mapping.bodyIds(mapped);
    EXPECT_EQ(std::vector<int>(mapped.items, mapped.items + mapped.count),
              (std::vector<int>{3, 5}));
    controlKey(editor, "e");
    EXPECT_EQ(editor.wait(), 0);
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorProgramGuiTest, AMiddleButtonDragMovesATransformWithinItsBody) {
    vtest::TempDir dir;
    const std::string dof = dir.file("walk.dof");
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    Editor editor({dof});
    Dump d = editor.waitForSettled([](const Dump& dump) { return dump.rowLabels().size() == 90; });
    ASSERT_FALSE(d.records.empty()) << editor.err();
    EXPECT_EQ(rowsUnder(d, "(003) "), (std::vector<std::string>{"RZ: 10", "RY: 11", "RX: 12"}));
    int x0, y0, x1, y1;
    ASSERT_TRUE(vedit::centreOf(d.row(rowOf(d, "RX: 12"))[5], &x0, &y0));
    // Dropped on the middle of the body's row: its first child.
    ASSERT_TRUE(vedit::centreOf(d.row(rowOf(d, "(003) "))[5], &x1, &y1));
    vgui::movePointer(x0, y0);
    XTestFakeButtonEvent(vgui::display(), 2, True, CurrentTime);
    for (int step = 1; step <= 8; ++step)
        vgui::movePointer(x0, y0 + (y1 - y0) * step / 8);
    XTestFakeButtonEvent(vgui::display(), 2, False, CurrentTime);
    XSync(vgui::display(), False);
    d = editor.waitFor([](const Dump& dump) {
        return rowsUnder(dump, "(003) ") == std::vector<std::string>{"RX: 12", "RZ: 10", "RY: 11"};
    });
    EXPECT_FALSE(d.records.empty()) << rowsUnder(editor.dump(), "(003) ")[0];
    // The move is a change: Exit asks.
    controlKey(editor, "e");
    ASSERT_TRUE(answer(editor, true));
    EXPECT_EQ(editor.wait(), 0);
}

TEST_F(EditorProgramGuiTest, EditTermsAndConstantsRemoveTermsTransformsAndBodyMapsNotInTheModel) {
    vtest::TempDir dir;
    const std::string dof = dir.file("walk.dof");
    vtest::writeFile(dof, vtest::readFile(examplePath("example.dof")));
    Editor editor({"-model", examplePath("example.mdl"), dof});
    ASSERT_FALSE(
        editor.waitFor([](const Dump& d) { return d.rowLabels().size() == 90; }).records.empty())
        << editor.err();
    auto spineIs = [&](std::vector<std::string> rows) {
        return !editor.waitFor([&](const Dump& d) { return rowsUnder(d, "(002) spine") == rows; })
                    .records.empty();
    };

    // The second term (a term's row starts with a blank): its coefficient,
    // then its sysvar; a bad number is refused and the field shows the last
    // accepted one.
    ASSERT_TRUE(clickRow(editor, " SV Term: sv(5)*0.5"));
    const std::string coefficient = "svTermPanel.bottomForm.textField";
    ASSERT_TRUE(typeInto(editor, coefficient, "0.25"));
    EXPECT_TRUE(spineIs({"RZ: 7", "RY: sv(8)*1 + sv(5)*0.25", " SV Term: sv(8)*1",
                         " SV Term: sv(5)*0.25", "Constant: 0", "RX: 9"}));
    ASSERT_TRUE(typeInto(editor, coefficient, "x1"));
    EXPECT_FALSE(editor.waitFor([&](const Dump& d) { return d.text(coefficient) == "0.25"; })
                     .records.empty());
    ASSERT_TRUE(typeInto(editor, "svTermPanel.topForm.textField", "12"));
    EXPECT_TRUE(spineIs({"RZ: 7", "RY: sv(8)*1 + sv(12)*0.25", " SV Term: sv(8)*1",
                         " SV Term: sv(12)*0.25", "Constant: 0", "RX: 9"}));

    // The constant.
    ASSERT_TRUE(clickRow(editor, "Constant: 0"));
    ASSERT_TRUE(typeInto(editor, "constPanel.textField", "-1.5"));
    EXPECT_TRUE(spineIs({"RZ: 7", "RY: sv(8)*1 + sv(12)*0.25 + -1.5", " SV Term: sv(8)*1",
                         " SV Term: sv(12)*0.25", "Constant: -1.5", "RX: 9"}));

    // A term and a transform removed.
    ASSERT_TRUE(clickRow(editor, " SV Term: sv(12)*0.25"));
    ASSERT_TRUE(clickOn(editor, "svTermPanel.removeSpringBox.removeButton"));
    EXPECT_TRUE(
        spineIs({"RZ: 7", "RY: sv(8)*1 + -1.5", " SV Term: sv(8)*1", "Constant: -1.5", "RX: 9"}));
    ASSERT_TRUE(clickRow(editor, "RZ: 7"));
    ASSERT_TRUE(clickOn(editor, "simplePanel.removeButton"));
    EXPECT_TRUE(spineIs({"RY: sv(8)*1 + -1.5", " SV Term: sv(8)*1", "Constant: -1.5", "RX: 9"}));

    // A body map for a body the model lacks, then removed by the Tools menu.
    ASSERT_TRUE(clickOn(editor, "toolsCascade"));
    ASSERT_TRUE(clickOn(editor, "toolsPulldown.addBodyMapsBtn"));
    const std::string ids = "addBMapsDialog.innerForm.childArea.bottomForm.textForm.text";
    ASSERT_TRUE(typeInto(editor, ids, "30"));
    ASSERT_TRUE(clickOn(editor, "addBMapsDialog.innerForm.btnForm.AddBtn"));
    Dump d = editor.waitFor([](const Dump& dump) { return rowOf(dump, "(030) ") >= 0; });
    ASSERT_FALSE(d.records.empty()) << editor.dump().rowLabels().back();
    if (editor.settled().shown(ids)) {
        ASSERT_TRUE(clickOn(editor, "addBMapsDialog.innerForm.btnForm.CancelBtn"));
    }
    ASSERT_TRUE(clickOn(editor, "toolsCascade"));
    ASSERT_TRUE(clickOn(editor, "toolsPulldown.removeBodyMapsNotInModelBtn"));
    ASSERT_TRUE(answer(editor, true));  // "Remove 1 unused body maps?"
    d = editor.waitFor([](const Dump& dump) { return rowOf(dump, "(030) ") < 0; });
    ASSERT_FALSE(d.records.empty());
    EXPECT_EQ(rowOf(d, "(001) pelvis"), 0);

    controlKey(editor, "e");
    ASSERT_TRUE(answer(editor, true));
    EXPECT_EQ(editor.wait(), 0);
    EXPECT_EQ(editor.err(), "");
}

}  // namespace
