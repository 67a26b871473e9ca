// ZaModelData: the contents of a version-2 (keyword) model file as plain,
// name-linked records: the file-level flags, the units, and one array per
// kind of section (BODY, SLIDER_GROUP, MATERIAL, VERTICES, GEOMETRY,
// INCLUDE) in the order the sections were read. Bodies, vertex sets,
// materials and sliders refer to each other by name; vertices and texture
// coordinates are 1-based indices into their lists.
//
// It is data, not a live model: the reader (ZaModelDataFile.cpp, format
// described there) fills it, converters build the body-level model and the
// graphic model from it, and the writer writes it back. Nothing here
// checks the records against each other except the reader and the checks
// of the names a build looks up.
//
// Ownership: the model data owns every record in its six arrays (a slot is
// null only while a removal runs) and every sub-record; copies are deep.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtIncludeChain.h"
#include "base/ZtList.h"
#include "base/ZtNumericArray.h"
#include "base/ZtOptional.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"
#include "base/ZtStream.h"
#include "model/ZaMDGeometry.h"
#include "model/ZaMDMaterial.h"
#include "model/ZaMDVertices.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <string_view>
#include <vector>

class ZtErrorState;
class ZaBody;
class ZaBodyVertexTable;
class ZaMaterial;
class ZaMaterialsById;
class ZaModel;
struct ZaOpenedModelFile;

// ---------------------------------------------------------------------------
// [SECTION] Records of the BODY, SLIDER_GROUP and INCLUDE sections

// The COORDINATE_SYSTEM of a body.
struct ZaMDCoordSystem {
    ZtPoint translation;                 // TRANSLATION x, y, z
    ZtPoint rotation;                    // ROTATION angles (radians) about X, Y and Z,
                                         // whatever the order
    int rotationOrder[3] = {3, 2, 1};    // axes in composition order: 1 X, 2 Y, 3 Z;
                                         // 0 where a read left a position unset

    // The translation of m, and the angles of its rotation part for the
    // order 3 2 1 (Z, then Y, then X), which becomes the rotation order.
    static ZaMDCoordSystem fromMatrix(const ZtCoordSystem& m);

    // The three angles become the array's first three elements.
    void setRotation(const ZtFloatArray& angles);
    // Reads the entries of a COORDINATE_SYSTEM block; false after a message
    // on the global error state.
    bool read(const ZtStr& text);
    bool read(std::istream& is);
    // "  COORDINATE_SYSTEM {" ... "  }"; false after "Error writing file.".
    bool write(std::ostream& os) const;
};

// One BODY section.
struct ZaMDBody {
    ZtStr name;                     // NAME; null in a new record
    ZtOptional<int> id;             // ID; empty when the section has none
    ZaMDCoordSystem coordSystem;    // COORDINATE_SYSTEM
    ZtStr parentName;               // PARENT_NAME: an earlier body, or "GLOBAL" for a root
    bool parentIsBody = false;      // set by the conversion from a body-level model: the
                                    // parent is a body, even where its name reads as the
                                    // root word (which the writer refuses)

    // The body's local transform: rotation from the angles in the rotation
    // order, translation, bottom row 0 0 0 1. (The record's field of the
    // same name holds the numbers; this builds the matrix.)
    void getCoordSystem(ZtCoordSystem& out) const;
    // Reads the entries of a BODY block: NAME and COORDINATE_SYSTEM are
    // required here, PARENT_NAME by the top level. False after a message.
    bool read(const ZtStr& text);
    bool read(std::istream& is);
    bool write(std::ostream& os) const;
};

// One SLIDER_GROUP section: the slider names of a group, kept in the order
// given, with an index that sorts them for binary search.
struct ZaMDSliderGroup {
    ZtStr name;                  // NAME; null when the section gave none
    ZtDArray<ZtStr> sliders;     // slider names, in the order given to setSliders
    ZtDArray<int> sortedIndex;   // positions of `sliders` in ascending strcmp order

    // sliders becomes a copy of names; sortedIndex is rebuilt. Duplicates
    // stay (the reader removes them before calling this).
    void setSliders(const ZtDArray<ZtStr>& names);
    // The position of the slider in `sliders`, or -1.
    int findSlider(const ZtStr& slider) const;
    // Reads a SLIDER_GROUP block; the SLIDERS names are stored sorted and
    // without duplicates. False after a message.
    bool read(const ZtStr& text);
    bool read(std::istream& is);
    std::ostream& write(std::ostream& os) const;
};
ZT_BITWISE_MOVABLE(ZaMDSliderGroup);   // strings and arrays only

