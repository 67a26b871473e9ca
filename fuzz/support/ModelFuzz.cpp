/*
 * Turns models into text fingerprints and checks that a saved model reads back to equal ones. Both
 * save checks take the same path: clear the global error state, write, compare the returned result
 * with that state, read the bytes back and compare fingerprints. The error state is shared by the
 * whole process, so it is cleared before the write and again before returning. The version-2 check
 * goes through a scratch file, the version-1 check through memory.
 */
#include "fuzz/support/ModelFuzz.h"

#include "base/ZtErrorState.h"
#include "fuzz/support/FuzzSupport.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace vfuzz {

bool namesFilesElsewhere(const std::string& bytes) {
    if (bytes.find_first_of("/$~") == std::string::npos)
        return false;
    std::string upper(bytes);
    // One upper-case copy lets a single search match every spelling, such as "Include". The lambda
    // takes unsigned char because toupper is undefined for negative char values.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("INCLUDE") != std::string::npos;
}

bool inScratchDir(const std::function<bool()>& read) {
    // The fuzzer and the replay name their own files relatively: the
    // working directory changes only for the read.
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // home is opened on the first call, before any chdir here, and stays open, so every later call
    // returns to that same directory.
    if (home < 0 || ::chdir(scratchDir().c_str()) != 0)
        fail("cannot enter the scratch directory");
    const bool ok = read();
    if (::fchdir(home) != 0)
        fail("cannot return to the working directory");
    return ok;
}

std::string v1TextOf(const ZaModel& model) {
    std::ostringstream out;
    const bool ok = model.writeV1(out);
    // Drops the error a refused write leaves, so that the caller's next check does not see it.
    ZtGlobalErrorState.clear();
    return ok ? out.str() : std::string();
}

namespace {

std::string rawText(const ZtStr& text) {
    // A null string and an empty one give the same text and so compare equal.
    return text.isNull() ? std::string() : std::string(text.chars());
}

std::string scratchFileText(const std::string& name) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream file(scratchDir() + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string nameText(const ZtStr& name) {
    std::string s = name.isNull() ? std::string() : std::string(name.chars());
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

std::string dataMaterialsOf(const ZaModelData& md) {
    std::string out;
    for (int i = 0; i < md.materials.count; ++i) {
        const ZaMDMaterial& m = *md.materials.items[i];
        out += nameText(m.name);
        for (int k = 0; k < m.textures.count; ++k)
            out += " \"" + rawText(m.textures.items[k].name) + "\"";
        out += '\n';
    }
    return out;
}

}  // namespace

std::string bodyTreeOf(const ZaModel& model) {
    // The map sorts by id, so the order in which the subtree is walked does not affect the text.
    // Body 3 named "left arm" under body 1 gives "3 1 left_arm".
    std::map<int, std::string> lines;
    ZaForEachInSubtree(model.body(0), [&lines](const ZaBody* b) {
        if (b->id() != 0)
            lines[b->id()] = std::to_string(b->parentId()) + " " + nameText(b->name());
    });
    std::string out;
    for (const auto& [id, line] : lines)
        out += std::to_string(id) + " " + line + "\n";
    return out;
}

std::string v1MaterialsOf(const ZaModel& model) {
    std::string out;
    for (const ZaMaterial* m : model.materials.items()) {
        ZtStr name = m->name;
        name.removeWhiteSpace();
        // A material with id 5 and a blank name gives "5 material_5". Read back under that
        // generated name it gives the same line, so the comparison holds.
        out += std::to_string(m->id) + " " +
               (name.length() == 0 ? "material_" + std::to_string(m->id) : nameText(name));
        for (int k = 0; k < m->textures.count; ++k)
            out += " \"" + rawText(m->textures.items[k].fileName) + "\"";
        out += '\n';
    }
    return out;
}

void checkV2Save(const ZaModel& model) {
    const std::string old = "not a model file\n";
    // The known old bytes show later whether a refused save touched the file.
    const std::string path = writeScratchFile("saved.mdl", old);
    ZtGlobalErrorState.clear();
    const bool saved = model.writeV2(path.c_str());
    // Equal values mean a contradiction: success with an error set, or refusal without one.
    if (saved == ZtGlobalErrorState.isError())
        fail("the version-2 save's result and the error state disagree");
    ZtGlobalErrorState.clear();
    if (!saved) {
        if (scratchFileText("saved.mdl") != old)
            fail("a refused version-2 save changed the file");
        return;
    }
    ZaModelData converted;
    // The expected materials come from the same conversion to model data, so both sides of the
    // comparison are of one type.
    converted.setFromModel(model, true);
    // Read from memory without a directory: texture paths stay as written.
    std::istringstream in(scratchFileText("saved.mdl"));
    ZaModelData data;
    // The header must be read first: readSections() goes on from where it left the stream.
    if (!ZaReadModelDataHeader(in, nullptr, ZtGlobalErrorState) || !data.readSections(in, ZtStr()))
        fail("a saved version-2 file does not read back as model data");
    if (dataMaterialsOf(data) != dataMaterialsOf(converted))
        fail("a saved version-2 file reads back other material names or texture paths");
    ZaModel back;
    if (!back.read(path.c_str()))
        fail("a saved version-2 file does not read back as a model");
    if (bodyTreeOf(back) != bodyTreeOf(model))
        fail("a saved version-2 file reads back another body tree");
    ZtGlobalErrorState.clear();
}

void checkV1Save(const ZaModel& model) {
    ZtGlobalErrorState.clear();
    std::ostringstream out;
    const bool saved = model.writeV1(out);
    if (saved == ZtGlobalErrorState.isError())
        fail("the version-1 save's result and the error state disagree");
    ZtGlobalErrorState.clear();
    if (!saved)
        return;
    std::istringstream in(out.str());
    ZaModel back;
    if (!back.read(in, ZtStr(".")))
        fail("a saved version-1 file does not read back");
    if (bodyTreeOf(back) != bodyTreeOf(model))
        fail("a saved version-1 file reads back another body tree");
    if (v1MaterialsOf(back) != v1MaterialsOf(model))
        fail("a saved version-1 file reads back other materials");
    ZtGlobalErrorState.clear();
}

}  // namespace vfuzz
