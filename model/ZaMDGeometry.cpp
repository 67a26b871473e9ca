#include "model/ZaMDGeometry.h"

// ---------------------------------------------------------------------------
// Material groups

void ZaMDMaterialGroup::clear() {
    material = nullptr;
    bones.setSize(0);
    polygons.clear();
    triangleStrips.clear();
    texturedPolygons.clear();
    texturedTriangleStrips.clear();
    lines.clear();
    lineWidth = 1;
}

int ZaMDMaterialGroup::elementCount() const {
    return bones.count + polygons.primitiveCount() + triangleStrips.primitiveCount() +
           texturedPolygons.primitiveCount() + texturedTriangleStrips.primitiveCount() +
           lines.primitiveCount();
}

bool ZaMDMaterialGroup::hasPrimitives() const { return elementCount() > bones.count; }

// ---------------------------------------------------------------------------
// Geometry records

ZaMDGeometry& ZaMDGeometry::operator=(const ZaMDGeometry& other) {
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

void ZaMDGeometry::copyFrom(const ZaMDGeometry& other) {
    body = other.body;
    vertices = other.vertices;
    textureCoords = other.textureCoords;
    for (int i = 0; i < other.materialGroups.count; ++i)
        addMaterialGroup(*other.materialGroups.items[i]);
}

void ZaMDGeometry::clear() {
    materialGroups.deleteAll();
    body = nullptr;
    vertices = nullptr;
    textureCoords.setSize(0);
}

bool ZaMDGeometry::hasPrimitives() const {
    for (int i = 0; i < materialGroups.count; ++i)
        if (materialGroups.items[i]->hasPrimitives())
            return true;
    return false;
}

ZaMDMaterialGroup* ZaMDGeometry::findMaterialGroup(const ZtStr& material) const {
    for (int i = 0; i < materialGroups.count; ++i)
        if (materialGroups.items[i]->material == material)
            return materialGroups.items[i];
    return nullptr;
}

void ZaMDGeometry::renameMaterial(const char* oldName, const char* newName) {
    for (int i = 0; i < materialGroups.count; ++i)
        if (materialGroups.items[i]->material == oldName)
            materialGroups.items[i]->material = newName;
}

ZaMDMaterialGroup* ZaMDGeometry::addMaterialGroup(const ZaMDMaterialGroup& group) {
    materialGroups.append(new ZaMDMaterialGroup(group));
    return materialGroups.items[materialGroups.count - 1];
}
