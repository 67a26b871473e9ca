// The corner of every geometry element: a position in the local frame of
// the element's body plus the vertex effects that deform it at display
// time (flex toward the body's flex transform, flex2 toward another body,
// blend along a slider-driven vector, and the morph and bulge effects that
// version-1 files carry without further meaning). Also the corner of a
// flexible polygon, which adds a mode, and the version-1 text form of both.
// Applying effects to positions is the job of the vertex visitors
// (model/ZaVertexVisitor.h).
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"

#include <iosfwd>

// --- [SECTION] Effects

// The base of every effect. `type` picks the kind in the system's switches;
// the drawing library derives its own effect classes from these.
class Za_VertexEffect {
public:
    static constexpr int kMagic = 8525588;
    enum Type { Morph = 0, Bulge = 1, Flex = 2, Flex2 = 3, Blend = 4 };

    explicit Za_VertexEffect(int typeValue) : type(typeValue) {}
    virtual ~Za_VertexEffect() { magic = 0; }

    // The effect's fields in their version-1 text form (after its code).
    // False after a message on the global error state.
    virtual bool read(std::istream& is) = 0;
    virtual bool write(std::ostream& os) const = 0;
    // A new copy owned by the caller.
    virtual Za_VertexEffect* clone() const = 0;

    int magic = kMagic;   // kMagic while alive, 0 after destruction
    int type;             // Type

protected:
    Za_VertexEffect(const Za_VertexEffect& other) : type(other.type) {}
    Za_VertexEffect& operator=(const Za_VertexEffect&) = delete;
};

// The version-1 code of an effect type (morph 1, bulge 0, flex 2, flex2 3);
// -1 for a type the file form has no code for (blend).
int ZaVertexEffectFileCode(int type);

class ZaVertexMorphL1V2Effect : public Za_VertexEffect {
public:
    ZaVertexMorphL1V2Effect() : Za_VertexEffect(Morph) {}
    bool read(std::istream& is) override;
    bool write(std::ostream& os) const override;
    Za_VertexEffect* clone() const override { return new ZaVertexMorphL1V2Effect(*this); }

    ZtPoint op;
    int vn = 0;
    float lv = 0;
    float uv = 0;
};

class ZaVertexBulgeEffect : public Za_VertexEffect {
public:
    ZaVertexBulgeEffect() : Za_VertexEffect(Bulge) {}
    bool read(std::istream& is) override;
    bool write(std::ostream& os) const override;
    Za_VertexEffect* clone() const override { return new ZaVertexBulgeEffect(*this); }

    ZtPoint bo;
    ZtPoint bc;
    float br = 0;
    int vn = 0;
    float fv = 0;
};

// A weight toward the position the body's own flex transform gives.
class ZaVertexFlexEffect : public Za_VertexEffect {
public:
    explicit ZaVertexFlexEffect(float w = 0) : Za_VertexEffect(Flex), weight(w) {}
    bool read(std::istream& is) override;
    bool write(std::ostream& os) const override;
    Za_VertexEffect* clone() const override { return new ZaVertexFlexEffect(*this); }

    float weight;
};

// A weight toward the position the vertex would have on another body.
class ZaVertexFlex2Effect : public Za_VertexEffect {
public:
    explicit ZaVertexFlex2Effect(float w = 0, int body = 0)
        : Za_VertexEffect(Flex2), weight(w), bodyId(body) {}
    bool read(std::istream& is) override;
    bool write(std::ostream& os) const override;
    Za_VertexEffect* clone() const override { return new ZaVertexFlex2Effect(*this); }

    float weight;
    int bodyId;   // the other body
};

// An offset scaled by the value of one slider of a slider group. Version-1
// files have no form for it: read and write do nothing.
class ZaVertexBlendEffect : public Za_VertexEffect {
public:
    ZaVertexBlendEffect() : Za_VertexEffect(Blend) {}
    bool read(std::istream&) override { return true; }
    bool write(std::ostream&) const override { return true; }
    Za_VertexEffect* clone() const override { return new ZaVertexBlendEffect(*this); }

    ZtPoint vector;
    ZtStr sliderGroup = "";
    ZtStr sliderName = "";
};

// The effect as a flex or flex2 effect, or null for any other kind.
ZaVertexFlexEffect* ZaAsFlexEffect(Za_VertexEffect* effect);
const ZaVertexFlexEffect* ZaAsFlexEffect(const Za_VertexEffect* effect);
ZaVertexFlex2Effect* ZaAsFlex2Effect(Za_VertexEffect* effect);
const ZaVertexFlex2Effect* ZaAsFlex2Effect(const Za_VertexEffect* effect);

// --- [SECTION] The effect list

