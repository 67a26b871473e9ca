#include "base/ZtEuler.h"

#include "base/ZtMathConstants.h"

#include <algorithm>
#include <cmath>

namespace {

int filterMode = ZtFilterEulerCosine;

bool validAxis(int axis) {
    return axis >= 1 && axis <= 3;
}

// The elementary rotation about an axis (1 X, 2 Y, 3 Z), row convention.
ZtMatrix3 elementaryRotation(int axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
    case 1:
        return ZtMatrix3(1, 0, 0, 0, c, s, 0, -s, c);
    case 2:
        return ZtMatrix3(c, 0, -s, 0, 1, 0, s, 0, c);
    default:
        return ZtMatrix3(c, s, 0, -s, c, 0, 0, 0, 1);
    }
}

// atan2 in double on widened operands, rounded to single precision.
float atan2Wide(float y, float x) {
    return float(std::atan2(double(y), double(x)));
}

// angle + 2pi * floor((reference - angle) / 2pi + 0.5): the angle moved by
// whole turns to the one nearest to reference. The difference is a float,
// the division and the final sum are done in double.
float nearestTurn(float reference, float angle) {
    const float diff = reference - angle;
    const float turns = std::floor(float(double(diff) / ZtTwoPiD) + 0.5f);
    return float(double(angle) + double(turns) * ZtTwoPiD);
}

// Steps the angle by single-precision whole turns until it lies within pi
// of reference. Angles many turns away are first brought near in double so
// that the loops stay short, and a step too small to change the value ends
// them: absurd input costs no time.
float wrapNear(float reference, float angle) {
    if (!std::isfinite(angle) || !std::isfinite(reference))
        return angle;
    const double diff = double(angle) - double(reference);
    if (std::fabs(diff) > 1024.0 * ZtTwoPiD)
        angle = float(double(angle) - ZtTwoPiD * std::nearbyint(diff / ZtTwoPiD));
    while (angle > reference + ZtPi) {
        const float next = angle - ZtTwoPi;
        if (next == angle)
            break;
        angle = next;
    }
    while (angle < reference - ZtPi) {
        const float next = angle + ZtTwoPi;
        if (next == angle)
            break;
        angle = next;
    }
    return angle;
}

// Squared distance of two triples, summed term by term in double and
// rounded to single precision after each term.
float squaredDistance(const float a[3], const float p[3]) {
    float sum = 0.0f;
    for (int n = 0; n < 3; ++n) {
        const double d = double(a[n] - p[n]);
        sum = float(double(sum) + d * d);
    }
    return sum;
}

// The two filters on triples given in the order's sequence (first, middle,
// last angle). Unknown modes return the current triple.
void filterSequence(float out[3], const float p[3], const float c[3]) {
    const float a[3] = {c[0], c[1], c[2]};
    const float b[3] = {c[0] + ZtPi, ZtPi - c[1], c[2] + ZtPi};
    float r[3] = {c[0], c[1], c[2]};
    if (filterMode == ZtFilterEulerNearest) {
        float wa[3], wb[3];
        for (int n = 0; n < 3; ++n) {
            wa[n] = wrapNear(p[n], a[n]);
            wb[n] = wrapNear(p[n], b[n]);
        }
        const float dA = squaredDistance(wa, p);
        const float dB = squaredDistance(wb, p);
        std::copy(wb, wb + 3, r);
        if (!(dB < dA))
            std::copy(wa, wa + 3, r);
    } else if (filterMode == ZtFilterEulerCosine) {
        const float* cand = ZtCosineSign(p[1]) + ZtCosineSign(c[1]) != 0 ? a : b;
        for (int n = 0; n < 3; ++n)
            r[n] = nearestTurn(p[n], cand[n]);
    }
    std::copy(r, r + 3, out);
}

// Items 0-2 of an array, 0 for the missing ones.
template <class T>
void firstThree(T out[3], const ZtArray<T>& a) {
    for (int i = 0; i < 3; ++i)
        out[i] = i < a.count ? a.items[i] : T(0);
}

void storeFirstThree(ZtFloatArray& out, const float r[3]) {
    if (out.count < 3)
        out.setSizeFill(3, 0.0f);
    for (int i = 0; i < 3; ++i)
        out.items[i] = r[i];
}

}  // namespace

ZtMatrix3& ZtEulerToMatrix3(ZtMatrix3& out, const ZtPoint& angles, const ZtIntArray& order) {
    int o[3];
    firstThree(o, order);
    return ZtEulerToMatrix3(out, angles, o);
}

ZtMatrix3& ZtEulerToMatrix3(ZtMatrix3& out, const ZtFloatArray& angles, const ZtIntArray& order) {
    float a[3];
    firstThree(a, angles);
    return ZtEulerToMatrix3(out, ZtPoint(a[0], a[1], a[2]), order);
}

ZtMatrix3& ZtEulerToMatrix3(ZtMatrix3& out, const ZtPoint& angles, const int order[3]) {
    ZtMatrix3 r;
    bool started = false;
    for (int i = 0; i < 3; ++i) {
        const int axis = order[i];
        if (!validAxis(axis))
            continue;
        const ZtMatrix3 e = elementaryRotation(axis, angles[axis - 1]);
        if (started) {
            r.setProduct(e, r);
        } else {
            r = e;
            started = true;
        }
    }
    out = r;
    return out;
}

