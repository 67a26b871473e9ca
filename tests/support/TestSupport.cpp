/*
 * Gives tests scratch folders, fixture files, streams that fail and child processes. A TempDir
 * lies under runFolder(), whose first call sweeps the folders of dead programs, makes its own and
 * registers the removal at exit. runInChild forks and gathers the child's output through a pipe;
 * runInFreshChild builds on it by executing the program again, where runFreshChildIfAsked looks
 * the work up in the map that FreshChild objects fill. That lookup must come before the tests
 * start, as it ends the process.
 */
#include "tests/support/TestSupport.h"

#include "base/ZtCompStream.h"
#include "base/ZtFileInBuf.h"
#include "tests/support/RunFolder.h"

#include <dirent.h>
#include <ftw.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/valgrind.h>
#include <zlib.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vtest {

namespace {

// nftw stops at the first non-zero result, so an entry that cannot be removed ends the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

// FTW_DEPTH visits a folder's contents before the folder, since remove deletes only empty ones.
// FTW_PHYS does not follow symbolic links: the link goes, its target stays.
void removeTree(const std::string& path) {
    ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

const char kRunPrefix[] = "varko-run-";

// The process id a run folder's name carries; 0 when the name is not one.
pid_t runFolderOwner(const char* name) {
    const size_t prefix = sizeof kRunPrefix - 1;
    if (std::strncmp(name, kRunPrefix, prefix) != 0 || name[prefix] == 0)
        return 0;
    long pid = 0;
    for (const char* c = name + prefix; *c; ++c) {
        // One character that is no digit rejects the whole name: "varko-run-412" gives 412,
        // "varko-run-412x" gives 0.
        if (*c < '0' || *c > '9' || pid > 1000000000L)
            return 0;
        pid = pid * 10 + (*c - '0');
    }
    return static_cast<pid_t>(pid);
}

}  // namespace

// Run folders whose program is gone: kill answers ESRCH for a process id
// nobody holds (a folder whose id has been taken again waits for a later
// sweep).
void removeAbandonedRunFolders(const std::string& base) {
    DIR* d = ::opendir(base.c_str());
    if (!d)
        return;
    // Collected first and removed after closedir, so the folder does not change while readdir
    // walks it.
    std::vector<std::string> abandoned;
    while (struct dirent* e = ::readdir(d)) {
        const pid_t owner = runFolderOwner(e->d_name);
        // Signal 0 is not delivered, it only asks whether the process exists. EPERM means it lives
        // under another user, so only ESRCH counts as gone.
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
            abandoned.push_back(base + "/" + e->d_name);
    }
    ::closedir(d);
    for (const std::string& path : abandoned) {
        struct stat st;
        // lstat does not follow links, so a symbolic link bearing a run folder's name is passed
        // over, as is another user's folder.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            removeTree(path);
    }
}

namespace {

// The process that made the run folder, 0 before that. A fork copies the value while getpid()
// changes, which tells a child from its parent.
pid_t runFolderPid = 0;

void removeRunFolder() {
    // A forked child that exits normally leaves its parent's folder alone.
    if (::getpid() == runFolderPid)
        removeTree(runFolder());
}

}  // namespace

const std::string& runFolder() {
    // Never destroyed: the exit handler that removes it runs after the
    // program's statics are gone.
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        const std::string dir = base && *base ? base : "/tmp";
        removeAbandonedRunFolders(dir);
        runFolderPid = ::getpid();
        // Process 412 under /tmp gets /tmp/varko-run-412. The umask can take bits from mkdir's
        // mode, so chmod sets it again, also on a folder already there.
        auto* path = new std::string(dir + "/" + kRunPrefix + std::to_string(runFolderPid));
        // Others may pass through but not list it: tests that drop to
        // another user reach their own folders inside.
        if ((::mkdir(path->c_str(), 0711) != 0 && errno != EEXIST) ||
            ::chmod(path->c_str(), 0711) != 0)
            throw std::runtime_error("mkdir " + *path + " failed: " + std::strerror(errno));
        // When the handler runs the static is set, so its own call of runFolder() just returns the
        // path.
        std::atexit(removeRunFolder);
        return path;
    }();
    return *folder;
}

TempDir::TempDir() {
    // mkdtemp writes the name it chose over the X's in this string, which is why path_ is taken
    // from it afterwards.
    std::string templ = runFolder() + "/test-XXXXXX";
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    path_ = templ;
}

TempDir::~TempDir() { removeTree(path_); }

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string dataPath(const std::string& name) {
    return std::string(VARKO_TEST_DATA_DIR) + "/" + name;
}

std::vector<std::string> texts(const ZtArray<ZtStr>& a) {
    std::vector<std::string> v;
    for (int i = 0; i < a.count; ++i)
        v.push_back(str(a.items[i]));
    return v;
}

