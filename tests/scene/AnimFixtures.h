// What the animated-model tests share: a graphic model of bodies 0 (the
// root), 1, 2 (under 1) and 5 (under the root) built through addBody, a
// body map from transform codes and sysvar ids, a motion of numbered
// frames, and a drawable that draws nothing.
#pragma once

#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagModel.h"
#include "scene/ZagDrawable.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vtest {

inline void expectNearMatrix(const ZtCoordSystem& got, const ZtCoordSystem& want) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << "element " << i;
}

inline void expectNearPoint(const ZtPoint& got, const ZtPoint& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
}

inline ZtCoordSystem shifted(float x, float y, float z) {
    ZtCoordSystem m;
    m.setTranslation(ZtPoint(x, y, z));
    return m;
}

// The frame ids of a motion in stored order.
inline std::vector<int> frameIds(const ZaMotion& motion) {
    std::vector<int> ids;
    for (int i = 0; i < motion.numFrames(); ++i)
        ids.push_back(motion.frameAt(i)->frameId);
    return ids;
}

// first, first + 1, ..., last.
inline std::vector<int> idRange(int first, int last) {
    std::vector<int> ids;
    for (int i = first; i <= last; ++i)
        ids.push_back(i);
    return ids;
}

inline ZtCoordSystem turnZ(float angle) {
    ZtCoordSystem m;
    m.rotateLocalZ(angle);
    return m;
}

struct NamedDrawable : ZagDrawable {
    explicit NamedDrawable(const char* text = "drawable") { name = text; }
    void draw(bool) override {}
};

// Bodies 0, 1, 2 and 5; 2 hangs on 1, 1 and 5 on the root.
struct FourBodyModel {
    ZagModel model;
    ZagBody* root;
    ZagBody* b1;
    ZagBody* b2;
    ZagBody* b5;
    FourBodyModel() {
        root = model.addBody(nullptr, 0);
        b1 = model.addBody(root, 1);
        b2 = model.addBody(b1, 2);
        b5 = model.addBody(root, 5);
    }
};

// A body map of (transform code 1..6, sysvar id) pairs in list order.
inline ZaUnlockedBodyMap* newBodyMap(int bodyId, std::initializer_list<std::pair<int, int>> codes) {
    auto* map = new ZaUnlockedBodyMap;
    map->bodyId = bodyId;
    for (const auto& c : codes)
        map->appendSimple(c.first, c.second);
    return map;
}

// Appends the map to the mapping's list as it stands (repeated and
// negative ids too, which the checked adders refuse).
inline void appendBodyMap(ZaMapping& mapping, ZaUnlockedBodyMap* map) {
    mapping.bodyMaps.append(map);
    if (map->bodyId >= 0) {
        if (mapping.bodyMapIndex.count <= map->bodyId)
            mapping.bodyMapIndex.setSizeFill(map->bodyId + 1, nullptr);
        mapping.bodyMapIndex.items[map->bodyId] = map;
    }
}

// Frames with these ids, in the order given, each with `values` values
// equal to its id.
inline void fillFrames(ZaMotion& motion, std::initializer_list<int> ids, int values = 3) {
    motion.clear();
    for (int id : ids) {
        ZaFrame frame(id, values);
        for (int i = 0; i < values; ++i)
            frame.values.items[i] = static_cast<float>(id);
        motion.appendFrame(frame);
    }
}

}  // namespace vtest
