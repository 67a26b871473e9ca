// The edit panels on a real X server: their widgets and labels, the
// callbacks each button and accepted value makes, the bell-and-restore of
// rejected text (no message box), applying on loss of focus, and a look
// that cuts nothing off.
#include "tests/support/gui/GuiTestSupport.h"

#include "app/EditPanels.h"

#include "widgets/ZwLook.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The panels report through callbacks that receive userData, which the tests set to this fixture.
// Each callback adds a short text to calls, so one list shows what was called, with which values
// and in what order.
class EditPanelsGuiTest : public vgui::GuiTest {
protected:
    // The panel under a form of its own with a spare text field below it
    // (somewhere for the focus to go), shown.
    template <class P>
    void open(P& panel, const char* name) {
        shell = makeShell("panelParent", "Panel");
        Widget area = XtVaCreateManagedWidget("panelArea", xmFormWidgetClass, shell, XmNwidth, 460,
                                              XmNheight, 150, nullptr);
        panel.create(area, name);
        other =
            XtVaCreateManagedWidget("otherField", xmTextFieldWidgetClass, area, XmNbottomAttachment,
                                    XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, nullptr);
        panel.show();
        ASSERT_TRUE(vgui::show(shell));
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(panel.form); }));
        // Counted last, when the shell and the panel are already on the screen, so that neither is
        // mistaken for a message box later.
        windowsAtOpen = viewableWindows();
    }
    void typeAndReturn(Widget field, const char* text) {
        vgui::click(field);
        // The click comes first because typed keys go to the field with the focus. Clearing the
        // field then leaves only the typed text to be applied.
        XmTextFieldSetString(field, const_cast<char*>(""));
        vgui::typeText(text);
        vgui::pressKey("Return");
        // The key press arrives as an event, so without this the checks would run before the panel
        // has reacted to it.
        vgui::processEvents();
    }
    // No dialog or message box came up: no more windows on the screen
    // than when the panel opened.
    bool noBox() { return viewableWindows() == windowsAtOpen; }
    int viewableWindows() {
        // A box that was just requested becomes visible only once its events are handled; counting
        // earlier could miss it.
        vgui::processEvents();
        Display* display = vgui::display();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // Top-level windows are children of the root window. Many of them may exist without being
        // shown, which is why the loop counts only the viewable ones.
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        int viewable = 0;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                ++viewable;
        }
        // The list of children belongs to the caller and stays null when there are none.
        if (children)
            XFree(children);
        return viewable;
    }

    Widget shell = nullptr;
    Widget other = nullptr;
    int windowsAtOpen = 0;

public:
    // Public because the free function record below writes to it from outside the class.
    std::vector<std::string> calls;
};

// The calls with repeats in a row taken out: Return applies a field and
// the focus leaving it applies it again.
std::vector<std::string> distinct(const std::vector<std::string>& calls) {
    // Only neighbours are merged, so a repeat after something else still shows: a, a, b, a becomes
    // a, b, a.
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (out.empty() || out.back() != c)
            out.push_back(c);
    return out;
}

// A template so that every kind of panel can be passed as it is. The self pointer must be the
// fixture that the test stored in userData, since the cast cannot check it.
template <class P>
void record(P* panel, void* self, const std::string& what) {
    (void)panel;
    static_cast<EditPanelsGuiTest*>(self)->calls.push_back(what);
}

