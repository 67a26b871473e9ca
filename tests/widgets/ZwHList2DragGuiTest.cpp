// Dragging items of the hierarchical list with the middle button through
// XTest: the drop place under the pointer (the top and bottom bands of a
// row, its middle), the drop check and the drop callback with the place
// they get, the XOR marker drawn while dragging and gone afterwards, and
// changes of the tree and of the view in the middle of a drag.
#include "tests/widgets/HListTestSupport.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace {

using hlisttest::nameOf;

enum Band { Top, Middle, Bottom };

// The rows of this tree (all in view):
//   0 A  1 a1  2 a2  3 a3  4 B  (5 b1  6 b2 hidden)  7 C  8 c1  9 D  10 d1  11 d2  12 E
const char* const kDragTree = "A+(a1! a2! a3!) B(b1! b2!) C+(c1!) D+(d1+(d2!)) E!";

class ZwHList2DragGuiTest : public hlisttest::HListGuiTest {
protected:
    void makeDragList(const std::function<void(ZwHList2&)>& more = nullptr) {
        makeList(kDragTree, [&](ZwHList2& l) {
            l.visibleRowCount = 16;
            l.setSelectionPolicy(2);
            l.dropCheck = [](ZwHList2*, ZwHListItem* dragged, ZwHListItem* parent, int index,
                             void* self) {
                auto* t = static_cast<ZwHList2DragGuiTest*>(self);
                t->checks.push_back(nameOf(dragged) + " " + nameOf(parent) + " " +
                                    std::to_string(index));
                return t->allowDrops;
            };
            l.dropCheckData = this;
            l.dropCallback = [](ZwHList2* list, ZwHListItem* dragged, ZwHListItem* parent,
                                int index, void* self) {
                auto* t = static_cast<ZwHList2DragGuiTest*>(self);
                t->drops.push_back(nameOf(dragged) + " " + nameOf(parent) + " " +
                                   std::to_string(index));
                if (t->onDrop)
                    t->onDrop(list, dragged, parent, index);
            };
            l.dropData = this;
            if (more)
                more(l);
        });
        window = list->treeGrid()->rowWindow();
    }

    // Runs what is pending and then the work procedures that Xt runs when
    // it is idle (the drop marker is drawn by one).
    static void runIdle() {
        vgui::processEvents();
        bool done = false;
        XtAppAddTimeOut(
            vgui::app(), 30,
            [](XtPointer flag, XtIntervalId*) { *static_cast<bool*>(flag) = true; }, &done);
        while (!done)
            XtAppProcessEvent(vgui::app(), XtIMAll);
    }

    XRectangle rectOf(const std::string& name) {
        XRectangle r{};
        EXPECT_TRUE(list->treeGrid()->rowRect(list->rowOfItem(item(name)), &r)) << name;
        return r;
    }
    static int bandY(const XRectangle& r, Band band) {
        return band == Top ? r.y : band == Bottom ? r.y + r.height - 1 : r.y + r.height / 2;
    }

    // Presses button 2 on the item's row (with the modifier keys held),
    // moves to the band of the target row and releases there. clean is the
    // window after the press, marked while dragging, left after the release
    // and redrawn after a full redraw on top of that.
    void drag(const std::string& from, const std::string& to, Band band,
              const std::vector<const char*>& modifiers = {},
              const std::function<void()>& beforeRelease = nullptr) {
        Display* d = vgui::display();
        vgui::Rect root = vgui::rootRect(window);
        XRectangle a = rectOf(from), b = rectOf(to);
        vgui::movePointer(root.x + a.x + 40, root.y + a.y + a.height / 2);
        for (const char* k : modifiers)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(k)), True, CurrentTime);
        XTestFakeButtonEvent(d, 2, True, CurrentTime);
        for (const char* k : modifiers)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(k)), False, CurrentTime);
        runIdle();
        clean = vgui::capture(window);
        int y = bandY(b, band);
        vgui::movePointer(root.x + b.x + 60, root.y + (y + a.y + a.height / 2) / 2);
        vgui::movePointer(root.x + b.x + 40, root.y + y);
        runIdle();
        marked = vgui::capture(window);
        if (beforeRelease)
            beforeRelease();
        XTestFakeButtonEvent(d, 2, False, CurrentTime);
        runIdle();
        left = vgui::capture(window);
        XClearArea(d, XtWindow(window), 0, 0, 0, 0, True);
        runIdle();
        redrawn = vgui::capture(window);
    }

    // The pixels the marker changed on the line y (between the frame's sides).
    int changedOnLine(int y) const {
        int n = 0;
        for (int x = 0; x < clean.width; ++x)
            n += clean.at(x, y) != marked.at(x, y);
        return n;
    }
    void expectNothingLeft() {
        EXPECT_EQ(list->drawnMarkerKind(), 0);
        EXPECT_EQ(list->dragItem(), nullptr);
        ASSERT_EQ(left.pixels.size(), redrawn.pixels.size());
        int differ = 0;
        for (size_t i = 0; i < left.pixels.size(); ++i)
            differ += left.pixels[i] != redrawn.pixels[i];
        EXPECT_EQ(differ, 0) << "marker pixels left on the screen";
    }

    Widget window = nullptr;
    vgui::Image clean, marked, left, redrawn;
    std::vector<std::string> checks, drops;
    bool allowDrops = true;
    std::function<void(ZwHList2*, ZwHListItem*, ZwHListItem*, int)> onDrop;
};

