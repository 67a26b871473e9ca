// The stream buffer through which a regular file is read: the file in
// blocks through a buffer of its own, a large request read straight into
// the caller's memory. A read the system refuses (a bad disk block, a
// network mount gone, a file such as /proc/self/mem) ends the input like
// the end of the file, with the system's text and "Unable to read
// \"<path>\"." on the error state, once: never an exception, which the
// standard file buffer throws on a failed read whatever the stream's
// exception mask. Not for writing, and it does not seek.
#pragma once

#include "base/ZtStr.h"
#include "base/ZtStream.h"

#include <cstdint>
#include <memory>
#include <streambuf>

class ZtErrorState;

class ZtFileInBuf : public std::streambuf, public ZtLineSource, public ZtFileSource {
public:
    // Takes over fd, opened for reading; path names the file in messages,
    // es receives a failed read (null: the global state) and must outlive
    // the buffer.
    ZtFileInBuf(int fd, const ZtStr& path, ZtErrorState* es);
    ~ZtFileInBuf() override;  // closes fd
    ZtFileInBuf(const ZtFileInBuf&) = delete;
    ZtFileInBuf& operator=(const ZtFileInBuf&) = delete;

    // The buffer has its memory: without it (said on es) nothing is read.
    bool isOpen() const { return buf_ != nullptr; }
    // A read failed and was reported: what the stream read is not the file.
    bool failed() const { return failure_.failed(); }
    const ZtStr& fileName() const override { return path_; }
    const ZtReadFailureReport& readFailure() const override { return failure_; }
    int fd() const { return fd_; }

    // Counted only when asked, by reading the file again from the last place
    // asked about (or its start) up to the position.
    int64_t lineOfNext() const override;

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;

private:
    // read(2) into to, up to n bytes; 0 at the end of the file or after a
    // failure, which it reports.
    size_t readSome(char* to, size_t n);
    // An empty get area after what was just handed out, with its last
    // character kept for a putback.
    void keepForPutback(char last);

    int fd_;
    ZtStr path_;
    ZtErrorState& es_;
    ZtReadFailureReport failure_;
    int64_t offset_ = 0;           // the file's offset: where the next read starts
    std::unique_ptr<char[]> buf_;  // one character kept for a putback, then a load

    mutable int64_t countedTo_ = 0;  // the file is counted up to here
    mutable int64_t lines_ = 1;      // the line at countedTo_
};
