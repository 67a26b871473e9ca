#include "tests/support/RunFolder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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

// Every temporary folder lies in the run folder of the program; a program
// that ended without its exit handlers (a crash, an abort) left its folders
// in the temporary directory for good, and now the next program's start
// removes the run folder of any process that is gone, and nothing else.
TEST(TestSupport, RunFoldersOfEndedProgramsAreRemoved) {
    const std::string& run = vtest::runFolder();
    EXPECT_EQ(run.substr(run.rfind('/') + 1), "varko-run-" + std::to_string(getpid()));
    vtest::TempDir tmp;
    EXPECT_EQ(tmp.path().rfind(run + "/", 0), 0u) << tmp.path();

    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string base = tmp.path();
    auto folder = [&](const std::string& name) {
        EXPECT_EQ(mkdir((base + "/" + name).c_str(), 0700), 0) << name;
        vtest::writeFile(base + "/" + name + "/left", "x");
        return base + "/" + name;
    };
    const std::string gone = folder("varko-run-" + std::to_string(ended));
    const std::string mine = folder("varko-run-" + std::to_string(getpid()));
    const std::string parent = folder("varko-run-" + std::to_string(getppid()));
    const std::string other = folder("varko-run-12x");
    const std::string unrelated = folder("varko-test-abc");
    vtest::removeAbandonedRunFolders(base);
    EXPECT_FALSE(vtest::fileExists(gone));
    for (const std::string& kept : {mine, parent, other, unrelated})
        EXPECT_TRUE(vtest::fileExists(kept + "/left")) << kept;
}
