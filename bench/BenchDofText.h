// Large DOF documents for the editor's benchmarks, as DOF text: the
// smallest body maps (dofText) and body maps shaped as real documents
// shape them (documentText).
#pragma once

#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <sstream>
#include <string>

namespace bench {

// The DOF text of body maps 1..n, body map b filled by fill(map, b).
template <class Fill>
std::string bodyMapsText(int bodies, Fill fill) {
    ZaMapping mapping;
    for (int b = 1; b <= bodies; ++b) {
        ZaUnlockedBodyMap map;
        map.bodyId = b;
        fill(map, b);
        map.fillMissingDofs();
        mapping.addBodyMapCopy(map);
    }
    mapping.recountSysVars();
    std::ostringstream os;
    mapping.write(os);
    return os.str();
}

// Bodies 1..n, body b with TX driven by sysvar b and the other kinds
// undriven: two rows a map in the tree.
inline std::string dofText(int bodies) {
    return bodyMapsText(bodies, [](ZaUnlockedBodyMap& map, int b) { map.appendSimple(1, b); });
}

// Bodies 1..n, each with seven sysvars of its own: TX, TY, TZ, RX and RY
// driven by one each, RZ the combination 0.5 x one - 1.5 x the other +
// 0.25. Ten rows a map in the tree: the body, its six transforms, and the
// combination's two terms and constant.
inline std::string documentText(int bodies) {
    return bodyMapsText(bodies, [](ZaUnlockedBodyMap& map, int b) {
        const int first = 7 * (b - 1) + 1;
        for (int code = 1; code <= 5; ++code)
            map.appendSimple(code, first + code - 1);
        ZtDArray<int> ids;
        ids.append(first + 5);
        ids.append(first + 6);
        ZtDArray<float> coefficients;
        coefficients.append(0.5f);
        coefficients.append(-1.5f);
        map.appendCombination(6, ids, coefficients, 0.25f);
    });
}

}  // namespace bench
