// The shortcut table on a real window: a menu entry fires on its key, a
// focused text field withdraws the keys typing needs, installs and
// destroyed widgets keep grabs and records in step.
#include "tests/support/gui/GuiTestSupport.h"

#include "tests/widgets/ShortCutTestSupport.h"
#include "widgets/ZwAccelerator.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwMenus.h"
#include "widgets/ZwShortCuts.h"
#include "widgets/ZwTextLook.h"
#include "widgets/ZwWidgetUtils.h"

#include <Xm/Form.h>
#include <Xm/MainW.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

// Tries the shortcut table on live Motif widgets: keys and clicks are sent to a shown window, and
// the outcome is read from the callbacks that fired, the accelerator texts of the menu entries and
// the shell's grab count. A test first calls build(), then defines keys, attaches them to widgets
// and sends input, while onActivate collects the names of the widgets that fired. Focus changes
// arrive through the event loop, so tests wait for a text to change or process events before they
// look.
constexpr int C = ZwAccelControl, S = ZwAccelShift;

class ZwShortCutsGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        vtest::clearShortCuts();
    }
    void TearDown() override {
        // Records hold widget pointers, so the table is emptied before the base class tears down
        // its part.
        vtest::clearShortCuts();
        vgui::GuiTest::TearDown();
    }

    // A menu bar with File > Save, a text field, a float field, a button
    // and a toggle; every activation is recorded by widget name.
    void build() {
        shell = makeShell("shortCutShell", "Short Cuts");
        Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
        ZwArgList barArgs;
        barArgs.attachForm("LRT");
        Widget bar =
            XmCreateMenuBar(form, const_cast<char*>("menuBar"), barArgs.args(), barArgs.count());
        XtManageChild(bar);
        Widget file = ZwAddPulldownMenu(bar, "file", "File", 'F');
        save = ZwAddMenuItem(file, "save", "Save", onActivate, this, 'S', XmCreatePushButtonGadget,
                             XmNactivateCallback);
        // Motif shows an accelerator text only on menu entries.
        refreshItem = ZwAddMenuItem(file, "refreshItem", "Refresh", onActivate, this, 'R',
                                    XmCreatePushButtonGadget, XmNactivateCallback);
        // A Motif toggle reports through its value-changed callback, unlike the push buttons,
        // which use the activate callback.
        toggleItem = ZwAddMenuItem(file, "toggleItem", "Toggle", onActivate, this, 'T',
                                   XmCreateToggleButtonGadget, XmNvalueChangedCallback);
        // Each field hangs below the widget passed last, so the bar, "text" and "number" stack
        // from top to bottom.
        text = field(form, "text", bar);
        number = field(form, "number", text);
        ZwArgList args;
        args.attachWidgetOffset("T", number, 10);
        args.attachFormOffset("LB", 10);
        refresh = XmCreatePushButton(form, const_cast<char*>("refresh"), args.args(), args.count());
        XtManageChild(refresh);
        XtAddCallback(refresh, XmNactivateCallback, onActivate, this);
        ZwArgList toggleArgs;
        toggleArgs.attachWidgetOffset("T", number, 10);
        toggleArgs.attachWidgetOffset("L", refresh, 10);
        toggle = XmCreateToggleButton(form, const_cast<char*>("toggle"), toggleArgs.args(),
                                      toggleArgs.count());
        XtManageChild(toggle);
        XtAddCallback(toggle, XmNvalueChangedCallback, onActivate, this);
        // Managed after its children, so the form can lay them all out in one go.
        XtManageChild(form);
        // ASSERT_TRUE may be used here because build() returns void.
        ASSERT_TRUE(vgui::show(shell));
    }

    Widget field(Widget form, const char* name, Widget above) {
        ZwArgList args;
        args.attachWidgetOffset("T", above, 10);
        args.attachFormOffset("LR", 10);
        args.add(XmNcolumns, 20);
        Widget w = XmCreateTextField(form, const_cast<char*>(name), args.args(), args.count());
        XtManageChild(w);
        // The field must be editable, since a read-only one withdraws no keys, as the end of the
        // F5 test shows.
        ZwSetTextEditable(w, 1);
        return w;
    }

    // Static because Xt calls a plain function; the fixture arrives as the client data given when
    // the callback was added. The name recorded is the one the widget was created with.
    static void onActivate(Widget w, XtPointer self, XtPointer) {
        static_cast<ZwShortCutsGuiTest*>(self)->activations.push_back(XtName(w));
    }

    // Moves the pointer without clicking, so the focus can stay on another widget than the one
    // under the pointer. Events are processed before returning, so activations can be read
    // straight away.
    void press(Widget over, const char* key, std::initializer_list<const char*> modifiers = {}) {
        vgui::moveTo(over);
        vgui::pressKey(key, modifiers);
        vgui::processEvents();
    }

    std::string acceleratorText(Widget w) {
        XmString s = nullptr;
        XtVaGetValues(w, XmNacceleratorText, &s, nullptr);
        char* t = s ? ZwXmStringText(s) : nullptr;
        std::string out = t ? t : "";  // t stays the utility's own
        // Motif hands out its own copy of a compound string resource, which the caller must free.
        // A widget without an accelerator text yields an empty string.
        if (s)
            XmStringFree(s);
        return out;
    }

    // save, refreshItem and toggleItem are entries of the File menu; refresh and toggle are
    // buttons in the form.
    Widget shell = nullptr, save = nullptr, text = nullptr, number = nullptr, refresh = nullptr,
           toggle = nullptr, refreshItem = nullptr, toggleItem = nullptr;
    std::vector<std::string> activations;
};

