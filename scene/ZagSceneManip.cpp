/*
 * Turns button, pointer and modifier-key events into camera motions, body selection and client
 * callbacks. An event has its y flipped and its step from the previous position worked out, then
 * goes to the handler for its button and exact modifiers; the position is stored last for the next
 * step. The flags leftDown, middleDown and rightDown are updated before a handler runs, and the
 * handlers read them to decide which motion starts, ends or resumes. directCamera chooses between
 * moving the camera with Alt and the buttons held, and moving it by the mouse mode with reports to
 * the client.
 */
#include "scene/ZagSceneManip.h"

#include "graphics/ZgGL.h"

// --- Life cycle

ZagSceneManip::ZagSceneManip() {
    client = this;
    static const char* const builtIn[] = {"Tumble", "Track", "Twist",  "PanTilt",
                                          "Roll",   "Zoom",  "NoMode", "SelectBody"};
    // The ids index the name table, so its order must follow the enum from Tumble = 0 to
    // SelectBody = 7. The marker modes 8 to 10 are not registered here.
    for (int id = Tumble; id <= SelectBody; ++id)
        addMouseMode(builtIn[id], id);
    rubberBand.hidden = true;
    rotationAxes.hidden = true;
    addDrawable(&rotationAxes);
    setSize(144, 144, 3600);
    setCenter(0, 0, 0);
    orthoMode = 0;
}

ZagSceneManip::~ZagSceneManip() {
    // Nothing may be told about the teardown.
    clearCallbacks();
    // The axes are a member and die before the base scene does, so the scene must not keep a
    // pointer to them.
    removeDrawable(&rotationAxes);
}

void ZagSceneManip::detachFromView() {
    clearCallbacks();
    // The flag records whether the band is on the overlay list, so a second call does not remove
    // it again.
    if (rubberBand.inOverlay) {
        removeOverlayDrawable(&rubberBand);
        rubberBand.inOverlay = false;
    }
    rubberBand.hidden = true;
    // Off the handler, which does not own it; then the handler detached.
    setBackgroundManipEnabled(false);
}

void ZagSceneManip::viewMatrices(ZtCoordSystem& modelview, ZtCoordSystem& projection) {
    // The matrices are read from whichever GL context is current, so both reads must stay between
    // makeCurrent and doneCurrent.
    makeCurrent();
    float m[16];
    ZgGetModelviewMatrix(m);
    modelview = ZtCoordSystem(m);
    ZgGetProjectionMatrix(m);
    projection = ZtCoordSystem(m);
    doneCurrent();
}

// --- Mouse modes

void ZagSceneManip::setMouseMode(int mode, bool notify) {
    if (mode == mouseMode)
        return;
    // Stored before the callback runs, so a client that reads mouseMode there sees the new mode.
    mouseMode = mode;
    if (notify && mouseModeChanged)
        mouseModeChanged.fn(client, mouseModeChanged.data);
}

int ZagSceneManip::nextUserModeId() const {
    // Starting from 999 makes the first user id 1000, since the built-in ids are all smaller. With
    // 1000 and 1004 registered the next is 1005; gaps are not filled.
    int largest = 999;
    for (int i = 0; i < mouseModes.count; ++i)
        if (mouseModes.items[i].id > largest)
            largest = mouseModes.items[i].id;
    return largest + 1;
}

int ZagSceneManip::addMouseMode(const ZtStr& name, int id) {
    if (id == -1)
        id = nextUserModeId();
    MouseButtonMode mode;
    mode.id = id;
    mode.name = name;
    mouseModes.append(mode);
    return id;
}

ZtStr ZagSceneManip::mouseModeName(int id) const {
    for (int i = 0; i < mouseModes.count; ++i)
        if (mouseModes.items[i].id == id)
            return mouseModes.items[i].name;
    return ZtStr("");
}

void ZagSceneManip::setZUp() {
    ZagScene::setZUp();
    ZgGLConfig::setZUp();
}

void ZagSceneManip::setYUp() {
    ZagScene::setYUp();
    ZgGLConfig::setYUp();
}

// --- Events

