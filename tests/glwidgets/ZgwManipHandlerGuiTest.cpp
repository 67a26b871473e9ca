// Manipulator events of the OpenGL widget: an XTest drag reaches the
// manipulator under the pointer and moves it (read back from GL), window
// coordinates from the bottom left, other buttons, keys ending a drag,
// coalesced motion, detaching, and the three mappings of X event data.
#include "tests/graphics/GLTestSupport.h"

#include "glwidgets/ZgwGLXWidget.h"
#include "glwidgets/ZgwManipHandler.h"
#include "graphics/ZgLRect.h"
#include "graphics/ZgManipulator.h"
#include "widgets/ZwArgList.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/Form.h>

#include <memory>
#include <vector>

namespace {

using vgl::waitIdle;

// A square of 20 pixels that follows the pointer while dragged.
class DragSquare : public ZgManipulator {
public:
    int x = 50, y = 50;  // centre, window pixels from the bottom left
    int presses = 0, drags = 0, releases = 0;
    int lastHitX = -1, lastHitY = -1, lastDragX = -1, lastDragY = -1;

    float hitDepth(int px, int py) override {
        lastHitX = px;
        lastHitY = py;
        return std::abs(px - x) <= 10 && std::abs(py - y) <= 10 ? 0.5f : 2.0f;
    }
    void press() override {
        ++presses;
        grabX_ = lastHitX;
        grabY_ = lastHitY;
    }
    void drag(int px, int py) override {
        ++drags;
        lastDragX = px;
        lastDragY = py;
        x += px - grabX_;
        y += py - grabY_;
        grabX_ = px;
        grabY_ = py;
    }
    void release() override { ++releases; }
    // Back to the start, at the same address (the handler holds it).
    void reset() {
        x = y = 50;
        presses = drags = releases = 0;
        lastHitX = lastHitY = lastDragX = lastDragY = -1;
    }

private:
    int grabX_ = 0, grabY_ = 0;
};

class SquareView : public ZgwGLXWidget {
public:
    DragSquare* square = nullptr;
    int draws = 0;
    void draw() override {
        ++draws;
        const int w = mainWindow().width, h = mainWindow().height;
        vgl::pixelProjection(w, h);
        glColor3ub(255, 255, 0);
        glRecti(square->x - 10, square->y - 10, square->x + 10, square->y + 10);
    }
    void resize() override {}
    void initGL() override {}
    void input(XEvent*) override {}
};

uint32_t glPixel(SquareView& view, int x, int y) {
    ZgLRect rect;
    if (!view.mainWindow().readPixels(rect))
        return 0xdeadbe;
    return (rect.pixel(x, y) >> 8) & 0xffffff;
}

class ZgwManipHandlerGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        Widget shell = makeShell("manipShell", "Manipulators");
        Widget form = XmCreateForm(shell, const_cast<char*>("manipForm"), nullptr, 0);
        XtManageChild(form);
        view = std::make_unique<SquareView>();
        view->square = &square;
        view->mainWindow().clearColor = 0x000080;  // packed: red in the low byte
        ZwArgList args;
        args.add(XmNwidth, 208);
        args.add(XmNheight, 158);
        ASSERT_TRUE(view->createWidgets(form, "squareView", args, nullptr));
        view->manage();
        handler = std::make_unique<ZgwManipHandler>();
        handler->add(&square);
        handler->attachWindow(&view->impl());
        ASSERT_TRUE(vgui::show(shell));
        ASSERT_TRUE(waitIdle([&] { return view->draws > 0; }));
    }
    void TearDown() override {
        handler.reset();
        view.reset();
        vgui::GuiTest::TearDown();
    }
    int height() const { return view->mainWindow().height; }
    // Root position of a window pixel given from the bottom left.
    void pointerTo(int x, int y) {
        vgui::Rect r = vgui::rootRect(view->glWidget());
        vgui::movePointer(r.x + x, r.y + (height() - y));
    }
    XEvent event(int type, int x, int yFromTop, unsigned buttonOrKey = 1, unsigned state = 0) {
        XEvent e{};
        e.type = type;
        e.xany.display = vgui::display();
        e.xany.window = XtWindow(view->glWidget());
        if (type == ButtonPress || type == ButtonRelease) {
            e.xbutton.x = x;
            e.xbutton.y = yFromTop;
            e.xbutton.button = buttonOrKey;
            e.xbutton.state = state;
        } else if (type == MotionNotify) {
            e.xmotion.x = x;
            e.xmotion.y = yFromTop;
            e.xmotion.state = state;
        } else if (type == KeyPress) {
            e.xkey.keycode = buttonOrKey;
        }
        return e;
    }

    DragSquare square;
    std::unique_ptr<SquareView> view;
    std::unique_ptr<ZgwManipHandler> handler;
};

