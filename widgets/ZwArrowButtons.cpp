/*
 * Builds a pair of arrow buttons with a label in nested forms and makes a held button repeat by
 * timer. Arming a button starts a timer; when it fires, ZwAutoRepeat calls the button's activate
 * callbacks itself, so clicks and repeats reach the owner's increment or decrement callback by the
 * same path. Each repeat schedules the next one after its callbacks and the pending events are
 * done. Widgets and objects can go in either order, so destroy callbacks clear the pointers to
 * dead widgets, and the destructors take their callbacks off widgets that still exist.
 */
#include "widgets/ZwArrowButtons.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwEventPumps.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTimedEvent.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"

#include <Xm/ArrowB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>

void ZwRedrawWidget(Widget widget) {
    if (!widget || !XtIsRealized(widget))
        return;
    // Zero width and height reach to the window's edges. False asks the server for no Expose
    // event, as the next call draws the widget directly.
    XClearArea(XtDisplay(widget), XtWindow(widget), 0, 0, 0, 0, False);
    ZwForceExpose(widget);
}

// ---------------------------------------------------------------------------
// ZwAutoRepeat

ZwAutoRepeat::~ZwAutoRepeat() {
    *alive_ = false;
    // The button may outlive this object, and its callbacks hold a pointer to it.
    detach();
}

void ZwAutoRepeat::attach(Widget button, int intervalMs) {
    // Lets the object move to another button, and keeps a second attach to the same button from
    // registering everything twice.
    detach();
    button_ = button;
    interval_ = intervalMs;
    XtAddCallback(button, XmNarmCallback, armed, this);
    XtAddCallback(button, XmNdisarmCallback, disarmed, this);
    XtAddCallback(button, XmNactivateCallback, activated, this);
    XtAddCallback(button, XmNdestroyCallback, buttonDestroyed, this);
    XtAddEventHandler(button, FocusChangeMask, False, focusChanged, this);
}

// May be called repeatedly: without a button it just stops. The removals must name the same
// procedures and client data as attach, or Xt finds no match and leaves them registered.
void ZwAutoRepeat::detach() {
    stop();
    if (!button_)
        return;
    XtRemoveCallback(button_, XmNarmCallback, armed, this);
    XtRemoveCallback(button_, XmNdisarmCallback, disarmed, this);
    XtRemoveCallback(button_, XmNactivateCallback, activated, this);
    XtRemoveCallback(button_, XmNdestroyCallback, buttonDestroyed, this);
    XtRemoveEventHandler(button_, FocusChangeMask, False, focusChanged, this);
    button_ = nullptr;
}

void ZwAutoRepeat::start() {
    stopped_ = false;
    schedule(true);
}

// Stopping also cancels the pending repeat, so no timer outlives a stop.
void ZwAutoRepeat::stop() {
    // Besides cancelling the timer, the flag tells a fire() in progress, whose timer_ is already
    // null, not to schedule another repeat.
    stopped_ = true;
    ZtRemoveTimedEvent(timer_);
    timer_ = nullptr;
}

void ZwAutoRepeat::schedule(bool first) {
    // Dropping the earlier timer first keeps at most one pending. The interval counts from the end
    // of a repeat's work: with an interval of 100 ms and callbacks that take 40 ms, repeats come
    // about 140 ms apart.
    ZtRemoveTimedEvent(timer_);
    timer_ = ZwAddTimedEvent(XtWidgetToApplicationContext(button_),
                             static_cast<unsigned long>(first ? kFirstDelay : interval_),
                             timerFired, this);
}

void ZwAutoRepeat::fire(ZtTimedEvent* event) {
    if (event != timer_)
        return;        // a stale timer
    timer_ = nullptr;  // the event is gone once this callback returns
    if (!button_ || stopped_)
        return;
    // No timer is pending at this point, so the repeat stays off until the button is armed again,
    // even if it becomes sensitive sooner.
    if (!XtIsSensitive(button_)) {
        stopped_ = true;
        return;
    }
    // The layout of both the arrow and the push button call data.
    XmArrowButtonCallbackStruct call = {XmCR_ACTIVATE, nullptr, 1};
    // The local copy keeps the flag itself in existence if a callback deletes this object. *alive
    // must be tested before button_ and stopped_, which are members and gone in that case.
    std::shared_ptr<bool> alive = alive_;
    XtCallCallbacks(button_, XmNactivateCallback, &call);
    if (!*alive || !button_ || stopped_)
        return;
    // A release waiting in the queue is handled here and calls stop(), which the test below then
    // sees. Without this step, an interval of 0 could run on past the release.
    ZwSyncAndProcessEvents(button_);
    if (!*alive || !button_ || stopped_)
        return;
    schedule(false);
}

