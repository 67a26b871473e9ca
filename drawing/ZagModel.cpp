#include "drawing/ZagModel.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBodyDraw.h"
#include "drawing/ZagLight.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagRebuildBatch.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagVertex.h"
#include "drawing/Zag_BodyElement.h"
#include "graphics/ZgTexture.h"
#include "model/ZaBodyHierarchy.h"
#include "model/ZaBodyObj.h"
#include "model/ZaMaterial.h"
#include "model/ZaMuscle.h"
#include "model/ZaScaling.h"

#include <algorithm>
#include <iostream>

// ---------------------------------------------------------------------------
// Construction

ZagModel::ZagModel() = default;

ZagModel::~ZagModel() {
    clear();
    magic = 0;
}

namespace {

template <class T>
void deleteListItems(ZtList<T*>& list) {
    for (T*& item : list.items())
        delete item;
    list.clear();
}

}  // namespace

void ZagModel::clear() {
    deleteListItems(muscles);
    deleteListItems(lights);
    deleteListItems(lightingModels);
    // Each body by itself: the children are the table's, not the parent's.
    bodies.deleteAll();
    bodyCount = 0;
    sliderGroups.deleteAll();
    empty = true;
    delete scaling;
    scaling = nullptr;
    defaultMaterials.deleteAll();
    materials.deleteAll();
}

// ---------------------------------------------------------------------------
// Queries

ZagBody* ZagModel::body(int id) const {
    return id >= 0 && id < bodies.count ? bodies.items[id] : nullptr;
}

ZagBody* ZagModel::bodyByName(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->name() == name)
            return bodies.items[i];
    return nullptr;
}

ZagMaterial* ZagModel::material(int id) const {
    return id >= 1 && id <= materials.count ? materials.items[id - 1] : nullptr;
}

int ZagModel::maxMaterialId() const {
    int maxId = 0;
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->id > maxId)
            maxId = materials.items[i]->id;
    return maxId;
}

int ZagModel::materialCount() const {
    int n = 0;
    for (int i = 0; i < materials.count; ++i)
        n += materials.items[i] != nullptr;
    return n;
}

bool ZagModel::materialsValid() const {
    for (const ZtDArray<ZagMaterial*>* table : {&defaultMaterials, &materials})
        for (int i = 0; i < table->count; ++i)
            if (table->items[i] && table->items[i]->tag != ZagMaterial::kMagic)
                return false;
    return true;
}

bool ZagModel::hasSkin() const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->elementCount() > 0)
            return true;
    return false;
}

bool ZagModel::hasBones() const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->bones.count > 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// What drawing takes

// The memory the 3-D view took to draw models of one list of many
// primitives under Mesa 22.3's llvmpipe (eight rasterising threads, a view
// of about 400 x 730 pixels), measured as the growth of the process's
// control-group charge from the model loaded to the view shown and redrawn:
// 9 MB for 10,000 triangles, 27 MB for 100,000, 79 MB for 400,000, 115 MB
// for 800,000 and 151 MB for 1.6 and 3.2 million (polygons drawn in one
// call); bones (one call each) and lines (immediate mode) alike, to 115
// and 80 MB. The driver's scenes bound it; below the bound it grows by
// 190 to 300 bytes a primitive. The estimate stays above every one of
// them.
constexpr uint64_t kDrawFixedBytes = uint64_t(8) << 20;  // compiled shaders, state
constexpr uint64_t kDrawBytesPerPrimitive = 320;
constexpr uint64_t kDrawDriverMostBytes = uint64_t(176) << 20;
// A pixel of the view: front and back colour buffers, depth and stencil,
// and the image that takes the frame to the X server.
constexpr uint64_t kDrawBytesPerPixel = 16;
// Under AddressSanitizer every allocation of the driver's carries its
// redzones and its shadow, and what it frees waits in quarantine: drawing
// took 2.4 to 3.1 times as much (39 MB for the example model, 267 MB at
// the peak for 700,000 triangles).
#if defined(__SANITIZE_ADDRESS__)
#define ZAG_DRAW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAG_DRAW_ASAN 1
#endif
#endif
#ifdef ZAG_DRAW_ASAN
constexpr uint64_t kDrawSanitizerFactor = 3;
#else
constexpr uint64_t kDrawSanitizerFactor = 1;
#endif

