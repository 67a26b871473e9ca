/*
 * Converts model vertices into drawable ones with their own list of effects, moves them by running
 * that list, and writes them back as model data. Flex weights are stored only for the bodies that
 * pull on a vertex; the share of the owning body is implied as 1 minus the others. Edits of those
 * weights therefore collect them into a map by body id, change the map and rebuild the effects
 * from it. A plain Flex effect carries no body id, so callers pass the id it stands for as flexId.
 * Blend effects hold a group pointer and a slider index resolved at construction.
 */
#include "drawing/ZagVertex.h"

#include "base/ZtCoordSystem.h"
#include "drawing/ZagSliderGroup.h"

#include <cmath>
#include <iostream>
#include <set>

// ---------------------------------------------------------------------------
// Effects

void ZagVertexFlexEffect::apply(ZagVertex& v, const ZtCoordSystem& m) const {
    const float* s = m.s;
    // Subtracting the origin in s[12..14] and taking dot products with the three axes carries the
    // point into the frame of m, which is the inverse transform when the axes are orthonormal.
    float dx = v.x - s[12];
    float dy = v.y - s[13];
    float dz = v.z - s[14];
    float qx = s[0] * dx + s[1] * dy + s[2] * dz;
    float qy = s[4] * dx + s[5] * dy + s[6] * dz;
    float qz = s[8] * dx + s[9] * dy + s[10] * dz;
    // Blends the carried point with the current one: weight 0.25, v.x 8 and qx 4 give 4 * 0.25 + 8
    // * 0.75 = 7. All of qx, qy and qz are computed before v changes, since each depends on all
    // three old coordinates.
    float keep = 1 - weight;
    v.x = qx * weight + v.x * keep;
    v.y = qy * weight + v.y * keep;
    v.z = qz * weight + v.z * keep;
}

ZagVertexBlendEffect::ZagVertexBlendEffect(const ZaVertexBlendEffect& effect,
                                           const ZtArray<ZagSliderGroup*>& groups)
    : Zag_VertexEffect(Blend), delta(effect.vector) {
    for (int i = 0; i < groups.count; ++i) {
        ZagSliderGroup* g = groups.items[i];
        // The search ends at the first group of that name, even if it lacks the slider. The index
        // is then -1 and the effect stays unresolved.
        if (g && g->name == effect.sliderGroup) {
            group = g;
            sliderIndex = g->sliderIndex(effect.sliderName);
            return;
        }
    }
}

bool ZagVertexBlendEffect::isResolved() const {
    // The upper bound is checked as well because the index was taken at construction, and the
    // group's sliders may have been replaced by a shorter list since.
    return group && sliderIndex >= 0 && sliderIndex < group->sliders.count;
}

// ---------------------------------------------------------------------------
// Construction

ZagVertex::ZagVertex(const ZaVertex& v, const ZtArray<ZagSliderGroup*>& groups) : ZtPoint(v) {
    // Each known effect is copied into a new object that this vertex owns. Flex effects of weight
    // 0 are dropped because they would leave the point where it is, while a blend effect is kept
    // even when its slider is not found. An unknown type is reported and skipped.
    for (int i = 0; i < v.effects.count(); ++i) {
        const Za_VertexEffect* e = v.effects[i];
        switch (e->type) {
        case Za_VertexEffect::Morph: {
            auto* from = static_cast<const ZaVertexMorphL1V2Effect*>(e);
            auto* to = new ZagVertexMorphL1V2Effect;
            to->op = from->op;
            to->vn = from->vn;
            to->lv = from->lv;
            to->uv = from->uv;
            addEffect(to);
            break;
        }
        case Za_VertexEffect::Bulge: {
            auto* from = static_cast<const ZaVertexBulgeEffect*>(e);
            auto* to = new ZagVertexBulgeEffect;
            to->bo = from->bo;
            to->bc = from->bc;
            to->br = from->br;
            to->vn = from->vn;
            to->fv = from->fv;
            addEffect(to);
            break;
        }
        case Za_VertexEffect::Flex: {
            float w = static_cast<const ZaVertexFlexEffect*>(e)->weight;
            if (w != 0)
                addEffect(new ZagVertexFlexEffect(w));
            break;
        }
        case Za_VertexEffect::Flex2: {
            auto* from = static_cast<const ZaVertexFlex2Effect*>(e);
            if (from->weight != 0)
                addEffect(new ZagVertexFlex2Effect(from->weight, from->bodyId));
            break;
        }
        case Za_VertexEffect::Blend:
            addEffect(
                new ZagVertexBlendEffect(*static_cast<const ZaVertexBlendEffect*>(e), groups));
            break;
        default: std::cout << "Unknown vertex effect" << std::endl; break;
        }
    }
}

