// Accelerators on a real shell: keys pressed through XTest with the pointer
// over a text field of the window.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwAccelerator.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwTextLook.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#define XK_THAI
#include <X11/keysym.h>

namespace {

// Checks accelerators against a live X server. A shell holds a text field, two push buttons and a
// toggle; tests register accelerators on these, press keys with the pointer over the text field,
// and read what the widget callbacks recorded. Keys thus have to be taken from a field that would
// otherwise get them. Grab and shell counts show whether the bookkeeping follows replacing,
// removal and destruction. build() has to run first in a test, as the widgets are null until then.
class ZwAcceleratorGuiTest : public vgui::GuiTest {
protected:
    // A window with a text field over a Cancel button, a second button and
    // a toggle; each activation is counted.
    void build() {
        shell = makeShell("accelShell", "Accelerators");
        Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
        ZwArgList textArgs;
        textArgs.attachFormOffset("LRT", 10);
        textArgs.add(XmNcolumns, 20);
        text = XmCreateTextField(form, const_cast<char*>("text"), textArgs.args(), textArgs.count());
        XtManageChild(text);
        ZwSetTextEditable(text, 1);
        // Creation order matters: both buttons attach to the text field above, and the second also
        // to the first on its left. A null left neighbour means the form's edge.
        cancel = button(form, "cancel", text, nullptr);
        other = button(form, "other", text, cancel);
        ZwArgList toggleArgs;
        toggleArgs.attachWidgetOffset("T", text, 10);
        toggleArgs.attachWidgetOffset("L", other, 10);
        toggleArgs.attachFormOffset("B", 10);
        toggle = XmCreateToggleButton(form, const_cast<char*>("toggle"), toggleArgs.args(), toggleArgs.count());
        XtManageChild(toggle);
        XtAddCallback(toggle, XmNvalueChangedCallback, onToggle, this);
        XtManageChild(form);
        ASSERT_TRUE(vgui::show(shell));
    }

    Widget button(Widget form, const char* name, Widget above, Widget left) {
        ZwArgList args;
        args.attachWidgetOffset("T", above, 10);
        args.attachFormOffset("B", 10);
        if (left)
            args.attachWidgetOffset("L", left, 10);
        else
            args.attachFormOffset("L", 10);
        Widget b = XmCreatePushButton(form, const_cast<char*>(name), args.args(), args.count());
        XtManageChild(b);
        // Within this class, this has exactly the type that the callback casts the client data
        // back to.
        XtAddCallback(b, XmNactivateCallback, onActivate, this);
        return b;
    }

    static void onActivate(Widget w, XtPointer self, XtPointer data) {
        auto* t = static_cast<ZwAcceleratorGuiTest*>(self);
        auto* cbs = static_cast<XmPushButtonCallbackStruct*>(data);
        // The name is copied into a string, so the record stays valid after the widget is
        // destroyed.
        t->activations.push_back(XtName(w));
        // Kept so that a test can check that an accelerator delivers the call data of an ordinary
        // button click.
        t->lastReason = cbs->reason;
        t->lastClickCount = cbs->click_count;
    }

    static void onToggle(Widget, XtPointer self, XtPointer data) {
        auto* t = static_cast<ZwAcceleratorGuiTest*>(self);
        // set holds the state after the change, so the list reads as the sequence of new states.
        t->toggleReports.push_back(static_cast<XmToggleButtonCallbackStruct*>(data)->set);
    }

    // Presses the key with the pointer in the text field, and waits for the
    // events to settle.
    void pressInText(const char* key, std::initializer_list<const char*> modifiers = {}) {
        // Moved before each press, so that a key no accelerator takes goes to the text field.
        vgui::moveTo(text);
        vgui::pressKey(key, modifiers);
        vgui::processEvents();
    }

    Widget shell = nullptr, text = nullptr, cancel = nullptr, other = nullptr, toggle = nullptr;
    std::vector<std::string> activations;
    std::vector<int> toggleReports;
    int lastReason = 0;
    int lastClickCount = 0;
};

TEST_F(ZwAcceleratorGuiTest, EscapeInTextFieldActivatesCancelWhateverTheLockKeys) {
    build();
    ASSERT_TRUE(ZwAddAccelerator(cancel, "<Key>Esc"));
    // One accelerator counts as one grab, although it must also fire with the lock keys on.
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 1);

