// Replacing the polygons of a body-level model by triangles, body by body.
#include "model/ZaModel.h"

#include "base/ZtPolygon.h"
#include "model/ZaModelElements.h"
#include "model/ZaTriangulation.h"

#include <memory>

namespace {

// --- A triangle of a source element

void takeCorners(const ZaPolygon& source, const ZaCornerTriple& t, ZaPolygon& piece) {
    piece.bodyId = source.bodyId;
    piece.materialId = source.materialId;
    piece.smooth = 0;
    for (int i : {t.a, t.b, t.c})
        piece.vertices.append(source.vertices.items[i]);
    piece.vertexCount = 3;
}

ZaPolygon* pieceOf(const ZaPolygon& source, const ZaCornerTriple& t) {
    auto* piece = new ZaPolygon;
    takeCorners(source, t, *piece);
    return piece;
}

// With the pair of each corner; a corner without a pair gets (0, 0), as the
// writer gives it.
ZaTexturedPolygon* pieceOf(const ZaTexturedPolygon& source, const ZaCornerTriple& t) {
    auto* piece = new ZaTexturedPolygon;
    takeCorners(source, t, *piece);
    for (int i : {t.a, t.b, t.c})
        piece->textureCoords.append(i < source.textureCoords.count ? source.textureCoords.items[i]
                                                                   : ZaTextureCoords());
    return piece;
}

ZaFlexiblePolygon* pieceOf(const ZaFlexiblePolygon& source, const ZaCornerTriple& t) {
    auto* piece = new ZaFlexiblePolygon;
    piece->bodyId = source.bodyId;
    piece->materialId = source.materialId;
    piece->otherBodyId = source.otherBodyId;
    for (int i : {t.a, t.b, t.c})
        piece->vertices.append(source.vertices.items[i]);
    return piece;
}

// --- Which triangles each kind keeps

// A plain polygon keeps triangles with area (a length that is not a number
// fails).
bool keeps(const ZaPolygon&, const ZtPoint p[3]) { return ZtTriangleHasArea(p); }
// A textured polygon keeps triangles whose corners differ pairwise (a
// coordinate that is not a number makes two corners differ).
bool keeps(const ZaTexturedPolygon&, const ZtPoint p[3]) {
    return p[0] != p[1] && p[1] != p[2] && p[0] != p[2];
}
// A flexible polygon keeps every triangle.
bool keeps(const ZaFlexiblePolygon&, const ZtPoint*) { return true; }

// The triangles of the body's elements of the kind replace them, each
// element's triangles in its place.
template <class T>
void triangulateKind(ZaModel& model, ZaBody& body) {
    std::vector<std::unique_ptr<T>> pieces;
    std::vector<ZtPoint> corners;
    std::vector<ZaCornerTriple> triangles;
    for (const T* e : ZaBodyElements<T>(body)) {
        const int n = e->vertices.count;
        if (n <= 3) {
            pieces.emplace_back(new T(*e));
            continue;
        }
        corners.assign(e->vertices.items, e->vertices.items + n);
        ZaTriangulateCorners(corners, triangles);
        for (const ZaCornerTriple& t : triangles) {
            const ZtPoint p[3] = {corners[static_cast<size_t>(t.a)],
                                  corners[static_cast<size_t>(t.b)],
                                  corners[static_cast<size_t>(t.c)]};
            if (keeps(*e, p))
                pieces.emplace_back(pieceOf(*e, t));
        }
    }
    ZaRemoveBodyElements<T>(model, body);
    std::vector<T*> adopted;
    adopted.reserve(pieces.size());
    for (std::unique_ptr<T>& p : pieces)
        adopted.push_back(p.release());
    ZaAdoptElements(model, body, adopted);
}

}  // namespace

void ZaModel::triangulate() {
    for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i])
            triangulateBody(bodies[i]);
}

bool ZaModel::triangulateBody(ZaBody* body) {
    if (!ownsBody(body))
        return false;
    triangulateKind<ZaPolygon>(*this, *body);
    triangulateKind<ZaTexturedPolygon>(*this, *body);
    triangulateKind<ZaFlexiblePolygon>(*this, *body);
    return true;
}
