// The tags of a frame: an ordered list of (tag, value) strings holding user
// notes, attribute values without a sysvar and the frame's named timecodes
// (tags beginning with "$$tc_"), with its one-line text form
//     :tag "value"  :other "va\"lue"       (colon form)
//     tag "value"  other "value"           (plain form)
// where a value's backslashes and double quotes are escaped by a backslash.
// A frame holds its list through a pointer that is null when it has no tags;
// the pointer helpers below keep it so (they never leave an empty list).
#pragma once

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "base/ZtList.h"
#include "base/ZtStr.h"

struct ZaTagValuePair {
    ZtStr tag;
    ZtStr value;
};
ZT_BITWISE_MOVABLE(ZaTagValuePair);

// Tags that begin with this hold named timecodes.
extern const char* const ZaTimecodeTagPrefix;   // "$$tc_"

class ZaTagValueList : public ZtList<ZaTagValuePair> {
public:
    ZaTagValueList() = default;
    ZaTagValueList(const ZaTagValueList& other) = default;
    // A copy of other's pairs, without the timecode tags unless withTimecodes.
    ZaTagValueList(const ZaTagValueList& other, bool withTimecodes);
    ZaTagValueList& operator=(const ZaTagValueList& other) {
        assign(other, true);
        return *this;
    }
    ~ZaTagValueList() override = default;

    void assign(const ZaTagValueList& other, bool withTimecodes);
    // Sets the first pair of that tag to value, or appends a new pair; a null
    // value removes the pair instead (and adds nothing when there is none).
    void set(const ZtStr& tag, const ZtStr& value);
    // set of each of other's pairs: other's values win.
    void merge(const ZaTagValueList& other);
    // set of each of other's pairs whose tag this list has no value for
    // (timecode tags only withTimecodes): this list's values win.
    void addMissing(const ZaTagValueList& other, bool withTimecodes);
    bool operator==(const ZaTagValueList& other) const;
    bool operator!=(const ZaTagValueList& other) const { return !(*this == other); }

    // Append without looking for an equal tag.
    void appendPair(const ZaTagValuePair& pair) { append(pair); }
    void appendList(const ZaTagValueList& other) { ZtList<ZaTagValuePair>::appendList(other); }
    void removeLast();
    // clear() (from the list) removes and deletes every pair.
};

// The value of the first pair with that tag; a null string when none.
ZtStr ZaTagValue(const ZaTagValueList& list, const ZtStr& tag);
bool ZaIsTimecodeTag(const ZtStr& tag);

// The one-line text form; the empty string for an empty or null list.
ZtStr ZaFormatTags(const ZaTagValueList& list, bool colonForm);
ZtStr ZaFormatTags(const ZaTagValueList* list, bool colonForm);
// True when the text form of the list reads back as the same pairs: no value
// holds a line feed, and every tag is one token that does not begin with a
// double quote. Otherwise adds an error naming the first bad tag (after the
// context, when one is given) and returns false. A null list fits.
bool ZaTagsFitOneLine(const ZaTagValueList* list, const ZtStr& context, ZtErrorState& errors);

// A tag the user may set: not reserved ("$$..."), not empty, no blank, tab,
// line feed or carriage return.
bool ZaIsValidTag(const ZtStr& tag);

// --- Helpers on a frame's tag-list pointer
bool ZaTagListsEqual(const ZaTagValueList* a, const ZaTagValueList* b);
// set through the pointer: the list is made when a pair is stored and
// deleted (the pointer nulled) when it is left without pairs.
void ZaSetTag(ZaTagValueList*& list, const ZtStr& tag, const ZtStr& value);
// target becomes a copy of source (null for a null source; a list, possibly
// empty, otherwise), timecode tags only withTimecodes.
void ZaAssignTagList(ZaTagValueList*& target, ZaTagValueList* const& source, bool withTimecodes);
// Merges source into target (a full copy for a null target).
void ZaMergeTagList(ZaTagValueList*& target, ZaTagValueList* const& source);
void ZaAddMissingTags(ZaTagValueList*& target, ZaTagValueList* const& source, bool withTimecodes);
// Deletes the list; the pointer itself is left as it is.
void ZaDeleteTagList(ZaTagValueList* const& list);

// Parses (tag, value) pairs off the front of text into the list pointer,
// later equal tags replacing earlier values. The pairs stored before a
// failure stay; a failure adds its messages to errors, then "Unable to read
// tag value pair.".
void ZaParseTags(ZtStr& text, ZaTagValueList*& list, bool colonForm, ZtErrorState& errors);
void ZaParseColonTags(ZtStr& text, ZaTagValueList*& list, ZtErrorState& errors);
