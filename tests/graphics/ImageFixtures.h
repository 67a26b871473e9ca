// Image files made by the tests themselves: PPM and PGM written byte by byte,
// TIFF through libtiff (with or without an alpha sample of a chosen kind),
// and PNG, JPEG and GIF through MagickCore. The pixels are given top row
// first, components interleaved.
#pragma once

#include "graphics/ZgImageLibrary.h"
#include "tests/support/TestSupport.h"

#include <magick/MagickCore.h>
#include <tiffio.h>

#include <sys/time.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vimg {

using Bytes = std::vector<unsigned char>;

// "P6" (3 components) or "P5" (1 component) with maximum 255.
inline void writePnm(const std::string& path, int w, int h, int components, const Bytes& pixels) {
    std::string text = (components == 1 ? "P5\n" : "P6\n") + std::to_string(w) + " " +
                       std::to_string(h) + "\n255\n";
    text.append(pixels.begin(), pixels.end());
    vtest::writeFile(path, text);
}

// An 8-bit TIFF of 1 (grey), 2 (grey + extra), 3 (RGB) or 4 (RGB + extra)
// samples in one strip; extraKind is EXTRASAMPLE_UNASSALPHA or
// EXTRASAMPLE_ASSOCALPHA.
inline bool writeTiff(const std::string& path, int w, int h, int samples, const Bytes& pixels,
                      uint16_t extraKind = EXTRASAMPLE_UNASSALPHA,
                      uint16_t compression = COMPRESSION_NONE) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(samples));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(8));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (samples == 2 || samples == 4) {
        uint16_t kinds[1] = {extraKind};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), kinds);
    }
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        Bytes row(pixels.begin() + static_cast<long>(y) * w * samples,
                  pixels.begin() + static_cast<long>(y + 1) * w * samples);
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

// Through MagickCore: coder "PNG", "JPEG", "GIF", ...; map "I" (grey),
// "RGB" or "RGBA". JPEG is written at quality 100.
inline bool writeWithMagick(const std::string& path, const char* coder, int w, int h,
                            const char* map, const Bytes& pixels) {
    if (!ZgStartImageLibrary())
        return false;
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = ConstituteImage(static_cast<size_t>(w), static_cast<size_t>(h), map, CharPixel,
                                   pixels.data(), exception);
    bool ok = false;
    if (image) {
        if (std::strcmp(map, "I") == 0)
            SetImageColorspace(image, GRAYColorspace);
        ImageInfo* info = AcquireImageInfo();
        info->quality = 100;
        std::string name = std::string(coder) + ":" + path;
        std::strncpy(image->filename, name.c_str(), MaxTextExtent - 1);
        ok = WriteImage(info, image) == MagickTrue;
        DestroyImageInfo(info);
        DestroyImage(image);
    }
    DestroyExceptionInfo(exception);
    return ok;
}

// Sets the file's modification time (and access time) to seconds.
inline bool setFileTime(const std::string& path, long seconds) {
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimes(path.c_str(), times) == 0;
}

// A w x h image of 3 components whose pixel (x, y) (from the top) is
// (10 * x + y, 100 + x, 200 - y): each pixel tells where it came from.
inline Bytes gradient(int w, int h) {
    Bytes out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            out.push_back(static_cast<unsigned char>(10 * x + y));
            out.push_back(static_cast<unsigned char>(100 + x));
            out.push_back(static_cast<unsigned char>(200 - y));
        }
    return out;
}

// The pixel buffer of ZgImage.h for top-first rows of components: each row
// padded with zeros to a multiple of 4 bytes, bottom row first unless
// topRowFirst.
inline Bytes padded(const Bytes& rows, int w, int h, int components, bool topRowFirst) {
    size_t rowBytes = static_cast<size_t>(w) * components;
    size_t stride = (rowBytes + 3) / 4 * 4;
    Bytes out(stride * h, 0);
    for (int y = 0; y < h; ++y) {
        int from = topRowFirst ? y : h - 1 - y;
        std::memcpy(out.data() + stride * y, rows.data() + rowBytes * from, rowBytes);
    }
    return out;
}

// rows with a component of value added after each pixel's components.
inline Bytes withAlpha(const Bytes& rows, int components, unsigned char value) {
    Bytes out;
    for (size_t i = 0; i < rows.size(); i += components) {
        out.insert(out.end(), rows.begin() + static_cast<long>(i),
                   rows.begin() + static_cast<long>(i) + components);
        out.push_back(value);
    }
    return out;
}

}  // namespace vimg
