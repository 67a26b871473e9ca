// A DOF document built through its members from arbitrary bytes (body maps
// with any ids, material maps, slider groups and sliders with any names and
// ids, includes with any file names): the writer either refuses it with an
// error before writing anything, or writes a text that reads back without
// an error into an equal document.
//
// Input: a sequence of records, each a kind byte followed by its fields;
// ints are 4 bytes (little end first), names run up to a '\x01' byte.
#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool atEnd() const { return p_ >= end_; }
    uint8_t byte() { return atEnd() ? 0 : *p_++; }
    int32_t int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    // A small int most of the time, so that ids often fall within the limits.
    int32_t id() {
        const uint8_t b = byte();
        return b < 0xf0 ? static_cast<int32_t>(b) - 4 : int32();
    }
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

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

void build(Bytes& in, ZaMapping& doc) {
    int lastBody = -1;
    while (!in.atEnd()) {
        switch (in.byte() % 6) {
        case 0: {
            ZaUnlockedBodyMap map;
            map.bodyId = in.id();
            for (int code = 1; code <= 6; ++code)
                map.appendSimple(code, in.id());
            // In the order the document's own members keep a body map in.
            map.normalize();
            if (doc.addBodyMapCopy(map))
                lastBody = map.bodyId;
            break;
        }
        case 1: {
            // An id outside the document's range, set on a body map in place.
            const int id = in.int32();
            if (lastBody >= 0 && (id < 0 || id > ZaMaxBodyId))
                doc.bodyMap(lastBody)->bodyId = id;
            lastBody = -1;
            break;
        }
        case 2:
            doc.materialTextureIndexMaps.append(ZaMaterialTextureIndexMap{in.id(), in.id()});
            break;
        case 3: {
            ZaBlendEffectMap map;
            map.sliderGroup = in.name();
            const int n = in.byte() % 4;
            for (int i = 0; i < n; ++i) {
                ZaBlendEffectSlider slider;
                slider.slider = in.name();
                slider.sysVarId = in.id();
                map.sliders.push_back(slider);
            }
            doc.blendEffectMaps.push_back(map);
            break;
        }
        case 4: {
            const ZtStr file = in.name();
            const int bodyOffset = in.id();
            doc.addInclude(file, bodyOffset, in.id());
            break;
        }
        default:
            // The variable that include names are contracted by and expand.
            ::setenv("HALVERN_DATA_DIR", in.name().chars(), 1);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > vfuzz::kRoundTripLimit)
        return 0;
    ::setenv("HALVERN_DATA_DIR", "/data", 1);
    Bytes in(data, size);
    ZaMapping doc;
    build(in, doc);

    ZtGlobalErrorState.clear();
    std::ostringstream out;
    const bool written = doc.write(out);
    const bool refused = ZtGlobalErrorState.isError();
    ZtGlobalErrorState.clear();
    if (!written) {
        if (!refused)
            vfuzz::fail("the DOF writer gives up without a message");
        if (!out.str().empty())
            vfuzz::fail("the DOF writer refuses a document after writing part of it");
        return 0;
    }
    std::istringstream again(out.str());
    ZaMapping back;
    back.read(again, false);
    if (ZtGlobalErrorState.isError())
        vfuzz::fail("a written DOF file does not read back");
    ZtGlobalErrorState.clear();
    if (!(back == doc))
        vfuzz::fail("a written DOF file reads back as another document");
    return 0;
}
