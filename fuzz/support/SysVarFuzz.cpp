#include "fuzz/support/SysVarFuzz.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaSysVarFile.h"
#include "fuzz/support/FuzzSupport.h"

#include <sstream>

namespace vfuzz {

void checkSysVarFile(const std::string& prefix, const std::string& bytes, bool byPath) {
    const std::string text = prefix + bytes;
    ZtGlobalErrorState.clear();
    std::istringstream in(text);
    ZaMotion m;
    m.read(in);
    const bool readOk = !ZtGlobalErrorState.isError();
    ZtGlobalErrorState.clear();

    if (byPath && text.size() <= kRoundTripLimit) {
        ZaMotion fromFile;
        fromFile.read(writeScratchFile("motion.sv", text).c_str());
        // What a failed read leaves behind is not to be used, and differs.
        if (ZtGlobalErrorState.isError() == readOk ||
            (readOk && fromFile.numFrames() != m.numFrames()))
            fail("a sysvar file reads differently by path");
        ZtGlobalErrorState.clear();
    }

    // The scan of the frame ids reads the same frames as the reader.
    std::istringstream scan(text);
    ZtDArray<int> ids;
    ZaSysVarStreamFrameIds(scan, ids);
    const bool scanOk = !ZtGlobalErrorState.isError();
    ZtGlobalErrorState.clear();
    if (readOk && scanOk && ids.count != m.numFrames())
        fail("the frame-id scan and the reader see different frames");

    // A motion that was read is written in its own form and must read back
    // with as many frames. (Not compared value by value: NaN values never
    // compare equal and the text form keeps 8 digits.)
    if (readOk && !m.isEmpty() && text.size() <= kRoundTripLimit) {
        std::ostringstream out;
        ZtErrorState es;
        m.write(out, es);
        if (!es.isError()) {
            std::istringstream again(out.str());
            ZaMotion back;
            back.read(again);
            if (ZtGlobalErrorState.isError() || back.numFrames() != m.numFrames())
                fail("a motion written out does not read back");
        }
    }
    ZtGlobalErrorState.clear();
}

}  // namespace vfuzz
