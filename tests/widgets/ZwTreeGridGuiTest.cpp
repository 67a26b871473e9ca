// The tree grid on a real X server: where its rows are, clicks with and
// without Control and Shift, double clicks, the expand control, keys, the
// colours of the rows on the screen, scrolling, and the button-2 events it
// leaves to its owner.
#include "tests/support/gui/GuiTestSupport.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTreeGrid.h"
#include "widgets/ZwXmStr.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/Form.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<int>;

struct Call {
    ZwTreeGrid::Reason reason;
    int row;
    int eventType;        // 0 for calls from code
    unsigned state = 0;   // of the event
    bool operator==(const Call& o) const {
        return reason == o.reason && row == o.row && eventType == o.eventType;
    }
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "{reason " << c.reason << ", row " << c.row << ", event " << c.eventType << "}";
}

constexpr auto Select = ZwTreeGrid::ReasonSelect;
constexpr auto Deselect = ZwTreeGrid::ReasonDeselect;
constexpr auto Changed = ZwTreeGrid::ReasonSelectionChanged;
constexpr auto Activate = ZwTreeGrid::ReasonActivate;
constexpr auto Expand = ZwTreeGrid::ReasonExpand;
constexpr auto Collapse = ZwTreeGrid::ReasonCollapse;

class ZwTreeGridGuiTest : public vgui::GuiTest {
protected:
    // A grid in a form, filled from a compact text: one word per row, the
    // level as a digit and '+' for an expanded row ("1+ 2 2 1"); every row
    // expands and reads "row <index>".
    void build(const std::string& outline, ZwTreeGridPolicy policy = ZwTreeGridPolicy::MultipleRows,
               int visibleRows = 8, std::vector<Arg> extra = {}) {
        shell = makeShell("gridShell", "Tree Grid");
        form = XmCreateForm(shell, const_cast<char*>("gridForm"), nullptr, 0);
        XtManageChild(form);
        grid = std::make_unique<ZwTreeGrid>();
        for (ZwTreeGrid::Handler* h :
             {&grid->selectCallback, &grid->deselectCallback, &grid->selectionChangedCallback,
              &grid->activateCallback, &grid->expandCallback, &grid->collapseCallback}) {
            h->function = record;
            h->data = this;
        }
        ZwArgList args;
        args.attachForm("LRTB");
        args.add("selectionPolicy", static_cast<int>(policy));
        args.add("visibleRows", visibleRows);
        args.add(XmNwidth, 260);
        for (const Arg& a : extra) args.addValue(a.name, a.value);
        grid->create(form, "grid", args.args(), static_cast<Cardinal>(args.count()));
        addRows(-1, outline);
        grid->manage();
        ASSERT_TRUE(vgui::show(shell));
        vgui::processEvents();
    }

    void addRows(int position, const std::string& outline) {
        std::vector<ZwTreeGridRowDef> defs;
        std::vector<ZwXmStr> texts;
        texts.reserve(outline.size());
        for (size_t i = 0; i < outline.size(); ++i) {
            if (outline[i] == ' ')
                continue;
            ZwTreeGridRowDef d;
            d.level = outline[i] - '0';
            d.expands = true;
            if (i + 1 < outline.size() && outline[i + 1] == '+') {
                d.isExpanded = true;
                ++i;
            }
            texts.emplace_back(("row " + std::to_string(defs.size())).c_str());
            d.string = texts.back().xmString();
            defs.push_back(d);
        }
        grid->addRows(position, defs.data(), static_cast<int>(defs.size()));
    }

    static void record(ZwTreeGrid*, void* data, const ZwTreeGrid::CallbackInfo& info) {
        auto* self = static_cast<ZwTreeGridGuiTest*>(data);
        Call c{info.reason, info.row, info.event ? info.event->type : 0};
        if (info.event && (info.event->type == ButtonPress || info.event->type == ButtonRelease))
            c.state = info.event->xbutton.state;
        self->calls.push_back(c);
        if (self->onCall) self->onCall(info);
    }

    std::vector<Call> takeCalls() {
        std::vector<Call> result;
        result.swap(calls);
        return result;
    }

    XRectangle rectOf(int row) {
        XRectangle r{};
        EXPECT_TRUE(grid->rowRect(row, &r)) << "row " << row;
        return r;
    }

    // A click on the row's text area with the modifier keys held.
    void clickRow(int row, std::vector<const char*> modifiers = {}, unsigned button = 1) {
        XRectangle r = rectOf(row);
        hold(modifiers, true);
        vgui::clickAt(grid->rowWindow(), r.x + r.width - 30, r.y + r.height / 2, button);
        hold(modifiers, false);
    }

    void clickControl(int row, std::vector<const char*> modifiers = {}) {
        XRectangle c{};
        ASSERT_TRUE(grid->expandControlRect(row, &c)) << "row " << row;
        hold(modifiers, true);
        vgui::clickAt(grid->rowWindow(), c.x + c.width / 2, c.y + c.height / 2);
        hold(modifiers, false);
    }

