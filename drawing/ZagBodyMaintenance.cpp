// ZagBody: removing and converting elements, removing and merging
// vertices, the texture-transparency test of textured elements (splitting
// partly see-through meshes into triangles), clearing, bones, and the
// shadow data kept in step with the geometry.
#include "drawing/ZagBody.h"

#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagShadowData.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "model/ZaBone.h"
#include "model/ZaPolygon.h"
#include "model/ZaTMesh.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// Drops e from the list by moving the last entry into its slot; false when
// the list does not hold it.
bool swapRemove(ZtDArray<Zag_BodyElement*>& list, const Zag_BodyElement* e) {
    // Removes the first match only. Taking [A,B,C] without A gives [C,B], so callers must not rely
    // on the order of the list afterwards.
    for (int i = 0; i < list.count; ++i) {
        if (list.items[i] != e)
            continue;
        list.items[i] = list.items[list.count - 1];
        list.setSize(list.count - 1);
        return true;
    }
    return false;
}

// The list without the removed entries, each remaining one once, in
// ascending address order.
void keepOthersByAddress(ZtDArray<Zag_BodyElement*>& list,
                         const std::set<Zag_BodyElement*>& removed) {
    // The set drops repeats and sorts: addresses 30, 10, 30, 20 with 20 removed come back as 10,
    // 30. Only pointer values are compared, so nothing here reads an element.
    std::set<Zag_BodyElement*> kept;
    for (int i = 0; i < list.count; ++i)
        if (!removed.count(list.items[i]))
            kept.insert(list.items[i]);
    list.setSize(0);
    for (Zag_BodyElement* e : kept)
        list.append(e);
}

// The vertex pointers of a polygon, textured polygon, flexible polygon,
// mesh, textured mesh or line; null for bones.
ZagVertex** vertexPointers(Zag_BodyElement& e, int& count) {
    // The result is the element's own array, not a copy: mergeCoincidentVertices redirects corners
    // by writing through it. For other types the count is 0, so a caller's loop ends before it
    // touches the null pointer.
    switch (e.type) {
    case Zag_BodyElement::Polygon:
    case Zag_BodyElement::FlexiblePolygon:
    case Zag_BodyElement::TexturedPolygon: {
        auto& p = static_cast<ZagPolygon&>(e);
        count = p.vertices.count;
        return p.vertices.items;
    }
    case Zag_BodyElement::TMesh:
    case Zag_BodyElement::TexturedTMesh: {
        auto& m = static_cast<ZagTMesh&>(e);
        count = m.vertices.count;
        return m.vertices.items;
    }
    case Zag_BodyElement::Line: {
        auto& l = static_cast<ZagLine&>(e);
        count = l.vertices.count;
        return l.vertices.items;
    }
    default: count = 0; return nullptr;
    }
}

