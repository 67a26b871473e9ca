// One arrow in 3-D space: a tail, a direction vector, a thickness, an
// optional head and an optional text label, drawn with the current
// material or colour. The axes of the 3-D view and of a body are three
// arrows each; their builders fill one record per arrow and call draw.
#pragma once

#include "base/ZtPoint.h"

struct ZgArrow {
    float length = 0;             // of the direction, as the builder keeps it; not drawn
    ZtPoint tail;                 // start of the arrow
    ZtPoint labelPosition;        // raster position of the label
    float halfThickness = 0;      // half width of a solid shaft; the head reaches 4 times as far
    const char* label = nullptr;  // drawn in white at the label position; null: none
    int head = 0;                 // nonzero: the shaft covers 0.8 of the direction, a head the rest
    int lineWidth = 0;            // 0: a solid square shaft; else a line this many pixels wide
    ZtPoint direction;            // from the tail to the tip

    // The shaft (four sides and a tail cap, or a line), the head (four
    // triangles and a base, also for a line arrow) and the label.
    void draw() const;

    // Two vectors across the unit direction u: p = (ux uy + uz^2,
    // uy uz - ux^2, -ux uz - uy^2), perpendicular to u but not normalised,
    // and q = u x p. The shaft's corners lie at +-t p and +-t q.
    static void sideVectors(const ZtPoint& u, ZtPoint& p, ZtPoint& q);
};

// output = input / its length; a zero vector stays zero.
void ZgNormalize(const ZtPoint& input, ZtPoint& output);
// One polygon a, b, c with the unit normal of (b - a) x (c - a).
void ZgDrawTriangle(const ZtPoint& a, const ZtPoint& b, const ZtPoint& c);
