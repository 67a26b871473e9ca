#include "fuzz/support/DofFuzz.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "fuzz/support/FuzzSupport.h"

#include <sstream>

namespace vfuzz {

std::string dofText(const ZaMapping& doc) {
    ZtGlobalErrorState.clear();
    std::ostringstream out;
    bool written = doc.write(out) && !ZtGlobalErrorState.isError() && static_cast<bool>(out);
    ZtGlobalErrorState.clear();
    return written ? out.str() : std::string();
}

bool readDofChecked(const std::string& text, ZaMapping& doc) {
    ZtGlobalErrorState.clear();
    std::istringstream in(text);
    doc.read(in, false);
    bool ok = !ZtGlobalErrorState.isError();
    ZtGlobalErrorState.clear();
    if (!ok || text.size() > kRoundTripLimit)
        return ok;
    // Floats are written with six digits: the first write may round, the
    // document read back from it writes the same text again.
    const std::string first = dofText(doc);
    if (first.empty())
        return ok;
    ZaMapping back;
    std::istringstream again(first);
    back.read(again, false);
    if (ZtGlobalErrorState.isError())
        fail("a written DOF file does not read back");
    const std::string second = dofText(back);
    ZaMapping last;
    std::istringstream third(second);
    last.read(third, false);
    if (ZtGlobalErrorState.isError() || dofText(last) != second)
        fail("a DOF file read back does not write the same");
    ZtGlobalErrorState.clear();
    return ok;
}

}  // namespace vfuzz
