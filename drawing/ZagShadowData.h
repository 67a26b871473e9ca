// ZagShadowData: the stencil-shadow description of one drawable body's
// skin, built once from its geometry: every polygon and every triangle of
// its meshes as a face of shared vertex objects, the edges of every face
// with the face across each edge, and the faces grouped into connected
// sets, each marked closed or open and rigid or not. The shadow passes
// read it every frame to find silhouettes and draw the volumes; per frame
// only the lit, open and near-plane flags and the light position change.
//
// Faces refer to the body's own vertices, so two faces that share a
// vertex object share that vertex: edges are matched by vertex identity,
// never by position. The data is the body's to free before its vertices
// or elements go.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"
#include "model/ZaLight.h"

class ZagBody;
class ZagPolygon;
class ZagShadowState;
class ZtCoordSystem;
class ZagTMesh;
class ZagVertex;
struct ZagShadowFace;

struct ZagShadowEdge {
    ZagShadowFace* face = nullptr;       // the face the edge belongs to
    ZagShadowFace* neighbour = nullptr;  // the face across it; null on a border
    ZagVertex* vertex0 = nullptr;        // start and end, in the face's winding
    ZagVertex* vertex1 = nullptr;
    bool open = true;  // silhouette or border edge for the current light
};

struct ZagShadowFace {
    // Edge i runs from vertex i to vertex i + 1 (the last back to vertex 0).
    ZtDArray<ZagShadowEdge> edges;
    ZtDArray<ZagVertex*> vertices;  // the element's winding order; not owned
    // The element's stored face normal; null when a vertex of the face
    // moves with vertex effects, so that the normal must be computed anew.
    const ZtPoint* normal = nullptr;
    bool lit = false;  // turned towards the current light
    // Of zero area; it takes the lit flag of a face across one of its edges
    // so that it never makes a silhouette of its own.
    bool degenerate = false;

    // True when any of the vertices has vertex effects.
    static bool hasMovingVertex(ZagVertex* const* vertices, int count);

    // Turned towards the state's body light: n . L.xyz - (n . p) L.w >= 0,
    // with the stored normal and the first vertex, or without one the
    // Newell normal of the current positions and the last vertex.
    bool isLit(const ZagShadowState& state) const;
    // Each edge open when it has no face across or the face across differs
    // in its lit flag.
    void updateSilhouette();
    // The Newell normal of the current positions (twice the area, for a
    // flat face).
    ZtPoint newellNormal() const;
    // Whether the current positions enclose no area.
    bool hasZeroArea() const;
};

struct ZagShadowFaceSet {
    ZtDArray<ZagShadowFace*> faces;  // one connected group, depth-first preorder
    bool rigid = true;               // every face has a stored normal
    bool nearPlaneInside = false;    // the near-plane test for the current light
    bool closed = true;              // every edge of every face has a neighbour

    // Recomputes the lit flags (every face when forced, else those without
    // a stored normal; nothing for a rigid set that is not forced), the
    // silhouettes when a lit flag changed, and the near-plane flag.
    void updateForLight(bool force, const ZagShadowState& state);
    // Whether the camera's near-plane rectangle may lie inside the shadow of
    // the set's bounding box (always for a set that is not closed).
    bool nearPlaneInVolume(const ZagShadowState& state) const;
    // The parts of the volume the state selects, in the body's frame.
    void drawVolume(const ZagShadowState& state) const;
};

class ZagShadowData {
public:
    // No faces or sets; the light position (0, 0, 0, -1), which differs
    // from any real light.
    ZagShadowData();
    ~ZagShadowData();
    ZagShadowData(const ZagShadowData&) = delete;
    ZagShadowData& operator=(const ZagShadowData&) = delete;

    // The faces of the body's elements in element order: a polygon or
    // textured polygon one face, a triangle mesh of either kind one face
    // per triangle; flexible polygons, bones and lines cast no shadow.
    void collectFaces(const ZagBody& body);
    void addPolygon(const ZagPolygon& polygon);
    // One face per triangle of the strip, walked by the same rule (swap
    // flags included) that draws it; each with the normal stored for the
    // triangle.
    void addTriangleMesh(const ZagTMesh& mesh);
    // Each face's edges, then every edge paired with the first edge of
    // another face that runs the other way between the same two vertex
    // objects, first come first served in face order. Two vertices joined
    // by edges of more than two faces leave all those edges open: such an
    // edge has no single face across it.
    void buildEdges();
    // The faces grouped into connected sets, each filled depth first from
    // its first face.
    void buildSets();

    // The light of the state (in eye coordinates) brought into the body's
    // frame through the inverse of modelview; every set recomputed when it
    // moved by 0.001 or more, else only the sets that move.
    void prepareForLight(ZagShadowState& state, const ZtCoordSystem& modelview);
    // The sets of the state's z-pass group, with the body's light.
    void drawVolumes(ZagShadowState& state);

    ZtDArray<ZagShadowFaceSet*> sets;  // owned
    ZtDArray<ZagShadowFace*> faces;    // owned; in collection order
    ZaLightPosAttr light;              // the light position last used, in the body's frame

private:
    ZagShadowFace* newFace(ZagVertex* const* vertices, int count, const ZtPoint* normal);
};