    pressInText("Escape");
    ASSERT_EQ(activations, std::vector<std::string>({"cancel"}));
    EXPECT_EQ(lastReason, XmCR_ACTIVATE);
    EXPECT_EQ(lastClickCount, 1);

    {
        // The braces end this lock before the next one begins, so NumLock and CapsLock are tried
        // one at a time.
        vgui::LockHeld numLock("Num_Lock");
        pressInText("Escape");
    }
    {
        vgui::LockHeld capsLock("Caps_Lock");
        pressInText("Escape");
    }
    // One plain press and one under each lock make three.
    EXPECT_EQ(activations.size(), 3u) << "Escape must work with NumLock and CapsLock on";

    // Shift is compared, so Shift+Escape is not the accelerator; the key
    // goes to the text field as usual.
    pressInText("Escape", {"Shift_L"});
    EXPECT_EQ(activations.size(), 3u);
    // Typing still reaches the text field: the grab takes only its key.
    vgui::typeInto(text, "abc");
    EXPECT_EQ(vgui::fieldText(text), "abc");
    vgui::reviewShot("ZwAccelerator-window", shell);
}

TEST_F(ZwAcceleratorGuiTest, ModifierWordsAreRequiredAndNothingMore) {
    build();
    ASSERT_TRUE(ZwAddAccelerator(other, "Ctrl Shift<Key>s"));
    // Control alone, then no modifier at all: each lacks a required word, so neither press may
    // activate.
    pressInText("s", {"Control_L"});
    pressInText("s");
    EXPECT_TRUE(activations.empty());
    pressInText("s", {"Control_L", "Shift_L"});
    EXPECT_EQ(activations, std::vector<std::string>({"other"}));
    pressInText("s", {"Control_L", "Shift_L", "Alt_L"});
    EXPECT_EQ(activations.size(), 1u) << "Alt is compared too";
}

TEST_F(ZwAcceleratorGuiTest, ToggleChangesStateAndReportsIt) {
    build();
    ASSERT_TRUE(ZwAddAccelerator(toggle, "Ctrl<Key>t"));
    pressInText("t", {"Control_L"});
    pressInText("t", {"Control_L"});
    // The first press sets the toggle and the second clears it, each with its own report.
    EXPECT_EQ(toggleReports, std::vector<int>({1, 0}));
    EXPECT_FALSE(XmToggleButtonGetState(toggle));
}

TEST_F(ZwAcceleratorGuiTest, FirstAddedWinsAndAnInsensitiveWinnerBlocksTheKey) {
    build();
    ASSERT_TRUE(ZwAddAccelerator(cancel, "<Key>F5"));
    ASSERT_TRUE(ZwAddAccelerator(other, "<Key>F5"));
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 1) << "one grab serves both entries";
    pressInText("F5");
    EXPECT_EQ(activations, std::vector<std::string>({"cancel"}));
    // The entry of the insensitive button stays first in line, so F5 finds it, does nothing and
    // does not fall through to the other button.
    XtSetSensitive(cancel, False);
    pressInText("F5");
    EXPECT_EQ(activations.size(), 1u) << "later entries are not tried";
}

TEST_F(ZwAcceleratorGuiTest, ReplacingRemovingAndDestroyingReleaseTheirGrabs) {
    build();
    ASSERT_TRUE(ZwAddAccelerator(cancel, "<Key>F5"));
    ASSERT_TRUE(ZwAddAccelerator(cancel, "<Key>F6"));   // replaces F5
    // A widget holds one accelerator: the new key takes the place of the old, so the count stays
    // at one and F5 no longer activates.
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 1);
    pressInText("F5");
    EXPECT_TRUE(activations.empty());
    pressInText("F6");
    EXPECT_EQ(activations.size(), 1u);

    ASSERT_TRUE(ZwAddAccelerator(other, "<Key>F7"));
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 2);
    ZwRemoveAccelerator(cancel);
    // Only the grab for F7 on the other button is left.
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 1);
    pressInText("F6");
    EXPECT_EQ(activations.size(), 1u);

    // A destroyed widget takes its grab with it; the record stays until the
    // shell's next change.
    XtDestroyWidget(other);
    vgui::processEvents();
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 0);
    pressInText("F7");
    EXPECT_EQ(activations.size(), 1u);
    ZwAddAccelerator(cancel, "");   // an empty text removes: nothing to remove here
    // The call above removes no entry, but it counts as a change to the shell, and that is when
    // the empty record goes.
    EXPECT_EQ(ZwAcceleratorShellCount(), 0);
}

