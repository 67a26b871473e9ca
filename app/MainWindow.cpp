#include "app/MainWindow.h"

#include "base/ZtFatal.h"
#include "base/ZtFiles.h"
#include "base/ZtMemoryRefusal.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <new>

namespace {

// The kind of one item, or -1 for none of the six.
int kindOf(const ListItem* item) {
    auto* base = dynamic_cast<const BaseItem*>(item);
    if (!base)
        return -1;
    if (base->isBody()) {
        auto* body = dynamic_cast<const BodyItem*>(item);
        if (!body)
            return -1;
        return body->isMapped() ? SelectionMappedBodies : SelectionUnmappedBodies;
    }
    if (base->isCoefficient())
        return SelectionTerms;
    if (base->isConstant())
        return SelectionConstants;
    if (base->isCombination())
        return SelectionCombinations;
    if (base->isSimple())
        return SelectionSimple;
    return -1;
}

}  // namespace

int MainWindow::classifySelection(const ZtDArray<ListItem*>& items) {
    int kind = SelectionNone;
    for (int i = 0; i < items.count; ++i) {
        const int itemKind = kindOf(items.items[i]);
        if (itemKind < 0)
            ZtFatal("Unknown list item type.\n");
        if (kind != SelectionNone && kind != itemKind)
            return SelectionNone;
        kind = itemKind;
    }
    return kind;
}

void MainWindow::updatePanelForSelection() {
    hidePanels();
    ZtDArray<ListItem*> items = selectedItems();
    if (items.count == 0)
        return;
    const int kind = classifySelection(items);
    const bool multiple = items.count > 1;
    ListItem* item = items.items[0];
    switch (kind) {
    case SelectionUnmappedBodies: showUnMappedBodyPanel(item); break;
    case SelectionMappedBodies: showBodyPanel(multiple, item, items); break;
    case SelectionTerms: showSVTermPanel(multiple, item); break;
    case SelectionConstants: showConstPanel(multiple, item); break;
    case SelectionSimple: showSimpleTransform(multiple, item); break;
    case SelectionCombinations: showCombPanel(multiple, item); break;
    default: break;
    }
}

void MainWindow::showSimpleTransform(bool multiple, ListItem* item) {
    auto* simple = dynamic_cast<SimpleTransformItem*>(item);
    const int id = simple ? simple->sysVarIdOf() : 0;
    setSimplePanelSingle(!multiple);
    setSimplePanelSysVarId(id);
    if (isViewShown()) {
        if (BodyItem* body = ListItemOwningBody(dynamic_cast<BaseItem*>(item))) {
            selectBodyInView(body->bodyIdOf());
            showViewSysVars(body->usedSysVarIds(), id);
        }
    }
    showSimplePanel();
}

ZtStr MainWindow::absolutePath(const ZtStr& path) {
    ZtStr directory = currentDirectory();
    return ZtAbsolutePath(path.chars(), directory.isNull() ? nullptr : directory.chars());
}

void MainWindow::setMapping(const ZaMapping& mapping, const ZtStr& path) {
    ZaMapping copy(mapping);
    takeMapping(copy, path);
}

void MainWindow::takeMapping(ZaMapping& mapping, const ZtStr& path) {
    setListFromMapping(mapping);
    savedMapping.takeFrom(mapping);
    dofPath = path.isNull() ? ZtStr() : absolutePath(path);
    updateTitle();
    hidePanels();
}

void MainWindow::setSavedMapping(const ZaMapping& mapping, const ZtStr& path) {
    savedMapping = mapping;
    dofPath = absolutePath(path);
    updateTitle();
    hidePanels();
}

bool MainWindow::setModelBodies(const ZtArray<ZaBodyObj*>& bodies, const ZtStr& path) {
    const bool ok = modelBodies.assign(bodies);
    modelPath = absolutePath(path);
    return ok;
}

void MainWindow::pushMappingToView() {
    // A hidden view is handed the document when it is shown.
    if (isViewShown())
        setViewMapping(currentMapping());
}

bool MainWindow::isListUnchanged(const ZaMapping& live) const {
    if (live.numBodyMaps() != savedMapping.numBodyMaps())
        return false;
    for (const ZaUnlockedBodyMap* saved : savedMapping.bodyMaps.items()) {
        const ZaUnlockedBodyMap* map = live.bodyMap(saved->bodyId);
        if (!map || !(*map == *saved))
            return false;
    }
    return true;
}

void MainWindow::renumberSysVarIds() {
    ZtDArray<int> ids;
    currentMapping().usedSysVarIds(ids);
    // Only ids of 1 and above move; the whole old-to-new table is applied
    // at once, so an id never lands on one still to be moved. The table
    // reaches the highest id, up to ZaMaxSysVarId, and is sized once: grown
    // an id at a time it is copied at every step wherever realloc copies
    // (under the sanitizers and valgrind), minutes for the largest id.
    const int highest =
        ids.count > 0 && ids.items[ids.count - 1] > 0 ? ids.items[ids.count - 1] : 0;
    ZtDArray<int> table;
    table.setSize(highest);
    for (int k = 0; k < highest; ++k)
        table.items[k] = k + 1;
    int next = 1;
    bool changes = false;
    for (int i = 0; i < ids.count; ++i) {
        const int id = ids.items[i];
        if (id < 1)
            continue;
        table.items[id - 1] = next;
        changes |= id != next;
        ++next;
    }
    if (changes)
        renumberSysVars(table);
    pushMappingToView();
    updatePanelForSelection();
}

void MainWindow::askRenumberSysVarIds() {
    if (askQuestion("Renumber all SysVar Ids?"))
        renumberSysVarIds();
}

void MainWindow::viewToggleChanged() {
    if (isViewShown()) {
        showView();
        setViewActive(true);
        pushMappingToView();
        clearViewSelection();
        resetViewHighlight();
        updatePanelForSelection();
    } else {
        hideView();
        setViewActive(false);
    }
}

bool MainWindow::openDofFile(const ZtStr& path, ZtErrorState& state) {
    ZtErrorMark mark(state);
    ZaMapping mapping;
    mapping.read(path, false);
    if (mark.errorAdded())
        return false;
    // Body 0 is the model's reference system: the tree has no row for it
    // and no export carries its map. The file still loads; the map is left
    // out of the stored document too, said in a warning, so that the tree
    // and the document agree until an edit.
    if (mapping.bodyMap(0)) {
        mapping.removeBodyMap(0);
        mapping.recountSysVars();
        state.warning(
            "Body map 0 of file '%s' left out: body 0 is the model's reference "
            "system, which no body map moves.",
            path.chars());
    }
    // What shows the document must fit the memory left, or the document
    // and the tree that were open stay.
    const bool shown = canShowMapping(mapping, path, state) && [&] {
        try {
            takeMapping(mapping, path);
            return true;
        } catch (const std::bad_alloc&) {
            state.error("Unable to allocate memory to show \"%s\".", path.chars());
            return false;
        }
    }();
    // The file refused, or the document it replaced, goes back to the
    // system: kept by the allocator, it would count as taken when the next
    // file is checked against the memory available.
    mapping.clear();
    ZtGiveBackFreedMemory();
    return shown;
}
