#include "drawing/ZagModel.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBodyDraw.h"
#include "drawing/ZagLight.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagRebuildBatch.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "drawing/Zag_BodyElement.h"
#include "graphics/ZgTexture.h"
#include "model/ZaBodyHierarchy.h"
#include "model/ZaBodyObj.h"
#include "model/ZaMaterial.h"
#include "model/ZaMuscle.h"
#include "model/ZaScaling.h"

#include <algorithm>
#include <cmath>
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
//
// What the 3-D view took to draw dense models under Mesa 22.3's llvmpipe
// (eight rasterising threads) on Xvfb: the growth of the editor's
// control-group charge from the model loaded to the view shown and
// redrawn, at its peak (bench/view-memory.sh). A dense model holds one
// list of N primitives over one triangle that fills the view (a bone is a
// prism of four sides, 12 triangles drawn by one call; a line of the file
// two segments; a strip or polygon one triangle). MB, at a drawing area of
// 282,414 pixels (the window's first size) / 800,748 (the window 1590 x
// 1190) / 1,898,988 (2500 x 1700); the release build, then the sanitizer
// build:
//
//   release     bones        lines              strips             polygons
//   10,000      29.4/ 35.4   12.2/ 21.3         10.1/ 15.5          9.0/ 14.8
//   50,000      77.2/ 79.7   29.5/ 35.9         15.6/ 21.3         17.3/ 23.3
//   100,000    113.6/120.1   51.7/ 59.9         25.0/ 31.4         27.5/ 34.0
//   200,000     79.7/ 85.7   81.3/ 85.7         47.5/ 55.9         47.6/ 55.9
//   350,000     80.3/ 85.8   80.3/122.8         77.5/ 88.6         79.2/ 84.1
//   700,000     77.6/ 82.6   82.0/121.2/ 95.0  117.1/120.4/162.1  115.2/129.3/161.6
//   1,400,000   76.8/ 83.1  117.6/155.9/133.0  150.6/158.5/164.0  153.0/172.4/165.3
//   2,800,000               120.1/    /133.3  190.8/    /276.8  187.6/    /237.6
//   the examples (example.mdl): 13.8/20.5
//
//   sanitizers  bones        lines              strips             polygons
//   10,000     115.1/154.0   51.9/ 79.9         16.8/ 26.3         20.7/ 30.3
//   50,000     373.8/377.8  212.1/280.0         36.5/ 56.9         36.7/ 57.3
//   100,000    361.8/408.5  324.6/367.2         68.5/102.3         62.0/ 96.2
//   200,000    351.8/455.5  390.3/402.5        117.6/178.2        112.2/172.8
//   350,000    384.5/471.8  381.8/351.6        188.1/236.2        186.6/282.6
//   700,000    280.3/342.2  322.9/295.2        272.2/286.8        273.8/305.6
//   1,400,000               262.0/257.1        210.1/231.6        278.2/331.8
//   the examples: 30.9/47.0
//
// The driver bins a frame's primitives into scenes of about 36 MB, which
// its threads rasterise while the next fills: beyond a scene the memory
// grows a scene at a time, as many as are in flight, and that depends on
// how fast the threads drain them (one model took 117 MB in one run and
// 153 in another). Below a knee the estimate counts each primitive's
// bytes, beyond it a knee's worth more each time the primitives grow
// e-fold (lines and triangles took about a scene more each time they
// doubled); bones stayed within 120 MB from 100,000 on. Triangles and
// bones bin into more of the view's tiles as it grows, lines hardly.
// Under AddressSanitizer what the driver frees waits in quarantine (256 MB
// at most, less what the model's reading left there) with its redzones
// and shadow: the view's buffers took about twice as much, the primitives
// three to twelve times as much, until the quarantine was full. The
// estimate stays above every figure and within twice it, and the unit
// test (tests/drawing/ZagModelTest.cpp) holds it to them.
constexpr double kDrawMegabyte = 1024.0 * 1024.0;
constexpr double kDrawFixedBytes = 6 * kDrawMegabyte;  // the context, compiled shaders, state
// A pixel of the view: front and back colour buffers, depth and stencil,
// and the image that takes the frame to the X server.
constexpr double kDrawBytesPerPixel = 16;
// Triangles and bones bin into more tiles of a larger view: what they
// take grows by the view's pixels over this.
constexpr double kDrawPixelsPerBinGrowth = 8e6;
// A bone's call and each triangle of its prism (measured with four sides
// only: how the two share a bone's bytes is assumed).
constexpr double kDrawBytesPerBone = 600;
constexpr double kDrawBytesPerBoneTriangle = 150;
constexpr double kDrawBonesMostBytes = 120 * kDrawMegabyte;
constexpr double kDrawBytesPerLineSegment = 230;
constexpr double kDrawLinesKneeBytes = 50 * kDrawMegabyte;
constexpr double kDrawBytesPerTriangle = 220;  // of strips and polygons
constexpr double kDrawTrianglesKneeBytes = 80 * kDrawMegabyte;

