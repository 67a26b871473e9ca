// The File menu: New DOF, Open DOF, Save DOF As, Open Model and Exit.
#include "app/MotifMainWindow.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtDirLayout.h"
#include "base/ZtFiles.h"
#include "base/ZtMemoryRefusal.h"
#include "base/ZtSafeFileWriter.h"
#include "drawing/ZagBone.h"
#include "drawing/ZagBoneReshape.h"
#include "drawing/ZagModel.h"
#include "model/ZaBodyObj.h"
#include "widgets/ZwExceptionDialog.h"
#include "widgets/ZwMessageBox.h"

#include <iostream>
#include <memory>
#include <vector>

namespace {

// A refused file shows what is wrong first. Its messages run from the
// outermost context, which names the file ("Unable to read file '...'."),
// down to the first cause, which says what is wrong, with the sections,
// records or lines around it in between; the exception dialog shows only
// the newest in full and the older ones behind "Show Details". The errors
// become one message that starts at the first cause and ends with the
// file; warnings stay behind the details.
void leadWithTheCause(ZtErrorState& state) {
    const ZtErrorMessage* newest = state.message();
    if (!newest || !newest->isError() || !newest->hasNext())
        return;
    std::vector<const ZtErrorMessage*> chain;  // newest first
    for (const ZtErrorMessage* m = newest; m; m = m->next())
        chain.push_back(m);
    ZtErrorState led;
    ZtStr text;
    for (auto m = chain.rbegin(); m != chain.rend(); ++m) {
        if ((*m)->isWarning()) {
            led.pushWarning((*m)->text());
            continue;
        }
        if (!text.isNull())
            text += "\n";
        text += (*m)->text();
    }
    led.pushError(text);
    state = led;
}

}  // namespace

// What a save takes beside the document it writes: the stream's buffers
// and a compressing encoder's state (zlib's, about 300 KB), with room.
constexpr uint64_t kSaveBufferBytes = uint64_t(1) << 20;

// A question whose Yes throws unsaved edits away (New DOF, Open DOF, Exit
// and the window manager's close) has No as its default button: Return
// pressed by reflex keeps the work.

// --- New DOF

void MotifMainWindow::newDof() {
    if (isTreeEmpty())
        return;
    if (ZwAskYesNoDefaultNo(mainForm, "Clear existing DOF data?") != 1)
        return;
    if (!setMapping(ZaMapping(), ZtStr()))
        showErrors();
}

// --- Open DOF and Save DOF As share one file dialog

void MotifMainWindow::prepareDofDialog(const char* name, const char* pattern) {
    if (dofDialog.isCreated())
        return;
    if (!dofPath.isNull())
        dofDialog.setSelection(dofPath);
    else
        dofDialog.setDirectory(ZtDofDir().chars(), false);
    dofDialog.hookData = this;
    if (pattern)
        dofDialog.setFilter(pattern);
    dofDialog.create(mainForm, name);
}

void MotifMainWindow::openDof() {
    if (!isTreeUnchanged() &&
        ZwAskYesNoDefaultNo(mainForm, "DOF data has changed.  Open file anyway?") != 1)
        return;
    prepareDofDialog("openFileDialog", "*.dof");
    dofDialog.okHook = openDofChosen;
    dofDialog.show();
}

void MotifMainWindow::openDofChosen(ZwFSDialog* dialog, void* window) {
    auto* w = static_cast<MotifMainWindow*>(window);
    w->openDofFile(dialog->selection(), ZtGlobalErrorState);
    leadWithTheCause(ZtGlobalErrorState);
    if (ZwShowErrorState(ZtGlobalErrorState, dialog->widget()) != 1)
        dialog->hide();
}

void MotifMainWindow::saveDofAs() {
    prepareDofDialog("saveFileDialog", nullptr);
    dofDialog.okHook = saveChosen;
    dofDialog.show();
}

