// The arrow-button pair and the auto-repeat of held buttons on a real X
// server: the widget tree, clicks, holding an arrow (repeats, then one real
// activation at the release), a button that turns insensitive while it
// repeats, and pairs or buttons that go away while a repeat is pending.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwArrowButtons.h"
#include "widgets/ZwWidgetUtils.h"

#include <X11/extensions/XTest.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>

#include <memory>
#include <vector>

namespace {

// One callback as the test saw it. hasEvent tells the two sources apart: a repeat calls without an
// X event, a real click or release calls with one.
struct Activation {
    bool up;
    bool hasEvent;
};

class ZwArrowButtonsGuiTest : public vgui::GuiTest {
protected:
    // Without a label the pair falls back to its name, which the first test relies on. The label,
    // the callbacks and the client data are all set before create().
    void build(const char* label = nullptr) {
        shell = makeShell("arrowShell", "Arrows");
        form = XmCreateForm(shell, const_cast<char*>("arrowForm"), nullptr, 0);
        XtManageChild(form);
        pair = std::make_unique<ZwArrowButtons>();
        if (label)
            pair->setLabel(label);
        // The callbacks are plain function pointers and cannot capture the fixture. They get it
        // back through self, which is the clientData set below.
        pair->incrementCallback = [](ZwArrowButtons*, void* self, void* call) {
            static_cast<ZwArrowButtonsGuiTest*>(self)->record(true, call);
        };
        pair->decrementCallback = [](ZwArrowButtons*, void* self, void* call) {
            static_cast<ZwArrowButtonsGuiTest*>(self)->record(false, call);
        };
        pair->clientData = this;
        ZwArgList args;
        args.attachForm("LT");
        pair->create(form, "moveButton", args);
        pair->manage();
        // A failed ASSERT in a helper leaves only the helper; the test that called build() goes
        // on.
        ASSERT_TRUE(vgui::show(shell));
    }

    // The activation is stored before onActivate runs, so a hook that asks for repeats() already
    // counts the current call. The hook comes last because it may delete the pair.
    void record(bool up, void* call) {
        auto* cbs = static_cast<XmAnyCallbackStruct*>(call);
        activations.push_back({up, cbs->event != nullptr});
        if (onActivate)
            onActivate();
    }

    // Presses button 1 on the widget and keeps it down.
    void pressOn(Widget w) {
        vgui::moveTo(w);
        XTestFakeButtonEvent(vgui::display(), 1, True, CurrentTime);
        // XSync sends the press and waits until the server has handled it. False keeps the events
        // that have arrived in the queue, for the test to process when it is ready. The button
        // stays down until release() is called.
        XSync(vgui::display(), False);
    }
    void release() {
        XTestFakeButtonEvent(vgui::display(), 1, False, CurrentTime);
        vgui::processEvents();
    }

    int repeats() const {
        int n = 0;
        // The negated flag adds 1 for a call without an event and 0 for a real activation.
        for (const Activation& a : activations)
            n += !a.hasEvent;
        return n;
    }

