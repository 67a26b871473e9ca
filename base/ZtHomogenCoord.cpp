/*
 * Does the row-vector arithmetic and text output for four-component coordinates and 4x4 matrices.
 * A matrix is four coordinate rows, so its array copies and printing go through the row type, one
 * row after another. The product is formed on the coordinate, which is overwritten with the
 * result.
 */
#include "base/ZtHomogenCoord.h"

#include <ostream>

// The argument is a switch, not a fill value: 0 asks for the identity, 1 leaves all zeros.
const ZtHomogenMatrix ZtHomogenIdentity(0);
const ZtHomogenMatrix ZtHomogenZero(1);

void ZtHomogenCoord::set(float px, float py, float pz, float pw) {
    x = px;
    y = py;
    z = pz;
    w = pw;
}

void ZtHomogenCoord::setFromArray(const float v[4]) {
    set(v[0], v[1], v[2], v[3]);
}

void ZtHomogenCoord::getArray(float out[4]) const {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// Every index but 0, 1 and 2 reaches w, out-of-range ones included.
float ZtHomogenCoord::component(int i) const {
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

float& ZtHomogenCoord::component(int i) {
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

ZtHomogenCoord& ZtHomogenCoord::operator*=(const ZtHomogenMatrix& m) {
    const float v[4] = {x, y, z, w};
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = v[0] * m(0, c) + v[1] * m(1, c) + v[2] * m(2, c) + v[3] * m(3, c);
    // Stored only now, since each column needs all the old values. If m is the identity but for
    // row 3, (5, 0, 0, 1), then (1, 2, 3, 1) becomes (6, 2, 3, 1).
    setFromArray(out);
    return *this;
}

ZtHomogenMatrix::ZtHomogenMatrix(int zero) {
    if (zero == 0)
        for (int r = 0; r < 4; ++r) (*this)(r, r) = 1;
}

ZtHomogenMatrix::ZtHomogenMatrix(const ZtHomogenCoord& r0, const ZtHomogenCoord& r1,
                                 const ZtHomogenCoord& r2, const ZtHomogenCoord& r3) {
    row[0] = r0;
    row[1] = r1;
    row[2] = r2;
    row[3] = r3;
}

void ZtHomogenMatrix::getArray(float out[16]) const {
    for (int r = 0; r < 4; ++r) row[r].getArray(out + 4 * r);
}

void ZtHomogenMatrix::setFromArray(const float v[16]) {
    for (int r = 0; r < 4; ++r) row[r].setFromArray(v + 4 * r);
}

ZtHomogenMatrix ZtHomogenMatrix::transposed() const {
    ZtHomogenMatrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t(c, r) = (*this)(r, c);
    return t;
}

std::ostream& operator<<(std::ostream& os, const ZtHomogenCoord& v) {
    return os << "[ " << v.x << "  " << v.y << "  " << v.z << "  " << v.w << " ]";
}

std::ostream& operator<<(std::ostream& os, const ZtHomogenMatrix& m) {
    os << "[" << std::endl;
    for (const ZtHomogenCoord& r : m.row) os << "  " << r << std::endl;
    return os << "]" << std::endl;
}
