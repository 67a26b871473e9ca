/*
 * Draws an arrow around two cross vectors that sideVectors derives from the unit direction. The
 * corners of a solid shaft and of the head lie along plus and minus these vectors, listed
 * counterclockwise as seen from outside, so that each face agrees with its normal. A zero
 * direction collapses shaft and head into the tail point.
 */
#include "graphics/ZgArrow.h"

#include "graphics/ZgGL.h"

void ZgNormalize(const ZtPoint& input, ZtPoint& output) {
    float length = input.length();
    output = length > 0 ? input * (1 / length) : input;
}

namespace {

void unitNormal(const ZtPoint& v) {
    ZtPoint n;
    ZgNormalize(v, n);
    ZgNormal3f(n.x, n.y, n.z);
}

void vertex(const ZtPoint& p) { ZgVertex3f(p.x, p.y, p.z); }

void quad(const ZtPoint& normal, const ZtPoint& a, const ZtPoint& b, const ZtPoint& c,
          const ZtPoint& d) {
    ZgBeginPolygon();
    unitNormal(normal);
    vertex(a);
    vertex(b);
    vertex(c);
    vertex(d);
    ZgEndPolygon();
}

}  // namespace

void ZgDrawTriangle(const ZtPoint& a, const ZtPoint& b, const ZtPoint& c) {
    ZgBeginPolygon();
    unitNormal((b - a).cross(c - a));
    vertex(a);
    vertex(b);
    vertex(c);
    ZgEndPolygon();
}

// For u = (1, 0, 0) this gives p = (0, -1, 0) and q = (0, 0, -1). Since u has length 1 and is
// perpendicular to p, q is as long as p and the shaft's section is square.
void ZgArrow::sideVectors(const ZtPoint& u, ZtPoint& p, ZtPoint& q) {
    p = ZtPoint(u.x * u.y + u.z * u.z, u.y * u.z - u.x * u.x, -u.x * u.z - u.y * u.y);
    q = u.cross(p);
}

void ZgArrow::draw() const {
    // With the tail at the origin, direction (10, 0, 0) and a head, the shaft ends at x = 8 and
    // the tip lies at x = 10.
    ZtPoint end = tail + direction * (head ? 0.8f : 1.0f);
    ZtPoint u, p, q;
    ZgNormalize(direction, u);
    sideVectors(u, p, q);
    ZtPoint tp = p * halfThickness;
    ZtPoint tq = q * halfThickness;

    if (lineWidth == 0) {
        quad(tp + tq, end + tq, end + tp, tail + tp, tail + tq);
        quad(tp - tq, end + tp, end - tq, tail - tq, tail + tp);
        quad(-(tp + tq), end - tq, end - tp, tail - tp, tail - tq);
        quad(tq - tp, end - tp, end + tq, tail + tq, tail - tp);
        quad(-direction, tail + tq, tail + tp, tail - tq, tail - tp);
    } else {
        ZgSetLineWidth(lineWidth);
        ZgBeginLineStrip();
        vertex(tail);
        vertex(end);
        ZgEndLineStrip();
    }

    if (head) {
        ZtPoint hp = p * (4 * halfThickness);
        ZtPoint hq = q * (4 * halfThickness);
        ZtPoint tip = end + direction * 0.2f;
        ZgDrawTriangle(tip, end + hp, end + hq);
        ZgDrawTriangle(tip, end + hq, end - hp);
        ZgDrawTriangle(tip, end - hp, end - hq);
        ZgDrawTriangle(tip, end - hq, end + hp);
        quad(direction * -0.2f, end - hq, end - hp, end + hq, end + hp);
    }

    if (label) {
        // The label comes after the geometry because this replaces the colour that shaft and head
        // are drawn with.
        ZgSetOpaqueFlatColor(0xffffff);
        ZgRasterPos3(labelPosition.x, labelPosition.y, labelPosition.z);
        ZgDrawText(label);
    }
}
