/*
 * Checks how a bare name becomes a path and a command line becomes a running program. The script
 * finder tests work on a map environment, a fixed program path and mostly an in-memory set of
 * files, so the expected order of places is the same on every machine. Tests that set the real
 * environment or base directory do so in a child process and compare the text it prints, which
 * keeps the change out of the other tests. Launching builds on the other two parts: the line is
 * split into words, the first word is looked up like an application, and the process is started
 * without a shell.
 */
#include "base/ZtScriptFinder.h"

#include "base/ZtDirLayout.h"
#include "base/ZtFiles.h"
#include "tests/support/MapEnv.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using V = std::vector<std::string>;

using vtest::texts;

using vtest::str;

// A layout with data directory /d/ and base directory /b/ over a map
// environment.
struct FinderLayout {
    // HALVERN_DIR is set after the move, so it replaces a value the caller may have passed for it.
    explicit FinderLayout(std::map<std::string, std::string> vars) : env(std::move(vars)) {
        env.vars["HALVERN_DIR"] = "/b";
    }
    // The result holds pointers to this object's members, so the FinderLayout must outlive it and
    // whatever finder uses it. The initializers go by position and must keep the order of
    // ZtDirLayout's fields.
    ZtDirLayout layout() {
        return ZtDirLayout{&halvernAtStart, &zelkAtStart, &defaultData, &base,
                           &env, &productMode, &defaultBase};
    }
    vtest::MapEnv env;
    ZtStr halvernAtStart = "/d/", zelkAtStart, defaultData, base, defaultBase;
    bool productMode = false;
};

// Stands in for asking the system where the running program lies. A null path plays the case in
// which that cannot be told.
struct FixedExecutable : ZtTclScriptFinder::ExecutableFinder {
    explicit FixedExecutable(const char* p) : path(p) {}
    ZtStr executablePath() override { return path; }
    ZtStr path;
};

// Answers from a set of names instead of the disk and records each question, so a test can check
// the order of the lookups and where they stop.
struct ExistingSet : ZtTclScriptFinder::ExistenceChecker {
    bool exists(const ZtStr& path) override {
        asked.push_back(path.chars());
        return files.count(path.chars()) > 0;
    }
    std::set<std::string> files;
    V asked;
};

// A failed ASSERT here returns only from this helper; the calling test records the failure and
// goes on. The explicit chmod makes the mode independent of the umask.
void writeExecutable(const std::string& path, const std::string& text, int mode = 0755) {
    vtest::writeFile(path, text);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

}  // namespace

TEST(ZtTclScriptFinder, DefaultSearchPathPutsInstalledPlacesFirst) {
    FinderLayout l({});
    ZtDirLayout layout = l.layout();
    FixedExecutable exe("/opt/x/bin/prog");
    ZtTclScriptFinder finder("viewer", &layout, &exe);
    EXPECT_FALSE(finder.tryUpperCase);
    // The middle entry is derived from the program's path: /opt/x/bin/prog gives /opt/x/lib/tcl,
    // the lib/tcl beside its bin directory.
    EXPECT_EQ(texts(finder.searchPath()), V({"/b/lib/tcl", "/opt/x/lib/tcl", "/d/tcl"}));

    // A workspace that holds a script of the same name does not shadow the
    // installed one.
    ExistingSet checker;
    // The /d/tcl/viewer entry is the more specific one but lies in a later directory, so the order
    // of directories has to win over the application's subdirectory.
    checker.files = {"/d/tcl/viewer/start.tcl", "/b/lib/tcl/start.tcl", "/d/tcl/start.tcl"};
    EXPECT_EQ(str(finder.find("start.tcl", checker)), "/b/lib/tcl/start.tcl");
    // The search stops at its first hit, hence no question about /opt/x or /d. The list keeps
    // growing with later calls to find, so it is compared before the next one.
    EXPECT_EQ(checker.asked, V({"/b/lib/tcl/viewer/start.tcl", "/b/lib/tcl/start.tcl"}));
    // The application's own directory comes before the plain one.
    checker.files.insert("/opt/x/lib/tcl/viewer/other.tcl");
    checker.files.insert("/b/lib/tcl/other.tcl");
    EXPECT_EQ(str(finder.find("other.tcl", checker)), "/b/lib/tcl/other.tcl");
    // With the plain file in /b gone, the search moves on to /opt/x, where the viewer subdirectory
    // is tried first.
    checker.files.erase("/b/lib/tcl/other.tcl");
    EXPECT_EQ(str(finder.find("other.tcl", checker)), "/opt/x/lib/tcl/viewer/other.tcl");
    EXPECT_TRUE(finder.find("missing.tcl", checker).isNull());
}

