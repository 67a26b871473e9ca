/*
 * Draws a horizontal thumb wheel and passes pointer input on it to the drag methods. create builds
 * a form with a frame, a drawing area and an optional home button; makePictures renders four
 * pictures in the drawing area's own colours, and setFrame shows one of them as the window
 * background. The static handlers recover the wheel from their client data through alive before
 * they act. Besides a button release, unmapping, a pointer grab or the loss of the widgets also
 * stops a drag. The pixmaps belong to the wheel, not to the widgets, and are freed in the
 * destructor.
 */
#include "widgets/ZwThumbWheel.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwColors.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWindows.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>

#include <algorithm>

namespace {

// --- The pictures: the wheel seen edge-on, 120 by 16 pixels. The colour
// values are words that create() replaces by pixels of the wheel's colours.
#define WHEEL_HEADER                                                                  \
    "120 16 7 1", "a c #000000", "b c dark1", "# c dark2", "c c dark3", "d c select", \
        "e c topShadow", ". c none"
// Rows of 120 pixels, each written in two halves.
#define WHEEL_CLEAR                                                \
    "............................................................" \
    "............................................................"
#define WHEEL_TOP                                                  \
    ".....#######################################################" \
    "#######################################################....."
#define WHEEL_EDGE                                                 \
    ".....aaaaaabbbbbbbcccccccc...........dddddddddddeeeeeeeeeeee" \
    "eeeeeeeeeeeddddddddddd...........ccccccccbbbbbbbaaaaaaa....."
#define WHEEL_BOTTOM                                               \
    ".....aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" \
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa....."
// Two clear rows, a top and an edge, eight ridge rows, an edge and a bottom, and two clear rows
// make the 16 rows that the header announces. Only the ridge row differs between the pictures.
#define WHEEL(ridge)                                                                           \
    WHEEL_HEADER, WHEEL_CLEAR, WHEEL_CLEAR, WHEEL_TOP, WHEEL_EDGE, ridge, ridge, ridge, ridge, \
        ridge, ridge, ridge, ridge, WHEEL_EDGE, WHEEL_BOTTOM, WHEEL_CLEAR, WHEEL_CLEAR

// Showing the pictures in turn makes the wheel seem to rotate. The first # of the ridge row is in
// column 16, 18, 12 and 14 (counted from 0) in pictures 1 to 4, so it moves on by two pixels from
// 3 to 4, 4 to 1 and 1 to 2.
const char* const wheel1[] = {
    WHEEL(".....abab.a..b..#....db....db.....eb.....eb.....eeb.....eeb."
          "....eeb.....eeb......eb.....eb.....db....db....#.a.baba.....")};
const char* const wheel2[] = {
    WHEEL(".....abab.a....b..#....db....db.....eb.....eb.....eeb.....ee"
          "b.....eeb.....eeb......eb.....eb.....db....db....a.baba.....")};
const char* const wheel3[] = {
    WHEEL(".....abab.a.#....db....db.....eb.....eb.....eeb.....eeb....."
          "eeb.....eeb......eb.....eb.....db....db....#..b..a.baba.....")};
const char* const wheel4[] = {
    WHEEL(".....abab.ab..#....db....db.....eb.....eb.....eeb.....eeb..."
          "..eeb.....eeb......eb.....eb.....db....db....#..ba.baba.....")};

// The index is the frame number that setFrame takes, so both arrays must keep the same order.
const char* const* const wheelPictures[4] = {wheel1, wheel2, wheel3, wheel4};
const char* const wheelPictureNames[4] = {"thumbwheel1H.xpm", "thumbwheel2H.xpm",
                                          "thumbwheel3H.xpm", "thumbwheel4H.xpm"};

// A square outline with a filled square in its middle.
const char* const homePicture[] = {
    "16 16 2 1",        "# c foreground",   ". c none",         "................",
    "................", "................", "...##########...", "...#........#...",
    "...#........#...", "...#..####..#...", "...#..####..#...", "...#..####..#...",
    "...#..####..#...", "...#........#...", "...#........#...", "...##########...",
    "................", "................", "................",
};

// DrawingAreaInput runs the input callback; the second line makes a button 1 press with Ctrl held
// reach onInput as well.
const char* const wheelTranslations =
    "<BtnMotion>: DrawingAreaInput() ManagerGadgetButtonMotion()\n"
    "c<Btn1Down>: DrawingAreaInput() ManagerGadgetTraverseCurrent()\n";

// Gives null for a null pointer or a magic number that does not match; each static handler asks
// here before it uses the wheel.
ZwThumbWheel* alive(XtPointer self) {
    auto* wheel = static_cast<ZwThumbWheel*>(self);
    return wheel && wheel->magic == ZwThumbWheel::kMagic ? wheel : nullptr;
}

// A pixel of the colour's components scaled by factor × 127 (not 255: the
// shades come out darker than the colour).
Pixel shade(Widget widget, const float rgb[3], double factor) {
    // The casts cut off fractions: a component of 1.0 with factor 0.8 gives 101 (from 101.6), and
    // with 1.6 it gives 203. A factor of 2 gives 254, about the most that fits.
    return ZwPixelFromRGB(widget, static_cast<int>(rgb[0] * factor * 127),
                          static_cast<int>(rgb[1] * factor * 127),
                          static_cast<int>(rgb[2] * factor * 127));
}

}  // namespace