    static void hold(const std::vector<const char*>& keys, bool down) {
        Display* d = vgui::display();
        for (const char* k : keys)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(k)), down, CurrentTime);
        XSync(d, False);
        if (!down) vgui::processEvents();
    }

    Widget shell = nullptr, form = nullptr;
    std::unique_ptr<ZwTreeGrid> grid;
    std::vector<Call> calls;
    std::function<void(const ZwTreeGrid::CallbackInfo&)> onCall;
};

Pixel pixelOf(Widget w, const char* name) {
    XColor color, exact;
    EXPECT_TRUE(XAllocNamedColor(XtDisplay(w), DefaultColormapOfScreen(XtScreen(w)), name, &color, &exact));
    return color.pixel;
}

uint32_t rgbOf(Widget w, Pixel pixel) {
    XColor c;
    c.pixel = pixel;
    XQueryColor(XtDisplay(w), DefaultColormapOfScreen(XtScreen(w)), &c);
    return (static_cast<uint32_t>(c.red >> 8) << 16) | (static_cast<uint32_t>(c.green >> 8) << 8) |
           (c.blue >> 8);
}

TEST_F(ZwTreeGridGuiTest, PointsAndRowRectanglesAgree) {
    // 40 rows; rows 5-9 hidden below the collapsed row 4.
    std::string outline;
    for (int i = 0; i < 40; ++i)
        outline += i == 4 ? "1 " : (i > 4 && i < 10) ? "2 " : "1 ";
    build(outline, ZwTreeGridPolicy::MultipleRows, 8);
    grid->setScrollRow(12);
    vgui::processEvents();
    EXPECT_EQ(grid->scrollRow(), 12);
    int inView = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        XRectangle r{};
        bool visible = grid->rowRect(row, &r);
        EXPECT_EQ(grid->isRowVisible(row), visible) << row;
        if (!visible) continue;
        ++inView;
        for (int y : {int(r.y), r.y + r.height / 2, r.y + r.height - 1}) {
            if (y >= r.y + r.height) continue;
            for (int x : {int(r.x), r.x + r.width / 2, r.x + r.width - 1}) {
                Dimension h = 0;
                XtVaGetValues(grid->rowWindow(), XmNheight, &h, nullptr);
                if (y >= h - grid->shadowThickness()) continue;   // the part under the frame
                EXPECT_EQ(grid->rowAt(x, y), row) << x << "," << y;
            }
        }
    }
    EXPECT_GE(inView, 8);
    EXPECT_LE(inView, 9);
    // Hidden rows and rows scrolled off have no rectangle.
    XRectangle r;
    for (int row : {0, 11, 5, 9, 39, -1, 40}) EXPECT_FALSE(grid->rowRect(row, &r)) << row;
    EXPECT_TRUE(grid->isRowShown(11));
    EXPECT_FALSE(grid->isRowShown(5));
    // The frame and the space outside the rows hold no row.
    int s = grid->shadowThickness();
    EXPECT_EQ(grid->rowAt(s - 1, 20), -1);
    EXPECT_EQ(grid->rowAt(20, s - 1), -1);
    EXPECT_EQ(grid->rowAt(-5, 20), -1);
    grid->setScrollRow(39);   // the last page: rows 32..39 and the ones above
    vgui::processEvents();
    XRectangle last = rectOf(39);
    Dimension h = 0;
    XtVaGetValues(grid->rowWindow(), XmNheight, &h, nullptr);
    EXPECT_LE(last.y + last.height, h - s);
    EXPECT_EQ(grid->rowAt(20, last.y + last.height), -1);   // below the last row
}

TEST_F(ZwTreeGridGuiTest, ClicksSelectAndCallBack) {
    build("1 1 1 1 1 1");
    clickRow(2);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Select, 2, ButtonPress}, {Changed, 2, ButtonPress}}));
    EXPECT_EQ(grid->selectedRows(), (Rows{2}));
    EXPECT_EQ(grid->focusRow(), 2);

    clickRow(4, {"Control_L"});
    std::vector<Call> got = takeCalls();
    EXPECT_EQ(got, (std::vector<Call>{{Select, 4, ButtonPress}, {Changed, 4, ButtonPress}}));
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got[0].state & ControlMask);
    EXPECT_EQ(grid->selectedRows(), (Rows{2, 4}));

    clickRow(2, {"Control_L"});
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 2, ButtonPress}, {Changed, 2, ButtonPress}}));
    EXPECT_EQ(grid->selectedRows(), (Rows{4}));

    // Shift selects from the anchor, the last row clicked without Shift
    // (here the Control-click on row 2), to the row, and nothing else.
    clickRow(1, {"Shift_L"});
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 4, ButtonPress},
                                              {Select, 1, ButtonPress},
                                              {Select, 2, ButtonPress},
                                              {Changed, 1, ButtonPress}}));
    EXPECT_EQ(grid->selectedRows(), (Rows{1, 2}));
    clickRow(4, {"Shift_L"});
    EXPECT_EQ(grid->selectedRows(), (Rows{2, 3, 4}));
    takeCalls();

    clickRow(5);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 2, ButtonPress},
                                              {Deselect, 3, ButtonPress},
                                              {Deselect, 4, ButtonPress},
                                              {Select, 5, ButtonPress},
                                              {Changed, 5, ButtonPress}}));
    // A click on the one row selected selects it again, as in a list, so
    // that the owner can show it again (a row left selected by an edit
    // answered no click).
    clickRow(5);
    EXPECT_EQ(takeCalls(),
              (std::vector<Call>{{Select, 5, ButtonPress}, {Changed, 5, ButtonPress}}));
    // Below the last row: no row, no call.
    Dimension h = 0;
    XtVaGetValues(grid->rowWindow(), XmNheight, &h, nullptr);
    vgui::clickAt(grid->rowWindow(), 40, h - 6);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(grid->selectedRows(), (Rows{5}));
}

