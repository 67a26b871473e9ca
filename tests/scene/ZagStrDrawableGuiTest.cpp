// The text drawable in a real OpenGL context: where the anchors and offsets
// place the text (through a text set that records each draw with its
// raster position, colour, size and depth test), the shadow copies, the
// text size kept, nothing for hidden, null or empty text; and the glyphs
// of the font module with their black shadow read back as pixels.
#include "tests/graphics/GLTestSupport.h"

#include "drawing/ZagMaterial.h"
#include "graphics/ZgDrawingArea.h"
#include "graphics/ZgFontText.h"
#include "graphics/ZgGL.h"
#include "scene/ZagStrDrawable.h"

#include <GL/gl.h>

#include <string>
#include <vector>

namespace {

using vgl::GLTest;

// One call of the recording text set.
struct DrawCall {
    std::string text;
    int x, y;
    uint32_t rgb;  // 0xRRGGBB of the current colour
    int size;
    bool depthTest;
    bool operator==(const DrawCall& o) const {
        return text == o.text && x == o.x && y == o.y && rgb == o.rgb && size == o.size &&
               depthTest == o.depthTest;
    }
};

std::ostream& operator<<(std::ostream& os, const DrawCall& c) {
    return os << '"' << c.text << "\" at " << c.x << ", " << c.y << " colour " << std::hex << c.rgb
              << std::dec << " size " << c.size << (c.depthTest ? " depth" : " no depth");
}

std::vector<DrawCall> calls;

// Every text is 80 pixels wide, 14 high with a descent of 3.
ZgTextCallbacks recordingSet() {
    ZgTextCallbacks set;
    set.drawText = [](const char* text) {
        float x, y, z;
        ZgGetRasterPos(x, y, z);
        GLfloat c[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        auto byte = [](float v) { return static_cast<uint32_t>(v * 255 + 0.5f); };
        calls.push_back({text, static_cast<int>(x), static_cast<int>(y),
                         byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]), ZgFontSize(),
                         glIsEnabled(GL_DEPTH_TEST) == GL_TRUE});
    };
    set.textHeight = [] { return 14; };
    set.textWidth = [](const char*) { return 80; };
    set.textMaxAscent = [] { return 11; };
    set.textAscent = [] { return 11; };
    set.textDescent = [] { return 3; };
    return set;
}

class ZagStrDrawableGuiTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        saved_ = ZgGetTextCallbacks();
        ZgSetTextCallbacks(recordingSet());
        ZgSetFontSize(1);
        calls.clear();
        vgl::pixelProjection(Width, Height);
        glEnable(GL_DEPTH_TEST);
    }
    void TearDown() override {
        window->width = Width;
        window->height = Height;
        ZgSetTextCallbacks(saved_);
        ZgSetFontSize(0);
        glDisable(GL_DEPTH_TEST);
        GLTest::TearDown();
    }

    ZgTextCallbacks saved_;
};

}  // namespace

TEST_F(ZagStrDrawableGuiTest, AnchorsAndOffsetsPlaceTheText) {
    struct Case {
        const char* what;
        int width, height, horizontal, vertical, xOffset, yOffset;
        int x, y;
    };
    const Case cases[] = {
        {"left, bottom", 500, 300, 0, 0, 7, 9, 7, 9},
        {"right: 500 - 10 - 80", 500, 300, 1, 0, 10, 0, 410, 0},
        {"centre: 250 + 5 - 40", 500, 300, 2, 0, 5, 0, 215, 0},
        {"centre of an odd width: 101 - 40", 201, 300, 2, 0, 0, 0, 61, 0},
        {"top: 300 - 4 - 14 - 3", 500, 300, 0, 1, 0, 4, 0, 279},
        {"vertical centre: 150 + 2 - int(14 - 1.5 + 0.5)", 500, 300, 0, 2, 0, 2, 0, 139},
        {"anchors outside their values", 500, 300, 3, -1, 10, 10, 0, 0},
    };
    ZgDrawingArea& area = *window;  // its pixel size places the text
    ZagStrDrawable label(&area);
    label.string = "Pelvis";
    label.shadow = false;
    label.colour = 0xff0000;  // blue: red is the lowest byte
    label.sizeIndex = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area.width = c.width;
        area.height = c.height;
        label.horizontalAnchor = c.horizontal;
        label.verticalAnchor = c.vertical;
        label.xOffset = c.xOffset;
        label.yOffset = c.yOffset;
        calls.clear();
        label.draw(false);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], (DrawCall{"Pelvis", c.x, c.y, 0x0000ff, 4, false}));
        EXPECT_EQ(ZgFontSize(), 1);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
}

