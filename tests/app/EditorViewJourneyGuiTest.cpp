// Journeys through the editor program with its 3-D view: the view switched
// on with the example files (View > 3D), the model posed by a value typed
// into the thumb wheel and put back by Reset Motion, a middle click on a
// body in the view selecting its tree row, and edits of the tree (Convert
// to Combination, a row dragged to a new place) reaching the pose. What
// the view shows is read as a user sees it: the pixels of its drawing area
// on the screen.
#include "tests/app/EditorJourney.h"
#include "tests/app/EditorProgram.h"

#include "tests/support/gui/GuiTestSupport.h"

#include <X11/extensions/XTest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vedit::Dump;
using vedit::Editor;
using vedit::examplePath;
using vedit::kSelection;
using vedit::Record;
using vedit::Rect;
using vedit::rectOf;

// The view's OpenGL drawing area in the panel "glPanel".
const char kViewArea[] = "glPanel.SceneManip.glWidget";
const char kWheelText[] = "glPanel.ThumbWheel.text";

// A picture of the screen inside a rectangle, row by row (0xRRGGBB).
struct ViewPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    bool operator==(const ViewPicture& o) const {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
    bool operator!=(const ViewPicture& o) const { return !(*this == o); }
    // The pixels of another colour than the top left corner's, which shows
    // the view's background (the model never reaches the corner).
    int drawnPixels() const {
        int n = 0;
        for (uint32_t p : pixels)
            n += p != pixels.front();
        return n;
    }
};

class EditorViewJourneyGuiTest : public vedit::EditorJourneyTest {
protected:
    // The drawing area's place on the screen once it is shown.
    static Rect viewArea(Editor& editor) {
        Rect r;
        return rectOf(shown(editor, kViewArea).visible(kViewArea), &r) ? r : Rect();
    }

    static ViewPicture picture(const Rect& r) {
        const vgui::Image screen = vgui::capture(nullptr);
        ViewPicture p;
        if (r.width <= 0 || r.x + r.width > screen.width || r.y + r.height > screen.height)
            return p;
        p.width = r.width;
        p.height = r.height;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                p.pixels.push_back(screen.at(r.x + x, r.y + y));
        return p;
    }

    // The picture once the view has drawn what the editor was last sent
    // and differs from unlike (none when empty): the same on two looks,
    // each taken when the editor has nothing left to do (it draws the view
    // when idle), with something drawn on the background.
    static ViewPicture settled(Editor& editor, const Rect& r,
                               const ViewPicture& unlike = ViewPicture()) {
        ViewPicture last, now;
        const bool done = vgui::waitUntil([&] {
            if (editor.settled().records.empty())
                return false;
            now = picture(r);
            const bool same = now == last && now != unlike && now.drawnPixels() > 0;
            last = now;
            return same;
        });
        return done ? now : ViewPicture();
    }

    // View > 3D once the model is loaded ("3D" is sensitive); the view's
    // first settled picture.
    static ViewPicture switchViewOn(Editor& editor, Rect* area) {
        if (editor
                .waitFor([](const Dump& d) {
                    const Record toggle = d.widget("glTgl");
                    return toggle.size() == 8 && toggle[5] == "1";
                })
                .records.empty())
            return ViewPicture();
        if (!clickOn(editor, "viewCascade") || !clickOn(editor, "glTgl"))
            return ViewPicture();
        *area = viewArea(editor);
        return settled(editor, *area);
    }

    // Starts the editor on the example files and shows the view.
    static ViewPicture startWithView(Editor& editor, Rect* area) {
        if (editor.waitFor([](const Dump& d) { return d.rowLabels().size() == 90; })
                .records.empty())
            return ViewPicture();
        return switchViewOn(editor, area);
    }

    // The wheel's field of the view panel to a value, through the keyboard.
    static bool typeWheel(Editor& editor, const std::string& value) {
        return typeInto(editor, kWheelText, value);
    }

    // The label of the index-th row under the body row; empty when there
    // is none.
    static std::string rowUnder(const Dump& d, const std::string& body, size_t index) {
        const std::vector<std::string> rows = vedit::rowsUnder(d, body);
        return index < rows.size() ? rows[index] : "";
    }