TEST_F(ZwShortCutsGuiTest, ControlSOnAMenuEntryFiresAndShowsItsText) {
    build();
    ASSERT_TRUE(ZwDefineShortCut("Save", XK_s, C));
    // The last argument asks for a key grab as well as the text; with false the text is shown and
    // no grab is made.
    ZwAttachShortCut("Save", save, true);
    EXPECT_EQ(acceleratorText(save), "Ctrl+S");
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 1);
    ZtStr name, shown;
    EXPECT_TRUE(ZwShortCutOfWidget(save, &name));
    EXPECT_TRUE(ZwShortCutTextOfWidget(save, &shown));
    EXPECT_STREQ(name.chars(), "Save");
    EXPECT_STREQ(shown.chars(), "Ctrl+S");

    // The pointer is over the button and the menu is closed, so the key can reach the entry
    // through the grab alone. The plain "s" that follows must add nothing.
    press(refresh, "s", {"Control_L"});
    EXPECT_EQ(activations, std::vector<std::string>({"save"}));
    press(refresh, "s");
    EXPECT_EQ(activations.size(), 1u);
}

TEST_F(ZwShortCutsGuiTest, F5IsWithdrawnWhileATextFieldHasTheFocus) {
    build();
    ZwDefineShortCut("Save", XK_s, C);
    ZwDefineShortCut("Refresh", XK_F5, 0);
    // The same key with Shift is a separate record, so both F5 and Shift+F5 must go while text is
    // being typed.
    ZwDefineShortCut("Refresh all", XK_F5, S);
    ZwAttachShortCut("Save", save, true);
    ZwAttachShortCut("Refresh", refreshItem, true);
    ZwAttachShortCut("Refresh all", toggleItem, true);
    // The field kind given here decides which keys are withdrawn on focus: the text field takes F5
    // away, the integer field does not.
    ZwWatchTextField(text, ZwTextFieldText);
    ZwWatchTextField(number, ZwTextFieldInt);

    press(refresh, "F5");
    EXPECT_EQ(activations, std::vector<std::string>({"refreshItem"}));

    vgui::click(text);  // the field takes the focus
    ASSERT_TRUE(vgui::waitUntil([&] { return acceleratorText(refreshItem).empty(); }));
    EXPECT_EQ(acceleratorText(toggleItem), "");
    EXPECT_EQ(acceleratorText(save), "Ctrl+S");
    press(text, "F5");
    press(text, "F5", {"Shift_L"});
    press(text, "s", {"Control_L"});
    // Of the three presses just one adds a name: F5 and Shift+F5 are withdrawn, Ctrl+S still
    // fires.
    EXPECT_EQ(activations, std::vector<std::string>({"refreshItem", "save"}));

    // An integer field leaves F5 alone.
    vgui::click(number);
    ASSERT_TRUE(vgui::waitUntil([&] { return acceleratorText(refreshItem) == "F5"; }));
    press(number, "F5");
    EXPECT_EQ(activations.back(), "refreshItem");
    EXPECT_EQ(acceleratorText(toggleItem), "Shift+F5");

    // Back in the text field, then the focus leaves for the button.
    vgui::click(text);
    ASSERT_TRUE(vgui::waitUntil([&] { return acceleratorText(refreshItem).empty(); }));
    // Moves the focus by Motif traversal, so losing it without a mouse click is covered too.
    XmProcessTraversal(refresh, XmTRAVERSE_CURRENT);
    ASSERT_TRUE(vgui::waitUntil([&] { return acceleratorText(refreshItem) == "F5"; }));
    size_t before = activations.size();
    // The pointer is over the text field while the button has the focus. F5 fires, so the
    // withdrawal follows the focus and not the pointer.
    press(text, "F5");
    EXPECT_EQ(activations.size(), before + 1);
    EXPECT_EQ(activations.back(), "refreshItem");

    // A read-only field withdraws nothing.
    ZwSetTextEditable(text, 0);
    vgui::click(text);
    // The expected text is the one already shown, so there is no change to wait for; processing
    // the events gives a wrong withdrawal the chance to appear.
    vgui::processEvents();
    EXPECT_EQ(acceleratorText(refreshItem), "F5");
}

TEST_F(ZwShortCutsGuiTest, DestroyingTheFocusedFieldGivesTheKeysBack) {
    build();
    ZwDefineShortCut("Refresh", XK_F5, 0);
    ZwAttachShortCut("Refresh", refreshItem, true);
    ZwWatchTextField(text, ZwTextFieldText);
    vgui::click(text);
    ASSERT_TRUE(vgui::waitUntil([&] { return acceleratorText(refreshItem).empty(); }));
    // The withdrawal removes the grab itself and not just the text, so the field receives the key.
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 0);
    // The focus is not moved away first, so the destruction itself has to lift the withdrawal.
    // Otherwise F5 would stay off with no field left to give it back.
    XtDestroyWidget(text);
    vgui::processEvents();
    EXPECT_EQ(acceleratorText(refreshItem), "F5");
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 1);
}

