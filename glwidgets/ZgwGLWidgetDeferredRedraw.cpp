#include "glwidgets/ZgwGLWidgetDeferredRedraw.h"

namespace {

bool deferredRedraw = true;

}  // namespace

void ZgwSetDeferredRedraw(bool on) { deferredRedraw = on; }
bool ZgwDeferredRedraw() { return deferredRedraw; }

void ZgwGLWidgetDeferredRedraw::request(Client& client) {
    if (!deferredRedraw) {
        redrawNow(client);
        return;
    }
    state = Requested;
    if (!workProcPending)
        workProcPending = client.scheduleWorkProc();
}

void ZgwGLWidgetDeferredRedraw::expose(Client& client) {
    if (!client.widgetManaged() || state != Idle)
        return;
    state = Exposed;
    if (!workProcPending)
        workProcPending = client.scheduleWorkProc();
}

void ZgwGLWidgetDeferredRedraw::workProcRan(Client& client) {
    workProcPending = false;
    if (state != Idle)
        redrawNow(client);
}

void ZgwGLWidgetDeferredRedraw::redrawNow(Client& client) {
    // The state is idle before drawing, so that a request made while
    // drawing is served by a redraw of its own rather than lost.
    state = Idle;
    client.paint();
}
