/*
 * Both variadic entry points hand their arguments to one helper, differing only in the stream; the
 * helper flushes before aborting because abort need not write out buffered text.
 */
#include "base/ZtFatal.h"

#include <cstdarg>
#include <cstdlib>

namespace {

[[noreturn]] void vfatal(std::FILE* stream, const char* format, va_list args)
    ZT_PRINTF_FORMAT(2, 0);
[[noreturn]] void vfatal(std::FILE* stream, const char* format, va_list args) {
    std::vfprintf(stream, format, args);
    std::fflush(stream);
    std::abort();
}

}  // namespace

void ZtFatalTo(std::FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfatal(stream, format, args);
}

void ZtFatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfatal(stderr, format, args);
}
