// Merging an included model into the including one, as model data (for
// INCLUDE sections) and as body-level models: materials shared when equal
// in attributes, textures and name, else added under a free name; bodies
// renamed with the suffix and their ids shifted by the offset.
#include "model/ZaModelData.h"

#include "base/ZtErrorState.h"
#include "model/ZaMDLimits.h"
#include "model/ZaMDMerger.h"
#include "model/ZaMaterial.h"
#include "model/ZaModel.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

// The hash of what ZaEqualMaterials compares (textures included): equal
// materials hash alike.
size_t hashOf(const ZaMaterial& m) {
    size_t h = m.transparent ? 1 : 0;
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    const auto number = [&mix](float v) { mix(std::hash<float>()(v == 0 ? 0.0f : v)); };
    const auto text = [&mix](const ZtStr& t) {
        mix(std::hash<std::string_view>()(
            std::string_view(t.chars(), static_cast<size_t>(t.length()))));
    };
    for (int i = 0; i < m.attributes.count; ++i) {
        const Za_MatAttr* a = m.attributes.items[i];
        mix(static_cast<size_t>(a->typeId));
        if (const auto* c = dynamic_cast<const Za_MatRGBAttr*>(a)) {
            number(c->red);
            number(c->green);
            number(c->blue);
        } else if (const auto* f = dynamic_cast<const Za_MatFAttr*>(a)) {
            number(f->value);
        }
    }
    for (int i = 0; i < m.textures.count; ++i) {
        const ZaTexture& t = m.textures.items[i];
        mix(static_cast<size_t>(t.kind));
        mix(static_cast<size_t>(t.type));
        mix(static_cast<size_t>(t.unit));
        text(t.fileName);
        text(t.alphaOverrideImage);
    }
    return h;
}

// A name as a key; a null name is a key no text has.
std::string keyOf(const ZtStr& name) {
    return name.isNull() ? std::string(1, '\0')
                         : std::string(name.chars(), static_cast<size_t>(name.length()));
}

// The material names of the sub-model's working copy while the merge
// renames them; a rename reaches every material of the old name.
class MaterialNames {
public:
    explicit MaterialNames(const ZaModelData& md) {
        for (int i = 0; i < md.materials.count; ++i)
            if (md.materials.items[i])
                ++count_[keyOf(md.materials.items[i]->name)];
    }
    bool has(const ZtStr& name) const { return count_.count(keyOf(name)) != 0; }
    void rename(const std::string& from, const std::string& to) {
        auto it = count_.find(from);
        if (it == count_.end() || from == to)
            return;
        const int n = it->second;
        count_.erase(it);
        count_[to] += n;
    }

private:
    std::unordered_map<std::string, int> count_;
};

