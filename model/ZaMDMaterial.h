// The MATERIAL section of a version-2 model file as model data: a named
// set of optional colours and numbers and any number of TEXTURE records.
// No value is checked against a range; everything is stored as written.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtColor.h"
#include "base/ZtOptional.h"
#include "base/ZtStr.h"

#include <iosfwd>

class ZaMaterial;

// One TEXTURE block of a MATERIAL section.
struct ZaMDTexture {
    ZtStr name;                 // NAME: image path, expanded and resolved; null until read
    ZtStr alphaOverrideImage;   // ALPHA_OVERRIDE_IMAGE; null when absent
    int type = 0;               // ZaTextureType: 0 2D_DECAL, 1 2D_ENV, 2 CUBE_ENV
    int unit = -1;              // UNIT as written; -1 when not given

    // Reads a TEXTURE block; NAME and ALPHA_OVERRIDE_IMAGE have their $NAME
    // references expanded and, when relative and a directory is given, are
    // joined to it. False after a message on the global error state.
    bool read(const ZtStr& text, const ZtStr& directory);
    // The paths written with the data directory contracted to its variable.
    void write(std::ostream& os) const;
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

    // Reads a MATERIAL block (the format is described in ZaMDMaterial.cpp);
    // directory resolves relative texture names and may be null. False
    // after a message on the global error state.
    bool read(const ZtStr& text, const ZtStr& directory);
    bool read(std::istream& is, const ZtStr& directory);
    // False after "Unable to write file.".
    bool write(std::ostream& os) const;
    // Fills a new record from a body-level material: name, the attributes
    // by kind (a later one of a kind wins), the textures' names, types and
    // alpha-override images (unit -1).
    void setFromMaterial(const ZaMaterial& material);
    // The six values of the built-in default material and its name
    // (ZaModelUtil.cpp); the textures stay.
    void setDefault();
};
