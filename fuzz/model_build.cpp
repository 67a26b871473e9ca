// Version-2 model files read into model data and built into a body-level
// model: every input must end in a model or messages, never a crash, a huge
// allocation or a hang, whatever the model data holds (bodies whose parents
// or ids clash, geometry naming missing bodies, vertex sets or materials,
// indices past their lists, effects on missing bodies or sliders). The
// builder's result must agree with the error state.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZtISStream in(reinterpret_cast<const char*>(data), size);
    ZtGlobalErrorState.clear();
    ZaModelData md;
    if (!ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState) || !md.readSections(in, ZtStr())) {
        ZtGlobalErrorState.clear();
        return 0;
    }
    ZtGlobalErrorState.clear();
    ZaModel model;
    const bool built = md.buildModel(model);
    if (built == ZtGlobalErrorState.isError())
        vfuzz::fail("the builder's result and the error state disagree");
    if (built && !model.body(0))
        vfuzz::fail("a built model has no reference body");
    ZtGlobalErrorState.clear();
    return 0;
}
