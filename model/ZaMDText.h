// Small pieces shared by the section readers and writers of the version-2
// model file: where a failed read's damage lies, the entries of a section,
// keyword tests, the name checks, the "Unrecognized key word"
// message, and numbers written as the stream's default float output
// writes them (six significant digits), without going through the stream's
// formatting for each number.
#pragma once

#include "base/ZtErrorState.h"
#include "base/ZtNumberWriter.h"
#include "base/ZtStr.h"
#include "base/ZtStream.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string_view>

class ZaMDEntries;
class ZtBlockLines;

// --- Where a section's text is damaged
//
// A read that fails names the line of the damage: the place in the text
// where a reader met what it could not take. A reader of a list notes that
// place (ZaMDNoteDamage); a failed entry that noted none has its own line
// noted by the ZaMDEntries that handed it out, and each ZaMDEntries carries
// a place noted in a value it copied (a block that could not be taken where
// it stands) over to the same line of its own text. So the top-level reader
// finds the place in the text of its own entry and counts its line there.
// Nothing is counted unless a read fails; the top-level reader empties the
// place before each entry, and a place outside the failed entry's text is
// not taken.
void ZaMDNoteDamage(const char* at);
// The place noted last on this thread, or null.
const char* ZaMDDamage();
// Notes the place of the tag of the last entry with the key (any letter
// case) in a section's text: for a check made once the section was read
// whole. Nothing when no entry has it.
void ZaMDNoteEntryDamage(std::string_view text, const char* key);
// Where in a section's text lies what a check refused once the text was
// read (the text the check's data was read from): the first place that
// `within` gives in the entries with the key (any letter case), in order,
// a place in the entry's own text (entries.text()) or its tagPlace(),
// carried to the same line of text. Null when it gives none.
const char* ZaMDPlaceIn(std::string_view text, const char* key,
                        const std::function<const char*(const ZaMDEntries&)>& within);
// The same in the n-th entry with the key alone (from 0; -1 for the last),
// its tag when within is empty or gives null; null when text holds no such
// entry.
const char* ZaMDPlaceOfEntry(std::string_view text, const char* key, int n,
                             const std::function<const char*(const ZaMDEntries&)>& within = {});
// Where a list of entries of `numbers` numbers each, written one entry a
// line, went wrong when its numbers ran out part way through an entry at
// its end: the first number after the last line end at which the numbers
// before made whole entries, which starts the line holding too few or too
// many; the end of the list when no number follows such a line end. For
// the damage of a list whose reading met its end too early (the reading
// itself takes any white space between numbers, so it finds out only at
// the end).
const char* ZaMDShortEntryLine(std::string_view list, int numbers);
// The line of the place at in an entry's text, counted from the line of
// its tag as 0: in its block where it stands, or in its value (a colon
// value starts on the tag's line, a copied block on the next; blockLines,
// when given, tells the lines its blank runs lost). -1 when at lies in
// neither.
int64_t ZaMDLineInEntry(const char* at, std::string_view block, const ZtStr& value, bool colonForm,
                        const ZtBlockLines* blockLines);

// The entries of one section's text, read one after the other with the
// tagged reader:
//     ZaMDEntries entries(text);
//     while (entries.next()) ... entries.key, entries.value, entries.colonForm
//     if (entries.failed()) ... (the syntax error is on the global state)
// A section with large blocks names the keys whose blocks it takes where
// they stand in its text (inPlace, see ZtReadTag) and reads their text
// through text() instead of value; it must read them the same whatever
// blanks and tabs start their lines.
// An entry during which an error was added, and an entry the tagged
// syntax refuses, is where the damage lies (see above): the first of them
// is noted when the next entry is asked for or the object goes.
class ZaMDEntries {
public:
    explicit ZaMDEntries(const ZtStr& text) : stream_(text.chars()) { start(); }
    ZaMDEntries(std::string_view text, bool (*inPlace)(const ZtStr& key))
        : stream_(text.data(), text.size()), inPlace_(inPlace) {
        start();
    }
    ~ZaMDEntries() { noteFailedEntry(); }
    ZaMDEntries(const ZaMDEntries&) = delete;
    ZaMDEntries& operator=(const ZaMDEntries&) = delete;
    // True with the next entry; false at the end of the text or after a
    // syntax error.
    bool next();
    bool failed() const { return failed_; }
    // The entry's text: its block where it stands, or the value.
    std::string_view text() const {
        return block.data() ? block : std::string_view(value.chars(), value.length());
    }
    // Where the tag of the entry read last stands in the text.
    const char* tagPlace() const;
    // The place in the text on the line of at, a place in the text of the
    // entry read last (its block or its value); its tag's when at lies in
    // neither.
    const char* sameLine(const char* at) const;

