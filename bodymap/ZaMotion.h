// ZaMotion: a motion, an ordered set of frames of sysvar values (ascending
// frame ids, every frame holding numSysVars values) with named string
// properties. It is what the sysvar files store; the scene keeps its frames
// in one. Frame searches are binary searches on the ids, so every operation
// that adds frames keeps them ascending; the ones that change ids (shift,
// renumber) leave that to the caller. The motion owns its frames: adding
// stores a copy and returns it, removing deletes.
//
// The file forms (text, binary, prediction) are read and written here too;
// their layouts are described beside their readers.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtOptional.h"
#include "base/ZtStr.h"
#include "bodymap/ZaFrame.h"

#include <iosfwd>
#include <map>
#include <set>

// Named properties, ordered by key (byte order).
using ZaMotionProperties = std::map<ZtStr, ZtStr>;

// A frame handed over by an outside analysis: an id and its values in
// sysvar order (entry i is sysvar i+1), each entry carrying the value in its
// second field.
struct ZaAnalyzedValue {
    ZtStr name;
    float value = 0.0f;
};
struct ZaAnalyzedFrame {
    int frameId = 0;
    ZtDArray<const ZaAnalyzedValue*> values;
};

// First and last frame id of a stretch of frames.
struct ZaFrameIdRange {
    int first = 0;
    int last = 0;
};

// The forms of the sysvar file that write() produces.
enum { ZaSysVarTextFile = 1, ZaSysVarBinaryFile = 2 };

const int ZaMotionMagic = 0x987654;

class ZaMotion {
public:
    int magic;          // ZaMotionMagic while the object lives
    int fileType = ZaSysVarTextFile;   // form that write() produces; set by read()

    // --- Construction, copying and comparison
    ZaMotion();
    // Frames 1 to numFrames, each with numSysVars values of 0.
    ZaMotion(int numSysVars, int numFrames);
    // One frame with the analysed frame's id and values.
    explicit ZaMotion(const ZaAnalyzedFrame& frame);
    ZaMotion(const ZaMotion& other);
    ZaMotion& operator=(const ZaMotion& other);
    ~ZaMotion();
    // Frame counts, sysvar counts and every frame in turn; fileType and the
    // properties are not compared.
    bool operator==(const ZaMotion& other) const;
    bool operator!=(const ZaMotion& other) const { return !(*this == other); }
    // Deletes every frame; numSysVars becomes 0. fileType and properties stay.
    void clear();
    bool isEmpty() const { return frames_.count == 0; }
    bool isValid() const { return true; }

    // --- Frames by position
    int numFrames() const { return frames_.count; }
    ZaFrame* frameAt(int index) const { return frames_.items[index]; }
    int firstFrameId() const { return frames_.count ? frames_.items[0]->frameId : -1; }
    int lastFrameId() const { return frames_.count ? frames_.items[frames_.count - 1]->frameId : -1; }

    // --- Sysvar count
    int numSysVars() const { return numSysVars_; }
    // Every frame resized to n values (new ones 0).
    void setNumSysVars(int n);
    // Every frame's values become those of the listed 1-based sysvar ids.
    void selectSysVars(const ZtArray<int>& ids);
    long frameByteSize() const;
    long byteSize() const;

    // --- Lookup (binary searches on the ids)
    ZaFrame* findFrame(int id) const;
    ZaFrame* frame(int id) const { return findFrame(id); }
    // Index of the first frame whose id is at least id; numFrames() when none.
    int lowerBound(int id) const;
    // The id n stored frames after id (n = 1: the next stored id), id itself
    // for n = 0, -1 past the ends.
    int stepFrameId(int id, int n) const;
    // The id n stored frames before id, id itself for n = 0, -1 past the ends.
    int stepBackFrameId(int id, int n) const;
    // id when stored, else the nearer of its stored neighbours; at equal
    // distance direction 0 takes the next and 1 the previous (any other
    // direction is a programming error and fatal). -1 for an empty motion.
    int nearestFrameId(int id, int direction) const;
    // Consecutive frames from the lower bound of first with ids up to last.
    int countFramesInRange(int first, int last) const;
    // The last id of the run of consecutive ids starting at the stored id;
    // -1 when id is not stored.
    int runEndFrameId(int id) const;
    // The smallest id above id that no frame has.
    int nextFreeFrameId(int id) const;
    // For two stored ids: appends, ascending, the ids strictly between them
    // that no frame has.
    void missingFrameIds(int first, int last, ZtDArray<int>& out) const;

