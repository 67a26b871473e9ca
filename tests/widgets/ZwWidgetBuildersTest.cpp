// Integer lists read from resource text, without X.
#include <gtest/gtest.h>   // before the X headers, which define None

#include "widgets/ZwWidgetBuilders.h"

#include <vector>

namespace {

TEST(ZwWidgetBuilders, IntArrayResourceTextKeepsTheIntegers) {
    struct Case {
        const char* text;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"3  7 x 12 ", {3, 7, 12}},
        {"", {}},
        {"   ", {}},
        {"-4 +5 0", {-4, 5, 0}},
        {"1,2 3", {3}},              // "1," is not wholly an integer
        {"12345678901 1", {1}},      // out of range
        {"7\t8 9", {9}},             // only blanks separate
        {"0x10 010", {10}},          // decimal only
        {"42", {42}},
    };
    for (const Case& c : cases) {
        ZtIntArray values(3, 9, 0);   // replaced, not appended to
        ZwParseIntArray(c.text, values);
        EXPECT_EQ(std::vector<int>(values.items, values.items + values.count), c.values) << '"' << c.text << '"';
    }
    ZtIntArray values(2, 1, 1);
    ZwParseIntArray(nullptr, values);
    EXPECT_EQ(values.count, 0);
}

}  // namespace
