// Stencil shadows drawn for real by the scene: a box standing over a plane
// under a point light, in both shadow modes, with the scene tumbled, with
// an orthographic camera, and the walks checked for allocations.
#include "tests/scene/SceneGLFixture.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagShadowData.h"
#include "graphics/ZgGL.h"
#include "scene/ZagSceneLights.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> newCalls{0};     // C++ allocations of the whole program
std::atomic<long> mallocCalls{0};  // every allocation, under the address sanitizer

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator calls these on every allocation (its header is
// not installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void countMalloc(const volatile void*, size_t) { mallocCalls.fetch_add(1); }
void ignoreFree(const volatile void*) {}
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(countMalloc, ignoreFree);
}  // namespace
#endif

// The replaced global allocation functions pair malloc with free, which
// GCC cannot see through when it inlines them into this file's callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    newCalls.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    newCalls.fetch_add(1);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using vgui::blue;
using vgui::green;
using vgui::red;
int brightness(uint32_t c) { return red(c) + green(c) + blue(c); }

// A grey plane at z 0 from (-4, -3) to (4, 3) facing +z, and a red box
// from (-0.5, -0.5, 1) to (0.5, 0.5, 2) over it, its six faces sharing
// their corners and wound outwards.
std::string boxOverPlaneText() {
    return "Zelk Graphic Model File\nv2.00\n"
           "MATERIAL {\n  NAME: grey\n  DIFFUSE: 0.8 0.8 0.8\n}\n"
           "MATERIAL {\n  NAME: red\n  DIFFUSE: 1 0.2 0.2\n}\n" +
           vtest::bodySection("Plane", "  ID: 1\n", "0 0 0", "GLOBAL") +
           vtest::bodySection("Box", "  ID: 2\n", "0 0 0", "GLOBAL") +
           "VERTICES {\n  NAME: Plane_vertices\n  COORDINATES {\n"
           "    -4 -3 0\n    4 -3 0\n    4 3 0\n    -4 3 0\n  }\n}\n"
           "VERTICES {\n  NAME: Box_vertices\n  COORDINATES {\n"
           "    -0.5 -0.5 1\n    0.5 -0.5 1\n    0.5 0.5 1\n    -0.5 0.5 1\n"
           "    -0.5 -0.5 2\n    0.5 -0.5 2\n    0.5 0.5 2\n    -0.5 0.5 2\n  }\n}\n"
           "GEOMETRY {\n  BODY: Plane\n  VERTICES: Plane_vertices\n"
           "  MATERIAL_GROUP {\n    MATERIAL: grey\n    POLYGONS {\n      1 2 3 4\n    }\n  }\n}\n"
           "GEOMETRY {\n  BODY: Box\n  VERTICES: Box_vertices\n"
           "  MATERIAL_GROUP {\n    MATERIAL: red\n    POLYGONS {\n"
           "      1 4 3 2\n      5 6 7 8\n      1 2 6 5\n      3 4 8 7\n      1 5 8 4\n"
           "      2 3 7 6\n    }\n  }\n}\n";
}

// The eye looks down -z from 10 above the origin (the fixture's camera):
// a point of the scene's model to its pixel.
struct Pixel {
    int x, y;
};

class ZagShadowPassesGuiTest : public vtest::SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        scene->detachChild(&anim);
        ASSERT_TRUE(vtest::loadModel(boxModel, dir, "box.mdl", boxOverPlaneText()));
        box.setModel(&boxModel);
        scene->addChild(&box);
        scene->createTreeGLResources();
        auto* light = new ZagLight();
        light->on = true;
        light->addPointLightAttrs();
        light->positionAttr()->set(LightAt.x, LightAt.y, LightAt.z, 1);
        light->fixedToViewer = true;  // placed in the world, under the view alone
        delete ZagGlobalSceneLights.takeLight(0);
        ZagGlobalSceneLights.setLight(light, 0);
        scene->setLightCastsShadows(0, true);
    }
    void TearDown() override {
        scene->setShadowMode(0);
        scene->freeTreeGLResources();
        scene->detachChild(&box);
        SceneGLTest::TearDown();
    }

    void renderFrame() {
        clear();
        scene->render(&camera, nullptr, nullptr);
    }
    uint32_t renderAt(int mode, Pixel p) {
        scene->setShadowMode(mode);
        renderFrame();
        return vgl::pixelAt(p.x, p.y);
    }

    // The model point under the scene's transform and the camera.
    Pixel pixelOf(const ZtPoint& p) const {
        ZtPoint world;
        ZtCoordSystem::transformPoint(world, p, scene->transform);
        const float depth = 10 - world.z;
        return {static_cast<int>(std::lround(100 + 100 * world.x / depth / 0.4f)),
                static_cast<int>(std::lround(75 + 75 * world.y / depth / 0.3f))};
    }
    // Where the ray from the light (in the world) through the model point
    // meets the plane, in the model's coordinates.
    ZtPoint shadowOnPlane(const ZtPoint& p) const {
        ZtCoordSystem toModel;
        toModel.setAffineInverse(scene->transform);
        ZtPoint l;
        ZtCoordSystem::transformPoint(l, LightAt, toModel);
        const float t = l.z / (l.z - p.z);
        return l + (p - l) * t;
    }

    static constexpr ZtPoint LightAt{-4, 0, 5};
    ZagModel boxModel;
    ZagAnim box;
};

