/*
 * Draws the marker line as a strip of two vertices and copies its state; the points and flags are
 * set from outside.
 */
#include "scene/ZagSceneManip_MarkerBuilder.h"

#include "drawing/ZagMaterial.h"
#include "graphics/ZgGL.h"

ZagSceneManip_MarkerBuilder::ZagSceneManip_MarkerBuilder() { name = "Marker Builder"; }

ZagSceneManip_MarkerBuilder::ZagSceneManip_MarkerBuilder(const ZagSceneManip_MarkerBuilder& other)
    : ZagDrawable(other),
      color(other.color),
      pointA(other.pointA),
      pointB(other.pointB),
      ready(other.ready),
      active(other.active) {
    // Set again after the base copy, so the copy has this name whatever the source was called.
    name = "Marker Builder";
}

ZagSceneManip_MarkerBuilder& ZagSceneManip_MarkerBuilder::operator=(
    const ZagSceneManip_MarkerBuilder& other) {
    ZagDrawable::operator=(other);
    color = other.color;
    pointA = other.pointA;
    pointB = other.pointB;
    ready = other.ready;
    active = other.active;
    return *this;
}

void ZagSceneManip_MarkerBuilder::draw(bool) {
    // Alpha 255 makes the line opaque.
    ZagSetFlatColorPacked(color, 255);
    ZgSetLineWidth(1);
    ZgBeginLineStrip();
    ZgVertex3f(pointA.x, pointA.y, pointA.z);
    ZgVertex3f(pointB.x, pointB.y, pointB.z);
    ZgEndLineStrip();
}
