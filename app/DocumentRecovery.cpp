#include "app/DocumentRecovery.h"

#include "app/DofList.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtLastResort.h"
#include "base/ZtSafeFileWriter.h"
#include "bodymap/ZaMapping.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace {

const DofList* recoveredTree = nullptr;
const ZaMapping* recoveredStored = nullptr;
const ZtStr* recoveredPath = nullptr;

// Whether anything, a dangling link included, has the name.
bool nameTaken(const char* path) {
    struct stat st;
    return ::lstat(path, &st) == 0;
}

// The n-th name of a recovery file: "<base>.dof" for the first, then
// "<base>-2.dof", "<base>-3.dof", ...
ZtStr numberedName(const std::string& base, int n) {
    return ZtStr((base + (n > 1 ? "-" + std::to_string(n) : "") + ".dof").c_str());
}

// The names after path, in the numbering pathFor gives: "walk.recovered.dof"
// is followed by "walk.recovered-2.dof", "walk.recovered-2.dof" by
// "walk.recovered-3.dof"; a name outside it gets "-2", "-3" ... before its
// ".dof" (or its end). Sets *first to path's own number and *base to the
// name without number and ".dof".
void numberingOf(const char* path, std::string* base, int* first) {
    std::string name = path;
    const std::string dof = ".dof";
    if (name.size() > dof.size() && name.compare(name.size() - dof.size(), dof.size(), dof) == 0)
        name.erase(name.size() - dof.size());
    *first = 1;
    const size_t dash = name.rfind('-');
    const std::string recovered = ".recovered";
    if (dash != std::string::npos && dash + 1 < name.size() && dash >= recovered.size() &&
        name.compare(dash - recovered.size(), recovered.size(), recovered) == 0 &&
        name.find_first_not_of("0123456789", dash + 1) == std::string::npos &&
        name.size() - dash - 1 < 9) {
        *first = std::stoi(name.substr(dash + 1));
        name.erase(dash);
    }
    *base = name;
}

void recoverOnLastResort() {
    if (recoveredTree && recoveredStored && recoveredPath)
        DocumentRecovery::recover(*recoveredTree, *recoveredStored, *recoveredPath);
}

}  // namespace

void DocumentRecovery::install(const DofList& tree, const ZaMapping& stored, const ZtStr& dofPath) {
    recoveredTree = &tree;
    recoveredStored = &stored;
    recoveredPath = &dofPath;
    ZtSetLastResort(recoverOnLastResort, kReserveBytes);
}

ZtStr DocumentRecovery::pathFor(const ZtStr& dofPath, const ZtStr& folder) {
    std::string stem = "untitled";
    std::string dir = folder.isNull() ? "" : folder.chars();
    if (!dofPath.isNull()) {
        const ZtStr name = ZtBaseName(ZtStripCompressionSuffix(dofPath.chars()).chars());
        stem = name.isNull() ? "untitled" : name.chars();
        const std::string dof = ".dof";
        if (stem.size() > dof.size() &&
            stem.compare(stem.size() - dof.size(), dof.size(), dof) == 0)
            stem.erase(stem.size() - dof.size());
        if (folder.isNull()) {
            const ZtStr parent = ZtDirName(dofPath.chars());
            dir = parent.isNull() ? "." : parent.chars();
        }
    }
    if (dir.empty())
        dir = ".";
    const std::string base =
        ZtJoinPath(ZtStr(dir.c_str()), ZtStr((stem + ".recovered").c_str())).chars();
    for (int n = 1;; ++n) {
        const ZtStr path = numberedName(base, n);
        if (!nameTaken(path.chars()))
            return path;
    }
}

ZtStr DocumentRecovery::write(const DofList& tree, const ZaMapping& stored, const char* path,
                              ZtErrorState& es) {
    std::vector<const MotifBodyItem*> bodies;
    tree.exportOrder(bodies);
    // The header's sysvar count is the one a reader recounts: the highest
    // id the body maps and the sliders use.
    int highest = 0;
    const auto see = [&highest](int id) { highest = std::max(highest, id); };
    ZaExtBodyMap map;
    for (const MotifBodyItem* body : bodies) {
        tree.exportBodyMap(body, map);
        map.forEachCountedSysVarId(see);
    }
    for (const ZaBlendEffectMap& bem : stored.blendEffectMaps)
        for (const ZaBlendEffectSlider& slider : bem.sliders)
            see(slider.sysVarId);
    ZtErrorMark mark;
    size_t next = 0;
    // The name was free when it was chosen; another program may have made
    // it since. The file goes where its name is still free when it is put
    // in place, the next number otherwise: nothing is ever replaced.
    std::string base;
    int first = 1;
    numberingOf(path, &base, &first);
    const ZtStr written = ZtWriteNewFile(
        [&](int n) { return n == 1 ? ZtStr(path) : numberedName(base, first + n - 1); },
        [&](std::ostream& os) {
            return stored.writeWithBodyMaps(os, highest, static_cast<int>(bodies.size()),
                                            [&](ZaExtBodyMap& out) {
                                                if (next == bodies.size())
                                                    return false;
                                                tree.exportBodyMap(bodies[next++], out);
                                                return true;
                                            });
        },
        &es);
    // The writer's own reasons (a body map that would not read back) are on
    // the global state.
    if (mark.errorAdded()) {
        std::vector<ZtStr> reasons;  // newest first
        for (const ZtErrorMessage* m = ZtGlobalErrorState.message(); m; m = m->next())
            reasons.push_back(m->text());
        for (auto r = reasons.rbegin(); r != reasons.rend(); ++r)
            es.addError(*r);
        ZtGlobalErrorState.clear();
    }
    return written;
}

ZtStr DocumentRecovery::recover(const DofList& tree, const ZaMapping& stored,
                                const ZtStr& dofPath) {
    try {
        std::vector<const MotifBodyItem*> bodies;
        tree.exportOrder(bodies);
        if (dofPath.isNull() && bodies.empty())
            return ZtStr();
        bodies = {};
        ZtErrorState es;
        // Beside the document's file, else in the home folder.
        const char* home = std::getenv("HOME");
        const ZtStr homeFolder = home && *home ? ZtStr(home) : ZtStr(".");
        for (const ZtStr& folder : {ZtStr(), homeFolder}) {
            if (folder.isNull() && dofPath.isNull())
                continue;
            const ZtStr written = write(tree, stored, pathFor(dofPath, folder).chars(), es);
            if (!written.isNull()) {
                std::cerr << "\nMemory ran out: the DOF document, with its edits, is in \""
                          << written.chars() << "\".\n"
                          << std::flush;
                return written;
            }
        }
        std::cerr << "\nMemory ran out, and the DOF document could not be written to a "
                     "recovery file:\n";
        es.reportTo(std::cerr);
        std::cerr << std::flush;
    } catch (const std::bad_alloc&) {
        std::cerr << "\nMemory ran out, and there was too little left to write the DOF "
                     "document to a recovery file.\n"
                  << std::flush;
    }
    return ZtStr();
}
