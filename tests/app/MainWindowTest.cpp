// The main window's logic through a recording fake: the fake keeps a real
// DOF tree (without widgets) and writes every operation the logic calls
// into a log, so that each test reads as the calls a selection or a
// command makes.
#include "tests/app/DofTestSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include "app/MainWindow.h"

#include "base/ZtFiles.h"

#include <algorithm>
#include <new>
#include <sstream>

namespace {

using namespace doftest;
using Log = std::vector<std::string>;
using Lines = std::vector<std::string>;

class FakeMainWindow : public MainWindow {
public:
    // Logs before it may throw, so a refused selection still leaves "selectedItems" in the log,
    // followed by whatever the logic does about the refusal. The pointers returned are borrowed:
    // some tests select items that live on their own stack.
    ZtDArray<ListItem*> selectedItems() override {
        log.push_back("selectedItems");
        if (refuseMemory)
            throw std::bad_alloc();
        return selection;
    }
    void showUnMappedBodyPanel(ListItem* item) override {
        log.push_back("unmapped " + nameOf(item));
    }
    bool askQuestion(const ZtStr& text) override {
        log.push_back(std::string("ask ") + text.chars());
        return answer;
    }
    void showErrors() override { log.push_back("showErrors"); }
    // Throws before it logs, unlike selectedItems(): a refused view leaves no "view" entry at all.
    // The expected logs of the refusal test depend on this difference.
    void prepareViewMapping(ZaMapping& mapping) override {
        if (refuseMemory)
            throw std::bad_alloc();
        // Logs the mapping's own numSysVars, not a count of distinct ids. For the mapping of
        // SetUp(), which uses 3, 7 and 9, the entry reads "view 3 maps 9 sysvars"; once these ids
        // are 1, 2 and 3 it reads "3 sysvars".
        std::ostringstream s;
        s << "view " << mapping.numBodyMaps() << " maps " << mapping.numSysVars << " sysvars";
        log.push_back(s.str());
    }
    void takeViewMapping() override { log.push_back("takeView"); }
    // Exports the live tree into a new mapping at each call, so edits made to the tree show up in
    // the next call. Body rows that are not mapped add no body map to it.
    ZaMapping currentMapping() override {
        ZaMapping out;
        tree.exportMapping(out);
        return out;
    }
    // Accepts any mapping and reports success, leaving the file name and the error state
    // untouched. Failures seen by these tests therefore come from elsewhere, such as the reading
    // of a file.
    bool setListFromMapping(const ZaMapping& mapping, const char*, ZtErrorState&) override {
        log.push_back("setList");
        tree.setMapping(mapping);
        return true;
    }
    void updateTitle() override { log.push_back("title"); }
    bool isViewShown() override { return viewShown; }
    void hidePanels() override { log.push_back("hidePanels"); }
    // Both renumbering overrides also apply the change to the real tree, so a test can check the
    // resulting labels and ids besides the log.
    void renumberSysVar(int oldId, int newId) override {
        log.push_back("renumber " + std::to_string(oldId) + " " + std::to_string(newId));
        tree.renumberSysVar(oldId, newId);
    }
    void renumberSysVars(const ZtArray<int>& table) override {
        log.push_back("renumberTable");
        tree.renumberSysVars(table);
    }
    void showSimplePanel() override { log.push_back("simplePanel"); }
    void setSimplePanelSingle(bool single) override {
        log.push_back(std::string("single ") + (single ? "yes" : "no"));
    }
    void setSimplePanelSysVarId(int id) override {
        log.push_back("simpleId " + std::to_string(id));
    }
    void selectBodyInView(int bodyId) override {
        log.push_back("viewBody " + std::to_string(bodyId));
    }
    void showView() override { log.push_back("showView"); }
    void hideView() override { log.push_back("hideView"); }
    bool isModelLoaded() override { return false; }
    void setViewActive(bool active) override {
        log.push_back(std::string("viewActive ") + (active ? "yes" : "no"));
    }
    void clearViewSelection() override { log.push_back("clearViewSelection"); }
    void resetViewHighlight() override { log.push_back("resetHighlight"); }
    ZtStr currentDirectory() override { return directory; }
    // Joins the ids in the order given, then adds the selected one: ids 3, 7 and 9 with 3 selected
    // give "viewSysVars 3 7 9 select 3".
    void showViewSysVars(const ZtDArray<int>& ids, int sysVarId) override {
        std::string line = "viewSysVars";
        for (int i = 0; i < ids.count; ++i)
            line += " " + std::to_string(ids.items[i]);
        log.push_back(line + " select " + std::to_string(sysVarId));
    }
    void showConstPanel(bool multiple, ListItem* item) override {
        log.push_back("constPanel " + flag(multiple) + " " + nameOf(item));
    }
    void showSVTermPanel(bool multiple, ListItem* item) override {
        log.push_back("termPanel " + flag(multiple) + " " + nameOf(item));
    }
    // The body label ends in a blank of its own, which is why two selected bodies log as "(001)
    // of 2" with two blanks before "of".
    void showBodyPanel(bool multiple, ListItem* item, const ZtDArray<ListItem*>& items) override {
        log.push_back("bodyPanel " + flag(multiple) + " " + nameOf(item) + " of " +
                      std::to_string(items.count));
    }
    void showCombPanel(bool multiple, ListItem* item) override {
        log.push_back("combPanel " + flag(multiple) + " " + nameOf(item));
    }

