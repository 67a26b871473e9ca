// Item bubbles on a real X server: the delay before the first bubble,
// browsing from one owner to the next, the delay again after a pause, the
// filter, where the bubble goes, the list item bubble that follows the
// pointer, and owners or bubbles that go away while a timer is pending.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwItemBubble.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>

#include <memory>
#include <string>

namespace {

class ZwItemBubbleGuiTest : public vgui::GuiTest {
protected:
    void SetUp() override {
        vgui::GuiTest::SetUp();
        shell = makeShell("bubbleShell", "Bubbles");
        Arg formArgs[2];
        XtSetArg(formArgs[0], XmNwidth, 400);
        XtSetArg(formArgs[1], XmNheight, 200);
        form = XmCreateForm(shell, const_cast<char*>("bubbleForm"), formArgs, 2);
        XtManageChild(form);
        a = button("alphaBtn", 20, 0);
        b = button("betaBtn", 160, 0);
    }

    Widget button(const char* name, int x, int y) {
        Arg args[2];
        XtSetArg(args[0], XmNx, x);
        XtSetArg(args[1], XmNy, y);
        Widget w = XmCreatePushButton(form, const_cast<char*>(name), args, 2);
        XtManageChild(w);
        return w;
    }

    // A spot of the form away from every owner.
    void moveAway() {
        vgui::Rect f = vgui::rootRect(form);
        vgui::movePointer(f.x + 300, f.y + 150);
        vgui::processEvents();
    }

    static void waitForBrowsingToEnd() {
        EXPECT_TRUE(vgui::waitUntil([] { return !ZwItemBubble::isBrowsing(); }));
    }

    std::unique_ptr<ZwItemBubble> bubbleOn(Widget owner, const char* text) {
        auto bubble = std::make_unique<ZwItemBubble>();
        bubble->create(owner, "bubble");
        bubble->setText(text, 0);
        return bubble;
    }

    Widget shell = nullptr, form = nullptr, a = nullptr, b = nullptr;
};

TEST_F(ZwItemBubbleGuiTest, RestingShowsTheBubbleAndBrowsingShowsTheNextAtOnce) {
    auto bubbleA = bubbleOn(a, "Alpha bubble");
    auto bubbleB = bubbleOn(b, "Beta");
    ASSERT_TRUE(vgui::show(shell));
    moveAway();
    waitForBrowsingToEnd();

    vgui::moveTo(a);
    vgui::processEvents();
    EXPECT_FALSE(bubbleA->isShown()) << "no delay";
    ASSERT_TRUE(vgui::waitUntil([&] { return bubbleA->isShown(); }));
    EXPECT_TRUE(ZwItemBubble::isBrowsing());
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(bubbleA->shell); }));
    EXPECT_EQ(vgui::labelText(bubbleA->label), "Alpha bubble");
    // Centred below the owner.
    vgui::Rect owner = vgui::rootRect(a), bubble = vgui::rootRect(bubbleA->shell);
    EXPECT_EQ(bubble.y, owner.y + owner.height);
    EXPECT_NEAR(bubble.x + bubble.width / 2, owner.x + owner.width / 2, 2);
    vgui::reviewShot("ZwItemBubble-below", nullptr);

    // The next owner while browsing: at once, without its own delay.
    vgui::moveTo(b);
    vgui::processEvents();
    EXPECT_FALSE(bubbleA->isShown());
    EXPECT_TRUE(bubbleB->isShown());

    // After a pause longer than the grace period the delay applies again.
    moveAway();
    EXPECT_FALSE(bubbleB->isShown());
    EXPECT_TRUE(ZwItemBubble::isBrowsing());
    waitForBrowsingToEnd();
    vgui::moveTo(a);
    vgui::processEvents();
    EXPECT_FALSE(bubbleA->isShown());
    EXPECT_TRUE(vgui::waitUntil([&] { return bubbleA->isShown(); }));
    moveAway();
}

TEST_F(ZwItemBubbleGuiTest, AFilterThatSaysNoKeepsTheBubbleHiddenAndStartsNoBrowsing) {
    auto bubble = std::make_unique<ZwItemBubble>();
    int asked = 0;
    bubble->filter = [](ZwItemBubble*, void* count) -> Boolean {
        ++*static_cast<int*>(count);
        return False;
    };
    bubble->filterData = &asked;
    bubble->create(a, "bubble");
    bubble->setText("never", 0);
    ASSERT_TRUE(vgui::show(shell));
    moveAway();
    waitForBrowsingToEnd();
    vgui::moveTo(a);
    ASSERT_TRUE(vgui::waitUntil([&] { return asked > 0; }));
    vgui::processEvents();
    EXPECT_FALSE(bubble->isShown());
    EXPECT_FALSE(ZwItemBubble::isBrowsing());
    moveAway();
}

