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
// Whether an image of that size may be read as a texture: within the image
// library's resource limits (width, height, area). False, with "The
// image is <w> x <h> pixels, beyond what textures are read at." on the
// global error state, when it is larger. kind names the format in the
// message ("PNG" gives "The PNG image is ...").
bool ZgCheckImageSize(const char* kind, uint64_t width, uint64_t height);

// The first frame of data decoded by the coder's own decoder; the caller
// destroys it. The data must pass ZgImageDataIsCoder first, and a size its
// header declares ZgCheckImageSize; a TGA whose data is too short for the
// pixels its header declares is refused before it is decoded. Null when
// the data does not decode or the library did not start: MagickCore's
// reason (when it gave one) goes to the global error state, then what is
// wrong with the image in the program's words ("The PNG image is damaged
// or cut short.").
_Image* ZgDecodeImageData(const char* coder, const unsigned char* data, size_t size);
