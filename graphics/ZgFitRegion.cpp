/*
 * Computes the pixel rectangle a camera's picture covers, in two steps: a size, given or fitted to
 * the aspect ratio, and then a centred, shifted placement, which imageRegion applies to the whole
 * window.
 */
#include "graphics/ZgFitRegion.h"

#include "graphics/ZgDrawingArea.h"
#include "graphics/ZgGLConfig.h"

void ZgFitAspect(float& width, float& height, int left, int right, int bottom, int top,
                 float aspect) {
    const float w = static_cast<float>(right - left + 1);
    const float h = static_cast<float>(top - bottom + 1);
    // In a 640 x 480 window (ratio 1.33) an aspect of 2 is limited by the width and gives 640 x
    // 320; an aspect of 1 is limited by the height and gives 480 x 480.
    if (aspect > w / h) {
        width = w;
        height = w / aspect;
    } else {
        width = aspect * h;
        height = h;
    }
}

void ZgFitConfigAspect(float& width, float& height, const ZgGLConfig& config, int left, int right,
                       int bottom, int top) {
    ZgFitAspect(width, height, left, right, bottom, top, config.aspectRatio);
}

void ZgFitRegion(const ZgPixelRect& rect, float regionWidth, float regionHeight, float aspect,
                 float shiftX, float shiftY, float& left, float& right, float& bottom, float& top) {
    float width = regionWidth, height = regionHeight;
    if (regionWidth == 0 && regionHeight == 0)
        ZgFitAspect(width, height, rect.left, rect.right, rect.bottom, rect.top, aspect);
    // The centre is the mean of inclusive pixel bounds: 0..639 gives 319.5, so a width of 640 runs
    // from -0.5 to 639.5.
    const float cx = static_cast<float>(rect.left + rect.right) * 0.5f;
    const float cy = static_cast<float>(rect.top + rect.bottom) * 0.5f;
    left = cx - width * 0.5f + shiftX;
    right = cx + width * 0.5f + shiftX;
    bottom = cy - height * 0.5f + shiftY;
    top = cy + height * 0.5f + shiftY;
}

void ZgDrawingArea::imageRegion(const ZgGLConfig& config, float& left, float& right, float& bottom,
                                float& top) const {
    ZgPixelRect window;
    window.left = 0;
    window.right = width - 1;
    window.top = height - 1;
    window.bottom = 0;
    ZgFitRegion(window, config.regionSize[0], config.regionSize[1], config.aspectRatio,
                config.imageShift[0], config.imageShift[1], left, right, bottom, top);
}
