/*
 * Decides whether two body trees match as skeletons, and separately gathers the topmost driven
 * bodies of one tree. ZaMatchSkeletons compares the two root frames, then ZaMatchSkeletonChildren
 * runs a Matcher over everything below them. Inside it, match and decide call each other down the
 * trees and leave their decisions in one table. addNames reads the name pairs out of that table,
 * so it has to come after a successful match. Sub-trees that neither mapping drives are accepted
 * unexamined and yield no names.
 */
#include "model/ZaSkeletonMatch.h"

#include "base/ZtCoordSystem.h"
#include "model/ZaModel.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

const float kFrameTolerance = 0.001f;

// A body without a map counts as undriven, and so does one whose map has neither a translation nor
// a rotation.
bool drivesSomething(const ZaUnlockedBodyMap* map) {
    return map && (map->hasTranslation() || map->hasRotation());
}

// The negated form matters for NaN: a NaN difference is not greater than the tolerance, so it
// counts as within.
bool within(float a, float b) { return !(std::fabs(a - b) > kFrameTolerance); }

// One matching run. Each pair of bodies is decided once, and its decision
// keeps the match chosen for each child, so that the names are taken from
// the matches finally chosen and not from other candidates tried. The
// pairs are kept in a table rather than on the stack of the calls only for
// that; the walk itself recurses once per level of the trees.
class Matcher {
public:
    Matcher(const ZaMappingWithBodySet& a, const ZaMappingWithBodySet& b, bool freeTranslations)
        : a_(a), b_(b), free_(freeTranslations) {}

    bool match(const ZaGenericBody& x, const ZaGenericBody& y) {
        Key key(&x, &y);
        auto found = memo_.find(key);
        if (found != memo_.end())
            return found->second.state == Decided && found->second.matched;
        memo_[key].state = Deciding;  // a pair met again below itself does not match
        // Filled outside the table and stored whole once decided, so a nested lookup of the same
        // pair sees only the Deciding entry and no half-built pairs.
        Decision d;
        d.state = Decided;
        d.matched = decide(x, y, d.pairs);
        memo_[key] = std::move(d);
        return memo_[key].matched;
    }