TEST_F(EditPanelsGuiTest, SimplePanelAppliesOnReturnAndFocusLossAndRestoresBadText) {
    SimplePanel panel;
    panel.userData = this;
    // The callback captures nothing and reaches the fixture through its second argument. It reads
    // the id from the panel, so it also shows that the value is stored before the callback runs.
    panel.sysVarIdChanged = [](SimplePanel* p, void* self) {
        record(p, self, "id " + std::to_string(p->sysVarId));
    };
    panel.removeTransform = [](SimplePanel* p, void* self) { record(p, self, "remove"); };
    panel.convertToCombination = [](SimplePanel* p, void* self) { record(p, self, "convert"); };
    open(panel, "simplePanel");
    // Setting the value from the program fills the field but makes no callback: calls is still
    // empty after the two refusals below.
    panel.setSysVarId(7);
    EXPECT_EQ(vgui::fieldText(panel.textField), "7");
    EXPECT_EQ(vgui::labelText(vgui::find(panel.form, "label")), "SysVar ID:");
    EXPECT_EQ(vgui::labelText(vgui::find(panel.form, "removeButton")), "Remove Transform");
    EXPECT_EQ(vgui::labelText(vgui::find(panel.form, "convertButton")), "Convert to Combination");

    typeAndReturn(panel.textField, "abc");
    EXPECT_EQ(vgui::fieldText(panel.textField), "7");
    EXPECT_EQ(panel.sysVarId, 7);
    EXPECT_TRUE(noBox());
    // Above the largest sysvar id: refused the same way.
    typeAndReturn(panel.textField, "1000001");
    EXPECT_EQ(vgui::fieldText(panel.textField), "7");
    EXPECT_TRUE(calls.empty());

    // There is no Return in this step. The value must be applied by the click on the other field
    // alone, which takes the focus away.
    vgui::click(panel.textField);
    XmTextFieldSetString(panel.textField, const_cast<char*>(""));
    vgui::typeText("12");
    vgui::click(other);
    EXPECT_TRUE(vgui::waitUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(panel.sysVarId, 12);

    // Zero is a valid id for a simple transform. Return applies it, and the click on the button
    // that follows may apply it again when the field loses the focus, hence the comparison without
    // repeats.
    typeAndReturn(panel.textField, "0");
    vgui::click(vgui::find(panel.form, "removeButton"));
    vgui::click(vgui::find(panel.form, "convertButton"));
    EXPECT_EQ(distinct(calls), (std::vector<std::string>{"id 12", "id 0", "remove", "convert"}));

    // A hidden panel's field losing the focus calls nothing.
    calls.clear();
    vgui::click(panel.textField);
    // The field has the focus when the panel goes away, so the loss of focus reaches a panel that
    // is already hidden.
    panel.hide();
    vgui::click(other);
    vgui::processEvents();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EditPanelsGuiTest, TermPanelReadsBothFields) {
    SVTermPanel panel;
    panel.userData = this;
    panel.termChanged = [](SVTermPanel* p, void* self) {
        char line[64];
        // The %g form gives -2 and not -2.000000, which keeps the expected texts short.
        std::snprintf(line, sizeof line, "term %d %g", p->sysVarId,
                      static_cast<double>(p->coefficient));
        record(p, self, line);
    };
    panel.removeTerm = [](SVTermPanel* p, void* self) { record(p, self, "remove"); };
    open(panel, "termPanel");
    panel.setSysVarId(3);
    panel.setCoefficient(0.5f);
    EXPECT_EQ(vgui::fieldText(panel.coefficientField), "0.5");

    // A valid new id with a bad coefficient: the id is kept, nothing called.
    vgui::click(panel.coefficientField);
    calls.clear();  // the id field lost the focus: applied as it was
    // Only the coefficient field gets real key presses. The id is put in by the program, and the
    // Return in the other field has to read it too, since one Return applies both fields.
    XmTextFieldSetString(panel.sysVarIdField, const_cast<char*>("4"));
    XmTextFieldSetString(panel.coefficientField, const_cast<char*>(""));
    vgui::typeText("x1");
    vgui::pressKey("Return");
    vgui::processEvents();
    // The fields are judged separately: the good id 4 is stored while the coefficient goes back to
    // 0.5. The callback needs both to be good.
    EXPECT_EQ(panel.sysVarId, 4);
    EXPECT_EQ(vgui::fieldText(panel.coefficientField), "0.5");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(noBox());

    // The id is still 4 from the refused attempt, so this gives "term 4 -2". The next entry
    // changes the id to 9 and keeps the coefficient.
    typeAndReturn(panel.coefficientField, "-2");
    typeAndReturn(panel.sysVarIdField, "9");
    vgui::click(vgui::find(panel.form, "removeButton"));
    EXPECT_EQ(distinct(calls), (std::vector<std::string>{"term 4 -2", "term 9 -2", "remove"}));
    vgui::reviewShot("term_panel", shell);
}

TEST_F(EditPanelsGuiTest, ConstantPanelKeepsTheTextAsTyped) {
    ConstPanel panel;
    panel.userData = this;
    panel.constantChanged = [](ConstPanel* p, void* self) {
        record(p, self, "constant " + std::to_string(static_cast<int>(p->constant)));
    };
    open(panel, "constPanel");
    panel.setConstant(0.0f);
    EXPECT_EQ(vgui::fieldText(panel.textField), "0");
    // The field keeps the typed "1e3" while the stored value is 1000, so an accepted text is not
    // rewritten.
    typeAndReturn(panel.textField, "1e3");
    EXPECT_EQ(panel.constant, 1000.0f);
    EXPECT_EQ(vgui::fieldText(panel.textField), "1e3");
    // A refused text is replaced by the stored value written out anew, which is why "1000" appears
    // and not the "1e3" typed before.
    typeAndReturn(panel.textField, "1e3.5");
    EXPECT_EQ(vgui::fieldText(panel.textField), "1000");
    // The exact list can be compared here because the focus never leaves the field, so nothing is
    // applied twice, and the refused text adds no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"constant 1000"}));
}

// Every number field of the panels takes what the DOF file holds and
// nothing else: an id of -5 was taken, the tree showed "TX: -5", and the
// next save refused the whole document. A refused text rings the bell
// once and the last value comes back; no box, no callback.
TEST_F(EditPanelsGuiTest, EachFieldTakesOnlyWhatTheFileHolds_ANegativeIdWasTaken) {
    SimplePanel simple;
    SVTermPanel term;
    ConstPanel constant;
    simple.userData = term.userData = constant.userData = this;
    simple.sysVarIdChanged = [](SimplePanel* p, void* self) { record(p, self, "applied"); };
    term.termChanged = [](SVTermPanel* p, void* self) { record(p, self, "applied"); };
    constant.constantChanged = [](ConstPanel* p, void* self) { record(p, self, "applied"); };
    shell = makeShell("fieldsParent", "Panels");
    Widget column = XtVaCreateManagedWidget("column", xmRowColumnWidgetClass, shell, nullptr);
    auto area = [&](const char* name) {
        return XtVaCreateManagedWidget(name, xmFormWidgetClass, column, XmNwidth, 460, nullptr);
    };
    simple.create(area("simpleArea"), "simplePanel");
    term.create(area("termArea"), "termPanel");
    constant.create(area("constArea"), "constPanel");
    // All three panels are visible together, so that the test can move between their fields
    // without opening a panel for each case.
    for (Panel* panel : std::initializer_list<Panel*>{&simple, &term, &constant})
        panel->show();
    ASSERT_TRUE(vgui::show(shell));
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(constant.form); }));
    windowsAtOpen = viewableWindows();

    // Writes a value as the fields do for these starting values, so one text serves both for
    // comparing the stored number and for checking what a refused field shows again.
    auto text = [](double value) {
        char out[32];
        std::snprintf(out, sizeof out, "%g", value);
        return std::string(out);
    };
    // Each field with its starting value and the value it holds, as text.
    struct Field {
        // The functions hide which panel and member a field belongs to, so one loop can run all
        // the cases. They refer to the live panels and give the value at the time of the call.
        Widget widget;
        std::function<void()> reset;
        std::function<std::string()> value;
    };
    const std::map<std::string, Field> fields = {
        {"id",
         {simple.textField, [&] { simple.setSysVarId(7); },
          [&] { return std::to_string(simple.sysVarId); }}},
        {"term id",
         {term.sysVarIdField, [&] { term.setSysVarId(3); },
          [&] { return std::to_string(term.sysVarId); }}},
        {"coefficient",
         {term.coefficientField, [&] { term.setCoefficient(0.5f); },
          [&] { return text(term.coefficient); }}},
        {"constant",
         {constant.textField, [&] { constant.setConstant(0.25f); },
          [&] { return text(constant.constant); }}},
    };
    // The cases sit on both sides of each limit. 2147483648 is one more than a 32-bit int can
    // hold. 1e39 is a valid number but larger than a float's maximum of about 3.4e38, and 1e-45 is
    // accepted after rounding to the smallest float above zero, 1.4013e-45.
    const struct {
        const char* field;
        const char* typed;
        const char* value;  // the value taken; null: refused, the start value kept
    } cases[] = {
        // A simple transform's id: 0 (driven by none) to ZaMaxSysVarId.
        {"id", "0", "0"},
        {"id", "1000000", "1000000"},
        {"id", "-5", nullptr},
        {"id", "-1", nullptr},
        {"id", "1000001", nullptr},
        {"id", "-2147483648", nullptr},
        {"id", "2147483648", nullptr},
        {"id", "4.5", nullptr},
        // A term's id: 1 to ZaMaxSysVarId.
        {"term id", "1", "1"},
        {"term id", "1000000", "1000000"},
        {"term id", "0", nullptr},
        {"term id", "-5", nullptr},
        {"term id", "1000001", nullptr},
        // Coefficients and constants: finite floats.
        {"coefficient", "-2.5", "-2.5"},
        {"coefficient", "3.4e38", "3.4e+38"},
        {"coefficient", "1e-45", "1.4013e-45"},
        {"coefficient", "nan", nullptr},
        {"coefficient", "inf", nullptr},
        {"coefficient", "1e39", nullptr},
        {"constant", "-3.4e38", "-3.4e+38"},
        {"constant", "-infinity", nullptr},
        {"constant", "-nan", nullptr},
        {"constant", "-1e39", nullptr},
    };
    vgui::BellCounter bells;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        const Field& f = fields.at(c.field);
        f.reset();
        // Read back from the panel after the reset, so it is the value that must return when the
        // text is refused.
        const std::string start = f.value();
        vgui::click(f.widget);
        vgui::processEvents();
        calls.clear();  // a field that lost the focus applied its value again
        // Throws away what the reset and the change of focus may have rung, so the count below
        // belongs to this text only.
        bells.take();
        XmTextFieldSetString(f.widget, const_cast<char*>(""));
        vgui::typeText(c.typed);
        vgui::pressKey("Return");
        vgui::processEvents();
        EXPECT_EQ(f.value(), c.value ? c.value : start);
        // An accepted text stays as typed even where the value prints differently: the field shows
        // 3.4e38 and the value reads 3.4e+38.
        EXPECT_EQ(vgui::fieldText(f.widget), c.value ? c.typed : start);
        // The focus stays in the field after Return, so an accepted text makes exactly one call.
        EXPECT_EQ(calls.size(), c.value ? 1u : 0u);
        EXPECT_EQ(bells.take(), c.value ? 0 : 1);
        EXPECT_TRUE(noBox());
    }
}