// One INCLUDE section: another model file merged into this one.
struct ZaMDInclude {
    ZtStr fileName;               // FILE_NAME with $NAME references expanded
    int bodyIdOffset = 0;         // BODY_ID_OFFSET
    ZtStr bodyNameSuffix = "";    // BODY_NAME_SUFFIX; empty, not null, by default

    bool read(const ZtStr& text);
    bool read(std::istream& is);
    // The section indented by two blanks ("  INCLUDE {" ... "  }"). The
    // model-data writer writes its own, unindented form.
    void write(std::ostream& os) const;
};

// What a check made once the whole file was read refused (checkGeometry,
// checkEffectIndices, checkBlendSliders, checkBuildNames), for a message
// naming the line of it: the kind of section and the index of its record,
// and where in the text the record was read from lies the entry refused.
struct ZaMDRefusal {
    const char* section = nullptr;  // "GEOMETRY" or "VERTICES"; null while nothing is refused
    int record = -1;                // in geometries or vertices
    std::function<const char*(std::string_view text)> placeIn;
};

// Where the GEOMETRY and VERTICES sections one read of a text took its
// records from stand, kept for a check made later (readToBuild's, once the
// includes are merged): the records from firstGeometry and firstVertexSet
// on, in order; records added after the read have no place.
struct ZaMDSectionPlaces {
    int firstGeometry = 0;
    int firstVertexSet = 0;
    std::vector<ZtStreamPlace> geometries;
    std::vector<ZtStreamPlace> vertexSets;
};

// ---------------------------------------------------------------------------
// [SECTION] The model data

class ZaModelData {
public:
    bool bodiesExternal = false;      // "BODIES: EXTERNAL": geometry for bodies defined elsewhere
    bool materialsExternal = false;   // "MATERIALS: EXTERNAL": materials defined elsewhere
    ZtStr lengthUnits = "INCHES";     // LENGTH unit word as written (INCHES or METERS)
    float lengthScale = 1.0f;
    ZtStr angleUnits = "RADIANS";     // ANGLE unit word as written (RADIANS or DEGREES)
    float angleScale = 1.0f;
    bool combineVertexNormals = true; // COMBINE_VERTEX_NORMALS, passed on to the builders
    ZtDArray<ZaMDBody*> bodies;
    ZtDArray<ZaMDSliderGroup*> sliderGroups;
    ZtDArray<ZaMDMaterial*> materials;
    ZtDArray<ZaMDVertices*> vertices;
    ZtDArray<ZaMDGeometry*> geometries;
    ZtDArray<ZaMDInclude*> includes;

    // --- Construction, copy, destruction
    ZaModelData() = default;
    ZaModelData(const ZaModelData& other);
    // Deep copy; assigning an object to itself leaves it as it is.
    ZaModelData& operator=(const ZaModelData& other);
    ~ZaModelData();
    // Deletes every record and makes both unit names null (the writer then
    // writes the default words); flags and scales stay.
    void clear();

    bool isEmptyExceptIncludes() const;
    bool isEmpty() const;

    // --- Adding and removing records (each add stores a deep copy)
    ZaMDBody* addBody(const ZaMDBody& body);
    void addSliderGroup(const ZaMDSliderGroup& group);
    ZaMDMaterial* addMaterial(const ZaMDMaterial& material);
    // Appends the MATERIAL record made from a body-level material.
    ZaMDMaterial* addMaterial(const ZaMaterial& material);
    // Appends a MATERIAL record of the built-in default material.
    ZaMDMaterial* addDefaultMaterial();
    ZaMDVertices* addVertices(const ZaMDVertices& vertexSet);
    ZaMDGeometry* addGeometry(const ZaMDGeometry& geometry);
    void addInclude(const ZaMDInclude& include);
    // Replaces every SLIDER_GROUP record by copies of groups; their number.
    int setSliderGroups(const ZtArray<ZaMDSliderGroup>& groups);
    void removeVertices(const ZtStr& name);
    void removeGeometry(const ZtStr& bodyName);
    // Deletes every GEOMETRY and every VERTICES record.
    void clearGeometry();
    void clearIncludes();
    // Deletes the MATERIAL records no MATERIAL_GROUP names.
    void removeUnusedMaterials();
    void renameMaterial(const char* oldName, const char* newName);
    // Renames bodies throughout: BODY names and parents, GEOMETRY bodies,
    // the VERTICES names of sets and GEOMETRY records that have the form
    // "<body>_vertices", and FLEX bodies. Names not in the map stay.
    void renameBodies(const std::map<ZtStr, ZtStr>& names);
    // Appends other's vertex sets and geometry (ZaMDGeometryMerge.cpp):
    // each of other's GEOMETRY records joins the first record of its body
    // here (made when there is none), its primitives the group of their
    // material, and every index is shifted to stay valid. Records without
    // a vertex set are left out. Bodies, materials, slider groups and
    // includes are not touched; other may be this.
    void mergeGeometry(const ZaModelData& other);

