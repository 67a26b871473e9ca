// The body-level model: one skeleton of bodies stored by body id, with
// everything attached to it: materials, lights, lighting models, the
// geometry elements (polygons, textured and flexible polygons, triangle
// meshes of both kinds, lines), bones, muscles, slider groups and the units.
// Version-1 model files are read into it record by record; version-2 files
// are read into model data (ZaModelData) and built into it. It is not the
// drawable model: the drawing library builds its own from this one.
//
// The model owns every body and element, each a separate heap object. A
// body lists pointers to the elements attached to it; every element a body
// lists also stands in the model's list of its kind. The body stored at
// index i of `bodies` has id i; slot 0 holds the reference body
// "ReferenceSystemZero" (parent id -1) in every model read or built.
#pragma once

#include "base/ZtCoordSystem.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"
#include "model/ZaBody.h"
#include "model/ZaElementIndexer.h"
#include "model/ZaLight.h"
#include "model/ZaMaterial.h"
#include "model/ZaModelData.h"
#include "model/ZaMuscle.h"

#include <set>
#include <vector>

class ZaModel {
public:
    static constexpr int kMagic = 9985563;

    ZaModel() = default;
    // clear, then every collection's storage freed; the magic word 0.
    ~ZaModel();
    ZaModel(const ZaModel&) = delete;
    ZaModel& operator=(const ZaModel&) = delete;

    // --- [SECTION] State
    // Deletes every body, bone, lighting model, light, material, element,
    // muscle and slider group; the version, the combine flag and the units
    // stay.
    void clear();
    // No body slots at all (not even body 0).
    bool isEmpty() const { return bodies.empty(); }
    // Bodies stored in slots 1 and above.
    int numBodies() const;
    // The body stored under the id; null for an empty slot or an id outside
    // the array.
    ZaBody* body(int id) const;

    // --- [SECTION] Adding: each stores a copy at the end of its collection
    ZaMaterial* addMaterial(const ZaMaterial& material);
    void addLightingModel(const ZaLightingModel& lightingModel);
    void addLight(const ZaLight& light);
    // Listed by the body the bone's body id names; refused with an error
    // (null) when no body has that id.
    ZaBone* addBone(const ZaBone& bone);
    // The copy is listed by the body with id bodyId and keeps its own body
    // id. Refused with an error (null, nothing stored) when no body has the
    // id. Adding is amortised constant time (plus the copy itself).
    ZaPolygon* addPolygon(int bodyId, const ZaPolygon& polygon);
    ZaTexturedPolygon* addTexturedPolygon(int bodyId, const ZaTexturedPolygon& polygon);
    ZaTMesh* addTMesh(int bodyId, const ZaTMesh& mesh);
    ZaTexturedTMesh* addTexturedTMesh(int bodyId, const ZaTexturedTMesh& mesh);
    ZaLine* addLine(int bodyId, const ZaLine& line);
    // A new body made from the source (id, parent id, name, local transform,
    // scale), stored at its id and appended to the children of its parent
    // when the parent is already stored (body 0 never gets a parent). An id
    // below 0, above 1000000 or already taken is refused with an error and a
    // null result.
    ZaBody* addBody(const ZaBodyObj& source);
    // addBody of a body with these values.
    ZaBody* createBody(int id, int parentId, const char* name, const ZtCoordSystem& local);
    // Body 0: "ReferenceSystemZero", parent id -1, the identity.
    ZaBody* addReferenceBody();

    // --- [SECTION] Slider groups (copies of the records)
    // The model's groups become copies of the array's (null entries skipped).
    void setSliderGroups(const ZtArray<ZaMDSliderGroup*>& groups);
    // Appends copies of the list's groups (null entries skipped).
    void addSliderGroups(const ZtList<ZaMDSliderGroup*>& groups);
    // The model's groups become copies of the list's; a null entry stays null.
    void replaceSliderGroups(const ZtList<ZaMDSliderGroup*>& groups);
    // The first group with that name (two null names are equal), or null.
    ZaMDSliderGroup* sliderGroupByName(const ZtStr& name) const;

    // --- [SECTION] Look-ups
    // The first body in slot order (body 0 included) with the name.
    ZaBody* bodyByName(const char* name) const;
    // The first material in list order with the id or name; null if none.
    ZaMaterial* materialById(int id) const;
    ZaMaterial* materialByName(const char* name) const;
    // The id of the first material with the same attributes (and textures
    // when withTextures), 0 when there is none.
    int findEqualMaterialId(const ZaMaterial& material, bool withTextures) const;
    // The largest material id, 0 when there is none above 0.
    int maxMaterialId() const;
    // The smallest id from 1 that no material has, up to maxMaterialId() + 1.
    int nextFreeMaterialId() const;

