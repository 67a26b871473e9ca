// The MATERIAL section of a version-2 model file as model data: a named
// set of optional colours and numbers and any number of TEXTURE records.
// No value is checked against a range; everything is stored as written.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtColor.h"
#include "base/ZtOptional.h"
#include "base/ZtStr.h"

#include <iosfwd>

// One TEXTURE block of a MATERIAL section.
struct ZaMDTexture {
    ZtStr name;                 // NAME: image path, expanded and resolved; null until read
    ZtStr alphaOverrideImage;   // ALPHA_OVERRIDE_IMAGE; null when absent
    int type = 0;               // ZaTextureType: 0 2D_DECAL, 1 2D_ENV, 2 CUBE_ENV
    int unit = -1;              // UNIT as written; -1 when not given
};
ZT_BITWISE_MOVABLE(ZaMDTexture);

// One MATERIAL section.
struct ZaMDMaterial {
    ZtStr name;                      // NAME; required when read; no blank or tab
    ZtOptional<ZtFColor> emission;   // EMISSION red green blue
    ZtOptional<ZtFColor> ambient;    // AMBIENT
    ZtOptional<ZtFColor> diffuse;    // DIFFUSE
    ZtOptional<ZtFColor> specular;   // SPECULAR
    ZtOptional<float> shininess;     // SHININESS
    ZtOptional<float> alpha;         // ALPHA
    ZtDArray<ZaMDTexture> textures;  // one per TEXTURE block, in file order
};
