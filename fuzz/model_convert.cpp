// A model file of either generation read into a body-level model and taken
// through the conversions: into model data with and without merging equal
// positions (the data writes a text that reads back and writes the same
// again, or the writer refuses it with an error), saved as version 2 and as
// version 1 (each save refused with an error, or read back with the same
// body tree, material names and texture paths), and the model read back
// from its version-1 text saved as version 2 in turn.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ModelFuzz.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The model data's text; empty when the writer refused it (with an error).
std::string written(const ZaModelData& md) {
    ZtGlobalErrorState.clear();
    std::ostringstream out;
    const bool ok = md.write(out);
    if (ok == ZtGlobalErrorState.isError())
        vfuzz::fail("the model data writer's result and the error state disagree");
    ZtGlobalErrorState.clear();
    return ok ? out.str() : std::string();
}

void checkConversion(const ZaModel& model, bool merge) {
    ZtGlobalErrorState.clear();
    ZaModelData md;
    const bool converted = md.setFromModel(model, merge);
    if (converted == ZtGlobalErrorState.isError())
        vfuzz::fail("the conversion's result and the error state disagree");
    ZtGlobalErrorState.clear();
    if (!converted)
        return;
    const std::string first = written(md);
    if (first.empty())
        return;
    std::istringstream in(first);
    ZaModelData back;
    if (!ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState) || !back.readSections(in, ZtStr()))
        vfuzz::fail("converted model data does not read back");
    ZtGlobalErrorState.clear();
    if (written(back) != first)
        vfuzz::fail("converted model data read back does not write the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size > vfuzz::kRoundTripLimit || vfuzz::namesFilesElsewhere(bytes))
        return 0;
    ZtISStream in(bytes.data(), bytes.size());
    ZaModel model;
    ZtGlobalErrorState.clear();
    if (!vfuzz::inScratchDir([&] { return model.read(in, ZtStr(".")); })) {
        ZtGlobalErrorState.clear();
        return 0;
    }
    ZtGlobalErrorState.clear();
    checkConversion(model, true);
    checkConversion(model, false);
    vfuzz::checkV2Save(model);
    vfuzz::checkV1Save(model);

    // Version 1 and back into version 2.
    const std::string v1 = vfuzz::v1TextOf(model);
    if (v1.empty())
        return 0;
    std::istringstream again(v1);
    ZaModel fromV1;
    if (!fromV1.read(again, ZtStr(".")))
        vfuzz::fail("a saved version-1 file does not read back");
    ZtGlobalErrorState.clear();
    vfuzz::checkV2Save(fromV1);
    return 0;
}
