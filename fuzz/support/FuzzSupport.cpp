/*
 * Gives the fuzz targets their files on disk and their way to stop. The file helpers that take a
 * bare name build on scratchDir, which keeps its path in theScratchDir and registers the removal
 * at exit, while writeCompressed and cutFile take a full path. Trouble with the scratch directory
 * or a plain write exits with status 2, whereas a broken check goes through fail.
 */
#include "fuzz/support/FuzzSupport.h"

#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vfuzz {

namespace {

std::string theScratchDir;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

void removeScratchDir() {
    // FTW_DEPTH visits a directory's contents before the directory itself, which remove needs to
    // find empty; FTW_PHYS keeps the walk from following symbolic links out of the tree.
    if (!theScratchDir.empty())
        ::nftw(theScratchDir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

std::string textUpToZero(const uint8_t* data, size_t size) {
    const void* zero = std::memchr(data, 0, size);
    size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    return std::string(reinterpret_cast<const char*>(data), n);
}

const std::string& scratchDir() {
    if (theScratchDir.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/varko-fuzz-XXXXXX";
        // mkdtemp replaces the X's in templ itself, so templ holds the real path afterwards.
        if (!::mkdtemp(templ.data())) {
            std::fprintf(stderr, "mkdtemp failed: %s\n", std::strerror(errno));
            std::exit(2);
        }
        theScratchDir = templ;
        std::atexit(removeScratchDir);
    }
    return theScratchDir;
}

std::string writeScratchFile(const std::string& name, const void* data, size_t size) {
    std::string path = scratchDir() + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (fd >= 0 && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The close counts as part of the write, since some errors are reported only there.
    if (fd < 0 || left > 0 || ::close(fd) != 0) {
        std::fprintf(stderr, "Cannot write the scratch file %s: %s\n", path.c_str(),
                     std::strerror(errno));
        std::exit(2);
    }
    return path;
}

std::string writeScratchFile(const std::string& name, const std::string& bytes) {
    return writeScratchFile(name, bytes.data(), bytes.size());
}

void writeCompressed(const std::string& path, const std::string& bytes) {
    ZtErrorState es;
    ZtCompOFStream out(path.c_str(), &es);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.close() || es.hasMessages())
        fail("the bytes do not write through the compressed-file stream");
}

bool cutFile(const std::string& path, size_t seed) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size <= 11)
        return false;
    // The remainder is at most size - 11, so at least one byte goes: a 100-byte file with seed
    // 1000 gives 3 % 90 = 3 and keeps 13 bytes.
    off_t keep = 10 + static_cast<off_t>(seed % 997) % (st.st_size - 10);
    return ::truncate(path.c_str(), keep) == 0;
}

void removeScratchFile(const std::string& name) {
    ::unlink((scratchDir() + "/" + name).c_str());
}

void writeScratchFiles(const std::string& text, const char* const* names, size_t count) {
    static const char kSeparator[] = "\n@@\n";
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        // pos passes the end only when the previous part had no separator after it: "A\n@@\nB" has
        // 6 bytes, and pos goes 0, 5, 10. A separator at the very end leaves pos equal to the
        // size, which writes an empty file.
        if (pos > text.size()) {
            removeScratchFile(names[i]);
            continue;
        }
        size_t end = text.find(kSeparator, pos);
        if (end == std::string::npos || i + 1 == count)
            end = text.size();
        writeScratchFile(names[i], text.substr(pos, end - pos));
        pos = end + sizeof kSeparator - 1;
    }
}

void fail(const char* what) { ZtFatal("Fuzz check failed: %s\n", what); }

}  // namespace vfuzz
