// The one way the program stops on a broken internal invariant or an
// exhausted resource: the message goes out, the stream is flushed and the
// process aborts. Bad input never comes here; it goes to the error state.
#pragma once

#include "base/ZtErrorState.h"

#include <cstdio>

// Writes the formatted message to stream (standard error unless a caller's
// own message has always gone elsewhere), flushes it and aborts.
[[noreturn]] void ZtFatalTo(std::FILE* stream, const char* format, ...) ZT_PRINTF_FORMAT(2, 3);
[[noreturn]] void ZtFatal(const char* format, ...) ZT_PRINTF_FORMAT(1, 2);