    // --- Queries: linear, first match, names compared exactly
    ZaMDBody* bodyByName(const ZtStr& name) const;
    ZaMDBody* bodyById(int id) const;   // records without ID never match
    int maxBodyId() const;              // 0 when none is above 0
    void childBodies(ZtList<ZaMDBody*>& out, const ZtStr& parentName) const;
    ZaMDMaterial* materialByName(const ZtStr& name) const;
    ZaMDVertices* verticesByName(const ZtStr& name) const;   // unnamed sets skipped
    void geometriesOfBody(ZtList<ZaMDGeometry*>& out, const ZtStr& bodyName) const;
    // Appends the NAME of every texture of every material, duplicates kept.
    void textureFileNames(ZtArray<ZtStr>& names) const;

    // --- Walks over the bodies in array order, each item handed over with
    // its body.
    struct GeometryVisitor {
        virtual ~GeometryVisitor() = default;
        virtual void visit(ZaMDBody& body, ZaMDGeometry& geometry) = 0;
    };
    struct VerticesVisitor {
        virtual ~VerticesVisitor() = default;
        virtual void visit(ZaMDBody& body, ZaMDVertices& vertexSet) = 0;
    };
    struct MaterialGroupVisitor {
        virtual ~MaterialGroupVisitor() = default;
        virtual void visit(ZaMDBody& body, ZaMDMaterialGroup& group) = 0;
    };
    void forEachBodyGeometry(GeometryVisitor& visitor) const;
    void forEachBodyVertices(VerticesVisitor& visitor) const;
    void forEachBodyMaterialGroup(MaterialGroupVisitor& visitor) const;

    // --- Building a body-level model (ZaModelBuild.cpp). Each adds to the
    // model, reports on the global error state and returns whether it
    // added no error; a step ends at its first error, keeping what it
    // added before.
    // buildSkeleton, then the geometry with bones (also after an error in
    // the bodies).
    bool buildModel(ZaModel& model) const;
    // The combine flag, the slider groups, every material, the bodies.
    bool buildSkeleton(ZaModel& model) const;
    // One material per MATERIAL record, each with the model's next free id;
    // "bone_material" only when asked, names the model has skipped when
    // asked.
    bool addMaterialsTo(ZaModel& model, bool includeBoneMaterial, bool skipExisting) const;
    // Body 0 (when missing) and one body per BODY record: a record without
    // ID takes the id after the previous one (the first 1); its parent is
    // 0 for "GLOBAL", else the first body of the model with that name.
    bool addBodiesTo(ZaModel& model) const;
    // The bones (when asked), polygons, textured polygons, triangle strips
    // of both kinds and lines of every GEOMETRY record; FLEX weights toward
    // the body's parent become flex effects, others flex2 effects.
    bool addGeometryTo(ZaModel& model, bool withBones) const;
    // buildModel for data that is read only to be built: the primitives and
    // texture coordinates of each GEOMETRY record are released once its
    // elements are built, and a vertex set once no later record uses it, so
    // that the whole data and the whole model are never held together. The
    // records stay in their lists, emptied; messages and the model built
    // are those of buildModel.
    bool buildModelReleasing(ZaModel& model);
    // The name of the first MATERIAL record that is, as a material, equal
    // to the record (textures compared when asked); null when none.
    ZtStr findEqualMaterialName(const ZaMDMaterial& record, bool compareTextures) const;