void ZtMatrix3ToEuler(float angles[3], const int order[3], const ZtMatrix3& M) {
    const int i = order[0], j = order[1], k = order[2];
    if (!validAxis(i) || !validAxis(j) || !validAxis(k))
        return;
    const int I = i - 1, J = j - 1, K = k - 1;
    const bool even = J == i % 3;
    const auto& m = M.m;
    float t1, t2, t3;
    if (i == k) {
        int L = i % 3;          // the axis that is neither I nor J
        if (J == L)
            L = (i + 1) % 3;
        const float c = m[I][I];
        const float s = std::sqrt(m[I][J] * m[I][J] + m[I][L] * m[I][L]);
        t2 = atan2Wide(s, c);
        if (double(c) >= 0.70711) {
            const float d = atan2Wide(m[J][L] - m[L][J], m[J][J] + m[L][L]);
            t1 = s == 0.0f ? d / 2.0f : atan2Wide(m[I][J], -m[I][L]);
            t3 = d - t1;
        } else if (double(c) > -0.70711) {
            t1 = atan2Wide(m[I][J], -m[I][L]);
            t3 = atan2Wide(m[J][I], m[L][I]);
        } else {
            const float d = atan2Wide(m[J][L] + m[L][J], m[J][J] - m[L][L]);
            t1 = s == 0.0f ? d / 2.0f : atan2Wide(m[I][J], -m[I][L]);
            t3 = t1 - d;
        }
    } else {
        const float sn = m[K][I];
        const float s = std::sqrt(m[K][J] * m[K][J] + m[K][K] * m[K][K]);
        t2 = atan2Wide(sn, s);
        if (double(sn) >= 0.70711) {
            const float d = atan2Wide(m[I][J] + m[J][K], m[J][J] - m[I][K]);
            t1 = s == 0.0f ? d / 2.0f : atan2Wide(-m[K][J], m[K][K]);
            t3 = d - t1;
        } else if (double(sn) > -0.70711) {
            t1 = atan2Wide(-m[K][J], m[K][K]);
            t3 = atan2Wide(-m[J][I], m[I][I]);
        } else {
            const float d = atan2Wide(-(m[I][J] - m[J][K]), m[J][J] + m[I][K]);
            t1 = s == 0.0f ? d / 2.0f : atan2Wide(-m[K][J], m[K][K]);
            t3 = t1 - d;
        }
    }
    if (!even) {
        t1 = -t1;
        t2 = -t2;
        t3 = -t3;
    }
    angles[i - 1] = t1;
    angles[j - 1] = t2;
    angles[k - 1] = t3;
}

void ZtSetEulerFilterMode(int mode) {
    filterMode = mode;
}

int ZtEulerFilterMode() {
    return filterMode;
}

void ZtFilterEulerAngles(float out[3], const float previous[3], const float current[3],
                         const int order[3]) {
    for (int n = 0; n < 3; ++n) {
        if (!validAxis(order[n])) {
            std::copy(current, current + 3, out);
            return;
        }
    }
    float p[3], c[3], r[3];
    for (int n = 0; n < 3; ++n) {
        p[n] = previous[order[n] - 1];
        c[n] = current[order[n] - 1];
    }
    filterSequence(r, p, c);
    // An order naming one axis twice leaves the third slot as current has it.
    float result[3] = {current[0], current[1], current[2]};
    for (int n = 0; n < 3; ++n)
        result[order[n] - 1] = r[n];
    std::copy(result, result + 3, out);
}

void ZtFilterEulerAngles(ZtFloatArray& out, const ZtFloatArray& previous,
                         const ZtFloatArray& current, const ZtIntArray& order) {
    float p[3], c[3], r[3];
    int o[3];
    firstThree(p, previous);
    firstThree(c, current);
    firstThree(o, order);
    ZtFilterEulerAngles(r, p, c, o);
    storeFirstThree(out, r);
}

void ZtFilterEulerAnglesUnordered(ZtFloatArray& out, const ZtFloatArray& previous,
                                  const ZtFloatArray& current) {
    float p[3], c[3], r[3];
    firstThree(p, previous);
    firstThree(c, current);
    filterSequence(r, p, c);
    storeFirstThree(out, r);
}

int ZtCosineSign(float angle) {
    const float w = nearestTurn(0.0f, angle);
    if (w > -ZtHalfPi && w < ZtHalfPi)
        return 1;
    if (w < -ZtHalfPi || w > ZtHalfPi)
        return -1;
    return 0;
}

float ZtWrapAngleNear(float reference, float angle) {
    return wrapNear(reference, angle);
}

float ZtAngleFromSine(float sine, float cosine) {
    const float a = std::asin(std::min(1.0f, std::max(-1.0f, sine)));
    return cosine < 0.0f ? ZtPi - a : a;
}

float ZtAtan2(float* out, float y, float x) {
    *out = std::atan2(y, x);
    return *out;
}
