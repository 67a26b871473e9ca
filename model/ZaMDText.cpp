/*
 * Finds the place of damage in section texts, walks a section's entries, checks names and formats
 * numbers. ZaMDEntries draws entries from its stream through ZtReadTag; between two entries its
 * error mark tells whether handling the last one failed, and then the noted place is carried to a
 * line of its own text. Nested sections repeat this, so a place moves outward one level at a time.
 * The state they share is one pointer per thread. For output, ZaMDLines gathers text in a buffer
 * that must be flushed before the stream is used directly.
 */
#include "model/ZaMDText.h"

#include "base/ZtErrorState.h"
#include "base/ZtReadTag.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

// May still point into a text that is gone, so it is compared with a known range before anything
// is read through it.
thread_local const char* damage = nullptr;

// The end itself counts as inside, because a list cut short is noted at the place just past its
// last character.
bool within(const char* at, const char* from, size_t n) {
    return at && from && at >= from && at <= from + n;
}

// The start of the line `lines` line ends after p (at most end).
const char* lineAfter(const char* p, const char* end, int64_t lines) {
    for (; lines > 0 && p < end; --lines) {
        const void* newline = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (!newline)
            return end;
        p = static_cast<const char*>(newline) + 1;
    }
    return p;
}

}  // namespace

void ZaMDNoteDamage(const char* at) { damage = at; }

const char* ZaMDDamage() { return damage; }

