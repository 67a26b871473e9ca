// The graphic model drawn and picked in a real OpenGL context: the two-quad
// model in its colours, GL picks at each quad, the passes (opaque,
// transparent, highlight), the visit order with its matrix pushes, box
// mode, local axes, selection boxes, the model's lights, and the textures
// of its materials (one image named in several ways, an upload OpenGL
// refuses).
#include "tests/graphics/GLTestSupport.h"

#include "base/ZtErrorState.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBodyDraw.h"
#include "drawing/ZagGLPicker.h"
#include "drawing/ZagLight.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"
#include "graphics/ZgTexture.h"
#include "graphics/ZgTextureCache.h"
#include "model/ZaMDMaterial.h"
#include "model/ZaModelData.h"
#include "tests/drawing/TwoQuadsModel.h"
#include "tests/drawing/TwoQuadsView.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <GL/glu.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;

// Red, green and blue of 0xRRGGBB.
using vgui::blue;
using vgui::green;
using vgui::red;

bool isMagenta(uint32_t c) { return red(c) > 200 && green(c) < 80 && blue(c) > 200; }
bool isCyan(uint32_t c) { return red(c) < 80 && green(c) > 200 && blue(c) > 200; }

const uint32_t kBackground = 0x334455;

// A model of one body, Strip, holding a row of squares 1.6 wide from x = -4
// to 4 (square i centred at window pixel (20 + 40 i, 75) in the two-quad
// view), square i in material "m<i>" whose one texture is named
// textures[i]; each square's texture coordinates cover the whole image.
std::string texturedStripText(const std::vector<std::string>& textures) {
    std::string text = "Zelk Graphic Model File\nv2.00\n";
    for (size_t i = 0; i < textures.size(); ++i)
        text += "MATERIAL {\n  NAME: m" + std::to_string(i) +
                "\n  TEXTURE {\n    NAME: " + textures[i] + "\n  }\n}\n";
    text += vtest::bodySection("Strip", "  ID: 1\n", "0 0 0", "GLOBAL") +
            "VERTICES {\n  NAME: Strip_vertices\n  COORDINATES {\n";
    for (size_t i = 0; i < textures.size(); ++i) {
        char corners[128];
        const double left = -4 + 1.6 * static_cast<double>(i), right = left + 1.6;
        std::snprintf(corners, sizeof corners, "    %g -1 0\n    %g -1 0\n    %g 1 0\n    %g 1 0\n",
                      left, right, right, left);
        text += corners;
    }
    text +=
        "  }\n}\nGEOMETRY {\n  BODY: Strip\n  VERTICES: Strip_vertices\n"
        "  TEXTURE_COORDINATES {\n    0 0\n    1 0\n    1 1\n    0 1\n  }\n";
    for (size_t i = 0; i < textures.size(); ++i) {
        const std::string first = std::to_string(4 * i + 1);
        text += "  MATERIAL_GROUP {\n    MATERIAL: m" + std::to_string(i) +
                "\n    TEXTURED_POLYGONS {\n      " + first + "/1 " + std::to_string(4 * i + 2) +
                "/2 " + std::to_string(4 * i + 3) + "/3 " + std::to_string(4 * i + 4) +
                "/4\n    }\n  }\n";
    }
    return text + "}\n";
}

// Lit orange texels (230, 120, 20) against the lit grey of an untextured
// material.
bool isOrange(uint32_t c) {
    return red(c) > 150 && green(c) > 60 && green(c) < 140 && blue(c) < 60;
}

// Every body shows its skin in the next pass.
void showSkin(ZagModel& model) {
    for (int i = 0; i < model.bodies.count; ++i)
        if (ZagBody* b = model.bodies.items[i])
            b->skinShown = true;
}

