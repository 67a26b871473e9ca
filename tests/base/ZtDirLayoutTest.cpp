/*
 * Tests how the base and data directories are worked out from environment variables, and the names
 * and folders that follow from them. The first group builds a ZtDirLayout over a map, so nothing
 * in the real environment matters. The second exercises the process-wide functions, whose state
 * would carry over into later tests, so calls that change it run in child processes. Where the
 * start-up environment itself is the input, runFresh executes this program again; a hidden test
 * there prints its findings, which the parent compares with a table.
 */
#include "base/ZtDirLayout.h"

#include "base/ZtFiles.h"
#include "tests/support/MapEnv.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using vtest::str;

using vtest::MapEnv;

// A layout of its own over a map environment and the given start-up values
// (null pointers: the variable was not set at start-up).
struct Layout {
    Layout(std::map<std::string, std::string> vars, const char* halvernData = nullptr,
           const char* zelkData = nullptr, bool product = false)
        : env(std::move(vars)), halvernAtStart(halvernData), zelkAtStart(zelkData),
          productMode(product) {}
    // The returned object holds pointers to the members here, so this Layout must outlive it and
    // stay where it is. Two results from one Layout would share the same strings.
    ZtDirLayout layout() {
        return ZtDirLayout{&halvernAtStart, &zelkAtStart, &defaultData, &base,
                           &env, &productMode, &defaultBase};
    }
    // The variables to look up are in vars, which tests may change midway. What gets exported is
    // recorded in exported as "NAME=value" in call order.
    MapEnv env;
    ZtStr halvernAtStart, zelkAtStart, defaultData, base, defaultBase;
    bool productMode;
};

// Runs the hidden test DirLayoutFresh.DISABLED_<name> of this program in a
// new process that starts with exactly the environment given, and returns
// the "key value" pairs it printed on lines starting with "> ".
std::map<std::string, std::string> runFresh(const std::string& name,
                                            const std::vector<std::string>& env) {
    auto r = vtest::runInChild([&] {
        std::string filter = "--gtest_filter=DirLayoutFresh.DISABLED_" + name;
        // The filter alone is not enough: GoogleTest skips tests with the DISABLED_ prefix unless
        // this flag is given too.
        const char* argv[] = {"/proc/self/exe", filter.c_str(), "--gtest_also_run_disabled_tests",
                              nullptr};
        std::vector<std::string> all(env);
        // Sanitizer and locale settings are passed on if the parent has them. Everything else,
        // HOME and PATH included, reaches the new process only if the case lists it.
        for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LC_ALL"})
            if (const char* v = std::getenv(keep)) all.push_back(std::string(keep) + "=" + v);
        // The pointers refer to the strings inside all, so they are collected only once that
        // vector is complete. A later push_back could move the strings and leave them dangling.
        std::vector<const char*> envp;
        for (const std::string& e : all) envp.push_back(e.c_str());
        envp.push_back(nullptr);
        ::execve("/proc/self/exe", const_cast<char* const*>(argv), const_cast<char* const*>(envp.data()));
        // Reached only if execve fails, since on success it does not return. The exit code check
        // below then reports it.
        return 127;
    });
    std::map<std::string, std::string> values;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        // GoogleTest writes its own progress lines to the same output; those are skipped. A line
        // shorter than two characters compares unequal rather than throwing.
        if (line.compare(0, 2, "> ") != 0) continue;
        // Only the first blank after the marker separates, so values may contain blanks. For ">
        // base /opt/h/" it is at 6: the key is the 4 characters from 2, "base", and the value
        // starts at 7. Without a blank, the huge count makes substr take the rest of the line as
        // key, and the value is empty.
        size_t blank = line.find(' ', 2);
        values[line.substr(2, blank - 2)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    // EXPECT and not ASSERT, because ASSERT macros can only be used in functions returning void.
    // The caller still gets whatever was parsed.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return values;
}

void put(const char* key, const ZtStr& value) { std::cout << "> " << key << " " << str(value) << "\n"; }
// Pass a ZtStr or a real bool: a plain const char* would convert to bool in preference to ZtStr
// and print "yes" instead of the text.
void put(const char* key, bool value) { std::cout << "> " << key << " " << (value ? "yes" : "no") << "\n"; }
void putEnv(const char* name) {
    const char* v = std::getenv(name);
    // The "env:" prefix keeps raw variables apart from the layout's answers, and "<unset>" tells a
    // missing variable from an empty one.
    std::cout << "> env:" << name << " " << (v ? v : "<unset>") << "\n";
}

}  // namespace

