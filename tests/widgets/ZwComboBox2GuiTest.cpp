// The combo box on a real X server: what its field shows, where its list
// drops down, what the user's clicks and keys choose, and that the
// display is never left grabbed.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwComboBox2.h"

#include <X11/Xlib.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test builds a combo box in a shell of its own, drives it with simulated clicks and keys or
// direct calls, and compares the field, the remembered position and the log of value callbacks.
// build() has to run first, since it fills the shell and box the other helpers use, and
// openWithArrow() before clickItem(), which needs the list on the screen. The addresses of these
// slots are the items' data: item i gets &comboSlots[i], so a test can name an item by pointer.
char comboSlots[16];

// Holds one shell and one box at a time. A test that builds again must first get rid of the old
// pair itself, because build() simply overwrites both members.
class ZwComboBox2GuiTest : public vgui::GuiTest {
protected:
    // The box object goes first, while whatever the base fixture takes down is still there.
    void TearDown() override {
        box.reset();
        vgui::GuiTest::TearDown();
    }

    // A box with the items in a shell at (x, y); options set by prepare.
    void build(const std::vector<std::string>& items, int x = 100, int y = 100,
               const std::function<void(ZwComboBox2&)>& prepare = nullptr) {
        shell = makeShell("comboShell", "Combo");
        XtVaSetValues(shell, XmNx, x, XmNy, y, nullptr);
        Widget form = XmCreateForm(shell, const_cast<char*>("owner"), nullptr, 0);
        XtManageChild(form);
        box = std::make_unique<ZwComboBox2>();
        box->setColumns(12);
        box->setVisibleItemCount(5);
        // The lambda captures nothing; it reaches the fixture through valueData and logs the text
        // the box shows at the moment of the callback.
        box->valueCallback = [](ZwComboBox2* b, void* self) {
            static_cast<ZwComboBox2GuiTest*>(self)->values.push_back(b->text().chars());
        };
        box->valueData = this;
        // Runs before create(), so an option such as setEditable is in place when the widgets are
        // made.
        if (prepare)
            prepare(*box);
        ZwArgList args;
        // At the screen's left edge the margin is dropped as well, so that the field's x less 4
        // can fall below 0, the case the bottom-of-screen test checks.
        args.attachFormOffset("LRTB", x == 0 ? 0 : 10);
        box->create(form, "combo", args);
        box->manage();
        ZtDArray<ZtStr> labels;
        ZtDArray<void*> data;
        // Labels and data run in parallel. The 16 slots limit a test to 16 items.
        for (size_t i = 0; i < items.size(); ++i) {
            labels.append(items[i].c_str());
            data.append(&comboSlots[i]);
        }
        box->addItems(labels, data);
        // A failed ASSERT leaves only build(), not the test that called it.
        ASSERT_TRUE(vgui::show(shell));
        // The position is asked for again once the window exists, because a window manager may
        // have placed the shell elsewhere when it was mapped.
        XMoveWindow(vgui::display(), XtWindow(shell), x, y);
        vgui::processEvents();
    }
    std::string field() const { return vgui::fieldText(box->textField); }
    // The box's own flag and the server's view of the window must agree before the list counts as
    // up.
    bool listUp() const { return box->isPoppedUp() && vgui::isViewable(box->popupShell); }
    void openWithArrow() {
        vgui::click(box->arrowButton);
        ASSERT_TRUE(vgui::waitUntil([&] { return listUp(); }));
    }
    // Positions count from 1. The bounds are relative to the list widget, and the click lands 10
    // pixels in at half the row's height. An item scrolled out of view has no bounds, so p must be
    // a visible row.
    void clickItem(int p) {
        Position x = 0, y = 0;
        Dimension w = 0, h = 0;
        XmListPosToBounds(box->list.listWidget(), p, &x, &y, &w, &h);
        vgui::clickAt(box->list.listWidget(), x + 10, y + h / 2);
    }

    Widget shell = nullptr;
    std::unique_ptr<ZwComboBox2> box;
    // Texts reported by the value callback, oldest first. Tests clear it when earlier choices
    // should not count.
    std::vector<std::string> values;
};

