// The flat list with 5,000 to 20,000 items and their data pointers: filled
// in one call, every item selected by the pattern "ITEM*" through the
// title row's select by pattern (an extended list), and every item deleted
// by its data pointer. The baseline of each is the bare XmList doing the
// same with the same texts: taking the items in one call, selecting the
// same positions, deleting the same positions. Subject and baseline run
// side by side in each iteration (thread CPU time). They need an X server
// ($DISPLAY, e.g. through scripts/with-xvfb.sh) and are skipped without one.
#include "bench/BenchDisplay.h"
#include "bench/BenchRatio.h"

#include "widgets/ZwArgList.h"
#include "widgets/ZwList.h"
#include "widgets/ZwPatternDialog.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Three benchmarks share one course: needX() is asked first, then both lists are built on the
// session's common form, sideBySide() drives them through four closures, and both are destroyed
// again. The closures come in pairs, an untimed one that restores the starting state and a timed
// one that does the work. Each closure ends in drain(), so events caused by one step are handled
// there and don't spill into the next measurement. The list builders use the session's form, so
// they must run after the needX() check.
bench::XSession* x() { return bench::xSession(600, 800); }

void drain() { bench::drainX(); }

bool needX(benchmark::State& state) { return bench::needX(state); }

// Only the addresses matter here: they give each item its own data pointer. The array length is
// the upper limit for n in Items, and equals the largest size in SIZES.
char slots[20000];

struct Items {
    ZtDArray<ZtStr> labels;
    ZtDArray<void*> data;
    std::vector<std::string> texts;
    explicit Items(int n) {
        for (int i = 0; i < n; ++i) {
            texts.push_back("item " + std::to_string(i + 1));
            labels.append(texts.back().c_str());
            data.append(&slots[i]);
        }
    }
};

// An extended list of 40 visible items with the pattern button, shown.
std::unique_ptr<ZwList> newList() {
    auto list = std::make_unique<ZwList>();
    list->setSelectionPolicy(3);
    list->visibleItemCount = 40;
    list->title.buttonsWanted = list->title.patternButtonWanted = true;
    list->extendedCallback = [](ZwList*, void*) {};
    ZwArgList args;
    args.attachForm("LTB");
    args.add(XmNwidth, 300);
    list->create(x()->form, "list", args);
    list->manage();
    drain();
    return list;
}

Widget newBareList() {
    Arg args[] = {{const_cast<char*>(XmNvisibleItemCount), 40},
                  {const_cast<char*>(XmNselectionPolicy), XmEXTENDED_SELECT},
                  {const_cast<char*>(XmNrightAttachment), XmATTACH_FORM},
                  {const_cast<char*>(XmNtopAttachment), XmATTACH_FORM}};
    // The returned widget is the list itself; its parent is the scrolled window created around it,
    // which is why the cleanup destroys XtParent(bare).
    Widget list = XmCreateScrolledList(x()->form, const_cast<char*>("bare"), args, 4);
    XtManageChild(list);
    drain();
    return list;
}

// Converting the texts to XmStrings is part of this function, so it counts towards the baseline
// wherever the call is timed. Position 0 appends at the end. The list keeps its own copies, so the
// strings made here must be freed here.
void bareFill(Widget list, const Items& items) {
    std::vector<XmString> strings;
    for (const std::string& t : items.texts)
        strings.push_back(XmStringCreateLtoR(const_cast<char*>(t.c_str()),
                                             const_cast<char*>(XmFONTLIST_DEFAULT_TAG)));
    XmListAddItemsUnselected(list, strings.data(), static_cast<int>(strings.size()), 0);
    for (XmString s : strings)
        XmStringFree(s);
}

// Each iteration runs subject and baseline once, each after its own
// untimed preparation, in alternating order.
void sideBySide(benchmark::State& state, const std::function<void()>& prepareSubject,
                const std::function<void()>& subject, const std::function<void()>& prepareBaseline,
                const std::function<void()>& baseline) {
    std::vector<double> s, b;
    bool subjectFirst = false;
    for (auto _ : state) {
        subjectFirst = !subjectFirst;
        double ts = 0, tb = 0;
        for (int pass = 0; pass < 2; ++pass) {
            // With subjectFirst true, pass 0 runs the subject and pass 1 the baseline; with false
            // the comparison flips. The first iteration therefore starts with the subject, the
            // second with the baseline, so neither always profits from running second.
            if ((pass == 0) == subjectFirst) {
                prepareSubject();
                double t0 = bench::threadSeconds();
                subject();
                ts = bench::threadSeconds() - t0;
            } else {
                prepareBaseline();
                double t0 = bench::threadSeconds();
                baseline();
                tb = bench::threadSeconds() - t0;
            }
        }
        s.push_back(ts);
        b.push_back(tb);
        // Only the subject's time becomes the benchmark's reported time, which takes effect
        // through UseManualTime() in SIZES. The baseline shows up in the counters alone.
        state.SetIterationTime(ts);
    }
    // Both medians are in seconds despite the name ms. Medians of 0.006 and 0.004 give 6 and 4 in
    // the counters and a ratio of 1.5; a baseline of zero gives ratio 0 instead of a division by
    // zero.
    double ms = bench::median(s), mb = bench::median(b);
    state.counters["subject_ms"] = ms * 1e3;
    state.counters["baseline_ms"] = mb * 1e3;
    state.counters["ratio"] = mb > 0 ? ms / mb : 0;
    state.SetComplexityN(state.range(0));
}

