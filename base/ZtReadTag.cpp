#include "base/ZtReadTag.h"

#include "base/ZtBlockMarks.h"
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// True when p up to end holds only blanks, tabs and possibly a '#' comment.
bool onlyBlanksOrComment(const char* p, const char* end) {
    for (; p < end; ++p) {
        if (*p == '#')
            return true;
        if (!isBlank(*p))
            return false;
    }
    return true;
}

bool onlyBlanksOrComment(const std::string& s, size_t pos) {
    return onlyBlanksOrComment(s.data() + pos, s.data() + s.size());
}

// One line of the block from the stream, without its line end ("\r\n" counts
// as one). False when the input ended before a line end, and when the line
// is longer than a reader takes (*tooLong then set, the error reported).
// ZtReadLine searches the stream's buffer in bulk, which matters for blocks
// of millions of lines.
bool readBlockLine(std::istream& in, std::string& line, bool* tooLong) {
    switch (ZtReadLine(in, line)) {
    case ZtLineRead::TooLong: *tooLong = true; return false;
    case ZtLineRead::Last: return false;
    case ZtLineRead::Line: break;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// Passes over blanks, tabs and line ends up to the first other character
// (or the end): runs of blank lines, and the blanks that start the next
// line, which the readers skip anyway (anyWhiteSpace: every white-space
// character, as the tag line's start is stripped of). The line ends among
// them. Taken straight from the stream's buffer, so that a file
// of millions of blank lines is passed at the speed its text arrives.
int64_t skipBlankRun(std::istream& in, bool anyWhiteSpace) {
    std::streambuf* buf = in.rdbuf();
    if (!in.good() || !buf)
        return 0;
    int64_t lineEnds = 0;
    int c = buf->sgetc();
    while (c == ' ' || c == '\t' || c == '\n' ||
           (anyWhiteSpace && c != std::char_traits<char>::eof() && std::isspace(c))) {
        lineEnds += c == '\n';
        c = buf->snextc();
    }
    if (c == std::char_traits<char>::eof())
        in.setstate(std::ios_base::eofbit);
    return lineEnds;
}

// A value joined from continuation lines grows past what a reader takes:
// reported as a line too long, the value's start shown.
bool joinedTooLong(const std::string& joined) {
    if (static_cast<int64_t>(joined.size()) <= ZtMaxTextLine)
        return false;
    ZtAddTextTooLong("Line", joined.data(), joined.size());
    return true;
}

// The text of a block is gathered in one buffer per thread, kept between
// blocks while a ZtReadTagBufferScope is open, so that reading a large
// block, and the blocks inside it, does not allocate and touch fresh
// memory for each of them. Without a scope, a buffer that grew past
// kKeptCapacity is freed after its block.
const size_t kKeptCapacity = 1 << 16;
const std::streamsize kMaxReserve = 1 << 26;
thread_local std::string blockBuffer;
thread_local int bufferScopes = 0;

// The line of the input where the reading of an entry met a fault (see
// ZtReadTagOptions::faultLine), the line read last: the line the stream
// stands in, or the one before when the stream stands after a line end
// (a line refused as too long may have been read to its end).
void noteFaultLine(std::istream& in, int64_t* faultLine) {
    if (!faultLine)
        return;
    std::streambuf* buf = in.rdbuf();
    const int before = buf ? buf->sungetc() : std::char_traits<char>::eof();
    if (before != std::char_traits<char>::eof())
        buf->sbumpc();
    *faultLine = std::max<int64_t>(0, ZtStreamLine(in) - (before == '\n' ? 1 : 0));
}

bool readBlock(std::istream& in, const ZtStr& tag, ZtStr& value, bool blankRunsAsOne,
               ZtBlockLines* blockLines, int64_t* faultLine) {
    std::string& collected = blockBuffer;
    collected.clear();
    struct Trim {
        ~Trim() {
            if (bufferScopes == 0 && blockBuffer.capacity() > kKeptCapacity)
                std::string().swap(blockBuffer);
        }
    } trim;
    std::string line;
    int depth = 1;
    bool reserved = false;
    for (;;) {
        if (!reserved && collected.size() > kKeptCapacity) {
            // A large block: room for the rest of an in-memory input (up to
            // kMaxReserve) at once, instead of copying the text at each
            // doubling. Pages never written are never touched.
            std::streamsize rest = std::min<std::streamsize>(in.rdbuf()->in_avail(), kMaxReserve);
            if (rest > 0)
                collected.reserve(collected.size() + static_cast<size_t>(rest) + 1);
            reserved = true;
        }
        // Blank and comment lines contribute only their line ends; with
        // blankRunsAsOne a run of them gives one empty line, so that it
        // costs no memory however long it is.
        const auto addEmptyLines = [&collected, blankRunsAsOne, blockLines](int64_t n) {
            const size_t size = collected.size();
            if (!blankRunsAsOne) {
                collected.append(static_cast<size_t>(n), '\n');
                return;
            }
            int64_t kept = 0;
            if (size == 0 || collected[size - 1] != '\n' ||
                (size >= 2 && collected[size - 2] != '\n')) {
                collected += '\n';
                kept = 1;
            }
            if (blockLines && n > kept)
                blockLines->drop(collected.size(), n - kept);
        };
        if (const int64_t blankLines = skipBlankRun(in, false))
            addEmptyLines(blankLines);
        bool tooLong = false;
        bool ended = readBlockLine(in, line, &tooLong);
        if (tooLong) {
            noteFaultLine(in, faultLine);
            return false;
        }
        if (!ended && line.empty())
            break;   // end of input before the closing '}'
        size_t i = 0;
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const bool nothing = i == line.size() || line[i] == '#';
        if (nothing) {
            // A blank or comment line.
        } else if (line[i] == '}') {
            size_t k = i + 1;
            while (k < line.size() && isBlank(line[k]))
                ++k;
            if (k < line.size() && line[k] != '#') {
                ZtError("Invalid character ('%c') trailing '%c' for '%s'.", line[k], '}',
                        tag.chars());
                noteFaultLine(in, faultLine);
                return false;
            }
            if (--depth == 0) {
                value = ZtStr(collected.c_str());
                return true;
            }
            collected += '}';
        } else {
            collected.append(line, i, std::string::npos);
            // A '{' opens a level when only blanks or a comment follow it.
            for (size_t k = line.find('{', i); k != std::string::npos; k = line.find('{', k + 1))
                if (onlyBlanksOrComment(line, k + 1))
                    ++depth;
            if (ended && line.size() > i && line.back() == '\\') {
                // The line end is kept and the following lines are copied
                // as they are for as long as they continue; together they
                // are one line of the entry, bounded as one.
                const size_t joinedFrom = collected.size() - (line.size() - i);
                for (;;) {
                    collected += '\n';
                    ended = readBlockLine(in, line, &tooLong);
                    if (tooLong) {
                        noteFaultLine(in, faultLine);
                        return false;
                    }
                    collected += line;
                    if (static_cast<int64_t>(collected.size() - joinedFrom) > ZtMaxTextLine) {
                        ZtAddTextTooLong("Line", collected.data() + joinedFrom,
                                         collected.size() - joinedFrom);
                        noteFaultLine(in, faultLine);
                        in.setstate(std::ios_base::failbit);
                        return false;
                    }
                    if (!ended || line.empty() || line.back() != '\\')
                        break;
                }
            }
        }
        if (!ended)
            break;
        if (nothing)
            addEmptyLines(1);
        else
            collected += '\n';
    }
    ZtAddError(ZtStr("Hit end of file without reading '}' for tag ") + tag);
    return false;
}

// What the search for the end of a block may take as known. rootStart up
// to rootEnd: the text of the innermost ZtReadTagBufferScope opened for an
// input in memory (null without one). start up to end: the last block found
// in place in that text by a search through its characters (up to its
// closing line), and marks the first block mark of each of its lines that
// holds one, in order: the lines such a search looks at.
struct KnownMarks {
    const char* rootStart = nullptr;
    const char* rootEnd = nullptr;
    const char* start = nullptr;
    const char* end = nullptr;
    std::vector<const char*> marks;
};
thread_local KnownMarks knownMarks;
thread_local std::vector<const char*> foundMarks;

// The block that starts at the stream's position, found where it stands in
// an in-memory input when its lines are those readBlock would copy with
// only their leading blanks removed (see ZtReadTag.h); the stream then
// moves past its closing line. False, with nothing moved, for any other
// block, and for a block readBlock would refuse: readBlock then reads it
// and says what is wrong.
bool findBlockInPlace(std::istream& in, std::string_view* block) {
    ZtSStreamBuf* buf = dynamic_cast<ZtSStreamBuf*>(in.rdbuf());
    if (!buf || !buf->inputNext())
        return false;
    const char* const start = buf->inputNext();
    const char* const end = buf->inputEnd();
    // Inside the last block found in a scope's text the marks are known;
    // a block found in that text otherwise has its marks noted.
    const KnownMarks& known = knownMarks;
    const bool marksKnown = known.start && start >= known.start && end <= known.end;
    const bool noteMarks =
        !marksKnown && known.rootStart && start >= known.rootStart && end <= known.rootEnd;
    if (noteMarks)
        foundMarks.clear();
    auto nextMark = [&](const char* p) {
        if (!marksKnown)
            return ZtFindBlockMark(p, end);
        auto it = std::lower_bound(known.marks.begin(), known.marks.end(), p);
        return it == known.marks.end() || *it >= end ? end : *it;
    };
    int depth = 1;
    // p: the start of a line. A line without a block mark is text that
    // changes nothing here; the lines with one are looked at whole.
    for (const char* p = start;;) {
        const char* mark = nextMark(p);
        if (mark == end)
            return false;  // the input ends before the block does
        if (noteMarks)
            foundMarks.push_back(mark);
        while (mark > p && mark[-1] != '\n')
            --mark;
        p = mark;
        const size_t left = static_cast<size_t>(end - p);
        const void* newline = std::memchr(p, '\n', left);
        const size_t length =
            newline ? static_cast<size_t>(static_cast<const char*>(newline) - p) : left;
        const char* eol = p + length;
        const char* q = p;
        while (q < eol && isBlank(*q))
            ++q;
        if ((length > 0 && eol[-1] == '\r') || std::memchr(p, '\0', length))
            return false;
        if (q < eol && *q == '#')
            return false;
        if (q < eol && *q == '}') {
            if (depth == 1) {
                if (!onlyBlanksOrComment(q + 1, eol))
                    return false;
                *block = std::string_view(start, static_cast<size_t>(p - start));
                if (noteMarks) {
                    knownMarks.start = start;
                    knownMarks.end = p;
                    knownMarks.marks.swap(foundMarks);
                }
                if (eol == end) {
                    buf->skipInput(static_cast<size_t>(end - start));
                    in.setstate(std::ios_base::eofbit);  // as reading the last line would
                } else {
                    buf->skipInput(static_cast<size_t>(eol + 1 - start));
                }
                return true;
            }
            if (q + 1 != eol)
                return false;
            --depth;
        } else {
            if (eol == end || (eol > q && eol[-1] == '\\'))
                return false;
            for (const char* k = q; k < eol; ++k)
                if (*k == '{' && onlyBlanksOrComment(k + 1, eol))
                    ++depth;
        }
        if (eol == end)
            return false;
        p = eol + 1;
    }
}

}  // namespace

int64_t ZtBlockLines::lineOf(std::string_view value, size_t offset) const {
    offset = std::min(offset, value.size());
    int64_t line = ZtCountLineEnds(value.data(), value.data() + offset);
    for (const auto& d : dropped_)
        if (d.first <= offset)
            line += d.second;
    return line;
}

ZtReadTagBufferScope::ZtReadTagBufferScope() { ++bufferScopes; }

ZtReadTagBufferScope::ZtReadTagBufferScope(std::istream& input) : ZtReadTagBufferScope() {
    ZtSStreamBuf* buf = dynamic_cast<ZtSStreamBuf*>(input.rdbuf());
    if (!buf || !buf->inputNext())
        return;
    outerRoot_ = knownMarks.rootStart;
    outerRootEnd_ = knownMarks.rootEnd;
    ownsMarks_ = true;
    knownMarks.rootStart = buf->inputNext();
    knownMarks.rootEnd = buf->inputEnd();
    knownMarks.start = knownMarks.end = nullptr;
}

ZtReadTagBufferScope::~ZtReadTagBufferScope() {
    if (ownsMarks_) {
        // What was noted in this scope's text goes with it.
        knownMarks.rootStart = outerRoot_;
        knownMarks.rootEnd = outerRootEnd_;
        knownMarks.start = knownMarks.end = nullptr;
        std::vector<const char*>().swap(knownMarks.marks);
        std::vector<const char*>().swap(foundMarks);
    }
    if (--bufferScopes == 0 && blockBuffer.capacity() > kKeptCapacity)
        std::string().swap(blockBuffer);
}

bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm) {
    return ZtReadTag(in, tag, value, colonForm, ZtReadTagOptions());
}

bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm,
               bool (*inPlace)(const ZtStr& tag), std::string_view* block) {
    ZtReadTagOptions options;
    options.inPlace = inPlace;
    options.block = block;
    return ZtReadTag(in, tag, value, colonForm, options);
}

bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm,
               const ZtReadTagOptions& options) {
    bool (*const inPlace)(const ZtStr& tag) = options.inPlace;
    std::string_view* const block = options.block;
    ZtStreamPlace* const entryPlace = options.entryPlace;
    if (block)
        *block = std::string_view();
    if (options.blockLines)
        options.blockLines->clear();
    int64_t* const faultLine = options.faultLine;
    if (faultLine)
        *faultLine = 0;
    ZtStr line;
    for (;;) {
        // Blank lines, and the blanks before a tag, are passed in bulk.
        skipBlankRun(in, true);
        if (entryPlace)
            entryPlace->note(in);
        ZtErrorMark mark;
        line.getLine(in);
        if (line.isNull()) {
            if (!mark.errorAdded())
                return true;  // the end of the input: nothing touched
            if (colonForm)
                *colonForm = false;
            return false;  // a line too long
        }
        line.stripLeading();
        if (colonForm)
            *colonForm = false;
        if (line.length() > 0 && line.chars()[0] != '#')
            break;
    }

    int colon = 0, brace = 0;
    if (line.findChar(':', &colon)) {
        tag = line.left(colon);
        tag.stripLeading().stripTrailing();
        value = line.dropFirst(colon + 1);
        if (value.length() > 0 && value.chars()[value.length() - 1] == '\\') {
            // Continuation lines are gathered in one buffer: appending each
            // to the string would copy the whole value once per line.
            std::string joined(value.chars(), static_cast<size_t>(value.length()));
            while (!joined.empty() && joined.back() == '\\') {
                joined.back() = '\n';
                ZtErrorMark mark;
                ZtStr next;
                next.getLine(in);
                if (mark.errorAdded()) {
                    noteFaultLine(in, faultLine);
                    return false;  // a line too long
                }
                if (next.isNull())
                    break;   // the input ends: so does the value
                joined.append(next.chars(), static_cast<size_t>(next.length()));
                if (joinedTooLong(joined)) {
                    noteFaultLine(in, faultLine);
                    in.setstate(std::ios_base::failbit);
                    return false;
                }
            }
            value = ZtStr(joined.data(), static_cast<int>(joined.size()));
        }
        if (colonForm)
            *colonForm = true;
        value.stripLeading().stripTrailing();
        return true;
    }

    if (line.findChar('{', &brace)) {
        tag = line.left(brace);
        tag.stripLeading().stripTrailing();
        const char* rest = line.chars() + brace + 1;
        while (std::isspace(static_cast<unsigned char>(*rest)))
            ++rest;
        if (*rest != '\0' && *rest != '#') {
            ZtError("Invalid characters trailing '{' for '%s'.", tag.chars());
            return false;
        }
        if (block && inPlace && inPlace(tag) && findBlockInPlace(in, block))
            return true;
        return readBlock(in, tag, value, options.blankRunsAsOne, options.blockLines, faultLine);
    }

    ZtAddError(ZtStr("No ':' or '{' following tag '") + line + "'.");
    return false;
}
