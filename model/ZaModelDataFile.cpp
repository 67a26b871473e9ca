// The version-2 model file: reading its sections into model data and
// writing model data back.
//
//   Zelk Graphic Model File          first line (at most 79 characters read;
//   v2.00                            more may follow the id); "v" + 2.0 only
//   BODIES: EXTERNAL                 optional; colon form, exact word
//   MATERIALS: EXTERNAL              optional; colon form, exact word
//   COMBINE_VERTEX_NORMALS: false    optional; TRUE ON YES 1 FALSE OFF NO 0
//   UNITS {                          optional; defaults as shown
//     LENGTH: 1 INCHES                 scale and INCHES or METERS
//     ANGLE: 1 RADIANS                 scale and RADIANS or DEGREES
//   }
//   BODY {                           any number; parents before children
//     NAME: pelvis                     required; letters, digits, punctuation
//     ID: 1                            optional; any int, kept as written (an
//                                      included file's is shifted by its
//                                      offset); built: 1 .. 1000000, unique
//     COORDINATE_SYSTEM {              required
//       TRANSLATION: 0 0 40              required
//       ROTATION: 0 1.5708 0 Z Y X       required: angles about X, Y, Z,
//     }                                  then the composition order
//     PARENT_NAME: GLOBAL              required: an earlier body or GLOBAL
//   }
//   SLIDER_GROUP {                   any number
//     NAME: face                       optional; no blank or tab
//     SLIDERS {                        one name per line; stored sorted,
//       smile                          without duplicates
//     }
//   }
//   MATERIAL { ... }                 any number (ZaMDMaterial)
//   VERTICES { ... }                 any number (ZaMDVertices.cpp)
//   GEOMETRY { ... }                 any number (ZaMDGeometry)
//   INCLUDE {                        any number; after the first only
//     FILE_NAME: $HALVERN_DATA_DIR/model/hand.mdl   COMMENT, INCLUDE, END
//     BODY_ID_OFFSET: 100              default 0
//     BODY_NAME_SUFFIX: _L             default empty
//   }
//   COMMENT: anything                anywhere; ignored
//   END:                             optional; nothing after it is read
//
// Keys in any letter case. The writer writes the sections in the order
// above, UNITS always, no COMMENT or END, numbers with six significant
// digits, and FILE_NAME with the data directory contracted to its variable.
#include "model/ZaModelData.h"

#include "base/ZtCompStream.h"
#include "base/ZtDataFileHeader.h"
#include "base/ZtDirLayout.h"
#include "base/ZtErrorState.h"
#include "base/ZtIdTable.h"
#include "base/ZtNameIndex.h"
#include "base/ZtNameSet.h"
#include "base/ZtPathVariables.h"
#include "base/ZtReadTag.h"
#include "base/ZtStream.h"
#include "model/ZaMDLimits.h"
#include "model/ZaMDText.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

namespace {

bool testStream(std::ostream& os, const char* message) {
    if (os)
        return true;
    ZtError("%s", message);
    return false;
}

// "text for body "<name>"." once the section's NAME is known, else "text.".
void addInBodyContext(const ZtStr& text, const ZtStr& bodyName) {
    if (bodyName.isNull())
        ZtAddError(text + ".");
    else
        ZtAddError(text + " for body \"" + bodyName + "\".");
}

// The first three words of a ROTATION value after its angles: the axes in
// composition order. False after a message.
bool readRotationOrder(ZtStr& rest, int order[3]) {
    static const char* const axes[] = {"X", "Y", "Z"};
    bool seen[3] = {false, false, false};
    int read[3] = {0, 0, 0};
    for (int pos = 0; pos < 3; ++pos) {
        ZtStr word = rest.parseIdentifier();
        if (word.isNull())
            return false;
        for (int a = 0; a < 3; ++a) {
            if (word.compareNoCase(axes[a]) != 0)
                continue;
            if (seen[a]) {
                ZtError("The \"%s\" component of the rotation order is specified more than once "
                        "in the COORDINATE_SYSTEM section.",
                        axes[a]);
                return false;
            }
            seen[a] = true;
            read[pos] = a + 1;
        }
    }
    for (int pos = 0; pos < 3; ++pos)
        if (read[pos] == 0) {
            ZtError("The rotation order has not been fully specified.");
            return false;
        }
    for (int pos = 0; pos < 3; ++pos)
        order[pos] = read[pos];
    return true;
}

// A scale factor and a unit word out of two accepted ones. False after a
// message.
bool readUnit(ZtStr value, const char* what, const char* word1, const char* word2,
              ZtStr& units, float& scale) {
    float factor = 0;
    if (!value.parseFloat(&factor)) {
        ZtError("Unable to read %s scale factor.", what);
        return false;
    }
    ZtStr word = value.parseIdentifier();
    if (word.isNull()) {
        ZtError("Unable to read %s units.", what);
        return false;
    }
    if (word.compareNoCase(word1) != 0 && word.compareNoCase(word2) != 0) {
        ZtAddError(ZtStr("Unsupported ") + what + " units \"" + word + "\".");
        return false;
    }
    units = word;
    scale = factor;
    return true;
}

// The names and ids of the bodies read so far, for the checks of each new
// BODY section without a search through all of them.
struct BodyIndex {
    ZtNameSet names;
    ZtIdTable<bool> ids;

