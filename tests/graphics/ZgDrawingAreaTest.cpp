// The current-window stack, the background-image records and the depth bias
// of drawing areas, on areas whose context switches are only recorded.
#include <gtest/gtest.h>

#include "graphics/ZgDrawingArea.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

std::string switches;   // the names of the areas made current, in order

class RecordingArea : public ZgDrawingArea {
public:
    explicit RecordingArea(const char* n) { name = n; }
    bool isInitialized() const override { return true; }
    bool hasSavedContext() const override { return false; }
    void saveContext() override {}
    void makeContextCurrent() override { switches += name.chars(); }
    void releaseContext() override { switches += "-"; }
    void restoreSavedContext() override {}
};

class ZgDrawingAreaTest : public ::testing::Test {
protected:
    void SetUp() override { switches.clear(); }
    void TearDown() override {
        EXPECT_EQ(ZgDrawingArea::currentNesting(), 0);
        EXPECT_EQ(ZgDrawingArea::currentWindow(), nullptr);
    }
    RecordingArea a{"A"}, b{"B"}, c{"C"};
};

TEST_F(ZgDrawingAreaTest, LeavingAnInnerWindowRestoresTheOuter) {
    a.makeCurrent();
    b.makeCurrent();
    EXPECT_EQ(ZgDrawingArea::currentWindow(), &b);
    EXPECT_EQ(ZgDrawingArea::currentNesting(), 2);
    b.doneCurrent();
    EXPECT_EQ(ZgDrawingArea::currentWindow(), &a);
    a.doneCurrent();
    // B's context is released before A's is made current again.
    EXPECT_EQ(switches, "AB-A");
}

TEST_F(ZgDrawingAreaTest, ReenteringTheCurrentWindowOnlyCounts) {
    a.makeCurrent();
    a.makeCurrent();
    EXPECT_EQ(ZgDrawingArea::currentNesting(), 2);
    a.doneCurrent();
    EXPECT_EQ(ZgDrawingArea::currentWindow(), &a);
    a.doneCurrent();
    EXPECT_EQ(switches, "A");
}

// Entering the inner window twice must not lose the outer one: after both
// inner leaves the outer window's context is current again.
TEST_F(ZgDrawingAreaTest, InnerWindowEnteredTwiceStillRestoresTheOuter) {
    a.makeCurrent();
    b.makeCurrent();
    b.makeCurrent();
    b.doneCurrent();
    EXPECT_EQ(ZgDrawingArea::currentWindow(), &b);
    b.doneCurrent();
    EXPECT_EQ(ZgDrawingArea::currentWindow(), &a);
    a.doneCurrent();
    EXPECT_EQ(switches, "AB-A");
}

TEST_F(ZgDrawingAreaTest, ThreeLevelsUnwindInOrder) {
    a.makeCurrent();
    b.makeCurrent();
    c.makeCurrent();
    c.doneCurrent();
    b.doneCurrent();
    a.doneCurrent();
    EXPECT_EQ(switches, "ABC-B-A");
}

TEST_F(ZgDrawingAreaTest, LeavingTheOutermostKeepsItsContext) {
    a.makeCurrent();
    a.doneCurrent();
    EXPECT_EQ(switches, "A");   // no release
    // A later enter switches again, since no window is recorded as current.
    a.makeCurrent();
    a.doneCurrent();
    EXPECT_EQ(switches, "AA");
}

// A window destroyed while an inner window is current is not made current
// again when the inner one is left.
TEST_F(ZgDrawingAreaTest, DestroyedOuterWindowIsForgotten) {
    auto outer = std::make_unique<RecordingArea>("O");
    outer->makeCurrent();
    a.makeCurrent();
    outer.reset();
    a.doneCurrent();
    EXPECT_EQ(ZgDrawingArea::currentWindow(), &a);
    a.doneCurrent();   // the outer window's own leave, which it can no longer make
    EXPECT_EQ(switches, "OA");
}

TEST_F(ZgDrawingAreaTest, DirectMakeCurrentLeavesTheStackAlone) {
    a.makeCurrentDirect();
    EXPECT_EQ(ZgDrawingArea::currentWindow(), &a);
    EXPECT_EQ(ZgDrawingArea::currentNesting(), 0);
    ZgDrawingArea::forgetCurrentWindow();
    EXPECT_EQ(switches, "A");
}

TEST_F(ZgDrawingAreaTest, LeavingWithoutEnteringChangesNothing) {
    a.doneCurrent();
    EXPECT_EQ(ZgDrawingArea::currentNesting(), 0);
    EXPECT_EQ(switches, "");
}

TEST_F(ZgDrawingAreaTest, DefaultsAndBackgroundImageRecords) {
    EXPECT_EQ(a.width, -1);
    EXPECT_EQ(a.height, -1);
    EXPECT_EQ(a.depthBits, -1);
    EXPECT_TRUE(a.depthImagesAtClear);
    EXPECT_FALSE(a.rgba);
    int x = 7, y = 7;
    a.backgroundImageOffset(0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    uint32_t pixels[4] = {};
    a.setBackgroundImage(pixels, 2, 2, true, 10);
    ASSERT_EQ(a.backgroundImages.count, 1);
    const auto& image = a.backgroundImages.items[0];
    EXPECT_EQ(image.zoom, 1);
    EXPECT_EQ(image.alphaScale, 1);
    EXPECT_EQ(image.depth, 10);

    ZgDrawingArea::BackgroundImage record;
    record.xOffset = 5;
    record.yOffset = -3;
    record.zoom = 2;
    record.alphaScale = 0.5f;
    a.setBackgroundImageRecord(record);
    a.setBackgroundImageRecord(record);
    ASSERT_EQ(a.backgroundImages.count, 1);
    // A new image keeps the offsets, zooms and alpha scale of the old one.
    a.setBackgroundImage(pixels, 1, 4, false, ZgNoDepth);
    ASSERT_EQ(a.backgroundImages.count, 1);
    EXPECT_EQ(a.backgroundImages.items[0].zoom, 2);
    EXPECT_EQ(a.backgroundImages.items[0].alphaScale, 0.5f);
    EXPECT_EQ(a.backgroundImages.items[0].height, 4);
    EXPECT_FALSE(a.backgroundImages.items[0].hasDepth());
    a.backgroundImageOffset(0, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -3);
    a.backgroundImageOffset(1, x, y);   // no such image
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(ZgDrawingAreaTest, DepthBiasMovesNormalisedDepth) {
    struct {
        int depthBits, steps;
        double shift;   // of normalised depth for a point with w = 1
    } cases[] = {
        {24, 1, -64.0 / 65536},   // more than 16 bits count as 16
        {16, 1, -64.0 / 65536},
        {16, -2, 128.0 / 65536},
        {8, 1, -64.0 / 256},
        {-1, 1, -64.0 / 65536},   // never read: taken as 16
        {16, 0, 0},
    };
    for (const auto& c : cases) {
        a.depthBits = c.depthBits;
        a.makeCurrent();
        float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1.5f, -1, 0, 0, -4, 0};   // a perspective
        float before[16];
        std::copy(m, m + 16, before);
        ZgApplyDepthBias(m, c.steps);
        a.doneCurrent();
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(m[4 * column], before[4 * column]);
            EXPECT_EQ(m[4 * column + 1], before[4 * column + 1]);
            EXPECT_EQ(m[4 * column + 3], before[4 * column + 3]);
            EXPECT_FLOAT_EQ(m[4 * column + 2],
                            static_cast<float>(before[4 * column + 2] + c.shift * before[4 * column + 3]))
                << "bits " << c.depthBits << " column " << column;
        }
    }
}

}  // namespace
