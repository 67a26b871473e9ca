// VERTICES sections of the version-2 model file:
//
//   VERTICES {
//     NAME: arm_vertices          optional (one unnamed set may exist); no
//                                 blank or tab; colon form only
//     COORDINATES {               x y z per point, free-form: any white space
//       0 0 0                     separates the numbers; point i is vertex i
//       1 0 0.5                   (from 1); a later COORDINATES replaces
//     }
//     EFFECTS {                   optional; FLEX and BLEND blocks, any number,
//       FLEX {                    any order (written BLENDs first)
//         BODY: forearm           required; colon form only; a body of the
//                                 model built from the file (a build refuses
//                                 any other, a read to build too)
//         WEIGHTS {               weight vertex-index pairs, index >= 1
//           0.5 3
//         }
//       }
//       BLEND {
//         SLIDER_GROUP: face      required; colon form only
//         SLIDER_NAME: smile      required; colon form only
//         VECTORS {               x y z vertex-index, index >= 1
//           0 0.1 0 2
//         }
//       }
//     }
//   }
//
// Keys in any letter case. Numbers are read as the stream extraction reads
// them (ZtTextScanner) and stored as floats; written with six significant
// digits. A list ends at the end of its text: a point whose X is the last
// number, or a vector cut short by the end, is dropped without a message.
#include "model/ZaMDVertices.h"

#include "base/ZtErrorState.h"
#include "base/ZtReadTag.h"
#include "base/ZtStream.h"
#include "base/ZtTextScanner.h"
#include "model/ZaMDLimits.h"
#include "model/ZaMDText.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Shared by the point, weight and vector lists; ZaMDMaxListLength fills the %d.
const char kListTooLong[] = "A list holds more than %d entries.";

// A failed stream stays failed, so one test after the last output also catches a failure of any
// output before it.
bool testStream(std::ostream& os) {
    if (os)
        return true;
    ZtError("Unable to write file.");
    return false;
}

// A scanner over an entry's text (its block in place or its value).
ZtTextScanner scannerOf(const ZaMDEntries& entries) {
    // The scanner points into the entry's own characters, so it must not be used after
    // entries.next() has replaced them. Its positions lie in the entry, which lets ZaMDEntries
    // find their line.
    std::string_view text = entries.text();
    return ZtTextScanner(text.data(), text.data() + text.size());
}

// One point as ZaMDReadPoint reads it; inlined into the list reader, which
// then keeps its scanner in registers.
__attribute__((always_inline)) inline bool readPoint(ZtTextScanner& in, ZtPoint& point) {
    // Numbers beyond the float range are refused like any other that is
    // no coordinate.
    float x = 0, y = 0, z = 0;
    in.skipLineEnd();
    // The end is asked about before the result. Otherwise running out of numbers after the last
    // whole point, the normal way for a list to stop, would be reported as a bad X.
    ZtTextScanner::Result r = in.readFloat(&x);
    if (in.hitEnd())
        return false;  // the list is over; an X that ends the text goes with it
    if (r != ZtTextScanner::Ok) {
        ZtError("Error reading X coordinate.");
        ZaMDNoteDamage(in.position());
        return false;
    }
    // Once an X has been taken, the end of the text is no longer a quiet stop: a missing Y or Z is
    // an error like a malformed one.
    if (in.readFloat(&y) != ZtTextScanner::Ok) {
        ZtError("Error reading Y coordinate.");
        ZaMDNoteDamage(in.position());
        return false;
    }
    if (in.readFloat(&z) != ZtTextScanner::Ok) {
        ZtError("Error reading Z coordinate.");
        ZaMDNoteDamage(in.position());
        return false;
    }
    // Set only when all three numbers were read, so a failed read leaves the caller's point as it
    // was.
    point = ZtPoint(x, y, z);
    return true;
}

