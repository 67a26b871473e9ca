// The arithmetic of the spread form and the sash form, without X.
#include <gtest/gtest.h>

#include "widgets/ZwSashForm.h"
#include "widgets/ZwSpreadForm.h"

namespace {

// Checks the two pure functions of the spread form against hand-worked numbers. The gap is what is
// left of the length after two shadows and the children, divided by the child count plus one,
// rounded to the nearest pixel and cut at 0.
TEST(ZwSpreadFormTest, GapsAndCentringOffsets) {
    struct Case {
        int along, sum, shadow, count, gap;
    };
    // With 90 pixels and one child of 40 the sum is 50 / 2 + 0.5 = 25.5, which the cast truncates
    // to 25.
    const Case gaps[] = {
        {200, 100, 1, 2, 33},  // (int)(98 / 3 + 0.5)
        {100, 40, 0, 1, 30},   // one child: centred, (int)(60 / 2 + 0.5)
        {90, 40, 0, 1, 25},
        {50, 100, 0, 1, 0},    // wider than the form: no gap, never a negative one
        {400, 548, 1, 10, 0},  // ten buttons in 400 pixels used to get -13 each
        {0, 0, 0, 3, 0},
    };
    for (const Case& c : gaps)
        EXPECT_EQ(ZwSpreadGap(c.along, static_cast<unsigned short>(c.sum), c.shadow, c.count), c.gap)
            << c.along << " " << c.sum << " " << c.shadow << " " << c.count;

    EXPECT_EQ(ZwSpreadCentreOffset(50, 20, 1), 14);   // (int)(28 * 0.5 + 0.5)
    EXPECT_EQ(ZwSpreadCentreOffset(51, 20, 0), 16);
    // A child wider than the form gets a negative offset: -10 * 0.5 + 0.5 = -4.5, truncated toward
    // zero to -4. Unlike the gap, this value is not cut at 0.
    EXPECT_EQ(ZwSpreadCentreOffset(20, 30, 0), -4);
}

TEST(ZwSashFormTest, LayoutSharesTheWidth) {
    struct Case {
        const char* what;
        int width, left, right;
        bool useGiven, keepLeft;
        int leftOut, rightOut;
    };
    // The sash takes 9 pixels, so growing to 400 with the left pane kept gives 400 - 9 - 100 = 291
    // on the right. A right width of -1 stands where no pixel remains for that pane.
    const Case cases[] = {
        {"drag past the right end", 300, 291, 200, true, true, 291, -1},
        {"drag to the left end", 300, 0, 200, true, true, 0, 291},
        {"drag in the middle", 300, 141, 150, true, false, 141, 150},
        {"growing keeps the left width", 400, 100, 191, false, true, 100, 291},
        {"growing widens the left pane", 400, 100, 191, false, false, 200, 191},
        {"shrinking below the left pane", 150, 100, 191, false, false, 0, 141},
        {"narrower than the sash", 5, 0, 0, false, true, 0, -1},
    };
    for (const Case& c : cases) {
        ZwSashPlacement p = ZwSashLayout(c.width, c.left, c.right, c.useGiven, c.keepLeft);
        EXPECT_EQ(p.leftWidth, c.leftOut) << c.what;
        EXPECT_EQ(p.rightWidth, c.rightOut) << c.what;
        // The three widths add up to the form's width unless the right one is -1: 291 + 9 - 1
        // would give 299, not 300.
        if (p.rightWidth >= 0) {
            EXPECT_EQ(p.leftWidth + ZwSashWidth + p.rightWidth, c.width) << c.what;
        }
    }
}

TEST(ZwSashFormTest, FitBeforeRealizingAndDraggedWidths) {
    struct Case {
        int width, left, right;
        bool keepLeft;
        int leftOut, rightOut;
    };
    const Case fits[] = {
        {300, 100, 50, true, 100, 191},
        {300, 100, 50, false, 241, 50},
        {300, 295, 50, true, 291, 0},    // the left pane is cut to leave the sash room
        {300, 295, 50, false, 241, 50},
    };
    for (const Case& c : fits) {
        ZwSashPlacement p = ZwSashFitToWidth(c.width, c.left, c.right, c.keepLeft);
        EXPECT_EQ(p.leftWidth, c.leftOut) << c.width << " " << c.left << " " << c.right;
        EXPECT_EQ(p.rightWidth, c.rightOut) << c.width << " " << c.left << " " << c.right;
    }
    // The new width is the old one plus the pointer's travel, 91 + (400 - 100) = 391, held between
    // 0 and 300 - 9 = 291.
    EXPECT_EQ(ZwSashDraggedWidth(300, 91, 100, 400), 291);
    EXPECT_EQ(ZwSashDraggedWidth(300, 91, 100, -50), 0);
    EXPECT_EQ(ZwSashDraggedWidth(300, 91, 100, 150), 141);
    EXPECT_EQ(ZwSashDraggedWidth(300, 91, 100, 300), 291);   // 291 reaches W - 9 exactly
    EXPECT_EQ(ZwSashDraggedWidth(300, 91, 100, 299), 290);
}

}  // namespace
