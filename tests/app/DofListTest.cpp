// The DOF tree without its widgets: building it flat and nested from a
// document, exporting it back, adding and removing body maps, the lists of
// unused and foreign bodies, renumbering sysvar ids, and the record of the
// bodies each operation changed. The list's rows
// are data until it is created, so the tree is checked through its items
// and its row count.
#include "tests/app/DofTestSupport.h"
#include "tests/support/ErrorStateSupport.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaUnlockedTransform.h"

#include <algorithm>
#include <functional>

namespace {

using namespace doftest;
using vtest::newestMessage;
using Lines = std::vector<std::string>;

// The bodies of a record as ids, ascending.
std::vector<int> idsOf(const std::vector<MotifBodyItem*>& bodies) {
    std::vector<int> ids;
    for (const MotifBodyItem* body : bodies)
        ids.push_back(body->bodyId);
    // Callers compare the result with literal lists, so the order in which an operation happened
    // to record its bodies must not count.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Each test starts with an empty error state and ends with the row check, so a test that only
// compares labels still fails when its operation left rows and items out of step.
class DofListTest : public ::testing::Test {
protected:
    void SetUp() override { ZtGlobalErrorState.clear(); }
    void TearDown() override {
        // The check runs on whatever the test left in the tree, including an emptied or never
        // filled one, where both counts are zero.
        expectRowsInPreOrder(tree);
        ZtGlobalErrorState.clear();
    }
    // Every item has exactly one row, in pre-order.
    static void expectRowsInPreOrder(DofList& t) {
        EXPECT_TRUE(t.list.checkTree());
        std::vector<ZwHListItem*> items;
        // The walk starts at the root itself, which has no row of its own and is therefore left
        // out of the expected items.
        t.list.root()->walkSubtree([&](ZwHListItem* item) {
            if (item != t.list.root())
                items.push_back(item);
            return ZtWalkStep::Into;
        });
        // A wrong count ends the helper here, so the loop below never asks for a row past the end
        // of the list.
        ASSERT_EQ(t.list.rowCount(), static_cast<int>(items.size()));
        for (size_t row = 0; row < items.size(); ++row)
            EXPECT_EQ(t.list.itemOfRow(static_cast<int>(row)), items[row]) << "row " << row;
    }
    // Goes through a fresh mapping each time, so nothing from an earlier export can make a later
    // comparison pass.
    ZaMapping exported() {
        ZaMapping out;
        tree.exportMapping(out);
        return out;
    }
    // The skeleton: 1 and 4 under the root, 2 and 3 under 1.
    void setNestedModel() {
        ZtDArray<ZaBodyObj*> bodies = bodiesOf(
            {{0, -1, "root"}, {1, 0, "hips"}, {2, 1, "left"}, {3, 1, "right"}, {4, 0, "head"}});
        // The bodies are deleted right after this call, so the names and parents that later
        // operations use must come from what the tree took over during it.
        ASSERT_TRUE(tree.setModelBodies(bodies));
        freeBodies(bodies);
    }

    DofList tree;
};

TEST_F(DofListTest, FlatBuildWithoutModelShowsTheMappedBodiesOnly) {
    // The maps go in as 7, 3 and come out as rows 3, 7, which shows the sorting. Both maps were
    // filled with all the undriven kinds, yet only TX, RY and RX get a row: a simple transform
    // with sysvar id 0 is not shown.
    tree.setMapping(mappingOf({fullBodyMap(7, {S(RX, 2)}),
                               fullBodyMap(3, {S(TX, 5), C(RY, {{3, 1}, {4, -0.5f}}, 0.25f)})}));
    EXPECT_EQ(treeLines(tree), (Lines{"(003)  +", "  TX: 5", "  RY: sv(3)*1 + sv(4)*-0.5 + 0.25",
                                      "     SV Term: sv(3)*1", "     SV Term: sv(4)*-0.5",
                                      "    Constant: 0.25", "(007)  +", "  RX: 2"}));
}

TEST_F(DofListTest, FlatBuildWithModelListsEveryIdUpToTheHighest) {
    setFlatModel(tree, 9);
    // The model ends at 9 and the highest mapped id is 12, so the flat list runs from 1 to 12. Ids
    // 10 and 11 are neither in the model nor mapped but still get an unmapped row, with no name
    // between the brackets and the mark.
    tree.setMapping(mappingOf({fullBodyMap(2, {S(TZ, 1)}), fullBodyMap(12, {S(TX, 2)})}));
    tree.refreshBodyNames();
    EXPECT_EQ(treeLines(tree),
              (Lines{"(001) b1 -", "(002) b2 +", "  TZ: 1", "(003) b3 -", "(004) b4 -",
                     "(005) b5 -", "(006) b6 -", "(007) b7 -", "(008) b8 -", "(009) b9 -",
                     "(010)  -", "(011)  -", "(012)  +", "  TX: 2"}));
}

TEST_F(DofListTest, BodyZeroNeverShowsAndIsDroppedByTheExport) {
    // Body 0 is driven by sysvar 9 and body 1 by sysvar 1. The exported count of 1 therefore
    // proves that the count is taken from the bodies that are exported; with body 0 included it
    // would be 9.
    ZaMapping mapping = mappingOf({fullBodyMap(0, {S(TX, 9)}), fullBodyMap(1, {S(TX, 1)})});
    tree.setMapping(mapping);
    EXPECT_EQ(treeLines(tree), (Lines{"(001)  +", "  TX: 1"}));
    ZaMapping out = exported();
    EXPECT_EQ(out.numBodyMaps(), 1);
    EXPECT_EQ(out.bodyMap(0), nullptr);
    EXPECT_EQ(out.numSysVars, 1);

    setNestedModel();
    // The layout is chosen before the mapping goes in, and this second setMapping runs over a tree
    // that already holds the flat build. Body 0 is the skeleton's root here, and still gets no
    // item.
    tree.nested = true;
    tree.setMapping(mapping);
    EXPECT_EQ(tree.findBodyItem(0), nullptr);
}

TEST_F(DofListTest, NestedBuildFollowsTheModelAndPlacesForeignBodiesAloneAfterIt) {
    setNestedModel();
    tree.nested = true;
    // The ids are given out of order on purpose. Bodies 2 and 4 land where the skeleton puts them,
    // with 2 under body 1 although body 1 has no map. Bodies 6 and 9 are not in the model and
    // follow at top level in id order; 6 is mapped with no driven transform, so it shows "+" and
    // no rows.
    tree.setMapping(mappingOf({fullBodyMap(9, {S(TX, 3)}), fullBodyMap(2, {S(RZ, 1)}),
                               fullBodyMap(4, {S(TY, 2)}), fullBodyMap(6, {})}));
    tree.refreshBodyNames();
    EXPECT_EQ(treeLines(tree),
              (Lines{"(001) hips -", "  (002) left +", "    RZ: 1", "  (003) right -",
                     "(004) head +", "  TY: 2", "(006)  +", "(009)  +", "  TX: 3"}));
}

TEST_F(DofListTest, ExportFillsTheInactiveKindsAndNormalises) {
    // This uses bodyMap, not fullBodyMap, so the tree receives TX alone and the other five kinds
    // in the result can only come from the export.
    tree.setMapping(mappingOf({bodyMap(5, {S(TX, 5)})}));
    ZaMapping out = exported();
    ASSERT_NE(out.bodyMap(5), nullptr);
    EXPECT_EQ(transformsOf(*out.bodyMap(5)), "TX:5 TY:0 TZ:0 RZ:0 RY:0 RX:0");

    tree.clear();
    // Order matters here: RX was given before TY and stays before it, TX is put in front, and the
    // remaining kinds follow as TZ, RZ, RY. The RZ given with id 0 has no item in the tree and
    // comes back as one of the filled kinds.
    tree.setMapping(mappingOf({bodyMap(5, {S(RX, 4), C(TY, {{1, 2}}), S(RZ, 0)})}));
    EXPECT_EQ(transformsOf(*exported().bodyMap(5)), "TX:0 RX:4 TY:c TZ:0 RZ:0 RY:0");
}

TEST_F(DofListTest, ExportGivesBackWhatWasBuiltWithTheCountRecounted) {
    ZaMapping mapping =
        mappingOf({fullBodyMap(3, {S(TX, 5), C(RY, {{3, 1}, {8, -0.5f}}, 0.25f)}),
                   fullBodyMap(7, {S(RZ, 2), S(RY, 1), S(RX, 4)}), fullBodyMap(9, {})});
    // The highest id in use is 8, in the RY combination, so 40 is deliberately wrong. The
    // comparison below holds although the counts are 40 and 8, which means equality of mappings
    // says nothing about the count; that is why it is checked separately.
    mapping.numSysVars = 40;
    tree.setMapping(mapping);
    ZaMapping out = exported();
    EXPECT_TRUE(out == mapping);
    EXPECT_EQ(out.numSysVars, 8);
}

TEST_F(DofListTest, NestedExportPutsChildrenBeforeParentsAndSkipsUnmappedBodies) {
    setNestedModel();
    tree.nested = true;
    // The input order 1, 3, 2, 4 matches neither the tree nor the result. The export walks the
    // skeleton with children first: 2 and 3, then their parent 1, then 4.
    tree.setMapping(mappingOf({fullBodyMap(1, {S(TX, 1)}), fullBodyMap(3, {S(TX, 3)}),
                               fullBodyMap(2, {S(TX, 2)}), fullBodyMap(4, {S(TX, 4)})}));
    ZaMapping out = exported();
    ZtDArray<int> ids;
    out.bodyIds(ids);
    EXPECT_EQ(std::vector<int>(ids.items, ids.items + ids.count), (std::vector<int>{2, 3, 1, 4}));

    // Body 1 stays in the tree as an unmapped parent. It drops out of the export, while its mapped
    // children must still be reached through it.
    tree.removeBody(1, false);
    out = exported();
    // The array still holds four ids from the first call, and the three expected ones show that
    // bodyIds replaces the contents and does not append.
    out.bodyIds(ids);
    EXPECT_EQ(std::vector<int>(ids.items, ids.items + ids.count), (std::vector<int>{2, 3, 4}));
}

TEST_F(DofListTest, AddBodyMapKeepsTheTopLevelSorted) {
    tree.setMapping(mappingOf({fullBodyMap(2, {S(TX, 1)}), fullBodyMap(20, {S(TX, 2)})}));
    // The three additions cover the places a new item can take: 12 goes between 2 and 20, 25 after
    // the last, and 1 before the first.
    ASSERT_NE(tree.addBodyMap(12), nullptr);
    ASSERT_NE(tree.addBodyMap(25), nullptr);
    ASSERT_NE(tree.addBodyMap(1), nullptr);
    EXPECT_EQ(treeLines(tree), (Lines{"(001)  +", "(002)  +", "  TX: 1", "(012)  +", "(020)  +",
                                      "  TX: 2", "(025)  +"}));
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    ZaMapping out = exported();
    // Body 12 never got a transform, yet it is mapped, so the export must hold it with all six
    // kinds at sysvar 0.
    ASSERT_NE(out.bodyMap(12), nullptr);
    EXPECT_EQ(transformsOf(*out.bodyMap(12)), "TX:0 TY:0 TZ:0 RZ:0 RY:0 RX:0");
}

TEST_F(DofListTest, AddBodyMapTurnsAnUnmappedItemGreenAndNamesNewModelBodies) {
    setFlatModel(tree, 3);
    tree.setMapping(mappingOf({fullBodyMap(2, {S(TX, 1)})}));
    tree.refreshBodyNames();
    // The pointer is taken before the call to prove that the existing item is reused. A second
    // item for the same id would give the same label but another address.
    MotifBodyItem* unmapped = tree.findBodyItem(3);
    EXPECT_EQ(tree.addBodyMap(3), unmapped);
    EXPECT_TRUE(unmapped->mapped);
    EXPECT_EQ(treeLines(tree), (Lines{"(001) b1 -", "(002) b2 +", "  TX: 1", "(003) b3 +"}));
}

TEST_F(DofListTest, AddBodyMapRefusesAMappedBody) {
    setNestedModel();
    tree.nested = true;
    tree.setMapping(mappingOf({fullBodyMap(3, {S(TX, 1)})}));
    // The refusal shows in two ways that callers can rely on: a null result and an error in the
    // global state. The item that was there is left alone.
    EXPECT_EQ(tree.addBodyMap(3), nullptr);
    EXPECT_EQ(newestMessage(ZtGlobalErrorState), "Body ID already exists");
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    // A nested unmapped body is found where it is, not added again.
    ZtGlobalErrorState.clear();
    MotifBodyItem* item = tree.addBodyMap(2);
    ASSERT_NE(item, nullptr);
    // Body 2 was listed unmapped under body 1, so a search of the top level alone would miss it
    // and append a duplicate there.
    EXPECT_EQ(item->parent(), tree.findBodyItem(1));
}

TEST_F(DofListTest, AddBodyMapSucceedsWhenTheErrorStateAlreadyHoldsAnError) {
    setNestedModel();
    tree.nested = true;
    tree.setMapping(ZaMapping());
    // The call must judge its own success and not ask the global state whether any error is
    // present, since this one was there before it started.
    ZtError("an earlier failure");
    // Body 4 has an unmapped item already and body 7 further down has none, so both ways of
    // succeeding, marking and creating, are tried with the old error still present.
    MotifBodyItem* item = tree.addBodyMap(4);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->mapped);
    EXPECT_NE(tree.addBodyMap(7), nullptr);
    EXPECT_EQ(newestMessage(ZtGlobalErrorState), "an earlier failure");
}

TEST_F(DofListTest, RemoveBodyKeepsModelBodiesListedAndDropsOthers) {
    setNestedModel();
    tree.nested = true;
    // Sysvar ids and body ids are separate numbers: the RX of body 1 uses sv(2), and that term
    // must survive the removal of body 2 below.
    tree.setMapping(mappingOf({fullBodyMap(1, {S(TX, 1), C(RX, {{2, 1}})}),
                               fullBodyMap(2, {S(TX, 2)}), fullBodyMap(3, {S(TX, 3)}),
                               fullBodyMap(4, {S(TX, 4)}), fullBodyMap(8, {S(TX, 8)})}));
    tree.refreshBodyNames();
    // Body 8 is not in the model, so its item goes completely. Body 2 is, so it loses its
    // transforms and stays as an unmapped row.
    tree.removeBody(8, false);
    tree.removeBody(2, false);
    EXPECT_EQ(treeLines(tree), (Lines{"(001) hips +", "  TX: 1", "  RX: sv(2)*1",
                                      "     SV Term: sv(2)*1", "    Constant: 0", "  (002) left -",
                                      "  (003) right +", "    TX: 3", "(004) head +", "  TX: 4"}));
    // Body 2 is already unmapped by now and body 3 still has its map. Removing with descendants
    // has to cope with both and leave the sibling 4 as it is.
    tree.removeBody(1, true);
    EXPECT_EQ(treeLines(tree), (Lines{"(001) hips -", "  (002) left -", "  (003) right -",
                                      "(004) head +", "  TX: 4"}));
    tree.removeBody(77, true);  // no such body: nothing happens
}

TEST_F(DofListTest, RemoveWithDescendantsFollowsTheModelInAFlatTree) {
    setNestedModel();
    tree.setMapping(mappingOf(
        {fullBodyMap(1, {S(TX, 1)}), fullBodyMap(3, {S(TX, 3)}), fullBodyMap(4, {S(TX, 4)})}));
    // In a flat tree bodies 1 and 3 are siblings, so the items cannot tell that 3 descends from 1.
    // Only the model's parent ids can, and body 2 between them has no map to remove.
    tree.removeBody(1, true);
    ZaMapping out = exported();
    ZtDArray<int> ids;
    out.bodyIds(ids);
    EXPECT_EQ(std::vector<int>(ids.items, ids.items + ids.count), (std::vector<int>{4}));
}

// Many bodies removed at once leave the rows, the document, the
// selection and the record of changes that removing each in turn leaves,
// flat and nested: model bodies stay listed unmapped, foreign ones go, an
// id without an item or given twice changes nothing more, and with
// descendants the model's children go too.
TEST_F(DofListTest, BodiesRemovedAtOnceLeaveWhatRemovingEachLeaves) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        bool withDescendants, mappedOnly;
        Lines nested;  // the rows left in the nested tree
    };
    // In the first case the second 2 meets a body that is already unmapped, and 77 meets none. In
    // the second, 3 is unmapped by itself before 1 takes it again as a descendant. In the third, 5
    // is a model body without a map and is passed over. The last has no rows to compare with, only
    // the two trees with each other.
    const Case cases[] = {
        {"model and foreign bodies, one absent, one twice",
         {8, 2, 77, 2, 9, 4},
         false,
         false,
         {"(001) hips +", "  TX: 1", "  RX: sv(2)*1", "     SV Term: sv(2)*1", "    Constant: 0",
          "  (002) left -", "  (003) right +", "(004) head -", "(005) tail -", "(007)  +",
          "  TX: 7"}},
        {"with descendants, a child before its parent",
         {3, 1, 7},
         true,
         false,
         {"(001) hips -", "  (002) left -", "  (003) right -", "(004) head +", "  TX: 4",
          "(005) tail -", "(008)  +", "(009)  +", "  TY: 9", "  RZ: sv(9)*2",
          "     SV Term: sv(9)*2", "    Constant: 0"}},
        {"mapped only passes the unmapped over",
         {3, 5, 8, 2},
         false,
         true,
         {"(001) hips +", "  TX: 1", "  RX: sv(2)*1", "     SV Term: sv(2)*1", "    Constant: 0",
          "  (002) left -", "  (003) right -", "(004) head +", "  TX: 4", "(005) tail -",
          "(007)  +", "  TX: 7", "(009)  +", "  TY: 9", "  RZ: sv(9)*2", "     SV Term: sv(9)*2",
          "    Constant: 0"}},
        {"none", {}, false, false, {}},
    };
    // Bodies 7, 8 and 9 are foreign to the skeleton and 5 is in it without a map. Bodies 3 and 8
    // are mapped but have no rows below them, while 9 has a combination, so a removal has to take
    // rows from more than one level.
    const ZaMapping mapping =
        mappingOf({fullBodyMap(1, {S(TX, 1), C(RX, {{2, 1}})}), fullBodyMap(2, {S(TX, 2)}),
                   fullBodyMap(3, {}), fullBodyMap(4, {S(TX, 4)}), fullBodyMap(7, {S(TX, 7)}),
                   fullBodyMap(8, {}), fullBodyMap(9, {S(TY, 9), C(RZ, {{9, 2}})})});
    for (const bool nested : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (nested ? ", nested" : ", flat"));
            // Both trees go through exactly the same preparation. The one that removes bodies
            // singly is the reference for the other.
            DofList atOnce, inTurn;
            for (DofList* t : {&atOnce, &inTurn}) {
                ZtDArray<ZaBodyObj*> bodies = bodiesOf({{0, -1, "root"},
                                                        {1, 0, "hips"},
                                                        {2, 1, "left"},
                                                        {3, 1, "right"},
                                                        {4, 0, "head"},
                                                        {5, 0, "tail"}});
                ASSERT_TRUE(t->setModelBodies(bodies));
                freeBodies(bodies);
                t->nested = nested;
                t->list.setSelectionPolicy(2);
                t->setMapping(mapping);
                t->refreshBodyNames();
                // The build itself recorded a change of everything. Taking it here leaves a record
                // that holds the removals alone; otherwise both records would match without
                // showing anything.
                t->takeChanges();
                // Rows of both kinds selected: bodies that stay, bodies
                // that go, and transforms of each.
                for (int id : {1, 3, 8, 9})
                    t->list.selectItem(t->findBodyItem(id), false);
                t->list.selectItem(t->findBodyItem(9)->child(0), false);
                t->list.selectItem(t->findBodyItem(4)->child(0), false);
            }
            for (int id : c.ids) {
                // The item is looked up again for every id, because the removal before may have
                // deleted it: with 2 given twice, or a foreign id, a pointer kept from earlier
                // could be stale.
                const MotifBodyItem* item = inTurn.findBodyItem(id);
                if (!c.mappedOnly || (item && item->mapped))
                    inTurn.removeBody(id, c.withDescendants);
            }
            atOnce.removeBodies(c.ids, c.withDescendants, c.mappedOnly);
            // The written rows describe the nested layout, and the empty list marks the case
            // without any, so flat trees and that case rely on the comparison below.
            if (nested && !c.nested.empty()) {
                EXPECT_EQ(treeLines(atOnce), c.nested);
            }
            EXPECT_EQ(treeLines(atOnce), treeLines(inTurn));
            expectRowsInPreOrder(atOnce);
            ZaMapping a, b;
            atOnce.exportMapping(a);
            inTurn.exportMapping(b);
            EXPECT_TRUE(a == b);
            std::vector<std::string> selectedAtOnce, selectedInTurn;
            for (DofList* t : {&atOnce, &inTurn}) {
                ZtDArray<ZwHListItem*> selected = t->list.selectedItems();
                // The two trees own different items, so the selections are compared by label and
                // in the order the list returns them.
                for (int i = 0; i < selected.count; ++i)
                    (t == &atOnce ? selectedAtOnce : selectedInTurn)
                        .push_back(selected.items[i]->label().chars());
            }
            EXPECT_EQ(selectedAtOnce, selectedInTurn);
            const DofList::Changes changesAtOnce = atOnce.takeChanges();
            const DofList::Changes changesInTurn = inTurn.takeChanges();
            // Item addresses differ between the trees, so the bodies are compared as ids. The gone
            // ids are plain numbers and must agree in order and number too.
            EXPECT_EQ(idsOf(changesAtOnce.bodies), idsOf(changesInTurn.bodies));
            EXPECT_EQ(changesAtOnce.goneIds, changesInTurn.goneIds);
        }
    }
}

