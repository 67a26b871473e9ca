// Small pieces shared by the section readers and writers of the version-2
// model file: keyword tests, the name checks, the "Unrecognized key word"
// message, and numbers written as the stream's default float output
// writes them (six significant digits), without going through the stream's
// formatting for each number.
#pragma once

#include "base/ZtStr.h"
#include "base/ZtStream.h"

#include <iosfwd>
#include <string_view>

// The entries of one section's text, read one after the other with the
// tagged reader:
//     ZaMDEntries entries(text);
//     while (entries.next()) ... entries.key, entries.value, entries.colonForm
//     if (entries.failed()) ... (the syntax error is on the global state)
// A section with large blocks names the keys whose blocks it takes where
// they stand in its text (inPlace, see ZtReadTag) and reads their text
// through text() instead of value; it must read them the same whatever
// blanks and tabs start their lines.
class ZaMDEntries {
public:
    explicit ZaMDEntries(const ZtStr& text) : stream_(text.chars()) {}
    ZaMDEntries(std::string_view text, bool (*inPlace)(const ZtStr& key))
        : stream_(text.data(), text.size()), inPlace_(inPlace) {}
    // True with the next entry; false at the end of the text or after a
    // syntax error.
    bool next();
    bool failed() const { return failed_; }
    // The entry's text: its block where it stands, or the value.
    std::string_view text() const {
        return block.data() ? block : std::string_view(value.chars(), value.length());
    }

    ZtStr key;
    ZtStr value;
    bool colonForm = false;
    std::string_view block;  // a block taken in place (value then null), or empty

private:
    ZtISStream stream_;
    bool (*inPlace_)(const ZtStr& key) = nullptr;
    bool failed_ = false;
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
