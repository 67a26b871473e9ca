/*
 * Carries out the body operations that reach into its element lists: passing on a new id, trimming
 * storage, and gathering or changing what vertices and materials refer to. The vertex operations
 * share one walk, forEachListedVertex, so they all cover the same four lists. collectSubtreeIds
 * and removeFlex2EffectsOutside also visit the descendants; the other walks stay with this body's
 * own lists.
 */
#include "model/ZaBody.h"

namespace {

// Calls f(vertex) for every vertex of the polygons, textured polygons,
// triangle meshes and textured triangle meshes the body lists, in that
// order.
template <class F>
void forEachListedVertex(const ZaBody& body, F f) {
    // The lists hold pointers, so even a const body hands out vertices that f may change;
    // renumberFlex2Body relies on this.
    auto corners = [&](auto& list) {
        for (auto* e : list)
            for (int k = 0; k < e->vertices.count; ++k)
                f(e->vertices.items[k]);
    };
    corners(body.polygons);
    corners(body.texturedPolygons);
    corners(body.tmeshes);
    corners(body.texturedTMeshes);
}

}  // namespace

void ZaBody::setId(int newId) {
    // The base call also writes the new id into each child's parentId_, so the children still name
    // this body.
    ZaBodyObj::setId(newId);
    for (ZaBone* b : bones)
        b->bodyId = newId;
    for (ZaPolygon* p : polygons)
        p->setBodyId(newId);
    for (ZaFlexiblePolygon* p : flexiblePolygons)
        p->bodyId = newId;
    for (ZaTexturedPolygon* p : texturedPolygons)
        p->setBodyId(newId);
    for (ZaTMesh* m : tmeshes)
        m->setBodyId(newId);
    for (ZaTexturedTMesh* m : texturedTMeshes)
        m->setBodyId(newId);
    for (ZaLine* l : lines)
        l->bodyId = newId;
}

void ZaBody::compact() {
    bones.compact();
    polygons.compact();
    texturedPolygons.compact();
    flexiblePolygons.compact();
    tmeshes.compact();
    texturedTMeshes.compact();
    lines.compact();
}

bool ZaBody::hasGeometry() const {
    return !polygons.isEmpty() || !flexiblePolygons.isEmpty() || !texturedPolygons.isEmpty() ||
           !tmeshes.isEmpty() || !texturedTMeshes.isEmpty() || !lines.isEmpty();
}

void ZaBody::collectVertices(std::vector<ZaVertex*>& out) {
    forEachListedVertex(*this, [&](ZaVertex& v) { out.push_back(&v); });
}

void ZaBody::collectFlex2BodyIds(ZtList<int>& ids) const {
    forEachListedVertex(*this, [&](const ZaVertex& v) { v.collectFlex2BodyIds(ids); });
}

void ZaBody::renumberFlex2Body(int oldId, int newId) {
    forEachListedVertex(*this, [&](ZaVertex& v) { v.renumberFlex2Body(oldId, newId); });
}

void ZaBody::collectSubtreeIds(std::set<int>& bodyIds, int& maxBodyId, std::set<int>& materialIds) {
    ZaForEachInSubtree(this, [&](ZaBody* body) {
        // Ids join what the sets already hold, and maxBodyId only rises: given 7, bodies 3 and 9
        // leave 9, but bodies 3 and 5 leave 7.
        bodyIds.insert(body->id());
        if (body->id() > maxBodyId)
            maxBodyId = body->id();
        auto materials = [&](const auto& list) {
            for (const auto* e : list)
                materialIds.insert(e->materialId);
        };
        materials(body->polygons);
        materials(body->bones);
        materials(body->texturedPolygons);
        materials(body->tmeshes);
        materials(body->texturedTMeshes);
    });
}

bool ZaBody::removeFlex2EffectsOutside(const std::set<int>& bodyIds) {
    bool removed = false;
    ZaForEachInSubtree(this, [&](ZaBody* body) {
        forEachListedVertex(*body, [&](ZaVertex& v) {
            // With bodyIds {1, 2}, an effect naming body 5 is deleted. The flag is never reset, so
            // later vertices without deletions keep the result true.
            if (v.deleteFlex2Effects([&](int id) { return bodyIds.count(id) == 0; }))
                removed = true;
        });
    });
    return removed;
}
