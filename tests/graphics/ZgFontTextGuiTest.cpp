// OpenGL text with the embedded faces, read back from GL: where the glyph
// pixels land, how the raster position moves, bytes outside the printable
// range, the records of display lists per context, size and scaling, and
// the textured set.
#include "tests/graphics/GLTestSupport.h"

#include "graphics/ZgFontText.h"
#include "graphics/ZtFont.h"

#include <GL/gl.h>

namespace {

using vgl::GLTest;

struct Box {
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    int count = 0;
};

// The box of the pixels that are not black.
Box litBox(int w, int h) {
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Box b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            ++b.count;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.bottom = std::min(b.bottom, y);
            b.top = std::max(b.top, y);
        }
    return b;
}

float rasterX() {
    GLfloat p[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, p);
    return p[0];
}

class ZgFontTextGuiTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        saved_ = ZgGetTextCallbacks();
        ZgSetTextCallbacks(ZgBitmapTextCallbacks());
        ZgSetFontSize(1);
        ZgSetTextScale(1);
        vgl::pixelProjection(Width, Height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
    void TearDown() override {
        ZgSetTextCallbacks(saved_);
        ZgSetFontSize(0);
        ZgSetTextScale(1);
        GLTest::TearDown();
    }
    ZgTextCallbacks saved_{};
};

TEST_F(ZgFontTextGuiTest, GlyphPixelsLandInTheirBox) {
    const ZtFont* font = ZtCurrentGLFont(true);
    ASSERT_NE(font, nullptr);
    for (char c : {'H', 'g', 'j', '|'}) {
        glClear(GL_COLOR_BUFFER_BIT);
        ZgRasterPos2(40, 60);
        const char text[2] = {c, 0};
        ZgDrawText(text);
        const ZtFont::GlyphBitmap* g = font->glyph(c);
        Box b = litBox(Width, Height);
        ASSERT_GT(b.count, 0) << c;
        // The bitmap spans left .. left + width - 1 from the pen and from
        // top - rows to top - 1 above the baseline; its outer rows and
        // columns hold pixels.
        EXPECT_EQ(b.left, 40 + g->left) << c;
        EXPECT_EQ(b.right, 40 + g->left + g->width - 1) << c;
        EXPECT_EQ(b.top, 60 + g->top - 1) << c;
        EXPECT_EQ(b.bottom, 60 + g->top - g->rows) << c;
    }
    // A line of text: each glyph where the pen has moved to.
    glClear(GL_COLOR_BUFFER_BIT);
    const char* line = "Va rko|gj";
    ZgRasterPos2(10, 70);
    ZgDrawText(line);
    Box expected;
    int pen = 10;
    for (const char* p = line; *p; ++p) {
        const ZtFont::GlyphBitmap* g = font->glyph(*p);
        if (*p != ' ') {
            expected.left = std::min(expected.left, pen + g->left);
            expected.right = std::max(expected.right, pen + g->left + g->width - 1);
            expected.top = std::max(expected.top, 70 + g->top - 1);
            expected.bottom = std::min(expected.bottom, 70 + g->top - g->rows);
        }
        pen += g->advanceX;
    }
    Box b = litBox(Width, Height);
    EXPECT_EQ(b.left, expected.left);
    EXPECT_EQ(b.right, expected.right);
    EXPECT_EQ(b.top, expected.top);
    EXPECT_EQ(b.bottom, expected.bottom);
    EXPECT_EQ(pen - 10, ZgTextWidth(line));
    EXPECT_EQ(ZgTextHeight(), font->ascent + font->descent);
    EXPECT_EQ(ZgTextMaxAscent(), font->ascent);
}