// Converts a pixel to components from 0 to 1: a 16-bit 32768 becomes about 0.5. On failure the
// outputs are set to black before XtAppError; Xt's default error handler ends the program, but one
// that returns leaves the caller with defined values.
void GetRGBBFromPixel(Widget widget, Pixel pixel, float* red, float* green, float* blue) {
    XColor color = {};
    if (!ZwPixelToXColor(widget, pixel, &color)) {
        *red = *green = *blue = 0;
        XtAppError(XtWidgetToApplicationContext(widget),
                   const_cast<char*>("GetRGBBFromPixel: Pixel to Color conversion failed."));
        return;
    }
    *red = static_cast<float>(color.red / 65535.0);
    *green = static_cast<float>(color.green / 65535.0);
    *blue = static_cast<float>(color.blue / 65535.0);
}

ZwThumbWheel::ZwThumbWheel() : homePixmaps(homePicture, "home.xpm", homePicture, "home.xpm") {}

ZwThumbWheel::~ZwThumbWheel() {
    abandonDrag();
    // The pointers are null here if the widgets were destroyed first (see onDestroyed). The
    // handlers come off before the form is destroyed because Xt puts off the destruction during
    // event dispatch, and a handler could otherwise still be called for this object.
    if (drawingArea) {
        XtRemoveCallback(drawingArea, XmNdestroyCallback, onDestroyed, this);
        XtRemoveCallback(drawingArea, XmNinputCallback, onInput, this);
        XtRemoveEventHandler(drawingArea, PointerMotionMask, False, onMotion, this);
        XtRemoveEventHandler(drawingArea, LeaveWindowMask | StructureNotifyMask, False,
                             onCrossingOrUnmap, this);
    }
    if (homeButton)
        XtRemoveCallback(homeButton, XmNactivateCallback, onHome, this);
    if (form)
        XtDestroyWidget(form);
    forgetWidgets();
    // The windows that showed the pictures are gone or going; the server
    // keeps a pixmap until its last user lets go of it.
    if (display_) {
        for (Pixmap& p : framePixmaps) {
            if (p)
                XFreePixmap(display_, p);
            p = 0;
        }
        for (Pixmap* p :
             {&homePixmaps.labelPixmap, &homePixmaps.armPixmap, &homePixmaps.insensitivePixmap}) {
            if (*p)
                XFreePixmap(display_, *p);
            *p = 0;
        }
    }
    magic = 0;
    dragStartCallback = valueChangedCallback = dragEndCallback = valueSetCallback = Handler();
}

void ZwThumbWheel::forgetWidgets() { form = frame = drawingArea = homeButton = nullptr; }

void ZwThumbWheel::create(Widget parent, const char* name) { create(parent, name, ZwArgList()); }

