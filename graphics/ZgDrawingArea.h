// A drawing area: one window that OpenGL draws into, seen without its
// toolkit. It knows its pixel size, clears itself with a background colour
// and background images (which may lie at a depth in the scene), sets up a
// pixel-exact 2-D projection, and becomes the current OpenGL target through
// a process-wide stack of current windows.
//
// Every piece of code that draws into a window brackets its work with
// makeCurrent and doneCurrent. The calls nest: each makeCurrent remembers
// the window that was current, and the matching doneCurrent makes that one
// current again when it differs, so that drawing into window B from inside
// window A leaves A current afterwards. Leaving the outermost window keeps
// its context current; only the record of a current window goes.
//
// ZgxDrawingArea (ZgxDrawingArea.h) adds the GLX side.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"
#include "graphics/ZgLRect.h"

#include <cstdint>

class ZgGLConfig;

class ZgDrawingArea {
public:
    // One background image. The record belongs to the area; the pixels
    // belong to whoever set them.
    struct BackgroundImage {
        const uint32_t* pixels = nullptr;  // pixel rectangle format, rows from the bottom; null: none
        int width = 0, height = 0;         // pixels
        bool opaque = false;               // drawn in the unblended steps of the first pass
        int xOffset = 0, yOffset = 0;      // pixels added to the centred position
        float zoom = 1;                    // overall pixel zoom
        float xZoom = 1, yZoom = 1;        // per axis, times zoom
        float depth = ZgNoDepth;           // eye distance of the image; ZgNoDepth: none
        float alphaScale = 1;              // alpha scale while drawn

        bool hasDepth() const { return depth != ZgNoDepth; }
        // Draws the image centred in an area of (w1 + 1) x (h1 + 1) pixels,
        // moved by its offsets. The pixel zoom is (1, 1) afterwards.
        void draw(int w1, int h1) const;
    };

    using Setup2DFunction = void (*)(ZgDrawingArea* area, void* clientData);

    ZtStr name;
    Setup2DFunction setup2DFunction = nullptr;   // replaces the default 2-D projection
    void* setup2DClientData = nullptr;
    int64_t lineWidthAtSetup2D = 0;              // the line width when setup2D last ran
    int width = -1, height = -1;                 // pixels; -1: unset
    bool rgba = false;                           // false: colour-index visual
    bool depthBuffer = false;                    // cleared with the colour buffer
    int depthBits = -1;                          // read when OpenGL is initialised; -1: unknown
    bool depthImagesAtClear = true;              // the second image pass right after clearing
    uint32_t clearColor = 0;                     // packed RGB, or a colour index
    ZtDArray<BackgroundImage> backgroundImages;
    bool imagesOff = false;                      // no background image is drawn

    ZgDrawingArea() = default;
    ZgDrawingArea(const ZgDrawingArea&) = delete;
    ZgDrawingArea& operator=(const ZgDrawingArea&) = delete;
    // Forgets the window wherever the current-window stack refers to it.
    virtual ~ZgDrawingArea();

    // --- The window's own context (implemented by the toolkit side)
    virtual bool isInitialized() const = 0;   // OpenGL was initialised for the window
    virtual bool hasSavedContext() const = 0;
    virtual void saveContext() = 0;
    virtual void makeContextCurrent() = 0;
    virtual void releaseContext() {}
    virtual void restoreSavedContext() = 0;
    // Stores the line width, then runs the 2-D setup function, or by default
    // loads a 2-D projection with pixel centres on integer coordinates.
    virtual void setup2D();

    // --- The current-window stack
    void makeCurrent();
    void doneCurrent();
    // Makes the context current and records the window as current, without
    // touching the stack.
    void makeCurrentDirect();
    static ZgDrawingArea* currentWindow();
    // How many makeCurrent calls are not yet matched by doneCurrent.
    static int currentNesting();
    // Records that no window is current (the stack stays); for a window
    // whose context is going away.
    static void forgetCurrentWindow();

    // --- Clearing and the background
    // Clears the colour buffer (and the depth and stencil buffers when the
    // window has a depth buffer) with the clear colour, then draws the
    // first image pass, and the second when depthImagesAtClear is set.
    void clear();
    // The first pass (secondPass false) draws the opaque images, then the
    // blended images without depth, then the opaque images with depth again
    // with depth writes on; the second pass draws the blended images with
    // depth. Within a step, images with no depth come first, then the
    // farthest first.
    void drawBackgroundImages(bool secondPass);
    // Replaces the background by one image; its offsets, zooms and alpha
    // scale stay those of the first image there was (defaults when none).
    void setBackgroundImage(const uint32_t* pixels, int width, int height, bool opaque, float depth);
    void setBackgroundImageRecord(const BackgroundImage& image);
    // The offsets of an image; 0, 0 when there is no such image.
    void backgroundImageOffset(int index, int& x, int& y) const;

    // --- The image region (ZgFitRegion.h)
    // The window pixels the camera's picture covers: its aspect ratio fitted
    // into the whole window (or its region size), moved by its image shift.
    void imageRegion(const ZgGLConfig& config, float& left, float& right, float& bottom,
                     float& top) const;
};

// Moves normalised depth by -64 n / 2^b for a projection matrix (b = the
// depth bits of the current window, at most 16; 16 when unknown): a
// positive n pulls geometry towards the viewer. The matrix becomes T x m,
// T a translation along z.
void ZgApplyDepthBias(float m[16], int steps);
