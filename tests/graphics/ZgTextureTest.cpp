// Loading textures from files (no OpenGL needed): alpha rounding, alpha
// overrides, cube-map faces, stamps and the names a directory listing gives.
#include "graphics/ZgTexture.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgImage.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using vimg::Bytes;

// Walks the error list from its head and puts each text in front of those already taken, so the
// vector is the list reversed: its last entry is the message the list starts with. The E or W mark
// lets one comparison check both the severity and the wording.
std::vector<std::string> markedMessages() {
    std::vector<std::string> v;
    for (ZtErrorMessage* m = ZtGlobalErrorState.message(); m; m = m->next())
        v.insert(v.begin(), std::string(m->isError() ? "E " : "W ") + m->text().chars());
    return v;
}

// The alpha of pixel (x, y) lands at index y * width + x, in the texture's own row order. For a 2D
// texture that starts at the bottom row of the picture, so in a 4 x 2 image indices 0 to 3 are the
// second row of the file.
std::vector<int> alphasOf(const ZgTexture2d& t) {
    std::vector<int> v;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            v.push_back(ZgImageAlpha(t.pixels(), t.width(), t.height(), t.components(), x, y));
    return v;
}

// The error state is global and outlives a test, so it is cleared on both sides: messages from
// elsewhere can't upset the checks here, and those provoked here don't leak out. GoogleTest builds
// a new fixture for each test, which gives each one its own directory and lets file names repeat.
class ZgTextureTest : public ::testing::Test {
protected:
    void SetUp() override { ZtGlobalErrorState.clear(); }
    void TearDown() override { ZtGlobalErrorState.clear(); }

    // A 4 x 2 RGBA PNG with the given alphas, top row first.
    std::string rgbaPng(const std::string& name, const std::vector<int>& alphas) {
        // The colour is the same for every pixel, so only the alphas tell pixels apart. Callers
        // must pass exactly eight of them to fill 4 x 2.
        Bytes rgba;
        for (int a : alphas)
            rgba.insert(rgba.end(), {10, 20, 30, static_cast<unsigned char>(a)});
        std::string path = dir.file(name);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function returns a string.
        EXPECT_TRUE(vimg::writeWithMagick(path, "PNG", 4, 2, "RGBA", rgba));
        return path;
    }

    vtest::TempDir dir;
};

}  // namespace

TEST_F(ZgTextureTest, AlphaFrom250UpBecomesOpaque) {
    // The values sit on both sides of the limit: 249 stays as it is, while 250, 251 and 254 become
    // 255. The 1 in the last place shows that low alphas are not rounded down to 0.
    std::string png = rgbaPng("a.png", {0, 128, 249, 250, 251, 254, 255, 1});
    ZgTexture2d t;
    t.loadFiles(png.c_str(), ZtStr());
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    ASSERT_EQ(t.components(), 4);
    // Bottom row first: the second file row comes first.
    EXPECT_EQ(alphasOf(t), (std::vector<int>{255, 255, 255, 1, 0, 128, 249, 255}));
    EXPECT_TRUE(t.hasTransparency());
    EXPECT_EQ(t.imageStamp().path, ZtStr(png.c_str()));
    EXPECT_NE(t.imageStamp().mtime, 0);
    EXPECT_TRUE(t.alphaStamp().path.isNull());

    // The file has an alpha channel, but every value in it is 250 or more and ends up as 255.
    // Transparency is therefore judged by the alphas after rounding, not by the presence of a
    // fourth component.
    ZgTexture2d opaque;
    opaque.loadFiles(rgbaPng("b.png", {250, 251, 252, 253, 254, 255, 255, 255}).c_str(), ZtStr());
    EXPECT_FALSE(opaque.hasTransparency());
}