TEST_F(ZwTreeGridGuiTest, BrowseAndSingleRowClicks) {
    build("1 1 1", ZwTreeGridPolicy::BrowseRow);
    clickRow(0);
    clickRow(1, {"Control_L"});
    EXPECT_EQ(grid->selectedRows(), (Rows{1}));
    takeCalls();
    grid->setSelectionPolicy(ZwTreeGridPolicy::SingleRow);
    clickRow(1, {"Control_L"});
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 1, ButtonPress}, {Changed, 1, ButtonPress}}));
    EXPECT_EQ(grid->selectedRowCount(), 0);
}

TEST_F(ZwTreeGridGuiTest, DoubleClickActivates) {
    build("1 1 1");
    XRectangle r = rectOf(1);
    vgui::Rect window = vgui::rootRect(grid->rowWindow());
    clickRow(0);   // also spaces the double click from any click before
    takeCalls();
    vgui::movePointer(window.x + r.x + 40, window.y + r.y + r.height / 2);
    Display* d = vgui::display();
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
    }
    vgui::processEvents();
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 0, ButtonPress},
                                              {Select, 1, ButtonPress},
                                              {Changed, 1, ButtonPress},
                                              {Activate, 1, ButtonPress}}));
    // Two single clicks are no double click: the second selects the row
    // again.
    clickRow(1);
    EXPECT_EQ(takeCalls(),
              (std::vector<Call>{{Select, 1, ButtonPress}, {Changed, 1, ButtonPress}}));
}

TEST_F(ZwTreeGridGuiTest, ExpandControlShowsAndHidesDescendants) {
    build("1 2 2+ 3 2 1");   // row 0 collapsed over 1..4; row 2 expanded over 3
    EXPECT_FALSE(grid->isRowShown(1));
    clickControl(0);
    std::vector<Call> got = takeCalls();
    EXPECT_EQ(got, (std::vector<Call>{{Expand, 0, ButtonPress}}));
    EXPECT_TRUE(grid->rowIsExpanded(0));
    for (int row = 0; row < 6; ++row) EXPECT_TRUE(grid->isRowVisible(row)) << row;
    EXPECT_EQ(grid->selectedRowCount(), 0);   // the control does not select

    clickControl(2, {"Control_L"});
    got = takeCalls();
    ASSERT_EQ(got, (std::vector<Call>{{Collapse, 2, ButtonPress}}));
    EXPECT_TRUE(got[0].state & ControlMask);
    EXPECT_FALSE(grid->isRowShown(3));
    EXPECT_EQ(grid->rowAt(40, rectOf(4).y + 2), 4);   // row 4 moved up into row 3's place

    // Rows keep their indices and values through collapse and expand.
    clickControl(0);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Collapse, 0, ButtonPress}}));
    EXPECT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(std::string(grid->rowText(4).chars()), "row 4");
    EXPECT_TRUE(grid->isRowVisible(5));
    // Setting the flag from code calls nothing.
    grid->setRowExpanded(0, true);
    vgui::processEvents();
    EXPECT_TRUE(grid->isRowVisible(1));
    EXPECT_TRUE(takeCalls().empty());
    // A row that does not expand has no control.
    grid->setRowExpands(1, false);
    XRectangle c;
    EXPECT_FALSE(grid->expandControlRect(1, &c));
    // Nor has one that expands with no row below it (row 5), until a row
    // comes under it; it goes again with that row.
    EXPECT_FALSE(grid->expandControlRect(5, &c));
    ZwTreeGridRowDef below;
    below.level = 2;
    grid->addRows(6, &below, 1);
    vgui::processEvents();
    EXPECT_TRUE(grid->expandControlRect(5, &c));
    grid->deleteRows(6, 1);
    vgui::processEvents();
    EXPECT_FALSE(grid->expandControlRect(5, &c));
}

