// Editing the body-level model: elements taken, removed, added and set per
// body, whole kinds cleared, body ids changed and exchanged, bodies,
// unused materials and slider groups removed.
#include "model/ZaModel.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaModelElements.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Keeps the items of the list for which keep(item) is true, in order.
template <class T, class Keep>
void keepIf(ZtList<T>& list, Keep keep) {
    std::vector<T> kept;
    for (T& item : list.items())
        if (keep(item))
            kept.push_back(item);
    if (static_cast<int>(kept.size()) == list.count())
        return;
    list.clear();
    for (const T& item : kept)
        list.append(item);
}

// Drops empty slots from the end of the body array, keeping at least one
// slot; storage far larger than what is left goes back.
void dropTrailingEmptySlots(std::vector<ZaBody*>& bodies) {
    while (bodies.size() > 1 && !bodies.back())
        bodies.pop_back();
    if (bodies.capacity() > 2 * bodies.size() + 64)
        bodies.shrink_to_fit();
}

// Every reference to a body id outside the bodies' own fields: the body id
// of every element, the flex2 effects of every corner, the other body of
// flexible polygons and the bodies of muscles, each id mapped by newId.
template <class Map>
void mapBodyReferences(ZaModel& model, Map newId) {
    auto elements = [&](auto& list) {
        for (auto* e : list)
            e->bodyId = newId(e->bodyId);
    };
    elements(model.polygons);
    elements(model.bones);
    elements(model.texturedPolygons);
    elements(model.flexiblePolygons);
    elements(model.tmeshes);
    elements(model.texturedTMeshes);
    elements(model.lines);
    auto flex2 = [&](ZaVertex& v) {
        for (int i = 0; i < v.effects.count(); ++i) {
            const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(v.effects[i]);
            if (!f)
                continue;
            // Only a changed id makes the corner's effects its own.
            const int id = newId(f->bodyId);
            if (id != f->bodyId)
                ZaAsFlex2Effect(v.effects.edit(i))->bodyId = id;
        }
    };
    ZaForEachModelVertex(model, flex2);
    for (ZaFlexiblePolygon* p : model.flexiblePolygons) {
        p->otherBodyId = newId(p->otherBodyId);
        for (int k = 0; k < p->vertices.count; ++k)
            flex2(p->vertices.items[k]);
    }
    for (ZaMuscle* m : model.muscles)
        for (int& id : m->bodyIds.items())
            id = newId(id);
}

// Gives every element's material id through the map (ids it lacks stay).
void mapMaterialIds(ZaModel& model, const std::unordered_map<int, int>& newIds) {
    auto apply = [&](auto& list) {
        for (auto* e : list) {
            auto it = newIds.find(e->materialId);
            if (it != newIds.end())
                e->materialId = it->second;
        }
    };
    apply(model.polygons);
    apply(model.bones);
    apply(model.texturedPolygons);
    apply(model.flexiblePolygons);
    apply(model.muscles);
    apply(model.tmeshes);
    apply(model.texturedTMeshes);
    apply(model.lines);
}

template <class T>
void removeKind(ZaModel& model, int bodyId) {
    if (ZaBody* b = model.body(bodyId))
        ZaRemoveBodyElements<T>(model, *b);
}

// Copies of the elements (null entries skipped).
template <class T>
std::vector<T*> copiesOf(const std::vector<T*>& elements) {
    std::vector<T*> copies;
    copies.reserve(elements.size());
    for (const T* e : elements)
        if (e)
            copies.push_back(new T(*e));
    return copies;
}

template <class T>
bool setBodyElements(ZaModel& model, ZaBody* body, const std::vector<T*>& elements) {
    if (!body)
        return false;
    std::vector<T*> copies = copiesOf(elements);
    std::vector<T*>& list = ZaModelElements<T>(model);
    list.insert(list.end(), copies.begin(), copies.end());
    ZaBodyElements<T>(*body).set(copies);
    return true;
}

}  // namespace

bool ZaModel::ownsBody(const ZaBody* b) const {
    if (b && body(b->id()) == b)
        return true;
    ZtError("The body is not a body of the model.");
    return false;
}

// ---------------------------------------------------------------------------
// Elements by body

void ZaModel::takePolygons(std::vector<ZaPolygon*>& out, int bodyId) {
    ZaTakeElements(polygons, out, bodyId);
}

