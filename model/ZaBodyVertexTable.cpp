#include "model/ZaBodyVertexTable.h"

#include "model/ZaBody.h"
#include "model/ZaTMesh.h"

#include <cmath>

bool ZaPointLess::less(float a, float b) {
    // A NaN equals another NaN and follows every number; numbers keep their
    // own order, in which 0 and -0 are equal.
    return a < b || (!std::isnan(a) && std::isnan(b));
}

bool ZaPointLess::operator()(const ZtPoint& a, const ZtPoint& b) const {
    if (less(a.x, b.x))
        return true;
    if (less(b.x, a.x))
        return false;
    if (less(a.y, b.y))
        return true;
    if (less(b.y, a.y))
        return false;
    return less(a.z, b.z);
}

// ---------------------------------------------------------------------------
// Vertex table

bool ZaBodyVertexTable::mergeEqualPositions = true;

ZaBodyVertexTable::ZaBodyVertexTable(const ZaBody& body) : bodyId_(body.id()) {
    for (const ZaPolygon* p : body.polygons)
        for (int k = 0; k < p->vertices.count; ++k)
            add(p->vertices.items[k]);
    for (const ZaTexturedPolygon* p : body.texturedPolygons)
        for (int k = 0; k < p->vertices.count; ++k)
            add(p->vertices.items[k]);
    auto addTriangles = [this](const ZaTMesh& mesh) {
        int corner[3];
        for (ZaTMeshTriangleWalker walk(mesh); !walk.done();) {
            walk.next(corner[0], corner[1], corner[2]);
            for (int i : corner)
                add(mesh.vertices.items[i]);
        }
    };
    for (const ZaTMesh* m : body.tmeshes)
        addTriangles(*m);
    for (const ZaTexturedTMesh* m : body.texturedTMeshes)
        addTriangles(*m);
    for (const ZaLine* l : body.lines)
        for (int k = 0; k < l->vertices.count; ++k)
            add(l->vertices.items[k]);
}

void ZaBodyVertexTable::add(const ZaVertex& v) {
    if (addVertex(v) < 0)
        complete_ = false;
}

int ZaBodyVertexTable::addVertex(const ZaVertex& v) {
    const ZtPoint& position = v;
    auto at = positions_.lower_bound(position);
    const bool known = at != positions_.end() && !positions_.key_comp()(position, at->first);
    if (known && mergeEqualPositions)
        return at->second;
    const int index = filler_.count();
    if (!filler_.append(v))
        return -1;
    if (!known)  // a position keeps the index of its first vertex
        positions_.emplace_hint(at, position, index);
    return index;
}

int ZaBodyVertexTable::indexOf(const ZtPoint& p) const {
    auto found = positions_.find(p);
    return found == positions_.end() ? -1 : found->second;
}

// ---------------------------------------------------------------------------
// Texture coordinates

bool ZaTextureCoordTable::Less::operator()(const std::pair<float, float>& a,
                                           const std::pair<float, float>& b) const {
    if (ZaPointLess::less(a.first, b.first))
        return true;
    if (ZaPointLess::less(b.first, a.first))
        return false;
    return ZaPointLess::less(a.second, b.second);
}

int ZaTextureCoordTable::add(const ZaTextureCoords& st) {
    auto placed = places_.emplace(std::make_pair(st.s, st.t), pairs_.count);
    if (placed.second)
        pairs_.append(ZaTextureCoords(st.s, st.t));
    return placed.first->second;
}

// ---------------------------------------------------------------------------
// Triangle walk

bool ZaTMeshTriangleWalker::done() const { return index_[2] >= mesh_.vertices.count; }

void ZaTMeshTriangleWalker::next(int& a, int& b, int& c) {
    a = index_[0];
    b = index_[1];
    c = index_[2];
    bool second = replaceSecond_;
    if (c < mesh_.swapFlags.count && mesh_.swapFlags.items[c] != 0)
        second = !second;
    index_[second ? 1 : 0] = c;
    index_[2] = c + 1;
    replaceSecond_ = !second;
}

// ---------------------------------------------------------------------------
// Material ids

void ZaBodyMaterialIds(const ZaBody& body, ZtDArray<int>& ids) {
    auto collect = [&ids](const auto& list) {
        for (const auto* e : list) {
            bool seen = false;
            for (int i = 0; i < ids.count && !seen; ++i)
                seen = ids.items[i] == e->materialId;
            if (!seen)
                ids.append(e->materialId);
        }
    };
    collect(body.bones);
    collect(body.polygons);
    collect(body.texturedPolygons);
    collect(body.tmeshes);
    collect(body.texturedTMeshes);
    collect(body.lines);
}
