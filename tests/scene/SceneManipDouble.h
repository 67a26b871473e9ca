// The scene manipulator's window side as a double: it counts redraws,
// reports a 400 x 300 viewport and fixed GL matrices (an eye 10 units in
// front of the scene looking down -z, a frustum of +-1 at the near plane
// 1), and writes every handler run and every callback made into one log.
#pragma once

#include "graphics/ZgManipHandler.h"
#include "scene/ZagSceneManip.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/scene/SceneFixtures.h"

#include <string>
#include <vector>

namespace vtest {

// Stands in for a view window so that the scene manipulator's event handling can run without one.
// The send function turns an Event into a call on the manipulator, the handlers listed in the
// double add their names to a shared log and then run the base behaviour, and window calls made on
// the way are logged, counted or answered from plain members. The log keeps call order, so a test
// sends events, reads the words with take and compares one string. Callback words appear only once
// logCallbacks has been run on the double.
constexpr float Pi = 3.14159265f;

// column-major frustum and box projections, as glFrustum and glOrtho give
inline ZtCoordSystem frustumMatrix(float l, float r, float b, float t, float n, float f) {
    ZtCoordSystem m;
    // A new matrix is the identity, and a frustum needs m[15] to be 0: with m[11] = -1 this makes
    // w equal to -z, the distance that x and y are divided by.
    m.setDiagonal(0);
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    return m;
}

// Covers only boxes centred on the view axis, so m[12] and m[13] stay 0, and m[15] keeps the
// identity's 1. With halfWidth 4, m[0] is 0.25 and x = 4 lands on 1; z = -n lands on -1 and z = -f
// on 1.
inline ZtCoordSystem boxMatrix(float halfWidth, float halfHeight, float n, float f) {
    ZtCoordSystem m;
    m[0] = 1 / halfWidth;
    m[5] = 1 / halfHeight;
    m[10] = -2 / (f - n);
    m[14] = -(f + n) / (f - n);
    return m;
}

inline ZtCoordSystem translationMatrix(float x, float y, float z) {
    ZtCoordSystem m;
    m.translate(x, y, z);
    return m;
}

class ViewDouble : public ZagSceneManip {
public:
    ViewDouble() {
        modelview = translationMatrix(0, 0, -10);
        // Gives m[0] = m[5] = 1, m[10] = -101/99 and m[14] = -200/99.
        projection = frustumMatrix(-1, 1, -1, 1, 1, 100);
    }
    // Detaching has to happen here: in the base destructor virtual calls no longer reach these
    // overrides, and overlay and handler are already destroyed.
    ~ViewDouble() override { detachFromView(); }

    void say(const std::string& s) {
        // The space goes in only between words, so an expected string has none at either end.
        if (!log.empty())
            log += ' ';
        log += s;
    }
    // Empties the log as it is read, so each call returns just what was said since the last one.
    std::string take() {
        std::string s = log;
        log.clear();
        return s;
    }

    // --- window side
    void requestRedraw() override {
        ++redraws;
        say("redraw");
    }
    bool pointerInWindow() override { return inWindow; }
    void viewportBounds(int& xmin, int& xmax, int& ymin, int& ymax) override {
        xmin = 0;
        // The bounds are inclusive: 0 to 399 is 400 pixels.
        xmax = 399;
        ymin = 0;
        ymax = 299;
    }
    void makeCurrent() override { say("makeCurrent"); }
    void doneCurrent() override { say("doneCurrent"); }
    // Counted but kept out of the log, so expected strings do not mention it.
    void applyProjection() override { ++projections; }
    void addOverlayDrawable(ZgDrawable* d) override { overlay.push_back(d); }
    void removeOverlayDrawable(ZgDrawable* d) override {
        // Removes every entry equal to d. After an erase the next entry moves into slot i, so i
        // steps back to look at that slot again; at slot 0 the unsigned index wraps round and ++i
        // brings it back to 0. From {d, d, e} only e is left.
        for (size_t i = 0; i < overlay.size(); ++i)
            if (overlay[i] == d)
                overlay.erase(overlay.begin() + static_cast<long>(i--));
    }
    void attachManipHandler() override { handlerAttached = true; }
    void detachManipHandler() override { handlerAttached = false; }
    ZgManipHandler* manipHandler() override { return &handler; }
    void viewMatrices(ZtCoordSystem& mv, ZtCoordSystem& p) override {
        mv = modelview;
        p = projection;
    }
    void renderPasses(const ZgGLConfig*, DrawCallback, void*) override {}
    // Appends no hits, so the log shows that a pick was asked for, not what it would find.
    void pick(ZtDArray<ZagPickAnimBody>&, bool, float, float, float, float) override {
        say("pick");
    }

