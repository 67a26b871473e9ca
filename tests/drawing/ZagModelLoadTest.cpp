// Loading graphic models from model files of both generations, plain and
// compressed: the body table, the matrices, the materials, the messages of
// every failure and the state the model is left in, and the body list taken
// from a loaded model.
#include "drawing/ZagModel.h"

#include "base/ZtCompStream.h"
#include "base/ZtStream.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagSliderGroup.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "graphics/ZgTextureCache.h"
#include "model/ZaBodyHierarchy.h"
#include "model/ZaBodyObj.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "tests/drawing/TwoQuadsModel.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/model/HumanoidModel.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/GeometrySupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls these on every allocation (its header is
// not installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {

using vtest::messagesOf;

std::string body(const char* name, const char* idLine, const char* translation,
                 const char* parent) {
    return vtest::bodySection(name, idLine, translation, parent);
}

using vtest::twoQuadsSections;

// Two bodies with a flex toward the parent and one toward another body,
// a blend, a texture, bones and two material groups: the file the table of
// damaged lines below damages.
const char kEveryCheckFixture[] = R"(Zelk Graphic Model File
v2.00
COMMENT: the flags of the file
MATERIAL {
  NAME: magenta
  DIFFUSE: 1 0 1
  TEXTURE {
    NAME: skin.tif
    TYPE: 2D_DECAL
  }
}
MATERIAL {
  NAME: cyan
  DIFFUSE: 0 1 1
}
BODY {
  NAME: Torso
  ID: 1
  COORDINATE_SYSTEM {
    TRANSLATION: 0 0 0
    ROTATION: 0 0 0 Z Y X
  }
  PARENT_NAME: GLOBAL
}
BODY {
  NAME: Head
  ID: 2
  COORDINATE_SYSTEM {
    TRANSLATION: 2 0 0
    ROTATION: 0 0 0 Z Y X
  }
  PARENT_NAME: Torso
}
SLIDER_GROUP {
  NAME: face
  SLIDERS {
    smile
  }
}
VERTICES {
  NAME: Head_vertices
  COORDINATES {
    -1 -1 0
    1 -1 0
    1 1 0
    -1 1 0
  }
  EFFECTS {
    FLEX {
      BODY: Torso
      WEIGHTS {
        0.5 1
      }
    }
    FLEX {
      BODY: ReferenceSystemZero
      WEIGHTS {
        0.25 2
      }
    }
    BLEND {
      SLIDER_GROUP: face
      SLIDER_NAME: smile
      VECTORS {
        0 0 1 3
      }
    }
  }
}
GEOMETRY {
  BODY: Head
  VERTICES: Head_vertices
  TEXTURE_COORDINATES {
    0 0
    1 0
    1 1
  }
  MATERIAL_GROUP {
    MATERIAL: cyan
    BONES {
      0 0 0 1 0 0
      1 0 0 2 0 0
    }
    POLYGONS {
      1 2 3 4
    }
  }
  MATERIAL_GROUP {
    MATERIAL: magenta
    TEXTURED_POLYGONS {
      1/1 2/2 3/3
    }
  }
}
)";

