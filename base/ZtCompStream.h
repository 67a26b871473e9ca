// The file streams through which data files are read and written by path.
// A name ending in ".gz" is read and written in this process through zlib;
// ".Z" is read by "gzip -dc" and written by "compress", ".jpeg" read by djpeg
// and written by cjpeg, each connected to the stream by an anonymous pipe;
// any other name is an ordinary file. A reader given a plain name that does
// not exist also tries it with ".gz" and ".Z" appended. Only regular files
// are opened (without blocking on a named pipe in a file's place). Failures
// to open set failbit and put their reasons on the error state given (null:
// the global one).
//
// A command is started directly with an argument vector (no shell) and gets
// the file already opened here as its standard input or output, so any file
// name is taken literally. A command that fails, damaged compressed data, a
// read the system refuses and a failed write are errors: a reader learns it
// when it reaches the end of the input (where such a read ends it), a
// writer when the write fails or the stream is closed (the reason, then
// "Unable to read" / "Unable to write" with the path). Writes
// hold back SIGXFSZ and SIGPIPE, so a file-size limit is such an error and
// not the end of the process. close() returns the outcome; the destructor
// closes a stream still open, reporting on the error state given at open,
// which must therefore outlive the stream unless close() is called first.
#pragma once

#include "base/ZtStr.h"
#include "base/ZtStream.h"

#include <sys/types.h>
#include <fstream>
#include <functional>
#include <memory>
#include <streambuf>
#include <vector>

class ZtErrorMark;
class ZtErrorState;
class ZtFileOutBuf;

// The stream buffer over our end of a pipe to a command, which it waits for
// once the pipe has reached its end (reading) or is closed (writing).
class ZtCommandPipeBuf : public ZtLineCountingBuf, public ZtFileSource {
public:
    ZtCommandPipeBuf() = default;
    ~ZtCommandPipeBuf() override;
    ZtCommandPipeBuf(const ZtCommandPipeBuf&) = delete;
    ZtCommandPipeBuf& operator=(const ZtCommandPipeBuf&) = delete;

    // Takes over fd, our end of the pipe, and the command's process. path
    // and command name the file and the program in messages. errFd (taken
    // over too, or -1): our end of a pipe that the command's standard error
    // goes to; the last line it wrote there comes first in the message of
    // a command that failed (what the system told it, say).
    void attach(int fd, pid_t pid, bool output, const ZtStr& path, const ZtStr& command,
                ZtErrorState* es, int errFd = -1);
    bool isOpen() const { return fd_ >= 0; }
    // Reading: the file the command decodes, and a failure of the read (the
    // command's, reported when its output ends or the pipe is closed).
    const ZtStr& fileName() const override { return path_; }
    const ZtReadFailureReport& readFailure() const override { return failure_; }
    bool checkedAtEnd() const override { return true; }
    // Writes what is buffered, closes the pipe and waits for the command.
    // False when a write failed or the command did not succeed; the reason
    // is on the error state (once).
    bool close();

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool flushOut();
    // Waits for the command; reports a failure on the error state. stoppedEarly:
    // the reader closed its end first, so the command ending on SIGPIPE is
    // expected.
    bool finish(bool stoppedEarly);
    // The last line the command wrote to its standard error; null when none
    // (or no pipe). Closes the pipe.
    ZtStr takeCommandError();

    int fd_ = -1;
    int errFd_ = -1;  // our end of the command's standard error, or -1
    pid_t pid_ = -1;
    bool output_ = false;
    bool failed_ = false;
    ZtReadFailureReport failure_;  // reading: the report of a failure
    int writeError_ = 0;   // errno of a failed write, reported with the command's outcome
    int alsoSuccess_ = 0;  // an exit status other than 0 that means success
    ZtStr path_, command_;
    ZtErrorState* es_ = nullptr;
    std::vector<char> buf_;
};

// How a read by path ended (ZtCompIFStream::closeRead).
enum class ZtReadOutcome {
    Read,     // no error since the reader started
    Refused,  // the reader found the text wrong: it adds its context
    NoText,   // the file could not be read whole or is empty: its one report
              // stands alone, and the reader adds nothing (ZtNoTextToJudge)
};

class ZtCompIFStream : public std::ifstream {
public:
    // Closed; open it with open().
    ZtCompIFStream();
    explicit ZtCompIFStream(const char* path, ZtErrorState* es = nullptr,
                            std::ios_base::openmode mode = std::ios_base::in);
    ~ZtCompIFStream() override;

