// Merging an included model into the including one, as model data (for
// INCLUDE sections) and as body-level models: materials shared when equal
// in attributes, textures and name, else added under a free name; bodies
// renamed with the suffix and their ids shifted by the offset.
#include "model/ZaModelData.h"

#include "base/ZtErrorState.h"
#include "model/ZaMDLimits.h"
#include "model/ZaModel.h"

#include <map>
#include <string>
#include <vector>

namespace {

// name, or name + suffix when taken; then the first free name + "_k"
// (k = 2, 3, ...) when that is taken too or, for model data, when it is a
// new name that the sub-model itself uses. taken(n): a material of the
// including model has the name n.
template <class Taken, class UsedBySub>
ZtStr freeMaterialName(const ZtStr& name, const char* suffix, Taken taken, UsedBySub usedBySub) {
    ZtStr n = name;
    if (suffix && *suffix && taken(n))
        n = n + suffix;
    if (taken(n) || (!(n == name) && usedBySub(n)))
        for (int k = 2;; ++k) {
            ZtStr candidate = n + ("_" + std::to_string(k)).c_str();
            if (!taken(candidate))
                return candidate;
        }
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Model data

bool ZaModelData::mergeSubModel(const ZaModelData& sub, int bodyIdOffset,
                                const char* bodyNameSuffix) {
    ZtErrorMark mark;
    const char* suffix = bodyNameSuffix ? bodyNameSuffix : "";
    if (&sub == this) {
        const ZaModelData copy(sub);
        return mergeSubModel(copy, bodyIdOffset, suffix);
    }
    ZaModelData work(sub);

    // Materials.
    for (int i = 0; i < sub.materials.count; ++i) {
        const ZaMDMaterial& m = *sub.materials.items[i];
        const ZtStr equal = findEqualMaterialName(m, true);
        if (!equal.isNull() && equal == m.name)
            continue;
        const ZtStr name = freeMaterialName(
            m.name, suffix, [&](const ZtStr& n) { return materialByName(n) != nullptr; },
            [&](const ZtStr& n) { return work.materialByName(n) != nullptr; });
        ZaMDMaterial copy(m);
        copy.name = name;
        addMaterial(copy);
        if (!(name == m.name))
            work.renameMaterial(m.name.chars(), name.chars());
    }

    // Body names and ids.
    std::map<ZtStr, ZtStr> names;
    for (int i = 0; i < sub.bodies.count; ++i) {
        const ZtStr& name = sub.bodies.items[i]->name;
        if (!name.isNull())
            names[name] = name + suffix;
    }
    work.renameBodies(names);
    for (int i = 0; i < work.bodies.count; ++i) {
        ZaMDBody& b = *work.bodies.items[i];
        if (b.id.isEmpty())
            continue;
        const long long id = static_cast<long long>(b.id.value()) + bodyIdOffset;
        if (id < 1 || id > ZaMDMaxBodyId) {
            ZtError("Invalid body id %lld: body ids must lie between 1 and %d.", id, ZaMDMaxBodyId);
            return false;
        }
        b.id = static_cast<int>(id);
    }
    for (int i = 0; i < work.bodies.count; ++i) {
        const ZaMDBody& b = *work.bodies.items[i];
        if (!b.id.isEmpty() && bodyById(b.id.value())) {
            ZtError("Duplicate body id %d.", b.id.value());
            break;
        }
    }
    if (mark.errorAdded())
        return false;
    for (int i = 0; i < work.bodies.count; ++i) {
        const ZaMDBody& b = *work.bodies.items[i];
        if (bodyByName(b.name)) {
            ZtError("Duplicate body name %s.", b.name.isNull() ? "" : b.name.chars());
            return false;
        }
    }

    for (int i = 0; i < work.bodies.count; ++i)
        addBody(*work.bodies.items[i]);
    for (int i = 0; i < work.geometries.count; ++i)
        addGeometry(*work.geometries.items[i]);
    for (int i = 0; i < work.vertices.count; ++i)
        addVertices(*work.vertices.items[i]);
    for (int i = 0; i < work.sliderGroups.count; ++i)
        addSliderGroup(*work.sliderGroups.items[i]);
    return true;
}

// ---------------------------------------------------------------------------
// Body-level models

namespace {

// Every flex2 effect of the corners names a body offset further.
template <class E>
void shiftFlex2Bodies(E& element, int offset) {
    for (int k = 0; k < element.vertices.count; ++k) {
        ZaVertex& v = element.vertices.items[k];
        for (int i = 0; i < v.effects.count; ++i)
            if (ZaVertexFlex2Effect* f = ZaAsFlex2Effect(v.effects.items[i]))
                f->bodyId += offset;
    }
}

void shiftFlex2Bodies(ZaBone&, int) {}

int mappedMaterial(const std::map<int, int>& materialIds, int id) {
    auto it = materialIds.find(id);
    return it == materialIds.end() ? 0 : it->second;
}

// A copy of each element of the list for the new body: flex2 effects
// shifted, the body id and the material id replaced, added with add.
template <class E, class Add>
void copyElements(const ZaElementList<E>& list, int newId, int offset,
                  const std::map<int, int>& materialIds, Add add) {
    for (const E* e : list) {
        E copy(*e);
        shiftFlex2Bodies(copy, offset);
        copy.bodyId = newId;
        copy.materialId = mappedMaterial(materialIds, e->materialId);
        add(copy);
    }
}

}  // namespace

bool ZaModel::mergeModel(const ZaModel& other, int bodyIdOffset, const char* bodyNameSuffix) {
    ZtErrorMark mark;
    if (&other == this) {
        const ZaModel copy(other);
        return mergeModel(copy, bodyIdOffset, bodyNameSuffix);
    }
    const char* suffix = bodyNameSuffix ? bodyNameSuffix : "";
    const ZaBody* root = other.body(0);
    if (!root) {
        ZtError("The model to merge has no body 0.");
        return false;
    }

    std::map<int, int> materialIds;
    for (ZaMaterial*& m : other.materials.items()) {
        const int equal = findEqualMaterialId(*m, true);
        const ZaMaterial* found = equal ? materialById(equal) : nullptr;
        if (found && found->name == m->name) {
            materialIds[m->id] = equal;
            continue;
        }
        ZaMaterial copy(*m);
        copy.id = maxMaterialId() + 1;
        copy.name = freeMaterialName(
            m->name, suffix,
            [&](const ZtStr& n) { return !n.isNull() && materialByName(n.chars()) != nullptr; },
            [](const ZtStr&) { return false; });
        materialIds[m->id] = copy.id;
        addMaterial(copy);
    }

    // The bodies below body 0, parents before children, in child order;
    // the first refused body ends the merge.
    std::vector<const ZaBody*> pending;
    for (int i = root->numChildren() - 1; i >= 0; --i)
        if (const ZaBody* c = root->child(i))
            pending.push_back(c);
    while (!pending.empty()) {
        const ZaBody* b = pending.back();
        pending.pop_back();
        if (b->id() != 0 && !mergeBody(*b, bodyIdOffset, suffix, materialIds))
            return false;
        for (int i = b->numChildren() - 1; i >= 0; --i)
            if (const ZaBody* c = b->child(i))
                pending.push_back(c);
    }
    addSliderGroups(other.sliderGroups);
    return !mark.errorAdded();
}

bool ZaModel::mergeBody(const ZaBody& b, int bodyIdOffset, const char* suffix,
                        const std::map<int, int>& materialIds) {
    const long long id = static_cast<long long>(b.id()) + bodyIdOffset;
    if (id < 1 || id > ZaMaxBodyId) {
        ZtError("Invalid body id %lld: body ids must lie between 1 and %d.", id, ZaMaxBodyId);
        return false;
    }
    const int newId = static_cast<int>(id);
    const long long parent =
        b.parentId() <= 0 ? 0 : static_cast<long long>(b.parentId()) + bodyIdOffset;
    if (body(newId)) {
        ZtError(
            "Using the specified body id offset (%d) would result in a duplicate body id for body %d (%s).",
            bodyIdOffset, newId, b.name().isNull() ? "" : b.name().chars());
        return false;
    }
    const ZtStr name = (b.name().isNull() ? ZtStr("") : b.name()) + suffix;
    if (bodyByName(name.chars())) {
        ZtError("Using the specified body suffix (%s)  would result in a duplicate body name (%s).",
                suffix, name.chars());
        return false;
    }
    if (!createBody(newId, parent > ZaMaxBodyId ? -1 : static_cast<int>(parent), name.chars(),
                    b.coordSystem()))
        return false;
    copyElements(b.bones, newId, 0, materialIds, [&](const ZaBone& e) { addBone(e); });
    copyElements(b.polygons, newId, bodyIdOffset, materialIds,
                 [&](const ZaPolygon& e) { addPolygon(newId, e); });
    copyElements(b.texturedPolygons, newId, bodyIdOffset, materialIds,
                 [&](const ZaTexturedPolygon& e) { addTexturedPolygon(newId, e); });
    copyElements(b.tmeshes, newId, bodyIdOffset, materialIds,
                 [&](const ZaTMesh& e) { addTMesh(newId, e); });
    copyElements(b.texturedTMeshes, newId, bodyIdOffset, materialIds,
                 [&](const ZaTexturedTMesh& e) { addTexturedTMesh(newId, e); });
    return true;
}
