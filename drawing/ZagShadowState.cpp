#include "drawing/ZagShadowState.h"

#include "drawing/ZagLight.h"

ZagShadowState::~ZagShadowState() = default;

void ZagShadowState::prepareForLight(ZagLight& light) { ZagShadowLightPosition(*this, light); }

// The walks and the volumes are in ZagShadowPasses.cpp.