TEST_F(ZwTreeGridGuiTest, KeysMoveTheFocusAndActivate) {
    build("1 1+ 2 1 1", ZwTreeGridPolicy::MultipleRows);
    clickRow(0);
    takeCalls();
    vgui::moveTo(grid->rowWindow());
    vgui::pressKey("Down");
    vgui::pressKey("Down");
    EXPECT_EQ(grid->focusRow(), 2);
    EXPECT_TRUE(takeCalls().empty());   // under multiple rows the keys select nothing
    vgui::pressKey("Return");
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Activate, 2, KeyPress}}));
    vgui::pressKey("Up");
    EXPECT_EQ(grid->focusRow(), 1);

    // Under browse the selection follows the focus, as a click would.
    grid->setSelectionPolicy(ZwTreeGridPolicy::BrowseRow);
    vgui::pressKey("Down");
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 0, KeyPress},
                                              {Select, 2, KeyPress},
                                              {Changed, 2, KeyPress}}));
    // Focus moved to a row out of view scrolls it in.
    addRows(-1, "1 1 1 1 1 1 1 1 1 1 1 1");
    vgui::processEvents();
    for (int i = 0; i < 12; ++i) vgui::pressKey("Down");
    EXPECT_EQ(grid->focusRow(), 14);
    EXPECT_TRUE(grid->isRowVisible(14));
    EXPECT_GT(grid->scrollRow(), 0);
}

