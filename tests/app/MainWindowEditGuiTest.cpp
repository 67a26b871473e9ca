// The edits the panels report and the drags in the tree, on a real X
// server: new sysvar ids, the two conversions, terms and constants,
// removals, where a drag may go, the list-changed hook, the selection the
// 3-D view reports, and the document each edit hands to the view.
#include "tests/app/MainWindowSupport.h"

#include "scene/ZagAnim.h"

#include <Xm/PushB.h>

#include <initializer_list>
#include <string>

namespace {

using mwtest::MainWindowGuiTest;

class MainWindowEditGuiTest : public MainWindowGuiTest {
protected:
    void SetUp() override {
        MainWindowGuiTest::SetUp();
        // The hook counts its calls, then does what it always does.
        hookCalls = 0;
        original = window->listChangedHook;
        window->listChangedHook = [](DofList* tree, void* self) {
            auto* t = static_cast<MainWindowEditGuiTest*>(self);
            ++t->hookCalls;
            t->original(tree, t->window.get());
        };
        window->listChangedData = this;
    }
    // The document opened; the hook's count starts there.
    void open(const ZaMapping& mapping) {
        openDoc(mapping);
        hookCalls = 0;
    }
    // The body panel's add button of that DOF (by its userData) pressed.
    void pressDof(ZaDofType dof) {
        XtCallCallbacks(window->bodyPanel.dofButtons[dof], XmNactivateCallback, nullptr);
        vgui::processEvents();
    }
    // The panel's button of that name pressed.
    void press(Panel& panel, const char* name) {
        Widget button = vgui::find(panel.form, name);
        ASSERT_TRUE(button) << name;
        XtCallCallbacks(button, XmNactivateCallback, nullptr);
        vgui::processEvents();
    }
    ZwHListItem* item(const char* label) {
        ZwHListItem* found = itemLabelled(window->tree.list.root(), label);
        EXPECT_TRUE(found) << label;
        return found;
    }

    int hookCalls = 0;
    MotifMainWindow::ListChangedHook original = nullptr;
};

TEST_F(MainWindowEditGuiTest, AddingATransformGivesEachBodyANewIdAndGreysItsButton) {
    open(doftest::mappingOf({doftest::fullBodyMap(2, {doftest::S(doftest::RZ, 3)}),
                             doftest::fullBodyMap(4, {}), doftest::fullBodyMap(6, {})}));
    select({"(002) ", "(004) ", "(006) "});
    ASSERT_EQ(shownPanel(), "bodyPanel");
    EXPECT_FALSE(XtIsSensitive(window->bodyPanel.dofButtons[ZaDofRZ]));
    EXPECT_TRUE(XtIsSensitive(window->bodyPanel.dofButtons[ZaDofTX]));
    pressDof(ZaDofTX);
    EXPECT_EQ(lines(), (std::vector<std::string>{"(002)  +", "  RZ: 3", "  TX: 4", "(004)  +",
                                                 "  TX: 5", "(006)  +", "  TX: 6"}));
    EXPECT_FALSE(XtIsSensitive(window->bodyPanel.dofButtons[ZaDofTX]));
    EXPECT_EQ(hookCalls, 1);

    // With "Linear Combination": one term with a new id and coefficient 0,
    // a constant 0 that the label leaves out.
    select({"(004) "});
    XmToggleButtonSetState(window->bodyPanel.combinationToggle, True, True);
    pressDof(ZaDofRY);
    const std::vector<std::string> rows = lines();
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.begin() + 8),
              (std::vector<std::string>{"(004)  +", "  TX: 5", "  RY: sv(7)*0",
                                        "     SV Term: sv(7)*0", "    Constant: 0"}));
}

