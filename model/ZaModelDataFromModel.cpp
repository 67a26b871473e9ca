// Converting a body-level model into model data, and writing model data as
// a version-2 file by path.
//
// Bodies become BODY records, parents first (a walk down from the bodies
// whose parent id is 0; body 0 and bodies outside those trees are not
// carried, nor is their geometry). Each carried body with geometry gets a
// VERTICES record named "<body>_vertices" from its vertex table
// (ZaBodyVertexTable) and every carried body with geometry or bones a
// GEOMETRY record with one MATERIAL_GROUP per material. Not carried: the
// file version, body scale, flexible polygons, morph and bulge effects, the
// smooth flag, swap flags, lights, lighting models, muscles and texture
// units (MATERIAL records get UNIT -1); every LINE_WIDTH is 1.
#include "model/ZaModelData.h"

#include "base/ZtErrorState.h"
#include "base/ZtEuler.h"
#include "base/ZtFatal.h"
#include "base/ZtIdTable.h"
#include "base/ZtMatrix3.h"
#include "base/ZtNameIndex.h"
#include "model/ZaBodyVertexTable.h"
#include "model/ZaMDLimits.h"
#include "model/ZaMDText.h"
#include "model/ZaModel.h"
#include "model/ZaModelDataCache.h"
#include "model/ZaModelFileSave.h"

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

namespace {

// The records join the list in one growth of it, in order: appended one by
// one, a long list (the material groups of a body of many materials) was
// copied at every growth the allocator could not make in place.
template <class T>
void appendRecords(ZtDArray<T*>& list, std::vector<std::unique_ptr<T>>& records) {
    const int old = list.count;
    list.setSizeFill(old + static_cast<int>(records.size()), nullptr);
    for (size_t k = 0; k < records.size(); ++k)
        list.items[old + static_cast<int>(k)] = records[k].release();
    records.clear();
}

// A body name as version-2 names must be: without blanks.
ZtStr v2Name(const ZtStr& name) {
    ZtStr s = name;
    if (!s.isNull())
        s.replaceAll(" ", "_");
    return s;
}

// Sets the merge switch for the life of the object, then switches it on.
class MergeSwitch {
public:
    explicit MergeSwitch(bool merge) { ZaBodyVertexTable::mergeEqualPositions = merge; }
    ~MergeSwitch() { ZaBodyVertexTable::mergeEqualPositions = true; }
    MergeSwitch(const MergeSwitch&) = delete;
    MergeSwitch& operator=(const MergeSwitch&) = delete;
};

void tooLarge(const ZaBody& body) {
    ZtError("Body \"%s\" has more corners than a model file can list.",
            body.name().isNull() ? "" : body.name().chars());
}

// The carried bodies: each body in id order whose id is not 0 and whose
// parent id is 0, then its descendants, depth-first with children in order.
template <class Visit>
void forEachCarriedBody(const ZaModel& model, Visit visit) {
    for (const ZaBody* root : model.bodies)
        if (root && root->id() != 0 && root->parentId() == 0)
            ZaForEachInSubtree(root, visit);
}

// Appends primitives to one index list of a material group.
template <class Index>
class ListFiller {
public:
    explicit ListFiller(ZaMDIndexListsOf<Index>& lists)
        : indices_(lists.indices, typename ZaMDArrayFiller<Index>::Append()),
          offsets_(lists.offsets, ZaMDArrayFiller<uint64_t>::Append()) {}

    // One primitive from the n values index(0) .. index(n - 1); false when
    // the list would grow past what a model file may hold.
    template <class IndexOf>
    bool add(int n, IndexOf index) {
        for (int k = 0; k < n; ++k)
            if (!indices_.append(index(k)))
                return false;
        return offsets_.append(static_cast<uint64_t>(indices_.count()));
    }
    // A primitive of at most n values is to come: reserve() then takes room
    // for all that are to come at once, so that the lists never move while
    // they fill (on a heap that keeps its memory, each move copied the
    // whole list).
    void expect(int n) {
        indexRoom_ += static_cast<size_t>(n);
        ++primitiveRoom_;
    }
    void reserve() {
        indices_.reserve(indexRoom_);
        offsets_.reserve(primitiveRoom_);
    }

private:
    ZaMDArrayFiller<Index> indices_;
    ZaMDArrayFiller<uint64_t> offsets_;
    size_t indexRoom_ = 0, primitiveRoom_ = 0;
};

// Everything appended to one material group while a GEOMETRY record is made.
struct GroupFiller {
    explicit GroupFiller(ZaMDMaterialGroup& g)
        : bones(g.bones, ZaMDArrayFiller<ZaMDBone>::Append()),
          polygons(g.polygons),
          texturedPolygons(g.texturedPolygons),
          strips(g.triangleStrips),
          texturedStrips(g.texturedTriangleStrips),
          lines(g.lines) {}

