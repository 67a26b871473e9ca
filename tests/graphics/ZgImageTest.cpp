// Texture images read into padded pixel buffers: every fixture is made here,
// and buffers are compared byte for byte.
#include "graphics/ZgImage.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgImageLibrary.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <magick/MagickCore.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using vimg::Bytes;

std::vector<std::string> globalMessages() {
    std::vector<std::string> v;
    for (ZtErrorMessage* m = ZtGlobalErrorState.message(); m; m = m->next())
        v.insert(v.begin(), m->text().chars());
    return v;
}

// One read's result, with the buffer copied out and freed.
struct Read {
    bool ok = false;
    int width = -7, height = -7, components = -7;  // -7: untouched
    Bytes bytes;
};

Read read(const std::string& path, bool topRowFirst = false, bool forceAlpha = false,
          bool toGrey = false, int wantedWidth = 0, int wantedHeight = 0) {
    Read r;
    unsigned char* buffer =
        ZgReadImageFile(path.c_str(), r.width, r.height, r.components, topRowFirst, forceAlpha,
                        toGrey, wantedWidth, wantedHeight);
    r.ok = buffer != nullptr;
    if (buffer) {
        r.bytes.assign(buffer, buffer + ZgImageBufferBytes(r.width, r.height, r.components));
        ZgFreeImageBuffer(buffer);
    }
    return r;
}

class ZgImageTest : public ::testing::Test {
protected:
    void SetUp() override { ZtGlobalErrorState.clear(); }
    void TearDown() override { ZtGlobalErrorState.clear(); }

    vtest::TempDir dir;
};

}  // namespace

// ---------------------------------------------------------------------------
// Layout

TEST_F(ZgImageTest, RowsArePaddedToFourBytesBottomRowFirstUnlessAsked) {
    // 5 pixels of 3 components: 15 bytes and one zero per row.
    const Bytes rows = vimg::gradient(5, 3);
    std::string ppm = dir.file("rgb.ppm"), png = dir.file("rgb.png");
    vimg::writePnm(ppm, 5, 3, 3, rows);
    ASSERT_TRUE(vimg::writeWithMagick(png, "PNG", 5, 3, "RGB", rows));
    for (const std::string& path : {ppm, png}) {
        for (bool top : {false, true}) {
            Read r = read(path, top);
            ASSERT_TRUE(r.ok) << path << ": " << vtest::newestMessage(ZtGlobalErrorState);
            EXPECT_EQ(r.width, 5);
            EXPECT_EQ(r.height, 3);
            EXPECT_EQ(r.components, 3);
            EXPECT_EQ(r.bytes.size(), 48u);
            EXPECT_EQ(r.bytes, vimg::padded(rows, 5, 3, 3, top)) << path << " top " << top;
        }
        // forceAlpha: four components, every alpha 255.
        Read r = read(path, false, true);
        EXPECT_EQ(r.components, 4);
        EXPECT_EQ(r.bytes, vimg::padded(vimg::withAlpha(rows, 3, 255), 5, 3, 4, false));
    }
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages());
}

TEST_F(ZgImageTest, GreyImagesHaveOneComponentAndTwoWithAlpha) {
    const Bytes grey = {0, 50, 100, 150, 200, 255};  // 3 x 2
    std::string pgm = dir.file("grey.pgm"), png = dir.file("grey.png");
    vimg::writePnm(pgm, 3, 2, 1, grey);
    ASSERT_TRUE(vimg::writeWithMagick(png, "PNG", 3, 2, "I", grey));
    for (const std::string& path : {pgm, png}) {
        Read r = read(path, true);
        ASSERT_TRUE(r.ok) << path;
        EXPECT_EQ(r.components, 1);
        // Rows of 4 bytes, the last one zero.
        EXPECT_EQ(r.bytes, (Bytes{0, 50, 100, 0, 150, 200, 255, 0})) << path;
        r = read(path, true, true);
        EXPECT_EQ(r.components, 2);
        // Rows of 8 bytes, the last two zero.
        EXPECT_EQ(r.bytes,
                  (Bytes{0, 255, 50, 255, 100, 255, 0, 0, 150, 255, 200, 255, 255, 255, 0, 0}))
            << path;
    }
}