TEST_F(ZagShadowPassesGuiTest, TheBoxShadowsThePlaneAwayFromTheLightInBothModes) {
    struct Case {
        const char* what;
        float tumbleDegrees;  // about x, the scene's own transform
    };
    const Case cases[] = {{"upright", 0}, {"tumbled by 30 degrees", 30}};
    for (const Case& c : cases) {
        ZtCoordSystem tumble;
        const float a = c.tumbleDegrees * static_cast<float>(M_PI) / 180;
        tumble[5] = tumble[10] = std::cos(a);
        tumble[6] = std::sin(a);
        tumble[9] = -std::sin(a);
        scene->setTransform(tumble);
        // Inside: where the box's centre falls on the plane. Outside: lines
        // of the plane on the light's side of the box and beyond its shadow,
        // where a cap drawn on the plane itself must not count anywhere.
        const Pixel shadowed = pixelOf(shadowOnPlane(ZtPoint(0, 0, 1.5f)));
        ASSERT_GT(shadowed.x, 130) << c.what;  // clear of the box
        std::vector<Pixel> outside;
        for (int k = 0; k <= 50; ++k) {
            const float y = -2.5f + 0.1f * static_cast<float>(k);
            outside.push_back(pixelOf(ZtPoint(-3, y, 0)));
            outside.push_back(pixelOf(ZtPoint(-2, y, 0)));
            if (y > 1.2f)
                outside.push_back(pixelOf(ZtPoint(3, y, 0)));
        }
        for (int mode : {1, 2}) {
            scene->setShadowMode(0);
            renderFrame();
            const uint32_t before = vgl::pixelAt(shadowed.x, shadowed.y);
            std::vector<uint32_t> outsideBefore;
            for (const Pixel& p : outside)
                outsideBefore.push_back(vgl::pixelAt(p.x, p.y));
            const uint32_t now = renderAt(mode, shadowed);
            EXPECT_LT(brightness(now), brightness(before) * 3 / 4)
                << c.what << ", mode " << mode << std::hex << ": " << now << " was " << before;
            // Mode 1 adds the light in a pass of its own: a step of rounding.
            const int tolerance = mode == 1 ? 2 : 0;
            for (size_t k = 0; k < outside.size(); ++k) {
                const uint32_t was = outsideBefore[k];
                const uint32_t is = vgl::pixelAt(outside[k].x, outside[k].y);
                EXPECT_NEAR(red(is), red(was), tolerance)
                    << c.what << ", mode " << mode << ", outside point " << k << std::hex << ": "
                    << is << " was " << was;
                EXPECT_NEAR(green(is), green(was), tolerance) << c.what << ", mode " << mode;
                EXPECT_NEAR(blue(is), blue(was), tolerance) << c.what << ", mode " << mode;
            }
        }
    }
}

