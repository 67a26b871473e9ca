// The camera of an OpenGL view: the point looked at, the size of the viewed
// volume, the viewing angle, the clip planes, the aspect rules, sub-pixel
// image shifts and an optional region of the window, an orthographic mode
// and the choice of up axis (y or z). applyProjection loads the projection
// and the view for a window of a given pixel size. The GLX widget and the
// scene manipulator of the 3-D view have it as a virtual base and share one
// camera; the shadow passes read the frustum stored here.
#pragma once

#include "base/ZtCoordSystem.h"

#include <iosfwd>

class ZgGLConfig {
public:
    // The perspective frustum last loaded.
    struct Frustum {
        float left = 0, right = 0, bottom = 0, top = 0, closest = 0, farthest = 0;
    };

    float center[3] = {0, 0, 0};      // point looked at
    // x and y: extent seen in orthographic mode (y also sets the eye
    // distance in perspective); z: depth of the orthographic volume and
    // the far depth.
    float size[3] = {144, 144, 3600};
    float aspectRatio = 1;            // width / height of the picture
    float viewingAspect = 0;          // width / height of the frustum; 0: the aspect ratio
    float scalingFactor = 1;          // orthographic zoom
    float viewingAngle = 45;          // horizontal field of view, degrees
    float nearClip = 1;
    float farClip = 3600;
    float imageShift[2] = {0, 0};     // window pixels
    float imageAAShift[2] = {0, 0};   // window pixels, added to the image shift
    float regionSize[2] = {0, 0};     // pixels showing the nominal picture; 0: derived
    int orthoMode = 0;                // nonzero: orthographic projection
    int zup = 0;                      // nonzero: the z axis is up
    Frustum frustum;

    ZgGLConfig() = default;
    ZgGLConfig(const ZgGLConfig&) = default;
    ZgGLConfig& operator=(const ZgGLConfig&) = default;
    virtual ~ZgGLConfig() = default;

    virtual void setZUp() { zup = 1; }
    virtual void setYUp() { zup = 0; }

    // Aspect ratio 1, viewing angle 45, perspective, and centre, size,
    // shifts, region size and frustum all 0; the viewing aspect, scaling
    // factor, clip planes and up axis stay.
    void reset();
    void setCenter(float x, float y, float z);
    void setSize(float x, float y, float z);

    // Loads the projection for a window of width x height pixels, then the
    // view matrix as the model-view matrix (model-view mode stays
    // selected). Orthographic mode shows the size on the smaller side of
    // the region and more on the larger side; perspective fits the largest
    // rectangle of the aspect ratio into the window (or the region) and
    // shows the nominal frustum there.
    void applyProjection(int windowWidth, int windowHeight);
    // Orthographic: the identity (turned so that world y points right and z
    // up when z is up). Perspective: looking at the centre from the
    // distance at which the size's y fills the viewing angle, along -z with
    // y up, or along -x with z up.
    void viewMatrix(ZtCoordSystem& out) const;
    // Moves the nominal frustum by the shift (window pixels) and widens it
    // so that the region shows exactly the nominal frustum; stores and
    // loads it.
    void setFrustum(int windowWidth, int windowHeight, float left, float right, float bottom,
                    float top, float zNear, float zFar, float shiftX, float shiftY,
                    float regionWidth, float regionHeight);
    // The nominal frustum whose half width at the near plane is
    // near * tan(angle / 2) (angle in degrees), then setFrustum.
    void frustumFromHorizontalAngle(int windowWidth, int windowHeight, float angle, float aspect,
                                    float zNear, float zFar, float shiftX, float shiftY,
                                    float regionWidth, float regionHeight);
    // The same with the angle spanning the height.
    void frustumFromVerticalAngle(int windowWidth, int windowHeight, float angle, float aspect,
                                  float zNear, float zFar, float shiftX, float shiftY,
                                  float regionWidth, float regionHeight);
    float nearDepth() const;
    float farDepth() const;
    // "GLConfig:" and one line per setting, the frustum last.
    std::ostream& dump(std::ostream& os) const;
};