TEST_F(ZgImageTest, AlphaOfAPngIsKept) {
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 254};  // 2 x 2
    std::string png = dir.file("rgba.png");
    ASSERT_TRUE(vimg::writeWithMagick(png, "PNG", 2, 2, "RGBA", rgba));
    Read r = read(png, true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.components, 4);
    EXPECT_EQ(r.bytes, rgba);
}

TEST_F(ZgImageTest, TiffAlwaysHasAlphaAndKeepsUnassociatedColoursAsStored) {
    const Bytes rows = vimg::gradient(5, 3);
    std::string rgb = dir.file("rgb.tif");
    ASSERT_TRUE(vimg::writeTiff(rgb, 5, 3, 3, rows));
    for (bool top : {false, true}) {
        Read r = read(rgb, top);
        ASSERT_TRUE(r.ok) << vtest::newestMessage(ZtGlobalErrorState);
        EXPECT_EQ(r.components, 4);
        EXPECT_EQ(r.bytes, vimg::padded(vimg::withAlpha(rows, 3, 255), 5, 3, 4, top));
    }

    // Unassociated alpha: colours are not multiplied by alpha.
    const Bytes rgba = {200, 100, 50, 128, 10, 20, 30, 0,  255, 255, 255, 255,
                        1,   2,   3,  4,   90, 80, 70, 60, 5,   6,   7,   250};  // 3 x 2
    std::string unassociated = dir.file("unassoc.TIF");
    ASSERT_TRUE(vimg::writeTiff(unassociated, 3, 2, 4, rgba, EXTRASAMPLE_UNASSALPHA));
    Read r = read(unassociated, true);
    ASSERT_TRUE(r.ok) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(r.components, 4);
    EXPECT_EQ(r.bytes, rgba);

    // The RGBA road makes even a grey TIFF a colour image with alpha.
    std::string grey = dir.file("grey.tiff");
    ASSERT_TRUE(vimg::writeTiff(grey, 3, 1, 1, Bytes{7, 77, 177}));
    r = read(grey);
    EXPECT_EQ(r.components, 4);
    EXPECT_EQ(r.bytes, (Bytes{7, 7, 7, 255, 77, 77, 77, 255, 177, 177, 177, 255}));
}

TEST_F(ZgImageTest, JpegAndGifRead) {
    // A flat grey JPEG decodes exactly; a colour JPEG keeps its size and
    // three components.
    std::string grey = dir.file("grey.jpg"), colour = dir.file("colour.JPEG"),
                gif = dir.file("a.gif");
    ASSERT_TRUE(vimg::writeWithMagick(grey, "JPEG", 8, 8, "I", Bytes(64, 128)));
    ASSERT_TRUE(vimg::writeWithMagick(colour, "JPEG", 16, 8, "RGB", vimg::gradient(16, 8)));
    ASSERT_TRUE(vimg::writeWithMagick(gif, "GIF", 2, 1, "RGB", Bytes{255, 0, 0, 0, 0, 255}));
    Read r = read(grey);
    ASSERT_TRUE(r.ok) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(r.components, 1);
    EXPECT_EQ(r.bytes, Bytes(64, 128));
    r = read(colour);
    ASSERT_TRUE(r.ok) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(r.width, 16);
    EXPECT_EQ(r.height, 8);
    EXPECT_EQ(r.components, 3);
    r = read(gif);
    ASSERT_TRUE(r.ok) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(r.bytes, (Bytes{255, 0, 0, 0, 0, 255, 0, 0}));
}

