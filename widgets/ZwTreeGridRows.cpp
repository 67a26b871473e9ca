/*
 * Holds a tree of rows as a flat list whose levels alone give the structure, and keeps the visible
 * subset, scroll position, selection and focus in step with it. Changes to the rows or their
 * expansion only set a stale flag; the first query that needs the visible rows rebuilds two lookup
 * tables, one for each direction. Focus moves work in visible positions and translate back to row
 * indices. Selecting and deselecting go through one helper that keeps the count right and records
 * what changed for the caller.
 */
#include "widgets/ZwTreeGridRows.h"

#include "base/ZtFatal.h"

#include <algorithm>
#include <climits>

ZwTreeGridRows::~ZwTreeGridRows() { clear(); }

// ---------------------------------------------------------------------------
// Rows

int ZwTreeGridRows::insert(int position, const ZwTreeGridRowDef* defs, int n) {
    if (position < 0 || position > count()) position = count();
    if (n <= 0) return position;
    // Opening the whole gap at once moves the tail a single time; the blank rows are then filled
    // in place.
    rows_.insert(rows_.begin() + position, static_cast<size_t>(n), Row{});
    for (int i = 0; i < n; ++i) {
        const ZwTreeGridRowDef& d = defs[i];
        rows_[static_cast<size_t>(position + i)] =
            Row{d.level < 0 ? 0 : d.level, d.expands, d.isExpanded, false, false, d.pixmap, d.mask, 0,
                d.string ? XmStringCopy(d.string) : nullptr, -1};
    }
    // A focus on the row at position moves too: inserting 3 rows at 5 takes focus 5 to 8. With no
    // focus, -1 is below any position and stays.
    if (focus_ >= position) focus_ += n;
    if (anchor_ >= position) anchor_ += n;
    markShownStale();
    return position;
}

int ZwTreeGridRows::erase(int position, int n) {
    // Clips the run to the rows that exist: position -2 with n 5 deletes rows 0 to 2.
    int first = std::max(position, 0);
    int last = std::min(position + std::max(n, 0), count());   // one past
    if (first >= last) return 0;
    return erase(std::vector<ZwRowSpan>{{first, last - first}});
}

namespace {

// The index a row gets once the spans are gone; *gone: the row is in one
// (its index is then the one of the row that takes its place).
int indexAfter(const std::vector<ZwRowSpan>& spans, int row, bool* gone) {
    int before = 0;
    *gone = false;
    for (const ZwRowSpan& span : spans) {
        if (row < span.first)
            break;
        if (row < span.first + span.count) {
            *gone = true;
            // With spans {2,2} and {6,3}, row 7 gives 6 - 2 = 4, the index that old row 9 gets as
            // 9 - 5. Surviving row 5 gives 3.
            return span.first - before;
        }
        before += span.count;
    }
    return row - before;
}

}  // namespace

int ZwTreeGridRows::erase(const std::vector<ZwRowSpan>& spans) {
    int end = 0, removed = 0;
    for (const ZwRowSpan& span : spans) {
        // All spans are checked before anything changes. Touching spans pass, since first may
        // equal the previous end; an empty span does not.
        if (span.first < end || span.count <= 0 || span.first + span.count > count())
            ZtFatal("ZwTreeGridRows::erase: rows %d..%d are not after row %d within %d rows\n",
                    span.first, span.first + span.count - 1, end - 1, count());
        end = span.first + span.count;
        removed += span.count;
    }
    if (removed == 0)
        return 0;
    bool focusGone = false, anchorGone = false;
    // Both indices are worked out from the old numbering, so this must come before the rows are
    // removed.
    const int focus = focus_ < 0 ? -1 : indexAfter(spans, focus_, &focusGone);
    const int anchor = anchor_ < 0 ? -1 : indexAfter(spans, anchor_, &anchorGone);
    ZwEraseSpans(rows_, spans, [this](int i) {
        Row& r = rows_[static_cast<size_t>(i)];
        // Row has no destructor, so the string must be freed here, before later rows are moved
        // over this slot. The slots cut off at the end may still hold copies of pointers that live
        // on in moved rows.
        if (r.string)
            XmStringFree(r.string);
        if (r.selected)
            --selectedCount_;
    });
    // Only a deleted focus row can land past the end: with 10 rows and spans {2,3} and {7,3},
    // focus 8 becomes 4, then 3 as the last of 4 rows. With no rows left this gives -1.
    focus_ = focusGone && focus >= count() ? count() - 1 : focus;
    // Without an anchor, the next Shift-click acts as a plain click and sets a new one.
    anchor_ = anchorGone ? -1 : anchor;
    markShownStale();
    return removed;
}

