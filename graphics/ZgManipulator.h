// A manipulator: an object the user grabs with the mouse in an OpenGL view.
// It answers how near it lies under a pointer position (a depth, smaller is
// nearer; 2 or more means not under the pointer), reacts to press, drag and
// release, and keeps a 4x4 transform that its dragging changes. The
// manipulator handler (ZgManipHandler.h) chooses the nearest one at a press
// and gives it the drags and the release.
//
// The base class holds the geometry most manipulators need: the current
// transform with a pending delta (combined as current x delta), rotations
// about axes with a speed factor (kept orthonormal), projection to window
// coordinates and back, a pick ray through a window position, and ray
// intersections with planes, parallelograms, spheres, cylinders and a small
// marker cube. Window x runs to the right and y upwards, in pixels. A
// subclass that projects, unprojects or casts rays fills projection,
// inverseProjection and the viewport size first.
#pragma once

#include "base/ZtCoordSystem.h"
#include "base/ZtMatrix3.h"
#include "base/ZtOptional.h"
#include "base/ZtPoint.h"

#include <cstdint>

class ZgManipulator {
public:
    static constexpr uint64_t Magic = 702669;
    // The marker cube: corners (+-1, +-1, +-1), drawn at this scale.
    static constexpr float MarkerSize = 0.08f;
    // Each face's four corners, counter-clockwise seen from outside:
    // x = -1, x = +1, y = -1, y = +1, z = -1, z = +1.
    static const ZtPoint markerFaces[6][4];

    uint64_t magic = Magic;          // 0 once destroyed
    ZtMatrix3 spareRotation = ZtMatrix3(0, 0, 0, 0, 0, 0, 0, 0, 0);   // for subclasses
    ZtCoordSystem delta;             // pending change, combined as current x delta
    int modifiers = 0;               // flags of the press being tested (set by the handler)
    float scale = 1;                 // size of the marker geometry and of segment ends
    bool enabled = true;             // the handler passes over disabled manipulators
    bool isAttached = false;         // while in a handler
    ZtCoordSystem projection;        // to clip space, for project
    ZtCoordSystem inverseProjection; // its inverse, for unproject
    int64_t viewportWidth = 0;       // window size in pixels
    int64_t viewportHeight = 0;
    ZtCoordSystem current;           // the manipulated transform
    ZtPoint rayOrigin;               // last pick ray (direction not normalised)
    ZtPoint rayDirection;
    float rotationSpeed = 1;         // multiplies the angles of rotateAboutAxis

    ZgManipulator() = default;
    ZgManipulator(const ZgManipulator&) = default;
    ZgManipulator& operator=(const ZgManipulator&) = default;
    virtual ~ZgManipulator() { magic = 0; }

    // --- Events (the handler calls these)
    // Whether a press with these modifier flags may choose the manipulator;
    // the base accepts only none.
    virtual bool acceptsModifiers(int flags) const { return flags == 0; }
    // Depth under window position (x, y); 2 or more: not under it.
    virtual float hitDepth(int x, int y) = 0;
    // The press that chose this manipulator (its position was given to
    // hitDepth).
    virtual void press() = 0;
    virtual void drag(int x, int y) = 0;
    virtual void release() = 0;
    virtual void attached() { isAttached = true; }
    virtual void detached() { isAttached = false; }

    // --- The manipulated transform
    virtual void resetCurrent() { current.setDiagonal(1); }
    // current = T(point) x current: a move in the parent frame.
    virtual void translateCurrent(const ZtPoint& point) { current.translate(point); }
    // current = M x current about current's own origin (its translation is
    // kept), the rotation part orthonormalised afterwards.
    virtual void rotateCurrent(const ZtCoordSystem& m);

