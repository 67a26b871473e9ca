// A bone of a drawable body: an n-sided prism (4 sides by default) of
// radius ZagBoneRadius around the segment from a start to an end point in
// the body's frame, drawn with the body's material (or a flat colour, or a
// material per face). Its triangles are precomputed into vertex, normal and
// index arrays and drawn with one glDrawElements call.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtOptional.h"
#include "base/ZtPoint.h"
#include "drawing/ZagVertex.h"
#include "drawing/Zag_BodyElement.h"

#include <cstdint>

struct ZaBone;
class ZagPolygon;

// The radius of every bone's prism, in model units; read when bones are
// rebuilt.
extern float ZagBoneRadius;

class ZagBone : public Zag_BodyElement {
public:
    // Both points at the origin, 4 sides, no geometry.
    ZagBone();
    // Material, sides, points and face materials; no geometry until
    // rebuilt; no colour.
    ZagBone(const ZagBone& other);
    ZagBone(const ZtPoint& start, const ZtPoint& end);
    // Deletes the faces.
    ~ZagBone() override;

    // Corners, faces, bounds and arrays from the points, the sides and
    // ZagBoneRadius; the override material is dropped.
    void rebuild();
    // Exchanges the prisms of the two bones (sides, bounds, corners, faces
    // and arrays), allocating nothing; the points, materials and colour
    // stay. A prism made aside on a copy takes the bone's place this way.
    void swapGeometry(ZagBone& other);
    // The points of a model bone record, then rebuild().
    void setEnds(const ZaBone& record);
    // Draws the prism solid: with a material given, in it; else without a
    // colour per face from faceMaterials when given (the bone's material
    // beyond their count), else in the bone's material; with a colour in
    // that flat colour.
    void draw(const ZtArray<ZagMaterial*>* faceMaterials, ZagMaterial* with);
    // The same as lines.
    void drawOutline(const ZtArray<ZagMaterial*>* faceMaterials, ZagMaterial* with);
    // The bounds a prism of that radius and side count would have, the bone
    // unchanged.
    void prismBounds(float radius, int sideCount, float& xmin, float& xmax, float& ymin,
                     float& ymax, float& zmin, float& zmax) const;
    void renumberFlex2Body(int from, int to);

    float minX() const override { return bounds[0]; }
    float maxX() const override { return bounds[1]; }
    float minY() const override { return bounds[2]; }
    float maxY() const override { return bounds[3]; }
    float minZ() const override { return bounds[4]; }
    float maxZ() const override { return bounds[5]; }
    bool hasEffects() const override { return false; }
    void drawSmooth() override { drawFlat(); }
    void drawFlat() override { draw(faceMaterials, overrideMaterial); }
    void drawOutline() override { drawOutline(faceMaterials, overrideMaterial); }
    void reverse() override {}

    ZtDArray<ZagVertex> vertices;             // n around start, then n around end
    ZtDArray<ZagPolygon*> faces;              // start cap, end cap, n sides; owned
    ZagMaterial* overrideMaterial = nullptr;  // not owned; dropped by rebuild
    ZtOptional<uint32_t> color;               // packed RGB
    int sides = 4;
    ZtPoint start;
    ZtPoint end;
    float bounds[6];                                       // xmin, xmax, ymin, ymax, zmin, zmax
    const ZtArray<ZagMaterial*>* faceMaterials = nullptr;  // not owned
    int triangleCount = 0;
    ZtDArray<unsigned> indices;  // 3 per triangle
    ZtDArray<float> positions;   // 3 per array vertex
    ZtDArray<float> normals;     // 3 per array vertex

private:
    void clearGeometry();
};
ZT_BITWISE_MOVABLE(ZagBone);
