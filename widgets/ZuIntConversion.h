// Conversions from floating point to int that never leave the int range:
// a value beyond it gives INT_MIN or INT_MAX and a NaN gives 0, where a
// plain cast would be undefined. Every widget that turns a real from the
// user or the owner into an int goes through them.
#pragma once

#include <climits>
#include <cmath>

// floor(x), clamped to the int range.
inline int ZuFloorToInt(double x) {
    if (std::isnan(x))
        return 0;
    double f = std::floor(x);
    if (f >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (f <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(f);
}

// floor(x + 0.5): halves round up, clamped to the int range.
inline int ZuRoundHalfUp(double x) { return ZuFloorToInt(x + 0.5); }

// a - b, clamped to the int range.
inline int ZuClampedDifference(int a, int b) {
    long long d = static_cast<long long>(a) - b;
    if (d > INT_MAX)
        return INT_MAX;
    if (d < INT_MIN)
        return INT_MIN;
    return static_cast<int>(d);
}