static_assert(alignof(ZagFlexibleVertex) <= ZtBlockPool::kAlignment,
              "vertices live in the block pool, whose blocks are 8-byte aligned");

ZagVertex::~ZagVertex() {
    // The vertex owns its effects, so an effect must not be listed in two vertices.
    effects.deleteAll();
    magic = 0;
}

// ---------------------------------------------------------------------------
// The effect list

void ZagVertex::addEffect(Zag_VertexEffect* e) { effects.append(e); }

// Deletes the effect only if it is in the list. The last entry fills the gap, so removing B from
// A, B, C, D leaves A, D, C, and applyEffects then runs them in that order.
void ZagVertex::removeEffect(Zag_VertexEffect* e) {
    for (int i = 0; i < effects.count; ++i) {
        if (effects.items[i] == e) {
            effects.items[i] = effects.items[effects.count - 1];
            effects.setSize(effects.count - 1);
            delete e;
            return;
        }
    }
}

// Compares pointers without following them, so e itself need not point to a live effect.
bool ZagVertex::hasEffect(const Zag_VertexEffect* e) const {
    for (int i = 0; i < effects.count; ++i)
        if (effects.items[i] == e)
            return true;
    return false;
}

bool ZagVertex::effectsValid() const {
    for (int i = 0; i < effects.count; ++i)
        if (!effects.items[i] || effects.items[i]->magic != Za_VertexEffect::kMagic)
            return false;
    return true;
}

bool ZagVertex::hasDuplicateEffects() const {
    // A set keeps each pointer once, so a smaller size means a repeat. A repeated entry matters
    // because the list owns what it points to and would delete it twice.
    std::set<const Zag_VertexEffect*> distinct(effects.items, effects.items + effects.count);
    return static_cast<int>(distinct.size()) != effects.count;
}

float ZagVertex::totalFlexWeight() const {
    float sum = 0;
    for (int i = 0; i < effects.count; ++i) {
        const Zag_VertexEffect* e = effects.items[i];
        // Sums Flex and Flex2 weights whatever body they name, unlike collectFlexWeights, which
        // leaves out a Flex2 of the owning body.
        if (e->type == Za_VertexEffect::Flex)
            sum += static_cast<const ZagVertexFlexEffect*>(e)->weight;
        else if (e->type == Za_VertexEffect::Flex2)
            sum += static_cast<const ZagVertexFlex2Effect*>(e)->weight;
    }
    return sum;
}

void ZagVertex::applyEffects(const ZtPoint& base, const ZtCoordSystem& m) {
    // Starting from base keeps repeated calls from adding up. Each effect then works on the result
    // of the one before it, and the normal is not touched here.
    x = base.x;
    y = base.y;
    z = base.z;
    for (int i = 0; i < effects.count; ++i)
        effects.items[i]->apply(*this, m);
}

// ---------------------------------------------------------------------------
// Flex weights by body id

void ZagVertex::remapFlex2Target(int oldId, int newId) {
    for (int i = 0; i < effects.count; ++i) {
        Zag_VertexEffect* e = effects.items[i];
        if (e->type == Za_VertexEffect::Flex2) {
            auto* f = static_cast<ZagVertexFlex2Effect*>(e);
            // Entries are not merged, so two effects may end up naming the same body.
            // collectFlexWeights adds such weights together.
            if (f->bodyId == oldId)
                f->bodyId = newId;
        }
    }
}