    // The name pairs of the chosen matches below a matched pair.
    void addNames(const ZaGenericBody& x, const ZaGenericBody& y, std::map<ZtStr, ZtStr>& names) {
        std::vector<Key> stack{Key(&x, &y)};
        while (!stack.empty()) {
            Key k = stack.back();
            stack.pop_back();
            // Each chosen pair was itself matched, so its own entry holds its final pairs. A pair
            // accepted because nothing below it is driven has none, and the walk ends there.
            for (const Key& p : memo_[k].pairs) {
                // Assignment, so if two bodies of the first tree share a name, the one visited
                // later replaces the earlier entry.
                names[p.first->name()] = p.second->name();
                stack.push_back(p);
            }
        }
    }

private:
    using Key = std::pair<const ZaGenericBody*, const ZaGenericBody*>;
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.first) * 31 + std::hash<const void*>()(k.second);
        }
    };
    enum State { Deciding, Decided };
    struct Decision {
        State state = Deciding;
        bool matched = false;
        std::vector<Key> pairs;  // each child of x with its match
    };

    // Tells whether something below the body is driven; the body's own map does not count. The
    // first call fills the cache for the whole sub-tree, so later calls for bodies inside it are
    // plain lookups. Each mapping needs its own cache, as the answer depends on the mapping.
    bool driven(const ZaGenericBody& body, const ZaMapping& mapping,
                std::unordered_map<const ZaGenericBody*, bool>& cache) {
        auto found = cache.find(&body);
        if (found != cache.end())
            return found->second;
        // Children before parents, each body's answer kept for the walks
        // above it.
        std::vector<const ZaGenericBody*> order;
        ZaForEachInSubtree(&body, [&](const ZaGenericBody* b) { order.push_back(b); });
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const ZaGenericBody* b = *it;
            if (cache.count(b))
                continue;
            bool any = false;
            for (int i = 0; i < b->numChildren() && !any; ++i) {
                const ZaGenericBody* c = b->child(i);
                if (!c || c == b)
                    continue;
                auto cached = cache.find(c);
                any = drivesSomething(mapping.bodyMap(c->id())) ||
                      (cached != cache.end() && cached->second);
            }
            cache[b] = any;
        }
        return cache[&body];
    }

    bool mapsAgree(const ZaUnlockedBodyMap* x, const ZaUnlockedBodyMap* y) const {
        // Two bodies without maps agree; a map on one side only does not. The id sets and flags
        // are therefore compared only where both bodies have a map.
        if (!x || !y)
            return !x && !y;
        return a_.sameExtras(b_) && x->sameTransformsAndAttributes(*y);
    }

    bool decide(const ZaGenericBody& x, const ZaGenericBody& y, std::vector<Key>& pairs) {
        // With nothing driven below either body, their children may differ in number, frames and
        // names and the pair still matches. If only one side is driven, the full comparison
        // follows.
        if (!driven(x, a_.mapping, drivenA_) && !driven(y, b_.mapping, drivenB_))
            return true;
        int n = x.numChildren();
        if (n != y.numChildren())
            return false;
        std::vector<const ZaGenericBody*> used;
        for (int i = 0; i < n; ++i) {
            const ZaGenericBody* cx = x.child(i);
            if (!cx)
                return false;
            const ZaUnlockedBodyMap* mx = a_.mapping.bodyMap(cx->id());
            int candidates = 0;
            const ZaGenericBody* last = nullptr;
            const ZaGenericBody* named = nullptr;
            // Tries every child of y, not just those still free, so that ambiguity is seen; double
            // use is caught after the choice. The recursive match comes last, once the maps and
            // frames have agreed.
            for (int j = 0; j < n; ++j) {
                const ZaGenericBody* cy = y.child(j);
                if (!cy || !mapsAgree(mx, b_.mapping.bodyMap(cy->id())) ||
                    !ZaSameRotation(*cx, *cy))
                    continue;
                // The waiver needs a map that drives a translation on this very child; other
                // children must still agree in position.
                if (!ZaSameTranslation(*cx, *cy) && !(free_ && mx && mx->hasTranslation()))
                    continue;
                if (!match(*cx, *cy))
                    continue;
                ++candidates;
                last = cy;
                if (cy->name() == cx->name()) {
                    if (named)
                        return false;
                    named = cy;
                }
            }
            // A sole candidate is taken whatever its name; among several, only the one with the
            // same name will do. For a child "arm", the candidates "arm" and "limb" give "arm",
            // while "limb" and "limb2" give no choice and the pair fails.
            const ZaGenericBody* chosen = candidates == 1 ? last : named;
            if (!chosen)
                return false;
            // Two children of x may not share a partner. The choice is not revised: a clash fails
            // the whole pair, without trying another assignment.
            for (const ZaGenericBody* u : used)
                if (u == chosen)
                    return false;
            used.push_back(chosen);
            pairs.emplace_back(cx, chosen);
        }
        return true;
    }

    const ZaMappingWithBodySet& a_;
    const ZaMappingWithBodySet& b_;
    bool free_;
    std::unordered_map<Key, Decision, KeyHash> memo_;
    std::unordered_map<const ZaGenericBody*, bool> drivenA_, drivenB_;
};

}  // namespace

bool ZaMappingWithBodySet::sameExtras(const ZaMappingWithBodySet& other) const {
    // With no ids on either side the flags are ignored, so an empty set with flag true equals an
    // empty set with flag false.
    if (bodyIds.empty() && other.bodyIds.empty())
        return true;
    return bodyIds == other.bodyIds && flag == other.flag;
}

bool ZaSameRotation(const ZaGenericBody& a, const ZaGenericBody& b) {
    ZtCoordSystem ma, mb;
    ZtMatrix3 ra, rb;
    a.getCoordSystem(ma).getRotation(ra);
    b.getCoordSystem(mb).getRotation(rb);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!within(ra.m[r][c], rb.m[r][c]))
                return false;
    return true;
}

