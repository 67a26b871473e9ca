/*
 * Feeds a stream from a descriptor through readSome, the one place that calls read and reports its
 * failure. underflow refills the buffer, while xsgetn drains it and then reads big requests
 * directly; both save the last character handed out for a putback. offset_ counts the bytes read,
 * which lets lineOfNext work out the position without seeking.
 */
#include "base/ZtFileInBuf.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

const size_t kLoad = 65536;  // bytes read per buffer load

// read(2) takes at most this much in one call on Linux.
const size_t kMostPerRead = 0x7ffff000;

}  // namespace

ZtFileInBuf::ZtFileInBuf(int fd, const ZtStr& path, ZtErrorState* es)
    : fd_(fd),
      path_(path),
      es_(es ? *es : ZtGlobalErrorState),
      buf_(new (std::nothrow) char[1 + kLoad]) {
    if (!buf_) {
        ZtAddReadMemoryRefused(path_.chars(), es_);
        return;
    }
    char* start = buf_.get() + 1;
    setg(start, start, start);
}

ZtFileInBuf::~ZtFileInBuf() {
    if (fd_ >= 0)
        ::close(fd_);
}

size_t ZtFileInBuf::readSome(char* to, size_t n) {
    if (failure_.failed() || fd_ < 0)
        return 0;
    ssize_t got;
    do {
        got = ::read(fd_, to, std::min(n, kMostPerRead));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // The next message will take this number, so first and last bracket what the report below
        // adds.
        failure_.first = ZtErrorMessage::lastSerial() + 1;
        ZtAddReadFailure(errno, path_.chars(), &es_);
        failure_.last = ZtErrorMessage::lastSerial();
        return 0;
    }
    offset_ += got;
    return static_cast<size_t>(got);
}

void ZtFileInBuf::keepForPutback(char last) {
    buf_[0] = last;
    char* start = buf_.get() + 1;
    setg(buf_.get(), start, start);
}

ZtFileInBuf::int_type ZtFileInBuf::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!buf_)
        return traits_type::eof();
    // The load below overwrites the buffer, so the last character handed out is moved in front of
    // it first.
    if (gptr() > eback())
        keepForPutback(gptr()[-1]);
    char* start = buf_.get() + 1;
    const size_t got = readSome(start, kLoad);
    setg(eback(), start, start + got);
    return got ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

std::streamsize ZtFileInBuf::xsgetn(char* s, std::streamsize n) {
    if (!buf_)
        return 0;
    std::streamsize done = 0;
    while (done < n) {
        const std::streamsize held = egptr() - gptr();
        if (held > 0) {
            const std::streamsize take = std::min(held, n - done);
            std::memcpy(s + done, gptr(), static_cast<size_t>(take));
            gbump(static_cast<int>(take));
            done += take;
        } else if (n - done >= std::streamsize(kLoad)) {
            // A large request skips the buffer.
            const size_t got = readSome(s + done, static_cast<size_t>(n - done));
            if (got == 0)
                break;
            done += static_cast<std::streamsize>(got);
            // These bytes never passed through the buffer, so the putback character is copied from
            // the caller's memory.
            keepForPutback(s[done - 1]);
        } else if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
            break;
        }
    }
    return done;
}

int64_t ZtFileInBuf::lineOfNext() const {
    // Bytes fetched but not yet handed out are taken off: with offset_ 65536 and 65530 held, the
    // next character is at 6. A putback can move this behind countedTo_, and counting then starts
    // over.
    const int64_t at = offset_ - (egptr() - gptr());
    if (at < countedTo_) {
        countedTo_ = 0;
        lines_ = 1;
    }
    char chunk[65536];
    while (countedTo_ < at) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(at - countedTo_, sizeof chunk));
        // pread leaves the descriptor's own offset alone, so the stream's next read is not
        // disturbed.
        const ssize_t n = ::pread(fd_, chunk, want, countedTo_);
        if (n <= 0)
            return 0;
        lines_ += ZtCountLineEnds(chunk, chunk + n);
        countedTo_ += n;
    }
    return lines_;
}
