/*
 * Measures the three basis columns of a matrix for the scales, divides the lengths out of a copy
 * and reads the angles from the rotation that remains.
 */
#include "scene/ZagDecomposeMatrix.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtEuler.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"

#include <cmath>

void ZagMatrixToEulerZYX(float angles[3], const ZtMatrix3& rotation) {
    const int order[3] = {3, 2, 1};
    ZtMatrix3ToEuler(angles, order, rotation);
}

void ZagDecomposeMatrix(float translation[3], float angles[3], ZtPoint& scales,
                        const ZtCoordSystem& m) {
    ZtCoordSystem n = m;
    float s[3];
    bool degenerate = false;
    for (int c = 0; c < 3; ++c) {
        // Columns start four floats apart. A column (0, 3, 4) gives scale 5 and becomes (0, 0.6,
        // 0.8).
        float* column = &n[4 * c];
        s[c] = std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
        // A zero length cannot be divided out, but the loop goes on so that the remaining scales
        // are still filled in.
        if (s[c] == 0) {
            degenerate = true;
            continue;
        }
        for (int r = 0; r < 3; ++r)
            column[r] /= s[c];
    }
    for (int i = 0; i < 3; ++i)
        translation[i] = m[12 + i];
    scales = ZtPoint(s[0], s[1], s[2]);
    if (degenerate) {
        angles[0] = angles[1] = angles[2] = 0;
        return;
    }
    // The conversion may read the angles as the previous ones: start at 0.
    angles[0] = angles[1] = angles[2] = 0;
    ZtMatrix3 rotation;
    n.getRotation(rotation);
    ZagMatrixToEulerZYX(angles, rotation);
}
