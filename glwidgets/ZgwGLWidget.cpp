/*
 * Puts an OpenGL drawing area, with an optional overlay plane, inside a Motif widget tree and
 * keeps its context, size, redraws and input in step with the Xt callbacks. createDrawingAreas
 * picks the visuals and makes the widgets; the context comes later, when the drawing area reports
 * its GL set-up and initializeGL runs. From then on expose events and redraw requests pass through
 * redraw_, which ends in paint, while input goes to the owner's dispatchInput. The flags
 * glInitialized_ and sizeHeld_ gate the drawing paths: nothing binds the context before set-up
 * succeeds or while a new size is refused. Teardown takes the callbacks off first and releases the
 * context before the X window is forgotten.
 */
#include "glwidgets/ZgwGLWidget.h"

#include "base/ZtErrorState.h"
#include "base/ZtStandingFence.h"
#include "glwidgets/ZgwGLwDrawingArea.h"
#include "graphics/ZgDrawable.h"
#include "graphics/ZgFontText.h"
#include "graphics/ZgGL.h"
#include "graphics/ZgGLX.h"
#include "graphics/ZgLRect.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwShortCuts.h"

#include <X11/Xutil.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const GLwDrawingAreaCallbackStruct* glwCall(const void* callData) {
    return static_cast<const GLwDrawingAreaCallbackStruct*>(callData);
}

// The GLX attribute list the drawing area chooses its visual with (the
// order GLw itself uses); colour sizes only for RGBA, since colour-index
// visuals have no colour components. Returns the number of ints written,
// None included.
int buildAttributes(int* out, bool rgba, bool doubleBuffer, int level, int depthSize,
                    int stencilSize) {
    // A double-buffered RGBA request at level 0 with depth 16 and stencil 8 takes 13 ints: two
    // flags, six for the colour sizes, two each for depth and stencil, and None. With a level as
    // well it is 15, so the caller's array needs room for that many. The flags stand alone while
    // the sizes are name and value pairs, and a value missing from a pair would make GLX misread
    // the rest.
    int n = 0;
    if (rgba)
        out[n++] = GLX_RGBA;
    if (doubleBuffer)
        out[n++] = GLX_DOUBLEBUFFER;
    if (level != 0) {
        out[n++] = GLX_LEVEL;
        out[n++] = level;
    }
    if (rgba) {
        for (int attribute : {GLX_RED_SIZE, GLX_GREEN_SIZE, GLX_BLUE_SIZE}) {
            out[n++] = attribute;
            out[n++] = 1;
        }
    }
    if (depthSize != 0) {
        out[n++] = GLX_DEPTH_SIZE;
        out[n++] = depthSize;
    }
    if (stencilSize != 0) {
        out[n++] = GLX_STENCIL_SIZE;
        out[n++] = stencilSize;
    }
    out[n++] = None;
    return n;
}

// Whether the screen has a visual for the attributes, of the kind asked
// for: Mesa answers a request without GLX_RGBA with an RGBA visual, as it
// renders no colour index.
bool screenHasVisual(Widget parent, int* attributes, bool rgba) {
    Display* display = XtDisplay(parent);
    XVisualInfo* visual =
        glXChooseVisual(display, XScreenNumberOfScreen(XtScreen(parent)), attributes);
    if (!visual)
        return false;
    // glXGetConfig returns 0 on success, so a failed query counts as no visual. The XVisualInfo
    // belongs to the caller of glXChooseVisual and is freed once its kind is known.
    int isRgba = 0;
    const bool ok = glXGetConfig(display, visual, GLX_RGBA, &isRgba) == 0 && (isRgba != 0) == rgba;
    XFree(visual);
    return ok;
}

