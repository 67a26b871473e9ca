// Version-1 polygon records (the file frame has read the letter; "S"
// before "F" or "P" marks a smooth polygon):
//
//   F   3   2   3          letter ("F", "SF"; "P", "SP" textured), body id,
//   <vertex line>            material id, number of corners; then one
//   <vertex line>            vertex line per corner (model/ZaVertex.cpp),
//   <vertex line>            for "P" preceded by s and t
//
//   f   3   2   4   5      flexible: body id, material id, number of
//    0                       corners, other body id; per corner one line
//   <vertex line>            with the mode, then the vertex line
//
// Head values are separated by three blanks and written in fixed notation;
// any white space separates values when read. On reading "F" and "P",
// corners equal in x, y and z to the corner before them, and a last corner
// equal to the first, are dropped with the warning "Duplicate vertex
// removed in polygon."; fewer than three corners left warns "Degnerate
// polygon in model.". Flexible polygons are read as written.
#include "model/ZaPolygon.h"

#include "base/ZtErrorState.h"
#include "model/ZaV1Text.h"

#include <cmath>
#include <iomanip>
#include <istream>
#include <ostream>

// ---------------------------------------------------------------------------
// Polygon

static_assert(alignof(ZaPolygon) <= ZtBlockPool::kAlignment &&
                  alignof(ZaTexturedPolygon) <= ZtBlockPool::kAlignment,
              "polygons live in the block pool, whose blocks are 8-byte aligned");

ZaPolygon::ZaPolygon(const ZaPolygon& other)
    : bodyId(other.bodyId), materialId(other.materialId), smooth(other.smooth) {
    setVertices(other.vertices);
}

ZaPolygon& ZaPolygon::operator=(const ZaPolygon& other) {
    if (this != &other) {
        bodyId = other.bodyId;
        materialId = other.materialId;
        setVertices(other.vertices);
        smooth = other.smooth;
    }
    return *this;
}

ZaPolygon::~ZaPolygon() {
    bodyId = 0;
    materialId = 0;
    vertices.freeStorage();
    magic = 0;
}

bool ZaPolygon::readVertex(ZaVertex& v, int, std::istream& is) { return v.readV1(is); }

void ZaPolygon::writeTypeId(std::ostream& os) const { os << (smooth ? "SF" : "F"); }

bool ZaPolygon::writeVertex(const ZaVertex& v, int, std::ostream& os) const {
    return v.writeV1(os);
}

void ZaPolygon::setVertices(const ZtArray<ZaVertex>& corners) {
    if (&corners == &vertices)
        return;
    vertexCount = corners.count;
    vertices = corners;
}

void ZaPolygon::renumberFlex2Body(int oldId, int newId) {
    ZaRenumberFlex2Body(vertices, oldId, newId);
}

void ZaPolygon::renumberBody(int oldId, int newId) {
    if (bodyId == oldId)
        bodyId = newId;
    renumberFlex2Body(oldId, newId);
}

void ZaPolygon::clear() {
    bodyId = 0;
    materialId = 0;
    vertices.setSize(0);
}

void ZaPolygon::reverse() { ZaReverseCorners(vertices); }

void ZaPolygon::moveCorner(int to, int from) { vertices.items[to].swap(vertices.items[from]); }

void ZaPolygon::truncateCorners(int n) {
    if (n < vertices.count)
        vertices.setSize(n);
}

bool ZaPolygon::readV1(std::istream& is) {
    int n = 0;
    if (!ZaReadElementHead(is, bodyId, materialId, n, "Unable to read the number of vertices."))
        return false;
    vertexCount = n;
    truncateCorners(0);
    for (int i = 0; i < n; ++i) {
        if (i == vertices.count)
            ZaGrowCorners(vertices, n);
        if (!readVertex(vertices.items[i], i, is)) {
            ZtError("Unable to read vertex.");
            return false;
        }
    }

    // Repeated corners: each run of equal positions keeps its first corner.
    int kept = n > 0 ? 1 : 0;
    for (int j = 1; j < n; ++j) {
        if (vertices.items[j] == static_cast<const ZtPoint&>(vertices.items[kept - 1])) {
            ZtWarning("Duplicate vertex removed in polygon.");
            continue;
        }
        if (kept != j)
            moveCorner(kept, j);
        ++kept;
    }
    truncateCorners(kept);
    if (kept >= 2 &&
        vertices.items[0] == static_cast<const ZtPoint&>(vertices.items[kept - 1])) {
        ZtWarning("Duplicate vertex removed in polygon.");
        truncateCorners(--kept);
    }
    vertexCount = kept;
    if (vertexCount < 3)
        ZtWarning("Degnerate polygon in model.");
    return true;
}

bool ZaPolygon::writeV1(std::ostream& os) const {
    os << std::fixed;
    writeTypeId(os);
    os << "   " << bodyId << "   " << materialId << "   " << vertices.count << '\n';
    if (!os) {
        ZtError("Unable to write body id material id and number of vertices.");
        return false;
    }
    for (int i = 0; i < vertices.count; ++i)
        if (!writeVertex(vertices.items[i], i, os)) {
            ZtError("Unable to write vertex.");
            return false;
        }
    return true;
}

// ---------------------------------------------------------------------------
// Textured polygon

ZaTexturedPolygon::ZaTexturedPolygon(const ZaPolygon& polygon,
                                     const ZtArray<ZaTextureCoords>& pairs)
    : ZaPolygon(polygon), textureCoords(pairs) {}

