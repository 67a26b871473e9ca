// The version-1 vertex form, one corner of an element record:
//
//   x   y   z   <effects>   -1          e.g.  1.000000   2.000000   3.000000   2 0.250000 -1
//
// Each effect is its code, one blank, its fields, one blank:
//   0 bulge   bo.x bo.y bo.z  bc.x bc.y bc.z  br vn fv   (its fields end the line)
//   1 morph   op.x op.y op.z  vn lv uv                   (its fields end the line)
//   2 flex    weight
//   3 flex2   weight bodyId
// Fields of morph and bulge are separated by three blanks. Any white space
// separates values when read; numbers are read as doubles and stored as
// floats, and written in the stream's current format (the element writers
// set fixed notation with six decimals). Blend effects have no code: they
// are left out of the text. Flex weights read for the same target (the
// body's own flex, or the same flex2 body) are added into the first effect.
#include "model/ZaVertex.h"

#include "base/ZtErrorState.h"
#include "base/ZtPolygon.h"
#include "model/ZaV1Text.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>

// ---------------------------------------------------------------------------
// Effects

int ZaVertexEffectFileCode(int type) {
    // These codes must match the switch in ZaVertex::readV1. The -1 for a type without a code is
    // also the number that ends a vertex line, so a caller must test for it and never write it as
    // a code.
    switch (type) {
    case Za_VertexEffect::Morph: return 1;
    case Za_VertexEffect::Bulge: return 0;
    case Za_VertexEffect::Flex: return 2;
    case Za_VertexEffect::Flex2: return 3;
    default: return -1;
    }
}

// Null for a null effect and for any other type, so callers can test and cast in one step.
ZaVertexFlexEffect* ZaAsFlexEffect(Za_VertexEffect* effect) {
    return effect && effect->type == Za_VertexEffect::Flex
               ? dynamic_cast<ZaVertexFlexEffect*>(effect)
               : nullptr;
}

const ZaVertexFlexEffect* ZaAsFlexEffect(const Za_VertexEffect* effect) {
    // The cast only lets both overloads share one test; the result is const again.
    return ZaAsFlexEffect(const_cast<Za_VertexEffect*>(effect));
}

ZaVertexFlex2Effect* ZaAsFlex2Effect(Za_VertexEffect* effect) {
    return effect && effect->type == Za_VertexEffect::Flex2
               ? dynamic_cast<ZaVertexFlex2Effect*>(effect)
               : nullptr;
}

const ZaVertexFlex2Effect* ZaAsFlex2Effect(const Za_VertexEffect* effect) {
    return ZaAsFlex2Effect(const_cast<Za_VertexEffect*>(effect));
}

namespace {

// The text a flex or flex2 effect of a vertex line writes ("2 weight ",
// "3 weight body "), put at p as the stream would write it; null for any
// other effect or when the stream must write it (ZaV1FloatText).
char* gatherFlexEffect(const std::ostream& os, const Za_VertexEffect& e, char* p) {
    const ZaVertexFlexEffect* flex = ZaAsFlexEffect(&e);
    const ZaVertexFlex2Effect* flex2 = flex ? nullptr : ZaAsFlex2Effect(&e);
    if (!flex && !flex2)
        return nullptr;
    *p++ = flex ? '2' : '3';
    *p++ = ' ';
    // A null return here or below leaves characters behind at p, but the caller has not moved its
    // end and overwrites them. A flex2 effect of weight 0.25 on body 7 gives "3 0.250000 7 " in
    // fixed notation.
    p = ZaV1FloatText(os, flex ? flex->weight : flex2->weight, p);
    if (!p)
        return nullptr;
    if (flex2) {
        *p++ = ' ';
        p = ZaV1IntText(os, flex2->bodyId, p);
        if (!p)
            return nullptr;
    }
    *p++ = ' ';
    return p;
}

void writePoint(std::ostream& os, const ZtPoint& p) {
    os << ZaV1Float{p.x} << "   " << ZaV1Float{p.y} << "   " << ZaV1Float{p.z};
}

}  // namespace

bool ZaVertexMorphL1V2Effect::read(std::istream& is) {
    if (!ZaReadPoint(is, op)) {
        ZtError("Unable to read op x,y,z coords for morph effect.");
        return false;
    }
    // Read into locals first, so vn, lv and uv change together or not at all; op has been stored
    // by then.
    int n = 0;
    float v[2];
    if (!ZaReadInt(is, n) || !ZaReadFloats(is, v, 2)) {
        ZtError("Unable to read vn, lv and uv for morph effect.");
        return false;
    }
    vn = n;
    lv = v[0];
    uv = v[1];
    return true;
}

