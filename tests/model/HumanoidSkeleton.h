// The humanoid of HumanoidModel.h as a body-level model (its bodies and
// their hierarchy, no geometry), with a mapping that drives it and a
// generated motion: the test ground of the animation, retiming, conversion
// and retargeting tests.
//
// The skeleton is built from the model data the humanoid's text reads into:
// the reference body, then one body per BODY section (ids from 1 in file
// order, parent by name, "GLOBAL" meaning the reference body) with its
// coordinate system, then linked.
#pragma once

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"

#include "tests/model/HumanoidModel.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vtest {

// The bodies of model data as a linked skeleton; a scale multiplies every
// rest offset (a larger or smaller figure of the same shape). A body named
// leaveOut (which must have no children) is not made; its id stays free.
inline void buildSkeleton(ZaModel& model, const ZaModelData& md, float scale = 1.0f,
                          const char* leaveOut = nullptr) {
    model.addReferenceBody();
    std::map<std::string, int> ids = {{"GLOBAL", 0}};
    for (int i = 0; i < md.bodies.count; ++i) {
        const ZaMDBody& b = *md.bodies.items[i];
        if (leaveOut && b.name == leaveOut)
            continue;
        const int id = b.id.isEmpty() ? i + 1 : b.id.value();
        ids[b.name.chars()] = id;
        ZtCoordSystem local;
        b.getCoordSystem(local);
        local.s[12] *= scale;
        local.s[13] *= scale;
        local.s[14] *= scale;
        auto parent = ids.find(b.parentName.chars());
        ASSERT_NE(parent, ids.end()) << b.name.chars();
        ASSERT_NE(model.createBody(id, parent->second, b.name.chars(), local), nullptr);
    }
    ASSERT_TRUE(model.linkBodies()) << messagesOf(ZtGlobalErrorState);
}

inline void buildHumanoid(ZaModel& model, float scale = 1.0f, const char* leaveOut = nullptr) {
    ZaModelData md;
    std::string messages;
    ASSERT_TRUE(readModelText(md, humanoidModelText(), &messages)) << messages;
    buildSkeleton(model, md, scale, leaveOut);
}

// A body map of simple transforms in the order TX TY TZ RZ RY RX, each
// driven by the given id (0: not driven).
inline ZaUnlockedBodyMap humanoidBodyMap(int bodyId, int tx, int ty, int tz, int rz, int ry,
                                         int rx) {
    ZaUnlockedBodyMap map;
    map.bodyId = bodyId;
    map.appendSimple(1, tx);
    map.appendSimple(2, ty);
    map.appendSimple(3, tz);
    map.appendSimple(6, rz);
    map.appendSimple(5, ry);
    map.appendSimple(4, rx);
    return map;
}

// Every body of the model mapped: the pelvis (body 1) moves and turns on
// sysvars 1-6, every other body turns on three sysvars of its own, in body
// order. With a permutation, sysvar k becomes permutation[k - 1].
inline void humanoidMapping(ZaMapping& mapping, const ZaModel& model,
                            const std::vector<int>& permutation = {}) {
    auto id = [&](int k) {
        return permutation.empty() ? k : permutation[static_cast<size_t>(k - 1)];
    };
    int next = 1;
    for (const ZaBody* b : model.bodies) {
        if (!b || b->id() == 0)
            continue;
        if (b->id() == 1) {
            mapping.addBodyMapCopy(humanoidBodyMap(1, id(1), id(2), id(3), id(4), id(5), id(6)));
            next = 7;
        } else {
            mapping.addBodyMapCopy(
                humanoidBodyMap(b->id(), 0, 0, 0, id(next), id(next + 1), id(next + 2)));
            next += 3;
        }
    }
    mapping.recountSysVars();
}

// Sysvars of the humanoid mapping: 6 + 3 for each of the other 20 bodies.
const int kHumanoidSysVars = 66;

// Frames firstId.. of smooth motion: the pelvis walks along Y and sways;
// every angle stays within 0.6 radians, so that each rotation has one set
// of angles that gives it.
inline ZaMotion humanoidMotion(int numFrames, int firstId = 1, int numSysVars = kHumanoidSysVars) {
    ZaMotion motion;
    for (int n = 0; n < numFrames; ++n) {
        ZaFrame f(firstId + n, numSysVars);
        const float t = static_cast<float>(n) * 0.1f;
        f.setValue(1, 0.5f * std::sin(t));
        f.setValue(2, 2.0f * t);
        f.setValue(3, 0.3f * std::cos(2 * t));
        for (int k = 4; k <= numSysVars; ++k)
            f.setValue(k, 0.6f * std::sin(t + 0.7f * static_cast<float>(k)));
        motion.appendFrame(f);
    }
    return motion;
}

// Frames compared value by value within a tolerance, ids and counts exactly.
inline void expectSameMotion(const ZaMotion& actual, const ZaMotion& expected, float tolerance,
                             const std::string& what) {
    ASSERT_EQ(actual.numFrames(), expected.numFrames()) << what;
    for (int i = 0; i < actual.numFrames(); ++i) {
        const ZaFrame& a = *actual.frameAt(i);
        const ZaFrame& e = *expected.frameAt(i);
        ASSERT_EQ(a.frameId, e.frameId) << what << " frame " << i;
        ASSERT_EQ(a.numValues(), e.numValues()) << what << " frame " << e.frameId;
        for (int k = 1; k <= a.numValues(); ++k)
            EXPECT_NEAR(a.value(k), e.value(k), tolerance)
                << what << " frame " << e.frameId << " sysvar " << k;
    }
}

}  // namespace vtest
