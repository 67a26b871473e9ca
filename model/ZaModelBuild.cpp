// Building a body-level model from model data: materials from MATERIAL
// records, body 0 and one body per BODY record, then the elements of every
// GEOMETRY record, each corner a vertex of its VERTICES record; the corners
// of one vertex share its effects (ZaVertexEffects).
#include "model/ZaModelData.h"

#include "base/ZtErrorState.h"
#include "base/ZtIdTable.h"
#include "base/ZtNameIndex.h"
#include "base/ZtNameSet.h"
#include "bodymap/ZaBodyNameIndex.h"
#include "model/ZaMDLimits.h"
#include "model/ZaMDText.h"
#include "model/ZaMaterial.h"
#include "model/ZaModel.h"
#include "model/ZaModelElements.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

const char* textOf(const ZtStr& s) { return s.isNull() ? "" : s.chars(); }

// Names compare as texts; two null names are equal.
bool sameName(const ZtStr& a, const ZtStr& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return std::strcmp(a.chars(), b.chars()) == 0;
}

// The first body of each name in slot order, as ZaModel::bodyByName finds
// it, for the steps that look bodies up once per record.
class BodiesByName {
public:
    explicit BodiesByName(const ZaModel& model) {
        first_.reserve(model.bodies.size());
        for (ZaBody* b : model.bodies)
            if (b)
                add(b);
    }
    // A body added later comes first when its slot lies before the other's.
    void add(ZaBody* b) { first_.add(b); }
    ZaBody* find(const ZtStr& name) const { return first_.find(name); }

private:
    ZaBodyNameIndex<ZaBody> first_;
};

// The effects each coordinate of a vertex set gives the corners built from
// it, shared by every such corner.
using EffectTemplates = std::vector<ZaVertexEffects>;

// The templates of one GEOMETRY record: for each FLEX record a flex effect
// where it names the parent of the geometry's body, a flex2 effect naming
// its body otherwise; then the BLEND records. False after an error.
bool makeEffectTemplates(const BodiesByName& bodies, const ZaMDGeometry& geometry,
                         const ZaBody& body, const ZaMDVertices& set, EffectTemplates& effects) {
    const int count = set.coordinates.count;
    effects.clear();
    effects.resize(static_cast<size_t>(count));
    std::vector<int> targets;
    if (!ZaModelData::flexTargets(
            geometry, set,
            [&bodies](const ZtStr& name) {
                const ZaBody* b = bodies.find(name);
                return b ? b->id() : -1;
            },
            targets))
        return false;
    for (int f = 0; f < set.effects.flexEffects.count; ++f) {
        const ZaMDFlexVEffects& flex = *set.effects.flexEffects.items[f];
        const int target = targets[static_cast<size_t>(f)];
        for (int w = 0; w < flex.weights.count; ++w) {
            const ZaMDFlexVEffects::Weight& weight = flex.weights.items[w];
            if (weight.vertexIndex < 1 || weight.vertexIndex > count) {
                ZtError("Invalid vertex index (%d) in WEIGHTS section.", weight.vertexIndex);
                return false;
            }
            Za_VertexEffect* e =
                target == body.parentId()
                    ? static_cast<Za_VertexEffect*>(new ZaVertexFlexEffect(weight.weight))
                    : new ZaVertexFlex2Effect(weight.weight, target);
            effects[static_cast<size_t>(weight.vertexIndex - 1)].append(e);
        }
    }
    for (int b = 0; b < set.effects.blendEffects.count; ++b) {
        const ZaMDBlendVEffects& blend = *set.effects.blendEffects.items[b];
        for (int v = 0; v < blend.vectors.count; ++v) {
            const ZaMDBlendVEffects::Vector& vector = blend.vectors.items[v];
            if (vector.vertexIndex < 1 || vector.vertexIndex > count) {
                ZtError("Invalid vertex index (%d) in VECTORS section.", vector.vertexIndex);
                return false;
            }
            auto* e = new ZaVertexBlendEffect;
            e->vector = ZtPoint(vector.x, vector.y, vector.z);
            e->sliderGroup = blend.sliderGroup;
            e->sliderName = blend.sliderName;
            effects[static_cast<size_t>(vector.vertexIndex - 1)].append(e);
        }
    }
    return true;
}