TEST_F(ZgFontTextGuiTest, RasterMovesByTheAdvanceAndOtherBytesDrawNothing) {
    ZgRasterPos2(20, 40);
    const float start = rasterX();
    ZgDrawText("AB");
    EXPECT_FLOAT_EQ(rasterX(), start + ZgTextWidth("AB"));

    glClear(GL_COLOR_BUFFER_BIT);
    ZgRasterPos2(20, 40);
    ZgDrawText("\t\x01\xe9\xff");
    EXPECT_FLOAT_EQ(rasterX(), start) << "the raster position does not move";
    EXPECT_EQ(litBox(Width, Height).count, 0);

    // A tab between two letters draws the two side by side, while the
    // width counts a space for it.
    ZgRasterPos2(20, 40);
    ZgDrawText("A\tB");
    EXPECT_FLOAT_EQ(rasterX(), start + ZgTextWidth("AB"));
    EXPECT_EQ(ZgTextWidth("A\tB"), ZgTextWidth("A B"));
}

TEST_F(ZgFontTextGuiTest, RecordsPerContextSizeAndScaling) {
    GLXContext context = glXGetCurrentContext();
    ZgRasterPos2(5, 5);
    ZgDrawText("x");
    const GLuint first = ZgGLFontFirstList(context, 1, 1.0f, false);
    ASSERT_NE(first, 0u);
    ZgDrawText("y");
    EXPECT_EQ(ZgGLFontFirstList(context, 1, 1.0f, false), first) << "made once";
    EXPECT_EQ(ZgGLFontFirstList(context, 1, 1.0f, true), 0u) << "the textured set has its own";

    // Any change of the scaling is a record of its own.
    ZgSetTextScale(1.0001f);
    ZgDrawText("x");
    const GLuint scaled = ZgGLFontFirstList(context, 1, 1.0001f, false);
    EXPECT_NE(scaled, 0u);
    EXPECT_NE(scaled, first);
    ZgSetTextScale(1);

    // A second context gets its own lists; destroying it forgets them.
    GLXContext secondContext = nullptr;
    {
        vgl::TestWindow second(60, 40);
        ASSERT_TRUE(second.ok());
        second.makeCurrent();
        secondContext = glXGetCurrentContext();
        ZgRasterPos2(5, 5);
        ZgDrawText("x");
        EXPECT_NE(ZgGLFontFirstList(secondContext, 1, 1.0f, false), 0u);
        second.doneCurrent();
    }
    EXPECT_EQ(ZgGLFontFirstList(secondContext, 1, 1.0f, false), 0u);
    EXPECT_EQ(ZgGLFontFirstList(context, 1, 1.0f, false), first);
    EXPECT_TRUE(glIsList(first + 'x'));
}

TEST_F(ZgFontTextGuiTest, NoContextNoText) {
    GLXContext context = glXGetCurrentContext();
    glXMakeCurrent(vgui::display(), None, nullptr);
    ZtBitmapTextDraw("abc");  // nothing to draw into, nothing made
    ZtTextureTextDraw("abc");
    glXMakeCurrent(vgui::display(), window->drawable(), context);
    EXPECT_EQ(ZgGLFontFirstList(nullptr, 1, 1.0f, false), 0u);
}

TEST_F(ZgFontTextGuiTest, TexturedSetDrawsBlendedGlyphsAndRestoresState) {
    ZgSetTextCallbacks(ZgTextureTextCallbacks());
    glEnable(GL_DEPTH_TEST);
    float before[16];
    ZgGetModelviewMatrix(before);
    ZgRasterPos2(30, 50);
    ZgDrawText("W");
    const ZtFont* grey = ZtCurrentGLFont(false);
    ASSERT_NE(grey, nullptr);
    const ZtFont::GlyphBitmap* g = grey->glyph('W');
    Box b = litBox(Width, Height);
    ASSERT_GT(b.count, 0);
    EXPECT_GE(b.left, 30 + g->left - 1);
    EXPECT_LE(b.right, 30 + g->left + g->width);
    EXPECT_GE(b.bottom, 50 + g->top - g->rows - 1);
    EXPECT_LE(b.top, 50 + g->top);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    float after[16];
    ZgGetModelviewMatrix(after);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(after[i], before[i]);
    EXPECT_EQ(ZgTextWidth("W"), g->advanceX);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace
