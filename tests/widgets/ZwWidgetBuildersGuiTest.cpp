// Widget builders and the small helpers on real widgets.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwWidgetBuilders.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <string>
#include <vector>

namespace {

// Runs the widget builders and helpers on real Motif widgets and reads back what they leave
// behind: names, managed state, resources, geometry and reactions to input. A test calls makeForm
// first, because shell and form are null until then, and hangs its own widgets below the form.
// Resource values can be read without a window, but tests that depend on placement, mapping or
// input call vgui::show before they look. Where the effect passes through the X server, they
// process events or wait for a condition before checking.
class ZwWidgetBuildersGuiTest : public vgui::GuiTest {
protected:
    // Manages the form but leaves showing the shell to the test, which can still add children and
    // set sizes before the first layout on screen.
    Widget makeForm() {
        shell = makeShell("builderShell", "Builders");
        form = XmCreateForm(shell, const_cast<char*>("dialogForm"), nullptr, 0);
        XtManageChild(form);
        return form;
    }

    // Reads constraint resources that an XmForm gives its children, so w must be a child of a
    // form. For another parent Xt would leave both values untouched, and the result would be null.
    static Widget attachedLeft(Widget w, int* offset) {
        Widget left = nullptr;
        XtVaGetValues(w, XmNleftWidget, &left, XmNleftOffset, offset, nullptr);
        return left;
    }

