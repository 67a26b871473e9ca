// The texture record of a material and the texture coordinates of one
// corner of a textured element. Both are values: copied whole, compared
// field by field. A texture names an image file; it never holds image data.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

#include <iosfwd>

class ZtErrorState;

// The (s, t) texture coordinates of one corner.
class ZaTextureCoords {
public:
    static const int kMagic = 620569;
    ZaTextureCoords() = default;
    ZaTextureCoords(float sValue, float tValue) : s(sValue), t(tValue) {}
    ZaTextureCoords(const ZaTextureCoords& other) : s(other.s), t(other.t) {}
    ZaTextureCoords& operator=(const ZaTextureCoords& other) {
        s = other.s;
        t = other.t;
        return *this;
    }
    ~ZaTextureCoords() { magic = 0; }

    int magic = kMagic;   // kMagic while alive, 0 after destruction
    float s = 0;
    float t = 0;
};
ZT_BITWISE_MOVABLE(ZaTextureCoords);

// Texture kinds (ZaTexture::type), the TYPE words of a model file.
enum ZaTextureType {
    ZaTexture2DDecal = 0,   // "2D_DECAL"
    ZaTexture2DEnv = 1,     // "2D_ENV"
    ZaTextureCubeEnv = 2,   // "CUBE_ENV"
};

// A material's texture record. Version-1 files carry only the file name
// (type 0, unit -1 when read back); version-2 files all four fields.
class ZaTexture {
public:
    static const int kMagic = 623226;
    enum Kind { ImageFile = 0, ExplicitImage = 1 };

    ZaTexture() = default;
    ZaTexture(const ZaTexture& other) { *this = other; }
    ZaTexture& operator=(const ZaTexture& other);
    ~ZaTexture() { magic = 0; }
    // Kind, type, unit, file name and alpha override image all equal.
    bool operator==(const ZaTexture& other) const;
    bool operator!=(const ZaTexture& other) const { return !(*this == other); }

    // The texture sub-record of a version-1 material, after its code 100:
    //   1 "file name" <parameter ints up to and including -1>
    // (2 for an explicit image, which is not supported). False after a
    // message on the global error state.
    bool readV1(std::istream& is);
    // "100 1 \"name\"\n-1\n", a backslash before each '"', '\\' and line
    // end of the name, as the reader takes them; false after a message.
    bool writeV1(std::ostream& os) const;
    // Explicit images are not supported: there is never image data to free.
    void freeImage() {}

    int magic = kMagic;
    int kind = ImageFile;
    int type = ZaTexture2DDecal;    // ZaTextureType
    int unit = -1;                  // texture unit; -1 when not given
    ZtStr fileName;
    ZtStr alphaOverrideImage;       // null when none
};
ZT_BITWISE_MOVABLE(ZaTexture);

// The check a texture path from a model file passes before anything opens
// it: the name rule of the image files (ZtCheckImageFileName: no '|', '@'
// or "coder:" prefix), and it must name an existing regular file (after
// symbolic links), so a model file can never make the program open a
// device, a FIFO or a directory. *openPath receives the name to hand to an
// image library: a relative name gets "./" in front. False, with the
// reason on es, otherwise.
bool ZaCheckTexturePath(const ZtStr& path, ZtStr* openPath, ZtErrorState& es);
