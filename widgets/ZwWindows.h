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

// Puts a minimum size into the top-level shell's size hints
// (WM_NORMAL_HINTS) and keeps a program-specified position out of them:
// Xt marks the position as the program's once a geometry request has moved
// the shell and writes it with every later change, and a window manager
// then leaves the window at that place (0,0) instead of placing it. A
// position the user gave (-geometry) stays.
void ZwSetShellMinimumSize(Widget shell, int width, int height);

// The outermost window below the root that holds the widget's window: the
// window manager's frame of a top-level window, or the shell's own window
// when no window manager runs.
Window ZwFrameWindow(Widget widget);