TEST_F(ZwShortCutsGuiTest, UninstallThenInstallRestoresEveryGrabAndText) {
    build();
    ZwDefineShortCut("Save", XK_s, C);
    ZwDefineShortCut("Refresh", XK_F5, 0);
    ZwDefineShortCut("Toggle", XK_KP_Add, 0);
    ZwAttachShortCut("Save", save, true);
    ZwAttachShortCut("Refresh", refreshItem, true);
    ZwAttachShortCut("Toggle", toggleItem, false);  // shows the key, grabs nothing
    // Three widgets are attached, but the toggle asked for no grab.
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 2);
    EXPECT_EQ(acceleratorText(toggleItem), "Keypad +");

    // The records and their widgets survive this call, which is why the install below can restore
    // everything without attaching again.
    ZwUninstallShortCuts();
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 0);
    EXPECT_EQ(acceleratorText(save), "");
    EXPECT_EQ(acceleratorText(toggleItem), "");
    press(refresh, "F5");
    EXPECT_TRUE(activations.empty());

    ZwInstallShortCuts();
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 2);
    EXPECT_EQ(acceleratorText(save), "Ctrl+S");
    EXPECT_EQ(acceleratorText(refreshItem), "F5");
    EXPECT_EQ(acceleratorText(toggleItem), "Keypad +");
    press(refresh, "F5");
    EXPECT_EQ(activations, std::vector<std::string>({"refreshItem"}));

    // A changed key shows after the next install only.
    ZwSetShortCutKey("Refresh", XK_F6, 0);
    // Setting a key changes the record; the widget keeps its old text until an install runs.
    EXPECT_EQ(acceleratorText(refreshItem), "F5");
    // F6 has no modifiers, so installing the plain shortcuts is enough to bring it to the widget.
    ZwInstallPlainShortCuts();
    EXPECT_EQ(acceleratorText(refreshItem), "F6");
    press(refresh, "F6");
    EXPECT_EQ(activations.size(), 2u);
}

TEST_F(ZwShortCutsGuiTest, ADestroyedWidgetLeavesEveryRecord) {
    build();
    ZwDefineShortCut("Refresh", XK_F5, 0);
    ZwDefineShortCut("Reload", XK_F6, 0);
    ZwAttachShortCut("Refresh", refresh, true);
    // The same widget sits in two records, once with a grab and once without, so its destruction
    // has to clean both.
    ZwAttachShortCut("Reload", refresh, false);
    ZwAttachShortCut("Reload", toggle, true);
    XtDestroyWidget(refresh);
    vgui::processEvents();
    ZtStr name;
    EXPECT_FALSE(ZwShortCutOfWidget(refresh, &name));
    EXPECT_EQ(ZwShortCutRecords().items[0].widgets.count, 0);
    ASSERT_EQ(ZwShortCutRecords().items[1].widgets.count, 1);
    EXPECT_EQ(ZwShortCutRecords().items[1].widgets.items[0], toggle);
    // widgets and useAccelerator run in parallel. Were the entry removed from just one of them,
    // the toggle at index 0 would end up with the false that belonged to refresh.
    EXPECT_EQ(ZwShortCutRecords().items[1].useAccelerator.items[0], true);
    // The F5 grab went with refresh; the F6 grab of the toggle remains.
    EXPECT_EQ(ZwAcceleratorGrabCount(shell), 1);
}

TEST_F(ZwShortCutsGuiTest, ActivateRunsTheFirstShownAndSensitiveWidget) {
    build();
    // The record has no key: activation by name goes through the attached widgets alone.
    ZwAddShortCut("Go");
    ZwAttachShortCut("Go", refresh, false);
    ZwAttachShortCut("Go", toggle, false);
    // refresh was attached first but is now insensitive, so the search must pass on to the toggle.
    XtSetSensitive(refresh, False);
    EXPECT_TRUE(ZwActivateShortCut("Go"));
    EXPECT_EQ(activations, std::vector<std::string>({"toggle"}));
    // The toggle really changes state, so more happens than a call of its callback.
    EXPECT_TRUE(XmToggleButtonGetState(toggle));
    XtUnmanageChild(toggle);
    // One widget is insensitive and the other unmanaged, so there is nothing to activate and the
    // call reports false.
    EXPECT_FALSE(ZwActivateShortCut("Go"));
    XtSetSensitive(refresh, True);
    EXPECT_TRUE(ZwActivateShortCut("Go"));
    EXPECT_EQ(activations, std::vector<std::string>({"toggle", "refresh"}));
    EXPECT_FALSE(ZwActivateShortCut("Missing"));
    EXPECT_EQ(std::string(ZwWidgetNameChain(refresh).chars()), "shortCutShell->form->refresh");
}

}  // namespace