// A TGA has no signature and its header alone gives the size: a raw file
// and a run-length encoded one read, while a header that declares far more
// pixels than its data could hold is refused before they are decoded.
TEST_F(ZgImageTest, TgaReadsUnlessItsDataCannotHoldThePixelsItDeclares) {
    const std::string raw = dir.file("raw.tga"), rle = dir.file("rle.tga"),
                      cut = dir.file("cut.tga");
    ASSERT_TRUE(vimg::writeWithMagick(raw, "TGA", 3, 2, "RGB", vimg::gradient(3, 2)));
    Read r = read(raw);
    ASSERT_TRUE(r.ok) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 2);
    // Type 10 (run-length true colour), 4 x 1 pixels of 24 bits: one run
    // packet of four blue pixels, four bytes for all of them.
    std::string header(18, '\0');
    header[2] = 10;
    header[12] = 4;
    header[14] = 1;
    header[16] = 24;
    vtest::writeFile(rle, header + std::string("\x83\xff\x00\x00", 4));
    r = read(rle);
    ASSERT_TRUE(r.ok) << vtest::newestMessage(ZtGlobalErrorState);
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.components, 3);
    EXPECT_EQ(r.bytes, (Bytes{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255}));
    // Raw 1543 x 13648 pixels over a few dozen bytes; the same header
    // marked run-length encoded.
    for (const char type : {'\x02', '\x0a'}) {
        header[2] = type;
        header[12] = static_cast<char>(1543 & 0xff);
        header[13] = static_cast<char>(1543 >> 8);
        header[14] = static_cast<char>(13648 & 0xff);
        header[15] = static_cast<char>(13648 >> 8);
        vtest::writeFile(cut, header + std::string(60, '\x7f'));
        ZtGlobalErrorState.clear();
        r = read(cut);
        EXPECT_FALSE(r.ok) << int(type);
        EXPECT_EQ(globalMessages(),
                  (std::vector<std::string>{"The TGA image is damaged or cut short.",
                                            "Unable to open \"" + cut + "\"."}))
            << int(type);
    }
}

// ---------------------------------------------------------------------------
// Grey conversion and resizing

TEST_F(ZgImageTest, GreyReadsResizeOnlyTheDimensionsAsked) {
    std::string pgm = dir.file("flat.pgm");
    vimg::writePnm(pgm, 4, 2, 1, Bytes(8, 90));
    struct Case {
        int wantedWidth, wantedHeight, width, height;
    };
    for (Case c : {Case{0, 0, 4, 2}, Case{-5, -5, 4, 2}, Case{64, 0, 64, 2}, Case{0, 6, 4, 6},
                   Case{2, 1, 2, 1}}) {
        int w = 0, h = 0, n = 0;
        unsigned char* b =
            ZgReadGreyImage(pgm.c_str(), w, h, n, false, c.wantedWidth, c.wantedHeight);
        ASSERT_TRUE(b) << vtest::newestMessage(ZtGlobalErrorState);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(n, 1);
        // A flat image stays flat at any size.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(ZgImageGrey(b, w, h, n, x, y), 90);
        ZgFreeImageBuffer(b);
    }
}

TEST_F(ZgImageTest, GreyConversionOfColourImagesKeepsBlackWhiteAndAlpha) {
    const Bytes rgba = {0, 0, 0, 255, 255, 255, 255, 10};
    std::string png = dir.file("bw.png");
    ASSERT_TRUE(vimg::writeWithMagick(png, "PNG", 2, 1, "RGBA", rgba));
    int w = 0, h = 0, n = 0;
    unsigned char* b = ZgReadGreyImage(png.c_str(), w, h, n, false, 0, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Bytes(b, b + 4), (Bytes{0, 255, 255, 10}));
    ZgFreeImageBuffer(b);
}

TEST_F(ZgImageTest, AFailedResizeIsAnErrorAndNoCrash) {
    // A size beyond the image library's limits makes the resize fail.
    std::string pgm = dir.file("flat.pgm");
    vimg::writePnm(pgm, 4, 2, 1, Bytes(8, 90));
    Read r = read(pgm, false, false, true, 1 << 30, 1 << 30);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Unable to read values from image file.");
    EXPECT_TRUE(ZtGlobalErrorState.isError());

    ZtGlobalErrorState.clear();
    int w = 0, h = 0, n = 0;
    EXPECT_EQ(ZgImageToBuffer(nullptr, false, false, false, 0, 0, w, h, n), nullptr);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Unable to read values from image file.");
}

TEST_F(ZgImageTest, AnImageWiderThanTheLimitsIsReadOrRefusedButNeverCrashes) {
    // 20000 x 2: beyond Debian's ImageMagick policy of 16K pixels a side, so
    // the read is refused with a message; where the policy allows it, the
    // image is read whole.
    std::string tif = dir.file("wide.tif"), png = dir.file("wide.png");
    Bytes rows(20000 * 2 * 3, 77);
    ASSERT_TRUE(vimg::writeTiff(tif, 20000, 2, 3, rows));
    Read r = read(tif);
    if (r.ok) {
        EXPECT_EQ(r.width, 20000);
        EXPECT_FALSE(ZtGlobalErrorState.isError());
    } else {
        EXPECT_EQ(r.width, -7);
        EXPECT_TRUE(ZtGlobalErrorState.isError());
        EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState),
                  "The TIFF image is 20000 x 2 pixels, which take 625.0 KB (640000 bytes) to "
                  "read, two copies of 312.5 KB (320000 bytes), beyond what textures are read "
                  "at: at most 16000 x 16000 pixels and 128000000 pixels in all.");
    }
}

