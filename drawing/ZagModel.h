// The graphic model: the drawable form of one model file. It owns the tree
// of drawable bodies (by id, slot 0 the root "ReferenceSystemZero"), the
// OpenGL materials (by 1-based id), three default materials (pure red, green
// and blue) with which the bodies draw their axes, the slider groups that
// drive blend effects, and lists of lights, lighting models and muscles.
// It is loaded from a model file of either generation (ZagModelLoad.cpp)
// and combines the normals of coincident vertices of different bodies
// (ZagModelNormals.cpp).
//
// It is not the body-level model of the model library (ZaModel), which it
// is loaded through for version-1 files, and it holds no GL context: GL
// resources are made and freed by the caller around a current context.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"
#include "bodymap/ZaBodyNameIndex.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <set>

class ZaBodyHierarchy;
class ZaMaterial;
class ZaModel;
class ZaModelData;
class ZaMuscle;
class ZaScaling;
class ZtCoordSystem;
class ZagBody;
struct ZagDrawContext;
class ZagLight;
class ZagLightingModel;
class ZagMaterial;
class ZagRebuildBatch;
class ZagSliderGroup;
class ZagVertexVisitor;

// What a model draws, by the kind of its geometry: the OpenGL driver keeps
// a different amount for each (ZagModel::memoryToDraw).
struct ZagDrawCounts {
    int64_t bones = 0;             // one draw call each
    int64_t boneTriangles = 0;     // of their prisms
    int64_t lineSegments = 0;      // drawn in immediate mode
    int64_t stripTriangles = 0;    // of triangle strips, textured or not
    int64_t polygonTriangles = 0;  // of polygons (fans), textured or flexible
};

class ZagModel {
public:
    static constexpr uint64_t kMagic = 107050826;
    static constexpr float NormalTolerance = 0.01f;  // coincident vertices, in model units

    // Empty: no root, no default materials.
    ZagModel();
    ZagModel(const ZagModel&) = delete;
    ZagModel& operator=(const ZagModel&) = delete;
    ~ZagModel();

    // Deletes muscles, lights, lighting models, bodies, slider groups,
    // default and model materials; empty again. combineVertexNormals stays.
    void clear();

    // --- [SECTION] Queries
    bool isEmpty() const { return empty; }
    // Null outside the table and for an empty slot.
    ZagBody* body(int id) const;
    // The first body in table order with the name.
    ZagBody* bodyByName(const char* name) const;
    // The material of that 1-based id, else null.
    ZagMaterial* material(int id) const;
    int maxMaterialId() const;
    int materialCount() const;
    // Every default and model material is alive.
    bool materialsValid() const;
    // Some body has a skin element / a bone.
    bool hasSkin() const;
    bool hasBones() const;
    int lightsOnCount() const;
    // Some body uses the material (false for an id without one).
    bool isMaterialUsed(int id) const;
    // The body in slot index uses material id; for an id outside the table,
    // whether it has an element or bone without a material.
    bool bodyUsesMaterial(int id, int index) const;
    // The smallest free slot from 1 on, else the table's size.
    int firstFreeBodyId() const;
    // The id of the first model material equal to the given one (textures
    // compared when asked); 0 when none.
    int findEqualMaterial(const ZaMaterial& material, bool withTextures) const;
    // A texture file of some material changed since it was stamped.
    bool texturesChanged() const;
    // The root's own check (false without a root) / every body's elements
    // (ZagBody::elementsValid, withMaterials handed on).
    bool isValid() const;
    bool elementsValid(bool withMaterials = true) const;
    // Every flex2 effect names a body the model has; the first that does not
    // is told on standard error.
    bool checkFlex2References() const;

    // --- [SECTION] Collections (appended to the caller's containers)
    void collectMaterials(ZtDArray<ZagMaterial*>& out) const;
    void materialsNamed(const ZtStr& name, ZtDArray<ZagMaterial*>& out) const;
    // Names of the bodies other than the root.
    void bodyNames(ZtDArray<ZtStr>& out) const;
    void addBodyNames(std::set<ZtStr>& out) const;
    // The bodies whose parent id is 0.
    void topLevelBodies(ZtDArray<ZagBody*>& out) const;

    // The root's subtree-transparency flag as the last render-element
    // rebuild set it; false without a root.
    bool hasTransparentParts() const;