TEST_F(ZwHList2DragGuiTest, TheDropPlaceUnderThePointer) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        Band band;
        const char* drop;  // "" for none
        int marker;        // the kind drawn while over the place
    };
    const Case cases[] = {
        {"the top band of a row: after the previous sibling", "a3", "a2", Top, "a3 A 1", 1},
        {"the middle of a leaf: refused", "a1", "a3", Middle, "", 0},
        {"the middle of a collapsed parent: its first child", "c1", "B", Middle, "c1 B 0", 3},
        {"the middle of an expanded parent: its first child", "a1", "C", Middle, "a1 C 0", 3},
        {"the bottom band of a row: after it", "a1", "a3", Bottom, "a1 A 3", 2},
        {"the top band of row 1: refused", "a2", "a1", Top, "", 0},
        {"the top band of the first child: no previous sibling", "c1", "c1", Top, "", 0},
        {"the top band after an expanded sibling: after its deepest last descendant", "a1", "E",
         Top, "a1 d1 1", 1},
        {"the bottom band of a row that shows children: refused", "a1", "D", Bottom, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDragList();
        checks.clear();
        drops.clear();
        XRectangle target = rectOf(c.to);
        drag(c.from, c.to, c.band);
        // The press selected the dragged item, with a notification.
        EXPECT_EQ(selection(), c.from);
        EXPECT_EQ(notifications, 1);
        if (c.marker) {
            int s = list->treeGrid()->shadowThickness();
            int y = c.marker == 2 ? target.y + target.height : target.y;
            EXPECT_GT(changedOnLine(y), target.width / 2) << "no marker line at y " << y;
            if (c.marker == 3) {
                // The rectangle's sides.
                EXPECT_NE(clean.at(s + 1, target.y + target.height / 2),
                          marked.at(s + 1, target.y + target.height / 2));
                EXPECT_GT(changedOnLine(target.y + target.height - 1), target.width / 2);
            }
        } else {
            EXPECT_EQ(clean.pixels, marked.pixels) << "a marker for a refused place";
        }
        if (*c.drop) {
            EXPECT_EQ(drops, std::vector<std::string>{c.drop});
            ASSERT_FALSE(checks.empty());
            EXPECT_EQ(checks.back(), c.drop) << "the drop check asked about the same place";
        } else {
            EXPECT_TRUE(drops.empty());
        }
        expectNothingLeft();
        if (const char* dir = std::getenv("VARKO_GUI_SHOT_DIR"))
            marked.savePng(std::string(dir) + "/ZwHList2-drag-" + c.from + "-" + c.to + ".png");
    }
}

TEST_F(ZwHList2DragGuiTest, ARefusingCheckLeavesNoMarkerAndNoDrop) {
    makeDragList();
    allowDrops = false;
    drag("a1", "B", Middle);
    // Asked while over the place and again at the release.
    ASSERT_GE(checks.size(), 2u);
    EXPECT_EQ(checks.back(), "a1 B 0");
    EXPECT_EQ(clean.pixels, marked.pixels);
    EXPECT_TRUE(drops.empty());
    expectNothingLeft();
}

TEST_F(ZwHList2DragGuiTest, ModifiersAndTheDragStartCheck) {
    bool allowStart = true;
    makeDragList([&](ZwHList2& l) {
        l.dragStartCheck = [](ZwHList2*, ZwHListItem*, void* allow) {
            return *static_cast<bool*>(allow);
        };
        l.dragStartData = &allowStart;
    });
    // Shift held: no drag at all, nothing selected.
    drag("a1", "B", Middle, {"Shift_L"});
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(checks.empty());
    EXPECT_TRUE(drops.empty());
    expectNothingLeft();
    // A drag the start check refuses: the item is selected, nothing is
    // dragged.
    allowStart = false;
    drag("a1", "B", Middle);
    EXPECT_EQ(selection(), "a1");
    EXPECT_TRUE(checks.empty());
    EXPECT_TRUE(drops.empty());
    expectNothingLeft();
    // A selected item dragged again: no new notification.
    allowStart = true;
    int before = notifications;
    drag("a1", "B", Middle);
    EXPECT_EQ(notifications, before);
    EXPECT_EQ(drops, std::vector<std::string>{"a1 B 0"});
}

