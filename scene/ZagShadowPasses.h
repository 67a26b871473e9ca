// The scene's stencil-shadow passes for one light: the animation tree that
// casts the shadows and the walks over it that bring the light into each
// shadow-casting body's frame and draw the bodies' volumes
// (drawing/ZagShadowData.h) with the flags of the state.
//
// The walks are virtual so that the scene's pass plan can be followed
// without real volumes.
#pragma once

#include "drawing/ZagShadowState.h"

#include <cstdint>
#include <vector>

class ZagAnim;
class ZagLight;

class ZagShadowPasses : public ZagShadowState {
public:
    ZagShadowPasses() = default;
    virtual ~ZagShadowPasses();

    // Brings the light into every shadow-casting body's frame and finds the
    // silhouettes (ZagShadowLightPosition).
    virtual void prepareForLight(ZagLight& light);
    // One drawing walk with the current flags.
    virtual void drawPass();

    ZagAnim* animation = nullptr;  // root of the walks; not owned
    // The matrix depths of the bodies a walk is inside, kept from frame to
    // frame so that the walks allocate nothing.
    std::vector<uint16_t> walkDepths;
};

// The preparation walk for one light.
void ZagShadowLightPosition(ZagShadowPasses& state, ZagLight& light);