std::string manyMapsDofText(int maps) {
    std::string text = "Zelk Graphic Mapping File\nv1.0\n999990\n" + std::to_string(maps) + "\n";
    int id = 1;
    for (int body = 1; body <= maps; ++body) {
        text += std::to_string(body) + "\n1 2 3 6 5 4\n";
        // The ids run on from map to map: the first takes 1 to 6, the second 7 to 12, and 999990
        // is followed by 1.
        for (int k = 0; k < 6; ++k, id = id % 999990 + 1)
            text += std::to_string(id) + "\n";
    }
    return text;
}

std::string denseModelText(const char* section, const char* line, int lines) {
    std::string text =
        "Zelk Graphic Model File\nv2.00\nMATERIAL {\n NAME: m\n}\nBODY {\n NAME: pelvis\n ID: 1\n"
        " COORDINATE_SYSTEM {\n  TRANSLATION: 0 0 0\n  ROTATION: 0 0 0 Z Y X\n }\n"
        " PARENT_NAME: GLOBAL\n}\nVERTICES {\n NAME: v\n COORDINATES {\n  0 0 0\n  1 0 0\n"
        "  0 1 0\n }\n}\nGEOMETRY {\n BODY: pelvis\n VERTICES: v\n MATERIAL_GROUP {\n"
        "  MATERIAL: m\n  ";
    text += section;
    text += " {\n";
    text.reserve(text.size() + std::strlen(line) * static_cast<size_t>(lines) + 32);
    // The line is appended as it stands, so it must bring its own line end.
    for (int i = 0; i < lines; ++i)
        text += line;
    return text + "  }\n }\n}\n";
}

std::string collapseBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        // A blank is dropped only after another one: "a \n b" becomes "a b", and blanks at the
        // start leave one.
        if (blank && !out.empty() && out.back() == ' ')
            continue;
        out += blank ? ' ' : c;
    }
    return out;
}

// A file that cannot be opened gives an empty text, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::string writeCompressed(const std::string& path, const std::string& contents) {
    ZtCompOFStream out(path.c_str());
    out << contents;
    if (!out.close())
        throw std::runtime_error("writeCompressed: cannot write " + path);
    return path;
}

std::string gzipMember(const std::string& text, int level) {
    z_stream z = {};
    // 15 is zlib's largest window; adding 16 asks for a gzip header and trailer.
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzipMember: cannot start the encoder");
    // deflateBound is the most the output can need, so one deflate call with Z_FINISH can
    // complete; the string is cut to total_out afterwards.
    std::string member(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&member[0]);
    z.avail_out = static_cast<uInt>(member.size());
    const int rc = deflate(&z, Z_FINISH);
    member.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("gzipMember: the encoder did not finish");
    return member;
}

void cutFile(const std::string& path, size_t n) { writeFile(path, readFile(path).substr(0, n)); }

void flipBits(const std::string& path, size_t at, unsigned char mask) {
    std::string bytes = readFile(path);
    // at() throws std::out_of_range for a position past the end, before anything is written. 0x41
    // with mask 0x01 becomes 0x40.
    bytes.at(at) = static_cast<char>(bytes.at(at) ^ mask);
    writeFile(path, bytes);
}

