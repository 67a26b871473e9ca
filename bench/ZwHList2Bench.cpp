// The hierarchical list at the size of a large DOF tree: bodies with their
// transforms (a body, a simple transform and a combination with a term and
// a constant: five items a body), 2,000 to 20,000 items. Filled body by
// body as the editor's tree fills it, every body expanded, everything
// selected with the ancestor highlight on, and one item selected at a time
// (each selection runs the highlight over the whole tree). The baseline is
// the tree grid alone taking the same rows in one call. Every benchmark
// draws what changed before it stops the clock. They need an X server
// ($DISPLAY, e.g. through scripts/with-xvfb.sh) and are skipped without one.
#include "bench/BenchDisplay.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwHList2.h"
#include "widgets/ZwHListItem.h"
#include "widgets/ZwResources.h"
#include "widgets/ZwTreeGrid.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kItemsPerBody = 5;

class Item : public ZwHListItem {
public:
    Item(std::string text, bool isLeaf) : text(std::move(text)) { leaf = isLeaf; }
    ZtStr label() const override { return ZtStr(text.c_str()); }
    ZwHListItem* copyChild(const ZwHListItem*) override { return nullptr; }
    std::string text;
};

bench::XSession* x() { return bench::xSession(320, 40 * 20); }

void drain() { bench::drainX(); }

bool needX(benchmark::State& state) { return bench::needX(state); }

// A shown list of 40 rows in the form, multiple rows, highlight on.
std::unique_ptr<ZwHList2> newList() {
    auto list = std::make_unique<ZwHList2>();
    list->visibleRowCount = 40;
    list->setSelectionPolicy(2);
    list->ancestorHighlight = true;
    list->selectionChangedCallback = [](ZwHList2*, void*) {};
    ZwArgList args;
    args.attachForm("LRTB");
    list->create(x()->form, "hList", args);
    list->manage();
    drain();
    return list;
}

// One body of the DOF tree as the editor appends it: the body at the top,
// then its transforms one by one (a combination comes with its children).
void appendBody(ZwHList2& list, int b, std::vector<ZwHListItem*>* all) {
    auto* body = new Item("Body" + std::to_string(b) + " (" + std::to_string(b + 1) + ")", false);
    auto* tx = new Item("TX  " + std::to_string(3 * b + 1), true);
    auto* rz = new Item("RZ  0.1 + 0.5 * " + std::to_string(3 * b + 2), false);
    auto* term = new Item("0.5 * sysvar " + std::to_string(3 * b + 2), true);
    auto* constant = new Item("constant 0.1", true);
    rz->setExpanded(true);
    rz->addChild(term);
    rz->addChild(constant);
    list.appendTopItem(body);
    list.appendItem(body, tx);
    list.appendItem(body, rz);
    if (all)
        for (ZwHListItem* item : {static_cast<ZwHListItem*>(body), static_cast<ZwHListItem*>(tx),
                                  static_cast<ZwHListItem*>(rz), static_cast<ZwHListItem*>(term),
                                  static_cast<ZwHListItem*>(constant)})
            all->push_back(item);
}

int bodies(const benchmark::State& state) {
    return static_cast<int>(state.range(0)) / kItemsPerBody;
}