void ZaModel::takeTexturedPolygons(std::vector<ZaTexturedPolygon*>& out, int bodyId) {
    ZaTakeElements(texturedPolygons, out, bodyId);
}

void ZaModel::takeFlexiblePolygons(std::vector<ZaFlexiblePolygon*>& out, int bodyId) {
    ZaTakeElements(flexiblePolygons, out, bodyId);
}

void ZaModel::takeBones(std::vector<ZaBone*>& out, int bodyId) {
    ZaTakeElements(bones, out, bodyId);
}

void ZaModel::takeTMeshes(std::vector<ZaTMesh*>& out, int bodyId) {
    ZaTakeElements(tmeshes, out, bodyId);
}

void ZaModel::takeTexturedTMeshes(std::vector<ZaTexturedTMesh*>& out, int bodyId) {
    ZaTakeElements(texturedTMeshes, out, bodyId);
}

void ZaModel::removePolygons(int bodyId) { removeKind<ZaPolygon>(*this, bodyId); }
void ZaModel::removeTexturedPolygons(int bodyId) { removeKind<ZaTexturedPolygon>(*this, bodyId); }
void ZaModel::removeFlexiblePolygons(int bodyId) { removeKind<ZaFlexiblePolygon>(*this, bodyId); }
void ZaModel::removeBones(int bodyId) { removeKind<ZaBone>(*this, bodyId); }
void ZaModel::removeTMeshes(int bodyId) { removeKind<ZaTMesh>(*this, bodyId); }
void ZaModel::removeTexturedTMeshes(int bodyId) { removeKind<ZaTexturedTMesh>(*this, bodyId); }

bool ZaModel::addPolygonsToBody(int bodyId, const std::vector<ZaPolygon*>& elements) {
    ZaBody* b = bodyForAdd(bodyId);
    if (b)
        ZaAdoptElements(*this, *b, copiesOf(elements));
    return b != nullptr;
}

bool ZaModel::addTexturedPolygonsToBody(int bodyId,
                                        const std::vector<ZaTexturedPolygon*>& elements) {
    ZaBody* b = bodyForAdd(bodyId);
    if (b)
        ZaAdoptElements(*this, *b, copiesOf(elements));
    return b != nullptr;
}

bool ZaModel::addFlexiblePolygonsToBody(int bodyId,
                                        const std::vector<ZaFlexiblePolygon*>& elements) {
    ZaBody* b = bodyForAdd(bodyId);
    if (b)
        ZaAdoptElements(*this, *b, copiesOf(elements));
    return b != nullptr;
}

bool ZaModel::addTMeshesToBody(int bodyId, const std::vector<ZaTMesh*>& elements) {
    ZaBody* b = bodyForAdd(bodyId);
    if (b)
        ZaAdoptElements(*this, *b, copiesOf(elements));
    return b != nullptr;
}

bool ZaModel::addTexturedTMeshesToBody(int bodyId, const std::vector<ZaTexturedTMesh*>& elements) {
    ZaBody* b = bodyForAdd(bodyId);
    if (b)
        ZaAdoptElements(*this, *b, copiesOf(elements));
    return b != nullptr;
}

bool ZaModel::setBodyPolygons(int bodyId, const std::vector<ZaPolygon*>& elements) {
    return setBodyElements(*this, bodyForAdd(bodyId), elements);
}

bool ZaModel::setBodyTexturedPolygons(int bodyId, const std::vector<ZaTexturedPolygon*>& elements) {
    return setBodyElements(*this, bodyForAdd(bodyId), elements);
}

bool ZaModel::setBodyFlexiblePolygons(int bodyId, const std::vector<ZaFlexiblePolygon*>& elements) {
    return setBodyElements(*this, bodyForAdd(bodyId), elements);
}

