// Drawables and the overlay pass. A drawable is anything the system draws
// as one unit (an animation's attached drawables, the floor, the axes, text
// labels, the rubber band); it has a name, a hidden flag and one drawing
// operation. The overlay pass draws a list of drawables in window pixel
// coordinates over a finished 3-D picture: the OpenGL window runs it after
// every redraw.
#pragma once

#include "base/ZtList.h"
#include "base/ZtStr.h"

#include <cstdint>
#include <iosfwd>

class ZgDrawingArea;

class ZgDrawable {
public:
    static constexpr uint64_t Magic = 622883;

    uint64_t magic = Magic;   // 0 once destroyed
    bool hidden = false;      // left out of the overlay pass
    ZtStr name;               // null until named

    ZgDrawable() = default;
    ZgDrawable(const ZgDrawable&) = default;
    ZgDrawable& operator=(const ZgDrawable&) = default;
    virtual ~ZgDrawable() { magic = 0; }

    // moreFollow: another drawable is drawn after this one in the same pass.
    virtual void draw(bool moreFollow) = 0;

    // "drawable name = [<name>]", NULL for the null name.
    std::ostream& dump(std::ostream& os) const;
};

// Runs one overlay pass over a list of drawables.
class ZgAbstractOverlayDrawer {
public:
    virtual ~ZgAbstractOverlayDrawer() = default;
    virtual void drawAll() = 0;
};

class OverlayDrawer : public ZgAbstractOverlayDrawer {
public:
    uint16_t projectionDepth = 0;                    // of the projection push in begin
    uint16_t modelviewDepth = 0;                     // of the model-view push in begin
    ZtList<ZgDrawable*>* drawables = nullptr;        // in drawing order, not owned

    // Depth test off; the projection and model-view matrices pushed, a 2-D
    // projection with pixel centres on integer coordinates of the area
    // loaded, and the identity as model-view matrix.
    void begin(const ZgDrawingArea& area);
    // Every drawable in order, told whether another one follows.
    void drawAll() override;
    // Pops both matrices and turns the depth test on.
    void end();
};

// Draws the drawables of the list that are not hidden, in list order, in
// window pixel coordinates of the area. Without a visible drawable the
// OpenGL state is not touched; otherwise the depth test is on afterwards.
void ZgDrawOverlay(const ZgDrawingArea& area, const ZtList<ZgDrawable*>& list);

// The rubber-band rectangle: a one-pixel cyan outline between two corners
// given in window pixels.
class ZgRectSelectDrawable : public ZgDrawable {
public:
    float x0 = 0, y0 = 0;      // one corner
    float x1 = 0, y1 = 0;      // the opposite corner
    bool inOverlay = false;    // kept for the owner, set once it is on an overlay list

    // Nothing while hidden.
    void draw(bool moreFollow) override;
};
