// The throwing forms of operator new for a program built with
// AddressSanitizer, whose own report memory it cannot have and end the
// program, where the C++ library's call the new-handler and then throw
// std::bad_alloc, which refusable work (ZtMemoryRefusal.h) catches to
// refuse a file or a command. They go through the sanitizer's own nothrow
// forms, so that every allocation stays the sanitizer's (and its checks of
// new against delete hold), and do what the library's do when they give
// null. Weak: a test that counts allocations with an operator new of its
// own keeps it. Nothing without AddressSanitizer.
//
// It defines functions: include it in one source file of a program (the
// editor's main, the test programs' sanitizer defaults).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
#include <new>

namespace zt_sanitizer_new {

template <class Allocate>
void* allocateOrThrow(Allocate allocate) {
    for (;;) {
        if (void* p = allocate())
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace zt_sanitizer_new

__attribute__((weak)) void* operator new(std::size_t size) {
    return zt_sanitizer_new::allocateOrThrow([&] { return ::operator new(size, std::nothrow); });
}

__attribute__((weak)) void* operator new[](std::size_t size) {
    return zt_sanitizer_new::allocateOrThrow(
        [&] { return ::operator new[](size, std::nothrow); });
}

__attribute__((weak)) void* operator new(std::size_t size, std::align_val_t alignment) {
    return zt_sanitizer_new::allocateOrThrow(
        [&] { return ::operator new(size, alignment, std::nothrow); });
}

__attribute__((weak)) void* operator new[](std::size_t size, std::align_val_t alignment) {
    return zt_sanitizer_new::allocateOrThrow(
        [&] { return ::operator new[](size, alignment, std::nothrow); });
}
#endif
