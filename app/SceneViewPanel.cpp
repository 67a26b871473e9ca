/*
 * Poses a model in an OpenGL view from one frame of sysvar values. A mapping handed over sets the
 * size of that frame, the combo box chooses a sysvar, and the wheel writes its value into the
 * frame and asks for a redraw. Body maps and motion are members whose addresses the animated model
 * gets, so updates change them in place and then tell it. Selection runs both ways: selectBody
 * sets it from outside, while a selection made in the view refreshes the panel first and then goes
 * to the client callback.
 */
#include "app/SceneViewPanel.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaFrame.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"
#include "scene/ZagAnim.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwXpm.h"

#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// --- The aim buttons' pictures: a sight on the whole model (a square at
// its centre) and on the selected body (a yellow diamond, the colour of
// the selection's highlight); the insensitive ones in the shadow colour.
// The four share the sight's rows.

// clang-format off
#define VARKO_AIM_TOP \
    "               ..               ", \
    "               ..               ", \
    "               ..               ", \
    "               ..               ", \
    "             ......             ", \
    "          ............          ", \
    "         ..    ..    ..         ", \
    "        ..     ..     ..        ", \
    "       ..      ..      ..       ", \
    "      ..                ..      ", \
    "     ..                  ..     "
// The middle part has to stay at 10 rows of 32 characters, as the other one does, because both fit
// between the same top and bottom.
#define VARKO_AIM_ROOT_MIDDLE \
    "     .                    .     ", \
    "     .                    .     ", \
    "    ..       ......       ..    ", \
    "    ..       ......       ..    ", \
    ".........    ......    .........", \
    ".........    ......    .........", \
    "    ..       ......       ..    ", \
    "    ..       ......       ..    ", \
    "     .                    .     ", \
    "     .                    .     "
#define VARKO_AIM_SEL_MIDDLE \
    "     .         oo         .     ", \
    "     .        oooo        .     ", \
    "    ..       oooooo       ..    ", \
    "    ..      oooooooo      ..    ", \
    ".........  oooooooooo  .........", \
    ".........  oooooooooo  .........", \
    "    ..      oooooooo      ..    ", \
    "    ..       oooooo       ..    ", \
    "     .        oooo        .     ", \
    "     .         oo         .     "
#define VARKO_AIM_BOTTOM \
    "     ..                  ..     ", \
    "      ..                ..      ", \
    "       ..      ..      ..       ", \
    "        ..     ..     ..        ", \
    "         ..    ..    ..         ", \
    "          ............          ", \
    "             ......             ", \
    "               ..               ", \
    "               ..               ", \
    "               ..               ", \
    "               ..               "

// The first string gives width, height, number of colours and characters per pixel. The rows must
// add up to that height: 11 at the top, 10 in the middle and 11 at the bottom make 32.
const char* const aimRootXpm[] = {
    "32 32 2 1", "  c none", ". c foreground",
    VARKO_AIM_TOP, VARKO_AIM_ROOT_MIDDLE, VARKO_AIM_BOTTOM,
};
const char* const aimRootInsensitiveXpm[] = {
    "32 32 2 1", "  c none", ". c bottomShadowColor",
    VARKO_AIM_TOP, VARKO_AIM_ROOT_MIDDLE, VARKO_AIM_BOTTOM,
};
const char* const aimSelXpm[] = {
    "32 32 3 1", "  c none", ". c foreground", "o c #e0c000",
    VARKO_AIM_TOP, VARKO_AIM_SEL_MIDDLE, VARKO_AIM_BOTTOM,
};
// Both characters get the same colour here, but "o" still needs its own entry because the
// diamond's rows use it; the count stays at 3.
const char* const aimSelInsensitiveXpm[] = {
    "32 32 3 1", "  c none", ". c bottomShadowColor", "o c bottomShadowColor",
    VARKO_AIM_TOP, VARKO_AIM_SEL_MIDDLE, VARKO_AIM_BOTTOM,
};
#undef VARKO_AIM_TOP
#undef VARKO_AIM_ROOT_MIDDLE
#undef VARKO_AIM_SEL_MIDDLE
#undef VARKO_AIM_BOTTOM
// clang-format on

