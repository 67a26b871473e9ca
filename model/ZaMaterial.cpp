// The version-1 material record ("M" already read):
//
//   M   3  skin            id, then the name: the rest of the line, every
//   3   0.8   0.6   0.5      white space removed ("material_<id>" if empty)
//   5   10                 attribute lines: code and values
//   100 1 "tex/skin.tif"   a texture (files from version 1.10): 1, the name
//   -1                       between delimiters, parameter ints up to -1
//   101 1                  transparent when not 0
//   0                      end of the record
//
// Codes: 1 emission, 2 ambient, 3 diffuse, 4 specular (red green blue),
// 5 shininess, 7 alpha (one number). Written in fixed notation with six
// decimals, fields separated by three blanks.
#include "model/ZaMaterial.h"

#include "base/ZtErrorState.h"
#include "base/ZtTextScanner.h"
#include "model/ZaV1Text.h"

#include <iomanip>
#include <istream>
#include <ostream>

namespace {

// Indexed by type id, 0 to 5, not by file code: codes 1 to 4 sit one lower (3 is "diffuse" at
// index 2), while 5 and 7 map to 4 and 5. Only the messages of readV1 and writeV1 use it, so its
// order must match the cases of newAttribute.
const char* const kAttrNames[] = {"emission", "ambient", "diffuse", "specular", "shininess",
                                  "alpha"};

// The new attribute of a type id's class, or null.
Za_MatAttr* newAttribute(int typeId) {
    // The type id alone picks the class, and the static_casts elsewhere in this file rely on that
    // pairing: 0 to 3 give Za_MatRGBAttr classes, 4 and 5 give Za_MatFAttr classes. The values
    // start at 0, and the caller owns the result until it is appended to a material.
    switch (typeId) {
    case 0: return new ZaMatEmissionAttr(typeId);
    case 1: return new ZaMatAmbientAttr(typeId);
    case 2: return new ZaMatDiffuseAttr(typeId);
    case 3: return new ZaMatSpecularAttr(typeId);
    case 4: return new ZaMatShininessAttr(typeId);
    case 5: return new ZaMatAlphaAttr(typeId);
    default: return nullptr;
    }
}

// Tells which base class an attribute may be cast to. For any other id the callers assume
// Za_MatFAttr, so a new kind of attribute has to fit this split.
bool isColor(int typeId) { return typeId >= 0 && typeId <= 3; }

}  // namespace

// ---------------------------------------------------------------------------
// Attributes

float* Za_MatRGBAttr::flatten(float* out) const {
    *out++ = static_cast<float>(fileCode());
    *out++ = red;
    *out++ = green;
    *out++ = blue;
    // Four floats have been written, so out needs room for four; a diffuse colour 0.8 0.6 0.5
    // gives 3, 0.8, 0.6, 0.5. The returned position lets calls be chained into one buffer.
    return out;
}

// The cast is unchecked: other must really be a colour attribute. addAttribute meets this by first
// creating an object of the class that the source's type id names.
void Za_MatRGBAttr::copyValues(const Za_MatAttr& other) {
    const Za_MatRGBAttr& o = static_cast<const Za_MatRGBAttr&>(other);
    red = o.red;
    green = o.green;
    blue = o.blue;
}

float* Za_MatFAttr::flatten(float* out) const {
    *out++ = static_cast<float>(fileCode());
    *out++ = value;
    // Two floats are written here against four for a colour, so a reader of the buffer has to tell
    // the length from the leading code.
    return out;
}

void Za_MatFAttr::copyValues(const Za_MatAttr& other) {
    value = static_cast<const Za_MatFAttr&>(other).value;
}

// ---------------------------------------------------------------------------
// Material

ZaMaterial::ZaMaterial(const ZaMaterial& other) { *this = other; }

// Also does the work of the copy constructor, where the member initializers have already made an
// empty material for clear to act on. The attributes are duplicated one by one because each
// material deletes its own; magic is not copied.
ZaMaterial& ZaMaterial::operator=(const ZaMaterial& other) {
    if (this == &other)
        return *this;
    // The self-assignment test has to come first, since this deletes the very attributes that
    // would then be copied. File version, transparency and textures survive clear and are
    // overwritten below.
    clear();
    fileVersion = other.fileVersion;
    id = other.id;
    name = other.name;
    transparent = other.transparent;
    for (int i = 0; i < other.attributes.count; ++i)
        addAttribute(*other.attributes.items[i]);
    textures = other.textures;
    return *this;
}

ZaMaterial::~ZaMaterial() {
    clear();
    magic = 0;
}

void ZaMaterial::clear() {
    id = 0;
    name = nullptr;
    attributes.deleteAll();
}

// The values are copied into a new object, so the argument stays the caller's. With a type id
// outside 0 to 5 nothing is appended, and the result is then the previous last attribute, not
// null, unless the list is empty.
Za_MatAttr* ZaMaterial::addAttribute(const Za_MatAttr& attr) {
    if (Za_MatAttr* a = newAttribute(attr.typeId)) {
        a->copyValues(attr);
        attributes.append(a);
    }
    return attributes.count > 0 ? attributes.items[attributes.count - 1] : nullptr;
}

