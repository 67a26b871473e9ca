// A large DOF document for the editor's benchmarks: bodies 1..n, body b
// with TX driven by sysvar b and the other kinds undriven, as DOF text.
#pragma once

#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <sstream>
#include <string>

namespace bench {

inline std::string dofText(int bodies) {
    ZaMapping mapping;
    for (int b = 1; b <= bodies; ++b) {
        ZaUnlockedBodyMap map;
        map.bodyId = b;
        map.appendSimple(1, b);
        map.fillMissingDofs();
        mapping.addBodyMapCopy(map);
    }
    mapping.recountSysVars();
    std::ostringstream os;
    mapping.write(os);
    return os.str();
}

}  // namespace bench
