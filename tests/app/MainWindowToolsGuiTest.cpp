// The View, Tools, Options and Help menus of the main window on a real X
// server: statistics, nesting, adding and removing body maps, thinning the
// selection, renumbering, the axes size and bone options, version and
// release notes.
#include "tests/app/MainWindowSupport.h"

#include "app/ReleaseInfo.h"

#include "drawing/ZagBone.h"

#include <Xm/Text.h>

#include <functional>
#include <string>

namespace {

using mwtest::MainWindowGuiTest;
using mwtest::Seen;

std::string textOf(Widget text) {
    char* value = XmTextGetString(text);
    std::string out = value ? value : "";
    XtFree(value);
    return out;
}

TEST_F(MainWindowGuiTest, StatsCountTheBodyMapsAndSysVars) {
    activate("showStatsBtn");
    ASSERT_TRUE(window->statsDialog.isShown());
    EXPECT_STREQ(XtName(window->statsDialog.dialog), "statsDialog");
    EXPECT_EQ(window->statsDialog.title(), ZtStr("DOF Statistics"));
    EXPECT_EQ(textOf(window->statsDialog.textWidget),
              "Number of Bodies:\t0\nNumber of SysVars:\t0\n");
    openDoc(mwtest::twoBodies());
    activate("showStatsBtn");
    EXPECT_EQ(textOf(window->statsDialog.textWidget),
              "Number of Bodies:\t2\nNumber of SysVars:\t4\n");
}

TEST_F(MainWindowGuiTest, HierarchyNestsTheTreeByTheModel) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    openDoc(mwtest::twoBodies());
    const std::vector<std::string> flat = lines();
    toggle("viewTgl", true);
    EXPECT_TRUE(window->tree.nested);
    const std::vector<std::string> nested = lines();
    EXPECT_EQ(nested.size(), flat.size());
    EXPECT_NE(nested, flat);
    // Some row is indented below another body.
    bool deeper = false;
    for (const std::string& line : nested)
        deeper |= line.rfind("  (", 0) == 0;
    EXPECT_TRUE(deeper);
    EXPECT_EQ(window->currentMapping(), window->savedMapping);
    toggle("viewTgl", false);
    EXPECT_EQ(lines(), flat);
}

// The last body added becomes the only selection, with its panel: it was
// added to the rows selected before (here a transform), the selection was
// mixed and no panel showed.
TEST_F(MainWindowGuiTest, AddBodyMapsGivesConsecutiveNewIdsAndSelectsTheLastBody) {
    openDoc(mwtest::twoBodies());
    select({"TX: 1"});
    ASSERT_EQ(shownPanel(), "simplePanel");
    activate("addBodyMapsBtn");
    AddBodyMapsDialog& add = window->addBodyMapsDialog;
    ASSERT_TRUE(add.isShown());
    EXPECT_STREQ(XtName(add.dialog), "addBMapsDialog");
    XmTextFieldSetString(add.textField, const_cast<char*>("5 9"));
    ZwPressApply(&add);
    vgui::processEvents();
    EXPECT_TRUE(add.isShown());
    const std::vector<std::string> expected = {"(003)  +",
                                               "  TX: 1",
                                               "  RZ: sv(2)*1.5 + sv(3)*-0.5 + 0.25",
                                               "     SV Term: sv(2)*1.5",
                                               "     SV Term: sv(3)*-0.5",
                                               "    Constant: 0.25",
                                               "(005)  +",
                                               "  RZ: 5",
                                               "  RY: 6",
                                               "  RX: 7",
                                               "(007)  +",
                                               "  RX: 4",
                                               "(009)  +",
                                               "  RZ: 8",
                                               "  RY: 9",
                                               "  RX: 10"};
    EXPECT_EQ(lines(), expected);
    ZtDArray<ZwHListItem*> selected = window->tree.list.selectedItems();
    ASSERT_EQ(selected.count, 1);
    EXPECT_EQ(BodyItemOf(selected.items[0])->bodyId, 9);
    EXPECT_EQ(shownPanel(), "bodyPanel");
    // Its own transforms (RZ RY RX) greyed, the others to be added.
    EXPECT_TRUE(XtIsSensitive(window->bodyPanel.dofButtons[ZaDofTX]));
    EXPECT_FALSE(XtIsSensitive(window->bodyPanel.dofButtons[ZaDofRX]));
    EXPECT_EQ(vgui::fieldText(add.textField), "");

    // With "Add DOFs" cleared the body maps come alone.
    XmToggleButtonSetState(add.addDofsToggle, False, True);
    XmTextFieldSetString(add.textField, const_cast<char*>("11"));
    ZwPressApply(&add);
    vgui::processEvents();
    EXPECT_EQ(lines().back(), "(011)  +");
    EXPECT_EQ(window->currentMapping().bodyMap(11)->count, 6);  // all undriven
}

