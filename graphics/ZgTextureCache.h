// The process-wide texture cache, the only way textures are made: it maps
// the image file (and the alpha-override file, when there is one), each with
// its modification time, to the loaded texture and owns the textures.
// Files are told apart by what they are, not by how a path spells them
// (ZgTextureFileOf): materials naming the same unchanged files share one
// texture, read and uploaded once, whether their paths are relative or
// absolute, hold "./" or "//", or go through a symbolic link. A file changed
// on disk gives a new key and so a fresh texture when next asked for.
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

#include "base/ZtFiles.h"
#include "base/ZtStr.h"

class ZgTexture;

class ZgTextureKey {
public:
    // Paths are expanded ($NAME from the environment), their times recorded
    // (0 when the file cannot be opened; compressed names are not tried)
    // and their files found (ZgTextureFileOf).
    explicit ZgTextureKey(const ZtStr& imagePath);
    ZgTextureKey(const ZtStr& imagePath, const ZtStr& alphaPath);

    // The cached texture of the key, made and loaded on first use from the
    // paths as given; null, with the reasons on the global error state, when
    // the load reported an error (nothing is cached then). type:
    // ZgTexture::Type2d, TypeSphere or TypeCube. A texture cached under the
    // key is returned whatever its type and however its paths were spelt.
    ZgTexture* texture(int type) const;

    // Image files by text, then image times; then a key without alpha path
    // first; then alpha files by text, then alpha times.
    bool operator<(const ZgTextureKey& other) const;

    ZtFileStamp image;  // the path as given, expanded: what is read
    ZtFileStamp alpha;  // null path and time 0 without alpha override
    ZtStr imageFile;    // ZgTextureFileOf(image.path): what keys compare
    ZtStr alphaFile;    // ZgTextureFileOf(alpha.path); null without alpha override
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
    // Removes the key's entry and deletes its texture; nothing for a key not
    // cached.
    static void release(const ZgTextureKey& key);
    // Deletes every texture in the cache and empties it.
    static void clear();
    static int size();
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