// Pointer motion without a button reaches the input callback too.
XtTranslations motionTranslations() {
    // Parsed once and kept for the life of the program, since the compiled table can be merged
    // into any number of widgets.
    static XtTranslations table = XtParseTranslationTable("<Motion>: glwInput()");
    return table;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Window: life

ZgwGLWidget::Window::Window(Impl* owner, bool rgbaWindow, bool doubleBuffered)
    : doubleBuffer(doubleBuffered), owner_(owner) {
    rgba = rgbaWindow;
    depthBuffer = false;
    clearColor = 0;
}

// Destroying the widget already releases the context through forgetWidget; the second call covers
// a window that has no widget left.
ZgwGLWidget::Window::~Window() {
    destroyWidget();
    destroyContext();
    overlayDrawables_.clear();
    colorCells_.setSize(0);
    if (currentWindow() == this)
        forgetCurrentWindow();
    magic_ = 0;
}

// Each callback carries this window as its client data, and Xt removes a callback only when
// function and data both match. A callback added here therefore needs its counterpart in
// detachCallbacks, or it could fire on a deleted window. Augmenting the translations adds the
// motion binding without replacing bindings the widget already has.
void ZgwGLWidget::Window::attach(Widget widget) {
    widget_ = widget;
    XtAddCallback(widget, XmNdestroyCallback, destroyCallback, this);
    XtAddCallback(widget, GLwNginitCallback, ginitCallback, this);
    XtAddCallback(widget, GLwNexposeCallback, exposeCallback, this);
    XtAddCallback(widget, GLwNresizeCallback, resizeCallback_, this);
    XtAddCallback(widget, GLwNinputCallback, inputCallback, this);
    if (this == &owner_->mainWindow)
        XtAugmentTranslations(widget, motionTranslations());
}

// Must run while widget_ is still set, so before forgetWidget. The crossing handlers sit on the
// main widget only, hence the test for the main window.
void ZgwGLWidget::Window::detachCallbacks() {
    if (!widget_)
        return;
    XtRemoveCallback(widget_, XmNdestroyCallback, destroyCallback, this);
    XtRemoveCallback(widget_, GLwNginitCallback, ginitCallback, this);
    XtRemoveCallback(widget_, GLwNexposeCallback, exposeCallback, this);
    XtRemoveCallback(widget_, GLwNresizeCallback, resizeCallback_, this);
    XtRemoveCallback(widget_, GLwNinputCallback, inputCallback, this);
    if (this == &owner_->mainWindow)
        owner_->removeCrossingHandlers();
}

// Cuts every tie to a widget that is going or gone, without destroying it. The work procedure goes
// first because it holds a pointer to this window. The context is released before xWindow_ is
// cleared, since destroyContext needs that window to bind the context for its listeners.
void ZgwGLWidget::Window::forgetWidget() {
    if (workProcId_)
        XtRemoveWorkProc(workProcId_);
    workProcId_ = 0;
    redraw_ = ZgwGLWidgetDeferredRedraw();
    destroyContext();
    widget_ = nullptr;
    xWindow_ = 0;
}

void ZgwGLWidget::Window::destroyContext() {
    if (context_.context) {
        // The listeners told of the context's end (the font lists, a
        // scene's display lists) delete what they keep through it: it is
        // made current on its window for them, and afterwards the context
        // that was current before is again, or none.
        GLXContext own = context_.context;
        GLXContext previous = glXGetCurrentContext();
        GLXDrawable previousDrawable = glXGetCurrentDrawable();
        // Without an X window there is nothing to bind to, and the context is released unbound.
        if (previous != own && xWindow_)
            ZgxMakeCurrent(xWindow_, own);
        context_.release();
        // If the context being destroyed was itself the current one, there is nothing to return to
        // and the thread is left with no context.
        if (previous && previous != own)
            ZgxMakeCurrent(previousDrawable, previous);
        else
            ZgxMakeCurrent(0, nullptr);
    }
    context_.valid = false;
    glInitialized_ = false;
    if (currentWindow() == this)
        forgetCurrentWindow();
}

// widget_ is copied first because forgetWidget clears it. The callbacks must be off before
// XtDestroyWidget: Xt may put off the real destruction until the current event has been
// dispatched, and by then this window may no longer exist.
void ZgwGLWidget::Window::destroyWidget() {
    if (!widget_)
        return;
    Widget widget = widget_;
    detachCallbacks();
    forgetWidget();
    if (XtIsManaged(widget))
        XtUnmanageChild(widget);
    XtDestroyWidget(widget);
}

void ZgwGLWidget::Window::unmanage() {
    if (widget_)
        XtUnmanageChild(widget_);
    redraw_.state = ZgwGLWidgetDeferredRedraw::Idle;
}

// Reached when the widget is destroyed from outside, for example along with its parent. Xt is
// already destroying it, so only the window's own state is dropped.
void ZgwGLWidget::Window::destroyCallback(Widget, XtPointer window, XtPointer) {
    static_cast<Window*>(window)->forgetWidget();
}

// ---------------------------------------------------------------------------
// [SECTION] Window: OpenGL initialisation, size and input

void ZgwGLWidget::Window::ginitCallback(Widget, XtPointer window, XtPointer callData) {
    static_cast<Window*>(window)->initializeGL(callData);
}

void* ZgwGLWidget::Window::callbackData(void* data) const { return data ? data : owner_->client; }

// Builds the context on the realized widget and brings it to the state the settings ask for. It
// can run more than once, as a widget may be realized again, so any earlier context is dropped
// first. On failure glInitialized_ stays false, which makes paint, readPixels and the setters skip
// their GL work.
void ZgwGLWidget::Window::initializeGL(const void* callData) {
    if (!widget_)
        return;
    Display* display = XtDisplay(widget_);
    ZgxSetDisplay(display);
    xWindow_ = XtWindow(widget_);
    XVisualInfo* visual = visualInfo();
    destroyContext();  // a context of an earlier realization
    if (!visual || !context_.create(display, visual, directRendering, shareContext_)) {
        ZtReportErrorsWith("The OpenGL window \"%s\" has no context: nothing is drawn in it.",
                           XtName(widget_));
        return;
    }
    // Emptying the table before refilling it clears the marks of an earlier realization. Cell 0
    // starts out taken, so that allocColor can return 0 to mean that no cell was free.
    if (!rgba) {
        colorCells_.setSizeFill(0, 0);
        colorCells_.setSizeFill(visual->colormap_size, 0);
        if (colorCells_.count > 0)
            colorCells_.items[0] = 1;
    }

    glInitialized_ = true;
    // The OpenGL driver cannot refuse memory safely: what it takes for the
    // view was checked against the room there is before the view was shown
    // (and is at each new size), and the data limit a memory group holds
    // the editor to stands aside while the driver works, here and wherever
    // the context is bound below.
    const ZtStandingFence::Lifted lifted;
    // The stored settings are applied before the init callback, so the callback may override them.
    // The depth size is read back from the context because GLX treats the requested size as a
    // minimum and may give more.
    makeCurrent();
    ZgSetDepthTest(depthBuffer);
    ZgSetBackFaceCulling(backFaceCulling);
    ZgSetFlatShading(flatShading != 0);
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    depthBits = bits;
    if (glInitCallback)
        glInitCallback(owner_, callbackData(glInitData));
    // The size is recorded after the init callback, which therefore still sees the earlier width
    // and height. Setting the buffer size to the same values keeps the first paint from treating
    // the buffers as stale.
    width = glwCall(callData)->width;
    height = glwCall(callData)->height;
    viewportDirty_ = true;
    buffersWidth_ = width;
    buffersHeight_ = height;
    setup2D();
    doneCurrent();

    // An interval of 0 asks that buffer swaps not wait for the vertical retrace.
    ZgSetSwapInterval(display, xWindow_, 0);
    // Either window's set-up may get here, but the handlers always go on the main widget. Xt does
    // not register the same handler and data twice, so a repeated call adds nothing.
    owner_->addCrossingHandlers();
}

// The buffer size is left alone on purpose: paint compares it with width and height to learn that
// the buffers are out of date.
void ZgwGLWidget::Window::setSize(const void* callData) {
    width = glwCall(callData)->width;
    height = glwCall(callData)->height;
    viewportDirty_ = true;
}

void ZgwGLWidget::Window::resizeCallback_(Widget, XtPointer window, XtPointer callData) {
    static_cast<Window*>(window)->resized(callData);
}

// The new size is recorded even when it is then refused, so that later checks compare against what
// the window really measures. A refused size stops before the context is bound, and the viewport
// stays marked dirty for the first paint after the size is allowed.
void ZgwGLWidget::Window::resized(const void* callData) {
    if (!widget_ || !XtIsManaged(widget_))
        return;
    setSize(callData);
    if (owner_->focusMode == 1 && owner_->mainWindow.widget_)
        XtVaSetValues(owner_->mainWindow.widget_, XmNtraversalOn, True, nullptr);
    if (!glInitialized_)
        return;
    // Binding the context would already hand the new size to the driver.
    sizeHeld_ = !sizeAllowed();
    if (sizeHeld_)
        return;
    const ZtStandingFence::Lifted lifted;
    makeCurrent();
    setup2D();
    if (resizeCallback)
        resizeCallback(owner_, owner_->client);
    doneCurrent();
}

// Passes a size the buffers already have, then one inside the granted allowance, and asks the
// callback only for the rest. With buffers of 800 by 600 and an allowance of 1000 by 700, 900 by
// 650 passes at once, but 900 by 720 goes to the callback because both dimensions must fit. With
// no callback set, any size is accepted.
bool ZgwGLWidget::Window::sizeAllowed() {
    if (width == buffersWidth_ && height == buffersHeight_)
        return true;
    if (width <= allowedWidth_ && height <= allowedHeight_)
        return true;
    return !sizeCheck || sizeCheck(owner_, width, height, callbackData(sizeCheckData));
}

// Lifts the hold but draws nothing itself; the next paint brings the viewport and buffers up to
// date. The allowance lasts until that paint clears it.
void ZgwGLWidget::Window::allowSize(int allowedWidth, int allowedHeight) {
    allowedWidth_ = allowedWidth;
    allowedHeight_ = allowedHeight;
    sizeHeld_ = false;
}

void ZgwGLWidget::Window::inputCallback(Widget, XtPointer window, XtPointer callData) {
    auto* self = static_cast<Window*>(window);
    // A held window's input would bind its context (a pick) at the size
    // that was refused.
    if (self->sizeHeld_)
        return;
    if (XEvent* event = glwCall(callData)->event)
        self->owner_->dispatchInput(event);
}

// ---------------------------------------------------------------------------
// [SECTION] Window: drawing and deferred redraws

void ZgwGLWidget::Window::exposeCallback(Widget, XtPointer window, XtPointer) {
    auto* self = static_cast<Window*>(window);
    self->redraw_.expose(self->redrawClient_);
}

void ZgwGLWidget::Window::requestRedraw() {
    if (!widget_)
        return;
    redraw_.request(redrawClient_);
}

void ZgwGLWidget::Window::redrawNow() { redraw_.redrawNow(redrawClient_); }

// Draws one complete frame: viewport if the size changed, clear, the draw callback, the overlay
// drawables on top, then swap or flush. Every change to the order shows on screen, since the
// overlay drawables must come after the scene and before the swap.
void ZgwGLWidget::Window::paint() {
    if (!widget_ || !glInitialized_ || !context_.valid || sizeHeld_)
        return;
    const ZtStandingFence::Lifted lifted;
    makeCurrent();
    bool staleBuffers = width != buffersWidth_ || height != buffersHeight_;
    if (staleBuffers && doubleBuffer) {
        // The driver reads the window's size again after a swap: swapping
        // the buffers of the old size first (they hold the last frame, or
        // nothing before the first) lets this frame be drawn whole at once,
        // instead of one that shows only part of the window and then another.
        GLwDrawingAreaSwapBuffers(widget_);
        buffersWidth_ = width;
        buffersHeight_ = height;
        staleBuffers = false;
    }
    if (viewportDirty_) {
        // The bounds are inclusive pixel numbers, so a window of 800 by 600 gives 0 to 799 and 0
        // to 599.
        ZgSetViewport(0, width - 1, 0, height - 1);
        viewportDirty_ = false;
    }
    if (clearBeforeDrawing)
        clear();
    if (drawCallback)
        drawCallback(owner_, callbackData(drawData));
    // The drawables are laid out by the overlay window's size when there is one, otherwise by this
    // window's own.
    const Window& overlay = owner_->overlayWindow;
    const ZgDrawingArea* sizedBy = overlay.widget_ ? &overlay : this;
    ZgDrawOverlay(*sizedBy, overlayDrawables_);
    // The draw callback may have taken the widget away.
    if (widget_ && doubleBuffer)
        GLwDrawingAreaSwapBuffers(widget_);
    else
        glFlush();
    doneCurrent();
    // A single-buffered frame drawn while the buffers still had the old
    // size shows only part of the window (the rest keeps the background);
    // the flush made the driver read the new size, so one more frame shows
    // it whole.
    buffersWidth_ = width;
    buffersHeight_ = height;
    // The allowance is used up: the size just drawn now passes as the buffer size, and a later,
    // different size has to be checked again.
    allowedWidth_ = allowedHeight_ = 0;
    // Only a single-buffered window gets here with the flag still set. The buffer size was updated
    // just above, so the extra frame finds nothing stale and does not ask for another.
    if (staleBuffers && widget_)
        requestRedraw();
}

bool ZgwGLWidget::Window::RedrawClient::scheduleWorkProc() {
    if (!window_->widget_)
        return false;
    // The id is kept so that forgetWidget can cancel the procedure if the widget goes before Xt
    // becomes idle.
    window_->workProcId_ =
        XtAppAddWorkProc(XtWidgetToApplicationContext(window_->widget_), workProc, window_);
    return true;
}

bool ZgwGLWidget::Window::RedrawClient::widgetManaged() {
    return window_->widget_ && XtIsManaged(window_->widget_);
}

// Returning True makes Xt drop the procedure, so its id must not be kept. It is cleared before the
// redraw runs, because the redraw may schedule a new procedure whose id would otherwise be lost.
Boolean ZgwGLWidget::Window::workProc(XtPointer window) {
    auto* self = static_cast<Window*>(window);
    self->workProcId_ = 0;
    self->redraw_.workProcRan(self->redrawClient_);
    return True;
}

// ---------------------------------------------------------------------------
// [SECTION] Window: settings, overlay drawables and pixels

void ZgwGLWidget::Window::setBackFaceCulling(bool on) {
    // The value is stored even without a context; initializeGL applies it once there is one. The
    // same holds for flat shading.
    backFaceCulling = on;
    if (!glInitialized_)
        return;
    const ZtStandingFence::Lifted lifted;
    makeCurrent();
    ZgSetBackFaceCulling(on);
    doneCurrent();
}

void ZgwGLWidget::Window::setFlatShading(int value) {
    flatShading = value;
    if (!glInitialized_)
        return;
    const ZtStandingFence::Lifted lifted;
    makeCurrent();
    ZgSetFlatShading(value != 0);
    doneCurrent();
}

// Duplicates are not filtered out: a drawable added twice is drawn from two entries, and each
// removal takes away one of them.
void ZgwGLWidget::Window::addOverlayDrawable(ZgDrawable* drawable) {
    overlayDrawables_.append(drawable);
}

ZgDrawable* ZgwGLWidget::Window::removeOverlayDrawable(ZgDrawable* drawable) {
    ZtDLListCursor cursor(overlayDrawables_);
    for (; !cursor.isDone(); cursor.next()) {
        if (*static_cast<ZgDrawable**>(cursor.data()) == drawable) {
            // This frees the list's own cell holding the pointer, not the drawable, which is
            // handed back to the caller.
            delete static_cast<ZgDrawable**>(cursor.remove());
            return drawable;
        }
    }
    return nullptr;
}

bool ZgwGLWidget::Window::hasOverlayDrawable(const ZgDrawable* drawable) const {
    for (ZgDrawable* d : overlayDrawables_.items())
        if (d == drawable)
            return true;
    return false;
}

bool ZgwGLWidget::Window::readPixels(ZgLRect& rect) {
    if (!widget_ || !glInitialized_ || sizeHeld_)
        return false;
    const ZtStandingFence::Lifted lifted;
    makeCurrent();
    // Bounds are inclusive, as for the viewport. Nothing is read while a size is held, because
    // reading would bind the context at that size.
    const bool ok = rect.readFromWindow(0, 0, width - 1, height - 1);
    doneCurrent();
    return ok;
}

// ---------------------------------------------------------------------------
// [SECTION] Window: colour-index support

int ZgwGLWidget::Window::depth() const {
    if (!widget_)
        return 0;
    // This is the number of colour bits per pixel of the widget, not the size of the depth buffer.
    int value = 0;
    XtVaGetValues(widget_, XmNdepth, &value, nullptr);
    return value;
}

XVisualInfo* ZgwGLWidget::Window::visualInfo() const {
    if (!widget_)
        return nullptr;
    XVisualInfo* visual = nullptr;
    // The pointer is the widget's own resource value, so callers use it without freeing it.
    XtVaGetValues(widget_, GLwNvisualInfo, &visual, nullptr);
    return visual;
}

Colormap ZgwGLWidget::Window::colormap() const {
    if (!widget_)
        return 0;
    Colormap value = 0;
    XtVaGetValues(widget_, XmNcolormap, &value, nullptr);
    return value;
}

void ZgwGLWidget::Window::setColormap(Colormap value) {
    if (widget_)
        XtVaSetValues(widget_, XmNcolormap, value, nullptr);
}

// Makes a writable colormap for a colour-index window, installs it on the widget and tells the
// window manager about it. isRgba starts at 1, and a failed query is refused just like an RGBA
// visual. A failure to allocate the cells ends the program.
Colormap ZgwGLWidget::Window::createColormap() {
    XVisualInfo* visual = visualInfo();
    int isRgba = 1;
    if (!visual || glXGetConfig(XtDisplay(widget_), visual, GLX_RGBA, &isRgba) != 0 || isRgba) {
        ZtError("The OpenGL window has no colour-index visual: no colormap is made for it.");
        return 0;
    }
    Display* display = XtDisplay(widget_);
    Colormap map =
        XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    setColormap(map);
    // One cell fewer than the visual offers is allocated: a map of 256 entries gives 255 writable
    // cells. They are requested as one contiguous run without extra planes.
    const int cells = visual->colormap_size - 1;
    ZtDArray<unsigned long> pixels;
    pixels.setSizeFill(cells > 0 ? cells : 0, 0);
    if (cells <= 0 || !XAllocColorCells(display, map, True, nullptr, 0, pixels.items,
                                        static_cast<unsigned>(cells))) {
        std::fputs("XAllocColorCells failed\n", stderr);
        std::exit(1);
    }
    // Window managers read the list of colormap windows from the top-level window, so the search
    // climbs to the nearest shell. The GL window is listed first, giving its map priority over the
    // shell's. An unrealized shell has no window to carry the list and is passed over.
    Widget shell = widget_;
    while (shell && !XtIsShell(shell))
        shell = XtParent(shell);
    if (shell && XtWindow(shell)) {
        ::Window windows[2] = {xWindow_, XtWindow(shell)};
        XSetWMColormapWindows(display, XtWindow(shell), windows, 2);
    }
    return map;
}

void ZgwGLWidget::Window::storeColor(int cell, float red, float green, float blue) {
    if (!widget_ || cell < 0 || cell >= colorCells_.count)
        return;
    Colormap map = colormap();
    if (!map)
        return;
    XColor color{};
    color.pixel = static_cast<unsigned long>(cell);
    // Components are expected from 0 to 1 and are not clamped; the fraction is cut off, so 0.5
    // becomes 32767.
    color.red = static_cast<unsigned short>(red * 65535);
    color.green = static_cast<unsigned short>(green * 65535);
    color.blue = static_cast<unsigned short>(blue * 65535);
    color.flags = DoRed | DoGreen | DoBlue;
    XStoreColor(XtDisplay(widget_), map, &color);
    // Marked as taken here, so a cell stored directly by number is also kept out of allocColor's
    // choice.
    colorCells_.items[cell] = 1;
}

// Takes the lowest free cell and relies on storeColor to mark it.
int ZgwGLWidget::Window::allocColor(float red, float green, float blue) {
    for (int cell = 0; cell < colorCells_.count; ++cell)
        if (!colorCells_.items[cell]) {
            storeColor(cell, red, green, blue);
            return cell;
        }
    return 0;
}

// Only the mark is cleared; the colour stays in the colormap until the cell is stored again.
void ZgwGLWidget::Window::freeColor(int cell) {
    if (cell >= 0 && cell < colorCells_.count)
        colorCells_.items[cell] = 0;
}

// ---------------------------------------------------------------------------
// [SECTION] Impl

ZgwGLWidget::Impl::Impl() : mainWindow(this, true, true), overlayWindow(this, false, false) {
    ZgSetTextCallbacks(ZgBitmapTextCallbacks());
}

ZgwGLWidget::Impl::~Impl() {
    destroyWidgets();
    inputCallbacks_.clear();
    client = nullptr;
}

// Replaces any drawing areas the view had with new ones under parent. A missing overlay visual is
// reported and the view goes on without one, but a missing main visual is a failure: the new
// overlay and the old widgets are destroyed, and the view is left with no widgets at all.
bool ZgwGLWidget::Impl::createDrawingAreas(Widget parent, const char* name, const ZwArgList& args,
                                           ZgxSharedContextCell* shareContext) {
    // The old widgets are destroyed at the end, without their callbacks:
    // nothing of them reaches the windows any more.
    Widget oldMain = mainWindow.widget_;
    Widget oldOverlay = overlayWindow.widget_;
    for (Window* w : {&mainWindow, &overlayWindow}) {
        w->detachCallbacks();
        w->forgetWidget();
    }
    // Set before the widget exists, because initializeGL reads it as soon as the drawing area is
    // realized. Only the main window shares display lists.
    mainWindow.shareContext_ = shareContext;
    auto destroyOld = [&] {
        if (oldOverlay)
            XtDestroyWidget(oldOverlay);
        if (oldMain)
            XtDestroyWidget(oldMain);
    };

    // A traversal setting in the caller's resources wins over the one implied by focusMode.
    ZwArgList common(args);
    if (!common.find(XmNtraversalOn, nullptr) && focusMode != 0)
        common.add(XmNtraversalOn, True);
    // A caller that chooses the visual itself is taken at its word.
    const bool ownVisual =
        common.find(GLwNattribList, nullptr) || common.find(GLwNvisualInfo, nullptr);

    if (overlayWanted) {
        Window& o = overlayWindow;
        buildAttributes(o.attributes_, o.rgba, o.doubleBuffer, 1, 0, 0);
        if (!hasOverlaySupport(parent) || !screenHasVisual(parent, o.attributes_, o.rgba)) {
            std::fputs("GLX: the screen has no overlay visual; the OpenGL view has no overlay.\n",
                       stderr);
        } else {
            ZwArgList overlayArgs(common);
            overlayArgs.add(GLwNdoublebuffer, o.doubleBuffer);
            overlayArgs.add(GLwNrgba, o.rgba);
            overlayArgs.add(GLwNdepthSize, 0);
            overlayArgs.add(GLwNlevel, 1);
            if (!ownVisual)
                overlayArgs.add(GLwNattribList, o.attributes_);
            o.attach(GLwCreateMDrawingArea(parent, const_cast<char*>("overlay"), overlayArgs.args(),
                                           static_cast<Cardinal>(overlayArgs.count())));
        }
    }

    Window& m = mainWindow;
    int stencilSize = 0;
    // Stencil is probed separately so that a screen without it still gets a view: if no visual has
    // 8 stencil bits along with 16 depth bits, the size stays 0 and the real request leaves
    // stencil out. The probe list uses at most 7 of its 8 ints.
    if (m.stencilWanted) {
        int stencilAttributes[8];
        int n = 0;
        if (m.doubleBuffer)
            stencilAttributes[n++] = GLX_DOUBLEBUFFER;
        if (m.rgba)
            stencilAttributes[n++] = GLX_RGBA;
        stencilAttributes[n++] = GLX_DEPTH_SIZE;
        stencilAttributes[n++] = 16;
        stencilAttributes[n++] = GLX_STENCIL_SIZE;
        stencilAttributes[n++] = 8;
        stencilAttributes[n++] = None;
        if (screenHasVisual(parent, stencilAttributes, m.rgba))
            stencilSize = 8;
    }
    buildAttributes(m.attributes_, m.rgba, m.doubleBuffer, 0, 16, stencilSize);
    // The drawing area would end the program on a visual the screen does
    // not have: refuse first.
    if (!ownVisual && !screenHasVisual(parent, m.attributes_, m.rgba)) {
        overlayWindow.destroyWidget();
        destroyOld();
        ZtError("The screen has no %s OpenGL visual for \"%s\".", m.rgba ? "RGBA" : "colour-index",
                name);
        return false;
    }
    ZwArgList mainArgs(common);
    mainArgs.add(GLwNdoublebuffer, m.doubleBuffer);
    mainArgs.add(GLwNrgba, m.rgba);
    mainArgs.add(GLwNstencilSize, stencilSize);
    mainArgs.add(GLwNdepthSize, 16);
    if (!ownVisual)
        mainArgs.add(GLwNattribList, m.attributes_);
    m.attach(GLwCreateMDrawingArea(parent, const_cast<char*>(name), mainArgs.args(),
                                   static_cast<Cardinal>(mainArgs.count())));
    destroyOld();
    return true;
}

bool ZgwGLWidget::Impl::isManaged() const {
    return mainWindow.widget_ && XtIsManaged(mainWindow.widget_);
}

void ZgwGLWidget::Impl::manageWidgets() {
    if (mainWindow.widget_)
        XtManageChild(mainWindow.widget_);
    if (overlayWindow.widget_)
        XtManageChild(overlayWindow.widget_);
}

void ZgwGLWidget::Impl::unmanageWidgets() {
    mainWindow.unmanage();
    overlayWindow.unmanage();
}

void ZgwGLWidget::Impl::destroyWidgets() {
    overlayWindow.destroyWidget();
    mainWindow.destroyWidget();
}

// The widgets stay, but their windows count as uninitialized, so they draw nothing until
// initializeGL runs again.
void ZgwGLWidget::Impl::destroyContexts() {
    mainWindow.destroyContext();
    overlayWindow.destroyContext();
}

void ZgwGLWidget::Impl::addInputCallback(InputFunction function, void* data) {
    inputCallbacks_.append(InputRecord{function, data});
}

// Removes the first record matching both function and data; a pair registered twice needs two
// calls.
bool ZgwGLWidget::Impl::removeInputCallback(InputFunction function, void* data) {
    ZtDLListCursor cursor(inputCallbacks_);
    for (; !cursor.isDone(); cursor.next()) {
        auto* record = static_cast<InputRecord*>(cursor.data());
        if (record->function == function && record->data == data) {
            delete static_cast<InputRecord*>(cursor.remove());
            return true;
        }
    }
    return false;
}

void ZgwGLWidget::Impl::dispatchInput(XEvent* event) {
    // What the input does may draw (a pick): the driver's memory.
    const ZtStandingFence::Lifted lifted;
    // The state word of a press describes the buttons held just before it. A plain press of any
    // button therefore takes the focus, while a press made with button 2, 3, 4 or 5 already down
    // does not.
    if (focusMode == 2 && event->type == ButtonPress && widget() &&
        !(event->xbutton.state & (Button2Mask | Button3Mask | Button4Mask | Button5Mask)))
        XmProcessTraversal(widget(), XmTRAVERSE_CURRENT);
    if (inputCallback)
        inputCallback(this, client, event);
    // A callback may remove itself or others: each record is copied before
    // its call, and removed records are passed over.
    for (InputRecord& record : inputCallbacks_.items()) {
        InputRecord call = record;
        call.function(this, call.data, event);
    }
}

// Looks through all visuals of the widget's screen for one that supports GL and lies exactly at
// level 1, the level the overlay asks for. An empty visual list gives false.
bool ZgwGLWidget::Impl::hasOverlaySupport(Widget widget) {
    Display* display = XtDisplay(widget);
    XVisualInfo wanted{};
    wanted.screen = XScreenNumberOfScreen(XtScreen(widget));
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        int usesGL = 0, level = 0;
        found = glXGetConfig(display, &visuals[i], GLX_USE_GL, &usesGL) == 0 && usesGL &&
                glXGetConfig(display, &visuals[i], GLX_LEVEL, &level) == 0 && level == 1;
    }
    if (visuals)
        XFree(visuals);
    return found;
}

