// Widget lookup, resources, labels, creation, menus, cursors, window
// protocols, forced redraws, wheel scrolling and the looks of option menus
// and scrolled windows, on real widgets.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwMenus.h"
#include "widgets/ZwResources.h"
#include "widgets/ZwWheelScroll.h"
#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwWindows.h"

#include <X11/cursorfont.h>
#include <Xm/CascadeBG.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/SeparatoG.h>

#include <string>

namespace {

// Shared fixture of the tests below. A test calls makeForm for a shell and a managed form, builds
// its widgets under that form, runs the function under test, and reads the outcome back from the
// real widgets through Xt resources, widget names or captured pixels. Tests that need a window, a
// click or pixels call vgui::show on the shell first, since a widget has no window before it is
// realized.
class ZwWidgetUtilsGuiTest : public vgui::GuiTest {
protected:
    // Stores both widgets in the members as well as returning the form, so a test can ignore the
    // result. The form is managed here, but widgets that a test creates with the XmCreate
    // functions stay unmanaged until it manages them. The const_cast is there because those
    // functions take a non-const char*.
    Widget makeForm(const char* shellName = "utilShell") {
        shell = makeShell(shellName, "Utilities");
        form = XmCreateForm(shell, const_cast<char*>("utilForm"), nullptr, 0);
        XtManageChild(form);
        return form;
    }

