// DOF files for the mapping-document tests: DOF text from records,
// documents read from text, the text a document writes, and a data
// directory set for the life of a test.
#pragma once

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "bodymap/ZaMapping.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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
    os << bodyId << "\n1 2 3 6 5 4\n"
       << tx << '\n'
       << ty << '\n'
       << tz << '\n'
       << rx << '\n'
       << ry << '\n'
       << rz << '\n';
    return os.str();
}

// Three body maps over seven sysvars. Body 2: TX 1, RZ 3. Body 5: TY 3,
// RX 7. Body 9: RY 0.5 + 2 x sysvar 7 - sysvar 1, nothing else driven.
inline const std::string kThree =
    dofText(7, 3,
            simpleRecord(2, 1, 0, 0, 0, 0, 3) + simpleRecord(5, 0, 3, 0, 7, 0, 0) +
                "9\n1 2 3 6 5 4\n0\n0\n0\n0\n-3 0.5 7 2 1 -1 \n0\n");

// The document read from text without include loading; the read must
// leave no error.
inline void readInto(ZaMapping& doc, const std::string& text) {
    std::istringstream in(text);
    doc.read(in, false);
    EXPECT_FALSE(ZtGlobalErrorState.isError()) << messagesOf(ZtGlobalErrorState);
}

inline ZaMapping docOf(const std::string& text) {
    ZaMapping doc;
    readInto(doc, text);
    return doc;
}

inline std::vector<int> bodyIdsOf(const ZaMapping& doc) {
    ZtDArray<int> ids;
    doc.bodyIds(ids);
    return idsOf(ids);
}

inline std::string textOf(const ZaMapping& doc) {
    ZtOSStream os;
    EXPECT_TRUE(doc.write(os));
    return os.str().chars();
}

// Sets HALVERN_DATA_DIR for the life of the object, then restores it.
class ScopedDataDir {
public:
    explicit ScopedDataDir(const std::string& dir) {
        const char* old = std::getenv(kName);
        hadOld_ = old != nullptr;
        old_ = old ? old : "";
        setenv(kName, dir.c_str(), 1);
    }
    ~ScopedDataDir() {
        if (hadOld_)
            setenv(kName, old_.c_str(), 1);
        else
            unsetenv(kName);
    }
    ScopedDataDir(const ScopedDataDir&) = delete;
    ScopedDataDir& operator=(const ScopedDataDir&) = delete;

private:
    static constexpr const char* kName = "HALVERN_DATA_DIR";
    bool hadOld_;
    std::string old_;
};

}  // namespace vtest
