/*
 * Joins a scene manipulator to its Motif widgets, its X events and its GL window. create() builds
 * the widgets and hooks the handlers; key, button and motion events then go through input() to the
 * manipulator, while enter and leave events and the popup menu have handlers of their own. GL work
 * outside a redraw runs between makeCurrent() and doneCurrent(). Xt holds this object as client
 * data, so the hooks must be removed before it goes, and the GL contexts must be destroyed while
 * the scene still exists.
 */
#include "glwidgets/ZagwSceneManip.h"

#include "drawing/ZagMaterial.h"
#include "graphics/ZgxGLContext.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwMenus.h"
#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwWindows.h"

#include <X11/IntrinsicP.h>
#include <X11/Xutil.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>

#include <algorithm>

namespace {

// The entries of the popup menu and the mouse mode each selects; a null
// name is the separator.
struct PopupEntry {
    const char* name;
    const char* label;
    int mode;
};
// buildPopupMenu() knows the separator by its null label; its name still names the widget. The
// menu items keep pointers to these entries, so the array must have static lifetime.
const PopupEntry PopupEntries[] = {
    {"tumbleBtn", "Tumble", ZagSceneManip::Tumble},     {"trackBtn", "Track", ZagSceneManip::Track},
    {"twistBtn", "Twist", ZagSceneManip::Twist},        {"sep1", nullptr, 0},
    {"panTiltBtn", "Pan/Tilt", ZagSceneManip::PanTilt}, {"rollBtn", "Roll", ZagSceneManip::Roll},
};

// Whether the widget is alive and not on its way out.
bool usable(Widget widget) { return widget && !widget->core.being_destroyed; }

}  // namespace

// --- Life cycle

ZagwSceneManip::ZagwSceneManip() {
    Window& main = mainWindow();
    main.depthBuffer = true;
    main.depthImagesAtClear = false;  // passCallback draws the second image pass
    // The listener holds a bare pointer to this object; the destructor takes it back.
    ZgxAddContextDestroyedListener(contextDestroyed, this);
}

ZagwSceneManip::~ZagwSceneManip() {
    // The order matters: view, widget hooks and event handler let go first, while the widgets and
    // the window they refer to are still there.
    detachFromView();
    removeWidgetHooks();
    eventHandler.detachWindow();
    // The contexts go now, while the scene whose lists they hold still
    // exists: the listener deletes them.
    impl().destroyContexts();
    // Must come after destroyContexts(), which needs the listener to free the scene's GL
    // resources.
    ZgxRemoveContextDestroyedListener(contextDestroyed, this);
}

// Frees the scene's GL resources when the main window's own context goes; any other context is
// ignored.
void ZagwSceneManip::contextDestroyed(GLXContext context, void* view) {
    auto* self = static_cast<ZagwSceneManip*>(view);
    // The window makes its context current for its listeners; a context
    // that is not current cannot be reached.
    if (context != self->mainWindow().contextRecord().context || glXGetCurrentContext() != context)
        return;
    // The qualified call runs the scene's version directly, which also holds while the destructor
    // is running.
    self->ZagScene::freeGLResources();
}

// Runs work in every case, with the context current only if the window has one. The answer is kept
// in hasContext, so doneCurrent() pairs with makeCurrent() even if work changes the window's
// state.
template <class Work>
void ZagwSceneManip::inContext(Work work) {
    const bool hasContext = mainWindow().isInitialized();
    if (hasContext)
        makeCurrent();
    work();
    if (hasContext)
        doneCurrent();
}

void ZagwSceneManip::updateGLResources() {
    // Tested here as well because inContext() would run the work without a context. Nothing is
    // lost by skipping: initGL() creates the resources later.
    if (mainWindow().isInitialized())
        inContext([this] { ZagScene::createGLResources(); });
}

// Takes ownership of the material and deletes it. The shared selection pointers and the scene's
// references are dropped first, so that nothing is left pointing at freed memory.
void ZagwSceneManip::deleteMaterial(ZagMaterial* material) {
    if (!material)
        return;
    if (ZagAnim::currentSelectionMaterial == material)
        ZagAnim::currentSelectionMaterial = nullptr;
    if (ZagAnim::selectionMaterial == material)
        ZagAnim::selectionMaterial = nullptr;
    forgetMaterial(material, true);
    // Without a context its list went with the last one (the listener
    // deleted it).
    inContext([material] { delete material; });
}