// Add Body Maps with "Add DOFs" gave the new DOFs the highest id in use
// plus one also past ZaMaxSysVarId, and the save then refused the
// document. Ids up to it are given; past it nothing is added, an error
// says why, and the dialog stays with the ids typed.
TEST_F(MainWindowGuiTest, AddBodyMapsGivesNoIdPastTheLargestAFileHolds_TheSaveRefusedIt) {
    using namespace doftest;
    openDoc(mappingOf({fullBodyMap(3, {S(TX, ZaMaxSysVarId - 3)})}));
    activate("addBodyMapsBtn");
    AddBodyMapsDialog& add = window->addBodyMapsDialog;
    ASSERT_TRUE(add.isShown());
    XmTextFieldSetString(add.textField, const_cast<char*>("5"));
    ZwPressApply(&add);
    vgui::processEvents();
    const std::vector<std::string> full = {"(003)  +",     "  TX: 999997", "(005)  +",
                                           "  RZ: 999998", "  RY: 999999", "  RX: 1000000"};
    EXPECT_EQ(lines(), full);

    Seen error;
    mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
    XmTextFieldSetString(add.textField, const_cast<char*>("9"));
    ZwPressApply(&add);
    vgui::processEvents();
    EXPECT_EQ(error.count, 1);
    // The box breaks its lines at 80 characters.
    EXPECT_EQ(error.text,
              "Unable to add 3 DOFs with new sysvar ids after 1000000: sysvar ids run up to\n"
              "1000000. Tools > Renumber SysVar Ids closes the gaps between the ids in use.");
    EXPECT_EQ(lines(), full);
    EXPECT_TRUE(add.isShown());
    EXPECT_EQ(vgui::fieldText(add.textField), "9");
    // Without DOFs the body map needs no id.
    XmToggleButtonSetState(add.addDofsToggle, False, True);
    ZwPressApply(&add);
    vgui::processEvents();
    EXPECT_EQ(error.count, 1);
    EXPECT_EQ(lines().back(), "(009)  +");
    add.hide();
    expectSavedAndReopenedAlike(dir.file("added.dof"));
}