// The material groups of md after the renames, in order, each reaching
// every group that holds the old name at its turn: worked out from the last
// rename back to the first, then applied in one pass.
void renameMaterialGroups(ZaModelData& md,
                          const std::vector<std::pair<std::string, std::string>>& renames) {
    if (renames.empty())
        return;
    std::unordered_map<std::string, std::string> finalName;
    for (auto r = renames.rbegin(); r != renames.rend(); ++r) {
        auto later = finalName.find(r->second);
        std::string to = later == finalName.end() ? r->second : later->second;
        finalName[r->first] = std::move(to);
    }
    for (int i = 0; i < md.geometries.count; ++i) {
        ZaMDGeometry* g = md.geometries.items[i];
        if (!g)
            continue;
        for (int k = 0; k < g->materialGroups.count; ++k) {
            ZtStr& material = g->materialGroups.items[k]->material;
            if (material.isNull())
                continue;
            auto it = finalName.find(keyOf(material));
            if (it != finalName.end())
                material = it->second.c_str();
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Model data

bool ZaModelData::mergeSubModel(const ZaModelData& sub, int bodyIdOffset,
                                const char* bodyNameSuffix) {
    return ZaMDMerger(*this).merge(sub, bodyIdOffset, bodyNameSuffix);
}

// The including data's materials (each converted once, by a hash of what
// ZaEqualMaterials compares, so the first equal one is found among few),
// material names, body names and ids. Each part is gathered when a merge
// first needs it. A look-up over the whole including data per record of a
// sub-model made merges into a large model quadratic.
struct ZaMDMerger::Index {
    bool haveMaterials = false;
    std::vector<std::unique_ptr<ZaMaterial>> converted;
    std::unordered_map<size_t, std::vector<size_t>> byHash;  // indices in record order
    std::unordered_set<std::string> materialNames;
    bool haveBodies = false;
    std::unordered_set<std::string> bodyNames;
    std::unordered_set<int> bodyIds;

    void addMaterial(const ZaMDMaterial& record) {
        converted.push_back(std::make_unique<ZaMaterial>(record));
        byHash[hashOf(*converted.back())].push_back(converted.size() - 1);
        materialNames.insert(keyOf(record.name));
    }
    void gatherMaterials(const ZaModelData& md) {
        if (haveMaterials)
            return;
        haveMaterials = true;
        for (int i = 0; i < md.materials.count; ++i)
            if (md.materials.items[i])
                addMaterial(*md.materials.items[i]);
    }
    // The name of the first material equal to m, textures compared; null
    // when none is.
    ZtStr firstEqualName(const ZaMaterial& m) const {
        auto it = byHash.find(hashOf(m));
        if (it != byHash.end())
            for (size_t i : it->second)
                if (ZaEqualMaterials(*converted[i], m, true))
                    return converted[i]->name;
        return ZtStr();
    }
    bool hasMaterialName(const ZtStr& name) const { return materialNames.count(keyOf(name)) != 0; }

    void addBody(const ZaMDBody& b) {
        if (!b.id.isEmpty())
            bodyIds.insert(b.id.value());
        bodyNames.insert(keyOf(b.name));
    }
    void gatherBodies(const ZaModelData& md) {
        if (haveBodies)
            return;
        haveBodies = true;
        for (int i = 0; i < md.bodies.count; ++i)
            if (md.bodies.items[i])
                addBody(*md.bodies.items[i]);
    }
};

ZaMDMerger::ZaMDMerger(ZaModelData& including) : md_(including), index_(new Index) {}

ZaMDMerger::~ZaMDMerger() = default;

bool ZaMDMerger::merge(const ZaModelData& sub, int bodyIdOffset, const char* bodyNameSuffix) {
    ZtErrorMark mark;
    const char* suffix = bodyNameSuffix ? bodyNameSuffix : "";
    if (&sub == &md_) {
        const ZaModelData copy(sub);
        return merge(copy, bodyIdOffset, suffix);
    }
    ZaModelData work(sub);
    Index& index = *index_;

    // Materials, appended together after the loop (the index answers for
    // them meanwhile).
    if (sub.materials.count > 0)
        index.gatherMaterials(md_);
    MaterialNames workNames(work);
    std::vector<std::pair<std::string, std::string>> renames;
    std::vector<std::unique_ptr<ZaMDMaterial>> added;
    for (int i = 0; i < sub.materials.count; ++i) {
        const ZaMDMaterial& m = *sub.materials.items[i];
        const ZtStr equal = index.firstEqualName(ZaMaterial(m));
        if (!equal.isNull() && equal == m.name)
            continue;
        const ZtStr name = freeMaterialName(
            m.name, suffix, [&](const ZtStr& n) { return index.hasMaterialName(n); },
            [&](const ZtStr& n) { return workNames.has(n); });
        added.push_back(std::make_unique<ZaMDMaterial>(m));
        added.back()->name = name;
        index.addMaterial(*added.back());
        if (!(name == m.name)) {
            workNames.rename(m.name.chars(), name.chars());
            renames.emplace_back(m.name.chars(), name.chars());
        }
    }
    const int old = md_.materials.count;
    md_.materials.setSizeFill(old + static_cast<int>(added.size()), nullptr);
    for (size_t k = 0; k < added.size(); ++k)
        md_.materials.items[old + static_cast<int>(k)] = added[k].release();
    renameMaterialGroups(work, renames);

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
    if (work.bodies.count > 0)
        index.gatherBodies(md_);
    for (int i = 0; i < work.bodies.count; ++i) {
        const ZaMDBody& b = *work.bodies.items[i];
        if (!b.id.isEmpty() && index.bodyIds.count(b.id.value())) {
            ZtError("Duplicate body id %d.", b.id.value());
            break;
        }
    }
    if (mark.errorAdded())
        return false;
    for (int i = 0; i < work.bodies.count; ++i) {
        const ZaMDBody& b = *work.bodies.items[i];
        if (index.bodyNames.count(keyOf(b.name))) {
            ZtError("Duplicate body name %s.", b.name.isNull() ? "" : b.name.chars());
            return false;
        }
    }

    for (int i = 0; i < work.bodies.count; ++i)
        index.addBody(*work.bodies.items[i]);
    ZaMDAppendCopies(md_.bodies, work.bodies);
    ZaMDAppendCopies(md_.geometries, work.geometries);
    ZaMDAppendCopies(md_.vertices, work.vertices);
    ZaMDAppendCopies(md_.sliderGroups, work.sliderGroups);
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
        for (int i = 0; i < v.effects.count(); ++i)
            if (offset != 0 && ZaAsFlex2Effect(v.effects[i]))
                ZaAsFlex2Effect(v.effects.edit(i))->bodyId += offset;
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