    void reserve() {
        polygons.reserve();
        texturedPolygons.reserve();
        strips.reserve();
        texturedStrips.reserve();
        lines.reserve();
    }

    ZaMDArrayFiller<ZaMDBone> bones;
    ListFiller<int> polygons;
    ListFiller<ZaMDTVertexIndex> texturedPolygons;
    ListFiller<int> strips;
    ListFiller<ZaMDTVertexIndex> texturedStrips;
    ListFiller<int> lines;
};

// The corners (by place in the element) of one primitive of n corners with
// the given vertex indices that a model file keeps when it is read, into
// kept, and their vertex indices into indices: a corner whose vertex index
// equals the one kept before it goes, and for a closed kind (polygons,
// lines) a last corner whose index equals the first's; empty when fewer
// than `needed` remain (a reader drops such a line). Writing only these
// makes the text read back as written.
void cornersKept(const int* vertexIndex, int n, bool closed, int needed, std::vector<int>& kept,
                 std::vector<int>& indices) {
    kept.clear();
    indices.clear();
    for (int k = 0; k < n; ++k) {
        const int i = vertexIndex[k];
        if (!indices.empty() && indices.back() == i)
            continue;
        kept.push_back(k);
        indices.push_back(i);
    }
    if (closed && kept.size() > 1 && indices.back() == indices.front())
        kept.pop_back();
    if (static_cast<int>(kept.size()) < needed)
        kept.clear();
}

// A textured element is written with its texture coordinates only when it
// has one pair per corner.
template <class E>
bool hasPairPerCorner(const E& e) {
    return e.vertices.count > 0 && e.textureCoords.count >= e.vertices.count;
}

}  // namespace

// ---------------------------------------------------------------------------
// BODY records

ZaMDCoordSystem ZaMDCoordSystem::fromMatrix(const ZtCoordSystem& m) {
    static const int kOrder[3] = {3, 2, 1};
    ZaMDCoordSystem cs;
    cs.translation = m.translation();
    ZtMatrix3 r;
    m.getRotation(r);
    float angles[3] = {0, 0, 0};
    ZtMatrix3ToEuler(angles, kOrder, r);
    // + 0 turns a -0 of the decomposition into 0, which reads better.
    cs.rotation = ZtPoint(angles[0] + 0.0f, angles[1] + 0.0f, angles[2] + 0.0f);
    for (int i = 0; i < 3; ++i)
        cs.rotationOrder[i] = kOrder[i];
    return cs;
}

bool ZaModelData::addBodyRecord(const ZaBody& body) {
    const ZaBody* parent = body.parent();
    if (body.parentId() != 0 && !parent) {
        ZtError("Body \"%s\" (id %d) is not linked to its parent body %d.",
                body.name().isNull() ? "" : body.name().chars(), body.id(), body.parentId());
        return false;
    }
    // Owned by the array once in it: memory refused on the way takes it.
    std::unique_ptr<ZaMDBody> owned(new ZaMDBody);
    bodies.append(owned.get());
    ZaMDBody* record = owned.release();
    record->name = v2Name(body.name());
    record->id = body.id();
    record->coordSystem = ZaMDCoordSystem::fromMatrix(body.coordSystem());
    record->parentName = body.parentId() == 0 ? ZtStr("GLOBAL") : v2Name(parent->name());
    record->parentIsBody = body.parentId() != 0;
    return true;
}

bool ZaModelData::addBodyRecordTree(const ZaBody& body) {
    ZtErrorMark mark;
    ZaForEachInSubtree(&body, [this](const ZaBody* b) { addBodyRecord(*b); });
    return !mark.errorAdded();
}

