// Arbitrary bytes as a directory configuration file and as a directory
// history file: every input must be read or refused with a message, never a
// crash or a hang. What the configuration reader accepted must come back
// the same after writing it out and reading it again.
#include "base/ZtDirConfig.h"
#include "base/ZtDirHistory.h"
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "base/ZtTaggedFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> storableNames(const ZtDirConfig& c) {
    std::vector<std::string> v;
    for (const ZtStr& n : c.items())
        if (ZtFitsInBlock("  " + ZtQuoted(n)))
            v.push_back(n.chars());
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* header : {"", "Halvern Directory Configuration File\nv1.00\n"}) {
        std::istringstream in(header + text);
        ZtDirConfig config;
        bool ok = config.read(in);
        ZtGlobalErrorState.clear();
        if (!ok)
            continue;
        ZtOSStream out;
        config.write(out);
        ZtGlobalErrorState.clear();
        ZtStr written = out.str();
        ZtISStream again(written.chars());
        ZtDirConfig back;
        if (!back.read(again) || storableNames(back) != storableNames(config)) {
            std::fprintf(stderr, "configuration did not read back:\n%s\n", written.chars());
            std::abort();
        }
        ZtGlobalErrorState.clear();
    }
    for (const char* header : {"", "Halvern Directory History File\nv1.00\n"}) {
        std::istringstream in(header + text);
        ZtDirHistLib history;
        history.read(in);
        ZtOSStream out;
        history.write(out);
        ZtGlobalErrorState.clear();
    }
    return 0;
}
