// The example files of the run command: the committed files are the
// generator's output byte for byte, the editor opens both without a single
// message (no missing texture, every body of the model mapped), and the
// model stands as the 3-D view's camera sees it best: y up, facing +Z,
// every face wound outward.
#include "tests/app/examples/ExampleFiles.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBodyFaceIterator.h"
#include "drawing/ZagModel.h"
#include "drawing/ZagVertex.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::string examplePath(const char* name) {
    return vtest::dataPath(std::string("../../examples/") + name);
}

const char kRegenerate[] = "regenerate with: build/asan/tests/varko_make_example_files examples";

using ExampleFiles = vtest::GlobalErrorsCleared;

TEST_F(ExampleFiles, TheCommittedFilesAreTheGeneratorsOutput) {
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"example.mdl", vexamples::exampleModelText()},
        {"example.dof", vexamples::exampleDofText()},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_FALSE(file.text.empty());
        EXPECT_TRUE(vtest::readFile(examplePath(file.name)) == file.text) << kRegenerate;
    }
}

TEST_F(ExampleFiles, TheModelOpensWithoutAMessage) {
    ZagModel model;
    model.load(examplePath("example.mdl").c_str());
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");
    ZtDArray<ZtStr> names;
    model.bodyNames(names);
    ASSERT_EQ(names.count, 21);
    EXPECT_EQ(names.items[0], "pelvis");
    EXPECT_EQ(names.items[20], "toes_R");
}

TEST_F(ExampleFiles, TheDofMapsEveryBodyOfTheModelWithOneCombination) {
    ZaMapping mapping;
    EXPECT_TRUE(mapping.read(ZtStr(examplePath("example.dof").c_str()), false));
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");
    ASSERT_EQ(mapping.numBodyMaps(), 21);
    int combinations = 0;
    for (int id = 1; id <= 21; ++id) {
        const ZaUnlockedBodyMap* map = mapping.bodyMap(id);
        ASSERT_NE(map, nullptr) << "body " << id;
        for (int i = 0; i < map->count; ++i)
            combinations += map->items[i]->isCombination() ? 1 : 0;
    }
    EXPECT_EQ(combinations, 1);
    // The root moves and turns, the others only turn.
    EXPECT_EQ(mapping.bodyMap(1)->findByCode(1)->simpleSysVarId(), 1);
    EXPECT_EQ(mapping.bodyMap(2)->findByCode(1)->simpleSysVarId(), 0);
    EXPECT_EQ(mapping.numSysVars, 66);
}

// The middle of a body's vertices, in the model's frame.
ZtPoint bodyCentre(const ZagBody& body) {
    ZtPoint sum;
    for (int i = 0; i < body.vertices.count; ++i)
        sum += *body.vertices.items[i];
    ZtPoint centre = sum * (1.0f / static_cast<float>(body.vertices.count));
    ZtCoordSystem::transformPoint(centre, centre, body.restWorld);
    return centre;
}

// 13 of the 21 bodies (the pelvis, the right arm, both legs) had their
// faces wound inward and drew black from every angle. Every face's
// counter-clockwise normal points away from the middle of its body's
// vertices: the tubes' sides away from the bone, the caps along it.
TEST_F(ExampleFiles, EveryFaceWindsOutward_ThirteenBodiesDrewBlack) {
    ZagModel model;
    model.load(examplePath("example.mdl").c_str());
    ASSERT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");
    for (int id = 1; id <= 21; ++id) {
        const ZagBody* body = model.body(id);
        ASSERT_NE(body, nullptr) << "body " << id;
        SCOPED_TRACE(body->name().chars());
        ZtPoint middle;
        for (int i = 0; i < body->vertices.count; ++i)
            middle += *body->vertices.items[i];
        middle = middle * (1.0f / static_cast<float>(body->vertices.count));
        int faces = 0, inward = 0;
        for (ZagBodyFaceIterator it(*body); !it.atEnd();) {
            int count = 0;
            ZagVertex* const* v = it.next(count);
            // Newell's normal, and the face's middle.
            ZtPoint normal, centre;
            for (int k = 0; k < count; ++k) {
                const ZtPoint& a = *v[k];
                const ZtPoint& b = *v[(k + 1) % count];
                normal += ZtPoint((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                                  (a.x - b.x) * (a.y + b.y));
                centre += a;
            }
            centre = centre * (1.0f / static_cast<float>(count));
            const ZtPoint out = centre - middle;
            ++faces;
            inward += normal.x * out.x + normal.y * out.y + normal.z * out.z <= 0;
        }
        EXPECT_GT(faces, 0);
        EXPECT_EQ(inward, 0) << "of " << faces << " faces";
    }
}

// The example stood along z, so the view's first picture (y up, looking
// along -z) looked down on the head. It stands along +Y, faces +Z (the
// toes ahead of the feet) with its left side at +X, as one facing the
// camera does.
TEST_F(ExampleFiles, TheFigureStandsYUpAndFacesTheCamera_ItStoodAlongZ) {
    ZagModel model;
    model.load(examplePath("example.mdl").c_str());
    ASSERT_EQ(vtest::messagesOf(ZtGlobalErrorState), "");
    std::map<std::string, ZtPoint> at;
    for (int id = 1; id <= 21; ++id)
        at[model.body(id)->name().chars()] = bodyCentre(*model.body(id));
    EXPECT_GT(at["head"].y, at["chest"].y + 10);
    EXPECT_GT(at["chest"].y, at["pelvis"].y + 10);
    EXPECT_GT(at["pelvis"].y, at["shin_L"].y + 10);
    EXPECT_GT(at["shin_L"].y, at["foot_L"].y + 5);
    EXPECT_GT(at["toes_L"].z, at["foot_L"].z + 1);
    EXPECT_GT(at["toes_R"].z, at["foot_R"].z + 1);
    EXPECT_GT(at["hand_L"].x, 20);
    EXPECT_LT(at["hand_R"].x, -20);
}

}  // namespace
