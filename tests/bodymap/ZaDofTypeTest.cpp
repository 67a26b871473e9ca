/*
 * Checks the fixed tables that tie ZaDofType values, transform codes 1 to 6, axis and class
 * numbers and short names to one another. The enum counts rotations first and the codes count
 * translations first, so value 0 is code 4 and value 3 is code 1. Input outside a table gets a
 * fallback that depends on the function: ZaDofTX, -1, a null string or outputs left as they were.
 */
#include "bodymap/ZaDofType.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(ZaDofType, CodesNamesAndValues) {
    struct Row {
        ZaDofType dof;
        int value;
        int code;
        const char* name;
    };
    const Row rows[] = {
        {ZaDofRX, 0, 4, "RX"}, {ZaDofRY, 1, 5, "RY"}, {ZaDofRZ, 2, 6, "RZ"},
        {ZaDofTX, 3, 1, "TX"}, {ZaDofTY, 4, 2, "TY"}, {ZaDofTZ, 5, 3, "TZ"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(static_cast<int>(r.dof), r.value);
        EXPECT_EQ(ZaDofTypeToCode(r.dof), r.code);
        EXPECT_EQ(ZaDofTypeFromCode(r.code), r.dof);
        std::ostringstream os;
        os << r.dof;
        EXPECT_EQ(os.str(), r.name);
    }
}

TEST(ZaDofType, ValuesOutsideTheTable) {
    // ZaDofTX is also the answer for code 1, so the result alone does not tell a bad code from a
    // good one.
    for (int code : {0, 7, -3})
        EXPECT_EQ(ZaDofTypeFromCode(code), ZaDofTX) << code;
    EXPECT_EQ(ZaDofTypeToCode(static_cast<ZaDofType>(6)), -1);
    EXPECT_EQ(ZaDofTypeToCode(static_cast<ZaDofType>(-1)), -1);
    std::ostringstream os;
    // Printing clamps large values to the last name: 9 comes out as TZ and axis 5 as ZAxis.
    os << static_cast<ZaDofType>(9) << ' ' << ZtXAxis << ' ' << ZtYAxis << ' ' << ZtZAxis << ' '
       << static_cast<ZtAxis>(5);
    EXPECT_EQ(os.str(), "TZ XAxis YAxis ZAxis ZAxis");
}

TEST(ZaDofType, SplitCode) {
    // code -> axis, class
    const int rows[][3] = {{1, 0, 1}, {2, 1, 1}, {3, 2, 1}, {4, 0, 2}, {5, 1, 2}, {6, 2, 2}};
    for (const auto& r : rows) {
        int axis = -9, codeClass = -9;
        ZaSplitTransformCode(r[0], &axis, &codeClass);
        EXPECT_EQ(axis, r[1]) << r[0];
        EXPECT_EQ(codeClass, r[2]) << r[0];
    }
    for (int code : {0, 7, -1}) {
        // The split never yields -9 for a valid code, so finding it afterwards shows that neither
        // output was written.
        int axis = -9, codeClass = -9;
        ZaSplitTransformCode(code, &axis, &codeClass);
        EXPECT_EQ(axis, -9);
        EXPECT_EQ(codeClass, -9);
    }
}

TEST(ZaDofType, CodeNames) {
    const char* names[] = {"tx", "ty", "tz", "rx", "ry", "rz"};
    for (int code = 1; code <= 6; ++code) {
        EXPECT_EQ(ZaTransformCodeName(code), names[code - 1]);
        EXPECT_EQ(ZaTransformCodeFromName(names[code - 1]), code);
    }
    // Lookup ignores case but needs the whole name, so "rxx" and "r" fail below.
    EXPECT_EQ(ZaTransformCodeFromName("RY"), 5);
    EXPECT_EQ(ZaTransformCodeFromName("tZ"), 3);
    for (const char* bad : {"r y", "", "rxx", "x", "r"})
        EXPECT_EQ(ZaTransformCodeFromName(bad), -1) << bad;
    EXPECT_EQ(ZaTransformCodeFromName(nullptr), -1);
    EXPECT_TRUE(ZaTransformCodeName(0).isNull());
    EXPECT_TRUE(ZaTransformCodeName(7).isNull());
}

TEST(ZaDofType, KindNames) {
    const char* full[] = {"Translation", "Combination Translation", "Rotation",
                          "Combination Rotation"};
    const char* shortNames[] = {"T", "CT", "R", "CR"};
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(ZaTransformKindName(kind, false), full[kind]);
        EXPECT_EQ(ZaTransformKindName(kind, true), shortNames[kind]);
    }
    EXPECT_TRUE(ZaTransformKindName(4, false).isNull());
    EXPECT_TRUE(ZaTransformKindName(-1, true).isNull());
}
