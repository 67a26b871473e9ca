// The list wrapper and the list model on a real XmList: after every
// operation the item texts, the data pointers and the selected positions
// must still belong together.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwListModel.h"
#include "widgets/ZwXmList.h"

#include <Xm/Form.h>
#include <Xm/List.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Data pointers stand for letters: token('b') is the data of item "B".
char tokens[26];
// Yields the address of a slot in tokens, so different letters give different pointers: token('b')
// is &tokens[1]. What the slot contains does not matter. The letter must lie between 'a' and 'z'.
void* token(char c) { return &tokens[c - 'a']; }
// The inverse of token, used to print data pointers. Null becomes '-', and a pointer outside
// tokens becomes '?', so a wrong pointer shows up in the compared string instead of being
// dereferenced.
char letterOf(const void* p) {
    for (int i = 0; i < 26; ++i)
        if (p == &tokens[i])
            return static_cast<char>('a' + i);
    return p ? '?' : '-';
}
// An address that lies outside tokens and is never given to an item, so it stands for data the
// list does not hold.
char absentData[1];

// Fixture for both the wrapper and, through a derived class, the model. build makes a real
// scrolled list and fills it through the wrapper; texts, data and selected then turn its three
// sides into values that can be compared in one line each.
class ZwXmListGuiTest : public vgui::GuiTest {
protected:
    // A scrolled XmList of the given policy holding "A".."E" with their
    // data, wrapped.
    void build(unsigned char policy, int items = 5) {
        shell = makeShell("xmListShell", "XmList");
        Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
        XtManageChild(form);
        Arg args[2];
        // Eight rows hold the usual five items without scrolling; the tests on top and bottom
        // positions count with this number.
        XtSetArg(args[0], XmNvisibleItemCount, 8);
        XtSetArg(args[1], XmNselectionPolicy, policy);
        widget = XmCreateScrolledList(form, const_cast<char*>("list"), args, 2);
        XtManageChild(widget);
        ASSERT_TRUE(vgui::show(shell));
        list = std::make_unique<ZwXmList>(widget);
        for (int i = 0; i < items; ++i) {
            char text[2] = {static_cast<char>('A' + i), 0};
            list->appendItem(text, token(static_cast<char>('a' + i)));
        }
    }

    // "A B C" from the widget's items.
    std::string texts() const {
        // List positions start at 1, as in Motif.
        std::string s;
        for (int p = 1; p <= list->itemCount(); ++p)
            s += std::string(p > 1 ? " " : "") + list->itemText(p);
        return s;
    }
    // Here the index starts at 0: d[0] is the data of position 1. The array still belongs to the
    // list and is not freed.
    std::string data() const {
        std::string s;
        int n = 0;
        void* const* d = list->data(&n);
        for (int i = 0; i < n; ++i)
            s += std::string(i ? " " : "") + letterOf(d[i]);
        return s;
    }
    // The positions come in an array that the caller must release with free. With nothing selected
    // the count is 0 and the vector is empty.
    std::vector<int> selected() const {
        int* p = nullptr;
        int n = 0;
        list->selectedPositions(&p, &n);
        std::vector<int> v(p, p + n);
        std::free(p);
        return v;
    }
    // Replaces the selection without running callbacks, which is what the final false means.
    void selectOnly(const std::vector<int>& positions) {
        list->selectPositions(positions.data(), static_cast<int>(positions.size()), false);
    }

    Widget shell = nullptr, widget = nullptr;
    std::unique_ptr<ZwXmList> list;
};

// One row of the table below. The test applies selectedBefore to a fresh list of "A" to "E", runs
// op, then compares its result and the texts, data and selection that are left.
struct Case {
    const char* name;
    unsigned char policy;
    std::vector<int> selectedBefore;
    std::function<int(ZwXmList&)> op;  // its result, or 0 for void
    const char* texts;
    const char* data;
    std::vector<int> selectedAfter;
    int result;
};

// Typed for the calls that only search for a pointer; where a plain void* is needed, absentData is
// passed directly.
const void* const absent = absentData;

