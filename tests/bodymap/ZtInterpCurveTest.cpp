#include "bodymap/ZtInterpCurve.h"

#include "tests/bodymap/FrameSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using vtest::arrayOf;

TEST(ZtInterpCurve, FloatArrayCurveWeights) {
    struct Case {
        std::vector<float> samples;
        float t;
        float weight;
    } cases[] = {
        {{1, 0}, 0.0f, 0.0f},
        {{1, 0}, 0.25f, 0.25f},
        {{1, 0}, 1.0f, 1.0f},
        {{1, 0.5f, 0}, 0.5f, 0.5f},
        {{1, 0.5f, 0}, 0.75f, 0.75f},
        // Uneven samples: the weight follows each span's own slope.
        {{1, 0.9f, 0}, 0.25f, 0.05f},
        {{1, 0.9f, 0}, 0.75f, 0.55f},
        // The ends reproduce the first and last samples exactly.
        {{0.3f, 0.6f, 0.1f, 0.8f}, 0.0f, 0.7f},
        {{0.3f, 0.6f, 0.1f, 0.8f}, 1.0f, 0.2f},
        {{0.3f, 0.6f, 0.1f, 0.8f}, 2.0f / 3.0f, 0.9f},
        // One sample holds for every parameter.
        {{0.2f}, 0.0f, 0.8f},
        {{0.2f}, 0.6f, 0.8f},
        {{0.2f}, 1.0f, 0.8f},
    };
    for (const Case& c : cases) {
        ZtInterpFloatArrayCurve curve(arrayOf(c.samples));
        EXPECT_FALSE(curve.isEmpty());
        EXPECT_NEAR(curve.value(c.t), c.weight, 1e-6f)
            << "samples " << c.samples.size() << " t " << c.t;
    }
}

TEST(ZtInterpCurve, EmptyAndOutOfRange) {
    ZtInterpFloatArrayCurve empty{ZtDArray<float>()};
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(std::isfinite(empty.value(0.5f)));

    ZtInterpFloatArrayCurve ramp(arrayOf<float>({1, 0}));
    EXPECT_FLOAT_EQ(ramp.value(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(ramp.value(1.5f), 1.0f);
}

TEST(ZtInterpCurve, CloneOutlivesItsSource) {
    auto source = std::make_unique<ZtInterpFloatArrayCurve>(arrayOf<float>({1, 0.9f, 0}));
    std::unique_ptr<ZtInterpCurve> copy(source->clone());
    // The copy holds its own samples: changing the source's does not reach it.
    source->samples.items[1] = 0.0f;
    source.reset();
    EXPECT_FALSE(copy->isEmpty());
    EXPECT_NEAR(copy->value(0.25f), 0.05f, 1e-6f);
    EXPECT_NEAR(copy->value(1.0f), 1.0f, 1e-6f);
}
