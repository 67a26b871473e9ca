// What the scene hands to the stencil-shadow code for each light: the
// animation tree that casts the shadows, the camera's frustum, and the
// flags that choose which parts of the shadow volumes one drawing walk
// puts into the stencil buffer. The scene sets the flags around each walk;
// the shadow code fills the pointers during its walks.
//
// The walks are virtual so that the scene's pass plan can be followed
// without real volumes.
#pragma once

class ZagAnim;
class ZagLight;
class ZaLightPosAttr;
class ZaLightDiffuseAttr;

class ZagShadowState {
public:
    ZagShadowState() = default;
    ZagShadowState(const ZagShadowState&) = delete;
    ZagShadowState& operator=(const ZagShadowState&) = delete;
    virtual ~ZagShadowState();

    // Brings the light into every shadow-casting body's frame and finds the
    // silhouettes (ZagShadowLightPosition).
    virtual void prepareForLight(ZagLight& light);
    // One drawing walk with the current flags.
    virtual void drawPass();

    ZagAnim* animation = nullptr;              // root of the walks; not owned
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

// The preparation walk for one light.
void ZagShadowLightPosition(ZagShadowState& state, ZagLight& light);
