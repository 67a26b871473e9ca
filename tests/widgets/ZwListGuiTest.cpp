// The flat list on a real X server: its layout, its title row with "U" and
// select by pattern, its button bar with the move arrows and the default
// action, selection notification, scrolling, the popup menu, wheel and
// item bubble.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwPatternDialog.h"
#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwXmStr.h"

// IntrinsicP.h first: CompositeP.h builds on it.
#include <X11/IntrinsicP.h>

#include <X11/CompositeP.h>
#include <X11/extensions/XTest.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Just the addresses matter: each item gets its own slot as its data, and the characters are not
// read. The size limits add() to 64 items in one call; the largest list here has 42.
char listSlots[64];

class ZwListGuiTest : public vgui::GuiTest {
protected:
    // Each test starts with a list that has no widgets yet, so options can be set before build()
    // creates them.
    void SetUp() override {
        vgui::GuiTest::SetUp();
        list = std::make_unique<ZwList>();
    }
    // The list goes first, while what the base fixture set up still stands.
    void TearDown() override {
        list.reset();
        vgui::GuiTest::TearDown();
    }

    // Creates the list (options set before), fills it and shows it.
    void build(const std::vector<std::string>& items, int width = 260) {
        shell = makeShell("listShell", "List");
        Widget form = XmCreateForm(shell, const_cast<char*>("owner"), nullptr, 0);
        // With a width the form is fixed and the list is stretched to it on all four sides; with 0
        // the form is left to follow the list.
        if (width > 0)
            XtVaSetValues(form, XmNwidth, width, nullptr);
        XtManageChild(form);
        ZwArgList args;
        // Width 0: the list takes its own width.
        args.attachForm(width > 0 ? "LRTB" : "LT");
        list->create(form, "fruitList", args);
        add(items);
        list->manage();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(vgui::show(shell));
    }
    void add(const std::vector<std::string>& items) {
        ZtDArray<ZtStr> labels;
        ZtDArray<void*> data;
        // The slots are counted from 0 in each call, so item position p of the first filling has
        // the data &listSlots[p - 1].
        for (size_t i = 0; i < items.size(); ++i) {
            labels.append(items[i].c_str());
            data.append(&listSlots[i]);
        }
        list->addItems(labels, data);
    }
    // Joins the selected texts with single spaces, such as "Apple avocado"; no selection gives an
    // empty string.
    std::string selection() const {
        std::string s;
        ZtDArray<ZtStr> texts = list->selectedTexts();
        for (int i = 0; i < texts.count; ++i)
            s += std::string(i ? " " : "") + texts.items[i].chars();
        return s;
    }
    // Positions count from 1, as in Motif. Without notify the owner's callbacks are not expected
    // to run, so a test can prepare a selection without disturbing its counts.
    void select(std::vector<int> positions, bool notify = false) {
        ZtDArray<int> p;
        for (int x : positions)
            p.append(x);
        list->selectPositions(p, notify);
    }
    // Where item position p is drawn, in the list widget.
    XRectangle itemRect(int p) const {
        Position x = 0, y = 0;
        Dimension w = 0, h = 0;
        // Motif gives bounds only for an item that is in view, so a caller must scroll to the
        // position before it clicks there.
        XmListPosToBounds(list->listWidget(), p, &x, &y, &w, &h);
        return {x, y, w, h};
    }
    void clickItem(int p, unsigned button = 1) {
        // Ten pixels in from the left and halfway down the row, so the press lands well inside the
        // item.
        XRectangle r = itemRect(p);
        vgui::clickAt(list->listWidget(), r.x + 10, r.y + r.height / 2, button);
    }
    // Two presses within the multi-click time.
    void doubleClickItem(int p) {
        XRectangle r = itemRect(p);
        vgui::Rect root = vgui::rootRect(list->listWidget());
        // Pending events are handled first, so that nothing slow comes between the two presses.
        vgui::processEvents();
        vgui::movePointer(root.x + r.x + 10, root.y + r.y + r.height / 2);
        Display* d = vgui::display();
        // Both clicks are queued before any event is handled. Handling events in between could
        // stretch the gap beyond the multi-click time and leave two single clicks.
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
        }
        vgui::processEvents();
    }
    // Also used to read XmNselectionPolicy, which is an unsigned char resource like the
    // attachments.
    unsigned char attachment(Widget w, const char* resource) const {
        unsigned char a = 0;
        XtVaGetValues(w, resource, &a, nullptr);
        return a;
    }
    Widget attachedWidget(Widget w, const char* resource) const {
        Widget other = nullptr;
        XtVaGetValues(w, resource, &other, nullptr);
        return other;
    }
    int offset(Widget w, const char* resource) const {
        int o = 0;
        XtVaGetValues(w, resource, &o, nullptr);
        return o;
    }

    Widget shell = nullptr;
    std::unique_ptr<ZwList> list;
};