// A new element, every member as its initializer sets it. Not through
// std::make_unique, whose value-initialization first clears the whole
// object, the raw room for a polygon's corners included: a million of
// those clears cost more than building the corners.
template <class T>
std::unique_ptr<T> newElement() {
    return std::unique_ptr<T>(new T);
}

// Room in a list of elements for n more, so that the list is not copied as
// it grows (the model's lists record by record, a record's group by group);
// the room at least doubles, so that many small groups cost no more than
// one large one.
template <class T>
void reserveMore(std::vector<T*>& list, size_t n) {
    if (n > 0 && list.capacity() - list.size() < n)
        list.reserve(std::max(list.size() + n, 2 * list.capacity()));
}

// The elements of one GEOMETRY record, gathered per kind and handed to the
// model and the body together by adopt (also when the record stops at an
// error, so that what was built stays, as it would with one add per
// element).
class GeometryBuilder {
public:
    GeometryBuilder(ZaModel& model, ZaBody& body, const ZaMDGeometry& geometry,
                    const ZaMDVertices* set, const EffectTemplates& effects)
        : model_(model), body_(body), geometry_(geometry), set_(set), effects_(effects) {}
    GeometryBuilder(const GeometryBuilder&) = delete;
    GeometryBuilder& operator=(const GeometryBuilder&) = delete;
    // The elements never adopted: memory refused while the record was built
    // (std::bad_alloc passing) takes them with it.
    ~GeometryBuilder() {
        deleteAll(polygons_);
        deleteAll(texturedPolygons_);
        deleteAll(tmeshes_);
        deleteAll(texturedTMeshes_);
        deleteAll(lines_);
    }

    // False after an error.
    bool addGroup(const ZaMDMaterialGroup& group, int materialId, bool withBones);
    // Hands the elements made to the model and the body. The body's lists
    // keep their spare room: addGeometryTo compacts the bodies once, after
    // every GEOMETRY record. Memory refused on the way leaves every element
    // owned once, by the model's list or still by the builder.
    void adopt() {
        adoptKind(polygons_);
        adoptKind(texturedPolygons_);
        adoptKind(tmeshes_);
        adoptKind(texturedTMeshes_);
        adoptKind(lines_);
    }

private:
    template <class T>
    void adoptKind(std::vector<T*>& elements) {
        std::vector<T*>& owner = ZaModelElements<T>(model_);
        owner.insert(owner.end(), elements.begin(), elements.end());
        // The model's list owns them from here on.
        std::vector<T*> adopted;
        adopted.swap(elements);
        for (T* e : adopted)
            ZaSetElementBodyId(*e, body_.id());
        ZaBodyElements<T>(body_).append(adopted);
    }
    template <class T>
    static void deleteAll(std::vector<T*>& elements) {
        for (T* e : elements)
            delete e;
        elements.clear();
    }

    // The corners of a primitive appended to out; false after an error.
    bool corners(const int* indices, int n, ZtDArray<ZaVertex>& out) const;
    bool corners(const ZaMDTVertexIndex* pairs, int n, ZtDArray<ZaVertex>& out,
                 ZtDArray<ZaTextureCoords>& coords) const;
    // Constructs the corner of the vertex index in the raw slot.
    void corner(int index, ZaVertex* slot) const;
    bool validVertex(int index) const;
    bool invalidVertex(int index) const;  // says so; false

    ZaModel& model_;
    ZaBody& body_;
    const ZaMDGeometry& geometry_;
    const ZaMDVertices* set_;
    const EffectTemplates& effects_;
    std::vector<ZaPolygon*> polygons_;
    std::vector<ZaTexturedPolygon*> texturedPolygons_;
    std::vector<ZaTMesh*> tmeshes_;
    std::vector<ZaTexturedTMesh*> texturedTMeshes_;
    std::vector<ZaLine*> lines_;
};

