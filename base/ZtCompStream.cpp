#include "base/ZtCompStream.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <locale>
#include <sys/wait.h>
#include <unistd.h>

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

// The command for a compression extension; null when the extension has none.
const char* commandFor(const ZtStr& ext, bool output) {
    if (ext == "Z") return output ? "compress" : "uncompress";
    if (ext == "gz") return output ? "gzip" : "gunzip";
    if (ext == "jpeg") return output ? "cjpeg" : "djpeg";
    return nullptr;
}

// write(2) that cannot end the process with SIGPIPE when the command has
// gone away: the signal is held back for the call, and one it raised is
// taken off again, so the write fails with EPIPE (or is cut short) instead.
ssize_t writeNoSigpipe(int fd, const char* p, size_t n) {
    sigset_t pipeSet, old, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    ssize_t w = ::write(fd, p, n);
    int err = errno;
    // Also a write cut short by the reader going away raises the signal.
    sigpending(&pending);
    if (!wasPending && sigismember(&pending, SIGPIPE) == 1) {
        struct timespec zero = {0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return w;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZtCommandPipeBuf

ZtCommandPipeBuf::~ZtCommandPipeBuf() { close(); }

void ZtCommandPipeBuf::attach(int fd, pid_t pid, bool output, const ZtStr& path,
                              const ZtStr& command, ZtErrorState* es) {
    // compress ends with status 2 when its output came out no smaller than
    // its input, which it still wrote in full.
    alsoSuccess_ = command == "compress" ? 2 : 0;
    fd_ = fd;
    pid_ = pid;
    output_ = output;
    failed_ = false;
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
    }
}

ZtCommandPipeBuf::int_type ZtCommandPipeBuf::underflow() {
    if (fd_ < 0 || output_) return traits_type::eof();
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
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
        addSystemText(*es_, errno);
        es_->error("Unable to read \"%s\".", path_.chars());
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
    if (failed_) return false;
    const char* p = pbase();
    size_t n = static_cast<size_t>(pptr() - pbase());
    while (n > 0) {
        ssize_t w = writeNoSigpipe(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
            failed_ = true;
            addSystemText(*es_, errno);
            es_->error("Unable to write \"%s\".", path_.chars());
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    setp(buf_.data(), buf_.data() + buf_.size());
    return true;
}

bool ZtCommandPipeBuf::finish(bool stoppedEarly) {
    if (pid_ < 0) return !failed_;
    int status = ZtWaitForProcess(pid_);
    pid_ = -1;
    bool ok = status != -1 && WIFEXITED(status) &&
              (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == alsoSuccess_);
    // A reader that stops before the end closes the pipe under the command.
    if (stoppedEarly && status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE)
        ok = true;
    if (!ok && !failed_) {
        failed_ = true;
        if (status != -1 && WIFSIGNALED(status))
            es_->error("The command '%s' was ended by signal %d.", command_.chars(), WTERMSIG(status));
        else if (status != -1)
            es_->error("The command '%s' failed with exit status %d.", command_.chars(),
                       WEXITSTATUS(status));
        es_->error(output_ ? "Unable to write \"%s\"." : "Unable to read \"%s\".", path_.chars());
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
// Connecting a stream to a command

namespace {

// Starts the command of a compression extension and makes the stream read
// or write through a pipe to it. A reader's command is given the file name;
// a writer's reads the pipe and writes the file, which is opened here.
bool connectCommand(std::basic_ios<char>& stream, ZtCommandPipeBuf& pipe, const ZtStr& path,
                    const ZtStr& ext, bool output, ZtErrorState& e) {
    const char* command = commandFor(ext, output);
    if (!command) {
        e.error("Unknown compression extension '%s'.", ext.chars());
        return false;
    }
    ZtStr full;
    if (!ZtFindCommand(command, &full)) {
        e.error("Cannot find command '%s' to %s\n'%s'.\nThis command needs to be in your path.", command,
                output ? "compress" : "uncompress", path.chars());
        return false;
    }
    const char* failure = output ? "Unable to compress file." : "Unable to decompress file.";
    // djpeg takes no "--": a name that looks like an option is given as ./name.
    ZtStr fileArg = path.chars()[0] == '-' ? ZtStr("./") + path : path;
    std::vector<const char*> argv{command};
    if (output && ext == "gz") argv.push_back("-9");
    if (!output && ext != "jpeg") argv.insert(argv.end(), {"-c", "--", path.chars()});
    if (!output && ext == "jpeg") argv.push_back(fileArg.chars());
    argv.push_back(nullptr);

    int file = -1;
    if (output && (file = ::open(path.chars(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0) {
        addSystemText(e, errno);
        e.addError(failure);
        return false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        addSystemText(e, errno);
        e.addError(failure);
        if (file >= 0) ::close(file);
        return false;
    }
    int ours = output ? fds[1] : fds[0], theirs = output ? fds[0] : fds[1];
    pid_t pid = output ? ZtSpawn(full.chars(), argv.data(), theirs, file)
                       : ZtSpawn(full.chars(), argv.data(), -1, theirs);
    int err = errno;
    ::close(theirs);
    if (file >= 0) ::close(file);
    if (pid < 0) {
        ::close(ours);
        addSystemText(e, err);
        e.addError(failure);
        return false;
    }
    pipe.attach(ours, pid, output, path, command, &e);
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
    if (!ok) stream.setstate(output ? std::ios_base::badbit : std::ios_base::failbit);
    return ok;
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

bool ZtCompIFStream::open(const char* path, std::ios_base::openmode mode, ZtErrorState* es) {
    close();
    clear();
    ZtErrorState& e = stateOr(es);
    ZtStr name(path);
    if (!ZtCompressionExtension(path)) name = ZtFindCompressedFile(path);
    ZtStr ext;
    compressed_ = ZtCompressionExtension(name.chars(), &ext);
    bool ok;
    if (compressed_ && ZtFileExists(name.chars())) {
        ok = ZtCheckReadable(name.chars(), &e) && startDecompress(name, ext, mode, &e);
    } else {
        ok = ZtCheckReadable(path, &e);
        if (ok) {
            std::ifstream::open(name.chars(), mode | std::ios_base::in);
            ok = std::ifstream::is_open();
            if (!ok) e.error("Unable to read \"%s\".", name.chars());
        }
    }
    if (ok)
        clear();
    else
        setstate(std::ios_base::failbit);
    return ok;
}

bool ZtCompIFStream::startDecompress(const ZtStr& path, const ZtStr& extension,
                                     std::ios_base::openmode, ZtErrorState* es) {
    return connectCommand(*this, pipe_, path, extension, false, stateOr(es));
}

bool ZtCompIFStream::close() {
    if (pipe_.isOpen()) return disconnectCommand(*this, pipe_, std::ifstream::rdbuf(), false);
    if (std::ifstream::is_open()) std::ifstream::close();
    return true;
}

bool ZtCompIFStream::is_open() const { return pipe_.isOpen() || std::ifstream::is_open(); }

bool ZtCheckCompReadable(const char* path, ZtErrorState* es) {
    return ZtCheckReadable(ZtFindCompressedFile(path).chars(), es);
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
    es_ = &e;
    path_ = path;
    ZtStr ext;
    bool ok = ZtCheckWritable(path, &e);
    if (ok && ZtCompressionExtension(path, &ext)) {
        ok = startCompress(path, ext, &e);
    } else if (ok) {
        std::ofstream::open(path, mode | std::ios_base::out);
        ok = std::ofstream::is_open();
        if (!ok) e.error("Unable to write \"%s\".", path);
    }
    if (ok)
        clear();
    else
        setstate(std::ios_base::failbit);
    return ok;
}

bool ZtCompOFStream::startCompress(const ZtStr& path, const ZtStr& extension, ZtErrorState* es) {
    return connectCommand(*this, pipe_, path, extension, true, stateOr(es));
}

bool ZtCompOFStream::close() {
    if (pipe_.isOpen()) return disconnectCommand(*this, pipe_, std::ofstream::rdbuf(), true);
    if (!std::ofstream::is_open()) return true;
    bool wasBad = fail();
    std::ofstream::close();
    if (fail()) {
        es_->error("Unable to write \"%s\".", path_.chars());
        return false;
    }
    return !wasBad;
}

bool ZtCompOFStream::is_open() const { return pipe_.isOpen() || std::ofstream::is_open(); }
