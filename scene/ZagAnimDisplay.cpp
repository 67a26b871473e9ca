// How an animated model looks: the display switches (over the tree when
// asked), per-body overrides, the selection marks with their serials, the
// shadow filter, the override material's tint of the palette, and the
// alpha applied to every material the animation draws with.
#include "scene/ZagAnim.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"
#include "model/ZaMaterial.h"

namespace {

// Taken by each selection; a selected body's serial is never 0.
int64_t selectionCounter = 1;

}  // namespace

// --- Recursive switches

#define ZAG_RECURSIVE_SWITCH(Name, Type, Field)      \
    void ZagAnim::Name(Type value, bool recursive) { \
        Field = value;                               \
        if (recursive)                               \
            for (ZagAnim * child : children)         \
                child->Name(value, true);            \
    }

// Each of these writes the field here and, when recursive, on the whole subtree. Nothing is
// refreshed, because the fields are read when drawing. For wireframe and the display mode, a body
// entry with its own override still wins in drawBody.
ZAG_RECURSIVE_SWITCH(setSkinShown, bool, skinShown)
ZAG_RECURSIVE_SWITCH(setBonesShown, bool, bonesShown)
ZAG_RECURSIVE_SWITCH(setWireframe, bool, display.wireframe)
ZAG_RECURSIVE_SWITCH(setRecomputeNormals, bool, display.recomputeNormals)
ZAG_RECURSIVE_SWITCH(setBackFaceCulling, bool, display.backFaceCulling)
ZAG_RECURSIVE_SWITCH(setBonesInAttachmentPass, bool, display.bonesInAttachmentPass)
ZAG_RECURSIVE_SWITCH(setOverlayPass, bool, overlayPass)
ZAG_RECURSIVE_SWITCH(setDisplayMode, int, display.displayMode)
ZAG_RECURSIVE_SWITCH(setTwoSidedLighting, bool, twoSidedLighting)
ZAG_RECURSIVE_SWITCH(setFlatShading, int, flatShading)
#undef ZAG_RECURSIVE_SWITCH

void ZagAnim::setVertexEffects(bool on, bool recursive) {
    // Switching off also resets the effect vertices of the model's bodies, because drawBody only
    // marks such a body's effects as done and restores nothing itself. Switching on moves no
    // vertices here.
    display.vertexEffects = on;
    if (!on && model_)
        for (int i = 0; i < model_->bodies.count; ++i)
            if (ZagBody* body = model_->bodies.items[i])
                body->resetAllEffectVertices();
    if (recursive)
        for (ZagAnim* child : children)
            child->setVertexEffects(on, true);
}

// There is no recursive flag: the value always reaches the whole subtree. drawBodies passes it on
// as context.axesOnHighlighted.
void ZagAnim::setHighlightedAxesShown(bool on) {
    highlightedAxesShown = on;
    for (ZagAnim* child : children)
        child->setHighlightedAxesShown(on);
}

void ZagAnim::setAxesSizePercent(float percent) {
    axesSizePercent = percent;
    for (ZagAnim* child : children)
        child->setAxesSizePercent(percent);
}

void ZagAnim::setAllBodyAxesShown(bool on) {
    // Only entries that exist now are changed, so an entry added later keeps whatever value it
    // starts with.
    for (int i = 0; i < bodyData.count; ++i)
        bodyData.items[i].axesShown = on;
    for (ZagAnim* child : children)
        child->setAllBodyAxesShown(on);
}

// --- Display settings records

void ZagAnim::setDisplaySettings(const ZagDisplaySettings& s, bool recursive) {
    // The whole record is copied, including the colour and the material pointer. The palette tint
    // stays as it was; setOverrideMaterial is what recomputes it.
    display = s;
    if (recursive)
        for (ZagAnim* child : children)
            child->setDisplaySettings(s, true);
}

// Stores the record on one body and, when recursive, on the bodies below it. A body without an
// entry ends the walk, so the bodies below it are not reached either.
void ZagAnim::setBodyDisplaySettings(int bodyId, const ZagDisplaySettings& s, bool recursive) {
    ZagAnimBodyData_t* entry = bodyEntry(bodyId);
    if (!entry)
        return;
    entry->display = s;
    // A null body stands for three cases at once: not recursive, no model, or an id the model does
    // not know.
    ZagBody* body = recursive && model_ ? model_->body(bodyId) : nullptr;
    if (!body)
        return;
    for (int i = 0; i < body->children.count; ++i)
        if (body->children.items[i])
            setBodyDisplaySettings(body->children.items[i]->id(), s, true);
}