// Made for the first panel, kept for the process as the other pictures.
ZwButtonPixmaps& aimRootPixmaps() {
    // Initialised on the first call. The object is not deleted, so no static destructor runs for
    // it at exit.
    static auto* p =
        new ZwButtonPixmaps(aimRootXpm, "aimroot.xpm", aimRootInsensitiveXpm, "aimrooti.xpm");
    return *p;
}
ZwButtonPixmaps& aimSelPixmaps() {
    static auto* p =
        new ZwButtonPixmaps(aimSelXpm, "aimsel.xpm", aimSelInsensitiveXpm, "aimseli.xpm");
    return *p;
}

// A toggle drawn without indicator, set: it looks pressed while on.
Widget makeLookToggle(Widget parent, const char* name, const char* text, ZwArgList& args) {
    args.add(XmNlabelString, args.addXmString(text));
    args.add(XmNindicatorOn, False);
    // Has to agree with create, which turns skin and bones on in the view; the handlers read the
    // toggle's state only after a change.
    args.add(XmNset, True);
    args.add(XmNshadowThickness, 2);
    args.add(XmNmarginWidth, 5);
    return ZwCreateManagedFromArgList(XmCreateToggleButton, parent, name, args);
}

Widget makePictureButton(Widget parent, const char* name, ZwButtonPixmaps& pixmaps,
                         ZwArgList& args) {
    args.add(XmNshadowThickness, ZwShadowThickness());
    args.add(XmNhighlightThickness, ZwHighlightThickness());
    Widget button = ZwCreateManagedFromArgList(XmCreatePushButton, parent, name, args);
    pixmaps.apply(button);
    return button;
}

Dimension heightOf(Widget widget) {
    // XtVaGetValues writes through the address with the size of the resource, so the variable must
    // be a Dimension and not an int.
    Dimension height = 0;
    XtVaGetValues(widget, XmNheight, &height, nullptr);
    return height;
}

// The wheel: 10 columns, 2 decimal places (one step is 0.01).
ZuThumbWheelText::Settings wheelSettings() {
    ZuThumbWheelText::Settings settings;
    settings.columns = 10;
    settings.decimalPlaces = 2;
    settings.commitOnLosingFocus = true;
    return settings;
}

// Yellow: red and green 255, blue 0, packed with red in the lowest byte.
constexpr uint32_t kHighlightSpecular = 0x00ffff;

}  // namespace

// --- Life cycle

SceneViewPanel::SceneViewPanel()
    : wheel(wheelSettings()), nameLabel(&view.mainWindow(), &selectedName) {
    view.directCamera = true;
    view.floor.drawSurface = false;
    view.floor.drawGrid = false;
    // A static member: it applies to every ZagAnim in the process, not just to this panel's.
    ZagAnim::selectionStyle = 1;

    // The label was given the address of selectedName, so the methods below change that string and
    // pass no text to the label.
    nameLabel.xOffset = 10;
    nameLabel.yOffset = 10;
    nameLabel.horizontalAnchor = 0;
    nameLabel.verticalAnchor = 0;
    nameLabel.colour = 0xffffff;
    nameLabel.shadow = true;

    wheel.scale = 1.0f;
    wheel.shiftFactor = 10.0f;
    wheel.controlFactor = 1.0f;
    wheel.setRange(INT_MIN, INT_MAX, 0);
    wheel.valueChangedCallback = {wheelMoved, this};
    sysVarCombo.valueCallback = sysVarChosen;
    sysVarCombo.valueData = this;

    // The animated model is given the addresses of bodyMaps and motion, so both have to outlive
    // it. It starts without a model; setModel supplies one later.
    anim = new ZagAnim(nullptr, &bodyMaps, &motion, 0);
    view.addChild(anim);
}

