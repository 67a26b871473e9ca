// The image region of a view: the rectangle of window pixels that a
// camera's picture covers. It is the largest rectangle of the camera's
// aspect ratio that fits the window, centred, unless the camera gives the
// region's size, and it is moved by the camera's image shift. The drawing
// area's imageRegion (ZgDrawingArea.h) applies it to a whole window.
#pragma once

class ZgGLConfig;

// A rectangle of window pixels, bounds inclusive: width = right - left + 1,
// height = top - bottom + 1.
struct ZgPixelRect {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The size step: the largest width x height of the aspect ratio (width /
// height) inside the rectangle.
void ZgFitAspect(float& width, float& height, int left, int right, int bottom, int top,
                 float aspect);
// The same with the camera's aspect ratio.
void ZgFitConfigAspect(float& width, float& height, const ZgGLConfig& config, int left, int right,
                       int bottom, int top);
// The image region in the rectangle: the region size when either of its
// sides is not 0 (used as it is), else the fitted size; centred on the
// rectangle's centre and moved by the shift.
void ZgFitRegion(const ZgPixelRect& rect, float regionWidth, float regionHeight, float aspect,
                 float shiftX, float shiftY, float& left, float& right, float& bottom, float& top);
