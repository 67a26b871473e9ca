// The combined model file compared byte for byte with the expected file and
// with its four writers' own texts, without a scaling section, refused
// paths and failing sections (the old file kept); the six-axis conversion
// of a motion for the same and for a turned model.
#include "model/ZaCombinedFile.h"

#include "base/ZtEuler.h"
#include "base/ZtMathConstants.h"
#include "bodymap/ZaBodyMapEval.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaMotion.h"
#include "bodymap/ZaSysVarFile.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "model/ZaScaling.h"
#include "tests/model/HumanoidBodyModel.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/GeometrySupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include <sstream>
#include <string>

namespace {

using ZaCombinedFileTest = vtest::ModelTest;
using vtest::messagesOf;

// A single body with id 1, the id that the body map built in Inputs refers to.
const char* kModel =
    "Zelk Graphic Model File\nv2.00\n"
    "BODY {\n NAME: hips\n ID: 1\n PARENT_NAME: GLOBAL\n"
    " COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 40\n  ROTATION: 0 0 0.5 Z Y X\n }\n}\n";

// A small matching set of the four things a combined file is made from: one body, two sysvars,
// three frames and one body scaling. Tests build their own copy and may spoil it, since nothing is
// shared between instances.
struct Inputs {
    ZaModelData modelData;
    ZaMapping mapping;
    ZaMotion motion{2, 3};
    ZaScaling scaling;

    Inputs() {
        EXPECT_TRUE(vtest::readModelText(modelData, kModel));
        ZaExtBodyMap map;
        map.bodyId = 1;
        // Has to come before the lookups: findByCode's result is dereferenced at once, so the
        // transforms with codes 6 and 1 must already exist in the map.
        map.fillMissingDofs();
        map.findByCode(6)->setSysVarId(1);
        map.findByCode(1)->setSysVarId(2);
        mapping.addBodyMap(map);
        for (int i = 0; i < 3; ++i) {
            // Sysvar 1 runs 0, 0.5, 1 over the three frames, while sysvar 2 stays at -1.25.
            motion.frameAt(i)->setValue(1, 0.5f * static_cast<float>(i));
            motion.frameAt(i)->setValue(2, -1.25f);
        }
        ZaBodyScaling s(1, 1);
        s.scalingVector = ZtPoint(1, 2, 3);
        scaling.add(s);
        scaling.numScalings = 1;
    }

    // The four writers' texts joined by END: lines.
    std::string expected(bool withScaling) {
        // END: lines stand between sections and none follows the last, so there are three with the
        // scaling section and two without it. The text is built from the current state of the
        // inputs, so a change made to them before the call shows up in it.
        std::ostringstream os;
        EXPECT_TRUE(modelData.write(os));
        os << "END:\n";
        EXPECT_TRUE(mapping.write(os));
        os << "END:\n";
        ZaWriteSysVarFileHeader(os, ZaSysVarTextFile, ZtGlobalErrorState);
        motion.writeTextBody(os, ZtGlobalErrorState);
        if (withScaling) {
            os << "END:\n";
            EXPECT_TRUE(scaling.write(os));
        }
        return os.str();
    }
};

TEST_F(ZaCombinedFileTest, WritesTheExpectedFileByteForByte) {
    Inputs in;
    vtest::TempDir dir;
    std::string path = dir.file("combined.txt");
    ASSERT_TRUE(ZaWriteCombinedFile(path.c_str(), in.modelData, in.mapping, in.motion, in.scaling))
        << messagesOf(ZtGlobalErrorState);
    std::string written = vtest::readFile(path);
    // Both comparisons are needed. The expected text comes from the same section writers and would
    // change along with them; the stored file would not.
    EXPECT_EQ(written, vtest::readFile(vtest::dataPath("model/combined/combined.txt")));
    EXPECT_EQ(written, in.expected(true));
}

TEST_F(ZaCombinedFileTest, NoScalingSectionWithoutBodyScalingOrInclude) {
    Inputs in;
    in.scaling.clear();
    vtest::TempDir dir;
    std::string path = dir.file("combined.txt");
    ASSERT_TRUE(ZaWriteCombinedFile(path.c_str(), in.modelData, in.mapping, in.motion, in.scaling));
    std::string written = vtest::readFile(path);
    EXPECT_EQ(written, in.expected(false));
    size_t ends = 0;
    // Counts the separators. Two of them mean three sections, with no dangling END: where the
    // scaling would have been.
    for (size_t at = written.find("END:\n"); at != std::string::npos;
         at = written.find("END:\n", at + 1))
        ++ends;
    EXPECT_EQ(ends, 2u);

    // An include record alone brings the section back.
    in.scaling.addInclude("/data/other.scl", 0);
    // Writes over the file from the first half of the test, so this also covers replacing an
    // existing combined file.
    ASSERT_TRUE(ZaWriteCombinedFile(path.c_str(), in.modelData, in.mapping, in.motion, in.scaling));
    EXPECT_EQ(vtest::readFile(path), in.expected(true));
}

// Two paths that cannot be written: one whose parent directory was never created, and one that is
// itself a directory. The exact comparison also shows that no section adds a message of its own.
TEST_F(ZaCombinedFileTest, ARefusedPathGivesOnlyTheWritableCheck) {
    Inputs in;
    vtest::TempDir dir;
    std::string missing = dir.file("missing");
    std::string inMissing = missing + "/combined.txt";
    std::string directory = dir.file("directory");
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    struct Case {
        std::string path;
        std::string messages;
    } cases[] = {
        {inMissing, "Parent directory \"" + missing + "\" does not exist.\nFile \"" + inMissing +
                        "\" is unwritable.\n"},
        {directory, "File is a directory.\nFile \"" + directory + "\" is unwritable.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(
            ZaWriteCombinedFile(c.path.c_str(), in.modelData, in.mapping, in.motion, in.scaling));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages);
        ZtGlobalErrorState.clear();
    }
    // The refused writes must leave no trace: the missing parent is not created, and no file stays
    // behind beside the directory or inside it.
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"directory"});
    EXPECT_TRUE(vtest::listDirectory(directory).empty());
}

