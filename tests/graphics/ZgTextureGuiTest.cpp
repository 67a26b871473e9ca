// Textures uploaded into Mesa's OpenGL under Xvfb and read back from it:
// sizes, filters, the scaling path, cube faces, and binding on the units.
#include "tests/graphics/GLTestSupport.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgGLExtensions.h"
#include "graphics/ZgImage.h"
#include "graphics/ZgTexture.h"
#include "graphics/ZgTextureCache.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

namespace {

using vimg::Bytes;

// The result starts at -1, which no expected value here equals, so a query that OpenGL refuses and
// leaves unwritten fails the comparison. The query reads whatever is bound to target on the active
// unit, so callers bind the texture first.
GLint levelParameter(GLenum target, int level, GLenum name) {
    GLint v = -1;
    glGetTexLevelParameteriv(target, level, name, &v);
    return v;
}

GLint textureParameter(GLenum target, GLenum name) {
    GLint v = -1;
    glGetTexParameteriv(target, name, &v);
    return v;
}

// Level 0 of the texture bound to target, as RGBA bytes, rows of 4-byte
// pixels from the first row stored.
Bytes readBack(GLenum target) {
    // The sizes come from OpenGL and not from the image, so a texture scaled during upload is read
    // back at its stored size. A 1-D texture counts as one row.
    GLint w = levelParameter(target, 0, GL_TEXTURE_WIDTH);
    GLint h = target == GL_TEXTURE_1D ? 1 : levelParameter(target, 0, GL_TEXTURE_HEIGHT);
    Bytes out(static_cast<size_t>(w) * h * 4);
    // An RGBA row is always a multiple of 4 bytes (5 pixels take 20), so this alignment adds no
    // padding and the buffer needs exactly w * h * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// What OpenGL stores for a buffer of ZgImage.h's layout: RGBA per pixel,
// grey spread into red, green and blue, alpha 255 where there is none.
Bytes expectedRGBA(const unsigned char* buffer, int w, int h, int components) {
    Bytes out;
    // Rows in the image buffer can be padded, so each row starts at a multiple of this stride and
    // not of w * components. With 3 components, pixel x = 2 of row y = 1 starts at stride + 6.
    size_t stride = ZgImageRowBytes(w, components);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = buffer + y * stride + x * components;
            bool grey = components <= 2;
            out.push_back(p[0]);
            out.push_back(grey ? p[0] : p[1]);
            out.push_back(grey ? p[0] : p[2]);
            // Alpha is the last component when there is one: p[1] for grey with alpha, p[3] for
            // RGBA.
            out.push_back(components == 2 || components == 4 ? p[components - 1] : 255);
        }
    return out;
}

using vgl::activeUnit;

// Leaves unit 0 active whatever was active before, so a test that wants to look at another unit
// afterwards must select it again.
GLint bindingOnUnit(int unit, GLenum binding) {
    ZgActiveTexture(unit);
    GLint name = -1;
    glGetIntegerv(binding, &name);
    ZgActiveTexture(0);
    return name;
}

class ZgTextureGuiTest : public vgl::GLTest {
protected:
    void SetUp() override {
        vgl::GLTest::SetUp();
        // Called without a library name, so the missing library that
        // WithoutMultitexturingOnlyUnitZeroIsServed asks for does not stay in force for the tests
        // run after it.
        ZgResetGLExtensions();
        ZtGlobalErrorState.clear();
    }
    // Textures are unbound and dropped from the cache before the base class is torn down, because
    // deleting their OpenGL objects needs the context that the fixture works in.
    void TearDown() override {
        ZgUnbindAllTextures();
        ZgTextureCache::clear();
        ZtGlobalErrorState.clear();
        vgl::GLTest::TearDown();
    }

    // A failed load is reported here but does not stop the test, so callers still assert the
    // pointer before using it. The texture belongs to the cache: tests must not delete it, and it
    // is gone after a release or clear.
    ZgTexture* load(const std::string& path, int type = ZgTexture::Type2d) {
        ZgTexture* t = ZgTextureKey(path.c_str()).texture(type);
        EXPECT_TRUE(t) << vtest::newestMessage(ZtGlobalErrorState);
        return t;
    }

