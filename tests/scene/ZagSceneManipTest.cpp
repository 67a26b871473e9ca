// The scene manipulator without a window: a view double counts redraws,
// reports a 400 x 300 viewport and fixed GL matrices, and writes every
// handler run and every callback made into one log. Event sequences are
// checked step by step against the log in both ways of working.
#include "tests/scene/SceneManipDouble.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vtest;

// Plays input events into a scene manipulator and checks which handlers, camera motions, callbacks
// and redraws come out, and in what order. A table row pairs an event with the text it must add to
// the log; runCases plays the rows of a case on one view double, so a step depends on the buttons
// and motions the earlier steps left behind. In client mode the mouse mode picks the motion of a
// plain left drag, in direct mode the buttons held with Alt pick it. The remaining tests drive the
// double by hand and look at its fields: coordinates, axes visibility, mode numbers, defaults and
// teardown.
struct Step {
    Event event;
    const char* log;  // handlers and callbacks, in order
};

// The mode only matters where a plain left drag is expected to move the camera; the direct-mode
// rows rotate under NoMode just as they do under Tumble.
struct DispatchCase {
    const char* what;
    bool direct;
    int mode;
    std::vector<Step> steps;
};

// The error state and the scene lighting outlive a single test, so they are reset on both sides:
// before, so that nothing is inherited from an earlier test, and after, so that nothing leaks into
// a later one.
class ZagSceneManipTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZtGlobalErrorState.clear();
        vtest::resetSceneLighting();
    }
    void TearDown() override {
        vtest::resetSceneLighting();
        ZtGlobalErrorState.clear();
    }
};

// Steps are checked with EXPECT, so a mismatch does not stop the case. Since the steps share one
// double, a first failure can cause the ones after it; read the lowest step number first.
void runCases(const std::vector<DispatchCase>& cases) {
    for (const DispatchCase& c : cases) {
        // A new double for each case keeps held buttons, the motion in progress and the mouse mode
        // from reaching the next case.
        ViewDouble v;
        logCallbacks(v);
        v.directCamera = c.direct;
        v.mouseMode = c.mode;
        // With this on, the log names the camera motion and its arguments, as in "tumble(0,0,-p)".
        // Without it a drag logs just the handler and what follows it, as in "leftDrag redraw".
        v.recordMotions = true;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            send(v, c.steps[i].event);
            // Taking the log also empties it, so the expected text covers this step alone. The
            // comparison is between a std::string and a C string, hence by content. Steps are
            // counted from 1 in the message.
            EXPECT_EQ(v.take(), c.steps[i].log) << c.what << ", step " << i + 1;
        }
    }
}

// --- Dispatch in client mode

