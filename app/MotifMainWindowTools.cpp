// The View, Tools, Options and Help menus: statistics, the nesting of the
// tree, adding and removing body maps, thinning the selection, the axes
// size and bone options of the 3-D view, the version and the release notes.
#include "app/MotifMainWindow.h"

#include "app/ReleaseInfo.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "drawing/ZagBone.h"
#include "drawing/ZagModel.h"
#include "widgets/ZwExceptionDialog.h"
#include "widgets/ZwMessageBox.h"

#include <Xm/ToggleB.h>

#include <sstream>
#include <vector>

// --- View

void MotifMainWindow::showStats() {
    if (!statsDialog.dialog) {
        statsDialog.setTitle("DOF Statistics");
        statsDialog.setButtons(3);
        statsDialog.columns = 80;
        statsDialog.rows = 12;
        statsDialog.editable = 0;
        statsDialog.create(mainForm, "statsDialog");
    }
    const ZaMapping mapping = currentMapping();
    std::ostringstream text;
    text << "Number of Bodies:\t" << mapping.numBodyMaps() << "\n"
         << "Number of SysVars:\t" << mapping.numSysVars << "\n";
    statsDialog.setText(text.str().c_str());
    statsDialog.show();
}

void MotifMainWindow::hierarchyToggled() {
    tree.nested = XmToggleButtonGetState(hierarchyToggle);
    rebuildTree();
    hidePanels();
}

void MotifMainWindow::viewToggled() {
    if (isViewShown() && !viewCanDrawModel(ZtGlobalErrorState)) {
        XmToggleButtonSetState(viewToggle, False, False);
        ZwShowGlobalErrorState(mainForm);
        return;
    }
    viewToggleChanged();
}

bool MotifMainWindow::viewCanDrawModel(ZtErrorState& state) {
    return !isModelLoaded() ||
           ZtCheckMemoryToDraw(modelPath.chars(), viewMemoryToDraw(*model), state);
}

// --- Adding body maps

void MotifMainWindow::showAddBodyMaps() {
    if (!addBodyMapsDialog.dialog) {
        addBodyMapsDialog.applyHook = addBodyMapsApplied;
        addBodyMapsDialog.hookData = this;
        addBodyMapsDialog.create(mainForm, "addBMapsDialog");
    }
    addBodyMapsDialog.setMapping(currentMapping());
    addBodyMapsDialog.setBodies(modelBodies.bodies.count > 0 ? &modelBodies : nullptr);
    addBodyMapsDialog.show();
}

bool MotifMainWindow::addBodyMapsApplied(AddBodyMapsDialog*, void* window) {
    return static_cast<MotifMainWindow*>(window)->addBodyMaps();
}

bool MotifMainWindow::addBodyMaps() {
    // The ids are checked again against the document as it is now (the
    // dialog's copy is the one of its last show or add) so that either all
    // are added or none.
    addBodyMapsDialog.setMapping(currentMapping());
    ZtDArray<int> ids;
    if (!addBodyMapsDialog.bodyIds(ids)) {
        ZwShowGlobalErrorState(addBodyMapsDialog.dialog);
        return false;
    }
    if (ids.count == 0)
        return true;
    // Each new DOF takes the highest sysvar id in use plus one. When they
    // would pass ZaMaxSysVarId, which no DOF file holds, nothing is added
    // and the dialog stays, as for a body id it refuses.
    const int highest = tree.highestSysVarId();
    const long long dofs =
        addBodyMapsDialog.addDofs() ? 1LL * ids.count * addBodyMapsDialog.dofOrder().count : 0;
    if (highest + dofs > ZaMaxSysVarId) {
        ZtError(
            "Unable to add %lld DOFs with new sysvar ids after %d: sysvar ids run up to %d. "
            "Tools > Renumber SysVar Ids closes the gaps between the ids in use.",
            dofs, highest, ZaMaxSysVarId);
        ZwShowGlobalErrorState(addBodyMapsDialog.dialog);
        return false;
    }
    MotifBodyItem* last = nullptr;
    for (int i = 0; i < ids.count; ++i) {
        last = tree.addBodyMap(ids.items[i]);
        if (ZwShowGlobalErrorState(addBodyMapsDialog.dialog) == 1 || !last)
            return false;
        // A cleared "Add DOFs" adds the body maps alone.
        if (!addBodyMapsDialog.addDofs())
            continue;
        const ZtDArray<int>& codes = addBodyMapsDialog.dofOrder();
        for (int c = 0; c < codes.count; ++c) {
            const int code = codes.items[c];
            if (code < 1 || code > 6)
                ZtFatal("Invalid DOF code %d in the add-body-maps order.\n", code);
            addSimpleTransformItem(last, ZaDofTypeFromCode(code));
        }
    }
    // The last body becomes the only selection, so that its panel shows and
    // its transforms can be edited at once.
    tree.list.deselectAll(true);
    tree.list.scrollToItem(last, 0);
    tree.list.selectItem(last, true);
    addBodyMapsDialog.setMapping(currentMapping());
    addBodyMapsDialog.reset();
    return true;
}

