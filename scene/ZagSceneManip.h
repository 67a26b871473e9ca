// The scene made controllable with the mouse and the modifier keys. Raw
// window events (button press, pointer motion, button release, modifier
// key press and release, already translated by the 3-D view) become calls
// of one virtual handler per button and modifier combination; the default
// handlers move the camera, select bodies and tell a client about it
// through a table of optional callbacks.
//
// It knows no window system: whatever a window must do (redraw, make its
// GL context current, report its size, show overlay drawables, hold the
// manipulator handler) is a pure virtual operation of the view deriving
// from it.
//
// Two ways of working, chosen by directCamera: direct (Alt plus the mouse
// buttons move the camera, the motion follows the set of buttons held) and
// client mode (the plain left button moves the camera by the mouse mode,
// Alt and Control changes and camera motions are reported to the client).
//
// Index of the sources:
//   ZagSceneManip.cpp               life cycle, modes, event dispatch, handlers
//   ZagSceneManipCamera.cpp         camera motions, view snaps, fit view, rays
//   ZagSceneManipPivot.cpp          the pivot placed on bodies, the view fitted to them
//   ZagSceneManipMarkerGestures.cpp the marker gestures of the left button
//   ZagSceneManipPick.cpp          face picks, markers, rubber band, region select
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"
#include "graphics/ZgBkgManip.h"
#include "graphics/ZgDrawable.h"
#include "graphics/ZgGLConfig.h"
#include "scene/ZagRotationAxes.h"
#include "scene/ZagScene.h"
#include "scene/ZagSceneManip_MarkerBuilder.h"

#include <climits>
#include <set>

class ZgDrawingArea;
class ZgManipHandler;

// A client callback: a function and the opaque data handed back to it.
// An unset one is skipped.
template <class Fn>
struct ZagSceneManipCallback {
    Fn fn = nullptr;
    void* data = nullptr;

    void set(Fn f, void* d) {
        fn = f;
        data = d;
    }
    void clear() { set(nullptr, nullptr); }
    explicit operator bool() const { return fn != nullptr; }
};

// The callbacks of a scene manipulator of type T. Each gets the client
// pointer first (the manipulator itself unless set otherwise) and its own
// data.
template <class T>
struct ZagSceneManipCallbacks {
    using Notify = void (*)(T* client, void* data);

    T* client = nullptr;
    // Before every redraw that follows a change; false cancels the redraw.
    ZagSceneManipCallback<bool (*)(T* client, void* data)> viewChanged;
    // Client mode: an Alt key went down or up.
    ZagSceneManipCallback<void (*)(T* client, bool down, void* data)> altKeyChanged;
    ZagSceneManipCallback<void (*)(T* client, bool down, void* data)> controlKeyChanged;
    ZagSceneManipCallback<void (*)(T* client, void* data, const ZtPoint& point, bool shift)>
        markerPointPicked;
    ZagSceneManipCallback<void (*)(T* client, void* data, const ZtPoint& point,
                                   const ZtPoint& normal, bool shift)>
        markerNormalPicked;
    ZagSceneManipCallback<Notify> markerMissed;
    ZagSceneManipCallback<Notify> pickBegin;         // before a middle-click pick
    ZagSceneManipCallback<Notify> selectionChanged;  // after a click or rectangle select
    ZagSceneManipCallback<Notify> mouseModeChanged;
    ZagSceneManipCallback<Notify> cameraMotionBegin;  // client mode
    ZagSceneManipCallback<Notify> cameraMotionEnd;    // client mode
    ZagSceneManipCallback<Notify> markerStarted;
    ZagSceneManipCallback<Notify> markerCleared;
    ZagSceneManipCallback<void (*)(T* client, int x0, int y0, int x1, int y1, int modifiers,
                                   void* data)>
        regionReleased;
    int regionModifierMask = 0;  // Control and Shift bits that may reach regionReleased

    void clearCallbacks() {
        viewChanged.clear();
        altKeyChanged.clear();
        controlKeyChanged.clear();
        markerPointPicked.clear();
        markerNormalPicked.clear();
        markerMissed.clear();
        pickBegin.clear();
        selectionChanged.clear();
        mouseModeChanged.clear();
        cameraMotionBegin.clear();
        cameraMotionEnd.clear();
        markerStarted.clear();
        markerCleared.clear();
        regionReleased.clear();
    }
};

