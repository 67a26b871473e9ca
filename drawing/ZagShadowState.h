// What the stencil-shadow volumes of a body read for each light: the light
// in the body's frame, the camera's frustum, and the flags that choose which
// parts of the volumes one drawing walk puts into the stencil buffer. The
// scene's shadow passes (scene/ZagShadowPasses.h) set the flags around each
// walk and fill the pointers during their walks over the animation tree.
#pragma once

class ZaLightPosAttr;
class ZaLightDiffuseAttr;

class ZagShadowState {
public:
    ZagShadowState() = default;
    ZagShadowState(const ZagShadowState&) = delete;
    ZagShadowState& operator=(const ZagShadowState&) = delete;

    ZaLightPosAttr* lightPosition = nullptr;   // set during the preparation walk only
    ZaLightPosAttr* bodyLight = nullptr;       // the light in the current body's frame
    ZaLightDiffuseAttr* lightColor = nullptr;  // shown volumes take this colour
    const float* inverseModelview = nullptr;   // eye frame to the current body's frame
    bool sides = false;                        // the silhouette extrusions
    bool zPassGroup = false;                   // the face sets safe for the depth-pass count
    bool farCap = false;                       // caps projected to infinity
    bool nearCap = false;                      // caps on the body
    bool nearCapBias = false;                  // the near cap one depth step further away
    bool silhouetteLines = false;              // never set by the scene
    bool showVolumes = false;                  // taken from the light
    bool darkFacesOnly = false;                // per animation, from its culling switch
    float left = 0, right = 0, bottom = 0, top = 0, zNear = 0, zFar = 0;  // camera frustum
};