    // Null until makeForm has run; a second call would replace both.
    Widget shell = nullptr, form = nullptr;
};

TEST_F(ZwWidgetUtilsGuiTest, LookupFindsAtAnyDepthOrAborts) {
    makeForm();
    // Neither this form nor the label in it is ever managed, so the lookups below show that the
    // search goes by the widget tree and not by what is displayed.
    Widget inner = XmCreateForm(form, const_cast<char*>("inner"), nullptr, 0);
    Widget label = XmCreateLabel(inner, const_cast<char*>("deepLabel"), nullptr, 0);
    EXPECT_EQ(ZwWidgetByName(shell, "deepLabel"), label);
    EXPECT_EQ(ZwWidgetByName(form, "inner"), inner);
    EXPECT_TRUE(ZwHasWidget(shell, "deepLabel"));
    EXPECT_FALSE(ZwHasWidget(shell, "nothing"));
    // The pattern is cut at 80 characters: a longer name is looked up by
    // its first 79.
    std::string longName(79, 'n');
    XmCreateLabel(inner, const_cast<char*>(longName.c_str()), nullptr, 0);
    EXPECT_TRUE(ZwHasWidget(shell, (longName + "tail that is not looked at").c_str()));

    // The failing lookup aborts its process, so it runs in a child session where the signal and
    // the output can be inspected. The child makes its own shell instead of using the fixture's.
    // Its return value of 0 is reached only if the lookup comes back, and then the SIGABRT check
    // fails.
    vgui::ChildResult r = vgui::runInChildSession([] {
        Widget s = XtVaAppCreateShell("childShell", ZwApplicationClass, applicationShellWidgetClass,
                                      vgui::display(), nullptr);
        ZwWidgetByName(s, "missingWidget");
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_EQ(r.output, "ZwWidgetByName(): unable to locate widget with name = 'missingWidget'\n");
}

TEST_F(ZwWidgetUtilsGuiTest, LabelsAndTitlesAreSetFromText) {
    makeForm();
    Widget label = XmCreateLabel(form, const_cast<char*>("label"), nullptr, 0);
    // A case pairs one call with the text that the label must show right after it.
    struct Case {
        std::function<void()> set;
        const char* shown;
    };
    // The cases share one label and run in order, each overwriting the text before it. The double
    // nearest to 1e30 is 1000000000000000019884624838656, so "%f" gives 31 digits before the point
    // and the first 20 of them are kept. The smallest int is written as a subtraction because
    // 2147483648 does not fit an int; its 11 characters stay within the limit.
    const Case cases[] = {
        {[&] { ZwSetLabel(label, "Body map"); }, "Body map"},
        {[&] { ZwSetLabelInt(label, -42); }, "-42"},
        {[&] { ZwSetLabelFloat(label, "%.2f", 3.14159); }, "3.14"},
        // At most 20 characters: a huge value is cut, never overflows.
        {[&] { ZwSetLabelFloat(label, "%f", 1e30); }, "10000000000000000198"},
        {[&] { ZwSetLabelInt(label, -2147483647 - 1); }, "-2147483648"},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(vgui::labelText(label), c.shown);
    }
    // XmCreateFormDialog returns the form and makes a dialog shell as its parent. The title
    // belongs to that shell, hence the XtParent in the check.
    Widget dialog = XmCreateFormDialog(shell, const_cast<char*>("titled"), nullptr, 0);
    ZwSetDialogTitle(dialog, "Axes Size");
    EXPECT_EQ(vgui::shellTitle(XtParent(dialog)), "Axes Size");

    // Each text is compared before the next ZwXmStringText call, so the checks do not depend on
    // how long a returned text stays valid. The strings themselves are released by the caller.
    XmString a = ZwCreateXmString("first");
    XmString b = ZwCreateXmString("second");
    EXPECT_STREQ(ZwXmStringText(a), "first");
    EXPECT_STREQ(ZwXmStringText(b), "second");
    EXPECT_EQ(ZwXmStringText(nullptr), nullptr);
    ZwFreeXmString(a);
    ZwFreeXmString(b);
}

TEST_F(ZwWidgetUtilsGuiTest, ResourcesAndSizes) {
    makeForm();
    // With XmNrecomputeSize off, the label does not resize itself to fit its text, which could
    // otherwise undo the sizes set below.
    Widget label = ZwVaCreateManagedWidget(XmCreateLabel, form, "sized", XmNrecomputeSize, False, nullptr);
    ZwSetValues(label, XmNwidth, 123, XmNheight, 45, nullptr);
    Dimension w = 0, h = 0;
    ZwGetSize(label, &w, &h);
    EXPECT_EQ(w, 123);
    EXPECT_EQ(h, 45);
    ZwSetResource(label, XmNwidth, 77);
    // Cleared so that the 77 can come only from the next call, which also shows that a null
    // pointer is accepted for a dimension the caller does not want.
    w = 0;
    ZwGetSize(label, &w, nullptr);
    EXPECT_EQ(w, 77);
    // The type must be Dimension: Xt writes a value of the resource's own size to this address,
    // and a wider variable would be filled only in part.
    Dimension got = 0;
    ZwGetResource(label, XmNheight, &got);
    EXPECT_EQ(got, 45);
}

TEST_F(ZwWidgetUtilsGuiTest, CreationFunctionsManageOnlyWhenAsked) {
    makeForm();
    Arg args[1];
    XtSetArg(args[0], XmNwidth, 50);
    Widget a = ZwCreateWidget(XmCreatePushButton, form, "a", args, 1);
    Widget b = ZwCreateManagedWidget(XmCreatePushButton, form, "b", args, 1);
    Widget c = ZwVaCreateWidget(XmCreatePushButton, form, "c", XmNwidth, 60, nullptr);
    Widget d = ZwVaCreateManagedWidget(XmCreatePushButton, form, "d", XmNwidth, 70, nullptr);
    Widget e = ZwCreateManagedPlainWidget(form, "e", XmCreatePushButton);
    EXPECT_FALSE(XtIsManaged(a));
    EXPECT_TRUE(XtIsManaged(b));
    EXPECT_FALSE(XtIsManaged(c));
    EXPECT_TRUE(XtIsManaged(d));
    EXPECT_TRUE(XtIsManaged(e));
    Dimension width = 0;
    XtVaGetValues(d, XmNwidth, &width, nullptr);
    EXPECT_EQ(width, 70);
    EXPECT_STREQ(XtName(c), "c");
    // Xt destroys widgets in two phases and may put off the second, so pending events are
    // processed before the name is looked up again.
    ZwDestroyWidget(a);
    vgui::processEvents();
    EXPECT_FALSE(ZwHasWidget(form, "a"));
}

TEST_F(ZwWidgetUtilsGuiTest, MenusAreBuiltWithNamesMnemonicsAndCallbacks) {
    // Set before any menu is built, because the item "open" is expected to have this thickness as
    // soon as it has been added.
    ZwSetShadowThickness(1);
    makeForm();
    Widget bar = XmCreateMenuBar(form, const_cast<char*>("menuBar"), nullptr, 0);
    XtManageChild(bar);
    // The result is the pulldown pane, not the button in the bar. Both names come from the one
    // given: "file" yields "file_pulldown" and "file_cascade".
    Widget file = ZwAddPulldownMenu(bar, "file", "File", 'F');
    Widget help = ZwAddHelpMenu(bar, "help", "Help", 0x100);   // a low byte of 0: no mnemonic
    EXPECT_STREQ(XtName(file), "file_pulldown");
    // 0x100 | 'E' is 0x145; its low byte 0x45 is 'E', and that is the mnemonic expected below.
    ZwAddPulldownMenu(bar, "edit", "Edit", 0x100 | 'E');
    Widget fileCascade = vgui::find(shell, "file_cascade");
    Widget helpCascade = vgui::find(shell, "help_cascade");
    ASSERT_TRUE(fileCascade && helpCascade);
    EXPECT_TRUE(XmIsCascadeButtonGadget(fileCascade));
    EXPECT_EQ(vgui::labelText(fileCascade), "File");
    Widget sub = nullptr, helpWidget = nullptr;
    // Xt writes a whole KeySym through each address, so a char or an int would not do here.
    KeySym fileMnemonic = 0, editMnemonic = 0;
    XtVaGetValues(fileCascade, XmNsubMenuId, &sub, XmNmnemonic, &fileMnemonic, nullptr);
    XtVaGetValues(vgui::find(shell, "edit_cascade"), XmNmnemonic, &editMnemonic, nullptr);
    XtVaGetValues(bar, XmNmenuHelpWidget, &helpWidget, nullptr);
    EXPECT_EQ(sub, file);
    EXPECT_EQ(fileMnemonic, static_cast<KeySym>('F'));
    EXPECT_EQ(editMnemonic, static_cast<KeySym>('E')) << "the low byte";
    EXPECT_EQ(helpWidget, helpCascade);
    EXPECT_STREQ(XtName(help), "help_pulldown");

    std::vector<std::string> chosen;
    // The lambda captures nothing, as it has to convert to a plain XtCallbackProc; the vector
    // reaches it as client data instead.
    XtCallbackProc record = [](Widget w, XtPointer list, XtPointer) {
        static_cast<std::vector<std::string>*>(list)->push_back(XtName(w));
    };
    Widget open = ZwAddMenuItem(file, "open", "Open DOF...", record, &chosen, 'O', XmCreatePushButtonGadget,
                                XmNactivateCallback);
    ZwAddMenuItem(file, "exit", "Exit", record, &chosen, 0, XmCreatePushButton, XmNactivateCallback);
    EXPECT_TRUE(XtIsManaged(open));
    EXPECT_TRUE(XtIsSensitive(open));
    Dimension shadow = 0;
    XtVaGetValues(open, XmNshadowThickness, &shadow, nullptr);
    EXPECT_EQ(shadow, 1);

    ASSERT_TRUE(vgui::show(shell));
    // The click posts the pulldown. Its items can be clicked only once the pane is viewable, hence
    // the wait. Finding exactly "exit" in the list afterwards shows that the callback of "open"
    // did not run.
    vgui::click(fileCascade);
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(file); }));
    vgui::reviewShot("ZwMenus-file", nullptr);
    vgui::click(vgui::find(shell, "exit"));
    EXPECT_TRUE(vgui::waitUntil([&] { return chosen.size() == 1; }));
    EXPECT_EQ(chosen, std::vector<std::string>({"exit"}));
}

