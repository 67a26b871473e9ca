/*
 * Draws overlay drawables in pixel coordinates between a begin that pushes both matrices and an
 * end that pops them by the depths begin recorded.
 */
#include "graphics/ZgDrawable.h"

#include "graphics/ZgDrawingArea.h"
#include "graphics/ZgGL.h"

#include <ostream>

std::ostream& ZgDrawable::dump(std::ostream& os) const {
    return os << "drawable name = [" << (name.isNull() ? "NULL" : name.chars()) << "]";
}

void OverlayDrawer::begin(const ZgDrawingArea& area) {
    ZgDisableDepthTest();
    ZgSetMatrixMode(ZgProjectionMode);
    projectionDepth = ZgPushMatrix();
    // A width of 100 gives the range -0.5 to 99.5, so x = 0 to 99 fall on pixel centres.
    ZgOrtho2D(-0.5, area.width - 0.5, -0.5, area.height - 0.5);
    ZgSetMatrixMode(ZgModelviewMode);
    modelviewDepth = ZgPushMatrix();
    ZgLoadIdentity();
}

void OverlayDrawer::drawAll() {
    if (!drawables) return;
    int n = drawables->count();
    int i = 0;
    for (ZgDrawable* drawable : drawables->items()) {
        // Of three drawables, the first two are passed true and the last false.
        ++i;
        drawable->draw(i < n);
    }
}

void OverlayDrawer::end() {
    ZgSetMatrixMode(ZgProjectionMode);
    ZgPopMatrix(projectionDepth);
    ZgSetMatrixMode(ZgModelviewMode);
    ZgPopMatrix(modelviewDepth);
    ZgEnableDepthTest();
}

void ZgDrawOverlay(const ZgDrawingArea& area, const ZtList<ZgDrawable*>& list) {
    // Hidden drawables are filtered out first, so that the last visible one is told nothing
    // follows.
    ZtList<ZgDrawable*> visible;
    for (ZgDrawable* drawable : list.items())
        if (!drawable->hidden) visible.append(drawable);
    if (visible.isEmpty()) return;

    OverlayDrawer drawer;
    drawer.drawables = &visible;
    drawer.begin(area);
    drawer.drawAll();
    drawer.end();
}

void ZgRectSelectDrawable::draw(bool) {
    if (hidden) return;
    ZgSetLineWidth(1);
    // Red is the lowest byte, so 0xffff00 is full green and blue without red.
    ZgSetOpaqueFlatColor(0xffff00);
    ZgBeginLineLoop();
    ZgVertex2f(x0, y0);
    ZgVertex2f(x1, y0);
    ZgVertex2f(x1, y1);
    ZgVertex2f(x0, y1);
    ZgEndLineLoop();
}