namespace {

// Masking with these drops the button bits, so a switch can compare whole modifier combinations:
// 0x29 (button 1, Alt, Shift) becomes 0x28, which is AltHeld | ShiftHeld.
constexpr int KeyModifiers =
    ZagSceneManip::AltHeld | ZagSceneManip::ControlHeld | ZagSceneManip::ShiftHeld;

bool isAltKey(int code) {
    return code == ZagSceneManip::RightAltKey || code == ZagSceneManip::LeftAltKey;
}
bool isControlKey(int code) {
    return code == ZagSceneManip::RightControlKey || code == ZagSceneManip::LeftControlKey;
}
bool isShiftKey(int code) {
    return code == ZagSceneManip::RightShiftKey || code == ZagSceneManip::LeftShiftKey;
}

}  // namespace

int ZagSceneManip::flippedY(int y) {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    viewportBounds(xmin, xmax, ymin, ymax);
    // In a viewport 600 high, 10 pixels from the top becomes 590 from the bottom. The bounds are
    // asked for on each event, so a resized view needs no extra care.
    return (ymax - ymin) - y;
}

void ZagSceneManip::deltaSince(int x, int y, int& dx, int& dy) const {
    // INT_MIN means there is no previous position, and the step is then 0; subtracting it would
    // overflow. Each axis is tested on its own.
    dx = lastX == INT_MIN ? 0 : x - lastX;
    dy = lastY == INT_MIN ? 0 : y - lastY;
}

void ZagSceneManip::buttonPress(int button, int modifiers, int x, int yFromTop) {
    const int y = flippedY(yFromTop);
    const int keys = modifiers & KeyModifiers;
    if (button == 1) {
        // Set before the handler is called, so handlers see this button as held and test only the
        // other two.
        leftDown = true;
        // Only exact combinations match: Control with Shift, for example, calls no press handler,
        // yet the press is still recorded and the position kept.
        switch (keys) {
        case 0: leftPress(x, y); break;
        case ControlHeld: controlLeftPress(x, y); break;
        case ShiftHeld: shiftLeftPress(x, y); break;
        case AltHeld: altLeftPress(x, y); break;
        case AltHeld | ShiftHeld: altShiftLeftPress(x, y); break;
        default: break;
        }
        recordLeftPress(x, y);
    } else if (button == 2) {
        middleDown = true;
        // Client mode ignores a middle press while another button is held. Direct mode must let it
        // through, because left and middle together mean zoom.
        const bool otherHeld = (modifiers & (Button1Held | Button3Held)) != 0;
        if (directCamera || !otherHeld) {
            switch (keys) {
            case 0: middlePress(x, y); break;
            case ControlHeld: controlMiddlePress(x, y); break;
            case ShiftHeld: shiftMiddlePress(x, y); break;
            case AltHeld: altMiddlePress(x, y); break;
            default: break;
            }
        }
    } else if (button == 3) {
        rightDown = true;
        if (keys == AltHeld)
            altRightPress(x, y);
    }
    lastX = x;
    lastY = y;
}

void ZagSceneManip::pointerMotion(int modifiers, int x, int yFromTop) {
    const int y = flippedY(yFromTop);
    int dx = 0, dy = 0;
    // Must come before lastX and lastY are overwritten at the end, or every step would be 0.
    deltaSince(x, y, dx, dy);
    const bool alt = (modifiers & AltHeld) != 0;
    const bool control = (modifiers & ControlHeld) != 0;
    const bool shift = (modifiers & ShiftHeld) != 0;
    const int keys = modifiers & KeyModifiers;
    // The left button is tested first, so a drag with left and middle held is handled here and
    // never reaches the middle branch. The event's bits choose the branch; the flags tell which
    // other buttons were pressed in this view.
    if (modifiers & Button1Held) {
        const bool othersDown = middleDown || rightDown;
        if (alt && !control) {
            if (shift) {
                if (!othersDown)
                    altShiftLeftDrag(x, y, dx, dy);
            } else if (!rightDown) {
                // With Alt and no Shift, left and middle together get their own handler, left
                // alone gets altLeftDrag, and a held right button stops both.
                if (middleDown)
                    altLeftMiddleDrag(x, y, dx, dy);
                else
                    altLeftDrag(x, y, dx, dy);
            }
        } else if (control && !alt) {
            if (!shift && !othersDown)
                controlLeftDrag(x, y, dx, dy);
        } else if (!alt && !control) {
            if (shift) {
                if (!othersDown)
                    shiftLeftDrag(x, y, dx, dy);
            } else {
                // Brings the axes back when a client-mode rotation goes on after they were hidden.
                // Done before leftDrag, so the redraw it asks for already includes them.
                if (!directCamera && cameraEnabled && isRotationMode() && rotationAxes.hidden &&
                    showRotationAxes)
                    rotationAxes.hidden = false;
                if (!othersDown)
                    leftDrag(x, y, dx, dy);
            }
        }
    } else if (modifiers & Button2Held) {
        if (!leftDown && !rightDown) {
            if (keys == 0)
                middleDrag(x, y, dx, dy);
            else if (keys == AltHeld)
                altMiddleDrag(x, y, dx, dy);
        }
    } else if (modifiers & Button3Held) {
        if (!leftDown && !middleDown && keys == AltHeld)
            altRightDrag(x, y, dx, dy);
    }
    lastX = x;
    lastY = y;
}