// The keys of a list, each with the calls it makes: the same calls, in
// the same order, as the click that makes the same change.
TEST_F(ZwTreeGridGuiTest, ListKeysMoveSelectAndExpandAsClicksWould) {
    // Rows 0..2 a body expanded over two children, then 20 top rows.
    std::string outline = "1+ 2 2";
    for (int i = 0; i < 20; ++i)
        outline += " 1";
    build(outline, ZwTreeGridPolicy::MultipleRows, 8);
    ASSERT_EQ(grid->visibleRows(), 8);
    struct Case {
        const char* what;
        const char* key;
        std::vector<const char*> modifiers;
        int focus;                // the focus row after the key
        Rows selected;            // the selection after it
        std::vector<Call> calls;  // what the key called back
    };
    const Case cases[] = {
        {"Down moves the focus only", "Down", {}, 2, {1}, {}},
        {"Space selects the focus row as a click",
         "space",
         {},
         2,
         {2},
         {{Deselect, 1, KeyPress}, {Select, 2, KeyPress}, {Changed, 2, KeyPress}}},
        {"Shift+Down extends from the anchor",
         "Down",
         {"Shift_L"},
         3,
         {2, 3},
         {{Select, 3, KeyPress}, {Changed, 3, KeyPress}}},
        {"Shift+Page Down extends a page",
         "Next",
         {"Shift_L"},
         11,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {{Select, 4, KeyPress},
          {Select, 5, KeyPress},
          {Select, 6, KeyPress},
          {Select, 7, KeyPress},
          {Select, 8, KeyPress},
          {Select, 9, KeyPress},
          {Select, 10, KeyPress},
          {Select, 11, KeyPress},
          {Changed, 11, KeyPress}}},
        {"Control+Space toggles",
         "space",
         {"Control_L"},
         11,
         {2, 3, 4, 5, 6, 7, 8, 9, 10},
         {{Deselect, 11, KeyPress}, {Changed, 11, KeyPress}}},
        {"End goes to the last row", "End", {}, 22, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
        {"Page Up goes back a page", "Prior", {}, 14, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
        {"Control+Home goes to the first row",
         "Home",
         {"Control_L"},
         0,
         {2, 3, 4, 5, 6, 7, 8, 9, 10},
         {}},
        {"Left collapses an expanded row",
         "Left",
         {},
         0,
         {2, 3, 4, 5, 6, 7, 8, 9, 10},
         {{Collapse, 0, KeyPress}}},
        {"Right expands it", "Right", {}, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {{Expand, 0, KeyPress}}},
        {"minus collapses too",
         "minus",
         {},
         0,
         {2, 3, 4, 5, 6, 7, 8, 9, 10},
         {{Collapse, 0, KeyPress}}},
        {"+ expands", "KP_Add", {}, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {{Expand, 0, KeyPress}}},
        {"Down into the children", "Down", {}, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
        {"Left on a child goes to its parent", "Left", {}, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
        {"Return activates the focus row",
         "Return",
         {},
         0,
         {2, 3, 4, 5, 6, 7, 8, 9, 10},
         {{Activate, 0, KeyPress}}},
    };
    clickRow(1);
    takeCalls();
    vgui::moveTo(grid->rowWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hold(c.modifiers, true);
        vgui::pressKey(c.key);
        hold(c.modifiers, false);
        EXPECT_EQ(grid->focusRow(), c.focus);
        EXPECT_EQ(grid->selectedRows(), c.selected);
        EXPECT_EQ(takeCalls(), c.calls);
        EXPECT_TRUE(grid->isRowVisible(c.focus)) << "the focus row is scrolled into view";
    }

    // Page Down keeps the focus row's place in the view: the view moves by
    // the page the focus moved.
    vgui::pressKey("Home");
    vgui::pressKey("Down");
    vgui::pressKey("Down");
    int top = grid->scrollRow();
    vgui::pressKey("Next");
    EXPECT_EQ(grid->focusRow(), 10);
    EXPECT_EQ(grid->scrollRow(), top + 8);

    // Under browse every move selects, with the calls of a click.
    grid->setSelectionPolicy(ZwTreeGridPolicy::BrowseRow);
    takeCalls();
    vgui::pressKey("Home");
    EXPECT_EQ(grid->selectedRows(), (Rows{0}));
    std::vector<Call> got = takeCalls();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (Call{Changed, 0, KeyPress}));
    EXPECT_EQ(std::count(got.begin(), got.end(), Call{Changed, 0, KeyPress}), 1);
}

// A Control-Shift-click adds the range from the anchor; it used to replace
// the selection as a plain Shift-click does.
// As in XmList, the focus row is framed only while the rows have the
// keyboard focus.
TEST_F(ZwTreeGridGuiTest, TheFocusFrameShowsOnlyWithTheKeyboardFocus) {
    build("1 1 1 1 1 1");
    Widget other = XmCreateTextField(form, const_cast<char*>("otherField"), nullptr, 0);
    XtManageChild(other);
    vgui::processEvents();
    Widget w = grid->rowWindow();
    Pixel foreground = 0;
    XtVaGetValues(w, XmNforeground, &foreground, nullptr);
    // Ink on the top line of row 3, right of its text: only the frame is there.
    auto frameInk = [&] {
        XRectangle r = rectOf(3);
        vgui::Image image = vgui::capture(w);
        int ink = 0;
        for (int x = r.x + r.width - 40; x < r.x + r.width - 2; ++x)
            ink += image.at(x, r.y) == rgbOf(w, foreground);
        return ink;
    };
    clickRow(0);
    vgui::moveTo(grid->rowWindow());
    for (int i = 0; i < 3; ++i)
        vgui::pressKey("Down");
    vgui::processEvents();
    ASSERT_EQ(grid->focusRow(), 3);
    EXPECT_GT(frameInk(), 5);

    XmProcessTraversal(other, XmTRAVERSE_CURRENT);
    ASSERT_TRUE(vgui::waitUntil([&] { return frameInk() == 0; }));
    EXPECT_EQ(grid->focusRow(), 3);  // the row keeps the focus for when the rows get it back

    XmProcessTraversal(w, XmTRAVERSE_CURRENT);
    EXPECT_TRUE(vgui::waitUntil([&] { return frameInk() > 5; }));
    EXPECT_EQ(grid->focusRow(), 3);
}

// In the compact look the scrolled window insets the rows by its shadow and
// by the bars' highlight: the preferred height still shows whole rows.
TEST_F(ZwTreeGridGuiTest, VisibleRowsAreWholeRowsInTheCompactLook) {
    ZwSetCompactLists(1);
    ZwSetShadowThickness(1);
    ZwSetHighlightThickness(1);
    shell = makeShell("compactGridShell", "Compact Tree Grid");
    form = XmCreateForm(shell, const_cast<char*>("compactGridForm"), nullptr, 0);
    XtManageChild(form);
    grid = std::make_unique<ZwTreeGrid>();
    ZwArgList args;
    args.attachFormOffset("LRTB", 10);
    args.add("visibleRows", 20);
    args.add(XmNwidth, 320);
    args.add("shadowThickness", ZwShadowThickness());
    grid->create(form, "compactGrid", args.args(), static_cast<Cardinal>(args.count()));
    ZwApplyScrolledWindowLook(grid->widget());
    addRows(-1, std::string(60, '1'));
    grid->manage();
    ASSERT_TRUE(vgui::show(shell));
    vgui::processEvents();
    XRectangle first = rectOf(0);
    Dimension h = 0;
    XtVaGetValues(grid->rowWindow(), XmNheight, &h, nullptr);
    EXPECT_EQ(h, 20 * first.height + 2 * grid->shadowThickness());
    XRectangle last = rectOf(19);
    EXPECT_EQ(last.y + last.height, h - grid->shadowThickness());  // the 20th row whole
}

TEST_F(ZwTreeGridGuiTest, ControlShiftClickExtendsTheSelection) {
    build("1 1 1 1 1 1 1");
    clickRow(0);
    clickRow(3, {"Control_L"});
    takeCalls();
    clickRow(5, {"Control_L", "Shift_L"});
    EXPECT_EQ(grid->selectedRows(), (Rows{0, 3, 4, 5}));
    EXPECT_EQ(takeCalls(),
              (std::vector<Call>{
                  {Select, 4, ButtonPress}, {Select, 5, ButtonPress}, {Changed, 5, ButtonPress}}));
}

TEST_F(ZwTreeGridGuiTest, SelectionFromCodeNotifiesOnlyWhenAsked) {
    build("1 1 1 1");
    grid->selectRow(1, false);
    grid->selectRow(3, true);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Select, 3, 0}}));
    grid->deselectRow(1, true);
    grid->deselectRow(1, true);   // no change, no call
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 1, 0}}));
    grid->selectRow(0, false);
    grid->deselectAllRows(true);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 0, 0}, {Deselect, 3, 0}}));
    grid->setSelectionPolicy(ZwTreeGridPolicy::BrowseRow);
    grid->selectRow(2, false);
    grid->selectRow(1, true);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 2, 0}, {Select, 1, 0}}));
    EXPECT_TRUE(grid->isRowSelected(1));
    EXPECT_FALSE(grid->isRowSelected(2));
}