    explicit BodyIndex(const ZtDArray<ZaMDBody*>& bodies)
        : names(static_cast<size_t>(bodies.count)), ids(static_cast<size_t>(bodies.count)) {
        for (int i = 0; i < bodies.count; ++i)
            if (const ZaMDBody* b = bodies.items[i]) {
                names.insert(b->name);
                if (!b->id.isEmpty())
                    ids.add(b->id.value(), true);
            }
    }
};

// The top-level checks of a BODY read without error from text. False after
// a message, with the entry it refuses noted as the damage.
bool checkNewBody(const ZaMDBody& body, const BodyIndex& index, std::string_view text) {
    if (body.parentName.isNull()) {
        ZtAddError(ZtStr("No parent specified for body ") + body.name + ".");
        return false;
    }
    if (!ZaMDIsRootParentName(body.parentName) && !index.names.contains(body.parentName)) {
        ZtAddError(ZtStr("Body \"") + body.name + "\" specifies an undefined parent body \"" +
                   body.parentName + "\".");
        ZaMDNoteEntryDamage(text, "PARENT_NAME");
        return false;
    }
    if (index.names.contains(body.name)) {
        ZtAddError(ZtStr("Multiple bodies have name \"") + body.name + "\".");
        ZaMDNoteEntryDamage(text, "NAME");
        return false;
    }
    if (!body.id.isEmpty() && index.ids.find(body.id.value())) {
        ZtError("Multiple bodies have id %d.", body.id.value());
        ZaMDNoteEntryDamage(text, "ID");
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header

bool ZaReadModelDataHeader(std::istream& is, float* version, ZtErrorState& es) {
    return ZtReadGraphicFileHeader(is, ZtGraphicFileHeader::ModelV2, version, es);
}

// ---------------------------------------------------------------------------
// COORDINATE_SYSTEM

bool ZaMDCoordSystem::read(std::istream& is) { return read(ZaMDReadAll(is)); }

bool ZaMDCoordSystem::read(const ZtStr& text) {
    ZtErrorMark mark;
    bool hasTranslation = false, hasRotation = false;
    ZaMDEntries entries(text);
    while (entries.next()) {
        const ZtStr& key = entries.key;
        ZtStr& value = entries.value;
        float xyz[3];
        if (ZaMDIsKey(key, "TRANSLATION")) {
            if (!value.parseXYZ(xyz)) {
                ZtError("Unable to read value for TRANSLATION.");
                return false;
            }
            translation = ZtPoint(xyz[0], xyz[1], xyz[2]);
            hasTranslation = true;
        } else if (ZaMDIsKey(key, "ROTATION")) {
            if (!value.parseXYZ(xyz)) {
                ZtError("Unable to read value for ROTATION.");
                return false;
            }
            rotation = ZtPoint(xyz[0], xyz[1], xyz[2]);
            if (!readRotationOrder(value, rotationOrder))
                return false;
            hasRotation = true;
        } else {
            ZaMDUnrecognizedKey(key, " in COORDINATE_SYSTEM section.");
            return false;
        }
    }
    if (entries.failed())
        return false;
    if (!hasTranslation)
        ZtError("No TRANSLATION specified in COORDINATE_SYSTEM section.");
    else if (!hasRotation)
        ZtError("No ROTATION specified in COORDINATE_SYSTEM section.");
    return !mark.errorAdded();
}

bool ZaMDCoordSystem::write(std::ostream& os) const {
    os << "  COORDINATE_SYSTEM {\n    TRANSLATION: ";
    const float t[3] = {translation.x, translation.y, translation.z};
    ZaMDWriteFloats(os, t, 3);
    os << "\n    ROTATION: ";
    const float r[3] = {rotation.x, rotation.y, rotation.z};
    ZaMDWriteFloats(os, r, 3);
    for (int axis : rotationOrder)
        if (axis >= 1 && axis <= 3)
            os << ' ' << "XYZ"[axis - 1];
    if (!testStream(os, "Error writing file."))
        return false;
    os << "\n  }\n";
    return testStream(os, "Error writing file.");
}

// ---------------------------------------------------------------------------
// BODY

bool ZaMDBody::read(std::istream& is) { return read(ZaMDReadAll(is)); }

bool ZaMDBody::read(const ZtStr& text) {
    ZtErrorMark mark;
    bool hasCoordSystem = false;
    ZaMDEntries entries(text);
    while (entries.next()) {
        const ZtStr& key = entries.key;
        ZtStr& value = entries.value;
        const bool colonForm = entries.colonForm;
        if (ZaMDIsKey(key, "NAME")) {
            if (!colonForm) {
                ZtError("Invalid value for NAME in BODY section.");
                return false;
            }
            if (!ZaMDIsPrintableName(value)) {
                ZtAddError(ZtStr("Body name \"") + value + "\" has invalid characters.");
                return false;
            }
            name = value;
        } else if (ZaMDIsKey(key, "ID")) {
            long number = 0;
            if (!value.parseLong(&number)) {
                addInBodyContext("Unable to read ID", name);
                return false;
            }
            // Any id is kept as written: an included file's ids are shifted
            // by its BODY_ID_OFFSET first, and merging and building judge
            // the result.
            if (number < INT_MIN || number > INT_MAX) {
                ZtError("Invalid body id %ld: body ids must lie between %d and %d.", number,
                        INT_MIN, INT_MAX);
                addInBodyContext("Unable to read ID", name);
                return false;
            }
            id = static_cast<int>(number);
        } else if (ZaMDIsKey(key, "COORDINATE_SYSTEM")) {
            if (!coordSystem.read(value)) {
                addInBodyContext("Unable to read COORDINATE_SYSTEM section", name);
                return false;
            }
            hasCoordSystem = true;
        } else if (ZaMDIsKey(key, "PARENT_NAME")) {
            if (!colonForm) {
                addInBodyContext("Invalid value for PARENT_NAME", name);
                return false;
            }
            if (ZaMDHasBlank(value)) {
                // Reported, stored, and the section goes on: it has failed.
                ZtError("Body names cannot contain spaces.");
                addInBodyContext("Invalid value for PARENT_NAME", name);
            }
            parentName = value;
        } else {
            addInBodyContext(ZtStr("Unrecognized key word \"") + key + "\" in BODY section", name);
            return false;
        }
    }
    if (entries.failed())
        return false;
    if (name.isNull())
        ZtError("No NAME specified in BODY section.");
    else if (!hasCoordSystem)
        ZtError("No COORDINATE_SYSTEM specified in BODY section.");
    return !mark.errorAdded();
}

bool ZaMDBody::write(std::ostream& os) const {
    os << "BODY {\n  NAME: " << name << '\n';
    if (!id.isEmpty())
        os << "  ID: " << id.value() << '\n';
    if (!testStream(os, "Unable to write file."))
        return false;
    if (!coordSystem.write(os)) {
        ZtError("Unable to write COORDINATE_SYSTEM section.");
        return false;
    }
    os << "  PARENT_NAME: " << parentName << "\n}\n";
    return testStream(os, "Unable to write file.");
}

// ---------------------------------------------------------------------------
// SLIDER_GROUP

namespace {

// A slider name with its first eight bytes as a big-endian number. Keys
// order as strcmp orders the names (which hold no zero byte): by that number
// first, and only names sharing those bytes by the rest.
struct SliderKey {
    uint64_t head = 0;
    std::string_view name;

    explicit SliderKey(std::string_view n) : name(n) {
        for (size_t i = 0; i < 8; ++i)
            head = head << 8 | (i < n.size() ? static_cast<unsigned char>(n[i]) : 0u);
    }
    bool operator<(const SliderKey& other) const {
        if (head != other.head)
            return head < other.head;
        if (name.size() <= 8 || other.name.size() <= 8)
            return name.size() < other.name.size();
        return name.substr(8) < other.name.substr(8);
    }
};

// The names of a SLIDERS block, each once, in the order they first appear:
// its lines up to the first zero byte, white space stripped from both ends,
// empty lines dropped. The views point into text. Repeats are dropped through
// an open-addressing table of the names kept, so that a block of many lines
// but few names sorts only those few.
std::vector<SliderKey> sliderLines(const char* text) {
    std::vector<SliderKey> lines;
    size_t newlines = 0;
    for (const char* p = std::strchr(text, '\n'); p; p = std::strchr(p + 1, '\n'))
        ++newlines;
    lines.reserve(newlines + 1);
    size_t slots = 16;
    while (slots < 2 * (newlines + 1))
        slots *= 2;
    std::vector<uint32_t> table(slots, 0);  // 1 + index into lines; 0 for a free slot
    const auto keep = [&](std::string_view name) {
        uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        for (size_t i = hash & (slots - 1);; i = (i + 1) & (slots - 1)) {
            if (table[i] == 0) {
                lines.emplace_back(name);
                table[i] = static_cast<uint32_t>(lines.size());
                return;
            }
            if (lines[table[i] - 1].name == name)
                return;
        }
    };
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (const char* p = text; *p;) {
        const char* newline = std::strchr(p, '\n');
        const char* end = newline ? newline : p + std::strlen(p);
        const char* next = newline ? newline + 1 : end;
        while (p < end && isSpace(*p))
            ++p;
        while (end > p && isSpace(end[-1]))
            --end;
        if (end > p)
            keep(std::string_view(p, static_cast<size_t>(end - p)));
        p = next;
    }
    return lines;
}

}  // namespace

bool ZaMDSliderGroup::read(std::istream& is) { return read(ZaMDReadAll(is)); }

bool ZaMDSliderGroup::read(const ZtStr& text) {
    ZtErrorMark mark;
    ZaMDEntries entries(text);
    while (entries.next()) {
        const ZtStr& key = entries.key;
        ZtStr& value = entries.value;
        if (ZaMDIsKey(key, "NAME")) {
            if (!ZaMDReadName(entries, name, "Slider group names cannot contain spaces.",
                              "Invalid value for NAME in SLIDER_GROUP section."))
                return false;
        } else if (ZaMDIsKey(key, "SLIDERS")) {
            std::vector<SliderKey> lines = sliderLines(value.chars());
            for (const SliderKey& line : lines)
                if (line.name.find_first_of(" \t") != std::string_view::npos) {
                    ZtError("Slider names cannot contain spaces.");
                    ZtError("Invalid value for slider name in SLIDERS section.");
                    ZaMDNoteDamage(line.name.data());
                    return false;
                }
            // Sorted as views of the text; most comparisons are of two
            // numbers.
            std::sort(lines.begin(), lines.end());
            ZtDArray<ZtStr> names;
            names.setSize(static_cast<int>(lines.size()));
            for (int i = 0; i < names.count; ++i)
                new (static_cast<void*>(names.items + i))
                    ZtStr(lines[i].name.data(), static_cast<int>(lines[i].name.size()));
            setSliders(names);
        } else {
            ZaMDUnrecognizedKey(key, " in SLIDER_GROUP section.");
            return false;
        }
    }
    if (entries.failed())
        return false;
    return !mark.errorAdded();
}

std::ostream& ZaMDSliderGroup::write(std::ostream& os) const {
    os << "SLIDER_GROUP {\n";
    if (!name.isNull())
        os << "  NAME: " << name << '\n';
    os << "  SLIDERS {\n";
    for (int i = 0; i < sliders.count; ++i)
        os << "    " << sliders.items[i] << '\n';
    return os << "  }\n}\n";
}

// ---------------------------------------------------------------------------
// INCLUDE

bool ZaMDInclude::read(std::istream& is) { return read(ZaMDReadAll(is)); }

bool ZaMDInclude::read(const ZtStr& text) {
    ZtErrorMark mark;
    ZaMDEntries entries(text);
    while (entries.next()) {
        const ZtStr& key = entries.key;
        ZtStr& value = entries.value;
        if (ZaMDIsKey(key, "FILE_NAME")) {
            fileName = ZtExpandPath(value);
        } else if (ZaMDIsKey(key, "BODY_ID_OFFSET")) {
            if (!value.parseInt(&bodyIdOffset)) {
                ZtAddError(ZtStr("Invalid value for ") + key + ".");
                return false;
            }
        } else if (ZaMDIsKey(key, "BODY_NAME_SUFFIX")) {
            bodyNameSuffix = value;
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    if (entries.failed())
        return false;
    if (fileName.isNull())
        ZtError("No FILE_NAME specified.");
    return !mark.errorAdded();
}

void ZaMDInclude::write(std::ostream& os) const {
    os << "  INCLUDE {\n    FILE_NAME: " << ZtContractVariable(fileName, ZtDataDirVarName())
       << "\n    BODY_ID_OFFSET: " << bodyIdOffset << "\n    BODY_NAME_SUFFIX: " << bodyNameSuffix
       << "\n  }\n";
}

// ---------------------------------------------------------------------------
// UNITS

bool ZaModelData::readUnits(const ZtStr& text) {
    ZtErrorMark mark;
    ZaMDEntries entries(text);
    while (entries.next()) {
        const ZtStr& key = entries.key;
        ZtStr& value = entries.value;
        if (ZaMDIsKey(key, "LENGTH")) {
            if (!readUnit(value, "LENGTH", "INCHES", "METERS", lengthUnits, lengthScale))
                return false;
        } else if (ZaMDIsKey(key, "ANGLE")) {
            if (!readUnit(value, "ANGLE", "DEGREES", "RADIANS", angleUnits, angleScale))
                return false;
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    if (entries.failed())
        return false;
    return !mark.errorAdded();
}

bool ZaModelData::writeUnits(std::ostream& os) const {
    os << "UNITS {\n  LENGTH: ";
    ZaMDWriteFloat(os, lengthScale);
    os << ' ' << (lengthUnits.isNull() ? ZtStr("INCHES") : lengthUnits) << "\n  ANGLE: ";
    ZaMDWriteFloat(os, angleScale);
    os << ' ' << (angleUnits.isNull() ? ZtStr("RADIANS") : angleUnits) << "\n}\n";
    return bool(os);
}

// ---------------------------------------------------------------------------
// Reading the sections

namespace {

// Appends to each section list of a model data, after what it holds.
struct SectionFillers {
    template <class T>
    struct Filler : ZaMDArrayFiller<T> {
        explicit Filler(ZtArray<T>& array)
            : ZaMDArrayFiller<T>(array, typename ZaMDArrayFiller<T>::Append()) {}
    };
    Filler<ZaMDBody*> bodies;
    Filler<ZaMDSliderGroup*> sliderGroups;
    Filler<ZaMDMaterial*> materials;
    Filler<ZaMDGeometry*> geometries;
    Filler<ZaMDVertices*> vertices;
    Filler<ZaMDInclude*> includes;

    explicit SectionFillers(ZaModelData& md)
        : bodies(md.bodies),
          sliderGroups(md.sliderGroups),
          materials(md.materials),
          geometries(md.geometries),
          vertices(md.vertices),
          includes(md.includes) {}
    void finish() {
        bodies.finish();
        sliderGroups.finish();
        materials.finish();
        geometries.finish();
        vertices.finish();
        includes.finish();
    }
};

// Where the reading of the sections stopped: the entry being read (where
// its tag stands, the tag, and its text), named after the entry's own
// messages when the reading ends before the end of the input: the line
// where the tagged syntax refused it, or of the damage its readers noted
// in its text (ZaMDNoteDamage), else its tag's line.
struct StopPlace {
    ZtStreamPlace place;
    ZtStr key;
    ZtStr value;  // the entry's value or copied block
    bool colonForm = false;
    std::string_view block;   // the entry's block where it stands, or empty
    ZtBlockLines blockLines;  // the lines a copied block lost
    int64_t faultLine = 0;    // where the tagged syntax refused the entry past its tag's line
    bool reachedEnd = false;

    // A new entry: nothing of the last one, no damage noted.
    void clear() {
        key = nullptr;
        value = nullptr;
        colonForm = false;
        block = std::string_view();
        ZaMDNoteDamage(nullptr);
    }
    int64_t line() const {
        if (faultLine > 0)
            return faultLine;
        const int64_t tagLine = place.line();
        const int64_t inEntry = ZaMDLineInEntry(ZaMDDamage(), block, value, colonForm, &blockLines);
        return tagLine == 0 ? 0 : tagLine + std::max<int64_t>(inEntry, 0);
    }
    ~StopPlace() {
        if (!reachedEnd)
            ZtAddLineContext(line(), key.isNull() ? nullptr : key.chars());
    }
};

// The large sections are read where they stand when the input is in
// memory, instead of being copied out of it first.
bool sectionInPlace(const ZtStr& key) {
    return ZaMDIsKey(key, "VERTICES") || ZaMDIsKey(key, "GEOMETRY");
}

// Names the line of what a check made once the whole file was read
// refused, in a record read from the section whose tag stands at place:
// the line of the refused entry, found in the section read again (as the
// reading took its blocks) where the text of is can be read again (a text
// in memory, a file, decoded again when compressed), else the section's
// line.
void addRefusedLineAt(const std::istream& is, const ZtStreamPlace& place,
                      const ZaMDRefusal& refusal) {
    StopPlace again;
    again.place = place;
    again.key = refusal.section;
    ZaMDNoteDamage(nullptr);
    ZtReadAgainAt(is, place, [&](std::istream& section) {
        ZtStr key;
        ZtReadTagOptions options;
        options.inPlace = sectionInPlace;
        options.block = &again.block;
        options.blankRunsAsOne = true;
        options.blockLines = &again.blockLines;
        if (ZtReadTag(section, key, again.value, &again.colonForm, options) && !key.isNull() &&
            ZaMDIsKey(key, refusal.section))
            ZaMDNoteDamage(
                refusal.placeIn(again.block.data() ? again.block : ZaMDTextOf(again.value)));
    });
}

}  // namespace

void ZaModelData::addRefusedLine(const std::istream& is, const ZaMDSectionPlaces& places,
                                 const ZaMDRefusal& refusal) {
    if (!refusal.section)
        return;
    const bool geometry = refusal.section == std::string_view("GEOMETRY");
    const std::vector<ZtStreamPlace>& at = geometry ? places.geometries : places.vertexSets;
    const int k = refusal.record - (geometry ? places.firstGeometry : places.firstVertexSet);
    if (k >= 0 && k < static_cast<int>(at.size()))
        addRefusedLineAt(is, at[static_cast<size_t>(k)], refusal);
}

bool ZaModelData::readSections(std::istream& is, const ZtStr& directory,
                               ZaMDSectionPlaces* places) {
    ZtErrorMark mark;
    ZtReadTagBufferScope reuseBlockBuffer(is);
    BodyIndex bodyIndex(bodies);
    ZtNameSet materialNames(static_cast<size_t>(materials.count));
    for (int i = 0; i < materials.count; ++i)
        materialNames.insert(materials.items[i]->name);
    // The section lists grow geometrically while the file is read (a file
    // can hold many thousands of small sections); the checks that look
    // through them come after finish().
    SectionFillers sections(*this);
    ZaMDWarningScope repeatedWarnings;
    bool afterInclude = false;
    // Where the GEOMETRY and VERTICES sections read here stand, for the
    // checks made once the whole file is read.
    ZaMDSectionPlaces ownPlaces;
    ZaMDSectionPlaces& kept = places ? *places : ownPlaces;
    kept = ZaMDSectionPlaces();
    kept.firstGeometry = geometries.count;
    kept.firstVertexSet = vertices.count;
    StopPlace stop;
    ZtStr& value = stop.value;
    bool& colonForm = stop.colonForm;
    std::string_view& block = stop.block;
    for (int entries = 1;; ++entries) {
        ZtStr key;
        stop.clear();
        ZtReadTagOptions options;
        options.inPlace = sectionInPlace;
        options.block = &block;
        options.entryPlace = &stop.place;
        options.blankRunsAsOne = true;  // no section reader counts empty lines
        options.blockLines = &stop.blockLines;
        options.faultLine = &stop.faultLine;
        if (!ZtReadTag(is, key, value, &colonForm, options)) {
            stop.key = key;  // the tag, when the failure came after it
            return false;
        }
        const std::string_view text = block.data() ? block : ZaMDTextOf(value);
        if (key.isNull() || ZaMDIsKey(key, "END"))
            break;
        stop.key = key;

        if (ZaMDIsKey(key, "COMMENT")) {
            // Ignored.
        } else if (ZaMDIsKey(key, "BODIES")) {
            if (!colonForm || value != "EXTERNAL") {
                ZtError("Invalid value for BODIES section.");
                return false;
            }
            bodiesExternal = true;
        } else if (ZaMDIsKey(key, "MATERIALS")) {
            if (!colonForm || value != "EXTERNAL") {
                ZtError("Invalid value for MATERIALS section.");
                return false;
            }
            materialsExternal = true;
        } else if (ZaMDIsKey(key, "COMBINE_VERTEX_NORMALS")) {
            int on = 0;
            if (!value.parseBool(&on)) {
                ZtError("Invalid value for COMBINE_VERTEX_NORMALS.");
                return false;
            }
            combineVertexNormals = on != 0;
        } else if (ZaMDIsKey(key, "UNITS")) {
            if (!readUnits(value)) {
                ZtError("Unable to read UNITS section.");
                return false;
            }
        } else if (ZaMDIsKey(key, "BODY")) {
            ZaMDBody* body = new ZaMDBody;
            if (!body->read(value)) {
                ZtError("Unable to read BODY section.");
                delete body;
                return false;
            }
            if (!checkNewBody(*body, bodyIndex, text)) {
                delete body;
                return false;
            }
            bodyIndex.names.insert(body->name);
            if (!body->id.isEmpty())
                bodyIndex.ids.add(body->id.value(), true);
            sections.bodies.append(body);
        } else if (ZaMDIsKey(key, "SLIDER_GROUP")) {
            ZaMDSliderGroup* group = new ZaMDSliderGroup;
            if (!group->read(value)) {
                ZtError("Unable to read SLIDER_GROUP section.");
                delete group;
                return false;
            }
            sections.sliderGroups.append(group);
        } else if (ZaMDIsKey(key, "MATERIAL")) {
            ZaMDMaterial* material = new ZaMDMaterial;
            if (!material->read(value, directory)) {
                ZtError("Unable to read MATERIAL section.");
                delete material;
                return false;
            }
            if (!materialNames.insert(material->name)) {
                ZtAddError(ZtStr("Multiple materials have name \"") + material->name + "\".");
                ZaMDNoteEntryDamage(text, "NAME");
                delete material;
                return false;
            }
            sections.materials.append(material);
        } else if (ZaMDIsKey(key, "GEOMETRY")) {
            ZaMDGeometry* geometry = new ZaMDGeometry;
            if (!geometry->readText(text, materialsExternal ? nullptr : &materialNames)) {
                if (geometry->body.isNull())
                    ZtError("Unable to read GEOMETRY section.");
                else
                    ZtAddError(ZtStr("Unable to read GEOMETRY section \"") + geometry->body + "\".");
                delete geometry;
                return false;
            }
            sections.geometries.append(geometry);
            kept.geometries.push_back(stop.place);
        } else if (ZaMDIsKey(key, "VERTICES")) {
            ZaMDVertices* set = new ZaMDVertices;
            if (!set->readText(text)) {
                if (set->name.isNull())
                    ZtError("Unable to read VERTICES section.");
                else
                    ZtAddError(ZtStr("Unable to read \"") + set->name + "\" VERTICES section.");
                delete set;
                return false;
            }
            sections.vertices.append(set);
            kept.vertexSets.push_back(stop.place);
        } else if (ZaMDIsKey(key, "INCLUDE")) {
            ZaMDInclude* include = new ZaMDInclude;
            if (!include->read(value)) {
                ZtAddError(ZtStr("Unable to read ") + key + " section.");
                delete include;
                return false;
            }
            sections.includes.append(include);
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }

        if (entries % 40 == 0 && ZtCheckCanceled())
            return false;
        if (afterInclude && !ZaMDIsKey(key, "COMMENT") && !ZaMDIsKey(key, "INCLUDE")) {
            ZtAddError(key + " cannot occur after an INCLUDE section.");
            return false;
        }
        if (ZaMDIsKey(key, "INCLUDE"))
            afterInclude = true;
    }
    stop.reachedEnd = true;

    sections.finish();
    ZaMDRefusal refusal;
    if (checkGeometry(ZtGlobalErrorState, &refusal) && checkEffectIndices(&refusal))
        checkBlendSliders(&refusal);
    addRefusedLine(is, kept, refusal);
    return !mark.errorAdded();
}

bool ZaModelData::checkGeometry(ZtErrorState& state, ZaMDRefusal* refusal) const {
    if (geometries.count == 0)
        return true;
    ZtNameSet bodyNames(bodiesExternal ? 0 : static_cast<size_t>(bodies.count));
    for (int i = 0; i < bodies.count && !bodiesExternal; ++i)
        bodyNames.insert(bodies.items[i]->name);
    // The first set of each name, as a search of the list would find it.
    const ZtNameIndex<ZaMDVertices> vertexSets(vertices);
    const auto refuse = [refusal](int i, std::function<const char*(std::string_view)> placeIn) {
        if (refusal)
            *refusal = ZaMDRefusal{"GEOMETRY", i, std::move(placeIn)};
        return false;
    };
    for (int i = 0; i < geometries.count; ++i) {
        const ZaMDGeometry& g = *geometries.items[i];
        if (!bodiesExternal && !bodyNames.contains(g.body)) {
            state.addError(ZtStr("A GEOMETRY section specifies an undefined body name (") + g.body +
                           ").");
            return refuse(i,
                          [](std::string_view text) { return ZaMDPlaceOfEntry(text, "BODY", -1); });
        }
        const ZaMDVertices* set = vertexSets.find(g.vertices);
        if (!g.checkVertices(set, state)) {
            // Its VERTICES entry, when the set is missing (the section's
            // own line when it names none).
            if (!set)
                return refuse(i, [](std::string_view text) {
                    return ZaMDPlaceOfEntry(text, "VERTICES", -1);
                });
            return refuse(i, [&g, set](std::string_view text) {
                return g.placeOfIndexBeyond(text, set->coordinates.count);
            });
        }
    }
    return true;
}

bool ZaModelData::checkEffectIndices(ZaMDRefusal* refusal) const {
    for (int i = 0; i < vertices.count; ++i) {
        const ZaMDVertices& v = *vertices.items[i];
        const char* list = nullptr;
        int effect = 0;
        if (const int beyond = v.indexBeyond(&list, &effect)) {
            // The index lies past the set's points, which every user indexes.
            ZtError("Invalid vertex index (%d) in %s section.", beyond, list);
            if (v.name.isNull())
                ZtError("Unable to read VERTICES section.");
            else
                ZtAddError(ZtStr("Unable to read \"") + v.name + "\" VERTICES section.");
            if (refusal)
                *refusal = ZaMDRefusal{"VERTICES", i, [&v](std::string_view text) {
                                           return v.placeOfIndexBeyond(text);
                                       }};
            return false;
        }
    }
    return true;
}

bool ZaModelData::checkBlendSliders(ZaMDRefusal* refusal) const {
    const ZtNameIndex<ZaMDSliderGroup> groups(sliderGroups);
    for (int i = 0; i < vertices.count; ++i) {
        const ZaMDVEffects& effects = vertices.items[i]->effects;
        for (int k = 0; k < effects.blendEffects.count; ++k) {
            const ZaMDBlendVEffects* blend = effects.blendEffects.items[k];
            const ZaMDSliderGroup* group = groups.find(blend->sliderGroup);
            const char* refused = nullptr;
            if (!group) {
                ZtAddError(ZtStr("Undefined slider group '") + blend->sliderGroup +
                           "' used in the blend effects.");
                refused = "SLIDER_GROUP";
            } else if (group->findSlider(blend->sliderName) < 0) {
                ZtAddError(ZtStr("Invalid slider name '") + blend->sliderName +
                           "' used in the blend effects.");
                refused = "SLIDER_NAME";
            }
            if (refused) {
                if (refusal)
                    *refusal =
                        ZaMDRefusal{"VERTICES", i, [k, refused](std::string_view text) {
                                        return ZaMDVertices::placeOfBlendEntry(text, k, refused);
                                    }};
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writing

bool ZaModelData::writeVerticesAndGeometry(std::ostream& os) const {
    for (int i = 0; i < vertices.count; ++i)
        if (!vertices.items[i]->write(os)) {
            ZtError("Unable to write VERTICES section.");
            return false;
        }
    for (int i = 0; i < geometries.count; ++i) {
        const ZaMDGeometry& g = *geometries.items[i];
        // Skins (external bodies) carry no bones and only drawable groups.
        if (bodiesExternal && !g.hasPrimitives())
            continue;
        if (!g.write(os, !bodiesExternal)) {
            ZtError("Unable to write GEOMETRY section.");
            return false;
        }
    }
    return true;
}

namespace {

// Why a name would not read back as written, or null when it would: the
// reader takes a name up to the first blank, only ASCII letters, digits
// and punctuation (where printableOnly), and reads braces and a trailing
// backslash as syntax.
const char* unreadableName(const ZtStr& name, bool printableOnly = true) {
    if (name.isNull() || name.length() == 0)
        return "it has no name";
    if (ZaMDHasBlank(name))
        return "its name holds a blank or a line break";
    if (printableOnly && !ZaMDIsPrintableName(name))
        return "its name holds characters other than ASCII letters, digits and punctuation";
    if (name.findChar('{') || name.findChar('}'))
        return "its name holds a brace";
    if (name.chars()[name.length() - 1] == '\\')
        return "its name ends in a backslash";
    return nullptr;
}

bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Why a texture path would not read back as written, or null: the reader
// trims white space at the ends of the value, expands $NAME, and reads
// braces, line ends and a trailing backslash as syntax. withDollar: a '$'
// may stand in it (a value whose reader expands nothing, or an include's
// file name, which was expanded as it was read and is expanded again the
// same way).
const char* unreadablePath(const ZtStr& path, bool withDollar = false) {
    if (path.isNull())
        return nullptr;
    const char* p = path.chars();
    const size_t n = path.length();
    if (n > 0 && (isWhiteSpace(p[0]) || isWhiteSpace(p[n - 1])))
        return "it starts or ends with a blank";
    if (path.findChar('\n') || path.findChar('\r'))
        return "it holds a line break";
    if (path.findChar('{') || path.findChar('}'))
        return "it holds a brace";
    if (!withDollar && path.findChar('$'))
        return "its '$' would be read as a variable";
    if (n > 0 && p[n - 1] == '\\')
        return "it ends in a backslash";
    return nullptr;
}

// Why a slider name would not read back as written, or null: the reader
// takes one name a line, trims white space from its ends and refuses a
// blank inside; other characters pass.
const char* unreadableSliderName(const ZtStr& name) {
    for (const char* p = name.chars(); *p; ++p)
        if (isWhiteSpace(*p))
            return "its name holds a blank or a line break";
    return unreadableName(name, false);
}

// Why a texture's image name would not read back as written, or null: the
// reader takes it as one word, so white space inside it is refused as well.
const char* unreadableTextureName(const ZtStr& path) {
    if (const char* reason = unreadablePath(path))
        return reason;
    for (const char* p = path.chars(); *p; ++p)
        if (isWhiteSpace(*p))
            return "it holds a blank";
    return nullptr;
}

void refuse(const char* what, const ZtStr& name, const char* reason) {
    ZtAddError(ZtStr(what) + " \"" + (name.isNull() ? ZtStr("") : name) +
               "\" cannot be written: " + reason + ".");
}

}  // namespace

namespace {

bool finite(const ZtPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finite(const ZtOptional<ZtFColor>& c) {
    return c.isEmpty() || (std::isfinite(c.value().red) && std::isfinite(c.value().green) &&
                           std::isfinite(c.value().blue));
}

bool finite(const ZtOptional<float>& v) { return v.isEmpty() || std::isfinite(v.value()); }

bool finite(const ZaMDVertices& set) {
    for (int k = 0; k < set.coordinates.count; ++k)
        if (!finite(set.coordinates.items[k]))
            return false;
    for (int f = 0; f < set.effects.flexEffects.count; ++f) {
        const ZaMDFlexVEffects& flex = *set.effects.flexEffects.items[f];
        for (int k = 0; k < flex.weights.count; ++k)
            if (!std::isfinite(flex.weights.items[k].weight))
                return false;
    }
    for (int e = 0; e < set.effects.blendEffects.count; ++e) {
        const ZaMDBlendVEffects& blend = *set.effects.blendEffects.items[e];
        for (int k = 0; k < blend.vectors.count; ++k) {
            const auto& v = blend.vectors.items[k];
            if (!finite(ZtPoint(v.x, v.y, v.z)))
                return false;
        }
    }
    return true;
}

bool finite(const ZaMDGeometry& g) {
    for (int k = 0; k < g.textureCoords.count; ++k)
        if (!std::isfinite(g.textureCoords.items[k].s) ||
            !std::isfinite(g.textureCoords.items[k].t))
            return false;
    for (int m = 0; m < g.materialGroups.count; ++m) {
        const ZaMDMaterialGroup& group = *g.materialGroups.items[m];
        for (int k = 0; k < group.bones.count; ++k)
            if (!finite(group.bones.items[k].first) || !finite(group.bones.items[k].second))
                return false;
    }
    return true;
}

}  // namespace

bool ZaModelData::findNotFinite(const char** what, ZtStr* name) const {
    auto found = [&](const char* kind, const ZtStr& n) {
        *what = kind;
        *name = n;
        return true;
    };
    for (int i = 0; i < bodies.count; ++i) {
        const ZaMDBody& b = *bodies.items[i];
        if (!finite(b.coordSystem.translation) || !finite(b.coordSystem.rotation))
            return found("Body", b.name);
    }
    for (int i = 0; i < materials.count; ++i) {
        const ZaMDMaterial& m = *materials.items[i];
        if (!finite(m.emission) || !finite(m.ambient) || !finite(m.diffuse) ||
            !finite(m.specular) || !finite(m.shininess) || !finite(m.alpha))
            return found("Material", m.name);
    }
    for (int i = 0; i < vertices.count; ++i)
        if (!finite(*vertices.items[i]))
            return found("Vertex set", vertices.items[i]->name);
    for (int i = 0; i < geometries.count; ++i)
        if (!finite(*geometries.items[i]))
            return found("Geometry of body", geometries.items[i]->body);
    if (!std::isfinite(lengthScale) || !std::isfinite(angleScale))
        return found("Units", ZtStr());
    return false;
}

void ZaModelData::refuseRootNamedParents() const {
    // The reader takes a PARENT_NAME that reads as the root word as the
    // root, whatever body has that name.
    ZtNameSet refused;
    for (int i = 0; i < bodies.count; ++i) {
        const ZaMDBody& b = *bodies.items[i];
        if (b.parentIsBody && ZaMDIsRootParentName(b.parentName) && refused.insert(b.parentName))
            refuse("Body", b.parentName, "its child bodies would read back as root bodies");
    }
}

bool ZaModelData::checkWritable() const {
    ZtErrorMark mark;
    if (!bodiesExternal) {
        ZtNameSet names;
        for (int i = 0; i < bodies.count; ++i) {
            const ZaMDBody& b = *bodies.items[i];
            if (const char* reason = unreadableName(b.name))
                refuse("Body", b.name, reason);
            else if (!names.insert(b.name))
                refuse("Body", b.name, "another body has the same name");
        }
        refuseRootNamedParents();
    }
    const char* what = nullptr;
    ZtStr name;
    if (findNotFinite(&what, &name)) {
        if (std::strcmp(what, "Units") == 0)
            ZtError("The units cannot be written: they hold a number that is not finite.");
        else
            refuse(what, name, "it holds a number that is not finite");
    }
    if (!materialsExternal) {
        ZtNameSet names;
        for (int i = 0; i < materials.count; ++i) {
            const ZaMDMaterial& m = *materials.items[i];
            if (const char* reason = unreadableName(m.name))
                refuse("Material", m.name, reason);
            else if (!names.insert(m.name))
                refuse("Material", m.name, "another material has the same name");
            const ZtStr what = ZtStr("A texture path of material \"") + m.name + "\",";
            for (int k = 0; k < m.textures.count; ++k) {
                const ZaMDTexture& t = m.textures.items[k];
                if (const char* reason = unreadableTextureName(t.name))
                    refuse(what.chars(), t.name, reason);
                if (const char* reason = unreadablePath(t.alphaOverrideImage))
                    refuse(what.chars(), t.alphaOverrideImage, reason);
            }
        }
    }
    ZtNameSet groups;
    for (int i = 0; i < sliderGroups.count; ++i) {
        const ZaMDSliderGroup& g = *sliderGroups.items[i];
        const ZtStr what = ZtStr("A slider of slider group \"") + g.name + "\",";
        for (int k = 0; k < g.sliders.count; ++k)
            if (const char* reason = unreadableSliderName(g.sliders.items[k]))
                refuse(what.chars(), g.sliders.items[k], reason);
        if (g.name.isNull())
            continue;
        if (const char* reason = unreadableName(g.name))
            refuse("Slider group", g.name, reason);
        else if (!groups.insert(g.name))
            refuse("Slider group", g.name, "another slider group has the same name");
    }
    // An include's values go out as they are (a line continuation may have
    // put a line end into one).
    for (int i = 0; i < includes.count; ++i) {
        const ZaMDInclude& inc = *includes.items[i];
        if (const char* reason = unreadablePath(inc.fileName, true))
            refuse("The FILE_NAME of an INCLUDE section", inc.fileName, reason);
        if (const char* reason = unreadablePath(inc.bodyNameSuffix, true))
            refuse("The BODY_NAME_SUFFIX of an INCLUDE section", inc.bodyNameSuffix, reason);
    }
    if (!mark.errorAdded())
        checkBlendSliders();
    return !mark.errorAdded();
}

bool ZaModelData::write(std::ostream& os) const {
    ZtErrorMark mark;
    // Nothing is written of a model whose text would not read back as it is.
    if (!checkWritable()) {
        ZtError("Unable to write file.");
        return false;
    }
    os << ZtModelFileId << "\nv2.00\n";
    if (!testStream(os, "Unable to write file."))
        return false;
    if (bodiesExternal)
        os << "BODIES: EXTERNAL\n";
    if (materialsExternal)
        os << "MATERIALS: EXTERNAL\n";
    if (!combineVertexNormals)
        os << "COMBINE_VERTEX_NORMALS: false\n";
    writeUnits(os);
    if (!testStream(os, "Unable to write file."))
        return false;

    if (!bodiesExternal)
        for (int i = 0; i < bodies.count; ++i)
            if (!bodies.items[i]->write(os)) {
                ZtError("Unable to write BODY section.");
                return false;
            }
    if (!materialsExternal)
        for (int i = 0; i < materials.count; ++i)
            if (!materials.items[i]->write(os)) {
                ZtError("Unable to write MATERIAL section.");
                return false;
            }
    for (int i = 0; i < sliderGroups.count; ++i)
        if (!sliderGroups.items[i]->write(os)) {
            ZtError("Unable to write file.");
            ZtError("Unable to write SLIDER_GROUP section.");
            return false;
        }
    writeVerticesAndGeometry(os);
    for (int i = 0; i < includes.count; ++i) {
        const ZaMDInclude& inc = *includes.items[i];
        os << "INCLUDE {\n  FILE_NAME: " << ZtContractVariable(inc.fileName, ZtDataDirVarName())
           << "\n  BODY_ID_OFFSET: " << inc.bodyIdOffset
           << "\n  BODY_NAME_SUFFIX: " << inc.bodyNameSuffix << "\n}\n";
    }
    if (!mark.errorAdded())
        testStream(os, "Unable to write file.");
    return !mark.errorAdded();
}
