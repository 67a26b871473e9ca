// The axes size and add-body-maps dialogs on a real X server: titles,
// buttons and labels, the axes scale applied on every change within 1 to
// 500, the DOF order buttons, the list of bodies without a body map
// filling "Body Ids:", and the checks of typed ids with their messages.
#include "tests/app/DofTestSupport.h"
#include "tests/support/gui/GuiTestSupport.h"

#include "app/AddBodyMapsDialog.h"
#include "app/AxesSizeDialog.h"

#include "base/ZtErrorState.h"
#include "model/ZaBodyHierarchy.h"
#include "widgets/ZwXmList.h"

#include <X11/IntrinsicP.h>
// After the Intrinsics, which it needs.
#include <X11/CompositeP.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace doftest;

// Fixture for both dialogs: a shown parent shell, one add-body-maps dialog and `calls`, the log
// the hooks write to. The hooks are lambdas without captures, so they reach the test through the
// dialog's hookData pointer, which is set to the fixture.
class EditorDialogsGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        // The error state is global: a message left by an earlier test would otherwise be read as
        // this one's.
        ZtGlobalErrorState.clear();
        shell = makeShell("dialogParent", "Parent");
        parent = XtVaCreateManagedWidget("dialogParentForm", xmFormWidgetClass, shell, XmNwidth,
                                         200, XmNheight, 100, nullptr);
        ASSERT_TRUE(vgui::show(shell));
    }
    void TearDown() override {
        ZtGlobalErrorState.clear();
        vgui::GuiTest::TearDown();
    }
    void openAddDialog(const ZaBodyHierarchy* bodies, const ZaMapping& mapping) {
        add = std::make_unique<AddBodyMapsDialog>();
        add->hookData = this;
        // Logs the parsed ids as one line, so typed "3 7 9" becomes "add 3 7 9" and a test can
        // compare both the ids and the number of calls.
        add->applyHook = [](AddBodyMapsDialog* d, void* self) {
            ZtDArray<int> ids;
            d->bodyIds(ids);
            std::string line = "add";
            for (int i = 0; i < ids.count; ++i)
                line += " " + std::to_string(ids.items[i]);
            static_cast<EditorDialogsGuiTest*>(self)->calls.push_back(line);
            return true;
        };
        add->create(parent, "addBMapsDialog");
        add->setMapping(mapping);
        add->setBodies(bodies);
        add->show();
        // The X server maps the window in its own time; clicks and keys sent before it is viewable
        // could miss it.
        ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(add->dialog); }));
    }
    std::vector<std::string> listTexts() {
        std::vector<std::string> out;
        ZtDArray<ZtStr> texts = add->list.itemTexts();
        for (int i = 0; i < texts.count; ++i)
            out.push_back(texts.items[i].chars());
        return out;
    }
    std::string orderText() { return vgui::labelText(add->orderValueLabel); }

    Widget shell = nullptr;
    Widget parent = nullptr;
    std::unique_ptr<AddBodyMapsDialog> add;

public:
    // Public because the hook in the axes test reaches it through an EditorDialogsGuiTest pointer,
    // and a test class derived from the fixture may not touch protected members that way.
    std::vector<std::string> calls;
};

TEST_F(EditorDialogsGuiTest, AxesSizeAppliesEveryChangeWithinItsRange) {
    AxesSizeDialog d;
    // Set before the widgets exist: the value has to be kept and show up as "250" in the field
    // once create has run.
    d.setValue(250);
    d.hookData = this;
    d.changeAction = [](AxesSizeDialog* dialog, void* self) {
        static_cast<EditorDialogsGuiTest*>(self)->calls.push_back(std::to_string(dialog->value()));
    };
    d.create(parent, "axesSizeDialog");
    d.show();
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    EXPECT_EQ(vgui::shellTitle(XtParent(d.dialog)), "Axes Size (Percent)");
    EXPECT_EQ(vgui::labelText(d.cancelButton()), "Close");
    EXPECT_EQ(vgui::labelText(d.scale.label), "Size");
    EXPECT_EQ(vgui::fieldText(d.scale.textField), "250");
    EXPECT_NE(vgui::find(d.dialog, "separator"), nullptr);

    struct Case {
        const char* typed;
        int value;
    };
    // The order matters, as all cases share one dialog: "0" and "501" fall just outside the range
    // and must leave the 120 of the first case, while "500" and "1" are the limits themselves.
    for (const Case& c :
         {Case{"120", 120}, Case{"0", 120}, Case{"501", 120}, Case{"500", 500}, Case{"1", 1}}) {
        vgui::click(d.scale.textField);
        // Emptied first so the typed digits replace the old number instead of joining it. The cast
        // is there because Motif takes a non-const char pointer.
        XmTextFieldSetString(d.scale.textField, const_cast<char*>(""));
        vgui::typeText(c.typed);
        vgui::pressKey("Return");
        vgui::processEvents();
        EXPECT_EQ(d.value(), c.value) << c.typed;
    }
    // Five entries but three calls: the refused "0" and "501" must not reach the action.
    EXPECT_EQ(calls, (std::vector<std::string>{"120", "500", "1"}));
    // Set from the program: the scale moves, the action is not called.
    d.setValue(75);
    EXPECT_EQ(vgui::fieldText(d.scale.textField), "75");
    EXPECT_EQ(calls.size(), 3u);
    vgui::click(d.cancelButton());
    EXPECT_TRUE(vgui::waitUntil([&] { return !vgui::isViewable(d.dialog); }));
}

