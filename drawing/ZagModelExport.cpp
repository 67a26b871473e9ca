// Writing the graphic model back out: as a body-level model (bodies,
// materials, lights, lighting models, elements and bones), as model data
// (the BODY, MATERIAL, SLIDER_GROUP, VERTICES and GEOMETRY records) and as a
// version-2 model file.
//
// Model data is made by way of the body-level model: the bodies, elements
// and bones are converted once, then the model library's own conversion
// makes the records (names without blanks, "GLOBAL" for the bodies under
// the root, texture coordinates listed once). A body's VERTICES record
// lists its vertex array in order, each vertex once with its own effects
// (two vertices at one place stay two), and the GEOMETRY record's indices
// name the vertex each corner is. The records of the bodies follow the
// root's child order, depth first; the materials and slider groups are this
// model's, in table order.
#include "drawing/ZagModel.h"

#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtTreeWalk.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagLight.h"
#include "drawing/ZagLine.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "model/ZaBody.h"
#include "model/ZaBodyVertexTable.h"
#include "model/ZaBone.h"
#include "model/ZaLight.h"
#include "model/ZaLine.h"
#include "model/ZaMaterial.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "model/ZaPolygon.h"
#include "model/ZaTMesh.h"

#include <map>
#include <ostream>
#include <unordered_map>
#include <utility>

namespace {

// The body's vertices as model vertices: flex weights toward the parent
// become flex effects, others flex2 effects, the body's own share is left
// out; blend effects keep their slider group and slider names.
void modelVerticesOf(const ZagBody& b, const ZtArray<ZagVertex*>& from, ZtDArray<ZaVertex>& out) {
    out.resize(from.count);
    ZagVerticesToModel(out, from, b.id(), b.id(), b.parentId(), b.parentId(), nullptr, nullptr);
}

// One body's export: its vertex array as model vertices, in order, and for
// each corner of its elements in the body-level model, the vertex the
// corner stands for.
struct BodyVertexList {
    ZtDArray<ZaVertex> entries;
    std::unordered_map<const ZaVertex*, int> corners;
};

// The export of one body: its vertices converted once, then each element
// and bone added to the body-level model with copies of them.
class BodyExport {
public:
    BodyExport(ZaModel& model, ZagBody& body, const ZagModel::ExportOptions& options,
               BodyVertexList* list)
        : model_(model), body_(body), options_(options), list_(list) {
        modelVerticesOf(body, body.vertices, entries_);
        for (int i = 0; i < body.vertices.count; ++i)
            entryOf_.emplace(body.vertices.items[i], i);
    }

    // One element as a model element of its kind; a flexible polygon as a
    // flexible polygon, or, for model data (which has no such kind), as a
    // polygon.
    void add(const Zag_BodyElement& e) {
        const int materialId = e.material ? e.material->id : 0;
        const int id = body_.id();
        switch (e.type) {
        case Zag_BodyElement::Polygon:
        case Zag_BodyElement::TexturedPolygon:
        case Zag_BodyElement::FlexiblePolygon: {
            const auto& source = static_cast<const ZagPolygon&>(e);
            ZtDArray<ZaVertex> corners;
            cornersOf(source.vertices, corners);
            ZaPolygon polygon;
            polygon.setVertices(corners);
            polygon.materialId = materialId;
            polygon.setBodyId(id);
            if (e.type == Zag_BodyElement::TexturedPolygon) {
                ZaTexturedPolygon p(polygon, static_cast<const ZagTexturedPolygon&>(e).texCoords);
                record(source.vertices, model_.addTexturedPolygon(id, p)->vertices);
            } else if (e.type == Zag_BodyElement::FlexiblePolygon && !options_.flexibleAsPolygons) {
                addFlexible(source.vertices, corners, materialId);
            } else {
                record(source.vertices, model_.addPolygon(id, polygon)->vertices);
            }
            break;
        }
        case Zag_BodyElement::TMesh:
        case Zag_BodyElement::TexturedTMesh: {
            const auto& source = static_cast<const ZagTMesh&>(e);
            ZaTexturedTMesh mesh;
            cornersOf(source.vertices, mesh.vertices);
            mesh.swapFlags = source.swaps;
            mesh.materialId = materialId;
            mesh.setBodyId(id);
            if (e.type == Zag_BodyElement::TMesh) {
                record(source.vertices, model_.addTMesh(id, mesh)->vertices);
            } else {
                mesh.setTextureCoords(static_cast<const ZagTexturedTMesh&>(e).texCoords);
                record(source.vertices, model_.addTexturedTMesh(id, mesh)->vertices);
            }
            break;
        }
        case Zag_BodyElement::Line: {
            const auto& source = static_cast<const ZagLine&>(e);
            ZtDArray<ZaVertex> corners;
            cornersOf(source.vertices, corners);
            ZaLine line;
            line.setVertices(corners);
            line.materialId = materialId;
            line.bodyId = id;
            record(source.vertices, model_.addLine(id, line)->vertices);
            break;
        }
        default: break;
        }
    }