// Add Body Maps with "50 50" added body 50, then refused the second 50
// with the tree's "Body ID already exists" and left no row selected; an id
// the document had taken since the dialog was opened went the same way.
// The ids are checked against each other and the document before anything
// is added: a repeated or taken id adds none, the dialog names it in its
// own words and stays up with the ids typed, and the document stays as it
// was. A repeated id was then called one that has a body map ("A body map
// already exists for body 50" where none did); it is said to be given
// twice.
TEST_F(MainWindowGuiTest, AddBodyMapsAddsAllOrNone_ARepeatedIdAddedTheFirstThenWasCalledMapped) {
    using namespace doftest;
    const ZaMapping withFive = mappingOf({fullBodyMap(5, {S(TX, 1)})});
    const struct {
        const char* typed;
        bool takenSinceShown;  // a document with body 51 opened while the dialog is up
        const char* refusal;   // null: added
    } cases[] = {
        {"50 50", false, "Body 50 is given twice."},
        {"50 5", false, "A body map already exists for body 5"},
        {"50 51 52 51", false, "Body 51 is given twice."},
        {"5 50 5", false, "A body map already exists for body 5"},
        {"50 51", true, "A body map already exists for body 51"},
        {"50 51", false, nullptr},
    };
    Seen error;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.takenSinceShown ? ", 51 taken since" : ""));
        openDoc(withFive);
        activate("addBodyMapsBtn");
        AddBodyMapsDialog& add = window->addBodyMapsDialog;
        ASSERT_TRUE(add.isShown());
        if (c.takenSinceShown)
            openDoc(mappingOf({fullBodyMap(5, {S(TX, 1)}), fullBodyMap(51, {S(TX, 2)})}));
        select({"TX: 1"});
        const std::vector<std::string> before = lines();
        error = Seen();
        mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &error);
        XmTextFieldSetString(add.textField, const_cast<char*>(c.typed));
        ZwPressApply(&add);
        vgui::processEvents();
        EXPECT_TRUE(add.isShown());
        ZtDArray<ZwHListItem*> selected = window->tree.list.selectedItems();
        if (c.refusal) {
            EXPECT_EQ(error.count, 1);
            EXPECT_EQ(error.text, c.refusal);
            EXPECT_EQ(vgui::fieldText(add.textField), c.typed);
            EXPECT_EQ(lines(), before);
            EXPECT_EQ(window->currentMapping(), window->savedMapping);
            EXPECT_TRUE(window->isListUnchanged(window->currentMapping()));
            ASSERT_EQ(selected.count, 1);
            EXPECT_EQ(std::string(selected.items[0]->label().chars()), "TX: 1");
        } else {
            EXPECT_EQ(error.count, 0);
            EXPECT_EQ(lines(), (std::vector<std::string>{
                                   "(005)  +", "  TX: 1", "(050)  +", "  RZ: 2", "  RY: 3",
                                   "  RX: 4", "(051)  +", "  RZ: 5", "  RY: 6", "  RX: 7"}));
            EXPECT_FALSE(window->isListUnchanged(window->currentMapping()));
            ASSERT_EQ(selected.count, 1);
            EXPECT_EQ(BodyItemOf(selected.items[0])->bodyId, 51);
            EXPECT_EQ(vgui::fieldText(add.textField), "");
        }
        add.hide();
    }
}

TEST_F(MainWindowGuiTest, RemovingBodyMapsAsksAndKeepsModelBodiesListed) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    ZaMapping start = mwtest::twoBodies();
    start.addBodyMap(doftest::fullBodyMap(900, {doftest::S(doftest::TX, 6)}));  // no model body
    start.addBodyMap(doftest::fullBodyMap(5, {}));                              // no transform
    openDoc(start);
    const size_t rows = lines().size();

    // Unused: body 5 alone; the question names the number, also 0.
    Seen asked;
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    activate("removeUnusedBodyMapsBtn");
    EXPECT_EQ(asked.text, "Remove 1 unused body maps?");
    EXPECT_FALSE(window->tree.findBodyItem(5)->mapped);
    EXPECT_EQ(lines().size(), rows);
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    activate("removeUnusedBodyMapsBtn");
    EXPECT_EQ(asked.text, "Remove 0 unused body maps?");

    // Not in the model: body 900 goes with its row; the same question.
    mwtest::answerWhenUp(shell, "questionMessageBox", "Cancel", &asked);
    activate("removeBodyMapsNotInModelBtn");
    EXPECT_EQ(asked.text, "Remove 1 unused body maps?");
    EXPECT_TRUE(window->tree.findBodyItem(900));
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    activate("removeBodyMapsNotInModelBtn");
    EXPECT_FALSE(window->tree.findBodyItem(900));
    EXPECT_EQ(lines().size(), rows - 2);

    // Remove Selected Body Map: nothing unless the first selected row is a
    // body (a selection without one is told so); a body's map goes without
    // a question.
    select({"TX: 1"});
    Seen refused;
    mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &refused);
    EXPECT_EQ(questionsDuring([&] { activate("removeBodyMapBtn"); }), 0);
    EXPECT_EQ(refused.count, 1);
    EXPECT_TRUE(window->tree.findBodyItem(3)->mapped);
    select({"TX: 1", window->tree.findBodyItem(7)->label().chars()});
    activate("removeBodyMapBtn");
    EXPECT_TRUE(window->tree.findBodyItem(7)->mapped);
    select({window->tree.findBodyItem(3)->label().chars()});
    EXPECT_EQ(questionsDuring([&] { activate("removeBodyMapBtn"); }), 0);
    EXPECT_FALSE(window->tree.findBodyItem(3)->mapped);
    EXPECT_EQ(shownPanel(), "");
}

