// Window-level helpers: cached font cursors and the invisible cursor,
// window-manager protocol callbacks on shells, and the window-manager frame
// of a top-level window.
#pragma once

#include <X11/Intrinsic.h>

// Defines the font cursor of that shape (XC_watch and the like) on the
// widget's window; each cursor is created once per display and kept.
void ZwSetCursor(Widget widget, unsigned int shape);
void ZwResetCursor(Widget widget);
// The pointer becomes invisible over the widget's window.
void ZwSetBlankCursor(Widget widget);

// Calls callback with clientData when the window manager sends the
// protocol message protocolAtom (in WM_PROTOCOLS) to the shell.
void ZwAddProtocolCallback(Widget shell, Atom protocolAtom, XtCallbackProc callback,
                           XtPointer clientData);
// The same for WM_DELETE_WINDOW, which a window manager's close sends.
void ZwAddDeleteWindowCallback(Widget shell, XtCallbackProc callback, XtPointer clientData);

// The outermost window below the root that holds the widget's window: the
// window manager's frame of a top-level window, or the shell's own window
// when no window manager runs.
Window ZwFrameWindow(Widget widget);