TEST(ZtTclScriptFinder, SearchPathFromTheVariable) {
    // The value has five entries, two of them empty: one between the double colon, one after the
    // last colon. HALVERN_DATA_DIR is not in the map; its value comes from the layout's data
    // directory /d/.
    FinderLayout l({{"HALVERN_TCL", "/s1::$HOME/s2:$HALVERN_DATA_DIR/mine:"}, {"HOME", "/home/u"}});
    ZtDirLayout layout = l.layout();
    FixedExecutable exe("/opt/x/bin/prog");
    ZtTclScriptFinder finder("viewer", &layout, &exe);
    EXPECT_EQ(str(finder.getenv("HOME")), "/home/u");
    EXPECT_TRUE(finder.getenv("UNSET").isNull());
    // Empty entries are skipped and the program's directory is not added.
    EXPECT_EQ(texts(finder.searchPath()), V({"/s1", "/home/u/s2", "/d/mine"}));
    EXPECT_EQ(str(finder.expand("$HALVERN_DIR/x")), "/b/x");
}

TEST(ZtTclScriptFinder, Candidates) {
    FinderLayout l(std::map<std::string, std::string>{{"HALVERN_TCL", "/s"}});
    ZtDirLayout layout = l.layout();
    FixedExecutable exe("/opt/x/bin/prog");
    ZtTclScriptFinder finder("viewer", &layout, &exe);
    EXPECT_EQ(texts(finder.candidates("start.tcl")), V({"/s/viewer/start.tcl", "/s/start.tcl"}));
    // The flag takes effect on a finder already in use. The upper-case name is tried after the
    // name as given and before the plain directory.
    finder.tryUpperCase = true;
    EXPECT_EQ(texts(finder.candidateDirs()), V({"/s/viewer", "/s/VIEWER", "/s"}));
    EXPECT_EQ(texts(finder.candidates("start.tcl")),
              V({"/s/viewer/start.tcl", "/s/VIEWER/start.tcl", "/s/start.tcl"}));
}

TEST(ZtTclScriptFinder, UnknownProgramPathIsLeftOut) {
    FinderLayout l({});
    ZtDirLayout layout = l.layout();
    FixedExecutable exe(nullptr);
    ZtTclScriptFinder finder("viewer", &layout, &exe);
    // Whatever is printed during the lookup is swallowed and not compared; only the resulting path
    // counts.
    testing::internal::CaptureStderr();
    V path = texts(finder.searchPath());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(path, V({"/b/lib/tcl", "/d/tcl"}));
}

TEST(ZtTclScriptFinder, FindsRealFilesThroughTheProcessLayout) {
    vtest::TempDir t;
    // Only the upper-case directory is made, so the first lookup below succeeds through VIEWER,
    // while the second, without upper case, has to fall back to the plain file.
    ASSERT_EQ(mkdir(t.file("VIEWER").c_str(), 0755), 0);
    vtest::writeFile(t.file("VIEWER/start.tcl"), "# script");
    vtest::writeFile(t.file("start.tcl"), "# script");
    auto r = vtest::runInChild([&] {
        setenv("HALVERN_TCL", t.path().c_str(), 1);
        std::printf("%s\n", str(ZtFindTclScript("start.tcl", "viewer", true)).c_str());
        std::printf("%s\n", str(ZtFindTclScript("start.tcl", "viewer", false)).c_str());
        std::printf("%s\n", str(ZtFindTclScript("none.tcl", "viewer", true)).c_str());
        return 0;
    });
    EXPECT_EQ(r.output, t.file("VIEWER/start.tcl") + "\n" + t.file("start.tcl") + "\n<null>\n");
}

TEST(ZtSplitPathList, EntriesInOrderWithoutEmptyOnes) {
    EXPECT_EQ(texts(ZtSplitPathList("/a:/b::/c:")), V({"/a", "/b", "/c"}));
    EXPECT_EQ(texts(ZtSplitPathList(":::")), V());
    EXPECT_EQ(texts(ZtSplitPathList("")), V());
    EXPECT_EQ(texts(ZtSplitPathList(ZtStr())), V());
    EXPECT_EQ(texts(ZtSplitPathList("one")), V({"one"}));
}

