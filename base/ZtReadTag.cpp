#include "base/ZtReadTag.h"

#include "base/ZtErrorState.h"

#include <cctype>
#include <string>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// True when s from pos holds only blanks, tabs and possibly a '#' comment.
bool onlyBlanksOrComment(const std::string& s, size_t pos) {
    for (; pos < s.size(); ++pos) {
        if (s[pos] == '#')
            return true;
        if (!isBlank(s[pos]))
            return false;
    }
    return true;
}

// One line of the block from the stream, without its line end ("\r\n" counts
// as one). False when the input ended before a line end.
bool readBlockLine(std::istream& in, std::string& line) {
    line.clear();
    for (;;) {
        int c = in.get();
        if (c == std::char_traits<char>::eof())
            return false;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line += static_cast<char>(c);
    }
}

bool readBlock(std::istream& in, const ZtStr& tag, ZtStr& value) {
    std::string collected, line;
    int depth = 1;
    for (;;) {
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
            for (size_t k = i; k < line.size(); ++k) {
                char c = line[k];
                collected += c;
                if (c == '{' && onlyBlanksOrComment(line, k + 1))
                    ++depth;
                if (c == '\\' && k + 1 == line.size() && ended) {
                    // The line end is kept and the following lines are copied
                    // as they are for as long as they continue.
                    for (;;) {
                        collected += '\n';
                        ended = readBlockLine(in, line);
                        collected += line;
                        if (!ended || line.empty() || line.back() != '\\')
                            break;
                    }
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

}  // namespace

bool ZtReadTag(std::istream& in, ZtStr& tag, ZtStr& value, bool* colonForm) {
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
        return readBlock(in, tag, value);
    }

    ZtAddError(ZtStr("No ':' or '{' following tag '") + line + "'.");
    return false;
}
