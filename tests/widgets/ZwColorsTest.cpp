// Luminance, tints and the contrast rule, without X.
#include <gtest/gtest.h>   // before the X headers, which define None

#include "widgets/ZwColors.h"

#include <array>

namespace {

TEST(ZwColors, LuminanceWeighsTheChannels) {
    struct Case {
        float r, g, b, luminance;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f},
        {1, 1, 1, 1.0f},
        {1, 0, 0, 0.546809f},   // sqrt(0.299)
        {0, 1, 0, 0.766159f},   // sqrt(0.587)
        {0, 0, 1, 0.337639f},   // sqrt(0.114)
        {0.5f, 0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ZwLuminance(c.r, c.g, c.b), c.luminance, 1e-6f) << c.r << " " << c.g << " " << c.b;
}

TEST(ZwColors, TintsMixSixtyPercentOfTheColourWithBlackOrWhite) {
    struct Case {
        float r, g, b;
        int darken;
        std::array<int, 3> out;
    };
    const Case cases[] = {
        {1, 1, 1, 1, {153, 153, 153}},   // white darkened
        // 0.4 computed in single precision times 255 truncates to 101.
        {0, 0, 0, 0, {101, 101, 101}},   // black lightened
        {1, 0, 0, 1, {153, 0, 0}},
        {1, 0, 0, 0, {255, 101, 101}},
        {0.5f, 0.25f, 0, 0, {178, 140, 101}},
    };
    for (const Case& c : cases) {
        int out[3];
        ZwTintRGB(c.r, c.g, c.b, c.darken, out);
        EXPECT_EQ((std::array<int, 3>{out[0], out[1], out[2]}), c.out)
            << c.r << " " << c.g << " " << c.b << " darken " << c.darken;
    }
}

TEST(ZwColors, ContrastTintsUnlessLuminancesDifferByMoreThanAHalf) {
    struct Case {
        float pixel, foreground;
        int tint;   // 0 none, 1 lighten, 2 darken
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0},    // white under black text
        {0.5f, 0.0f, 1},    // exactly 0.5 apart: tinted
        {0.51f, 0.0f, 0},
        {0.0f, 0.0f, 1},    // black under black text is lightened
        {1.0f, 1.0f, 2},    // white under white text is darkened
        {0.6f, 0.5f, 2},    // light text (0.5 counts as light)
        {0.6f, 0.49f, 1},
        {0.0f, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZwContrastTint(c.pixel, c.foreground), c.tint) << c.pixel << " under " << c.foreground;
}

}  // namespace