// The stored mode and flag values stay in the record. Dropping the two Set marks is enough, since
// drawBody and castsShadow ignore those values without them and fall back to the animation's own
// settings.
void ZagAnim::clearBodyOverrides(bool recursive) {
    for (int i = 0; i < bodyData.count; ++i) {
        ZagDisplaySettings& d = bodyData.items[i].display;
        d.displayModeSet = false;
        d.flagsSet = false;
        d.colour.reset();
    }
    if (recursive)
        for (ZagAnim* child : children)
            child->clearBodyOverrides(true);
}

// --- Per-body marks (an id without an entry changes nothing and answers
// false)

void ZagAnim::highlightedBodyIds(ZtList<int>& out) const {
    // The ids are appended in entry order and the list is not emptied first, so a caller can
    // gather the ids of several animations in one list.
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].highlighted)
            out.append(bodyData.items[i].bodyId);
}

void ZagAnim::setBodyAxesShown(int bodyId, bool on) {
    if (ZagAnimBodyData_t* entry = bodyEntry(bodyId))
        entry->axesShown = on;
}

bool ZagAnim::isBodyAxesShown(const ZagBody* body) const {
    const ZagAnimBodyData_t* entry = body ? bodyEntry(body->id()) : nullptr;
    return entry && entry->axesShown;
}

int ZagAnim::bodyAxesShownCount() const {
    int n = 0;
    for (int i = 0; i < bodyData.count; ++i)
        n += bodyData.items[i].axesShown;
    return n;
}

void ZagAnim::setEntrySelected(ZagAnimBodyData_t& entry, bool on) {
    entry.selected = on;
    // The counter is shared by all animations, so serials can be compared between them. The first
    // selection gets 1 and the next 2; selecting a body again gives it a new, higher serial and so
    // makes it the latest.
    entry.selectionSerial = on ? selectionCounter++ : 0;
}

void ZagAnim::selectBody(int bodyId) {
    if (ZagAnimBodyData_t* entry = bodyEntry(bodyId))
        setEntrySelected(*entry, true);
}

void ZagAnim::deselectBody(int bodyId) {
    if (ZagAnimBodyData_t* entry = bodyEntry(bodyId))
        setEntrySelected(*entry, false);
}

bool ZagAnim::isBodySelected(int bodyId) const {
    const ZagAnimBodyData_t* entry = bodyEntry(bodyId);
    return entry && entry->selected;
}

void ZagAnim::makeBodyCurrent(int bodyId) {
    // Clearing first keeps at most one body current. An id without an entry therefore leaves no
    // body current, rather than keeping the old one.
    clearCurrentBody();
    if (ZagAnimBodyData_t* entry = bodyEntry(bodyId))
        entry->current = true;
}

void ZagAnim::clearCurrentBody() {
    for (int i = 0; i < bodyData.count; ++i)
        bodyData.items[i].current = false;
}

bool ZagAnim::isBodyCurrent(int bodyId) const {
    const ZagAnimBodyData_t* entry = bodyEntry(bodyId);
    return entry && entry->current;
}

bool ZagAnim::anyBodySelected() const { return selectedBodyCount() > 0; }

int ZagAnim::selectedBodyCount() const {
    int n = 0;
    for (int i = 0; i < bodyData.count; ++i)
        n += bodyData.items[i].selected;
    return n;
}

// Finds the selected body with the highest serial: with serials 4, 9 and 7 it answers the second.
// With nothing selected the results are null and 0. Without a model the serial is still reported,
// but the body is null.
void ZagAnim::latestSelectedBody(ZagBody*& body, int64_t& serial) const {
    body = nullptr;
    serial = 0;
    for (int i = 0; i < bodyData.count; ++i) {
        const ZagAnimBodyData_t& entry = bodyData.items[i];
        if (entry.selected && entry.selectionSerial > serial) {
            serial = entry.selectionSerial;
            body = model_ ? model_->body(entry.bodyId) : nullptr;
        }
    }
}

