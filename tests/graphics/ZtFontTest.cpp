// Glyph bitmaps of the embedded faces: the font chosen for a size index and
// a text scaling, the process-wide font list, metrics and string widths,
// small sizes, the failure block for a face that does not exist, the size
// helpers and the outline diagnostic.
#include "graphics/ZtFont.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgGL.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Exercises font lookup, glyph measurement and the size helpers, comparing results with fixed
// values or with one another. fontOf fetches a font by its four-part key; a failed lookup is
// recorded without stopping the test, so the pointer needs its own null check before use. Fonts
// found this way stay in a process-wide list, so tests compare its count before and after instead
// of expecting a fixed total. The text size, text scale and global error state are shared too, and
// the tests that change them reset them at their end.
ZtFont* fontOf(bool monochrome, int style, int pointSize, bool monospaced) {
    ZtFont* font = nullptr;
    EXPECT_TRUE(ZtFont::find(monochrome, style, pointSize, monospaced, font));
    return font;
}

// The index's size times the scaling is rounded to a whole number, anything below 1 becomes 1, and
// style 1 starts at a rounded size of 24. Index 2 at 0.5 gives 24 x 0.5 = 12 and so falls back to
// style 0.
TEST(ZtFont, SizeIndexAndScalingChooseSizeAndStyle) {
    struct Case {
        int index;
        float scaling;
        int pointSize;
        int style;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, 12, 0},
        {1, 1, 18, 0},
        {2, 1, 24, 1},
        {3, 1, 30, 1},
        {6, 1, 64, 1},
        {6, 2, 128, 1},
        {1, 1.3f, 23, 0},    // 23.4 rounds to 23: regular
        {2, 0.98f, 24, 1},   // 23.52 rounds to 24: bold
        {2, 0.5f, 12, 0},
        {0, 0.02f, 1, 0},    // 0.24 rounds to 0 pixels
        {1, 0, 1, 0},
        {1, -2, 1, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // No expected value is -1, so an output left unwritten fails the comparison.
        int pointSize = -1, style = -1;
        ZgGLFontChoice(c.index, c.scaling, pointSize, style);
        EXPECT_EQ(pointSize, c.pointSize) << "index " << c.index << " scaling " << c.scaling;
        EXPECT_EQ(style, c.style) << "index " << c.index << " scaling " << c.scaling;
    }
}

TEST(ZtFont, CurrentFontFollowsTheLayersTextState) {
    ZgSetFontSize(2);
    ZgSetTextScale(1);
    ZtFont* bold = ZtCurrentGLFont(true);
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->monochrome);
    EXPECT_TRUE(bold->monospaced);
    EXPECT_EQ(bold->pointSize, 24);
    EXPECT_EQ(bold->style, 1);

    // Index 1 is 18 points, and 18 x 1.3 = 23.4 gives 23, just under the bold limit.
    ZgSetFontSize(1);
    ZgSetTextScale(1.3f);
    ZtFont* grey = ZtCurrentGLFont(false);
    ASSERT_NE(grey, nullptr);
    EXPECT_FALSE(grey->monochrome);
    EXPECT_EQ(grey->pointSize, 23);
    EXPECT_EQ(grey->style, 0);
    // The text state outlives this test, so later callers would otherwise get the scaled font.
    ZgSetFontSize(0);
    ZgSetTextScale(1);
}

TEST(ZtFont, FindBuildsOnceAndKeepsEveryKeyApart) {
    ZtFont* a = fontOf(true, 0, 17, true);
    ZtFont* b = fontOf(true, 0, 17, true);
    EXPECT_EQ(a, b);
    // Counted after the first font exists, so that only the variants below can raise the number.
    const int count = ZtFont::all().count;
    // Each variant differs from a in exactly one part of the key. The count grows by 4 only if
    // none of these keys was requested earlier in the process.
    for (ZtFont* other : {fontOf(false, 0, 17, true), fontOf(true, 1, 17, true),
                          fontOf(true, 0, 16, true), fontOf(true, 0, 17, false)})
        EXPECT_NE(other, a);
    EXPECT_EQ(ZtFont::all().count, count + 4);
    // New fonts go to the end of the list, and a braced list is evaluated left to right, so the
    // last variant sits at count + 3. Asking for it again must return that same entry.
    EXPECT_EQ(fontOf(true, 0, 17, false), ZtFont::all().items[count + 3]);
}

