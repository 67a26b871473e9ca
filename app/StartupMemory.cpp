/*
 * Compares the group's room with a build-dependent constant and formats both sizes into an error
 * only on refusal.
 */
#include "app/StartupMemory.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtErrorState.h"

bool startupMemoryFits(uint64_t groupRoom, ZtErrorState& es) {
    // Room equal to the need passes, as does UINT64_MAX, and es stays untouched.
    if (groupRoom >= kStartupMemoryBytes)
        return true;
    char left[64], need[64];
    ZtFormatByteSize(groupRoom, left, sizeof left);
    ZtFormatByteSize(kStartupMemoryBytes, need, sizeof need);
    es.error(
        "The memory group's limit leaves too little memory to start: %s are left, and the "
        "editor needs about %s to start.",
        left, need);
    return false;
}
