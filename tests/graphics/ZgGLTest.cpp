// The parts of the OpenGL wrapper layer that need no OpenGL: the colour
// override, the text forwarders, the font size, the texture-environment
// state, the GLX extension-token search and the look-at matrix arithmetic.
#include <gtest/gtest.h>

#include "graphics/ZgGL.h"
#include "graphics/ZgGLX.h"

#include <cmath>
#include <string>

namespace {

struct ColorOverrideCase {
    uint32_t mask, value, colour, expected;
};

TEST(ZgGLTest, ColorOverrideReplacesMaskedBits) {
    const ColorOverrideCase cases[] = {
        {0xff000000, 0x3f000000, 0x12345678, 0x3f345678},   // alpha forced to 63
        {0, 0, 0x12345678, 0x12345678},                     // no override
        {0x00ffffff, 0x000000ff, 0xff00ff00, 0xff0000ff},   // everything red, alpha kept
        {0x0000ff00, 0, 0xffffffff, 0xffff00ff},            // green cleared
    };
    for (const auto& c : cases) {
        ZgSetColorOverride(c.mask, c.value);
        uint32_t mask = 1, value = 1;
        ZgGetColorOverride(mask, value);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(ZgApplyColorOverride(c.colour), c.expected) << std::hex << c.colour;
    }
    ZgSetColorOverride(0, 0);
}

// Fake text functions that say which one ran and with what.
std::string lastCall;
void fakeDraw(const char* text) { lastCall = std::string("draw ") + text; }
int fakeHeight() { return 11; }
int fakeWidth(const char* text) { return 7 * static_cast<int>(std::string(text).size()); }
int fakeMaxAscent() { return 9; }
int fakeAscent() { return 8; }
int fakeDescent() { return 3; }

TEST(ZgGLTest, TextForwardersCallTheInstalledFunctions) {
    ZgTextCallbacks saved = ZgGetTextCallbacks();
    ZgSetTextCallbacks({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    // Nothing installed: nothing drawn, every measure 0.
    lastCall.clear();
    ZgDrawText("x");
    EXPECT_EQ(lastCall, "");
    EXPECT_EQ(ZgTextHeight(), 0);
    EXPECT_EQ(ZgTextWidth("abc"), 0);
    EXPECT_EQ(ZgTextMaxAscent() + ZgTextAscent() + ZgTextDescent(), 0);

    ZgSetTextCallbacks({fakeDraw, fakeHeight, fakeWidth, fakeMaxAscent, fakeAscent, fakeDescent});
    ZgDrawText("label");
    EXPECT_EQ(lastCall, "draw label");
    EXPECT_EQ(ZgTextHeight(), 11);
    EXPECT_EQ(ZgTextWidth("abc"), 21);
    EXPECT_EQ(ZgTextMaxAscent(), 9);
    EXPECT_EQ(ZgTextAscent(), 8);
    EXPECT_EQ(ZgTextDescent(), 3);
    ZgSetTextCallbacks(saved);
}

TEST(ZgGLTest, FontSizeStaysInsideItsTable) {
    const int cases[][2] = {{0, 0}, {3, 3}, {6, 6}, {7, 6}, {-1, 0}};
    for (const auto& c : cases) {
        ZgSetFontSize(c[0]);
        EXPECT_EQ(ZgFontSize(), c[1]) << c[0];
    }
    ZgSetFontSize(0);
    ZgSetTextScale(1.5f);
    EXPECT_EQ(ZgTextScale(), 1.5f);
    ZgSetTextScale(1.0f);
}

TEST(ZgGLTest, TexEnvStateStartsAtZero) {
    EXPECT_EQ(ZgTexEnv::state(), 0);
    ZgTexEnv::set();
    EXPECT_EQ(ZgTexEnv::state(), 1);
    ZgTexEnv::clear();
    EXPECT_EQ(ZgTexEnv::state(), 0);
}

TEST(ZgGLTest, GLXExtensionTokensMatchWholeAndCaseSensitive) {
    const char* list = "GLX_SGI_swap_control_extra GLX_MESA_swap_control GLX_ARB_x";
    struct {
        const char* name;
        bool found;
    } cases[] = {
        {"GLX_SGI_swap_control", false},    // only a prefix of a token
        {"GLX_MESA_swap_control", true},
        {"GLX_SGI_swap_control_extra", true},
        {"glx_mesa_swap_control", false},   // case matters on the GLX side
        {"GLX_ARB_x", true},                // the last token
        {"GLX_ARB", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ZgFindGLXExtensionToken(list, c.name), c.found) << c.name;
    EXPECT_FALSE(ZgFindGLXExtensionToken(nullptr, "GLX_ARB_x"));
    EXPECT_FALSE(ZgFindGLXExtensionToken("", "GLX_ARB_x"));
    EXPECT_TRUE(ZgFindGLXExtensionToken("  GLX_A  GLX_B ", "GLX_B"));   // runs of blanks
}

// The look-at matrix of an eye on +z looking at the origin is a translation
// by -distance; a twist of 90 degrees turns the picture a quarter clockwise.
TEST(ZgGLTest, LookAtMatrixFromEyeCentreAndTwist) {
    struct {
        float eye[3], center[3], twist;
        float expected[16];
    } cases[] = {
        {{0, 0, 10}, {0, 0, 0}, 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1}},
        {{1, 2, 13}, {1, 2, 3}, 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -13, 1}},
        // From +x: world z runs to the left and y up; twisted by 90 degrees
        // world y runs to the right and z up.
        {{5, 0, 0}, {0, 0, 0}, 90, {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -5, 1}},
        // A twist of -90 degrees turns world x up the screen.
        {{0, 0, 4}, {0, 0, 0}, -90, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, -4, 1}},
    };
    for (const auto& c : cases) {
        float out[16];
        ZgLookAtMatrix(out, c.eye, c.center, c.twist);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << "element " << i;
    }
}

TEST(ZgGLTest, InvalidMatrixModeStopsTheProcess) {
    // The check comes before any OpenGL call, so no context is needed.
    EXPECT_DEATH(ZgMatrixStackDepth(3), "Invalid mode.");
}

}  // namespace
