// Arbitrary bytes as a model file of either generation built into a graphic
// model, without an OpenGL context or a display: version-1 records through
// the body-level model, version-2 sections (with their includes, resolved
// in a scratch directory) through model data. Every input must end in a
// built model or messages, never a crash, a huge allocation or a hang. A
// failed build leaves the model cleared; a built one keeps the table's
// invariants: the root in slot 0, every body in the slot of its id and
// linked to the body of its parent id, the table ending with a body, every
// material and element sound.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ModelFuzz.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkBuilt(const ZagModel& model) {
    if (model.bodies.count == 0 || !model.body(0) || model.body(0)->id() != 0)
        vfuzz::fail("a built model has no root");
    if (!model.bodies.items[model.bodies.count - 1])
        vfuzz::fail("the body table ends with an empty slot");
    for (int i = 1; i < model.bodies.count; ++i) {
        const ZagBody* b = model.bodies.items[i];
        if (!b)
            continue;
        if (b->id() != i)
            vfuzz::fail("a body is not in the slot of its id");
        if (!b->parentBody() || model.body(b->parentId()) != b->parentBody())
            vfuzz::fail("a body is not linked to the body of its parent id");
    }
    if (model.defaultMaterials.count != 3 || !model.materialsValid())
        vfuzz::fail("a built model's materials are not all alive");
    // A material group that names no material, or one the file does not
    // define, builds its elements without one.
    if (!model.elementsValid(false))
        vfuzz::fail("a built model's elements are not all valid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZtGlobalErrorState.clear();
    ZagModel model;
    vfuzz::inScratchDir([&] {
        ZtISStream in(reinterpret_cast<const char*>(data), size);
        model.readModel(in, ZtStr("."), ZtStr());
        return true;
    });
    const bool failed = ZtGlobalErrorState.isError();
    if (!model.isEmpty()) {
        if (failed)
            vfuzz::fail("a failed build left a model");
        checkBuilt(model);
    } else if (model.bodies.count != 0 || model.materials.count != 0) {
        vfuzz::fail("an empty model holds bodies or materials");
    }
    ZtGlobalErrorState.clear();
    return 0;
}
