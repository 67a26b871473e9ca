#include "base/ZtArray.h"

#include <cstdio>
#include <cstdlib>

void ZtArrayAllocFailure(long long count, long long bytes) {
    std::fprintf(stderr,
                 "\nUnable to allocate memory!\n"
                 "Attempted to allocate %lld elements, total size: %lld.\n\n",
                 count, bytes);
    std::fflush(stderr);
    std::abort();
}
