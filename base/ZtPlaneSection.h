// Clipping of polygons and segments against planes and rectangles, and
// ZtPlaneSection, which cuts a whole set of polygons (the faces of a closed
// body, say) by one plane, keeps the part of each above it, shares every
// crossing point between the polygons that have the edge, and can close the
// cut with a cap polygon.
//
// A plane is a point P on it and a normal n (of any length); p is above it
// when (p - P) . n > 0, so a point on the plane is not above.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"

#include <map>
#include <utility>

// (p - P) . n > 0; signedValue (may be null) receives (p - P) . n.
bool ZtIsAbovePlane(const ZtPoint& planePoint, const ZtPoint& normal, const ZtPoint& p,
                    float* signedValue = nullptr);
// The point where segment a-b crosses the plane, interpolated from a. The
// ends must lie on different sides.
void ZtSegmentPlaneIntersection(ZtPoint& out, const ZtPoint& a, const ZtPoint& b,
                                const ZtPoint& planePoint, const ZtPoint& normal);
// The part of segment a-b above the plane: false when neither end is above;
// otherwise true, with an end that is not above moved to the crossing.
bool ZtClipSegmentToHalfSpace(ZtPoint& outA, ZtPoint& outB, const ZtPoint& a, const ZtPoint& b,
                              const ZtPoint& planePoint, const ZtPoint& normal);

// One side of an axis-aligned rectangle. Inside means coordinate >= value
// for a minimum side and <= value for a maximum side (the line is inside).
struct ZtRectBoundary {
    int axis;     // 0 x, 1 y
    float value;
    bool isMax;
};

// Where edge A-B (A the earlier corner in polygon order) crosses the side's
// line; the other coordinate and z are interpolated.
void ZtRectBoundaryCrossing(ZtPoint& out, const ZtRectBoundary& side, const ZtPoint& A,
                            const ZtPoint& B);
// Every corner strictly outside the side (true for no corners).
bool ZtIsWhollyOutsideBoundary(const ZtArray<ZtPoint>& polygon, const ZtRectBoundary& side);
// Sutherland-Hodgman clip of the polygon against one side; output may be
// input.
void ZtClipPolygonToBoundary(ZtArray<ZtPoint>& output, const ZtArray<ZtPoint>& input,
                             const ZtRectBoundary& side);
// The polygon clipped to xmin..xmax, ymin..ymax (z carried along). An empty
// input leaves output as it was; a polygon with nothing inside gives an
// empty output.
void ZtClipPolygonToRect(ZtArray<ZtPoint>& output, const ZtArray<ZtPoint>& input, float xmin,
                         float xmax, float ymin, float ymax);

class ZtPlaneSection {
public:
    struct Vertex {
        ZtPoint point;
        int above;  // 1 above the plane, else 0
    };
    // The part of one polygon above the plane: indices into the point table.
    struct Piece {
        void* value;
        ZtDArray<int> indices;
    };

    ZtPlaneSection(const ZtPoint& planePoint, const ZtPoint& normal);

    // The index of the point in the table; equal points share one.
    int addPoint(const ZtPoint& p);
    // The index of the crossing point of the edge between table points i and
    // j. It is computed from the lower index to the higher, so every polygon
    // that has the edge gets the very same point.
    int crossing(int i, int j);
    // Adds the part of the polygon above the plane as a piece (when it keeps
    // at least three corners) and, when the polygon crosses the plane, its
    // cut segment from the entry crossing to the exit crossing.
    void splitPolygon(const ZtArray<ZtPoint>& polygon, void* value);
    void splitPolygon(const ZtPoint* points, int count, void* value);
    // The cut segments chained into loops; the contour through the first
    // segment as point indices, or nothing when the segments do not close.
    ZtDArray<int> chainCutSegments() const;
    // The pieces as point lists with their values, and the cap (the chained
    // contour, when it has at least three points) as one more polygon with
    // capValue. Both outputs are emptied first.
    void result(ZtArray<ZtDArray<ZtPoint>>& polygons, void* capValue,
                ZtArray<void*>& values) const;

    ZtPoint planePoint;
    ZtPoint normal;
    ZtDArray<Vertex> points;  // the point table; an index is a position
    ZtDArray<Piece> pieces;

private:
    // By x, then y, then z, with exact float comparison (0 and -0 are one
    // point); NaN sorts after every number so that the order stays strict.
    struct PointOrder {
        bool operator()(const ZtPoint& a, const ZtPoint& b) const;
    };
    struct CutSegment {
        int entry;  // where the polygon comes up through the plane
        int exit;   // where it goes down again
    };
    std::map<ZtPoint, int, PointOrder> pointIndex_;
    std::map<std::pair<int, int>, int> edgeCrossing_;  // (lower, higher) -> crossing
    ZtDArray<CutSegment> cutSegments_;
};

ZT_BITWISE_MOVABLE(ZtPlaneSection::Piece);