TEST_F(ZgwManipHandlerGuiTest, AnXTestDragMovesTheManipulator) {
    Display* display = vgui::display();
    EXPECT_EQ(glPixel(*view, 50, 50), 0xffff00u);
    EXPECT_EQ(glPixel(*view, 120, 90), 0x800000u);

    pointerTo(50, 50);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    ASSERT_TRUE(waitIdle([&] { return square.presses == 1; }));
    EXPECT_EQ(square.lastHitX, 50);
    EXPECT_EQ(square.lastHitY, 50);
    for (int step = 1; step <= 7; ++step)
        pointerTo(50 + 10 * step, 50 + 6 * step);
    ASSERT_TRUE(waitIdle([&] { return square.x == 120 && square.y == 92; }))
        << square.x << "," << square.y;
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    ASSERT_TRUE(waitIdle([&] { return square.releases == 1; }));
    EXPECT_EQ(handler->active(), nullptr);

    // The widget was asked to redraw: the square shows at its new place.
    ASSERT_TRUE(waitIdle([&] { return glPixel(*view, 120, 92) == 0xffff00u; }));
    EXPECT_EQ(glPixel(*view, 50, 50), 0x800000u);
    vgui::reviewShot("gl_manipulator_dragged");
}

TEST_F(ZgwManipHandlerGuiTest, WindowCoordinatesStartAtTheBottomLeft) {
    XEvent press = event(ButtonPress, 7, 0);
    handler->handleEvent(&press);
    EXPECT_EQ(square.lastHitX, 7);
    EXPECT_EQ(square.lastHitY, height()) << "the top row is the height";
    EXPECT_EQ(height(), 150);
}

TEST_F(ZgwManipHandlerGuiTest, OtherButtonsAndKeys) {
    // Button 3 on a handler of button 1 presses nothing; motion still
    // reaches the handler's drag, which has no manipulation to move.
    XEvent press3 = event(ButtonPress, 50, 100, 3);
    handler->handleEvent(&press3);
    EXPECT_EQ(square.presses, 0);
    XEvent motion = event(MotionNotify, 60, 90);
    handler->handleEvent(&motion);
    ASSERT_TRUE(waitIdle([&] { return !handler->motionPending(); }));
    EXPECT_EQ(square.drags, 0);

    // A key pressed during a drag ends it as a release does.
    XEvent press1 = event(ButtonPress, 50, 100, 1, 0);
    handler->handleEvent(&press1);
    ASSERT_EQ(square.presses, 1);
    XEvent key = event(KeyPress, 0, 0, 38);
    handler->handleEvent(&key);
    EXPECT_EQ(square.releases, 1);
    EXPECT_EQ(handler->active(), nullptr);

    // A press with a modifier held is offered with its flags: the square
    // takes none.
    XEvent shifted = event(ButtonPress, 50, 100, 1, ShiftMask);
    handler->handleEvent(&shifted);
    EXPECT_EQ(square.presses, 1);

    // With button 3 as the handler's button, button 3 presses.
    handler->setButton(3);
    handler->handleEvent(&press3);
    EXPECT_EQ(square.presses, 2);
    XEvent release3 = event(ButtonRelease, 50, 100, 3);
    handler->handleEvent(&release3);
    EXPECT_EQ(square.releases, 2);
}