TEST_F(ZgTextureTest, AnAlphaOverrideImageIsResizedToTheTextureAndGivesItsAlpha) {
    std::string ppm = dir.file("rgb.ppm"), mask = dir.file("mask.pgm");
    vimg::writePnm(ppm, 4, 2, 3, vimg::gradient(4, 2));
    // 8 x 4: the left half 40, the right half 252 (which becomes 255).
    Bytes grey;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            grey.push_back(x < 4 ? 40 : 252);
    vimg::writePnm(mask, 8, 4, 1, grey);

    ZgTexture2d t;
    t.loadFiles(ppm.c_str(), mask.c_str());
    // GoogleTest evaluates the streamed part only when the check fails, and then there is at least
    // one message, so index 0 is not read from an empty vector.
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << markedMessages()[0];
    ASSERT_EQ(t.components(), 4);  // read with alpha for the override
    EXPECT_EQ(t.width(), 4);
    EXPECT_EQ(t.height(), 2);
    // Indices 0 and 4 are the left column of the two rows, 3 and 7 the right column. The two
    // middle columns, next to the step from 40 to 252, are left unchecked.
    std::vector<int> alphas = alphasOf(t);
    EXPECT_EQ(alphas[0], 40);
    EXPECT_EQ(alphas[4], 40);
    EXPECT_EQ(alphas[3], 255);
    EXPECT_EQ(alphas[7], 255);
    EXPECT_TRUE(t.hasTransparency());
    // The colours stay.
    EXPECT_EQ(t.pixels()[0], 10 * 0 + 1);  // bottom row first: file row 1
    EXPECT_EQ(t.alphaStamp().path, ZtStr(mask.c_str()));
    EXPECT_NE(t.alphaStamp().mtime, 0);
}

TEST_F(ZgTextureTest, AFailedAlphaOverrideIsAWarningAndLeavesTheFileAlone) {
    // The rows differ, so the expected result, 100s before 255s, also proves the row order. The
    // mask below is all 0: had it been applied, every alpha would be 0.
    std::string png = rgbaPng("a.png", {255, 255, 255, 255, 100, 100, 100, 100});
    std::string mask = dir.file("mask.png");
    ASSERT_TRUE(vimg::writeWithMagick(mask, "PNG", 4, 2, "I", Bytes(8, 0)));
    struct Case {
        std::string alphaPath;
        std::vector<std::string> messages;
    };
    const std::string refused = "\" is refused: it starts with '|', '@' or a prefix ending in ':'.";
    const std::vector<Case> cases = {
        {"ephemeral:" + mask,
         {"W The file name \"ephemeral:" + mask + refused,
          "W Unable to open \"ephemeral:" + mask + "\"."}},
        {dir.file("missing.png"),
         {"W File \"" + dir.file("missing.png") + "\" does not exist.",
          "W Unable to open \"" + dir.file("missing.png") + "\"."}},
    };
    for (const Case& c : cases) {
        // SetUp clears only once per test, so without this the second case would also see the
        // warnings of the first.
        ZtGlobalErrorState.clear();
        ZgTexture2d t;
        t.loadFiles(png.c_str(), c.alphaPath.c_str());
        EXPECT_EQ(markedMessages(), c.messages) << c.alphaPath;
        EXPECT_FALSE(ZtGlobalErrorState.isError());
        // The texture keeps its own alpha and has no alpha stamp.
        EXPECT_EQ(alphasOf(t), (std::vector<int>{100, 100, 100, 100, 255, 255, 255, 255}));
        EXPECT_TRUE(t.alphaStamp().path.isNull());
    }
    // In ImageMagick the "ephemeral:" prefix deletes a file after reading it. The mask still being
    // there shows that the refused name was not acted on.
    EXPECT_TRUE(vtest::fileExists(mask));
}

TEST_F(ZgTextureTest, LoadFailuresNameTheTexture) {
    std::string bad = dir.file("bad.png");
    vtest::writeFile(bad, "not an image");
    ZgTexture2d t;
    t.loadFiles(bad.c_str(), ZtStr());
    // Only the last message is compared, since what precedes it is the decoder's own wording. The
    // ASSERT keeps back() from being called on an empty vector.
    std::vector<std::string> m = markedMessages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), "E Unable to read texture '" + bad + "'.");
    EXPECT_EQ(t.pixels(), nullptr);
    EXPECT_EQ(t.width(), -1);

    // A file that gives no text to decode is said in the reader's one
    // report, which names it: a refused TIFF read was said again after
    // libtiff's complaint, and every such file again as a texture.
    const std::string emptyPng = dir.file("empty.png"), emptyTif = dir.file("empty.tif");
    vtest::writeFile(emptyPng, "");
    vtest::writeFile(emptyTif, "");
    const std::string memPng = dir.file("mem.png"), memTif = dir.file("mem.tif");
    // The links open normally, but reading from offset 0 of the process's memory fails with an
    // input/output error. That gives a read failure on a file that exists and can be opened.
    for (const std::string& link : {memPng, memTif})
        ASSERT_EQ(::symlink("/proc/self/mem", link.c_str()), 0);
    const struct {
        std::string file;
        std::vector<std::string> messages;
    } noText[] = {
        {emptyPng, {"E File \"" + emptyPng + "\" is empty."}},
        {emptyTif, {"E File \"" + emptyTif + "\" is empty."}},
        {memPng, {"E Input/output error", "E Unable to read \"" + memPng + "\"."}},
        {memTif, {"E Input/output error", "E Unable to read \"" + memTif + "\"."}},
    };
    for (const auto& c : noText) {
        ZtGlobalErrorState.clear();
        ZgTexture2d none;
        none.loadFiles(c.file.c_str(), ZtStr());
        EXPECT_EQ(markedMessages(), c.messages) << c.file;
        EXPECT_EQ(none.pixels(), nullptr);
    }

    // A file that cannot be read stops at the readability check's messages.
    ZtGlobalErrorState.clear();
    std::string missing = dir.file("missing.png");
    ZgTextureSphere s;
    s.loadFiles(missing.c_str(), ZtStr());
    EXPECT_EQ(markedMessages(),
              (std::vector<std::string>{"E File does not exist.",
                                        "E Unable to open \"" + missing + "\"."}));
}

