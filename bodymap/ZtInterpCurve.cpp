/*
 * Passes curve lookups to the sample evaluator and clones a curve from its samples.
 */
#include "bodymap/ZtInterpCurve.h"

#include "base/ZtQuaternion.h"

float ZtInterpFloatArrayCurve::value(float t) const {
    return ZtEvalFloatArrayCurve(samples, t);
}

ZtInterpCurve* ZtInterpFloatArrayCurve::clone() const {
    return new ZtInterpFloatArrayCurve(samples);
}