inline bool GeometryBuilder::validVertex(int index) const {
    if (__builtin_expect(set_ && index >= 1 && index <= set_->coordinates.count, 1))
        return true;
    return invalidVertex(index);
}

bool GeometryBuilder::invalidVertex(int index) const {
    ZtError("Invalid vertex index (%d) in GEOMETRY section for body \"%s\".", index,
            textOf(body_.name()));
    return false;
}

// The corners are checked first and then made in storage grown once: a
// primitive can have as many corners as its line has indices.
void GeometryBuilder::corner(int index, ZaVertex* slot) const {
    ZaVertex* v = new (static_cast<void*>(slot)) ZaVertex(set_->coordinates.items[index - 1]);
    v->effects = effects_[static_cast<size_t>(index - 1)];
}

bool GeometryBuilder::corners(const int* indices, int n, ZtDArray<ZaVertex>& out) const {
    for (int k = 0; k < n; ++k)
        if (!validVertex(indices[k]))
            return false;
    const int first = out.count;
    out.setSize(first + n);
    for (int k = 0; k < n; ++k)
        corner(indices[k], out.items + first + k);
    return true;
}

bool GeometryBuilder::corners(const ZaMDTVertexIndex* pairs, int n, ZtDArray<ZaVertex>& out,
                              ZtDArray<ZaTextureCoords>& coords) const {
    for (int k = 0; k < n; ++k) {
        if (!validVertex(pairs[k].vertexIndex))
            return false;
        const int t = pairs[k].texCoordIndex;
        if (t < 1 || t > geometry_.textureCoords.count) {
            ZtError("Invalid texture coordinate index.");
            return false;
        }
    }
    const int first = out.count, firstCoord = coords.count;
    out.setSize(first + n);
    coords.setSize(firstCoord + n);
    for (int k = 0; k < n; ++k) {
        corner(pairs[k].vertexIndex, out.items + first + k);
        new (static_cast<void*>(coords.items + firstCoord + k))
            ZaTextureCoords(geometry_.textureCoords.items[pairs[k].texCoordIndex - 1]);
    }
    return true;
}

