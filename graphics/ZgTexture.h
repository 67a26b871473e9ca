// Textures: the pixels of one image file (six for a cube map) kept in memory,
// uploaded into an OpenGL texture object and bound on one of five texture
// units. Three kinds: ZgTexture2d (a 1-D texture for images one row high),
// ZgTextureSphere and ZgTextureCube, the last two with generated texture
// coordinates. Any of them may instead be an image sequence: frame textures
// of which the current one is bound. Textures are made, loaded and owned by
// the texture cache (ZgTextureCache.h), which deletes one once nothing holds
// it; the materials give them their units, upload and bind them with a
// context current. Not thread-safe.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtFiles.h"
#include "base/ZtStr.h"
#include "base/ZtTexture.h"

// One image in the pixel-buffer layout of ZgImage.h.
struct ZgTextureImage {
    ZgTextureImage() = default;
    ZgTextureImage(const ZgTextureImage&) = delete;
    ZgTextureImage& operator=(const ZgTextureImage&) = delete;
    ~ZgTextureImage() { release(); }

    // Takes the buffer (owned from now on) in place of the present one.
    void take(unsigned char* buffer, int w, int h, int c);
    // A new uninitialised buffer of that size in place of the present one.
    void allocate(int w, int h, int c);
    // Zeroes every byte of the buffer.
    void clear();
    void release();

    int width = -1;  // -1 until loaded
    int height = -1;
    int components = 0;               // 1..4
    unsigned char* pixels = nullptr;  // owned; null until loaded
};

class ZgTexture : public ZtTexture {
public:
    // type()
    enum { Type2d = 0, TypeSphere = 1, TypeCube = 2 };
    static const int UnitCount = 5;  // units 0..4

    ZgTexture(const ZgTexture&) = delete;
    ZgTexture& operator=(const ZgTexture&) = delete;
    ~ZgTexture() override;

    // --- What each kind does
    virtual bool hasTransparency() const = 0;
    virtual void computeTransparency() = 0;
    virtual int type() const = 0;
    // An image file changed on disk since it was read.
    virtual bool hasChanged() const = 0;
    // Records the current modification times.
    virtual void updateStamps() = 0;
    // The names an image sequence can be built from, out of a directory
    // listing (entry names in listing order).
    virtual ZtDArray<ZtStr> imageNames(const ZtStr* entries, int count) const = 0;
    // Sends the pixels to the texture object (which the caller has made).
    virtual void uploadImage() = 0;
    // Enables and binds the texture object on the active unit, with the
    // kind's texture-coordinate generation; unbindGL undoes it.
    virtual void bindGL() = 0;
    virtual void unbindGL() = 0;
    // Reads the image file(s); failures go to the global error state. A null
    // alphaPath: no alpha override.
    virtual void load(const ZtStr& path, const ZtStr& alphaPath) = 0;

    // --- Common to all kinds
    bool isUploaded() const { return glName_ > 0; }
    unsigned int glName() const { return glName_; }
    // Makes the texture object when there is none, then uploads the frames
    // not yet uploaded, or the texture's own pixels. An upload OpenGL
    // refuses (out of memory) is said on the global error state: OpenGL's
    // reason, then "Unable to upload texture '<file>'."; false then. The
    // texture counts as uploaded either way (it draws as OpenGL left it,
    // without pixels), so that a failure is said once. Errors OpenGL held
    // before are written to standard error first, not blamed on the texture.
    bool upload();
    // Binds the current frame's texture (following frames down) on that
    // texture's unit, unless it is already the one bound there or the unit
    // is not offered.
    void bind();
    // Records path as the file, then loads. openImage and openAlpha, when 0
    // or more, are descriptors that ZtOpenRegularFile gave for path and
    // alphaPath: those files are read, whatever the names lead to by now
    // (they stay the caller's to close).
    void loadFiles(const ZtStr& path, const ZtStr& alphaPath, int openImage = -1,
                   int openAlpha = -1);

    void setFrame(int index) { currentFrame_ = index; }
    int currentFrame() const { return currentFrame_; }
    const ZtDArray<ZgTexture*>& frames() const { return frames_; }
    int components() const { return components_; }
    void setIntSetting(int value) { intSetting_ = value; }
    void setBoolSetting(bool value) { boolSetting_ = value; }

    ZtStr file;    // the path loadFiles read (a cube map's base name); null before
    int unit = 0;  // texture unit 0..4; set by the material

protected:
    ZgTexture() = default;
    // What every kind's releaseResources does first: when uploaded, unbinds
    // every unit and deletes the texture object; lets the frames go.
    void releaseCommon();
    // Empties the frames, letting go of each (the cache deletes a frame
    // nothing else holds).
    void letFramesGo();
    // The frame textures' transparency; false without frames.
    bool framesHaveTransparency() const;

    int components_ = 0;           // of the loaded image
    ZtDArray<ZgTexture*> frames_;  // an image sequence's frames, held from the cache
    int openImage_ = -1;           // while loadFiles runs: its openImage
    int openAlpha_ = -1;           // ... and its openAlpha

private:
    friend bool ZgLoadImageSequence(ZgTexture& texture, const ZtStr& path);

