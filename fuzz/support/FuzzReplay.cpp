// Replays saved inputs through a fuzz target without libFuzzer, so that the
// ordinary test run (under the sanitizers) feeds every corpus and regression
// input to its reader again. Each file named on the command line, and each
// file in a directory named there (in name order), goes once through
// LLVMFuzzerTestOneInput. A crash or a sanitizer report ends the program;
// the name of the input is printed before it runs. An input that runs
// longer than the timeout (-timeout=N seconds, 10 unless given) ends the
// program with a message.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

char currentInput[4096];

void onTimeout(int) {
    static const char head[] = "Timeout while running ";
    (void)!write(2, head, sizeof head - 1);
    (void)!write(2, currentInput, std::strlen(currentInput));
    (void)!write(2, "\n", 1);
    _exit(70);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The regular files of a directory, sorted by name; false when it cannot be
// read.
bool listFiles(const std::string& dir, std::vector<std::string>& out) {
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return false;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (e->d_name[0] != '.' && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(path);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    out.insert(out.end(), names.begin(), names.end());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    unsigned timeout = 10;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.compare(0, 9, "-timeout=") == 0) {
            timeout = static_cast<unsigned>(std::strtoul(arg.c_str() + 9, nullptr, 10));
        } else if (isDirectory(arg)) {
            if (!listFiles(arg, inputs)) {
                std::fprintf(stderr, "Cannot read the directory %s\n", arg.c_str());
                return 2;
            }
        } else if (::access(arg.c_str(), R_OK) == 0) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "No such input: %s\n", arg.c_str());
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "No inputs to replay\n");
        return 2;
    }

    std::signal(SIGALRM, onTimeout);
    for (const std::string& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "Cannot read %s\n", path.c_str());
            return 2;
        }
        std::snprintf(currentInput, sizeof currentInput, "%s", path.c_str());
        std::fprintf(stderr, "Running: %s (%zu bytes)\n", path.c_str(), bytes.size());
        // A copy of exactly the input's size, so that a read past its end is
        // caught as it would be under libFuzzer.
        std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size() ? bytes.size() : 1]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        alarm(timeout);
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
        alarm(0);
    }
    std::fprintf(stderr, "Replayed %zu inputs\n", inputs.size());
    return 0;
}
