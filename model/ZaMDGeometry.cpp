// GEOMETRY sections of the version-2 model file:
//
//   GEOMETRY {
//     BODY: forearm                 required; colon form only
//     VERTICES: forearm_vertices    the vertex set; none: the unnamed set
//     TEXTURE_COORDINATES {         s t pairs; pair i is index i (from 1)
//       0 0
//       1 0.5
//     }
//     MATERIAL_GROUP {              any number
//       MATERIAL: skin                a MATERIAL defined before this section
//       BONES {                       x y z of each end, six numbers a bone
//         0 0 0 0 0 -10
//       }
//       POLYGONS {                    one primitive per line, 1-based vertex
//         1 2 3 4                       indices; a repeat of the vertex before
//       }                               goes, as does a closing repeat of the
//       TRIANGLE_STRIPS { ... }         first (polygons, lines); fewer than 3
//       TEXTURED_POLYGONS {             (lines: 2) vertices drop the line,
//         1/1 2/2 3/3                   each with a warning
//       }                             textured: vertex, one delimiter, texture
//       TEXTURED_TRIANGLE_STRIPS { ... }  coordinate index
//       LINES {
//         5 6 7
//       }
//       LINE_WIDTH: 2                 in capitals only; at least 1 (default);
//     }                               not written
//   }
//
// Other keys in any letter case. After the whole file is read, every
// vertex index is checked against the geometry's vertex set.
#include "model/ZaMDGeometry.h"

#include "base/ZtErrorState.h"
#include "base/ZtReadTag.h"
#include "base/ZtStream.h"
#include "base/ZtTextScanner.h"
#include "model/ZaMDLimits.h"
#include "model/ZaMDMaterial.h"
#include "model/ZaMDText.h"
#include "model/ZaMDVertices.h"

#include <cstring>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const char kTooManyIndices[] = "A list holds more than %d entries.";

// The most entries of a line read in one go (longer lines are read entry
// by entry).
const int kPlainLineLength = 32;

bool testStream(std::ostream& os) {
    if (os)
        return true;
    ZtError("Unable to write file.");
    return false;
}

// Index entries of one kind: plain ints, or vertex/texture pairs.
int vertexOf(int v) { return v; }
int vertexOf(const ZaMDTVertexIndex& p) { return p.vertexIndex; }

// Reads one entry of a primitive line. Ok, End (the line is over) or Bad
// after a message.
inline ZtTextScanner::Result readEntry(ZtTextScanner& in, int& entry) {
    ZtTextScanner::Result r = in.readInt(&entry);
    if (r != ZtTextScanner::Ok) {
        if (in.hitEnd())
            return ZtTextScanner::End;
        ZtError("Unable to read vertex index.");
        return ZtTextScanner::Bad;
    }
    return ZtTextScanner::Ok;
}

inline ZtTextScanner::Result readEntry(ZtTextScanner& in, ZaMDTVertexIndex& entry) {
    ZtTextScanner::Result r = readEntry(in, entry.vertexIndex);
    if (r != ZtTextScanner::Ok)
        return r;
    char delimiter = 0;
    if (in.readChar(&delimiter) != ZtTextScanner::Ok) {
        ZtError("Unable to read delimiter.");
        return ZtTextScanner::Bad;
    }
    if (in.readInt(&entry.texCoordIndex) != ZtTextScanner::Ok) {
        ZtError("Unable to read texture coordinate index.");
        return ZtTextScanner::Bad;
    }
    return ZtTextScanner::Ok;
}

// A scanner over an entry's text (its block in place or its value).
ZtTextScanner scannerOf(const ZaMDEntries& entries) {
    std::string_view text = entries.text();
    return ZtTextScanner(text.data(), text.data() + text.size());
}

// Appends to the two arrays of one kind of primitive list. A material group
// keeps one for each list while it reads all its blocks, so that many blocks
// of one kind grow the arrays geometrically instead of once per block.
template <class Index>
struct ListFiller {
    ZaMDArrayFiller<Index> indices;
    ZaMDArrayFiller<uint64_t> offsets;

