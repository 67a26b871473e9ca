// A body of the body-level model: a skeleton body (ZaBodyObj) that also
// lists the geometry attached to it, one list per element kind (polygons,
// flexible polygons, textured polygons, triangle meshes, textured triangle
// meshes, lines, bones). The lists point at elements the model owns: a body
// never deletes an element, and an element stands in the list of at most
// one body. Also the walks over a body's sub-tree that the model's
// operations share.
#pragma once

#include "base/ZtList.h"
#include "model/ZaBodyObj.h"
#include "model/ZaBone.h"
#include "model/ZaElementList.h"
#include "model/ZaLine.h"
#include "model/ZaPolygon.h"
#include "model/ZaTMesh.h"

#include <set>
#include <vector>

class ZaBody : public ZaBodyObj {
public:
    ZaBody() = default;
    // The skeleton part copied (no parent, no children), empty lists: how
    // the model adds bodies.
    explicit ZaBody(const ZaBodyObj& source) : ZaBodyObj(source) {}
    ZaBody(const ZaBody&) = delete;
    ZaBody& operator=(const ZaBody&) = delete;
    ~ZaBody() override = default;

    // The parent and children as bodies of the model; null for a link to a
    // body of another class.
    ZaBody* parent() const override { return dynamic_cast<ZaBody*>(ZaBodyObj::parent()); }
    ZaBody* child(int i) const override { return dynamic_cast<ZaBody*>(ZaBodyObj::child(i)); }

    // ZaBodyObj::setId, then every element of the body takes the new id:
    // bones, polygons and textured polygons (their flex2 effects stay),
    // flexible polygons, triangle meshes of both kinds (flex2 effects that
    // named the old id follow), lines.
    void setId(int newId);

    // --- [SECTION] Element lists
    void addPolygon(ZaPolygon* p) { polygons.add(p); }
    void appendPolygons(const std::vector<ZaPolygon*>& ps) { polygons.append(ps); }
    void setPolygons(const std::vector<ZaPolygon*>& ps) { polygons.set(ps); }
    void clearPolygons() { polygons.clear(); }
    // By place (0 <= i < count; the last element moves into it) or by
    // pointer (the first place holding it; none: nothing happens).
    void removePolygon(int i) { polygons.removeAt(i); }
    void removePolygon(const ZaPolygon* p) { polygons.remove(p); }

    void addFlexiblePolygon(ZaFlexiblePolygon* p) { flexiblePolygons.add(p); }
    void setFlexiblePolygons(const std::vector<ZaFlexiblePolygon*>& ps) { flexiblePolygons.set(ps); }
    void clearFlexiblePolygons() { flexiblePolygons.clear(); }

    void addTexturedPolygon(ZaTexturedPolygon* p) { texturedPolygons.add(p); }
    void appendTexturedPolygons(const std::vector<ZaTexturedPolygon*>& ps) { texturedPolygons.append(ps); }
    void setTexturedPolygons(const std::vector<ZaTexturedPolygon*>& ps) { texturedPolygons.set(ps); }
    void clearTexturedPolygons() { texturedPolygons.clear(); }
    void removeTexturedPolygon(int i) { texturedPolygons.removeAt(i); }
    void removeTexturedPolygon(const ZaTexturedPolygon* p) { texturedPolygons.remove(p); }

    void addTMesh(ZaTMesh* m) { tmeshes.add(m); }
    void appendTMeshes(const std::vector<ZaTMesh*>& ms) { tmeshes.append(ms); }
    void setTMeshes(const std::vector<ZaTMesh*>& ms) { tmeshes.set(ms); }
    void clearTMeshes() { tmeshes.clear(); }

    void addTexturedTMesh(ZaTexturedTMesh* m) { texturedTMeshes.add(m); }
    void appendTexturedTMeshes(const std::vector<ZaTexturedTMesh*>& ms) { texturedTMeshes.append(ms); }
    void setTexturedTMeshes(const std::vector<ZaTexturedTMesh*>& ms) { texturedTMeshes.set(ms); }
    void clearTexturedTMeshes() { texturedTMeshes.clear(); }

    void addLine(ZaLine* l) { lines.add(l); }

    void addBone(ZaBone* b) { bones.add(b); }
    void clearBones() { bones.clear(); }

    // Gives every list's spare room back (bones, polygons, textured
    // polygons, flexible polygons, triangle meshes, textured triangle
    // meshes, lines).
    void compact();
    // Some polygon, flexible polygon, textured polygon, triangle mesh,
    // textured triangle mesh or line; bones do not count.
    bool hasGeometry() const;

    // --- [SECTION] Vertices of polygons, textured polygons and both kinds
    // of triangle meshes, in that order (flexible polygons and lines aside)
    // Appends a pointer to each.
    void collectVertices(std::vector<ZaVertex*>& out);
    // Appends each flex2 body id the list does not hold yet.
    void collectFlex2BodyIds(ZtList<int>& ids) const;
    void renumberFlex2Body(int oldId, int newId);

    // --- [SECTION] The sub-tree: this body and its descendants, depth-first
    // with children in order
    // Inserts each body's id into bodyIds (raising maxBodyId to the
    // largest) and the material ids of its polygons, bones, textured
    // polygons and triangle meshes of both kinds into materialIds.
    void collectSubtreeIds(std::set<int>& bodyIds, int& maxBodyId, std::set<int>& materialIds);
    // Deletes every flex2 effect, in the vertices of the polygons, textured
    // polygons and triangle meshes of the sub-tree, whose body is not in
    // bodyIds; true when one was deleted.
    bool removeFlex2EffectsOutside(const std::set<int>& bodyIds);

    ZaElementList<ZaPolygon> polygons{100};
    ZaElementList<ZaFlexiblePolygon> flexiblePolygons{50};
    ZaElementList<ZaTexturedPolygon> texturedPolygons{50};
    ZaElementList<ZaTMesh> tmeshes{100};
    ZaElementList<ZaTexturedTMesh> texturedTMeshes{100};
    ZaElementList<ZaLine> lines{100};
    ZaElementList<ZaBone> bones{1};
};

// The body's list of the element type T, so that code written for one
// element type reaches the body's list of that type.
template <class T>
ZaElementList<T>& ZaBodyElements(ZaBody& body);
template <>
inline ZaElementList<ZaPolygon>& ZaBodyElements<ZaPolygon>(ZaBody& body) {
    return body.polygons;
}
template <>
inline ZaElementList<ZaTexturedPolygon>& ZaBodyElements<ZaTexturedPolygon>(ZaBody& body) {
    return body.texturedPolygons;
}
template <>
inline ZaElementList<ZaFlexiblePolygon>& ZaBodyElements<ZaFlexiblePolygon>(ZaBody& body) {
    return body.flexiblePolygons;
}
template <>
inline ZaElementList<ZaTMesh>& ZaBodyElements<ZaTMesh>(ZaBody& body) {
    return body.tmeshes;
}
template <>
inline ZaElementList<ZaTexturedTMesh>& ZaBodyElements<ZaTexturedTMesh>(ZaBody& body) {
    return body.texturedTMeshes;
}
template <>
inline ZaElementList<ZaLine>& ZaBodyElements<ZaLine>(ZaBody& body) {
    return body.lines;
}
template <>
inline ZaElementList<ZaBone>& ZaBodyElements<ZaBone>(ZaBody& body) {
    return body.bones;
}
