#include "model/ZaSysVarWeights.h"

#include "bodymap/ZaMapping.h"
#include "model/ZaBodyObj.h"

#include <cmath>
#include <unordered_map>
#include <vector>

double ZaBodyMass::accumulateSubtree(ZtDArray<ZaBodyMass>& masses, const ZaGenericBody& body) {
    std::unordered_map<int, int> entry;  // body id -> its first entry
    for (int i = 0; i < masses.count; ++i)
        entry.emplace(masses.items[i].bodyId, i);
    // Bodies in depth-first order, parents before children; summed from
    // the end, every child is done before its parent.
    std::vector<const ZaGenericBody*> order;
    ZaForEachInSubtree(&body, [&](const ZaGenericBody* b) { order.push_back(b); });
    std::unordered_map<const ZaGenericBody*, double> sums;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const ZaGenericBody* b = *it;
        auto e = entry.find(b->id());
        ZaBodyMass* own = e == entry.end() || b->id() == 0 ? nullptr : &masses.items[e->second];
        double sum = own ? own->mass : 0;
        for (int i = 0; i < b->numChildren(); ++i) {
            auto s = sums.find(b->child(i));
            if (s != sums.end())
                sum += s->second;
        }
        if (own)
            own->mass = static_cast<float>(sum);
        sums[b] = sum;
    }
    return sums[&body];
}

void ZaAddSysVarWeights(ZtArray<float>& weights, const ZtDArray<ZaBodyMass>& masses,
                        const ZaMapping& mapping) {
    int n = mapping.numSysVars > 0 ? mapping.numSysVars : 0;
    if (weights.count != n)
        weights.setSizeFill(n, 0.0f);
    std::unordered_map<int, float> massOf;
    for (int i = 0; i < masses.count; ++i)
        massOf.emplace(masses.items[i].bodyId, masses.items[i].mass);
    auto add = [&](int id, double amount) {
        if (id >= 1 && id <= n)
            weights.items[id - 1] = static_cast<float>(weights.items[id - 1] + amount);
    };
    for (const ZaUnlockedBodyMap* map : mapping.bodyMaps.items()) {
        auto m = massOf.find(map->bodyId);
        double x = m == massOf.end() ? 0 : m->second;
        for (int i = 0; i < map->count; ++i) {
            const ZaUnlockedTransform* t = map->items[i];
            if (!t->isCombination()) {
                if (t->simpleSysVarId() != 0)
                    add(t->simpleSysVarId(), x);
                continue;
            }
            const ZaSysVarComb& c = t->combination();
            for (int k = 0; k < c.sysVarIds.count && k < c.coefficients.count; ++k)
                add(c.sysVarIds.items[k],
                    x * std::fabs(static_cast<double>(c.coefficients.items[k])));
        }
    }
}
