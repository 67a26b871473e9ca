// The Motif thumb wheel on a real X server: its pictures, a drag through
// XTest with the pointer warped back to the press point, the home button,
// and drags that end otherwise than by a release (the wheel destroyed or
// unmapped, the pointer grabbed away).
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwThumbWheel.h"

#include <X11/extensions/XTest.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a real thumb wheel with faked pointer and key events and checks what it reports. build
// puts the wheel and a push button on a form and hooks one recorder to four of the wheel's
// callbacks, so calls lists their reports in order as reason, value and delta, with " s" when
// Shift was down. The drag tests press, note where the pointer is, move it and let the wheel
// handle the events, then end the drag in different ways. Afterwards a pointer that stays where it
// is moved shows that the warping has stopped, and a counted click on the button shows that no
// grab is left.
class ZwThumbWheelGuiTest : public vgui::GuiTest {
protected:
    void build(bool homeButton = true) {
        shell = makeShell("wheelShell", "Wheel");
        form = XtVaCreateManagedWidget("wheelTestForm", xmFormWidgetClass, shell, XmNwidth, 260,
                                       XmNheight, 80, nullptr);
        wheel = std::make_unique<ZwThumbWheel>();
        // Set, like the handlers below, before create builds the widgets.
        wheel->hasHomeButton = homeButton;
        for (ZuThumbWheel::Handler* h : {&wheel->dragStartCallback, &wheel->valueChangedCallback,
                                         &wheel->dragEndCallback, &wheel->valueSetCallback}) {
            h->function = record;
            h->clientData = this;
        }
        ZwArgList args;
        args.attachFormOffset("LT", 10);
        args.add(XmNwidth, 160);
        args.add(XmNheight, 30);
        wheel->create(form, "wheel", args);
        wheel->manage();
        // Placed at the bottom, clear of the wheel, which takes 30 pixels starting 10 below the
        // top. A click here is counted only if the pointer events really reach this widget.
        button = XtVaCreateManagedWidget(
            "otherButton", xmPushButtonWidgetClass, form, XmNbottomAttachment, XmATTACH_FORM,
            XmNbottomOffset, 5, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10, nullptr);
        XtAddCallback(
            button, XmNactivateCallback,
            [](Widget, XtPointer self, XtPointer) {
                ++static_cast<ZwThumbWheelGuiTest*>(self)->clicks;
            },
            this);
        ASSERT_TRUE(vgui::show(shell));
    }

    static void record(ZuThumbWheel*, void* self, ZuThumbWheelCallbackStruct* d) {
        // Indexed by the numeric callback reason, so the order must match those values and a
        // reason above 3 would read past the end.
        static const char* const reasons[] = {"set", "start", "changed", "end"};
        std::string line = std::string(reasons[d->reason]) + " " + std::to_string(d->value) + " " +
                           std::to_string(d->delta);
        if (d->shift)
            line += " s";
        static_cast<ZwThumbWheelGuiTest*>(self)->calls.push_back(line);
    }

    // Root position of a point in the drawing area.
    vgui::Rect area() const { return vgui::rootRect(wheel->drawingArea); }
    void pressAt(int x, int y) {
        // The faked button event carries no position and happens wherever the pointer is, so the
        // move has to come first.
        vgui::movePointer(area().x + x, area().y + y);
        XTestFakeButtonEvent(vgui::display(), 1, True, CurrentTime);
        vgui::processEvents();
    }
    static void releaseButton() {
        XTestFakeButtonEvent(vgui::display(), 1, False, CurrentTime);
        vgui::processEvents();
    }
    // Asks the server for the pointer's actual root position, which is how the tests tell whether
    // the wheel has warped it.
    static void pointer(int* rootX, int* rootY) {
        Window rootWindow, child;
        int wx, wy;
        unsigned mask;
        Display* d = vgui::display();
        XQueryPointer(d, DefaultRootWindow(d), &rootWindow, &child, rootX, rootY, &wx, &wy, &mask);
    }
    bool saw(const std::string& line) const {
        for (const std::string& c : calls)
            if (c == line)
                return true;
        return false;
    }

