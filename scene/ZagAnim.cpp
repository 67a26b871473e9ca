/*
 * Builds, rewires and tears down an animation, and keeps the pointers between animations, children
 * and drawables consistent. Constructors enter the object in a process-wide set of live
 * animations; the destructor takes it out and uses the same set to clear references held
 * elsewhere. Setting a model, mapping or frame set stores the borrowed pointer, then rebuilds the
 * tables derived from it, so the lookups here go through those tables. GL lists are made and freed
 * in a separate step, which needs a current context and can recurse into children. Highlight marks
 * also walk the tree, one animation at a time.
 */
#include "scene/ZagAnim.h"

#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"
#include "model/ZaMaterial.h"

#include <set>

int ZagAnim::selectionStyle = 0;
ZagMaterial* ZagAnim::currentSelectionMaterial = nullptr;
ZagMaterial* ZagAnim::selectionMaterial = nullptr;
uint32_t ZagAnim::currentSelectionBoxColour = 0x00FFFF;
uint32_t ZagAnim::selectionBoxColour = 0xFFFFFF;

namespace {

// Every animation alive, so that a drawable or an animation that goes can
// leave the lists of every animation that still names it, whatever order
// the owners destroy them in. Never freed: animations may outlive statics.
std::set<ZagAnim*>& liveAnimations() {
    // Created on first use, so an animation constructed during static initialisation of another
    // source file still finds a valid set.
    static auto* all = new std::set<ZagAnim*>;
    return *all;
}

// The palette's diffuse colours, in bytes.
const unsigned char PaletteColours[8][3] = {
    {0, 66, 159},   {86, 108, 127},  {172, 190, 74}, {206, 121, 73},
    {112, 71, 190}, {143, 114, 160}, {79, 230, 250}, {74, 178, 98},
};

// A positive display list means already compiled. The selection materials are shared, so a
// recursive walk meets them again in every child, and this test skips the repeat.
void makeMaterialResources(ZagMaterial* m) {
    if (m && m->displayList <= 0)
        m->makeGLResources();
}

void freeMaterialResources(ZagMaterial* m) {
    if (m && m->displayList > 0)
        m->freeGLResources();
}

}  // namespace

// --- Life cycle

ZagAnim::ZagAnim() : currentFrameRef(&currentFrame_) {
    name = "Animation";
    finishConstruction();
}

ZagAnim::ZagAnim(ZagModel* model, ZaLockableMapping* bodyMaps, ZaMotion* frames, int64_t userValue)
    : currentFrameRef(&currentFrame_), model_(model), frames_(frames), userValue_(userValue) {
    name = "Animation";
    finishConstruction();
    // The body maps go through the setter because it also builds the id table and the sliders;
    // storing the pointer alone would leave bodyMapFor answering with empty wrappers.
    setBodyMaps(bodyMaps);
    if (model_)
        rebuildBodyTable();
}

// currentFrameRef must point at the copy's own counter. Copying the pointer would tie both
// animations to one frame number and leave it dangling once the other is destroyed. The copy
// starts at frame 0.
ZagAnim::ZagAnim(const ZagAnim& other)
    : ZagDrawable(other),
      parentAnim(other.parentAnim),
      parentBody(other.parentBody),
      pickable(other.pickable),
      twoSidedLighting(other.twoSidedLighting),
      transform(other.transform),
      frameLookupMode(other.frameLookupMode),
      currentFrameRef(&currentFrame_),
      alpha_(other.alpha_),
      model_(other.model_),
      frames_(other.frames_),
      userValue_(other.userValue_) {
    hidden = other.hidden;
    name = other.name;
    finishConstruction();
    setBodyMaps(other.bodyMaps_);
}

void ZagAnim::finishConstruction() {
    // The animation-wide settings differ from a body entry's only here.
    display.backFaceCulling = false;
    liveAnimations().insert(this);
}