class ZagModelGuiTest : public vgl::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ZtGlobalErrorState.clear();
        vtest::setUpTwoQuadsView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        ZagMaterial::unbindCurrent();
        for (int i = 0; i < 8; ++i)
            glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
        glDisable(GL_DEPTH_TEST);
        model.freeGLResources();
        ZagGlobalGLPicker.reset();
        ZtGlobalErrorState.clear();
        GLTest::TearDown();
    }

    void loadTwoQuads(const char* headAlpha = nullptr) {
        const std::string path = dir.file("quads.mdl");
        std::ofstream(path) << vtest::twoQuadsText(headAlpha);
        model.load(path.c_str());
        ASSERT_EQ(messagesOf(ZtGlobalErrorState), "");
        model.makeGLResources();
    }
    void drawPass(bool transparent, bool highlight = false) {
        showSkin(model);
        ZagDrawContext context;
        context.transparentPass = transparent;
        context.highlightPass = highlight;
        model.drawBodies(context);
    }
    // Keeps the back buffer as a picture when VARKO_GUI_SHOT_DIR names a
    // folder, for review.
    void keepPicture(const std::string& name) {
        const char* dirName = std::getenv("VARKO_GUI_SHOT_DIR");
        if (!dirName)
            return;
        std::vector<unsigned char> rgb(Width * Height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        std::ofstream out(std::string(dirName) + "/" + name + ".ppm", std::ios::binary);
        out << "P6\n" << Width << " " << Height << "\n255\n";
        for (int y = Height - 1; y >= 0; --y)
            out.write(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * Width * 3]),
                      Width * 3);
    }

    vtest::TempDir dir;
    ZagModel model;
};

}  // namespace

TEST_F(ZagModelGuiTest, TheTwoQuadsShowTheirColoursAtTheirCentres) {
    loadTwoQuads();
    drawPass(false);
    keepPicture("two_quads");
    EXPECT_TRUE(isMagenta(vgl::pixelAt(50, 75))) << std::hex << vgl::pixelAt(50, 75);
    EXPECT_TRUE(isCyan(vgl::pixelAt(150, 75))) << std::hex << vgl::pixelAt(150, 75);
    for (auto [x, y] : {std::pair{100, 75}, std::pair{50, 20}, std::pair{150, 130}})
        EXPECT_EQ(vgl::pixelAt(x, y), kBackground) << x << "," << y;
    // The visit resets the per-frame flags.
    EXPECT_FALSE(model.body(1)->skinShown);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ZagModelGuiTest, AGLPickAtEachQuadReturnsItsBody) {
    loadTwoQuads();
    for (auto [x, id] : {std::pair{50, 1}, std::pair{150, 2}, std::pair{100, -1}}) {
        ZagGlobalGLPicker.reset();
        ZagGlobalGLPicker.begin(x, 75);
        ASSERT_TRUE(ZagGlobalGLPicker.isPicking());
        drawPass(false);
        ZagGlobalGLPicker.end();
        EXPECT_FALSE(ZagGlobalGLPicker.isPicking());
        ZtDArray<ZagPickRecord> hits = ZagGlobalGLPicker.hits();
        if (id < 0) {
            EXPECT_EQ(hits.count, 0) << x;
            continue;
        }
        ASSERT_EQ(hits.count, 1) << x;
        EXPECT_EQ(hits.items[0].body, model.body(id));
        EXPECT_EQ(hits.items[0].owner, nullptr);
        EXPECT_GE(hits.items[0].depth, 0);
        EXPECT_LE(hits.items[0].depth, 1);
    }
    // The projection is as it was.
    std::array<float, 16> projection = vgl::getMatrix(GL_PROJECTION_MATRIX);
    EXPECT_FLOAT_EQ(projection[0], 0.25f);
}

TEST_F(ZagModelGuiTest, AnOverflowingPickRestoresTheRenderModeAndProjection) {
    const std::array<float, 16> before = vgl::getMatrix(GL_PROJECTION_MATRIX);
    ZagBody body;
    ZagGlobalGLPicker.reset();
    ZagGlobalGLPicker.begin(100, 75);
    // Far more hit data than the selection buffer holds: every hit record
    // carries the whole name stack, 61 names deep.
    for (int i = 0; i < 60; ++i)
        ZgPushName(static_cast<unsigned>(ZagGlobalGLPicker.nameFor(&body)));
    for (int i = 0; i < 1000; ++i) {
        ZgLoadName(static_cast<unsigned>(ZagGlobalGLPicker.nameFor(&body)));
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
    }
    ZagGlobalGLPicker.end();
    EXPECT_EQ(ZagGlobalGLPicker.hits().count, 0);
    GLint mode = 0;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    EXPECT_EQ(mode, GL_RENDER);
    EXPECT_EQ(vgl::getMatrix(GL_PROJECTION_MATRIX), before);
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
}