TEST_F(ZgwManipHandlerGuiTest, MotionIsCoalescedIntoOneDragStep) {
    XEvent press = event(ButtonPress, 50, 100);
    handler->handleEvent(&press);
    const int drawsBefore = view->draws;
    for (int i = 1; i <= 5; ++i) {
        XEvent motion = event(MotionNotify, 50 + i, 100 - 2 * i);
        handler->handleEvent(&motion);
    }
    EXPECT_EQ(square.drags, 0) << "nothing before the event loop is idle";
    ASSERT_TRUE(waitIdle([&] { return square.drags > 0; }));
    vgl::settle();
    EXPECT_EQ(square.drags, 1);
    EXPECT_EQ(square.lastDragX, 55);
    EXPECT_EQ(square.lastDragY, height() - 90);
    // The press and the drag each ask for a redraw; two requests before
    // the redraw's work procedure runs are one redraw.
    EXPECT_GE(view->draws, drawsBefore + 1);
    EXPECT_LE(view->draws, drawsBefore + 2);
}

// The widgets destroyed with their shell while a drag step waits: the step
// never runs against the gone widget, and the handler and the view go
// afterwards without touching it.
TEST_F(ZgwManipHandlerGuiTest, ParentDestroyedFirstWithADragStepPending) {
    XEvent press = event(ButtonPress, 50, 100);
    handler->handleEvent(&press);
    XEvent motion = event(MotionNotify, 60, 90);
    handler->handleEvent(&motion);
    ASSERT_TRUE(handler->motionPending());
    const int drags = square.drags;
    XtDestroyWidget(XtParent(XtParent(view->frame())));
    vgl::settle();
    EXPECT_EQ(square.drags, drags);
    EXPECT_EQ(view->glWidget(), nullptr);
    handler->handleEvent(&motion);
    vgl::settle();
    handler.reset();
    view.reset();
    vgl::settle();
}