    // --- The names a build looks up (ZaModelBuild.cpp). The body-level
    // build and the graphic model's look each name up through these, so
    // that both refuse the same records with the same messages.
    // The id a model being built gives the body of a name; -1 for none.
    using BodyIds = std::function<int(const ZtStr& name)>;
    // A GEOMETRY record whose body the model lacks: "GEOMETRY section
    // specifies a body, \"<name>\", that does not exist." and false.
    static bool refuseGeometryBody(const ZaMDGeometry& geometry);
    // A MATERIAL_GROUP whose material the model lacks: "MATERIAL_GROUP
    // specifies a material, \"<name>\", that does not exist." and false.
    static bool refuseGroupMaterial(const ZaMDMaterialGroup& group);
    // The bodies the FLEX records of the vertex set of a GEOMETRY record
    // flex toward, by id through bodyIds, in FLEX order into ids (a FLEX
    // toward the parent of the record's body makes flex effects, one toward
    // any other body flex2 effects). False after "A flexible vertex effect
    // on body \"<record's body>\" flexes to a non-existing body
    // \"<FLEX body>\"." for the first FLEX whose body the model lacks; its
    // index in *refused when given.
    static bool flexTargets(const ZaMDGeometry& geometry, const ZaMDVertices& set,
                            const BodyIds& bodyIds, std::vector<int>& ids, int* refused = nullptr);
    // Every name a build of this data into a model of its own looks up,
    // against its own bodies (with the reference body) and materials,
    // GEOMETRY record by record as the builds meet them: the record's body,
    // the FLEX bodies of its vertex set, the material of each MATERIAL_GROUP.
    // The reader checks most of these already; what it leaves is a FLEX
    // body (its file may include the body), a material of a file with
    // external materials and the geometry of one with external bodies.
    // False after the build's message, with what was refused in *refusal
    // when given.
    bool checkBuildNames(ZaMDRefusal* refusal = nullptr) const;

    // --- Opening model files and includes (ZaModelDataRead.cpp). Each
    // reports on the global error state and returns whether it added no
    // error; after a failure the model data is to be discarded.
    // Reads the sections after the header (or, when the key names a file
    // the installed cache holds unchanged, copies the cached data instead),
    // stores what was read under the key, then resolves the includes when
    // asked. directory resolves relative texture and include names.
    bool read(std::istream& is, const ZtStr& directory, bool withIncludes, const ZtStr& cacheKey);
    bool read(std::istream& is, const ZtStr& directory, bool withIncludes);
    // The header first: "File is not a valid Zelk Graphic Model File." after
    // its own message when it is refused.
    bool readWithHeader(std::istream& is, const ZtStr& directory, bool withIncludes,
                        const ZtStr& cacheKey);
    bool readWithHeader(std::istream& is, const ZtStr& directory, bool withIncludes);
    // read(is, directory, true, cacheKey, cached, chain) for data read to be
    // built into a model of its own (ZaModel::read, the graphic model's
    // load): once the includes are merged, checkBuildNames, while the text
    // is at hand, so that a name the build would refuse is refused with
    // the line of its entry as the reader's own checks are (addRefusedLine:
    // from a text in memory or a file read again; any other stream names
    // the line its section starts on, and data from the cache names none).
    // The form without cached asks the installed cache.
    bool readToBuild(std::istream& is, const ZtStr& directory, const ZtStr& cacheKey,
                     const ZaModelData* cached, const ZtIncludeChain* chain);
    bool readToBuild(std::istream& is, const ZtStr& directory, const ZtStr& cacheKey);
    // The header, then the file's data from what the model-file opener
    // (ZaModelFileOpen.h) handed over: the cached copy when there is one,
    // else the text, stored in the cache. chain: the file's link among the
    // files read through includes (null: the data starts a chain).
    bool readOpened(const ZaOpenedModelFile& file, bool withIncludes, const ZtIncludeChain* chain);
    // read(is, directory, withIncludes, cacheKey) when the cache was already
    // asked: cached is what it holds under the key (null: nothing), so that
    // one read asks it once.
    bool read(std::istream& is, const ZtStr& directory, bool withIncludes, const ZtStr& cacheKey,
              const ZaModelData* cached,
              const ZtIncludeChain*
                  chain);  // A regular file by path (plain, or found and decoded as .gz or .Z),
    // its directory resolving relative names; "Unable to read '%s'." after
    // a failure of its contents.
    bool readFile(const char* path, bool withIncludes);
    // Reads every INCLUDE's file (with its own includes) and, when all
    // could be read, deletes the INCLUDE records and merges each file's
    // data in INCLUDE order; then checks the geometry again.
    bool resolveIncludes();
    // Merges an included file's data: its materials by equality and name
    // (renamed where a name clashes), its bodies renamed with the suffix
    // and their ids shifted by the offset, then its BODY, GEOMETRY,
    // VERTICES and SLIDER_GROUP records appended. Duplicate ids and names
    // are errors that add no body (ZaModelMerge.cpp).
    bool mergeSubModel(const ZaModelData& sub, int bodyIdOffset, const char* bodyNameSuffix);

