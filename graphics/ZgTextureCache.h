// The process-wide texture cache, the only way textures are made: it maps
// the image file (and the alpha-override file, when there is one) to the
// loaded texture and owns the textures. Files are told apart by what they
// are, not by how a path spells them: a file that opens is known by its
// device, inode, modification time, size and status change time, read from
// the descriptor the texture is then read through, and by the extension
// that chooses its reader, so that every name of it (relative or absolute, with "./" or
// "//", through a symbolic link, a hard link or a bind mount) gives the one
// texture, read and uploaded once; a name that
// opens no file (a sequence's "%N" name, a cube map's base name, a missing
// file) is known by ZgTextureFileOf. A file changed on disk gives a new key
// and so a fresh texture when next asked for: also one rewritten in place
// with its modification time set back (cp -p over it, rsync --inplace -t,
// an archive unpacked over it), whose size or status change time still
// tell, as no program can set the change time back.
//
// Whoever keeps a texture holds it (ZgTextureCache::hold, as materials
// do); the texture is deleted, with its pixels and its OpenGL object, when
// its last holder lets it go, so that a model replaced by another gives its
// textures back.
//
// A texture that cannot be made is tried once while a failure scope lives
// (a model's load holds one): later requests for its file, however spelt,
// give null without a word, its reasons having been said with the first.
//
// Also image sequences: a file name holding "%N" stands for the directory's
// entries that match it with any run of digits in its place, in natural
// order, which become the frames of the texture.
//
//   sequence name   water%N.tif   (prefix "water", suffix ".tif")
//   matches         every entry containing prefix, digits (maybe none), suffix
//   frames          water1.tif water2.tif water10.tif   (natural order)
//
// Not thread-safe: used only from the thread of the Xt event loop.
#pragma once

#include "base/ZtStr.h"

#include <cstdint>

class ZgTexture;

// What the cache tells one file by.
struct ZgTextureFileId {
    bool opened = false;  // the file opened: the numbers and extension hold
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t mtimeNs = 0;  // modification time, nanoseconds since 1970
    int64_t size = 0;     // bytes
    int64_t ctimeNs = 0;  // status change time, nanoseconds since 1970
    ZtStr extension;      // of the name, in lower case, which chooses the reader; null for none
    ZtStr name;           // not opened: ZgTextureFileOf of the path; null for no path

    // Opened files first, by device, inode, modification time, size,
    // change time and extension; then names by text, null first.
    bool operator<(const ZgTextureFileId& other) const;
};

class ZgTextureKey {
public:
    // Paths are expanded ($NAME from the environment) and opened (a
    // sequence's "%N" name is not); a file that opens is known by what its
    // descriptor says, and is what a load reads, whatever the name leads to
    // by then. The descriptors are closed with the key.
    explicit ZgTextureKey(const ZtStr& imagePath);
    ZgTextureKey(const ZtStr& imagePath, const ZtStr& alphaPath);
    ~ZgTextureKey();
    ZgTextureKey(const ZgTextureKey&) = delete;
    ZgTextureKey& operator=(const ZgTextureKey&) = delete;

    // The cached texture of the key, made and loaded on first use from the
    // paths as given; null, with the reasons on the global error state, when
    // the load reported an error (nothing is cached then, but for the
    // failure itself while a failure scope lives). type: ZgTexture::Type2d,
    // TypeSphere or TypeCube. A texture cached under the key is returned
    // whatever its type and however its paths were spelt. Within a failure
    // scope, a key that failed before gives null with nothing said, and
    // *toldBefore (when given) is set; it is cleared otherwise.
    ZgTexture* texture(int type, bool* toldBefore = nullptr) const;

    // By image file, then by alpha file.
    bool operator<(const ZgTextureKey& other) const;

    ZtStr imagePath;  // the path as given, expanded: what is read
    ZtStr alphaPath;  // null without alpha override
    ZgTextureFileId imageFile;
    ZgTextureFileId alphaFile;  // no name and not opened without alpha override

private:
    int imageFd_ = -1;  // the opened image file, or -1
    int alphaFd_ = -1;
};

// The file an expanded texture path names, one text for every spelling of
// it: the path made absolute with ".", "..", repeated '/' and symbolic links
// resolved. A name that is no file here (a sequence's "%N" name, which is
// never resolved itself, a cube map's base name, a missing file) keeps its
// last component and has its folder resolved; a path whose folder cannot be
// resolved, or that ends in '/', is returned as it is. Null for null.
ZtStr ZgTextureFileOf(const ZtStr& path);

class ZgTextureCache {
public:
    // A holder more for a texture the cache made; nothing for any other.
    static void hold(ZgTexture* texture);
    // A holder less; the last one gone, the texture leaves the cache and is
    // deleted (its OpenGL object too, in the context current then). Nothing
    // for a texture the cache did not make (or null).
    static void letGo(ZgTexture* texture);
    // Removes the key's entry and deletes its texture, unless something
    // holds it; nothing for a key not cached.
    static void release(const ZgTextureKey& key);
    // Deletes every texture in the cache that nothing holds, and forgets the
    // failures.
    static void clear();
    // The textures cached (failures not counted).
    static int size();
    // How many holders the texture has; 0 for one the cache did not make.
    static int holders(const ZgTexture* texture);
};

// While one lives (they nest), a key whose texture could not be made stays
// in the cache as a failure: asked again, it gives null with nothing said
// instead of being read again. The failures go when the outermost ends, so
// that a later load tries the file again (memory may have come back, the
// file may be readable by now).
class ZgTextureFailureScope {
public:
    ZgTextureFailureScope();
    ~ZgTextureFailureScope();
    ZgTextureFailureScope(const ZgTextureFailureScope&) = delete;
    ZgTextureFailureScope& operator=(const ZgTextureFailureScope&) = delete;
};

// When path's last component holds "%N", fills the texture's frames from the
// matching files of its directory (the current one when path has none; a
// file named like the sequence itself is not one of them) and
// answers true, even when no frame could be loaded (the frames are then
// empty and the reasons are on the global error state). False for a plain
// name, when nothing matches, and inside the loading of a sequence's frames
// (frames are plain files): the caller then loads the file itself.
bool ZgLoadImageSequence(ZgTexture& texture, const ZtStr& path);

// The order of directory entries in sequences: runs of digits compare as
// numbers (frame9 before frame10; frame010 equals frame10 there), other
// characters as signed chars, and a name that is the beginning of another
// comes first. Negative, 0 or positive.
int ZgNaturalCompare(const char* a, const char* b);