    static std::string flag(bool b) { return b ? "multiple" : "single"; }
    // The label is logged as it stands, leading and trailing blanks included, so expected logs
    // must repeat them. A null item, or one that is no MotifBaseItem, gives "?" instead of a
    // crash.
    static std::string nameOf(ListItem* item) {
        auto* base = dynamic_cast<MotifBaseItem*>(item);
        return base ? base->label().chars() : "?";
    }
    // Replaces the selection, without writing to the log. The tree hands out ZwHListItem pointers
    // while the logic takes ListItem pointers, hence the cast; an item without a ListItem side
    // would go in as null.
    void select(std::initializer_list<ZwHListItem*> items) {
        selection.count = 0;
        for (ZwHListItem* item : items)
            selection.append(dynamic_cast<ListItem*>(item));
    }
    // Reads the ids back from an export of the tree, not from savedMapping, so it shows what a
    // renumbering really did. Each id comes once, in ascending order: rows using 0, -2, 2, 4, 1
    // and 3 give -2, 0, 1, 2, 3, 4.
    std::vector<int> sysVarIdsInTree() {
        ZtDArray<int> ids;
        currentMapping().usedSysVarIds(ids);
        return std::vector<int>(ids.items, ids.items + ids.count);
    }

    DofList tree;
    ZtDArray<ListItem*> selection;
    Log log;
    bool viewShown = false;
    bool answer = true;
    // What the view's document or the selection's items take is refused,
    // as by the allocator.
    bool refuseMemory = false;
    // Relative paths given to the window are resolved against this, which keeps the expected paths
    // independent of where the test program runs.
    ZtStr directory = "/work/dofs";
};

class MainWindowTest : public ::testing::Test {
protected:
    // Three bodies that between them cover the row kinds: body 1 has a simple TX on 3 and an RX
    // combination of 7 and 9 with the constant 0.5, body 2 has a simple TY on 9, and body 4 is
    // mapped with nothing driven. Sysvar 9 is shared by two bodies, so a renumbering has to change
    // it in both.
    void SetUp() override {
        window.setMapping(mappingOf({fullBodyMap(1, {S(TX, 3), C(RX, {{7, 1}, {9, 2}}, 0.5f)}),
                                     fullBodyMap(2, {S(TY, 9)}), fullBodyMap(4, {})}),
                          ZtStr());
        // setMapping() itself logs "setList", "title" and "hidePanels"; these are dropped so that
        // a test's log starts with its own command.
        window.log.clear();
    }
    MotifBodyItem* body(int id) { return window.tree.findBodyItem(id); }
    // The index counts the rows shown, not the transform kinds: undriven kinds have no row, so
    // child(1, 1) is the RX right after TX. The body must have a row, as the result of body() is
    // used unchecked.
    ZwHListItem* child(int bodyId, int i) { return body(bodyId)->child(i); }