    Widget shell = nullptr, form = nullptr;
};

TEST_F(ZwWidgetBuildersGuiTest, LabelledTextFieldIsAFormOfLabelAndField) {
    // Set before the field is created, and to two different values, so the checks below can tell
    // the shadow from the highlight.
    ZwSetShadowThickness(1);
    ZwSetHighlightThickness(3);
    makeForm();
    ZwArgList formArgs;
    formArgs.attachFormOffset("LRT", 10);
    Widget text = nullptr, label = nullptr;
    Widget row = ZwCreateLabeledTextField(form, "value", formArgs, "Value:", 12, &text, &label);
    EXPECT_STREQ(XtName(row), "valueForm");
    EXPECT_STREQ(XtName(label), "valueLabel");
    EXPECT_STREQ(XtName(text), "valueTextField");
    // The row comes back unmanaged with its children already managed, so one XtManageChild on the
    // row brings up all of it.
    EXPECT_FALSE(XtIsManaged(row));
    EXPECT_TRUE(XtIsManaged(label));
    EXPECT_TRUE(XtIsManaged(text));
    EXPECT_EQ(vgui::labelText(label), "Value:");
    unsigned char alignment = 0;
    XtVaGetValues(label, XmNalignment, &alignment, nullptr);
    EXPECT_EQ(alignment, XmALIGNMENT_BEGINNING);
    int offset = 0;
    EXPECT_EQ(attachedLeft(text, &offset), label);
    EXPECT_EQ(offset, 5);
    short columns = 0;
    Dimension shadow = 0, highlight = 0;
    XtVaGetValues(text, XmNcolumns, &columns, XmNshadowThickness, &shadow, XmNhighlightThickness, &highlight, nullptr);
    EXPECT_EQ(columns, 12);
    EXPECT_EQ(shadow, 1);
    EXPECT_EQ(highlight, 3);
    EXPECT_TRUE(XmTextFieldGetEditable(text));
    XtManageChild(row);

    // A left offset among the field's arguments replaces the 5; the label's
    // arguments go to the label.
    ZwArgList fieldArgs, labelArgs;
    fieldArgs.add(XmNleftOffset, 12);
    fieldArgs.add(XmNvalue, "start");
    labelArgs.add(XmNmarginWidth, 7);
    ZwArgList below;
    below.attachFormOffset("LR", 10);
    // A form attachment names a sibling, so the first row must already exist in the same form.
    below.attachWidgetOffset("T", row, 10);
    Widget text2 = nullptr, label2 = nullptr;
    Widget row2 = ZwCreateLabeledTextField(form, "other", below, "Other value:", 8, &text2, &label2, &fieldArgs,
                                           &labelArgs);
    XtManageChild(row2);
    EXPECT_EQ(attachedLeft(text2, &offset), label2);
    EXPECT_EQ(offset, 12);
    // The value shows that the whole field list reaches the field, not just the left offset.
    EXPECT_EQ(vgui::fieldText(text2), "start");
    Dimension margin = 0;
    XtVaGetValues(label2, XmNmarginWidth, &margin, nullptr);
    EXPECT_EQ(margin, 7);

    ASSERT_TRUE(vgui::show(shell));
    // Strictly greater, because the offset of 5 leaves a gap between label and field.
    EXPECT_GT(vgui::rootRect(text).x, vgui::rootRect(label).x + vgui::rootRect(label).width);
    vgui::typeInto(text, "42");
    EXPECT_EQ(vgui::fieldText(text), "42");
    vgui::reviewShot("ZwWidgetBuilders-labelled-fields", shell);
}

TEST_F(ZwWidgetBuildersGuiTest, ButtonTextFieldIsAFormOfButtonAndField) {
    makeForm();
    ZwArgList formArgs;
    formArgs.attachForm("LRTB");
    Widget text = nullptr, button = nullptr;
    Widget row = ZwCreateButtonTextField(form, "path", formArgs, "Browse...", 30, &text, &button);
    EXPECT_STREQ(XtName(row), "pathForm");
    EXPECT_STREQ(XtName(button), "pathBtn");
    EXPECT_STREQ(XtName(text), "pathTextField");
    EXPECT_EQ(vgui::labelText(button), "Browse...");
    int offset = 0;
    EXPECT_EQ(attachedLeft(text, &offset), button);
    EXPECT_EQ(offset, 5);
    short columns = 0;
    XtVaGetValues(text, XmNcolumns, &columns, nullptr);
    EXPECT_EQ(columns, 30);
}

TEST_F(ZwWidgetBuildersGuiTest, ArgListCreatorsLeaveTheCallersListAlone) {
    makeForm();
    ZwArgList args;
    args.add(XmNwidth, 90);
    // Keeps a label from resizing itself to fit its text.
    args.add(XmNrecomputeSize, False);
    Widget a = ZwCreateFromArgList(XmCreateLabel, form, "a", args);
    Widget b = ZwCreateManagedFromArgList(XmCreateLabel, form, "b", args);
    // The null ends the variadic pairs. If they were appended to args itself, this call and the
    // next would leave 4 entries instead of 2.
    Widget c = ZwVaCreateFromArgList(XmCreateLabel, form, "c", args, XmNheight, 33, nullptr);
    Widget d = ZwVaCreateManagedFromArgList(XmCreateLabel, form, "d", args, XmNheight, 44, nullptr);
    Widget e = ZwCreateNoArgs(XmCreateLabel, form, "e");
    Widget f = ZwCreateManagedNoArgs(XmCreateLabel, form, "f");
    EXPECT_EQ(args.count(), 2) << "the variadic pairs go to a copy";
    EXPECT_FALSE(XtIsManaged(a));
    EXPECT_TRUE(XtIsManaged(b));
    EXPECT_FALSE(XtIsManaged(c));
    EXPECT_TRUE(XtIsManaged(d));
    EXPECT_FALSE(XtIsManaged(e));
    EXPECT_TRUE(XtIsManaged(f));
    Dimension w = 0, h = 0;
    // The width comes from the shared list and the height from the variadic pair, so this one
    // widget shows that both are applied.
    XtVaGetValues(d, XmNwidth, &w, XmNheight, &h, nullptr);
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 44);
    XtVaGetValues(c, XmNheight, &h, nullptr);
    EXPECT_EQ(h, 33);
}

