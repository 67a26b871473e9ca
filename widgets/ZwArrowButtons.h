// ZwArrowButtons: a pair of up/down arrow buttons with a label beside them,
// which the button bars of the lists use to move the selected item up or
// down. ZwAutoRepeat makes a held push or arrow button fire again and again:
// once after 350 ms, then after every interval, until the button is
// released, activated for real, loses the focus or becomes insensitive.
// Both arrows of a pair repeat, back to back (interval 0).
#pragma once

#include "base/ZtStr.h"

#include <X11/Intrinsic.h>

#include <memory>

class ZtTimedEvent;
class ZwArgList;

// XClearArea of the whole window (no exposures), then the widget class's
// expose procedure with an Expose event covering the widget: the widget is
// drawn again at once. Nothing for a widget without a window.
void ZwRedrawWidget(Widget widget);

class ZwAutoRepeat {
public:
    static constexpr int kFirstDelay = 350;  // milliseconds from the arm to the first repeat

    ZwAutoRepeat() = default;
    ZwAutoRepeat(const ZwAutoRepeat&) = delete;
    ZwAutoRepeat& operator=(const ZwAutoRepeat&) = delete;
    // detach().
    ~ZwAutoRepeat();

    // Arming the button starts the repeat; its disarm, a real activation
    // (call data with an event) and a focus change stop it. Each repeat
    // calls the button's activate callbacks with {XmCR_ACTIVATE, no event,
    // click count 1}, then processes the pending events (so that a release
    // is seen before the next repeat) and waits the interval.
    void attach(Widget button, int intervalMs);
    // Takes the callbacks and handlers off the button and cancels the
    // pending repeat; also run when the button is destroyed.
    void detach();

    Widget button() const { return button_; }
    int interval() const { return interval_; }
    bool isStopped() const { return stopped_; }
    bool isPending() const { return timer_ != nullptr; }

private:
    void start();
    void stop();
    void schedule(bool first);
    void fire(ZtTimedEvent* event);

    static void armed(Widget, XtPointer self, XtPointer);
    static void disarmed(Widget, XtPointer self, XtPointer);
    static void activated(Widget, XtPointer self, XtPointer callData);
    static void focusChanged(Widget, XtPointer self, XEvent*, Boolean*);
    static void buttonDestroyed(Widget, XtPointer self, XtPointer);
    static void timerFired(ZtTimedEvent* event, void* self);

    Widget button_ = nullptr;
    ZtTimedEvent* timer_ = nullptr;  // the pending repeat
    int interval_ = 0;
    bool stopped_ = true;
    // Cleared by the destructor: a repeat checks it after the callbacks and
    // the event processing, either of which may have deleted the object.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ZwArrowButtons {
public:
    // Called on a click or a repeat of one arrow with the pair, its client
    // data and the button's call data.
    using Callback = void (*)(ZwArrowButtons* buttons, void* clientData, void* callData);

    ZwArrowButtons() = default;
    ZwArrowButtons(const ZwArrowButtons&) = delete;
    ZwArrowButtons& operator=(const ZwArrowButtons&) = delete;
    // Destroys the widgets when they still exist.
    ~ZwArrowButtons();

    // The label beside the arrows (the name given to create when none is
    // set); shown at once when the widgets exist.
    void setLabel(const char* text);
    // Builds the pair, unmanaged: the top form named name with the caller's
    // arguments, in it "outerForm" (the shadow), "innerForm", the arrows
    // "incBtn" (up) and "decBtn" (down) and "labelForm" with "label".
    // Returns the top form.
    Widget create(Widget parent, const char* name, const ZwArgList& args);
    Widget create(Widget parent, const char* name);
    void manage();
    void unmanage();
    // Draws both arrows again at once (after a change of sensitivity).
    void redraw();

    Widget widget() const { return topForm; }

    // Set by the owner.
    Callback incrementCallback = nullptr;  // the up arrow
    Callback decrementCallback = nullptr;  // the down arrow
    void* clientData = nullptr;

    // The widgets, null before create and after their destruction.
    ZtStr label;
    Widget topForm = nullptr;
    Widget incButton = nullptr;
    Widget decButton = nullptr;
    Widget labelWidget = nullptr;
    ZwAutoRepeat incRepeat;
    ZwAutoRepeat decRepeat;

private:
    static void incActivated(Widget, XtPointer self, XtPointer callData);
    static void decActivated(Widget, XtPointer self, XtPointer callData);
    static void destroyed(Widget, XtPointer self, XtPointer);
};