// This and the five methods below append an attribute with zero values and return it for the
// caller to fill in. The material keeps ownership, so the pointer is good only until clear,
// assignment or destruction. An attribute of the same kind already held is not replaced.
ZaMatEmissionAttr* ZaMaterial::addEmissionAttr() {
    attributes.append(new ZaMatEmissionAttr);
    return static_cast<ZaMatEmissionAttr*>(attributes.items[attributes.count - 1]);
}
ZaMatAmbientAttr* ZaMaterial::addAmbientAttr() {
    attributes.append(new ZaMatAmbientAttr);
    return static_cast<ZaMatAmbientAttr*>(attributes.items[attributes.count - 1]);
}
ZaMatDiffuseAttr* ZaMaterial::addDiffuseAttr() {
    attributes.append(new ZaMatDiffuseAttr);
    return static_cast<ZaMatDiffuseAttr*>(attributes.items[attributes.count - 1]);
}
ZaMatSpecularAttr* ZaMaterial::addSpecularAttr() {
    attributes.append(new ZaMatSpecularAttr);
    return static_cast<ZaMatSpecularAttr*>(attributes.items[attributes.count - 1]);
}
ZaMatShininessAttr* ZaMaterial::addShininessAttr() {
    attributes.append(new ZaMatShininessAttr);
    return static_cast<ZaMatShininessAttr*>(attributes.items[attributes.count - 1]);
}
ZaMatAlphaAttr* ZaMaterial::addAlphaAttr() {
    attributes.append(new ZaMatAlphaAttr);
    return static_cast<ZaMatAlphaAttr*>(attributes.items[attributes.count - 1]);
}

bool ZaMaterial::sameAttributes(const ZaMaterial& other) const {
    if (transparent != other.transparent || attributes.count != other.attributes.count)
        return false;
    // Order counts: the same attributes in a different sequence do not compare equal. The values
    // are compared exactly, without tolerance. Equal type ids are established before the casts, so
    // both sides are read as the same base class.
    for (int i = 0; i < attributes.count; ++i) {
        const Za_MatAttr* a = attributes.items[i];
        const Za_MatAttr* b = other.attributes.items[i];
        if (a->typeId != b->typeId)
            return false;
        if (isColor(a->typeId)) {
            const auto* ca = static_cast<const Za_MatRGBAttr*>(a);
            const auto* cb = static_cast<const Za_MatRGBAttr*>(b);
            if (ca->red != cb->red || ca->green != cb->green || ca->blue != cb->blue)
                return false;
        } else if (static_cast<const Za_MatFAttr*>(a)->value !=
                   static_cast<const Za_MatFAttr*>(b)->value) {
            return false;
        }
    }
    return true;
}

bool ZaEqualMaterials(const ZaMaterial& a, const ZaMaterial& b, bool compareTextures) {
    if (!a.sameAttributes(b))
        return false;
    if (!compareTextures)
        return true;
    // Equal counts are required first, so the loop can index both arrays by the bounds of one.
    if (a.textures.count != b.textures.count)
        return false;
    for (int i = 0; i < a.textures.count; ++i)
        if (!(a.textures.items[i] == b.textures.items[i]))
            return false;
    return true;
}

// A linear search in list order, so of several equal materials the earliest is returned. The id
// and name play no part; the caller gets the list's own pointer, not a copy.
ZaMaterial* ZaFindEqualMaterial(const ZtList<ZaMaterial*>& materials, const ZaMaterial& material,
                                bool compareTextures) {
    for (ZaMaterial*& m : materials.items())
        if (ZaEqualMaterials(*m, material, compareTextures))
            return m;
    return nullptr;
}

ZaMaterialsById::ZaMaterialsById(const ZtList<ZaMaterial*>& materials) {
    // Room for one entry per material is the upper bound, as ids may repeat.
    first_.reserve(static_cast<size_t>(materials.count()));
    for (ZaMaterial*& m : materials.items())
        first_.add(m->id, m);
}

const ZaMaterial* ZaMaterialsById::find(int id) const {
    // The table yields a pointer to its stored pointer, null for an unknown id, so it must be
    // tested before it is dereferenced.
    const ZaMaterial* const* found = first_.find(id);
    return found ? *found : nullptr;
}

// ---------------------------------------------------------------------------
// Version-1 record