std::string v2(const std::string& sections) {
    return "Zelk Graphic Model File\nv2.00\n" + sections;
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The same model as a version-1.30 file, through the model library.
std::string asVersion1(const std::string& v2Text) {
    ZaModel m;
    std::istringstream in(v2Text);
    EXPECT_TRUE(m.read(in, ZtStr("."))) << messagesOf(ZtGlobalErrorState);
    std::ostringstream out;
    EXPECT_TRUE(m.writeV1(out)) << messagesOf(ZtGlobalErrorState);
    return out.str();
}

void writeGzipped(const std::string& path, const std::string& text) {
    ZtCompOFStream out(path.c_str());
    out << text;
    ASSERT_TRUE(out.close());
}

// The blocks and bytes allocated while counting is on (through the
// sanitizer's hooks).
std::atomic<bool> gCountAllocations{false};
std::atomic<long long> gAllocatedBlocks{0};
std::atomic<long long> gAllocatedBytes{0};
[[maybe_unused]] void countAllocation(const volatile void*, size_t bytes) {
    if (!gCountAllocations)
        return;
    gAllocatedBlocks += 1;
    gAllocatedBytes += static_cast<long long>(bytes);
}
[[maybe_unused]] void ignoreFree(const volatile void*) {}

class ZagModelLoadTest : public vtest::GlobalErrorsCleared {
protected:
    // Loads, returning the messages (the state cleared).
    std::string load(ZagModel& model, const std::string& path) {
        model.load(path.c_str());
        std::string said = messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        return said;
    }
    std::string buildMessages(ZagModel& model, const std::string& sections) {
        ZaModelData data;
        std::istringstream in(sections);
        EXPECT_TRUE(data.readSections(in, ZtStr())) << messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        model.build(data);
        std::string said = messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        return said;
    }

    vtest::TempDir dir;
};

void expectTwoQuads(const ZagModel& model, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(model.isEmpty());
    ASSERT_EQ(model.bodies.count, 3);
    EXPECT_EQ(model.bodyCount, 2);
    EXPECT_EQ(model.body(0)->name(), "ReferenceSystemZero");
    ZagBody* torso = model.body(1);
    ZagBody* head = model.body(2);
    ASSERT_TRUE(torso && head);
    EXPECT_EQ(torso->name(), "Torso");
    EXPECT_EQ(head->name(), "Head");
    EXPECT_EQ(torso->parentBody(), model.body(0));
    EXPECT_EQ(head->parentBody(), torso);
    EXPECT_EQ(head->parentId(), 1);
    EXPECT_EQ(head->restWorld.translation(), ZtPoint(2, 0, 0));
    EXPECT_EQ(model.materialCount(), 2);
    ASSERT_EQ(torso->elementCount(), 1);
    ASSERT_EQ(head->elementCount(), 1);
    EXPECT_EQ(torso->element(0)->material->name, "magenta");
    EXPECT_EQ(head->element(0)->material->name, "cyan");
    EXPECT_EQ(torso->dominantMaterial, model.material(1));
    ASSERT_EQ(head->vertices.count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(head->vertices.items[i]->normal, ZtPoint(0, 0, 1));
    EXPECT_EQ(head->minX, -1);
    EXPECT_EQ(head->maxX, 1);
    // The build ends with every body's render elements over client arrays.
    EXPECT_EQ(torso->renderElementCount(), 1);
    EXPECT_EQ(torso->vertexKeyCount(), 4);
    EXPECT_EQ(torso->opaqueElements.count, 1);
    EXPECT_FALSE(model.hasTransparentParts());
    EXPECT_EQ(model.defaultMaterials.count, 3);
    EXPECT_EQ(torso->defaultMaterials, model.defaultMaterials.items);
    EXPECT_TRUE(model.hasSkin());
    EXPECT_FALSE(model.hasBones());
    EXPECT_TRUE(model.isValid());
}

TEST_F(ZagModelLoadTest, LoadsEveryGenerationAndCompression) {
    const std::string text = v2(twoQuadsSections());
    writeText(dir.file("quads.mdl"), text);
    writeText(dir.file("quads1.mdl"), asVersion1(text));
    writeGzipped(dir.file("packed.mdl.gz"), text);
    writeGzipped(dir.file("v1packed.mdl.gz"), asVersion1(text));
    struct Case {
        const char* what;
        const char* name;
    };
    const Case cases[] = {
        {"version 2", "quads.mdl"},
        {"version 1.30", "quads1.mdl"},
        {"gzipped, named in full", "packed.mdl.gz"},
        {"gzipped, found from the plain name", "packed.mdl"},
        {"version 1 gzipped", "v1packed.mdl"},
    };
    for (const Case& c : cases) {
        ZagModel model;
        EXPECT_EQ(load(model, dir.file(c.name)), "") << c.what;
        expectTwoQuads(model, c.what);
    }
}

TEST_F(ZagModelLoadTest, Version1LightsDoNotReachTheModel) {
    std::string v1 = asVersion1(v2(twoQuadsSections()));
    // A light record after the header: id, on flag, then its attributes.
    ZaModel withLight;
    std::istringstream in(v2(twoQuadsSections()));
    ASSERT_TRUE(withLight.read(in, ZtStr(".")));
    ZaLight light;
    light.id = 1;
    light.on = true;
    withLight.addLight(light);
    std::ostringstream out;
    ASSERT_TRUE(withLight.writeV1(out));
    ASSERT_NE(out.str().find("\nI"), std::string::npos);
    writeText(dir.file("lit.mdl"), out.str());
    ZagModel model;
    EXPECT_EQ(load(model, dir.file("lit.mdl")), "");
    EXPECT_FALSE(model.isEmpty());
    EXPECT_EQ(model.lights.count(), 0);
}

TEST_F(ZagModelLoadTest, FailuresGiveTheirMessagesAndLeaveTheModelCleared) {
    writeText(dir.file("header.mdl"), "Zelk Graphic Mapping File\nv1.0\n");
    writeText(dir.file("future.mdl"), "Zelk Graphic Model File\nv2.10\n");
    writeText(dir.file("skin.mdl"), v2("BODIES: EXTERNAL\n"));
    writeText(dir.file("huge.mdl"), v2(body("a", "", "1e39 0 0", "GLOBAL")));
    // A large section is read where it stands in the file's text.
    writeText(dir.file("point.mdl"),
              v2(body("a", "", "0 0 0", "GLOBAL") +
                 "VERTICES {\n    NAME: a_vertices\n    COORDINATES {\n        0 0 0\n"
                 "        1 x 0\n    }\n}\n"));
    // Two gzip members split before the geometry, the second one's header
    // damaged: the bodies before it made a model of their own.
    const std::string quads = v2(twoQuadsSections());
    const size_t geometryAt = quads.find("GEOMETRY {");
    std::string geometryMember = vtest::gzipMember(quads.substr(geometryAt));
    geometryMember[0] ^= 0x01;
    vtest::writeFile(dir.file("parted.mdl.gz"),
                     vtest::gzipMember(quads.substr(0, geometryAt)) + geometryMember);
    struct Case {
        const char* name;
        const char* ending;  // the messages after the reader's own ones
    };
    const Case cases[] = {
        {"header.mdl", "File is not a valid Zelk Graphic Model File.\nUnable to read \"%s\".\n"},
        {"future.mdl", "File is not a valid Zelk Graphic Model File.\nUnable to read \"%s\".\n"},
        {"skin.mdl", "A skin file cannot be loaded as a model.\nUnable to read \"%s\".\n"},
        // The reader refuses a number past the float range where it stands.
        {"huge.mdl",
         "Floating point value out of range.\nInvalid X component\n"
         "Unable to read value for TRANSLATION.\n"
         "Unable to read COORDINATE_SYSTEM section for body \"a\".\nUnable to read BODY section.\n"
         "At line 6, in the BODY section.\nUnable to read \"%s\".\n"},
        {"point.mdl",
         "Error reading Y coordinate.\nUnable to read values for COORDINATES.\n"
         "Unable to read \"a_vertices\" VERTICES section.\n"
         "At line 15, in the VERTICES section.\nUnable to read \"%s\".\n"},
        {"parted.mdl.gz",
         "Decompression failed: incorrect header check.\nUnable to read \"%s\".\n"},
    };
    writeText(dir.file("good.mdl"), v2(twoQuadsSections()));
    for (const Case& c : cases) {
        ZagModel model;
        ASSERT_EQ(load(model, dir.file("good.mdl")), "");
        std::string said = load(model, dir.file(c.name));
        char ending[512];
        std::snprintf(ending, sizeof ending, c.ending, dir.file(c.name).c_str());
        ASSERT_GE(said.size(), std::string(ending).size()) << c.name << ": " << said;
        EXPECT_EQ(said.substr(said.size() - std::string(ending).size()), ending)
            << c.name << ": " << said;
        EXPECT_TRUE(model.isEmpty()) << c.name;
        EXPECT_EQ(model.bodies.count, 0) << c.name;
        EXPECT_EQ(model.materials.count, 0) << c.name;
    }
}

TEST_F(ZagModelLoadTest, AFileThatCannotBeOpenedLeavesTheModelAsItWas) {
    writeText(dir.file("good.mdl"), v2(twoQuadsSections()));
    ZagModel model;
    ASSERT_EQ(load(model, dir.file("good.mdl")), "");
    std::string said = load(model, dir.file("missing.mdl"));
    EXPECT_NE(said, "");
    EXPECT_EQ(said.find("Unable to read"), std::string::npos) << said;
    expectTwoQuads(model, "after a missing file");
    // A directory in the file's place.
    said = load(model, dir.path());
    EXPECT_NE(said, "");
    expectTwoQuads(model, "after a directory");
}

TEST_F(ZagModelLoadTest, BodyIdsRunOnFromTheLastOneGiven) {
    ZagModel model;
    EXPECT_EQ(buildMessages(model, body("a", "", "0 0 0", "GLOBAL") +
                                       body("b", "  ID: 10\n", "0 0 0", "a") +
                                       body("c", "", "0 0 0", "b")),
              "");
    ASSERT_EQ(model.bodies.count, 12);
    EXPECT_EQ(model.body(1)->name(), "a");
    EXPECT_EQ(model.body(10)->name(), "b");
    EXPECT_EQ(model.body(11)->name(), "c");
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(model.body(i), nullptr) << i;
    EXPECT_EQ(model.body(11)->parentId(), 10);
    EXPECT_EQ(model.firstFreeBodyId(), 2);
}

TEST_F(ZagModelLoadTest, AChildWithASmallerIdThanItsParentGetsItsWorldMatrix) {
    ZagModel model;
    EXPECT_EQ(buildMessages(model, body("p", "  ID: 7\n", "1 2 3", "GLOBAL") +
                                       body("c", "  ID: 3\n", "10 0 0", "p")),
              "");
    ASSERT_TRUE(model.body(3) && model.body(7));
    EXPECT_EQ(model.body(3)->restWorld.translation(), ZtPoint(11, 2, 3));
    EXPECT_EQ(model.body(3)->parentBody(), model.body(7));
}

TEST_F(ZagModelLoadTest, BodyIdsThatCannotBeStoredAreRefused) {
    struct Case {
        const char* what;
        std::string sections;
        const char* message;
    };
    const Case cases[] = {
        {"running id past the range",
         body("a", "  ID: 1000000\n", "0 0 0", "GLOBAL") + body("b", "", "0 0 0", "a"),
         "Invalid body id 1000001: body ids must lie between 1 and 1000000.\n"},
        {"id used twice",
         body("a", "  ID: 3\n", "0 0 0", "GLOBAL") + body("b", "  ID: 2\n", "0 0 0", "a") +
             body("c", "", "0 0 0", "a"),
         "Duplicate body id 3.\n"},
    };
    for (const Case& c : cases) {
        ZagModel model;
        EXPECT_EQ(buildMessages(model, c.sections), c.message) << c.what;
        EXPECT_TRUE(model.isEmpty()) << c.what;
        EXPECT_EQ(model.bodies.count, 0) << c.what;
    }
}

TEST_F(ZagModelLoadTest, AParentNamingNoEarlierBodyIsRefused) {
    // The readers refuse this; model data made otherwise can still hold it.
    ZaModelData data;
    ZaMDBody a;
    a.name = "a";
    a.parentName = "nobody";
    data.addBody(a);
    ZagModel model;
    EXPECT_FALSE(model.build(data));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "Body \"a\" specifies a parent body, \"nobody\", that does not exist.\n");
    EXPECT_TRUE(model.isEmpty());
}

TEST_F(ZagModelLoadTest, AFileWithoutBodiesHoldsTheRootOnly) {
    ZagModel model;
    EXPECT_EQ(buildMessages(model, "COMMENT: nothing\n"), "");
    EXPECT_FALSE(model.isEmpty());
    ASSERT_EQ(model.bodies.count, 1);
    EXPECT_EQ(model.body(0)->name(), "ReferenceSystemZero");
    EXPECT_FALSE(model.hasSkin());
}

TEST_F(ZagModelLoadTest, RemovingElementsKeepsTheBonesAndRemovingGeometryDropsThemToo) {
    ZagModel model;
    EXPECT_EQ(buildMessages(model, twoQuadsSections()), "");
    ZagBody* torso = model.body(1);
    ZagBody* head = model.body(2);
    torso->bones.resize(1);
    torso->bones.items[0].end = ZtPoint(0, 0, 5);
    model.rebuildBones();

    model.removeElements();
    EXPECT_FALSE(model.hasSkin());
    EXPECT_TRUE(model.hasBones());
    for (ZagBody* b : {torso, head}) {
        EXPECT_EQ(b->vertices.count, 0);
        EXPECT_EQ(b->renderElementCount(), 0);
        EXPECT_EQ(b->opaqueElements.count, 0);
        EXPECT_EQ(b->vertexKeyCount(), 0);
    }
    // The torso's box now comes from its bone, the head's is the default.
    EXPECT_NEAR(torso->maxZ, 5.06f, 1e-5);
    EXPECT_EQ(head->minX, -1);
    EXPECT_EQ(head->maxX, 1);
    EXPECT_TRUE(model.isValid());

    model.removeGeometry();
    EXPECT_FALSE(model.hasBones());
    EXPECT_EQ(torso->maxZ, 1);
    EXPECT_EQ(model.materialCount(), 2);  // materials stay
}

// Bones in one BONES block, one material group each and one GEOMETRY
// record each: every bone in its place and material, and the build's
// allocations in proportion to the bones. The bone array once grew by one
// bone at a time, its storage copied whole for each (a model of 1,000,000
// bones took minutes to open).
TEST_F(ZagModelLoadTest, BonesAllocateInProportionToTheirNumber_EachBoneCopiedTheBoneArray) {
#if defined(__SANITIZE_ADDRESS__)
    static const int hooks = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
    ASSERT_NE(hooks, 0);
#else
    GTEST_SKIP() << "allocations are counted through the sanitizer's hooks";
#endif
    auto bone = [](int i) {
        return "      " + std::to_string(i) + " 0 0 " + std::to_string(i) + " 0 1\n";
    };
    auto group = [](int i, const std::string& bones) {
        return std::string("  MATERIAL_GROUP {\n    MATERIAL: ") + (i % 2 ? "cyan" : "magenta") +
               "\n    BONES {\n" + bones + "    }\n  }\n";
    };
    const std::string head = twoQuadsSections();
    struct Case {
        const char* name;
        std::function<std::string(int)> sections;  // for n bones of the torso
        bool alternating;                          // materials alternate bone by bone
    };
    const Case cases[] = {
        {"one BONES block",
         [&](int n) {
             std::string bones;
             for (int i = 0; i < n; ++i)
                 bones += bone(i);
             return "GEOMETRY {\n  BODY: Torso\n" + group(0, bones) + "}\n";
         },
         false},
        {"a material group per bone",
         [&](int n) {
             std::string groups;
             for (int i = 0; i < n; ++i)
                 groups += group(i, bone(i));
             return "GEOMETRY {\n  BODY: Torso\n" + groups + "}\n";
         },
         true},
        {"a GEOMETRY record per bone, between records of another body",
         [&](int n) {
             std::string records;
             for (int i = 0; i < n; ++i)
                 records += "GEOMETRY {\n  BODY: Torso\n" + group(i, bone(i)) +
                            "}\nGEOMETRY {\n  BODY: Head\n" + group(0, bone(-1)) + "}\n";
             return records;
         },
         true},
    };
    const int n = 1000;
    for (const Case& c : cases) {
        long long blocks[2] = {0, 0}, bytes[2] = {0, 0};
        for (int twice = 0; twice < 2; ++twice) {
            const int count = twice ? 2 * n : n;
            ZaModelData data;
            std::istringstream in(head + c.sections(count));
            ASSERT_TRUE(data.readSections(in, ZtStr())) << c.name;
            ZagModel model;
            gAllocatedBlocks = gAllocatedBytes = 0;
            gCountAllocations = true;
            const bool built = model.build(data);
            gCountAllocations = false;
            blocks[twice] = gAllocatedBlocks;
            bytes[twice] = gAllocatedBytes;
            ASSERT_TRUE(built) << c.name << ": " << messagesOf(ZtGlobalErrorState);
            const ZagBody* torso = model.body(1);
            ASSERT_EQ(torso->bones.count, count) << c.name;
            for (int i = 0; i < count; ++i) {
                const ZagBone& b = torso->bones.items[i];
                ASSERT_EQ(b.start, ZtPoint(static_cast<float>(i), 0, 0)) << c.name << " " << i;
                ASSERT_EQ(b.end, ZtPoint(static_cast<float>(i), 0, 1)) << c.name << " " << i;
                ASSERT_EQ(b.material, model.material(c.alternating && i % 2 ? 2 : 1))
                    << c.name << " " << i;
                ASSERT_EQ(b.triangleCount, 12) << c.name << " " << i;
            }
        }
        // Twice the bones, twice the allocations.
        EXPECT_LE(static_cast<double>(bytes[1]), 2.2 * static_cast<double>(bytes[0])) << c.name;
        EXPECT_LE(static_cast<double>(blocks[1]), 2.2 * static_cast<double>(blocks[0])) << c.name;
    }
}

TEST_F(ZagModelLoadTest, IncludesResolveAgainstTheFilesDirectory) {
    writeText(dir.file("part.mdl"), v2(body("Arm", "  ID: 5\n", "0 0 0", "GLOBAL")));
    writeText(dir.file("main.mdl"),
              v2(twoQuadsSections() + "INCLUDE {\n  FILE_NAME: part.mdl\n}\n"));
    ZagModel model;
    EXPECT_EQ(load(model, dir.file("main.mdl")), "");
    ASSERT_TRUE(model.body(5));
    EXPECT_EQ(model.body(5)->name(), "Arm");
}

TEST_F(ZagModelLoadTest, NormalsCombineOnlyWhenAskedAndBetweenTwoBodiesWithVertices) {
    // Two quads of two bodies folded at a shared edge x = 0: one faces +z,
    // the other +x.
    auto sections = [](const char* flag) {
        return std::string(flag) + body("a", "", "0 0 0", "GLOBAL") + body("b", "", "0 0 0", "a") +
               "VERTICES {\n  NAME: va\n  COORDINATES {\n"
               "    -1 0 0\n    0 0 0\n    0 1 0\n    -1 1 0\n  }\n}\n"
               "VERTICES {\n  NAME: vb\n  COORDINATES {\n"
               "    0 0 0\n    0 0 -1\n    0 1 -1\n    0 1 0\n  }\n}\n"
               "MATERIAL {\n  NAME: skin\n}\n"
               "GEOMETRY {\n  BODY: a\n  VERTICES: va\n  MATERIAL_GROUP {\n    MATERIAL: skin\n"
               "    POLYGONS {\n      1 2 3 4\n    }\n  }\n}\n"
               "GEOMETRY {\n  BODY: b\n  VERTICES: vb\n  MATERIAL_GROUP {\n    MATERIAL: skin\n"
               "    POLYGONS {\n      1 2 3 4\n    }\n  }\n}\n";
    };
    const float h = 1 / std::sqrt(2.0f);
    {
        ZagModel model;
        EXPECT_EQ(buildMessages(model, sections("")), "");
        const ZtPoint n = model.body(1)->vertices.items[1]->normal;
        EXPECT_NEAR(n.x, h, 1e-6);
        EXPECT_NEAR(n.z, h, 1e-6);
        EXPECT_EQ(model.body(1)->vertices.items[0]->normal, ZtPoint(0, 0, 1));
        EXPECT_TRUE(model.combineVertexNormals);
    }
    {
        ZagModel model;
        EXPECT_EQ(buildMessages(model, sections("COMBINE_VERTEX_NORMALS: false\n")), "");
        EXPECT_EQ(model.body(1)->vertices.items[1]->normal, ZtPoint(0, 0, 1));
        EXPECT_FALSE(model.combineVertexNormals);
    }
}

TEST_F(ZagModelLoadTest, TexturedElementsOverSeeThroughTexelsDrawInTheTransparentPass) {
    // A 2 x 2 texture whose left column is clear and right column opaque.
    vimg::Bytes texels = vimg::withAlpha(vimg::gradient(2, 2), 3, 255);
    texels[3] = texels[11] = 0;
    ASSERT_TRUE(vimg::writeTiff(dir.file("half.tif"), 2, 2, 4, texels));
    // Pane: a strip wholly over the clear column, one wholly over the
    // opaque column, and one across both whose triangles each lie over one
    // column.
    std::string text =
        "Zelk Graphic Model File\nv2.00\n"
        "MATERIAL {\n  NAME: glass\n  TEXTURE {\n    NAME: " +
        dir.file("half.tif") + "\n  }\n}\n" + body("Pane", "  ID: 1\n", "0 0 0", "GLOBAL") +
        "VERTICES {\n  NAME: Pane_vertices\n  COORDINATES {\n"
        "    0 0 0\n    0 1 0\n    1 0 0\n    1 1 0\n    2 0 0\n    2 1 0\n  }\n}\n"
        "GEOMETRY {\n  BODY: Pane\n  VERTICES: Pane_vertices\n"
        "  TEXTURE_COORDINATES {\n    0 0\n    0 1\n    0.5 0\n    0.5 1\n    1 0\n    1 1\n  }\n"
        "  MATERIAL_GROUP {\n    MATERIAL: glass\n    TEXTURED_TRIANGLE_STRIPS {\n"
        "      1,1 2,2 3,3 4,4\n    }\n    TEXTURED_TRIANGLE_STRIPS {\n"
        "      3,3 4,4 5,5 6,6\n    }\n    TEXTURED_TRIANGLE_STRIPS {\n"
        "      1,1 2,2 3,3 4,4 5,5 6,6\n    }\n  }\n}\n";
    writeText(dir.file("pane.mdl"), text);
    {
        ZagModel model;
        EXPECT_EQ(load(model, dir.file("pane.mdl")), "");
        ASSERT_FALSE(model.isEmpty());
        ZagBody* pane = model.body(1);
        ASSERT_TRUE(pane);
        ASSERT_TRUE(model.material(1)->texturesTransparent);

        // The crossing strip became four triangles, two of each kind.
        ASSERT_EQ(pane->elementCount(), 6);
        int clearMeshes = 0, opaqueMeshes = 0, clearTriangles = 0, opaqueTriangles = 0;
        for (int i = 0; i < pane->transparentElements.count; ++i) {
            const Zag_BodyElement* e = pane->transparentElements.items[i];
            clearMeshes += e->type == Zag_BodyElement::TexturedTMesh;
            clearTriangles += e->type == Zag_BodyElement::TexturedPolygon;
        }
        for (int i = 0; i < pane->opaqueElements.count; ++i) {
            const Zag_BodyElement* e = pane->opaqueElements.items[i];
            opaqueMeshes += e->type == Zag_BodyElement::TexturedTMesh;
            opaqueTriangles += e->type == Zag_BodyElement::TexturedPolygon;
        }
        EXPECT_EQ(clearMeshes, 1);
        EXPECT_EQ(clearTriangles, 2);
        EXPECT_EQ(opaqueMeshes, 1);
        EXPECT_EQ(opaqueTriangles, 2);
        for (int i = 0; i < pane->transparentElements.count; ++i) {
            const Zag_BodyElement* e = pane->transparentElements.items[i];
            if (e->type == Zag_BodyElement::TexturedTMesh) {
                EXPECT_TRUE(static_cast<const ZagTexturedTMesh*>(e)->textureTransparent);
            }
        }
        EXPECT_TRUE(pane->subtreeTransparent);
        EXPECT_TRUE(model.hasTransparentParts());
        EXPECT_TRUE(model.elementsValid());
        EXPECT_TRUE(model.isValid());
    }
    ZgTextureCache::clear();
}

// The build looks each name a record gives up in a map; it takes what a
// search of the lists took: the first material, vertex set (without a
// name, the first unnamed set) and slider group of the name, letter case
// counting, and refuses a name no record has with the same message.
TEST_F(ZagModelLoadTest, ANameTakesTheFirstRecordOfThatNameWithItsLetterCase) {
    const std::string triangle = "  COORDINATES {\n    X 0 0\n    1 0 0\n    0 1 0\n  }\n";
    const auto set = [&triangle](const char* nameLine, const char* x, const char* effects) {
        std::string coordinates = triangle;
        coordinates.replace(coordinates.find('X'), 1, x);
        return std::string("VERTICES {\n") + nameLine + coordinates + effects + "}\n";
    };
    const char* const blend =
        "  EFFECTS {\n    BLEND {\n      SLIDER_GROUP: face\n      SLIDER_NAME: smile\n"
        "      VECTORS {\n        0 0 1 1\n      }\n    }\n  }\n";
    const std::string polygon = "    POLYGONS {\n      1 2 3\n    }\n";
    const std::string sections =
        body("b", "", "0 0 0", "GLOBAL") + "MATERIAL {\n  NAME: skin\n  DIFFUSE: 1 0 0\n}\n" +
        "MATERIAL {\n  NAME: Skin\n  DIFFUSE: 0 1 0\n}\n" +
        "SLIDER_GROUP {\n  NAME: face\n  SLIDERS {\n    smile\n  }\n}\n" +
        "SLIDER_GROUP {\n  NAME: face\n  SLIDERS {\n    frown\n    smile\n  }\n}\n" +
        set("  NAME: v\n", "10", blend) + set("  NAME: v\n", "20", blend) +
        set("  NAME: V\n", "30", "") + set("", "40", "") + set("", "50", "") +
        "GEOMETRY {\n  BODY: b\n  VERTICES: v\n  MATERIAL_GROUP {\n    MATERIAL: Skin\n" + polygon +
        "  }\n}\n" + "GEOMETRY {\n  BODY: b\n  VERTICES: V\n  MATERIAL_GROUP {\n" +
        "    MATERIAL: skin\n" + polygon + "  }\n}\n" +
        "GEOMETRY {\n  BODY: b\n  MATERIAL_GROUP {\n    MATERIAL: skin\n" + polygon + "  }\n}\n";
    ZagModel model;
    ASSERT_EQ(buildMessages(model, sections), "");
    const ZagBody* b = model.body(1);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->elementCount(), 3);
    // Grouped by material in order of first use: Skin, then skin twice.
    const auto element = [b](int i) { return static_cast<const ZagPolygon*>(b->element(i)); };
    EXPECT_EQ(element(0)->material, model.material(2));
    EXPECT_EQ(element(1)->material, model.material(1));
    EXPECT_EQ(element(2)->material, model.material(1));
    EXPECT_EQ(element(0)->vertices.items[0]->x, 10);  // the first set named v
    EXPECT_EQ(element(1)->vertices.items[0]->x, 30);  // V, not v
    EXPECT_EQ(element(2)->vertices.items[0]->x, 40);  // the first unnamed set
    // The blend effect's group is the first named face, its slider that
    // group's.
    const ZagVertex& corner = *element(0)->vertices.items[0];
    ASSERT_EQ(corner.effects.count, 1);
    const auto* effect = static_cast<const ZagVertexBlendEffect*>(corner.effects.items[0]);
    EXPECT_EQ(effect->group, model.sliderGroups.items[0]);
    EXPECT_EQ(effect->sliderIndex, 0);

    // A material of another letter case is no material of the name: with
    // the materials external the reader leaves the name to the build.
    ZagModel refused;
    EXPECT_EQ(buildMessages(refused, "MATERIALS: EXTERNAL\n" +
                                         sections.substr(0, sections.find("GEOMETRY")) +
                                         "GEOMETRY {\n  BODY: b\n  VERTICES: v\n"
                                         "  MATERIAL_GROUP {\n    MATERIAL: SKIN\n" +
                                         polygon + "  }\n}\n"),
              "MATERIAL_GROUP specifies a material, \"SKIN\", that does not exist.\n");
    EXPECT_TRUE(refused.isEmpty());
}

