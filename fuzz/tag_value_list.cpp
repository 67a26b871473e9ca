// Arbitrary text through the tag/value list parser, in the colon form and
// the plain form. Bad input must end in a message, never a crash or a hang;
// a list that fits one line must format and read back as the same pairs.
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "bodymap/ZaTagValueList.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vfuzz::textUpToZero(data, size);
    for (bool colonForm : {true, false}) {
        ZtStr rest(text.c_str());
        ZaTagValueList* list = nullptr;
        ZtErrorState errors;
        ZaParseTags(rest, list, colonForm, errors);
        if (list && list->count() == 0)
            vfuzz::fail("the parser left an empty list");
        ZtErrorState fit;
        if (size <= vfuzz::kRoundTripLimit && list && ZaTagsFitOneLine(list, ZtStr(), fit)) {
            ZtStr line = ZaFormatTags(list, colonForm);
            ZaTagValueList* back = nullptr;
            ZtErrorState again;
            ZaParseTags(line, back, colonForm, again);
            if (again.hasMessages() || !ZaTagListsEqual(list, back))
                vfuzz::fail("a formatted tag list does not read back the same");
            ZaDeleteTagList(back);
        }
        ZaDeleteTagList(list);
    }
    return 0;
}
