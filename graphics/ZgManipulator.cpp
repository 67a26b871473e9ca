/*
 * Holds the transform being manipulated and the geometry for picking and dragging its handles. The
 * transform has two parts: delta, the change in progress, and current, into which applyDelta folds
 * it. A pointer position becomes a ray in computeRay, the ray functions intersect it with spheres,
 * planes and marker cubes, and project turns hits into depths that can be compared. project,
 * unproject and what is built on them read the stored projection, its inverse and the viewport
 * size, so these must match the view first.
 */
#include "graphics/ZgManipulator.h"

#include "base/ZtPolygon.h"
#include "graphics/ZgGL.h"

#include <cmath>

// The corners of each face run around its edge, counter-clockwise seen from outside the cube. The
// hit tests rely on this order: they take corner 1 as the origin and corners 0 and 2 as the ends
// of the two edges that meet there.
const ZtPoint ZgManipulator::markerFaces[6][4] = {
    {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},   // x = -1
    {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},       // x = +1
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},   // y = -1
    {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},       // y = +1
    {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},   // z = -1
    {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}},       // z = +1
};

// ---------------------------------------------------------------------------
// The manipulated transform

void ZgManipulator::rotateCurrent(const ZtCoordSystem& m) {
    // The translation is put back after the turn, so the frame rotates in place instead of
    // swinging around the origin.
    ZtPoint translation = current.translation();
    current.transformBy(m);
    current.setTranslation(translation);
    // Repeated small rotations would otherwise shear and scale the frame.
    ZtMatrix3 rotation;
    current.getRotation(rotation);
    rotation.orthonormalize();
    current.setRotation(rotation);
}

// Makes the pending change permanent. delta must go back to identity, or the combined getters
// would count it twice. current is both operand and result of the concatenation.
void ZgManipulator::applyDelta() {
    current.setConcatenation(delta, current);
    delta.setDiagonal(1);
}

void ZgManipulator::transformDelta(const ZtCoordSystem& m) { delta.transformBy(m); }

// Gives the translation that applyDelta would produce, changing neither part.
void ZgManipulator::combinedTranslation(ZtPoint& out) const {
    ZtCoordSystem combined;
    combined.setConcatenation(delta, current);
    combined.getTranslation(out);
}

void ZgManipulator::combinedRotation(ZtMatrix3& out) const {
    ZtCoordSystem combined;
    combined.setConcatenation(delta, current);
    combined.getRotation(out);
}

// Discards the pending delta, so the combined rotation becomes r; setCurrentTranslation leaves
// delta in place.
void ZgManipulator::setCurrentRotation(const ZtMatrix3& r) {
    delta.setDiagonal(1);
    current.setRotation(r);
}

void ZgManipulator::setCurrentTranslation(const ZtPoint& point) { current.setTranslation(point); }

// The axis must have unit length, or the matrix is no pure rotation. The angle is in radians and
// is multiplied by rotationSpeed, which rotateX, rotateY and rotateZ do not do. The array is
// column by column: for the axis (0, 0, 1) it starts c, s, 0, 0, -s, c, the same as in rotateZ.
void ZgManipulator::rotateAboutAxis(const ZtPoint& axis, float angle) {
    float a = angle * rotationSpeed;
    float c = std::cos(a), s = std::sin(a), e = 1 - c;
    float x = axis.x, y = axis.y, z = axis.z;
    const float columns[16] = {e * x * x + c,     e * x * y + s * z, e * x * z - s * y, 0,
                               e * x * y - s * z, e * y * y + c,     e * y * z + s * x, 0,
                               e * x * z + s * y, e * y * z - s * x, e * z * z + c,     0,
                               0,                 0,                 0,                 1};
    rotateCurrent(ZtCoordSystem(columns));
}

