// Generic access to the body-level model's element lists by element type,
// shared by the model's editing, copying and triangulation code: the
// model's list of a type, taking elements out by body id, adding them to a
// body, and making sure no body lists an element that is gone. Internal to
// the model library; callers use ZaModel's own operations.
#pragma once

#include "model/ZaModel.h"

#include <unordered_set>
#include <vector>

// --- [SECTION] The model's list of each element type

template <class T>
std::vector<T*>& ZaModelElements(ZaModel& model);
template <>
inline std::vector<ZaPolygon*>& ZaModelElements<ZaPolygon>(ZaModel& model) {
    return model.polygons;
}
template <>
inline std::vector<ZaTexturedPolygon*>& ZaModelElements<ZaTexturedPolygon>(ZaModel& model) {
    return model.texturedPolygons;
}
template <>
inline std::vector<ZaFlexiblePolygon*>& ZaModelElements<ZaFlexiblePolygon>(ZaModel& model) {
    return model.flexiblePolygons;
}
template <>
inline std::vector<ZaTMesh*>& ZaModelElements<ZaTMesh>(ZaModel& model) {
    return model.tmeshes;
}
template <>
inline std::vector<ZaTexturedTMesh*>& ZaModelElements<ZaTexturedTMesh>(ZaModel& model) {
    return model.texturedTMeshes;
}
template <>
inline std::vector<ZaLine*>& ZaModelElements<ZaLine>(ZaModel& model) {
    return model.lines;
}
template <>
inline std::vector<ZaBone*>& ZaModelElements<ZaBone>(ZaModel& model) {
    return model.bones;
}

// The same lists read-only.
template <class T>
const std::vector<T*>& ZaModelElementsOf(const ZaModel& model) {
    return ZaModelElements<T>(const_cast<ZaModel&>(model));
}
template <class T>
const ZaElementList<T>& ZaBodyElementsOf(const ZaBody& body) {
    return ZaBodyElements<T>(const_cast<ZaBody&>(body));
}

// --- [SECTION] Body ids

// How an element added to a body takes the body's id: a polygon keeps its
// flex2 effects, a triangle mesh re-points those that named its old id.
inline void ZaSetElementBodyId(ZaPolygon& e, int id) { e.setBodyId(id); }
inline void ZaSetElementBodyId(ZaTMesh& e, int id) { e.setBodyId(id); }
inline void ZaSetElementBodyId(ZaFlexiblePolygon& e, int id) { e.bodyId = id; }
inline void ZaSetElementBodyId(ZaLine& e, int id) { e.bodyId = id; }

// --- [SECTION] Taking out, unlisting, adding

// Moves every element of the list whose body id is bodyId to the end of
// out, in order; the others close up in their order. One pass.
template <class T>
void ZaTakeElements(std::vector<T*>& list, std::vector<T*>& out, int bodyId) {
    size_t kept = 0;
    for (T* e : list) {
        if (e->bodyId == bodyId)
            out.push_back(e);
        else
            list[kept++] = e;
    }
    list.resize(kept);
}

// Takes the elements out of the list of the kind of every body in the
// array; the others keep their order.
template <class T>
void ZaUnlistElements(const std::vector<ZaBody*>& bodies,
                      const std::unordered_set<const T*>& gone) {
    if (gone.empty())
        return;
    for (ZaBody* b : bodies)
        if (b)
            ZaBodyElements<T>(*b).removeIf([&](const T* e) { return gone.count(e) != 0; });
}

// The body's list of the kind is emptied and the model's elements of the
// kind with the body's id are deleted. An element of that id that some
// other body lists (the model never adds one so, but its lists are public)
// leaves that list too, so that nothing points at a deleted element.
template <class T>
void ZaRemoveBodyElements(ZaModel& model, ZaBody& body) {
    ZaElementList<T>& listed = ZaBodyElements<T>(body);
    std::unordered_set<const T*> wasListed(listed.begin(), listed.end());
    listed.clear();
    std::vector<T*> taken;
    ZaTakeElements(ZaModelElements<T>(model), taken, body.id());
    std::unordered_set<const T*> listedElsewhere;
    for (const T* e : taken)
        if (wasListed.count(e) == 0)
            listedElsewhere.insert(e);
    ZaUnlistElements<T>(model.bodies, listedElsewhere);
    for (T* e : taken)
        delete e;
}

// The elements (owned by the model from then on) go to the end of the
// model's list and of the body's list, in order, with the body's id; the
// body is compacted unless the caller compacts it once after many adoptions.
template <class T>
void ZaAdoptElements(ZaModel& model, ZaBody& body, const std::vector<T*>& elements,
                     bool compactBody = true) {
    for (T* e : elements)
        ZaSetElementBodyId(*e, body.id());
    std::vector<T*>& list = ZaModelElements<T>(model);
    list.insert(list.end(), elements.begin(), elements.end());
    ZaBodyElements<T>(body).append(elements);
    if (compactBody)
        body.compact();
}

// --- [SECTION] Vertices

// Calls f(vertex) for every corner of the model's polygons, textured
// polygons, triangle meshes of both kinds and lines, in that order.
template <class F>
void ZaForEachModelVertex(ZaModel& model, F f) {
    auto corners = [&](auto& list) {
        for (auto* e : list)
            for (int k = 0; k < e->vertices.count; ++k)
                f(e->vertices.items[k]);
    };
    corners(model.polygons);
    corners(model.texturedPolygons);
    corners(model.tmeshes);
    corners(model.texturedTMeshes);
    corners(model.lines);
}
