// ZtIntArray and ZtFloatArray: int and float arrays with element-wise
// arithmetic (with a scalar or with another array, in place or into a new
// array), equality tests and an arithmetic-progression constructor. They are
// ZtArray<int> / ZtArray<float> with the same storage rules and no fields
// of their own. Also here: ZtClockTicks, the real-time tick counter used
// for frame timing.
//
// Element-wise with another array pairs element i of this array with
// element i of the other, for i below this array's count; where the other
// array is shorter, the elements past its end are left as they are. Int
// arithmetic wraps around on overflow, and an int divided by 0 gives 0.
#pragma once

#include "base/ZtArray.h"

#include <ctime>

class ZtIntArray;
class ZtFloatArray;

// The members the two arrays share; Self is the array class itself.
template <class T, class Self>
class ZtNumericArrayOps : public ZtArray<T> {
public:
    ZtNumericArrayOps() = default;
    ZtNumericArrayOps(const ZtArray<T>& other) : ZtArray<T>(other) {}
    ZtNumericArrayOps(const ZtNumericArrayOps& other) : ZtArray<T>(other) {}
    ZtNumericArrayOps& operator=(const ZtNumericArrayOps& other) {
        ZtArray<T>::operator=(other);
        return *this;
    }

    // Every element combined with v (int division truncates toward zero).
    Self& operator+=(T v);
    Self& operator-=(T v);
    Self& operator*=(T v);
    Self& operator/=(T v);
    // Element-wise with b.
    Self& operator+=(const ZtArray<T>& b);
    Self& operator-=(const ZtArray<T>& b);
    Self& operator*=(const ZtArray<T>& b);
    Self& operator/=(const ZtArray<T>& b);

    // True when every element equals v (true for an empty array; a float
    // NaN equals nothing).
    bool allEqual(T v) const;
    // True when every element equals the one at the same index of b, over
    // this array's count; false when b is shorter.
    bool operator==(const ZtArray<T>& b) const;
    bool operator!=(const ZtArray<T>& b) const { return !(*this == b); }
};

class ZtIntArray : public ZtNumericArrayOps<int, ZtIntArray> {
public:
    using ZtNumericArrayOps::ZtNumericArrayOps;
    ZtIntArray() = default;
    ZtIntArray(const ZtIntArray& other) = default;
    // n elements start, start + step, start + 2 step, ...
    ZtIntArray(int n, int start, int step);
    ~ZtIntArray() override = default;
    ZtIntArray& operator=(const ZtArray<int>& other) {
        ZtArray<int>::operator=(other);
        return *this;
    }
    ZtIntArray& operator=(const ZtIntArray& other) = default;
};

class ZtFloatArray : public ZtNumericArrayOps<float, ZtFloatArray> {
public:
    using ZtNumericArrayOps::ZtNumericArrayOps;
    ZtFloatArray() = default;
    ZtFloatArray(const ZtFloatArray& other) = default;
    // n elements; element i is start plus i steps added one after the other
    // (so rounding accumulates as in repeated addition).
    ZtFloatArray(int n, float start, float step);
    ~ZtFloatArray() override = default;
    ZtFloatArray& operator=(const ZtArray<float>& other) {
        ZtArray<float>::operator=(other);
        return *this;
    }
    ZtFloatArray& operator=(const ZtFloatArray& other) = default;
};

// The numeric array class for an element type (none for other types, so
// the operators below leave other arrays alone).
template <class T> struct ZtNumericArrayOf {};
template <> struct ZtNumericArrayOf<int> { using type = ZtIntArray; };
template <> struct ZtNumericArrayOf<float> { using type = ZtFloatArray; };
// Keeps the scalar operand out of template deduction, so that it converts
// to the array's element type (a float array plus 1).
template <class T> struct ZtNumericScalar { using type = T; };

// A new array: a copy of a combined with v, or element-wise with b. The
// result has a's count.
#define ZT_NUMERIC_ARRAY_OPERATOR(op)                                                       \
    template <class T>                                                                     \
    typename ZtNumericArrayOf<T>::type operator op(const ZtArray<T>& a,                    \
                                                   typename ZtNumericScalar<T>::type v) { \
        typename ZtNumericArrayOf<T>::type r(a);                                           \
        r op## = v;                                                                        \
        return r;                                                                          \
    }                                                                                      \
    template <class T>                                                                     \
    typename ZtNumericArrayOf<T>::type operator op(const ZtArray<T>& a, const ZtArray<T>& b) { \
        typename ZtNumericArrayOf<T>::type r(a);                                           \
        r op## = b;                                                                        \
        return r;                                                                          \
    }
ZT_NUMERIC_ARRAY_OPERATOR(+)
ZT_NUMERIC_ARRAY_OPERATOR(-)
ZT_NUMERIC_ARRAY_OPERATOR(*)
ZT_NUMERIC_ARRAY_OPERATOR(/)
#undef ZT_NUMERIC_ARRAY_OPERATOR

// The elapsed real time in clock ticks, as times() returns it.
clock_t ZtClockTicks();