    // A member of the fixture, so each test has its own directory, and it is destroyed only after
    // TearDown has run.
    vtest::TempDir dir;
};

}  // namespace

// Takes one image of each component count, 1 to 4, through loading, uploading and reading back.
// All four are stored as RGBA8, so a single comparison against expectedRGBA serves them all.
TEST_F(ZgTextureGuiTest, TwoDimensionalTexturesUploadAsReadWithMipmaps) {
    struct Case {
        const char* name;
        int components;
    };
    // 5 pixels wide, so every row of the buffer is padded.
    std::string rgb = dir.file("rgb.ppm"), grey = dir.file("grey.pgm"), rgba = dir.file("rgba.png"),
                greyAlpha = dir.file("ga.tif");
    vimg::writePnm(rgb, 5, 3, 3, vimg::gradient(5, 3));
    vimg::writePnm(grey, 5, 3, 1, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    ASSERT_TRUE(vimg::writeWithMagick(rgba, "PNG", 5, 3, "RGBA",
                                      vimg::withAlpha(vimg::gradient(5, 3), 3, 77)));
    ASSERT_TRUE(vimg::writeTiff(greyAlpha, 5, 3, 2, vimg::withAlpha(Bytes(15, 99), 1, 66)));
    for (const std::string& path : {rgb, grey, rgba, greyAlpha}) {
        auto* t = static_cast<ZgTexture2d*>(load(path));
        ASSERT_TRUE(t);
        // Loading only fills the pixel buffer; the OpenGL object comes with upload().
        EXPECT_FALSE(t->isUploaded());
        t->upload();
        EXPECT_TRUE(t->isUploaded());
        glBindTexture(GL_TEXTURE_2D, t->glName());
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 5) << path;
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 3) << path;
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8) << path;
        // Level 1 is half of level 0 rounded down, 5 / 2 = 2. Had no mipmaps been made, the level
        // would be undefined and its width 0.
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH), 2) << path;  // mipmaps made
        EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_REPEAT);
        EXPECT_EQ(readBack(GL_TEXTURE_2D), expectedRGBA(t->pixels(), 5, 3, t->components()))
            << path;
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The two images differ only in height, 1 row against 2, which pins the point where the 1-D target
// gives way to the 2-D one, along with its own filters and wrapping.
TEST_F(ZgTextureGuiTest, ImagesOneRowHighBecomeOneDimensionalTextures) {
    std::string row = dir.file("row.ppm"), two = dir.file("two.ppm");
    vimg::writePnm(row, 256, 1, 3, vimg::gradient(256, 1));
    vimg::writePnm(two, 256, 2, 3, vimg::gradient(256, 2));
    auto* t = static_cast<ZgTexture2d*>(load(row));
    ASSERT_TRUE(t);
    t->upload();
    glBindTexture(GL_TEXTURE_1D, t->glName());
    EXPECT_EQ(levelParameter(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH), 256);
    EXPECT_EQ(textureParameter(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(readBack(GL_TEXTURE_1D), expectedRGBA(t->pixels(), 256, 1, 3));
    glBindTexture(GL_TEXTURE_1D, 0);

    // Binding enables the 1-D target.
    t->bind();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    ZgUnbindAllTextures();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));

    auto* t2 = static_cast<ZgTexture2d*>(load(two));
    ASSERT_TRUE(t2);
    t2->upload();
    glBindTexture(GL_TEXTURE_2D, t2->glName());
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 2);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH), 128);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(ZgTextureGuiTest, AnImageWiderThanTheGLTakesIsScaledToAPowerOfTwo) {
    // 20000 x 2 is past Mesa's 16384: the proxy refuses it, 16384 x 2 is
    // taken, and the pixels are scaled to that size.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // On an OpenGL that takes 20000 pixels nothing would be scaled and the rest of the test would
    // mean nothing, so it stops here.
    ASSERT_LT(maxSize, 20000);
    ZgTexture2d t;
    t.allocateImage(20000, 2, 3);
    unsigned char* p = t.pixels();
    // Stepping by 3 through the whole buffer stays in line with the second row only because a row
    // of 20000 * 3 = 60000 bytes needs no padding. Another width may need a loop for each row.
    for (size_t i = 0; i < ZgImageBufferBytes(20000, 2, 3); i += 3) {
        p[i] = 200;
        p[i + 1] = 100;
        p[i + 2] = 50;
    }
    t.upload();
    glBindTexture(GL_TEXTURE_2D, t.glName());
    GLint w = levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH);
    EXPECT_EQ(w, 16384);
    EXPECT_LE(w, maxSize);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 2);
    Bytes back = readBack(GL_TEXTURE_2D);
    ASSERT_EQ(back.size(), 16384u * 2 * 4);
    // The image has one colour, so scaling cannot change it, and checking the first and last
    // pixels is enough. The last starts at 16384 * 2 * 4 - 4 = 131068.
    EXPECT_EQ((Bytes{back[0], back[1], back[2], back[3]}), (Bytes{200, 100, 50, 255}));
    size_t last = back.size() - 4;
    EXPECT_EQ((Bytes{back[last], back[last + 1], back[last + 2], back[last + 3]}),
              (Bytes{200, 100, 50, 255}));
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH),
              8192);  // mipmaps of the scaled image
    GLint bound = -1;
    glBindTexture(GL_TEXTURE_2D, 0);
    t.releaseResources();
    EXPECT_FALSE(t.isUploaded());
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(ZgTextureGuiTest, SphereMapsUploadAtPowersOfTwoAndGenerateCoordinates) {
    std::string ppm = dir.file("sphere.ppm");
    vimg::writePnm(ppm, 5, 3, 3, Bytes(45, 120));
    ZgTexture* t = load(ppm, ZgTexture::TypeSphere);
    ASSERT_TRUE(t);
    t->upload();
    glBindTexture(GL_TEXTURE_2D, t->glName());
    // The 5 x 3 image is well within the size limit, yet it is stored as 4 x 2: a sphere map is
    // scaled to powers of two even where a plain 2-D texture keeps its size.
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 2);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    Bytes flat;
    for (int i = 0; i < 4 * 2; ++i)
        flat.insert(flat.end(), {120, 120, 120, 255});
    EXPECT_EQ(readBack(GL_TEXTURE_2D), flat);  // a flat image stays flat when scaled
    glBindTexture(GL_TEXTURE_2D, 0);

    t->bind();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLint mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP);
    ZgUnbindAllTextures();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
}

