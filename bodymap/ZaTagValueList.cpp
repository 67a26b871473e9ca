/*
 * Keeps a frame's ordered tag pairs and turns them into one line of text and back. Lookup and set
 * act on the first pair of a tag, so repeats left by a plain append stay hidden behind it. The
 * pointer helpers create or delete the list around these operations. Parsing takes pairs off the
 * front of the text one at a time, with an index of first pairs standing in for the list search.
 */
#include "bodymap/ZaTagValueList.h"

#include <string>
#include <unordered_map>

const char* const ZaTimecodeTagPrefix = "$$tc_";

namespace {

// The delimiters of a tag or an unquoted value.
const char* const kTokenDelims = " \t\n\r";

}  // namespace

bool ZaIsTimecodeTag(const ZtStr& tag) { return tag.comparePrefix(ZaTimecodeTagPrefix) == 0; }

// ---------------------------------------------------------------------------
// The list

ZaTagValueList::ZaTagValueList(const ZaTagValueList& other, bool withTimecodes) {
    assign(other, withTimecodes);
}

void ZaTagValueList::assign(const ZaTagValueList& other, bool withTimecodes) {
    // Without this test the clear below would empty the source before it is copied.
    if (&other == this)
        return;
    clear();
    for (ZaTagValuePair& p : other.items())
        if (withTimecodes || !ZaIsTimecodeTag(p.tag))
            append(p);
}

void ZaTagValueList::set(const ZtStr& tag, const ZtStr& value) {
    ZtDLListCursor c(*this);
    for (; !c.isDone(); c.next()) {
        ZaTagValuePair* p = static_cast<ZaTagValuePair*>(c.data());
        // Only the first match is touched, then the walk ends: removing a from a=1, a=2 leaves
        // a=2, which later lookups find.
        if (p->tag == tag) {
            if (value.isNull())
                delete static_cast<ZaTagValuePair*>(c.remove());
            else
                p->value = value;
            return;
        }
    }
    if (!value.isNull())
        append(ZaTagValuePair{tag, value});
}

void ZaTagValueList::merge(const ZaTagValueList& other) {
    if (&other == this)
        return;
    // Tags new to this list land at its end in other's order; of repeated tags in other, the last
    // value wins.
    for (ZaTagValuePair& p : other.items())
        set(p.tag, p.value);
}

void ZaTagValueList::addMissing(const ZaTagValueList& other, bool withTimecodes) {
    if (&other == this)
        return;
    for (ZaTagValuePair& p : other.items()) {
        if (!withTimecodes && ZaIsTimecodeTag(p.tag))
            continue;
        // Looked up afresh for each pair, so the first of repeated tags in other wins: b=1, b=2
        // adds b=1, where merge would end with b=2.
        if (ZaTagValue(*this, p.tag).isNull())
            set(p.tag, p.value);
    }
}

// Order counts: a=1, b=2 differs from b=2, a=1. Equal counts are settled first, so both cursors
// finish together.
bool ZaTagValueList::operator==(const ZaTagValueList& other) const {
    if (count() != other.count())
        return false;
    ZtDLListReadCursor a(*this), b(other);
    for (; !a.isDone() && !b.isDone(); a.next(), b.next()) {
        const ZaTagValuePair* p = static_cast<const ZaTagValuePair*>(a.data());
        const ZaTagValuePair* q = static_cast<const ZaTagValuePair*>(b.data());
        if (p->tag != q->tag || p->value != q->value)
            return false;
    }
    return true;
}

void ZaTagValueList::removeLast() {
    // Removing a node only unlinks it, so the pair is deleted here; an empty list is left as it
    // is.
    if (ZtDLListNode* n = last())
        delete static_cast<ZaTagValuePair*>(remove(n));
}

// ---------------------------------------------------------------------------
// Lookup, text form, checks

ZtStr ZaTagValue(const ZaTagValueList& list, const ZtStr& tag) {
    // A pair stored with a null value gives the same result as no pair at all.
    for (ZaTagValuePair& p : list.items())
        if (p.tag == tag)
            return p.value;
    return ZtStr();
}

