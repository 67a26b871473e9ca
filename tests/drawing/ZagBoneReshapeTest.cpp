// Changing the shape of a model's bones (Options > Bones...) so that memory
// refused part way is taken back: the bones rebuilt in place had lost their
// old prisms, and memory refused in the middle ended the program with the
// model half changed.
#include "drawing/ZagBoneReshape.h"

#include "base/ZtErrorState.h"
#include "base/ZtMemoryRefusal.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBone.h"
#include "drawing/ZagModel.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A model of one body with `bones` bones, each its own segment.
std::string bonesModelText(int bones) {
    std::string text =
        "Zelk Graphic Model File\nv2.00\nMATERIAL {\n NAME: m\n}\nBODY {\n NAME: b\n ID: 1\n"
        " COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n }\n"
        " PARENT_NAME: GLOBAL\n}\nVERTICES {\n NAME: v\n COORDINATES {\n  0 0 0\n }\n}\n"
        "GEOMETRY {\n BODY: b\n VERTICES: v\n MATERIAL_GROUP {\n  MATERIAL: m\n  BONES {\n";
    for (int i = 0; i < bones; ++i)
        text += "0 0 " + std::to_string(i) + " 1 " + std::to_string(i % 7) + " " +
                std::to_string(i + 1) + "\n";
    return text + "  }\n }\n}\n";
}

// Every bone's prism (sides, bounds, arrays, faces), in body and bone
// order, with the bounds of the bodies, folded into one number: taken
// without memory of its own, in a child that has little.
uint64_t prisms(const ZagModel& model) {
    uint64_t hash = 14695981039346656037ull;
    const auto fold = [&hash](float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    };
    for (int i = 0; i < model.bodies.count; ++i) {
        ZagBody* body = model.bodies.items[i];
        if (!body)
            continue;
        float b[6];
        body->getBounds(b[0], b[1], b[2], b[3], b[4], b[5], ZagBoneRadius, 0);
        for (float x : b)
            fold(x);
        for (int k = 0; k < body->bones.count; ++k) {
            const ZagBone& bone = body->bones.items[k];
            fold(static_cast<float>(bone.sides));
            fold(static_cast<float>(bone.triangleCount));
            fold(static_cast<float>(bone.faces.count));
            for (float x : bone.bounds)
                fold(x);
            for (int v = 0; v < bone.positions.count; ++v)
                fold(bone.positions.items[v]);
            for (int v = 0; v < bone.normals.count; ++v)
                fold(bone.normals.items[v]);
            for (int v = 0; v < bone.indices.count; ++v)
                fold(static_cast<float>(bone.indices.items[v]));
        }
    }
    return hash;
}

class ZagBoneReshapeTest : public vtest::GlobalErrorsCleared {
protected:
    void load(int bones) {
        const std::string path = dir.file("bones.mdl");
        vtest::writeFile(path, bonesModelText(bones));
        model.load(path.c_str());
        ASSERT_FALSE(ZtGlobalErrorState.hasMessages()) << vtest::messagesOf(ZtGlobalErrorState);
    }

    vtest::TempDir dir;
    ZagModel model;
};

}  // namespace

// Undone, every bone has its old prism again, as the model was built, and
// the radius is the old one; applied, every bone has the new shape.
TEST_F(ZagBoneReshapeTest, UndoPutsEveryBoneBackAsItWas) {
    load(40);
    const float radius = ZagBoneRadius;
    const uint64_t before = prisms(model);
    ZagBoneReshape reshape(model);
    reshape.apply(8, radius * 2);
    EXPECT_EQ(ZagBoneRadius, radius * 2);
    const ZagBody* body = model.body(1);
    ASSERT_TRUE(body);
    for (int k = 0; k < body->bones.count; ++k) {
        EXPECT_EQ(body->bones.items[k].sides, 8);
        EXPECT_EQ(body->bones.items[k].faces.count, 10);
    }
    EXPECT_NE(prisms(model), before);
    reshape.undo();
    EXPECT_EQ(ZagBoneRadius, radius);
    EXPECT_EQ(prisms(model), before);
}

// In a child whose address space leaves 16 MB, prisms of 8 sides for 20,000
// bones need more: the reshape run as refusable work is refused, with the
// command named, and every bone is as it was; the child goes on.
TEST_F(ZagBoneReshapeTest, ARefusedReshapeLeavesTheModelAsItWas_ItEndedTheProgram) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    load(20000);
    const uint64_t before = prisms(model);
    const float radius = ZagBoneRadius;
    const vtest::ChildResult child = vtest::runInChild([&] {
        if (!vtest::limitAddressSpace(16 * 1024))
            return 2;
        ZagBoneReshape reshape(model);
        ZtErrorState es;
        const bool done = ZtRunRefusingMemory(
            "Options > Bones...", es, [&] { reshape.apply(8, radius * 2); },
            [&] { reshape.undo(); });
        std::printf("%s", vtest::messagesOf(es).c_str());
        if (done)
            return 3;
        return ZagBoneRadius == radius && prisms(model) == before ? 0 : 4;
    });
    ASSERT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(
        child.output.rfind("Memory ran out for Options > Bones...: it needs more than the ", 0), 0u)
        << child.output;
}
