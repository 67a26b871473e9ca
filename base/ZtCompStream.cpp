#include "base/ZtCompStream.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtErrorState.h"
#include "base/ZtFileInBuf.h"
#include "base/ZtFiles.h"
#include "base/ZtSpawn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <new>
#include <string>

namespace {

const size_t kPipeBufferSize = 65536;

int gInputStreams = 0;   // numbers taken by input streams so far
int gOutputStreams = 0;  // numbers taken by output streams so far

ZtErrorState& stateOr(ZtErrorState* es) { return es ? *es : ZtGlobalErrorState; }

void addSystemText(ZtErrorState& es, int errnum) {
    char* text = ZtErrorString(errnum);
    es.addError(text);
    std::free(text);
}

// The command for a compression extension; null when the extension has none
// or is read and written in this process. gzip's binary decodes .Z as well
// (Debian's uncompress is a shell script around it).
const char* commandFor(const ZtStr& ext, bool output) {
    if (ext == "Z")
        return output ? "compress" : "gzip";
    if (ext == "jpeg")
        return output ? "cjpeg" : "djpeg";
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZtCommandPipeBuf

ZtCommandPipeBuf::~ZtCommandPipeBuf() { close(); }

void ZtCommandPipeBuf::attach(int fd, pid_t pid, bool output, const ZtStr& path,
                              const ZtStr& command, ZtErrorState* es, int errFd) {
    // compress ends with status 2 when its output came out no smaller than
    // its input, which it still wrote in full.
    alsoSuccess_ = command == "compress" ? 2 : 0;
    fd_ = fd;
    errFd_ = errFd;
    pid_ = pid;
    output_ = output;
    failed_ = false;
    failure_ = ZtReadFailureReport();
    writeError_ = 0;
    path_ = path;
    command_ = command;
    es_ = &stateOr(es);
    buf_.assign(kPipeBufferSize, '\0');
    if (output_) {
        setp(buf_.data(), buf_.data() + buf_.size());
        setg(nullptr, nullptr, nullptr);
    } else {
        setp(nullptr, nullptr);
        setg(buf_.data(), buf_.data(), buf_.data());
        restartCount();
    }
}

ZtCommandPipeBuf::int_type ZtCommandPipeBuf::underflow() {
    if (fd_ < 0 || output_) return traits_type::eof();
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    countLoad();
    if (pastTextLimit() && !failed_) {
        // Nothing more is read: closing the stream stops the command.
        failed_ = true;
        failure_ = reportPastTextLimit(path_.chars(), *es_);
    }
    if (failed_)
        return traits_type::eof();
    ssize_t n;
    do {
        n = ::read(fd_, buf_.data(), buf_.size());
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        setg(buf_.data(), buf_.data(), buf_.data() + n);
        return traits_type::to_int_type(*gptr());
    }
    // The end of the input: only a command that succeeded makes it a
    // complete file.
    if (n < 0 && !failed_) {
        failed_ = true;
        failure_.first = ZtErrorMessage::lastSerial() + 1;
        ZtAddReadFailure(errno, path_.chars(), es_);
        failure_.last = ZtErrorMessage::lastSerial();
    }
    finish(false);
    return traits_type::eof();
}

ZtCommandPipeBuf::int_type ZtCommandPipeBuf::overflow(int_type c) {
    if (fd_ < 0 || !output_ || !flushOut()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int ZtCommandPipeBuf::sync() {
    if (!output_) return 0;
    return flushOut() ? 0 : -1;
}

bool ZtCommandPipeBuf::flushOut() {
    if (failed_ || writeError_ != 0)
        return false;
    const char* p = pbase();
    size_t n = static_cast<size_t>(pptr() - pbase());
    while (n > 0) {
        // A command that went away says why when it is waited for.
        if (!ZtWriteAll(fd_, p, n)) {
            writeError_ = errno;
            return false;
        }
        n = 0;
    }
    setp(buf_.data(), buf_.data() + buf_.size());
    return true;
}

ZtStr ZtCommandPipeBuf::takeCommandError() {
    if (errFd_ < 0)
        return ZtStr();
    // The command has ended: what it wrote is in the pipe (no more than the
    // pipe holds, its end being non-blocking), and the read never waits.
    std::string said;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(errFd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        said.append(chunk, static_cast<size_t>(n));
    }
    ::close(errFd_);
    errFd_ = -1;
    while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back())))
        said.pop_back();
    const size_t lineStart = said.rfind('\n');
    if (lineStart != std::string::npos)
        said.erase(0, lineStart + 1);
    return said.empty() ? ZtStr() : ZtStr(said.c_str());
}

bool ZtCommandPipeBuf::finish(bool stoppedEarly) {
    if (pid_ < 0) return !failed_;
    int status = ZtWaitForProcess(pid_);
    pid_ = -1;
    const ZtStr said = takeCommandError();
    bool ok = status != -1 && WIFEXITED(status) &&
              (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == alsoSuccess_);
    // A reader that stops before the end closes the pipe under the command.
    if (stoppedEarly && status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE)
        ok = true;
    if (ok && writeError_ != 0 && !failed_) {
        failed_ = true;
        addSystemText(*es_, writeError_);
        es_->error("Unable to write \"%s\".", path_.chars());
    }
    if (!ok && !failed_) {
        failed_ = true;
        const unsigned long long first = ZtErrorMessage::lastSerial() + 1;
        if (!said.isNull())
            es_->addError(said);
        // A file-size limit ends the command writing the file.
        if (status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
            addSystemText(*es_, EFBIG);
        if (status != -1 && WIFSIGNALED(status))
            es_->error("The command '%s' was ended by signal %d.", command_.chars(), WTERMSIG(status));
        else if (status != -1)
            es_->error("The command '%s' failed with exit status %d.", command_.chars(),
                       WEXITSTATUS(status));
        es_->error(output_ ? "Unable to write \"%s\"." : "Unable to read \"%s\".", path_.chars());
        if (!output_)
            failure_ = ZtReadFailureReport{first, ZtErrorMessage::lastSerial()};
    }
    return !failed_;
}

bool ZtCommandPipeBuf::close() {
    if (fd_ < 0) return !failed_;
    if (output_) flushOut();
    bool atEnd = !output_ && pid_ < 0;
    ::close(fd_);
    fd_ = -1;
    finish(!output_ && !atEnd);
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    buf_.clear();
    buf_.shrink_to_fit();
    return !failed_;
}

// ---------------------------------------------------------------------------
// ZtFileOutBuf: a file written through this process's own buffer, plain or
// gzip-compressed by zlib

class ZtFileOutBuf : public std::streambuf {
public:
    ZtFileOutBuf(int fd, const ZtStr& path, ZtErrorState& es) : fd_(fd), path_(path), es_(es) {
        buf_.resize(kPipeBufferSize);
        setp(buf_.data(), buf_.data() + buf_.size());
    }
    ~ZtFileOutBuf() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ZtFileOutBuf(const ZtFileOutBuf&) = delete;
    ZtFileOutBuf& operator=(const ZtFileOutBuf&) = delete;

    // Writes what is buffered (and what an encoder keeps back) and closes
    // the file. False when anything failed since the start (reported once).
    bool close() {
        if (fd_ < 0)
            return !failed_;
        if (flushOut())
            finish();
        if (::close(fd_) != 0)
            failWith(errno);
        fd_ = -1;
        setp(nullptr, nullptr);
        return !failed_;
    }

protected:
    int_type overflow(int_type c) override {
        if (fd_ < 0 || !flushOut())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return fd_ >= 0 && flushOut() ? 0 : -1; }

    // Takes n bytes of the stream's text; plain files write them as they are.
    virtual bool consume(const char* p, size_t n) { return writeOut(p, n); }
    // Writes what an encoder still holds; nothing for plain files.
    virtual bool finish() { return true; }

    bool writeOut(const char* p, size_t n) {
        if (failed_)
            return false;
        if (!ZtWriteAll(fd_, p, n))
            return failWith(errno);
        return true;
    }
    // Reports reason (a system text when errnum is given) once.
    bool failWith(int errnum, const char* reason = nullptr) {
        if (!failed_) {
            failed_ = true;
            if (reason)
                es_.addError(reason);
            else
                addSystemText(es_, errnum);
            es_.error("Unable to write \"%s\".", path_.chars());
        }
        return false;
    }
    bool failed_ = false;

private:
    bool flushOut() {
        if (failed_)
            return false;
        const size_t n = static_cast<size_t>(pptr() - pbase());
        setp(buf_.data(), buf_.data() + buf_.size());
        return n == 0 || consume(buf_.data(), n);
    }

    int fd_;
    ZtStr path_;
    ZtErrorState& es_;
    std::vector<char> buf_;
};

namespace {

class GzipOutBuf : public ZtFileOutBuf {
public:
    GzipOutBuf(int fd, const ZtStr& path, ZtErrorState& es) : ZtFileOutBuf(fd, path, es) {
        out_.resize(kPipeBufferSize);
        // The best compression, as "gzip -9" gave, with a gzip header.
        ready_ = deflateInit2(&z_, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                              Z_DEFAULT_STRATEGY) == Z_OK;
        if (!ready_)
            failWith(0, "Unable to compress file.");
    }
    ~GzipOutBuf() override {
        if (ready_)
            deflateEnd(&z_);
    }

protected:
    bool consume(const char* p, size_t n) override { return deflateSome(p, n, Z_NO_FLUSH); }
    bool finish() override { return deflateSome(nullptr, 0, Z_FINISH); }

private:
    bool deflateSome(const char* p, size_t n, int flush) {
        if (!ready_ || failed_)
            return false;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
        z_.avail_in = static_cast<uInt>(n);
        for (;;) {
            z_.next_out = reinterpret_cast<Bytef*>(out_.data());
            z_.avail_out = static_cast<uInt>(out_.size());
            const int rc = deflate(&z_, flush);
            if (rc == Z_STREAM_ERROR)
                return failWith(0, "Unable to compress file.");
            const size_t made = out_.size() - z_.avail_out;
            if (made > 0 && !writeOut(out_.data(), made))
                return false;
            if (flush == Z_FINISH ? rc == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0)
                return true;
        }
    }

    z_stream z_ = {};
    bool ready_ = false;
    std::vector<char> out_;
};

// A gzip file read through zlib: one member or several in a row, as
// "gzip -d" reads them. Data that is not gzip, damaged or cut short is an
// error at the point it shows. After a member comes the end of the file,
// another whole member, or zero bytes up to the end (padding, which gzip
// takes without a word); any other bytes there are damage too (a member
// whose header is damaged, text appended), where gzip would give up the
// rest of the file with a warning.
class GzipInBuf : public ZtLineCountingBuf, public ZtFileSource {
public:
    GzipInBuf(int fd, const ZtStr& path, ZtErrorState& es)
        : fd_(fd),
          path_(path),
          es_(es),
          in_(new (std::nothrow) char[kPipeBufferSize]),
          out_(new (std::nothrow) char[kPipeBufferSize]) {
        if (!in_ || !out_) {
            ZtAddReadMemoryRefused(path_.chars(), es_);
            return;
        }
        ready_ = inflateInit2(&z_, 15 + 16) == Z_OK;
        if (!ready_)
            es_.addError("Unable to decompress file.");
        setg(out_.get(), out_.get(), out_.get());
    }
    ~GzipInBuf() override {
        if (ready_)
            inflateEnd(&z_);
        ::close(fd_);
    }
    GzipInBuf(const GzipInBuf&) = delete;
    GzipInBuf& operator=(const GzipInBuf&) = delete;

    bool isOpen() const { return ready_; }
    // A failure was reported: the text read is not the whole file.
    bool failed() const { return failure_.failed(); }
    const ZtStr& fileName() const override { return path_; }
    const ZtReadFailureReport& readFailure() const override { return failure_; }
    // The trailer's checksum and length come last.
    bool checkedAtEnd() const override { return true; }

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        countLoad();
        if (!done_ && pastTextLimit()) {
            done_ = true;
            failure_ = reportPastTextLimit(path_.chars(), es_);
            return traits_type::eof();
        }
        while (!done_) {
            if (z_.avail_in == 0 && !atEnd_) {
                ssize_t n;
                do {
                    n = ::read(fd_, in_.get(), kPipeBufferSize);
                } while (n < 0 && errno == EINTR);
                if (n < 0)
                    return fail(nullptr);
                atEnd_ = n == 0;
                z_.next_in = reinterpret_cast<Bytef*>(in_.get());
                z_.avail_in = static_cast<uInt>(n);
                seen_ += static_cast<size_t>(n);
            }
            if (z_.avail_in == 0 && atEnd_) {
                if (inMember_ || seen_ == 0)
                    return fail("unexpected end of file");
                done_ = true;
                break;
            }
            if (!inMember_) {
                // Whatever else follows a member is read as the next one,
                // and inflate says what is wrong with it.
                if (members_ > 0 && (padding_ || *z_.next_in == 0)) {
                    padding_ = true;
                    while (z_.avail_in > 0 && *z_.next_in == 0) {
                        ++z_.next_in;
                        --z_.avail_in;
                    }
                    if (z_.avail_in > 0)
                        return fail("trailing garbage after zero padding");
                    continue;
                }
                inMember_ = true;
            }
            z_.next_out = reinterpret_cast<Bytef*>(out_.get());
            z_.avail_out = static_cast<uInt>(kPipeBufferSize);
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                inMember_ = false;
                ++members_;
                inflateReset(&z_);
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                return fail(z_.msg ? z_.msg : "compressed data error");
            }
            const size_t made = kPipeBufferSize - z_.avail_out;
            if (made > 0) {
                setg(out_.get(), out_.get(), out_.get() + made);
                return traits_type::to_int_type(*gptr());
            }
        }
        return traits_type::eof();
    }

private:
    // Ends the input with the reason: the system's text for a refused read
    // (errno), else what the decoder found wrong with the data.
    int_type fail(const char* damage) {
        done_ = true;
        failure_.first = ZtErrorMessage::lastSerial() + 1;
        if (damage)
            es_.addError(ZtStr("Decompression failed: ") + damage + ".");
        else
            addSystemText(es_, errno);
        es_.error("Unable to read \"%s\".", path_.chars());
        failure_.last = ZtErrorMessage::lastSerial();
        return traits_type::eof();
    }

    int fd_;
    z_stream z_ = {};
    bool ready_ = false;
    bool inMember_ = false;  // inside a member whose end has not been seen
    bool atEnd_ = false;     // the file is read to its end
    bool done_ = false;      // no more output: the end, or a failure reported
    bool padding_ = false;   // in the zero bytes after the last member
    ZtReadFailureReport failure_;
    int members_ = 0;        // members read to their end
    size_t seen_ = 0;        // bytes read from the file
    ZtStr path_;
    ZtErrorState& es_;
    std::unique_ptr<char[]> in_, out_;  // the compressed bytes read, the text decoded
};

// Opens path for writing only when it is (or becomes) a regular file: a
// named pipe without a reader does not block the open, and a device or pipe
// is refused before anything is written. app keeps the old contents.
int openRegularForWriting(const char* path, bool app, ZtErrorState& e) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (app ? O_APPEND : 0), 0666);
    if (fd < 0) {
        struct stat st;
        if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode))
            e.error("File \"%s\" is not a regular file.", path);
        else
            addSystemText(e, errno);
        e.error("Unable to write \"%s\".", path);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        e.error("File \"%s\" is not a regular file.", path);
        e.error("Unable to write \"%s\".", path);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!app && ::ftruncate(fd, 0) != 0) {
        addSystemText(e, errno);
        e.error("Unable to write \"%s\".", path);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// ---------------------------------------------------------------------------
// Connecting a stream to a command

namespace {

// The full path of the command for a compression extension; false, with the
// message, when it is not on PATH.
bool findCommand(const char* command, const ZtStr& path, bool output, ZtStr* full,
                 ZtErrorState& e) {
    if (ZtFindCommand(command, full))
        return true;
    e.error("Cannot find command '%s' to %s\n'%s'.\nThis command needs to be in your path.",
            command, output ? "compress" : "uncompress", path.chars());
    return false;
}

// Starts the command (found at full) with file, the regular file opened
// here, as its standard input (reading) or output (writing), and makes the
// stream read or write through a pipe to it. file is closed in any case.
bool connectCommand(std::basic_ios<char>& stream, ZtCommandPipeBuf& pipe, const ZtStr& path,
                    const char* command, const ZtStr& full, int file, bool output,
                    ZtErrorState& e) {
    const char* failure = output ? "Unable to compress file." : "Unable to decompress file.";
    std::vector<const char*> argv{command};
    if (!output && std::strcmp(command, "gzip") == 0)
        argv.push_back("-dc");
    argv.push_back(nullptr);

    // A decoder's standard error comes back to us: why it failed (a read the
    // system refused, damaged data) is its last line there. Both ends are
    // non-blocking: the command never waits for us to read it, and we read
    // it only once the command has ended.
    int fds[2], errFds[2] = {-1, -1};
    const bool piped = ::pipe2(fds, O_CLOEXEC) == 0;
    if (!piped || (!output && ::pipe2(errFds, O_CLOEXEC | O_NONBLOCK) != 0)) {
        addSystemText(e, errno);
        e.addError(failure);
        if (piped) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
        ::close(file);
        return false;
    }
    int ours = output ? fds[1] : fds[0], theirs = output ? fds[0] : fds[1];
    pid_t pid = output ? ZtSpawn(full.chars(), argv.data(), theirs, file)
                       : ZtSpawn(full.chars(), argv.data(), file, theirs, errFds[1]);
    int err = errno;
    ::close(theirs);
    ::close(file);
    if (errFds[1] >= 0)
        ::close(errFds[1]);
    if (pid < 0) {
        ::close(ours);
        if (errFds[0] >= 0)
            ::close(errFds[0]);
        addSystemText(e, err);
        e.addError(failure);
        return false;
    }
    pipe.attach(ours, pid, output, path, command, &e, errFds[0]);
    stream.rdbuf(&pipe);
    return true;
}

// Closes the pipe (waiting for the command) and puts the stream back on its
// file buffer, keeping its state; a failure sets failbit (reading) or badbit
// (writing).
bool disconnectCommand(std::basic_ios<char>& stream, ZtCommandPipeBuf& pipe, std::streambuf* fileBuf,
                       bool output) {
    bool ok = pipe.close();
    std::ios_base::iostate state = stream.rdstate();
    stream.rdbuf(fileBuf);
    stream.setstate(state);
    if (!ok)
        stream.setstate(output ? std::ios_base::badbit : std::ios_base::failbit);
    return ok;
}

// Takes a read buffer over fd, made with new (std::nothrow). When its memory
// could not be had, fd is closed and the refusal said; a buffer that could
// not open has said why itself.
template <class Buf>
bool adoptInBuf(std::unique_ptr<std::streambuf>& file, int fd, const ZtStr& name, ZtErrorState& e,
                Buf* made) {
    std::unique_ptr<Buf> buf(made);
    if (!buf) {
        ::close(fd);
        ZtAddReadMemoryRefused(name.chars(), e);
        return false;
    }
    if (!buf->isOpen())
        return false;
    file = std::move(buf);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZtCompIFStream

ZtCompIFStream::ZtCompIFStream() : streamNumber_(gInputStreams++) {
    imbue(std::locale::classic());
}

ZtCompIFStream::ZtCompIFStream(const char* path, ZtErrorState* es, std::ios_base::openmode mode)
    : streamNumber_(gInputStreams++) {
    imbue(std::locale::classic());
    open(path, mode, es);
}

ZtCompIFStream::~ZtCompIFStream() { close(); }

bool ZtCompIFStream::open(const char* path, std::ios_base::openmode, ZtErrorState* es) {
    close();
    clear();
    ZtErrorState& e = stateOr(es);
    es_ = &e;
    const ZtStr name = ZtCompOpenedName(path);
    ZtStr ext;
    compressed_ = ZtCompressionExtension(name.chars(), &ext);
    bool ok;
    if (compressed_ && ZtFileExists(name.chars())) {
        ok = ZtCheckReadable(name.chars(), &e) && openFile(name, ext, e);
    } else {
        compressed_ = false;
        ok = ZtCheckReadable(path, &e) && openFile(name, ZtStr(), e);
    }
    if (ok)
        clear();
    else
        setstate(std::ios_base::failbit);
    return ok;
}

bool ZtCompIFStream::openFile(const ZtStr& name, const ZtStr& extension, ZtErrorState& e) {
    const char* command = extension.isNull() ? nullptr : commandFor(extension, false);
    ZtStr full;
    if (command && !findCommand(command, name, false, &full, e))
        return false;
    const int fd = ZtOpenRegularFile(name.chars(), &e);
    if (fd < 0) {
        e.error("Unable to read \"%s\".", name.chars());
        return false;
    }
    if (command)
        return connectCommand(*this, pipe_, name, command, full, fd, false, e);
    // Memory refused for a buffer's own storage is said by the buffer.
    const bool opened =
        extension == "gz"
            ? adoptInBuf(file_, fd, name, e, new (std::nothrow) GzipInBuf(fd, name, e))
            : adoptInBuf(file_, fd, name, e, new (std::nothrow) ZtFileInBuf(fd, name, &e));
    if (!opened)
        return false;
    std::basic_ios<char>::rdbuf(file_.get());
    return true;
}

bool ZtCompIFStream::close() {
    if (pipe_.isOpen())
        return disconnectCommand(*this, pipe_, std::ifstream::rdbuf(), false);
    bool ok = true;
    if (file_) {
        const GzipInBuf* gz = dynamic_cast<const GzipInBuf*>(file_.get());
        const ZtFileInBuf* plain = dynamic_cast<const ZtFileInBuf*>(file_.get());
        ok = gz ? !gz->failed() : !plain || !plain->failed();
        std::ios_base::iostate state = rdstate();
        std::basic_ios<char>::rdbuf(std::ifstream::rdbuf());
        setstate(state);
        if (!ok)
            setstate(std::ios_base::failbit);
        file_.reset();
    }
    return ok;
}

ZtReadOutcome ZtCompIFStream::closeRead(const ZtErrorMark& since) {
    ZtErrorState& es = stateOr(es_);
    const bool readerFailed = since.errorAdded();
    const bool noText = readerFailed && ZtNoTextToJudge(*this, since, es);
    close();
    if (noText || (!readerFailed && since.errorAdded()))
        return ZtReadOutcome::NoText;
    return readerFailed ? ZtReadOutcome::Refused : ZtReadOutcome::Read;
}

bool ZtCompIFStream::is_open() const { return pipe_.isOpen() || file_ != nullptr; }

void ZtCompIFStream::limitDecodedText(double builtPerByte) {
    ZtLineCountingBuf* decoder = pipe_.isOpen() ? static_cast<ZtLineCountingBuf*>(&pipe_)
                                                : dynamic_cast<GzipInBuf*>(file_.get());
    if (!decoder)
        return;
    const uint64_t available = ZtMemoryForReading();
    const double most = static_cast<double>(available) / (1.0 + builtPerByte);
    decoder->limitText(
        most >= 1.8e19 ? UINT64_MAX : std::max<uint64_t>(1, static_cast<uint64_t>(most)),
        available);
}

ZtStr ZtCompOpenedName(const char* path) {
    return ZtCompressionExtension(path) ? ZtStr(path) : ZtFindCompressedFile(path);
}

bool ZtCheckCompReadable(const char* path, ZtErrorState* es) {
    return ZtCheckReadable(ZtCompOpenedName(path).chars(), es);
}

bool ZtReadAgainAt(const std::istream& in, const ZtStreamPlace& place,
                   const std::function<void(std::istream& again)>& read) {
    const ZtErrorState setAside(ZtGlobalErrorState);
    bool found = false;
    // A stream read again from its start, up to the place's line.
    const auto fromPlacesLine = [&](std::istream& again) {
        // The lines before the place, in bulk where the buffer counts
        // lines (a decoder's does).
        if (ZtLineCountingBuf* lines = dynamic_cast<ZtLineCountingBuf*>(again.rdbuf())) {
            if (!lines->skipLines(place.line() - 1))
                again.setstate(std::ios_base::eofbit | std::ios_base::failbit);
        } else {
            for (int64_t line = 1; again && line < place.line(); ++line)
                again.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        if (again) {
            read(again);
            found = true;
        }
    };
    const ZtSStreamBuf* memory = dynamic_cast<const ZtSStreamBuf*>(in.rdbuf());
    const ZtFileSource* file = ZtStreamFileSource(in);
    if (memory && place.textPlace() && memory->inputEnd() >= place.textPlace()) {
        const char* at = place.textPlace();
        ZtISStream again(at, static_cast<size_t>(memory->inputEnd() - at));
        read(again);
        found = true;
    } else if (file && place.line() > 0) {
        ZtErrorState quiet;  // outlives the stream, which reports on it
        ZtCompIFStream again(file->fileName().chars(), &quiet);
        fromPlacesLine(again);
        again.close();
    } else if (place.line() > 0) {
        // A text stream stands for a file, and is read again as one is.
        ZtTextStream::readAgain(in, fromPlacesLine);
    }
    ZtGlobalErrorState = setAside;
    return found;
}

// ---------------------------------------------------------------------------
// ZtCompOFStream

ZtCompOFStream::ZtCompOFStream() : streamNumber_(gOutputStreams++) {}

ZtCompOFStream::ZtCompOFStream(const char* path, ZtErrorState* es, std::ios_base::openmode mode)
    : streamNumber_(gOutputStreams++) {
    open(path, mode, es);
}

ZtCompOFStream::~ZtCompOFStream() { close(); }

bool ZtCompOFStream::open(const char* path, std::ios_base::openmode mode, ZtErrorState* es) {
    close();
    clear();
    ZtErrorState& e = stateOr(es);
    ZtStr ext;
    ZtCompressionExtension(path, &ext);
    const char* command = ext.isNull() ? nullptr : commandFor(ext, true);
    ZtStr full;
    bool ok = ZtCheckWritable(path, &e) && (!command || findCommand(command, path, true, &full, e));
    int fd = -1;
    if (ok) {
        fd = openRegularForWriting(path, (mode & std::ios_base::app) != 0, e);
        ok = fd >= 0;
    }
    ok = ok && attach(fd, path, ext, es);
    if (ok)
        clear();
    else
        setstate(std::ios_base::failbit);
    return ok;
}

bool ZtCompOFStream::attach(int fd, const ZtStr& path, const ZtStr& extension, ZtErrorState* es) {
    close();
    clear();
    ZtErrorState& e = stateOr(es);
    const char* command = extension.isNull() ? nullptr : commandFor(extension, true);
    if (command) {
        ZtStr full;
        const bool found = findCommand(command, path, true, &full, e);
        if (!found)
            ::close(fd);
        if (!found || !connectCommand(*this, pipe_, path, command, full, fd, true, e)) {
            setstate(std::ios_base::failbit);
            return false;
        }
        return true;
    }
    if (extension == "gz")
        file_ = std::make_unique<GzipOutBuf>(fd, path, e);
    else
        file_ = std::make_unique<ZtFileOutBuf>(fd, path, e);
    std::basic_ios<char>::rdbuf(file_.get());
    return true;
}

bool ZtCompOFStream::close() {
    if (pipe_.isOpen())
        return disconnectCommand(*this, pipe_, std::ofstream::rdbuf(), true);
    if (!file_)
        return true;
    const bool ok = file_->close();
    std::ios_base::iostate state = rdstate();
    std::basic_ios<char>::rdbuf(std::ofstream::rdbuf());
    setstate(state);
    file_.reset();
    if (!ok)
        setstate(std::ios_base::badbit);
    return ok;
}

bool ZtCompOFStream::is_open() const { return pipe_.isOpen() || file_ != nullptr; }
