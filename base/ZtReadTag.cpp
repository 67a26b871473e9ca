#include "base/ZtReadTag.h"

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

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
// as one). False when the input ended before a line end. std::getline
// searches the stream's buffer in bulk, which matters for blocks of
// millions of lines.
bool readBlockLine(std::istream& in, std::string& line) {
    line.clear();
    if (!std::getline(in, line))
        return false;   // nothing left at all
    if (in.eof())
        return false;   // the last line, without a line end
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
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

bool readBlock(std::istream& in, const ZtStr& tag, ZtStr& value) {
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
        bool ended = readBlockLine(in, line);
        if (!ended && line.empty())
            break;   // end of input before the closing '}'
        size_t i = 0;
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i < line.size() && line[i] == '#') {
            // A comment line contributes only its line end.
        } else if (i < line.size() && line[i] == '}') {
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
                // as they are for as long as they continue.
                for (;;) {
                    collected += '\n';
                    ended = readBlockLine(in, line);
                    collected += line;
                    if (!ended || line.empty() || line.back() != '\\')
                        break;
                }
            }
        }
        if (!ended)
            break;
        collected += '\n';
    }
    ZtAddError(ZtStr("Hit end of file without reading '}' for tag ") + tag);
    return false;
}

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
    auto find = [end](const char* from, char c) {
        const void* at = std::memchr(from, c, static_cast<size_t>(end - from));
        return at ? static_cast<const char*>(at) : end;
    };
    // The next '{' of the input, looked up once for many lines.
    const char* open = find(start, '{');
    int depth = 1;
    for (const char* p = start; p < end;) {
        const char* eol = find(p, '\n');
        const char* q = p;
        while (q < eol && isBlank(*q))
            ++q;
        if (eol > p && eol[-1] == '\r')
            return false;
        if (q < eol && *q == '#')
            return false;
        if (q < eol && *q == '}') {
            if (depth == 1) {
                if (!onlyBlanksOrComment(q + 1, eol) ||
                    std::memchr(start, '\0', static_cast<size_t>(p - start)))
                    return false;
                *block = std::string_view(start, static_cast<size_t>(p - start));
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
            if (open < q)
                open = find(q, '{');
            for (; open < eol; open = find(open + 1, '{'))
                if (onlyBlanksOrComment(open + 1, eol))
                    ++depth;
        }
        if (eol == end)
            return false;
        p = eol + 1;
    }
    return false;
}

}  // namespace

ZtReadTagBufferScope::ZtReadTagBufferScope() { ++bufferScopes; }

ZtReadTagBufferScope::~ZtReadTagBufferScope() {
    if (--bufferScopes == 0 && blockBuffer.capacity() > kKeptCapacity)
        std::string().swap(blockBuffer);
}

bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm) {
    return ZtReadTag(in, tag, value, colonForm, nullptr, nullptr);
}

bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm,
               bool (*inPlace)(const ZtStr& tag), std::string_view* block) {
    if (block)
        *block = std::string_view();
    ZtStr line;
    for (;;) {
        line.getLine(in);
        if (line.isNull())
            return true;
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
                ZtStr next;
                next.getLine(in);
                if (next.isNull())
                    break;   // the input ends: so does the value
                joined.append(next.chars(), static_cast<size_t>(next.length()));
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
        return readBlock(in, tag, value);
    }

    ZtAddError(ZtStr("No ':' or '{' following tag '") + line + "'.");
    return false;
}
