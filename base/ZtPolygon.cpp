/*
 * Computes normals, containment, nearest points, ray hits and triangulations straight from corner
 * arrays, keeping no state between calls. Newell sums give the polygon normals, and the
 * triangulation sums again over the corners it has left when its reference direction goes stale.
 * The nearest-point search chains the smaller functions: area test, normal, drop onto the plane,
 * 2D containment, then the edges as segments. Barycentric weights come from a 2D determinant, or
 * from the nearest edge when that determinant is too small.
 */
#include "base/ZtPolygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

float distanceSquared(const ZtPoint& a, const ZtPoint& b) {
    const ZtPoint d = a - b;
    return d.dot(d);
}

// The sums of Newell's method over corners ring[0..n-1] of points.
ZtPoint newellSum(const ZtPoint* points, const int* ring, int n) {
    ZtPoint sum;
    for (int i = 0; i < n; ++i) {
        // A null ring means the points in their own order; the % n joins the last corner to the
        // first.
        const ZtPoint& a = points[ring ? ring[i] : i];
        const ZtPoint& b = points[ring ? ring[(i + 1) % n] : (i + 1) % n];
        // Each component becomes twice the signed area of the outline seen along that axis: the
        // unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) gives (0, 0, 2).
        sum.x += (a.y - b.y) * (a.z + b.z);
        sum.y += (a.z - b.z) * (a.x + b.x);
        sum.z += (a.x - b.x) * (a.y + b.y);
    }
    return sum;
}

float normalise(ZtPoint& v) {
    const float len = v.length();
    // A zero vector stays as it is instead of being divided by 0; a NaN length passes the test and
    // spreads to all components.
    if (len != 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
    return len;
}

void setTriangle(ZtArray<int>& t, int a, int b, int c) {
    t.setSize(3);
    t.items[0] = a;
    t.items[1] = b;
    t.items[2] = c;
}

}  // namespace

float ZtPolygonNormal(ZtPoint& out, const ZtArray<ZtPoint>& polygon) {
    ZtPoint n = newellSum(polygon.items, nullptr, polygon.count);
    const float len = normalise(n);
    out = n;
    return len;
}

bool ZtPointInPolygon2D(const ZtArray<ZtPoint2D>& polygon, float x, float y) {
    bool inside = false;
    const int n = polygon.count;
    for (int i = 0, prev = n - 1; i < n; prev = i++) {
        const ZtPoint2D& c = polygon.items[i];
        const ZtPoint2D& p = polygon.items[prev];
        // A level edge never passes, so the division below has no 0 divisor. A corner exactly at y
        // counts as below, so an outline crossing y there is counted once, not twice.
        if ((c.y > y) != (p.y > y)) {
            // Only crossings to the right of x toggle the result. For the square from 0 to 1 at y
            // = 0.5, x = 0 passes the right edge alone and is inside; x = 1 passes neither and is
            // outside.
            const float xAtY = p.x + (c.x - p.x) * (y - p.y) / (c.y - p.y);
            if (x < xAtY) inside = !inside;
        }
    }
    return inside;
}

void ZtBoxCorners(ZtArray<ZtPoint>& out, float x0, float y0, float z0, float x1, float y1,
                  float z1) {
    if (out.count < 8) out.resize(8);
    // Bits 0, 1 and 2 of i choose the x, y and z side: i = 5 (binary 101) gives (x1, y0, z1).
    for (int i = 0; i < 8; ++i)
        out.items[i] = ZtPoint(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0);
}

void ZtBoundingBox(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax,
                   const ZtArray<ZtPoint>& points) {
    xmin = ymin = zmin = FLT_MAX;
    xmax = ymax = zmax = -FLT_MAX;
    if (points.count == 0) return;
    const ZtPoint& first = points.items[0];
    xmin = xmax = first.x;
    ymin = ymax = first.y;
    zmin = zmax = first.z;
    for (int i = 1; i < points.count; ++i) {
        const ZtPoint& p = points.items[i];
        if (p.x < xmin) xmin = p.x;
        if (p.x > xmax) xmax = p.x;
        if (p.y < ymin) ymin = p.y;
        if (p.y > ymax) ymax = p.y;
        if (p.z < zmin) zmin = p.z;
        if (p.z > zmax) zmax = p.z;
    }
}