// The drop callback moves the item as the editor does: out of its parent,
// in at the place (one lower when it came from before the place).
TEST_F(ZwHList2DragGuiTest, TheDropCallbackMovesTheItemWithTheListsOperations) {
    makeDragList();
    onDrop = [](ZwHList2* l, ZwHListItem* dragged, ZwHListItem* parent, int index) {
        if (dragged->parent() == parent && dragged->index() < index)
            --index;
        l->removeItem(dragged->parent(), dragged);
        if (index == parent->childCount())
            l->appendItem(parent, dragged);
        else
            l->insertItem(parent, index, dragged);
        l->selectItem(dragged, true);
    };
    drag("a3", "a2", Top);
    EXPECT_EQ(rows(), "A a1 a3 a2 B b1 b2 C c1 D d1 d2 E");
    expectRowsMatchTree();
    expectNothingLeft();
    drag("a1", "a2", Bottom);
    EXPECT_EQ(rows(), "A a3 a2 a1 B b1 b2 C c1 D d1 d2 E");
    expectRowsMatchTree();
    drag("c1", "B", Middle);
    EXPECT_EQ(rows(), "A a3 a2 a1 B c1 b1 b2 C D d1 d2 E");
    expectRowsMatchTree();
    EXPECT_EQ(selection(), "a3 a1 c1") << "multiple rows: each press added its item";
    expectNothingLeft();
}

TEST_F(ZwHList2DragGuiTest, TheDraggedItemRemovedDuringTheDragIsForgotten) {
    makeDragList();
    drag("a2", "B", Middle, {}, [this] {
        EXPECT_EQ(list->drawnMarkerKind(), 3);
        EXPECT_EQ(list->dragItem(), item("a2"));
        list->removeItem(item("A"), item("a2"));
        EXPECT_EQ(list->drawnMarkerKind(), 0) << "rows changed under the marker";
        EXPECT_EQ(list->dragItem(), nullptr);
    });
    EXPECT_TRUE(drops.empty());
    expectNothingLeft();
    delete item("a2");
}

TEST_F(ZwHList2DragGuiTest, ScrollingAndRedrawsDuringTheDragLeaveNoMarkerBehind) {
    makeDragList([](ZwHList2& l) { l.visibleRowCount = 6; });
    list->scrollToItem(item("a2"), 0);
    runIdle();
    drag("a2", "B", Middle, {}, [this] {
        EXPECT_EQ(list->drawnMarkerKind(), 3);
        // Redrawn over the marker: a row changes, the window is exposed,
        // the rows scroll.
        list->selectItem(item("b1"), false);
        runIdle();
        XClearArea(vgui::display(), XtWindow(window), 0, 0, 0, 0, True);
        runIdle();
        list->treeGrid()->setScrollRow(1);
        runIdle();
        EXPECT_EQ(list->drawnMarkerKind(), 3);
        EXPECT_EQ(list->drawnMarkerRow(), list->rowOfItem(item("B")));
    });
    expectNothingLeft();
}

TEST_F(ZwHList2DragGuiTest, WithoutDragCallbacksButtonTwoDoesNothing) {
    makeList(kDragTree);
    window = list->treeGrid()->rowWindow();
    drag("a1", "B", Middle);
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(clean.pixels, marked.pixels);
    expectNothingLeft();
}

// The steps called directly, without the server.
TEST_F(ZwHList2DragGuiTest, TheStepsCalledDirectly) {
    makeDragList();
    XRectangle b = rectOf("B");
    ZwHListItem* parent = nullptr;
    int index = 7;
    EXPECT_FALSE(list->dropTarget(b.x + 10, bandY(b, Middle), &parent, &index))
        << "nothing dragged";
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(index, -1);
    XRectangle a1 = rectOf("a1");
    list->dragStart(a1.x + 10, bandY(a1, Middle));
    EXPECT_EQ(list->dragItem(), item("a1"));
    EXPECT_TRUE(list->dropTarget(b.x + 10, bandY(b, Middle), &parent, &index));
    EXPECT_EQ(parent, item("B"));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list->dropTarget(b.x + 10, 100000, &parent, &index)) << "no row there";
    list->drop(b.x + 10, bandY(b, Middle));
    EXPECT_EQ(drops, std::vector<std::string>{"a1 B 0"});
    EXPECT_EQ(list->dragItem(), nullptr);
    runIdle();
    EXPECT_EQ(list->drawnMarkerKind(), 0);
}

}  // namespace
