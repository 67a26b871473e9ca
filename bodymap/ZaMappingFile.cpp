// The DOF file: reading and writing a mapping document as text.
//
//     Zelk Graphic Mapping File          id line (at most 80 characters read;
//     v1.0                               more may follow the id), "v" + version
//     7                                  declared sysvar count (the recount wins)
//     2                                  number of body-map records
//     12                                 body-map records (ZaUnlockedBodyMap.h);
//     1 2 3 6 5 4                        from the version on, everything up to
//     ...                                the sections is whitespace-separated
//     MATERIAL_TEXTURE_INDEX_MAPS {      sections in the tagged syntax
//       3 7                                (ZtReadTag.h): material id, sysvar id
//     }
//     BLEND_EFFECT_MAP {                 any number, any order, but before
//       SLIDER_GROUP: face                 the first INCLUDE; keys in any case
//       SLIDERS {
//         smile 5                          slider name, sysvar id
//       }
//     }
//     INCLUDE {                          any number
//       FILE_NAME: $HALVERN_DATA_DIR/hand.dof    $NAME expanded when read
//       BODY_ID_OFFSET: 100                      default 0
//       SYSTEM_VARIABLE_ID_OFFSET: 20            default -1: after ours
//     }
//     END:                               optional; nothing after it is read
//
// Tags are case-sensitive. The writer writes no END and puts the sections in
// the order above; floats go out with the stream's six significant digits.
#include "bodymap/ZaMapping.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtCompStream.h"
#include "base/ZtDataFileHeader.h"
#include "base/ZtDirLayout.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtIncludeChain.h"
#include "base/ZtMemoryRefusal.h"
#include "base/ZtNumberReader.h"
#include "base/ZtPathVariables.h"
#include "base/ZtReadTag.h"
#include "base/ZtSafeFileWriter.h"
#include "base/ZtStream.h"
#include "base/ZtTaggedFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// A file being read through includes, linked to the file that included it.
struct ZaMapping::IncludeChain : ZtIncludeChain {};

