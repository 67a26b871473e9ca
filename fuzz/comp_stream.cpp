// Arbitrary bytes through the compressed-file streams by path. The first
// byte picks the case, the rest is the payload:
//   0  a plain file, read back byte for byte
//   1  the payload written through gzip, read back by its .gz name and, as
//      its compressed twin, by the name without the extension
//   2  the payload written through compress, read back by its .Z name
//   3  the payload itself as a .gz file
//   4  the payload itself as a .Z file
//   5  the payload written through gzip and cut short: the reader must
//      report the broken file
// What was written must read back unchanged; a read that fails must say so
// on the error state. Nothing may crash, hang or be lost in the pipes.
#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Everything the stream gives until its end; false (with the reason on es)
// when it does not open or its command fails.
bool readAll(const std::string& path, std::string& out, ZtErrorState& es) {
    out.clear();
    ZtCompIFStream in;
    if (!in.open(path.c_str(), std::ios_base::in, &es)) {
        if (!es.isError())
            vfuzz::fail("a stream that did not open left no error");
        return false;
    }
    char buf[4096];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        out.append(buf, static_cast<size_t>(in.gcount()));
    bool ok = in.close();
    if (!ok && !es.isError())
        vfuzz::fail("a failed stream left no error");
    return ok && !es.isError();
}

void expectSame(const std::string& path, const std::string& payload) {
    ZtErrorState es;
    std::string back;
    if (!readAll(path, back, es))
        vfuzz::fail("a written file does not read back");
    if (back != payload)
        vfuzz::fail("a written file reads back changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (const char* name : {"plain", "twin", "twin.gz", "file.Z", "raw.gz", "raw.Z", "cut.gz"})
        vfuzz::removeScratchFile(name);
    const std::string dir = vfuzz::scratchDir() + "/";
    switch (data[0] % 6) {
    case 0:
        expectSame(vfuzz::writeScratchFile("plain", payload), payload);
        break;
    case 1:
        vfuzz::writeCompressed(dir + "twin.gz", payload);
        expectSame(dir + "twin.gz", payload);
        expectSame(dir + "twin", payload);
        break;
    case 2:
        vfuzz::writeCompressed(dir + "file.Z", payload);
        expectSame(dir + "file.Z", payload);
        break;
    case 3:
    case 4: {
        std::string path = vfuzz::writeScratchFile(data[0] % 6 == 3 ? "raw.gz" : "raw.Z", payload);
        ZtErrorState es;
        std::string back;
        readAll(path, back, es);
        break;
    }
    case 5: {
        const std::string path = dir + "cut.gz";
        vfuzz::writeCompressed(path, payload);
        if (!vfuzz::cutFile(path, payload.size()))
            break;
        ZtErrorState es;
        std::string back;
        if (readAll(path, back, es))
            vfuzz::fail("a cut compressed file read as complete");
        break;
    }
    }
    return 0;
}
