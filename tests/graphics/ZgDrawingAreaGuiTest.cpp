// Drawing areas on real GLX windows: nesting of make-current calls between
// two windows, the saved context, clearing, background images and the 2-D
// setup, read back from OpenGL.
#include "tests/graphics/GLTestSupport.h"

#include "graphics/ZgDrawingArea.h"

#include <cmath>
#include <vector>

namespace {

using vgl::pixelAt;
using vgl::stencilAt;

class ZgDrawingAreaGuiTest : public vgl::GLTest {
protected:
    // An image of one colour (0xRRGGBB, opaque alpha) in the ABGR layout.
    static std::vector<uint32_t> solid(int w, int h, uint32_t rgb, uint8_t alpha = 255) {
        uint8_t bytes[4] = {alpha, static_cast<uint8_t>(rgb & 0xff), static_cast<uint8_t>((rgb >> 8) & 0xff),
                            static_cast<uint8_t>(rgb >> 16)};
        uint32_t pixel;
        std::memcpy(&pixel, bytes, 4);
        return std::vector<uint32_t>(static_cast<size_t>(w) * h, pixel);
    }
    static ZgDrawingArea::BackgroundImage image(const std::vector<uint32_t>& pixels, int w, int h,
                                                bool opaque, float depth) {
        ZgDrawingArea::BackgroundImage im;
        im.pixels = pixels.data();
        im.width = w;
        im.height = h;
        im.opaque = opaque;
        im.depth = depth;
        return im;
    }
};

TEST_F(ZgDrawingAreaGuiTest, NestedWindowsRestoreEachOthersContexts) {
    vgl::TestWindow other(50, 40);
    ASSERT_TRUE(other.ok());
    // The fixture's window is entered once already.
    EXPECT_EQ(glXGetCurrentDrawable(), window->drawable());
    other.makeCurrent();
    EXPECT_EQ(glXGetCurrentDrawable(), other.drawable());
    EXPECT_EQ(glXGetCurrentContext(), other.contextRecord().context);
    other.makeCurrent();
    other.doneCurrent();
    EXPECT_EQ(glXGetCurrentDrawable(), other.drawable());
    other.doneCurrent();
    EXPECT_EQ(glXGetCurrentDrawable(), window->drawable());
    EXPECT_EQ(glXGetCurrentContext(), window->contextRecord().context);
    EXPECT_EQ(ZgDrawingArea::currentWindow(), window.get());
    // The other window's destructor releases its context; ours is current
    // again for the rest of the test.
}

TEST_F(ZgDrawingAreaGuiTest, SavedContextIsMadeCurrentAgain) {
    vgl::TestWindow other(50, 40);
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(window->hasSavedContext());
    window->saveContext();
    EXPECT_TRUE(window->hasSavedContext());
    other.makeCurrentDirect();
    EXPECT_EQ(glXGetCurrentDrawable(), other.drawable());
    other.restoreSavedContext();   // one saved pair for the whole process
    EXPECT_FALSE(window->hasSavedContext());
    EXPECT_EQ(glXGetCurrentDrawable(), window->drawable());
    window->makeCurrentDirect();
}

// Depth 0.25 and stencil 5 everywhere, as an earlier frame may leave them.
void fillDepthAndStencil() {
    glClearDepth(0.25);
    glClearStencil(5);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearDepth(1.0);
    glClearStencil(0);
}

// The stencil goes with the depth: nothing keeps it from frame to frame
// (the shadow passes clear it before each light), and a depth buffer that
// shares its memory with the stencil is cleared faster whole.
TEST_F(ZgDrawingAreaGuiTest, ClearUsesTheClearColourAndTheDepthAndStencilBuffers) {
    fillDepthAndStencil();
    window->clearColor = 0x00c08040;   // red 0x40, green 0x80, blue 0xc0
    window->clear();
    EXPECT_EQ(pixelAt(0, 0), 0x4080c0u);
    EXPECT_EQ(pixelAt(Width - 1, Height - 1), 0x4080c0u);
    float depth = 0;
    ZgReadDepth(&depth, 10, 10, 10, 10);
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(stencilAt(10, 10), 0);
    EXPECT_EQ(stencilAt(Width - 1, Height - 1), 0);

    // Without a depth buffer only the colour is cleared.
    fillDepthAndStencil();
    window->depthBuffer = false;
    window->clearColor = 0x000000ff;
    window->clear();
    EXPECT_EQ(pixelAt(5, 5), 0xff0000u);
    ZgReadDepth(&depth, 10, 10, 10, 10);
    EXPECT_NEAR(depth, 0.25f, 1e-6f);
    EXPECT_EQ(stencilAt(10, 10), 5);
}

TEST_F(ZgDrawingAreaGuiTest, ImageIsCentredAndMovedByItsOffsets) {
    auto red = solid(20, 10, 0xff0000);
    auto im = image(red, 20, 10, true, ZgNoDepth);
    im.xOffset = 7;
    im.yOffset = -4;
    window->setBackgroundImageRecord(im);
    window->clear();
    // Centred: columns 90..109, rows 70..79; moved by (7, -4).
    int left = (Width - 20) / 2 + 7, bottom = (Height - 10) / 2 - 4;
    EXPECT_EQ(pixelAt(left, bottom), 0xff0000u);
    EXPECT_EQ(pixelAt(left + 19, bottom + 9), 0xff0000u);
    EXPECT_EQ(pixelAt(left - 1, bottom), 0u);
    EXPECT_EQ(pixelAt(left + 20, bottom), 0u);
    EXPECT_EQ(pixelAt(left, bottom - 1), 0u);
    EXPECT_EQ(pixelAt(left, bottom + 10), 0u);

    // Zoomed by 2 x 3: 40 x 30 pixels around the centre (plus the offsets).
    window->backgroundImages.items[0].xZoom = 2;
    window->backgroundImages.items[0].zoom = 1.5f;
    window->backgroundImages.items[0].yZoom = 2;
    window->clear();
    left = static_cast<int>(std::floor(7 + (Width - 60) / 2.0));
    bottom = static_cast<int>(std::floor(-4 + (Height - 30) / 2.0));
    EXPECT_EQ(pixelAt(left, bottom), 0xff0000u);
    EXPECT_EQ(pixelAt(left + 59, bottom + 29), 0xff0000u);
    EXPECT_EQ(pixelAt(left + 60, bottom + 29), 0u);
    float zoom[2];
    glGetFloatv(GL_ZOOM_X, &zoom[0]);
    glGetFloatv(GL_ZOOM_Y, &zoom[1]);
    EXPECT_EQ(zoom[0], 1.0f);
    EXPECT_EQ(zoom[1], 1.0f);
}

// Three blended images at depths 10, none and 5, the one at 5 smaller:
// the first pass draws only the one without depth; the second draws 10,
// then 5 over it.
TEST_F(ZgDrawingAreaGuiTest, ImagesWithDepthWaitForTheSecondPassFarthestFirst) {
    glDisable(GL_DEPTH_TEST);
    auto green = solid(Width, Height, 0x00ff00);
    auto red = solid(Width, Height, 0xff0000);
    auto blue = solid(20, 20, 0x0000ff);
    window->backgroundImages.resize(3);
    window->backgroundImages.items[0] = image(green, Width, Height, false, 10);
    window->backgroundImages.items[1] = image(red, Width, Height, false, ZgNoDepth);
    window->backgroundImages.items[2] = image(blue, 20, 20, false, 5);
    window->depthImagesAtClear = false;
    window->clear();
    EXPECT_EQ(pixelAt(Width / 2, Height / 2), 0xff0000u);
    EXPECT_EQ(pixelAt(3, 3), 0xff0000u);
    // The blended step leaves depth writes off; the last step of the first
    // pass turns them back on and blending off.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);

    window->drawBackgroundImages(true);
    EXPECT_EQ(pixelAt(Width / 2, Height / 2), 0x0000ffu);
    EXPECT_EQ(pixelAt(3, 3), 0x00ff00u);

    // With the second pass at clear, one clear draws all three.
    window->depthImagesAtClear = true;
    window->clear();
    EXPECT_EQ(pixelAt(Width / 2, Height / 2), 0x0000ffu);
    EXPECT_EQ(pixelAt(3, 3), 0x00ff00u);

    window->imagesOff = true;
    window->clear();
    EXPECT_EQ(pixelAt(Width / 2, Height / 2), 0u);
}

TEST_F(ZgDrawingAreaGuiTest, OpaqueImageWithDepthIsDrawnTwiceInTheFirstPass) {
    auto grey = solid(10, 10, 0x808080);
    auto white = solid(10, 10, 0xffffff);
    window->backgroundImages.resize(2);
    window->backgroundImages.items[0] = image(grey, 10, 10, true, 50);
    window->backgroundImages.items[1] = image(white, 10, 10, true, ZgNoDepth);
    window->backgroundImages.items[1].xOffset = 40;
    window->depthImagesAtClear = false;
    window->clear();
    vgl::countDrawsInStencil();
    window->drawBackgroundImages(false);
    EXPECT_EQ(stencilAt(Width / 2, Height / 2), 2);        // with depth: twice
    EXPECT_EQ(stencilAt(Width / 2 + 40, Height / 2), 1);   // without: once
    EXPECT_EQ(stencilAt(5, 5), 0);
    window->drawBackgroundImages(true);                    // opaque: not in the second pass
    EXPECT_EQ(stencilAt(Width / 2, Height / 2), 2);
    glDisable(GL_STENCIL_TEST);
}

TEST_F(ZgDrawingAreaGuiTest, ImageAtADepthIsHiddenByNearerGeometry) {
    // A perspective camera; a square at eye distance 20 covers the centre.
    ZgSetMatrixMode(ZgProjectionMode);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 1, 100);
    ZgSetMatrixMode(ZgModelviewMode);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    auto blue = solid(Width, Height, 0x0000ff);
    window->setBackgroundImage(blue.data(), Width, Height, false, 40);
    window->depthImagesAtClear = false;
    window->clear();
    ZgSetOpaqueFlatColor(0x0000ff00);   // green
    glBegin(GL_QUADS);
    glVertex3f(-2, -2, -20);
    glVertex3f(2, -2, -20);
    glVertex3f(2, 2, -20);
    glVertex3f(-2, 2, -20);
    glEnd();
    window->drawBackgroundImages(true);
    EXPECT_EQ(pixelAt(Width / 2, Height / 2), 0x00ff00u);   // the nearer square stays
    EXPECT_EQ(pixelAt(2, 2), 0x0000ffu);                    // the image where nothing is nearer