ZtStr ZaFormatTags(const ZaTagValueList& list, bool colonForm) {
    // Gathered in one buffer: appending each piece to a string would copy
    // the line once per piece.
    std::string out;
    // Two blanks go between pairs but not before the first, so the line has no leading or trailing
    // blanks.
    bool first = true;
    for (ZaTagValuePair& p : list.items()) {
        if (!first)
            out += "  ";
        first = false;
        if (colonForm)
            out += ':';
        out.append(p.tag.chars(), static_cast<size_t>(p.tag.length()));
        out += " \"";
        // Backslashes and double quotes get a backslash before them.
        for (const char* c = p.value.chars(); *c; ++c) {
            if (*c == '\\' || *c == '"')
                out += '\\';
            out += *c;
        }
        out += '"';
    }
    return ZtStr(out.data(), static_cast<int>(out.size()));
}

ZtStr ZaFormatTags(const ZaTagValueList* list, bool colonForm) {
    return list ? ZaFormatTags(*list, colonForm) : ZtStr("");
}

namespace {

// A tag that the parser reads back as itself: one whole token that does not
// open a quoted string.
bool isOneToken(const ZtStr& tag) {
    if (tag.isNull() || tag.length() == 0)
        return false;
    // The first token of "a b" is "a", which differs from the whole tag, so a tag with a delimiter
    // in it is refused.
    ZtStr token = tag.firstToken(kTokenDelims);
    return !token.isNull() && token == tag;
}

}  // namespace

bool ZaTagsFitOneLine(const ZaTagValueList* list, const ZtStr& context, ZtErrorState& errors) {
    if (!list)
        return true;
    for (ZaTagValuePair& p : list->items()) {
        const char* problem = nullptr;
        // isOneToken comes first because it rejects null and empty tags, so the character test
        // always has a character to read. A leading double quote is refused since parseOnePair
        // rejects such a tag.
        if (!isOneToken(p.tag) || p.tag.chars()[0] == '"')
            problem = "is not a single word";
        else if (p.value.findChar('\n'))
            problem = "has a value that holds a line break";
        if (!problem)
            continue;
        ZtStr text(context.isNull() ? "" : context.chars());
        if (text.length() > 0)
            text += ": ";
        text += "The tag \"";
        text += p.tag;
        text += "\" ";
        text += problem;
        text += " and cannot be written on one line.";
        // The check stops at the first bad pair, so one call adds at most one message.
        errors.addError(text);
        return false;
    }
    return true;
}

bool ZaIsValidTag(const ZtStr& tag) {
    // The reserved prefix "$$" also covers the timecode tags, which begin with "$$tc_".
    if (tag.comparePrefix("$$") == 0)
        return false;
    return isOneToken(tag);
}

// ---------------------------------------------------------------------------
// Pointer helpers

bool ZaTagListsEqual(const ZaTagValueList* a, const ZaTagValueList* b) {
    // Also settles two null pointers. Past this point a null list and an empty one count as
    // different.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return *a == *b;
}

void ZaSetTag(ZaTagValueList*& list, const ZtStr& tag, const ZtStr& value) {
    // A list is made even for a null value; the removal then finds nothing and the empty list is
    // deleted below, so the pointer ends null again.
    if (!list)
        list = new ZaTagValueList;
    list->set(tag, value);
    if (list->isEmpty()) {
        delete list;
        list = nullptr;
    }
}

void ZaAssignTagList(ZaTagValueList*& target, ZaTagValueList* const& source,
                     bool withTimecodes) {
    if (&target == &source)
        return;
    if (!source) {
        delete target;
        target = nullptr;
    } else if (target) {
        // An existing list object is refilled, not replaced, so other pointers to the list stay
        // valid, though pointers to its old pairs do not.
        target->assign(*source, withTimecodes);
    } else {
        target = new ZaTagValueList(*source, withTimecodes);
    }
}

// A null target takes a plain copy, repeats included: a=1, a=2 stays two pairs, while merging into
// a list without a gives the single pair a=2.
void ZaMergeTagList(ZaTagValueList*& target, ZaTagValueList* const& source) {
    if (!source)
        return;
    if (target)
        target->merge(*source);
    else
        target = new ZaTagValueList(*source);
}

