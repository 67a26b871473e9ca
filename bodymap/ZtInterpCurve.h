// Interpolation curves: a map from a parameter t in 0..1 to a weight, which
// the retiming of motions uses to place each generated frame between two
// frame ids. ZtInterpFloatArrayCurve is the curve given by equally spaced
// samples; each sample holds 1 minus the weight at its parameter.
#pragma once

#include "base/ZtArray.h"

class ZtInterpCurve {
public:
    virtual ~ZtInterpCurve() = default;

    // The curve has no data.
    virtual bool isEmpty() const = 0;
    // The weight at t (0 to 1).
    virtual float value(float t) const = 0;
    // A new copy of the curve, owned by the caller.
    virtual ZtInterpCurve* clone() const = 0;

protected:
    ZtInterpCurve() = default;
    ZtInterpCurve(const ZtInterpCurve&) = default;
    ZtInterpCurve& operator=(const ZtInterpCurve&) = default;
};

// n samples at the parameters 0, 1/(n-1), ..., 1; the weight is 1 minus the
// linear interpolation of the samples (a curve rising from 0 to 1 starts
// with the sample 1 and ends with 0).
class ZtInterpFloatArrayCurve : public ZtInterpCurve {
public:
    ZtDArray<float> samples;   // 1 - weight at each parameter

    explicit ZtInterpFloatArrayCurve(const ZtArray<float>& samples) : samples(samples) {}
    ~ZtInterpFloatArrayCurve() override = default;

    bool isEmpty() const override { return samples.count == 0; }
    // A parameter outside 0..1 is held to the nearer end; an empty curve
    // gives the weight 1.
    float value(float t) const override;
    ZtInterpCurve* clone() const override;
};
