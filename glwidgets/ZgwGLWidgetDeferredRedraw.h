// The deferred redraw of one OpenGL window, apart from X: a request is
// served by a one-shot timed event and an exposure by an idle work
// procedure, so that any number of requests and exposures between two passes
// of the event loop cost one redraw. The window (ZgwGLWidget::Window) holds
// one of these and answers its Client operations with Xt timers, work
// procedures and drawing.
//
// States: idle, requested (a request waits for the timed event), exposed (an
// exposure waits for the work procedure). Whichever of the two runs first
// draws; the other finds the state idle.
#pragma once

// The library-wide switch (on at start-up): off, a request draws at once.
void ZgwSetDeferredRedraw(bool on);
bool ZgwDeferredRedraw();

class ZgwGLWidgetDeferredRedraw {
public:
    enum State { Idle = 0, Requested = 1, Exposed = 2 };

    // What the window supplies.
    class Client {
    public:
        virtual ~Client() = default;
        // Draws now.
        virtual void paint() = 0;
        // Arms the one-shot timed event, whose expiry calls timedEventFired;
        // false when it could not be armed.
        virtual bool scheduleTimedEvent() = 0;
        // Registers the work procedure, whose run calls workProcRan; false
        // when it could not be registered.
        virtual bool scheduleWorkProc() = 0;
        virtual bool widgetManaged() = 0;
    };

    int state = Idle;
    bool timedEventPending = false;
    bool workProcPending = false;

    // Draws at once when the library-wide switch is off; otherwise the
    // state becomes requested and the timed event is armed unless pending.
    void request(Client& client);
    // Ignored unless the widget is managed and the state is idle; then the
    // state becomes exposed and the work procedure is registered unless
    // pending.
    void expose(Client& client);
    // The timed event expired: draws when the state is requested (an
    // exposure waiting is left to the work procedure).
    void timedEventFired(Client& client);
    // The work procedure runs: draws unless the state is idle.
    void workProcRan(Client& client);
    // The state idle, then paint: a request made while drawing arms a
    // timed event of its own.
    void redrawNow(Client& client);
};
