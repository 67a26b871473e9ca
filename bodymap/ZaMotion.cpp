/*
 * Stores a motion as an array of heap-allocated frames that it owns, kept in ascending frame id,
 * where an id may repeat. Lookups go through the binary search in lowerBound, so code that
 * appends, shifts or renumbers frames relies on its caller to leave the ids ascending. The motion
 * also holds one sysvar count, taken from the first frame stored in an empty motion. The removal
 * methods build a list of ids and hand it to removeListed, which deletes frames and can close the
 * gaps in one pass. Id arithmetic that might leave the int range is done in long long.
 */
#include "bodymap/ZaMotion.h"

#include "base/ZtFatal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Saturates instead of wrapping, so an id computed as 2147483650 becomes 2147483647.
int clampToInt(long long v) {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, copying and comparison

ZaMotion::ZaMotion() : magic(ZaMotionMagic) {}

ZaMotion::ZaMotion(int numSysVars, int numFrames) : magic(ZaMotionMagic) {
    ZaFrame frame(0, numSysVars);
    for (int id = 1; id <= numFrames; ++id) {
        frame.frameId = id;
        insertFrame(frame);
    }
    // With numFrames of 0 nothing was inserted to set the count, so it is taken from the template
    // frame here.
    numSysVars_ = frame.numValues();
}

ZaMotion::ZaMotion(const ZaAnalyzedFrame& frame) : magic(ZaMotionMagic) {
    insertAnalyzedFrame(frame);
}

ZaMotion::ZaMotion(const ZaMotion& other) : magic(ZaMotionMagic), fileType(other.fileType) {
    *this = other;
}

// Deep copy: each frame is duplicated, so the two motions never share a frame pointer. The self
// check has to come first, because clear would delete the very frames about to be copied.
ZaMotion& ZaMotion::operator=(const ZaMotion& other) {
    if (this == &other) return *this;
    clear();
    numSysVars_ = other.numSysVars_;
    fileType = other.fileType;
    properties_ = other.properties_;
    frames_.setSizeFill(other.frames_.count, nullptr);
    for (int i = 0; i < other.frames_.count; ++i)
        frames_.items[i] = new ZaFrame(*other.frames_.items[i]);
    return *this;
}

ZaMotion::~ZaMotion() {
    clear();
    magic = 0;
}

// Compares the sysvar count and the frames pairwise in stored order; fileType and properties_ play
// no part.
bool ZaMotion::operator==(const ZaMotion& other) const {
    if (frames_.count != other.frames_.count || numSysVars_ != other.numSysVars_) return false;
    for (int i = 0; i < frames_.count; ++i)
        if (!(*frames_.items[i] == *other.frames_.items[i])) return false;
    return true;
}

// Deletes the owned frames and resets the count, but leaves fileType and properties_ as they were.
void ZaMotion::clear() {
    frames_.deleteAll();
    numSysVars_ = 0;
}

// ---------------------------------------------------------------------------
// Sysvar count

void ZaMotion::setNumSysVars(int n) {
    // A negative count is treated as 0. Every frame is resized along with the motion's own count,
    // so the two agree afterwards.
    if (n < 0) n = 0;
    for (int i = 0; i < frames_.count; ++i) frames_.items[i]->setNumValues(n);
    numSysVars_ = n;
}

// The selection must run before the resize: cutting the frames to ids.count values first could
// drop values that the selection still has to read.
void ZaMotion::selectSysVars(const ZtArray<int>& ids) {
    for (int i = 0; i < frames_.count; ++i) frames_.items[i]->selectValues(ids);
    setNumSysVars(ids.count);
}

// For 10 sysvars and 3 frames this gives (40 + 28) * 3 = 204 bytes.
long ZaMotionByteSize(int numSysVars, int numFrames) {
    return (4L * numSysVars + 28) * numFrames;
}

long ZaMotion::frameByteSize() const { return 4L * numSysVars_ + 28; }

long ZaMotion::byteSize() const { return ZaMotionByteSize(numSysVars_, frames_.count); }

// ---------------------------------------------------------------------------
// Lookup

int ZaMotion::lowerBound(int id) const {
    // Finds the first index whose frame id is not below id, or frames_.count if there is none.
    // Among repeated ids that is the first one. The result is meaningful only while the ids
    // ascend.
    int lo = 0, hi = frames_.count;
    while (lo < hi) {
        int mid = (lo + hi) >> 1;
        if (frames_.items[mid]->frameId < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return hi;
}

ZaFrame* ZaMotion::findFrame(int id) const {
    int i = lowerBound(id);
    return i < frames_.count && frames_.items[i]->frameId == id ? frames_.items[i] : nullptr;
}

// Goes n stored frames forward from id, which need not be stored itself; n of 0 returns id
// unchecked, and -1 means there is no such frame.
int ZaMotion::stepFrameId(int id, int n) const {
    if (n == 0) return id;
    int lower = lowerBound(id);
    if (lower == frames_.count) return -1;
    long long index = lower + static_cast<long long>(n);
    // When id is absent, lower already points at the first frame above it, which counts as step
    // one. With frames 1, 3, 5, one step from 2 starts at index 1 + 1 and drops back to 1, giving
    // 3.
    if (frames_.items[lower]->frameId != id) --index;
    return index >= 0 && index < frames_.count ? frames_.items[index]->frameId : -1;
}

int ZaMotion::stepBackFrameId(int id, int n) const {
    if (n == 0) return id;
    // No correction for an absent id is needed here, since the entry before the lower bound is
    // always the nearest smaller id. With frames 1, 3, 5, one step back from 4 is index 2 - 1,
    // giving 3.
    long long index = lowerBound(id) - static_cast<long long>(n);
    return index >= 0 && index < frames_.count ? frames_.items[index]->frameId : -1;
}

int ZaMotion::nearestFrameId(int id, int direction) const {
    if (findFrame(id)) return id;
    int prev = stepBackFrameId(id, 1);
    int next = stepFrameId(id, 1);
    // An empty motion ends here too: both neighbours are -1, so -1 is returned.
    if (next == -1) return prev;
    if (prev == -1) return next;
    long long below = static_cast<long long>(id) - prev;
    long long above = static_cast<long long>(next) - id;
    if (below != above) return below < above ? prev : next;
    // Direction matters only on a tie: 0 takes the higher id and 1 the lower. Another value is
    // fatal, but only when a tie is actually reached.
    if (direction == 0) return next;
    if (direction == 1) return prev;
    ZtFatal("Invalid search direction.\n");
}

int ZaMotion::countFramesInRange(int first, int last) const {
    int n = 0;
    for (int i = lowerBound(first); i < frames_.count && frames_.items[i]->frameId <= last; ++i)
        ++n;
    return n;
}

// Follows consecutive ids upwards from id: frames 3, 4, 4, 5, 7 give 5 when started at 3. Returns
// -1 if id is not stored.
int ZaMotion::runEndFrameId(int id) const {
    int i = lowerBound(id);
    if (i == frames_.count || frames_.items[i]->frameId != id) return -1;
    // Equal ids (which the motion allows) neither extend nor end the run.
    while (i + 1 < frames_.count && (frames_.items[i + 1]->frameId == frames_.items[i]->frameId + 1 ||
                                     frames_.items[i + 1]->frameId == frames_.items[i]->frameId))
        ++i;
    return frames_.items[i]->frameId;
}

// Looks for the first unused id above id. With frames 1, 2, 3, 6 and id 1, the next frame is 2,
// its run ends at 3, and the result is 4.
int ZaMotion::nextFreeFrameId(int id) const {
    int next = stepFrameId(id, 1);
    if (next == -1 || next > id + 1) return id + 1;
    return runEndFrameId(next) + 1;
}

// Appends to out the unused ids strictly between first and last, both of which must be stored,
// otherwise out is left alone. Frames 1, 3, 3, 6 over the range 1 to 6 yield 2, 4, 5.
void ZaMotion::missingFrameIds(int first, int last, ZtDArray<int>& out) const {
    if (first >= last || !findFrame(first) || !findFrame(last)) return;
    int begin = lowerBound(first), end = lowerBound(last);
    // Counted first so that out grows once.
    long long missing = static_cast<long long>(last) - first - 1;
    // Each distinct id between the ends lowers the count once; in the example 4 candidates minus
    // the single 3 leave 3. Reading items[i - 1] stays in bounds because an id above first cannot
    // sit at index begin.
    for (int i = begin; i < end; ++i)
        if (frames_.items[i]->frameId > first &&
            frames_.items[i]->frameId != frames_.items[i - 1]->frameId)
            --missing;
    int at = out.count;
    out.setSize(clampToInt(at + missing));
    long long expected = static_cast<long long>(first) + 1;
    // Includes the frame at end, so that the gap just before last is filled as well.
    for (int i = begin; i <= end; ++i) {
        long long id = frames_.items[i]->frameId;
        for (; expected < id; ++expected) out.items[at++] = static_cast<int>(expected);
        // The maximum keeps expected from moving backwards.
        expected = std::max(expected, id + 1);
    }
}

// ---------------------------------------------------------------------------
// Adding frames

void ZaMotion::insertAt(int index, ZaFrame* frame) {
    frames_.insert(index, 1, frame);
}

// Stores a copy at the end without looking at its id, so the caller must ensure it is not below
// the last one. The returned pointer stays owned by the motion.
ZaFrame* ZaMotion::appendFrame(const ZaFrame& frame) {
    if (frames_.count == 0) numSysVars_ = frame.numValues();
    ZaFrame* copy = new ZaFrame(frame);
    frames_.append(copy);
    return copy;
}

ZaFrame* ZaMotion::insertFrame(const ZaFrame& frame) {
    // After every frame whose id is not greater, so that a repeated id
    // follows the ones already stored.
    int index = frame.frameId == INT_MAX ? frames_.count : lowerBound(frame.frameId + 1);
    // Going through appendFrame matters for an empty motion, because that is where the sysvar
    // count gets set.
    if (frames_.count == 0 || index == frames_.count) return appendFrame(frame);
    ZaFrame* copy = new ZaFrame(frame);
    insertAt(index, copy);
    return copy;
}

// Overwrites the first frame with this id and returns it; if the id is absent nothing is added and
// null is returned.
ZaFrame* ZaMotion::setFrame(const ZaFrame& frame) {
    ZaFrame* stored = findFrame(frame.frameId);
    if (stored) *stored = frame;
    return stored;
}

void ZaMotion::insertAnalyzedFrame(const ZaAnalyzedFrame& a) {
    ZtDArray<float> values;
    values.setSize(a.values.count);
    // A null entry in the analyzed frame becomes the value 0.
    for (int i = 0; i < a.values.count; ++i)
        values.items[i] = a.values.items[i] ? a.values.items[i]->value : 0.0f;
    if (frames_.count == 0) {
        frames_.append(new ZaFrame(a.frameId, values));
        numSysVars_ = values.count;
        return;
    }
    // A differing value count is refused with an error, leaving the motion unchanged; only an
    // empty motion adopts the count of the incoming frame.
    if (values.count != numSysVars_) {
        ZtError("The shipped analyzed frame's number of system variables (%d) does not match the "
                "current motion's number of system variables (%d).",
                values.count, numSysVars_);
        return;
    }
    if (ZaFrame* stored = findFrame(a.frameId)) {
        stored->copyValues(ZaFrame(a.frameId, values));
        return;
    }
    // The id is known to be absent here, so the lower bound is the slot just before the first
    // greater id.
    insertAt(lowerBound(a.frameId), new ZaFrame(a.frameId, values));
}

// Copies all source frames behind the existing ones, giving the first startId and keeping the
// distances between them: ids 10, 12, 15 with startId 1 become 1, 3, 6. Nothing is sorted, so
// startId should lie above the last id already stored.
void ZaMotion::appendFrames(const ZaMotion& source, int startId) {
    int n = source.frames_.count;
    if (n == 0) return;
    if (frames_.count == 0) numSysVars_ = source.numSysVars_;
    long long base = source.frames_.items[0]->frameId;
    // Indexed, not iterated: the source may be this motion.
    for (int i = 0; i < n; ++i) {
        ZaFrame* copy = new ZaFrame(*source.frames_.items[i]);
        copy->frameId = clampToInt(startId + (copy->frameId - base));
        frames_.append(copy);
    }
}

// Appends the frames in the range with their ids unchanged and returns the id of the first source
// frame beyond it, or -1 when the source is exhausted, so a caller can carry on from there.
int ZaMotion::appendFramesFrom(const ZaMotion& source, int first, int last) {
    // Indexed from a count taken first: the source may be this motion.
    const int n = source.frames_.count;
    int i = source.lowerBound(first);
    for (; i < n && source.frames_.items[i]->frameId <= last; ++i)
        appendFrame(*source.frames_.items[i]);
    return i < n ? source.frames_.items[i]->frameId : -1;
}

int ZaMotion::appendMotion(const ZaMotion& source) {
    int start = frames_.count == 0 ? 1 : lastFrameId() + 1;
    appendFrames(source, start);
    return start;
}

// Merges two ascending lists by moving the frame pointers, which leaves other without frames. On
// equal ids the frame from other goes first, so findFrame will then return that one. Returns the
// resulting sysvar count, or 0 if there are no frames.
int ZaMotion::mergeMotion(ZaMotion& other) {
    if (&other != this) {
        ZtDArray<ZaFrame*> merged;
        merged.setSize(frames_.count + other.frames_.count);
        int i = 0, k = 0, out = 0;
        while (i < frames_.count && k < other.frames_.count) {
            if (other.frames_.items[k]->frameId <= frames_.items[i]->frameId)
                merged.items[out++] = other.frames_.items[k++];
            else
                merged.items[out++] = frames_.items[i++];
        }
        while (i < frames_.count) merged.items[out++] = frames_.items[i++];
        while (k < other.frames_.count) merged.items[out++] = other.frames_.items[k++];
        other.frames_.setSize(0);   // the frames moved: nothing to delete
        frames_ = merged;
    }
    if (frames_.count == 0) return 0;
    numSysVars_ = frames_.items[0]->numValues();
    return numSysVars_;
}

void ZaMotion::indexRange(int first, int last, int* begin, int* end) const {
    *begin = lowerBound(first);
    *end = last == INT_MAX ? frames_.count : lowerBound(last + 1);
    // The result is a half-open index range; a reversed id range collapses to an empty one, so
    // callers can loop without checking.
    if (*end < *begin) *end = *begin;
}

// Frames whose id exists in the target overwrite it and the others are inserted; the target's
// remaining frames stay, unlike with copyRange.
void ZaMotion::copyFramesTo(int first, int last, ZaMotion& target) const {
    int begin, end;
    indexRange(first, last, &begin, &end);
    for (int i = begin; i < end; ++i) {
        const ZaFrame& f = *frames_.items[i];
        if (ZaFrame* t = target.findFrame(f.frameId))
            *t = f;
        else
            target.insertFrame(f);
    }
}

void ZaMotion::copyRange(ZaMotion& target, int first, int last) const {
    // Narrows the range to ids actually stored: with frames 2, 4, 6 the range 3 to 5 becomes 4 to
    // 4. If no frame falls inside, the target keeps what it had.
    int start = findFrame(first) ? first : stepFrameId(first, 1);
    int end = findFrame(last) ? last : stepBackFrameId(last, 1);
    if (start == -1 || end == -1 || end < start) return;
    int begin, stop;
    indexRange(start, end, &begin, &stop);
    // Copied before the target's frames go, so that the target may be this
    // motion.
    ZtDArray<ZaFrame*> copies;
    copies.setSize(stop - begin);
    for (int i = begin; i < stop; ++i) copies.items[i - begin] = new ZaFrame(*frames_.items[i]);
    int n = numSysVars_;
    target.frames_.deleteAll();
    target.frames_ = copies;
    target.numSysVars_ = n;
}

// ---------------------------------------------------------------------------
// Removing frames

// The ids to remove as ascending runs first, first + step, ... last, walked
// one id at a time; skipTo passes over every id below a frame id at once.
struct ZaMotion::RemoveList {
    struct Run {
        long long first, last, step;
    };
    ZtDArray<Run> runs;
    int run = 0;            // current run
    long long at = 0;       // current id in it

    void add(long long first, long long last, long long step) {
        if (first > last) return;
        // A step below 1 is raised to 1, since otherwise advance would never get past the run.
        runs.append(Run{first, last, step < 1 ? 1 : step});
    }
    void start() {
        run = 0;
        if (runs.count) at = runs.items[0].first;
    }
    bool done() const { return run >= runs.count; }
    long long id() const { return at; }
    void advance() {
        at += runs.items[run].step;
        if (at > runs.items[run].last && ++run < runs.count) at = runs.items[run].first;
    }
    // Passes the ids below limit in the current run; returns how many.
    long long skipBelow(long long limit) {
        const Run& r = runs.items[run];
        if (at >= limit) return 0;
        // Counts the run's ids below limit by division. For a run 1 to 10 with step 3, at 1 and
        // limit 8, this is (7 - 1) / 3 + 1 = 3, covering 1, 4 and 7; at then lands on 7 and
        // advance moves it to 10.
        long long n = (std::min(limit - 1, r.last) - at) / r.step + 1;
        at += (n - 1) * r.step;
        advance();
        return n;
    }
};

// Frames and list are walked together; a stored listed id is deleted, an
// absent one only counts. With shift each frame's id drops by the number of
// listed ids passed before it.
int ZaMotion::removeListed(RemoveList& list, bool shift) {
    // Returns the number of listed ids passed, which can exceed the number of frames deleted.
    // Frames 1, 2, 4, 5 with listed ids 2 and 3 and shift lose frame 2, become 1, 2, 3, and the
    // result is 2. Listed ids above the last frame are not counted.
    list.start();
    if (frames_.count == 0 || list.done()) return 0;
    int k = lowerBound(clampToInt(list.id()));
    long long passed = 0;
    int removed = 0;
    while (k < frames_.count && !list.done()) {
        ZaFrame* f = frames_.items[k];
        if (f->frameId < list.id()) {
            if (shift) f->frameId = clampToInt(f->frameId - passed);
            ++k;
        } else if (f->frameId == list.id()) {
            delete f;
            // Slots are only nulled during the walk and closed up afterwards, so the array is
            // compacted once instead of once per deletion.
            frames_.items[k] = nullptr;
            ++passed;
            ++removed;
            list.advance();
            ++k;
        } else {
            passed += list.skipBelow(f->frameId);
        }
    }
    // Once the list is used up, the frames left over still have to drop by the full number of ids
    // passed.
    if (shift)
        for (; k < frames_.count; ++k)
            frames_.items[k]->frameId = clampToInt(frames_.items[k]->frameId - passed);
    if (removed) {
        int out = 0;
        for (int i = 0; i < frames_.count; ++i)
            if (frames_.items[i]) frames_.items[out++] = frames_.items[i];
        frames_.setSize(out);
    }
    return clampToInt(passed);
}

// The ids must be strictly ascending: the walk never goes back, and a repeated id would be counted
// twice in the shift.
int ZaMotion::removeFrames(const ZtArray<int>& ids, bool shift) {
    RemoveList list;
    for (int i = 0; i < ids.count; ++i) list.runs.append(RemoveList::Run{ids.items[i], ids.items[i], 1});
    return removeListed(list, shift);
}

int ZaMotion::removeFrame(int id, bool shift) {
    RemoveList list;
    list.add(id, id, 1);
    return removeListed(list, shift);
}

int ZaMotion::removeFrameRange(int first, int last, int step, bool shift) {
    if (last < first) std::swap(first, last);
    RemoveList list;
    list.add(first, last, step);
    return removeListed(list, shift);
}

int ZaMotion::removeFramesOutside(int first, int last, bool shift) {
    if (frames_.count == 0) return 0;
    if (last < first) std::swap(first, last);
    RemoveList list;
    // The run begins at 1, so frames with ids below 1 are not removed. For first of 1 or less it
    // is empty and add ignores it.
    list.add(1, static_cast<long long>(first) - 1, 1);
    if (lastFrameId() > last) list.add(static_cast<long long>(last) + 1, lastFrameId(), 1);
    return removeListed(list, shift);
}

int ZaMotion::removeEvenFrames(int first, int last, bool shift) {
    RemoveList list;
    long long from = first, to = last;
    // Rounds the ends inwards to even ids: 3 to 7 becomes 4 to 6. Unlike removeFrameRange the ends
    // are not swapped, so a reversed range removes nothing.
    list.add(from + (from & 1), to - (to & 1), 2);
    return removeListed(list, shift);
}

int ZaMotion::removeOddFrames(int first, int last, bool shift) {
    RemoveList list;
    long long from = first, to = last;
    // Rounds inwards to odd ids: 2 to 8 becomes 3 to 7.
    list.add(from + !(from & 1), to - !(to & 1), 2);
    return removeListed(list, shift);
}

// ---------------------------------------------------------------------------
// Renumbering

void ZaMotion::shiftFrameIds(int first, int last, int delta) {
    if (delta == 0) return;
    int begin, end;
    indexRange(first, last, &begin, &end);
    for (int i = begin; i < end; ++i)
        frames_.items[i]->frameId = clampToInt(static_cast<long long>(frames_.items[i]->frameId) + delta);
}

void ZaMotion::reverseFrames(int first, int last) {
    int begin, end;
    indexRange(first, last, &begin, &end);
    if (begin == end) return;
    std::reverse(frames_.items + begin, frames_.items + end);
    long long sum = static_cast<long long>(first) + last;
    for (int i = begin; i < end; ++i)
        frames_.items[i]->frameId = clampToInt(sum - frames_.items[i]->frameId);
}

void ZaMotion::renumberFrames(int first, int last, const ZtArray<int>& ids, bool sequential) {
    int begin, end;
    indexRange(first, last, &begin, &end);
    for (int i = begin; i < end; ++i) {
        ZaFrame* f = frames_.items[i];
        long long slot = sequential ? i - begin : static_cast<long long>(f->frameId) - first;
        if (slot >= 0 && slot < ids.count) f->frameId = ids.items[slot];
    }
}

void ZaMotion::renameFrame(int id, int newId) {
    ZaFrame* stored = findFrame(id);
    if (!stored) return;
    ZaFrame copy(*stored);
    removeFrame(id, false);
    copy.frameId = newId;
    insertFrame(copy);
}

// ---------------------------------------------------------------------------
// Tags

void ZaMotion::removeTag(const ZtStr& tag) {
    for (int i = 0; i < frames_.count; ++i) ZaSetTag(frames_.items[i]->tags, tag, ZtStr());
}

ZtDArray<ZtStr> ZaMotion::tagNames(bool excludeInternal) const {
    std::set<ZtStr> names;
    for (int i = 0; i < frames_.count; ++i) {
        ZaTagValueList* tags = frames_.items[i]->tags;
        if (!tags) continue;
        for (const ZaTagValuePair& p : tags->items())
            if (!excludeInternal || p.tag.comparePrefix("$$") != 0) names.insert(p.tag);
    }
    ZtDArray<ZtStr> out;
    out.setSize(static_cast<int>(names.size()));
    int i = 0;
    for (const ZtStr& n : names) new (static_cast<void*>(out.items + i++)) ZtStr(n);
    return out;
}

// ---------------------------------------------------------------------------
// Writing support

bool ZaMotion::checkFrameSizes(ZtErrorState& errors) const {
    for (int i = 0; i < frames_.count; ++i)
        if (frames_.items[i]->numValues() != numSysVars_) {
            errors.error("Frame %d holds %d system variables; the motion has %d.",
                         frames_.items[i]->frameId, frames_.items[i]->numValues(), numSysVars_);
            return false;
        }
    return true;
}
