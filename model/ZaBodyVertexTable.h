// What the conversion of a body-level model into model data uses to turn
// per-corner vertices into shared, 1-based indexed coordinates: the vertex
// table of one body (with the process-wide switch that merges corners at
// equal positions), the table of a GEOMETRY record's distinct texture
// coordinates, the walk over the triangles of a triangle mesh, and the
// material ids a body's elements use. They live only while one conversion
// runs (model/ZaModelDataFromModel.cpp); nothing here reports errors.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"
#include "model/ZaMDLimits.h"
#include "model/ZaTexture.h"
#include "model/ZaVertex.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class ZaBody;
class ZaTMesh;

// Orders positions by x, then y, then z, each compared exactly (no
// tolerance; 0 and -0 are one value). Not-a-number coordinates sort after
// every number and equal each other, so the order stays strict and weak
// whatever a model holds.
struct ZaPointLess {
    static bool less(float a, float b);
    bool operator()(const ZtPoint& a, const ZtPoint& b) const;
};

// ---------------------------------------------------------------------------
// [SECTION] Exact index of float keys

// An index from keys of N floats to ints (for N = 2 and 3), with the
// equality that ZaPointLess orders by: each float compared exactly, 0
// equal to -0, every NaN equal to every other. A hash table, so that a
// look-up costs about one probe of memory however many keys it holds.
template <int N>
class ZaExactFloatIndex {
public:
    // The int stored for key; -1 when there is none.
    int find(const float* key) const;
    // The place of key's int: the stored one, or -1 for a key just added,
    // which stays as though absent until a non-negative int is set there.
    // Valid until the next call of place.
    int& place(const float* key);
    // Room for about n keys, so that filling up to them moves no slot.
    void reserve(size_t n);

private:
    struct Slot {
        uint32_t key[N];  // each float's bits, -0 as 0 and every NaN alike
        int value = -1;   // -1: free
    };
    static uint32_t bitsOf(float f);
    void keyOf(const float* key, uint32_t* bits) const;
    static uint64_t hashOf(const uint32_t* bits);
    size_t slotOf(const uint32_t* bits) const;
    void grow();
    void rehash(size_t slots);

    std::vector<Slot> slots_;  // a power of two of them, at most half used
    size_t used_ = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] Vertex table of one body

// The corners of a body's polygons, textured polygons, triangle meshes of
// both kinds and lines as a list of vertices, with an index from each
// position to the first vertex there. With mergeEqualPositions on, every
// distinct position is listed once, in order of first appearance, keeping
// the effects of the first corner met there; with it off, every corner
// visited is listed (and the index still names the first of each position).
//
// While it is made the table also notes, for every corner of the body's
// elements, the index of the first vertex at its position (what indexOf
// gives for it), so that the GEOMETRY record of the same body takes its
// indices in order from cornerIndices instead of looking each corner up
// again in the index, whose probes land anywhere in memory.
class ZaBodyVertexTable {
public:
    // The process-wide merge switch: on at start; the conversions set it for
    // their duration and switch it on again when they finish.
    static bool mergeEqualPositions;

    // The kinds of element, each with its own list of corner indices.
    enum Kind { Polygons, TexturedPolygons, TMeshes, TexturedTMeshes, Lines, kKinds };

    // The table of the body: polygons' corners (list order, corner order),
    // textured polygons' corners, each triangle mesh of at least three
    // vertices triangle by triangle as ZaTMeshTriangleWalker yields them,
    // the same for textured triangle meshes, then the lines' corners.
    // Flexible polygons and bones add nothing.
    explicit ZaBodyVertexTable(const ZaBody& body);
    // A table of given vertices: the entries in their order, each once
    // (the merge switch plays no part), and the entry of every corner of
    // the body's elements, by the corner's address. A conversion whose
    // corners are copies of shared vertices (the graphic model's) lists its
    // own vertices this way.
    ZaBodyVertexTable(int bodyId, const ZtArray<ZaVertex>& entries,
                      std::unordered_map<const ZaVertex*, int> cornerEntries);
    ZaBodyVertexTable(const ZaBodyVertexTable&) = delete;
    ZaBodyVertexTable& operator=(const ZaBodyVertexTable&) = delete;