void ZagSceneManip::buttonRelease(int button, int modifiers, int x, int yFromTop) {
    const int y = flippedY(yFromTop);
    int dx = 0, dy = 0;
    deltaSince(x, y, dx, dy);
    const int keys = modifiers & KeyModifiers;
    if (button == 1) {
        if (!leftDown)
            return;  // pressed outside the view: not ours
        // Cleared before the handler runs, so the handler sees only the buttons still held and can
        // pass the motion on to them.
        leftDown = false;
        switch (keys) {
        case 0: leftRelease(x, y, dx, dy); break;
        case ShiftHeld: shiftLeftRelease(x, y, dx, dy); break;
        case AltHeld: altLeftRelease(x, y, dx, dy); break;
        case AltHeld | ShiftHeld: altShiftLeftRelease(x, y, dx, dy); break;
        case ControlHeld: controlLeftRelease(x, y, dx, dy); break;
        case ControlHeld | ShiftHeld: controlShiftLeftRelease(x, y, dx, dy); break;
        default: break;
        }
        // Called for every modifier combination and after the specific handler, which can
        // therefore still read leftPressX and leftPressY.
        leftReleased(x, y, dx, dy);
    } else if (button == 2) {
        if (!middleDown)
            return;
        middleDown = false;
        switch (keys) {
        case 0:
            // A plain middle release counts as a click only when no other button is held, so one
            // that ends a combined gesture selects nothing.
            if (!(modifiers & (Button1Held | Button3Held)))
                middleRelease(x, y, dx, dy);
            break;
        case ShiftHeld: shiftMiddleRelease(x, y, dx, dy); break;
        case ControlHeld: controlMiddleRelease(x, y, dx, dy); break;
        case AltHeld: altMiddleRelease(x, y, dx, dy); break;
        default: break;
        }
        middleReleased(x, y, dx, dy);
    } else if (button == 3) {
        rightDown = false;
        if (keys == AltHeld)
            altRightRelease(x, y, dx, dy);
        rightReleased(x, y, dx, dy);
    }
    // When the last button goes up the position is forgotten, so the next event starts with a step
    // of 0 instead of a jump from the old gesture.
    if (!leftDown && !middleDown && !rightDown) {
        lastX = INT_MIN;
        lastY = INT_MIN;
    } else {
        lastX = x;
        lastY = y;
    }
}

void ZagSceneManip::keyPress(int keyCode, int modifiers) {
    if (!pointerInWindow())
        return;
    const bool leftOnly = leftDown && !middleDown && !rightDown;
    const bool middleOnly = middleDown && !leftDown && !rightDown;
    const bool rightOnly = rightDown && !leftDown && !middleDown;
    if (isAltKey(keyCode)) {
        if (!directCamera) {
            if (altKeyChanged)
                altKeyChanged.fn(client, true, altKeyChanged.data);
            // Alt turns the running left drag from a rotation into a zoom, so the axes go at once,
            // without waiting for the pointer to move.
            if (leftOnly && !rotationAxes.hidden) {
                rotationAxes.hidden = true;
                requestRedraw();
            }
        } else if ((leftDown && middleDown && !rightDown) || rightOnly) {
            // In direct mode Alt may come after the buttons; the motion is then the one the held
            // set stands for: left with middle or right alone zooms, left rotates, middle tracks.
            beginZoom();
        } else if (leftOnly) {
            beginRotate();
        } else if (middleOnly) {
            beginTrack();
        }
    } else if (isControlKey(keyCode)) {
        if (!leftDown && !markerModesFromMouseMode && controlKeyChanged)
            controlKeyChanged.fn(client, true, controlKeyChanged.data);
    } else if (isShiftKey(keyCode)) {
        // Shift joining a rotation under Alt keeps it a rotation; the drags that follow go to
        // altShiftLeftDrag, which turns horizontally only.
        if (directCamera && leftOnly && (modifiers & AltHeld))
            beginRotate();
    }
}

