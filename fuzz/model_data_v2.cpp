// Arbitrary bytes through the version-2 model file reader (header and
// sections) into model data: every input must end in model data or
// messages, never a crash, a huge allocation or a hang. The bytes are read
// twice, from a stream that copies each section out and from memory, where
// the large sections are read where they stand; both must give the same
// result, messages and model data. Model data that was read must write
// out, read back, and write the same text again.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "model/ZaModelData.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The result of reading in, with the messages it left in *messages.
bool read(std::istream& in, ZaModelData& md, std::string* messages) {
    ZtGlobalErrorState.clear();
    const bool ok = ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState) &&
                    md.readSections(in, ZtStr("/models"));
    if (ok && ZtGlobalErrorState.isError())
        vfuzz::fail("a read that succeeded left an error");
    if (!ok && !ZtGlobalErrorState.isError())
        vfuzz::fail("a read that failed left no error");
    messages->clear();
    for (ZtErrorMessage* m = ZtGlobalErrorState.message(); m; m = m->next())
        *messages += std::string(m->text().chars()) + "\n";
    ZtGlobalErrorState.clear();
    return ok;
}

// The model data's text; empty when the writer refused it.
std::string written(const ZaModelData& md) {
    ZtGlobalErrorState.clear();
    std::ostringstream out;
    const bool ok = md.write(out);
    ZtGlobalErrorState.clear();
    return ok ? out.str() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ZtTextStream copying(text, 4096);
    ZtISStream inMemory(text.data(), text.size());
    ZaModelData md, inPlace;
    std::string said, saidInPlace;
    const bool ok = read(copying, md, &said);
    if (read(inMemory, inPlace, &saidInPlace) != ok || saidInPlace != said)
        vfuzz::fail("reading from memory gives another result or other messages");
    if (!ok || size > vfuzz::kRoundTripLimit)
        return 0;
    const std::string first = written(md);
    if (written(inPlace) != first)
        vfuzz::fail("reading from memory gives other model data");
    if (first.empty())
        return 0;
    ZaModelData back;
    std::istringstream again(first);
    if (!read(again, back, &said))
        vfuzz::fail("written model data does not read back");
    if (written(back) != first)
        vfuzz::fail("model data read back does not write the same");
    return 0;
}
