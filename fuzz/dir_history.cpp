// Arbitrary bytes as a directory history file, from a stream (as they are
// and after the header) and by path through load(). Every input must be read
// or refused, never a crash or a hang; the text written for a history read
// must read back and write the same text again.
#include "base/ZtDirHistory.h"
#include "base/ZtErrorState.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

std::string written(ZtDirHistLib& history) {
    std::ostringstream out;
    history.write(out);
    ZtGlobalErrorState.clear();
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* header : {"", "Halvern Directory History File\nv1.00\n"}) {
        ZtGlobalErrorState.clear();
        std::istringstream in(header + text);
        ZtDirHistLib history;
        bool ok = history.read(in);
        ZtGlobalErrorState.clear();

        if (size > vfuzz::kRoundTripLimit)
            continue;
        ZtDirHistLib loaded;
        loaded.setFile(vfuzz::writeScratchFile("history", header + text).c_str());
        loaded.load();
        ZtGlobalErrorState.clear();

        if (!ok)
            continue;
        const std::string first = written(history);
        if (written(loaded) != first)
            vfuzz::fail("a history file loads differently than it reads");
        std::istringstream again(first);
        ZtDirHistLib back;
        if (!back.read(again))
            vfuzz::fail("a written history does not read back");
        ZtGlobalErrorState.clear();
        if (written(back) != first)
            vfuzz::fail("a history read back does not write the same");
    }
    return 0;
}
