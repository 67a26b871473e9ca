#include "graphics/ZgImageLibrary.h"

#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "graphics/ZgImageLibraryPrivate.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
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
    lookUp(h, "TIFFFdOpen", c.TIFFFdOpen, m);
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

// Adds ImageMagick's reason for a failure, when it gave one.
void addMagickReason(const ExceptionInfo* exception) {
    if (!exception || exception->severity < ErrorException || !exception->reason)
        return;
    ZtStr text(exception->reason);
    if (exception->description)
        text = text + " (" + exception->description + ")";
    ZtAddError(text);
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

_Image* ZgDecodeImageData(const char* coder, const unsigned char* data, size_t size) {
    if (!ZgStartImageLibrary())
        return nullptr;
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
        addMagickReason(exception);
    mc.DestroyExceptionInfo(exception);
    return image;
}
