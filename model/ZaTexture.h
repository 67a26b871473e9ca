// The texture record of a material and the texture coordinates of one
// corner of a textured element. Both are values: copied whole, compared
// field by field. A texture names an image file; it never holds image data.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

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
