/*
 * Each replacement block is filled before adopt frees the old one, so extend can still copy from
 * the held bytes and loadFile can give up without touching them. Blocks come from newBlock's new[]
 * and go back through delete[] in adopt or the destructor. The file methods add the detailed
 * reason to the global error state first and the general message after it.
 */
#include "base/ZtByteBuffer.h"

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtFatal.h"
#include "base/ZtFiles.h"
#include "base/ZtSafeFileWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

char* newBlock(size_t n) {
    if (n == 0) return nullptr;
    // The nothrow form gives null instead of throwing, so a refusal reaches ZtArrayAllocFailure
    // with the byte count.
    char* p = new (std::nothrow) char[n];
    if (!p) ZtArrayAllocFailure(static_cast<long long>(n), static_cast<long long>(n));
    return p;
}

void addSystemReason(int err) {
    char* text = ZtErrorString(err);
    ZtAddError(text);
    std::free(text);
}

}  // namespace

ZtByteBuffer::~ZtByteBuffer() {
    delete[] begin;
}

void ZtByteBuffer::adopt(char* block, size_t n) {
    delete[] begin;
    begin = block;
    // A null block leaves end null too, so size() is 0.
    end = block ? block + n : nullptr;
}

void ZtByteBuffer::extend(char*& position, unsigned n) {
    // A null position is accepted only while begin is null as well; end itself passes, which is
    // how callers append.
    if (position ? (position < begin || position > end) : begin != nullptr)
        ZtFatal("ZtByteBuffer::extend: position outside the buffer.\n");
    // With 10 bytes held, position at begin + 4 and n = 3, kept is 4, the new block has 7 bytes
    // and position ends at offset 4.
    const size_t kept = position ? static_cast<size_t>(position - begin) : 0;
    const size_t total = kept + n;
    char* block = newBlock(total);
    if (kept > 0) std::memcpy(block, begin, kept);
    adopt(block, total);
    position = block ? block + kept : nullptr;
}

bool ZtByteBuffer::loadFile(const char* path) {
    if (!ZtCheckReadable(path)) return false;
    // Only a regular file: a named pipe in its place would make the read
    // wait for ever, a device never end.
    const int fd = ZtOpenRegularFile(path, nullptr);
    if (fd < 0) {
        ZtError("Unable to open file.");
        return false;
    }
    // Read to the end rather than trusting the size the file had when it
    // was opened: it may change meanwhile, and /proc files have none.
    std::vector<char> bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved before close, which may overwrite errno.
            const int err = errno;
            ::close(fd);
            addSystemReason(err);
            ZtError("Unable to read file.");
            return false;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    // An empty file gives a null block, so begin and end both become null.
    char* block = newBlock(bytes.size());
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    adopt(block, bytes.size());
    return true;
}

bool ZtByteBuffer::saveFile(const char* path) const {
    if (!ZtCheckWritable(path)) return false;
    ZtSafeFileWriter writer;
    if (!writer.open(path)) {
        ZtAddError(writer.failure());
        ZtError("Unable to create file.");
        return false;
    }
    if (!writer.write(begin, size()) || !writer.commit()) {
        ZtAddError(writer.failure());
        ZtError("Unable to write file.");
        return false;
    }
    return true;
}
