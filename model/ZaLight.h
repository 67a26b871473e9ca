// Lights and lighting models of a model, and the scene's: a light is a
// numbered source with an on flag, the scene's flags and a list of
// attributes (colours, position, spot direction and cone, attenuation); a
// lighting model is a numbered set of global attributes (ambient colour,
// local viewer, attenuation). Both share the attribute classes. Also their
// version-1 records ("I" and "G"; the file frame reads the letter). The
// drawing library derives its OpenGL lights from these classes.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtColor.h"
#include "base/ZtHomogenCoord.h"
#include "base/ZtPoint.h"

#include <iosfwd>

// --- [SECTION] Attributes

// One attribute. The type id picks the kind in the system's switches
// (0 diffuse .. 7 spot light); fileCode is the kind's number in a version-1
// file (diffuse and specular share 101, which reads as diffuse).
class Za_LightAttr {
public:
    enum TypeId {
        Diffuse = 0,
        Ambient = 1,
        Specular = 2,
        Position = 3,
        LocalViewer = 4,
        Attenuation = 5,
        SpotDirection = 6,
        SpotLight = 7,
    };

    explicit Za_LightAttr(int typeIdValue) : typeId(typeIdValue) {}
    Za_LightAttr(const Za_LightAttr& other) = default;
    virtual ~Za_LightAttr() = default;
    virtual int fileCode() const = 0;
    // Writes the file code (as a float) and the values from out on; returns
    // the position after the last value.
    virtual float* flatten(float* out) const = 0;
    // A new attribute of the same class and values.
    virtual Za_LightAttr* clone() const = 0;

    int typeId;

protected:
    Za_LightAttr& operator=(const Za_LightAttr&) = default;
};

// A colour attribute (red, green, blue).
class Za_LightRGBAttr : public Za_LightAttr, public ZtFColor {
public:
    Za_LightRGBAttr(int typeIdValue, float r, float g, float b)
        : Za_LightAttr(typeIdValue), ZtFColor(r, g, b) {}
    float* flatten(float* out) const override;
};

// A direction attribute (x, y, z).
class Za_LightVectorAttr : public Za_LightAttr, public ZtPoint {
public:
    Za_LightVectorAttr(int typeIdValue, float px, float py, float pz)
        : Za_LightAttr(typeIdValue), ZtPoint(px, py, pz) {}
    float* flatten(float* out) const override;
};

#define ZA_LIGHT_RGB_ATTR(Name, TypeId, FileCode)                                        \
    class Name : public Za_LightRGBAttr {                                                \
    public:                                                                              \
        explicit Name(float r = 0, float g = 0, float b = 0)                             \
            : Za_LightRGBAttr(TypeId, r, g, b) {}                                        \
        int fileCode() const override { return FileCode; }                               \
        Za_LightAttr* clone() const override { return new Name(*this); }                 \
    }

ZA_LIGHT_RGB_ATTR(ZaLightDiffuseAttr, Diffuse, 101);
ZA_LIGHT_RGB_ATTR(ZaLightAmbientAttr, Ambient, 2);
ZA_LIGHT_RGB_ATTR(ZaLightSpecularAttr, Specular, 101);

#undef ZA_LIGHT_RGB_ATTR

// The light's position; w 0 makes a directional light.
class ZaLightPosAttr : public Za_LightAttr, public ZtHomogenCoord {
public:
    explicit ZaLightPosAttr(float px = 0, float py = 0, float pz = 0, float pw = 0)
        : Za_LightAttr(Position), ZtHomogenCoord(px, py, pz, pw) {}
    int fileCode() const override { return 102; }
    float* flatten(float* out) const override;
    Za_LightAttr* clone() const override { return new ZaLightPosAttr(*this); }
};

class ZaLightLocalViewerAttr : public Za_LightAttr {
public:
    explicit ZaLightLocalViewerAttr(float v = 0) : Za_LightAttr(LocalViewer), value(v) {}
    int fileCode() const override { return 201; }
    float* flatten(float* out) const override;
    Za_LightAttr* clone() const override { return new ZaLightLocalViewerAttr(*this); }

    float value;
};