    explicit ListFiller(ZaMDIndexListsOf<Index>& lists)
        : indices(lists.indices, typename ZaMDArrayFiller<Index>::Append()),
          offsets(lists.offsets, ZaMDArrayFiller<uint64_t>::Append()) {}
};

// The line reader shared by both kinds of list. kind names the list in the
// warnings of what it cleans; with none it warns of nothing.
template <class Index>
bool readLists(std::string_view text, ListFiller<Index>& lists, bool closed, bool isLine,
               const char* kind) {
    ZaMDArrayFiller<Index>& indices = lists.indices;
    ZaMDArrayFiller<uint64_t>& offsets = lists.offsets;
    // An entry takes at least a digit and a separator ("1/1 " when
    // textured), a kept line at least two entries and its line end.
    indices.reserveFor(text.size(), std::is_same_v<Index, int> ? 2 : 4);
    offsets.reserveFor(text.size(), 4);
    // A line's entries go straight to the list and are taken back when the
    // line is dropped (or the read fails). Where the list reaches its bound
    // the rest of the line is only counted: whether that is an error
    // depends on how many entries the line keeps in the end.
    const int needed = isLine ? 2 : 3;
    const char* p = text.data();
    const char* end = p + text.size();
    // A line that fails is the damage.
    const auto failed = [&indices](const char* line, int lineStart) {
        indices.truncate(lineStart);
        ZaMDNoteDamage(line);
        return false;
    };
    while (p < end) {
        const char* const lineBegin = p;
        // Most lines of plain indices (or of plain "v/t" pairs, two ints an
        // entry) are read in one go, which finds the line end on the way;
        // any other line entry by entry up to the line end. Either way the
        // entries then go through the same checks one by one.
        int plain[2 * kPlainLineLength];
        int plainCount = -1;
        const char* eol = nullptr;
        {
            ZtTextScanner line(p, end);
            if constexpr (std::is_same_v<Index, int>)
                plainCount = line.readPlainInts(plain, kPlainLineLength);
            else
                plainCount = line.readPlainPairs(plain, kPlainLineLength);
            if (plainCount >= 0)
                eol = line.position();
        }
        if (!eol) {
            eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!eol)
                eol = end;
        }
        ZtTextScanner in(p, eol, end);
        p = eol < end ? eol + 1 : end;
        const int lineStart = indices.count();
        int count = 0;  // the line's entries so far, duplicates left out
        Index first{}, last{};
        for (int next = 0;; ++next) {
            Index entry{};
            if (plainCount >= 0) {
                if (next == plainCount)
                    break;
                if constexpr (std::is_same_v<Index, int>)
                    entry = plain[next];
                else
                    entry = Index{plain[2 * next], plain[2 * next + 1]};
            } else {
                ZtTextScanner::Result r = readEntry(in, entry);
                if (r == ZtTextScanner::End)
                    break;
                if (r == ZtTextScanner::Bad)
                    return failed(lineBegin, lineStart);
            }
            if (vertexOf(entry) < 1) {
                ZtError("Indices must be greater than zero.");
                return failed(lineBegin, lineStart);
            }
            if (count > 0 && vertexOf(last) == vertexOf(entry)) {
                if (kind)
                    ZaMDWarning("Duplicate vertex in %s removed.", kind);
                continue;
            }
            if (count == 0)
                first = entry;
            last = entry;
            indices.append(entry);
            ++count;
        }
        if (count == 0)
            continue;
        // A one-entry line of a closed kind closes on itself and goes too.
        if (closed && vertexOf(last) == vertexOf(first)) {
            if (kind)
                ZaMDWarning("Duplicate vertex in %s removed.", kind);
            --count;
        }
        if (count < needed) {
            if (kind)
                ZaMDWarning("Degenerate %s removed.", kind);
            indices.truncate(lineStart);
            continue;
        }
        if (count > ZaMDMaxListLength - lineStart) {
            ZtError(kTooManyIndices, ZaMDMaxListLength);
            return failed(lineBegin, lineStart);
        }
        indices.truncate(lineStart + count);
        offsets.append(static_cast<uint64_t>(indices.count()));
    }
    return true;
}

