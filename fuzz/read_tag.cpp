// Arbitrary bytes through the tagged reader, entry by entry, and the value of
// each block entry again through the reader as the keyword files read their
// nested sections. Every input must end in the end of the input or in one
// message, never a crash or a hang. The same bytes are also read from
// memory with every block taken in place where the reader can: entry for
// entry, at every depth, that reading must give what the copying one gives
// (a block in place standing for its lines without their leading blanks).
#include "base/ZtErrorState.h"
#include "base/ZtReadTag.h"
#include "base/ZtStr.h"
#include "base/ZtStream.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The lines of a block taken in place without the blanks and tabs that
// start them: the value the copying reader gives the block.
std::string withoutIndentation(std::string_view block) {
    std::string lines;
    for (size_t pos = 0; pos < block.size();) {
        size_t eol = block.find('\n', pos);
        if (eol == std::string_view::npos)
            vfuzz::fail("a block taken in place does not end with a line end");
        pos = block.find_first_not_of(" \t", pos);
        lines.append(block.substr(pos, eol + 1 - pos));
        pos = eol + 1;
    }
    return lines;
}

// Reads the entries of in; each described in *entries (nested blocks
// included) for the comparison of both ways of reading.
void readEntries(std::istream& in, bool inPlace, int depth, std::string* entries) {
    for (;;) {
        ZtStr tag, value;
        bool colonForm = false;
        std::string_view block;
        bool ok = inPlace
                      ? ZtReadTag(
                            in, tag, value, &colonForm, [](const ZtStr&) { return true; }, &block)
                      : ZtReadTag(in, tag, value, &colonForm);
        if (!ok) {
            if (!ZtGlobalErrorState.isError())
                vfuzz::fail("a failed entry left no error");
            *entries += "error: ";
            *entries += ZtGlobalErrorState.message()->text().chars();
            break;
        }
        if (ZtGlobalErrorState.hasMessages())
            vfuzz::fail("an entry read added a message");
        if (tag.isNull())
            break;
        if (block.data() && !value.isNull())
            vfuzz::fail("a block taken in place also has a value");
        if (!block.data() && value.isNull())
            vfuzz::fail("an entry has a null value");
        // Values are trimmed and never start with a blank.
        if (colonForm && value.length() > 0 &&
            (value.chars()[0] == ' ' || value.chars()[value.length() - 1] == ' '))
            vfuzz::fail("a colon value keeps its outer blanks");
        *entries += std::string(tag.chars()) + (colonForm ? ":" : "{") +
                    (block.data() ? withoutIndentation(block) : std::string(value.chars())) + "\n";
        if (!colonForm && depth < 4) {
            *entries += "[";
            if (block.data()) {
                ZtISStream inner(block.data(), block.size());
                readEntries(inner, true, depth + 1, entries);
            } else {
                ZtISStream inner(value.chars());
                readEntries(inner, inPlace, depth + 1, entries);
            }
            *entries += "]";
        }
    }
    ZtGlobalErrorState.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZtGlobalErrorState.clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream copying(text);
    std::string copied, inPlace;
    readEntries(copying, false, 0, &copied);
    ZtISStream inMemory(text.data(), text.size());
    readEntries(inMemory, true, 0, &inPlace);
    if (copied != inPlace)
        vfuzz::fail("reading blocks in place gives other entries than copying them");
    return 0;
}
