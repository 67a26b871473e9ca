// Arbitrary bytes through the scaling-file reader from a stream (includes
// recorded, not read): every input must end in a set or messages, never a
// crash, a huge allocation or a hang. A set that was read must write out
// and read back with the same scalings and includes; the text read back
// writes the same again once its numbers have been through the six-decimal
// form.
#include "base/ZtErrorState.h"
#include "fuzz/support/FuzzSupport.h"
#include "model/ZaScaling.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The set's text; empty when the writer refused it.
std::string written(const ZaScaling& set) {
    ZtGlobalErrorState.clear();
    std::ostringstream out;
    const bool ok = set.write(out);
    ZtGlobalErrorState.clear();
    return ok ? out.str() : std::string();
}

bool read(const std::string& text, ZaScaling& set) {
    ZtGlobalErrorState.clear();
    std::istringstream in(text);
    const bool ok = set.read(in, false);
    if (ok == ZtGlobalErrorState.isError())
        vfuzz::fail("the reader's result and the error state disagree");
    ZtGlobalErrorState.clear();
    return ok;
}

// What the text form keeps exactly: which bodies have a scaling, their ids
// and child ids, and the includes.
bool sameExactParts(const ZaScaling& a, const ZaScaling& b) {
    if (a.scalings.count != b.scalings.count || a.includes.count() != b.includes.count())
        return false;
    for (int i = 0; i < a.scalings.count; ++i) {
        const ZaBodyScaling* p = a.scalings.items[i];
        const ZaBodyScaling* q = b.scalings.items[i];
        if ((p == nullptr) != (q == nullptr))
            return false;
        if (!p)
            continue;
        if (p->bodyId != q->bodyId || p->weightedBodyId != q->weightedBodyId ||
            p->childBodyIds.count != q->childBodyIds.count)
            return false;
        for (int k = 0; k < p->childBodyIds.count; ++k)
            if (p->childBodyIds.items[k] != q->childBodyIds.items[k])
                return false;
    }
    for (int i = 0; i < a.includes.count(); ++i)
        if (!(*a.includes[i] == *b.includes[i]))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ZaScaling set;
    if (!read(text, set) || size > vfuzz::kRoundTripLimit)
        return 0;
    const std::string first = written(set);
    if (first.empty())
        return 0;
    ZaScaling back;
    if (!read(first, back))
        vfuzz::fail("a written scaling file does not read back");
    if (!sameExactParts(set, back))
        vfuzz::fail("a written scaling file reads back with other scalings or includes");
    const std::string second = written(back);
    ZaScaling last;
    if (!read(second, last) || written(last) != second)
        vfuzz::fail("a scaling file read back does not write the same");
    return 0;
}
