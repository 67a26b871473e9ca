// Bones without OpenGL: the prism's corners, faces, render arrays and
// bounds for several side counts, outward face normals, and when the
// process-wide radius takes effect.
#include "drawing/ZagBone.h"

#include "drawing/ZagPolygon.h"
#include "model/ZaBone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls these on every allocation (its header is
// not installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {

// The blocks allocated while counting is on (through the sanitizer's hooks).
std::atomic<bool> gCountBoneBlocks{false};
std::atomic<int> gBoneBlocks{0};
[[maybe_unused]] void countBoneBlock(const volatile void*, size_t) {
    if (gCountBoneBlocks)
        gBoneBlocks += 1;
}
[[maybe_unused]] void ignoreBoneFree(const volatile void*) {}

// Restores the process-wide radius after a test changed it.
class ZagBoneTest : public testing::Test {
protected:
    void TearDown() override { ZagBoneRadius = 0.15f; }
};

ZtPoint centreOf(const ZagPolygon& face) {
    ZtPoint c;
    for (int i = 0; i < face.vertices.count; ++i)
        c += *face.vertices.items[i];
    return c * (1.0f / static_cast<float>(face.vertices.count));
}

}  // namespace

TEST_F(ZagBoneTest, PrismsOfEverySideCount) {
    struct Case {
        int sides;
        int arrayVertices;
        int triangles;
    };
    const Case cases[] = {{4, 24, 12}, {3, 18, 8}, {6, 36, 20}, {5, 30, 16}};
    for (const Case& c : cases) {
        ZagBone bone(ZtPoint(0, 0, 0), ZtPoint(0, 0, 10));
        bone.sides = c.sides;
        bone.rebuild();
        EXPECT_EQ(bone.type, Zag_BodyElement::Bone);
        EXPECT_EQ(bone.vertices.count, 2 * c.sides);
        EXPECT_EQ(bone.faces.count, c.sides + 2);
        EXPECT_EQ(bone.positions.count, 3 * c.arrayVertices) << c.sides;
        EXPECT_EQ(bone.normals.count, 3 * c.arrayVertices) << c.sides;
        EXPECT_EQ(bone.triangleCount, c.triangles) << c.sides;
        EXPECT_EQ(bone.indices.count, 3 * c.triangles);
        for (int i = 0; i < bone.indices.count; ++i)
            ASSERT_LT(bone.indices.items[i], static_cast<unsigned>(c.arrayVertices));
        EXPECT_EQ(bone.minZ(), 0.0f);
        EXPECT_EQ(bone.maxZ(), 10.0f);
        EXPECT_LE(bone.maxX(), 0.15f + 1e-6f);
        EXPECT_GE(bone.minX(), -0.15f - 1e-6f);
        EXPECT_FALSE(bone.hasEffects());

        // The start cap runs the start ring backwards, the end cap the end
        // ring forwards, each side joins two corners of each ring.
        const ZagPolygon& startCap = *bone.faces.items[0];
        const ZagPolygon& endCap = *bone.faces.items[1];
        for (int i = 0; i < c.sides; ++i) {
            EXPECT_EQ(startCap.vertices.items[i], &bone.vertices.items[c.sides - 1 - i]);
            EXPECT_EQ(endCap.vertices.items[i], &bone.vertices.items[c.sides + i]);
        }
        const ZagPolygon& side = *bone.faces.items[2 + c.sides - 1];
        EXPECT_EQ(side.vertices.items[1], &bone.vertices.items[0]);
        EXPECT_EQ(side.vertices.items[3], &bone.vertices.items[2 * c.sides - 1]);

        // The arrays draw each face, in face order, as a fan from its first
        // corner, every corner with the face's normal.
        int slot = 0, index = 0;
        for (int f = 0; f < bone.faces.count; ++f) {
            const ZagPolygon& face = *bone.faces.items[f];
            const int first = slot;
            for (int k = 0; k < face.vertices.count; ++k, ++slot) {
                ASSERT_LT(3 * slot + 2, bone.positions.count);
                EXPECT_EQ(
                    ZtPoint(bone.positions.items[3 * slot], bone.positions.items[3 * slot + 1],
                            bone.positions.items[3 * slot + 2]),
                    static_cast<const ZtPoint&>(*face.vertices.items[k]))
                    << c.sides << " face " << f;
                EXPECT_EQ(ZtPoint(bone.normals.items[3 * slot], bone.normals.items[3 * slot + 1],
                                  bone.normals.items[3 * slot + 2]),
                          face.faceNormal)
                    << c.sides << " face " << f;
            }
            for (int k = 1; k + 1 < face.vertices.count; ++k)
                for (int corner : {first, first + k, first + k + 1}) {
                    ASSERT_LT(index, bone.indices.count);
                    EXPECT_EQ(bone.indices.items[index++], static_cast<unsigned>(corner))
                        << c.sides << " face " << f;
                }
        }
        EXPECT_EQ(index, bone.indices.count);

        // Every face looks outward, away from the bone's axis.
        EXPECT_NEAR(startCap.faceNormal.z, -1, 1e-5);
        EXPECT_NEAR(endCap.faceNormal.z, 1, 1e-5);
        for (int f = 2; f < bone.faces.count; ++f) {
            ZtPoint out = centreOf(*bone.faces.items[f]);
            out.z = 0;
            EXPECT_GT(bone.faces.items[f]->faceNormal.dot(out), 0) << c.sides << " face " << f;
            EXPECT_EQ(bone.faces.items[f]->material, bone.material);
        }
    }
}