// A TIFF whose header declares that size, of one grey strip compressed,
// with only its first row stored.
void writeTiffHeaderAndFirstRow(const std::string& path, uint32_t width, uint32_t height) {
    TIFF* out = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    Bytes row(width, 0);
    ASSERT_EQ(TIFFWriteScanline(out, row.data(), 0, 0), 1);
    TIFFClose(out);
}

// An image has as many pixels as its header says: memory the system
// refused for them ended the program ("Unable to allocate memory!"). In a
// child whose address space leaves less room than the pixels of an image
// of 5000 x 5000 take (within what the image library takes), the read is
// refused with the size, and the child goes on. Only the first row is
// stored: the room is asked for first.
TEST_F(ZgImageTest, MemoryRefusedForThePixelsRefusesTheImage_ItEndedTheProgram) {
    const std::string tif = dir.file("large.tif");
    writeTiffHeaderAndFirstRow(tif, 5000, 5000);
    const vtest::ChildResult child = vtest::runInChild([&] {
        ZtGlobalErrorState.clear();
        if (!vtest::limitAddressSpace(64 * 1024))
            return 2;
        int w = 0, h = 0, c = 0;
        unsigned char* pixels = ZgReadImage(tif.c_str(), w, h, c, true);
        ZgFreeImageBuffer(pixels);
        std::printf("%s", vtest::messagesOf(ZtGlobalErrorState).c_str());
        return pixels ? 0 : 1;
    });
    ASSERT_EQ(child.signal, 0) << child.output;
    EXPECT_EQ(child.exitCode, 1) << child.output;
    EXPECT_EQ(child.output.rfind("Unable to allocate 100000000 bytes for an image of 5000 x 5000 "
                                 "pixels.\n",
                                 0),
              0u)
        << child.output;
}

// ---------------------------------------------------------------------------
// Names and failures

TEST_F(ZgImageTest, TheTiffReaderIsChosenByTheExtensionInAnyCase) {
    const Bytes rows = vimg::gradient(2, 2);
    for (const char* name : {"a.tif", "b.Tif", "c.TIFF", "d.tiff"}) {
        std::string path = dir.file(name);
        ASSERT_TRUE(vimg::writeTiff(path, 2, 2, 3, rows));
        Read r = read(path);
        EXPECT_TRUE(r.ok) << name;
        EXPECT_EQ(r.components, 4) << name;  // the TIFF road always adds alpha
    }
    // "tifx" is no TIFF name, and no other reader is chosen by it.
    std::string tifx = dir.file("e.tifx");
    ASSERT_TRUE(vimg::writeTiff(tifx, 2, 2, 3, rows));
    EXPECT_FALSE(read(tifx).ok);
    EXPECT_EQ(globalMessages(),
              (std::vector<std::string>{
                  "No image reader for \"" + tifx +
                      "\": its extension is not one of tif, tiff, png, jpg, jpeg, jpe, gif, bmp, "
                      "tga, ppm, pgm, pbm, pnm, sgi, rgb, rgba, bw.",
                  "Unable to open \"" + tifx + "\"."}));
}

