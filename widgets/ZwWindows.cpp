#include "widgets/ZwWindows.h"

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <X11/Xutil.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>

namespace {

// The process-wide cursor cache, newest first; entries are never removed.
struct CachedCursor {
    Display* display;
    unsigned int shape;
    Cursor cursor;
    CachedCursor* next;
};
CachedCursor* cursorCache = nullptr;

Cursor fontCursor(Display* display, unsigned int shape) {
    for (CachedCursor* c = cursorCache; c; c = c->next)
        if (c->display == display && c->shape == shape) return c->cursor;
    cursorCache = new CachedCursor{display, shape, XCreateFontCursor(display, shape), cursorCache};
    return cursorCache->cursor;
}

}  // namespace

void ZwSetCursor(Widget widget, unsigned int shape) {
    Display* display = XtDisplay(widget);
    Cursor cursor = fontCursor(display, shape);
    if (!XtWindow(widget)) return;
    XDefineCursor(display, XtWindow(widget), cursor);
    XFlush(display);
}

void ZwResetCursor(Widget widget) {
    if (!XtWindow(widget)) return;
    XUndefineCursor(XtDisplay(widget), XtWindow(widget));
    XFlush(XtDisplay(widget));
}

void ZwSetBlankCursor(Widget widget) {
    Display* display = XtDisplay(widget);
    Window window = XtWindow(widget);
    if (!window) return;
    static const char zeros[8] = {};
    Pixmap bitmap = XCreateBitmapFromData(display, window, zeros, 8, 8);
    XColor black = {};
    Cursor cursor = XCreatePixmapCursor(display, bitmap, bitmap, &black, &black, 0, 0);
    XFreePixmap(display, bitmap);
    XDefineCursor(display, window, cursor);
    XFreeCursor(display, cursor);
}

void ZwAddProtocolCallback(Widget shell, Atom protocolAtom, XtCallbackProc callback,
                           XtPointer clientData) {
    Atom protocols = XmInternAtom(XtDisplay(shell), const_cast<char*>("WM_PROTOCOLS"), False);
    XmAddProtocolCallback(shell, protocols, protocolAtom, callback, clientData);
}

void ZwAddDeleteWindowCallback(Widget shell, XtCallbackProc callback, XtPointer clientData) {
    Atom deleteWindow = XmInternAtom(XtDisplay(shell), const_cast<char*>("WM_DELETE_WINDOW"), False);
    ZwAddProtocolCallback(shell, deleteWindow, callback, clientData);
}

void ZwSetShellMinimumSize(Widget shell, int width, int height) {
    if (!XtIsWMShell(shell))
        return;
    auto* wm = reinterpret_cast<WMShellWidget>(shell);
    wm->shell.client_specified =
        static_cast<Boolean>(wm->shell.client_specified & ~_XtShellPPositionOK);
    wm->wm.size_hints.flags &= ~PPosition;
    XtVaSetValues(shell, XmNminWidth, width, XmNminHeight, height, nullptr);
    if (!XtIsRealized(shell))
        return;
    // Xt writes the hints only when it sees them change: the window's copy
    // may still hold the position written when it was realized.
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    long supplied = 0;
    if (XGetWMNormalHints(XtDisplay(shell), XtWindow(shell), hints, &supplied)) {
        hints->flags = (hints->flags & ~PPosition) | PMinSize;
        hints->min_width = width;
        hints->min_height = height;
        XSetWMNormalHints(XtDisplay(shell), XtWindow(shell), hints);
    }
    XFree(hints);
}

Window ZwFrameWindow(Widget widget) {
    Display* display = XtDisplay(widget);
    Window root = RootWindow(display, DefaultScreen(display));
    Window window = XtWindow(widget);
    while (window) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root || !parent) break;
        window = parent;
    }
    return window;
}