TEST_F(MainWindowGuiTest, RemovingWithDescendantsAsksFirst) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    // Every body of the model mapped, each with a TX.
    ZaMapping all;
    for (int id = 1; id < window->modelBodies.bodies.count; ++id)
        if (window->modelBodies.bodies.items[id])
            all.addBodyMap(doftest::fullBodyMap(id, {doftest::S(doftest::TX, id)}));
    openDoc(all);
    // A body with children in the model, and one of its children.
    int parent = -1, child = -1;
    for (int id = 1; id < window->modelBodies.bodies.count && parent < 0; ++id)
        for (int c = 1; c < window->modelBodies.bodies.count; ++c) {
            const ZaBodyObj* body = window->modelBodies.bodies.items[c];
            if (body && body->parentId() == id) {
                parent = id;
                child = c;
                break;
            }
        }
    ASSERT_GT(parent, 0);
    window->tree.list.deselectAll(true);
    window->tree.list.selectItem(window->tree.findBodyItem(parent), true);
    vgui::processEvents();
    ASSERT_EQ(shownPanel(), "bodyPanel");
    window->bodyPanel.withDescendants = true;
    Seen asked;
    mwtest::answerWhenUp(shell, "questionMessageBox", "Cancel", &asked);
    window->removeBodyMapFromPanel();
    EXPECT_EQ(asked.text, "Remove body and descendants from the DOF?");
    EXPECT_TRUE(window->tree.findBodyItem(child)->mapped);
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    window->removeBodyMapFromPanel();
    EXPECT_FALSE(window->tree.findBodyItem(parent)->mapped);
    EXPECT_FALSE(window->tree.findBodyItem(child)->mapped);
    EXPECT_EQ(shownPanel(), "");
}

