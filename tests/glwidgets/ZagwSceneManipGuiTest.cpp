// The 3-D view on a real Motif tree under Xvfb with Mesa's software OpenGL,
// driven through XTest: the two-quad model drawn with the view's camera,
// the X events turned into the manipulator's calls (y flipped in a
// 300-pixel view), Alt and Control reported as the pointer crosses the
// view, drags that turn the scene or move the camera, the cursors of the
// direct-mode motions, the client-mode popup menu, and the view destroyed
// (alone, after its parent, or together in one callback) with a redraw
// waiting.
#include "tests/support/gui/GuiTestSupport.h"

#include "tests/drawing/TwoQuadsModel.h"
#include "tests/graphics/GLTestSupport.h"
#include "tests/scene/AnimFixtures.h"
#include "tests/scene/SceneFixtures.h"

#include "drawing/ZagGLPicker.h"
#include "drawing/ZagMaterial.h"
#include "glwidgets/ZagwSceneManip.h"
#include "graphics/ZgGL.h"
#include "widgets/ZwArgList.h"

#include <X11/IntrinsicP.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>
#include <dlfcn.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int AreaSize = 300;  // the drawing area is AreaSize x AreaSize

// --- Pixels

bool magentaish(uint32_t c) {
    const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
    return r > g + 60 && b > g + 60;
}
bool cyanish(uint32_t c) {
    const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
    return g > r + 60 && b > r + 60;
}

// Where the pixels of one colour class lie in a picture.
struct Blob {
    int count = 0;
    double x = 0, y = 0;  // centroid
};
Blob blobOf(const vgui::Image& image, bool (*member)(uint32_t)) {
    Blob blob;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (member(image.at(x, y))) {
                ++blob.count;
                blob.x += x;
                blob.y += y;
            }
    if (blob.count) {
        blob.x /= blob.count;
        blob.y /= blob.count;
    }
    return blob;
}

// Whether a picture differs from another by more than a few pixels of
// either quad (a move, a turn or a zoom of the scene).
bool sceneMoved(const vgui::Image& before, const vgui::Image& after) {
    for (auto member : {magentaish, cyanish}) {
        Blob a = blobOf(before, member), b = blobOf(after, member);
        if (std::abs(a.count - b.count) > a.count / 20 || std::abs(a.x - b.x) > 3 ||
            std::abs(a.y - b.y) > 3)
            return true;
    }
    return false;
}

// --- The pointer's cursor, read through XFixes (loaded at run time)

struct CursorLook {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const CursorLook& o) const {
        return width == o.width && height == o.height && xhot == o.xhot && yhot == o.yhot &&
               pixels == o.pixels;
    }
};

class CursorReader {
public:
    CursorReader() {
        library_ = dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL);
        if (library_)
            get_ = reinterpret_cast<GetImage>(dlsym(library_, "XFixesGetCursorImage"));
    }
    ~CursorReader() {
        if (library_)
            dlclose(library_);
    }
    CursorReader(const CursorReader&) = delete;
    CursorReader& operator=(const CursorReader&) = delete;
    bool available() const { return get_ != nullptr; }
    // The cursor the pointer shows now.
    CursorLook current() const {
        CursorLook look;
        XSync(vgui::display(), False);
        XFixesCursorImage* image = get_(vgui::display());
        if (!image)
            return look;
        look.width = image->width;
        look.height = image->height;
        look.xhot = image->xhot;
        look.yhot = image->yhot;
        look.pixels.assign(image->pixels, image->pixels + image->width * image->height);
        XFree(image);
        return look;
    }
    // The font cursor of the shape as the pointer shows it over a window
    // of its own at the screen's far corner.
    CursorLook fontCursor(unsigned shape) const {
        Display* d = vgui::display();
        ::Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 1200, 950, 40, 40, 0, 0, 0);
        Cursor cursor = XCreateFontCursor(d, shape);
        XDefineCursor(d, probe, cursor);
        XMapRaised(d, probe);
        XSync(d, False);
        XTestFakeMotionEvent(d, -1, 1220, 970, CurrentTime);
        CursorLook look = current();
        XDestroyWindow(d, probe);
        XFreeCursor(d, cursor);
        XSync(d, False);
        return look;
    }

