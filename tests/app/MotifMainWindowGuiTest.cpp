// The Motif main window on a real X server: its widget tree and menus,
// the title, the accelerators, the tree and the panels, the view's half of
// the window, and the 3-D view plugged in: posed by the tree's document,
// selecting with the tree both ways.
#include "tests/app/MainWindowSupport.h"

#include "tests/drawing/TwoQuadsModel.h"
#include "tests/graphics/GLTestSupport.h"

#include "drawing/ZagBody.h"
#include "widgets/ZwXmStr.h"

#include <Xm/RowColumn.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace {

using mwtest::MainWindowGuiTest;

std::string acceleratorTextOf(Widget w) {
    XmString s = nullptr;
    XtVaGetValues(w, XmNacceleratorText, &s, nullptr);
    std::string text = s ? ZwXmStr(s).text().chars() : "";
    if (s)
        XmStringFree(s);
    return text;
}

char mnemonicOf(Widget w) {
    KeySym k = 0;
    XtVaGetValues(w, XmNmnemonic, &k, nullptr);
    return static_cast<char>(k);
}

TEST_F(MainWindowGuiTest, MenusHaveTheirNamesLabelsMnemonicsAndAcceleratorTexts) {
    struct Entry {
        const char* parent;
        const char* name;
        const char* label;
        char mnemonic;
        const char* accelerator;
    };
    const Entry entries[] = {
        {"menuBar", "fileCascade", "File", 'F', ""},
        {"menuBar", "viewCascade", "View", 'V', ""},
        {"menuBar", "toolsCascade", "Tools", 'T', ""},
        {"menuBar", "optionsCascade", "Options", 'O', ""},
        {"menuBar", "helpCascade", "Help", 'H', ""},
        {"filePulldown", "newBtn", "New DOF", 'N', ""},
        {"filePulldown", "openBtn", "Open DOF...", 'O', "Ctrl+O"},
        {"filePulldown", "saveDOFAsBtn", "Save DOF As...", 'S', "Ctrl+S"},
        {"filePulldown", "openModelBtn", "Open Model...", 'M', "Ctrl+M"},
        {"filePulldown", "exitBtn", "Exit", 'E', "Ctrl+E"},
        {"showPulldown", "showStatsBtn", "Stats...", 'S', ""},
        {"showPulldown", "viewTgl", "Hierarchy", 'H', ""},
        {"showPulldown", "glTgl", "3D", '3', ""},
        {"toolsPulldown", "addBodyMapsBtn", "Add Body Maps...", 'A', ""},
        {"toolsPulldown", "removeBodyMapBtn", "Remove Selected Body Map", 'M', "Ctrl+X"},
        {"toolsPulldown", "removeUnusedBodyMapsBtn", "Remove Unused Body Maps", 'S', ""},
        {"toolsPulldown", "removeBodyMapsNotInModelBtn", "Remove Body Maps Not In Model", 'R', ""},
        {"toolsPulldown", "unselectBodyMapsBtn", "Deselect Body Maps", 'U', ""},
        {"toolsPulldown", "unselectTranslationsBtn", "Deselect Translations", 'T', ""},
        {"toolsPulldown", "unselectRotationsBtn", "Deselect Rotations", 'R', ""},
        {"toolsPulldown", "renumberSysVarIdsBtn", "Renumber SysVar Ids", 'V', ""},
        {"optionsPulldown", "axesSizeBtn", "Axes Size...", 'A', ""},
        {"optionsPulldown", "bonesBtn", "Bones...", 'B', ""},
        {"helpPulldown", "onVersionBtn", "On Version...", 'V', ""},
        {"helpPulldown", "onChangesBtn", "On Changes...", 'C', ""},
    };
    for (const Entry& e : entries) {
        Widget parent = find(e.parent);
        ASSERT_TRUE(parent) << e.parent;
        Widget w = XtNameToWidget(parent, e.name);
        ASSERT_TRUE(w) << e.name << " in " << e.parent;
        EXPECT_EQ(vgui::labelText(w), e.label) << e.name;
        EXPECT_EQ(mnemonicOf(w), e.mnemonic) << e.name;
        EXPECT_EQ(acceleratorTextOf(w), e.accelerator) << e.name;
    }
    // The separators, and the order of each menu's children.
    const std::vector<std::string> tools = {"addBodyMapsBtn",
                                            "removeBodyMapBtn",
                                            "removeUnusedBodyMapsBtn",
                                            "removeBodyMapsNotInModelBtn",
                                            "sep",
                                            "unselectBodyMapsBtn",
                                            "unselectTranslationsBtn",
                                            "unselectRotationsBtn",
                                            "sep",
                                            "renumberSysVarIdsBtn"};
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(find("toolsPulldown"), XmNchildren, &children, XmNnumChildren, &count, nullptr);
    std::vector<std::string> names;
    for (Cardinal i = 0; i < count; ++i)
        names.push_back(XtName(children[i]));
    EXPECT_EQ(names, tools);
    XtVaGetValues(find("filePulldown"), XmNchildren, &children, XmNnumChildren, &count, nullptr);
    names.clear();
    for (Cardinal i = 0; i < count; ++i)
        names.push_back(XtName(children[i]));
    EXPECT_EQ(names, (std::vector<std::string>{"newBtn", "openBtn", "saveDOFAsBtn", "sep1",
                                               "openModelBtn", "sep2", "exitBtn"}));
    // Each cascade opens its own pulldown; Help sits at the right end.
    Widget sub = nullptr;
    XtVaGetValues(find("viewCascade"), XmNsubMenuId, &sub, nullptr);
    EXPECT_EQ(sub, find("showPulldown"));
    Widget helpWidget = nullptr;
    XtVaGetValues(find("menuBar"), XmNmenuHelpWidget, &helpWidget, nullptr);
    EXPECT_EQ(helpWidget, find("helpCascade"));
}