template <class Index>
bool readListsText(std::string_view text, ListFiller<Index>& lists, bool closed, bool isLine,
                   const char* kind) {
    ZtErrorMark mark;
    return readLists(text, lists, closed, isLine, kind) && !mark.errorAdded();
}

template <class Index>
bool readListsText(std::string_view text, ZaMDIndexListsOf<Index>& lists, bool closed, bool isLine,
                   const char* kind) {
    ListFiller<Index> filler(lists);
    return readListsText(text, filler, closed, isLine, kind);
}

// One primitive's entries on a line.
void addEntries(ZaMDLines& line, const int* indices, int n) {
    for (int i = 0; i < n; ++i)
        line.integer(indices[i]);
}

void addEntries(ZaMDLines& line, const ZaMDTVertexIndex* pairs, int n) {
    for (int i = 0; i < n; ++i)
        line.pair(pairs[i].vertexIndex, pairs[i].texCoordIndex);
}

template <class Index>
bool writeLists(std::ostream& os, const char* key, const ZaMDIndexListsOf<Index>& lists) {
    if (lists.primitiveCount() == 0)
        return true;
    os << "    " << key << " {\n";
    ZaMDLines lines(os, "      ");
    for (int k = 0; k < lists.primitiveCount(); ++k) {
        addEntries(lines, lists.primitive(k), lists.primitiveSize(k));
        if (!lines.end())
            break;
    }
    if (!lines.flush())
        return testStream(os);
    os << "    }\n";
    return true;
}

// The first vertex index above count in the lists, or 0.
template <class Index>
int firstBeyond(const ZaMDIndexListsOf<Index>& lists, int count) {
#ifdef __SSE2__
    // Plain indices are compared four at a time first, without a way out
    // per index; only lists with one beyond are searched below.
    if constexpr (std::is_same_v<Index, int>) {
        const int n = lists.indices.count;
        const int* const items = lists.indices.items;
        const __m128i limit = _mm_set1_epi32(count);
        __m128i beyond = _mm_setzero_si128();
        int i = 0;
        for (; i + 4 <= n; i += 4)
            beyond = _mm_or_si128(
                beyond, _mm_cmpgt_epi32(
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(items + i)), limit));
        bool any = _mm_movemask_epi8(beyond) != 0;
        for (; i < n; ++i)
            any = any || items[i] > count;
        if (!any)
            return 0;
    }
#endif
    for (int i = 0; i < lists.indices.count; ++i)
        if (vertexOf(lists.indices.items[i]) > count)
            return vertexOf(lists.indices.items[i]);
    return 0;
}

bool texCoordOutside(const ZaMDTVertexIndex& entry, int count) {
    return entry.texCoordIndex < 1 || entry.texCoordIndex > count;
}

bool texCoordsInRange(const ZaMDTIndexLists& lists, int count) {
    for (int i = 0; i < lists.indices.count; ++i)
        if (texCoordOutside(lists.indices.items[i], count))
            return false;
    return true;
}

// The primitive lists of a material group.
struct ListKind {
    const char* key;
    bool textured, closed, isLine;
    const char* kind;     // in the warnings of what the reader cleans
    const char* message;  // of a failed read
    const char* what;     // in the message of the vertex check
};
enum { kPolygons, kStrips, kTexturedPolygons, kTexturedStrips, kLines };
const ListKind kListKinds[] = {
    {"POLYGONS", false, true, false, "polygon",
     "Unable to read vertex indices for POLYGON section.", "POLYGON"},
    {"TRIANGLE_STRIPS", false, false, false, "triangle strip",
     "Unable to read vertex indices for TRIANGLE_STRIPS section.", "TRIANGLE_STRIP"},
    {"TEXTURED_POLYGONS", true, true, false, "textured polygon",
     "Unable to read vertex indices for TEXTURED_POLYGONS section.", "TEXTURED_POLYGON"},
    {"TEXTURED_TRIANGLE_STRIPS", true, false, false, "textured triangle strip",
     "Unable to read vertex indices for TEXTURED_TRIANGLE_STRIPS section.",
     "TEXTURED_TRIANGLE_STRIP"},
    {"LINES", false, true, true, "line", "Unable to read vertex indices for LINES section.",
     "LINE"},
};