// Counts the owner callbacks a list makes.
struct Calls {
    // One counter for each selection kind, plus one for the callback that tells of a cleared
    // selection.
    int browse = 0, multiple = 0, single = 0, extended = 0, deselectAll = 0;
    void hook(ZwList& l) {
        l.browseCallback = [](ZwList*, void* c) { ++static_cast<Calls*>(c)->browse; };
        l.multipleCallback = [](ZwList*, void* c) { ++static_cast<Calls*>(c)->multiple; };
        l.singleCallback = [](ZwList*, void* c) { ++static_cast<Calls*>(c)->single; };
        l.extendedCallback = [](ZwList*, void* c) { ++static_cast<Calls*>(c)->extended; };
        l.deselectAllCallback = [](ZwList*, void* c) { ++static_cast<Calls*>(c)->deselectAll; };
        // All the callbacks get this object as their data, so it must stay at its address as long
        // as the list may call them.
        l.browseData = l.multipleData = l.singleData = l.extendedData = l.deselectAllData = this;
    }
    // Leaves out deselectAll: clearing a selection is told through the callback of the kind as
    // well, and would count twice.
    int total() const { return browse + multiple + single + extended; }
};

// The case and order matter to the pattern tests: "a*" matches positions 1 and 3 when case is
// ignored, with a word in between that merely contains an "a".
const std::vector<std::string> fruit = {"Apple", "banana", "avocado"};

// ---------------------------------------------------------------------------
// Layout

TEST_F(ZwListGuiTest, TheScrolledListAloneFillsTheInnerForm) {
    build(fruit);
    // The list widget's parent is its scrolled window, and that window carries the attachments.
    Widget window = XtParent(list->listWidget());
    for (const char* side :
         {XmNtopAttachment, XmNbottomAttachment, XmNleftAttachment, XmNrightAttachment})
        EXPECT_EQ(attachment(window, side), XmATTACH_FORM) << side;
    EXPECT_EQ(XtParent(window), list->innerForm);
    EXPECT_STREQ(XtName(list->listWidget()), "scrolledList");
    EXPECT_FALSE(ZwHasWidget(list->widget(), "listTitle"));
    EXPECT_FALSE(ZwHasWidget(list->widget(), "btnForm"));
    EXPECT_EQ(offset(list->innerForm, XmNtopOffset), 10);
    EXPECT_EQ(offset(list->innerForm, XmNleftOffset), 15);
    EXPECT_EQ(offset(list->innerForm, XmNbottomOffset), 15);
}