TEST_F(ZagModelGuiTest, ATransparentMaterialDrawsOnlyInTheTransparentPass) {
    loadTwoQuads("0.5");
    EXPECT_TRUE(model.hasTransparentParts());
    drawPass(false);
    EXPECT_TRUE(isMagenta(vgl::pixelAt(50, 75)));
    EXPECT_EQ(vgl::pixelAt(150, 75), kBackground);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawPass(true);
    keepPicture("transparent_pass");
    EXPECT_EQ(vgl::pixelAt(50, 75), kBackground);
    EXPECT_NE(vgl::pixelAt(150, 75), kBackground);
    EXPECT_GT(green(vgl::pixelAt(150, 75)), 150);
}

TEST_F(ZagModelGuiTest, AModelWithoutTransparencySkipsItsSubtreeInTheTransparentPass) {
    loadTwoQuads();
    EXPECT_FALSE(model.hasTransparentParts());
    showSkin(model);
    model.body(2)->axesMode = 1;
    ZagDrawContext context;
    context.transparentPass = true;
    model.drawBodies(context);
    EXPECT_EQ(vgl::pixelAt(50, 75), kBackground);
    // Skipped bodies keep their flags until a visit draws them.
    EXPECT_TRUE(model.body(2)->skinShown);
    EXPECT_EQ(model.body(2)->axesMode, 1);
}

TEST_F(ZagModelGuiTest, AHighlightedBodyDrawsOnlyInTheHighlightPass) {
    loadTwoQuads();
    showSkin(model);
    model.body(2)->highlighted = true;
    ZagDrawContext opaque;
    model.drawBodies(opaque);
    EXPECT_TRUE(isMagenta(vgl::pixelAt(50, 75)));
    EXPECT_EQ(vgl::pixelAt(150, 75), kBackground);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    showSkin(model);
    model.body(2)->highlighted = true;
    drawPass(false, true);
    EXPECT_EQ(vgl::pixelAt(50, 75), kBackground);
    EXPECT_TRUE(isCyan(vgl::pixelAt(150, 75)));
}

TEST_F(ZagModelGuiTest, TheLastChildIsVisitedWithoutAPush) {
    // root - a - (b, c): a is the root's only child, b has a sibling after it.
    ZagBody* root = model.addBody(nullptr, 0);
    ZagBody* a = model.addBody(root, 1);
    model.addBody(a, 2);
    model.addBody(a, 3);
    std::vector<std::pair<int, int>> seen;  // body id, model-view stack depth
    ZagDrawContext context;
    context.clientData = &seen;
    context.callback = [](ZagBody* body, ZagDrawContext&, ZtCoordSystem&, void* data) {
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        static_cast<std::vector<std::pair<int, int>>*>(data)->push_back({body->id(), depth});
        return false;
    };
    model.drawBodies(context);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 3}, {3, 2}}));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

TEST_F(ZagModelGuiTest, BoxModeWithAColourDrawsTheBoxOpaqueAndNothingWhenTransparent) {
    loadTwoQuads();
    ZagBody* torso = model.body(1);
    auto boxed = [&] {
        showSkin(model);
        torso->boxMode = true;
        torso->overrideColour = 0x8000ff00;  // green, half alpha
    };
    boxed();
    ZagDrawContext transparent;
    transparent.transparentPass = true;
    model.drawBodies(transparent);
    EXPECT_EQ(vgl::pixelAt(50, 75), kBackground);
    boxed();
    drawPass(false);
    // drawPass shows the skin again but keeps box mode and the colour.
    EXPECT_EQ(vgl::pixelAt(50, 75), 0x00ff00u);
}

namespace {

// The largest window x of what the drawing sent to the rasteriser.
float rightmost(const std::function<void()>& draw) {
    float x = -1e9f;
    for (const vgl::Primitive& p : vgl::feedback(draw))
        for (const vgl::Vertex& v : p.vertices)
            x = std::max(x, v.x);
    return x;
}

}  // namespace

