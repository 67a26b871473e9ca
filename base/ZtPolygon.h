// Free functions on points and polygons shared by the drawing and picking
// code: polygon normals, point-in-polygon, bounding boxes and box corners,
// closest points on segments and polygons, barycentric coordinates, ray
// intersections with planes and cylinders, and triangulation.
//
// Polygons are arrays of corners in order, the last joined to the first.
// Nothing here reports an error; degenerate input gives zero vectors,
// non-finite values or a false result as each function says, and always
// ends.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"

// The unit normal by Newell's method (a polygon counter-clockwise seen from
// +z faces +z); the zero vector when the sum has length 0 (fewer than three
// corners, collinear corners). Returns the length before normalising.
float ZtPolygonNormal(ZtPoint& out, const ZtArray<ZtPoint>& polygon);

// Crossing-number test with half-open edges: a point on a bottom or left
// edge is inside, on a top or right edge outside.
bool ZtPointInPolygon2D(const ZtArray<ZtPoint2D>& polygon, float x, float y);

// The eight corners of the box, x varying fastest, then y, then z:
// (x0,y0,z0), (x1,y0,z0), (x0,y1,z0), (x1,y1,z0), (x0,y0,z1), ... An array
// holding fewer than eight points is grown to eight.
void ZtBoxCorners(ZtArray<ZtPoint>& out, float x0, float y0, float z0, float x1, float y1,
                  float z1);

// The extremes of the coordinates. With no points the minima are FLT_MAX
// and the maxima -FLT_MAX.
void ZtBoundingBox(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax,
                   const ZtArray<ZtPoint>& points);

// |(p1 - p0) x (p2 - p0)| > 0.
bool ZtTriangleHasArea(const ZtPoint p[3]);

// The point of segment a-b nearest to q (a for a zero-length segment).
void ZtClosestPointOnSegment(ZtPoint& out, const ZtPoint& a, const ZtPoint& b, const ZtPoint& q);
void ZtClosestPointOnSegment2D(ZtPoint2D& out, const ZtPoint2D& a, const ZtPoint2D& b,
                               const ZtPoint2D& q);

// The weights (w0, w1, w2) of c0, c1, c2 that give p, solved in the
// coordinate plane most nearly parallel to the triangle (the dropped
// coordinate of p plays no part). A triangle without area (collinear or
// coincident corners) gives the weights of the point nearest p on its
// nearest edge, or of a corner: the weights are always finite for finite
// points.
void ZtBarycentric(ZtPoint& out, const ZtPoint& p, const ZtPoint& c0, const ZtPoint& c1,
                   const ZtPoint& c2);

// The ray origin + t * direction meets the plane through planePoint with
// the normal: false when the ray is parallel to it; t may be negative.
bool ZtRayPlaneIntersection(float& t, const ZtPoint& origin, const ZtPoint& direction,
                            const ZtPoint& planePoint, const ZtPoint& normal);

// The first t > 0 at which the ray meets the side of the cylinder of the
// given radius around the axis a-b, the hit lying strictly between the two
// ends (no end caps; when the nearer crossing misses the length, the
// farther one is not tried).
bool ZtRayCylinderIntersection(float& t, const ZtPoint& origin, const ZtPoint& direction,
                               const ZtPoint& a, const ZtPoint& b, float radius);

// The point of the polygon nearest to q, the polygon taken as the fan of
// triangles (0, k, k + 1). signedDistance (may be null) receives the
// distance along the winning triangle's normal, triangle (may be null) its
// three corner indices. Without any triangle that has area the point is
// (0, 0, 0), the distance 0 and the triangle (0, -2, -1).
void ZtClosestPointOnPolygon(ZtPoint& out, const ZtArray<ZtPoint>& polygon, const ZtPoint& q,
                             float* signedDistance, int* triangle);

// Splits the polygon into n - 2 triangles of corner indices by cutting off,
// each time, the convex corner with the shortest cut. Corners that admit no
// convex cut (collinear or repeated points) are closed with a fan, so the
// output always holds n - 2 triangles; fewer than three corners give none.
void ZtTriangulatePolygon(const ZtArray<ZtPoint>& polygon, ZtArray<ZtArray<int>>& triangles);
