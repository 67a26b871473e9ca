/*
 * Makes placed strips from an object's own ones: copies them all, then transforms each copied
 * vertex in place.
 */
#include "base/ZtGeoObj.h"

ZtArray<ZtTMeshData> Zt_GeoObj::toTMeshData() const {
    ZtArray<ZtTMeshData> placed = tmeshData();
    for (int s = 0; s < placed.count; ++s) {
        ZtDArray<ZtPoint>& v = placed.items[s].vertices;
        for (int i = 0; i < v.count; ++i) ZtCoordSystem::transformPoint(v.items[i], v.items[i], matrix);
    }
    return placed;
}
