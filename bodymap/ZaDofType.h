// The six degrees of freedom of a body (translations along and rotations
// about its local X, Y and Z axes), the axis type, the four transform kinds,
// and the DOF file's transform codes with their names:
//     code 1 TX, 2 TY, 3 TZ, 4 RX, 5 RY, 6 RZ
// A code's class is 1 (translation) for 1-3 and 2 (rotation) for 4-6; its
// axis is (code - 1) mod 3.
#pragma once

#include "base/ZtStr.h"

#include <cstdint>
#include <iosfwd>

enum ZtAxis : int32_t { ZtXAxis = 0, ZtYAxis = 1, ZtZAxis = 2 };

enum ZaDofType : int32_t {
    ZaDofRX = 0,
    ZaDofRY = 1,
    ZaDofRZ = 2,
    ZaDofTX = 3,
    ZaDofTY = 4,
    ZaDofTZ = 5,
};

// Kinds 0 and 1 are translations, 2 and 3 rotations; 0 and 2 are simple
// (one sysvar), 1 and 3 combinations.
enum ZaTransformKind : int32_t {
    ZaKindTranslation = 0,
    ZaKindCombTranslation = 1,
    ZaKindRotation = 2,
    ZaKindCombRotation = 3,
};

// The classes of a transform code.
const int ZaTranslationCodeClass = 1;
const int ZaRotationCodeClass = 2;

// "RX", "RY", "RZ", "TX", "TY", and "TZ" for any other value.
std::ostream& operator<<(std::ostream& os, ZaDofType dof);
// "XAxis", "YAxis", and "ZAxis" for any other value.
std::ostream& operator<<(std::ostream& os, ZtAxis axis);

// The code of a degree of freedom; -1 outside 0-5.
int ZaDofTypeToCode(ZaDofType dof);
// The degree of freedom of a code; TX for a code outside 1-6.
ZaDofType ZaDofTypeFromCode(int code);

// For a code 1-6 the axis index and the class; other codes leave both
// outputs untouched.
void ZaSplitTransformCode(int code, int* axis, int* codeClass);
// "tx" .. "rz" in any case give 1-6; anything else -1.
int ZaTransformCodeFromName(const char* name);
// "tx", "ty", "tz", "rx", "ry", "rz" for 1-6; a null string otherwise.
ZtStr ZaTransformCodeName(int code);
// "Translation" ("T"), "Combination Translation" ("CT"), "Rotation" ("R"),
// "Combination Rotation" ("CR"); a null string for any other kind.
ZtStr ZaTransformKindName(int kind, bool abbreviated);