// "one" is position 1 but has the data &comboSlots[0]; positions are one ahead of slots.
const std::vector<std::string> three = {"one", "two", "three"};

TEST_F(ZwComboBox2GuiTest, AReadOnlyBoxShowsItsFirstItemAtOnce) {
    build(three);
    EXPECT_EQ(field(), "one");
    EXPECT_EQ(box->rememberedPosition(), 1);
    EXPECT_TRUE(values.empty()) << "no callback for the first item";
    // X resource files address widgets by name, so a renamed widget would silently lose its
    // settings.
    EXPECT_STREQ(XtName(box->textField), "comboBoxText");
    EXPECT_STREQ(XtName(box->popupShell), "comboBoxShell");
    EXPECT_STREQ(XtName(box->list.widget()), "comboBoxList");
}

TEST_F(ZwComboBox2GuiTest, AnEditableBoxWaitsForAChoice) {
    build(three, 100, 100, [](ZwComboBox2& b) { b.setEditable(true); });
    EXPECT_EQ(field(), "");
    EXPECT_EQ(box->rememberedPosition(), 0);
    // Slot 1 belongs to the second item, "two". The true asks for the value callback.
    box->selectData(&comboSlots[1], true);
    EXPECT_EQ(field(), "two");
    EXPECT_EQ(values, std::vector<std::string>{"two"});
    box->selectData(&comboSlots[1], true);
    EXPECT_EQ(values.size(), 1u) << "the same choice again is no change";
}

TEST_F(ZwComboBox2GuiTest, TheArrowDropsAnOverrideRedirectListBelowTheField) {
    build(three);
    openWithArrow();
    XWindowAttributes a;
    XGetWindowAttributes(vgui::display(), XtWindow(box->popupShell), &a);
    // Override redirect keeps the window manager from moving or framing the list, which the exact
    // positions below depend on.
    EXPECT_TRUE(a.override_redirect);
    vgui::Rect fieldRect = vgui::rootRect(box->textField);
    vgui::Rect listRect = vgui::rootRect(box->popupShell);
    Dimension innerWidth = 0;
    XtVaGetValues(box->innerForm, XmNwidth, &innerWidth, nullptr);
    EXPECT_EQ(listRect.width, innerWidth + 4);
    EXPECT_EQ(listRect.x, fieldRect.x - 4);
    // A rectangle's y plus its height is the first row below it, so the list touches the field
    // without a gap.
    EXPECT_EQ(listRect.y, fieldRect.y + fieldRect.height);
    // Xt writes as many bytes as the resource has, so the variable's type must match it: unsigned
    // char here, Dimension for the width above.
    unsigned char direction = 0;
    XtVaGetValues(box->arrowButton, XmNarrowDirection, &direction, nullptr);
    EXPECT_EQ(direction, XmARROW_UP);
    vgui::reviewShot("ZwComboBox2-open");
    // The arrow again takes it down and accepts what is selected.
    vgui::click(box->arrowButton);
    EXPECT_FALSE(box->isPoppedUp());
    XtVaGetValues(box->arrowButton, XmNarrowDirection, &direction, nullptr);
    EXPECT_EQ(direction, XmARROW_DOWN);
    EXPECT_EQ(field(), "one");
    EXPECT_TRUE(values.empty()) << "the choice did not change";
}

TEST_F(ZwComboBox2GuiTest, ClickingAnItemChoosesItOnce) {
    build(three);
    openWithArrow();
    clickItem(3);
    EXPECT_TRUE(vgui::waitUntil([&] { return !box->isPoppedUp(); }));
    EXPECT_EQ(field(), "three");
    EXPECT_EQ(values, std::vector<std::string>{"three"});
    EXPECT_EQ(box->rememberedPosition(), 3);
    // The remembered item again: told only with notify always.
    for (int always : {0, 1}) {
        box->notifyAlways = always;
        openWithArrow();
        clickItem(3);
        EXPECT_TRUE(vgui::waitUntil([&] { return !box->isPoppedUp(); }));
        // The first choice left one entry. With always 0 the count stays 1; with always 1 it
        // becomes 2.
        EXPECT_EQ(values.size(), 1u + always);
    }
}