// Elements are grouped by material for drawing; each material's elements
// keep the order they were built in (a search of the rest of the list per
// material swapped them: the second material's two polygons came out
// reversed, and a save wrote them so).
TEST_F(ZagModelLoadTest, ElementsOfOneMaterialKeepTheirOrderWhenGrouped_GroupingSwappedThem) {
    std::string coordinates;
    for (int k = 0; k < 4; ++k)
        coordinates += "    " + std::to_string(10 * k) + " 0 0\n    1 0 0\n    0 1 0\n";
    const auto group = [](const char* material, const char* polygons) {
        return std::string("  MATERIAL_GROUP {\n    MATERIAL: ") + material + "\n    POLYGONS {\n" +
               polygons + "    }\n  }\n";
    };
    const std::string sections =
        body("b", "", "0 0 0", "GLOBAL") + "MATERIAL {\n  NAME: a\n}\nMATERIAL {\n  NAME: b\n}\n" +
        "VERTICES {\n  COORDINATES {\n" + coordinates + "  }\n}\n" + "GEOMETRY {\n  BODY: b\n" +
        group("a", "      1 2 3\n") + group("b", "      4 5 6\n      7 8 9\n") +
        group("a", "      10 11 12\n") + "}\n";
    ZagModel model;
    ASSERT_EQ(buildMessages(model, sections), "");
    const ZagBody* b = model.body(1);
    ASSERT_TRUE(b);
    std::vector<float> firstCorners;
    for (int i = 0; i < b->elementCount(); ++i)
        firstCorners.push_back(static_cast<const ZagPolygon*>(b->element(i))->vertices.items[0]->x);
    EXPECT_EQ(firstCorners, (std::vector<float>{0, 30, 10, 20}));

    // A save writes the second material's polygons in that order too.
    std::ostringstream out;
    ASSERT_TRUE(model.write(out)) << messagesOf(ZtGlobalErrorState);
    ZaModelData saved;
    std::istringstream in(out.str());
    ASSERT_TRUE(saved.readWithHeader(in, ZtStr(), false)) << messagesOf(ZtGlobalErrorState);
    ASSERT_EQ(saved.geometries.count, 1);
    ASSERT_EQ(saved.vertices.count, 1);
    const ZaMDGeometry& g = *saved.geometries.items[0];
    ASSERT_EQ(g.materialGroups.count, 2);
    const ZaMDMaterialGroup& second = *g.materialGroups.items[1];
    EXPECT_EQ(second.material, "b");
    std::vector<float> written;
    for (int k = 0; k < second.polygons.primitiveCount(); ++k)
        written.push_back(
            saved.vertices.items[0]->coordinates.items[second.polygons.primitive(k)[0] - 1].x);
    EXPECT_EQ(written, (std::vector<float>{10, 20}));
}

