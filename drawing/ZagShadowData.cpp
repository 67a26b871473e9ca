/*
 * Turns a body's polygons and mesh triangles into linked faces that the shadow volume code can
 * walk. collectFaces makes the faces, buildEdges joins them across shared edges, and buildSets
 * groups the joined ones. They must run in that order, since each reads what the one before left
 * in the faces. Vertices and stored normals stay with the body; only the faces and sets are freed
 * here.
 */
#include "drawing/ZagShadowData.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

bool ZagShadowFace::hasMovingVertex(ZagVertex* const* vertices, int count) {
    for (int i = 0; i < count; ++i)
        if (vertices[i]->hasEffects())
            return true;
    return false;
}

// For a light with w 0 or 1 the stored -1 differs by 1 or 2, far above the 0.001 tolerance, so the
// first prepareForLight forces every set to update.
ZagShadowData::ZagShadowData() : light(0, 0, 0, -1) {}

ZagShadowData::~ZagShadowData() {
    sets.deleteAll();
    faces.deleteAll();
}

ZagShadowFace* ZagShadowData::newFace(ZagVertex* const* vertices, int count,
                                      const ZtPoint* normal) {
    auto* face = new ZagShadowFace;
    face->vertices.setSize(count);
    for (int i = 0; i < count; ++i)
        face->vertices.items[i] = vertices[i];
    // With a null normal isLit computes one from the current positions, so a moving face never
    // uses a stale one. Otherwise the pointer leads into the element, which must keep its normal
    // in place.
    face->normal = ZagShadowFace::hasMovingVertex(vertices, count) ? nullptr : normal;
    face->degenerate = face->hasZeroArea();
    faces.append(face);
    return face;
}

void ZagShadowData::collectFaces(const ZagBody& body) {
    for (int i = 0; i < body.elementCount(); ++i) {
        const Zag_BodyElement* e = body.element(i);
        switch (e->type) {
        case Zag_BodyElement::Polygon:
        case Zag_BodyElement::TexturedPolygon:
            addPolygon(*static_cast<const ZagPolygon*>(e));
            break;
        case Zag_BodyElement::TMesh:
        case Zag_BodyElement::TexturedTMesh:
            addTriangleMesh(*static_cast<const ZagTMesh*>(e));
            break;
        default: break;
        }
    }
}

void ZagShadowData::addPolygon(const ZagPolygon& polygon) {
    newFace(polygon.vertices.items, polygon.vertices.count, &polygon.faceNormal);
}

void ZagShadowData::addTriangleMesh(const ZagTMesh& mesh) {
    if (mesh.vertices.count <= 2)
        return;
    int a = 0, b = 0, c = 0;
    for (ZagStripWalker walk(mesh.swaps.items, mesh.swaps.count, mesh.vertices.count);
         !walk.done();) {
        walk.next(a, b, c);
        ZagVertex* corners[3] = {mesh.vertices.items[a], mesh.vertices.items[b],
                                 mesh.vertices.items[c]};
        // Normals are indexed by the triangle's third corner c; where the mesh stores none that
        // far, the face gets null and its set is not rigid.
        const ZtPoint* normal = c < mesh.faceNormals.count ? &mesh.faceNormals.items[c] : nullptr;
        newFace(corners, 3, normal);
    }
}

void ZagShadowData::buildEdges() {
    // The edges starting at each vertex object, in registration order.
    std::unordered_map<const ZagVertex*, std::vector<ZagShadowEdge*>> startingAt;
    startingAt.reserve(static_cast<size_t>(faces.count) * 2);
    for (int f = 0; f < faces.count; ++f) {
        ZagShadowFace* face = faces.items[f];
        int n = face->vertices.count;
        face->edges.setSize(n);
        for (int i = 0; i < n; ++i) {
            ZagShadowEdge& e = face->edges.items[i];
            e = ZagShadowEdge{face, nullptr, face->vertices.items[i],
                              face->vertices.items[(i + 1) % n], true};
        }
    }
    // Registered once every edge array has its final address.
    for (int f = 0; f < faces.count; ++f) {
        ZagShadowFace* face = faces.items[f];
        for (int i = 0; i < face->edges.count; ++i)
            startingAt[face->edges.items[i].vertex0].push_back(&face->edges.items[i]);
    }
    // The number of edges, in either direction, between the two vertices.
    auto edgesBetween = [&](const ZagVertex* a, const ZagVertex* b) {
        int n = 0;
        for (const ZagVertex* from : {a, b}) {
            auto it = startingAt.find(from);
            if (it == startingAt.end())
                continue;
            const ZagVertex* to = from == a ? b : a;
            for (const ZagShadowEdge* e : it->second)
                if (e->vertex1 == to)
                    ++n;
        }
        // With a equal to b the loop scans the same list twice, so the count is halved.
        return a == b ? n / 2 : n;
    };
    for (int f = 0; f < faces.count; ++f) {
        ZagShadowFace* face = faces.items[f];
        for (int i = 0; i < face->edges.count; ++i) {
            ZagShadowEdge& e = face->edges.items[i];
            if (e.neighbour)
                continue;
            auto it = startingAt.find(e.vertex1);
            if (it == startingAt.end())
                continue;
            // A match starts where e ends and ends where e starts, so two faces wound the same way
            // along an edge stay unpaired.
            for (ZagShadowEdge* h : it->second) {
                if (h->vertex1 != e.vertex0 || h->face == face || h->neighbour)
                    continue;
                // Both directions count: two faces meeting give 2 and are paired, a third makes 3
                // and leaves them all open.
                if (edgesBetween(e.vertex0, e.vertex1) > 2)
                    break;
                e.neighbour = h->face;
                h->neighbour = face;
                e.open = h->open = false;
                break;
            }
        }
    }
}

// Depth first, with an explicit stack of faces and the index of each one's next edge. Without
// buildEdges first, every face would end up alone in a set still marked closed.
void ZagShadowData::buildSets() {
    std::unordered_set<const ZagShadowFace*> seen;
    seen.reserve(static_cast<size_t>(faces.count));
    std::vector<std::pair<ZagShadowFace*, int>> stack;
    for (int f = 0; f < faces.count; ++f) {
        ZagShadowFace* start = faces.items[f];
        if (!seen.insert(start).second)
            continue;
        auto* set = new ZagShadowFaceSet;
        sets.append(set);
        set->faces.append(start);
        stack.clear();
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            ZagShadowFace* face = stack.back().first;
            int next = stack.back().second;
            if (next >= face->edges.count) {
                stack.pop_back();
                continue;
            }
            // Saved before the push below puts another face on top, so that this face resumes at
            // its following edge.
            stack.back().second = next + 1;
            ZagShadowFace* across = face->edges.items[next].neighbour;
            if (!across) {
                set->closed = false;
            } else if (seen.insert(across).second) {
                set->faces.append(across);
                stack.emplace_back(across, 0);
            }
        }
        // One face without a stored normal is enough to have the set updated for each light, even
        // one that has not moved.
        for (int i = 0; i < set->faces.count; ++i)
            if (!set->faces.items[i]->normal)
                set->rigid = false;
    }
}