TEST_F(ZagSceneManipTest, ClientModeEventsReachTheirHandlersAndCallbacks) {
    // The handler is chosen from the modifiers of the event at hand, not from those of the press.
    // A left press with Control that is released with Control and Shift therefore runs
    // controlLeftPress and then controlShiftLeftRelease. Control with Alt has no handler of its
    // own, yet recordLeftPress and leftReleased still run, so the button bookkeeping stays in
    // step.
    const int T = ZagSceneManip::Tumble;
    // An event is its kind (p press, r release, m motion, k key down, u key up), the button or
    // key, and the state just before it. That is why a press of button 1 comes with state 0 but
    // its release with B1, and why letting Alt go still carries Alt. An empty log is a real
    // expectation: the event must do nothing.
    runCases({
        {"a plain left drag follows the mouse mode Tumble",
         false,
         T,
         {{{'p', 1, 0}, "leftPress cb:motionBegin recordLeftPress"},
          {{'m', 0, B1}, "leftDrag tumble(0,0,-p) cb:viewChanged redraw"},
          {{'r', 1, B1}, "leftRelease cb:motionEnd leftReleased"}}},
        {"mode Track tracks",
         false,
         ZagSceneManip::Track,
         {{{'p', 1, 0}, "leftPress cb:motionBegin recordLeftPress"},
          {{'m', 0, B1}, "leftDrag track(0,0) cb:viewChanged redraw"},
          {{'r', 1, B1}, "leftRelease cb:motionEnd leftReleased"}}},
        {"mode PanTilt turns about the eye",
         false,
         ZagSceneManip::PanTilt,
         {{{'p', 1, 0}, "leftPress cb:motionBegin recordLeftPress"},
          {{'m', 0, B1}, "leftDrag tumble(0,0,-e) cb:viewChanged redraw"}}},
        {"mode Zoom zooms",
         false,
         ZagSceneManip::Zoom,
         {{{'p', 1, 0}, "leftPress cb:motionBegin recordLeftPress"},
          {{'m', 0, B1}, "leftDrag zoom(0,0) cb:viewChanged redraw"}}},
        {"modes without a camera motion do nothing with the left button",
         false,
         ZagSceneManip::NoMode,
         {{{'p', 1, 0}, "leftPress recordLeftPress"},
          {{'m', 0, B1}, "leftDrag"},
          {{'r', 1, B1}, "leftRelease leftReleased"}}},
        {"user modes do nothing either",
         false,
         1000,
         {{{'p', 1, 0}, "leftPress recordLeftPress"}, {{'m', 0, B1}, "leftDrag"}}},
        {"Alt with the left button zooms in client mode",
         false,
         T,
         {{{'p', 1, Alt}, "altLeftPress cb:motionBegin recordLeftPress"},
          {{'m', 0, B1 | Alt}, "altLeftDrag zoom(0,0) cb:viewChanged redraw"},
          {{'r', 1, B1 | Alt}, "altLeftRelease cb:motionEnd leftReleased"}}},
        {"Alt with the right button zooms in either mode",
         false,
         T,
         {{{'p', 3, Alt}, "altRightPress beginZoom"},
          {{'m', 0, B3 | Alt}, "altRightDrag zoom(0,0) cb:viewChanged redraw"},
          {{'r', 3, B3 | Alt}, "altRightRelease cb:motionEnd endZoom rightReleased"}}},
        {"Control, Shift and their combinations",
         false,
         T,
         {{{'p', 1, Ctl}, "controlLeftPress recordLeftPress"},
          {{'m', 0, B1 | Ctl}, "controlLeftDrag"},
          {{'r', 1, B1 | Ctl | Sh}, "controlShiftLeftRelease leftReleased"},
          {{'p', 1, Sh}, "shiftLeftPress recordLeftPress"},
          {{'m', 0, B1 | Sh}, "shiftLeftDrag"},
          {{'r', 1, B1 | Sh}, "shiftLeftRelease leftReleased"},
          {{'p', 1, Alt | Ctl}, "recordLeftPress"},
          {{'m', 0, B1 | Alt | Ctl}, ""},
          {{'r', 1, B1 | Alt | Ctl}, "leftReleased"}}},
        {"a release never seen pressed does nothing, a right one is always handled",
         false,
         T,
         {{{'r', 1, B1}, ""},
          {{'r', 2, B2}, ""},
          {{'r', 3, B3 | Alt}, "altRightRelease cb:motionEnd endZoom rightReleased"}}},
        {"a middle click selects",
         false,
         T,
         {{{'p', 2, 0}, "middlePress"},
          {{'m', 0, B2}, "middleDrag"},
          {{'r', 2, B2},
           "middleRelease cb:pickBegin makeCurrent pick doneCurrent cb:selectionChanged "
           "cb:viewChanged redraw middleReleased"}}},
        {"a middle click while button 1 is held does not select",
         false,
         T,
         {{{'p', 1, Ctl}, "controlLeftPress recordLeftPress"},
          {{'p', 2, B1}, ""},
          {{'m', 0, B1 | B2}, ""},
          {{'r', 2, B1 | B2}, "middleReleased"},
          {{'r', 1, B1}, "leftRelease cb:motionEnd leftReleased"}}},
        {"Shift and Control middle clicks need the extend flag",
         false,
         T,
         {{{'p', 2, Sh}, "shiftMiddlePress"},
          {{'r', 2, B2 | Sh}, "shiftMiddleRelease middleReleased"},
          {{'p', 2, Ctl}, "controlMiddlePress"},
          {{'r', 2, B2 | Ctl}, "controlMiddleRelease middleReleased"}}},
        {"Alt with the middle button does nothing in client mode",
         false,
         T,
         {{{'p', 2, Alt}, "altMiddlePress"},
          {{'m', 0, B2 | Alt}, "altMiddleDrag"},
          {{'r', 2, B2 | Alt}, "altMiddleRelease middleReleased"}}},
        {"the Alt and Control keys are reported",
         false,
         T,
         {{{'k', AltKey, 0}, "cb:altDown"},
          {{'u', AltKey, Alt}, "cb:altUp"},
          {{'k', CtlKey, 0}, "cb:controlDown"},
          {{'u', CtlKey, Ctl}, "cb:controlUp"},
          {{'k', ShKey, 0}, ""},
          {{'k', 0, 0}, ""}}},
        {"Control pressed with the left button down is not reported, its release is",
         false,
         ZagSceneManip::NoMode,
         {{{'p', 1, 0}, "leftPress recordLeftPress"},
          {{'k', CtlKey, B1}, ""},
          {{'u', CtlKey, B1 | Ctl}, "cb:controlUp"}}},
        {"releasing Alt during a tumble brings the axes back",
         false,
         T,
         {{{'p', 1, 0}, "leftPress cb:motionBegin recordLeftPress"},
          {{'k', AltKey, B1}, "cb:altDown redraw"},
          {{'u', AltKey, B1 | Alt}, "cb:altUp redraw"}}},
    });
}