    Widget shell = nullptr, form = nullptr, button = nullptr;
    std::unique_ptr<ZwThumbWheel> wheel;
    std::vector<std::string> calls;
    int clicks = 0;
};

TEST_F(ZwThumbWheelGuiTest, ThePicturesShowTheWheelInItsColours) {
    build();
    for (Pixmap p : wheel->framePixmaps)
        EXPECT_NE(p, 0u);
    vgui::Image first = vgui::capture(wheel->drawingArea);
    // An assertion rather than an expectation, because the loops below address pixels by fixed
    // coordinates up to column 119 and row 15.
    ASSERT_EQ(first.width, ZwThumbWheel::kWidth);
    ASSERT_EQ(first.height, ZwThumbWheel::kHeight);
    // Row 13 is black between the 5-pixel margins; the margins and row 0
    // are the background.
    uint32_t background = first.at(0, 0);
    // A black background would make the check of the black row meaningless.
    EXPECT_NE(background, 0u);
    for (int x = 5; x < 115; ++x)
        ASSERT_EQ(first.at(x, 13), 0u) << x;
    EXPECT_EQ(first.at(4, 13), background);
    EXPECT_EQ(first.at(60, 0), background);
    // Another picture differs only in the ridge rows 4 to 11.
    wheel->setFrame(2);
    // Gives the wheel the chance to repaint before the second capture.
    vgui::processEvents();
    vgui::Image third = vgui::capture(wheel->drawingArea);
    int differ = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 120; ++x)
            if (first.at(x, y) != third.at(x, y)) {
                ++differ;
                ASSERT_TRUE(y >= 4 && y <= 11) << x << "," << y;
            }
    EXPECT_GT(differ, 16);
    // The home button shows its square.
    vgui::Image home = vgui::capture(wheel->homeButton);
    // The colour at the middle of the button has to cover more than 16 pixels, so a stray dot
    // there is not enough.
    EXPECT_GT(home.count(home.at(home.width / 2, home.height / 2)), 16);
    vgui::reviewShot("thumbwheel", shell);
}

// The position counts pixels, while the reported value is scaled: starting from 50, position 10
// reports 58 and position 31 reports 75. The delta is the change since the last report, 75 - 58 =
// 17.
TEST_F(ZwThumbWheelGuiTest, ADragTurnsTheWheelAndPutsThePointerBack) {
    build();
    pressAt(40, 8);
    int startX, startY;
    pointer(&startX, &startY);
    vgui::movePointer(startX + 10, startY);
    vgui::processEvents();
    EXPECT_EQ(wheel->position, 10);
    EXPECT_EQ(wheel->frameIndex, 2);
    int x, y;
    pointer(&x, &y);
    EXPECT_EQ(x, startX);  // warped back to the press point
    EXPECT_EQ(y, startY);
    // With Shift held: the modifier comes with the value.
    XTestFakeKeyEvent(vgui::display(), XKeysymToKeycode(vgui::display(), XK_Shift_L), True,
                      CurrentTime);
    // The pointer is back at startX after the first move, so this one adds 21 to the 10 already
    // there and gives 31.
    vgui::movePointer(startX + 21, startY);
    vgui::processEvents();
    // Shift goes up before the button, so the "set" and "end" reports of the release carry no "
    // s".
    XTestFakeKeyEvent(vgui::display(), XKeysymToKeycode(vgui::display(), XK_Shift_L), False,
                      CurrentTime);
    releaseButton();
    EXPECT_EQ(wheel->position, 31);
    EXPECT_FALSE(wheel->dragging);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 50 0", "changed 58 8", "changed 75 17 s",
                                               "set 75 0", "end 75 0"}));
}

// A click on the home button reports "set" even when the wheel is already at home and nothing
// turns.
TEST_F(ZwThumbWheelGuiTest, TheHomeButtonReportsAtHomeAndTurnsBackFromElsewhere) {
    build();
    vgui::click(wheel->homeButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"set 50 0"}));
    // Writing the position directly reports nothing and just puts the wheel away from home. The
    // click must then bring it to 0 with a single "set" and no "changed".
    wheel->position = 31;
    calls.clear();
    vgui::click(wheel->homeButton);
    EXPECT_EQ(wheel->position, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"set 50 0"}));
}

