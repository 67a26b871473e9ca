// The one Motif shell of a benchmark program that measures widgets: opened
// on the display of $DISPLAY on first use, realized, with a form to hold the
// widgets under test. Without a display the shell stays null and the
// benchmarks skip themselves (needX).
#pragma once

#include "widgets/ZwResources.h"

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <benchmark/benchmark.h>

namespace bench {

struct XSession {
    XtAppContext app = nullptr;
    Widget shell = nullptr;
    Widget form = nullptr;
};

// The program's session; the size is the shell's on the first call (later
// sizes are ignored).
inline XSession* xSession(Dimension width = 320, Dimension height = 600) {
    static XSession* session = [width, height] {
        auto* s = new XSession;
        int argc = 1;
        char name[] = "bench";
        char* argv[] = {name, nullptr};
        XtToolkitInitialize();
        s->app = XtCreateApplicationContext();
        Display* display =
            XtOpenDisplay(s->app, nullptr, "bench", ZwApplicationClass, nullptr, 0, &argc, argv);
        if (!display)
            return s;
        s->shell = XtVaAppCreateShell("bench", ZwApplicationClass, applicationShellWidgetClass,
                                      display, XmNwidth, width, XmNheight, height, nullptr);
        s->form = XmCreateForm(s->shell, const_cast<char*>("form"), nullptr, 0);
        XtManageChild(s->form);
        XtRealizeWidget(s->shell);
        return s;
    }();
    return session;
}

// Sends what is queued to the server and handles every event that came back.
inline void drainX() {
    XSession* s = xSession();
    XSync(XtDisplay(s->shell), False);
    while (XtAppPending(s->app))
        XtAppProcessEvent(s->app, XtIMAll);
}

// True with a display; otherwise the benchmark is marked skipped.
inline bool needX(benchmark::State& state) {
    if (xSession()->shell)
        return true;
    state.SkipWithError("no X display");
    return false;
}

}  // namespace bench
