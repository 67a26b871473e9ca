/*
 * Holds a block of 32-bit window pixels, fills it from the OpenGL window or another rectangle, and
 * draws it back through ZgDrawPixelRect. A rectangle is empty when pixels is null, whatever its
 * bounds say: the inclusive bounds 0 to 0 left by clear still count one pixel. So the methods test
 * the pointer, and compare pixel counts only to decide whether a buffer can be kept. Buffers are
 * obtained in allocate and given back in clear.
 */
#include "graphics/ZgLRect.h"

#include "graphics/ZgGL.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <new>

ZgLRect::ZgLRect(const uint32_t* source, int x0_, int x1_, int y0_, int y1_)
    : x0(x0_), y0(y0_), x1(x1_), y1(y1_) {
    // With a null source the buffer is kept, its pixels not initialised.
    if (allocate() && source)
        std::memcpy(pixels, source, static_cast<size_t>(pixelCount()) * sizeof(uint32_t));
}

ZgLRect::ZgLRect(const ZgLRect& other)
    : Zg_Rect(), allocateFunction(other.allocateFunction), releaseFunction(other.releaseFunction) {
    *this = other;
}

ZgLRect& ZgLRect::operator=(const ZgLRect& other) {
    if (&other == this) return *this;
    if (other.isEmpty()) {
        clear();
        return *this;
    }
    // A buffer of equal count is kept even if the shape differs: 4 x 2 pixels fit where 2 x 4
    // were. clear also zeroes the bounds, so it comes before they are set.
    if (pixels && pixelCount() != other.pixelCount()) clear();
    x0 = other.x0;
    y0 = other.y0;
    x1 = other.x1;
    y1 = other.y1;
    // On failure the new bounds stay, but pixels is null and the rectangle reads as empty.
    if (!pixels && !allocate()) return *this;
    std::memcpy(pixels, other.pixels, static_cast<size_t>(pixelCount()) * sizeof(uint32_t));
    return *this;
}

ZgLRect::~ZgLRect() { clear(); }

void ZgLRect::clear() {
    if (pixels) {
        // The releaseFunction set at this moment gets the buffer, so the pair must not change
        // while a buffer is held.
        if (releaseFunction)
            releaseFunction(pixels, clientData);
        else
            delete[] pixels;
        pixels = nullptr;
    }
    x0 = y0 = x1 = y1 = 0;
}

namespace {

// Bounds are inclusive, so 2 to 5 is 4 pixels. Widening before the subtraction keeps extreme
// bounds from overflowing int.
int64_t extentPixels(int x0, int y0, int x1, int y1) {
    int64_t w = static_cast<int64_t>(x1) - x0 + 1;
    int64_t h = static_cast<int64_t>(y1) - y0 + 1;
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

int64_t ZgLRect::pixelCount() const { return extentPixels(x0, y0, x1, y1); }

// Overwrites pixels without releasing it, so callers clear first or check that it is null.
bool ZgLRect::allocate() {
    int64_t n = pixelCount();
    if (n <= 0) return false;
    if (allocateFunction)
        pixels = allocateFunction(n, clientData);
    else
        pixels = new (std::nothrow) uint32_t[static_cast<size_t>(n)];
    return pixels != nullptr;
}

bool ZgLRect::resize(int x0_, int y0_, int x1_, int y1_) {
    clear();
    x0 = x0_;
    y0 = y0_;
    x1 = x1_;
    y1 = y1_;
    return allocate();
}

bool ZgLRect::readFromWindow(int x0_, int y0_, int x1_, int y1_) {
    if (pixels && pixelCount() != extentPixels(x0_, y0_, x1_, y1_)) clear();
    x0 = x0_;
    y0 = y0_;
    x1 = x1_;
    y1 = y1_;
    if (!pixels && !allocate()) return false;
    // At alignment 4, rows of 4-byte pixels have no padding; 8 would pad rows of odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x0, y0, width(), height(), GL_ABGR_EXT, GL_UNSIGNED_BYTE, pixels);
    return true;
}

void ZgLRect::draw() {
    if (pixels) ZgDrawPixelRect(pixels, x0, y0, width(), height(), ZgNoDepth, 1.0f);
}

void ZgLRect::drawAt(int x, int y) {
    if (pixels) ZgDrawPixelRect(pixels, x, y, width(), height(), ZgNoDepth, 1.0f);
}

void ZgLRect::replaceKeyed(const ZgLRect& other, uint32_t key) {
    if (!pixels || !other.pixels) return;
    int rows = height() < other.height() ? height() : other.height();
    int columns = width() < other.width() ? width() : other.width();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (pixel(column, row) == key) setPixel(column, row, other.pixel(column, row));
}

void ZgDrawPixelRect(const uint32_t* pixels, int x, int y, int width, int height, float depth,
                     float alphaScale) {
    // The raster depth in the 2-D projection below, where z maps to minus
    // the normalised depth.
    ZgSetMatrixMode(ZgProjectionMode);
    float z = -0.9999f;
    if (depth != ZgNoDepth) {
        float projection[16];
        ZgGetProjectionMatrix(projection);
        // Takes the point (0, 0, -depth, 1) through the column-major projection. With near 1 and
        // far 3, depth 2 gives pz 1 and pw 2, so the normalised depth is 0.5 and z is -0.5.
        float pz = projection[10] * -depth + projection[14];
        float pw = projection[11] * -depth + projection[15];
        z = -(pz / pw);
        // Kept inside the clip range, since an invalid raster position draws nothing.
        if (z > 1.0f) z = 1.0f;
        if (z <= -1.0f) z = -0.9999f;
    }
    uint16_t projectionDepth = ZgPushMatrix();
    ZgSetMatrixMode(ZgModelviewMode);
    uint16_t modelviewDepth = ZgPushMatrix();
    ZgLoadIdentity();
    int64_t viewportWidth, viewportHeight;
    ZgViewportSize(viewportWidth, viewportHeight);
    ZgOrtho2D(0, static_cast<double>(viewportWidth), 0, static_cast<double>(viewportHeight));

    // A raster position at the window's corner is always valid; the empty
    // bitmap then moves it, so that a position outside the window still
    // draws the part of the pixels inside.
    glRasterPos3f(0, 0, z);
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>(x), static_cast<GLfloat>(y), nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelTransferf(GL_ALPHA_SCALE, alphaScale);
    glDrawPixels(width, height, GL_ABGR_EXT, GL_UNSIGNED_BYTE, pixels);
    // Alpha scale is global state that would also change later pixel reads and draws.
    glPixelTransferf(GL_ALPHA_SCALE, 1.0f);

    ZgPopMatrix(modelviewDepth);
    ZgSetMatrixMode(ZgProjectionMode);
    ZgPopMatrix(projectionDepth);
    ZgSetMatrixMode(ZgModelviewMode);
}