TEST_F(ZgImageTest, UnreadableFilesReportAndLeaveTheOutputsAlone) {
    std::string missing = dir.file("missing.png"), fifo = dir.file("pipe.png");
    std::string notTiff = dir.file("text.tif"), notPng = dir.file("text.png"),
                empty = dir.file("empty.png");
    std::string pngAsJpeg = dir.file("png.jpg"), truncated = dir.file("cut.tif");
    ::mkfifo(fifo.c_str(), 0644);
    vtest::writeFile(notTiff, "no image at all");
    vtest::writeFile(notPng, "no image at all");
    vtest::writeFile(empty, "");
    ASSERT_TRUE(vimg::writeWithMagick(pngAsJpeg, "PNG", 2, 2, "RGB", vimg::gradient(2, 2)));
    // The directory comes last in the file: cut short, the file has none.
    ASSERT_TRUE(vimg::writeTiff(truncated, 64, 64, 3, vimg::gradient(64, 64)));
    std::string whole = vtest::readFile(truncated);
    vtest::writeFile(truncated, whole.substr(0, whole.size() / 2));
    // Compressed data that does not decode fails the pixel read.
    std::string corrupt = dir.file("corrupt.tif");
    ASSERT_TRUE(vimg::writeTiff(corrupt, 64, 64, 3, vimg::gradient(64, 64), EXTRASAMPLE_UNASSALPHA,
                                COMPRESSION_LZW));
    whole = vtest::readFile(corrupt);
    for (size_t i = 8; i < 200; ++i)
        whole[i] = static_cast<char>(0xff);
    vtest::writeFile(corrupt, whole);

    struct Case {
        std::string path;
        std::string newest;
    };
    const std::vector<Case> cases = {
        {missing, "Unable to open \"" + missing + "\"."},
        {fifo, "Unable to open \"" + fifo + "\"."},  // never waits for a writer
        {dir.path(), "Unable to open \"" + dir.path() + "\"."},
        {notTiff, "Unable to open \"" + notTiff + "\"."},
        {notPng, "Unable to open \"" + notPng + "\"."},
        {empty, "File \"" + empty + "\" is empty."},
        {pngAsJpeg, "Unable to open \"" + pngAsJpeg + "\"."},  // a coder is never guessed
        {truncated, "Unable to open \"" + truncated + "\"."},
        {corrupt, "Unable to read tif image."},
    };
    for (const Case& c : cases) {
        ZtGlobalErrorState.clear();
        Read r = read(c.path);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), c.newest) << c.path;
        EXPECT_TRUE(ZtGlobalErrorState.isError()) << c.path;
        EXPECT_EQ(r.width, -7) << c.path;
        EXPECT_EQ(r.height, -7) << c.path;
        EXPECT_EQ(r.components, -7) << c.path;
    }
}

// A TIFF whose directory libtiff complains about (tags of a type it has no
// reader for) and still decodes is read: its complaints stay as warnings,
// so that a read that gives an image never leaves an error behind.
TEST_F(ZgImageTest, ATiffLibtiffComplainsAboutButDecodesKeepsTheComplaintsAsWarnings) {
    Read r = read(vtest::dataPath("graphics/tag_of_unknown_type.tif"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(r.components, 4);
    const std::vector<std::string> messages = globalMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().rfind("TIFFFetchNormalTag: ", 0), 0u) << messages.front();
    for (ZtErrorMessage* m = ZtGlobalErrorState.message(); m; m = m->next())
        EXPECT_TRUE(m->isWarning()) << m->text().chars();
}

// A texture that does not decode says what is wrong with it in the
// program's words, the image library's reason under them without its
// source position; a header that asks for more pixels than a texture may
// have is refused as too large before anything is decoded.
TEST_F(ZgImageTest, DamagedAndOversizedImagesSayWhatIsWrong) {
    // A PNG of one IHDR chunk claiming 100000 x 100000 pixels.
    auto chunk = [](const std::string& type, const std::string& data) {
        auto be32 = [](uint32_t v) {
            return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                               static_cast<char>(v >> 8), static_cast<char>(v)};
        };
        const std::string body = type + data;
        return be32(static_cast<uint32_t>(data.size())) + body +
               be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
    };
    const std::string ihdr =
        std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x02\x00\x00\x00", 13);
    vtest::writeFile(dir.file("huge.png"),
                     "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IEND", ""));
    vtest::writeFile(dir.file("huge.gif"), std::string("GIF89a\xa0\x86\xa0\x86\x00\x00\x00", 13));
    vtest::writeFile(dir.file("cut.ppm"), "P6\n4 4\n255\nabc");
    vtest::writeFile(dir.file("huge.pgm"), "P5\n# a comment\n70000 70000\n255\n");
    struct Case {
        const char* name;
        std::vector<std::string> messages;  // the newest, "Unable to open", left out
    };
    const std::string limits =
        "beyond what textures are read at: at most 16000 x 16000 pixels "
        "and 128000000 pixels in all.";
    const Case cases[] = {
        {"huge.png",
         {"The PNG image is 100000 x 100000 pixels, which take 149.0 GB (160000000000 bytes) to "
          "read, two copies of 74.5 GB (80000000000 bytes), " +
          limits}},
        {"huge.gif",
         {"The GIF image is 34464 x 34464 pixels, which take 17.7 GB (19004276736 bytes) to "
          "read, two copies of 8.8 GB (9502138368 bytes), " +
          limits}},
        {"huge.pgm",
         {"The PGM image is 70000 x 70000 pixels, which take 73.0 GB (78400000000 bytes) to "
          "read, two copies of 36.5 GB (39200000000 bytes), " +
          limits}},
        {"cut.ppm",
         {"The image library says: unable to read image data.",
          "The PPM image is damaged or cut short."}},
    };
    for (const Case& c : cases) {
        ZtGlobalErrorState.clear();
        const std::string path = dir.file(c.name);
        Read r = read(path);
        EXPECT_FALSE(r.ok) << c.name;
        std::vector<std::string> expected = c.messages;
        expected.push_back("Unable to open \"" + path + "\".");
        EXPECT_EQ(globalMessages(), expected) << c.name;
    }
}