// The first vertex index above count in the group's lists, taken in the
// order POLYGONS, TEXTURED_POLYGONS, TRIANGLE_STRIPS,
// TEXTURED_TRIANGLE_STRIPS, LINES, with its list in *list; 0 when none.
int firstBeyondIn(const ZaMDMaterialGroup& g, int count, const ListKind** list) {
    const struct {
        int beyond;
        int list;
    } checks[] = {
        {firstBeyond(g.polygons, count), kPolygons},
        {firstBeyond(g.texturedPolygons, count), kTexturedPolygons},
        {firstBeyond(g.triangleStrips, count), kStrips},
        {firstBeyond(g.texturedTriangleStrips, count), kTexturedStrips},
        {firstBeyond(g.lines, count), kLines},
    };
    for (const auto& c : checks)
        if (c.beyond > 0) {
            *list = &kListKinds[c.list];
            return c.beyond;
        }
    return 0;
}

// Where in a material group's text stands the first line of its lists of
// one kind whose primitive, as the reader keeps it, holds an entry that
// refused takes: for the message of a check made once the lists were read.
// Null when there is none.
template <class Index, class Refused>
const char* firstLineRefused(std::string_view groupText, const ListKind& list, Refused refused) {
    return ZaMDPlaceIn(groupText, list.key, [&](const ZaMDEntries& entries) -> const char* {
        const std::string_view text = entries.text();
        const char* end = text.data() + text.size();
        for (const char* p = text.data(); p < end;) {
            const void* newline = std::memchr(p, '\n', static_cast<size_t>(end - p));
            const char* eol = newline ? static_cast<const char*>(newline) : end;
            ZaMDIndexListsOf<Index> line;
            {
                ListFiller<Index> filler(line);
                readLists(std::string_view(p, static_cast<size_t>(eol - p)), filler, list.closed,
                          list.isLine, nullptr);
            }
            for (int i = 0; i < line.indices.count; ++i)
                if (refused(line.indices.items[i]))
                    return p;
            p = eol < end ? eol + 1 : end;
        }
        return nullptr;
    });
}

ZtNameSet materialNames(const ZtDArray<ZaMDMaterial*>& materials) {
    ZtNameSet names(static_cast<size_t>(materials.count));
    for (int i = 0; i < materials.count; ++i)
        names.insert(materials.items[i]->name);
    return names;
}

}  // namespace

void ZaMDWriteIndices(const int* indices, int n, std::ostream& os) {
    ZaMDLines line(os, "");
    addEntries(line, indices, n);
    line.end(false);
}

void ZaMDWriteTIndices(const ZaMDTVertexIndex* pairs, int n, std::ostream& os) {
    ZaMDLines line(os, "");
    addEntries(line, pairs, n);
    line.end(false);
}

