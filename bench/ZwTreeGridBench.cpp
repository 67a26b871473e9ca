// The tree grid at the size of a large DOF tree: 10,000 and 20,000 rows
// added, expanded, collapsed and scrolled through page by page, first as
// row data alone, then on a realized grid (drawing included), and one full
// redraw of the window at 100 to 10,000 rows, which must not grow with the
// row count, nor must the keys Page Down, End and Home at 700 to 70,000
// rows. Motif's own XmList filled and scrolled the same way is the
// baseline. The grid benchmarks need an X server ($DISPLAY, e.g. through
// scripts/with-xvfb.sh) and are skipped without one.
#include "widgets/ZwResources.h"
#include "widgets/ZwTreeGrid.h"
#include "widgets/ZwTreeGridRows.h"
#include "widgets/ZwXmStr.h"

#include <X11/Shell.h>
#include <X11/keysym.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/Xm.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kPage = 40;   // rows in view, as in the editor's DOF tree

// n rows shaped like the DOF tree: per body a body row, three transform
// rows, the middle one a combination over three term rows. All collapsed.
struct Tree {
    std::vector<ZwXmStr> texts;
    std::vector<ZwTreeGridRowDef> defs;

    explicit Tree(int n) {
        const int levels[] = {1, 2, 2, 3, 3, 3, 2};
        const char* names[] = {"Pelvis (12)", "TX  sysvar 31", "RZ  combination", "0.5 * sysvar 32",
                               "-1.25 * sysvar 33", "constant 0.1", "RX  sysvar 34"};
        for (int i = 0; i < 7; ++i) texts.emplace_back(names[i]);
        for (int i = 0; i < n; ++i) {
            ZwTreeGridRowDef d;
            d.level = levels[i % 7];
            d.expands = i % 7 == 0 || i % 7 == 2;
            d.string = texts[static_cast<size_t>(i % 7)].xmString();
            defs.push_back(d);
        }
    }
};

const Tree& tree(int n) {
    static std::vector<std::pair<int, Tree*>> trees;
    for (auto& t : trees)
        if (t.first == n) return *t.second;
    trees.emplace_back(n, new Tree(n));
    return *trees.back().second;
}

void setAllExpanded(ZwTreeGridRows& rows, bool expanded) {
    for (int i = 0; i < rows.count(); ++i)
        if (rows.row(i).expands) rows.setExpanded(i, expanded);
}

// ---------------------------------------------------------------------------
// Row data alone

void BM_RowsAddInOneCall(benchmark::State& state) {
    const Tree& t = tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZwTreeGridRows rows;
        rows.insert(0, t.defs.data(), static_cast<int>(t.defs.size()));
        benchmark::DoNotOptimize(rows.shownCount());
    }
    state.SetComplexityN(state.range(0));
}

// One call per body, as a list appends its top items one by one.
void BM_RowsAddBodyByBody(benchmark::State& state) {
    const Tree& t = tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ZwTreeGridRows rows;
        for (size_t i = 0; i < t.defs.size(); i += 7)
            rows.insert(-1, &t.defs[i], static_cast<int>(std::min<size_t>(7, t.defs.size() - i)));
        benchmark::DoNotOptimize(rows.shownCount());
    }
    state.SetComplexityN(state.range(0));
}

// Every expandable row expanded one by one and then collapsed, with one
// query of the shown rows after each pass, as when a Control-click expands
// a whole subtree row by row before the next redraw.
void BM_RowsExpandAllOneQuery(benchmark::State& state) {
    const Tree& t = tree(static_cast<int>(state.range(0)));
    ZwTreeGridRows rows;
    rows.insert(0, t.defs.data(), static_cast<int>(t.defs.size()));
    for (auto _ : state) {
        setAllExpanded(rows, true);
        benchmark::DoNotOptimize(rows.shownCount());
        setAllExpanded(rows, false);
        benchmark::DoNotOptimize(rows.shownCount());
    }
    state.SetComplexityN(state.range(0));
}