    // --- Converting a body-level model (ZaModelDataFromModel.cpp). Records
    // are appended to what the model data holds (callers start from new
    // model data); each reports on the global error state and returns
    // whether it added no error. Body names are written with every blank
    // replaced by an underscore.
    // The combine flag, the slider groups (replacing any held), the units,
    // the BODY records, every material, then, for each body in id order
    // that has a BODY record, its VERTICES record (when it has geometry) and
    // its GEOMETRY record (when it has geometry or bones). merge: corners at
    // equal positions share one coordinate (ZaBodyVertexTable).
    bool setFromModel(const ZaModel& model, bool merge);
    // The BODY record of one body (not its children), a MATERIAL record for
    // each material its elements use that has no record of that name yet,
    // its VERTICES record (when it has geometry) and its GEOMETRY record.
    // A body that does not exist is refused with an error.
    bool setFromBody(const ZaModel& model, int bodyId, bool merge);
    // NAME, ID, COORDINATE_SYSTEM (ZaMDCoordSystem::fromMatrix of the local
    // transform) and PARENT_NAME: "GLOBAL" for parent id 0, else the name of
    // the linked parent (an error when there is none).
    bool addBodyRecord(const ZaBody& body);
    // addBodyRecord for the body and its descendants, depth-first with
    // children in order.
    bool addBodyRecordTree(const ZaBody& body);
    // addBodyRecordTree for each body in id order whose id is not 0 and
    // whose parent id is 0.
    bool addBodyRecords(const ZaModel& model);
    // addMaterial for every material of the model, in list order.
    void addMaterialsOf(const ZaModel& model);
    // The body's VERTICES record: the table's positions as COORDINATES; the
    // flex effects as FLEX records toward the body's parent, flex2 effects
    // toward the body they name (one record per body, in id order; bodies
    // the model lacks are dropped); each blend effect as a BLEND record.
    bool addVerticesRecord(const ZaModel& model, const ZaBody& body,
                           const ZaBodyVertexTable& table);
    // The body's GEOMETRY record: one MATERIAL_GROUP per material id in the
    // order of ZaBodyMaterialIds, with the bones, polygons, textured
    // polygons, triangle strips of both kinds and lines of that material,
    // corners indexed through the table (without a table only bones are
    // written), texture coordinates each listed once. A textured element
    // without a pair per corner is written untextured; a triangle mesh of
    // fewer than three vertices is left out. A material id that names no
    // material is an error and its elements are left out. materials: the
    // model's materials by id, made once by a caller that converts many
    // bodies (made here when null).
    bool addGeometryRecord(const ZaModel& model, const ZaBody& body, const ZaBodyVertexTable* table,
                           const ZaMaterialsById* materials = nullptr);
    // Whether this model data, converted from the body-level model, reads
    // back with every body and effect where the model has it; otherwise an
    // error for each that would not ("Body \"GLOBAL\" cannot be written: its
    // child bodies would read back as root bodies.") and false:
    // - a carried body named as the reference body ("ReferenceSystemZero"),
    //   which a model built from the file finds first by that name;
    // - a body named as the root word (GLOBAL in any letter case) with
    //   children: their PARENT_NAME would read back as the root (the
    //   writer refuses these as well, with the same message);
    // - a FLEX record toward a body the data does not hold.
    // Every writer of a body-level model (ZaModel::writeV2, ZagModel::save
    // and write) makes this check before anything is written.
    bool checkReadsBackAs(const ZaModel& model) const;
    // Writes the whole file to path through a temporary file that replaces
    // it only when complete (a compression extension compresses it), then
    // stores the data in the installed model-data cache. "Unable to open
    // '%s'." or "Unable to write '%s'." after the reasons; the file that was
    // there stays as it was.
    bool writeFile(const char* path) const;

