/*
 * Applies arithmetic to int and float arrays in place, compares them, and fills arithmetic
 * progressions. Each compound operator hands an Op to combineScalar or combineArray, whose loop
 * calls the apply overload for the element type, so the overflow and division rules sit in one
 * place. The operators return the array as Self, which lets calls chain on the concrete class.
 */
#include "base/ZtNumericArray.h"

#include <climits>
#include <sys/times.h>

namespace {

enum class Op { Add, Sub, Mul, Div };

// Int arithmetic in unsigned form, so that overflow wraps instead of being
// undefined; division by 0 gives 0 and INT_MIN / -1 wraps to INT_MIN.
int apply(Op op, int a, int b) {
    const unsigned ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
    switch (op) {
    case Op::Add:
        return static_cast<int>(ua + ub);
    case Op::Sub:
        return static_cast<int>(ua - ub);
    case Op::Mul:
        return static_cast<int>(ua * ub);
    case Op::Div:
        if (b == 0)
            return 0;
        // The quotient is formed as an unsigned negation because INT_MIN / -1 overflows int: 0u -
        // 0x80000000 is 0x80000000 again, while 7 gives 0xFFFFFFF9, which is -7.
        if (b == -1)
            return static_cast<int>(0u - ua);
        return a / b;
    }
    return a;
}

float apply(Op op, float a, float b) {
    switch (op) {
    case Op::Add:
        return a + b;
    case Op::Sub:
        return a - b;
    case Op::Mul:
        return a * b;
    case Op::Div:
        return a / b;
    }
    return a;
}

// v is a copy, so passing an element of the same array is fine: the loop may overwrite that
// element without changing the operand.
template <class T>
void combineScalar(ZtArray<T>& a, Op op, T v) {
    for (int i = 0; i < a.count; ++i)
        a.items[i] = apply(op, a.items[i], v);
}

template <class T>
void combineArray(ZtArray<T>& a, Op op, const ZtArray<T>& b) {
    const int n = a.count < b.count ? a.count : b.count;
    for (int i = 0; i < n; ++i)
        a.items[i] = apply(op, a.items[i], b.items[i]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared members

template <class T, class Self>
Self& ZtNumericArrayOps<T, Self>::operator+=(T v) {
    combineScalar(*this, Op::Add, v);
    return static_cast<Self&>(*this);
}

template <class T, class Self>
Self& ZtNumericArrayOps<T, Self>::operator-=(T v) {
    combineScalar(*this, Op::Sub, v);
    return static_cast<Self&>(*this);
}

template <class T, class Self>
Self& ZtNumericArrayOps<T, Self>::operator*=(T v) {
    combineScalar(*this, Op::Mul, v);
    return static_cast<Self&>(*this);
}

template <class T, class Self>
Self& ZtNumericArrayOps<T, Self>::operator/=(T v) {
    combineScalar(*this, Op::Div, v);
    return static_cast<Self&>(*this);
}

template <class T, class Self>
Self& ZtNumericArrayOps<T, Self>::operator+=(const ZtArray<T>& b) {
    combineArray(*this, Op::Add, b);
    return static_cast<Self&>(*this);
}

template <class T, class Self>
Self& ZtNumericArrayOps<T, Self>::operator-=(const ZtArray<T>& b) {
    combineArray(*this, Op::Sub, b);
    return static_cast<Self&>(*this);
}

template <class T, class Self>
Self& ZtNumericArrayOps<T, Self>::operator*=(const ZtArray<T>& b) {
    combineArray(*this, Op::Mul, b);
    return static_cast<Self&>(*this);
}

template <class T, class Self>
Self& ZtNumericArrayOps<T, Self>::operator/=(const ZtArray<T>& b) {
    combineArray(*this, Op::Div, b);
    return static_cast<Self&>(*this);
}

template <class T, class Self>
bool ZtNumericArrayOps<T, Self>::allEqual(T v) const {
    for (int i = 0; i < this->count; ++i)
        if (!(this->items[i] == v))
            return false;
    return true;
}

template <class T, class Self>
bool ZtNumericArrayOps<T, Self>::operator==(const ZtArray<T>& b) const {
    // The test is one-sided: {1, 2} == {1, 2, 3} is true, the reverse is false, and an empty array
    // equals every array.
    if (b.count < this->count)
        return false;
    for (int i = 0; i < this->count; ++i)
        if (!(this->items[i] == b.items[i]))
            return false;
    return true;
}

// The member templates are defined in this source file, so other files can link only to the
// instantiations made here.
template class ZtNumericArrayOps<int, ZtIntArray>;
template class ZtNumericArrayOps<float, ZtFloatArray>;

// ---------------------------------------------------------------------------
// Progressions

ZtIntArray::ZtIntArray(int n, int start, int step) {
    setSize(n);
    int value = start;
    for (int i = 0; i < count; ++i) {
        items[i] = value;
        value = apply(Op::Add, value, step);
    }
}

ZtFloatArray::ZtFloatArray(int n, float start, float step) {
    setSize(n);
    // The steps are summed apart from start, so a large start does not swallow them: from 16777216
    // with step 1, element 2 is 16777218, where a running value would stay at 16777216.
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        items[i] = start + sum;
        sum += step;
    }
}

// ---------------------------------------------------------------------------

clock_t ZtClockTicks() {
    // Only differences between two results mean anything, since the starting point of times() is
    // arbitrary; the unit is sysconf(_SC_CLK_TCK) per second, not CLOCKS_PER_SEC.
    struct tms unused;
    return times(&unused);
}
