/*
 * Checks that triangle strips copy, assign and reallocate with their contents intact, and that
 * toTMeshData() returns an object's strips transformed by its matrix. Shape supplies the strips
 * through the tmeshData() override, and twoStrips() fills it with known points. The placement test
 * changes one object's matrix step by step, so each result depends on the matrix set just before
 * it.
 */
#include "base/ZtGeoObj.h"

#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Points and flags are appended separately and their counts are not compared, so callers must pass
// one flag per point.
ZtTMeshData strip(std::initializer_list<ZtPoint> points, std::initializer_list<int> flags) {
    ZtTMeshData d;
    for (const ZtPoint& p : points) d.vertices.append(p);
    for (int f : flags) d.swapFlags.append(f);
    return d;
}

// A geometric object with fixed strips, as a shape generator would be.
class Shape : public Zt_GeoObj {
public:
    // Returns a reference to the member, so it is valid only while the Shape lives.
    const ZtArray<ZtTMeshData>& tmeshData() const override { return strips; }
    ZtArray<ZtTMeshData> strips;
};

Shape twoStrips() {
    Shape s;
    // The array must have its two elements before items[0] and items[1] are assigned.
    s.strips.resize(2);
    s.strips.items[0] = strip({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 0, 1, 0});
    s.strips.items[1] = strip({{0, 0, 1}, {0, 2, 1}, {2, 0, 1}}, {1, 0, 0});
    return s;
}

void expectSameFlags(const ZtTMeshData& a, const ZtTMeshData& b) {
    // A count mismatch returns from this helper before the loop could read past the shorter array;
    // the calling test still continues.
    ASSERT_EQ(a.swapFlags.count, b.swapFlags.count);
    for (int i = 0; i < a.swapFlags.count; ++i) EXPECT_EQ(a.swapFlags.items[i], b.swapFlags.items[i]);
}

}  // namespace

TEST(ZtTMeshData, AssignmentTakesTheOthersSizeAndContents) {
    ZtTMeshData five = strip({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}}, {1, 1, 1, 1, 1});
    const ZtTMeshData three = strip({{7, 0, 0}, {8, 0, 0}, {9, 0, 0}}, {0, 1, 0});
    five = three;
    ASSERT_EQ(five.vertices.count, 3);
    EXPECT_EQ(five.vertices.items[2], ZtPoint(9, 0, 0));
    expectSameFlags(five, three);

    ZtTMeshData copy(three);
    ASSERT_EQ(copy.vertices.count, 3);
    // Different storage addresses show that the copy owns its own vertices.
    EXPECT_NE(copy.vertices.items, three.vertices.items);
    expectSameFlags(copy, three);

    // Arrays of strips move their elements by reallocation.
    ZtDArray<ZtTMeshData> many;
    for (int i = 0; i < 20; ++i) many.append(three);
    EXPECT_EQ(many.items[19].vertices.items[0], ZtPoint(7, 0, 0));
}

TEST(Zt_GeoObj, NoStripsGiveAnEmptyArray) {
    Shape empty;
    empty.matrix.translate(1, 2, 3);
    EXPECT_EQ(empty.toTMeshData().count, 0);
}

TEST(Zt_GeoObj, StripsArePlacedByTheMatrix) {
    Shape s = twoStrips();
    ZtArray<ZtTMeshData> same = s.toTMeshData();
    ASSERT_EQ(same.count, 2);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(same.items[k].vertices.count, s.strips.items[k].vertices.count);
        for (int i = 0; i < same.items[k].vertices.count; ++i)
            EXPECT_EQ(same.items[k].vertices.items[i], s.strips.items[k].vertices.items[i]);
        expectSameFlags(same.items[k], s.strips.items[k]);
    }

    s.matrix.translate(1, 2, 3);
    ZtArray<ZtTMeshData> moved = s.toTMeshData();
    ASSERT_EQ(moved.count, 2);
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < moved.items[k].vertices.count; ++i)
            EXPECT_PRED_FORMAT3(vtest::near, moved.items[k].vertices.items[i],
                                s.strips.items[k].vertices.items[i] + ZtPoint(1, 2, 3), 1e-6f);
        expectSameFlags(moved.items[k], s.strips.items[k]);
    }
    // The object's own strips stay as they were.
    EXPECT_EQ(s.strips.items[1].vertices.items[1], ZtPoint(0, 2, 1));

    // A turn and a projective bottom row: the full product with the w divide.
    const float rows[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}};
    // This replaces the earlier translation. Point (0, 2, 1) becomes (-2, 0, 1) with w = 2, and
    // dividing by w gives (-1, 0, 0.5).
    s.matrix = vtest::fromRows(rows);
    ZtArray<ZtTMeshData> turned = s.toTMeshData();
    EXPECT_PRED_FORMAT3(vtest::near, turned.items[1].vertices.items[1], ZtPoint(-1, 0, 0.5f), 1e-6f);
    EXPECT_PRED_FORMAT3(vtest::near, turned.items[0].vertices.items[1], ZtPoint(0, 0.5f, 0), 1e-6f);
}
