// Version-1 light and lighting-model records (the file frame has read the
// letter):
//
//   I   1   1                                 light: id, on (0 or 1)
//   101   1.000000   0.500000   0.250000     attribute lines, code first:
//   102   0.000000   0.000000   1.000000   0.000000
//   0                                          0 ends the record
//
//   light codes:  101 colour (diffuse) r g b   2 ambient r g b
//                 102 position x y z w         103 spot direction x y z
//                 104 spot exponent cutoff (the exponent clipped to 0..128,
//                     with a warning)
//
//   G   2   0                                 lighting model: id, on
//   2   0.200000   0.200000   0.200000       codes: 2 ambient r g b,
//   0                                            201 local viewer v,
//                                                202 attenuation constant linear
//
// Fields are separated by three blanks, numbers written in fixed notation
// with six decimals. Specular, local-viewer and attenuation attributes of a
// light, and the quadratic attenuation, have no form and are not written.
#include "model/ZaLight.h"

#include "base/ZtErrorState.h"
#include "model/ZaV1Text.h"

#include <iomanip>
#include <istream>
#include <ostream>

// ---------------------------------------------------------------------------
// Attributes

float* Za_LightRGBAttr::flatten(float* out) const {
    *out++ = static_cast<float>(fileCode());
    *out++ = red;
    *out++ = green;
    *out++ = blue;
    // Four floats have been written, the code and three channels. Returning the advanced pointer
    // lets a caller pack several attributes back to back in one buffer, which must have room for
    // them.
    return out;
}

float* Za_LightVectorAttr::flatten(float* out) const {
    *out++ = static_cast<float>(fileCode());
    *out++ = x;
    *out++ = y;
    *out++ = z;
    return out;
}

// Takes five floats rather than the four of a colour or direction, because w must travel with the
// point: 0 marks a directional light.
float* ZaLightPosAttr::flatten(float* out) const {
    *out++ = static_cast<float>(fileCode());
    *out++ = x;
    *out++ = y;
    *out++ = z;
    *out++ = w;
    return out;
}

float* ZaLightLocalViewerAttr::flatten(float* out) const {
    *out++ = static_cast<float>(fileCode());
    *out++ = value;
    return out;
}

// Takes three floats in all, so the quadratic term cannot be recovered from the buffer.
float* ZaLightAttenuationAttr::flatten(float* out) const {
    *out++ = static_cast<float>(fileCode());
    *out++ = constant;
    *out++ = linear;
    return out;
}

float* ZaLightSpotLightAttr::flatten(float* out) const {
    *out++ = static_cast<float>(fileCode());
    *out++ = exponent;
    *out++ = cutoff;
    return out;
}