void ZgManipulator::rotateX(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    const float columns[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    rotateCurrent(ZtCoordSystem(columns));
}

// The signs of s are the other way round from rotateX and rotateZ because a positive turn about y
// takes z towards x.
void ZgManipulator::rotateY(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    const float columns[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    rotateCurrent(ZtCoordSystem(columns));
}

void ZgManipulator::rotateZ(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    const float columns[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rotateCurrent(ZtCoordSystem(columns));
}

// Computes projection * modelview * current, using the modelview stack as a scratch multiplier.
// The product with current has to be read back before the projection is loaded over it. The stack
// is restored, but the matrix mode stays model-view.
void ZgManipulator::combinedGLMatrix(ZtCoordSystem& out) const {
    float projectionMatrix[16];
    ZgGetProjectionMatrix(projectionMatrix);
    ZgSetMatrixMode(ZgModelviewMode);
    uint16_t depth = ZgPushMatrix();
    ZgMultMatrix(current.s);
    float modelviewCurrent[16];
    ZgGetModelviewMatrix(modelviewCurrent);
    ZgLoadMatrix(projectionMatrix);
    ZgMultMatrix(modelviewCurrent);
    ZgGetModelviewMatrix(out.s);
    ZgPopMatrix(depth);
}

// ---------------------------------------------------------------------------
// Projection and rays

ZtPoint ZgManipulator::project(const ZtPoint& p) const {
    ZtPoint n;
    ZtCoordSystem::transformPoint(n, p, projection);
    // Normalised -1 to 1 becomes pixels, with y counted up from the bottom: at a viewport width of
    // 800, n.x 0.5 gives 600. z stays a normalised depth, -1 at the near plane and 1 at the far
    // plane. unproject reverses exactly this.
    return ZtPoint(viewportWidth * (n.x + 1) / 2, viewportHeight * (n.y + 1) / 2, n.z);
}

ZtPoint ZgManipulator::unproject(float x, float y, float z) const {
    ZtPoint n(2 * x / viewportWidth - 1, 2 * y / viewportHeight - 1, z);
    ZtPoint out;
    ZtCoordSystem::transformPoint(out, n, inverseProjection);
    return out;
}

// The ray starts on the near plane, and its direction reaches to normalised depth 0. It is not of
// unit length, so a ray parameter of 1 means that point, not a distance of 1.
void ZgManipulator::computeRay(int x, int y) {
    rayOrigin = unproject(static_cast<float>(x), static_cast<float>(y), -1);
    rayDirection = unproject(static_cast<float>(x), static_cast<float>(y), 0) - rayOrigin;
}

// Works in window pixels, so distance can be compared with a pixel tolerance. For ends at (100,
// 100) and (300, 100) and the pointer at (150, 130), t is 50 * 200 / 40000 = 0.25 and distance is
// 30. t is not clamped: below 0 or above 1 the point lies on the line beyond an end, which the
// caller has to check.
void ZgManipulator::closestOnSegment(const ZtPoint& a, const ZtPoint& b, int x, int y,
                                     ZtPoint& point, float& depth, float& t, float& distance) const {
    ZtPoint pa = project(a * scale);
    ZtPoint pb = project(b * scale);
    float ex = pb.x - pa.x, ey = pb.y - pa.y;
    float lengthSquared = ex * ex + ey * ey;
    // A segment seen end-on projects to one point: that point is the nearest.
    t = lengthSquared > 0 ? ((x - pa.x) * ex + (y - pa.y) * ey) / lengthSquared : 0;
    float cx = pa.x + t * ex, cy = pa.y + t * ey;
    distance = std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y));
    // Normalised depth varies linearly along a projected line, so it can be interpolated with the
    // window fraction t even in perspective.
    depth = pa.z + t * (pb.z - pa.z);
    point = unproject(cx, cy, depth);
}

// Finds how far to move in object space for one normalised unit across or up the window. The first
// two columns of the inverse give the object directions of the window's axes. A unit step along
// each is projected, and its shift from the projected origin inverted: a shift of 0.25 gives 4. In
// perspective the result holds at the origin's depth only.
void ZgManipulator::unitsPerNormalisedUnit(bool useStored, float& x, float& y) const {
    ZtCoordSystem forward, inverse;
    if (useStored) {
        forward = projection;
        inverse = inverseProjection;
    } else {
        combinedGLMatrix(forward);
        inverse.setInverse(forward);
    }
    auto unitColumn = [&](int c) {
        ZtPoint v(inverse.s[4 * c], inverse.s[4 * c + 1], inverse.s[4 * c + 2]);
        float length = v.length();
        return length > 0 ? v * (1 / length) : v;
    };
    ZtPoint u = unitColumn(0), v = unitColumn(1);
    ZtPoint nu, nv, origin;
    ZtCoordSystem::transformPoint(nu, u, forward);
    ZtCoordSystem::transformPoint(nv, v, forward);
    ZtCoordSystem::transformPoint(origin, ZtPoint(0, 0, 0), forward);
    x = 1 / (nu.x - origin.x);
    y = 1 / (nv.y - origin.y);
}

// ---------------------------------------------------------------------------
// Intersections

float ZgManipulator::raySphere(const ZtPoint& o, const ZtPoint& d, float r) {
    float a = d.dot(d), b = 2 * o.dot(d), c = o.dot(o) - r * r;
    float discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return -1;
    float root = std::sqrt(discriminant);
    float t1 = (-b - root) / (2 * a);
    if (t1 >= 0) return t1;
    // The start is inside the sphere, or the sphere is behind it. In the second case this root is
    // negative too, so callers must test for any negative result, not just -1.
    return (-b + root) / (2 * a);
}

// Gives both roots with t1 <= t2; either may be negative, that is, behind the start. On a miss
// neither is written.
bool ZgManipulator::raySphereBoth(const ZtPoint& o, const ZtPoint& d, float& t1, float& t2, float r) {
    float a = d.dot(d), b = 2 * o.dot(d), c = o.dot(o) - r * r;
    float discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return false;
    float root = std::sqrt(discriminant);
    t1 = (-b - root) / (2 * a);
    t2 = (-b + root) / (2 * a);
    return true;
}

bool ZgManipulator::rayCylinder(float& t, const ZtPoint& origin, const ZtPoint& direction,
                                const ZtPoint& a, const ZtPoint& b, float radius) {
    return ZtRayCylinderIntersection(t, origin, direction, a, b, radius);
}

ZtOptional<float> ZgManipulator::rayPlane(const ZtPoint& origin, const ZtPoint& direction,
                                          const ZtPoint& planePoint, const ZtPoint& normal) {
    ZtOptional<float> t;
    float nd = normal.dot(direction);
    // The length and sign of normal cancel out, so it need not be normalised. t may be negative;
    // it stays empty for a ray parallel to the plane.
    if (nd != 0) t = -(normal.dot(origin) - normal.dot(planePoint)) / nd;
    return t;
}

bool ZgManipulator::hitParallelogram(const ZtPoint& corner, const ZtPoint& edgeA,
                                     const ZtPoint& edgeB, const ZtPoint& origin,
                                     const ZtPoint& direction, ZtPoint* point, float* depth,
                                     float* u, float* v) const {
    ZtOptional<float> t = rayPlane(origin, direction, corner, edgeA.cross(edgeB));
    // True means only that the ray's line meets the plane. Whether the hit is inside is for the
    // caller to judge from u and v, each within 0 to 1.
    if (t.isEmpty()) return false;
    ZtPoint hit = origin + direction * t.value();
    ZtPoint fromCorner = hit - corner;
    if (point) *point = hit;
    if (depth) *depth = project(hit).z;
    // The fraction along the edge: 1 along an edge of length 4 gives 4 / 16 = 0.25. Projecting
    // separately on each edge like this needs the two edges to be perpendicular.
    if (u) *u = fromCorner.dot(edgeA) / edgeA.dot(edgeA);
    if (v) *v = fromCorner.dot(edgeB) / edgeB.dot(edgeB);
    return true;
}

bool ZgManipulator::hitFace(const ZtPoint& q0, const ZtPoint& q1, const ZtPoint& q2,
                            const ZtPoint& origin, const ZtPoint& direction, ZtPoint* point,
                            float* depth, float* u, float* v) const {
    // q1 is the corner: u runs from q1 to q0 and v from q1 to q2.
    return hitParallelogram(q1 * scale, (q0 - q1) * scale, (q2 - q1) * scale, origin, direction,
                            point, depth, u, v);
}

bool ZgManipulator::hitMarker(const ZtPoint& center, const ZtPoint& origin,
                              const ZtPoint& direction, float& depth) const {
    // Normalised depths end at 1, so 2 stands for no hit, as it does in ZgManipHandler::press.
    depth = 2;
    // The cube spans -1 to 1, so size is half its edge.
    float size = MarkerSize * scale;
    for (const auto& face : markerFaces) {
        ZtPoint corner = center * scale + face[1] * size;
        float faceDepth, u, v;
        if (hitParallelogram(corner, (face[0] - face[1]) * size, (face[2] - face[1]) * size, origin,
                             direction, nullptr, &faceDepth, &u, &v) &&
            u >= 0 && u <= 1 && v >= 0 && v <= 1 && faceDepth < depth)
            depth = faceDepth;
    }
    return depth < 2;
}

// Intersects the endless planes of the six faces, with no test that the hit lies within a face. t
// is a ray parameter, not a depth as in hitMarker, and s is used in place of the member scale.
bool ZgManipulator::hitMarkerPlanes(const ZtPoint& center, const ZtPoint& origin,
                                    const ZtPoint& direction, float& t, float s) const {
    t = 2;
    float size = MarkerSize * s;
    for (const auto& face : markerFaces) {
        ZtPoint corner = center * s + face[1] * size;
        ZtPoint normal = ((face[0] - face[1]) * size).cross((face[2] - face[1]) * size);
        ZtOptional<float> planeT = rayPlane(origin, direction, corner, normal);
        if (!planeT.isEmpty() && planeT.value() < t) t = planeT.value();
    }
    return t < 2;
}

// Applies no scale of its own, while hitMarker multiplies centre and size by scale. The two agree
// only if the matrix in force already contains that scale.
void ZgManipulator::drawMarker(const ZtPoint& center) const {
    uint16_t depth = ZgPushMatrix();
    ZgTranslate(center.x, center.y, center.z);
    ZgScale(MarkerSize, MarkerSize, MarkerSize);
    for (const auto& face : markerFaces) {
        ZgBeginPolygon();
        for (const ZtPoint& corner : face) ZgVertex3f(corner.x, corner.y, corner.z);
        ZgEndPolygon();
    }
    ZgPopMatrix(depth);
}