TEST_F(EditorDialogsGuiTest, AddBodyMapsOpensWithTheDefaultOrderAndWithoutModel) {
    openAddDialog(nullptr, ZaMapping());
    EXPECT_EQ(vgui::shellTitle(XtParent(add->dialog)), "Add Body Maps");
    EXPECT_EQ(vgui::labelText(add->applyButton()), "Add");
    EXPECT_EQ(vgui::labelText(add->cancelButton()), "Cancel");
    EXPECT_EQ(vgui::labelText(vgui::find(add->dialog, "label")), "Body Ids:");
    EXPECT_EQ(vgui::labelText(add->addDofsToggle), "Add DOFs");
    EXPECT_EQ(vgui::labelText(vgui::find(add->dialog, "orderLabel")), "DOF Order:");
    EXPECT_EQ(vgui::labelText(vgui::find(add->dialog, "addLabel")), "Add:");
    EXPECT_EQ(add->list.title.title, ZtStr("Bodies With No Mapping"));
    EXPECT_EQ(orderText(), "RZ RY RX");
    // A DOF already in the order has its button greyed, so it can't be added twice. With "RZ RY
    // RX" as the start, the last three buttons are off; button 0 adds TX, as the click below
    // shows.
    const bool sensitive[6] = {true, true, true, false, false, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(XtIsSensitive(add->dofButtons[i]), sensitive[i]) << i;
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"<< No Model Loaded >>"}));

    // Selecting the no-model line leaves the text empty.
    XmListSelectPos(add->list.listWidget(), 1, True);
    EXPECT_EQ(vgui::fieldText(add->textField), "");

    vgui::click(add->dofButtons[0]);
    EXPECT_EQ(orderText(), "RZ RY RX TX");
    EXPECT_FALSE(XtIsSensitive(add->dofButtons[0]));
    vgui::click(vgui::find(add->dialog, "clearBtn"));
    // An empty order is shown as one blank, not as an empty string, so the count is checked as
    // well.
    EXPECT_EQ(orderText(), " ");
    EXPECT_EQ(add->dofOrder().count, 0);
    for (Widget b : add->dofButtons)
        EXPECT_TRUE(XtIsSensitive(b));

    vgui::click(add->addDofsToggle);
    EXPECT_FALSE(add->addDofs());
    // One click turns the toggle off, which greys the whole form of DOF controls.
    EXPECT_FALSE(XtIsSensitive(add->addDofsForm));
    vgui::reviewShot("add_body_maps_no_model", add->dialog);
}

TEST_F(EditorDialogsGuiTest, ListSelectionFillsTheIdsAndAddReportsThem) {
    ZtDArray<ZaBodyObj*> bodyList = bodiesOf(
        {{0, -1, "root"}, {1, 0, "hips"}, {2, 1, "left"}, {3, 1, "right"}, {5, 0, "head"}});
    ZaBodyHierarchy bodies;
    ASSERT_TRUE(bodies.assign(bodyList));
    // The hierarchy is used after its source objects are freed, so the test depends on assign not
    // needing them any longer.
    freeBodies(bodyList);
    openAddDialog(&bodies, mappingOf({fullBodyMap(2, {})}));
    // Body 2 has a map and body 0 is not offered, which leaves 1, 3 and 5. Rows and ids therefore
    // differ: row 2 is body 3.
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"(1) hips", "(3) right", "(5) head"}));

    // A user's click on the second item, then all three.
    Widget list = add->list.listWidget();
    vgui::Rect r = vgui::rootRect(list);
    // Aims at the second row: 20 pixels in and 8 pixels plus a tenth of the list's height down, so
    // 28 pixels for a list 200 high. The "3" awaited next proves the row was hit.
    vgui::clickRoot(r.x + 20, r.y + 8 + r.height / 10);
    EXPECT_TRUE(vgui::waitUntil([&] { return vgui::fieldText(add->textField) == "3"; }));
    ZtDArray<int> positions;
    for (int p = 1; p <= 3; ++p)
        positions.append(p);
    add->list.selectPositions(positions, true);
    EXPECT_EQ(vgui::fieldText(add->textField), "1 3 5");
    // Motif runs no selection callback for this call, so the dialog has to be notified by hand.
    XmListDeselectAllItems(list);
    add->list.notifySelectionChanged();
    EXPECT_EQ(vgui::fieldText(add->textField), "");

    vgui::click(add->textField);
    // Ids 7 and 9 are not in the hierarchy: typed ids are not limited to what the list offers.
    vgui::typeText("3 7 9");
    vgui::pressKey("Return");
    EXPECT_TRUE(vgui::waitUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, (std::vector<std::string>{"add 3 7 9"}));

    add->setMapping(mappingOf({fullBodyMap(2, {}), fullBodyMap(3, {})}));
    // Has to drop the typed "3 7 9" and build the list anew; body 3 now has a map and leaves it.
    add->reset();
    EXPECT_EQ(vgui::fieldText(add->textField), "");
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"(1) hips", "(5) head"}));
    vgui::reviewShot("add_body_maps", add->dialog);
}