ZagAnim::~ZagAnim() {
    // The tree above (the scene) drops every reference to this one first.
    if (parentAnim)
        parentAnim->childChanged(this);
    // Runs while the body entries and the child list are still intact, since the walk needs both.
    // Within a destructor the virtual calls reach this class's versions, not an override.
    unhighlightAllBodies(true);
    // Taken out before the loop, so the loop visits only the other animations.
    liveAnimations().erase(this);
    for (ZagAnim* other : liveAnimations())
        other->forgetChild(this);
    // The children live on. With parentAnim cleared, a child destroyed later does not call
    // childChanged on a dead parent.
    for (ZagAnim* child : children) {
        child->parentAnim = nullptr;
        child->parentBody = nullptr;
    }
    // Whatever still hangs here is detached, never deleted.
    auto detachAll = [this](const ZtList<ZagDrawable*>& list) {
        for (ZagDrawable* d : list.items())
            if (d->anim == this)
                d->detach();
    };
    detachAll(drawables);
    detachAll(transparentDrawables);
    detachAll(attachmentDrawables);
    for (int i = 0; i < bodyData.count; ++i) {
        detachAll(bodyData.items[i].drawables);
        detachAll(bodyData.items[i].attachmentDrawables);
    }
    if (anim) {
        // Attached by a caller's attach alone: nothing lists it, but the
        // record must not outlive it.
        anim = nullptr;
        bodyId = -1;
    }
    transparentDrawables.clear();
    drawables.clear();
    children.clear();
    paletteMaterials.deleteAll();
    paletteMaterials.setSize(0);
    frameIndex.setSize(0);
    bodyMapById.setSize(0);
    display.colour.reset();
    sliderMaps.setSize(0);
    bodyIndex.setSize(0);
    bodyData.setSize(0);
    attachmentDrawables.clear();
    animMagic = 0;
}

// Asks every live animation, not just the one the drawable is attached to, because other lists may
// name it too.
void ZagAnim::forgetDrawableEverywhere(const ZagDrawable* d) {
    for (ZagAnim* a : liveAnimations())
        a->forgetDrawable(d);
}

// --- Model, body maps and frames

void ZagAnim::setModel(ZagModel* model) {
    model_ = model;
    rebuildBodyTable();
    if (model_ && paletteMaterials.count == 0) {
        createPalette();
        // Only a flag is set, so a model can be assigned without a current GL context.
        paletteNeedsCompile = true;
    }
    setUpSliders();
}

void ZagAnim::createPalette() {
    if (paletteMaterials.count != 8)
        paletteMaterials.setSizeFill(8, nullptr);
    for (int i = 0; i < 8; ++i) {
        auto* m = new ZagMaterial;
        ZaMatDiffuseAttr* diffuse = m->addDiffuseAttr();
        diffuse->red = PaletteColours[i][0] / 255.0f;
        diffuse->green = PaletteColours[i][1] / 255.0f;
        diffuse->blue = PaletteColours[i][2] / 255.0f;
        // Null on the first fill, where delete does nothing; on a later call this frees the
        // material being replaced.
        delete paletteMaterials.items[i];
        paletteMaterials.items[i] = m;
    }
}

void ZagAnim::setBodyMaps(ZaLockableMapping* bodyMaps) {
    bodyMaps_ = bodyMaps;
    rebuildBodyMapTable();
    setUpSliders();
}

void ZagAnim::rebuildBodyMapTable() {
    // Emptied first, so wrappers of the previous mapping are gone even when the new one is null.
    bodyMapById.setSize(0);
    if (!bodyMaps_)
        return;
    // A body map with a negative id has no slot; it is left out.
    int highest = 0;
    for (ZaUnlockedBodyMap* map : bodyMaps_->bodyMaps.items())
        if (map->bodyId > highest)
            highest = map->bodyId;
    // Sized by the highest id, not by the number of maps: ids 2 and 5 give six slots, with 0, 1, 3
    // and 4 left as empty wrappers. If two maps share an id, the later one wins. A map added to
    // the mapping afterwards shows up only after another rebuild.
    bodyMapById.setSizeFill(highest + 1, ZaWritableBodyMapWrapper());
    for (ZaUnlockedBodyMap* map : bodyMaps_->bodyMaps.items())
        if (map->bodyId >= 0)
            bodyMapById.items[map->bodyId] = ZaWritableBodyMapWrapper(map, &bodyMaps_->sysVarLocks);
}

