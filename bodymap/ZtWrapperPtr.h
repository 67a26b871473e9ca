// ZtWrapperPtr<W>: a handle that holds a small wrapper record W by value and
// gives pointer-style access to it. Handles are copied by value and own
// nothing that the wrapper points to; a default handle holds a default
// (empty) wrapper.
#pragma once

#include "base/ZtArray.h"

template <class W>
class ZtWrapperPtr {
public:
    ZtWrapperPtr() = default;
    explicit ZtWrapperPtr(const W& wrapper) : wrapper_(wrapper) {}

    W* operator->() { return &wrapper_; }
    const W* operator->() const { return &wrapper_; }
    W& operator*() { return wrapper_; }
    const W& operator*() const { return wrapper_; }

private:
    W wrapper_;
};

template <class W> struct ZtBitwiseMovable<ZtWrapperPtr<W>> : ZtBitwiseMovable<W> {};
