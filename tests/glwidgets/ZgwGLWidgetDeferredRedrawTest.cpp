// The deferred redraw of an OpenGL window without X: requests and
// exposures between two passes of the event loop cost one redraw from one
// work procedure, an unmanaged widget ignores exposures, the library-wide
// switch, and a request made while drawing.
#include "glwidgets/ZgwGLWidgetDeferredRedraw.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class FakeWindow : public ZgwGLWidgetDeferredRedraw::Client {
public:
    ZgwGLWidgetDeferredRedraw redraw;
    int paints = 0;
    int workProcs = 0;  // work procedures registered
    bool managed = true;
    std::function<void()> whilePainting;

    void paint() override {
        ++paints;
        if (whilePainting)
            whilePainting();
    }
    bool scheduleWorkProc() override {
        ++workProcs;
        return true;
    }
    bool widgetManaged() override { return managed; }

    // What the event loop does once it has no event waiting: the work
    // procedure, when one is pending.
    void runWorkProc() {
        if (redraw.workProcPending)
            redraw.workProcRan(*this);
    }
};

using State = ZgwGLWidgetDeferredRedraw;

TEST(ZgwGLWidgetDeferredRedraw, TenRequestsDrawOnceFromTheWorkProcedure) {
    FakeWindow w;
    for (int i = 0; i < 10; ++i)
        w.redraw.request(w);
    EXPECT_EQ(w.paints, 0) << "never inside the request";
    EXPECT_EQ(w.workProcs, 1) << "the idle work procedure serves a request, no timer";
    EXPECT_EQ(w.redraw.state, State::Requested);
    w.runWorkProc();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.redraw.state, State::Idle);
    EXPECT_FALSE(w.redraw.workProcPending);
    w.runWorkProc();
    EXPECT_EQ(w.paints, 1);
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

TEST(ZgwGLWidgetDeferredRedraw, RequestsAndExposuresShareOneRedraw) {
    for (bool requestFirst : {true, false}) {
        SCOPED_TRACE(requestFirst ? "request, then exposure" : "exposure, then request");
        FakeWindow w;
        if (requestFirst) {
            w.redraw.request(w);
            w.redraw.expose(w);  // ignored: a redraw is on its way
        } else {
            w.redraw.expose(w);
            w.redraw.request(w);
        }
        EXPECT_EQ(w.workProcs, 1);
        EXPECT_EQ(w.redraw.state, State::Requested);
        w.runWorkProc();
        w.runWorkProc();
        EXPECT_EQ(w.paints, 1);
    }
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
    EXPECT_EQ(w.workProcs, 0);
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
    w.runWorkProc();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.workProcs, 2);
    EXPECT_EQ(w.redraw.state, State::Requested);
    w.runWorkProc();
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(w.redraw.state, State::Idle);
}

}  // namespace