// ---------------------------------------------------------------------------
// Resolution rules on a layout of its own

TEST(ZtDirLayout, BaseDirectoryResolution) {
    // The rows fix the order: HALVERN_DIR, then QU_DIR in product mode only, then ZELK_DIR, then
    // Documents/halvern under HOME. The result ends in one slash whether or not the variable did.
    // A missing HOME acts like an empty one, giving "/Documents/halvern/".
    struct Case {
        std::map<std::string, std::string> vars;
        bool product;
        const char* base;
    } cases[] = {
        {{{"HALVERN_DIR", "/opt/h"}, {"ZELK_DIR", "/z"}, {"HOME", "/home/u"}}, false, "/opt/h/"},
        {{{"ZELK_DIR", "/z/"}, {"HOME", "/home/u"}}, false, "/z/"},
        {{{"HOME", "/home/u"}}, false, "/home/u/Documents/halvern/"},
        {{{"HOME", "/home/u/"}}, false, "/home/u/Documents/halvern/"},
        {{}, false, "/Documents/halvern/"},
        {{{"HOME", ""}}, false, "/Documents/halvern/"},
        {{{"HALVERN_DIR", ""}, {"ZELK_DIR", "/z"}}, false, "/"},  // set but empty still wins
        {{{"ZELK_DIR", ""}}, false, "/"},
        {{{"QU_DIR", "/q"}, {"ZELK_DIR", "/z"}}, false, "/z/"},
        {{{"QU_DIR", "/q"}, {"ZELK_DIR", "/z"}}, true, "/q/"},
        {{{"HALVERN_DIR", "/h"}, {"QU_DIR", "/q"}}, true, "/h/"},
        {{{"QU_DIR", "/q"}, {"HOME", "/u"}}, false, "/u/Documents/halvern/"},
    };
    for (Case& c : cases) {
        Layout l(c.vars, nullptr, nullptr, c.product);
        ZtDirLayout layout = l.layout();
        EXPECT_EQ(str(layout.baseDir()), c.base) << c.base;
        // Resolved once: later changes of the variables do not move it.
        l.env.vars["HALVERN_DIR"] = "/elsewhere";
        EXPECT_EQ(str(layout.baseDir()), c.base);
        // Unlike a derived data directory, resolving the base directory exports nothing.
        EXPECT_TRUE(l.env.exported.empty());
    }
}

// The value HALVERN_DATA_DIR had at start-up comes first, then that of ZELK_DATA_DIR, then
// workspace/default under the base directory. Only that last, derived result is exported; a
// directory given at start-up leaves the environment as it was.
TEST(ZtDirLayout, DataDirectoryResolution) {
    struct Case {
        const char* halvernAtStart;
        const char* zelkAtStart;
        std::map<std::string, std::string> vars;
        const char* data;
        bool exports;
    } cases[] = {
        {"/data/a", "/data/b", {{"HOME", "/home/u"}}, "/data/a/", false},
        {nullptr, "/data/b/", {{"HOME", "/home/u"}}, "/data/b/", false},
        {nullptr, nullptr, {{"HOME", "/home/u"}}, "/home/u/Documents/halvern/workspace/default/", true},
        {nullptr, nullptr, {{"HALVERN_DIR", "/opt/h/"}}, "/opt/h/workspace/default/", true},
        {"", "/data/b", {}, "/", false},  // set but empty still wins
        {nullptr, "", {}, "/", false},
    };
    for (Case& c : cases) {
        Layout l(c.vars, c.halvernAtStart, c.zelkAtStart);
        ZtDirLayout layout = l.layout();
        EXPECT_EQ(str(layout.dataDir()), c.data);
        EXPECT_EQ(str(layout.dataDir()), c.data);  // exported once, the same after
        std::vector<std::string> want;
        if (c.exports) {
            // Exported values carry no trailing slash, so "/opt/h/workspace/default/" is expected
            // as "/opt/h/workspace/default". Comparing whole vectors also fixes the order of the
            // three exports and that each happens once.
            std::string v(c.data, std::strlen(c.data) - 1);
            want = {"ZELK_DATA_DIR=" + v, "HALVERN_DATA_DIR=" + v, "QU_DATA_DIR=" + v};
        }
        EXPECT_EQ(l.env.exported, want) << c.data;
    }
}