// A key pressed while the pointer is elsewhere is dropped, but its release still gets through, so
// a client can receive altUp or controlUp without the matching altDown or controlDown.
TEST_F(ZagSceneManipTest, KeyPressesCountOnlyWithThePointerInTheWindowReleasesAlways) {
    ViewDouble v;
    logCallbacks(v);
    v.inWindow = false;
    const std::vector<Step> steps = {
        {{'k', AltKey, 0}, ""},
        {{'k', CtlKey, 0}, ""},
        {{'u', AltKey, Alt}, "cb:altUp"},
        {{'u', CtlKey, Ctl}, "cb:controlUp"},
    };
    for (const Step& s : steps) {
        send(v, s.event);
        EXPECT_EQ(v.take(), s.log);
    }
    // The pointer is put back in the window as well, otherwise the silence of the Control press
    // would prove nothing about this flag.
    v.markerModesFromMouseMode = true;
    v.inWindow = true;
    send(v, {'k', CtlKey, 0});
    send(v, {'u', CtlKey, Ctl});
    EXPECT_EQ(v.take(), "")
        << "the Control callback is off while the marker modes follow the mouse mode";
}

// No callbacks are installed here. Where a tumble press with callbacks logs cb:motionBegin, this
// one logs a redraw, and the release likewise redraws in place of cb:motionEnd.
TEST_F(ZagSceneManipTest, UnsetCallbacksAreSkippedAndAPressWithoutABeginCallbackRedraws) {
    ViewDouble v;
    v.buttonPress(1, 0, 10, 10);
    EXPECT_EQ(v.take(), "leftPress redraw recordLeftPress");
    v.pointerMotion(B1, 12, 10);
    EXPECT_EQ(v.take(), "leftDrag redraw");
    v.buttonRelease(1, B1, 12, 10);
    EXPECT_EQ(v.take(), "leftRelease redraw leftReleased");
    v.keyPress(AltKey, 0);
    v.keyRelease(AltKey, Alt);
    // One take after both key events: neither the press nor the release of Alt may log a thing
    // when its callback is unset.
    EXPECT_EQ(v.take(), "");
}

TEST_F(ZagSceneManipTest, WithTheCameraOffThePlainLeftButtonMovesNothing) {
    ViewDouble v;
    logCallbacks(v);
    v.recordMotions = true;
    v.cameraEnabled = false;
    // The three modes do move the camera when it is enabled, and the drag covers 10 pixels, so an
    // empty motion cannot hide a failure. The handlers still run; what must be absent is the
    // motion, its callbacks and the redraw.
    for (int mode : {ZagSceneManip::Tumble, ZagSceneManip::Track, ZagSceneManip::Zoom}) {
        v.mouseMode = mode;
        v.buttonPress(1, 0, 10, 10);
        v.pointerMotion(B1, 20, 10);
        v.buttonRelease(1, B1, 20, 10);
        EXPECT_EQ(v.take(), "leftPress recordLeftPress leftDrag leftRelease leftReleased")
            << "mode " << mode;
    }
    // A client-mode tumble normally shows the axes at the press, so this also covers the Tumble
    // round of the loop.
    EXPECT_TRUE(v.rotationAxes.hidden);
}

