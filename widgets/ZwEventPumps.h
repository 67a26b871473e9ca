// The event pumps: the loops that nested modal waits and forced updates run
// inside callbacks. Any callback, timer or input handler of the program can
// run inside them, so callers must expect the widget tree to change
// underneath.
#pragma once

#include <X11/Intrinsic.h>

// Processes everything pending (X events, timers, input, signals) without
// waiting.
void ZwProcessPendingEvents(XtAppContext appContext);
// XSync, then ZwProcessPendingEvents on the widget's application context.
void ZwSyncAndProcessEvents(Widget widget);
// Repeats XSync, dispatch of the pending X events and XmUpdateDisplay until
// a pass finds no X event.
void ZwFlushXEvents(XtAppContext appContext, Widget widget);
void ZwFlushWidgetEvents(Widget widget);
// Manages the widget and dispatches events until its window is exposed or
// a quarter of a second has passed, then ZwFlushXEvents.
void ZwManageAndWaitForExpose(Widget widget);

// True when every ancestor of the widget that is not a shell is managed
// (the widget itself is not tested).
bool ZwAncestorsManaged(Widget widget);
// The modal pump. Returns 1 as soon as *choice is non-zero (tested before
// each event); otherwise processes one X event, timer or input at a time
// (callbacks set the choice) and returns 0 once
// the widget's non-shell ancestors are no longer all managed, or once the
// widget has been destroyed or is on its way out.
int ZwWaitForChoice(Widget widget, int* choice);
