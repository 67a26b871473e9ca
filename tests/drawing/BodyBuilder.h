// A drawable body built by hand for the tests that need no model file:
// vertices owned by the body, and polygons, lines and strips over them
// added as its elements.
#pragma once

#include "drawing/ZagBody.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"

#include <vector>

namespace vtest {

class BodyBuilder {
public:
    ZagBody body;

    // The eight corners of a unit cube at (x, 0, 0) and its six faces as
    // quads wound outwards: bottom, top, front (y 0), back, left, right;
    // sharing the corners or each with corners of its own (the same
    // positions, other vertex objects).
    void cube(float x = 0, bool sharedCorners = true) {
        const float p[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
        std::vector<ZagVertex*> corners;
        for (const auto& c : p)
            corners.push_back(vertex(c[0] + x, c[1], c[2]));
        for (const auto& q : quads) {
            std::vector<ZagVertex*> face;
            for (int i : q)
                face.push_back(sharedCorners ? corners[static_cast<size_t>(i)]
                                             : vertex(p[i][0] + x, p[i][1], p[i][2]));
            polygon(face);
        }
    }

    ZagVertex* vertex(float x, float y, float z = 0) {
        auto* v = new ZagVertex(ZtPoint(x, y, z));
        body.vertices.append(v);
        return v;
    }
    template <class P = ZagPolygon>
    P* polygon(std::vector<ZagVertex*> corners, ZagMaterial* m = nullptr) {
        auto* p = new P;
        p->setVertices(corners.data(), static_cast<int>(corners.size()));
        p->material = m;
        body.addElement(p);
        return p;
    }
    // Texture coordinates equal to x, y.
    ZagTexturedPolygon* texturedPolygon(std::vector<ZagVertex*> corners, ZagMaterial* m) {
        auto* p = polygon<ZagTexturedPolygon>(corners, m);
        ZtDArray<ZaTextureCoords> pairs;
        for (ZagVertex* v : corners)
            pairs.append(ZaTextureCoords(v->x, v->y));
        p->setTextureCoords(pairs);
        return p;
    }
    ZagLine* line(std::vector<ZagVertex*> ends) {
        auto* l = new ZagLine;
        l->setVertices(pointers(ends));
        body.addElement(l);
        return l;
    }
    // swaps: the swap flag of each vertex (missing ones 0).
    ZagTMesh* strip(std::vector<ZagVertex*> order, std::vector<int> swaps = {}) {
        auto* mesh = new ZagTMesh;
        ZtDArray<int> flags;
        for (int f : swaps)
            flags.append(f);
        mesh->setVertices(pointers(order), flags);
        body.addElement(mesh);
        return mesh;
    }
    // Texture coordinates equal to x, y.
    ZagTexturedTMesh* texturedStrip(std::vector<ZagVertex*> order, ZagMaterial* m) {
        auto* mesh = new ZagTexturedTMesh;
        ZtDArray<ZaTextureCoords> pairs;
        for (ZagVertex* v : order)
            pairs.append(ZaTextureCoords(v->x, v->y));
        mesh->setVertices(pointers(order), ZtDArray<int>());
        mesh->setTextureCoords(pairs);
        mesh->material = m;
        body.addElement(mesh);
        return mesh;
    }
    bool holdsVertex(const ZagVertex* v) const {
        for (int i = 0; i < body.vertices.count; ++i)
            if (body.vertices.items[i] == v)
                return true;
        return false;
    }

private:
    static ZtDArray<ZagVertex*> pointers(const std::vector<ZagVertex*>& from) {
        ZtDArray<ZagVertex*> vs;
        for (ZagVertex* v : from)
            vs.append(v);
        return vs;
    }
};

}  // namespace vtest
