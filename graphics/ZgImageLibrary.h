// MagickCore as the texture reader uses it: started once under the
// project's own security policy (graphics/magick/policy.xml), and decoding
// only the few formats textures come in, each with the coder our code
// chose, after the file's first bytes were found to be that format's.
// No file name and no file contents can pick a coder, run a delegate or
// start a process. Not a general image library: TIFF goes through libtiff
// (graphics/ZgImage.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

struct _Image;  // MagickCore's Image

// Starts MagickCore once per process with the project's policy loaded
// before anything uses one, then checks that the policy is in force (no
// delegate, no coder but the allowed ones). True when images may be
// decoded; false, with the reason on the global error state, when the
// policy file is missing or another configuration overrides it: no image
// is decoded then. Everything in the program that calls MagickCore starts
// it here first.
bool ZgStartImageLibrary();

// The coder for a file name's extension (any case): "PNG", "JPEG", "GIF",
// "BMP", "TGA", "PPM", "PGM", "PBM", "PNM" or "SGI"; null for any other
// name (TIFF included, which is not read through MagickCore).
const char* ZgImageCoderFor(const char* path);
// The extensions ZgImageCoderFor knows, as "png, jpg, ..." for messages.
const char* ZgImageCoderExtensions();

// Whether data begins as a file of that coder does (its signature; for
// TGA, which has none, a header whose map and image types are ones the
// format defines).
bool ZgImageDataIsCoder(const char* coder, const unsigned char* data, size_t size);

// The width and height the header of a file of that coder declares, read
// without decoding anything; false when the data is too short to tell or
// the coder keeps them elsewhere.
bool ZgImageDataSize(const char* coder, const unsigned char* data, size_t size, uint64_t* width,
                     uint64_t* height);
// The bytes the image library holds while it reads an image of that size
// as a texture: its pixels at 8 bytes each (four 16-bit components), twice
// (the decoded image, and the copy the conversion to texture pixels makes);
// the largest number for a size whose bytes would pass it.
uint64_t ZgImageLibraryBytes(uint64_t width, uint64_t height);
// Whether an image of that size may be read as a texture: within the image
// library's resource limits (width, height, area), and its two copies
// within the memory and the disk the library may give them (each copy goes
// to memory while the memory limit has room for it, else to disk, each
// limit taken strictly, as the library does). False, with what
// ZgSayImageTooLarge says, when it is larger.
bool ZgCheckImageSize(const char* kind, uint64_t width, uint64_t height);
// Says on the global error state that an image of that size is too large
// to be read as a texture, with the bytes reading it takes and the limit it
// passes: "The PNG image is 16000 x 8000 pixels, which take 1.9 GB
// (2048000000 bytes) to read, two copies of 976.6 MB (1024000000 bytes),
// beyond what textures are read at: the image library holds less than
// 256.0 MB (268435456 bytes) in memory and less than 1.0 GB (1073741824
// bytes) on disk." (or "...: at most 16000 x 16000 pixels and 128000000
// pixels in all." for a size the library refuses whatever the memory; for
// a size within the limits, whose memory could not be had all the same,
// "..., two copies of 128.0 MB (134217728 bytes): more than the image
// library could have."). kind names the format; null or "" gives "The
// image is ...".
void ZgSayImageTooLarge(const char* kind, uint64_t width, uint64_t height);

// The first frame of data decoded by the coder's own decoder; the caller
// destroys it. The data must pass ZgImageDataIsCoder first, and a size its
// header declares ZgCheckImageSize; a TGA whose data is too short for the
// pixels its header declares is refused before it is decoded. Null when
// the data does not decode or the library did not start: MagickCore's
// reason (when it gave one) goes to the global error state, then what is
// wrong with the image in the program's words ("The PNG image is damaged
// or cut short."; for a decoder that ran out of the library's resources,
// what ZgSayImageTooLarge says when the header gave the size).
_Image* ZgDecodeImageData(const char* coder, const unsigned char* data, size_t size);
