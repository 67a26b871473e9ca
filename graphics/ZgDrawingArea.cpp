#include "graphics/ZgDrawingArea.h"

#include "graphics/ZgGL.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

ZgDrawingArea* currentArea = nullptr;
// For each makeCurrent not yet left, the window that was current when it
// was made (null when none was).
ZtDArray<ZgDrawingArea*> enteredFrom;

}  // namespace

ZgDrawingArea::~ZgDrawingArea() {
    if (currentArea == this) currentArea = nullptr;
    for (int i = 0; i < enteredFrom.count; ++i)
        if (enteredFrom.items[i] == this) enteredFrom.items[i] = nullptr;
}

// ---------------------------------------------------------------------------
// The current-window stack

void ZgDrawingArea::makeCurrent() {
    enteredFrom.append(currentArea);
    if (currentArea == this) return;
    makeContextCurrent();
    currentArea = this;
}

void ZgDrawingArea::doneCurrent() {
    if (enteredFrom.count == 0) return;   // not entered: nothing to leave
    ZgDrawingArea* outer = enteredFrom.items[enteredFrom.count - 1];
    enteredFrom.setSize(enteredFrom.count - 1);
    if (enteredFrom.count == 0) {
        currentArea = nullptr;
        return;
    }
    if (outer && outer != currentArea) {
        releaseContext();
        outer->makeContextCurrent();
        currentArea = outer;
    }
}

void ZgDrawingArea::makeCurrentDirect() {
    makeContextCurrent();
    currentArea = this;
}

ZgDrawingArea* ZgDrawingArea::currentWindow() { return currentArea; }
int ZgDrawingArea::currentNesting() { return enteredFrom.count; }
void ZgDrawingArea::forgetCurrentWindow() { currentArea = nullptr; }

// ---------------------------------------------------------------------------
// 2-D setup and clearing

void ZgDrawingArea::setup2D() {
    lineWidthAtSetup2D = ZgLineWidth();
    if (setup2DFunction)
        setup2DFunction(this, setup2DClientData);
    else
        ZgOrtho2D(-0.5, width - 0.5, -0.5, height - 0.5);
}

void ZgDrawingArea::clear() {
    if (rgba) {
        glClearColor((clearColor & 0xff) / 255.0f, ((clearColor >> 8) & 0xff) / 255.0f,
                     ((clearColor >> 16) & 0xff) / 255.0f, 0.0f);
    } else {
        ZgClearIndex(clearColor);
    }
    // The stencil goes with the depth: no drawing keeps stencil values from
    // one frame to the next, and where the two share their memory (24-bit
    // depth, 8-bit stencil) clearing both is a plain fill, clearing the
    // depth alone a masked one.
    glClear(GL_COLOR_BUFFER_BIT | (depthBuffer ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
    drawBackgroundImages(false);
    if (depthImagesAtClear) drawBackgroundImages(true);
}

// ---------------------------------------------------------------------------
// Background images

void ZgDrawingArea::BackgroundImage::draw(int w1, int h1) const {
    if (!pixels) return;
    float zx = xZoom * zoom;
    float zy = yZoom * zoom;
    ZgPixelZoom(zx, zy);
    int x = static_cast<int>(std::floor(xOffset + (w1 + 1 - width * zx) / 2));
    int y = static_cast<int>(std::floor(yOffset + (h1 + 1 - height * zy) / 2));
    ZgDrawPixelRect(pixels, x, y, width, height, depth, alphaScale);
    ZgPixelZoom(1, 1);
}

void ZgDrawingArea::drawBackgroundImages(bool secondPass) {
    if (imagesOff || backgroundImages.count == 0) return;

    // Farthest first; images without depth lie at ZgNoDepth and so come
    // before all others.
    ZtDArray<const BackgroundImage*> order;
    for (int i = 0; i < backgroundImages.count; ++i) order.append(&backgroundImages.items[i]);
    std::stable_sort(order.items, order.items + order.count,
                     [](const BackgroundImage* a, const BackgroundImage* b) { return a->depth > b->depth; });

    auto drawWhere = [&](auto wanted) {
        for (int i = 0; i < order.count; ++i)
            if (wanted(*order.items[i])) order.items[i]->draw(width - 1, height - 1);
    };
    if (!secondPass) {
        drawWhere([](const BackgroundImage& im) { return im.opaque; });
        ZgSetBlendFunc(ZgBlendSrcAlpha, ZgBlendOneMinusSrcAlpha);
        ZgSetDepthMask(false);
        drawWhere([](const BackgroundImage& im) { return !im.opaque && !im.hasDepth(); });
        ZgSetDepthMask(true);
        ZgSetBlendFunc(ZgBlendOne, ZgBlendZero);
        drawWhere([](const BackgroundImage& im) { return im.opaque && im.hasDepth(); });
    } else {
        drawWhere([](const BackgroundImage& im) { return !im.opaque && im.hasDepth(); });
    }
}

void ZgDrawingArea::setBackgroundImage(const uint32_t* pixels, int imageWidth, int imageHeight,
                                       bool opaque, float depth) {
    if (backgroundImages.count == 0)
        backgroundImages.resize(1);
    else
        backgroundImages.setSize(1);
    BackgroundImage& image = backgroundImages.items[0];
    image.pixels = pixels;
    image.width = imageWidth;
    image.height = imageHeight;
    image.opaque = opaque;
    image.depth = depth;
}

void ZgDrawingArea::setBackgroundImageRecord(const BackgroundImage& image) {
    BackgroundImage copy = image;   // image may be one of our own records
    backgroundImages.setSizeFill(0, copy);
    backgroundImages.setSizeFill(1, copy);
}

void ZgDrawingArea::backgroundImageOffset(int index, int& x, int& y) const {
    if (index < 0 || index >= backgroundImages.count) {
        x = y = 0;
        return;
    }
    x = backgroundImages.items[index].xOffset;
    y = backgroundImages.items[index].yOffset;
}

// ---------------------------------------------------------------------------
// Depth bias

void ZgApplyDepthBias(float m[16], int steps) {
    ZgDrawingArea* area = ZgDrawingArea::currentWindow();
    int bits = area && area->depthBits > 0 ? area->depthBits : 16;
    if (bits > 16) bits = 16;
    double z = static_cast<double>(static_cast<float>(steps * 32)) * -2.0 / std::ldexp(1.0, bits);
    // T x m with T the translation (0, 0, z): row 2 gains z times row 3.
    for (int column = 0; column < 4; ++column)
        m[2 + 4 * column] = static_cast<float>(m[2 + 4 * column] + z * m[3 + 4 * column]);
}
