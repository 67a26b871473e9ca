#include "model/ZaMDText.h"

#include "base/ZtErrorState.h"
#include "base/ZtReadTag.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>

bool ZaMDEntries::next() {
    key = nullptr;
    value = nullptr;
    colonForm = false;
    if (!ZtReadTag(stream_, key, value, &colonForm, inPlace_, &block)) {
        failed_ = true;
        return false;
    }
    return !key.isNull();
}

bool ZaMDReadName(const ZaMDEntries& entry, ZtStr& name, const char* spaceMessage,
                  const char* invalidMessage) {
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
    char buf[16];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    os.write(buf, r.ptr - buf);
}

ZaMDLines::ZaMDLines(std::ostream& os, const char* indent) : os_(os), p_(buffer_) {
    const size_t n = std::strlen(indent);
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
    if (buffer_ + sizeof buffer_ - p_ < kIndent + 1)
        flush();
    startLine();
    if (lineEnd)
        *p_++ = '\n';
    started_ = false;
    first_ = true;
    return !os_.fail();
}

bool ZaMDLines::flush() {
    if (p_ > buffer_)
        os_.write(buffer_, p_ - buffer_);
    p_ = buffer_;
    return !os_.fail();
}

ZtStr ZaMDReadAll(std::istream& is) {
    std::string all((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    return ZtStr(all.c_str());
}