void ZagwSceneManip::removeAnimation(ZagAnim* animation) {
    if (!animation)
        return;
    // The GL resources are freed before the animation leaves the scene. Unlike deleteMaterial(),
    // this method does not itself delete its argument.
    inContext([animation] { animation->freeGLResources(true); });
    detachChild(animation);
}

// Undoes what create() and addOverlayDrawable() set up. Both the destructor and create() call it,
// so it must work with no hooks at all and when run twice: each pointer, flag and list is reset
// once it is dealt with.
void ZagwSceneManip::removeWidgetHooks() {
    // The drawing area still carrying our handlers: a widget destroyed
    // with its parent is forgotten by the GL window, and with it our
    // handlers are gone.
    if (hookedArea_ && hookedArea_ == glWidget()) {
        // Xt finds a handler by its procedure and client data, so these must stay the same as in
        // the XtAddEventHandler() call.
        XtRemoveEventHandler(hookedArea_, EnterWindowMask | LeaveWindowMask, False, crossingHandler,
                             this);
        if (popupHandlerInstalled_)
            XtRemoveEventHandler(hookedArea_, ButtonPressMask | ButtonReleaseMask, False,
                                 popupHandler, this);
    }
    hookedArea_ = nullptr;
    popupHandlerInstalled_ = false;

    // Null when no menu was built or when popupDestroyed() has already cleared it, so no dead
    // widget is touched.
    if (popupMenu) {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(popupMenu, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        // The separator is a child too but never got the callback, hence the push button test.
        for (Cardinal i = 0; i < count; ++i)
            if (XmIsPushButton(children[i]))
                XtRemoveCallback(children[i], XmNactivateCallback, modeActivated, this);
        XtRemoveCallback(popupMenu, XmNunmapCallback, popupUnmapped, this);
        XtRemoveCallback(popupMenu, XmNdestroyCallback, popupDestroyed, this);
        popupMenu = nullptr;  // the widget goes with the frame
    }

    Widget f = frame();
    // A cursor is set on an X window, which exists only once the frame is realized.
    if (usable(f) && XtIsRealized(f))
        ZwResetCursor(f);

    // Only drawables added through this class are in the list. The window does not keep them past
    // this point, and they are not deleted.
    for (ZgDrawable* drawable : overlayDrawables_)
        mainWindow().removeOverlayDrawable(drawable);
    overlayDrawables_.clear();
}

// --- Widgets

bool ZagwSceneManip::create(Widget parent, const char* name, const ZwArgList& args,
                            ZgxSharedContextCell* shareContext, bool wantPopup) {
    // Drops the hooks of an earlier create(). This also empties the overlay list, so overlay
    // drawables must be added after create(), not before.
    removeWidgetHooks();
    mainWindow().stencilWanted = true;
    // On failure hookedArea_ is still null, so a later removeWidgetHooks() has no handlers to take
    // off.
    if (!createWidgets(parent, name, args, shareContext))
        return false;
    // Remembered so that removeWidgetHooks() can tell whether the GL window still has the same
    // drawing area.
    hookedArea_ = glWidget();
    XtAddEventHandler(hookedArea_, EnterWindowMask | LeaveWindowMask, False, crossingHandler, this);
    // directCamera is read here once; changing it later neither adds nor removes the menu.
    if (!directCamera && wantPopup)
        buildPopupMenu();
    return true;
}

bool ZagwSceneManip::create(Widget parent, const char* name, ZgxSharedContextCell* shareContext,
                            bool wantPopup) {
    return create(parent, name, ZwArgList(), shareContext, wantPopup);
}

bool ZagwSceneManip::create(Widget parent, const char* name) {
    return create(parent, name, ZwArgList(), nullptr, true);
}

// Needs hookedArea_ to be set, since the button handler that posts the menu goes on the drawing
// area and not on the menu.
void ZagwSceneManip::buildPopupMenu() {
    ZwArgList args;
    args.add(XmNshadowThickness, ZwShadowThickness());
    args.add(XmNpopupEnabled, XmPOPUP_DISABLED);  // posted by popupHandler only
    popupMenu = XmCreatePopupMenu(frame(), const_cast<char*>("popupMenu"), args.args(),
                                  static_cast<Cardinal>(args.count()));
    for (const PopupEntry& entry : PopupEntries) {
        if (!entry.label) {
            XtManageChild(XmCreateSeparator(popupMenu, const_cast<char*>(entry.name), nullptr, 0));
            continue;
        }
        Widget item = ZwAddMenuItem(popupMenu, entry.name, entry.label, modeActivated, this, 0,
                                    XmCreatePushButton, XmNactivateCallback);
        // modeActivated() reads this pointer back, so one callback serves all the items.
        XtVaSetValues(item, XmNuserData, static_cast<XtPointer>(const_cast<PopupEntry*>(&entry)),
                      nullptr);
    }
    XtAddCallback(popupMenu, XmNunmapCallback, popupUnmapped, this);
    XtAddCallback(popupMenu, XmNdestroyCallback, popupDestroyed, this);
    XtAddEventHandler(hookedArea_, ButtonPressMask | ButtonReleaseMask, False, popupHandler, this);
    popupHandlerInstalled_ = true;
}

void ZagwSceneManip::popupHandler(Widget, XtPointer view, XEvent* event, Boolean*) {
    auto* self = static_cast<ZagwSceneManip*>(view);
    if (event->type != ButtonPress && event->type != ButtonRelease)
        return;
    const XButtonEvent& button = event->xbutton;
    // X reports the state just before the event. Pressing button 3 with Shift down gives state 1,
    // which meets ShiftMask, so no menu appears. Releasing button 3 alone gives Button3Mask, which
    // is left out of the mask and so does not block.
    const unsigned blocking = ShiftMask | ControlMask | Mod1Mask | Button1Mask | Button2Mask;
    if (button.button != Button3 || (button.state & blocking) || !self->popupMenu)
        return;
    // The position must be set before the menu is managed, because managing it is what posts it.
    XmMenuPosition(self->popupMenu, &event->xbutton);
    XtManageChild(self->popupMenu);
}

void ZagwSceneManip::modeActivated(Widget widget, XtPointer view, XtPointer) {
    XtPointer data = nullptr;
    XtVaGetValues(widget, XmNuserData, &data, nullptr);
    if (data)
        static_cast<ZagwSceneManip*>(view)->setMouseMode(static_cast<PopupEntry*>(data)->mode,
                                                         true);
}

void ZagwSceneManip::popupUnmapped(Widget, XtPointer view, XtPointer callData) {
    // The event that ended the menu still reaches the manipulator.
    auto* data = static_cast<XmAnyCallbackStruct*>(callData);
    // A menu can be unmapped without an event, for example by a program call; then there is
    // nothing to pass on.
    if (data && data->event)
        static_cast<ZagwSceneManip*>(view)->input(data->event);
}

void ZagwSceneManip::popupDestroyed(Widget, XtPointer view, XtPointer) {
    // Without this, popupHandler() and removeWidgetHooks() would use a destroyed widget.
    static_cast<ZagwSceneManip*>(view)->popupMenu = nullptr;
}

// These lookups go by widget name, so the strings must match those in PopupEntries.
Widget ZagwSceneManip::tumbleButton() { return ZwWidgetByName(popupMenu, "tumbleBtn"); }
Widget ZagwSceneManip::trackButton() { return ZwWidgetByName(popupMenu, "trackBtn"); }
Widget ZagwSceneManip::twistButton() { return ZwWidgetByName(popupMenu, "twistBtn"); }
Widget ZagwSceneManip::panTiltButton() { return ZwWidgetByName(popupMenu, "panTiltBtn"); }
Widget ZagwSceneManip::rollButton() { return ZwWidgetByName(popupMenu, "rollBtn"); }
// Takes the same setMouseMode() call as a choice from the menu, so both ways have the same effect.
void ZagwSceneManip::selectTumbleMode() { setMouseMode(Tumble, true); }
void ZagwSceneManip::selectTrackMode() { setMouseMode(Track, true); }
void ZagwSceneManip::selectTwistMode() { setMouseMode(Twist, true); }
void ZagwSceneManip::selectPanTiltMode() { setMouseMode(PanTilt, true); }
void ZagwSceneManip::selectRollMode() { setMouseMode(Roll, true); }

// --- Drawing

void ZagwSceneManip::draw() { render(this); }

int ZagwSceneManip::render(const ZgGLConfig* camera) {
    return ZagScene::render(camera, passCallback, this);
}

void ZagwSceneManip::passCallback(ZagScene*, void* view) {
    // Unbinds the scene's last material first, so that its state does not carry over into the
    // images.
    ZagMaterial::unbindCurrent();
    static_cast<ZagwSceneManip*>(view)->mainWindow().drawBackgroundImages(true);
}

void ZagwSceneManip::initGL() {
    // The scene's resources come first, so that the callback runs with them in place.
    ZagScene::createGLResources();
    if (initGLCallback)
        initGLCallback(this, initGLData);
    // A shape chosen before the frame was realized was only stored; this is where it gets shown.
    restoreCursor();
}

void ZagwSceneManip::freeGLResources() { ZagScene::freeGLResources(); }

void ZagwSceneManip::resize() {
    if (resizeCallback)
        resizeCallback(this, resizeData);
}

void ZagwSceneManip::setClearDepth(bool on) { mainWindow().depthBuffer = on; }

void ZagwSceneManip::renderPasses(const ZgGLConfig* camera, DrawCallback drawCallback,
                                  void* clientData) {
    drawPasses(camera, drawCallback, clientData);
}

bool ZagwSceneManip::isOrthographic() const { return orthoMode != 0; }

// --- Input

void ZagwSceneManip::input(XEvent* event) {
    switch (event->type) {
    case KeyPress:
    case KeyRelease: {
        // The text is not used; XLookupString() is called for the keysym.
        char text[40];
        KeySym keysym = NoSymbol;
        XLookupString(&event->xkey, text, sizeof text, &keysym, nullptr);
        const int code = ZgwModifierKeyCode(keysym);
        // The state is from before the event: pressing Control arrives without ControlMask,
        // releasing it arrives with it. The key code is what tells which key changed.
        const int modifiers = ZgwModifierFlags(event->xkey.state);
        if (event->type == KeyPress)
            keyPress(code, modifiers);
        else
            keyRelease(code, modifiers);
        break;
    }
    case ButtonPress:
        buttonPress(ZgwButtonNumber(&event->xbutton), ZgwModifierFlags(event->xbutton.state),
                    event->xbutton.x, event->xbutton.y);
        break;
    case ButtonRelease:
        buttonRelease(ZgwButtonNumber(&event->xbutton), ZgwModifierFlags(event->xbutton.state),
                      event->xbutton.x, event->xbutton.y);
        break;
    case MotionNotify:
        pointerMotion(ZgwModifierFlags(event->xmotion.state), event->xmotion.x, event->xmotion.y);
        break;
    // Enter and leave events are not handled here; crossingHandler() gets them.
    default: break;
    }
}

void ZagwSceneManip::crossingHandler(Widget, XtPointer view, XEvent* event, Boolean*) {
    auto* self = static_cast<ZagwSceneManip*>(view);
    if (event->type != EnterNotify && event->type != LeaveNotify)
        return;
    // enter() and leave() take no arguments and read the modifiers from here, so this must be
    // stored before they are called.
    self->crossingState_ = event->xcrossing.state;
    if (event->type == EnterNotify)
        self->enter();
    else
        self->leave();
}

void ZagwSceneManip::enter() {
    const unsigned state = crossingState_;
    // A modifier pressed outside the window sent no key event here, so entering with it down is
    // reported as a press. With button 1 held nothing is reported, which keeps the modes unchanged
    // during a drag. Entering with Alt alone calls altKeyChanged with true; with Alt and button 1
    // it is not called.
    if (!(state & Button1Mask)) {
        if (!directCamera && (state & Mod1Mask) && altKeyChanged)
            altKeyChanged.fn(client, true, altKeyChanged.data);
        if ((state & ControlMask) && !markerModesFromMouseMode && controlKeyChanged)
            controlKeyChanged.fn(client, true, controlKeyChanged.data);
    }
    afterEnter();
}

void ZagwSceneManip::leave() {
    const unsigned state = crossingState_;
    // The mirror of enter(): a modifier still held is reported as released, because its real
    // release may happen outside the window. afterLeave() runs in either case.
    if (!(state & Button1Mask)) {
        if (!directCamera && (state & Mod1Mask) && altKeyChanged)
            altKeyChanged.fn(client, false, altKeyChanged.data);
        if ((state & ControlMask) && !markerModesFromMouseMode && controlKeyChanged)
            controlKeyChanged.fn(client, false, controlKeyChanged.data);
    }
    afterLeave();
}

// --- Cursors

namespace {

void showCursor(Widget frame, int shape) {
    // Does nothing before the frame is realized or once it is being destroyed, so callers need not
    // test for that.
    if (!usable(frame) || !XtIsRealized(frame))
        return;
    if (shape == ZagwSceneManip::NoCursorShape)
        ZwResetCursor(frame);
    else
        ZwSetCursor(frame, static_cast<unsigned>(shape));
}

}  // namespace

void ZagwSceneManip::restoreCursor() { showCursor(frame(), cursorShape); }

void ZagwSceneManip::setCursorShape(int shape) {
    // Stored even when it cannot be shown yet, so that a later restoreCursor() can apply it.
    cursorShape = shape;
    restoreCursor();
}

void ZagwSceneManip::resetCursorShape() { setCursorShape(NoCursorShape); }

void ZagwSceneManip::beginRotate() {
    // Without directCamera the whole step is skipped, the base class's part included. The other
    // begin and end methods follow the same rule.
    if (!directCamera)
        return;
    ZagSceneManip::beginRotate();
    // Goes past setCursorShape() on purpose: cursorShape keeps the shape in force before the drag,
    // and endRotate() brings that one back.
    showCursor(frame(), RotateCursorShape);
}

void ZagwSceneManip::beginTrack() {
    if (!directCamera)
        return;
    ZagSceneManip::beginTrack();
    showCursor(frame(), TrackCursorShape);
}

void ZagwSceneManip::beginZoom() {
    if (!directCamera)
        return;
    ZagSceneManip::beginZoom();
    showCursor(frame(), ZoomCursorShape);
}

void ZagwSceneManip::endRotate() {
    if (!directCamera)
        return;
    // Shows the stored shape again; the drag never overwrote it.
    restoreCursor();
    ZagSceneManip::endRotate();
}

void ZagwSceneManip::endTrack() {
    if (!directCamera)
        return;
    restoreCursor();
    ZagSceneManip::endTrack();
}

void ZagwSceneManip::endZoom() {
    if (!directCamera)
        return;
    restoreCursor();
    ZagSceneManip::endZoom();
}

// --- The manipulator's window side

void ZagwSceneManip::requestRedraw() { mainWindow().requestRedraw(); }

bool ZagwSceneManip::pointerInWindow() { return impl().pointerInside; }

void ZagwSceneManip::viewportBounds(int& xmin, int& xmax, int& ymin, int& ymax) {
    const Window& main = mainWindow();
    // The bounds are inclusive pixel positions: a window of 800 by 600 gives 0 to 799 and 0 to
    // 599. A width of 0 gives an xmax of -1.
    xmin = 0;
    xmax = main.width - 1;
    ymin = 0;
    ymax = main.height - 1;
}

void ZagwSceneManip::makeCurrent() { mainWindow().makeCurrent(); }

void ZagwSceneManip::doneCurrent() { mainWindow().doneCurrent(); }

void ZagwSceneManip::applyProjection() {
    makeCurrent();
    // Its GL calls act on whichever context is current, hence the calls around it.
    setupProjection();
    doneCurrent();
}

void ZagwSceneManip::addOverlayDrawable(ZgDrawable* drawable) {
    mainWindow().addOverlayDrawable(drawable);
    // The list keeps each drawable once, however often it is added, so a single removal is enough
    // to clear it.
    if (std::find(overlayDrawables_.begin(), overlayDrawables_.end(), drawable) ==
        overlayDrawables_.end())
        overlayDrawables_.push_back(drawable);
}

void ZagwSceneManip::removeOverlayDrawable(ZgDrawable* drawable) {
    mainWindow().removeOverlayDrawable(drawable);
    auto it = std::find(overlayDrawables_.begin(), overlayDrawables_.end(), drawable);
    // A drawable that was never added through this class is simply not found, and the list stays
    // as it is.
    if (it != overlayDrawables_.end())
        overlayDrawables_.erase(it);
}

// Points into this object, so it is valid only as long as the view exists.
ZgManipHandler* ZagwSceneManip::manipHandler() { return &eventHandler; }

// The handler is tied to the window until detachManipHandler() or the destructor detaches it.
void ZagwSceneManip::attachManipHandler() { eventHandler.attachWindow(&impl()); }

void ZagwSceneManip::detachManipHandler() { eventHandler.detachWindow(); }
