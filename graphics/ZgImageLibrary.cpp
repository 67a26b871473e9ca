#include "graphics/ZgImageLibrary.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "graphics/ZgImageLibraryPrivate.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef VARKO_MAGICK_CONFIG_DIR
#error "VARKO_MAGICK_CONFIG_DIR names the folder holding the project's policy.xml"
#endif
#if !defined(VARKO_MAGICKCORE_SONAME) || !defined(VARKO_TIFF_SONAME)
#error "VARKO_MAGICKCORE_SONAME and VARKO_TIFF_SONAME name the libraries the readers open"
#endif

namespace {

// --- Opening the libraries

// A library opened once, on first use, with its functions.
template <class Calls>
struct OpenedLibrary {
    bool tried = false;
    bool ok = false;
    std::string whyNot;
    Calls calls{};
};

// The library's symbol of that name into f; false, naming the first that
// is missing, when there is none.
template <class F>
bool lookUp(void* library, const char* name, F& f, std::string& missing) {
    void* symbol = dlsym(library, name);
    if (!symbol && missing.empty())
        missing = name;
    f = reinterpret_cast<F>(symbol);
    return symbol != nullptr;
}

// Opens the library by its soname. Its own lookups still find the
// program's definitions first (the library is not opened with deep
// binding), so that the process spy of the tests sees every call.
template <class Calls>
const Calls* openOnce(OpenedLibrary<Calls>& lib, const char* soname, const char* what,
                      void (*lookUpAll)(void*, Calls&, std::string&), std::string& whyNot) {
    if (!lib.tried) {
        lib.tried = true;
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        std::string missing;
        if (handle)
            lookUpAll(handle, lib.calls, missing);
        if (!handle) {
            const char* error = dlerror();
            lib.whyNot = std::string("The image library ") + what + " (" + soname +
                         ") cannot be loaded: " + (error ? error : "unknown reason") + ".";
        } else if (!missing.empty()) {
            lib.whyNot = std::string("The image library ") + what + " (" + soname +
                         ") has no function " + missing + ".";
        } else {
            lib.ok = true;
        }
    }
    whyNot = lib.whyNot;
    return lib.ok ? &lib.calls : nullptr;
}

OpenedLibrary<ZgMagickCalls> magickLibrary;
OpenedLibrary<ZgTiffCalls> tiffLibrary;

void lookUpMagick(void* h, ZgMagickCalls& c, std::string& m) {
    lookUp(h, "MagickCoreGenesis", c.MagickCoreGenesis, m);
    lookUp(h, "MagickCoreTerminus", c.MagickCoreTerminus, m);
    lookUp(h, "SetMagickResourceLimit", c.SetMagickResourceLimit, m);
    lookUp(h, "GetMagickResourceLimit", c.GetMagickResourceLimit, m);
    lookUp(h, "IsRightsAuthorized", c.IsRightsAuthorized, m);
    lookUp(h, "AcquireExceptionInfo", c.AcquireExceptionInfo, m);
    lookUp(h, "DestroyExceptionInfo", c.DestroyExceptionInfo, m);
    lookUp(h, "GetMagickInfo", c.GetMagickInfo, m);
    lookUp(h, "GetImageDecoder", c.GetImageDecoder, m);
    lookUp(h, "AcquireImageInfo", c.AcquireImageInfo, m);
    lookUp(h, "DestroyImageInfo", c.DestroyImageInfo, m);
    lookUp(h, "CopyMagickString", c.CopyMagickString, m);
    lookUp(h, "SetImageInfoBlob", c.SetImageInfoBlob, m);
    lookUp(h, "SplitImageList", c.SplitImageList, m);
    lookUp(h, "DestroyImageList", c.DestroyImageList, m);
    lookUp(h, "DestroyImage", c.DestroyImage, m);
    lookUp(h, "ConstituteImage", c.ConstituteImage, m);
    lookUp(h, "SetImageColorspace", c.SetImageColorspace, m);
    lookUp(h, "TransformImageColorspace", c.TransformImageColorspace, m);
    lookUp(h, "AdaptiveResizeImage", c.AdaptiveResizeImage, m);
    lookUp(h, "IsGrayImage", c.IsGrayImage, m);
    lookUp(h, "GetVirtualPixels", c.GetVirtualPixels, m);
}

void lookUpTiff(void* h, ZgTiffCalls& c, std::string& m) {
    lookUp(h, "TIFFClientOpen", c.TIFFClientOpen, m);
    lookUp(h, "TIFFClose", c.TIFFClose, m);
    lookUp(h, "TIFFGetField", c.TIFFGetField, m);
    lookUp(h, "TIFFSetField", c.TIFFSetField, m);
    lookUp(h, "TIFFReadRGBAImageOriented", c.TIFFReadRGBAImageOriented, m);
    lookUp(h, "TIFFSetErrorHandler", c.TIFFSetErrorHandler, m);
}

// --- Coders

struct CoderEntry {
    const char* extension;
    const char* coder;
};
const CoderEntry Coders[] = {
    {"png", "PNG"}, {"jpg", "JPEG"}, {"jpeg", "JPEG"}, {"jpe", "JPEG"}, {"gif", "GIF"},
    {"bmp", "BMP"}, {"tga", "TGA"},  {"ppm", "PPM"},   {"pgm", "PGM"},  {"pbm", "PBM"},
    {"pnm", "PNM"}, {"sgi", "SGI"},  {"rgb", "SGI"},   {"rgba", "SGI"}, {"bw", "SGI"},
};

bool begins(const unsigned char* data, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// --- Starting under the policy

enum class LibraryState { NotStarted, Ready, Refused };
LibraryState libraryState = LibraryState::NotStarted;
std::string refusal;

// What the policy must refuse, checked after it was loaded: a
// configuration found later on MagickCore's path (the user's own
// ~/.config/ImageMagick, say) could allow it again.
const char* const RefusedCoders[] = {"SVG",  "MSVG", "MVG",   "MSL",     "TXT",       "TEXT",
                                     "PS",   "EPS",  "PDF",   "XPS",     "EPHEMERAL", "URL",
                                     "HTTP", "FTP",  "LABEL", "CAPTION", "INLINE",    "TIFF"};

bool policyInForce(const ZgMagickCalls& mc, std::string& reason) {
    for (const char* coder : RefusedCoders)
        if (mc.IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, coder)) {
            reason = std::string("it lets the coder ") + coder + " read";
            return false;
        }
    for (const char* delegate : {"svg:decode", "ps:alpha", "*"})
        for (PolicyRights rights : {ExecutePolicyRights, ReadPolicyRights})
            if (mc.IsRightsAuthorized(DelegatePolicyDomain, rights, delegate)) {
                reason = std::string("it lets the delegate ") + delegate + " run";
                return false;
            }
    for (const char* path : {"@list", "|command"})
        if (mc.IsRightsAuthorized(PathPolicyDomain, ReadPolicyRights, path)) {
            reason = std::string("it lets a path such as \"") + path + "\" be read";
            return false;
        }
    for (const CoderEntry& entry : Coders)
        if (!mc.IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, entry.coder)) {
            reason = std::string("it refuses the coder ") + entry.coder;
            return false;
        }
    return true;
}