private:
    using GetImage = XFixesCursorImage* (*)(Display*);
    void* library_ = nullptr;
    GetImage get_ = nullptr;
};

// --- A view that records what reaches the manipulator

class RecordingView : public ZagwSceneManip {
public:
    void say(std::string line) { log.push_back(std::move(line)); }
    static std::string numbers(std::initializer_list<int> values) {
        std::string s;
        for (int v : values)
            s += " " + std::to_string(v);
        return s;
    }

    void draw() override {
        ++draws;
        ZagwSceneManip::draw();
    }
    void buttonPress(int button, int modifiers, int x, int y) override {
        say("press" + numbers({button, modifiers, x, y}));
        ZagwSceneManip::buttonPress(button, modifiers, x, y);
    }
    void pointerMotion(int modifiers, int x, int y) override {
        say("motion" + numbers({modifiers, x, y}));
        ZagwSceneManip::pointerMotion(modifiers, x, y);
    }
    void buttonRelease(int button, int modifiers, int x, int y) override {
        say("release" + numbers({button, modifiers, x, y}));
        ZagwSceneManip::buttonRelease(button, modifiers, x, y);
    }
    void keyPress(int keyCode, int modifiers) override {
        say("key" + numbers({keyCode, modifiers}));
        ZagwSceneManip::keyPress(keyCode, modifiers);
    }
    void keyRelease(int keyCode, int modifiers) override {
        say("keyup" + numbers({keyCode, modifiers}));
        ZagwSceneManip::keyRelease(keyCode, modifiers);
    }
    // The handlers see y from the bottom.
    void leftPress(int x, int y) override {
        say("leftPress" + numbers({x, y}));
        ZagwSceneManip::leftPress(x, y);
    }
    void altLeftPress(int x, int y) override {
        say("altLeftPress" + numbers({x, y}));
        ZagwSceneManip::altLeftPress(x, y);
    }
    void middlePress(int x, int y) override {
        say("middlePress" + numbers({x, y}));
        ZagwSceneManip::middlePress(x, y);
    }
    void afterEnter() override { ++enters; }
    void afterLeave() override { ++leaves; }

    std::vector<std::string> log;
    int draws = 0;
    int enters = 0, leaves = 0;
};

// A white square at pixels (10, 10) to (30, 30) from the bottom left,
// drawn in the overlay pass.
struct OverlaySquare : ZgDrawable {
    int draws = 0;
    void draw(bool) override {
        ++draws;
        ZgSetOpaqueFlatColor(0xffffff);
        glRecti(10, 10, 30, 30);
    }
};

// --- XTest input in the drawing area's pixels (from its top left)

void keyEvent(const char* keysym, bool down) {
    Display* d = vgui::display();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(keysym)), down, CurrentTime);
    XFlush(d);
}
void buttonEvent(unsigned button, bool down) {
    XTestFakeButtonEvent(vgui::display(), button, down, CurrentTime);
    XFlush(vgui::display());
}

class ZagwSceneManipGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        ZtGlobalErrorState.clear();
        vtest::resetSceneLighting();
        ASSERT_TRUE(vtest::loadModel(model, dir, "quads.mdl", vtest::twoQuadsText()));
        mapping.addBodyMap(*std::unique_ptr<ZaUnlockedBodyMap>(vtest::newBodyMap(1, {{1, 1}})));
        motion.appendFrame(ZaFrame(1, 1));
        anim.setModel(&model);
        anim.setBodyMaps(&mapping);
        anim.setFrames(&motion);
        shell = makeShell("sceneViewShell", "Scene View");
        form = XmCreateForm(shell, const_cast<char*>("sceneViewForm"), nullptr, 0);
        XtManageChild(form);
    }
    void TearDown() override {
        for (const char* key : {"Alt_L", "Control_L", "Shift_L", "Control_R"})
            keyEvent(key, false);
        for (unsigned button = 1; button <= 3; ++button)
            buttonEvent(button, false);
        dropView();
        ZagMaterial::unbindCurrent();
        ZagGlobalGLPicker.reset();
        ZagGlobalGLPicker.setRegion(4, 4);
        vtest::resetSceneLighting();
        vgui::GuiTest::TearDown();
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
        ZtGlobalErrorState.clear();
    }

    // The view in the form with the two quads, shown and drawn: the camera
    // looks at the origin with 8 x 8 units in view, so the torso lies left
    // of the centre and the head right of it.
    RecordingView& makeView(bool direct, bool wantPopup) {
        view = std::make_unique<RecordingView>();
        view->directCamera = direct;
        view->setCenter(0, 0, 0);
        view->setSize(8, 8, 100);
        view->addChild(&anim);
        view->setCurrentFrame(1);
        view->floor.hidden = true;
        if (beforeCreate)
            beforeCreate(*view);
        ZwArgList args;
        args.add(XmNwidth, AreaSize + 8);
        args.add(XmNheight, AreaSize + 8);
        args.attachForm("LT");
        EXPECT_TRUE(view->create(form, "SceneManip", args, nullptr, wantPopup));
        view->manage();
        EXPECT_TRUE(vgui::show(shell));
        EXPECT_TRUE(vgl::waitIdle([&] { return view->draws > 0; }));
        vgl::settle();
        return *view;
    }
    // The animated model leaves the view with its display lists, so that
    // the next view makes its own.
    void dropView() {
        if (!view)
            return;
        view->clearSelection();
        view->removeAnimation(&anim);
        view.reset();
    }
    vgui::Image picture() {
        vgl::settle();
        return vgui::capture(view->glWidget());
    }
    void moveTo(int x, int y) {
        vgui::Rect r = vgui::rootRect(view->glWidget());
        XTestFakeMotionEvent(vgui::display(), -1, r.x + x, r.y + y, CurrentTime);
        XFlush(vgui::display());
    }
    // A drag with the button from (x, y) by (dx, dy) in ten steps.
    void drag(unsigned button, int x, int y, int dx, int dy) {
        moveTo(x, y);
        vgl::settle();
        buttonEvent(button, true);
        vgl::settle();
        for (int step = 1; step <= 10; ++step) {
            moveTo(x + dx * step / 10, y + dy * step / 10);
            vgl::settle(2);
        }
    }
    // Events processed until the log holds n lines.
    bool logHolds(size_t n) {
        return vgl::waitIdle([&] { return view->log.size() >= n; });
    }

    std::function<void(RecordingView&)> beforeCreate;  // settings made before the widgets
    vtest::TempDir dir;
    ZagModel model;
    ZaLockableMapping mapping;
    ZaMotion motion;
    ZagAnim anim;
    Widget shell = nullptr;
    Widget form = nullptr;
    std::unique_ptr<RecordingView> view;
};

// --- The picture

TEST_F(ZagwSceneManipGuiTest, TheFramedViewDrawsTheSceneWithItsCamera) {
    RecordingView& v = makeView(true, true);
    ASSERT_NE(v.frame(), nullptr);
    EXPECT_STREQ(XtName(v.frame()), "SceneManip");
    EXPECT_STREQ(XtName(v.glWidget()), "glWidget");
    EXPECT_EQ(XtParent(v.glWidget()), v.frame());
    EXPECT_TRUE(v.mainWindow().stencilWanted);
    EXPECT_TRUE(v.impl().hasStencil8());
    EXPECT_TRUE(v.mainWindow().depthBuffer);
    EXPECT_FALSE(v.mainWindow().depthImagesAtClear);

    int xmin = -1, xmax = -1, ymin = -1, ymax = -1;
    v.viewportBounds(xmin, xmax, ymin, ymax);
    EXPECT_EQ(xmin, 0);
    EXPECT_EQ(xmax, AreaSize - 1);
    EXPECT_EQ(ymin, 0);
    EXPECT_EQ(ymax, AreaSize - 1);

    vgui::Image shot = picture();
    Blob torso = blobOf(shot, magentaish), head = blobOf(shot, cyanish);
    EXPECT_GT(torso.count, 1000);
    EXPECT_GT(head.count, 1000);
    EXPECT_LT(torso.x, AreaSize / 2);
    EXPECT_GT(head.x, AreaSize / 2);
    EXPECT_NEAR(torso.y, AreaSize / 2, 3);
    vgui::reviewShot("scene_view_two_quads", shell);

    // An overlay drawable added through the view is drawn after the scene
    // at every redraw, and taken off again.
    OverlaySquare square;
    v.addOverlayDrawable(&square);
    v.requestRedraw();
    ASSERT_TRUE(vgl::waitIdle([&] { return square.draws > 0; }));
    EXPECT_EQ(picture().at(20, AreaSize - 20), 0xffffffu);
    v.removeOverlayDrawable(&square);
    EXPECT_FALSE(v.mainWindow().hasOverlayDrawable(&square));
    const int drawn = square.draws;
    v.requestRedraw();
    vgl::settle();
    EXPECT_EQ(square.draws, drawn);
}

