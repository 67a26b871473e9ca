// The camera motions of the scene manipulator. The camera itself stays
// where it is: every motion but the orthographic zoom changes the scene's
// own transform, so the whole scene turns or slides in front of the
// camera. Rotations go through the scene's angles about its view axes and
// are followed by a correction that puts the kept point (the pivot or the
// eye) back where it was. No motion lets a non-finite number reach the
// transform, the pivot or the camera: a step that would is dropped whole.
#include "scene/ZagSceneManip.h"

#include "base/ZtEuler.h"
#include "graphics/ZgDrawingArea.h"
#include "graphics/ZgGL.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

bool finite(const ZtPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finite(const ZtCoordSystem& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

// out = a^-1; false (out untouched) when a is singular.
bool inverseOf(ZtCoordSystem& out, const ZtCoordSystem& a) {
    // Inverting into a local keeps the promise that out is untouched on failure, and lets out and
    // a be the same matrix.
    ZtCoordSystem inverse;
    inverse.setInverse(a);
    if (!finite(inverse))
        return false;
    out = inverse;
    return true;
}

// Window pixels of a clip-space point; false when w is 0 or the result is
// not finite.
bool clipToWindow(float out[2], const float clip[4], int width, int height) {
    // Only a w of 0 is refused. A negative w is divided through like any other, so true means that
    // the numbers are usable, not that the point is in view.
    if (clip[3] == 0)
        return false;
    // Maps -1..1 onto 0..width: with a width of 640, a ratio of -1 gives 0, 0 gives 320 and 1
    // gives 640.
    const float x = (clip[0] / clip[3] + 1) * static_cast<float>(width) * 0.5f;
    const float y = (clip[1] / clip[3] + 1) * static_cast<float>(height) * 0.5f;
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    out[0] = x;
    out[1] = y;
    return true;
}

}  // namespace

// --- The kept point and the scene transform

bool ZagSceneManip::translateScene(const ZtPoint& t) {
    if (!finite(t))
        return false;
    // The step is applied to a copy and checked there, so a sum that overflows leaves the
    // transform as it was. The translation acts after the existing transform, so t is measured
    // along the axes the scene is moved in, not along the scene's own turned axes.
    ZtCoordSystem moved = transform;
    moved.translate(t);
    if (!finite(moved))
        return false;
    transform = moved;
    return true;
}

bool ZagSceneManip::eyeTransform(ZtCoordSystem& out) {
    ZtCoordSystem modelview, projection;
    viewMatrices(modelview, projection);
    ZtCoordSystem eyeToScene;
    // Concatenation applies its first matrix first, so this product takes scene points to eye
    // space. Its inverse takes the eye's origin back into the scene, which is why keptPoint can
    // read the eye position from the translation of the result.
    eyeToScene.setConcatenation(transform, modelview);
    return inverseOf(out, eyeToScene);
}

// The point is returned in scene coordinates. The pivot is always available, but the eye needs an
// invertible view, so callers must give up on false before they change the transform.
bool ZagSceneManip::keptPoint(ZtPoint& out, bool aboutPivot) {
    if (aboutPivot) {
        out = pivot();
        return true;
    }
    ZtCoordSystem eye;
    if (!eyeTransform(eye))
        return false;
    out = eye.translation();
    return true;
}

// Measures where q ended up and slides the scene by the difference, so it works whatever the
// change of angles did to the translation. If the new angles left the transform non-finite, the
// slide is refused and the whole step is undone from before, which must therefore be saved ahead
// of the first change.
void ZagSceneManip::restorePoint(const ZtPoint& q, const ZtPoint& target,
                                 const ZtCoordSystem& before) {
    ZtPoint now;
    ZtCoordSystem::transformPoint(now, q, transform);
    if (!translateScene(target - now) || !finite(transform))
        transform = before;
}

// Adds a, b and c to the current angles, in the order orientation gives them. The kept point q and
// its place p are both taken from the old transform; reading either after the turn would make the
// correction aim at the wrong spot.
void ZagSceneManip::rotateScene(bool aboutPivot, float a, float b, float c) {
    ZtPoint q;
    if (!keptPoint(q, aboutPivot) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return;
    const ZtCoordSystem before = transform;
    ZtPoint p;
    ZtCoordSystem::transformPoint(p, q, transform);
    // Brings the kept point to the origin before the turn, so that restorePoint afterwards has to
    // move it back to p. A refusal here has changed nothing, so there is nothing to restore.
    if (!translateScene(-p))
        return;
    float h = 0, u = 0, d = 0;
    orientation(h, u, d);
    setOrientation(h + a, u + b, d + c);
    restorePoint(q, p, before);
}

// Sets the angles outright where rotateScene adds to them, so the same snap made twice gives the
// same view, whatever the scene's angles were before.
void ZagSceneManip::setViewRotation(const ZtMatrix3& rotation, bool aboutPivot) {
    ZtPoint q;
    if (!keptPoint(q, aboutPivot))
        return;
    const ZtCoordSystem before = transform;
    ZtPoint p;
    ZtCoordSystem::transformPoint(p, q, transform);
    // The angles are handed to setOrientation in the order they are extracted, so this axis order
    // and the meaning of its three arguments must stay in step.
    static const int zxy[3] = {3, 1, 2};
    float angles[3] = {0, 0, 0};
    ZtMatrix3ToEuler(angles, zxy, rotation);
    setOrientation(angles[0], angles[1], angles[2]);
    restorePoint(q, p, before);
}

// Axis 0 turns about x and any other value about y; the angle is in radians.
void ZagSceneManip::snapView(int axis, float angle, bool aboutPivot) {
    ZtCoordSystem turn;
    if (axis == 0)
        turn.rotateLocalX(angle);
    else
        turn.rotateLocalY(angle);
    ZtMatrix3 rotation;
    turn.getRotation(rotation);
    setViewRotation(rotation, aboutPivot);
}

namespace {
constexpr float HalfPi = 1.57079632679f;
constexpr float Pi = 3.14159265359f;
}  // namespace

void ZagSceneManip::snapViewIdentity(bool aboutPivot) { setViewRotation(ZtMatrix3(), aboutPivot); }
void ZagSceneManip::snapViewXPlus90(bool aboutPivot) { snapView(0, HalfPi, aboutPivot); }
void ZagSceneManip::snapViewXMinus90(bool aboutPivot) { snapView(0, -HalfPi, aboutPivot); }
void ZagSceneManip::snapViewY180(bool aboutPivot) { snapView(1, Pi, aboutPivot); }
void ZagSceneManip::snapViewYPlus90(bool aboutPivot) { snapView(1, HalfPi, aboutPivot); }
void ZagSceneManip::snapViewYMinus90(bool aboutPivot) { snapView(1, -HalfPi, aboutPivot); }

// --- The motions

void ZagSceneManip::tumble(int dx, int dy, bool horizontalOnly, bool aboutPivot) {
    // The divisor is in pixels per radian, so a drag of k pixels turns the scene by one radian.
    const float k = aboutPivot ? PivotPixelsPerRadian : EyePixelsPerRadian;
    const float ax = static_cast<float>(std::abs(dx));
    const float ay = static_cast<float>(std::abs(dy));
    // A small sideways wobble of a mostly straight drag is dropped.
    if (ax > ay && ay / ax < 0.25f)
        dy = 0;
    else if (ax < ay && ax / ay < 0.25f)
        dx = 0;
    // The two turns are separate steps, and each finds its kept point afresh from the transform
    // the previous one left. The wobble test above has already run even when only horizontal
    // turning is wanted, so a drag of dx 1 and dy 10 turns nothing in that case.
    if (!horizontalOnly)
        rotateScene(aboutPivot, static_cast<float>(-dy) / k, 0, 0);
    rotateScene(aboutPivot, 0, static_cast<float>(dx) / k, 0);
}

void ZagSceneManip::twist(int dx, int dy, bool aboutPivot) {
    const float k = aboutPivot ? PivotPixelsPerRadian : EyePixelsPerRadian;
    // The longer component drives the twist and keeps its sign: dx -8 with dy 5 gives -8. On a tie
    // dy is used.
    const int v = std::abs(dx) > std::abs(dy) ? dx : dy;
    rotateScene(aboutPivot, 0, 0, static_cast<float>(v) / k);
}

bool ZagSceneManip::projectEyePoint(float window[2], const ZtPoint& eyePoint,
                                    const ZtCoordSystem& projection, int width, int height) {
    const float v[4] = {eyePoint.x, eyePoint.y, eyePoint.z, 1};
    float clip[4];
    ZtCoordSystem::transformVec4(clip, v, projection);
    return clipToWindow(window, clip, width, height);
}

void ZagSceneManip::track(int dx, int dy) {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    viewportBounds(xmin, xmax, ymin, ymax);
    // The bounds are inclusive, so 0 to 639 is 640 pixels.
    const int w = xmax - xmin + 1;
    const int h = ymax - ymin + 1;
    ZtPoint p;
    ZtCoordSystem::transformPoint(p, pivot(), transform);
    ZtCoordSystem modelview, projection;
    viewMatrices(modelview, projection);
    ZtPoint e;
    ZtCoordSystem::transformPoint(e, p, modelview);
    // The pivot is projected together with points one eye unit to its right and one above it, and
    // the distances between them in pixels give the scale at that depth. This lets the pivot
    // follow the pointer in perspective as well as in orthographic views.
    float w0[2], w1[2], w2[2];
    if (!projectEyePoint(w0, e, projection, w, h) ||
        !projectEyePoint(w1, e + ZtPoint(1, 0, 0), projection, w, h) ||
        !projectEyePoint(w2, e + ZtPoint(0, 1, 0), projection, w, h))
        return;
    // Eye units per pixel at the pivot's depth.
    const float kx = std::fabs(1 / (w1[0] - w0[0]));
    // If one unit covers 50 pixels the scale is 0.02, and a 10 pixel drag moves 0.2 units. The
    // absolute value leaves the direction to the sign of the drag. Should the two projections
    // coincide, the scale is infinite and translateScene refuses the step.
    const float ky = std::fabs(1 / (w2[1] - w0[1]));
    ZtPoint step(0, 0, 0);
    step[floor.firstAxis] = static_cast<float>(dx) * kx;
    step[floor.upAxis] = static_cast<float>(dy) * ky;
    translateScene(step);
}

void ZagSceneManip::zoom(int dx, int dy) {
    const int v = std::abs(dx) > std::abs(dy) ? dx : dy;
    if (orthoMode) {
        // Each pixel scales by 2 percent, compounded: 35 pixels roughly double the factor and -35
        // roughly halve it, so opposite drags cancel. A very long drag can overflow or underflow
        // to 0, and the test below then keeps the old factor.
        const float factor = scalingFactor * std::pow(1.02f, static_cast<float>(v));
        if (!std::isfinite(factor) || factor <= 0)
            return;
        scalingFactor = factor;
        applyProjection();
        return;
    }
    ZtCoordSystem eye;
    if (!eyeTransform(eye))
        return;
    // At a distance of 200 a pixel moves the scene by 2, so 10 pixels move it by 20. Below 25 the
    // minimum of 0.25 takes over, without which the motion would die away as the eye nears the
    // pivot.
    const float d = (eye.translation() - pivot()).length();
    // Proportional to the distance, never below a quarter inch a pixel.
    const float s = std::max(0.25f, 0.01f * d) * static_cast<float>(v);
    ZtPoint step(0, 0, 0);
    step[floor.secondAxis] = s;
    translateScene(step);
}

// --- Pivot and fit

bool ZagSceneManip::setPivot(const ZtPoint& point) {
    // All three coordinates are checked before the first is stored, so a refused point never
    // leaves a half-changed center.
    if (!finite(point))
        return false;
    rotationAxes.center[0] = point.x;
    rotationAxes.center[1] = point.y;
    rotationAxes.center[2] = point.z;
    return true;
}

void ZagSceneManip::centerPivot() {
    // centerAt changes the transform directly, without the check translateScene makes, so the old
    // one is saved here to undo a non-finite result.
    const ZtCoordSystem before = transform;
    centerAt(pivot());
    if (!finite(transform))
        transform = before;
}

void ZagSceneManip::fitView(const ZtArray<ZtPoint>& points, bool recenterPivot) {
    if (points.count == 0)
        return;
    ZtCoordSystem modelview, m, unused;
    // m receives the projection. Both inverses are computed only to test that they exist, before
    // the pivot or the transform is touched.
    viewMatrices(modelview, m);
    if (!inverseOf(unused, m) || !inverseOf(unused, modelview))
        return;  // a degenerate projection fits nothing
    // The pivot goes to the middle of the points' bounding box, in scene coordinates. If that
    // middle is not finite the fit still goes on with the old pivot. A recentering that succeeds
    // stays in force even when the fit below gives up.
    if (recenterPivot) {
        ZtPoint lo = points.items[0], hi = points.items[0];
        for (int i = 1; i < points.count; ++i)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], points.items[i][a]);
                hi[a] = std::max(hi[a], points.items[i][a]);
            }
        if (setPivot((lo + hi) * 0.5f))
            centerPivot();
    }
    ZtCoordSystem sceneToEye;
    // Must be built after the recentering, which may have changed the transform.
    sceneToEye.setConcatenation(transform, modelview);
    if (orthoMode) {
        // The factor by which the scaling would bring each point onto a
        // side plane; the smallest positive one fits them all.
        float factor = FLT_MAX;
        for (int i = 0; i < points.count; ++i) {
            ZtPoint e;
            ZtCoordSystem::transformPoint(e, points.items[i], sceneToEye);
            const float cx = m[0] * e.x + m[4] * e.y + m[8] * e.z + m[12];
            const float cy = m[1] * e.x + m[5] * e.y + m[9] * e.z + m[13];
            const float cw = m[3] * e.x + m[7] * e.y + m[11] * e.z + m[15];
            // A point at half the width (cx / cw = 0.5) gives 2 and -2, and only the 2 counts. If
            // it also lies at 0.8 of the height it gives 1.25, which wins. A point outside the
            // view gives a factor below 1 and shrinks the scene. A point on the center line
            // divides by 0 and sets no limit.
            const float candidates[4] = {cw / cx, -cw / cx, cw / cy, -cw / cy};
            for (float f : candidates)
                if (f > 0 && std::isfinite(f))
                    factor = std::min(factor, f);
        }
        // No point set a limit, for instance because they all lie on the center line, so the
        // scaling is left alone.
        if (factor == FLT_MAX)
            return;
        const float scaled = scalingFactor * factor;
        if (!std::isfinite(scaled) || scaled <= 0)
            return;
        scalingFactor = scaled;
        applyProjection();
        return;
    }
    float shift = FLT_MAX;
    for (int i = 0; i < points.count; ++i) {
        ZtPoint e;
        ZtCoordSystem::transformPoint(e, points.items[i], sceneToEye);
        // These sums leave out the z terms, m[8], m[9] and m[11], because the depth is the unknown
        // that the plane equations below are solved for.
        const float cx = m[0] * e.x + m[4] * e.y + m[12];
        const float cy = m[1] * e.x + m[5] * e.y + m[13];
        const float cw = m[3] * e.x + m[7] * e.y + m[15];
        // The eye depths at which the point would touch the left, right,
        // bottom and top planes; the deepest of them (and the near plane)
        // is where it must go.
        float z = -nearClip;
        // The left plane is x = -w, so cx + m[8] z = -(cw + m[11] z), which gives the first entry;
        // the others follow likewise. With m[11] = -1, m[8] = m[9] = 0, cx = 5 and cy = cw = 0 the
        // depths are 5, -5 and 0. The eye looks down negative z, so the smallest, -5, is the limit
        // if the near plane is closer.
        const float depths[4] = {(cx + cw) / (-m[11] - m[8]), (cx - cw) / (m[11] - m[8]),
                                 (cy + cw) / (-m[11] - m[9]), (cy - cw) / (m[11] - m[9])};
        for (float depth : depths)
            if (std::isfinite(depth))
                z = std::min(z, depth);
        // A point at depth -20 that may come as near as -5 allows a shift of 15. The smallest
        // shift over the points is taken, since a larger one would push the most restrictive point
        // out of view. A negative shift moves the scene away.
        shift = std::min(shift, z - e.z);
    }
    if (shift == FLT_MAX || !std::isfinite(shift))
        return;
    // The shift is along the eye's z axis, so it is applied in eye space. Appending the inverse of
    // modelview then gives the transform that, followed by the unchanged modelview, yields the
    // shifted placement.
    ZtCoordSystem shifted = sceneToEye;
    shifted.translate(0, 0, shift);
    ZtCoordSystem eyeToWorld;
    if (!inverseOf(eyeToWorld, modelview))
        return;
    ZtCoordSystem result;
    result.setConcatenation(shifted, eyeToWorld);
    if (finite(result))
        transform = result;
}