TEST_F(DofListTest, UnusedAndForeignBodyLists) {
    setNestedModel();
    tree.nested = true;
    // Bodies 1, 2 and 7 are mapped without a driven transform, 3 and 8 have one, and 4 is not
    // mapped at all. An unmapped body does not count as unused, so 4 must not appear.
    tree.setMapping(mappingOf({fullBodyMap(1, {}), fullBodyMap(2, {}), fullBodyMap(3, {S(TX, 3)}),
                               fullBodyMap(7, {}), fullBodyMap(8, {S(TY, 1)})}));
    ZtDArray<MotifBodyItem*> unused;
    tree.unusedBodyItems(unused);
    std::vector<int> ids;
    for (int i = 0; i < unused.count; ++i)
        ids.push_back(unused.items[i]->bodyId);
    // Body 1's only children are body items; 2 comes before its parent.
    EXPECT_EQ(ids, (std::vector<int>{2, 1, 7}));

    ZtDArray<MotifBodyItem*> foreign;
    // Being foreign does not depend on use: 7 has no transforms and 8 has one, and both are
    // listed.
    tree.bodyItemsNotInModel(foreign);
    ids.clear();
    for (int i = 0; i < foreign.count; ++i)
        ids.push_back(foreign.items[i]->bodyId);
    EXPECT_EQ(ids, (std::vector<int>{7, 8}));

    ZtDArray<MotifBodyItem*> under;
    // With a start item the search covers that item and what is below it, giving 2 and 1. Body 7
    // is unused as well but lies outside.
    tree.unusedBodyItems(under, tree.findBodyItem(1));
    EXPECT_EQ(under.count, 2);
}

