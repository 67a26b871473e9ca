// How the degrees of freedom of one body are driven: the body's transforms
// in application order (owned), its body id, three scale sysvar ids and a
// list of named attributes; it compares itself, prints, and reads and
// writes its record of the DOF file.
//
// Body-map record (whitespace-separated tokens; the writer puts one item a
// line). Body 12 with the list TX TY TZ RZ RY RX, TX driven by sysvar 7, RX
// by 0.5 + 1 x sysvar 4 - 0.25 x sysvar 9, RZ by sysvar 11:
//     12                      body id
//     1 2 3 6 5 4             codes in list order (1 TX 2 TY 3 TZ 4 RX 5 RY 6 RZ)
//     7                       then one line per code in the order 1 to 6:
//     0                         a simple transform: its sysvar id (0 = not driven)
//     0                         a combination of n terms: -(n+1), the constant,
//     -3 0.5 4 1 9 -0.25        then id and coefficient per term, each
//     0                         followed by a blank
//     11
// Floats are written with the stream's default six significant digits.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "base/ZtQuaternion.h"
#include "bodymap/ZaBodyMapAttribute.h"
#include "bodymap/ZaUnlockedTransformList.h"

#include <iosfwd>

class ZaFrame;

class ZaUnlockedBodyMap : public ZaUnlockedTransformList {
public:
    int bodyId = -1;
    int scaleSysVarIds[3] = {0, 0, 0};   // X, Y, Z; 0 = none; no file record holds them
    ZtDArray<ZaBodyMapAttribute> attributes;

    ZaUnlockedBodyMap() = default;
    // Simple transforms for the six codes in list order, ids given in code
    // order (sysVarIds[c - 1] drives code c).
    ZaUnlockedBodyMap(int bodyId, const ZtList<int>& codes, const ZtList<int>& sysVarIds);
    // Deep: transforms cloned, body id, scale ids and attributes copied.
    ZaUnlockedBodyMap(const ZaUnlockedBodyMap& other);
    // Transforms replaced by clones, body id and attributes copied; the
    // scale ids keep their values.
    ZaUnlockedBodyMap& operator=(const ZaUnlockedBodyMap& other);
    ~ZaUnlockedBodyMap() override;

    void setSimpleTransforms(const ZtList<int>& codes, const ZtList<int>& sysVarIds);
    // Deletes every transform and resets the scale ids; the body id and the
    // attributes stay.
    void clear();

    // --- The DOF record
    // A new body map read from the stream, or null (messages in the global
    // error state).
    static ZaUnlockedBodyMap* create(std::istream& is);
    // Reads one record; on success the transforms read replace the ones held
    // and are normalised. Failures add one message to the global error state
    // and leave the transforms as they were.
    bool read(std::istream& is);
    // Writes the record. A body map that does not hold each of the six kinds
    // exactly once cannot be read back: it is refused with an error in the
    // global state and nothing is written.
    bool write(std::ostream& os) const;

    // --- Comparison and printing
    // Equal body ids and sameTransformsAndAttributes.
    bool operator==(const ZaUnlockedBodyMap& other) const;
    bool operator!=(const ZaUnlockedBodyMap& other) const { return !(*this == other); }
    // Transforms equal position by position, then attributes; neither the
    // body id nor the scale ids are compared.
    bool sameTransformsAndAttributes(const ZaUnlockedBodyMap& other) const;
    std::ostream& print(std::ostream& os) const;

    // The first transform on the code's axis of the code's class (simple or
    // combination); null for a code outside 1-6.
    ZaUnlockedTransform* findByCode(int code) const;
    // The unit quaternion of the rotation of the body map's local matrix for
    // the frame.
    void localRotationQuaternion(ZtQuaternion& out, const ZaFrame& frame) const;

    // The first attribute with that name in any case; *index its position
    // or -1 (index may be null).
    ZaBodyMapAttribute* findAttribute(const ZtStr& name, int* index);
    bool hasTypedAttribute() const;
    // Calls f with every id a sysvar count weighs (ZaMapping::recountSysVars):
    // the transforms' ids (ZaUnlockedTransform::forEachSysVarId), then the
    // attributes' and the three scale ids, whatever their values.
    template <class F>
    void forEachCountedSysVarId(F f) const {
        for (int i = 0; i < count; ++i)
            items[i]->forEachSysVarId(f);
        for (int i = 0; i < attributes.count; ++i)
            f(attributes.items[i].sysVarId);
        for (int axis = 0; axis < 3; ++axis)
            f(scaleSysVarIds[axis]);
    }

protected:
    void discard(ZaUnlockedTransform* t) override { delete t; }

private:
    void deleteTransforms();
};

std::ostream& operator<<(std::ostream& os, const ZaUnlockedBodyMap& map);

// A working body map of the editor's export and of the include merge.
class ZaExtBodyMap : public ZaUnlockedBodyMap {
public:
    using ZaUnlockedBodyMap::ZaUnlockedBodyMap;
    ZaExtBodyMap() = default;
    ZaExtBodyMap(const ZaExtBodyMap&) = default;
    ZaExtBodyMap& operator=(const ZaExtBodyMap&) = default;
    ~ZaExtBodyMap() override = default;
};
