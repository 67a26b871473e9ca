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
#include "base/ZtGeoObj.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"
#include "model/ZaBody.h"
#include "model/ZaElementIndexer.h"
#include "model/ZaLight.h"
#include "model/ZaMaterial.h"
#include "model/ZaModelData.h"
#include "model/ZaMuscle.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

class BoundingBoxVisitor;
class ZaFrame;
class ZaMapping;
class ZaVertexVisitor;

class ZaModel {
public:
    static constexpr int kMagic = 9985563;

    ZaModel() = default;
    // clear, then every collection's storage freed; the magic word 0.
    ~ZaModel();
    // A deep copy: the combine flag and the units of the other model, then
    // operator=.
    ZaModel(const ZaModel& other);
    // Empties this model (the units stay) and makes it a deep copy of the
    // other one: its version and combine flag; bodies in the same slots with
    // id, parent id, name and local transform (scale 1); each body linked
    // to the copy of its parent and listing the copies of its children and
    // of its elements, in the other model's order; copies of the lighting
    // models, lights, materials, slider groups (null entries stay null),
    // elements and muscles. Nothing is shared with the other model.
    // Assigning a model to itself changes nothing.
    ZaModel& operator=(const ZaModel& other);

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

    // --- [SECTION] Saving as a version-2 file (model/ZaModelDataFromModel.cpp)
    // Converts the model into model data with equal positions merged
    // (ZaModelData::setFromModel) and writes it to path
    // (ZaModelData::writeFile). A failed conversion adds "Unable to convert
    // to zelk format v2.0." and writes nothing. A body named GLOBAL (any
    // letter case) that has children, or one named as the reference body,
    // is refused before anything is written: the children (and for the
    // second its geometry) would read back elsewhere; so are vertices that
    // flex toward a body the file does not carry (one hanging from no
    // carried body), which would make the file unreadable. False after any
    // error.
    bool writeV2(const char* path) const;

    // --- [SECTION] Linking
    // Sets every body's parent from its parent id and rebuilds the children
    // lists (children in increasing id order), then compacts every body.
    // A body whose parent id names no stored body, or whose parents loop
    // back to it, is left without a parent and reported as an error (false).
    // parentRefused, when given, is called with each body refused for its
    // parent id right after its message, for a reader to add where the id
    // stands; loopRefused with the bodies of each loop right after its
    // message.
    bool linkBodies(const std::function<void(const ZaBody&)>& parentRefused = {},
                    const std::function<void(const std::vector<const ZaBody*>&)>& loopRefused = {});

    // --- [SECTION] Utilities (model/ZaModelUtil.cpp)
    // A copy of a new material set up as the built-in default or bone
    // material with the id (ZaMaterial::setDefault, setBoneMaterial).
    ZaMaterial* addDefaultMaterial(int id);
    ZaMaterial* addBoneMaterial(int id);
    // Bones from the body tree, for the bodies below parentId (body 0 for
    // generateBones), see ZaModelUtil.cpp. Body 0 never gets bones.
    void generateBones(int materialId, bool leafBones, bool zeroLengthLeafBones);
    void generateBonesBelow(int parentId, int materialId, bool leafBones, bool zeroLengthLeafBones);
    // Every corner of the model's polygons, textured polygons, triangle
    // meshes and textured triangle meshes whose body id is the body's, each
    // kind in list order (flexible polygons, lines and bones are not
    // visited).
    void visitBodyVertices(const ZaBody& body, ZaVertexVisitor& visitor);
    void bodyBoundingBox(const ZaBody& body, BoundingBoxVisitor& visitor);
    // The centre of the corners' box and the largest distance of a corner
    // from it; (0, 0, 0) and 1 for a body without corners.
    void bodyBoundingSphere(const ZaBody& body, ZtPoint& centre, float& radius);
    // Re-expresses every body's corners (body 0's aside) in the body's own
    // frame: each is taken by the inverse of the body's rest world matrix.
    void localizeVertices();
    void localizeChildren(int parentId, const ZtCoordSystem& parentMatrix);
    // Moves every body's corners (body 0's aside) from the body's frame
    // into the posed world: by the rest world matrix, and with a mapping by
    // the body maps for the frame, flex and flex2 effects applied.
    void poseVertices(const ZaMapping* mapping, const ZaFrame& frame);
    void poseChildren(int parentId, const ZtCoordSystem& parentMatrix, const ZaMapping* mapping,
                      const ZaFrame& frame, const ZtArray<ZtCoordSystem>& restMatrices,
                      const ZtArray<ZtCoordSystem>& posedMatrices);

