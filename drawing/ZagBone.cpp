/*
 * Builds a prism around a bone's segment and draws it. The rebuild makes the corners first, then
 * faces that point at them, then flat position, normal and index arrays copied from the faces.
 * Drawing normally uses the arrays, and goes through the faces only when they have materials of
 * their own. A change to the ends, the sides or the global radius shows only after a rebuild, and
 * the prism can be exchanged whole with another bone's.
 */
#include "drawing/ZagBone.h"

#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "graphics/ZgGL.h"
#include "model/ZaBone.h"

#include <cfloat>
#include <memory>
#include <utility>

float ZagBoneRadius = 0.15f;

namespace {

// An inverted box, each minimum above its maximum, stands for "no corners"; callers of minX() and
// the rest can meet it before the first rebuild.
void emptyBounds(float* b) {
    b[0] = b[2] = b[4] = FLT_MAX;
    b[1] = b[3] = b[5] = -FLT_MAX;
}

void boundsOf(const ZtArray<ZtPoint>& points, float* b) {
    ZtPointsBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5], points);
}

}  // namespace

ZagBone::ZagBone() : Zag_BodyElement(Bone) { emptyBounds(bounds); }

// The geometry is left out because the other bone's faces point into its own vertices and are
// deleted by it.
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

// Faces go before the vertices they point at. Zeroing triangleCount matters too, since rebuild()
// adds to it.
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
    // The loops below index two rings of n corners, so any other count leaves the bone empty with
    // inverted bounds.
    if (n < 1 || corners.count != 2 * n) {
        emptyBounds(bounds);
        return;
    }
    boundsOf(corners, bounds);

    // The vertices first: the faces point into this array, which must not
    // move afterwards. Every array is sized once: grown value by value, a
    // bone took about two hundred reallocations, and a model of many bones
    // spent its build in the allocator.
    vertices.resize(2 * n);
    for (int i = 0; i < 2 * n; ++i)
        static_cast<ZtPoint&>(vertices.items[i]) = corners.items[i];

    // Null until each face is made: memory refused part way (a refused read
    // unwinds through here) leaves nothing but faces to delete.
    faces.setSizeFill(n + 2, nullptr);
    int face = 0;
    // The unique_ptr owns the polygon until its slot in faces takes over, so an exception in
    // setVertices leaks nothing.
    auto addFace = [this, &face](ZagVertex* const* corner, int count) {
        std::unique_ptr<ZagPolygon> polygon(new ZagPolygon);
        polygon->material = material;
        polygon->setVertices(corner, count);
        if (count >= 3)
            ZtTriangleNormal(polygon->faceNormal, *corner[0], *corner[1], *corner[2]);
        faces.items[face++] = polygon.release();
    };
    ZtDArray<ZagVertex*> corner;
    corner.setSize(n);
    // The start cap runs backwards so that it faces away from the end cap: with 4 sides it is 3,
    // 2, 1, 0 against 4, 5, 6, 7.
    for (int i = 0; i < n; ++i)
        corner.items[i] = &vertices.items[n - 1 - i];
    addFace(corner.items, n);
    for (int i = 0; i < n; ++i)
        corner.items[i] = &vertices.items[n + i];
    addFace(corner.items, n);
    for (int i = 0; i < n; ++i) {
        // The modulo closes the ring: with 4 sides, the last side (i = 3) takes corners 3, 0, 4,
        // 7.
        ZagVertex* side[4] = {&vertices.items[i], &vertices.items[(i + 1) % n],
                              &vertices.items[n + (i + 1) % n], &vertices.items[n + i]};
        addFace(side, 4);
    }

    // Each face a fan from its first array vertex, with the face's normal.
    int arrayVertices = 0;
    // Four sides give 6 faces of 4 corners: 24 array vertices, 12 triangles and 36 indices.
    for (int f = 0; f < faces.count; ++f) {
        const int k = faces.items[f]->vertices.count;
        arrayVertices += k;
        triangleCount += k > 2 ? k - 2 : 0;
    }
    positions.setSize(3 * arrayVertices);
    normals.setSize(3 * arrayVertices);
    indices.setSize(3 * triangleCount);
    float* position = positions.items;
    float* normal = normals.items;
    unsigned* index = indices.items;
    unsigned first = 0;
    for (int f = 0; f < faces.count; ++f) {
        const ZagPolygon* polygon = faces.items[f];
        const int k = polygon->vertices.count;
        // Corners are repeated for each face, as a corner shared between faces could carry only
        // one normal.
        for (int c = 0; c < k; ++c) {
            const ZagVertex& v = *polygon->vertices.items[c];
            for (float x : {v.x, v.y, v.z})
                *position++ = x;
            const ZtPoint& fn = polygon->faceNormal;
            for (float x : {fn.x, fn.y, fn.z})
                *normal++ = x;
        }
        // The second face of a 4-sided prism starts at first = 4 and gives triangles 4, 5, 6 and
        // 4, 6, 7.
        for (unsigned c = 1; c + 1 < static_cast<unsigned>(k); ++c)
            for (unsigned i : {first, first + c, first + c + 1})
                *index++ = i;
        first += static_cast<unsigned>(k);
    }
}

void ZagBone::swapGeometry(ZagBone& other) {
    // The faces point into the vertices' storage, which moves with them.
    vertices.swapStorage(other.vertices);
    faces.swapStorage(other.faces);
    indices.swapStorage(other.indices);
    positions.swapStorage(other.positions);
    normals.swapStorage(other.normals);
    std::swap(triangleCount, other.triangleCount);
    // The side count describes the exchanged arrays, so it goes with them. The ends stay, so the
    // prism fits only if both bones have the same ones.
    std::swap(sides, other.sides);
    std::swap(bounds, other.bounds);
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
                // With 2 materials for 6 faces, the caps use them and the sides fall back to the
                // bone's own. A null entry binds nothing, leaving the current material in force.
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
    // An empty prism stops only here, after the material or colour has already been set.
    if (triangleCount == 0)
        return;
    ZgVertexArray(positions.items);
    ZgNormalArray(normals.items);
    ZgDrawIndexedTriangles(indices.items, 3 * triangleCount);
    ZgNormalArray(nullptr);
    ZgVertexArray(nullptr);
}

void ZagBone::drawOutline(const ZtArray<ZagMaterial*>* perFace, ZagMaterial* with) {
    // The push and pop keep line mode from reaching whatever is drawn next.
    ZgPushAttributes(ZgAttribPolygon);
    ZgSetPolygonMode(ZgPolygonLine);
    draw(perFace, with);
    ZgPopAttributes();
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
    // The faces share these vertices, so they need no pass of their own.
    for (int i = 0; i < vertices.count; ++i)
        vertices.items[i].remapFlex2Target(from, to);
}
