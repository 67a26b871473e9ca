// A linear combination of system variables: a constant plus, for each term,
// a coefficient times the value of the term's sysvar in a frame. It drives a
// combination transform, evaluates itself on a frame and can be set to a
// wanted value by the least-norm change of the frame's values. A term takes
// part only when its sysvar id lies within the frame (1 to the frame's value
// count); other terms add nothing and are never written.
#pragma once

#include "base/ZtArray.h"

#include <iosfwd>

class ZaFrame;
class ZaTransformWrapper;

class ZaSysVarComb {
public:
    float constant = 0.0f;
    ZtDArray<float> coefficients;  // coefficient of term i
    ZtDArray<int> sysVarIds;       // sysvar id of term i (same length)

    ZaSysVarComb() = default;
    ZaSysVarComb(const ZtArray<float>& coefficients, const ZtArray<int>& sysVarIds,
                 float constant);
    ZaSysVarComb(const ZaSysVarComb& other) = default;
    ZaSysVarComb& operator=(const ZaSysVarComb& other) = default;
    // The source with the terms that the wrapper's lock record locks folded
    // into the constant at their values in the frame.
    ZaSysVarComb(const ZaTransformWrapper& wrapper, const ZaSysVarComb& source,
                 const ZaFrame& frame);
    ~ZaSysVarComb() = default;

    // The shorter array decides, should a direct edit leave them unequal.
    int numTerms() const {
        return sysVarIds.count < coefficients.count ? sysVarIds.count : coefficients.count;
    }

    float value(const ZaFrame& frame) const;
    // The same for any frame type (inline, for the posing loop).
    template <class Frame>
    float valueIn(const Frame& frame) const {
        float a = constant;
        const int n = numTerms();
        const int* ids = sysVarIds.items;
        const float* c = coefficients.items;
        for (int i = 0; i < n; ++i) {
            const int id = ids[i];
            if (!frame.hasSysVar(id))
                continue;
            const float product = c[i] * frame.value(id);
            a = a + product;
        }
        return a;
    }
    // Changes the frame's values so that the value becomes x, each taking
    // sysvar moving in proportion to its coefficient. Nothing changes when
    // no term can move the value.
    void setValue(ZaFrame& frame, float x) const;
    // Debug listing of the ids and the coefficients (not the constant).
    std::ostream& print(std::ostream& os) const;
    // Equal constants and equal terms in the same order.
    bool operator==(const ZaSysVarComb& other) const;
    bool operator!=(const ZaSysVarComb& other) const { return !(*this == other); }

    // Appends the term; returns the coefficient.
    float addTerm(int sysVarId, float coefficient);
    // Removes the term at the 0-based index.
    void removeTerm(int index);
    // Removes every term whose index is listed; unknown indices remove nothing.
    void removeTerms(const ZtArray<int>& indices);
};
ZT_BITWISE_MOVABLE(ZaSysVarComb);
