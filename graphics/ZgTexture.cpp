/*
 * Loads images from files into memory, uploads them as OpenGL textures and binds them to texture
 * units, for plain, sphere-mapped and cube-mapped textures. loadFiles calls the kind's load, which
 * either fills a sequence of frames through ZgLoadImageSequence or reads pixels, records file
 * stamps and works out transparency. upload creates the GL object and calls the kind's
 * uploadImage, which probes proxy targets for an acceptable size and scales the pixels when
 * needed. bind follows the current frame down to a texture without frames and calls its bindGL.
 * All textures share the table ZgBoundTextures, which lets bind skip repeated work and has to be
 * cleared of a texture before it goes away.
 */
#include "graphics/ZgTexture.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgGL.h"
#include "graphics/ZgGLExtensions.h"
#include "graphics/ZgImage.h"
#include "graphics/ZgTextureCache.h"

// Has to stand before the GL header, because it makes the extension header declare function
// prototypes such as glGenerateMipmap.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <initializer_list>
#include <new>

// The texture that bind last put on each unit, or null. The entries are plain pointers without
// ownership, and they hold the frame actually bound, not the sequence it belongs to.
ZgTexture* ZgBoundTextures[ZgTexture::UnitCount] = {};

namespace {

// Pixel format by component count; anything else is taken as RGB.
GLenum pixelFormat(int components) {
    // Components 1 to 4 are grey, grey with alpha, RGB and RGBA. The internal format is GL_RGBA8
    // in every upload, so this describes only the layout of the source pixels.
    switch (components) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 4: return GL_RGBA;
    default: return GL_RGB;
    }
}

// Doubles p while another doubling still fits: for 100 it passes 1, 2, 4 and so on to 64, and
// stops because 64 is above 50. Comparing with n / 2 keeps p from overflowing for large n. Zero or
// negative input gives 0.
int floorPowerOfTwo(int n) {
    int p = 1;
    while (p <= n / 2)
        p *= 2;
    return n >= 1 ? p : 0;
}