TEST_F(ZgTextureGuiTest, CubeMapsUploadEachFaceToItsTarget) {
    // The order matters: OpenGL numbers the six face targets consecutively from POSITIVE_X, so
    // index f picks both the file suffix and the target read back below.
    const char* suffixes[] = {"_r", "_l", "_u", "_d", "_f", "_b"};
    for (int f = 0; f < 6; ++f) {
        // Each face gets its own grey, from 0 for _r to 200 for _b, so a face sent to the wrong
        // target shows up. Only the red byte of the first pixel is then raised to 255.
        Bytes rows(4 * 4 * 3, static_cast<unsigned char>(40 * f));
        rows[0] = 255;  // top-left marked: faces are read top row first
        vimg::writePnm(dir.file(std::string("sky") + suffixes[f] + ".ppm"), 4, 4, 3, rows);
    }
    // No file is called sky.ppm; for a cube map it is the base name, and each face's suffix goes
    // before the extension.
    auto* cube = static_cast<ZgTextureCube*>(load(dir.file("sky.ppm"), ZgTexture::TypeCube));
    ASSERT_TRUE(cube);
    cube->upload();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), cube->glName());  // stays bound after the upload
    EXPECT_EQ(textureParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    for (int f = 0; f < 6; ++f) {
        GLenum target = static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f);
        EXPECT_EQ(levelParameter(target, 0, GL_TEXTURE_WIDTH), 4);
        Bytes back = readBack(target);
        EXPECT_EQ(
            (Bytes{back[0], back[1], back[2]}),
            (Bytes{255, static_cast<unsigned char>(40 * f), static_cast<unsigned char>(40 * f)}))
            << f;
        EXPECT_EQ(back[4], 40 * f) << f;
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

    cube->bind();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_R));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    GLint mode = 0;
    glGetTexGeniv(GL_R, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_REFLECTION_MAP);
    ZgUnbindAllTextures();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    // Unbinding leaves GL_NORMALIZE on, as just checked, so the test switches it off itself to
    // keep it from later drawing.
    glDisable(GL_NORMALIZE);
}