namespace {

// A new attribute of the leaf class that the type id names, with the
// values of attr; null for an unknown type id.
Za_LightAttr* copyAsLeaf(const Za_LightAttr& attr) {
    // The type id alone picks the class. When the object behind attr is of another class than its
    // id claims, the casts below fail and the new attribute gets default values instead of the
    // call returning null. The caller owns the result.
    switch (attr.typeId) {
    case Za_LightAttr::Diffuse:
    case Za_LightAttr::Ambient:
    case Za_LightAttr::Specular: {
        ZtFColor c;
        // Assigning through the colour base copies the channels only; the type id comes from the
        // leaf constructor below.
        if (const auto* a = dynamic_cast<const Za_LightRGBAttr*>(&attr))
            c = *a;
        if (attr.typeId == Za_LightAttr::Diffuse)
            return new ZaLightDiffuseAttr(c.red, c.green, c.blue);
        if (attr.typeId == Za_LightAttr::Ambient)
            return new ZaLightAmbientAttr(c.red, c.green, c.blue);
        return new ZaLightSpecularAttr(c.red, c.green, c.blue);
    }
    case Za_LightAttr::Position: {
        ZtHomogenCoord p;
        // A cast sideways: ZtHomogenCoord is no base of Za_LightAttr, but the object may derive
        // from both. It works at run time because Za_LightAttr has virtual functions, and yields
        // null when the object has no such part.
        if (const auto* a = dynamic_cast<const ZtHomogenCoord*>(&attr))
            p = *a;
        return new ZaLightPosAttr(p.x, p.y, p.z, p.w);
    }
    case Za_LightAttr::LocalViewer: {
        const auto* a = dynamic_cast<const ZaLightLocalViewerAttr*>(&attr);
        return new ZaLightLocalViewerAttr(a ? a->value : 0);
    }
    case Za_LightAttr::Attenuation: {
        // All three terms are copied here, unlike in flatten and the file record, so a copy in
        // memory keeps the quadratic one.
        if (const auto* a = dynamic_cast<const ZaLightAttenuationAttr*>(&attr))
            return new ZaLightAttenuationAttr(a->constant, a->linear, a->quadratic);
        return new ZaLightAttenuationAttr;
    }
    case Za_LightAttr::SpotDirection: {
        ZtPoint v;
        if (const auto* a = dynamic_cast<const Za_LightVectorAttr*>(&attr))
            v = *a;
        return new ZaLightSpotDirectionAttr(v.x, v.y, v.z);
    }
    case Za_LightAttr::SpotLight: {
        if (const auto* a = dynamic_cast<const ZaLightSpotLightAttr*>(&attr))
            return new ZaLightSpotLightAttr(a->exponent, a->cutoff);
        return new ZaLightSpotLightAttr;
    }
    // Both addAttribute methods test for this null and append nothing, so the attribute lists
    // never receive a null entry from them.
    default: return nullptr;
    }
}

// The first attribute with the type id decides the result. If it is not a T the answer is null,
// even when a later one with the same id would fit.
template <class T>
T* findAs(const ZtDArray<Za_LightAttr*>& attributes, int typeId) {
    for (int i = 0; i < attributes.count; ++i)
        if (attributes.items[i]->typeId == typeId)
            return dynamic_cast<T*>(attributes.items[i]);
    return nullptr;
}

// The id and the on flag (0 or 1) that begin both records.
bool readIdAndFlag(std::istream& is, int& id, bool& on, const char* idMessage,
                   const char* flagMessage) {
    int value = 0;
    // The id goes straight into the caller's object, so it stays changed when the flag then fails.
    // For "7 2" the id becomes 7, the on flag keeps its old value and the result is false.
    if (!ZaReadInt(is, id)) {
        ZtError("%s", idMessage);
        return false;
    }
    if (!ZaReadInt(is, value) || (value != 0 && value != 1)) {
        ZtError("%s", flagMessage);
        return false;
    }
    on = value == 1;
    return true;
}

// Writes "   " and each value.
void writeValues(std::ostream& os, const float* v, int n) {
    // The blanks go before each value, which sets the first one off from the code the caller has
    // just written and leaves none at the line's end.
    for (int i = 0; i < n; ++i)
        os << "   " << ZaV1Float{v[i]};
    os << '\n';
}

}  // namespace

// ---------------------------------------------------------------------------
// Lighting model

ZaLightingModel::ZaLightingModel(const ZaLightingModel& other) : id(other.id), on(other.on) {
    // Each attribute is duplicated, not shared, since both objects delete their lists on
    // destruction.
    for (int i = 0; i < other.attributes.count; ++i) {
        // The filter has to stand here because addAttribute itself accepts the other kinds too.
        int t = other.attributes.items[i]->typeId;
        if (t == Za_LightAttr::Ambient || t == Za_LightAttr::LocalViewer ||
            t == Za_LightAttr::Attenuation)
            addAttribute(*other.attributes.items[i]);
    }
}

// Also run by the destructor. Pointers handed out by ambientAttr dangle afterwards. readV1 does
// not call it, so reading into a used object appends to the attributes already there.
void ZaLightingModel::clear() {
    id = 0;
    on = false;
    attributes.deleteAll();
}

// The list takes a fresh copy and attr stays the caller's, so a temporary may be passed.
void ZaLightingModel::addAttribute(const Za_LightAttr& attr) {
    if (Za_LightAttr* a = copyAsLeaf(attr))
        attributes.append(a);
}

ZaLightAmbientAttr* ZaLightingModel::ambientAttr() const {
    return findAs<ZaLightAmbientAttr>(attributes, Za_LightAttr::Ambient);
}

