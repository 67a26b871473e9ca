/*
 * Turns a model material into OpenGL state and back into model records. The constructors clone
 * attributes and load textures through the cache; compileList() bakes colours, tint and alpha into
 * a display list, uploadTextures() sends the images, and bind() calls the list and binds the
 * textures. Edits to attributes, tint or alpha leave a compiled list as it is, so they need
 * compileList() again to show there. ZagCurrentMaterial tells which material is bound; flat
 * colours go through unbindCurrent() first, which clears it and turns lighting off.
 */
#include "drawing/ZagMaterial.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagDisplayList.h"
#include "graphics/ZgGL.h"
#include "graphics/ZgTexture.h"
#include "graphics/ZgTextureCache.h"
#include "model/ZaMDMaterial.h"
#include "model/ZaTexture.h"

ZagMaterial* ZagCurrentMaterial = nullptr;

namespace {

// The values a material without an attribute of a kind compiles.
const ZtFColor kDefaultEmission(0, 0, 0);
// This ambient and diffuse grey, like the black emission and specular, are OpenGL's own initial
// material values.
const ZtFColor kDefaultAmbient(0.2f, 0.2f, 0.2f);
const ZtFColor kDefaultDiffuse(0.8f, 0.8f, 0.8f);
const ZtFColor kDefaultSpecular(0, 0, 0);

// Alpha 0..1 as a byte, rounded; values outside (or not a number) clamp.
unsigned alphaByte(float alpha) {
    // Written as a negation because every comparison with a NaN is false, which sends NaN to 0 as
    // well.
    if (!(alpha > 0))
        return 0;
    if (alpha >= 1)
        return 255;
    // Adding 0.5 before the cut rounds to nearest: 0.25 gives 63.75 + 0.5 = 64.25, so 64.
    return static_cast<unsigned>(alpha * 255 + 0.5f);
}

// A texture's unit, and the unit of every frame of a sequence, which binds
// its current frame on the frame's own unit.
void setTextureUnit(ZgTexture* texture, int unit) {
    // Frames may be sequences themselves, hence the recursion below; a texture that lists itself
    // as a frame is skipped, or the recursion would not end.
    texture->unit = unit;
    const ZtDArray<ZgTexture*>& frames = texture->frames();
    for (int i = 0; i < frames.count; ++i)
        if (frames.items[i] && frames.items[i] != texture)
            setTextureUnit(frames.items[i], unit);
}

// Texture i's name as the material's model wrote it; null when none was given.
ZtStr textureNameOf(const ZagMaterial& m, int i) {
    // The name list may be shorter than the texture list, so the index is checked against the
    // names.
    return i < m.textureNames.count ? m.textureNames.items[i] : ZtStr();
}

void emitColor(int what, const ZtFColor& c, float alpha) {
    const float v[4] = {c.red, c.green, c.blue, alpha};
    ZgSetMaterialColor(what, v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

ZagMaterial::ZagMaterial() : Zag_ModelComponent(Material) {}

ZagMaterial::ZagMaterial(const ZaMaterial& material)
    : Zag_ModelComponent(Material), id(material.id), name(material.name) {
    // The attributes are cloned, so the model's material keeps its own and may go away first.
    addAttributes(material.attributes);
    for (int i = 0; i < material.textures.count; ++i)
        loadTexture(material.textures.items[i]);
    updateTransparency();
}

ZagMaterial::ZagMaterial(const ZaMDMaterial& record, int idValue)
    : Zag_ModelComponent(Material), id(idValue), name(record.name) {
    // Assigns through the ZtFColor part of the attribute, so only the colour changes and the
    // attribute keeps its type. Values the record lacks get no attribute at all: compileList()
    // then uses the default, and toModelRecord() leaves them empty again.
    auto color = [](const ZtOptional<ZtFColor>& value, Za_MatRGBAttr* attr) {
        ZtFColor& c = *attr;
        c = value.value();
    };
    if (!record.emission.isEmpty())
        color(record.emission, addEmissionAttr());
    if (!record.ambient.isEmpty())
        color(record.ambient, addAmbientAttr());
    if (!record.diffuse.isEmpty())
        color(record.diffuse, addDiffuseAttr());
    if (!record.specular.isEmpty())
        color(record.specular, addSpecularAttr());
    if (!record.shininess.isEmpty())
        addShininessAttr()->value = record.shininess.value();
    if (!record.alpha.isEmpty())
        addAlphaAttr()->value = record.alpha.value();
    for (int i = 0; i < record.textures.count; ++i) {
        // Recast as a ZaTexture so that both constructors load through loadTexture(), with the
        // same handling of failures.
        const ZaMDTexture& entry = record.textures.items[i];
        ZaTexture t;
        t.kind = ZaTexture::ImageFile;
        t.type = entry.type;
        t.unit = entry.unit;
        t.fileName = entry.name;
        t.alphaOverrideImage = entry.alphaOverrideImage;
        loadTexture(t);
    }
    updateTransparency();
}

ZagMaterial::ZagMaterial(const ZagMaterial& other)
    : Zag_ModelComponent(other),
      spare(other.spare),
      id(other.id),
      name(other.name),
      overrideColor(other.overrideColor),
      alphaOverride(other.alphaOverride),
      tint(other.tint),
      tintWeight(other.tintWeight),
      textures(other.textures),
      textureNames(other.textureNames),
      texturesTransparent(other.texturesTransparent),
      transparent(other.transparent) {
    // The textures are shared with the other material, so each needs a hold of its own;
    // clearTextures() lets go once per entry.
    for (int i = 0; i < textures.count; ++i)
        ZgTextureCache::hold(textures.items[i]);
    // Attributes are owned and deleted by clearAttributes(), so sharing the pointers would delete
    // them twice.
    for (int i = 0; i < other.attributes.count; ++i)
        attributes.append(other.attributes.items[i]->clone());
    // A list name belongs to one material, which deletes it, so the copy compiles its own, and
    // only if the other had one. That path needs a current OpenGL context.
    if (other.displayList > 0) {
        compileList();
        uploadTextures();
    }
}

ZagMaterial::~ZagMaterial() {
    // Runs while the textures are still held, so a material that is current is unbound before its
    // textures are let go.
    release();
    clearTextures();
    textures.freeStorage();
    textureNames.freeStorage();
    overrideColor.reset();
    alphaOverride.reset();
    tag = 0;
}

void ZagMaterial::release() {
    id = 0;
    clearAttributes();
    // Without this ZagCurrentMaterial could go on pointing at a destroyed material. The textures
    // and the name are left alone here.
    if (ZagCurrentMaterial == this)
        unbindCurrent();
    freeGLResources();
}

// ---------------------------------------------------------------------------
// Attributes

ZaMatEmissionAttr* ZagMaterial::addEmissionAttr() {
    // Like the other add methods, appends without looking for an attribute of the same kind and
    // without updating the transparency, since the caller has yet to fill in the value. Callers
    // finish with updateTransparency(), as the constructors do; setAttribute() is the way to
    // replace a value.
    auto* a = new ZaMatEmissionAttr;
    attributes.append(a);
    return a;
}

ZaMatAmbientAttr* ZagMaterial::addAmbientAttr() {
    auto* a = new ZaMatAmbientAttr;
    attributes.append(a);
    return a;
}

ZaMatDiffuseAttr* ZagMaterial::addDiffuseAttr() {
    auto* a = new ZaMatDiffuseAttr;
    attributes.append(a);
    return a;
}

ZaMatSpecularAttr* ZagMaterial::addSpecularAttr() {
    auto* a = new ZaMatSpecularAttr;
    attributes.append(a);
    return a;
}

ZaMatShininessAttr* ZagMaterial::addShininessAttr() {
    auto* a = new ZaMatShininessAttr;
    attributes.append(a);
    return a;
}

ZaMatAlphaAttr* ZagMaterial::addAlphaAttr() {
    auto* a = new ZaMatAlphaAttr;
    attributes.append(a);
    return a;
}

void ZagMaterial::addAttributes(const ZtArray<Za_MatAttr*>& list) {
    // Null entries are skipped, so the material's own list gets none from here and the loops over
    // it need no null check.
    for (int i = 0; i < list.count; ++i)
        if (list.items[i])
            attributes.append(list.items[i]->clone());
    updateTransparency();
}

void ZagMaterial::setAttribute(const Za_MatAttr& attribute) {
    // An attribute already held is changed in place, so pointers to it stay valid and the kind is
    // not listed twice.
    if (Za_MatAttr* held = findAttribute(attribute.typeId))
        held->copyValues(attribute);
    else
        attributes.append(attribute.clone());
    updateTransparency();
}

Za_MatAttr* ZagMaterial::findAttribute(int type) const {
    // The first match in list order wins; null means that the material has no attribute of this
    // type.
    for (int i = 0; i < attributes.count; ++i)
        if (attributes.items[i]->typeId == type)
            return attributes.items[i];
    return nullptr;
}

void ZagMaterial::clearAttributes() {
    for (int i = attributes.count - 1; i >= 0; --i)
        delete attributes.items[i];
    // Emptied before the transparency is worked out again, so that nothing can reach a deleted
    // attribute.
    attributes.setSize(0);
    updateTransparency();
}

// ---------------------------------------------------------------------------
// Overrides and tint

bool ZagMaterial::setAlphaOverride(float alpha) {
    // The result tells whether anything changed. An unset override differs from one of 1: setting
    // 1 on a material without an override returns true and makes it count as opaque.
    if (!alphaOverride.isEmpty() && alphaOverride.value() == alpha)
        return false;
    alphaOverride = alpha;
    updateTransparency();
    return true;
}

bool ZagMaterial::clearAlphaOverride() {
    if (alphaOverride.isEmpty())
        return false;
    alphaOverride.reset();
    updateTransparency();
    return true;
}

bool ZagMaterial::setTint(float red, float green, float blue, float weight) {
    // At weight 0 the tint colour has no effect, so a different colour at weight 0 is no change
    // and the stored colour stays.
    if (weight == 0 && tintWeight == 0)
        return false;
    if (weight == tintWeight && red == tint.red && green == tint.green && blue == tint.blue)
        return false;
    tint = ZtFColor(red, green, blue);
    tintWeight = weight;
    return true;
}

// bind() looks at the override each time, so it takes effect without a new list.
void ZagMaterial::setOverrideColor(uint32_t packedRGB) { overrideColor = packedRGB; }

// A list compiled while the override was set holds no material colours, so it has to be compiled
// again after this.
void ZagMaterial::clearOverrideColor() { overrideColor.reset(); }

// ---------------------------------------------------------------------------
// Textures

void ZagMaterial::loadTexture(const ZaTexture& record) {
    // Notes the error state before the load, so that only errors this texture adds are turned into
    // warnings below.
    ZtErrorMark mark;
    ZgTexture* texture = nullptr;
    bool toldBefore = false;
    if (record.alphaOverrideImage.isNull())
        texture = ZgTextureKey(record.fileName).texture(record.type, &toldBefore);
    else
        texture = ZgTextureKey(record.fileName, record.alphaOverrideImage)
                      .texture(record.type, &toldBefore);
    // The file failed for a material before in this load, and was said then.
    if (toldBefore)
        return;
    // An added error counts as failure even when a texture came back; it is then neither held nor
    // listed.
    if (!texture || mark.errorAdded()) {
        // The model stays usable without the texture: what went wrong is
        // told, but as warnings.
        mark.demoteAdded();
        ZtAddWarning("Could not read texture.");
        return;
    }
    // This unit lasts until uploadTextures(), which replaces it with the texture's place in the
    // list.
    if (!texture->isUploaded())
        setTextureUnit(texture, record.unit);
    addTexture(texture, record.fileName);
}

void ZagMaterial::addTexture(ZgTexture* texture, const ZtStr& textureName) {
    // One hold per list entry, matched by one letGo() in removeTexture() or clearTextures(). The
    // name goes in at the same index as the texture, which textureNameOf() relies on.
    ZgTextureCache::hold(texture);
    textures.append(texture);
    textureNames.append(textureName);
    if (texture && texture->hasTransparency())
        texturesTransparent = true;
    updateTransparency();
}

void ZagMaterial::removeTexture(ZgTexture* texture) {
    for (int i = 0; i < textures.count; ++i) {
        if (textures.items[i] == texture) {
            // Both lists close the gap in step: removing B from A, B, C leaves A, C with their
            // names still at the same indexes. Only the first entry for the texture goes, along
            // with its one hold.
            for (int k = i + 1; k < textures.count; ++k)
                textures.items[k - 1] = textures.items[k];
            for (int k = i + 1; k < textureNames.count; ++k)
                textureNames.items[k - 1] = textureNames.items[k];
            textures.setSize(textures.count - 1);
            if (i < textureNames.count)
                textureNames.setSize(textureNames.count - 1);
            ZgTextureCache::letGo(texture);
            // Worked out from the textures that are left, as another one may still be transparent.
            updateTextureTransparency();
            return;
        }
    }
}

void ZagMaterial::clearTextures() {
    // Each leaves the list before it is let go.
    while (textures.count > 0) {
        // Taken from the end, so no entries have to be moved.
        ZgTexture* texture = textures.items[textures.count - 1];
        textures.setSize(textures.count - 1);
        ZgTextureCache::letGo(texture);
    }
    textures.setSize(0);
    textureNames.setSize(0);
    texturesTransparent = false;
    updateTransparency();
}

void ZagMaterial::updateTextureTransparency() {
    // Has to start as false, since the loop runs only until the flag is set and stops at the first
    // transparent texture.
    texturesTransparent = false;
    for (int i = 0; i < textures.count && !texturesTransparent; ++i)
        texturesTransparent = textures.items[i] && textures.items[i]->hasTransparency();
    updateTransparency();
}

// ---------------------------------------------------------------------------
// OpenGL

void ZagMaterial::compileList() {
    if (displayList > 0)
        ZagDeleteDisplayList(displayList);
    // Needs a current OpenGL context. The new name is stored even when nothing is compiled into
    // it, and calling a list that was never filled does nothing in OpenGL.
    displayList = ZagNewDisplayList();
    if (!overrideColor.isEmpty())
        return;  // bind() draws the flat colour; the list stays empty

    ZtFColor emission = kDefaultEmission;
    ZtFColor ambient = kDefaultAmbient;
    ZtFColor diffuse = kDefaultDiffuse;
    ZtFColor specular = kDefaultSpecular;
    float shininess = 0;
    float alpha = 1;
    // Each attribute replaces the default of its kind; should a kind be listed twice, the later
    // one counts.
    for (int i = 0; i < attributes.count; ++i) {
        const Za_MatAttr* a = attributes.items[i];
        switch (a->typeId) {
        case 0: emission = *static_cast<const Za_MatRGBAttr*>(a); break;
        case 1: ambient = *static_cast<const Za_MatRGBAttr*>(a); break;
        case 2: diffuse = *static_cast<const Za_MatRGBAttr*>(a); break;
        case 3: specular = *static_cast<const Za_MatRGBAttr*>(a); break;
        case 4: {
            float s = static_cast<const Za_MatFAttr*>(a)->value;
            // Clamped to the 0 to 128 that OpenGL accepts for shininess: 200 becomes 128, and a
            // negative value or NaN becomes 0.
            shininess = !(s > 0) ? 0 : (s > 128 ? 128 : s);
            break;
        }
        case 5: alpha = static_cast<const Za_MatFAttr*>(a)->value; break;
        default: break;
        }
    }
    // The override replaces the attribute's alpha and is not multiplied with it: attribute 0.5
    // with override 0.8 compiles 0.8.
    if (!alphaOverride.isEmpty())
        alpha = alphaOverride.value();
    // Only the diffuse colour is tinted; the blend is fixed at compile time.
    diffuse = ZtBlendColor(diffuse, tint, tintWeight);

    ZgBeginList(static_cast<unsigned>(displayList));
    // Part of the list because unbindCurrent() turns lighting off for flat colours; calling the
    // list turns it on again.
    ZgSetLighting(true);
    emitColor(ZgMaterialEmission, emission, 1);
    emitColor(ZgMaterialAmbient, ambient, 1);
    // OpenGL takes the alpha of a lit vertex from the diffuse colour, so the other colours can
    // keep 1.
    emitColor(ZgMaterialDiffuse, diffuse, alpha);
    emitColor(ZgMaterialSpecular, specular, 1);
    ZgSetMaterialShininess(shininess);
    ZgEndList();
}

void ZagMaterial::uploadTextures() {
    for (int i = 0; i < textures.count; ++i) {
        ZgTexture* t = textures.items[i];
        if (!t)
            continue;
        // The unit is the index in the list, and a null entry still uses up its number: a texture,
        // a null and a texture get units 0 and 2. It is set even when the pixels were uploaded
        // before, since bindTextures() needs the units of this material's list.
        setTextureUnit(t, i);
        if (t->isUploaded())
            continue;
        // Made anew for each texture, so that one failed upload does not touch errors from before
        // it, and the loop goes on with the next.
        ZtErrorMark mark;
        if (!t->upload()) {
            // As with a texture that cannot be read: the model stays usable
            // without the pixels, and what went wrong is told as warnings.
            mark.demoteAdded();
            ZtAddWarning("Could not upload texture.");
        }
    }
}

void ZagMaterial::makeGLResources() {
    compileList();
    uploadTextures();
}

void ZagMaterial::freeGLResources() {
    if (displayList > 0)
        ZagDeleteDisplayList(displayList);
    // 0 stands for no list, which the tests for above 0 rely on. The textures are not freed here;
    // they stay held.
    displayList = 0;
}

void ZagMaterial::bind() {
    // An override bypasses list and textures. The flat colour unbinds whatever material was
    // current, so ZagCurrentMaterial is null afterwards and does not point here.
    if (!overrideColor.isEmpty()) {
        unsigned alpha = alphaOverride.isEmpty() ? 255 : alphaByte(alphaOverride.value());
        ZagSetFlatColorPacked(overrideColor.value(), alpha);
        return;
    }
    if (displayList > 0)
        ZgCallList(static_cast<unsigned>(displayList));
    ZagCurrentMaterial = this;
    bindTextures();
}

void ZagMaterial::bindTextures() {
    // Comes first so that units used by the previous material but not by this one do not stay
    // bound. With textures disabled, this is all that happens.
    ZgUnbindAllTextures();
    if (!texturesEnabled)
        return;
    for (int i = 0; i < textures.count; ++i)
        if (textures.items[i])
            textures.items[i]->bind();
}

void ZagMaterial::unbindCurrent() {
    // With no material current the OpenGL state is left as it is, so repeated flat colours cost no
    // extra state changes.
    if (!ZagCurrentMaterial)
        return;
    ZgUnbindAllTextures();
    ZagCurrentMaterial = nullptr;
    ZgSetLighting(false);
    ZgSetTexturing(false);
}

bool ZagMaterial::isTransparent() const {
    // An override decides alone: at 1 the material counts as opaque even with a transparent
    // texture or an alpha attribute of 0.5. Without one, an enabled transparent texture is enough,
    // and then the alpha attribute is asked.
    if (!alphaOverride.isEmpty())
        return alphaOverride.value() < 1;
    if (texturesEnabled && texturesTransparent)
        return true;
    // Type 5 is the alpha attribute, as in compileList(); a material without one is opaque.
    const Za_MatAttr* alpha = findAttribute(5);
    return alpha && static_cast<const Za_MatFAttr*>(alpha)->value < 1;
}

// ---------------------------------------------------------------------------
// Back to model records

void ZagMaterial::toMaterial(ZaMaterial& out) const {
    out.id = id;
    out.name = name;
    // Attributes and textures are added to whatever the record already holds. Overrides and tint
    // are not written, so the record gets the material's own colours.
    for (int i = 0; i < attributes.count; ++i)
        out.addAttribute(*attributes.items[i]);
    for (int i = 0; i < textures.count; ++i) {
        const ZgTexture* t = textures.items[i];
        if (!t)
            continue;
        ZaTexture record;
        record.kind = ZaTexture::ImageFile;
        record.type = t->type();
        record.unit = t->unit;
        // Looked up by the index in the material's list, which runs ahead of the record's once a
        // null texture has been skipped.
        record.fileName = textureNameOf(*this, i);
        out.textures.append(record);
    }
    out.transparent = transparent;
}

void ZagMaterial::toModelRecord(ZaMDMaterial& out) const {
    out.name = name;
    // Only kinds the material has are set; the others keep what the record held, which for a new
    // record means empty.
    for (int i = 0; i < attributes.count; ++i) {
        const Za_MatAttr* a = attributes.items[i];
        // A cross-cast, as the colour is a second base beside Za_MatAttr. It gives null for
        // shininess and alpha, so c is used only in the four colour cases.
        const ZtFColor* c = dynamic_cast<const ZtFColor*>(a);
        switch (a->typeId) {
        case 0: out.emission = *c; break;
        case 1: out.ambient = *c; break;
        case 2: out.diffuse = *c; break;
        case 3: out.specular = *c; break;
        case 4: out.shininess = static_cast<const Za_MatFAttr*>(a)->value; break;
        case 5: out.alpha = static_cast<const Za_MatFAttr*>(a)->value; break;
        default: break;
        }
    }
    for (int i = 0; i < textures.count; ++i) {
        const ZgTexture* t = textures.items[i];
        if (!t)
            continue;
        ZaMDTexture entry;
        entry.name = textureNameOf(*this, i);
        entry.type = t->type();
        entry.unit = t->unit;
        out.textures.append(entry);
    }
}

ZagMaterial* ZagMaterial::makeContrasting(int newId, const ZtStr& newName) const {
    ZaMDMaterial record;
    toModelRecord(record);
    record.name = newName;
    // Each channel goes to the far end: diffuse (0.3, 0.8, 0.5) becomes (1, 0, 0). A material
    // without a diffuse attribute gets none, and so compiles the default grey.
    if (!record.diffuse.isEmpty()) {
        ZtFColor& d = record.diffuse.value();
        d.red = d.red < 0.5f ? 1 : 0;
        d.green = d.green < 0.5f ? 1 : 0;
        d.blue = d.blue < 0.5f ? 1 : 0;
    }
    // The caller owns the new material. Its textures are loaded again by name, and it has no
    // overrides, tint or display list.
    return new ZagMaterial(record, newId);
}

// ---------------------------------------------------------------------------
// Flat colours

void ZagSetFlatColorPacked(uint32_t packedRGB, unsigned alpha) {
    // Has to come first: while lighting is on, OpenGL shades with the material, and the flat
    // colour would not show as given.
    ZagMaterial::unbindCurrent();
    ZgSetFlatColor(packedRGB, alpha);
}

void ZagSetFlatColor(float red, float green, float blue, float alpha) {
    // Channels are clamped before packing, so that one out of range cannot spill into its
    // neighbour: 1.4 becomes 1, and -0.2 or NaN becomes 0.
    auto channel = [](float v) { return !(v > 0) ? 0.0f : (v > 1 ? 1.0f : v); };
    int packed = ZtPackColor(channel(red), channel(green), channel(blue));
    ZagSetFlatColorPacked(static_cast<uint32_t>(packed), alphaByte(alpha));
}