TEST_F(MainWindowGuiTest, StartsWithTheTreeAloneTheTogglesOffAndTheViewInsensitive) {
    EXPECT_STREQ(XtName(window->mainForm), "mainWindow");
    for (const char* name : {"menuBar", "workArea", "leftForm", "panelForm", "hList", "glForm",
                             "glPanel", "unselectBtn", "patternBtn", "constPanel", "svTermPanel",
                             "combPanel", "simplePanel", "bodyPanel", "unmappedBodyPanel"})
        EXPECT_TRUE(find(name)) << name;
    EXPECT_EQ(window->tree.list.visibleRows(), 40);
    EXPECT_EQ(window->tree.list.selectionPolicy(), 2);
    EXPECT_FALSE(XmToggleButtonGetState(find("viewTgl")));
    EXPECT_FALSE(XmToggleButtonGetState(find("glTgl")));
    EXPECT_FALSE(XtIsSensitive(find("glTgl")));
    EXPECT_TRUE(XtIsSensitive(find("viewTgl")));
    EXPECT_FALSE(XtIsManaged(window->glForm));
    EXPECT_EQ(shownPanel(), "");
    // The tree takes the whole width.
    const vgui::Rect work = vgui::rootRect(window->workArea);
    const vgui::Rect left = vgui::rootRect(window->leftForm);
    EXPECT_EQ(left.width, work.width);
    vgui::reviewShot("main_window_empty", shell);
}

// The window widens by the tree side's width as far as the screen reaches,
// and narrows by as much again.
TEST_F(MainWindowGuiTest, TheViewTakesTheRightHalfAndGivesItBack) {
    const vgui::Rect before = vgui::rootRect(window->workArea);
    toggle("glTgl", true);
    const vgui::Rect work = vgui::rootRect(window->workArea);
    EXPECT_TRUE(XtIsManaged(window->glForm));
    EXPECT_EQ(work.width, std::min(2 * before.width, WidthOfScreen(XtScreen(shell)) - before.x));
    EXPECT_NEAR(vgui::rootRect(window->leftForm).width, work.width / 2, 2);
    EXPECT_TRUE(window->viewActive);
    toggle("glTgl", false);
    EXPECT_FALSE(XtIsManaged(window->glForm));
    EXPECT_EQ(vgui::rootRect(window->workArea).width, before.width);
    EXPECT_EQ(vgui::rootRect(window->leftForm).width, before.width);
    EXPECT_FALSE(window->viewActive);
}

TEST_F(MainWindowGuiTest, TitleShowsTheStoredDocumentsAbsolutePath) {
    const std::string path = openDoc(mwtest::twoBodies());
    EXPECT_EQ(title(), "Varko | Halvern - " + path);
    EXPECT_EQ(lines().size(), 8u);
    // New DOF on a tree with body maps asks; yes leaves nothing after the
    // dash.
    vgui::Answered asked;
    vgui::answerBox(shell, "questionMessageBox", "OK", &asked);
    activate("newBtn");
    EXPECT_EQ(asked.message, "Clear existing DOF data?");
    EXPECT_EQ(title(), "Varko | Halvern - ");
    EXPECT_TRUE(lines().empty());
}

