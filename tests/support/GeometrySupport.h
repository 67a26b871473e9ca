// Element-wise tolerance comparisons of points and matrices, with messages
// that show both values, and the rotations and products they are checked
// against, written out independently of the code under test:
//   EXPECT_PRED_FORMAT3(vtest::near, actual, expected, 1e-6f);
//   vtest::expectNear(actual, expected, "solved pose");
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>

namespace vtest {

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The coordinate system that moves by (x, y, z).
inline ZtCoordSystem translation(float x, float y, float z) {
    ZtCoordSystem m;
    m.setTranslation(ZtPoint(x, y, z));
    return m;
}

// A polygon (or any point list) written as its corners.
template <class P>
ZtArray<P> pointsOf(std::initializer_list<P> corners) {
    ZtArray<P> a;
    a.setSize(static_cast<int>(corners.size()));
    int i = 0;
    for (const P& p : corners)
        a.items[i++] = p;
    return a;
}
inline ZtArray<ZtPoint> poly(std::initializer_list<ZtPoint> corners) { return pointsOf(corners); }

// Elements of the supported types as a flat list.
inline int elementCount(const ZtPoint&) { return 3; }
inline int elementCount(const ZtMatrix3&) { return 9; }
inline int elementCount(const ZtCoordSystem&) { return 16; }
inline float element(const ZtPoint& p, int i) { return p[i]; }
inline float element(const ZtMatrix3& m, int i) { return m.m[i / 3][i % 3]; }
inline float element(const ZtCoordSystem& m, int i) { return m.s[i]; }

template <class T>
std::string describe(const T& v) {
    std::ostringstream os;
    os.precision(9);
    os << v;
    return os.str();
}

// Every element of a within tol of b's (NaN never is).
template <class T>
::testing::AssertionResult near(const char* aExpr, const char* bExpr, const char*, const T& a,
                                const T& b, float tol) {
    for (int i = 0; i < elementCount(a); ++i) {
        const float d = std::fabs(element(a, i) - element(b, i));
        if (!(d <= tol))
            return ::testing::AssertionFailure()
                   << aExpr << " and " << bExpr << " differ by " << d << " at element " << i
                   << " (tolerance " << tol << ")\n"
                   << aExpr << " = " << describe(a) << "\n"
                   << bExpr << " = " << describe(b);
    }
    return ::testing::AssertionSuccess();
}

// The same check as a statement that says what was compared.
template <class T>
void expectNear(const T& actual, const T& expected, const std::string& what = std::string(),
                float tolerance = 1e-5f) {
    EXPECT_PRED_FORMAT3(near, actual, expected, tolerance) << what;
}

// The same for points and what derives from them (vertices).
inline void expectNear(const ZtPoint& actual, const ZtPoint& expected,
                       const std::string& what = std::string(), float tolerance = 1e-5f) {
    EXPECT_PRED_FORMAT3(near, actual, expected, tolerance) << what;
}

// True when every element is finite.
template <class T>
bool allFinite(const T& v) {
    for (int i = 0; i < elementCount(v); ++i)
        if (!std::isfinite(element(v, i)))
            return false;
    return true;
}

// The elementary rotations written out from their definitions (row
// convention), independent of the code under test.
inline ZtMatrix3 rowRotX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return ZtMatrix3(1, 0, 0, 0, c, s, 0, -s, c);
}
inline ZtMatrix3 rowRotY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return ZtMatrix3(c, 0, -s, 0, 1, 0, s, 0, c);
}
inline ZtMatrix3 rowRotZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return ZtMatrix3(c, s, 0, -s, c, 0, 0, 0, 1);
}
// a x b, the plain product of rows by columns, written out.
inline ZtMatrix3 product(const ZtMatrix3& a, const ZtMatrix3& b) {
    ZtMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += double(a.m[i][k]) * b.m[k][j];
            r.m[i][j] = float(sum);
        }
    return r;
}
// a x b for column-major 4x4 matrices (element (r, c) at r + 4c).
inline ZtCoordSystem product(const ZtCoordSystem& a, const ZtCoordSystem& b) {
    ZtCoordSystem r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.s[i + 4 * k]) * b.s[k + 4 * j];
            r.s[i + 4 * j] = float(sum);
        }
    return r;
}
// A column-major matrix from its rows as one reads them on paper.
inline ZtCoordSystem fromRows(const float rows[4][4]) {
    ZtCoordSystem r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.s[i + 4 * j] = rows[i][j];
    return r;
}

}  // namespace vtest
