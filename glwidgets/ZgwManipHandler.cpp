/*
 * Feeds a window's X events to the inherited press, drag and release operations. Motion events are
 * only stored, and one Xt work procedure drags to the newest when the event loop is idle; a button
 * release or key press runs that step early. motionPending_ and motionWorkProcId_ are set and
 * cleared together, so a step is either run once or dropped. Positions are kept as X gives them
 * and flipped against the window height when passed on.
 */
#include "glwidgets/ZgwManipHandler.h"

#include <X11/keysym.h>

// The input callback and the work procedure both hold a raw pointer to this object, so they must
// go before it does.
ZgwManipHandler::~ZgwManipHandler() { detachWindow(); }

void ZgwManipHandler::attachWindow(ZgwGLWidget::Impl* window) {
    // Attaching the same window again keeps the existing registration and any waiting drag step.
    if (window_ == window)
        return;
    detachWindow();
    window_ = window;
    if (window_)
        window_->addInputCallback(inputFunction, this);
}

void ZgwManipHandler::detachWindow() {
    dropPendingMotion();
    if (window_)
        window_->removeInputCallback(inputFunction, this);
    window_ = nullptr;
}

void ZgwManipHandler::dropPendingMotion() {
    if (motionWorkProcId_)
        XtRemoveWorkProc(motionWorkProcId_);
    motionWorkProcId_ = 0;
    motionPending_ = false;
}

void ZgwManipHandler::changed() {
    if (window_)
        window_->mainWindow.requestRedraw();
}

void ZgwManipHandler::inputFunction(ZgwGLWidget::Impl*, void* handler, XEvent* event) {
    static_cast<ZgwManipHandler*>(handler)->handleEvent(event);
}

void ZgwManipHandler::handleEvent(XEvent* event) {
    if (!window_ || !window_->mainWindow.widget())
        return;
    ZgwGLWidget::Window& main = window_->mainWindow;
    switch (event->type) {
    case ButtonPress:
        if (static_cast<int>(event->xbutton.button) != button_)
            return;
        main.makeCurrent();
        // Motion still waiting here came before this press and must not become the first step of
        // the new drag.
        dropPendingMotion();
        lastX_ = event->xbutton.x;
        lastY_ = event->xbutton.y;
        // With a height of 400, y 30 from the top is passed on as 370. X reports the state from
        // just before the press, so the flags lack the button now going down.
        press(event->xbutton.x, main.height - event->xbutton.y,
              ZgwModifierFlags(event->xbutton.state));
        main.doneCurrent();
        return;
    case ButtonRelease:
        if (static_cast<int>(event->xbutton.button) != button_)
            return;
        // However slow the redraws were, the drag ends where the button
        // went up: the motion still pending, then the release's own place.
        finishMotion();
        // finishMotion may already have dragged to this place; the comparison avoids a second step
        // to it.
        if (event->xbutton.x != lastX_ || event->xbutton.y != lastY_)
            dragTo(event->xbutton.x, event->xbutton.y);
        release();
        return;
    case KeyPress:
        finishMotion();
        release();
        return;
    case MotionNotify:
        pendingMotion_ = event->xmotion;
        // While a work procedure waits, later motions only overwrite pendingMotion_: after x 10,
        // 20 and 35 in one burst, a single drag goes to 35.
        if (!motionPending_ && main.widget()) {
            motionWorkProcId_ =
                XtAppAddWorkProc(XtWidgetToApplicationContext(main.widget()), motionWorkProc, this);
            motionPending_ = true;
        }
        return;
    default: return;
    }
}

void ZgwManipHandler::finishMotion() {
    if (!motionPending_)
        return;
    dropPendingMotion();
    dragTo(pendingMotion_.x, pendingMotion_.y);
}

void ZgwManipHandler::dragTo(int x, int yFromTop) {
    lastX_ = x;
    lastY_ = yFromTop;
    // A step that waited while the window's widget was destroyed has no
    // window left to drag in.
    if (window_ && window_->mainWindow.widget())
        drag(x, window_->mainWindow.height - yFromTop);
}

Boolean ZgwManipHandler::motionWorkProc(XtPointer handler) {
    auto* self = static_cast<ZgwManipHandler*>(handler);
    // Cleared before the drag because returning True makes Xt remove this procedure; a kept id
    // would make dropPendingMotion remove it again.
    self->motionWorkProcId_ = 0;
    self->motionPending_ = false;
    self->dragTo(self->pendingMotion_.x, self->pendingMotion_.y);
    return True;
}

int ZgwModifierFlags(unsigned state) {
    // The bits add up: Button1 with Shift gives 0x01 | 0x20 = 0x21.
    int flags = 0;
    if (state & Button1Mask)
        flags |= 0x01;
    if (state & Button2Mask)
        flags |= 0x02;
    if (state & (Button3Mask | Button4Mask | Button5Mask))
        flags |= 0x04;
    if (state & Mod1Mask)
        flags |= 0x08;
    if (state & ControlMask)
        flags |= 0x10;
    if (state & ShiftMask)
        flags |= 0x20;
    return flags;
}

int ZgwButtonNumber(const XButtonEvent* event) {
    if (event->button == Button1)
        return 1;
    if (event->button == Button2)
        return 2;
    return 3;
}

int ZgwModifierKeyCode(KeySym keysym) {
    switch (keysym) {
    case XK_Shift_L: return 6;
    case XK_Shift_R: return 5;
    case XK_Control_L: return 4;
    case XK_Control_R: return 3;
    case XK_Meta_L:
    case XK_Alt_L: return 2;
    case XK_Meta_R:
    case XK_Alt_R: return 1;
    default: return 0;  // Caps_Lock and Shift_Lock among them
    }
}