bool ZaVertexMorphL1V2Effect::write(std::ostream& os) const {
    writePoint(os, op);
    // The line end belongs to the fields. The blank that the vertex writer adds after it is plain
    // white space to the reader.
    os << "   " << vn << "   " << ZaV1Float{lv} << "   " << ZaV1Float{uv} << '\n';
    if (!os) {
        ZtError("Unable to write morph effect data.");
        return false;
    }
    return true;
}

bool ZaVertexBulgeEffect::read(std::istream& is) {
    if (!ZaReadPoint(is, bo)) {
        ZtError("Unable to read bo x,y,z coords for bulge effect.");
        return false;
    }
    if (!ZaReadPoint(is, bc)) {
        ZtError("Unable to read bc x,y,z coords for bulge effect.");
        return false;
    }
    float r = 0, f = 0;
    int n = 0;
    if (!ZaReadFloats(is, &r, 1) || !ZaReadInt(is, n) || !ZaReadFloats(is, &f, 1)) {
        ZtError("Unable to read br, vn and fv for bulge effect.");
        return false;
    }
    br = r;
    vn = n;
    fv = f;
    return true;
}

bool ZaVertexBulgeEffect::write(std::ostream& os) const {
    writePoint(os, bo);
    os << "   ";
    writePoint(os, bc);
    os << "   " << ZaV1Float{br} << "   " << vn << "   " << ZaV1Float{fv} << '\n';
    if (!os) {
        ZtError("Unable to write effect data.");
        return false;
    }
    return true;
}

bool ZaVertexFlexEffect::read(std::istream& is) {
    if (!ZaReadFloats(is, &weight, 1)) {
        ZtError("Unable to read weight for flex effect.");
        return false;
    }
    return true;
}

// Reports nothing itself: a failed stream stays failed, and ZaVertex::writeV1 tests it at the end
// of the line.
bool ZaVertexFlexEffect::write(std::ostream& os) const {
    os << ZaV1Float{weight};
    return true;
}

bool ZaVertexFlex2Effect::read(std::istream& is) {
    if (!ZaReadFloats(is, &weight, 1)) {
        ZtError("Unable to read weight for flex2 effect.");
        return false;
    }
    if (!ZaReadInt(is, bodyId)) {
        ZtError("Unable to read body ID for flex2 effect.");
        return false;
    }
    return true;
}

bool ZaVertexFlex2Effect::write(std::ostream& os) const {
    os << ZaV1Float{weight} << ' ' << bodyId;
    return true;
}

// ---------------------------------------------------------------------------
// Effect list

ZaVertexEffects::Record* ZaVertexEffects::allocate(Record* old, int count) {
    // One block holds the record and, right behind it, its effect pointers. Resizing moves the
    // pointers but not the effects, so an effect's address stays valid while the list grows.
    size_t bytes = sizeof(Record) + static_cast<size_t>(count) * sizeof(Za_VertexEffect*);
    void* p = old ? std::realloc(old, bytes) : std::malloc(bytes);
    if (!p)
        ZtArrayAllocFailure(count, static_cast<long long>(bytes));
    return static_cast<Record*>(p);
}

// Shares the other list's record instead of cloning its effects; own() separates them at the first
// change. The new reference is counted before the old one is dropped, so that assigning a list to
// itself cannot free the record in between.
void ZaVertexEffects::assign(const ZaVertexEffects& other) {
    if (other.record_)
        ++other.record_->refs;
    clear();
    record_ = other.record_;
}

// Gives this list a record of its own before a change. With three holders, this one gets clones in
// a record with one reference and the other two keep the old record, which therefore never needs
// freeing here. Effect pointers fetched before the call may afterwards belong to the other holders
// only.
void ZaVertexEffects::own() {
    if (!record_ || record_->refs == 1)
        return;
    const int n = record_->count;
    Record* mine = allocate(nullptr, n);
    mine->refs = 1;
    mine->count = n;
    for (int i = 0; i < n; ++i)
        mine->items()[i] = record_->items()[i]->clone();
    --record_->refs;
    record_ = mine;
}

// The way to an effect that is going to be changed. The index must be valid, and the pointer
// returned has to be used in place of one read earlier, since own() may have replaced the effect
// by a clone.
Za_VertexEffect* ZaVertexEffects::edit(int i) {
    own();
    return record_->items()[i];
}