TEST_F(ZwWidgetUtilsGuiTest, CursorsAreMadeOncePerShape) {
    makeForm();
    ASSERT_TRUE(vgui::show(shell));
    ZwSetCursor(form, XC_watch);   // loads the cursor font, once
    // Resource ids are handed out in sequence: a shape seen before makes
    // no new resource.
    Display* dpy = vgui::display();
    // XAllocID takes an id itself, so two calls with nothing allocated between them differ by
    // exactly 1. Loading the cursor font beforehand keeps its id out of the first difference.
    XID before = XAllocID(dpy);
    ZwSetCursor(form, XC_pirate);
    XID middle = XAllocID(dpy);
    ZwSetCursor(form, XC_pirate);
    // Another widget with the same shape: the cursor is shared by shape, not kept per widget.
    ZwSetCursor(shell, XC_pirate);
    XID after = XAllocID(dpy);
    EXPECT_GT(middle - before, 1u) << "the first use makes the cursor";
    EXPECT_EQ(after - middle, 1u) << "later uses take it from the cache";
    ZwResetCursor(form);
    ZwSetBlankCursor(form);
    ZwResetCursor(form);
}

TEST_F(ZwWidgetUtilsGuiTest, WindowManagerCloseReachesTheProtocolCallback) {
    makeForm();
    int closes = 0;
    ZwAddDeleteWindowCallback(shell, [](Widget, XtPointer n, XtPointer) { ++*static_cast<int*>(n); }, &closes);
    ASSERT_TRUE(vgui::show(shell));
    EXPECT_EQ(ZwFrameWindow(form), XtWindow(shell)) << "without a window manager the shell is the frame";
    // The message arrives as an event, so the callback runs while waitUntil processes events and
    // not inside this call.
    vgui::sendDeleteWindow(shell);
    EXPECT_TRUE(vgui::waitUntil([&] { return closes == 1; }));
}