TEST_F(EditorDialogsGuiTest, TypedIdsAreChecked) {
    openAddDialog(nullptr, mappingOf({fullBodyMap(4, {})}));
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> ids;
        const char* message;
    };
    // Any white space separates ids, and the first bad word decides the message: "5 2a 0" names
    // 2a, not 0. 1000000 is the highest id taken. The twenty-digit number exceeds 64 bits and must
    // be quoted as typed.
    const Case cases[] = {
        {"", true, {}, ""},
        {"  1 2\n3 ", true, {1, 2, 3}, ""},
        {"2 2", false, {}, "Body 2 is given twice."},
        {"4 4", false, {}, "A body map already exists for body 4"},
        {"0", false, {}, "Invalid body id (0)."},
        {"-3", false, {}, "Invalid body id (-3)."},
        {"5 2a 0", false, {}, "Invalid body id (2a)."},
        {"1000001", false, {}, "Invalid body id (1000001)."},
        {"99999999999999999999", false, {}, "Invalid body id (99999999999999999999)."},
        {"1000000", true, {1000000}, ""},
        {"3 4", false, {}, "A body map already exists for body 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmTextFieldSetString(add->textField, const_cast<char*>(c.text));
        ZtGlobalErrorState.clear();
        ZtDArray<int> ids;
        EXPECT_EQ(add->parseBodyIds(ids), c.ok);
        if (c.ok) {
            EXPECT_EQ(std::vector<int>(ids.items, ids.items + ids.count), c.ids);
        }
        // No message gives a null pointer, compared as the empty text.
        ZtErrorMessage* m = ZtGlobalErrorState.message();
        EXPECT_EQ(std::string(m ? m->text().chars() : ""), c.message);
    }

    // Add with a bad id shows the error and calls nothing; the text stays.
    ZtGlobalErrorState.clear();
    XmTextFieldSetString(add->textField, const_cast<char*>("8 x"));
    vgui::click(add->textField);
    std::string shown;
    // Arranged before Return is pressed, so it can run while the handling of that key still has
    // the error box open.
    vgui::after(20, [&] {
        Widget box = nullptr;
        bool up = vgui::waitUntil([&] {
            Widget d = add->dialog;
            // Xt keeps popup shells in the core part's popup list, not among the children, hence
            // the private headers. The list is searched on each try because the box may appear
            // later.
            for (Cardinal i = 0; i < d->core.num_popups; ++i) {
                auto* popup = reinterpret_cast<CompositeWidget>(d->core.popup_list[i]);
                if (popup->composite.num_children == 1 &&
                    std::string(XtName(popup->composite.children[0])) == "exceptionDialog")
                    box = popup->composite.children[0];
            }
            return box && vgui::isViewable(box);
        });
        if (!up) {
            ADD_FAILURE() << "no error box came up";
            // Takes the dialog down after recording the failure; `shown` stays empty, so the check
            // of its text fails too.
            XtUnmanageChild(add->dialog);
            return;
        }
        // Read before the click, while the box still holds its text.
        shown = vgui::fieldText(vgui::find(box, "text"));
        vgui::click(vgui::find(box, "CloseBtn"));
    });
    vgui::pressKey("Return");  // the same as Add
    vgui::processEvents();
    EXPECT_NE(shown.find("Invalid body id (x)."), std::string::npos) << shown;
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(vgui::fieldText(add->textField), "8 x");
    // Showing the messages must also use them up, or the next error box would repeat them.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

}  // namespace