void ZagSceneManip::keyRelease(int keyCode, int /*modifiers*/) {
    const bool leftOnly = leftDown && !middleDown && !rightDown;
    const bool middleOnly = middleDown && !leftDown && !rightDown;
    const bool rightOnly = rightDown && !leftDown && !middleDown;
    if (isAltKey(keyCode)) {
        if (!directCamera) {
            if (altKeyChanged)
                altKeyChanged.fn(client, false, altKeyChanged.data);
            if (leftDown && isRotationMode()) {
                // With Alt gone the left drag is a rotation again, so the axes come back if
                // showRotationAxes allows them.
                if (rotationAxes.hidden && cameraEnabled) {
                    rotationAxes.hidden = !showRotationAxes;
                    requestRedraw();
                }
            } else if (rightDown) {
                endZoom();
            }
        } else if (leftDown && middleDown && !rightDown) {
            // endZoom resumes the rotation of the left button, which shows the axes; endRotate
            // must follow to hide them again, because without Alt no motion goes on.
            endZoom();
            endRotate();
        } else if (leftOnly) {
            endRotate();
        } else if (middleOnly) {
            endTrack();
        } else if (rightOnly) {
            endZoom();
        }
    } else if (isControlKey(keyCode)) {
        // Unlike the press, the release is reported even while the left button is down.
        if (!markerModesFromMouseMode && controlKeyChanged)
            controlKeyChanged.fn(client, false, controlKeyChanged.data);
    }
}

// --- Press handlers

void ZagSceneManip::leftPress(int x, int y) {
    if (!cameraEnabled)
        return;
    switch (mouseMode) {
    case Track:
    case PanTilt:
    case Roll:
    case Zoom:
        if (cameraMotionBegin)
            cameraMotionBegin.fn(client, cameraMotionBegin.data);
        break;
    case Tumble:
    case Twist:
        // The axes appear at the press, before any movement. With cameraMotionBegin set, no redraw
        // is asked for here; only without it does this handler do so itself.
        rotationAxes.hidden = !showRotationAxes;
        if (cameraMotionBegin)
            cameraMotionBegin.fn(client, cameraMotionBegin.data);
        else
            notifyAndRedraw();
        break;
    case MarkerLineMode: markerModeLeftPress(x, y); break;
    default: break;
    }
}

void ZagSceneManip::shiftLeftPress(int, int) {}

void ZagSceneManip::altLeftPress(int, int) {
    if (!directCamera) {
        if (cameraEnabled && cameraMotionBegin)
            cameraMotionBegin.fn(client, cameraMotionBegin.data);
        return;
    }
    // Left joins the buttons already held: alone it rotates, with middle it zooms, with right it
    // calls endZoom, and with both nothing changes.
    if (!middleDown) {
        if (rightDown)
            endZoom();
        else
            beginRotate();
    } else if (!rightDown) {
        beginZoom();
    }
}

void ZagSceneManip::altShiftLeftPress(int, int) {
    if (directCamera && !middleDown && !rightDown)
        beginRotate();
}

void ZagSceneManip::recordLeftPress(int x, int y) {
    leftPressX = x;
    leftPressY = y;
}

// These hooks are empty by default; a middle click does its work on release.
void ZagSceneManip::middlePress(int, int) {}
void ZagSceneManip::controlMiddlePress(int, int) {}
void ZagSceneManip::shiftMiddlePress(int, int) {}

void ZagSceneManip::altMiddlePress(int, int) {
    if (!directCamera)
        return;
    if (!leftDown) {
        if (rightDown)
            endZoom();
        else
            beginTrack();
    } else if (!rightDown) {
        // endRotate has to come first: it redraws only if the axes are still visible, and
        // beginZoom hides them without a redraw.
        endRotate();
        beginZoom();
    }
}

void ZagSceneManip::altRightPress(int, int) {
    if (!directCamera) {
        beginZoom();
        return;
    }
    // A second or third button ends the motion in progress instead of starting a zoom; only right
    // on its own zooms.
    if (leftDown && middleDown)
        endZoom();
    else if (leftDown)
        endRotate();
    else if (middleDown)
        endTrack();
    else
        beginZoom();
}

