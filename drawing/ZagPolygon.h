// The polygon elements of a drawable body: a planar face through shared
// vertices with a face normal computed when its vertices are set, and the
// same face with a texture coordinate pair per corner, which can turn to
// face the viewer about its own y axis (a billboard) while it draws smooth.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"
#include "base/ZtPoolArray.h"
#include "drawing/Zag_BodyElement.h"
#include "model/ZaTexture.h"

class ZaPolygon;
class ZaTexturedPolygon;
class ZaFlexiblePolygon;
class ZagSliderGroup;
class ZagVertexTree;

class ZagPolygon : public Zag_BodyElement {
public:
    ZagPolygon() : Zag_BodyElement(Polygon) {}
    // Material, face normal, S flag and the same vertex pointers, as an
    // element of the given type.
    ZagPolygon(const ZagPolygon& other, int typeValue);
    ZagPolygon(const ZagPolygon& other) : ZagPolygon(other, other.type) {}
    ~ZagPolygon() override = default;

    // The model polygon's corners converted and shared through the tree,
    // then the face normal. The material is the caller's to set.
    void buildFrom(const ZaPolygon& polygon, ZagVertexTree& tree,
                   const ZtArray<ZagSliderGroup*>& groups);
    // The same from a flexible polygon; a corner of negative mode first
    // gets a flex effect of weight 1.
    void buildFromFlexible(const ZaFlexiblePolygon& polygon, ZagVertexTree& tree,
                           const ZtArray<ZagSliderGroup*>& groups);
    // A copy of the pointers, then the face normal.
    void setVertices(ZagVertex* const* from, int n);
    void setVertices(const ZtArray<ZagVertex*>& from) { setVertices(from.items, from.count); }
    // The face normal by Newell's method.
    void computeNormal();
    void remapFlex2Target(int oldId, int newId);

    float minX() const override { return extent(vertices.items, vertices.count, 0, false); }
    float maxX() const override { return extent(vertices.items, vertices.count, 0, true); }
    float minY() const override { return extent(vertices.items, vertices.count, 1, false); }
    float maxY() const override { return extent(vertices.items, vertices.count, 1, true); }
    float minZ() const override { return extent(vertices.items, vertices.count, 2, false); }
    float maxZ() const override { return extent(vertices.items, vertices.count, 2, true); }
    bool hasEffects() const override;
    void drawSmooth() override;
    void drawFlat() override;
    // White, opaque, no material: a line loop through the corners.
    void drawOutline() override;
    void reverse() override;

    ZtPoolArray<ZagVertex*> vertices;  // winding order; not owned
    ZtPoint faceNormal;
    int sFlag = 0;  // the model polygon's S flag (billboard when textured)
};
ZT_BITWISE_MOVABLE(ZagPolygon);

class ZagTexturedPolygon : public ZagPolygon {
public:
    ZagTexturedPolygon() { type = TexturedPolygon; }
    // The polygon part as a textured polygon; no texture coordinates.
    explicit ZagTexturedPolygon(const ZagPolygon& other) : ZagPolygon(other, TexturedPolygon) {}
    ~ZagTexturedPolygon() override = default;

    // ZagPolygon::buildFrom, the S flag, then the corners' pairs (a pair
    // the model lacks is (0, 0)).
    void buildFrom(const ZaTexturedPolygon& polygon, ZagVertexTree& tree,
                   const ZtArray<ZagSliderGroup*>& groups);
    // One pair per vertex copied from the first entries (missing ones 0, 0).
    void setTextureCoords(const ZtArray<ZaTextureCoords>& pairs);
    // textureTransparent: a texel with alpha below 255 of one of the
    // material's 2-D textures lies under the polygon (the textures repeat).
    // False when the material has no textures with alpha.
    void updateTextureTransparency();

    // With the S flag, turned about its y axis toward the viewer.
    void drawSmooth() override;
    void drawFlat() override;
    void drawUntextured() override { ZagPolygon::drawSmooth(); }
    // Texture coordinates stay with their vertices.
    void reverse() override;

    ZtDArray<ZaTextureCoords> texCoords;  // one per vertex
    bool textureTransparent = false;      // set by the body's transparency test
};
