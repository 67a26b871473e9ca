/*
 * Builds strips of shared vertices and turns them into face normals, separate polygons or
 * immediate-mode drawing. The normals and both polygon conversions go through ZagStripWalker, so
 * they agree on corner order and on the effect of swap flags. Vertices, swaps, face normals and
 * texture pairs are parallel arrays indexed by strip position, and a change to the vertices or
 * flags has to be followed by computeNormals. The textured mesh adds its pairs after the base
 * class has set the vertices.
 */
#include "drawing/ZagTMesh.h"

#include "drawing/ZagPolygon.h"
#include "drawing/ZagVertex.h"
#include "drawing/ZagVertexTree.h"
#include "graphics/ZgGL.h"
#include "model/ZaTMesh.h"

#include <algorithm>
#include <new>

void ZagStripWalker::next(int& a, int& b, int& c) {
    c = next_;
    // The flag is applied before the corners are read but only changes which slot this vertex
    // replaces. With a flag on vertex 3 alone, its triangle is still (2,1,3), but vertex 4 then
    // makes (3,1,4) instead of (2,3,4).
    if (c < swapCount_ && swaps_[c] != 0)
        aim_ = 1 - aim_;
    a = slot_[0];
    b = slot_[1];
    slot_[aim_] = c;
    aim_ = 1 - aim_;
    ++next_;
}

ZagTMesh::ZagTMesh(const ZagTMesh& other, int typeValue)
    : Zag_BodyElement(other, typeValue),
      vertices(other.vertices),
      swaps(other.swaps),
      hasSwaps(other.hasSwaps),
      faceNormals(other.faceNormals) {}

void ZagTMesh::buildFrom(const ZaTMesh& mesh, ZagVertexTree& tree,
                         const ZtArray<ZagSliderGroup*>& groups) {
    ZtDArray<ZagVertex*> shared;
    shared.setSize(mesh.vertices.count);
    for (int i = 0; i < mesh.vertices.count; ++i)
        shared.items[i] = tree.share(new ZagVertex(mesh.vertices.items[i], groups));
    setVertices(shared, mesh.swapFlags);
}

void ZagTMesh::setVertices(const ZtArray<ZagVertex*>& from, const ZtArray<int>& swapFlags) {
    vertices = from;
    swaps.setSize(0);
    swaps.setSizeFill(vertices.count, 0);
    hasSwaps = false;
    // Flags beyond the last vertex are ignored and do not set hasSwaps.
    for (int i = 0; i < vertices.count && i < swapFlags.count; ++i) {
        swaps.items[i] = swapFlags.items[i];
        hasSwaps = hasSwaps || swaps.items[i] != 0;
    }
    // Has to come last, since the walk reads both the vertices and the flags.
    computeNormals();
}

void ZagTMesh::computeNormals() {
    faceNormals.setSize(0);
    faceNormals.setSizeFill(vertices.count, ZtPoint());
    // Without a triangle the entries stay at the default point, and entry 2, which is copied
    // below, may not exist.
    if (vertices.count < 3)
        return;
    int a, b, c;
    for (ZagStripWalker walk(swaps.items, swaps.count, vertices.count); !walk.done();) {
        walk.next(a, b, c);
        // Stored at the vertex that completes the triangle. OpenGL takes the flat shading of a
        // strip triangle from that same vertex, so drawStrip can send entry i with vertex i.
        ZtTriangleNormal(faceNormals.items[c], *vertices.items[a], *vertices.items[b],
                         *vertices.items[c]);
    }
    faceNormals.items[0] = faceNormals.items[2];
    faceNormals.items[1] = faceNormals.items[2];
}

void ZagTMesh::remapFlex2Target(int oldId, int newId) {
    remapFlex2Targets(vertices.items, vertices.count, oldId, newId);
}