bool ZaModelData::addBodyRecords(const ZaModel& model) {
    ZtErrorMark mark;
    forEachCarriedBody(model, [this](const ZaBody* b) { addBodyRecord(*b); });
    return !mark.errorAdded();
}

void ZaModelData::addMaterialsOf(const ZaModel& model) {
    std::vector<std::unique_ptr<ZaMDMaterial>> added;
    added.reserve(static_cast<size_t>(model.materials.count()));
    for (ZaMaterial* const& m : model.materials.items()) {
        added.push_back(std::make_unique<ZaMDMaterial>());
        added.back()->setFromMaterial(*m);
    }
    appendRecords(materials, added);
}

// ---------------------------------------------------------------------------
// VERTICES records

bool ZaModelData::addVerticesRecord(const ZaModel& model, const ZaBody& body,
                                    const ZaBodyVertexTable& table) {
    std::unique_ptr<ZaMDVertices> owned(new ZaMDVertices);
    vertices.append(owned.get());
    ZaMDVertices* set = owned.release();
    set->name = ZaMDVerticesName(v2Name(body.name()));
    const int n = table.vertexCount();
    set->coordinates.setSize(n);
    for (int i = 0; i < n; ++i)
        new (static_cast<void*>(set->coordinates.items + i)) ZtPoint(table.vertex(i));

    // FLEX weights are filed by the id of the body they flex toward and
    // become one record per body, in id order.
    struct Filed {
        std::unique_ptr<ZaMDFlexVEffects> record{new ZaMDFlexVEffects};
        ZaMDArrayFiller<ZaMDFlexVEffects::Weight> weights{
            record->weights, ZaMDArrayFiller<ZaMDFlexVEffects::Weight>::Append()};
    };
    std::map<int, Filed> filed;
    bool fits = true;
    {
        ZaMDArrayFiller<ZaMDBlendVEffects*> blends(set->effects.blendEffects,
                                                   ZaMDArrayFiller<ZaMDBlendVEffects*>::Append());
        for (int i = 0; i < n && fits; ++i) {
            const ZaVertex& v = table.vertex(i);
            const int vertexIndex = table.effectIndex(i) + 1;
            for (int k = 0; k < v.effects.count() && fits; ++k) {
                const Za_VertexEffect* e = v.effects[k];
                if (const ZaVertexFlex2Effect* flex2 = ZaAsFlex2Effect(e)) {
                    fits = filed[flex2->bodyId].weights.append({flex2->weight, vertexIndex});
                } else if (const ZaVertexFlexEffect* flex = ZaAsFlexEffect(e)) {
                    fits = filed[body.parentId()].weights.append({flex->weight, vertexIndex});
                } else if (const auto* blend = dynamic_cast<const ZaVertexBlendEffect*>(e)) {
                    auto record = std::make_unique<ZaMDBlendVEffects>();
                    record->sliderGroup = blend->sliderGroup;
                    record->sliderName = blend->sliderName;
                    record->vectors.append(ZaMDBlendVEffects::Vector{
                        blend->vector.x, blend->vector.y, blend->vector.z, vertexIndex});
                    fits = blends.append(record.get());
                    if (fits)
                        record.release();
                }
            }
        }
    }
    for (auto& entry : filed) {
        const ZaBody* toward = model.body(entry.first);
        if (!toward)
            continue;
        entry.second.weights.finish();
        // Body 0 is not carried: a reader finds it only by the name it
        // gives it, whatever name it has been given here.
        entry.second.record->body =
            entry.first == 0 ? ZtStr(ZaMDReferenceBodyName) : v2Name(toward->name());
        set->effects.flexEffects.append(entry.second.record.release());
    }
    if (!fits)
        tooLarge(body);
    return fits;
}

// ---------------------------------------------------------------------------
// GEOMETRY records