SceneViewPanel::~SceneViewPanel() {
    // Nothing of the view may call back into a panel that is going.
    view.selectionChanged.clear();
    view.removeOverlayDrawable(&nameLabel);
    wheel.valueChangedCallback = {};
    sysVarCombo.valueCallback = nullptr;

    // The highlight material goes while the animated model is still in the
    // scene (its model's bodies may hold it as their override); the
    // animated model then leaves the scene and its selection.
    view.deleteMaterial(highlight);
    highlight = nullptr;
    // The panel made the animated model with new and deletes it itself, after the view has let go
    // of it.
    view.removeAnimation(anim);
    delete anim;
    anim = nullptr;
}

// --- Building

void SceneViewPanel::create(Widget parent, const char* name) {
    ZwArgList formArgs;
    formArgs.attachForm("LRTB");
    // Calls watchForm directly instead of createForm: this form is attached at the bottom as well,
    // so it fills the area's height, and its mappedWhenManaged is left alone.
    watchForm(ZwCreateFromArgList(XmCreateForm, parent, name, formArgs));

    // The order of creation follows the attachments, since a widget can be attached only to a
    // sibling that exists: skin before bones, the root button before the selection button, the
    // wheel before the combo box, and all of these before the view between them.
    ZwArgList skinArgs;
    skinArgs.attachForm("TL");
    skinToggle = makeLookToggle(form, "skinToggle", "Skin", skinArgs);
    addValueChangedCallback(skinToggle, &SceneViewPanel::skinToggled);
    ZwArgList boneArgs;
    boneArgs.attachForm("T");
    boneArgs.attachWidget("L", skinToggle);
    boneToggle = makeLookToggle(form, "boneToggle", "Bones", boneArgs);
    addValueChangedCallback(boneToggle, &SceneViewPanel::bonesToggled);

    ZwArgList rootArgs;
    rootArgs.attachForm("TR");
    aimAtRootButton = makePictureButton(form, "aimAtRootButton", aimRootPixmaps(), rootArgs);
    addActivateCallback(aimAtRootButton, &SceneViewPanel::aimAtRoot);
    ZwArgList selArgs;
    selArgs.attachForm("T");
    selArgs.attachWidget("R", aimAtRootButton);
    aimAtSelButton = makePictureButton(form, "aimAtSelButton", aimSelPixmaps(), selArgs);
    XtSetSensitive(aimAtSelButton, False);
    addActivateCallback(aimAtSelButton, &SceneViewPanel::aimAtSelection);

    ZwArgList resetArgs;
    resetArgs.attachForm("LB");
    resetArgs.add(XmNlabelString, resetArgs.addXmString("Reset Motion"));
    resetArgs.add(XmNshadowThickness, ZwShadowThickness());
    resetArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    resetMotionButton =
        ZwCreateManagedFromArgList(XmCreatePushButton, form, "resetMotionBtn", resetArgs);
    addActivateCallback(resetMotionButton, &SceneViewPanel::resetMotionPressed);

    ZwArgList wheelArgs;
    wheelArgs.attachForm("RB");
    wheel.create(form, "ThumbWheel", wheelArgs);
    wheel.manage();

    sysVarCombo.setLabel("System Variables:", 3);
    sysVarCombo.setColumns(4);
    ZwArgList comboArgs;
    comboArgs.attachForm("R");
    comboArgs.attachWidget("B", wheel.form);
    sysVarCombo.create(form, "SysVars", comboArgs);
    sysVarCombo.manage();

    view.setSkinShown(true, true);
    view.setBonesShown(true, true);
    view.selectionChanged.set(viewSelected, this);

    // Below the taller of the top rows, above the combo box.
    Widget top = heightOf(skinToggle) > heightOf(aimAtRootButton) ? skinToggle : aimAtRootButton;
    ZwArgList viewArgs;
    viewArgs.attachForm("LR");
    viewArgs.attachWidget("T", top);
    viewArgs.attachWidget("B", sysVarCombo.widget());
    // A screen without an OpenGL visual (an X server without GLX) has no
    // drawing area for the view: the reason is kept for View > 3D to say,
    // instead of waiting on the global state for whatever reports next.
    ZtErrorMark mark;
    viewRefusal.clear();
    if (!view.create(form, "SceneManip", viewArgs, nullptr, true)) {
        // The walk starts at the newest message and stops at the first one not newer than the
        // mark. With the mark at 7 and messages 9, 8 and 7, the vector gets 9 and 8; the reverse
        // loop then pushes 8 before 9, which restores the order in which they arose.
        std::vector<ZtErrorMessage*> added;  // newest first
        for (ZtErrorMessage* m = ZtGlobalErrorState.message(); m && m->serial() > mark.serial();
             m = m->next())
            added.push_back(m);
        for (auto m = added.rbegin(); m != added.rend(); ++m) {
            if ((*m)->isWarning())
                viewRefusal.pushWarning((*m)->text());
            else
                viewRefusal.pushError((*m)->text());
        }
        // A refusal that brought only warnings, or no message at all, still gets an error to show.
        if (!viewRefusal.isError())
            viewRefusal.error("The 3-D view has no OpenGL drawing area.");
        // Comes after the loops because the vector holds pointers to the very messages removed
        // here.
        ZtGlobalErrorState.removeNewer(mark.serial());
    }
    // Reached after a refusal too: it is only recorded in viewRefusal, and the rest of the panel
    // is still completed.
    view.manage();
    view.addOverlayDrawable(&nameLabel);
    nameLabel.sizeIndex = 1;

    // Managed last, so that the form lays out its children once instead of again for each one
    // added.
    XtManageChild(form);
}

