// Copying a body-level model, moving bodies and elements from one model to
// another, bodies made from a shape, and the gathering of all corners.
#include "model/ZaModel.h"

#include "base/ZtErrorState.h"
#include "model/ZaModelElements.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Copies of the other model's list of the kind into this model's list
// (null entries stay null), with each original's copy in `copyOf`.
template <class T>
void copyElements(const std::vector<T*>& from, std::vector<T*>& to,
                  std::unordered_map<const T*, T*>& copyOf) {
    to.reserve(from.size());
    copyOf.reserve(from.size());
    for (const T* e : from) {
        T* copy = e ? new T(*e) : nullptr;
        to.push_back(copy);
        if (e)
            copyOf.emplace(e, copy);
    }
}

// The body's list of the kind names the copies of what the source body's
// list names, in its order (an element the source model does not hold is
// left out).
template <class T>
void listCopies(const ZaBody& source, ZaBody& body,
                const std::unordered_map<const T*, T*>& copyOf) {
    const ZaElementList<T>& from = ZaBodyElementsOf<T>(source);
    std::vector<T*> copies;
    copies.reserve(static_cast<size_t>(from.count()));
    for (T* e : from) {
        auto it = copyOf.find(e);
        if (it != copyOf.end())
            copies.push_back(it->second);
    }
    ZaBodyElements<T>(body).set(copies);
}

template <class T>
void copyKind(const ZaModel& other, ZaModel& model) {
    std::unordered_map<const T*, T*> copyOf;
    copyElements(ZaModelElementsOf<T>(other), ZaModelElements<T>(model), copyOf);
    for (size_t i = 0; i < other.bodies.size(); ++i)
        if (other.bodies[i])
            listCopies<T>(*other.bodies[i], *model.bodies[i], copyOf);
}

template <class T>
void copyList(const ZtList<T*>& from, ZtList<T*>& to) {
    for (T*& item : from.items())
        to.append(item ? new T(*item) : nullptr);
}

// Moves the elements of the kind whose body id is in the set; bodies that
// stay in `from` stop listing them.
template <class T>
void moveKind(ZaModel& from, ZaModel& to, const std::set<int>& bodyIds) {
    std::vector<T*>& list = ZaModelElements<T>(from);
    std::vector<T*>& destination = ZaModelElements<T>(to);
    std::unordered_set<const T*> moved;
    size_t kept = 0;
    for (T* e : list) {
        if (bodyIds.count(e->bodyId)) {
            destination.push_back(e);
            moved.insert(e);
        } else {
            list[kept++] = e;
        }
    }
    list.resize(kept);
    ZaUnlistElements<T>(from.bodies, moved);
}

// A moved body stops listing elements that stayed behind (their body ids
// are not among the moved ones).
template <class T>
void unlistStayed(ZaBody& body, const std::set<int>& bodyIds) {
    ZaBodyElements<T>(body).removeIf([&](const T* e) { return bodyIds.count(e->bodyId) == 0; });
}