TEST(ZtDirLayout, VirtualEnvShowsTheLayoutsDirectories) {
    Layout l(std::map<std::string, std::string>{{"HALVERN_DIR", "/opt/h"}, {"PATH", "/bin"}});
    ZtDirLayout layout = l.layout();
    // Resolves the base while HALVERN_DIR is still there. Were the variable erased first, the base
    // would come out as "/Documents/halvern/", as no HOME is set either.
    layout.baseDir();
    l.env.vars.erase("HALVERN_DIR");  // the overlay still shows the resolved value
    VirtualEnv venv(&layout);
    EXPECT_EQ(str(ZtGetEnvStr("HALVERN_DIR", &venv)), "/opt/h");
    EXPECT_EQ(str(ZtGetEnvStr("HALVERN_DATA_DIR", &venv)), "/opt/h/workspace/default");
    EXPECT_EQ(str(ZtGetEnvStr("PATH", &venv)), "/bin");
    // The base directory appears only under HALVERN_DIR here; ZELK_DIR stays unset.
    EXPECT_TRUE(ZtGetEnvStr("ZELK_DIR", &venv).isNull());
    // Compared as a difference and not with zero, because resolving the data directory without a
    // start-up value exports variables of its own.
    size_t before = l.env.exported.size();
    // Setting a variable through the overlay neither changes what it shows nor reaches the
    // environment beneath.
    venv.setenv("PATH", "/changed");
    EXPECT_EQ(str(ZtGetEnvStr("PATH", &venv)), "/bin");
    EXPECT_EQ(l.env.exported.size(), before);
}

