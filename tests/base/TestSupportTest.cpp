#include "tests/support/RunFolder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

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

// The test files of a folder share one program, started through a link
// named after each file (tests/support/TestMain.cpp).
namespace {

// The file of the running program, by the name it was started under. It
// is started again by this path, not through /proc/self/exe: under
// valgrind that is valgrind's own tool, which refuses to be run so.
std::string programPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string runningProgram() {
    const std::string p = programPath();
    return p.substr(p.rfind('/') + 1);
}

bool startedForThisFile() { return runningProgram() == "base_TestSupportTest"; }

// "Suite.Name" of each test the program lists with the options given,
// started as this program or from another path.
std::vector<std::string> listedTests(const std::string& filter,
                                     const std::string& path = programPath()) {
    auto r = vtest::runInChild([&] {
        const std::string option = "--gtest_filter=" + filter;
        const char* argv[] = {path.c_str(), "--gtest_list_tests", option.c_str(), nullptr};
        ::execv(path.c_str(), const_cast<char* const*>(argv));
        return 127;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> names;
    std::istringstream lines(r.output);
    std::string line, suite;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        if (line[0] != ' ')
            suite = line;
        else
            names.push_back(suite + line.substr(2));
    }
    return names;
}

}  // namespace

TEST(TestMain, OnlyTheTestsOfTheFileRun) {
    ASSERT_TRUE(startedForThisFile()) << "started as " << runningProgram();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    int otherFiles = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s)
        for (int t = 0; t < unit.GetTestSuite(s)->total_test_count(); ++t) {
            const testing::TestInfo& test = *unit.GetTestSuite(s)->GetTestInfo(t);
            if (std::string(test.file()).find("/TestSupportTest.cpp") != std::string::npos)
                continue;
            ++otherFiles;
            EXPECT_FALSE(test.should_run()) << test.test_suite_name() << "." << test.name();
        }
    // The program holds the other files of the folder too.
    EXPECT_GT(otherFiles, 0);
}

TEST(TestMain, AFilterNarrowsTheFilesTestsAndNeverWidensThem) {
    ASSERT_TRUE(startedForThisFile()) << "started as " << runningProgram();
    struct Case {
        const char* filter;
        std::vector<std::string> listed;
    };
    const std::vector<std::string> all = {
        "TestSupport.TempDirAndChildProcess", "TestSupport.RunFoldersOfEndedProgramsAreRemoved",
        "TestMain.OnlyTheTestsOfTheFileRun",
        "TestMain.AFilterNarrowsTheFilesTestsAndNeverWidensThem",
        "TestMain.StartedThroughAnotherExecutableItGoesByArgumentZero"};
    const Case cases[] = {
        {"*", all},
        {"ZtStr*:ZtArray.*", {}},
        {"ZtStr*:TestSupport.*", {all[0], all[1]}},
        {"TestMain.*-*Filter*", {all[2], all[4]}},
        {"-TestMain.*", {all[0], all[1]}},
        {"Test?ain.Only*:*.Temp*", {all[0], all[2]}},
        {"-*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listedTests(c.filter), c.listed) << c.filter;
}

// A tool that runs the program (valgrind) is itself the executable; the
// name the test was started under is then only in argv[0]. A symbolic
// link shows the same: the kernel reports the folder's program it leads
// to, argv[0] keeps the link's name.
TEST(TestMain, StartedThroughAnotherExecutableItGoesByArgumentZero) {
    ASSERT_TRUE(startedForThisFile()) << "started as " << runningProgram();
    std::string folderProgram = programPath();
    ASSERT_FALSE(folderProgram.empty());
    folderProgram = folderProgram.substr(0, folderProgram.rfind('/') + 1) + "base_Tests";
    vtest::TempDir dir;
    const std::string link = dir.file("base_TestSupportTest");
    ASSERT_EQ(::symlink(folderProgram.c_str(), link.c_str()), 0);
    // This file's tests, not the folder's.
    EXPECT_EQ(listedTests("*", link), listedTests("*"));
}