bool ZtTriangleHasArea(const ZtPoint p[3]) {
    return (p[1] - p[0]).cross(p[2] - p[0]).length() > 0.0f;
}

void ZtClosestPointOnSegment(ZtPoint& out, const ZtPoint& a, const ZtPoint& b, const ZtPoint& q) {
    const ZtPoint ab = b - a;
    const float len2 = ab.dot(ab);
    // s is where q falls along a-b, 0 at a and 1 at b: for a = (0,0,0), b = (4,0,0), q = (1,3,0)
    // it is 4 / 16 = 0.25, and out becomes (1,0,0).
    const float s = len2 == 0.0f ? 0.0f : (q - a).dot(ab) / len2;
    if (len2 == 0.0f || s < 0.0f)
        out = a;
    else if (s > 1.0f)
        out = b;
    else
        out = a + ab * s;
}

void ZtClosestPointOnSegment2D(ZtPoint2D& out, const ZtPoint2D& a, const ZtPoint2D& b,
                               const ZtPoint2D& q) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    const float s = len2 == 0.0f ? 0.0f : ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2;
    if (len2 == 0.0f || s < 0.0f)
        out = a;
    else if (s > 1.0f)
        out = b;
    else
        out = ZtPoint2D(a.x + dx * s, a.y + dy * s);
}

namespace {

// The weights of the point nearest p on the nearest edge of a triangle
// without area: two weights on that edge, the third 0; a corner's alone
// when the edge has no length. (1, 0, 0) when nothing compares (a NaN).
ZtPoint nearestEdgeWeights(const ZtPoint& p, const ZtPoint* const corners[3]) {
    ZtPoint weights(1, 0, 0);
    float best = FLT_MAX;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const ZtPoint& a = *corners[i];
        const ZtPoint ab = *corners[j] - a;
        const float length2 = ab.dot(ab);
        float s = length2 > 0.0f ? (p - a).dot(ab) / length2 : 0.0f;
        s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
        const float d = distanceSquared(p, a + ab * s);
        // The strict test keeps the earlier edge on a tie and never accepts a NaN. With corners at
        // x = 0, 2 and 4 and p = (1,1,0), edge 0 gives 1 and the weights (0.5, 0.5, 0); edge 2
        // also gives 1 and changes nothing.
        if (d < best) {
            best = d;
            weights = ZtPoint();
            weights[i] = 1.0f - s;
            weights[j] = s;
        }
    }
    return weights;
}

}  // namespace

void ZtBarycentric(ZtPoint& out, const ZtPoint& p, const ZtPoint& c0, const ZtPoint& c1,
                   const ZtPoint& c2) {
    const ZtPoint* const corners[3] = {&c0, &c1, &c2};
    ZtPoint n;
    ZtTriangleNormal(n, c0, c1, c2);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Coordinates (u, v) of the plane that drops the normal's largest axis.
    int u, v;
    // Dropping the largest axis keeps the most of the triangle's area in the projection, which
    // keeps d below as far from 0 as possible.
    if (az > ax && az > ay) {
        u = 0;
        v = 1;
    } else if (ay > ax) {
        u = 2;
        v = 0;
    } else {
        u = 1;
        v = 2;
    }
    const float d = (c1[u] - c2[u]) * (c2[v] - c0[v]) - (c1[v] - c2[v]) * (c2[u] - c0[u]);
    // Collinear or coincident corners leave d at (or, after rounding, near)
    // 0, and dividing by it gives weights without meaning or not finite.
    const float longest2 =
        std::max({distanceSquared(c0, c1), distanceSquared(c1, c2), distanceSquared(c2, c0)});
    // The threshold grows with the squared edge length, so it means the same at every scale. The
    // negated > also catches a NaN and corners that all coincide (0 > 0).
    if (!(std::fabs(d) > FLT_EPSILON * longest2)) {
        out = nearestEdgeWeights(p, corners);
        return;
    }
    // Cramer's rule relative to c2. With projected corners (0,0), (1,0), (0,1), d is 1 and p =
    // (0.25, 0.25) gives 0.5, 0.25 and a rest of 0.25. Points outside get a negative weight here,
    // whereas the fallback stays within 0 to 1.
    const float w0 = ((c1[v] - c2[v]) * (p[u] - c2[u]) - (c1[u] - c2[u]) * (p[v] - c2[v])) / d;
    const float w1 = ((c2[v] - c0[v]) * (p[u] - c2[u]) - (p[v] - c2[v]) * (c2[u] - c0[u])) / d;
    out = ZtPoint(w0, w1, 1.0f - (w0 + w1));
    if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z))
        out = nearestEdgeWeights(p, corners);
}