void ZwThumbWheel::create(Widget parent, const char* name, const ZwArgList& args) {
    // Kept for the destructor, which frees the pixmaps when there may be no widget left to ask for
    // the display.
    display_ = XtDisplay(parent);
    int shadow = ZwShadowThickness();

    ZwArgList formArgs(args);
    formArgs.add(XmNresizePolicy, XmRESIZE_NONE);
    formArgs.add(XmNmarginWidth, 0);
    formArgs.add(XmNmarginHeight, 0);
    formArgs.add(XmNhighlightOnEnter, True);
    formArgs.add(XmNtraversalOn, False);
    form = ZwCreateFromArgList(XmCreateForm, parent, name, formArgs);
    Pixel background = 0;
    XtVaGetValues(form, XmNbackground, &background, nullptr);

    // The frame is centred vertically for the 16-pixel wheel.
    ZwArgList frameArgs;
    // Position 50 is the middle of the form, and the offset moves the left edge back by half the
    // content: 60 for the 120-pixel wheel, 68 when a 16-pixel home button follows it. In a form
    // 200 wide the frame then starts at 40 or 32.
    if (placement == 1)
        frameArgs.attachPositionOffset("L", 50, hasHomeButton ? -68 : -60);
    else if (placement == 2)
        frameArgs.attachForm("R");
    else
        frameArgs.attachForm("L");
    // A negative bottom offset puts the edge below the middle: in a form 40 high it lies at 28,
    // and a height of 16 reaches up to 12.
    frameArgs.attachPositionOffset("B", 50, -8);
    frameArgs.add(XmNshadowThickness, shadow);
    frameArgs.add(XmNmarginWidth, 0);
    frameArgs.add(XmNmarginHeight, 0);
    frameArgs.add(XmNshadowType, XmSHADOW_OUT);
    frameArgs.add(XmNtraversalOn, False);
    frameArgs.add(XmNbackground, background);
    frame = ZwCreateFromArgList(XmCreateFrame, form, "thumbWheelFrame", frameArgs);

    Pixel frameBackground = 0, foreground = 0, topShadow = 0, bottomShadow = 0;
    XtVaGetValues(frame, XmNbackground, &frameBackground, XmNforeground, &foreground,
                  XmNtopShadowColor, &topShadow, XmNbottomShadowColor, &bottomShadow, nullptr);
    ZwArgList areaArgs;
    areaArgs.add(XmNtraversalOn, False);
    areaArgs.add(XmNchildType, XmFRAME_WORKAREA_CHILD);
    areaArgs.add(XmNwidth, kWidth);
    areaArgs.add(XmNheight, kHeight);
    // The frame's colours are handed down because makePictures reads them back from the drawing
    // area.
    areaArgs.add(XmNbackground, frameBackground);
    areaArgs.add(XmNforeground, foreground);
    areaArgs.add(XmNtopShadowColor, topShadow);
    areaArgs.add(XmNbottomShadowColor, bottomShadow);
    drawingArea = ZwCreateManagedFromArgList(XmCreateDrawingArea, frame, "thumbWheel", areaArgs);
    XtOverrideTranslations(drawingArea, XtParseTranslationTable(wheelTranslations));

    makePictures();

    // Xt finds a callback or handler to remove by its function and client data, so each
    // registration here needs its exact counterpart in the destructor.
    XtAddCallback(drawingArea, XmNdestroyCallback, onDestroyed, this);
    XtAddCallback(drawingArea, XmNinputCallback, onInput, this);
    XtAddEventHandler(drawingArea, PointerMotionMask, False, onMotion, this);
    XtAddEventHandler(drawingArea, LeaveWindowMask | StructureNotifyMask, False, onCrossingOrUnmap,
                      this);
    XtManageChild(frame);

    if (hasHomeButton) {
        ZwArgList homeArgs;
        homeArgs.add(XmNtraversalOn, False);
        homeArgs.attachWidget("L", frame);
        homeArgs.attachPositionOffset("B", 50, -8);
        homeArgs.add(XmNshadowThickness, shadow);
        homeArgs.add(XmNleftOffset, 0);
        homeArgs.add(XmNborderWidth, 0);
        homeArgs.add(XmNhighlightOnEnter, False);
        homeArgs.add(XmNhighlightThickness, 0);
        homeArgs.add(XmNmarginWidth, 0);
        homeArgs.add(XmNmarginHeight, 0);
        homeArgs.add(XmNwidth, kHeight);
        homeArgs.add(XmNheight, kHeight);
        homeButton = ZwCreateManagedFromArgList(XmCreatePushButton, form, "homeBtn", homeArgs);
        XtAddCallback(homeButton, XmNactivateCallback, onHome, this);
        homePixmaps.create(homeButton);
        homePixmaps.apply(homeButton);
    }
    setFrame(frameIndex);
}