TEST_F(ZwWidgetBuildersGuiTest, HiddenWidgetKeepsItsPlace) {
    makeForm();
    ZwArgList leftArgs;
    leftArgs.attachForm("LTB");
    Widget left = ZwCreateManagedFromArgList(XmCreatePushButton, form, "leftButton", leftArgs);
    ZwArgList rightArgs;
    rightArgs.attachForm("RTB");
    // Ties the right button's left edge to the left button, so a change in the left one's layout
    // could move it.
    rightArgs.attachWidgetOffset("L", left, 5);
    Widget right = ZwCreateManagedFromArgList(XmCreatePushButton, form, "rightButton", rightArgs);
    ASSERT_TRUE(vgui::show(shell));
    // Taken after the shell is shown, when the form has laid out its children.
    vgui::Rect before = vgui::rootRect(right);
    ZwSetMappedAndSensitive(left, false);
    vgui::processEvents();
    EXPECT_FALSE(vgui::isViewable(left));
    EXPECT_FALSE(XtIsSensitive(left));
    // Being managed is what keeps its space: the form still counts an unmapped child in its
    // layout.
    EXPECT_TRUE(XtIsManaged(left));
    EXPECT_EQ(vgui::rootRect(right).x, before.x) << "the neighbour does not move";
    ZwSetMappedAndSensitive(left, true);
    vgui::processEvents();
    EXPECT_TRUE(vgui::isViewable(left));
    EXPECT_TRUE(XtIsSensitive(left));
}

TEST_F(ZwWidgetBuildersGuiTest, ClickedToggleEndsUpOnWithItsCallbacks) {
    makeForm();
    Widget toggle = XmCreateToggleButton(form, const_cast<char*>("toggle"), nullptr, 0);
    XtManageChild(toggle);
    std::vector<int> reports;
    // A lambda without captures converts to the function pointer Xt expects, so the vector travels
    // as client data.
    XtAddCallback(toggle, XmNvalueChangedCallback, [](Widget, XtPointer r, XtPointer data) {
        static_cast<std::vector<int>*>(r)->push_back(static_cast<XmToggleButtonCallbackStruct*>(data)->set);
    }, &reports);
    ASSERT_TRUE(vgui::show(shell));
    ZwClickToggle(toggle);
    EXPECT_TRUE(XmToggleButtonGetState(toggle));
    EXPECT_EQ(reports, std::vector<int>({1}));
    // Clicking one that is on turns it off, then on again.
    ZwClickToggle(toggle);
    EXPECT_TRUE(XmToggleButtonGetState(toggle));
    // The second call adds 0 and 1 to the earlier 1: both clicks run the callbacks.
    EXPECT_EQ(reports, std::vector<int>({1, 0, 1}));
}

TEST_F(ZwWidgetBuildersGuiTest, OptionMenuIndexComesFromButtonNames) {
    makeForm();
    Widget pulldown = XmCreatePulldownMenu(form, const_cast<char*>("modes"), nullptr, 0);
    Arg args[1];
    XtSetArg(args[0], XmNsubMenuId, pulldown);
    Widget option = XmCreateOptionMenu(form, const_cast<char*>("modeMenu"), args, 1);
    EXPECT_EQ(ZwOptionMenuIndex(option), -1) << "no current button yet";
    for (int i = 0; i < 4; ++i) {
        // Names count up in creation order, so button_2 is also the third button, at index 2.
        std::string name = "button_" + std::to_string(i);
        XtManageChild(XmCreatePushButtonGadget(pulldown, const_cast<char*>(name.c_str()), nullptr, 0));
    }
    XtManageChild(option);
    ZwSetOptionMenuIndex(option, 2);
    EXPECT_EQ(ZwOptionMenuIndex(option), 2);
    ZwSetOptionMenuIndex(option, 0);
    EXPECT_EQ(ZwOptionMenuIndex(option), 0);
    ZwSetOptionMenuIndex(option, 9);   // no such button
    // Leaves open which button stays current and only rules out that 9 is reported.
    EXPECT_NE(ZwOptionMenuIndex(option), 9);
}

