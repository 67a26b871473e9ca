// Frames and arrays built from value lists, and read back as vectors, for
// the body-map tests.
#pragma once

#include "base/ZtArray.h"
#include "bodymap/ZaFrame.h"

#include <string>
#include <vector>

namespace vtest {

template <class T>
ZtDArray<T> arrayOf(const std::vector<T>& v) {
    ZtDArray<T> a;
    for (const T& x : v)
        a.append(x);
    return a;
}

inline ZaFrame frameOf(const std::vector<float>& v, int frameId = 1) {
    return ZaFrame(frameId, arrayOf(v));
}

inline std::vector<float> valuesOf(const ZaFrame& f) {
    std::vector<float> v;
    for (int i = 0; i < f.values.count; ++i)
        v.push_back(f.values.items[i]);
    return v;
}

inline std::vector<int> idsOf(const ZtArray<int>& a) {
    return std::vector<int>(a.items, a.items + a.count);
}

}  // namespace vtest
