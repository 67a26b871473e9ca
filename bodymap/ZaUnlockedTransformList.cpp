/*
 * Answers questions about a list of transform pointers and edits it in place. The queries scan
 * from the front, so where several transforms match, the first one in application order wins.
 * Anything that enters the list by value is cloned or made by a factory, and what an edit drops
 * passes through the virtual discard, which lets an owning subclass delete it. The scans
 * dereference each element without a check, so a null must not get into the list. The order itself
 * carries meaning, and normalize is the one step that rearranges it.
 */
#include "bodymap/ZaUnlockedTransformList.h"

#include "base/ZtFatal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Which transforms appendIds collects.
enum { kAllIds, kTranslationIds, kRotationIds };

}  // namespace

// The base starts empty rather than copied, since a copied array would leave both lists holding
// the same pointers.
ZaUnlockedTransformList::ZaUnlockedTransformList(const ZaUnlockedTransformList& other)
    : ZtDArray<ZaUnlockedTransform*>() {
    appendClones(other);
}

ZaUnlockedTransformList& ZaUnlockedTransformList::operator=(const ZaUnlockedTransformList& other) {
    // Without this test a self-assignment would discard the very transforms it is about to clone.
    if (this == &other)
        return *this;
    for (int i = count - 1; i >= 0; --i)
        discard(items[i]);
    setSize(0);
    appendClones(other);
    return *this;
}

// ---------------------------------------------------------------------------
// Queries

bool ZaUnlockedTransformList::hasActive(bool rotation, int axis) const {
    // A combination counts here as well, so hasRX can be true while findRX returns null.
    for (int i = 0; i < count; ++i) {
        const ZaUnlockedTransform* t = items[i];
        if (t->isRotation() == rotation && t->axis == axis && t->isActive())
            return true;
    }
    return false;
}

bool ZaUnlockedTransformList::hasTX() const { return hasActive(false, ZtXAxis); }
bool ZaUnlockedTransformList::hasTY() const { return hasActive(false, ZtYAxis); }
bool ZaUnlockedTransformList::hasTZ() const { return hasActive(false, ZtZAxis); }
bool ZaUnlockedTransformList::hasRX() const { return hasActive(true, ZtXAxis); }
bool ZaUnlockedTransformList::hasRY() const { return hasActive(true, ZtYAxis); }
bool ZaUnlockedTransformList::hasRZ() const { return hasActive(true, ZtZAxis); }

bool ZaUnlockedTransformList::hasTranslation() const {
    for (int i = 0; i < count; ++i)
        if (items[i]->isTranslation() && items[i]->isActive())
            return true;
    return false;
}

bool ZaUnlockedTransformList::hasRotation() const {
    for (int i = 0; i < count; ++i)
        if (items[i]->isRotation() && items[i]->isActive())
            return true;
    return false;
}

// The two kinds searched for are the simple ones, so a combination on the same axis is passed
// over, while a simple transform with id 0 is found.
ZaUnlockedTransform* ZaUnlockedTransformList::findSimple(bool rotation, int axis) const {
    return findByKindAndAxis(rotation ? ZaKindRotation : ZaKindTranslation, axis);
}

ZaUnlockedTransform* ZaUnlockedTransformList::findTX() const { return findSimple(false, ZtXAxis); }
ZaUnlockedTransform* ZaUnlockedTransformList::findTY() const { return findSimple(false, ZtYAxis); }
ZaUnlockedTransform* ZaUnlockedTransformList::findTZ() const { return findSimple(false, ZtZAxis); }
ZaUnlockedTransform* ZaUnlockedTransformList::findRX() const { return findSimple(true, ZtXAxis); }
ZaUnlockedTransform* ZaUnlockedTransformList::findRY() const { return findSimple(true, ZtYAxis); }
ZaUnlockedTransform* ZaUnlockedTransformList::findRZ() const { return findSimple(true, ZtZAxis); }