TEST_F(ZgTextureTest, StampsNoticeAChangedFile) {
    std::string ppm = dir.file("rgb.ppm");
    vimg::writePnm(ppm, 2, 2, 3, vimg::gradient(2, 2));
    // The times are set by hand so that the two stamps differ however fast the test runs. The
    // contents stay the same throughout, so the file time alone makes hasChanged() true.
    ASSERT_TRUE(vimg::setFileTime(ppm, 1000000));
    ZgTexture2d t;
    t.loadFiles(ppm.c_str(), ZtStr());
    ZgTextureSphere s;
    s.loadFiles(ppm.c_str(), ZtStr());
    EXPECT_FALSE(t.hasChanged());
    EXPECT_FALSE(s.hasChanged());
    ASSERT_TRUE(vimg::setFileTime(ppm, 2000000));
    EXPECT_TRUE(t.hasChanged());
    EXPECT_TRUE(s.hasChanged());
    t.updateStamps();
    s.updateStamps();  // a sphere map's stamps are not updated
    EXPECT_FALSE(t.hasChanged());
    EXPECT_TRUE(s.hasChanged());
    EXPECT_EQ(s.width(), 2);
}

// The path handed to loadFiles is only a pattern: sky.ppm itself is not written, just the six
// files with a suffix. The position of a suffix in the array is the face number, from 0 for "_r"
// to 5 for "_b".
TEST_F(ZgTextureTest, CubeFacesAreReadTopRowFirstAndMustShareOneSize) {
    std::string base = dir.file("sky.ppm");
    const char* suffixes[] = {"_r", "_l", "_u", "_d", "_f", "_b"};
    for (int f = 0; f < 6; ++f) {
        Bytes rows = vimg::gradient(4, 2);
        rows[0] = static_cast<unsigned char>(f);  // the top-left red tells the face
        vimg::writePnm(dir.file(std::string("sky") + suffixes[f] + ".ppm"), 4, 2, 3, rows);
    }
    ZgTextureCube cube;
    cube.loadFiles(base.c_str(), ZtStr());
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
    EXPECT_EQ(cube.width(), 4);
    EXPECT_EQ(cube.height(), 2);
    EXPECT_EQ(cube.components(), 3);
    ASSERT_EQ(cube.faceStamps().count, 6);
    for (int f = 0; f < 6; ++f) {
        // Index 0 is the top-left pixel here, where a 2D texture would have the bottom row. A face
        // loaded into the wrong slot would show another number.
        EXPECT_EQ(cube.face(f).pixels[0], f);
        EXPECT_EQ(cube.faceStamps().items[f].path,
                  ZtStr(dir.file(std::string("sky") + suffixes[f] + ".ppm").c_str()));
    }
    EXPECT_FALSE(cube.hasTransparency());
    EXPECT_FALSE(cube.hasChanged());
    // One face is enough, even the last. The new time is older than the stamped one, so a change
    // means a different time and not just a later one.
    ASSERT_TRUE(vimg::setFileTime(dir.file("sky_b.ppm"), 1000));
    EXPECT_TRUE(cube.hasChanged());

    // A face of another size is refused.
    std::string other = dir.file("sky_u.ppm");
    vimg::writePnm(other, 2, 2, 3, vimg::gradient(2, 2));
    ZgTextureCube refused;
    refused.loadFiles(base.c_str(), ZtStr());
    EXPECT_EQ(markedMessages(), (std::vector<std::string>{
                                    "E The cube map face \"" + other +
                                        "\" is 2 x 2 pixels, but the faces before it are 4 x 2.",
                                    "E Unable to read texture '" + other + "'."}));
    // Faces 0 and 1 were read and stamped before face 2 was refused, and their stamps remain.
    EXPECT_EQ(refused.faceStamps().count, 2);

    // A missing face stops at its readability check.
    ZtGlobalErrorState.clear();
    ZgTextureCube missing;
    missing.loadFiles(dir.file("none.ppm").c_str(), ZtStr());
    EXPECT_EQ(markedMessages(),
              (std::vector<std::string>{"E File does not exist.",
                                        "E Unable to open \"" + dir.file("none_r.ppm") + "\"."}));
}

