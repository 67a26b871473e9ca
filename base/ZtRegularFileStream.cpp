#include "base/ZtRegularFileStream.h"

#include "base/ZtFiles.h"

#include <ext/stdio_filebuf.h>

ZtRegularFileIStream::ZtRegularFileIStream(const char* path) : std::istream(nullptr) {
    attach(ZtOpenRegularFile(path));
}

ZtRegularFileIStream::ZtRegularFileIStream(const char* path, ZtErrorState* es)
    : std::istream(nullptr) {
    attach(ZtOpenRegularFile(path, es));
}

void ZtRegularFileIStream::attach(int fd) {
    if (fd < 0) {
        setstate(std::ios_base::failbit);
        return;
    }
    // The buffer owns the descriptor from here on.
    buf_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios_base::in);
    rdbuf(buf_.get());
}

ZtRegularFileIStream::~ZtRegularFileIStream() { rdbuf(nullptr); }