// A body that lost its map while its panel stayed up took the new
// transform: the tree showed it under the unmapped row and no export
// carried it. Such a body is passed over (with the bell); the others of
// the selection get theirs with consecutive new ids.
TEST_F(MainWindowEditGuiTest, NoTransformGoesUnderABodyWithoutAMap) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    open(doftest::mappingOf(
        {doftest::fullBodyMap(2, {}), doftest::fullBodyMap(4, {}), doftest::fullBodyMap(6, {})}));
    select({"(002) spine", "(004) neck", "(006) clavicle_L"});
    ASSERT_EQ(shownPanel(), "bodyPanel");
    window->tree.removeBody(4, false);  // behind the panel's back
    ASSERT_FALSE(window->tree.findBodyItem(4)->mapped);
    pressDof(ZaDofTX);
    EXPECT_EQ(window->tree.findBodyItem(4)->childCount(), 0);
    EXPECT_STREQ(window->tree.findBodyItem(2)->child(0)->label().chars(), "TX: 1");
    EXPECT_STREQ(window->tree.findBodyItem(6)->child(0)->label().chars(), "TX: 2");
    // The tree shows what the export holds: rebuilt from it, it is the same.
    const std::vector<std::string> rows = lines();
    ASSERT_TRUE(
        window->setListFromMapping(window->currentMapping(), "rebuilding", ZtGlobalErrorState));
    EXPECT_EQ(lines(), rows);
}

// New transforms took the highest id in use plus one also past
// ZaMaxSysVarId, and the save then refused the document. A body whose new
// id would pass it gets no transform, with the bell, as one without a map;
// the ids up to it are still given.
TEST_F(MainWindowEditGuiTest, NoNewIdPassesTheLargestAFileHolds_TheSaveRefusedIt) {
    using namespace doftest;
    open(mappingOf(
        {fullBodyMap(2, {S(RZ, ZaMaxSysVarId - 1)}), fullBodyMap(4, {}), fullBodyMap(6, {})}));
    const std::vector<std::string> full = {"(002)  +", "  RZ: 999999", "  TX: 1000000", "(004)  +",
                                           "(006)  +"};
    vgui::BellCounter bells;
    select({"(002) ", "(004) ", "(006) "});
    pressDof(ZaDofTX);
    EXPECT_EQ(lines(), full);
    EXPECT_EQ(bells.take(), 1);
    // A combination's new term alike.
    select({"(004) "});
    XmToggleButtonSetState(window->bodyPanel.combinationToggle, True, True);
    pressDof(ZaDofRY);
    EXPECT_EQ(lines(), full);
    EXPECT_EQ(bells.take(), 1);
    // No selected body has the kind: its button is not greyed.
    EXPECT_TRUE(XtIsSensitive(window->bodyPanel.dofButtons[ZaDofRY]));
    expectSavedAndReopenedAlike(dir.file("full.dof"));
}