bool ZaSameTranslation(const ZaGenericBody& a, const ZaGenericBody& b) {
    ZtCoordSystem ma, mb;
    ZtPoint ta = a.getCoordSystem(ma).translation();
    ZtPoint tb = b.getCoordSystem(mb).translation();
    return within(ta.x, tb.x) && within(ta.y, tb.y) && within(ta.z, tb.z);
}

bool ZaAnyDescendantDriven(const ZaGenericBody& body, const ZaMapping& mapping) {
    bool any = false;
    // The walk goes on after a hit, and the start body is skipped even if it is driven itself.
    ZaForEachInSubtree(&body, [&](const ZaGenericBody* b) {
        if (b != &body && drivesSomething(mapping.bodyMap(b->id())))
            any = true;
    });
    return any;
}

bool ZaMatchSkeletonChildren(const ZaGenericBody& a, const ZaGenericBody& b,
                             const ZaMappingWithBodySet& mappingA,
                             const ZaMappingWithBodySet& mappingB, std::map<ZtStr, ZtStr>& names,
                             bool freeTranslations) {
    // The table lives for this one call, since its decisions hold only for these two mappings and
    // this translation setting. The frames and maps of a and b themselves are not compared here,
    // and names stays untouched on failure.
    Matcher matcher(mappingA, mappingB, freeTranslations);
    if (!matcher.match(a, b))
        return false;
    matcher.addNames(a, b, names);
    return true;
}

bool ZaMatchSkeletons(const ZaModel& a, const ZaMappingWithBodySet& mappingA, const ZaModel& b,
                      const ZaMappingWithBodySet& mappingB, std::map<ZtStr, ZtStr>* names,
                      bool freeTranslations) {
    const ZaBody* rootA = a.body(0);
    const ZaBody* rootB = b.body(0);
    // The roots must agree in position even with freeTranslations, and their body maps are not
    // compared.
    if (!rootA || !rootB || !ZaSameRotation(*rootA, *rootB) || !ZaSameTranslation(*rootA, *rootB))
        return false;
    // Collected apart, so the caller's map keeps its contents on failure and loses its old entries
    // on success. The root pair is entered here because the child step adds only pairs below it.
    std::map<ZtStr, ZtStr> working;
    working[rootA->name()] = rootB->name();
    if (!ZaMatchSkeletonChildren(*rootA, *rootB, mappingA, mappingB, working, freeTranslations))
        return false;
    if (names)
        *names = working;
    return true;
}

void ZaCollectDrivenBodies(ZtList<ZaGenericBody*>& list, const ZaGenericBody& body,
                           const ZaMapping& mapping) {
    // Depth first with children in order; a driven body ends its branch.
    std::vector<std::pair<const ZaGenericBody*, int>> stack{{&body, 0}};
    std::unordered_set<const ZaGenericBody*> seen{&body};
    while (!stack.empty()) {
        const ZaGenericBody* b = stack.back().first;
        // The index is advanced before a child is pushed, so the parent resumes at its next child
        // once that branch is done.
        int i = stack.back().second++;
        if (i >= b->numChildren()) {
            stack.pop_back();
            continue;
        }
        ZaGenericBody* c = b->child(i);
        // A body reached a second time is skipped, which prevents duplicates in the list and ends
        // the walk even if the links form a loop.
        if (!c || !seen.insert(c).second)
            continue;
        if (drivesSomething(mapping.bodyMap(c->id())))
            list.append(c);
        else
            stack.emplace_back(c, 0);
    }
}

// Body 0 is only the starting point and is not listed, even when it is driven.
void ZaCollectModelDrivenBodies(ZtList<ZaGenericBody*>& list, const ZaModel& model,
                                const ZaMapping& mapping) {
    if (const ZaBody* root = model.body(0))
        ZaCollectDrivenBodies(list, *root, mapping);
}