TEST_F(ZwComboBox2GuiTest, APressOutsideTakesTheListDownWithoutAChoice) {
    build(three);
    openWithArrow();
    clickItem(2);  // selects two and takes the list down
    // Choosing "two" was reported; dropping that entry leaves the final check to cover the press
    // outside alone.
    values.clear();
    openWithArrow();
    // Select another item without releasing on it, then press outside.
    box->list.xmList()->selectPosition(3, false);
    vgui::clickRoot(5, 700);
    EXPECT_TRUE(vgui::waitUntil([&] { return !box->isPoppedUp(); }));
    EXPECT_FALSE(vgui::isViewable(box->popupShell));
    EXPECT_EQ(field(), "two");
    EXPECT_TRUE(values.empty());
}

// Escape in the list takes it down without a choice, and a click right
// after acts at once: the list stayed up, and the next click (on a
// dialog's Cancel, say) was spent taking it down. Return chooses.
TEST_F(ZwComboBox2GuiTest, EscapeTakesTheListDownAndTheNextClickActs_ItLeftTheListUp) {
    build(three);
    Widget buttonShell = makeShell("buttonShell", "Button");
    Widget button = XmCreatePushButton(buttonShell, const_cast<char*>("cancel"), nullptr, 0);
    XtManageChild(button);
    int presses = 0;
    XtAddCallback(
        button, XmNactivateCallback,
        [](Widget, XtPointer count, XtPointer) { ++*static_cast<int*>(count); }, &presses);
    ASSERT_TRUE(vgui::show(buttonShell));
    XMoveWindow(vgui::display(), XtWindow(buttonShell), 400, 100);
    vgui::processEvents();

    openWithArrow();
    // The list's selection now differs from the remembered "one", so an Escape that wrongly
    // accepted it would show "two" in the field.
    box->list.xmList()->selectPosition(2, false);
    vgui::moveTo(box->list.listWidget());
    vgui::pressKey("Escape");
    EXPECT_TRUE(vgui::waitUntil([&] { return !box->isPoppedUp(); }));
    EXPECT_TRUE(vgui::waitUntil([&] { return !vgui::isViewable(box->popupShell); }));
    EXPECT_EQ(field(), "one");
    EXPECT_TRUE(values.empty());
    vgui::click(button);
    // Exactly one click was made, so a click swallowed by a list still up would leave the count at
    // 0.
    EXPECT_TRUE(vgui::waitUntil([&] { return presses == 1; })) << "the click closed the list";

    openWithArrow();
    box->list.xmList()->selectPosition(2, false);
    vgui::moveTo(box->list.listWidget());
    vgui::pressKey("Return");
    EXPECT_TRUE(vgui::waitUntil([&] { return !box->isPoppedUp(); }));
    EXPECT_EQ(field(), "two");
    EXPECT_EQ(values, std::vector<std::string>{"two"});
}

TEST_F(ZwComboBox2GuiTest, NearTheScreensBottomTheListOpensAbove) {
    Screen* screen = DefaultScreenOfDisplay(vgui::display());
    // Only 60 pixels are left below the shell's top, too few for the list to drop down.
    build(three, 0, HeightOfScreen(screen) - 60);
    openWithArrow();
    vgui::Rect fieldRect = vgui::rootRect(box->textField);
    vgui::Rect listRect = vgui::rootRect(box->popupShell);
    EXPECT_EQ(listRect.y + listRect.height, fieldRect.y) << "just above the field";
    EXPECT_EQ(listRect.x, std::max(fieldRect.x - 4, 0)) << "never left of the screen";
    vgui::click(box->arrowButton);
}