    FakeMainWindow window;
};

// An item that is no DOF tree item.
struct StrangeItem : ListItem {};

TEST_F(MainWindowTest, ClassifySelectionTable) {
    MotifBodyItem unmapped(8, false, nullptr);
    MotifBodyItem mapped(9, true, nullptr);
    ZwHListItem* tx = child(1, 0);
    ZwHListItem* rx = child(1, 1);
    ZwHListItem* term = rx->child(0);
    // The constant's row follows the terms: RX has terms 7 and 9 at indexes 0 and 1, and 0.5 at
    // index 2.
    ZwHListItem* constant = rx->child(2);
    ZwHListItem* ty = child(2, 0);
    struct Case {
        std::vector<ZwHListItem*> items;
        int kind;
    };
    // A selection gets a kind when its rows agree on one. Mixed rows give SelectionNone, even for
    // close relatives such as a mapped with an unmapped body, or a term with the constant of the
    // same combination.
    const Case cases[] = {
        {{}, SelectionNone},
        {{&unmapped}, SelectionUnmappedBodies},
        {{body(1), &mapped}, SelectionMappedBodies},
        {{body(1), &unmapped}, SelectionNone},
        {{term, rx->child(1)}, SelectionTerms},
        {{constant}, SelectionConstants},
        {{tx, ty}, SelectionSimple},
        {{rx}, SelectionCombinations},
        {{tx, rx}, SelectionNone},
        {{term, constant}, SelectionNone},
    };
    for (const Case& c : cases) {
        ZtDArray<ListItem*> items;
        for (ZwHListItem* item : c.items)
            items.append(dynamic_cast<ListItem*>(item));
        EXPECT_EQ(MainWindow::classifySelection(items), c.kind) << c.items.size() << " items";
    }
}

TEST_F(MainWindowTest, ClassifySelectionAbortsOnAnUnknownItem) {
    StrangeItem strange;
    ZtDArray<ListItem*> items;
    items.append(&strange);
    // The call runs in a child process, so the abort does not end the test program. The leading ^
    // requires the message to come first on the error output.
    EXPECT_DEATH(MainWindow::classifySelection(items), "^Unknown list item type.\n");
}

TEST_F(MainWindowTest, EachKindGetsItsPanel) {
    MotifBodyItem unmapped(8, false, nullptr);
    ZwHListItem* rx = child(1, 1);
    struct Case {
        std::vector<ZwHListItem*> items;
        Log log;
    };
    // Each log starts with "hidePanels", so a selection with no panel of its own, empty or mixed,
    // leaves none showing. For two simple transforms the id offered is that of the first, 3 from
    // TX, though TY uses 9. With the view hidden, no view call appears.
    const Case cases[] = {
        {{}, {"hidePanels", "selectedItems"}},
        {{&unmapped}, {"hidePanels", "selectedItems", "unmapped (008) "}},
        {{body(1), body(2)}, {"hidePanels", "selectedItems", "bodyPanel multiple (001)  of 2"}},
        {{rx->child(1)}, {"hidePanels", "selectedItems", "termPanel single  SV Term: sv(9)*2"}},
        {{rx->child(2)}, {"hidePanels", "selectedItems", "constPanel single Constant: 0.5"}},
        {{rx}, {"hidePanels", "selectedItems", "combPanel single RX: sv(7)*1 + sv(9)*2 + 0.5"}},
        {{child(1, 0), child(2, 0)},
         {"hidePanels", "selectedItems", "single no", "simpleId 3", "simplePanel"}},
        {{body(1), &unmapped}, {"hidePanels", "selectedItems"}},
    };
    for (const Case& c : cases) {
        window.selection.count = 0;
        for (ZwHListItem* item : c.items)
            window.selection.append(dynamic_cast<ListItem*>(item));
        // Cleared for each case because the window is shared by them; otherwise the calls of
        // earlier cases would pile up in the comparison.
        window.log.clear();
        window.updatePanelForSelection();
        EXPECT_EQ(window.log, c.log);
    }
}

TEST_F(MainWindowTest, SimpleTransformWithTheViewShownSelectsItsBody) {
    window.viewShown = true;
    window.select({child(1, 0)});
    window.updatePanelForSelection();
    // A single simple row adds two view calls to the sequence, "viewBody" for the body that owns
    // the row and "viewSysVars" with the row's own id 3 as the selected one. Both come before the
    // panel is shown.
    EXPECT_EQ(window.log, (Log{"hidePanels", "selectedItems", "single yes", "simpleId 3",
                               "viewBody 1", "viewSysVars 3 7 9 select 3", "simplePanel"}));
}

TEST_F(MainWindowTest, SetMappingStoresACopyWithAnAbsolutePath) {
    ZaMapping mapping = mappingOf({fullBodyMap(6, {S(RZ, 2)})});
    // The relative path is joined to the current directory and then simplified: "/work/dofs" and
    // "sub/../walk.dof" give "/work/dofs/walk.dof".
    window.setMapping(mapping, "sub/../walk.dof");
    EXPECT_EQ(window.log, (Log{"setList", "title", "hidePanels"}));
    EXPECT_STREQ(window.dofPath.chars(), "/work/dofs/walk.dof");
    EXPECT_TRUE(window.savedMapping == mapping);
    EXPECT_TRUE(window.isListUnchanged(window.currentMapping()));

    // A null name stands for a document without a file, and must stay null instead of turning into
    // the current directory's path.
    window.setMapping(ZaMapping(), ZtStr());
    EXPECT_TRUE(window.dofPath.isNull());
    window.directory = "/elsewhere";
    window.log.clear();
    // Storing a document as the saved one leaves the tree alone, so no "setList" is logged. The
    // path is absolute already, so the changed directory must not affect it.
    window.setSavedMapping(mapping, "/abs/saved.dof");
    EXPECT_EQ(window.log, (Log{"title", "hidePanels"}));
    EXPECT_STREQ(window.dofPath.chars(), "/abs/saved.dof");
}

TEST_F(MainWindowTest, IsListUnchangedComparesBodyMapsOnly) {
    ZaMapping saved = window.savedMapping;
    struct Case {
        const char* what;
        std::function<void(ZaMapping&)> change;
        bool unchanged;
    };
    // The tree decides whether there are unsaved edits, so differences outside the body maps do
    // not count. The last case keeps the number of maps the same by swapping body 4 for body 8,
    // which a comparison of counts or transforms alone would miss.
    const Case cases[] = {
        {"nothing", [](ZaMapping&) {}, true},
        {"sysvar count and includes",
         [](ZaMapping& m) {
             m.numSysVars = 99;
             m.addInclude("other.dof", 0, 0);
         },
         true},
        {"one coefficient",
         [](ZaMapping& m) {
             m.bodyMap(1)->findByCode(RX)->combination().coefficients.items[0] = 3;
         },
         false},
        {"one body map more", [](ZaMapping& m) { m.addBodyMap(fullBodyMap(7, {})); }, false},
        {"another body with equal transforms",
         [](ZaMapping& m) {
             m.removeBodyMap(4);
             m.addBodyMap(fullBodyMap(8, {}));
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy, so that one change cannot hide or cause the result of
        // the next.
        ZaMapping live = saved;
        c.change(live);
        EXPECT_EQ(window.isListUnchanged(live), c.unchanged) << c.what;
    }
}

// A file that maps body 0 loaded without a word: the tree has no row for
// body 0 and no export carries its map, while the stored document kept
// it, so Exit asked about changes nobody made. The map is left out of the
// stored document as well, and a warning names it; a negative id is still
// refused by the reader, the document before it kept.
TEST_F(MainWindowTest, ABodyMapOfBodyZeroIsNamedAndLeftOut_ExitAskedWithoutAnEdit) {
    vtest::TempDir dir;
    // Body maps as (body id, sysvar of its TX); the count the reader finds.
    auto dofText = [](const std::vector<std::pair<int, int>>& maps) {
        // The count written is the highest sysvar of the maps, body 0's included: with TX on 1, 9
        // and 2 the file says 9, although 9 is used by the map that is left out.
        int count = 0;
        for (const auto& m : maps)
            count = std::max(count, m.second);
        std::string text = "Zelk Graphic Mapping File\nv1.0\n" + std::to_string(count) + "\n" +
                           std::to_string(maps.size());
        // A map takes eight lines: the id, a line of six numbers, the sysvar of TX, and five zeros
        // for the kinds left undriven.
        for (const auto& m : maps)
            text += "\n" + std::to_string(m.first) + "\n1 2 3 6 5 4\n" + std::to_string(m.second) +
                    "\n0\n0\n0\n0\n0";
        return text + "\n";
    };
    const ZaMapping start = window.savedMapping;
    const Lines before = treeLines(window.tree);
    const std::string leftOut =
        "W Body map 0 of file '" + dir.file("case.dof") +
        "' left out: body 0 is the model's reference system, which no body map moves.";
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> maps;
        bool opens;
        Lines rows;
        std::vector<std::string> messages;  // oldest first, W or E before the text
    };
    const Case cases[] = {
        {"body 0 alone", {{0, 9}}, true, {}, {leftOut}},
        {"body 0 among others",
         {{3, 1}, {0, 9}, {5, 2}},
         true,
         {"(003)  +", "  TX: 1", "(005)  +", "  TX: 2"},
         {leftOut}},
        {"no body 0", {{3, 1}}, true, {"(003)  +", "  TX: 1"}, {}},
        {"a negative id",
         {{3, 1}, {-1, 2}},
         false,
         before,
         {"E Invalid body id -1: body ids cannot be negative.",
          "E Unable to read Body Map.  Last successfully read body map was for body 3.",
          "E At line 20.", "E Unable to read file.",
          "E Unable to read file '" + dir.file("case.dof") + "'."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same document. The refused file needs this, since its
        // expected rows are those of the start document and not those of the case before it.
        window.setMapping(start, ZtStr());
        vtest::writeFile(dir.file("case.dof"), dofText(c.maps));
        ZtGlobalErrorState.clear();
        EXPECT_EQ(window.openDofFile(dir.file("case.dof").c_str(), ZtGlobalErrorState), c.opens);
        std::vector<std::string> messages;
        // The list runs from the newest message to older ones; inserting at the front turns it
        // into the oldest-first order of the expected messages.
        for (const ZtErrorMessage* m = ZtGlobalErrorState.message(); m; m = m->next())
            messages.insert(messages.begin(),
                            std::string(m->isError() ? "E " : "W ") + m->text().chars());
        ZtGlobalErrorState.clear();
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(treeLines(window.tree), c.rows);
        // Right after opening, or after a refusal, the tree must match the stored document, both
        // in its body maps and in the sysvar count below. The count is checked on its own because
        // isListUnchanged() ignores it.
        EXPECT_TRUE(window.isListUnchanged(window.currentMapping()));
        EXPECT_EQ(window.savedMapping.bodyMap(0), nullptr);
        EXPECT_EQ(window.savedMapping.numSysVars, window.currentMapping().numSysVars);
    }
}

TEST_F(MainWindowTest, OnlyUnmappedBodiesAreUnchangedAgainstAnEmptyDocument) {
    // The model's four bodies get rows of their own, and those rows survive an empty document.
    // They must not count as edits, or a model loaded without a DOF file would look changed at
    // once.
    setFlatModel(window.tree, 4);
    window.setMapping(ZaMapping(), ZtStr());
    EXPECT_EQ(window.tree.list.root()->childCount(), 4);
    EXPECT_EQ(window.currentMapping().numBodyMaps(), 0);
    EXPECT_TRUE(window.isListUnchanged(window.currentMapping()));
}

TEST_F(MainWindowTest, RenumberMakesTheIdsConsecutive) {
    window.viewShown = true;
    window.answer = false;
    window.askRenumberSysVarIds();
    EXPECT_EQ(window.log, (Log{"ask Renumber all SysVar Ids?"}));
    EXPECT_EQ(window.sysVarIdsInTree(), (std::vector<int>{3, 7, 9}));

    window.answer = true;
    window.log.clear();
    window.askRenumberSysVarIds();
    // The view's document is prepared before the tree is renumbered, since preparing it can fail
    // and must then leave the tree alone. It already carries the new ids, hence "3 sysvars", and
    // is handed over once the tree has changed. The panel is refreshed last, as its ids may be out
    // of date.
    EXPECT_EQ(window.log, (Log{"ask Renumber all SysVar Ids?", "view 3 maps 3 sysvars",
                               "renumberTable", "takeView", "hidePanels", "selectedItems"}));
    // Ids are packed in ascending order: 3 becomes 1, 7 becomes 2 and 9 becomes 3. Body 2's TY,
    // which used 9, follows.
    EXPECT_EQ(window.sysVarIdsInTree(), (std::vector<int>{1, 2, 3}));
    EXPECT_STREQ(child(2, 0)->label().chars(), "TY: 3");

    // Ids that are 1, 2, 3 already: only the view is refreshed.
    window.log.clear();
    // Called directly, so no question is logged. The missing "renumberTable" shows that the tree
    // is not touched when no id would change.
    window.renumberSysVarIds();
    EXPECT_EQ(window.log,
              (Log{"view 3 maps 3 sysvars", "takeView", "hidePanels", "selectedItems"}));

    // A hidden view is handed nothing; it takes the document when shown.
    window.viewShown = false;
    window.log.clear();
    window.renumberSysVarIds();
    EXPECT_EQ(window.log, (Log{"hidePanels", "selectedItems"}));
}

TEST_F(MainWindowTest, RenumberLeavesIdsBelowOneAndNeverMergesIds) {
    window.setMapping(mappingOf({fullBodyMap(1, {C(RX, {{0, 1}, {-2, 1}, {2, 1}, {5, 1}})}),
                                 fullBodyMap(2, {S(TX, 1), S(TY, 3)})}),
                      ZtStr());
    window.renumberSysVarIds();
    // Of the ids from 1 up, 1, 2 and 3 keep their numbers and 5 moves down to 4, the next free
    // one. 0 and -2 stay as they are, and the terms keep their order within the combination.
    EXPECT_STREQ(child(1, 0)->label().chars(), "RX: sv(0)*1 + sv(-2)*1 + sv(2)*1 + sv(4)*1");
    EXPECT_STREQ(child(2, 0)->label().chars(), "TX: 1");
    EXPECT_STREQ(child(2, 1)->label().chars(), "TY: 3");
    EXPECT_EQ(window.sysVarIdsInTree(), (std::vector<int>{-2, 0, 1, 2, 3, 4}));
}

// A document using the largest id a file holds: the table of new ids was
// grown an id at a time, copied at every step under the sanitizers, and
// the renumbering took minutes.
TEST_F(MainWindowTest, RenumberTakesTheLargestIdAFileHolds_ItsTableGrewAnIdAtATime) {
    // The ids in use are 3, the largest less one, and the largest, which become 1, 2 and 3. Few
    // ids over a huge range make the cost depend on the table's size and not on the document's.
    window.setMapping(mappingOf({fullBodyMap(1, {S(TX, ZaMaxSysVarId), S(TY, 3)}),
                                 fullBodyMap(2, {C(RX, {{ZaMaxSysVarId - 1, 1}, {3, 1}})})}),
                      ZtStr());
    window.renumberSysVarIds();
    EXPECT_STREQ(child(1, 0)->label().chars(), "TX: 3");
    EXPECT_STREQ(child(1, 1)->label().chars(), "TY: 1");
    EXPECT_STREQ(child(2, 0)->label().chars(), "RX: sv(2)*1 + sv(1)*1");
}

TEST_F(MainWindowTest, ViewToggleShowsAndHidesTheView) {
    window.viewShown = true;
    window.viewToggleChanged();
    // Preparing the document comes before "showView", so a failure there leaves the view hidden.
    // Only after the view is shown and active does it take the document; selection and highlight
    // are then reset and the panel refreshed.
    EXPECT_EQ(window.log,
              (Log{"view 3 maps 9 sysvars", "showView", "viewActive yes", "takeView",
                   "clearViewSelection", "resetHighlight", "hidePanels", "selectedItems"}));
    window.viewShown = false;
    window.log.clear();
    window.viewToggleChanged();
    // Hiding needs no document and leaves the panels alone, so there is nothing here that could be
    // refused.
    EXPECT_EQ(window.log, (Log{"hideView", "viewActive no"}));
}

// Memory refused for what a command makes before it changes anything (the
// document a shown view takes, the items of a selection of many rows)
// ended the editor. The command ends there instead, the refusal naming it
// is shown, and the window is as it was: the view not shown, no id
// renumbered, no panel.
TEST_F(MainWindowTest, ACommandRefusedForMemoryChangesNothing_ItEndedTheEditor) {
    window.refuseMemory = true;
    window.viewShown = true;
    const struct {
        const char* command;
        std::function<void()> run;
        Log log;
    } cases[] = {
        {"View > 3D", [&] { EXPECT_FALSE(window.viewToggleChanged()); }, {"showErrors"}},
        {"Tools > Renumber SysVar Ids",
         [&] { window.askRenumberSysVarIds(); },
         {"ask Renumber all SysVar Ids?", "showErrors"}},
        {"selecting rows",
         [&] { window.updatePanelForSelection(); },
         {"hidePanels", "selectedItems", "showErrors"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        window.log.clear();
        c.run();
        EXPECT_EQ(window.log, c.log);
        // rfind() with position 0 can match at the start alone, so this tests for a prefix. The
        // text after the colon is left open.
        EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState)
                      .rfind(std::string("Memory ran out for ") + c.command + ": ", 0),
                  0u)
            << vtest::newestMessage(ZtGlobalErrorState);
        // The error state is global: without this, messages would carry over into the next case
        // and into later tests.
        ZtGlobalErrorState.clear();
        EXPECT_EQ(window.sysVarIdsInTree(), (std::vector<int>{3, 7, 9}));
    }
}

TEST_F(MainWindowTest, SetModelBodiesKeepsCopiesAndTheAbsolutePath) {
    ZtDArray<ZaBodyObj*> bodies = bodiesOf({{0, -1, "root"}, {1, 0, "hips"}});
    EXPECT_TRUE(window.setModelBodies(bodies, "model.mdl"));
    // The originals are freed before the window's bodies are looked at, so a window that had kept
    // the caller's pointers would be reading freed memory below.
    freeBodies(bodies);
    ASSERT_EQ(window.modelBodies.bodies.count, 2);
    EXPECT_STREQ(window.modelBodies.bodies.items[1]->name().chars(), "hips");
    EXPECT_STREQ(window.modelPath.chars(), "/work/dofs/model.mdl");
}

}  // namespace