// One case reads as name, policy, selection before, operation, texts,
// data, selection after and result.
// clang-format off
const Case cases[] = {
    // Inserting: 0, count + 1, beyond and negative append; the rest insert.
    {"insert at 0 appends", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         l.insertItem("F", token('f'), 0);
         return l.positionOf(token('f'));
     }, "A B C D E F", "a b c d e f", {}, 6},
    {"insert at count + 1 appends", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         l.insertItem("F", token('f'), 6);
         return l.positionOf(token('f'));
     }, "A B C D E F", "a b c d e f", {}, 6},
    {"insert far past the end appends", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         l.insertItem("F", token('f'), 99);
         return l.positionOf(token('f'));
     }, "A B C D E F", "a b c d e f", {}, 6},
    {"insert at a negative position appends", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         l.insertItem("F", token('f'), -3);
         return l.positionOf(token('f'));
     }, "A B C D E F", "a b c d e f", {}, 6},
    {"insert at 2, before a selected item", XmBROWSE_SELECT, {2}, [](ZwXmList& l) {
         // Pushes B from 2 to 3, and the selection must go with it: {2} becomes {3}.
         l.insertItem("F", token('f'), 2);
         return l.positionOf(token('f'));
     }, "A F B C D E", "a f b c d e", {3}, 2},
    {"insert before an absent pointer appends", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         l.insertItemBefore("F", token('f'), absent);
         return l.positionOf(token('f'));
     }, "A B C D E F", "a b c d e f", {}, 6},
    {"insert before c", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         l.insertItemBefore("F", token('f'), token('c'));
         return l.positionOf(token('f'));
     }, "A B F C D E", "a b f c d e", {}, 3},
    {"insertItems of none changes nothing", XmEXTENDED_SELECT, {1}, [](ZwXmList& l) {
         const char* t[] = {"F"};
         void* d[] = {token('f')};
         // A count of 0 with valid arrays: neither the items nor the selection may change.
         l.insertItems(t, d, 0, 1);
         return l.count();
     }, "A B C D E", "a b c d e", {1}, 5},
    {"insertItems come unselected", XmEXTENDED_SELECT, {1, 2}, [](ZwXmList& l) {
         const char* t[] = {"F", "G"};
         void* d[] = {token('f'), token('g')};
         // F and G take positions 2 and 3. A stays at 1 and B goes from 2 to 4, so {1, 2} becomes
         // {1, 4} with the new items left out.
         l.insertItems(t, d, 2, 2);
         return l.count();
     }, "A F G B C D E", "a f g b c d e", {1, 4}, 7},
    // Selecting.
    {"browse: one position out of range deselects", XmBROWSE_SELECT, {2}, [](ZwXmList& l) {
         int p[] = {9};
         // The old selection of 2 is dropped even though 9 does not exist, and the result is
         // false.
         return static_cast<int>(l.selectPositions(p, 1, false));
     }, "A B C D E", "a b c d e", {}, 0},
    {"browse: only the first position counts", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         int p[] = {4, 2};
         // The second position is ignored without making the call fail.
         return static_cast<int>(l.selectPositions(p, 2, false));
     }, "A B C D E", "a b c d e", {4}, 1},
    {"extended: 1, 9, 2 selects 1 and 2", XmEXTENDED_SELECT, {5}, [](ZwXmList& l) {
         int p[] = {1, 9, 2};
         // The stray 9 does not stop the 2 after it from being selected, but it does turn the
         // result to false. The former selection of 5 is replaced.
         return static_cast<int>(l.selectPositions(p, 3, false));
     }, "A B C D E", "a b c d e", {1, 2}, 0},
    {"multiple: a repeated position stays selected", XmMULTIPLE_SELECT, {}, [](ZwXmList& l) {
         int p[] = {3, 3, 5};
         // If each entry toggled its item, the second 3 would undo the first; it must not.
         return static_cast<int>(l.selectPositions(p, 3, false));
     }, "A B C D E", "a b c d e", {3, 5}, 1},
    {"extended: no positions clears", XmEXTENDED_SELECT, {1, 3}, [](ZwXmList& l) {
         // Null is accepted together with a count of 0, and clearing counts as success.
         return static_cast<int>(l.selectPositions(nullptr, 0, false));
     }, "A B C D E", "a b c d e", {}, 1},
    {"selectData of an absent pointer selects the last", XmBROWSE_SELECT, {1},
     [](ZwXmList& l) {
         // A pointer that is not found stands for the last item, here position 5. It is not an
         // error and does not leave the selection alone.
         l.selectData(absent, false);
         return 0;
     }, "A B C D E", "a b c d e", {5}, 0},
    {"selectDataItems adds every item in an extended list", XmEXTENDED_SELECT, {},
     [](ZwXmList& l) {
         const void* d[] = {token('d'), token('b')};
         // The pointers are given as d, b, yet the selected positions come back in ascending
         // order.
         l.selectDataItems(d, 2, false);
         return 0;
     }, "A B C D E", "a b c d e", {2, 4}, 0},
    {"selectItem by text", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         return static_cast<int>(l.selectItem("C", false));
     }, "A B C D E", "a b c d e", {3}, 1},
    {"selectItem of a missing text", XmBROWSE_SELECT, {2}, [](ZwXmList& l) {
         // Unlike an absent pointer in selectData, a missing text leaves the selection as it is
         // and reports false.
         return static_cast<int>(l.selectItem("Q", false));
     }, "A B C D E", "a b c d e", {2}, 0},
    {"deselectData", XmEXTENDED_SELECT, {2, 3}, [](ZwXmList& l) {
         // Two results packed into one number: 1 for the first call plus 2 for the second. The
         // expected 1 means that b was deselected and the absent pointer refused; 3 would mean
         // both succeeded.
         return static_cast<int>(l.deselectData(token('b')) + 2 * l.deselectData(absent));
     }, "A B C D E", "a b c d e", {3}, 1},
    // Replacing: the selection follows the data, every selected item of an
    // extended list included.
    {"replaceItems keeps several selected items", XmEXTENDED_SELECT, {2, 4}, [](ZwXmList& l) {
         XmString s[] = {XmStringCreateLocalized(const_cast<char*>("X")),
                         XmStringCreateLocalized(const_cast<char*>("Y")),
                         XmStringCreateLocalized(const_cast<char*>("Z"))};
         // Three texts starting at position 2 replace B, C and D. The strings are freed right
         // after the call, so the list must not depend on the caller's copies.
         l.replaceItems(s, 3, 2);
         for (XmString x : s)
             XmStringFree(x);
         return 0;
     }, "A X Y Z E", "a b c d e", {2, 4}, 0},
    {"setItemText keeps the positions", XmEXTENDED_SELECT, {1, 3, 5}, [](ZwXmList& l) {
         // The percent signs must come back unchanged, which shows that the text is not used as a
         // format.
         return static_cast<int>(l.setItemText(3, "%s%n%x"));
     }, "A B %s%n%x D E", "a b c d e", {1, 3, 5}, 1},
    {"setDataText of an absent pointer", XmBROWSE_SELECT, {2}, [](ZwXmList& l) {
         return static_cast<int>(l.setDataText(absent, "Q"));
     }, "A B C D E", "a b c d e", {2}, 0},
    {"replaceData swaps the pointer only", XmBROWSE_SELECT, {2}, [](ZwXmList& l) {
         // The text at position 2 stays "B" while its data becomes z, so texts and data differ on
         // purpose in this row.
         return static_cast<int>(l.replaceData(token('b'), token('z')));
     }, "A B C D E", "a z c d e", {2}, 1},
    // Deleting.
    {"deletePositions passes over repeats and strays", XmEXTENDED_SELECT, {3}, [](ZwXmList& l) {
         // All positions refer to the list as it was before the call. If the second 1 were applied
         // after the first deletion, it would remove B as well. E and A go, 9, 0 and -2 are passed
         // over, and the selected C moves from 3 to 2.
         int p[] = {5, 1, 1, 9, 0, -2};
         return l.deletePositions(p, 6);
     }, "B C D", "b c d", {2}, 2},
    {"deleteDataItems with an absent pointer", XmEXTENDED_SELECT, {}, [](ZwXmList& l) {
         const void* d[] = {token('e'), absent, token('b')};
         // The absent pointer in the middle does not stop the b after it from being deleted, and
         // the result counts the two real deletions.
         return l.deleteDataItems(d, 3);
     }, "A C D", "a c d", {}, 2},
    {"deleteSelected with nothing selected", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         return static_cast<int>(l.deleteSelected());
     }, "A B C D E", "a b c d e", {}, 0},
    {"deleteSelected", XmBROWSE_SELECT, {4}, [](ZwXmList& l) {
         return static_cast<int>(l.deleteSelected());
     }, "A B C E", "a b c e", {}, 1},
    // Swapping keeps the selected positions.
    {"swap 2 and 3 with 3 selected", XmBROWSE_SELECT, {3}, [](ZwXmList& l) {
         // Position 3 stays selected although it now holds B instead of C: after a swap the
         // selection belongs to the place, not to the item.
         return static_cast<int>(l.swapPositions(2, 3));
     }, "A C B D E", "a c b d e", {3}, 1},
    {"swapData in an extended list", XmEXTENDED_SELECT, {1, 5}, [](ZwXmList& l) {
         // The items a and d trade positions 1 and 4. Positions 1 and 5 remain selected, so the
         // selection now covers D instead of A.
         return static_cast<int>(l.swapData(token('a'), token('d')));
     }, "D B C A E", "d b c a e", {1, 5}, 1},
    // Moving keeps the selection on the moved data.
    {"move 4 to 1", XmEXTENDED_SELECT, {1, 4}, [](ZwXmList& l) {
         // D goes to 1 and pushes A to 2. Both were selected and both stay so, hence {1, 2}.
         return static_cast<int>(l.moveData(token('d'), 1));
     }, "D A B C E", "d a b c e", {1, 2}, 1},
    {"move 1 to 4", XmEXTENDED_SELECT, {1, 3}, [](ZwXmList& l) {
         // Taking A out moves C from 3 to 2, and A arrives at 4, so {1, 3} becomes {2, 4}. The
         // target is the position in the finished list.
         return static_cast<int>(l.moveData(token('a'), 4));
     }, "B C D A E", "b c d a e", {2, 4}, 1},
    {"move 4 to 1 and back", XmBROWSE_SELECT, {4}, [](ZwXmList& l) {
         // The && fixes the order and runs the move back only if the first move succeeded. The
         // selection travels with D to 1 and returns to 4.
         return static_cast<int>(l.moveData(token('d'), 1) && l.moveData(token('d'), 4));
     }, "A B C D E", "a b c d e", {4}, 1},
    {"moveDataAfter downwards lands just after the reference", XmEXTENDED_SELECT, {1, 3},
     [](ZwXmList& l) { return static_cast<int>(l.moveDataAfter(token('a'), token('c'))); },
     "B C A D E", "b c a d e", {2, 3}, 1},
    {"moveDataAfter upwards", XmEXTENDED_SELECT, {5}, [](ZwXmList& l) {
         // E lands directly after A, at position 2, and takes its selection along from 5.
         return static_cast<int>(l.moveDataAfter(token('e'), token('a')));
     }, "A E B C D", "a e b c d", {2}, 1},
    {"moveDataAfter an absent reference goes to the top", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         return static_cast<int>(l.moveDataAfter(token('c'), absent));
     }, "C A B D E", "c a b d e", {}, 1},
    {"moveDataToTop", XmBROWSE_SELECT, {}, [](ZwXmList& l) {
         return static_cast<int>(l.moveDataToTop(token('e')));
     }, "E A B C D", "e a b c d", {}, 1},
    // Positions out of range and absent pointers change nothing.
    {"out of range changes nothing", XmEXTENDED_SELECT, {2, 5}, [](ZwXmList& l) {
         // Adds up the results of calls that must all be refused, so a single success makes the
         // total differ from 0.
         int done = 0;
         done += l.deletePosition(0) + l.deletePosition(6) + l.deleteData(absent);
         done += l.swapPositions(0, 2) + l.swapPositions(5, 6) + l.swapData(absent, token('a'));
         // A target of 9 or 0 is refused here, while insertItem appends for such positions.
         done += l.moveData(absent, 1) + l.moveData(token('a'), 9) + l.moveData(token('a'), 0);
         done += l.moveDataAfter(absent, token('a'));
         done += l.setDataAt(0, token('z')) + l.setDataAt(6, token('z'));
         done += l.replaceData(absent, token('z')) + l.replaceItemAt(7, "Q", true);
         // += binds more loosely than ||, so the whole comparison is added as 0 or 1.
         done += l.dataAt(0) != nullptr || l.dataAt(6) != nullptr;
         done += l.itemText(0) != nullptr || l.itemText(6) != nullptr;
         done += l.dataText(absent) != nullptr;
         return done;
     }, "A B C D E", "a b c d e", {2, 5}, 0},
};
// clang-format on

