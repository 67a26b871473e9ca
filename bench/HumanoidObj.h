// The OBJ form of a model data's mesh, for the benchmarks that read the
// same mesh with OBJ readers: the points, the texture coordinates of each
// textured GEOMETRY record, every polygon (with its texture coordinates
// where it has them), the triangle strips as triangles and the lines; one
// group per body.
#pragma once

#include "model/ZaMDGeometry.h"
#include "model/ZaMDVertices.h"
#include "model/ZaModelData.h"

#include <cstdio>
#include <map>
#include <string>

namespace bench {

// Builds the whole text in two passes: first the points of all vertex sets, then each geometry
// record's texture coordinates, group line and primitives. OBJ numbers points and texture
// coordinates in one run through the file, while the model's indices are local to a set or record,
// so each index is shifted by a base as it is written. The points come first so that the base of
// each set is known before a geometry names it.
inline std::string objTextOf(const ZaModelData& md) {
    std::string out;
    char buf[160];
    std::map<std::string, int> vertexBase;  // set name -> index of its first point - 1
    int points = 0;
    for (int i = 0; i < md.vertices.count; ++i) {
        const ZaMDVertices& set = *md.vertices.items[i];
        // The count of points written so far: after a first set of 8 points the next has base 8,
        // and its index 1 comes out as 9. A repeated set name keeps the last base.
        vertexBase[set.name.chars()] = points;
        for (int k = 0; k < set.coordinates.count; ++k) {
            const ZtPoint& p = set.coordinates.items[k];
            std::snprintf(buf, sizeof buf, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
            out += buf;
        }
        points += set.coordinates.count;
    }
    int texCoords = 0;
    for (int g = 0; g < md.geometries.count; ++g) {
        const ZaMDGeometry& geometry = *md.geometries.items[g];
        // A name that no vertex set has gives base 0, since operator[] inserts a zero.
        const int v0 = vertexBase[geometry.vertices.chars()];
        // Taken before this record's coordinates are added to the count, so that its first one is
        // t0 + 1.
        const int t0 = texCoords;
        for (int k = 0; k < geometry.textureCoords.count; ++k) {
            std::snprintf(buf, sizeof buf, "vt %.4f %.4f\n", geometry.textureCoords.items[k].s,
                          geometry.textureCoords.items[k].t);
            out += buf;
        }
        texCoords += geometry.textureCoords.count;
        out += "g " + std::string(geometry.body.chars()) + "\n";
        for (int m = 0; m < geometry.materialGroups.count; ++m) {
            const ZaMDMaterialGroup& group = *geometry.materialGroups.items[m];
            auto faces = [&](const ZaMDIndexLists& lists, const char* kind) {
                for (int k = 0; k < lists.primitiveCount(); ++k) {
                    out += kind;
                    for (int c = 0; c < lists.primitiveSize(k); ++c)
                        out += " " + std::to_string(v0 + lists.primitive(k)[c]);
                    out += '\n';
                }
            };
            auto texturedFaces = [&](const ZaMDTIndexLists& lists) {
                for (int k = 0; k < lists.primitiveCount(); ++k) {
                    out += 'f';
                    for (int c = 0; c < lists.primitiveSize(k); ++c)
                        out += " " + std::to_string(v0 + lists.primitive(k)[c].vertexIndex) + "/" +
                               std::to_string(t0 + lists.primitive(k)[c].texCoordIndex);
                    out += '\n';
                }
            };
            // A strip of n indices gives n - 2 triangles: 1 2 3 4 with base 0 becomes 1 2 3 and 2
            // 3 4. One shorter than three gives none.
            auto stripTriangles = [&](const ZaMDIndexLists& lists) {
                for (int k = 0; k < lists.primitiveCount(); ++k)
                    for (int c = 0; c + 2 < lists.primitiveSize(k); ++c)
                        out += "f " + std::to_string(v0 + lists.primitive(k)[c]) + " " +
                               std::to_string(v0 + lists.primitive(k)[c + 1]) + " " +
                               std::to_string(v0 + lists.primitive(k)[c + 2]) + "\n";
            };
            faces(group.polygons, "f");
            texturedFaces(group.texturedPolygons);
            stripTriangles(group.triangleStrips);
            faces(group.lines, "l");
        }
    }
    return out;
}

}  // namespace bench
