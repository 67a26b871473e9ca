// Arbitrary text through the text frame record readers (a fixed number of
// value lines, and any number). Bad input must end in a message, never a
// crash or a hang; a frame read must write out and read back the same (its
// values once they have been through the eight-digit text form; the record
// holds no timecode rate).
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "base/ZtTimecode.h"
#include "bodymap/ZaFrame.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

std::string written(const ZaFrame& frame) {
    std::ostringstream out;
    ZtErrorState errors;
    if (!frame.writeText(out, errors))
        return std::string();
    return out.str();
}

// A frame read from the input writes a record that reads back; from then on
// writing and reading give the same frame and the same text.
void checkRoundTrip(const ZaFrame& frame) {
    std::string first = written(frame);
    if (first.empty())
        return;   // tags that do not fit one line are refused by the writer
    ZaFrame back;
    std::istringstream in(first);
    if (!back.readText(in, frame.numValues()))
        vfuzz::fail("a written frame does not read back");
    if (back.frameId != frame.frameId || !ZaTagListsEqual(back.tags, frame.tags) ||
        back.masterTimecode.isEmpty() != frame.masterTimecode.isEmpty() ||
        (!back.masterTimecode.isEmpty() &&
         ZtComparePackedTimecodes(back.masterTimecode.value(), frame.masterTimecode.value()) != 0))
        vfuzz::fail("a written frame reads back with another head");
    std::string second = written(back);
    ZaFrame again;
    std::istringstream in2(second);
    if (!again.readText(in2, back.numValues()) || again != back || written(again) != second)
        vfuzz::fail("a frame read back does not write the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vfuzz::textUpToZero(data, size);
    std::istringstream in(text);
    for (int count = 0;; ++count) {
        ZtGlobalErrorState.clear();
        ZaFrame frame;
        if (!frame.readText(in, count % 4)) {
            if (!ZtGlobalErrorState.isError())
                vfuzz::fail("a failed frame left no error");
            if (frame.numValues() != 0 || !frame.masterTimecode.isEmpty())
                vfuzz::fail("a failed frame kept values or a timecode");
            break;
        }
        if (size <= vfuzz::kRoundTripLimit)
            checkRoundTrip(frame);
    }
    ZtGlobalErrorState.clear();
    std::istringstream any(text);
    for (;;) {
        ZaFrame frame;
        if (!frame.readTextAnyLength(any))
            break;
        if (ZtGlobalErrorState.hasMessages())
            vfuzz::fail("a frame of any length left a message");
    }
    ZtGlobalErrorState.clear();
    return 0;
}
