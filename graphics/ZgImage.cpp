#include "graphics/ZgImage.h"

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtFiles.h"
#include "base/ZtStr.h"
#include "graphics/ZgImageLibrary.h"
#include "graphics/ZgImageLibraryPrivate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static_assert(MAGICKCORE_QUANTUM_DEPTH == 16, "the components are the high bytes of 16-bit quanta");

namespace {

// An image's size comes from its file: memory refused for its pixels is a
// refusal of the file, not the end of the program.
void imageMemoryRefused(size_t bytes, unsigned long long width, unsigned long long height) {
    ZtError("Unable to allocate %zu bytes for an image of %llu x %llu pixels.", bytes, width,
            height);
}

bool isTiffName(const char* path) {
    ZtStr upper(path);
    upper.toUpper();
    return upper.endsWith(".TIF") || upper.endsWith(".TIFF");
}

// Adds ImageMagick's reason for a failure, when it gave one; whether it did.
bool addMagickReason(const ExceptionInfo* exception) {
    if (!exception || exception->severity < ErrorException)
        return false;
    return ZgAddLibraryReason(exception);
}

void reportUnableToOpen(const char* path) { ZtError("Unable to open \"%s\".", path); }

// A descriptor of the reader's own on path's file: a duplicate of openFile
// set to the file's start when the caller opened it, else path opened now
// (ZtOpenRegularFile); -1 when neither gives one.
int openOrTake(const char* path, int openFile) {
    if (openFile < 0)
        return ZtOpenRegularFile(path);
    const int fd = ::fcntl(openFile, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ZtStr emptyFileText(const char* path) { return ZtEmptyFileText(ZtStr("File \"") + path + "\""); }

// The whole file, read through a descriptor that ZtOpenRegularFile gave;
// a read the system refuses is reported with its reason.
bool readWholeFile(int fd, const char* path, std::vector<unsigned char>& data) {
    unsigned char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ZtAddReadFailure(errno, path);
            return false;
        }
        if (n == 0)
            return true;
        data.insert(data.end(), chunk, chunk + n);
    }
}

// --- ImageMagick road

unsigned char* readWithMagick(const char* path, int openFile, int& width, int& height,
                              int& components, bool topRowFirst, bool forceAlpha, bool toGrey,
                              int wantedWidth, int wantedHeight) {
    const char* coder = ZgImageCoderFor(path);
    if (!coder) {
        ZtAddError(ZtStr("No image reader for \"") + path +
                   "\": its extension is not one of tif, tiff, " + ZgImageCoderExtensions() + ".");
        reportUnableToOpen(path);
        return nullptr;
    }
    // The bytes are read here and handed over as a block to the coder's own
    // decoder, so the library never interprets the name (it would read a
    // trailing "[...]" as a frame or size selection and open another file)
    // and never chooses a coder by the contents.
    std::vector<unsigned char> data;
    int fd = openOrTake(path, openFile);
    bool read = fd >= 0 && readWholeFile(fd, path, data);
    if (fd >= 0)
        ::close(fd);
    if (read && data.empty()) {
        ZtAddError(emptyFileText(path));  // said alone, as a refused read is
        return nullptr;
    }
    if (read && !ZgImageDataIsCoder(coder, data.data(), data.size()))
        ZtAddError(ZtStr("The image file \"") + path + "\" does not start as a " + coder +
                   " file does.");
    Image* image = nullptr;
    if (read && ZgImageDataIsCoder(coder, data.data(), data.size()))
        image = ZgDecodeImageData(coder, data.data(), data.size());
    if (!image) {
        // A file that opened and then refused its read did open: the
        // refusal's "Unable to read" line names it and stays the newest.
        if (fd >= 0 && !read)
            ZtAddUnableToRead(path);
        else
            reportUnableToOpen(path);
        return nullptr;
    }
    return ZgImageToBuffer(image, topRowFirst, toGrey, forceAlpha, wantedWidth, wantedHeight, width,
                           height, components);
}

// --- TIFF road

// The file libtiff reads, through the procedures below: a read the system
// refuses is reported with its reason (libtiff itself says only that it
// could not read), and the file is read, never mapped, so that a disk that
// fails under it is a refused read instead of a SIGBUS.
struct TiffFile {
    int fd;
    const char* path;
    bool failed = false;
};

// The file being read while libtiff's messages go to the error state.
const TiffFile* tiffFileRead = nullptr;

void ZgTiffErrorHandler(const char* module, const char* format, va_list args) {
    // After a read the system refused, which was reported with its reason,
    // libtiff only says again that it could not read.
    if (tiffFileRead && tiffFileRead->failed)
        return;
    char message[1024];
    std::vsnprintf(message, sizeof message, format, args);
    ZtError("%s: %s", module ? module : "", message);
}

// libtiff's messages go to the error state while one file is read.
class TiffErrorsToState {
public:
    TiffErrorsToState(const ZgTiffCalls& tiff, const TiffFile& file)
        : tiff_(tiff), previous_(tiff.TIFFSetErrorHandler(ZgTiffErrorHandler)) {
        tiffFileRead = &file;
    }
    ~TiffErrorsToState() {
        tiff_.TIFFSetErrorHandler(previous_);
        tiffFileRead = nullptr;
    }
    TiffErrorsToState(const TiffErrorsToState&) = delete;
    TiffErrorsToState& operator=(const TiffErrorsToState&) = delete;

private:
    const ZgTiffCalls& tiff_;
    TIFFErrorHandler previous_;
};

tmsize_t tiffRead(thandle_t handle, void* to, tmsize_t n) {
    auto* file = static_cast<TiffFile*>(handle);
    if (file->failed)
        return -1;
    tmsize_t done = 0;
    while (done < n) {
        const ssize_t got =
            ::read(file->fd, static_cast<char*>(to) + done, static_cast<size_t>(n - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file->failed = true;
            ZtAddReadFailure(errno, file->path);
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    return static_cast<toff_t>(
        ::lseek(static_cast<TiffFile*>(handle)->fd, static_cast<off_t>(offset), whence));
}

int tiffClose(thandle_t handle) { return ::close(static_cast<TiffFile*>(handle)->fd); }

toff_t tiffSize(thandle_t handle) {
    struct stat st;
    return ::fstat(static_cast<TiffFile*>(handle)->fd, &st) == 0 ? static_cast<toff_t>(st.st_size)
                                                                 : 0;
}

int tiffMap(thandle_t, void**, toff_t*) { return 0; }

void tiffUnmap(thandle_t, void*, toff_t) {}

// MagickCore's functions once the library started (ZgStartImageLibrary).
const ZgMagickCalls& magick() {
    std::string unused;
    return *ZgMagick(unused);
}

// The image's pixels as bytes red, green, blue, alpha, top row first, in an
// ImageMagick image; null after a message.
Image* readTiffImage(const ZgTiffCalls& tiff, TIFF* tif, const TiffFile& file) {
    uint32_t width = 0, height = 0;
    tiff.TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    tiff.TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    // A size the conversion would refuse anyway is refused before its raster
    // is allocated, so a header cannot ask for gigabytes.
    if (!ZgCheckImageSize("TIFF", width, height))
        return nullptr;
    uint64_t pixels = uint64_t(width) * height;
    if (width == 0 || height == 0 || pixels > uint64_t(INT_MAX) / 4) {
        ZtError("The TIFF image is %u x %u pixels, beyond what textures are read at.", width,
                height);
        return nullptr;
    }
    // Unassociated alpha is declared associated, so that the RGBA reader
    // passes the colour components through as stored instead of multiplying
    // them by alpha.
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    if (tiff.TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0) {
        std::vector<uint16_t> types(extraTypes, extraTypes + extraCount);
        for (uint16_t& type : types)
            if (type == EXTRASAMPLE_UNASSALPHA)
                type = EXTRASAMPLE_ASSOCALPHA;
        tiff.TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, extraCount, types.data());
    }
    size_t count = static_cast<size_t>(pixels);
    auto* raster = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
    if (!raster) {
        imageMemoryRefused(count * sizeof(uint32_t), width, height);
        return nullptr;
    }
    if (!tiff.TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 1)) {
        std::free(raster);
        if (!file.failed)  // a refused read was reported with its reason
            ZtError("Unable to read tif image.");
        return nullptr;
    }
    // Each word becomes the bytes red, green, blue, alpha in memory, in place.
    auto* bytes = reinterpret_cast<unsigned char*>(raster);
    for (size_t i = 0; i < count; ++i) {
        uint32_t word = raster[i];
        bytes[4 * i] = static_cast<unsigned char>(TIFFGetR(word));
        bytes[4 * i + 1] = static_cast<unsigned char>(TIFFGetG(word));
        bytes[4 * i + 2] = static_cast<unsigned char>(TIFFGetB(word));
        bytes[4 * i + 3] = static_cast<unsigned char>(TIFFGetA(word));
    }
    const ZgMagickCalls& mc = magick();
    ExceptionInfo* exception = mc.AcquireExceptionInfo();
    Image* image = mc.ConstituteImage(width, height, "RGBA", CharPixel, bytes, exception);
    if (image)
        mc.CopyMagickString(image->magick, "TIFF", MaxTextExtent);  // the kind messages name
    if (!image) {
        addMagickReason(exception);
        if (ZgIsResourceFailure(exception))
            ZgSayImageTooLarge("TIFF", width, height);
        else
            ZtError("Unable to read values from image file.");
    }
    mc.DestroyExceptionInfo(exception);
    std::free(raster);
    return image;
}

unsigned char* readTiff(const char* path, int openFile, int& width, int& height, int& components,
                        bool topRowFirst, bool forceAlpha, bool toGrey, int wantedWidth,
                        int wantedHeight) {
    std::string whyNot;
    const ZgTiffCalls* tiff = ZgTiff(whyNot);
    if (!tiff) {
        ZtAddError(whyNot.c_str());
        reportUnableToOpen(path);
        return nullptr;
    }
    Image* image = nullptr;
    // What libtiff says while the file is read goes to the error state; a
    // file it complains about and still decodes (a tag of an unknown type,
    // say) keeps those messages as warnings, so that a read that gives an
    // image never leaves an error behind.
    const ZtErrorMark mark;
    {
        TiffFile file{openOrTake(path, openFile), path};
        // A file whose first read gives nothing is empty (a size of 0 is
        // no proof: a file of /proc has it, and a read it refuses is
        // reported below with its reason).
        char first = 0;
        if (file.fd >= 0 && ::pread(file.fd, &first, 1, 0) == 0) {
            ::close(file.fd);
            ZtAddError(emptyFileText(path));  // said alone, as a refused read is
            return nullptr;
        }
        TiffErrorsToState errors(*tiff, file);
        TIFF* tif = file.fd >= 0
                        ? tiff->TIFFClientOpen(path, "rm", &file, tiffRead, tiffWrite, tiffSeek,
                                               tiffClose, tiffSize, tiffMap, tiffUnmap)
                        : nullptr;
        if (!tif) {
            if (file.fd >= 0)
                ::close(file.fd);
            if (!file.failed)  // a refused read was reported with its reason
                reportUnableToOpen(path);
            return nullptr;
        }
        image = readTiffImage(*tiff, tif, file);
        tiff->TIFFClose(tif);  // closes the file
    }
    if (!image)
        return nullptr;
    mark.demoteAdded();
    return ZgImageToBuffer(image, topRowFirst, toGrey, forceAlpha, wantedWidth, wantedHeight, width,
                           height, components);
}

void checkInside(const char* function, int width, int height, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        ZtFatal("%s: pixel (%d, %d) outside a %d x %d image", function, x, y, width, height);
}

}  // namespace

// ---------------------------------------------------------------------------
// Buffers

size_t ZgImageRowBytes(int width, int components) {
    return 4 * ((static_cast<size_t>(components) * static_cast<size_t>(width) + 3) / 4);
}

size_t ZgImageBufferBytes(int width, int height, int components) {
    return ZgImageRowBytes(width, components) * static_cast<size_t>(height);
}

unsigned char* ZgAllocImageBuffer(int width, int height, int components) {
    size_t bytes = ZgImageBufferBytes(width, height, components);
    auto* buffer = static_cast<unsigned char*>(std::malloc(bytes > 0 ? bytes : 1));
    if (!buffer)
        imageMemoryRefused(bytes, width, height);
    return buffer;
}

void ZgFreeImageBuffer(unsigned char* buffer) { std::free(buffer); }

// ---------------------------------------------------------------------------
// Reading

bool ZgImageFileGaveNoText(const char* path) {
    const ZtErrorMessage* newest = ZtGlobalErrorState.message();
    if (!newest || !newest->isError())
        return false;
    const ZtStr refused = ZtStr("Unable to read \"") + path + "\".";
    return newest->text() == ZtEscapeControls(refused) ||
           newest->text() == ZtEscapeControls(emptyFileText(path));
}

unsigned char* ZgReadImageFile(const char* path, int& width, int& height, int& components,
                               bool topRowFirst, bool forceAlpha, bool toGrey, int wantedWidth,
                               int wantedHeight, int openFile) {
    // A file opened already is a regular file; its name's prefixes are
    // still refused.
    const bool checked =
        openFile >= 0 && path && *path ? ZtCheckImageFileName(path) : ZtCheckImageFile(path);
    if (!checked) {
        reportUnableToOpen(path ? path : "");
        return nullptr;
    }
    auto read = isTiffName(path) ? readTiff : readWithMagick;
    return read(path, openFile, width, height, components, topRowFirst, forceAlpha, toGrey,
                wantedWidth, wantedHeight);
}

unsigned char* ZgReadImage(const char* path, int& width, int& height, int& components,
                           bool topRowFirst, int openFile) {
    return ZgReadImageFile(path, width, height, components, topRowFirst, false, false, 0, 0,
                           openFile);
}

unsigned char* ZgReadImageWithAlpha(const char* path, int& width, int& height, int& components,
                                    bool topRowFirst, int openFile) {
    return ZgReadImageFile(path, width, height, components, topRowFirst, true, false, 0, 0,
                           openFile);
}

unsigned char* ZgReadGreyImage(const char* path, int& width, int& height, int& components,
                               bool topRowFirst, int wantedWidth, int wantedHeight, int openFile) {
    return ZgReadImageFile(path, width, height, components, topRowFirst, false, true, wantedWidth,
                           wantedHeight, openFile);
}

unsigned char* ZgImageToBuffer(_Image* image, bool topRowFirst, bool toGrey, bool forceAlpha,
                               int wantedWidth, int wantedHeight, int& width, int& height,
                               int& components) {
    const char* const pixelsUnreadable = "Unable to read values from image file.";
    if (!image) {
        ZtError("%s", pixelsUnreadable);
        return nullptr;
    }
    if (!ZgStartImageLibrary()) {
        // The library that made the image is loaded, whatever kept it from
        // starting.
        std::string unused;
        if (const ZgMagickCalls* loaded = ZgMagick(unused))
            loaded->DestroyImage(image);
        ZtError("%s", pixelsUnreadable);
        return nullptr;
    }
    const ZgMagickCalls& mc = magick();
    ExceptionInfo* exception = mc.AcquireExceptionInfo();
    auto fail = [&](Image* img) -> unsigned char* {
        const ExceptionInfo* said = addMagickReason(exception) ? exception : &img->exception;
        if (said == &img->exception)
            addMagickReason(said);
        // The library's resources ran out for the image: said with its size.
        if (ZgIsResourceFailure(said))
            ZgSayImageTooLarge(img->magick, img->columns, img->rows);
        else
            ZtError("%s", pixelsUnreadable);
        mc.DestroyImage(img);
        mc.DestroyExceptionInfo(exception);
        return nullptr;
    };
    if (image->colorspace == sRGBColorspace)
        mc.SetImageColorspace(image, RGBColorspace);
    if (toGrey && !mc.TransformImageColorspace(image, GRAYColorspace))
        return fail(image);

    if (wantedWidth < 0)
        wantedWidth = 0;
    if (wantedHeight < 0)
        wantedHeight = 0;
    if (wantedWidth > 0 || wantedHeight > 0) {
        size_t targetWidth = wantedWidth > 0 ? static_cast<size_t>(wantedWidth) : image->columns;
        size_t targetHeight = wantedHeight > 0 ? static_cast<size_t>(wantedHeight) : image->rows;
        if (targetWidth != image->columns || targetHeight != image->rows) {
            Image* resized = mc.AdaptiveResizeImage(image, targetWidth, targetHeight, exception);
            if (!resized)
                return fail(image);
            mc.DestroyImage(image);
            image = resized;
        }
    }
    if (image->columns == 0 || image->rows == 0 || image->columns > INT_MAX / 4 ||
        image->rows > INT_MAX / 4)
        return fail(image);
    width = static_cast<int>(image->columns);
    height = static_cast<int>(image->rows);
    bool grey = mc.IsGrayImage(image, exception);
    bool alpha = image->matte || forceAlpha;
    components = (grey ? 1 : 3) + (alpha ? 1 : 0);

    const PixelPacket* pixels =
        mc.GetVirtualPixels(image, 0, 0, image->columns, image->rows, exception);
    if (!pixels)
        return fail(image);

    unsigned char* buffer = ZgAllocImageBuffer(width, height, components);
    if (!buffer)
        return fail(image);
    size_t rowBytes = ZgImageRowBytes(width, components);
    auto high = [](Quantum q) { return static_cast<unsigned char>(q >> 8); };
    for (int row = 0; row < height; ++row) {
        int imageRow = topRowFirst ? row : height - 1 - row;
        const PixelPacket* p = pixels + static_cast<size_t>(imageRow) * image->columns;
        unsigned char* out = buffer + static_cast<size_t>(row) * rowBytes;
        unsigned char* o = out;
        for (int x = 0; x < width; ++x, ++p) {
            *o++ = high(p->red);
            if (!grey) {
                *o++ = high(p->green);
                *o++ = high(p->blue);
            }
            if (alpha)
                *o++ = image->matte ? static_cast<unsigned char>(255 - high(p->opacity)) : 255;
        }
        std::memset(o, 0, rowBytes - static_cast<size_t>(o - out));
    }
    mc.DestroyImage(image);
    mc.DestroyExceptionInfo(exception);
    return buffer;
}

bool ZgImageToFloatChannels(_Image* image, float* red, float* green, float* blue, float* alpha) {
    if (!image || !red || !ZgStartImageLibrary())
        return false;
    const ZgMagickCalls& mc = magick();
    ExceptionInfo* exception = mc.AcquireExceptionInfo();
    const PixelPacket* p = mc.GetVirtualPixels(image, 0, 0, image->columns, image->rows, exception);
    mc.DestroyExceptionInfo(exception);
    if (!p)
        return false;
    size_t n = image->columns * image->rows;
    const float scale = 1.0f / 65535.0f;
    for (size_t i = 0; i < n; ++i, ++p) {
        red[i] = p->red * scale;
        if (green)
            green[i] = p->green * scale;
        if (blue)
            blue[i] = p->blue * scale;
        if (alpha)
            alpha[i] = 1.0f - p->opacity * scale;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Pixel access

int ZgImageGrey(const unsigned char* buffer, int width, int height, int components, int x, int y) {
    if (components != 1 && components != 2)
        return 0;
    checkInside("ZgImageGrey", width, height, x, y);
    return buffer[static_cast<size_t>(y) * ZgImageRowBytes(width, components) +
                  static_cast<size_t>(x) * components];
}

int ZgImageAlpha(const unsigned char* buffer, int width, int height, int components, int x, int y) {
    if (components != 2 && components != 4)
        return 255;
    checkInside("ZgImageAlpha", width, height, x, y);
    return buffer[static_cast<size_t>(y) * ZgImageRowBytes(width, components) +
                  static_cast<size_t>(x) * components + components - 1];
}

void ZgSetImageAlpha(unsigned char* buffer, int width, int height, int components, int x, int y,
                     int alpha) {
    if (components != 2 && components != 4)
        return;
    checkInside("ZgSetImageAlpha", width, height, x, y);
    buffer[static_cast<size_t>(y) * ZgImageRowBytes(width, components) +
           static_cast<size_t>(x) * components + components - 1] =
        static_cast<unsigned char>(alpha);
}

bool ZgImageHasTransparency(const unsigned char* buffer, int width, int height, int components) {
    if (!buffer || (components != 2 && components != 4))
        return false;
    size_t rowBytes = ZgImageRowBytes(width, components);
    for (int y = 0; y < height; ++y) {
        const unsigned char* a = buffer + static_cast<size_t>(y) * rowBytes + components - 1;
        for (int x = 0; x < width; ++x, a += components)
            if (*a != 255)
                return true;
    }
    return false;
}

uint32_t ZgImageWord(const unsigned char* buffer, int width, int height, int components, int x,
                     int y) {
    if (components != 4)
        return 0;
    checkInside("ZgImageWord", width, height, x, y);
    const unsigned char* p = buffer + (static_cast<size_t>(y) * width + x) * 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