// A name holding an escape and a newline (given on the command line, say)
// went into the title as it was: a terminal or window manager that shows
// the title took the escape sequence, and the title broke into two lines.
TEST_F(MainWindowGuiTest, TitleShowsControlBytesOfTheNameEscaped_ItShowedThemRaw) {
    const std::string path = openDoc(mwtest::twoBodies(), "walk\x1b[31m\nred\x7f.dof");
    EXPECT_EQ(title(), "Varko | Halvern - " + dir.path() + "/walk\\x1b[31m\\x0ared\\x7f.dof");
}

// The C1 controls of a name, a CSI as the byte 0x9b of Latin-1 text or
// U+009B in UTF-8, went into the title as they were, where a terminal that
// shows the title took them; a letter in UTF-8 stays.
TEST_F(MainWindowGuiTest, TitleShowsC1ControlsOfTheNameEscaped_ItShowedThemRaw) {
    openDoc(mwtest::twoBodies(), "walk\x9b[31m\xc2\x9b[0m-t\xc3\xaate.dof");
    EXPECT_EQ(title(),
              "Varko | Halvern - " + dir.path() + "/walk\\x9b[31m\\xc2\\x9b[0m-t\xc3\xaate.dof");
}

// Each accelerator works wherever the pointer is in the window: over the
// tree and over a panel's text field.
TEST_F(MainWindowGuiTest, AcceleratorsWorkAnywhereInTheWindow) {
    openDoc(mwtest::twoBodies());
    select({"TX: 1"});
    ASSERT_EQ(shownPanel(), "simplePanel");
    vgui::reviewShot("main_window_simple_panel", shell);
    Widget field = window->simplePanel.textField;
    struct Case {
        const char* key;
        std::function<bool()> happened;
    };
    static int exits;
    window->exitCallback = [](MotifMainWindow*) { ++exits; };
    const Case cases[] = {
        {"o", [&] { return window->dofDialog.isShown(); }},
        {"s", [&] { return window->dofDialog.isShown(); }},
        {"m", [&] { return window->modelDialog.isShown(); }},
        {"e", [&] { return exits == 1; }},
    };
    for (const Case& c : cases) {
        for (Widget place : {window->tree.list.widget(), field}) {
            exits = 0;
            vgui::moveTo(place);
            vgui::pressKey(c.key, {"Control_L"});
            EXPECT_TRUE(vgui::waitUntil(c.happened)) << "Ctrl+" << c.key;
            window->dofDialog.hide();
            window->modelDialog.hide();
            vgui::processEvents();
        }
    }
    // Ctrl+X removes the selected body map.
    select({"(007) "});
    vgui::moveTo(field);
    vgui::pressKey("x", {"Control_L"});
    EXPECT_TRUE(vgui::waitUntil([&] { return lines().size() == 6; }));
}

// --- The 3-D view in the window

// The two-quad model (Torso 1 magenta, Head 2 cyan) with a document that
// moves the torso by sysvar 1 and the head by sysvars 2 and 3.
class MainWindowViewGuiTest : public MainWindowGuiTest {
protected:
    void SetUp() override {
        MainWindowGuiTest::SetUp();
        window->viewPanel.view.setSize(40, 40, 400);
        window->viewPanel.view.postRenderCallback = [](ZagScene*, void* self) {
            ++static_cast<MainWindowViewGuiTest*>(self)->renders;
            return 0;
        };
        window->viewPanel.view.postRenderData = this;
        using namespace doftest;
        openDoc(mappingOf({fullBodyMap(1, {S(TX, 1)}), fullBodyMap(2, {S(TX, 2), S(TZ, 3)})}));
        const std::string model = dir.file("quads.mdl");
        std::ofstream(model) << vtest::twoQuadsText();
        ASSERT_TRUE(window->openModel(model.c_str(), ZtGlobalErrorState));
    }
    SceneViewPanel& panel() { return window->viewPanel; }
    // Runs the action and waits for the picture it asks for.
    void redrawn(const std::function<void()>& action) {
        const int before = renders;
        action();
        ASSERT_TRUE(vgl::waitIdle([&] { return renders > before; }));
        vgl::settle();
    }
    // The view's pixel showing a scene point.
    uint32_t pixelOf(const ZtPoint& point) {
        float x = 0, y = 0;
        EXPECT_TRUE(panel().view.projectToWindow(x, y, point));
        const vgui::Image image = vgui::capture(panel().view.glWidget());
        return image.at(static_cast<int>(std::lround(x)),
                        image.height - 1 - static_cast<int>(std::lround(y)));
    }
    void middleClickOn(const ZtPoint& point) {
        float x = 0, y = 0;
        ASSERT_TRUE(panel().view.projectToWindow(x, y, point));
        redrawn([&] {
            vgui::clickAt(panel().view.glWidget(), static_cast<int>(std::lround(x)),
                          panel().view.mainWindow().height - 1 - static_cast<int>(std::lround(y)),
                          2);
        });
    }
    int selectedBodyRow() {
        const auto items = window->tree.list.selectedItems();
        if (items.count != 1)
            return -items.count;
        auto* body = dynamic_cast<MotifBodyItem*>(DofItemOf(items.items[0]));
        return body ? body->bodyId : 0;
    }