// Takes ownership of the effect: the last holder of the record deletes it. The list must be
// unshared first, because resizing a shared record would pull it from under the other holders.
void ZaVertexEffects::append(Za_VertexEffect* effect) {
    own();
    const int n = count();
    record_ = allocate(record_, n + 1);
    // Needed for the first effect, when the record is fresh and its fields are not yet set.
    record_->refs = 1;
    record_->count = n + 1;
    record_->items()[n] = effect;
}

// Hands the effect at i to the caller, who must delete it. The last effect fills the gap, so order
// is not kept: taking 0 from A, B, C leaves C, B. In a shared list the result is a clone, not the
// object seen at i before.
Za_VertexEffect* ZaVertexEffects::take(int i) {
    own();
    Za_VertexEffect* effect = record_->items()[i];
    const int n = record_->count - 1;
    record_->items()[i] = record_->items()[n];
    if (n == 0) {
        std::free(record_);
        record_ = nullptr;
    } else {
        record_ = allocate(record_, n);
        record_->count = n;
    }
    return effect;
}

// Drops this list's reference, and frees effects and record when it was the last one. The list
// must have a record.
void ZaVertexEffects::release() {
    Record* r = record_;
    record_ = nullptr;
    if (--r->refs > 0)
        return;
    for (int i = 0; i < r->count; ++i)
        delete r->items()[i];
    std::free(r);
}

// ---------------------------------------------------------------------------
// Vertex

ZaVertex& ZaVertex::operator=(const ZaVertex& other) {
    if (this != &other) {
        setPoint(other);
        effects = other.effects;
    }
    return *this;
}

// The matrix is stored column by column with the translation in m[12] to m[14]; the fourth row is
// not used, so there is no division by w. The old coordinates are saved first because each result
// needs all three. Points held by the effects are not moved.
void ZaVertex::transform(const float m[16]) {
    float px = x, py = y, pz = z;
    x = m[0] * px + m[4] * py + m[8] * pz + m[12];
    y = m[1] * px + m[5] * py + m[9] * pz + m[13];
    z = m[2] * px + m[6] * py + m[10] * pz + m[14];
}

void ZaVertex::addEffect(Za_VertexEffect* effect) { effects.append(effect); }

// True means the list now owns the effect. False means its weight was added to the flex effect
// already there, 0.25 and 0.5 giving 0.75, and the caller still owns the object and has to delete
// it.
bool ZaVertex::addFlexEffect(ZaVertexFlexEffect* effect) {
    for (int i = 0; i < effects.count(); ++i)
        if (ZaAsFlexEffect(effects[i])) {
            // Looked up through edit() so that the sum lands in this vertex's own effect and not
            // in one shared with a copy.
            ZaAsFlexEffect(effects.edit(i))->weight += effect->weight;
            return false;
        }
    addEffect(effect);
    return true;
}

// Ownership follows the same rule as in addFlexEffect, but effects merge only when they name the
// same body, so a vertex can hold one for each of several bodies.
bool ZaVertex::addFlex2Effect(ZaVertexFlex2Effect* effect) {
    for (int i = 0; i < effects.count(); ++i) {
        const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(effects[i]);
        if (f && f->bodyId == effect->bodyId) {
            ZaAsFlex2Effect(effects.edit(i))->weight += effect->weight;
            return false;
        }
    }
    addEffect(effect);
    return true;
}

// Finds the effect by address, not by value, and does nothing when it is not in the list. It is
// not deleted: the caller gets it back. The effects that remain may change their order, as take()
// fills the gap with the last one.
void ZaVertex::removeEffect(Za_VertexEffect* effect) {
    for (int i = 0; i < effects.count(); ++i)
        if (effects[i] == effect) {
            // A list shared against the contract hands out a clone: that
            // one is not the caller's, so it goes.
            Za_VertexEffect* taken = effects.take(i);
            if (taken != effect)
                delete taken;
            return;
        }
}

// Only a match goes through edit(), so a vertex that does not name oldId keeps sharing its list.
// Nothing is merged: if newId was already named, two effects for that body remain, which
// hasDistinctFlex2Bodies reports.
void ZaVertex::renumberFlex2Body(int oldId, int newId) {
    for (int i = 0; i < effects.count(); ++i) {
        const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(effects[i]);
        if (f && f->bodyId == oldId)
            ZaAsFlex2Effect(effects.edit(i))->bodyId = newId;
    }
}

