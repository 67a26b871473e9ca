// The mapping document, the in-memory form of a DOF file: the body maps of
// one skeleton (owned, in file order, and indexed by body id), the number of
// sysvars the mapping uses, the blend-effect maps, the material texture
// index maps and the include records. It reads and writes the DOF text
// (ZaMappingFile.cpp, format described there), merges other documents
// (ZaMappingMerge.cpp) and loads the files its INCLUDE sections name.
// Holders of a document receive copies; no two documents share a body map.
//
// Invariants: a body map is in bodyMaps exactly when it is at its id in
// bodyMapIndex; body ids are unique, from 0 to ZaMaxBodyId; every body map
// read from a file holds each of the six transform kinds once.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"
#include "bodymap/ZaSysVarLocks.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <vector>

struct ZtPathIdentity;

// The largest body id and sysvar id a document takes, far above any real
// skeleton; a file naming a larger one is refused, so that nothing in a
// file can make an index or a frame grow beyond reason.
const int ZaMaxBodyId = 1000000;
const int ZaMaxSysVarId = 1000000;
// The smallest sysvar id a DOF file holds for a simple transform (0: driven
// by none) and for a term of a combination.
const int ZaMinSimpleSysVarId = 0;
const int ZaMinTermSysVarId = 1;

// The memory a document read from a DOF file takes, per byte of the file's
// text, at the most measured (body maps of six undriven transforms: 13.6;
// driven transforms 7.1, long combinations 2.9), with room.
inline constexpr double ZaMappingTextBuiltPerByte = 16.0;

// "Zelk Graphic Mapping File", the first line of a DOF file: base's
// ZtMappingFileId as a string.
extern const ZtStr ZaMappingFileId;

struct ZaBlendEffectSlider {
    ZtStr slider;      // the slider's name
    int sysVarId = 0;  // at least 1 when read from a file
};

// Which sysvar drives each slider of one slider group of a model.
struct ZaBlendEffectMap {
    ZtStr sliderGroup;                          // no blanks or tabs when read
    std::vector<ZaBlendEffectSlider> sliders;   // file order, names distinct
};

// Which sysvar selects the texture frame of a material.
struct ZaMaterialTextureIndexMap {
    int materialId = 0;  // at least 1
    int sysVarId = 0;    // at least 1
};

// Another DOF file to be merged in.
struct ZaMappingInclude {
    ZtStr fileName;           // $NAME references already expanded
    int bodyIdOffset = 0;
    int sysVarIdOffset = -1;  // negative: after the including document's sysvars
};

class ZaMapping {
public:
    static constexpr uint64_t kMagic = 0x971823a;

    uint64_t magic;
    ZtList<ZaUnlockedBodyMap*> bodyMaps;                   // file order, owned
    ZtDArray<ZaUnlockedBodyMap*> bodyMapIndex;             // by body id; null: none
    int numSysVars = 0;                                    // after a recount: highest id used
    std::vector<ZaBlendEffectMap> blendEffectMaps;         // file order
    ZtList<ZaMaterialTextureIndexMap> materialTextureIndexMaps;
    ZtList<ZaMappingInclude*> includes;                    // file order, owned

    // --- Construction, copying, clearing
    ZaMapping();
    ZaMapping(const ZaMapping& other);
    // Deep copies of the listed maps in list order; numSysVars is the number
    // of distinct sysvar ids they use (not the highest).
    explicit ZaMapping(const ZtList<ZaUnlockedBodyMap*>& maps);
    // clear, then deep copies of everything; numSysVars copied, no recount.
    ZaMapping& operator=(const ZaMapping& other);
    // The same without copies: clear, then everything of other, its body
    // maps and include records handed over as they are; other is left
    // empty (as after clear).
    void takeFrom(ZaMapping& other);
    ~ZaMapping();
    // Exchanges everything with other (the lock record of a lockable
    // document stays), allocating nothing: a document made aside takes the
    // place of one that others point into without a copy.
    void swap(ZaMapping& other);
    // Deletes every body map (the index keeps its size) and include record,
    // empties the other collections, numSysVars 0.
    void clear();
    void clearIncludes();