// --- Drag handlers

void ZagSceneManip::leftDrag(int, int, int dx, int dy) {
    if (!cameraEnabled)
        return;
    switch (mouseMode) {
    // Tumble and PanTilt share one motion and differ in the last argument: the first turns about
    // the pivot, the second about the eye. Twist and Roll differ in the same way.
    case Tumble: tumble(dx, dy, false, true); break;
    case Track: track(dx, dy); break;
    case Twist: twist(dx, dy, true); break;
    case PanTilt: tumble(dx, dy, false, false); break;
    case Roll: twist(dx, dy, false); break;
    case Zoom: zoom(dx, dy); break;
    // Modes that move no camera, such as NoMode and SelectBody, leave here so that a drag does not
    // ask for a redraw.
    default: return;
    }
    notifyAndRedraw();
}

void ZagSceneManip::altLeftDrag(int, int, int dx, int dy) {
    if (directCamera) {
        if (middleDown || rightDown)
            return;
        tumble(dx, dy, false, true);
    } else {
        // In client mode Alt with the left button zooms whatever the mouse mode is, so rotation
        // axes would be out of place.
        rotationAxes.hidden = true;
        zoom(dx, dy);
    }
    notifyAndRedraw();
}

void ZagSceneManip::altShiftLeftDrag(int, int, int dx, int dy) {
    if (!directCamera || middleDown || rightDown)
        return;
    tumble(dx, dy, true, true);
    notifyAndRedraw();
}

void ZagSceneManip::controlLeftDrag(int, int, int, int) {}
void ZagSceneManip::shiftLeftDrag(int, int, int, int) {}
void ZagSceneManip::middleDrag(int, int, int, int) {}

void ZagSceneManip::altMiddleDrag(int, int, int dx, int dy) {
    if (!directCamera || leftDown || rightDown)
        return;
    track(dx, dy);
    notifyAndRedraw();
}

void ZagSceneManip::altLeftMiddleDrag(int, int, int dx, int dy) {
    if (!directCamera || rightDown)
        return;
    zoom(dx, dy);
    notifyAndRedraw();
}

void ZagSceneManip::altRightDrag(int, int, int dx, int dy) {
    if (leftDown || middleDown)
        return;
    if (!directCamera)
        rotationAxes.hidden = true;
    zoom(dx, dy);
    notifyAndRedraw();
}

// --- Release handlers

void ZagSceneManip::leftRelease(int x, int y, int, int) {
    if (!cameraEnabled)
        return;
    switch (mouseMode) {
    case Track:
    case PanTilt:
    case Roll:
    case Zoom:
        if (cameraMotionEnd)
            cameraMotionEnd.fn(client, cameraMotionEnd.data);
        break;
    case Tumble:
    case Twist:
        // Hidden whatever showRotationAxes says. As with the press, the redraw is requested here
        // only when no motion callback is set.
        rotationAxes.hidden = true;
        if (cameraMotionEnd)
            cameraMotionEnd.fn(client, cameraMotionEnd.data);
        else
            notifyAndRedraw();
        break;
    // A marker line is started by the press and ended here; the point and normal modes act only on
    // the release.
    case MarkerLineMode:
    case MarkerPointMode:
    case MarkerNormalMode: markerModeLeftRelease(x, y, false); break;
    default: break;
    }
}

void ZagSceneManip::settleAxesAfterAltRelease() {
    // Visible axes stay only if showRotationAxes is on, and hidden ones are not brought back. The
    // end of the motion is reported in every mouse mode.
    if (isRotationMode() && !rotationAxes.hidden)
        rotationAxes.hidden = !showRotationAxes;
    if (cameraMotionEnd)
        cameraMotionEnd.fn(client, cameraMotionEnd.data);
}

void ZagSceneManip::altLeftRelease(int, int, int, int) {
    if (!directCamera) {
        if (cameraEnabled)
            settleAxesAfterAltRelease();
        return;
    }
    // The buttons still held take over: middle alone goes from zoom to track, right alone zooms
    // again, and with both held nothing changes. With none left the rotation ends.
    if (middleDown && !rightDown) {
        endZoom();
        beginTrack();
    } else if (!middleDown) {
        if (rightDown)
            beginZoom();
        else
            endRotate();
    }
    notifyAndRedraw();
}

