/*
 * Implements the four kinds of transform that turn a frame's sysvar values into movement of a
 * coordinate system. Each apply obtains its number from value and hands it to the shared
 * applyValue, which picks the axis and chooses between moving and turning. The base class reaches
 * the fields of the derived classes by switching on kind and casting, which holds because each
 * constructor passes its own fixed kind. The factories at the end build transforms from the
 * numeric codes of the DOF file, and code() gives such a code back.
 */
#include "bodymap/ZaUnlockedTransform.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtFatal.h"
#include "bodymap/ZaFrame.h"

#include <ostream>

namespace {

// The value of a simple transform's sysvar; 0 for an id outside the frame.
float simpleValue(int id, const ZaFrame& frame) { return frame.hasSysVar(id) ? frame.value(id) : 0.0f; }

// An id outside the frame drops the value silently, so a set followed by a read gives 0 rather
// than v.
void setSimpleValue(int id, ZaFrame& frame, float v) {
    if (frame.hasSysVar(id))
        frame.setValue(id, v);
}

// The axis index used for codes: Y 1, Z 2, anything else X.
int codeAxisIndex(ZtAxis axis) { return axis == ZtYAxis ? 1 : axis == ZtZAxis ? 2 : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The base

ZaUnlockedTransform::ZaUnlockedTransform(int k, int a)
    : kind(static_cast<ZaTransformKind>(k)), axis(static_cast<ZtAxis>(a)) {}

bool ZaUnlockedTransform::operator==(const ZaUnlockedTransform& other) const {
    return kind == other.kind && axis == other.axis;
}

// The turn or move is made along the local axes as they stand after the transforms already
// applied, so the order of calls matters. v is a length for translations and an angle in radians
// for rotations.
void ZaUnlockedTransform::applyValue(float v, ZtCoordSystem& M) const {
    const bool rotation = isRotation();
    switch (axis) {
    case ZtXAxis: rotation ? M.rotateLocalX(v) : M.translateLocalX(v); break;
    case ZtYAxis: rotation ? M.rotateLocalY(v) : M.translateLocalY(v); break;
    case ZtZAxis: rotation ? M.rotateLocalZ(v) : M.translateLocalZ(v); break;
    default: break;
    }
}

// The qualified call runs the base comparison itself; a plain == would dispatch to the derived
// operator, which calls this method again without end. It also comes first because combination()
// aborts on a simple transform.
bool ZaUnlockedTransform::sameCombination(const ZaUnlockedTransform& other) const {
    return ZaUnlockedTransform::operator==(other) && combination() == other.combination();
}

// A combination counts as active even without terms, as its constant alone can move the body.
bool ZaUnlockedTransform::isActive() const { return isCombination() || simpleSysVarId() != 0; }

// A Y rotation gives 4 + 1 = 5, a Z translation 1 + 2 = 3. The result stays within 1 to 6 for any
// axis, and ZaUnlockedBodyMap::write indexes its arrays with it.
int ZaUnlockedTransform::code() const {
    return (isRotation() ? 4 : 1) + codeAxisIndex(axis);
}

// The axis is checked before it serves as an index into the tables; one outside them gives
// ZaDofTX, for rotations as well.
ZaDofType ZaUnlockedTransform::dofType() const {
    if (axis < ZtXAxis || axis > ZtZAxis)
        return ZaDofTX;
    static const ZaDofType translations[3] = {ZaDofTX, ZaDofTY, ZaDofTZ};
    static const ZaDofType rotations[3] = {ZaDofRX, ZaDofRY, ZaDofRZ};
    return isRotation() ? rotations[axis] : translations[axis];
}

// Any axis other than X or Y is named Z here, whereas code() counts an unknown axis as X.
ZtStr ZaUnlockedTransform::axisName(bool shortForm) const {
    ZtStr name(axis == ZtXAxis ? "X" : axis == ZtYAxis ? "Y" : "Z");
    if (!shortForm)
        name += "Axis";
    return name;
}

// The id is a field of the two simple classes, not of the base, hence the cast by kind. A new
// simple kind would need a case here, in setSysVarId and in clone.
int ZaUnlockedTransform::simpleSysVarId() const {
    switch (kind) {
    case ZaKindTranslation: return static_cast<const ZaTranslation*>(this)->sysVarId;
    case ZaKindRotation: return static_cast<const ZaRotation*>(this)->sysVarId;
    default: return 0;
    }
}

void ZaUnlockedTransform::setSysVarId(int id) {
    switch (kind) {
    case ZaKindTranslation: static_cast<ZaTranslation*>(this)->sysVarId = id; break;
    case ZaKindRotation: static_cast<ZaRotation*>(this)->sysVarId = id; break;
    default: break;
    }
}

// The cast goes through the concrete class because ZaSysVarComb is a second base, unrelated to
// ZaUnlockedTransform; the conversion on return then finds the right part of the object.
const ZaSysVarComb& ZaUnlockedTransform::combination() const {
    switch (kind) {
    case ZaKindCombTranslation: return *static_cast<const ZaCombTranslation*>(this);
    case ZaKindCombRotation: return *static_cast<const ZaCombRotation*>(this);
    default:
        ZtFatal("ZaUnlockedTransform::combination: kind %d has no combination\n",
                static_cast<int>(kind));
    }
}

// Casting const away is allowed here because the call came through a non-const object.
ZaSysVarComb& ZaUnlockedTransform::combination() {
    return const_cast<ZaSysVarComb&>(static_cast<const ZaUnlockedTransform*>(this)->combination());
}

// The caller owns the copy. Each case names the concrete class, so the driver is copied along with
// kind and axis; a kind outside the four gives null.
ZaUnlockedTransform* ZaUnlockedTransform::clone() const {
    switch (kind) {
    case ZaKindTranslation: return new ZaTranslation(*static_cast<const ZaTranslation*>(this));
    case ZaKindCombTranslation:
        return new ZaCombTranslation(*static_cast<const ZaCombTranslation*>(this));
    case ZaKindRotation: return new ZaRotation(*static_cast<const ZaRotation*>(this));
    case ZaKindCombRotation: return new ZaCombRotation(*static_cast<const ZaCombRotation*>(this));
    default: return nullptr;
    }
}

bool ZaUnlockedTransform::usesSysVar(int id) const {
    // Only a shortcut: for id 0 ZaTransformSysVarIds would return an empty list and the answer
    // would be the same.
    if (!isCombination() && simpleSysVarId() == 0)
        return false;
    ZtDArray<int> ids = ZaTransformSysVarIds(*this);
    for (int i = 0; i < ids.count; ++i)
        if (ids.items[i] == id)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Simple transforms

ZaTranslation::ZaTranslation(int a, int id) : ZaUnlockedTransform(ZaKindTranslation, a), sysVarId(id) {}

// Id 0 skips the work altogether. Any other id that the frame lacks still gets here, but its value
// is 0 and the translation moves nothing.
void ZaTranslation::apply(const ZaFrame& frame, ZtCoordSystem& M) const {
    if (sysVarId != 0)
        applyValue(value(frame), M);
}

float ZaTranslation::value(const ZaFrame& frame) const { return simpleValue(sysVarId, frame); }

void ZaTranslation::setValue(ZaFrame& frame, float v) const { setSimpleValue(sysVarId, frame, v); }

std::ostream& ZaTranslation::print(std::ostream& os) const {
    return os << "Translation  " << axis << "  " << sysVarId;
}

// The cast is valid only because the base comparison comes first: equal kinds mean the same final
// class, and && stops before the cast when they differ.
bool ZaTranslation::operator==(const ZaUnlockedTransform& other) const {
    return ZaUnlockedTransform::operator==(other) &&
           sysVarId == static_cast<const ZaTranslation&>(other).sysVarId;
}

ZaRotation::ZaRotation(int a, int id) : ZaUnlockedTransform(ZaKindRotation, a), sysVarId(id) {}

void ZaRotation::apply(const ZaFrame& frame, ZtCoordSystem& M) const {
    if (sysVarId != 0)
        applyValue(value(frame), M);
}

float ZaRotation::value(const ZaFrame& frame) const { return simpleValue(sysVarId, frame); }

void ZaRotation::setValue(ZaFrame& frame, float v) const { setSimpleValue(sysVarId, frame, v); }

std::ostream& ZaRotation::print(std::ostream& os) const {
    return os << "Rotation  " << axis << "  " << sysVarId;
}

bool ZaRotation::operator==(const ZaUnlockedTransform& other) const {
    return ZaUnlockedTransform::operator==(other) &&
           sysVarId == static_cast<const ZaRotation&>(other).sysVarId;
}

// ---------------------------------------------------------------------------
// Combination transforms

ZaCombTranslation::ZaCombTranslation(int a, const ZtArray<float>& coefficients,
                                     const ZtArray<int>& sysVarIds, float constant)
    : ZaUnlockedTransform(ZaKindCombTranslation, a),
      ZaSysVarComb(coefficients, sysVarIds, constant) {}

// There is no test for an undriven state as in the simple classes, since the constant applies
// whatever the terms are.
void ZaCombTranslation::apply(const ZaFrame& frame, ZtCoordSystem& M) const {
    applyValue(value(frame), M);
}

// The qualifier is needed: a plain value(frame) would call this override again and never return.
float ZaCombTranslation::value(const ZaFrame& frame) const { return ZaSysVarComb::value(frame); }

void ZaCombTranslation::setValue(ZaFrame& frame, float v) const { ZaSysVarComb::setValue(frame, v); }

std::ostream& ZaCombTranslation::print(std::ostream& os) const {
    os << "CombTranslation  " << axis << "  " << std::endl;
    return ZaSysVarComb::print(os);
}

bool ZaCombTranslation::operator==(const ZaUnlockedTransform& other) const {
    return sameCombination(other);
}

ZaCombRotation::ZaCombRotation(int a, const ZtArray<float>& coefficients,
                               const ZtArray<int>& sysVarIds, float constant)
    : ZaUnlockedTransform(ZaKindCombRotation, a),
      ZaSysVarComb(coefficients, sysVarIds, constant) {}

void ZaCombRotation::apply(const ZaFrame& frame, ZtCoordSystem& M) const {
    applyValue(value(frame), M);
}

float ZaCombRotation::value(const ZaFrame& frame) const { return ZaSysVarComb::value(frame); }

void ZaCombRotation::setValue(ZaFrame& frame, float v) const { ZaSysVarComb::setValue(frame, v); }

std::ostream& ZaCombRotation::print(std::ostream& os) const {
    os << "CombRotation  " << axis << "  " << std::endl;
    return ZaSysVarComb::print(os);
}

bool ZaCombRotation::operator==(const ZaUnlockedTransform& other) const {
    return sameCombination(other);
}

// ---------------------------------------------------------------------------
// Factories and ids

ZaUnlockedTransform* ZaMakeTransform(int code, int sysVarId) {
    int axis = 0, codeClass = 0;
    ZaSplitTransformCode(code, &axis, &codeClass);
    if (codeClass == ZaTranslationCodeClass)
        return new ZaTranslation(axis, sysVarId);
    if (codeClass == ZaRotationCodeClass)
        return new ZaRotation(axis, sysVarId);
    return nullptr;
}

ZaUnlockedTransform* ZaMakeCombTransform(int code, const ZtArray<int>& sysVarIds,
                                         const ZtArray<float>& coefficients, float constant) {
    int axis = 0, codeClass = 0;
    ZaSplitTransformCode(code, &axis, &codeClass);
    if (codeClass == ZaTranslationCodeClass)
        return new ZaCombTranslation(axis, coefficients, sysVarIds, constant);
    if (codeClass == ZaRotationCodeClass)
        return new ZaCombRotation(axis, coefficients, sysVarIds, constant);
    return nullptr;
}

// Returns a separate list, so changing it leaves the transform alone. Term ids of a combination
// are passed on unfiltered, repeats included, while a simple id must be above 0.
// ZaUnlockedTransform::forEachSysVarId visits the same ids without building a list.
ZtDArray<int> ZaTransformSysVarIds(const ZaUnlockedTransform& t) {
    if (t.isCombination())
        return ZtDArray<int>(t.combination().sysVarIds);
    ZtDArray<int> ids;
    if (t.simpleSysVarId() > 0)
        ids.append(t.simpleSysVarId());
    return ids;
}
