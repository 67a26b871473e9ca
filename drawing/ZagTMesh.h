// Triangle meshes of a drawable body: a strip through shared vertices with
// a swap flag per vertex, one face normal per triangle, and the same strip
// with a texture coordinate pair per vertex. Also the walk over a strip's
// triangles, the one rule every part of the system uses:
//
//   the first two vertices fill two slots; each later vertex i makes the
//   triangle (slot 0, slot 1, i) and then replaces the slot it is aimed at,
//   the aim moving to the other slot after each vertex; a non-zero swap
//   flag on vertex i moves the aim once more before its triangle is made.
//   Without swaps: (0,1,2), (2,1,3), (2,3,4), (4,3,5), ... all one winding.
//
// A plain mesh with swap flags is not drawn in immediate mode (its
// triangles are drawn through the body's render elements); a textured one
// is drawn as a plain strip.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"
#include "drawing/Zag_BodyElement.h"
#include "model/ZaTexture.h"

class ZaTMesh;
class ZaTexturedTMesh;
class ZagPolygon;
class ZagSliderGroup;
class ZagTexturedPolygon;
class ZagVertexTree;

// The triangles of a strip of `count` vertices; flags beyond swapCount
// count as 0.
class ZagStripWalker {
public:
    ZagStripWalker(const int* swaps, int swapCount, int count)
        : swaps_(swaps), swapCount_(swapCount), count_(count) {}

    bool done() const { return next_ >= count_; }
    // The current triangle's vertex indices; then moves on.
    void next(int& a, int& b, int& c);

private:
    const int* swaps_;
    int swapCount_;
    int count_;
    int slot_[2] = {0, 1};
    int aim_ = 0;
    int next_ = 2;
};

class ZagTMesh : public Zag_BodyElement {
public:
    ZagTMesh() : Zag_BodyElement(TMesh) {}
    // Material, the same vertex pointers, swap flags and face normals, as
    // an element of the given type.
    ZagTMesh(const ZagTMesh& other, int typeValue);
    ~ZagTMesh() override = default;

    // The model mesh's vertices converted and shared through the tree, its
    // swap flags (missing ones 0), then the face normals.
    void buildFrom(const ZaTMesh& mesh, ZagVertexTree& tree,
                   const ZtArray<ZagSliderGroup*>& groups);
    // Copies of both arrays (flags missing at the end are 0), then the face
    // normals.
    void setVertices(const ZtArray<ZagVertex*>& from, const ZtArray<int>& swapFlags);
    // Entry i the normal of the triangle that ends at vertex i; entries 0
    // and 1 repeat entry 2.
    void computeNormals();
    void remapFlex2Target(int oldId, int newId);
    // One polygon per triangle, in strip order, with the triangle's face
    // normal and the mesh's material.
    void toPolygons(ZtDArray<ZagPolygon>& out) const;

    float minX() const override { return extent(vertices.items, vertices.count, 0, false); }
    float maxX() const override { return extent(vertices.items, vertices.count, 0, true); }
    float minY() const override { return extent(vertices.items, vertices.count, 1, false); }
    float maxY() const override { return extent(vertices.items, vertices.count, 1, true); }
    float minZ() const override { return extent(vertices.items, vertices.count, 2, false); }
    float maxZ() const override { return extent(vertices.items, vertices.count, 2, true); }
    bool hasEffects() const override;
    void drawSmooth() override;
    void drawFlat() override;
    void drawOutline() override { drawFlat(); }
    // Vertices and swap flags reversed together, then the face normals
    // computed again for the new order.
    void reverse() override;

    ZtDArray<ZagVertex*> vertices;  // strip order; not owned
    ZtDArray<int> swaps;            // one per vertex
    bool hasSwaps = false;          // some swap flag is set
    ZtDArray<ZtPoint> faceNormals;  // one per vertex

protected:
    // The strip with the normal each vertex gets and, when given, its pair.
    void drawStrip(bool faceNormal, const ZaTextureCoords* pairs, int pairCount) const;
};

class ZagTexturedTMesh : public ZagTMesh {
public:
    ZagTexturedTMesh() { type = TexturedTMesh; }
    // The mesh part as a textured mesh; no texture coordinates.
    explicit ZagTexturedTMesh(const ZagTMesh& other) : ZagTMesh(other, TexturedTMesh) {}

    void buildFrom(const ZaTexturedTMesh& mesh, ZagVertexTree& tree,
                   const ZtArray<ZagSliderGroup*>& groups);
    // One pair per vertex from the first entries (missing ones 0, 0).
    void setTextureCoords(const ZtArray<ZaTextureCoords>& pairs);
    // One new textured polygon per triangle (the caller owns them).
    void toTexturedPolygons(ZtDArray<ZagTexturedPolygon*>& out) const;

    void drawSmooth() override;
    void drawFlat() override;
    void drawUntextured() override { ZagTMesh::drawSmooth(); }
    void reverse() override;

    ZtDArray<ZaTextureCoords> texCoords;  // one per vertex
    bool textureTransparent = false;      // set by the body's transparency test
};