// A vertex's effects in the order added, owned. Copies share the effects
// they were copied from (the corners of one model vertex all hold the same
// list) until one of them is edited: every editing call first gives the
// list effects of its own, clones of the shared ones, so that an edit never
// reaches another list. Reading gives const effects; an effect is changed
// through edit(i). Never holds a null entry.
class ZaVertexEffects {
public:
    ZaVertexEffects() = default;
    ZaVertexEffects(const ZaVertexEffects& other) : record_(other.record_) {
        if (record_)
            ++record_->refs;
    }
    // Most vertices of a model have no effects: assigning and destroying
    // empty lists stay inline and do nothing.
    ZaVertexEffects& operator=(const ZaVertexEffects& other) {
        if (record_ != other.record_)
            assign(other);
        return *this;
    }
    ~ZaVertexEffects() { clear(); }

    int count() const { return record_ ? record_->count : 0; }
    bool isEmpty() const { return count() == 0; }
    const Za_VertexEffect* operator[](int i) const { return record_->items()[i]; }
    const Za_VertexEffect* const* begin() const { return record_ ? record_->items() : nullptr; }
    const Za_VertexEffect* const* end() const { return begin() + count(); }

    // --- Editing (each makes the list's effects its own first)
    // Effect i, to change in place.
    Za_VertexEffect* edit(int i);
    // Appends the effect, which the list owns from then on.
    void append(Za_VertexEffect* effect);
    // Takes effect i out (the last effect moves into its slot); the caller
    // owns it from then on.
    Za_VertexEffect* take(int i);
    // Empties the list, deleting the effects no other list shares.
    void clear() {
        if (record_)
            release();
    }
    // Exchanges the contents of two lists without copying an effect.
    void swap(ZaVertexEffects& other) {
        Record* r = record_;
        record_ = other.record_;
        other.record_ = r;
    }
    // True when both lists hold the very same effects: one is an unedited
    // copy of the other (empty lists share nothing).
    bool sharedWith(const ZaVertexEffects& other) const {
        return record_ && record_ == other.record_;
    }

private:
    // The effect pointers follow the header in one allocation that holds
    // exactly `count` of them.
    struct Record {
        int refs;   // lists holding the record
        int count;  // effects
        Za_VertexEffect** items() { return reinterpret_cast<Za_VertexEffect**>(this + 1); }
    };
    static_assert(sizeof(Record) % alignof(Za_VertexEffect*) == 0, "effects follow the header");
    static Record* allocate(Record* old, int count);
    // Makes the record the list's own (cloning every effect of a shared one).
    void own();
    // operator= and clear() for a list that holds a record.
    void assign(const ZaVertexEffects& other);
    void release();

    Record* record_ = nullptr;  // null when empty
};
ZT_BITWISE_MOVABLE(ZaVertexEffects);

// --- [SECTION] Vertices

class ZaVertex : public ZtPoint {
public:
    ZaVertex() = default;
    ZaVertex(float px, float py, float pz) : ZtPoint(px, py, pz) {}
    explicit ZaVertex(const ZtPoint& p) : ZtPoint(p) {}
    // Copies the position; the copy shares the effects (see
    // ZaVertexEffects), so editing either leaves the other as it was.
    ZaVertex(const ZaVertex& other) = default;
    ZaVertex& operator=(const ZaVertex& other);
    ~ZaVertex() = default;

    // The position only; the effects stay.
    void setPoint(const ZtPoint& p) {
        x = p.x;
        y = p.y;
        z = p.z;
    }
    // p = M x (p, 1) with the 4x4 column-major matrix m (translation in
    // m[12..14]); the fourth row is ignored.
    void transform(const float m[16]);

    // Appends the effect, which the vertex owns from then on.
    void addEffect(Za_VertexEffect* effect);
    // Merges the weight into the first flex effect (true: appended and now
    // owned; false: merged, the caller still owns it).
    bool addFlexEffect(ZaVertexFlexEffect* effect);
    // Merges the weight into the first flex2 effect naming the same body;
    // the result as for addFlexEffect.
    bool addFlex2Effect(ZaVertexFlex2Effect* effect);
    // Takes the first slot holding the effect out (the last effect moves
    // into it); the caller takes the effect over. Absent: nothing happens.
    // The effect must be the vertex's own: added, or got from
    // effects.edit(), after the vertex was last copied or assigned.
    void removeEffect(Za_VertexEffect* effect);

