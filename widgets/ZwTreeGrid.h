// ZwTreeGrid: a one-column tree of rows in a scrolled window, the widget
// under the hierarchical list. Each row has a level, an expand control when
// it expands and has rows below it, a pixmap with its mask, a compound
// string and a background; the rows below a collapsed row stay in the
// grid, hidden, and keep their indices. The user selects rows with button 1 (plain, Control and Shift
// clicks under a selection policy), activates one with a double click or
// Return, moves the focus row with the keys of a list (arrows, Page Up and
// Page Down, Home and End, with Shift to extend the selection), selects it
// with Space and expands or collapses a row with its control or with Right
// and Left; the owner hears of each through callbacks, the same ones for a
// key as for the click that makes the same change.
//
// It is not a general grid: one column, no headings, no cell borders, no
// editing, no drag of its own. Button 2 and every button-2 event are left
// to the owner (the hierarchical list adds its own handlers for dragging
// items and draws its drop marker with XOR on rowWindow()); the grid never
// starts a Motif drag.
//
// An owner that draws over the rows itself (XOR) hears of every drawing
// of the grid through drawCallback.
//
// Widgets: an XmScrolledWindow (widget(): the one to attach in a form and
// to manage) with application-defined scrolling, holding an XmDrawingArea
// (rowWindow(): the rows, inside a shadow frame of shadowThickness()
// pixels) and two real XmScrollBars. The rows are drawn with the default
// text render table of the drawing area; a redraw draws only the rows in
// view and is deferred to the event loop (update() draws at once), so that
// many changes cost one redraw.
//
// Sizes: every row has the same height (the font's, or the tallest pixmap
// seen, plus a margin); a level indents a row by one control step. Coordinates
// are those of rowWindow()'s window. A grid of thousands of rows stays
// cheap: adding and deleting rows are linear in the rows moved, expanding
// and collapsing are constant until the next redraw or query, which costs
// one pass over the rows; scrolling and drawing cost only the rows in view.
//
// Lifecycle: construct, set the callbacks, create(), add rows, manage().
// The destructor destroys the widgets when they still exist; when a parent
// destroys them first, the grid forgets them and keeps its rows. Row
// operations work before create() as well (they are then only data).
#pragma once

#include "base/ZtStr.h"
#include "widgets/ZwTreeGridRows.h"

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <map>
#include <memory>
#include <vector>

struct ZwWheelScroll;

class ZwTreeGrid {
public:
    // -----------------------------------------------------------------------
    // [SECTION] Callbacks

    enum Reason {
        ReasonSelect = 1,        // a row was selected
        ReasonDeselect,          // a row was deselected
        ReasonSelectionChanged,  // after the select and deselect calls of a user gesture
        ReasonActivate,          // double click on a row, or Return on the focus row
        ReasonExpand,            // the user expanded the row (already expanded)
        ReasonCollapse,          // the user collapsed the row (already collapsed)
        ReasonDrawBegin,         // the grid is about to draw rows (row -1)
        ReasonDrawEnd,           // it has drawn them (row -1)
    };
    struct CallbackInfo {
        Reason reason;
        XEvent* event;   // the button press or key press; null for calls from code
        int row;         // the row concerned (selection changed: the row clicked or moved to)
    };
    using Callback = void (*)(ZwTreeGrid* grid, void* data, const CallbackInfo& info);
    struct Handler {
        Callback function = nullptr;   // null: no call
        void* data = nullptr;
    };

    // A user gesture that changes the selection calls deselectCallback for
    // each row it deselects, then selectCallback for each row it selects
    // (both ascending), then selectionChangedCallback once. A click that
    // leaves the selection as it was, on the one row already selected,
    // selects that row again (as a click on a selected item of a list
    // does), so that the owner can show it again. The selection operations
    // below with notify true call only the first two.
    Handler selectCallback;
    Handler deselectCallback;
    Handler selectionChangedCallback;
    Handler activateCallback;
    Handler expandCallback;
    Handler collapseCallback;
    // Called around every drawing of rows (redraws, exposures, scrolling):
    // an owner that draws over the rows with XOR (a drop marker) takes its
    // drawing away at ReasonDrawBegin, while the window still shows what it
    // was drawn over, and puts it back at ReasonDrawEnd, so that no redraw
    // cuts through it. The callback must not change the grid.
    Handler drawCallback;

    // -----------------------------------------------------------------------
    // [SECTION] Creation

    ZwTreeGrid();
    ~ZwTreeGrid();
    ZwTreeGrid(const ZwTreeGrid&) = delete;
    ZwTreeGrid& operator=(const ZwTreeGrid&) = delete;