// A flex2 effect follows the model's body of its id, found in the model's
// table instead of by a search of the tree each frame, and only while that
// body hangs in the tree of the body with the effect, as the search found
// it: a body taken out of the tree moves nothing.
TEST_F(ZagModelLoadTest, AFlex2EffectFollowsItsBodyOnlyWhileThatBodyIsInTheTree) {
    const std::string sections =
        body("a", "  ID: 1\n", "0 0 0", "GLOBAL") + body("b", "  ID: 2\n", "0 0 0", "a") +
        body("c", "  ID: 3\n", "5 0 0", "GLOBAL") + "MATERIAL {\n  NAME: m\n}\n" +
        "VERTICES {\n  NAME: v\n  COORDINATES {\n    1 0 0\n    2 0 0\n    1 1 0\n  }\n"
        "  EFFECTS {\n    FLEX {\n      BODY: c\n      WEIGHTS {\n        1 1\n      }\n"
        "    }\n  }\n}\n"
        "GEOMETRY {\n  BODY: b\n  VERTICES: v\n  MATERIAL_GROUP {\n    MATERIAL: m\n"
        "    POLYGONS {\n      1 2 3\n    }\n  }\n}\n";
    ZagModel model;
    ASSERT_EQ(buildMessages(model, sections), "");
    ZagBody* b = model.body(2);
    ZagBody* c = model.body(3);
    ASSERT_TRUE(b && c && b->elementCount() == 1);
    const ZagVertex& moved = *static_cast<const ZagPolygon*>(b->element(0))->vertices.items[0];
    const auto pose = [&model, b, c] {
        for (int id = 0; id <= 2; ++id)
            model.body(id)->setAnimatedTransform(ZtCoordSystem());
        c->setAnimatedTransform(vtest::translation(0, 0, 4));
        b->applyVertexEffects(nullptr);
    };
    pose();
    EXPECT_EQ(ZtPoint(moved), ZtPoint(1, 0, 4));
    model.body(0)->removeChildrenWithId(3);
    pose();
    EXPECT_EQ(ZtPoint(moved), ZtPoint(1, 0, 0));
}

