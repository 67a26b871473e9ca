// A body's unlocked transforms in application order (the first is applied
// first, nearest the parent), with the queries and edits that the body map,
// the DOF file and the editor share. A bare list does not own its
// transforms; ZaUnlockedBodyMap, which does, deletes the ones that an edit
// drops for good.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "bodymap/ZaDofType.h"
#include "bodymap/ZaUnlockedTransform.h"

class ZaUnlockedTransformList : public ZtDArray<ZaUnlockedTransform*> {
public:
    ZaUnlockedTransformList() = default;
    // Clones of the other list's transforms.
    ZaUnlockedTransformList(const ZaUnlockedTransformList& other);
    // Unless it is the same list: emptied (through discard), then clones.
    ZaUnlockedTransformList& operator=(const ZaUnlockedTransformList& other);
    ~ZaUnlockedTransformList() override = default;

    // --- Queries ("active": a simple transform with an id other than 0, or
    // any combination)
    bool hasTX() const;
    bool hasTY() const;
    bool hasTZ() const;
    bool hasRX() const;
    bool hasRY() const;
    bool hasRZ() const;
    bool hasTranslation() const;
    bool hasRotation() const;
    // The first simple transform of the kind, active or not, or null.
    ZaUnlockedTransform* findTX() const;
    ZaUnlockedTransform* findTY() const;
    ZaUnlockedTransform* findTZ() const;
    ZaUnlockedTransform* findRX() const;
    ZaUnlockedTransform* findRY() const;
    ZaUnlockedTransform* findRZ() const;
    // The id of that simple transform; 0 when there is none.
    int sysVarIdTX() const;
    int sysVarIdTY() const;
    int sysVarIdTZ() const;
    int sysVarIdRX() const;
    int sysVarIdRY() const;
    int sysVarIdRZ() const;
    ZaUnlockedTransform* findByKindAndAxis(int kind, int axis) const;
    // The first transform of that degree of freedom, simple or combination.
    ZaUnlockedTransform* findByDofType(ZaDofType dof) const;
    // The code of the transform at the position; -1 past the end.
    int codeAt(int index) const;
    // out emptied, then the codes of positions 0 to 5.
    void transformCodes(ZtList<int>& out) const;
    // For every rotation in list order, its axis + 1 (1 X, 2 Y, 3 Z); out
    // must have room for them.
    void rotationAxisOrder(int* out) const;
    // The same into the array's existing elements (no more than it holds).
    void rotationAxisOrder(ZtArray<int>& out) const;
    // The same for the rotations among positions 0 to 5 only.
    void rotationAxisOrderOfFirstSix(ZtArray<int>& out) const;
    // out emptied; of the first three rotations in list order, the axis
    // number of each whose axis has an active rotation.
    void activeRotationAxes(ZtDArray<int>& out) const;
    bool usesSysVar(int id) const;
    void collectTransformsUsing(ZtList<ZaUnlockedTransform*>& out, int id) const;
    // The ids of every transform in list order, repeats kept.
    void sysVarIds(ZtDArray<int>& out) const;
    void translationSysVarIds(ZtDArray<int>& out) const;
    void rotationSysVarIds(ZtDArray<int>& out) const;

    // --- Edits
    void appendClones(const ZaUnlockedTransformList& other);
    void appendClone(const ZaUnlockedTransform& t);
    // An invalid code appends nothing.
    void appendSimple(int code, int sysVarId);
    void appendCombination(int code, const ZtArray<int>& sysVarIds,
                           const ZtArray<float>& coefficients, float constant);
    // Before position index when it lies in the list, else at the end.
    void insertSimple(int index, int code, int sysVarId);
    void insertCombination(int index, int code, const ZtArray<int>& sysVarIds,
                           const ZtArray<float>& coefficients, float constant);
    // Right after the first transform of that degree of freedom; nothing
    // when there is none (the list then does not take the transform).
    void insertAfterDofType(ZaDofType dof, ZaUnlockedTransform* t);
    // The element at index becomes a clone of t; the old one is discarded.
    void setTransform(int index, const ZaUnlockedTransform& t);
    // Old id k (1-based) becomes table[k-1]; ids outside the table stay.
    void renumberSysVars(const ZtArray<int>& table);
    // The driven transforms keep their order; each undriven kind follows,
    // in the chain TX TY TZ RZ RY RX, the first transform of the kind before
    // it (TX goes to the front). A transform left over is discarded.
    void normalize();
    // Appends an undriven simple transform for every kind that has none,
    // then normalizes.
    void fillMissingDofs();

protected:
    // Called for a transform that an edit takes out of the list for good;
    // a bare list leaves it to its owner.
    virtual void discard(ZaUnlockedTransform*) {}

private:
    void insertAt(int index, ZaUnlockedTransform* t);
    bool hasActive(bool rotation, int axis) const;
    ZaUnlockedTransform* findSimple(bool rotation, int axis) const;
    int simpleId(bool rotation, int axis) const;
    void appendIds(ZtDArray<int>& out, int which) const;
};