    // --- Adding frames (each stores and returns a copy)
    // At the end, whatever its id; into an empty motion numSysVars becomes
    // the frame's value count.
    ZaFrame* appendFrame(const ZaFrame& frame);
    // After every stored frame whose id is not greater.
    ZaFrame* insertFrame(const ZaFrame& frame);
    // The stored frame with the same id takes the frame's contents; null and
    // no change when there is none.
    ZaFrame* setFrame(const ZaFrame& frame);
    // Stores the analysed values under its id (a stored frame keeps its tags
    // and timecode). A value count other than numSysVars is an error.
    void insertAnalyzedFrame(const ZaAnalyzedFrame& frame);
    // Copies of the source's frames at the end, renumbered to start at startId.
    void appendFrames(const ZaMotion& source, int startId);
    // appendFrames after the last id (from 1 into an empty motion); returns
    // the first new id.
    int appendMotion(const ZaMotion& source);
    // Copies of the source's frames with ids from first to last, in stored
    // order, keeping their ids; returns the id of the source's next stored
    // frame after them, or -1 when the source has none.
    int appendFramesFrom(const ZaMotion& source, int first, int last);
    // Moves the other motion's frames in, merged by id (the other's first at
    // equal ids); the other is left without frames. Returns the sysvar count,
    // or 0 when both were empty.
    int mergeMotion(ZaMotion& other);
    // Each frame from first to last goes into target: onto the target frame
    // of the same id, else inserted.
    void copyFramesTo(int first, int last, ZaMotion& target) const;
    // Target's frames become copies of this motion's frames from first (or
    // the next stored id) to last (or the previous stored id); nothing when
    // that range is empty.
    void copyRange(ZaMotion& target, int first, int last) const;

    // --- Removing frames. With shift the later ids close each gap, also the
    // gaps of listed ids that are not stored. Each returns how many listed
    // ids were passed before the frames ran out.
    // ids ascending.
    int removeFrames(const ZtArray<int>& ids, bool shift);
    int removeFrame(int id, bool shift);
    // first, first + step, ... up to last (swapped when last < first).
    int removeFrameRange(int first, int last, int step, bool shift);
    // Everything below first and above last; with shift first becomes 1.
    int removeFramesOutside(int first, int last, bool shift);
    // The even (odd) ids from first to last.
    int removeEvenFrames(int first, int last, bool shift);
    int removeOddFrames(int first, int last, bool shift);

    // --- Renumbering (the caller keeps the ids ascending)
    // Adds delta to the ids of the frames from first to last.
    void shiftFrameIds(int first, int last, int delta);
    // The frames with ids in first..last in reverse order, each id becoming
    // first + last - id.
    void reverseFrames(int first, int last);
    // sequential: the frames from first to last get ids[0], ids[1], ...;
    // otherwise each frame in first..last gets ids[its id - first]. Frames
    // without a listed id keep theirs.
    void renumberFrames(int first, int last, const ZtArray<int>& ids, bool sequential);
    // The frame id moves to newId (re-inserted in order).
    void renameFrame(int id, int newId);

    // --- Tags
    void removeTag(const ZtStr& tag);
    // Every tag of every frame, each once, in byte order; excludeInternal
    // leaves out the reserved ones ("$$...").
    ZtDArray<ZtStr> tagNames(bool excludeInternal) const;

