// The example files of the run command: the committed files are the
// generator's output byte for byte, and the editor opens both without a
// single message (no missing texture, every body of the model mapped).
#include "tests/app/examples/ExampleFiles.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagModel.h"

#include <gtest/gtest.h>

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

}  // namespace