ZaTexturedPolygon& ZaTexturedPolygon::operator=(const ZaTexturedPolygon& other) {
    if (this != &other) {
        ZaPolygon::operator=(other);
        textureCoords = other.textureCoords;
    }
    return *this;
}

ZaTexturedPolygon::~ZaTexturedPolygon() {
    texturedMagic = 0;
    textureCoords.freeStorage();
}

bool ZaTexturedPolygon::readVertex(ZaVertex& v, int index, std::istream& is) {
    if (textureCoords.count < vertices.count)
        textureCoords.resize(vertices.count);
    float st[2];
    if (!ZaReadFloats(is, st, 2))
        return false;
    if (index >= 0 && index < textureCoords.count) {
        textureCoords.items[index].s = st[0];
        textureCoords.items[index].t = st[1];
    }
    return v.readV1(is);
}

void ZaTexturedPolygon::writeTypeId(std::ostream& os) const { os << (smooth ? "SP" : "P"); }

bool ZaTexturedPolygon::writeVertex(const ZaVertex& v, int index, std::ostream& os) const {
    os << std::fixed << std::setprecision(6);
    // A polygon given fewer pairs than corners writes (0, 0) for the rest.
    ZaTextureCoords pair;
    if (index >= 0 && index < textureCoords.count)
        pair = textureCoords.items[index];
    os << ZaV1Float{pair.s} << "   " << ZaV1Float{pair.t} << "   ";
    return v.writeV1(os);
}

void ZaTexturedPolygon::setTextureCoords(const ZaTextureCoords* pairs) {
    textureCoords.setSize(0);
    textureCoords.resize(vertexCount > 0 ? vertexCount : 0);
    for (int i = 0; i < textureCoords.count; ++i)
        textureCoords.items[i] = pairs[i];
}

void ZaTexturedPolygon::reverse() {
    ZaPolygon::reverse();
    int n = vertexCount < textureCoords.count ? vertexCount : textureCoords.count;
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        ZaTextureCoords t = textureCoords.items[i];
        textureCoords.items[i] = textureCoords.items[j];
        textureCoords.items[j] = t;
    }
}

void ZaTexturedPolygon::moveCorner(int to, int from) {
    ZaPolygon::moveCorner(to, from);
    if (from < textureCoords.count)
        textureCoords.items[to] = textureCoords.items[from];
}

void ZaTexturedPolygon::truncateCorners(int n) {
    ZaPolygon::truncateCorners(n);
    if (n < textureCoords.count)
        textureCoords.setSize(n);
}

// ---------------------------------------------------------------------------
// Flexible polygon

bool ZaFlexiblePolygon::readV1(std::istream& is) {
    int n = 0;
    if (!ZaReadElementHead(is, bodyId, materialId, n, "Unable to read number of vertices."))
        return false;
    vertices.setSize(0);
    if (!ZaReadInt(is, otherBodyId)) {
        ZtError("Unable to read other body id.");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (i == vertices.count)
            ZaGrowCorners(vertices, n);
        if (!vertices.items[i].readV1(is)) {
            ZtError("Unable to read flexible vertex.");
            return false;
        }
    }
    return true;
}

bool ZaFlexiblePolygon::writeV1(std::ostream& os) const {
    os << std::fixed << "f   " << bodyId << "   " << materialId << "   " << vertices.count << "   "
       << otherBodyId << '\n';
    if (!os) {
        ZtError("Unable to write body id, material id, numberof vertices, and other body id.");
        return false;
    }
    for (int i = 0; i < vertices.count; ++i)
        if (!vertices.items[i].writeV1(os)) {
            ZtError("Unable to write flexible vertex.");
            return false;
        }
    return true;
}

// ---------------------------------------------------------------------------
// Corners and normals

bool ZaRemoveDuplicateVertices(ZtArray<ZaVertex>& vertices, ZtArray<ZaTextureCoords>* pairs) {
    int n = vertices.count;
    if (n < 2)
        return false;
    auto move = [&](int to, int from) {
        vertices.items[to].swap(vertices.items[from]);
        if (pairs && from < pairs->count)
            pairs->items[to] = pairs->items[from];
    };
    // Corner i is compared with the corner kept before it, except right
    // after a removal: the corner that then moved into the gap is taken
    // as it is, and the comparison goes on from it.
    bool removed = false;
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        if (vertices.items[i] == static_cast<const ZtPoint&>(vertices.items[kept - 1])) {
            removed = true;
            if (++i >= n)
                break;
        }
        if (kept != i)
            move(kept, i);
        ++kept;
    }
    if (kept >= 2 && vertices.items[0] == static_cast<const ZtPoint&>(vertices.items[kept - 1])) {
        removed = true;
        --kept;
    }
    vertices.setSize(kept);
    if (pairs && kept < pairs->count)
        pairs->setSize(kept);
    return removed;
}

ZtPoint ZaFlexibleVertexArrayNormal(const ZtArray<ZaFlexibleVertex>& vertices) {
    ZtPoint sum;
    for (int i = 0; i + 2 < vertices.count; ++i) {
        const ZtPoint& a = vertices.items[i];
        const ZtPoint& b = vertices.items[i + 1];
        const ZtPoint& c = vertices.items[i + 2];
        sum += (c - b).cross(a - b);
    }
    float length = sum.length();
    if (!(length > 0))
        return ZtPoint();
    return sum * (1 / length);
}