// The points of a COORDINATES text into coordinates (emptied first).
bool readPoints(std::string_view text, ZtDArray<ZtPoint>& coordinates) {
    // readPoint returns false both at the end of the list and after an error; the mark is what
    // tells the two apart.
    ZtErrorMark mark;
    ZaMDArrayFiller<ZtPoint> filler(coordinates);
    filler.reserveFor(text.size(), 6);  // "0 0 0" and a separator
    // The scanner is this function's own, so that it lives in registers.
    ZtTextScanner in(text.data(), text.data() + text.size());
    ZtPoint p;
    while (readPoint(in, p))
        if (!filler.append(p)) {
            ZtError(kListTooLong, ZaMDMaxListLength);
            ZaMDNoteDamage(in.position());
            break;
        }
    // A point cut short by the end (the damage noted there): a line before
    // may have lost a number. The scanner is not asked, so that the loop
    // keeps it in registers.
    if (mark.errorAdded() && ZaMDDamage() == text.data() + text.size())
        ZaMDNoteDamage(ZaMDShortEntryLine(text, 3));
    return !mark.errorAdded();
}

// Just past the first index above count in a list of entries of `floats`
// numbers and a vertex index each, as the list readers read them; null
// when none lies above.
const char* placeOfIndexAbove(std::string_view list, int floats, int count) {
    // With floats 3 and count 4, the list "0 1 0 4" and "0 1 0 5" passes over the first index and
    // stops just behind the 5. The floats are read merely to reach the index. A number that cannot
    // be read ends the search, which covers the end of the list.
    ZtTextScanner in(list.data(), list.data() + list.size());
    for (;;) {
        float number = 0;
        int index = 0;
        for (int k = 0; k < floats; ++k)
            if (in.readFloat(&number) != ZtTextScanner::Ok)
                return nullptr;
        if (in.readInt(&index) != ZtTextScanner::Ok)
            return nullptr;
        if (index > count)
            return in.position();
    }
}

// The place within gives in the entry with the key (the last one) of the
// effect-th FLEX or BLEND (kind) of the EFFECTS a VERTICES text holds last.
const char* placeInEffect(std::string_view text, const char* kind, int effect, const char* key,
                          const std::function<const char*(const ZaMDEntries&)>& within = {}) {
    // The last EFFECTS is searched because a later one replaces those before it when read, and
    // effect counts the blocks of its kind within that one. When the key is missing from the
    // effect, ZaMDPlaceOfEntry falls back to the tag of the enclosing block, so a FLEX without
    // BODY is reported at the FLEX itself.
    return ZaMDPlaceOfEntry(text, "EFFECTS", -1, [&](const ZaMDEntries& effects) {
        return ZaMDPlaceOfEntry(effects.text(), kind, effect, [&](const ZaMDEntries& e) {
            return ZaMDPlaceOfEntry(e.text(), key, -1, within);
        });
    });
}

// Makes new records, so both arrays can later delete their own. The two must be different arrays:
// setSize() on a shared one would also raise from.count and the loop would read slots not yet
// filled. ZaMDVEffects::append sees to that.
template <class T>
void appendCopies(ZtDArray<T*>& to, const ZtDArray<T*>& from) {
    const int old = to.count;
    to.setSize(old + from.count);
    for (int i = 0; i < from.count; ++i)
        to.items[old + i] = new T(*from.items[i]);
}

}  // namespace

// ZaMDRenamedVerticesName takes this same suffix off again; the two must be changed together.
ZtStr ZaMDVerticesName(const ZtStr& bodyName) { return bodyName + "_vertices"; }

// ---------------------------------------------------------------------------
// Points

bool ZaMDReadPoint(ZtTextScanner& in, ZtPoint& point) { return readPoint(in, point); }

// ---------------------------------------------------------------------------
// FLEX

bool ZaMDFlexVEffects::read(std::istream& is) { return read(ZaMDReadAll(is)); }

bool ZaMDFlexVEffects::read(const ZtStr& text) { return readText(ZaMDTextOf(text)); }