// The policy and the page size survive; only what depends on the rows is reset.
void ZwTreeGridRows::clear() {
    for (Row& r : rows_)
        if (r.string) XmStringFree(r.string);
    rows_.clear();
    selectedCount_ = 0;
    focus_ = anchor_ = -1;
    topShown_ = 0;
    markShownStale();
}

void ZwTreeGridRows::setString(int row, XmString string) {
    if (!inRange(row)) return;
    Row& r = rows_[static_cast<size_t>(row)];
    // Copy first: the new string may be the row's own.
    XmString copy = string ? XmStringCopy(string) : nullptr;
    if (r.string) XmStringFree(r.string);
    r.string = copy;
    // The cached width belonged to the old text, so it must be measured again.
    r.width = -1;
}

void ZwTreeGridRows::setPixmap(int row, Pixmap pixmap, Pixmap mask) {
    if (!inRange(row)) return;
    Row& r = rows_[static_cast<size_t>(row)];
    r.pixmap = pixmap;
    r.mask = mask;
    r.width = -1;
}

bool ZwTreeGridRows::hasControl(int row) const {
    // Descendants follow their ancestor directly, so looking at the next row is enough.
    return inRange(row) && rows_[static_cast<size_t>(row)].expands && inRange(row + 1) &&
           rows_[static_cast<size_t>(row) + 1].level > rows_[static_cast<size_t>(row)].level;
}

void ZwTreeGridRows::setExpands(int row, bool expands) {
    // The shown rows stay valid: hiding depends on expanded, not on this flag.
    if (inRange(row)) rows_[static_cast<size_t>(row)].expands = expands;
}

void ZwTreeGridRows::setExpanded(int row, bool expanded) {
    if (!inRange(row)) return;
    Row& r = rows_[static_cast<size_t>(row)];
    // Returning early spares a full pass over the rows when nothing changes.
    if (r.expanded == expanded) return;
    r.expanded = expanded;
    markShownStale();
}

void ZwTreeGridRows::setBackground(int row, Pixel background) {
    if (!inRange(row)) return;
    Row& r = rows_[static_cast<size_t>(row)];
    r.background = background;
    // The flag is needed because 0, the value a new row starts with, can also be a real pixel.
    r.hasBackground = true;
}

void ZwTreeGridRows::setWidth(int row, int width) {
    if (inRange(row)) rows_[static_cast<size_t>(row)].width = width;
}

void ZwTreeGridRows::forgetWidths() {
    for (Row& r : rows_) r.width = -1;
}

// ---------------------------------------------------------------------------
// Shown rows

// One pass: a collapsed row hides every following row deeper than itself.
void ZwTreeGridRows::updateShown() const {
    if (!shownStale_) return;
    shown_.clear();
    shownIndex_.assign(rows_.size(), -1);
    // INT_MAX means nothing is being hidden, which is why row 0 is always shown. With levels 0 1 2
    // 1 0 and only row 1 collapsed among the parents, row 2 is skipped, shown_ becomes 0 1 3 4 and
    // shownIndex_ becomes 0 1 -1 2 3.
    int hideDeeperThan = INT_MAX;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        if (r.level > hideDeeperThan) continue;
        // A row that gets here is outside any collapsed subtree, so the old limit is finished and
        // this row alone sets the next one.
        hideDeeperThan = r.expanded ? INT_MAX : r.level;
        shownIndex_[i] = static_cast<int>(shown_.size());
        shown_.push_back(static_cast<int>(i));
    }
    shownStale_ = false;
}

bool ZwTreeGridRows::isShown(int row) const { return shownIndex(row) >= 0; }

int ZwTreeGridRows::shownCount() const {
    updateShown();
    return static_cast<int>(shown_.size());
}

