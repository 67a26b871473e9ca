// Arbitrary text through the body-map record reader, the text frame reader
// and the tag parser. Bad input must end in a message, never a crash or a
// hang; what is read must write out and read back the same (body maps up
// to the six digits of their floats).
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "base/ZtStream.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaTagValueList.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void mismatch(const char* what) {
    std::fprintf(stderr, "%s does not read back the same\n", what);
    std::abort();
}

void bodyMaps(const std::string& text) {
    std::istringstream in(text);
    for (int guard = 0; guard < 1000; ++guard) {
        ZaUnlockedBodyMap map;
        if (!map.read(in))
            break;
        ZtOSStream out;
        if (!map.write(out))
            mismatch("a body map read from a record");
        // Floats are written with six digits: the first write may round, a
        // second one of the map read back writes the same text.
        const std::string first = out.str().chars();
        std::istringstream again(first);
        ZaUnlockedBodyMap back;
        ZtOSStream out2;
        if (!back.read(again) || !back.write(out2) || first != out2.str().chars())
            mismatch("a written body map");
    }
    ZtGlobalErrorState.clear();
}

void frames(const std::string& text) {
    std::istringstream in(text);
    for (int guard = 0; guard < 100; ++guard) {
        ZtGlobalErrorState.clear();
        ZaFrame frame;
        if (!frame.readText(in, guard % 4))
            break;
    }
    ZtGlobalErrorState.clear();
    std::istringstream any(text);
    ZaFrame frame;
    frame.readTextAnyLength(any);
    ZtGlobalErrorState.clear();
}

void tags(const std::string& text) {
    for (bool colonForm : {true, false}) {
        ZtStr rest(text.c_str());
        ZaTagValueList* list = nullptr;
        ZtErrorState errors;
        ZaParseTags(rest, list, colonForm, errors);
        ZtErrorState fit;
        if (list && ZaTagsFitOneLine(list, ZtStr(), fit)) {
            ZtStr line = ZaFormatTags(list, colonForm);
            ZaTagValueList* back = nullptr;
            ZtErrorState again;
            ZaParseTags(line, back, colonForm, again);
            if (!ZaTagListsEqual(list, back))
                mismatch("a tag list");
            ZaDeleteTagList(back);
        }
        ZaDeleteTagList(list);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // ZtStr texts hold no zero bytes: the input stops at the first one.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    bodyMaps(text);
    frames(text);
    tags(text);
    return 0;
}
