// Arbitrary bytes as a directory configuration file, from a stream (as they
// are and after the header) and by path through the directory's file. Every
// input must be read or refused with a message, never a crash or a hang.
// What the reader accepted must come back the same after writing it out and
// reading it again, and the file must load as the stream reads.
#include "base/ZtDirConfig.h"
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "base/ZtTaggedFile.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> names(const ZtDirConfig& c) {
    std::vector<std::string> v;
    for (const ZtStr& n : c.items())
        v.push_back(n.chars());
    return v;
}

std::vector<std::string> storableNames(const ZtDirConfig& c) {
    std::vector<std::string> v;
    for (const ZtStr& n : c.items())
        if (ZtFitsInBlock("  " + ZtQuoted(n)))
            v.push_back(n.chars());
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* header : {"", "Halvern Directory Configuration File\nv1.00\n"}) {
        ZtGlobalErrorState.clear();
        std::istringstream in(header + text);
        ZtDirConfig config;
        bool ok = config.read(in);
        ZtGlobalErrorState.clear();

        if (size > vfuzz::kRoundTripLimit)
            continue;
        // The same bytes as the directory's file.
        vfuzz::writeScratchFile(ZtDirConfig::fileName().chars(), header + text);
        ZtDirConfig loaded;
        loaded.load(vfuzz::scratchDir().c_str());
        ZtGlobalErrorState.clear();
        if (ok && names(loaded) != names(config))
            vfuzz::fail("a configuration file loads differently than it reads");

        if (!ok)
            continue;
        ZtOSStream out;
        config.write(out);
        ZtGlobalErrorState.clear();
        ZtStr written = out.str();
        ZtISStream again(written.chars());
        ZtDirConfig back;
        if (!back.read(again) || storableNames(back) != storableNames(config))
            vfuzz::fail("a configuration does not read back");
        ZtGlobalErrorState.clear();
    }
    return 0;
}
