// Merging mapping documents and loading included DOF files: the moved body
// and sysvar ids, the refusals, and includes that loop, nest too deep or
// multiply.
#include "bodymap/ZaMapping.h"

#include "base/ZtIncludeChain.h"
#include "tests/bodymap/DofTextSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::bodyIdsOf;
using vtest::docOf;
using vtest::dofText;
using vtest::idsOf;
using vtest::messagesOf;
using vtest::simpleRecord;

using ZaMappingMerge = vtest::GlobalErrorsCleared;

// Bodies 1 and 4 using sysvars 1..10.
const std::string kBase = dofText(10, 2,
                                  simpleRecord(1, 1, 2, 3, 4, 5, 6) +
                                      simpleRecord(4, 7, 8, 9, 10, 0, 0));
// Bodies 6 and 7 using sysvars 1..3, one of them through a combination.
const std::string kOther = dofText(3, 2,
                                   simpleRecord(6, 1, 0, 0, 0, 0, 2) +
                                       "7\n1 2 3 6 5 4\n0\n0\n0\n-3 0 3 1 1 2 \n0\n0\n");

std::string includeSection(const std::string& path, int bodyOffset = 0) {
    return "INCLUDE {\n  FILE_NAME: " + path + "\n  BODY_ID_OFFSET: " +
           std::to_string(bodyOffset) + "\n}\n";
}

}  // namespace

TEST_F(ZaMappingMerge, SysVarsFollowThisDocumentsOwn) {
    for (int offset : {-1, -7, 10}) {
        ZaMapping doc = docOf(kBase);
        doc.merge(docOf(kOther), 0, offset);
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
        EXPECT_EQ(bodyIdsOf(doc), (std::vector<int>{1, 4, 6, 7}));
        EXPECT_EQ(doc.bodyMap(6)->sysVarIdTX(), 11);
        EXPECT_EQ(doc.bodyMap(6)->sysVarIdRZ(), 12);
        EXPECT_EQ(idsOf(doc.bodyMap(7)->findByCode(4)->combination().sysVarIds),
                  (std::vector<int>{13, 11}));
        EXPECT_EQ(doc.numSysVars, 13);
    }
    ZaMapping doc = docOf(kBase);
    doc.merge(docOf(kOther), 0, 40);
    EXPECT_EQ(doc.bodyMap(6)->sysVarIdTX(), 41);
    EXPECT_EQ(doc.numSysVars, 43);
}

TEST_F(ZaMappingMerge, Refusals) {
    struct Case {
        const char* name;
        std::string other;
        int bodyOffset, sysVarOffset;
        std::string messages;
        std::vector<int> bodiesAfter;
        int numSysVarsAfter;
    };
    const Case cases[] = {
        {"overlapping sysvars", kOther, 0, 9,
         "The resulting mapping would have overlapping system variable ids.\n", {1, 4}, 10},
        {"sysvars beyond the limit", kOther, 0, 999998,
         "The resulting mapping would have system variable ids beyond 1000000.\n", {1, 4}, 10},
        {"a body id of 0",
         dofText(1, 2, simpleRecord(9, 1, 0, 0, 0, 0, 0) + simpleRecord(2, 1, 0, 0, 0, 0, 0)), -2,
         -1, "The resulting body id 0 would be invalid.\n", {1, 4, 7}, 10},
        {"a negative body id", kOther, -7, -1, "The resulting body id -1 would be invalid.\n",
         {1, 4}, 10},
        {"a body id beyond the limit", kOther, 999994, -1,
         "Body ids cannot exceed 1000000.\nThe resulting body id 1000001 would be invalid.\n",
         {1, 4, 1000000}, 10},
        {"a body id that overflows", kOther, 2147483647, -1,
         "Body ids cannot exceed 1000000.\nThe resulting body id 2147483653 would be invalid.\n",
         {1, 4}, 10},
        {"a body mapped twice",
         dofText(1, 2, simpleRecord(2, 1, 0, 0, 0, 0, 0) + simpleRecord(4, 1, 0, 0, 0, 0, 0)), 0,
         -1, "The resulting mapping would contain two mappings for body id 4.\n", {1, 4, 2}, 10},
    };
    for (const Case& c : cases) {
        ZaMapping doc = docOf(kBase);
        doc.merge(docOf(c.other), c.bodyOffset, c.sysVarOffset);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.name;
        ZtGlobalErrorState.clear();
        EXPECT_EQ(bodyIdsOf(doc), c.bodiesAfter) << c.name;
        EXPECT_EQ(doc.numSysVars, c.numSysVarsAfter) << c.name;
    }
}