namespace {

// What the sanitizers make of each part, and the most a part took with
// the quarantine full.
struct DrawSanitizerFactors {
    double view;  // the fixed part and the view's buffers
    double bones, bonesMostBytes;
    double lines, linesMostBytes;
    double triangles, trianglesMostBytes;
};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define ZAG_DRAW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAG_DRAW_ASAN 1
#endif
#endif
#ifdef ZAG_DRAW_ASAN
constexpr DrawSanitizerFactors kDrawSanitizers{
    2, 6, 480 * kDrawMegabyte, 12, 420 * kDrawMegabyte, 3.1, 340 * kDrawMegabyte};
#else
constexpr double kDrawUnbounded = 1e30;
constexpr DrawSanitizerFactors kDrawSanitizers{
    1, 1, kDrawUnbounded, 1, kDrawUnbounded, 1, kDrawUnbounded};
#endif

namespace {

// bytes up to the knee; beyond it the knee's bytes more for each e-fold.
double drawnBeyondKnee(double bytes, double knee) {
    return bytes <= knee ? bytes : knee * (1 + std::log(bytes / knee));
}

}  // namespace

ZagDrawCounts ZagModel::drawCounts() const {
    ZagDrawCounts counts;
    for (int i = 0; i < bodies.count; ++i) {
        const ZagBody* b = bodies.items[i];
        if (!b)
            continue;
        for (int e = 0; e < b->elementCount(); ++e) {
            const Zag_BodyElement* element = b->element(e);
            switch (element->type) {
            case Zag_BodyElement::Polygon:
            case Zag_BodyElement::FlexiblePolygon:
            case Zag_BodyElement::TexturedPolygon:
                counts.polygonTriangles +=
                    std::max(static_cast<const ZagPolygon*>(element)->vertices.count - 2, 0);
                break;
            case Zag_BodyElement::TMesh:
            case Zag_BodyElement::TexturedTMesh:
                counts.stripTriangles +=
                    std::max(static_cast<const ZagTMesh*>(element)->vertices.count - 2, 0);
                break;
            case Zag_BodyElement::Line:
                counts.lineSegments +=
                    std::max(static_cast<const ZagLine*>(element)->vertices.count - 1, 0);
                break;
            default: break;
            }
        }
        counts.bones += b->bones.count;
        for (int k = 0; k < b->bones.count; ++k)
            counts.boneTriangles += b->bones.items[k].triangleCount;
    }
    return counts;
}

uint64_t ZagModel::memoryToDraw(const ZagDrawCounts& counts, uint64_t pixels) {
    const DrawSanitizerFactors& s = kDrawSanitizers;
    const double view = static_cast<double>(pixels);
    const double binning = 1 + view / kDrawPixelsPerBinGrowth;
    const double bones =
        std::min(kDrawBytesPerBone * static_cast<double>(counts.bones) +
                     kDrawBytesPerBoneTriangle * static_cast<double>(counts.boneTriangles),
                 kDrawBonesMostBytes) *
        binning;
    const double triangles =
        drawnBeyondKnee(kDrawBytesPerTriangle *
                            static_cast<double>(counts.stripTriangles + counts.polygonTriangles),
                        kDrawTrianglesKneeBytes) *
        binning;
    const double lines = drawnBeyondKnee(
        kDrawBytesPerLineSegment * static_cast<double>(counts.lineSegments), kDrawLinesKneeBytes);
    const double total = s.view * (kDrawFixedBytes + view * kDrawBytesPerPixel) +
                         std::min(s.bones * bones, s.bonesMostBytes) +
                         std::min(s.lines * lines, s.linesMostBytes) +
                         std::min(s.triangles * triangles, s.trianglesMostBytes);
    return total >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(std::ceil(total));
}

bool ZagModel::drawMemoryCountsSanitizers() { return kDrawSanitizers.view != 1; }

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
