// Arbitrary bytes through the tagged reader, entry by entry, and the value of
// each block entry again through the reader as the keyword files read their
// nested sections. Every input must end in the end of the input or in one
// message, never a crash or a hang.
#include "base/ZtErrorState.h"
#include "base/ZtReadTag.h"
#include "base/ZtStr.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

void readEntries(const std::string& text, int depth) {
    std::istringstream in(text);
    for (;;) {
        ZtStr tag, value;
        bool colonForm = false;
        if (!ZtReadTag(in, tag, value, &colonForm)) {
            if (!ZtGlobalErrorState.isError())
                vfuzz::fail("a failed entry left no error");
            break;
        }
        if (ZtGlobalErrorState.hasMessages())
            vfuzz::fail("an entry read added a message");
        if (tag.isNull())
            break;
        if (value.isNull())
            vfuzz::fail("an entry has a null value");
        // Values are trimmed and never start with a blank.
        if (colonForm && value.length() > 0 &&
            (value.chars()[0] == ' ' || value.chars()[value.length() - 1] == ' '))
            vfuzz::fail("a colon value keeps its outer blanks");
        if (!colonForm && depth < 4)
            readEntries(value.chars(), depth + 1);
    }
    ZtGlobalErrorState.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZtGlobalErrorState.clear();
    readEntries(std::string(reinterpret_cast<const char*>(data), size), 0);
    return 0;
}