namespace {

XtWidgetGeometry preferredGeometry(Widget widget) {
    XtWidgetGeometry preferred{};
    // Passing null proposes no size and just asks for the preferred one. Xt fills in the widget's
    // current geometry for fields the widget does not answer.
    XtQueryGeometry(widget, nullptr, &preferred);
    return preferred;
}

constexpr int kMinDrawingHeight = 120;  // the view's drawing area at the least
constexpr int kRowGap = 10;             // between the controls of a row

}  // namespace

// Needs the widgets that create makes. The width is that of the widest row; the height adds the
// tallest control of the top row, the combo box, the taller control of the bottom row and the
// least drawing height.
void SceneViewPanel::minimumSize(Dimension* width, Dimension* height) const {
    const XtWidgetGeometry skin = preferredGeometry(skinToggle);
    const XtWidgetGeometry bones = preferredGeometry(boneToggle);
    const XtWidgetGeometry sel = preferredGeometry(aimAtSelButton);
    const XtWidgetGeometry root = preferredGeometry(aimAtRootButton);
    const XtWidgetGeometry combo = preferredGeometry(sysVarCombo.widget());
    const XtWidgetGeometry reset = preferredGeometry(resetMotionButton);
    const XtWidgetGeometry wheelForm = preferredGeometry(wheel.form);
    // The operands are promoted to int, so the sums do not wrap at the range of Dimension. For
    // example, widths of 50, 60, 38 and 38 give 186 + 10 = 196 for the top row.
    const int top = skin.width + bones.width + sel.width + root.width + kRowGap;
    const int bottom = reset.width + wheelForm.width + kRowGap;
    *width = static_cast<Dimension>(std::max({top, bottom, static_cast<int>(combo.width)}));
    *height =
        static_cast<Dimension>(std::max({skin.height, root.height, sel.height}) + combo.height +
                               std::max(reset.height, wheelForm.height) + kMinDrawingHeight);
}

// --- What the main window hands over

void SceneViewPanel::setMapping(const ZaMapping& mapping) {
    // Copies and counts in a separate object, so the panel's own maps and counts change only in
    // takeMapping, by swapping.
    NextMapping next;
    next.bodyMaps = mapping;
    next.count();
    takeMapping(next);
}