TEST_F(ZaMappingMerge, NoSysVarsNeverOverlapAndBodyOffsetsMoveIds) {
    ZaMapping doc = docOf(kBase);
    doc.merge(docOf(dofText(0, 1, simpleRecord(4, 0, 0, 0, 0, 0, 0))), 100, 0);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(bodyIdsOf(doc), (std::vector<int>{1, 4, 104}));
    EXPECT_EQ(doc.numSysVars, 10);

    // Attributes and scale ids are carried over unchanged.
    ZaMapping other = docOf(kOther);
    other.bodyMap(6)->attributes.append(ZaBodyMapAttribute("blink", 2, 0));
    other.bodyMap(6)->scaleSysVarIds[1] = 3;
    doc.merge(other, 0, -1);
    EXPECT_EQ(doc.bodyMap(6)->attributes.items[0].sysVarId, 2);
    EXPECT_EQ(doc.bodyMap(6)->scaleSysVarIds[1], 3);
}

TEST_F(ZaMappingMerge, MergingADocumentIntoItself) {
    ZaMapping doc = docOf(kOther);
    doc.merge(doc, 10, -1);
    EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(bodyIdsOf(doc), (std::vector<int>{6, 7, 16, 17}));
    EXPECT_EQ(doc.bodyMap(16)->sysVarIdTX(), 4);
    EXPECT_EQ(doc.numSysVars, 6);
}

TEST_F(ZaMappingMerge, AssignMerged) {
    ZaMapping a = docOf(kBase);
    a.addInclude("never.dof", 0, -1);
    a.blendEffectMaps.push_back(ZaBlendEffectMap{"face", {{"smile", 2}}});
    ZaMapping b = docOf(kOther);
    b.addInclude("other.dof", 0, -1);

    ZaMapping merged;
    merged.assignMerged(a, b, 0, -1);
    EXPECT_EQ(merged.includes.count(), 0);
    EXPECT_EQ(merged.blendEffectMaps.size(), 1u);
    EXPECT_EQ(bodyIdsOf(merged), (std::vector<int>{1, 4, 6, 7}));
    EXPECT_EQ(merged.bodyMap(6)->sysVarIdTX(), 11);
    EXPECT_EQ(a.includes.count(), 1);

    // The second document may be the target itself.
    ZaMapping self = docOf(kOther);
    self.assignMerged(a, self, 0, -1);
    EXPECT_EQ(bodyIdsOf(self), (std::vector<int>{1, 4, 6, 7}));
}

// ---------------------------------------------------------------------------
// Included files

class ZaMappingIncludes : public vtest::GlobalErrorsCleared {
protected:
    std::string put(const std::string& name, const std::string& text) {
        std::string path = dir.file(name);
        vtest::writeFile(path, text);
        return path;
    }
    vtest::TempDir dir;
};

TEST_F(ZaMappingIncludes, IncludedSysVarsFollowInRecordOrder) {
    vtest::ScopedDataDir dataDir(dir.path());

    put("first.dof", dofText(4, 1, simpleRecord(1, 1, 2, 3, 4, 0, 0)));
    const std::string second = put("second.dof", dofText(2, 1, simpleRecord(1, 2, 1, 0, 0, 0, 0)));
    const std::string main =
        put("main.dof", kBase + includeSection("$HALVERN_DATA_DIR/first.dof", 10) +
                            includeSection(second, 20));
    ZaMapping doc;
    EXPECT_TRUE(doc.read(ZtStr(main.c_str()), true)) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(bodyIdsOf(doc), (std::vector<int>{1, 4, 11, 21}));
    EXPECT_EQ(doc.bodyMap(11)->sysVarIdTX(), 11);
    EXPECT_EQ(doc.bodyMap(11)->sysVarIdRX(), 14);
    EXPECT_EQ(doc.bodyMap(21)->sysVarIdTX(), 16);
    EXPECT_EQ(doc.bodyMap(21)->sysVarIdTY(), 15);
    EXPECT_EQ(doc.numSysVars, 16);
    EXPECT_EQ(doc.includes.count(), 0);

    // Without loading, the records stay and nothing is merged.
    ZaMapping records;
    EXPECT_TRUE(records.read(ZtStr(main.c_str()), false));
    EXPECT_EQ(records.includes.count(), 2);
    EXPECT_EQ((*records.includes[0])->fileName, ZtStr(dir.file("first.dof").c_str()));
    EXPECT_EQ(bodyIdsOf(records), (std::vector<int>{1, 4}));
    records.loadIncludes();
    EXPECT_TRUE(records == doc);
}

