// Arbitrary bytes as a DOF file read by its path, through the compressed-file
// streams. The first byte picks the case, the rest is the file:
//   0  a plain file: must read as the same bytes do from a stream
//   1  the file written through gzip, read by its .gz name and, as its
//      compressed twin, by the name without the extension: the same again
//   2  the bytes themselves as a .gz file (the gzip decoder on anything)
//   3  the file written through gzip and cut short: the read must fail
// Nothing may crash, hang, or end in success without the whole file.
#include "base/ZtErrorState.h"
#include "base/ZtStr.h"
#include "bodymap/ZaMapping.h"
#include "fuzz/support/DofFuzz.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Reads the file by path; true when no error was added. text: the
// document's DOF text when it was read.
bool readByPath(const std::string& path, std::string& text) {
    ZtGlobalErrorState.clear();
    ZaMapping doc;
    bool ok = doc.read(ZtStr(path.c_str()), false);
    if (ok == ZtGlobalErrorState.isError())
        vfuzz::fail("the path reader's result and the error state disagree");
    ZtGlobalErrorState.clear();
    text = ok ? vfuzz::dofText(doc) : std::string();
    return ok;
}

// The path reads must agree with the stream read of the same bytes.
void expectAsStream(const std::string& path, const std::string& bytes) {
    ZaMapping fromStream;
    bool streamOk = vfuzz::readDofChecked(bytes, fromStream);
    std::string streamText = streamOk ? vfuzz::dofText(fromStream) : std::string();
    std::string pathText;
    if (readByPath(path, pathText) != streamOk || pathText != streamText)
        vfuzz::fail("a DOF file reads differently by path than from a stream");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (const char* name : {"plain.dof", "twin.dof", "twin.dof.gz", "raw.dof.gz", "cut.dof.gz"})
        vfuzz::removeScratchFile(name);
    const std::string dir = vfuzz::scratchDir() + "/";
    std::string text;
    switch (data[0] % 4) {
    case 0:
        expectAsStream(vfuzz::writeScratchFile("plain.dof", bytes), bytes);
        break;
    case 1:
        vfuzz::writeCompressed(dir + "twin.dof.gz", bytes);
        expectAsStream(dir + "twin.dof.gz", bytes);
        expectAsStream(dir + "twin.dof", bytes);
        break;
    case 2:
        readByPath(vfuzz::writeScratchFile("raw.dof.gz", bytes), text);
        break;
    case 3: {
        const std::string path = dir + "cut.dof.gz";
        vfuzz::writeCompressed(path, bytes);
        if (!vfuzz::cutFile(path, bytes.size()))
            break;
        // A reader that stops at END: never needs the part cut off.
        if (readByPath(path, text) && bytes.find("END") == std::string::npos)
            vfuzz::fail("a cut compressed DOF file read as complete");
        break;
    }
    }
    return 0;
}