// MagickCore finds its policy files on MAGICK_CONFIGURE_PATH when it first
// consults them, and keeps what it read for the life of the process. The
// variable points at our folder only while that happens, so that programs
// this one starts later see the environment it was given.
bool startUnderPolicy(std::string& reason) {
    const char* const folder = VARKO_MAGICK_CONFIG_DIR;
    std::string policyFile = std::string(folder) + "/policy.xml";
    struct stat st;
    if (::stat(policyFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "The image library's policy file \"" + policyFile + "\" is missing.";
        return false;
    }
    const ZgMagickCalls* mc = ZgMagick(reason);
    if (!mc) {
        reason += " No image is read.";
        return false;
    }
    const char* previous = std::getenv("MAGICK_CONFIGURE_PATH");
    std::string saved = previous ? previous : "";
    ::setenv("MAGICK_CONFIGURE_PATH", folder, 1);
    mc->MagickCoreGenesis(nullptr, MagickFalse);
    mc->SetMagickResourceLimit(ThreadResource, 1);
    std::atexit(mc->MagickCoreTerminus);
    std::string why;
    bool inForce = policyInForce(*mc, why);  // loads the policy files
    if (previous)
        ::setenv("MAGICK_CONFIGURE_PATH", saved.c_str(), 1);
    else
        ::unsetenv("MAGICK_CONFIGURE_PATH");
    if (!inForce) {
        reason = "The image library's policy from \"" + policyFile + "\" is not in force: " + why +
                 "; no image is read.";
        return false;
    }
    return true;
}

// Adds what the image library said about a failed decoding, its source
// position (" @ error/png.c/...") and an empty file name left out, as the
// detail under the program's own words; then those words, by the kind of
// failure: for want of the library's resources, the size (width and height
// above 0, from the header) and what it takes.
void addDecodeFailure(const char* coder, const ExceptionInfo* exception, uint64_t width,
                      uint64_t height) {
    const ExceptionType kind = exception ? exception->severity : UndefinedException;
    ZgAddLibraryReason(exception);
    if (ZgIsResourceFailure(exception) && width > 0 && height > 0) {
        ZgSayImageTooLarge(coder, width, height);
        return;
    }
    const char* what = "could not be decoded";
    if (ZgIsResourceFailure(exception))
        what = "is too large to be read as a texture";
    else if (kind == CorruptImageError || kind == CorruptImageWarning)
        what = "is damaged or cut short";
    else if (kind == CoderError || kind == MissingDelegateError || kind == ImageError)
        what = "is in a form the texture reader does not take";
    ZtError("The %s image %s.", coder, what);
}

// The library's limit of a resource.
uint64_t limitOf(ResourceType type) {
    std::string unused;
    return static_cast<uint64_t>(ZgMagick(unused)->GetMagickResourceLimit(type));
}

// a * b, or UINT64_MAX when that does not fit.
uint64_t timesOrMax(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// Whether the library's side and area limits let an image of that size be.
bool withinSideAndArea(uint64_t width, uint64_t height) {
    return width <= limitOf(WidthResource) && height <= limitOf(HeightResource) &&
           timesOrMax(width, height) <= limitOf(AreaResource);
}

// Whether two copies of bytes each have room: in memory while its limit
// takes them (the library counts what it holds, and takes a request while
// the total stays below the limit), else on disk the same way.
bool copiesHaveRoom(uint64_t bytes, uint64_t memory, uint64_t disk) {
    uint64_t inMemory = 0, onDisk = 0;
    for (int copy = 0; copy < 2; ++copy) {
        if (bytes < memory - inMemory)
            inMemory += bytes;
        else if (bytes < disk - onDisk)
            onDisk += bytes;
        else
            return false;
    }
    return true;
}

std::string byteSize(uint64_t bytes) {
    char text[64];
    ZtFormatByteSize(bytes, text, sizeof text);
    return text;
}

uint32_t bigEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

uint32_t littleEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The width and height of a JPEG: those of its first start-of-frame
// marker, found by walking the markers before it.
bool jpegSize(const unsigned char* data, size_t size, uint64_t* width, uint64_t* height) {
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xff)
            return false;
        const unsigned char marker = data[at + 1];
        if (marker == 0xff) {
            ++at;  // fill bytes
            continue;
        }
        const size_t length = bigEndian(data + at + 2, 2);
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (at + 9 > size)
                return false;
            *height = bigEndian(data + at + 5, 2);
            *width = bigEndian(data + at + 7, 2);
            return true;
        }
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

// The width and height of a PNM header: the magic, then two numbers, with
// comments ('#' to the end of the line) and white space around them.
bool pnmSize(const unsigned char* data, size_t size, uint64_t* width, uint64_t* height) {
    size_t at = 2;
    uint64_t values[2] = {0, 0};
    for (uint64_t& v : values) {
        for (;;) {
            while (at < size && std::strchr(" \t\r\n\v\f", data[at]) && data[at])
                ++at;
            if (at < size && data[at] == '#') {
                while (at < size && data[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        if (at >= size || data[at] < '0' || data[at] > '9')
            return false;
        for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at)
            if ((v = v * 10 + (data[at] - '0')) > UINT32_MAX)
                return false;
    }
    *width = values[0];
    *height = values[1];
    return true;
}

}  // namespace

const ZgMagickCalls* ZgMagick(std::string& whyNot) {
    return openOnce(magickLibrary, VARKO_MAGICKCORE_SONAME, "MagickCore", lookUpMagick, whyNot);
}

const ZgTiffCalls* ZgTiff(std::string& whyNot) {
    return openOnce(tiffLibrary, VARKO_TIFF_SONAME, "libtiff", lookUpTiff, whyNot);
}

bool ZgStartImageLibrary() {
    if (libraryState == LibraryState::NotStarted)
        libraryState = startUnderPolicy(refusal) ? LibraryState::Ready : LibraryState::Refused;
    if (libraryState == LibraryState::Refused) {
        ZtAddError(refusal.c_str());
        return false;
    }
    return true;
}

const char* ZgImageCoderFor(const char* path) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot || std::strchr(dot, '/'))
        return nullptr;
    for (const CoderEntry& entry : Coders)
        if (::strcasecmp(dot + 1, entry.extension) == 0)
            return entry.coder;
    return nullptr;
}

const char* ZgImageCoderExtensions() {
    static const std::string list = [] {
        std::string text;
        for (const CoderEntry& entry : Coders)
            text += (text.empty() ? "" : ", ") + std::string(entry.extension);
        return text;
    }();
    return list.c_str();
}

bool ZgImageDataIsCoder(const char* coder, const unsigned char* data, size_t size) {
    std::string name(coder ? coder : "");
    if (name == "PNG")
        return begins(data, size, "\x89PNG\r\n\x1a\n", 8);
    if (name == "JPEG")
        return begins(data, size, "\xff\xd8\xff", 3);
    if (name == "GIF")
        return begins(data, size, "GIF87a", 6) || begins(data, size, "GIF89a", 6);
    if (name == "BMP")
        return begins(data, size, "BM", 2);
    if (name == "PPM" || name == "PGM" || name == "PBM" || name == "PNM")
        return size >= 2 && data[0] == 'P' && std::strchr("1234567Ff", data[1]) && data[1];
    if (name == "SGI")
        return begins(data, size, "\x01\xda", 2);
    if (name == "TGA") {
        // An 18-byte header: no colour map or one, and an image type of
        // colour-mapped, true-colour or grey, raw or run-length encoded.
        static const unsigned char types[] = {1, 2, 3, 9, 10, 11};
        return size >= 18 && data[1] <= 1 && std::memchr(types, data[2], sizeof types);
    }
    return false;
}

bool ZgImageDataSize(const char* coder, const unsigned char* data, size_t size, uint64_t* width,
                     uint64_t* height) {
    const std::string name(coder ? coder : "");
    auto take = [&](size_t need, uint64_t w, uint64_t h) {
        if (size < need)
            return false;
        *width = w;
        *height = h;
        return true;
    };
    if (name == "PNG")  // IHDR, the first chunk
        return size >= 24 && take(24, bigEndian(data + 16, 4), bigEndian(data + 20, 4));
    if (name == "GIF")  // the logical screen
        return size >= 10 && take(10, littleEndian(data + 6, 2), littleEndian(data + 8, 2));
    if (name == "BMP") {  // BITMAPINFOHEADER; a negative height is stored top row first
        if (size < 26)
            return false;
        const auto w = static_cast<int32_t>(littleEndian(data + 18, 4));
        const auto h = static_cast<int32_t>(littleEndian(data + 22, 4));
        return take(26, static_cast<uint64_t>(w < 0 ? -int64_t(w) : w),
                    static_cast<uint64_t>(h < 0 ? -int64_t(h) : h));
    }
    if (name == "TGA")
        return size >= 16 && take(16, littleEndian(data + 12, 2), littleEndian(data + 14, 2));
    if (name == "SGI")
        return size >= 10 && take(10, bigEndian(data + 6, 2), bigEndian(data + 8, 2));
    if (name == "JPEG")
        return jpegSize(data, size, width, height);
    if (name == "PPM" || name == "PGM" || name == "PBM" || name == "PNM")
        return size >= 2 && data[1] != '7' && pnmSize(data, size, width, height);
    return false;
}

namespace {

// Whether the data after a TGA header can hold the pixels it declares, by
// the least any pixel takes: raw, a pixel takes its depth in bits (at most
// eight counted, so a bogus depth never refuses a file the decoder would
// read); run-length encoded, a packet of at least two bytes gives at most
// 128 pixels. A header that declares millions of pixels over a few bytes
// is then refused before the decoder makes room for them all.
bool tgaDataCanHold(const unsigned char* data, size_t size, uint64_t width, uint64_t height) {
    if (size < 18)
        return true;  // nothing to judge by; the decoder refuses it
    uint64_t offset = 18 + uint64_t(data[0]);
    if (data[1] == 1)
        offset += littleEndian(data + 5, 2) * ((uint64_t(data[7]) + 7) / 8);
    const uint64_t rest = size > offset ? size - offset : 0;
    const uint64_t pixels = width * height;
    if (data[2] >= 9)
        return pixels <= 128 * (rest / 2);
    const uint64_t bits = std::min<uint64_t>(std::max<uint64_t>(data[16], 1), 8);
    return pixels * bits <= rest * 8;
}

}  // namespace

bool ZgAddLibraryReason(const ExceptionInfo* exception) {
    if (!exception || !exception->reason || !*exception->reason)
        return false;
    std::string reason = exception->reason;
    const size_t at = reason.find(" @ ");
    if (at != std::string::npos)
        reason.resize(at);
    // The name the library quotes last is its own label of the image ("",
    // "[0]"); the file is named by the messages around this one.
    const size_t name = reason.rfind(" `");
    if (name != std::string::npos && reason.back() == '\'')
        reason.resize(name);
    if (exception->description && *exception->description)
        reason += std::string(" (") + exception->description + ")";
    ZtAddError(ZtStr("The image library says: ") + reason.c_str() + ".");
    return true;
}

bool ZgIsResourceFailure(const ExceptionInfo* exception) {
    if (!exception)
        return false;
    const ExceptionType kind = exception->severity;
    return kind == ResourceLimitError || kind == ResourceLimitWarning ||
           kind == ResourceLimitFatalError || kind == CacheError || kind == CacheWarning ||
           kind == CacheFatalError;
}

uint64_t ZgImageLibraryBytes(uint64_t width, uint64_t height) {
    return timesOrMax(timesOrMax(width, height), 2 * sizeof(PixelPacket));
}

bool ZgCheckImageSize(const char* kind, uint64_t width, uint64_t height) {
    if (!ZgStartImageLibrary())
        return false;
    if (withinSideAndArea(width, height) &&
        copiesHaveRoom(ZgImageLibraryBytes(width, height) / 2, limitOf(MemoryResource),
                       limitOf(DiskResource)))
        return true;
    ZgSayImageTooLarge(kind, width, height);
    return false;
}

void ZgSayImageTooLarge(const char* kind, uint64_t width, uint64_t height) {
    if (!ZgStartImageLibrary())
        return;
    const uint64_t bytes = ZgImageLibraryBytes(width, height);
    std::string why;
    if (!withinSideAndArea(width, height)) {
        why = ", beyond what textures are read at: at most " +
              std::to_string(limitOf(WidthResource)) + " x " +
              std::to_string(limitOf(HeightResource)) + " pixels and " +
              std::to_string(limitOf(AreaResource)) + " pixels in all";
    } else if (!copiesHaveRoom(bytes / 2, limitOf(MemoryResource), limitOf(DiskResource))) {
        why = ", beyond what textures are read at: the image library holds less than " +
              byteSize(limitOf(MemoryResource)) + " in memory and less than " +
              byteSize(limitOf(DiskResource)) + " on disk";
    } else {
        // Within the limits, yet the memory was not there (taken by other
        // images, or beyond what the process may have).
        why = ": more than the image library could have";
    }
    const std::string image =
        kind && *kind ? std::string("The ") + kind + " image" : std::string("The image");
    ZtError("%s is %llu x %llu pixels, which take %s to read, two copies of %s%s.", image.c_str(),
            static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
            byteSize(bytes).c_str(), byteSize(bytes / 2).c_str(), why.c_str());
}

_Image* ZgDecodeImageData(const char* coder, const unsigned char* data, size_t size) {
    if (!ZgStartImageLibrary())
        return nullptr;
    // A header that asks for more pixels than a texture may have is refused
    // before the decoder allocates them or reads on.
    uint64_t width = 0, height = 0;  // 0 by 0: the header does not tell
    if (ZgImageDataSize(coder, data, size, &width, &height)) {
        if (!ZgCheckImageSize(coder, width, height))
            return nullptr;
        if (std::string(coder) == "TGA" && !tgaDataCanHold(data, size, width, height)) {
            ZtError("The %s image is damaged or cut short.", coder);
            return nullptr;
        }
    }
    std::string unused;
    const ZgMagickCalls& mc = *ZgMagick(unused);
    ExceptionInfo* exception = mc.AcquireExceptionInfo();
    const MagickInfo* magick = mc.GetMagickInfo(coder, exception);
    DecodeImageHandler* decoder = magick ? mc.GetImageDecoder(magick) : nullptr;
    Image* image = nullptr;
    if (decoder) {
        // The coder's decoder is called on the data itself: reading through
        // ReadImage would let MagickCore look at a name (a file named like
        // "PNG:" beside the texture changes its meaning) and at the
        // contents to choose another coder or a delegate.
        ImageInfo* info = mc.AcquireImageInfo();
        mc.CopyMagickString(info->magick, coder, MaxTextExtent);
        info->scene = 0;
        info->number_scenes = 1;
        mc.SetImageInfoBlob(info, data, size);
        image = decoder(info, exception);
        mc.SetImageInfoBlob(info, nullptr, 0);
        mc.DestroyImageInfo(info);
    }
    if (image) {
        // Only the first frame of a file with several is used.
        if (Image* rest = mc.SplitImageList(image))
            mc.DestroyImageList(rest);
        if (image->columns == 0 || image->rows == 0)
            image = mc.DestroyImage(image);
    }
    if (!image)
        addDecodeFailure(coder, exception, width, height);
    mc.DestroyExceptionInfo(exception);
    return image;
}
