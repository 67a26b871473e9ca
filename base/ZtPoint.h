// The 3-D point and vector of the whole program (positions, normals,
// translations, rotation vectors, angle triples) and the 2-D point of the
// picking geometry, with the small vector helpers built on them.
// Transforming a point by a matrix lives with the matrix types.
#pragma once

#include <iosfwd>

class ZtMatrix3;
class ZtCoordSystem;
template <class T> class ZtArray;

// Three single-precision floats and nothing else: arrays of points are
// packed 12 bytes apart and move bitwise.
class ZtPoint {
public:
    float x, y, z;

    constexpr ZtPoint() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr ZtPoint(float px, float py, float pz) : x(px), y(py), z(pz) {}

    // Component i: 0 x, 1 y, 2 z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float dot(const ZtPoint& b) const { return x * b.x + y * b.y + z * b.z; }
    float length() const;
    ZtPoint cross(const ZtPoint& b) const;
    // Every coordinate within 0.0001 of b's.
    bool isNear(const ZtPoint& b) const;

    ZtPoint operator+(const ZtPoint& b) const { return ZtPoint(x + b.x, y + b.y, z + b.z); }
    ZtPoint operator-(const ZtPoint& b) const { return ZtPoint(x - b.x, y - b.y, z - b.z); }
    ZtPoint operator-() const { return ZtPoint(-x, -y, -z); }
    ZtPoint operator*(float s) const { return ZtPoint(x * s, y * s, z * s); }
    ZtPoint& operator+=(const ZtPoint& b) { x += b.x; y += b.y; z += b.z; return *this; }
    ZtPoint& operator-=(const ZtPoint& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    ZtPoint& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const ZtPoint& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const ZtPoint& b) const { return !(*this == b); }

    // p = p x M, the point taken as a row vector.
    ZtPoint& operator*=(const ZtMatrix3& m);
    // p = M x p, the point taken as a column vector.
    void transformTransposed(const ZtMatrix3& m);
    // p = the point transformed by the coordinate system (with the w divide).
    ZtPoint& operator*=(const ZtCoordSystem& m);
    // p = the point times the coordinate system as a row vector (w divide).
    void transformTransposed(const ZtCoordSystem& m);
};

// Prints "[ x  y  z ]" in the stream's current number format.
std::ostream& operator<<(std::ostream& os, const ZtPoint& p);

// Two single-precision floats (8 bytes in arrays).
class ZtPoint2D {
public:
    float x, y;

    constexpr ZtPoint2D() : x(0.0f), y(0.0f) {}
    constexpr ZtPoint2D(float px, float py) : x(px), y(py) {}
};

// ---------------------------------------------------------------------------
// Vector helpers

// out = a x b. All inputs are read before out is written.
void ZtCrossProduct(ZtPoint& out, const ZtPoint& a, const ZtPoint& b);
// out = unit normal of the triangle a, b, c ((c - b) x (a - b)); a
// counter-clockwise triangle seen from the front faces the viewer. A
// degenerate triangle gives (0, 0, 0).
void ZtTriangleNormal(ZtPoint& out, const ZtPoint& a, const ZtPoint& b, const ZtPoint& c);
// out = some vector perpendicular to v (not normalised; 0 for v = 0).
void ZtPerpendicular(ZtPoint& out, const ZtPoint& v);

// ---------------------------------------------------------------------------
// Arrays of points

// The bounds of the points. With no points the minima stay at the largest
// float (3.4028235e38) and the maxima at its negative.
void ZtPointsBoundingBox(float& minX, float& maxX, float& minY, float& maxY,
                         float& minZ, float& maxZ, const ZtArray<ZtPoint>& points);
// out = sum of weights[i] points[i] / sum of weights[i], over the points
// that have a weight. Weights summing to 0 give non-finite coordinates.
void ZtWeightedCentroid(ZtPoint& out, const ZtArray<ZtPoint>& points,
                        const ZtArray<float>& weights);
// Smooths a polyline in place: each point from the third to the third last
// becomes (-p[i-2] + 4p[i-1] + 2p[i] + 4p[i+1] - p[i+2]) / 8 of the old
// points; the two points at each end stay. Fewer than five points change
// nothing.
void ZtSmoothPolyline(ZtArray<ZtPoint>& points);

// The parameters t1, t2 of the closest points p1 + t1*dir1 and p2 + t2*dir2
// of two lines. Parallel lines give non-finite parameters.
void ZtLineLineClosestParams(const ZtPoint& p1, const ZtPoint& dir1,
                             const ZtPoint& p2, const ZtPoint& dir2,
                             float& t1, float& t2);
// The least-squares point nearest to n lines, line i passing through
// points[i] with the unit direction directions[i]. Fewer than two lines or
// all lines parallel give non-finite coordinates.
void ZtNearestPointToLines(ZtPoint& out, const ZtPoint* directions,
                           const ZtPoint* points, int n);

// ---------------------------------------------------------------------------
// Two-dimensional tests. Rectangles are axis-aligned and closed.

bool ZtRectsOverlap2D(float aMinX, float aMinY, float aMaxX, float aMaxY,
                      float bMinX, float bMinY, float bMaxX, float bMaxY);
bool ZtPointInRect2D(float x, float y, float minX, float minY, float maxX, float maxY);
// Segments A-B and C-D; shared end points count as meeting. Parallel
// segments meet only when collinearCounts is set and they lie on one line
// (whether they overlap on it is not tested).
bool ZtSegmentsIntersect2D(bool collinearCounts,
                           float ax, float ay, float bx, float by,
                           float cx, float cy, float dx, float dy);
// Segment A-B against the rectangle with the corners (x0, y0) and (x1, y1),
// given in any order.
bool ZtSegmentIntersectsRect2D(float ax, float ay, float bx, float by,
                               float x0, float y0, float x1, float y1);