TEST_F(ZwListGuiTest, SpacingsOfTitleButtonsAndChildArea) {
    struct Case {
        int compact;
        bool childArea;
    };
    // The layout chain from top to bottom is title, list, optional child area, button bar. Each
    // part is attached to the next one, so the list's lower neighbour changes with the child area.
    for (Case c : {Case{0, false}, Case{1, false}, Case{0, true}, Case{1, true}}) {
        // Prints as two digits, compact first: 10 is compact without a child area, 11 is compact
        // with one, and 1 is a child area alone.
        SCOPED_TRACE(c.compact * 10 + c.childArea);
        // A global setting, so it is made before the list of this round is built.
        ZwSetCompactLists(c.compact);
        // Replaces the list from SetUp() or from the round before, since the title, child area and
        // buttons are asked for before creation.
        list = std::make_unique<ZwList>();
        list->title.setTitle("Bodies With No Mapping");
        list->childAreaWanted = c.childArea;
        list->addButton("Add", nullptr, nullptr, true, false);
        build(fruit);
        Widget window = XtParent(list->listWidget());
        Widget titleForm = vgui::find(list->widget(), "listTitle");
        Widget bar = vgui::find(list->widget(), "btnForm");
        EXPECT_EQ(attachedWidget(window, XmNtopWidget), titleForm);
        EXPECT_EQ(offset(window, XmNtopOffset), c.compact ? 2 : 5);
        if (c.childArea) {
            ASSERT_NE(list->childArea, nullptr);
            EXPECT_EQ(attachedWidget(window, XmNbottomWidget), list->childArea);
            EXPECT_EQ(offset(window, XmNbottomOffset), c.compact ? 5 : 10);
            EXPECT_EQ(attachedWidget(list->childArea, XmNbottomWidget), bar);
            EXPECT_EQ(offset(list->childArea, XmNbottomOffset), c.compact ? 5 : 10);
        } else {
            EXPECT_EQ(attachedWidget(window, XmNbottomWidget), bar);
            EXPECT_EQ(offset(window, XmNbottomOffset), c.compact ? 5 : 10);
        }
        vgui::reviewShot("ZwList-layout", shell);
        // The list is deleted while its widgets still exist, and the shell after it, so that the
        // next round starts with neither.
        list.reset();
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
}

TEST_F(ZwListGuiTest, WidthItemsSizeTheListAndAreDeletedAgain) {
    list->widthInCharacters = 30;
    // No items and no width for the form, so the list's width can come only from
    // widthInCharacters.
    build({}, 0);
    // The list may be sized by means of items, but none may stay behind: both counts are 0.
    EXPECT_EQ(list->xmList()->itemCount(), 0);
    EXPECT_EQ(list->xmList()->count(), 0);
    Dimension wide = 0;
    XtVaGetValues(list->listWidget(), XmNwidth, &wide, nullptr);
    XtDestroyWidget(shell);
    // The other order of cleaning up: the shell was destroyed first, and this assignment then
    // deletes the old list.
    list = std::make_unique<ZwList>();
    list->widthInCharacters = 4;
    build({}, 0);
    Dimension narrow = 0;
    XtVaGetValues(list->listWidget(), XmNwidth, &narrow, nullptr);
    EXPECT_EQ(list->xmList()->itemCount(), 0);
    // The two lists differ by 26 characters. The margin of 50 pixels asks for about two pixels a
    // character, so the check does not depend on the font.
    EXPECT_GT(wide, narrow + 50);
}

TEST_F(ZwListGuiTest, SelectionKinds) {
    struct Case {
        int kind;
        unsigned char policy;
    };
    // Kinds 0 to 3 have a policy each; a value outside that range, here 7, falls back to browse
    // selection.
    for (Case c : {Case{0, XmSINGLE_SELECT}, Case{1, XmBROWSE_SELECT}, Case{2, XmMULTIPLE_SELECT},
                   Case{3, XmEXTENDED_SELECT}, Case{7, XmBROWSE_SELECT}}) {
        SCOPED_TRACE(c.kind);
        list = std::make_unique<ZwList>();
        list->setSelectionPolicy(c.kind);
        EXPECT_EQ(list->listWidget(), nullptr) << "stored only";
        build(fruit);
        EXPECT_EQ(attachment(list->listWidget(), XmNselectionPolicy), c.policy);
        list.reset();
        XtDestroyWidget(shell);
        vgui::processEvents();
    }
    list = std::make_unique<ZwList>();
    build(fruit);
    // On a list that already has its widgets the new policy must reach the Motif widget at once,
    // without another create().
    list->setSelectionPolicy(3);
    EXPECT_EQ(attachment(list->listWidget(), XmNselectionPolicy), XmEXTENDED_SELECT);
}

// ---------------------------------------------------------------------------
// Selection notification

TEST_F(ZwListGuiTest, ClicksAndNotifyReachTheCallbackOfTheKind) {
    Calls calls;
    calls.hook(*list);
    list->addButton("Remove", nullptr, nullptr, true, false);
    build(fruit);
    Widget remove = vgui::find(list->widget(), "button0");
    // The fourth argument ties the button to the selection, so it starts insensitive.
    EXPECT_FALSE(XtIsSensitive(remove));
    clickItem(2);
    EXPECT_EQ(calls.browse, 1);
    EXPECT_EQ(selection(), "banana");
    EXPECT_TRUE(XtIsSensitive(remove)) << "refreshed by the selection";
    // An invalid position with notify: refreshed, but nothing to tell.
    select({9}, true);
    // Position 9 does not exist among three items, yet the request still replaces the old
    // selection, which leaves "banana" unselected.
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(calls.browse, 1);
    EXPECT_FALSE(XtIsSensitive(remove));
    select({3}, true);
    EXPECT_EQ(calls.browse, 2);
    ZtDArray<void*> data;
    data.append(&listSlots[0]);
    // Finds the item by its data pointer. Slot 0 belongs to "Apple", and without notify the total
    // below stays at 2.
    EXPECT_TRUE(list->selectData(data, false));
    EXPECT_EQ(selection(), "Apple");
    EXPECT_EQ(calls.total(), 2);
}

TEST_F(ZwListGuiTest, ADoubleClickWithNothingSetUpDoesNothing) {
    build(fruit);
    // The first press still selects, as any click does; beyond that there is no default button or
    // action to run.
    doubleClickItem(1);
    EXPECT_EQ(selection(), "Apple");
}

// ---------------------------------------------------------------------------
// Title row and select by pattern

TEST_F(ZwListGuiTest, ATitleAloneHasOnlyItsLabel) {
    list->title.setTitle("Dirs");
    build(fruit);
    Widget label = list->title.label;
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(XtName(label), "titleLabel");
    EXPECT_EQ(vgui::labelText(label), "Dirs");
    EXPECT_EQ(list->title.buttonsForm, nullptr);
    for (const char* side : {XmNleftAttachment, XmNtopAttachment, XmNbottomAttachment})
        EXPECT_EQ(attachment(label, side), XmATTACH_FORM) << side;
    // Nothing stands to the right of the label. With title buttons present this side is attached
    // to their form instead.
    EXPECT_EQ(attachment(label, XmNrightAttachment), XmATTACH_NONE);
    // The title can be changed after creation: the existing label takes the new text.
    list->title.setTitle("Files");
    EXPECT_EQ(vgui::labelText(label), "Files");
}

class ZwListPatternGuiTest : public ZwListGuiTest {
protected:
    // The options and callbacks are set before build(), because the title row is made along with
    // the list.
    void makeList(int kind) {
        list->setSelectionPolicy(kind);
        list->title.setTitle("Fruit");
        list->title.buttonsWanted = true;
        list->title.patternButtonWanted = true;
        list->title.unselectButtonWanted = true;
        calls.hook(*list);
        build(fruit);
        // Points into the list object, so it holds only until the list is deleted or replaced.
        dialog = &list->title.patternDialog;
    }
    void apply(const char* text) {
        XmTextFieldSetString(dialog->patternText, const_cast<char*>(text));
        // Partial matching is switched off, so "a*" must fit from the first letter and passes over
        // "banana". The last False keeps Motif from calling the toggle's callback.
        XmToggleButtonSetState(dialog->partialToggle, False, False);
        // Applies directly, without a click or a key, so the dialog need not be on the screen.
        dialog->applyPattern();
        vgui::processEvents();
    }
    Calls calls;
    ZwPatternDialog* dialog = nullptr;
};

TEST_F(ZwListPatternGuiTest, SLeftOfUAtTheRightEnd) {
    makeList(1);
    Widget u = vgui::find(list->widget(), "unselectBtn");
    Widget s = vgui::find(list->widget(), "patternBtn");
    EXPECT_EQ(vgui::labelText(u), "U");
    EXPECT_EQ(vgui::labelText(s), "S");
    vgui::Rect ur = vgui::rootRect(u), sr = vgui::rootRect(s);
    vgui::Rect row = vgui::rootRect(list->title.form);
    // The edges must meet to the pixel: the right edge of one button is the left edge of the next.
    EXPECT_EQ(sr.x + sr.width, ur.x) << "S just left of U";
    EXPECT_EQ(ur.x + ur.width, row.x + row.width) << "U at the right end";
    EXPECT_EQ(attachedWidget(list->title.label, XmNrightWidget), list->title.buttonsForm);
    EXPECT_EQ(dialog->title(), "Select");
    EXPECT_TRUE(dialog->noLabel);
    vgui::reviewShot("ZwList-title", shell);
}

TEST_F(ZwListPatternGuiTest, StepsThroughMatchesInABrowseList) {
    makeList(1);
    // The user opens the dialog with "S" and applies with Return.
    vgui::click(vgui::find(list->widget(), "patternBtn"));
    // Typing needs the text field on the screen, and the dialog appears some time after the click.
    ASSERT_TRUE(vgui::waitUntil([&] { return vgui::isViewable(dialog->patternText); }));
    XmToggleButtonSetState(dialog->partialToggle, False, False);
    // The newline is the Return key, which applies the pattern. With nothing selected yet, the
    // first match is taken.
    vgui::typeInto(dialog->patternText, "a*\n");
    EXPECT_EQ(selection(), "Apple");
    struct Step {
        const char* pattern;
        const char* selected;
    };
    // The same pattern goes on from the selected item and wraps round: Apple, avocado, Apple. A
    // different pattern starts again at the top, so "A*" after banana finds Apple and not avocado,
    // which comes next. Case is ignored, as "B*" shows.
    for (Step s :
         {Step{"a*", "avocado"}, Step{"a*", "Apple"}, Step{"B*", "banana"}, Step{"A*", "Apple"}}) {
        SCOPED_TRACE(s.pattern);
        // Taken anew for each step, so every step must tell the owner exactly once.
        int before = calls.browse;
        apply(s.pattern);
        EXPECT_EQ(selection(), s.selected);
        EXPECT_EQ(calls.browse, before + 1);
    }
    // No match: cleared and told; again: nothing to clear, nothing told.
    int before = calls.browse;
    apply("kiwi");
    EXPECT_EQ(selection(), "");
    EXPECT_EQ(calls.browse, before + 1);
    EXPECT_EQ(calls.deselectAll, 1);
    apply("kiwi");
    EXPECT_EQ(calls.browse, before + 1);
}

TEST_F(ZwListPatternGuiTest, SelectsEveryMatchInAnExtendedListAndShowsIt) {
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("item" + std::to_string(i));
    // These two are positions 41 and 42, far below the six rows that are visible at the start.
    many.push_back("Apple");
    many.push_back("avocado");
    list->visibleItemCount = 6;
    list->setSelectionPolicy(3);
    calls.hook(*list);
    list->title.buttonsWanted = list->title.patternButtonWanted = true;
    build(many);
    dialog = &list->title.patternDialog;
    // An earlier selection of "item1", which the pattern must replace rather than add to.
    select({2});
    apply("a*");
    EXPECT_EQ(selection(), "Apple avocado");
    // One call for the whole selection, not one for each match.
    EXPECT_EQ(calls.extended, 1);
    int top = list->xmList()->topItemPosition();
    EXPECT_LE(top, 41);
    // Six rows from top reach top + 5. With 42 items the list can start no lower than 37, where it
    // shows 37 to 42.
    EXPECT_GE(top + 5, 42) << "both matches in view";
    // The question mark stands for exactly one character, so "item1" itself is left out and
    // "item10" to "item19" match.
    apply("ITEM1?");
    EXPECT_EQ(selection(), "item10 item11 item12 item13 item14 item15 item16 item17 item18 item19");
}

TEST_F(ZwListPatternGuiTest, AnInvalidPatternIsReportedAndChangesNothing) {
    makeList(1);
    // A selection made beforehand shows that the bad pattern neither clears nor moves it.
    select({2});
    dialog->show();
    std::string message;
    // The error box has to be answered while apply() is still running, so the code that reads and
    // closes it is scheduled first.
    vgui::after(30, [&] {
        Widget parent = dialog->dialog;
        Widget box = nullptr;
        vgui::waitUntil([&] {
            if (parent->core.num_popups == 0)
                return false;
            // The box has its own popup shell, which Xt keeps in the parent's popup list and not
            // among its children. The newest popup is the last one, and the box is that shell's
            // first child.
            auto* c = reinterpret_cast<CompositeWidget>(
                parent->core.popup_list[parent->core.num_popups - 1]);
            box = c->composite.num_children ? c->composite.children[0] : nullptr;
            return box && vgui::isViewable(box);
        });
        // Ends just this lambda when the box has not come up; the checks after apply() then fail
        // on the empty message.
        ASSERT_NE(box, nullptr);
        XmString s = nullptr;
        XtVaGetValues(box, XmNmessageString, &s, nullptr);
        message = ZwXmStr(s).text().chars();
        // XtVaGetValues hands out a copy of a compound string, and the caller has to free it, here
        // after the text has been taken.
        XmStringFree(s);
        // Closes the box, which lets the waiting apply() go on.
        vgui::click(XtNameToWidget(box, "OK"));
    });
    apply("[");
    EXPECT_EQ(message, "Invalid pattern.");
    EXPECT_EQ(selection(), "banana");
    EXPECT_EQ(calls.total(), 0);
}

TEST_F(ZwListPatternGuiTest, UnselectClearsAndTellsOnlyWhenSomethingIsSelected) {
    makeList(3);
    Widget u = vgui::find(list->widget(), "unselectBtn");
    vgui::click(u);
    // With nothing selected the button has no effect, so neither kind of callback may run.
    EXPECT_EQ(calls.total(), 0);
    EXPECT_EQ(calls.deselectAll, 0);
    select({1, 3});
    vgui::click(u);
    EXPECT_EQ(selection(), "");
    // Two items are cleared, but each callback runs just once.
    EXPECT_EQ(calls.extended, 1);
    EXPECT_EQ(calls.deselectAll, 1);
}

// ---------------------------------------------------------------------------
// Button bar

struct Pressed {
    // The labels in the order in which the actions ran, so a test can check the sequence too.
    std::vector<std::string> names;
    int defaultActions = 0;
    std::vector<int> moves;  // moved callback directions
    // The answer of the callback that is asked before a move; false must stop it.
    bool allowMove = true;
    int state = -1;  // the state callback's answer; -1: none set
};

// The data is a pair of the record and a label, which lets several buttons share this one function
// and still be told apart.
void press(ZwList*, void* name) {
    auto* p = static_cast<std::pair<Pressed*, const char*>*>(name);
    p->first->names.push_back(p->second);
}

TEST_F(ZwListGuiTest, NamesRowsAndPlacesOfTheButtons) {
    // The widget names count the entries from 0: "Add" is 0, the space 1, the arrows 2 and
    // "Remove" 3. The row break takes no number, and the arrows have a name of their own.
    list->addButton("Add", nullptr, nullptr, false, false);
    list->addButtonSpace();
    list->addButtonRowBreak();
    list->addMoveButtons("Move", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
    list->addButton("Remove", nullptr, nullptr, true, false);
    build(fruit, 320);
    Widget add = vgui::find(list->widget(), "button0");
    Widget space = vgui::find(list->widget(), "button1");
    Widget move = vgui::find(list->widget(), "moveButton");
    Widget remove = vgui::find(list->widget(), "button3");
    EXPECT_EQ(vgui::labelText(add), "Add");
    EXPECT_EQ(vgui::labelText(remove), "Remove");
    Boolean mapped = True;
    XtVaGetValues(space, XmNmappedWhenManaged, &mapped, nullptr);
    EXPECT_FALSE(mapped) << "the space keeps its place unseen";
    EXPECT_FALSE(vgui::isViewable(space));
    // The row break before the arrows: they and "Remove" sit under "Add".
    EXPECT_EQ(attachedWidget(move, XmNtopWidget), space);
    // The gap follows the compact setting in force, so the test holds with either.
    EXPECT_EQ(offset(move, XmNtopOffset), ZwCompactLists() ? 2 : 5);
    EXPECT_EQ(attachedWidget(remove, XmNtopWidget), space);
    ASSERT_EQ(list->buttons.rowLayout.groupStarts.count, 2);
    // The second row begins at entry 2, the move arrows.
    EXPECT_EQ(list->buttons.rowLayout.groupStarts.items[1], 2);
    EXPECT_GT(vgui::rootRect(remove).y, vgui::rootRect(add).y);
    EXPECT_EQ(vgui::rootRect(move).y, vgui::rootRect(remove).y);
    vgui::reviewShot("ZwList-buttons", shell);
}

TEST_F(ZwListGuiTest, SensitivityFollowsEveryChange) {
    // Static, because a lambda without captures is needed where a plain function pointer is taken,
    // and such a lambda can reach static variables but not locals.
    static bool allow = false;
    list->setSelectionPolicy(3);
    list->addButton("Always", nullptr, nullptr, false, false);
    list->addButton("Selected", nullptr, nullptr, true, false);
    // The cast names the overload that takes a sensitivity callback. A null one leaves the button
    // insensitive throughout, whatever is selected.
    list->addButton("Unchecked", nullptr,
                    static_cast<ZwListBtns<ZwList>::SensitivityCallback>(nullptr), nullptr, false);
    list->addButton(
        "Checked", nullptr, [](ZwList*, void*, ZwListBtnsClient<ZwList>*) { return allow; },
        nullptr, false);
    list->addMoveButtons("Move", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
    build(fruit, 420);
    Widget b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = vgui::find(list->widget(), ("button" + std::to_string(i)).c_str());
    Widget pair = list->buttons.moveButtons.topForm;
    // One digit for each button in the order they were added, then one for the arrow pair: "1100
    // 1" means the first two buttons and the arrows are sensitive.
    auto states = [&] {
        std::string s;
        for (Widget w : b)
            s += XtIsSensitive(w) ? '1' : '0';
        return s + (XtIsSensitive(pair) ? " 1" : " 0");
    };
    EXPECT_EQ(states(), "1000 0");
    clickItem(2);
    EXPECT_EQ(states(), "1100 1");
    // The new answer has no effect by itself; the buttons ask again at the next refresh, which
    // addItems() brings.
    allow = true;
    ZtDArray<ZtStr> more;
    more.append("cherry");
    // The data array is empty: items can be added without data.
    list->addItems(more, ZtDArray<void*>());
    EXPECT_EQ(states(), "1101 1") << "an item change refreshes";
    // Clearing without notify must still refresh the buttons, so "Selected" and the arrows go back
    // to insensitive.
    list->title.client->deselectAll(false);
    EXPECT_EQ(states(), "1001 0");
    allow = false;
}

TEST_F(ZwListGuiTest, MoveArrowsSwapSelectAndReport) {
    static Pressed p;
    // The record is static for the lambdas below, so it is emptied here in case the test runs more
    // than once.
    p = Pressed();
    list->visibleItemCount = 3;
    list->addMoveButtons(
        "Move", [](ZwList*, void*, int direction) { p.moves.push_back(direction); }, nullptr,
        [](ZwList*, void*, int) { return p.allowMove; }, nullptr, nullptr, nullptr, nullptr,
        nullptr);
    build({"one", "two", "three", "four", "five"});
    ZwArrowButtons& arrows = list->buttons.moveButtons;
    EXPECT_FALSE(XtIsSensitive(arrows.topForm));
    select({1});
    // Asked for explicitly, so the check does not rest on whether a selection made without notify
    // refreshes the buttons.
    list->refreshButtons();
    EXPECT_TRUE(XtIsSensitive(arrows.topForm));
    // Up on the first item: nothing at all.
    list->buttons.moveUp();
    EXPECT_TRUE(p.moves.empty());
    // decButton moves the item down, from position 1 to 2, and the move is reported as direction
    // 1.
    vgui::click(arrows.decButton);
    EXPECT_EQ(list->itemTexts().items[1], "one");
    EXPECT_EQ(selection(), "one");
    EXPECT_EQ(list->xmList()->dataAt(2), &listSlots[0]) << "the data moved with the text";
    EXPECT_EQ(p.moves, std::vector<int>{1});
    // Down to the bottom: the list scrolls the item into view.
    for (int i = 0; i < 3; ++i)
        list->buttons.moveDown();
    EXPECT_EQ(selection(), "one");
    // Three more moves take the item from position 2 to 5, the last one, which makes four reports
    // in all.
    EXPECT_EQ(list->xmList()->firstSelectedPosition(), 5);
    EXPECT_EQ(list->xmList()->bottomItemPosition(), 5);
    list->buttons.moveDown();
    EXPECT_EQ(p.moves.size(), 4u) << "down on the last item does nothing";
    // A refusal: no swap, no report.
    p.allowMove = false;
    // The item could go up from position 5, so just the refusal holds it there.
    list->buttons.moveUp();
    EXPECT_EQ(list->xmList()->firstSelectedPosition(), 5);
    EXPECT_EQ(p.moves.size(), 4u);
    // Up again, to the top: scrolled so it stays in view.
    p.allowMove = true;
    for (int i = 0; i < 4; ++i)
        list->buttons.moveUp();
    // Four moves lead from position 5 back to 1, and three visible rows are too few to show both
    // ends without scrolling.
    EXPECT_EQ(list->xmList()->topItemPosition(), 1);
    EXPECT_EQ(list->itemTexts().items[0], "one");
}

TEST_F(ZwListGuiTest, TheStateCallbackDecidesTheArrows) {
    static int state = 0;
    list->addMoveButtons(
        "Move", nullptr, nullptr, nullptr, nullptr, [](ZwList*, void*) { return state; }, nullptr,
        nullptr, nullptr);
    build(fruit);
    ZwArrowButtons& arrows = list->buttons.moveButtons;
    struct Case {
        int state;
        const char* expected;  // pair, up, down
    };
    // State 0 allows up alone, 1 down alone, 2 both. Other values, here 3 and 9, make the whole
    // pair insensitive and leave the arrows' own flags set.
    for (Case c :
         {Case{0, "110"}, Case{1, "101"}, Case{2, "111"}, Case{3, "011"}, Case{9, "011"}}) {
        SCOPED_TRACE(c.state);
        state = c.state;
        // The state callback is asked again only when the buttons are refreshed, so the new value
        // needs this call.
        list->refreshButtons();
        std::string s;
        // Each widget's own flag: an insensitive pair makes its arrows
        // insensitive through it, whatever their own flags say.
        for (Widget w : {arrows.topForm, arrows.incButton, arrows.decButton})
            s += w->core.sensitive ? '1' : '0';
        EXPECT_EQ(s, c.expected);
    }
}

TEST_F(ZwListGuiTest, ADoubleClickPressesOnlySensitiveDefaultButtons) {
    static Pressed p;
    p = Pressed();
    // Static like the record they point to, since the buttons keep using them as data in later
    // clicks.
    static std::pair<Pressed*, const char*> first{&p, "first"}, second{&p, "second"},
        plain{&p, "plain"};
    static bool allowSecond = false;
    list->addButton("First", press, &first, true, true);
    list->addButton(
        "Second", press, [](ZwList*, void*, ZwListBtnsClient<ZwList>*) { return allowSecond; },
        &second, true);
    list->addButton("Plain", press, &plain, true, false);
    list->buttons.defaultActionCallback = [](ZwList*, void* d, ZwListBtnsClient<ZwList>*) {
        static_cast<Pressed*>(d)->names.push_back("default action");
    };
    list->buttons.defaultActionData = &p;
    build(fruit, 360);
    doubleClickItem(2);
    // "Second" is a default button but its callback refuses, and "Plain" is sensitive but no
    // default button. The default action comes after the buttons.
    EXPECT_EQ(p.names, (std::vector<std::string>{"first", "default action"}));
    allowSecond = true;
    // Makes "Second" ask its callback again before the next double click.
    list->refreshButtons();
    p.names.clear();
    doubleClickItem(3);
    EXPECT_EQ(p.names, (std::vector<std::string>{"first", "second", "default action"}));
    allowSecond = false;
}

// ---------------------------------------------------------------------------
// Scrolling, popup, wheel and bubble

TEST_F(ZwListGuiTest, ShowPositionScrollsOnlyWhatIsOutOfView) {
    std::vector<std::string> items;
    for (int i = 1; i <= 30; ++i)
        items.push_back("row " + std::to_string(i));
    list->visibleItemCount = 5;
    build(items);
    struct Case {
        int top;       // before
        int position;  // shown
        int topAfter;
    };
    // With five rows and top 10, positions 10 to 14 are in view and cause no scrolling. One below
    // scrolls until it is the last row, so 15 gives top 11 and 30 gives 26; one above becomes the
    // first row.
    for (Case c : {Case{10, 3, 3}, Case{10, 12, 10}, Case{10, 14, 10}, Case{10, 15, 11},
                   Case{10, 30, 26}, Case{10, 9, 9}}) {
        SCOPED_TRACE(c.position);
        list->xmList()->setTopPosition(c.top);
        list->showPosition(c.position);
        EXPECT_EQ(list->xmList()->topItemPosition(), c.topAfter);
    }
    list->xmList()->setTopPosition(1);
    select({20});
    list->showSelection();
    // Position 20 lay below the view, so it ends up in the last row.
    EXPECT_EQ(list->xmList()->bottomItemPosition(), 20);
    // Looks the item up by its data: slot 0 is position 1, above the view, so it becomes the top
    // row.
    list->showData(&listSlots[0]);
    EXPECT_EQ(list->xmList()->topItemPosition(), 1);
}

TEST_F(ZwListGuiTest, OnlyButtonThreePostsThePopupMenu) {
    build(fruit);
    Widget menu = list->createPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(XtName(menu), "popupMenu");
    // The menu gets an entry, so that there is something to show when it is posted.
    Widget entry = XmCreatePushButton(menu, const_cast<char*>("entry"), nullptr, 0);
    XtManageChild(entry);
    for (unsigned button : {1u, 2u}) {
        clickItem(1, button);
        EXPECT_FALSE(XtIsManaged(menu)) << button;
    }
    // A click posts the menu until the next click (its own release once
    // took it down again).
    clickItem(1, 3);
    vgui::processEvents();
    EXPECT_TRUE(vgui::isViewable(menu));
    vgui::pressKey("Escape");
    EXPECT_TRUE(vgui::waitUntil([&] { return !vgui::isViewable(menu); }));
    // Takes the menu away from the list before the menu is unmanaged, so the list no longer has
    // one to post.
    list->setPopupMenu(nullptr);
    XtUnmanageChild(menu);
    vgui::processEvents();
}

TEST_F(ZwListGuiTest, TheWheelScrollsAndTheBubbleShowsTheFullText) {
    std::vector<std::string> items;
    for (int i = 1; i <= 30; ++i)
        items.push_back("a rather long item text that does not fit, number " + std::to_string(i));
    list->visibleItemCount = 6;
    // Must be set before build(); the width of 160 then cuts the long texts off, which gives the
    // bubble something to show.
    list->itemBubbleWanted = true;
    build(items, 160);
    // X reports the wheel as buttons: 5 is a step down, 4 a step up.
    clickItem(1, 5);
    EXPECT_GT(list->xmList()->topItemPosition(), 1) << "wheel down";
    int top = list->xmList()->topItemPosition();
    // Clicks on the row that is now on top, since position 1 has been scrolled out of view and has
    // no bounds to aim at.
    clickItem(top, 4);
    EXPECT_LT(list->xmList()->topItemPosition(), top) << "wheel up";
    list->xmList()->setTopPosition(1);
    vgui::processEvents();
    XRectangle r = itemRect(3);
    vgui::Rect root = vgui::rootRect(list->listWidget());
    vgui::movePointer(root.x + r.x + 20, root.y + r.y + r.height / 2);
    // A second, small move within the same row, so that the list gets a motion event even if the
    // first one merely brought the pointer in.
    vgui::movePointer(root.x + r.x + 22, root.y + r.y + r.height / 2);
    // The bubble may already be up from the wheel clicks: it must come to
    // show the item now under the pointer.
    EXPECT_TRUE(vgui::waitUntil([&] {
        // Positions count from 1 and the vector from 0, so position 3 is items[2].
        return list->bubble.isShown() && list->bubble.text == items[2].c_str();
    })) << list->bubble.text.chars();
    // Takes the pointer off the list before the test ends.
    vgui::movePointer(0, 0);
    vgui::processEvents();
}

TEST_F(ZwListGuiTest, AParentsDestructionLeavesTheListSafeToDelete) {
    list->title.setTitle("Gone");
    list->title.buttonsWanted = list->title.patternButtonWanted = true;
    list->addButton("Add", nullptr, nullptr, true, true);
    list->addMoveButtons("Move", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
    list->itemBubbleWanted = true;
    build(fruit);
    // Destroys the widgets behind the list's back, with title, pattern button, arrows and bubble
    // all in use, so every part must notice it.
    XtDestroyWidget(shell);
    vgui::processEvents();
    EXPECT_EQ(list->widget(), nullptr);
    EXPECT_EQ(list->xmList(), nullptr);
    EXPECT_TRUE(list->buttons.entries.empty());
    // Calls on a list without widgets must simply return, although its button entries are gone
    // too.
    list->refreshButtons();
    list->showSelection();
    // Deleted here rather than in TearDown(), so that a failure in the destructor belongs to this
    // test's own steps.
    list.reset();
}

}  // namespace
