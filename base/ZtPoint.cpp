/*
 * Carries out the arithmetic of the 3-D point and the geometry helpers around it, from products
 * and transforms to bounds, smoothing, line fitting and flat intersection tests. The helpers share
 * no state. They collect results in locals before writing them, so an output may also be one of
 * the inputs. The larger tests build on the smaller: triangle normals use the cross product, and
 * the segment-rectangle test uses the point and segment tests.
 */
#include "base/ZtPoint.h"

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtMatrix3.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

// Single-precision difference widened to double and compared with the
// double 0.0001; a NaN difference fails.
bool withinTolerance(float a, float b) {
    return double(std::fabs(a - b)) <= 0.0001;
}

}  // namespace

float ZtPoint::length() const {
    // The squares are formed in float, so components beyond about 1.8e19 can overflow to an
    // infinite length.
    return std::sqrt(x * x + y * y + z * z);
}

ZtPoint ZtPoint::cross(const ZtPoint& b) const {
    ZtPoint r;
    ZtCrossProduct(r, *this, b);
    return r;
}

bool ZtPoint::isNear(const ZtPoint& b) const {
    // A point with an infinite coordinate is not near even itself, since the difference of equal
    // infinities is NaN.
    return withinTolerance(x, b.x) && withinTolerance(y, b.y) && withinTolerance(z, b.z);
}

ZtPoint& ZtPoint::operator*=(const ZtMatrix3& m) {
    // The point is both source and destination, so vectorTimes has to read all of it before
    // writing.
    ZtMatrix3::vectorTimes(*this, *this, m);
    return *this;
}

void ZtPoint::transformTransposed(const ZtMatrix3& m) {
    ZtMatrix3::multiplyVector(*this, m, *this);
}

ZtPoint& ZtPoint::operator*=(const ZtCoordSystem& m) {
    ZtCoordSystem::transformPoint(*this, *this, m);
    return *this;
}

void ZtPoint::transformTransposed(const ZtCoordSystem& m) {
    ZtCoordSystem::transformPointTransposed(*this, m, *this);
}

std::ostream& operator<<(std::ostream& os, const ZtPoint& p) {
    return os << "[ " << p.x << "  " << p.y << "  " << p.z << " ]";
}

void ZtCrossProduct(ZtPoint& out, const ZtPoint& a, const ZtPoint& b) {
    const float rx = a.y * b.z - a.z * b.y;
    const float ry = a.z * b.x - a.x * b.z;
    const float rz = a.x * b.y - a.y * b.x;
    out.x = rx;
    out.y = ry;
    out.z = rz;
}

void ZtTriangleNormal(ZtPoint& out, const ZtPoint& a, const ZtPoint& b, const ZtPoint& c) {
    ZtPoint n;
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0) this is (-1,1,0) x (-1,0,0) = (0,0,1).
    ZtCrossProduct(n, c - b, a - b);
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0.0f) {
        n.x /= len;
        n.y /= len;
        n.z /= len;
    }
    out = n;
}

void ZtPerpendicular(ZtPoint& out, const ZtPoint& v) {
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    ZtPoint e;
    // The axis chosen is never the one along which v is largest, so e cannot be parallel to a
    // non-zero v. For v = (0,0,5), e is the y axis and the result (-5,0,0).
    if (ax >= ay && ax >= az)
        e.z = 1.0f;
    else if (az > ay)
        e.y = 1.0f;
    else
        e.x = 1.0f;
    ZtCrossProduct(out, v, e);
}

void ZtPointsBoundingBox(float& minX, float& maxX, float& minY, float& maxY,
                         float& minZ, float& maxZ, const ZtArray<ZtPoint>& points) {
    const float big = 3.4028235e38f;
    float lo[3] = {big, big, big}, hi[3] = {-big, -big, -big};
    for (int i = 0; i < points.count; ++i)
        for (int k = 0; k < 3; ++k) {
            const float v = points.items[i][k];
            if (v < lo[k])
                lo[k] = v;
            // Not an else branch: the first point has to set both bounds. A NaN coordinate fails
            // both comparisons and is ignored.
            if (v > hi[k])
                hi[k] = v;
        }
    minX = lo[0];
    maxX = hi[0];
    minY = lo[1];
    maxY = hi[1];
    minZ = lo[2];
    maxZ = hi[2];
}

void ZtWeightedCentroid(ZtPoint& out, const ZtArray<ZtPoint>& points,
                        const ZtArray<float>& weights) {
    const int n = points.count < weights.count ? points.count : weights.count;
    ZtPoint sum;
    float total = 0.0f;
    for (int i = 0; i < n; ++i) {
        // Points at x = 0 and 4 with weights 1 and 3 sum to 12, and 12 / 4 gives x = 3.
        sum += points.items[i] * weights.items[i];
        total += weights.items[i];
    }
    out = ZtPoint(sum.x / total, sum.y / total, sum.z / total);
}

void ZtSmoothPolyline(ZtArray<ZtPoint>& points) {
    const int n = points.count;
    if (n < 5)
        return;
    // A separate array, because each new point needs neighbours that are still unsmoothed.
    ZtArray<ZtPoint> smoothed;
    smoothed.setSize(n);
    const ZtPoint* p = points.items;
    ZtPoint* s = smoothed.items;
    s[0] = p[0];
    s[1] = p[1];
    s[n - 2] = p[n - 2];
    s[n - 1] = p[n - 1];
    for (int i = 2; i <= n - 3; ++i)
        for (int k = 0; k < 3; ++k) {
            const float a = p[i - 1][k], b = p[i][k], c = p[i + 1][k];
            // Each bracket extends the line through two neighbours on one side to position i.
            // Evenly spaced points on a line therefore stay put, while a lone spike 0, 0, 8, 0, 0
            // drops to 2.
            const float outer = (2.0f * a - p[i - 2][k]) + (2.0f * c - p[i + 2][k]);
            s[i][k] = ((a + c) * 0.5f + (outer * 0.5f + b) * 0.5f) * 0.5f;
        }
    for (int i = 0; i < n; ++i)
        points.items[i] = s[i];
}