TEST_F(ZagSceneManipTest, ViewChangedFalseCancelsTheRedrawButNotTheChange) {
    ViewDouble v;
    logCallbacks(v);
    // Makes the viewChanged callback answer false, which withholds the redraw after the camera has
    // already moved.
    v.allowRedraw = false;
    // A copy, because the drag changes the transform in place and there must be an old value to
    // compare with.
    const ZtCoordSystem before = v.transform;
    v.buttonPress(1, 0, 100, 100);
    v.pointerMotion(B1, 140, 100);
    // Zero also covers the press: with a motionBegin callback set, a press does not redraw by
    // itself.
    EXPECT_EQ(v.redraws, 0);
    EXPECT_NE(v.transform, before);
    v.allowRedraw = true;
    v.pointerMotion(B1, 150, 100);
    // Exactly one: the redraw withheld from the first drag is not made up for later.
    EXPECT_EQ(v.redraws, 1);
}

// --- Dispatch in direct mode

TEST_F(ZagSceneManipTest, DirectModeMotionsFollowTheButtonsHeldWithAlt) {
    // Starting or ending a rotation brings its own viewChanged and redraw, and a left or middle
    // release with Alt adds another pair. So altLeftRelease logs two pairs, while letting the Alt
    // key go during the same rotation logs one. Tracking has no pair of its own: altMiddleRelease
    // logs one, and letting Alt go logs just endTrack.
    const int T = ZagSceneManip::Tumble;
    // A change of buttons ends the running motion before the next begins: left rotates, adding
    // middle gives endRotate then beginZoom, and letting middle go gives endZoom then beginRotate.
    // Letting Alt go with both held unwinds the same way, so a rotation is begun for a moment and
    // ended at once. Shift is the exception: it begins the rotation again without an endRotate.
    runCases({
        {"Alt and the left button rotate",
         true,
         T,
         {{{'p', 1, Alt}, "altLeftPress beginRotate cb:viewChanged redraw recordLeftPress"},
          {{'m', 0, B1 | Alt}, "altLeftDrag tumble(0,0,-p) cb:viewChanged redraw"},
          {{'r', 1, B1 | Alt},
           "altLeftRelease endRotate cb:viewChanged redraw cb:viewChanged redraw leftReleased"}}},
        {"Alt and Shift with the left button turn about the up axis only",
         true,
         T,
         {{{'p', 1, Alt | Sh},
           "altShiftLeftPress beginRotate cb:viewChanged redraw recordLeftPress"},
          {{'m', 0, B1 | Alt | Sh}, "altShiftLeftDrag tumble(0,0,hp) cb:viewChanged redraw"},
          {{'r', 1, B1 | Alt | Sh},
           "altShiftLeftRelease endRotate cb:viewChanged redraw cb:viewChanged redraw "
           "leftReleased"}}},
        {"Alt and the middle button track",
         true,
         T,
         {{{'p', 2, Alt}, "altMiddlePress beginTrack"},
          {{'m', 0, B2 | Alt}, "altMiddleDrag track(0,0) cb:viewChanged redraw"},
          {{'r', 2, B2 | Alt}, "altMiddleRelease endTrack cb:viewChanged redraw middleReleased"}}},
        {"adding the middle button to a rotation zooms, letting it go rotates again",
         true,
         T,
         {{{'p', 1, Alt}, "altLeftPress beginRotate cb:viewChanged redraw recordLeftPress"},
          {{'p', 2, B1 | Alt}, "altMiddlePress endRotate cb:viewChanged redraw beginZoom"},
          {{'m', 0, B1 | B2 | Alt}, "altLeftMiddleDrag zoom(0,0) cb:viewChanged redraw"},
          {{'r', 2, B1 | B2 | Alt},
           "altMiddleRelease endZoom beginRotate cb:viewChanged redraw cb:viewChanged redraw "
           "middleReleased"}}},
        {"letting Alt go while left and middle are held ends the zoom, then the rotation",
         true,
         T,
         {{{'p', 1, Alt}, "altLeftPress beginRotate cb:viewChanged redraw recordLeftPress"},
          {{'p', 2, B1 | Alt}, "altMiddlePress endRotate cb:viewChanged redraw beginZoom"},
          {{'u', AltKey, B1 | B2 | Alt},
           "endZoom beginRotate cb:viewChanged redraw endRotate cb:viewChanged redraw"}}},
        {"the right button pauses a rotation and its release resumes it",
         true,
         T,
         {{{'p', 1, Alt}, "altLeftPress beginRotate cb:viewChanged redraw recordLeftPress"},
          {{'p', 3, B1 | Alt}, "altRightPress endRotate cb:viewChanged redraw"},
          {{'m', 0, B1 | B3 | Alt}, ""},
          {{'r', 3, B1 | B3 | Alt},
           "altRightRelease beginRotate cb:viewChanged redraw rightReleased"}}},
        {"Alt and the right button alone zoom",
         true,
         T,
         {{{'p', 3, Alt}, "altRightPress beginZoom"},
          {{'m', 0, B3 | Alt}, "altRightDrag zoom(0,0) cb:viewChanged redraw"},
          {{'r', 3, B3 | Alt}, "altRightRelease endZoom rightReleased"}}},
        {"pressing Alt during a drag starts the motion of the buttons held",
         true,
         T,
         {{{'p', 2, 0}, "middlePress"},
          {{'k', AltKey, B2}, "beginTrack"},
          {{'u', AltKey, B2 | Alt}, "endTrack"},
          {{'r', 2, B2},
           "middleRelease cb:pickBegin makeCurrent pick doneCurrent cb:selectionChanged "
           "cb:viewChanged redraw middleReleased"}}},
        {"Shift pressed during an Alt rotation restarts it",
         true,
         ZagSceneManip::NoMode,
         {{{'p', 1, Alt}, "altLeftPress beginRotate cb:viewChanged redraw recordLeftPress"},
          {{'k', ShKey, B1 | Alt}, "beginRotate cb:viewChanged redraw"},
          {{'k', ShKey, B1}, ""}}},
        {"a middle press counts in direct mode while the left button is held",
         true,
         T,
         {{{'p', 1, Ctl}, "controlLeftPress recordLeftPress"}, {{'p', 2, B1}, "middlePress"}}},
    });
}

