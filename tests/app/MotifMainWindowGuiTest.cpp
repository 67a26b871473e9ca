// The Motif main window on a real X server: its widget tree and menus,
// the title, the accelerators, the tree and the panels, the view's half of
// the window, and the selection the 3-D view reports.
#include "tests/app/MainWindowSupport.h"

#include "widgets/ZwXmStr.h"

#include <Xm/RowColumn.h>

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

TEST_F(MainWindowGuiTest, TheViewTakesTheRightHalfAndGivesItBack) {
    toggle("glTgl", true);
    const vgui::Rect work = vgui::rootRect(window->workArea);
    EXPECT_TRUE(XtIsManaged(window->glForm));
    EXPECT_NEAR(vgui::rootRect(window->leftForm).width, work.width / 2, 2);
    EXPECT_TRUE(window->viewActive);
    toggle("glTgl", false);
    EXPECT_FALSE(XtIsManaged(window->glForm));
    EXPECT_EQ(vgui::rootRect(window->leftForm).width, work.width);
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
            EXPECT_TRUE(vgui::waitUntil(c.happened, 3000)) << "Ctrl+" << c.key;
            window->dofDialog.hide();
            window->modelDialog.hide();
            vgui::processEvents();
        }
    }
    // Ctrl+X removes the selected body map.
    select({"(007) "});
    vgui::moveTo(field);
    vgui::pressKey("x", {"Control_L"});
    EXPECT_TRUE(vgui::waitUntil([&] { return lines().size() == 6; }, 3000));
}

}  // namespace
