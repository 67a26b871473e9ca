// The small cross that marks the centre the view turns about: three
// 12-unit lines, two pixels wide, through the centre along x, y and z in
// one flat colour. The scene manipulator owns it and moves the centre.
#pragma once

#include "scene/ZagDrawable.h"

#include <cstdint>

class ZagRotationAxes : public ZagDrawable {
public:
    // Named "Rotation Axes", centred on the origin, pure red.
    ZagRotationAxes();
    ~ZagRotationAxes() override;

    void draw(bool pushMatrix) override;

    float center[3] = {0, 0, 0};
    uint32_t color = 255;  // packed, red in the lowest byte
};
