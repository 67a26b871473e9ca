#include "widgets/ZwEventPumps.h"

#include "base/ZtNumericArray.h"

#include <X11/IntrinsicP.h>
#include <Xm/Xm.h>

#include <poll.h>
#include <unistd.h>

void ZwProcessPendingEvents(XtAppContext appContext) {
    while (XtAppPending(appContext)) XtAppProcessEvent(appContext, XtIMAll);
}

void ZwSyncAndProcessEvents(Widget widget) {
    XSync(XtDisplay(widget), False);
    ZwProcessPendingEvents(XtWidgetToApplicationContext(widget));
}

void ZwFlushXEvents(XtAppContext appContext, Widget widget) {
    bool dispatched;
    do {
        dispatched = false;
        XSync(XtDisplay(widget), False);
        while (XtAppPending(appContext) & XtIMXEvent) {
            XEvent event;
            XtAppNextEvent(appContext, &event);
            XtDispatchEvent(&event);
            dispatched = true;
        }
        XmUpdateDisplay(widget);
    } while (dispatched);
}

void ZwFlushWidgetEvents(Widget widget) {
    ZwFlushXEvents(XtWidgetToApplicationContext(widget), widget);
}

void ZwManageAndWaitForExpose(Widget widget) {
    XtManageChild(widget);
    XtAppContext app = XtWidgetToApplicationContext(widget);
    Display* display = XtDisplay(widget);
    const clock_t start = ZtClockTicks();
    const long limit = sysconf(_SC_CLK_TCK) / 4;
    // The limit is checked before each event, and the wait for an event
    // never outlasts it: a widget that is never exposed (its shell is not
    // shown) must not hold the caller until some unrelated event arrives.
    for (;;) {
        long elapsed = static_cast<long>(ZtClockTicks() - start);
        if (elapsed > limit) break;
        XtInputMask pending = XtAppPending(app);
        if (pending & XtIMXEvent) {
            XEvent event;
            XtAppNextEvent(app, &event);
            XtDispatchEvent(&event);
            if (event.type == Expose && XtWindow(widget) && event.xexpose.window == XtWindow(widget))
                break;
        } else if (pending) {
            XtAppProcessEvent(app, pending);
        } else {
            struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
            long ticksLeft = limit - elapsed + 1;
            long ms = ticksLeft * 1000 / sysconf(_SC_CLK_TCK);
            // Short slices, so that Xt timers falling due are run too.
            poll(&fd, 1, static_cast<int>(ms < 10 ? ms : 10));
        }
    }
    ZwFlushXEvents(app, widget);
}

bool ZwAncestorsManaged(Widget widget) {
    for (Widget w = XtParent(widget); w; w = XtParent(w)) {
        if (XtIsShell(w)) continue;
        if (!XtIsManaged(w)) return false;
    }
    return true;
}

namespace {
void noteDestroyed(Widget, XtPointer destroyed, XtPointer) { *static_cast<bool*>(destroyed) = true; }
}  // namespace

int ZwWaitForChoice(Widget widget, int* choice) {
    if (*choice) return 1;
    XtAppContext app = XtWidgetToApplicationContext(widget);
    // A callback run by the wait may destroy the dialog; the destroy
    // callback says so before the widget's memory goes, so the wait never
    // looks at a destroyed widget.
    bool destroyed = false;
    XtAddCallback(widget, XmNdestroyCallback, noteDestroyed, &destroyed);
    int result = 0;
    for (;;) {
        if (*choice) {
            result = 1;
            break;
        }
        // One event, timer or input at a time, so that a timer that makes
        // the choice or pops the dialog down ends the wait at once, not at
        // the next X event.
        XtAppProcessEvent(app, XtIMAll);
        // A widget destroyed from a timer inside a callback stays until that
        // callback returns, which this wait would hold up for ever.
        if (destroyed || widget->core.being_destroyed || !ZwAncestorsManaged(widget)) break;
    }
    if (!destroyed) XtRemoveCallback(widget, XmNdestroyCallback, noteDestroyed, &destroyed);
    return result;
}
