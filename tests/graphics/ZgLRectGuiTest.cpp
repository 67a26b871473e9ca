// Pixel rectangles read from and drawn into a real OpenGL window.
#include "tests/graphics/GLTestSupport.h"

#include "graphics/ZgLRect.h"

namespace {

using vgl::pixelAt;

class ZgLRectGuiTest : public vgl::GLTest {
protected:
    // Fills the window with a pattern whose pixel (x, y) has red x, green y
    // and blue 0x55, so that a pixel tells where it came from.
    void drawPattern() {
        vgl::pixelProjection(Width, Height);
        glDisable(GL_DEPTH_TEST);
        glBegin(GL_POINTS);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                glColor3ub(static_cast<GLubyte>(x), static_cast<GLubyte>(y), 0x55);
                glVertex2i(x, y);
            }
        glEnd();
    }
    static uint32_t patternAt(int x, int y) { return (uint32_t(x) << 16) | (uint32_t(y) << 8) | 0x55; }
};

TEST_F(ZgLRectGuiTest, ReadsPixelsAsAlphaBlueGreenRedFromTheBottomRow) {
    drawPattern();
    ZgLRect r;
    ASSERT_TRUE(r.readFromWindow(10, 20, 19, 29));
    EXPECT_EQ(r.width(), 10);
    EXPECT_EQ(r.height(), 10);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r.pixels[0]);
    EXPECT_EQ(bytes[0], 0xff);   // alpha
    EXPECT_EQ(bytes[1], 0x55);   // blue
    EXPECT_EQ(bytes[2], 20);     // green: the row
    EXPECT_EQ(bytes[3], 10);     // red: the column
    bytes = reinterpret_cast<const uint8_t*>(&r.pixels[3 + 2 * 10]);
    EXPECT_EQ(bytes[2], 22);
    EXPECT_EQ(bytes[3], 13);

    // The same pixel count reuses the buffer; another count replaces it.
    uint32_t* buffer = r.pixels;
    ASSERT_TRUE(r.readFromWindow(0, 0, 9, 9));
    EXPECT_EQ(r.pixels, buffer);
    ASSERT_TRUE(r.readFromWindow(0, 0, 9, 10));
    EXPECT_EQ(r.height(), 11);
    bytes = reinterpret_cast<const uint8_t*>(&r.pixels[10 * 10]);
    EXPECT_EQ(bytes[2], 10);
}

TEST_F(ZgLRectGuiTest, DrawsBackWhereItWasRead) {
    drawPattern();
    ZgLRect r;
    ASSERT_TRUE(r.readFromWindow(40, 30, 59, 44));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    r.draw();
    EXPECT_EQ(pixelAt(40, 30), patternAt(40, 30));
    EXPECT_EQ(pixelAt(59, 44), patternAt(59, 44));
    EXPECT_EQ(pixelAt(39, 30), 0u);
    EXPECT_EQ(pixelAt(60, 44), 0u);
    EXPECT_EQ(pixelAt(40, 45), 0u);
    // The layer's matrix bookkeeping is balanced and model-view selected.
    EXPECT_EQ(ZgMatrixStackDepth(ZgModelviewMode), 1);
    EXPECT_EQ(ZgMatrixStackDepth(ZgProjectionMode), 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

// A raster position left of the window would be invalid and draw nothing;
// the rectangle still shows its part inside the window.
TEST_F(ZgLRectGuiTest, DrawingAtANegativePositionShowsTheVisiblePart) {
    drawPattern();
    ZgLRect r;
    ASSERT_TRUE(r.readFromWindow(100, 50, 129, 69));   // 30 x 20
    glClear(GL_COLOR_BUFFER_BIT);
    r.drawAt(-10, -5);
    // Window pixel (0, 0) shows the rectangle's pixel (10, 5).
    EXPECT_EQ(pixelAt(0, 0), patternAt(110, 55));
    EXPECT_EQ(pixelAt(19, 14), patternAt(129, 69));
    EXPECT_EQ(pixelAt(20, 0), 0u);
    EXPECT_EQ(pixelAt(0, 15), 0u);

    glClear(GL_COLOR_BUFFER_BIT);
    r.drawAt(Width - 5, Height - 5);   // past the other corner
    EXPECT_EQ(pixelAt(Width - 5, Height - 5), patternAt(100, 50));
    EXPECT_EQ(pixelAt(Width - 1, Height - 1), patternAt(104, 54));
}

TEST_F(ZgLRectGuiTest, AlphaScaleAppliesWhileDrawing) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t bytes[4] = {200, 0, 0, 255};   // alpha 200, red
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    std::vector<uint32_t> pixels(4, pixel);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ZgDrawPixelRect(pixels.data(), 5, 5, 2, 2, ZgNoDepth, 0.5f);
    glDisable(GL_BLEND);
    uint32_t seen = pixelAt(5, 5);
    EXPECT_NEAR(static_cast<int>(seen >> 16), 100, 1);   // red times alpha 100/255
    GLfloat scale = 0;
    glGetFloatv(GL_ALPHA_SCALE, &scale);
    EXPECT_EQ(scale, 1.0f);
}

}  // namespace