// --- Rays and projections

bool ZagSceneManip::pixelRay(ZtPoint& nearPoint, ZtPoint& farPoint, int x, int y) {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    viewportBounds(xmin, xmax, ymin, ymax);
    const float w = static_cast<float>(xmax - xmin + 1);
    const float h = static_cast<float>(ymax - ymin + 1);
    // The half aims at the middle of the pixel: in a 640 pixel width the first pixel gives 2 * 0.5
    // / 640 - 1 = -0.9984375, not -1.
    const float nx = 2 * (static_cast<float>(x - xmin) + 0.5f) / w - 1;
    const float ny = 2 * (static_cast<float>(y - ymin) + 0.5f) / h - 1;
    ZtCoordSystem modelview, projection;
    viewMatrices(modelview, projection);
    ZtCoordSystem clip, inverse;
    clip.setConcatenation(transform, modelview);
    // The output is also an input here, so this relies on setConcatenation allowing that. Because
    // the scene's transform is part of the product, the inverse leads straight back to scene
    // coordinates.
    clip.setConcatenation(clip, projection);
    if (!inverseOf(inverse, clip))
        return false;
    ZtPoint a, b;
    // Depths -1 and 1 are the near and far planes in OpenGL's normalized coordinates, so the ray
    // runs from the near plane to the far one.
    ZtCoordSystem::transformPoint(a, ZtPoint(nx, ny, -1), inverse);
    ZtCoordSystem::transformPoint(b, ZtPoint(nx, ny, 1), inverse);
    if (!finite(a) || !finite(b) || a == b)
        return false;
    nearPoint = a;
    farPoint = b;
    return true;
}

