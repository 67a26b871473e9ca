#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

// The test harness itself: temporary directories and child processes.
TEST(TestSupport, TempDirAndChildProcess) {
    std::string dir;
    {
        vtest::TempDir tmp;
        dir = tmp.path();
        vtest::writeFile(tmp.file("a"), "hello");
        EXPECT_EQ(vtest::readFile(tmp.file("a")), "hello");
    }
    EXPECT_FALSE(vtest::fileExists(dir));
    auto r = vtest::runInChild([] { std::printf("out"); return 3; });
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.output, "out");
}