// Follows the hidden flag through a direct-mode rotation: shown at the Alt press, hidden while the
// right button is also down, shown again when that is released, hidden at the end.
TEST_F(ZagSceneManipTest, RotationAxesShowOnlyWhileARotationIsInProgress) {
    ViewDouble v;
    v.directCamera = true;
    v.buttonPress(1, Alt, 10, 10);
    EXPECT_FALSE(v.rotationAxes.hidden);
    v.buttonPress(3, B1 | Alt, 10, 10);
    EXPECT_TRUE(v.rotationAxes.hidden) << "the right button pauses the rotation";
    v.buttonRelease(3, B1 | B3 | Alt, 10, 10);
    EXPECT_FALSE(v.rotationAxes.hidden) << "and its release resumes it";
    v.buttonRelease(1, B1 | Alt, 10, 10);
    EXPECT_TRUE(v.rotationAxes.hidden);

    // The rotation itself still takes place; this setting just keeps the axes out of sight during
    // it.
    v.showRotationAxes = false;
    v.buttonPress(1, Alt, 10, 10);
    EXPECT_TRUE(v.rotationAxes.hidden);
    v.buttonRelease(1, B1 | Alt, 10, 10);

    // A separate double, since the first one is in direct mode and has its axes switched off.
    ViewDouble client;
    client.buttonPress(1, 0, 10, 10);
    EXPECT_FALSE(client.rotationAxes.hidden) << "a client-mode tumble shows them at the press";
    client.buttonRelease(1, B1, 10, 10);
    EXPECT_TRUE(client.rotationAxes.hidden);
    client.buttonPress(1, 0, 10, 10);
    // Hidden by hand in the middle of the tumble, so that the drag has to show the axes itself and
    // cannot pass on the strength of the press.
    client.rotationAxes.hidden = true;
    client.pointerMotion(B1, 12, 10);
    EXPECT_FALSE(client.rotationAxes.hidden) << "and the drag shows them again";
}

// --- Coordinates