void SceneViewPanel::takeMapping(NextMapping& next) {
    // After the swaps the old maps and counts are in next and belong to the caller. The bodyMaps
    // member keeps its address but now holds other maps, which is why the animated model is given
    // it again below.
    bodyMaps.swap(next.bodyMaps);
    // Set after the swap, so that lock settings which came with the new mapping do not stay in
    // force.
    bodyMaps.sysVarLocks.enabled = true;
    bodyMaps.sysVarLocks.lockedIds.clear();
    sysVarUses.swap(next.uses);
    anim->setBodyMaps(&bodyMaps);
    takeSysVarCount();
    // The values of sysvars the mapping no longer has went with them: the
    // wheel shows what now poses the model, the frame left at its size.
    const int id = chosenSysVarId();
    const ZaFrame* f = frame();
    // Ids count from 1. With 12 values and a chosen id of 20 the wheel shows 0; refreshWheel would
    // grow the frame to 20 values instead.
    wheel.setValueFloat(f && id >= 1 && id <= f->numValues() ? f->value(id) : 0.0f);
}

// Keeps the use counts up to date by difference: a map's uses are taken off before it changes or
// goes, and the new ones are added afterwards. Removals come first, so a body named in both lists
// loses its old map and gets a new one.
void SceneViewPanel::updateBodyMaps(const std::vector<ZaExtBodyMap>& changed,
                                    const ZtDArray<int>& removed) {
    bool added = false;
    // Each held map's uses counted off once (an id may be named twice),
    // then all of them go in one walk over the document.
    std::vector<int> ids(removed.items, removed.items + removed.count);
    // Sorting brings equal ids together so that unique can drop the repeats. From 9, 4, 4 remain 4
    // and 9; if only body 4 has a map, held contains just 4.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ZtDArray<int> held;
    for (int id : ids)
        if (const ZaUnlockedBodyMap* map = bodyMaps.bodyMap(id)) {
            sysVarUses.remove(*map);
            held.append(id);
        }
    const bool gone = held.count > 0;
    bodyMaps.removeBodyMaps(held);
    for (const ZaExtBodyMap& map : changed) {
        // This held is a pointer to one map and hides the array of the same name above.
        if (ZaUnlockedBodyMap* held = bodyMaps.bodyMap(map.bodyId)) {
            // In place: the animated model's table keeps pointing at it.
            sysVarUses.remove(*held);
            *held = map;
            for (int axis = 0; axis < 3; ++axis)  // assignment keeps the old ones
                held->scaleSysVarIds[axis] = map.scaleSysVarIds[axis];
            // Counted once the scale ids are in place, so that a later removal takes off the same
            // uses that were added here.
            sysVarUses.add(*held);
        } else if (bodyMaps.addBodyMapCopy(map)) {
            sysVarUses.add(map);
            added = true;
        }
    }
    // The count is the highest id in use, not the number of ids: uses of 1, 2 and 7 give 7, and
    // once 7 is gone it is 2.
    bodyMaps.numSysVars = sysVarUses.highest();
    // Maps changed in place are still the same objects; only an added or removed map calls for
    // handing over the mapping again.
    if (added || gone)
        anim->setBodyMaps(&bodyMaps);
    takeSysVarCount();
}

void SceneViewPanel::takeSysVarCount() {
    // Reads bodyMaps.numSysVars, so callers update that first. An existing frame is resized; if
    // the motion is still empty, its first frame is inserted and the frame index rebuilt to
    // include it.
    if (ZaFrame* f = frame()) {
        f->setNumValues(bodyMaps.numSysVars);
    } else {
        motion.insertFrame(ZaFrame(1, bodyMaps.numSysVars));
        anim->rebuildFrameIndex();
    }
    view.goToFirstFrame();
}

void SceneViewPanel::setModel(ZagModel* model) {
    // Runs while the old model is still set, so that its selection and body axes are cleared
    // before the model is exchanged.
    clear();
    anim->setModel(model);
    refreshAimButton();
    // Names belong to the bodies of the model that goes.
    selectedName = ZtStr();
    resetHighlight();
    view.setAxesSizePercent(static_cast<float>(axesSizePercent));
}

