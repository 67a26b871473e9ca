// The View, Tools, Options and Help menus: statistics, the nesting of the
// tree, adding and removing body maps, thinning the selection, the axes
// size and bone options of the 3-D view, the version and the release notes.
//
// A command that builds from the open document or model runs the part that
// takes memory first, as refusable work (runCommand): what it builds is
// made aside, and what the toolkit will make for it afterwards is checked
// against what is left (ZtRequireMemory); only then does the tree, the
// model or the view change. Memory that runs out ends the command with
// everything as it was and an error box that says so.
#include "app/MotifMainWindow.h"

#include "app/ReleaseInfo.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtMemoryRefusal.h"
#include "drawing/ZagBone.h"
#include "drawing/ZagBoneReshape.h"
#include "drawing/ZagModel.h"
#include "widgets/ZwExceptionDialog.h"
#include "widgets/ZwMessageBox.h"

#include <Xm/ToggleB.h>

#include <memory>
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
    // Counted on the tree's document, made and let go as refusable work.
    int bodyMaps = 0, sysVars = 0;
    if (!runCommand("View > Stats...", memoryForDocument(), [&] {
            const ZaMapping mapping = currentMapping();
            bodyMaps = mapping.numBodyMaps();
            sysVars = mapping.numSysVars;
        }))
        return;
    std::ostringstream text;
    text << "Number of Bodies:\t" << bodyMaps << "\n"
         << "Number of SysVars:\t" << sysVars << "\n";
    statsDialog.setText(text.str().c_str());
    statsDialog.show();
}

void MotifMainWindow::hierarchyToggled() {
    const bool nested = XmToggleButtonGetState(hierarchyToggle);
    DofList::Items items;
    // The document, and the items of the new tree with their rows: a row
    // for each the tree has, and nested one for each model body.
    const int64_t rows = tree.list.rowCount() + tree.modelBodies.bodies.count;
    if (!runCommand(
            "View > Hierarchy", memoryForDocument() + DofList::memoryForNewRows(rows),
            [&] {
                const ZaMapping mapping = currentMapping();
                tree.makeItems(mapping, nested, tree.modelBodies, items);
                ZtRequireMemory(DofList::memoryForRows(items.rows()));
            },
            [&] { XmToggleButtonSetState(hierarchyToggle, !nested, False); }))
        return;
    tree.nested = nested;
    tree.takeItems(items);
    // The document is the one the view holds already; the new tree has no
    // selected row, and the view lets its selection go too.
    tree.takeChanges();
    viewClear();
    hidePanels();
}

void MotifMainWindow::viewToggled() {
    // Without an OpenGL drawing area (an X server without GLX) the view
    // would show an empty panel: the reason is said instead.
    if (isViewShown() && !viewPanel.hasDrawingArea()) {
        XmToggleButtonSetState(viewToggle, False, False);
        ZtErrorState refusal = viewPanel.drawingAreaRefusal();
        refusal.appendLine("View > 3D cannot show the model without it.");
        ZwShowErrorState(refusal, mainForm);
        return;
    }
    if (isViewShown()) {
        if (!viewCanDrawModel(ZtGlobalErrorState)) {
            XmToggleButtonSetState(viewToggle, False, False);
            ZwShowGlobalErrorState(mainForm);
            return;
        }
        // The sizes the window's layout gives the drawing area while it
        // shows the view lie within the size just checked.
        int width = 0, height = 0;
        viewDrawingSize(&width, &height);
        viewPanel.view.mainWindow().allowSize(width, height);
    }
    if (!viewToggleChanged())
        XmToggleButtonSetState(viewToggle, False, False);
}

bool MotifMainWindow::viewCanDrawModel(ZtErrorState& state) {
    int width = 0, height = 0;
    viewDrawingSize(&width, &height);
    return !isModelLoaded() ||
           ZtCheckMemoryToDraw(modelPath.chars(), viewMemoryToDraw(*model, width, height), state);
}

// --- Adding body maps

namespace {

const char* const kAddBodyMaps = "Tools > Add Body Maps...";

}  // namespace