TEST_F(ZwWidgetBuildersGuiTest, IntArrayResourceAndWidgetPaths) {
    makeForm();
    // Double spaces, a word that is no number and a trailing space: the x is skipped, adding no 0
    // and not ending the list.
    vgui::putResource("Varko.builderInts: 3  7 x 12 ");
    ZtIntArray values;
    ZwGetIntArrayResource(form, "builderInts", values);
    EXPECT_EQ(std::vector<int>(values.items, values.items + values.count), std::vector<int>({3, 7, 12}));
    {
        vgui::CaptureOutput err;
        ZwGetIntArrayResource(form, "builderNone", values);
        // The array still held three values from the call above, so 0 shows that a failed lookup
        // empties it.
        EXPECT_EQ(values.count, 0);
        EXPECT_EQ(err.finish(), "ZwGetStrResource: cannot retrieve \"Varko.builderNone\" from resource database.\n");
    }

    Widget valueForm = XmCreateForm(form, const_cast<char*>("valueForm"), nullptr, 0);
    Widget value = XmCreateTextField(valueForm, const_cast<char*>("value"), nullptr, 0);
    // The path leaves out the ancestor it is relative to; with null it starts at the shell.
    EXPECT_EQ(ZwWidgetPath(value, form), "valueForm.value");
    EXPECT_EQ(ZwWidgetPath(value, nullptr), "builderShell.dialogForm.valueForm.value");
    EXPECT_EQ(ZwWidgetPath(value, valueForm), "value");
}

TEST_F(ZwWidgetBuildersGuiTest, FrameGeometryIsTheShellsPlaceAndSize) {
    makeForm();
    // The size goes on the form and the position on the shell, which takes its size from its
    // managed child.
    XtVaSetValues(form, XmNwidth, 200, XmNheight, 100, nullptr);
    XtVaSetValues(shell, XmNx, 120, XmNy, 80, nullptr);
    ASSERT_TRUE(vgui::show(shell));
    // Passed the form, yet the position expected is the shell's.
    ZwFrameGeometry g = ZwGetFrameGeometry(form);
    EXPECT_EQ(g.x, 120);
    EXPECT_EQ(g.y, 80);
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 100);
}

TEST_F(ZwWidgetBuildersGuiTest, PageKeysScrollTheWindowByAPage) {
    makeForm();
    Arg swArgs[3];
    // Under this policy Motif creates the clip window and scroll bars itself, and the test fetches
    // them below. It can only be chosen at creation.
    XtSetArg(swArgs[0], XmNscrollingPolicy, XmAUTOMATIC);
    XtSetArg(swArgs[1], XmNwidth, 200);
    XtSetArg(swArgs[2], XmNheight, 150);
    Widget sw = XmCreateScrolledWindow(form, const_cast<char*>("pages"), swArgs, 3);
    Arg tallArgs[2];
    XtSetArg(tallArgs[0], XmNwidth, 150);
    // Ten times the window's height, so a page down has room to move.
    XtSetArg(tallArgs[1], XmNheight, 1500);
    Widget tall = XmCreateForm(sw, const_cast<char*>("tall"), tallArgs, 2);
    XtManageChild(tall);
    XtManageChild(sw);
    ZwAddPageKeys(sw);
    ASSERT_TRUE(vgui::show(shell));
    Widget bar = nullptr, clip = nullptr;
    XtVaGetValues(sw, XmNverticalScrollBar, &bar, XmNclipWindow, &clip, nullptr);
    ASSERT_TRUE(bar && clip);
    auto value = [&] {
        // Starts at -1, so a failed read cannot pass for the top position 0.
        int v = -1;
        XtVaGetValues(bar, XmNvalue, &v, nullptr);
        return v;
    };
    EXPECT_EQ(value(), 0);
    vgui::click(clip);
    // Next and Prior are the X key names for Page Down and Page Up.
    vgui::pressKey("Next");
    EXPECT_TRUE(vgui::waitUntil([&] { return value() > 0; })) << "Page Down scrolls";
    // Read only after the wait has seen the bar move, so Page Up has a position to come back from.
    int down = value();
    vgui::pressKey("Prior");
    EXPECT_TRUE(vgui::waitUntil([&] { return value() < down; })) << "Page Up scrolls back";
}

}  // namespace