    // --- [SECTION] What drawing takes
    // The bones, triangles and line segments the bodies' elements and bones
    // draw.
    ZagDrawCounts drawCounts() const;
    // At most the memory a view of `pixels` pixels takes to draw the model
    // beyond what the model holds: the view's buffers and what the OpenGL
    // driver keeps for the primitives it draws (measured under Mesa's
    // llvmpipe: ZagModel.cpp keeps the figures). Nothing can refuse that
    // memory safely while the driver draws: a view checks it against the
    // memory available before it shows the model, and before it takes a
    // new size.
    uint64_t memoryToDraw(uint64_t pixels) const { return memoryToDraw(drawCounts(), pixels); }
    static uint64_t memoryToDraw(const ZagDrawCounts& counts, uint64_t pixels);
    // Whether memoryToDraw counts what the sanitizers add (a build with
    // AddressSanitizer), whose figures are measured apart.
    static bool drawMemoryCountsSanitizers();

    // --- [SECTION] Drawing (a context must be current)
    // The root and its subtree, in a pushed matrix.
    void drawBodies(ZagDrawContext& context);
    // The same with an all-zero context.
    void drawBodiesPlain();

    // --- [SECTION] GL resources (a context must be current)
    // Default materials always get a new list; model materials when they
    // have none.
    void makeGLResources();
    void freeGLResources();
    void restampTextures();
    // Applies the switched-on lights to GL lights 0, 1, ... (at most 7; the
    // eighth adds a warning and ends the walk).
    void enableLights();
    void enableLightsAndMaterials();

    // --- [SECTION] Alpha override of the model materials without a list
    bool setAlphaOverride(float alpha);
    bool clearAlphaOverride();
    bool hasAlphaOverride() const;

    // --- [SECTION] Bones and geometry
    void setBoneSides(int sides);
    // Every bone's prism rebuilt; bodies without skin recompute their
    // bounds (they come from the bones).
    void rebuildBones();
    // Every body but the root recomputes its bounds and rebuilds its render
    // elements (through the batch when one is given).
    void updateBodyBounds();
    void updateBodyBounds(ZagRebuildBatch& batch);
    // From the root down: the opaque and transparent lists, the render
    // elements and the subtree-transparency flags.
    void rebuildRenderElements();
    void rebuildRenderElements(ZagRebuildBatch& batch);
    // Every body loses its override material.
    void clearBodyMaterials();
    // Every body deletes its elements, vertices and bones and recomputes its
    // bounds; removeElements keeps the bones.
    void removeGeometry();
    void removeElements();
    // root rest matrix = m x root rest matrix (a context must be current).
    void transformRoot(const ZtCoordSystem& m);
    void visitVertices(ZagVertexVisitor& visitor);
    // "<name> (<id>): xmin xmax, ymin ymax, zmin zmax" per body.
    void printBodies(std::ostream& os) const;

    // --- [SECTION] Editing the body tree
    // A new empty body in slot id (which must be free) as the last child of
    // parent.
    ZagBody* addBody(ZagBody* parent, int id);
    // A new empty body with the id between body and its parent.
    ZagBody* insertBody(ZagBody* body, int id);
    // The body moves to slot newId (which must be free); children, flex
    // weights and muscles follow.
    void changeBodyId(int oldId, int newId);
    // The body (which must exist) goes; its children move to its parent and
    // the effects that depend on it are dropped.
    void deleteBody(int id);

    // --- [SECTION] Body scaling
    // Undoes the scaling held, keeps the scaling that undoes `given` on the
    // bodies it covers (slot 0, the root, is never scaled), then applies
    // `given`: each covered body's rest translation becomes the scaling's
    // origin and its vertices and bones are scaled along the scaling's axes
    // in its own frame; flex and flex2 effects carry their share of the
    // other body's scaling.
    void setScaling(const ZaScaling& given);
    // Takes every body back to where it was before the last scaling set
    // (the scaling held names the origins to restore; each vertex and bone
    // end goes through the exact inverse of the move it was given) and
    // drops the scaling.
    void removeScaling();

    // --- [SECTION] Materials
    // The converted material in the first free slot; its id.
    int addMaterial(const ZaMaterial& material);
    void deleteMaterial(int id);
    void deleteUnusedMaterials();

