#include "base/ZtLog.h"

#include "base/ZtDate.h"
#include "base/ZtFiles.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LogSettings {
    ZtStr name;
    ZtStr path = ZtStr(ZtTempDir()) + "/default.log";
    ZtStr lastPath = ZtStr(ZtTempDir()) + "/default.last_log";
    long maxSize = 100000;
};

LogSettings& settings() {
    static LogSettings* s = new LogSettings;   // lives as long as the process
    return *s;
}

[[maybe_unused]] const bool gSettingsMade = (settings(), true);

void complain(const char* text) {
    ZtLogWritePrefix(std::cerr);
    std::cerr << text;
}

// Opens the log for writing without following a symbolic link, creating it
// with mode 0600; the descriptor only when the file is a regular file owned
// by the effective user, else -1.
int openOwnLog(int extraFlags) {
    int fd = open(settings().path.chars(),
                  O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | extraFlags, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

void ZtLogSetName(const ZtStr& name) { settings().name = name; }
void ZtLogSetPath(const ZtStr& path) { settings().path = path; }
ZtStr ZtLogPath() { return settings().path; }
void ZtLogSetLastPath(const ZtStr& path) { settings().lastPath = path; }
ZtStr ZtLogLastPath() { return settings().lastPath; }
void ZtLogSetMaxSize(long bytes) { settings().maxSize = bytes; }

void ZtLogRemove() {
    unlink(settings().lastPath.chars());
    unlink(settings().path.chars());
}

void ZtLogWritePrefix(std::ostream& os) {
    if (!settings().name.isNull())
        os << settings().name.chars() << ": ";
}

bool ZtLogCreate() {
    // Emptied through the checked descriptor rather than by O_TRUNC, so that
    // a file that is not ours is never cut.
    int fd = openOwnLog(0);
    bool ok = fd >= 0 && ftruncate(fd, 0) == 0;
    if (fd >= 0)
        close(fd);
    if (!ok) {
        ZtLogWritePrefix(std::cerr);
        std::cerr << "Unable to create \"" << settings().path.chars() << "\".\n";
    }
    return ok;
}

void ZtLog(const char* format, ...) {
    LogSettings& s = settings();
    struct stat st;
    if (lstat(s.path.chars(), &st) != 0) {
        if (!ZtLogCreate()) {
            complain("Unable to create log file.\n");
            return;
        }
    } else if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_size > s.maxSize) {
        // Only a log of ours is moved aside; anything else is refused below.
        unlink(s.lastPath.chars());
        if (rename(s.path.chars(), s.lastPath.chars()) != 0 || !ZtLogCreate()) {
            complain("Unable to rename log file.\n");
            return;
        }
    }

    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);

    struct tm now;
    ZtLocalTimeNow(&now);
    char stamp[64];
    if (strftime(stamp, sizeof stamp, "%m/%d/%Y %T", &now) == 0)
        stamp[0] = 0;

    ZtStr line;
    if (!s.name.isNull())
        line = s.name + ": ";
    else
        line = "";
    line += "(";
    line += stamp;
    line += ") ";
    line += message;
    line += "\n";

    int fd = openOwnLog(O_APPEND);
    if (fd < 0) {
        complain("Unable to open log file.\n");
        return;
    }
    // One write per line, so that lines of several processes do not mix.
    bool ok = writeAll(fd, line.chars(), static_cast<size_t>(line.length()));
    if (close(fd) != 0)
        ok = false;
    if (!ok)
        complain("Unable to write log file.\n");
}