TEST_F(ZagModelGuiTest, LocalAxesTakeTheirLengthFromTheBodysBox) {
    // One unit per pixel, the origin at window x 50.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-50, 150, -75, 75, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    ZagBody* root = model.addBody(nullptr, 0);
    root->axesSizePercent = 50;
    ZagBody* bare = model.addBody(root, 1);
    bare->axesSizePercent = 50;
    // The root's axes are 10 long whatever its percent; a body without skin
    // takes its percent; one with skin the nearest box face plus 8.
    EXPECT_NEAR(rightmost([&] { ZagDrawLocalAxes(*root, false); }), 60, 0.01);
    EXPECT_NEAR(rightmost([&] { ZagDrawLocalAxes(*bare, false); }), 55, 0.01);
    // The selection box of a body without skin or bones: -2..2.
    EXPECT_NEAR(rightmost([&] { ZagDrawSelectionBox(*bare); }), 52, 0.01);

    loadTwoQuads();  // Torso's box: x -3..-1, y -1..1, z 0..0
    ZagBody* torso = model.body(1);
    torso->axesSizePercent = 100;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-50, 150, -75, 75, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    // e = min(3, 1, 0) = 0: arrows 8 long.
    EXPECT_NEAR(rightmost([&] { ZagDrawLocalAxes(*torso, false); }), 58, 0.01);
    EXPECT_NEAR(rightmost([&] { ZagDrawSelectionBox(*torso); }), 49.5, 0.01);
}

TEST_F(ZagModelGuiTest, AtMostSevenLightsAreApplied) {
    loadTwoQuads();
    for (int i = 0; i < 9; ++i) {
        auto* light = new ZagLight;
        light->id = i;
        light->on = i != 2;  // one off among them uses no index
        model.lights.append(light);
    }
    EXPECT_EQ(model.lightsOnCount(), 8);
    model.enableLights();
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "WARNING: Too many lights are on.  Ignoring extra lights.\n");
    for (int i = 0; i < 9; ++i) {
        ZagLight* light = *model.lights[i];
        const int expected =
            i == 2 || i == 8 ? -1 : static_cast<int>(GL_LIGHT0) + (i < 2 ? i : i - 1);
        EXPECT_EQ(light->glLight, expected) << i;
    }
}

// --- Textures