    // --- The version-2 file (ZaModelDataFile.cpp)
    // Reads the entries after the header into this model data, appending to
    // what it holds. directory resolves relative texture names (may be
    // null). Failures go to the global error state; the result is whether
    // this call added none. A failed read leaves the records read so far.
    // places (when given) keeps where the GEOMETRY and VERTICES sections
    // read stand, for naming the line of a later check's refusal
    // (addRefusedLine).
    bool readSections(std::istream& is, const ZtStr& directory,
                      ZaMDSectionPlaces* places = nullptr);
    // After the refusal of a check of records read from is (whose places
    // are kept), "At line <n>, in the <section> section.": the line of the
    // refused entry, found in the record's section read again
    // (ZtReadAgainAt: from a text in memory that is is still reading, or
    // from is's file, opened and decoded again up to the section, so that
    // a compressed file is never held whole), else the line the section
    // starts on. Nothing for a record read otherwise.
    static void addRefusedLine(const std::istream& is, const ZaMDSectionPlaces& places,
                               const ZaMDRefusal& refusal);
    // Writes the whole file, header included, after checkWritable; nothing
    // is written when that refuses. Failures go to the global error state;
    // the result is whether this call added none.
    bool write(std::ostream& os) const;
    // Whether the text write() gives would read back as this data: every
    // body, material and slider group named, in characters the reader takes
    // as one name (no blank, line break, brace or trailing backslash, ASCII
    // letters, digits and punctuation only), each name once; texture paths
    // without blanks at their ends, line breaks, braces, '$' or a trailing
    // backslash; every blend effect's slider group and slider defined;
    // every number finite (findNotFinite); no body whose parent is a body
    // (parentIsBody) with a PARENT_NAME that reads as the root word, since
    // it would read back as a root body ("Body \"GLOBAL\" cannot be
    // written: its child bodies would read back as root bodies.", once for
    // each such parent). Otherwise an error naming the body, material or
    // group and the reason, and false. A body named GLOBAL without children
    // passes, and so does data read from a file, where a PARENT_NAME GLOBAL
    // always names the root.
    bool checkWritable() const;
    // The first record that holds a number that is not finite (an infinity
    // or NaN, which no reader takes: such numbers come only from
    // computation), in the order bodies, materials, vertex sets, geometries:
    // its kind ("Body", "Material", "Vertex set", "Geometry of body") in
    // *what and its name in *name, and true. The units' scales come last
    // (*what "Units", a null name). False when every number is finite.
    bool findNotFinite(const char** what, ZtStr* name) const;
    bool readUnits(const ZtStr& text);
    bool writeUnits(std::ostream& os) const;
    bool writeVerticesAndGeometry(std::ostream& os) const;
    // The end-of-file checks: every GEOMETRY against its body and vertex
    // set, every effect's vertex index against its set, every BLEND slider
    // against its group. False after a message (on state, or the global
    // state for the last two), and what was refused in *refusal when given.
    bool checkGeometry(ZtErrorState& state, ZaMDRefusal* refusal = nullptr) const;
    bool checkEffectIndices(ZaMDRefusal* refusal = nullptr) const;
    bool checkBlendSliders(ZaMDRefusal* refusal = nullptr) const;

private:
    using IncludeChain = ZtIncludeChain;
    // The error of checkWritable for each parent body whose name reads as
    // the root word.
    void refuseRootNamedParents() const;
    bool readFile(const char* path, bool withIncludes, const IncludeChain* chain);
    // The cached copy when there is one, else the sections read from is
    // (places kept when given) and stored in the cache under the key; false
    // after a failed read.
    bool readOrCopy(std::istream& is, const ZtStr& directory, const ZtStr& cacheKey,
                    const ZaModelData* cached, ZaMDSectionPlaces* places);
    bool resolveIncludes(const ZtStr& directory, const IncludeChain* chain);
    void copyFrom(const ZaModelData& other);
};

// Reads and checks the two header lines ("Zelk Graphic Model File",
// "v2.00"; only version 2.0 is accepted here) and leaves the stream after
// the version number. version (when given) receives it. False after one
// header message on es.
bool ZaReadModelDataHeader(std::istream& is, float* version, ZtErrorState& es);