// Fills the fields as the entries come, so after a failure the record may hold part of the text. A
// missing WEIGHTS is accepted, a missing BODY is not.
bool ZaMDFlexVEffects::readText(std::string_view text) {
    ZtErrorMark mark;
    // Only WEIGHTS is taken in place. BODY has to arrive as a value, since ZaMDReadName takes the
    // name from entry.value, which is null for a block left in the text.
    ZaMDEntries entries(text, [](const ZtStr& key) { return ZaMDIsKey(key, "WEIGHTS"); });
    while (entries.next()) {
        const ZtStr& key = entries.key;
        if (ZaMDIsKey(key, "BODY")) {
            if (!ZaMDReadName(entries, body, "Body names cannot contain spaces.",
                              "Invalid value for BODY in FLEX section."))
                return false;
        } else if (ZaMDIsKey(key, "WEIGHTS")) {
            ZtTextScanner in = scannerOf(entries);
            // Filled without the Append tag, so a second WEIGHTS block replaces the first instead
            // of adding to it.
            ZaMDArrayFiller<Weight> filler(weights);
            filler.reserveFor(entries.text().size(), 4);  // "1 1" and a separator
            for (;;) {
                float w = 0;
                int index = 0;
                // The end of the text is a proper stop only here, before a weight. Unlike a lone X
                // in COORDINATES, a last weight without its index is an error.
                if (in.readFloat(&w) != ZtTextScanner::Ok) {
                    if (in.hitEnd())
                        break;
                    ZtError("Unable to read weighting in WEIGHTS section.");
                    ZaMDNoteDamage(in.position());
                    return false;
                }
                // Take the lines "1 3", "1" and "1 4". They are read as the pairs 1 3 and 1 1,
                // then the weight 4 with no index, so the trouble shows up only at the end.
                // ZaMDShortEntryLine counts 2, 3 and 5 numbers at the line ends and points to the
                // second line, where the index is missing.
                if (in.readInt(&index) != ZtTextScanner::Ok) {
                    ZtError("Unable to read vertex index in WEIGHTS section.");
                    // Cut short by the end: a line before may have lost a number.
                    ZaMDNoteDamage(in.hitEnd() ? ZaMDShortEntryLine(entries.text(), 2)
                                               : in.position());
                    return false;
                }
                // Only the lower bound can be tested here, as a FLEX does not know how many points
                // its set has. indexBeyond() tests the upper one.
                if (index < 1) {
                    ZtError("Invalid vertex index (%d) in WEIGHTS section.", index);
                    ZaMDNoteDamage(in.position());
                    return false;
                }
                if (!filler.append(Weight{w, index})) {
                    ZtError(kListTooLong, ZaMDMaxListLength);
                    ZaMDNoteDamage(in.position());
                    return false;
                }
            }
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    // The loop also stops at a syntax error. Leaving here keeps the message about a missing BODY
    // from being added for a text that was not read to its end.
    if (entries.failed())
        return false;
    // Every user of a FLEX record looks its body up by name.
    if (body.isNull())
        ZtError("No BODY specified in FLEX section.");
    return !mark.errorAdded();
}

// The fixed indentation fits the place inside EFFECTS at which ZaMDVertices::write calls this.
bool ZaMDFlexVEffects::write(std::ostream& os) const {
    os << "    FLEX {\n      BODY: " << body << "\n      WEIGHTS {\n";
    ZaMDLines lines(os, "        ");
    for (int i = 0; i < weights.count; ++i) {
        lines.floats(&weights.items[i].weight, 1);
        lines.integer(weights.items[i].vertexIndex);
        if (!lines.end())
            break;
    }
    // The gathered lines must reach the stream before the closing braces are written to it
    // directly, or the braces would come out ahead of the weights. This also picks up the failure
    // that ended the loop early.
    if (!lines.flush())
        return testStream(os);
    os << "      }\n    }\n";
    return testStream(os);
}

// Sorts a copy, so the order of the weights is kept. Indices 3, 1, 3 become 1, 3, 3 and the equal
// neighbours give false; an empty list gives true.
bool ZaMDFlexVEffects::hasUniqueIndices() const {
    std::vector<int> seen;
    for (int i = 0; i < weights.count; ++i)
        seen.push_back(weights.items[i].vertexIndex);
    std::sort(seen.begin(), seen.end());
    return std::adjacent_find(seen.begin(), seen.end()) == seen.end();
}

// The name is looked up once and the result is not looked up again: with a to b and b to c in the
// map, a becomes b. This lets a map swap two names. A name not in the map stays.
void ZaMDFlexVEffects::renameBody(const std::map<ZtStr, ZtStr>& names) {
    if (body.isNull())
        return;
    auto it = names.find(body);
    if (it != names.end())
        body = it->second;
}

// ---------------------------------------------------------------------------
// BLEND

bool ZaMDBlendVEffects::read(std::istream& is) { return read(ZaMDReadAll(is)); }

bool ZaMDBlendVEffects::read(const ZtStr& text) { return readText(ZaMDTextOf(text)); }

// Works like the FLEX reader, with two required names and four numbers an entry. Here too the
// fields are filled directly, so a failure can leave the record partly read.
bool ZaMDBlendVEffects::readText(std::string_view text) {
    ZtErrorMark mark;
    // The slider names stay out of this test because ZaMDReadName needs them as values.
    ZaMDEntries entries(text, [](const ZtStr& key) { return ZaMDIsKey(key, "VECTORS"); });
    while (entries.next()) {
        const ZtStr& key = entries.key;
        if (ZaMDIsKey(key, "SLIDER_GROUP")) {
            if (!ZaMDReadName(entries, sliderGroup, "Slider group names cannot contain spaces.",
                              "Invalid value for SLIDER_GROUP in BLEND section."))
                return false;
        } else if (ZaMDIsKey(key, "SLIDER_NAME")) {
            if (!ZaMDReadName(entries, sliderName, "Slider names cannot contain spaces.",
                              "Invalid value for SLIDER_NAME in BLEND section."))
                return false;
        } else if (ZaMDIsKey(key, "VECTORS")) {
            ZtTextScanner in = scannerOf(entries);
            ZaMDArrayFiller<Vector> filler(vectors);
            filler.reserveFor(entries.text().size(), 8);  // "0 0 0 1" and a separator
            for (;;) {
                float xyz[3];
                // Set when the list is over, not when a vector is whole: the break below leaves
                // only the loop over the three numbers, and this flag then ends the outer one.
                bool complete = false;
                for (int k = 0; k < 3; ++k) {
                    if (in.readFloat(&xyz[k]) != ZtTextScanner::Ok) {
                        // Failing anywhere but at the end is an error. At the end, a rest such as
                        // "0 0.1" is dropped, and so is an empty rest after the last whole entry.
                        if (!in.hitEnd()) {
                            ZtError("Unable to read vector in VECTORS section.");
                            ZaMDNoteDamage(in.position());
                            return false;
                        }
                        complete = true;   // a vector cut short by the end is dropped
                        break;
                    }
                }
                if (complete)
                    break;
                int index = 0;
                // With all three components read, the end is no longer accepted: a last line "0
                // 0.1 0" is an error, although the shorter "0 0.1" would have been dropped.
                if (in.readInt(&index) != ZtTextScanner::Ok) {
                    ZtError("Unable to read vertex index in VECTORS section.");
                    ZaMDNoteDamage(in.position());
                    return false;
                }
                // Vertex indices count from 1, so 0 and negative numbers are refused. Whether the
                // set has that many points is left to indexBeyond().
                if (index < 1) {
                    ZtError("Invalid vertex index (%d) in VECTORS section.", index);
                    ZaMDNoteDamage(in.position());
                    return false;
                }
                Vector v;
                v.x = xyz[0];
                v.y = xyz[1];
                v.z = xyz[2];
                v.vertexIndex = index;
                if (!filler.append(v)) {
                    ZtError(kListTooLong, ZaMDMaxListLength);
                    ZaMDNoteDamage(in.position());
                    return false;
                }
            }
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    if (entries.failed())
        return false;
    // At most one of the two messages is added: with both names missing, only the group is
    // reported.
    if (sliderGroup.isNull())
        ZtError("No SLIDER_GROUP specified in BLEND section.");
    else if (sliderName.isNull())
        ZtError("No SLIDER_NAME specified in BLEND section.");
    return !mark.errorAdded();
}

bool ZaMDBlendVEffects::write(std::ostream& os) const {
    os << "    BLEND {\n      SLIDER_GROUP: " << sliderGroup << "\n      SLIDER_NAME: "
       << sliderName << "\n      VECTORS {\n";
    ZaMDLines lines(os, "        ");
    for (int i = 0; i < vectors.count; ++i) {
        const Vector& v = vectors.items[i];
        // floats() takes adjacent values, so the components are put into an array first.
        const float xyz[3] = {v.x, v.y, v.z};
        lines.floats(xyz, 3);
        lines.integer(v.vertexIndex);
        if (!lines.end())
            break;
    }
    // As in the FLEX writer, the vectors must leave the buffer before the closing braces go to the
    // stream.
    if (!lines.flush())
        return testStream(os);
    os << "      }\n    }\n";
    return testStream(os);
}

// ---------------------------------------------------------------------------
// EFFECTS

ZaMDVEffects& ZaMDVEffects::operator=(const ZaMDVEffects& other) {
    if (this != &other) {
        // The copy is finished before clear() deletes the old records, so a failure while making
        // it leaves this object unchanged. append() then duplicates the records once more, and the
        // copy keeps its own.
        ZaMDVEffects copy(other);
        clear();
        append(copy);
    }
    return *this;
}

// Stores a new record, so the caller keeps its own and later changes to that one do not show here.
void ZaMDVEffects::addFlex(const ZaMDFlexVEffects& flex) {
    flexEffects.append(new ZaMDFlexVEffects(flex));
}

void ZaMDVEffects::addBlend(const ZaMDBlendVEffects& blend) {
    blendEffects.append(new ZaMDBlendVEffects(blend));
}

void ZaMDVEffects::append(const ZaMDVEffects& other) {
    // Appending an object to itself goes through a copy, because appendCopies must not read from
    // the array it is enlarging. The effects are then held twice.
    if (this == &other) {
        ZaMDVEffects copy(other);
        append(copy);
        return;
    }
    appendCopies(blendEffects, other.blendEffects);
    appendCopies(flexEffects, other.flexEffects);
}

void ZaMDVEffects::clear() {
    // The arrays hold plain pointers to records made with new, so emptying them has to delete the
    // records too.
    flexEffects.deleteAll();
    blendEffects.deleteAll();
}

// Fits the effects to points that move behind others: with 8 points put before them, delta 8 turns
// index 3 into 11. Both sides count from 1, so no further step is needed. The results are not
// checked against a range.
void ZaMDVEffects::offsetIndices(int delta) {
    for (int i = 0; i < flexEffects.count; ++i) {
        ZtDArray<ZaMDFlexVEffects::Weight>& w = flexEffects.items[i]->weights;
        for (int k = 0; k < w.count; ++k)
            w.items[k].vertexIndex += delta;
    }
    for (int i = 0; i < blendEffects.count; ++i) {
        ZtDArray<ZaMDBlendVEffects::Vector>& v = blendEffects.items[i]->vectors;
        for (int k = 0; k < v.count; ++k)
            v.items[k].vertexIndex += delta;
    }
}

// Only FLEX effects name a body; a BLEND is tied to a slider and needs no change.
void ZaMDVEffects::renameBodies(const std::map<ZtStr, ZtStr>& names) {
    for (int i = 0; i < flexEffects.count; ++i)
        flexEffects.items[i]->renameBody(names);
}

bool ZaMDVEffects::read(std::istream& is) { return read(ZaMDReadAll(is)); }

bool ZaMDVEffects::read(const ZtStr& text) { return readText(ZaMDTextOf(text)); }

// Adds to the effects already held, as the Append tags say, where the list readers start anew. A
// caller that wants only what the text holds must pass an empty object, as ZaMDVertices::readText
// does.
bool ZaMDVEffects::readText(std::string_view text) {
    ZtErrorMark mark;
    ZaMDArrayFiller<ZaMDFlexVEffects*> flexFiller(flexEffects,
                                                  ZaMDArrayFiller<ZaMDFlexVEffects*>::Append());
    ZaMDArrayFiller<ZaMDBlendVEffects*> blendFiller(blendEffects,
                                                    ZaMDArrayFiller<ZaMDBlendVEffects*>::Append());
    ZaMDEntries entries(
        text, [](const ZtStr& key) { return ZaMDIsKey(key, "FLEX") || ZaMDIsKey(key, "BLEND"); });
    while (entries.next()) {
        const ZtStr& key = entries.key;
        if (ZaMDIsKey(key, "FLEX")) {
            // Held by the smart pointer while it is read, so a record that fails is freed on the
            // way out and does not enter the array.
            std::unique_ptr<ZaMDFlexVEffects> flex(new ZaMDFlexVEffects);
            if (!flex->readText(entries.text())) {
                // Added after the inner reader's own message, so the messages run from the exact
                // cause outward to the enclosing sections.
                ZtError("Unable to read FLEX effect.");
                return false;
            }
            flexFiller.append(flex.get());
            flex.release();
        } else if (ZaMDIsKey(key, "BLEND")) {
            std::unique_ptr<ZaMDBlendVEffects> blend(new ZaMDBlendVEffects);
            if (!blend->readText(entries.text())) {
                ZtError("Unable to read BLEND effect.");
                return false;
            }
            blendFiller.append(blend.get());
            blend.release();
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    if (entries.failed())
        return false;
    return !mark.errorAdded();
}

// Order is kept within each kind but not between them: a text with FLEX, BLEND, FLEX comes out as
// the BLEND followed by the two FLEX blocks.
bool ZaMDVEffects::write(std::ostream& os) const {
    for (int i = 0; i < blendEffects.count; ++i)
        if (!blendEffects.items[i]->write(os)) {
            ZtError("Unable to write BLEND effect.");
            return false;
        }
    for (int i = 0; i < flexEffects.count; ++i)
        if (!flexEffects.items[i]->write(os)) {
            ZtError("Unable to write FLEX effect.");
            return false;
        }
    return true;
}

// ---------------------------------------------------------------------------
// VERTICES

bool ZaMDVertices::readCoordinates(std::istream& is) {
    return readCoordinates(ZaMDReadAll(is));
}

// Takes the bare numbers, without the COORDINATES tag and braces. The points read replace those
// held before; name and effects stay.
bool ZaMDVertices::readCoordinates(const ZtStr& text) {
    return readPoints(std::string_view(text.chars(), static_cast<size_t>(text.length())),
                      coordinates);
}

bool ZaMDVertices::read(std::istream& is) { return read(ZaMDReadAll(is)); }

bool ZaMDVertices::read(const ZtStr& text) { return readText(ZaMDTextOf(text)); }

// Replaces just the parts whose keys occur in the text; a key that is absent leaves the old value
// in place, so an object used again needs clear() first. Indices are not compared with the number
// of points here, since COORDINATES may come after EFFECTS.
bool ZaMDVertices::readText(std::string_view text) {
    ZtErrorMark mark;
    ZaMDEntries entries(text, [](const ZtStr& key) {
        return ZaMDIsKey(key, "COORDINATES") || ZaMDIsKey(key, "EFFECTS");
    });
    while (entries.next()) {
        const ZtStr& key = entries.key;
        if (ZaMDIsKey(key, "NAME")) {
            if (!ZaMDReadName(entries, name, "Vertex group names cannot contain spaces.",
                              "Invalid value for NAME in VERTICES section."))
                return false;
        } else if (ZaMDIsKey(key, "COORDINATES")) {
            if (!readPoints(entries.text(), coordinates)) {
                ZtError("Unable to read values for COORDINATES.");
                return false;
            }
        } else if (ZaMDIsKey(key, "EFFECTS")) {
            // Read into an empty object because the EFFECTS reader appends: a second EFFECTS thus
            // replaces the first, and one that fails leaves the old effects untouched.
            ZaMDVEffects fresh;
            if (!fresh.readText(entries.text())) {
                ZtError("Unable to read EFFECTS section.");
                return false;
            }
            effects = fresh;
        } else {
            ZaMDUnrecognizedKey(key, ".");
            return false;
        }
    }
    if (entries.failed())
        return false;
    return !mark.errorAdded();
}

bool ZaMDVertices::write(std::ostream& os) const {
    os << "VERTICES {\n";
    // A null name is left out, which reads back as the unnamed set.
    if (!name.isNull())
        os << "  NAME: " << name << '\n';
    // Without points the whole COORDINATES block is left out; reading such a text into a new
    // object gives an empty list again.
    if (coordinates.count > 0) {
        os << "  COORDINATES {\n";
        ZaMDLines lines(os, "    ");
        for (int i = 0; i < coordinates.count; ++i) {
            const ZtPoint& p = coordinates.items[i];
            const float xyz[3] = {p.x, p.y, p.z};
            lines.floats(xyz, 3);
            if (!lines.end())
                break;
        }
        // Flushed before the brace is written directly, and tested here because end() cannot see a
        // failure of lines still in the buffer.
        if (!lines.flush())
            return testStream(os);
        os << "  }\n";
    }
    if (!effects.isEmpty()) {
        os << "  EFFECTS {\n";
        // Lets the section also fail when an error was added although the effects writer returned
        // true.
        ZtErrorMark mark;
        if (!effects.write(os) || mark.errorAdded()) {
            ZtError("Unable to write EFFECTS section.");
            return false;
        }
        os << "  }\n";
    }
    os << "}\n";
    return testStream(os);
}

// Returns the first index above the number of points, looking through the FLEX effects before the
// BLEND ones. With 4 points, index 4 passes and 5 is returned. The result 0 means none was found,
// which cannot be mistaken for a find, as an index above the count is at least 1. In that case
// list and effect are not set.
int ZaMDVertices::indexBeyond(const char** list, int* effect) const {
    const int count = coordinates.count;
    for (int k = 0; k < effects.flexEffects.count; ++k) {
        const ZaMDFlexVEffects& f = *effects.flexEffects.items[k];
        for (int j = 0; j < f.weights.count; ++j)
            if (f.weights.items[j].vertexIndex > count) {
                *list = "WEIGHTS";
                *effect = k;
                return f.weights.items[j].vertexIndex;
            }
    }
    for (int k = 0; k < effects.blendEffects.count; ++k) {
        const ZaMDBlendVEffects& b = *effects.blendEffects.items[k];
        for (int j = 0; j < b.vectors.count; ++j)
            if (b.vectors.items[j].vertexIndex > count) {
                *list = "VECTORS";
                *effect = k;
                return b.vectors.items[j].vertexIndex;
            }
    }
    return 0;
}

// Finds the offending effect in the data first, then searches the text for the same effect. The
// text must therefore be the one this object was read from, with its indices and effects unchanged
// since; otherwise the two would not match.
const char* ZaMDVertices::placeOfIndexBeyond(std::string_view text) const {
    const char* list = nullptr;
    int effect = 0;
    if (!indexBeyond(&list, &effect))
        return nullptr;
    // The list name doubles as the key to look for and decides the layout: one number before the
    // index in WEIGHTS, three in VECTORS.
    const bool weights = std::strcmp(list, "WEIGHTS") == 0;
    return placeInEffect(
        text, weights ? "FLEX" : "BLEND", effect, list, [&](const ZaMDEntries& entries) {
            return placeOfIndexAbove(entries.text(), weights ? 1 : 3, coordinates.count);
        });
}

// blend counts from 0 among the BLEND blocks alone. If the block lacks the key, the place of its
// tag is given; if there is no such block, that of the EFFECTS tag.
const char* ZaMDVertices::placeOfBlendEntry(std::string_view text, int blend, const char* key) {
    return placeInEffect(text, "BLEND", blend, key);
}

const char* ZaMDVertices::placeOfFlexEntry(std::string_view text, int flex, const char* key) {
    return placeInEffect(text, "FLEX", flex, key);
}

void ZaMDVertices::clear() {
    name = nullptr;
    coordinates.setSize(0);
    effects.clear();
}

ZtStr ZaMDRenamedVerticesName(const std::map<ZtStr, ZtStr>& names, const ZtStr& setName) {
    static const char kSuffix[] = "_vertices";
    // Less 1 for the closing zero that sizeof counts, which leaves 9.
    const int suffix = static_cast<int>(sizeof kSuffix) - 1;
    // The length test comes first so that the comparison does not start before the name. It also
    // returns a name that is the suffix alone, which has no body part to look up.
    if (setName.isNull() || setName.length() <= suffix ||
        std::strcmp(setName.chars() + setName.length() - suffix, kSuffix) != 0)
        return setName;
    // With forearm mapped to forearm_2, "forearm_vertices" is looked up as "forearm" and becomes
    // "forearm_2_vertices". A set whose body is not in the map keeps its name.
    auto it = names.find(setName.dropLast(suffix));
    return it == names.end() ? setName : it->second + kSuffix;
}

// The set's name and the bodies its FLEX effects refer to change by the same map, so they stay in
// step. A null name stays null.
void ZaMDVertices::renameBodies(const std::map<ZtStr, ZtStr>& names) {
    name = ZaMDRenamedVerticesName(names, name);
    effects.renameBodies(names);
}