void MotifMainWindow::addSimpleTransformItem(MotifBodyItem* body, ZaDofType dof) {
    auto* item = new MotifSimpleTransformItem;
    item->dofType = dof;
    item->sysVarId = tree.highestSysVarId() + 1;
    if (insertTransformItem(body, item))
        listChanged();
}

// --- Removing body maps

void MotifMainWindow::removeSelectedBodyMap() {
    ZtDArray<ZwHListItem*> selection = tree.list.selectedItems();
    if (selection.count > 0 && BodyItemOf(selection.items[0]))
        removeBodyMaps(mainForm, false);
}

namespace {

bool hasSelectedAncestor(ZwHList2& list, ZwHListItem* item) {
    for (ZwHListItem* p = item->parent(); p && p != list.root(); p = p->parent())
        if (list.isSelected(p))
            return true;
    return false;
}

}  // namespace

// Bodies are removed by id: removing one body with its descendants may
// delete the items of others that were selected too. Unmapped rows are
// removed as well: a placeholder for an id the model lacks goes, a model
// body stays listed.
void MotifMainWindow::removeBodyMaps(Widget parent, bool withDescendants) {
    if (withDescendants && ZwAskYesNo(parent, "Remove body and descendants from the DOF?") != 1)
        return;
    std::vector<int> ids;
    const auto items = tree.list.selectedItems();
    for (int i = 0; i < items.count; ++i) {
        ZwHListItem* item = items.items[i];
        MotifBodyItem* body = BodyItemOf(item);
        if (body && !(withDescendants && hasSelectedAncestor(tree.list, item)))
            ids.push_back(body->bodyId);
    }
    // All in one pass over the tree and its rows, and the view told once.
    if (tree.removeBodies(ids, withDescendants, false) > 0)
        listChanged();
    if (isHierarchyShown()) {
        viewShowSysVars(ZtDArray<int>(), 0);
        // A removed model body's row stays selected, now without a map: it
        // gets the panel a click would give it, never the body panel whose
        // buttons would add transforms that no export carries.
        updatePanelForSelection();
    } else {
        viewClear();
        hidePanels();
    }
    listChanged();
}

void MotifMainWindow::removeUnusedBodyMaps() {
    ZtDArray<MotifBodyItem*> items;
    tree.unusedBodyItems(items);
    removeBodyItems(items);
}

void MotifMainWindow::removeBodyMapsNotInModel() {
    ZtDArray<MotifBodyItem*> items;
    tree.bodyItemsNotInModel(items);
    removeBodyItems(items);
}

