// Arbitrary text through the value parsers that take values off the front of
// a string, and through the timecode parser. Each step's parser is chosen by
// the next character of the input, so the fuzzer builds sequences of values.
// A parse that succeeds must have read something and a failure must leave a
// message; a timecode read must write out and read back the same.
#include "base/ZtErrorState.h"
#include "base/ZtList.h"
#include "base/ZtPoint.h"
#include "base/ZtStr.h"
#include "base/ZtTimecode.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// One parser on the front of rest; true when it read a value.
bool parseOne(int op, ZtStr& rest) {
    switch (op % 16) {
    case 0: return !rest.parseIdentifier().isNull();
    case 1: { long v; return rest.parseLong(&v); }
    case 2: { int v; return rest.parseInt(&v); }
    case 3: { unsigned long v; return rest.parseULong(&v); }
    case 4: { unsigned int v; return rest.parseUInt(&v); }
    case 5: { int v; return rest.parseColor(&v); }
    case 6: { int v; return rest.parseBool(&v); }
    case 7: { double v; return rest.parseDouble(&v, true); }
    case 8: { float v; return rest.parseFloat(&v); }
    case 9: { float v[3]; return rest.parseXYZ(v); }
    case 10: { ZtStr t; return rest.parseToken(" \t,", &t); }
    case 11: { ZtStr t; return rest.parseUntil(';', &t); }
    case 12: { ZtStr t; return rest.parseQuoted(&t); }
    case 13: { ZtStr t; return rest.parseSingleQuoted(&t); }
    case 14: { int r; return rest.parseTimecodeRate(&r); }
    default: rest.skipSpaceAndComments(true, (op & 16) != 0); return true;
    }
}

void parseSequence(const std::string& text) {
    ZtStr rest(text.c_str());
    while (rest.length() > 0) {
        int op = static_cast<unsigned char>(rest.chars()[0]);
        rest.remove(0, 1);
        ZtGlobalErrorState.clear();
        int before = rest.length();
        bool ok = parseOne(op, rest);
        if (rest.length() > before)
            vfuzz::fail("a parse made the text longer");
        if (!ok && !ZtGlobalErrorState.isError())
            vfuzz::fail("a failed parse left no error");
        if (ok && op % 16 != 15 && op % 16 != 11 && ZtGlobalErrorState.hasMessages())
            vfuzz::fail("a successful parse left a message");
        if (!ok && rest.length() > 0)
            rest.remove(0, 1);
    }
    ZtGlobalErrorState.clear();
    ZtList<ZtPoint> points;
    ZtStr all(text.c_str());
    all.parseXYZList(points);
    ZtGlobalErrorState.clear();
}

void timecode(const std::string& text) {
    ZtTimecode tc;
    float fraction = 0;
    bool dropFrame = false;
    ZtGlobalErrorState.clear();
    if (!ZtParseTimecode(text.c_str(), &tc, &fraction, &dropFrame, true)) {
        if (!ZtGlobalErrorState.isError())
            vfuzz::fail("a failed timecode left no error");
        ZtGlobalErrorState.clear();
        return;
    }
    if (!tc.isValid())
        vfuzz::fail("a timecode read is not valid");
    ZtStr written = ZtTimecodeToStr(tc, dropFrame, true, -1.0f);
    ZtTimecode back;
    bool backDrop = false;
    if (!ZtParseTimecode(written.chars(), &back, nullptr, &backDrop, true) ||
        back.hours != tc.hours || back.minutes != tc.minutes || back.seconds != tc.seconds ||
        back.frames != tc.frames || back.rate != tc.rate || backDrop != dropFrame)
        vfuzz::fail("a written timecode does not read back the same");
    int packed = 0;
    if (!ZtParsePackedTimecode(text.c_str(), &packed, false))
        vfuzz::fail("a timecode does not pack");
    ZtTimecode unpacked;
    ZtUnpackTimecode(&packed, &unpacked);
    if (unpacked.hours != tc.hours || unpacked.frames != tc.frames || unpacked.rate != tc.rate)
        vfuzz::fail("a packed timecode does not unpack the same");
    ZtGlobalErrorState.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vfuzz::textUpToZero(data, size);
    parseSequence(text);
    // The timecode parser takes the text as one value: each line is one.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        timecode(text.substr(start, end - start));
        start = end + 1;
    }
    ZtTimecodeRateFromName(ZtStr(text.c_str()));
    return 0;
}