    // Builds the widgets, unmanaged, named name (the scrolled window; the
    // drawing area is "rowWindow", the bars "verticalScrollBar" and
    // "horizontalScrollBar"). The arguments go to the scrolled window (form
    // attachments, sizes), except these names:
    //   "shadowThickness"   the frame around the rows (default 2);
    //   "visibleRows"       setVisibleRows;
    //   "selectionPolicy"   setSelectionPolicy, a ZwTreeGridPolicy value;
    // and these, which a grid of this kind takes and ignores: "columns",
    // "visibleColumns", "simpleHeadings", "headingRows", "listSizePolicy",
    // "resizePolicy", "visualPolicy", "scrollingPolicy", "useTextWidget",
    // "autoSelect", "rowType", "cellLeftBorderType", "cellRightBorderType",
    // "cellTopBorderType", "cellBottomBorderType", "layoutFrozen" (use
    // setLayoutFrozen) and "scrollRow" (use setScrollRow). Returns widget().
    Widget create(Widget parent, const char* name, const Arg* args = nullptr, Cardinal count = 0);
    // Manages widget(). Unless the arguments gave a width or a height, the
    // scrolled window is first given the preferred size: the visible rows
    // and the scroll bars as they are now (an owner styles the bars between
    // create() and manage()).
    void manage();
    void unmanage();

    Widget widget() const { return scrolledWindow_; }
    Widget rowWindow() const { return rowWindow_; }
    Widget verticalScrollBar() const { return verticalBar_; }
    Widget horizontalScrollBar() const { return horizontalBar_; }
    int shadowThickness() const { return shadowThickness_; }

    // -----------------------------------------------------------------------
    // [SECTION] Rows

    int rowCount() const { return rows_.count(); }
    // Adds count rows before position (-1, or any position outside
    // 0..rowCount(), appends); the strings are copied.
    void addRows(int position, const ZwTreeGridRowDef* rows, int count);
    // Deletes the rows position .. position + count - 1 that exist.
    void deleteRows(int position, int count);
    // Deletes the rows of the spans (ZwTreeGridRows::erase) with one move
    // of the rows after them and one redraw.
    void deleteRows(const std::vector<ZwRowSpan>& spans);
    void deleteAllRows();

    // Reading a row out of range gives 0, false, null or an unspecified
    // pixmap; setting one is ignored.
    int rowLevel(int row) const;
    XmString rowString(int row) const;   // owned by the grid
    ZtStr rowText(int row) const;        // the string read with the default tag; null for none
    Pixmap rowPixmap(int row) const;
    Pixmap rowMask(int row) const;
    bool rowExpands(int row) const;
    bool rowIsExpanded(int row) const;
    // The row's own background, else the grid's background.
    Pixel rowBackground(int row) const;
    void setRowString(int row, XmString string);
    void setRowPixmap(int row, Pixmap pixmap, Pixmap mask);
    void setRowExpands(int row, bool expands);
    // Shows or hides the row's descendants; no callback.
    void setRowExpanded(int row, bool expanded);
    void setRowBackground(int row, Pixel background);

    // -----------------------------------------------------------------------
    // [SECTION] Layout and scrolling

    // Not hidden by a collapsed ancestor.
    bool isRowShown(int row) const;
    // Shown and at least partly inside the window; the same rows for which
    // rowRect succeeds. The geometry queries answer from the window's size
    // once the widgets exist (before it is realized too); before create()
    // they find no row.
    bool isRowVisible(int row) const;
    // The row under the point of rowWindow()'s window, -1 for none (the
    // frame, below the last row, outside the window).
    int rowAt(int x, int y) const;
    // The rectangle of a visible row: the width of the row area between the
    // frame's sides, the row's full height. False for a row that is hidden,
    // scrolled off or out of range.
    bool rowRect(int row, XRectangle* rect) const;
    // The expand control of a visible row that expands and has rows below
    // it; false otherwise.
    bool expandControlRect(int row, XRectangle* rect) const;

    // The first row in view, -1 when no row is shown. Setting it scrolls
    // that row (or the shown row before it, when it is hidden) to the top,
    // as far as the last page allows.
    int scrollRow() const;
    void setScrollRow(int row);
    // While frozen the grid neither draws nor updates its scroll bars;
    // thawing draws everything once.
    bool layoutFrozen() const { return frozen_; }
    void setLayoutFrozen(bool frozen);
    // The preferred height in rows (0: a default of 10); visibleRows() gives
    // the value set, or when none was set the whole rows the window holds.
    int visibleRows() const;
    void setVisibleRows(int rows);
    // Draws every pending change now. An owner that draws over the rows
    // with XOR calls it first, so that no deferred redraw cuts through its
    // drawing afterwards.
    void update();

    // -----------------------------------------------------------------------
    // [SECTION] Selection and focus

