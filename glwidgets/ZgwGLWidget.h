// OpenGL drawing inside a Motif widget tree. ZgwGLWidget is the interface of
// an OpenGL widget (draw, resize, GL set-up, input, overlay, projection,
// pointer crossing); ZgwGLXWidget (ZgwGLXWidget.h) implements it and is
// what the rest of the system derives from.
//
// ZgwGLWidget::Impl does the work: it owns two GL windows
// (ZgwGLWidget::Window), the main window, a GLw Motif drawing area with its
// own GLX context, and an optional overlay window in the overlay planes. It
// initialises OpenGL when an area is realized, redraws on exposure and on
// request, tracks the size, takes the keyboard focus and hands input events
// to its client and to registered input callbacks.
//
// Redraws are deferred (ZgwGLWidgetDeferredRedraw.h): requests and
// exposures are served by an Xt work procedure, which runs as soon as the
// event loop has no event waiting, so any number of them between two passes
// of the event loop cost one redraw. Destroying a window's widget cancels
// it, and a window without a widget or a context never draws.
//
// Mesa offers neither overlay visuals nor colour-index rendering: asking for
// either is refused (the overlay window is not made; a colour-index main
// window is not created), and the colour-cell operations refuse a window
// without a colour-index visual.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "glwidgets/ZgwGLWidgetDeferredRedraw.h"
#include "graphics/ZgxDrawingArea.h"

#include <X11/Intrinsic.h>

#include <cstdint>

class ZgDrawable;
class ZgLRect;
class ZwArgList;

class ZgwGLWidget {
public:
    class Impl;
    class Window;

    ZgwGLWidget() = default;
    ZgwGLWidget(const ZgwGLWidget&) = default;
    ZgwGLWidget& operator=(const ZgwGLWidget&) = default;
    virtual ~ZgwGLWidget() = default;

    virtual void draw() = 0;                // draw the main window
    virtual void resize() = 0;              // the main window changed size
    virtual void initGL() = 0;              // the main window's context exists
    virtual void input(XEvent* event) = 0;  // key, button or motion event
    virtual void initOverlay() = 0;
    virtual void drawOverlay() = 0;
    virtual void setupProjection() = 0;  // projection for the current size
    virtual void enter() = 0;            // the pointer entered the main window
    virtual void leave() = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] Window

// One GL window: a GLw drawing area with its GLX context, seen as a drawing
// area (ZgxDrawingArea.h: size, background, flags, 2-D set-up, current-window
// stack). Its settings are public fields, set before the Impl creates the
// drawing areas.
class ZgwGLWidget::Window : public ZgxDrawingArea {
public:
    static constexpr uint64_t Magic = 4546851;
    // A window callback: (impl, its data); a null data means the Impl's client.
    using Callback = void (*)(Impl* impl, void* data);

    // --- Settings
    bool doubleBuffer = true;
    bool stencilWanted = false;  // an 8-bit stencil when the screen offers one
    bool backFaceCulling = false;
    int flatShading = 0;  // nonzero: flat shading
    bool clearBeforeDrawing = true;
    bool directRendering = true;
    Callback glInitCallback = nullptr;
    void* glInitData = nullptr;
    Callback resizeCallback = nullptr;
    Callback drawCallback = nullptr;
    void* drawData = nullptr;
    // Asked when the drawing area takes a size other than the one its GL
    // buffers have, before the size reaches OpenGL: the driver allocates
    // buffers of the new size at the next frame or context binding, memory
    // that nothing can refuse safely once the driver asks for it. False
    // holds the window at its old buffers (sizeHeld). Sizes an allowSize
    // covers are not asked about; without a check every size is taken.
    using SizeCheck = bool (*)(Impl* impl, int width, int height, void* data);
    SizeCheck sizeCheck = nullptr;
    void* sizeCheckData = nullptr;

    Window(Impl* owner, bool rgba, bool doubleBuffer);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Destroys the widget and the context, forgets the overlay drawables
    // and the colour cells.
    ~Window() override;

    uint64_t magic() const { return magic_; }
    Impl* owner() const { return owner_; }
    Widget widget() const { return widget_; }
    ZgxSharedContextCell* shareContext() const { return shareContext_; }
    void setShareContext(ZgxSharedContextCell* cell) { shareContext_ = cell; }
    bool viewportDirty() const { return viewportDirty_; }

    // --- The drawing-area slots
    bool isInitialized() const override { return glInitialized_; }
    GLXDrawable drawable() const override { return xWindow_; }
    ZgxGLContext& contextRecord() override { return context_; }
    void releaseContext() override {}

