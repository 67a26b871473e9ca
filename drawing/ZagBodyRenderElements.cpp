// ZagBody: the opaque and transparent element lists, the render elements
// with their client arrays, and the material and colour overrides that
// change which list an element is in.
#include "drawing/ZagBody.h"

#include "base/ZtFatal.h"
#include "base/ZtIdTable.h"
#include "base/ZtKeptStorage.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagRebuildBatch.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "drawing/ZagVertexKeyMap.h"
#include "drawing/Zag_BodyRenderElement.h"
#include "graphics/ZgGL.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr auto pairAt = &ZagVertexKeyMap::pairAt;

bool isTransparent(const ZagMaterial* m) { return m && m->transparent; }

// The material's alpha: its alpha attribute (1 without one), unless an
// alpha override replaces it.
float alphaOf(const ZagMaterial& m) {
    if (!m.alphaOverride.isEmpty())
        return m.alphaOverride.value();
    const Za_MatAttr* alpha = m.findAttribute(5);
    return alpha ? static_cast<const Za_MatFAttr*>(alpha)->value : 1.0f;
}

bool textureTransparent(const Zag_BodyElement& e) {
    if (e.type == Zag_BodyElement::TexturedPolygon)
        return static_cast<const ZagTexturedPolygon&>(e).textureTransparent;
    if (e.type == Zag_BodyElement::TexturedTMesh)
        return static_cast<const ZagTexturedTMesh&>(e).textureTransparent;
    return false;
}

// The keys an element without effects draws with.
void addKeys(ZagVertexKeyMap& keys, const Zag_BodyElement& e) {
    switch (e.type) {
    case Zag_BodyElement::Polygon: {
        const ZagPolygon& p = static_cast<const ZagPolygon&>(e);
        for (int k = 0; k < p.vertices.count; ++k)
            keys.add(p.vertices.items[k], nullptr, p.vertices.items[k]->normal);
        break;
    }
    case Zag_BodyElement::TexturedPolygon: {
        const ZagTexturedPolygon& p = static_cast<const ZagTexturedPolygon&>(e);
        for (int k = 0; k < p.vertices.count; ++k)
            keys.add(p.vertices.items[k], pairAt(p.texCoords, k), p.vertices.items[k]->normal);
        break;
    }
    case Zag_BodyElement::TMesh:
    case Zag_BodyElement::TexturedTMesh: {
        const ZagTMesh& mesh = static_cast<const ZagTMesh&>(e);
        const ZtArray<ZaTextureCoords>* pairs =
            e.type == Zag_BodyElement::TexturedTMesh
                ? &static_cast<const ZagTexturedTMesh&>(e).texCoords
                : nullptr;
        for (int k = 0; k < mesh.vertices.count; ++k) {
            const ZagVertex* v = mesh.vertices.items[k];
            const ZaTextureCoords* tc = pairs ? pairAt(*pairs, k) : nullptr;
            keys.add(v, tc, v->normal);
            keys.add(v, tc, mesh.faceNormals.items[k]);
        }
        break;
    }
    default: break;
    }
}

// Whether the skin batches draw a moving element (one with a vertex that
// has effects) as its own smooth immediate-mode drawing does, from slots
// that follow its vertices: a polygon, a textured polygon with coordinates
// for every corner and no billboard flag, a strip without swap flags, a
// textured strip (drawn as a plain strip whatever its flags). The others
// stay render elements that draw themselves (a plain strip with swap flags
// draws nothing smooth).
bool batchesMoving(const Zag_BodyElement& e) {
    switch (e.type) {
    case Zag_BodyElement::Polygon: return true;
    case Zag_BodyElement::TexturedPolygon: {
        const auto& p = static_cast<const ZagTexturedPolygon&>(e);
        return p.sFlag == 0 && p.texCoords.count >= p.vertices.count;
    }
    case Zag_BodyElement::TMesh: return !static_cast<const ZagTMesh&>(e).hasSwaps;
    case Zag_BodyElement::TexturedTMesh: return true;
    default: return false;
    }
}