    // --- Properties (ZaMotionTimecode.cpp)
    // The value, or "" (not null) when the key is absent.
    ZtStr property(const ZtStr& key) const;
    void setProperty(const ZtStr& key, const ZtStr& value);
    void setProperties(const ZaMotionProperties& properties) { properties_ = properties; }
    const ZaMotionProperties& properties() const { return properties_; }
    // "FRAME_RATE" / "TIMECODE_RATE" when present and a rate (0.001 up to
    // the largest float).
    bool frameRate(float* out) const;
    bool timecodeRate(float* out) const;
    // Stored as "%f"; a frame rate of 0 or below removes the property.
    void setFrameRate(float rate);
    void setTimecodeRate(float rate);
    void removeFrameRate();
    void removeTimecodeRate();

    // --- Timecodes ("master" is the frames' own timecode; other names are
    // timecode tags)
    bool hasNamedTimecode(const ZtStr& name) const;
    // "master" and the name of each timecode tag, for every frame.
    void timecodeNames(std::set<ZtStr>& names) const;
    // Frames captured faster than their timecode share one timecode over a
    // run of frames; each gets a fraction placing it inside that timecode.
    void updateTimecodeFractions(const ZtStr& name);
    void updateAllTimecodeFractions();
    // First frame with a master timecode at or after from, and last at or
    // before to; empty unless both exist.
    ZtOptional<ZaFrameIdRange> timecodeFrameRange(int fromTimecode, int toTimecode) const;
    // Recomputes every frame's master timecode from one continuous stripe
    // that best fits the frames that have one. A non-negative closeness is
    // the largest difference in timecode frames allowed for any frame.
    // Failures go to errors and change nothing.
    void restripeTimecode(int closeness, ZtErrorState& errors, float timecodeRate,
                          float frameRate);

    // --- Sysvar files (ZaSysVarFile.cpp, ZaSysVarBinary.cpp, ZaPredictionFile.cpp).
    // Readers report to the global error state, which must hold no error on
    // entry; after a failure the motion is empty. A file that gives no text
    // to judge is reported alone (ZtNoTextToJudge).
    void read(const char* path);
    void read(std::istream& is);
    // Writes a temporary file beside path that replaces it only when all
    // went well; a compression extension compresses.
    void save(const char* path, ZtErrorState& errors);
    // The header and the body of the motion's fileType; any other type is
    // an error and writes nothing.
    void write(std::ostream& os, ZtErrorState& errors);
    void writeTextBody(std::ostream& os, ZtErrorState& errors);
    void readTextBody(std::istream& is);
    void writeBinaryBody(std::ostream& os, ZtErrorState& errors);
    void readBinaryBody(std::istream& is);
    // Reads one frame of the motion's form into slot index; the slots are
    // filled in turn, and a frame whose id is not above the one before it
    // is refused.
    void readFrame(std::istream& is, int index, bool hasTimecode, int frameSize);
    // Every frame's text record followed by an empty line.
    void printFrames(std::ostream& os);
    void readPrediction(const char* path);
    void readPrediction(std::istream& is);
    void readPredictionFrame(std::istream& is);

private:
    // Reads frameCount frames of the motion's form, then recomputes the
    // timecode fractions. False, and the motion empty, after a failure or a
    // cancel.
    bool readFrames(std::istream& is, int frameCount, int sysVarCount, bool hasTimecode,
                    int frameSize);
    // True when every frame holds numSysVars values; else an error naming
    // the first frame that does not.
    bool checkFrameSizes(ZtErrorState& errors) const;
    // The frames whose ids lie in first..last: [*begin, *end).
    void indexRange(int first, int last, int* begin, int* end) const;
    // Whether one of the first `filled` frames, read in ascending order, has
    // the id.
    bool readIdsHold(int id, int filled) const;
    struct RemoveList;
    int removeListed(RemoveList& list, bool shift);
    void insertAt(int index, ZaFrame* frame);

    ZtDArray<ZaFrame*> frames_;   // owned, ascending ids
    int numSysVars_ = 0;
    ZaMotionProperties properties_;
};

// (4 * numSysVars + 28) * numFrames: the memory a caller plans for.
long ZaMotionByteSize(int numSysVars, int numFrames);

// True when the key's value is a rate: it converts to a float (stored in
// out whenever it does) within 0.001 to the largest float.
bool ZaMotionFloatProperty(float* out, const char* key, const ZaMotionProperties& properties);