TEST(ZtFont, MonospacedFaceMeasuresNarrowAndWideAlike) {
    for (int style = 0; style < 4; ++style) {
        const ZtFont* mono = fontOf(true, style, 18, true);
        ASSERT_NE(mono, nullptr);
        EXPECT_EQ(mono->stringWidth("iiii"), mono->stringWidth("WWWW")) << "style " << style;
        // Rules out the two widths being equal merely because both are 0.
        EXPECT_GT(mono->stringWidth("iiii"), 0);
        const ZtFont* sans = fontOf(true, style, 18, false);
        EXPECT_LT(sans->stringWidth("iiii"), sans->stringWidth("WWWW")) << "style " << style;
    }
}

TEST(ZtFont, StringWidthCountsOtherBytesAsSpaces) {
    const ZtFont* f = fontOf(true, 0, 18, false);
    ASSERT_NE(f, nullptr);
    const int space = f->stringWidth(" ");
    EXPECT_GT(space, 0);
    EXPECT_EQ(f->stringWidth(""), 0);
    EXPECT_EQ(f->stringWidth(nullptr), 0);
    EXPECT_EQ(f->stringWidth("\t"), space);
    // Where char is signed this byte is negative, so it must not be used directly as a glyph
    // index.
    EXPECT_EQ(f->stringWidth("\xe9"), space);
    // Widths add up glyph by glyph, with no kerning between neighbours.
    EXPECT_EQ(f->stringWidth("A\tB"), f->stringWidth("A") + space + f->stringWidth("B"));
    // 127 is the last code with a glyph of its own, so its own advance counts here, not the
    // space's.
    EXPECT_EQ(f->stringWidth("~\x7f"), f->glyph('~')->advanceX + f->glyph(127)->advanceX);
}

TEST(ZtFont, MetricsComeFromTheGlyphs) {
    const ZtFont* f = fontOf(true, 0, 36, true);
    ASSERT_NE(f, nullptr);
    int greatestTop = 0, widest = 0, tallest = 0;
    for (int c = 32; c < 128; ++c) {
        const ZtFont::GlyphBitmap* g = f->glyph(c);
        ASSERT_NE(g, nullptr) << c;
        // A glyph without bitmap data has no part in the expected metrics.
        if (g->data.count == 0)
            continue;
        EXPECT_EQ(g->data.count, g->rows * g->pitch) << c;
        greatestTop = std::max(greatestTop, g->top);
        widest = std::max(widest, g->width);
        tallest = std::max(tallest, g->rows);
    }
    EXPECT_EQ(f->ascent, greatestTop);
    EXPECT_EQ(f->maxGlyphWidth, widest);
    EXPECT_EQ(f->maxGlyphRows, tallest);
    // Descent is derived from the tallest glyph, not measured from the lowest one: 30 rows with an
    // ascent of 26 would give 4.
    EXPECT_EQ(f->descent, f->maxGlyphRows - f->ascent);
    EXPECT_GT(f->descent, 0) << "'g' and 'p' reach below the baseline";
    // The space has no pixels set but moves the pen.
    const ZtFont::GlyphBitmap* space = f->glyph(' ');
    for (int i = 0; i < space->data.count; ++i)
        EXPECT_EQ(space->data.items[i], 0) << i;
    EXPECT_GT(space->advanceX, 0);
    EXPECT_EQ(f->glyph(31), nullptr);
    EXPECT_EQ(f->glyph(128), nullptr);
    // One bit per pixel: a row of 'M' takes whole bytes of 8 pixels.
    EXPECT_GE(f->glyph('M')->pitch * 8, f->glyph('M')->width);
    const ZtFont* grey = fontOf(false, 0, 36, true);
    EXPECT_EQ(grey->glyph('M')->greyLevels, 256);
    // With 256 grey levels a pixel takes a whole byte, so a row needs at least as many bytes as
    // pixels.
    EXPECT_GE(grey->glyph('M')->pitch, grey->glyph('M')->width);
}

