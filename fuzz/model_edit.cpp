// A body-level model edited through its members and then saved in both
// generations: each save either refuses the model with an error before
// anything is written (a version-2 save keeps the file that was there), or
// writes a text that reads back without an error with the same body tree,
// material names and texture paths.
//
// Input: a model file (either generation) up to a line "@@", then the
// edits, each a kind byte followed by its fields; names run up to a '\x01'
// byte. Without such a line, or when the file does not read, the edits
// start from a model that holds the reference body alone.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ModelFuzz.h"
#include "model/ZaModel.h"
#include "model/ZaPolygon.h"
#include "model/ZaVertex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class Bytes {
public:
    Bytes(const char* data, size_t size)
        : p_(reinterpret_cast<const uint8_t*>(data)), end_(p_ + size) {}
    bool atEnd() const { return p_ >= end_; }
    uint8_t byte() { return atEnd() ? 0 : *p_++; }
    ZtStr name() {
        std::string s;
        while (!atEnd() && *p_ != 0x01) {
            if (*p_ != 0)
                s += static_cast<char>(*p_);
            ++p_;
        }
        if (!atEnd())
            ++p_;
        return ZtStr(s.c_str());
    }
    // One of count things picked by the next byte; count must be above 0.
    size_t pick(size_t count) { return byte() % count; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

std::vector<int> bodyIds(const ZaModel& model) {
    std::vector<int> ids;
    for (const ZaBody* b : model.bodies)
        if (b)
            ids.push_back(b->id());
    return ids;
}

// A body of the model picked by the input: body 0 only when withZero.
ZaBody* pickBody(Bytes& in, const ZaModel& model, bool withZero) {
    std::vector<int> ids;
    for (int id : bodyIds(model))
        if (id != 0 || withZero)
            ids.push_back(id);
    return ids.empty() ? nullptr : model.body(ids[in.pick(ids.size())]);
}

ZaMaterial* pickMaterial(Bytes& in, const ZaModel& model) {
    std::vector<ZaMaterial*> materials;
    for (ZaMaterial* m : model.materials.items())
        materials.push_back(m);
    return materials.empty() ? nullptr : materials[in.pick(materials.size())];
}

ZaMDSliderGroup* pickGroup(Bytes& in, const ZaModel& model) {
    std::vector<ZaMDSliderGroup*> groups;
    for (ZaMDSliderGroup* g : model.sliderGroups.items())
        if (g)
            groups.push_back(g);
    return groups.empty() ? nullptr : groups[in.pick(groups.size())];
}

// A triangle on the body with a material of the model (or id 1), its corners
// carrying a flex effect, a flex2 effect on a body or a blend effect on a
// slider of the model's groups (or of any name) as the input says.
void addTriangle(Bytes& in, ZaModel& model) {
    ZaBody* body = pickBody(in, model, true);
    if (!body)
        return;
    ZaPolygon p;
    p.bodyId = body->id();
    const ZaMaterial* m = pickMaterial(in, model);
    p.materialId = m ? m->id : 1;
    ZtDArray<ZaVertex> corners;
    for (int i = 0; i < 3; ++i) {
        ZaVertex v(static_cast<float>(in.byte() % 8), static_cast<float>(in.byte() % 8),
                   static_cast<float>(i));
        switch (in.byte() % 4) {
        case 1: v.addEffect(new ZaVertexFlexEffect(static_cast<float>(in.byte()) / 255.0f)); break;
        case 2:
            if (ZaBody* other = pickBody(in, model, false))
                v.addEffect(new ZaVertexFlex2Effect(0.5f, other->id()));
            break;
        case 3: {
            auto* blend = new ZaVertexBlendEffect;
            blend->vector = ZtPoint(0, 1, 0);
            if (ZaMDSliderGroup* g = pickGroup(in, model); g && g->sliders.count > 0) {
                blend->sliderGroup = g->name;
                blend->sliderName =
                    g->sliders.items[in.pick(static_cast<size_t>(g->sliders.count))];
            } else {
                blend->sliderGroup = in.name();
                blend->sliderName = in.name();
            }
            v.addEffect(blend);
            break;
        }
        default: break;
        }
        corners.append(v);
    }
    p.setVertices(corners);
    model.addPolygon(p.bodyId, p);
}

void edit(Bytes& in, ZaModel& model) {
    while (!in.atEnd()) {
        switch (in.byte() % 14) {
        case 0: {
            // Parents are bodies of the model: a body outside the tree of
            // body 0 is not carried by either file form.
            const int id = in.byte();
            if (ZaBody* parent = pickBody(in, model, true))
                model.createBody(id, parent->id(), in.name().chars(), ZtCoordSystem());
            break;
        }
        case 1:
            if (ZaBody* b = pickBody(in, model, true))
                b->setName(in.name());
            break;
        case 2:
            if (ZaBody* b = pickBody(in, model, false))
                model.removeBody(b);
            break;
        case 3:
            if (ZaBody* b = pickBody(in, model, false))
                model.changeBodyId(b, in.byte());
            break;
        case 4: {
            ZaBody* a = pickBody(in, model, false);
            ZaBody* b = pickBody(in, model, false);
            if (a && b && a != b)
                model.swapBodyIds(a->id(), b->id());
            break;
        }
        case 5: {
            ZaMaterial m;
            m.id = static_cast<int>(in.byte()) - 4;
            m.name = in.name();
            model.addMaterial(m);
            break;
        }
        case 6:
            if (ZaMaterial* m = pickMaterial(in, model))
                m->name = in.name();
            break;
        case 7:
            if (ZaMaterial* m = pickMaterial(in, model)) {
                if (m->textures.count == 0)
                    m->textures.append(ZaTexture());
                m->textures.items[0].fileName = in.name();
            }
            break;
        case 8:
            if (ZaMaterial* m = pickMaterial(in, model))
                m->id = static_cast<int>(in.byte()) - 4;
            break;
        case 9: {
            ZaMDSliderGroup group;
            group.name = in.name();
            ZtDArray<ZtStr> sliders;
            for (int n = in.byte() % 4; n > 0; --n)
                sliders.append(in.name());
            group.setSliders(sliders);
            model.sliderGroups.append(new ZaMDSliderGroup(group));
            break;
        }
        case 10:
            if (ZaMDSliderGroup* g = pickGroup(in, model))
                model.removeSliderGroup(g->name);
            break;
        case 11:
            if (ZaMDSliderGroup* g = pickGroup(in, model))
                g->name = in.name();
            break;
        case 12: addTriangle(in, model); break;
        default: model.removeMaterialsNotInUse((in.byte() & 1) != 0); break;
        }
    }
    ZtGlobalErrorState.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > vfuzz::kRoundTripLimit)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find("\n@@\n");
    const std::string file = cut == std::string::npos ? std::string() : bytes.substr(0, cut);
    const size_t editsAt = cut == std::string::npos ? 0 : cut + 4;
    if (vfuzz::namesFilesElsewhere(file))
        return 0;
    ZaModel model;
    ZtGlobalErrorState.clear();
    ZtISStream in(file.data(), file.size());
    if (file.empty() || !vfuzz::inScratchDir([&] { return model.read(in, ZtStr(".")); })) {
        model.clear();
        model.addReferenceBody();
    }
    ZtGlobalErrorState.clear();
    Bytes edits(bytes.data() + editsAt, bytes.size() - editsAt);
    edit(edits, model);
    vfuzz::checkV2Save(model);
    vfuzz::checkV1Save(model);
    ZtGlobalErrorState.clear();
    return 0;
}