TEST_F(DofListTest, RenumberOneIdChangesEveryUseAndNothingElse) {
    // Sysvar 4 occurs once in a simple transform and once as a term, so both kinds of use are
    // covered. The ids 0 and -2 must come through untouched.
    tree.setMapping(mappingOf({fullBodyMap(1, {S(TX, 4), C(RX, {{4, 1}, {0, 2}, {-2, 1}}, 0)}),
                               fullBodyMap(2, {S(TY, 9), S(TZ, -2)})}));
    // The new id 9 is already used by body 2. The renumbering does not object, and afterwards
    // three transforms refer to sysvar 9.
    tree.renumberSysVar(4, 9);
    // Renumbering an id to itself must leave the tree as it is, as must an id that nothing uses;
    // this call is both.
    tree.renumberSysVar(3, 3);
    EXPECT_EQ(treeLines(tree),
              (Lines{"(001)  +", "  TX: 9", "  RX: sv(9)*1 + sv(0)*2 + sv(-2)*1",
                     "     SV Term: sv(9)*1", "     SV Term: sv(0)*2", "     SV Term: sv(-2)*1",
                     "    Constant: 0", "(002)  +", "  TY: 9", "  TZ: -2"}));
}

TEST_F(DofListTest, RenumberByTableMovesEveryIdInOnePass) {
    tree.setMapping(mappingOf({fullBodyMap(1, {S(TX, 3), C(RX, {{7, 1}, {0, 2}, {-2, 1}}, 0)}),
                               fullBodyMap(2, {S(TY, 7), S(TZ, 9)})}));
    // 3 -> 1, 7 -> 2, 9 -> 3 at once: 3 never meets the old 3.
    ZtDArray<int> table;
    // The table starts as the identity, with the new number for an id held at index id - 1. Ids
    // without a change keep their own number.
    for (int id = 1; id <= 9; ++id)
        table.append(id);
    // Index 2 belongs to sysvar 3, index 6 to 7 and index 8 to 9. Changing ids one at a time, with
    // 9 -> 3 before 3 -> 1, would turn TZ into 1 instead of 3. The ids 0 and -2 have no slot in
    // the table and stay.
    table.items[2] = 1;
    table.items[6] = 2;
    table.items[8] = 3;
    tree.renumberSysVars(table);
    EXPECT_EQ(treeLines(tree),
              (Lines{"(001)  +", "  TX: 1", "  RX: sv(2)*1 + sv(0)*2 + sv(-2)*1",
                     "     SV Term: sv(2)*1", "     SV Term: sv(0)*2", "     SV Term: sv(-2)*1",
                     "    Constant: 0", "(002)  +", "  TY: 2", "  TZ: 3"}));
}

