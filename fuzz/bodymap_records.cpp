// Arbitrary text through the body-map record reader of the DOF file, record
// after record. Bad input must end in a message, never a crash or a hang;
// what is read must write out and read back the same (up to the six digits
// of its floats).
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(vfuzz::textUpToZero(data, size));
    for (;;) {
        ZtGlobalErrorState.clear();
        ZaUnlockedBodyMap map;
        if (!map.read(in)) {
            if (!ZtGlobalErrorState.isError())
                vfuzz::fail("a failed body map left no error");
            break;
        }
        if (size > vfuzz::kRoundTripLimit)
            continue;
        std::ostringstream out;
        if (!map.write(out))
            vfuzz::fail("a body map read from a record does not write");
        // Floats are written with six digits: the first write may round, a
        // second one of the map read back writes the same text.
        const std::string first = out.str();
        std::istringstream again(first);
        ZaUnlockedBodyMap back;
        std::ostringstream out2;
        if (!back.read(again) || !back.write(out2))
            vfuzz::fail("a written body map does not read back");
        if (first != out2.str())
            vfuzz::fail("a body map read back does not write the same");
    }
    ZtGlobalErrorState.clear();
    return 0;
}