void ZaAddMissingTags(ZaTagValueList*& target, ZaTagValueList* const& source,
                      bool withTimecodes) {
    if (!source)
        return;
    // As in ZaMergeTagList, a null target is a straight copy; here the timecode filter applies on
    // both ways.
    if (target)
        target->addMissing(*source, withTimecodes);
    else
        target = new ZaTagValueList(*source, withTimecodes);
}

void ZaDeleteTagList(ZaTagValueList* const& list) { delete list; }

// ---------------------------------------------------------------------------
// Parsing

namespace {

// The first pair of each tag in the list being parsed into, so that a long
// list is not searched once for every pair read.
using TagIndex = std::unordered_map<std::string, ZaTagValuePair*>;

std::string tagKey(const ZtStr& tag) {
    return std::string(tag.chars(), static_cast<size_t>(tag.length()));
}

// ZaSetTag for a value that is never null, through the index.
void setIndexed(ZaTagValueList*& list, TagIndex& index, const ZtStr& tag, const ZtStr& value) {
    std::string key = tagKey(tag);
    auto found = index.find(key);
    if (found != index.end()) {
        // The index points at pairs inside the list, so no pair may be removed while a parse is
        // running. Overwriting in place keeps the tag's original position.
        found->second->value = value;
        return;
    }
    // The list is made only once a pair is ready to store, so text that yields no pairs leaves a
    // null pointer null.
    if (!list)
        list = new ZaTagValueList;
    list->appendPair(ZaTagValuePair{tag, value});
    // The address indexed is that of the pair stored in the list, not of the temporary passed to
    // appendPair.
    index.emplace(std::move(key), list->lastItem());
}

// One pair off the front of text; false when the parse stops (with or
// without a message).
bool parseOnePair(ZtStr& text, ZaTagValueList*& list, TagIndex& index, bool colonForm,
                  ZtErrorState& errors) {
    // Running out of text is the normal end of a parse and adds no message.
    if (text.isNull() || text.length() == 0)
        return false;
    text.stripLeading();
    if (colonForm) {
        // A line that is not a tag list (a column caption) yields no pairs.
        if (text.chars()[0] != ':')
            return false;
        text.remove(0, 1);
    }
    ZtStr tag;
    if (!text.parseToken(kTokenDelims, &tag, errors) || tag.isNull()) {
        errors.error("Unable to read tag.");
        return false;
    }
    if (tag.chars()[0] == '"') {
        errors.error("Invalid tag: \"%s\"", tag.chars());
        return false;
    }
    text.stripLeading();
    if (text.length() == 0) {
        // In the colon form a last tag without a value ends the parse quietly and is dropped; in
        // the plain form it is an error.
        if (!colonForm)
            errors.error("No value exists for tag: \"%s\"", tag.chars());
        return false;
    }
    // A tag without a value followed by another tag ends the list.
    if (colonForm && text.chars()[0] == ':')
        return false;
    ZtStr value;
    // Only a quoted value can hold blanks; an unquoted one ends at the first delimiter.
    bool ok = text.chars()[0] == '"' ? text.parseQuoted(&value, errors)
                                     : text.parseToken(kTokenDelims, &value, errors);
    if (!ok) {
        errors.error("Unable to read value for tag \"%s\".", tag.chars());
        return false;
    }
    setIndexed(list, index, tag, value);
    return true;
}

}  // namespace

void ZaParseTags(ZtStr& text, ZaTagValueList*& list, bool colonForm, ZtErrorState& errors) {
    // Set before any parsing, so that errors already held by the caller do not bring on the
    // closing message.
    ZtErrorMark mark(errors);
    TagIndex index;
    if (list)
        for (ZaTagValuePair& p : list->items())
            index.emplace(tagKey(p.tag), &p);   // the first pair of a tag is the one set
    // Each call takes one pair off text. From :a "1"  :b "2"  :a "3" the list becomes a=3, b=2:
    // the third pair finds a in the index and overwrites it.
    while (parseOnePair(text, list, index, colonForm, errors)) {
    }
    if (mark.errorAdded())
        errors.error("Unable to read tag value pair.");
}

void ZaParseColonTags(ZtStr& text, ZaTagValueList*& list, ZtErrorState& errors) {
    ZaParseTags(text, list, true, errors);
}