void BM_HListFill(benchmark::State& state) {
    if (!needX(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ZwHList2> list = newList();
        state.ResumeTiming();
        for (int b = 0; b < bodies(state); ++b)
            appendBody(*list, b, nullptr);
        drain();
        state.PauseTiming();
        list.reset();
        drain();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// Baseline: the grid under the list taking the same rows, text included,
// in one call.
void BM_GridTakesTheSameRows(benchmark::State& state) {
    if (!needX(state))
        return;
    std::vector<ZwTreeGridRowDef> defs;
    for (int b = 0; b < bodies(state); ++b) {
        const int levels[] = {1, 2, 2, 3, 3};
        std::string texts[] = {"Body" + std::to_string(b) + " (" + std::to_string(b + 1) + ")",
                               "TX  " + std::to_string(3 * b + 1),
                               "RZ  0.1 + 0.5 * " + std::to_string(3 * b + 2),
                               "0.5 * sysvar " + std::to_string(3 * b + 2), "constant 0.1"};
        for (int i = 0; i < kItemsPerBody; ++i) {
            ZwTreeGridRowDef d;
            d.level = levels[i];
            d.expands = i == 0 || i == 2;
            d.isExpanded = i == 2;
            d.string = XmStringCreate(const_cast<char*>(texts[i].c_str()),
                                      const_cast<char*>(XmFONTLIST_DEFAULT_TAG));
            defs.push_back(d);
        }
    }
    auto grid = std::make_unique<ZwTreeGrid>();
    Arg args[] = {{const_cast<char*>(XmNtopAttachment), XmATTACH_FORM},
                  {const_cast<char*>(XmNleftAttachment), XmATTACH_FORM},
                  {const_cast<char*>(XmNrightAttachment), XmATTACH_FORM},
                  {const_cast<char*>(XmNbottomAttachment), XmATTACH_FORM},
                  {const_cast<char*>("visibleRows"), 40}};
    grid->create(x()->form, "grid", args, 5);
    grid->manage();
    drain();
    for (auto _ : state) {
        grid->addRows(0, defs.data(), static_cast<int>(defs.size()));
        drain();
        state.PauseTiming();
        grid->deleteAllRows();
        drain();
        state.ResumeTiming();
    }
    for (ZwTreeGridRowDef& d : defs)
        XmStringFree(d.string);
    grid.reset();
    drain();
    state.SetComplexityN(state.range(0));
}

// Every body expanded through its item and its row, then drawn.
void BM_HListExpandAll(benchmark::State& state) {
    if (!needX(state))
        return;
    std::unique_ptr<ZwHList2> list = newList();
    for (int b = 0; b < bodies(state); ++b)
        appendBody(*list, b, nullptr);
    drain();
    auto setAll = [&](bool expanded) {
        for (ZwHListItem* body : list->root()->children().items()) {
            body->setExpanded(expanded);
            list->updateItem(body);
        }
        drain();
    };
    for (auto _ : state) {
        setAll(true);
        state.PauseTiming();
        setAll(false);
        state.ResumeTiming();
    }
    list.reset();
    drain();
    state.SetComplexityN(state.range(0));
}

// Every item selected in one call with notification: the highlight marks
// every body and combination.
void BM_HListSelectAll(benchmark::State& state) {
    if (!needX(state))
        return;
    std::unique_ptr<ZwHList2> list = newList();
    std::vector<ZwHListItem*> all;
    for (int b = 0; b < bodies(state); ++b)
        appendBody(*list, b, &all);
    ZtDArray<ZwHListItem*> items;
    for (ZwHListItem* item : all)
        items.append(item);
    drain();
    for (auto _ : state) {
        list->selectItems(items, true);
        drain();
        state.PauseTiming();
        list->deselectAll(false);
        drain();
        state.ResumeTiming();
    }
    list.reset();
    drain();
    state.SetComplexityN(state.range(0));
}

// One term after another selected with notification, as clicks do: each
// selection takes the highlight off the whole tree and puts it on the
// term's combination and body.
void BM_HListSelectOneAtATime(benchmark::State& state) {
    if (!needX(state))
        return;
    std::unique_ptr<ZwHList2> list = newList();
    list->setSelectionPolicy(1);
    std::vector<ZwHListItem*> all;
    for (int b = 0; b < bodies(state); ++b)
        appendBody(*list, b, &all);
    drain();
    size_t next = 3;
    for (auto _ : state) {
        list->selectItem(all[next], true);
        drain();
        next = (next + 7 * kItemsPerBody) % all.size();
    }
    list.reset();
    drain();
    state.SetComplexityN(state.range(0));
}

}  // namespace

#define SIZES \
    ->Arg(2000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_HListFill) SIZES;
BENCHMARK(BM_GridTakesTheSameRows) SIZES;
BENCHMARK(BM_HListExpandAll) SIZES;
BENCHMARK(BM_HListSelectAll) SIZES;
BENCHMARK(BM_HListSelectOneAtATime) SIZES;