TEST_F(EditPanelsGuiTest, BodyPanelReportsTheDofAndTheRemoveKind) {
    BodyPanel panel;
    panel.userData = this;
    panel.addTransform = [](BodyPanel* p, void* self) {
        // The number counts the buttons in the order RX, RY, RZ, TX, TY, TZ from 0, so RZ reports
        // 2 and TY reports 4. It is not the transform code used for body maps, where TX is 1.
        record(p, self,
               "add " + std::to_string(p->chosenDofType) + (p->linearCombination() ? " comb" : ""));
    };
    panel.removeBodyMap = [](BodyPanel* p, void* self) {
        record(p, self, std::string("remove") + (p->withDescendants ? " all" : ""));
    };
    open(panel, "bodyPanel");
    const char* const names[6] = {"pushButtonRX", "pushButtonRY", "pushButtonRZ",
                                  "pushButtonTX", "pushButtonTY", "pushButtonTZ"};
    const char* const labels[6] = {" RX ", " RY ", " RZ ", " TX ", " TY ", " TZ "};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vgui::labelText(vgui::find(panel.form, names[i])), labels[i]);
    Widget descendants = vgui::find(panel.form, "removeDescButton");
    EXPECT_EQ(vgui::labelText(descendants), "Remove Body Map and Descendants");
    // Removing with descendants is off until the panel's owner allows it, so a click on it before
    // that does nothing.
    EXPECT_FALSE(XtIsSensitive(descendants));

    vgui::click(vgui::find(panel.form, "pushButtonRZ"));
    // The toggle changes only what later buttons report: RZ before it is a plain addition, TY
    // after it a combination.
    vgui::click(panel.combinationToggle);
    vgui::click(vgui::find(panel.form, "pushButtonTY"));
    // The click on TX that follows must leave no entry. The expected list goes straight from TY to
    // the removal.
    panel.setDofSensitive(ZaDofTX, false);
    vgui::click(vgui::find(panel.form, "pushButtonTX"));
    vgui::click(vgui::find(panel.form, "removeButton"));
    panel.setDescendantsAllowed(true);
    // Both remove buttons make the same callback, and withDescendants tells them apart: false for
    // the first click, true for this one.
    vgui::click(descendants);
    EXPECT_EQ(calls, (std::vector<std::string>{"add 2", "add 4 comb", "remove", "remove all"}));
    vgui::reviewShot("body_panel", shell);
}