TEST_F(DofListTest, ReplaceTransformItemKeepsThePlace) {
    tree.setMapping(mappingOf({fullBodyMap(1, {S(TX, 1), S(TY, 2), S(TZ, 3)})}));
    MotifBodyItem* body = tree.findBodyItem(1);
    auto* ty = DofItemOf(body->child(1));
    ZtDArray<int> ids;
    ids.append(2);
    ZtDArray<float> coefficients;
    coefficients.append(1);
    // The first argument is an axis counted from 0, so 1 is Y and the row reads TY. The codes of
    // the test support count differently: there TY is 2.
    ZaCombTranslation comb(1, coefficients, ids, 0);
    // The returned item takes over from the old one, so later steps go through the returned
    // pointer and not through ty.
    MotifBaseItem* replacement = tree.replaceTransformItem(ty, comb);
    EXPECT_EQ(replacement->index(), 1);
    EXPECT_EQ(treeLines(tree), (Lines{"(001)  +", "  TX: 1", "  TY: sv(2)*1",
                                      "     SV Term: sv(2)*1", "    Constant: 0", "  TZ: 3"}));
    ZaTranslation back(1, 2);
    // Going back to a simple transform must also take away the term and constant rows below it, or
    // the row check at the end of the test would find extra ones.
    tree.replaceTransformItem(replacement, back);
    EXPECT_EQ(treeLines(tree), (Lines{"(001)  +", "  TX: 1", "  TY: 2", "  TZ: 3"}));
}