// Which bodies the preparation walk reaches: a body it reaches takes the
// light into its frame; one it skips keeps the light it was built with.
TEST_F(ZagShadowPassesGuiTest, TheWalksTakeOnlyTheShadowCastingBodiesOfShownAnimations) {
    struct Case {
        const char* what;
        std::function<void(ZagAnim& box, ZagAnim& parent)> arrange;
        bool plane, box;  // the bodies reached
    };
    const Case cases[] = {
        {"an animation as it comes", [](ZagAnim&, ZagAnim&) {}, true, true},
        {"a hidden animation", [](ZagAnim& a, ZagAnim&) { a.hidden = true; }, false, false},
        {"an animation drawn as wireframe",
         [](ZagAnim& a, ZagAnim&) { a.display.wireframe = true; }, false, false},
        {"an animation that casts no shadows",
         [](ZagAnim& a, ZagAnim&) { a.display.castsShadow = false; }, false, false},
        {"a body whose entry casts no shadow",
         [](ZagAnim& a, ZagAnim&) {
             a.bodyEntry(2)->display.flagsSet = true;
             a.bodyEntry(2)->display.castsShadow = false;
         },
         true, false},
        {"a highlighted body", [](ZagAnim& a, ZagAnim&) { a.bodyEntry(1)->highlighted = true; },
         false, true},
        {"the child of a hidden animation",
         [](ZagAnim& a, ZagAnim& parent) {
             parent.hidden = true;
             a.moveTo(&parent, -1, -1);
         },
         true, true},
        {"the child carried by a body of another animation",
         [](ZagAnim& a, ZagAnim& parent) { a.moveTo(&parent, 1, -1); }, true, true},
    };
    ZagAnim parent;
    parent.setModel(&model);  // the two quads, which cast no shadow here
    scene->addChild(&parent);
    scene->setShadowMode(2);
    ZagShadowPasses& state = scene->shadowContext;
    state.animation = scene.get();
    for (const Case& c : cases) {
        c.arrange(box, parent);
        for (int id : {1, 2})
            boxModel.body(id)->buildShadowData();  // the light as built
        ZagShadowLightPosition(state, *scene->light(0));
        EXPECT_EQ(boxModel.body(1)->shadowData->light.w == 1, c.plane) << c.what;
        EXPECT_EQ(boxModel.body(2)->shadowData->light.w == 1, c.box) << c.what;
        box.hidden = parent.hidden = false;
        box.display.wireframe = false;
        box.display.castsShadow = true;
        box.bodyEntry(2)->display.flagsSet = false;
        box.bodyEntry(1)->highlighted = false;
        if (box.parentAnim != scene.get())
            box.moveTo(scene.get(), -1, -1);
    }
    scene->detachChild(&parent);
}

TEST_F(ZagShadowPassesGuiTest, AnOrthographicCameraDrawsNoShadow) {
    const Pixel shadowed = pixelOf(shadowOnPlane(ZtPoint(0, 0, 1.5f)));
    const uint32_t before = renderAt(0, shadowed);
    scene->orthographic = true;
    EXPECT_EQ(renderAt(2, shadowed), before);
    EXPECT_EQ(renderAt(1, shadowed), before);
}

TEST_F(ZagShadowPassesGuiTest, ShadowModeZeroAfterTwoFreesTheShadowData) {
    scene->setShadowMode(2);
    renderFrame();
    for (int i = 0; i < boxModel.bodies.count; ++i)
        EXPECT_NE(boxModel.bodies.items[i]->shadowData, nullptr) << i;
    scene->setShadowMode(0);
    for (int i = 0; i < boxModel.bodies.count; ++i)
        EXPECT_EQ(boxModel.bodies.items[i]->shadowData, nullptr) << i;
}

TEST_F(ZagShadowPassesGuiTest, TheWalksAllocateNothingFrameAfterFrame) {
    scene->setShadowMode(2);
    renderFrame();
    ZagShadowPasses& state = scene->shadowContext;
    ZagLight& light = *scene->light(0);
    state.animation = scene.get();
    state.zNear = camera.frustum.closest;
    state.left = camera.frustum.left;
    state.right = camera.frustum.right;
    state.bottom = camera.frustum.bottom;
    state.top = camera.frustum.top;
    // The light moves a little every frame, so that every silhouette is
    // recomputed. The preparation makes no OpenGL calls that could allocate
    // inside the driver: nothing at all may be allocated there. The drawing
    // walks hand their vertices to the driver, which allocates as it likes
    // in C; the walks themselves make no C++ allocation.
    long preparing = 0;
    long newBefore = 0;
    for (int frame = 0; frame < 6; ++frame) {
        // After the first frame: the driver compiles its code for the
        // drawing states on first use.
        if (frame == 1)
            newBefore = newCalls.load();
        light.positionAttr()->x = LightAt.x + 0.01f * static_cast<float>(frame);
        const long mallocBefore = mallocCalls.load();
        ZagShadowLightPosition(state, light);
        preparing += mallocCalls.load() - mallocBefore;
        for (bool zPass : {true, false}) {
            state.zPassGroup = zPass;
            state.sides = state.nearCap = state.farCap = true;
            state.drawPass();
        }
    }
    EXPECT_EQ(preparing, 0);
    EXPECT_EQ(newCalls.load() - newBefore, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace
