/*
 * Draws a tree of rows into a drawing area with two scroll bars and turns clicks, keys and
 * scrolling into changes of the row model rows_. Changes are first noted as pending in
 * redrawRows_, redrawAll_ and widthsStale_ and then drawn together by redrawNow, from a zero-delay
 * timeout or at once for scrolling, exposure and update. A row has two numbers: its index in the
 * model and its place k among the shown rows, from which its y follows. The rows outlive the
 * widgets, and since an owner's callback may delete the grid, call reports whether the grid is
 * still there.
 */
#include "widgets/ZwTreeGrid.h"

#include "widgets/ZwWheelScroll.h"

#include <X11/IntrinsicP.h>
#include <X11/keysym.h>
#include <Xm/DrawP.h>
#include <Xm/DrawingA.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/XmP.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Row geometry, in pixels.
constexpr int kIndent = 16;       // one level, and the slot of the expand control
// Odd, so that the strokes in the box have an exact middle: 9 / 2 is 4, with four pixels on either
// side.
constexpr int kControl = 9;       // side of the expand control's box
constexpr int kMargin = 4;        // left of the first slot, right of the text
constexpr int kPixmapGap = 4;     // between pixmap and text
constexpr int kRowPadding = 2;    // above and below the tallest content
constexpr int kDefaultRows = 10;  // preferred height without visibleRows
constexpr int kDefaultWidth = 200;
// Beyond this many changed rows one redraw of the whole view is cheaper.
constexpr size_t kMaxChangedRows = 64;

// Motif's unspecified pixmap is a non-zero marker and no drawable, so testing for None alone would
// let it through to the server.
bool hasPixmap(Pixmap p) { return p != None && p != XmUNSPECIFIED_PIXMAP; }

// Names of resources that a grid of this kind takes and has no use for.
const char* const kIgnoredResources[] = {
    "columns",           "visibleColumns",    "simpleHeadings",     "headingRows",
    "listSizePolicy",    "resizePolicy",      "visualPolicy",       "scrollingPolicy",
    "useTextWidget",     "autoSelect",        "rowType",            "cellLeftBorderType",
    "cellRightBorderType", "cellTopBorderType", "cellBottomBorderType", "layoutFrozen",
    "scrollRow",
};

// Compares the characters, as the caller's name need not be the same pointer as the one in the
// table.
bool isIgnored(const char* name) {
    for (const char* ignored : kIgnoredResources)
        if (std::strcmp(name, ignored) == 0) return true;
    return false;
}

// The part of a that lies in b; false when nothing does.
bool intersect(const XRectangle& a, const XRectangle& b, XRectangle* out) {
    int x0 = std::max<int>(a.x, b.x), y0 = std::max<int>(a.y, b.y);
    // These sums are ints, so an edge such as 32000 + 2000 does not wrap at 16 bits.
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch share no pixel: 0 to 10 and 10 to 20 do not intersect.
    if (x1 <= x0 || y1 <= y0) return false;
    *out = {static_cast<short>(x0), static_cast<short>(y0), static_cast<unsigned short>(x1 - x0),
            static_cast<unsigned short>(y1 - y0)};
    return true;
}

// A negative size becomes 0, since as an unsigned short -1 would turn into 65535. It arises when
// the window is smaller than its two shadows.
XRectangle rect(int x, int y, int width, int height) {
    return {static_cast<short>(x), static_cast<short>(y),
            static_cast<unsigned short>(std::max(width, 0)),
            static_cast<unsigned short>(std::max(height, 0))};
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

ZwTreeGrid::ZwTreeGrid() : alive_(std::make_shared<bool>(true)) {}

// alive_ turns false before anything else, so that a call still running further up the stack, when
// the owner deletes the grid from a callback, returns false and its caller leaves the members
// alone.
ZwTreeGrid::~ZwTreeGrid() {
    *alive_ = false;
    if (!scrolledWindow_) return;
    // Kept in a local because forget nulls the member. The destroy callback comes off first, as Xt
    // may run it after this object is gone, and connect must precede forget because it needs the
    // child widgets.
    Widget sw = scrolledWindow_;
    XtRemoveCallback(sw, XmNdestroyCallback, destroyed, this);
    connect(false);
    forget();
    XtDestroyWidget(sw);
}

// Splits the creation arguments three ways: the grid keeps what it handles itself, drops the names
// it has no use for, and passes the rest on to the scrolled window.
void ZwTreeGrid::takeArgs(const Arg* args, Cardinal count, std::vector<Arg>* passOn) {
    for (Cardinal i = 0; i < count; ++i) {
        const char* name = args[i].name;
        XtArgVal value = args[i].value;
        // Held back from the scrolled window, which gets a shadow of 0 in create: the grid draws
        // this one itself, inside the rows' window.
        if (std::strcmp(name, XmNshadowThickness) == 0)
            shadowThickness_ = std::max(0, static_cast<int>(value));
        else if (std::strcmp(name, "visibleRows") == 0)
            visibleRows_ = std::max(0, static_cast<int>(value));
        else if (std::strcmp(name, "selectionPolicy") == 0)
            setSelectionPolicy(static_cast<ZwTreeGridPolicy>(value));
        else if (!isIgnored(name))
            passOn->push_back(args[i]);
        // A size is passed on and also noted here, so that applyPreferredSize does not overwrite
        // what the caller asked for.
        widthGiven_ |= std::strcmp(name, XmNwidth) == 0;
        heightGiven_ |= std::strcmp(name, XmNheight) == 0;
    }
}

Widget ZwTreeGrid::create(Widget parent, const char* name, const Arg* args, Cardinal count) {
    std::vector<Arg> swArgs;
    takeArgs(args, count, &swArgs);
    auto add = [&swArgs](const char* n, XtArgVal v) { swArgs.push_back({const_cast<char*>(n), v}); };
    // Under the application-defined policy the scrolled window moves nothing by itself: the grid
    // makes both bars and scrolls by drawing other rows in a window that stays in place.
    add(XmNscrollingPolicy, XmAPPLICATION_DEFINED);
    add(XmNvisualPolicy, XmVARIABLE);
    add(XmNscrollBarDisplayPolicy, XmSTATIC);
    add(XmNshadowThickness, 0);
    scrolledWindow_ = XmCreateScrolledWindow(parent, const_cast<char*>(name), swArgs.data(),
                                             static_cast<Cardinal>(swArgs.size()));
    XtAddCallback(scrolledWindow_, XmNdestroyCallback, destroyed, this);

    rowWindow_ = XtVaCreateManagedWidget("rowWindow", xmDrawingAreaWidgetClass, scrolledWindow_,
                                         XmNmarginWidth, 0, XmNmarginHeight, 0, XmNresizePolicy,
                                         XmRESIZE_NONE, XmNtraversalOn, True, nullptr);
    verticalBar_ = XtVaCreateManagedWidget("verticalScrollBar", xmScrollBarWidgetClass,
                                           scrolledWindow_, XmNorientation, XmVERTICAL, nullptr);
    horizontalBar_ = XtVaCreateManagedWidget("horizontalScrollBar", xmScrollBarWidgetClass,
                                             scrolledWindow_, XmNorientation, XmHORIZONTAL, nullptr);
    XmScrolledWindowSetAreas(scrolledWindow_, horizontalBar_, verticalBar_, rowWindow_);

    // Looks: the default text render table, the drawing area's colours.
    renderTable_ = XmRenderTableCopy(XmeGetDefaultRenderTable(rowWindow_, XmTEXT_FONTLIST), nullptr, 0);
    int ascent = 0, descent = 0;
    XmRenderTableGetDefaultFontExtents(renderTable_, &fontHeight_, &ascent, &descent);
    // A table that reports no height falls back to the sum of ascent and descent, so that the row
    // height still has room for the text.
    if (fontHeight_ <= 0) fontHeight_ = ascent + descent;
    Pixel topShadow = 0, bottomShadow = 0;
    int depth = 0;
    XtVaGetValues(rowWindow_, XmNbackground, &background_, XmNforeground, &foreground_,
                  XmNtopShadowColor, &topShadow, XmNbottomShadowColor, &bottomShadow, XmNdepth,
                  &depth, nullptr);
    depth_ = depth;
    XGCValues values;
    // Otherwise each XCopyArea of a row's pixmap could send a NoExpose event back.
    values.graphics_exposures = False;
    // Made on the root window because the rows' window does not exist before it is realized. This
    // GC is private, as drawRow keeps changing its colours, clip and line style; the shadow GCs
    // come from XtGetGC, are shared, and must not be modified.
    gc_ = XCreateGC(XtDisplay(rowWindow_), RootWindowOfScreen(XtScreen(rowWindow_)),
                    GCGraphicsExposures, &values);
    values.foreground = topShadow;
    topShadowGC_ = XtGetGC(scrolledWindow_, GCForeground | GCGraphicsExposures, &values);
    values.foreground = bottomShadow;
    bottomShadowGC_ = XtGetGC(scrolledWindow_, GCForeground | GCGraphicsExposures, &values);

    // Rows may have been added before there was a widget, when notePixmap could not measure
    // anything. Their pixmaps are measured now, before the row height is derived from the tallest.
    for (int i = 0; i < rows_.count(); ++i) notePixmap(rows_.row(i).pixmap);
    updateRowHeight();
    applyPreferredSize();

    connect(true);
    wheel_ = ZwAddWheelScroll(rowWindow_, verticalBar_, wheelMoved, this);
    updatePage();
    // Only marks the work: the window is not realized yet, and its first exposure measures the
    // shown rows and draws them.
    redrawAll_ = widthsStale_ = true;
    return scrolledWindow_;
}

// Adds (or removes) the grid's handlers of the events and callbacks of its
// widgets.
void ZwTreeGrid::connect(bool on) {
    // Adding and removing go through one list because Xt removes an entry only when its function
    // and client data match those added.
    auto handler = on ? XtAddEventHandler : XtRemoveEventHandler;
    auto callback = on ? XtAddCallback : XtRemoveCallback;
    handler(rowWindow_, ButtonPressMask | KeyPressMask | FocusChangeMask, False, input, this);
    callback(rowWindow_, XmNexposeCallback, exposed, this);
    callback(rowWindow_, XmNresizeCallback, resized, this);
    for (const char* name : {XmNvalueChangedCallback, XmNdragCallback}) {
        callback(verticalBar_, name, verticalMoved, this);
        callback(horizontalBar_, name, horizontalMoved, this);
    }
}

void ZwTreeGrid::manage() {
    if (!scrolledWindow_) return;
    applyPreferredSize();   // with the bars as the owner styled them
    XtManageChild(scrolledWindow_);
}

void ZwTreeGrid::unmanage() {
    if (scrolledWindow_) XtUnmanageChild(scrolledWindow_);
}

// Lets go of everything that belongs to the widgets; the rows stay.
void ZwTreeGrid::forget() {
    // A timeout left pending would call back into a grid whose window, or which itself, is gone.
    if (redrawId_) XtRemoveTimeOut(redrawId_);
    redrawId_ = 0;
    ZwRemoveWheelScroll(wheel_);
    wheel_ = nullptr;
    Display* display = XtDisplay(scrolledWindow_);
    if (gc_) XFreeGC(display, gc_);
    if (topShadowGC_) XtReleaseGC(scrolledWindow_, topShadowGC_);
    if (bottomShadowGC_) XtReleaseGC(scrolledWindow_, bottomShadowGC_);
    gc_ = topShadowGC_ = bottomShadowGC_ = nullptr;
    if (renderTable_) XmRenderTableFree(renderTable_);
    renderTable_ = nullptr;
    pixmaps_.clear();
    // The null pointers switch the other methods to their paths without widgets: rows can still be
    // changed and queried, but nothing is measured or drawn.
    scrolledWindow_ = rowWindow_ = verticalBar_ = horizontalBar_ = nullptr;
}

// Reached when the scrolled window dies without the destructor, for instance with its parent. The
// handlers need no removal, as they go with their widgets, and the widget is still valid during
// its destroy callbacks, so forget can release the GCs through it.
void ZwTreeGrid::destroyed(Widget, XtPointer grid, XtPointer) {
    static_cast<ZwTreeGrid*>(grid)->forget();
}

bool ZwTreeGrid::realized() const { return rowWindow_ && XtIsRealized(rowWindow_); }

// ---------------------------------------------------------------------------
// Rows

void ZwTreeGrid::addRows(int position, const ZwTreeGridRowDef* rows, int count) {
    if (count <= 0) return;
    rows_.insert(position, rows, count);
    rowsReplaced();
    if (rowWindow_) {
        bool taller = false;
        // The |= operator calls notePixmap for every new row; a || would stop measuring at the
        // first taller pixmap.
        for (int i = 0; i < count; ++i) taller |= notePixmap(rows[i].pixmap);
        if (taller) updateRowHeight();
    }
    layoutChanged();
}

void ZwTreeGrid::deleteRows(int position, int count) {
    // When nothing was erased the view stays as it is, and so does a first click waiting for its
    // second.
    if (rows_.erase(position, count) > 0) {
        rowsReplaced();
        layoutChanged();
    }
}

void ZwTreeGrid::deleteRows(const std::vector<ZwRowSpan>& spans) {
    if (rows_.erase(spans) > 0) {
        rowsReplaced();
        layoutChanged();
    }
}

void ZwTreeGrid::deleteAllRows() {
    rows_.clear();
    rowsReplaced();
    layoutChanged();
}

// Rows came or went: a click on a row is no double click with the click
// made before, even when the same index is hit.
void ZwTreeGrid::rowsReplaced() { lastClickRow_ = -1; }

// These queries answer a row out of range with a neutral value: 0, null, the unspecified pixmap,
// false or the grid's own background.
int ZwTreeGrid::rowLevel(int row) const { return inRange(row) ? rows_.row(row).level : 0; }
XmString ZwTreeGrid::rowString(int row) const { return inRange(row) ? rows_.row(row).string : nullptr; }
Pixmap ZwTreeGrid::rowPixmap(int row) const {
    return inRange(row) ? rows_.row(row).pixmap : XmUNSPECIFIED_PIXMAP;
}
Pixmap ZwTreeGrid::rowMask(int row) const {
    return inRange(row) ? rows_.row(row).mask : XmUNSPECIFIED_PIXMAP;
}
bool ZwTreeGrid::rowExpands(int row) const { return inRange(row) && rows_.row(row).expands; }
bool ZwTreeGrid::rowIsExpanded(int row) const { return inRange(row) && rows_.row(row).expanded; }

Pixel ZwTreeGrid::rowBackground(int row) const {
    if (inRange(row) && rows_.row(row).hasBackground) return rows_.row(row).background;
    return background_;
}

// Gives the text of the first segment with the default tag, and an empty string when there is no
// row, no string or no such segment. XmStringGetLtoR allocates the text, so it is freed after the
// copy.
ZtStr ZwTreeGrid::rowText(int row) const {
    XmString s = rowString(row);
    char* text = nullptr;
    if (!s || !XmStringGetLtoR(s, const_cast<char*>(XmFONTLIST_DEFAULT_TAG), &text) || !text)
        return ZtStr();
    ZtStr result(text);
    XtFree(text);
    return result;
}

void ZwTreeGrid::setRowString(int row, XmString string) {
    if (!inRange(row)) return;
    rows_.setString(row, string);
    widthsStale_ = true;
    rowChanged(row);
}

void ZwTreeGrid::setRowPixmap(int row, Pixmap pixmap, Pixmap mask) {
    if (!inRange(row)) return;
    rows_.setPixmap(row, pixmap, mask);
    widthsStale_ = true;
    // A taller pixmap raises every row, so the whole view is laid out again; rowChanged below then
    // returns at once because redrawAll_ is set.
    if (rowWindow_ && notePixmap(pixmap)) {
        updateRowHeight();
        layoutChanged();
    }
    rowChanged(row);
}

void ZwTreeGrid::setRowExpands(int row, bool expands) {
    if (!inRange(row) || rows_.row(row).expands == expands) return;
    rows_.setExpands(row, expands);
    rowChanged(row);
}

// Expanding changes which rows are shown and so needs a full layout, whereas setRowExpands changes
// just the look of one row. No callback runs here; expand and collapse are reported by
// toggleExpanded, for the user's clicks and keys.
void ZwTreeGrid::setRowExpanded(int row, bool expanded) {
    if (!inRange(row) || rows_.row(row).expanded == expanded) return;
    rows_.setExpanded(row, expanded);
    layoutChanged();
}

void ZwTreeGrid::setRowBackground(int row, Pixel background) {
    if (!inRange(row)) return;
    rows_.setBackground(row, background);
    rowChanged(row);
}

// ---------------------------------------------------------------------------
// Layout and scrolling

// Read from the widget's core fields: a resource query per row would cost
// more than drawing the row.
void ZwTreeGrid::viewSize(int* width, int* height) const {
    *width = rowWindow_ ? XtWidth(rowWindow_) : 0;
    *height = rowWindow_ ? XtHeight(rowWindow_) : 0;
}

// Rows at least partly inside the frame.
int ZwTreeGrid::rowsInView() const {
    int w, h;
    viewSize(&w, &h);
    // Rounded up so that a partly visible last row counts: 90 pixels inside the shadow and rows of
    // 20 give (90 + 19) / 20 = 5.
    int inner = h - 2 * shadowThickness_;
    return inner <= 0 ? 0 : (inner + rowHeight_ - 1) / rowHeight_;
}

void ZwTreeGrid::updatePage() {
    int w, h;
    viewSize(&w, &h);
    // Rounded down, so a page holds whole rows: 90 pixels and rows of 20 give 4. At least 1 keeps
    // paging possible in a tiny or missing window.
    rows_.setPageRows(std::max(1, (h - 2 * shadowThickness_) / rowHeight_));
}

// Takes a place among the shown rows, not a row index. With place 10 on top, a shadow of 2 and
// rows of 20, place 12 starts at 2 + 2 * 20 = 42.
int ZwTreeGrid::rowY(int k) const { return shadowThickness_ + (k - rows_.topShown()) * rowHeight_; }

bool ZwTreeGrid::isRowShown(int row) const { return rows_.isShown(row); }

// Shown is the model's answer and ignores scrolling; visible also asks that the row lie at least
// partly inside the window.
bool ZwTreeGrid::isRowVisible(int row) const {
    XRectangle r;
    return rowRect(row, &r);
}

// The inverse of rowY: with a shadow of 2 and rows of 20, y = 45 gives (45 - 2) / 20 = 2, the
// third row in view. The shadow and the empty space below the last row belong to no row and give
// -1.
int ZwTreeGrid::rowAt(int x, int y) const {
    if (!rowWindow_) return -1;
    int w, h, s = shadowThickness_;
    viewSize(&w, &h);
    if (x < s || x >= w - s || y < s || y >= h - s) return -1;
    int k = rows_.topShown() + (y - s) / rowHeight_;
    return k < rows_.shownCount() ? rows_.shownRow(k) : -1;
}

// Succeeds only for a row in view. The rectangle has the full row height even when the window cuts
// the last row, so whoever draws with it has to clip.
bool ZwTreeGrid::rowRect(int row, XRectangle* out) const {
    if (!rowWindow_) return false;
    int k = rows_.shownIndex(row);
    int top = rows_.topShown();
    if (k < 0 || k < top || k >= top + rowsInView()) return false;
    int w, h;
    viewSize(&w, &h);
    *out = rect(shadowThickness_, rowY(k), w - 2 * shadowThickness_, rowHeight_);
    return true;
}

// Left edge of the row's control slot in window coordinates: level 2 with a shadow of 2 and no
// scrolling gives 2 + 4 + 2 * 16 = 38. It goes negative once the view is scrolled far enough to
// the right.
int ZwTreeGrid::slotX(int row) const {
    return shadowThickness_ + kMargin + rows_.row(row).level * kIndent - xOffset_;
}

bool ZwTreeGrid::expandControlRect(int row, XRectangle* out) const {
    XRectangle r;
    if (!rowRect(row, &r) || !rows_.hasControl(row))
        return false;
    // Centres the box in its slot, (16 - 9) / 2 = 3 pixels in. A box that is cut off at either
    // side by horizontal scrolling counts as not there.
    int x = slotX(row) + (kIndent - kControl) / 2;
    if (x < r.x || x + kControl > r.x + r.width) return false;
    *out = rect(x, r.y + (rowHeight_ - kControl) / 2, kControl, kControl);
    return true;
}

int ZwTreeGrid::scrollRow() const { return rows_.topRow(); }

void ZwTreeGrid::setScrollRow(int row) {
    rows_.setTopRow(row);
    redrawAll_ = true;
    scheduleRedraw();
}

// While frozen the row changes take effect in the model at once and only the drawing waits. The
// calls do not nest: a single false ends the freeze, however often true was given, and redraws
// everything.
void ZwTreeGrid::setLayoutFrozen(bool frozen) {
    if (frozen_ == frozen) return;
    frozen_ = frozen;
    if (!frozen) layoutChanged();
}

// The number asked for when there is one, otherwise the number of whole rows that fit now.
int ZwTreeGrid::visibleRows() const { return visibleRows_ > 0 ? visibleRows_ : rows_.pageRows(); }

void ZwTreeGrid::setVisibleRows(int rows) {
    visibleRows_ = std::max(rows, 0);
    applyPreferredSize();
}

// The scrolled window does not ask its work window for a size, so the
// preferred size is set on the scrolled window itself: the rows' window of
// the preferred size plus the bars, unless the caller gave a size.
void ZwTreeGrid::applyPreferredSize() {
    if (!rowWindow_) return;
    int rows = visibleRows_ > 0 ? visibleRows_ : kDefaultRows;
    Dimension barHeight = 0, barWidth = 0, spacing = 0, marginWidth = 0, marginHeight = 0;
    XtVaGetValues(horizontalBar_, XmNheight, &barHeight, nullptr);
    XtVaGetValues(verticalBar_, XmNwidth, &barWidth, nullptr);
    XtVaGetValues(scrolledWindow_, XmNspacing, &spacing, XmNscrolledWindowMarginWidth,
                  &marginWidth, XmNscrolledWindowMarginHeight, &marginHeight, nullptr);
    // The scrolled window insets the rows' window by its own shadow and by
    // the highlight of both bars, above and below.
    Dimension outerShadow = 0, verticalHighlight = 0, horizontalHighlight = 0;
    XtVaGetValues(scrolledWindow_, XmNshadowThickness, &outerShadow, nullptr);
    XtVaGetValues(verticalBar_, XmNhighlightThickness, &verticalHighlight, nullptr);
    XtVaGetValues(horizontalBar_, XmNhighlightThickness, &horizontalHighlight, nullptr);
    int insets = 2 * (outerShadow + verticalHighlight + horizontalHighlight);
    // Without visibleRows, ten rows of 20 pixels and a shadow of 2 ask for 200 + 4 = 204 pixels
    // for the rows; insets, bar, spacing and margins come on top.
    if (!heightGiven_)
        XtVaSetValues(scrolledWindow_, XmNheight,
                      rows * rowHeight_ + 2 * shadowThickness_ + insets + barHeight + spacing +
                          2 * marginHeight,
                      nullptr);
    if (!widthGiven_)
        XtVaSetValues(scrolledWindow_, XmNwidth, kDefaultWidth + barWidth + spacing + 2 * marginWidth,
                      nullptr);
    updatePage();
}

// Records the size of a pixmap a row shows; true when it is taller than
// every pixmap before it.
bool ZwTreeGrid::notePixmap(Pixmap pixmap) {
    const PixmapInfo* info = pixmapInfo(pixmap);
    // The height only grows here, so the rows do not shrink when the one with the tallest pixmap
    // is deleted.
    if (!info || info->height <= tallestPixmap_) return false;
    tallestPixmap_ = info->height;
    return true;
}

// XGetGeometry waits for an answer from the server, so a pixmap is asked about once and its size
// is kept, a failed query included. Null means no widget yet or no real pixmap.
const ZwTreeGrid::PixmapInfo* ZwTreeGrid::pixmapInfo(Pixmap pixmap) {
    if (!rowWindow_ || !hasPixmap(pixmap)) return nullptr;
    auto found = pixmaps_.find(pixmap);
    if (found != pixmaps_.end()) return &found->second;
    Window root;
    int x, y;
    unsigned width = 0, height = 0, border, depth = 0;
    PixmapInfo info;
    if (XGetGeometry(XtDisplay(rowWindow_), pixmap, &root, &x, &y, &width, &height, &border, &depth))
        info = {static_cast<int>(width), static_cast<int>(height), static_cast<int>(depth)};
    return &pixmaps_.emplace(pixmap, info).first->second;
}

void ZwTreeGrid::updateRowHeight() {
    // The tallest of text, pixmap and control sets the height for all rows alike: a font of 14
    // with no taller pixmap gives 14 + 2 * 2 = 18.
    int height = std::max({fontHeight_, tallestPixmap_, kControl}) + 2 * kRowPadding;
    if (height == rowHeight_) return;
    rowHeight_ = height;
    applyPreferredSize();
    // Marks the redraw without scheduling it; addRows and setRowPixmap call layoutChanged right
    // after.
    redrawAll_ = true;
}

// The drawn width of a row from its level to the end of its text.
int ZwTreeGrid::rowWidth(int row) {
    const ZwTreeGridRows::Row& r = rows_.row(row);
    // A width below 0 means not measured yet; any other is the stored result of an earlier call.
    if (r.width >= 0) return r.width;
    // One slot more than the level, because the control has a slot of its own before the content.
    // Level 1 with a pixmap 16 wide and a text of 50 gives 4 + 2 * 16 + 4 = 40, then 16 + 4 and 50
    // more: 110.
    int width = kMargin + (r.level + 1) * kIndent + kMargin;
    if (const PixmapInfo* info = pixmapInfo(r.pixmap)) width += info->width + kPixmapGap;
    if (r.string) width += XmStringWidth(renderTable_, r.string);
    rows_.setWidth(row, width);
    return width;
}

void ZwTreeGrid::setScrollBars() {
    int w, h;
    viewSize(&w, &h);
    int shown = rows_.shownCount();
    int page = rows_.pageRows();
    // Motif wants a range of at least 1 and a slider that fits in it, so an empty grid gets
    // maximum 1 and slider 1, a full bar.
    int maximum = std::max(shown, 1);
    int slider = std::clamp(page, 1, maximum);
    // Value, slider and maximum are checked against each other and therefore change in one call.
    // With 50 rows and a page of 12 the value ends at 38. Setting them this way does not run the
    // bar's callbacks, so a redraw started by the bar does not start another.
    XtVaSetValues(verticalBar_, XmNminimum, 0, XmNmaximum, maximum, XmNsliderSize, slider,
                  XmNvalue, std::min(rows_.topShown(), maximum - slider), XmNincrement, 1,
                  XmNpageIncrement, std::max(1, page - 1), nullptr);
    int view = std::max(w - 2 * shadowThickness_, 1);
    int content = std::max(contentWidth_, view);
    // Brings the offset back when the content got narrower or the window wider: content 300 in a
    // view of 200 allows 0 to 100. content is at least view, so the bounds stay in order.
    xOffset_ = std::clamp(xOffset_, 0, content - view);
    XtVaSetValues(horizontalBar_, XmNminimum, 0, XmNmaximum, content, XmNsliderSize, view,
                  XmNvalue, xOffset_, XmNincrement, kIndent, XmNpageIncrement,
                  std::max(1, view - kIndent), nullptr);
}

// Redraws at once instead of through the timeout, so that the rows follow a dragged slider.
void ZwTreeGrid::scrollTo(int topShown) {
    rows_.setTopShown(topShown);
    redrawAll_ = true;
    redrawNow();
}

void ZwTreeGrid::verticalMoved(Widget, XtPointer grid, XtPointer callData) {
    auto* self = static_cast<ZwTreeGrid*>(grid);
    self->scrollTo(static_cast<XmScrollBarCallbackStruct*>(callData)->value);
}

void ZwTreeGrid::horizontalMoved(Widget, XtPointer grid, XtPointer callData) {
    auto* self = static_cast<ZwTreeGrid*>(grid);
    self->xOffset_ = static_cast<XmScrollBarCallbackStruct*>(callData)->value;
    self->redrawAll_ = true;
    self->redrawNow();
}

void ZwTreeGrid::wheelMoved(int value, void* grid) { static_cast<ZwTreeGrid*>(grid)->scrollTo(value); }

void ZwTreeGrid::resized(Widget, XtPointer grid, XtPointer) {
    auto* self = static_cast<ZwTreeGrid*>(grid);
    // The page comes first, as the redraw takes the size of the vertical slider from it.
    self->updatePage();
    self->layoutChanged();
}

// ---------------------------------------------------------------------------
// Drawing

void ZwTreeGrid::rowChanged(int row) {
    // A negative row is accepted so that callers can pass a missing focus row untested. Once
    // redrawAll_ is set a single row adds nothing.
    if (row < 0 || redrawAll_) return;
    // The list holds row indices. They need no adjusting when rows are added or deleted, because
    // those changes ask for a full redraw, which ignores the list and empties it.
    if (redrawRows_.size() >= kMaxChangedRows)
        redrawAll_ = true;
    else
        redrawRows_.push_back(row);
    scheduleRedraw();
}

void ZwTreeGrid::layoutChanged() {
    widthsStale_ = true;
    redrawAll_ = true;
    scheduleRedraw();
}

void ZwTreeGrid::scheduleRedraw() {
    // One timeout serves all changes made before it runs. A frozen or unrealized grid gets none:
    // its flags keep the work until setLayoutFrozen(false) or the first exposure.
    if (redrawId_ || frozen_ || !realized()) return;
    redrawId_ = XtAppAddTimeOut(XtWidgetToApplicationContext(rowWindow_), 0, redrawTimeout, this);
}

void ZwTreeGrid::redrawTimeout(XtPointer grid, XtIntervalId*) {
    auto* self = static_cast<ZwTreeGrid*>(grid);
    // Xt has already dropped a timeout that expired, so its id is cleared before redrawNow could
    // try to remove it.
    self->redrawId_ = 0;
    self->redrawNow();
}

void ZwTreeGrid::update() { redrawNow(); }

void ZwTreeGrid::exposed(Widget, XtPointer grid, XtPointer callData) {
    auto* cbs = static_cast<XmDrawingAreaCallbackStruct*>(callData);
    // The server sends one exposure as several events whose count falls to 0; the whole view is
    // drawn once, at the last.
    if (cbs->event && cbs->event->type == Expose && cbs->event->xexpose.count > 0) return;
    auto* self = static_cast<ZwTreeGrid*>(grid);
    self->redrawAll_ = true;
    self->redrawNow();
}

// Does all pending work in a fixed order: widths, begin callback, bars, rows, end callback. It
// cancels a waiting timeout first, as that would find nothing left to do.
void ZwTreeGrid::redrawNow() {
    if (redrawId_) XtRemoveTimeOut(redrawId_);
    redrawId_ = 0;
    if (frozen_ || !realized()) return;   // what is pending stays pending
    // Only shown rows count towards the content width, so collapsing a branch can narrow it. This
    // must precede setScrollBars, which limits the horizontal offset by the result.
    if (widthsStale_) {
        int widest = 0;
        for (int k = 0, n = rows_.shownCount(); k < n; ++k)
            widest = std::max(widest, rowWidth(rows_.shownRow(k)));
        contentWidth_ = widest;
        widthsStale_ = false;
    }
    bool drawing = redrawAll_ || !redrawRows_.empty();
    // False means that the begin callback deleted the grid, so no member may be touched after it.
    if (drawing && !call(drawCallback, ReasonDrawBegin, nullptr, -1))
        return;
    // Read after the begin callback, which may have scrolled or changed the rows.
    int top = rows_.topShown();
    int end = std::min(rows_.shownCount(), top + rowsInView());
    if (redrawAll_) {
        // Runs before any row is drawn because it may still correct xOffset_, from which the rows
        // take their x.
        setScrollBars();
        drawFrame();
        for (int k = top; k < end; ++k) drawRow(rows_.shownRow(k), k);
        clearBelow(end);
    } else {
        for (int row : redrawRows_) {
            int k = rows_.shownIndex(row);
            // Rows that were scrolled away or hidden since they were noted are skipped; they are
            // drawn when they come into view.
            if (k >= top && k < end) drawRow(row, k);
        }
    }
    // Cleared before the end callback, so that a change made in it counts as new work and gets its
    // own redraw.
    redrawAll_ = false;
    redrawRows_.clear();
    if (drawing)
        call(drawCallback, ReasonDrawEnd, nullptr, -1);
}

void ZwTreeGrid::drawFrame() const {
    int w, h;
    viewSize(&w, &h);
    if (shadowThickness_ > 0)
        XmeDrawShadows(XtDisplay(rowWindow_), XtWindow(rowWindow_), topShadowGC_, bottomShadowGC_, 0,
                       0, static_cast<Dimension>(w), static_cast<Dimension>(h),
                       static_cast<Dimension>(shadowThickness_), XmSHADOW_IN);
}

XRectangle ZwTreeGrid::rowArea() const {
    int w, h, s = shadowThickness_;
    viewSize(&w, &h);
    return rect(s, s, w - 2 * s, h - 2 * s);
}

void ZwTreeGrid::clearBelow(int k) const {
    XRectangle area = rowArea();
    int y = rowY(k);
    int bottom = area.y + area.height;
    if (y >= bottom) return;
    Display* display = XtDisplay(rowWindow_);
    // drawRow leaves the clip of its row in the shared GC, which would cut this fill down to that
    // row.
    XSetClipMask(display, gc_, None);
    XSetForeground(display, gc_, background_);
    XFillRectangle(display, XtWindow(rowWindow_), gc_, area.x, y, area.width,
                   static_cast<unsigned>(bottom - y));
}

// One row, all of it: background, expand control, pixmap, text, focus.
void ZwTreeGrid::drawRow(int row, int k) {
    Display* display = XtDisplay(rowWindow_);
    Window window = XtWindow(rowWindow_);
    const ZwTreeGridRows::Row& r = rows_.row(row);
    XRectangle clip;
    // Cuts the last row at the inner edge so that it does not paint over the shadow: with 90
    // pixels for rows of 20, the fifth keeps 10.
    if (!intersect(rect(shadowThickness_, rowY(k), rowArea().width, rowHeight_), rowArea(), &clip))
        return;
    int y = rowY(k);
    // Selection swaps the grid's two colours and hides a background of the row's own.
    Pixel back = r.selected ? foreground_ : r.hasBackground ? r.background : background_;
    Pixel fore = r.selected ? background_ : foreground_;

    XSetClipRectangles(display, gc_, 0, 0, &clip, 1, Unsorted);
    XSetForeground(display, gc_, back);
    XFillRectangle(display, window, gc_, clip.x, clip.y, clip.width, clip.height);
    XSetForeground(display, gc_, fore);
    // Used by XCopyPlane, which paints the zero bits of a one-bit pixmap in the background colour.
    XSetBackground(display, gc_, back);

    // X coordinates are 16 bits on the wire: a part of a row outside the
    // clip is not sent, so that a row thousands of levels deep never shows
    // at a wrapped place.
    int x = slotX(row);
    if (rows_.hasControl(row) && x + kIndent > clip.x && x < clip.x + clip.width) {
        int bx = x + (kIndent - kControl) / 2, by = y + (rowHeight_ - kControl) / 2;
        int mid = kControl / 2;
        // XDrawRectangle covers one pixel more than the width it is given, so 8 makes a box of 9.
        // The strokes run from offset 2 to 6 through the middle at 4.
        XDrawRectangle(display, window, gc_, bx, by, kControl - 1, kControl - 1);
        XDrawLine(display, window, gc_, bx + 2, by + mid, bx + kControl - 3, by + mid);
        // The upright stroke turns the minus into a plus, the sign of a collapsed row.
        if (!r.expanded) XDrawLine(display, window, gc_, bx + mid, by + 2, bx + mid, by + kControl - 3);
    }
    // The slot is skipped with or without a control, so that rows of one level line up.
    x += kIndent;

    if (const PixmapInfo* info = pixmapInfo(r.pixmap)) {
        int py = y + (rowHeight_ - info->height) / 2;
        XRectangle part;
        if (info->depth > 0 && intersect(rect(x, py, info->width, info->height), clip, &part)) {
            if (hasPixmap(r.mask)) {
                // A clip mask replaces the clip rectangle of the GC, so from here the row's limits
                // are kept by copying no more than part.
                XSetClipMask(display, gc_, r.mask);
                XSetClipOrigin(display, gc_, x, py);
            }
            // The source offset skips what is cut off: a pixmap at x = -6 with the clip starting
            // at 2 is copied from its column 8. A colour pixmap must have the window's depth, a
            // one-bit one goes through XCopyPlane, and other depths are left out because the
            // server would refuse the copy.
            if (info->depth == depth_)
                XCopyArea(display, r.pixmap, window, gc_, part.x - x, part.y - py, part.width,
                          part.height, part.x, part.y);
            else if (info->depth == 1)
                XCopyPlane(display, r.pixmap, window, gc_, part.x - x, part.y - py, part.width,
                           part.height, part.x, part.y, 1);
            // Puts the row's clip back for the text, which the pixmap's mask would otherwise cut
            // away.
            XSetClipOrigin(display, gc_, 0, 0);
            XSetClipRectangles(display, gc_, 0, 0, &clip, 1, Unsorted);
        }
        x += info->width + kPixmapGap;
    }

    // Drawn from its start: the width only bounds the text, the clip cuts it.
    if (r.string && x < clip.x + clip.width && x >= SHRT_MIN)
        XmStringDraw(display, window, renderTable_, r.string, gc_, static_cast<Position>(x),
                     static_cast<Position>(y + (rowHeight_ - fontHeight_) / 2),
                     static_cast<Dimension>(std::max(r.width, clip.x + clip.width - x)),
                     XmALIGNMENT_BEGINNING, XmSTRING_DIRECTION_L_TO_R, &clip);

    if (hasFocus_ && row == rows_.focusRow()) {
        // Set once more because XmStringDraw was handed this GC together with a clip.
        XSetClipRectangles(display, gc_, 0, 0, &clip, 1, Unsorted);
        XSetLineAttributes(display, gc_, 0, LineOnOffDash, CapButt, JoinMiter);
        XDrawRectangle(display, window, gc_, shadowThickness_, y,
                       static_cast<unsigned>(rowArea().width - 1), static_cast<unsigned>(rowHeight_ - 1));
        // Back to solid lines, as the next row draws its control box with the same GC.
        XSetLineAttributes(display, gc_, 0, LineSolid, CapButt, JoinMiter);
    }
}

// ---------------------------------------------------------------------------
// Selection and focus

void ZwTreeGrid::selectRow(int row, bool notify) {
    ZwTreeGridRows::SelectionChange change = rows_.select(row);
    showChange(change);
    if (notify) this->notify(change, nullptr);
}

void ZwTreeGrid::deselectRow(int row, bool notify) {
    ZwTreeGridRows::SelectionChange change = rows_.deselect(row);
    showChange(change);
    if (notify) this->notify(change, nullptr);
}

void ZwTreeGrid::deselectAllRows(bool notify) {
    ZwTreeGridRows::SelectionChange change = rows_.deselectAll();
    showChange(change);
    if (notify) this->notify(change, nullptr);
}

void ZwTreeGrid::setFocusRow(int row) {
    int old = rows_.focusRow();
    rows_.setFocusRow(row);
    // Compares with the row the model now reports rather than with the argument, and redraws
    // nothing when the focus stayed where it was.
    if (old == rows_.focusRow()) return;
    rowChanged(old);
    rowChanged(rows_.focusRow());
}

void ZwTreeGrid::showChange(const ZwTreeGridRows::SelectionChange& change) {
    for (int row : change.deselected) rowChanged(row);
    for (int row : change.selected) rowChanged(row);
}

bool ZwTreeGrid::call(const Handler& handler, Reason reason, XEvent* event, int row) {
    if (!handler.function) return true;
    // A copy on the stack keeps the flag alive when the handler deletes the grid; the destructor
    // sets it to false, and the return value passes that on. Without a handler nothing can have
    // happened, so the answer is true.
    std::shared_ptr<bool> alive = alive_;
    handler.function(this, handler.data, CallbackInfo{reason, event, row});
    return *alive;
}

// Reports rows losing the selection before rows gaining it, and stops as soon as a handler has
// deleted the grid. The change is the caller's local, so the loops do not depend on the grid's
// memory.
bool ZwTreeGrid::notify(const ZwTreeGridRows::SelectionChange& change, XEvent* event) {
    for (int row : change.deselected)
        if (!call(deselectCallback, ReasonDeselect, event, row)) return false;
    for (int row : change.selected)
        if (!call(selectCallback, ReasonSelect, event, row)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Events

void ZwTreeGrid::input(Widget, XtPointer grid, XEvent* event, Boolean*) {
    auto* self = static_cast<ZwTreeGrid*>(grid);
    if (event->type == ButtonPress && event->xbutton.button == Button1)
        self->onButtonPress(event);
    else if (event->type == KeyPress)
        self->onKeyPress(event);
    else if (event->type == FocusIn)
        self->onFocusIn();
    else if (event->type == FocusOut)
        self->onFocusOut();
}

void ZwTreeGrid::onButtonPress(XEvent* event) {
    // Key events and the focus frame depend on the keyboard focus, so a click asks for it.
    XmProcessTraversal(rowWindow_, XmTRAVERSE_CURRENT);
    const XButtonEvent& press = event->xbutton;
    int row = rowAt(press.x, press.y);
    if (row < 0) return;
    int slot = slotX(row);
    // The whole slot of 16 pixels takes the click, not just the box of 9. Such a click is
    // forgotten for double clicks, so two quick ones toggle twice instead of activating the row.
    if (rows_.hasControl(row) && press.x >= slot && press.x < slot + kIndent) {
        lastClickRow_ = -1;
        toggleExpanded(row, event);
        return;
    }
    if (row == lastClickRow_ &&
        press.time - lastClickTime_ <= static_cast<Time>(XtGetMultiClickTime(press.display))) {
        // The second press activates and leaves the selection as the first one made it. Forgetting
        // the row makes a quick third press a first click again.
        lastClickRow_ = -1;
        call(activateCallback, ReasonActivate, event, row);
        return;
    }
    // Stored before the callbacks run: one of them may delete the grid, or replace rows and so
    // clear lastClickRow_, which a later store would undo.
    lastClickRow_ = row;
    lastClickTime_ = press.time;
    gesture(row, (press.state & ControlMask) != 0, (press.state & ShiftMask) != 0, event);
}

// A click, or a browse move, on the row: focus, selection and callbacks.
void ZwTreeGrid::gesture(int row, bool control, bool shift, XEvent* event) {
    int oldFocus = rows_.focusRow();
    ZwTreeGridRows::SelectionChange change = rows_.click(row, control, shift);
    rowChanged(oldFocus);
    rowChanged(row);
    showChange(change);
    // A plain click on a row that is already selected changes nothing in the model, but it is
    // reported as a selection all the same, so that the owner hears of it.
    if (change.empty() && !control && !shift && rows_.isSelected(row))
        change.selected.push_back(row);
    if (change.empty()) return;
    // Comes once for each gesture, after the single rows, and not at all when one of their
    // handlers deleted the grid.
    if (notify(change, event)) call(selectionChangedCallback, ReasonSelectionChanged, event, row);
}

// The model changes before the callback runs, so the owner finds the new state there. Nothing is
// touched after the callback, which may delete the grid.
void ZwTreeGrid::toggleExpanded(int row, XEvent* event) {
    bool expand = !rows_.row(row).expanded;
    rows_.setExpanded(row, expand);
    layoutChanged();
    if (expand)
        call(expandCallback, ReasonExpand, event, row);
    else
        call(collapseCallback, ReasonCollapse, event, row);
}

// Taking the keyboard focus with no focus row shown: the first row in view
// gets the focus frame, so that the keys start from what the user sees.
void ZwTreeGrid::onFocusIn() {
    hasFocus_ = true;
    int focus = rows_.focusRow();
    if (focus >= 0 && rows_.isShown(focus)) {
        // The row did not change, but its frame has to appear now that hasFocus_ is set.
        rowChanged(focus);
        return;
    }
    setFocusRow(rows_.topRow());
}

// As in a list, the focus frame shows only while the rows have the focus.
void ZwTreeGrid::onFocusOut() {
    hasFocus_ = false;
    // A click elsewhere came between: no double click with the next one.
    lastClickRow_ = -1;
    rowChanged(rows_.focusRow());
}

// The keys of a list, as XmList users know them: arrows, Page Up and Page
// Down, Home and End move the focus (with Shift, under the multiple-row
// policy, they select from the anchor to it; under browse the selection
// follows the focus); Space selects the focus row as a click does (Control
// and Shift as for clicks); Right or + expands it, Left or - collapses it,
// and Left on a row that is collapsed or does not expand goes to its
// parent; Return activates the focus row.
void ZwTreeGrid::onKeyPress(XEvent* event) {
    KeySym keysym = NoSymbol;
    char buffer[8];
    // Only the keysym is wanted. The lookup applies the modifiers, so that a plus typed with Shift
    // arrives as XK_plus.
    XLookupString(&event->xkey, buffer, sizeof buffer, &keysym, nullptr);
    const bool shift = (event->xkey.state & ShiftMask) != 0;
    const bool control = (event->xkey.state & ControlMask) != 0;
    const int focus = rows_.focusRow();
    // Home and End move by as many rows as there are, which is far enough from any row and leaves
    // stopping at the ends to moveFocus.
    const int all = std::max(rows_.count(), 1);
    switch (keysym) {
    case XK_Up:
    case XK_KP_Up: focusMoved(focus, rows_.moveFocus(-1), shift, event); return;
    case XK_Down:
    case XK_KP_Down: focusMoved(focus, rows_.moveFocus(1), shift, event); return;
    case XK_Prior:
    case XK_KP_Prior: focusMoved(focus, rows_.pageFocus(-1), shift, event); return;
    case XK_Next:
    case XK_KP_Next: focusMoved(focus, rows_.pageFocus(1), shift, event); return;
    case XK_Home:
    case XK_KP_Home: focusMoved(focus, rows_.moveFocus(-all), shift, event); return;
    case XK_End:
    case XK_KP_End: focusMoved(focus, rows_.moveFocus(all), shift, event); return;
    case XK_space:
    case XK_KP_Space:
        if (focus >= 0 && rows_.isShown(focus))
            gesture(focus, control, shift, event);
        return;
    case XK_Right:
    case XK_KP_Right:
    case XK_plus:
    case XK_KP_Add:
        // Opens a collapsed row and does nothing on an expanded one; closing is left to the keys
        // below.
        if (focus >= 0 && rows_.isShown(focus) && rows_.hasControl(focus) &&
            !rows_.row(focus).expanded)
            toggleExpanded(focus, event);
        return;
    case XK_Left:
    case XK_KP_Left:
    case XK_minus:
    case XK_KP_Subtract:
        if (focus < 0 || !rows_.isShown(focus))
            return;
        if (rows_.hasControl(focus) && rows_.row(focus).expanded) {
            toggleExpanded(focus, event);
        } else if (keysym == XK_Left || keysym == XK_KP_Left) {
            int parent = rows_.parentRow(focus);
            // A negative parent means there is no row to go to, and the focus stays.
            if (parent >= 0) {
                rows_.setFocusRow(parent);
                // Shift is not passed on, so going to the parent does not extend a selection.
                focusMoved(focus, parent, false, event);
            }
        }
        return;
    case XK_Return:
    case XK_KP_Enter:
        if (focus >= 0)
            call(activateCallback, ReasonActivate, event, focus);
        return;
    default: return;
    }
}

// After a key moved the focus (the rows' focus is already the new row):
// the row comes into view, both rows are drawn again, and the selection
// follows as the policy says.
void ZwTreeGrid::focusMoved(int old, int row, bool shift, XEvent* event) {
    if (row < 0) return;
    int top = rows_.topShown();
    // Scrolls in the model only; the comparison with the old top decides whether the whole view or
    // just two rows must be drawn.
    rows_.scrollIntoView(row);
    if (rows_.topShown() != top) {
        redrawAll_ = true;
        scheduleRedraw();
    }
    rowChanged(old);
    rowChanged(row);
    // Left to the end because the callbacks in gesture may delete the grid. Under browse the move
    // acts as a plain click whatever the modifiers; under multiple rows it selects only with
    // Shift, and otherwise just the focus moves.
    if (rows_.policy() == ZwTreeGridPolicy::BrowseRow)
        gesture(row, false, false, event);
    else if (shift && rows_.policy() == ZwTreeGridPolicy::MultipleRows)
        gesture(row, false, true, event);
}