struct CallbackLog {
    std::vector<std::string> calls;
    ZagwSceneManip* view = nullptr;
};

TEST_F(ZagwSceneManipGuiTest, GLSetUpAndResizeReachTheClientAndTheCursorFollows) {
    CursorReader cursors;
    CallbackLog heard;
    beforeCreate = [&](RecordingView& v) {
        v.initGLCallback = [](ZagwSceneManip* view, void* data) {
            auto* log = static_cast<CallbackLog*>(data);
            log->calls.push_back(view == log->view ? "initGL" : "initGL of another view");
        };
        v.initGLData = &heard;
        v.resizeCallback = [](ZagwSceneManip* view, void* data) {
            auto* log = static_cast<CallbackLog*>(data);
            log->calls.push_back("resize " + std::to_string(view->mainWindow().width));
        };
        v.resizeData = &heard;
        heard.view = &v;
        v.setCursorShape(XC_crosshair);  // no window yet: shown once GL is set up
    };
    RecordingView& v = makeView(true, false);
    ASSERT_FALSE(heard.calls.empty());
    EXPECT_EQ(heard.calls.front(), "initGL");
    if (cursors.available()) {
        moveTo(150, 150);
        const CursorLook shown = cursors.current();
        EXPECT_TRUE(shown == cursors.fontCursor(XC_crosshair));
    }

    heard.calls.clear();
    XtVaSetValues(v.frame(), XmNwidth, AreaSize + 8 + 50, nullptr);
    ASSERT_TRUE(vgl::waitIdle([&] { return !heard.calls.empty(); }));
    EXPECT_EQ(heard.calls.back(), "resize " + std::to_string(AreaSize + 50));

    // Back to the window's own cursor.
    if (cursors.available()) {
        moveTo(AreaSize + 100, AreaSize + 40);
        const CursorLook outside = cursors.current();
        v.resetCursorShape();
        moveTo(150, 150);
        EXPECT_TRUE(cursors.current() == outside);
    }
}

// --- Event translation

struct Step {
    char kind;         // 'm' move to (x, y), 'p'/'r' press/release button, 'k'/'u' key down/up
    const char* what;  // the keysym of a key, the button as "1".."3"
    int x = 0, y = 0;
};

struct EventCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;  // the log after the steps
};