int ZaUnlockedTransformList::simpleId(bool rotation, int axis) const {
    const ZaUnlockedTransform* t = findSimple(rotation, axis);
    return t ? t->simpleSysVarId() : 0;
}

int ZaUnlockedTransformList::sysVarIdTX() const { return simpleId(false, ZtXAxis); }
int ZaUnlockedTransformList::sysVarIdTY() const { return simpleId(false, ZtYAxis); }
int ZaUnlockedTransformList::sysVarIdTZ() const { return simpleId(false, ZtZAxis); }
int ZaUnlockedTransformList::sysVarIdRX() const { return simpleId(true, ZtXAxis); }
int ZaUnlockedTransformList::sysVarIdRY() const { return simpleId(true, ZtYAxis); }
int ZaUnlockedTransformList::sysVarIdRZ() const { return simpleId(true, ZtZAxis); }

ZaUnlockedTransform* ZaUnlockedTransformList::findByKindAndAxis(int kind, int axis) const {
    for (int i = 0; i < count; ++i)
        if (items[i]->kind == kind && items[i]->axis == axis)
            return items[i];
    return nullptr;
}

ZaUnlockedTransform* ZaUnlockedTransformList::findByDofType(ZaDofType dof) const {
    for (int i = 0; i < count; ++i)
        if (items[i]->dofType() == dof)
            return items[i];
    return nullptr;
}

// The range test lets callers ask for six positions of a shorter list; they get -1 for the missing
// ones.
int ZaUnlockedTransformList::codeAt(int index) const {
    if (index < 0 || index >= count)
        return -1;
    return items[index]->code();
}

void ZaUnlockedTransformList::transformCodes(ZtList<int>& out) const {
    out.clear();
    for (int i = 0; i < 6; ++i)
        out.append(codeAt(i));
}

void ZaUnlockedTransformList::rotationAxisOrder(int* out) const {
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (items[i]->isRotation())
            out[n++] = items[i]->axis + 1;
}

void ZaUnlockedTransformList::rotationAxisOrder(ZtArray<int>& out) const {
    int n = 0;
    // Stops at whichever ends first, list or array; elements past the last one written keep their
    // old values.
    for (int i = 0; i < count && n < out.count; ++i)
        if (items[i]->isRotation())
            out.items[n++] = items[i]->axis + 1;
}

void ZaUnlockedTransformList::rotationAxisOrderOfFirstSix(ZtArray<int>& out) const {
    int n = 0;
    for (int i = 0; i < 6 && n < out.count; ++i) {
        int code = codeAt(i);
        // Codes 4, 5 and 6 become axis numbers 1, 2 and 3, and the -1 of a missing position fails
        // the test.
        if (code >= 4 && code <= 6)
            out.items[n++] = code - 3;
    }
}

void ZaUnlockedTransformList::activeRotationAxes(ZtDArray<int>& out) const {
    out.setSize(0);
    int seen = 0;
    for (int i = 0; i < count && seen < 3; ++i) {
        if (!items[i]->isRotation())
            continue;
        // Inactive rotations use up one of the three places too, so a fourth rotation is not
        // looked at.
        ++seen;
        int axisNumber = items[i]->axis + 1;
        if (axisNumber < 1 || axisNumber > 3)
            ZtFatal("ZaUnlockedTransformList::activeRotationAxes: bad axis %d\n", axisNumber);
        // The question is about the axis, not this transform: RX with id 0, RY with id 5 and RX
        // with id 7 give 1, 2, 1, because the last RX makes the axis active for the first.
        if (hasActive(true, axisNumber - 1))
            out.append(axisNumber);
    }
}

bool ZaUnlockedTransformList::usesSysVar(int id) const {
    for (int i = 0; i < count; ++i)
        if (items[i]->usesSysVar(id))
            return true;
    return false;
}

void ZaUnlockedTransformList::collectTransformsUsing(ZtList<ZaUnlockedTransform*>& out,
                                                     int id) const {
    for (int i = 0; i < count; ++i)
        if (items[i]->usesSysVar(id))
            out.append(items[i]);
}