    void renumberFlex2Body(int oldId, int newId);
    // Deletes each flex2 effect whose body id passes the test (the last
    // effect moves into each gap); true when one was deleted.
    template <class Test>
    bool deleteFlex2Effects(Test named);
    // Scales the flex2 weights down to a sum of 1 when they sum to more.
    void normalizeFlex2Weights();
    // Appends each flex2 body id the list does not hold yet.
    void collectFlex2BodyIds(ZtList<int>& ids) const;
    // No two flex2 effects name the same body.
    bool hasDistinctFlex2Bodies() const;
    // Deletes every flex2 effect naming the body (the last effect moves
    // into each gap).
    void removeFlex2Effects(int bodyId);

    // Position (0, 0, 0), every effect deleted.
    void clear();
    // Exchanges position and effects with another vertex.
    void swap(ZaVertex& other);

    // The version-1 vertex form, see ZaVertex.cpp. mergeCount, when given,
    // counts the flex weights merged into earlier effects. False after a
    // message on the global error state.
    bool readV1(std::istream& is, int* mergeCount = nullptr);
    bool writeV1(std::ostream& os) const;

    ZaVertexEffects effects;
};
ZT_BITWISE_MOVABLE(ZaVertex);

// Arrays of vertices allocate through these two steps, which leave the room
// a ZaCornerArray keeps inside itself to that array instead of handing it to
// realloc and free (see ZaCornerArray below).
template <>
void ZtArray<ZaVertex>::reallocStorage(int n);
template <>
void ZtArray<ZaVertex>::freeStorage();

template <class Test>
bool ZaVertex::deleteFlex2Effects(Test named) {
    bool deleted = false;
    int i = 0;
    while (i < effects.count()) {
        const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(effects[i]);
        if (f && named(f->bodyId)) {
            delete effects.take(i);
            deleted = true;
        } else {
            ++i;
        }
    }
    return deleted;
}

// The corner of a flexible polygon: a vertex with a per-corner mode that
// the files carry.
class ZaFlexibleVertex : public ZaVertex {
public:
    ZaFlexibleVertex() = default;
    ZaFlexibleVertex(const ZaFlexibleVertex& other) = default;
    ZaFlexibleVertex& operator=(const ZaFlexibleVertex& other) = default;
    ~ZaFlexibleVertex() = default;

    // The mode, then the vertex line; false after a message.
    bool readV1(std::istream& is);
    bool writeV1(std::ostream& os) const;

    int mode = 0;
};
ZT_BITWISE_MOVABLE(ZaFlexibleVertex);

// The unit normal (Newell's method) of the polygon through the vertices'
// positions; the zero vector for a degenerate or empty array.
ZtPoint ZaVertexArrayNormal(const ZtArray<ZaVertex>& vertices);

// --- [SECTION] Corner arrays of the elements

// The corners of a polygon: an array of vertices that keeps up to kInline
// corners in room inside itself, so that a triangle or a quad needs no
// storage block of its own. Beyond kInline corners they move to allocated
// storage as in any array, and stay in allocated storage from then on. An
// empty corner array's items point at its room rather than being null.
class ZaCornerArray : public ZtDArray<ZaVertex> {
public:
    static constexpr int kInline = 4;

    ZaCornerArray() { items = roomOf(this); }
    ZaCornerArray(const ZaCornerArray& other) : ZaCornerArray() {
        ZtArray<ZaVertex>::operator=(other);
    }
    ZaCornerArray& operator=(const ZaCornerArray& other) {
        ZtArray<ZaVertex>::operator=(other);
        return *this;
    }
    // A copy of any array of vertices.
    ZaCornerArray& operator=(const ZtArray<ZaVertex>& other) {
        ZtArray<ZaVertex>::operator=(other);
        return *this;
    }
    ~ZaCornerArray() override = default;

    // Where the room of a corner array at that address starts: right after
    // its array part. For any other array of vertices this is an address
    // its storage never has (the bytes after the array belong to something
    // else, and an allocator's blocks never start there).
    static ZaVertex* roomOf(const ZtArray<ZaVertex>* array) {
        const char* end = reinterpret_cast<const char*>(array) + sizeof(ZtDArray<ZaVertex>);
        return reinterpret_cast<ZaVertex*>(const_cast<char*>(end));
    }

private:
    // Reached only through roomOf.
    [[maybe_unused]] alignas(ZaVertex) unsigned char room_[kInline * sizeof(ZaVertex)];
};
static_assert(sizeof(ZaCornerArray) ==
                  sizeof(ZtDArray<ZaVertex>) + ZaCornerArray::kInline * sizeof(ZaVertex),
              "the room of a corner array must follow its array part directly");

void ZaRenumberFlex2Body(ZtArray<ZaVertex>& corners, int oldId, int newId);
// The corners in reverse order (effects move with them).
void ZaReverseCorners(ZtArray<ZaVertex>& corners);