ZtDArray<ZaMDTVertexIndex> ZaMDShiftedTIndices(const ZaMDTVertexIndex* first, int n,
                                               int vertexShift, int texCoordShift) {
    ZtDArray<ZaMDTVertexIndex> out;
    out.setSize(n);
    for (int i = 0; i < n; ++i) {
        out.items[i].vertexIndex = first[i].vertexIndex + vertexShift;
        out.items[i].texCoordIndex = first[i].texCoordIndex + texCoordShift;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Material groups

void ZaMDMaterialGroup::clear() {
    material = nullptr;
    bones.setSize(0);
    polygons.clear();
    triangleStrips.clear();
    texturedPolygons.clear();
    texturedTriangleStrips.clear();
    lines.clear();
    lineWidth = 1;
}

int ZaMDMaterialGroup::elementCount() const {
    return bones.count + polygons.primitiveCount() + triangleStrips.primitiveCount() +
           texturedPolygons.primitiveCount() + texturedTriangleStrips.primitiveCount() +
           lines.primitiveCount();
}

bool ZaMDMaterialGroup::hasPrimitives() const { return elementCount() > bones.count; }

bool ZaMDMaterialGroup::readIndexLists(const ZtStr& text, ZaMDIndexLists& lists, bool closed,
                                       bool isLine, const char* kind) {
    return readListsText(std::string_view(text.chars(), text.length()), lists, closed, isLine,
                         kind);
}

bool ZaMDMaterialGroup::readTIndexLists(const ZtStr& text, ZaMDTIndexLists& lists, bool closed,
                                        bool isLine, const char* kind) {
    return readListsText(std::string_view(text.chars(), text.length()), lists, closed, isLine,
                         kind);
}

bool ZaMDMaterialGroup::read(const ZtStr& text, const ZtDArray<ZaMDMaterial*>* materials) {
    if (!materials)
        return readText(ZaMDTextOf(text), nullptr);
    const ZtNameSet names = materialNames(*materials);
    return readText(ZaMDTextOf(text), &names);
}

bool ZaMDMaterialGroup::readText(std::string_view text, const ZtNameSet* materials) {
    ZtErrorMark mark;
    // The lists stay open for appending until the block is read (their
    // counts are meaningless until then).
    ZaMDArrayFiller<ZaMDBone> boneFiller(bones, ZaMDArrayFiller<ZaMDBone>::Append());
    ListFiller<int> polygonFiller(polygons), stripFiller(triangleStrips), lineFiller(lines);
    ListFiller<ZaMDTVertexIndex> texturedPolygonFiller(texturedPolygons),
        texturedStripFiller(texturedTriangleStrips);
    ZaMDEntries entries(text, [](const ZtStr& key) {
        for (const char* k : {"BONES", "POLYGONS", "TRIANGLE_STRIPS", "TEXTURED_POLYGONS",
                              "TEXTURED_TRIANGLE_STRIPS", "LINES"})
            if (ZaMDIsKey(key, k))
                return true;
        return false;
    });
    while (entries.next()) {
        const ZtStr& key = entries.key;
        ZtStr& value = entries.value;
        const ListKind* list = nullptr;
        for (const ListKind& k : kListKinds)
            if (ZaMDIsKey(key, k.key))
                list = &k;
        if (ZaMDIsKey(key, "MATERIAL")) {
            if (!ZaMDReadName(entries, material, "Material names cannot contain spaces.",
                              "Invalid value for MATERIAL in MATERIAL_GROUP section."))
                return false;
            if (materials) {
                if (!materials->contains(material)) {
                    ZtAddError(ZtStr("Non-existant material '") + material +
                               "' specified in MATERIAL_GROUP section.");
                    return false;
                }
            }
        } else if (ZaMDIsKey(key, "BONES")) {
            ZtTextScanner in = scannerOf(entries);
            ZaMDArrayFiller<ZaMDBone>& filler = boneFiller;
            for (;;) {
                ZaMDBone bone;
                ZtErrorMark pointMark;
                // A bone cut short by the end of the text: a line before
                // may have lost a number.
                const auto cutShort = [&] {
                    if (in.hitEnd())
                        ZaMDNoteDamage(ZaMDShortEntryLine(entries.text(), 6));
                };
                if (!ZaMDReadPoint(in, bone.first)) {
                    if (!pointMark.errorAdded())
                        break;
                    cutShort();
                    ZtError("Unable to read BONE coordinates.");
                    return false;
                }
                if (!ZaMDReadPoint(in, bone.second)) {
                    if (!pointMark.errorAdded())
                        ZaMDNoteDamage(in.position());
                    cutShort();
                    ZtError("Unable to read BONE coordinates.");
                    return false;
                }
                if (!filler.append(bone)) {
                    ZtError(kTooManyIndices, ZaMDMaxListLength);
                    ZaMDNoteDamage(in.position());
                    return false;
                }
            }
        } else if (list) {
            std::string_view t = entries.text();
            const auto at = list - kListKinds;
            bool ok =
                at == kTexturedPolygons ? readListsText(t, texturedPolygonFiller, list->closed,
                                                        list->isLine, list->kind)
                : at == kTexturedStrips
                    ? readListsText(t, texturedStripFiller, list->closed, list->isLine, list->kind)
                    : readListsText(t,
                                    at == kPolygons ? polygonFiller
                                    : at == kStrips ? stripFiller
                                                    : lineFiller,
                                    list->closed, list->isLine, list->kind);
            if (!ok) {
                ZtError("%s", list->message);
                return false;
            }
        } else if (key == "LINE_WIDTH") {
            int width = 0;
            if (!value.parseInt(&width)) {
                ZtError("Unable to read LINE_WIDTH.");
                return false;
            }
            lineWidth = width < 1 ? 1 : width;
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    if (entries.failed())
        return false;
    return !mark.errorAdded();
}

bool ZaMDMaterialGroup::write(std::ostream& os, bool writeBones) const {
    os << "  MATERIAL_GROUP {\n";
    if (!material.isNull())
        os << "    MATERIAL: " << material << '\n';
    if (!testStream(os))
        return false;
    if (writeBones && bones.count > 0) {
        os << "    BONES {\n";
        ZaMDLines points(os, "      ");
        for (int i = 0; i < bones.count; ++i) {
            const ZaMDBone& b = bones.items[i];
            const float xyz[6] = {b.first.x, b.first.y, b.first.z, b.second.x, b.second.y, b.second.z};
            points.floats(xyz, 6);
            points.end();
        }
        points.flush();
        os << "    }\n";
        if (!testStream(os))
            return false;
    }
    if (!writeLists(os, "POLYGONS", polygons) ||
        !writeLists(os, "TEXTURED_POLYGONS", texturedPolygons) ||
        !writeLists(os, "TRIANGLE_STRIPS", triangleStrips) ||
        !writeLists(os, "TEXTURED_TRIANGLE_STRIPS", texturedTriangleStrips) ||
        !writeLists(os, "LINES", lines))
        return false;
    os << "  }\n";
    return testStream(os);
}

bool ZaMDMaterialGroup::checkVertexIndices(int vertexCount, ZtErrorState& state) const {
    const ListKind* list = nullptr;
    if (const int beyond = firstBeyondIn(*this, vertexCount, &list)) {
        state.error("A %s references a vertex (%d) that does not exist.", list->what, beyond);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Geometry records

ZaMDGeometry& ZaMDGeometry::operator=(const ZaMDGeometry& other) {
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

void ZaMDGeometry::copyFrom(const ZaMDGeometry& other) {
    body = other.body;
    vertices = other.vertices;
    textureCoords = other.textureCoords;
    for (int i = 0; i < other.materialGroups.count; ++i)
        addMaterialGroup(*other.materialGroups.items[i]);
}

void ZaMDGeometry::clear() {
    materialGroups.deleteAll();
    body = nullptr;
    vertices = nullptr;
    textureCoords.setSize(0);
}

bool ZaMDGeometry::hasPrimitives() const {
    for (int i = 0; i < materialGroups.count; ++i)
        if (materialGroups.items[i]->hasPrimitives())
            return true;
    return false;
}

ZaMDMaterialGroup* ZaMDGeometry::findMaterialGroup(const ZtStr& material) const {
    for (int i = 0; i < materialGroups.count; ++i)
        if (materialGroups.items[i]->material == material)
            return materialGroups.items[i];
    return nullptr;
}

void ZaMDGeometry::renameMaterial(const char* oldName, const char* newName) {
    for (int i = 0; i < materialGroups.count; ++i)
        if (materialGroups.items[i]->material == oldName)
            materialGroups.items[i]->material = newName;
}

ZaMDMaterialGroup* ZaMDGeometry::addMaterialGroup(const ZaMDMaterialGroup& group) {
    materialGroups.append(new ZaMDMaterialGroup(group));
    return materialGroups.items[materialGroups.count - 1];
}

bool ZaMDGeometry::read(std::istream& is, const ZtDArray<ZaMDMaterial*>* materials) {
    return read(ZaMDReadAll(is), materials);
}

bool ZaMDGeometry::read(const ZtStr& text, const ZtDArray<ZaMDMaterial*>* materials) {
    if (!materials)
        return readText(ZaMDTextOf(text), nullptr);
    const ZtNameSet names = materialNames(*materials);
    return readText(ZaMDTextOf(text), &names);
}

bool ZaMDGeometry::readText(std::string_view text, const ZtNameSet* materials) {
    ZtErrorMark mark;
    const int firstGroup = materialGroups.count;
    ZaMDArrayFiller<ZaMDMaterialGroup*> groups(materialGroups,
                                               ZaMDArrayFiller<ZaMDMaterialGroup*>::Append());
    ZaMDEntries entries(text, [](const ZtStr& key) {
        return ZaMDIsKey(key, "TEXTURE_COORDINATES") || ZaMDIsKey(key, "MATERIAL_GROUP");
    });
    while (entries.next()) {
        const ZtStr& key = entries.key;
        if (ZaMDIsKey(key, "BODY") || ZaMDIsKey(key, "VERTICES")) {
            bool isBody = ZaMDIsKey(key, "BODY");
            if (!ZaMDReadName(entries, isBody ? body : vertices,
                              isBody ? "Body names cannot contain spaces."
                                     : "Vertex group names cannot contain spaces.",
                              isBody ? "Invalid value for BODY." : "Invalid value for VERTICES."))
                return false;
        } else if (ZaMDIsKey(key, "TEXTURE_COORDINATES")) {
            ZtTextScanner in = scannerOf(entries);
            ZaMDArrayFiller<ZaTextureCoords> filler(textureCoords);
            filler.reserveFor(entries.text().size(), 4);  // "s t" and a separator
            for (;;) {
                float s = 0, t = 0;
                if (in.readFloat(&s) != ZtTextScanner::Ok) {
                    if (in.hitEnd())
                        break;
                    ZtError("Error reading texture coordinate.");
                    ZaMDNoteDamage(in.position());
                    return false;
                }
                if (in.readFloat(&t) != ZtTextScanner::Ok) {
                    ZtError("Error reading texture coordinate.");
                    // Cut short by the end: a line before may have lost a number.
                    ZaMDNoteDamage(in.hitEnd() ? ZaMDShortEntryLine(entries.text(), 2)
                                               : in.position());
                    return false;
                }
                if (!filler.append(ZaTextureCoords(s, t))) {
                    ZtError(kTooManyIndices, ZaMDMaxListLength);
                    ZaMDNoteDamage(in.position());
                    return false;
                }
            }
        } else if (ZaMDIsKey(key, "MATERIAL_GROUP")) {
            // Memory refused while the group is read takes it with it.
            std::unique_ptr<ZaMDMaterialGroup> group(new ZaMDMaterialGroup);
            if (!group->readText(entries.text(), materials)) {
                if (group->material.isNull())
                    ZtError("Unable to read MATERIAL_GROUP section.");
                else
                    ZtAddError(ZtStr("Unable to read MATERIAL_GROUP section \"") + group->material +
                               "\".");
                return false;
            }
            groups.append(group.get());
            group.release();
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    if (entries.failed())
        return false;
    groups.finish();
    const int count = textureCoords.count;
    for (int i = 0; i < materialGroups.count; ++i) {
        const ZaMDMaterialGroup& g = *materialGroups.items[i];
        const ListKind* outside =
            !texCoordsInRange(g.texturedPolygons, count)         ? &kListKinds[kTexturedPolygons]
            : !texCoordsInRange(g.texturedTriangleStrips, count) ? &kListKinds[kTexturedStrips]
                                                                 : nullptr;
        if (outside) {
            ZtError("Invalid texture coordinate index.");
            // The line of the index, in the group read from this text.
            if (i >= firstGroup)
                ZaMDNoteDamage(ZaMDPlaceOfEntry(
                    text, "MATERIAL_GROUP", i - firstGroup, [&](const ZaMDEntries& group) {
                        return firstLineRefused<ZaMDTVertexIndex>(
                            group.text(), *outside, [count](const ZaMDTVertexIndex& entry) {
                                return texCoordOutside(entry, count);
                            });
                    }));
            return false;
        }
    }
    // The checks at the end of the file, the writer and the builders all
    // look the body up by name.
    if (body.isNull())
        ZtError("No BODY specified in GEOMETRY section.");
    return !mark.errorAdded();
}

bool ZaMDGeometry::write(std::ostream& os, bool writeBones) const {
    os << "GEOMETRY {\n  BODY: " << body << '\n';
    if (!vertices.isNull())
        os << "  VERTICES: " << vertices << '\n';
    if (!testStream(os))
        return false;
    if (textureCoords.count > 0) {
        os << "  TEXTURE_COORDINATES {\n";
        ZaMDLines lines(os, "    ");
        for (int i = 0; i < textureCoords.count; ++i) {
            const float st[2] = {textureCoords.items[i].s, textureCoords.items[i].t};
            lines.floats(st, 2);
            if (!lines.end())
                break;
        }
        if (!lines.flush())
            return testStream(os);
        os << "  }\n";
    }
    for (int i = 0; i < materialGroups.count; ++i) {
        const ZaMDMaterialGroup& g = *materialGroups.items[i];
        if (!writeBones && !g.hasPrimitives())
            continue;
        if (!g.write(os, writeBones)) {
            ZtError("Unable to write MATERIAL_GROUP section.");
            return false;
        }
    }
    os << "}\n";
    return testStream(os);
}

const char* ZaMDGeometry::placeOfIndexBeyond(std::string_view text, int vertexCount) const {
    for (int i = 0; i < materialGroups.count; ++i) {
        const ListKind* list = nullptr;
        if (!firstBeyondIn(*materialGroups.items[i], vertexCount, &list))
            continue;
        return ZaMDPlaceOfEntry(text, "MATERIAL_GROUP", i, [&](const ZaMDEntries& group) {
            const auto beyond = [vertexCount](const auto& entry) {
                return vertexOf(entry) > vertexCount;
            };
            return list->textured ? firstLineRefused<ZaMDTVertexIndex>(group.text(), *list, beyond)
                                  : firstLineRefused<int>(group.text(), *list, beyond);
        });
    }
    return nullptr;
}

bool ZaMDGeometry::checkVertices(const ZaMDVertices* set, ZtErrorState& state) const {
    if (materialGroups.count == 0)
        return true;
    if (!set) {
        if (!vertices.isNull()) {
            state.addError(ZtStr("GEOMETRY for body \"") + body + "\" specifies a VERTICES set (" +
                           vertices + ") that does not exist.");
            return false;
        }
        if (hasPrimitives()) {
            // Its primitives could never be built: no set to take points from.
            state.addError(ZtStr("GEOMETRY for body \"") + body +
                           "\" names no VERTICES set, and there is no unnamed one.");
            return false;
        }
        return true;
    }
    for (int i = 0; i < materialGroups.count; ++i)
        if (!materialGroups.items[i]->checkVertexIndices(set->coordinates.count, state)) {
            state.addError(ZtStr("Invlalid vertex in GEOMETRY for body ") + body + ".");
            return false;
        }
    return true;
}
