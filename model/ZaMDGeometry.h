// The GEOMETRY section of a version-2 model file as model data: the
// drawable geometry of one body, using the points of a named vertex set
// and its own texture coordinates by 1-based index, grouped by material.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"
#include "model/ZaTexture.h"

#include <cstdint>
#include <iosfwd>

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

private:
    void copyFrom(const ZaMDGeometry& other);
};