TEST_F(ZgTextureTest, CubeFaceFileNames) {
    struct Case {
        const char* path;
        int face;
        const char* file;
    };
    // The suffix goes before the last dot, or at the end when there is no extension:
    // "a.b/sky.x.png" with face 1 gives "a.b/sky.x_l.png", leaving the earlier dots alone.
    const Case cases[] = {
        {"/data/sky.tif", 0, "/data/sky_r.tif"},
        {"/data/sky.tif", 5, "/data/sky_b.tif"},
        {"sky.tif", 2, "sky_u.tif"},
        {"/data/sky", 3, "/data/sky_d"},
        {"/sky.png", 4, "/sky_f.png"},
        {"a.b/sky.x.png", 1, "a.b/sky.x_l.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZgTextureCube::faceFileName(c.path, c.face), ZtStr(c.file)) << c.path;
}

TEST_F(ZgTextureTest, ImageNamesFromADirectoryListing) {
    // Taking the base class lets one helper call all three kinds of texture, each with its own
    // rule for imageNames. The entries are given in sorted order, so a cube set arrives as b, d,
    // f, l, r, u and not in face order.
    auto names = [](const ZgTexture& t, std::vector<const char*> entries) {
        std::vector<ZtStr> e(entries.begin(), entries.end());
        ZtDArray<ZtStr> n = t.imageNames(e.data(), static_cast<int>(e.size()));
        std::vector<std::string> out;
        for (int i = 0; i < n.count; ++i)
            out.push_back(n.items[i].chars());
        return out;
    };
    using V = std::vector<std::string>;
    ZgTextureCube cube;
    EXPECT_EQ(names(cube, {"a_b.tif", "a_d.tif", "a_f.tif", "a_l.tif", "a_r.tif", "a_u.tif",
                           "readme.txt"}),
              V{"a.tif"});
    EXPECT_EQ(names(cube, {"a_b.tif", "a_d.tif", "a_f.tif", "a_l.tif", "a_r.tif", "readme.txt"}),
              V{});
    // Two sets, a stray entry between them, a set without extension.
    EXPECT_EQ(names(cube, {"notes", "s1_b.png", "s1_d.png", "s1_f.png", "s1_l.png", "s1_r.png",
                           "s1_u.png", "x", "s2_b", "s2_d", "s2_f", "s2_l", "s2_r", "s2_u"}),
              (V{"s1.png", "s2"}));
    // Mixed extensions or prefixes do not make a set.
    EXPECT_EQ(names(cube, {"a_b.tif", "a_d.tif", "a_f.png", "a_l.tif", "a_r.tif", "a_u.tif"}), V{});
    // An empty vector may hand over a null pointer with the count 0, and the result must simply be
    // empty.
    EXPECT_EQ(names(cube, {}), V{});

    ZgTexture2d flat;
    // The expected list needs its outer parentheses: the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    EXPECT_EQ(names(flat, {"a_b.tif", "readme.txt"}), (V{"a_b.tif", "readme.txt"}));
    ZgTextureSphere sphere;
    EXPECT_EQ(names(sphere, {"x"}), V{"x"});
}

TEST_F(ZgTextureTest, AllocatedImagesAreClearedWithinTheirBuffer) {
    // 5 x 3 of one component is 24 bytes: the clear must not run to
    // width * height words.
    ZgTexture2d t;
    t.allocateImage(5, 3, 1);
    t.clearImage();
    EXPECT_EQ(t.width(), 5);
    EXPECT_EQ(t.components(), 1);
    // Clearing 5 * 3 = 15 four-byte words would write 60 bytes, 36 past the end of this buffer.
    for (size_t i = 0; i < ZgImageBufferBytes(5, 3, 1); ++i)
        EXPECT_EQ(t.pixels()[i], 0);
    ZgTextureSphere s;
    s.allocateImage(3, 3, 2);
    s.clearImage();
    // This checks the opposite end: the clear must also reach the very last byte of the buffer.
    EXPECT_EQ(s.pixels()[ZgImageBufferBytes(3, 3, 2) - 1], 0);
}
