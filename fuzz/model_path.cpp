// Arbitrary bytes as a model file of either generation read by its path,
// through the compressed-file streams. The first byte picks the case, the
// rest is the file:
//   0  a plain file: must read as the same bytes do from a stream
//   1  the file written through gzip, read by its .gz name and, as its
//      compressed twin, by the name without the extension: the same again
//   2  the bytes themselves as a .gz file (the gzip decoder on anything)
//   3  the file written through gzip and cut short: the read must fail,
//      unless an END entry may have ended the file before the cut
// The working directory is the scratch one during each read, so that
// relative INCLUDE names look there; inputs that could name a file
// elsewhere are skipped. Nothing may crash, hang, or end in success
// without the whole file; after an error the model is empty.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ModelFuzz.h"
#include "model/ZaModel.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Reads the file by path; true when no error was added. text: the model's
// version-1 text when it was read.
bool readByPath(const std::string& path, std::string& text) {
    ZtGlobalErrorState.clear();
    ZaModel model;
    const bool ok = vfuzz::inScratchDir([&] { return model.read(path.c_str()); });
    if (ok == ZtGlobalErrorState.isError())
        vfuzz::fail("the path reader's result and the error state disagree");
    if (!ok && !model.isEmpty())
        vfuzz::fail("a failed read left bodies in the model");
    ZtGlobalErrorState.clear();
    text = ok ? vfuzz::v1TextOf(model) : std::string();
    return ok;
}

// The path reads must agree with the stream read of the same bytes.
void expectAsStream(const std::string& path, const std::string& bytes) {
    ZtGlobalErrorState.clear();
    ZaModel fromStream;
    ZtISStream in(bytes.data(), bytes.size());
    const bool streamOk = vfuzz::inScratchDir(
        [&] { return fromStream.read(in, ZtStr(vfuzz::scratchDir().c_str())); });
    ZtGlobalErrorState.clear();
    const std::string streamText = streamOk ? vfuzz::v1TextOf(fromStream) : std::string();
    std::string pathText;
    if (readByPath(path, pathText) != streamOk || pathText != streamText)
        vfuzz::fail("a model file reads differently by path than from a stream");
}

bool holdsEnd(const std::string& bytes) {
    std::string upper(bytes);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("END") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (vfuzz::namesFilesElsewhere(bytes))
        return 0;
    for (const char* name : {"plain.mdl", "twin.mdl", "twin.mdl.gz", "raw.mdl.gz", "cut.mdl.gz"})
        vfuzz::removeScratchFile(name);
    const std::string dir = vfuzz::scratchDir() + "/";
    std::string text;
    switch (data[0] % 4) {
    case 0: expectAsStream(vfuzz::writeScratchFile("plain.mdl", bytes), bytes); break;
    case 1:
        vfuzz::writeCompressed(dir + "twin.mdl.gz", bytes);
        expectAsStream(dir + "twin.mdl.gz", bytes);
        expectAsStream(dir + "twin.mdl", bytes);
        break;
    case 2: readByPath(vfuzz::writeScratchFile("raw.mdl.gz", bytes), text); break;
    case 3: {
        const std::string path = dir + "cut.mdl.gz";
        vfuzz::writeCompressed(path, bytes);
        if (!vfuzz::cutFile(path, bytes.size()))
            break;
        if (readByPath(path, text) && !holdsEnd(bytes))
            vfuzz::fail("a cut compressed model file read as complete");
        break;
    }
    }
    return 0;
}
