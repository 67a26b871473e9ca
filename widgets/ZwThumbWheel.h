// ZwThumbWheel: the Motif face of a thumb wheel (ZuThumbWheel). A drawing
// area in a frame shows one of four pictures of the wheel as its background
// pixmap, the next one with every step, so that the ridges move as the wheel
// turns; an optional home button beside it turns the wheel back to the home
// value. The pointer is hidden from the press to the release and warped back
// to the press point after every motion, never outside the wheel's window.
//
// A drag ends cleanly whatever happens to it: a lost release (the next
// motion without button 1), the wheel unmapped, or the pointer grabbed away
// end it as a release does; a wheel destroyed during a drag forgets it.
#pragma once

#include "widgets/ZuThumbWheel.h"
#include "widgets/ZwXpm.h"

#include <X11/Intrinsic.h>

class ZwArgList;

// The pixel's red, green and blue, each 0..1. A failed conversion goes to
// the Xt error procedure (and gives black when that returns).
void GetRGBBFromPixel(Widget widget, Pixel pixel, float* red, float* green, float* blue);

class ZwThumbWheel final : public ZuThumbWheel {
public:
    static constexpr int kMagic = 195935983;
    static constexpr int kWidth = 120;  // the pictures' size
    static constexpr int kHeight = 16;

    ZwThumbWheel();
    // Destroys the widgets when they still exist and frees the pictures.
    ~ZwThumbWheel();

    // Builds the form (unmanaged) with the frame, the drawing area and the
    // home button (when hasHomeButton) in it. The caller's arguments go to
    // the form.
    void create(Widget parent, const char* name, const ZwArgList& args);
    void create(Widget parent, const char* name);
    void manage();
    // Ends a drag in progress first.
    void unmanage();
    bool isCreated() const { return form != nullptr; }
    // "navigationType" XmNONE on every widget of the wheel.
    void setNavigationNone();

    void showHomeButton(bool show) override;
    void showPointer(bool show) override;
    void warpPointer(int x, int y) override;
    void setFrame(int index) override;

    int magic = kMagic;
    Widget form = nullptr;         // null before create and once destroyed
    Widget frame = nullptr;        // "thumbWheelFrame"
    Widget drawingArea = nullptr;  // "thumbWheel"
    Widget homeButton = nullptr;   // "homeBtn"
    Pixmap framePixmaps[4] = {};
    ZwButtonPixmaps homePixmaps;
    // Where the frame sits in the form: 0 at the left, 1 centred, 2 at the
    // right.
    int placement = 0;

private:
    void makePictures();
    void forgetWidgets();

    static void onInput(Widget, XtPointer self, XtPointer callData);
    static void onMotion(Widget, XtPointer self, XEvent* event, Boolean*);
    static void onCrossingOrUnmap(Widget, XtPointer self, XEvent* event, Boolean*);
    static void onHome(Widget, XtPointer self, XtPointer);
    static void onDestroyed(Widget, XtPointer self, XtPointer);

    Display* display_ = nullptr;  // kept to free the pictures after the widgets
};
