// A line element of a drawable body: a polyline through shared vertices,
// drawn with its own width in pixels.
#pragma once

#include "base/ZtArray.h"
#include "drawing/Zag_BodyElement.h"

class ZaLine;
class ZagSliderGroup;
class ZagVertexTree;

class ZagLine : public Zag_BodyElement {
public:
    ZagLine() : Zag_BodyElement(Line) {}
    // Material and the same vertex pointers, width 1, as an element of the
    // given type.
    ZagLine(const ZagLine& other, int typeValue)
        : Zag_BodyElement(other, typeValue), vertices(other.vertices) {}

    void setVertices(const ZtArray<ZagVertex*>& from) { vertices = from; }
    // The model line's corners converted and shared through the tree. The
    // material is the caller's to set.
    void buildFrom(const ZaLine& line, ZagVertexTree& tree, const ZtArray<ZagSliderGroup*>& groups);
    void remapFlex2Target(int oldId, int newId);

    float minX() const override { return extent(vertices.items, vertices.count, 0, false); }
    float maxX() const override { return extent(vertices.items, vertices.count, 0, true); }
    float minY() const override { return extent(vertices.items, vertices.count, 1, false); }
    float maxY() const override { return extent(vertices.items, vertices.count, 1, true); }
    float minZ() const override { return extent(vertices.items, vertices.count, 2, false); }
    float maxZ() const override { return extent(vertices.items, vertices.count, 2, true); }
    bool hasEffects() const override;
    // Sets the line width (left so) and draws the strip with normals.
    void drawSmooth() override;
    // The strip without normals in the current line width.
    void drawFlat() override;
    // White, opaque, no material: a line loop.
    void drawOutline() override;
    void reverse() override;

    ZtDArray<ZagVertex*> vertices;  // not owned
    int width = 1;                  // pixels
};