    // --- Body maps. An id that is negative, above ZaMaxBodyId or already
    // present is refused with an error in the global error state and a
    // false result; insertBodyMap then deletes the map it was given.
    bool insertBodyMap(ZaUnlockedBodyMap* map);   // takes ownership
    bool addBodyMapCopy(const ZaUnlockedBodyMap& map);
    // addBodyMapCopy, then recountSysVars.
    bool addBodyMap(const ZaUnlockedBodyMap& map);
    // The body map of a body id; null for none and for ids outside the index.
    ZaUnlockedBodyMap* bodyMap(int bodyId) const;
    int numBodyMaps() const { return bodyMaps.count(); }
    // Removes and deletes the body map of that id; no recount.
    void removeBodyMap(int bodyId);
    // The same for every id (ids without a body map and repeats passed
    // over) in one walk over the body maps, however many; the others keep
    // their order.
    void removeBodyMaps(const ZtArray<int>& bodyIds);
    // Removes and deletes every body map with neither an active translation
    // nor an active rotation; no recount.
    void removeInactiveBodyMaps();
    // Moves the body map of oldId to newId. Nothing happens when the ids are
    // equal or oldId has no body map; a newId that is taken, negative or
    // above ZaMaxBodyId is refused with an error and a false result.
    bool changeBodyId(int oldId, int newId);
    // Body ids in list order.
    void bodyIds(ZtDArray<int>& out) const;

    // --- Sysvars
    // numSysVars = the highest sysvar id of the transforms, attributes and
    // scale ids of the body maps and of the blend-effect sliders (0 for none).
    void recountSysVars();
    // The distinct ids used by the transforms, ascending.
    void usedSysVarIds(ZtDArray<int>& out) const;
    static int countDistinctSysVarIds(const ZtList<ZaUnlockedBodyMap*>& maps);
    // Id k of the transforms and of the sliders becomes table[k-1]; ids
    // outside the table stay. No recount.
    void remapSysVarIds(const ZtArray<int>& table);
    // Renumbers the ids in use to 1..n, the transforms' ids first and then
    // the ids only sliders use, each group in ascending order; returns the old
    // ids so that old id = result[new id - 1]. Recounts.
    ZtDArray<int> renumberSysVarIds();
    // Appends (without emptying out) every transform using the id, body maps
    // and transforms in list order.
    void transformsUsingSysVar(ZtList<ZaUnlockedTransform*>& out, int sysVarId) const;
    // Some other transform of the document uses one of t's sysvar ids.
    bool sharesSysVar(const ZaUnlockedTransform* t) const;
    // Body ids, in list order, of the body maps with a transform using the
    // id (nothing for 0).
    void bodyIdsUsingSysVar(ZtDArray<int>& out, int sysVarId) const;
    // Body ids, ascending and distinct, of the body maps with a transform
    // other than t using one of t's sysvar ids.
    void bodiesSharingSysVars(ZtDArray<int>& out, const ZaUnlockedTransform* t) const;

    // --- Blend-effect maps (group and slider names compared exactly)
    ZaBlendEffectMap* findBlendEffectMap(const ZtStr& sliderGroup);
    const ZaBlendEffectMap* findBlendEffectMap(const ZtStr& sliderGroup) const;
    // The sysvar of the first slider of that name in the first map of the
    // group that has one; 0 when there is none.
    int sliderSysVarId(const ZtStr& slider, const char* sliderGroup) const;
    void removeBlendEffectMaps(const ZtStr& sliderGroup);

    // --- Include records and comparison
    void addInclude(const ZtStr& fileName, int bodyIdOffset, int sysVarIdOffset);
    // Same body maps (in any order), same blend-effect maps, material maps
    // and include records (in order); numSysVars is not compared.
    bool operator==(const ZaMapping& other) const;
    bool operator!=(const ZaMapping& other) const { return !(*this == other); }