TEST_F(EditPanelsGuiTest, CombinationAndUnmappedPanelsCallTheirButtons) {
    CombPanel comb;
    comb.userData = this;
    comb.addTerm = [](CombPanel* p, void* self) { record(p, self, "addTerm"); };
    comb.convertToSimple = [](CombPanel* p, void* self) { record(p, self, "toSimple"); };
    comb.removeCombination = [](CombPanel* p, void* self) { record(p, self, "remove"); };
    open(comb, "combPanel");
    EXPECT_EQ(vgui::labelText(vgui::find(comb.form, "addButton")), "Add SysVar Term");
    // The buttons are pressed in an order that differs from the order in which the callbacks were
    // set, so a mix-up between them would show. The panel only reports, so the later buttons still
    // work after the removal.
    vgui::click(vgui::find(comb.form, "removeButton"));
    vgui::click(vgui::find(comb.form, "convertButton"));
    vgui::click(vgui::find(comb.form, "addButton"));
    EXPECT_EQ(calls, (std::vector<std::string>{"remove", "toSimple", "addTerm"}));
}

TEST_F(EditPanelsGuiTest, UnmappedPanelAddsABodyMap) {
    UnMappedBodyPanel unmapped;
    unmapped.userData = this;
    unmapped.addBodyMap = [](UnMappedBodyPanel* p, void* self) { record(p, self, "addBodyMap"); };
    open(unmapped, "unmappedPanel");
    Widget add = vgui::find(unmapped.form, "addBodyMapBtn");
    EXPECT_EQ(vgui::labelText(add), "Add Body Map");
    vgui::click(add);
    unmapped.hide();
    EXPECT_TRUE(vgui::waitUntil([&] { return !vgui::isViewable(unmapped.form); }));
    // A hidden button cannot be clicked, so its callbacks are called directly. The panel itself
    // must ignore them while hidden, and the list keeps its single entry.
    XtCallCallbacks(add, XmNactivateCallback, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"addBodyMap"}));
}