// With numbers 3 and the lines "0 0 0", "1 0" and "2 0 0", the counts at the line ends are 3, 5
// and 8. Only 3 is a multiple of 3, so the result is the start of "1 0", the line that lost a
// number.
const char* ZaMDShortEntryLine(std::string_view list, int numbers) {
    const char* const end = list.data() + list.size();
    const char* from = list.data();  // just after the last line end with whole entries before
    long count = 0;                  // the numbers before p
    for (const char* p = list.data(); p < end;) {
        if (*p == '\n') {
            if (count % numbers == 0)
                from = p + 1;
            ++p;
        } else if (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else {
            ++count;
            while (p < end && !std::isspace(static_cast<unsigned char>(*p)))
                ++p;
        }
    }
    while (from < end && std::isspace(static_cast<unsigned char>(*from)))
        ++from;
    return from;
}

void ZaMDNoteEntryDamage(std::string_view text, const char* key) {
    if (const char* found = ZaMDPlaceOfEntry(text, key, -1))
        ZaMDNoteDamage(found);
}

const char* ZaMDPlaceIn(std::string_view text, const char* key,
                        const std::function<const char*(const ZaMDEntries&)>& within) {
    // Every block is taken where it stands, so places found in nested blocks are pointers into
    // this same text.
    ZaMDEntries entries(text, [](const ZtStr&) { return true; });
    while (entries.next())
        if (ZaMDIsKey(entries.key, key))
            if (const char* at = within(entries))
                return entries.sameLine(at);
    return nullptr;
}

const char* ZaMDPlaceOfEntry(std::string_view text, const char* key, int n,
                             const std::function<const char*(const ZaMDEntries&)>& within) {
    // A first pass counts the entries: n starts at -1 and goes up once for each, so three entries
    // leave 2, the number of the last.
    if (n < 0) {
        ZaMDPlaceIn(text, key, [&n](const ZaMDEntries&) {
            ++n;
            return nullptr;
        });
        if (n < 0)
            return nullptr;
    }
    return ZaMDPlaceIn(text, key, [&](const ZaMDEntries& entry) -> const char* {
        // Returning null for the entries before the n-th makes ZaMDPlaceIn go on to the next one.
        if (n-- != 0)
            return nullptr;
        const char* at = within ? within(entry) : nullptr;
        return at ? at : entry.tagPlace();
    });
}

void ZaMDEntries::start() {
    end_ = stream_.sbuf()->inputEnd();
    searchFrom_ = stream_.sbuf()->inputNext();
}

const char* ZaMDEntries::tagPlace() const {
    // The tagged reader passes white space and comment lines before a tag.
    const char* p = searchFrom_;
    for (;;) {
        while (p < end_ && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        // A comment line is skipped whole, and the blank test then starts again, since more blanks
        // or comments may follow.
        if (p == end_ || *p != '#')
            return p;
        p = lineAfter(p, end_, 1);
    }
}

int64_t ZaMDLineInEntry(const char* at, std::string_view block, const ZtStr& value, bool colonForm,
                        const ZtBlockLines* blockLines) {
    // The end of a text that ends a line (a list cut short) is a place of
    // its last line, not of the closing line after it.
    const auto lastLine = [&at](const char* text, size_t n) {
        if (n > 0 && at == text + n && at[-1] == '\n')
            --at;
    };
    // The text of a block starts on the line after its tag, hence the 1: a place on the block's
    // third line has two line ends before it and gives 3.
    if (block.data() && within(at, block.data(), block.size())) {
        lastLine(block.data(), block.size());
        return 1 + ZtCountLineEnds(block.data(), at);
    }
    if (value.isNull() || !within(at, value.chars(), static_cast<size_t>(value.length())))
        return -1;
    lastLine(value.chars(), static_cast<size_t>(value.length()));
    if (colonForm)
        return ZtCountLineEnds(value.chars(), at);
    const size_t offset = static_cast<size_t>(at - value.chars());
    return 1 + (blockLines ? blockLines->lineOf(ZaMDTextOf(value), offset)
                           : ZtCountLineEnds(value.chars(), at));
}

const char* ZaMDEntries::sameLine(const char* at) const {
    // A block read here keeps every line.
    const int64_t line = ZaMDLineInEntry(at, block, value, colonForm, nullptr);
    return line < 0 ? tagPlace() : lineAfter(tagPlace(), end_, line);
}

void ZaMDEntries::noteFailedEntry() {
    // The mark covers just the time since the entry was handed out. Once a damage is noted here,
    // later ones are passed over, so the first stays.
    if (damageNoted_ || !entryMark_ || !entryMark_->errorAdded())
        return;
    damageNoted_ = true;
    ZaMDNoteDamage(sameLine(ZaMDDamage()));
}

bool ZaMDEntries::next() {
    // Must come before the fields are reset: placing the damage needs the old block, value and
    // searchFrom_.
    noteFailedEntry();
    entryMark_.reset();
    key = nullptr;
    value = nullptr;
    colonForm = false;
    searchFrom_ = stream_.sbuf()->inputNext();
    if (!ZtReadTag(stream_, key, value, &colonForm, inPlace_, &block)) {
        failed_ = true;
        if (!damageNoted_)
            ZaMDNoteDamage(tagPlace());
        damageNoted_ = true;
        return false;
    }
    // A null key after a successful read is the end of the text, so failed() stays false.
    if (key.isNull())
        return false;
    entryMark_.emplace();
    return true;
}

bool ZaMDReadName(const ZaMDEntries& entry, ZtStr& name, const char* spaceMessage,
                  const char* invalidMessage) {
    // A colon value with a blank gets both messages, a block just the second. On failure name
    // keeps its old value.
    if (entry.colonForm && ZaMDHasBlank(entry.value))
        ZtError("%s", spaceMessage);
    if (!entry.colonForm || ZaMDHasBlank(entry.value)) {
        ZtError("%s", invalidMessage);
        return false;
    }
    name = entry.value;
    return true;
}

bool ZaMDHasBlank(const ZtStr& name) {
    // A line continuation can put a line end inside a value; a name holding
    // one could never be written back as one entry.
    return name.findChar(' ') || name.findChar('\t') || name.findChar('\n') || name.findChar('\r');
}

bool ZaMDIsPrintableName(const ZtStr& name) {
    // An empty name passes. Bytes above 0x7e are refused whether char is signed (they are then
    // negative) or not.
    for (const char* p = name.chars(); *p; ++p)
        if (*p < 0x21 || *p > 0x7e)
            return false;
    return true;
}

bool ZaMDIsRootParentName(const ZtStr& name) { return name.compareNoCase("GLOBAL") == 0; }

void ZaMDUnrecognizedKey(const ZtStr& key, const char* tail) {
    ZtAddError(ZtStr("Unrecognized key word \"") + key + "\"" + tail);
}

void ZaMDWriteFloat(std::ostream& os, float value) {
    char buf[ZtLongestNumberText];
    os.write(buf, ZtFloatText(buf, value) - buf);
}

void ZaMDWriteFloats(std::ostream& os, const float* values, int n) {
    char buf[ZtLongestNumberText * 8];
    char* p = buf;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            *p++ = ' ';
        p = ZtFloatText(p, values[i]);
        // Room for a blank and the longest number.
        if (buf + sizeof buf - p < ZtLongestNumberText + 1) {
            os.write(buf, p - buf);
            p = buf;
        }
    }
    os.write(buf, p - buf);
}

void ZaMDWriteInt(std::ostream& os, int value) {
    // The longest int, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room.
    char buf[16];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    os.write(buf, r.ptr - buf);
}

ZaMDLines::ZaMDLines(std::ostream& os, const char* indent) : os_(os), p_(buffer_) {
    const size_t n = std::strlen(indent);
    // A longer indentation is cut to kIndent characters, the room that next() and end() reckon
    // with.
    indentLength_ = n < size_t(kIndent) ? n : size_t(kIndent);
    std::memcpy(indent_, indent, indentLength_);
}

void ZaMDLines::startLine() {
    if (started_)
        return;
    std::memcpy(p_, indent_, indentLength_);
    p_ += indentLength_;
    started_ = true;
}

// A flush in the middle of a line leaves started_ and first_ alone, so the line goes on without a
// second indentation.
char* ZaMDLines::next() {
    // The indentation, a value, its blank and the line end always fit
    // behind p_.
    if (buffer_ + sizeof buffer_ - p_ < kIndent + kValueRoom + 1)
        flush();
    if (!started_)
        startLine();
    else if (!first_)
        *p_++ = ' ';
    first_ = false;
    return p_;
}

void ZaMDLines::floats(const float* values, int n) {
    for (int i = 0; i < n; ++i)
        p_ = ZtFloatText(next(), values[i]);
}

void ZaMDLines::integer(int value) {
    p_ = std::to_chars(next(), buffer_ + sizeof buffer_, value).ptr;
}

void ZaMDLines::pair(int first, int second) {
    char* p = std::to_chars(next(), buffer_ + sizeof buffer_, first).ptr;
    *p++ = '/';
    p_ = std::to_chars(p, buffer_ + sizeof buffer_, second).ptr;
}

bool ZaMDLines::end(bool lineEnd) {
    // A line without values still gets its indentation, so room for that and the line end is made
    // first.
    if (buffer_ + sizeof buffer_ - p_ < kIndent + 1)
        flush();
    startLine();
    if (lineEnd)
        *p_++ = '\n';
    started_ = false;
    first_ = true;
    // Shows a failure of text already handed over; what is still gathered is not tested until
    // flush().
    return !os_.fail();
}

bool ZaMDLines::flush() {
    if (p_ > buffer_)
        os_.write(buffer_, p_ - buffer_);
    // The buffer is emptied even when the write failed, so a failed stream cannot make it
    // overflow.
    p_ = buffer_;
    return !os_.fail();
}

ZtStr ZaMDReadAll(std::istream& is) {
    std::string all((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    // The text is cut at its first zero byte, as the conversion goes through a C string.
    return ZtStr(all.c_str());
}