// Reads the id and flag, then one code at a time with the number of values that code calls for,
// until code 0. For "2 0.2 0.2 0.2 0" the first pass appends an ambient attribute and the second
// returns true.
bool ZaLightingModel::readV1(std::istream& is) {
    if (!readIdAndFlag(is, id, on, "Unable to read lighting model id.",
                       "Unable to read lighting model on/off status."))
        return false;
    for (;;) {
        int code = 0;
        // The end of the stream before the closing 0 lands here too, so a truncated record is an
        // error even when each attribute in it was complete.
        if (!(is >> code)) {
            ZtError("Unable to read lighting model attribute type.");
            return false;
        }
        // Sized for the longest attribute of this record, the ambient colour; a code with more
        // values needs a larger array.
        float v[3];
        switch (code) {
        case 0: return true;
        case 2:
            if (!ZaReadFloats(is, v, 3)) {
                ZtError("Unable to read lighting model ambient attribute.");
                return false;
            }
            attributes.append(new ZaLightAmbientAttr(v[0], v[1], v[2]));
            break;
        case 201:
            if (!ZaReadFloats(is, v, 1)) {
                ZtError("Unable to read lighting model local viewer attribute.");
                return false;
            }
            attributes.append(new ZaLightLocalViewerAttr(v[0]));
            break;
        case 202:
            if (!ZaReadFloats(is, v, 2)) {
                ZtError("Unable to read lighting model attenuation attribute.");
                return false;
            }
            // The record holds only the constant and linear terms, so the quadratic one starts at
            // 0.
            attributes.append(new ZaLightAttenuationAttr(v[0], v[1], 0));
            break;
        // How many values follow an unknown code cannot be told, so the reader has no way to skip
        // it and gives up.
        default: ZtError("Unknown lighting model attribute type %d.", code); return false;
        }
    }
}