// Scales the flex2 weights down to a sum of 1 when they exceed it: 0.75 and 0.75 add up to 1.5 and
// become 0.5 each. Smaller sums stay as they are, and plain flex weights neither count nor change.
void ZaVertex::normalizeFlex2Weights() {
    float sum = 0;
    for (const Za_VertexEffect* e : effects)
        if (const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(e))
            sum += f->weight;
    // Written as a negation so that a NaN sum also leaves here.
    if (!(sum > 1))
        return;
    float scale = 1 / sum;
    for (int i = 0; i < effects.count(); ++i)
        if (ZaAsFlex2Effect(effects[i]))
            ZaAsFlex2Effect(effects.edit(i))->weight *= scale;
}

// Adds to what the list already holds, so one list can gather the bodies of many vertices without
// repeats. The search is linear in the number of ids.
void ZaVertex::collectFlex2BodyIds(ZtList<int>& ids) const {
    for (int i = 0; i < effects.count(); ++i) {
        const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(effects[i]);
        if (!f)
            continue;
        bool known = false;
        for (int& id : ids.items())
            if (id == f->bodyId) {
                known = true;
                break;
            }
        if (!known)
            ids.append(f->bodyId);
    }
}

bool ZaVertex::hasDistinctFlex2Bodies() const {
    std::set<int> seen;
    for (const Za_VertexEffect* e : effects)
        if (const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(e))
            if (!seen.insert(f->bodyId).second)
                return false;
    return true;
}

void ZaVertex::clear() {
    x = y = z = 0;
    effects.clear();
}

void ZaVertex::swap(ZaVertex& other) {
    // Copies the coordinates alone; the effects change places through their lists below.
    ZtPoint p = other;
    other.setPoint(*this);
    setPoint(p);
    effects.swap(other.effects);
}

// Effects are added to those the vertex already has, as the list is not emptied first, and those
// read before a failure stay. The tail "2 0.25 2 0.5 -1" on a vertex without effects leaves one
// flex effect of weight 0.75 and raises *mergeCount by one.
bool ZaVertex::readV1(std::istream& is, int* mergeCount) {
    if (!ZaReadPoint(is, *this)) {
        ZtError("Unable to read x,y and z.");
        return false;
    }
    for (;;) {
        int code = 0;
        if (!(is >> code)) {
            ZtError("Unable to read effect type.");
            return false;
        }
        Za_VertexEffect* effect = nullptr;
        const char* failure = nullptr;
        switch (code) {
        case -1: return true;
        case 0:
            effect = new ZaVertexBulgeEffect;
            failure = "Unable to read bulge effect.";
            break;
        case 1:
            effect = new ZaVertexMorphL1V2Effect;
            failure = "Unable to read morph effect.";
            break;
        case 2:
            effect = new ZaVertexFlexEffect;
            failure = "Unable to read flex effect.";
            break;
        case 3:
            effect = new ZaVertexFlex2Effect;
            failure = "Unable to read flex2 effect.";
            break;
        // The number of fields behind an unknown code is not known, so reading cannot skip ahead
        // to the next effect.
        default: ZtError("Unknown vertex effect type - %d.", code); return false;
        }
        if (!effect->read(is)) {
            ZtError("%s", failure);
            // The effect has not joined the list yet, so it is still ours to delete.
            delete effect;
            return false;
        }
        bool kept = true;
        if (code == 2)
            kept = addFlexEffect(static_cast<ZaVertexFlexEffect*>(effect));
        else if (code == 3)
            kept = addFlex2Effect(static_cast<ZaVertexFlex2Effect*>(effect));
        else
            addEffect(effect);
        if (!kept) {
            // Its weight is already in the earlier effect; the object itself was not taken over.
            delete effect;
            if (mergeCount)
                ++*mergeCount;
        }
    }
}

