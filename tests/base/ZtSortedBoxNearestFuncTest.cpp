/*
 * Checks a search that reports index pairs of points lying within a tolerance of each other. The
 * helpers collect the reports in a multiset, so their order does not matter but their number does.
 * One test sets two points at a time around the tolerance and the cell borders, another compares
 * thousands of points with a plain double loop, and the last two pass an empty array and
 * coordinates that are huge, infinite or not numbers.
 */
#include "base/ZtSortedBoxNearestFunc.h"

#include "base/ZtArray.h"
#include "base/ZtPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>

namespace {

using Pairs = std::multiset<std::pair<int, int>>;

// Every pair the search reports, smaller index first (repeats kept).
Pairs search(const ZtDArray<ZtPoint>& points, float tolerance) {
    // A set would hide a pair reported twice; here it gives a size of 2 in the table test and an
    // unequal result against the double loop.
    Pairs found;
    ZtSortedBoxNearestFunc<ZtDArray<ZtPoint>> nearest(points);
    // The search may name the two indexes in either order; sorted, they compare with the double
    // loop's pairs, where i < j.
    nearest([&](int a, int b) { found.insert({std::min(a, b), std::max(a, b)}); }, tolerance);
    return found;
}

ZtDArray<ZtPoint> points(std::initializer_list<ZtPoint> list) {
    ZtDArray<ZtPoint> a;
    for (const ZtPoint& p : list)
        a.append(p);
    return a;
}

TEST(ZtSortedBoxNearestFunc, PairsTwoPointsExactlyWhenWithinTheTolerance) {
    struct Case {
        const char* what;
        ZtPoint a, b;
        bool paired;
    };
    // The tolerance is inclusive: points exactly 0.01f apart pair, points 0.0101f apart do not.
    // Sharing a border is not enough either, as 0.005 and 0.02 are 0.015 apart.
    const Case cases[] = {
        {"same place", {1, 2, 3}, {1, 2, 3}, true},
        {"0.01 apart on x", {0, 0, 0}, {0.01f, 0, 0}, true},
        {"0.0101 apart on x", {0, 0, 0}, {0.0101f, 0, 0}, false},
        {"across a cell border", {0.00999f, 0, 0}, {0.01001f, 0, 0}, true},
        {"across a border on z, negative side", {0, 0, -0.0001f}, {0, 0, 0.0001f}, true},
        {"adjacent cells but 0.015 apart", {0.005f, 0, 0}, {0.02f, 0, 0}, false},
        {"diagonal neighbour cell", {0.0099f, 0.0099f, 0.0099f}, {0.0101f, 0.0101f, 0.0101f}, true},
        {"neighbour cell below on y, above on x",
         {0.0099f, 0.0101f, 0},
         {0.0101f, 0.0099f, 0},
         true},
        {"two cells apart", {0, 0, 0}, {0.025f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Pairs found = search(points({c.a, c.b}), 0.01f);
        EXPECT_EQ(found.size(), c.paired ? 1u : 0u) << c.what;
    }
}

TEST(ZtSortedBoxNearestFunc, ReportsEveryClosePairOnceLikeTheFullComparison) {
    // Points on a coarse lattice with jitter, so that many fall near cell
    // borders and many neighbouring cells hold points; negative coordinates
    // included.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> lattice(-20, 20);
    std::uniform_real_distribution<float> jitter(-0.006f, 0.006f);
    ZtDArray<ZtPoint> p;
    for (int i = 0; i < 3000; ++i)
        p.append(ZtPoint(lattice(rng) * 0.005f + jitter(rng), lattice(rng) * 0.005f + jitter(rng),
                         lattice(rng) * 0.005f + jitter(rng)));
    const float t = 0.01f;
    Pairs expected;
    for (int i = 0; i < p.count; ++i)
        for (int j = i + 1; j < p.count; ++j) {
            float dx = p.items[i].x - p.items[j].x, dy = p.items[i].y - p.items[j].y,
                  dz = p.items[i].z - p.items[j].z;
            if (dx * dx + dy * dy + dz * dz <= t * t)
                expected.insert({i, j});
        }
    // Guards the comparison below: with few or no close pairs, a search that finds next to nothing
    // could pass.
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(search(p, t), expected);
}

TEST(ZtSortedBoxNearestFunc, AnEmptyArrayCallsNothing) {
    ZtDArray<ZtPoint> none;
    int calls = 0;
    ZtSortedBoxNearestFunc<ZtDArray<ZtPoint>> nearest(none);
    nearest([&](int, int) { ++calls; }, 0.01f);
    EXPECT_EQ(calls, 0);
}

TEST(ZtSortedBoxNearestFunc, FarAndNonNumberCoordinatesStayDefined) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ZtDArray<ZtPoint> p = points({{1e30f, 0, 0},
                                  {1e30f, 0, 0},
                                  {-1e30f, 5, 5},
                                  {inf, 0, 0},
                                  {nan, 0, 0},
                                  {0, 0, 0},
                                  {0.001f, 0, 0}});
    Pairs found = search(p, 0.01f);
    // The two points at 1e30 coincide, and the last two are 0.001 apart. Infinity and NaN pair
    // with nothing, since a distance to them is infinite or NaN and never compares as within the
    // tolerance.
    EXPECT_EQ(found, (Pairs{{0, 1}, {5, 6}}));
}

}  // namespace