// Mixes the shades from the drawing area's shadow colours and renders the four pictures with them.
// Of the three dark shades, dark2 (0.9) is the darkest and dark3 (1.6) the lightest.
void ZwThumbWheel::makePictures() {
    Pixel background = 0, topShadow = 0, bottomShadow = 0;
    XtVaGetValues(drawingArea, XmNbackground, &background, XmNbottomShadowColor, &bottomShadow,
                  XmNtopShadowColor, &topShadow, nullptr);
    float top[3], bottom[3];
    GetRGBBFromPixel(drawingArea, topShadow, &top[0], &top[1], &top[2]);
    Pixel select = shade(drawingArea, top, 0.8);
    GetRGBBFromPixel(drawingArea, bottomShadow, &bottom[0], &bottom[1], &bottom[2]);
    Pixel dark1 = shade(drawingArea, bottom, 0.95);
    Pixel dark2 = shade(drawingArea, bottom, 0.9);
    Pixel dark3 = shade(drawingArea, bottom, 1.6);

    // Matched by colour value: the pictures name these words as colours.
    XpmColorSymbol symbols[6] = {
        {nullptr, const_cast<char*>("none"), background},
        {nullptr, const_cast<char*>("topShadow"), topShadow},
        {nullptr, const_cast<char*>("dark3"), dark3},
        {nullptr, const_cast<char*>("select"), select},
        {nullptr, const_cast<char*>("dark1"), dark1},
        {nullptr, const_cast<char*>("dark2"), dark2},
    };
    Screen* screen = XtScreen(drawingArea);
    XpmAttributes attributes = {};
    attributes.valuemask = XpmColormap | XpmCloseness | XpmColorSymbols;
    attributes.colormap = DefaultColormapOfScreen(screen);
    // When a colour cannot be allocated, Xpm may take an existing one whose components differ by
    // up to 40000 of 65535. This matters for the black in the pictures, which has no symbol and
    // must be allocated.
    attributes.closeness = 40000;
    // With none replaced by the background pixel, the pictures have no transparent parts and need
    // no shape mask.
    attributes.colorsymbols = symbols;
    attributes.numsymbols = 6;
    for (int i = 0; i < 4; ++i) {
        if (framePixmaps[i])
            XFreePixmap(display_, framePixmaps[i]);
        framePixmaps[i] = ZwCreateXpmPixmap(display_, RootWindowOfScreen(screen), wheelPictures[i],
                                            wheelPictureNames[i], &attributes, nullptr);
    }
}

void ZwThumbWheel::manage() {
    if (form)
        XtManageChild(form);
}

// The drag ends first, since a hidden window no longer gets the button release.
void ZwThumbWheel::unmanage() {
    endDrag();
    if (form)
        XtUnmanageChild(form);
}

void ZwThumbWheel::setNavigationNone() {
    for (Widget w : {form, frame, drawingArea, homeButton})
        if (w)
            XtVaSetValues(w, XmNnavigationType, XmNONE, nullptr);
}

void ZwThumbWheel::showHomeButton(bool show) {
    if (!homeButton)
        return;
    if (show)
        XtManageChild(homeButton);
    else
        XtUnmanageChild(homeButton);
}

void ZwThumbWheel::showPointer(bool show) {
    if (!form)
        return;
    if (show)
        ZwResetCursor(form);
    else
        ZwSetBlankCursor(form);
}

