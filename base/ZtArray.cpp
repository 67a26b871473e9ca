#include "base/ZtArray.h"

#include "base/ZtFatal.h"

void ZtArrayAllocFailure(long long count, long long bytes) {
    ZtFatal(
        "\nUnable to allocate memory!\n"
        "Attempted to allocate %lld elements, total size: %lld.\n\n",
        count, bytes);
}