bool ZagSceneManip::pixelRayDirection(ZtPoint& point, ZtPoint& direction, int x, int y) {
    ZtPoint nearPoint, farPoint;
    if (!pixelRay(nearPoint, farPoint, x, y))
        return false;
    const ZtPoint towardsOrigin = -farPoint;
    const float length = towardsOrigin.length();
    // Written as a negation so that a NaN length fails along with 0, which would otherwise be
    // divided by below.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    point = farPoint;
    direction = towardsOrigin * (1 / length);
    return true;
}

bool ZagSceneManip::projectToWindow(float& wx, float& wy, const ZtPoint& point) {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    viewportBounds(xmin, xmax, ymin, ymax);
    ZtCoordSystem modelview, projection;
    viewMatrices(modelview, projection);
    ZtCoordSystem clipMatrix;
    clipMatrix.setConcatenation(transform, modelview);
    clipMatrix.setConcatenation(clipMatrix, projection);
    const float v[4] = {point.x, point.y, point.z, 1};
    float clip[4];
    ZtCoordSystem::transformVec4(clip, v, clipMatrix);
    float window[2];
    if (!clipToWindow(window, clip, xmax - xmin + 1, ymax - ymin + 1))
        return false;
    // Undoes the half pixel and the viewport origin that pixelRay puts in, so the middle of pixel
    // x projects back to x: 0.5 in the window gives xmin.
    wx = window[0] - 0.5f + static_cast<float>(xmin);
    wy = window[1] - 0.5f + static_cast<float>(ymin);
    return true;
}