// Whether the GL would take a level-0 image of that size for the proxy
// target (GL_PROXY_TEXTURE_1D, _2D or _CUBE_MAP): the proxy's size is not
// 0, and with checkError no OpenGL error is pending after the test.
bool proxyAccepts(GLenum proxy, GLenum format, int width, int height, bool checkError) {
    // A proxy target runs the size check without storing an image or touching a real texture,
    // hence the null pixels. The height is not used for the one-dimensional proxy.
    if (proxy == GL_PROXY_TEXTURE_1D)
        glTexImage1D(proxy, 0, GL_RGBA8, width, 0, format, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(proxy, 0, GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    bool error = checkError && ZgCheckGLError();
    // After a refusal the GL sets the proxy's level sizes to 0. An accepted one-dimensional image
    // reports a height of 1, so the same test on both sides works for every target.
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(proxy, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(proxy, 0, GL_TEXTURE_HEIGHT, &h);
    return !error && w != 0 && h != 0;
}

// The size a sphere map or cube face is uploaded at: the largest powers of
// two not above the image's size, halved while the GL refuses them (by an
// error or an empty proxy); 0 by 0 when it refuses even 1 by 1.
void powerOfTwoSize(GLenum proxy, GLenum format, const ZgTextureImage& image, int& w, int& h) {
    w = floorPowerOfTwo(image.width);
    h = floorPowerOfTwo(image.height);
    // Each refusal halves both sides, and a side that has reached 1 stays there while the other
    // goes on: 8 x 2 becomes 4 x 1, then 2 x 1, then 1 x 1. The loop ends because one side shrinks
    // each time until both are at most 1.
    while (!proxyAccepts(proxy, format, w, h, true)) {
        if (w <= 1 && h <= 1) {
            w = h = 0;
            return;
        }
        w = w > 1 ? w / 2 : w;
        h = h > 1 ? h / 2 : h;
    }
}

// The image scaled to w by h into a new buffer in the same layout, or null.
unsigned char* scaledCopy(const ZgTextureImage& image, GLenum format, int w, int h) {
    auto* out = new (std::nothrow) unsigned char[ZgImageBufferBytes(w, h, image.components) + 4];
    if (!out)
        return nullptr;
    GLint packAlignment = 4;
    // gluScaleImage reads its source with the unpack alignment and writes its result with the pack
    // alignment, so both must be 4 to match the row layout of the buffers. The pack value is put
    // back afterwards; the unpack value stays at 4, which the uploadImage methods have already
    // set.
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    GLint status = gluScaleImage(format, image.width, image.height, GL_UNSIGNED_BYTE, image.pixels,
                                 w, h, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    if (status != 0) {
        delete[] out;
        return nullptr;
    }
    return out;
}

// Uploads level 0 of target (GL_TEXTURE_1D, GL_TEXTURE_2D or a cube face) at
// w by h: the image itself at its own size, else a scaled copy (the image at
// its own size when no copy can be had); an empty image at 0 by 0.
void uploadLevel0(GLenum target, const ZgTextureImage& image, GLenum format, int w, int h) {
    // data only points at the pixels to send, while scaled owns the temporary copy. The GL copies
    // the pixels during the glTexImage call, so the copy can be deleted right after it.
    const unsigned char* data = image.pixels;
    unsigned char* scaled = nullptr;
    if (w == 0 || h == 0) {
        data = nullptr;  // the GL took no size: an empty texture
    } else if (w != image.width || h != image.height) {
        scaled = scaledCopy(image, format, w, h);
        if (scaled) {
            data = scaled;
        } else {
            w = image.width;
            h = image.height;
        }
    }
    if (target == GL_TEXTURE_1D)
        glTexImage1D(target, 0, GL_RGBA8, w, 0, format, GL_UNSIGNED_BYTE, data);
    else
        glTexImage2D(target, 0, GL_RGBA8, w, h, 0, format, GL_UNSIGNED_BYTE, data);
    delete[] scaled;
}

// Every alpha of 250 or more becomes 255.
void roundUpAlpha(ZgTextureImage& image) {
    // Only grey with alpha and RGBA images have an alpha to change. An alpha of 249 stays as it
    // is, while 250 to 254 become 255.
    if (image.components != 2 && image.components != 4)
        return;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (ZgImageAlpha(image.pixels, image.width, image.height, image.components, x, y) >=
                250)
                ZgSetImageAlpha(image.pixels, image.width, image.height, image.components, x, y,
                                255);
}

bool imageHasTransparency(const ZgTextureImage& image) {
    return ZgImageHasTransparency(image.pixels, image.width, image.height, image.components);
}

// Reads one image for a texture: the readability check (a file opened
// already, openFile 0 or more, is readable), then the read; on a failed
// read "Unable to read texture '<path>'." is added, unless the file gave no
// text to decode, whose one report stands alone.
unsigned char* readTextureImage(const ZtStr& path, int& w, int& h, int& c, bool topRowFirst,
                                bool withAlpha, int openFile = -1) {
    if (openFile < 0 && !ZtCheckReadable(path.chars()))
        return nullptr;
    // The returned buffer belongs to the caller, who hands it to ZgTextureImage::take or frees it
    // with ZgFreeImageBuffer.
    unsigned char* pixels = withAlpha
                                ? ZgReadImageWithAlpha(path.chars(), w, h, c, topRowFirst, openFile)
                                : ZgReadImage(path.chars(), w, h, c, topRowFirst, openFile);
    if (!pixels && !ZgImageFileGaveNoText(path.chars()))
        ZtError("Unable to read texture '%s'.", path.chars());
    return pixels;
}

// The order must match the GL's cube face targets, since uploadImage adds the index to
// GL_TEXTURE_CUBE_MAP_POSITIVE_X: _r is +X, _l is -X, _u is +Y, _d is -Y, _f is +Z and _b is -Z.
const char* const FaceSuffixes[ZgTextureCube::FaceCount] = {"_r", "_l", "_u", "_d", "_f", "_b"};

// The errors OpenGL holds, read and cleared, as "out of memory (1285)",
// several joined by ", "; null when it holds none.
ZtStr takeGLErrors() {
    ZtStr text;
    // glGetError gives one recorded error per call and clears it, so only a loop up to GL_NO_ERROR
    // empties the GL's record.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        const GLubyte* said = gluErrorString(error);
        const ZtStr one =
            ZtStr().sprintf("%s (%d)", said ? reinterpret_cast<const char*>(said) : "unknown error",
                            static_cast<int>(error));
        text = text.isNull() ? one : text + ", " + one;
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZgTextureImage

void ZgTextureImage::take(unsigned char* buffer, int w, int h, int c) {
    // Takes ownership of the buffer. The old one is freed first, so a texture can be given a new
    // image without a separate release.
    release();
    pixels = buffer;
    width = w;
    height = h;
    components = c;
}

void ZgTextureImage::allocate(int w, int h, int c) {
    // A refused allocation still replaces the old image: the pixels are then null and the size is
    // 0 by 0, though the component count is stored.
    unsigned char* buffer = ZgAllocImageBuffer(w, h, c);  // null: refused, said
    take(buffer, buffer ? w : 0, buffer ? h : 0, c);
}

void ZgTextureImage::clear() {
    if (pixels)
        std::memset(pixels, 0, ZgImageBufferBytes(width, height, components));
}

// Width, height and components keep their old values, so code that wants to know whether there is
// an image must test pixels.
void ZgTextureImage::release() {
    ZgFreeImageBuffer(pixels);
    pixels = nullptr;
}

// ---------------------------------------------------------------------------
// ZgTexture

ZgTexture::~ZgTexture() {
    // A texture bound on a unit is forgotten there, so that the table never
    // points at a texture that is gone.
    for (ZgTexture*& bound : ZgBoundTextures)
        if (bound == this)
            bound = nullptr;
    file = ZtStr();
}

bool ZgTexture::upload() {
    // The GL name is made once and kept, even when the upload fails, so a later upload fills the
    // same texture object again.
    if (glName_ == 0) {
        GLuint object = 0;
        glGenTextures(1, &object);
        glName_ = object;
    }
    if (frames_.count > 0) {
        bool uploaded = true;
        // Frames that are uploaded already are passed over. The call stands before && so that one
        // failed frame does not keep the following ones from being uploaded.
        for (int i = 0; i < frames_.count; ++i)
            if (frames_.items[i] && !frames_.items[i]->isUploaded())
                uploaded = frames_.items[i]->upload() && uploaded;
        return uploaded;
    }
    // Older errors are dealt with before uploadImage, because takeGLErrors counts everything the
    // GL holds afterwards as a refusal of this texture.
    ZgReportGLErrors("Before uploading a texture");
    uploadImage();
    const ZtStr refused = takeGLErrors();
    if (refused.isNull())
        return true;
    ZtError("OpenGL refused the texture's pixels: %s.", refused.chars());
    if (file.isNull())
        ZtError("Unable to upload a texture.");
    else
        ZtError("Unable to upload texture '%s'.", file.chars());
    return false;
}

void ZgTexture::bind() {
    // A frame may itself hold frames, so the walk goes down until it meets a texture without any.
    // That texture's own unit is used from here on, not the unit of the sequence.
    ZgTexture* leaf = this;
    while (leaf->frames_.count > 0) {
        int frame = leaf->currentFrame_;
        // A frame number outside the sequence binds nothing.
        if (frame < 0 || frame >= leaf->frames_.count || !leaf->frames_.items[frame])
            return;
        leaf = leaf->frames_.items[frame];
    }
    int u = leaf->unit;
    if (u < 0 || u >= UnitCount || u >= ZgMaxTextureUnits())
        return;
    if (ZgHasFeature(ZgFeatureMultitexture)) {
        // The table entry says that this texture is on the unit already, so the GL calls can be
        // saved. This holds only as long as every change of the bindings also updates the table.
        if (ZgBoundTextures[u] == leaf)
            return;
        ZgActiveTexture(u);
        leaf->bindGL();
        // Unit 0 is made active again because the other GL calls here, such as those of
        // uploadImage, do not choose a unit themselves.
        ZgActiveTexture(0);
    } else {
        // Without multitexturing there is only one unit, so a texture meant for a higher one is
        // left out.
        if (u != 0 || ZgBoundTextures[u] == leaf)
            return;
        leaf->bindGL();
    }
    ZgBoundTextures[u] = leaf;
}

void ZgTexture::loadFiles(const ZtStr& path, const ZtStr& alphaPath, int openImage, int openAlpha) {
    file = path;
    // The already opened files are known only while load runs. Going back to -1 makes any later
    // read open its file by path.
    openImage_ = openImage;
    openAlpha_ = openAlpha;
    load(path, alphaPath);
    openImage_ = openAlpha_ = -1;
}

void ZgTexture::releaseCommon() {
    if (isUploaded()) {
        // Unbinding comes before the deletion, since unbindGL still needs the table entries and
        // the texture's kind. It clears every unit, not just this texture's own; the others return
        // at their next bind.
        ZgUnbindAllTextures();
        GLuint object = glName_;
        glDeleteTextures(1, &object);
        glName_ = 0;
    }
    letFramesGo();
}

// Frames are handed back to ZgTextureCache instead of being deleted directly, starting with the
// last one.
void ZgTexture::letFramesGo() {
    // Each leaves the list before it is let go, so that a frame deleted
    // meanwhile is never reached from here.
    while (frames_.count > 0) {
        ZgTexture* frame = frames_.items[frames_.count - 1];
        frames_.setSize(frames_.count - 1);
        ZgTextureCache::letGo(frame);
    }
    frames_.freeStorage();
}

bool ZgTexture::framesHaveTransparency() const {
    bool any = false;
    for (int i = 0; i < frames_.count; ++i) {
        if (!frames_.items[i])
            continue;
        // Runs for every frame, even after a transparent one is found, because each frame's own
        // flag has to be brought up to date as well.
        frames_.items[i]->computeTransparency();
        any = any || frames_.items[i]->hasTransparency();
    }
    return any;
}

void ZgUnbindAllTextures() {
    // Units with a null entry are not touched. Each texture undoes its own state on its unit,
    // because the kinds enable different targets and coordinate generation; unit 0 is active at
    // the end.
    for (int u = 0; u < ZgTexture::UnitCount; ++u) {
        if (!ZgBoundTextures[u])
            continue;
        ZgActiveTexture(u);
        ZgBoundTextures[u]->unbindGL();
        ZgBoundTextures[u] = nullptr;
    }
    ZgActiveTexture(0);
}

// ---------------------------------------------------------------------------
// ZgImageTexture

// The kinds release their resources in their own destructors, while the
// texture still has its kind's unbindGL.
ZgImageTexture::~ZgImageTexture() { imageStamp_ = ZtFileStamp(); }

void ZgImageTexture::releaseResources() {
    releaseCommon();
    image_.release();
}

void ZgImageTexture::allocateImage(int width, int height, int components) {
    image_.allocate(width, height, components);
    components_ = components;
}

void ZgImageTexture::clearImage() { image_.clear(); }

void ZgImageTexture::computeTransparency() { transparent_ = imageHasTransparency(image_); }

ZtDArray<ZtStr> ZgImageTexture::imageNames(const ZtStr* entries, int count) const {
    // Here each file is a texture by itself, so all entries are returned in their order.
    // ZgTextureCube overrides this to join the files of its faces into one name.
    ZtDArray<ZtStr> names;
    for (int i = 0; i < count; ++i)
        names.append(entries[i]);
    return names;
}

bool ZgImageTexture::readImage(const ZtStr& path, bool withAlpha) {
    int w = 0, h = 0, c = 0;
    // The current image is replaced only after a successful read; on failure the pixels and
    // component count stay as they were.
    unsigned char* pixels = readTextureImage(path, w, h, c, false, withAlpha, openImage_);
    if (!pixels)
        return false;
    image_.take(pixels, w, h, c);
    components_ = c;
    return true;
}

void ZgImageTexture::finishLoad(const ZtStr& path) {
    // Called last in load, after any alpha override has been written, so that the transparency
    // result covers the final alpha values.
    imageStamp_ = ZtFileStamp(path);
    imageStamp_.update(false);
    computeTransparency();
}

// ---------------------------------------------------------------------------
// ZgTexture2d

ZgTexture2d::~ZgTexture2d() {
    releaseResources();
    alphaStamp_ = ZtFileStamp();
}

void ZgTexture2d::computeTransparency() {
    // A sequence takes its answer from its frames, as its pixels are theirs and not its own.
    if (frames_.count > 0)
        transparent_ = framesHaveTransparency();
    else
        ZgImageTexture::computeTransparency();
}

unsigned int ZgTexture2d::target() const {
    // An image one pixel high, such as 256 x 1, becomes a one-dimensional texture. Upload, bind
    // and unbind all ask here, so the height must not change while the texture is uploaded or
    // bound.
    return image_.height == 1 ? GL_TEXTURE_1D : GL_TEXTURE_2D;
}

void ZgTexture2d::uploadImage() {
    if (!image_.pixels)
        return;
    GLenum format = pixelFormat(image_.components);
    GLenum t = target();
    bool oneD = t == GL_TEXTURE_1D;
    glBindTexture(t, glName());
    // A one-row image is sampled with exact texel values and clamped at its ends; other images are
    // blended across mipmaps and repeated. The mipmap filter makes the glGenerateMipmap call below
    // necessary, as the texture would be incomplete without it.
    glTexParameteri(t, GL_TEXTURE_MIN_FILTER, oneD ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(t, GL_TEXTURE_MAG_FILTER, oneD ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(t, GL_TEXTURE_WRAP_S, oneD ? GL_CLAMP : GL_REPEAT);
    glTexParameteri(t, GL_TEXTURE_WRAP_T, oneD ? GL_CLAMP : GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    GLenum proxy = oneD ? GL_PROXY_TEXTURE_1D : GL_PROXY_TEXTURE_2D;
    int w = image_.width;
    int h = image_.height;
    // The image's own size is tried first, so a 300 x 200 image goes up unscaled where the GL
    // takes it. Otherwise the tries are 256 x 128, 128 x 64 and so on.
    if (!proxyAccepts(proxy, format, w, h, false)) {
        // The largest power-of-two size the GL takes, halving each side.
        w = floorPowerOfTwo(image_.width);
        h = oneD ? 1 : floorPowerOfTwo(image_.height);
        while (!proxyAccepts(proxy, format, w, h, false)) {
            if (w <= 1 && h <= 1) {
                w = h = 0;
                break;
            }
            w = w >= 2 ? w / 2 : w;
            h = h >= 2 ? h / 2 : h;
        }
    }
    uploadLevel0(t, image_, format, w, h);
    // At 0 by 0 there is no level 0 from which mipmaps could be made.
    if (w > 0 && h > 0)
        glGenerateMipmap(t);
    glBindTexture(t, 0);
}

void ZgTexture2d::bindGL() {
    GLenum t = target();
    glEnable(t);
    glBindTexture(t, glName());
}

void ZgTexture2d::unbindGL() {
    GLenum t = target();
    glBindTexture(t, 0);
    glDisable(t);
}

void ZgTexture2d::load(const ZtStr& path, const ZtStr& alphaPath) {
    if (ZgLoadImageSequence(*this, path))
        return;
    // Alpha is asked for exactly when an override is given, because applyAlphaOverride writes into
    // this image's own alpha.
    if (!readImage(path, !alphaPath.isNull()))
        return;
    // Comes before the override, which applies the same limit of 250 to the values it writes.
    roundUpAlpha(image_);
    if (!alphaPath.isNull())
        applyAlphaOverride(alphaPath);
    finishLoad(path);
}

void ZgTexture2d::applyAlphaOverride(const ZtStr& alphaPath) {
    // A failed read leaves the texture's own alpha, and its messages become
    // warnings.
    const ZtErrorMark mark;
    // The mark is set before the read, so that only the messages added by this read are turned
    // into warnings.
    int w = 0, h = 0, c = 0;
    unsigned char* grey =
        ZgReadGreyImage(alphaPath.chars(), w, h, c, false, image_.width, image_.height, openAlpha_);
    if (!grey) {
        mark.demoteAdded();
        return;
    }
    if (c == 1 || c == 2) {
        // Only the area common to both images is changed. With a 100 x 80 image and a 64 x 64
        // override, the pixels beyond 64 in either direction keep their own alpha.
        int width = w < image_.width ? w : image_.width;
        int height = h < image_.height ? h : image_.height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The override's grey value becomes the alpha: 120 is stored as 120, and 252 as
                // 255.
                int alpha = ZgImageGrey(grey, w, h, c, x, y);
                ZgSetImageAlpha(image_.pixels, image_.width, image_.height, image_.components, x, y,
                                alpha >= 250 ? 255 : alpha);
            }
    } else {
        ZtAddWarning(ZtStr("Invalid alpha override image ") + alphaPath +
                     ZtStr().sprintf(". This image has %d components. Expecting an image with 1 "
                                     "component (grayscale) or 2 components (grayscale+alpha).",
                                     c));
    }
    ZgFreeImageBuffer(grey);
    alphaStamp_ = ZtFileStamp(alphaPath);
    alphaStamp_.update(false);
}

// ---------------------------------------------------------------------------
// ZgTextureSphere

ZgTextureSphere::~ZgTextureSphere() { releaseResources(); }

void ZgTextureSphere::uploadImage() {
    if (!image_.pixels)
        return;
    GLenum format = pixelFormat(image_.components);
    int w = 0, h = 0;
    powerOfTwoSize(GL_PROXY_TEXTURE_2D, format, image_, w, h);
    glBindTexture(GL_TEXTURE_2D, glName());
    // Linear filtering without mipmaps lets level 0 alone make the texture complete, so none are
    // generated here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    uploadLevel0(GL_TEXTURE_2D, image_, format, w, h);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ZgTextureSphere::bindGL() {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glName());
    // Sphere mapping lets the GL compute S and T from the view direction and the normal, so the
    // drawn geometry needs no texture coordinates of its own. unbindGL has to switch the
    // generation off again, or textures drawn later would use it.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void ZgTextureSphere::unbindGL() {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void ZgTextureSphere::load(const ZtStr& path, const ZtStr&) {
    if (ZgLoadImageSequence(*this, path))
        return;
    if (readImage(path, false))
        finishLoad(path);
}

// ---------------------------------------------------------------------------
// ZgTextureCube

ZgTextureCube::~ZgTextureCube() {
    releaseResources();
    faceStamps_.freeStorage();
}

void ZgTextureCube::releaseResources() {
    // The faces have their own images here instead of a single one, so each of them is released
    // after the shared part.
    releaseCommon();
    for (ZgTextureImage& face : faces_)
        face.release();
}

bool ZgTextureCube::hasChanged() const {
    // One changed face file is enough to report a change. Only faces that load has read have a
    // stamp, so an unloaded texture reports none.
    for (int i = 0; i < faceStamps_.count; ++i)
        if (faceStamps_.items[i].hasChanged(false))
            return true;
    return false;
}

void ZgTextureCube::computeTransparency() {
    transparent_ = false;
    for (const ZgTextureImage& face : faces_)
        if (imageHasTransparency(face)) {
            transparent_ = true;
            return;
        }
}

// Puts the suffix between base name and extension: "sky/room.png" with face 0 gives
// "sky/room_r.png". The split extension comes without its dot, which is why the dot is added here.
ZtStr ZgTextureCube::faceFileName(const ZtStr& path, int face) {
    ZtStr dir, base, ext;
    ZtSplitPath(path.chars(), &dir, &base, &ext);
    ZtStr name = base + FaceSuffixes[face];
    if (!ext.isNull())
        name = name + "." + ext;
    return dir.isNull() ? name : ZtJoinPath(dir, name);
}

ZtDArray<ZtStr> ZgTextureCube::imageNames(const ZtStr* entries, int count) const {
    // The face an entry names within a set of the prefix and extension, or
    // -1; with no prefix given, the entry's own prefix is stored.
    auto faceOf = [](const ZtStr& entry, ZtStr& prefix, ZtStr& ext, bool first) {
        ZtStr base, e;
        ZtSplitPath(entry.chars(), nullptr, &base, &e);
        // A base name of only two characters would leave an empty prefix, so it cannot name a
        // face.
        if (base.length() <= 2)
            return -1;
        ZtStr p = base.dropLast(2);
        if (first) {
            prefix = p;
            ext = e;
        } else if (p != prefix || e != ext) {
            return -1;
        }
        ZtStr suffix = base.right(2);
        for (int f = 0; f < FaceCount; ++f)
            if (suffix == FaceSuffixes[f])
                return f;
        return -1;
    };
    ZtDArray<ZtStr> names;
    int i = 0;
    while (i < count) {
        ZtStr prefix, ext;
        int j = i;
        int marked = 0;
        // Collects a run of neighbouring entries with one prefix and extension, at most one per
        // face, in any order of suffixes. The six files room_b.png to room_u.png thus yield the
        // single name "room.png".
        while (j < count && j < i + FaceCount) {
            int face = faceOf(entries[j], prefix, ext, j == i);
            if (face < 0)
                break;
            marked |= 1 << face;
            ++j;
        }
        // All six bits, 63, must be set. Six entries with a duplicate suffix leave a bit empty, so
        // that run gives no name.
        if (marked == (1 << FaceCount) - 1)
            names.append(ext.isNull() ? prefix : prefix + "." + ext);
        // Goes on at the entry that ended the run, as it may begin the next set. An entry that
        // names no face is stepped over singly, which keeps the loop moving.
        i = j > i ? j : i + 1;
    }
    return names;
}

void ZgTextureCube::uploadImage() {
    glBindTexture(GL_TEXTURE_CUBE_MAP, glName());
    for (int f = 0; f < FaceCount; ++f) {
        const ZgTextureImage& image = faces_[f];
        if (!image.pixels)
            continue;
        // Format and size are worked out for each face from its own image, and a face without
        // pixels is passed over.
        GLenum format = pixelFormat(image.components);
        int w = 0, h = 0;
        powerOfTwoSize(GL_PROXY_TEXTURE_CUBE_MAP, format, image, w, h);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        uploadLevel0(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), image, format, w, h);
    }
}

void ZgTextureCube::bindGL() {
    glBindTexture(GL_TEXTURE_CUBE_MAP, glName());
    glEnable(GL_TEXTURE_CUBE_MAP);
    // Reflection mapping generates three coordinates, as a cube map is looked up by direction.
    for (GLenum coord : {GL_S, GL_T, GL_R})
        glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    // The reflection vector is computed from the normal, so normals have to be of unit length even
    // when the model-view matrix scales them.
    glEnable(GL_NORMALIZE);
}

void ZgTextureCube::unbindGL() {
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
}

void ZgTextureCube::load(const ZtStr& path, const ZtStr&) {
    if (ZgLoadImageSequence(*this, path))
        return;
    for (int f = 0; f < FaceCount; ++f) {
        ZtStr file = faceFileName(path, f);
        int w = 0, h = 0, c = 0;
        // Faces are read with the top row first, unlike the other kinds, and always opened by
        // path, as no opened file is passed on.
        unsigned char* pixels = readTextureImage(file, w, h, c, true, false);
        if (!pixels)
            break;
        // The first face sets the size. After a 512 x 512 first face, a 256 x 256 one is reported
        // and its buffer freed here, because no face has taken it over yet.
        if (f > 0 && (w != width_ || h != height_)) {
            // One size serves every face when uploading.
            ZgFreeImageBuffer(pixels);
            ZtAddError(ZtStr("The cube map face \"") + file +
                       ZtStr().sprintf("\" is %d x %d pixels, but the faces before it are %d x %d.",
                                       w, h, width_, height_));
            ZtError("Unable to read texture '%s'.", file.chars());
            break;
        }
        width_ = w;
        height_ = h;
        components_ = c;
        faces_[f].take(pixels, w, h, c);
        // The stamp is appended only after the face is accepted, so hasChanged watches just the
        // files whose pixels are in use.
        faceStamps_.append(ZtFileStamp(file));
        faceStamps_.items[faceStamps_.count - 1].update(false);
    }
    computeTransparency();
}