TEST_F(ZagStrDrawableGuiTest, ShadowCopiesGrowWithTheSize) {
    struct Case {
        int sizeIndex;
        std::vector<int> steps;  // the offsets of the black copies, in order
    };
    const Case cases[] = {
        {0, {1}}, {1, {1}}, {2, {2, 1}}, {4, {2, 1}}, {5, {3, 2, 1}}, {6, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeIndex);
        calls.clear();
        ZagDrawShadowedText(20, 30, c.sizeIndex, true, 0x00ff00, "Head");
        std::vector<DrawCall> want;
        for (int k : c.steps)
            want.push_back({"Head", 20 + k, 30 - k, 0x000000, c.sizeIndex, false});
        want.push_back({"Head", 20, 30, 0x00ff00, c.sizeIndex, false});
        EXPECT_EQ(calls, want);
        EXPECT_EQ(ZgFontSize(), 1);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
    // Without a shadow only the text.
    calls.clear();
    ZagDrawShadowedText(20, 30, 6, false, 0xffffff, "Head");
    EXPECT_EQ(calls, (std::vector<DrawCall>{{"Head", 20, 30, 0xffffff, 6, false}}));
}

namespace {

// A text drawable whose text may be null.
struct NullableText : ZagStrDrawableBase {
    using ZagStrDrawableBase::ZagStrDrawableBase;
    ZtStr value;
    ZtStr text() const override { return value; }
};

}  // namespace

TEST_F(ZagStrDrawableGuiTest, NothingIsDrawnForHiddenNullOrEmptyText) {
    struct Case {
        const char* what;
        const char* text;
        bool hidden;
    };
    const Case cases[] = {
        {"null text", nullptr, false},
        {"empty text", "", false},
        {"hidden", "Pelvis", true},
    };
    ZgDrawingArea& area = *window;  // its pixel size places the text
    area.width = 200;
    area.height = 150;
    NullableText label(&area);
    label.sizeIndex = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label.value = ZtStr(c.text);
        label.hidden = c.hidden;
        calls.clear();
        label.draw(false);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(ZgFontSize(), 1);
    }
    // A new text drawable: left, bottom, white, the smallest size, shadowed.
    ZagStrDrawable fresh(&area);
    fresh.string = "x";
    fresh.draw(true);
    EXPECT_EQ(calls, (std::vector<DrawCall>{{"x", 1, -1, 0x000000, 0, false},
                                            {"x", 0, 0, 0xffffff, 0, false}}));
}

TEST_F(ZagStrDrawableGuiTest, TheGlyphsAndTheirShadowReachThePixels) {
    ZgSetTextCallbacks(ZgBitmapTextCallbacks());
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    ZgDrawingArea& area = *window;  // its pixel size places the text
    area.width = Width;
    area.height = Height;
    ZagStrDrawable label(&area);
    label.string = "HH";
    label.sizeIndex = 6;
    label.xOffset = 20;
    label.yOffset = 40;
    for (bool shadow : {false, true}) {
        SCOPED_TRACE(shadow ? "shadowed" : "plain");
        label.shadow = shadow;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        label.draw(false);
        std::vector<unsigned char> rgba(static_cast<size_t>(Width) * Height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int white = 0, black = 0, leftmostWhite = Width, leftmostBlack = Width;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const unsigned char* c = &rgba[(static_cast<size_t>(y) * Width + x) * 4];
                const uint32_t p = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
                if (p == 0xffffff) {
                    ++white;
                    leftmostWhite = std::min(leftmostWhite, x);
                } else if (p == 0) {
                    ++black;
                    leftmostBlack = std::min(leftmostBlack, x);
                }
            }
        EXPECT_GT(white, 100);
        EXPECT_GE(leftmostWhite, 20);
        if (shadow) {
            // The shadow lies 1 to 3 pixels right of the text, so its left
            // edge shows right of the text's.
            EXPECT_GT(black, 50);
            EXPECT_GT(leftmostBlack, leftmostWhite);
        } else {
            EXPECT_EQ(black, 0);
        }
    }
    glClearColor(0, 0, 0, 0);
}
