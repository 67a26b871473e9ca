// The deferred redraw of an OpenGL window without X: requests and
// exposures between two passes of the event loop cost one redraw, an
// unmanaged widget ignores exposures, the library-wide switch, and a
// request made while drawing.
#include "glwidgets/ZgwGLWidgetDeferredRedraw.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class FakeWindow : public ZgwGLWidgetDeferredRedraw::Client {
public:
    ZgwGLWidgetDeferredRedraw redraw;
    int paints = 0;
    int timers = 0;     // timed events armed
    int workProcs = 0;  // work procedures registered
    bool managed = true;
    std::function<void()> whilePainting;

    void paint() override {
        ++paints;
        if (whilePainting)
            whilePainting();
    }
    bool scheduleTimedEvent() override {
        ++timers;
        return true;
    }
    bool scheduleWorkProc() override {
        ++workProcs;
        return true;
    }
    bool widgetManaged() override { return managed; }

    // What the event loop does next: the armed timer, then the work
    // procedure (each only when pending).
    void runTimer() {
        if (redraw.timedEventPending)
            redraw.timedEventFired(*this);
    }
    void runWorkProc() {
        if (redraw.workProcPending)
            redraw.workProcRan(*this);
    }
};

using State = ZgwGLWidgetDeferredRedraw;

TEST(ZgwGLWidgetDeferredRedraw, TenRequestsDrawOnce) {
    FakeWindow w;
    for (int i = 0; i < 10; ++i)
        w.redraw.request(w);
    EXPECT_EQ(w.paints, 0) << "never inside the request";
    EXPECT_EQ(w.timers, 1);
    EXPECT_EQ(w.redraw.state, State::Requested);
    w.runTimer();
    w.runWorkProc();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.redraw.state, State::Idle);
    EXPECT_FALSE(w.redraw.timedEventPending);
}

TEST(ZgwGLWidgetDeferredRedraw, ExposuresDrawOnceFromTheWorkProcedure) {
    FakeWindow w;
    for (int i = 0; i < 3; ++i)
        w.redraw.expose(w);
    EXPECT_EQ(w.workProcs, 1);
    EXPECT_EQ(w.redraw.state, State::Exposed);
    w.runWorkProc();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.redraw.state, State::Idle);
}

TEST(ZgwGLWidgetDeferredRedraw, ExposeWhileARequestWaitsDrawsOnce) {
    for (bool timerFirst : {true, false}) {
        FakeWindow w;
        w.redraw.request(w);
        w.redraw.expose(w);  // ignored: a redraw is on its way
        EXPECT_EQ(w.workProcs, 0);
        if (timerFirst) {
            w.runTimer();
            w.runWorkProc();
        } else {
            w.runWorkProc();
            w.runTimer();
        }
        EXPECT_EQ(w.paints, 1);
    }
    // A request after an exposure: the timer finds the request and draws,
    // the work procedure then finds nothing.
    FakeWindow w;
    w.redraw.expose(w);
    w.redraw.request(w);
    w.runTimer();
    w.runWorkProc();
    EXPECT_EQ(w.paints, 1);
    // An exposure still waiting when the timer fires is left to the work
    // procedure.
    FakeWindow v;
    v.redraw.request(v);
    v.redraw.state = State::Exposed;
    v.runTimer();
    EXPECT_EQ(v.paints, 0);
}

TEST(ZgwGLWidgetDeferredRedraw, UnmanagedWidgetIgnoresExposures) {
    FakeWindow w;
    w.managed = false;
    w.redraw.expose(w);
    EXPECT_EQ(w.workProcs, 0);
    EXPECT_EQ(w.redraw.state, State::Idle);
    w.runWorkProc();
    EXPECT_EQ(w.paints, 0);
}

TEST(ZgwGLWidgetDeferredRedraw, SwitchedOffARequestDrawsAtOnce) {
    FakeWindow w;
    ZgwSetDeferredRedraw(false);
    w.redraw.request(w);
    w.redraw.request(w);
    ZgwSetDeferredRedraw(true);
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(w.timers, 0);
    EXPECT_EQ(w.redraw.state, State::Idle);
    EXPECT_TRUE(ZgwDeferredRedraw());
}

TEST(ZgwGLWidgetDeferredRedraw, ARequestWhileDrawingGetsARedrawOfItsOwn) {
    FakeWindow w;
    w.redraw.request(w);
    w.whilePainting = [&] {
        w.whilePainting = nullptr;
        w.redraw.request(w);
    };
    w.runTimer();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.timers, 2);
    EXPECT_EQ(w.redraw.state, State::Requested);
    w.runTimer();
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(w.redraw.state, State::Idle);
}

}  // namespace
