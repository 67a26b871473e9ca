/*
 * Sends a light's attributes to one OpenGL light, and the lighting model's ambient colour to the
 * global ambient light. apply() checks the index and every attribute type before its first OpenGL
 * call, so a refused light leaves OpenGL as it was. glLight is noted last, once everything has
 * been sent.
 */
#include "drawing/ZagLight.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgGL.h"

ZagLight::ZagLight(const ZaLight& light) : ZaLight(light) {}

ZagLight::ZagLight(const ZagLight& other)
    : ZaLight(other), glLight(other.glLight), intensity(other.intensity) {}

bool ZagLight::apply(int index) {
    // Comes before the index check, so an off light succeeds whatever index it is given.
    if (!on)
        return true;
    if (index < 0 || index > 7) {
        ZtError("Light %d cannot be applied to OpenGL light %d: there are lights 0 to 7.", id,
                index);
        return false;
    }
    // A pass of its own, so that an unknown type late in the list is found before earlier
    // attributes have been sent.
    for (int i = 0; i < attributes.count; ++i) {
        int type = attributes.items[i]->typeId;
        if (type < Za_LightAttr::Diffuse || type > Za_LightAttr::SpotLight) {
            ZtError("Light %d has an attribute of unknown type %d.", id, type);
            return false;
        }
    }
    for (int i = 0; i < attributes.count; ++i) {
        const Za_LightAttr* a = attributes.items[i];
        switch (a->typeId) {
        case Za_LightAttr::Diffuse:
        case Za_LightAttr::Ambient:
        case Za_LightAttr::Specular: {
            auto* c = static_cast<const Za_LightRGBAttr*>(a);
            // The intensity scales the colour but not alpha: red 0.5 at intensity 0.5 is sent as
            // 0.25.
            const float v[4] = {c->red * intensity, c->green * intensity, c->blue * intensity, 1};
            const int what =
                a->typeId == Za_LightAttr::Diffuse
                    ? ZgLightDiffuse
                    : (a->typeId == Za_LightAttr::Ambient ? ZgLightAmbient : ZgLightSpecular);
            ZgSetLightParam(index, what, v);
            break;
        }
        case Za_LightAttr::Position: {
            auto* p = static_cast<const ZaLightPosAttr*>(a);
            // By OpenGL's rule a w of 0 makes the light directional, with x, y and z pointing
            // towards it.
            const float v[4] = {p->x, p->y, p->z, p->w};
            ZgSetLightParam(index, ZgLightPosition, v);
            break;
        }
        // A known type, but nothing is sent: in OpenGL the local viewer belongs to the light
        // model, not to a single light.
        case Za_LightAttr::LocalViewer: break;
        case Za_LightAttr::Attenuation: {
            auto* at = static_cast<const ZaLightAttenuationAttr*>(a);
            ZgSetLightParam(index, ZgLightConstantAttenuation, &at->constant);
            ZgSetLightParam(index, ZgLightLinearAttenuation, &at->linear);
            break;
        }
        case Za_LightAttr::SpotDirection: {
            auto* d = static_cast<const ZaLightSpotDirectionAttr*>(a);
            const float v[3] = {d->x, d->y, d->z};
            ZgSetLightParam(index, ZgLightSpotDirection, v);
            break;
        }
        case Za_LightAttr::SpotLight: {
            auto* s = static_cast<const ZaLightSpotLightAttr*>(a);
            ZgSetLightParam(index, ZgLightSpotExponent, &s->exponent);
            ZgSetLightParam(index, ZgLightSpotCutoff, &s->cutoff);
            break;
        }
        default: break;
        }
    }
    ZgEnableLight(index);
    glLight = ZgLightEnumerant(index);
    return true;
}

void ZagLightingModel::applyAmbient() const {
    const ZaLightAmbientAttr* a = ambientAttr();
    const float v[4] = {a ? a->red : 0, a ? a->green : 0, a ? a->blue : 0, 1};
    ZgSetLightModelAmbient(v);
}