// Spread forms never grow by themselves: each must hold its children
// whole, in the compact look and in the roomy one.
TEST_F(EditPanelsGuiTest, SpreadFormsHoldTheirChildrenInBothLooks) {
    auto inside = [](Widget child, Widget form) {
        // Both rectangles are in root window coordinates and can be compared even if the child is
        // not placed directly in the form. Touching the edge counts as inside.
        vgui::Rect c = vgui::rootRect(child), f = vgui::rootRect(form);
        return c.x >= f.x && c.y >= f.y && c.x + c.width <= f.x + f.width &&
               c.y + c.height <= f.y + f.height;
    };
    for (int compact = 0; compact <= 1; ++compact) {
        SCOPED_TRACE(compact ? "compact" : "roomy");
        // The look is set before the panel is created, so that its widgets are built and laid out
        // with these values.
        ZwSetCompactDialogs(compact);
        ZwSetShadowThickness(compact ? 1 : 2);
        ZwSetHighlightThickness(compact ? 1 : 2);
        {
            BodyPanel body;
            open(body, compact ? "bodyPanelCompact" : "bodyPanelRoomy");
            EXPECT_TRUE(inside(body.combinationToggle, body.typeSpringBox.widget));
            EXPECT_TRUE(inside(body.removeDescendantsButton, body.removeSpringBox.widget));
            EXPECT_TRUE(inside(vgui::find(body.form, "removeButton"), body.removeSpringBox.widget));
            vgui::reviewShot(std::string("body_panel_") + (compact ? "compact" : "roomy"), shell);
            // The shell goes while the panel object still exists, so no widget is left that
            // belongs to a panel already out of scope, and the next round starts with a new shell.
            XtDestroyWidget(shell);
        }
        {
            SVTermPanel term;
            open(term, compact ? "termPanelCompact" : "termPanelRoomy");
            EXPECT_TRUE(inside(vgui::find(term.form, "removeButton"), term.removeSpringBox.widget));
            XtDestroyWidget(shell);
        }
    }
}

}  // namespace