bool ZaModel::addShapeToBody(int bodyId, int materialId, const Zt_GeoObj& shape) {
    ZaBody* b = bodyForAdd(bodyId);
    if (!b)
        return false;
    ZtArray<ZtTMeshData> strips = shape.toTMeshData();
    std::vector<ZaTMesh*> meshes;
    meshes.reserve(static_cast<size_t>(strips.count));
    for (int i = 0; i < strips.count; ++i) {
        const ZtTMeshData& strip = strips.items[i];
        auto* mesh = new ZaTMesh;
        mesh->setBodyId(bodyId);
        mesh->materialId = materialId;
        mesh->vertices.setSize(strip.vertices.count);
        for (int k = 0; k < strip.vertices.count; ++k)
            new (static_cast<void*>(mesh->vertices.items + k)) ZaVertex(strip.vertices.items[k]);
        // One flag per corner, whatever the strip holds: the writer and the
        // drawing read a flag for every corner.
        mesh->swapFlags.setSizeFill(strip.vertices.count, 0);
        for (int k = 0; k < strip.vertices.count && k < strip.swapFlags.count; ++k)
            mesh->swapFlags.items[k] = strip.swapFlags.items[k];
        meshes.push_back(mesh);
    }
    ZaAdoptElements(*this, *b, meshes);
    return true;
}

// ---------------------------------------------------------------------------
// Whole kinds

void ZaModel::clearGeometry() {
    for (ZaBody* b : bodies)
        if (b) {
            b->clearPolygons();
            b->clearTexturedPolygons();
            b->clearFlexiblePolygons();
            b->clearTMeshes();
            b->clearTexturedTMeshes();
        }
    auto deleteAll = [](auto& list) {
        for (auto* e : list)
            delete e;
        list.clear();
    };
    deleteAll(polygons);
    deleteAll(texturedPolygons);
    deleteAll(flexiblePolygons);
    deleteAll(tmeshes);
    deleteAll(texturedTMeshes);
}

void ZaModel::clearBones() {
    for (ZaBody* b : bodies)
        if (b)
            b->clearBones();
    for (ZaBone* b : bones)
        delete b;
    bones.clear();
}

void ZaModel::clearLights() {
    for (ZaLight*& l : lights.items())
        delete l;
    lights.clear();
}

// ---------------------------------------------------------------------------
// Ids and bodies

bool ZaModel::changeBodyId(ZaBody* b, int newId) {
    if (!ownsBody(b))
        return false;
    const int oldId = b->id();
    if (newId == oldId)
        return true;
    if (oldId == 0) {
        ZtError("The reference body 0 keeps its id.");
        return false;
    }
    if (!ZaCheckBodyId(newId))
        return false;
    if (newId == 0) {
        ZtError("Body id 0 belongs to the reference body.");
        return false;
    }
    if (body(newId)) {
        ZtError("Body id %d is already taken.", newId);
        return false;
    }
    b->setId(newId);
    mapBodyReferences(*this, [&](int id) { return id == oldId ? newId : id; });
    bodies[static_cast<size_t>(oldId)] = nullptr;
    if (static_cast<size_t>(newId) >= bodies.size())
        bodies.resize(static_cast<size_t>(newId) + 1, nullptr);
    bodies[static_cast<size_t>(newId)] = b;
    dropTrailingEmptySlots(bodies);
    return true;
}

bool ZaModel::changeBodyId(int id, int newId) {
    ZaBody* b = bodyForAdd(id);
    return b && changeBodyId(b, newId);
}

bool ZaModel::swapBodyIds(int idA, int idB) {
    ZaBody* a = bodyForAdd(idA);
    ZaBody* b = a ? bodyForAdd(idB) : nullptr;
    if (!b)
        return false;
    if (idA == 0 || idB == 0) {
        ZtError("The reference body 0 keeps its id.");
        return false;
    }
    if (idA == idB)
        return true;
    // The references first (the bodies' own elements among them), then the
    // bodies with their children's parent ids.
    mapBodyReferences(*this, [&](int id) { return id == idA ? idB : id == idB ? idA : id; });
    a->ZaBodyObj::setId(idB);
    b->ZaBodyObj::setId(idA);
    bodies[static_cast<size_t>(idA)] = b;
    bodies[static_cast<size_t>(idB)] = a;
    return true;
}

