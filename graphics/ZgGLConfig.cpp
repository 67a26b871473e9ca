/*
 * Turns the camera settings into an OpenGL projection and view. applyProjection either builds an
 * orthographic volume itself or goes through frustumFromHorizontalAngle to setFrustum, which
 * stores the result in frustum before loading it; the matrix from viewMatrix follows in both
 * cases. The setters only store values, so a change shows at the next applyProjection.
 * Orthographic mode leaves frustum as the last perspective call or reset left it.
 */
#include "graphics/ZgGLConfig.h"

#include "base/ZtMathConstants.h"
#include "graphics/ZgGL.h"

#include <cmath>
#include <ostream>

// This is not the default-constructed state: size ends at 0 instead of 144, 144, 3600. Set a size
// before the next applyProjection, since with 0 the orthographic volume is empty and the
// perspective eye falls on the centre.
void ZgGLConfig::reset() {
    aspectRatio = 1;
    viewingAngle = 45;
    orthoMode = 0;
    for (int i = 0; i < 3; ++i) center[i] = size[i] = 0;
    for (int i = 0; i < 2; ++i) imageShift[i] = imageAAShift[i] = regionSize[i] = 0;
    frustum = Frustum();
}

void ZgGLConfig::setCenter(float x, float y, float z) {
    center[0] = x;
    center[1] = y;
    center[2] = z;
}

void ZgGLConfig::setSize(float x, float y, float z) {
    size[0] = x;
    size[1] = y;
    size[2] = z;
}

// Both window dimensions must be nonzero, because they end up as divisors here or in setFrustum.
void ZgGLConfig::applyProjection(int windowWidth, int windowHeight) {
    ZgSetMatrixMode(ZgProjectionMode);
    ZgLoadIdentity();
    float W = static_cast<float>(windowWidth);
    float H = static_cast<float>(windowHeight);
    // The region falls back to the window separately for each axis, so one side may be given
    // alone.
    float e = regionSize[0] != 0 ? regionSize[0] : W;
    float h = regionSize[1] != 0 ? regionSize[1] : H;
    float sx = imageShift[0] + imageAAShift[0];
    float sy = imageShift[1] + imageAAShift[1];

    if (orthoMode) {
        float viewWidth, viewHeight;
        // One world unit covers the same number of pixels on both axes when size x and y are
        // equal. A region of 200 x 400 pixels with size 144 x 144 shows 144 x 288 units.
        if (h > e) {
            viewWidth = size[0];
            viewHeight = size[1] * h / e;
        } else {
            viewWidth = size[0] * e / h;
            viewHeight = size[1];
        }
        // Extends the volume from the region to the whole window at the same scale: a window 800
        // wide with a region of 400 showing 144 units gets a half width of 144.
        float halfWidth = 0.5f * W * viewWidth / e;
        float halfHeight = 0.5f * H * viewHeight / h;
        // viewWidth / e is world units per pixel. Moving the volume left moves the picture right,
        // hence the minus sign.
        float cx = center[0] - sx * viewWidth / e;
        float cy = center[1] - sy * viewHeight / h;
        // A zoom below 1 keeps the full depth range; the scale applied
        // afterwards is the factor itself.
        float d = std::fmax(scalingFactor, 1.0f) * 0.5f * size[2];
        ZgOrtho(cx - halfWidth, cx + halfWidth, cy - halfHeight, cy + halfHeight, center[2] - d,
                center[2] + d);
        // Applied after the ortho call, so it scales coordinates about the origin before the
        // volume clips them. The depth range above grew to match: at zoom 2, centre z 0 and depth
        // 3600, a point at z 1800 lands on 3600, which is exactly d.
        ZgScale(scalingFactor, scalingFactor, scalingFactor);
    } else {
        float aspect = viewingAspect != 0 ? viewingAspect : aspectRatio;
        // The largest rectangle of the aspect ratio inside the window (or
        // the region given).
        bool wide = aspectRatio > e / h;
        // In an 800 x 800 window an aspect ratio of 2 is wide and gives 800 x 400; in an 800 x 400
        // window a ratio of 1 gives 400 x 400.
        float regionWidth = regionSize[0] != 0 ? regionSize[0] : (wide ? e : aspectRatio * h);
        float regionHeight = regionSize[1] != 0 ? regionSize[1] : (wide ? e / aspectRatio : h);
        frustumFromHorizontalAngle(windowWidth, windowHeight, viewingAngle, aspect, nearClip, farClip,
                                   sx, sy, regionWidth, regionHeight);
    }

    ZgSetMatrixMode(ZgModelviewMode);
    ZtCoordSystem view;
    viewMatrix(view);
    ZgLoadMatrix(view.s);
}

void ZgGLConfig::viewMatrix(ZtCoordSystem& out) const {
    if (orthoMode) {
        out.setDiagonal(1);
        if (zup) {
            const float quarterTurn = ZtHalfPi;
            out.rotateLocalY(-quarterTurn);
            out.rotateLocalX(-quarterTurn);
        }
        return;
    }
    float halfAngle = viewingAngle / 2;
    // With size y 144 and an angle of 45 degrees this is 72 / tan(22.5), about 173.8. The angle
    // must not be 0, as its tangent is the divisor.
    double distance = 0.5 * size[1] / std::tan(halfAngle * ZtPiD / 180.0);
    float eye[3] = {center[0], center[1], center[2]};
    float twist = 0;
    if (zup) {
        eye[0] = static_cast<float>(center[0] + distance);
        twist = 90;
    } else {
        eye[2] = static_cast<float>(center[2] + distance);
    }
    ZgLookAtMatrix(out.s, eye, center, twist);
}

// The shift is taken as a fraction of the nominal width and then widened with it, so it stays a
// count of window pixels. With a window of 800, a region of 400, edges -1 and 1 and a shift of 10,
// dx is 0.025 and the edges become -2.05 and 1.95: 0.05 of 4 units is 10 of 800 pixels. Widening
// is about the view axis, so a symmetric frustum stays centred.
void ZgGLConfig::setFrustum(int windowWidth, int windowHeight, float left, float right, float bottom,
                            float top, float zNear, float zFar, float shiftX, float shiftY,
                            float regionWidth, float regionHeight) {
    float W = static_cast<float>(windowWidth);
    float H = static_cast<float>(windowHeight);
    float kx = regionWidth != 0 ? W / regionWidth : 1;
    float ky = regionHeight != 0 ? H / regionHeight : 1;
    float dx = (right - left) * shiftX / W;
    float dy = (top - bottom) * shiftY / H;
    frustum.left = (left - dx) * kx;
    frustum.right = (right - dx) * kx;
    frustum.bottom = (bottom - dy) * ky;
    frustum.top = (top - dy) * ky;
    frustum.closest = zNear;
    frustum.farthest = zFar;
    ZgFrustum(frustum.left, frustum.right, frustum.bottom, frustum.top, frustum.closest,
              frustum.farthest);
}

static float halfExtent(float zNear, float angleDegrees) {
    return zNear * std::tan(angleDegrees / 2 * ZtPi / 180);
}

// The angle fixes the width and the aspect divides it to give the height, so aspect must not be 0.
// At 90 degrees, near 1 and aspect 2 the edges are -1 to 1 across and -0.5 to 0.5 up.
void ZgGLConfig::frustumFromHorizontalAngle(int windowWidth, int windowHeight, float angle,
                                            float aspect, float zNear, float zFar, float shiftX,
                                            float shiftY, float regionWidth, float regionHeight) {
    float w = halfExtent(zNear, angle);
    setFrustum(windowWidth, windowHeight, -w, w, -w / aspect, w / aspect, zNear, zFar, shiftX, shiftY,
               regionWidth, regionHeight);
}

// Here the height is fixed and the aspect multiplies it: the same numbers give -2 to 2 across and
// -1 to 1 up.
void ZgGLConfig::frustumFromVerticalAngle(int windowWidth, int windowHeight, float angle,
                                          float aspect, float zNear, float zFar, float shiftX,
                                          float shiftY, float regionWidth, float regionHeight) {
    float w = halfExtent(zNear, angle);
    setFrustum(windowWidth, windowHeight, -aspect * w, aspect * w, -w, w, zNear, zFar, shiftX, shiftY,
               regionWidth, regionHeight);
}

// The perspective depths here and in farDepth do not follow nearClip and farClip; with a depth of
// 3600 they are 1 and 3601. In orthographic mode the zoom is not included.
float ZgGLConfig::nearDepth() const { return orthoMode ? center[2] - size[2] / 2 : 1; }

float ZgGLConfig::farDepth() const { return orthoMode ? center[2] + size[2] / 2 : 1 + size[2]; }

std::ostream& ZgGLConfig::dump(std::ostream& os) const {
    os << "GLConfig:\n";
    os << "  center: " << center[0] << ", " << center[1] << ", " << center[2] << "\n";
    os << "  size: " << size[0] << ", " << size[1] << ", " << size[2] << "\n";
    os << "  aspect ratio: " << aspectRatio << "\n";
    os << "  viewing aspect: " << viewingAspect << "\n";
    os << "  scaling factor: " << scalingFactor << "\n";
    os << "  viewing angle: " << viewingAngle << "\n";
    os << "  near clip: " << nearClip << "\n";
    os << "  far clip: " << farClip << "\n";
    os << "  image shift: " << imageShift[0] << ", " << imageShift[1] << "\n";
    os << "  image aa shift: " << imageAAShift[0] << ", " << imageAAShift[1] << "\n";
    os << "  region size: " << regionSize[0] << ", " << regionSize[1] << "\n";
    os << "  ortho mode: " << orthoMode << "\n";
    os << "  zup: " << zup << "\n";
    os << "  frustrum dimensions:\n";
    os << "    left: " << frustum.left << "\n";
    os << "    right: " << frustum.right << "\n";
    os << "    bottom: " << frustum.bottom << "\n";
    os << "    top: " << frustum.top << "\n";
    os << "    closest: " << frustum.closest << "\n";
    os << "    farthest: " << frustum.farthest << "\n";
    return os;
}