void ZagTMesh::toPolygons(ZtDArray<ZagPolygon>& out) const {
    int a, b, c;
    for (ZagStripWalker walk(swaps.items, swaps.count, vertices.count); !walk.done();) {
        walk.next(a, b, c);
        ZagVertex* corners[3] = {vertices.items[a], vertices.items[b], vertices.items[c]};
        ZagPolygon p;
        p.setVertices(corners, 3);
        p.faceNormal = faceNormals.items[c];
        p.material = material;
        out.append(p);
    }
}

bool ZagTMesh::hasEffects() const { return anyHasEffects(vertices.items, vertices.count); }

void ZagTMesh::drawStrip(bool faceNormal, const ZaTextureCoords* pairs, int pairCount) const {
    ZgBeginTriangleStrip();
    for (int i = 0; i < vertices.count; ++i) {
        const ZagVertex* v = vertices.items[i];
        // Normal and texture pair come before the vertex call, because OpenGL attaches the current
        // attributes to a vertex when it is issued. Vertices past pairCount reuse the last pair
        // set.
        ZgNormal3fv(faceNormal ? &faceNormals.items[i].x : &v->normal.x);
        if (i < pairCount)
            ZgTexCoord2f(pairs[i].s, pairs[i].t);
        ZgVertex3fv(&v->x);
    }
    ZgEndTriangleStrip();
}

void ZagTMesh::drawSmooth() {
    if (!hasSwaps)
        drawStrip(false, nullptr, 0);
}

void ZagTMesh::drawFlat() {
    if (!hasSwaps)
        drawStrip(true, nullptr, 0);
}

void ZagTMesh::reverse() {
    std::reverse(vertices.items, vertices.items + vertices.count);
    std::reverse(swaps.items, swaps.items + swaps.count);
    // Recomputed rather than negated: reversing a strip of an even number
    // of vertices keeps the winding of its triangles, and each entry now
    // belongs to another triangle.
    computeNormals();
}

// ---------------------------------------------------------------------------
// Textured mesh

void ZagTexturedTMesh::buildFrom(const ZaTexturedTMesh& mesh, ZagVertexTree& tree,
                                 const ZtArray<ZagSliderGroup*>& groups) {
    // The vertices must be in place first, as setTextureCoords sizes its array by their number.
    ZagTMesh::buildFrom(mesh, tree, groups);
    setTextureCoords(mesh.textureCoords);
}

void ZagTexturedTMesh::setTextureCoords(const ZtArray<ZaTextureCoords>& pairs) {
    texCoords.setSize(0);
    texCoords.setSize(vertices.count);
    for (int i = 0; i < vertices.count; ++i)
        new (texCoords.items + i)
            ZaTextureCoords(i < pairs.count ? pairs.items[i] : ZaTextureCoords());
}

void ZagTexturedTMesh::toTexturedPolygons(ZtDArray<ZagTexturedPolygon*>& out) const {
    int a, b, c;
    for (ZagStripWalker walk(swaps.items, swaps.count, vertices.count); !walk.done();) {
        walk.next(a, b, c);
        ZagVertex* corners[3] = {vertices.items[a], vertices.items[b], vertices.items[c]};
        auto* p = new ZagTexturedPolygon;
        p->setVertices(corners, 3);
        p->faceNormal = faceNormals.items[c];
        p->material = material;
        // The pairs follow the corner order a, b, c, so pair k of the polygon belongs to its
        // corner k.
        for (int k : {a, b, c})
            p->texCoords.append(k < texCoords.count ? texCoords.items[k] : ZaTextureCoords());
        out.append(p);
    }
}

void ZagTexturedTMesh::drawSmooth() { drawStrip(false, texCoords.items, texCoords.count); }

void ZagTexturedTMesh::drawFlat() { drawStrip(true, texCoords.items, texCoords.count); }

void ZagTexturedTMesh::reverse() {
    ZagTMesh::reverse();
    // The pairs turn with the vertices so that pair i still belongs to vertex i. The base call
    // does not read them, and fewer than two need no reversal.
    if (texCoords.count >= 2)
        std::reverse(texCoords.items, texCoords.items + texCoords.count);
}