ZagBody* ZagAnim::activeSelectedBody() const {
    if (!model_)
        return nullptr;
    // Current and selected are independent marks, and both are needed here: a current body that is
    // not selected is passed over.
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].selected && bodyData.items[i].current)
            return model_->body(bodyData.items[i].bodyId);
    return nullptr;
}

// An occluder or a highlighted body casts no shadow, whatever the settings say. Otherwise the
// entry's flags decide if they are set, else the animation's. In both cases wireframe rules a
// shadow out, so castsShadow true with wireframe true gives false.
bool ZagAnim::castsShadow(int bodyId) const {
    const ZagAnimBodyData_t* entry = bodyEntry(bodyId);
    if (occluderOnly || (entry && entry->highlighted))
        return false;
    if (entry && entry->display.flagsSet)
        return entry->display.castsShadow && !entry->display.wireframe;
    return display.castsShadow && !display.wireframe;
}

bool ZagAnim::anyBodyHasDrawables() const {
    for (int i = 0; i < bodyData.count; ++i)
        if (!bodyData.items[i].drawables.isEmpty())
            return true;
    return false;
}

bool ZagAnim::anyBodyHasChildren() const { return bodyChildCount() > 0; }

int ZagAnim::bodyChildCount() const {
    int n = 0;
    for (int i = 0; i < bodyData.count; ++i)
        n += bodyData.items[i].childAnimations.count();
    return n;
}

// --- Override material, palette tint and model queries

void ZagAnim::setOverrideMaterial(ZagMaterial* m, bool recursive) {
    // The old pointer is kept because the next line overwrites it, and the bodies' materials need
    // clearing only if an override was in force before.
    ZagMaterial* previous = display.material;
    display.material = m;
    if (model_) {
        if (previous)
            model_->clearBodyMaterials();
        // With no material the weight stays 0, which takes the tint off the palette again.
        float r = 0, g = 0, b = 0, weight = 0;
        if (m) {
            r = g = b = 1;
            weight = display.tintWeight;
            // If the attribute is absent or of another type the cast gives null, and the tint
            // stays white at the full tintWeight.
            if (auto* diffuse = dynamic_cast<const Za_MatRGBAttr*>(m->findAttribute(2))) {
                r = diffuse->red;
                g = diffuse->green;
                b = diffuse->blue;
            }
        }
        bool changed = false;
        bool uncompiled = false;
        for (int i = 0; i < paletteMaterials.count; ++i) {
            ZagMaterial* p = paletteMaterials.items[i];
            if (!p)
                continue;
            // The |= form calls setTint on each palette material even after one has already
            // reported a change; a short-circuiting || would leave the rest untinted.
            changed |= p->setTint(r, g, b, weight);
            uncompiled |= p->displayList <= 0;
        }
        // An unchanged tint still asks for a compile if one material has no display list yet.
        // drawFull does the compiling and clears the flag.
        paletteNeedsCompile = changed || uncompiled;
    }
    if (recursive)
        for (ZagAnim* child : children)
            child->setOverrideMaterial(m, true);
}

// Drops the pointers to m held by the entries, the animation's settings and the model's bodies. m
// is only compared and never dereferenced.
void ZagAnim::forgetMaterial(const ZagMaterial* m, bool recursive) {
    for (int i = 0; i < bodyData.count; ++i)
        if (bodyData.items[i].display.material == m)
            bodyData.items[i].display.material = nullptr;
    if (display.material == m)
        display.material = nullptr;
    if (model_)
        for (int i = 0; i < model_->bodies.count; ++i) {
            ZagBody* body = model_->bodies.items[i];
            if (body && body->overrideMaterial == m)
                body->clearMaterial(false);
        }
    if (recursive)
        for (ZagAnim* child : children)
            child->forgetMaterial(m, true);
}

// One palette material with a display list is enough for true, so this does not say that all of
// them are compiled.
bool ZagAnim::paletteCompiled() const {
    for (int i = 0; i < paletteMaterials.count; ++i)
        if (paletteMaterials.items[i] && paletteMaterials.items[i]->displayList > 0)
            return true;
    return false;
}

bool ZagAnim::hasSkin() const {
    if (model_ && model_->hasSkin())
        return true;
    for (const ZagAnim* child : children)
        if (child->hasSkin())
            return true;
    return false;
}