TEST(ZtDirLayout, RequiredVariables) {
    MapEnv env(std::map<std::string, std::string>{{"SET", ""}});
    EXPECT_EQ(str(ZtRequireEnvStr("SET", &env)), "");
    // A missing variable ends the process, hence the child. If the call did return, exit code 0
    // would fail the check below.
    auto r = vtest::runInChild([&] {
        ZtRequireEnvStr("MISSING", &env);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "Environment variable 'MISSING' not defined.\n");
}

// The name of a variable that is not set went to standard error as it was.
TEST(ZtDirLayout, ARequiredVariableIsNamedEscaped_ItsNameReachedTheTerminal) {
    MapEnv env(std::map<std::string, std::string>{});
    auto r = vtest::runInChild([&] {
        // The two bytes are the UTF-8 form of the control character U+009B, which terminals can
        // take as the start of a control sequence. Both they and the newline must come out as \x
        // escapes, while the printable "[2J" stays as it is; the only real newline is the
        // message's own.
        ZtRequireEnvStr("NO\xc2\x9b[2J\n", &env);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "Environment variable 'NO\\xc2\\x9b[2J\\x0a' not defined.\n");
}

// ---------------------------------------------------------------------------
// The process-wide layout, in processes started with a chosen environment

// Run only by runFresh, in a process of its own. Beside the report it
// holds what every start-up environment must give: the folders under the
// data and base folders, and a layout that later changes of the
// environment do not move.
TEST(DirLayoutFresh, DISABLED_Report) {
    // The first questions must come before ZtDataDir is called: resolving a derived data directory
    // exports the data variables, which changes some answers. With only HOME set, wasSetAtStart is
    // "no" but wasSet further down is "yes".
    put("wasSetAtStart", ZtDataDirWasSet());
    put("varAtStart", ZtDataDirVarSetAtStart());
    put("dataVarAtStart", ZtDataDirVarName());
    put("baseVar", ZtBaseDirVarName());
    put("baseVarIsSet", ZtBaseDirVarIsSet());
    put("base", ZtBaseDir());
    put("bin", ZtBinDir());
    put("data", ZtDataDir());
    put("model", ZtModelDir());
    put("dof", ZtDofDir());
    put("volume", ZtVolumeDir());
    put("config", ZtConfigDir());
    put("history", ZtDirHistoryFile());
    // Read after the data directory was resolved, so that exports made by it show up.
    for (const char* name : {"HALVERN_DATA_DIR", "ZELK_DATA_DIR", "QU_DATA_DIR"}) putEnv(name);
    put("wasSet", ZtDataDirWasSet());
    // Still reports the start-up state: with only HOME set it stays "no", although the variables
    // have been exported by now.
    put("varAfterResolving", ZtDataDirVarSetAtStart());
    put("dataVar", ZtDataDirVarName());
    const std::string data = str(ZtDataDir()), base = str(ZtBaseDir());
    // Must stop the test here, as back() on an empty string is undefined.
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.back(), '/');
    // The volume and config folders are left out of these general checks because H_VOLUME_DIR and
    // H_CONFIG_DIR can place them elsewhere.
    EXPECT_EQ(str(ZtModelDir()), data + "model/");
    EXPECT_EQ(str(ZtDofDir()), data + "dof/");
    EXPECT_EQ(str(ZtBinDir()), base + "bin/");
    ::setenv("HALVERN_DATA_DIR", "/later", 1);
    ::setenv("HALVERN_DIR", "/later", 1);
    put("dataAfterChange", ZtDataDir());
    put("baseAfterChange", ZtBaseDir());
    EXPECT_EQ(str(ZtDataDir()), data);
    EXPECT_EQ(str(ZtBaseDir()), base);
}

TEST(ZtDirLayout, ProcessLayoutFromTheStartUpEnvironment) {
    const std::string home = "/home/u/Documents/halvern/";
    // Without the trailing slash, as exported; the directory functions are expected to add it.
    const std::string dflt = home + "workspace/default";
    struct Case {
        std::vector<std::string> env;
        std::map<std::string, std::string> want;
    } cases[] = {
        {{"HOME=/home/u"},
         {{"wasSetAtStart", "no"},
          {"varAtStart", "no"},
          {"varAfterResolving", "no"},
          {"dataVarAtStart", "HALVERN_DATA_DIR"},
          {"baseVarIsSet", "no"},
          {"base", home},
          {"bin", home + "bin/"},
          {"data", dflt + "/"},
          {"model", dflt + "/model/"},
          {"dof", dflt + "/dof/"},
          {"volume", dflt + "/volume/"},
          {"config", dflt + "/default/"},
          {"history", dflt + "/.workspace/dir_history"},
          {"env:HALVERN_DATA_DIR", dflt},
          {"env:ZELK_DATA_DIR", dflt},
          {"env:QU_DATA_DIR", dflt},
          {"wasSet", "yes"},
          {"dataVar", "HALVERN_DATA_DIR"},
          {"dataAfterChange", dflt + "/"},
          {"baseAfterChange", home}}},
        {{"HALVERN_DIR=/opt/h", "HOME=/home/u"},
         {{"baseVar", "HALVERN_DIR"},
          {"baseVarIsSet", "yes"},
          {"base", "/opt/h/"},
          {"bin", "/opt/h/bin/"},
          {"data", "/opt/h/workspace/default/"},
          {"env:QU_DATA_DIR", "/opt/h/workspace/default"}}},
        {{"HALVERN_DATA_DIR=/data/a", "ZELK_DATA_DIR=/data/b"},
         {{"wasSetAtStart", "yes"},
          {"varAtStart", "yes"},
          {"data", "/data/a/"},
          {"model", "/data/a/model/"},
          {"env:HALVERN_DATA_DIR", "/data/a"},
          {"env:ZELK_DATA_DIR", "/data/b"},
          {"env:QU_DATA_DIR", "<unset>"},
          {"dataAfterChange", "/data/a/"}}},
        {{"ZELK_DATA_DIR=/data/b/", "ZELK_DIR=/z"},
         {{"dataVarAtStart", "ZELK_DATA_DIR"},
          {"varAtStart", "yes"},
          {"baseVar", "ZELK_DIR"},
          {"base", "/z/"},
          {"data", "/data/b/"},
          {"env:HALVERN_DATA_DIR", "<unset>"},
          {"dataVar", "ZELK_DATA_DIR"},
          {"dataAfterChange", "/data/b/"}}},
        {{}, {{"base", "/Documents/halvern/"}, {"data", "/Documents/halvern/workspace/default/"}}},
        {{"HALVERN_DATA_DIR=", "HOME=/home/u"},
         {{"wasSetAtStart", "yes"},
          {"varAtStart", "yes"},
          {"data", "/"},
          {"model", "/model/"},
          {"env:ZELK_DATA_DIR", "<unset>"}}},
        {{"HALVERN_DIR=", "HOME=/home/u"},
         {{"base", "/"}, {"baseVarIsSet", "yes"}, {"bin", "/bin/"}}},
        {{"HOME=", "ZELK_DIR="}, {{"base", "/"}}},
        {{"HOME=", "HALVERN_DATA_DIR=/d", "H_VOLUME_DIR=/vol", "H_CONFIG_DIR=/cfg/"},
         {{"base", "/Documents/halvern/"}, {"volume", "/vol/"}, {"config", "/cfg/"}}},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> got = runFresh("Report", c.env);
        std::string label;
        for (const std::string& e : c.env) label += e + " ";
        // Each row lists only the keys it is about. A key the child never printed reads as an
        // empty string here and so fails against the wanted value.
        for (const auto& [key, value] : c.want) EXPECT_EQ(got[key], value) << key << " with " << label;
    }
}

// Each step returns its own number, so the exit code in a failure message tells which check went
// wrong.
TEST(ZtDirLayout, SettingTheDirectories) {
    auto r = vtest::runInChild([] {
        ZtSetDataDir("/new/data");
        if (str(ZtDataDir()) != "/new/data/" || !ZtDataDirWasSet()) return 1;
        if (str(ZtDofDir()) != "/new/data/dof/") return 2;
        ZtSetBaseDir("/new/base");
        if (str(ZtBaseDir()) != "/new/base/" || std::strcmp(ZtBaseDirChars(), "/new/base/") != 0) return 3;
        ZtSetBaseDir(static_cast<const char*>("/b/"));
        // Folders below the base follow the newest ZtSetBaseDir, and a slash already present is
        // not doubled.
        if (str(ZtBinDir()) != "/b/bin/" || str(ZtTcllibDir()) != "/b/tcllib/") return 4;
        if (!ZtBaseDirKnown() || !ZtHasBaseDir()) return 5;
        // Exporting drops the trailing slash: "/x/y/" arrives in the environment as "/x/y".
        ZtExportDir("SOME_DIR", "/x/y/");
        if (str(ZtSystemGetenv("SOME_DIR")) != "/x/y") return 6;
        // The auxiliary path, unlike the directories above, comes back without an added slash.
        ZtSetAuxPath("/aux");
        if (str(ZtAuxPath()) != "/aux") return 7;
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(ZtDirLayout, ProductModeNames) {
    auto r = vtest::runInChild([] {
        ::unsetenv("ZELK_DIR");
        ::unsetenv("ZELK_DATA_DIR");
        ::setenv("HALVERN_DATA_DIR", "/d", 1);
        if (str(ZtProductName()) != "Undefined" || ZtProductMode()) return 1;
        if (str(ZtMaterialLibVarName()) != "WF_MTL_LIB") return 2;
        if (str(ZtBaseDirVarName()) != "HALVERN_DIR") return 3;
        ::setenv("QU_DIR", "/q", 1);
        ::unsetenv("HALVERN_DIR");
        // QU_DIR is set, but outside product mode it does not count as a base variable. The same
        // environment gives the opposite answer after ZtEnableProductMode.
        if (ZtBaseDirVarIsSet()) return 4;
        ZtEnableProductMode();
        if (str(ZtProductName()) != "Quoril" || !ZtProductMode()) return 5;
        // HALVERN_DATA_DIR still holds "/d", so in product mode the name does not go back to a
        // variable merely because it is set.
        if (str(ZtDataDirVarName()) != "QU_DATA_DIR" || str(ZtBaseDirVarName()) != "QU_DIR") return 6;
        if (str(ZtMaterialLibVarName()) != "QU_MTL_LIB" || !ZtBaseDirVarIsSet()) return 7;
        ZtSetProductName("Other");
        return str(ZtProductName()) == "Other" ? 0 : 8;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // These run in the parent, which the child's switch to product mode does not touch.
    EXPECT_EQ(str(ZtZelkDirVarName()), "ZELK_DIR");
    EXPECT_EQ(str(ZtQuorilDirVarName()), "QU_DIR");
    EXPECT_EQ(str(ZtHalvernDirVarName()), "HALVERN_DIR");
    EXPECT_EQ(str(ZtZelkDataDirVarName()), "ZELK_DATA_DIR");
    EXPECT_EQ(str(ZtHalvernDataDirVarName()), "HALVERN_DATA_DIR");
    EXPECT_EQ(str(ZtQuorilDataDirVarName()), "QU_DATA_DIR");
}

// The answer is worked out anew at each call: HALVERN_DATA_DIR wins while both are set,
// ZELK_DATA_DIR counts when it alone is set, and with neither the name falls back to
// HALVERN_DATA_DIR.
TEST(ZtDirLayout, DataDirVarNameFollowsTheVariablesSetNow) {
    auto r = vtest::runInChild([] {
        ::unsetenv("HALVERN_DATA_DIR");
        ::setenv("ZELK_DATA_DIR", "/z", 1);
        if (str(ZtDataDirVarName()) != "ZELK_DATA_DIR") return 1;
        ::setenv("HALVERN_DATA_DIR", "/h", 1);
        if (str(ZtDataDirVarName()) != "HALVERN_DATA_DIR") return 2;
        ::unsetenv("HALVERN_DATA_DIR");
        ::unsetenv("ZELK_DATA_DIR");
        return str(ZtDataDirVarName()) == "HALVERN_DATA_DIR" ? 0 : 3;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// HALVERN_OLVSIGHT_DIR wins and overwrites the other variable; if it is unset, ZELK_OLVSIGHT_DIR
// supplies it. The source keeps its text and the copy loses the trailing slash: "/o/h/" stays, and
// the other becomes "/o/h". With neither set, both get the default.
TEST(ZtDirLayout, OlvsightDirectories) {
    struct Case {
        const char* halvern;
        const char* zelk;
        const char* wantHalvern;
        const char* wantZelk;
    } cases[] = {
        {"/o/h/", "/o/z", "/o/h/", "/o/h"},
        {nullptr, "/o/z/", "/o/z", "/o/z/"},
        {nullptr, nullptr, "/var/tmp/olvsight", "/var/tmp/olvsight"},
    };
    for (const Case& c : cases) {
        auto r = vtest::runInChild([&] {
            // A null in the table means actively unset, since the child may have inherited the
            // variable from whoever started the tests.
            c.halvern ? ::setenv("HALVERN_OLVSIGHT_DIR", c.halvern, 1) : ::unsetenv("HALVERN_OLVSIGHT_DIR");
            c.zelk ? ::setenv("ZELK_OLVSIGHT_DIR", c.zelk, 1) : ::unsetenv("ZELK_OLVSIGHT_DIR");
            ZtSetupOlvsightDir();
            return str(ZtSystemGetenv("HALVERN_OLVSIGHT_DIR")) == c.wantHalvern &&
                           str(ZtSystemGetenv("ZELK_OLVSIGHT_DIR")) == c.wantZelk
                       ? 0
                       : 1;
        });
        EXPECT_EQ(r.exitCode, 0) << c.wantHalvern;
    }
}

TEST(ZtDirLayout, TclDirectories) {
    // Two path levels are dropped and "/lib/tcl" appended. A trailing slash does not count as a
    // level, so "/opt/x/bin/" loses "bin" and "x". "/prog" has no second level to drop, and the
    // result is null.
    EXPECT_EQ(str(ZtTclDirFromExecutable("/opt/x/bin/prog")), "/opt/x/lib/tcl");
    EXPECT_EQ(str(ZtTclDirFromExecutable("/opt/x/bin/")), "/opt/lib/tcl");
    EXPECT_EQ(str(ZtTclDirFromExecutable("/bin/prog")), "/lib/tcl");
    EXPECT_TRUE(ZtTclDirFromExecutable("/prog").isNull());

    auto r = vtest::runInChild([] {
        // A null path gives a null result and a message, without ending the process; the child
        // serves to capture that message.
        return ZtTclDirFromExecutable(ZtStr()).isNull() ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "Could not get path of executable\n");

    vtest::TempDir dir;
    r = vtest::runInChild([&] {
        ZtSetBaseDir(dir.path().c_str());
        // Without <base>lib/tcl: beside the directory of this program.
        std::string exeTop = str(ZtDirName(ZtDirName(ZtExecutablePath().chars()).chars()));
        // Has to be asked before the folder is created, while the new base directory is still
        // empty.
        if (str(ZtTclLibDir()) != exeTop + "/lib/tcl/") return 1;
        ZtMakeDirectories((dir.path() + "/lib/tcl").c_str());
        // The same call now gives the folder under the base, which shows that it is preferred and
        // that the earlier answer was not kept.
        return str(ZtTclLibDir()) == dir.path() + "/lib/tcl/" ? 0 : 2;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}