int ZwTreeGridRows::shownRow(int k) const {
    updateShown();
    return shown_[static_cast<size_t>(k)];
}

int ZwTreeGridRows::shownIndex(int row) const {
    if (!inRange(row)) return -1;
    // The range check comes first, and after the update shownIndex_ has one entry per row, so the
    // lookup stays in bounds.
    updateShown();
    return shownIndex_[static_cast<size_t>(row)];
}

int ZwTreeGridRows::shownAtOrBefore(int row) const {
    if (rows_.empty()) return -1;
    updateShown();
    row = std::clamp(row, 0, count() - 1);
    for (int i = row; i >= 0; --i)
        if (shownIndex_[static_cast<size_t>(i)] >= 0) return i;
    return shown_.front();   // row 0 is always shown
}

// ---------------------------------------------------------------------------
// Scrolling

int ZwTreeGridRows::topShown() const {
    // Clamping happens on reading, because collapsing, deleting or a new page size can leave the
    // stored value too large. With 12 shown rows and a page of 5 the last top is 7; with fewer
    // rows than a page it is 0.
    int last = shownCount() - std::max(pageRows_, 1);
    topShown_ = std::clamp(topShown_, 0, std::max(last, 0));
    return topShown_;
}

void ZwTreeGridRows::setTopShown(int k) {
    topShown_ = k;
    topShown();
}

int ZwTreeGridRows::topRow() const {
    if (shownCount() == 0) return -1;
    return shownRow(topShown());
}

void ZwTreeGridRows::setTopRow(int row) {
    int shownRowIndex = shownAtOrBefore(row);
    if (shownRowIndex >= 0) setTopShown(shownIndex(shownRowIndex));
}

void ZwTreeGridRows::scrollIntoView(int row) {
    int k = shownIndex(row);
    if (k < 0) return;
    int top = topShown();
    int page = std::max(pageRows_, 1);
    if (k < top)
        setTopShown(k);
    else if (k >= top + page)
        setTopShown(k - page + 1);
}

// ---------------------------------------------------------------------------
// Selection and focus

bool ZwTreeGridRows::isSelected(int row) const {
    return inRange(row) && rows_[static_cast<size_t>(row)].selected;
}

std::vector<int> ZwTreeGridRows::selectedRows() const {
    std::vector<int> result;
    result.reserve(static_cast<size_t>(selectedCount_));
    // Stops once selectedCount_ rows are found, which relies on that count matching the flags
    // exactly.
    for (size_t i = 0; i < rows_.size() && static_cast<int>(result.size()) < selectedCount_; ++i)
        if (rows_[i].selected) result.push_back(static_cast<int>(i));
    return result;
}

// The row must be in range and change must not be null. A row already in the wanted state is left
// out of both the count and the change lists.
void ZwTreeGridRows::setSelected(int row, bool on, SelectionChange* change) {
    Row& r = rows_[static_cast<size_t>(row)];
    if (r.selected == on) return;
    r.selected = on;
    selectedCount_ += on ? 1 : -1;
    if (on)
        lastSelected_ = row;
    (on ? change->selected : change->deselected).push_back(row);
}

void ZwTreeGridRows::deselectAllBut(int keep, SelectionChange* change) {
    if (selectedCount_ == 0 || (selectedCount_ == 1 && isSelected(keep))) return;
    // One other selected row, as under the browse policy: when the row
    // selected last is still selected, it is that row, whatever rows were
    // added or deleted since; no walk over every row for each key.
    int others = selectedCount_ - (isSelected(keep) ? 1 : 0);
    if (others == 1 && lastSelected_ != keep && isSelected(lastSelected_)) {
        setSelected(lastSelected_, false, change);
        return;
    }
    // Stops as soon as only keep, if selected, remains. A keep of -1 is never selected, so then
    // every row is deselected.
    for (int i = 0; i < count() && selectedCount_ > (isSelected(keep) ? 1 : 0); ++i)
        if (i != keep) setSelected(i, false, change);
}

ZwTreeGridRows::SelectionChange ZwTreeGridRows::select(int row) {
    SelectionChange change;
    if (!inRange(row)) return change;
    if (policy_ != ZwTreeGridPolicy::MultipleRows) deselectAllBut(row, &change);
    setSelected(row, true, &change);
    return change;
}