int64_t ZagModel::primitiveCount() const {
    int64_t count = 0;
    for (int i = 0; i < bodies.count; ++i) {
        const ZagBody* b = bodies.items[i];
        if (!b)
            continue;
        for (int e = 0; e < b->elementCount(); ++e) {
            const Zag_BodyElement* element = b->element(e);
            int corners = 0;
            if (element->vertexArray(corners))
                count += std::max(corners - 2, 0);
            else if (element->type == Zag_BodyElement::Line)
                count += std::max(static_cast<const ZagLine*>(element)->vertices.count - 1, 0);
        }
        for (int k = 0; k < b->bones.count; ++k)
            count += b->bones.items[k].triangleCount;
    }
    return count;
}

uint64_t ZagModel::memoryToDraw(uint64_t pixels) const {
    const uint64_t primitives = static_cast<uint64_t>(primitiveCount());
    const uint64_t driver = primitives > kDrawDriverMostBytes / kDrawBytesPerPrimitive
                                ? kDrawDriverMostBytes
                                : primitives * kDrawBytesPerPrimitive;
    return (kDrawFixedBytes + driver + pixels * kDrawBytesPerPixel) * kDrawSanitizerFactor;
}

int ZagModel::lightsOnCount() const {
    int n = 0;
    for (ZagLight*& light : lights.items())
        n += light->on;
    return n;
}

bool ZagModel::isMaterialUsed(int id) const {
    const ZagMaterial* m = material(id);
    if (!m)
        return false;
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->usesMaterial(m))
            return true;
    return false;
}

bool ZagModel::bodyUsesMaterial(int id, int index) const {
    const ZagBody* b = body(index);
    if (!b)
        return false;
    if (id < 1 || id > materials.count) {
        if (b->findElementWithoutMaterial(nullptr))
            return true;
        for (int i = 0; i < b->bones.count; ++i)
            if (!b->bones.items[i].material)
                return true;
        return false;
    }
    const ZagMaterial* m = materials.items[id - 1];
    return m && b->usesMaterial(m);
}

int ZagModel::firstFreeBodyId() const {
    for (int i = 1; i < bodies.count; ++i)
        if (!bodies.items[i])
            return i;
    return bodies.count;
}

int ZagModel::findEqualMaterial(const ZaMaterial& wanted, bool withTextures) const {
    for (int i = 0; i < materials.count; ++i) {
        if (!materials.items[i])
            continue;
        ZaMaterial converted;
        materials.items[i]->toMaterial(converted);
        if (ZaEqualMaterials(converted, wanted, withTextures))
            return materials.items[i]->id;
    }
    return 0;
}

bool ZagModel::texturesChanged() const {
    for (int i = 0; i < materials.count; ++i) {
        const ZagMaterial* m = materials.items[i];
        for (int k = 0; m && k < m->textures.count; ++k)
            if (m->textures.items[k] && m->textures.items[k]->hasChanged())
                return true;
    }
    return false;
}

bool ZagModel::isValid() const {
    return bodies.count > 0 && bodies.items[0] && bodies.items[0]->isValid();
}

bool ZagModel::elementsValid(bool withMaterials) const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && !bodies.items[i]->elementsValid(withMaterials))
            return false;
    return true;
}

