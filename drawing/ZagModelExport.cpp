// Writing the graphic model back out: as a body-level model (bodies,
// materials, lights, lighting models, elements and bones), as model data
// (the BODY, MATERIAL, SLIDER_GROUP, VERTICES and GEOMETRY records) and as a
// version-2 model file.
//
// Model data is made by way of the body-level model: the bodies, elements
// and bones are converted once, then the model library's own conversion
// makes the records (names without blanks, "GLOBAL" for the bodies under
// the root, one coordinate per distinct position of a body's corners,
// texture coordinates listed once). The records of the bodies follow the
// root's child order, depth first; the materials and slider groups are this
// model's, in table order.
#include "drawing/ZagModel.h"

#include "base/ZtErrorState.h"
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

#include <ostream>

namespace {

// The body's corners as model vertices: flex weights toward the parent
// become flex effects, others flex2 effects, the body's own share is left
// out; blend effects keep their slider group and slider names.
void cornersOf(const ZagBody& b, ZagVertex* const* from, int count, ZtDArray<ZaVertex>& corners) {
    ZtDArray<ZagVertex*> pointers;
    for (int i = 0; i < count; ++i)
        pointers.append(from[i]);
    corners.resize(count);
    ZtDArray<ZagSliderGroup*> groups;
    ZagVerticesToModel(corners, pointers, b.id(), b.id(), b.parentId(), b.parentId(), nullptr,
                       groups);
}

// One element of the body as a model element of the same kind; flexible
// polygons, and lines unless asked for, are left out.
void addElement(ZaModel& model, const ZagBody& b, const Zag_BodyElement& e, bool withLines) {
    const int id = b.id();
    const int materialId = e.material ? e.material->id : 0;
    // The element's material and body, then a copy stored by the model.
    auto add = [&](auto& element, auto store) {
        element.materialId = materialId;
        element.setBodyId(id);
        (model.*store)(id, element);
    };
    ZtDArray<ZaVertex> corners;
    if (e.type == Zag_BodyElement::Line) {
        if (!withLines)
            return;
        const auto& source = static_cast<const ZagLine&>(e);
        cornersOf(b, source.vertices.items, source.vertices.count, corners);
        ZaLine l;
        l.setVertices(corners);
        add(l, &ZaModel::addLine);
        return;
    }
    int count = 0;
    ZagVertex* const* from = e.vertexArray(count);
    if (!from)
        return;
    cornersOf(b, from, count, corners);
    ZaPolygon polygon;
    polygon.setVertices(corners);
    ZaTexturedTMesh mesh;
    mesh.vertices = corners;
    switch (e.type) {
    case Zag_BodyElement::Polygon: add(polygon, &ZaModel::addPolygon); break;
    case Zag_BodyElement::TexturedPolygon: {
        ZaTexturedPolygon p(polygon, static_cast<const ZagTexturedPolygon&>(e).texCoords);
        add(p, &ZaModel::addTexturedPolygon);
        break;
    }
    case Zag_BodyElement::TMesh: {
        ZaTMesh& plain = mesh;
        plain.swapFlags = static_cast<const ZagTMesh&>(e).swaps;
        add(plain, &ZaModel::addTMesh);
        break;
    }
    case Zag_BodyElement::TexturedTMesh: {
        const auto& source = static_cast<const ZagTexturedTMesh&>(e);
        mesh.swapFlags = source.swaps;
        mesh.setTextureCoords(source.texCoords);
        add(mesh, &ZaModel::addTexturedTMesh);
        break;
    }
    default: break;
    }
}

// The body, then its children in order, depth first. With geometry, the
// body's vertices go back to their base positions and its elements and
// bones are added too.
void addBodyTree(ZaModel& model, ZagBody& b, bool withGeometry, bool withLines) {
    model.createBody(b.id(), b.parentId(), b.name().chars(), b.restLocal);
    if (withGeometry) {
        b.resetAllEffectVertices();
        for (int i = 0; i < b.elementCount(); ++i)
            addElement(model, b, *b.element(i), withLines);
        for (int i = 0; i < b.bones.count; ++i) {
            const ZagBone& bone = b.bones.items[i];
            ZaBone record;
            record.bodyId = b.id();
            record.materialId = bone.material ? bone.material->id : 0;
            record.first = bone.start;
            record.second = bone.end;
            model.addBone(record);
        }
    }
    for (int i = 0; i < b.children.count; ++i)
        addBodyTree(model, *b.children.items[i], withGeometry, withLines);
}

// The BODY record of the model's body and, with geometry, its VERTICES
// record (when it has elements) and GEOMETRY record (when it has elements
// or bones); then its children's, in order.
void addRecordTree(ZaModelData& data, const ZaModel& model, const ZaBody& b, bool withGeometry) {
    data.addBodyRecord(b);
    if (withGeometry) {
        if (b.hasGeometry()) {
            ZaBodyVertexTable table(b);
            if (!table.complete())
                ZtError("Body \"%s\" has more corners than a model file can list.",
                        b.name().isNull() ? "" : b.name().chars());
            else if (data.addVerticesRecord(model, b, table))
                data.addGeometryRecord(model, b, &table);
        } else if (!b.bones.isEmpty()) {
            data.addGeometryRecord(model, b, nullptr);
        }
    }
    for (int i = 0; i < b.numChildren(); ++i)
        if (const ZaBody* child = b.child(i))
            addRecordTree(data, model, *child, withGeometry);
}

}  // namespace

void ZagModel::fillModel(ZaModel& model, bool withGeometry, bool withLines) {
    model.combineVertexNormals = combineVertexNormals;
    model.addReferenceBody();
    for (int i = 0; i < materials.count; ++i)
        if (const ZagMaterial* m = materials.items[i]) {
            ZaMaterial converted;
            m->toMaterial(converted);
            model.addMaterial(converted);
        }
    for (ZagLight* const& l : lights.items())
        model.addLight(*l);
    for (ZagLightingModel* const& lm : lightingModels.items())
        model.addLightingModel(*lm);
    if (ZagBody* root = body(0))
        for (int i = 0; i < root->children.count; ++i)
            addBodyTree(model, *root->children.items[i], withGeometry, withLines);
}

void ZagModel::toModel(ZaModel& model) { fillModel(model, true, false); }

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
    // Lines are model-file primitives, so the records carry them.
    ZaModel model;
    fillModel(model, !bodiesOnly, true);
    if (const ZaBody* root = model.body(0))
        for (int i = 0; i < root->numChildren(); ++i)
            if (const ZaBody* child = root->child(i))
                addRecordTree(data, model, *child, !bodiesOnly);
}

bool ZagModel::write(std::ostream& os) {
    ZaModelData data;
    toModelData(data, false);
    return data.write(os);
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
