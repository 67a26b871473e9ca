// A placement matrix split into translation, scales and Z-Y-X angles.
#include "scene/ZagDecomposeMatrix.h"

#include "base/ZtCoordSystem.h"
#include "base/ZtMatrix3.h"
#include "scene/ZagAnim.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ZagDecomposeMatrix, SplitsTranslationScalesAndAngles) {
    // The expected turn is built from the same calls it checks: a pure quarter turn goes through
    // ZagMatrixToEulerZYX first. Only its size is pinned here, since the sum of absolute values
    // leaves open which slot holds the angle and with what sign; the scaled case below then reuses
    // turnAngles as its expected value.
    const float quarter = static_cast<float>(M_PI / 2);
    ZtCoordSystem turned;
    turned.rotateLocalZ(quarter);
    ZtMatrix3 pure;
    turned.getRotation(pure);
    float turnAngles[3] = {0, 0, 0};
    ZagMatrixToEulerZYX(turnAngles, pure);
    EXPECT_NEAR(std::fabs(turnAngles[0]) + std::fabs(turnAngles[1]) + std::fabs(turnAngles[2]),
                quarter, 1e-5);

    struct Case {
        const char* what;
        ZtCoordSystem m;
        float translation[3];
        float scales[3];
        float angles[3];
    };
    ZtCoordSystem scaled;
    scaled.scaleLocal(2, 3, 4);
    scaled.setTranslation(ZtPoint(5, 6, 7));
    ZtCoordSystem turnedTwice = turned;
    // The expected angles stay those of the unscaled turn, so the factor 2 must not reach them.
    turnedTwice.scaleLocal(2, 2, 2);
    ZtCoordSystem flat;  // the z column has length 0
    // The quarter turn goes into this matrix too, yet its row expects angles of 0, with the scales
    // 1, 1, 0 still reported.
    flat.scaleLocal(1, 1, 0);
    flat.rotateLocalZ(quarter);
    const Case cases[] = {
        {"identity", ZtCoordSystem(), {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
        {"scale and translation", scaled, {5, 6, 7}, {2, 3, 4}, {0, 0, 0}},
        {"a quarter turn at scale 2",
         turnedTwice,
         {0, 0, 0},
         {2, 2, 2},
         {turnAngles[0], turnAngles[1], turnAngles[2]}},
        {"a column of length 0", flat, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects 9, so a call that returned without writing the angles would fail, even
        // for the column of length 0.
        float translation[3], angles[3] = {9, 9, 9};
        ZtPoint scales;
        ZagDecomposeMatrix(translation, angles, scales, c.m);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(translation[i], c.translation[i], 1e-5) << i;
            EXPECT_NEAR(angles[i], c.angles[i], 1e-5) << i;
            EXPECT_TRUE(std::isfinite(angles[i]));
        }
        EXPECT_NEAR(scales.x, c.scales[0], 1e-5);
        EXPECT_NEAR(scales.y, c.scales[1], 1e-5);
        EXPECT_NEAR(scales.z, c.scales[2], 1e-5);
    }

    ZagAnim anim;
    anim.transform = scaled;
    float translation[3], angles[3];
    ZtPoint scales;
    anim.decomposeTransform(translation, angles, scales);
    EXPECT_FLOAT_EQ(translation[1], 6);
    EXPECT_FLOAT_EQ(scales.z, 4);
}

}  // namespace