// With View > Hierarchy on, a removal left the body panel of the removed
// map up, and Remove Unused Body Maps did in either view: its TX button
// then put a transform under the unmapped row, which the tree showed and
// no export carried. The rows left selected get the panel a click gives
// them, and a press on the hidden TX adds nothing.
TEST_F(MainWindowGuiTest, ARemovalShowsThePanelOfTheRowsLeft_TheBodyPanelStayedUp) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    ZaMapping start = mwtest::twoBodies();
    start.addBodyMap(doftest::fullBodyMap(5, {}));  // no transform
    auto pressBodyPanel = [&](const char* name) {
        XtCallCallbacks(vgui::find(window->bodyPanel.form, name), XmNactivateCallback, nullptr);
        vgui::processEvents();
    };
    Seen asked;
    const struct {
        const char* what;
        bool nested;
        int body;
        std::function<void()> remove;
    } removals[] = {
        {"Remove Selected Body Map (Ctrl+X)", true, 3, [&] { activate("removeBodyMapBtn"); }},
        {"Remove Body Map", true, 3, [&] { pressBodyPanel("removeButton"); }},
        {"Remove Body Map and Descendants", true, 3,
         [&] {
             mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
             pressBodyPanel("removeDescButton");
         }},
        {"Remove Unused Body Maps", true, 5,
         [&] {
             mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
             activate("removeUnusedBodyMapsBtn");
         }},
        {"Remove Unused Body Maps, flat", false, 5,
         [&] {
             mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
             activate("removeUnusedBodyMapsBtn");
         }},
    };
    for (const auto& r : removals) {
        SCOPED_TRACE(r.what);
        toggle("viewTgl", r.nested);
        openDoc(start);
        window->tree.list.deselectAll(true);
        window->tree.list.selectItem(window->tree.findBodyItem(r.body), true);
        vgui::processEvents();
        ASSERT_EQ(shownPanel(), "bodyPanel");
        r.remove();
        ASSERT_FALSE(window->tree.findBodyItem(r.body)->mapped);
        EXPECT_EQ(shownPanel(), "unmappedBodyPanel");
        const std::vector<std::string> rows = lines();
        XtCallCallbacks(window->bodyPanel.dofButtons[ZaDofTX], XmNactivateCallback, nullptr);
        vgui::processEvents();
        EXPECT_EQ(lines(), rows) << "a transform under an unmapped row";
    }
}

// The labels of the selected rows, in row order.
std::vector<std::string> selectedLabels(MotifMainWindow& window) {
    std::vector<std::string> out;
    ZtDArray<ZwHListItem*> selected = window.tree.list.selectedItems();
    for (int i = 0; i < selected.count; ++i)
        out.push_back(selected.items[i]->label().chars());
    return out;
}

// Remove Selected Body Map with rows of bodies and of transforms selected,
// flat and nested: the maps of the selected bodies go, a foreign body's
// row with its map and a model body's row staying unmapped; every other
// row stays in its order (the tree is the one the document left opens
// to) and keeps its selection; no question is asked.
TEST_F(MainWindowGuiTest, RemoveSelectedTakesTheSelectedBodiesMapsAndKeepsTheOtherRows) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    using namespace doftest;
    ZaMapping start, left;
    for (int id = 1; id <= 4; ++id) {
        const ZaUnlockedBodyMap map = fullBodyMap(id, {S(TX, id), C(RY, {{id + 10, 0.5f}}, 1)});
        start.addBodyMap(map);
        if (id % 2 == 0)
            left.addBodyMap(map);
    }
    // Foreign maps go from the end: the document left opens to the rows of
    // every id up to its largest, the ones between included.
    for (int id = 900; id <= 905; ++id) {
        const ZaUnlockedBodyMap map = fullBodyMap(id, {S(TY, id)});
        start.addBodyMap(map);
        if (id < 904)
            left.addBodyMap(map);
    }
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "flat");
        toggle("viewTgl", nested);
        openDoc(start);
        auto label = [&](int id) {
            return std::string(window->tree.findBodyItem(id)->label().chars());
        };
        const std::string one = label(1), three = label(3);
        select({one.c_str(), "TX: 2", three.c_str(), "SV Term: sv(13)*0.5", "TY: 902",
                label(904).c_str(), "TY: 905", label(905).c_str()});
        EXPECT_EQ(questionsDuring([&] { activate("removeBodyMapBtn"); }), 0);
        const std::vector<std::string> rows = lines();
        EXPECT_EQ(selectedLabels(*window),
                  (std::vector<std::string>{one, "TX: 2", three, "TY: 902"}));
        EXPECT_EQ(shownPanel(), "");
        EXPECT_FALSE(window->tree.findBodyItem(1)->mapped);
        EXPECT_EQ(window->tree.findBodyItem(904), nullptr);
        openDoc(left, "left.dof");
        EXPECT_EQ(rows, lines());
    }
}