    // The table index (from 0) for v: with merging on, the index of the
    // vertex already at v's position; otherwise a copy of v (effects cloned)
    // is appended and its index returned. -1 once the table holds as many
    // vertices as a model file's list may (ZaMDMaxListLength).
    int addVertex(const ZaVertex& v);
    // The index of the first vertex at exactly p; -1 when there is none.
    int indexOf(const ZtPoint& p) const;
    // For every corner of the body's elements of the kind, element after
    // element in list order and corner after corner, the index of the
    // first vertex at its position (-1 where the table was full). A
    // triangle mesh gives one per vertex, in vertex order; one of fewer
    // than three vertices gives none. Empty for given vertices.
    const std::vector<int>& cornerIndices(Kind kind) const { return corners_[kind]; }
    // The entry of a corner of the body's elements: the one it was given
    // for, or else the first vertex at its position; -1 when there is none.
    int indexOfCorner(const ZaVertex& corner) const;
    // The entry that the effects of vertex i are filed under: i for given
    // vertices, else the first vertex at its position.
    int effectIndex(int i) const;

    int bodyId() const { return bodyId_; }
    // Whether the table was made from given vertices.
    bool given() const { return given_; }
    int vertexCount() const { return filler_.count(); }
    const ZaVertex& vertex(int i) const { return vertices_.items[i]; }
    // Whether every corner visited found its place (see addVertex).
    bool complete() const { return complete_; }

private:
    // addVertex, noting the first index at the position; -1 when full.
    int add(const ZaVertex& v);

    int bodyId_;
    bool complete_ = true;
    ZtArray<ZaVertex> vertices_;
    ZaMDArrayFiller<ZaVertex> filler_{vertices_};  // trims vertices_ before it goes
    ZaExactFloatIndex<3> positions_;
    std::vector<int> firstAt_;          // by vertex: the first vertex at its position
    std::vector<int> corners_[kKinds];  // see cornerIndices; empty for given vertices
    bool given_ = false;  // made from given vertices
    std::unordered_map<const ZaVertex*, int> cornerEntries_;
};

// ---------------------------------------------------------------------------
// [SECTION] Texture coordinates of one GEOMETRY record

// The distinct (s, t) pairs in order of first appearance, compared exactly.
class ZaTextureCoordTable {
public:
    // The 0-based place of the pair, appending it when it is new.
    int add(const ZaTextureCoords& st);
    const ZtArray<ZaTextureCoords>& pairs() const { return pairs_; }

private:
    ZtDArray<ZaTextureCoords> pairs_;
    ZaExactFloatIndex<2> places_;
};

// ---------------------------------------------------------------------------
// [SECTION] Triangles of a triangle mesh

// Walks the triangles of a strip: a mesh of n vertices gives n - 2
// triangles; without swap flags (0,1,2), (2,1,3), (2,3,4), (4,3,5), ... A
// non-zero swap flag on the newest vertex keeps the other older corner.
// A mesh with fewer swap flags than vertices counts the missing ones as 0.
class ZaTMeshTriangleWalker {
public:
    explicit ZaTMeshTriangleWalker(const ZaTMesh& mesh) : mesh_(mesh) {}

    // No triangle is left.
    bool done() const;
    // The current triangle's vertex indices; then moves on to the next.
    void next(int& a, int& b, int& c);

private:
    const ZaTMesh& mesh_;
    bool replaceSecond_ = false;
    int index_[3] = {0, 1, 2};
};

// The distinct material ids of the body's bones, polygons, textured
// polygons, triangle meshes, textured triangle meshes and lines (in that
// order, each in list order), in order of first use. Flexible polygons are
// not looked at.
void ZaBodyMaterialIds(const ZaBody& body, ZtDArray<int>& ids);
