#include "model/ZaMDText.h"

#include "base/ZtErrorState.h"
#include "base/ZtReadTag.h"

#include <charconv>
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

bool ZaMDHasBlank(const ZtStr& name) { return name.findChar(' ') || name.findChar('\t'); }

bool ZaMDIsPrintableName(const ZtStr& name) {
    for (const char* p = name.chars(); *p; ++p)
        if (*p < 0x21 || *p > 0x7e)
            return false;
    return true;
}

void ZaMDUnrecognizedKey(const ZtStr& key, const char* tail) {
    ZtAddError(ZtStr("Unrecognized key word \"") + key + "\"" + tail);
}

void ZaMDWriteFloat(std::ostream& os, float value) {
    char buf[32];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                                           std::chars_format::general, 6);
    os.write(buf, r.ptr - buf);
}

void ZaMDWriteFloats(std::ostream& os, const float* values, int n) {
    char buf[32 * 8];
    char* p = buf;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            *p++ = ' ';
        p = std::to_chars(p, buf + sizeof buf, static_cast<double>(values[i]),
                          std::chars_format::general, 6)
                .ptr;
        if (p > buf + sizeof buf - 32) {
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

ZtStr ZaMDReadAll(std::istream& is) {
    std::string all((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    return ZtStr(all.c_str());
}
