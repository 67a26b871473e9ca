// A point or direction in homogeneous coordinates (x, y, z, w), as light
// positions use them (w 0 a direction, w 1 a position), and the 4x4 matrix
// of four such rows with the row-vector product v' = v x M. Unlike the other
// matrix types these are polymorphic: derived attribute classes build on the
// coordinate.
#pragma once

#include <iosfwd>

class ZtHomogenMatrix;

class ZtHomogenCoord {
public:
    float x = 0, y = 0, z = 0, w = 0;

    ZtHomogenCoord() = default;
    ZtHomogenCoord(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
    ZtHomogenCoord(const ZtHomogenCoord& other) = default;
    virtual ~ZtHomogenCoord() = default;
    // Copies the four values only: a derived object stays what it is.
    ZtHomogenCoord& operator=(const ZtHomogenCoord& other) = default;

    void set(float px, float py, float pz, float pw);
    void setFromArray(const float v[4]);
    void getArray(float out[4]) const;
    // Component i: 0 x, 1 y, 2 z, 3 w.
    float component(int i) const;
    float& component(int i);

    // v = v x M, v taken as a row vector.
    ZtHomogenCoord& operator*=(const ZtHomogenMatrix& m);
};

// Element (r, c) is component c of row r.
class ZtHomogenMatrix {
public:
    ZtHomogenCoord row[4];

    // All zero.
    ZtHomogenMatrix() = default;
    // All zero, then the identity when zero is 0 (any other value leaves the
    // zero matrix).
    explicit ZtHomogenMatrix(int zero);
    ZtHomogenMatrix(const ZtHomogenCoord& r0, const ZtHomogenCoord& r1, const ZtHomogenCoord& r2,
                    const ZtHomogenCoord& r3);
    ZtHomogenMatrix(const ZtHomogenMatrix& other) = default;
    ZtHomogenMatrix& operator=(const ZtHomogenMatrix& other) = default;

    float operator()(int r, int c) const { return row[r].component(c); }
    float& operator()(int r, int c) { return row[r].component(c); }

    // out[4r + c] = element (r, c).
    void getArray(float out[16]) const;
    void setFromArray(const float v[16]);
    ZtHomogenMatrix transposed() const;
};

extern const ZtHomogenMatrix ZtHomogenIdentity;
extern const ZtHomogenMatrix ZtHomogenZero;

// "[ x  y  z  w ]" in the stream's current number format, no newline.
std::ostream& operator<<(std::ostream& os, const ZtHomogenCoord& v);
// "[", then each row as "  " and the row, then "]", each line ended by
// std::endl.
std::ostream& operator<<(std::ostream& os, const ZtHomogenMatrix& m);