TEST_F(ZwAcceleratorGuiTest, DestroyingTheShellDropsItsRecord) {
    build();
    ASSERT_TRUE(ZwAddAccelerator(cancel, "<Key>Esc"));
    ASSERT_TRUE(ZwAddAccelerator(toggle, "Ctrl<Key>t"));
    // Two accelerators under one shell share a single record.
    EXPECT_EQ(ZwAcceleratorShellCount(), 1);
    XtDestroyWidget(shell);
    vgui::processEvents();
    EXPECT_EQ(ZwAcceleratorShellCount(), 0);
}

TEST_F(ZwAcceleratorGuiTest, TextsWithoutAKeyAreRefusedAndTheOldAcceleratorStays) {
    build();
    ASSERT_TRUE(ZwAddAccelerator(cancel, "<Key>Esc"));
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<Key>NoSuchKey", "Unknown keysym string: NoSuchKey\n"},
        {"Ctrl", "Unknown keysym string: \n"},   // no '<' ends the modifier words
        {"<Key>", "Unknown keysym string: \n"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the messages apart.
        vgui::CaptureOutput err;
        EXPECT_FALSE(ZwAddAccelerator(cancel, c.text)) << c.text;
        EXPECT_EQ(err.finish(), c.message) << c.text;
    }
    // A keysym that no key of this keyboard produces has no keycode: a grab
    // of keycode 0 would take every key.
    ASSERT_EQ(XKeysymToKeycode(vgui::display(), XK_Thai_kokai), 0) << "the keyboard has a Thai key";
    {
        vgui::CaptureOutput err;
        // Passes the keysym directly, so no text is parsed and the refusal comes from the missing
        // keycode alone.
        EXPECT_FALSE(ZwAddAcceleratorKeysym(cancel, XK_Thai_kokai, 0, ZwAccelTextMask));
        EXPECT_EQ(err.finish(), "Unknown keysym string: Thai_kokai\n");
    }
    // None of the refused calls added a grab or dropped the one for Escape.
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 1);
    pressInText("Escape");
    EXPECT_EQ(activations, std::vector<std::string>({"cancel"}));
    // An ordinary key must not activate anything, as it might if a grab of every key had been left
    // behind.
    pressInText("a");
    EXPECT_EQ(activations.size(), 1u);
}

TEST_F(ZwAcceleratorGuiTest, FilterDecidesAndSeesTheEntry) {
    build();
    ASSERT_TRUE(ZwAddAccelerator(cancel, "Ctrl<Key>q"));
    struct Seen {
        Widget widget = nullptr;
        KeySym keysym = 0;
        // No real modifier set or mask is -1, so these values show whether the filter was called.
        int modifiers = -1, mask = -1;
        Boolean answer = False;
    } seen;
    // The lambda captures nothing, as it must convert to a plain function pointer; its state
    // travels through the data pointer instead.
    ZwSetAcceleratorFilter(
        [](Widget w, KeySym k, int m, int mask, XtPointer data) -> Boolean {
            auto* s = static_cast<Seen*>(data);
            s->widget = w;
            s->keysym = k;
            s->modifiers = m;
            s->mask = mask;
            return s->answer;
        },
        &seen);
    pressInText("q", {"Control_L"});
    // The filter answered False, so the matching key activates nothing, yet the filter saw the
    // full entry.
    EXPECT_TRUE(activations.empty());
    EXPECT_EQ(seen.widget, cancel);
    EXPECT_EQ(seen.keysym, static_cast<KeySym>(XK_q));
    EXPECT_EQ(seen.modifiers, ZwAccelControl);
    EXPECT_EQ(seen.mask, ZwAccelTextMask);
    // The filter reads the answer at each call, so it need not be installed again.
    seen.answer = True;
    pressInText("q", {"Control_L"});
    EXPECT_EQ(activations.size(), 1u);
    // The filter holds the address of a local variable, so it has to be taken out before the test
    // returns; otherwise an accelerator in a later test would write through a dangling pointer.
    ZwSetAcceleratorFilter(nullptr, nullptr);
}

}  // namespace