    // --- handlers, logged by name before the default runs
#define LOG_PRESS(name)                \
    void name(int x, int y) override { \
        say(#name);                    \
        ZagSceneManip::name(x, y);     \
    }
// The qualified base call bypasses virtual dispatch; a plain call to name would recurse into this
// override for ever. Since the word is logged first, a handler called from another one stands
// after its caller in the log.
#define LOG_MOTION(name)                               \
    void name(int x, int y, int dx, int dy) override { \
        say(#name);                                    \
        ZagSceneManip::name(x, y, dx, dy);             \
    }
#define LOG_STEP(name)         \
    void name() override {     \
        say(#name);            \
        ZagSceneManip::name(); \
    }
    // A handler that is not in this list still runs, but leaves no word in the log. Because of
    // override, a name or signature that the base lacks does not compile.
    LOG_PRESS(leftPress)
    LOG_PRESS(controlLeftPress)
    LOG_PRESS(shiftLeftPress)
    LOG_PRESS(altLeftPress)
    LOG_PRESS(altShiftLeftPress)
    LOG_PRESS(recordLeftPress)
    LOG_PRESS(middlePress)
    LOG_PRESS(controlMiddlePress)
    LOG_PRESS(shiftMiddlePress)
    LOG_PRESS(altMiddlePress)
    LOG_PRESS(altRightPress)
    LOG_MOTION(leftDrag)
    LOG_MOTION(altLeftDrag)
    LOG_MOTION(altShiftLeftDrag)
    LOG_MOTION(controlLeftDrag)
    LOG_MOTION(shiftLeftDrag)
    LOG_MOTION(middleDrag)
    LOG_MOTION(altMiddleDrag)
    LOG_MOTION(altLeftMiddleDrag)
    LOG_MOTION(altRightDrag)
    LOG_MOTION(leftRelease)
    LOG_MOTION(shiftLeftRelease)
    LOG_MOTION(altLeftRelease)
    LOG_MOTION(altShiftLeftRelease)
    LOG_MOTION(controlLeftRelease)
    LOG_MOTION(controlShiftLeftRelease)
    LOG_MOTION(leftReleased)
    LOG_MOTION(middleRelease)
    LOG_MOTION(shiftMiddleRelease)
    LOG_MOTION(controlMiddleRelease)
    LOG_MOTION(altMiddleRelease)
    LOG_MOTION(middleReleased)
    LOG_MOTION(altRightRelease)
    LOG_MOTION(rightReleased)
    LOG_STEP(beginRotate)
    LOG_STEP(endRotate)
    LOG_STEP(beginTrack)
    LOG_STEP(endTrack)
    LOG_STEP(beginZoom)
    LOG_STEP(endZoom)
#undef LOG_PRESS
#undef LOG_MOTION
#undef LOG_STEP

    // The camera motions only say that they ran, with their arguments.
    bool recordMotions = false;
    // The base runs whether or not the call is recorded, so the camera state changes as usual.
    // Arguments (3, -2, true, false) are logged as "tumble(3,-2,he)".
    void tumble(int dx, int dy, bool horizontalOnly, bool aboutPivot) override {
        if (recordMotions)
            say("tumble(" + std::to_string(dx) + "," + std::to_string(dy) + "," +
                (horizontalOnly ? "h" : "-") + (aboutPivot ? "p" : "e") + ")");
        ZagSceneManip::tumble(dx, dy, horizontalOnly, aboutPivot);
    }
    void track(int dx, int dy) override {
        if (recordMotions)
            say("track(" + std::to_string(dx) + "," + std::to_string(dy) + ")");
        ZagSceneManip::track(dx, dy);
    }
    void zoom(int dx, int dy) override {
        if (recordMotions)
            say("zoom(" + std::to_string(dx) + "," + std::to_string(dy) + ")");
        ZagSceneManip::zoom(dx, dy);
    }

    std::string log;
    int redraws = 0;
    int projections = 0;
    bool inWindow = true;
    // What the viewChanged callback of logCallbacks returns; without that callback it has no
    // effect.
    bool allowRedraw = true;
    bool handlerAttached = false;
    // Borrowed pointers, in the order added; the double deletes none of them.
    std::vector<ZgDrawable*> overlay;
    ZgManipHandler handler;
    ZtCoordSystem modelview;
    ZtCoordSystem projection;
};

// Every callback but the marker ones writes itself into the log.
inline void logCallbacks(ViewDouble& v) {
    v.viewChanged.set(
        [](ZagSceneManip* c, void*) {
            // The cast down is valid because these callbacks are set on a ViewDouble only.
            auto* view = static_cast<ViewDouble*>(c);
            view->say("cb:viewChanged");
            return view->allowRedraw;
        },
        nullptr);
    v.altKeyChanged.set(
        [](ZagSceneManip* c, bool down, void*) {
            static_cast<ViewDouble*>(c)->say(down ? "cb:altDown" : "cb:altUp");
        },
        nullptr);
    v.controlKeyChanged.set(
        [](ZagSceneManip* c, bool down, void*) {
            static_cast<ViewDouble*>(c)->say(down ? "cb:controlDown" : "cb:controlUp");
        },
        nullptr);
    v.pickBegin.set(
        [](ZagSceneManip* c, void*) { static_cast<ViewDouble*>(c)->say("cb:pickBegin"); }, nullptr);
    v.selectionChanged.set(
        [](ZagSceneManip* c, void*) { static_cast<ViewDouble*>(c)->say("cb:selectionChanged"); },
        nullptr);
    v.mouseModeChanged.set(
        [](ZagSceneManip* c, void*) { static_cast<ViewDouble*>(c)->say("cb:modeChanged"); },
        nullptr);
    v.cameraMotionBegin.set(
        [](ZagSceneManip* c, void*) { static_cast<ViewDouble*>(c)->say("cb:motionBegin"); },
        nullptr);
    v.cameraMotionEnd.set(
        [](ZagSceneManip* c, void*) { static_cast<ViewDouble*>(c)->say("cb:motionEnd"); }, nullptr);
}

// One event of a sequence: 'p' press, 'm' motion, 'r' release (a is the
// button), 'k' key press, 'u' key release (a is the key code).
struct Event {
    char kind;
    // Not read for 'm', which passes on just the modifiers and the position.
    int a;
    int modifiers;
};

// Key events ignore x and y. The default position lies inside the 400 x 300 viewport.
inline void send(ViewDouble& v, const Event& e, int x = 200, int y = 100) {
    switch (e.kind) {
    case 'p': v.buttonPress(e.a, e.modifiers, x, y); break;
    case 'm': v.pointerMotion(e.modifiers, x, y); break;
    case 'r': v.buttonRelease(e.a, e.modifiers, x, y); break;
    case 'k': v.keyPress(e.a, e.modifiers); break;
    case 'u': v.keyRelease(e.a, e.modifiers); break;
    // FAIL returns from send alone; the calling test goes on with its next statement.
    default: FAIL() << "unknown event kind " << e.kind;
    }
}

constexpr int B1 = ZagSceneManip::Button1Held;
constexpr int B2 = ZagSceneManip::Button2Held;
constexpr int B3 = ZagSceneManip::Button3Held;
// The Held values describe what is down during an event, while the Key values further down are key
// codes for the a of a 'k' or 'u' event.
constexpr int Alt = ZagSceneManip::AltHeld;
constexpr int Ctl = ZagSceneManip::ControlHeld;
constexpr int Sh = ZagSceneManip::ShiftHeld;
constexpr int AltKey = ZagSceneManip::LeftAltKey;
constexpr int CtlKey = ZagSceneManip::RightControlKey;
constexpr int ShKey = ZagSceneManip::LeftShiftKey;

}  // namespace vtest