// Each spelling of one image in a model's materials ("t.png", "./t.png",
// ...) was read and uploaded again: 16 of them took 2.5 GB for one
// 4096 x 4096 PNG. The materials now share one texture, read once and made
// once in OpenGL, and each still names it as the model wrote it.
TEST_F(ZagModelGuiTest, MaterialsNamingOneImageShareOneTexture_EachSpellingWasReadAndUploaded) {
    ZgTextureCache::clear();
    vimg::Bytes orange;
    for (int i = 0; i < 4 * 4; ++i)
        orange.insert(orange.end(), {230, 120, 20});
    ASSERT_TRUE(vimg::writeWithMagick(dir.file("t.png"), "PNG", 4, 4, "RGB", orange));
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("t.png", dir.file("link.png").c_str()), 0);
    const std::vector<std::string> spellings = {"t.png", "./t.png", ".//t.png", "sub/../t.png",
                                                "link.png"};
    const std::string path = dir.file("strip.mdl");
    std::ofstream(path) << texturedStripText(spellings);
    model.load(path.c_str());
    ASSERT_EQ(messagesOf(ZtGlobalErrorState), "");
    ASSERT_EQ(model.materials.count, 5);

    // One texture, read once: the cache holds it alone.
    EXPECT_EQ(ZgTextureCache::size(), 1);
    ZgTexture* shared = model.material(1)->textures.items[0];
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(model.material(i)->textures.count, 1) << i;
        EXPECT_EQ(model.material(i)->textures.items[0], shared) << i;
    }
    // One texture object in OpenGL, and every square shows its pixels.
    model.makeGLResources();
    ASSERT_TRUE(shared->isUploaded());
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "");
    drawPass(false);
    keepPicture("one_texture_five_spellings");
    for (int i = 0; i < 5; ++i) {
        const uint32_t c = vgl::pixelAt(20 + 40 * i, 75);
        EXPECT_TRUE(isOrange(c)) << i << ": " << std::hex << c;
    }
    ZagMaterial::unbindCurrent();

    // Written back, each material names the image as it was read for it.
    ZaModelData data;
    model.toModelData(data, false);
    ASSERT_EQ(data.materials.count, 5);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(data.materials.items[i]->textures.count, 1) << i;
        EXPECT_EQ(vtest::str(data.materials.items[i]->textures.items[0].name),
                  dir.path() + "/" + spellings[static_cast<size_t>(i)]);
    }
    model.freeGLResources();
    model.clear();
    ZgTextureCache::clear();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A texture OpenGL could not make (out of memory under an address-space
// limit) was never asked about: the model drew untextured and nothing was
// said. In a child whose address space leaves no room for the texture's
// storage, the failure is said once for the image that three materials
// name, as warnings, naming the file that was read.
TEST_F(ZagModelGuiTest, AnUploadOpenGLRefusesIsSaidOnceNamingTheFile_NothingWasSaid) {
    // valgrind keeps its own memory in the address space the limit bounds
    // (llvmpipe compiling in the calling thread needs more of it), and
    // ends the program when it cannot have more.
    if (vgui::underValgrind())
        GTEST_SKIP() << "the address-space limit leaves valgrind no room of its own";
    // 2048 x 2048 grey: 4 MB of pixels read, 16 MB and more of texture.
    const int side = 2048;
    vimg::writePnm(dir.file("big.pgm"), side, side, 1, vimg::Bytes(size_t(side) * side, 90));
    const std::string path = dir.file("big.mdl");
    std::ofstream(path) << texturedStripText({"big.pgm", "./big.pgm", ".//big.pgm"});
    const vgui::ChildResult child = vgui::runInChildSession([&] {
        ZtGlobalErrorState.clear();
        ZgTextureCache::clear();
        ZgxSetDisplay(vgui::display());
        vgl::TestWindow window(Width, Height);
        if (!window.ok())
            return 2;
        window.initialize();
        ZagModel big;
        big.load(path.c_str());
        if (ZtGlobalErrorState.hasMessages()) {
            std::printf("%s", messagesOf(ZtGlobalErrorState).c_str());
            return 3;
        }
        if (!vtest::limitAddressSpace(8 * 1024))
            return 4;
        big.makeGLResources();
        std::printf("messages:\n%s", messagesOf(ZtGlobalErrorState).c_str());
        std::fflush(stdout);
        return 0;
    });
    ASSERT_EQ(child.exitCode, 0) << child.output;
    const size_t start = child.output.find("messages:\n");
    ASSERT_NE(start, std::string::npos) << child.output;
    const std::string said = child.output.substr(start + 10);
    const std::string expected =
        "WARNING: OpenGL refused the texture's pixels: out of memory (1285).\n"
        "WARNING: Unable to upload texture '" +
        dir.file("big.pgm") + "'.\n" + "WARNING: Could not upload texture.\n";
    EXPECT_EQ(said.substr(0, expected.size()), expected) << child.output;
    size_t count = 0;
    for (size_t at = said.find("Unable to upload"); at != std::string::npos;
         at = said.find("Unable to upload", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << child.output;
}

// A texture file that could not be read was tried again for every material
// naming it: under an address-space limit, 16 materials naming one
// 4096 x 4096 PNG in 16 spellings gave a Warning box of 16 blocks after
// 13 s. The failure is kept with the file while the model loads: whatever
// its name (a spelling, a symbolic link, a hard link in another folder), the
// file is tried once and its block said once; a missing file named two ways
// likewise. The next load tries again.
TEST_F(ZagModelGuiTest, ATextureThatCannotBeReadIsTriedAndSaidOnceForEveryName_EachNameTriedIt) {
    ZgTextureCache::clear();
    // A PNG cut short in its pixels: its header reads, its decoding fails.
    const std::string cut = dir.file("cut.png");
    ASSERT_TRUE(vimg::writeWithMagick(cut, "PNG", 64, 64, "RGB", vimg::gradient(64, 64)));
    ASSERT_EQ(::truncate(cut.c_str(), 120), 0);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("cut.png", dir.file("link.png").c_str()), 0);
    ASSERT_EQ(::link(cut.c_str(), dir.file("hard.png").c_str()), 0);
    ASSERT_EQ(::link(cut.c_str(), dir.file("sub/hard.png").c_str()), 0);
    const std::string path = dir.file("cut.mdl");
    std::ofstream(path) << texturedStripText({"cut.png", "./cut.png", ".//cut.png", "link.png",
                                              "hard.png", "sub/hard.png", "sub/../hard.png",
                                              "none.png", "./none.png"});
    // One block for the cut file, one for the missing one.
    const std::string expected =
        "WARNING: The PNG image could not be decoded.\n"
        "WARNING: Unable to open \"" +
        cut + "\".\nWARNING: Unable to read texture '" + cut +
        "'.\nWARNING: Could not read texture.\n"
        "WARNING: File does not exist.\n"
        "WARNING: Unable to open \"" +
        dir.file("none.png") + "\".\nWARNING: Could not read texture.\n";
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first load" : "second load");
        ZtGlobalErrorState.clear();
        model.load(path.c_str());
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), expected);
        ASSERT_EQ(model.materials.count, 9);
        for (int i = 1; i <= 9; ++i)
            EXPECT_EQ(model.material(i)->textures.count, 0) << i;
        EXPECT_EQ(ZgTextureCache::size(), 0);
    }
    model.clear();
}

