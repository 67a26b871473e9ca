// The VERTICES section of a version-2 model file as model data: a named
// set of points that GEOMETRY sections use by 1-based index, with the
// vertex effects of those points (FLEX: how strongly a named body moves a
// vertex; BLEND: a displacement driven by one slider of a slider group).
// The section's syntax and defaults are described in ZaMDVertices.cpp.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"

#include <iosfwd>
#include <map>
#include <string_view>

class ZtTextScanner;

// One FLEX block: the weights with which a body's motion moves vertices.
struct ZaMDFlexVEffects {
    struct Weight {
        float weight = 0;
        int vertexIndex = 0;   // 1-based into the set's coordinates, at least 1
    };
    ZtStr body;                // BODY; no blank or tab
    ZtDArray<Weight> weights;  // WEIGHTS in file order

    bool read(const ZtStr& text);
    bool read(std::istream& is);
    // The block's text where it stands (see ZaMDEntries).
    bool readText(std::string_view text);
    bool write(std::ostream& os) const;
    // No two weights name the same vertex.
    bool hasUniqueIndices() const;
    // The body name is mapped when it is a key of names.
    void renameBody(const std::map<ZtStr, ZtStr>& names);
};

// One BLEND block: displacements of vertices driven by one slider.
struct ZaMDBlendVEffects {
    struct Vector {
        float x = 0, y = 0, z = 0;   // displacement of the vertex
        int vertexIndex = 0;         // 1-based, at least 1
    };
    ZtStr sliderGroup;               // SLIDER_GROUP; required
    ZtStr sliderName;                // SLIDER_NAME; required
    ZtDArray<Vector> vectors;        // VECTORS in file order

    bool read(const ZtStr& text);
    bool read(std::istream& is);
    // The block's text where it stands (see ZaMDEntries).
    bool readText(std::string_view text);
    bool write(std::ostream& os) const;
};

// The EFFECTS of one vertex set. Owns its FLEX and BLEND records.
class ZaMDVEffects {
public:
    ZtDArray<ZaMDFlexVEffects*> flexEffects;     // file order
    ZtDArray<ZaMDBlendVEffects*> blendEffects;   // file order

    ZaMDVEffects() = default;
    ZaMDVEffects(const ZaMDVEffects& other) { append(other); }
    ZaMDVEffects& operator=(const ZaMDVEffects& other);
    ~ZaMDVEffects() { clear(); }

    bool isEmpty() const { return flexEffects.count == 0 && blendEffects.count == 0; }
    void addFlex(const ZaMDFlexVEffects& flex);
    void addBlend(const ZaMDBlendVEffects& blend);
    // Appends copies of the other's BLEND records, then of its FLEX records.
    void append(const ZaMDVEffects& other);
    void clear();
    // Adds delta to every vertex index (when vertex sets are joined).
    void offsetIndices(int delta);
    void renameBodies(const std::map<ZtStr, ZtStr>& names);

    bool read(const ZtStr& text);
    bool read(std::istream& is);
    // The block's text where it stands (see ZaMDEntries).
    bool readText(std::string_view text);
    // The BLEND records, then the FLEX records.
    bool write(std::ostream& os) const;
};

// One VERTICES section.
class ZaMDVertices {
public:
    ZtStr name;                        // NAME; null for the unnamed set
    ZtDArray<ZtPoint> coordinates;     // point i (from 0) is vertex i + 1
    ZaMDVEffects effects;

    // Reads the entries of a VERTICES block. False after a message on the
    // global error state.
    bool read(const ZtStr& text);
    bool read(std::istream& is);
    // The block's text where it stands (see ZaMDEntries).
    bool readText(std::string_view text);
    // Points, three numbers each, up to the end of the text; they replace
    // the coordinates held (also when the read fails part way).
    bool readCoordinates(const ZtStr& text);
    bool readCoordinates(std::istream& is);
    bool write(std::ostream& os) const;

    // The first WEIGHTS index (of the FLEX records in order), else VECTORS
    // index (BLEND records), above the number of points: the index, with
    // the list's key in *list and the record's place among its kind in
    // *effect; 0 when none lies above.
    int indexBeyond(const char** list, int* effect) const;
    // Where, in the text the set was read from, stands the index
    // indexBeyond names; null when none lies above.
    const char* placeOfIndexBeyond(std::string_view text) const;
    // Where, in a VERTICES text, stands the entry with the key of its
    // blend-th BLEND record (of the EFFECTS that count: the last).
    static const char* placeOfBlendEntry(std::string_view text, int blend, const char* key);
    // The same for its flex-th FLEX record.
    static const char* placeOfFlexEntry(std::string_view text, int flex, const char* key);

    void addEffects(const ZaMDVEffects& more) { effects.append(more); }
    void clearEffects() { effects.clear(); }
    void clear();
    // A name "<body>_vertices" whose body is a key of names takes the new
    // body name (ZaMDRenamedVerticesName); FLEX bodies are mapped too.
    void renameBodies(const std::map<ZtStr, ZtStr>& names);
};

// Reads one point (three numbers) off the scanner. False without a message
// when the list is over (nothing left, or an X that ends the text); false
// with "Error reading X coordinate." (Y, Z) for anything else that is not a
// point. The point is changed only on success.
bool ZaMDReadPoint(ZtTextScanner& in, ZtPoint& point);

// The name of a vertex set after bodies were renamed: "<body>_vertices"
// becomes "<new body>_vertices" when the body is a key of names; any other
// name stays as it is.
ZtStr ZaMDRenamedVerticesName(const std::map<ZtStr, ZtStr>& names, const ZtStr& setName);

// body + "_vertices", the name a body's vertex set usually has.
ZtStr ZaMDVerticesName(const ZtStr& bodyName);
