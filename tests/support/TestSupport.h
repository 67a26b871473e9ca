// Small helpers shared by the test programs: private temporary directories,
// whole-file reads and writes, and running a piece of code in a child
// process (for code that changes process state or must not run twice).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vtest {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents
// when the object goes out of scope.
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

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);
bool fileExists(const std::string& path);
// The names in a directory, "." and ".." left out, sorted.
std::vector<std::string> listDirectory(const std::string& dir);

struct ChildResult {
    int exitCode = -1;     // exit status, or -1 when killed by a signal
    int signal = 0;        // terminating signal, 0 when it exited
    std::string output;    // everything written to stdout and stderr
};

// Runs body() in a forked child whose stdout and stderr are captured; the
// child exits with body()'s return value.
ChildResult runInChild(const std::function<int()>& body);

}  // namespace vtest