void ZtLineLineClosestParams(const ZtPoint& p1, const ZtPoint& dir1,
                             const ZtPoint& p2, const ZtPoint& dir2,
                             float& t1, float& t2) {
    // n is perpendicular to both lines, and dividing by its squared length lets the directions
    // have any length. Lines along x through the origin and along y through (3,2,5) give t1 = 3
    // and t2 = -2, so the closest points are (3,0,0) and (3,0,5).
    const ZtPoint n = dir1.cross(dir2);
    const ZtPoint w = p2 - p1;
    const float r = n.dot(n);
    const float a = w.dot(dir2.cross(n)) / r;
    const float b = w.dot(dir1.cross(n)) / r;
    t1 = a;
    t2 = b;
}

void ZtNearestPointToLines(ZtPoint& out, const ZtPoint* directions,
                           const ZtPoint* points, int n) {
    // Normal equations sum(I - d d^T) x = sum(I - d d^T) p, symmetric.
    float a00 = 0, a01 = 0, a02 = 0, a11 = 0, a12 = 0, a22 = 0;
    ZtPoint b;
    for (int i = 0; i < n; ++i) {
        const ZtPoint& d = directions[i];
        const ZtPoint& p = points[i];
        // I - d d^T removes the component along d, which holds only for a unit d. For lines along
        // x through the origin and along y through (0,0,2), the matrix is diag(1,1,2) and b is
        // (0,0,2), giving the midpoint (0,0,1).
        a00 += 1.0f - d.x * d.x;
        a01 += -d.x * d.y;
        a02 += -d.x * d.z;
        a11 += 1.0f - d.y * d.y;
        a12 += -d.y * d.z;
        a22 += 1.0f - d.z * d.z;
        b += p - d * d.dot(p);
    }
    // Gaussian elimination without pivoting: x with the pivot a00, then y.
    const float f1 = a01 / a00;
    const float f2 = a02 / a00;
    // Unit directions that are not all parallel make the matrix positive definite, so in exact
    // arithmetic the pivots are positive and no row exchange is needed.
    const float m11 = a11 - f1 * a01;
    const float m12 = a12 - f1 * a02;
    const float c1 = b.y - f1 * b.x;
    const float m21 = a12 - f2 * a01;
    const float m22 = a22 - f2 * a02;
    const float c2 = b.z - f2 * b.x;
    const float g = m21 / m11;
    const float m22r = m22 - g * m12;
    const float c2r = c2 - g * c1;
    // Back substitution: z comes from the last reduced row, then y, then x.
    const float rz = c2r / m22r;
    const float ry = (c1 - m12 * rz) / m11;
    const float rx = (b.x - a01 * ry - a02 * rz) / a00;
    out = ZtPoint(rx, ry, rz);
}

bool ZtRectsOverlap2D(float aMinX, float aMinY, float aMaxX, float aMaxY,
                      float bMinX, float bMinY, float bMaxX, float bMaxY) {
    // Intervals overlap when the larger minimum does not exceed the smaller maximum; 0..2 and 2..5
    // touch at 2 and count.
    return std::max(aMinX, bMinX) <= std::min(aMaxX, bMaxX) &&
           std::max(aMinY, bMinY) <= std::min(aMaxY, bMaxY);
}

bool ZtPointInRect2D(float x, float y, float minX, float minY, float maxX, float maxY) {
    return minX <= x && x <= maxX && minY <= y && y <= maxY;
}

bool ZtSegmentsIntersect2D(bool collinearCounts,
                           float ax, float ay, float bx, float by,
                           float cx, float cy, float dx, float dy) {
    // Zero for parallel segments. Otherwise u / den is the position along A-B and v / den along
    // C-D: (0,0)-(4,0) and (1,-1)-(1,1) give 2 / 8 = 0.25 and 4 / 8 = 0.5.
    const float den = (bx - ax) * (dy - cy) - (by - ay) * (dx - cx);
    const float u = (dx - cx) * (ay - cy) - (dy - cy) * (ax - cx);
    const float v = (ay - cy) * (bx - ax) - (ax - cx) * (by - ay);
    if (den != 0.0f) {
        const float ua = u / den;
        const float ub = v / den;
        return ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f;
    }
    return collinearCounts && (u == 0.0f || v == 0.0f);
}

bool ZtSegmentIntersectsRect2D(float ax, float ay, float bx, float by,
                               float x0, float y0, float x1, float y1) {
    const float minX = std::min(x0, x1), maxX = std::max(x0, x1);
    const float minY = std::min(y0, y1), maxY = std::max(y0, y1);
    // Needed for a segment lying wholly inside, which crosses no edge.
    if (ZtPointInRect2D(ax, ay, minX, minY, maxX, maxY) ||
        ZtPointInRect2D(bx, by, minX, minY, maxX, maxY))
        return true;
    const float edges[4][4] = {
        {minX, minY, maxX, minY},   // bottom
        {maxX, minY, maxX, maxY},   // right
        {maxX, maxY, minX, maxY},   // top
        {minX, maxY, minX, minY},   // left
    };
    // Collinear edges need not count: with the rectangle 0..2 both ways, (-1,0)-(3,0) runs along
    // the bottom but meets the right edge at (2,0).
    for (const auto& e : edges)
        if (ZtSegmentsIntersect2D(false, e[0], e[1], e[2], e[3], ax, ay, bx, by))
            return true;
    return false;
}
