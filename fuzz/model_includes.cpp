// Model files that include each other, read by path with their INCLUDE
// sections followed. The input holds up to four files separated by lines
// "@@": main.mdl, then a.mdl, b.mdl and c.mdl, written into the process's
// private scratch directory, which is the working directory while they are
// read, so that the relative names in FILE_NAME entries find them there.
// Inputs that could name a file elsewhere (a '/', '$' or '~' anywhere) are
// skipped. Every input must end in model data or messages, never a crash, a
// hang or a huge allocation, however the files include each other
// (themselves, in cycles, many times over); model data that was read holds
// no INCLUDE record and, when its body names are ones a file can hold,
// writes out and reads back.
#include "base/ZtErrorState.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ModelFuzz.h"
#include "model/ZaMDText.h"
#include "model/ZaModelData.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

const char* const kNames[] = {"main.mdl", "a.mdl", "b.mdl", "c.mdl"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find_first_of("/$~") != std::string::npos)
        return 0;
    vfuzz::writeScratchFiles(text, kNames, sizeof kNames / sizeof kNames[0]);
    ZtGlobalErrorState.clear();
    ZaModelData md;
    const bool ok = vfuzz::inScratchDir([&] { return md.readFile(kNames[0], true); });
    if (ok == ZtGlobalErrorState.isError())
        vfuzz::fail("the reader's result and the error state disagree");
    ZtGlobalErrorState.clear();
    if (!ok)
        return 0;
    if (md.includes.count != 0)
        vfuzz::fail("includes are left after they were followed");
    if (size > vfuzz::kRoundTripLimit)
        return 0;
    // BODY_NAME_SUFFIX is taken as written: a suffix holding a blank or a
    // control character gives body names that no BODY section could hold,
    // so such model data is not expected to read back.
    for (int i = 0; i < md.bodies.count; ++i)
        if (!ZaMDIsPrintableName(md.bodies.items[i]->name))
            return 0;
    std::ostringstream out;
    if (!md.write(out)) {
        ZtGlobalErrorState.clear();
        return 0;
    }
    std::istringstream in(out.str());
    ZaModelData back;
    if (!back.readWithHeader(in, ZtStr(), false))
        vfuzz::fail("model data read through includes does not read back");
    ZtGlobalErrorState.clear();
    return 0;
}
