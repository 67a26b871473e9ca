// A bone of a body: a segment between two points in the body's frame, drawn
// in one material (as a prism by the drawing library). A plain record that
// the body-level model owns and its body lists. Also its "B" record of the
// version-1 model file, and the prism drawn around it.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"

#include <iosfwd>

struct ZaBone {
    int bodyId = 0;
    int materialId = 0;
    ZtPoint first;    // one end, in the body's frame
    ZtPoint second;   // the other end

    // The record after its letter: body id, material id, the first and the
    // second point (numbers read as doubles, stored as floats). Stops at
    // the first part it cannot read ("Unable to read body id.", "... material
    // id.", "... first bone coordinate.", "... second bone coordinate."),
    // keeping what it read before; false then.
    bool readV1(std::istream& is);
    // "B  <body>  <material>\n" then the six coordinates separated by two
    // blanks, in the stream's number format. False after the message of the
    // part whose write failed ("Unable to write body id." and so on).
    bool writeV1(std::ostream& os) const;
};

// The corners of a prism of `sides` sides and the given radius around the
// segment a-b: points 0 .. sides-1 ring a, points sides .. 2 sides-1 ring b
// in the same order, the first of each ring half a step from the first
// axis. A segment shorter than 1e-5 gets a box-like prism around the z
// axis of half-width 1.5 radius, reaching 1.5 radius beyond both ends.
// sides 0 (or less) leaves no points.
void ZaBonePrismPoints(ZtArray<ZtPoint>& points, const ZtPoint& a, const ZtPoint& b, int sides,
                       float radius);

// The extremes of the bone's prism points (sides at least 1).
void ZaBoneBounds(const ZaBone& bone, float* xmin, float* xmax, float* ymin, float* ymax,
                  float* zmin, float* zmax, float radius, int sides);