void BM_ListFill(benchmark::State& state) {
    if (!needX(state))
        return;
    Items items(static_cast<int>(state.range(0)));
    std::unique_ptr<ZwList> list = newList();
    Widget bare = newBareList();
    sideBySide(
        state,
        [&] {
            // Emptying the list before each fill keeps the work at n items; otherwise every
            // iteration would add to a longer list.
            list->xmList()->deleteAllItems();
            drain();
        },
        [&] {
            list->addItems(items.labels, items.data);
            drain();
        },
        [&] {
            XmListDeleteAllItems(bare);
            drain();
        },
        [&] {
            bareFill(bare, items);
            drain();
        });
    list.reset();
    XtDestroyWidget(XtParent(bare));
    drain();
}

void BM_ListSelectByPattern(benchmark::State& state) {
    if (!needX(state))
        return;
    Items items(static_cast<int>(state.range(0)));
    std::unique_ptr<ZwList> list = newList();
    list->addItems(items.labels, items.data);
    ZwPatternDialog& dialog = list->title.patternDialog;
    // The pattern is set once, outside the timing. The labels are lower case ("item 1"), so
    // selecting them all relies on a match that ignores case.
    XmTextFieldSetString(dialog.patternText, const_cast<char*>("ITEM*"));
    XmToggleButtonSetState(dialog.partialToggle, False, False);
    Widget bare = newBareList();
    bareFill(bare, items);
    std::vector<int> all;
    for (int i = 1; i <= items.labels.count; ++i)
        all.push_back(i);
    sideBySide(
        state,
        [&] {
            list->xmList()->deselectAll();
            drain();
        },
        [&] {
            list->title.selectByPattern();
            drain();
        },
        [&] {
            XmListDeselectAllItems(bare);
            drain();
        },
        [&] {
            // Under the extended policy each XmListSelectPos would replace the previous selection.
            // Multiple select lets the positions add up, and the extended policy is restored
            // afterwards.
            XtVaSetValues(bare, XmNselectionPolicy, XmMULTIPLE_SELECT, nullptr);
            for (int p : all)
                XmListSelectPos(bare, p, False);
            XtVaSetValues(bare, XmNselectionPolicy, XmEXTENDED_SELECT, nullptr);
            drain();
        });
    // Deselecting happens only right before the subject runs, so the last iteration's selection
    // still stands here, even if the baseline ran after it.
    if (list->selectedItemCount() != items.labels.count)
        state.SkipWithError("the pattern did not select every item");
    list.reset();
    XtDestroyWidget(XtParent(bare));
    drain();
}

// Here the fill is the untimed preparation and the deletion is timed. Each deletion has to empty
// its list, since the next preparation appends n items without clearing first; the positions 1 to
// n cover the whole bare list only then.
void BM_ListDeleteByData(benchmark::State& state) {
    if (!needX(state))
        return;
    Items items(static_cast<int>(state.range(0)));
    std::unique_ptr<ZwList> list = newList();
    Widget bare = newBareList();
    std::vector<int> all;
    for (int i = 1; i <= items.labels.count; ++i)
        all.push_back(i);
    sideBySide(
        state,
        [&] {
            list->addItems(items.labels, items.data);
            drain();
        },
        [&] {
            list->model.deleteDataItems(items.data);
            drain();
        },
        [&] {
            bareFill(bare, items);
            drain();
        },
        [&] {
            XmListDeletePositions(bare, all.data(), static_cast<int>(all.size()));
            drain();
        });
    list.reset();
    XtDestroyWidget(XtParent(bare));
    drain();
}

}  // namespace

// Written straight after BENCHMARK(...), this continues the call chain on the registered
// benchmark. The linear fit uses the n passed to SetComplexityN.
#define SIZES                       \
    ->Arg(5000)                     \
        ->Arg(10000)                \
        ->Arg(20000)                \
        ->UseManualTime()           \
        ->Complexity(benchmark::oN) \
        ->Unit(benchmark::kMillisecond)

BENCHMARK(BM_ListFill) SIZES;
BENCHMARK(BM_ListSelectByPattern) SIZES;
BENCHMARK(BM_ListDeleteByData) SIZES;
