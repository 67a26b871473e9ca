#include "model/ZaSysVarWeights.h"

#include "bodymap/ZaMapping.h"
#include "model/ZaBodyObj.h"
#include "model/ZaBone.h"
#include "model/ZaModel.h"
#include "model/ZaModelUtil.h"
#include "model/ZaVertexVisitor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// An axis-aligned box that starts empty and grows around what it is given.
struct MassBox {
    float xmin = FLT_MAX, ymin = FLT_MAX, zmin = FLT_MAX;
    float xmax = -FLT_MAX, ymax = -FLT_MAX, zmax = -FLT_MAX;

    bool isEmpty() const { return xmin > xmax; }
    void join(const MassBox& o) {
        xmin = std::min(xmin, o.xmin);
        ymin = std::min(ymin, o.ymin);
        zmin = std::min(zmin, o.zmin);
        xmax = std::max(xmax, o.xmax);
        ymax = std::max(ymax, o.ymax);
        zmax = std::max(zmax, o.zmax);
    }
    double volume() const {
        return (static_cast<double>(xmax) - xmin) * (static_cast<double>(ymax) - ymin) *
               (static_cast<double>(zmax) - zmin);
    }
};

// The volume of the box around the body's corners, else of the boxes
// around its bones' prisms joined, else 1. A body whose geometry is only
// lines or flexible polygons has no corners here: its empty corner box
// would have a negative, huge volume, so it weighs as a body without
// geometry.
float ownMass(const ZaBody& body, const std::vector<ZtDArray<ZaVertex>*>& corners) {
    MassBox box;
    BoundingBoxVisitor grow(&box.xmin, &box.xmax, &box.ymin, &box.ymax, &box.zmin, &box.zmax);
    for (const ZtDArray<ZaVertex>* array : corners)
        for (int i = 0; i < array->count; ++i)
            grow.visit(array->items[i]);
    if (box.isEmpty()) {
        for (const ZaBone* bone : body.bones) {
            MassBox prism;
            ZaBoneBounds(*bone, &prism.xmin, &prism.xmax, &prism.ymin, &prism.ymax, &prism.zmin,
                         &prism.zmax, 0.15f, 4);
            box.join(prism);
        }
    }
    return box.isEmpty() ? 1.0f : static_cast<float>(box.volume());
}

}  // namespace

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
    // Every weight is summed in double precision and rounded once at the
    // end, so that many small masses are not lost against a large one.
    std::vector<double> sums(weights.items, weights.items + n);
    auto add = [&](int id, double amount) {
        if (id >= 1 && id <= n)
            sums[static_cast<size_t>(id - 1)] += amount;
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
    for (int i = 0; i < n; ++i)
        weights.items[i] = static_cast<float>(sums[static_cast<size_t>(i)]);
}

void ZaSysVarWeights(ZtArray<float>& weights, const ZaModel& model, const ZaMapping& mapping) {
    std::vector<std::vector<ZtDArray<ZaVertex>*>> corners = ZaCornerArraysByBody(model);
    ZtDArray<ZaBodyMass> masses;
    for (size_t id = 1; id < model.bodies.size(); ++id)
        if (const ZaBody* body = model.bodies[id])
            masses.append(ZaBodyMass{body->id(), ownMass(*body, corners[id])});
    if (const ZaBody* root = model.body(0))
        ZaBodyMass::accumulateSubtree(masses, *root);
    ZaAddSysVarWeights(weights, masses, mapping);
}