TEST_F(ZwWidgetUtilsGuiTest, ForcedExposeAndSensitivityRedrawAtOnce) {
    makeForm();
    ZwArgList args;
    args.attachFormOffset("LRTB", 10);
    args.add(XmNlabelString, args.addXmString("Redraw me"));
    Widget label = XmCreateLabel(form, const_cast<char*>("redrawLabel"), args.args(), args.count());
    XtManageChild(label);
    ASSERT_TRUE(vgui::show(shell));
    // The reference picture: its size and its number of black pixels are what the later captures
    // are compared with.
    const vgui::Image drawn = vgui::capture(label);
    ASSERT_FALSE(drawn.empty());

    // Paint the window white behind the toolkit's back; only a redraw
    // brings the black text back.
    Display* dpy = vgui::display();
    const uint32_t text = 0x000000, white = 0xffffff;
    ASSERT_GT(drawn.count(text), 0);
    // Fills more than the whole window, which clips the rest, and syncs so that the server has
    // drawn before the capture. Drawing causes no Expose event, so the toolkit does not learn of
    // it. Returns whether every pixel is now white, without which the checks that follow would
    // prove nothing.
    auto whiten = [&] {
        XSetForeground(dpy, DefaultGC(dpy, DefaultScreen(dpy)), WhitePixel(dpy, DefaultScreen(dpy)));
        XFillRectangle(dpy, XtWindow(label), DefaultGC(dpy, DefaultScreen(dpy)), 0, 0, 1000, 1000);
        XSync(dpy, False);
        return vgui::capture(label).count(white) == drawn.width * drawn.height;
    };
    ASSERT_TRUE(whiten());
    ZwForceExpose(label);
    EXPECT_EQ(vgui::capture(label).count(text), drawn.count(text)) << "redrawn without any event processed";

    ASSERT_TRUE(whiten());
    ZwSetSensitive(label, true);   // already sensitive: nothing is drawn
    EXPECT_EQ(vgui::capture(label).count(white), drawn.width * drawn.height);
    // An insensitive label may look different from the first picture, so the check below asks only
    // that some pixels are no longer white.
    ZwSetSensitive(label, false);
    EXPECT_FALSE(XtIsSensitive(label));
    EXPECT_LT(vgui::capture(label).count(white), drawn.width * drawn.height) << "the insensitive label is drawn at once";
    vgui::processEvents();
}

TEST_F(ZwWidgetUtilsGuiTest, WheelPagesTheScrollBar) {
    makeForm();
    ZwArgList areaArgs;
    areaArgs.attachForm("LTB");
    areaArgs.add(XmNwidth, 100);
    areaArgs.add(XmNheight, 100);
    Widget area = XmCreateForm(form, const_cast<char*>("wheelArea"), areaArgs.args(), areaArgs.count());
    XtManageChild(area);
    ZwArgList barArgs;
    barArgs.attachForm("RTB");
    barArgs.attachWidget("L", area);
    barArgs.add(XmNminimum, 0);
    barArgs.add(XmNmaximum, 100);
    barArgs.add(XmNsliderSize, 10);
    barArgs.add(XmNvalue, 3);
    Widget bar = XmCreateScrollBar(form, const_cast<char*>("bar"), barArgs.args(), barArgs.count());
    XtManageChild(bar);
    struct Moves {
        Widget bar;
        std::vector<int> values;
    } moves{bar, {}};
    // The callback receives the new value and writes it to the bar itself, so the next click
    // starts from there. The address of moves is kept as its data, so moves must outlive the
    // clicks.
    ZwWheelScroll* wheel = ZwAddWheelScroll(area, bar, [](int value, void* data) {
        auto* m = static_cast<Moves*>(data);
        m->values.push_back(value);
        XtVaSetValues(m->bar, XmNvalue, value, nullptr);
    }, &moves);
    ASSERT_TRUE(vgui::show(shell));

    // X reports wheel turns as clicks of button 4 for up and button 5 for down.
    vgui::click(area, 4);
    EXPECT_EQ(moves.values, std::vector<int>({1}));
    // A scroll bar's highest value is its maximum less the slider size, here 100 - 10 = 90. From
    // 88 the first click down reaches 90 and the second has nowhere to go. Button 1 is not part of
    // the wheel and adds no call either.
    XtVaSetValues(bar, XmNvalue, 88, nullptr);
    vgui::click(area, 5);
    vgui::click(area, 5);   // already at the end: no call
    vgui::click(area, 1);
    EXPECT_EQ(moves.values, std::vector<int>({1, 90}));
    XtUnmanageChild(bar);
    vgui::click(area, 4);
    EXPECT_EQ(moves.values.size(), 2u) << "an unmanaged bar is not scrolled";
    XtManageChild(bar);

    // The area goes first; the owner still removes the record.
    XtDestroyWidget(area);
    vgui::processEvents();
    // The widget is already gone by now, so removing the record must not rely on it.
    ZwRemoveWheelScroll(wheel);
}