void MotifMainWindow::showAddBodyMaps() {
    if (!addBodyMapsDialog.dialog) {
        addBodyMapsDialog.applyHook = addBodyMapsApplied;
        addBodyMapsDialog.hookData = this;
        addBodyMapsDialog.create(mainForm, "addBMapsDialog");
    }
    // The dialog's copy of the document, and the list rows of the model's
    // bodies it shows.
    ZaMapping doc;
    if (!runCommand(kAddBodyMaps,
                    memoryForDocument() + DofList::memoryForRows(modelBodies.numBodies), [&] {
                        ZaMapping live = currentMapping();
                        live.swap(doc);
                        ZtRequireMemory(DofList::memoryForRows(modelBodies.numBodies));
                    }))
        return;
    addBodyMapsDialog.takeMapping(doc);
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
    ZaMapping doc;
    if (!runCommand(kAddBodyMaps, memoryForDocument(), [&] {
            ZaMapping live = currentMapping();
            live.swap(doc);
        }))
        return false;
    addBodyMapsDialog.takeMapping(doc);
    doc.clear();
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
    const ZtDArray<int> codes =
        addBodyMapsDialog.addDofs() ? addBodyMapsDialog.dofOrder() : ZtDArray<int>();
    const long long dofs = 1LL * ids.count * codes.count;
    if (highest + dofs > ZaMaxSysVarId) {
        ZtError(
            "Unable to add %lld DOFs with new sysvar ids after %d: sysvar ids run up to %d. "
            "Tools > Renumber SysVar Ids closes the gaps between the ids in use.",
            dofs, highest, ZaMaxSysVarId);
        ZwShowGlobalErrorState(addBodyMapsDialog.dialog);
        return false;
    }
    for (int c = 0; c < codes.count; ++c)
        if (codes.items[c] < 1 || codes.items[c] > 6)
            ZtFatal("Invalid DOF code %d in the add-body-maps order.\n", codes.items[c]);
    // Every new item is made first, each transform with its id (one above
    // the one before), once the memory for them and the list's rows for
    // them is there; then they go into the tree.
    struct Added {
        std::unique_ptr<MotifBodyItem> body;  // used when the tree has no item of the id
        std::vector<std::unique_ptr<MotifSimpleTransformItem>> transforms;
    };
    std::vector<Added> added;
    if (!runCommand(
            kAddBodyMaps, DofList::memoryForNewRows(1LL * ids.count * (1 + codes.count)), [&] {
                ZtRequireMemory(DofList::memoryForNewRows(1LL * ids.count * (1 + codes.count)));
                added.resize(static_cast<size_t>(ids.count));
                int nextId = highest;
                for (int i = 0; i < ids.count; ++i) {
                    Added& a = added[static_cast<size_t>(i)];
                    a.body.reset(new MotifBodyItem(ids.items[i], true, tree.listWidget()));
                    if (const ZaBodyObj* body = tree.modelBody(ids.items[i]))
                        a.body->name = body->name();
                    a.transforms.reserve(static_cast<size_t>(codes.count));
                    for (int c = 0; c < codes.count; ++c) {
                        a.transforms.emplace_back(new MotifSimpleTransformItem);
                        a.transforms.back()->dofType = ZaDofTypeFromCode(codes.items[c]);
                        a.transforms.back()->sysVarId = ++nextId;
                    }
                }
            })) {
        ZwShowGlobalErrorState(addBodyMapsDialog.dialog);
        return false;
    }
    MotifBodyItem* last = nullptr;
    for (Added& a : added) {
        last = tree.addBodyMap(a.body->bodyId, nullptr, a.body.get());
        if (last == a.body.get())
            a.body.release();
        if (ZwShowGlobalErrorState(addBodyMapsDialog.dialog) == 1 || !last)
            return false;
        for (std::unique_ptr<MotifSimpleTransformItem>& t : a.transforms)
            insertTransformItem(last, t.release());
    }
    listChanged();
    // The last body becomes the only selection, so that its panel shows and
    // its transforms can be edited at once.
    tree.list.deselectAll(true);
    tree.list.scrollToItem(last, 0);
    tree.list.selectItem(last, true);
    // The dialog's copy takes the new maps; without the memory for it, the
    // next Add takes it again before it checks.
    ZtErrorState unshown;
    if (ZtRunRefusingMemory(kAddBodyMaps, memoryForDocument(), unshown, [&] {
            ZaMapping live = currentMapping();
            live.swap(doc);
        })) {
        addBodyMapsDialog.takeMapping(doc);
        addBodyMapsDialog.reset();
    }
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
    const char* const command = "Tools > Remove Selected Body Map";
    bool firstIsBody = false, bodySelected = false;
    if (!runCommand(command, memoryForSelection(), [&] {
            const ZtDArray<ZwHListItem*> selection = tree.list.selectedItems();
            firstIsBody = selection.count > 0 && BodyItemOf(selection.items[0]);
            for (int i = 0; i < selection.count && !bodySelected; ++i)
                bodySelected = BodyItemOf(selection.items[i]) != nullptr;
        }))
        return;
    // Rows of transforms, terms and constants alone name no body map: said,
    // rather than a command that does nothing.
    if (!bodySelected) {
        ZtError("No body map is selected.");
        showErrors();
        return;
    }
    if (firstIsBody)
        removeBodyMaps(mainForm, false, command);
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
// body stays listed. The ids are gathered first; the removal then frees far
// more than its records of what changed take.
void MotifMainWindow::removeBodyMaps(Widget parent, bool withDescendants, const char* command) {
    if (withDescendants && ZwAskYesNo(parent, "Remove body and descendants from the DOF?") != 1)
        return;
    // The ids, and the plan of what goes (with descendants, any body of
    // the tree may), made before the tree changes.
    DofList::Removal removal;
    const int64_t planned = withDescendants ? tree.bodyItemCount() : tree.list.selectedRowCount();
    if (!runCommand(command, memoryForSelection() + DofList::memoryToRemove(planned), [&] {
            std::vector<int> ids;
            const auto items = tree.list.selectedItems();
            for (int i = 0; i < items.count; ++i) {
                ZwHListItem* item = items.items[i];
                MotifBodyItem* body = BodyItemOf(item);
                if (body && !(withDescendants && hasSelectedAncestor(tree.list, item)))
                    ids.push_back(body->bodyId);
            }
            tree.planRemoval(ids, withDescendants, false, removal);
        }))
        return;
    // All in one pass over the tree and its rows, and the view told once.
    if (tree.applyRemoval(removal) > 0)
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
    if (runCommand("Tools > Remove Unused Body Maps", memoryForBodyItems(),
                   [&] { tree.unusedBodyItems(items); }))
        removeBodyItems(items, "Tools > Remove Unused Body Maps");
}

void MotifMainWindow::removeBodyMapsNotInModel() {
    ZtDArray<MotifBodyItem*> items;
    if (runCommand("Tools > Remove Body Maps Not In Model", memoryForBodyItems(),
                   [&] { tree.bodyItemsNotInModel(items); }))
        removeBodyItems(items, "Tools > Remove Body Maps Not In Model");
}

void MotifMainWindow::removeBodyItems(const ZtDArray<MotifBodyItem*>& items, const char* command) {
    ZtStr question;
    question.sprintf("Remove %d unused body maps?", items.count);
    if (!askQuestion(question))
        return;
    DofList::Removal removal;
    if (!runCommand(command, DofList::memoryToRemove(items.count), [&] {
            std::vector<int> ids;
            ids.reserve(static_cast<size_t>(items.count));
            for (int i = 0; i < items.count; ++i)
                ids.push_back(items.items[i]->bodyId);
            tree.planRemoval(ids, false, true, removal);
        }))
        return;
    viewClear();
    if (tree.applyRemoval(removal) > 0)
        listChanged();
    // A selected body may have lost its map (or its row): the panel
    // follows, as after the removal of the selected body maps.
    updatePanelForSelection();
}

// --- Thinning the selection

void MotifMainWindow::deselectKinds(bool bodies, bool translations, bool rotations) {
    // The rows to leave the selection are gathered first.
    ZtDArray<ZwHListItem*> dropped;
    const char* command = bodies         ? "Tools > Deselect Body Maps"
                          : translations ? "Tools > Deselect Translations"
                                         : "Tools > Deselect Rotations";
    if (!runCommand(command, memoryForSelection(), [&] {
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
                    dropped.append(item);
            }
        }))
        return;
    for (int i = 0; i < dropped.count; ++i)
        tree.list.deselectItem(dropped.items[i], true);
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
    if (!isModelLoaded()) {
        ZagBoneRadius = boneDialog.radius();
        boneSides = boneDialog.sides();
        return;
    }
    // Each bone's new prism is made beside it; memory that runs out puts
    // every bone back, and the dialog shows the options the bones have.
    ZagBoneReshape reshape(*model);
    if (ZtRunRefusingMemory(
            "Options > Bones...", reshape.memoryToApply(boneDialog.sides()), ZtGlobalErrorState,
            [&] { reshape.apply(boneDialog.sides(), boneDialog.radius()); },
            [&] { reshape.undo(); })) {
        boneSides = boneDialog.sides();
        // More sides draw more triangles: the view shown goes, before it
        // draws them, when they no longer fit.
        if (isViewShown() && !viewCanDrawModel(ZtGlobalErrorState))
            hideViewWith(ZtGlobalErrorState);
        return;
    }
    boneDialog.setSides(boneSides);
    boneDialog.setRadius(ZagBoneRadius);
    ZwShowGlobalErrorState(boneDialog.dialog ? boneDialog.dialog : mainForm);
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