// A prism takes a few blocks beyond its faces: its arrays once grew by one
// value at a time, about two hundred reallocations for four sides, and a
// model of many bones spent its build in the allocator.
TEST_F(ZagBoneTest, APrismSizesEachArrayOnce_TheArraysGrewValueByValue) {
#if defined(__SANITIZE_ADDRESS__)
    static const int hooks =
        __sanitizer_install_malloc_and_free_hooks(countBoneBlock, ignoreBoneFree);
    ASSERT_NE(hooks, 0);
#else
    GTEST_SKIP() << "allocations are counted through the sanitizer's hooks";
#endif
    for (int sides : {4, 16}) {
        ZagBone bone(ZtPoint(0, 0, 0), ZtPoint(0, 0, 10));
        bone.sides = sides;
        gBoneBlocks = 0;
        gCountBoneBlocks = true;
        bone.rebuild();
        gCountBoneBlocks = false;
        EXPECT_EQ(bone.triangleCount, 4 * sides - 4);
        // Each face and its corner list, then a few arrays.
        EXPECT_LE(gBoneBlocks, 2 * bone.faces.count + 10) << sides << " sides";
    }
}

TEST_F(ZagBoneTest, TheRadiusTakesEffectAtTheNextRebuild) {
    ZaBone record;
    record.first = ZtPoint(1, 2, 3);
    record.second = ZtPoint(1, 2, -7);
    ZagBone bone;
    bone.setEnds(record);
    float maxX = bone.maxX();
    float at015[6];
    ZaBoneBounds(record, &at015[0], &at015[1], &at015[2], &at015[3], &at015[4], &at015[5], 0.15f,
                 4);
    EXPECT_EQ(maxX, at015[1]);
    EXPECT_EQ(bone.minZ(), -7.0f);

    ZagBoneRadius = 0.5f;
    EXPECT_EQ(bone.maxX(), maxX);
    float b[6];
    bone.prismBounds(0.5f, 4, b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(bone.maxX(), maxX);
    float m[6];
    ZaBoneBounds(record, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], 0.5f, 4);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b[i], m[i]) << i;

    bone.rebuild();
    EXPECT_GT(bone.maxX(), maxX);
    EXPECT_EQ(bone.maxX(), b[1]);
    EXPECT_EQ(bone.minY(), b[2]);
}

TEST_F(ZagBoneTest, CopiesStartWithoutGeometryOrColour) {
    ZagBone bone(ZtPoint(0, 0, 0), ZtPoint(0, 5, 0));
    bone.sides = 6;
    bone.color = 0xff0000u;
    bone.rebuild();
    ZagBone copy(bone);
    EXPECT_EQ(copy.sides, 6);
    EXPECT_EQ(copy.end, ZtPoint(0, 5, 0));
    EXPECT_EQ(copy.faces.count, 0);
    EXPECT_EQ(copy.triangleCount, 0);
    EXPECT_TRUE(copy.color.isEmpty());
    EXPECT_EQ(copy.minX(), FLT_MAX);
    copy.rebuild();
    EXPECT_EQ(copy.triangleCount, 20);

    // A zero-length bone gets a small box, no side count leaves no
    // geometry.
    ZagBone point(ZtPoint(2, 2, 2), ZtPoint(2, 2, 2));
    point.rebuild();
    EXPECT_EQ(point.triangleCount, 12);
    EXPECT_LT(point.minZ(), 2.0f);
    ZagBone none;
    none.sides = 0;
    none.rebuild();
    EXPECT_EQ(none.faces.count, 0);
    EXPECT_EQ(none.maxY(), -FLT_MAX);
}

TEST_F(ZagBoneTest, Flex2ReferencesAreRenumbered) {
    ZagBone bone(ZtPoint(0, 0, 0), ZtPoint(1, 0, 0));
    bone.rebuild();
    bone.vertices.items[3].addEffect(new ZagVertexFlex2Effect(0.5f, 4));
    bone.renumberFlex2Body(4, 9);
    auto* f = static_cast<ZagVertexFlex2Effect*>(bone.vertices.items[3].effects.items[0]);
    EXPECT_EQ(f->bodyId, 9);
    // The faces share the bone's vertices.
    EXPECT_EQ(bone.faces.items[2]->vertices.items[0], &bone.vertices.items[0]);
}