bool ZtRayPlaneIntersection(float& t, const ZtPoint& origin, const ZtPoint& direction,
                            const ZtPoint& planePoint, const ZtPoint& normal) {
    const float nd = normal.dot(direction);
    // t is left untouched on a false result. Neither vector needs unit length: t counts lengths of
    // direction, and the normal's length cancels in the quotient.
    if (nd == 0.0f) return false;
    t = (planePoint.dot(normal) - origin.dot(normal)) / nd;
    return true;
}

bool ZtRayCylinderIntersection(float& t, const ZtPoint& origin, const ZtPoint& direction,
                               const ZtPoint& a, const ZtPoint& b, float radius) {
    // A frame along the axis: u the axis, v and w across it.
    const float length = (b - a).length();
    const ZtPoint u = (b - a) * (1.0f / length);
    ZtPoint v;
    ZtPerpendicular(v, u);
    normalise(v);
    const ZtPoint w = u.cross(v);

    const ZtPoint rel = origin - a;
    const float ou = rel.dot(u), ov = rel.dot(v), ow = rel.dot(w);
    const float du = direction.dot(u), dv = direction.dot(v), dw = direction.dot(w);

    // The crossings with the infinite cylinder, in the plane across the axis.
    const double qa = double(dv) * dv + double(dw) * dw;
    const double qb = 2.0 * (double(ov) * dv + double(ow) * dw);
    const double qc = double(ov) * ov + double(ow) * ow - double(radius) * radius;
    // A ray along the axis has qa = 0 and qb = 0, hence disc = 0, and is refused below; past that
    // test the divisions by qa are by a positive number.
    const float disc = static_cast<float>(qb * qb - 4.0 * qa * qc);
    // Also refuses a NaN (a degenerate axis).
    if (!(disc > 0.0f)) return false;
    const double root = std::sqrt(double(disc));
    double hit = (-qb - root) / (2.0 * qa);
    // When the nearer crossing lies behind, the origin may be inside, so the farther one is tried.
    // With radius 1 and a unit direction square to the axis, starting on the axis gives -1 and
    // then 1.
    if (!(hit > 0.0)) hit = (root - qb) / (2.0 * qa);
    if (!(hit > 0.0)) return false;

    const float along = static_cast<float>(ou + hit * du);
    if (!(along > 0.0f && along < length)) return false;
    t = static_cast<float>(hit);
    return true;
}

void ZtClosestPointOnPolygon(ZtPoint& out, const ZtArray<ZtPoint>& polygon, const ZtPoint& q,
                             float* signedDistance, int* triangle) {
    ZtPoint best;
    float bestDistance2 = FLT_MAX;
    float bestSigned = 0.0f;
    int bestK = -1;

    ZtArray<ZtPoint> tri;
    tri.setSize(3);
    ZtArray<ZtPoint2D> flat;
    flat.setSize(3);
    for (int k = 1; k + 1 < polygon.count; ++k) {
        tri.items[0] = polygon.items[0];
        tri.items[1] = polygon.items[k];
        tri.items[2] = polygon.items[k + 1];
        if (!ZtTriangleHasArea(tri.items)) continue;

        ZtPoint n;
        ZtPolygonNormal(n, tri);
        const float height = (q - tri.items[0]).dot(n);
        const ZtPoint foot = q - n * height;

        // The triangle and the foot point in the coordinate plane that drops
        // the normal's largest axis.
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        const int u = (ax > ay && ax > az) ? 1 : 0;
        const int v = (ax > ay && ax > az) ? 2 : (ay > az ? 2 : 1);
        for (int i = 0; i < 3; ++i) flat.items[i] = ZtPoint2D(tri.items[i][u], tri.items[i][v]);

        ZtPoint candidate;
        if (ZtPointInPolygon2D(flat, foot[u], foot[v])) {
            candidate = foot;
        } else {
            // The foot lies outside, or on an edge the 2D test leaves out; the edge search handles
            // both. It starts from a corner, so candidate is a point of the triangle whatever the
            // comparisons yield.
            candidate = tri.items[2];
            float candidate2 = distanceSquared(candidate, q);
            for (int e = 0; e < 3; ++e) {
                ZtPoint onEdge;
                ZtClosestPointOnSegment(onEdge, tri.items[(e + 2) % 3], tri.items[e], q);
                const float d2 = distanceSquared(onEdge, q);
                if (d2 < candidate2) {
                    candidate = onEdge;
                    candidate2 = d2;
                }
            }
        }
        const float d2 = distanceSquared(candidate, q);
        if (d2 < bestDistance2) {
            bestDistance2 = d2;
            best = candidate;
            // This is the height over the triangle's plane, not the distance to the nearest point:
            // for (0,0,0), (4,0,0), (0,4,0) and q = (-3,0,4) the nearest point is 5 away but the
            // value is 4.
            bestSigned = n.dot(q - candidate);
            bestK = k;
        }
    }

    out = best;
    if (signedDistance) *signedDistance = bestSigned;
    if (triangle) {
        triangle[0] = 0;
        triangle[1] = bestK < 0 ? -2 : bestK;
        triangle[2] = bestK < 0 ? -1 : bestK + 1;
    }
}