TEST_F(ZwTreeGridGuiTest, RowsAreDrawnOnTheirOwnBackground) {
    build("1 1 1 1");
    Widget w = grid->rowWindow();
    Pixel gray = pixelOf(w, "dark gray");
    Pixel red = pixelOf(w, "red");
    auto probe = [&](int row) {
        XRectangle r = rectOf(row);
        // Right of the text, inside the focus outline.
        return vgui::capture(w).at(r.x + r.width - 4, r.y + r.height / 2);
    };
    uint32_t plain = rgbOf(w, grid->rowBackground(0));
    EXPECT_EQ(probe(1), plain);
    grid->setRowBackground(1, gray);
    grid->setRowBackground(2, red);
    EXPECT_EQ(grid->rowBackground(1), gray);
    grid->update();   // draws at once, without the event loop
    EXPECT_EQ(probe(1), 0xa9a9a9u);
    EXPECT_EQ(probe(2), 0xff0000u);
    EXPECT_EQ(probe(3), plain);
    // A selected row is drawn in the foreground colour.
    Pixel foreground = 0;
    XtVaGetValues(w, XmNforeground, &foreground, nullptr);
    grid->selectRow(1, false);
    vgui::processEvents();
    EXPECT_EQ(probe(1), rgbOf(w, foreground));
    grid->deselectRow(1, false);
    grid->setRowBackground(2, grid->rowBackground(0));
    vgui::processEvents();
    EXPECT_EQ(probe(1), 0xa9a9a9u);
    EXPECT_EQ(probe(2), plain);
    // Text and the expand control are drawn in the foreground colour.
    XRectangle r = rectOf(0);
    vgui::Image image = vgui::capture(w);
    int ink = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x + 2; x < r.x + r.width - 2; ++x) ink += image.at(x, y) == rgbOf(w, foreground);
    EXPECT_GT(ink, 20);
    vgui::reviewShot("treegrid-backgrounds", shell);
}

// An owner drawing over the rows hears of each drawing before and after:
// before it the window still shows the old rows, after it the new ones.
TEST_F(ZwTreeGridGuiTest, TheDrawCallbackBracketsEveryDrawing) {
    build("1 1 1 1");
    Widget w = grid->rowWindow();
    XRectangle r = rectOf(2);
    struct Seen {
        ZwTreeGrid::Reason reason;
        uint32_t pixel;
    };
    std::vector<Seen> seen;
    auto probe = [&] { return vgui::capture(w).at(r.x + r.width - 4, r.y + r.height / 2); };
    std::function<void(ZwTreeGrid::Reason)> onDraw = [&](ZwTreeGrid::Reason reason) {
        seen.push_back({reason, probe()});
    };
    grid->drawCallback.function = [](ZwTreeGrid*, void* f, const ZwTreeGrid::CallbackInfo& info) {
        EXPECT_EQ(info.row, -1);
        EXPECT_EQ(info.event, nullptr);
        (*static_cast<std::function<void(ZwTreeGrid::Reason)>*>(f))(info.reason);
    };
    grid->drawCallback.data = &onDraw;
    uint32_t plain = rgbOf(w, grid->rowBackground(2));
    Pixel foreground = 0;
    XtVaGetValues(w, XmNforeground, &foreground, nullptr);

    grid->selectRow(2, false);  // one row, drawn from the event loop
    EXPECT_TRUE(seen.empty()) << "drawn before the event loop ran";
    vgui::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].reason, ZwTreeGrid::ReasonDrawBegin);
    EXPECT_EQ(seen[0].pixel, plain);
    EXPECT_EQ(seen[1].reason, ZwTreeGrid::ReasonDrawEnd);
    EXPECT_EQ(seen[1].pixel, rgbOf(w, foreground));
    // An exposure and a redraw with nothing pending.
    seen.clear();
    XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
    vgui::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].reason, ZwTreeGrid::ReasonDrawEnd);
    seen.clear();
    grid->update();
    EXPECT_TRUE(seen.empty()) << "nothing was pending";
    // Frozen: no drawing and no calls until thawed.
    grid->setLayoutFrozen(true);
    grid->deselectRow(2, false);
    vgui::processEvents();
    EXPECT_TRUE(seen.empty());
    grid->setLayoutFrozen(false);
    vgui::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].pixel, plain);
    grid->drawCallback = {};
}