TEST_F(ZwXmListGuiTest, EveryOperationKeepsTextsDataAndSelectionTogether) {
    // Every row gets its own shell and list, so no row sees what an earlier one left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.policy);
        selectOnly(c.selectedBefore);
        // Checks the starting selection first; otherwise a row could pass or fail because of its
        // setup.
        ASSERT_EQ(selected(), c.selectedBefore);
        EXPECT_EQ(c.op(*list), c.result);
        EXPECT_EQ(texts(), c.texts);
        EXPECT_EQ(data(), c.data);
        EXPECT_EQ(list->itemCount(), list->count());
        EXPECT_EQ(selected(), c.selectedAfter);
        // An operation that changed the selection policy for its own work must have put it back.
        unsigned char policy = 0;
        XtVaGetValues(widget, XmNselectionPolicy, &policy, nullptr);
        EXPECT_EQ(policy, c.policy);
        // The wrapper goes before the widget it refers to.
        list.reset();
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

TEST_F(ZwXmListGuiTest, DeletingTheOnlyItemLeavesNoDataArray) {
    build(XmBROWSE_SELECT, 1);
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->deletePosition(1));
    // Starts at -1 so that the 0 below proves that data() writes the count for an empty list too.
    int n = -1;
    EXPECT_EQ(list->data(&n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list->itemCount(), 0);
    EXPECT_EQ(list->firstData(), nullptr);
    EXPECT_EQ(list->lastData(), nullptr);
    EXPECT_FALSE(list->hasSelection());
    EXPECT_EQ(list->firstSelectedPosition(), 0);
    EXPECT_EQ(list->selectedData(), nullptr);
    EXPECT_EQ(list->selectedText(), nullptr);
    // A pointer that is neither null nor valid; it is never followed. The call has to overwrite it
    // with null rather than leave it alone when nothing is selected.
    void** d = reinterpret_cast<void**>(1);
    list->allSelectedData(&d, &n);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(n, 0);
    // Selecting in an empty list does nothing.
    list->selectData(absent, true);
    list->selectPosition(0, true);
    EXPECT_FALSE(list->hasSelection());
}

TEST_F(ZwXmListGuiTest, ReadersOfTheWrapper) {
    build(XmEXTENDED_SELECT);
    EXPECT_FALSE(list->isInvalid());
    EXPECT_EQ(list->firstData(), token('a'));
    EXPECT_EQ(list->lastData(), token('e'));
    EXPECT_EQ(list->dataAt(3), token('c'));
    EXPECT_TRUE(list->containsData(token('e')));
    EXPECT_FALSE(list->containsData(absent));
    EXPECT_TRUE(list->itemExists("D"));
    EXPECT_EQ(list->itemPosition("D"), 4);
    EXPECT_EQ(list->itemPosition("Q"), 0);
    EXPECT_STREQ(list->dataText(token('b')), "B");
    const void* pick[] = {token('e'), token('b')};
    // Picked as e, then b, so that the checks below can tell the order of picking from the order
    // of positions.
    list->selectDataItems(pick, 2, false);
    EXPECT_TRUE(list->isDataSelected(token('b')));
    EXPECT_FALSE(list->isDataSelected(token('c')));
    EXPECT_FALSE(list->isDataSelected(absent));
    EXPECT_TRUE(list->isPositionSelected(5));
    EXPECT_FALSE(list->isPositionSelected(0));
    // Of several selected items the one with the lowest position counts: b at 2, not e, although e
    // was picked first.
    EXPECT_EQ(list->selectedData(), token('b'));
    EXPECT_STREQ(list->selectedText(), "B");
    void** d = nullptr;
    int n = 0;
    // The array lists the data in order of position and belongs to the caller, who frees it.
    list->allSelectedData(&d, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(d[0], token('b'));
    EXPECT_EQ(d[1], token('e'));
    std::free(d);
    EXPECT_EQ(list->visibleItemCount(), 8);
    EXPECT_EQ(list->topItemPosition(), 1);
    // Follows from the top position and the number of visible rows, 1 + 8 - 1 = 8, and is not
    // limited to the five items present.
    EXPECT_EQ(list->bottomItemPosition(), 8);
    // The wrapper accepts a widget that is not a list, and null as well, and reports both as
    // invalid.
    ZwXmList notAList(shell);
    EXPECT_TRUE(notAList.isInvalid());
    ZwXmList none(nullptr);
    EXPECT_TRUE(none.isInvalid());
}

// More positions than fit the small cases: strays and repeats passed over,
// the present selection kept when adding, all of it kept across a
// replacement in an extended list.
TEST_F(ZwXmListGuiTest, ManyPositionsAtOnce) {
    // Starts empty, because the loop fills all 26 letters itself.
    build(XmEXTENDED_SELECT, 0);
    for (int i = 0; i < 26; ++i) {
        char text[2] = {static_cast<char>('A' + i), 0};
        list->appendItem(text, &tokens[i]);
    }
    // Holds two strays (0 and 99), a repeated 1, and 25 ahead of smaller positions. The loop adds
    // 3 to 21 in steps of two, which leaves twelve different valid positions; 23 is not among
    // them.
    std::vector<int> odd = {0, 99, 1, 1, 25};
    for (int p = 3; p <= 21; p += 2)
        odd.push_back(p);
    // False because of the two strays; the valid positions are selected all the same.
    EXPECT_FALSE(list->selectPositions(odd.data(), static_cast<int>(odd.size()), false));
    std::vector<int> expected = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25};
    EXPECT_EQ(selected(), expected);
    unsigned char policy = 0;
    XtVaGetValues(widget, XmNselectionPolicy, &policy, nullptr);
    EXPECT_EQ(policy, XmEXTENDED_SELECT);
    std::vector<const void*> more;
    for (int i = 1; i < 12; i += 2)
        more.push_back(&tokens[i]);  // B, D, ... L: positions 2 to 12
    // Repeats B, D and F, that is positions 2, 4 and 6, which must stay selected and not be
    // toggled off.
    more.insert(more.end(), {&tokens[1], &tokens[3], &tokens[5]});
    // Adds to the selection that is already there: twelve odd positions and six even ones make the
    // eighteen expected below.
    list->selectDataItems(more.data(), static_cast<int>(more.size()), false);
    expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 21, 25};
    EXPECT_EQ(selected(), expected);
    // Motif's own selected-item array agrees with the positions, so its
    // callbacks and XmNselectedItems readers see the same selection.
    XmStringTable items = nullptr;
    int itemCount = 0;
    // The array read here is the list's own and must not be freed, unlike the texts taken from its
    // strings in the loop.
    XtVaGetValues(widget, XmNselectedItems, &items, XmNselectedItemCount, &itemCount, nullptr);
    ASSERT_EQ(itemCount, static_cast<int>(expected.size()));
    for (int i = 0; i < itemCount; ++i) {
        char* text = nullptr;
        ASSERT_TRUE(XmStringGetLtoR(items[i], XmFONTLIST_DEFAULT_TAG, &text));
        // A position turns into its letter by 'A' + position - 1: 1 gives "A" and 25 gives "Y".
        EXPECT_EQ(text,
                  std::string(1, static_cast<char>('A' + expected[static_cast<size_t>(i)] - 1)));
        XtFree(text);
    }
    // Replacing texts keeps all of them selected.
    XmString s[] = {XmStringCreateLocalized(const_cast<char*>("x"))};
    // Replaces the text at position 2, which is one of the selected items; its selection must
    // survive the change.
    list->replaceItems(s, 1, 2);
    XmStringFree(s[0]);
    EXPECT_EQ(selected(), expected);
    EXPECT_STREQ(list->itemText(2), "x");
}