void BM_RowsScrollThrough(benchmark::State& state) {
    const Tree& t = tree(static_cast<int>(state.range(0)));
    ZwTreeGridRows rows;
    rows.insert(0, t.defs.data(), static_cast<int>(t.defs.size()));
    setAllExpanded(rows, true);
    rows.setPageRows(kPage);
    for (auto _ : state) {
        long sum = 0;
        for (int top = 0; top < rows.shownCount(); top += kPage) {
            rows.setTopShown(top);
            int first = rows.topShown();
            int end = std::min(rows.shownCount(), first + kPage);
            for (int k = first; k < end; ++k) sum += rows.shownRow(k);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}

// ---------------------------------------------------------------------------
// A realized grid

struct X {
    XtAppContext app = nullptr;
    Widget shell = nullptr;
    Widget form = nullptr;
};

X* x() {
    static X* session = [] {
        auto* s = new X;
        int argc = 1;
        char name[] = "bench";
        char* argv[] = {name, nullptr};
        XtToolkitInitialize();
        s->app = XtCreateApplicationContext();
        Display* display =
            XtOpenDisplay(s->app, nullptr, "bench", ZwApplicationClass, nullptr, 0, &argc, argv);
        if (!display) return s;
        s->shell = XtVaAppCreateShell("bench", ZwApplicationClass, applicationShellWidgetClass,
                                      display, XmNwidth, 320, XmNheight, 40 * 20, nullptr);
        s->form = XmCreateForm(s->shell, const_cast<char*>("form"), nullptr, 0);
        XtManageChild(s->form);
        XtRealizeWidget(s->shell);
        return s;
    }();
    return session;
}

void drain() {
    XSync(XtDisplay(x()->shell), False);
    while (XtAppPending(x()->app)) XtAppProcessEvent(x()->app, XtIMAll);
}

// A shown grid of the form's size, kPage rows high.
ZwTreeGrid* newGrid() {
    auto* grid = new ZwTreeGrid;
    Arg args[] = {{const_cast<char*>(XmNtopAttachment), XmATTACH_FORM},
                  {const_cast<char*>(XmNleftAttachment), XmATTACH_FORM},
                  {const_cast<char*>(XmNrightAttachment), XmATTACH_FORM},
                  {const_cast<char*>(XmNbottomAttachment), XmATTACH_FORM},
                  {const_cast<char*>("visibleRows"), kPage}};
    grid->create(x()->form, "grid", args, 5);
    grid->manage();
    drain();
    return grid;
}

bool needX(benchmark::State& state) {
    if (x()->shell) return true;
    state.SkipWithError("no X display");
    return false;
}

void BM_GridAdd(benchmark::State& state) {
    if (!needX(state)) return;
    const Tree& t = tree(static_cast<int>(state.range(0)));
    ZwTreeGrid* grid = newGrid();
    for (auto _ : state) {
        grid->addRows(0, t.defs.data(), static_cast<int>(t.defs.size()));
        grid->update();
        drain();
        state.PauseTiming();
        grid->deleteAllRows();
        grid->update();
        drain();
        state.ResumeTiming();
    }
    delete grid;
    state.SetComplexityN(state.range(0));
}

void setAllExpanded(ZwTreeGrid* grid, bool expanded) {
    for (int i = 0; i < grid->rowCount(); ++i)
        if (grid->rowExpands(i)) grid->setRowExpanded(i, expanded);
}

// Every expandable row expanded (or collapsed) one by one and then drawn;
// the grid is put back between the timed passes.
void BM_GridExpandAll(benchmark::State& state, bool expand) {
    if (!needX(state)) return;
    const Tree& t = tree(static_cast<int>(state.range(0)));
    ZwTreeGrid* grid = newGrid();
    grid->addRows(0, t.defs.data(), static_cast<int>(t.defs.size()));
    for (auto _ : state) {
        state.PauseTiming();
        setAllExpanded(grid, !expand);
        grid->update();
        drain();
        state.ResumeTiming();
        setAllExpanded(grid, expand);
        grid->update();
        drain();
    }
    delete grid;
    state.SetComplexityN(state.range(0));
}

// Page by page from the first row to the last, each page drawn.
void BM_GridScrollThrough(benchmark::State& state) {
    if (!needX(state)) return;
    const Tree& t = tree(static_cast<int>(state.range(0)));
    ZwTreeGrid* grid = newGrid();
    grid->addRows(0, t.defs.data(), static_cast<int>(t.defs.size()));
    setAllExpanded(grid, true);
    grid->update();
    for (auto _ : state) {
        for (int row = 0; row < grid->rowCount(); row += kPage) {
            grid->setScrollRow(row);
            grid->update();
        }
        drain();
    }
    delete grid;
    state.SetComplexityN(state.range(0));
}

// One full redraw of a page; the same at every row count.
void BM_GridRedraw(benchmark::State& state) {
    if (!needX(state)) return;
    const Tree& t = tree(static_cast<int>(state.range(0)));
    ZwTreeGrid* grid = newGrid();
    grid->addRows(0, t.defs.data(), static_cast<int>(t.defs.size()));
    setAllExpanded(grid, true);
    grid->setScrollRow(grid->rowCount() / 2);
    grid->update();
    for (auto _ : state) {
        grid->setScrollRow(grid->scrollRow());   // asks for a full redraw
        grid->update();
        drain();
    }
    delete grid;
}

// A key press on the grid's rows, as the server would deliver it.
XEvent keyPress(ZwTreeGrid* grid, KeySym keysym) {
    XEvent e{};
    Widget w = grid->rowWindow();
    e.xkey.type = KeyPress;
    e.xkey.display = XtDisplay(w);
    e.xkey.window = XtWindow(w);
    e.xkey.root = RootWindowOfScreen(XtScreen(w));
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(XtDisplay(w), keysym);
    return e;
}

// Page Down through a grid of every row shown, each key drawn: the time per
// key is one page of drawing, whatever the row count. Back at the top (not
// timed) when the end is reached.
void BM_GridPageDownKey(benchmark::State& state) {
    if (!needX(state))
        return;
    const Tree& t = tree(static_cast<int>(state.range(0)));
    ZwTreeGrid* grid = newGrid();
    grid->addRows(0, t.defs.data(), static_cast<int>(t.defs.size()));
    setAllExpanded(grid, true);
    grid->setFocusRow(0);
    grid->update();
    drain();
    XEvent pageDown = keyPress(grid, XK_Next), home = keyPress(grid, XK_Home);
    const int last = grid->rowCount() - 1;
    for (auto _ : state) {
        XtDispatchEvent(&pageDown);
        grid->update();
        drain();
        if (grid->focusRow() == last) {
            state.PauseTiming();
            XtDispatchEvent(&home);
            grid->update();
            drain();
            state.ResumeTiming();
        }
    }
    delete grid;
    drain();
    state.SetComplexityN(state.range(0));
}

// End and then Home, each drawn: two keys per pass, each one page of
// drawing at any row count.
void BM_GridEndHomeKeys(benchmark::State& state) {
    if (!needX(state))
        return;
    const Tree& t = tree(static_cast<int>(state.range(0)));
    ZwTreeGrid* grid = newGrid();
    grid->addRows(0, t.defs.data(), static_cast<int>(t.defs.size()));
    setAllExpanded(grid, true);
    grid->setFocusRow(0);
    grid->update();
    drain();
    XEvent end = keyPress(grid, XK_End), home = keyPress(grid, XK_Home);
    for (auto _ : state) {
        XtDispatchEvent(&end);
        grid->update();
        drain();
        XtDispatchEvent(&home);
        grid->update();
        drain();
    }
    delete grid;
    drain();
    state.SetComplexityN(state.range(0));
}

// ---------------------------------------------------------------------------
// Baseline: Motif's flat list with the same texts

Widget newList(int n, const Tree& t) {
    Arg args[] = {{const_cast<char*>(XmNvisibleItemCount), kPage}};
    Widget list = XmCreateScrolledList(x()->form, const_cast<char*>("list"), args, 1);
    XtManageChild(list);
    if (n > 0) {
        std::vector<XmString> items;
        for (const ZwTreeGridRowDef& d : t.defs) items.push_back(d.string);
        XmListAddItemsUnselected(list, items.data(), n, 0);
    }
    drain();
    return list;
}

void BM_XmListAdd(benchmark::State& state) {
    if (!needX(state)) return;
    const Tree& t = tree(static_cast<int>(state.range(0)));
    std::vector<XmString> items;
    for (const ZwTreeGridRowDef& d : t.defs) items.push_back(d.string);
    Widget list = newList(0, t);
    for (auto _ : state) {
        XmListAddItemsUnselected(list, items.data(), static_cast<int>(items.size()), 0);
        drain();
        state.PauseTiming();
        XmListDeleteAllItems(list);
        drain();
        state.ResumeTiming();
    }
    XtDestroyWidget(XtParent(list));
    drain();
    state.SetComplexityN(state.range(0));
}

void BM_XmListScrollThrough(benchmark::State& state) {
    if (!needX(state)) return;
    int n = static_cast<int>(state.range(0));
    Widget list = newList(n, tree(n));
    for (auto _ : state) {
        for (int pos = 1; pos <= n; pos += kPage) {
            XmListSetPos(list, pos);
            XmUpdateDisplay(list);
        }
        drain();
    }
    XtDestroyWidget(XtParent(list));
    drain();
    state.SetComplexityN(n);
}

void BM_XmListRedraw(benchmark::State& state) {
    if (!needX(state)) return;
    int n = static_cast<int>(state.range(0));
    Widget list = newList(n, tree(n));
    XmListSetPos(list, n / 2);
    drain();
    for (auto _ : state) {
        XClearArea(XtDisplay(list), XtWindow(list), 0, 0, 0, 0, True);
        drain();
    }
    XtDestroyWidget(XtParent(list));
    drain();
}

}  // namespace

#define SIZES ->Arg(10000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_RowsAddInOneCall) SIZES;
BENCHMARK(BM_RowsAddBodyByBody) SIZES;
BENCHMARK(BM_RowsExpandAllOneQuery) SIZES;
BENCHMARK(BM_RowsScrollThrough) SIZES;
BENCHMARK(BM_GridAdd) SIZES;
BENCHMARK_CAPTURE(BM_GridExpandAll, expand, true) SIZES;
BENCHMARK_CAPTURE(BM_GridExpandAll, collapse, false) SIZES;
BENCHMARK(BM_GridScrollThrough) SIZES;
BENCHMARK(BM_XmListAdd) SIZES;
BENCHMARK(BM_XmListScrollThrough) SIZES;
#define KEY_SIZES \
    ->Arg(700)->Arg(7000)->Arg(70000)->Complexity(benchmark::oAuto)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_GridPageDownKey) KEY_SIZES;
BENCHMARK(BM_GridEndHomeKeys) KEY_SIZES;
BENCHMARK(BM_GridRedraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XmListRedraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