void SceneViewPanel::showSysVars(const ZtDArray<int>& ids, int selectId) {
    sysVarCombo.deleteAllItems();
    // Large enough for any 32-bit int: at most 11 characters with the sign, and the terminating
    // null.
    char text[16];
    for (int i = 0; i < ids.count; ++i) {
        snprintf(text, sizeof text, "%d", ids.items[i]);
        // The item's data pointer holds the id itself and points at nothing: id 12 is stored as
        // the pointer value 12, and chosenSysVarId casts it back.
        sysVarCombo.appendItem(text, reinterpret_cast<void*>(static_cast<intptr_t>(ids.items[i])));
    }
    // A selectId of 0 means that no entry is to be chosen. The wheel is refreshed in either case.
    if (selectId != 0)
        sysVarCombo.selectData(reinterpret_cast<void*>(static_cast<intptr_t>(selectId)), false);
    refreshWheel();
}

void SceneViewPanel::selectBody(int bodyId) {
    // This also empties the combo box, so showSysVars has to be called after selectBody, not
    // before. An unknown body id leaves nothing selected.
    clear();
    ZagModel* model = anim->model();
    if (!model || !model->body(bodyId))
        return;
    anim->setBodyAxesShown(bodyId, true);
    view.selectBody(anim, bodyId, 0);
    refreshAimButton();
    setSelectionNameFromScene();
    view.requestRedraw();
}

void SceneViewPanel::clear() {
    sysVarCombo.deleteAllItems();
    view.setAllBodyAxesShown(false);
    view.clearSelection();
    selectedName = ZtStr();
    // Asks the view whether it has a selection, so it must follow clearSelection.
    refreshAimButton();
    if (active)
        view.requestRedraw();
}

void SceneViewPanel::redraw() {
    if (active)
        view.requestRedraw();
}

void SceneViewPanel::resetHighlight() {
    // Every body override, animation field and current-material pointer to
    // the old material goes before the material does.
    view.deleteMaterial(highlight);
    highlight = new ZagMaterial;
    float red = 0, green = 0, blue = 0;
    ZtUnpackColor(&red, &green, &blue, static_cast<int>(kHighlightSpecular));
    ZaMatSpecularAttr* specular = highlight->addSpecularAttr();
    specular->red = red;
    specular->green = green;
    specular->blue = blue;
    ZaMatDiffuseAttr* diffuse = highlight->addDiffuseAttr();
    diffuse->red = diffuse->green = diffuse->blue = 0.5f;
    highlight->addAmbientAttr();  // black
    highlight->addShininessAttr()->value = 0.5f;
    // This pointer is static and so shared by all animated models: if there are several panels,
    // the last one to come here sets the material for all of them.
    ZagAnim::currentSelectionMaterial = highlight;
    view.updateGLResources();
}

void SceneViewPanel::setAxesSizePercent(int percent) {
    // Kept as well as passed on, because setModel applies it to the view again for each new model.
    axesSizePercent = percent;
    view.setAxesSizePercent(static_cast<float>(percent));
}

// --- The sysvar wheel

ZaFrame* SceneViewPanel::frame() const {
    // Null while the motion has no frame; callers have to test for it.
    return motion.numFrames() > 0 ? motion.frameAt(0) : nullptr;
}

int SceneViewPanel::chosenSysVarId() const {
    // Positions count from 1; anything lower means that nothing is chosen, and is reported as id
    // 0.
    const int position = sysVarCombo.rememberedPosition();
    if (position < 1)
        return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(sysVarCombo.dataAt(position)));
}

// Returns the chosen id once the frame has a value for it, or 0. A frame of 12 values with id 20
// chosen grows to 20, so callers may use a nonzero result without testing the frame or the range
// again. The upper limit bounds that growth. The mapping's count stays as it is, and
// takeSysVarCount sets the frame back to it.
int SceneViewPanel::reachableSysVarId() {
    const int id = chosenSysVarId();
    ZaFrame* f = frame();
    if (!f || id < 1 || id > ZaMaxSysVarId)
        return 0;
    if (f->numValues() < id)
        f->setNumValues(id);
    return id;
}