void ZagVertex::removeFlexEffects(int bodyId, int flexId) {
    int n = effects.count;
    int i = 0;
    while (i < n) {
        Zag_VertexEffect* e = effects.items[i];
        // A Flex effect names no body, so it goes only when the body being removed is the one it
        // stands for.
        bool remove = e && ((e->type == Za_VertexEffect::Flex2 &&
                             static_cast<ZagVertexFlex2Effect*>(e)->bodyId == bodyId) ||
                            (e->type == Za_VertexEffect::Flex && bodyId == flexId));
        if (!remove) {
            ++i;
            continue;
        }
        delete e;
        // The last live entry moves into the gap, and i stays put so that this entry is tested
        // too. With two Flex2 of body 3 around a blend effect, removing body 3 takes slot 0 twice
        // and leaves just the blend. The freed tail is cleared before the list is cut to n.
        effects.items[i] = effects.items[n - 1];
        effects.items[n - 1] = nullptr;
        --n;
    }
    effects.setSize(n);
}

void ZagVertex::removeAllFlexEffects() {
    int kept = 0;
    for (int i = 0; i < effects.count; ++i) {
        Zag_VertexEffect* e = effects.items[i];
        if (e->type == Za_VertexEffect::Flex || e->type == Za_VertexEffect::Flex2)
            delete e;
        else
            effects.items[kept++] = e;
    }
    effects.setSize(kept);
}

float ZagVertex::collectFlexWeights(ZagFlexWeights& weights, int ownId, int flexId) const {
    // Adds to what the map already holds, so pass an empty one for the weights of a single vertex.
    // A Flex2 of the owning body is skipped, as that share is worked out below.
    for (int i = 0; i < effects.count; ++i) {
        const Zag_VertexEffect* e = effects.items[i];
        if (e->type == Za_VertexEffect::Flex) {
            weights[flexId] += static_cast<const ZagVertexFlexEffect*>(e)->weight;
        } else if (e->type == Za_VertexEffect::Flex2) {
            auto* f = static_cast<const ZagVertexFlex2Effect*>(e);
            if (f->bodyId != ownId)
                weights[f->bodyId] += f->weight;
        }
    }
    // No flex at all means the vertex follows its own body completely.
    if (weights.empty()) {
        weights[ownId] = 1;
        return 1;
    }
    float others = 0;
    for (const auto& entry : weights)
        if (entry.first != ownId)
            others += entry.second;
    // With own id 5, a Flex of 0.25 for body 7 and a Flex2 of 0.5 for body 3, others is 0.75 and
    // body 5 gets 0.25. The rest is negative when the others exceed 1.
    float rest = 1 - others;
    if (rest == 0)
        return 0;
    weights[ownId] = rest;
    return rest;
}

void ZagVertex::rebuildFlexEffects(const ZagFlexWeights& weights, int ownId, int flexId) {
    // Old flex effects must go before new ones are added, or they would be deleted with them.
    // Other effects keep their order and now come ahead of the flexes.
    removeAllFlexEffects();
    for (const auto& entry : weights) {
        // The own weight is not stored as an effect, since it follows from the others.
        if (entry.first == ownId)
            continue;
        if (entry.first == flexId)
            addEffect(new ZagVertexFlexEffect(entry.second));
        else
            addEffect(new ZagVertexFlex2Effect(entry.second, entry.first));
    }
}

void ZagVertex::moveFlexWeight(int fromId, int toId, int ownId, int oldFlexId, int newFlexId) {
    ZagFlexWeights weights;
    // Weights are read with the old flex id and written with the new one, so the effects are
    // rebuilt even when nothing moves.
    collectFlexWeights(weights, ownId, oldFlexId);
    auto from = weights.find(fromId);
    if (fromId != toId && from != weights.end()) {
        // The weight is copied first because erasing invalidates the iterator. It is added to
        // whatever toId already has: moving body 3 to 4 in {3: 0.5, 4: 0.2, 5: 0.3} gives {4: 0.7,
        // 5: 0.3}. Moving to ownId lets the owning body absorb the weight.
        float w = from->second;
        weights.erase(from);
        weights[toId] += w;
    }
    rebuildFlexEffects(weights, ownId, newFlexId);
}

// ---------------------------------------------------------------------------
// Back to model data

namespace {

int mapId(int id, const ZtArray<int>* idMap) {
    if (!idMap)
        return id;
    // Ids outside the map become -1, while without a map every id stays as it is.
    return id >= 0 && id < idMap->count ? idMap->items[id] : -1;
}

void addModelFlex(ZaVertex& out, int mapped, float weight, int flexTargetId) {
    if (mapped == flexTargetId)
        out.addEffect(new ZaVertexFlexEffect(weight));
    else
        out.addEffect(new ZaVertexFlex2Effect(weight, mapped));
}

}  // namespace

