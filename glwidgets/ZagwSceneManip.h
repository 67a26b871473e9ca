// The 3-D view: a framed OpenGL drawing area ("glWidget" inside a Motif
// form) that is at the same time the scene manipulator. It answers the
// manipulator's window side (redraw, context, viewport, projection,
// overlay drawables, the manipulator-event handler), turns the drawing
// area's X events into the manipulator's press, motion, release and
// modifier-key calls, reports Alt and Control held while the pointer
// crosses into or out of the window, shows a cursor for each camera motion
// of direct mode and, in client mode, can carry a popup menu that chooses
// the mouse mode.
//
//     ZagwSceneManip view;
//     view.directCamera = true;
//     view.create(form, "SceneManip");
//     view.manage();
//
// The camera (ZgGLConfig) is one virtual base shared by the GL widget and
// the manipulator. Destroying the view (or the widget tree it lives in
// first) leaves no callback, event handler, cursor or overlay drawable of
// it behind, and no display list: the scene's GL resources are deleted in
// the view's context just before the context goes (the next context
// compiles them again).
#pragma once

#include "glwidgets/ZgwGLXWidget.h"
#include "glwidgets/ZgwManipHandler.h"
#include "scene/ZagSceneManip.h"

#include <X11/Intrinsic.h>

#include <vector>

class ZagMaterial;
class ZwArgList;

class ZagwSceneManip : public ZgwGLXWidget, public ZagSceneManip {
public:
    using ViewCallback = void (*)(ZagwSceneManip* view, void* data);

    // The cursor-font shape that means "the window's own cursor".
    static constexpr int NoCursorShape = 155;
    // The cursors of the direct-mode camera motions (XC_exchange,
    // XC_fleur, XC_sizing).
    static constexpr int RotateCursorShape = 50;
    static constexpr int TrackCursorShape = 52;
    static constexpr int ZoomCursorShape = 120;

    // The main window clears its depth buffer with the colour buffer and
    // leaves the second pass of background images to the scene render.
    ZagwSceneManip();
    ZagwSceneManip(const ZagwSceneManip&) = delete;
    ZagwSceneManip& operator=(const ZagwSceneManip&) = delete;
    // Takes back everything the view added to its widgets (event handlers,
    // popup callbacks, its cursor, overlay drawables), detaches the
    // manipulator, then the widgets go with the GL widget part.
    ~ZagwSceneManip() override;

    // --- [SECTION] Widgets
    // Asks for a stencil buffer, then makes the frame named name (with the
    // extra resources) and the drawing area "glWidget" in it, sharing
    // display lists through shareContext (null: none). In client mode with
    // wantPopup the popup menu is built too. The frame is shown by manage.
    // False, with an error in the global state, when the screen has no
    // visual for the drawing area.
    bool create(Widget parent, const char* name, const ZwArgList& args,
                ZgxSharedContextCell* shareContext, bool wantPopup);
    bool create(Widget parent, const char* name, ZgxSharedContextCell* shareContext,
                bool wantPopup);
    // No extra resources, no shared context, a popup wanted.
    bool create(Widget parent, const char* name);

    // --- [SECTION] Drawing
    // The scene rendered with the view's camera (draw) or another one.
    void draw() override;
    using ZagScene::render;
    using ZagSceneManip::draw;
    int render(const ZgGLConfig* camera);
    // The scene's GL resources, the initGL callback, then the cursor.
    void initGL() override;
    void freeGLResources();
    // The GL resources the scene lacks (a material new to it), made in the
    // view's context when the view has one; otherwise its initGL makes them.
    void updateGLResources();
    // Deletes a material the scene may draw with: every pointer of the
    // scene to it goes first, and its display list is deleted in the
    // view's context.
    void deleteMaterial(ZagMaterial* material);
    // Takes an animation added with addChild out of the scene, its GL
    // resources deleted in the view's context.
    void removeAnimation(ZagAnim* animation);
    void resize() override;
    // Whether the main window clears the depth buffer with the colour.
    void setClearDepth(bool on);