TEST_F(ZagwSceneManipGuiTest, EventsReachTheManipulatorWithYFlipped) {
    RecordingView& v = makeView(false, false);
    const std::vector<EventCase> cases = {
        {"left click in the bottom row",
         {{'m', "", 10, 299}, {'p', "1"}, {'r', "1"}},
         {"motion 0 10 299", "press 1 0 10 299", "leftPress 10 0", "release 1 1 10 299"}},
        {"left click in the top row",
         {{'m', "", 290, 0}, {'p', "1"}, {'r', "1"}},
         {"motion 0 290 0", "press 1 0 290 0", "leftPress 290 299", "release 1 1 290 0"}},
        {"left drag",
         {{'m', "", 100, 100}, {'p', "1"}, {'m', "", 130, 90}, {'r', "1"}},
         {"motion 0 100 100", "press 1 0 100 100", "leftPress 100 199", "motion 1 130 90",
          "release 1 1 130 90"}},
        {"Alt with the middle button",
         {{'m', "", 50, 60}, {'k', "Alt_L"}, {'p', "2"}, {'r', "2"}, {'u', "Alt_L"}},
         {"motion 0 50 60", "key 2 0", "press 2 8 50 60", "release 2 10 50 60", "keyup 2 8"}},
        {"Alt with the left button",
         {{'m', "", 70, 80}, {'k', "Alt_R"}, {'p', "1"}, {'r', "1"}, {'u', "Alt_R"}},
         {"motion 0 70 80", "key 1 0", "press 1 8 70 80", "altLeftPress 70 219",
          "release 1 9 70 80", "keyup 1 8"}},
        {"right button",
         {{'m', "", 200, 150}, {'p', "3"}, {'r', "3"}},
         {"motion 0 200 150", "press 3 0 200 150", "release 3 4 200 150"}},
        {"Shift and Control keys",
         {{'m', "", 150, 150},
          {'k', "Shift_L"},
          {'u', "Shift_L"},
          {'k', "Control_R"},
          {'u', "Control_R"},
          {'k', "Control_L"},
          {'k', "Shift_R"},
          {'u', "Shift_R"},
          {'u', "Control_L"}},
         {"motion 0 150 150", "key 6 0", "keyup 6 32", "key 3 0", "keyup 3 16", "key 4 0",
          "key 5 16", "keyup 5 48", "keyup 4 16"}},
        {"another key",
         {{'m', "", 150, 150}, {'k', "a"}, {'u', "a"}},
         {"motion 0 150 150", "key 0 0", "keyup 0 0"}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        moveTo(5, 5);  // away from every place a case moves to
        vgl::settle();
        v.log.clear();
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case 'm': moveTo(s.x, s.y); break;
            case 'p': buttonEvent(static_cast<unsigned>(s.what[0] - '0'), true); break;
            case 'r': buttonEvent(static_cast<unsigned>(s.what[0] - '0'), false); break;
            case 'k': keyEvent(s.what, true); break;
            case 'u': keyEvent(s.what, false); break;
            default: break;
            }
            vgl::settle(2);
        }
        ASSERT_TRUE(logHolds(c.expected.size()));
        vgl::settle();
        EXPECT_EQ(v.log, c.expected);
    }
}

// --- Crossing the view with modifiers held

struct CrossingCase {
    const char* name;
    bool direct;
    bool markerModes;
    const char* key;
    std::vector<std::string> expected;  // the callbacks, entering then leaving
};

TEST_F(ZagwSceneManipGuiTest, CrossingReportsAltAndControlHeld) {
    const std::vector<CrossingCase> cases = {
        {"Alt in client mode", false, false, "Alt_L", {"alt down", "alt up"}},
        {"Alt in direct mode", true, false, "Alt_L", {}},
        {"Control in client mode", false, false, "Control_L", {"control down", "control up"}},
        {"Control in direct mode", true, false, "Control_L", {"control down", "control up"}},
        {"Control with the marker modes", false, true, "Control_L", {}},
        {"Shift", false, false, "Shift_L", {}},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView& v = makeView(c.direct, false);
        v.markerModesFromMouseMode = c.markerModes;
        std::vector<std::string> heard;
        v.altKeyChanged.set(
            [](ZagSceneManip*, bool down, void* h) {
                static_cast<std::vector<std::string>*>(h)->push_back(down ? "alt down" : "alt up");
            },
            &heard);
        v.controlKeyChanged.set(
            [](ZagSceneManip*, bool down, void* h) {
                static_cast<std::vector<std::string>*>(h)->push_back(down ? "control down"
                                                                          : "control up");
            },
            &heard);
        moveTo(AreaSize + 40, 20);  // on the form, outside the view
        vgl::settle();
        keyEvent(c.key, true);
        vgl::settle();
        const int enters = v.enters, leaves = v.leaves;
        moveTo(150, 150);
        ASSERT_TRUE(vgl::waitIdle([&] { return v.enters > enters && v.pointerInWindow(); }));
        moveTo(AreaSize + 40, 20);
        ASSERT_TRUE(vgl::waitIdle([&] { return v.leaves > leaves && !v.pointerInWindow(); }));
        keyEvent(c.key, false);
        vgl::settle();
        EXPECT_EQ(heard, c.expected);
        dropView();
    }
}

// --- Drags

struct ClientDragCase {
    const char* name;
    const char* key;  // held during the drag, or null
    int dx, dy;
    // true: a turn about the up axis brings one quad nearer and takes the
    // other away; false: both grow or shrink alike.
    bool turns;
};