TEST_F(ZagSceneManipTest, HandlersGetFlippedYAndMovesSinceTheLastEventOfTheirOwnManipulator) {
    // Replaces the left-button handlers with ones that write down their arguments. They do not
    // call the base versions, so no camera motion or redraw appears in these logs, and what is
    // left to check is the event code that computes the coordinates.
    struct Recorder : ViewDouble {
        void leftPress(int x, int y) override { say("press " + pos(x, y)); }
        void leftDrag(int x, int y, int dx, int dy) override {
            say("drag " + pos(x, y) + " " + pos(dx, dy));
        }
        void leftRelease(int x, int y, int dx, int dy) override {
            say("release " + pos(x, y) + " " + pos(dx, dy));
        }
        static std::string pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    };
    Recorder a, b;
    // The y axis is turned to count from the bottom of the 300-pixel viewport: 299 - 40 = 259.
    a.pointerMotion(B1, 50, 40);
    EXPECT_EQ(a.take(), "drag 50,259 0,0") << "no previous place: no move";
    a.buttonPress(1, 0, 50, 40);
    EXPECT_EQ(a.take(), "press 50,259 recordLeftPress");
    EXPECT_EQ(a.leftPressX, 50);
    // The stored press position is in flipped coordinates too, the same ones the handlers receive.
    EXPECT_EQ(a.leftPressY, 259);
    b.buttonPress(1, 0, 300, 200);
    // The pointer goes from y 200 to 190, that is from 99 to 109 after the flip, so an upward move
    // comes out positive: 5,10.
    b.pointerMotion(B1, 305, 190);
    EXPECT_EQ(b.take(), "press 300,99 recordLeftPress drag 305,109 5,10");
    // Measured from this object's own last place, 50,259, the move is 3,-4. Had the history been
    // shared, it would start from 305,109 and give -252,146.
    a.pointerMotion(B1, 53, 44);
    EXPECT_EQ(a.take(), "drag 53,255 3,-4") << "the other manipulator's events do not count";
    a.buttonRelease(1, B1, 60, 44);
    EXPECT_EQ(a.take(), "release 60,255 7,0 leftReleased");
    // -1 marks that no left press is pending, as INT_MIN below marks that there is no last place.
    // The next motion would then report a move of 0,0, like the very first drag above.
    EXPECT_EQ(a.leftPressX, -1);
    EXPECT_EQ(a.lastX, INT_MIN) << "no button down: the history is forgotten";
    // This one still has its button down, so its history must survive the other's release.
    EXPECT_EQ(b.lastX, 305);
}

// --- Mouse modes

TEST_F(ZagSceneManipTest, MouseModesAreRegisteredAndUserModesNumberedFrom1000) {
    ViewDouble v;
    logCallbacks(v);
    const char* const names[] = {"Tumble", "Track", "Twist",  "PanTilt",
                                 "Roll",   "Zoom",  "NoMode", "SelectBody"};
    // ASSERT rather than EXPECT: the loop below indexes up to 7 and would read past the registered
    // entries if there were fewer.
    ASSERT_EQ(v.mouseModes.count, 8);
    for (int id = 0; id < 8; ++id) {
        EXPECT_EQ(v.mouseModes.items[id].id, id);
        EXPECT_STREQ(v.mouseModeName(id).chars(), names[id]);
    }
    EXPECT_EQ(v.mouseMode, ZagSceneManip::Tumble);
    // Asking for the next number does not use it up; the mode added right after still gets 1000.
    EXPECT_EQ(v.nextUserModeId(), 1000);
    EXPECT_EQ(v.addMouseMode("Paint"), 1000);
    EXPECT_EQ(v.addUserMouseMode("Measure"), 1001);
    // An explicit number moves the counter along, so the next automatic one is 5001 and not 1002.
    EXPECT_EQ(v.addMouseMode("Far", 5000), 5000);
    EXPECT_EQ(v.addMouseMode("Next"), 5001);
    EXPECT_STREQ(v.mouseModeName(1001).chars(), "Measure");
    // An unknown number yields an empty name, not a null pointer, which STREQ would tell apart.
    EXPECT_STREQ(v.mouseModeName(42).chars(), "");

    // The rows run in order on one object, each starting from the mode the row before left. The
    // callback needs both a real change and notify: Track is first set silently, and setting it
    // again with notify changes nothing. Just the last row, from Track to 1000, meets both.
    const struct {
        int mode;
        bool notify;
        const char* log;
    } cases[] = {
        {ZagSceneManip::Tumble, true, ""},  // the current mode again
        {ZagSceneManip::Track, false, ""},
        {ZagSceneManip::Track, true, ""},
        {1000, true, "cb:modeChanged"},
    };
    for (const auto& c : cases) {
        v.setMouseMode(c.mode, c.notify);
        EXPECT_EQ(v.mouseMode, c.mode);
        EXPECT_EQ(v.take(), c.log) << "mode " << c.mode << " notify " << c.notify;
    }
}

