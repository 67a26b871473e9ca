#include "base/ZtSafeFileWriter.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

TEST(ZtSafeFileWriter, TargetChangesOnlyOnCommit) {
    vtest::TempDir dir;
    const std::string path = dir.file("doc");
    vtest::writeFile(path, "old");

    ZtSafeFileWriter w;
    ASSERT_TRUE(w.open(path.c_str()));
    ASSERT_FALSE(w.writingPath().isNull());
    EXPECT_NE(std::string(w.writingPath().chars()), path);
    ASSERT_TRUE(w.write("new ", 4));
    ASSERT_TRUE(w.write("text", 4));
    // Until the commit the old file is what a reader sees.
    EXPECT_EQ(vtest::readFile(path), "old");
    EXPECT_EQ(vtest::listDirectory(dir.path()).size(), 2u);
    ASSERT_TRUE(w.commit());
    EXPECT_TRUE(w.failure().isNull());
    EXPECT_EQ(vtest::readFile(path), "new text");
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"doc"});
}

TEST(ZtSafeFileWriter, AbandonedOrForgottenWritesLeaveNoTrace) {
    vtest::TempDir dir;
    const std::string path = dir.file("doc");
    vtest::writeFile(path, "old");
    {
        ZtSafeFileWriter w;
        ASSERT_TRUE(w.open(path.c_str()));
        w.write("partial", 7);
        w.abandon();
        EXPECT_TRUE(w.writingPath().isNull());
        EXPECT_FALSE(w.commit());
    }
    {
        ZtSafeFileWriter w;
        ASSERT_TRUE(w.open(dir.file("new").c_str()));
        w.write("partial", 7);
    }
    EXPECT_EQ(vtest::readFile(path), "old");
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"doc"});
}

TEST(ZtSafeFileWriter, FailuresCarryTheSystemReason) {
    vtest::TempDir dir;
    ZtSafeFileWriter w;
    EXPECT_FALSE(w.open(dir.file("missing/doc").c_str()));
    EXPECT_STREQ(w.failure().chars(), std::strerror(ENOENT));
    EXPECT_FALSE(w.open(nullptr));
    EXPECT_FALSE(w.write("x", 1));
    EXPECT_FALSE(w.commit());

    // A very long name still gets a temporary within the name limit.
    const std::string longName(250, 'n');
    ASSERT_TRUE(w.open(dir.file(longName).c_str())) << w.failure();
    ASSERT_TRUE(w.write("x", 1));
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(vtest::readFile(dir.file(longName)), "x");
}
