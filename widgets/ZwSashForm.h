// ZwSashForm: a left and a right pane that share the width of their
// container across a 9-pixel sash. Dragging the sash with button 1 shows an
// XOR line across both panes and moves the sash where the button is
// released; when the container's width changes, the left pane keeps its
// width (or, with keepLeft cleared, the right pane). Callers build their
// content in the two pane forms.
#pragma once

#include "widgets/ZwCallbackHandler.h"

#include <X11/Intrinsic.h>

class ZwArgList;

// The widths of the two panes after a layout; the sash stands at leftWidth
// and the right pane at leftWidth + 9. A rightWidth of -1 means the right
// pane has no room left and keeps its geometry.
struct ZwSashPlacement {
    int leftWidth;
    int rightWidth;
};
constexpr int ZwSashWidth = 9;

// The layout of a container W wide from the left width (the given one with
// useGiven, else the pane's present width leftWidth) and the right pane's
// present width.
ZwSashPlacement ZwSashLayout(int containerWidth, int leftWidth, int rightWidth, bool useGiven,
                             bool keepLeft);
// The layout used before the container has a window.
ZwSashPlacement ZwSashFitToWidth(int containerWidth, int leftWidth, int rightWidth, bool keepLeft);
// The left width a drag asks for: the pane's width moved by the pointer's
// travel, at least 0, and leaving room for the sash.
int ZwSashDraggedWidth(int containerWidth, int leftWidth, int dragStart, int dragEnd);

class ZwSashForm : public ZwCallbackHandler<ZwSashForm> {
public:
    ZwSashForm() = default;
    // Takes the event handlers off the widgets that still exist and ends a
    // drag in progress; the widgets go with their parent.
    ~ZwSashForm();

    // The container (an XmDrawingArea with the caller's arguments) and its
    // three children "leftForm", "sash" and "rightForm"; the container is
    // not managed.
    void create(Widget parent, const char* name, const ZwArgList& args);
    Widget containerWidget() const { return container; }
    Widget leftPane() const { return leftForm; }
    Widget rightPane() const { return rightForm; }
    bool isManaged() const;
    void manage();
    void unmanage();

    // The drag, as the sash's button events drive it (root x coordinates).
    void beginDrag(int xRoot);
    void drawDragLine(int xRoot);
    void endDrag(int xRoot);
    // Places the panes: the given left width with useGiven, else the present
    // one; with only one pane shown, it takes the whole container.
    void layout(bool useGiven, int leftWidth);
    void fitToWidth();

    bool hideLeft = false;
    bool hideRight = false;
    bool dragging = false;
    int dragStart = 0;      // root x of the pointer when the drag began
    int dragLineX = -1;     // container x of the XOR line on screen, -1: none
    int keepLeft = 1;       // non-zero: the left pane keeps its width on resize

private:
    void resized();
    void containerDestroyed();
    // Manages the panes and the sash by the hide flags; false when both
    // panes are hidden.
    bool syncPanes();
    // The container's and the panes' sizes, when both panes are shown; with
    // one pane shown it is placed over the whole container and the answer
    // is false, as it is when both are hidden.
    bool readSizes(Dimension* width, Dimension* height, Dimension* leftWidth, Dimension* rightWidth);
    void place(int leftWidth, int rightWidth);
    void drawLineAt(int x);

    static void onSashButton(Widget, XtPointer self, XEvent* event, Boolean*);
    static void onSashMotion(Widget, XtPointer self, XEvent* event, Boolean*);
    static void onVisibility(Widget, XtPointer self, XEvent* event, Boolean*);

    Widget container = nullptr;
    Widget leftForm = nullptr;
    Widget sash = nullptr;
    Widget rightForm = nullptr;
    GC gc = nullptr;        // the XOR context, made at the first drag
};
