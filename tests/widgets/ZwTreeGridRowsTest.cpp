// The rows of the tree grid without a window: which rows collapsed
// ancestors hide, adding and deleting by position, selection under the
// three policies, focus movement and the first row in view.
#include <gtest/gtest.h>

#include "widgets/ZwTreeGridRows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Policy = ZwTreeGridPolicy;

// Rows from a compact text: one word per row, the level as a digit,
// followed by '+' for an expanded row or '-' for a collapsed one (no mark:
// collapsed); "0+ 1- 2 1" is a root with two children, the first collapsed
// over a grandchild.
std::vector<ZwTreeGridRowDef> defs(const std::string& text) {
    std::vector<ZwTreeGridRowDef> result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        ZwTreeGridRowDef d;
        d.level = text[i] - '0';
        d.expands = true;
        if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
            d.isExpanded = text[i + 1] == '+';
            ++i;
        }
        result.push_back(d);
    }
    return result;
}

void fill(ZwTreeGridRows& rows, const std::string& text) {
    std::vector<ZwTreeGridRowDef> d = defs(text);
    rows.insert(-1, d.data(), static_cast<int>(d.size()));
}

std::vector<int> shown(const ZwTreeGridRows& rows) {
    std::vector<int> result;
    for (int k = 0; k < rows.shownCount(); ++k) result.push_back(rows.shownRow(k));
    return result;
}

std::vector<int> levels(const ZwTreeGridRows& rows) {
    std::vector<int> result;
    for (int i = 0; i < rows.count(); ++i) result.push_back(rows.row(i).level);
    return result;
}

using Rows = std::vector<int>;

TEST(ZwTreeGridRowsTest, CollapsedRowsHideTheirDescendants) {
    struct Case {
        const char* rows;
        Rows shown;
    };
    const Case cases[] = {
        {"", {}},
        {"0 0 0", {0, 1, 2}},
        {"0- 1 1 0", {0, 3}},
        {"0+ 1 1 0", {0, 1, 2, 3}},
        // A collapsed child hides its own subtree only.
        {"0+ 1- 2 2 1+ 2 0", {0, 1, 4, 5, 6}},
        // A collapsed ancestor hides expanded descendants as well.
        {"0- 1+ 2+ 3 0+ 1", {0, 4, 5}},
        // Levels may jump: a row is hidden by any collapsed row before it
        // with a smaller level, up to the next row not deeper than that one.
        {"1- 3 2 1 0- 5", {0, 3, 4}},
        // A row that does not expand still hides what lies below it.
        {"0 1", {0}},
    };
    for (const Case& c : cases) {
        ZwTreeGridRows rows;
        fill(rows, c.rows);
        EXPECT_EQ(shown(rows), c.shown) << c.rows;
        for (int i = 0; i < rows.count(); ++i) {
            int k = rows.shownIndex(i);
            EXPECT_EQ(rows.isShown(i), k >= 0) << c.rows << " row " << i;
            if (k >= 0) {
                EXPECT_EQ(rows.shownRow(k), i) << c.rows;
            }
        }
    }
}

