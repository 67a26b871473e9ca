// One degree of freedom of a body together with what drives it: a simple
// transform follows one sysvar (id 0: not driven), a combination transform a
// ZaSysVarComb. Each applies itself to a coordinate system in the local
// frame (M = M x T or M = M x R), so a body map's list applied in order onto
// the identity gives the body's local matrix. Lengths are in inches and
// angles in radians.
//
// A sysvar id that does not lie within the frame (below 1 or above its value
// count) is never read or written: a simple transform driven by one reads
// the value 0 and ignores a set.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"
#include "bodymap/ZaDofType.h"
#include "bodymap/ZaSysVarComb.h"

#include <iosfwd>

class ZaFrame;
class ZtCoordSystem;

// The four classes below are final: code may take the kind for the class
// (the posing loop dispatches on it).
class ZaUnlockedTransform {
public:
    ZaTransformKind kind;  // fixed by the class
    ZtAxis axis;

    ZaUnlockedTransform(int kind, int axis);
    virtual ~ZaUnlockedTransform() = default;

    // M = M x (this transform at its value for the frame); an undriven simple
    // transform and an axis outside 0-2 leave M alone.
    virtual void apply(const ZaFrame& frame, ZtCoordSystem& M) const = 0;
    virtual float value(const ZaFrame& frame) const = 0;
    virtual void setValue(ZaFrame& frame, float v) const = 0;
    virtual std::ostream& print(std::ostream& os) const = 0;
    // The base compares kind and axis; the classes add their driver.
    virtual bool operator==(const ZaUnlockedTransform& other) const;
    bool operator!=(const ZaUnlockedTransform& other) const { return !(*this == other); }

    bool isTranslation() const { return kind == ZaKindTranslation || kind == ZaKindCombTranslation; }
    bool isRotation() const { return kind == ZaKindRotation || kind == ZaKindCombRotation; }
    bool isCombination() const { return kind == ZaKindCombTranslation || kind == ZaKindCombRotation; }
    // A simple transform with a sysvar id other than 0, or any combination.
    bool isActive() const;

    // 1-3 for translations, 4-6 for rotations (an axis outside 0-2 counts as X).
    int code() const;
    ZaDofType dofType() const;
    ZtStr kindName(bool abbreviated) const { return ZaTransformKindName(kind, abbreviated); }
    // "X", "Y", "Z", with "Axis" appended unless shortForm.
    ZtStr axisName(bool shortForm) const;
    // The sysvar id of a simple transform (0 for a combination).
    int simpleSysVarId() const;
    // Simple kinds take the id; combinations stay as they are.
    void setSysVarId(int id);
    // The combination of a combination transform; asking a simple transform
    // for one is a programming error and aborts.
    ZaSysVarComb& combination();
    const ZaSysVarComb& combination() const;
    // A new transform of the same class with copies of all its fields.
    ZaUnlockedTransform* clone() const;
    // False for an undriven simple transform; otherwise whether the id is
    // among ZaTransformSysVarIds.
    bool usesSysVar(int id) const;
    // Calls f with every sysvar id the transform reads: a simple
    // transform's id when it is above 0, every term id of a combination.
    template <class F>
    void forEachSysVarId(F f) const {
        if (!isCombination()) {
            if (simpleSysVarId() > 0)
                f(simpleSysVarId());
            return;
        }
        const ZaSysVarComb& comb = combination();
        for (int j = 0; j < comb.numTerms(); ++j)
            f(comb.sysVarIds.items[j]);
    }

protected:
    // M = M x T(axis, v) for translations, M x R(axis, v) for rotations.
    void applyValue(float v, ZtCoordSystem& M) const;
    // Equal kind and axis, then equal combinations (only looked at when the
    // kinds match).
    bool sameCombination(const ZaUnlockedTransform& other) const;

    ZaUnlockedTransform(const ZaUnlockedTransform&) = default;
    ZaUnlockedTransform& operator=(const ZaUnlockedTransform&) = default;
};

class ZaTranslation final : public ZaUnlockedTransform {
public:
    int sysVarId;  // 0 = not driven

    ZaTranslation(int axis, int sysVarId);
    explicit ZaTranslation(int axis) : ZaTranslation(axis, 0) {}
    ZaTranslation(const ZaTranslation& other) = default;

    void apply(const ZaFrame& frame, ZtCoordSystem& M) const override;
    float value(const ZaFrame& frame) const override;
    void setValue(ZaFrame& frame, float v) const override;
    std::ostream& print(std::ostream& os) const override;
    bool operator==(const ZaUnlockedTransform& other) const override;
};

class ZaRotation final : public ZaUnlockedTransform {
public:
    int sysVarId;  // 0 = not driven; the value is an angle in radians

    ZaRotation(int axis, int sysVarId);
    ZaRotation(const ZaRotation& other) = default;

    void apply(const ZaFrame& frame, ZtCoordSystem& M) const override;
    float value(const ZaFrame& frame) const override;
    void setValue(ZaFrame& frame, float v) const override;
    std::ostream& print(std::ostream& os) const override;
    bool operator==(const ZaUnlockedTransform& other) const override;
};

class ZaCombTranslation final : public ZaUnlockedTransform, public ZaSysVarComb {
public:
    ZaCombTranslation(int axis, const ZtArray<float>& coefficients, const ZtArray<int>& sysVarIds,
                      float constant);
    ZaCombTranslation(const ZaCombTranslation& other) = default;

    void apply(const ZaFrame& frame, ZtCoordSystem& M) const override;
    float value(const ZaFrame& frame) const override;
    void setValue(ZaFrame& frame, float v) const override;
    std::ostream& print(std::ostream& os) const override;
    bool operator==(const ZaUnlockedTransform& other) const override;
};

class ZaCombRotation final : public ZaUnlockedTransform, public ZaSysVarComb {
public:
    ZaCombRotation(int axis, const ZtArray<float>& coefficients, const ZtArray<int>& sysVarIds,
                   float constant);
    ZaCombRotation(const ZaCombRotation& other) = default;

    void apply(const ZaFrame& frame, ZtCoordSystem& M) const override;
    float value(const ZaFrame& frame) const override;
    void setValue(ZaFrame& frame, float v) const override;
    std::ostream& print(std::ostream& os) const override;
    bool operator==(const ZaUnlockedTransform& other) const override;
};

// --- Factories from DOF file codes (null for a code outside 1-6)
ZaUnlockedTransform* ZaMakeTransform(int code, int sysVarId);
ZaUnlockedTransform* ZaMakeCombTransform(int code, const ZtArray<int>& sysVarIds,
                                         const ZtArray<float>& coefficients, float constant);

// The ids a transform reads: {id} for a simple transform with an id above 0,
// nothing for one with 0 or below, every term id of a combination in order.
ZtDArray<int> ZaTransformSysVarIds(const ZaUnlockedTransform& t);
