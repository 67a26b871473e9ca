/*
 * Reads and writes a bone's version-1 text record and builds the ring points of the prism around
 * it. The two record methods handle the same parts in the same order, except that writing puts out
 * the leading letter while reading expects it already consumed. The bounds come from the prism
 * points, so they follow any change to the prism.
 */
#include "model/ZaBone.h"

#include "base/ZtErrorState.h"
#include "base/ZtPolygon.h"
#include "model/ZaV1Text.h"

#include <cmath>
#include <ostream>

bool ZaBone::readV1(std::istream& is) {
    if (!ZaReadInt(is, bodyId)) {
        ZtAddErrorTo(ZtGlobalErrorState, "Unable to read body id.");
        return false;
    }
    if (!ZaReadInt(is, materialId)) {
        ZtAddErrorTo(ZtGlobalErrorState, "Unable to read material id.");
        return false;
    }
    if (!ZaReadPoint(is, first)) {
        ZtAddErrorTo(ZtGlobalErrorState, "Unable to read first bone coordinate.");
        return false;
    }
    if (!ZaReadPoint(is, second)) {
        ZtAddErrorTo(ZtGlobalErrorState, "Unable to read second bone coordinate.");
        return false;
    }
    return true;
}

bool ZaBone::writeV1(std::ostream& os) const {
    os << "B  " << bodyId;
    // Checked after each part, because a failed stream stays failed and a single check at the end
    // could not tell which part was lost.
    if (!os) {
        ZtAddErrorTo(ZtGlobalErrorState, "Unable to write body id.");
        return false;
    }
    os << "  " << materialId << "\n";
    if (!os) {
        ZtAddErrorTo(ZtGlobalErrorState, "Unable to write material id.");
        return false;
    }
    os << ZaV1Float{first.x} << "  " << ZaV1Float{first.y} << "  " << ZaV1Float{first.z} << "  ";
    if (!os) {
        ZtAddErrorTo(ZtGlobalErrorState, "Unable to write first bone coordinate.");
        return false;
    }
    os << ZaV1Float{second.x} << "  " << ZaV1Float{second.y} << "  " << ZaV1Float{second.z} << "\n";
    if (!os) {
        ZtAddErrorTo(ZtGlobalErrorState, "Unable to write second bone coordinate.");
        return false;
    }
    return true;
}

void ZaBonePrismPoints(ZtArray<ZtPoint>& points, const ZtPoint& a, const ZtPoint& b, int sides,
                       float radius) {
    if (sides <= 0) {
        points.freeStorage();
        return;
    }
    points.setSize(2 * sides);
    ZtPoint start = a, end = b, u, v;
    const ZtPoint d = b - a;
    // Too short a segment gives no usable direction, and the scaling below would divide by a
    // length near zero. With a = b = (0,0,0) and radius 2 the rings lie at z = -3 and z = 3.
    if (d.length() < 1e-5f) {
        u = ZtPoint(1.5f * radius, 0, 0);
        v = ZtPoint(0, 1.5f * radius, 0);
        start.z -= 1.5f * radius;
        end.z += 1.5f * radius;
    } else {
        ZtPerpendicular(u, d);
        // The cross product's length grows with the segment's, so both axes are scaled to the
        // radius afterwards.
        v = d.cross(u);
        u = u * (radius / u.length());
        v = v * (radius / v.length());
    }
    const float fullTurn = 6.2831855f;
    for (int i = 0; i < sides; ++i) {
        // With 4 sides the corners fall at 45, 135, 225 and 315 degrees.
        const float theta = (static_cast<float>(i) + 0.5f) * fullTurn / static_cast<float>(sides);
        const ZtPoint around = u * std::cos(theta) + v * std::sin(theta);
        points.items[i] = start + around;
        points.items[sides + i] = end + around;
    }
}

void ZaBoneBounds(const ZaBone& bone, float* xmin, float* xmax, float* ymin, float* ymax,
                  float* zmin, float* zmax, float radius, int sides) {
    ZtDArray<ZtPoint> points;
    ZaBonePrismPoints(points, bone.first, bone.second, sides, radius);
    ZtBoundingBox(*xmin, *xmax, *ymin, *ymax, *zmin, *zmax, points);
}