// Lines and flexible polygons are left out, so merging never redirects their corners.
bool takesPartInMerging(int type) {
    return type == Zag_BodyElement::Polygon || type == Zag_BodyElement::TexturedPolygon ||
           type == Zag_BodyElement::TMesh || type == Zag_BodyElement::TexturedTMesh;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shadow data

void ZagBody::freeShadowData() {
    delete shadowData;
    // The null pointer is what tells shadowGeometryChanged that this body has no shadow data to
    // keep up.
    shadowData = nullptr;
}

// Builds from the body as it stands, so the element and vertex arrays must already be in their
// final state when this is called.
void ZagBody::buildShadowData() {
    freeShadowData();
    shadowData = new ZagShadowData;
    shadowData->collectFaces(*this);
    shadowData->buildEdges();
    shadowData->buildSets();
}

// The shadow data points at elements and vertices: whenever they are
// deleted or replaced, data that exists is built again from what is left.
void ZagBody::shadowGeometryChanged() {
    if (shadowData)
        buildShadowData();
}

// ---------------------------------------------------------------------------
// Elements

bool ZagBody::removeElement(Zag_BodyElement* e) {
    // The element leaves the draw lists before it is deleted. Sorting puts an element in just one
    // of the two, so the opaque list is searched only when the transparent one did not hold it.
    if (!swapRemove(transparentElements, e))
        swapRemove(opaqueElements, e);
    for (int i = 0; i < elementCount_; ++i) {
        if (elements.items[i] != e)
            continue;
        delete e;
        // With three elements, removing the first turns [A,B,C] into [C,B,null] and the count into
        // 2. The array keeps its size: elementCount_, not elements.count, says how many slots are
        // in use.
        elements.items[i] = elements.items[elementCount_ - 1];
        elements.items[--elementCount_] = nullptr;
        shadowGeometryChanged();
        return true;
    }
    return false;
}

void ZagBody::removeElements(const ZtArray<Zag_BodyElement*>& list) {
    // Copied into a set before anything changes, so repeated entries in the argument count once
    // and the lists below can be searched quickly.
    std::set<Zag_BodyElement*> removed(list.items, list.items + list.count);
    // Only elements of this body are deleted, each once.
    std::set<Zag_BodyElement*> owned;
    for (int i = 0; i < elementCount_; ++i)
        if (removed.count(elements.items[i]))
            owned.insert(elements.items[i]);
    // Has to come first: keepOthersByAddress runs over the array's whole size, and null slots
    // beyond elementCount_ would otherwise be kept as an element and counted in the new
    // elementCount_.
    trimElementArray();
    keepOthersByAddress(elements, removed);
    elementCount_ = elements.count;
    keepOthersByAddress(transparentElements, removed);
    keepOthersByAddress(opaqueElements, removed);
    // Deleted once no list holds them any more, and before the shadow data is built again from the
    // remaining elements.
    for (Zag_BodyElement* e : owned)
        delete e;
    shadowGeometryChanged();
}

Zag_BodyElement* ZagBody::makeElementTextured(int index) {
    if (index < 0 || index >= elementCount_)
        return nullptr;
    Zag_BodyElement* old = elements.items[index];
    Zag_BodyElement* made = nullptr;
    if (old->type == Zag_BodyElement::Polygon) {
        auto* p = new ZagTexturedPolygon(*static_cast<ZagPolygon*>(old));
        // One pair per corner, all at (0,0), so that the coordinates match the vertices in number
        // from the start.
        p->texCoords.setSizeFill(p->vertices.count, ZaTextureCoords(0, 0));
        made = p;
    } else if (old->type == Zag_BodyElement::TMesh) {
        auto* m = new ZagTexturedTMesh(*static_cast<ZagTMesh*>(old));
        m->texCoords.setSizeFill(m->vertices.count, ZaTextureCoords(0, 0));
        made = m;
    }
    // Other types, already textured ones included, leave made null and are returned unchanged. A
    // converted element keeps its index and its places in the draw lists, but pointers to the old
    // one held elsewhere become invalid.
    if (made) {
        // The lists must not keep the deleted element.
        for (ZtDArray<Zag_BodyElement*>* list : {&transparentElements, &opaqueElements})
            for (int i = 0; i < list->count; ++i)
                if (list->items[i] == old)
                    list->items[i] = made;
        delete old;
        elements.items[index] = made;
        shadowGeometryChanged();
    }
    return elements.items[index];
}

Zag_BodyElement* ZagBody::addElementCopy(const Zag_BodyElement& e, int ownId, int flexId,
                                         const ZtArray<int>* idMap) {
    int count = 0;
    ZagVertex* const* from = e.vertexArray(count);
    // An element without a vertex array is not copied. The result is then the element that was
    // already last, or null in an empty body, so a non-null result does not prove that a copy was
    // made.
    if (!from)
        return elementCount_ > 0 ? elements.items[elementCount_ - 1] : nullptr;
    ZtDArray<ZagVertex*> pointers;
    for (int i = 0; i < count; ++i)
        pointers.append(from[i]);
    ZtDArray<ZaVertex> corners;
    corners.resize(count);
    ZtDArray<ZagSliderGroup*> groups;
    // The copy goes by way of a model record: the corners are converted to model vertices for this
    // body, with their slider groups gathered alongside, and the new... functions build a drawing
    // element from that record.
    ZagVerticesToModel(corners, pointers, ownId, id_, flexId, parentId(), idMap, &groups);
    int materialId = e.material ? e.material->id : 0;

    switch (e.type) {
    case Zag_BodyElement::Polygon: {
        ZaPolygon p;
        p.setVertices(corners);
        p.materialId = materialId;
        p.setBodyId(id_);
        newPolygon(p, e.material, groups);
        break;
    }
    case Zag_BodyElement::TexturedPolygon: {
        const auto& source = static_cast<const ZagTexturedPolygon&>(e);
        ZaPolygon plain;
        plain.setVertices(corners);
        ZaTexturedPolygon p(plain, source.texCoords);
        p.materialId = materialId;
        p.setBodyId(id_);
        // The result of the texture test is carried over rather than worked out again. The
        // textured mesh case below does the same.
        newTexturedPolygon(p, e.material, groups)->textureTransparent = source.textureTransparent;
        break;
    }
    case Zag_BodyElement::TMesh:
    case Zag_BodyElement::TexturedTMesh: {
        const auto& source = static_cast<const ZagTMesh&>(e);
        // One record type serves both mesh kinds; the texture coordinates are filled in only for a
        // textured source.
        ZaTexturedTMesh m;
        m.vertices = corners;
        m.swapFlags = source.swaps;
        m.materialId = materialId;
        m.setBodyId(id_);
        if (e.type == Zag_BodyElement::TMesh) {
            newTMesh(m, e.material, groups);
        } else {
            const auto& textured = static_cast<const ZagTexturedTMesh&>(e);
            m.setTextureCoords(textured.texCoords);
            newTexturedTMesh(m, e.material, groups)->textureTransparent =
                textured.textureTransparent;
        }
        break;
    }
    default: break;
    }
    return elementCount_ > 0 ? elements.items[elementCount_ - 1] : nullptr;
}

// Appends to whatever out already holds, in element order and then corner order, repeats included.
// Untextured elements add nothing, so positions in out do not match element corners in general.
void ZagBody::collectTextureCoords(ZtDArray<ZaTextureCoords>& out) const {
    for (int i = 0; i < elementCount_; ++i) {
        const Zag_BodyElement* e = elements.items[i];
        const ZtDArray<ZaTextureCoords>* pairs = nullptr;
        if (e->type == Zag_BodyElement::TexturedPolygon)
            pairs = &static_cast<const ZagTexturedPolygon*>(e)->texCoords;
        else if (e->type == Zag_BodyElement::TexturedTMesh)
            pairs = &static_cast<const ZagTexturedTMesh*>(e)->texCoords;
        if (pairs)
            for (int k = 0; k < pairs->count; ++k)
                out.append(pairs->items[k]);
    }
}

// ---------------------------------------------------------------------------
// Vertices

void ZagBody::removeUnusedVertices() {
    trimElementArray();
    // The normals serve as use marks; the ones the body did not compute
    // itself (read with the model) are put back afterwards.
    std::map<const ZagVertex*, ZtPoint> ownNormals;
    if (!normalsComputed)
        for (int i = 0; i < vertices.count; ++i)
            ownNormals[vertices.items[i]] = vertices.items[i]->normal;
    // From here until the normals are restored, x = 0 means unused and x = 1 means that some
    // element has the vertex as a corner.
    for (int i = 0; i < vertices.count; ++i)
        vertices.items[i]->normal = ZtPoint(0, 0, 0);
    for (int i = 0; i < elementCount_; ++i) {
        int count = 0;
        ZagVertex** used = vertexPointers(*elements.items[i], count);
        for (int k = 0; k < count; ++k)
            used[k]->normal = ZtPoint(1, 0, 0);
    }
    // Done before the vertices are deleted, because the test reads the mark through the vertex
    // pointer.
    for (int i = 0; i < effectVertices.count;) {
        if (effectVertices.items[i].vertex->normal.x == 0) {
            effectVertices.items[i] = effectVertices.items[effectVertices.count - 1];
            effectVertices.setSize(effectVertices.count - 1);
        } else {
            ++i;
        }
    }
    // The index stays put after a removal, since the entry moved in is still untested. With A and
    // D unused, [A,B,C,D] becomes [D,B,C], then slot 0 is tested again and gives [C,B].
    for (int i = 0; i < vertices.count;) {
        ZagVertex* v = vertices.items[i];
        if (v->normal.x == 0) {
            delete v;
            vertices.items[i] = vertices.items[vertices.count - 1];
            vertices.setSize(vertices.count - 1);
        } else {
            ++i;
        }
    }
    shadowGeometryChanged();
    if (normalsComputed) {
        accumulateVertexNormals();
        normalizeVertexNormals();
        normalsComputed = 1;
        return;
    }
    // Every vertex still here was saved above, so the lookup finds its entry; those of deleted
    // vertices are simply not asked for.
    for (int i = 0; i < vertices.count; ++i)
        vertices.items[i]->normal = ownNormals[vertices.items[i]];
}

void ZagBody::mergeCoincidentVertices() {
    // Every vertex in the array first, the tree empty.
    vertexTree.takeAdded(vertices);
    // Starting empty makes the first vertex met in element order the one that later equal vertices
    // are merged into.
    vertexTree.clear();

    std::map<ZagVertex*, std::vector<ZagVertex*>> duplicatesOf;
    std::set<ZagVertex*> duplicates;
    for (int i = 0; i < elementCount_; ++i) {
        Zag_BodyElement* e = elements.items[i];
        if (!takesPartInMerging(e->type))
            continue;
        int count = 0;
        ZagVertex** corners = vertexPointers(*e, count);
        for (int k = 0; k < count; ++k) {
            ZagVertex* v = corners[k];
            ZagVertex* canonical = vertexTree.find(*v);
            if (!canonical) {
                vertexTree.share(v);
                continue;
            }
            // The same vertex reached again through another corner is no duplicate of itself.
            if (canonical == v)
                continue;
            corners[k] = canonical;
            // A duplicate can be the corner of several elements. The set records it once, so its
            // weights enter the average once and it is deleted once.
            if (duplicates.insert(v).second)
                duplicatesOf[canonical].push_back(v);
        }
    }

    ZtDArray<ZagVertex*> inTree;
    vertexTree.appendInOrder(inTree);
    int flexId = parentId();
    for (int i = 0; i < inTree.count; ++i) {
        ZagVertex* v = inTree.items[i];
        auto found = duplicatesOf.find(v);
        std::vector<ZagVertex*> copies;
        if (found != duplicatesOf.end())
            copies = found->second;
        // Weights are summed per body id. A Flex effect names no body and counts for the parent,
        // so it shares a sum with a Flex2 effect that names the parent. Ids below 1 are left out.
        std::map<int, float> sums;
        std::vector<ZagVertex*> all(1, v);
        all.insert(all.end(), copies.begin(), copies.end());
        for (ZagVertex* c : all) {
            for (int k = 0; k < c->effects.count; ++k) {
                const Zag_VertexEffect* effect = c->effects.items[k];
                int body;
                float weight;
                if (effect->type == Za_VertexEffect::Flex) {
                    body = flexId;
                    weight = static_cast<const ZagVertexFlexEffect*>(effect)->weight;
                } else if (effect->type == Za_VertexEffect::Flex2) {
                    body = static_cast<const ZagVertexFlex2Effect*>(effect)->bodyId;
                    weight = static_cast<const ZagVertexFlex2Effect*>(effect)->weight;
                } else {
                    continue;
                }
                if (body >= 1)
                    sums[body] += weight;
            }
        }
        // Must follow the summing, which reads the effects of v as well as those of its copies.
        v->removeAllFlexEffects();
        // The average runs over all merged vertices, including those without a weight for that
        // body: weights 1.0 and 0.5 and a third vertex with none give 1.5 / 3 = 0.5.
        float share = 1.0f / static_cast<float>(copies.size() + 1);
        for (const auto& [body, sum] : sums) {
            if (body == flexId)
                v->addEffect(new ZagVertexFlexEffect(sum * share));
            else
                v->addEffect(new ZagVertexFlex2Effect(sum * share, body));
        }
        // Other effects are cloned, not handed over, because the copies are deleted below.
        for (ZagVertex* c : copies)
            for (int k = 0; k < c->effects.count; ++k) {
                const Zag_VertexEffect* effect = c->effects.items[k];
                if (effect->type != Za_VertexEffect::Flex && effect->type != Za_VertexEffect::Flex2)
                    v->addEffect(effect->cloneEffect());
            }
    }

    // The array again: the tree's vertices in the order they entered it,
    // then the vertices no merging element uses (lines, flexible polygons),
    // which stay as they were.
    ZtDArray<ZagVertex*> others;
    // Relies on looking vertices up in the tree, so it has to run before adoptVertexTree.
    for (int i = 0; i < vertices.count; ++i) {
        ZagVertex* v = vertices.items[i];
        if (!duplicates.count(v) && vertexTree.find(*v) != v)
            others.append(v);
    }
    vertices.setSize(0);
    adoptVertexTree();
    for (int i = 0; i < others.count; ++i)
        vertices.append(others.items[i]);
    for (ZagVertex* d : duplicates)
        delete d;
    // Merging changed effects and deleted vertices, so the list of vertices with effects is made
    // anew.
    rebuildEffectVertices();
    shadowGeometryChanged();
}

// ---------------------------------------------------------------------------
// Texture transparency

void ZagBody::splitTransparentMeshes() {
    ZtDArray<Zag_BodyElement*> queued;
    // Triangles added below land at the end of the array, so this loop reaches them too and tests
    // them as textured polygons. Split meshes are only queued: removing one here would move an
    // untested element into a slot already passed.
    for (int i = 0; i < elementCount_; ++i) {
        Zag_BodyElement* e = elements.items[i];
        if (e->type == Zag_BodyElement::TexturedPolygon) {
            static_cast<ZagTexturedPolygon*>(e)->updateTextureTransparency();
            continue;
        }
        if (e->type != Zag_BodyElement::TexturedTMesh)
            continue;
        auto* mesh = static_cast<ZagTexturedTMesh*>(e);
        // Without see-through textures the answer is known, and no triangles need to be made.
        if (!mesh->material || !mesh->material->texturesTransparent) {
            mesh->textureTransparent = false;
            continue;
        }
        ZtDArray<ZagTexturedPolygon*> triangles;
        mesh->toTexturedPolygons(triangles);
        int seeThrough = 0;
        for (int t = 0; t < triangles.count; ++t) {
            triangles.items[t]->updateTextureTransparency();
            seeThrough += triangles.items[t]->textureTransparent;
        }
        // A uniform mesh stays whole and takes the common answer: of 4 triangles, 0 see-through
        // gives false and 4 gives true, while 1 to 3 cause a split. A mesh that yields no
        // triangles counts as opaque.
        if (seeThrough == 0 || seeThrough == triangles.count) {
            mesh->textureTransparent = seeThrough > 0;
        } else {
            queued.append(mesh);
            int ownId = id_;
            for (int t = 0; t < triangles.count; ++t)
                addElementCopy(*triangles.items[t], ownId, parentId(), nullptr);
        }
        // These were for testing only; what the body keeps are the copies made by addElementCopy.
        triangles.deleteAll();
    }
    if (queued.count == 0)
        return;
    for (int i = 0; i < queued.count; ++i)
        removeElement(queued.items[i]);
    // The order matters: the new triangles' vertices join the array, equal corners are merged, and
    // then the vertices that the removed meshes left without a user are dropped. Normals come
    // last, from the final geometry.
    adoptVertexTree();
    mergeCoincidentVertices();
    removeUnusedVertices();
    if (vertices.count > 0)
        computeNormals();
}

// ---------------------------------------------------------------------------
// Clearing

void ZagBody::deleteGeometry() {
    trimElementArray();
    for (int i = 0; i < elementCount_; ++i)
        delete elements.items[i];
    elements.setSize(0);
    elementCount_ = 0;
    opaqueElements.setSize(0);
    transparentElements.setSize(0);
    vertices.deleteAll();
    rebuildEffectVertices();
    shadowGeometryChanged();
    // With no elements left this empties the draw lists and frees the render elements;
    // refreshGeometry then brings the bounds up to date.
    updateRenderElements();
    refreshGeometry();
}

void ZagBody::deleteSkinKeepBones() {
    // Bones are packed to the front in place. kept never passes i, so no unread slot is
    // overwritten: [bone, polygon, bone] ends with both bones in front and kept = 2.
    int kept = 0;
    for (int i = 0; i < elementCount_; ++i) {
        Zag_BodyElement* e = elements.items[i];
        if (e->type == Zag_BodyElement::Bone)
            elements.items[kept++] = e;
        else
            delete e;
    }
    // Set before trimming, so that the slots behind the kept bones, which may still hold deleted
    // pointers, are cut off.
    elementCount_ = kept;
    trimElementArray();
    opaqueElements.setSize(0);
    transparentElements.setSize(0);
    vertices.deleteAll();
    rebuildEffectVertices();
    shadowGeometryChanged();
    refreshGeometry();
}

// ---------------------------------------------------------------------------
// Bones

void ZagBody::rebuildBones() {
    for (int i = 0; i < bones.count; ++i)
        bones.items[i].rebuild();
    // A body with elements keeps the bounds it has.
    if (elementCount_ == 0)
        computeBounds();
}

// Only stores the number; unlike addBoneCopy it rebuilds no bone and leaves the bounds alone.
void ZagBody::setBoneSides(int n) {
    for (int i = 0; i < bones.count; ++i)
        bones.items[i].sides = n;
}

void ZagBody::addBoneCopy(const ZagBone& bone) {
    // After the last bone, not after room a build left. A copied bone has
    // no prism until it is rebuilt; the bounds need it.
    dropBoneRoom();
    bones.append(bone);
    // Rebuilds the stored copy, not the argument, which stays unchanged.
    bones.items[bones.count - 1].rebuild();
    computeBounds();
}

void ZagBody::addModelBone(const ZaBone& record, ZagMaterial* material) {
    // A local bone is enough, since addBoneCopy stores its own copy and rebuilds that.
    ZagBone bone;
    bone.material = material;
    bone.setEnds(record);
    addBoneCopy(bone);
}

void ZagBody::removeAllBones() {
    bones.freeStorage();
    // Reset along with the storage, so that no room is counted in an array that is gone.
    boneRoom_ = 0;
    computeBounds();
}
