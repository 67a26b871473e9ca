/*
 * Keeps the list of transforms that drive one body and moves it between memory and its record in
 * the DOF file. Reading parses and checks the whole record into local variables first and only
 * then replaces the held transforms, while writing checks the list before the first character goes
 * out. The map owns the transform pointers in items, so replacing, clearing and destroying all go
 * through deleteTransforms. Posing applies the same list in order, which makes list order part of
 * a map's meaning and of its equality.
 */
#include "bodymap/ZaUnlockedBodyMap.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "base/ZtMatrix3.h"
#include "base/ZtNumberReader.h"
#include "base/ZtNumberWriter.h"
#include "bodymap/ZaFrame.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <vector>

ZaUnlockedBodyMap::ZaUnlockedBodyMap(int id, const ZtList<int>& codes,
                                     const ZtList<int>& sysVarIds)
    : bodyId(id) {
    setSimpleTransforms(codes, sysVarIds);
}

ZaUnlockedBodyMap::ZaUnlockedBodyMap(const ZaUnlockedBodyMap& other)
    : ZaUnlockedTransformList(other), bodyId(other.bodyId), attributes(other.attributes) {
    for (int i = 0; i < 3; ++i)
        scaleSysVarIds[i] = other.scaleSysVarIds[i];
}

ZaUnlockedBodyMap& ZaUnlockedBodyMap::operator=(const ZaUnlockedBodyMap& other) {
    if (this == &other)
        return *this;
    ZaUnlockedTransformList::operator=(other);
    bodyId = other.bodyId;
    attributes = other.attributes;
    return *this;
}

// The delete has to happen in this destructor: once the base destructor runs, a virtual call no
// longer reaches the discard override of this class.
ZaUnlockedBodyMap::~ZaUnlockedBodyMap() { deleteTransforms(); }

// The size drops to 0 straight after the deletes, so items never offers a freed pointer to later
// code.
void ZaUnlockedBodyMap::deleteTransforms() {
    for (int i = count - 1; i >= 0; --i)
        delete items[i];
    setSize(0);
}

void ZaUnlockedBodyMap::clear() {
    deleteTransforms();
    for (int i = 0; i < 3; ++i)
        scaleSysVarIds[i] = 0;
}

// Replaces whatever the map held, scale ids included. Only the first six codes count, and fewer
// codes give a shorter list. An id is looked up by code, not by position: code 4 in first place
// takes sysVarIds[3], or 0 when that list has fewer than four entries.
void ZaUnlockedBodyMap::setSimpleTransforms(const ZtList<int>& codes,
                                            const ZtList<int>& sysVarIds) {
    clear();
    for (int i = 0; i < 6 && i < codes.count(); ++i) {
        int code = *codes[i];
        int id = code >= 1 && code <= sysVarIds.count() ? *sysVarIds[code - 1] : 0;
        appendSimple(code, id);
    }
}

// ---------------------------------------------------------------------------
// The DOF record

ZaUnlockedBodyMap* ZaUnlockedBodyMap::create(std::istream& is) {
    // The new map starts with body id -1 and no transforms. A failed read deletes it here, so the
    // caller owns a map only when the result is not null.
    ZaUnlockedBodyMap* map = new ZaUnlockedBodyMap;
    if (!map->read(is)) {
        delete map;
        return nullptr;
    }
    return map;
}