ZwTreeGridRows::SelectionChange ZwTreeGridRows::deselect(int row) {
    SelectionChange change;
    if (inRange(row)) setSelected(row, false, &change);
    return change;
}

ZwTreeGridRows::SelectionChange ZwTreeGridRows::deselectAll() {
    SelectionChange change;
    deselectAllBut(-1, &change);
    return change;
}

ZwTreeGridRows::SelectionChange ZwTreeGridRows::click(int row, bool control, bool shift) {
    SelectionChange change;
    if (!inRange(row)) return change;
    focus_ = row;
    // A Shift-click leaves the anchor alone, so repeated ones stretch or shrink the range from the
    // same row.
    if (policy_ == ZwTreeGridPolicy::MultipleRows && shift && anchor_ >= 0) {
        int from = std::min(anchor_, row), to = std::max(anchor_, row);
        if (control) {
            for (int i = from; i <= to; ++i)
                if (isShown(i) && !isSelected(i))
                    setSelected(i, true, &change);
            return change;
        }
        for (int i = 0; i < count(); ++i) {
            // Hidden rows count as outside, even between the ends: anchor 2 and row 6 with row 4
            // hidden select 2, 3, 5 and 6, and deselect 4 if it was selected.
            bool inside = i >= from && i <= to && isShown(i);
            if (isSelected(i) != inside) setSelected(i, inside, &change);
        }
        return change;
    }
    anchor_ = row;
    if (policy_ == ZwTreeGridPolicy::MultipleRows && control) {
        setSelected(row, !isSelected(row), &change);
    } else if (policy_ == ZwTreeGridPolicy::SingleRow && control && isSelected(row)) {
        setSelected(row, false, &change);
    } else {
        // Under the browse policy Control has no effect and the click lands here, so a selected
        // row stays selected.
        deselectAllBut(row, &change);
        setSelected(row, true, &change);
    }
    return change;
}

void ZwTreeGridRows::setFocusRow(int row) { focus_ = inRange(row) ? row : -1; }

int ZwTreeGridRows::moveFocus(int step) {
    int shown = shownCount();
    if (shown == 0) return focus_ = -1;
    int k;
    if (focus_ < 0) {
        k = step >= 0 ? 0 : shown - 1;
    } else if (!isShown(focus_)) {
        // The step is not applied here; the move only brings the focus out to a visible row.
        k = shownIndex(shownAtOrBefore(focus_));
    } else {
        k = std::clamp(shownIndex(focus_) + step, 0, shown - 1);
    }
    focus_ = shownRow(k);
    return focus_;
}

int ZwTreeGridRows::pageFocus(int pages) {
    int shown = shownCount();
    if (shown == 0)
        return focus_ = -1;
    int page = std::max(pageRows_, 1);
    int k = focus_ >= 0 && isShown(focus_) ? shownIndex(focus_)
            : focus_ >= 0                  ? shownIndex(shownAtOrBefore(focus_))
                                           : 0;
    // In 64 bits: a page count times a page must not overflow.
    long long target = static_cast<long long>(k) + static_cast<long long>(pages) * page;
    // The distance really moved, cut at the ends, also drives the scroll. With 100 shown rows,
    // page 10, top 90 and focus 95, one page down moves 4 to 99, and the top stays clamped at 90.
    int moved = static_cast<int>(std::clamp<long long>(target, 0, shown - 1)) - k;
    setTopShown(topShown() + moved);
    focus_ = shownRow(k + moved);
    // Needed when the focus was outside the view beforehand, since scrolling by the same distance
    // would leave it outside.
    scrollIntoView(focus_);
    return focus_;
}

int ZwTreeGridRows::parentRow(int row) const {
    if (!inRange(row))
        return -1;
    int level = rows_[static_cast<size_t>(row)].level;
    // Siblings and deeper rows are passed over: with levels 0 1 2 2, the parent of row 3 is row 1.
    for (int i = row - 1; i >= 0; --i)
        if (rows_[static_cast<size_t>(i)].level < level)
            return i;
    return -1;
}
