// The line a scene manipulator lays along a view ray while the user builds
// a marker: the first click fixes the line, the view is turned, and a
// second click picks the point of the line nearest to the new ray. Drawn
// as one flat line while the scene holds it as a drawable; it is shown
// only by being attached, and it is never pickable.
#pragma once

#include "base/ZtPoint.h"
#include "scene/ZagDrawable.h"

#include <cstdint>

class ZagSceneManip_MarkerBuilder : public ZagDrawable {
public:
    // Named "Marker Builder", white, both points at the origin, ready.
    ZagSceneManip_MarkerBuilder();
    // Colour, points and both flags; the copy starts unattached.
    ZagSceneManip_MarkerBuilder(const ZagSceneManip_MarkerBuilder& other);
    ZagSceneManip_MarkerBuilder& operator=(const ZagSceneManip_MarkerBuilder& other);
    ~ZagSceneManip_MarkerBuilder() override = default;

    // One line from pointA to pointB in the flat colour, one pixel wide.
    void draw(bool pushMatrix) override;

    uint32_t color = 0xffffff;  // packed, red in the lowest byte
    ZtPoint pointA;             // scene coordinates
    ZtPoint pointB;
    bool ready = true;    // no line in progress
    bool active = false;  // the press that laid the line is not released yet
};
