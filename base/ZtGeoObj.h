// The interface through which a geometric object hands its surface to the
// model library as triangle strips: ZtTMeshData is one strip (its vertices
// and one flag per vertex, which the model takes as the strip's swap flags),
// Zt_GeoObj an object with a placement matrix that produces its strips in
// its own coordinates.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtPoint.h"

class ZtTMeshData {
public:
    ZtDArray<ZtPoint> vertices;  // in strip order
    ZtDArray<int> swapFlags;     // one per vertex

    ZtTMeshData() = default;
    ZtTMeshData(const ZtTMeshData& other) = default;
    // Both arrays become copies of the other's, at its size.
    ZtTMeshData& operator=(const ZtTMeshData& other) = default;
};

ZT_BITWISE_MOVABLE(ZtTMeshData);

class Zt_GeoObj {
public:
    virtual ~Zt_GeoObj() = default;

    // The strips in the object's own coordinates, owned by the object.
    virtual const ZtArray<ZtTMeshData>& tmeshData() const = 0;
    // A copy of the strips with every vertex placed by the matrix (the full
    // 4x4 product with the division by w); the flags are copied unchanged.
    ZtArray<ZtTMeshData> toTMeshData() const;

    ZtCoordSystem matrix;  // places the object in its parent frame
};