// What the tree does not show is kept from the stored document: its
// blend-effect maps, material texture index maps and include records go
// into the saved file. The count is the one a reader recounts (the
// sliders' sysvars included), so the file reads back without a warning.
void MotifMainWindow::saveChosen(ZwFSDialog* dialog, void* window) {
    auto* w = static_cast<MotifMainWindow*>(window);
    const ZtStr path = dialog->selection();
    // What the writer would refuse (a directory, a file without write
    // permission, a named pipe or a device, a directory that takes no new
    // file) is refused before a question whose Yes could not help.
    if (!ZtCheckReplaceable(path.chars())) {
        leadWithTheCause(ZtGlobalErrorState);
        ZwShowGlobalErrorState(dialog->widget());
        return;
    }
    // What the path names as the question is asked is what Yes replaces:
    // a file put in its place meanwhile (a link to another file, another
    // file renamed over it) is refused by the writer, not written.
    const ZtPathIdentity asked = ZtPathIdentity::of(path.chars());
    if (ZtFileExists(path.chars()) && ZwAskYesNo(dialog->widget(), "File exists, overwrite?") != 1)
        return;
    // The document is made and written as refusable work: memory that runs
    // out leaves the file as it was (the writer's temporary goes with the
    // refusal) and the edits where they are.
    ZaMapping mapping;
    const ZaMapping& stored = w->savedMapping;
    ZtRunRefusingMemory(
        "File > Save DOF As...", w->memoryForDocument() + kSaveBufferBytes, ZtGlobalErrorState,
        [&] {
            mapping = w->currentMapping();
            mapping.blendEffectMaps = stored.blendEffectMaps;
            for (const ZaMaterialTextureIndexMap& m : stored.materialTextureIndexMaps.items())
                mapping.materialTextureIndexMaps.append(m);
            for (const ZaMappingInclude* include : stored.includes.items())
                mapping.addInclude(include->fileName, include->bodyIdOffset,
                                   include->sysVarIdOffset);
            mapping.recountSysVars();
            mapping.write(path.chars(), &asked);
        });
    leadWithTheCause(ZtGlobalErrorState);
    if (ZwShowGlobalErrorState(dialog->widget()) == 1)
        return;
    dialog->hide();
    w->takeSavedMapping(mapping, path);
}

// --- Open Model

void MotifMainWindow::openModelCommand() {
    if (!modelDialog.isCreated()) {
        if (!modelPath.isNull())
            modelDialog.setSelection(modelPath);
        else
            modelDialog.setDirectory(ZtModelDir().chars(), false);
        modelDialog.hookData = this;
        modelDialog.create(mainForm, "openModelDialog");
    }
    modelDialog.okHook = openModelChosen;
    modelDialog.show();
}

void MotifMainWindow::openModelChosen(ZwFSDialog* dialog, void* window) {
    static_cast<MotifMainWindow*>(window)->openModel(dialog->selection(), ZtGlobalErrorState);
}

// The model file is read once: the body list comes from the loaded model.
bool MotifMainWindow::openModel(const ZtStr& path, ZtErrorState& state) {
    auto report = [&] {
        if (modelDialog.isCreated()) {
            leadWithTheCause(state);
            return ZwShowErrorState(state, modelDialog.widget()) == 1;
        }
        return state.reportTo(std::cerr);
    };
    auto loaded = std::make_unique<ZagModel>();
    loaded->load(path.chars());
    if (report())
        return false;
    // What shows the model is made aside first: its bodies' copies, the
    // tree's items for them and the document, the view's document, the
    // bones as the bone options say. It must fit the memory left; a model
    // that does not goes, and the model, document and tree that were open
    // stay. What the 3-D view takes to draw it is checked once the old
    // model is gone.
    ZaBodyHierarchy bodies, treeBodies;
    DofList::Items items;
    const bool viewShown = isViewShown();
    bool fits = true;
    const ZtStr showing = ZtStr("showing \"") + path + "\"";
    const bool shown =
        ZtRunRefusingMemory(
            showing.chars(), state,
            [&] {
                loaded->exportHierarchy(bodies);
                const ZaMapping doc = currentMapping();
                fits = ZtCheckMemoryToShow(path.chars(),
                                           DofList::memoryToShow(doc, bodies.bodies.count), state);
                if (!fits)
                    return;
                treeBodies.assign(bodies.bodies);
                ZagBoneReshape(*loaded).apply(boneSides, ZagBoneRadius);
                makeTree(doc, treeBodies, viewShown, items);
            },
            [&] { dropViewNext(); }) &&
        fits;
    if (!shown) {
        dropViewNext();
        loaded.reset();
        ZtGiveBackFreedMemory();
        report();
        return false;
    }
    // A refused file leaves the view as it was: its selection and axes go
    // only with the model they belong to.
    viewClear();
    modelBodies.swap(bodies);
    modelPath = absolutePath(path);
    tree.modelBodies.swap(treeBodies);
    delete model;
    model = loaded.release();
    viewSetModel(model);
    takeTree(items, viewShown);
    // What the old model held goes back to the system: kept by the
    // allocator, it would count as taken when the next file is checked
    // against the memory available.
    bodies.clear();
    treeBodies.clear();
    ZtGiveBackFreedMemory();
    hidePanels();

    bodyPanel.setDescendantsAllowed(modelHasBodies());
    updateViewToggle();
    modelDialog.hide();
    // The view shown draws the new model at its next frame: it goes first
    // when that does not fit.
    if (viewShown && !viewCanDrawModel(state))
        hideViewWith(state);
    return true;
}

// --- Exit

void MotifMainWindow::exitCommand() {
    if (!isTreeUnchanged() &&
        ZwAskYesNoDefaultNo(mainForm, "DOF data has changed.  Exit anyway?") != 1)
        return;
    exit();
}

void MotifMainWindow::exit() {
    if (exitCallback)
        exitCallback(this);
}
