/*
 * Evaluates a weighted sum of a frame's values and solves it backwards, spreading a wanted change
 * over the values that take part. The terms live in two parallel arrays that addTerm and
 * removeTerms change together. Evaluation, solving and the folding of locked terms each skip ids
 * the frame does not have.
 */
#include "bodymap/ZaSysVarComb.h"

#include "bodymap/ZaFrame.h"
#include "bodymap/ZaSysVarLocks.h"

#include <ostream>

ZaSysVarComb::ZaSysVarComb(const ZtArray<float>& c, const ZtArray<int>& ids, float k)
    : constant(k), coefficients(c), sysVarIds(ids) {}

// A locked term whose id is outside the frame is dropped without adding to the constant. With
// constant 1, coefficient 2 and a locked value of 3, the constant becomes 7 and the term
// disappears.
ZaSysVarComb::ZaSysVarComb(const ZaTransformWrapper& wrapper, const ZaSysVarComb& source,
                           const ZaFrame& frame) {
    float lockedSum = 0.0f;
    for (int i = 0; i < source.numTerms(); ++i) {
        int id = source.sysVarIds.items[i];
        float c = source.coefficients.items[i];
        if (ZaIsLocked(wrapper.locks, id)) {
            if (frame.hasSysVar(id)) {
                float product = c * frame.value(id);
                lockedSum = product + lockedSum;
            }
        } else {
            addTerm(id, c);
        }
    }
    constant = lockedSum + source.constant;
}

float ZaSysVarComb::value(const ZaFrame& frame) const { return valueIn(frame); }

void ZaSysVarComb::setValue(ZaFrame& frame, float x) const {
    const float current = value(frame);
    if (numTerms() == 0)
        return;
    float sumSquares = 0.0f;
    for (int i = 0; i < numTerms(); ++i)
        if (frame.hasSysVar(sysVarIds.items[i])) {
            float c = coefficients.items[i];
            float square = c * c;
            sumSquares = sumSquares + square;
        }
    // Also stops for a sum that is not a number.
    if (!(sumSquares > 0.0f))
        return;
    // The constant cancels out, leaving d as the change still needed. For coefficients 3 and 4,
    // values 0 and x = 50, the sum of squares is 25 and the steps are 6 and 8, which gives 18 + 32
    // = 50.
    const float wanted = x - constant;
    const float have = current - constant;
    const float d = wanted - have;
    for (int i = 0; i < numTerms(); ++i) {
        int id = sysVarIds.items[i];
        if (!frame.hasSysVar(id))
            continue;
        float step = d * coefficients.items[i];
        step = step / sumSquares;
        frame.setValue(id, frame.value(id) + step);
    }
}

std::ostream& ZaSysVarComb::print(std::ostream& os) const {
    os << "  System Variables:" << std::endl;
    for (int i = 0; i < numTerms(); ++i)
        os << "  " << sysVarIds.items[i] << std::endl;
    os << "  Coefficients:" << std::endl;
    for (int i = 0; i < numTerms(); ++i) {
        os << "  " << coefficients.items[i];
        if (i + 1 < numTerms())
            os << std::endl;
    }
    return os;
}

// Floats are compared exactly, so a combination holding a NaN is not even equal to itself.
bool ZaSysVarComb::operator==(const ZaSysVarComb& other) const {
    if (!(constant == other.constant))
        return false;
    if (coefficients.count != other.coefficients.count || sysVarIds.count != other.sysVarIds.count)
        return false;
    for (int i = 0; i < coefficients.count; ++i)
        if (!(coefficients.items[i] == other.coefficients.items[i]))
            return false;
    for (int i = 0; i < sysVarIds.count; ++i)
        if (sysVarIds.items[i] != other.sysVarIds.items[i])
            return false;
    return true;
}

float ZaSysVarComb::addTerm(int sysVarId, float coefficient) {
    coefficients.append(coefficient);
    sysVarIds.append(sysVarId);
    return coefficient;
}

void ZaSysVarComb::removeTerm(int index) {
    ZtDArray<int> one;
    one.append(index);
    removeTerms(one);
}

// Indices refer to positions before the call, and repeats are harmless: listing 0 and 2 of four
// terms keeps the second and fourth, in order.
void ZaSysVarComb::removeTerms(const ZtArray<int>& indices) {
    ZtDArray<float> keptCoefficients;
    ZtDArray<int> keptIds;
    for (int i = 0; i < numTerms(); ++i) {
        bool listed = false;
        for (int j = 0; j < indices.count && !listed; ++j)
            listed = indices.items[j] == i;
        if (listed)
            continue;
        keptCoefficients.append(coefficients.items[i]);
        keptIds.append(sysVarIds.items[i]);
    }
    coefficients = keptCoefficients;
    sysVarIds = keptIds;
}
