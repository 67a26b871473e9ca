/*
 * Checks homogeneous row vectors and 4x4 matrices: construction, products, array exchange,
 * transposing, assignment and printing. Points multiply from the left, so a translation sits in
 * the bottom row, as translation() builds it for several tests. Expected values are worked out by
 * hand and compared exactly through expectCoord() or element by element.
 */
#include "base/ZtHomogenCoord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <sstream>

namespace {

// Exact comparison works because the inputs and results are small whole numbers or halves, which
// float holds without rounding.
void expectCoord(const ZtHomogenCoord& v, float x, float y, float z, float w) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}

// The identity with the translation (10, 20, 30) in the bottom row.
ZtHomogenMatrix translation() {
    // The argument 0 selects the identity; any other integer tested below gives all zeros, which
    // would lose the upper three rows.
    ZtHomogenMatrix m(0);
    m.row[3].set(10, 20, 30, 1);
    return m;
}

// A derived attribute, as the light position attribute builds on the
// coordinate.
class Tagged : public ZtHomogenCoord {
public:
    Tagged() : ZtHomogenCoord(9, 9, 9, 9) {}
    int tag = 42;
    virtual int kind() const { return 7; }
};

}  // namespace

TEST(ZtHomogenMatrix, IntConstructorGivesIdentityOnlyForZero) {
    for (int arg : {1, -1, 5}) {
        ZtHomogenMatrix z(arg);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(z(r, c), 0.0f) << arg << " " << r << c;
    }
    ZtHomogenMatrix id(0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(id(r, c), r == c ? 1.0f : 0.0f);

    float a[16], b[16];
    ZtHomogenIdentity.getArray(a);
    id.getArray(b);
    // memcmp compares bit patterns, so a negative zero in either array would fail here although it
    // equals 0.0f.
    EXPECT_EQ(0, memcmp(a, b, sizeof a));
    ZtHomogenZero.getArray(a);
    for (float v : a) EXPECT_EQ(v, 0.0f);
    ZtHomogenMatrix def;
    def.getArray(a);
    for (float v : a) EXPECT_EQ(v, 0.0f);
}

TEST(ZtHomogenCoord, RowVectorProduct) {
    ZtHomogenCoord p(1, 2, 3, 1);
    p *= ZtHomogenIdentity;
    expectCoord(p, 1, 2, 3, 1);
    p *= translation();
    // The w of 1 scales the bottom row once: x = 1 + 10 = 11.
    expectCoord(p, 11, 22, 33, 1);

    // A direction (w 0) is not moved.
    ZtHomogenCoord d(1, 2, 3, 0);
    d *= translation();
    expectCoord(d, 1, 2, 3, 0);

    // A general matrix: each result component uses every old component.
    const float v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ZtHomogenMatrix m;
    m.setFromArray(v);
    ZtHomogenCoord q(1, -1, 2, 0.5f);
    q *= m;
    // For x the sum is 1*1 - 1*5 + 2*9 + 0.5*13 = 20.5. Writing that into q before y is computed
    // would spoil the remaining sums.
    expectCoord(q, 1 - 5 + 18 + 6.5f, 2 - 6 + 20 + 7, 3 - 7 + 22 + 7.5f, 4 - 8 + 24 + 8);
}

TEST(ZtHomogenMatrix, ArraysRowsAndTranspose) {
    const float v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ZtHomogenMatrix m;
    m.setFromArray(v);
    // Storage is row by row: row 1, column 2 is index 1*4 + 2 = 6, which holds 7.
    EXPECT_EQ(m(1, 2), 7.0f);
    float out[16];
    m.getArray(out);
    EXPECT_EQ(0, memcmp(out, v, sizeof v));

    ZtHomogenMatrix t = m.transposed();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));
    ZtHomogenMatrix tt = translation().transposed();
    EXPECT_EQ(tt(0, 3), 10.0f);
    EXPECT_EQ(tt(1, 3), 20.0f);
    EXPECT_EQ(tt(2, 3), 30.0f);
    EXPECT_EQ(tt(3, 3), 1.0f);

    ZtHomogenMatrix rows(ZtHomogenCoord(1, 0, 0, 0), ZtHomogenCoord(0, 2, 0, 0),
                         ZtHomogenCoord(0, 0, 3, 0), ZtHomogenCoord(4, 5, 6, 1));
    ZtHomogenMatrix copy(rows);
    ZtHomogenMatrix assigned;
    assigned = copy;
    EXPECT_EQ(assigned(1, 1), 2.0f);
    EXPECT_EQ(assigned(3, 2), 6.0f);

    float a[4];
    rows.row[3].getArray(a);
    EXPECT_EQ(a[0], 4.0f);
    EXPECT_EQ(a[3], 1.0f);
}

TEST(ZtHomogenCoord, AssigningToDerivedChangesOnlyTheValues) {
    Tagged t;
    ZtHomogenCoord& base = t;
    // Assignment through the base reference must leave the derived field and the dynamic type
    // alone; copying raw bytes over the object could replace its virtual table pointer.
    base = ZtHomogenCoord(1, 2, 3, 4);
    expectCoord(t, 1, 2, 3, 4);
    EXPECT_EQ(t.tag, 42);
    EXPECT_EQ(t.kind(), 7);
    EXPECT_NE(dynamic_cast<Tagged*>(&base), nullptr);
}

TEST(ZtHomogenCoord, Printing) {
    std::ostringstream os;
    os << ZtHomogenCoord(1, 2.5f, -3, 0);
    EXPECT_EQ(os.str(), "[ 1  2.5  -3  0 ]");

    std::ostringstream fixed;
    // The stream's fixed format and precision must reach all four components, not just the first.
    fixed << std::fixed << std::setprecision(1) << ZtHomogenCoord(1, 2, 3, 4);
    EXPECT_EQ(fixed.str(), "[ 1.0  2.0  3.0  4.0 ]");

    std::ostringstream ms;
    ms << translation();
    EXPECT_EQ(ms.str(),
              "[\n  [ 1  0  0  0 ]\n  [ 0  1  0  0 ]\n  [ 0  0  1  0 ]\n  [ 10  20  30  1 ]\n]\n");
}
