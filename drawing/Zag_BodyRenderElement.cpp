/*
 * Turns body elements into draw calls, either by forwarding to the element's own drawing or by
 * drawing index lists prepared in advance. The lists hold slots of a key map, so build needs a map
 * made from the same vertices, texture coordinates and normals, and must run before drawing and
 * again when the slots change. Meshes keep separate indices for smooth and flat drawing, because
 * the normal is part of the key. Polygon groups keep one set of indices and store their face
 * normals beside it.
 */
#include "drawing/Zag_BodyRenderElement.h"

#include "base/ZtKeptStorage.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "drawing/ZagVertexKeyMap.h"
#include "graphics/ZgGL.h"

#include <type_traits>

namespace {

constexpr auto pairAt = &ZagVertexKeyMap::pairAt;

// The slot of a key the map must hold (it was built from the same
// elements); a key it lacks draws as slot 0 rather than out of the arrays.
unsigned slotOf(const ZagVertexKeyMap& keys, const ZagVertex* v, const ZaTextureCoords* tc,
                const ZtPoint& normal) {
    int slot = keys.find(v, tc, normal);
    return slot < 0 ? 0u : static_cast<unsigned>(slot);
}

}  // namespace

Zag_BodyRenderElement::~Zag_BodyRenderElement() { magic = 0; }

// A null material leaves whatever is bound in place.
void Zag_BodyRenderElement::bindUnlessCurrent(ZagMaterial* m) {
    if (m && m != ZagCurrentMaterial)
        m->bind();
}

// ---------------------------------------------------------------------------
// Basic

bool ZagBasicRenderElement::usesTexCoords() const {
    return element->type == Zag_BodyElement::TexturedPolygon ||
           element->type == Zag_BodyElement::TexturedTMesh;
}

void ZagBasicRenderElement::drawSmooth(bool bindMaterial) {
    if (bindMaterial)
        bindUnlessCurrent(element->material);
    element->drawSmooth();
}

void ZagBasicRenderElement::drawFlat() {
    bindUnlessCurrent(element->material);
    element->drawFlat();
}

// Unlike the flat pass, this binds no material and draws with the state the caller has set.
void ZagBasicRenderElement::drawOutline() { element->drawOutline(); }

void ZagBasicRenderElement::drawUntextured() { element->drawUntextured(); }

ZagMaterial* ZagBasicRenderElement::material() const { return element->material; }

// ---------------------------------------------------------------------------
// Triangle mesh

void ZagTMeshRenderElement::build(const ZagVertexKeyMap& keys) {
    // The separate triangles are appended further down, so a rebuild must start from empty lists
    // or the old triangles would stay in front.
    smoothIndices.freeStorage();
    flatIndices.freeStorage();
    separateTriangles = element->hasSwaps;
    const ZagTMesh& mesh = *element;
    // Null for an untextured mesh, whose keys are then all looked up without texture coordinates.
    const ZtArray<ZaTextureCoords>* pairs =
        mesh.type == Zag_BodyElement::TexturedTMesh
            ? &static_cast<const ZagTexturedTMesh&>(mesh).texCoords
            : nullptr;
    int n = mesh.vertices.count;
    ZtDArray<unsigned> smooth, flat;
    smooth.setSize(n);
    flat.setSize(n);
    for (int i = 0; i < n; ++i) {
        const ZagVertex* v = mesh.vertices.items[i];
        const ZaTextureCoords* tc = pairs ? pairAt(*pairs, i) : nullptr;
        // The two lookups differ only in the normal, so a vertex may have smooth slot 4 and flat
        // slot 9. Face normals are read once per vertex and must be at least as many as the
        // vertices.
        smooth.items[i] = slotOf(keys, v, tc, v->normal);
        flat.items[i] = slotOf(keys, v, tc, mesh.faceNormals.items[i]);
    }
    if (!separateTriangles) {
        // Counts indices, not triangles: a strip of 6 vertices draws 4 triangles from 6 indices,
        // where separate triangles would need 12.
        count = n;
        smoothIndices = smooth;
        flatIndices = flat;
        return;
    }
    // The strip's triangles one by one, each ending at the vertex whose
    // face normal is its own (flat shading takes the last vertex's).
    count = 0;
    int a, b, c;
    // The walker yields positions in the mesh, which are mapped to slots below: position 2 with
    // smooth slot 7 appends 7. Both lists get the same triangles in the same order, so one count
    // serves them.
    for (ZagStripWalker walk(mesh.swaps.items, mesh.swaps.count, n); !walk.done();) {
        walk.next(a, b, c);
        for (int k : {a, b, c}) {
            smoothIndices.append(smooth.items[k]);
            flatIndices.append(flat.items[k]);
        }
        count += 3;
    }
}

// The indices are taken over without a key map, so they fit only arrays numbered like those of the
// source. Both render elements then refer to the same mesh.
void ZagTMeshRenderElement::assign(const ZagTMeshRenderElement& other) {
    kind = other.kind;
    skip = other.skip;
    element = other.element;
    count = other.count;
    separateTriangles = other.separateTriangles;
    smoothIndices = other.smoothIndices;
    flatIndices = other.flatIndices;
}