TEST_F(ZaCombinedFileTest, AFailingSectionLeavesTheOldFile) {
    // Each row damages one section's input through a lambda without captures, which converts to
    // the plain function pointer. The motion row cuts the second frame to one value although the
    // motion has two sysvars, and the scaling row puts a NaN into the vector.
    struct Case {
        const char* what;
        void (*spoil)(Inputs&);
        const char* last;
    } cases[] = {
        {"mapping",
         [](Inputs& in) {
             // This map has one transform and skips fillMissingDofs, unlike the one in Inputs; the
             // mapping writer refuses it.
             ZaExtBodyMap partial;
             partial.bodyId = 2;
             partial.appendSimple(4, 1);
             in.mapping.addBodyMap(partial);
         },
         "Unable to write mapping.\n"},
        {"motion", [](Inputs& in) { in.motion.frameAt(1)->setNumValues(1); },
         "Unable to write motion.\n"},
        {"scaling", [](Inputs& in) { in.scaling.scaling(1)->scalingVector.x = NAN; },
         "Unable to write scaling.\n"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because spoil changes the inputs in place and the damage would
        // carry over into the next case.
        Inputs in;
        c.spoil(in);
        vtest::TempDir dir;
        std::string path = dir.file("combined.txt");
        vtest::writeFile(path, "old\n");
        EXPECT_FALSE(
            ZaWriteCombinedFile(path.c_str(), in.modelData, in.mapping, in.motion, in.scaling))
            << c.what;
        std::string messages = messagesOf(ZtGlobalErrorState);
        // Guards the substr below: with shorter messages the unsigned subtraction would wrap to a
        // huge position and substr would throw.
        ASSERT_GE(messages.size(), std::string(c.last).size()) << c.what;
        EXPECT_EQ(messages.substr(messages.size() - std::string(c.last).size()), c.last)
            << messages;
        // At least two lines are expected, the section writer's own reason and then the closing
        // line that names the section.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n') >= 2, true) << messages;
        EXPECT_EQ(vtest::readFile(path), "old\n") << c.what;
        // One entry means that only the old file is there and no partly written file was left next
        // to it.
        EXPECT_EQ(vtest::listDirectory(dir.path()).size(), 1u) << c.what;
        ZtGlobalErrorState.clear();
    }
}

// Lists the transforms in map order as "code:sysvar" with a blank after each, so comparing the
// string checks the order too. Sysvar 0 marks a transform that no sysvar drives.
std::string transformsOf(const ZaUnlockedBodyMap& map) {
    std::string s;
    for (int i = 0; i < map.count; ++i)
        s += std::to_string(map.items[i]->code()) + ":" +
             std::to_string(map.items[i]->simpleSysVarId()) + " ";
    return s;
}

TEST_F(ZaCombinedFileTest, SixAxisMotionOfTheSameModelGivesEachBodysEulerAngles) {
    ZaModel model;
    vtest::buildHumanoidBodyModel(model);
    ZaMapping mapping;
    // Spine (2): RZ RY RX by sysvars 1-3; head (5): RX by 4.
    ZaExtBodyMap spine;
    spine.bodyId = 2;
    spine.appendSimple(6, 1);
    spine.appendSimple(5, 2);
    spine.appendSimple(4, 3);
    mapping.addBodyMap(spine);
    ZaExtBodyMap head;
    head.bodyId = 5;
    head.appendSimple(4, 4);
    mapping.addBodyMap(head);
    ZaMotion motion(4, 2);
    float values[2][4] = {{0.3f, -0.2f, 0.1f, 0.7f}, {-1.0f, 0.4f, 0.25f, -0.5f}};
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 4; ++k)
            motion.frameAt(j)->setValue(k + 1, values[j][k]);

    ZaMapping out;
    ZaMotion outMotion;
    // The output mapping and motion come first, then the target model, then the source model.
    // Passing one model twice means there is no difference at rest to make up for.
    ZaMakeSixAxisMapping(out, outMotion, model, model, mapping, motion);
    ASSERT_EQ(out.numBodyMaps(), 2);
    // Sysvars are numbered afresh, body after body. The spine's three rotations take 1 to 3 and
    // the head's 4 to 6, so the head's RX moves from sysvar 4 to 6. Bodies that do not translate
    // get no sysvars for codes 1 to 3.
    EXPECT_EQ(transformsOf(*out.bodyMap(2)), "1:0 2:0 3:0 6:1 5:2 4:3 ");
    EXPECT_EQ(transformsOf(*out.bodyMap(5)), "1:0 2:0 3:0 6:4 5:5 4:6 ");
    EXPECT_EQ(out.numSysVars, 6);
    ASSERT_EQ(outMotion.numFrames(), 2);
    EXPECT_EQ(outMotion.numSysVars(), 6);
    for (int j = 0; j < 2; ++j) {
        const ZaFrame& f = *outMotion.frameAt(j);
        EXPECT_EQ(f.frameId, j + 1);
        // The source pose of each body comes back from the new values.
        for (int id : {2, 5}) {
            // Compares the poses computed through the old and the new mapping, which checks the
            // pairing of sysvars and values together, whatever numbers the new mapping uses.
            ZtCoordSystem was, now;
            ZaLocalTransform(was, *motion.frameAt(j), ZaReadOnlyBodyMap(mapping.bodyMap(id)));
            ZaLocalTransform(now, f, ZaReadOnlyBodyMap(out.bodyMap(id)));
            vtest::expectNear(now, was, "pose of body " + std::to_string(id), 1e-5f);
        }
        // The head turns about X alone: RZ and RY stay 0.
        EXPECT_NEAR(f.value(4), 0, 1e-6f);
        EXPECT_NEAR(f.value(5), 0, 1e-6f);
        EXPECT_NEAR(f.value(6), values[j][3], 1e-6f);
    }
}