    ZwTreeGridPolicy selectionPolicy() const { return rows_.policy(); }
    void setSelectionPolicy(ZwTreeGridPolicy policy) { rows_.setPolicy(policy); }
    // With notify, selectCallback and deselectCallback are called for the
    // rows that change (event null). Under the single-row and browse
    // policies, selecting a row deselects the others.
    void selectRow(int row, bool notify);
    void deselectRow(int row, bool notify);
    void deselectAllRows(bool notify);
    bool isRowSelected(int row) const { return rows_.isSelected(row); }
    int selectedRowCount() const { return rows_.selectedCount(); }
    std::vector<int> selectedRows() const { return rows_.selectedRows(); }
    // The focus row (drawn with a dotted outline while the rows have the
    // keyboard focus; Return activates it).
    int focusRow() const { return rows_.focusRow(); }
    void setFocusRow(int row);

    // The row data, for reading.
    const ZwTreeGridRows& rows() const { return rows_; }

private:
    struct PixmapInfo {
        int width = 0, height = 0, depth = 0;
    };

    bool inRange(int row) const { return row >= 0 && row < rows_.count(); }
    bool realized() const;
    void connect(bool on);
    void forget();
    void takeArgs(const Arg* args, Cardinal count, std::vector<Arg>* passOn);
    // Geometry
    void viewSize(int* width, int* height) const;
    XRectangle rowArea() const;
    int rowY(int shownIndex) const;
    int rowsInView() const;
    int slotX(int row) const;
    void updatePage();
    void updateRowHeight();
    void applyPreferredSize();
    bool notePixmap(Pixmap pixmap);
    const PixmapInfo* pixmapInfo(Pixmap pixmap);
    int rowWidth(int row);
    void setScrollBars();
    void scrollTo(int topShown);
    // Drawing
    void rowChanged(int row);
    void layoutChanged();
    void rowsReplaced();
    void showChange(const ZwTreeGridRows::SelectionChange& change);
    void scheduleRedraw();
    void redrawNow();
    void drawFrame() const;
    void drawRow(int row, int shownIndex);
    void clearBelow(int shownIndex) const;
    // Events and callbacks
    void onButtonPress(XEvent* event);
    void onKeyPress(XEvent* event);
    void onFocusIn();
    void onFocusOut();
    void focusMoved(int old, int row, bool shift, XEvent* event);
    void gesture(int row, bool control, bool shift, XEvent* event);
    void toggleExpanded(int row, XEvent* event);
    // Each returns false when a callback deleted the grid.
    bool notify(const ZwTreeGridRows::SelectionChange& change, XEvent* event);
    bool call(const Handler& handler, Reason reason, XEvent* event, int row);

    static void destroyed(Widget, XtPointer grid, XtPointer);
    static void exposed(Widget, XtPointer grid, XtPointer callData);
    static void resized(Widget, XtPointer grid, XtPointer);
    static void input(Widget, XtPointer grid, XEvent* event, Boolean*);
    static void verticalMoved(Widget, XtPointer grid, XtPointer callData);
    static void horizontalMoved(Widget, XtPointer grid, XtPointer callData);
    static void wheelMoved(int value, void* grid);
    static void redrawTimeout(XtPointer grid, XtIntervalId*);

    ZwTreeGridRows rows_;
    Widget scrolledWindow_ = nullptr;
    Widget rowWindow_ = nullptr;
    Widget verticalBar_ = nullptr;
    Widget horizontalBar_ = nullptr;
    int shadowThickness_ = 2;
    int visibleRows_ = 0;
    bool widthGiven_ = false;    // the caller sized the scrolled window
    bool heightGiven_ = false;
    bool frozen_ = false;
    bool hasFocus_ = false;  // the rows have the keyboard focus: the focus row is framed

    // Looks, made by create().
    XmRenderTable renderTable_ = nullptr;
    GC gc_ = nullptr;
    GC topShadowGC_ = nullptr;
    GC bottomShadowGC_ = nullptr;
    Pixel background_ = 0;
    Pixel foreground_ = 0;
    int depth_ = 0;          // of the row window
    int fontHeight_ = 0;
    int tallestPixmap_ = 0;
    int rowHeight_ = 1;
    int contentWidth_ = 0;   // widest shown row
    int xOffset_ = 0;        // horizontal scroll, pixels
    std::map<Pixmap, PixmapInfo> pixmaps_;

    // Pending drawing.
    XtIntervalId redrawId_ = 0;
    bool widthsStale_ = true;   // contentWidth_ to be measured again
    bool redrawAll_ = true;
    std::vector<int> redrawRows_;

    // Double clicks.
    int lastClickRow_ = -1;
    Time lastClickTime_ = 0;

    ZwWheelScroll* wheel_ = nullptr;
    // Cleared by the destructor: event code checks it after each callback,
    // which may have deleted the grid.
    std::shared_ptr<bool> alive_;
};
