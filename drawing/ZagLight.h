// The OpenGL side of the model's lights: a light of the model (or the
// scene) applied to one of OpenGL's eight lights, with an intensity that
// scales its colours, and a lighting model whose ambient colour becomes
// OpenGL's global ambient light.
#pragma once

#include "model/ZaLight.h"

class ZagLight : public ZaLight {
public:
    // Id 0, off, no attributes, never applied, intensity 1.
    ZagLight() = default;
    // A copy of the model's light (attributes and every flag).
    explicit ZagLight(const ZaLight& light);
    ZagLight(const ZagLight& other);

    // Sets OpenGL light `index` (0..7) from the attributes and enables it,
    // when the light is on; an off light changes nothing. An index outside
    // 0..7 or an attribute of an unknown type is an error on the global
    // state (false, nothing set). Position and spot direction go through
    // the current model-view matrix.
    bool apply(int index);

    int glLight = -1;        // the OpenGL light enumerant last applied to; -1 before
    float intensity = 1.0f;  // scales the diffuse, ambient and specular colours
};

class ZagLightingModel : public ZaLightingModel {
public:
    ZagLightingModel() = default;
    explicit ZagLightingModel(const ZaLightingModel& model) : ZaLightingModel(model) {}

    // OpenGL's global ambient light becomes the first ambient attribute's
    // colour (black without one), alpha 1.
    void applyAmbient() const;
};