    // --- [SECTION] Collections (the model keeps ownership)
    // The file name of every texture record of every material, in order;
    // repeats stay.
    void collectTextureFileNames(ZtList<ZtStr>& names) const;
    // The names of every body below body 0 (body 0's own name left out).
    void collectBodyNames(std::set<ZtStr>& names) const;
    // Every body without children, depth-first from body 0 (body 0 itself
    // when it has none).
    void leafBodies(ZtList<ZaBody*>& out) const;
    // Corners of all polygons, textured polygons, triangle meshes of both
    // kinds and lines (flexible polygons and bones do not count).
    int vertexCount() const;
    // Each material, in list order, to inUse when some element or muscle
    // uses its id, else to notInUse.
    void splitMaterialsByUse(ZtList<ZaMaterial*>& inUse, ZtList<ZaMaterial*>& notInUse) const;
    void materialsInUse(ZtList<ZaMaterial*>& inUse) const;
    void materialsNotInUse(ZtList<ZaMaterial*>& notInUse) const;
    // The materials the elements listed by one body use, in list order. An
    // id that names no body is refused with an error.
    void materialsInUseByBody(ZtList<ZaMaterial*>& inUse, int bodyId) const;

    // --- [SECTION] Linking
    // Sets every body's parent from its parent id and rebuilds the children
    // lists (children in increasing id order), then compacts every body.
    // A body whose parent id names no stored body, or whose parents loop
    // back to it, is left without a parent and reported as an error (false).
    bool linkBodies();

    // --- [SECTION] Removing a single polygon
    // Takes the element at place `index` of the body's list out of the body
    // and out of the model's list (the last element of each list moves into
    // the gap, the indexer told of both) and deletes it. A body, place or
    // element that does not exist is refused with an error (false) and
    // changes nothing. Without an indexer the model's list is searched.
    bool removePolygon(int bodyId, int index, ZaElementIndexer<ZaPolygon>& indexer);
    bool removePolygon(int bodyId, int index);
    bool removeTexturedPolygon(int bodyId, int index, ZaElementIndexer<ZaTexturedPolygon>& indexer);
    bool removeTexturedPolygon(int bodyId, int index);

    // --- [SECTION] Contents
    int magic = kMagic;                    // kMagic while alive, 0 after destruction
    float version = 0;                     // of the model file last read into it
    bool combineVertexNormals = true;      // carried for the conversions
    std::vector<ZaBody*> bodies;           // by id; empty slots null
    ZtList<ZaLightingModel*> lightingModels;
    ZtList<ZaLight*> lights;
    ZtList<ZaMaterial*> materials;
    std::vector<ZaPolygon*> polygons;
    std::vector<ZaBone*> bones;
    std::vector<ZaTexturedPolygon*> texturedPolygons;
    std::vector<ZaFlexiblePolygon*> flexiblePolygons;
    std::vector<ZaTMesh*> tmeshes;
    std::vector<ZaTexturedTMesh*> texturedTMeshes;
    std::vector<ZaLine*> lines;
    std::vector<ZaMuscle*> muscles;
    ZtList<ZaMDSliderGroup*> sliderGroups;   // may hold null entries (replaceSliderGroups)
    ZtStr lengthUnits = "INCHES";          // carried, never applied here
    float lengthScale = 1;
    ZtStr angleUnits = "RADIANS";
    float angleScale = 1;

private:
    // The body with the id, or an error and null.
    ZaBody* bodyForAdd(int bodyId) const;
    // A copy of the element at the end of the model's list and the body's.
    template <class T>
    T* addElement(std::vector<T*>& list, ZaElementList<T> ZaBody::*listed, int bodyId,
                  const T& element);
    template <class T>
    bool removeElement(std::vector<T*>& list, int bodyId, int index, ZaElementIndexer<T>& indexer);
};

// --- [SECTION] Helpers on a body's sub-tree

// For the body and each descendant: its slot in `from` becomes null and
// its slot in `to` holds it. Ids outside either array are skipped.
void ZaMoveBodyTree(std::vector<ZaBody*>& from, std::vector<ZaBody*>& to, ZaBody* body);
// m = L x m for the body's local transform L and then each ancestor's, up
// to (not including) a body with id 0. Started with the identity, m ends as
// the transform from the body's frame to body 0's. A parent loop ends the
// walk after each body of the chain was applied once.
void ZaAccumulateBodyTransform(ZtCoordSystem& m, const ZaGenericBody* body);
