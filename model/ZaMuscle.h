// A muscle of the body-level model: a named record that ties a material to
// the bodies it spans, by id. Nothing checks that they exist, and an id may
// appear more than once. Also the version-1 record ("m"; the file frame
// reads the letter).
#pragma once

#include "base/ZtList.h"
#include "base/ZtStr.h"

#include <iosfwd>

class ZaMuscle {
public:
    ZaMuscle() = default;
    ZaMuscle(const ZaMuscle& other) = default;
    ZaMuscle& operator=(const ZaMuscle&) = default;
    virtual ~ZaMuscle() = default;

    bool hasBody(int bodyId) const;
    // Every occurrence of oldId becomes newId.
    void replaceBodyId(int oldId, int newId);

    // The "m" record after its letter; false after an error on the global
    // error state (what was read stays).
    bool readV1(std::istream& is);
    // The whole record, letter included.
    bool writeV1(std::ostream& os) const;

    ZtStr name;
    int materialId = -1;
    ZtList<int> bodyIds;   // in file order
};
