// The humanoid skeleton of tests/model/HumanoidSkeleton.h with geometry: a
// box of six quads around each body's bone, and the
// body names given a suffix (a renamed copy of the same skeleton).
#pragma once

#include "model/ZaModel.h"
#include "tests/model/HumanoidModel.h"
#include "tests/model/HumanoidSkeleton.h"

#include <string>

namespace vtest {

inline void buildHumanoidBodyModel(ZaModel& model, const std::string& suffix = "") {
    buildHumanoid(model);
    const std::vector<HumanoidBody>& table = humanoidBodies();
    for (size_t i = 0; i < table.size(); ++i) {
        const HumanoidBody& h = table[i];
        ZaBody* body = model.bodyByName(h.name);
        ASSERT_NE(body, nullptr) << h.name;
        body->setName((h.name + suffix).c_str());
        // A box from the origin along the bone, radius wide.
        float r = h.radius, l = h.length;
        ZtPoint lo = h.alongX ? ZtPoint(l < 0 ? l : 0, -r, -r) : ZtPoint(-r, -r, l < 0 ? l : 0);
        ZtPoint hi = h.alongX ? ZtPoint(l < 0 ? 0 : l, r, r) : ZtPoint(r, r, l < 0 ? 0 : l);
        ZtPoint c[8];
        for (int k = 0; k < 8; ++k)
            c[k] = ZtPoint(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
        static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            ZaPolygon p;
            p.bodyId = body->id();
            p.materialId = 1;
            ZtDArray<ZaVertex> v;
            for (int k : f)
                v.append(ZaVertex(c[k]));
            p.setVertices(v);
            model.addPolygon(body->id(), p);
        }
    }
}

}  // namespace vtest
