// Skeletons for the body-map tests: a body with a name "body<id>", a rest
// coordinate system, a parent and children in the order they were made; body
// maps built from codes and sysvar ids; frame values compared within a
// tolerance. Matrices and points compare with tests/support/GeometrySupport.h.
#pragma once

#include "base/ZtCoordSystem.h"
#include "base/ZtStr.h"
#include "bodymap/ZaFrame.h"
#include "bodymap/ZaGenericBody.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vtest {

class SkeletonBody : public ZaGenericBody {
public:
    SkeletonBody(int id, SkeletonBody* parent, const ZtCoordSystem& rest = ZtCoordSystem())
        : id_(id), parent_(parent), rest_(rest), name_(("body" + std::to_string(id)).c_str()) {
        if (parent)
            parent->children_.push_back(this);
    }
    SkeletonBody(const SkeletonBody&) = delete;
    SkeletonBody& operator=(const SkeletonBody&) = delete;

    const ZtStr& name() const override { return name_; }
    int parentId() const override { return parent_ ? parent_->id_ : -1; }
    int id() const override { return id_; }
    ZaGenericBody* parent() const override { return parent_; }
    int numChildren() const override { return static_cast<int>(children_.size()); }
    ZaGenericBody* child(int i) const override { return children_[static_cast<size_t>(i)]; }
    ZtCoordSystem& getCoordSystem(ZtCoordSystem& out) const override { return out = rest_; }
    float scale() const override { return 1.0f; }

private:
    int id_;
    SkeletonBody* parent_;
    ZtCoordSystem rest_;
    ZtStr name_;
    std::vector<SkeletonBody*> children_;
};

// (code, sysvar id) pairs in list order (codes 1 TX, 2 TY, 3 TZ, 4 RX, 5 RY,
// 6 RZ; id 0: not driven).
using Transforms = std::vector<std::pair<int, int>>;

// The default order TX TY TZ RZ RY RX on sysvars 1 to 6.
inline const Transforms kDefaultOrder = {{1, 1}, {2, 2}, {3, 3}, {6, 4}, {5, 5}, {4, 6}};

// A body map of simple transforms.
inline ZaUnlockedBodyMap bodyMapOf(int bodyId, const Transforms& transforms) {
    ZaUnlockedBodyMap map;
    map.bodyId = bodyId;
    for (const auto& t : transforms)
        map.appendSimple(t.first, t.second);
    return map;
}

inline void expectValuesNear(const ZaFrame& actual, const std::vector<float>& expected,
                             const std::string& what, float tolerance = 2e-5f) {
    ASSERT_EQ(actual.numValues(), static_cast<int>(expected.size())) << what;
    for (int i = 0; i < actual.numValues(); ++i)
        EXPECT_NEAR(actual.value(i + 1), expected[static_cast<size_t>(i)], tolerance)
            << what << " sysvar " << i + 1;
}

}  // namespace vtest
