// Version-1 triangle-mesh records (the file frame has read the letter):
//
//   T  3  2  4                       body id, material id, number of corners
//   0  <vertex line>                 per corner: swap flag, the vertex line
//   1  <vertex line>                   (model/ZaVertex.cpp)
//
//   t  3  2  4                       textured: the same head
//   0.500000  0.250000  0  <vertex>  per corner: s, t, swap flag, vertex
//
// Values are separated by two blanks; corners are written in fixed notation
// with six decimals. Any white space separates values when read. Nothing is
// dropped or checked on reading: a strip keeps repeated corners.
#include "model/ZaTMesh.h"

#include "base/ZtErrorState.h"
#include "model/ZaV1Text.h"

#include <iomanip>
#include <istream>
#include <ostream>

// ---------------------------------------------------------------------------
// Triangle mesh

void ZaTMesh::setBodyId(int newId) {
    int oldId = bodyId;
    bodyId = newId;
    renumberFlex2Body(oldId, newId);
}

void ZaTMesh::renumberFlex2Body(int oldId, int newId) { ZaRenumberFlex2Body(vertices, oldId, newId); }

void ZaTMesh::renumberBody(int oldId, int newId) {
    if (bodyId == oldId)
        bodyId = newId;
    renumberFlex2Body(oldId, newId);
}

bool ZaTMesh::readHead(std::istream& is, int& n) {
    if (!ZaReadElementHead(is, bodyId, materialId, n, "Unable to read the number of vertices."))
        return false;
    vertices.setSize(0);
    swapFlags.setSize(0);
    return true;
}

bool ZaTMesh::readCorner(std::istream& is, int i) {
    if (!ZaReadInt(is, swapFlags.items[i])) {
        ZtError("Unable to read swap flag.");
        return false;
    }
    if (!vertices.items[i].readV1(is)) {
        ZtError("Unable to read vertex.");
        return false;
    }
    return true;
}

bool ZaTMesh::readV1(std::istream& is) {
    int n = 0;
    if (!readHead(is, n))
        return false;
    for (int i = 0; i < n; ++i) {
        if (i == vertices.count) {
            ZaGrowCorners(vertices, n);
            swapFlags.resize(vertices.count);
        }
        if (!readCorner(is, i))
            return false;
    }
    return true;
}

bool ZaTMesh::writeHead(std::ostream& os, const char* letter) const {
    os << letter << "  " << bodyId << "  " << materialId << "  " << vertices.count << '\n';
    if (!os) {
        ZtError("Unable to write body id material id and number of vertices.");
        return false;
    }
    os << std::fixed << std::setprecision(6);
    return true;
}

bool ZaTMesh::writeCorner(std::ostream& os, int i) const {
    os << (i < swapFlags.count ? swapFlags.items[i] : 0) << "  ";
    if (!vertices.items[i].writeV1(os)) {
        ZtError("Unable to write vertex.");
        return false;
    }
    return true;
}

bool ZaTMesh::writeV1(std::ostream& os) const {
    if (!writeHead(os, "T"))
        return false;
    for (int i = 0; i < vertices.count; ++i)
        if (!writeCorner(os, i))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Textured triangle mesh

void ZaTexturedTMesh::setTextureCoords(const ZaTextureCoords* pairs) {
    textureCoords.setSize(0);
    textureCoords.resize(vertices.count);
    for (int i = 0; i < textureCoords.count; ++i)
        textureCoords.items[i] = pairs[i];
}

void ZaTexturedTMesh::setTextureCoords(const ZtArray<ZaTextureCoords>& pairs) {
    if (&pairs == &textureCoords)
        return;
    textureCoords.setSize(0);
    textureCoords.resize(vertices.count);
    for (int i = 0; i < textureCoords.count && i < pairs.count; ++i)
        textureCoords.items[i] = pairs.items[i];
}

bool ZaTexturedTMesh::readV1(std::istream& is) {
    int n = 0;
    if (!readHead(is, n))
        return false;
    textureCoords.setSize(0);
    for (int i = 0; i < n; ++i) {
        if (i == vertices.count) {
            ZaGrowCorners(vertices, n);
            swapFlags.resize(vertices.count);
            textureCoords.resize(vertices.count);
        }
        float st[2];
        if (!ZaReadFloats(is, st, 2)) {
            ZtError("Unable to read texture coordinates.");
            return false;
        }
        textureCoords.items[i].s = st[0];
        textureCoords.items[i].t = st[1];
        if (!readCorner(is, i))
            return false;
    }
    return true;
}

bool ZaTexturedTMesh::writeV1(std::ostream& os) const {
    if (!writeHead(os, "t"))
        return false;
    for (int i = 0; i < vertices.count; ++i) {
        // A mesh without pairs writes (0, 0) for each corner.
        ZaTextureCoords pair;
        if (i < textureCoords.count)
            pair = textureCoords.items[i];
        os << ZaV1Float{pair.s} << "  " << ZaV1Float{pair.t} << "  ";
        if (!writeCorner(os, i))
            return false;
    }
    return true;
}