bool fileExists(const std::string& path) {
    struct stat st;
    // lstat looks at the name itself, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool waitForFile(const std::string& path, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The file is looked for before the clock, so a timeout of 0 still checks once.
    while (!fileExists(path)) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int fileMode(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// No put area is set, so each character arrives here and the count is exact: with room for 3,
// "abcd" leaves "abc" in written.
FailingBuf::int_type FailingBuf::overflow(int_type c) {
    // eof carries no character to store; 0 merely differs from eof and so reports success.
    if (c == traits_type::eof())
        return 0;
    if (written.size() >= room_)
        return traits_type::eof();
    written += static_cast<char>(c);
    return c;
}

// The text waits in a socket whose peer closed with data of ours unread:
// once the text is read, the system fails the next read with ECONNRESET.
ReadFailsAfter::ReadFailsAfter(const std::string& text, const std::string& name, ZtErrorState* es)
    : std::istream(nullptr) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        throw std::runtime_error("ReadFailsAfter: no socket pair");
    // The byte sent the other way is never read; closing fds[1] while it waits there causes the
    // reset.
    const bool written =
        ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::write(fds[0], "x", 1) == 1;
    ::close(fds[1]);
    if (!written) {
        ::close(fds[0]);
        throw std::runtime_error("ReadFailsAfter: the text does not fit the socket");
    }
    buf_ = std::make_unique<ZtFileInBuf>(fds[0], ZtStr(name.c_str()), es);
    // A stream built on a null buffer starts out bad; rdbuf also clears that state.
    rdbuf(buf_.get());
}

// buf_ is destroyed before the istream base, so the stream lets go of it first.
ReadFailsAfter::~ReadFailsAfter() { rdbuf(nullptr); }

std::vector<std::string> listDirectory(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// The option that starts the program as a fresh child: "<option> <name> <arguments>...".
const char* const kFreshChildOption = "--varko-fresh-child";

// Made at first use, so FreshChild objects at namespace scope can register whatever order the
// files are initialised in.
std::map<std::string, FreshChild::Work>& freshChildren() {
    static std::map<std::string, FreshChild::Work> children;
    return children;
}

// The program to start again: the one the kernel ran, or under valgrind
// (whose tool the kernel ran) the one named on valgrind's command line.
std::string& programPath() {
    static std::string path = "/proc/self/exe";
    return path;
}

}  // namespace

FreshChild::FreshChild(const char* name, Work work) { freshChildren()[name] = work; }

ChildResult runInFreshChild(const std::string& name, const std::vector<std::string>& args) {
    const std::string program = programPath();
    return runInChild([&] {
        std::vector<const char*> argv{program.c_str(), kFreshChildOption, name.c_str()};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        // execv keeps descriptors 1 and 2, which runInChild pointed at the pipe, so the new
        // program's output is captured too.
        argv.push_back(nullptr);
        ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
        std::printf("Unable to start \"%s\" again: %s\n", program.c_str(), std::strerror(errno));
        return 127;
    });
}

void runFreshChildIfAsked(int argc, char** argv) {
    if (RUNNING_ON_VALGRIND && argc > 0) {
        char resolved[PATH_MAX];
        // Resolved at the start, so a later change of working directory does not spoil a relative
        // name.
        if (::realpath(argv[0], resolved))
            programPath() = resolved;
    }
    if (argc < 3 || std::strcmp(argv[1], kFreshChildOption) != 0)
        return;
    const auto found = freshChildren().find(argv[2]);
    if (found == freshChildren().end()) {
        std::printf("No fresh child named \"%s\".\n", argv[2]);
        std::fflush(nullptr);
        ::_exit(127);
    }
    const int code = found->second(std::vector<std::string>(argv + 3, argv + argc));
    // _exit does not flush stdio, so buffered output would be lost without this.
    std::fflush(nullptr);
    ::_exit(code);
}

bool runningOnValgrind() { return RUNNING_ON_VALGRIND != 0; }

long processStatusKb(const char* key, int pid) {
    std::ifstream status(pid ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status");
    const size_t length = std::strlen(key);
    // atol skips the blanks and stops at the unit: "VmSize:   5120 kB" gives 5120 for the key
    // "VmSize:".
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, key) == 0)
            return std::atol(line.c_str() + length);
    return 0;
}

bool limitAddressSpace(long roomKb) {
    const long mappedKb = processStatusKb("VmSize:");
    // kB become bytes: 100000 mapped and 24000 of room give 124000 * 1024 = 126976000.
    const rlim_t limit = static_cast<rlim_t>(mappedKb + roomKb) * 1024;
    const rlimit rl{limit, limit};
    return mappedKb > 0 && ::setrlimit(RLIMIT_AS, &rl) == 0;
}

ChildResult runInChild(const std::function<int()>& body) {
    ChildResult result;
    int fds[2];
    // The result keeps exitCode -1 with signal 0, a pair that neither an exit nor a signal
    // produces.
    if (::pipe(fds) != 0) return result;
    // Text still buffered at the fork would be copied into the child and come out again in its
    // captured output.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[1]);
        int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(fds[1]);
    char buf[4096];
    ssize_t n;
    // Drained before waitpid, as a child that fills the pipe would block while the parent waited
    // for it. The end comes when no process holds the write end, hence the parent's close above.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) result.output.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

AsNobody::AsNobody() {
    if (::geteuid() != 0)
        return;
    wasRoot_ = true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(std::max(n, 0)));
    if (n < 0 || ::getgroups(n, groups.data()) != n) {
        ok_ = false;
        // Nothing has changed yet, so restore() must find nothing to do.
        wasRoot_ = false;
        return;
    }
    groups_.assign(groups.begin(), groups.end());
    const uid_t nobody = 65534;
    // The user id goes last, because setting the groups needs root's effective id.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, 0) != 0 ||
        ::setresuid(nobody, nobody, 0) != 0) {
        ok_ = false;
        // An earlier step may have succeeded, so whatever was changed is put back.
        restore();
    }
}

AsNobody::~AsNobody() { restore(); }

void AsNobody::restore() {
    if (!wasRoot_)
        return;
    // Cleared first, so the destructor does not repeat a restore the constructor already did.
    wasRoot_ = false;
    const std::vector<gid_t> groups(groups_.begin(), groups_.end());
    // The reverse order: user 0 must be effective again before the group calls are allowed.
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0 ||
        ::setgroups(groups.size(), groups.data()) != 0) {
        std::fprintf(stderr, "AsNobody: root's ids could not be taken back: %s\n",
                     std::strerror(errno));
        // Going on would run the following tests under the wrong user.
        std::abort();
    }
}

}  // namespace vtest