    ZtStr key;
    ZtStr value;
    bool colonForm = false;
    std::string_view block;  // a block taken in place (value then null), or empty

private:
    void start();
    // Notes the damage of the entry handed out last when an error was
    // added since, unless a damage was noted here before.
    void noteFailedEntry();

    ZtISStream stream_;
    bool (*inPlace_)(const ZtStr& key) = nullptr;
    bool failed_ = false;
    const char* end_ = nullptr;             // the end of the text
    const char* searchFrom_ = nullptr;      // where the search for the last entry's tag began
    std::optional<ZtErrorMark> entryMark_;  // made when the last entry was handed out
    bool damageNoted_ = false;
};

// A whole section text as the stream over its characters reads it: up to
// its first zero byte.
inline std::string_view ZaMDTextOf(const ZtStr& text) { return text.chars(); }

// Keywords are compared without regard to letter case. A section tests each
// key against several words, most of which differ in their first letter:
// that letter is looked at before the whole word.
inline bool ZaMDIsKey(const ZtStr& key, const char* word) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return upper(key.chars()[0]) == upper(word[0]) && key.compareNoCase(word) == 0;
}
// The name holds a blank, a tab or a line end.
bool ZaMDHasBlank(const ZtStr& name);
// Every character is an ASCII letter, digit or punctuation mark.
bool ZaMDIsPrintableName(const ZtStr& name);
// A PARENT_NAME that makes its body a root: "GLOBAL" in any letter case.
bool ZaMDIsRootParentName(const ZtStr& name);
// The name every model gives body 0, which no file carries.
inline constexpr const char* ZaMDReferenceBodyName = "ReferenceSystemZero";
// A name entry: colon form, no blank or tab. On success name becomes the
// value; otherwise spaceMessage (when the value holds a blank or a tab)
// and invalidMessage are added and the result is false.
bool ZaMDReadName(const ZaMDEntries& entry, ZtStr& name, const char* spaceMessage,
                  const char* invalidMessage);
// "Unrecognized key word \"<key>\"" followed by tail (for example "." or
// " in BODY section.").
void ZaMDUnrecognizedKey(const ZtStr& key, const char* tail);

// The rest of the stream as one text, for the stream forms of the section
// readers (which read the text of their block).
ZtStr ZaMDReadAll(std::istream& is);

// "%g" with six significant digits, as `os << value` writes with the
// stream's default settings. A number that is not finite reads back as
// nothing: the writer refuses one before it writes (checkWritable).
void ZaMDWriteFloat(std::ostream& os, float value);
// The values separated by single blanks.
void ZaMDWriteFloats(std::ostream& os, const float* values, int n);
void ZaMDWriteInt(std::ostream& os, int value);

// The lines of one large list (points, indices, weights), gathered in a
// buffer and handed to the stream many lines at a time: a stream call costs
// more than the few characters of a number, and a list made one a line (a
// dozen a line when each number and blank went on its own). The text is
// what ZaMDWriteFloats and ZaMDWriteInt write, with single blanks between
// a line's values, each line after the indentation; a line longer than the
// buffer goes out a piece at a time. Nothing else may go to the stream
// until flush(). Whether the stream took it all shows in the stream's
// state.
//     ZaMDLines lines(os, "    ");
//     for (...) {
//         lines.floats(xyz, 3);
//         lines.integer(index);
//         if (!lines.end())      // "    x y z index\n"
//             break;             // the stream failed
//     }
//     if (!lines.flush()) ...    // the stream failed
class ZaMDLines {
public:
    // Lines starting with the indentation (at most kIndent characters).
    ZaMDLines(std::ostream& os, const char* indent);
    // Hands over what is still gathered.
    ~ZaMDLines() { flush(); }
    ZaMDLines(const ZaMDLines&) = delete;
    ZaMDLines& operator=(const ZaMDLines&) = delete;

    // Each value after a blank, but for the line's first.
    void floats(const float* values, int n);
    void integer(int value);
    // "first/second", a textured entry.
    void pair(int first, int second);
    // Ends the line (with a line end when asked); the next value starts a
    // new one. False once the stream has failed.
    bool end(bool lineEnd = true);
    // Hands the gathered text to the stream; false when the stream failed.
    bool flush();

    static constexpr int kIndent = 16;

private:
    // Room for the indentation or a blank, one value and a line end, the
    // gathered text written out first when it is short; the place of the
    // value.
    char* next();
    // The indentation, when the line has none yet.
    void startLine();

    static constexpr int kValueRoom = ZtLongestNumberText + 1;  // a blank and the longest number
    std::ostream& os_;
    char indent_[kIndent];
    size_t indentLength_;
    char* p_;
    bool started_ = false;  // the line has its indentation
    bool first_ = true;     // no value on the line yet
    char buffer_[16384];
};
