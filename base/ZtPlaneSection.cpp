/*
 * Cuts segments and polygons by a plane or by the sides of a rectangle, and gathers the parts of
 * many polygons above one plane. Each splitPolygon call turns corners into indices of a shared
 * point table, so that equal corners and the crossings of a common edge are one entry. It stores
 * the part above as a piece and the cut as a directed segment. chainCutSegments joins segments by
 * comparing point indices, not coordinates, and so depends on that sharing. result then turns
 * indices back into points.
 */
#include "base/ZtPlaneSection.h"

#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------
// Planes and segments

bool ZtIsAbovePlane(const ZtPoint& planePoint, const ZtPoint& normal, const ZtPoint& p,
                    float* signedValue) {
    // A normal that is not of unit length scales this value, so it is a distance only for a unit
    // normal; the sign is unaffected.
    const float d = (p - planePoint).dot(normal);
    if (signedValue) *signedValue = d;
    return d > 0.0f;
}

void ZtSegmentPlaneIntersection(ZtPoint& out, const ZtPoint& a, const ZtPoint& b,
                                const ZtPoint& planePoint, const ZtPoint& normal) {
    const ZtPoint ab = b - a;
    // The length of the normal cancels in the quotient. With a.z = 1, b.z = -3 and the plane z =
    // 0, t is -1 / -4 = 0.25 and z becomes 1 - 4 * 0.25 = 0. A segment parallel to the plane would
    // divide by zero.
    const float t = (planePoint - a).dot(normal) / ab.dot(normal);
    out = ZtPoint(a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t);
}

bool ZtClipSegmentToHalfSpace(ZtPoint& outA, ZtPoint& outB, const ZtPoint& a, const ZtPoint& b,
                              const ZtPoint& planePoint, const ZtPoint& normal) {
    // Copies, because outA and outB may be the very objects a and b refer to.
    const ZtPoint pa = a, pb = b;
    outA = pa;
    outB = pb;
    const bool aAbove = ZtIsAbovePlane(planePoint, normal, pa);
    const bool bAbove = ZtIsAbovePlane(planePoint, normal, pb);
    if (!aAbove && !bAbove) return false;
    if (aAbove && bAbove) return true;
    // Exactly one end is above here, so the ends lie on different sides as the intersection
    // requires.
    ZtSegmentPlaneIntersection(aAbove ? outB : outA, pa, pb, planePoint, normal);
    return true;
}

// ---------------------------------------------------------------------------
// Rectangles

namespace {

bool insideBoundary(const ZtPoint& p, const ZtRectBoundary& side) {
    const float c = p[side.axis];
    return side.isMax ? c <= side.value : c >= side.value;
}

}  // namespace

void ZtRectBoundaryCrossing(ZtPoint& out, const ZtRectBoundary& side, const ZtPoint& A,
                            const ZtPoint& B) {
    const int axis = side.axis, other = 1 - side.axis;
    // The clipper calls this only when one end is inside and the other is not, so the divisor is
    // not zero.
    const float t = (side.value - A[axis]) / (B[axis] - A[axis]);
    ZtPoint r;
    // Set directly, not interpolated: rounding could otherwise leave the new corner just outside
    // the line it was clipped to.
    r[axis] = side.value;
    r[other] = A[other] + (B[other] - A[other]) * t;
    r.z = A.z + (B.z - A.z) * t;
    out = r;
}

bool ZtIsWhollyOutsideBoundary(const ZtArray<ZtPoint>& polygon, const ZtRectBoundary& side) {
    for (int i = 0; i < polygon.count; ++i) {
        const float c = polygon.items[i][side.axis];
        const bool outside = side.isMax ? c > side.value : c < side.value;
        if (!outside) return false;
    }
    return true;
}

void ZtClipPolygonToBoundary(ZtArray<ZtPoint>& output, const ZtArray<ZtPoint>& input,
                             const ZtRectBoundary& side) {
    const int n = input.count;
    ZtArray<ZtPoint> clipped;
    // An edge yields at most its crossing and its end, so 2n slots suffice. The separate array
    // keeps input readable when output is the same object.
    clipped.setSize(2 * n);
    int produced = 0;
    // Walking the edges (previous, current) from (last, 0) on: an edge that
    // leaves the inside gives its crossing, one that enters gives its
    // crossing and then its inside end.
    for (int i = 0, prev = n - 1; i < n; prev = i++) {
        const ZtPoint& a = input.items[prev];
        const ZtPoint& b = input.items[i];
        const bool aIn = insideBoundary(a, side), bIn = insideBoundary(b, side);
        if (aIn != bIn) ZtRectBoundaryCrossing(clipped.items[produced++], side, a, b);
        if (bIn) clipped.items[produced++] = b;
    }
    clipped.setSize(produced);
    output = clipped;
}

