// MATERIAL sections of the version-2 model file:
//
//   MATERIAL {
//     NAME: skin                    required; no blank or tab; colon form only
//     EMISSION: 0 0 0               optional colours: red green blue
//     AMBIENT: 0.2 0.2 0.2
//     DIFFUSE: 0.8 0.6 0.5
//     SPECULAR: 0.1 0.1 0.1
//     SHININESS: 10                 optional numbers
//     ALPHA: 1
//     TEXTURE {                     any number
//       NAME: tex/skin.tif            required; $NAME expanded, a relative
//       ALPHA_OVERRIDE_IMAGE: a.tif   path joined to the model's directory
//       UNIT: 2                       default -1; written only when above 0
//       TYPE: 2D_ENV                  2D_DECAL (default), 2D_ENV or CUBE_ENV;
//     }                               S_ATTRIBUTES or T_ATTRIBUTES make 2D_ENV
//     VERTEX_SHADER: ...            accepted and dropped (FRAGMENT_SHADER too)
//   }
//
// Keys in any letter case. Values are not range-checked. Paths are written
// with the data directory contracted to its variable ("$HALVERN_DATA_DIR").
#include "model/ZaMDMaterial.h"

#include "base/ZtDirLayout.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtPathVariables.h"
#include "base/ZtReadTag.h"
#include "base/ZtStream.h"
#include "model/ZaMDLimits.h"
#include "model/ZaMDText.h"
#include "model/ZaMaterial.h"

#include <ostream>

namespace {

// A path value: variables expanded, a relative path joined to directory.
ZtStr resolvedPath(const ZtStr& value, const ZtStr& directory) {
    // Variables are expanded before the test for an absolute path: a value that starts with a
    // variable may only turn out absolute once expanded, and must then not be joined to the
    // directory. With a null directory a relative path stays relative.
    ZtStr path = ZtExpandPath(value);
    if (!directory.isNull() && !path.isAbsolutePath())
        path = ZtJoinPath(directory, path);
    return path;
}

ZtStr contracted(const ZtStr& path) { return ZtContractVariable(path, ZtDataDirVarName()); }

// An unset colour writes no line at all, so it is still unset, rather than black, when the text is
// read back.
void writeColor(std::ostream& os, const char* key, const ZtOptional<ZtFColor>& c) {
    if (c.isEmpty())
        return;
    const float rgb[3] = {c.value().red, c.value().green, c.value().blue};
    os << "  " << key << ": ";
    ZaMDWriteFloats(os, rgb, 3);
    os << '\n';
}

}  // namespace

// ---------------------------------------------------------------------------
// TEXTURE