TEST_F(ZaCombinedFileTest, SixAxisMotionOfATurnedBodyWithoutBodyMapHoldsNoTurn) {
    ZaModel source, target;
    vtest::buildHumanoidBodyModel(source);
    vtest::buildHumanoidBodyModel(target);
    // Target's neck (4) turned a quarter about Z at rest; the pelvis (1)
    // moved by sysvars 1-3.
    ZtCoordSystem turned = target.body(4)->coordSystem();
    // Turns a copy and sets it back on the target only. The source keeps its neck unturned, so the
    // two models differ at rest.
    turned.rotateLocalZ(ZtHalfPi);
    target.body(4)->setCoordSystem(turned);
    ZaMapping mapping;
    ZaExtBodyMap pelvis;
    pelvis.bodyId = 1;
    pelvis.appendSimple(1, 1);
    pelvis.appendSimple(2, 2);
    pelvis.appendSimple(3, 3);
    mapping.addBodyMap(pelvis);
    ZaMotion motion(3, 1);
    motion.frameAt(0)->setValue(1, 2);
    motion.frameAt(0)->setValue(2, -3);
    motion.frameAt(0)->setValue(3, 4);

    ZaMapping out;
    ZaMotion outMotion;
    ZaMakeSixAxisMapping(out, outMotion, target, source, mapping, motion);
    // The head (5) below the neck is turned against its source body too.
    ASSERT_EQ(out.numBodyMaps(), 3);
    // The pelvis translates and takes six sysvars, 1 to 6. The neck and the head take three each,
    // 7 to 9 and 10 to 12, although the source mapping has no map for either.
    EXPECT_EQ(transformsOf(*out.bodyMap(1)), "1:1 2:2 3:3 6:4 5:5 4:6 ");
    EXPECT_EQ(transformsOf(*out.bodyMap(4)), "1:0 2:0 3:0 6:7 5:8 4:9 ");
    EXPECT_EQ(transformsOf(*out.bodyMap(5)), "1:0 2:0 3:0 6:10 5:11 4:12 ");
    const ZaFrame& f = *outMotion.frameAt(0);
    // Stops the test here if the count is wrong, before values up to id 12 are read.
    ASSERT_EQ(f.numValues(), 12);
    EXPECT_FLOAT_EQ(f.value(1), 2);
    EXPECT_FLOAT_EQ(f.value(2), -3);
    EXPECT_FLOAT_EQ(f.value(3), 4);
    // Ids 4 to 12 are the rotations of all three bodies. The neck's quarter turn belongs to the
    // target's rest position and must not appear as an angle in the motion.
    for (int id = 4; id <= 12; ++id)
        EXPECT_NEAR(f.value(id), 0, 1e-6f) << id;
}

}  // namespace
