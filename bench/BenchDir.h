// A private folder for the files a benchmark writes, removed with them when
// the program ends.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <cstdio>
#include <string>

namespace bench {

// The program's folder under /tmp, made on first use.
inline const std::string& benchDir() {
    struct Dir {
        Dir() {
            char templ[] = "/tmp/varko-bench-XXXXXX";
            if (::mkdtemp(templ))
                path = templ;
        }
        ~Dir() {
            auto remove = [](const char* p, const struct stat*, int, struct FTW*) {
                return ::remove(p);
            };
            if (!path.empty())
                ::nftw(path.c_str(), remove, 8, FTW_DEPTH | FTW_PHYS);
        }
        std::string path;
    };
    static Dir dir;
    return dir.path;
}

}  // namespace bench