    int renders = 0;
};

TEST_F(MainWindowViewGuiTest, TheToggleShowsTheModelPosedByTheDocument) {
    EXPECT_TRUE(XtIsSensitive(find("glTgl")));
    redrawn([&] { toggle("glTgl", true); });
    EXPECT_TRUE(panel().active);
    EXPECT_TRUE(vgui::isViewable(panel().view.glWidget()));
    EXPECT_EQ(XtParent(panel().form), window->glForm);
    EXPECT_STREQ(XtName(panel().form), "glPanel");
    ASSERT_TRUE(panel().frame());
    EXPECT_EQ(panel().frame()->numValues(), 3);
    EXPECT_EQ(pixelOf(ZtPoint(-2, 0, 0)) >> 16, 0xffu) << "magenta torso";
    EXPECT_EQ(pixelOf(ZtPoint(2, 0, 0)) & 0xffffu, 0xffffu) << "cyan head";
    vgui::reviewShot("main_window_view", shell);

    // An edit in the tree reaches the view through the list-changed hook:
    // a rotation added to the torso (its next free sysvar, 4).
    select({"(001) Torso"});
    ASSERT_EQ(shownPanel(), "bodyPanel");
    EXPECT_EQ(panel().animation()->bodyMaps()->bodyMap(1)->sysVarIdRY(), 0);
    redrawn([&] { vgui::click(window->bodyPanel.dofButtons[ZaDofRY]); });
    EXPECT_EQ(panel().animation()->bodyMaps()->bodyMap(1)->sysVarIdRY(), 4);
    EXPECT_EQ(panel().frame()->numValues(), 4);

    toggle("glTgl", false);
    EXPECT_FALSE(panel().active);
    EXPECT_FALSE(XtIsManaged(window->glForm));
    const int before = renders;
    window->viewRedraw();
    vgl::settle();
    EXPECT_EQ(renders, before) << "no redraw while the view is off";
}

TEST_F(MainWindowViewGuiTest, TreeAndViewSelectEachOther) {
    redrawn([&] { toggle("glTgl", true); });
    // Tree to view: the body with its sysvars on the wheel.
    redrawn([&] { window->tree.list.selectItem(window->tree.findBodyItem(2), true); });
    ASSERT_TRUE(panel().view.selectedBody());
    EXPECT_EQ(panel().view.selectedBody()->id(), 2);
    EXPECT_EQ(panel().selectionName(), ZtStr("Head"));
    EXPECT_EQ(panel().sysVarCombo.itemCount(), 2);
    EXPECT_EQ(panel().sysVarCombo.text(), ZtStr("2"));
    // The wheel poses the head: 4 along x (probed off its axes).
    const uint32_t background = pixelOf(ZtPoint(6, 0.6f, 0));
    const uint32_t head = pixelOf(ZtPoint(2, 0.6f, 0));
    redrawn([&] {
        vgui::click(panel().wheel.textField);
        XmTextFieldSetString(panel().wheel.textField, const_cast<char*>(""));
        vgui::typeText("4");
        vgui::pressKey("Return");
    });
    EXPECT_EQ(pixelOf(ZtPoint(6, 0.6f, 0)), head);
    EXPECT_EQ(pixelOf(ZtPoint(2, 0.6f, 0)), background);

    // View to tree: a middle click on the torso selects its row and panel.
    middleClickOn(ZtPoint(-2, 0, 0));
    EXPECT_EQ(selectedBodyRow(), 1);
    EXPECT_EQ(shownPanel(), "bodyPanel");
    ASSERT_TRUE(panel().view.selectedBody());
    EXPECT_EQ(panel().view.selectedBody()->id(), 1);
    EXPECT_EQ(panel().sysVarCombo.itemCount(), 1);

    // Empty space deselects the tree and hides the panels.
    middleClickOn(ZtPoint(0, 10, 0));
    EXPECT_EQ(selectedBodyRow(), 0);
    EXPECT_EQ(shownPanel(), "");
    EXPECT_FALSE(panel().view.hasSelection());
}

}  // namespace