void ZtClipPolygonToRect(ZtArray<ZtPoint>& output, const ZtArray<ZtPoint>& input, float xmin,
                         float xmax, float ymin, float ymax) {
    if (input.count == 0) return;
    const ZtRectBoundary sides[4] = {
        {0, xmin, false}, {0, xmax, true}, {1, ymin, false}, {1, ymax, true}};
    // All four sides are tested before any clipping, which settles the polygons lying entirely
    // beyond one side.
    for (const ZtRectBoundary& side : sides) {
        if (ZtIsWhollyOutsideBoundary(input, side)) {
            output.setSize(0);
            return;
        }
    }
    ZtArray<ZtPoint> work = input;
    for (const ZtRectBoundary& side : sides) {
        ZtClipPolygonToBoundary(work, work, side);
        // A polygon can miss the rectangle without lying beyond one side: (3,0), (0,3), (3,3)
        // against 0..1 both ways passes the test above, and becomes empty only at the last side.
        if (work.count == 0) break;
    }
    output = work;
}

// ---------------------------------------------------------------------------
// ZtPlaneSection

bool ZtPlaneSection::PointOrder::operator()(const ZtPoint& a, const ZtPoint& b) const {
    for (int i = 0; i < 3; ++i) {
        const float x = a[i], y = b[i];
        const bool xNaN = std::isnan(x), yNaN = std::isnan(y);
        if (xNaN || yNaN) {
            if (xNaN != yNaN) return yNaN;
            // Two NaNs tie, so the next coordinate decides and a point holding NaN can still be
            // found again in the map.
            continue;
        }
        if (x < y) return true;
        if (y < x) return false;
    }
    return false;
}

ZtPlaneSection::ZtPlaneSection(const ZtPoint& point, const ZtPoint& n)
    : planePoint(point), normal(n) {}

int ZtPlaneSection::addPoint(const ZtPoint& p) {
    auto found = pointIndex_.find(p);
    if (found != pointIndex_.end()) return found->second;
    const int index = points.count;
    // The side is determined once, on insertion. Changing planePoint or normal after points have
    // been added would leave these flags stale.
    points.append(Vertex{p, ZtIsAbovePlane(planePoint, normal, p) ? 1 : 0});
    pointIndex_.emplace(p, index);
    return index;
}

int ZtPlaneSection::crossing(int i, int j) {
    const std::pair<int, int> edge(i < j ? i : j, i < j ? j : i);
    auto found = edgeCrossing_.find(edge);
    if (found != edgeCrossing_.end()) return found->second;
    ZtPoint x;
    ZtSegmentPlaneIntersection(x, points.items[edge.first].point, points.items[edge.second].point,
                               planePoint, normal);
    // Going through addPoint lets a crossing that equals a known point, such as a corner lying on
    // the plane, reuse its index, so that segments meeting there still connect.
    const int index = addPoint(x);
    edgeCrossing_.emplace(edge, index);
    return index;
}

void ZtPlaneSection::splitPolygon(const ZtArray<ZtPoint>& polygon, void* value) {
    splitPolygon(polygon.items, polygon.count, value);
}

void ZtPlaneSection::splitPolygon(const ZtPoint* corners, int count, void* value) {
    if (count <= 0) return;
    ZtArray<int> index;
    index.setSize(count);
    for (int i = 0; i < count; ++i) index.items[i] = addPoint(corners[i]);

    Piece piece{value, {}};
    int entry = -1, exit = -1;
    // Starting from the last corner makes the closing edge the first one examined.
    int prev = index.items[count - 1];
    for (int i = 0; i < count; ++i) {
        const int cur = index.items[i];
        const bool curAbove = points.items[cur].above != 0;
        // One entry and one exit are held, which fits a convex polygon: it rises through the plane
        // and goes down at most once.
        if (points.items[prev].above != points.items[cur].above) {
            const int x = crossing(prev, cur);
            piece.indices.append(x);
            (curAbove ? entry : exit) = x;
        }
        if (curAbove) piece.indices.append(cur);
        prev = cur;
    }
    // The piece runs along the cut from exit to entry, while the segment runs from entry to exit,
    // so a cap traverses that edge the opposite way. A triangle with one corner on the plane and
    // two above enters and leaves at that corner, and gives no segment.
    if (entry >= 0 && entry != exit) cutSegments_.append(CutSegment{entry, exit});
    if (piece.indices.count >= 3) pieces.append(piece);
}