    // --- The DOF text (ZaMappingFile.cpp). Failures go to the global error
    // state; a read stops at the first one, and a document after a failed
    // read is not to be used. A file that gives no text to judge (a read
    // the system refuses, damaged compressed data, an empty file) is
    // reported alone, without the reader's context (ZtNoTextToJudge).
    void read(std::istream& is, bool loadIncludes);
    // Through the compressed-file streams; true when no error was added. A
    // file that could not be opened leaves the document as it was; any
    // other failure leaves it empty. The memory the document takes,
    // ZaMappingTextBuiltPerByte bytes a byte of the file's text at most,
    // must fit the memory available: a plain file is checked by its size
    // before it is read, a compressed one as its text is decoded; memory
    // that runs out on the way refuses the file too (ZtReadRefusingMemory).
    bool read(const ZtStr& path, bool loadIncludes);
    // False when a body map could not be written (an error is then in the
    // global state); the stream's own state is the caller's to check.
    bool write(std::ostream& os) const;
    bool writeBodyMap(std::ostream& os, const ZaUnlockedBodyMap& map) const;
    // The same text for a document whose body maps are held elsewhere (the
    // editor's tree), by a writer without the memory to copy them all: the
    // header declares numSysVars and count body maps; next fills each body
    // map in turn (false after the last), which is checked and written at
    // once; then this document's sections (its own body maps are left
    // out). False, with an error in the global state, for a body map or a
    // section that would not read back and when next gave another count:
    // the text is then not whole.
    bool writeWithBodyMaps(std::ostream& os, int numSysVars, int count,
                           const std::function<bool(ZaExtBodyMap& map)>& next) const;
    // Replaces the file so that a failure never loses the old one; a name
    // ending in .gz or .Z is written compressed. With asked, what path named
    // when the user was asked about it, only that file is written (a path
    // that names another by then is refused). The caller judges success by
    // the global error state.
    void write(const char* path, const ZtPathIdentity* asked = nullptr) const;

    // --- Merging (ZaMappingMerge.cpp) and included files (ZaMappingFile.cpp)
    // Adds copies of the other's body maps, body ids moved by bodyIdOffset
    // and sysvar ids by sysVarIdOffset (negative: after this document's).
    void merge(const ZaMapping& other, int bodyIdOffset, int sysVarIdOffset);
    // this = a without its include records, then merge(b, offsets).
    void assignMerged(const ZaMapping& a, const ZaMapping& b, int bodyIdOffset,
                      int sysVarIdOffset);
    // Reads and merges every included file (with its own includes), then
    // drops the include records; on failure the records stay.
    void loadIncludes();

private:
    struct IncludeChain;

    void readStream(std::istream& is, bool loadIncludes, const IncludeChain* chain);
    bool readPath(const ZtStr& path, bool loadIncludes, const IncludeChain* chain);
    // The steps of readPath from the opening of the file on; opened: the
    // file could be opened; noText: it gave no text to judge.
    void readOpenedPath(const ZtStr& path, bool loadIncludes, const IncludeChain* chain,
                        bool* opened, bool* noText);
    void loadIncludes(const IncludeChain* chain);
    void copyFrom(const ZaMapping& other);
    void unlinkAndDelete(ZaUnlockedBodyMap* map);
};

// A mapping document with the lock record that the 3-D view's writable
// body-map handles point at. Assigning a plain document keeps the locks.
class ZaLockableMapping : public ZaMapping {
public:
    ZaSysVarLocks sysVarLocks;  // enabled, no locked ids, at construction

    ZaLockableMapping();
    ZaLockableMapping(const ZaLockableMapping&) = default;
    ZaLockableMapping& operator=(const ZaLockableMapping&) = default;
    ZaLockableMapping& operator=(const ZaMapping& other);

    // As ZaMapping's, but nothing for a locked id.
    void bodyIdsUsingSysVar(ZtDArray<int>& out, int sysVarId) const;
    // The codes (1 TX .. 6 RZ) of the body map's transforms, in list order,
    // that have sysvar ids and all of them locked; empty while the locks
    // are disabled or the body has no body map.
    ZtDArray<int> lockedTransformCodes(int bodyId) const;
    // The locked sysvar ids of the body map's transforms, in order, repeats
    // kept.
    ZtDArray<int> lockedSysVarIds(int bodyId) const;
};

std::ostream& operator<<(std::ostream& os, const ZaMapping& mapping);

// The id checks shared by the reader and the editing operations: false,
// with a message in the global error state, for a body id outside 0 to
// ZaMaxBodyId.
bool ZaCheckBodyId(int bodyId);

// --- Header checks of a DOF file (id line, then "v" and a version 1.x)
// On a stream, leaving it after the version.
bool ZaCheckMappingHeader(std::istream& is);
// Through C stdio (the first line read into 31 bytes).
bool ZaCheckMappingHeader(FILE* f);
// Opens the path, checks it through C stdio, closes it.
bool ZaCheckMappingFileHeader(const char* path);
FILE* ZaOpenForReading(const ZtStr& path);
