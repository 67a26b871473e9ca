#include "graphics/ZgImageLibrary.h"

#include "base/ZtErrorState.h"
#include "base/ZtStr.h"

#include <magick/MagickCore.h>

#include <strings.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef VARKO_MAGICK_CONFIG_DIR
#error "VARKO_MAGICK_CONFIG_DIR names the folder holding the project's policy.xml"
#endif

namespace {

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

bool policyInForce(std::string& reason) {
    for (const char* coder : RefusedCoders)
        if (IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, coder)) {
            reason = std::string("it lets the coder ") + coder + " read";
            return false;
        }
    for (const char* delegate : {"svg:decode", "ps:alpha", "*"})
        for (PolicyRights rights : {ExecutePolicyRights, ReadPolicyRights})
            if (IsRightsAuthorized(DelegatePolicyDomain, rights, delegate)) {
                reason = std::string("it lets the delegate ") + delegate + " run";
                return false;
            }
    for (const char* path : {"@list", "|command"})
        if (IsRightsAuthorized(PathPolicyDomain, ReadPolicyRights, path)) {
            reason = std::string("it lets a path such as \"") + path + "\" be read";
            return false;
        }
    for (const CoderEntry& entry : Coders)
        if (!IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, entry.coder)) {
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
    const char* previous = std::getenv("MAGICK_CONFIGURE_PATH");
    std::string saved = previous ? previous : "";
    ::setenv("MAGICK_CONFIGURE_PATH", folder, 1);
    MagickCoreGenesis(nullptr, MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    std::atexit(MagickCoreTerminus);
    std::string why;
    bool inForce = policyInForce(why);  // loads the policy files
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
    ExceptionInfo* exception = AcquireExceptionInfo();
    const MagickInfo* magick = GetMagickInfo(coder, exception);
    DecodeImageHandler* decoder = magick ? GetImageDecoder(magick) : nullptr;
    Image* image = nullptr;
    if (decoder) {
        // The coder's decoder is called on the data itself: reading through
        // ReadImage would let MagickCore look at a name (a file named like
        // "PNG:" beside the texture changes its meaning) and at the
        // contents to choose another coder or a delegate.
        ImageInfo* info = AcquireImageInfo();
        CopyMagickString(info->magick, coder, MaxTextExtent);
        info->scene = 0;
        info->number_scenes = 1;
        SetImageInfoBlob(info, data, size);
        image = decoder(info, exception);
        SetImageInfoBlob(info, nullptr, 0);
        DestroyImageInfo(info);
    }
    if (image) {
        // Only the first frame of a file with several is used.
        if (Image* rest = SplitImageList(image))
            DestroyImageList(rest);
        if (image->columns == 0 || image->rows == 0)
            image = DestroyImage(image);
    }
    if (!image)
        addMagickReason(exception);
    DestroyExceptionInfo(exception);
    return image;
}