bool ZagTMeshRenderElement::usesTexCoords() const {
    return element->type == Zag_BodyElement::TexturedTMesh;
}

ZagMaterial* ZagTMeshRenderElement::material() const { return element->material; }

void ZagTMeshRenderElement::drawIndices(const ZtDArray<unsigned>& indices) const {
    if (separateTriangles)
        ZgDrawIndexedTriangles(indices.items, count);
    else
        ZgDrawIndexedTriangleStrip(indices.items, count);
}

void ZagTMeshRenderElement::drawSmooth(bool bindMaterial) {
    if (bindMaterial)
        bindUnlessCurrent(element->material);
    drawIndices(smoothIndices);
}

void ZagTMeshRenderElement::drawFlat() {
    bindUnlessCurrent(element->material);
    drawIndices(flatIndices);
}

// ---------------------------------------------------------------------------
// Polygon groups

ZagTriangleStore::~ZagTriangleStore() { ZtKeptStorage::release(indices); }

// Sizes the store for n triangles of three indices each; the triangles are then handed out one by
// one.
void ZagTriangleStore::init(int n) {
    ZtKeptStorage::setSize(indices, 3 * n);
    used_ = 0;
}

// Returns the next free triple and counts it as used: with 2 triangles used it gives the address
// of index 6 and the count becomes 3. There must be room left from init.
unsigned* ZagTriangleStore::addTriangle() { return indices.items + 3 * used_++; }

template <class P>
void ZagPolyGroupRenderElement::buildFans(const ZagVertexKeyMap& keys,
                                          Zag_BodyElement* const* polygons, int n, bool textured) {
    // The cast is unchecked, so every polygon passed in must really be a P.
    auto polygon = [polygons](int i) -> const P& { return *static_cast<const P*>(polygons[i]); };
    int triangleCount = 0;
    // A polygon of c corners makes c - 2 triangles, and one with fewer than 3 makes none: 5, 2 and
    // 4 corners give 3 + 0 + 2 = 5. The filling loop must skip the same polygons, since the
    // storage is sized only here.
    for (int i = 0; i < n; ++i)
        if (polygon(i).vertices.count >= 3)
            triangleCount += polygon(i).vertices.count - 2;
    triangles.init(triangleCount);
    // Every slot is written below, one per triangle.
    ZtKeptStorage::setSize(faceNormals, triangleCount);
    // The first polygon's material stands for the whole group, even when that polygon has too few
    // corners to be drawn.
    groupMaterial = n > 0 ? polygon(0).material : nullptr;
    for (int i = 0; i < n; ++i) {
        const P& p = polygon(i);
        if (p.vertices.count < 3)
            continue;
        auto slot = [&](int k) {
            const ZagVertex* v = p.vertices.items[k];
            const ZaTextureCoords* tc = nullptr;
            // Decided at compile time, so that a polygon class without texture coordinates
            // compiles too.
            if constexpr (std::is_same<P, ZagTexturedPolygon>::value)
                tc = textured ? pairAt(p.texCoords, k) : nullptr;
            return slotOf(keys, v, tc, v->normal);
        };
        // Every triangle of the fan starts at corner 0: corners in slots 3, 4, 5, 6 give 3, 4, 5
        // and then 3, 5, 6.
        unsigned first = slot(0), previous = slot(1);
        for (int k = 2; k < p.vertices.count; ++k) {
            unsigned next = slot(k);
            // Must come before addTriangle, while the triangle count is still the index of the
            // triangle about to be added.
            faceNormals.items[triangles.triangleCount()] = p.faceNormal;
            unsigned* t = triangles.addTriangle();
            t[0] = first;
            t[1] = previous;
            t[2] = next;
            previous = next;
        }
    }
}

ZagPolyGroupRenderElement::~ZagPolyGroupRenderElement() { ZtKeptStorage::release(faceNormals); }

void ZagPolyGroupRenderElement::build(const ZagVertexKeyMap& keys, Zag_BodyElement* const* polygons,
                                      int n) {
    buildFans<ZagPolygon>(keys, polygons, n, false);
}

void ZagTPolyGroupRenderElement::build(const ZagVertexKeyMap& keys,
                                       Zag_BodyElement* const* polygons, int n) {
    buildFans<ZagTexturedPolygon>(keys, polygons, n, true);
}

void ZagPolyGroupRenderElement::drawSmooth(bool bindMaterial) {
    if (bindMaterial)
        bindUnlessCurrent(groupMaterial);
    // The triples lie back to back, so one call draws the whole group; an empty group has no first
    // triangle to point to.
    if (triangles.triangleCount() > 0)
        ZgDrawIndexedTriangles(triangles.triangle(0), 3 * triangles.triangleCount());
}

void ZagPolyGroupRenderElement::drawFlat() {
    bindUnlessCurrent(groupMaterial);
    // The indices name keys with vertex normals, so each triangle is drawn by itself after its
    // face normal is made the current one. OpenGL uses the current normal only while no normal
    // array is enabled.
    for (int t = 0; t < triangles.triangleCount(); ++t) {
        ZgNormal3fv(&faceNormals.items[t].x);
        ZgDrawIndexedTriangles(triangles.triangle(t), 3);
    }
}