TEST_F(ZwItemBubbleGuiTest, PlacementCentredClampedAndByOffsets) {
    auto wide = bubbleOn(a, "A bubble text far wider than the space left of its owner");
    auto above = std::make_unique<ZwItemBubble>();
    above->below = 0;
    Widget low = button("lowBtn", 160, 100);
    above->create(low, "bubble");
    above->setText("Above", 1);
    auto offset = std::make_unique<ZwItemBubble>();
    offset->centred = 0;
    offset->xOffset = 7;
    offset->yOffset = 40;
    offset->create(b, "bubble");
    offset->setText("Offset", 0);
    ASSERT_TRUE(vgui::show(shell));
    for (ZwItemBubble* bubble : {wide.get(), above.get(), offset.get()})
        bubble->popup();
    ASSERT_TRUE(vgui::waitUntil([&] {
        return vgui::isViewable(wide->shell) && vgui::isViewable(above->shell) &&
               vgui::isViewable(offset->shell);
    }));
    EXPECT_EQ(vgui::rootRect(wide->shell).x, 0);
    vgui::Rect up = vgui::rootRect(above->shell);
    // Above the owner by the text's height and margins; the label's border
    // (1 on each side) is not counted, so the bubble overlaps by 2.
    EXPECT_EQ(up.y + up.height - 2, vgui::rootRect(low).y) << "above the owner";
    unsigned char alignment = 0;
    XtVaGetValues(above->label, XmNalignment, &alignment, nullptr);
    EXPECT_EQ(alignment, XmALIGNMENT_BEGINNING);
    // Not centred: the offsets from the owner's parent, that is the form.
    vgui::Rect f = vgui::rootRect(form);
    EXPECT_EQ(vgui::rootRect(offset->shell).x, f.x + 7);
    EXPECT_EQ(vgui::rootRect(offset->shell).y, f.y + 40);
    for (ZwItemBubble* bubble : {wide.get(), above.get(), offset.get()})
        bubble->popdown();
}

// A list of five rows of 20 pixels in one column 150 pixels wide.
class FiveRows : public ZwListItemBubbleHandler::ListClient {
public:
    explicit FiveRows(Widget area) : area(area) {}
    bool itemAt(int* row, int* column, int x, int y) override {
        if (x >= 150 || y >= 100)
            return false;
        *row = y / 20 + 1;
        *column = 1;
        return true;
    }
    int rowCount() override { return 5; }
    ZtStr itemText(int row, int column) override {
        return ZtStr(("item " + std::to_string(row) + "," + std::to_string(column)).c_str());
    }
    Widget widget() override { return area; }
    Widget area;
};

TEST_F(ZwItemBubbleGuiTest, TheListItemBubbleFollowsTheItemUnderThePointer) {
    Arg args[4];
    XtSetArg(args[0], XmNy, 60);
    XtSetArg(args[1], XmNwidth, 200);
    XtSetArg(args[2], XmNheight, 120);
    XtSetArg(args[3], XmNmarginWidth, 0);
    Widget area = XmCreateDrawingArea(form, const_cast<char*>("rows"), args, 4);
    XtManageChild(area);
    FiveRows client(area);
    auto handler = std::make_unique<ZwListItemBubbleHandler>(&client);
    handler->install();
    EXPECT_STREQ(XtName(handler->shell), "itemBubble");
    ASSERT_TRUE(vgui::show(shell));
    vgui::Rect r = vgui::rootRect(area);
    vgui::movePointer(r.x + 20, r.y + 45);  // row 3
    vgui::processEvents();
    EXPECT_STREQ(handler->text.chars(), "item 3,1");
    vgui::movePointer(r.x + 180, r.y + 45);  // right of the column
    vgui::processEvents();
    EXPECT_STREQ(handler->text.chars(), "");
    vgui::movePointer(r.x + 20, r.y + 5);
    vgui::processEvents();
    EXPECT_STREQ(handler->text.chars(), "item 1,1");
    // Rows and columns outside the client's give the empty text; the text
    // callback replaces the client's text.
    EXPECT_STREQ(handler->textAt(6, 1).chars(), "");
    EXPECT_STREQ(handler->textAt(2, 2).chars(), "");
    EXPECT_STREQ(handler->textAt(0, 1).chars(), "");
    handler->textCallback = [](ZwListItemBubbleHandler*, ZtStr* text, int row, void*) {
        text->sprintf("row %d in full", row);
    };
    EXPECT_STREQ(handler->textAt(4, 1).chars(), "row 4 in full");
    moveAway();
}

TEST_F(ZwItemBubbleGuiTest, OwnersAndBubblesThatGoWhileTheTimerIsPending) {
    auto bubbleA = bubbleOn(a, "Alpha");
    auto bubbleB = bubbleOn(b, "Beta");
    ASSERT_TRUE(vgui::show(shell));
    moveAway();
    waitForBrowsingToEnd();
    // The bubble object deleted while its timer is pending.
    vgui::moveTo(a);
    vgui::processEvents();
    bubbleA.reset();
    // The owner destroyed while its bubble's timer is pending.
    vgui::moveTo(b);
    vgui::processEvents();
    XtDestroyWidget(b);
    vgui::processEvents();
    EXPECT_EQ(bubbleB->owner, nullptr);
    EXPECT_EQ(bubbleB->shell, nullptr);
    vgui::waitUntil([] { return false; }, 1200);  // past both delays
    EXPECT_FALSE(bubbleB->isShown());
    EXPECT_FALSE(ZwItemBubble::isBrowsing());
    bubbleB.reset();
    moveAway();
}

}  // namespace
