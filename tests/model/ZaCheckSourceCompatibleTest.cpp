// The check that a source mapping drives a model as this mapping does: a
// table of compatible and incompatible pairs with their messages, by body
// name through a model and by id without one.
#include "model/ZaCheckSourceCompatible.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaModel.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/bodymap/MotionSupport.h"
#include "tests/bodymap/SkeletonSupport.h"
#include "tests/model/HumanoidSkeleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtest::messagesOf;

using ZaCheckSourceCompatibleTest = vtest::GlobalErrorsCleared;

// One row of the tables below: a body id and the sysvars of its three rotations, listed Z first.
// The row {3, 1, 2, 3} is body 3 with RZ on sysvar 1, RY on 2 and RX on 3.
struct Map {
    int bodyId;
    int rz, ry, rx;
};

// Adds the body maps in list order, and the tests rely on that: the order decides which difference
// is found, and so reported, first. The three zeros leave the translations without a sysvar.
ZaMapping mappingOf(const std::vector<Map>& maps) {
    ZaMapping m;
    for (const Map& map : maps)
        m.addBodyMap(vtest::humanoidBodyMap(map.bodyId, 0, 0, 0, map.rz, map.ry, map.rx));
    return m;
}

}  // namespace

// Each pair is checked once with the humanoid model and once without a model. The verdict must be
// the same both times; only the way the body is named in the message may differ.
TEST_F(ZaCheckSourceCompatibleTest, CompatibleAndIncompatibleMappings) {
    ZaModel humanoid;
    vtest::buildHumanoid(humanoid);  // body 3 is "chest", body 5 "head"
    struct Case {
        const char* what;
        std::vector<Map> mapping, source;
        bool ok;
        const char* byName;
        const char* byId;
    };
    const Case cases[] = {
        {"identical", {{3, 1, 2, 3}, {5, 4, 5, 6}}, {{3, 1, 2, 3}, {5, 4, 5, 6}}, true, "", ""},
        {"another order", {{3, 1, 2, 3}, {5, 4, 5, 6}}, {{5, 4, 5, 6}, {3, 1, 2, 3}}, true, "", ""},
        {"bodies the source does not map are accepted",
         {{3, 1, 2, 3}, {5, 4, 5, 6}},
         {{5, 4, 5, 6}},
         true,
         "",
         ""},
        {"both empty", {}, {}, true, "", ""},
        {"other sysvars",
         {{3, 1, 2, 3}, {5, 4, 5, 6}},
         {{3, 1, 2, 3}, {5, 4, 5, 7}},
         false,
         "The transformations do not match for body \"head\".\n",
         "The transformations do not match for body with id of 5.\n"},
        {"an extra body in the source",
         {{3, 1, 2, 3}},
         {{3, 1, 2, 3}, {5, 4, 5, 6}},
         false,
         "The source model has extra transformations for body \"head\".\n",
         "The source model has extra transformations for body with id of 5.\n"},
        // The first difference ends the check: this mapping's order first.
        {"two differences",
         {{5, 4, 5, 7}, {3, 1, 2, 9}},
         {{3, 1, 2, 3}, {5, 4, 5, 6}, {7, 1, 1, 1}},
         false,
         "The transformations do not match for body \"head\".\n",
         "The transformations do not match for body with id of 5.\n"},
        {"extras in source order",
         {},
         {{5, 1, 2, 3}, {3, 1, 2, 3}},
         false,
         "The source model has extra transformations for body \"head\".\n",
         "The source model has extra transformations for body with id of 5.\n"},
        // A body the model does not have is named by its id.
        {"a body past the model",
         {{30, 1, 2, 3}},
         {{30, 1, 2, 4}},
         false,
         "The transformations do not match for body with id of 30.\n",
         "The transformations do not match for body with id of 30.\n"},
    };
    for (const Case& c : cases) {
        const ZaMapping mapping = mappingOf(c.mapping), source = mappingOf(c.source);
        // The casts give both list elements one type; a plain nullptr beside a model pointer would
        // leave the list's element type undeducible.
        for (const ZaModel* model :
             {static_cast<const ZaModel*>(&humanoid), static_cast<const ZaModel*>(nullptr)}) {
            // The error state is global and the comparison below is exact, so the message of the
            // pass by name would otherwise still stand before the one by id.
            ZtGlobalErrorState.clear();
            EXPECT_EQ(ZaCheckSourceCompatible(mapping, source, model), c.ok) << c.what;
            EXPECT_EQ(messagesOf(ZtGlobalErrorState), model ? c.byName : c.byId) << c.what;
        }
    }
}

TEST_F(ZaCheckSourceCompatibleTest, AttributesAndTransformOrderCount) {
    ZaMapping mapping = mappingOf({{3, 1, 2, 3}});
    ZaMapping reordered;
    // Codes 4, 5 and 6 get sysvars 3, 2 and 1, the same pairing as RX, RY and RZ in the mapping
    // above, so what differs is the order of the transforms.
    reordered.addBodyMap(vtest::bodyMapOf(3, {{1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 2}, {6, 1}}));
    EXPECT_FALSE(ZaCheckSourceCompatible(mapping, reordered, nullptr));
    // Drops the message of the reordered case, so that the comparison at the end sees the
    // attribute case alone.
    ZtGlobalErrorState.clear();
    ZaMapping attributed = mappingOf({{3, 1, 2, 3}});
    // The transforms stay equal here; one default attribute on this mapping's side is enough to
    // make the bodies differ.
    attributed.bodyMap(3)->attributes.append(ZaBodyMapAttribute());
    EXPECT_FALSE(ZaCheckSourceCompatible(mapping, attributed, nullptr));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The transformations do not match for body with id of 3.\n");
}
