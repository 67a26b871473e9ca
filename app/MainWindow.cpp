#include "app/MainWindow.h"

#include "base/ZtFatal.h"
#include "base/ZtFiles.h"
#include "base/ZtMemoryRefusal.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <algorithm>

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

bool MainWindow::runCommand(const char* command, const std::function<void()>& work,
                            const std::function<void()>& undo) {
    if (ZtRunRefusingMemory(command, ZtGlobalErrorState, work, undo))
        return true;
    showErrors();
    return false;
}

bool MainWindow::runCommand(const char* command, uint64_t need, const std::function<void()>& work,
                            const std::function<void()>& undo) {
    if (ZtRunRefusingMemory(command, need, ZtGlobalErrorState, work, undo))
        return true;
    showErrors();
    return false;
}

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
    // Many rows selected take an item list as long.
    ZtDArray<ListItem*> items;
    if (!runCommand("selecting rows", memoryForSelection(), [&] {
            ZtDArray<ListItem*> selected = selectedItems();
            selected.swapStorage(items);
        }))
        return;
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

bool MainWindow::setMapping(const ZaMapping& mapping, const ZtStr& path, const char* command,
                            ZtErrorState& state) {
    ZaMapping copy;
    return ZtRunRefusingMemory(command, state, [&] { copy = mapping; }) &&
           takeMapping(copy, path, command, state);
}

bool MainWindow::takeMapping(ZaMapping& mapping, const ZtStr& path, const char* command,
                             ZtErrorState& state) {
    if (!setListFromMapping(mapping, command, state))
        return false;
    // Exchanged, not copied: nothing is left to refuse.
    savedMapping.swap(mapping);
    dofPath = path.isNull() ? ZtStr() : absolutePath(path);
    updateTitle();
    hidePanels();
    return true;
}

void MainWindow::setSavedMapping(const ZaMapping& mapping, const ZtStr& path) {
    ZaMapping copy(mapping);
    takeSavedMapping(copy, path);
}

void MainWindow::takeSavedMapping(ZaMapping& mapping, const ZtStr& path) {
    savedMapping.swap(mapping);
    mapping.clear();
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
    if (!isViewShown())
        return;
    ZaMapping doc = currentMapping();
    prepareViewMapping(doc);
    takeViewMapping();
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

bool MainWindow::renumberTable(const ZaMapping& live, ZtDArray<int>& table) {
    ZtDArray<int> ids;
    live.usedSysVarIds(ids);
    // Only ids of 1 and above move; the whole old-to-new table is applied
    // at once, so an id never lands on one still to be moved. The table
    // reaches the highest id, up to ZaMaxSysVarId, and is sized once: grown
    // an id at a time it is copied at every step wherever realloc copies
    // (under the sanitizers and valgrind), minutes for the largest id.
    const int highest =
        ids.count > 0 && ids.items[ids.count - 1] > 0 ? ids.items[ids.count - 1] : 0;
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
    return changes;
}

void MainWindow::renumberSysVarIds() {
    // The table, and the renumbered document a shown view takes, are made
    // before any id changes.
    const bool viewShown = isViewShown();
    ZtDArray<int> table;
    bool changes = false;
    // The document, and the table of every id up to the highest, twice
    // over (the table and the ids in use).
    const uint64_t need =
        memoryForDocument() +
        2 * uint64_t(sizeof(int)) * static_cast<uint64_t>(std::max(highestSysVarIdInTree(), 0));
    if (!runCommand("Tools > Renumber SysVar Ids", need, [&] {
            ZaMapping doc = currentMapping();
            changes = renumberTable(doc, table);
            if (!viewShown)
                return;
            if (changes) {
                doc.remapSysVarIds(table);
                doc.recountSysVars();
            }
            prepareViewMapping(doc);
        }))
        return;
    if (changes)
        renumberSysVars(table);
    if (viewShown)
        takeViewMapping();
    updatePanelForSelection();
}

void MainWindow::askRenumberSysVarIds() {
    if (askQuestion("Renumber all SysVar Ids?"))
        renumberSysVarIds();
}

bool MainWindow::viewToggleChanged() {
    if (!isViewShown()) {
        hideView();
        setViewActive(false);
        return true;
    }
    // The document the view takes is made before the view is shown.
    if (!runCommand("View > 3D", memoryForDocument(), [&] {
            ZaMapping doc = currentMapping();
            prepareViewMapping(doc);
        }))
        return false;
    showView();
    setViewActive(true);
    takeViewMapping();
    clearViewSelection();
    resetViewHighlight();
    updatePanelForSelection();
    return true;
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
    const ZtStr showing = ZtStr("showing \"") + path + "\"";
    const bool shown =
        canShowMapping(mapping, path, state) && takeMapping(mapping, path, showing.chars(), state);
    // The file refused, or the document it replaced, goes back to the
    // system: kept by the allocator, it would count as taken when the next
    // file is checked against the memory available.
    mapping.clear();
    ZtGiveBackFreedMemory();
    return shown;
}