// A texture stayed in the cache after the model that used it went: Open
// Model of 16 materials naming one 4096 x 4096 PNG, then another model over
// it, kept 130 MB more than a fresh editor. Each material holds its
// textures, and a texture no material holds any more is deleted with its
// OpenGL object; one that the next model, or a copy of a material, still
// holds stays.
TEST_F(ZagModelGuiTest, AReplacedModelsTexturesGoWithIt_TheyStayedInTheCache) {
    ZgTextureCache::clear();
    for (const char* name : {"t.png", "u.png", "v.png"})
        ASSERT_TRUE(
            vimg::writeWithMagick(dir.file(name), "PNG", 4, 4, "RGB", vimg::gradient(4, 4)));
    const std::string first = dir.file("first.mdl"), second = dir.file("second.mdl");
    std::ofstream(first) << texturedStripText({"t.png", "./t.png", "u.png"});
    std::ofstream(second) << texturedStripText({"u.png", "v.png"});

    auto replaced = std::make_unique<ZagModel>();
    replaced->load(first.c_str());
    ASSERT_EQ(messagesOf(ZtGlobalErrorState), "");
    replaced->makeGLResources();
    ZgTexture* t = replaced->material(1)->textures.items[0];
    ZgTexture* u = replaced->material(3)->textures.items[0];
    ASSERT_TRUE(t->isUploaded() && u->isUploaded());
    const GLuint tName = t->glName(), uName = u->glName();
    EXPECT_EQ(ZgTextureCache::holders(t), 2);
    EXPECT_EQ(ZgTextureCache::size(), 2);

    // The next model, made before the first goes, shares u.png.
    model.load(second.c_str());
    ASSERT_EQ(messagesOf(ZtGlobalErrorState), "");
    EXPECT_EQ(model.material(1)->textures.items[0], u);
    EXPECT_EQ(ZgTextureCache::size(), 3);
    // A copy of a material holds its textures as the material does.
    auto copy = std::make_unique<ZagMaterial>(*replaced->material(1));
    EXPECT_EQ(ZgTextureCache::holders(t), 3);

    replaced->freeGLResources();
    replaced.reset();
    EXPECT_EQ(ZgTextureCache::size(), 3);
    EXPECT_EQ(ZgTextureCache::holders(t), 1);
    EXPECT_TRUE(glIsTexture(tName));
    copy.reset();
    EXPECT_EQ(ZgTextureCache::size(), 2);
    EXPECT_FALSE(glIsTexture(tName));
    EXPECT_TRUE(glIsTexture(uName));
    EXPECT_EQ(ZgTextureCache::holders(u), 1);

    // A material that drops a texture lets it go too.
    model.material(2)->clearTextures();
    EXPECT_EQ(ZgTextureCache::size(), 1);
    model.material(1)->removeTexture(u);
    EXPECT_EQ(ZgTextureCache::size(), 0);
    EXPECT_FALSE(glIsTexture(uName));
    model.clear();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