    Widget shell = nullptr, form = nullptr;
    std::unique_ptr<ZwArrowButtons> pair;
    std::vector<Activation> activations;
    std::function<void()> onActivate;
};

TEST_F(ZwArrowButtonsGuiTest, TheWidgetTreeAndTheLabel) {
    build();
    EXPECT_EQ(vgui::labelText(pair->labelWidget), "moveButton");  // the name when no label is set
    for (const char* name : {"outerForm", "innerForm", "incBtn", "decBtn", "labelForm", "label"})
        EXPECT_NE(vgui::find(pair->topForm, name), nullptr) << name;
    // The arrow direction is an unsigned char resource. XtVaGetValues writes as many bytes as the
    // resource has, so the variables must have exactly that type.
    unsigned char up = 0, down = 0;
    XtVaGetValues(pair->incButton, XmNarrowDirection, &up, nullptr);
    XtVaGetValues(pair->decButton, XmNarrowDirection, &down, nullptr);
    EXPECT_EQ(up, XmARROW_UP);
    EXPECT_EQ(down, XmARROW_DOWN);
    // The down arrow sits right of the up arrow, the label right of both.
    vgui::Rect inc = vgui::rootRect(pair->incButton), dec = vgui::rootRect(pair->decButton),
               text = vgui::rootRect(pair->labelWidget);
    // Equality is allowed, so the arrows may touch, but they may not overlap.
    EXPECT_LE(inc.x + inc.width, dec.x);
    EXPECT_LE(dec.x + dec.width, text.x);
    pair->setLabel("Move");
    EXPECT_EQ(vgui::labelText(pair->labelWidget), "Move");
}

TEST_F(ZwArrowButtonsGuiTest, ClicksCallTheirOwnCallback) {
    build("Move");
    vgui::click(pair->incButton);
    vgui::click(pair->decButton);
    vgui::click(pair->decButton);
    ASSERT_EQ(activations.size(), 3u);
    EXPECT_TRUE(activations[0].up);
    EXPECT_FALSE(activations[1].up);
    EXPECT_FALSE(activations[2].up);
    for (const Activation& a : activations)
        EXPECT_TRUE(a.hasEvent);
}

TEST_F(ZwArrowButtonsGuiTest, AHeldArrowRepeatsAndTheReleaseActivatesOnceMore) {
    build("Move");
    pressOn(pair->decButton);
    // After one round of events the press must have started the timer, yet nothing may have been
    // activated so far.
    vgui::processEvents();
    EXPECT_TRUE(activations.empty()) << "a repeat before the first delay";
    EXPECT_TRUE(pair->decRepeat.isPending());
    ASSERT_TRUE(vgui::waitUntil([&] { return repeats() >= 5; }));
    release();
    ASSERT_FALSE(activations.empty());
    // The repeats come first and the activation by the release comes last, so the last entry must
    // carry an event.
    EXPECT_TRUE(activations.back().hasEvent) << "the release is a real activation";
    for (const Activation& a : activations)
        EXPECT_FALSE(a.up);
    EXPECT_TRUE(pair->decRepeat.isStopped());
    EXPECT_FALSE(pair->decRepeat.isPending());
    size_t count = activations.size();
    // The condition never becomes true, so this simply lets events and timers run for the whole
    // time. A timer left over would add an activation in that span.
    vgui::waitUntil([] { return false; }, 450);  // longer than the first delay
    EXPECT_EQ(activations.size(), count) << "repeats after the release";
}

TEST_F(ZwArrowButtonsGuiTest, AnArrowTurnedInsensitiveStopsRepeating) {
    build("Move");
    // The arrow is switched off from inside its own second repeat. The repeat code must therefore
    // look at the sensitivity again before it starts the next timer.
    onActivate = [&] {
        if (repeats() == 2)
            XtSetSensitive(pair->incButton, False);
    };
    pressOn(pair->incButton);
    // Waiting for the count alone would be too early, because it reaches 2 while the callback is
    // still running. Only isStopped() shows that the repeat has noticed the change.
    ASSERT_TRUE(vgui::waitUntil([&] { return repeats() >= 2 && pair->incRepeat.isStopped(); }));
    vgui::waitUntil([] { return false; }, 100);
    EXPECT_EQ(repeats(), 2);
    EXPECT_FALSE(pair->incRepeat.isPending());
    release();
    EXPECT_EQ(repeats(), 2);
}

TEST_F(ZwArrowButtonsGuiTest, APairDeletedByItsOwnRepeatIsNeverCalledAgain) {
    build("Move");
    // The pair is deleted while its own callback is on the stack. When the callback returns, the
    // code that called it may not touch the pair or its repeat any more.
    onActivate = [&] {
        if (repeats() == 1)
            pair.reset();
    };
    pressOn(pair->incButton);
    ASSERT_TRUE(vgui::waitUntil([&] { return !pair; }));
    // Gives a timer that survived the deletion time to fire before the button is released.
    vgui::waitUntil([] { return false; }, 100);
    release();
    EXPECT_EQ(repeats(), 1);
}

TEST_F(ZwArrowButtonsGuiTest, AParentDestroyedWhileARepeatIsPendingLeavesNothingBehind) {
    build("Move");
    pressOn(pair->incButton);
    vgui::processEvents();
    // The test means something only if a timer is really waiting at the moment the form is
    // destroyed.
    ASSERT_TRUE(pair->incRepeat.isPending());
    // Here the widgets go before the object that made them. The pair has to learn of it, set its
    // widget pointers to null and cancel the timer; otherwise its destructor would destroy the
    // widgets a second time.
    XtDestroyWidget(form);
    vgui::processEvents();
    EXPECT_EQ(pair->topForm, nullptr);
    EXPECT_EQ(pair->incRepeat.button(), nullptr);
    EXPECT_FALSE(pair->incRepeat.isPending());
    release();
    EXPECT_TRUE(activations.empty());
    pair.reset();  // nothing left to destroy
}

// A push button repeats the same way at its own interval.
TEST_F(ZwArrowButtonsGuiTest, APushButtonRepeatsAtItsInterval) {
    shell = makeShell("repeatShell", "Repeat");
    Widget button = XmCreatePushButton(shell, const_cast<char*>("repeatBtn"), nullptr, 0);
    XtManageChild(button);
    int counts[2] = {};  // activations without and with an event
    XtAddCallback(
        button, XmNactivateCallback,
        [](Widget, XtPointer data, XtPointer call) {
            // Index 1 counts calls with an event and index 0 those without. The array is the
            // client data, so it must outlive the button's use in this test.
            ++static_cast<int*>(data)[static_cast<XmAnyCallbackStruct*>(call)->event ? 1 : 0];
        },
        counts);
    auto repeat = std::make_unique<ZwAutoRepeat>();
    repeat->attach(button, 30);
    ASSERT_TRUE(vgui::show(shell));
    pressOn(button);
    ASSERT_TRUE(vgui::waitUntil([&] { return counts[0] >= 3; }));
    release();
    // However many repeats there were, the release adds exactly one activation with an event.
    EXPECT_EQ(counts[1], 1);
    EXPECT_TRUE(repeat->isStopped());
    repeat.reset();  // takes its callbacks off the button
    int before = counts[0];
    // After the detach, a long press must act as a plain click: counts[0] stays as it was and
    // counts[1] goes from 1 to 2. The button's own activate callback is therefore still in place.
    pressOn(button);
    vgui::waitUntil([] { return false; }, 450);
    release();
    EXPECT_EQ(counts[0], before) << "a detached button still repeats";
    EXPECT_EQ(counts[1], 2);
}

}  // namespace
