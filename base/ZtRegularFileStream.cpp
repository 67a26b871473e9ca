/*
 * Both constructors start the stream without a buffer and share attach, which installs one only
 * for a descriptor that was opened.
 */
#include "base/ZtRegularFileStream.h"

#include "base/ZtFileInBuf.h"
#include "base/ZtFiles.h"

ZtRegularFileIStream::ZtRegularFileIStream(const char* path) : std::istream(nullptr) {
    attach(ZtOpenRegularFile(path), path, nullptr);
}

ZtRegularFileIStream::ZtRegularFileIStream(const char* path, ZtErrorState* es)
    : std::istream(nullptr) {
    attach(ZtOpenRegularFile(path, es), path, es);
}

void ZtRegularFileIStream::attach(int fd, const char* path, ZtErrorState* es) {
    if (fd < 0) {
        setstate(std::ios_base::failbit);
        return;
    }
    // The buffer owns the descriptor from here on.
    buf_ = std::make_unique<ZtFileInBuf>(fd, path, es);
    // Besides installing the buffer, rdbuf clears the badbit that starting with a null one had
    // set.
    rdbuf(buf_.get());
}

// buf_ is destroyed before the istream base, which must not keep pointing at it.
ZtRegularFileIStream::~ZtRegularFileIStream() { rdbuf(nullptr); }