void ZtTriangulatePolygon(const ZtArray<ZtPoint>& polygon, ZtArray<ZtArray<int>>& triangles) {
    const int n = polygon.count;
    triangles.setSize(0);
    if (n < 3) return;
    triangles.resize(n - 2);
    const ZtPoint* pts = polygon.items;

    // The remaining corners as a ring of successors.
    ZtArray<int> next;
    next.setSize(n);
    for (int i = 0; i < n; ++i) next.items[i] = (i + 1) % n;
    int start = 0;
    int remaining = n;
    int written = 0;

    ZtPoint reference;
    ZtPolygonNormal(reference, polygon);
    // Allows one refresh of the reference between cuts; without the flag, a ring with no convex
    // corner would recompute the same normal for ever.
    bool normalIsFresh = true;
    ZtArray<int> ring;

    while (remaining > 2) {
        // The convex corner d between b and e with the shortest cut b-e.
        int bestB = -1;
        float bestCut = 0.0f;
        for (int i = 0, b = start; i < remaining; ++i, b = next.items[b]) {
            const int d = next.items[b], e = next.items[d];
            ZtPoint tn;
            ZtTriangleNormal(tn, pts[b], pts[d], pts[e]);
            // The corner must turn the same way as the reference; a zero or NaN normal drops out
            // too.
            if (!(tn.dot(reference) > 0.0f)) continue;
            const float cut = distanceSquared(pts[b], pts[e]);
            // Ties go to the first corner from start. The unit square first cuts off (0,1,2) at
            // squared length 2, then (0,2,3) at squared length 1.
            if (bestB < 0 || cut < bestCut) {
                bestB = b;
                bestCut = cut;
            }
        }

        if (bestB >= 0) {
            const int d = next.items[bestB], e = next.items[d];
            setTriangle(triangles.items[written++], bestB, d, e);
            next.items[bestB] = e;
            // start has to stay in the ring, since every walk begins there.
            if (d == start) start = e;
            --remaining;
            normalIsFresh = false;
            continue;
        }

        if (!normalIsFresh) {
            // Perhaps the corners cut off so far turned the rest: take the
            // normal of what remains and try again.
            ring.setSize(remaining);
            for (int i = 0, c = start; i < remaining; ++i, c = next.items[c]) ring.items[i] = c;
            ZtPoint sum = newellSum(pts, ring.items, remaining);
            normalise(sum);
            reference = sum;
            normalIsFresh = true;
            continue;
        }

        // Not even the fresh normal finds a convex corner: the remaining
        // corners are collinear, repeated or not finite. Close them with a
        // fan from the start.
        for (int b = next.items[start]; next.items[b] != start; b = next.items[b])
            setTriangle(triangles.items[written++], start, b, next.items[b]);
        // The fan writes remaining - 2 triangles, two for a ring of four. Each cut wrote one
        // triangle and removed one corner, so written ends at n - 2 either way.
        break;
    }
}
