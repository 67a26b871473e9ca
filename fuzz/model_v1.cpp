// Arbitrary bytes as a model file of either generation read from a stream
// into a body-level model: version-1 records (bodies, materials, lighting
// models, lights, bones, polygons of every kind, triangle meshes, muscles)
// or, at version 2.00, model data built into the model. Every input must end
// in a model or messages, never a crash, a huge allocation or a hang; after
// an error the model is empty. A model that was read writes out as a
// version-1 file that reads back and writes the same text again (unless it
// holds a NaN, see below). The version-1 reader merges a vertex's flex
// effects, and its flex2 effects naming one body, into one; a model built
// from version-2 data can hold them apart, and then the text written
// from it changes once: the text read back must then write itself again.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ModelFuzz.h"
#include "model/ZaModel.h"
#include "model/ZaModelElements.h"
#include "model/ZaPolygon.h"
#include "model/ZaVertex.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

namespace {

bool read(std::istream& in, ZaModel& model) {
    ZtGlobalErrorState.clear();
    const bool ok = vfuzz::inScratchDir([&] { return model.read(in, ZtStr(".")); });
    if (ok == ZtGlobalErrorState.isError())
        vfuzz::fail("the model reader's result and the error state disagree");
    if (!ok && !model.isEmpty())
        vfuzz::fail("a failed read left bodies in the model");
    ZtGlobalErrorState.clear();
    return ok;
}

// True when the version-1 text holds a number written as "nan". A number
// beyond the float range reads as an infinity, and one made from it (a
// version-2 rotation by an infinite angle) can be NaN, which has no number
// text the readers take: such text is not expected to read back.
bool holdsNaN(const std::string& text) {
    for (size_t at = text.find("nan"); at != std::string::npos; at = text.find("nan", at + 1)) {
        const bool startsWord =
            at == 0 || text[at - 1] == ' ' || text[at - 1] == '-' || text[at - 1] == '\n';
        const size_t after = at + 3;
        const bool endsWord = after == text.size() || text[after] == ' ' || text[after] == '\n';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// True when a corner holds two flex effects or two flex2 effects naming one
// body, which the version-1 reader merges.
bool holdsEffectsTheReaderMerges(ZaModel& model) {
    bool found = false;
    auto look = [&found](const ZaVertex& v) {
        int flex = 0;
        std::set<int> flex2Bodies;
        for (int i = 0; i < v.effects.count() && !found; ++i) {
            if (ZaAsFlexEffect(v.effects[i]))
                found = ++flex > 1;
            else if (const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(v.effects[i]))
                found = !flex2Bodies.insert(f->bodyId).second;
        }
    };
    ZaForEachModelVertex(model, look);
    for (const ZaFlexiblePolygon* p : model.flexiblePolygons)
        for (int k = 0; k < p->vertices.count; ++k)
            look(p->vertices.items[k]);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (vfuzz::namesFilesElsewhere(bytes))
        return 0;
    ZtISStream in(bytes.data(), bytes.size());
    ZaModel model;
    if (!read(in, model) || size > vfuzz::kRoundTripLimit)
        return 0;
    const std::string first = vfuzz::v1TextOf(model);
    if (first.empty() || holdsNaN(first))
        return 0;
    std::istringstream again(first);
    ZaModel back;
    if (!read(again, back))
        vfuzz::fail("a written version-1 file does not read back");
    const std::string second = vfuzz::v1TextOf(back);
    if (second == first)
        return 0;
    if (!holdsEffectsTheReaderMerges(model))
        vfuzz::fail("a version-1 file read back does not write the same");
    std::istringstream third(second);
    ZaModel settled;
    if (!read(third, settled) || vfuzz::v1TextOf(settled) != second)
        vfuzz::fail("a version-1 file with merged effects does not write the same when read back");
    return 0;
}
