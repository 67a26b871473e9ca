// The floor of the scene: a flat rectangle with a grid of lines on it,
// lying across the scene's up axis (y by default, z when the scene is
// turned to z up). Its axis roles also give the scene its view axes: the
// first axis is horizontal, the up axis vertical and the second axis points
// towards the default eye. Only drawn, never picked.
#pragma once

#include "scene/ZagDrawable.h"

#include <cstdint>
#include <iosfwd>

class ZagFloor : public ZagDrawable {
public:
    // Named "Floor"; y up; a 900 x 900 grey surface with a black grid
    // every 12 units.
    ZagFloor();
    // Every field, the name and the hidden flag; starts detached.
    ZagFloor(const ZagFloor& other);
    ZagFloor& operator=(const ZagFloor& other);
    ~ZagFloor() override;

    // First axis x, up y, second z.
    void setYUp();
    // First axis y, up z, second x.
    void setZUp();

    // Surface (culled from below) and grid; with pushMatrix the model-view
    // matrix is restored afterwards.
    void draw(bool pushMatrix) override;
    // Sends the point whose first-axis, up-axis and second-axis
    // coordinates are a, up and b.
    void vertex(float a, float up, float b) const;

    int upAxis = 1;  // axis indices: 0 x, 1 y, 2 z
    int firstAxis = 0;
    int secondAxis = 2;
    float firstOffset = 0;   // the whole floor moved along the first axis
    float secondOffset = 0;  // and along the second
    float upOffset = 0;      // the floor's coordinate on the up axis
    float firstMin = -450;   // the surface rectangle
    float secondMin = -450;
    float firstMax = 450;
    float secondMax = 450;
    bool drawSurface = true;
    uint32_t surfaceColor = 6250335;  // packed, red in the lowest byte
    bool drawGrid = true;
    uint32_t gridColor = 0;
    float gridSpacing = 12;

private:
    void copyFields(const ZagFloor& other);
    void drawGridLines() const;
};

// The floor's parameters, one per line.
std::ostream& operator<<(std::ostream& os, const ZagFloor& floor);
