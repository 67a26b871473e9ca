/*
 * Does the in-memory work on body scalings: the matrix arithmetic for one body, and a set that
 * keeps its entries in an array indexed by body id. A null slot means the body has no scaling, and
 * an entry's own id matches its slot, so adding, moving and combining must keep the two in step.
 * The set owns its entries, so copying it duplicates each one. The scaling count is separate
 * state: copying and combining set it here, adding and removing do not.
 */
#include "model/ZaScaling.h"

#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtSVD.h"
#include "bodymap/ZaMapping.h"

#include <ostream>

// ---------------------------------------------------------------------------
// ZaBodyScaling

bool ZaBodyScaling::operator==(const ZaBodyScaling& other) const {
    if (bodyId != other.bodyId || weightedBodyId != other.weightedBodyId ||
        childBodyIds.count != other.childBodyIds.count)
        return false;
    // Order counts: child lists 2, 4 and 4, 2 compare unequal.
    for (int i = 0; i < childBodyIds.count; ++i)
        if (childBodyIds.items[i] != other.childBodyIds.items[i])
            return false;
    return rotation == other.rotation && scalingVector == other.scalingVector &&
           correction == other.correction;
}

void ZaBodyScaling::scalingMatrix(ZtCoordSystem& out) const {
    ZtCoordSystem r;
    r.setRotation(rotation);
    ZtCoordSystem s;
    // The three factors overwrite entries 0, 5 and 10; the fourth diagonal entry keeps its 1.
    s.setDiagonal(1.0f);
    s.s[0] = scalingVector.x;
    s.s[5] = scalingVector.y;
    s.s[10] = scalingVector.z;
    ZtCoordSystem inverse;
    inverse.setInverse(r);
    // setConcatenation(a, b) is b x a.
    ZtCoordSystem rs;
    // The first argument is applied first, so rs is R x S and out becomes R x S x inverse(R).
    // Swapping either pair would scale along the wrong axes.
    rs.setConcatenation(s, r);
    out.setConcatenation(inverse, rs);
}