TEST_F(ZwComboBox2GuiTest, NoGrabOutlivesTheBox) {
    // Another window with a button the user clicks afterwards.
    Widget other = makeShell("otherShell", "Other");
    XtVaSetValues(other, XmNx, 600, XmNy, 400, nullptr);
    Widget button = XmCreatePushButton(other, const_cast<char*>("press"), nullptr, 0);
    // Static, since a lambda without captures can reach it, and set to 0 again below in case the
    // test runs repeatedly in one process.
    static int presses = 0;
    presses = 0;
    XtAddCallback(
        button, XmNactivateCallback, [](Widget, XtPointer, XtPointer) { ++presses; }, nullptr);
    XtManageChild(button);
    ASSERT_TRUE(vgui::show(other));
    XMoveWindow(vgui::display(), XtWindow(other), 600, 400);
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        build(three);
        openWithArrow();
        if (way == 0)
            XtDestroyWidget(shell);  // the box's widgets go with the window
        else if (way == 1)
            box.reset();  // the box object goes first
        else
            box->unmanage();
        vgui::processEvents();
        vgui::click(button);
        // The count runs on through the rounds: 1, 2, then 3. A grab left behind would swallow the
        // click and leave it one short.
        EXPECT_EQ(presses, way + 1);
        box.reset();
        // In round 0 the shell is already destroyed, and destroying it twice would be an error.
        if (way > 0)
            XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

TEST_F(ZwComboBox2GuiTest, UpAndDownInTheField) {
    // At either end the key changes nothing and reports nothing: Up from 1 stays at 1, Down from 3
    // at 3. With nothing selected, Down picks item 1 while Up leaves the box empty.
    struct Case {
        bool editable;
        int selectBefore;  // 0: nothing
        const char* key;
        int after;
        int callbacks;
    };
    for (Case c :
         {Case{false, 1, "Up", 1, 0}, Case{false, 3, "Down", 3, 0}, Case{false, 1, "Down", 2, 1},
          Case{false, 3, "Up", 2, 1}, Case{true, 0, "Down", 1, 1}, Case{true, 0, "Up", 0, 0},
          Case{false, 2, "KP_Down", 3, 1}}) {
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.selectBefore));
        build(three, 100, 100, [&](ZwComboBox2& b) { b.setEditable(c.editable); });
        if (c.selectBefore)
            box->selectPosition(c.selectBefore, false);
        values.clear();
        vgui::moveTo(box->textField);
        vgui::pressKey(c.key);
        vgui::processEvents();
        // The list's selection and the box's remembered position are separate values and must move
        // together.
        EXPECT_EQ(box->list.xmList()->firstSelectedPosition(), c.after);
        EXPECT_EQ(box->rememberedPosition(), c.after);
        EXPECT_EQ(static_cast<int>(values.size()), c.callbacks);
        box.reset();
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
    // With the arrow insensitive the keys do nothing.
    build(three);
    values.clear();
    box->setSensitive(false);
    vgui::moveTo(box->textField);
    vgui::pressKey("Down");
    vgui::processEvents();
    EXPECT_EQ(box->rememberedPosition(), 1);
    EXPECT_TRUE(values.empty());
}

TEST_F(ZwComboBox2GuiTest, DeletingItems) {
    build({"a", "b", "c", "d"});
    box->selectPosition(3, false);
    EXPECT_EQ(field(), "c");
    box->deletePosition(1);
    EXPECT_EQ(box->rememberedPosition(), 2) << "moved up with its item";
    EXPECT_EQ(field(), "c");
    // Slot 2 is the data of "c", which is now at position 2; data stays with its item while
    // positions shift.
    box->deleteData(&comboSlots[2]);
    EXPECT_EQ(field(), "") << "the shown item went";
    EXPECT_EQ(box->rememberedPosition(), 0);
    // Two items are left, so position 7 names none and the call changes nothing.
    box->deletePosition(7);
    EXPECT_EQ(box->itemCount(), 2);
    // Starts at "b" and asks for 5 although only "b" and "d" remain; the count is cut to what is
    // there.
    box->deleteItems(&comboSlots[1], 5);
    EXPECT_EQ(box->itemCount(), 0);
    short columns = 0;
    XtVaGetValues(box->textField, XmNcolumns, &columns, nullptr);
    // An emptied box narrows to one column in spite of the 12 set in build().
    EXPECT_EQ(columns, 1);
    box->appendItem("again", &comboSlots[9]);
    EXPECT_EQ(field(), "again") << "a read-only box shows its only item";
    box->replaceItem(&comboSlots[9], "renamed");
    EXPECT_EQ(field(), "renamed");
    box->deleteAllItems();
    EXPECT_EQ(field(), "");
    EXPECT_TRUE(values.empty());
}

}  // namespace
