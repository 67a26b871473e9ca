// Scaling files that include each other, read by path with their includes
// followed. The input holds up to four files separated by lines "@@":
// main.scl, then a.scl, b.scl and c.scl, written into the process's private
// scratch directory, which is the working directory while they are read, so
// that the relative names in FILE_NAME entries find them there. Inputs that could
// name a file elsewhere (a '/', '$' or '~' anywhere) are skipped. Every
// input must end in a set or messages, never a crash, a hang or a huge
// allocation, however the files include each other (themselves, in
// cycles, many times over); a set that was read writes out and reads back.
#include "base/ZtErrorState.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ModelFuzz.h"
#include "model/ZaScaling.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

const char* const kNames[] = {"main.scl", "a.scl", "b.scl", "c.scl"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find_first_of("/$~") != std::string::npos)
        return 0;
    vfuzz::writeScratchFiles(text, kNames, sizeof kNames / sizeof kNames[0]);
    ZtGlobalErrorState.clear();
    ZaScaling set;
    const bool ok = vfuzz::inScratchDir([&] { return set.readFile(kNames[0], true); });
    if (ok == ZtGlobalErrorState.isError())
        vfuzz::fail("the reader's result and the error state disagree");
    ZtGlobalErrorState.clear();
    if (!ok)
        return 0;
    if (set.includes.count() != 0)
        vfuzz::fail("includes are left after they were followed");
    std::ostringstream out;
    if (!set.write(out)) {
        ZtGlobalErrorState.clear();
        return 0;
    }
    std::istringstream in(out.str());
    ZaScaling back;
    if (!back.read(in, false))
        vfuzz::fail("a scaling set read through includes does not read back");
    ZtGlobalErrorState.clear();
    return 0;
}