    int intSetting_ = 1;
    bool boolSetting_ = false;
    unsigned int glName_ = 0;  // 0 until upload
    int currentFrame_ = 0;
};

// The texture bound on each unit, or null.
extern ZgTexture* ZgBoundTextures[ZgTexture::UnitCount];
// Unbinds the texture of every unit that has one (selecting the unit), then
// selects unit 0.
void ZgUnbindAllTextures();

// ---------------------------------------------------------------------------
// [SECTION] What the 2-D and the sphere-map textures share: one image, the
// stamp of its file and the transparent flag.
class ZgImageTexture : public ZgTexture {
public:
    ~ZgImageTexture() override;

    bool hasTransparency() const override { return transparent_; }
    // Whether the image has an alpha other than 255.
    void computeTransparency() override;
    bool hasChanged() const override { return imageStamp_.hasChanged(false); }
    // Every entry's name.
    ZtDArray<ZtStr> imageNames(const ZtStr* entries, int count) const override;

    void releaseResources();
    // A new uninitialised image of that size (in the layout of ZgImage.h) in
    // place of the present one; clearImage zeroes it.
    void allocateImage(int width, int height, int components);
    void clearImage();

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const unsigned char* pixels() const { return image_.pixels; }
    unsigned char* pixels() { return image_.pixels; }
    const ZtFileStamp& imageStamp() const { return imageStamp_; }

protected:
    ZgImageTexture() = default;
    // Reads path (bottom row first) into the image, with an alpha channel
    // when asked; false after the messages.
    bool readImage(const ZtStr& path, bool withAlpha);
    // Sets the image stamp to path with its time, then the transparency.
    void finishLoad(const ZtStr& path);

    ZgTextureImage image_;
    ZtFileStamp imageStamp_;
    bool transparent_ = false;
};

// ---------------------------------------------------------------------------
// [SECTION] 2-D texture: a GL_TEXTURE_2D with mipmaps, or for an image one
// row high a GL_TEXTURE_1D with nearest filtering; an optional alpha-override
// image gives its alpha channel.
class ZgTexture2d : public ZgImageTexture {
public:
    ZgTexture2d() = default;
    ~ZgTexture2d() override;

    // With frames: whether a frame has transparency.
    void computeTransparency() override;
    int type() const override { return Type2d; }
    void updateStamps() override { imageStamp_.update(false); }
    void uploadImage() override;
    void bindGL() override;
    void unbindGL() override;
    void load(const ZtStr& path, const ZtStr& alphaPath) override;

    const ZtFileStamp& alphaStamp() const { return alphaStamp_; }

private:
    void applyAlphaOverride(const ZtStr& alphaPath);
    unsigned int target() const;

    ZtFileStamp alphaStamp_;  // null path: no alpha override
};

// ---------------------------------------------------------------------------
// [SECTION] Sphere-map texture: a GL_TEXTURE_2D at power-of-two size with
// sphere-map texture-coordinate generation.
class ZgTextureSphere : public ZgImageTexture {
public:
    ZgTextureSphere() = default;
    ~ZgTextureSphere() override;

    int type() const override { return TypeSphere; }
    void updateStamps() override {}
    void uploadImage() override;
    void bindGL() override;
    void unbindGL() override;
    // The alpha path is not used.
    void load(const ZtStr& path, const ZtStr& alphaPath) override;
};

// ---------------------------------------------------------------------------
// [SECTION] Cube-map texture: six face images of one size, read from the
// files beside the named one with the suffixes "_r", "_l", "_u", "_d", "_f"
// and "_b" (positive X, negative X, positive Y, negative Y, positive Z,
// negative Z), with reflection-map texture-coordinate generation.
class ZgTextureCube : public ZgTexture {
public:
    static const int FaceCount = 6;

    ZgTextureCube() = default;
    ~ZgTextureCube() override;

    bool hasTransparency() const override { return transparent_; }
    void computeTransparency() override;
    int type() const override { return TypeCube; }
    bool hasChanged() const override;
    void updateStamps() override {}
    // One name per complete set of six face files: "a_b.tif" ... "a_u.tif"
    // give "a.tif".
    ZtDArray<ZtStr> imageNames(const ZtStr* entries, int count) const override;
    void uploadImage() override;
    void bindGL() override;
    void unbindGL() override;
    // The alpha path is not used. Faces of different sizes are refused.
    void load(const ZtStr& path, const ZtStr& alphaPath) override;

    void releaseResources();
    // The file of face 0..5: sky.tif gives sky_r.tif for face 0.
    static ZtStr faceFileName(const ZtStr& path, int face);

    int width() const { return width_; }
    int height() const { return height_; }
    const ZgTextureImage& face(int i) const { return faces_[i]; }
    const ZtDArray<ZtFileStamp>& faceStamps() const { return faceStamps_; }

private:
    int width_ = -1;  // shared by the faces
    int height_ = -1;
    ZgTextureImage faces_[FaceCount];
    ZtDArray<ZtFileStamp> faceStamps_;  // one per face read, in face order
    bool transparent_ = false;
};
