// ZwTreeGridRows: the rows of a tree grid as plain data, apart from any
// window: each row's level, expand flags, pixmap, text and background, which
// rows a collapsed ancestor hides, the selection under a selection policy,
// the focus row and the first row in view. ZwTreeGrid holds one and maps it
// to a window and to X events; callers use the widget, tests and
// benchmarks use this directly without an X server.
//
// The tree is given by levels alone: a row's descendants are the rows after
// it with a greater level, up to the next row whose level is not greater.
// A row is shown when every ancestor is expanded, else hidden; hidden rows
// keep their index. Row indices count every row, shown or hidden; shown
// indices count the shown rows only (they are what the window lays out).
//
// Costs: adding and deleting rows move the rows after them once per call
// (deleting many runs of rows at once moves them once in all);
// expanding, collapsing and changing values are constant time and mark the
// shown rows stale; the first query after such changes recomputes them in
// one pass over all rows, and queries are then constant time.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <cstddef>
#include <utility>
#include <vector>

// How the user's clicks select rows.
enum class ZwTreeGridPolicy {
    SingleRow = 2,      // at most one row; Control-click on it deselects it
    BrowseRow = 3,      // one row; every click selects the row clicked
    MultipleRows = 4,   // a click selects one row, Control-click toggles one,
                        // Shift-click selects the shown rows from the anchor
};

// What a row is made from when it is added.
struct ZwTreeGridRowDef {
    int level = 0;                          // depth in the tree, 0 or more
    bool expands = false;                   // draws an expand control
    bool isExpanded = false;                // its descendants are shown
    Pixmap pixmap = XmUNSPECIFIED_PIXMAP;   // before the text; None or unspecified: none
    Pixmap mask = XmUNSPECIFIED_PIXMAP;     // depth-1 clip mask of the pixmap, or none
    XmString string = nullptr;              // the text, copied; null: no text
};

// A run of rows: count rows from first.
struct ZwRowSpan {
    int first = 0;
    int count = 0;
};

// Deletes the elements of the spans (ascending and apart, within v) in one
// pass, keeping the order of the others; erased(i) is told of each one
// before it goes.
template <class T, class Erased>
void ZwEraseSpans(std::vector<T>& v, const std::vector<ZwRowSpan>& spans, Erased erased) {
    if (spans.empty())
        return;
    size_t write = static_cast<size_t>(spans.front().first);
    size_t read = write;
    for (const ZwRowSpan& span : spans) {
        for (; read < static_cast<size_t>(span.first); ++read)
            v[write++] = std::move(v[read]);
        for (int i = span.first; i < span.first + span.count; ++i)
            erased(i);
        read = static_cast<size_t>(span.first + span.count);
    }
    for (; read < v.size(); ++read)
        v[write++] = std::move(v[read]);
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(write), v.end());
}

class ZwTreeGridRows {
public:
    struct Row {
        int level;
        bool expands;
        bool expanded;
        bool selected;
        bool hasBackground;   // background holds the row's own colour
        Pixmap pixmap;
        Pixmap mask;
        Pixel background;
        XmString string;      // owned
        int width;            // drawn width cached by the widget, -1 = not measured
    };

    // The rows whose selection one operation changed, each list ascending.
    struct SelectionChange {
        std::vector<int> deselected;
        std::vector<int> selected;
        bool empty() const { return deselected.empty() && selected.empty(); }
    };

    ZwTreeGridRows() = default;
    ~ZwTreeGridRows();
    ZwTreeGridRows(const ZwTreeGridRows&) = delete;
    ZwTreeGridRows& operator=(const ZwTreeGridRows&) = delete;

    // -----------------------------------------------------------------------
    // [SECTION] Rows

    int count() const { return static_cast<int>(rows_.size()); }
    // The row at index row (0 <= row < count()).
    const Row& row(int row) const { return rows_[static_cast<size_t>(row)]; }
    // Inserts n rows before position (a position outside 0..count() appends)
    // and returns the index of the first; the strings are copied. Rows after
    // them, the focus row and the anchor move down with their rows.
    int insert(int position, const ZwTreeGridRowDef* defs, int n);
    // Deletes the rows position .. position + n - 1 that exist; returns how
    // many were deleted. A deleted focus row passes to the row that takes
    // its place (the last row at the end, none when no row is left).
    int erase(int position, int n);
    // Deletes the rows of every span in one pass over the rows after the
    // first span, leaving the rows, the focus and the anchor as erase of
    // each span in turn would; returns how many were deleted. The spans
    // are ascending, apart and within the rows; any other is a broken
    // invariant (a message, then abort).
    int erase(const std::vector<ZwRowSpan>& spans);
    void clear();

