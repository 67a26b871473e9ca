// The GEOMETRY section of a version-2 model file as model data: the
// drawable geometry of one body, using the points of a named vertex set
// and its own texture coordinates by 1-based index, grouped by material.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtNameSet.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"
#include "model/ZaTexture.h"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class ZtErrorState;
struct ZaMDMaterial;
class ZaMDVertices;

// One corner of a textured primitive.
struct ZaMDTVertexIndex {
    int vertexIndex = 0;     // 1-based into the vertex set
    int texCoordIndex = 0;   // 1-based into the geometry's texture coordinates
};

// A bone: its two end points in the body's frame.
struct ZaMDBone {
    ZtPoint first;
    ZtPoint second;
};

// All primitives of one kind, one after the other in `indices`; primitive k
// spans indices[offsets[k]] .. indices[offsets[k + 1] - 1]. offsets is
// never empty: an empty list holds the single offset 0.
template <class Index>
struct ZaMDIndexListsOf {
    ZtDArray<Index> indices;
    ZtDArray<uint64_t> offsets;

    ZaMDIndexListsOf() { offsets.append(0); }
    int primitiveCount() const { return offsets.count - 1; }
    const Index* primitive(int k) const { return indices.items + offsets.items[k]; }
    int primitiveSize(int k) const {
        return static_cast<int>(offsets.items[k + 1] - offsets.items[k]);
    }
    void clear() {
        indices.setSize(0);
        offsets.setSize(0);
        offsets.append(0);
    }
};
using ZaMDIndexLists = ZaMDIndexListsOf<int>;
using ZaMDTIndexLists = ZaMDIndexListsOf<ZaMDTVertexIndex>;

// One MATERIAL_GROUP block: the bones and primitives of one material.
struct ZaMDMaterialGroup {
    ZtStr material;                          // MATERIAL name; null when the block names none
    ZtDArray<ZaMDBone> bones;                // BONES
    ZaMDIndexLists polygons;                 // POLYGONS
    ZaMDIndexLists triangleStrips;           // TRIANGLE_STRIPS
    ZaMDTIndexLists texturedPolygons;        // TEXTURED_POLYGONS
    ZaMDTIndexLists texturedTriangleStrips;  // TEXTURED_TRIANGLE_STRIPS
    ZaMDIndexLists lines;                    // LINES
    int lineWidth = 1;                       // LINE_WIDTH, at least 1

    void clear();
    // Bones plus the primitives of the five lists.
    int elementCount() const;
    // Some list holds a primitive (bones do not count).
    bool hasPrimitives() const;

    // Reads a MATERIAL_GROUP block. When materials is given, MATERIAL must
    // name one of them. False after a message on the global error state.
    bool read(const ZtStr& text, const ZtDArray<ZaMDMaterial*>* materials);
    // The block's text where it stands (see ZaMDEntries); materials, when
    // given, holds the names MATERIAL may take.
    bool readText(std::string_view text, const ZtNameSet* materials);
    // Lines of indices, one primitive per line, cleaned as they are read:
    // a vertex equal to the one before it goes, a closed kind loses a last
    // vertex equal to its first, and too short a primitive is dropped, each
    // with a warning naming the kind. False after an error.
    bool readIndexLists(const ZtStr& text, ZaMDIndexLists& lists, bool closed, bool isLine,
                        const char* kind);
    bool readTIndexLists(const ZtStr& text, ZaMDTIndexLists& lists, bool closed, bool isLine,
                         const char* kind);
    bool write(std::ostream& os, bool writeBones) const;
    // The first vertex index above vertexCount, reported on state.
    bool checkVertexIndices(int vertexCount, ZtErrorState& state) const;
    // Textured polygons and strips become plain ones, after those the
    // group has; their texture-coordinate indices go.
    void dropTextures();
};

// One GEOMETRY section. Owns its material groups.
class ZaMDGeometry {
public:
    ZtStr body;                                // BODY name
    ZtStr vertices;                            // VERTICES name; null selects the unnamed set
    ZtDArray<ZaTextureCoords> textureCoords;   // pair i (from 0) is index i + 1
    ZtDArray<ZaMDMaterialGroup*> materialGroups;   // file order

    ZaMDGeometry() = default;
    ZaMDGeometry(const ZaMDGeometry& other) { copyFrom(other); }
    ZaMDGeometry& operator=(const ZaMDGeometry& other);
    ~ZaMDGeometry() { materialGroups.deleteAll(); }

    // Deletes the groups, makes both names null, empties the coordinates.
    void clear();
    bool hasPrimitives() const;
    // The first group of that material name (null matches only null).
    ZaMDMaterialGroup* findMaterialGroup(const ZtStr& material) const;
    void renameMaterial(const char* oldName, const char* newName);
    ZaMDMaterialGroup* addMaterialGroup(const ZaMDMaterialGroup& group);

    // Reads a GEOMETRY block (the format is described in ZaMDGeometry.cpp).
    // materials: the MATERIAL records a group may name, or null when the
    // materials are defined elsewhere. False after a message.
    bool read(const ZtStr& text, const ZtDArray<ZaMDMaterial*>* materials);
    bool read(std::istream& is, const ZtDArray<ZaMDMaterial*>* materials);
    // The block's text where it stands (see ZaMDEntries); materials, when
    // given, holds the names a group's MATERIAL may take.
    bool readText(std::string_view text, const ZtNameSet* materials);
    // Groups without primitives are left out when writeBones is false.
    bool write(std::ostream& os, bool writeBones) const;
    // Every vertex index against the geometry's vertex set, the one its
    // VERTICES names (null when there is none); false after a message on
    // state.
    bool checkVertices(const ZaMDVertices* set, ZtErrorState& state) const;
    // Where, in the text the geometry was read from, stands the primitive
    // line of the index checkVertices refuses against a set of vertexCount
    // points; null when none lies beyond.
    const char* placeOfIndexBeyond(std::string_view text, int vertexCount) const;
    // Every group untextured, then the texture coordinates emptied.
    void dropTextures();

private:
    void copyFrom(const ZaMDGeometry& other);
};

// One primitive's indices separated by single blanks (textured: v/t).
void ZaMDWriteIndices(const int* indices, int n, std::ostream& os);
void ZaMDWriteTIndices(const ZaMDTVertexIndex* pairs, int n, std::ostream& os);
// A copy of a run of vertex indices with the shift added.
ZtDArray<int> ZaMDShiftedIndices(const int* first, int n, int shift);
// A copy of a run of textured indices with the shifts added.
ZtDArray<ZaMDTVertexIndex> ZaMDShiftedTIndices(const ZaMDTVertexIndex* first, int n,
                                               int vertexShift, int texCoordShift);