    static bool aimAtSelectionSensitive(const Dump& d) {
        const Record button = d.widget("glPanel.aimAtSelButton");
        return button.size() == 8 && button[5] == "1";
    }

    static std::vector<std::string> selectedRows(const Dump& d) {
        std::vector<std::string> out;
        for (const Record& r : d.records)
            if (r[0] == "R" && r.size() == 7 && r[4] == "1")
                out.push_back(r[6]);
        return out;
    }
};

TEST_F(EditorViewJourneyGuiTest, TheViewShowsTheExamplesAndTheWheelPosesThem) {
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    Rect area;
    const ViewPicture rest = startWithView(editor, &area);
    ASSERT_GT(rest.drawnPixels(), 0) << "the view shows nothing\n" << editor.err();
    // Painted to its bottom: the corners show the same background.
    EXPECT_EQ(rest.at(0, rest.height - 1), rest.at(0, 0))
        << "the view is painted only in part (drawn at an earlier size?)";
    vgui::reviewShot("editor-view-examples");

    // The view takes the right half of the window: the tree's side ends
    // where the view's form begins.
    Dump d = editor.dump();
    Rect left, right;
    ASSERT_TRUE(rectOf(d.visible("workArea.leftForm"), &left));
    ASSERT_TRUE(rectOf(d.visible("workArea.glForm"), &right));
    EXPECT_LE(left.x + left.width, right.x);
    EXPECT_GT(area.x, left.x + left.width);

    // The pelvis turned about z: the whole figure moves. The wheel shows
    // the sysvar of the selected transform; the view marks the pelvis.
    ASSERT_TRUE(clickRow(editor, "RZ: 4"));
    EXPECT_FALSE(editor
                     .waitFor([](const Dump& dump) {
                         return dump.text("SysVars.innerForm.comboBoxText") == "4" &&
                                dump.text(kWheelText) == "0.00";
                     })
                     .records.empty())
        << editor.dump().text("SysVars.innerForm.comboBoxText");
    const ViewPicture selected = settled(editor, area);
    ASSERT_TRUE(typeWheel(editor, "30"));
    const ViewPicture posed = settled(editor, area, selected);
    ASSERT_GT(posed.drawnPixels(), 0) << "the typed value did not move the view's pixels";
    vgui::reviewShot("editor-view-posed");

    // Another transform of the same body, then the first again: the wheel
    // shows each one's value.
    ASSERT_TRUE(clickRow(editor, "RX: 6"));
    EXPECT_FALSE(editor
                     .waitFor([](const Dump& dump) {
                         return dump.text("SysVars.innerForm.comboBoxText") == "6" &&
                                dump.text(kWheelText) == "0.00";
                     })
                     .records.empty());
    ASSERT_TRUE(clickRow(editor, "RZ: 4"));
    EXPECT_FALSE(editor.waitFor([](const Dump& dump) { return dump.text(kWheelText) == "30.00"; })
                     .records.empty())
        << editor.dump().text(kWheelText);
    EXPECT_EQ(settled(editor, area), posed);

    // Reset Motion: the rest pose again, the wheel at 0.
    ASSERT_TRUE(clickOn(editor, "glPanel.resetMotionBtn"));
    EXPECT_EQ(settled(editor, area, posed), selected);
    EXPECT_EQ(editor.dump().text(kWheelText), "0.00");
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorViewJourneyGuiTest, AMiddleClickOnABodySelectsItsRowAndOneOnTheBackgroundDeselects) {
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    Rect area;
    const ViewPicture rest = startWithView(editor, &area);
    ASSERT_GT(rest.drawnPixels(), 0) << editor.err();

    // Just below the top of what the view draws: the figure stands up
    // (y up) facing the camera, so the body drawn highest is the head.
    // (The example once stood along z and the view looked down on it.)
    int top = -1;
    long sx = 0, n = 0;
    for (int y = 0; y < rest.height && top < 0; ++y)
        for (int x = 0; x < rest.width; ++x)
            if (rest.at(x, y) != rest.pixels.front()) {
                top = y;
                sx += x;
                ++n;
            }
    ASSERT_GT(n, 0);
    const int px = area.x + static_cast<int>(sx / n), py = area.y + top + 4;
    vgui::clickRoot(px, py, 2);
    Dump d = editor.waitFor([](const Dump& dump) { return selectedRows(dump).size() == 1; });
    ASSERT_FALSE(d.records.empty())
        << "no tree row selected after a middle click at " << px << "," << py;
    EXPECT_EQ(selectedRows(d)[0], "(005) head");
    // The body's panel is shown, and the view marks the selection (the
    // highlight and the body's name in its corner); aiming at the
    // selection becomes possible.
    EXPECT_TRUE(d.shown("bodyPanel"));
    EXPECT_NE(settled(editor, area, rest), rest);
    EXPECT_FALSE(editor.waitFor([](const Dump& dump) { return aimAtSelectionSensitive(dump); })
                     .records.empty());
    vgui::reviewShot("editor-view-picked");

    // A click on the background: nothing selected, no panel, the rest
    // picture again.
    vgui::clickRoot(area.x + 3, area.y + 3, 2);
    d = editor.waitFor([](const Dump& dump) { return selectedRows(dump).empty(); });
    ASSERT_FALSE(d.records.empty());
    EXPECT_FALSE(d.shown("bodyPanel"));
    EXPECT_EQ(settled(editor, area), rest);
    EXPECT_FALSE(editor.waitFor([](const Dump& dump) { return !aimAtSelectionSensitive(dump); })
                     .records.empty());
}