    // Each setter ignores a row index out of range.
    void setString(int row, XmString string);   // copied; null: no text
    void setPixmap(int row, Pixmap pixmap, Pixmap mask);
    void setExpands(int row, bool expands);
    void setExpanded(int row, bool expanded);
    void setBackground(int row, Pixel background);
    void setWidth(int row, int width);            // the widget's cache
    // Marks every row's width as not measured.
    void forgetWidths();

    // -----------------------------------------------------------------------
    // [SECTION] Shown rows

    // The row that expands has a control to do so only while rows lie
    // below it: an expanding row without descendants shows none.
    bool hasControl(int row) const;

    // False for a hidden row and for an index out of range.
    bool isShown(int row) const;
    int shownCount() const;
    // The row index of the k-th shown row (0 <= k < shownCount()).
    int shownRow(int k) const;
    // The shown index of a row, -1 when it is hidden or out of range.
    int shownIndex(int row) const;
    // The nearest shown row at or before row (clamped to the rows), or the
    // first shown row when none comes before it; -1 when there are no rows.
    int shownAtOrBefore(int row) const;

    // -----------------------------------------------------------------------
    // [SECTION] Scrolling

    // How many whole rows the window holds; the first shown row is kept so
    // that a full page stays in view. 0 (the default) keeps only the last
    // row in view.
    void setPageRows(int rows) { pageRows_ = rows < 0 ? 0 : rows; }
    int pageRows() const { return pageRows_; }
    // The shown index of the first row in view, within 0 .. the last page.
    int topShown() const;
    void setTopShown(int k);
    // The row index of the first row in view, -1 when none is shown.
    int topRow() const;
    // Scrolls so that the row (or the shown row before it, when it is
    // hidden) comes first in view, as far as the last page allows.
    void setTopRow(int row);
    // Scrolls the least so that the row is in view; a hidden row is left.
    void scrollIntoView(int row);

    // -----------------------------------------------------------------------
    // [SECTION] Selection and focus

    ZwTreeGridPolicy policy() const { return policy_; }
    // Takes effect from the next selection; the present one is kept.
    void setPolicy(ZwTreeGridPolicy policy) { policy_ = policy; }

    bool isSelected(int row) const;
    int selectedCount() const { return selectedCount_; }
    // Every selected row, ascending.
    std::vector<int> selectedRows() const;

    // Selects the row; under the single-row and browse policies every other
    // row is deselected first. Out of range: no change.
    SelectionChange select(int row);
    SelectionChange deselect(int row);
    SelectionChange deselectAll();
    // A click with button 1 on the row, with Control and Shift as held.
    // Makes it the focus row; every click but a Shift-click makes it the
    // anchor of later Shift-clicks. Under the multiple-row policy a
    // Shift-click selects the shown rows from the anchor to the row and
    // deselects the others; with Control as well it adds them to the
    // selection instead.
    SelectionChange click(int row, bool control, bool shift);

    // The row that has the keyboard focus, -1 for none.
    int focusRow() const { return focus_; }
    // Out of range: none.
    void setFocusRow(int row);
    // Moves the focus step shown rows down (up when negative), stopping at
    // the first and last shown rows; with no focus row, or a hidden one, it
    // goes to the nearest shown row. Returns the new focus row (-1 without
    // shown rows).
    int moveFocus(int step);
    // Moves the focus by whole pages of pageRows() shown rows (down for a
    // positive count) and scrolls the view by as many rows, so that the
    // focus keeps its place in the view where the ends allow; the focus row
    // is in view afterwards. Returns the new focus row (-1 without shown
    // rows).
    int pageFocus(int pages);
    // The nearest row before the row with a smaller level, -1 for none (a
    // top row, or a row out of range).
    int parentRow(int row) const;

private:
    void markShownStale() { shownStale_ = true; }
    void updateShown() const;
    // Deselects every selected row but keep (which may be -1).
    void deselectAllBut(int keep, SelectionChange* change);
    void setSelected(int row, bool on, SelectionChange* change);
    bool inRange(int row) const { return row >= 0 && row < count(); }

    std::vector<Row> rows_;
    int selectedCount_ = 0;
    ZwTreeGridPolicy policy_ = ZwTreeGridPolicy::BrowseRow;
    int focus_ = -1;
    int anchor_ = -1;
    int lastSelected_ = -1;  // the row selected last: a hint, checked before use
    int pageRows_ = 0;
    mutable int topShown_ = 0;

    // The shown rows, recomputed on the first query after a change.
    mutable bool shownStale_ = false;
    mutable std::vector<int> shown_;        // row index of each shown row
    mutable std::vector<int> shownIndex_;   // per row: its shown index or -1
};
