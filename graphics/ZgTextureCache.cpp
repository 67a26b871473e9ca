#include "graphics/ZgTextureCache.h"

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtPathVariables.h"
#include "base/ZtStrMatcher.h"
#include "graphics/ZgGLExtensions.h"
#include "graphics/ZgTexture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <utility>

namespace {

// A texture's files: the image's and the alpha override's.
using CacheId = std::pair<ZgTextureFileId, ZgTextureFileId>;

struct CacheEntry {
    ZgTexture* texture = nullptr;  // null: a failure kept by a failure scope
    int holders = 0;
};

using CacheMap = std::map<CacheId, CacheEntry>;

// Made once and never destroyed: a model deleted as the process ends may
// still let its textures go. The textures left at exit are not deleted,
// because no OpenGL context is left to free their objects in.
struct CacheState {
    CacheMap entries;
    std::map<const ZgTexture*, CacheMap::iterator> byTexture;
    int failureScopes = 0;
};

CacheState& cache() {
    static CacheState* state = new CacheState;
    return *state;
}

// Removes the entry, then deletes its texture (whose frames may let go of
// entries of their own meanwhile).
void eraseEntry(CacheMap::iterator at) {
    CacheState& c = cache();
    ZgTexture* texture = at->second.texture;
    if (texture)
        c.byTexture.erase(texture);
    c.entries.erase(at);
    delete texture;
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

// Opens the expanded path when it names a file (a sequence's name outside a
// sequence's frames does not) and tells the file by what the descriptor
// says; otherwise by ZgTextureFileOf. The descriptor, or -1.
int openAndIdentify(const ZtStr& path, ZgTextureFileId& id) {
    id = ZgTextureFileId();
    if (path.isNull())
        return -1;
    const ZtStr last = ZtBaseName(path.chars());
    int fd = -1;
    struct stat st;
    if (sequenceDepth > 0 || !isSequenceName(last)) {
        fd = ZtOpenRegularFile(path.chars());
        if (fd >= 0 && ::fstat(fd, &st) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        id.name = ZgTextureFileOf(path);
        return -1;
    }
    id.opened = true;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.size = static_cast<int64_t>(st.st_size);
    id.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    ZtSplitPath(last.chars(), nullptr, nullptr, &id.extension);
    if (!id.extension.isNull())
        id.extension.toLower();
    return fd;
}

void closeIfOpen(int fd) {
    if (fd >= 0)
        ::close(fd);
}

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

bool ZgTextureFileId::operator<(const ZgTextureFileId& other) const {
    if (opened != other.opened)
        return opened;
    if (opened) {
        if (device != other.device)
            return device < other.device;
        if (inode != other.inode)
            return inode < other.inode;
        if (mtimeNs != other.mtimeNs)
            return mtimeNs < other.mtimeNs;
        if (size != other.size)
            return size < other.size;
        if (ctimeNs != other.ctimeNs)
            return ctimeNs < other.ctimeNs;
        if (extension.isNull() || other.extension.isNull())
            return extension.isNull() && !other.extension.isNull();
        return extension < other.extension;
    }
    if (name.isNull() || other.name.isNull())
        return name.isNull() && !other.name.isNull();
    return name < other.name;
}

ZgTextureKey::ZgTextureKey(const ZtStr& path) : imagePath(ZtExpandPath(path)) {
    imageFd_ = openAndIdentify(imagePath, imageFile);
}

ZgTextureKey::ZgTextureKey(const ZtStr& path, const ZtStr& alpha)
    : imagePath(ZtExpandPath(path)), alphaPath(alpha.isNull() ? ZtStr() : ZtExpandPath(alpha)) {
    imageFd_ = openAndIdentify(imagePath, imageFile);
    alphaFd_ = openAndIdentify(alphaPath, alphaFile);
}

ZgTextureKey::~ZgTextureKey() {
    closeIfOpen(imageFd_);
    closeIfOpen(alphaFd_);
}

bool ZgTextureKey::operator<(const ZgTextureKey& other) const {
    return CacheId(imageFile, alphaFile) < CacheId(other.imageFile, other.alphaFile);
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

ZgTexture* ZgTextureKey::texture(int type, bool* toldBefore) const {
    if (toldBefore)
        *toldBefore = false;
    CacheState& c = cache();
    const CacheId id(imageFile, alphaFile);
    auto found = c.entries.find(id);
    if (found != c.entries.end()) {
        if (!found->second.texture && toldBefore)
            *toldBefore = true;
        return found->second.texture;
    }

    // A failure is kept only while a scope wants it (as an entry without a
    // texture).
    auto failed = [&] {
        if (c.failureScopes > 0)
            c.entries.emplace(id, CacheEntry());
        return nullptr;
    };
    ZgTexture* texture = nullptr;
    switch (type) {
    case ZgTexture::Type2d: texture = new (std::nothrow) ZgTexture2d; break;
    case ZgTexture::TypeSphere: texture = new (std::nothrow) ZgTextureSphere; break;
    case ZgTexture::TypeCube:
        if (!ZgHasFeature(ZgFeatureCubeMap)) {
            ZtError("System does not support cube mapping");
            return failed();
        }
        texture = new (std::nothrow) ZgTextureCube;
        break;
    default: ZtError("Not a valid texture type: %d", type); return failed();
    }
    if (!texture) {
        ZtError("Insufficient memory to load texture.");
        return failed();
    }
    // Judged by what this load added: an error the state held before does
    // not make every later texture fail.
    ZtErrorMark mark;
    texture->loadFiles(imagePath, alphaPath, imageFd_, alphaFd_);
    if (mark.errorAdded()) {
        delete texture;
        return failed();
    }
    auto inserted = c.entries.emplace(id, CacheEntry{texture, 0});
    if (!inserted.second) {
        // Loading put the same key in (a sequence never takes a file of its
        // own name as a frame, so this is only a guard).
        delete texture;
        return inserted.first->second.texture;
    }
    c.byTexture.emplace(texture, inserted.first);
    return texture;
}

// ---------------------------------------------------------------------------
// ZgTextureCache

void ZgTextureCache::hold(ZgTexture* texture) {
    CacheState& c = cache();
    auto found = c.byTexture.find(texture);
    if (found != c.byTexture.end())
        ++found->second->second.holders;
}

void ZgTextureCache::letGo(ZgTexture* texture) {
    CacheState& c = cache();
    auto found = c.byTexture.find(texture);
    if (found == c.byTexture.end())
        return;
    CacheMap::iterator entry = found->second;
    if (--entry->second.holders <= 0)
        eraseEntry(entry);
}

int ZgTextureCache::holders(const ZgTexture* texture) {
    CacheState& c = cache();
    auto found = c.byTexture.find(texture);
    return found == c.byTexture.end() ? 0 : found->second->second.holders;
}

void ZgTextureCache::release(const ZgTextureKey& key) {
    CacheState& c = cache();
    auto found = c.entries.find(CacheId(key.imageFile, key.alphaFile));
    if (found != c.entries.end() && found->second.holders <= 0)
        eraseEntry(found);
}

void ZgTextureCache::clear() {
    // One at a time: deleting a sequence lets its frames go, which may erase
    // other entries.
    CacheMap& entries = cache().entries;
    for (;;) {
        auto unheld =
            std::find_if(entries.begin(), entries.end(),
                         [](const CacheMap::value_type& e) { return e.second.holders <= 0; });
        if (unheld == entries.end())
            return;
        eraseEntry(unheld);
    }
}

int ZgTextureCache::size() { return static_cast<int>(cache().byTexture.size()); }

ZgTextureFailureScope::ZgTextureFailureScope() { ++cache().failureScopes; }

ZgTextureFailureScope::~ZgTextureFailureScope() {
    CacheState& c = cache();
    if (--c.failureScopes > 0)
        return;
    for (auto at = c.entries.begin(); at != c.entries.end();)
        at = at->second.texture ? std::next(at) : c.entries.erase(at);
}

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
        bool toldBefore = false;
        ZgTexture* frame = ZgTextureKey(paths.items[i]).texture(texture.type(), &toldBefore);
        // A frame that failed before, its reasons said then, still fails
        // the sequence.
        if (toldBefore)
            ZtError("Unable to read texture '%s'.", paths.items[i].chars());
        ZgTextureCache::hold(frame);
        texture.frames_.items[i] = frame;
        failed = mark.errorAdded();
    }
    --sequenceDepth;
    if (failed)
        texture.letFramesGo();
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
