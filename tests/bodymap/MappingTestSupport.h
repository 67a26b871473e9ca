// Builders shared by the mapping-document tests: DOF text from records,
// documents read from text, the text a document writes, and a fixture that
// starts and ends each test with an empty global error state.
#pragma once

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "bodymap/ZaMapping.h"

#include "tests/bodymap/BodymapTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vtest {

// The header, the declared sysvar count, the record count and the records.
inline std::string dofText(int numSysVars, int numRecords, const std::string& records) {
    return "Zelk Graphic Mapping File\nv1.0\n" + std::to_string(numSysVars) + "\n" +
           std::to_string(numRecords) + "\n" + records;
}

// A record with the codes in the default order TX TY TZ RZ RY RX and simple
// transforms driven by the given ids (0: not driven).
inline std::string simpleRecord(int bodyId, int tx, int ty, int tz, int rx, int ry, int rz) {
    std::ostringstream os;
    os << bodyId << "\n1 2 3 6 5 4\n" << tx << '\n' << ty << '\n' << tz << '\n' << rx << '\n'
       << ry << '\n' << rz << '\n';
    return os.str();
}

// The document read from text without include loading; the read must
// leave no error.
inline void readInto(ZaMapping& doc, const std::string& text) {
    std::istringstream in(text);
    doc.read(in, false);
    EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
}

inline std::string textOf(const ZaMapping& doc) {
    ZtOSStream os;
    EXPECT_TRUE(doc.write(os));
    return os.str().chars();
}

class MappingTest : public testing::Test {
protected:
    void SetUp() override { ZtGlobalErrorState.clear(); }
    void TearDown() override { ZtGlobalErrorState.clear(); }
};

}  // namespace vtest