TEST_F(ZgTextureGuiTest, CubeFacesOfDifferentSizesAreRefused) {
    const char* suffixes[] = {"_r", "_l", "_u", "_d", "_f", "_b"};
    for (int f = 0; f < 6; ++f) {
        // Only the last face, _b, is 2 x 2. Five good faces come before it, and still nothing may
        // be left in the cache.
        int size = f == 5 ? 2 : 4;
        vimg::writePnm(dir.file(std::string("box") + suffixes[f] + ".ppm"), size, size, 3,
                       Bytes(size * size * 3, 9));
    }
    EXPECT_EQ(ZgTextureKey(dir.file("box.ppm").c_str()).texture(ZgTexture::TypeCube), nullptr);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState),
              "Unable to read texture '" + dir.file("box_b.ppm") + "'.");
    EXPECT_EQ(ZgTextureCache::size(), 0);
}

TEST_F(ZgTextureGuiTest, BindingUsesTheUnitAndSkipsWhatIsAlreadyBound) {
    // The pixels are the same but the files are not, so the cache gives two separate textures.
    std::string a = dir.file("a.ppm"), b = dir.file("b.ppm");
    vimg::writePnm(a, 2, 2, 3, vimg::gradient(2, 2));
    vimg::writePnm(b, 2, 2, 3, vimg::gradient(2, 2));
    ZgTexture* ta = load(a);
    ZgTexture* tb = load(b);
    ASSERT_TRUE(ta && tb);
    ta->upload();
    tb->upload();
    ta->unit = 2;
    ta->bind();
    EXPECT_EQ(ZgBoundTextures[2], ta);
    EXPECT_EQ(activeUnit(), 0);  // unit 0 selected again
    EXPECT_EQ(bindingOnUnit(2, GL_TEXTURE_BINDING_2D), static_cast<GLint>(ta->glName()));
    ZgActiveTexture(2);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Binding what is recorded for the unit makes no OpenGL call: a binding
    // changed behind the table's back stays changed.
    glBindTexture(GL_TEXTURE_2D, 0);
    ZgActiveTexture(0);
    ta->bind();
    EXPECT_EQ(bindingOnUnit(2, GL_TEXTURE_BINDING_2D), 0);
    // Another texture on the unit is bound.
    tb->unit = 2;
    tb->bind();
    EXPECT_EQ(ZgBoundTextures[2], tb);
    EXPECT_EQ(bindingOnUnit(2, GL_TEXTURE_BINDING_2D), static_cast<GLint>(tb->glName()));

    // Units that are not there bind nothing.
    ta->unit = 5;
    ta->bind();
    ta->unit = -1;
    ta->bind();
    // Unit 2 still holds tb from the step above, so it is the one entry that may be set; ta must
    // appear nowhere.
    for (ZgTexture* bound : ZgBoundTextures)
        EXPECT_TRUE(bound == nullptr || bound == tb);

    ZgUnbindAllTextures();
    for (ZgTexture* bound : ZgBoundTextures)
        EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(bindingOnUnit(2, GL_TEXTURE_BINDING_2D), 0);
    ZgActiveTexture(2);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    ZgActiveTexture(0);
    EXPECT_EQ(activeUnit(), 0);
}

