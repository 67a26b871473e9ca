// The image libraries are opened when an image is first read, not before:
// a program that reads no texture never maps MagickCore or libtiff. This
// program links neither (unlike the tests that write their fixtures through
// them), so what its memory maps show is what the readers opened.
#include "graphics/ZgImage.h"

#include "base/ZtErrorState.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whether a shared object whose file name contains name is mapped.
bool mapped(const std::string& name) {
    return vtest::readFile("/proc/self/maps").find(name) != std::string::npos;
}

unsigned char* readImage(const std::string& path) {
    int width = 0, height = 0, components = 0;
    return ZgReadImageFile(path.c_str(), width, height, components, true, false, false, 0, 0);
}

TEST(ZgImageLibraryLoad, EachLibraryIsOpenedByTheFirstReadThatNeedsIt) {
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(mapped("libMagickCore")) << "before any image is read";
    EXPECT_FALSE(mapped("libtiff"));

    vtest::TempDir dir;
    // A 2 x 1 PPM, read through MagickCore.
    const std::string ppm = dir.file("two.ppm");
    vtest::writeFile(ppm, std::string("P6\n2 1\n255\n") + std::string("\xff\x00\x00\x00\xff\x00", 6));
    unsigned char* pixels = readImage(ppm);
    ASSERT_NE(pixels, nullptr) << (ZtGlobalErrorState.message()
                                       ? ZtGlobalErrorState.message()->text().chars()
                                       : "");
    EXPECT_EQ(pixels[0], 0xff);
    EXPECT_EQ(pixels[3], 0x00);
    EXPECT_EQ(pixels[4], 0xff);
    ZgFreeImageBuffer(pixels);
    EXPECT_TRUE(mapped("libMagickCore"));
    EXPECT_FALSE(mapped("libtiff")) << "no TIFF was read yet";

    // A file named as a TIFF opens libtiff, which then refuses its bytes.
    const std::string tif = dir.file("not.tif");
    vtest::writeFile(tif, "not a tiff at all");
    EXPECT_EQ(readImage(tif), nullptr);
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    EXPECT_TRUE(mapped("libtiff"));
    ZtGlobalErrorState.clear();
}

}  // namespace