ZtDArray<int> ZtPlaneSection::chainCutSegments() const {
    ZtDArray<int> contour;
    const int n = cutSegments_.count;
    if (n == 0) return contour;
    const CutSegment* seg = cutSegments_.items;
    // succ holds the segment following each one, loop the number of the loop it was placed in; -1
    // means not yet.
    ZtArray<int> succ, loop;
    succ.setSizeFill(n, -1);
    loop.setSizeFill(n, -1);

    // The segments starting at each point, in segment order, so that each
    // search below looks only at the few segments that can follow.
    std::vector<std::vector<int>> startingAt(static_cast<size_t>(points.count));
    for (int k = 0; k < n; ++k) startingAt[static_cast<size_t>(seg[k].entry)].push_back(k);
    auto firstStartingAt = [&](int point, auto&& accept) {
        for (int k : startingAt[static_cast<size_t>(point)])
            if (accept(k)) return k;
        return -1;
    };

    // Each pass of the inner loop places a segment in the current loop or
    // splices an earlier loop into it; the budget only guards against a
    // successor graph that the splices have left without the expected cycle.
    long budget = 4L * n + 8;
    int loopNo = 0;
    int unplaced = 0;  // no segment before this one is without a loop number
    for (;;) {
        while (unplaced < n && loop.items[unplaced] >= 0) ++unplaced;
        if (unplaced == n) break;
        const int first = unplaced;
        loop.items[first] = loopNo;
        int cur = first;
        for (;;) {
            if (--budget < 0) return contour;
            const int end = seg[cur].exit;
            // A loop closed earlier that passes through this end is spliced in.
            const int found = firstStartingAt(
                end, [&](int k) { return loop.items[k] >= 0 && loop.items[k] < loopNo; });
            if (found >= 0) {
                // The earlier loop is walked from found to the segment that led back to it; that
                // one ends at this same point, so the search resumes there. With segments 0: 1->2,
                // 1: 2->1, 2: 3->2, 3: 2->3, the first loop is 0, 1. The second starts at 2, takes
                // in 1 and 0, goes on to 3, and the contour becomes 1, 2, 3, 2.
                succ.items[cur] = found;
                int x = found;
                while (succ.items[x] != found) {
                    if (succ.items[x] < 0 || --budget < 0) return contour;
                    loop.items[x] = loopNo;
                    x = succ.items[x];
                }
                cur = x;
                continue;
            }
            // first is the lowest unplaced segment when its loop starts, so where it can follow it
            // is found before the others and the loop closes at once.
            const int next =
                firstStartingAt(end, [&](int k) { return k == first || loop.items[k] < 0; });
            if (next < 0) return contour;  // an open cut: no cap
            succ.items[cur] = next;
            if (next == first) break;
            loop.items[next] = loopNo;
            cur = next;
        }
        ++loopNo;
    }

    // The contour through segment 0.
    int k = 0;
    do {
        contour.append(seg[k].entry);
        k = succ.items[k];
    } while (k > 0 && contour.count <= n);
    // The walk ended without coming back to segment 0, so the partial contour is dropped.
    if (k != 0) contour.setSize(0);
    return contour;
}

void ZtPlaneSection::result(ZtArray<ZtDArray<ZtPoint>>& polygons, void* capValue,
                            ZtArray<void*>& values) const {
    polygons.setSize(0);
    values.setSize(0);
    const ZtDArray<int> cap = chainCutSegments();
    const int total = pieces.count + (cap.count >= 3 ? 1 : 0);
    polygons.resize(total);
    values.setSizeFill(total, nullptr);
    auto fill = [&](int slot, const ZtArray<int>& indices, void* value) {
        ZtDArray<ZtPoint>& out = polygons.items[slot];
        out.setSize(indices.count);
        for (int i = 0; i < indices.count; ++i) out.items[i] = points.items[indices.items[i]].point;
        values.items[slot] = value;
    };
    for (int i = 0; i < pieces.count; ++i) fill(i, pieces.items[i].indices, pieces.items[i].value);
    // The cap goes last, so slot i below pieces.count always belongs to piece i.
    if (cap.count >= 3) fill(pieces.count, cap, capValue);
}