// The texture coordinates of corner k of a moving element the batches
// draw; null for an untextured one.
const ZaTextureCoords* movingPair(const Zag_BodyElement& e, int k) {
    if (e.type == Zag_BodyElement::TexturedPolygon)
        return pairAt(static_cast<const ZagTexturedPolygon&>(e).texCoords, k);
    if (e.type == Zag_BodyElement::TexturedTMesh)
        return pairAt(static_cast<const ZagTexturedTMesh&>(e).texCoords, k);
    return nullptr;
}

// One moving key per corner: the vertex and its texture coordinates, the
// normal left out (the slot takes the vertex's present one).
void addMovingKeys(ZagVertexKeyMap& keys, const Zag_BodyElement& e) {
    int n = 0;
    ZagVertex* const* corners = e.vertexArray(n);
    for (int k = 0; k < n; ++k)
        keys.add(corners[k], movingPair(e, k), ZtPoint());
}

// Writes a strip's triangles by the strip rule without swap flags, the
// order OpenGL draws a triangle strip in: (0,1,2), (2,1,3), (2,3,4), ...;
// returns the end of what it wrote.
unsigned* writeStripTriangles(unsigned* out, const unsigned* strip, int count) {
    int a, b, c;
    for (ZagStripWalker walk(nullptr, 0, count); !walk.done();) {
        walk.next(a, b, c);
        *out++ = strip[a];
        *out++ = strip[b];
        *out++ = strip[c];
    }
    return out;
}

// The indices of the triangles of a strip or a polygon of n corners.
int triangleIndexCount(int n) { return n > 2 ? 3 * (n - 2) : 0; }

// The number of indices the skin batches take for a render element's
// smooth triangles; -1 when it is not drawn from triangles of the client
// arrays (it then draws itself).
int smoothTriangleIndexCount(const Zag_BodyRenderElement& r) {
    switch (r.kind) {
    case Zag_BodyRenderElement::PolyGroup:
    case Zag_BodyRenderElement::TexturedPolyGroup:
        return 3 * static_cast<const ZagPolyGroupRenderElement&>(r).triangles.triangleCount();
    case Zag_BodyRenderElement::TriangleMesh: {
        const auto& mesh = static_cast<const ZagTMeshRenderElement&>(r);
        return mesh.separateTriangles ? mesh.count : triangleIndexCount(mesh.count);
    }
    default: break;
    }
    const Zag_BodyElement& e = *static_cast<const ZagBasicRenderElement&>(r).element;
    if (!e.hasEffects() || !batchesMoving(e))
        return -1;
    int n = 0;
    e.vertexArray(n);
    return triangleIndexCount(n);
}