namespace {

// Reads the sysvar id or combination of the transform for code k; null after a message.
ZaUnlockedTransform* readSpecification(ZtNumberReader& in, int k, int bodyId) {
    int s = 0;
    if (!in.read(s)) {
        ZtError("Unable to read system variable id for transform #%d, body %d.", k, bodyId);
        return nullptr;
    }
    // The sign selects the form: 0 or above is the id of a simple transform, below 0 a
    // combination. For s = -3 the count is 3 - 1 = 2 terms, and s = -1 leaves the constant alone.
    // Widening to long long before the negation keeps the lowest int from overflowing.
    if (s >= 0)
        return ZaMakeTransform(k, s);

    // The declared term count only bounds the loop: terms are stored as they
    // are read, so a count that the record does not back ends in a message.
    const long long n = -static_cast<long long>(s) - 1;
    float constant = 0.0f;
    if (!in.read(constant)) {
        ZtError("Unable to read constant for linear combination for transform #%d, body %d.", k,
                bodyId);
        return nullptr;
    }
    // The terms are gathered first (the usual few on the stack) and the
    // combination's arrays sized once: the arrays reallocate on every change
    // of their count.
    const int kOnStack = 8;
    int idsOnStack[kOnStack];
    float coefficientsOnStack[kOnStack];
    std::vector<int> moreIds;
    std::vector<float> moreCoefficients;
    int terms = 0;
    for (long long j = 0; j < n; ++j) {
        int id = 0;
        float coefficient = 0.0f;
        if (!in.read(id) || !in.read(coefficient)) {
            ZtError("Cannot read sysvar/coefficent pair for transform #%d, body id %d.", k, bodyId);
            return nullptr;
        }
        // Stricter than the simple form, where id 0 stands for "not driven": each term must name a
        // sysvar. No upper limit is checked here, as the number of sysvars is not known to this
        // reader.
        if (id < 1) {
            ZtError("Invalid system variable id in linear combination for transform #%d, body id "
                    "%d.",
                    k, bodyId);
            return nullptr;
        }
        if (terms < kOnStack) {
            idsOnStack[terms] = id;
            coefficientsOnStack[terms] = coefficient;
        } else {
            // Runs once, at the ninth term: the eight on the stack move over first, so the vectors
            // hold all terms in record order. With exactly eight terms the vectors stay empty and
            // the stack arrays are used below.
            if (terms == kOnStack) {
                moreIds.assign(idsOnStack, idsOnStack + kOnStack);
                moreCoefficients.assign(coefficientsOnStack, coefficientsOnStack + kOnStack);
            }
            moreIds.push_back(id);
            moreCoefficients.push_back(coefficient);
        }
        ++terms;
    }
    const int* ids = terms <= kOnStack ? idsOnStack : moreIds.data();
    const float* coefficients = terms <= kOnStack ? coefficientsOnStack : moreCoefficients.data();
    ZaUnlockedTransform* t = ZaMakeCombTransform(k, ZtDArray<int>(), ZtDArray<float>(), constant);
    if (t && terms > 0) {
        ZaSysVarComb& comb = t->combination();
        comb.sysVarIds.setSize(terms);
        comb.coefficients.setSize(terms);
        std::copy(ids, ids + terms, comb.sysVarIds.items);
        std::copy(coefficients, coefficients + terms, comb.coefficients.items);
    }
    return t;
}

}  // namespace

bool ZaUnlockedBodyMap::read(std::istream& is) {
    ZtNumberReader in(is);
    int id = 0;
    if (!in.read(id)) {
        ZtError("Error reading body id");
        return false;
    }
    // Taken before the codes are read, so a record that fails further on leaves the map with the
    // new id and its old transforms.
    bodyId = id;

    int codes[6];
    // Indexed directly by code, with slot 0 unused; the range check therefore has to come before
    // the lookup. Six codes within 1 to 6 and no repeat mean that each code occurs exactly once.
    bool seen[7] = {false, false, false, false, false, false, false};
    for (int i = 0; i < 6; ++i) {
        if (!in.read(codes[i])) {
            ZtError("Cannot read transformation type for body id %d.", id);
            return false;
        }
        if (codes[i] < 1 || codes[i] > 6) {
            ZtError("Invalid transformation type (%d) for body id %d.", codes[i], id);
            return false;
        }
        // A repeated code would list one transform twice and lose another.
        if (seen[codes[i]]) {
            ZtError("Repeated transformation type (%d) for body id %d.", codes[i], id);
            return false;
        }
        seen[codes[i]] = true;
    }

    ZaUnlockedTransform* byCode[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // The specifications follow in code order whatever the list order, so they are parked by code.
    // When one fails, those already built belong to nobody else and are deleted here;
    // readSpecification has added the message.
    for (int k = 1; k <= 6; ++k) {
        byCode[k] = readSpecification(in, k, id);
        if (!byCode[k]) {
            for (int j = 1; j < k; ++j)
                delete byCode[j];
            return false;
        }
    }

    // Nothing can be rejected from here on, so the old transforms may go. For codes 1 2 3 6 5 4,
    // items[3] receives byCode[6], the Z rotation, and the map takes over ownership of all six.
    deleteTransforms();
    setSize(6);
    for (int i = 0; i < 6; ++i)
        items[i] = byCode[codes[i]];
    normalize();
    return true;
}

bool ZaUnlockedBodyMap::write(std::ostream& os) const {
    const ZaUnlockedTransform* byCode[7] = {nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr};
    int times[7] = {0, 0, 0, 0, 0, 0, 0};
    // code() yields 1 to 6 for any kind and axis, which keeps both arrays within bounds.
    for (int i = 0; i < count; ++i) {
        int code = items[i]->code();
        byCode[code] = items[i];
        ++times[code];
    }
    for (int code = 1; code <= 6; ++code)
        if (times[code] != 1) {
            ZtError("Cannot write the body map of body id %d: transformation type %d occurs %d "
                    "times.",
                    bodyId, code, times[code]);
            return false;
        }

    // One flush for the record: the stream's content is the same as with a
    // flush per line.
    ZtNumberWriter w(os);
    w << bodyId << '\n';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            w << ' ';
        w << items[i]->code();
    }
    w << '\n';
    for (int code = 1; code <= 6; ++code) {
        // Not null, since the count above proved that every code occurs once.
        const ZaUnlockedTransform* t = byCode[code];
        if (!t->isCombination()) {
            w << t->simpleSysVarId() << '\n';
            continue;
        }
        const ZaSysVarComb& comb = t->combination();
        // Two terms give -3, which readSpecification turns back into 2. The extra 1 keeps a
        // combination without terms at -1, distinct from the simple id 0.
        w << -(comb.numTerms() + 1) << ' ' << comb.constant << ' ';
        for (int j = 0; j < comb.numTerms(); ++j)
            w << comb.sysVarIds.items[j] << ' ' << comb.coefficients.items[j] << ' ';
        w << '\n';
    }
    w.flush();
    return true;
}