TEST(ZtFont, SmallSizesRenderAtFivePixelsUnderTheirOwnKey) {
    const ZtFont* three = fontOf(true, 0, 3, true);
    const ZtFont* five = fontOf(true, 0, 5, true);
    ASSERT_NE(three, nullptr);
    ASSERT_NE(five, nullptr);
    EXPECT_NE(three, five);
    EXPECT_EQ(three->pointSize, 3);
    EXPECT_EQ(three->maxGlyphRows, five->maxGlyphRows);
    EXPECT_EQ(three->ascent, five->ascent);
    EXPECT_EQ(three->stringWidth("abc"), five->stringWidth("abc"));
}

TEST(ZtFont, ClearedGlyphsMeasureNothing) {
    // Built directly instead of through find, so clearing its glyphs cannot empty a font that
    // other callers share.
    ZtFont font(true, 0, 14, false);
    ASSERT_TRUE(font.build());
    EXPECT_GT(font.stringWidth("abc"), 0);
    font.clearGlyphs();
    EXPECT_EQ(font.stringWidth("abc"), 0);
    EXPECT_EQ(font.glyph('a'), nullptr);
}

TEST(ZtFont, AFaceThatDoesNotExistIsNotKept) {
    ZtGlobalErrorState.clear();
    const int count = ZtFont::all().count;
    // The child's output can be compared as a whole, and its error messages do not reach this
    // process: the state checked below holds only those for style 7.
    vtest::ChildResult r = vtest::runInChild([] {
        // A non-null start value shows that a failed find resets the pointer.
        ZtFont* font = reinterpret_cast<ZtFont*>(1);
        bool found = ZtFont::find(true, 4, 18, true, font);
        std::fflush(stderr);
        return found || font != nullptr ? 1 : 0;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output,
              "Unable to create font!!\n  monochrome=1\n  style=4\n  point_size=18\n"
              "  monospaced=1\n");
    ZtFont* font = nullptr;
    EXPECT_FALSE(ZtFont::find(false, 7, 10, false, font));
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(ZtFont::all().count, count);
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState),
              "No embedded font for style 7.\nUnable to create new Font from data.\n");
    ZtGlobalErrorState.clear();
}

TEST(ZtFont, SizeHelpers) {
    // Pairs of request and result. Ties go to the smaller size: 15 is 3 away from both 12 and 18
    // and gives 12. Requests outside 12 to 64 give the nearer end.
    const int cases[][2] = {{12, 12}, {0, 12},  {-5, 12}, {15, 12}, {16, 18}, {21, 18},
                            {27, 24}, {42, 36}, {43, 48}, {56, 48}, {57, 64}, {1000, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(ZtFontNearestSize(c[0]), c[1]) << c[0];
    EXPECT_EQ(ZtFontSizeIndex(64), 6);
    EXPECT_EQ(ZtFontSizeIndex(15), 0);
    EXPECT_EQ(ZtFontSizeIndex(33), 3) << "30 and 36 are both 3 away: the smaller wins";
    ZtArray<int> sizes;
    ZtFontSizes(sizes);
    ASSERT_EQ(sizes.count, 7);
    EXPECT_EQ(sizes.items[0], 12);
    EXPECT_EQ(sizes.items[6], 64);
}

TEST(ZtFont, OutlineDiagnostic) {
    std::ostringstream os;
    ZtFontDumpOutline(os);
    const std::string text = os.str();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("\nContour 0:\nPoint 0: X=", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find(" Flag=1\n"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
