// The manipulators of an OpenGL widget: a manipulator handler
// (ZgManipHandler.h) fed by the input events of the widget's main window.
// X button, motion and key events become press, drag and release in window
// coordinates with the origin at the bottom left; pointer motion is
// coalesced so that at most one drag step runs per pass of the event loop,
// and a release (or a key ending the drag) first drags to the last motion
// and to the release's own place, so that a drag ends where the pointer was
// let go; after each manipulation the widget is asked for a redraw.
//
// Also the three small mappings from X event data to the toolkit's own
// codes that the 3-D view uses for its keyboard and mouse modes.
#pragma once

#include "glwidgets/ZgwGLWidget.h"
#include "graphics/ZgManipHandler.h"

#include <X11/Intrinsic.h>

class ZgwManipHandler : public ZgManipHandler {
public:
    ZgwManipHandler() = default;
    // Detaches from the window; a pending drag step is dropped.
    ~ZgwManipHandler() override;

    // Takes the input events of the implementation's main window.
    void attachWindow(ZgwGLWidget::Impl* window);
    // Stops taking them: the input function is removed from the window and
    // a pending drag step is dropped.
    void detachWindow();
    ZgwGLWidget::Impl* window() const { return window_; }
    // The X button that starts a manipulation (1 by default).
    void setButton(int button) { button_ = button; }
    int button() const { return button_; }
    bool motionPending() const { return motionPending_; }

    // Asks the attached widget's main window for a redraw.
    void changed() override;

    // What the handler does with one input event of the main window;
    // nothing once the window has lost its widget (a drag step still
    // waiting then does nothing either).
    void handleEvent(XEvent* event);

private:
    static void inputFunction(ZgwGLWidget::Impl* impl, void* handler, XEvent* event);
    static Boolean motionWorkProc(XtPointer handler);
    void dropPendingMotion();
    // Runs the pending drag step now, if there is one.
    void finishMotion();
    // A drag step to a place given from the window's top, as X gives it.
    void dragTo(int x, int yFromTop);

    ZgwGLWidget::Impl* window_ = nullptr;
    int button_ = 1;
    XMotionEvent pendingMotion_{};  // the last motion not yet handled
    bool motionPending_ = false;    // a work procedure for it is registered
    XtWorkProcId motionWorkProcId_ = 0;
    int lastX_ = 0, lastY_ = 0;  // the last place pressed or dragged to, from the top
};

// The toolkit flag word of an X event state: Button1 0x01, Button2 0x02,
// Button3, 4 or 5 0x04, Alt (Mod1) 0x08, Control 0x10, Shift 0x20.
int ZgwModifierFlags(unsigned state);
// 1 for button 1, 2 for button 2, 3 for any other button.
int ZgwButtonNumber(const XButtonEvent* event);
// The code of a modifier key: Shift_L 6, Shift_R 5, Control_L 4,
// Control_R 3, Meta_L and Alt_L 2, Meta_R and Alt_R 1, any other 0.
int ZgwModifierKeyCode(KeySym keysym);
