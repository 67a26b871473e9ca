// Arbitrary names given to the writers of the directory configuration and
// the directory history: whatever they write must read back as it was
// written. A name may be left out of the file (with a warning, one for each
// name left out), but never come back changed, and the rest keep their order.
//
// Input: pieces separated by '\x01'. The first is the value of the variable
// the history contracts, the second the history's context name, the others
// the names (hidden entry names and directories).
#include "base/ZtDirConfig.h"
#include "base/ZtDirHistory.h"
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kVariable = "VARKO_FUZZ_DIR";

std::vector<std::string> piecesOf(const std::string& text) {
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == '\x01')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// Whether back is what remains of all after leaving out some names, in
// order.
bool isKeptPart(const std::vector<std::string>& back, const std::vector<std::string>& all) {
    size_t i = 0;
    for (const std::string& name : all)
        if (i < back.size() && back[i] == name)
            ++i;
    return i == back.size();
}

int warningsOf(const ZtErrorState& es) {
    int n = 0;
    for (const ZtErrorMessage* m = es.message(); m; m = m->next())
        if (m->isWarning())
            ++n;
    return n;
}

void checkConfig(const std::vector<std::string>& names) {
    ZtDirConfig config;
    for (const std::string& n : names)
        config.append(ZtStr(n.c_str()));
    ZtGlobalErrorState.clear();
    ZtOSStream out;
    config.writeHeader(out);
    config.writeBody(out);
    const int leftOut = warningsOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    const ZtStr written = out.str();
    ZtISStream in(written.chars());
    ZtDirConfig back;
    if (!back.read(in))
        vfuzz::fail("a written configuration does not read");
    ZtGlobalErrorState.clear();
    std::vector<std::string> got;
    for (const ZtStr& n : back.items())
        got.push_back(n.chars());
    if (!isKeptPart(got, names))
        vfuzz::fail("a hidden name comes back changed");
    if (got.size() + static_cast<size_t>(leftOut) != names.size())
        vfuzz::fail("a hidden name is left out without a warning");
}

void checkHistory(const std::string& context, const std::vector<std::string>& dirs) {
    ZtDirHistLib history;
    history.setVariable(kVariable);
    ZtList<ZtStr> list;
    for (const std::string& d : dirs)
        list.append(ZtStr(d.c_str()));
    history.setDirs(context.c_str(), list);
    ZtGlobalErrorState.clear();
    ZtOSStream out;
    history.write(out);
    const int leftOut = warningsOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    const ZtStr written = out.str();
    ZtISStream in(written.chars());
    ZtDirHistLib back;
    if (!back.read(in))
        vfuzz::fail("a written history does not read");
    ZtGlobalErrorState.clear();
    if (back.contexts.count() == 0) {
        if (leftOut == 0)
            vfuzz::fail("a history context is left out without a warning");
        return;
    }
    if (back.contexts.count() != 1 || back.contexts[0]->name != context.c_str())
        vfuzz::fail("a history context comes back changed");
    std::vector<std::string> got;
    for (const ZtStr& d : back.contexts[0]->dirs.items())
        got.push_back(d.chars());
    const size_t firstOnes =
        dirs.size() < ZtDirHistLib::kMaxSavedDirs ? dirs.size() : ZtDirHistLib::kMaxSavedDirs;
    if (!isKeptPart(got, dirs))
        vfuzz::fail("a directory comes back changed");
    if (got.size() < firstOnes && leftOut == 0)
        vfuzz::fail("a directory is left out without a warning");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > vfuzz::kRoundTripLimit)
        return 0;
    const std::vector<std::string> pieces = piecesOf(vfuzz::textUpToZero(data, size));
    ::setenv(kVariable, pieces[0].c_str(), 1);
    const std::string context = pieces.size() > 1 ? pieces[1] : "Default";
    const std::vector<std::string> names(pieces.begin() + (pieces.size() > 1 ? 2 : 1),
                                         pieces.end());
    checkConfig(names);
    checkHistory(context, names);
    ZtGlobalErrorState.clear();
    return 0;
}