    ZtCoordSystem& currentMatrix() { return current; }
    ZtCoordSystem& deltaMatrix() { return delta; }
    void setCurrent(const ZtCoordSystem& m) { current = m; }
    // current = current x delta; delta = identity.
    void applyDelta();
    // delta = M x delta.
    void transformDelta(const ZtCoordSystem& m);
    // Translation and rotation part of current x delta.
    void combinedTranslation(ZtPoint& out) const;
    void combinedRotation(ZtMatrix3& out) const;
    // delta = identity; the rotation part of current = r.
    void setCurrentRotation(const ZtMatrix3& r);
    // The translation of current = point; delta unchanged.
    void setCurrentTranslation(const ZtPoint& point);
    // Rotation by angle x rotationSpeed (radians) about the unit axis.
    void rotateAboutAxis(const ZtPoint& axis, float angle);
    // Rotation about a coordinate axis by the angle itself.
    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle);
    // projection x model-view x current, multiplied by OpenGL on a pushed
    // model-view matrix; model-view mode is selected afterwards.
    void combinedGLMatrix(ZtCoordSystem& out) const;

    // --- Projection and rays
    // (window x, window y, normalised z) of a point through projection.
    ZtPoint project(const ZtPoint& p) const;
    // The point whose normalised coordinates are (2x / width - 1,
    // 2y / height - 1, z), through inverseProjection.
    ZtPoint unproject(float x, float y, float z) const;
    // The ray from the near plane (z = -1) towards z = 0 at the position.
    void computeRay(int x, int y);
    ZtPoint rayPoint(float t) const { return rayOrigin + rayDirection * t; }
    // The point of the line through a and b (times scale) nearest to window
    // position (x, y), measured in the window: t along a-b (0 when both
    // project to one point), its normalised depth, its distance in pixels
    // and the point itself.
    void closestOnSegment(const ZtPoint& a, const ZtPoint& b, int x, int y, ZtPoint& point,
                          float& depth, float& t, float& distance) const;
    // World units per normalised unit along the screen's x and y, through
    // the stored projection or the one OpenGL gives (combinedGLMatrix).
    void unitsPerNormalisedUnit(bool useStored, float& x, float& y) const;

    // --- Intersections
    // The ray o + t d against the sphere of radius r around the origin: the
    // nearer t when it is 0 or more, else the farther; -1 when it misses.
    static float raySphere(const ZtPoint& o, const ZtPoint& d, float r);
    // Both parameters; false when the ray misses.
    static bool raySphereBoth(const ZtPoint& o, const ZtPoint& d, float& t1, float& t2, float r);
    // The side of the finite cylinder around a-b.
    static bool rayCylinder(float& t, const ZtPoint& origin, const ZtPoint& direction,
                            const ZtPoint& a, const ZtPoint& b, float radius);
    // Empty when the ray is parallel to the plane.
    static ZtOptional<float> rayPlane(const ZtPoint& origin, const ZtPoint& direction,
                                      const ZtPoint& planePoint, const ZtPoint& normal);
    // The ray against the plane of the parallelogram P + u A + v B: false
    // when parallel; otherwise the hit point, its normalised depth and (u, v)
    // (each output may be null; the caller tests u and v for the inside).
    bool hitParallelogram(const ZtPoint& corner, const ZtPoint& edgeA, const ZtPoint& edgeB,
                          const ZtPoint& origin, const ZtPoint& direction, ZtPoint* point,
                          float* depth, float* u, float* v) const;
    // hitParallelogram of the corners q0, q1, q2 (times scale), q1 the
    // corner between the edges.
    bool hitFace(const ZtPoint& q0, const ZtPoint& q1, const ZtPoint& q2, const ZtPoint& origin,
                 const ZtPoint& direction, ZtPoint* point, float* depth, float* u, float* v) const;
    // The smallest depth (from 2) of the marker cube's faces the ray passes
    // through; whether it is below 2.
    bool hitMarker(const ZtPoint& center, const ZtPoint& origin, const ZtPoint& direction,
                   float& depth) const;
    // The smallest ray parameter (from 2) of the six face planes of a marker
    // of size s, inside the faces or not; whether it is below 2.
    bool hitMarkerPlanes(const ZtPoint& center, const ZtPoint& origin, const ZtPoint& direction,
                         float& t, float s) const;
    // Draws the marker cube around the centre, without normals.
    void drawMarker(const ZtPoint& center) const;
};