// Asks the live context rather than the creation request, because the request may have fallen back
// to no stencil. Before GL set-up the answer is false.
bool ZgwGLWidget::Impl::hasStencil8() {
    if (!mainWindow.isInitialized())
        return false;
    const ZtStandingFence::Lifted lifted;
    mainWindow.makeCurrent();
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    mainWindow.doneCurrent();
    return bits > 7;
}

// Resamples the main window into an image of the given size by taking the nearest pixel. Only a
// height of -1 is derived from the window's proportions; any other height below 1 is refused. A
// window of 800 by 600 grabbed at width 400 has scale 2 and a derived height of 300.
bool ZgwGLWidget::Impl::grabImage(ZgLRect& image, int imageWidth, int imageHeight) {
    ZgLRect window;
    if (imageWidth <= 0 || !mainWindow.readPixels(window))
        return false;
    const int windowWidth = window.width(), windowHeight = window.height();
    // One scale both ways, from the widths: the sampled rows are centred.
    const double scale = static_cast<double>(windowWidth) / imageWidth;
    if (imageHeight == -1)
        imageHeight = std::max(1, static_cast<int>(std::lround(windowHeight / scale)));
    if (imageHeight <= 0 || !image.resize(0, 0, imageWidth - 1, imageHeight - 1))
        return false;
    // With that window and an image of 400 by 400 the offset is 100: row 49 maps to -1 and is
    // filled with 0, row 50 maps to 1, and row 349 maps to 599, the last row. For an image of
    // height 200 the offset is -100, so the top and bottom of the window are cropped equally.
    const double rowOffset = (imageHeight * scale - windowHeight) / 2;
    for (int row = 0; row < imageHeight; ++row) {
        const int sourceRow = static_cast<int>(std::floor((row + 0.5) * scale - rowOffset));
        for (int column = 0; column < imageWidth; ++column) {
            const int sourceColumn = static_cast<int>(std::floor((column + 0.5) * scale));
            const bool inside = sourceRow >= 0 && sourceRow < windowHeight && sourceColumn >= 0 &&
                                sourceColumn < windowWidth;
            image.setPixel(column, row, inside ? window.pixel(sourceColumn, sourceRow) : 0);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Impl: pointer crossing

void ZgwGLWidget::Impl::addCrossingHandlers() {
    Widget w = mainWindow.widget_;
    if (!w)
        return;
    XtAddEventHandler(w, EnterWindowMask, False, enterHandler, this);
    XtAddEventHandler(w, LeaveWindowMask, False, leaveHandler, this);
    XtAddEventHandler(w, PointerMotionMask, False, motionHandler, this);
}

// Function, mask and data repeat those of addCrossingHandlers, as Xt needs them to find the
// entries. It does nothing once widget_ is cleared, so it has to come before forgetWidget.
void ZgwGLWidget::Impl::removeCrossingHandlers() {
    Widget w = mainWindow.widget_;
    if (!w)
        return;
    XtRemoveEventHandler(w, EnterWindowMask, False, enterHandler, this);
    XtRemoveEventHandler(w, LeaveWindowMask, False, leaveHandler, this);
    XtRemoveEventHandler(w, PointerMotionMask, False, motionHandler, this);
}

// pointerInside changes before the callback so that the callback sees the new state. The keyboard
// focus is taken last, and only in focus mode 1.
void ZgwGLWidget::Impl::enterHandler(Widget widget, XtPointer impl, XEvent*, Boolean*) {
    auto* self = static_cast<Impl*>(impl);
    self->pointerInside = true;
    if (self->enterCallback)
        self->enterCallback(self, self->client);
    if (self->focusMode == 1) {
        ZwShortCutLog("%s takes the keyboard focus on pointer entry.",
                      ZwWidgetNameChain(widget).chars());
        XmProcessTraversal(widget, XmTRAVERSE_CURRENT);
    }
}

// The keyboard focus is not given up here, even in the mode that takes it on entry.
void ZgwGLWidget::Impl::leaveHandler(Widget, XtPointer impl, XEvent*, Boolean*) {
    auto* self = static_cast<Impl*>(impl);
    self->pointerInside = false;
    if (self->leaveCallback)
        self->leaveCallback(self, self->client);
}

// Empty on purpose: registering it makes Xt select pointer motion for the window, while the motion
// itself reaches the program through the input callback.
void ZgwGLWidget::Impl::motionHandler(Widget, XtPointer, XEvent*, Boolean*) {}