TEST_F(ZagwSceneManipGuiTest, ClientModeLeftDragsTumbleOrZoom) {
    const std::vector<ClientDragCase> cases = {
        {"a plain left drag tumbles", nullptr, 50, 0, true},
        {"an Alt+left drag zooms", "Alt_L", 0, -8, false},
    };
    for (const ClientDragCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView& v = makeView(false, false);
        int begins = 0, ends = 0;
        v.cameraMotionBegin.set([](ZagSceneManip*, void* n) { ++*static_cast<int*>(n); }, &begins);
        v.cameraMotionEnd.set([](ZagSceneManip*, void* n) { ++*static_cast<int*>(n); }, &ends);
        const vgui::Image before = picture();
        if (c.key)
            keyEvent(c.key, true);
        drag(1, 150, 150, c.dx, c.dy);
        buttonEvent(1, false);
        if (c.key)
            keyEvent(c.key, false);
        const vgui::Image after = picture();
        const Blob torsoWas = blobOf(before, magentaish), torso = blobOf(after, magentaish);
        const Blob headWas = blobOf(before, cyanish), head = blobOf(after, cyanish);
        vgui::reviewShot(c.turns ? "scene_view_tumbled" : "scene_view_zoomed", shell);
        ASSERT_GT(torso.count, 100);
        ASSERT_GT(head.count, 100);
        EXPECT_NEAR(torso.y, torsoWas.y, 3);
        EXPECT_NEAR(head.y, headWas.y, 3);
        const double torsoRatio = double(torso.count) / torsoWas.count;
        const double headRatio = double(head.count) / headWas.count;
        if (c.turns) {
            EXPECT_GT(std::abs(torsoRatio - 1), 0.05) << torsoRatio;
            EXPECT_LT((torsoRatio - 1) * (headRatio - 1), 0) << torsoRatio << " " << headRatio;
        } else {
            EXPECT_GT(std::abs(torsoRatio - 1), 0.1) << torsoRatio;
            EXPECT_NEAR(torsoRatio, headRatio, 0.05);
        }
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(ends, 1);
        dropView();
    }
}

struct DirectDragCase {
    const char* name;
    unsigned button;
    unsigned cursorShape;
    int dx, dy;
};

TEST_F(ZagwSceneManipGuiTest, DirectModeDragsMoveTheCameraUnderTheirCursors) {
    CursorReader cursors;
    const std::vector<DirectDragCase> cases = {
        {"rotate", 1, XC_exchange, 80, 0},
        {"track", 2, XC_fleur, 40, 30},
        {"zoom", 3, XC_sizing, 0, 60},
    };
    for (int ownShape : {ZagwSceneManip::NoCursorShape, XC_crosshair}) {
        for (const DirectDragCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " with cursor " + std::to_string(ownShape));
            RecordingView& v = makeView(true, false);
            v.setCursorShape(ownShape);
            const vgui::Image before = picture();
            CursorLook own, during;
            if (cursors.available()) {
                moveTo(150, 150);
                own = cursors.current();
            }
            keyEvent("Alt_L", true);
            drag(c.button, 150, 150, c.dx, c.dy);
            if (cursors.available())
                during = cursors.current();
            buttonEvent(c.button, false);
            keyEvent("Alt_L", false);
            const vgui::Image after = picture();
            EXPECT_TRUE(sceneMoved(before, after));
            if (cursors.available()) {
                EXPECT_TRUE(cursors.current() == own) << "the view's own cursor is back";
                EXPECT_TRUE(during == cursors.fontCursor(c.cursorShape));
                if (ownShape == ZagwSceneManip::NoCursorShape) {
                    moveTo(AreaSize + 40, 20);  // the form's cursor, which the frame inherits
                    EXPECT_TRUE(own == cursors.current());
                } else {
                    EXPECT_TRUE(own == cursors.fontCursor(static_cast<unsigned>(ownShape)));
                }
            }
            dropView();
        }
    }
    if (!cursors.available())
        GTEST_SKIP() << "XFixes is not available: the cursors were not read";
}

TEST_F(ZagwSceneManipGuiTest, ClientModeShowsNoMotionCursor) {
    CursorReader cursors;
    if (!cursors.available())
        GTEST_SKIP() << "XFixes is not available: the cursors cannot be read";
    makeView(false, false);
    moveTo(150, 150);
    vgl::settle();
    const CursorLook own = cursors.current();
    keyEvent("Alt_L", true);
    drag(2, 150, 150, 40, 30);
    EXPECT_TRUE(cursors.current() == own);
    buttonEvent(2, false);
    keyEvent("Alt_L", false);
}

