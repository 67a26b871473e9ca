#include "model/ZaMDLimits.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace {

// The counts of the outermost open scope of this thread; null when none is
// open.
thread_local std::map<std::string, int, std::less<>>* openCounts = nullptr;

}  // namespace

ZaMDWarningScope::ZaMDWarningScope() {
    if (!openCounts) {
        openCounts = &counts_;
        outermost_ = true;
    }
}

ZaMDWarningScope::~ZaMDWarningScope() {
    if (outermost_)
        openCounts = nullptr;
}

void ZaMDWarning(const char* format, ...) {
    // The error state keeps at most 1023 characters of a formatted message.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (openCounts) {
        auto it = openCounts->find(std::string_view(text));
        if (it == openCounts->end())
            it = openCounts->emplace(text, 0).first;
        if (it->second >= ZaMDMaxRepeatedWarnings)
            return;
        ++it->second;
    }
    ZtAddWarning(ZtStr(text));
}
