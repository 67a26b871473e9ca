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

// AddressSanitizer's operator new ends the program where the C++
// library's throws std::bad_alloc, which the readers catch to refuse their
// file: the library's forms replace it.
#include "base/ZtSanitizerNew.h"