// --- The popup menu

bool posted(RecordingView& v) {
    vgl::settle();
    return v.popupMenu && XtIsManaged(v.popupMenu) && vgui::isViewable(v.popupMenu);
}

TEST_F(ZagwSceneManipGuiTest, DirectModeHasNoPopupEvenWhenAsked) {
    RecordingView& v = makeView(true, true);
    EXPECT_EQ(v.popupMenu, nullptr);
    EXPECT_EQ(v.frame()->core.num_popups, 0u);
    moveTo(150, 150);
    vgl::settle();
    v.log.clear();
    buttonEvent(3, true);
    buttonEvent(3, false);
    ASSERT_TRUE(logHolds(2));
    EXPECT_EQ(v.log, (std::vector<std::string>{"press 3 0 150 150", "release 3 4 150 150"}));
}

struct PopupCase {
    const char* name;
    std::vector<const char*> keys;  // held around the press
    unsigned heldButton;            // 0: none
    bool posts;
};

// The menu is posted while the right button is held and goes when it is
// let go (Motif's own click-to-post is off).
TEST_F(ZagwSceneManipGuiTest, APlainRightPressPostsTheClientModePopup) {
    RecordingView& v = makeView(false, true);
    ASSERT_NE(v.popupMenu, nullptr);
    EXPECT_STREQ(XtName(v.popupMenu), "popupMenu");
    EXPECT_EQ(XtParent(XtParent(v.popupMenu)), v.frame());
    unsigned char enabled = 1;
    XtVaGetValues(v.popupMenu, XmNpopupEnabled, &enabled, nullptr);
    EXPECT_EQ(enabled, XmPOPUP_DISABLED);
    const std::vector<std::pair<Widget, const char*>> entries = {
        {v.tumbleButton(), "Tumble"},    {v.trackButton(), "Track"}, {v.twistButton(), "Twist"},
        {v.panTiltButton(), "Pan/Tilt"}, {v.rollButton(), "Roll"},
    };
    for (const auto& [button, label] : entries)
        EXPECT_EQ(vgui::labelText(button), label);
    EXPECT_NE(vgui::find(v.popupMenu, "sep1"), nullptr);

    const std::vector<PopupCase> cases = {
        {"plain", {}, 0, true},
        {"Shift held", {"Shift_L"}, 0, false},
        {"Control held", {"Control_L"}, 0, false},
        {"Alt held", {"Alt_L"}, 0, false},
        {"left button held", {}, 1, false},
        {"middle button held", {}, 2, false},
        {"plain again", {}, 0, true},
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        moveTo(120, 140);
        vgl::settle();
        for (const char* key : c.keys)
            keyEvent(key, true);
        if (c.heldButton)
            buttonEvent(c.heldButton, true);
        vgl::settle();
        buttonEvent(3, true);
        EXPECT_EQ(posted(v), c.posts);
        buttonEvent(3, false);
        EXPECT_FALSE(posted(v));
        if (c.heldButton)
            buttonEvent(c.heldButton, false);
        for (const char* key : c.keys)
            keyEvent(key, false);
        vgl::settle();
    }
}

TEST_F(ZagwSceneManipGuiTest, ReleasingOnAPopupEntrySetsTheMouseMode) {
    RecordingView& v = makeView(false, true);
    int changes = 0;
    v.mouseModeChanged.set([](ZagSceneManip*, void* n) { ++*static_cast<int*>(n); }, &changes);
    const std::vector<std::pair<const char*, int>> entries = {
        {"trackBtn", ZagSceneManip::Track},     {"rollBtn", ZagSceneManip::Roll},
        {"panTiltBtn", ZagSceneManip::PanTilt}, {"twistBtn", ZagSceneManip::Twist},
        {"tumbleBtn", ZagSceneManip::Tumble},
    };
    int expectedChanges = 0;
    for (const auto& e : entries) {
        // Plain names: a lambda may not capture a structured binding.
        const char* name = e.first;
        const int mode = e.second;
        SCOPED_TRACE(name);
        moveTo(120, 140);
        vgl::settle();
        v.log.clear();
        buttonEvent(3, true);
        ASSERT_TRUE(posted(v));
        vgui::Rect entry = vgui::rootRect(vgui::find(v.popupMenu, name));
        XTestFakeMotionEvent(vgui::display(), -1, entry.x + entry.width / 2,
                             entry.y + entry.height / 2, CurrentTime);
        vgl::settle();
        buttonEvent(3, false);
        ASSERT_TRUE(vgl::waitIdle([&] { return v.mouseMode == mode; }));
        EXPECT_EQ(changes, ++expectedChanges);
        EXPECT_FALSE(posted(v));
        // The release that ended the menu reached the manipulator too, so
        // the right button is not taken as still held.
        ASSERT_FALSE(v.log.empty());
        EXPECT_EQ(v.log.front(), "press 3 0 120 140");
        EXPECT_EQ(v.log.back().rfind("release 3 4 ", 0), 0u) << v.log.back();
        EXPECT_FALSE(v.rightDown);
    }
}

