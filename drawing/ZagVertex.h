// The drawable vertex: a position, a normal and the vertex effects (owned)
// that deform it each frame, converted from a model vertex; one vertex is
// shared by every element of a body that has a corner at its position. Also
// the drawable effect classes (morph, bulge, flex, flex2, blend), the
// re-weighting of flex effects when bodies are renumbered or deleted, the
// conversion back to model vertices, and the polygon normal.
//
// Per-frame evaluation belongs to the body; the effects here hold what it
// reads. Only the flex effect applies itself.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtBlockPool.h"
#include "base/ZtPoint.h"
#include "model/ZaVertex.h"

#include <map>

class ZtCoordSystem;
class ZagSliderGroup;
class ZagVertex;

// --- [SECTION] Effects

// The base of the drawable effects. The model's read and write slots do
// nothing for them; clone gives cloneEffect.
class Zag_VertexEffect : public Za_VertexEffect {
public:
    explicit Zag_VertexEffect(int typeValue) : Za_VertexEffect(typeValue) {}

    bool read(std::istream&) override { return true; }
    bool write(std::ostream&) const override { return true; }
    Za_VertexEffect* clone() const override { return cloneEffect(); }

    // A new effect of the same class and values, owned by the caller.
    virtual Zag_VertexEffect* cloneEffect() const = 0;
    // Deforms v; m is the flex matrix the drawing context supplies.
    virtual void apply(ZagVertex& v, const ZtCoordSystem& m) const = 0;

protected:
    Zag_VertexEffect(const Zag_VertexEffect& other) = default;
};

// Carried from version-1 files, never evaluated.
class ZagVertexMorphL1V2Effect : public Zag_VertexEffect {
public:
    ZagVertexMorphL1V2Effect() : Zag_VertexEffect(Morph) {}
    Zag_VertexEffect* cloneEffect() const override { return new ZagVertexMorphL1V2Effect(*this); }
    void apply(ZagVertex&, const ZtCoordSystem&) const override {}

    ZtPoint op;
    int vn = 0;
    float lv = 0;
    float uv = 0;
};

// Carried from version-1 files, never evaluated.
class ZagVertexBulgeEffect : public Zag_VertexEffect {
public:
    ZagVertexBulgeEffect() : Zag_VertexEffect(Bulge) {}
    Zag_VertexEffect* cloneEffect() const override { return new ZagVertexBulgeEffect(*this); }
    void apply(ZagVertex&, const ZtCoordSystem&) const override {}

    ZtPoint bo;
    ZtPoint bc;
    float br = 0;
    int vn = 0;
    float fv = 0;
};

// Pulls the vertex by `weight` toward its position expressed in the frame
// of the flex matrix (the rotation transposed, the translation removed).
class ZagVertexFlexEffect : public Zag_VertexEffect {
public:
    explicit ZagVertexFlexEffect(float w = 0) : Zag_VertexEffect(Flex), weight(w) {}
    Zag_VertexEffect* cloneEffect() const override { return new ZagVertexFlexEffect(*this); }
    void apply(ZagVertex& v, const ZtCoordSystem& m) const override;

    float weight;
};

// Pulls the vertex by `weight` toward body `bodyId`; the body evaluates it.
class ZagVertexFlex2Effect : public Zag_VertexEffect {
public:
    ZagVertexFlex2Effect(float w, int body) : Zag_VertexEffect(Flex2), weight(w), bodyId(body) {}
    Zag_VertexEffect* cloneEffect() const override { return new ZagVertexFlex2Effect(*this); }
    void apply(ZagVertex&, const ZtCoordSystem&) const override {}

    float weight;
    int bodyId;
};

// Adds `delta` times the value of one slider; the body evaluates it.
class ZagVertexBlendEffect : public Zag_VertexEffect {
public:
    // delta from the model effect; the group is the first of groups with
    // the effect's group name and the slider its slider of that name. No
    // such group: unresolved (null, -1); no such slider: index -1.
    ZagVertexBlendEffect(const ZaVertexBlendEffect& effect, const ZtArray<ZagSliderGroup*>& groups);
    // delta, the group and the slider's index in it, found by the caller
    // (null, -1: unresolved).
    ZagVertexBlendEffect(const ZtPoint& deltaValue, ZagSliderGroup* groupValue, int slider)
        : Zag_VertexEffect(Blend), delta(deltaValue), sliderIndex(slider), group(groupValue) {}
    Zag_VertexEffect* cloneEffect() const override { return new ZagVertexBlendEffect(*this); }
    void apply(ZagVertex&, const ZtCoordSystem&) const override {}
    // A group and a slider of it.
    bool isResolved() const;

    ZtPoint delta;
    int sliderIndex = -1;             // -1 when unresolved
    ZagSliderGroup* group = nullptr;  // not owned; null when unresolved
};

// Flex weights per body id, ascending.
using ZagFlexWeights = std::map<int, float>;

// --- [SECTION] Vertices

class ZagVertex : public ZtPoint {
public:
    static constexpr int kMagic = 1151866;