bool ZagModel::checkFlex2References() const {
    for (int i = 0; i < bodies.count; ++i) {
        const ZagBody* b = bodies.items[i];
        for (int v = 0; b && v < b->vertices.count; ++v) {
            const ZagVertex* vertex = b->vertices.items[v];
            for (int e = 0; e < vertex->effects.count; ++e) {
                if (vertex->effects.items[e]->type != Za_VertexEffect::Flex2)
                    continue;
                int target =
                    static_cast<const ZagVertexFlex2Effect*>(vertex->effects.items[e])->bodyId;
                if (!body(target)) {
                    std::cerr << "Flex2 effect on \"" << b->name() << "\" references "
                              << "a non-existent body id (" << target << ").\n";
                    return false;
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Collections

void ZagModel::collectMaterials(ZtDArray<ZagMaterial*>& out) const {
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i])
            out.append(materials.items[i]);
}

void ZagModel::materialsNamed(const ZtStr& name, ZtDArray<ZagMaterial*>& out) const {
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->name == name)
            out.append(materials.items[i]);
}

void ZagModel::bodyNames(ZtDArray<ZtStr>& out) const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->id() != 0)
            out.append(bodies.items[i]->name());
}

void ZagModel::addBodyNames(std::set<ZtStr>& out) const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->id() != 0)
            out.insert(bodies.items[i]->name());
}

void ZagModel::topLevelBodies(ZtDArray<ZagBody*>& out) const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->parentId() == 0)
            out.append(bodies.items[i]);
}

bool ZagModel::hasTransparentParts() const {
    const ZagBody* root = body(0);
    return root && root->subtreeTransparent;
}

// ---------------------------------------------------------------------------
// Drawing, GL resources and lights

void ZagModel::drawBodies(ZagDrawContext& context) {
    if (ZagBody* root = body(0))
        ZagVisitBody(*root, context, true);
}

void ZagModel::drawBodiesPlain() {
    ZagDrawContext plain;
    drawBodies(plain);
}

void ZagModel::makeGLResources() {
    for (int i = 0; i < defaultMaterials.count; ++i)
        if (defaultMaterials.items[i]) {
            defaultMaterials.items[i]->freeGLResources();
            defaultMaterials.items[i]->makeGLResources();
        }
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->displayList <= 0)
            materials.items[i]->makeGLResources();
}

void ZagModel::freeGLResources() {
    for (const ZtDArray<ZagMaterial*>* table : {&defaultMaterials, &materials})
        for (int i = 0; i < table->count; ++i)
            if (table->items[i] && table->items[i]->displayList > 0)
                table->items[i]->freeGLResources();
}

void ZagModel::restampTextures() {
    for (int i = 0; i < materials.count; ++i) {
        ZagMaterial* m = materials.items[i];
        for (int k = 0; m && k < m->textures.count; ++k)
            if (m->textures.items[k])
                m->textures.items[k]->updateStamps();
    }
}

void ZagModel::enableLights() {
    // OpenGL lights 0 to 6; the scene keeps the last one for itself.
    constexpr int usable = 7;
    int next = 0;
    for (ZagLight*& light : lights.items()) {
        if (!light->on)
            continue;
        if (next == usable) {
            ZtWarning("Too many lights are on.  Ignoring extra lights.");
            break;
        }
        light->apply(next++);
    }
}

void ZagModel::enableLightsAndMaterials() {
    enableLights();
    makeGLResources();
}

// ---------------------------------------------------------------------------
// Alpha override

bool ZagModel::setAlphaOverride(float alpha) {
    bool changed = false;
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->displayList <= 0)
            changed |= materials.items[i]->setAlphaOverride(alpha);
    return changed;
}

bool ZagModel::clearAlphaOverride() {
    bool changed = false;
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->overrideMaterial)
            changed |= bodies.items[i]->overrideMaterial->clearAlphaOverride();
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->displayList <= 0)
            changed |= materials.items[i]->clearAlphaOverride();
    return changed;
}

bool ZagModel::hasAlphaOverride() const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->overrideMaterial &&
            !bodies.items[i]->overrideMaterial->alphaOverride.isEmpty())
            return true;
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->displayList <= 0 &&
            !materials.items[i]->alphaOverride.isEmpty())
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Bones and geometry

void ZagModel::setBoneSides(int sides) {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->setBoneSides(sides);
}

void ZagModel::rebuildBones() {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->rebuildBones();
}

void ZagModel::updateBodyBounds() {
    ZagRebuildBatch batch;
    updateBodyBounds(batch);
}