// Remove Selected Body Map with rows selected that name no body map (a
// transform, a term, a constant, or none at all) did nothing and said
// nothing. An error box says that no body map is selected, and the rows,
// their maps and their selection stay.
TEST_F(MainWindowGuiTest, RemoveSelectedWithoutABodyRowSaysNoBodyMapIsSelected_ItSaidNothing) {
    openDoc(mwtest::twoBodies());
    const struct {
        const char* what;
        std::vector<const char*> rows;
    } cases[] = {
        {"a transform", {"TX: 1"}},
        {"transforms of two bodies", {"TX: 1", "RX: 4"}},
        {"a combination's term and constant", {"SV Term: sv(2)*1.5", "Constant: 0.25"}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->tree.list.deselectAll(true);
        for (const char* label : c.rows) {
            ZwHListItem* item = itemLabelled(window->tree.list.root(), label);
            ASSERT_TRUE(item) << label;
            window->tree.list.selectItem(item, true);
        }
        vgui::processEvents();
        const std::vector<std::string> rows = lines();
        const std::vector<std::string> selected = selectedLabels(*window);
        Seen refused;
        mwtest::answerWhenUp(shell, "exceptionDialog", "CloseBtn", &refused);
        activate("removeBodyMapBtn");
        EXPECT_EQ(refused.count, 1);
        EXPECT_EQ(refused.text, "No body map is selected.");
        EXPECT_EQ(lines(), rows);
        EXPECT_EQ(selectedLabels(*window), selected);
        EXPECT_EQ(window->currentMapping(), window->savedMapping);
    }
}

// Remove Body Maps Not In Model with many foreign maps among the model's,
// flat and nested: all of them go with their rows, the others stay in
// their order (the tree the document left opens to), and a selected
// transform that stays keeps its selection and gets its panel.
TEST_F(MainWindowGuiTest, RemoveNotInModelTakesEveryForeignMapAndKeepsTheOtherRows) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    using namespace doftest;
    ZaMapping start, left;
    for (int id = 1; id <= 21; id += 2) {
        start.addBodyMap(fullBodyMap(id, {S(TX, id)}));
        left.addBodyMap(fullBodyMap(id, {S(TX, id)}));
    }
    for (int id = 22; id <= 80; ++id)
        start.addBodyMap(fullBodyMap(id, {S(RZ, id)}));
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "flat");
        toggle("viewTgl", nested);
        openDoc(start);
        select({window->tree.findBodyItem(30)->label().chars(), "TX: 5", "RZ: 40"});
        Seen asked;
        mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
        activate("removeBodyMapsNotInModelBtn");
        EXPECT_EQ(asked.text, "Remove 59 unused body maps?");
        const std::vector<std::string> rows = lines();
        EXPECT_EQ(selectedLabels(*window), (std::vector<std::string>{"TX: 5"}));
        EXPECT_EQ(shownPanel(), "simplePanel");
        openDoc(left, "left.dof");
        EXPECT_EQ(rows, lines());
    }
}

TEST_F(MainWindowGuiTest, DeselectCommandsDropOneKindEach) {
    openDoc(mwtest::twoBodies());
    struct Case {
        const char* command;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"unselectBodyMapsBtn", {"TX: 1", "RZ: sv(2)*1.5 + sv(3)*-0.5 + 0.25", "RX: 4"}},
        {"unselectTranslationsBtn",
         {"(003) ", "RZ: sv(2)*1.5 + sv(3)*-0.5 + 0.25", "(007) ", "RX: 4"}},
        {"unselectRotationsBtn", {"(003) ", "TX: 1", "(007) "}},
    };
    for (const Case& c : cases) {
        select({"(003) ", "TX: 1", "RZ: sv(2)*1.5 + sv(3)*-0.5 + 0.25", "(007) ", "RX: 4"});
        activate(c.command);
        std::vector<std::string> kept;
        ZtDArray<ZwHListItem*> selected = window->tree.list.selectedItems();
        for (int i = 0; i < selected.count; ++i)
            kept.push_back(selected.items[i]->label().chars());
        EXPECT_EQ(kept, c.kept) << c.command;
    }
    // Terms and constants stay; the panel follows what is left.
    select({"SV Term: sv(2)*1.5", "(007) "});
    activate("unselectBodyMapsBtn");
    EXPECT_EQ(window->tree.list.selectedItems().count, 1);
    EXPECT_EQ(shownPanel(), "svTermPanel");
}