    void addBones() {
        for (int i = 0; i < body_.bones.count; ++i) {
            const ZagBone& bone = body_.bones.items[i];
            ZaBone record;
            record.bodyId = body_.id();
            record.materialId = bone.material ? bone.material->id : 0;
            record.first = bone.start;
            record.second = bone.end;
            model_.addBone(record);
        }
    }

    // The converted vertex array goes to the list, when one is kept.
    void finish() {
        if (list_)
            list_->entries = entries_;
    }

private:
    // The corners: copies of the converted vertices they stand for (from
    // is an element's array of vertex pointers).
    template <class From>
    void cornersOf(const From& from, ZtArray<ZaVertex>& corners) const {
        corners.resize(from.count);
        for (int k = 0; k < from.count; ++k)
            corners.items[k] = entries_.items[entryOf(from.items[k])];
    }
    int entryOf(const ZagVertex* v) const {
        auto found = entryOf_.find(v);
        if (found == entryOf_.end())
            ZtFatal("A corner of body %d is not one of its vertices.", body_.id());
        return found->second;
    }
    // Each corner the model stored for an element stands for the vertex at
    // the same place of the source element.
    template <class From, class Corners>
    void record(const From& from, const Corners& stored) {
        if (!list_)
            return;
        for (int k = 0; k < from.count && k < stored.count; ++k)
            list_->corners[&stored.items[k]] = entryOf(from.items[k]);
    }
    template <class From>
    void addFlexible(const From& from, const ZtArray<ZaVertex>& corners, int materialId) {
        ZaFlexiblePolygon flexible;
        flexible.bodyId = body_.id();
        flexible.materialId = materialId;
        flexible.vertices.resize(corners.count);
        for (int k = 0; k < corners.count; ++k)
            static_cast<ZaVertex&>(flexible.vertices.items[k]) = corners.items[k];
        model_.addFlexiblePolygonsToBody(body_.id(), {&flexible});
        record(from, model_.flexiblePolygons.back()->vertices);
    }

