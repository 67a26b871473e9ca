/*
 * Implements copying, renumbering and clearing of a polyline: copy and assignment both pass their
 * corners through setVertices, which also records the count, while flex2 renumbering and reversal
 * go to helpers that work on the corner array.
 */
#include "model/ZaLine.h"

ZaLine::ZaLine(const ZaLine& other) : bodyId(other.bodyId), materialId(other.materialId) {
    setVertices(other.vertices);
}

ZaLine& ZaLine::operator=(const ZaLine& other) {
    if (this != &other) {
        bodyId = other.bodyId;
        materialId = other.materialId;
        setVertices(other.vertices);
    }
    return *this;
}

ZaLine::~ZaLine() {
    bodyId = 0;
    materialId = 0;
    vertices.freeStorage();
    magic = 0;
}

void ZaLine::setVertices(const ZtArray<ZaVertex>& corners) {
    // Passing a line its own corners changes nothing, vertexCount included.
    if (&corners == &vertices)
        return;
    vertexCount = corners.count;
    vertices = corners;
}

void ZaLine::renumberFlex2Body(int oldId, int newId) { ZaRenumberFlex2Body(vertices, oldId, newId); }

void ZaLine::renumberBody(int oldId, int newId) {
    if (bodyId == oldId)
        bodyId = newId;
    renumberFlex2Body(oldId, newId);
}

void ZaLine::clear() {
    bodyId = 0;
    materialId = 0;
    vertices.setSize(0);
}

void ZaLine::reverse() { ZaReverseCorners(vertices); }
