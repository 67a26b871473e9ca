// An OpenGL material of the graphic model: the lighting attributes of a
// model material (emission, ambient, diffuse, specular, shininess, alpha)
// compiled into one display list, its textures (shared through the texture
// cache, which owns them and deletes one no material holds), an optional
// flat override colour, an optional alpha override and a tint blended into
// the diffuse colour. One material is current at a time
// (ZagCurrentMaterial); a flat colour ends it.
//
// Compiling and binding need a current OpenGL context; everything else
// works without one.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtColor.h"
#include "base/ZtOptional.h"
#include "base/ZtStr.h"
#include "drawing/Zag_ModelComponent.h"
#include "model/ZaMaterial.h"

#include <cstdint>

class ZgTexture;
class ZaTexture;
struct ZaMDMaterial;

class ZagMaterial : public Zag_ModelComponent {
public:
    static constexpr uint64_t kMagic = 1237745;

    // No id, name, attributes, list or textures; textures enabled.
    ZagMaterial();
    // A version-1 model material: its id, name, attributes and textures.
    explicit ZagMaterial(const ZaMaterial& material);
    // A MATERIAL record: an attribute per value it has, in the order
    // emission, ambient, diffuse, specular, shininess, alpha, then its
    // textures.
    ZagMaterial(const ZaMDMaterial& record, int id);
    // The values, clones of the attributes and the same textures; a source
    // with a display list gives the copy its own (a context must be
    // current then).
    ZagMaterial(const ZagMaterial& other);
    ZagMaterial& operator=(const ZagMaterial&) = delete;
    // release(), then the tag is cleared.
    ~ZagMaterial() override;

    // --- Attributes (type ids: 0 emission, 1 ambient, 2 diffuse,
    // 3 specular, 4 shininess, 5 alpha)
    // A new attribute of the kind (colour 0, 0, 0 or value 0), appended,
    // for the caller to fill.
    ZaMatEmissionAttr* addEmissionAttr();
    ZaMatAmbientAttr* addAmbientAttr();
    ZaMatDiffuseAttr* addDiffuseAttr();
    ZaMatSpecularAttr* addSpecularAttr();
    ZaMatShininessAttr* addShininessAttr();
    ZaMatAlphaAttr* addAlphaAttr();
    // Appends a clone of each attribute.
    void addAttributes(const ZtArray<Za_MatAttr*>& list);
    // The first attribute of that type takes the values; none: a clone is
    // appended.
    void setAttribute(const Za_MatAttr& attribute);
    // The first attribute of the type, or null.
    Za_MatAttr* findAttribute(int type) const;
    void clearAttributes();
    int getId() const { return id; }

    // --- Overrides and tint (the caller recompiles to show a change)
    // False when an override of that value is already set.
    bool setAlphaOverride(float alpha);
    // False when none is set.
    bool clearAlphaOverride();
    // False when the old and the new weight are both 0, or nothing changes.
    bool setTint(float red, float green, float blue, float weight);
    // The material binds as this flat colour (packed, red in the low byte).
    void setOverrideColor(uint32_t packedRGB);
    void clearOverrideColor();

    // --- Textures (the material holds each of the cache's, so that the
    // cache deletes a texture once no material has it)
    // Looks the record's texture up in the texture cache. A texture that
    // cannot be read turns the messages of the attempt into warnings and
    // adds the warning "Could not read texture."; the material does without
    // it. A file that failed before within the load's failure scope
    // (ZgTextureFailureScope) is not tried again and says nothing more.
    void loadTexture(const ZaTexture& record);
    // Appends the texture, named as the model names it here (the cache
    // gives every name of one file the same texture), and holds it.
    void addTexture(ZgTexture* texture, const ZtStr& name = ZtStr());
    // Removes the texture and lets it go.
    void removeTexture(ZgTexture* texture);
    // Removes every texture, letting each go.
    void clearTextures();
    void updateTextureTransparency();

    // --- OpenGL (a context must be current)
    void compileList();
    // Texture i gets unit i (a sequence's frames too) and is uploaded when
    // it is not yet. An upload that fails turns its messages into warnings
    // and adds the warning "Could not upload texture."; the material draws
    // without its pixels.
    void uploadTextures();
    void makeGLResources();
    void freeGLResources();
    // Calls the list and becomes current, then binds the textures; with an
    // override colour binds that flat colour instead (nothing current).
    void bind();
    void bindTextures();
    // Ends the current material: textures unbound, lighting and 2-D
    // texturing off. Nothing when no material is current.
    static void unbindCurrent();

    bool isTransparent() const;
    // transparent = isTransparent(); for callers that filled an alpha
    // attribute after adding it.
    void updateTransparency() { transparent = isTransparent(); }

    // --- Back to model records
    void toMaterial(ZaMaterial& out) const;
    void toModelRecord(ZaMDMaterial& out) const;
    // A new material from this one's record with the id and name given and
    // a diffuse colour whose channels below 0.5 become 1 and the others 0.
    ZagMaterial* makeContrasting(int newId, const ZtStr& newName) const;

    // id 0, attributes gone, unbound when current, display list deleted.
    void release();

    uint64_t tag = kMagic;  // kMagic while alive, 0 after destruction
    int spare = 0;
    int id = 0;  // 1-based in the model; 0 for none
    ZtStr name;
    int displayList = 0;                 // 0 when none is compiled
    ZtDArray<Za_MatAttr*> attributes;    // owned, in order
    ZtOptional<uint32_t> overrideColor;  // packed RGB
    ZtOptional<float> alphaOverride;
    ZtFColor tint;
    float tintWeight = 0;           // 0: no tint
    ZtDArray<ZgTexture*> textures;  // owned by the texture cache, held
    ZtDArray<ZtStr> textureNames;   // textures.items[i] as the model wrote it
    bool texturesEnabled = true;
    bool texturesTransparent = false;  // some texture has transparency
    bool transparent = false;          // isTransparent(), kept up to date
};

// The material whose list was called last; null after unbindCurrent.
extern ZagMaterial* ZagCurrentMaterial;

// Ends the current material, then draws unlit in the packed colour (through
// the colour override of the GL layer) with alpha 0..255.
void ZagSetFlatColorPacked(uint32_t packedRGB, unsigned alpha);
// The same from channels 0..1.
void ZagSetFlatColor(float red, float green, float blue, float alpha);