TEST_F(ZwWidgetUtilsGuiTest, OptionMenusAndScrolledWindowsTakeTheLook) {
    // The settings are made before the widgets, and the two look functions are expected to bring
    // them to widgets that already exist.
    ZwSetShadowThickness(1);
    ZwSetHighlightThickness(1);
    ZwSetCompactLists(1);
    makeForm();
    Widget pulldown = XmCreatePulldownMenu(form, const_cast<char*>("choices"), nullptr, 0);
    Widget one = XmCreatePushButtonGadget(pulldown, const_cast<char*>("button_0"), nullptr, 0);
    Widget separator = XmCreateSeparatorGadget(pulldown, const_cast<char*>("sep"), nullptr, 0);
    XtManageChild(one);
    XtManageChild(separator);
    // Read before the look is applied, as the value that the separator must still have afterwards.
    Dimension separatorShadow = 0;
    XtVaGetValues(separator, XmNshadowThickness, &separatorShadow, nullptr);
    Arg args[1];
    XtSetArg(args[0], XmNsubMenuId, pulldown);
    Widget option = XmCreateOptionMenu(form, const_cast<char*>("option"), args, 1);
    XtManageChild(option);
    ZwApplyOptionMenuLook(option);
    Dimension shadow = 0, highlight = 0;
    // "OptionButton" is the name Motif itself gives to the button inside an option menu.
    XtVaGetValues(ZwWidgetByName(option, "OptionButton"), XmNshadowThickness, &shadow, XmNhighlightThickness,
                  &highlight, nullptr);
    EXPECT_EQ(shadow, 1);
    EXPECT_EQ(highlight, 1);
    XtVaGetValues(pulldown, XmNshadowThickness, &shadow, nullptr);
    EXPECT_EQ(shadow, 1);
    XtVaGetValues(one, XmNshadowThickness, &shadow, nullptr);
    EXPECT_EQ(shadow, 1);
    XtVaGetValues(separator, XmNshadowThickness, &shadow, nullptr);
    EXPECT_EQ(shadow, separatorShadow) << "separators keep theirs";

    Arg listArgs[1];
    // The static policy keeps the vertical scroll bar present although the list is empty; without
    // it there might be no bar to check.
    XtSetArg(listArgs[0], XmNscrollBarDisplayPolicy, XmSTATIC);
    Widget list = XmCreateScrolledList(form, const_cast<char*>("list"), listArgs, 1);
    XtManageChild(list);
    // XmCreateScrolledList returns the list; the scrolled window that takes the look is its
    // parent.
    Widget sw = XtParent(list);
    ZwApplyScrolledWindowLook(sw);
    Dimension spacing = 0, width = 0;
    Widget vertical = nullptr;
    XtVaGetValues(sw, XmNshadowThickness, &shadow, XmNspacing, &spacing, XmNverticalScrollBar, &vertical, nullptr);
    EXPECT_EQ(shadow, 1);
    EXPECT_EQ(spacing, 1);
    ASSERT_NE(vertical, nullptr);
    XtVaGetValues(vertical, XmNwidth, &width, XmNhighlightThickness, &highlight, nullptr);
    EXPECT_EQ(width, 15);
    EXPECT_EQ(highlight, 1);
}

}  // namespace
