// The editor's DOF tree at the size of a large document: 1,000 and 10,000
// items (half of them bodies, each with one driven transform). Each
// benchmark runs its work side by side with the baseline, the mapping
// document reading the same DOF text, and reports the ratio: building the
// tree (with the body names), exporting it, renumbering every sysvar id,
// and one id changed with the export that follows it. The tree is a shown
// list, so the rows are drawn; the benchmarks need an X server ($DISPLAY,
// e.g. through scripts/with-xvfb.sh) and are skipped without one.
#include "bench/BenchDisplay.h"
#include "bench/BenchDofText.h"
#include "bench/BenchRatio.h"

#include "app/DofList.h"

#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "model/ZaBodyObj.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwResources.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Xm.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

bench::XSession* x() { return bench::xSession(320, 600); }

void drain() { bench::drainX(); }

// The document: bodies 1..n/2, body b with TX driven by sysvar b.
std::string dofText(int items) { return bench::dofText(items / 2); }

ZaMapping readDof(const std::string& text) {
    ZaMapping mapping;
    std::istringstream is(text);
    mapping.read(is, false);
    return mapping;
}

// A shown tree of the document with a model of its bodies.
struct Tree {
    explicit Tree(const ZaMapping& mapping, int items) {
        ZtDArray<ZaBodyObj*> bodies;
        for (int id = 0; id <= items / 2; ++id) {
            auto* body = new ZaBodyObj;
            body->setId(id);
            body->setParentId(id == 0 ? -1 : 0);
            body->setName(ZtStr(("body" + std::to_string(id)).c_str()));
            bodies.append(body);
        }
        tree.setModelBodies(bodies);
        for (int i = 0; i < bodies.count; ++i)
            delete bodies.items[i];
        tree.list.visibleRowCount = 40;
        tree.list.setSelectionPolicy(2);
        ZwArgList args;
        args.attachForm("LRTB");
        tree.create(x()->form, "dofList", args);
        tree.list.manage();
        build(mapping);
    }
    ~Tree() {
        tree.clear();
        drain();
    }
    void build(const ZaMapping& mapping) {
        tree.clear();
        tree.setMapping(mapping);
        tree.refreshBodyNames();
        drain();
    }
    DofList tree;
};

bool needX(benchmark::State& state) { return bench::needX(state); }

int itemsOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_DofListBuild(benchmark::State& state) {
    if (!needX(state))
        return;
    const std::string text = dofText(itemsOf(state));
    const ZaMapping mapping = readDof(text);
    Tree t(mapping, itemsOf(state));
    bench::runAgainstBaseline(
        state, [&] { t.build(mapping); }, [&] { benchmark::DoNotOptimize(readDof(text)); });
    state.SetComplexityN(state.range(0));
}

void BM_DofListExport(benchmark::State& state) {
    if (!needX(state))
        return;
    const std::string text = dofText(itemsOf(state));
    Tree t(readDof(text), itemsOf(state));
    bench::runAgainstBaseline(
        state,
        [&] {
            ZaMapping out;
            t.tree.exportMapping(out);
            benchmark::DoNotOptimize(out.numSysVars);
        },
        [&] { benchmark::DoNotOptimize(readDof(text)); });
    state.SetComplexityN(state.range(0));
}

// Every id moves (k becomes n + 1 - k), then back, each in one walk.
void BM_DofListRenumberAll(benchmark::State& state) {
    if (!needX(state))
        return;
    const int n = itemsOf(state) / 2;
    const std::string text = dofText(itemsOf(state));
    Tree t(readDof(text), itemsOf(state));
    ZtDArray<int> reverse;
    for (int k = 1; k <= n; ++k)
        reverse.append(n + 1 - k);
    bench::runAgainstBaseline(
        state,
        [&] {
            t.tree.renumberSysVars(reverse);
            drain();
        },
        [&] { benchmark::DoNotOptimize(readDof(text)); });
    state.SetComplexityN(state.range(0));
}

// What one edit of a sysvar id costs: the id changed in the tree, the row
// drawn, and the tree exported for the view.
void BM_DofListOneIdChange(benchmark::State& state) {
    if (!needX(state))
        return;
    const int n = itemsOf(state) / 2;
    const std::string text = dofText(itemsOf(state));
    Tree t(readDof(text), itemsOf(state));
    int from = n / 2, to = n + 1;
    bench::runAgainstBaseline(
        state,
        [&] {
            t.tree.renumberSysVar(from, to);
            std::swap(from, to);
            ZaMapping out;
            t.tree.exportMapping(out);
            drain();
            benchmark::DoNotOptimize(out.numSysVars);
        },
        [&] { benchmark::DoNotOptimize(readDof(text)); });
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_DofListBuild)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DofListExport)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DofListRenumberAll)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DofListOneIdChange)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