TEST_F(ZwThumbWheelGuiTest, DestroyedDuringADragLaterClicksReachOtherWindows) {
    build();
    pressAt(40, 8);
    int startX, startY;
    pointer(&startX, &startY);
    vgui::movePointer(startX + 5, startY);
    vgui::processEvents();
    // Without a drag in progress the rest of the test would pass without proving anything.
    ASSERT_TRUE(wheel->dragging);
    wheel.reset();  // widgets and all, the button still held
    vgui::movePointer(startX + 30, startY);
    vgui::processEvents();
    int x, y;
    pointer(&x, &y);
    EXPECT_EQ(x, startX + 30);  // no warp after the wheel went
    releaseButton();
    vgui::click(button);
    EXPECT_EQ(clicks, 1);
}

// Here the widgets go while the C++ object stays. It has to notice, clear its form pointer and end
// the drag, since its later destruction must not touch widgets that no longer exist.
TEST_F(ZwThumbWheelGuiTest, TheFormDestroyedWithItsParentDuringADrag) {
    build();
    pressAt(40, 8);
    int startX, startY;
    pointer(&startX, &startY);
    vgui::movePointer(startX + 5, startY);
    vgui::processEvents();
    XtDestroyWidget(wheel->form);
    vgui::processEvents();
    EXPECT_EQ(wheel->form, nullptr);
    EXPECT_FALSE(wheel->dragging);
    vgui::movePointer(startX + 30, startY);
    releaseButton();
    vgui::click(button);
    EXPECT_EQ(clicks, 1);
    wheel.reset();  // the widgets are gone already
}

// Four pixels of drag report as 53. Taking the wheel out of the layout ends the drag with one
// "end" at that value, while the button is still held down.
TEST_F(ZwThumbWheelGuiTest, UnmanagedDuringADragTheDragEnds) {
    build();
    pressAt(40, 8);
    int startX, startY;
    pointer(&startX, &startY);
    vgui::movePointer(startX + 4, startY);
    vgui::processEvents();
    wheel->unmanage();
    vgui::processEvents();
    EXPECT_FALSE(wheel->dragging);
    EXPECT_TRUE(saw("end 53 0"));
    vgui::movePointer(startX + 30, startY);
    vgui::processEvents();
    int x, y;
    pointer(&x, &y);
    EXPECT_EQ(x, startX + 30);
    releaseButton();
    EXPECT_EQ(calls.back(), "end 53 0");  // the release reports nothing again
    vgui::click(button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ZwThumbWheelGuiTest, TheShellUnmappedDuringADragEndsIt) {
    build();
    pressAt(40, 8);
    int startX, startY;
    pointer(&startX, &startY);
    vgui::movePointer(startX + 4, startY);
    vgui::processEvents();
    // Only the shell is unmapped; the wheel inside stays managed, so the drag has to end because
    // the wheel can no longer be seen. That takes events from the server, hence the wait.
    XtUnmapWidget(shell);
    ASSERT_TRUE(vgui::waitUntil([&] { return !wheel->dragging; }));
    EXPECT_TRUE(saw("end 53 0"));
    releaseButton();
    XtMapWidget(shell);
    // The click needs a button that is on the screen again, and mapping takes effect only after a
    // round of events.
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(button); }));
    vgui::click(button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ZwThumbWheelGuiTest, APointerGrabElsewhereEndsTheDrag) {
    build();
    pressAt(40, 8);
    int startX, startY;
    pointer(&startX, &startY);
    vgui::movePointer(startX + 4, startY);
    vgui::processEvents();
    // A menu popping up takes the pointer the same way.
    ASSERT_EQ(XtGrabPointer(button, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                            GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    ASSERT_TRUE(vgui::waitUntil([&] { return !wheel->dragging; }));
    EXPECT_TRUE(saw("end 53 0"));
    // Given up before the button is released and the pointer moved, so that the wheel could get
    // these events again if it still followed the pointer.
    XtUngrabPointer(button, CurrentTime);
    releaseButton();
    vgui::movePointer(startX + 30, startY);
    vgui::processEvents();
    int x, y;
    pointer(&x, &y);
    EXPECT_EQ(x, startX + 30);
}

}  // namespace