void ZaBodyScaling::setFromMatrix(const float m[9]) {
    ZtFloatMatrix a(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a(r, c) = m[3 * r + c];
    ZtSVD svd;
    svd.compute(a, false, false, true);
    // The swapped indices put column r of V into row r. U is not kept, so a pure rotation yields
    // factors (1, 1, 1) and scalingMatrix then gives the identity, not that rotation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.m[r][c] = svd.V(c, r);
    scalingVector = ZtPoint(svd.s.items[0], svd.s.items[1], svd.s.items[2]);
}

std::ostream& operator<<(std::ostream& os, const ZaBodyScaling& scaling) {
    os << ">--- body scaling for body id = " << scaling.bodyId << '\n'
       << "  weighted body id = " << scaling.weightedBodyId << '\n'
       << "  rotation matrix  = " << scaling.rotation << '\n'
       << "  scaling vector   = " << scaling.scalingVector << '\n'
       << "  oto correction   = " << scaling.correction << '\n'
       << "  child bodies     = [  ";
    for (int i = 0; i < scaling.childBodyIds.count; ++i)
        os << scaling.childBodyIds.items[i] << "  ";
    return os << "]\n<---";
}

// ---------------------------------------------------------------------------
// ZaScaling

ZaScaling& ZaScaling::operator=(const ZaScaling& other) {
    // Without this test, clear would delete the very entries about to be copied.
    if (this == &other)
        return *this;
    clear();
    numScalings = other.numScalings;
    scalings.setSizeFill(other.scalings.count, nullptr);
    for (int i = 0; i < other.scalings.count; ++i)
        if (other.scalings.items[i])
            scalings.items[i] = new ZaBodyScaling(*other.scalings.items[i]);
    includes.appendList(other.includes);
    return *this;
}

bool ZaScaling::hasScaling(int bodyId) const { return scaling(bodyId) != nullptr; }

ZaBodyScaling* ZaScaling::scaling(int bodyId) const {
    return bodyId >= 0 && bodyId < scalings.count ? scalings.items[bodyId] : nullptr;
}

void ZaScaling::growSlots(int n) {
    // Guarded so that a smaller n never cuts off slots in use.
    if (n > scalings.count)
        scalings.setSizeFill(n, nullptr);
}

bool ZaScaling::add(const ZaBodyScaling& s) {
    // Checked before growing, since the id decides the array size: body 7 needs 8 slots.
    if (!ZaCheckBodyId(s.bodyId))
        return false;
    if (hasScaling(s.bodyId)) {
        ZtError("There is already a body scaling for body %d.", s.bodyId);
        return false;
    }
    growSlots(s.bodyId + 1);
    scalings.items[s.bodyId] = new ZaBodyScaling(s);
    return true;
}

void ZaScaling::remove(int bodyId) {
    if (!hasScaling(bodyId))
        return;
    // The slot stays, now null. Equality compares slot counts, so adding and then removing body 5
    // does not make an empty set equal to a fresh one.
    delete scalings.items[bodyId];
    scalings.items[bodyId] = nullptr;
}

bool ZaScaling::changeBodyId(int from, int to) {
    if (from == to)
        return true;
    // An out-of-range target counts as having no scaling, so it passes here and is refused by the
    // id check below.
    if (!hasScaling(from) || hasScaling(to))
        ZtFatal("ZaScaling::changeBodyId: body %d has %s scaling and body %d has %s.", from,
                hasScaling(from) ? "a" : "no", to, hasScaling(to) ? "one" : "none");
    if (!ZaCheckBodyId(to))
        return false;
    growSlots(to + 1);
    // The pointer moves, not the object, so pointers to the scaling stay valid.
    scalings.items[to] = scalings.items[from];
    scalings.items[from] = nullptr;
    scalings.items[to]->bodyId = to;
    return true;
}

int ZaScaling::maxBodyId() const {
    for (int i = scalings.count - 1; i >= 1; --i)
        if (scalings.items[i])
            return i;
    return 0;
}

void ZaScaling::clear() {
    scalings.deleteAll();
    includes.clear();
}

bool ZaScaling::operator==(const ZaScaling& other) const {
    if (numScalings != other.numScalings || scalings.count != other.scalings.count ||
        includes.count() != other.includes.count())
        return false;
    for (int i = 0; i < scalings.count; ++i) {
        const ZaBodyScaling* a = scalings.items[i];
        const ZaBodyScaling* b = other.scalings.items[i];
        if ((a == nullptr) != (b == nullptr) || (a && *a != *b))
            return false;
    }
    for (int i = 0; i < includes.count(); ++i)
        if (!(*includes[i] == *other.includes[i]))
            return false;
    return true;
}

bool ZaScaling::combine(const ZaScaling& a, const ZaScaling& b, int offset) {
    // Assigning a to this set would overwrite b, so b is copied first.
    if (&b == this) {
        const ZaScaling copy(b);
        return combine(a, copy, offset);
    }
    *this = a;
    // Fixed before anything is added, as a may be this set and its maximum would rise. With a's
    // largest id 20, b's body 3 becomes 23.
    if (offset < 0)
        offset = a.maxBodyId();
    int count = a.numScalings;
    for (int i = 0; i < b.scalings.count; ++i) {
        const ZaBodyScaling* s = b.scalings.items[i];
        if (!s)
            continue;
        // Worked out wide: a large offset from a file must not wrap into
        // a valid id.
        const long long newId = static_cast<long long>(offset) + s->bodyId;
        if (newId < 0 || newId > ZaMaxBodyId) {
            ZtError("Body ids cannot exceed %d.", ZaMaxBodyId);
            ZtError("The resulting body id %lld would be invalid.", newId);
            return false;
        }
        // Scalings added before a collision stay in the set.
        if (hasScaling(static_cast<int>(newId))) {
            ZtError("Combining would result in two scalings for body %lld", newId);
            return false;
        }
        ZaBodyScaling shifted(*s);
        shifted.bodyId = static_cast<int>(newId);
        add(shifted);
        ++count;
    }
    // Stored only on success. b's include records are not taken over; a's came with the
    // assignment.
    numScalings = count;
    return true;
}

void ZaScaling::addInclude(const char* fileName, int bodyIdOffset) {
    includes.append(ZaScalingInclude{ZtStr(fileName), bodyIdOffset});
}