// Adds after whatever out already holds, so a caller can gather the ids of several lists in one
// array.
void ZaUnlockedTransformList::appendIds(ZtDArray<int>& out, int which) const {
    for (int i = 0; i < count; ++i) {
        const ZaUnlockedTransform* t = items[i];
        if ((which == kTranslationIds && !t->isTranslation()) ||
            (which == kRotationIds && !t->isRotation()))
            continue;
        ZtDArray<int> ids = ZaTransformSysVarIds(*t);
        for (int k = 0; k < ids.count; ++k)
            out.append(ids.items[k]);
    }
}

void ZaUnlockedTransformList::sysVarIds(ZtDArray<int>& out) const { appendIds(out, kAllIds); }
void ZaUnlockedTransformList::translationSysVarIds(ZtDArray<int>& out) const {
    appendIds(out, kTranslationIds);
}
void ZaUnlockedTransformList::rotationSysVarIds(ZtDArray<int>& out) const {
    appendIds(out, kRotationIds);
}

// ---------------------------------------------------------------------------
// Edits

void ZaUnlockedTransformList::appendClones(const ZaUnlockedTransformList& other) {
    // Counted, so that appending a list to itself copies it once.
    const int n = other.count;
    for (int i = 0; i < n; ++i)
        appendClone(*other.items[i]);
}

void ZaUnlockedTransformList::appendClone(const ZaUnlockedTransform& t) {
    if (ZaUnlockedTransform* c = t.clone())
        append(c);
}

void ZaUnlockedTransformList::appendSimple(int code, int sysVarId) {
    if (ZaUnlockedTransform* t = ZaMakeTransform(code, sysVarId))
        append(t);
}

void ZaUnlockedTransformList::appendCombination(int code, const ZtArray<int>& ids,
                                                const ZtArray<float>& coefficients,
                                                float constant) {
    if (ZaUnlockedTransform* t = ZaMakeCombTransform(code, ids, coefficients, constant))
        append(t);
}

// The factories behind insertSimple and insertCombination may hand over null; the list then stays
// as it was. An index below 0, or at count or beyond, means the end.
void ZaUnlockedTransformList::insertAt(int index, ZaUnlockedTransform* t) {
    if (!t)
        return;
    if (index >= 0 && index < count)
        insert(index, 1, t);
    else
        append(t);
}

void ZaUnlockedTransformList::insertSimple(int index, int code, int sysVarId) {
    insertAt(index, ZaMakeTransform(code, sysVarId));
}

void ZaUnlockedTransformList::insertCombination(int index, int code, const ZtArray<int>& ids,
                                                const ZtArray<float>& coefficients,
                                                float constant) {
    insertAt(index, ZaMakeCombTransform(code, ids, coefficients, constant));
}

void ZaUnlockedTransformList::insertAfterDofType(ZaDofType dof, ZaUnlockedTransform* t) {
    for (int i = 0; i < count; ++i)
        if (items[i]->dofType() == dof) {
            // Position i + 1 may equal count, which puts t at the end. Returning at once matters:
            // if t has the same degree of freedom, the loop would meet it next and insert it again
            // without end.
            insert(i + 1, 1, t);
            return;
        }
}

void ZaUnlockedTransformList::setTransform(int index, const ZaUnlockedTransform& t) {
    if (index < 0 || index >= count)
        return;
    // The clone is made before the old transform is discarded, because t may be that very element.
    ZaUnlockedTransform* old = items[index];
    items[index] = t.clone();
    discard(old);
}

