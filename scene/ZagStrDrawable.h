// A line of text drawn in window pixels as a drawable that can hang on an
// animated model: anchored to a corner, an edge centre or the centre of a
// drawing area, in one of the seven text sizes, with an optional black
// drop shadow whose depth grows with the size. The base asks a virtual
// operation for the text; ZagStrDrawable shows a string it holds. It must
// be drawn under a projection in which raster positions are window pixels
// (the overlay pass gives one).
#pragma once

#include "base/ZtStr.h"
#include "scene/ZagDrawable.h"

#include <cstdint>

class ZgDrawingArea;

class ZagStrDrawableBase : public ZagDrawable {
public:
    int xOffset = 0, yOffset = 0;  // pixels from the anchoring edge (or the centre)
    ZgDrawingArea* area;           // its width and height place the text; not owned
    int horizontalAnchor = 0;      // 0 left, 1 right, 2 centre
    int verticalAnchor = 0;        // 0 bottom, 1 top, 2 centre
    uint32_t colour = 0xffffff;    // packed RGB, red in the lowest byte
    int sizeIndex = 0;             // 0..6: 12, 18, 24, 30, 36, 48, 64 pixels
    bool shadow = true;

    explicit ZagStrDrawableBase(ZgDrawingArea* drawingArea) : area(drawingArea) {}

    // Places the text by the anchors and offsets and draws it shadowed;
    // nothing when hidden or when the text is null or empty. The text size
    // is the same afterwards.
    void draw(bool more) override;
    // The text to draw.
    virtual ZtStr text() const = 0;
};

// Shows its own string.
class ZagStrDrawable : public ZagStrDrawableBase {
public:
    ZtStr string;

    explicit ZagStrDrawable(ZgDrawingArea* drawingArea) : ZagStrDrawableBase(drawingArea) {}
    ZtStr text() const override { return string; }
};

// The text with its baseline start at window pixel (x, y) in the colour
// (alpha 255), at the size index; with shadow first 1, 2 or 3 black copies
// (by size: 0-1, 2-4, 5-6) offset k pixels right and down, the farthest
// first. Drawn without the depth test, which is on afterwards; the text
// size is the same afterwards.
void ZagDrawShadowedText(int x, int y, int sizeIndex, bool shadow, uint32_t colour,
                         const char* text);