// Takes ownId and flexId in this vertex's numbering, but skipId and flexTargetId are compared
// after idMap has been applied. Passing an unmapped id for either of those two would pick the
// wrong body whenever the map renumbers.
void ZagVertex::toModelVertex(ZaVertex& out, int ownId, int skipId, int flexId, int flexTargetId,
                              const ZtArray<int>* idMap,
                              ZtDArray<ZagSliderGroup*>* groupsUsed) const {
    out.setPoint(*this);
    float others = 0;
    for (int i = 0; i < effects.count; ++i) {
        const Zag_VertexEffect* e = effects.items[i];
        if (e->type == Za_VertexEffect::Flex || e->type == Za_VertexEffect::Flex2) {
            bool flex = e->type == Za_VertexEffect::Flex;
            float w = flex ? static_cast<const ZagVertexFlexEffect*>(e)->weight
                           : static_cast<const ZagVertexFlex2Effect*>(e)->weight;
            int target = flex ? flexId : static_cast<const ZagVertexFlex2Effect*>(e)->bodyId;
            // Counted before the skip test, so leaving a body out does not hand its weight to the
            // owner. With 0.5 on a skipped body, the owner is still written with 0.5.
            if (target != ownId)
                others += w;
            int mapped = mapId(target, idMap);
            if (mapped != skipId)
                addModelFlex(out, mapped, w, flexTargetId);
        } else if (e->type == Za_VertexEffect::Blend) {
            auto* b = static_cast<const ZagVertexBlendEffect*>(e);
            // A group without the slider has no name to write either.
            if (!b->isResolved())
                continue;
            auto* m = new ZaVertexBlendEffect;
            m->vector = b->delta;
            m->sliderGroup = b->group->name;
            m->sliderName = b->group->sliders.items[b->sliderIndex].name;
            out.addEffect(m);
            if (!groupsUsed)
                continue;
            bool listed = false;
            // Several effects can use one group, so it is appended only if not already listed. The
            // list may be shared by many vertices.
            for (int g = 0; g < groupsUsed->count && !listed; ++g)
                listed = groupsUsed->items[g] == b->group;
            if (!listed)
                groupsUsed->append(b->group);
        }
    }
    float rest = 1 - others;
    int mappedOwn = mapId(ownId, idMap);
    // The implied own share is written out explicitly here. A vertex without flex effects gets its
    // full weight of 1 on the owning body, unless that body is skipped.
    if (mappedOwn != skipId && rest != 0)
        addModelFlex(out, mappedOwn, rest, flexTargetId);
}

void ZagVerticesToModel(ZtArray<ZaVertex>& out, const ZtArray<ZagVertex*>& vertices, int ownId,
                        int skipId, int flexId, int flexTargetId, const ZtArray<int>* idMap,
                        ZtDArray<ZagSliderGroup*>* groupsUsed) {
    // The caller sizes out beforehand, and surplus entries on either side are left alone.
    int n = out.count < vertices.count ? out.count : vertices.count;
    for (int i = 0; i < n; ++i)
        vertices.items[i]->toModelVertex(out.items[i], ownId, skipId, flexId, flexTargetId, idMap,
                                         groupsUsed);
}

// ---------------------------------------------------------------------------
// Polygon normal

float ZagPolygonNormal(ZtPoint& out, ZagVertex* const* vertices, int count) {
    ZtPoint n;
    // Newell's method: summing over all edges, including the one from the last vertex back to the
    // first, also copes with concave or slightly bent outlines. For the unit square (0,0), (1,0),
    // (1,1), (0,1) at z 0 the sum is (0,0,2).
    for (int i = 0; i < count; ++i) {
        const ZtPoint& p = *vertices[i];
        const ZtPoint& q = *vertices[i + 1 < count ? i + 1 : 0];
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // The length is twice the polygon's area when it is flat, 2 for that square. Zero means a
    // degenerate outline, which gets the default point instead of a division by zero, and callers
    // can tell from the returned length.
    out = length != 0 ? n * (1 / length) : ZtPoint();
    return length;
}