// --- Destruction

struct DestroyCase {
    const char* name;
    bool parentFirst;     // the form destroyed before the view is deleted
    bool duringDispatch;  // both inside an event handler: the widgets go as it ends
};

// Runs the action when the shell gets a client message: inside the
// toolkit's dispatch of an event, where destroyed widgets go only at its end.
void runAction(Widget, XtPointer action, XEvent* event, Boolean*) {
    if (event->type == ClientMessage)
        (*static_cast<std::function<void()>*>(action))();
}

void sendClientMessage(Widget shell) {
    Display* d = vgui::display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = XtWindow(shell);
    event.xclient.format = 32;
    event.xclient.message_type = XInternAtom(d, "VARKO_TEST_ACTION", False);
    XSendEvent(d, XtWindow(shell), False, NoEventMask, &event);
    XFlush(d);
}

TEST_F(ZagwSceneManipGuiTest, DestroyingTheViewWithARedrawPendingLeavesNothingBehind) {
    const std::vector<DestroyCase> cases = {
        {"the view alone", false, false},
        {"the parent first", true, false},
        {"both during a dispatch, the parent first", true, true},
        {"both during a dispatch, the view first", false, true},
    };
    for (const DestroyCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!form) {
            form = XmCreateForm(shell, const_cast<char*>("sceneViewForm"), nullptr, 0);
            XtManageChild(form);
        }
        RecordingView& v = makeView(false, true);
        OverlaySquare square;
        v.addOverlayDrawable(&square);
        v.setCursorShape(XC_crosshair);
        v.setBackgroundManipEnabled(true);
        moveTo(150, 150);
        vgl::settle();
        const vgui::Rect area = vgui::rootRect(v.glWidget());
        keyEvent("Alt_L", true);
        buttonEvent(1, true);
        moveTo(160, 150);
        vgui::processEvents();  // events only: the drag step waits for a work procedure
        EXPECT_TRUE(v.eventHandler.motionPending());
        ASSERT_GT(model.materials.items[0]->displayList, 0);
        // Counted when the view goes: the pending drag step may still draw
        // while the view lives (before the dispatch reaches the destroying
        // event), never after.
        int squares = -1;
        std::function<void()> destroy = [&] {
            v.requestRedraw();
            if (c.parentFirst) {
                XtDestroyWidget(form);
                view.reset();
            } else {
                view.reset();
                XtDestroyWidget(form);
            }
            form = nullptr;
            squares = square.draws;
        };
        if (c.duringDispatch) {
            XtAddEventHandler(shell, NoEventMask, True, runAction, &destroy);
            sendClientMessage(shell);
            ASSERT_TRUE(vgl::waitIdle([&] { return !form; }));
            XtRemoveEventHandler(shell, NoEventMask, True, runAction, &destroy);
        } else {
            destroy();
        }
        XTestFakeMotionEvent(vgui::display(), -1, area.x + 170, area.y + 150, CurrentTime);
        buttonEvent(1, false);
        keyEvent("Alt_L", false);
        for (int i = 0; i < 5; ++i)
            vgl::settle();
        EXPECT_EQ(square.draws, squares);
        // The display lists went with the view's context: the model's
        // materials have none left, so that the next view compiles its own.
        for (int i = 0; i < model.materials.count; ++i) {
            if (model.materials.items[i]) {
                EXPECT_EQ(model.materials.items[i]->displayList, 0) << i;
            }
        }
    }
}

}  // namespace