TEST_F(DofListTest, AddTransformItemsSkipsUndrivenSimpleTransforms) {
    tree.setMapping(mappingOf({fullBodyMap(1, {})}));
    MotifBodyItem* body = tree.findBodyItem(1);
    // RZ has sysvar 0 and gets no row. The combination has no terms either but keeps its row,
    // because its constant 2 is still data; its label has two blanks where the term text would be.
    tree.addTransformItems(body, bodyMap(1, {S(RZ, 0), S(RY, 6), C(TX, {}, 2)}));
    EXPECT_EQ(treeLines(tree), (Lines{"(001)  +", "  RY: 6", "  TX:  + 2", "    Constant: 2"}));
}

// --- The record of changes

TEST_F(DofListTest, EveryOperationRecordsTheBodiesItChanged) {
    // The last three members are what the record must hold after the operation. When everything is
    // set, both lists are expected to be empty.
    struct Case {
        const char* what;
        std::function<void(DofList&)> operation;
        bool everything;
        std::vector<int> bodies;
        std::vector<int> gone;
    };
    // Finds the RX combination of body 1 anew on each call, since the tree is rebuilt before every
    // case and items from the previous build are gone.
    auto comb = [](DofList& t) { return DofItemOf(t.findBodyItem(1)->child(1)); };
    // An operation that is refused records nothing. Unmapping a model body lists it as changed,
    // since its item stays; deleting a foreign one lists only its id, since no item is left to
    // point to. Removal with descendants records body 3 as well, although it had no map in this
    // mapping.
    const Case cases[] = {
        {"nothing", [](DofList&) {}, false, {}, {}},
        {"a new body map", [](DofList& t) { t.addBodyMap(12); }, false, {12}, {}},
        {"an unmapped model body mapped", [](DofList& t) { t.addBodyMap(4); }, false, {4}, {}},
        {"a mapped body refused", [](DofList& t) { t.addBodyMap(2); }, false, {}, {}},
        {"a model body unmapped", [](DofList& t) { t.removeBody(2, false); }, false, {2}, {}},
        {"a foreign body deleted", [](DofList& t) { t.removeBody(9, false); }, false, {}, {9}},
        {"a body with its descendants",
         [](DofList& t) { t.removeBody(1, true); },
         false,
         {1, 2, 3},
         {}},
        {"a recorded body deleted afterwards",
         [](DofList& t) {
             // The record first holds a pointer to body 9. The deletion has to take it out again
             // and leave the id alone, or the reader would follow a pointer to a deleted item.
             t.bodyChanged(t.findBodyItem(9)->child(0));
             t.removeBody(9, false);
         },
         false,
         {},
         {9}},
        {"a term, twice, and a transform of another body",
         [&](DofList& t) {
             // A change to a term is recorded as a change to the body above it. Reporting it twice
             // must still give body 1 once.
             t.bodyChanged(comb(t)->child(0));
             t.bodyChanged(comb(t)->child(0));
             t.bodyChanged(t.findBodyItem(2)->child(0));
         },
         false,
         {1, 2},
         {}},
        {"a transform replaced",
         [&](DofList& t) { t.replaceTransformItem(comb(t), ZaRotation(0, 5)); },
         false,
         {1},
         {}},
        {"transforms added",
         [](DofList& t) { t.addTransformItems(t.findBodyItem(3), bodyMap(3, {S(RY, 6)})); },
         false,
         {3},
         {}},
        {"a sysvar renumbered", [](DofList& t) { t.renumberSysVar(2, 20); }, true, {}, {}},
        {"sysvars renumbered by a table",
         [](DofList& t) {
             // A table with the single entry 1 -> 5 meets ids 1, 2 and 8, and the whole tree still
             // counts as changed.
             ZtArray<int> table;
             table.resize(1);
             table.items[0] = 5;
             t.renumberSysVars(table);
         },
         true,
         {},
         {}},
        {"a rebuild, then a body",
         [](DofList& t) {
             // After a rebuild a single body adds no information, so the later addition of 12 must
             // not appear in the list.
             t.setMapping(mappingOf({fullBodyMap(2, {})}));
             t.addBodyMap(12);
         },
         true,
         {},
         {}},
        {"emptied", [](DofList& t) { t.clear(); }, true, {}, {}},
    };
    setNestedModel();
    tree.nested = true;
    for (const Case& c : cases) {
        tree.setMapping(mappingOf({fullBodyMap(1, {S(TX, 1), C(RX, {{2, 1}})}),
                                   fullBodyMap(2, {S(TX, 2)}), fullBodyMap(9, {S(TX, 8)})}));
        // This both checks that a build counts as a change of everything and empties the record,
        // so that the case's operation is the only thing in the next one.
        EXPECT_TRUE(tree.takeChanges().everything) << c.what;
        c.operation(tree);
        // The refused addition leaves an error behind, which must not reach the following cases.
        ZtGlobalErrorState.clear();
        DofList::Changes changes = tree.takeChanges();
        EXPECT_EQ(changes.everything, c.everything) << c.what;
        EXPECT_EQ(idsOf(changes.bodies), c.bodies) << c.what;
        EXPECT_EQ(changes.goneIds, c.gone) << c.what;
        // Taking the record starts a new one.
        changes = tree.takeChanges();
        EXPECT_FALSE(changes.everything) << c.what;
        EXPECT_TRUE(changes.bodies.empty() && changes.goneIds.empty()) << c.what;
    }
}