void ZaUnlockedTransformList::renumberSysVars(const ZtArray<int>& table) {
    // An id of 0 lies outside the table and so stays undriven. With the table {3, 1}, id 1 becomes
    // 3, id 2 becomes 1 and id 5 stays; each id is looked up once, so swaps come out right.
    auto renumbered = [&](int id) { return id >= 1 && id <= table.count ? table.items[id - 1] : id; };
    for (int i = 0; i < count; ++i) {
        ZaUnlockedTransform* t = items[i];
        switch (t->kind) {
        case ZaKindTranslation:
        case ZaKindRotation: t->setSysVarId(renumbered(t->simpleSysVarId())); break;
        case ZaKindCombTranslation:
        case ZaKindCombRotation: {
            ZtDArray<int>& ids = t->combination().sysVarIds;
            for (int k = 0; k < ids.count; ++k)
                ids.items[k] = renumbered(ids.items[k]);
            break;
        }
        default:
            ZtFatal("ZaUnlockedTransformList::renumberSysVars: bad kind %d\n",
                    static_cast<int>(t->kind));
        }
    }
}

void ZaUnlockedTransformList::normalize() {
    // The default order of the undriven kinds; each follows the one before.
    static const ZaDofType chain[6] = {ZaDofTX, ZaDofTY, ZaDofTZ, ZaDofRZ, ZaDofRY, ZaDofRX};

    // The result: the driven transforms, then at most one undriven one of
    // each kind, put together on the stack for a body map's few.
    const int room = count + 6;
    const int kOnStack = 16;
    ZaUnlockedTransform* onStack[kOnStack];
    std::vector<ZaUnlockedTransform*> onHeap;
    if (room > kOnStack)
        onHeap.resize(static_cast<size_t>(room));
    ZaUnlockedTransform** result = room > kOnStack ? onHeap.data() : onStack;
    int n = 0;

    bool driven[6] = {false, false, false, false, false, false};
    for (int i = 0; i < count; ++i)
        if (items[i]->isActive()) {
            // Driven transforms are taken as they come, so two of one degree of freedom both stay.
            result[n++] = items[i];
            const ZaDofType dof = items[i]->dofType();
            for (int k = 0; k < 6; ++k)
                if (dof == chain[k])
                    driven[k] = true;
        }

    for (int k = 0; k < 6; ++k) {
        if (driven[k])
            continue;
        // The search runs over the untouched list, and no transform of this kind is active there,
        // so what it finds is the first undriven one.
        ZaUnlockedTransform* t = findByDofType(chain[k]);
        if (!t)
            continue;
        // After the first transform of the nearest earlier kind in the chain
        // that the result holds (a complete list always holds the one right
        // before); at the front when there is none.
        int at = 0;
        // A hit sets at to 1 or more, so 0 still means not found. Driven RX, TY with the other
        // four undriven: TX goes to the front, TZ after TY, RZ after TZ and RY after RZ, giving TX
        // RX TY TZ RZ RY.
        for (int j = k - 1; j >= 0 && at == 0; --j)
            for (int r = 0; r < n; ++r)
                if (result[r]->dofType() == chain[j]) {
                    at = r + 1;
                    break;
                }
        std::memmove(result + at + 1, result + at, static_cast<size_t>(n - at) * sizeof *result);
        result[at] = t;
        ++n;
    }

    // Leftovers are undriven transforms whose kind is driven elsewhere or already has its one
    // place. They are sought while items is still intact, before the copy below overwrites it.
    for (int i = 0; i < count; ++i) {
        bool kept = false;
        for (int r = 0; r < n && !kept; ++r)
            kept = result[r] == items[i];
        if (!kept)
            discard(items[i]);
    }
    setSize(n);
    std::copy(result, result + n, items);
}

void ZaUnlockedTransformList::fillMissingDofs() {
    bool present[7] = {false, false, false, false, false, false, false};
    for (int i = 0; i < count; ++i) {
        int code = items[i]->code();
        if (code >= 1 && code <= 6)
            present[code] = true;
    }
    for (int code = 1; code <= 6; ++code)
        if (!present[code])
            appendSimple(code, 0);
    // The additions stand at the end with id 0; normalize moves each to its place in the chain,
    // and also drops surplus undriven ones when nothing was missing.
    normalize();
}