TEST_F(MainWindowGuiTest, RenumberAsksAndRenumbersFromOne) {
    openDoc(mwtest::twoBodies());
    Seen asked;
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    activate("renumberSysVarIdsBtn");
    EXPECT_EQ(asked.text, "Renumber all SysVar Ids?");
    EXPECT_EQ(lines()[1], "  TX: 1");
    window->tree.renumberSysVar(4, 20);
    mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
    activate("renumberSysVarIdsBtn");
    EXPECT_EQ(lines().back(), "  RX: 4");
}

TEST_F(MainWindowGuiTest, AxesSizeIsAppliedAtOnceAndShownAgain) {
    activate("axesSizeBtn");
    AxesSizeDialog& d = window->axesSizeDialog;
    ASSERT_TRUE(d.isShown());
    EXPECT_STREQ(XtName(d.dialog), "axesSizeDialog");
    EXPECT_EQ(d.title(), ZtStr("Axes Size (Percent)"));
    EXPECT_EQ(d.scale.value(), 100);
    d.scale.setValue(250, true);
    vgui::processEvents();
    EXPECT_EQ(window->viewAxesSizePercent(), 250);
    d.hide();
    window->viewSetAxesSizePercent(40);  // changed elsewhere
    activate("axesSizeBtn");
    EXPECT_EQ(d.scale.value(), 250);
}

TEST_F(MainWindowGuiTest, BoneOptionsSetTheRadiusAndRebuildTheModelsBones) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    const float radius = ZagBoneRadius;
    activate("bonesBtn");
    ZwBoneDialog& d = window->boneDialog;
    ASSERT_TRUE(d.isShown());
    EXPECT_STREQ(XtName(d.dialog), "boneDialog");
    EXPECT_EQ(d.title(), ZtStr("Bone Options"));
    EXPECT_FLOAT_EQ(d.radius(), radius);
    d.radiusScale.setValue(d.radiusScale.toScaleUnits(1.5f), true);
    vgui::processEvents();
    EXPECT_FLOAT_EQ(ZagBoneRadius, 1.5f);
    ZagBoneRadius = radius;
}

TEST_F(MainWindowGuiTest, VersionAndChangesShowTheReleaseAndItsNotes) {
    Seen info;
    mwtest::answerWhenUp(shell, "infoMessageBox", "OK", &info);
    activate("onVersionBtn");
    // The box wraps long lines.
    EXPECT_EQ(info.text.rfind("Varko\nRelease 0.7.11\n\nCopyright (c) the Varko developers.", 0),
              0u)
        << info.text;
    activate("onChangesBtn");
    ZwScrolledTextDialog& d = window->changesDialog;
    ASSERT_TRUE(d.isShown());
    EXPECT_STREQ(XtName(d.dialog), "changesDialog");
    EXPECT_EQ(d.title(), ZtStr("Changes"));
    short columns = 0, rows = 0;
    Boolean editable = True;
    XtVaGetValues(d.textWidget, XmNcolumns, &columns, XmNrows, &rows, XmNeditable, &editable,
                  nullptr);
    EXPECT_EQ(columns, 80);
    EXPECT_EQ(rows, 25);
    EXPECT_FALSE(editable);
    EXPECT_EQ(textOf(d.textWidget), VarkoReleaseNotes);
    d.hide();
    activate("onChangesBtn");
    EXPECT_EQ(textOf(d.textWidget), VarkoReleaseNotes);  // not appended twice
}

}  // namespace
