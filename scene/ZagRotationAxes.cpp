/*
 * Draws the cross as three separate line strips around the centre, changing no matrix, which is
 * why draw ignores its argument.
 */
#include "scene/ZagRotationAxes.h"

#include "drawing/ZagMaterial.h"
#include "graphics/ZgGL.h"

namespace {
constexpr float HalfLength = 6;
}

ZagRotationAxes::ZagRotationAxes() { name = "Rotation Axes"; }

ZagRotationAxes::~ZagRotationAxes() = default;

void ZagRotationAxes::draw(bool) {
    ZagSetFlatColorPacked(color, 255);
    ZgSetLineWidth(2);
    for (int axis = 0; axis < 3; ++axis) {
        float a[3] = {center[0], center[1], center[2]};
        float b[3] = {center[0], center[1], center[2]};
        a[axis] -= HalfLength;
        b[axis] += HalfLength;
        ZgBeginLineStrip();
        ZgVertex3fv(a);
        ZgVertex3fv(b);
        ZgEndLineStrip();
    }
    // The line width is GL state that outlives this call, so it is put back for later drawing.
    ZgSetLineWidth(1);
}