void MotifMainWindow::removeBodyItems(const ZtDArray<MotifBodyItem*>& items) {
    ZtStr question;
    question.sprintf("Remove %d unused body maps?", items.count);
    if (!askQuestion(question))
        return;
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(items.count));
    for (int i = 0; i < items.count; ++i)
        ids.push_back(items.items[i]->bodyId);
    viewClear();
    if (tree.removeBodies(ids, false, true) > 0)
        listChanged();
    // A selected body may have lost its map (or its row): the panel
    // follows, as after the removal of the selected body maps.
    updatePanelForSelection();
}

// --- Thinning the selection

void MotifMainWindow::deselectKinds(bool bodies, bool translations, bool rotations) {
    const auto items = tree.list.selectedItems();
    for (int i = 0; i < items.count; ++i) {
        ZwHListItem* item = items.items[i];
        MotifBaseItem* base = DofItemOf(item);
        if (!base)
            continue;
        bool drop = false;
        if (base->isBody()) {
            drop = bodies;
        } else if (auto* t = dynamic_cast<MotifTransformItem*>(base)) {
            const bool translation = t->dofType >= ZaDofTX;
            drop = translation ? translations : rotations;
        }
        if (drop)
            tree.list.deselectItem(item, true);
    }
    updatePanelForSelection();
}

// --- Options

void MotifMainWindow::showAxesSize() {
    if (!axesSizeDialog.dialog) {
        axesSizeDialog.changeAction = axesSizeChanged;
        axesSizeDialog.hookData = this;
        axesSizeDialog.create(mainForm, "axesSizeDialog");
        axesSizeDialog.setValue(viewAxesSizePercent());
    }
    axesSizeDialog.show();
}

void MotifMainWindow::axesSizeChanged(AxesSizeDialog*, void* window) {
    static_cast<MotifMainWindow*>(window)->applyAxesSize();
}

void MotifMainWindow::applyAxesSize() {
    viewSetAxesSizePercent(axesSizeDialog.value());
    viewRedraw();
}

void MotifMainWindow::showBoneOptions() {
    if (!boneDialog.dialog) {
        boneDialog.setTitle("Bone Options");
        boneDialog.changedCallback = boneOptionsChanged;
        boneDialog.hookData = this;
        boneDialog.create(mainForm, "boneDialog");
    }
    boneDialog.setRadius(ZagBoneRadius);
    boneDialog.setRadiusRange(0.01f, 3.0f);
    boneDialog.show();
}

void MotifMainWindow::boneOptionsChanged(ZwBoneDialog*, void* window) {
    auto* w = static_cast<MotifMainWindow*>(window);
    w->applyBoneOptions();
    w->viewRedraw();
}

void MotifMainWindow::applyBoneOptions() {
    ZagBoneRadius = boneDialog.radius();
    if (isModelLoaded()) {
        model->setBoneSides(boneDialog.sides());
        model->rebuildBones();
    }
    // More sides draw more triangles: the view shown goes, before it draws
    // them, when they no longer fit.
    if (isViewShown() && !viewCanDrawModel(ZtGlobalErrorState)) {
        XmToggleButtonSetState(viewToggle, False, False);
        viewToggleChanged();
        ZwShowGlobalErrorState(mainForm);
    }
}

// --- Help

void MotifMainWindow::showVersion() {
    ZtStr text = "Varko\n";
    text += "Release ";
    text += VarkoReleaseNumber;
    text += "\n\n";
    text += VarkoNotice;
    ZwShowInfoOk(mainForm, text.chars());
}

void MotifMainWindow::showChanges() {
    if (!changesDialog.dialog) {
        changesDialog.setButtons(3);
        changesDialog.setTitle("Changes");
        changesDialog.editable = 0;
        changesDialog.cursorPositionVisible = 0;
        changesDialog.columns = 80;
        changesDialog.rows = 25;
        changesDialog.create(mainForm, "changesDialog");
        changesDialog.appendText(VarkoReleaseNotes);
        changesDialog.showPosition(0);
    }
    changesDialog.show();
}
