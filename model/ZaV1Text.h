// Small pieces shared by the version-1 record readers of the elements,
// lights and bodies: numbers read as the records read them (doubles stored
// as floats, ints), the head of an element record, and room for corners
// that arrive one by one. A failed read leaves its target untouched and
// reports nothing: each record has its own message.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtPoint.h"

#include <iosfwd>

// A float as the version-1 writers write it: in the stream's notation. No
// reader takes a number that is not finite (an infinity or NaN, which only
// computation makes): writing one adds "A number that is not finite cannot
// be written." and fails the stream instead, so that the record's writer
// reports it and no file is made of it.
struct ZaV1Float {
    float value;
};
std::ostream& operator<<(std::ostream& os, ZaV1Float f);

// The characters `os << ZaV1Float{value}` writes, put at p without going
// through the stream: the end of them, or null when the stream is set up
// in a way this does not follow (another locale, a field width, a sign or
// point forced) or the value is not finite, and the caller then writes
// through the stream.
// kZaV1FloatRoom characters at p are room enough.
const int kZaV1FloatRoom = 80;
char* ZaV1FloatText(const std::ostream& os, float value, char* p);
// The characters `os << value` writes for an int, put at p (16 characters
// are room enough) on the same terms as ZaV1FloatText: null when the
// stream is set up otherwise (another base or locale, a width, a sign).
char* ZaV1IntText(const std::ostream& os, int value, char* p);
// The three floats of p, each followed by three blanks, as
// `os << ZaV1Float{p.x} << "   " ...` writes them.
void ZaWriteV1Point(std::ostream& os, const ZtPoint& p);

// n numbers (n at most 4) read as doubles, stored as floats; a number a
// float cannot hold as a finite value fails the read.
bool ZaReadFloats(std::istream& is, float* out, int n);
bool ZaReadPoint(std::istream& is, ZtPoint& p);
bool ZaReadInt(std::istream& is, int& out);

// The body id, material id and number of corners that begin the polygon
// and triangle-mesh records, each with its message when it cannot be read
// ("Unable to read body id.", "Unable to read material id.", then
// countMessage); a negative count is refused with "Invalid number of
// vertices (%d).". False after an error on the global error state.
bool ZaReadElementHead(std::istream& is, int& bodyId, int& materialId, int& count,
                       const char* countMessage);

// Makes room for the next corner of a record that declared n corners:
// grows the array geometrically (new corners default-constructed), never
// past n. A reader that fills corner after corner thus pays for a count
// from a file only as its corners arrive, and ends with exactly n.
template <class V>
void ZaGrowCorners(ZtArray<V>& corners, int n) {
    int next = corners.count < 8 ? 16 : corners.count * 2;
    corners.resize(next < n ? next : n);
}