bool ZagSceneManip::closestPointOnLine(ZtPoint& out, int x, int y, const ZtPoint& a,
                                       const ZtPoint& b) {
    ZtPoint nearPoint, farPoint;
    if (!pixelRay(nearPoint, farPoint, x, y) || a == b)
        return false;
    float t1 = 0, t2 = 0;
    ZtLineLineClosestParams(nearPoint, farPoint - nearPoint, a, b - a, t1, t2);
    // t2 runs along the line from 0 at a to 1 at b and is not clamped, so the result can lie
    // beyond either end.
    const ZtPoint p = a + (b - a) * t2;
    if (!std::isfinite(t2) || !finite(p))
        return false;
    out = p;
    return true;
}

bool ZagSceneManip::projectPointInWindow(float window[2], ZgDrawingArea* glWindow,
                                         const ZagAnim* animation, const ZtPoint& point) {
    // The matrices are read from the window's own OpenGL context, so it has to be current until
    // both have been fetched. The scene transform comes from the animation passed in, not from
    // this manipulator, and the result is in plain window pixels without the half pixel shift of
    // projectToWindow.
    glWindow->makeCurrent();
    float m[16];
    ZgGetModelviewMatrix(m);
    const ZtCoordSystem modelview(m);
    ZgGetProjectionMatrix(m);
    const ZtCoordSystem projection(m);
    const int width = glWindow->width;
    const int height = glWindow->height;
    glWindow->doneCurrent();
    ZtCoordSystem toEye;
    toEye.setConcatenation(animation->transform, modelview);
    ZtPoint eye;
    ZtCoordSystem::transformPoint(eye, point, toEye);
    return finite(eye) && projectEyePoint(window, eye, projection, width, height);
}

// --- Eye pose

void ZagSceneManip::eyePose(ZtCoordSystem& out) const {
    // The rigid inverse suits a scene-to-eye matrix made of rotation and translation only. The
    // result places the eye in scene coordinates.
    ZtCoordSystem view;
    viewMatrix(view);
    ZtCoordSystem sceneToEye;
    sceneToEye.setConcatenation(transform, view);
    out.setRigidInverse(sceneToEye);
}

void ZagSceneManip::setEyePose(const ZtCoordSystem& pose) {
    ZtCoordSystem view;
    viewMatrix(view);
    ZtCoordSystem product;
    // Solves for the transform that, followed by view, equals the inverse of pose. View and then
    // pose leads from the surroundings through the eye into the scene, and the inverse of that is
    // the scene's transform. For a rigid pose, eyePose then returns the same pose, apart from
    // rounding.
    product.setConcatenation(view, pose);
    ZtCoordSystem result;
    result.setRigidInverse(product);
    if (finite(result))
        transform = result;
}
