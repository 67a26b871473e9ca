// The entry point of the test programs. The test files of a folder are
// linked into one program (varko_tests in cmake/VarkoTargets.cmake), which
// is reached through one hard link per file named <folder>_<file stem>,
// e.g. base_ZtStrTest. Started under such a name it runs only the tests
// defined in that file, as if the file had been built alone, and the
// GoogleTest options (--gtest_filter, --gtest_repeat, ...) apply to those.
// Under any other name (the program's own, <folder>_Tests) it runs
// whatever the options select.

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

std::string lastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The last part of the path that was executed. The kernel keeps the name
// of the hard link there, also when a test runs its own program again
// through /proc/self/exe (argv[0] is then "/proc/self/exe").
std::string executedName() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return lastPart(std::string(path, n > 0 ? static_cast<size_t>(n) : 0));
}

// "/src/tests/base/ZtStrTest.cpp" -> "ZtStrTest"
std::string fileStem(const char* file) {
    std::string name = file ? file : "";
    name = name.substr(name.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// GoogleTest's wildcards: '*' any text, '?' one character.
bool globMatches(const char* pattern, const char* name) {
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

bool anyPatternMatches(const std::string& patterns, const std::string& name) {
    size_t start = 0;
    for (;;) {
        const size_t end = patterns.find(':', start);
        const std::string one = patterns.substr(start, end - start);
        if (!one.empty() && globMatches(one.c_str(), name.c_str()))
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// GoogleTest's filter: positive patterns separated by ':', then
// optionally '-' and the negative ones; no positive pattern means all.
bool filterSelects(const std::string& filter, const std::string& fullName) {
    const size_t dash = filter.find('-');
    const std::string positive = filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? "" : filter.substr(dash + 1);
    if (!positive.empty() && !anyPatternMatches(positive, fullName))
        return false;
    return !anyPatternMatches(negative, fullName);
}

// Narrows the filter to the tests of the file the program is named after;
// leaves it alone, and says so, when the name is no test file of this
// program.
bool selectTheNamedFile(const std::string& program) {
    const size_t cut = program.find('_');
    if (cut == std::string::npos)
        return false;
    const std::string stem = program.substr(cut + 1);
    const std::string filter = GTEST_FLAG_GET(filter);
    std::string selected;
    bool fileFound = false;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (fileStem(test.file()) != stem)
                continue;
            fileFound = true;
            const std::string fullName = std::string(test.test_suite_name()) + "." + test.name();
            if (!filterSelects(filter, fullName))
                continue;
            if (!selected.empty())
                selected += ':';
            selected += fullName;
        }
    }
    // "-*" selects nothing: the file has tests, the options none of them.
    if (fileFound)
        GTEST_FLAG_SET(filter, selected.empty() ? "-*" : selected);
    return fileFound;
}

}  // namespace

int main(int argc, char** argv) {
    // A fresh child of a test runs its work alone (vtest::runInFreshChild).
    vtest::runFreshChildIfAsked(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // A program run by a tool (valgrind) is the tool's own executable; the
    // name it was started under is then only in argv[0].
    if (!selectTheNamedFile(executedName()))
        selectTheNamedFile(lastPart(argv[0]));
    return RUN_ALL_TESTS();
}
