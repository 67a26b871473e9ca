/*
 * Holds one frame: sysvar values, an optional master timecode and an optional tag list that the
 * frame owns, with copying, comparison, merging and the text record. Sysvar ids start at 1, so id
 * k lives at items[k - 1]. The timecode named master has its own members, while other names are
 * kept as text in the tags. The readers report to the global error state, and a failed read leaves
 * the frame without values or master timecode.
 */
#include "bodymap/ZaFrame.h"

#include "base/ZtNumberReader.h"
#include "base/ZtStream.h"
#include "base/ZtTimecode.h"

#include <iomanip>
#include <istream>
#include <ostream>

namespace {

const char* const kMasterName = "master";

ZtStr timecodeTag(const ZtStr& name) { return ZtStr(ZaTimecodeTagPrefix) + name; }

bool isMaster(const ZtStr& name) { return name == kMasterName; }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and values

ZaFrame::ZaFrame(int id, int numValues) : frameId(id) { setNumValues(numValues); }

ZaFrame::ZaFrame(int id, const ZtArray<ZaVar>& v) : values(v), frameId(id) {}

ZaFrame::ZaFrame(int id, const ZtArray<float>& v) : frameId(id) {
    values.setSize(v.count);
    for (int i = 0; i < v.count; ++i)
        new (static_cast<void*>(values.items + i)) ZaVar(v.items[i]);
}

// The tag list is copied, not shared, because each frame deletes its own list in the destructor.
ZaFrame::ZaFrame(const ZaFrame& other)
    : values(other.values),
      frameId(other.frameId),
      tags(other.tags ? new ZaTagValueList(*other.tags) : nullptr),
      masterTimecode(other.masterTimecode),
      masterFraction(other.masterFraction) {}

ZaFrame& ZaFrame::operator=(const ZaFrame& other) {
    if (this == &other)
        return *this;
    frameId = other.frameId;
    values = other.values;
    masterTimecode = other.masterTimecode;
    masterFraction = other.masterFraction;
    ZaAssignTagList(tags, other.tags, true);
    return *this;
}

ZaFrame::~ZaFrame() {
    values.freeStorage();
    masterTimecode.reset();
    frameId = -1;
    delete tags;
    tags = nullptr;
}

// A negative count is taken as 0.
void ZaFrame::setNumValues(int n) { values.setSizeFill(n < 0 ? 0 : n, ZaVar()); }

void ZaFrame::copyValues(const ZaFrame& other) {
    if (this != &other)
        values = other.values;
}

void ZaFrame::setAllValues(float x) {
    for (int i = 0; i < values.count; ++i)
        values.items[i].value = x;
}

// The frame ends with one value per entry of ids, in that order and with repeats; an id it does
// not hold gives a default ZaVar. Values 5, 6, 7 with ids 3, 1, 9 become 7, 5 and a default.
void ZaFrame::selectValues(const ZtArray<int>& ids) {
    // Gathered in a separate array, since the old values are still read while the new order is
    // built.
    ZtDArray<ZaVar> picked;
    picked.setSizeFill(ids.count, ZaVar());
    for (int i = 0; i < ids.count; ++i)
        if (hasSysVar(ids.items[i]))
            picked.items[i] = values.items[ids.items[i] - 1];
    values = picked;
}

// The frame id and the tags stay.
void ZaFrame::clearValues() {
    values.freeStorage();
    masterTimecode.reset();
}

// Tags do not count: a frame that has nothing but tags is still blank.
bool ZaFrame::isBlank() const { return masterTimecode.isEmpty() && values.count == 0; }

bool ZaFrame::operator==(const ZaFrame& other) const {
    if (frameId != other.frameId || !ZaTagListsEqual(tags, other.tags))
        return false;
    // Emptiness is compared first, so that value() is asked only of timecodes that are set.
    if (masterTimecode.isEmpty() != other.masterTimecode.isEmpty())
        return false;
    if (!masterTimecode.isEmpty() && masterTimecode.value() != other.masterTimecode.value())
        return false;
    if (values.count != other.values.count)
        return false;
    // The test is a negated ==, so a NaN makes two frames unequal, even a frame and its own copy.
    for (int i = 0; i < values.count; ++i)
        if (!(values.items[i].value == other.values.items[i].value))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Named timecodes and tags

bool ZaFrame::hasNamedTimecode(const ZtStr& name) const {
    int packed;
    float fraction;
    return getNamedTimecode(name, &packed, &fraction);
}

bool ZaFrame::getNamedTimecode(const ZtStr& name, int* packed, float* fraction) const {
    if (isMaster(name)) {
        if (masterTimecode.isEmpty())
            return false;
        *packed = masterTimecode.value();
        *fraction = masterFraction;
        return true;
    }
    if (!tags)
        return false;
    ZtStr text = ZaTagValue(*tags, timecodeTag(name));
    if (text.isNull())
        return false;
    // Parsed into locals, so that a text that is no timecode leaves the outputs untouched.
    // namedTimecode depends on this: its preset 0 is what it returns on failure.
    int p;
    float f;
    bool dropFrame;
    if (!ZtParsePackedTimecode(text.chars(), &p, &f, &dropFrame, false))
        return false;
    *packed = p;
    *fraction = f;
    return true;
}

int ZaFrame::namedTimecode(const ZtStr& name) const {
    int packed = 0;
    float fraction;
    getNamedTimecode(name, &packed, &fraction);
    return packed;
}

float ZaFrame::namedTimecodeFraction(const ZtStr& name) const {
    int packed;
    float fraction = 0.0f;
    if (!getNamedTimecode(name, &packed, &fraction))
        return 0.0f;
    return fraction;
}

// packed is dereferenced on both paths and must not be null.
void ZaFrame::setNamedTimecode(const ZtStr& name, const int* packed, float fraction) {
    if (isMaster(name)) {
        masterTimecode = *packed;
        masterFraction = fraction;
        return;
    }
    ZaSetTag(tags, timecodeTag(name), ZtPackedTimecodeToStr(*packed, false, false, fraction));
}

void ZaFrame::removeNamedTimecode(const ZtStr& name) {
    if (isMaster(name)) {
        masterTimecode.reset();
        return;
    }
    if (tags)
        ZaSetTag(tags, timecodeTag(name), ZtStr());
}

// The master name is inserted even when no master timecode is set, and names already in the set
// stay.
void ZaFrame::timecodeNames(std::set<ZtStr>& names) const {
    names.insert(ZtStr(kMasterName));
    if (!tags)
        return;
    // The prefix is cut off so that a name can be passed back to getNamedTimecode, which puts it
    // on again.
    const int prefix = static_cast<int>(ZtStr(ZaTimecodeTagPrefix).length());
    for (ZaTagValuePair& p : tags->items())
        if (ZaIsTimecodeTag(p.tag))
            names.insert(p.tag.dropFirst(prefix));
}

// An empty master timecode enters the blend as 0.
void ZaFrame::interpolateMasterTimecode(int* packed, float* fraction, const ZaFrame& a,
                                        const ZaFrame& b, float t) {
    int pa = a.masterTimecode.isEmpty() ? 0 : a.masterTimecode.value();
    int pb = b.masterTimecode.isEmpty() ? 0 : b.masterTimecode.value();
    ZtBlendFractionalTimecode(packed, fraction, &pa, &pb, a.masterFraction, b.masterFraction, t);
}

// A tag already present is never overwritten; the incoming one takes the first free number from 2
// up. With note and note2 in the list, an incoming note is stored as note3. Exclusion is tested on
// the original name, before numbering.
void ZaFrame::mergeTags(const ZaFrame& other, const std::set<ZtStr>* excluded) {
    if (!other.tags)
        return;
    // Merging a frame into itself walks a copy, not the list it grows.
    ZaTagValueList source(*other.tags);
    for (ZaTagValuePair& p : source.items()) {
        if (excluded && excluded->count(p.tag))
            continue;
        ZtStr name = p.tag;
        for (int n = 2; tags && !ZaTagValue(*tags, name).isNull(); ++n) {
            // Each try starts again from the plain name, otherwise the numbers would pile up as
            // note23.
            name = p.tag;
            name.appendf("%d", n);
        }
        ZaSetTag(tags, name, p.value);
    }
}

// ---------------------------------------------------------------------------
// Value lines

bool ZaWriteValueLine(const ZaVar& value, std::ostream& os, int id, ZtErrorState& errors) {
    os << "    ";
    // With no float field set, the value is written in general notation with 8 significant digits,
    // so 0.1f comes out as 0.1. Flags and precision are put back before the id, leaving the
    // caller's formatting as it was; setw needs no undoing, as it lasts for one output.
    std::ios_base::fmtflags flags = os.flags();
    std::streamsize precision = os.precision();
    os.unsetf(std::ios_base::floatfield);
    os.precision(8);
    os << std::setw(9) << value.value;
    os.flags(flags);
    os.precision(precision);
    if (os.fail()) {
        errors.error("Unable to write system variable value.");
        return false;
    }
    os << ' ' << std::setw(3) << id;
    if (os.fail()) {
        errors.error("Unable to write system variable id.");
        return false;
    }
    os << '\n';
    return true;
}

namespace {

// ZaReadValueLine through a number reader that the caller keeps for the
// record's lines.
bool readValueLine(ZaVar* out, ZtNumberReader& in, int expectedId) {
    std::istream& is = in.stream();
    float v = 0.0f;
    int id = 0;
    in.read(v);
    in.read(id);   // after a failed value, fails at once as is >> id would
    // A wrong id does not stop the read: the rest of the line is still skipped and the value
    // stored, and the caller learns of it from the message and the false result.
    bool idMatches = id == expectedId;
    if (!is.fail() && !idMatches)
        ZtError("Invalid id for system variable %d.", expectedId);
    if (is.fail()) {
        ZtError("Error reading file");
        return false;
    }
    // The end of the input right after the last value is not an error.
    if (!is.eof())
        is.ignore(ZaRecordDiscardLimit, '\n');
    // Reaching the end of the input inside ignore sets eofbit but not failbit, so a last line
    // without a newline passes.
    if (is.fail()) {
        ZtError("Error reading file");
        return false;
    }
    out->value = v;
    return idMatches;
}

}  // namespace

bool ZaReadValueLine(ZaVar* out, std::istream& is, int expectedId) {
    ZtNumberReader in(is);
    return readValueLine(out, in, expectedId);
}

// ---------------------------------------------------------------------------
// Text frame record

bool ZaFrame::writeText(std::ostream& os, const ZaTagValueList* headerTags,
                        ZtErrorState& errors) const {
    // The header tags are checked before the first output, so tags that are refused leave no
    // partial record in the stream.
    ZtStr context;
    context.sprintf("Unable to write frame %d", frameId);
    if (!ZaTagsFitOneLine(headerTags, context, errors))
        return false;

    os << ZaFrameRecordHead << std::setw(4) << frameId;
    if (os.fail()) {
        errors.error("Unable to write frame number.");
        return false;
    }
    // The timecode shares the line with the frame id. readText takes whatever follows the id there
    // as the timecode, and a blank rest as none.
    if (!masterTimecode.isEmpty()) {
        os << ' ' << ZtPackedTimecodeToStr(masterTimecode.value(), false);
        if (os.fail()) {
            errors.error("Unable to write timecode.");
            return false;
        }
    }
    os << '\n';
    if (headerTags)
        os << ZaFormatTags(headerTags, true);
    else
        os << ZaFrameRecordCaption;
    os << '\n';
    if (os.fail()) {
        errors.error("Unable to write system variable header.");
        return false;
    }
    for (int i = 0; i < values.count; ++i) {
        // The result can be ignored, because it is false only after os has failed, and that state
        // is tested next.
        ZaWriteValueLine(values.items[i], os, i + 1, errors);
        if (os.fail()) {
            errors.error("Unable to write system variable.");
            return false;
        }
    }
    return true;
}

namespace {

// The message after a value line that failed.
void reportValueLineFailure(int k) {
    // k - 1 is the last id that was read well; at k = 1 there is none to name.
    if (k == 1)
        ZtError("Unable to read first system variable.");
    else
        ZtError("Unable to the read system variable after system variable id %d.", k - 1);
}

}  // namespace

// The common start of both readers. It drops the old values, skips the fixed-length head and reads
// the id, leaving the rest of that line to the caller.
bool ZaFrame::readRecordHead(std::istream& is) {
    clearValues();
    is.ignore(ZaFrameRecordHeadLength);
    int id = 0;
    ZtNumberReader in(is);
    if (!in.read(id)) {
        ZtError("Error reading file.");
        clearValues();
        return false;
    }
    frameId = id;
    if (id < 1 || id > ZaMaxFrameId) {
        ZtError("Invalid frame id %d.", id);
        clearValues();
        return false;
    }
    return true;
}

bool ZaFrame::readText(std::istream& is, int numValues) {
    if (!readRecordHead(is))
        return false;
    ZtStr line;
    line.getLine(is);
    if (is.fail()) {
        ZtError("Error reading file.");
        clearValues();
        return false;
    }
    line.stripLeading();
    line.stripTrailing();
    if (line.length() > 0) {
        int packed;
        if (!ZtParsePackedTimecode(line.chars(), &packed, false)) {
            ZtError("Unable to convert \"%s\" to timecode.", line.chars());
            clearValues();
            return false;
        }
        masterTimecode = packed;
    }

    ZtStr header;
    header.getLine(is);
    if (is.fail()) {
        ZtError("Unexpected end of file encountered.");
        clearValues();
        return false;
    }
    // Only messages added from here on, by the tag parser or the value lines, fail the record;
    // older ones in the global state do not.
    ZtErrorMark mark;
    ZaParseColonTags(header, tags, ZtGlobalErrorState);
    if (mark.errorAdded()) {
        clearValues();
        return false;
    }

    if (numValues < 0)
        numValues = 0;
    // The values grow as lines arrive, so that a count no record backs is
    // not allocated in one piece.
    ZtNumberReader in(is);
    // The size allocated so far, while k - 1 values have been read. For 3000 values it goes 1024,
    // 2048, then 3000 instead of 4096.
    int filled = 0;
    for (int k = 1; k <= numValues; ++k) {
        if (k > filled) {
            filled = filled < 1024 ? 1024 : 2 * filled;
            if (filled > numValues)
                filled = numValues;
            setNumValues(filled);
        }
        // The result is not needed, since each false return comes with a message, which the mark
        // notices.
        readValueLine(&values.items[k - 1], in, k);
        if (mark.errorAdded()) {
            reportValueLineFailure(k);
            clearValues();
            return false;
        }
    }
    setNumValues(numValues);
    return true;
}

bool ZaFrame::readTextAnyLength(std::istream& is) {
    // Set before the head is read, so that the check after the loop covers the whole record; the
    // later mark covers the value lines alone.
    const ZtErrorMark start;
    if (!readRecordHead(is))
        return false;
    // Drops the rest of the id line and then the header line, so no timecode or tags are taken
    // from this record and tags the frame already has stay.
    is.ignore(ZaRecordDiscardLimit, '\n');
    is.ignore(ZaRecordDiscardLimit, '\n');
    if (is.fail()) {
        ZtError("Unexpected end of file encountered.");
        clearValues();
        return false;
    }

    const int step = 50;
    ZtErrorMark mark;
    ZtNumberReader in(is);
    ZtDArray<ZaVar> read;
    int n = 0;
    // With no count given, the list runs until a line does not start with a value and an id, or
    // the input ends. The ids must still run 1, 2, 3 without a gap.
    for (int k = 1;; ++k) {
        if (n == read.count)
            read.setSizeFill(read.count + step, ZaVar());
        ZaVar v;
        readValueLine(&v, in, k);
        // This must come before the error test: the ordinary end of the list also fails the stream
        // and adds a message, and would otherwise be taken for a bad line. The stream is therefore
        // still in the failed state on return, even after success, and must be cleared before it
        // is read further.
        if (is.fail())
            break;
        if (mark.errorAdded()) {
            reportValueLineFailure(k);
            clearValues();
            return false;
        }
        read.items[n++] = v;
    }
    // A read of the file that failed ended the list before its end: the
    // stream has said so, and what was found wrong with the line it cut is
    // not said.
    if (ZtNoTextToJudge(is, start, ZtGlobalErrorState)) {
        clearValues();
        return false;
    }
    // The failed read that ended the list left its message behind.
    ZtGlobalErrorState.clear();
    // Cuts off the unused slots: after 120 values the array, grown in steps of 50, holds 150. An
    // empty list also counts as success.
    read.setSize(n);
    values = read;
    return true;
}
