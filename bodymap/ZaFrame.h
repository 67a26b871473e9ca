// One frame of a motion: the values of the system variables at one moment
// (the value of sysvar id n at index n-1), a frame id, optional tags and
// timecodes, and the text frame record of the sysvar files:
//      Results for frame    7 01:00:00:12        <- id in 4 columns, timecode optional
//     :note "text"                               <- the tags, or the column caption
//            0.5   1                             <- one value line per sysvar
// The timecode named "master" is the frame's own; any other named
// timecode N is kept in the tag "$$tc_N".
#pragma once

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtOptional.h"
#include "base/ZtStr.h"
#include "bodymap/ZaTagValueList.h"

#include <iosfwd>
#include <set>

class ZaMapping;
// One sysvar value.
class ZaVar {
public:
    float value = 0.0f;

    ZaVar() = default;
    ZaVar(float v) : value(v) {}  // NOLINT: a value is a float
    operator float() const { return value; }
};
ZT_BITWISE_MOVABLE(ZaVar);

// The frame ids the file readers accept.
const int ZaMaxFrameId = 10000000;

// The fixed parts of the text frame record, shared by the frame and by the
// sysvar-file scans that skip records without reading them.
inline constexpr char ZaFrameRecordHead[] = " Results for frame ";  // then the id
inline constexpr int ZaFrameRecordHeadLength = sizeof ZaFrameRecordHead - 1;
inline constexpr char ZaFrameRecordCaption[] = "    Value      #   Description";
// The most of a line that a reader of these files throws away.
inline constexpr int ZaRecordDiscardLimit = 80;

class ZaFrame {
public:
    ZtDArray<ZaVar> values;             // sysvar id n at index n-1
    int frameId = 0;                    // 0 in a new frame, -1 once destroyed
    ZaTagValueList* tags = nullptr;     // owned; null when the frame has no tags
    ZtOptional<int> masterTimecode;     // packed timecode, absent when empty
    float masterFraction = 0.0f;        // fraction of a frame past masterTimecode

    // --- Construction and values
    ZaFrame() = default;
    ZaFrame(int frameId, int numValues);
    ZaFrame(int frameId, const ZtArray<ZaVar>& values);
    ZaFrame(int frameId, const ZtArray<float>& values);
    ZaFrame(const ZaFrame& other);
    ZaFrame& operator=(const ZaFrame& other);
    ~ZaFrame();

    int numValues() const { return values.count; }
    // Whether the frame holds a value for the sysvar id (1 to numValues).
    bool hasSysVar(int id) const { return id >= 1 && id <= values.count; }
    // The value of a sysvar id; the caller keeps the id within the frame.
    float value(int id) const { return values.items[id - 1].value; }
    void setValue(int id, float v) { values.items[id - 1].value = v; }

    // Values added at the end are 0; the others stay.
    void setNumValues(int n);
    void copyValues(const ZaFrame& other);
    void setAllValues(float x);
    // New values: element i = the old value of ids[i]; an id outside the
    // frame gives 0.
    void selectValues(const ZtArray<int>& ids);
    // Values emptied and the master timecode removed; id and tags stay.
    void clearValues();
    bool isValid() const { return true; }
    // No master timecode and no values (tags are not looked at).
    bool isBlank() const;
    // Id, tags, master timecode and values; the fraction is not compared.
    bool operator==(const ZaFrame& other) const;
    bool operator!=(const ZaFrame& other) const { return !(*this == other); }

    // --- Named timecodes and tags
    bool hasNamedTimecode(const ZtStr& name) const;
    // False (outputs untouched) when the frame lacks it; a tag without a
    // fraction gives the fraction -1.
    bool getNamedTimecode(const ZtStr& name, int* packed, float* fraction) const;
    // The caller makes sure the frame has it.
    int namedTimecode(const ZtStr& name) const;
    // 0 when the frame does not have it.
    float namedTimecodeFraction(const ZtStr& name) const;
    void setNamedTimecode(const ZtStr& name, const int* packed, float fraction);
    void removeNamedTimecode(const ZtStr& name);
    // "master" and the name of each timecode tag.
    void timecodeNames(std::set<ZtStr>& names) const;
    // The master timecode a fraction t of the way from a to the next frame b.
    static void interpolateMasterTimecode(int* packed, float* fraction, const ZaFrame& a,
                                          const ZaFrame& b, float t);
    // Copies the other frame's tags (but the excluded ones) into this frame;
    // a tag this frame already has is stored as tag2, tag3, ...
    void mergeTags(const ZaFrame& other, const std::set<ZtStr>* excluded);

    // --- In-between frames (with the motion editing, ZaMotionEdit.cpp)
    // This frame becomes the blend a fraction t (0 to 1) of the way from a to
    // b: every value linearly (as far as a and b hold values), then each of
    // the mapping's body maps blended with its rotations as rotations. The
    // nearer key gives the master timecode and the tags, or with mergeTags
    // the tags of a and then b are merged into this frame's own (leaving out
    // the body maps' attribute tags); keys that both have a master timecode
    // give its interpolation.
    void interpolate(const ZaFrame& a, const ZaFrame& b, const ZaMapping& mapping,
                     bool mergeTags, float t);

    // --- Text frame record
    // Writes the record with the given tags in the header line (the column
    // caption when tags is null). Tags that would not read back from one line
    // are refused before anything is written. Failures go to errors.
    bool writeText(std::ostream& os, const ZaTagValueList* tags, ZtErrorState& errors) const;
    bool writeText(std::ostream& os, ZtErrorState& errors) const {
        return writeText(os, tags, errors);
    }
    // Reads a record of numValues value lines. The global error state must
    // hold no error on entry; failures go there and leave the frame without
    // values and master timecode.
    bool readText(std::istream& is, int numValues);
    // Reads a record of any number of value lines, up to the next record or
    // the end of the input; its timecode and tags are not read. Clears the
    // global error state at the normal end.
    bool readTextAnyLength(std::istream& is);

private:
    // Clears the frame, skips the record's leading text and reads the
    // frame id; false after a message.
    bool readRecordHead(std::istream& is);
};

// Its fields hold no pointer into the frame itself.
ZT_BITWISE_MOVABLE(ZaFrame);

// One value line: four blanks, the value (8 significant digits in 9
// columns), a blank and the id in 3 columns.
bool ZaWriteValueLine(const ZaVar& value, std::ostream& os, int id, ZtErrorState& errors);
// Reads a value line whose id should be expectedId; failures and a wrong id
// go to the global error state (the value of a wrong-id line is still
// stored). True when the value was read with the expected id.
bool ZaReadValueLine(ZaVar* out, std::istream& is, int expectedId);
