// Arbitrary bytes through the prediction sysvar file reader, as they are and
// after the prediction header. Every input must end in a one-frame motion or
// a message, never a crash or a hang.
#include "base/ZtErrorState.h"
#include "bodymap/ZaMotion.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* prefix : {"", "Zelk System Variable Prediction File\nv1.00\n"}) {
        ZtGlobalErrorState.clear();
        std::istringstream in(prefix + bytes);
        ZaMotion m;
        m.readPrediction(in);
        if (!ZtGlobalErrorState.isError() && m.numFrames() > 1)
            vfuzz::fail("a prediction file gave more than one frame");
    }
    ZtGlobalErrorState.clear();
    return 0;
}
