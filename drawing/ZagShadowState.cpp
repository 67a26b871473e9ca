#include "drawing/ZagShadowState.h"

#include "drawing/ZagLight.h"

ZagShadowState::~ZagShadowState() = default;

void ZagShadowState::prepareForLight(ZagLight& light) { ZagShadowLightPosition(*this, light); }

// The volumes themselves are not built yet: the preparation only takes the
// light's show-volumes flag and a drawing walk draws nothing, so the
// stencil stays clear and every pixel counts as lit.
void ZagShadowState::drawPass() { lightPosition = nullptr; }

void ZagShadowLightPosition(ZagShadowState& state, ZagLight& light) {
    state.showVolumes = light.sceneFlag;
}
