/*
 * Draws a floor as a filled rectangle, a grid of lines, or both, in the plane across a chosen up
 * axis. Points are given as first, up and second coordinates, and one helper places them on x, y
 * and z, so the drawing code is the same for either up axis. The surface comes first and the grid
 * over it, both under a shared in-plane shift.
 */
#include "scene/ZagFloor.h"

#include "drawing/ZagMaterial.h"
#include "graphics/ZgGL.h"

#include <ostream>

ZagFloor::ZagFloor() { name = "Floor"; }

ZagFloor::ZagFloor(const ZagFloor& other) : ZagDrawable(other) {
    name = other.name;
    hidden = other.hidden;
    copyFields(other);
}

ZagFloor& ZagFloor::operator=(const ZagFloor& other) {
    if (this == &other)
        return *this;
    ZagDrawable::operator=(other);
    name = other.name;
    hidden = other.hidden;
    copyFields(other);
    return *this;
}

ZagFloor::~ZagFloor() = default;

// Shared by the copy constructor and assignment; a new field must be added here or copies will
// lose it. The name and hidden flag are copied by the callers.
void ZagFloor::copyFields(const ZagFloor& other) {
    upAxis = other.upAxis;
    firstAxis = other.firstAxis;
    secondAxis = other.secondAxis;
    firstOffset = other.firstOffset;
    secondOffset = other.secondOffset;
    upOffset = other.upOffset;
    firstMin = other.firstMin;
    secondMin = other.secondMin;
    firstMax = other.firstMax;
    secondMax = other.secondMax;
    drawSurface = other.drawSurface;
    surfaceColor = other.surfaceColor;
    drawGrid = other.drawGrid;
    gridColor = other.gridColor;
    gridSpacing = other.gridSpacing;
}

void ZagFloor::setYUp() {
    firstAxis = 0;
    upAxis = 1;
    secondAxis = 2;
}

// First, up and second are y, z, x here and x, y, z in setYUp. Both are cyclic orders, which keeps
// the winding of the surface the same.
void ZagFloor::setZUp() {
    firstAxis = 1;
    upAxis = 2;
    secondAxis = 0;
}

// The three axis indices must be a permutation of 0, 1 and 2, or an element of p stays unset. With
// z up, (a, up, b) becomes x = b, y = a, z = up.
void ZagFloor::vertex(float a, float up, float b) const {
    float p[3];
    p[firstAxis] = a;
    p[upAxis] = up;
    p[secondAxis] = b;
    ZgVertex3fv(p);
}

void ZagFloor::draw(bool pushMatrix) {
    ZgSetBackFaceCulling(true);
    uint16_t depth = 0;
    if (pushMatrix)
        depth = ZgPushMatrix();
    float shift[3];
    shift[firstAxis] = firstOffset;
    // The height is already in each vertex through upOffset; shifting here as well would count it
    // twice.
    shift[upAxis] = 0;
    shift[secondAxis] = secondOffset;
    ZgTranslate(shift[0], shift[1], shift[2]);

    if (drawSurface) {
        ZagSetFlatColorPacked(surfaceColor, 255);
        // The winding makes the front face look along the positive up axis
        // in both axis orders, so the floor seen from below is culled.
        ZgBeginPolygon();
        vertex(firstMin, upOffset, secondMin);
        vertex(firstMin, upOffset, secondMax);
        vertex(firstMax, upOffset, secondMax);
        vertex(firstMax, upOffset, secondMin);
        ZgEndPolygon();
    }
    if (drawGrid) {
        ZagSetFlatColorPacked(gridColor, 255);
        // Lines in the surface's plane would fight it for the depth.
        if (drawSurface) {
            // The lines now pass the depth test whatever is stored and leave the stored depths
            // alone. Afterwards the test is set to less and writing to on, whatever the caller had
            // before.
            ZgSetDepthFunc(ZgDepthAlways);
            ZgSetDepthMask(false);
        }
        drawGridLines();
        if (drawSurface) {
            ZgSetDepthFunc(ZgDepthLess);
            ZgSetDepthMask(true);
        }
    }
    ZagMaterial::unbindCurrent();
    if (pushMatrix)
        ZgPopMatrix(depth);
}

void ZagFloor::drawGridLines() const {
    auto lineAlongSecond = [this](float a) {
        ZgBeginLineStrip();
        vertex(a, upOffset, secondMin);
        vertex(a, upOffset, secondMax);
        ZgEndLineStrip();
    };
    auto lineAlongFirst = [this](float b) {
        ZgBeginLineStrip();
        vertex(firstMin, upOffset, b);
        vertex(firstMax, upOffset, b);
        ZgEndLineStrip();
    };
    ZgSetLineWidth(2);
    // The two lines through zero are drawn wider and before the spacing is checked, so they appear
    // even when the spacing is 0.
    lineAlongSecond(0);
    lineAlongFirst(0);
    ZgSetLineWidth(1);
    // The negated test below also stops on a NaN spacing, which a plain s <= 0 would let through.
    const float s = gridSpacing;
    // A spacing that does not move the line would never end the walk.
    if (!(s > 0))
        return;
    // Multiples of the spacing, so that no rounding piles up along a row.
    for (int k = 1; - k * s >= firstMin; ++k)
        lineAlongSecond(-k * s);
    // Counting starts at 1 because the zero line is already there. With spacing 4 and firstMax 10
    // the lines fall at 4 and 8; a line exactly on the edge is still drawn.
    for (int k = 1; k * s <= firstMax; ++k)
        lineAlongSecond(k * s);
    for (int k = 1; - k * s >= secondMin; ++k)
        lineAlongFirst(-k * s);
    for (int k = 1; k * s <= secondMax; ++k)
        lineAlongFirst(k * s);
}

// The surface size printed is the extent along the first axis only, and the flags appear as 1 or
// 0.
std::ostream& operator<<(std::ostream& os, const ZagFloor& floor) {
    os << "floor parameters:\n";
    os << "  up_offset:\t" << floor.upOffset << "\n";
    os << "  surfaceSize:\t" << floor.firstMax - floor.firstMin << "\n";
    os << "  gridSpacing:\t" << floor.gridSpacing << "\n";
    os << "  drawSurface:\t" << (floor.drawSurface ? 1 : 0) << "\n";
    os << "  surfaceColor:\t" << floor.surfaceColor << "\n";
    os << "  draw grid:\t" << (floor.drawGrid ? 1 : 0) << "\n";
    os << "  grid color:\t" << floor.gridColor << "\n";
    return os;
}