TEST_F(ZagSceneManipTest, TheUpAxisReachesTheSceneAndTheCameraThroughEitherBase) {
    ViewDouble v;
    // The calls go through the base type, so an override in the manipulator is reached only if the
    // setters are virtual there.
    ZgGLConfig& camera = v;
    camera.setZUp();
    EXPECT_EQ(v.zup, 1);
    // The floor holds an axis index, 2 for Z and 1 for Y, while zup is a plain flag; the two must
    // change together.
    EXPECT_EQ(v.floor.upAxis, 2);
    camera.setYUp();
    EXPECT_EQ(v.zup, 0);
    EXPECT_EQ(v.floor.upAxis, 1);
}

// --- Construction and teardown

TEST_F(ZagSceneManipTest, StartsWithTheDefaultCameraAndTheHiddenAxesOnTheScene) {
    ViewDouble v;
    // The object is its own client from the start, without a separate call to set one.
    EXPECT_EQ(v.client, &v);
    EXPECT_EQ(v.size[0], 144);
    EXPECT_EQ(v.size[1], 144);
    EXPECT_EQ(v.size[2], 3600);
    EXPECT_EQ(v.orthoMode, 0);
    // The axes are in the scene even while hidden, so showing them is a matter of the flag and not
    // of adding a drawable.
    EXPECT_TRUE(v.hasDrawable(&v.rotationAxes));
    EXPECT_TRUE(v.rotationAxes.hidden);
    EXPECT_TRUE(v.rubberBand.hidden);
    EXPECT_FALSE(v.directCamera);
    // These two defaults are what the client-mode table relies on: a plain middle click picks, one
    // with Shift or Control does not.
    EXPECT_TRUE(v.middleClickSelect);
    EXPECT_FALSE(v.middleClickExtendSelect);
}

TEST_F(ZagSceneManipTest, DetachingFromTheViewClearsCallbacksAndTakesTheOverlayBack) {
    ViewDouble v;
    logCallbacks(v);
    // Attaching the handler and showing the rubber band in the overlay first gives the detach
    // something to undo; on a new double several of the checks below would hold anyway.
    v.attachManipHandler();
    v.addOverlayDrawable(&v.rubberBand);
    v.rubberBand.inOverlay = true;
    v.rubberBand.hidden = false;
    v.detachFromView();
    EXPECT_TRUE(v.overlay.empty());
    EXPECT_FALSE(v.rubberBand.inOverlay);
    EXPECT_TRUE(v.rubberBand.hidden);
    EXPECT_FALSE(v.handlerAttached);
    EXPECT_FALSE(v.viewChanged);
    EXPECT_FALSE(v.selectionChanged);
    // Mode 3 differs from the initial Tumble and notify is on, so a modeChanged callback still in
    // place would fire. The middle click after it would likewise reach the pick and selection
    // callbacks.
    v.setMouseMode(3, true);
    v.buttonPress(2, 0, 10, 10);
    v.buttonRelease(2, B2, 10, 10);
    // Searches for the callback prefix instead of comparing the whole log, because the handlers
    // themselves still run and log after the detach.
    EXPECT_EQ(v.take().find("cb:"), std::string::npos) << "no callback after the detach";
}

TEST_F(ZagSceneManipTest, TheRotationAxesLeaveTheSceneWithTheManipulator) {
    vtest::TestScene outer;
    // On the heap, so that the test can destroy it while the outer scene is still alive.
    auto* v = new ViewDouble;
    outer.addDrawable(&v->rotationAxes);  // held by a second list as well
    v->viewChanged.set(
        [](ZagSceneManip*, void*) {
            // ADD_FAILURE records the failure and goes on, which a lambda returning bool needs;
            // FAIL would return without a value.
            ADD_FAILURE() << "called during the teardown";
            return true;
        },
        nullptr);
    delete v;
    // The outer scene has just a pointer to a member of the deleted object. Destruction has to
    // take the axes out of this list as well, or the pointer would dangle.
    EXPECT_EQ(outer.drawables.count(), 0);
}

}  // namespace