bool ZaModelData::addGeometryRecord(const ZaModel& model, const ZaBody& body,
                                    const ZaBodyVertexTable* table,
                                    const ZaMaterialsById* materials) {
    ZtErrorMark mark;
    std::unique_ptr<ZaMaterialsById> ownMaterials;
    if (!materials) {
        ownMaterials.reset(new ZaMaterialsById(model.materials));
        materials = ownMaterials.get();
    }
    std::unique_ptr<ZaMDGeometry> owned(new ZaMDGeometry);
    geometries.append(owned.get());
    ZaMDGeometry* geometry = owned.release();
    geometry->body = v2Name(body.name());
    if (body.hasGeometry())
        geometry->vertices = ZaMDVerticesName(geometry->body);

    ZtDArray<int> materialIds;
    ZaBodyMaterialIds(body, materialIds);
    std::vector<std::unique_ptr<GroupFiller>> fillers;
    ZtIdTable<GroupFiller*> byMaterial(static_cast<size_t>(materialIds.count));
    std::vector<std::unique_ptr<ZaMDMaterialGroup>> groups;
    groups.reserve(static_cast<size_t>(materialIds.count));
    for (int i = 0; i < materialIds.count; ++i) {
        const int id = materialIds.items[i];
        const ZaMaterial* material = materials->find(id);
        if (!material) {
            ZtError("Body \"%s\" uses material id %d, which no material has.",
                    body.name().isNull() ? "" : body.name().chars(), id);
            continue;
        }
        groups.push_back(std::make_unique<ZaMDMaterialGroup>());
        ZaMDMaterialGroup* group = groups.back().get();
        group->material = material->name;
        group->lineWidth = 1;
        fillers.push_back(std::make_unique<GroupFiller>(*group));
        *byMaterial.add(id, nullptr).first = fillers.back().get();
    }
    appendRecords(geometry->materialGroups, groups);
    // The filler of an element's material group; null when it has none.
    auto groupOf = [&byMaterial](int materialId) -> GroupFiller* {
        GroupFiller* const* found = byMaterial.find(materialId);
        return found ? *found : nullptr;
    };

    bool fits = true;
    for (const ZaBone* b : body.bones)
        if (GroupFiller* g = groupOf(b->materialId))
            fits = fits && g->bones.append(ZaMDBone{b->first, b->second});

    ZaTextureCoordTable texCoords;
    if (table) {
        // The vertex indices of the elements' corners, noted by the table
        // in the order the lists below go through them; a table of given
        // vertices looks each corner up by its address.
        const int* next[ZaBodyVertexTable::kKinds];
        for (int kind = 0; kind < ZaBodyVertexTable::kKinds; ++kind)
            next[kind] = table->cornerIndices(static_cast<ZaBodyVertexTable::Kind>(kind)).data();
        std::vector<int> looked;
        // The corners' vertex indices (from 0) of the next element of the
        // kind, the first n of its corners.
        auto take = [&next, &looked, table](ZaBodyVertexTable::Kind kind,
                                            const ZtArray<ZaVertex>& corners, int n) {
            const int* first = next[kind];
            if (table->given()) {
                looked.resize(static_cast<size_t>(n));
                for (int k = 0; k < n; ++k)
                    looked[static_cast<size_t>(k)] = table->indexOfCorner(corners.items[k]);
                first = looked.data();
            } else {
                next[kind] += n;
            }
            for (int k = 0; k < n; ++k)
                if (first[k] < 0)
                    ZtFatal("A corner is missing from the vertex table of body %d.",
                            table->bodyId());
            return first;
        };
        std::vector<int> kept, keptIndices;
        auto indices = [&](ListFiller<int>& list, const int* vertexIndex, int n, bool closed,
                           int needed) {
            cornersKept(vertexIndex, n, closed, needed, kept, keptIndices);
            if (!kept.empty())
                fits = fits && list.add(static_cast<int>(kept.size()),
                                        [&](int j) { return keptIndices[j] + 1; });
        };
        auto pairs = [&](ListFiller<ZaMDTVertexIndex>& list, const int* vertexIndex, int n,
                         const ZtArray<ZaTextureCoords>& st, bool closed) {
            cornersKept(vertexIndex, n, closed, 3, kept, keptIndices);
            if (!kept.empty())
                fits = fits && list.add(static_cast<int>(kept.size()), [&](int j) {
                    return ZaMDTVertexIndex{keptIndices[j] + 1,
                                            texCoords.add(st.items[kept[j]]) + 1};
                });
        };
        using Kind = ZaBodyVertexTable::Kind;
        using Corners = ZtArray<ZaVertex>;
        using TexCoords = ZtArray<ZaTextureCoords>;
        // Every element in list order with the list of its material group
        // that takes it: plain(list, kind, corners, n, closed, least) for
        // one written as vertex indices, pairs(list, kind, corners, n,
        // texture coordinates, closed) for one written as vertex and
        // texture pairs, none(kind, corners, n) for one whose material has
        // no group. A strip of fewer than three vertices has none in the
        // table and brings no corner (n is 0).
        auto route = [&](auto plain, auto pairs, auto none) {
            // An element of n corners without texture coordinates, and one
            // with them, written with them when it has a pair per corner.
            auto untextured = [&](const auto* e, int n, Kind kind,
                                  ListFiller<int> GroupFiller::*list, bool closed, int least) {
                if (GroupFiller* g = n > 0 ? groupOf(e->materialId) : nullptr)
                    plain((*g).*list, kind, e->vertices, n, closed, least);
                else
                    none(kind, e->vertices, n);
            };
            auto textured = [&](const auto* e, int n, Kind kind,
                                ListFiller<ZaMDTVertexIndex> GroupFiller::*withPairs,
                                ListFiller<int> GroupFiller::*without, bool closed) {
                GroupFiller* g = n > 0 ? groupOf(e->materialId) : nullptr;
                if (g && hasPairPerCorner(*e))
                    pairs((*g).*withPairs, kind, e->vertices, n, e->textureCoords, closed);
                else
                    untextured(e, n, kind, without, closed, 3);
            };
            for (const ZaPolygon* p : body.polygons)
                untextured(p, p->vertices.count, ZaBodyVertexTable::Polygons,
                           &GroupFiller::polygons, true, 3);
            for (const ZaTexturedPolygon* p : body.texturedPolygons)
                textured(p, p->vertices.count, ZaBodyVertexTable::TexturedPolygons,
                         &GroupFiller::texturedPolygons, &GroupFiller::polygons, true);
            for (const ZaTMesh* m : body.tmeshes)
                untextured(m, m->vertices.count >= 3 ? m->vertices.count : 0,
                           ZaBodyVertexTable::TMeshes, &GroupFiller::strips, false, 3);
            for (const ZaTexturedTMesh* m : body.texturedTMeshes)
                textured(m, m->vertices.count >= 3 ? m->vertices.count : 0,
                         ZaBodyVertexTable::TexturedTMeshes, &GroupFiller::texturedStrips,
                         &GroupFiller::strips, false);
            for (const ZaLine* l : body.lines)
                untextured(l, l->vertices.count, ZaBodyVertexTable::Lines, &GroupFiller::lines,
                           true, 2);
        };
        // The room every list needs, taken before any fills.
        route(
            [](auto& list, Kind, const Corners&, int n, bool, int) { list.expect(n); },
            [](auto& list, Kind, const Corners&, int n, const TexCoords&, bool) { list.expect(n); },
            [](Kind, const Corners&, int) {});
        for (const std::unique_ptr<GroupFiller>& filler : fillers)
            filler->reserve();
        route([&](ListFiller<int>& list, Kind kind, const Corners& corners, int n, bool closed,
                  int least) { indices(list, take(kind, corners, n), n, closed, least); },
              [&](ListFiller<ZaMDTVertexIndex>& list, Kind kind, const Corners& corners, int n,
                  const TexCoords& st,
                  bool closed) { pairs(list, take(kind, corners, n), n, st, closed); },
              [&](Kind kind, const Corners& corners, int n) { take(kind, corners, n); });
    }
    fillers.clear();
    geometry->textureCoords = texCoords.pairs();
    if (!fits)
        tooLarge(body);
    return !mark.errorAdded();
}

