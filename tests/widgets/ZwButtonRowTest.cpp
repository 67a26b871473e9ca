// The button row's placement arithmetic, without X.
#include <gtest/gtest.h>   // before the X headers, which define None

#include "widgets/ZwButtonRow.h"

#include <vector>

namespace {

std::vector<int> offsets(Dimension parentWidth, Dimension buttonWidth, std::vector<int> starts, int count) {
    std::vector<Dimension> out(static_cast<size_t>(count), 9999);
    ZwButtonRowOffsets(parentWidth, buttonWidth, starts.data(), static_cast<int>(starts.size()), count,
                       out.data());
    return std::vector<int>(out.begin(), out.end());
}

TEST(ZwButtonRow, LinesSpreadAcrossTheFormInThreeEMinusOneShares) {
    struct Case {
        const char* what;
        Dimension parentWidth, buttonWidth;
        std::vector<int> starts;
        int count;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // free 60: offset 3*60/8 = 22, gap 7.
        {"three buttons", 300, 80, {0}, 3, {22, 109, 196}},
        // second line: free 140, offset 2*140/5 = 56, gap 28.
        {"two lines", 300, 80, {0, 3}, 5, {22, 109, 196, 56, 164}},
        {"one button", 300, 80, {0}, 1, {110}},   // free 220, offset 220/2
        {"exact fit", 240, 80, {0}, 3, {0, 80, 160}},
        {"too narrow", 200, 80, {0}, 3, {0, 80, 160}},
        {"narrow second line", 200, 80, {0, 1}, 4, {60, 0, 80, 160}},
        {"no buttons", 300, 80, {0}, 0, {}},
        // Starts that break the rules are passed over.
        {"repeated start", 300, 80, {0, 3, 3}, 5, {22, 109, 196, 56, 164}},
        {"start past the end", 300, 80, {0, 7}, 3, {22, 109, 196}},
        {"descending start", 300, 80, {0, 3, 1}, 5, {22, 109, 196, 56, 164}},
        {"no starts", 300, 80, {}, 3, {22, 109, 196}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offsets(c.parentWidth, c.buttonWidth, c.starts, c.count), c.expected) << c.what;
}

TEST(ZwButtonRow, OffsetsWrapAsSixteenBitValues) {
    // 700 buttons of width 100 do not fit; the running offset wraps at 65536.
    std::vector<int> o = offsets(100, 100, {0}, 700);
    EXPECT_EQ(o[655], 65500);
    EXPECT_EQ(o[656], (656 * 100) % 65536);
}

TEST(ZwButtonRow, NewRowIsOneGroupWithNothingCached) {
    ZwButtonRow row;
    ASSERT_EQ(row.groupStarts.count, 1);
    EXPECT_EQ(row.groupStarts.items[0], 0);
    EXPECT_EQ(row.count(), 0);
    EXPECT_EQ(row.widthValid, 0);
    EXPECT_EQ(row.heightValid, 0);
    EXPECT_TRUE(row.allInParent(nullptr));
    row.relayout();   // an empty row does nothing
}

}  // namespace
