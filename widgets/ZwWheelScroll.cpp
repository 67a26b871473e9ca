/*
 * Turns mouse wheel events on one widget into new values for a scroll bar and hands them to a
 * callback; the scroll bar itself is only read. A heap record ties the two widgets to the callback
 * and serves as the handle for removal. It outlives the event widget, so the owner still has to
 * remove it after that widget is destroyed.
 */
#include "widgets/ZwWheelScroll.h"

#include <Xm/Xm.h>

#include <cstdlib>

struct ZwWheelScroll {
    static constexpr unsigned kMagic = 160048033u;

    unsigned magic;
    Widget widget;                   // null once destroyed
    Widget scrollBar;
    ZwWheelScrollCallback callback;
    void* clientData;
};

bool ZwWheelScrollValue(unsigned int button, int minimum, int maximum, int value, int sliderSize,
                        int* newValue) {
    int v = value;
    // X reports wheel turns as buttons 4 (up) and 5 (down); other buttons leave the value
    // unchanged.
    if (button == 4) {
        v = value - sliderSize / 4;
        if (v < minimum) v = minimum;
    } else if (button == 5) {
        v = value + sliderSize / 4;
        // The slider's far end must not pass maximum: value 78 with slider 20 and maximum 100 goes
        // to 83, then back to 80. A further turn stays at 80 and returns false.
        if (v + sliderSize > maximum) v = maximum - sliderSize;
    }
    *newValue = v;
    return v != value;
}

namespace {

void onRelease(Widget, XtPointer data, XEvent* event, Boolean*) {
    auto* record = static_cast<ZwWheelScroll*>(data);
    if (record->magic != ZwWheelScroll::kMagic || event->type != ButtonRelease) return;
    if (!XtIsManaged(record->scrollBar)) return;
    unsigned int button = event->xbutton.button;
    if (button != 4 && button != 5) return;
    // These resources are ints and Xt writes through the pointers, so the variable types must
    // match.
    int minimum = 0, maximum = 0, value = 0, sliderSize = 0;
    XtVaGetValues(record->scrollBar, XmNminimum, &minimum, XmNmaximum, &maximum, XmNvalue, &value,
                  XmNsliderSize, &sliderSize, nullptr);
    int newValue;
    if (ZwWheelScrollValue(button, minimum, maximum, value, sliderSize, &newValue) &&
        record->callback)
        record->callback(newValue, record->clientData);
}

void onDestroy(Widget, XtPointer data, XtPointer) {
    // Tells the removal function to leave the dead widget alone; the record itself is not freed
    // here.
    static_cast<ZwWheelScroll*>(data)->widget = nullptr;
}

}  // namespace

ZwWheelScroll* ZwAddWheelScroll(Widget eventWidget, Widget scrollBar,
                                ZwWheelScrollCallback callback, void* clientData) {
    auto* record = static_cast<ZwWheelScroll*>(std::malloc(sizeof(ZwWheelScroll)));
    if (!record) return nullptr;
    *record = {ZwWheelScroll::kMagic, eventWidget, scrollBar, callback, clientData};
    XtAddEventHandler(eventWidget, ButtonReleaseMask, False, onRelease, record);
    XtAddCallback(eventWidget, XmNdestroyCallback, onDestroy, record);
    return record;
}

void ZwRemoveWheelScroll(ZwWheelScroll* record) {
    if (!record || record->magic != ZwWheelScroll::kMagic) return;
    if (record->widget) {
        // Xt finds the handler by function and data together, so both must be the same as when it
        // was added.
        XtRemoveEventHandler(record->widget, ButtonReleaseMask, False, onRelease, record);
        XtRemoveCallback(record->widget, XmNdestroyCallback, onDestroy, record);
    }
    record->magic = 0;
    std::free(record);
}