// ---------------------------------------------------------------------------
// Whole model, one body

namespace {

// The VERTICES record (with geometry) and the GEOMETRY record (with
// geometry or bones) of one body.
bool addBodyGeometry(ZaModelData& md, const ZaModel& model, const ZaBody& body,
                     const ZaMaterialsById& materials) {
    if (!body.hasGeometry())
        return md.addGeometryRecord(model, body, nullptr, &materials);
    ZaBodyVertexTable table(body);
    if (!table.complete()) {
        tooLarge(body);
        return false;
    }
    return md.addVerticesRecord(model, body, table) &&
           md.addGeometryRecord(model, body, &table, &materials);
}

}  // namespace

bool ZaModelData::setFromModel(const ZaModel& model, bool merge) {
    ZtErrorMark mark;
    MergeSwitch mergeSwitch(merge);
    combineVertexNormals = model.combineVertexNormals;
    sliderGroups.deleteAll();
    for (ZaMDSliderGroup* const& g : model.sliderGroups.items())
        if (g)
            addSliderGroup(*g);
    lengthUnits = model.lengthUnits;
    lengthScale = model.lengthScale;
    angleUnits = model.angleUnits;
    angleScale = model.angleScale;
    addBodyRecords(model);
    addMaterialsOf(model);
    // Only bodies with a BODY record get geometry: a GEOMETRY record of a
    // body the file does not define would make the file unreadable.
    std::vector<const ZaBody*> carried;
    forEachCarriedBody(model, [&carried](const ZaBody* b) { carried.push_back(b); });
    std::sort(carried.begin(), carried.end(),
              [](const ZaBody* a, const ZaBody* b) { return a->id() < b->id(); });
    const ZaMaterialsById materials(model.materials);
    for (const ZaBody* b : carried)
        if (b->hasGeometry() || !b->bones.isEmpty())
            addBodyGeometry(*this, model, *b, materials);
    return !mark.errorAdded();
}