// What a holder of the document takes from the tree for one body, and the
// next free sysvar id, agree with the whole export.
TEST_F(DofListTest, OneBodysMapAndTheHighestIdAgreeWithTheExport) {
    setNestedModel();
    tree.nested = true;
    // The highest id, 11, sits in a combination term and not in a simple transform, so a search
    // that skips terms would already fail in the first step.
    tree.setMapping(mappingOf({fullBodyMap(1, {S(TX, 4), C(RX, {{2, 1}, {11, -1}}, 0.5f)}),
                               fullBodyMap(2, {S(RZ, 7), S(TY, -3)}), fullBodyMap(3, {}),
                               fullBodyMap(9, {S(TX, 8)})}));
    // The highest id goes 11, 50, 8: first the term of body 1, then its replacement, and once body
    // 1 is unmapped the TX of body 9.
    for (int step = 0; step < 3; ++step) {
        const ZaMapping out = exported();
        for (int id : {1, 2, 3, 9}) {
            const MotifBodyItem* body = tree.findBodyItem(id);
            // In the last step body 1 still has its item and rows but is no longer mapped, so the
            // whole export must not contain it and there is no single map to compare.
            if (!body || !body->mapped) {
                EXPECT_EQ(out.bodyMap(id), nullptr) << id;
                continue;
            }
            ZaExtBodyMap map;
            map.appendSimple(1, 99);  // whatever it held goes
            tree.exportBodyMap(body, map);
            ASSERT_TRUE(out.bodyMap(id)) << id;
            EXPECT_TRUE(map == *out.bodyMap(id)) << id << " step " << step;
        }
        EXPECT_EQ(tree.highestSysVarId(), out.numSysVars) << "step " << step;
        // The combination becomes a simple RX driven by the new highest id,
        // then its body is unmapped with its rows left (the export leaves
        // an unmapped body's transforms out).
        if (step == 0)
            tree.replaceTransformItem(DofItemOf(tree.findBodyItem(1)->child(1)), ZaRotation(0, 50));
        else
            tree.findBodyItem(1)->mapped = false;
    }
    // The rows of body 1 still show sysvar 50 at this point; an id in an unmapped body must not
    // push up the next free one.
    EXPECT_EQ(tree.highestSysVarId(), 8);
}

}  // namespace
