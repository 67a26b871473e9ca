/*
 * Turns the callbacks of an Impl's GL windows into virtual calls on the widget object, and puts
 * the GL areas inside a Motif form that draws a sunken shadow around them. Construction stores the
 * object's own address as client data and installs the routing functions, so events can arrive as
 * soon as widgets exist. Creation builds the form, then the areas inside it. A null frame_ means
 * that no form exists, whether it was never made, was destroyed here or went with its parent.
 */
#include "glwidgets/ZgwGLXWidget.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "graphics/ZgGL.h"
#include "widgets/ZwArgList.h"

#include <Xm/Form.h>
#include <Xm/Xm.h>

namespace {

// The pointer must have been stored as a ZgwGLXWidget*: the class has several bases, and a base
// pointer passed through void* could come back with the wrong address.
ZgwGLXWidget* widgetOf(void* client) { return static_cast<ZgwGLXWidget*>(client); }

void routeDraw(ZgwGLWidget::Impl*, void* client) { widgetOf(client)->draw(); }
void routeResize(ZgwGLWidget::Impl*, void* client) { widgetOf(client)->resize(); }
void routeInitGL(ZgwGLWidget::Impl*, void* client) { widgetOf(client)->initGL(); }
void routeInitOverlay(ZgwGLWidget::Impl*, void* client) { widgetOf(client)->initOverlay(); }
void routeDrawOverlay(ZgwGLWidget::Impl*, void* client) { widgetOf(client)->drawOverlay(); }
void routeEnter(ZgwGLWidget::Impl*, void* client) { widgetOf(client)->enter(); }
void routeLeave(ZgwGLWidget::Impl*, void* client) { widgetOf(client)->leave(); }
void routeInput(ZgwGLWidget::Impl*, void* client, XEvent* event) { widgetOf(client)->input(event); }
void routeSetup2D(ZgDrawingArea*, void* client) { widgetOf(client)->setupProjection(); }

}  // namespace

ZgwGLXWidget::ZgwGLXWidget() { route(false); }

// The copy starts without widgets and takes two main-window settings. Callbacks are routed afresh
// because their client data must be the copy's own address. Unlike a default-constructed object,
// it also receives enter and leave.
ZgwGLXWidget::ZgwGLXWidget(const ZgwGLXWidget& other) : ZgGLConfig(other), ZgwGLWidget(other) {
    impl_.mainWindow.backFaceCulling = other.impl_.mainWindow.backFaceCulling;
    impl_.mainWindow.clearColor = other.impl_.mainWindow.clearColor;
    route(true);
}

ZgwGLXWidget& ZgwGLXWidget::operator=(const ZgwGLXWidget& other) {
    if (this != &other) {
        ZgGLConfig::operator=(other);
        impl_.mainWindow.backFaceCulling = other.impl_.mainWindow.backFaceCulling;
        impl_.mainWindow.clearColor = other.impl_.mainWindow.clearColor;
    }
    return *this;
}

ZgwGLXWidget::~ZgwGLXWidget() {
    destroyWidgets();
    // Needed as well, since the call above returns early when frame_ is already null.
    impl_.destroyWidgets();
}

void ZgwGLXWidget::route(bool crossing) {
    impl_.setClient(this);
    Window& main = impl_.mainWindow;
    main.drawCallback = routeDraw;
    main.resizeCallback = routeResize;
    main.glInitCallback = routeInitGL;
    main.setup2DFunction = routeSetup2D;
    main.setup2DClientData = this;
    impl_.setInputCallback(routeInput);
    if (crossing) {
        impl_.enterCallback = routeEnter;
        impl_.leaveCallback = routeLeave;
    }
}

void ZgwGLXWidget::setupProjection() {
    const Window& main = impl_.mainWindow;
    applyProjection(main.width, main.height);
}

bool ZgwGLXWidget::createWidgets(Widget parent, const char* name, const ZwArgList& args,
                                 ZgxSharedContextCell* shareContext) {
    destroyWidgets();
    frame_ = XmCreateForm(parent, const_cast<char*>(name), args.args(),
                          static_cast<Cardinal>(args.count()));
    XtAddCallback(frame_, XmNdestroyCallback, frameDestroyed, this);
    // The areas are inset by this same margin, which keeps the shadow uncovered.
    XtVaSetValues(frame_, XmNshadowThickness, frameMargin, XmNshadowType, XmSHADOW_IN, nullptr);

    ZwArgList areaArgs;
    areaArgs.add(XmNtraversalOn, True);
    areaArgs.attachFormOffset("LRTB", frameMargin);
    if (!impl_.createDrawingAreas(frame_, "glWidget", areaArgs, shareContext)) {
        destroyWidgets();
        return false;
    }
    // The form itself stays unmanaged until manage() is called.
    impl_.manageWidgets();
    return true;
}

bool ZgwGLXWidget::createWidgetsWithOverlay(Widget parent, const char* name,
                                            ZgxSharedContextCell* shareContext) {
    // The flag stays set, so a later plain createWidgets asks for the overlay too.
    impl_.overlayWanted = true;
    Window& overlay = impl_.overlayWindow;
    overlay.glInitCallback = routeInitOverlay;
    overlay.drawCallback = routeDrawOverlay;
    return createWidgets(parent, name, ZwArgList(), shareContext);
}

void ZgwGLXWidget::manage() {
    if (frame_)
        XtManageChild(frame_);
}

void ZgwGLXWidget::unmanage() {
    if (frame_)
        XtUnmanageChild(frame_);
}

void ZgwGLXWidget::destroyWidgets() {
    if (!frame_)
        return;
    Widget frame = frame_;
    // Xt may postpone the destruction; a callback still registered could then clear the frame_ of
    // a newer form or reach a deleted object.
    XtRemoveCallback(frame, XmNdestroyCallback, frameDestroyed, this);
    frame_ = nullptr;
    impl_.destroyWidgets();
    XtDestroyWidget(frame);
}

void ZgwGLXWidget::frameDestroyed(Widget, XtPointer self, XtPointer) {
    static_cast<ZgwGLXWidget*>(self)->frame_ = nullptr;
}

void ZgwGLXWidget::viewRegion(float& left, float& right, float& bottom, float& top) const {
    impl_.mainWindow.imageRegion(*this, left, right, bottom, top);
}

void ZgwGLXWidget::viewTranslation(ZtCoordSystem& out) {
    Window& main = impl_.mainWindow;
    if (!main.isInitialized()) {
        out.setDiagonal(1);  // no context to ask
        return;
    }
    float m[16];
    main.makeCurrent();
    applyProjection(main.width, main.height);
    ZgGetModelviewMatrix(m);
    main.doneCurrent();
    ZtCoordSystem view(m);
    // For a view of rotation and shift, multiplying by the transposed rotation cancels the
    // turning: 90 degrees about z with a shift of (0, 0, 5) leaves just the shift (0, 0, 5). A
    // scaled view would keep its scale squared.
    ZtCoordSystem rotation = view;
    rotation[12] = rotation[13] = rotation[14] = 0;
    rotation.transpose();
    out.setConcatenation(rotation, view);  // view x rotation transposed
}
