/*
 * Turns a text's anchors and offsets into a start position in pixels, then draws the shadow copies
 * and the coloured text there. Both steps set the font size, since the drawing routine can also be
 * called alone. Each puts back the size it found, so the calls nest.
 */
#include "scene/ZagStrDrawable.h"

#include "drawing/ZagMaterial.h"
#include "graphics/ZgDrawingArea.h"
#include "graphics/ZgGL.h"

namespace {

// The shadow's depth in pixels for a size index.
int shadowDepth(int sizeIndex) {
    if (sizeIndex <= 1)
        return 1;
    return sizeIndex <= 4 ? 2 : 3;
}

int roundHalfUp(double v) { return static_cast<int>(v + 0.5); }

}  // namespace

void ZagDrawShadowedText(int x, int y, int sizeIndex, bool shadow, uint32_t colour,
                         const char* text) {
    const int savedSize = ZgFontSize();
    ZgSetFontSize(sizeIndex);
    if (shadow) {
        ZagSetFlatColorPacked(0, 255);
        ZgDisableDepthTest();
        for (int k = shadowDepth(sizeIndex); k >= 1; --k) {
            ZgRasterPos2(static_cast<float>(x + k), static_cast<float>(y - k));
            ZgDrawText(text);
        }
        ZgEnableDepthTest();
    }
    // OpenGL latches the current colour when the raster position is set, so the colour must come
    // first.
    ZagSetFlatColorPacked(colour, 255);
    ZgRasterPos2(static_cast<float>(x), static_cast<float>(y));
    ZgDisableDepthTest();
    ZgDrawText(text);
    ZgEnableDepthTest();
    ZgSetFontSize(savedSize);
}

void ZagStrDrawableBase::draw(bool) {
    const ZtStr s = text();
    if (hidden || s.isNull() || s.length() == 0)
        return;
    const int savedSize = ZgFontSize();
    // Set before measuring: the width, height and descent below depend on the current font.
    ZgSetFontSize(sizeIndex);
    // Without an area both sizes are 0, and the anchors work from the origin.
    const int W = area ? area->width : 0;
    const int H = area ? area->height : 0;
    const int w = ZgTextWidth(s.chars());
    // With W 800, w 101 and offset 10: left 10, right 689, centre 400 + 10 - 51 = 359.
    int x = 0;
    if (horizontalAnchor == 0)
        x = xOffset;
    else if (horizontalAnchor == 1)
        x = W - xOffset - w;
    else if (horizontalAnchor == 2)
        x = roundHalfUp(W * 0.5) + xOffset - roundHalfUp(w * 0.5);
    int y = 0;
    if (verticalAnchor == 0)
        y = yOffset;
    else if (verticalAnchor == 1)
        y = H - yOffset - ZgTextHeight() - ZgTextDescent();
    else if (verticalAnchor == 2)
        // As the layout has always placed it: only the descent is halved.
        y = roundHalfUp(H * 0.5) + yOffset - roundHalfUp(ZgTextHeight() - ZgTextDescent() * 0.5);
    ZagDrawShadowedText(x, y, sizeIndex, shadow, colour, s.chars());
    ZgSetFontSize(savedSize);
}