TEST_F(ZagModelLoadTest, HumanoidLoadsWithItsMissingTextureAndGivesTheBodyList) {
    writeText(dir.file("humanoid.mdl"), vtest::humanoidModelText());
    ZagModel model;
    std::string said = load(model, dir.file("humanoid.mdl"));
    EXPECT_NE(said.find("WARNING: Could not read texture.\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("Unable to read"), std::string::npos) << said;
    ASSERT_FALSE(model.isEmpty());
    EXPECT_EQ(model.bodyCount, 21);
    EXPECT_EQ(model.materialCount(), 3);
    ASSERT_EQ(model.sliderGroups.count, 2);
    EXPECT_EQ(model.sliderGroups.items[0]->id, 1);
    EXPECT_EQ(model.sliderGroups.items[1]->name, "body");
    EXPECT_TRUE(model.hasBones());
    EXPECT_TRUE(model.hasSkin());
    EXPECT_TRUE(model.checkFlex2References());
    EXPECT_TRUE(model.elementsValid());

    ZaBodyHierarchy fromModel, fromFile;
    model.exportHierarchy(fromModel);
    ASSERT_TRUE(fromFile.readModelFile(dir.file("humanoid.mdl").c_str()))
        << messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    std::ostringstream a, b;
    fromModel.print(a);
    fromFile.print(b);
    EXPECT_EQ(a.str(), b.str());
    EXPECT_EQ(fromModel.numBodies, fromFile.numBodies);
    ASSERT_EQ(fromModel.bodies.count, 22);
    EXPECT_EQ(fromModel.bodies.items[2]->parentId(), 1);
}

// A model file damaged in one place is refused alike by the model library
// (ZaModel::read, which builds the body-level model) and by the editor's
// load (ZagModel::load): the same messages, the damaged line named, and
// the graphic model left empty. The editor once loaded a FLEX toward a
// body the file lacks as a flex toward the body's parent, drew a
// MATERIAL_GROUP naming a material a file with external materials lacks
// with a default material, and left out the geometry of a body a file with
// external bodies lacks, all without a word. The other rows are refused by
// the readers both share.
TEST_F(ZagModelLoadTest, ADamagedFileIsRefusedAsTheModelLibraryRefusesIt_AFlexToNoBodyWasLoaded) {
    const std::string version2 = kEveryCheckFixture;
    const std::string version1 = vtest::readFile(vtest::dataPath("model/every-record.v1.mdl"));
    struct Edit {
        int line;
        const char* from;
        const char* to;
    };
    struct Case {
        const char* what;
        bool version1;
        std::vector<Edit> edits;
        int line;           // the line named
        const char* cause;  // the first message
    };
    const char* const flags = "COMMENT: the flags of the file";
    const Case cases[] = {
        {"a FLEX toward the parent",
         false,
         {{50, "Torso", "Torsoo"}},
         50,
         "A flexible vertex effect on body \"Head\" flexes to a non-existing body \"Torsoo\"."},
        {"a FLEX toward another body",
         false,
         {{56, "Zero", "One"}},
         56,
         "A flexible vertex effect on body \"Head\" flexes to a non-existing body "
         "\"ReferenceSystemOne\"."},
        {"a material, the materials external",
         false,
         {{3, flags, "MATERIALS: EXTERNAL"}, {89, "magenta", "magentb"}},
         89,
         "MATERIAL_GROUP specifies a material, \"magentb\", that does not exist."},
        {"a GEOMETRY's body, the bodies external",
         false,
         {{3, flags, "BODIES: EXTERNAL"}, {71, "Head", "Neck"}},
         71,
         "GEOMETRY section specifies a body, \"Neck\", that does not exist."},
        {"a material",
         false,
         {{79, "cyan", "cyam"}},
         79,
         "Non-existant material 'cyam' specified in MATERIAL_GROUP section."},
        {"a GEOMETRY's body",
         false,
         {{71, "Head", "Heat"}},
         71,
         "A GEOMETRY section specifies an undefined body name (Heat)."},
        {"a BLEND's slider group",
         false,
         {{62, "face", "fade"}},
         62,
         "Undefined slider group 'fade' used in the blend effects."},
        {"a BLEND's slider",
         false,
         {{63, "smile", "smirk"}},
         63,
         "Invalid slider name 'smirk' used in the blend effects."},
        {"a texture",
         false,
         {{9, "2D_DECAL", "3D_DECAL"}},
         9,
         "Invalid value for TYPE in TEXTURE section."},
        {"a bone cut short", false, {{81, "1 0 0", "1 0"}}, 81, "Error reading Z coordinate."},
        {"a coordinate line cut short",
         false,
         {{44, "1 -1 0", "1 -1"}},
         44,
         "Error reading Z coordinate."},
        {"a parent",
         false,
         {{32, "Torso", "Torsx"}},
         32,
         "Body \"Head\" specifies an undefined parent body \"Torsx\"."},
        {"a flex2 effect's body",
         true,
         {{67, "3 0.500000 3", "3 0.500000 9"}},
         67,
         "Polygon has a flex2 vertex effect that references an undefined body. (9)"},
        {"a parent id",
         true,
         {{16, "4", "9"}},
         16,
         "Body 2 names the parent id 9, which is not a body of the model."},
        {"a parent loop",
         true,
         {{7, "0", "2"}},
         7,
         "Body 2 is its own ancestor: the parent ids of the model's bodies form a loop."},
        {"a bone's material",
         true,
         {{54, "2  2", "2  3"}},
         54,
         "Bone of body id (2) uses an unspecified material id (3)."},
        {"a bone line cut short",
         true,
         {{55, "  0.000000", ""}},
         55,
         "Unable to read second bone coordinate."},
        {"a vertex count", true, {{64, "3", "4"}}, 64, "Unable to read x,y and z."},
    };
    const auto linesOf = [](const std::string& messages) {
        std::vector<std::string> lines;
        std::istringstream in(messages);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    const std::string path = dir.file("damaged.mdl");
    for (const std::string* good : {&version2, &version1}) {
        writeText(path, *good);
        ZaModel library;
        EXPECT_TRUE(library.read(path.c_str())) << messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        ZagModel editor;
        load(editor, path);
        EXPECT_FALSE(editor.isEmpty());
    }
    // A compressed file is read as it is decoded, never held whole: its
    // refusals name the same lines.
    const std::string gzipped = dir.file("damaged.mdl.gz");
    const std::string packed = dir.file("damaged.mdl.Z");
    for (const Case& c : cases) {
        std::string text = c.version1 ? version1 : version2;
        for (const Edit& e : c.edits)
            text = vtest::damagedLine(text, e.line, e.from, e.to);
        writeText(path, text);
        vtest::writeCompressed(gzipped, text);
        vtest::writeCompressed(packed, text);
        for (const std::string& file : {path, gzipped, packed}) {
            SCOPED_TRACE(file);
            ZaModel library;
            EXPECT_FALSE(library.read(file.c_str())) << c.what;
            std::vector<std::string> byLibrary = linesOf(messagesOf(ZtGlobalErrorState));
            ZtGlobalErrorState.clear();
            ZagModel editor;
            std::vector<std::string> byEditor = linesOf(load(editor, file));
            EXPECT_TRUE(editor.isEmpty()) << c.what;
            if (byEditor.size() < 3 || byLibrary.size() < 3) {
                ADD_FAILURE() << c.what << ": no cause, line and file named";
                continue;
            }
            // Each reader names the file last, in its own words.
            EXPECT_NE(byLibrary.back().find(file), std::string::npos) << c.what;
            EXPECT_NE(byEditor.back().find(file), std::string::npos) << c.what;
            byLibrary.pop_back();
            byEditor.pop_back();
            EXPECT_EQ(byEditor, byLibrary) << c.what;
            EXPECT_EQ(byEditor.front(), c.cause) << c.what;
            const std::string at = "At line " + std::to_string(c.line);
            EXPECT_EQ(byEditor.back().substr(0, at.size() + 1), at + (c.version1 ? "." : ","))
                << c.what << ": " << byEditor.back();
        }
    }
}

}  // namespace
