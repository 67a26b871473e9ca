/*
 * Converts between degrees of freedom, transform codes and their names. The two numberings differ,
 * as the enum puts rotations first and the codes put translations first, so the switches map case
 * by case and a plain cast would give the wrong one.
 */
#include "bodymap/ZaDofType.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, ZaDofType dof) {
    switch (dof) {
    case ZaDofRX: return os << "RX";
    case ZaDofRY: return os << "RY";
    case ZaDofRZ: return os << "RZ";
    case ZaDofTX: return os << "TX";
    case ZaDofTY: return os << "TY";
    default: return os << "TZ";
    }
}

std::ostream& operator<<(std::ostream& os, ZtAxis axis) {
    switch (axis) {
    case ZtXAxis: return os << "XAxis";
    case ZtYAxis: return os << "YAxis";
    default: return os << "ZAxis";
    }
}

int ZaDofTypeToCode(ZaDofType dof) {
    switch (dof) {
    case ZaDofTX: return 1;
    case ZaDofTY: return 2;
    case ZaDofTZ: return 3;
    case ZaDofRX: return 4;
    case ZaDofRY: return 5;
    case ZaDofRZ: return 6;
    default: return -1;
    }
}

// Code 1 shares the default with codes outside 1-6, so the result alone does not tell TX from a
// bad code.
ZaDofType ZaDofTypeFromCode(int code) {
    switch (code) {
    case 2: return ZaDofTY;
    case 3: return ZaDofTZ;
    case 4: return ZaDofRX;
    case 5: return ZaDofRY;
    case 6: return ZaDofRZ;
    default: return ZaDofTX;
    }
}

// Code 5 gives axis (5 - 1) % 3 = 1, which is Y, and the rotation class.
void ZaSplitTransformCode(int code, int* axis, int* codeClass) {
    if (code < 1 || code > 6)
        return;
    *axis = (code - 1) % 3;
    *codeClass = code <= 3 ? ZaTranslationCodeClass : ZaRotationCodeClass;
}

namespace {
// Kept in code order, a name's code being its index plus 1; both name functions below rely on it.
const char* const kCodeNames[6] = {"tx", "ty", "tz", "rx", "ry", "rz"};
}

int ZaTransformCodeFromName(const char* name) {
    if (!name)
        return -1;
    ZtStr text(name);
    for (int i = 0; i < 6; ++i)
        if (text.compareNoCase(kCodeNames[i]) == 0)
            return i + 1;
    return -1;
}

ZtStr ZaTransformCodeName(int code) {
    if (code < 1 || code > 6)
        return ZtStr();
    return ZtStr(kCodeNames[code - 1]);
}

ZtStr ZaTransformKindName(int kind, bool abbreviated) {
    switch (kind) {
    case ZaKindTranslation: return abbreviated ? "T" : "Translation";
    case ZaKindCombTranslation: return abbreviated ? "CT" : "Combination Translation";
    case ZaKindRotation: return abbreviated ? "R" : "Rotation";
    case ZaKindCombRotation: return abbreviated ? "CR" : "Combination Rotation";
    default: return ZtStr();
    }
}