// The point is kept inside the window, whatever the press reported.
void ZwThumbWheel::warpPointer(int x, int y) {
    if (!drawingArea || !XtWindow(drawingArea))
        return;
    Dimension width = 0, height = 0;
    XtVaGetValues(drawingArea, XmNwidth, &width, XmNheight, &height, nullptr);
    // For a width of 120, 130 becomes 119 and -4 becomes 0. The outer max comes last so that a
    // width of 0, whose limit is -1, still gives 0.
    x = std::max(0, std::min(x, static_cast<int>(width) - 1));
    y = std::max(0, std::min(y, static_cast<int>(height) - 1));
    XWarpPointer(XtDisplay(drawingArea), None, XtWindow(drawingArea), 0, 0, 0, 0, x, y);
}

// The picture is the window's background, so the server repaints it on exposure without a handler
// here. An index out of range or a picture that was not created leaves the present one.
void ZwThumbWheel::setFrame(int index) {
    if (!drawingArea || index < 0 || index > 3 || !framePixmaps[index])
        return;
    XtVaSetValues(drawingArea, XmNbackgroundPixmap, framePixmaps[index], nullptr);
}

// Motion also arrives here through the translations, but only button 1 presses and releases count;
// onMotion follows the drag.
void ZwThumbWheel::onInput(Widget w, XtPointer self, XtPointer callData) {
    ZwThumbWheel* wheel = alive(self);
    auto* cbs = static_cast<XmDrawingAreaCallbackStruct*>(callData);
    if (!wheel || !cbs || !cbs->event)
        return;
    XEvent* event = cbs->event;
    if (event->type == ButtonPress && event->xbutton.button == Button1) {
        // The press point becomes the warp point: it must lie in the window.
        Dimension width = 0, height = 0;
        XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
        int x = std::max(0, std::min(event->xbutton.x, static_cast<int>(width) - 1));
        int y = std::max(0, std::min(event->xbutton.y, static_cast<int>(height) - 1));
        wheel->press(x, y);
    } else if (event->type == ButtonRelease && event->xbutton.button == Button1) {
        // A release after the drag ended otherwise reports nothing again.
        if (wheel->dragging)
            wheel->release();
    }
}

void ZwThumbWheel::onMotion(Widget, XtPointer self, XEvent* event, Boolean*) {
    ZwThumbWheel* wheel = alive(self);
    if (!wheel || event->type != MotionNotify)
        return;
    unsigned state = event->xmotion.state;
    wheel->drag((state & Button1Mask) != 0, (state & ShiftMask) != 0, (state & ControlMask) != 0,
                (state & Mod1Mask) != 0, event->xmotion.x, event->xmotion.y);
}

// The window unmapped (itself, or an ancestor: the pointer then leaves a
// window that is no longer viewable), or the pointer grabbed away from the
// wheel (a menu popping up): the release will not come here. An ordinary
// leave during a drag only precedes the warp back.
void ZwThumbWheel::onCrossingOrUnmap(Widget w, XtPointer self, XEvent* event, Boolean*) {
    ZwThumbWheel* wheel = alive(self);
    if (!wheel || !wheel->dragging)
        return;
    bool over = event->type == UnmapNotify;
    if (event->type == LeaveNotify) {
        XWindowAttributes attributes = {};
        // The tests run in order: a leave caused by a grab decides at once, and only a normal one
        // asks the server whether the window is still viewable. Failing to get the attributes also
        // ends the drag.
        over = event->xcrossing.mode != NotifyNormal ||
               !XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attributes) ||
               attributes.map_state != IsViewable;
    }
    if (over)
        wheel->endDrag();
}

void ZwThumbWheel::onHome(Widget, XtPointer self, XtPointer) {
    if (ZwThumbWheel* wheel = alive(self))
        wheel->goHome();
}

// Runs when the widgets are destroyed before the wheel, for example with their parent. With the
// pointers cleared, the destructor skips the removals and XtDestroyWidget and goes on to free the
// pixmaps.
void ZwThumbWheel::onDestroyed(Widget, XtPointer self, XtPointer) {
    ZwThumbWheel* wheel = alive(self);
    if (!wheel)
        return;
    wheel->abandonDrag();
    wheel->forgetWidgets();
}