    // Opens path for reading, through its command when the name (or the
    // compressed twin found for it) has a compression extension. False,
    // with failbit set and the reasons on es, when it cannot be opened.
    bool open(const char* path, std::ios_base::openmode mode = std::ios_base::in,
              ZtErrorState* es = nullptr);
    // Closes the file or the pipe; with a command, waits for it. False when
    // the command failed (reported on the error state given at open).
    bool close();
    // Closes the stream once a reader that started at since is done with it,
    // and tells how the read went. A reader that failed is first asked
    // ZtNoTextToJudge about (a decoder's input read to its end for it); a
    // command that fails only when it is waited for leaves its report alone.
    ZtReadOutcome closeRead(const ZtErrorMark& since);
    bool is_open() const;
    // The buffer the stream reads from: the pipe's while a command feeds it.
    std::streambuf* rdbuf() const { return std::basic_ios<char>::rdbuf(); }
    // The name opened had a compression extension: input comes through a
    // command.
    bool isCompressed() const { return compressed_; }
    // Bounds the text a decoder hands out by the memory available now
    // (ZtMemoryForReading), for a reader that holds or builds from what it
    // reads: a text of n bytes takes n * (1 + builtPerByte) bytes. Past
    // that, the input ends as a failed read, "File \"<path>\" is too large
    // to read: ..." (a plain file is checked by its size before it is read:
    // ZtReadWhole).
    void limitDecodedText(double builtPerByte);
    int streamNumber() const { return streamNumber_; }

private:
    // Reads the regular file name through the decoder of extension (null:
    // none).
    bool openFile(const ZtStr& name, const ZtStr& extension, ZtErrorState& es);

    int streamNumber_;
    bool compressed_ = false;
    ZtErrorState* es_ = nullptr;  // the state given at open
    ZtCommandPipeBuf pipe_;
    std::unique_ptr<std::streambuf> file_;  // the file's own buffer, when not a pipe
};

// The name ZtCompIFStream opens for path: path itself when it ends in a
// compression extension (ZtCompressionExtension) or exists, else its ".gz"
// or ".Z" twin when one exists, else path. Readers that look at the file
// they read (its size, its device and inode, a cache key) look at this one.
ZtStr ZtCompOpenedName(const char* path);
// ZtCheckReadable of ZtCompOpenedName(path).
bool ZtCheckCompReadable(const char* path, ZtErrorState* es = nullptr);

// Hands `read` a stream over the text of `in` again from the place noted
// in it, for a reader that looks again at a part of the text the stream
// has passed, only to name a line in a message: where `in` reads a text in
// memory, that text from the place; where it reads a file (ZtFileSource),
// the file opened again and read (decoded, when compressed) up to the
// start of the place's line, nothing of it held; a ZtTextStream, which
// stands for a file, read again the same way. False, and read not called,
// for any other stream, for a place without a line, and when the file
// cannot be read up to there. Messages of opening and reading the file
// again, and any that read adds, are dropped.
bool ZtReadAgainAt(const std::istream& in, const ZtStreamPlace& place,
                   const std::function<void(std::istream& again)>& read);

class ZtCompOFStream : public ZtOFStream {
public:
    ZtCompOFStream();
    explicit ZtCompOFStream(const char* path, ZtErrorState* es = nullptr,
                            std::ios_base::openmode mode = std::ios_base::out);
    ~ZtCompOFStream() override;

    // Opens path for writing, through its command when the name has a
    // compression extension (the file is then created or emptied).
    bool open(const char* path, std::ios_base::openmode mode = std::ios_base::out,
              ZtErrorState* es = nullptr);
    // Writes what is buffered and closes; with a command, waits for it. False
    // when a write failed or the command did not succeed (reported on the
    // error state given at open).
    bool close();
    bool is_open() const;
    // The buffer the stream writes to: the pipe's while a command reads it.
    std::streambuf* rdbuf() const { return std::basic_ios<char>::rdbuf(); }
    bool isCompressed() const { return pipe_.isOpen(); }
    int streamNumber() const { return streamNumber_; }

    // Writes into fd, a file opened for writing that the stream takes over,
    // through the encoder of extension ("gz", "Z", "jpeg" or null for none);
    // path names the file in messages. For writers that open the file
    // themselves (ZtReplaceFile writes a temporary this way).
    bool attach(int fd, const ZtStr& path, const ZtStr& extension, ZtErrorState* es);

private:
    int streamNumber_;
    ZtCommandPipeBuf pipe_;
    std::unique_ptr<ZtFileOutBuf> file_;  // the file's own buffer, when not a pipe
};