TEST_F(ZwTreeGridGuiTest, PixmapsAreDrawnThroughTheirMasks) {
    build("1 1 1");
    Widget w = grid->rowWindow();
    Display* d = XtDisplay(w);
    Window window = XtWindow(w);
    int rowHeight = rectOf(0).height;
    // A red 30x30 pixmap whose mask lets through only its left half: taller
    // than a row, so every row grows to hold it.
    int depth = 0;
    XtVaGetValues(w, XmNdepth, &depth, nullptr);
    Pixmap pixmap = XCreatePixmap(d, window, 30, 30, static_cast<unsigned>(depth));
    Pixmap mask = XCreatePixmap(d, window, 30, 30, 1);
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XSetForeground(d, gc, pixelOf(w, "red"));
    XFillRectangle(d, pixmap, gc, 0, 0, 30, 30);
    GC maskGC = XCreateGC(d, mask, 0, nullptr);
    XSetForeground(d, maskGC, 0);
    XFillRectangle(d, mask, maskGC, 0, 0, 30, 30);
    XSetForeground(d, maskGC, 1);
    XFillRectangle(d, mask, maskGC, 0, 0, 15, 30);
    grid->setRowPixmap(1, pixmap, mask);
    vgui::processEvents();
    EXPECT_EQ(grid->rowPixmap(1), pixmap);
    EXPECT_EQ(grid->rowMask(1), mask);
    XRectangle r = rectOf(1);
    EXPECT_GT(r.height, rowHeight);
    EXPECT_GE(r.height, 30);
    // The pixmap sits after the expand control's slot; find its red columns.
    vgui::Image image = vgui::capture(w);
    int y = r.y + r.height / 2, first = -1, last = -1;
    for (int x = r.x; x < r.x + r.width; ++x)
        if (image.at(x, y) == 0xff0000u) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_EQ(last - first + 1, 15) << "first red column " << first;
    EXPECT_EQ(image.at(last + 5, y), rgbOf(w, grid->rowBackground(1)));
    // Every row has the new height.
    EXPECT_EQ(rectOf(2).y, r.y + r.height);
    vgui::reviewShot("treegrid-pixmap", shell);
    grid.reset();
    XFreeGC(d, gc);
    XFreeGC(d, maskGC);
    XFreePixmap(d, pixmap);
    XFreePixmap(d, mask);
}

TEST_F(ZwTreeGridGuiTest, LongRowsScrollSideways) {
    build("1 2 3 4 5 6 7 8 9");
    std::string text(120, 'W');
    ZwXmStr wide(text.c_str());
    grid->setRowString(0, wide.xmString());
    grid->setRowExpanded(0, true);
    vgui::processEvents();
    Widget bar = grid->horizontalScrollBar();
    int maximum = 0, slider = 0;
    XtVaGetValues(bar, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
    EXPECT_GT(maximum, slider);
    XRectangle before{}, after{};
    ASSERT_TRUE(grid->expandControlRect(0, &before));
    XmScrollBarSetValues(bar, 10, slider, 1, 1, True);
    vgui::processEvents();
    ASSERT_TRUE(grid->expandControlRect(1, &after));
    EXPECT_EQ(after.x, before.x + 16 - 10);   // one level deeper, 10 pixels to the left
    EXPECT_EQ(grid->rowAt(after.x, after.y), 1);
    // Scrolled far right the control of row 0 is out of sight.
    XmScrollBarSetValues(bar, maximum - slider, slider, 1, 1, True);
    vgui::processEvents();
    EXPECT_FALSE(grid->expandControlRect(0, &before));
    EXPECT_EQ(std::string(grid->rowText(0).chars()), text);
}

TEST_F(ZwTreeGridGuiTest, FrozenLayoutDrawsNothingUntilThawed) {
    build("1 1 1");
    Widget w = grid->rowWindow();
    XRectangle r = rectOf(0);
    uint32_t plain = rgbOf(w, grid->rowBackground(0));
    grid->setLayoutFrozen(true);
    grid->setRowBackground(0, pixelOf(w, "red"));
    addRows(0, "1 1");
    vgui::processEvents();
    EXPECT_EQ(vgui::capture(w).at(r.x + r.width - 4, r.y + r.height / 2), plain);
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->rowAt(r.x + 4, r.y + 2), 0);   // queries answer while frozen
    grid->setLayoutFrozen(false);
    vgui::processEvents();
    XRectangle moved = rectOf(2);   // the red row, now third
    EXPECT_EQ(vgui::capture(w).at(moved.x + moved.width - 4, moved.y + moved.height / 2), 0xff0000u);
}