// ---------------------------------------------------------------------------
// Comparison, printing, lookups

bool ZaUnlockedBodyMap::operator==(const ZaUnlockedBodyMap& other) const {
    return bodyId == other.bodyId && sameTransformsAndAttributes(other);
}

// The same transforms in another order compare unequal, because a different order can give a
// different local matrix.
bool ZaUnlockedBodyMap::sameTransformsAndAttributes(const ZaUnlockedBodyMap& other) const {
    if (count != other.count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!(*items[i] == *other.items[i]))
            return false;
    if (attributes.count != other.attributes.count)
        return false;
    for (int i = 0; i < attributes.count; ++i)
        if (attributes.items[i] != other.attributes.items[i])
            return false;
    return true;
}

std::ostream& ZaUnlockedBodyMap::print(std::ostream& os) const {
    os << bodyId << "  ";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            os << std::endl;
        items[i]->print(os);
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const ZaUnlockedBodyMap& map) { return map.print(os); }

ZaUnlockedTransform* ZaUnlockedBodyMap::findByCode(int code) const {
    int axis = 0, codeClass = 0;
    ZaSplitTransformCode(code, &axis, &codeClass);
    if (codeClass == 0)
        return nullptr;
    // Simple and combination transforms share a code, so code 5 finds a Y rotation of either sort.
    bool rotation = codeClass == ZaRotationCodeClass;
    for (int i = 0; i < count; ++i)
        if (items[i]->axis == axis && items[i]->isRotation() == rotation)
            return items[i];
    return nullptr;
}

// Translations are applied along with the rotations but do not affect the rotation part taken out
// afterwards. The scale ids play no role.
void ZaUnlockedBodyMap::localRotationQuaternion(ZtQuaternion& out, const ZaFrame& frame) const {
    ZtCoordSystem M;
    for (int i = 0; i < count; ++i)
        items[i]->apply(frame, M);
    ZtMatrix3 rotation;
    M.getRotation(rotation);
    ZtMatrix3ToQuaternion(rotation, out);
}

// The result points into the storage of the attributes array, so it must not be kept across a
// change of that array's size.
ZaBodyMapAttribute* ZaUnlockedBodyMap::findAttribute(const ZtStr& name, int* index) {
    for (int i = 0; i < attributes.count; ++i)
        if (attributes.items[i].name.compareNoCase(name.chars()) == 0) {
            if (index)
                *index = i;
            return &attributes.items[i];
        }
    if (index)
        *index = -1;
    return nullptr;
}

bool ZaUnlockedBodyMap::hasTypedAttribute() const {
    for (int i = 0; i < attributes.count; ++i)
        if (attributes.items[i].isTyped())
            return true;
    return false;
}