void ZwAutoRepeat::armed(Widget, XtPointer self, XtPointer) {
    static_cast<ZwAutoRepeat*>(self)->start();
}

void ZwAutoRepeat::disarmed(Widget, XtPointer self, XtPointer) {
    static_cast<ZwAutoRepeat*>(self)->stop();
}

void ZwAutoRepeat::activated(Widget, XtPointer self, XtPointer callData) {
    auto* call = static_cast<XmAnyCallbackStruct*>(callData);
    // The repeat's own call data has a null event; without this test the first repeat would stop
    // the series.
    if (call && call->event)
        static_cast<ZwAutoRepeat*>(self)->stop();
}

// The event type is not looked at, so gaining the focus stops the repeat as losing it does.
void ZwAutoRepeat::focusChanged(Widget, XtPointer self, XEvent*, Boolean*) {
    static_cast<ZwAutoRepeat*>(self)->stop();
}

// Runs while the widget is still valid, so the normal detach works; afterwards button_ is null and
// no timer is left.
void ZwAutoRepeat::buttonDestroyed(Widget, XtPointer self, XtPointer) {
    static_cast<ZwAutoRepeat*>(self)->detach();
}

void ZwAutoRepeat::timerFired(ZtTimedEvent* event, void* self) {
    static_cast<ZwAutoRepeat*>(self)->fire(event);
}

// ---------------------------------------------------------------------------
// ZwArrowButtons

ZwArrowButtons::~ZwArrowButtons() {
    // Null when create was never called or when destroyed() has already run; the widgets must not
    // be touched then.
    if (!topForm)
        return;
    Widget form = topForm;
    // Xt may put off the actual destruction until the current event dispatch is over, when this
    // object is gone. All callbacks that point to it therefore come off before XtDestroyWidget.
    XtRemoveCallback(form, XmNdestroyCallback, destroyed, this);
    incRepeat.detach();
    decRepeat.detach();
    XtRemoveCallback(incButton, XmNactivateCallback, incActivated, this);
    XtRemoveCallback(decButton, XmNactivateCallback, decActivated, this);
    topForm = incButton = decButton = labelWidget = nullptr;
    XtDestroyWidget(form);
}

// The text is kept even without widgets, so that a later create can use it.
void ZwArrowButtons::setLabel(const char* text) {
    label = text;
    if (labelWidget)
        ZwSetLabel(labelWidget, label.chars());
}

Widget ZwArrowButtons::create(Widget parent, const char* name) {
    return create(parent, name, ZwArgList());
}