// Writes the triangles a render element draws smooth, in the order it
// draws them, as many indices as smoothTriangleIndexCount says (the element
// is drawn from the client arrays); returns the end of what it wrote.
// slots: scratch room for a moving element's corners.
unsigned* writeSmoothTriangles(unsigned* out, Zag_BodyRenderElement& r,
                               const ZagVertexKeyMap& movingKeys, int movingBase,
                               std::vector<unsigned>& slots) {
    switch (r.kind) {
    case Zag_BodyRenderElement::PolyGroup:
    case Zag_BodyRenderElement::TexturedPolyGroup: {
        const ZagTriangleStore& t = static_cast<ZagPolyGroupRenderElement&>(r).triangles;
        const unsigned* first = t.triangle(0);
        return std::copy(first, first + 3 * t.triangleCount(), out);
    }
    case Zag_BodyRenderElement::TriangleMesh: {
        auto& mesh = static_cast<ZagTMeshRenderElement&>(r);
        if (mesh.separateTriangles)
            return std::copy(mesh.smoothIndices.items, mesh.smoothIndices.items + mesh.count, out);
        return writeStripTriangles(out, mesh.smoothIndices.items, mesh.count);
    }
    default: break;
    }
    const Zag_BodyElement& e = *static_cast<ZagBasicRenderElement&>(r).element;
    int n = 0;
    ZagVertex* const* corners = e.vertexArray(n);
    slots.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        slots[static_cast<size_t>(k)] = static_cast<unsigned>(
            movingBase + movingKeys.find(corners[k], movingPair(e, k), ZtPoint()));
    if (e.type == Zag_BodyElement::Polygon || e.type == Zag_BodyElement::TexturedPolygon) {
        // A polygon as a fan around its first corner, each triangle ending
        // there, as OpenGL splits a polygon: that corner stays the one
        // whose colour a flat shade model takes.
        for (int k = 2; k < n; ++k) {
            *out++ = slots[static_cast<size_t>(k - 1)];
            *out++ = slots[static_cast<size_t>(k)];
            *out++ = slots[0];
        }
        return out;
    }
    return writeStripTriangles(out, slots.data(), n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Overrides

void ZagBody::setMaterial(ZagMaterial* m, bool alsoBones, bool noRebuild) {
    if (m == overrideMaterial)
        return;
    ZagMaterial* previous = overrideMaterial;
    overrideMaterial = m;
    if (alsoBones)
        for (int i = 0; i < bones.count; ++i)
            bones.items[i].overrideMaterial = m;
    if (noRebuild)
        return;
    bool before = previous ? isTransparent(previous) : usesTransparentMaterial();
    if (before != isTransparent(m))
        updateRenderElements();
}

void ZagBody::clearMaterial(bool noRebuild) {
    if (!overrideMaterial)
        return;
    bool differs = !noRebuild && usesTransparentMaterial() != isTransparent(overrideMaterial);
    overrideMaterial = nullptr;
    for (int i = 0; i < bones.count; ++i)
        bones.items[i].overrideMaterial = nullptr;
    if (differs)
        updateRenderElements();
}

void ZagBody::setColor(uint32_t packed) {
    overrideColour = packed;
    for (int i = 0; i < bones.count; ++i)
        bones.items[i].color = packed;
    updateRenderElements();
}

void ZagBody::clearColor() {
    if (overrideColour.isEmpty())
        return;
    overrideColour.reset();
    for (int i = 0; i < bones.count; ++i)
        if (!bones.items[i].color.isEmpty())
            bones.items[i].color.reset();
    updateRenderElements();
}

bool ZagBody::isElementTransparent(const Zag_BodyElement& e) const {
    if (!overrideColour.isEmpty())
        return false;
    const ZagMaterial* m = overrideMaterial ? overrideMaterial : e.material;
    if (!isTransparent(m))
        return false;
    return alphaOf(*m) < 1 || textureTransparent(e);
}

bool ZagBody::isBoneTransparent(const ZagBone& bone) const {
    if (overrideMaterial)
        return isTransparent(overrideMaterial);
    if (overrideColour.isEmpty())
        return isTransparent(bone.material);
    return (ZgApplyColorOverride(overrideColour.value()) >> 24) != 255;
}

bool ZagBody::anyBoneTransparent() const {
    for (int i = 0; i < bones.count; ++i)
        if (isBoneTransparent(bones.items[i]))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Element lists

void ZagBody::sortElementsByTransparency(ZagRebuildBatch& batch) {
    // Counted first, so that each list is made once at its size.
    int transparentCount = 0;
    for (int i = 0; i < elementCount_; ++i)
        transparentCount += isElementTransparent(*elements.items[i]) ? 1 : 0;
    ZtKeptStorage::setSize(opaqueElements, elementCount_ - transparentCount);
    ZtKeptStorage::setSize(transparentElements, transparentCount);
    int opaque = 0, transparent = 0;
    for (int i = 0; i < elementCount_; ++i) {
        Zag_BodyElement* e = elements.items[i];
        if (isElementTransparent(*e))
            transparentElements.items[transparent++] = e;
        else
            opaqueElements.items[opaque++] = e;
    }
    rebuildRenderElements(batch);
}

void ZagBody::updateRenderElements() {
    ZagRebuildBatch local;
    sortElementsByTransparency(local);
}

bool ZagBody::updateTransparencyTree(ZagRebuildBatch& batch) {
    // A body's flag once its children have theirs.
    walkSubtree(
        [&](ZagBody* b) {
            b->sortElementsByTransparency(batch);
            return ZtWalkStep::Into;
        },
        [](ZagBody* b) {
            bool childTransparent = false;
            for (int i = 0; i < b->children.count; ++i)
                childTransparent = childTransparent || b->children.items[i]->subtreeTransparent;
            b->subtreeTransparent = b->transparentElements.count > 0 || childTransparent
                                        ? true
                                        : b->anyBoneTransparent();
        });
    return subtreeTransparent;
}

bool ZagBody::updateTransparencyTree() {
    ZagRebuildBatch local;
    return updateTransparencyTree(local);
}

void ZagBody::groupElementsByMaterial(ZagRebuildBatch& batch) {
    // Each material's place in the order of first use, looked up once per
    // run of elements of one material: a body built group by group is one
    // run per material and stays as it is; otherwise the elements are
    // placed group by group in one more pass, so that a body of many
    // materials is not searched through once per material.
    const size_t n = static_cast<size_t>(elementCount_);
    Zag_BodyElement** e = elements.items;
    ZtIdTable<size_t, const ZagMaterial*> groupOf;
    std::vector<size_t> start;  // the elements of each group, then where it starts
    bool grouped = true;
    const auto forEachGroup = [&](auto visit) {
        size_t group = 0;
        for (size_t i = 0; i < n; ++i) {
            if (i == 0 || e[i]->material != e[i - 1]->material) {
                const auto added = groupOf.add(e[i]->material, start.size());
                if (added.second)
                    start.push_back(0);
                else
                    grouped = false;
                group = *added.first;
            }
            visit(i, group);
        }
    };
    forEachGroup([&start](size_t, size_t group) { ++start[group]; });
    if (!grouped) {
        size_t first = 0;
        for (size_t& s : start)
            first += std::exchange(s, first);
        std::vector<Zag_BodyElement*> placed(n);
        forEachGroup([&](size_t i, size_t group) { placed[start[group]++] = e[i]; });
        std::copy(placed.begin(), placed.end(), e);
    }
    rebuildRenderElements(batch);
}

void ZagBody::refreshGeometry(ZagRebuildBatch& batch) {
    computeBounds();
    rebuildRenderElements(batch);
}

void ZagBody::refreshGeometry() {
    ZagRebuildBatch local;
    refreshGeometry(local);
}

// ---------------------------------------------------------------------------
// Render elements and client arrays

void ZagBody::freeRenderElements() {
    // The large arrays serve the next build of a body of about this size.
    ZtKeptStorage::release(vertexArray);
    ZtKeptStorage::release(normalArray);
    ZtKeptStorage::release(texCoordArray);
    skinBatches.freeStorage();
    ZtKeptStorage::release(skinIndices);
    movingSlots.freeStorage();
    for (int i = 0; i < renderElementCount_; ++i)
        delete renderElements.items[i];
    renderElements.freeStorage();
    renderElementCount_ = 0;
}

void ZagBody::addRenderElement(std::unique_ptr<Zag_BodyRenderElement> r) {
    // The list grows by doubling: a body of many meshes has one render
    // element for each.
    if (renderElementCount_ >= renderElements.count)
        renderElements.setSizeFill(std::max(8, 2 * renderElements.count), nullptr);
    renderElements.items[renderElementCount_++] = r.release();
}

void ZagBody::rebuildRenderElements(ZagRebuildBatch& batch) {
    if (batch.noteRebuild(this))
        return;
    freeRenderElements();
    if (elementCount_ == 0)
        return;

    ZagVertexKeyMap keys;
    keys.reserveVertices(vertices.count);
    for (int i = 0; i < elementCount_; ++i)
        if (!elements.items[i]->hasEffects())
            addKeys(keys, *elements.items[i]);
    // The moving elements the skin batches draw get slots after the static
    // ones.
    ZagVertexKeyMap movingKeys(ZagVertexKeyMap::Moving);
    for (int i = 0; i < opaqueElements.count; ++i) {
        const Zag_BodyElement& e = *opaqueElements.items[i];
        if (e.hasEffects() && batchesMoving(e))
            addMovingKeys(movingKeys, e);
    }
    const int n = keys.count();
    const int slots = n + movingKeys.count();
    if (slots > 0) {
        ZtKeptStorage::setSize(vertexArray, 3 * slots);
        ZtKeptStorage::setSize(normalArray, 3 * slots);
        ZtKeptStorage::setSize(texCoordArray, 2 * slots);
        for (int i = 0; i < slots; ++i) {
            const ZagVertexKey& key = i < n ? keys.key(i) : movingKeys.key(i - n);
            float* position = vertexArray.items + 3 * i;
            float* normal = normalArray.items + 3 * i;
            position[0] = key.vertex->x;
            position[1] = key.vertex->y;
            position[2] = key.vertex->z;
            const ZtPoint& from = i < n ? key.normal : key.vertex->normal;
            normal[0] = from.x;
            normal[1] = from.y;
            normal[2] = from.z;
            texCoordArray.items[2 * i] = key.s;
            texCoordArray.items[2 * i + 1] = key.t;
        }
        movingSlots.setSize(movingKeys.count());
        for (int i = 0; i < movingKeys.count(); ++i)
            movingSlots.items[i] = ZagBody_MovingSlot{movingKeys.key(i).vertex, n + i};
    }
    buildRenderElementsOf(opaqueElements, false, keys);
    buildRenderElementsOf(transparentElements, true, keys);
    buildSkinBatches(movingKeys, n);
}

void ZagBody::buildSkinBatches(const ZagVertexKeyMap& movingKeys, int movingBase) {
    // The indices are counted first and written in place: the array of a
    // large body is made once at its size, never grown and copied.
    std::vector<int> counts(static_cast<size_t>(renderElementCount_));
    long long total = 0;
    for (int i = 0; i < renderElementCount_; ++i) {
        const Zag_BodyRenderElement& r = *renderElements.items[i];
        counts[static_cast<size_t>(i)] = r.skip ? -1 : smoothTriangleIndexCount(r);
        total += std::max(counts[static_cast<size_t>(i)], 0);
    }
    if (total > INT_MAX)
        ZtFatal("A body has more triangle indices than an array holds (%lld).", total);
    ZtKeptStorage::setSize(skinIndices, static_cast<int>(total));
    std::vector<ZagBody_SkinBatch> batches;
    std::vector<unsigned> slots;
    unsigned* out = skinIndices.items;
    bool open = false;  // the last batch takes more triangles
    for (int i = 0; i < renderElementCount_; ++i) {
        Zag_BodyRenderElement* r = renderElements.items[i];
        if (r->skip)
            continue;
        const int count = counts[static_cast<size_t>(i)];
        if (count < 0) {
            batches.push_back(ZagBody_SkinBatch{r, r->material(), r->usesTexCoords(), 0, 0, 0, 0});
            open = false;
            continue;
        }
        const int before = static_cast<int>(out - skinIndices.items);
        out = writeSmoothTriangles(out, *r, movingKeys, movingBase, slots);
        if (out - skinIndices.items != before + count)
            ZtFatal("A render element wrote %d triangle indices instead of %d.",
                    static_cast<int>(out - skinIndices.items) - before, count);
        ZagMaterial* m = r->material();
        const bool texCoords = r->usesTexCoords();
        if (!open || batches.back().material != m || batches.back().texCoords != texCoords) {
            batches.push_back(ZagBody_SkinBatch{nullptr, m, texCoords, before, 0, 0, 0});
            open = true;
        }
        batches.back().count += count;
    }
    // Runs without triangles draw nothing.
    batches.erase(
        std::remove_if(batches.begin(), batches.end(),
                       [](const ZagBody_SkinBatch& b) { return !b.element && b.count == 0; }),
        batches.end());
    for (ZagBody_SkinBatch& b : batches) {
        if (b.element)
            continue;
        const auto range =
            std::minmax_element(skinIndices.items + b.first, skinIndices.items + b.first + b.count);
        b.minSlot = *range.first;
        b.maxSlot = *range.second;
    }
    skinBatches.setSize(static_cast<int>(batches.size()));
    if (!batches.empty())
        std::memcpy(static_cast<void*>(skinBatches.items), batches.data(),
                    batches.size() * sizeof(ZagBody_SkinBatch));
}

void ZagBody::refreshMovingSlots() {
    for (int i = 0; i < movingSlots.count; ++i) {
        const ZagBody_MovingSlot& m = movingSlots.items[i];
        float* position = vertexArray.items + 3 * m.slot;
        float* normal = normalArray.items + 3 * m.slot;
        position[0] = m.vertex->x;
        position[1] = m.vertex->y;
        position[2] = m.vertex->z;
        normal[0] = m.vertex->normal.x;
        normal[1] = m.vertex->normal.y;
        normal[2] = m.vertex->normal.z;
    }
}

namespace {

// A run of polygons of one kind and material in an element list: the
// list's own slots while nothing else lies between its polygons (a body's
// polygons mostly follow each other), else a list of its own.
class PolygonRun {
public:
    explicit PolygonRun(const ZtArray<Zag_BodyElement*>& list) : list_(list) {}

    int count() const { return count_; }
    Zag_BodyElement* first() const { return items()[0]; }
    // Adds the element at index i of the list.
    void add(int i) {
        if (count_ == 0) {
            start_ = i;
            gathered_.clear();
        } else if (gathered_.empty() && start_ + count_ != i) {
            gathered_.assign(list_.items + start_, list_.items + start_ + count_);
        }
        if (!gathered_.empty() || start_ + count_ != i)
            gathered_.push_back(list_.items[i]);
        ++count_;
    }
    Zag_BodyElement* const* items() const {
        return gathered_.empty() ? list_.items + start_ : gathered_.data();
    }
    void clear() { count_ = 0; }

private:
    const ZtArray<Zag_BodyElement*>& list_;
    int start_ = 0;
    int count_ = 0;
    std::vector<Zag_BodyElement*> gathered_;  // empty while the run is the list's own slots
};

}  // namespace

void ZagBody::buildRenderElementsOf(const ZtArray<Zag_BodyElement*>& list, bool skip,
                                    const ZagVertexKeyMap& keys) {
    // Runs of polygons of one material, plain and textured apart; a run
    // stays open across elements of other kinds.
    PolygonRun plain(list), textured(list);
    auto emitPlain = [&] {
        if (plain.count() == 0)
            return;
        std::unique_ptr<ZagPolyGroupRenderElement> r(new ZagPolyGroupRenderElement(skip));
        r->build(keys, plain.items(), plain.count());
        addRenderElement(std::move(r));
        plain.clear();
    };
    auto emitTextured = [&] {
        if (textured.count() == 0)
            return;
        std::unique_ptr<ZagTPolyGroupRenderElement> r(new ZagTPolyGroupRenderElement(skip));
        r->build(keys, textured.items(), textured.count());
        addRenderElement(std::move(r));
        textured.clear();
    };
    for (int i = 0; i < list.count; ++i) {
        Zag_BodyElement* e = list.items[i];
        if (e->hasEffects()) {
            addRenderElement(std::make_unique<ZagBasicRenderElement>(e, skip));
        } else if (e->type == Zag_BodyElement::TMesh || e->type == Zag_BodyElement::TexturedTMesh) {
            auto r = std::make_unique<ZagTMeshRenderElement>(static_cast<ZagTMesh*>(e), skip);
            r->build(keys);
            addRenderElement(std::move(r));
        } else if (e->type == Zag_BodyElement::Polygon) {
            if (plain.count() > 0 && plain.first()->material != e->material)
                emitPlain();
            plain.add(i);
        } else if (e->type == Zag_BodyElement::TexturedPolygon) {
            auto* p = static_cast<ZagTexturedPolygon*>(e);
            if (textured.count() > 0) {
                auto* first = static_cast<ZagTexturedPolygon*>(textured.first());
                if (first->material != p->material ||
                    first->textureTransparent != p->textureTransparent)
                    emitTextured();
            }
            textured.add(i);
        } else {
            addRenderElement(std::make_unique<ZagBasicRenderElement>(e, skip));
        }
    }
    emitPlain();
    emitTextured();
}
