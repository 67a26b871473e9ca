// ZtOptional<T>: one value of type T or nothing, for settings and fields whose
// absence must differ from every value. Reading an empty optional is not allowed.
#pragma once

#include <new>
#include <type_traits>

template <class T>
class ZtOptional {
public:
    ZtOptional() = default;
    ZtOptional(const ZtOptional& other) {
        if (!other.isEmpty())
            *this = other.value();
    }
    ~ZtOptional() { reset(); }

    ZtOptional& operator=(const T& v) {
        if (!isEmpty() && &v == constAddress())
            return *this;   // the held value itself: destroying it first would lose it
        reset();
        new (static_cast<void*>(storage_)) T(v);
        empty_ = 0;
        return *this;
    }
    ZtOptional& operator=(const ZtOptional& other) {
        if (this == &other)
            return *this;
        if (other.isEmpty())
            reset();
        else
            *this = other.value();
        return *this;
    }

    void reset() {
        if (!isEmpty()) {
            address()->~T();
            empty_ = 1;
        }
    }
    bool isEmpty() const { return empty_ != 0; }

    T& value() { return *address(); }
    const T& value() const { return *constAddress(); }

    T* address() { return reinterpret_cast<T*>(storage_); }
    const T* constAddress() const { return reinterpret_cast<const T*>(storage_); }

private:
    // The flag is a double beside a double value so that the record keeps
    // one alignment; an int otherwise.
    using Flag = std::conditional_t<std::is_same_v<T, double>, double, int>;

    alignas(T) unsigned char storage_[sizeof(T)] = {};
    Flag empty_ = 1;   // 1 while no value is held
};