    // --- Redrawing
    // A redraw by the work procedure (at once when deferred redraws are
    // off); nothing for a window without a widget.
    void requestRedraw();
    bool redrawPending() const { return redraw_.state != ZgwGLWidgetDeferredRedraw::Idle; }
    int redrawState() const { return redraw_.state; }
    bool workProcPending() const { return redraw_.workProcPending; }
    // Enters the window, sets the viewport when its size changed, clears,
    // calls the draw callback, draws the overlay drawables in pixel
    // coordinates, swaps (or flushes) and leaves. Nothing without a widget
    // or a context.
    void paint();
    // Draws now (the redraw state idle).
    void redrawNow();

    // --- Size holds
    // The size check refused the window's size: it binds no context,
    // draws no frame and takes no input until a size is allowed again (a
    // later resize the check accepts, or allowSize).
    bool sizeHeld() const { return sizeHeld_; }
    // Sizes up to width x height pass without the size check until the
    // next frame is drawn: their caller checked them (a view about to be
    // shown is laid out after the check that allowed it). Ends a hold.
    void allowSize(int width, int height);

    // --- Overlay drawables (not owned), drawn after every redraw
    void addOverlayDrawable(ZgDrawable* drawable);
    ZgDrawable* removeOverlayDrawable(ZgDrawable* drawable);  // null when not there
    bool hasOverlayDrawable(const ZgDrawable* drawable) const;
    const ZtList<ZgDrawable*>& overlayDrawables() const { return overlayDrawables_; }

    // --- State and widget
    // Store the setting and apply it at once when OpenGL is initialised.
    void setBackFaceCulling(bool on);
    void setFlatShading(int value);
    void setDirectRendering(bool on) { directRendering = on; }
    void destroyContext();
    // Removes the window's callbacks and handlers from the widget, then
    // unmanages and destroys it; the context goes with it.
    void destroyWidget();
    // Unmanages the widget; the redraw state becomes idle.
    void unmanage();
    // The width and height of a drawing-area call; the viewport is set at
    // the next paint.
    void setSize(const void* glwCallData);
    // Reads the whole window from the current read buffer (the back buffer
    // of a double-buffered window: the last picture drawn, on Mesa) into
    // the rectangle; false without a context or a buffer.
    bool readPixels(ZgLRect& rect);

    // --- Colour-index support (only colour-index visuals have cells)
    int depth() const;
    XVisualInfo* visualInfo() const;
    Colormap colormap() const;
    void setColormap(Colormap colormap);
    // A colormap for the widget's colour-index visual with all but one cell
    // allocated ("XAllocColorCells failed" and status 1 when that fails),
    // set as the widget's colormap and announced to the window manager; 0,
    // with an error in the global state, for a window without a colour-index
    // visual.
    Colormap createColormap();
    // Components 0..1; marks the cell in use. Nothing without a colormap or
    // for a cell outside it.
    void storeColor(int cell, float red, float green, float blue);
    // The first free cell with the colour stored; 0 when none is free.
    int allocColor(float red, float green, float blue);
    void freeColor(int cell);
    const ZtDArray<int>& colorCells() const { return colorCells_; }

private:
    friend class ZgwGLWidget::Impl;

    // The deferred-redraw operations, answered by this window.
    class RedrawClient : public ZgwGLWidgetDeferredRedraw::Client {
    public:
        explicit RedrawClient(Window* window) : window_(window) {}
        void paint() override { window_->paint(); }
        bool scheduleWorkProc() override;
        bool widgetManaged() override;

    private:
        Window* window_;
    };

    // Xt callbacks with the window as client data.
    static void destroyCallback(Widget widget, XtPointer window, XtPointer callData);
    static void ginitCallback(Widget widget, XtPointer window, XtPointer callData);
    static void exposeCallback(Widget widget, XtPointer window, XtPointer callData);
    static void resizeCallback_(Widget widget, XtPointer window, XtPointer callData);
    static void inputCallback(Widget widget, XtPointer window, XtPointer callData);
    static Boolean workProc(XtPointer window);

    void attach(Widget widget);  // registers the callbacks on a new widget
    void detachCallbacks();      // removes them from the widget
    // The widget is gone (destroyed with its parent or by us): cancels the
    // work procedure, destroys the context, and forgets the widget.
    void forgetWidget();
    void initializeGL(const void* glwCallData);
    void resized(const void* glwCallData);
    // Whether the window's present size may reach OpenGL: the buffers have
    // it already, an allowSize covers it, or the size check says yes.
    bool sizeAllowed();
    void* callbackData(void* data) const;