TEST(ZtFindApplication, InstallationFirstThenProgramDirectoryThenPath) {
    vtest::TempDir t;
    // The parent b comes before b/bin because mkdir makes one level only.
    for (const char* d : {"b", "b/bin", "p1", "p2"})
        ASSERT_EQ(mkdir(t.file(d).c_str(), 0755), 0);
    // The same name also exists in p1, so finding it in b/bin shows that the installation comes
    // before PATH.
    vtest::writeFile(t.file("b/bin/tool"), "");
    vtest::writeFile(t.file("p1/tool"), "");
    vtest::writeFile(t.file("p2/only-on-path"), "");   // existence is enough
    std::string exeDir = str(ZtDirName(ZtExecutablePath().chars()));
    auto r = vtest::runInChild([&] {
        ZtSetBaseDir(ZtStr(t.file("b").c_str()));
        // The empty entry between the colons is dropped: the report below names p1 and p2 with
        // nothing between them.
        setenv("PATH", (t.file("p1") + "::" + t.file("p2")).c_str(), 1);
        V dirs = texts(ZtApplicationSearchDirs());
        std::printf("search %s %s\n", dirs.at(0).c_str(), dirs.at(1).c_str());
        std::printf("%s\n", str(ZtFindApplicationDir("tool")).c_str());
        std::printf("%s\n", str(ZtFindApplication("only-on-path")).c_str());
        // The failure report goes to standard error, while the lines above are still buffered on
        // standard output. Without the flush they could come out after it, and the comparison
        // depends on the order.
        std::fflush(stdout);
        std::printf("%s\n", str(ZtFindApplication("nowhere")).c_str());
        return 0;
    });
    EXPECT_EQ(r.output, "search " + t.file("b/bin/") + " " + exeDir + "\n" +
                            t.file("b/bin/") + "\n" + t.file("p2/only-on-path") + "\n" +
                            "Couldn't find application nowhere\n"
                            "  looked in " + t.file("b/bin/") + "\n"
                            "  looked in " + exeDir + "\n"
                            "  looked in " + t.file("p1") + "\n"
                            "  looked in " + t.file("p2") + "\n"
                            "<null>\n");
}

// A program's name, a directory of PATH or a command line went to standard
// error as it was: an escape or a CSI in it reached the terminal, a newline
// broke its line. Each is shown on its line with its control characters
// escaped.
TEST(ZtLaunchApplication, ControlCharactersInItsReportsAreEscaped_TheyReachedTheTerminal) {
    vtest::TempDir t;
    for (const char* d : {"b", "b/bin"})
        ASSERT_EQ(mkdir(t.file(d).c_str(), 0755), 0);
    const std::string exeDir = str(ZtDirName(ZtExecutablePath().chars()));
    // The PATH entry is expected with its escape and bell written out as \x1b and \x07. The
    // directory is never created; it is listed all the same.
    const std::string looked = "  looked in " + t.file("b/bin/") + "\n  looked in " + exeDir +
                               "\n  looked in " + t.file("p\\x1b]0;x\\x07") + "\n";
    // The first two names are quoted whole, split well and fail in the lookup, so only the
    // program's word is reported. The last two have an open quote and fail before any lookup, so
    // the whole line is shown. A lone 0x9b byte and its UTF-8 form c2 9b are both covered.
    struct Case {
        std::string commandLine, output;
    } cases[] = {
        {"'tool\x9b[2J' a", "Couldn't find application tool\\x9b[2J\n" + looked},
        {"'tool\xc2\x9b\nx'", "Couldn't find application tool\\xc2\\x9b\\x0ax\n" + looked},
        {"conv 'open\x1b[2J", "Couldn't execute conv 'open\\x1b[2J\n"},
        {"conv 'open\n\x85", "Couldn't execute conv 'open\\x0a\\x85\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        auto r = vtest::runInChild([&] {
            ZtSetBaseDir(ZtStr(t.file("b").c_str()));
            setenv("PATH", t.file("p\x1b]0;x\x07").c_str(), 1);
            ZtLaunchApplication(ZtStr(c.commandLine.c_str()));
            return 0;
        });
        EXPECT_EQ(r.output, c.output);
    }
}