    // --- [SECTION] Flex weights (model/ZaFlex.cpp)
    // ZaBody::propagateFlexWeights for each body with a parent, in id order
    // (only the listed ids unless the list is empty). A tolerance that is
    // not a positive number is refused with an error (false).
    bool propagateFlexWeights(const ZtList<int>& bodyIds, float tolerance);
    // Moves each polygon and textured polygon to the body its corners'
    // flex weights favour (ZaDominantBody), re-expressed in that body's
    // frame.
    void rehomePolygons();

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

    // --- [SECTION] Elements by body (model/ZaModelEdit.cpp)
    // take: moves every element of the model's list of the kind whose own
    // body id is bodyId to the end of out, in list order; the others keep
    // their order. The bodies' lists are not changed: the caller owns the
    // moved elements and must clear or reset every list that names them.
    void takePolygons(std::vector<ZaPolygon*>& out, int bodyId);
    void takeTexturedPolygons(std::vector<ZaTexturedPolygon*>& out, int bodyId);
    void takeFlexiblePolygons(std::vector<ZaFlexiblePolygon*>& out, int bodyId);
    void takeBones(std::vector<ZaBone*>& out, int bodyId);
    void takeTMeshes(std::vector<ZaTMesh*>& out, int bodyId);
    void takeTexturedTMeshes(std::vector<ZaTexturedTMesh*>& out, int bodyId);
    // remove: when a body has the id, its list of the kind is emptied and
    // the model's elements of the kind with that body id are deleted (and
    // taken out of any other body's list that names one). Otherwise nothing
    // happens.
    void removePolygons(int bodyId);
    void removeTexturedPolygons(int bodyId);
    void removeFlexiblePolygons(int bodyId);
    void removeBones(int bodyId);
    void removeTMeshes(int bodyId);
    void removeTexturedTMeshes(int bodyId);
    // add to body: a copy of each element (null entries skipped) takes the
    // body id bodyId (setBodyId: a triangle mesh's flex2 effects that named
    // its old body id follow, a polygon's stay); the copies go to the end of
    // the model's list and, in order, of the body's list; the body is
    // compacted. No body with the id: an error, false, nothing added.
    bool addPolygonsToBody(int bodyId, const std::vector<ZaPolygon*>& elements);
    bool addTexturedPolygonsToBody(int bodyId, const std::vector<ZaTexturedPolygon*>& elements);
    bool addFlexiblePolygonsToBody(int bodyId, const std::vector<ZaFlexiblePolygon*>& elements);
    bool addTMeshesToBody(int bodyId, const std::vector<ZaTMesh*>& elements);
    bool addTexturedTMeshesToBody(int bodyId, const std::vector<ZaTexturedTMesh*>& elements);
    // set body list: copies that keep their own body ids go to the end of
    // the model's list, and the body's list becomes exactly the copies. The
    // elements the body listed before stay in the model, listed by no body:
    // callers remove them first. No body with the id: an error, false.
    bool setBodyPolygons(int bodyId, const std::vector<ZaPolygon*>& elements);
    bool setBodyTexturedPolygons(int bodyId, const std::vector<ZaTexturedPolygon*>& elements);
    bool setBodyFlexiblePolygons(int bodyId, const std::vector<ZaFlexiblePolygon*>& elements);
    // One triangle mesh per strip of the shape (placed by its matrix), with
    // the material id, positions only and the strip's swap flags, added to
    // the body as addTMeshesToBody does.
    bool addShapeToBody(int bodyId, int materialId, const Zt_GeoObj& shape);

    // --- [SECTION] Whole kinds
    // Empties every body's polygon, textured-polygon, flexible-polygon and
    // triangle-mesh lists and deletes those elements; lines, bones and
    // muscles stay.
    void clearGeometry();
    void clearBones();
    void clearLights();