// A mouse-button mode: what the plain left button does.
struct ZagSceneMouseButtonMode {
    int id = 0;
    ZtStr name;
};
ZT_BITWISE_MOVABLE(ZagSceneMouseButtonMode);

class ZagSceneManip : public ZagScene,
                      public ZagSceneManipCallbacks<ZagSceneManip>,
                      public virtual ZgGLConfig {
public:
    using MouseButtonMode = ZagSceneMouseButtonMode;

    // The built-in mouse modes; user modes are numbered from 1000.
    enum {
        Tumble = 0,
        Track = 1,
        Twist = 2,
        PanTilt = 3,
        Roll = 4,
        Zoom = 5,
        NoMode = 6,
        SelectBody = 7,
        MarkerLineMode = 8,    // a press starts a marker line, a later release ends it
        MarkerPointMode = 9,   // a release picks a marker point
        MarkerNormalMode = 10  // a release picks a point with its normal
    };
    // Modifier bits of the events, as the view delivers them.
    enum {
        Button1Held = 0x01,
        Button2Held = 0x02,
        Button3Held = 0x04,
        AltHeld = 0x08,
        ControlHeld = 0x10,
        ShiftHeld = 0x20
    };
    // Key codes of the modifier keys (0: any other key).
    enum {
        RightAltKey = 1,
        LeftAltKey = 2,
        RightControlKey = 3,
        LeftControlKey = 4,
        RightShiftKey = 5,
        LeftShiftKey = 6
    };
    // Rotation rates, pixels per radian, about the pivot and about the eye.
    static constexpr float PivotPixelsPerRadian = 80;
    static constexpr float EyePixelsPerRadian = 160;

    // --- [SECTION] Life cycle (ZagSceneManip.cpp)
    // The camera sees 144 x 144 x 3600 inches around the origin in
    // perspective; the built-in modes are registered; the rotation axes are
    // on the scene's drawables, hidden.
    ZagSceneManip();
    ZagSceneManip(const ZagSceneManip&) = delete;
    ZagSceneManip& operator=(const ZagSceneManip&) = delete;
    // Clears the callbacks first, then takes the rotation axes off the
    // scene. What the window side holds is released by detachFromView.
    ~ZagSceneManip() override;

    // --- [SECTION] The window side (the view implements these)
    virtual void requestRedraw() = 0;
    virtual bool pointerInWindow() = 0;
    virtual void viewportBounds(int& xmin, int& xmax, int& ymin, int& ymax) = 0;
    virtual void makeCurrent() = 0;
    virtual void doneCurrent() = 0;
    virtual void applyProjection() = 0;
    virtual void addOverlayDrawable(ZgDrawable* drawable) = 0;
    // Takes a drawable off the overlay list again (nothing when absent).
    virtual void removeOverlayDrawable(ZgDrawable* drawable) = 0;
    virtual void attachManipHandler() = 0;
    // Stops taking events; a drag step still waiting is dropped.
    virtual void detachManipHandler() = 0;
    virtual ZgManipHandler* manipHandler() = 0;
    // The GL model-view and projection matrices, read with the view's
    // context current.
    virtual void viewMatrices(ZtCoordSystem& modelview, ZtCoordSystem& projection);

    // The view calls this first in its destructor, while its window side
    // still answers: the callbacks are cleared, the rubber band leaves the
    // overlay list and the manipulator handler is detached, so nothing of
    // this manipulator is called or drawn afterwards.
    void detachFromView();

    // --- [SECTION] Mouse modes
    // Stores a different mode and, with notify, reports it; the current
    // mode again does nothing.
    virtual void setMouseMode(int mode, bool notify);
    // Appends a mode; with id -1 the id is one more than 999 and every id
    // registered. Returns the id.
    int addMouseMode(const ZtStr& name, int id = -1);
    int nextUserModeId() const;
    int addUserMouseMode(const ZtStr& name) { return addMouseMode(name, nextUserModeId()); }
    // The name of the first mode with the id; empty when there is none.
    ZtStr mouseModeName(int id) const;

    // The scene re-expressed for the new up axis, then the camera's flag.
    void setZUp() override;
    void setYUp() override;

    // --- [SECTION] Events (x, y in window pixels from the top)
    virtual void buttonPress(int button, int modifiers, int x, int y);
    virtual void pointerMotion(int modifiers, int x, int y);
    virtual void buttonRelease(int button, int modifiers, int x, int y);
    // Counted only while the pointer is in the window.
    virtual void keyPress(int keyCode, int modifiers);
    // Counted wherever the pointer is.
    virtual void keyRelease(int keyCode, int modifiers);

    // --- [SECTION] Handlers (x, y with y growing upwards; dx, dy since the
    // previous event)
    virtual void leftPress(int x, int y);
    virtual void controlLeftPress(int x, int y);
    virtual void shiftLeftPress(int x, int y);
    virtual void altLeftPress(int x, int y);
    virtual void altShiftLeftPress(int x, int y);
    virtual void recordLeftPress(int x, int y);
    virtual void middlePress(int x, int y);
    virtual void controlMiddlePress(int x, int y);
    virtual void shiftMiddlePress(int x, int y);
    virtual void altMiddlePress(int x, int y);
    virtual void altRightPress(int x, int y);
    virtual void leftDrag(int x, int y, int dx, int dy);
    virtual void altLeftDrag(int x, int y, int dx, int dy);
    virtual void altShiftLeftDrag(int x, int y, int dx, int dy);
    virtual void controlLeftDrag(int x, int y, int dx, int dy);
    virtual void shiftLeftDrag(int x, int y, int dx, int dy);
    virtual void middleDrag(int x, int y, int dx, int dy);
    virtual void altMiddleDrag(int x, int y, int dx, int dy);
    virtual void altLeftMiddleDrag(int x, int y, int dx, int dy);
    virtual void altRightDrag(int x, int y, int dx, int dy);
    virtual void leftRelease(int x, int y, int dx, int dy);
    virtual void shiftLeftRelease(int x, int y, int dx, int dy);
    virtual void altLeftRelease(int x, int y, int dx, int dy);
    virtual void altShiftLeftRelease(int x, int y, int dx, int dy);
    virtual void controlLeftRelease(int x, int y, int dx, int dy);
    virtual void controlShiftLeftRelease(int x, int y, int dx, int dy);
    virtual void leftReleased(int x, int y, int dx, int dy);
    virtual void middleRelease(int x, int y, int dx, int dy);
    virtual void shiftMiddleRelease(int x, int y, int dx, int dy);
    virtual void controlMiddleRelease(int x, int y, int dx, int dy);
    virtual void altMiddleRelease(int x, int y, int dx, int dy);
    virtual void middleReleased(int x, int y, int dx, int dy);
    virtual void altRightRelease(int x, int y, int dx, int dy);
    virtual void rightReleased(int x, int y, int dx, int dy);
    // Direct mode: the feedback of the motion starting and ending.
    virtual void beginRotate();
    virtual void endRotate();
    virtual void beginTrack();
    virtual void endTrack();
    virtual void beginZoom();
    // Resumes the motion of the buttons still held.
    virtual void endZoom();

    // viewChanged, then (unless it said false) requestRedraw.
    void notifyAndRedraw();
    void rebuildGLResources();

    // --- [SECTION] Camera motions (ZagSceneManipCamera.cpp). None of them
    // redraws; a motion whose numbers would not be finite changes nothing.
    virtual void track(int dx, int dy);
    // A component below a quarter of the other is dropped; then a turn
    // about the horizontal axis (unless horizontalOnly) and one about the
    // up axis, each keeping the pivot (or the eye) in place.
    virtual void tumble(int dx, int dy, bool horizontalOnly, bool aboutPivot);
    virtual void zoom(int dx, int dy);
    void twist(int dx, int dy, bool aboutPivot);
    // Adds the angles (radians) about the horizontal, up and depth view
    // axes, the pivot or the eye kept in place.
    void rotateScene(bool aboutPivot, float a, float b, float c);
    // inverse(GL model-view x scene transform): the eye's placement in the
    // scene's coordinates. False (out untouched) when not invertible.
    bool eyeTransform(ZtCoordSystem& out);
    // The scene turned to the rotation, the pivot (or the eye) kept.
    void setViewRotation(const ZtMatrix3& rotation, bool aboutPivot);
    void snapViewIdentity(bool aboutPivot);
    void snapViewXPlus90(bool aboutPivot);
    void snapViewXMinus90(bool aboutPivot);
    void snapViewY180(bool aboutPivot);
    void snapViewYPlus90(bool aboutPivot);
    void snapViewYMinus90(bool aboutPivot);

    // --- [SECTION] The view pivot (the centre of the rotation axes, in the
    // scene's coordinates)
    ZtPoint pivot() const {
        return ZtPoint(rotationAxes.center[0], rotationAxes.center[1], rotationAxes.center[2]);
    }
    // Non-finite points are refused (false).
    bool setPivot(const ZtPoint& point);
    // Pivots on bodies (ZagSceneManipPivot.cpp). A null body counts as
    // none; when nothing gives a place, the pivot stays.
    // The body's centre at its animation's current frame, in the scene's
    // coordinates; found false when the animation has no frame there.
    void setPivotToBody(ZagAnim* animation, ZagBody* body, bool& found);
    // The mean of the bodies' centres at the animation's current frame (0
    // without frames), taken in that animation's coordinates as they are.
    void setPivotToBodies(ZagAnim* animation, const ZtArray<ZagBody*>& bodies);
    // The mean of the centres of the pairs whose animation has no frames or
    // a frame at its current number, in the scene's coordinates; returns
    // how many counted.
    int setPivotToPairs(const ZtArray<ZagAnimBody_t>& pairs);
    // The mean centre of the tree's top movers at their current frames, in
    // the scene's coordinates (those named in excludedNames left out);
    // false when there is none.
    bool setPivotToAnimation(ZagAnim* tree, bool skipHighlighted,
                             const std::set<ZtStr>* excludedNames = nullptr);
    // The scene slides in the view plane until the pivot is on the view's
    // centre line.
    void centerPivot();
    // The scene moved along the view direction (perspective) or the camera
    // scaled (orthographic) until the most demanding point touches the
    // frustum; with recenterPivot the pivot first goes to the points' box
    // centre and is centred. Nothing for no points.
    void fitView(const ZtArray<ZtPoint>& points, bool recenterPivot);
    // fitView with the corners of the posed boxes of the bodies, in the
    // scene's coordinates (ZagSceneManipPivot.cpp).
    void fitViewToBodies(const ZtArray<ZagAnimBody_t>& pairs, bool recenterPivot);
    void fitViewToBodyList(ZagAnim* animation, const ZtArray<ZagBody*>& bodies, bool recenterPivot);

    // --- [SECTION] Rays and projections (window pixels, y up). Each
    // returns false and leaves its outputs alone when the projection is
    // degenerate or a result would not be finite.
    // The line of sight through the pixel's centre at the near and far
    // planes, in scene coordinates.
    bool pixelRay(ZtPoint& nearPoint, ZtPoint& farPoint, int x, int y);
    // The far point and the unit vector from it towards the origin.
    bool pixelRayDirection(ZtPoint& point, ZtPoint& direction, int x, int y);
    bool projectToWindow(float& wx, float& wy, const ZtPoint& point);
    // The point of the line through a and b nearest to the pixel's line of
    // sight; false (out untouched) when the lines are parallel.
    bool closestPointOnLine(ZtPoint& out, int x, int y, const ZtPoint& a, const ZtPoint& b);
    // A point in eye coordinates through the projection to window pixels.
    static bool projectEyePoint(float window[2], const ZtPoint& eyePoint,
                                const ZtCoordSystem& projection, int width, int height);
    // A point of the animation through the animation's transform and the
    // window's GL matrices to the window's pixels, the window made current
    // for the reading.
    static bool projectPointInWindow(float window[2], ZgDrawingArea* glWindow,
                                     const ZagAnim* animation, const ZtPoint& point);
    // The camera's placement in scene coordinates from the camera's own
    // view matrix, and the scene transform that gives a placement back.
    void eyePose(ZtCoordSystem& out) const;
    void setEyePose(const ZtCoordSystem& pose);

    // --- [SECTION] Markers, face picks and rectangle selection
    // (ZagSceneManipPick.cpp). x, y are window pixels with y up.

    // The pick of the scene by faces, so that every click selection in the
    // view picks what is drawn: the accepted (animation, body) pairs of the
    // faces in the rectangle, nearest first.
    void pick(ZtDArray<ZagPickAnimBody>& hits, bool includeOverlay, float x0, float y0, float x1,
              float y1) override;
    // The rectangle hit test of the scene over the view's viewport, through
    // the view's matrices (viewMatrices), with its context current.
    void pickFacesInRegion(int x0, int y0, int x1, int y1, bool cullBackFaces, bool useOverlayFlag,
                           FaceHitCallback faceCallback, VertexHitCallback vertexCallback,
                           void* clientData);
    // The nearest front face under the pixel: its point (and normal) in
    // the scene's coordinates to markerPointPicked or markerNormalPicked.
    void markerPick(int x, int y, bool shift);
    // Lays the marker line along the pixel's view ray.
    void startMarker(int x, int y);
    // The point of the marker line nearest to the pixel's view ray to
    // markerPointPicked; parallel rays call markerMissed and keep the line.
    void finishMarker(int x, int y, bool shift);
    // Takes the marker line off the scene (markerCleared); nothing when it
    // is not shown.
    void removeMarker();
    bool isMarkerShown() const;
    // The band's corners; it shows once a corner moved more than 3 pixels
    // from the other on either axis.
    void updateRubberBand(int x0, int y0, int x1, int y1);
    void showRubberBandOverlay();
    void regionPick(ZtDArray<ZagPickAnimBody>& hits, int x0, int y0, int x1, int y1);
    void regionPickCurrent(ZtDArray<ZagPickAnimBody>& hits);
    // A click (both sides at most 3 pixels) selects by click, anything
    // larger by rectangle: no modifiers replace, Shift adds, others remove.
    void regionSelect(int x0, int y0, int x1, int y1, int modifiers);
    void regionSelectCurrent(int modifiers);
    // The background manipulator on the view's handler (or off it again).
    void setBackgroundManipEnabled(bool on);

    ZagSceneManip_MarkerBuilder markerBuilder;
    ZtDArray<HitFaceData_t> faceHits;  // of the last face pick, by increasing depth
    ZgBkgManip backgroundManip;        // positions in window pixels, y up

    // --- [SECTION] Fields
    ZtDArray<MouseButtonMode> mouseModes;
    int mouseMode = Tumble;
    bool directCamera = false;
    bool middleClickSelect = true;
    bool middleClickExtendSelect = false;
    ZgRectSelectDrawable rubberBand;  // hidden; inOverlay once on the overlay list
    int leftPressX = -1;              // the left press in progress; -1 when none
    int leftPressY = -1;
    int markerKind = 0;            // 0 line, 1 point, 2 point with normal
    ZagRotationAxes rotationAxes;  // on the scene's drawables; its centre is the pivot
    bool cameraEnabled = true;     // false: no plain-left camera motions
    bool leftDown = false;         // pressed here and not yet released
    bool middleDown = false;
    bool rightDown = false;
    bool markerModesFromMouseMode = false;
    bool showRotationAxes = true;  // shown while a rotation is in progress
    // The pointer's previous place (y up) for this manipulator; INT_MIN
    // when there is none.
    int lastX = INT_MIN;
    int lastY = INT_MIN;

protected:
    // The marker gestures of the left button (ZagSceneManipMarkerGestures.cpp):
    // a left press in the marker modes, and a left release in them.
    void markerModeLeftPress(int x, int y);
    void markerModeLeftRelease(int x, int y, bool shift);

private:
    // Window y flipped so that it grows upwards from the bottom row.
    int flippedY(int y);
    void deltaSince(int x, int y, int& dx, int& dy) const;
    bool isRotationMode() const { return mouseMode == Tumble || mouseMode == Twist; }
    // The client-mode rule of the axes when a rotation ends with Alt.
    void settleAxesAfterAltRelease();
    void clickSelectAt(int mode, int x, int y);
    // The point rotations keep in place, in the scene's coordinates.
    bool keptPoint(ZtPoint& out, bool aboutPivot);
    // Moves the scene in its parent frame so that q lands on target;
    // refused when not finite.
    void restorePoint(const ZtPoint& q, const ZtPoint& target, const ZtCoordSystem& before);
    void snapView(int axis, float angle, bool aboutPivot);
    // Translates the scene transform in its parent frame; refused when
    // not finite.
    bool translateScene(const ZtPoint& t);
};
