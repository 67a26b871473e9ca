// Arbitrary bytes through the tagged reader, then each value through the
// value parsers and the timecode parser: every input must end in an entry, the
// end, or a message, never a crash or a hang.
#include "base/ZtErrorState.h"
#include "base/ZtReadTag.h"
#include "base/ZtStr.h"
#include "base/ZtTimecode.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (int guard = 0; guard < 100000; ++guard) {
        ZtStr tag, value;
        if (!ZtReadTag(in, tag, value, nullptr) || tag.isNull())
            break;
        ZtStr rest = value;
        float xyz[3];
        int i;
        ZtStr quoted;
        rest.parseXYZ(xyz);
        rest.parseInt(&i);
        rest.parseQuoted(&quoted);
        rest.parseIdentifier();
        ZtTimecode tc;
        float fraction;
        bool dropFrame;
        ZtParseTimecode(value.chars(), &tc, &fraction, &dropFrame, true);
        ZtGlobalErrorState.clear();
    }
    ZtGlobalErrorState.clear();
    return 0;
}
