// Small builders and readers shared by the body-map tests: frames and
// arrays from value lists, a frame's values as a vector, and the messages of
// an error state oldest first.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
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

// Each message's text followed by a newline, oldest first.
inline std::string messagesOf(const ZtErrorState& es) {
    std::vector<std::string> texts;
    for (ZtErrorMessage* m = es.message(); m; m = m->next())
        texts.insert(texts.begin(), m->text().chars());
    std::string s;
    for (const std::string& t : texts)
        s += t + "\n";
    return s;
}

}  // namespace vtest