void ZagModel::updateBodyBounds(ZagRebuildBatch& batch) {
    for (int i = 1; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->refreshGeometry(batch);
}

void ZagModel::rebuildRenderElements() {
    ZagRebuildBatch batch;
    rebuildRenderElements(batch);
}

void ZagModel::rebuildRenderElements(ZagRebuildBatch& batch) {
    if (ZagBody* root = body(0))
        root->updateTransparencyTree(batch);
}

void ZagModel::clearBodyMaterials() {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->clearMaterial(false);
}

void ZagModel::removeGeometry() {
    for (int i = 0; i < bodies.count; ++i)
        if (ZagBody* b = bodies.items[i]) {
            b->deleteGeometry();
            b->removeAllBones();
        }
}

void ZagModel::removeElements() {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->deleteGeometry();
}

void ZagModel::transformRoot(const ZtCoordSystem& m) {
    if (ZagBody* root = body(0))
        root->premultiplyDrawMatrix(m.s);
}

void ZagModel::visitVertices(ZagVertexVisitor& visitor) {
    if (ZagBody* root = body(0))
        root->forEachVertexInSubtree(visitor);
}

void ZagModel::printBodies(std::ostream& os) const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->printBounds(os);
}

// ---------------------------------------------------------------------------
// Body scaling

void ZagModel::setScaling(const ZaScaling& given) {
    removeScaling();
    auto* undo = new ZaScaling;
    for (int id = bodies.count - 1; id >= 1; --id) {
        const ZaBodyScaling* s = given.scaling(id);
        if (!s || !bodies.items[id])
            continue;
        ZaBodyScaling inverse;
        bodies.items[id]->inverseScaling(*s, inverse);
        undo->add(inverse);
    }
    scaling = undo;
    applyScaling(given, false);
}

void ZagModel::removeScaling() {
    if (!scaling)
        return;
    applyScaling(*scaling, true);
    delete scaling;
    scaling = nullptr;
}

void ZagModel::applyScaling(const ZaScaling& s, bool undo) {
    ZagBody* root = body(0);
    if (!root)
        return;
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->resetAllEffectVertices();
    root->updateRestWorld();
    ZtDArray<ZtCoordSystem> before;
    ZagBody::ScalingFrames frames;
    before.resize(bodies.count);
    frames.corrections.resize(bodies.count);
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            before.items[i] = bodies.items[i]->restWorld;
    for (int i = 1; i < bodies.count; ++i) {
        ZagBody* b = bodies.items[i];
        const ZaBodyScaling* bodyScaling = s.scaling(i);
        if (!b || !bodyScaling)
            continue;
        ZtCoordSystem local = b->restLocal;
        local.setTranslation(bodyScaling->correction);
        b->setRestLocal(local);
        ZtCoordSystem m;
        bodyScaling->scalingMatrix(m);
        // The undoing record holds the reciprocal factors: the scaling it
        // undoes is its inverse.
        if (undo)
            frames.corrections.items[i].setAffineInverse(m);
        else
            frames.corrections.items[i] = m;
    }
    root->updateRestWorld();
    ZtDArray<ZtCoordSystem> after;
    after.resize(bodies.count);
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            after.items[i] = bodies.items[i]->restWorld;
    // Undone, the frames the scaling went from are the ones now, and the
    // ones it went to those before this call.
    frames.worldBefore = undo ? after : before;
    frames.worldAfter = undo ? before : after;
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->applyScalingCorrection(frames, undo);
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->captureEffectVertexBases();
    updateBodyBounds();
}

// ---------------------------------------------------------------------------
// Editing the body tree

void ZagModel::linkBody(ZagBody* b, ZagBody* parent) {
    attachBody(b, parent);
    b->updateRestWorld();
}

void ZagModel::attachBody(ZagBody* b, ZagBody* parent) {
    b->defaultMaterials = defaultMaterials.items;
    b->model = this;
    if (!parent)
        return;
    parent->addChild(b);
    b->setStoredParentId(parent->id());
}