    // --- [SECTION] Input
    // Key, button and motion events to keyPress, keyRelease, buttonPress,
    // buttonRelease and pointerMotion (x, y in window pixels from the top).
    void input(XEvent* event) override;
    // The pointer crossed into or out of the drawing area with the state
    // word of the crossing: Alt (client mode) and Control reported to the
    // client when the left button is up, then afterEnter or afterLeave.
    void enter() override;
    void leave() override;
    virtual void afterEnter() {}
    virtual void afterLeave() {}
    // The state word of the last crossing event of the drawing area.
    unsigned crossingState() const { return crossingState_; }

    // --- [SECTION] Cursors (on the frame; the drawing area shows the
    // frame's cursor)
    // NoCursorShape resets the frame's cursor, any other shape sets that
    // font cursor; nothing before the frame is realized.
    void restoreCursor();
    void setCursorShape(int shape);
    void resetCursorShape();

    // --- [SECTION] The popup menu (client mode only)
    // The entries by name; only while the popup exists.
    Widget tumbleButton();
    Widget trackButton();
    Widget twistButton();
    Widget panTiltButton();
    Widget rollButton();
    void selectTumbleMode();
    void selectTrackMode();
    void selectTwistMode();
    void selectPanTiltMode();
    void selectRollMode();

    // --- [SECTION] The manipulator's window side
    void requestRedraw() override;
    bool pointerInWindow() override;
    void viewportBounds(int& xmin, int& xmax, int& ymin, int& ymax) override;
    void makeCurrent() override;
    void doneCurrent() override;
    using ZgGLConfig::applyProjection;
    void applyProjection() override;
    void addOverlayDrawable(ZgDrawable* drawable) override;
    void removeOverlayDrawable(ZgDrawable* drawable) override;
    void renderPasses(const ZgGLConfig* camera, DrawCallback drawCallback,
                      void* clientData) override;
    bool isOrthographic() const override;
    // Direct mode only: the motion's cursor after the manipulator's step
    // (begin), or the cursor restored before it (end). Client mode: nothing.
    void beginRotate() override;
    void endRotate() override;
    void beginTrack() override;
    void endTrack() override;
    void beginZoom() override;
    void endZoom() override;
    ZgManipHandler* manipHandler() override;
    void attachManipHandler() override;
    void detachManipHandler() override;

    // --- [SECTION] Fields
    Widget popupMenu = nullptr;             // null unless built (and again once destroyed)
    ViewCallback initGLCallback = nullptr;  // after the scene's GL set-up
    void* initGLData = nullptr;
    ViewCallback resizeCallback = nullptr;  // on a resize of the drawing area
    void* resizeData = nullptr;
    ZgwManipHandler eventHandler;
    int cursorShape = NoCursorShape;  // shown while no camera motion runs

private:
    void buildPopupMenu();
    void removeWidgetHooks();
    // Runs the work with the view's context current, when it has one.
    template <class Work>
    void inContext(Work work);
    static void contextDestroyed(GLXContext context, void* view);
    static void passCallback(ZagScene* scene, void* view);
    static void crossingHandler(Widget widget, XtPointer view, XEvent* event, Boolean* goOn);
    static void popupHandler(Widget widget, XtPointer view, XEvent* event, Boolean* goOn);
    static void modeActivated(Widget widget, XtPointer view, XtPointer callData);
    static void popupUnmapped(Widget widget, XtPointer view, XtPointer callData);
    static void popupDestroyed(Widget widget, XtPointer view, XtPointer callData);

    unsigned crossingState_ = 0;
    Widget hookedArea_ = nullptr;  // the drawing area carrying our event handlers
    bool popupHandlerInstalled_ = false;
    std::vector<ZgDrawable*> overlayDrawables_;  // added through this view
};