TEST_F(ZwTreeGridGuiTest, ScrollBarsFollowTheRows) {
    std::string outline;
    for (int i = 0; i < 30; ++i)
        outline += "1 ";
    build(outline, ZwTreeGridPolicy::MultipleRows, 10);
    Widget bar = grid->verticalScrollBar();
    auto barValues = [&] {
        int value = 0, maximum = 0, slider = 0;
        XtVaGetValues(bar, XmNvalue, &value, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
        return std::vector<int>{value, maximum, slider};
    };
    EXPECT_EQ(grid->visibleRows(), 10);
    EXPECT_EQ(barValues(), (std::vector<int>{0, 30, 10}));
    grid->setScrollRow(7);
    vgui::processEvents();
    EXPECT_EQ(barValues(), (std::vector<int>{7, 30, 10}));
    // Moving the bar scrolls the rows.
    XmScrollBarSetValues(bar, 15, 10, 1, 9, True);
    vgui::processEvents();
    EXPECT_EQ(grid->scrollRow(), 15);
    EXPECT_TRUE(grid->isRowVisible(15));
    EXPECT_FALSE(grid->isRowVisible(14));
    // The wheel pages by a quarter of the slider.
    XRectangle r = rectOf(16);
    vgui::clickAt(grid->rowWindow(), r.x + 10, r.y + 2, 5);
    EXPECT_EQ(grid->scrollRow(), 17);
    // Deleting rows pulls the top back so that a page stays full.
    grid->deleteRows(20, 10);
    vgui::processEvents();
    EXPECT_EQ(grid->scrollRow(), 10);
    EXPECT_EQ(barValues(), (std::vector<int>{10, 20, 10}));
    grid->deleteAllRows();
    vgui::processEvents();
    EXPECT_EQ(grid->scrollRow(), -1);
    EXPECT_EQ(grid->rowAt(20, 10), -1);
}

TEST_F(ZwTreeGridGuiTest, ButtonTwoIsLeftToTheOwner) {
    build("1 1 1");
    struct Seen {
        std::vector<int> types;
        unsigned button = 0;
        bool motionWithButton2 = false;
    } seen;
    XtEventHandler handler = [](Widget, XtPointer data, XEvent* e, Boolean*) {
        auto* s = static_cast<Seen*>(data);
        s->types.push_back(e->type);
        if (e->type == ButtonPress || e->type == ButtonRelease) s->button = e->xbutton.button;
        if (e->type == MotionNotify && (e->xmotion.state & Button2Mask)) s->motionWithButton2 = true;
    };
    XtAddEventHandler(grid->rowWindow(), ButtonPressMask | ButtonReleaseMask | Button2MotionMask, False,
                      handler, &seen);
    XRectangle from = rectOf(0), to = rectOf(2);
    vgui::Rect window = vgui::rootRect(grid->rowWindow());
    Display* d = vgui::display();
    vgui::movePointer(window.x + from.x + 30, window.y + from.y + 3);
    XTestFakeButtonEvent(d, 2, True, CurrentTime);
    XSync(d, False);
    vgui::processEvents();
    for (int step = 1; step <= 4; ++step)
        vgui::movePointer(window.x + from.x + 30, window.y + from.y + 3 + step * (to.y - from.y) / 4);
    XTestFakeButtonEvent(d, 2, False, CurrentTime);
    XSync(d, False);
    vgui::processEvents();
    XtRemoveEventHandler(grid->rowWindow(), ButtonPressMask | ButtonReleaseMask | Button2MotionMask,
                         False, handler, &seen);
    // The press, the drag motion and the release all came to the owner's
    // handler: no Motif drag took the pointer.
    ASSERT_GE(seen.types.size(), 3u);
    EXPECT_EQ(seen.types.front(), ButtonPress);
    EXPECT_EQ(seen.types.back(), ButtonRelease);
    EXPECT_EQ(seen.button, 2u);
    EXPECT_TRUE(seen.motionWithButton2);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(grid->selectedRowCount(), 0);
}

TEST_F(ZwTreeGridGuiTest, ArgumentsOfOtherGridsAreIgnored) {
    build("1 1", ZwTreeGridPolicy::SingleRow, 4,
          {{const_cast<char*>("scrollingPolicy"), XmAUTOMATIC},
           {const_cast<char*>("shadowThickness"), 3},
           {const_cast<char*>("columns"), 1},
           {const_cast<char*>("useTextWidget"), False}});
    unsigned char policy = 0;
    XtVaGetValues(grid->widget(), XmNscrollingPolicy, &policy, nullptr);
    EXPECT_EQ(policy, XmAPPLICATION_DEFINED);
    EXPECT_EQ(grid->shadowThickness(), 3);
    EXPECT_EQ(grid->selectionPolicy(), ZwTreeGridPolicy::SingleRow);
    EXPECT_EQ(grid->visibleRows(), 4);
    XRectangle r = rectOf(0);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 3);
    // The preferred height holds the visible rows.
    Dimension h = 0;
    XtVaGetValues(grid->rowWindow(), XmNheight, &h, nullptr);
    EXPECT_EQ(h, 4 * r.height + 6);
}

TEST_F(ZwTreeGridGuiTest, AGridDeletedByItsCallbackIsNotTouchedAgain) {
    build("1 1 1");
    grid->selectRow(0, false);
    onCall = [&](const ZwTreeGrid::CallbackInfo& info) {
        if (info.reason == Deselect) grid.reset();
    };
    clickRow(2);
    EXPECT_EQ(grid, nullptr);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Deselect, 0, ButtonPress}}));
    // The widgets went with the grid.
    EXPECT_EQ(XtNameToWidget(form, "grid"), nullptr);
}

TEST_F(ZwTreeGridGuiTest, AParentTakesTheWidgetsAndTheGridKeepsItsRows) {
    build("1 1 1");
    grid->selectRow(1, false);
    XtDestroyWidget(form);
    vgui::processEvents();
    EXPECT_EQ(grid->widget(), nullptr);
    EXPECT_EQ(grid->rowWindow(), nullptr);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(grid->isRowSelected(1));
    XRectangle r;
    EXPECT_FALSE(grid->rowRect(0, &r));
    EXPECT_EQ(grid->rowAt(10, 10), -1);
    grid->setRowBackground(0, 1);   // nothing to draw
    grid->update();
}

}  // namespace
