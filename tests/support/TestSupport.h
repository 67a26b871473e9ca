// Small helpers shared by the test programs: private temporary directories,
// whole-file reads and writes, an output buffer and an input stream that
// fail part way, and
// running a piece of code in a child process (for code that changes process
// state or must not run twice). Error states: ErrorStateSupport.h.
//
// Waits: every wait of a test for something that must come (a file another
// process writes, a window, a line of output, a program's state) is bounded
// by kStateWaitMs unless the test says otherwise. The test programs run side
// by side on busy machines, where what takes a moment alone can take tens of
// seconds; a wait ends as soon as its state comes, so the bound costs nothing
// then. A short bound belongs only to a wait that checks that something does
// not happen.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"
#include "base/ZtStream.h"

class ZtErrorState;

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace vtest {

// How long a wait for a state that must come lasts before the test fails.
constexpr int kStateWaitMs = 60000;

// A fresh directory in the run folder (RunFolder.h), removed with its
// contents when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

// Absolute path of a file under tests/data.
std::string dataPath(const std::string& name);

// A string's text, "<null>" for a null string.
inline std::string str(const ZtStr& s) { return s.isNull() ? "<null>" : s.chars(); }
// Every byte of a string's text, zero bytes included ("" for a null string).
inline std::string bytesOf(const ZtStr& s) {
    return std::string(s.chars(), static_cast<size_t>(s.length()));
}
// The texts of an array of strings, "<null>" for each null one.
std::vector<std::string> texts(const ZtArray<ZtStr>& a);
// How many holders share a string's text (0 for a null string).
inline int refs(const ZtStr& s) { return s.rep() ? s.rep()->refCount() : 0; }

std::string readFile(const std::string& path);
// The text with every run of blanks and line ends made one blank: error
// reports wrap long lines where the length of a path puts them.
std::string collapseBlanks(const std::string& text);
void writeFile(const std::string& path, const std::string& contents);
// A DOF text of `maps` body maps, each of six transforms driven by sysvars
// of their own (ids taken round again below the largest a file holds).
std::string manyMapsDofText(int maps);
// A model text of one body, "pelvis" of id 1, whose geometry is one list
// of `lines` copies of line in a section ("BONES", "POLYGONS",
// "TRIANGLE_STRIPS", "LINES") over three vertices: the records that build
// the most a byte of text.
std::string denseModelText(const char* section, const char* line, int lines);
// Writes contents compressed as the name's extension says (".gz", ".Z"),
// through the program's own writer; the path, for a table of fixtures.
std::string writeCompressed(const std::string& path, const std::string& contents);
// The text as one gzip member (what `gzip -c` makes of it), at zlib's
// compression level: members joined make a file of several, which gzip
// reads as one text.
std::string gzipMember(const std::string& text, int level = 9);
// Damage done to a file: cut to its first n bytes; the bits of mask flipped
// in its byte at.
void cutFile(const std::string& path, size_t n);
void flipBits(const std::string& path, size_t at, unsigned char mask);
bool fileExists(const std::string& path);
// Polls until the file exists (another process writes it); false when it
// still does not after timeoutMs.
bool waitForFile(const std::string& path, int timeoutMs = kStateWaitMs);
// The permission bits of path itself (not what a link leads to), -1 when
// there is no such file.
int fileMode(const std::string& path);
// The names in a directory, "." and ".." left out, sorted.
std::vector<std::string> listDirectory(const std::string& dir);

// An output buffer that accepts `room` bytes, then fails every write.
class FailingBuf : public std::streambuf {
public:
    explicit FailingBuf(size_t room) : room_(room) {}
    std::string written;

protected:
    int_type overflow(int_type c) override;

private:
    size_t room_;
};

// An input stream over a file's own buffer (ZtFileInBuf) that hands out
// text and then fails its next read, as a file on a bad disk block or a
// network mount gone fails part way: the system's text ("Connection reset
// by peer") and "Unable to read \"<name>\"." on es. The text must fit a
// socket's buffer (a few hundred kilobytes).
class ReadFailsAfter : public std::istream {
public:
    ReadFailsAfter(const std::string& text, const std::string& name, ZtErrorState* es);
    ~ReadFailsAfter() override;

private:
    std::unique_ptr<std::streambuf> buf_;
};

// A stream over a text that hands it out a few bytes per buffer load, as
// a file or a pipe hands out its text, counting its lines as the system's
// file streams do: readers that copy what they read, and say where they
// stopped, read it as they read a file.
using TextStream = ZtTextStream;

struct ChildResult {
    int exitCode = -1;     // exit status, or -1 when killed by a signal
    int signal = 0;        // terminating signal, 0 when it exited
    std::string output;    // everything written to stdout and stderr
};

// Runs body() in a forked child whose stdout and stderr are captured; the
// child exits with body()'s return value.
ChildResult runInChild(const std::function<int()>& body);

// A child that starts as a new run of this test program instead of a copy
// of the test's process: for a child whose memory must be a fresh
// process's. A forked child holds what the tests before it freed and the
// allocator kept mapped for reuse: under a limit on its address space
// (limitAddressSpace) it finds that much more room than a fresh process
// would, the more the more tests ran before it. The child's work is
// registered under a name, at namespace scope, and runs with the
// arguments given; its exit code and output come back as runInChild's:
//   const vtest::FreshChild kReadChild("Suite.read", [](const std::vector<std::string>& args) {
//       ...
//       return 0;
//   });
//   const vtest::ChildResult child = vtest::runInFreshChild("Suite.read", {path, "24"});
// The child ends as runInChild's does (its output flushed, no exit
// handlers, no leak check). Under valgrind it runs without valgrind, which
// does not follow an exec.
class FreshChild {
public:
    using Work = int (*)(const std::vector<std::string>& args);
    FreshChild(const char* name, Work work);
};
ChildResult runInFreshChild(const std::string& name, const std::vector<std::string>& args);
// For the test programs' main, before anything else: when the program was
// started as a fresh child, runs its work and exits; otherwise returns.
void runFreshChildIfAsked(int argc, char** argv);

// Whether the program runs under valgrind, whose own memory falls under a
// limit a child sets on its address space: tests of memory refused skip
// themselves there.
bool runningOnValgrind();

// A line of a process's /proc/<pid>/status in kB ("VmHWM:", "VmSize:");
// pid 0: this process. 0 when the line or the process is missing.
long processStatusKb(const char* key, int pid = 0);
// For a child (runInChild): limits its address space (RLIMIT_AS) to what
// it maps now plus roomKb, so that an allocation past the room fails.
// False when the limit could not be set.
bool limitAddressSpace(long roomKb);

// For its lifetime the process acts as the unprivileged user "nobody" when
// it runs as root, so that access() and the making of files meet
// permissions (a folder of mode 0555) as a user meets them: the real and
// effective user and group ids become nobody's and the supplementary
// groups none, while the saved ids stay root's, which the end of the scope
// takes back. For a process that must not fork, such as a GUI test's with
// its X connection; runInChild with setuid is the way elsewhere. As another
// user nothing changes. The folders on the way to a file it reaches must
// let others pass (a TempDir is made 0700).
class AsNobody {
public:
    AsNobody();
    ~AsNobody();
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    // False when the change of user failed (the ids are root's again).
    bool ok() const { return ok_; }

private:
    void restore();

    bool wasRoot_ = false;
    bool ok_ = true;
    std::vector<unsigned> groups_;  // root's supplementary groups
};

}  // namespace vtest