// With the row "(005) head" selected the view shows the head highlighted,
// its name in the corner and its sysvars in the combo box. Open DOF left
// all of that in the view while the tree had no selected row and no panel;
// New DOF and View > Hierarchy, which make the tree anew, did the same.
// Each clears the view's selection with the tree's.
TEST_F(EditorViewJourneyGuiTest, ANewTreeClearsTheViewsSelection_TheHeadStayedSelectedAndNamed) {
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    Rect area;
    const ViewPicture rest = startWithView(editor, &area);
    ASSERT_GT(rest.drawnPixels(), 0) << editor.err();
    const char kCombo[] = "SysVars.innerForm.comboBoxText";
    const auto selectHead = [&](const ViewPicture& unselected) {
        ASSERT_TRUE(clickRow(editor, "(005) head"));
        ASSERT_FALSE(editor
                         .waitFor([](const Dump& dump) {
                             return aimAtSelectionSensitive(dump) && selectedRows(dump).size() == 1;
                         })
                         .records.empty());
        ASSERT_NE(settled(editor, area, unselected), ViewPicture());
    };
    // Nothing selected anywhere: no row, no panel, no selection in the view.
    const auto nothingSelected = [&](const char* after) {
        const Dump d = editor.waitFor([](const Dump& dump) {
            return selectedRows(dump).empty() && !aimAtSelectionSensitive(dump);
        });
        EXPECT_FALSE(d.records.empty()) << "the view kept its selection after " << after;
        const Dump now = editor.settled();
        EXPECT_FALSE(now.shown("bodyPanel")) << after;
        EXPECT_EQ(now.text(kCombo), "") << after;
    };

    // Open DOF of the same file: the picture before the selection again.
    ASSERT_NO_FATAL_FAILURE(selectHead(rest));
    controlKey(editor, "o");
    ASSERT_TRUE(typeInto(editor, kSelection, examplePath("example.dof")));
    gone(editor, kSelection);
    nothingSelected("Open DOF");
    EXPECT_EQ(settled(editor, area), rest) << "the head's highlight or name stayed";
    vgui::reviewShot("editor-view-opened-after-selection");

    // The tree nested by the model's hierarchy, and flat again.
    for (const char* nesting : {"nested", "flat"}) {
        ASSERT_NO_FATAL_FAILURE(selectHead(rest));
        ASSERT_TRUE(clickOn(editor, "viewCascade"));
        ASSERT_TRUE(clickOn(editor, "showPulldown.viewTgl"));
        nothingSelected(nesting);
        EXPECT_EQ(settled(editor, area), rest) << "the head's highlight or name stayed";
    }

    // New DOF: a click on the view's background, which deselects, then
    // changes nothing.
    ASSERT_NO_FATAL_FAILURE(selectHead(rest));
    ASSERT_TRUE(clickOn(editor, "fileCascade"));
    ASSERT_TRUE(clickOn(editor, "filePulldown.newBtn"));
    ASSERT_TRUE(answer(editor, true));  // "Clear existing DOF data?"
    nothingSelected("New DOF");
    const ViewPicture cleared = settled(editor, area);
    vgui::clickRoot(area.x + 3, area.y + 3, 2);
    editor.settled();
    EXPECT_EQ(settled(editor, area), cleared) << "the head's highlight or name stayed";
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorViewJourneyGuiTest, ConvertToCombinationAndARowDragReachThePose) {
    // At the first width: the window widens with the view, so the simple
    // panel's Convert button stays within the tree's side.
    Editor editor({"-model", examplePath("example.mdl"), examplePath("example.dof")});
    Rect area;
    const ViewPicture rest = startWithView(editor, &area);
    ASSERT_GT(rest.drawnPixels(), 0) << editor.err();

    // The pelvis turned about z and about x.
    ASSERT_TRUE(clickRow(editor, "RZ: 4"));
    ASSERT_FALSE(editor
                     .waitFor([](const Dump& dump) {
                         return dump.text("SysVars.innerForm.comboBoxText") == "4";
                     })
                     .records.empty());
    const ViewPicture selected = settled(editor, area);
    ASSERT_TRUE(typeWheel(editor, "30"));
    const ViewPicture turnedZ = settled(editor, area, selected);
    ASSERT_TRUE(clickRow(editor, "RX: 6"));
    ASSERT_TRUE(typeWheel(editor, "30"));
    const ViewPicture turned = settled(editor, area, turnedZ);
    ASSERT_GT(turned.drawnPixels(), 0);

    // The combination made of the z rotation poses as the simple one did:
    // the view takes the new mapping and keeps the wheel's values.
    ASSERT_TRUE(clickRow(editor, "RZ: 4"));
    ASSERT_TRUE(clickOn(editor, "simplePanel.convertButton"));
    ASSERT_FALSE(editor
                     .waitFor([](const Dump& dump) {
                         return rowUnder(dump, "(001) pelvis", 3) == "RZ: sv(4)*1";
                     })
                     .records.empty())
        << rowUnder(editor.dump(), "(001) pelvis", 3);
    // Its term's coefficient doubled: the view follows the edit.
    ASSERT_TRUE(clickRow(editor, " SV Term: sv(4)*1"));
    ASSERT_TRUE(typeInto(editor, "svTermPanel.bottomForm.textField", "2"));
    const ViewPicture doubled = settled(editor, area, turned);
    ASSERT_GT(doubled.drawnPixels(), 0)
        << "the combination's new coefficient did not move the view";
    ASSERT_TRUE(typeInto(editor, "svTermPanel.bottomForm.textField", "1"));
    EXPECT_EQ(settled(editor, area, doubled), turned);

    // RX dragged before the other transforms with the middle button (dropped
    // on the body's row: its first child): x is now applied first.
    Dump d = editor.settled();
    int x0, y0, x1, y1;
    ASSERT_TRUE(vedit::centreOf(d.row(rowOf(d, "RX: 6"))[5], &x0, &y0));
    ASSERT_TRUE(vedit::centreOf(d.row(rowOf(d, "(001) pelvis"))[5], &x1, &y1));
    vgui::movePointer(x0, y0);
    XTestFakeButtonEvent(vgui::display(), 2, True, CurrentTime);
    for (int step = 1; step <= 8; ++step)
        vgui::movePointer(x0, y0 + (y1 - y0) * step / 8);
    XTestFakeButtonEvent(vgui::display(), 2, False, CurrentTime);
    XSync(vgui::display(), False);
    ASSERT_FALSE(
        editor
            .waitFor([](const Dump& dump) { return rowUnder(dump, "(001) pelvis", 0) == "RX: 6"; })
            .records.empty())
        << rowUnder(editor.dump(), "(001) pelvis", 0);
    const ViewPicture reordered = settled(editor, area, turned);
    EXPECT_GT(reordered.drawnPixels(), 0) << "the new order did not reach the view";
    vgui::reviewShot("editor-view-reordered");
}