// A valid image beyond what the image library's memory and disk take was
// decoded until the library gave up, after seconds of writing its pixels to
// a file on disk: a 16000 x 8000 PNG said "The PNG image is could not be
// decoded." or "Unable to read values from image file." under the
// library's "cache resources exhausted `' @ error/cache.c/...", a TIFF the
// latter. The size is now held to the library's limits before anything is
// decoded, and said with what reading it takes; a read the library still
// gives up on for want of its resources (another image holding them) says
// what the image takes and that the library could not have it. In a
// child, the limits are lowered to
// 1 MB of memory and 4 MB of disk, so that images of 600 x 500 (two copies
// of 2.4 MB) stand for the large ones.
TEST_F(ZgImageTest, AnImageTooLargeForTheLibrarySaysItsSizeAndWhatItTakes_ItSaidCouldNotBeDecoded) {
    const std::string png = dir.file("large.png"), tif = dir.file("large.tif");
    const std::string smallPng = dir.file("small.png"), smallTif = dir.file("small.tif");
    ASSERT_TRUE(vimg::writeWithMagick(png, "PNG", 600, 500, "RGB", vimg::gradient(600, 500)));
    ASSERT_TRUE(vimg::writeTiff(tif, 600, 500, 3, vimg::gradient(600, 500)));
    ASSERT_TRUE(vimg::writeWithMagick(smallPng, "PNG", 300, 300, "RGB", vimg::gradient(300, 300)));
    ASSERT_TRUE(vimg::writeTiff(smallTif, 300, 300, 3, vimg::gradient(300, 300)));
    const std::string limits =
        "beyond what textures are read at: the image library holds less "
        "than 1.0 MB (1048576 bytes) in memory and less than 4.0 MB "
        "(4194304 bytes) on disk.";
    const std::string large =
        "600 x 500 pixels, which take 4.6 MB (4800000 bytes) to read, two "
        "copies of 2.3 MB (2400000 bytes), " +
        limits;
    const std::string small =
        "300 x 300 pixels, which take 1.4 MB (1440000 bytes) to read, two copies of 703.1 KB "
        "(720000 bytes): more than the image library could have.";
    const std::string gaveUp = "The image library says: cache resources exhausted.";
    struct Case {
        std::string path;
        bool holdAnother;  // an image of 3.6 MB held in the library meanwhile
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {png, false, {"The PNG image is " + large, "Unable to open \"" + png + "\"."}},
        {tif, false, {"The TIFF image is " + large}},
        {smallPng, true, {gaveUp, "The PNG image is " + small}},
        {smallTif, true, {gaveUp, "The TIFF image is " + small}},
    };
    for (const Case& c : cases) {
        const vtest::ChildResult child = vtest::runInChild([&] {
            ZtGlobalErrorState.clear();
            if (!ZgStartImageLibrary())
                return 2;
            SetMagickResourceLimit(MemoryResource, 1 << 20);
            SetMagickResourceLimit(DiskResource, 4 << 20);
            ExceptionInfo* exception = AcquireExceptionInfo();
            Image* held = nullptr;
            if (c.holdAnother) {
                const Bytes grey(600 * 750, 0);
                held = ConstituteImage(600, 750, "I", CharPixel, grey.data(), exception);
                if (!held)
                    return 3;
            }
            Read r = read(c.path);
            for (const std::string& m : globalMessages())
                std::printf("%s\n", m.c_str());
            if (held)
                DestroyImage(held);
            DestroyExceptionInfo(exception);
            return r.ok ? 0 : 1;
        });
        std::string expected;
        for (const std::string& m : c.messages)
            expected += m + "\n";
        EXPECT_EQ(child.exitCode, 1) << c.path << "\n" << child.output;
        EXPECT_EQ(child.output, expected) << c.path;
    }
}

