// How the body-level model cuts a polygon into triangles: the fan from
// corner 0 (0, k, k + 1) whenever that fan covers the polygon, which every
// convex polygon and every polygon that corner 0 sees whole satisfies;
// otherwise ear clipping in the polygon's plane, so that a concave polygon
// is covered exactly, without overlaps and without triangles outside it.
// Only corner indices are chosen here; which triangles to keep (those with
// area, those with distinct corners) is the caller's choice.
#pragma once

#include "base/ZtPoint.h"

#include <vector>

// Three corner indices, in the polygon's winding order.
struct ZaCornerTriple {
    int a, b, c;
};

// n - 2 triples for n corners (none for fewer than three). Collinear and
// repeated corners give triangles without area; a polygon with a corner
// that is not finite, or without a plane (all corners on a line, or a
// self-crossing figure whose enclosed areas cancel), gets the fan; a
// polygon whose outline crosses itself gets ears while they last and a fan
// over what remains. Always ends: every step cuts a corner off.
void ZaTriangulateCorners(const std::vector<ZtPoint>& corners, std::vector<ZaCornerTriple>& out);