// A row kept its expand control with nothing under it (a body whose
// transforms were removed): the control goes with the last row below it.
TEST(ZwTreeGridRowsTest, AnExpandingRowHasAControlOnlyOverRowsBelowIt) {
    auto controls = [](const ZwTreeGridRows& rows) {
        std::vector<bool> out;
        for (int i = 0; i < rows.count(); ++i)
            out.push_back(rows.hasControl(i));
        return out;
    };
    ZwTreeGridRows rows;
    fill(rows, "0+ 1 1+ 2 0");  // every row expands
    EXPECT_EQ(controls(rows), (std::vector<bool>{true, false, true, false, false}));
    rows.erase(3, 1);
    EXPECT_EQ(controls(rows), (std::vector<bool>{true, false, false, false}));
    rows.setExpands(0, false);
    EXPECT_EQ(controls(rows), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(rows.hasControl(-1));
    EXPECT_FALSE(rows.hasControl(4));
}

TEST(ZwTreeGridRowsTest, ExpandingAndCollapsingKeepRowIndices) {
    ZwTreeGridRows rows;
    fill(rows, "0- 1- 2 2 1 0");
    EXPECT_EQ(shown(rows), (Rows{0, 5}));
    rows.setExpanded(0, true);
    EXPECT_EQ(shown(rows), (Rows{0, 1, 4, 5}));
    rows.setExpanded(1, true);
    EXPECT_EQ(shown(rows), (Rows{0, 1, 2, 3, 4, 5}));
    rows.setExpanded(0, false);
    EXPECT_EQ(shown(rows), (Rows{0, 5}));
    // Row 1 stayed expanded under its collapsed parent.
    rows.setExpanded(0, true);
    EXPECT_EQ(shown(rows), (Rows{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(levels(rows), (Rows{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(rows.shownIndex(-1), -1);
    EXPECT_EQ(rows.shownIndex(6), -1);
    EXPECT_FALSE(rows.isShown(6));
}

TEST(ZwTreeGridRowsTest, RowsAreAddedAndDeletedByPosition) {
    struct Case {
        const char* start;
        int position;
        const char* added;
        Rows levels;
    };
    const Case cases[] = {
        {"", 0, "0 1", {0, 1}},
        {"0 0", 1, "1 2", {0, 1, 2, 0}},
        {"0 0", 0, "3", {3, 0, 0}},
        {"0 0", 2, "1", {0, 0, 1}},
        // Positions outside the rows append.
        {"0 0", -1, "1", {0, 0, 1}},
        {"0 0", 7, "2", {0, 0, 2}},
    };
    for (const Case& c : cases) {
        ZwTreeGridRows rows;
        fill(rows, c.start);
        std::vector<ZwTreeGridRowDef> d = defs(c.added);
        rows.insert(c.position, d.data(), static_cast<int>(d.size()));
        EXPECT_EQ(levels(rows), c.levels) << c.start << " at " << c.position;
    }

    struct EraseCase {
        int position, n;
        int deleted;
        Rows levels;
    };
    const EraseCase erases[] = {
        {1, 2, 2, {0, 3, 4}},
        {0, 5, 5, {}},
        {3, 9, 2, {0, 1, 2}},     // clipped at the end
        {-2, 3, 1, {1, 2, 3, 4}}, // clipped at the start
        {5, 1, 0, {0, 1, 2, 3, 4}},
        {2, 0, 0, {0, 1, 2, 3, 4}},
    };
    for (const EraseCase& c : erases) {
        ZwTreeGridRows rows;
        fill(rows, "0 1 2 3 4");
        EXPECT_EQ(rows.erase(c.position, c.n), c.deleted) << c.position << "," << c.n;
        EXPECT_EQ(levels(rows), c.levels) << c.position << "," << c.n;
    }
}

// Runs of rows deleted at once leave the rows, the selection, the focus
// and the anchor of a Shift-click as deleting each run in turn does (the
// last first, so that the positions hold).
TEST(ZwTreeGridRowsTest, ManyRunsDeletedAtOnceLeaveWhatDeletingEachLeaves) {
    struct Case {
        const char* what;
        std::vector<ZwRowSpan> spans;
        int focus, anchor;
        Rows left;
    };
    const Case cases[] = {
        {"three runs, the focus and anchor in two",
         {{1, 2}, {5, 1}, {8, 2}},
         5,
         9,
         {0, 3, 4, 6, 7}},
        {"touching runs, the focus at their join", {{2, 2}, {4, 2}}, 4, 1, {0, 1, 6, 7, 8, 9}},
        {"single rows", {{0, 1}, {2, 1}, {4, 1}}, 2, 3, {1, 3, 5, 6, 7, 8, 9}},
        {"the focus in the last run: the last row", {{3, 1}, {7, 3}}, 8, 0, {0, 1, 2, 4, 5, 6}},
        {"the focus and anchor after every run", {{0, 2}, {4, 1}}, 8, 6, {2, 3, 5, 6, 7, 8, 9}},
        {"every row", {{0, 4}, {4, 6}}, 3, 2, {}},
        {"none", {}, 3, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZwTreeGridRows atOnce, inTurn;
        for (ZwTreeGridRows* rows : {&atOnce, &inTurn}) {
            rows->setPolicy(Policy::MultipleRows);
            fill(*rows, "0 1 2 3 4 5 6 7 8 9");
            for (int selected : {1, 4, 5, 8, 9})
                rows->select(selected);
            rows->click(c.anchor, true, false);  // the anchor, its selection toggled
            rows->setFocusRow(c.focus);
        }
        int deleted = 0;
        for (auto span = c.spans.rbegin(); span != c.spans.rend(); ++span)
            deleted += inTurn.erase(span->first, span->count);
        EXPECT_EQ(atOnce.erase(c.spans), deleted);
        EXPECT_EQ(levels(atOnce), c.left);
        EXPECT_EQ(levels(atOnce), levels(inTurn));
        EXPECT_EQ(atOnce.selectedRows(), inTurn.selectedRows());
        EXPECT_EQ(atOnce.selectedCount(), inTurn.selectedCount());
        EXPECT_EQ(atOnce.focusRow(), inTurn.focusRow());
        if (atOnce.count() == 0)
            continue;
        // The anchor, seen through a Shift-click on the last row.
        atOnce.click(atOnce.count() - 1, false, true);
        inTurn.click(inTurn.count() - 1, false, true);
        EXPECT_EQ(atOnce.selectedRows(), inTurn.selectedRows());
    }
}

// Runs out of order, overlapping or past the rows are a broken invariant.
TEST(ZwTreeGridRowsDeathTest, RunsNotAscendingAndApartAbort) {
    const std::vector<ZwRowSpan> cases[] = {
        {{4, 2}, {1, 1}}, {{1, 3}, {3, 1}}, {{8, 3}}, {{-1, 2}}, {{2, 0}}};
    for (const std::vector<ZwRowSpan>& spans : cases) {
        EXPECT_DEATH(
            {
                ZwTreeGridRows rows;
                fill(rows, "0 1 2 3 4 5 6 7 8 9");
                rows.erase(spans);
            },
            "ZwTreeGridRows::erase: rows .* within 10 rows");
    }
}

TEST(ZwTreeGridRowsTest, SelectionFocusAndTopFollowTheirRowsThroughChanges) {
    ZwTreeGridRows rows;
    rows.setPolicy(Policy::MultipleRows);
    fill(rows, "0 0 0 0 0 0");
    rows.select(1);
    rows.select(4);
    rows.click(4, true, false);   // deselects 4, makes it focus and anchor
    rows.select(4);
    std::vector<ZwTreeGridRowDef> two = defs("0 0");
    rows.insert(2, two.data(), 2);
    EXPECT_EQ(rows.selectedRows(), (Rows{1, 6}));
    EXPECT_EQ(rows.focusRow(), 6);
    // The anchor moved with its row: a Shift-click on row 3 selects 3..6.
    rows.click(3, false, true);
    EXPECT_EQ(rows.selectedRows(), (Rows{3, 4, 5, 6}));

    rows.setFocusRow(6);
    EXPECT_EQ(rows.erase(5, 2), 2);   // the focus row goes, the next row takes it
    EXPECT_EQ(rows.selectedRows(), (Rows{3, 4}));
    EXPECT_EQ(rows.selectedCount(), 2);
    EXPECT_EQ(rows.focusRow(), 5);
    rows.erase(4, 9);
    EXPECT_EQ(rows.focusRow(), 3);   // the last row, when nothing follows
    EXPECT_EQ(rows.selectedCount(), 1);
    rows.clear();
    EXPECT_EQ(rows.focusRow(), -1);
    EXPECT_EQ(rows.selectedCount(), 0);
    EXPECT_EQ(rows.shownCount(), 0);
}

// A click sequence and the selection after each click.
struct Click {
    int row;
    bool control, shift;
    Rows selected;
};

void runClicks(Policy policy, const std::vector<Click>& clicks, const char* rowText = "0 0 0 0 0 0") {
    ZwTreeGridRows rows;
    rows.setPolicy(policy);
    fill(rows, rowText);
    Rows before;
    for (size_t i = 0; i < clicks.size(); ++i) {
        const Click& c = clicks[i];
        ZwTreeGridRows::SelectionChange change = rows.click(c.row, c.control, c.shift);
        EXPECT_EQ(rows.selectedRows(), c.selected) << "policy " << static_cast<int>(policy)
                                                   << ", click " << i;
        EXPECT_EQ(rows.focusRow(), c.row);
        // The change lists exactly the difference, both lists ascending.
        Rows deselected, selected;
        for (int r : before)
            if (!rows.isSelected(r)) deselected.push_back(r);
        for (int r : c.selected)
            if (std::find(before.begin(), before.end(), r) == before.end()) selected.push_back(r);
        EXPECT_EQ(change.deselected, deselected) << "click " << i;
        EXPECT_EQ(change.selected, selected) << "click " << i;
        before = c.selected;
    }
}

TEST(ZwTreeGridRowsTest, ClicksSelectUnderEachPolicy) {
    runClicks(Policy::SingleRow, {
                                     {1, false, false, {1}},
                                     {3, false, false, {3}},
                                     {3, true, false, {}},   // Control-click deselects
                                     {2, true, false, {2}},
                                     {4, false, true, {4}},  // Shift is a plain click
                                 });
    runClicks(Policy::BrowseRow, {
                                     {1, false, false, {1}},
                                     {1, true, false, {1}},  // never empty
                                     {4, true, false, {4}},
                                     {2, false, true, {2}},
                                 });
    runClicks(Policy::MultipleRows, {
                                        {1, false, false, {1}},
                                        {3, true, false, {1, 3}},
                                        {1, true, false, {3}},      // Control toggles
                                        {5, false, true, {1, 2, 3, 4, 5}},  // from the anchor 1
                                        {0, false, true, {0, 1}},   // the anchor stays
                                        {4, false, false, {4}},
                                        {4, true, false, {}},
                                        {2, false, true, {2, 3, 4}},
                                    });
}

// A Control-Shift-click used to replace the selection as a Shift-click does.
TEST(ZwTreeGridRowsTest, ControlShiftClickAddsTheRangeFromTheAnchor) {
    runClicks(Policy::MultipleRows,
              {
                  {0, false, false, {0}},
                  {4, true, false, {0, 4}},
                  {6, true, true, {0, 4, 5, 6}},  // from the anchor 4
                  {2, true, true, {0, 2, 3, 4, 5, 6}},
                  {1, false, true, {1, 2, 3, 4}},  // plain Shift replaces
              },
              "0 0 0 0 0 0 0");
    // Hidden rows stay out of the added range; under the other policies the
    // click is a plain Control-click.
    runClicks(Policy::MultipleRows, {{0, false, false, {0}}, {5, true, true, {0, 1, 4, 5}}},
              "0 0- 1 1 0 0");
    runClicks(Policy::SingleRow, {{1, false, false, {1}}, {3, true, true, {3}}});
}

TEST(ZwTreeGridRowsTest, ShiftClickSelectsOnlyShownRows) {
    // Rows 2 and 3 are hidden below the collapsed row 1.
    runClicks(Policy::MultipleRows,
              {
                  {0, false, false, {0}},
                  {4, false, true, {0, 1, 4}},
              },
              "0 0- 1 1 0 0");
}

TEST(ZwTreeGridRowsTest, SelectionFromCodeKeepsThePolicy) {
    ZwTreeGridRows rows;
    fill(rows, "0 0 0 0");
    rows.setPolicy(Policy::MultipleRows);
    rows.select(0);
    rows.select(2);
    rows.select(3);
    EXPECT_EQ(rows.selectedRows(), (Rows{0, 2, 3}));
    // Under browse, selecting one row deselects the others.
    rows.setPolicy(Policy::BrowseRow);
    ZwTreeGridRows::SelectionChange change = rows.select(2);
    EXPECT_EQ(change.deselected, (Rows{0, 3}));
    EXPECT_TRUE(change.selected.empty());
    EXPECT_EQ(rows.selectedRows(), (Rows{2}));
    EXPECT_TRUE(rows.select(2).empty());
    EXPECT_TRUE(rows.select(9).empty());
    EXPECT_TRUE(rows.deselect(1).empty());
    EXPECT_EQ(rows.deselect(2).deselected, (Rows{2}));
    rows.setPolicy(Policy::MultipleRows);
    rows.select(1);
    rows.select(3);
    change = rows.deselectAll();
    EXPECT_EQ(change.deselected, (Rows{1, 3}));
    EXPECT_EQ(rows.selectedCount(), 0);
    EXPECT_TRUE(rows.deselectAll().empty());
}

// Under browse one selected row is replaced without a walk over every row;
// rows added or deleted before it must not make the wrong row deselected.
TEST(ZwTreeGridRowsTest, BrowseReplacesItsRowAfterRowsMoved) {
    ZwTreeGridRows rows;
    fill(rows, "0 0 0 0 0 0 0 0");
    rows.setPolicy(Policy::BrowseRow);
    rows.click(5, false, false);
    fill(rows, "0 0 0");  // appended: row 5 stays
    std::vector<ZwTreeGridRowDef> three = defs("0 0 0");
    rows.insert(0, three.data(), 3);  // the selected row is now 8
    ASSERT_EQ(rows.selectedRows(), (Rows{8}));
    ZwTreeGridRows::SelectionChange change = rows.click(2, false, false);
    EXPECT_EQ(change.deselected, (Rows{8}));
    EXPECT_EQ(change.selected, (Rows{2}));
    EXPECT_EQ(rows.selectedRows(), (Rows{2}));
    rows.erase(0, 2);  // the selected row is now 0
    change = rows.click(4, false, false);
    EXPECT_EQ(change.deselected, (Rows{0}));
    EXPECT_EQ(rows.selectedRows(), (Rows{4}));
}

TEST(ZwTreeGridRowsTest, FocusMovesOverShownRowsOnly) {
    ZwTreeGridRows rows;
    fill(rows, "0+ 1- 2 2 1 0");   // shown: 0, 1, 4, 5
    struct Step {
        int step;
        int focus;
    };
    // From no focus, down goes to the first row and up to the last.
    EXPECT_EQ(rows.moveFocus(1), 0);
    rows.setFocusRow(-1);
    EXPECT_EQ(rows.moveFocus(-1), 5);
    rows.setFocusRow(0);
    const Step steps[] = {{1, 1}, {1, 4}, {1, 5}, {1, 5}, {-1, 4}, {-2, 0}, {-1, 0}, {3, 5}};
    for (const Step& s : steps) EXPECT_EQ(rows.moveFocus(s.step), s.focus) << s.step;
    // A hidden focus row goes to the shown row before it, its ancestor.
    rows.setFocusRow(3);
    EXPECT_EQ(rows.moveFocus(1), 1);
    rows.setFocusRow(17);
    EXPECT_EQ(rows.focusRow(), -1);
    ZwTreeGridRows empty;
    EXPECT_EQ(empty.moveFocus(1), -1);
}

TEST(ZwTreeGridRowsTest, TopRowStaysWithinTheLastPage) {
    ZwTreeGridRows rows;
    fill(rows, "0 0 0 0 0- 1 1 0 0 0");   // 8 shown rows: 0-4, 7-9
    rows.setPageRows(3);
    EXPECT_EQ(rows.topRow(), 0);
    rows.setTopRow(7);
    EXPECT_EQ(rows.topShown(), 5);
    rows.setTopRow(9);   // only a full last page: the top is shown row 5
    EXPECT_EQ(rows.topRow(), 7);
    rows.setTopRow(6);   // hidden: the shown row before it, its parent
    EXPECT_EQ(rows.topRow(), 4);
    rows.scrollIntoView(1);
    EXPECT_EQ(rows.topRow(), 1);
    rows.scrollIntoView(9);
    EXPECT_EQ(rows.topRow(), 7);   // shown rows 5..7 hold rows 7, 8, 9
    rows.scrollIntoView(5);        // hidden: no scroll
    EXPECT_EQ(rows.topRow(), 7);
    // Fewer rows than a page: the top is the first row.
    rows.setPageRows(20);
    EXPECT_EQ(rows.topShown(), 0);
    rows.clear();
    EXPECT_EQ(rows.topRow(), -1);
}

TEST(ZwTreeGridRowsTest, RowValuesAndStrings) {
    ZwTreeGridRows rows;
    XmString text = XmStringCreateLocalized(const_cast<char*>("Pelvis"));
    ZwTreeGridRowDef d;
    d.level = -3;   // taken as 0
    d.string = text;
    d.pixmap = 77;
    rows.insert(0, &d, 1);
    XmStringFree(text);   // the row holds its own copy
    const ZwTreeGridRows::Row& r = rows.row(0);
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(r.pixmap, 77u);
    EXPECT_EQ(r.width, -1);
    EXPECT_FALSE(r.hasBackground);
    char* back = nullptr;
    ASSERT_TRUE(XmStringGetLtoR(r.string, const_cast<char*>(XmFONTLIST_DEFAULT_TAG), &back));
    EXPECT_STREQ(back, "Pelvis");
    XtFree(back);
    // Giving a row its own string keeps it.
    rows.setWidth(0, 40);
    rows.setString(0, rows.row(0).string);
    ASSERT_NE(rows.row(0).string, nullptr);
    EXPECT_EQ(rows.row(0).width, -1);
    rows.setString(0, nullptr);
    EXPECT_EQ(rows.row(0).string, nullptr);
    rows.setBackground(0, 0x123456);
    EXPECT_TRUE(rows.row(0).hasBackground);
    EXPECT_EQ(rows.row(0).background, 0x123456u);
    rows.setBackground(4, 1);   // out of range: ignored
    rows.setExpanded(-1, true);
}

// Page Up and Page Down: the focus moves a page and the view with it, so
// the focus row keeps its place in the view until an end stops the view.
TEST(ZwTreeGridRowsTest, PagesMoveTheFocusAndTheViewTogether) {
    ZwTreeGridRows rows;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += i == 10 ? "0- 1 1 1 1 1 " : "0 ";  // rows 11..15 hidden
    fill(rows, text);                              // 35 rows, 30 shown
    rows.setPageRows(10);
    struct Step {
        int pages;
        int focus;  // row after the step
        int top;    // first shown index in view after the step
    };
    rows.setFocusRow(2);
    const Step steps[] = {
        {1, 17, 10},   // shown 2 -> 12 (row 17); the view scrolls by 10
        {1, 27, 20},   // shown 22; the view stops at the last page (20)
        {1, 34, 20},   // the last shown row
        {1, 34, 20},   // nothing further
        {-1, 24, 10},  // shown 29 -> 19, the view back by 10
        {-3, 0, 0},    // clamped at the first row
    };
    for (const Step& s : steps) {
        EXPECT_EQ(rows.pageFocus(s.pages), s.focus) << s.pages;
        EXPECT_EQ(rows.focusRow(), s.focus);
        EXPECT_EQ(rows.topShown(), s.top) << "focus " << s.focus;
        int k = rows.shownIndex(s.focus);
        EXPECT_TRUE(k >= rows.topShown() && k < rows.topShown() + 10) << "focus in view";
    }
    // Without a focus row, a page goes from the first row; a hidden focus
    // row starts from its shown ancestor; huge counts do not overflow.
    rows.setFocusRow(-1);
    EXPECT_EQ(rows.pageFocus(1), 10);
    rows.setFocusRow(13);
    EXPECT_EQ(rows.pageFocus(0), 10);
    EXPECT_EQ(rows.pageFocus(1 << 30), 34);
    EXPECT_EQ(rows.pageFocus(-(1 << 30)), 0);
    ZwTreeGridRows empty;
    EXPECT_EQ(empty.pageFocus(1), -1);
}

TEST(ZwTreeGridRowsTest, TheParentRowIsTheNearestShallowerRowBefore) {
    ZwTreeGridRows rows;
    fill(rows, "1+ 2 2+ 3 3 2 1 1+ 2");
    const int parents[] = {-1, 0, 0, 2, 2, 0, -1, -1, 7};
    for (int row = 0; row < rows.count(); ++row)
        EXPECT_EQ(rows.parentRow(row), parents[row]) << row;
    EXPECT_EQ(rows.parentRow(-1), -1);
    EXPECT_EQ(rows.parentRow(9), -1);
}

}  // namespace