    uint64_t magic_ = Magic;
    Widget widget_ = nullptr;
    Impl* owner_;
    ::Window xWindow_ = 0;  // the widget's X window, from GL initialisation
    ZgxGLContext context_;
    ZgxSharedContextCell* shareContext_ = nullptr;
    ZgwGLWidgetDeferredRedraw redraw_;
    RedrawClient redrawClient_{this};
    ZtDArray<int> colorCells_;  // one in-use flag per colormap cell
    XtWorkProcId workProcId_ = 0;
    bool glInitialized_ = false;
    bool viewportDirty_ = false;
    // The window size the GL buffers were last sized at. Mesa's software
    // drivers read a window's size when the context is first bound and
    // after each buffer swap, so a frame drawn after a size change may
    // still reach the screen at the old size.
    int buffersWidth_ = -1;
    int buffersHeight_ = -1;
    bool sizeHeld_ = false;
    int allowedWidth_ = 0;  // allowSize's bound until the next frame; 0: none
    int allowedHeight_ = 0;
    ZtList<ZgDrawable*> overlayDrawables_;
    int attributes_[16] = {};  // the GLX attribute list of the widget
};

// ---------------------------------------------------------------------------
// [SECTION] Impl

class ZgwGLWidget::Impl {
public:
    using InputFunction = void (*)(Impl* impl, void* data, XEvent* event);
    using ClientInputFunction = void (*)(Impl* impl, void* client, XEvent* event);
    using ClientFunction = void (*)(Impl* impl, void* client);

    bool pointerInside = false;  // between an enter and a leave of the main area
    // 1: the main area takes the keyboard focus when the pointer enters it;
    // 2: on a button press; other values: never.
    int focusMode = 1;
    void* client = nullptr;  // data of the window callbacks that have none
    Window mainWindow;       // RGBA, double-buffered
    Window overlayWindow;    // colour-index, single-buffered, level 1
    ClientInputFunction inputCallback = nullptr;
    ClientFunction enterCallback = nullptr;
    ClientFunction leaveCallback = nullptr;
    bool overlayWanted = false;

    // Installs the embedded-font text functions into the wrapper layer.
    Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();

    // Creates the main drawing area named name in parent (and the overlay
    // area "overlay" when wanted and the screen has an overlay visual), with
    // the caller's arguments, sharing display lists through shareContext;
    // the previous widgets are destroyed afterwards. False, with an error in
    // the global state, when the screen has no visual for the main window
    // (a colour-index window on Mesa); the previous widgets are then gone.
    bool createDrawingAreas(Widget parent, const char* name, const ZwArgList& args,
                            ZgxSharedContextCell* shareContext);
    Widget widget() const { return mainWindow.widget(); }
    bool isManaged() const;
    void manageWidgets();
    void unmanageWidgets();
    void destroyWidgets();
    void destroyContexts();

    // Calls function(impl, data, event) for every input event, after the
    // input callback and the functions added before it.
    void addInputCallback(InputFunction function, void* data);
    // Removes the first registration of the pair; false when none.
    bool removeInputCallback(InputFunction function, void* data);
    int inputCallbackCount() const { return inputCallbacks_.count(); }
    void setInputCallback(ClientInputFunction function) { inputCallback = function; }
    void setClient(void* c) { client = c; }

    // Whether the widget's screen has a GLX visual of level 1.
    static bool hasOverlaySupport(Widget widget);
    // Whether the main window's OpenGL has more than 7 stencil bits.
    bool hasStencil8();
    // The main window's pixels resampled by nearest neighbour into image,
    // width x height (height -1: the window's aspect ratio); rows are
    // centred vertically and rows outside the window read 0. Whether
    // reading and allocating succeeded.
    bool grabImage(ZgLRect& image, int width, int height);

    // An input event of a drawing area.
    void dispatchInput(XEvent* event);

private:
    friend class ZgwGLWidget::Window;

    struct InputRecord {
        InputFunction function;
        void* data;
    };

    static void enterHandler(Widget widget, XtPointer impl, XEvent* event, Boolean* goOn);
    static void leaveHandler(Widget widget, XtPointer impl, XEvent* event, Boolean* goOn);
    static void motionHandler(Widget widget, XtPointer impl, XEvent* event, Boolean* goOn);
    void addCrossingHandlers();
    void removeCrossingHandlers();

    ZtList<InputRecord> inputCallbacks_;  // in registration order
};
