/*
 * Turns numbers into version-1 text and back. Writing tries to format straight into a character
 * buffer and falls back to the stream when its settings rule that out, so both routes have to give
 * the same characters. Reading goes through local variables and stores a value only once it is
 * known to be good.
 */
#include "model/ZaV1Text.h"

#include "base/ZtErrorState.h"
#include "base/ZtTextScanner.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <locale>
#include <ostream>

std::ostream& operator<<(std::ostream& os, ZaV1Float f) {
    char text[kZaV1FloatRoom];
    // Null has two causes, told apart below: a value that is not finite, or a stream set up in a
    // way the fast route does not follow.
    if (const char* end = ZaV1FloatText(os, f.value, text))
        return os.write(text, end - text);
    if (!std::isfinite(f.value)) {
        // Only a stream still in good order gets the message, so several bad numbers in one record
        // report once.
        if (os)
            ZtError("A number that is not finite cannot be written.");
        os.setstate(std::ios_base::failbit);
        return os;
    }
    return os << f.value;
}

char* ZaV1FloatText(const std::ostream& os, float value, char* p) {
    // The stream writes a float as printf writes the double: "%.*f" in
    // fixed notation, "%.*g" by default, which std::to_chars with the same
    // precision reproduces in the "C" locale. The largest float in fixed
    // notation has 39 digits before the point.
    const std::ios_base::fmtflags flags = os.flags();
    const std::ios_base::fmtflags notation = flags & std::ios_base::floatfield;
    const std::streamsize precision = os.precision();
    // The precision limit keeps the text within the room: a sign, 39 digits, the point and 30
    // decimals make 71 of the 80 characters.
    if (!std::isfinite(value) || os.width() != 0 || precision < 0 || precision > 30 ||
        (flags & (std::ios_base::showpos | std::ios_base::showpoint | std::ios_base::uppercase)) ||
        (notation != std::ios_base::fixed && notation != std::ios_base::fmtflags()) ||
        os.getloc() != std::locale::classic())
        return nullptr;
    const std::chars_format format =
        notation == std::ios_base::fixed ? std::chars_format::fixed : std::chars_format::general;
    return std::to_chars(p, p + kZaV1FloatRoom, static_cast<double>(value), format,
                         static_cast<int>(precision))
        .ptr;
}

char* ZaV1IntText(const std::ostream& os, int value, char* p) {
    const std::ios_base::fmtflags flags = os.flags();
    const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
    if (os.width() != 0 || (flags & std::ios_base::showpos) ||
        (base != std::ios_base::dec && base != std::ios_base::fmtflags()) ||
        os.getloc() != std::locale::classic())
        return nullptr;
    // The longest int, -2147483648, takes 11 characters. No terminating zero is written.
    return std::to_chars(p, p + 16, value).ptr;
}

void ZaWriteV1Point(std::ostream& os, const ZtPoint& p) {
    char text[3 * (kZaV1FloatRoom + 3)];
    char* end = text;
    for (float v : {p.x, p.y, p.z}) {
        end = ZaV1FloatText(os, v, end);
        // Nothing has reached the stream yet, so the fallback can write the whole point again from
        // x on.
        if (!end) {
            os << ZaV1Float{p.x} << "   " << ZaV1Float{p.y} << "   " << ZaV1Float{p.z} << "   ";
            return;
        }
        std::memcpy(end, "   ", 3);
        end += 3;
    }
    os.write(text, end - text);
}

bool ZaReadFloats(std::istream& is, float* out, int n) {
    // Doubles let a number such as 1e39 be read and then refused as too large for a float. The
    // array holds four, which bounds n.
    double v[4];
    for (int i = 0; i < n; ++i)
        if (!(is >> v[i]) || !ZtFitsFloat(v[i]))
            return false;
    // Storing waits until all n have passed, so a bad third number leaves the first two targets as
    // they were.
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(v[i]);
    return true;
}

bool ZaReadPoint(std::istream& is, ZtPoint& p) {
    float v[3];
    if (!ZaReadFloats(is, v, 3))
        return false;
    p = ZtPoint(v[0], v[1], v[2]);
    return true;
}

bool ZaReadInt(std::istream& is, int& out) {
    // A failed extraction may set its variable to 0, so it must not work on the caller's int.
    int v = 0;
    if (!(is >> v))
        return false;
    out = v;
    return true;
}

bool ZaReadElementHead(std::istream& is, int& bodyId, int& materialId, int& count,
                       const char* countMessage) {
    if (!ZaReadInt(is, bodyId)) {
        ZtError("Unable to read body id.");
        return false;
    }
    if (!ZaReadInt(is, materialId)) {
        ZtError("Unable to read material id.");
        return false;
    }
    if (!ZaReadInt(is, count)) {
        // Passed as an argument, so that a percent sign in the message is not taken as a format.
        ZtError("%s", countMessage);
        return false;
    }
    if (count < 0) {
        ZtError("Invalid number of vertices (%d).", count);
        return false;
    }
    return true;
}