// Under an address space too tight for its pixels, an image within the
// library's limits said the library's words alone ("pixel cache allocation
// failed `[0]' @ error/cache.c/AcquireCacheNexusPixels/5396" under
// "Unable to read values from image file."). It now says what it takes and
// that the library could not have it, the library's reason worded as its
// other reasons are, without its source position or its label of the
// image.
TEST_F(ZgImageTest, AnImageTheAddressSpaceCannotHoldSaysWhatItTakes_ItSaidTheLibrarysWordsAlone) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the limit";
    const std::string png = dir.file("wide.png");
    ASSERT_TRUE(vimg::writeWithMagick(png, "PNG", 2000, 1500, "RGB", Bytes(2000 * 1500 * 3, 9)));
    const vtest::ChildResult child = vtest::runInChild([&] {
        ZtGlobalErrorState.clear();
        if (!ZgStartImageLibrary() || !vtest::limitAddressSpace(24 * 1024))
            return 2;
        Read r = read(png);
        for (const std::string& m : globalMessages())
            std::printf("%s\n", m.c_str());
        return r.ok ? 0 : 1;
    });
    ASSERT_EQ(child.exitCode, 1) << child.output;
    const std::string said =
        "The PNG image is 2000 x 1500 pixels, which take 45.8 MB (48000000 bytes) to read, two "
        "copies of 22.9 MB (24000000 bytes): more than the image library could have.\n";
    EXPECT_NE(child.output.find(said), std::string::npos) << child.output;
    EXPECT_EQ(child.output.find('`'), std::string::npos) << child.output;
    EXPECT_EQ(child.output.find(" @ "), std::string::npos) << child.output;
}

TEST_F(ZgImageTest, NamesNeverReachTheImageLibraryAsCodersOrCommands) {
    std::string png = dir.file("sky.png");
    ASSERT_TRUE(vimg::writeWithMagick(png, "PNG", 2, 1, "RGB", vimg::gradient(2, 1)));
    std::string marker = dir.file("ran");
    const std::string refused = "\" is refused: it starts with '|', '@' or a prefix ending in ':'.";
    for (std::string name : {"|touch " + marker, "@" + png, "ephemeral:" + png, "png:" + png,
                             std::string("pgm:sky.png")}) {
        ZtGlobalErrorState.clear();
        EXPECT_FALSE(read(name).ok) << name;
        EXPECT_EQ(globalMessages(), (std::vector<std::string>{"The file name \"" + name + refused,
                                                              "Unable to open \"" + name + "\"."}));
    }
    EXPECT_FALSE(vtest::fileExists(marker));
    EXPECT_TRUE(vtest::fileExists(png));  // "ephemeral:" would have removed it

    // A script in a file named like an image is not run as one: the coder
    // comes from the extension, never from the contents.
    std::string script = dir.file("draw.png");
    vtest::writeFile(script,
                     "push graphic-context\nviewbox 0 0 8 8\nfill red\nrectangle 0 0 4 4\n"
                     "pop graphic-context\n");
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(read(script).ok);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Unable to open \"" + script + "\".");

    // The library would read a name ending in "[...]" as another file with a
    // frame or size selection; such a name has no image extension.
    std::string plain = dir.file("x.ppm"), bracketed = dir.file("x.ppm[1x1]");
    vimg::writePnm(plain, 3, 1, 3, vimg::gradient(3, 1));
    vimg::writePnm(bracketed, 2, 1, 3, vimg::gradient(2, 1));
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(read(bracketed).ok);
    EXPECT_EQ(vtest::newestMessage(ZtGlobalErrorState), "Unable to open \"" + bracketed + "\".");
}

// ---------------------------------------------------------------------------
// Pixel access