bool GeometryBuilder::addGroup(const ZaMDMaterialGroup& group, int materialId, bool withBones) {
    const int bodyId = body_.id();
    if (withBones)
        for (int k = 0; k < group.bones.count; ++k) {
            ZaBone bone;
            bone.bodyId = bodyId;
            bone.materialId = materialId;
            bone.first = group.bones.items[k].first;
            bone.second = group.bones.items[k].second;
            model_.addBone(bone);
        }

    reserveMore(polygons_, static_cast<size_t>(group.polygons.primitiveCount()));
    for (int k = 0; k < group.polygons.primitiveCount(); ++k) {
        auto p = newElement<ZaPolygon>();
        if (!corners(group.polygons.primitive(k), group.polygons.primitiveSize(k), p->vertices))
            return false;
        if (ZaRemoveDuplicateVertices(p->vertices))
            ZaMDWarning("Duplicate vertex coordinates in polygon removed.");
        if (p->vertices.count < 3) {
            ZaMDWarning("Degenerate polygon removed");
            continue;
        }
        p->vertexCount = p->vertices.count;
        p->materialId = materialId;
        p->bodyId = bodyId;
        polygons_.push_back(p.release());
    }
    reserveMore(texturedPolygons_, static_cast<size_t>(group.texturedPolygons.primitiveCount()));
    for (int k = 0; k < group.texturedPolygons.primitiveCount(); ++k) {
        auto p = newElement<ZaTexturedPolygon>();
        if (!corners(group.texturedPolygons.primitive(k), group.texturedPolygons.primitiveSize(k),
                     p->vertices, p->textureCoords))
            return false;
        if (ZaRemoveDuplicateVertices(p->vertices, &p->textureCoords))
            ZaMDWarning("Duplicate vertex coordinates in polygon removed.");
        if (p->vertices.count < 3) {
            ZaMDWarning("Degenerate polygon removed.");
            continue;
        }
        p->vertexCount = p->vertices.count;
        p->materialId = materialId;
        p->bodyId = bodyId;
        texturedPolygons_.push_back(p.release());
    }
    reserveMore(tmeshes_, static_cast<size_t>(group.triangleStrips.primitiveCount()));
    for (int k = 0; k < group.triangleStrips.primitiveCount(); ++k) {
        auto m = newElement<ZaTMesh>();
        if (!corners(group.triangleStrips.primitive(k), group.triangleStrips.primitiveSize(k),
                     m->vertices))
            return false;
        m->swapFlags.setSizeFill(m->vertices.count, 0);
        m->materialId = materialId;
        m->bodyId = bodyId;
        tmeshes_.push_back(m.release());
    }
    reserveMore(texturedTMeshes_,
                static_cast<size_t>(group.texturedTriangleStrips.primitiveCount()));
    for (int k = 0; k < group.texturedTriangleStrips.primitiveCount(); ++k) {
        auto m = newElement<ZaTexturedTMesh>();
        if (!corners(group.texturedTriangleStrips.primitive(k),
                     group.texturedTriangleStrips.primitiveSize(k), m->vertices, m->textureCoords))
            return false;
        m->swapFlags.setSizeFill(m->vertices.count, 0);
        m->materialId = materialId;
        m->bodyId = bodyId;
        texturedTMeshes_.push_back(m.release());
    }
    reserveMore(lines_, static_cast<size_t>(group.lines.primitiveCount()));
    for (int k = 0; k < group.lines.primitiveCount(); ++k) {
        auto l = newElement<ZaLine>();
        if (!corners(group.lines.primitive(k), group.lines.primitiveSize(k), l->vertices))
            return false;
        if (ZaRemoveDuplicateVertices(l->vertices))
            ZaMDWarning("Duplicate vertex coordinates in polygon removed.");
        if (l->vertices.count < 2) {
            ZaMDWarning("Degenerate line removed.");
            continue;
        }
        l->materialId = materialId;
        l->bodyId = bodyId;
        lines_.push_back(l.release());
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Materials

ZaMaterial::ZaMaterial(const ZaMDMaterial& record) {
    name = record.name;
    if (!record.emission.isEmpty())
        addAttribute(ZaMatEmissionAttr(0, record.emission.value()));
    if (!record.ambient.isEmpty())
        addAttribute(ZaMatAmbientAttr(1, record.ambient.value()));
    if (!record.diffuse.isEmpty())
        addAttribute(ZaMatDiffuseAttr(2, record.diffuse.value()));
    if (!record.specular.isEmpty())
        addAttribute(ZaMatSpecularAttr(3, record.specular.value()));
    if (!record.shininess.isEmpty())
        addAttribute(ZaMatShininessAttr(4, record.shininess.value()));
    if (!record.alpha.isEmpty()) {
        addAttribute(ZaMatAlphaAttr(5, record.alpha.value()));
        if (record.alpha.value() < 1.0f)
            transparent = true;
    }
    for (int i = 0; i < record.textures.count; ++i) {
        const ZaMDTexture& t = record.textures.items[i];
        ZaTexture texture;
        texture.kind = ZaTexture::ImageFile;
        texture.type = t.type;
        texture.fileName = t.name;
        texture.alphaOverrideImage = t.alphaOverrideImage;
        textures.append(texture);
    }
}

bool ZaModelData::addMaterialsTo(ZaModel& model, bool includeBoneMaterial,
                                 bool skipExisting) const {
    // The ids and names taken so far, kept up to date as materials are
    // added, instead of a look through all materials for each one: each
    // new material takes the smallest free id from 1, so the search for the
    // next one goes on from there.
    const size_t room = static_cast<size_t>(model.materials.count() + materials.count);
    ZtIdTable<bool> taken(room);
    ZtNameSet names(room);
    for (ZaMaterial* m : model.materials.items()) {
        taken.add(m->id, true);
        if (!m->name.isNull())
            names.insert(m->name);
    }
    int nextFree = 1;
    for (int i = 0; i < materials.count; ++i) {
        const ZaMDMaterial& record = *materials.items[i];
        if (!includeBoneMaterial && sameName(record.name, "bone_material"))
            continue;
        if (skipExisting && !record.name.isNull() && names.contains(record.name))
            continue;
        ZaMaterial material(record);
        while (taken.find(nextFree))
            ++nextFree;
        material.id = nextFree;
        model.addMaterial(material);
        taken.add(material.id, true);
        if (!material.name.isNull())
            names.insert(material.name);
    }
    return true;
}

ZtStr ZaModelData::findEqualMaterialName(const ZaMDMaterial& record, bool compareTextures) const {
    const ZaMaterial material(record);
    ZtList<ZaMaterial*> converted;
    for (int i = 0; i < materials.count; ++i)
        converted.append(new ZaMaterial(*materials.items[i]));
    const ZaMaterial* equal = ZaFindEqualMaterial(converted, material, compareTextures);
    ZtStr name = equal ? equal->name : ZtStr();
    for (ZaMaterial*& m : converted.items())
        delete m;
    return name;
}

// ---------------------------------------------------------------------------
// Bodies

bool ZaModelData::addBodiesTo(ZaModel& model) const {
    ZtErrorMark mark;
    if (!model.body(0))
        model.addReferenceBody();
    BodiesByName byName(model);
    long next = 1;
    for (int i = 0; i < bodies.count; ++i) {
        const ZaMDBody& record = *bodies.items[i];
        if (!record.id.isEmpty())
            next = record.id.value();
        if (next < 1 || next > ZaMDMaxBodyId) {
            ZtError("Invalid body id %ld: body ids must lie between 1 and %d.", next,
                    ZaMDMaxBodyId);
            return false;
        }
        int parentId = 0;
        if (!sameName(record.parentName, "GLOBAL")) {
            const ZaBody* parent = byName.find(record.parentName);
            if (!parent || parent->id() == -1) {
                ZtError("Body \"%s\" specifies a parent body, \"%s\", that does not exist.",
                        textOf(record.name), textOf(record.parentName));
                return false;
            }
            parentId = parent->id();
        }
        ZaBodyObj body;
        body.setId(static_cast<int>(next));
        body.setParentId(parentId);
        body.setName(record.name);
        ZtCoordSystem local;
        record.getCoordSystem(local);
        body.setCoordSystem(local);
        ZaBody* added = model.addBody(body);
        if (!added)
            return false;
        byName.add(added);
        ++next;
    }
    return !mark.errorAdded();
}

bool ZaModelData::buildSkeleton(ZaModel& model) const {
    ZtErrorMark mark;
    model.combineVertexNormals = combineVertexNormals;
    model.setSliderGroups(sliderGroups);
    addMaterialsTo(model, true, false);
    addBodiesTo(model);
    return !mark.errorAdded();
}

// ---------------------------------------------------------------------------
// The names a build looks up

bool ZaModelData::refuseGeometryBody(const ZaMDGeometry& geometry) {
    ZtError("GEOMETRY section specifies a body, \"%s\", that does not exist.",
            textOf(geometry.body));
    return false;
}

bool ZaModelData::refuseGroupMaterial(const ZaMDMaterialGroup& group) {
    ZtError("MATERIAL_GROUP specifies a material, \"%s\", that does not exist.",
            textOf(group.material));
    return false;
}

bool ZaModelData::flexTargets(const ZaMDGeometry& geometry, const ZaMDVertices& set,
                              const BodyIds& bodyIds, std::vector<int>& ids, int* refused) {
    ids.clear();
    for (int f = 0; f < set.effects.flexEffects.count; ++f) {
        const ZtStr& target = set.effects.flexEffects.items[f]->body;
        const int id = bodyIds(target);
        if (id < 0) {
            ZtError("A flexible vertex effect on body \"%s\" flexes to a non-existing body \"%s\".",
                    textOf(geometry.body), textOf(target));
            if (refused)
                *refused = f;
            return false;
        }
        ids.push_back(id);
    }
    return true;
}

bool ZaModelData::checkBuildNames(ZaMDRefusal* refusal) const {
    ZtNameSet bodyNames(static_cast<size_t>(bodies.count) + 1),
        materialNames(static_cast<size_t>(materials.count));
    bodyNames.insert(ZtStr(ZaMDReferenceBodyName));
    for (int i = 0; i < bodies.count; ++i)
        if (!bodies.items[i]->name.isNull())
            bodyNames.insert(bodies.items[i]->name);
    for (int i = 0; i < materials.count; ++i)
        if (!materials.items[i]->name.isNull())
            materialNames.insert(materials.items[i]->name);
    const auto has = [](const ZtNameSet& names, const ZtStr& name) {
        return !name.isNull() && names.contains(name);
    };
    // The first vertex set of each name (the first unnamed one for a
    // geometry that names none), as the builds take them, and the place of
    // each set.
    const ZtNameIndex<ZaMDVertices> setsByName(vertices);
    ZtIdTable<int, const ZaMDVertices*> placeOf(static_cast<size_t>(vertices.count));
    for (int v = 0; v < vertices.count; ++v)
        placeOf.add(vertices.items[v], v);
    const auto refuse = [refusal](const char* section, int record,
                                  std::function<const char*(std::string_view)> placeIn) {
        if (refusal)
            *refusal = ZaMDRefusal{section, record, std::move(placeIn)};
        return false;
    };
    std::vector<int> targets;
    for (int i = 0; i < geometries.count; ++i) {
        const ZaMDGeometry& g = *geometries.items[i];
        if (!has(bodyNames, g.body)) {
            refuseGeometryBody(g);
            return refuse("GEOMETRY", i,
                          [](std::string_view text) { return ZaMDPlaceOfEntry(text, "BODY", -1); });
        }
        const ZaMDVertices* named = setsByName.find(g.vertices);
        const int set = named ? *placeOf.find(named) : -1;
        int flex = -1;
        if (set >= 0 &&
            !flexTargets(
                g, *vertices.items[set],
                [&](const ZtStr& name) { return has(bodyNames, name) ? 0 : -1; }, targets, &flex))
            return refuse("VERTICES", set, [flex](std::string_view text) {
                return ZaMDVertices::placeOfFlexEntry(text, flex, "BODY");
            });
        for (int m = 0; m < g.materialGroups.count; ++m)
            if (!has(materialNames, g.materialGroups.items[m]->material)) {
                refuseGroupMaterial(*g.materialGroups.items[m]);
                return refuse("GEOMETRY", i, [m](std::string_view text) {
                    return ZaMDPlaceOfEntry(
                        text, "MATERIAL_GROUP", m, [](const ZaMDEntries& group) {
                            return ZaMDPlaceOfEntry(group.text(), "MATERIAL", -1);
                        });
                });
            }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Geometry

namespace {

// The geometry of every GEOMETRY record of the data (ZaModelData::
// addGeometryTo). With `releasing` (the data itself), each record's groups
// and texture coordinates are freed once its elements are built, and a
// vertex set's points and effects after the last record that uses it.
bool buildGeometry(const ZaModelData& data, ZaModel& model, bool withBones,
                   ZaModelData* releasing) {
    ZtErrorMark mark;
    ZaMDWarningScope repeatedWarnings;
    // The bodies give back the spare room of their element lists once all
    // records are built, also after an error.
    struct CompactBodies {
        ZaModel& model;
        ~CompactBodies() {
            for (ZaBody* b : model.bodies)
                if (b)
                    b->compact();
        }
    } compactBodies{model};
    const BodiesByName bodies(model);
    // The first vertex set and material of each name, in record order (the
    // first unnamed set for a record that names none).
    const ZtNameIndex<ZaMDVertices> setsByName(data.vertices);
    const auto setOf = [&](const ZaMDGeometry& geometry) -> const ZaMDVertices* {
        return setsByName.find(geometry.vertices);
    };
    ZtNameIndex<const ZaMaterial> materialsByName;
    materialsByName.reserve(static_cast<size_t>(model.materials.count()));
    for (ZaMaterial* m : model.materials.items())
        if (!m->name.isNull())
            materialsByName.add(m->name, m);
    // The last record using each vertex set, and the primitives of each
    // kind over all records.
    ZtIdTable<int, const ZaMDVertices*> lastUse(static_cast<size_t>(data.vertices.count) + 1);
    size_t polygons = 0, texturedPolygons = 0, strips = 0, texturedStrips = 0, lines = 0;
    for (int i = 0; i < data.geometries.count; ++i) {
        const ZaMDGeometry& geometry = *data.geometries.items[i];
        *lastUse.add(setOf(geometry), i).first = i;
        for (int g = 0; g < geometry.materialGroups.count; ++g) {
            const ZaMDMaterialGroup& group = *geometry.materialGroups.items[g];
            polygons += static_cast<size_t>(group.polygons.primitiveCount());
            texturedPolygons += static_cast<size_t>(group.texturedPolygons.primitiveCount());
            strips += static_cast<size_t>(group.triangleStrips.primitiveCount());
            texturedStrips += static_cast<size_t>(group.texturedTriangleStrips.primitiveCount());
            lines += static_cast<size_t>(group.lines.primitiveCount());
        }
    }
    reserveMore(model.polygons, polygons);
    reserveMore(model.texturedPolygons, texturedPolygons);
    reserveMore(model.tmeshes, strips);
    reserveMore(model.texturedTMeshes, texturedStrips);
    reserveMore(model.lines, lines);
    EffectTemplates effects;
    for (int i = 0; i < data.geometries.count; ++i) {
        const ZaMDGeometry& geometry = *data.geometries.items[i];
        ZaBody* body = bodies.find(geometry.body);
        if (!body)
            return ZaModelData::refuseGeometryBody(geometry);
        const ZaMDVertices* set = setOf(geometry);
        effects.clear();
        if (set && !makeEffectTemplates(bodies, geometry, *body, *set, effects))
            return false;
        {
            GeometryBuilder builder(model, *body, geometry, set, effects);
            bool built = true;
            for (int g = 0; built && g < geometry.materialGroups.count; ++g) {
                const ZaMDMaterialGroup& group = *geometry.materialGroups.items[g];
                const ZaMaterial* material =
                    group.material.isNull() ? nullptr : materialsByName.find(group.material);
                if (!material)
                    built = ZaModelData::refuseGroupMaterial(group);
                else
                    built = builder.addGroup(group, material->id, withBones);
            }
            builder.adopt();
            if (!built)
                return false;
        }
        if (releasing) {
            // The names stay: the look-up maps above point at them.
            ZaMDGeometry& done = *releasing->geometries.items[i];
            done.materialGroups.deleteAll();
            done.textureCoords.freeStorage();
            if (set && *lastUse.find(set) == i) {
                // The set is one of `releasing`'s own.
                ZaMDVertices& used = const_cast<ZaMDVertices&>(*set);
                used.coordinates.freeStorage();
                used.clearEffects();
            }
        }
    }
    return !mark.errorAdded();
}

// buildSkeleton, then the geometry with bones, releasing the data as it
// goes when asked.
bool buildFrom(const ZaModelData& data, ZaModel& model, ZaModelData* releasing) {
    ZtErrorMark mark;
    ZaMDWarningScope repeatedWarnings;
    data.buildSkeleton(model);
    buildGeometry(data, model, true, releasing);
    return !mark.errorAdded();
}

}  // namespace

bool ZaModelData::buildModel(ZaModel& model) const { return buildFrom(*this, model, nullptr); }

bool ZaModelData::buildModelReleasing(ZaModel& model) { return buildFrom(*this, model, this); }

bool ZaModelData::addGeometryTo(ZaModel& model, bool withBones) const {
    return buildGeometry(*this, model, withBones, nullptr);
}