TEST_F(ZwXmListGuiTest, ScrollingByDataAndPosition) {
    build(XmBROWSE_SELECT, 0);
    for (int i = 0; i < 20; ++i)
        list->appendItem(("item " + std::to_string(i + 1)).c_str(), &tokens[i]);
    list->setTopPosition(5);
    EXPECT_EQ(list->topItemPosition(), 5);
    // Item 20 becomes the lowest visible row. With eight rows, that puts the top at 13.
    list->setBottomData(&tokens[19]);
    EXPECT_EQ(list->bottomItemPosition(), 20);
    list->setTopData(&tokens[2]);
    EXPECT_EQ(list->topItemPosition(), 3);
    list->setBottomPosition(10);
    EXPECT_EQ(list->bottomItemPosition(), 10);
    // An absent pointer stands for the last item.
    list->setTopPosition(1);
    // With the top at 1 the lowest row is 8, so the 20 below shows that this call did scroll.
    list->setBottomData(absent);
    EXPECT_EQ(list->bottomItemPosition(), 20);
}

TEST_F(ZwXmListGuiTest, NotifyCallsTheCallbackOfThePolicyOnce) {
    for (unsigned char policy :
         {XmSINGLE_SELECT, XmBROWSE_SELECT, XmMULTIPLE_SELECT, XmEXTENDED_SELECT}) {
        SCOPED_TRACE(static_cast<int>(policy));
        build(policy);
        // Static so that the callback lambda, which may not capture anything, can reach it. It
        // therefore outlives a round of the loop and is cleared in each one.
        static std::vector<std::string> calls;
        calls.clear();
        // All four callbacks are attached whatever the policy, with the callback's own name as
        // client data. A call to the wrong one, or a second call, then shows up in the recorded
        // list.
        for (const char* name : {XmNsingleSelectionCallback, XmNbrowseSelectionCallback,
                                 XmNmultipleSelectionCallback, XmNextendedSelectionCallback})
            XtAddCallback(
                widget, name,
                [](Widget, XtPointer name, XtPointer) {
                    calls.push_back(static_cast<const char*>(name));
                },
                const_cast<char*>(name));
        int p[] = {2};
        list->selectPositions(p, 1, true);
        const char* expected = policy == XmSINGLE_SELECT     ? XmNsingleSelectionCallback
                               : policy == XmBROWSE_SELECT   ? XmNbrowseSelectionCallback
                               : policy == XmMULTIPLE_SELECT ? XmNmultipleSelectionCallback
                                                             : XmNextendedSelectionCallback;
        EXPECT_EQ(calls, std::vector<std::string>{expected});
        // The same selection is made again without notification and must record nothing.
        calls.clear();
        list->selectPositions(p, 1, false);
        EXPECT_TRUE(calls.empty());
        list.reset();
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

// --- The list model

class ZwListModelGuiTest : public ZwXmListGuiTest {
protected:
    // Fills shell and widget but leaves the inherited list null, so tests built on this must read
    // through the model and modelSelection, not through texts, data or selected.
    void buildModel(int policy) {
        shell = makeShell("modelShell", "Model");
        Widget form = XmCreateForm(shell, const_cast<char*>("form"), nullptr, 0);
        XtManageChild(form);
        // Set before the widget exists, and the list is then created without a policy of its own,
        // so the right policy can only come from the model when it takes the widget.
        model.setSelectionPolicy(policy);
        widget = XmCreateScrolledList(form, const_cast<char*>("list"), nullptr, 0);
        XtManageChild(widget);
        ASSERT_TRUE(vgui::show(shell));
        model.takeWidget(widget);
        ZtDArray<ZtStr> labels;
        ZtDArray<void*> data;
        for (char c = 'a'; c <= 'e'; ++c) {
            char text[2] = {static_cast<char>(c - 'a' + 'A'), 0};
            labels.append(text);
            data.append(token(c));
        }
        // Position 0 appends, as with the wrapper's insertItem, so "A" to "E" end up at 1 to 5.
        model.insertItems(labels, data, 0);
    }
    std::vector<int> modelSelection() const {
        ZtDArray<int> s = model.selectedPositions();
        return std::vector<int>(s.items, s.items + s.count);
    }
    // One model serves the whole test. Where buildModel runs more than once, the model takes a new
    // widget each time.
    ZwListModel model;
};

TEST_F(ZwListModelGuiTest, ThePolicyWaitsForTheWidget) {
    // A separate model that is never given a widget; the fixture's own model is used further down.
    ZwListModel m;
    m.setSelectionPolicy(XmEXTENDED_SELECT);
    EXPECT_EQ(m.selectionPolicy(), XmEXTENDED_SELECT);
    EXPECT_EQ(m.list(), nullptr);
    // Without a widget everything is empty and nothing fails.
    EXPECT_EQ(m.allData().count, 0);
    EXPECT_EQ(m.selectedTexts().count, 0);
    EXPECT_EQ(m.selectedItemCount(), 0);
    EXPECT_FALSE(m.selectPositions(ZtDArray<int>(), true));
    m.manage();
    buildModel(XmEXTENDED_SELECT);
    unsigned char policy = 0;
    XtVaGetValues(widget, XmNselectionPolicy, &policy, nullptr);
    EXPECT_EQ(policy, XmEXTENDED_SELECT);
    // Now that there is a widget, the change must reach it at once.
    model.setSelectionPolicy(XmMULTIPLE_SELECT);
    XtVaGetValues(widget, XmNselectionPolicy, &policy, nullptr);
    EXPECT_EQ(policy, XmMULTIPLE_SELECT);
}

TEST_F(ZwListModelGuiTest, ContainerConversions) {
    buildModel(XmEXTENDED_SELECT);
    // Labels without data: nothing; data shorter than labels: null data.
    ZtDArray<ZtStr> none;
    ZtDArray<void*> someData;
    someData.append(token('z'));
    // The labels decide how many items are made, so spare data adds nothing.
    model.insertItems(none, someData, 1);
    EXPECT_EQ(model.list()->count(), 5);
    ZtDArray<ZtStr> two;
    two.append("F");
    two.append("G");
    // F gets z and G, for which no data is left, gets null. They are appended at positions 6 and
    // 7, which are indices 5 and 6 in the checks.
    model.insertItems(two, someData, 0);
    ZtDArray<void*> all = model.allData();
    ASSERT_EQ(all.count, 7);
    EXPECT_EQ(all.items[5], token('z'));
    EXPECT_EQ(all.items[6], nullptr);
    ZtList<void*> asList = model.dataList();
    ASSERT_EQ(asList.count(), 7);
    // Indexing a ZtList gives a pointer to the element, hence the dereference.
    EXPECT_EQ(*asList[0], token('a'));

    // Three pointers, one absent: two selected, false.
    ZtDArray<void*> pick;
    pick.append(token('b'));
    pick.append(absentData);
    pick.append(token('d'));
    // The absent pointer makes the result false but does not keep d, which comes after it, from
    // being selected.
    EXPECT_FALSE(model.selectData(pick, false));
    EXPECT_EQ(modelSelection(), (std::vector<int>{2, 4}));
    ZtDArray<void*> selectedData = model.selectedData();
    ASSERT_EQ(selectedData.count, 2);
    EXPECT_EQ(selectedData.items[1], token('d'));
    ZtDArray<ZtStr> texts = model.selectedTexts();
    ASSERT_EQ(texts.count, 2);
    EXPECT_EQ(texts.items[0], "B");
    EXPECT_EQ(texts.items[1], "D");
    EXPECT_EQ(model.selectedItemCount(), 2);

    ZtList<void*> pickList;
    pickList.append(token('e'));
    // The selection {2, 4} is replaced by {5}, whereas the wrapper's selectDataItems adds to what
    // is selected in an extended list.
    EXPECT_TRUE(model.selectData(pickList, false));
    EXPECT_EQ(modelSelection(), std::vector<int>{5});
    // An empty list of pointers clears the selection and counts as success.
    EXPECT_TRUE(model.selectData(ZtList<void*>(), false));
    EXPECT_TRUE(modelSelection().empty());
    EXPECT_EQ(model.selectedTexts().count, 0);

    ZtList<void*> doomed;
    doomed.append(token('a'));
    doomed.append(token('z'));
    // Removes A and F, leaving B C D E G. The deletion of position 1 below then takes B, so four
    // items remain and c is first.
    model.deleteDataItems(doomed);
    ZtDArray<int> first;
    first.append(1);
    model.deletePositions(first);
    EXPECT_EQ(model.list()->count(), 4);
    EXPECT_EQ(model.list()->firstData(), token('c'));
}

TEST_F(ZwListModelGuiTest, ReplacePositionsKeepsTheSelectedPositions) {
    // Run once with nothing selected and once with 2 and 5, so that the replacements below hit
    // both selected and unselected items.
    for (std::vector<int> before : {std::vector<int>{}, std::vector<int>{2, 5}}) {
        buildModel(XmEXTENDED_SELECT);
        ZtDArray<int> s;
        for (int p : before)
            s.append(p);
        model.selectPositions(s, false);
        ZtDArray<ZwListPosItem_t> items;
        items.append({2, "X"});
        items.append({4, "Y"});
        // Beyond the five items: it must be skipped, neither appended nor allowed to spoil the
        // other replacements.
        items.append({9, "stray"});
        model.replacePositions(items);
        EXPECT_EQ(modelSelection(), before);
        EXPECT_STREQ(model.list()->itemText(2), "X");
        EXPECT_STREQ(model.list()->itemText(4), "Y");
        EXPECT_EQ(model.list()->dataAt(2), token('b'));
        ZtList<ZwListDataItem_t> byData;
        byData.append({token('e'), "W"});
        // Data that no item has. The text must not turn up as a new item, hence the count of 5
        // below.
        byData.append({absentData, "lost"});
        model.replaceData(byData);
        EXPECT_STREQ(model.list()->itemText(5), "W");
        EXPECT_EQ(model.list()->itemCount(), 5);
        EXPECT_EQ(modelSelection(), before);
        model.replaceItem(token('a'), "V", true);
        EXPECT_STREQ(model.list()->itemText(1), "V");
        EXPECT_EQ(modelSelection(), before);
        // The old widgets go before the next round gives the same model a new list.
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

}  // namespace