    ZaModel& model_;
    ZagBody& body_;
    const ZagModel::ExportOptions& options_;
    BodyVertexList* list_;
    ZtDArray<ZaVertex> entries_;
    std::unordered_map<const ZagVertex*, int> entryOf_;
};

using VertexLists = std::map<int, BodyVertexList>;  // by body id

// The body; with geometry, its vertices go back to their base positions
// and its elements and bones are added too.
void addBody(ZaModel& model, ZagBody& b, const ZagModel::ExportOptions& options,
             VertexLists* lists) {
    model.createBody(b.id(), b.parentId(), b.name().chars(), b.restLocal);
    if (options.withGeometry) {
        b.resetAllEffectVertices();
        BodyExport body(model, b, options, lists ? &(*lists)[b.id()] : nullptr);
        for (int i = 0; i < b.elementCount(); ++i)
            body.add(*b.element(i));
        body.addBones();
        body.finish();
    }
}

// The body, then its children in order, depth first.
void addBodyTree(ZaModel& model, ZagBody& top, const ZagModel::ExportOptions& options,
                 VertexLists* lists) {
    top.walkSubtree([&](ZagBody* b) {
        addBody(model, *b, options, lists);
        return ZtWalkStep::Into;
    });
}

// The BODY record of the model's body and, with geometry, its VERTICES
// record (when it has elements) and GEOMETRY record (when it has elements
// or bones). The VERTICES record lists the body's own vertex array, each
// vertex once.
void addRecords(ZaModelData& data, const ZaModel& model, const ZaBody& b, bool withGeometry,
                VertexLists& lists, const ZaMaterialsById& materials) {
    data.addBodyRecord(b);
    if (withGeometry) {
        if (b.hasGeometry()) {
            BodyVertexList& list = lists[b.id()];
            ZaBodyVertexTable table(b.id(), list.entries, std::move(list.corners));
            if (!table.complete())
                ZtError("Body \"%s\" has more corners than a model file can list.",
                        b.name().isNull() ? "" : b.name().chars());
            else if (data.addVerticesRecord(model, b, table))
                data.addGeometryRecord(model, b, &table, &materials);
        } else if (!b.bones.isEmpty()) {
            data.addGeometryRecord(model, b, nullptr, &materials);
        }
    }
}

// The records of the body, then its children's in order, depth first.
void addRecordTree(ZaModelData& data, const ZaModel& model, const ZaBody& top, bool withGeometry,
                   VertexLists& lists, const ZaMaterialsById& materials) {
    ZtWalkTree(
        &top, [](const ZaBody* b) { return b->numChildren(); },
        [](const ZaBody* b, int i) -> const ZaBody* { return b->child(i); },
        [&](const ZaBody* b) {
            addRecords(data, model, *b, withGeometry, lists, materials);
            return ZtWalkStep::Into;
        });
}

void fillModelIn(ZagModel& source, ZaModel& model, const ZagModel::ExportOptions& options,
                 VertexLists* lists) {
    model.combineVertexNormals = source.combineVertexNormals;
    model.addReferenceBody();
    for (int i = 0; i < source.materials.count; ++i)
        if (const ZagMaterial* m = source.materials.items[i]) {
            ZaMaterial converted;
            m->toMaterial(converted);
            model.addMaterial(converted);
        }
    for (ZagLight* const& l : source.lights.items())
        model.addLight(*l);
    for (ZagLightingModel* const& lm : source.lightingModels.items())
        model.addLightingModel(*lm);
    if (ZagBody* root = source.body(0))
        for (int i = 0; i < root->children.count; ++i)
            addBodyTree(model, *root->children.items[i], options, lists);
}

}  // namespace

void ZagModel::toModel(ZaModel& model) { fillModelIn(*this, model, ExportOptions(), nullptr); }

void ZagModel::toModelData(ZaModelData& data, bool bodiesOnly) {
    data.combineVertexNormals = combineVertexNormals;
    data.lengthUnits = "INCHES";
    data.lengthScale = 1.0f;
    data.angleUnits = "RADIANS";
    data.angleScale = 1.0f;
    if (!bodiesOnly) {
        for (int i = 0; i < materials.count; ++i)
            if (const ZagMaterial* m = materials.items[i]) {
                ZaMDMaterial record;
                m->toModelRecord(record);
                data.addMaterial(record);
            }
        for (int i = 0; i < sliderGroups.count; ++i)
            if (const ZagSliderGroup* g = sliderGroups.items[i]) {
                ZaMDSliderGroup record;
                g->toModelData(record);
                data.addSliderGroup(record);
            }
    }
    ZaModel model;
    ExportOptions options;
    options.withGeometry = !bodiesOnly;
    options.flexibleAsPolygons = true;
    VertexLists lists;
    fillModelIn(*this, model, options, &lists);
    const ZaMaterialsById materialsById(model.materials);
    if (const ZaBody* root = model.body(0))
        for (int i = 0; i < root->numChildren(); ++i)
            if (const ZaBody* child = root->child(i))
                addRecordTree(data, model, *child, !bodiesOnly, lists, materialsById);
    // The bodies that would not read back where they are refused here, as
    // every writer of a body-level model refuses them.
    data.checkReadsBackAs(model);
}

bool ZagModel::write(std::ostream& os) {
    ZtErrorMark mark;
    ZaModelData data;
    toModelData(data, false);
    return !mark.errorAdded() && data.write(os);
}

bool ZagModel::save(const char* path) {
    const char* shown = path ? path : "";
    ZtErrorMark mark;
    ZaModelData data;
    toModelData(data, false);
    // The writer replaces the file only once the new one is complete, so a
    // failed save leaves the old file as it was.
    if (mark.errorAdded() || !data.writeFile(path)) {
        ZtError("Unable to save file \"%s\".", shown);
        return false;
    }
    return true;
}