namespace {

bool checkSysVarLimit(int id) {
    if (id > ZaMaxSysVarId) {
        ZtError("Invalid sysvar id %d: sysvar ids cannot exceed %d.", id, ZaMaxSysVarId);
        return false;
    }
    return true;
}

// A body map read from the file must fit the document's limits.
bool checkRecordLimits(const ZaUnlockedBodyMap& map) {
    if (!ZaCheckBodyId(map.bodyId))
        return false;
    for (int i = 0; i < map.count; ++i) {
        // The ids of ZaTransformSysVarIds, looked at where they stand.
        const ZaUnlockedTransform& t = *map.items[i];
        const int simple = t.isCombination() ? 0 : t.simpleSysVarId();
        const int* ids = t.isCombination() ? t.combination().sysVarIds.items : &simple;
        const int n = t.isCombination() ? t.combination().sysVarIds.count : simple > 0 ? 1 : 0;
        for (int k = 0; k < n; ++k)
            if (ids[k] > ZaMaxSysVarId) {
                ZtError("Invalid sysvar id %d for body id %d: sysvar ids cannot exceed %d.",
                        ids[k], map.bodyId, ZaMaxSysVarId);
                return false;
            }
    }
    return true;
}

// Reads the next whitespace-separated int; false at the end of the text. A
// token that is not an int reads as 0 (and is skipped).
bool readIntToken(std::istream& is, int* out) {
    is >> std::ws;
    if (is.peek() == std::char_traits<char>::eof())
        return false;
    if (!(is >> *out)) {
        *out = 0;
        is.clear();
        std::string skipped;
        is >> skipped;
    }
    return true;
}

// The value of a MATERIAL_TEXTURE_INDEX_MAPS entry: pairs of material id and
// sysvar id; an unpaired last id is ignored.
void readMaterialMaps(const ZtStr& value, ZtList<ZaMaterialTextureIndexMap>& out) {
    ZtISStream is(value.chars());
    for (;;) {
        int material = 0, sysVar = 0;
        if (!readIntToken(is, &material) || !readIntToken(is, &sysVar))
            return;
        if (material < 1) {
            ZtError("Invalid material id '%d' specified.", material);
            return;
        }
        if (sysVar < 1) {
            ZtError("Invalid sysvar id '%d' specified.", sysVar);
            return;
        }
        if (!checkSysVarLimit(sysVar))
            return;
        out.append(ZaMaterialTextureIndexMap{material, sysVar});
    }
}

// The value of a SLIDERS entry: pairs of slider name and sysvar id. False
// after a message.
bool readSliders(const ZtStr& value, std::vector<ZaBlendEffectSlider>& out) {
    ZtISStream is(value.chars());
    for (;;) {
        is >> std::ws;
        if (is.peek() == std::char_traits<char>::eof())
            break;
        ZtStr name;
        if (!name.readWord(is)) {
            ZtError("Unable to read slider name from SLIDERS section.");
            return false;
        }
        int id = 0;
        if (!(is >> id)) {
            ZtError("Unable to read sysvar id from SLIDERS section.");
            return false;
        }
        if (id < 1) {
            ZtError("Invalid sysvar id '%d' specified.", id);
            return false;
        }
        if (!checkSysVarLimit(id))
            return false;
        name.stripLeading().stripTrailing();
        out.push_back(ZaBlendEffectSlider{name, id});
    }

    std::vector<ZtStr> names;
    for (const ZaBlendEffectSlider& s : out)
        names.push_back(s.slider);
    std::sort(names.begin(), names.end());
    auto repeated = std::adjacent_find(names.begin(), names.end());
    if (repeated != names.end()) {
        ZtError("Slider %s appears multiple times with different mappings.", repeated->chars());
        return false;
    }
    return true;
}

// The value of a BLEND_EFFECT_MAP entry; each SLIDERS list becomes one map
// under the latest SLIDER_GROUP before it. Failures leave their message.
void readBlendEffectMaps(const ZtStr& value, std::vector<ZaBlendEffectMap>& out) {
    ZtISStream is(value.chars());
    ZtStr group;
    for (;;) {
        ZtStr key, entry;
        bool colonForm = false;
        if (!ZtReadTag(is, key, entry, &colonForm) || key.isNull())
            return;
        if (key.compareNoCase("SLIDER_GROUP") == 0) {
            if (!colonForm) {
                ZtError("Invalid value for SLIDER_GROUP in BLEND_EFFECT_MAP section.");
                return;
            }
            if (entry.findChar(' ') || entry.findChar('\t')) {
                ZtError("Slider group names cannot contain spaces.");
                ZtError("Invalid value for SLIDER_GROUP in BLEND_EFFECT_MAP section.");
            }
            group = entry;
        } else if (key.compareNoCase("SLIDERS") == 0) {
            std::vector<ZaBlendEffectSlider> sliders;
            if (!readSliders(entry, sliders))
                return;
            if (group.isNull()) {
                ZtError("No SLIDER_GROUP specified in BLEND_EFFECT_MAP section.");
                return;
            }
            out.push_back(ZaBlendEffectMap{group, sliders});
        } else {
            ZtError("Unrecognized key word \"%s\" in BLEND_EFFECT_MAP section.", key.chars());
            return;
        }
    }
}

// The value of an INCLUDE entry; one record on success.
void readInclude(const ZtStr& value, ZtList<ZaMappingInclude*>& out) {
    ZtISStream is(value.chars());
    ZaMappingInclude record;
    for (;;) {
        ZtStr key, entry;
        if (!ZtReadTag(is, key, entry, nullptr))
            return;
        if (key.isNull())
            break;
        if (key.compareNoCase("FILE_NAME") == 0) {
            record.fileName = ZtExpandPath(entry);
        } else if (key.compareNoCase("BODY_ID_OFFSET") == 0 ||
                   key.compareNoCase("SYSTEM_VARIABLE_ID_OFFSET") == 0) {
            int offset = 0;
            if (!entry.parseInt(&offset)) {
                ZtError("Invalid value for %s.", key.chars());
                return;
            }
            (key.compareNoCase("BODY_ID_OFFSET") == 0 ? record.bodyIdOffset
                                                      : record.sysVarIdOffset) = offset;
        } else {
            ZtError("Unrecognized key word \"%s\".", key.chars());
            return;
        }
    }
    if (record.fileName.isNull()) {
        ZtError("No FILE_NAME specified.");
        return;
    }
    out.append(new ZaMappingInclude(record));
}

// The tagged sections after the body maps. False when the reading ends
// here; true when it goes on to the final checks (a failure of the tagged
// syntax or an unknown tag included: those checks report it).
bool readSections(std::istream& is, ZaMapping& doc, const ZtErrorMark& mark) {
    bool includeSeen = false;
    for (;;) {
        ZtStr tag, value;
        ZtStreamPlace place;
        ZtReadTagOptions options;
        options.entryPlace = &place;
        options.blankRunsAsOne = true;  // no section reader counts empty lines
        if (!ZtReadTag(is, tag, value, nullptr, options)) {
            // The tagged syntax failed (a line too long, a block without
            // its end) on the entry that starts there.
            ZtAddLineContext(place.line(), tag.isNull() ? nullptr : tag.chars());
            return true;
        }
        if (tag.isNull())
            return true;
        const bool beforeIncludeOnly =
            tag == "MATERIAL_TEXTURE_INDEX_MAPS" || tag == "BLEND_EFFECT_MAP";
        if (beforeIncludeOnly && includeSeen) {
            ZtError("%s must be specified before IMPORT.", tag.chars());
            ZtAddLineContext(place.line(), tag.chars());
            return false;
        }
        // A section that fails names its first line after its own message.
        const auto failed = [&](const char* message) {
            ZtError("%s", message);
            ZtAddLineContext(place.line(), tag.chars());
            return false;
        };
        if (tag == "MATERIAL_TEXTURE_INDEX_MAPS") {
            readMaterialMaps(value, doc.materialTextureIndexMaps);
            if (mark.errorAdded())
                return failed("Unable to read material texture index maps.");
        } else if (tag == "BLEND_EFFECT_MAP") {
            readBlendEffectMaps(value, doc.blendEffectMaps);
            if (mark.errorAdded())
                return failed("Unable to blend effect map.");
        } else if (tag == "INCLUDE") {
            readInclude(value, doc.includes);
            if (mark.errorAdded())
                return failed("Unable to read include.");
            includeSeen = true;
        } else if (tag == "END") {
            return true;
        } else {
            ZtError("Invalid tag '%s' in mapping file.", tag.chars());
            ZtAddLineContext(place.line());
            return true;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

void ZaMapping::read(std::istream& is, bool withIncludes) { readStream(is, withIncludes, nullptr); }

bool ZaMapping::read(const ZtStr& path, bool withIncludes) {
    return readPath(path, withIncludes, nullptr);
}

void ZaMapping::readStream(std::istream& is, bool withIncludes, const IncludeChain* chain) {
    ZtErrorMark mark;
    if (is.fail()) {
        ZtError("Unable to open file.");
        return;
    }
    // Asked before each message of the reader's own: a text cut short by a
    // failed read, or none at all, is not judged. The place a message names
    // is taken first: a decoder's input is read on to its end here.
    const auto noText = [&] { return ZtNoTextToJudge(is, mark, ZtGlobalErrorState); };
    if (!ZaCheckMappingHeader(is)) {
        if (noText())
            return;
        ZtError("Unable to validate datafile header.");
        ZtError("Invalid datafile.");
        ZtError("Unable to read file.");
        return;
    }
    clear();

    ZtNumberReader in(is);
    if (!in.read(numSysVars)) {
        numSysVars = 0;
        const int64_t stoppedAt = ZtStreamLine(is);
        if (noText())
            return;
        ZtError("Error reading number of variables");
        ZtAddLineContext(stoppedAt);
        return;
    }
    int declaredMaps = 0;
    if (!in.read(declaredMaps)) {
        const int64_t stoppedAt = ZtStreamLine(is);
        if (noText())
            return;
        ZtError("Error reading number of bodies");
        ZtAddLineContext(stoppedAt);
        return;
    }

    int lastRead = 0;
    for (int i = 0; i < declaredMaps; ++i) {
        ZaUnlockedBodyMap* map = ZaUnlockedBodyMap::create(is);
        if (map && !checkRecordLimits(*map)) {
            delete map;
            map = nullptr;
        }
        if (!map) {
            const int64_t stoppedAt = ZtStreamLine(is);
            clear();
            if (noText())
                return;
            ZtError("Unable to read Body Map.  Last successfully read body map was for body %d.",
                    lastRead);
            ZtAddLineContext(stoppedAt);
            ZtError("Unable to read file.");
            return;
        }
        if (bodyMap(map->bodyId)) {
            const int repeated = map->bodyId;
            const int64_t stoppedAt = ZtStreamLine(is);
            delete map;
            if (noText())
                return;
            ZtError("The mapping for body %d is specified multiple times.", repeated);
            ZtAddLineContext(stoppedAt);
            return;
        }
        lastRead = map->bodyId;
        insertBodyMap(map);
    }

    // A section that fails has said its context; a failure of the tagged
    // syntax, an unknown tag or a failed read leaves it to be said here.
    const bool sectionsRead = readSections(is, *this, mark);
    if (mark.errorAdded()) {
        if (!noText() && sectionsRead)
            ZtError("Unable to read file.");
        return;
    }
    const int declared = numSysVars;
    recountSysVars();
    if (numSysVars != declared)
        ZtWarning("Mapping file specifies %d variables, but actually uses %d variables.", declared,
                  numSysVars);
    if (withIncludes)
        loadIncludes(chain);
}

bool ZaMapping::readPath(const ZtStr& path, bool withIncludes, const IncludeChain* chain) {
    ZtErrorMark mark;

    // Where this file stands among the files being read through includes.
    IncludeChain link;
    if (!link.start(chain, ZtCompOpenedName(path.chars()).chars(), path.chars(), '\''))
        return false;

    // What the name leads to is told before the memory is judged: with no
    // room left, a name that has no file would be refused for memory.
    if (!ZtCheckCompReadable(path.chars(), &ZtGlobalErrorState))
        return false;
    bool opened = false, noText = false;
    const auto discard = [&] {
        if (opened)
            clear();
    };
    const bool memoryHeld = ZtReadRefusingMemory(
        path.chars(), ZtGlobalErrorState,
        [&] { readOpenedPath(path, withIncludes, &link, &opened, &noText); }, discard);
    if (!mark.errorAdded())
        return true;
    // A failed read leaves no part of the file behind, whatever refused it.
    discard();
    if (!memoryHeld || (opened && !noText))
        ZtError("Unable to read file '%s'.", path.chars());
    return false;
}

void ZaMapping::readOpenedPath(const ZtStr& path, bool withIncludes, const IncludeChain* chain,
                               bool* opened, bool* noText) {
    ZtErrorMark mark;
    {
        ZtCompIFStream in(path.chars(), &ZtGlobalErrorState);
        if (mark.errorAdded())
            return;
        if (in.fail()) {
            ZtError("Unable to open file '%s'.", path.chars());
            return;
        }
        *opened = true;
        // The document against the memory available: a plain file by its
        // size, before it is read; a compressed one by the text decoded, as
        // it comes.
        if (in.isCompressed()) {
            in.limitDecodedText(ZaMappingTextBuiltPerByte);
        } else {
            struct stat st;
            const ZtStr name = ZtCompOpenedName(path.chars());
            if (::stat(name.chars(), &st) == 0 &&
                !ZtCheckMemoryFor(name.chars(), static_cast<uint64_t>(st.st_size),
                                  ZaMappingTextBuiltPerByte, ZtGlobalErrorState))
                return;
        }
        // The includes are loaded once this file is closed again.
        readStream(in, false, chain);
        if (in.closeRead(mark) == ZtReadOutcome::NoText) {
            *noText = true;
            return;
        }
    }
    if (withIncludes && !mark.errorAdded())
        loadIncludes(chain);
}

// ---------------------------------------------------------------------------
// Writing

bool ZaMapping::writeBodyMap(std::ostream& os, const ZaUnlockedBodyMap& map) const {
    return map.write(os);
}

namespace {

// Whether the colon entry tag + value, written as a line of its section's
// block, reads back as that line: one line, not ending in the '\\' that
// joins the next one or in a '{' that opens a nested block.
bool fitsColonLine(const char* tag, const ZtStr& value) {
    return ZtFitsInBlock(ZtStr(tag) + value);
}

// Whether a sysvar id lies within what the reader takes: from first
// (ZaMinSimpleSysVarId for a transform's own id, ZaMinTermSysVarId in
// combinations, 1 in sections) to ZaMaxSysVarId.
bool sysVarIdReadsBack(int id, int first) { return id >= first && id <= ZaMaxSysVarId; }

// Whether the ids of a body map lie within the reader's limits; an error
// names the first that does not.
bool bodyMapReadsBack(const ZaUnlockedBodyMap& map) {
    if (map.bodyId < 0 || map.bodyId > ZaMaxBodyId) {
        ZtError("Unable to write the body map of body id %d: body ids run from 0 to %d.",
                map.bodyId, ZaMaxBodyId);
        return false;
    }
    for (int i = 0; i < map.count; ++i) {
        const ZaUnlockedTransform& t = *map.items[i];
        if (!t.isCombination()) {
            if (!sysVarIdReadsBack(t.simpleSysVarId(), ZaMinSimpleSysVarId)) {
                ZtError("Unable to write sysvar id %d of body id %d: sysvar ids run from 0 to %d.",
                        t.simpleSysVarId(), map.bodyId, ZaMaxSysVarId);
                return false;
            }
            continue;
        }
        const ZaSysVarComb& comb = t.combination();
        for (int k = 0; k < comb.numTerms(); ++k)
            if (!sysVarIdReadsBack(comb.sysVarIds.items[k], ZaMinTermSysVarId)) {
                ZtError(
                    "Unable to write the combination term with sysvar id %d of body id %d: "
                    "sysvar ids in combinations run from 1 to %d.",
                    comb.sysVarIds.items[k], map.bodyId, ZaMaxSysVarId);
                return false;
            }
    }
    return true;
}

bool isSpaceChar(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Whether name holds white space of any kind (the reader splits a SLIDERS
// line into words at any of it).
bool hasSpace(const ZtStr& name) {
    for (const char* p = name.chars(); *p; ++p)
        if (isSpaceChar(*p))
            return true;
    return false;
}

// Whether the names and ids of the sections read back from the text the
// writer makes: a slider name beginning with '}' would close its block and
// one beginning with '#' would be a comment; a group or file name ending in
// '{' would open a nested block; a group name with a blank, a slider listed
// twice in one group, an id out of the reader's range are refused by the
// reader; a slider name with white space of any kind is read as two words;
// a group or file name with white space at either end or a $NAME that expands
// into something else would come back changed. An error names the first
// that does not read back.
bool sectionsReadBack(const ZaMapping& m) {
    for (ZaMaterialTextureIndexMap& mt : m.materialTextureIndexMaps.items()) {
        if (mt.materialId < 1 || !sysVarIdReadsBack(mt.sysVarId, 1)) {
            ZtError(
                "Unable to write the texture index map of material %d to sysvar %d: material "
                "ids start at 1, sysvar ids run from 1 to %d.",
                mt.materialId, mt.sysVarId, ZaMaxSysVarId);
            return false;
        }
    }
    for (const ZaBlendEffectMap& bem : m.blendEffectMaps) {
        const ZtStr& group = bem.sliderGroup;
        const int64_t g = group.length();
        if (!fitsColonLine("SLIDER_GROUP: ", group) || group.findChar(' ') ||
            group.findChar('\t') ||
            (g > 0 && (isSpaceChar(group.chars()[0]) || isSpaceChar(group.chars()[g - 1])))) {
            ZtError("Unable to write slider group \"%s\": it would not read back.",
                    bem.sliderGroup.chars());
            return false;
        }
        std::vector<ZtStr> names;
        for (const ZaBlendEffectSlider& s : bem.sliders) {
            if (!ZtFitsInBlock(s.slider + " 1") || hasSpace(s.slider) || s.slider.length() == 0) {
                ZtError("Unable to write slider \"%s\" of slider group \"%s\": it would not "
                        "read back.",
                        s.slider.chars(), bem.sliderGroup.chars());
                return false;
            }
            if (!sysVarIdReadsBack(s.sysVarId, 1)) {
                ZtError(
                    "Unable to write slider \"%s\" of slider group \"%s\": sysvar ids run "
                    "from 1 to %d.",
                    s.slider.chars(), bem.sliderGroup.chars(), ZaMaxSysVarId);
                return false;
            }
            names.push_back(s.slider);
        }
        std::sort(names.begin(), names.end());
        auto repeated = std::adjacent_find(names.begin(), names.end());
        if (repeated != names.end()) {
            ZtError("Unable to write slider group \"%s\": slider \"%s\" appears more than once.",
                    bem.sliderGroup.chars(), repeated->chars());
            return false;
        }
    }
    for (ZaMappingInclude*& inc : m.includes.items()) {
        const ZtStr written = ZtContractVariable(inc->fileName, ZtDataDirVarName());
        const int64_t n = written.length();
        const bool blankAtEnd =
            n > 0 && (isSpaceChar(written.chars()[0]) || isSpaceChar(written.chars()[n - 1]));
        if (!fitsColonLine("FILE_NAME: ", written) || blankAtEnd ||
            ZtExpandPath(written) != inc->fileName) {
            ZtError("Unable to write the include of \"%s\": it would not read back.",
                    inc->fileName.chars());
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

void writeHeader(std::ostream& os, int numSysVars, int count) {
    char version[32];
    std::snprintf(version, sizeof version, "v%.1f", 1.0);
    os << ZaMappingFileId << '\n' << std::flush;
    os << version << '\n';
    os << numSysVars << '\n' << std::flush;
    os << count << '\n' << std::flush;
}

// What follows the body maps: the material texture index maps, the
// blend-effect maps and the include records.
void writeSections(std::ostream& os, const ZaMapping& m) {
    if (m.materialTextureIndexMaps.count() > 0) {
        os << "MATERIAL_TEXTURE_INDEX_MAPS {\n";
        for (ZaMaterialTextureIndexMap& t : m.materialTextureIndexMaps.items())
            os << "  " << t.materialId << ' ' << t.sysVarId << '\n';
        os << "}\n";
    }
    for (const ZaBlendEffectMap& bem : m.blendEffectMaps) {
        os << "BLEND_EFFECT_MAP {\n"
           << "  SLIDER_GROUP: " << bem.sliderGroup << '\n'
           << "  SLIDERS {\n";
        for (const ZaBlendEffectSlider& s : bem.sliders)
            os << "    " << s.slider << ' ' << s.sysVarId << '\n';
        os << "  }\n"
           << "}\n";
    }
    for (ZaMappingInclude*& inc : m.includes.items()) {
        os << "INCLUDE {\n"
           << "  FILE_NAME: " << ZtContractVariable(inc->fileName, ZtDataDirVarName()) << '\n'
           << "  BODY_ID_OFFSET: " << inc->bodyIdOffset << '\n';
        if (inc->sysVarIdOffset != -1)
            os << "  SYSTEM_VARIABLE_ID_OFFSET: " << inc->sysVarIdOffset << '\n';
        os << "}\n";
    }
    os << std::flush;
}

}  // namespace

bool ZaMapping::write(std::ostream& os) const {
    // Refused before anything is written: a file that does not read back
    // would lose the document when it is opened again.
    if (!sectionsReadBack(*this))
        return false;
    for (ZaUnlockedBodyMap*& map : bodyMaps.items())
        if (!bodyMapReadsBack(*map))
            return false;
    writeHeader(os, numSysVars, bodyMaps.count());
    for (ZaUnlockedBodyMap*& map : bodyMaps.items())
        if (!writeBodyMap(os, *map))
            return false;
    writeSections(os, *this);
    return true;
}

bool ZaMapping::writeWithBodyMaps(std::ostream& os, int numSysVars, int count,
                                  const std::function<bool(ZaExtBodyMap& map)>& next) const {
    if (!sectionsReadBack(*this))
        return false;
    writeHeader(os, numSysVars, count);
    ZaExtBodyMap map;
    int written = 0;
    while (next(map)) {
        if (!bodyMapReadsBack(map) || !map.write(os))
            return false;
        ++written;
    }
    if (written != count) {
        ZtError(
            "Unable to write the document: it has %d body maps, not the %d its header declares.",
            written, count);
        return false;
    }
    writeSections(os, *this);
    return true;
}

std::ostream& operator<<(std::ostream& os, const ZaMapping& mapping) {
    mapping.write(os);
    return os;
}

void ZaMapping::write(const char* path, const ZtPathIdentity* asked) const {
    if (!ZtCheckWritable(path, nullptr))
        return;
    ZtSaveFile(
        path,
        [&](std::ostream& os) {
            // The text is put together in memory first: the record writer
            // flushes every record, which on a file or a pipe would be one
            // system call a record.
            ZtOSStream text;
            if (!write(text))
                return false;
            const ZtStr s = text.str();
            os.write(s.chars(), static_cast<std::streamsize>(s.length()));
            return !os.fail();
        },
        asked);
}

// ---------------------------------------------------------------------------
// Header checks

bool ZaCheckMappingHeader(std::istream& is) {
    return ZtReadDataFileHeader(is, ZtMappingFileId, 1.0, nullptr);
}

bool ZaCheckMappingHeader(FILE* f) { return ZtReadDataFileHeader(f, ZtMappingFileId, 1.0, nullptr); }

FILE* ZaOpenForReading(const ZtStr& path) {
    // A named pipe or a device in the file's place is not opened: it could
    // make the check wait for ever.
    const int fd = path.isNull() ? -1 : ZtOpenRegularFile(path.chars());
    FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "r");
    if (fd >= 0 && !f)
        ::close(fd);
    return f;
}

bool ZaCheckMappingFileHeader(const char* path) {
    FILE* f = ZaOpenForReading(path);
    if (!f) {
        ZtError("Unable to open file '%s'.", path ? path : "");
        return false;
    }
    // A file that gives no first character leaves nothing to judge: the
    // failed read or the empty file is said alone.
    const int first = std::fgetc(f);
    if (first == EOF) {
        if (std::ferror(f))
            ZtAddReadFailure(errno, path);
        else
            ZtAddError(ZtEmptyFileText(ZtStr("File \"") + path + "\""));
        std::fclose(f);
        return false;
    }
    std::ungetc(first, f);
    bool ok = ZaCheckMappingHeader(f);
    if (!ok) {
        ZtError("Unable to validate datafile header.");
        ZtError("Invalid datafile.");
    }
    std::fclose(f);
    return ok;
}

// ---------------------------------------------------------------------------
// Included files

void ZaMapping::loadIncludes() { loadIncludes(nullptr); }

void ZaMapping::loadIncludes(const IncludeChain* chain) {
    if (includes.count() == 0)
        return;
    // A document read from a stream starts a chain of its own, so that the
    // count of files read covers everything it includes.
    IncludeChain root;
    if (!chain) {
        root.startStream();
        chain = &root;
    }

    ZtErrorMark mark;
    struct Held {
        ZaMapping document;
        int bodyIdOffset;
        int sysVarIdOffset;
    };
    std::vector<std::unique_ptr<Held>> held;
    for (ZaMappingInclude*& inc : includes.items()) {
        auto sub = std::make_unique<Held>();
        sub->bodyIdOffset = inc->bodyIdOffset;
        sub->sysVarIdOffset = inc->sysVarIdOffset;
        sub->document.readPath(inc->fileName, true, chain);
        if (mark.errorAdded()) {
            ZtError("Unable to include sub-mapping.");
            return;
        }
        held.push_back(std::move(sub));
    }
    for (const std::unique_ptr<Held>& sub : held) {
        merge(sub->document, sub->bodyIdOffset, sub->sysVarIdOffset);
        if (mark.errorAdded()) {
            ZtError("Unable to include sub-mapping.");
            return;
        }
    }
    clearIncludes();
    recountSysVars();
}
