// Arbitrary bytes as a texture image file, read beside files named like the
// image library's coder prefixes. The first byte picks the file's extension
// among those the texture reader knows (and ".svg", which it refuses); the
// rest is the file. The read must succeed or fail with an error, never
// start a process (fork, the exec family, posix_spawn, system and popen are
// replaced here by a stop) and leave the temporary folder as it found it.
#include "base/ZtErrorState.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ModelFuzz.h"
#include "graphics/ZgImage.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

extern "C" {
pid_t fork() noexcept { vfuzz::fail("a texture read forked"); }
pid_t vfork() noexcept { vfuzz::fail("a texture read forked"); }
int execve(const char*, char* const[], char* const[]) noexcept {
    vfuzz::fail("a texture read started a program");
}
int execv(const char*, char* const[]) noexcept { vfuzz::fail("a texture read started a program"); }
int execvp(const char*, char* const[]) noexcept { vfuzz::fail("a texture read started a program"); }
int posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                char* const[], char* const[]) {
    vfuzz::fail("a texture read started a program");
}
int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                 char* const[], char* const[]) {
    vfuzz::fail("a texture read started a program");
}
int system(const char*) { vfuzz::fail("a texture read ran a command"); }
FILE* popen(const char*, const char*) { vfuzz::fail("a texture read ran a command"); }
}

namespace {

// A temporary folder of this process for the image library, in force
// before it starts: inside the scratch directory, which goes with all it
// holds when the process exits.
const std::string& temporaryFolder() {
    static const std::string folder = [] {
        std::string path = vfuzz::scratchDir() + "/magick-tmp";
        if (::mkdir(path.c_str(), 0700) != 0)
            vfuzz::fail("no temporary folder");
        ::setenv("MAGICK_TEMPORARY_PATH", path.c_str(), 1);
        return path;
    }();
    return folder;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

const char* const Extensions[] = {"png", "jpg", "gif", "bmp", "tga", "ppm",
                                  "pgm", "sgi", "rgb", "tif", "svg"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string& temporary = temporaryFolder();
    static const bool besideWritten = [] {
        for (const char* name : {"PNG:", "SVG:", "MVG:", "MSL:", "png:a.png", "svg:a.png"})
            vfuzz::writeScratchFile(name, std::string("<svg/>\n"));
        return true;
    }();
    (void)besideWritten;
    const std::string name =
        std::string("a.") + Extensions[data[0] % (sizeof Extensions / sizeof *Extensions)];
    vfuzz::writeScratchFile(name, data + 1, size - 1);
    const std::set<std::string> before = namesIn(temporary);
    ZtGlobalErrorState.clear();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = nullptr;
    vfuzz::inScratchDir([&] {
        pixels = ZgReadImage(name.c_str(), w, h, n, false);
        return pixels != nullptr;
    });
    if ((pixels != nullptr) == ZtGlobalErrorState.isError())
        vfuzz::fail("the texture reader's result and the error state disagree");
    if (pixels && (w <= 0 || h <= 0 || n < 1 || n > 4))
        vfuzz::fail("a texture read gave an impossible size");
    ZgFreeImageBuffer(pixels);
    ZtGlobalErrorState.clear();
    if (namesIn(temporary) != before)
        vfuzz::fail("a texture read left something in the temporary folder");
    return 0;
}