Widget ZwArrowButtons::create(Widget parent, const char* name, const ZwArgList& args) {
    if (label.isNull())
        label = name;
    int s = ZwShadowThickness();
    int h = ZwHighlightThickness();

    // The caller's list is const, so the two resources are added to a copy.
    ZwArgList topArgs(args);
    topArgs.add(XmNnavigationType, XmNONE);
    topArgs.add(XmNmarginHeight, 0);
    topForm = ZwCreateFromArgList(XmCreateForm, parent, name, topArgs);
    XtAddCallback(topForm, XmNdestroyCallback, destroyed, this);

    ZwArgList outerArgs;
    outerArgs.add(XmNmarginHeight, 0);
    outerArgs.add(XmNshadowThickness, s);
    outerArgs.add(XmNnavigationType, XmNONE);
    // The offsets leave room for the shadows: with s = 2, the outer form lies 2 pixels inside the
    // top form and the inner form 2 pixels inside the outer one, clear of its shadow.
    outerArgs.attachFormOffset("LRTB", s);
    Widget outer = ZwCreateFromArgList(XmCreateForm, topForm, "outerForm", outerArgs);

    ZwArgList innerArgs;
    innerArgs.add(XmNmarginHeight, 0);
    innerArgs.add(XmNnavigationType, XmNONE);
    innerArgs.attachFormOffset("LRTB", s);
    Widget inner = ZwCreateFromArgList(XmCreateForm, outer, "innerForm", innerArgs);

    ZwArgList incArgs;
    incArgs.add(XmNmarginHeight, 0);
    incArgs.add(XmNarrowDirection, XmARROW_UP);
    // The button's frame is flat; the arrow inside it gets the shadow through
    // XmNdetailShadowThickness.
    incArgs.add(XmNshadowThickness, 0);
    incArgs.add(XmNdetailShadowThickness, s);
    incArgs.add(XmNhighlightThickness, h);
    // The right side stays free, so the arrow keeps its own width. The next button attaches to
    // this one, and the label form then takes the rest of the row.
    incArgs.attachForm("LTB");
    incButton = ZwCreateManagedFromArgList(XmCreateArrowButton, inner, "incBtn", incArgs);
    // Interval 0 still leaves the first delay: holding the arrow repeats after 350 ms, then again
    // as soon as the callbacks and pending events are done.
    incRepeat.attach(incButton, 0);
    XtAddCallback(incButton, XmNactivateCallback, incActivated, this);

    ZwArgList decArgs;
    decArgs.add(XmNmarginHeight, 0);
    decArgs.add(XmNarrowDirection, XmARROW_DOWN);
    decArgs.add(XmNshadowThickness, 0);
    decArgs.add(XmNhighlightThickness, h);
    decArgs.add(XmNdetailShadowThickness, s);
    decArgs.attachWidget("L", incButton);
    decArgs.attachForm("TB");
    decButton = ZwCreateManagedFromArgList(XmCreateArrowButton, inner, "decBtn", decArgs);
    decRepeat.attach(decButton, 0);
    XtAddCallback(decButton, XmNactivateCallback, decActivated, this);

    ZwArgList labelFormArgs;
    labelFormArgs.add(XmNmarginHeight, 0);
    labelFormArgs.attachWidget("L", decButton);
    labelFormArgs.attachForm("RTB");
    Widget labelForm = ZwCreateFromArgList(XmCreateForm, inner, "labelForm", labelFormArgs);
    // Keeps keyboard traversal with Tab from stopping at the label's form.
    XmRemoveTabGroup(labelForm);

    ZwArgList labelArgs;
    // labelArgs owns the string and frees it when create returns; the label widget has made its
    // own copy by then.
    labelArgs.add(XmNlabelString, labelArgs.addXmString(label.chars()));
    labelArgs.add(XmNalignment, XmALIGNMENT_BEGINNING);
    labelArgs.add(XmNhighlightThickness, 0);
    labelArgs.add(XmNshadowThickness, 0);
    labelArgs.add(XmNmarginHeight, 0);
    labelArgs.add(XmNmarginWidth, 5);
    labelArgs.attachForm("LRTB");
    labelWidget = ZwCreateManagedFromArgList(XmCreateLabel, labelForm, "label", labelArgs);

    // Forms are managed from the inside out once their children exist, so each is laid out with
    // its contents complete. The top form is left to manage().
    XtManageChild(labelForm);
    XtManageChild(inner);
    XtManageChild(outer);
    return topForm;
}

void ZwArrowButtons::manage() {
    if (topForm)
        XtManageChild(topForm);
}

void ZwArrowButtons::unmanage() {
    if (topForm)
        XtUnmanageChild(topForm);
}

// The label is not redrawn, only the arrows.
void ZwArrowButtons::redraw() {
    if (!topForm || !XtIsRealized(topForm))
        return;
    ZwRedrawWidget(incButton);
    ZwRedrawWidget(decButton);
}

// Runs for clicks and repeats alike; the owner can tell a repeat by the null event in the call
// data. The pair is not touched after the callback returns.
void ZwArrowButtons::incActivated(Widget, XtPointer self, XtPointer callData) {
    auto* pair = static_cast<ZwArrowButtons*>(self);
    if (pair->incrementCallback)
        pair->incrementCallback(pair, pair->clientData, callData);
}

// Both arrows pass the same clientData, so the direction is known from which callback runs.
void ZwArrowButtons::decActivated(Widget, XtPointer self, XtPointer callData) {
    auto* pair = static_cast<ZwArrowButtons*>(self);
    if (pair->decrementCallback)
        pair->decrementCallback(pair, pair->clientData, callData);
}

// The widgets went with a parent: the pair forgets them, its label and its
// callbacks.
void ZwArrowButtons::destroyed(Widget, XtPointer self, XtPointer) {
    // Xt calls the destroy callbacks of children before those of their parent, so both repeats
    // have already detached from their buttons. To use the pair again, the owner must set the
    // callbacks and client data anew; without a new label, create falls back to its name argument.
    auto* pair = static_cast<ZwArrowButtons*>(self);
    pair->topForm = pair->incButton = pair->decButton = pair->labelWidget = nullptr;
    pair->label = ZtStr();
    pair->incrementCallback = pair->decrementCallback = nullptr;
    pair->clientData = nullptr;
}