    // --- [SECTION] Loading (ZagModelLoad.cpp)
    // Reads a model file of either generation (possibly compressed) and
    // builds the model. Failures go to the global error state; a model that
    // failed to read is cleared, one that could not be opened untouched.
    // Memory that runs out on the way refuses the file: the build is held to
    // the memory available as it starts (ZtReadRefusingMemory).
    void load(const char* path);
    // The header, then the records (version 2 read to be built, as the
    // body-level model reads it: ZaModelData::readToBuild); includes
    // resolve against directory. textDone (when given) runs once the
    // records are read, before the build: the caller's text of the file
    // may go then.
    void readModel(std::istream& is, const ZtStr& directory, const ZtStr& path,
                   const std::function<void()>& textDone = {});
    // Builds the model from model data (cleared first, unless the data is a
    // skin file, which is refused). A name the body-level build refuses is
    // refused with its message: a GEOMETRY record's body, a FLEX body, a
    // MATERIAL_GROUP's material. False after an error, the model cleared.
    bool build(const ZaModelData& data);
    bool buildFromModel(const ZaModel& model);
    // The finishing steps of a build: tables trimmed, vertices committed,
    // normals summed, combined and normalised, elements grouped by material,
    // dominant materials.
    void finishGeometry();
    void finishGeometry(ZagRebuildBatch& batch);
    // Adds a version-1 model's materials (after the ones held) and elements
    // to the bodies the model has.
    void addGeometryFromModel(const ZaModel& model);

    // --- [SECTION] Normals of coincident vertices (ZagModelNormals.cpp)
    // Each vertex's normal becomes the sum of its own and those of the
    // vertices of other bodies within NormalTolerance, compared in the rest
    // pose in world orientation; not normalised.
    void combineNormals();
    // combineNormals, then every body normalises and records its bases.
    void recombineNormals();

    // --- [SECTION] Export (ZagModelExport.cpp)
    // The list's bodies become copies (id, parent id, name, rest matrix) of
    // the model's, in the same slots.
    void exportHierarchy(ZaBodyHierarchy& list) const;
    // Writes the model as a version-2 model file through the model-data
    // writer: the file is replaced only once the new one is complete (a
    // ".gz" or ".Z" name is written compressed). After a failure the old
    // file stays and "Unable to save file \"<path>\"." follows the
    // writer's messages in the global error state; false then.
    bool save(const char* path);
    // The version-2 model file to the stream; false after an error.
    bool write(std::ostream& os);
    // Appends the model's records to the data: the combine flag, units in
    // inches and radians, unless bodiesOnly every material (slot order) and
    // slider group (table order), then for each body, depth first from the
    // root's children in child order, its BODY record and, unless
    // bodiesOnly, its VERTICES and GEOMETRY records. Body names are written
    // with blanks as underscores; the vertices go back to their base
    // positions first. Bodies and effects that would not read back where
    // they are (ZaModelData::checkReadsBackAs: a body named as the
    // reference body, one named GLOBAL with children) are reported as
    // errors, which save and write refuse.
    void toModelData(ZaModelData& data, bool bodiesOnly);
    // Fills an empty body-level model: the combine flag, the reference body,
    // the materials, lights and lighting models, then the bodies depth first
    // with their polygons, flexible polygons, meshes (both kinds textured or
    // not), lines and bones.
    void toModel(ZaModel& model);

    // What an export to a body-level model carries.
    struct ExportOptions {
        bool withGeometry = true;         // elements and bones, not only bodies
        bool flexibleAsPolygons = false;  // for model data, which has no such kind
    };

    // --- [SECTION] Fields
    uint64_t magic = kMagic;                   // 0 after destruction
    ZtDArray<ZagMaterial*> defaultMaterials;   // owned: red, green, blue
    ZtDArray<ZagMaterial*> materials;          // owned; slot i has id i + 1
    ZtList<ZagLight*> lights;                  // owned
    ZtList<ZagLightingModel*> lightingModels;  // owned
    ZtDArray<ZagBody*> bodies;                 // owned; slot i has id i, 0 the root
    ZtList<ZaMuscle*> muscles;                 // owned
    ZtDArray<ZagSliderGroup*> sliderGroups;    // owned; slot i has id i + 1
    int bodyCount = 0;                         // bodies besides the root
    ZaScaling* scaling = nullptr;              // owned; undoes the scaling set last
    bool combineVertexNormals = true;
    bool empty = true;

private:
    // load without its memory fence.
    void loadFile(const char* path);
    void makeBase();
    // The bodies of the records, linked; byName gets every body, the root
    // included, for the lookups of the rest of the build.
    bool buildBodies(const ZaModelData& data, ZaBodyNameIndex<ZagBody>& byName);
    void linkBody(ZagBody* body, ZagBody* parent);
    // linkBody without the rest matrices of the body's subtree.
    void attachBody(ZagBody* body, ZagBody* parent);
    void trimBodyTable();
    // Sets the scaling, or with undo takes back the one the record undoes.
    void applyScaling(const ZaScaling& s, bool undo);
};
