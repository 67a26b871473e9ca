// The hierarchical list on a real X server: the rows after every change of
// the item tree (checked against the tree's pre-order), expanding and
// collapsing by the user, selection with its notifications, the ancestor
// highlight on the screen, select by pattern, and the buttons under the
// rows with the move buttons.
#include "tests/widgets/HListTestSupport.h"

#include "widgets/ZwLook.h"
#include "widgets/ZwPatternDialog.h"
#include "widgets/ZwXmStr.h"

#include <X11/IntrinsicP.h>
// After the Intrinsics, which it needs.
#include <X11/CompositeP.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <csignal>

namespace {

using hlisttest::HListGuiTest;
using hlisttest::nameOf;

// Adds to the shared list fixture the helpers that work on the screen: colours read back from a
// capture of the row window, and real clicks at rectangles the grid reports. They find a row by
// its item's name, so they keep working when rows are inserted or moved above it.
class ZwHList2GuiTest : public HListGuiTest {
protected:
    // The colour on the screen at the right end of the item's row.
    uint32_t rowColour(const std::string& name) {
        XRectangle r{};
        int row = list->rowOfItem(item(name));
        // A non-fatal check, because the fatal ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(list->treeGrid()->rowRect(row, &r)) << name;
        return vgui::capture(list->treeGrid()->rowWindow())
            .at(r.x + r.width - 4, r.y + r.height / 2);
    }
    // Turns an allocated pixel value into the 0xRRGGBB form that rowColour returns, so that the
    // two can be compared. XQueryColor gives 16 bits for a channel and the high byte is kept:
    // 0xa9a9 becomes 0xa9.
    uint32_t rgbOf(Pixel pixel) {
        Widget w = list->widget();
        XColor c;
        c.pixel = pixel;
        XQueryColor(XtDisplay(w), DefaultColormapOfScreen(XtScreen(w)), &c);
        return (static_cast<uint32_t>(c.red >> 8) << 16) |
               (static_cast<uint32_t>(c.green >> 8) << 8) | (c.blue >> 8);
    }
    // A click on the expand control of the item's row, with Control when asked.
    void clickControl(const std::string& name, bool control = false) {
        XRectangle c{};
        ASSERT_TRUE(list->treeGrid()->expandControlRect(list->rowOfItem(item(name)), &c)) << name;
        Display* d = vgui::display();
        // XTest presses physical keys, so the keysym must first be mapped to the keycode it has on
        // this server's keyboard.
        KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
        // Control goes down before the click and up after it, so that the button press itself
        // carries the modifier.
        if (control)
            XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
        vgui::clickAt(list->treeGrid()->rowWindow(), c.x + c.width / 2, c.y + c.height / 2);
        if (control)
            XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
        // Handles the events still pending, so that the caller can look at the items and callbacks
        // right away.
        vgui::processEvents();
    }
    // Aims 20 pixels in from the right end of the row. The tests expect such a click to select the
    // row and not to toggle it, which is what clickControl is for.
    void clickRow(const std::string& name) {
        XRectangle r{};
        ASSERT_TRUE(list->treeGrid()->rowRect(list->rowOfItem(item(name)), &r)) << name;
        vgui::clickAt(list->treeGrid()->rowWindow(), r.x + r.width - 20, r.y + r.height / 2);
    }
};

// A plus sign marks an expanded item, an exclamation mark a leaf, and parentheses hold the
// children. The pre-order rows are A 0, a1 1, a2 2, x 3, y 4, a3 5, B 6, b1 7 and C 8; x, y and b1
// start hidden below collapsed parents.
const char* const kTree = "A+(a1! a2(x! y!) a3!) B(b1!) C";

// ---------------------------------------------------------------------------
// The rows follow the item tree

TEST_F(ZwHList2GuiTest, EveryChangeKeepsTheRowsThePreOrderOfTheTree) {
    // The string rows names the row of every item, hidden ones included, while shown leaves out
    // the rows below a collapsed ancestor. A change can therefore alter the first and not the
    // second.
    struct Case {
        const char* what;
        std::function<void(ZwHList2&, ZwHList2GuiTest&)> change;
        const char* rows;
        const char* shown;
    };
    const Case cases[] = {
        {"as filled", [](ZwHList2&, ZwHList2GuiTest&) {}, "A a1 a2 x y a3 B b1 C",
         "A a1 a2 a3 B C"},
        {"append into a collapsed item: hidden, after its last descendant",
         [](ZwHList2& l, ZwHList2GuiTest& t) { l.appendItem(t.item("a2"), t.make("z!")); },
         "A a1 a2 x y z a3 B b1 C", "A a1 a2 a3 B C"},
        {"append to an item without children: right after it",
         [](ZwHList2& l, ZwHList2GuiTest& t) { l.appendItem(t.item("C"), t.make("c1!")); },
         "A a1 a2 x y a3 B b1 C c1", "A a1 a2 a3 B C"},
        {"append a subtree at the top",
         [](ZwHList2& l, ZwHList2GuiTest& t) { l.appendTopItem(t.make("D+(d1 d2(d3))")); },
         "A a1 a2 x y a3 B b1 C D d1 d2 d3", "A a1 a2 a3 B C D d1 d2"},
        {"append children in one insertion",
         [](ZwHList2& l, ZwHList2GuiTest& t) {
             // Two items go in with one call, and q brings its own child r, so three rows must
             // appear after b1, the last descendant of B.
             ZtList<ZwHListItem*> more;
             more.append(t.make("p!"));
             more.append(t.make("q(r)"));
             l.appendChildren(t.item("B"), more);
         },
         "A a1 a2 x y a3 B b1 p q r C", "A a1 a2 a3 B C"},
        {"insert at index 0 under the root: row 0",
         [](ZwHList2& l, ZwHList2GuiTest& t) { l.insertItem(nullptr, 0, t.make("Z")); },
         "Z A a1 a2 x y a3 B b1 C", "Z A a1 a2 a3 B C"},
        {"insert at the child count: as an append",
         [](ZwHList2& l, ZwHList2GuiTest& t) { l.insertItem(t.item("A"), 3, t.make("a4!")); },
         "A a1 a2 x y a3 a4 B b1 C", "A a1 a2 a3 a4 B C"},
        {"insert between two children of a collapsed item",
         [](ZwHList2& l, ZwHList2GuiTest& t) { l.insertItem(t.item("a2"), 1, t.make("w!")); },
         "A a1 a2 x w y a3 B b1 C", "A a1 a2 a3 B C"},
        {"insert first",
         [](ZwHList2& l, ZwHList2GuiTest& t) { l.insertFirst(t.item("A"), t.make("a0(k)")); },
         "A a0 k a1 a2 x y a3 B b1 C", "A a0 a1 a2 a3 B C"},
        {"remove a subtree: 1 + its descendants",
         [](ZwHList2& l, ZwHList2GuiTest& t) {
             // The pointer is kept because the removal only unlinks the item. Its memory then
             // belongs to the caller, who deletes the children first and the item last.
             ZwHListItem* a2 = t.item("a2");
             l.removeItem(t.item("A"), a2);
             EXPECT_EQ(a2->childCount(), 2) << "the subtree stays linked";
             EXPECT_FALSE(l.hasRow(a2->child(1)));
             a2->deleteChildren();
             delete a2;
         },
         "A a1 a3 B b1 C", "A a1 a3 B C"},
        {"remove the children",
         [](ZwHList2& l, ZwHList2GuiTest& t) {
             // The children are copied out first: after removeChildren the parent no longer lists
             // them, and they still have to be deleted.
             std::vector<ZwHListItem*> gone;
             for (ZwHListItem* c : t.item("A")->children().items())
                 gone.push_back(c);
             l.removeChildren(t.item("A"));
             for (ZwHListItem* c : gone) {
                 c->deleteChildren();
                 delete c;
             }
         },
         "A B b1 C", "A B C"},
        {"remove the root's children: every row goes",
         [](ZwHList2& l, ZwHList2GuiTest&) {
             // The same copy for the root's children. Their rows must be gone before the items are
             // deleted, which hasRow checks while the pointers are still valid.
             std::vector<ZwHListItem*> gone;
             for (ZwHListItem* c : l.root()->children().items())
                 gone.push_back(c);
             l.removeChildren(l.root());
             EXPECT_EQ(l.root()->childCount(), 0);
             for (ZwHListItem* c : gone) {
                 EXPECT_FALSE(l.hasRow(c));
                 c->deleteChildren();
                 delete c;
             }
         },
         "", ""},
        {"remove a top item",
         [](ZwHList2& l, ZwHList2GuiTest& t) {
             // The name lookup of the fixture still finds B after the removal, so the item can be
             // deleted through it.
             l.removeTopItem(t.item("B"));
             t.item("B")->deleteChildren();
             delete t.item("B");
         },
         "A a1 a2 x y a3 C", "A a1 a2 a3 C"},
        {"link items apart from the list, then rebuild",
         [](ZwHList2& l, ZwHList2GuiTest& t) {
             // Linking and expanding on the item itself goes past the list, so c1 has no row until
             // rebuild walks the tree again. Since C is expanded by then, c1 also shows.
             t.item("C")->addChild(t.make("c1!"));
             t.item("C")->setExpanded(true);
             l.rebuild();
         },
         "A a1 a2 x y a3 B b1 C c1", "A a1 a2 a3 B C c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh list for each case, so no case depends on the changes of the one before it.
        makeList(kTree);
        c.change(*list, *this);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(shownRows(), c.shown);
        // The strings above fix the expected order by hand; this compares the rows with the item
        // tree itself, which would also catch a tree and rows that drifted apart.
        expectRowsMatchTree();
    }
}

// Items removed at once, however they lie, leave the rows, the item tree,
// the selection and the focus that removing each from its parent in turn
// leaves.
TEST_F(ZwHList2GuiTest, ItemsRemovedAtOnceLeaveWhatRemovingEachLeaves) {
    // Here a2 and D start expanded, unlike in kTree, so that y is in view and can hold the focus.
    // Before any removal y is row 4.
    const char* const tree = "A+(a1! a2+(x! y!) a3!) B(b1!) C D+(d1! d2(d3!))";
    struct Case {
        const char* what;
        std::vector<std::string> items;
        const char* rows;
    };
    // In the second case y is taken out of a2 before a2 goes, and C is named twice; the repeated
    // name must change nothing more. In the fourth case c1 is a child of C without a row, so its
    // removal concerns the item tree alone.
    const Case cases[] = {
        {"across the levels", {"a1", "x", "B", "d3"}, "A a2 y a3 C D d1 d2"},
        {"one inside another, one twice", {"y", "a2", "C", "C"}, "A a1 a3 B b1 D d1 d2 d3"},
        {"every top item", {"D", "B", "A", "C"}, ""},
        {"one linked apart from the list", {"c1", "a3"}, "A a1 a2 x y B b1 C D d1 d2 d3"},
        {"none", {}, "A a1 a2 x y a3 B b1 C D d1 d2 d3"},
    };
    // Sets up the same tree, selection and focus for both ways of removing, so that a difference
    // afterwards can only come from the removal.
    auto prepare = [&](const Case& c) {
        makeList(tree, [](ZwHList2& l) { l.setSelectionPolicy(2); });
        // The item c1 is not part of the tree string. It is linked by hand after the list is
        // filled, and without a rebuild it gets no row.
        if (std::find(c.items.begin(), c.items.end(), "c1") != c.items.end())
            item("C")->addChild(make("c1!"));  // no row
        // The selected items lie on several levels, some in removed subtrees and some outside
        // them, so both a lost selection and one shifted to a wrong row would show.
        for (const char* name : {"a1", "y", "b1", "C", "d1", "d3"})
            list->selectItem(item(name), false);
        // The focus row has to follow its item or be replaced. In the first case a1 and x
        // disappear above y, which moves from row 4 to row 2; in the second case y itself goes.
        list->treeGrid()->setFocusRow(list->rowOfItem(item("y")));
    };
    // Each removed item once, whatever it held when removed.
    auto deleteRemoved = [&](const std::vector<std::string>& names) {
        std::vector<ZwHListItem*> items;
        for (const std::string& name : names)
            items.push_back(item(name));
        // Sorting brings equal pointers together so that unique can drop them. Without this the C
        // named twice would be deleted twice.
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        for (ZwHListItem* gone : items) {
            // This deletes what is still linked below the item. A removed y is no longer a child
            // of the removed a2, so deleting both, in whichever order the pointers sort, frees y
            // once.
            gone->deleteChildren();
            delete gone;
        }
    };
    // The first half removes the items one by one and records the outcome; the second half repeats
    // it on a new list with a single removeItems call and compares.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c);
        // The parent is asked for at the moment of each removal, because an earlier step of the
        // loop may already have detached the item.
        for (const std::string& name : c.items)
            list->removeItem(item(name)->parent(), item(name));
        // The outcome is kept as strings and a number, since the next prepare replaces both the
        // list and its items.
        const std::string rowsInTurn = rows(), shownInTurn = shownRows(),
                          selectedInTurn = selection();
        const int focusInTurn = list->treeGrid()->focusRow();
        // The removed items are no longer in the list, so the test must delete them now, while
        // their names still lead to them; prepare makes new items under the same names.
        deleteRemoved(c.items);

        prepare(c);
        std::vector<ZwHListItem*> items;
        for (const std::string& name : c.items)
            items.push_back(item(name));
        list->removeItems(items);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(rows(), rowsInTurn);
        EXPECT_EQ(shownRows(), shownInTurn);
        EXPECT_EQ(selection(), selectedInTurn);
        EXPECT_EQ(list->treeGrid()->focusRow(), focusInTurn);
        expectRowsMatchTree();
        // The pointers are used once more before deleteRemoved frees them; the order of these two
        // steps must stay.
        for (ZwHListItem* gone : items)
            EXPECT_FALSE(list->hasRow(gone)) << nameOf(gone);
        deleteRemoved(c.items);
    }
}

TEST_F(ZwHList2GuiTest, ARootOfItsOwnAndTheTopLevelOffset) {
    // With an offset of 0 the top items sit at level 0, which the check of row 0 confirms.
    makeList(kTree, [](ZwHList2& l) { l.topLevelOffset = 0; });
    expectRowsMatchTree();
    EXPECT_EQ(list->treeGrid()->rowLevel(0), 0);
    ZwHListItem* a = item("A");
    // The new root has no row of its own: its children become the top rows, and they start again
    // at level 0 although they are one level down in the tree.
    list->setRoot(a);
    EXPECT_EQ(list->root(), a);
    EXPECT_EQ(rows(), "a1 a2 x y a3");
    EXPECT_EQ(list->treeGrid()->rowLevel(0), 0);
    expectRowsMatchTree();
    // The built-in root no longer lists the top items: they are the
    // caller's again.
    list->resetRoot();
    EXPECT_EQ(list->root()->childCount(), 0);
    // The rows of the former root stay until this rebuild, which walks the now childless built-in
    // root and leaves none.
    list->rebuild();
    EXPECT_EQ(rows(), "");
    EXPECT_FALSE(list->hasRow(item("a1")));
    // Neither root of the list holds these items any more, so the test deletes them, children
    // first.
    for (const char* top : {"A", "B", "C"}) {
        item(top)->deleteChildren();
        delete item(top);
    }
}

TEST_F(ZwHList2GuiTest, UpdateItemSetsOnlyWhatDiffers) {
    makeList(kTree);
    auto* a2 = static_cast<hlisttest::TextItem*>(item("a2"));
    int row = list->rowOfItem(a2);
    // An XmString is a pointer, so the comparison after the update tests identity: the same
    // pointer means that the row's string was not replaced by an equal one.
    XmString before = list->treeGrid()->rowString(row);
    list->updateItem(a2);
    EXPECT_EQ(list->treeGrid()->rowString(row), before) << "nothing changed, nothing set";
    // Writing to the item does not reach the grid. The text and the expanded state change on the
    // screen when updateItem compares the item with its row.
    a2->name = "a2 renamed";
    a2->setExpanded(true);
    list->updateItem(a2);
    EXPECT_STREQ(list->treeGrid()->rowText(row).chars(), "a2 renamed");
    EXPECT_TRUE(list->treeGrid()->rowIsExpanded(row));
    EXPECT_EQ(shownRows(), "A a1 a2 renamed x y a3 B C");
    // A leaf offers no expansion even while it still has children linked, as a2 has x and y here.
    a2->leaf = true;
    list->updateItem(a2);
    EXPECT_FALSE(list->treeGrid()->rowExpands(row));
}

TEST_F(ZwHList2GuiTest, SiblingsAndRowLookups) {
    makeList(kTree);
    // The direction is 1 for the next sibling and 0 for the previous one. Past either end the
    // answer is null, and siblings of other parents are not looked at: a3 has no next one although
    // B follows it.
    EXPECT_EQ(list->sibling(item("a2"), 1), item("a3"));
    EXPECT_EQ(list->sibling(item("a2"), 0), item("a1"));
    EXPECT_EQ(list->sibling(item("a3"), 1), nullptr);
    EXPECT_EQ(list->sibling(item("a1"), -1), nullptr);
    int first = -1, last = -1;
    // The range starts at the item's own row and ends at its last descendant, hidden or not: a2 is
    // row 2 and y is row 4.
    list->getPosRange(&first, &last, item("a2"));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    list->getPosRange(&first, &last, item("B"));
    EXPECT_EQ(last, 7);
    EXPECT_EQ(list->itemOfRow(99), nullptr);
    EXPECT_EQ(list->itemOfRow(-1), nullptr);
    // This item was never put into the list, so the lookups must answer -1 and false instead of
    // aborting, as selectItem and updateItem do for such an item.
    hlisttest::TextItem stray("stray");
    EXPECT_EQ(list->rowOfItem(&stray), -1);
    EXPECT_FALSE(list->hasRow(&stray));
}

TEST_F(ZwHList2GuiTest, BrokenInvariantsAbortWithTheirMessages) {
    struct Case {
        const char* message;
        std::function<void(ZwHList2&)> call;
    };
    // The two wordings with and without a full stop belong to different calls, so the texts must
    // stay exactly as they are. The remaining entries ask for a selection that does not exist, a
    // row far past the single one, and a policy that is not accepted.
    const Case cases[] = {
        {"cannot find closure.",
         [](ZwHList2& l) {
             hlisttest::TextItem s("s");
             l.selectItem(&s, false);
         }},
        {"cannot find closure.",
         [](ZwHList2& l) {
             hlisttest::TextItem s("s");
             l.updateItem(&s);
         }},
        {"cannot find closure",
         [](ZwHList2& l) {
             hlisttest::TextItem s("s");
             l.appendItem(&s, new hlisttest::TextItem("t"));
         }},
        {"HList selectedItem: unable to find closure.", [](ZwHList2& l) { l.selectedItem(); }},
        {"cannot find item for position.", [](ZwHList2& l) { l.scrollToPosition(50); }},
        {"Invalid selection policy.", [](ZwHList2& l) { l.setSelectionPolicy(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The abort would end the whole test program, so each call runs in a child process. The
        // return of 0 is reached only when the call did not abort, and the signal check then
        // fails.
        vgui::ChildResult result = vgui::runInChildSession([&] {
            ZwHList2 l;
            hlisttest::TextItem* a = new hlisttest::TextItem("a");
            l.appendTopItem(a);
            c.call(l);
            return 0;
        });
        EXPECT_EQ(result.signal, SIGABRT);
        // The output is compared as a whole, so anything else the child prints also fails the
        // case.
        EXPECT_EQ(result.output, std::string(c.message) + "\n");
    }
}

// ---------------------------------------------------------------------------
// Expanding and collapsing by the user

TEST_F(ZwHList2GuiTest, ExpandControlsSetTheItemsAndControlGoesDown) {
    std::vector<std::string> heard;
    makeList("R+(P(Q(q1!) S+(s1(s2!)) T!) U(u1!))", [&](ZwHList2& l) {
        // These lambdas capture nothing, so they reach the vector through the data pointer. Both
        // callbacks write to the same vector, which records their order as well.
        l.expandCallback = [](ZwHList2*, ZwHListItem* item, void* h) {
            static_cast<std::vector<std::string>*>(h)->push_back("expand " + nameOf(item));
        };
        l.collapseCallback = [](ZwHList2*, ZwHListItem* item, void* h) {
            static_cast<std::vector<std::string>*>(h)->push_back("collapse " + nameOf(item));
        };
        l.expandData = l.collapseData = &heard;
    });
    EXPECT_EQ(shownRows(), "R P U");
    // P opens one level: Q stays closed, but s1 shows at once because S kept its expanded flag
    // while it was hidden.
    clickControl("P");
    EXPECT_TRUE(item("P")->isExpanded());
    EXPECT_EQ(shownRows(), "R P Q S s1 T U");
    clickControl("P");
    EXPECT_FALSE(item("P")->isExpanded());
    // Control: every collapsed descendant too; S, already expanded, is
    // passed over with its subtree (s1 stays collapsed).
    clickControl("P", true);
    // Q was collapsed and has been opened by the Control click on P, while q1, a leaf, merely
    // comes into view.
    EXPECT_TRUE(item("Q")->isExpanded());
    EXPECT_FALSE(item("s1")->isExpanded());
    EXPECT_FALSE(item("T")->isExpanded()) << "a leaf is left alone";
    EXPECT_EQ(shownRows(), "R P Q q1 S s1 T U");
    expectRowsMatchTree();
    clickControl("R", true);  // collapses R and every expanded descendant
    EXPECT_FALSE(item("P")->isExpanded());
    EXPECT_FALSE(item("S")->isExpanded());
    EXPECT_EQ(shownRows(), "R");
    expectRowsMatchTree();
    // The Control clicks changed Q and S as well, yet the callbacks name just the item that was
    // clicked, once for each click.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"expand P", "collapse P", "expand P", "collapse R"}));
    EXPECT_EQ(notifications, 0) << "expanding selects nothing";
}

TEST_F(ZwHList2GuiTest, ShowingAndScrollingToAnItemExpandsItsAncestors) {
    // Three collapsed levels at the top and 30 leaves below them make a list that needs both
    // expanding and scrolling to bring an item into view.
    std::string tree = "A(a1(a2(a3!)))";
    for (int i = 0; i < 30; ++i)
        tree += " T" + std::to_string(i) + "!";
    tree += " Z(z1!)";
    makeList(tree);
    ZwHListItem* a3 = item("a3");
    EXPECT_FALSE(list->isRowVisible(a3));
    list->showItem(a3);
    EXPECT_TRUE(item("A")->isExpanded() && item("a1")->isExpanded() && item("a2")->isExpanded());
    vgui::processEvents();
    EXPECT_TRUE(list->isRowVisible(a3));
    expectRowsMatchTree();
    // This expands Z as showItem expanded the ancestors of a3, and in addition moves the keyboard
    // focus to the target row.
    list->scrollToItem(item("z1"), 0);
    vgui::processEvents();
    EXPECT_TRUE(item("Z")->isExpanded());
    EXPECT_TRUE(list->isRowVisible(item("z1")));
    EXPECT_EQ(list->treeGrid()->focusRow(), list->rowOfItem(item("z1")));
    // T10 is row 14 of 36 by now, with 21 rows after it, so there is enough below to place it at
    // the very top.
    list->scrollToItem(item("T10"), 0);
    EXPECT_EQ(list->topItem(), item("T10"));
    EXPECT_EQ(list->scrollRow(), list->rowOfItem(item("T10")));
    list->scrollToPosition(0);
    EXPECT_EQ(list->scrollRow(), 0);
}

// ---------------------------------------------------------------------------
// Selection

TEST_F(ZwHList2GuiTest, SelectionFromCodeAndByTheUserNotifiesOncePerChange) {
    makeList(kTree, [](ZwHList2& l) { l.setSelectionPolicy(2); });
    // The second argument asks for a notification. Under the multiple policy the second call adds
    // a3 to a1 and does not replace it.
    list->selectItem(item("a1"), true);
    list->selectItem(item("a3"), true);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(selection(), "a1 a3");
    EXPECT_EQ(list->selectedItem(), item("a1"));
    EXPECT_EQ(list->firstSelectedRow(), 1);
    EXPECT_EQ(list->selectedRowCount(), 2);
    EXPECT_TRUE(list->isSelected(item("a3")));
    // The focus went along with the latest selection, not with the first selected row.
    EXPECT_EQ(list->treeGrid()->focusRow(), list->rowOfItem(item("a3")));
    // Without the notification the count stays at 2 although the selection has changed.
    list->deselectItem(item("a1"), false);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(selection(), "a3");
    list->deselectAll(true);
    EXPECT_EQ(notifications, 3);
    EXPECT_FALSE(list->hasSelection());
    EXPECT_EQ(list->firstSelectedRow(), -1);
    // Several at once: one notification; items without a row are passed
    // over and make the answer false.
    ZtDArray<ZwHListItem*> items;
    items.append(item("A"));
    items.append(item("C"));
    hlisttest::TextItem stray("stray");
    items.append(&stray);
    // The answer is false because of the stray item, but A and C are selected all the same: a bad
    // entry does not undo the others.
    EXPECT_FALSE(list->selectItems(items, true));
    EXPECT_EQ(selection(), "A C");
    EXPECT_EQ(notifications, 4);
    // A click: one notification.
    clickRow("B");
    // A plain click replaces A and C even under the multiple policy, and dropping two rows and
    // adding one still counts as one change.
    EXPECT_EQ(selection(), "B");
    EXPECT_EQ(notifications, 5);
    // A selection removed with its rows.
    list->removeTopItem(item("B"));
    // The removal takes the row out of the selection, so no selected row is left that points to an
    // item about to be deleted.
    EXPECT_FALSE(list->hasSelection());
    item("B")->deleteChildren();
    delete item("B");
}

// Return used to activate the selected row, not the row with the keyboard
// focus: after a click on a1 and three Down presses the focus frame was on
// a3 and the activation reported a1.
TEST_F(ZwHList2GuiTest, ReturnActivatesTheRowWithTheKeyboardFocus) {
    // Static, because the activate callback captures nothing and is given no data pointer. It is
    // cleared since its contents outlive one run of the test.
    static std::vector<std::string> activated;
    activated.clear();
    makeList(kTree, [](ZwHList2& l) {
        l.setSelectionPolicy(2);
        l.activateCallback = [](ZwHList2* list, void*) {
            activated.push_back(nameOf(list->selectedItem()));
        };
    });
    // The grid's row and the item's flag are two states, and both are set so that they agree. With
    // a2 open, three Down presses from a1 pass a2 and x and end on y.
    list->treeGrid()->setRowExpanded(list->rowOfItem(item("a2")), true);
    item("a2")->setExpanded(true);
    clickRow("a1");
    EXPECT_EQ(notifications, 1);
    vgui::moveTo(list->treeGrid()->rowWindow());
    for (int i = 0; i < 3; ++i)
        vgui::pressKey("Down");
    EXPECT_EQ(list->treeGrid()->focusRow(), list->rowOfItem(item("y")));
    EXPECT_EQ(selection(), "a1") << "under the multiple policy the arrows only move the focus";
    vgui::pressKey("Return");
    // The callback reads the selected item, so hearing y proves that Return selected the focus row
    // before it called the callback.
    EXPECT_EQ(activated, std::vector<std::string>{"y"});
    EXPECT_EQ(selection(), "y");
    EXPECT_EQ(notifications, 2) << "one notification for the new selection";
    // Return on a selected focus row changes nothing before activating.
    vgui::pressKey("Return");
    EXPECT_EQ(activated, (std::vector<std::string>{"y", "y"}));
    EXPECT_EQ(notifications, 2);
}

// The keys that expand and collapse reach the items as the expand control
// does: the item's flag, the callbacks, and Control for the subtree.
TEST_F(ZwHList2GuiTest, KeysExpandAndCollapseTheItems) {
    // Static and cleared for the same reason as in the test above: the callbacks have no captures
    // and ignore their data argument.
    static std::vector<std::string> calls;
    calls.clear();
    makeList(kTree, [](ZwHList2& l) {
        l.expandCallback = [](ZwHList2*, ZwHListItem* it, void*) {
            calls.push_back("expand " + nameOf(it));
        };
        l.collapseCallback = [](ZwHList2*, ZwHListItem* it, void*) {
            calls.push_back("collapse " + nameOf(it));
        };
    });
    // The click gives B both the selection and the keyboard focus, from which the following keys
    // start.
    clickRow("B");
    vgui::moveTo(list->treeGrid()->rowWindow());
    vgui::pressKey("Right");
    EXPECT_TRUE(item("B")->isExpanded());
    EXPECT_EQ(shownRows(), "A a1 a2 a3 B b1 C");
    vgui::pressKey("Down");
    EXPECT_EQ(selection(), "b1") << "browse: the selection follows the focus";
    // The first Left only moves from b1 to its parent and leaves B open. It takes the second one,
    // pressed on B itself, to collapse it.
    vgui::pressKey("Left");
    EXPECT_EQ(selection(), "B") << "Left on a child goes to its parent";
    vgui::pressKey("Left");
    EXPECT_FALSE(item("B")->isExpanded());
    clickRow("A");
    vgui::pressKey("Left");
    vgui::pressKey("Right", {"Control_L"});
    EXPECT_TRUE(item("a2")->isExpanded()) << "Control expands the whole subtree";
    // The move from b1 to B called nothing, and a2, expanded along with A, has no entry of its
    // own: the callbacks name the item the key acted on.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"expand B", "collapse B", "collapse A", "expand A"}));
    expectRowsMatchTree();
}

// The rows take the keyboard focus when the list's shell opens, ahead of
// the "U" and "S" buttons of the title line, and the focus frame shows.
TEST_F(ZwHList2GuiTest, TheRowsTakeTheFocusWhenTheShellOpens) {
    // A shell of its own that is not shown yet, so that the list is complete before the shell
    // opens and the first focus is decided.
    Widget own = makeShell("hlistFocusShell", "Focus");
    Widget ownForm = XmCreateForm(own, const_cast<char*>("focusForm"), nullptr, 0);
    XtManageChild(ownForm);
    ZwHList2 focusList;
    focusList.title = "Tree";
    // The title line's buttons are switched on because they compete with the rows for the first
    // focus; without them the test would prove little.
    focusList.selectionButtons = focusList.unselectButton = focusList.patternButton = true;
    focusList.visibleRowCount = 6;
    ZwArgList args;
    args.attachForm("LRTB");
    focusList.create(ownForm, "focusList", args);
    // The items are not made by the fixture, so they need a name map of their own for the check at
    // the end.
    std::map<std::string, ZwHListItem*> names;
    for (ZwHListItem* it : hlisttest::parseTree("P Q R", names))
        focusList.appendTopItem(it);
    focusList.manage();
    ASSERT_TRUE(vgui::show(own));
    vgui::moveTo(focusList.treeGrid()->rowWindow());
    vgui::processEvents();
    EXPECT_EQ(XmGetFocusWidget(own), focusList.treeGrid()->rowWindow());
    EXPECT_EQ(focusList.treeGrid()->focusRow(), 0) << "the first row in view gets the frame";
    vgui::pressKey("Down");
    // The list keeps the default browse policy, under which moving the focus from P to Q also
    // selects Q.
    EXPECT_EQ(focusList.selectedItem(), names["Q"]);
}

TEST_F(ZwHList2GuiTest, BrowsePolicyKeepsOneRow) {
    makeList(kTree);
    // No policy was set, so this also fixes the default, 1.
    EXPECT_EQ(list->selectionPolicy(), 1);
    list->selectItem(item("a1"), false);
    list->selectItem(item("C"), false);
    EXPECT_EQ(selection(), "C");
    EXPECT_EQ(notifications, 0);
}

TEST_F(ZwHList2GuiTest, TheAncestorsOfSelectedRowsAreHighlighted) {
    makeList("G+(P+(K! L!) Q!) H(h1!)", [](ZwHList2& l) {
        l.setSelectionPolicy(2);
        l.ancestorHighlight = true;
    });
    // The ordinary background is taken from row 0 before anything is selected; later G would give
    // the highlight colour.
    uint32_t plain = rgbOf(list->treeGrid()->rowBackground(0));
    const uint32_t gray = 0xa9a9a9;  // "dark gray"
    // The path to K runs over P and G. The sibling L, the uncle Q and the other branch H must keep
    // the plain colour.
    list->selectItem(item("K"), true);
    vgui::processEvents();
    EXPECT_EQ(rowColour("G"), gray);
    EXPECT_EQ(rowColour("P"), gray);
    EXPECT_EQ(rowColour("Q"), plain);
    EXPECT_EQ(rowColour("L"), plain);
    EXPECT_EQ(rowColour("H"), plain);
    EXPECT_TRUE(item("K")->isMarked()) << "the selected row is marked too";
    vgui::reviewShot("ZwHList2-highlight", shell);
    // A second selection in another branch: its own ancestor only.
    list->selectItem(item("h1"), false);
    vgui::processEvents();
    EXPECT_EQ(rowColour("H"), gray);
    EXPECT_EQ(rowColour("G"), gray);
    // Deselecting one item takes the highlight off its ancestors.
    list->deselectItem(item("K"), false);
    vgui::processEvents();
    // G and P had K as their one selected descendant and turn plain, while H keeps the colour that
    // h1 gives it.
    EXPECT_EQ(rowColour("G"), plain);
    EXPECT_EQ(rowColour("P"), plain);
    EXPECT_EQ(rowColour("H"), gray);
    // By the user: a click highlights as well.
    clickRow("L");
    // The click replaces h1 by L, so the highlight must leave H and come back to P in the same
    // step.
    EXPECT_EQ(rowColour("P"), gray);
    EXPECT_EQ(rowColour("H"), plain);
    list->deselectAll(false);
    vgui::processEvents();
    // The row of h1 is not in this loop, because H is still collapsed and there is no colour to
    // read for it.
    for (const char* name : {"G", "P", "K", "L", "Q", "H"}) {
        EXPECT_EQ(rowColour(name), plain) << name;
        EXPECT_FALSE(item(name)->isMarked()) << name;
    }
}

// ---------------------------------------------------------------------------
// Select by pattern

class ZwHList2PatternGuiTest : public ZwHList2GuiTest {
protected:
    // The rows are Apple 0, banana 1, Grape 2, apricot 3 and avocado 4, with apricot hidden below
    // the collapsed Grape. The first two names start with capitals and small letters in turn, so
    // patterns in the other case show that matching ignores it.
    void makePatternList(int policy) {
        makeList("Apple! banana! Grape(apricot!) avocado!", [&](ZwHList2& l) {
            l.setSelectionPolicy(policy);
            l.selectionButtons = l.patternButton = l.unselectButton = true;
            l.title = "Fruit";
        });
        dialog = list->patternDialog();
    }
    // Fills in the dialog's widgets and applies directly, without opening the dialog, so a test
    // can run many patterns quickly.
    void apply(const char* text, bool partial) {
        XmTextFieldSetString(dialog->patternText, const_cast<char*>(text));
        // The last argument False keeps the toggle from calling its value-changed callbacks; just
        // its state is wanted.
        XmToggleButtonSetState(dialog->partialToggle, partial, False);
        dialog->applyPattern();
        vgui::processEvents();
    }
    ZwPatternDialog* dialog = nullptr;
};

TEST_F(ZwHList2PatternGuiTest, BrowseStepsThroughTheMatchesAndWraps) {
    makePatternList(1);
    vgui::click(vgui::find(list->widget(), "patternBtn"));
    // The dialog needs time to appear, and keys typed before its text field is viewable would be
    // lost.
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(dialog->patternText); }));
    // Typed by the user: "a" with partial matches is *a*, which every
    // fruit holds; Return applies.
    vgui::typeInto(dialog->patternText, "A\n");
    EXPECT_EQ(selection(), "Apple");
    // Empties the field after the typed pattern, before the table of steps drives the dialog
    // through apply.
    XmTextFieldSetString(dialog->patternText, const_cast<char*>(""));
    struct Step {
        const char* pattern;
        bool partial;
        const char* selected;
    };
    // The search starts after the current selection. From Apple, row 0, a* gives apricot at 3,
    // avocado at 4, and then Apple again from the top.
    const Step steps[] = {
        {"a*", false, "apricot"},  // the next match after Apple, below a collapsed item
        {"a*", false, "avocado"},  {"a*", false, "Apple"},  // wraps
        {"*RAP*", false, "Grape"},                          // the selection is no match: the first
        {"NAN", true, "banana"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pattern);
        // The count is compared step by step, so a step that notified twice cannot be hidden by
        // one that did not notify.
        int before = notifications;
        apply(s.pattern, s.partial);
        EXPECT_EQ(selection(), s.selected);
        EXPECT_EQ(notifications, before + 1);
        // A match may lie below a collapsed parent, as apricot does, so selecting it has to open
        // the parent and scroll too.
        EXPECT_TRUE(list->isRowVisible(list->selectedItem()));
    }
    EXPECT_TRUE(item("Grape")->isExpanded()) << "opened to show apricot";
    // No match: the selection goes, with a notification.
    int before = notifications;
    apply("kiwi", false);
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(notifications, before + 1);
    // The same failed search once more: the selection was already empty, so there is no change to
    // report.
    apply("kiwi", false);
    EXPECT_EQ(notifications, before + 1) << "nothing selected, nothing to tell";
}

TEST_F(ZwHList2PatternGuiTest, MultiplePolicySelectsEveryMatch) {
    makePatternList(2);
    list->selectItem(item("banana"), false);
    apply("a*", false);
    // The earlier selection of banana is replaced, not added to, and the three new rows together
    // cause one notification.
    EXPECT_EQ(selection(), "Apple apricot avocado");
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(list->topItem(), item("Apple"));
    // An empty pattern counts as one that matches everything, also with partial matches switched
    // off.
    apply("", false);  // "*": everything
    EXPECT_EQ(selection(), "Apple banana Grape apricot avocado");
}

TEST_F(ZwHList2PatternGuiTest, AnInvalidPatternIsReportedAndChangesNothing) {
    makePatternList(1);
    list->selectItem(item("banana"), false);
    // The dialog is opened first so that the error box has a visible parent to appear over.
    dialog->show();
    std::string message;
    // The message is checked as soon as apply returns, so the box must be read and closed from a
    // timer that is set beforehand and runs while apply handles events.
    vgui::after(30, [&] {
        // The error box hangs on the dialog's form as its newest popup.
        Widget parent = dialog->dialog;
        Widget box = nullptr;
        vgui::waitUntil([&] {
            // The popup list is empty until the error box has been made, so its last entry must
            // not be read before.
            if (parent->core.num_popups == 0)
                return false;
            auto* c = reinterpret_cast<CompositeWidget>(
                parent->core.popup_list[parent->core.num_popups - 1]);
            // The last popup is the shell; the message box is its first child and may not exist
            // yet or not be on the screen, so waiting goes on until both hold.
            box = c->composite.num_children ? c->composite.children[0] : nullptr;
            return box && vgui::isViewable(box);
        });
        // A failure here leaves the timer function only, and the comparison of the message after
        // apply then fails as well.
        ASSERT_NE(box, nullptr);
        XmString s = nullptr;
        // Motif hands out a copy of the string, which is why it is freed once the text has been
        // taken from it.
        XtVaGetValues(box, XmNmessageString, &s, nullptr);
        message = ZwXmStr(s).text().chars();
        XmStringFree(s);
        vgui::click(XtNameToWidget(box, "OK"));
    });
    apply("[", false);
    EXPECT_EQ(message, "Invalid pattern.");
    // An invalid pattern differs from one without a match: the latter clears the selection, this
    // one keeps banana and tells no one.
    EXPECT_EQ(selection(), "banana");
    EXPECT_EQ(notifications, 0);
}

TEST_F(ZwHList2PatternGuiTest, TheTitleLineAndTheUnselectButton) {
    makePatternList(2);
    EXPECT_EQ(vgui::labelText(list->titleLabel()), "Fruit");
    Widget u = vgui::find(list->widget(), "unselectBtn");
    Widget s = vgui::find(list->widget(), "patternBtn");
    EXPECT_EQ(vgui::labelText(u), "U");
    EXPECT_EQ(vgui::labelText(s), "S");
    EXPECT_LT(vgui::rootRect(s).x, vgui::rootRect(u).x) << "S left of U";
    // The title is changed while the widgets exist, so the label must follow and not just the
    // stored text.
    list->setTitle("Fruits");
    EXPECT_EQ(vgui::labelText(list->titleLabel()), "Fruits");
    vgui::click(u);
    EXPECT_EQ(notifications, 0) << "nothing to deselect";
    list->selectItem(item("Apple"), false);
    list->selectItem(item("avocado"), false);
    // Two rows are deselected by one press, and that is one notification.
    vgui::click(u);
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(notifications, 1);
    vgui::reviewShot("ZwHList2-title", shell);
}

// ---------------------------------------------------------------------------
// Buttons and move buttons

struct PressedRows {
    std::vector<std::string> calls;
};

TEST_F(ZwHList2GuiTest, ButtonsInLinesFollowTheSelection) {
    PressedRows pressed;
    static bool allow = false;
    // The initialiser of a static runs once in the program, so the value is set again for a
    // repeated run.
    allow = false;
    makeList(kTree, [&](ZwHList2& l) {
        auto press = [](ZwHList2*, void* p) {
            static_cast<PressedRows*>(p)->calls.push_back("pressed");
        };
        // The first flag makes the button depend on a selection. The second marks the default
        // button, which Return on a row presses; here that is Needs.
        l.addButton("Always", press, &pressed, false, false);
        l.addButton("Needs", press, &pressed, true, true);
        l.addLineBreak();
        l.addButton(
            "Checked", press, [](ZwHList2*, void*) { return allow; }, &pressed, false);
        // The spacer takes a number like a button, so it is button3 and Unchecked becomes button4.
        l.addSpacer();
        // The cast picks the form of addButton that takes a check while giving it none, which must
        // leave the button insensitive.
        l.addButton("Unchecked", press, static_cast<ZwHList2::SensitivityCheck>(nullptr), &pressed,
                    false);
        l.activateCallback = [](ZwHList2*, void* p) {
            static_cast<PressedRows*>(p)->calls.push_back("activated");
        };
        l.activateData = &pressed;
    });
    Widget b0 = vgui::find(list->widget(), "button0"), b1 = vgui::find(list->widget(), "button1"),
           b2 = vgui::find(list->widget(), "button2"), b3 = vgui::find(list->widget(), "button3"),
           b4 = vgui::find(list->widget(), "button4");
    EXPECT_EQ(vgui::labelText(b2), "Checked");
    // Lines: the second line hangs under the last button of the first.
    Widget above = nullptr;
    int offset = 0;
    XtVaGetValues(b2, XmNtopWidget, &above, XmNtopOffset, &offset, nullptr);
    // The attachment is to b1, the last button before the line break, and not to b0 above it on
    // the left.
    EXPECT_EQ(above, b1);
    EXPECT_EQ(offset, 5);
    // The variable must have the resource's own type, since XtVaGetValues writes through the
    // pointer with the size of the resource. The same goes for the Boolean below.
    unsigned char top = 0;
    XtVaGetValues(b0, XmNtopAttachment, &top, nullptr);
    EXPECT_EQ(top, XmATTACH_FORM);
    EXPECT_GT(vgui::rootRect(b2).y, vgui::rootRect(b0).y);
    Boolean mapped = True;
    XtVaGetValues(b3, XmNmappedWhenManaged, &mapped, nullptr);
    EXPECT_FALSE(mapped) << "the spacer";
    // Sensitivity: kind 0 stays, kind 1 follows the selection, kind 2 its
    // check (insensitive without one).
    EXPECT_TRUE(XtIsSensitive(b0));
    EXPECT_FALSE(XtIsSensitive(b1));
    EXPECT_FALSE(XtIsSensitive(b2));
    EXPECT_FALSE(XtIsSensitive(b4));
    // Changing the variable alone does nothing to the button. The click that follows changes the
    // selection, and that makes the list ask the check again.
    allow = true;
    clickRow("a1");
    EXPECT_TRUE(XtIsSensitive(b1));
    EXPECT_TRUE(XtIsSensitive(b2));
    EXPECT_FALSE(XtIsSensitive(b4));
    vgui::click(b1);
    EXPECT_EQ(pressed.calls, std::vector<std::string>{"pressed"});
    // Return on the row: the default button, then the activate callback
    // (one row selected, a leaf).
    pressed.calls.clear();
    clickRow("a1");  // the keyboard focus back on the rows
    vgui::moveTo(list->treeGrid()->rowWindow());
    vgui::pressKey("Return");
    // The order matters: the default button acts first and the activate callback comes after it.
    EXPECT_EQ(pressed.calls, (std::vector<std::string>{"pressed", "activated"}));
    list->deselectAll(true);
    EXPECT_FALSE(XtIsSensitive(b1));
    vgui::processEvents();
    vgui::reviewShot("ZwHList2-buttons", shell);
}

TEST_F(ZwHList2GuiTest, TheMoveButtonsSwapTheSelectedItemWithItsSibling) {
    struct Moves {
        // The directions the list reports, 0 for up and 1 for down. The refusal and the arrow
        // state are variables here so that the test can change them between clicks.
        std::vector<int> moved;
        bool allow = true;
        int state = -1;
    } moves;
    makeList(kTree, [&](ZwHList2& l) {
        l.setSelectionPolicy(2);
        // Each callback is followed by its own data pointer. The last pair, a move that replaces
        // the swap, is null here.
        l.setMoveButtons(
            "Move", [](ZwHList2*, void* m, int d) { static_cast<Moves*>(m)->moved.push_back(d); },
            &moves, [](ZwHList2*, void* m, int) { return static_cast<Moves*>(m)->allow; }, &moves,
            [](ZwHList2*, void* m) { return static_cast<Moves*>(m)->state; }, &moves, nullptr,
            nullptr);
    });
    ZwArrowButtons* arrows = list->moveButtons();
    ASSERT_NE(arrows->topForm, nullptr);
    EXPECT_STREQ(XtName(arrows->topForm), "moveButton");
    EXPECT_EQ(vgui::labelText(arrows->labelWidget), "Move");
    // Selected without a notification, so the count checked after the move can only come from the
    // move.
    list->selectItem(item("a2"), false);
    vgui::click(arrows->incButton);  // up
    // The item travels with its subtree: x and y stay right behind a2 although they are hidden.
    EXPECT_EQ(rows(), "A a2 x y a1 a3 B b1 C");
    expectRowsMatchTree();
    EXPECT_EQ(selection(), "a2");
    EXPECT_EQ(notifications, 0) << "the reselection tells no one";
    EXPECT_EQ(moves.moved, std::vector<int>{0});
    // Starting as the first child, a2 passes a1 with one press and a3 with the next.
    vgui::click(arrows->decButton);  // down, twice: the last child
    vgui::click(arrows->decButton);
    EXPECT_EQ(rows(), "A a1 a3 a2 x y B b1 C");
    expectRowsMatchTree();
    vgui::click(arrows->decButton);  // already last: nothing, not even the callback
    EXPECT_EQ(rows(), "A a1 a3 a2 x y B b1 C");
    EXPECT_EQ(moves.moved, (std::vector<int>{0, 1, 1}));
    // A refused move changes nothing but the arrows.
    moves.allow = false;
    // With state 0 only the up arrow may be used. The state is applied even though the move itself
    // was refused.
    moves.state = 0;
    vgui::click(arrows->incButton);
    EXPECT_EQ(rows(), "A a1 a3 a2 x y B b1 C");
    EXPECT_EQ(moves.moved.size(), 3u);
    EXPECT_TRUE(XtIsSensitive(arrows->incButton));
    EXPECT_FALSE(XtIsSensitive(arrows->decButton));
    moves.state = 3;
    // Called directly because the state is what counts here; the move is still refused, and state
    // 3 turns the whole group off.
    list->moveSelected(0);
    EXPECT_FALSE(XtIsSensitive(arrows->topForm));
    // Two selected items in one move: both stay selected.
    moves.allow = true;
    list->selectItem(item("B"), false);
    list->selectItem(item("C"), false);
    // The arrows are insensitive at this point and would ignore clicks, so the move is made by a
    // direct call. a2 changes places with a3, while B and C keep theirs.
    list->moveSelected(0);  // the first selected, a2, moves up
    EXPECT_EQ(rows(), "A a1 a2 x y a3 B b1 C");
    EXPECT_EQ(selection(), "a2 B C");
    // Without a selection the arrows do nothing.
    list->deselectAll(false);
    // This is the case that must not look up a selected item, because selectedItem aborts when
    // nothing is selected.
    list->moveSelected(1);
    EXPECT_EQ(rows(), "A a1 a2 x y a3 B b1 C");
}

TEST_F(ZwHList2GuiTest, ACustomMoveReplacesTheSwap) {
    std::vector<int> custom;
    makeList(kTree, [&](ZwHList2& l) {
        l.setMoveButtons(
            "Move", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            [](ZwHList2*, void* c, int d) { static_cast<std::vector<int>*>(c)->push_back(d); },
            &custom);
    });
    // B has a sibling on either side, so an ordinary swap would be possible in both directions and
    // would show in the rows.
    list->selectItem(item("B"), false);
    list->moveSelected(1);
    list->moveSelected(0);
    EXPECT_EQ(custom, (std::vector<int>{1, 0}));
    EXPECT_EQ(rows(), "A a1 a2 x y a3 B b1 C");
    // Without a state callback the arrows stay usable after a move.
    EXPECT_TRUE(XtIsSensitive(list->moveButtons()->topForm));
}

// ---------------------------------------------------------------------------
// Lifecycle

TEST_F(ZwHList2GuiTest, AParentTakesTheWidgetsAndTheListKeepsItsItems) {
    // Title buttons, a button, the move buttons and drop handling are all switched on, so that the
    // list holds many widget pointers it must give up when the parent goes.
    makeList(kTree, [](ZwHList2& l) {
        l.selectionButtons = l.patternButton = true;
        l.addButton("One", nullptr, nullptr, true, false);
        l.setMoveButtons("Move", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
        l.dropCallback = [](ZwHList2*, ZwHListItem*, ZwHListItem*, int, void*) {};
    });
    list->selectItem(item("a1"), true);
    XtDestroyWidget(form);
    // The form no longer exists, so the fixture's pointer to it is cleared to keep later code from
    // using it.
    form = nullptr;
    vgui::processEvents();
    EXPECT_EQ(list->widget(), nullptr);
    EXPECT_EQ(list->treeGrid()->widget(), nullptr);
    EXPECT_EQ(list->moveButtons()->topForm, nullptr);
    // The rows are kept apart from the widgets, so they can still be listed and changed after the
    // widgets are gone.
    EXPECT_EQ(rows(), "A a1 a2 x y a3 B b1 C");
    list->appendTopItem(make("D"));
    list->selectItem(item("D"), true);
    // There is no button left to change here; the call must cope with that.
    list->updateButtons();
    expectRowsMatchTree();
    list.reset();  // deletes the items; no widget left to destroy
}

TEST_F(ZwHList2GuiTest, AListDeletedByItsOwnCallbackIsNotTouchedAgain) {
    makeList(kTree, [&](ZwHList2& l) {
        // The data pointer leads to the fixture's owning pointer, so the callback destroys the
        // list while the list's own code is still running the click.
        l.selectionChangedCallback = [](ZwHList2*, void* owner) {
            static_cast<std::unique_ptr<ZwHList2>*>(owner)->reset();
        };
        l.selectionChangedData = &list;
    });
    // clickRow takes what it needs from the list before the click and does not use the list
    // afterwards, so it can be called although the list dies within it.
    clickRow("a1");
    EXPECT_EQ(list, nullptr);
    // Handles whatever the click left queued, which would show a handler that still refers to the
    // deleted list.
    vgui::processEvents();
    EXPECT_EQ(XtNameToWidget(form, "hList"), nullptr) << "the widgets went with it";
}

}  // namespace
