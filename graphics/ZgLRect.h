// Pixel rectangles: a block of window pixels held in memory, read from the
// current OpenGL window, changed pixel by pixel and drawn back at a pixel
// position, optionally at a depth in the scene so that geometry can hide
// it. Zg_Rect is the interface, ZgLRect the rectangle of 32-bit pixels with
// optional caller-supplied allocation.
//
// Pixels are stored row after row from the bottom row up: pixel (column,
// row) is at index column + row * width. The four bytes of a pixel lie in
// memory as alpha, blue, green, red (GL_ABGR_EXT with GL_UNSIGNED_BYTE),
// the format used for reading and drawing.
#pragma once

#include <cfloat>
#include <cstdint>

// The depth that means "no depth": the pixels lie just in front of the far
// plane.
constexpr float ZgNoDepth = FLT_MAX;

class Zg_Rect {
public:
    virtual ~Zg_Rect() = default;

    virtual bool isEmpty() const = 0;
    virtual void clear() = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Reads the window pixels of the inclusive bounds from the current
    // OpenGL window; false when no buffer could be had.
    virtual bool readFromWindow(int x0, int y0, int x1, int y1) = 0;
    // Draws the pixels at their own lower-left corner, or at (x, y).
    virtual void draw() = 0;
    virtual void drawAt(int x, int y) = 0;
};

class ZgLRect : public Zg_Rect {
public:
    using AllocateFunction = uint32_t* (*)(int64_t pixelCount, void* clientData);
    using ReleaseFunction = void (*)(uint32_t* pixels, void* clientData);

    uint32_t* pixels = nullptr;
    AllocateFunction allocateFunction = nullptr;   // null: new[] of 32-bit words
    ReleaseFunction releaseFunction = nullptr;     // null: delete[]
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;            // inclusive window bounds
    void* clientData = nullptr;                    // passed to both functions

    ZgLRect() = default;
    // A copy of width * height pixels for the bounds (note the argument
    // order); without a buffer when none could be had.
    ZgLRect(const uint32_t* source, int x0, int x1, int y0, int y1);
    // Takes the other's allocate and release functions (with client data
    // null), then copies its bounds and pixels.
    ZgLRect(const ZgLRect& other);
    // Copies the other's bounds and pixels, reusing the buffer when the
    // pixel count is the same. Assigning an empty rectangle empties this one.
    ZgLRect& operator=(const ZgLRect& other);
    ~ZgLRect() override;

    bool isEmpty() const override { return pixels == nullptr; }
    // Releases the buffer and sets the bounds to 0.
    void clear() override;
    int width() const override { return x1 - x0 + 1; }
    int height() const override { return y1 - y0 + 1; }
    int64_t pixelCount() const;   // width * height, 0 for an empty extent
    bool readFromWindow(int x0, int y0, int x1, int y1) override;
    void draw() override;
    void drawAt(int x, int y) override;

    // clear, new bounds, a new buffer; whether one was had.
    bool resize(int x0, int y0, int x1, int y1);
    // A buffer for the bounds; false when the extent is empty or the
    // allocation failed.
    bool allocate();
    void setPixel(int column, int row, uint32_t value) { pixels[column + row * width()] = value; }
    uint32_t pixel(int column, int row) const { return pixels[column + row * width()]; }
    // Every pixel equal to key, in the rows and columns both rectangles have,
    // becomes the other's pixel at the same column and row.
    void replaceKeyed(const ZgLRect& other, uint32_t key);
};

// Draws width x height pixels with their lower-left corner at window
// position (x, y), which may lie outside the window: the part inside is
// drawn. With a depth (not ZgNoDepth) the pixels get the window depth that
// a point at that eye distance has under the current projection; alpha is
// scaled by alphaScale. The pixel zoom is the caller's. The matrix mode is
// model-view afterwards.
void ZgDrawPixelRect(const uint32_t* pixels, int x, int y, int width, int height, float depth,
                     float alphaScale);
