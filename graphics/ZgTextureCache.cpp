#include "graphics/ZgTextureCache.h"

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtPathVariables.h"
#include "base/ZtStrMatcher.h"
#include "graphics/ZgGLExtensions.h"
#include "graphics/ZgTexture.h"

#include <dirent.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

namespace {

using CacheMap = std::map<ZgTextureKey, ZgTexture*>;

// The map's entries are destroyed at exit; the textures are not, because no
// OpenGL context is left to free their objects in.
CacheMap& cache() {
    static CacheMap map;
    return map;
}

ZtFileStamp stampOf(const ZtStr& path) {
    ZtFileStamp stamp(ZtExpandPath(path));
    stamp.update(false);
    return stamp;
}

// Whether a path's last component names an image sequence ("%N" in it).
bool isSequenceName(const ZtStr& last, int* percent = nullptr) {
    int at = 0;
    if (last.isNull() || !last.findChar('%', &at) || last.chars()[at + 1] != 'N')
        return false;
    if (percent)
        *percent = at;
    return true;
}

// realpath(3) as a string; null when the path cannot be resolved.
ZtStr resolvedPath(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    if (!resolved)
        return ZtStr();
    ZtStr out(resolved);
    std::free(resolved);
    return out;
}

// Set while the frames of a sequence load, so that a frame's own name is
// never taken for a sequence again (a name such as "%Nx" matches itself).
int sequenceDepth = 0;

// Every character with a meaning in an extended regular expression gets a
// backslash, so that prefix and suffix match only themselves.
ZtStr escapedForRegex(const ZtStr& text) {
    ZtStr out("");
    for (const char* p = text.chars(); *p; ++p) {
        if (std::strchr(".+$^*?()[]{}|\\", *p))
            out += "\\";
        char c[2] = {*p, '\0'};
        out += c;
    }
    return out;
}

int compareEntries(const struct dirent** a, const struct dirent** b) {
    return ZgNaturalCompare((*a)->d_name, (*b)->d_name);
}

// The names in dir, in natural order; none when it cannot be listed.
ZtDArray<ZtStr> listNaturally(const char* dir) {
    ZtDArray<ZtStr> names;
    struct dirent** entries = nullptr;
    int n = ::scandir(dir, &entries, nullptr, compareEntries);
    for (int i = 0; i < n; ++i) {
        names.append(ZtStr(entries[i]->d_name));
        std::free(entries[i]);
    }
    std::free(entries);
    return names;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZgTextureKey

ZgTextureKey::ZgTextureKey(const ZtStr& imagePath)
    : image(stampOf(imagePath)), imageFile(ZgTextureFileOf(image.path)) {}

ZgTextureKey::ZgTextureKey(const ZtStr& imagePath, const ZtStr& alphaPath)
    : image(stampOf(imagePath)),
      alpha(alphaPath.isNull() ? ZtFileStamp() : stampOf(alphaPath)),
      imageFile(ZgTextureFileOf(image.path)),
      alphaFile(ZgTextureFileOf(alpha.path)) {}

bool ZgTextureKey::operator<(const ZgTextureKey& other) const {
    if (imageFile != other.imageFile)
        return imageFile < other.imageFile;
    if (image.mtime != other.image.mtime)
        return image.mtime < other.image.mtime;
    if (alphaFile.isNull() || other.alphaFile.isNull())
        return alphaFile.isNull() && !other.alphaFile.isNull();
    if (alphaFile != other.alphaFile)
        return alphaFile < other.alphaFile;
    return alpha.mtime < other.alpha.mtime;
}

ZtStr ZgTextureFileOf(const ZtStr& path) {
    if (path.isNull() || path.length() == 0 || path.chars()[path.length() - 1] == '/')
        return path;
    const ZtStr last = ZtBaseName(path.chars());
    // A sequence's name stands for the folder's matching entries, whatever
    // a file of that very name may be.
    if (!isSequenceName(last)) {
        ZtStr file = resolvedPath(path.chars());
        if (!file.isNull())
            return file;
    }
    ZtStr dir = ZtDirName(path.chars());
    ZtStr folder = resolvedPath(dir.isNull() ? "." : dir.chars());
    return folder.isNull() ? path : ZtJoinPath(folder, last);
}

ZgTexture* ZgTextureKey::texture(int type) const {
    CacheMap& map = cache();
    auto found = map.find(*this);
    if (found != map.end())
        return found->second;

    ZgTexture* texture = nullptr;
    switch (type) {
    case ZgTexture::Type2d: texture = new (std::nothrow) ZgTexture2d; break;
    case ZgTexture::TypeSphere: texture = new (std::nothrow) ZgTextureSphere; break;
    case ZgTexture::TypeCube:
        if (!ZgHasFeature(ZgFeatureCubeMap)) {
            ZtError("System does not support cube mapping");
            return nullptr;
        }
        texture = new (std::nothrow) ZgTextureCube;
        break;
    default: ZtError("Not a valid texture type: %d", type); return nullptr;
    }
    if (!texture) {
        ZtError("Insufficient memory to load texture.");
        return nullptr;
    }
    // Judged by what this load added: an error the state held before does
    // not make every later texture fail.
    ZtErrorMark mark;
    texture->loadFiles(image.path, alpha.path);
    if (mark.errorAdded()) {
        delete texture;
        return nullptr;
    }
    auto inserted = map.emplace(*this, texture);
    if (!inserted.second) {
        // Loading put the same key in (a sequence never takes a file of its
        // own name as a frame, so this is only a guard).
        delete texture;
        return inserted.first->second;
    }
    return texture;
}

// ---------------------------------------------------------------------------
// ZgTextureCache

void ZgTextureCache::release(const ZgTextureKey& key) {
    CacheMap& map = cache();
    auto found = map.find(key);
    if (found == map.end())
        return;
    ZgTexture* texture = found->second;
    map.erase(found);
    delete texture;
}

void ZgTextureCache::clear() {
    CacheMap& map = cache();
    while (!map.empty()) {
        ZgTexture* texture = map.begin()->second;
        map.erase(map.begin());
        delete texture;
    }
}

int ZgTextureCache::size() { return static_cast<int>(cache().size()); }

// ---------------------------------------------------------------------------
// Image sequences

bool ZgLoadImageSequence(ZgTexture& texture, const ZtStr& path) {
    if (sequenceDepth > 0)
        return false;
    ZtStr dir = ZtDirName(path.chars());
    ZtStr last = ZtBaseName(path.chars());
    int percent = 0;
    if (!isSequenceName(last, &percent))
        return false;
    ZtStr expression = escapedForRegex(last.left(percent)) + "[0-9]*" +
                       escapedForRegex(last.dropFirst(percent + 2));
    ZtStrMatcher matcher;
    matcher.setPattern(expression.chars(), false, false);

    // Without a directory the current one is listed, and frames are named
    // "./name" so that no part of a name can pass for a prefix.
    ZtStr listed = dir.isNull() ? ZtStr(".") : dir;
    ZtDArray<ZtStr> entries = listNaturally(listed.chars());
    ZtDArray<ZtStr> names = texture.imageNames(entries.items, entries.count);
    ZtDArray<ZtStr> paths;
    // A file named like the sequence itself is no frame of it (it would take
    // the sequence's own key in the cache).
    for (int i = 0; i < names.count; ++i)
        if (names.items[i] != last && matcher.match(names.items[i].chars()))
            paths.append(ZtJoinPath(listed, names.items[i]));
    if (paths.count == 0)
        return false;

    texture.frames_.setSizeFill(paths.count, nullptr);
    bool failed = false;
    ++sequenceDepth;
    for (int i = 0; i < paths.count && !failed; ++i) {
        ZtErrorMark mark;
        texture.frames_.items[i] = ZgTextureKey(paths.items[i]).texture(texture.type());
        failed = mark.errorAdded();
    }
    --sequenceDepth;
    if (failed)
        texture.frames_.freeStorage();
    texture.computeTransparency();
    return true;
}

int ZgNaturalCompare(const char* a, const char* b) {
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    for (;;) {
        if (*a == '\0')
            return *b == '\0' ? 0 : -1;
        if (*b == '\0')
            return 1;
        if (isDigit(*a) && isDigit(*b)) {
            // Runs of digits compare as numbers of any length: leading zeros
            // dropped, then the longer run is the larger number, then digit
            // by digit.
            while (*a == '0' && isDigit(a[1]))
                ++a;
            while (*b == '0' && isDigit(b[1]))
                ++b;
            const char* endA = a;
            const char* endB = b;
            while (isDigit(*endA))
                ++endA;
            while (isDigit(*endB))
                ++endB;
            if (endA - a != endB - b)
                return (endA - a) < (endB - b) ? -1 : 1;
            for (; a < endA; ++a, ++b)
                if (*a != *b)
                    return *a - *b;
            b = endB;
            continue;
        }
        if (*a != *b)
            return static_cast<signed char>(*a) - static_cast<signed char>(*b);
        ++a;
        ++b;
    }
}
