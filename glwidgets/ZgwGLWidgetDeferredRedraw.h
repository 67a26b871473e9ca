// The deferred redraw of one OpenGL window, apart from X: requests and
// exposures are served by an idle work procedure, which the event loop runs
// as soon as no event waits, so that any number of requests and exposures
// between two passes of the event loop cost one redraw, and the redraw
// follows the last of them without a wait. The window
// (ZgwGLWidget::Window) holds one of these and answers its Client
// operations with an Xt work procedure and drawing.
//
// States: idle, requested (a request waits for the work procedure), exposed
// (an exposure waits for it). One pending work procedure serves both.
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
        // Registers the work procedure, whose run calls workProcRan; false
        // when it could not be registered.
        virtual bool scheduleWorkProc() = 0;
        virtual bool widgetManaged() = 0;
    };

    int state = Idle;
    bool workProcPending = false;

    // Draws at once when the library-wide switch is off; otherwise the
    // state becomes requested and the work procedure is registered unless
    // pending.
    void request(Client& client);
    // Ignored unless the widget is managed and the state is idle; then the
    // state becomes exposed and the work procedure is registered unless
    // pending.
    void expose(Client& client);
    // The work procedure runs: draws unless the state is idle.
    void workProcRan(Client& client);
    // The state idle, then paint: a request made while drawing registers a
    // work procedure of its own.
    void redrawNow(Client& client);
};