// Constant, linear and quadratic attenuation; the file form and flatten
// carry the first two.
class ZaLightAttenuationAttr : public Za_LightAttr {
public:
    explicit ZaLightAttenuationAttr(float c = 0, float l = 0, float q = 0)
        : Za_LightAttr(Attenuation), constant(c), linear(l), quadratic(q) {}
    int fileCode() const override { return 202; }
    float* flatten(float* out) const override;
    Za_LightAttr* clone() const override { return new ZaLightAttenuationAttr(*this); }

    float constant, linear, quadratic;
};

class ZaLightSpotDirectionAttr : public Za_LightVectorAttr {
public:
    explicit ZaLightSpotDirectionAttr(float px = 0, float py = 0, float pz = 0)
        : Za_LightVectorAttr(SpotDirection, px, py, pz) {}
    int fileCode() const override { return 103; }
    Za_LightAttr* clone() const override { return new ZaLightSpotDirectionAttr(*this); }
};

// The spot exponent (0 to 128) and the cutoff angle in degrees.
class ZaLightSpotLightAttr : public Za_LightAttr {
public:
    explicit ZaLightSpotLightAttr(float e = 0, float c = 0)
        : Za_LightAttr(SpotLight), exponent(e), cutoff(c) {}
    int fileCode() const override { return 104; }
    float* flatten(float* out) const override;
    Za_LightAttr* clone() const override { return new ZaLightSpotLightAttr(*this); }

    float exponent, cutoff;
};

// --- [SECTION] Lighting model

class ZaLightingModel {
public:
    ZaLightingModel() = default;
    // Id and on flag, and copies of the ambient, local-viewer and
    // attenuation attributes in order; other kinds are dropped.
    ZaLightingModel(const ZaLightingModel& other);
    ZaLightingModel& operator=(const ZaLightingModel&) = delete;
    virtual ~ZaLightingModel() { clear(); }

    // Id 0, off, every attribute deleted.
    void clear();
    // Appends a copy of an attribute of any kind (type ids 0 to 7).
    void addAttribute(const Za_LightAttr& attr);
    // The first ambient attribute, or null.
    ZaLightAmbientAttr* ambientAttr() const;

    // The "G" record after its letter; false after an error on the global
    // error state (what was read stays).
    bool readV1(std::istream& is);
    // The whole record, letter included.
    bool writeV1(std::ostream& os) const;

    int id = 0;
    bool on = false;
    ZtDArray<Za_LightAttr*> attributes;   // owned, in file order
};

// --- [SECTION] Light

class ZaLight {
public:
    ZaLight() = default;
    // Id and every flag, and copies of the diffuse, ambient, specular,
    // position, spot-direction and spot-light attributes in order; other
    // kinds are dropped.
    ZaLight(const ZaLight& other);
    ZaLight& operator=(const ZaLight&) = delete;
    virtual ~ZaLight() { clear(); }

    // Id 0, off, not fixed to the viewer, every attribute deleted; the
    // shadow and scene flags stay.
    void clear();
    // Appends a copy of the attribute; local-viewer attributes (and unknown
    // type ids) add nothing.
    void addAttribute(const Za_LightAttr& attr);
    // The first attribute of the type id, or null.
    Za_LightAttr* findAttr(int typeId) const;
    ZaLightDiffuseAttr* diffuseAttr() const;
    ZaLightSpecularAttr* specularAttr() const;
    ZaLightPosAttr* positionAttr() const;
    ZaLightAttenuationAttr* attenuationAttr() const;
    ZaLightSpotDirectionAttr* spotDirectionAttr() const;
    ZaLightSpotLightAttr* spotLightAttr() const;

    // Preset attribute sets, appended (the light is not cleared first).
    void addAmbientLightAttrs();
    void addSpotLightAttrs();
    void addDirectionalLightAttrs();
    void addPointLightAttrs();

    // The "I" record after its letter; false after an error on the global
    // error state (what was read stays; a clipped spot exponent only warns).
    bool readV1(std::istream& is);
    // The whole record, letter included. Specular, local-viewer and
    // attenuation attributes have no form in it and are left out.
    bool writeV1(std::ostream& os) const;

    int id = 0;
    bool on = false;
    bool castsShadows = false;   // the scene's shadow pass uses the light
    bool sceneFlag = false;      // the shadow passes show the light's volumes
    bool fixedToViewer = false;  // applied before the camera transform
    ZtDArray<Za_LightAttr*> attributes;   // owned, in file order
};
