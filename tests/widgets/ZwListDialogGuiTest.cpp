// The list dialog: the list in the child area with or without a separator
// and a bottom area, choosing an item and pressing OK, the select-by-
// pattern dialog hidden with it, and its widgets destroyed on demand.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwListDialog.h"

#include <Xm/Form.h>
#include <Xm/List.h>

#include <memory>
#include <string>

namespace {

class ZwListDialogGuiTest : public vgui::GuiTest {
protected:
    Widget makeParent() {
        shell = makeShell("listDialogParent", "Parent");
        Widget parent = XtVaCreateManagedWidget("listDialogParentForm", xmFormWidgetClass, shell,
                                                XmNwidth, 200, XmNheight, 100, nullptr);
        EXPECT_TRUE(vgui::show(shell));
        return parent;
    }
    static unsigned char attachment(Widget w, const char* resource) {
        // Xt writes as many bytes as the resource has, so the variable must have the resource's
        // own type, here unsigned char.
        unsigned char a = 0;
        XtVaGetValues(w, resource, &a, nullptr);
        return a;
    }
    static Widget attachedWidget(Widget w, const char* resource) {
        Widget other = nullptr;
        XtVaGetValues(w, resource, &other, nullptr);
        return other;
    }
    static void fill(ZwListDialog& d) {
        ZtDArray<ZtStr> labels;
        ZtDArray<void*> data;
        // Static, because the list is given the addresses and a test reads through them after
        // fill() has returned. "Body 2" carries &values[1], which holds 2.
        static int values[3] = {1, 2, 3};
        for (int i = 0; i < 3; ++i) {
            labels.append(ZtStr("Body ") + ZtStr(std::to_string(i + 1).c_str()));
            data.append(&values[i]);
        }
        d.list.addItems(labels, data);
    }

    Widget shell = nullptr;
};

TEST_F(ZwListDialogGuiTest, TheListSitsAboveTheSeparatorOrTheBottomArea) {
    Widget parent = makeParent();
    struct Case {
        const char* what;
        int separator, bottomArea;
        unsigned char bottom;
        const char* bottomWidget;  // null: attached to the form
    };
    // With both parts present the list must end at the child area, not at the separator; the
    // separator is its neighbour only when there is no bottom area.
    const Case cases[] = {
        {"separator only", 1, 0, XmATTACH_WIDGET, "separator"},
        {"separator and bottom area", 1, 1, XmATTACH_WIDGET, "childArea"},
        {"bottom area only", 0, 1, XmATTACH_WIDGET, "childArea"},
        {"neither", 0, 0, XmATTACH_FORM, nullptr},
    };
    for (const Case& c : cases) {
        ZwListDialog d;
        // Both flags are set before create(), which builds the parts they ask for.
        d.withSeparator = c.separator;
        d.withBottomArea = c.bottomArea;
        d.setButtons(2);
        d.create(parent, "bodyListDialog");
        Widget listForm = d.list.widget();
        ASSERT_NE(listForm, nullptr) << c.what;
        EXPECT_STREQ(XtName(listForm), "list") << c.what;
        EXPECT_EQ(attachment(listForm, XmNbottomAttachment), c.bottom) << c.what;
        if (c.bottomWidget) {
            EXPECT_STREQ(XtName(attachedWidget(listForm, XmNbottomWidget)), c.bottomWidget)
                << c.what;
        }
        EXPECT_EQ(d.bottomArea != nullptr, c.bottomArea != 0) << c.what;
        // XmRESIZE_NONE keeps the dialog's form from changing its own size when its children ask
        // for another.
        unsigned char policy = 0;
        XtVaGetValues(d.dialog, XmNresizePolicy, &policy, nullptr);
        EXPECT_EQ(policy, XmRESIZE_NONE) << c.what;
    }
}

TEST_F(ZwListDialogGuiTest, ChoosingAnItemAndOk) {
    Widget parent = makeParent();
    ZwListDialog d;
    d.setTitle("Bodies");
    d.setButtons(2);
    d.list.visibleItemCount = 5;
    d.create(parent, "chooseDialog");
    fill(d);
    // Scheduled before the modal run starts, since runModalAndHide() holds this function until the
    // dialog is answered.
    vgui::after(100, [&] {
        // True makes Motif call the selection callback, as a user's choice would.
        XmListSelectPos(d.list.listWidget(), 2, True);
        vgui::reviewShot("listDialog", d.dialog);
        vgui::click(d.okButton());
    });
    EXPECT_EQ(d.runModalAndHide(), ZwDialogOk);
    // Read after the dialog has been hidden: the choice must outlast the run. Position 2 is the
    // second item, whose data points to the value 2.
    ZtDArray<void*> chosen = d.list.selectedData();
    ASSERT_EQ(chosen.count, 1);
    EXPECT_EQ(*static_cast<int*>(chosen.items[0]), 2);
}

TEST_F(ZwListDialogGuiTest, HidingTakesThePatternDialogAlong) {
    Widget parent = makeParent();
    ZwListDialog d;
    d.setButtons(3);
    d.list.title.buttonsWanted = true;
    d.list.title.patternButtonWanted = true;
    // Kind 2 selects multiple items.
    d.list.selectionKind = 2;
    d.create(parent, "patternListDialog");
    fill(d);
    d.show();
    // Showing a window is asynchronous in X, so the test waits until the dialog can really be seen
    // before it clicks in it.
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(d.dialog); }));
    ASSERT_NE(d.list.title.patternButton, nullptr);
    vgui::click(d.list.title.patternButton);
    ASSERT_TRUE(vgui::waitUntil([&] { return d.list.title.patternDialog.isShown(); }));
    d.hide();
    EXPECT_FALSE(d.list.title.patternDialog.isShown());
    EXPECT_FALSE(d.isShown());
}

TEST_F(ZwListDialogGuiTest, DestroyWidgetLeavesAnObjectThatCanBeDeleted) {
    Widget parent = makeParent();
    // Held by pointer so that the test picks the moment of deletion, after the widgets are gone.
    auto d = std::make_unique<ZwListDialog>();
    d->create(parent, "doomedListDialog");
    fill(*d);
    d->destroyWidget();
    // Lets pending events run, so that the checks below see the state after the destruction has
    // been fully handled.
    vgui::processEvents();
    EXPECT_EQ(d->dialog, nullptr);
    EXPECT_EQ(d->list.widget(), nullptr);
    // The destructor now runs on an object without widgets and must cope with the null pointers
    // checked above.
    d.reset();
}

}  // namespace