// A legal model whose bodies form one chain 200,000 levels deep, the last
// one holding a square that fills the view: the load, the view's first
// picture, a middle click on the square and a save all walk the whole
// chain, and none of them may take the program down. Under valgrind the
// chain is 20,000 deep: the test reads each dump of the tree, a row per
// body, tens of times slower there, while the editor runs as it is.
TEST_F(EditorViewJourneyGuiTest, AChainOf200000BodiesLoadsShowsPicksAndSaves) {
    vgui::setWatchdog(900);
    const int depth = vgui::underValgrind() ? 20000 : 200000;
    vtest::TempDir dir;
    std::string model =
        "Zelk Graphic Model File, a chain\nv2.00\nMATERIAL {\n  NAME: m\n"
        "  DIFFUSE: 0.8 0.6 0.5\n}\n";
    model.reserve(static_cast<size_t>(depth) * 120);
    for (int i = 0; i < depth; ++i)
        model += "BODY {\n  NAME: b" + std::to_string(i) +
                 "\n  COORDINATE_SYSTEM {\n    TRANSLATION: 0 0 0\n    ROTATION: 0 0 0 Z Y X\n"
                 "  }\n  PARENT_NAME: " +
                 (i == 0 ? std::string("GLOBAL") : "b" + std::to_string(i - 1)) + "\n}\n";
    const std::string last = "b" + std::to_string(depth - 1);
    model +=
        "VERTICES {\n  NAME: v\n  COORDINATES {\n    -40 -40 0\n    40 -40 0\n"
        "    40 40 0\n    -40 40 0\n  }\n}\nGEOMETRY {\n  BODY: " +
        last +
        "\n  VERTICES: v\n  MATERIAL_GROUP {\n    MATERIAL: m\n    POLYGONS {\n"
        "      1 2 3 4\n    }\n  }\n}\n";
    const std::string modelPath = dir.file("chain.mdl");
    vtest::writeFile(modelPath, model);
    model = std::string();
    // The deepest body's translation along x driven by sysvar 1.
    const std::string dofText = "Zelk Graphic Mapping File\nv1.0\n1\n1\n" + std::to_string(depth) +
                                "\n1 2 3 6 5 4\n1\n0\n0\n0\n0\n0\n";
    const std::string dof = dir.file("chain.dof");
    vtest::writeFile(dof, dofText);

    Editor editor({"-model", modelPath, dof});
    const std::string lastRow = "(" + std::to_string(depth) + ") " + last;
    ASSERT_FALSE(editor.waitFor([&](const Dump& d) { return rowOf(d, lastRow) >= 0; }, 600000)
                     .records.empty())
        << editor.err();
    Rect area;
    const ViewPicture rest = switchViewOn(editor, &area);
    ASSERT_GT(rest.drawnPixels(), 0) << "the view shows nothing\n" << editor.err();

    // The square covers the view's centre: a middle click there picks the
    // deepest body and selects its row.
    vgui::clickRoot(area.x + area.width / 2, area.y + area.height / 2, 2);
    const Dump d =
        editor.waitFor([](const Dump& dump) { return selectedRows(dump).size() == 1; }, 120000);
    ASSERT_FALSE(d.records.empty()) << "no row selected by the pick\n" << editor.err();
    EXPECT_EQ(selectedRows(d)[0], lastRow);

    controlKey(editor, "s");
    const std::string saved = dir.file("saved.dof");
    // Each key may wait for a redraw of the 200,000 bodies the dialog
    // uncovers: on a loaded machine under the sanitizers that takes seconds.
    ASSERT_TRUE(typeInto(editor, kSelection, saved, 60000));
    gone(editor, kSelection);
    EXPECT_EQ(vtest::readFile(saved), dofText);
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(editor.err(), "");
}

}  // namespace
