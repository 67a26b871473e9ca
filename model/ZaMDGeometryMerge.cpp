// Editing model data at the level of its records: the geometry of another
// model data merged into this one, and textured primitives made plain.
#include "model/ZaModelData.h"

#include <climits>
#include <map>
#include <new>

namespace {

// The count of an array after `more` elements are added; a count beyond
// what the array can hold is fatal, as any failed allocation is.
template <class T>
int grownCount(const ZtArray<T>& array, long long more) {
    const long long total = static_cast<long long>(array.count) + more;
    if (total > INT_MAX)
        ZtArrayAllocFailure(total, total * static_cast<long long>(sizeof(T)));
    return static_cast<int>(total);
}

// Appends copies of every element of from (another array) to to.
template <class T>
void appendAll(ZtArray<T>& to, const ZtArray<T>& from) {
    const int base = to.count;
    to.setSize(grownCount(to, from.count));
    for (int i = 0; i < from.count; ++i)
        new (static_cast<void*>(to.items + base + i)) T(from.items[i]);
}

// Appends every primitive of from to to, as new primitives of their own,
// each index made by index().
template <class To, class From, class Index>
void appendPrimitives(ZaMDIndexListsOf<To>& to, const ZaMDIndexListsOf<From>& from,
                      Index index) {
    const int primitives = from.primitiveCount();
    if (primitives <= 0)
        return;
    const int base = to.indices.count;
    to.indices.setSize(grownCount(to.indices, from.indices.count));
    for (int i = 0; i < from.indices.count; ++i)
        new (static_cast<void*>(to.indices.items + base + i)) To(index(from.indices.items[i]));
    const int firstOffset = to.offsets.count;
    to.offsets.setSize(grownCount(to.offsets, primitives));
    for (int k = 1; k <= primitives; ++k)
        to.offsets.items[firstOffset + k - 1] = static_cast<uint64_t>(base) + from.offsets.items[k];
}

// The points of from appended to to, with from's effects shifted to the
// points' new places.
void joinVertices(ZaMDVertices& to, const ZaMDVertices& from) {
    const int offset = to.coordinates.count;
    appendAll(to.coordinates, from.coordinates);
    ZaMDVEffects effects(from.effects);
    if (offset != 0)
        effects.offsetIndices(offset);
    to.effects.append(effects);
}

}  // namespace

ZtDArray<int> ZaMDShiftedIndices(const int* first, int n, int shift) {
    ZtDArray<int> out;
    out.setSize(n);
    for (int i = 0; i < n; ++i)
        out.items[i] = first[i] + shift;
    return out;
}

// ---------------------------------------------------------------------------
// Untexturing

void ZaMDMaterialGroup::dropTextures() {
    auto vertexOnly = [](const ZaMDTVertexIndex& corner) { return corner.vertexIndex; };
    appendPrimitives(polygons, texturedPolygons, vertexOnly);
    texturedPolygons.clear();
    appendPrimitives(triangleStrips, texturedTriangleStrips, vertexOnly);
    texturedTriangleStrips.clear();
}

void ZaMDGeometry::dropTextures() {
    for (int i = 0; i < materialGroups.count; ++i)
        materialGroups.items[i]->dropTextures();
    textureCoords.setSize(0);
}

// ---------------------------------------------------------------------------
// Merging

void ZaModelData::mergeGeometry(const ZaModelData& other) {
    if (&other == this) {
        const ZaModelData copy(other);
        mergeGeometry(copy);
        return;
    }
    // A GEOMETRY record of other is merged only with the vertex set it
    // names: one without a name holds bones only, and one whose set other
    // lacks (hand-made data) would refer to points that are not there.
    auto sourceSet = [&](const ZaMDGeometry* g) -> const ZaMDVertices* {
        return g && !g->vertices.isNull() ? other.verticesByName(g->vertices) : nullptr;
    };

    // Pass 1: vertex sets joined by name. The first offset of a name stays
    // in force when several records of other name the same set.
    std::map<ZtStr, int> offsets;
    for (int i = 0; i < other.geometries.count; ++i) {
        const ZaMDGeometry* g = other.geometries.items[i];
        const ZaMDVertices* source = sourceSet(g);
        if (!source)
            continue;
        int offset = 0;
        if (ZaMDVertices* target = verticesByName(g->vertices)) {
            offset = target->coordinates.count;
            joinVertices(*target, *source);
        } else {
            addVertices(*source);
        }
        offsets.emplace(g->vertices, offset);
    }

    // Pass 2: each body's primitives joined into its first GEOMETRY record.
    for (int i = 0; i < other.geometries.count; ++i) {
        const ZaMDGeometry* g = other.geometries.items[i];
        const ZaMDVertices* source = sourceSet(g);
        if (!source)
            continue;
        ZaMDGeometry* into = nullptr;
        for (int k = 0; k < geometries.count && !into; ++k)
            if (geometries.items[k] && geometries.items[k]->body == g->body)
                into = geometries.items[k];
        if (!into) {
            ZaMDGeometry fresh;
            fresh.body = g->body;
            fresh.vertices = g->vertices;
            into = addGeometry(fresh);
        }

        const int texCoordOffset = into->textureCoords.count;
        appendAll(into->textureCoords, g->textureCoords);

        auto mapped = offsets.find(g->vertices);
        int vertexOffset = mapped == offsets.end() ? 0 : mapped->second;
        if (into->vertices != g->vertices) {
            // The record keeps its own vertex set, so the indices must
            // stay valid there: a record without primitives takes other's
            // set instead, one with primitives gets other's points
            // appended to its own set.
            ZaMDVertices* own = nullptr;
            for (int k = 0; k < vertices.count && !own; ++k)
                if (vertices.items[k] && vertices.items[k]->name == into->vertices)
                    own = vertices.items[k];
            if (!into->hasPrimitives()) {
                into->vertices = g->vertices;
            } else if (own) {
                vertexOffset = own->coordinates.count;
                joinVertices(*own, *source);
            }
        }

        for (int k = 0; k < g->materialGroups.count; ++k) {
            const ZaMDMaterialGroup& from = *g->materialGroups.items[k];
            ZaMDMaterialGroup* to = into->findMaterialGroup(from.material);
            if (!to) {
                ZaMDMaterialGroup fresh;
                fresh.material = from.material;
                fresh.lineWidth = 1;
                to = into->addMaterialGroup(fresh);
            }
            appendAll(to->bones, from.bones);
            auto vertex = [vertexOffset](int index) { return index + vertexOffset; };
            appendPrimitives(to->polygons, from.polygons, vertex);
            appendPrimitives(to->triangleStrips, from.triangleStrips, vertex);
            appendPrimitives(to->lines, from.lines, vertex);
            auto corner = [vertexOffset, texCoordOffset](const ZaMDTVertexIndex& c) {
                return ZaMDTVertexIndex{c.vertexIndex + vertexOffset,
                                        c.texCoordIndex + texCoordOffset};
            };
            appendPrimitives(to->texturedPolygons, from.texturedPolygons, corner);
            appendPrimitives(to->texturedTriangleStrips, from.texturedTriangleStrips, corner);
        }
    }
}