void ZagAnim::setFrames(ZaMotion* frames) {
    frames_ = frames;
    rebuildFrameIndex();
}

ZaWritableBodyMapWrapper ZagAnim::bodyMapFor(int bodyId) const {
    // An id inside the table can still yield an empty wrapper, when it falls in a gap between
    // mapped ids.
    if (bodyId < 0 || bodyId >= bodyMapById.count)
        return ZaWritableBodyMapWrapper();
    return bodyMapById.items[bodyId];
}

// --- GL resources

void ZagAnim::createGLResources(bool recursive) {
    if (model_)
        model_->makeGLResources();
    makeMaterialResources(currentSelectionMaterial);
    makeMaterialResources(selectionMaterial);
    makeMaterialResources(display.material);
    for (int i = 0; i < paletteMaterials.count; ++i)
        if (paletteMaterials.items[i])
            paletteMaterials.items[i]->makeGLResources();
    if (recursive)
        for (ZagAnim* child : children)
            child->createGLResources(true);
}

void ZagAnim::freeGLResources(bool recursive) {
    if (model_)
        model_->freeGLResources();
    // The two selection materials are static, so freeing them here takes their lists from every
    // animation, not just this one.
    freeMaterialResources(currentSelectionMaterial);
    freeMaterialResources(selectionMaterial);
    freeMaterialResources(display.material);
    for (int i = 0; i < paletteMaterials.count; ++i)
        if (paletteMaterials.items[i])
            paletteMaterials.items[i]->freeGLResources();
    if (recursive)
        for (ZagAnim* child : children)
            child->freeGLResources(true);
}

bool ZagAnim::materialsValid(bool recursive) const {
    if (model_ && !model_->materialsValid())
        return false;
    if (recursive)
        for (const ZagAnim* child : children)
            if (!child->materialsValid(true))
                return false;
    return true;
}

bool ZagAnim::framesValid() const {
    if (frames_)
        frames_->isValid();
    return true;
}

// The child is handed up unchanged, so an override further up learns which animation changed,
// however deep it lies. At a top without an override the call ends silently.
void ZagAnim::childChanged(ZagAnim* child) {
    if (parentAnim)
        parentAnim->childChanged(child);
}

// --- Marks used by the tree

void ZagAnim::highlightBody(int bodyId) {
    // An id without an entry is ignored.
    if (ZagAnimBodyData_t* entry = bodyEntry(bodyId))
        entry->highlighted = true;
}

void ZagAnim::unhighlightBody(int bodyId) {
    if (ZagAnimBodyData_t* entry = bodyEntry(bodyId))
        entry->highlighted = false;
}

void ZagAnim::highlightAllBodies(bool recursive) { markAllBodies(true, recursive); }

void ZagAnim::unhighlightAllBodies(bool recursive) { markAllBodies(false, recursive); }

void ZagAnim::markAllBodies(bool on, bool recursive) {
    for (int i = 0; i < bodyData.count; ++i) {
        // Goes through the virtual calls rather than setting the flag directly, so a derived class
        // sees each body change.
        if (on)
            highlightBody(bodyData.items[i].bodyId);
        else
            unhighlightBody(bodyData.items[i].bodyId);
    }
    if (recursive)
        for (ZagAnim* child : children)
            child->markAllBodies(on, true);
    // Recomputed from the entries instead of copied from the argument, because an override may
    // leave a body unmarked. With no entries it ends up true, even after unhighlighting.
    allHighlighted = true;
    for (int i = 0; i < bodyData.count; ++i)
        if (!bodyData.items[i].highlighted)
            allHighlighted = false;
}

void ZagAnim::setAxesLabels(bool on) {
    axesLabels = on;
    for (ZagAnim* child : children)
        child->setAxesLabels(on);
}
