/*
 * Takes a DOF document through repeated writing and reading to check that nothing is lost on the
 * way. readDofChecked fills the caller's document, then uses dofText to write it, reads that text
 * into a second document, compares the two with sameExactParts, and goes round once more comparing
 * texts. Reads report errors through the shared ZtGlobalErrorState, so it has to be clear before
 * each one. Input that fails to read, or is larger than kRoundTripLimit, skips the rounds.
 */
#include "fuzz/support/DofFuzz.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "fuzz/support/FuzzSupport.h"

#include <sstream>

namespace vfuzz {

namespace {

// The parts of two documents that the text form keeps exactly (the body
// maps' floats keep six digits): the count of body maps and the sections.
bool sameExactParts(const ZaMapping& a, const ZaMapping& b) {
    // The counts must match before the loops below run, since they take their bounds from a and
    // use the same indexes in b.
    if (a.bodyMaps.count() != b.bodyMaps.count() ||
        a.blendEffectMaps.size() != b.blendEffectMaps.size() ||
        a.materialTextureIndexMaps.count() != b.materialTextureIndexMaps.count() ||
        a.includes.count() != b.includes.count())
        return false;
    for (size_t i = 0; i < a.blendEffectMaps.size(); ++i) {
        const ZaBlendEffectMap &p = a.blendEffectMaps[i], &q = b.blendEffectMaps[i];
        if (p.sliderGroup != q.sliderGroup || p.sliders.size() != q.sliders.size())
            return false;
        for (size_t k = 0; k < p.sliders.size(); ++k)
            if (p.sliders[k].slider != q.sliders[k].slider ||
                p.sliders[k].sysVarId != q.sliders[k].sysVarId)
                return false;
    }
    for (int i = 0; i < a.materialTextureIndexMaps.count(); ++i)
        if (a.materialTextureIndexMaps[i]->materialId != b.materialTextureIndexMaps[i]->materialId ||
            a.materialTextureIndexMaps[i]->sysVarId != b.materialTextureIndexMaps[i]->sysVarId)
            return false;
    for (int i = 0; i < a.includes.count(); ++i) {
        const ZaMappingInclude &p = **a.includes[i], &q = **b.includes[i];
        if (p.fileName != q.fileName || p.bodyIdOffset != q.bodyIdOffset ||
            p.sysVarIdOffset != q.sysVarIdOffset)
            return false;
    }
    return true;
}

}  // namespace

std::string dofText(const ZaMapping& doc) {
    ZtGlobalErrorState.clear();
    std::ostringstream out;
    // The state was cleared above, so an error seen here comes from this write; clearing it again
    // below keeps a refused write from looking like a failed read to the caller.
    bool written = doc.write(out) && !ZtGlobalErrorState.isError() && static_cast<bool>(out);
    ZtGlobalErrorState.clear();
    return written ? out.str() : std::string();
}

bool readDofChecked(const std::string& text, ZaMapping& doc) {
    ZtGlobalErrorState.clear();
    std::istringstream in(text);
    doc.read(in, false);
    bool ok = !ZtGlobalErrorState.isError();
    ZtGlobalErrorState.clear();
    if (!ok || text.size() > kRoundTripLimit)
        return ok;
    // Floats are written with six digits: the first write may round, the
    // document read back from it writes the same text again.
    const std::string first = dofText(doc);
    if (first.empty())
        return ok;
    ZaMapping back;
    std::istringstream again(first);
    back.read(again, false);
    if (ZtGlobalErrorState.isError())
        fail("a written DOF file does not read back");
    if (!sameExactParts(doc, back))
        fail("a written DOF file reads back with other sections");
    const std::string second = dofText(back);
    ZaMapping last;
    std::istringstream third(second);
    last.read(third, false);
    // The error state is asked before dofText runs, because dofText clears it and would hide a
    // failed third read.
    if (ZtGlobalErrorState.isError() || dofText(last) != second)
        fail("a DOF file read back does not write the same");
    ZtGlobalErrorState.clear();
    return ok;
}

}  // namespace vfuzz