void ZagModel::trimBodyTable() { bodies.trimTrailingNulls(); }

ZagBody* ZagModel::addBody(ZagBody* parent, int id) {
    auto* b = new ZagBody;
    b->setId(id);
    if (id >= bodies.count)
        bodies.setSizeFill(id + 1, nullptr);
    bodies.items[id] = b;
    linkBody(b, parent ? body(parent->id()) : nullptr);
    ++bodyCount;
    return b;
}

ZagBody* ZagModel::insertBody(ZagBody* below, int id) {
    ZagBody* oldParent = below->parentBody();
    const int oldParentId = below->parentId();
    if (oldParent)
        oldParent->removeChildrenWithId(below->id());
    ZagBody* inserted = addBody(oldParent, id);
    linkBody(below, inserted);
    // Flex weights toward the old parent stay with it; only the body that
    // counts as the parent for flex effects changed.
    below->moveFlexWeights(oldParentId, oldParentId, id, oldParentId);
    return inserted;
}

void ZagModel::changeBodyId(int oldId, int newId) {
    ZagBody* b = body(oldId);
    if (!b || oldId == newId)
        return;
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i]->storedParentId == oldId)
            bodies.items[i]->setStoredParentId(newId);
    if (newId >= bodies.count)
        bodies.setSizeFill(newId + 1, nullptr);
    bodies.items[newId] = b;
    bodies.items[oldId] = nullptr;
    b->setId(newId);
    trimBodyTable();
    for (int i = 0; i < bodies.count; ++i)
        if (ZagBody* other = bodies.items[i])
            other->moveFlexWeights(other->parentId(), oldId, other->parentId(), newId);
    for (ZaMuscle*& muscle : muscles.items())
        if (muscle->hasBody(oldId))
            muscle->replaceBodyId(oldId, newId);
}

void ZagModel::deleteBody(int id) {
    ZagBody* b = body(id);
    if (!b || id == 0)
        return;
    ZagBody* parent = body(b->parentId());
    for (ZtDLListCursor c(muscles); !c.isDone(); c.next()) {
        ZaMuscle* muscle = *static_cast<ZaMuscle**>(c.data());
        if (muscle->hasBody(id)) {
            delete muscle;
            delete static_cast<ZaMuscle**>(c.remove());
        }
    }
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i] && bodies.items[i] != b)
            bodies.items[i]->removeFlexEffectsOf(id);
    ZtDArray<ZagBody*> orphans(b->children);
    b->children.setSize(0);
    for (int i = 0; i < orphans.count; ++i)
        linkBody(orphans.items[i], parent);
    if (parent)
        parent->removeChildrenWithId(id);
    bodies.items[id] = nullptr;
    trimBodyTable();
    delete b;
    --bodyCount;
}

// ---------------------------------------------------------------------------
// Materials

int ZagModel::addMaterial(const ZaMaterial& source) {
    int slot = 0;
    while (slot < materials.count && materials.items[slot])
        ++slot;
    if (slot == materials.count)
        materials.append(nullptr);
    auto* m = new ZagMaterial(source);
    m->id = slot + 1;
    materials.items[slot] = m;
    return m->id;
}

void ZagModel::deleteMaterial(int id) {
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && materials.items[i]->id == id) {
            delete materials.items[i];
            materials.items[i] = nullptr;
            return;
        }
}

void ZagModel::deleteUnusedMaterials() {
    for (int i = 0; i < materials.count; ++i)
        if (materials.items[i] && !isMaterialUsed(i + 1)) {
            delete materials.items[i];
            materials.items[i] = nullptr;
        }
}

// ---------------------------------------------------------------------------
// Export

void ZagModel::exportHierarchy(ZaBodyHierarchy& list) const {
    ZtDArray<ZaBodyObj*> copies;
    copies.setSizeFill(bodies.count, nullptr);
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i]) {
            copies.items[i] = new ZaBodyObj;
            bodies.items[i]->copyToModelBody(*copies.items[i]);
        }
    list.assign(copies);
    copies.deleteAll();
}
