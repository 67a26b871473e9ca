// The OpenGL widget the rest of the system derives from: a framed GLw
// drawing area named "glWidget" whose window callbacks call this object's
// virtual operations, and a camera (ZgGLConfig, a virtual base so that a
// subclass that is also another camera user shares one camera) that sets
// the projection for the window's size. A subclass overrides draw, resize,
// initGL and input; the defaults of the others do nothing, except
// setupProjection, which applies the camera.
//
//     class View : public ZgwGLXWidget { void draw() override; ... };
//     View view;
//     view.createWidgets(form, "view", args, nullptr);
//     view.manage();
//
// The frame is a Motif form with an inward shadow of frameMargin pixels;
// the drawing area sits frameMargin pixels inside it on every side.
#pragma once

#include "glwidgets/ZgwGLWidget.h"
#include "graphics/ZgGLConfig.h"

#include <X11/Intrinsic.h>

class ZtCoordSystem;
class ZwArgList;

class ZgwGLXWidget : public ZgwGLWidget, public virtual ZgGLConfig {
public:
    // Camera defaults; the routes from the main window to draw, resize,
    // initGL, setupProjection and input.
    ZgwGLXWidget();
    // Copies the camera, the back-face culling flag and the background
    // colour; routes as the constructor, plus enter and leave.
    ZgwGLXWidget(const ZgwGLXWidget& other);
    // Copies the camera, the culling flag and the background colour.
    ZgwGLXWidget& operator=(const ZgwGLXWidget& other);
    // Destroys the widgets (the frame with them) and the contexts.
    ~ZgwGLXWidget() override;

    // --- The virtual operations of ZgwGLWidget
    void draw() override = 0;
    void resize() override = 0;
    void initGL() override = 0;
    void input(XEvent* event) override = 0;
    void initOverlay() override {}
    void drawOverlay() override {}
    // The camera's projection for the main window's size.
    void setupProjection() override;
    void enter() override {}
    void leave() override {}

    // --- Widgets
    // The frame (a form named name with the caller's arguments) and in it
    // the drawing area "glWidget", created and managed; the frame is shown
    // by manage. False, with an error in the global state, when the screen
    // has no visual for the drawing area (the frame is then destroyed).
    bool createWidgets(Widget parent, const char* name, const ZwArgList& args,
                       ZgxSharedContextCell* shareContext);
    // The same with the overlay window wanted (made when the screen has an
    // overlay visual) and its callbacks routed to initOverlay and
    // drawOverlay, and no arguments.
    bool createWidgetsWithOverlay(Widget parent, const char* name,
                                  ZgxSharedContextCell* shareContext);
    void manage();
    void unmanage();
    void destroyWidgets();
    Widget frame() const { return frame_; }
    Widget glWidget() const { return impl_.widget(); }

    // --- The view
    // The image region of the camera in the main window (ZgFitRegion.h).
    void viewRegion(float& left, float& right, float& bottom, float& top) const;
    // The model-view matrix of the camera for the window's size multiplied
    // by the transpose of its own rotation part: the view's translation.
    // The identity before the main window has a context.
    void viewTranslation(ZtCoordSystem& out);

    Impl& impl() { return impl_; }
    const Impl& impl() const { return impl_; }
    Window& mainWindow() { return impl_.mainWindow; }
    int frameMargin = 4;  // shadow thickness of the frame, inset of the area

private:
    void route(bool crossing);
    static void frameDestroyed(Widget widget, XtPointer self, XtPointer callData);

    Impl impl_;
    Widget frame_ = nullptr;
};
