// An input stream over a file that is opened only when it is a regular
// file: a named pipe, a device or a directory put in a file's place cannot
// make a reader wait for ever or read without end. For the small text files
// the toolkit reads from directories it does not own. A read the system
// refuses ends the input, reported as ZtFileInBuf reports it.
#pragma once

#include <istream>
#include <memory>
#include <streambuf>

class ZtErrorState;

class ZtRegularFileIStream : public std::istream {
public:
    explicit ZtRegularFileIStream(const char* path);
    // The same, with the reason a file is not opened or not read on es
    // (null: the global state), as ZtOpenRegularFile gives it.
    ZtRegularFileIStream(const char* path, ZtErrorState* es);
    ~ZtRegularFileIStream() override;

    // The file was opened; when not, the stream is failed.
    bool isOpen() const { return buf_ != nullptr; }

private:
    void attach(int fd, const char* path, ZtErrorState* es);

    std::unique_ptr<std::streambuf> buf_;
};