// The first material whose name equals the name (two null names are equal).
ZaMaterial* materialNamed(const ZaModel& model, const ZtStr& name) {
    for (ZaMaterial*& m : model.materials.items())
        if (m && m->name == name)
            return m;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Copy

ZaModel::ZaModel(const ZaModel& other)
    : combineVertexNormals(other.combineVertexNormals),
      lengthUnits(other.lengthUnits),
      lengthScale(other.lengthScale),
      angleUnits(other.angleUnits),
      angleScale(other.angleScale) {
    *this = other;
}

ZaModel& ZaModel::operator=(const ZaModel& other) {
    if (&other == this)
        return *this;
    clear();
    version = other.version;
    combineVertexNormals = other.combineVertexNormals;

    // Bodies in the same slots.
    bodies.assign(other.bodies.size(), nullptr);
    std::unordered_map<const ZaBodyObj*, ZaBody*> copyOf;
    for (size_t i = 0; i < other.bodies.size(); ++i) {
        const ZaBody* source = other.bodies[i];
        if (!source)
            continue;
        auto* b = new ZaBody;
        b->setId(source->id());
        b->setParentId(i == 0 ? -1 : source->parentId());
        b->setName(source->name());
        b->setCoordSystem(source->coordSystem());
        bodies[i] = b;
        copyOf.emplace(source, b);
    }
    // Links: each body hangs from the copy of its parent (a parent outside
    // the other model: none), children in the other model's order.
    auto copied = [&](const ZaBodyObj* source) -> ZaBody* {
        auto it = copyOf.find(source);
        return it == copyOf.end() ? nullptr : it->second;
    };
    for (size_t i = 1; i < other.bodies.size(); ++i)
        if (other.bodies[i])
            bodies[i]->setParent(copied(other.bodies[i]->ZaBodyObj::parent()));
    for (size_t i = 0; i < other.bodies.size(); ++i) {
        if (!other.bodies[i])
            continue;
        for (const ZaBodyObj* child : other.bodies[i]->children()) {
            ZaBody* c = copied(child);
            if (c && c->ZaBodyObj::parent() == bodies[i] &&
                std::find(bodies[i]->children().begin(), bodies[i]->children().end(), c) ==
                    bodies[i]->children().end())
                bodies[i]->appendChild(c);
        }
    }
    // A body whose parent's list lacked it still becomes its child.
    for (ZaBody* b : bodies)
        if (b && b->ZaBodyObj::parent()) {
            const std::vector<ZaBodyObj*>& siblings = b->ZaBodyObj::parent()->children();
            if (std::find(siblings.begin(), siblings.end(), b) == siblings.end())
                b->ZaBodyObj::parent()->appendChild(b);
        }

    copyList(other.lightingModels, lightingModels);
    copyList(other.lights, lights);
    copyList(other.materials, materials);
    copyList(other.sliderGroups, sliderGroups);

    copyKind<ZaPolygon>(other, *this);
    copyKind<ZaBone>(other, *this);
    copyKind<ZaTexturedPolygon>(other, *this);
    copyKind<ZaFlexiblePolygon>(other, *this);
    copyKind<ZaTMesh>(other, *this);
    copyKind<ZaTexturedTMesh>(other, *this);
    copyKind<ZaLine>(other, *this);
    muscles.reserve(other.muscles.size());
    for (const ZaMuscle* m : other.muscles)
        muscles.push_back(m ? new ZaMuscle(*m) : nullptr);
    return *this;
}

// ---------------------------------------------------------------------------
// Moving bodies and elements

bool ZaModel::moveBodyTo(ZaModel& destination, int bodyId, bool keepPlacement) {
    if (&destination == this)
        return true;
    ZaBody* b = bodyForAdd(bodyId);
    if (!b)
        return false;
    if (bodyId == 0) {
        ZtError("The reference body 0 cannot be moved.");
        return false;
    }
    std::set<int> ids, materialIds;
    int maxId = -1;
    b->collectSubtreeIds(ids, maxId, materialIds);

    // Everything that could go wrong is checked before anything changes.
    bool stored = true;
    int taken = -1;
    ZaForEachInSubtree(b, [&](ZaBody* sub) {
        if (sub->id() == 0 || body(sub->id()) != sub)
            stored = false;
        else if (taken < 0 && destination.body(sub->id()))
            taken = sub->id();
    });
    if (!stored) {
        ZtError("Body %d cannot move: a body below it is not stored under its id.", bodyId);
        return false;
    }
    if (taken >= 0) {
        ZtError("Body %d cannot move: the destination already has a body with id %d.", bodyId,
                taken);
        return false;
    }
    for (int m : materialIds)
        if (!materialById(m)) {
            ZtError("Body %d cannot move: its elements use material id %d, which no material has.",
                    bodyId, m);
            return false;
        }

    if (keepPlacement) {
        ZtCoordSystem placement;
        ZaAccumulateBodyTransform(placement, b);
        b->setCoordSystem(placement);
    }
    if (!destination.body(0))
        destination.addReferenceBody();
    if (static_cast<size_t>(maxId) >= destination.bodies.size())
        destination.bodies.resize(static_cast<size_t>(maxId) + 1, nullptr);
    ZaMoveBodyTree(bodies, destination.bodies, b);
    if (ZaBodyObj* parent = b->ZaBodyObj::parent())
        parent->removeChild(b);
    ZaBody* root = destination.body(0);
    b->setParentId(0);
    b->setParent(root);
    root->appendChild(b);

    moveElementsTo(destination, ids);
    ZaForEachInSubtree(b, [&](ZaBody* moved) {
        unlistStayed<ZaPolygon>(*moved, ids);
        unlistStayed<ZaBone>(*moved, ids);
        unlistStayed<ZaTexturedPolygon>(*moved, ids);
        unlistStayed<ZaFlexiblePolygon>(*moved, ids);
        unlistStayed<ZaTMesh>(*moved, ids);
        unlistStayed<ZaTexturedTMesh>(*moved, ids);
        unlistStayed<ZaLine>(*moved, ids);
    });

    // Materials, merged by name.
    std::map<int, int> newIds;
    for (int m : materialIds) {
        const ZaMaterial* source = materialById(m);
        const ZaMaterial* same = materialNamed(destination, source->name);
        if (same && same->id != 0) {
            newIds[m] = same->id;
            continue;
        }
        ZaMaterial copy(*source);
        if (same) {
            std::string base = source->name.isNull() ? "" : source->name.chars();
            for (int n = 2;; ++n) {
                ZtStr name = (base + "_" + std::to_string(n)).c_str();
                if (!materialNamed(destination, name)) {
                    copy.name = name;
                    break;
                }
            }
        }
        // Two materials of one id would give the moved elements the wrong one.
        if (destination.materialById(copy.id))
            copy.id = destination.nextFreeMaterialId();
        destination.addMaterial(copy);
        newIds[m] = copy.id;
    }
    remapMaterialIds(b, newIds);

    // Flex2 effects toward bodies on the other side of the move.
    bool deleted = b->removeFlex2EffectsOutside(ids);
    ZaForEachModelVertex(*this, [&](ZaVertex& v) {
        if (v.deleteFlex2Effects([&](int id) { return ids.count(id) != 0; }))
            deleted = true;
    });
    if (deleted)
        ZtWarning("Removed invalid vertex effects that were flexing to bodies that do not exist.");
    return true;
}

void ZaModel::moveElementsTo(ZaModel& destination, const std::set<int>& bodyIds) {
    if (&destination == this)
        return;
    moveKind<ZaPolygon>(*this, destination, bodyIds);
    moveKind<ZaTexturedPolygon>(*this, destination, bodyIds);
    moveKind<ZaFlexiblePolygon>(*this, destination, bodyIds);
    moveKind<ZaTMesh>(*this, destination, bodyIds);
    moveKind<ZaTexturedTMesh>(*this, destination, bodyIds);
    moveKind<ZaLine>(*this, destination, bodyIds);
    moveKind<ZaBone>(*this, destination, bodyIds);
}

void ZaModel::remapMaterialIds(ZaBody* body, const std::map<int, int>& materialIds) {
    ZaForEachInSubtree(body, [&](ZaBody* b) {
        auto remap = [&](const auto& list) {
            for (auto* e : list) {
                auto it = materialIds.find(e->materialId);
                if (it != materialIds.end())
                    e->materialId = it->second;
            }
        };
        remap(b->polygons);
        remap(b->bones);
        remap(b->texturedPolygons);
        remap(b->tmeshes);
        remap(b->texturedTMeshes);
    });
}

// ---------------------------------------------------------------------------
// Bodies from values, corners

ZaBody* ZaModel::createBodyWithShape(int id, int parentId, const char* name,
                                     const ZtCoordSystem& local, int materialId,
                                     const Zt_GeoObj& shape) {
    ZaBody* b = createBody(id, parentId, name, local);
    if (b)
        addShapeToBody(id, materialId, shape);
    return b;
}

void ZaModel::collectVertices(ZtDArray<ZaVertex*>& out) {
    out.freeStorage();
    int total = vertexCount();
    if (total == 0)
        return;
    out.setSize(total);
    int i = 0;
    ZaForEachModelVertex(*this, [&](ZaVertex& v) { out.items[i++] = &v; });
}