bool ZaVertex::writeV1(std::ostream& os) const {
    ZaWriteV1Point(os, *this);
    if (!os) {
        ZtError("Unable to write x,y and z.");
        return false;
    }
    // Flex effects and the line's end are gathered and written at once;
    // what cannot be (another kind of effect, a stream set up otherwise)
    // goes through the stream after what was gathered.
    char line[512];
    char* end = line;
    auto flush = [&] {
        os.write(line, end - line);
        end = line;
    };
    for (const Za_VertexEffect* e : effects) {
        // Leaves at least 160 characters free. A flex2 effect needs at most 100 of them (two
        // numbers of 80 and 16 characters and four more), so the closing "-1" and line end fit
        // behind it without another test.
        if (end - line > static_cast<long>(sizeof line) - 2 * kZaV1FloatRoom)
            flush();
        if (char* put = gatherFlexEffect(os, *e, end)) {
            end = put;
            continue;
        }
        // What was gathered must go out before the stream is used directly, or the effects would
        // change their order in the line.
        flush();
        int code = ZaVertexEffectFileCode(e->type);
        if (code < 0) {
            // The file form has no code for it; the rest of the line must
            // stay readable, so nothing of it is written.
            std::cout << "Unknown effect type" << std::endl;
            continue;
        }
        os << code << ' ';
        if (!e->write(os)) {
            ZtError("Unable to write effect.");
            return false;
        }
        os << ' ';
    }
    std::memcpy(end, "-1\n", 3);
    end += 3;
    flush();
    if (!os) {
        ZtError("Unable to write file.");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Flexible vertex

bool ZaFlexibleVertex::readV1(std::istream& is) {
    // The mode comes before the coordinates, in the order writeV1 puts them out.
    if (!ZaReadInt(is, mode)) {
        ZtError("Unable to read mode.");
        return false;
    }
    return ZaVertex::readV1(is);
}

bool ZaFlexibleVertex::writeV1(std::ostream& os) const {
    os << ' ' << mode << '\n';
    if (!os) {
        ZtError("Unable to write mode.");
        return false;
    }
    return ZaVertex::writeV1(os);
}

ZtPoint ZaVertexArrayNormal(const ZtArray<ZaVertex>& vertices) {
    ZtPoint normal;
    if (vertices.count == 0)
        return normal;
    // The normal is computed from an array of plain points, so the coordinates are copied out of
    // the corners first. An empty array has already returned a default point.
    ZtArray<ZtPoint> points;
    points.setSize(vertices.count);
    for (int i = 0; i < vertices.count; ++i)
        points.items[i] = vertices.items[i];
    ZtPolygonNormal(normal, points);
    return normal;
}

void ZaRenumberFlex2Body(ZtArray<ZaVertex>& corners, int oldId, int newId) {
    for (int i = 0; i < corners.count; ++i)
        corners.items[i].renumberFlex2Body(oldId, newId);
}

// Swaps from both ends towards the middle: with five corners 0 and 4, then 1 and 3, while 2 stays.
// An empty array starts with j at -1 and does nothing.
void ZaReverseCorners(ZtArray<ZaVertex>& corners) {
    for (int i = 0, j = corners.count - 1; i < j; ++i, --j)
        corners.items[i].swap(corners.items[j]);
}

// ---------------------------------------------------------------------------
// Storage of vertex arrays

template <>
void ZtArray<ZaVertex>::reallocStorage(int n) {
    // Changes storage and count only; no corner is constructed or destroyed here. The items lie
    // either in the room of a ZaCornerArray or on the heap, and corners that have moved to the
    // heap stay there when the array shrinks.
    ZaVertex* room = ZaCornerArray::roomOf(this);
    if (items == room && n <= ZaCornerArray::kInline) {
        count = n < 0 ? 0 : n;
        return;
    }
    // Items in the room were dealt with above, so free() only ever gets a heap block or null.
    if (n <= 0) {
        std::free(static_cast<void*>(items));
        items = nullptr;
        count = 0;
        return;
    }
    const size_t bytes = static_cast<size_t>(n) * sizeof(ZaVertex);
    void* p = nullptr;
    // The room did not come from malloc, so realloc must not be given it. The old corners are not
    // destroyed, since their effect lists now belong to the bitwise copies.
    if (items == room) {
        // Out of the room: the corners move bitwise, as realloc would.
        p = std::malloc(bytes);
        if (p)
            std::memcpy(p, static_cast<void*>(items),
                        static_cast<size_t>(count) * sizeof(ZaVertex));
    } else {
        p = items ? std::realloc(static_cast<void*>(items), bytes) : std::malloc(bytes);
    }
    if (!p)
        ZtArrayAllocFailure(n, static_cast<long long>(bytes));
    items = static_cast<ZaVertex*>(p);
    // Set last, because the copy out of the room needs the old count.
    count = n;
}

// Destroying the corners lets go of their effect lists. The room is part of the array object and
// is not freed; items keeps pointing at it, so the array can be filled again.
template <>
void ZtArray<ZaVertex>::freeStorage() {
    for (int i = 0; i < count; ++i)
        items[i].~ZaVertex();
    if (items != ZaCornerArray::roomOf(this)) {
        std::free(static_cast<void*>(items));
        items = nullptr;
    }
    count = 0;
}