TEST_F(ZaMappingIncludes, Failures) {
    const std::string missing = dir.file("missing.dof");
    const std::string clash = put("clash.dof", dofText(1, 1, simpleRecord(4, 1, 0, 0, 0, 0, 0)));
    const std::string broken = put("broken.dof", dofText(1, 1, "3\n1 2\n"));
    struct Case {
        const char* name;
        std::string includes;
        std::string messages;  // before "Unable to read file '<main>'."
    };
    const Case cases[] = {
        {"a missing file", includeSection(missing),
         "File does not exist.\nUnable to open \"" + missing +
             "\".\nUnable to include sub-mapping.\n"},
        {"a broken file", includeSection(broken),
         "Cannot read transformation type for body id 3.\n"
         "Unable to read Body Map.  Last successfully read body map was for body 0.\n"
         "At line 7.\nUnable to read file.\nUnable to read file '" +
             broken + "'.\nUnable to include sub-mapping.\n"},
        {"a merge that fails", includeSection(clash),
         "The resulting mapping would contain two mappings for body id 4.\n"
         "Unable to include sub-mapping.\n"},
    };
    for (const Case& c : cases) {
        const std::string main = put("main.dof", kBase + c.includes);
        ZaMapping doc;
        EXPECT_FALSE(doc.read(ZtStr(main.c_str()), true)) << c.name;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                  c.messages + "Unable to read file '" + main + "'.\n")
            << c.name;
        ZtGlobalErrorState.clear();
        // A failed read leaves nothing of the file, as every failed read.
        EXPECT_EQ(bodyIdsOf(doc), std::vector<int>{}) << c.name;
        EXPECT_EQ(doc.includes.count(), 0) << c.name;
    }
}

TEST_F(ZaMappingIncludes, AFileThatIncludesItself) {
    const std::string main = dir.file("main.dof");
    // The same file under another name is found by its device and inode.
    for (const std::string& named : {main, dir.path() + "/./main.dof"}) {
        put("main.dof", kBase + includeSection(named, 100));
        ZaMapping doc;
        EXPECT_FALSE(doc.read(ZtStr(main.c_str()), true));
        EXPECT_EQ(messagesOf(ZtGlobalErrorState),
                  "The file '" + named + "' includes itself through its INCLUDE sections.\n"
                  "Unable to include sub-mapping.\n"
                  "Unable to read file '" + main + "'.\n");
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaMappingIncludes, TwoFilesIncludingEachOther) {
    const std::string a = dir.file("a.dof");
    const std::string b = dir.file("b.dof");
    put("a.dof", kBase + includeSection(b, 100));
    put("b.dof", kOther + includeSection(a, 200));
    ZaMapping doc;
    EXPECT_FALSE(doc.read(ZtStr(a.c_str()), true));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState),
              "The file '" + a + "' includes itself through its INCLUDE sections.\n"
              "Unable to include sub-mapping.\n"
              "Unable to read file '" + b + "'.\n"
              "Unable to include sub-mapping.\n"
              "Unable to read file '" + a + "'.\n");
    ZtGlobalErrorState.clear();

    // The same loop met from a document read off a stream.
    std::istringstream in(kBase + includeSection(a, 300));
    ZaMapping fromStream;
    fromStream.read(in, true);
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    EXPECT_NE(messagesOf(ZtGlobalErrorState).find("includes itself"), std::string::npos);
}

TEST_F(ZaMappingIncludes, NestingDepthIsLimited) {
    // Link i includes link i + 1; each adds one body.
    auto chain = [&](int links) {
        for (int i = 0; i < links; ++i) {
            std::string text = dofText(1, 1, simpleRecord(1, 1, 0, 0, 0, 0, 0));
            if (i + 1 < links)
                text += includeSection(dir.file("link" + std::to_string(i + 1) + ".dof"), 1);
            put("link" + std::to_string(i) + ".dof", text);
        }
        return dir.file("link0.dof");
    };
    ZaMapping deepest;
    EXPECT_TRUE(deepest.read(ZtStr(chain(ZtMaxIncludeDepth).c_str()), true))
        << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(deepest.numBodyMaps(), ZtMaxIncludeDepth);

    ZaMapping tooDeep;
    EXPECT_FALSE(tooDeep.read(ZtStr(chain(ZtMaxIncludeDepth + 1).c_str()), true));
    const std::string last = dir.file("link" + std::to_string(ZtMaxIncludeDepth) + ".dof");
    const std::string messages = messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(messages.substr(0, messages.find('\n') + 1),
              "INCLUDE sections are nested more than 32 deep at '" + last + "'.\n");
}

TEST_F(ZaMappingIncludes, IncludesThatMultiplyAreStopped) {
    // Level i includes level i + 1 twice: 2^24 files to read without a
    // limit. The files hold no body maps, so that every merge succeeds.
    const int levels = 24;
    for (int i = 0; i < levels; ++i) {
        std::string text = dofText(0, 0, "");
        if (i + 1 < levels) {
            const std::string next = dir.file("level" + std::to_string(i + 1) + ".dof");
            text += includeSection(next) + includeSection(next);
        }
        put("level" + std::to_string(i) + ".dof", text);
    }
    ZaMapping doc;
    EXPECT_FALSE(doc.read(ZtStr(dir.file("level0.dof").c_str()), true));
    const std::string messages = messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(messages.find("More than 1000 included files would have to be read at '"), 0u)
        << messages.substr(0, 200);
}