TEST_F(ZgImageTest, AccessorsAddressPaddedRowsAtEveryWidth) {
    for (int components = 1; components <= 4; ++components) {
        for (int width = 1; width <= 5; ++width) {
            const int height = 3;
            std::vector<unsigned char> buffer(ZgImageBufferBytes(width, height, components) + 4,
                                              0xEE);
            size_t stride = ZgImageRowBytes(width, components);
            EXPECT_EQ(stride % 4, 0u);
            EXPECT_GE(stride, static_cast<size_t>(width * components));
            EXPECT_LT(stride, static_cast<size_t>(width * components + 4));
            // Pixel (x, y) gets grey or red 16 * y + x and alpha 100 + 16 * y + x.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    unsigned char* p = buffer.data() + y * stride + x * components;
                    p[0] = static_cast<unsigned char>(16 * y + x);
                    if (components == 2 || components == 4)
                        p[components - 1] = static_cast<unsigned char>(100 + 16 * y + x);
                    if (components == 4)
                        p[1] = p[2] = 0;
                }
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    bool grey = components <= 2, alpha = components == 2 || components == 4;
                    EXPECT_EQ(ZgImageGrey(buffer.data(), width, height, components, x, y),
                              grey ? 16 * y + x : 0);
                    EXPECT_EQ(ZgImageAlpha(buffer.data(), width, height, components, x, y),
                              alpha ? 100 + 16 * y + x : 255);
                    EXPECT_EQ(ZgImageWord(buffer.data(), width, height, components, x, y),
                              components == 4
                                  ? uint32_t(16 * y + x) | (uint32_t(100 + 16 * y + x) << 24)
                                  : 0u);
                }
            // Setting an alpha touches only that byte; nothing without alpha.
            std::vector<unsigned char> before = buffer;
            ZgSetImageAlpha(buffer.data(), width, height, components, width - 1, height - 1, 7);
            int changed = 0;
            for (size_t i = 0; i < buffer.size(); ++i)
                changed += buffer[i] != before[i];
            EXPECT_EQ(changed, components == 2 || components == 4 ? 1 : 0);
        }
    }
}

TEST_F(ZgImageTest, TransparencyIsAnyAlphaBelow255) {
    Bytes rgba(ZgImageBufferBytes(3, 2, 4), 255);
    EXPECT_FALSE(ZgImageHasTransparency(rgba.data(), 3, 2, 4));
    ZgSetImageAlpha(rgba.data(), 3, 2, 4, 2, 1, 254);
    EXPECT_TRUE(ZgImageHasTransparency(rgba.data(), 3, 2, 4));

    // Two components, 3 wide: the padding bytes after the last pixel are 0
    // and are no alpha.
    Bytes greyAlpha = {1, 255, 2, 255, 3, 255, 0, 0};
    EXPECT_FALSE(ZgImageHasTransparency(greyAlpha.data(), 3, 1, 2));
    greyAlpha[3] = 0;
    EXPECT_TRUE(ZgImageHasTransparency(greyAlpha.data(), 3, 1, 2));

    Bytes rgb(ZgImageBufferBytes(3, 2, 3), 0);
    EXPECT_FALSE(ZgImageHasTransparency(rgb.data(), 3, 2, 3));
    EXPECT_FALSE(ZgImageHasTransparency(nullptr, 3, 2, 4));
}

TEST_F(ZgImageTest, FloatChannelsScaleQuantaToOne) {
    ASSERT_TRUE(ZgStartImageLibrary());
    const Bytes rgba = {255, 0, 51, 255, 0, 102, 255, 0};
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = ConstituteImage(2, 1, "RGBA", CharPixel, rgba.data(), exception);
    ASSERT_TRUE(image);
    float red[2], green[2], blue[2], alpha[2];
    ASSERT_TRUE(ZgImageToFloatChannels(image, red, green, blue, alpha));
    EXPECT_FLOAT_EQ(red[0], 1.0f);
    EXPECT_FLOAT_EQ(blue[0], 0.2f);
    EXPECT_FLOAT_EQ(alpha[0], 1.0f);
    EXPECT_FLOAT_EQ(green[1], 0.4f);
    EXPECT_FLOAT_EQ(alpha[1], 0.0f);
    float only[2];
    EXPECT_TRUE(ZgImageToFloatChannels(image, only, nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(only[1], 0.0f);
    DestroyImage(image);
    DestroyExceptionInfo(exception);
}
