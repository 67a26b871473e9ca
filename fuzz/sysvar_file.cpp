// Arbitrary bytes through the sysvar file readers (text and binary by the
// header they carry, the prediction form, the frame-id scan), and whatever
// reads back written out again: every input must end in a motion or a
// message, never a crash, a hang or an allocation sized by a count the
// bytes do not back.
#include "base/ZtErrorState.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaSysVarFile.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes);
        ZaMotion m;
        m.read(in);
        ZtGlobalErrorState.clear();
        // A motion that was read is written in its own form and read again.
        // (Not compared: NaN values never compare equal, the text form keeps
        // 8 digits, and odd timecode bytes are packed into other parts.)
        if (!m.isEmpty()) {
            std::ostringstream out;
            ZtErrorState es;
            m.write(out, es);
            if (!es.isError()) {
                std::istringstream again(out.str());
                ZaMotion back;
                back.read(again);
            }
        }
        ZtGlobalErrorState.clear();
    }
    {
        std::istringstream in(bytes);
        ZaMotion m;
        m.readPrediction(in);
        ZtGlobalErrorState.clear();
    }
    {
        std::istringstream in(bytes);
        ZtDArray<int> ids;
        ZaSysVarStreamFrameIds(in, ids);
        ZtGlobalErrorState.clear();
    }
    return 0;
}