// In a nested tree the new transform goes after the body's transforms,
// before its child bodies.
TEST_F(MainWindowEditGuiTest, ANewTransformGoesBeforeTheChildBodies) {
    ASSERT_TRUE(
        window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
    toggle("viewTgl", true);
    MotifBodyItem* parent = nullptr;
    for (int id = 1; id < window->modelBodies.bodies.count && !parent; ++id) {
        MotifBodyItem* body = window->tree.findBodyItem(id);
        if (body && body->childCount() > 0)
            parent = body;
    }
    ASSERT_TRUE(parent);
    window->tree.list.deselectAll(true);
    window->tree.list.selectItem(parent, true);
    vgui::processEvents();
    ASSERT_EQ(shownPanel(), "unmappedBodyPanel");
    hookCalls = 0;
    press(window->unmappedBodyPanel, "addBodyMapBtn");
    ASSERT_TRUE(parent->mapped);
    EXPECT_EQ(shownPanel(), "bodyPanel");
    EXPECT_EQ(hookCalls, 0);
    pressDof(ZaDofTZ);
    pressDof(ZaDofRX);
    EXPECT_STREQ(parent->child(0)->label().chars(), "TZ: 1");
    EXPECT_STREQ(parent->child(1)->label().chars(), "RX: 2");
    EXPECT_TRUE(BodyItemOf(parent->child(2)));
}

TEST_F(MainWindowEditGuiTest, ConversionsKeepTheSysVarAndCallTheHook) {
    open(doftest::mappingOf({doftest::fullBodyMap(1, {doftest::S(doftest::TY, 7)})}));
    select({"TY: 7"});
    press(window->simplePanel, "convertButton");
    vgui::processEvents();
    EXPECT_EQ(lines()[1], "  TY: sv(7)*1");
    EXPECT_EQ(shownPanel(), "combPanel");
    EXPECT_EQ(hookCalls, 1);
    press(window->combPanel, "convertButton");
    EXPECT_EQ(lines()[1], "  TY: 7");
    EXPECT_EQ(shownPanel(), "simplePanel");
    EXPECT_EQ(hookCalls, 2);
}

TEST_F(MainWindowEditGuiTest, ConvertToSimpleTakesTheFirstStrictlyLargestCoefficient) {
    struct Case {
        std::vector<std::pair<int, float>> terms;
        const char* simple;
    };
    const Case cases[] = {
        {{{3, 0.5f}, {4, 2.0f}, {5, 2.0f}}, "RX: 4"},
        {{{3, -5.0f}, {4, 0.5f}}, "RX: 4"},
        {{{3, 1.0f}, {4, 1.0f}}, "RX: 3"},
        {{{8, -1.0f}}, "RX: 8"},
        {{}, "RX: 0"},  // no term: driven by none
    };
    for (const Case& c : cases) {
        open(doftest::mappingOf({doftest::fullBodyMap(1, {doftest::C(doftest::RX, c.terms)})}));
        ZwHListItem* comb = window->tree.findBodyItem(1)->child(0);
        window->tree.list.deselectAll(true);
        window->tree.list.selectItem(comb, true);
        vgui::processEvents();
        ASSERT_EQ(shownPanel(), "combPanel");
        press(window->combPanel, "convertButton");
        EXPECT_EQ(lines()[1], std::string("  ") + c.simple);
    }
}

TEST_F(MainWindowEditGuiTest, TermsAndConstantsAreEditedInTheTree) {
    open(mwtest::twoBodies());
    const char* comb = "RZ: sv(2)*1.5 + sv(3)*-0.5 + 0.25";
    select({comb});
    press(window->combPanel, "addButton");
    EXPECT_EQ(lines()[2], "  RZ: sv(2)*1.5 + sv(3)*-0.5 + sv(1)*0 + 0.25");
    EXPECT_EQ(lines()[5], "     SV Term: sv(1)*0");
    EXPECT_EQ(lines()[6], "    Constant: 0.25");
    const int afterAdd = hookCalls;
    EXPECT_EQ(afterAdd, 1);

    // A term's two fields, typed and applied with Return.
    select({"SV Term: sv(1)*0"});
    ASSERT_EQ(shownPanel(), "svTermPanel");
    XmTextFieldSetString(window->svTermPanel.sysVarIdField, const_cast<char*>("9"));
    XmTextFieldSetString(window->svTermPanel.coefficientField, const_cast<char*>("0.75"));
    XtCallCallbacks(window->svTermPanel.coefficientField, XmNactivateCallback, nullptr);
    vgui::processEvents();
    EXPECT_EQ(lines()[2], "  RZ: sv(2)*1.5 + sv(3)*-0.5 + sv(9)*0.75 + 0.25");
    EXPECT_EQ(lines()[5], "     SV Term: sv(9)*0.75");
    EXPECT_GT(hookCalls, afterAdd);

    select({"Constant: 0.25"});
    ASSERT_EQ(shownPanel(), "constPanel");
    XmTextFieldSetString(window->constPanel.textField, const_cast<char*>("-2"));
    XtCallCallbacks(window->constPanel.textField, XmNactivateCallback, nullptr);
    vgui::processEvents();
    EXPECT_EQ(lines()[2], "  RZ: sv(2)*1.5 + sv(3)*-0.5 + sv(9)*0.75 + -2");
    EXPECT_EQ(lines()[6], "    Constant: -2");

    select({"SV Term: sv(3)*-0.5"});
    press(window->svTermPanel, "removeButton");
    EXPECT_EQ(lines()[2], "  RZ: sv(2)*1.5 + sv(9)*0.75 + -2");
    EXPECT_EQ(shownPanel(), "");
    EXPECT_EQ(window->currentMapping().bodyMap(3)->count, 6);

    select({"RZ: sv(2)*1.5 + sv(9)*0.75 + -2"});
    press(window->combPanel, "removeButton");
    EXPECT_EQ(lines(), (std::vector<std::string>{"(003)  +", "  TX: 1", "(007)  +", "  RX: 4"}));
    EXPECT_EQ(shownPanel(), "");
}

TEST_F(MainWindowEditGuiTest, ASimpleTransformsIdAndItsRemoval) {
    open(mwtest::twoBodies());
    select({"TX: 1", "RX: 4"});
    ASSERT_EQ(shownPanel(), "simplePanel");
    EXPECT_FALSE(window->simplePanel.single);
    XmTextFieldSetString(window->simplePanel.textField, const_cast<char*>("12"));
    XtCallCallbacks(window->simplePanel.textField, XmNactivateCallback, nullptr);
    vgui::processEvents();
    EXPECT_EQ(lines()[1], "  TX: 12");
    EXPECT_EQ(lines()[7], "  RX: 12");
    EXPECT_EQ(window->currentMapping().numSysVars, 12);
    const int calls = hookCalls;
    EXPECT_GE(calls, 1);
    press(window->simplePanel, "removeButton");
    EXPECT_EQ(lines().size(), 6u);
    EXPECT_EQ(lines()[1], "  RZ: sv(2)*1.5 + sv(3)*-0.5 + 0.25");
    EXPECT_EQ(shownPanel(), "");
    EXPECT_EQ(hookCalls, calls + 1);
}

TEST_F(MainWindowEditGuiTest, DragsReorderOnlyAmongSiblingsAndNeverAfterTheConstant) {
    open(mwtest::twoBodies());
    ZwHList2* list = &window->tree.list;
    ZwHListItem* body3 = window->tree.findBodyItem(3);
    ZwHListItem* body7 = window->tree.findBodyItem(7);
    ZwHListItem* tx = item("TX: 1");
    ZwHListItem* rz = item("RZ: sv(2)*1.5 + sv(3)*-0.5 + 0.25");
    ZwHListItem* term = item("SV Term: sv(2)*1.5");
    struct Case {
        const char* what;
        ZwHListItem* item;
        ZwHListItem* parent;
        int index;
        bool allowed;
    };
    const Case cases[] = {
        {"transform below its sibling", tx, body3, 2, true},
        {"transform to the top", rz, body3, 0, true},
        {"transform onto another body", tx, body7, 0, false},
        {"transform to the top level", tx, list->root(), 0, false},
        {"index past the children", tx, body3, 3, false},
        {"term before the constant", term, rz, 2, true},
        {"term after the constant", term, rz, 3, false},
        {"term onto a body", term, body3, 0, false},
        {"body among bodies", body3, list->root(), 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MotifMainWindow::canMoveItem(list, c.item, c.parent, c.index, window.get()),
                  c.allowed)
            << c.what;

    const ZaMapping before = window->currentMapping();
    const std::string orderBefore = doftest::transformsOf(*before.bodyMap(3));
    EXPECT_LT(orderBefore.find("TX:1"), orderBefore.find("RZ:c")) << orderBefore;
    // Moving the TX below the RZ; the view takes the new order at once.
    MotifMainWindow::moveItem(list, tx, body3, 2, window.get());
    vgui::processEvents();
    EXPECT_EQ(lines()[1], "  RZ: sv(2)*1.5 + sv(3)*-0.5 + 0.25");
    EXPECT_EQ(lines()[5], "  TX: 1");
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(list->isSelected(tx));
    EXPECT_EQ(shownPanel(), "simplePanel");
    // A term moved below the next one changes the combination's order.
    MotifMainWindow::moveItem(list, term, rz, 2, window.get());
    vgui::processEvents();
    EXPECT_EQ(lines()[1], "  RZ: sv(3)*-0.5 + sv(2)*1.5 + 0.25");
    EXPECT_EQ(hookCalls, 2);
    // The exported body map follows the rows.
    const ZaMapping exported = window->currentMapping();
    const ZaUnlockedBodyMap* map = exported.bodyMap(3);
    ASSERT_TRUE(map);
    const std::string order = doftest::transformsOf(*map);
    EXPECT_LT(order.find("RZ:c"), order.find("TX:1")) << order;
}

// The view's selection hook: a body it lists is selected and scrolled to
// with its panel; an empty selection clears the tree's.
TEST_F(MainWindowEditGuiTest, TheViewsSelectionSelectsTheBodyInTheTree) {
    open(mwtest::twoBodies());
    select({"TX: 1"});
    window->viewSelectionChanged(7);
    vgui::processEvents();
    ZtDArray<ZwHListItem*> selected = window->tree.list.selectedItems();
    ASSERT_EQ(selected.count, 1);
    EXPECT_EQ(selected.items[0], window->tree.findBodyItem(7));
    EXPECT_EQ(shownPanel(), "bodyPanel");
    window->viewSelectionChanged(55);  // a body the tree does not list
    EXPECT_EQ(window->tree.list.selectedItems().count, 0);
    window->viewSelectionChanged(3);
    window->viewSelectionChanged(-1);
    EXPECT_EQ(window->tree.list.selectedItems().count, 0);
    EXPECT_EQ(shownPanel(), "");
}

// --- The document in the 3-D view

// The generated humanoid (bodies 1 to 21) with a document that drives
// pelvis 1 and spine 2 and maps the foreign bodies 30 to 34; the view
// shown.
class MainWindowEditViewGuiTest : public MainWindowEditGuiTest {
protected:
    void SetUp() override {
        MainWindowEditGuiTest::SetUp();
        ASSERT_TRUE(
            window->openModel(vtest::dataPath("model/humanoid.mdl").c_str(), ZtGlobalErrorState));
        ZtGlobalErrorState.clear();  // the shirt's texture file is missing
        using namespace doftest;
        open(mappingOf({fullBodyMap(1, {S(TX, 1), C(RZ, {{2, 1.5f}, {3, -0.5f}}, 0.25f)}),
                        fullBodyMap(2, {S(RX, 4)}), fullBodyMap(30, {S(TY, 5)}),
                        fullBodyMap(31, {S(TZ, 6)}), fullBodyMap(32, {}),
                        fullBodyMap(33, {S(TX, 7)}), fullBodyMap(34, {S(TY, 8)})}));
        toggle("glTgl", true);
    }
    MotifBodyItem* body(int id) { return window->tree.findBodyItem(id); }
    void selectItems(std::initializer_list<ZwHListItem*> items) {
        window->tree.list.deselectAll(true);
        for (ZwHListItem* i : items)
            window->tree.list.selectItem(i, true);
        vgui::processEvents();
    }
    void typeAndReturn(Widget field, const char* text) {
        XmTextFieldSetString(field, const_cast<char*>(text));
        XtCallCallbacks(field, XmNactivateCallback, nullptr);
        vgui::processEvents();
    }
    // The menu entry activated and its question answered Yes.
    void activateAndAgree(const char* name) {
        mwtest::Seen asked;
        mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
        activate(name);
        EXPECT_TRUE(vgui::waitUntil([&] { return asked.count == 1; })) << name;
    }
    // The view poses by what the whole document exported from the tree
    // holds: the same body maps and sysvar count, and the animated model
    // finds each body's map where the view holds it.
    void expectViewHoldsTheTree(const std::string& what) {
        const ZaMapping live = window->currentMapping();
        const ZaLockableMapping& held = window->viewPanel.mapping();
        EXPECT_TRUE(held == live) << what;
        EXPECT_EQ(held.numSysVars, live.numSysVars) << what;
        const ZagAnim* anim = window->viewPanel.animation();
        for (int id = 0; id <= 40; ++id)
            EXPECT_EQ(anim->bodyMapFor(id).bodyMap, held.bodyMap(id)) << what << ", body " << id;
    }
};

TEST_F(MainWindowEditViewGuiTest, EachEditReachesTheShownViewAsTheWholeDocumentWould) {
    expectViewHoldsTheTree("opened");
    struct Step {
        const char* what;
        std::function<void()> edit;
        bool throughTheHook = true;  // else the whole document, or none, is handed over
    };
    CombinationTransformItem* comb = nullptr;
    const Step steps[] = {
        {"an id typed for two transforms",
         [&] {
             selectItems({body(1)->child(0), body(2)->child(0)});
             typeAndReturn(window->simplePanel.textField, "12");
         }},
        {"a translation added to two bodies",
         [&] {
             selectItems({body(1), body(30)});
             pressDof(ZaDofTZ);
         }},
        {"a combination added",
         [&] {
             selectItems({body(31)});
             XmToggleButtonSetState(window->bodyPanel.combinationToggle, True, True);
             pressDof(ZaDofRY);
             XmToggleButtonSetState(window->bodyPanel.combinationToggle, False, True);
         }},
        {"converted to a combination",
         [&] {
             selectItems({body(30)->child(0)});
             press(window->simplePanel, "convertButton");
             comb = dynamic_cast<CombinationTransformItem*>(body(30)->child(0));
             ASSERT_TRUE(comb);
         }},
        {"a term added",
         [&] {
             selectItems({comb});
             press(window->combPanel, "addButton");
         }},
        {"a term's id and coefficient",
         [&] {
             selectItems({comb->child(1)});
             XmTextFieldSetString(window->svTermPanel.sysVarIdField, const_cast<char*>("44"));
             typeAndReturn(window->svTermPanel.coefficientField, "0.5");
         }},
        {"the constant",
         [&] {
             selectItems({comb->child(2)});
             typeAndReturn(window->constPanel.textField, "-2");
         }},
        {"the highest id's term removed",
         [&] {
             selectItems({comb->child(1)});
             press(window->svTermPanel, "removeButton");
         }},
        {"converted to a simple transform",
         [&] {
             selectItems({comb});
             press(window->combPanel, "convertButton");
         }},
        {"a combination removed",
         [&] {
             selectItems({body(1)->child(1)});
             press(window->combPanel, "removeButton");
         }},
        {"a transform removed",
         [&] {
             selectItems({body(1)->child(0)});
             press(window->simplePanel, "removeButton");
         }},
        {"a row dragged below its sibling",
         [&] {
             MotifMainWindow::moveItem(&window->tree.list, body(30)->child(0), body(30), 2,
                                       window.get());
             vgui::processEvents();
         }},
        {"a model body mapped, then given a rotation",
         [&] {
             selectItems({body(3)});
             press(window->unmappedBodyPanel, "addBodyMapBtn");
             pressDof(ZaDofRX);
         }},
        {"a foreign body's map removed from its panel",
         [&] {
             selectItems({body(30)});
             press(window->bodyPanel, "removeButton");
         }},
        {"a model body's map removed from its panel",
         [&] {
             selectItems({body(2)});
             press(window->bodyPanel, "removeButton");
         }},
        {"the unused body maps removed", [&] { activateAndAgree("removeUnusedBodyMapsBtn"); }},
        {"maps and transforms of several bodies selected, Remove Selected Body Map",
         [&] {
             selectItems({body(3), body(31)->child(0), body(33)});
             activate("removeBodyMapBtn");
         }},
        {"sysvar ids renumbered", [&] { activateAndAgree("renumberSysVarIdsBtn"); }, false},
        // Nesting changes no body map: the view keeps the document it holds.
        {"the tree nested", [&] { toggle("viewTgl", true); }, false},
        {"a body with its descendants removed",
         [&] {
             selectItems({body(1)});
             mwtest::Seen asked;
             mwtest::answerWhenUp(shell, "questionMessageBox", "OK", &asked);
             press(window->bodyPanel, "removeDescButton");
             EXPECT_EQ(asked.count, 1);
         }},
        {"the maps not in the model removed",
         [&] { activateAndAgree("removeBodyMapsNotInModelBtn"); }},
    };
    for (const Step& step : steps) {
        const int calls = hookCalls;
        step.edit();
        if (step.throughTheHook) {
            EXPECT_GT(hookCalls, calls) << step.what;
        }
        expectViewHoldsTheTree(step.what);
    }
    for (int foreign = 30; foreign <= 34; ++foreign)
        EXPECT_EQ(body(foreign), nullptr) << foreign;
    EXPECT_FALSE(body(2)->mapped);
    EXPECT_FALSE(body(3)->mapped);
}

// Convert to Combination on an undriven transform (id 0) made the term
// sv(0)*1, which the save refused and whose coefficient the term panel
// then refused to take. It becomes a combination of no terms, whose
// constant 0 poses the body as the undriven transform did; saved, it reads
// back as that, and converted back it is undriven again.
TEST_F(MainWindowEditViewGuiTest,
       AnUndrivenTransformConvertsToNoTerms_ItsTermOfSysVar0CouldNotBeSaved) {
    selectItems({body(1)->child(0)});
    typeAndReturn(window->simplePanel.textField, "0");
    ASSERT_STREQ(body(1)->child(0)->label().chars(), "TX: 0");
    const std::vector<std::string> undriven = lines();
    press(window->simplePanel, "convertButton");
    auto* comb = dynamic_cast<CombinationTransformItem*>(body(1)->child(0));
    ASSERT_TRUE(comb);
    EXPECT_EQ(comb->numTerms(), 0);
    EXPECT_EQ(comb->constant, 0.0f);
    std::vector<std::string> converted = undriven;
    converted[1] = "  TX: ";
    converted.insert(converted.begin() + 2, "    Constant: 0");
    EXPECT_EQ(lines(), converted);
    EXPECT_EQ(shownPanel(), "combPanel");
    EXPECT_TRUE(window->tree.list.isSelected(comb));
    expectViewHoldsTheTree("converted");

    expectSavedAndReopenedAlike(dir.file("undriven.dof"));
    expectViewHoldsTheTree("reopened");
    selectItems({body(1)->child(0)});
    ASSERT_EQ(shownPanel(), "combPanel");
    press(window->combPanel, "convertButton");
    EXPECT_EQ(lines(), undriven);
    expectViewHoldsTheTree("converted back");
}

// A hidden view is handed nothing while the tree changes, and the whole
// document when it is shown again.
TEST_F(MainWindowEditViewGuiTest, AHiddenViewTakesTheDocumentWhenItIsShown) {
    toggle("glTgl", false);
    const ZaMapping before = window->viewPanel.mapping();
    const std::function<void()> edits[] = {
        [&] {
            selectItems({body(1)->child(0)});
            typeAndReturn(window->simplePanel.textField, "70");
        },
        [&] {
            selectItems({body(31)});
            pressDof(ZaDofRX);
        },
        [&] {
            selectItems({body(30)});
            press(window->bodyPanel, "removeButton");
        },
        [&] { toggle("viewTgl", true); },
    };
    for (const auto& edit : edits) {
        edit();
        EXPECT_TRUE(window->viewPanel.mapping() == before);
        EXPECT_EQ(window->viewPanel.mapping().numSysVars, before.numSysVars);
    }
    toggle("glTgl", true);
    expectViewHoldsTheTree("shown");
    EXPECT_EQ(window->viewPanel.mapping().numSysVars, 71);
    // Shown, it takes each edit again.
    selectItems({body(31)->child(0)});
    typeAndReturn(window->simplePanel.textField, "3");
    expectViewHoldsTheTree("edited after being shown");
}

}  // namespace