    // The same image at depth 10 lies in front of the square.
    window->backgroundImages.items[0].depth = 10;
    window->drawBackgroundImages(true);
    EXPECT_EQ(pixelAt(Width / 2, Height / 2), 0x0000ffu);
}

void customSetup(ZgDrawingArea* area, void* data) {
    *static_cast<ZgDrawingArea**>(data) = area;
    ZgOrtho2D(0, 1, 0, 1);
}

TEST_F(ZgDrawingAreaGuiTest, Setup2DPutsPixelCentresOnIntegers) {
    ZgSetLineWidth(3);
    window->setup2D();
    EXPECT_EQ(window->lineWidthAtSetup2D, 3);
    ZgSetLineWidth(1);
    auto prims = vgl::feedback([] {
        glBegin(GL_POINTS);
        glVertex2i(0, 0);
        glVertex2i(Width - 1, Height - 1);
        glEnd();
    });
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_NEAR(prims[0].vertices[0].x, 0.5f, 1e-4f);
    EXPECT_NEAR(prims[0].vertices[0].y, 0.5f, 1e-4f);
    EXPECT_NEAR(prims[1].vertices[0].x, Width - 0.5f, 1e-4f);
    EXPECT_NEAR(prims[1].vertices[0].y, Height - 0.5f, 1e-4f);

    ZgDrawingArea* seen = nullptr;
    window->setup2DFunction = customSetup;
    window->setup2DClientData = &seen;
    window->setup2D();
    EXPECT_EQ(seen, window.get());
    EXPECT_FLOAT_EQ(vgl::getMatrix(GL_PROJECTION_MATRIX)[0], 2.0f);
}

}  // namespace
