// The version-1 muscle record (the file frame has read the letter):
//
//   m 3 biceps          material id, then the name: the rest of the line
//     4  5  6             (at most 79 characters, trimmed); the next line
//                          holds the body ids, each written after two blanks
//
// The body-id line is read character by character: blanks are skipped, the
// line end ends the record, anything else starts an integer.
#include "model/ZaMuscle.h"

#include "base/ZtErrorState.h"
#include "model/ZaV1Text.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

bool ZaMuscle::hasBody(int bodyId) const {
    for (int& id : bodyIds.items())
        if (id == bodyId)
            return true;
    return false;
}

void ZaMuscle::replaceBodyId(int oldId, int newId) {
    for (int& id : bodyIds.items())
        if (id == oldId)
            id = newId;
}

bool ZaMuscle::readV1(std::istream& is) {
    if (!ZaReadInt(is, materialId)) {
        ZtError("Unable to read material id for muscle data.");
        return false;
    }
    char text[80];
    if (!is.get(text, sizeof text, '\n')) {
        ZtError("Unable to read name for muscle data.");
        return false;
    }
    is.ignore(80, '\n');
    name = text;
    name.stripLeading();
    name.stripTrailing();

    for (;;) {
        char c = 0;
        if (!is.get(c)) {
            ZtError("Error reading muscle data.");
            return false;
        }
        if (c == ' ')
            continue;
        if (c == '\n')
            return true;
        is.putback(c);
        int value = 0;
        if (!(is >> value)) {
            ZtError("Error reading body id for muscle.");
            return false;
        }
        bodyIds.append(value);
    }
}

bool ZaMuscle::writeV1(std::ostream& os) const {
    // The reader takes 79 characters after the material id, the blank
    // before the name among them, and strips white space at the ends: a
    // longer name is written as far as it reads back, without the white
    // space the cut may leave at its end, so that the file reads as it was
    // written.
    ZtStr shown(name.chars(), static_cast<int>(std::min<int64_t>(name.length(), 78)));
    shown.stripTrailing();
    os << "m " << materialId << ' ' << shown << '\n';
    for (int& id : bodyIds.items())
        os << "  " << id;
    os << '\n';
    if (!os) {
        ZtError("Unable to write file.");
        return false;
    }
    return true;
}
