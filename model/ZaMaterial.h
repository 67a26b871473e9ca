// Materials of the body-level model: a numbered, named list of lighting
// attributes (emission, ambient, diffuse and specular colours, shininess,
// alpha), a transparency flag and texture records. Elements name their
// material by id. Also the material record ("M") of the version-1 model
// file; the file frame itself is read elsewhere.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtColor.h"
#include "base/ZtIdTable.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"
#include "model/ZaTexture.h"

#include <iosfwd>

// --- [SECTION] Attributes

// One lighting attribute. The type id numbers the kinds for the system's
// own switches (0 emission .. 5 alpha); fileCode is the kind's number in a
// version-1 file (1 .. 5, and 7 for alpha).
class Za_MatAttr {
public:
    explicit Za_MatAttr(int typeIdValue) : typeId(typeIdValue) {}
    virtual ~Za_MatAttr() = default;
    virtual int fileCode() const = 0;
    // Writes the file code (as a float) and the values from out on; returns
    // the position after the last value.
    virtual float* flatten(float* out) const = 0;
    virtual Za_MatAttr* clone() const = 0;
    // Copies the values (not the type id) of an attribute of the same kind.
    virtual void copyValues(const Za_MatAttr& other) = 0;

    int typeId;

protected:
    Za_MatAttr(const Za_MatAttr&) = default;
    Za_MatAttr& operator=(const Za_MatAttr&) = default;
};

// A colour attribute (red, green, blue).
class Za_MatRGBAttr : public Za_MatAttr, public ZtFColor {
public:
    Za_MatRGBAttr(int typeIdValue, float r, float g, float b)
        : Za_MatAttr(typeIdValue), ZtFColor(r, g, b) {}
    float* flatten(float* out) const override;
    void copyValues(const Za_MatAttr& other) override;
};

// A number attribute.
class Za_MatFAttr : public Za_MatAttr {
public:
    Za_MatFAttr(int typeIdValue, float v) : Za_MatAttr(typeIdValue), value(v) {}
    float* flatten(float* out) const override;
    void copyValues(const Za_MatAttr& other) override;

    float value;
};

#define ZA_MAT_RGB_ATTR(Name, TypeId, FileCode)                                           \
    class Name : public Za_MatRGBAttr {                                                   \
    public:                                                                               \
        explicit Name(int t = TypeId, float r = 0, float g = 0, float b = 0)              \
            : Za_MatRGBAttr(t, r, g, b) {}                                                \
        Name(int t, const ZtFColor& c) : Za_MatRGBAttr(t, c.red, c.green, c.blue) {}      \
        int fileCode() const override { return FileCode; }                                \
        Za_MatAttr* clone() const override { return new Name(typeId, red, green, blue); } \
    }

#define ZA_MAT_F_ATTR(Name, TypeId, FileCode)                                   \
    class Name : public Za_MatFAttr {                                           \
    public:                                                                     \
        explicit Name(int t = TypeId, float v = 0) : Za_MatFAttr(t, v) {}       \
        int fileCode() const override { return FileCode; }                      \
        Za_MatAttr* clone() const override { return new Name(typeId, value); }  \
    }

ZA_MAT_RGB_ATTR(ZaMatEmissionAttr, 0, 1);
ZA_MAT_RGB_ATTR(ZaMatAmbientAttr, 1, 2);
ZA_MAT_RGB_ATTR(ZaMatDiffuseAttr, 2, 3);
ZA_MAT_RGB_ATTR(ZaMatSpecularAttr, 3, 4);
ZA_MAT_F_ATTR(ZaMatShininessAttr, 4, 5);
ZA_MAT_F_ATTR(ZaMatAlphaAttr, 5, 7);

#undef ZA_MAT_RGB_ATTR
#undef ZA_MAT_F_ATTR

// --- [SECTION] The material

struct ZaMDMaterial;

class ZaMaterial {
public:
    static const int kMagic = 16714098;

    ZaMaterial() = default;
    ZaMaterial(const ZaMaterial& other);
    // From a MATERIAL record: its name, one attribute per value it has
    // (emission, ambient, diffuse, specular, shininess, alpha), transparent
    // when alpha is below 1, its textures (image files, unit -1); id 0.
    explicit ZaMaterial(const ZaMDMaterial& record);
    ZaMaterial& operator=(const ZaMaterial& other);
    ~ZaMaterial();
    // id 0, name null, every attribute deleted; file version, textures and
    // transparency stay.
    void clear();

    // Appends a new attribute of the class the argument's type id names,
    // with its type id and values; other type ids add nothing. Returns the
    // last attribute of the list (null when empty).
    Za_MatAttr* addAttribute(const Za_MatAttr& attr);
    ZaMatEmissionAttr* addEmissionAttr();
    ZaMatAmbientAttr* addAmbientAttr();
    ZaMatDiffuseAttr* addDiffuseAttr();
    ZaMatSpecularAttr* addSpecularAttr();
    ZaMatShininessAttr* addShininessAttr();
    ZaMatAlphaAttr* addAlphaAttr();

    // Same transparency and, position by position, attributes of the same
    // type id with equal values. Names, ids, versions and textures aside.
    bool sameAttributes(const ZaMaterial& other) const;

    // The built-in materials (ZaModelUtil.cpp): the six attributes appended
    // after any already held (emission, ambient, diffuse, specular,
    // shininess, alpha), then the id and the name "default_material" or
    // "bone_material".
    void setDefault(int id);
    void setBoneMaterial(int id);

    // The version-1 "M" record after its letter; false after a message on
    // the global error state (what was read stays).
    bool readV1(std::istream& is);
    // The record, letter included; leaves the stream in fixed notation with
    // six decimals. False after a message.
    bool writeV1(std::ostream& os) const;

    int magic = kMagic;                 // kMagic while alive, 0 after destruction
    float fileVersion = 0;              // of the file being read; textures need 1.10
    int id = 0;                         // unique within a model
    ZtStr name;
    ZtDArray<Za_MatAttr*> attributes;   // owned, in file order
    ZtDArray<ZaTexture> textures;       // in file order
    bool transparent = false;
};

// Same attributes and, when compareTextures, pairwise equal texture records
// in order.
bool ZaEqualMaterials(const ZaMaterial& a, const ZaMaterial& b, bool compareTextures);
// The first material of the list equal to material (ZaEqualMaterials);
// null if none.
ZaMaterial* ZaFindEqualMaterial(const ZtList<ZaMaterial*>& materials, const ZaMaterial& material,
                                bool compareTextures);

// The first material of each id in a list's order, as ZaModel::materialById
// finds it, in constant time: for the conversions that look a material up
// once per body or element. It keeps pointers to the list's materials,
// which must stay while it is used.
class ZaMaterialsById {
public:
    explicit ZaMaterialsById(const ZtList<ZaMaterial*>& materials);
    // Null when no material has the id.
    const ZaMaterial* find(int id) const;

private:
    ZtIdTable<const ZaMaterial*> first_;
};