bool ZaModel::removeBody(ZaBody* b) {
    if (!ownsBody(b))
        return false;
    const int id = b->id();
    if (id == 0) {
        ZtError("The reference body 0 cannot be removed.");
        return false;
    }
    // Its elements, including any that name it from another body's list.
    ZaRemoveBodyElements<ZaBone>(*this, *b);
    ZaRemoveBodyElements<ZaPolygon>(*this, *b);
    ZaRemoveBodyElements<ZaTexturedPolygon>(*this, *b);
    ZaRemoveBodyElements<ZaFlexiblePolygon>(*this, *b);
    ZaRemoveBodyElements<ZaTMesh>(*this, *b);
    ZaRemoveBodyElements<ZaTexturedTMesh>(*this, *b);
    ZaRemoveBodyElements<ZaLine>(*this, *b);
    // Nothing else may name it.
    bool deletedEffects = false;
    auto forget = [&](ZaVertex& v) {
        if (v.deleteFlex2Effects([&](int bodyId) { return bodyId == id; }))
            deletedEffects = true;
    };
    ZaForEachModelVertex(*this, forget);
    for (ZaFlexiblePolygon* p : flexiblePolygons)
        for (int k = 0; k < p->vertices.count; ++k)
            forget(p->vertices.items[k]);
    if (deletedEffects)
        ZtWarning("Removed invalid vertex effects that were flexing to bodies that do not exist.");
    for (ZaMuscle* m : muscles)
        keepIf(m->bodyIds, [&](int bodyId) { return bodyId != id; });
    // Flexible polygons that joined it join its parent, as its children do.
    ZaBodyObj* parent = b->ZaBodyObj::parent();
    const int parentId = parent ? parent->id() : b->parentId();
    for (ZaFlexiblePolygon* p : flexiblePolygons)
        if (p->otherBodyId == id)
            p->otherBodyId = parentId;

    // Its children (and any body still linked to it) go to its parent.
    if (parent)
        parent->removeChild(b);
    std::vector<ZaBodyObj*> children = b->children();
    for (ZaBody* other : bodies)
        if (other && other != b && other->ZaBodyObj::parent() == b &&
            std::find(children.begin(), children.end(), other) == children.end())
            children.push_back(other);
    for (ZaBodyObj* child : children) {
        child->setParentId(parentId);
        child->setParent(parent);
        if (parent)
            parent->appendChild(child);
    }
    b->clearChildren();
    bodies[static_cast<size_t>(id)] = nullptr;
    delete b;
    dropTrailingEmptySlots(bodies);
    return true;
}

// ---------------------------------------------------------------------------
// Materials and slider groups

void ZaModel::removeMaterialsNotInUse(bool renumber) {
    ZtList<ZaMaterial*> unused;
    materialsNotInUse(unused);
    if (unused.count() == 0)
        return;
    std::unordered_set<ZaMaterial*> drop;
    for (ZaMaterial*& m : unused.items())
        drop.insert(m);
    keepIf(materials, [&](ZaMaterial* m) { return drop.count(m) == 0; });
    for (ZaMaterial* m : drop)
        delete m;
    if (!renumber)
        return;

    // Each material in list order may take the counter k as its id when its
    // id is larger and no other material holds k, so that two materials
    // never end with one id; the elements follow in one pass.
    std::unordered_map<int, int> holders;  // materials per id
    for (ZaMaterial*& m : materials.items())
        ++holders[m->id];
    std::unordered_map<int, int> newIds;
    int k = 1;
    for (ZaMaterial*& m : materials.items()) {
        if (m->id > k && holders[k] == 0) {
            newIds.emplace(m->id, k);  // elements follow the first material of an id
            --holders[m->id];
            ++holders[k];
            m->id = k;
        }
        ++k;
    }
    mapMaterialIds(*this, newIds);
}

void ZaModel::removeSliderGroup(const ZtStr& name) {
    ZaMDSliderGroup* found = sliderGroupByName(name);
    if (!found)
        return;
    const ZtStr groupName = found->name;
    keepIf(sliderGroups, [&](ZaMDSliderGroup* g) { return g != found; });
    delete found;
    if (sliderGroupByName(groupName))
        return;
    // The blend effects the group's sliders drove go with the last group of
    // the name: nothing could drive them any more, and a file naming the
    // group could not be read back. Every corner counts: lines and flexible
    // polygons carry effects as the faces do.
    auto dropBlends = [&](ZaVertex& v) {
        for (int k = v.effects.count(); k-- > 0;) {
            const Za_VertexEffect* e = v.effects[k];
            if (e->type == Za_VertexEffect::Blend &&
                static_cast<const ZaVertexBlendEffect*>(e)->sliderGroup == groupName)
                delete v.effects.take(k);
        }
    };
    ZaForEachModelVertex(*this, dropBlends);
    for (ZaFlexiblePolygon* p : flexiblePolygons)
        for (int k = 0; k < p->vertices.count; ++k)
            dropBlends(p->vertices.items[k]);
}
