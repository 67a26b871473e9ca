#include "base/ZtReadTag.h"

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZT_HAVE_AVX2_SEARCH 1
#include <immintrin.h>
#endif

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

bool readBlock(std::istream& in, const ZtStr& tag, ZtStr& value, bool blankRunsAsOne) {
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
        const auto addEmptyLines = [&collected, blankRunsAsOne](int64_t n) {
            const size_t size = collected.size();
            if (!blankRunsAsOne)
                collected.append(static_cast<size_t>(n), '\n');
            else if (size == 0 || collected[size - 1] != '\n' ||
                     (size >= 2 && collected[size - 2] != '\n'))
                collected += '\n';
        };
        if (const int64_t blankLines = skipBlankRun(in, false))
            addEmptyLines(blankLines);
        bool tooLong = false;
        bool ended = readBlockLine(in, line, &tooLong);
        if (tooLong)
            return false;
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
                    if (tooLong)
                        return false;
                    collected += line;
                    if (static_cast<int64_t>(collected.size() - joinedFrom) > ZtMaxTextLine) {
                        ZtAddTextTooLong("Line", collected.data() + joinedFrom,
                                         collected.size() - joinedFrom);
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

// Whether c can make a line of a block other than text that is copied as
// it stands: a brace, a comment mark, a carriage return, a backslash, a
// zero byte.
bool isBlockMark(char c) {
    return c == '{' || c == '}' || c == '#' || c == '\r' || c == '\\' || c == '\0';
}

#ifdef ZT_HAVE_AVX2_SEARCH
// The block marks among 32 bytes as the set bytes of the result. Each byte
// is classed twice, by its low and by its high four bits (a table look-up
// each), and is a mark when the two classes share a bit: bit 1 for the
// high half 0 ('\0' and '\r'), 2 for 2 ('#'), 4 for 5 ('\\'), 8 for 7
// ('{' and '}'); the low halves 0, 3, 0xb, 0xc and 0xd carry the bits of
// the marks that end in them. Bytes of 0x80 and above class as nothing.
__attribute__((target("avx2"))) inline __m256i blockMarks32(__m256i bytes) {
    const __m256i lowClasses = _mm256_setr_epi8(1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 8, 4, 9, 0, 0,  //
                                                1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 8, 4, 9, 0, 0);
    const __m256i highClasses = _mm256_setr_epi8(1, 0, 2, 0, 0, 4, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                 1, 0, 2, 0, 0, 4, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i halfMask = _mm256_set1_epi8(0x0f);
    const __m256i low = _mm256_shuffle_epi8(lowClasses, _mm256_and_si256(bytes, halfMask));
    const __m256i high =
        _mm256_shuffle_epi8(highClasses, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halfMask));
    return _mm256_and_si256(low, high);
}

// The positions of the marks of blockMarks32 as the bits of a word.
__attribute__((target("avx2"))) inline uint32_t markBits(__m256i marks) {
    return ~static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(marks, _mm256_setzero_si256())));
}

// findBlockMark with AVX2: 64 bytes a round, about twice the pace of the
// SSE2 search, which took ~7% of reading a large model file.
__attribute__((target("avx2"))) const char* findBlockMarkAvx2(const char* p, const char* end) {
    for (; end - p >= 64; p += 64) {
        const __m256i first = blockMarks32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        const __m256i second =
            blockMarks32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
        const __m256i either = _mm256_or_si256(first, second);
        if (!_mm256_testz_si256(either, either)) {
            const uint64_t bits = markBits(first) | uint64_t(markBits(second)) << 32;
            return p + __builtin_ctzll(bits);
        }
    }
    for (; end - p >= 32; p += 32)
        if (const uint32_t bits =
                markBits(blockMarks32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)))))
            return p + __builtin_ctz(bits);
    while (p < end && !isBlockMark(*p))
        ++p;
    return p;
}

bool haveAvx2() {
    static const bool have = [] {
        // Asked for once, possibly before the start-up code that would have
        // looked at the processor ran.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}
#endif

// The first block mark from p on, or end. Lines of numbers hold none, so
// that most lines of a large block are passed over sixteen bytes at a time
// (64 with AVX2).
const char* findBlockMark(const char* p, const char* end) {
#ifdef ZT_HAVE_AVX2_SEARCH
    if (haveAvx2())
        return findBlockMarkAvx2(p, end);
#endif
#ifdef __SSE2__
    // Each mark in a register of its own, compared in two independent
    // halves joined at the end.
    const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}');
    const __m128i hash = _mm_set1_epi8('#'), cr = _mm_set1_epi8('\r');
    const __m128i backslash = _mm_set1_epi8('\\'), zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i braces =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close));
        const __m128i lineMarks =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, hash), _mm_cmpeq_epi8(bytes, cr));
        const __m128i others =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmpeq_epi8(bytes, zero));
        const __m128i found = _mm_or_si128(_mm_or_si128(braces, lineMarks), others);
        if (const int bits = _mm_movemask_epi8(found))
            return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
#endif
    while (p < end && !isBlockMark(*p))
        ++p;
    return p;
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
            return findBlockMark(p, end);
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
                if (mark.errorAdded())
                    return false;  // a line too long
                if (next.isNull())
                    break;   // the input ends: so does the value
                joined.append(next.chars(), static_cast<size_t>(next.length()));
                if (joinedTooLong(joined)) {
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
        return readBlock(in, tag, value, options.blankRunsAsOne);
    }

    ZtAddError(ZtStr("No ':' or '{' following tag '") + line + "'.");
    return false;
}
