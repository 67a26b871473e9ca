// Finds every pair of points of an array that lie within a tolerance of
// each other, with one sort and one forward pass instead of comparing every
// point with every other one. Each point goes into a cube of a uniform grid
// whose cells are as wide as the tolerance, so two points that are close
// enough lie in the same cell or in neighbouring ones. The (cell, index)
// pairs are sorted; each run of one cell is tested against itself and
// against the 13 of its 26 neighbours that sort after it, so every pair of
// nearby points is tested exactly once.
//
// The point array is any type with `items` (points with x, y and z) and
// `count`, ZtDArray<ZtPoint> in practice. Points are neither copied nor
// changed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

template <class PointArray>
class ZtSortedBoxNearestFunc {
public:
    // The grid cell of a point.
    struct Box {
        int32_t x, y, z;
        bool operator<(const Box& b) const {
            if (x != b.x)
                return x < b.x;
            if (y != b.y)
                return y < b.y;
            return z < b.z;
        }
        bool operator==(const Box& b) const { return x == b.x && y == b.y && z == b.z; }
    };

    explicit ZtSortedBoxNearestFunc(const PointArray& points) : points_(&points) {}

    // Calls pairFunc(i, j) once for every two distinct points i and j whose
    // squared distance is at most tolerance x tolerance (tolerance > 0).
    // Nothing is allocated for an empty array.
    template <class PairFunc>
    void operator()(PairFunc&& pairFunc, float tolerance) const;

private:
    struct Entry {
        Box cell;
        int index;
        bool operator<(const Entry& e) const {
            if (cell == e.cell)
                return index < e.index;
            return cell < e.cell;
        }
    };

    // floor(v / t) as a cell coordinate. Coordinates beyond about 2^30
    // cells share the last cell on their side (still a correct grid, only a
    // coarser one there) and a non-number goes to cell 0, where it is never
    // close to anything: the conversion to an integer stays defined and
    // the neighbour arithmetic below cannot overflow.
    static int32_t cellOf(float v, float t) {
        const float q = std::floor(v / t);
        constexpr float limit = 1073741824.0f;  // 2^30
        if (!(q == q))
            return 0;
        return static_cast<int32_t>(std::max(-limit, std::min(limit, q)));
    }

    const PointArray* points_;
};

template <class PointArray>
template <class PairFunc>
void ZtSortedBoxNearestFunc<PointArray>::operator()(PairFunc&& pairFunc, float tolerance) const {
    const int n = points_->count;
    if (n <= 0)
        return;
    const auto* p = points_->items;
    std::vector<Entry> sorted(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        sorted[i] = Entry{
            {cellOf(p[i].x, tolerance), cellOf(p[i].y, tolerance), cellOf(p[i].z, tolerance)}, i};
    std::sort(sorted.begin(), sorted.end());

    const float limit = tolerance * tolerance;
    auto test = [&](int a, int b) {
        const float dx = p[a].x - p[b].x;
        const float dy = p[a].y - p[b].y;
        const float dz = p[a].z - p[b].z;
        if (dx * dx + dy * dy + dz * dz <= limit)
            pairFunc(a, b);
    };
    // The first position from `from` on whose cell is not below `box`.
    auto firstNotBelow = [&](size_t from, const Box& box) {
        while (from < sorted.size() && sorted[from].cell < box)
            ++from;
        return from;
    };

    size_t a = 0, b = 0, c = 0, d = 0;  // the four neighbour rows; only move forward
    for (size_t runStart = 0; runStart < sorted.size();) {
        const Box cell = sorted[runStart].cell;
        size_t runEnd = runStart + 1;
        while (runEnd < sorted.size() && sorted[runEnd].cell == cell)
            ++runEnd;

        for (size_t i = runStart; i < runEnd; ++i)
            for (size_t j = i + 1; j < runEnd; ++j)
                test(sorted[i].index, sorted[j].index);

        // The entries from `start` below `end`, each against the run.
        auto againstRun = [&](size_t start, const Box& end) {
            for (size_t k = start; k < sorted.size() && sorted[k].cell < end; ++k)
                for (size_t i = runStart; i < runEnd; ++i)
                    test(sorted[i].index, sorted[k].index);
        };
        againstRun(runEnd, Box{cell.x, cell.y, cell.z + 2});
        // Rows of three cells (z - 1 .. z + 1) at the given x and y offsets.
        auto row = [&](size_t& pos, int32_t dx, int32_t dy) {
            pos = firstNotBelow(pos, Box{cell.x + dx, cell.y + dy, cell.z - 1});
            againstRun(pos, Box{cell.x + dx, cell.y + dy, cell.z + 2});
        };
        row(a, 0, 1);
        row(b, 1, -1);
        row(c, 1, 0);
        row(d, 1, 1);
        runStart = runEnd;
    }
}