void SceneViewPanel::refreshWheel() {
    const int id = reachableSysVarId();
    wheel.setValueFloat(id ? frame()->value(id) : 0.0f);
}

void SceneViewPanel::wheelChanged() {
    const int id = reachableSysVarId();
    if (!id)
        return;
    // Write the value first, then rebuild the index and redraw, so that the view draws the new
    // pose.
    frame()->setValue(id, wheel.valueFloat());
    anim->rebuildFrameIndex();
    view.requestRedraw();
}

void SceneViewPanel::resetMotion() {
    motion.clear();
    // The new frame has the mapping's own count, without values that reachableSysVarId had added;
    // the next choice or wheel move adds them again if needed.
    motion.insertFrame(ZaFrame(1, bodyMaps.numSysVars));
    anim->rebuildFrameIndex();
    view.goToFirstFrame();
    wheel.setValueFloat(0.0f);
    view.requestRedraw();
}

// --- Handlers

void SceneViewPanel::skinToggled() {
    // Motif calls value-changed callbacks after the toggle has switched, so this reads the new
    // state.
    view.setSkinShown(XmToggleButtonGetState(skinToggle), true);
    view.requestRedraw();
}

void SceneViewPanel::bonesToggled() {
    view.setBonesShown(XmToggleButtonGetState(boneToggle), true);
    view.requestRedraw();
}

void SceneViewPanel::aimAtRoot() {
    view.setPivotToAnimation(anim, false);
    view.centerPivot();
    view.requestRedraw();
}

void SceneViewPanel::aimAtSelection() {
    bool found = false;
    // The call reports through found whether there was a body to aim at. If not, the view is
    // neither centred nor redrawn.
    view.setPivotToBody(anim, anim->activeSelectedBody(), found);
    if (!found)
        return;
    view.centerPivot();
    view.requestRedraw();
}

void SceneViewPanel::setSelectionNameFromScene() {
    ZagBody* body = view.hasSelection() ? view.selectedBody() : nullptr;
    // Without a selected body the name becomes an empty string, so that no old name is left on the
    // label.
    selectedName = body ? body->name() : ZtStr();
}

void SceneViewPanel::viewSelectionChanged() {
    // The button and the name are brought up to date before the client is called, so it finds the
    // panel consistent.
    refreshAimButton();
    setSelectionNameFromScene();
    if (selectionChanged.function)
        selectionChanged.function(this, selectionChanged.data);
}

// Called by Panel when the form is destroyed. The panel may live on after that, and clear or
// setModel would otherwise reach a dead button through refreshAimButton.
void SceneViewPanel::forgetWidgets() {
    boneToggle = skinToggle = aimAtRootButton = aimAtSelButton = resetMotionButton = nullptr;
}

void SceneViewPanel::refreshAimButton() {
    // The button is null before create and after the form is gone, and this may be called in both
    // states.
    if (aimAtSelButton)
        XtSetSensitive(aimAtSelButton, view.hasSelection() ? True : False);
}

// The void pointer must be exactly the SceneViewPanel pointer given at registration; a pointer to
// the base class passed there would make this cast invalid.
void SceneViewPanel::viewSelected(ZagSceneManip*, void* panel) {
    static_cast<SceneViewPanel*>(panel)->viewSelectionChanged();
}

void SceneViewPanel::wheelMoved(ZuThumbWheelText*, void* panel) {
    static_cast<SceneViewPanel*>(panel)->wheelChanged();
}

// A new choice leaves the stored values alone: the wheel just takes over the value of that sysvar.
void SceneViewPanel::sysVarChosen(ZwComboBox2*, void* panel) {
    static_cast<SceneViewPanel*>(panel)->refreshWheel();
}