bool ZagAnim::hasBones() const {
    if (model_ && model_->hasBones())
        return true;
    for (const ZagAnim* child : children)
        if (child->hasBones())
            return true;
    return false;
}

bool ZagAnim::anyLightOn() const {
    if (model_ && model_->lightsOnCount() > 0)
        return true;
    for (const ZagAnim* child : children)
        if (child->anyLightOn())
            return true;
    return false;
}

void ZagAnim::enableLights() {
    if (model_)
        model_->enableLights();
    for (ZagAnim* child : children)
        child->enableLights();
}

// --- Alpha

bool ZagAnim::applyAlpha(float a, bool recursive) {
    // Sets the override on the model, the selection and override materials and the palette, and
    // reports whether one of them changed. alpha_ is not written here; setAlpha and setAlphaValue
    // record it.
    bool changed = model_ && model_->setAlphaOverride(a);
    for (ZagMaterial* m : {currentSelectionMaterial, selectionMaterial, display.material})
        if (m)
            changed |= m->setAlphaOverride(a);
    for (int i = 0; i < paletteMaterials.count; ++i)
        if (paletteMaterials.items[i])
            changed |= paletteMaterials.items[i]->setAlphaOverride(a);
    if (recursive)
        for (ZagAnim* child : children)
            changed |= child->applyAlpha(a, true);
    return changed;
}

bool ZagAnim::removeAlpha(bool recursive) {
    bool changed = model_ && model_->clearAlphaOverride();
    for (ZagMaterial* m : {currentSelectionMaterial, selectionMaterial, display.material})
        if (m)
            changed |= m->clearAlphaOverride();
    for (int i = 0; i < paletteMaterials.count; ++i)
        if (paletteMaterials.items[i])
            changed |= paletteMaterials.items[i]->clearAlphaOverride();
    // -1 means that no alpha is set; reapplyAlpha tests for exactly this value.
    alpha_ = -1;
    if (recursive)
        for (ZagAnim* child : children)
            changed |= child->removeAlpha(true);
    return changed;
}

// Every animation of the subtree whose materials changed rebuilds its
// model's render elements (the transparency split depends on alpha).
static void rebuildAll(ZagAnim& a, bool recursive) {
    // No animation is tested on its own: one change anywhere in the subtree rebuilds the model of
    // each animation visited.
    if (a.model())
        a.model()->rebuildRenderElements();
    if (recursive)
        for (ZagAnim* child : a.children)
            rebuildAll(*child, true);
}

// Records the alpha, applies it, then rebuilds the render elements only if something changed, so
// repeating the same value stays cheap. The recursive test is needed here because setAlphaValue
// always descends to the bottom of the tree.
bool ZagAnim::setAlpha(bool recursive, float a) {
    alpha_ = a;
    if (recursive)
        for (ZagAnim* child : children)
            child->setAlphaValue(a);
    bool changed = applyAlpha(a, recursive);
    if (changed)
        rebuildAll(*this, recursive);
    return changed;
}

// Only records the value; the materials keep their present alpha until reapplyAlpha or setAlpha
// runs.
void ZagAnim::setAlphaValue(float a) {
    alpha_ = a;
    for (ZagAnim* child : children)
        child->setAlphaValue(a);
}

bool ZagAnim::clearAlpha(bool recursive) {
    bool changed = removeAlpha(recursive);
    if (changed)
        rebuildAll(*this, recursive);
    return changed;
}

// Puts each animation's own recorded alpha back on its materials. The inner calls are not
// recursive, because a child may hold another value: with -1 here and 0.5 in a child, this one is
// cleared and the child gets 0.5.
void ZagAnim::reapplyAlpha(bool recursive) {
    if (alpha_ != -1)
        applyAlpha(alpha_, false);
    else
        removeAlpha(false);
    if (recursive)
        for (ZagAnim* child : children)
            child->reapplyAlpha(true);
}

// What counts is that an override is present, not its value, so a material whose override holds 1
// also makes the animation transparent.
bool ZagAnim::isTransparent(bool includeChildren) const {
    if (model_ && model_->hasAlphaOverride())
        return true;
    for (const ZagMaterial* m : {currentSelectionMaterial, selectionMaterial, display.material})
        if (m && !m->alphaOverride.isEmpty())
            return true;
    if (includeChildren)
        for (const ZagAnim* child : children)
            if (child->isTransparent(true))
                return true;
    return false;
}