bool ZaLightingModel::writeV1(std::ostream& os) const {
    os << "G   " << id << "   " << (on ? 1 : 0) << '\n';
    if (!os) {
        ZtError("Unable to write id and flag indicating whether the lighting model is on or off.");
        return false;
    }
    // These settings stay on the stream after the method returns and affect whatever
    // floating-point numbers the caller writes next.
    os << std::fixed << std::setprecision(6);
    for (int i = 0; i < attributes.count; ++i) {
        const Za_LightAttr* a = attributes.items[i];
        // Set only once a line has been written, so it serves both as the message and as the sign
        // that the stream needs checking.
        const char* failure = nullptr;
        switch (a->typeId) {
        case Za_LightAttr::LocalViewer:
            if (const auto* lv = dynamic_cast<const ZaLightLocalViewerAttr*>(a)) {
                os << "201";
                writeValues(os, &lv->value, 1);
                failure = "Unable to write local viewer attribute data.";
            }
            break;
        case Za_LightAttr::Attenuation:
            if (const auto* at = dynamic_cast<const ZaLightAttenuationAttr*>(a)) {
                float v[2] = {at->constant, at->linear};
                os << "202";
                writeValues(os, v, 2);
                failure = "Unable to write attenuation attribute data.";
            }
            break;
        case Za_LightAttr::Ambient:
            if (const auto* c = dynamic_cast<const Za_LightRGBAttr*>(a)) {
                float v[3] = {c->red, c->green, c->blue};
                os << "2";
                writeValues(os, v, 3);
                failure = "Unable to write ambient attribute data.";
            }
            break;
        // addAttribute can put other kinds in the list; they produce no line and no error.
        default: break;
        }
        if (failure && !os) {
            ZtError("%s", failure);
            return false;
        }
    }
    // readV1 needs this terminator, so it is written even when there are no attributes.
    os << "0\n";
    if (!os) {
        ZtError("Unable to write file.");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Light

ZaLight::ZaLight(const ZaLight& other)
    : id(other.id),
      on(other.on),
      castsShadows(other.castsShadows),
      sceneFlag(other.sceneFlag),
      fixedToViewer(other.fixedToViewer) {
    // Excludes two kinds where the lighting model's copy names the three it keeps. An unknown type
    // id passes this test, but copyAsLeaf then turns it away. attenuationAttr of a fresh copy is
    // null, whatever the source holds.
    for (int i = 0; i < other.attributes.count; ++i) {
        int t = other.attributes.items[i]->typeId;
        if (t != Za_LightAttr::LocalViewer && t != Za_LightAttr::Attenuation)
            addAttribute(*other.attributes.items[i]);
    }
}

void ZaLight::clear() {
    id = 0;
    on = false;
    fixedToViewer = false;
    attributes.deleteAll();
}

// Attenuation is accepted here although the copy constructor leaves it out, so it lasts only as
// long as this object's own list.
void ZaLight::addAttribute(const Za_LightAttr& attr) {
    if (attr.typeId == Za_LightAttr::LocalViewer)
        return;
    if (Za_LightAttr* a = copyAsLeaf(attr))
        attributes.append(a);
}

// Does no class check, unlike the typed accessors below. It is also the way to reach the ambient
// attribute, which has no accessor of its own here.
Za_LightAttr* ZaLight::findAttr(int typeId) const {
    for (int i = 0; i < attributes.count; ++i)
        if (attributes.items[i]->typeId == typeId)
            return attributes.items[i];
    return nullptr;
}

// As with the accessors below, the pointer is into the light's own list: it may be used to change
// the values, must not be deleted, and is invalid after clear.
ZaLightDiffuseAttr* ZaLight::diffuseAttr() const {
    return findAs<ZaLightDiffuseAttr>(attributes, Za_LightAttr::Diffuse);
}
ZaLightSpecularAttr* ZaLight::specularAttr() const {
    return findAs<ZaLightSpecularAttr>(attributes, Za_LightAttr::Specular);
}
ZaLightPosAttr* ZaLight::positionAttr() const {
    return findAs<ZaLightPosAttr>(attributes, Za_LightAttr::Position);
}
ZaLightAttenuationAttr* ZaLight::attenuationAttr() const {
    return findAs<ZaLightAttenuationAttr>(attributes, Za_LightAttr::Attenuation);
}
ZaLightSpotDirectionAttr* ZaLight::spotDirectionAttr() const {
    return findAs<ZaLightSpotDirectionAttr>(attributes, Za_LightAttr::SpotDirection);
}
ZaLightSpotLightAttr* ZaLight::spotLightAttr() const {
    return findAs<ZaLightSpotLightAttr>(attributes, Za_LightAttr::SpotLight);
}

// Presets only append, and lookups return the first match. On a light that already has a diffuse
// attribute, diffuseAttr therefore keeps returning the old one, not the black one added here.
void ZaLight::addAmbientLightAttrs() {
    addAttribute(ZaLightAmbientAttr(1, 1, 1));
    addAttribute(ZaLightDiffuseAttr(0, 0, 0));
    addAttribute(ZaLightSpecularAttr(0, 0, 0));
}

// The light sits at z 1 and points down the negative z axis, toward the origin. Exponent 0 gives
// no falloff across the cone, and attenuation 1, 0, 0 keeps the strength the same at every
// distance.
void ZaLight::addSpotLightAttrs() {
    addAttribute(ZaLightPosAttr(0, 0, 1, 1));
    addAttribute(ZaLightSpotDirectionAttr(0, 0, -1));
    addAttribute(ZaLightSpotLightAttr(0, 20));
    addAttribute(ZaLightAmbientAttr(0, 0, 0));
    addAttribute(ZaLightDiffuseAttr(1, 1, 1));
    addAttribute(ZaLightSpecularAttr(0, 0, 0));
    addAttribute(ZaLightAttenuationAttr(1, 0, 0));
}

void ZaLight::addDirectionalLightAttrs() {
    addAttribute(ZaLightAmbientAttr(0, 0, 0));
    addAttribute(ZaLightDiffuseAttr(1, 1, 1));
    addAttribute(ZaLightSpecularAttr(1, 1, 1));
    addAttribute(ZaLightAttenuationAttr(1, 0, 0));
    // With w 0 this is a direction, along positive z, and not a place.
    addAttribute(ZaLightPosAttr(0, 0, 1, 0));
}

// The spot preset's place, colours and attenuation without the direction and cone, so it shines
// all round.
void ZaLight::addPointLightAttrs() {
    addAttribute(ZaLightPosAttr(0, 0, 1, 1));
    addAttribute(ZaLightAmbientAttr(0, 0, 0));
    addAttribute(ZaLightDiffuseAttr(1, 1, 1));
    addAttribute(ZaLightSpecularAttr(0, 0, 0));
    addAttribute(ZaLightAttenuationAttr(1, 0, 0));
}

// Works like the lighting model's reader, with its own set of codes, and likewise appends without
// clearing first.
bool ZaLight::readV1(std::istream& is) {
    if (!readIdAndFlag(is, id, on, "Unable to read light id.", "Unable to read light on/off status."))
        return false;
    for (;;) {
        int code = 0;
        if (!(is >> code)) {
            ZtError("Unable to read light attribute status.");
            return false;
        }
        // Sized for the position, the one attribute here with four values.
        float v[4];
        switch (code) {
        case 0: return true;
        case 101:
            if (!ZaReadFloats(is, v, 3)) {
                ZtError("Unable to read light color attribute.");
                return false;
            }
            // Code 101 becomes diffuse in each case, although specular attributes report the same
            // file code.
            attributes.append(new ZaLightDiffuseAttr(v[0], v[1], v[2]));
            break;
        case 2:
            if (!ZaReadFloats(is, v, 3)) {
                ZtError("Unable to read light ambient attribute.");
                return false;
            }
            attributes.append(new ZaLightAmbientAttr(v[0], v[1], v[2]));
            break;
        case 102:
            if (!ZaReadFloats(is, v, 4)) {
                ZtError("Unable to read light position attribute.");
                return false;
            }
            attributes.append(new ZaLightPosAttr(v[0], v[1], v[2], v[3]));
            break;
        case 103:
            if (!ZaReadFloats(is, v, 3)) {
                ZtError("Unable to read light spot direction attribute.");
                return false;
            }
            attributes.append(new ZaLightSpotDirectionAttr(v[0], v[1], v[2]));
            break;
        case 104: {
            double exponent = 0, cutoff = 0;
            if (!(is >> exponent >> cutoff)) {
                ZtError("Unable to read light spot light attribute.");
                return false;
            }
            // Examples: 200 becomes 128, -3 becomes 0 and 64 stays as it is. The cutoff is taken
            // without a range check.
            double clipped = exponent < 0 ? 0 : exponent > 128 ? 128 : exponent;
            // Both are doubles and an exponent in range is copied unchanged, so they differ
            // exactly when clipping took place. Narrowing to float comes later and cannot set off
            // the warning.
            if (clipped != exponent) {
                ZtWarning("Spot light exponent (%f) should be between 0.0 and 128.0.  Value "
                          "clipped to %f.",
                          exponent, clipped);
                // The id was read at the start of the record, so it can already name the light.
                ZtGlobalErrorState.prependLine("Warning while reading light id %i.", id);
            }
            attributes.append(
                new ZaLightSpotLightAttr(static_cast<float>(clipped), static_cast<float>(cutoff)));
            break;
        }
        default: ZtError("Invalid light attribute."); return false;
        }
    }
}

// Each pass first gathers an attribute's code, values and failure message, then writes them in one
// place, so a new kind needs only another case in the switch.
bool ZaLight::writeV1(std::ostream& os) const {
    os << "I   " << id << "   " << (on ? 1 : 0) << '\n';
    if (!os) {
        ZtError("Unable to write id and flag indicating whether the light is on or off.");
        return false;
    }
    os << std::fixed << std::setprecision(6);
    for (int i = 0; i < attributes.count; ++i) {
        const Za_LightAttr* a = attributes.items[i];
        const char* failure = nullptr;
        // Only the first n entries are set, and only when code is set as well; nothing may read v
        // before the test on code.
        float v[4];
        int n = 0;
        const char* code = nullptr;
        switch (a->typeId) {
        case Za_LightAttr::Diffuse:
        // Specular is deliberately absent from these cases: it would go out as 101 and come back
        // as a second diffuse attribute.
        case Za_LightAttr::Ambient:
            if (const auto* c = dynamic_cast<const Za_LightRGBAttr*>(a)) {
                v[0] = c->red, v[1] = c->green, v[2] = c->blue, n = 3;
                bool diffuse = a->typeId == Za_LightAttr::Diffuse;
                code = diffuse ? "101" : "2";
                failure = diffuse ? "Unable to write color attribute data."
                                  : "Unable to write ambient attribute data.";
            }
            break;
        case Za_LightAttr::Position:
            if (const auto* p = dynamic_cast<const ZtHomogenCoord*>(a)) {
                v[0] = p->x, v[1] = p->y, v[2] = p->z, v[3] = p->w, n = 4;
                code = "102";
                failure = "Unable to write position attribute data.";
            }
            break;
        case Za_LightAttr::SpotDirection:
            if (const auto* d = dynamic_cast<const Za_LightVectorAttr*>(a)) {
                v[0] = d->x, v[1] = d->y, v[2] = d->z, n = 3;
                code = "103";
                failure = "Unable to write spot direction attribute data.";
            }
            break;
        case Za_LightAttr::SpotLight:
            if (const auto* s = dynamic_cast<const ZaLightSpotLightAttr*>(a)) {
                v[0] = s->exponent, v[1] = s->cutoff, n = 2;
                code = "104";
                failure = "Unable to write spot light attribute data.";
            }
            break;
        default: break;
        }
        // Skips kinds without a form, and objects whose class does not match their id. Past this
        // point failure is never null.
        if (!code)
            continue;
        os << code;
        writeValues(os, v, n);
        // Testing after each line lets the message name the attribute whose line failed.
        if (!os) {
            ZtError("%s", failure);
            return false;
        }
    }
    os << "0\n";
    if (!os) {
        ZtError("Unable to write file.");
        return false;
    }
    return true;
}
