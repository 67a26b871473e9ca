// Texture images read from files into plain blocks of 8-bit pixel components
// that OpenGL takes as texture data, and the per-pixel accessors that the
// textures and the textured elements use on such blocks. Files named
// "*.tif" or "*.tiff" (any case) are read with libtiff, the others with
// ImageMagick (MagickCore 6, Q16) through the decoder of the coder the
// extension names, once the file's first bytes are found to be that
// format's (graphics/ZgImageLibrary.h); both roads end in the same
// conversion. Failures go to the global error
// state with a null result; this is not a general image library.
//
// Pixel buffer layout (every read returns one, owned by the caller and freed
// with ZgFreeImageBuffer; width, height and components travel beside it):
//
//   components   1 grey | 2 grey, alpha | 3 red, green, blue | 4 red, green, blue, alpha
//   row          width * components bytes, left to right, then zero bytes up
//                to the next multiple of 4 (what OpenGL reads with an unpack
//                alignment of 4): ZgImageRowBytes
//   rows         one after the other; the bottom row first unless the caller
//                asked for the top row first
//   alpha        255 opaque, anything else transparent
//
// Image files read (by extension, any case; no other name is handed over):
//   tif tiff                     libtiff, RGBA; unassociated alpha kept as stored
//   png                          PNG
//   jpg jpeg jpe                 JPEG
//   gif                          GIF (the first frame)
//   bmp                          BMP
//   tga                          TGA
//   ppm pgm pbm pnm              PNM
//   sgi rgb rgba bw              SGI
#pragma once

#include <cstddef>
#include <cstdint>

struct _Image;  // MagickCore's Image

// Bytes in one row of a buffer: 4 * ceil(components * width / 4).
size_t ZgImageRowBytes(int width, int components);
// Bytes in a whole buffer.
size_t ZgImageBufferBytes(int width, int height, int components);
// A new buffer of that size, uninitialised; null when the memory cannot be
// had, after "Unable to allocate <n> bytes for an image of <w> x <h>
// pixels." on the global error state (the size comes from a file).
unsigned char* ZgAllocImageBuffer(int width, int height, int components);
// Frees a buffer; null is ignored.
void ZgFreeImageBuffer(unsigned char* buffer);

// --- Reading

// The general read behind the three below. The path must pass
// ZtCheckImageFile (base/ZtFiles.h). forceAlpha: the result has 2 or 4
// components. toGrey: converted to grey (1 component, 2 with alpha). A wanted
// size above 0 resizes that dimension (0 or less keeps the image's own).
// openFile, when 0 or more, is a descriptor that ZtOpenRegularFile gave for
// path: that file is read (from its start; the descriptor stays the
// caller's) instead of whatever the name leads to by now, and only the
// name's prefixes are checked. On failure the outputs are untouched, except
// after a failed pixel fetch, which has already set them.
unsigned char* ZgReadImageFile(const char* path, int& width, int& height, int& components,
                               bool topRowFirst, bool forceAlpha, bool toGrey, int wantedWidth,
                               int wantedHeight, int openFile = -1);
// Whether the newest message is a reader's report that the file gave no
// text to decode (a read the system refused, an empty file): the report
// names the file, and a caller adds no context of its own to it.
bool ZgImageFileGaveNoText(const char* path);
// As the file is: no alpha added, no grey, no resize.
unsigned char* ZgReadImage(const char* path, int& width, int& height, int& components,
                           bool topRowFirst, int openFile = -1);
// With an alpha channel always (2 or 4 components).
unsigned char* ZgReadImageWithAlpha(const char* path, int& width, int& height, int& components,
                                    bool topRowFirst, int openFile = -1);
// Grey and resized to the wanted size: 1 component, 2 when the file has alpha.
unsigned char* ZgReadGreyImage(const char* path, int& width, int& height, int& components,
                               bool topRowFirst, int wantedWidth, int wantedHeight,
                               int openFile = -1);

// The conversion step on an ImageMagick image: an sRGB image is relabelled
// linear RGB (pixels unchanged), then made grey and resized as asked, then
// packed. Each component is the high byte of its 16-bit quantum. Consumes
// (destroys) the image in every case; a null image is a failure. A step
// the library's resources do not suffice for says that the image is too
// large, with its size (ZgSayImageTooLarge, graphics/ZgImageLibrary.h).
unsigned char* ZgImageToBuffer(_Image* image, bool topRowFirst, bool toGrey, bool forceAlpha,
                               int wantedWidth, int wantedHeight, int& width, int& height,
                               int& components);
// Fills width * height floats per channel (rows from the top; green, blue and
// alpha may be null) with the image's components scaled to 0..1, alpha as 1
// minus the opacity. False when the pixels cannot be read. The image is kept.
bool ZgImageToFloatChannels(_Image* image, float* red, float* green, float* blue, float* alpha);

// --- Pixel access (x from the left, y counting rows as stored; both must lie
// inside the image, anything else is a programming error that stops the
// process)

// Grey of a 1- or 2-component buffer; 0 for 3 and 4 components.
int ZgImageGrey(const unsigned char* buffer, int width, int height, int components, int x, int y);
// Alpha of a 2- or 4-component buffer; 255 for 1 and 3 components.
int ZgImageAlpha(const unsigned char* buffer, int width, int height, int components, int x, int y);
// Stores the alpha of a 2- or 4-component buffer; no effect otherwise.
void ZgSetImageAlpha(unsigned char* buffer, int width, int height, int components, int x, int y,
                     int alpha);
// Some alpha of a 2- or 4-component buffer is not 255; always false for 1 and
// 3 components and for a null buffer.
bool ZgImageHasTransparency(const unsigned char* buffer, int width, int height, int components);
// The 32-bit word of a pixel of a 4-component buffer (red in the lowest byte);
// 0 for other component counts.
uint32_t ZgImageWord(const unsigned char* buffer, int width, int height, int components, int x,
                     int y);