// A release that comes before the event loop was idle once used to throw
// the pending motion away: the drag ended short of where the button went up.
TEST_F(ZgwManipHandlerGuiTest, ReleaseEndsTheDragWhereThePointerWasLetGo) {
    struct Case {
        const char* what;
        int motionX;   // -1: no motion before the release
        int releaseX;  // the release's place (from the top: y 100 throughout)
        int drags;     // drag steps the manipulator sees
        int endX;      // where its last drag step was
    };
    const Case cases[] = {
        {"pending motion, release there", 90, 90, 1, 90},
        {"pending motion, release further on", 90, 120, 2, 120},
        {"no motion, release elsewhere", -1, 70, 1, 70},
        {"a click: no drag", -1, 50, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        square.reset();
        XEvent press = event(ButtonPress, 50, 100);
        handler->handleEvent(&press);
        ASSERT_EQ(square.presses, 1);
        if (c.motionX >= 0) {
            XEvent motion = event(MotionNotify, c.motionX, 100, 0, Button1Mask);
            handler->handleEvent(&motion);
        }
        XEvent release = event(ButtonRelease, c.releaseX, 100);
        handler->handleEvent(&release);
        EXPECT_FALSE(handler->motionPending());
        EXPECT_EQ(square.releases, 1);
        EXPECT_EQ(square.drags, c.drags);
        EXPECT_EQ(square.lastDragX, c.endX);
        if (c.drags > 0) {
            EXPECT_EQ(square.lastDragY, height() - 100);
        }
    }

    // A key that ends the drag also runs the pending step first.
    square.reset();
    XEvent press = event(ButtonPress, 50, 100);
    handler->handleEvent(&press);
    XEvent motion = event(MotionNotify, 80, 100, 0, Button1Mask);
    handler->handleEvent(&motion);
    XEvent key = event(KeyPress, 0, 0, 38);
    handler->handleEvent(&key);
    EXPECT_EQ(square.drags, 1);
    EXPECT_EQ(square.lastDragX, 80);
    EXPECT_EQ(square.releases, 1);
}

TEST_F(ZgwManipHandlerGuiTest, AFastXTestDragEndsAtTheRelease) {
    Display* display = vgui::display();
    pointerTo(55, 50);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    ASSERT_TRUE(waitIdle([&] { return square.presses == 1; }));
    // A hundred motions and the release with no pause between them.
    for (int step = 1; step <= 100; ++step) {
        vgui::Rect r = vgui::rootRect(view->glWidget());
        XTestFakeMotionEvent(display, -1, r.x + 55 + step, r.y + (height() - 50), CurrentTime);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(waitIdle([&] { return square.releases == 1; }));
    EXPECT_EQ(square.lastDragX, 155);
    EXPECT_EQ(square.x, 150);
    EXPECT_EQ(square.y, 50);
}

TEST_F(ZgwManipHandlerGuiTest, DetachedHandlersHearNothing) {
    const int callbacks = view->impl().inputCallbackCount();
    XEvent press = event(ButtonPress, 50, 100);
    handler->handleEvent(&press);
    XEvent motion = event(MotionNotify, 60, 90);
    handler->handleEvent(&motion);
    ASSERT_TRUE(handler->motionPending());
    handler->detachWindow();
    EXPECT_EQ(view->impl().inputCallbackCount(), callbacks - 1);
    EXPECT_FALSE(handler->motionPending()) << "the pending drag step is dropped";
    vgl::settle();
    EXPECT_EQ(square.drags, 0);

    // Events of the widget no longer reach the handler.
    view->impl().dispatchInput(&press);
    EXPECT_EQ(square.presses, 1);
    handler->attachWindow(&view->impl());
    view->impl().dispatchInput(&press);
    EXPECT_EQ(square.presses, 2);

    // A handler deleted with a drag step pending leaves nothing behind.
    handler->handleEvent(&motion);
    handler.reset();
    EXPECT_EQ(view->impl().inputCallbackCount(), callbacks - 1);
    vgl::settle();
    EXPECT_EQ(square.drags, 0);
}

TEST(ZgwManipHandlerMappings, ModifierFlags) {
    EXPECT_EQ(ZgwModifierFlags(ShiftMask | Button1Mask), 0x21);
    EXPECT_EQ(ZgwModifierFlags(ControlMask | Mod1Mask | Button4Mask), 0x1C);
    EXPECT_EQ(ZgwModifierFlags(Button2Mask), 0x02);
    EXPECT_EQ(ZgwModifierFlags(Button3Mask | Button5Mask), 0x04);
    EXPECT_EQ(ZgwModifierFlags(LockMask | Mod2Mask), 0);
}

TEST(ZgwManipHandlerMappings, ButtonNumbersAndModifierKeyCodes) {
    XButtonEvent e{};
    const unsigned buttons[][2] = {
        {Button1, 1}, {Button2, 2}, {Button3, 3}, {Button4, 3}, {Button5, 3}};
    for (const auto& b : buttons) {
        e.button = b[0];
        EXPECT_EQ(ZgwButtonNumber(&e), static_cast<int>(b[1])) << b[0];
    }
    const std::pair<KeySym, int> keys[] = {
        {XK_Shift_L, 6},   {XK_Shift_R, 5},    {XK_Control_L, 4}, {XK_Control_R, 3},
        {XK_Caps_Lock, 0}, {XK_Shift_Lock, 0}, {XK_Meta_L, 2},    {XK_Meta_R, 1},
        {XK_Alt_L, 2},     {XK_Alt_R, 1},      {XK_a, 0},         {XK_Super_L, 0},
    };
    for (const auto& k : keys)
        EXPECT_EQ(ZgwModifierKeyCode(k.first), k.second) << k.first;
}

}  // namespace
