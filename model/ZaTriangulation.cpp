#include "model/ZaTriangulation.h"

#include <cmath>
#include <cstddef>

namespace {

// A corner projected onto the polygon's plane, in double precision so that
// the turn tests of float corners are exact or nearly so.
struct Point2 {
    double x, y;
};

// Twice the signed area of the triangle: positive for a left turn at b.
double turn(const Point2& a, const Point2& b, const Point2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double distance(const Point2& a, const Point2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A turn whose sine is at most this counts as no turn: float corners that
// lie on a line give turns of about this size after rounding.
constexpr double kFlatSine = 1e-9;

// No turn at b: a repeated corner, or b on the line through a and c.
bool isFlat(const Point2& a, const Point2& b, const Point2& c) {
    double ab = distance(a, b), bc = distance(b, c);
    return ab == 0 || bc == 0 || std::fabs(turn(a, b, c)) <= kFlatSine * ab * bc;
}

bool sameCorner(const Point2& p, const Point2& q) { return p.x == q.x && p.y == q.y; }

// p inside the counter-clockwise triangle abc or on its border.
bool inTriangle(const Point2& a, const Point2& b, const Point2& c, const Point2& p) {
    return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

void fan(int first, int n, const std::vector<int>& next, std::vector<ZaCornerTriple>& out) {
    int b = next[static_cast<size_t>(first)];
    for (int k = 2; k < n; ++k) {
        int c = next[static_cast<size_t>(b)];
        out.push_back({first, b, c});
        b = c;
    }
}

// Ear clipping of a counter-clockwise polygon. A corner is cut off when it
// makes no turn (the cut has no area, so the outline keeps its region) or
// when it turns left and no corner that does not turn left lies in its
// triangle (in a simple polygon only such corners can). A whole round
// without a cut means the outline crosses itself: what remains gets a fan.
void clipEars(const std::vector<Point2>& p, std::vector<ZaCornerTriple>& out) {
    const int n = static_cast<int>(p.size());
    std::vector<int> prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        prev[static_cast<size_t>(i)] = (i + n - 1) % n;
        next[static_cast<size_t>(i)] = (i + 1) % n;
    }
    auto at = [&](int i) -> const Point2& { return p[static_cast<size_t>(i)]; };
    auto before = [&](int i) { return prev[static_cast<size_t>(i)]; };
    auto after = [&](int i) { return next[static_cast<size_t>(i)]; };
    auto flat = [&](int i) { return isFlat(at(before(i)), at(i), at(after(i))); };
    auto convex = [&](int i) { return !flat(i) && turn(at(before(i)), at(i), at(after(i))) > 0; };
    auto isEar = [&](int i) {
        if (flat(i))
            return true;
        if (!convex(i))
            return false;
        const int a = before(i), c = after(i);
        const Point2 &pa = at(a), &pb = at(i), &pc = at(c);
        for (int j = after(c); j != a; j = after(j)) {
            const Point2& q = at(j);
            if (sameCorner(q, pa) || sameCorner(q, pb) || sameCorner(q, pc) || convex(j))
                continue;
            if (inTriangle(pa, pb, pc, q))
                return false;
        }
        return true;
    };

    int remaining = n;
    int ear = 0;
    int stop = ear;
    while (remaining > 3) {
        if (isEar(ear)) {
            const int a = before(ear), c = after(ear);
            out.push_back({a, ear, c});
            next[static_cast<size_t>(a)] = c;
            prev[static_cast<size_t>(c)] = a;
            --remaining;
            ear = c;
            stop = ear;
            continue;
        }
        ear = after(ear);
        if (ear == stop) {
            fan(ear, remaining, next, out);
            return;
        }
    }
    out.push_back({before(ear), ear, after(ear)});
}

}  // namespace

void ZaTriangulateCorners(const std::vector<ZtPoint>& corners, std::vector<ZaCornerTriple>& out) {
    out.clear();
    const int n = static_cast<int>(corners.size());
    if (n < 3)
        return;
    out.reserve(static_cast<size_t>(n - 2));

    // The polygon's normal by Newell's method.
    double nx = 0, ny = 0, nz = 0;
    bool finite = true;
    for (int i = 0; i < n; ++i) {
        const ZtPoint& u = corners[static_cast<size_t>(i)];
        const ZtPoint& v = corners[static_cast<size_t>((i + 1) % n)];
        finite = finite && std::isfinite(u.x) && std::isfinite(u.y) && std::isfinite(u.z);
        nx += (double(u.y) - v.y) * (double(u.z) + v.z);
        ny += (double(u.z) - v.z) * (double(u.x) + v.x);
        nz += (double(u.x) - v.x) * (double(u.y) + v.y);
    }
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    if (!finite || !(ax > 0 || ay > 0 || az > 0)) {
        std::vector<int> next(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            next[static_cast<size_t>(i)] = (i + 1) % n;
        fan(0, n, next, out);
        return;
    }

    // Project onto the coordinate plane most nearly parallel to the polygon,
    // the two axes chosen so that the polygon turns counter-clockwise.
    std::vector<Point2> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const ZtPoint& c = corners[static_cast<size_t>(i)];
        Point2& q = p[static_cast<size_t>(i)];
        if (az >= ax && az >= ay)
            q = nz > 0 ? Point2{c.x, c.y} : Point2{c.y, c.x};
        else if (ax >= ay)
            q = nx > 0 ? Point2{c.y, c.z} : Point2{c.z, c.y};
        else
            q = ny > 0 ? Point2{c.z, c.x} : Point2{c.x, c.z};
    }

    // The fan covers the polygon exactly when none of its triangles turns
    // against the polygon: the corners then sweep once around corner 0.
    bool fanCovers = true;
    for (int k = 1; k + 1 < n && fanCovers; ++k) {
        const Point2 &o = p[0], &b = p[static_cast<size_t>(k)], &c = p[static_cast<size_t>(k + 1)];
        fanCovers = turn(o, b, c) >= -kFlatSine * distance(o, b) * distance(o, c);
    }
    if (fanCovers) {
        for (int k = 1; k + 1 < n; ++k)
            out.push_back({0, k, k + 1});
        return;
    }
    clipEars(p, out);
}
