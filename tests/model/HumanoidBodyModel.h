// The generated humanoid's skeleton (tests/model/HumanoidModel.h) as a
// body-level model built in code: body 0, then the 21 bodies with ids 1 to
// 21 in table order, each at its offset from its parent, with a box of six
// quads around its bone; and the mapping that drives it: the pelvis by
// three translations and three rotations, every other body by RZ, RY, RX,
// sysvars numbered in body order.
#pragma once

#include "bodymap/ZaMapping.h"
#include "model/ZaModel.h"
#include "tests/model/HumanoidModel.h"

#include <string>

namespace vtest {

// Names get the suffix; sides of the boxes are scaled by size.
inline void buildHumanoidBodyModel(ZaModel& model, const std::string& suffix = "", float size = 1) {
    model.addReferenceBody();
    const std::vector<HumanoidBody>& table = humanoidBodies();
    for (size_t i = 0; i < table.size(); ++i) {
        const HumanoidBody& h = table[i];
        int parent = 0;
        for (size_t k = 0; k < i; ++k)
            if (std::string(table[k].name) == h.parent)
                parent = static_cast<int>(k) + 1;
        ZtCoordSystem local;
        local.setTranslation(ZtPoint(h.x, h.y, h.z));
        int id = static_cast<int>(i) + 1;
        model.createBody(id, parent, (h.name + suffix).c_str(), local);
        // A box from the origin along the bone, radius wide.
        float r = h.radius * size, l = h.length;
        ZtPoint lo = h.alongX ? ZtPoint(l < 0 ? l : 0, -r, -r) : ZtPoint(-r, -r, l < 0 ? l : 0);
        ZtPoint hi = h.alongX ? ZtPoint(l < 0 ? 0 : l, r, r) : ZtPoint(r, r, l < 0 ? 0 : l);
        ZtPoint c[8];
        for (int k = 0; k < 8; ++k)
            c[k] = ZtPoint(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
        static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            ZaPolygon p;
            p.bodyId = id;
            p.materialId = 1;
            ZtDArray<ZaVertex> v;
            for (int k : f)
                v.append(ZaVertex(c[k]));
            p.setVertices(v);
            model.addPolygon(id, p);
        }
    }
    model.linkBodies();
}

inline void buildHumanoidMapping(ZaMapping& mapping) {
    int next = 1;
    for (size_t i = 0; i < humanoidBodies().size(); ++i) {
        ZaExtBodyMap map;
        map.bodyId = static_cast<int>(i) + 1;
        for (int code : {1, 2, 3})
            map.appendSimple(code, i == 0 ? next++ : 0);
        for (int code : {6, 5, 4})
            map.appendSimple(code, next++);
        mapping.addBodyMap(map);
    }
}

}  // namespace vtest
