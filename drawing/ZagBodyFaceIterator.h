// A walk over the faces of a drawable body: each polygon (plain or
// textured) whole, and each triangle of its triangle meshes by the strip
// rule every part of the system uses (ZagStripWalker, swap flags included).
// Lines, flexible polygons and bones have no faces. The body's element list
// must not change during the walk.
#pragma once

#include "drawing/ZagTMesh.h"

class ZagBody;
class ZagVertex;

class ZagBodyFaceIterator {
public:
    // Stands on the first face.
    explicit ZagBodyFaceIterator(const ZagBody& body);
    ZagBodyFaceIterator(const ZagBodyFaceIterator&) = delete;
    ZagBodyFaceIterator& operator=(const ZagBodyFaceIterator&) = delete;

    bool atEnd() const;
    // The face's vertices (valid until the next call) and their count; then
    // moves on. Only while not atEnd.
    ZagVertex* const* next(int& count);

private:
    // Moves index_ to the first element from it on that has faces.
    void skip();

    const ZagBody& body_;
    int index_ = 0;                         // in the body's element list
    ZagStripWalker walker_{nullptr, 0, 0};  // inside a mesh of more than 3 vertices
    bool inStrip_ = false;
    ZagVertex* triangle_[3] = {nullptr, nullptr, nullptr};
};

// The point of the body's faces nearest to p (each face as the fan of
// triangles (0, k - 1, k)), from the vertices' current positions. side: the
// component of p minus that point along the nearest triangle's normal;
// triangle: its three vertices. Without faces: (0, 0, 0), side 0 and the
// triangle untouched. Ties keep the earlier face.
ZtPoint ZagClosestPointOnBody(const ZagBody& body, const ZtPoint& p, float* side = nullptr,
                              ZagVertex* triangle[3] = nullptr);