    ZagVertex() = default;
    explicit ZagVertex(const ZtPoint& p) : ZtPoint(p) {}
    // The position and a drawable copy of each effect of the model vertex:
    // flex and flex2 effects of weight 0 are dropped, blend effects are
    // resolved against the groups; an effect of unknown type is skipped
    // with "Unknown vertex effect" on standard output.
    ZagVertex(const ZaVertex& v, const ZtArray<ZagSliderGroup*>& groups);
    ZagVertex(const ZagVertex&) = delete;
    ZagVertex& operator=(const ZagVertex&) = delete;
    // Deletes every effect; the magic word becomes 0.
    virtual ~ZagVertex();

    // Vertices live in the block pool: a large body holds hundreds of
    // thousands, built again whenever its model is read again.
    static void* operator new(size_t size) { return ZtBlockPool::allocate(size); }
    static void operator delete(void* block, size_t size) { ZtBlockPool::release(block, size); }
    // Construction in place stays as it is.
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // --- The effect list
    // Appends e, which the vertex owns from then on.
    void addEffect(Zag_VertexEffect* e);
    // Deletes e when the list holds it (the last effect moves into its
    // slot); otherwise nothing changes.
    void removeEffect(Zag_VertexEffect* e);
    bool hasEffects() const { return effects.count > 0; }
    bool hasEffect(const Zag_VertexEffect* e) const;
    // Every effect carries the effect magic word.
    bool effectsValid() const;
    bool hasDuplicateEffects() const;
    // The sum of the flex and flex2 weights.
    float totalFlexWeight() const;
    void setNormal(const ZtPoint& n) { normal = n; }
    // The position becomes base, then each effect applies itself in order.
    void applyEffects(const ZtPoint& base, const ZtCoordSystem& m);

    // --- Flex weights by body id. Flex effects count under flexId (the
    // parent's id), flex2 effects under their body; the own body takes what
    // is left up to 1 and is never stored as an effect.
    void remapFlex2Target(int oldId, int newId);
    // Deletes the flex2 effects toward bodyId and, when bodyId is flexId,
    // every flex effect.
    void removeFlexEffects(int bodyId, int flexId);
    // Deletes every flex and flex2 effect; the others keep their order.
    void removeAllFlexEffects();
    // Adds the weights to the map and gives ownId the rest up to 1 (an
    // empty map: ownId 1); the own share, which is 0 when the others sum to
    // 1 (then no ownId entry is made).
    float collectFlexWeights(ZagFlexWeights& weights, int ownId, int flexId) const;
    // Replaces the flex effects by one per entry in key order: flexId a flex
    // effect, ownId none, any other id a flex2 effect toward it.
    void rebuildFlexEffects(const ZagFlexWeights& weights, int ownId, int flexId);
    // Moves the weight of fromId onto toId and rebuilds the effects with the
    // new flex id.
    void moveFlexWeight(int fromId, int toId, int ownId, int oldFlexId, int newFlexId);

    // --- Back to model data
    // Sets out's position and appends model effects: each flex or flex2
    // weight toward its mapped body id (a flex effect when that id is
    // flexTargetId, else flex2) unless the mapped id is skipId, each resolved
    // blend effect (its group appended to groupsUsed once, when given), and
    // the own body's rest under the mapped ownId. idMap maps ids (an id
    // outside it maps to -1); without it ids stay. Morph and bulge are not
    // written.
    void toModelVertex(ZaVertex& out, int ownId, int skipId, int flexId, int flexTargetId,
                       const ZtArray<int>* idMap, ZtDArray<ZagSliderGroup*>* groupsUsed) const;

private:
    friend class ZagVertexKeyMap;
    // The first slot of the vertex's keys while a key map is being made
    // over it in a lane (one per ZagVertexKeyMap::Lane), -1 at all other
    // times.
    mutable int keySlot_[2] = {-1, -1};

public:
    ZtDArray<Zag_VertexEffect*> effects;  // owned, in the order added
    int magic = kMagic;                   // kMagic while alive, 0 after destruction
    ZtPoint normal;                       // set by the body or setNormal
};
ZT_BITWISE_MOVABLE(ZagVertex);

// The corner of a flexible polygon: a vertex with the mode of its model
// vertex.
class ZagFlexibleVertex : public ZagVertex {
public:
    ZagFlexibleVertex() = default;
    ZagFlexibleVertex(const ZaFlexibleVertex& v, const ZtArray<ZagSliderGroup*>& groups)
        : ZagVertex(v, groups), mode(v.mode) {}

    int mode = 0;
};

// toModelVertex(out[i], ...) of vertices[i] for each i below both counts.
void ZagVerticesToModel(ZtArray<ZaVertex>& out, const ZtArray<ZagVertex*>& vertices, int ownId,
                        int skipId, int flexId, int flexTargetId, const ZtArray<int>* idMap,
                        ZtDArray<ZagSliderGroup*>* groupsUsed);

// --- [SECTION] Polygon normal

// out = the unit normal (Newell's method) of the polygon through the
// vertices' positions, counter-clockwise seen from the front; the result is
// the length of the unnormalised sum (out is 0, 0, 0 when it is 0).
float ZagPolygonNormal(ZtPoint& out, ZagVertex* const* vertices, int count);