TEST(ZtSplitCommandLine, WordsWithoutAShell) {
    // Quotes join with the text around them, so a'b c'd is the single word "ab cd", and a bare
    // pair gives an empty word. Inside double quotes a backslash escapes a quote or a backslash;
    // before n it stays, leaving two characters. An empty line succeeds with no words.
    struct Case {
        const char* line;
        V words;
    } cases[] = {
        {"conv -i a.dof", {"conv", "-i", "a.dof"}},
        {"  conv\t-i\n a.dof \r", {"conv", "-i", "a.dof"}},
        {"conv 'my file.dof' \"it's\"", {"conv", "my file.dof", "it's"}},
        {"conv \"a \\\"q\\\" \\\\ \\n\"", {"conv", "a \"q\" \\ \\n"}},
        {"conv back\\ slash x\\'y", {"conv", "back slash", "x'y"}},
        {"conv a'b c'd \"\"", {"conv", "ab cd", ""}},
        {"conv ;rm $(x) `y` >out *", {"conv", ";rm", "$(x)", "`y`", ">out", "*"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        ZtDArray<ZtStr> words;
        EXPECT_TRUE(ZtSplitCommandLine(c.line, &words)) << c.line;
        EXPECT_EQ(texts(words), c.words) << c.line;
    }
    // In the last entry the escaped quote belongs to the text, so the opening one is never closed.
    // In the third the backslash has nothing after it to escape.
    for (const char* bad : {"conv 'open", "conv \"open", "conv end\\", "conv \"esc\\\""}) {
        ZtDArray<ZtStr> words;
        EXPECT_FALSE(ZtSplitCommandLine(bad, &words)) << bad;
    }
}

TEST(ZtLaunchApplication, StartsTheProgramWithItsArgumentsAndNoShell) {
    vtest::TempDir t;
    for (const char* d : {"b", "b/bin", "b/bin/adir"})
        ASSERT_EQ(mkdir(t.file(d).c_str(), 0755), 0);
    std::string out = t.file("args");
    // Writes its arguments one per line, then renames the file into place
    // so that a reader never sees half of it.
    writeExecutable(t.file("b/bin/conv"),
                    "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out +
                        ".tmp' && mv '" + out + ".tmp' '" + out + "'\n");
    // A valid script without execute permission: the file "ran" would appear if it were started in
    // spite of its mode.
    writeExecutable(t.file("b/bin/plain"), "#!/bin/sh\ntouch '" + t.file("ran") + "'\n", 0644);

    auto r = vtest::runInChild([&] {
        ZtSetBaseDir(ZtStr(t.file("b").c_str()));
        setenv("PATH", "/usr/bin:/bin", 1);
        // A shell would take the semicolon and the $( ) as commands and create both files. Here
        // they must arrive as ordinary words, split at blanks only.
        ZtStr line = ZtStr("conv -i 'my file.dof' ;touch ") + t.file("pwned").c_str() +
                     " $(touch " + t.file("pwned2").c_str() + ")";
        ZtLaunchApplication(line);
        // The program is not left as our child to reap.
        errno = 0;
        // With no child at all waitpid gives -1 and ECHILD; a running child would give 0 and an
        // ended one its process id.
        pid_t child = waitpid(-1, nullptr, WNOHANG);
        std::printf("children %s\n", child == -1 && errno == ECHILD ? "none" : "some");
        return 0;
    });
    EXPECT_EQ(r.output, "children none\n");
    // The program is no child of this process, so its end cannot be waited for; the renamed file
    // is the sign that it has written everything.
    ASSERT_TRUE(vtest::waitForFile(out));
    // The first line is $0, which shows that the program is started by the full path found, not by
    // the word typed.
    EXPECT_EQ(vtest::readFile(out), t.file("b/bin/conv") + "\n-i\nmy file.dof\n;touch\n" +
                                        t.file("pwned") + "\n$(touch\n" + t.file("pwned2") + ")\n");
    EXPECT_FALSE(vtest::fileExists(t.file("pwned")));
    EXPECT_FALSE(vtest::fileExists(t.file("pwned2")));

    // Not an executable regular file, an unbalanced quote, or nothing to
    // run: refused with the command line.
    r = vtest::runInChild([&] {
        ZtSetBaseDir(ZtStr(t.file("b").c_str()));
        setenv("PATH", "/usr/bin:/bin", 1);
        ZtLaunchApplication("plain x");
        // The name is found, since existence is enough for the lookup, but a directory cannot be
        // run.
        ZtLaunchApplication("adir");
        ZtLaunchApplication("conv 'open");
        // Blanks split into no words without an error, so this case is refused separately; the
        // report repeats the three blanks.
        ZtLaunchApplication("   ");
        return 0;
    });
    EXPECT_EQ(r.output,
              "Couldn't execute plain x\nCouldn't execute adir\nCouldn't execute conv 'open\n"
              "Couldn't execute    \n");
    EXPECT_FALSE(vtest::fileExists(t.file("ran")));

    // Not found anywhere: only the finder's report.
    r = vtest::runInChild([&] {
        ZtSetBaseDir(ZtStr(t.file("b").c_str()));
        setenv("PATH", t.path().c_str(), 1);
        ZtLaunchApplication("ghost arg");
        return 0;
    });
    // Only the start is compared, because the list of searched directories follows.
    EXPECT_EQ(r.output.rfind("Couldn't find application ghost\n", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find("Couldn't execute"), std::string::npos) << r.output;
}