bool ZaModelData::setFromBody(const ZaModel& model, int bodyId, bool merge) {
    ZtErrorMark mark;
    const ZaBody* body = model.body(bodyId);
    if (!body) {
        ZtError("There is no body with id %d in the model.", bodyId);
        return false;
    }
    if (!addBodyRecord(*body))
        return false;
    ZtList<ZaMaterial*> used;
    model.materialsInUseByBody(used, bodyId);
    ZtNameIndex<ZaMDMaterial> named(materials);
    for (ZaMaterial* const& m : used.items())
        if (!named.find(m->name)) {
            ZaMDMaterial* added = addMaterial(*m);
            named.add(added->name, added);
        }
    MergeSwitch mergeSwitch(merge);
    addBodyGeometry(*this, model, *body, ZaMaterialsById(model.materials));
    return !mark.errorAdded();
}

// ---------------------------------------------------------------------------
// Writing by path

bool ZaModelData::writeFile(const char* path) const {
    if (!ZaSaveModelFile(path, [this](std::ostream& os) { return write(os); }))
        return false;
    ZaStoreModelDataInCache(path, *this);
    return true;
}

bool ZaModelData::checkReadsBackAs(const ZaModel& model) const {
    ZtErrorMark mark;
    // A body named as the reference body is found first by name when the
    // file is built into a model, so its children, geometry and flex
    // effects would land on the reference body.
    const ZtStr referenceName(ZaMDReferenceBodyName);
    forEachCarriedBody(model, [&](const ZaBody* b) {
        if (v2Name(b->name()) == referenceName)
            ZtAddError(ZtStr("Body \"") + referenceName +
                       "\" cannot be written: it would read back as the reference body.");
    });
    // A body whose written name reads as the root word keeps the name in a
    // file only while no body hangs below it; the records say which do.
    refuseRootNamedParents();
    // A FLEX record naming a body the file does not define (one hanging
    // from no carried body) would make the file unreadable.
    std::set<ZtStr> written{referenceName};
    for (int i = 0; i < bodies.count; ++i)
        written.insert(bodies.items[i]->name);
    for (int i = 0; i < vertices.count; ++i) {
        const ZaMDVertices& set = *vertices.items[i];
        for (int f = 0; f < set.effects.flexEffects.count; ++f) {
            const ZtStr& toward = set.effects.flexEffects.items[f]->body;
            if (written.count(toward) == 0)
                ZtAddError(ZtStr("Vertices \"") + set.name +
                           "\" cannot be written: they flex toward body \"" + toward +
                           "\", which is not written.");
        }
    }
    return !mark.errorAdded();
}

bool ZaModel::writeV2(const char* path) const {
    ZaModelData md;
    if (!md.setFromModel(*this, true)) {
        ZtError("Unable to convert to zelk format v2.0.");
        return false;
    }
    if (!md.checkReadsBackAs(*this)) {
        ZtError("Unable to write file.");
        ZtError("Unable to write '%s'.", path ? path : "");
        return false;
    }
    return md.writeFile(path);
}
