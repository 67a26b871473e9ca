#include "drawing/ZagBone.h"

#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "graphics/ZgGL.h"
#include "model/ZaBone.h"

#include <GL/gl.h>

#include <cfloat>

float ZagBoneRadius = 0.15f;

namespace {

void emptyBounds(float* b) {
    b[0] = b[2] = b[4] = FLT_MAX;
    b[1] = b[3] = b[5] = -FLT_MAX;
}

void boundsOf(const ZtArray<ZtPoint>& points, float* b) {
    ZtPointsBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5], points);
}

}  // namespace

ZagBone::ZagBone() : Zag_BodyElement(Bone) { emptyBounds(bounds); }

ZagBone::ZagBone(const ZagBone& other)
    : Zag_BodyElement(other, Bone),
      sides(other.sides),
      start(other.start),
      end(other.end),
      faceMaterials(other.faceMaterials) {
    emptyBounds(bounds);
}

ZagBone::ZagBone(const ZtPoint& startPoint, const ZtPoint& endPoint)
    : Zag_BodyElement(Bone), start(startPoint), end(endPoint) {
    emptyBounds(bounds);
}

ZagBone::~ZagBone() { clearGeometry(); }

void ZagBone::clearGeometry() {
    faces.deleteAll();
    vertices.setSize(0);
    indices.setSize(0);
    positions.setSize(0);
    normals.setSize(0);
    triangleCount = 0;
}

void ZagBone::rebuild() {
    clearGeometry();
    overrideMaterial = nullptr;
    ZtDArray<ZtPoint> corners;
    ZaBonePrismPoints(corners, start, end, sides, ZagBoneRadius);
    int n = sides;
    if (n < 1 || corners.count != 2 * n) {
        emptyBounds(bounds);
        return;
    }
    boundsOf(corners, bounds);

    // The vertices first: the faces point into this array, which must not
    // move afterwards.
    vertices.resize(2 * n);
    for (int i = 0; i < 2 * n; ++i)
        static_cast<ZtPoint&>(vertices.items[i]) = corners.items[i];

    auto addFace = [this](const ZtDArray<ZagVertex*>& corner) {
        auto* face = new ZagPolygon;
        face->material = material;
        face->setVertices(corner);
        if (corner.count >= 3)
            ZtTriangleNormal(face->faceNormal, *corner.items[0], *corner.items[1],
                             *corner.items[2]);
        faces.append(face);
    };
    ZtDArray<ZagVertex*> corner;
    for (int i = n - 1; i >= 0; --i)
        corner.append(&vertices.items[i]);
    addFace(corner);
    corner.setSize(0);
    for (int i = n; i < 2 * n; ++i)
        corner.append(&vertices.items[i]);
    addFace(corner);
    for (int i = 0; i < n; ++i) {
        corner.setSize(0);
        corner.append(&vertices.items[i]);
        corner.append(&vertices.items[(i + 1) % n]);
        corner.append(&vertices.items[n + (i + 1) % n]);
        corner.append(&vertices.items[n + i]);
        addFace(corner);
    }

    // Each face a fan from its first array vertex, with the face's normal.
    for (int f = 0; f < faces.count; ++f) {
        const ZagPolygon* face = faces.items[f];
        unsigned first = static_cast<unsigned>(positions.count / 3);
        for (int k = 0; k < face->vertices.count; ++k) {
            const ZagVertex& v = *face->vertices.items[k];
            for (float c : {v.x, v.y, v.z})
                positions.append(c);
            for (float c : {face->faceNormal.x, face->faceNormal.y, face->faceNormal.z})
                normals.append(c);
        }
        for (int k = 1; k + 1 < face->vertices.count; ++k) {
            for (unsigned i :
                 {first, first + static_cast<unsigned>(k), first + static_cast<unsigned>(k + 1)})
                indices.append(i);
            ++triangleCount;
        }
    }
}

void ZagBone::setEnds(const ZaBone& record) {
    start = record.first;
    end = record.second;
    rebuild();
}

void ZagBone::draw(const ZtArray<ZagMaterial*>* perFace, ZagMaterial* with) {
    if (with && with != ZagCurrentMaterial)
        with->bind();
    if (color.isEmpty()) {
        if (!with && perFace) {
            for (int i = 0; i < faces.count; ++i) {
                ZagMaterial* m = i < perFace->count ? perFace->items[i] : material;
                if (m && m != ZagCurrentMaterial)
                    m->bind();
                faces.items[i]->drawFlat();
            }
            return;
        }
        if (!with && material && material != ZagCurrentMaterial)
            material->bind();
    } else {
        ZagSetFlatColorPacked(color.value(), 255);
    }
    if (triangleCount == 0)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.items);
    glNormalPointer(GL_FLOAT, 0, normals.items);
    glDrawElements(GL_TRIANGLES, 3 * triangleCount, GL_UNSIGNED_INT, indices.items);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void ZagBone::drawOutline(const ZtArray<ZagMaterial*>* perFace, ZagMaterial* with) {
    glPushAttrib(GL_POLYGON_BIT);
    ZgSetPolygonMode(ZgPolygonLine);
    draw(perFace, with);
    glPopAttrib();
}

void ZagBone::prismBounds(float radius, int sideCount, float& xmin, float& xmax, float& ymin,
                          float& ymax, float& zmin, float& zmax) const {
    ZtDArray<ZtPoint> corners;
    ZaBonePrismPoints(corners, start, end, sideCount, radius);
    float b[6];
    emptyBounds(b);
    if (corners.count > 0)
        boundsOf(corners, b);
    xmin = b[0], xmax = b[1], ymin = b[2], ymax = b[3], zmin = b[4], zmax = b[5];
}

void ZagBone::renumberFlex2Body(int from, int to) {
    for (int i = 0; i < vertices.count; ++i)
        vertices.items[i].remapFlex2Target(from, to);
}