bool ZaMDTexture::read(const ZtStr& text, const ZtStr& directory) {
    // Most bad entries return false at once. An unknown TYPE and a missing NAME only add an error
    // and let the code run on; the mark is what turns them into a false result at the end.
    ZtErrorMark mark;
    ZaMDEntries entries(text);
    // Keys may come in any order and a repeated key overwrites the earlier value. Nothing is reset
    // first, so a field whose key is absent keeps what the record held before the call.
    while (entries.next()) {
        const ZtStr& key = entries.key;
        ZtStr& value = entries.value;
        const bool colonForm = entries.colonForm;
        if (ZaMDIsKey(key, "NAME")) {
            if (!ZaMDReadName(entries, name, "TEXTURE names cannot contain spaces.",
                              "Invalid value for NAME in TEXTURE section."))
                return false;
            // The name is resolved only after it has passed the check for spaces, so blanks that
            // come from the directory or from an expanded variable do not make it fail.
            name = resolvedPath(name, directory);
        } else if (ZaMDIsKey(key, "ALPHA_OVERRIDE_IMAGE")) {
            if (!colonForm) {
                ZtError("Invalid value for ALPHA_OVERRIDE_IMAGE in TEXTURE section.");
                return false;
            }
            alphaOverrideImage = resolvedPath(value, directory);
        } else if (ZaMDIsKey(key, "TYPE")) {
            if (!colonForm) {
                ZtError("Invalid value for TYPE in TEXTURE section.");
                return false;
            }
            // The codes 0, 1 and 2 set here are the ones write() turns back into keywords.
            if (value.compareNoCase("2D_DECAL") == 0)
                type = 0;
            else if (value.compareNoCase("2D_ENV") == 0)
                type = 1;
            else if (value.compareNoCase("CUBE_ENV") == 0)
                type = 2;
            else
                ZtError("Invalid value for TYPE in TEXTURE section.");   // the block goes on, failed
        } else if (ZaMDIsKey(key, "UNIT")) {
            if (!colonForm) {
                ZtError("Invalid value for UNIT in TEXTURE section.");
                return false;
            }
            if (!value.parseInt(&unit)) {
                ZtError("Unable to read value for UNIT in TEXTURE section.");
                return false;
            }
        } else if (ZaMDIsKey(key, "S_ATTRIBUTES") || ZaMDIsKey(key, "T_ATTRIBUTES")) {
            // The entry's value is not looked at. As type is shared with TYPE, the later entry
            // wins: CUBE_ENV followed by S_ATTRIBUTES ends as 1, the other order as 2.
            type = 1;
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    // The loop also ends when the text cannot be split into entries, so the end of the loop alone
    // does not mean success.
    if (entries.failed())
        return false;
    // This can only be tested after the loop, since NAME may be the last entry of the block.
    if (name.isNull())
        ZtError("No NAME specified in TEXTURE section.");
    return !mark.errorAdded();
}

void ZaMDTexture::write(std::ostream& os) const {
    os << "  TEXTURE {\n    NAME: " << contracted(name) << '\n';
    if (!alphaOverrideImage.isNull())
        os << "    ALPHA_OVERRIDE_IMAGE: " << contracted(alphaOverrideImage) << '\n';
    if (unit > 0)
        os << "    UNIT: " << unit << '\n';
    // Type 0 writes no line, because 2D_DECAL is what a reader assumes without one. A type that
    // came from S_ATTRIBUTES is written as TYPE: 2D_ENV.
    if (type == 1)
        os << "    TYPE: 2D_ENV\n";
    else if (type == 2)
        os << "    TYPE: CUBE_ENV\n";
    os << "  }\n";
}

// ---------------------------------------------------------------------------
// MATERIAL

bool ZaMDMaterial::read(std::istream& is, const ZtStr& directory) {
    return read(ZaMDReadAll(is), directory);
}

bool ZaMDMaterial::read(const ZtStr& text, const ZtStr& directory) {
    ZtErrorMark mark;
    // The two arrays run in parallel: the index found in colorKeys picks the field in colors, so
    // they must keep the same order.
    static const char* const colorKeys[] = {"EMISSION", "AMBIENT", "DIFFUSE", "SPECULAR"};
    ZtOptional<ZtFColor>* colors[] = {&emission, &ambient, &diffuse, &specular};
    // Textures already in the record stay and new ones go after them. Until the filler is
    // destroyed on return, textures.count is a capacity: starting empty, three TEXTURE blocks take
    // 16 slots, which are then trimmed to 3. Nothing in the loop may therefore use textures
    // directly. Early returns trim as well, leaving the textures read so far.
    ZaMDArrayFiller<ZaMDTexture> textureFiller(textures, ZaMDArrayFiller<ZaMDTexture>::Append());
    ZaMDEntries entries(text);
    while (entries.next()) {
        const ZtStr& key = entries.key;
        ZtStr& value = entries.value;
        // Stays -1 when the key is no colour; otherwise it lets all four colour keys share one
        // branch below.
        int color = -1;
        for (int i = 0; i < 4; ++i)
            if (ZaMDIsKey(key, colorKeys[i]))
                color = i;
        if (ZaMDIsKey(key, "NAME")) {
            if (!ZaMDReadName(entries, name, "Material names cannot contain spaces.",
                              "Invalid value for NAME in MATERIAL section."))
                return false;
        } else if (color >= 0) {
            // Parsed into a local array first, so a value that fails to parse leaves the colour
            // field as it was.
            float rgb[3];
            if (!value.parseXYZ(rgb)) {
                ZtError("Unable to read value for %s.", colorKeys[color]);
                return false;
            }
            *colors[color] = ZtFColor(rgb[0], rgb[1], rgb[2]);
        } else if (ZaMDIsKey(key, "SHININESS") || ZaMDIsKey(key, "ALPHA")) {
            bool isShininess = ZaMDIsKey(key, "SHININESS");
            float v = 0;
            if (!value.parseFloat(&v)) {
                ZtError("Unable to read value for %s.", isShininess ? "SHININESS" : "ALPHA");
                return false;
            }
            (isShininess ? shininess : alpha) = v;
        } else if (ZaMDIsKey(key, "TEXTURE")) {
            // A new record for each block, so that no value carries over from the texture before
            // it.
            ZaMDTexture texture;
            // A block with an unknown TYPE is read to its end but still returns false, which ends
            // the whole MATERIAL here. The message below follows the more specific one already
            // added.
            if (!texture.read(value, directory)) {
                ZtError("Unable to read TEXTURE section.");
                return false;
            }
            textureFiller.append(texture);
        } else if (ZaMDIsKey(key, "VERTEX_SHADER") || ZaMDIsKey(key, "FRAGMENT_SHADER")) {
            // Accepted and dropped.
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    if (entries.failed())
        return false;
    if (name.isNull())
        ZtError("No NAME specified in MATERIAL section.");
    return !mark.errorAdded();
}

bool ZaMDMaterial::write(std::ostream& os) const {
    os << "MATERIAL {\n  NAME: " << name << '\n';
    writeColor(os, "EMISSION", emission);
    writeColor(os, "AMBIENT", ambient);
    writeColor(os, "DIFFUSE", diffuse);
    writeColor(os, "SPECULAR", specular);
    if (!shininess.isEmpty()) {
        os << "  SHININESS: ";
        ZaMDWriteFloat(os, shininess.value());
        os << '\n';
    }
    if (!alpha.isEmpty()) {
        os << "  ALPHA: ";
        ZaMDWriteFloat(os, alpha.value());
        os << '\n';
    }
    for (int i = 0; i < textures.count; ++i)
        textures.items[i].write(os);
    os << "}\n";
    // One test at the end is enough: a stream that has failed stays failed and ignores later
    // output, including that of the textures.
    if (!os) {
        ZtError("Unable to write file.");
        return false;
    }
    return true;
}

// Nothing is cleared first: textures are added after those present, and a colour or number the
// material lacks keeps its old value. Start from a fresh record to get an exact picture of the
// material.
void ZaMDMaterial::setFromMaterial(const ZaMaterial& material) {
    name = material.name;
    // Indexed by the attribute's typeId, so the order is fixed: typeId 2, for example, sets
    // diffuse.
    ZtOptional<ZtFColor>* colors[] = {&emission, &ambient, &diffuse, &specular};
    for (int i = 0; i < material.attributes.count; ++i) {
        const Za_MatAttr* a = material.attributes.items[i];
        // The typeId decides both the target and the cast: 0 to 3 are colours, 4 and 5 single
        // numbers. Any other attribute is skipped, and of two with the same typeId the later one
        // wins.
        if (a->typeId >= 0 && a->typeId <= 3) {
            const auto* c = static_cast<const Za_MatRGBAttr*>(a);
            *colors[a->typeId] = ZtFColor(c->red, c->green, c->blue);
        } else if (a->typeId == 4) {
            shininess = static_cast<const Za_MatFAttr*>(a)->value;
        } else if (a->typeId == 5) {
            alpha = static_cast<const Za_MatFAttr*>(a)->value;
        }
    }
    for (int i = 0; i < material.textures.count; ++i) {
        const ZaTexture& t = material.textures.items[i];
        ZaMDTexture md;
        md.name = t.fileName;
        // Copied without translation, so both records must use the same type codes.
        md.type = t.type;
        // With -1 no UNIT line is written for the texture.
        md.unit = -1;
        md.alphaOverrideImage = t.alphaOverrideImage;
        textures.append(md);
    }
}