bool ZaMaterial::readV1(std::istream& is) {
    // The extraction stops right after the number, so the getLine below takes the rest of the same
    // line: "   3  dark skin" gives id 3 and the name "darkskin".
    if (!(is >> id)) {
        ZtError("Unable to read id.");
        return false;
    }
    ZtStr line;
    line.getLine(is);
    if (line.isNull()) {
        ZtError("Unable to read material name.");
        return false;
    }
    line.removeWhiteSpace();
    if (line.length() == 0)
        line.sprintf("material_%d", id);
    name = line;

    // Set before the loop so that the check at its foot can also end the reading when a step
    // reported an error without returning false.
    ZtErrorMark mark;
    for (;;) {
        int code = 0;
        if (!(is >> code)) {
            ZtError("Unable to read material attribute type.");
            return false;
        }
        // The only successful way out; a text that ends before the 0 fails at the read above.
        if (code == 0)
            return true;
        if (code >= 1 && code <= 4) {
            double rgb[3];
            // The numbers are read as double and range-checked before they are narrowed, and the
            // attribute is created only once all three pass, so a failure leaves no half-filled
            // attribute behind.
            if (!(is >> rgb[0] >> rgb[1] >> rgb[2]) || !ZtFitsFloat(rgb[0]) ||
                !ZtFitsFloat(rgb[1]) || !ZtFitsFloat(rgb[2])) {
                ZtError("Unable to read material %s attribute.", kAttrNames[code - 1]);
                return false;
            }
            Za_MatAttr* a = newAttribute(code - 1);
            static_cast<Za_MatRGBAttr*>(a)->red = static_cast<float>(rgb[0]);
            static_cast<Za_MatRGBAttr*>(a)->green = static_cast<float>(rgb[1]);
            static_cast<Za_MatRGBAttr*>(a)->blue = static_cast<float>(rgb[2]);
            attributes.append(a);
        } else if (code == 5 || code == 7) {
            double v = 0;
            // Code 5 becomes type id 4 and code 7 becomes 5; code 6 has no kind and ends in the
            // unknown-attribute branch.
            int typeId = code == 5 ? 4 : 5;
            if (!(is >> v) || !ZtFitsFloat(v)) {
                ZtError("Unable to read material %s attribute.", kAttrNames[typeId]);
                return false;
            }
            Za_MatAttr* a = newAttribute(typeId);
            static_cast<Za_MatFAttr*>(a)->value = static_cast<float>(v);
            attributes.append(a);
        } else if (code == 100) {
            // fileVersion must be set before the record is read: at its initial 0 every texture is
            // refused.
            if (fileVersion < 1.1f) {
                ZtError("The data file version (%.2f) does not support textures. Support for "
                        "textures began with version 1.10.",
                        fileVersion);
                return false;
            }
            ZaTexture texture;
            bool ok = texture.readV1(is);
            // Appended before the result is checked, so a texture that failed part way stays in
            // the list.
            textures.append(texture);
            if (!ok) {
                ZtError("Unable to read texture data.");
                return false;
            }
        } else if (code == 101) {
            int on = 0;
            if (!(is >> on)) {
                ZtError("Unable to read material transparency.");
                return false;
            }
            transparent = on != 0;
        } else {
            ZtError("Unknown material attribute %d.", code);
            return false;
        }
        if (mark.errorAdded())
            return false;
    }
}

bool ZaMaterial::writeV1(std::ostream& os) const {
    os << std::fixed << std::setprecision(6);
    os << "M   " << id;
    if (!os) {
        ZtError("Unable to write id.");
        return false;
    }
    // The reader drops every white-space character of the name and calls
    // an empty one "material_<id>": the name is written as it reads back.
    ZtStr shown = name;
    // Works on a copy, as the method is const and the material's own name must stay as it is.
    shown.removeWhiteSpace();
    if (shown.length() == 0)
        shown.sprintf("material_%d", id);
    os << "  " << shown << '\n';
    if (!os) {
        ZtError("Unable to write material name.");
        return false;
    }
    for (int i = 0; i < attributes.count; ++i) {
        const Za_MatAttr* a = attributes.items[i];
        // Skipping other ids keeps the name lookup and the casts below within bounds.
        if (a->typeId < 0 || a->typeId > 5)
            continue;
        const char* what = kAttrNames[a->typeId];
        os << a->fileCode() << "   ";
        if (!os) {
            ZtError("Unable to write %s attribute type.", what);
            return false;
        }
        if (isColor(a->typeId)) {
            const auto* c = static_cast<const Za_MatRGBAttr*>(a);
            os << ZaV1Float{c->red} << "   " << ZaV1Float{c->green} << "   " << ZaV1Float{c->blue}
               << '\n';
        } else {
            os << ZaV1Float{static_cast<const Za_MatFAttr*>(a)->value} << '\n';
        }
        if (!os) {
            ZtError("Unable to write %s attribute data.", what);
            return false;
        }
    }
    // Textures follow all attributes, wherever they stood in the file read; the two lists are
    // separate, so each keeps its own order on rereading.
    for (int i = 0; i < textures.count; ++i)
        if (!textures.items[i].writeV1(os)) {
            ZtError("Unable to write texture data.");
            return false;
        }
    if (transparent)
        os << "101" << " 1" << '\n';
    // The terminator readV1 needs to succeed. A failed stream stays failed, so the check after it
    // covers the transparency line too.
    os << "0\n";
    if (!os) {
        ZtError("Unable to write file.");
        return false;
    }
    return true;
}