TEST_F(ZgTextureGuiTest, ASequenceBindsItsCurrentFrameOnThatFramesUnit) {
    for (int i = 1; i <= 3; ++i)
        vimg::writePnm(dir.file("f" + std::to_string(i) + ".ppm"), 2, 2, 3, Bytes(12, i));
    ZgTexture* seq = load(dir.file("f%N.ppm"));
    ASSERT_TRUE(seq);
    ASSERT_EQ(seq->frames().count, 3);
    seq->upload();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(seq->frames().items[i]->isUploaded());
    ZgTexture* third = seq->frames().items[2];
    third->unit = 3;
    // Frames count from 0, so this picks f3.ppm, the texture whose unit was set to 3.
    seq->setFrame(2);
    seq->bind();
    EXPECT_EQ(ZgBoundTextures[3], third);
    EXPECT_EQ(ZgBoundTextures[0], nullptr);  // the sequence's own unit is not used
    EXPECT_EQ(bindingOnUnit(3, GL_TEXTURE_BINDING_2D), static_cast<GLint>(third->glName()));

    // A frame number outside the sequence binds nothing.
    ZgUnbindAllTextures();
    // With three frames, 3 is the first number past the end and -1 the last before the start.
    // Neither may be clamped to a real frame, or the table would show it bound.
    seq->setFrame(3);
    seq->bind();
    seq->setFrame(-1);
    seq->bind();
    for (ZgTexture* bound : ZgBoundTextures)
        EXPECT_EQ(bound, nullptr);
}

TEST_F(ZgTextureGuiTest, ReleasingATextureDeletesItsObjectAndForgetsItsUnit) {
    std::string a = dir.file("a.ppm");
    vimg::writePnm(a, 2, 2, 3, vimg::gradient(2, 2));
    ZgTexture* t = load(a);
    ASSERT_TRUE(t);
    t->upload();
    // The name is copied now because the release below destroys the texture, and t must not be
    // used after that.
    GLuint name = t->glName();
    t->unit = 1;
    t->bind();
    EXPECT_TRUE(glIsTexture(name));
    ZgTextureCache::release(ZgTextureKey(a.c_str()));
    EXPECT_FALSE(glIsTexture(name));
    for (ZgTexture* bound : ZgBoundTextures)
        EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(bindingOnUnit(1, GL_TEXTURE_BINDING_2D), 0);

    // A texture bound but never uploaded is forgotten by its unit when it goes.
    auto* loose = new ZgTexture2d;
    loose->bind();
    EXPECT_EQ(ZgBoundTextures[0], loose);
    delete loose;
    EXPECT_EQ(ZgBoundTextures[0], nullptr);
    // The table has already forgotten the deleted texture, so the OpenGL side is reset directly
    // and does not depend on the table.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

TEST_F(ZgTextureGuiTest, WithoutMultitexturingOnlyUnitZeroIsServed) {
    vgui::CaptureOutput err(2);
    // No library has this name, so the multitexturing functions cannot be found. Standard error is
    // captured first to keep messages about it out of the test's output.
    ZgResetGLExtensions("libvarko-no-such-gl.so.1");
    std::string a = dir.file("a.ppm");
    vimg::writePnm(a, 2, 2, 3, vimg::gradient(2, 2));
    ZgTexture* t = load(a);
    ASSERT_TRUE(t);
    t->upload();
    t->unit = 1;
    t->bind();
    EXPECT_EQ(ZgBoundTextures[1], nullptr);
    // Unit 0 needs no unit selection, so plain OpenGL can still serve it.
    t->unit = 0;
    t->bind();
    EXPECT_EQ(ZgBoundTextures[0], t);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), t->glName());
    ZgUnbindAllTextures();
    err.finish();
}

TEST_F(ZgTextureGuiTest, AnErrorOpenGLHeldBeforeTheUploadIsNotBlamedOnTheTexture) {
    std::string a = dir.file("a.ppm");
    vimg::writePnm(a, 2, 2, 3, vimg::gradient(2, 2));
    ZgTexture* t = load(a);
    ASSERT_TRUE(t);
    vgui::CaptureOutput err(2);
    glEnable(GL_TEXTURE_1D_ARRAY);  // not a capability: GL_INVALID_ENUM, left pending
    // The upload must read the pending error before its own calls; otherwise its own check would
    // find that error and fail a good texture. The old error goes to standard error and leaves the
    // error state empty.
    EXPECT_TRUE(t->upload());
    EXPECT_EQ(err.finish(), "Before uploading a texture: (1280) invalid enumerant\n");
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << vtest::messagesOf(ZtGlobalErrorState);
    glBindTexture(GL_TEXTURE_2D, t->glName());
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 2);
    glBindTexture(GL_TEXTURE_2D, 0);
}
