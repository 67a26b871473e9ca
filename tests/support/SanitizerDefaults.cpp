// The sanitizer settings every test program starts with, so that a program
// run by hand behaves as it does under ctest: an allocation too large gives
// null and reaches the program's own out-of-memory path, and the first
// report stops the program. ASAN_OPTIONS and UBSAN_OPTIONS in the
// environment still override them. Programs that drive Xt, Motif and Mesa
// (VARKO_GUI_TEST) leave leak checking out: those libraries keep a few
// allocations until exit. Without the sanitizers nothing calls these.

extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
#ifdef VARKO_GUI_TEST
    return "allocator_may_return_null=1:detect_leaks=0";
#else
    return "allocator_may_return_null=1:detect_leaks=1:abort_on_error=0";
#endif
}

extern "C" __attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// AddressSanitizer's operator new reports memory it cannot have and ends the
// program, where the C++ library's calls the new-handler and then throws
// std::bad_alloc, which the readers catch to refuse their file. The
// throwing forms go through the sanitizer's own nothrow forms, so that
// every allocation stays the sanitizer's (and its checks of new against
// delete hold), and do what the library's do when they give null. Weak: a
// test that counts allocations with an operator new of its own keeps it.
#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
#include <new>

namespace {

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

}  // namespace

__attribute__((weak)) void* operator new(std::size_t size) {
    return allocateOrThrow([&] { return ::operator new(size, std::nothrow); });
}

__attribute__((weak)) void* operator new[](std::size_t size) {
    return allocateOrThrow([&] { return ::operator new[](size, std::nothrow); });
}

__attribute__((weak)) void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow([&] { return ::operator new(size, alignment, std::nothrow); });
}

__attribute__((weak)) void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow([&] { return ::operator new[](size, alignment, std::nothrow); });
}
#endif