    // --- [SECTION] Ids and bodies
    // Gives a body of the model a new id: its elements, its children's
    // parent ids and every reference to the old id elsewhere (element body
    // ids, flex2 effects, flexible polygons' other body, muscles) follow,
    // and the body moves to its new slot; trailing empty slots are dropped
    // (slot 0 stays). Refused with an error (false, nothing changed): a body
    // that is not the model's, the reference body 0, a new id of 0, below 0
    // or above 1000000, or one that another body has.
    bool changeBodyId(ZaBody* body, int newId);
    bool changeBodyId(int id, int newId);
    // The bodies in slots idA and idB exchange ids and slots; every
    // reference to either id follows its body as in changeBodyId. Both must
    // hold bodies other than body 0 (else an error, false).
    bool swapBodyIds(int idA, int idB);
    // Deletes a body of the model (not body 0) with its bones and every
    // element that names it or that it lists; its children move, in order,
    // to the end of its parent's children (or become roots when it had no
    // parent); flex2 effects that named it are deleted (with a warning),
    // flexible polygons that joined it join its parent and muscles forget
    // its id. Trailing empty slots are dropped. Refused with
    // an error (false): a body that is not the model's, body 0.
    bool removeBody(ZaBody* body);

    // --- [SECTION] Materials and slider groups
    // Deletes the materials no element or muscle uses. With renumber, the
    // others, in list order, take the ids 1, 2, 3, ... where their id is
    // larger and the smaller id is free, the elements following; a list
    // whose ids rise ends without gaps. Nothing removed: nothing renumbered.
    void removeMaterialsNotInUse(bool renumber);
    // Deletes the first slider group of that name; none: nothing happens.
    // When no group of the name is left, the blend effects that name it
    // are deleted too, from the corners of every element kind.
    void removeSliderGroup(const ZtStr& name);

    // --- [SECTION] Moving bodies between models (model/ZaModelCopy.cpp)
    // Moves the body with its descendants and their elements (not muscles)
    // into the destination, under its body 0 (added when missing). With
    // keepPlacement the body's local transform becomes its placement
    // relative to body 0. The materials the moved elements use are merged
    // by name: a destination material of the same name and non-zero id
    // serves; otherwise a copy is added (renamed "name_n" when the name is
    // taken by a material with id 0; given a free id when its own is taken)
    // and the moved elements take the id it ended with. Flex2 effects that
    // name a body on the other side of the move are deleted, with one
    // warning. Moving to the same model does nothing. Refused with an error
    // before anything changes (false): no body with the id, body 0, a body
    // id of the sub-tree already used in the destination, a material id
    // without a material.
    bool moveBodyTo(ZaModel& destination, int bodyId, bool keepPlacement);
    // Moves every element (not muscles) whose body id is in the set to the
    // end of the destination's list of its kind; the rest keep their order.
    // Bodies that stay in this model stop listing the moved elements.
    void moveElementsTo(ZaModel& destination, const std::set<int>& bodyIds);
    // Every polygon, bone, textured polygon and triangle mesh of both kinds
    // of the body and its descendants takes the id the map gives for its
    // material id (ids the map lacks stay).
    void remapMaterialIds(ZaBody* body, const std::map<int, int>& materialIds);
    // createBody, then one triangle mesh per strip of the shape with the
    // material id (addShapeToBody). Null when the body was refused.
    ZaBody* createBodyWithShape(int id, int parentId, const char* name, const ZtCoordSystem& local,
                                int materialId, const Zt_GeoObj& shape);
    // Pointers to every corner of the polygons, textured polygons, triangle
    // meshes of both kinds and lines, in that order; valid until the
    // elements change.
    void collectVertices(ZtDArray<ZaVertex*>& out);

    // --- [SECTION] Merging another model (model/ZaModelMerge.cpp)
    // Adds the other model's materials (one equal in attributes, textures
    // and name serves; others get the next ids and a free name: the suffix
    // appended when the name is taken, then "_2", "_3", ...), then each
    // body below its body 0, parents first, with its id shifted by the
    // offset, its name suffixed and copies of its bones, polygons, textured
    // polygons and triangle meshes of both kinds (flex2 effects shifted
    // too), then its slider groups. A body whose id or name would be taken
    // ends the merge with an error; what was merged before stays.
    bool mergeModel(const ZaModel& other, int bodyIdOffset, const char* bodyNameSuffix);

    // --- [SECTION] Triangulation (model/ZaModelTriangulate.cpp)
    // triangulateBody for every body, in slot order.
    void triangulate();
    // Replaces each polygon, textured polygon and flexible polygon of more
    // than three corners that the body lists by triangles (in the source's
    // place, keeping its body, material and texture pairs, smooth off):
    // the fan from corner 0 when it covers the polygon, else the ears of
    // the polygon (ZaTriangulateCorners). Triangles without area are
    // dropped from plain polygons, those with two equal corners from
    // textured ones. A body that is not the model's: an error, false.
    bool triangulateBody(ZaBody* body);

    // --- [SECTION] Model files (model/ZaModelV1.cpp, format there)
    // Reads the version-1 records that follow the header into this model;
    // `version` must hold the file's version first (it decides which
    // records are allowed). Body 0 is added when missing; the bodies are
    // linked at the end. A failed record ends the read with the record read
    // before it appended to the newest message. False after an error on the
    // global error state: the caller then discards the model.
    bool readV1(std::istream& is);
    // Empties the model and reads a whole file of either generation from
    // the stream: the header, then version-1 records or, at version 2.00,
    // model data (INCLUDE sections resolved, relative names taken from
    // `directory`, the model-data cache asked under `cacheKey` unless it is
    // null) built into the model. After an error the model is empty (false).
    bool read(std::istream& is, const ZtStr& directory, const ZtStr& cacheKey);
    bool read(std::istream& is, const ZtStr& directory);
    // A file by path (plain, .gz or .Z; a missing plain name is also tried
    // with those endings); "Unable to open '%s'." or "Unable to read '%s'."
    // after the reasons. A file that could not be opened leaves the model
    // as it was; any other failure leaves it empty. Memory that runs out on
    // the way refuses the file (ZtReadRefusingMemory).
    bool read(const char* path);
    // The model as a version-1 file: header "v1.30", the bodies below body
    // 0 (each before its children), then materials, lighting models,
    // lights, bones, triangle meshes of both kinds, polygons, textured and
    // flexible polygons, muscles. Lines, slider groups and units have no
    // version-1 form. Leaves the stream in fixed notation. False after an
    // error on the global error state. Nothing is written of a model the
    // version-1 reader would refuse or change: a body name holding a line
    // break or starting or ending with white space, a negative or repeated
    // material id, an explicit texture image, an element whose body is not
    // written (not below body 0) or whose material is missing, a polygon's
    // flex2 effect naming a body not written (an error names each).
    bool writeV1(std::ostream& os) const;
    // Saves through a temporary file that replaces the path only once it is
    // complete, so a failed save keeps the old file; a .gz or .Z path is
    // written compressed.
    bool writeV1(const char* path) const;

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
    // read(is, directory, cacheKey) on what the model-file opener handed
    // over, calling its textDone once nothing more is read from the text,
    // before model data is built into the model. chain: the file's link
    // among the files read through includes (null: none).
    bool readOpened(const ZaOpenedModelFile& file, const ZtIncludeChain* chain);
    // The body with the id, or an error and null.
    ZaBody* bodyForAdd(int bodyId) const;
    // A copy of the element at the end of the model's list and the body's.
    template <class T>
    T* addElement(std::vector<T*>& list, ZaElementList<T> ZaBody::*listed, int bodyId,
                  const T& element);
    template <class T>
    bool removeElement(std::vector<T*>& list, int bodyId, int index, ZaElementIndexer<T>& indexer);

    // One body of a merged model; false after an error.
    bool mergeBody(const ZaBody& body, int bodyIdOffset, const char* suffix,
                   const std::map<int, int>& materialIds);
    // Whether the body is stored in its own slot; an error when it is not.
    bool ownsBody(const ZaBody* body) const;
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