void ZagSceneManip::altShiftLeftRelease(int, int, int, int) {
    if (!directCamera)
        return;
    if (!middleDown && !rightDown)
        endRotate();
    notifyAndRedraw();
}

void ZagSceneManip::leftReleased(int, int, int, int) {
    leftPressX = -1;
    leftPressY = -1;
}

void ZagSceneManip::clickSelectAt(int mode, int x, int y) {
    if (pickBegin)
        pickBegin.fn(client, pickBegin.data);
    // Only the pick itself runs with the context current; pickBegin is called before that and
    // selectionChanged after it, ahead of the redraw.
    makeCurrent();
    clickSelect(mode, static_cast<float>(x), static_cast<float>(y));
    doneCurrent();
    if (selectionChanged)
        selectionChanged.fn(client, selectionChanged.data);
    notifyAndRedraw();
}

void ZagSceneManip::middleRelease(int x, int y, int, int) {
    if (middleClickSelect)
        clickSelectAt(0, x, y);
}

void ZagSceneManip::shiftMiddleRelease(int x, int y, int, int) {
    // Both switches must be on. middleClickExtendSelect starts out false, so by default Shift and
    // Control clicks of the middle button select nothing.
    if (middleClickSelect && middleClickExtendSelect)
        clickSelectAt(2, x, y);
}

void ZagSceneManip::controlMiddleRelease(int x, int y, int, int) {
    if (middleClickSelect && middleClickExtendSelect)
        clickSelectAt(1, x, y);
}

void ZagSceneManip::altMiddleRelease(int, int, int, int) {
    if (!directCamera)
        return;
    if (leftDown && !rightDown) {
        // Left is still held, so endZoom passes the motion back to rotation through beginRotate.
        endZoom();
    } else if (!leftDown) {
        if (rightDown)
            beginZoom();
        else
            endTrack();
    }
    notifyAndRedraw();
}

void ZagSceneManip::middleReleased(int, int, int, int) {}

void ZagSceneManip::altRightRelease(int, int, int, int) {
    if (!directCamera) {
        if (cameraEnabled)
            settleAxesAfterAltRelease();
        // The default endZoom does nothing in client mode; the call matters to a class that
        // overrides it.
        endZoom();
        return;
    }
    // rightDown is already false here, so the pair left and middle zooms again, a single held
    // button resumes its own motion, and with none held the zoom is over.
    if (leftDown && middleDown)
        beginZoom();
    else if (leftDown)
        beginRotate();
    else if (middleDown)
        beginTrack();
    else
        endZoom();
}

void ZagSceneManip::rightReleased(int, int, int, int) {}

// --- Motion feedback of direct mode

void ZagSceneManip::beginRotate() {
    if (!directCamera)
        return;
    if (showRotationAxes) {
        rotationAxes.hidden = false;
        notifyAndRedraw();
    } else {
        rotationAxes.hidden = true;
    }
}

void ZagSceneManip::endRotate() {
    if (!directCamera)
        return;
    // Axes that are already hidden need no redraw, so ending a rotation twice costs nothing.
    if (showRotationAxes && !rotationAxes.hidden) {
        rotationAxes.hidden = true;
        notifyAndRedraw();
    }
}

void ZagSceneManip::beginTrack() {}
void ZagSceneManip::endTrack() {}

void ZagSceneManip::beginZoom() {
    // No redraw is asked for; the axes vanish from the picture with the next one, such as that of
    // the first zoom step.
    if (directCamera)
        rotationAxes.hidden = true;
}

void ZagSceneManip::endZoom() {
    // While the right button is down the zoom is not over, so nothing is resumed.
    if (!directCamera || rightDown)
        return;
    if (leftDown)
        beginRotate();
    else if (middleDown)
        beginTrack();
}

// --- Redraw

void ZagSceneManip::notifyAndRedraw() {
    // An unset callback counts as consent. Code that calls requestRedraw directly, as the Alt key
    // handling does, does not ask the client.
    if (!viewChanged || viewChanged.fn(client, viewChanged.data))
        requestRedraw();
}

void ZagSceneManip::rebuildGLResources() {
    makeCurrent();
    // The qualified name runs the scene's own version even if a derived class overrides it; the GL
    // objects belong to the context made current above.
    ZagScene::createGLResources();
    doneCurrent();
}
