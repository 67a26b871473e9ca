/*
 * Steps through a body's polygons and mesh triangles as one sequence of faces, and uses that walk
 * to find the face point nearest to a given point. The iterator rests on an element with faces or
 * past the end, which skip restores after each finished element, so atEnd needs only an index
 * comparison.
 */
#include "drawing/ZagBodyFaceIterator.h"

#include "base/ZtPolygon.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagVertex.h"

#include <cfloat>

namespace {

// Polygons, and meshes with a triangle.
bool hasFaces(const Zag_BodyElement& e) {
    if (e.type == Zag_BodyElement::Polygon || e.type == Zag_BodyElement::TexturedPolygon)
        return true;
    // A strip of fewer than 3 vertices has no triangle, and next would ask its walker for one.
    return (e.type == Zag_BodyElement::TMesh || e.type == Zag_BodyElement::TexturedTMesh) &&
           static_cast<const ZagTMesh&>(e).vertices.count >= 3;
}

}  // namespace

ZagBodyFaceIterator::ZagBodyFaceIterator(const ZagBody& body) : body_(body) { skip(); }

bool ZagBodyFaceIterator::atEnd() const { return index_ >= body_.elementCount(); }

void ZagBodyFaceIterator::skip() {
    while (index_ < body_.elementCount() && !hasFaces(*body_.element(index_)))
        ++index_;
}

ZagVertex* const* ZagBodyFaceIterator::next(int& count) {
    const Zag_BodyElement* e = body_.element(index_);
    if (e->type == Zag_BodyElement::Polygon || e->type == Zag_BodyElement::TexturedPolygon) {
        const auto* p = static_cast<const ZagPolygon*>(e);
        ++index_;
        skip();
        count = p->vertices.count;
        return p->vertices.items;
    }
    const auto* mesh = static_cast<const ZagTMesh*>(e);
    if (!inStrip_) {
        walker_ = ZagStripWalker(mesh->swaps.items, mesh->swaps.count, mesh->vertices.count);
        inStrip_ = true;
    }
    int a, b, c;
    walker_.next(a, b, c);
    triangle_[0] = mesh->vertices.items[a];
    triangle_[1] = mesh->vertices.items[b];
    triangle_[2] = mesh->vertices.items[c];
    // The step to the next element happens as the last triangle is handed out, so atEnd is already
    // true after the final face.
    if (walker_.done()) {
        inStrip_ = false;
        ++index_;
        skip();
    }
    count = 3;
    return triangle_;
}

ZtPoint ZagClosestPointOnBody(const ZagBody& body, const ZtPoint& p, float* side,
                              ZagVertex* triangle[3]) {
    ZtPoint out;
    float bestSide = 0;
    float best = FLT_MAX;
    ZtDArray<ZtPoint> corners;
    for (ZagBodyFaceIterator faces(body); !faces.atEnd();) {
        int count = 0;
        ZagVertex* const* face = faces.next(count);
        if (count < 3)
            continue;
        corners.setSize(0);
        for (int i = 0; i < count; ++i)
            corners.append(*face[i]);
        ZtPoint q;
        float along = 0;
        int corner[3] = {0, -2, -1};
        ZtClosestPointOnPolygon(q, corners, p, &along, corner);
        // A second corner still negative means that the polygon routine chose no triangle, so the
        // face is passed over.
        if (corner[1] < 0)
            continue;
        const float d = (q - p).length();
        if (d < best) {
            best = d;
            out = q;
            bestSide = along;
            // The vertices are copied out now because a mesh face points into the iterator's own
            // triangle_, which the following call to next overwrites. The corner numbers index the
            // face, not the body.
            if (triangle)
                for (int k = 0; k < 3; ++k)
                    triangle[k] = face[corner[k]];
        }
    }
    if (side)
        *side = bestSide;
    return out;
}
