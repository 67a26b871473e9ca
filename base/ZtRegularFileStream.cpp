#include "base/ZtRegularFileStream.h"

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ZtRegularFileIStream::ZtRegularFileIStream(const char* path) : std::istream(nullptr) {
    // Opened without blocking (a pipe would wait for a writer), then judged
    // by what was opened rather than by the name, which may change meanwhile.
    int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        setstate(std::ios_base::failbit);
        return;
    }
    // The buffer owns the descriptor from here on.
    buf_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios_base::in);
    rdbuf(buf_.get());
}

ZtRegularFileIStream::~ZtRegularFileIStream() { rdbuf(nullptr); }
