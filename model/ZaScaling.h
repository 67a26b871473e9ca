// Body scalings: how each body of a skeleton is stretched. A body scaling
// scales one body along three axes (the rows of a rotation matrix) and
// carries the body it is weighted against, child bodies and an
// origin-to-origin correction; a scaling set (ZaScaling) holds them by body
// id and is stored in the scaling file ("Zelk Graphic Scaling File", format
// in ZaScalingFile.cpp), which may include other scaling files with their
// body ids shifted.
//
// These are plain values: nothing here draws or poses a body.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtList.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"

#include <iosfwd>

// ---------------------------------------------------------------------------
// [SECTION] The scaling of one body

class ZaBodyScaling {
public:
    int bodyId = 0;               // the scaled body
    int weightedBodyId = 0;       // the other body the scaling refers to
    ZtDArray<int> childBodyIds;   // bodies listed as children of the scaled body
    ZtMatrix3 rotation;           // rows: the three scaling axes (unit length once read)
    ZtPoint scalingVector;        // factor along the first, second and third axis
    ZtPoint correction;           // origin-to-origin correction vector

    ZaBodyScaling() = default;
    ZaBodyScaling(int body, int weightedBody) : bodyId(body), weightedBodyId(weightedBody) {}

    void setRotation(const ZtMatrix3& r) { rotation = r; }
    // Every field equal; floats compared exactly (a NaN is never equal).
    bool operator==(const ZaBodyScaling& other) const;
    bool operator!=(const ZaBodyScaling& other) const { return !(*this == other); }

    // out = R x S x inverse(R): R the identity with the rotation as its
    // rotation part, S the diagonal (scaling vector, 1). This scales by
    // scalingVector[j] along row j of the rotation.
    void scalingMatrix(ZtCoordSystem& out) const;
    // Splits a 3x3 matrix (nine floats, row by row) by singular value
    // decomposition M = U x diag(s) x transpose(V): the rows of the rotation
    // become the columns of V, the scaling vector the singular values
    // (largest first). A matrix holding a NaN or an infinity gives NaNs.
    void setFromMatrix(const float m[9]);
};

// The fields over several lines, from ">--- body scaling for body id = "
// to "<---" (no line break after it).
std::ostream& operator<<(std::ostream& os, const ZaBodyScaling& scaling);

// ---------------------------------------------------------------------------
// [SECTION] The scaling set and its file

// An INCLUDE section of a scaling file.
struct ZaScalingInclude {
    ZtStr fileName;        // with $NAME references expanded
    int bodyIdOffset = 0;  // added to the included body ids; negative: after ours

    bool operator==(const ZaScalingInclude& other) const {
        return fileName == other.fileName && bodyIdOffset == other.bodyIdOffset;
    }
};

class ZaScaling {
public:
    ZtDArray<ZaBodyScaling*> scalings;   // slot i: the scaling of body i, or null; owned
    int numScalings = 0;                 // set by the reader and by combine, not by add
    ZtList<ZaScalingInclude> includes;   // file order

    ZaScaling() = default;
    ZaScaling(const ZaScaling& other) { *this = other; }
    // Copies every scaling into the same slot and the include records.
    ZaScaling& operator=(const ZaScaling& other);
    ~ZaScaling() { clear(); }

    // --- Scalings by body id
    bool hasScaling(int bodyId) const;
    // Null when the body has none (or the id lies outside the slots).
    ZaBodyScaling* scaling(int bodyId) const;
    // Stores a copy at its body id, growing the slots. A taken slot gives
    // "There is already a body scaling for body %d." and keeps the old one;
    // an id outside 0 .. ZaMaxBodyId is refused with an error. False after
    // an error. The number of scalings does not change.
    bool add(const ZaBodyScaling& scaling);
    // Deletes the body's scaling (nothing when it has none).
    void remove(int bodyId);
    // Moves the scaling of body `from` to body `to` and gives it that id.
    // `from` must hold a scaling and `to` none (a broken promise stops the
    // program); a `to` outside 0 .. ZaMaxBodyId is refused with an error.
    bool changeBodyId(int from, int to);
    // The largest body id from 1 up that has a scaling; 0 when none has.
    int maxBodyId() const;
    // Deletes every scaling and include record; numScalings stays.
    void clear();
    // The same count, slots, scalings and include records.
    bool operator==(const ZaScaling& other) const;
    bool operator!=(const ZaScaling& other) const { return !(*this == other); }
    // This set becomes a copy of a with b's scalings added, each at body id
    // offset + its id (a negative offset: a's maxBodyId). A slot taken
    // twice gives "Combining would result in two scalings for body %d" and
    // stops, numScalings then being a's. a or b may be this set.
    bool combine(const ZaScaling& a, const ZaScaling& b, int offset);

    void addInclude(const char* fileName, int bodyIdOffset);
    void clearIncludes() { includes.clear(); }

    // --- The scaling file (ZaScalingFile.cpp). Failures go to the global
    // error state; each result tells whether this call added an error. A
    // failed read leaves the set as far as it was filled.
    bool read(std::istream& is, bool withIncludes);
    bool readFile(const char* path, bool withIncludes);
    // Reads every included file (with its own includes), combines them into
    // this set and deletes the include records. On an error the set is as
    // it was.
    bool resolveIncludes();
    // The whole file. Refused, with an error and before anything is
    // written, when a number is not finite or an include would not read
    // back; a failing stream gives "Unable to write file.".
    bool write(std::ostream& os) const;
    // Writes the file so that a failure leaves the old one as it was.
    bool save(const char* path) const;

private:
    struct IncludeChain;
    bool readStream(std::istream& is, bool withIncludes, const IncludeChain* chain);
    bool readPath(const ZtStr& path, bool withIncludes, const IncludeChain* chain);
    bool resolveIncludes(const IncludeChain* chain);
    // Grows the slots to at least n, the new ones null.
    void growSlots(int n);
};

// Reads the two header lines: the id, "v" and the version, which must be
// 1.0 (the rest of the version line is skipped). version (when given)
// receives it. False after one message.
bool ZaReadScalingHeader(std::istream& is, float* version);
// The same on the file at path ("Unable to open file \"%s\"." when it
// cannot be opened or is no regular file).
bool ZaReadScalingHeaderFile(const char* path, float* version);
