// The file dialog base without X, through a fake dialog that records what
// the base asks of it: the path rules, the default directory, the history
// box filled with the directories that still exist, and the start
// directory following a workspace change.
// GoogleTest before the X headers (X.h defines None).
#include <gtest/gtest.h>

#include "widgets/ZuFSDialog.h"

#include "tests/support/TestSupport.h"

#include "base/ZtDirHistory.h"
#include "base/ZtDirLayout.h"
#include "base/ZtList.h"
#include "base/ZtWorkspaceHandler.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Stands in for a real dialog so that the directory logic of ZuFSDialogBase can be tested alone.
// The base calls the overrides, which answer from plain vectors and write down what was asked:
// selections go to calls, the history box to history and historySelected. Tests fill the public
// fields, call a method of the base and compare the records. HomeSet fixes the HOME variable, on
// which the default directory depends, for the length of a scope.
class FakeFSDialog : public ZuFSDialogBase {
public:
    using ZuFSDialogBase::ZuFSDialogBase;

    // Returns a reference to current, so a test can set the directory directly and the base sees
    // it.
    ZtStr& directory() override { return current; }
    bool isCreated() const override { return created; }
    bool hasDirItem(const ZtStr& name) override { return contains(dirItems, name); }
    bool hasFileItem(const ZtStr& name) override { return contains(fileItems, name); }
    void selectDirItem(const ZtStr& name) override { calls.push_back("dir " + str(name)); }
    void selectFileItem(const ZtStr& name) override { calls.push_back("file " + str(name)); }
    // The flag is recorded as a " shown" suffix, so one string comparison checks both arguments.
    void selectPath(const ZtStr& path, bool onlyWhenShown) override {
        calls.push_back("selectPath " + str(path) + (onlyWhenShown ? " shown" : ""));
    }
    void clearHistoryItems() override { history.clear(); }
    void addHistoryItem(const ZtStr& dir, void*) override { history.push_back(str(dir)); }
    void selectHistoryItem(const ZtStr& dir) override { historySelected = str(dir); }

    // A null string gets a text of its own, which keeps it apart from an empty one in failure
    // messages and comparisons.
    static std::string str(const ZtStr& s) { return s.isNull() ? "(null)" : s.chars(); }
    static bool contains(const std::vector<std::string>& v, const ZtStr& s) {
        for (const std::string& x : v)
            if (x == s.chars())
                return true;
        return false;
    }

    // The state the base asks about, and below it the records of what it did; public, so tests can
    // preset and clear them.
    ZtStr current;
    bool created = false;
    std::vector<std::string> dirItems, fileItems, calls, history;
    std::string historySelected;
};

// HOME for one test, put back afterwards.
class HomeSet {
public:
    // Sets HOME, or removes it for a null value. The old value is copied into a string, because
    // the pointer from getenv may become invalid once the environment is changed.
    explicit HomeSet(const char* value) {
        const char* old = std::getenv("HOME");
        had_ = old != nullptr;
        if (old)
            old_ = old;
        if (value)
            setenv("HOME", value, 1);
        else
            unsetenv("HOME");
    }
    ~HomeSet() {
        if (had_)
            setenv("HOME", old_.c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    // Tells a HOME that was unset from one that was empty, so the destructor restores the right
    // one of the two.
    bool had_ = false;
    std::string old_;
};

TEST(ZuFSDialogBase, PathRules) {
    vtest::TempDir t;
    ::mkdir(t.file("sub").c_str(), 0755);
    HomeSet home("/home/user");
    if (ZtDataDirVarSetAtStart())
        GTEST_SKIP() << "a data directory variable was set at start-up";
    FakeFSDialog d;
    struct Case {
        std::string path;
        bool isDirectory, enter;
        std::string expected;
    };
    // A path is cut after its last slash: "/data/x.dof" gives "/data/". A bare name or an empty
    // path has no slash and falls back to HOME, "/home/user/". For an existing directory the
    // setting decides: entered, "sub" gives "sub/"; not entered, it is treated like a file name
    // and gives its parent.
    const Case cases[] = {
        {"/data/x.dof", false, true, "/data/"},
        {"/data/", false, true, "/data/"},
        {"x.dof", false, true, "/home/user/"},
        {"", false, true, "/home/user/"},
        {t.file("sub"), true, true, t.file("sub") + "/"},
        {t.file("sub"), true, false, t.path() + "/"},
        {"/x.dof", false, true, "/"},
    };
    for (const Case& c : cases) {
        d.setEnterDirectories(c.enter);
        EXPECT_EQ(FakeFSDialog::str(d.directoryForPath(c.path.c_str(), c.isDirectory)), c.expected)
            << c.path << " enter=" << c.enter;
    }
    // An empty path becomes the root, and a slash that is already there is not doubled.
    EXPECT_STREQ(ZuFSDialogBase::withTrailingSlash("").chars(), "/");
    EXPECT_STREQ(ZuFSDialogBase::withTrailingSlash("/a").chars(), "/a/");
    EXPECT_STREQ(ZuFSDialogBase::withTrailingSlash("/a/").chars(), "/a/");
    EXPECT_STREQ(d.historyContext.chars(), "Default");
    EXPECT_STREQ(FakeFSDialog("Models").historyContext.chars(), "Models");
}

// Also once the data directory has been resolved from its fall-back (as
// the editor's DOF directory resolves it): a user who set no data
// directory is not sent to one that may not exist.
TEST(ZuFSDialogBase, DefaultDirectoryComesFromHomeOrIsTheRoot) {
    if (ZtDataDirVarSetAtStart())
        GTEST_SKIP() << "a data directory variable was set at start-up";
    struct Case {
        const char* home;
        const char* expected;
    };
    // An unset and an empty HOME both lead to the root; otherwise the result ends in exactly one
    // slash, whether or not HOME did.
    const Case cases[] = {
        {nullptr, "/"}, {"", "/"}, {"/home/u", "/home/u/"}, {"/home/u/", "/home/u/"}};
    for (const Case& c : cases) {
        HomeSet home(c.home);
        EXPECT_STREQ(ZuFSDialogBase::defaultDirectory().chars(), c.expected)
            << (c.home ? c.home : "(unset)");
    }
    // Resolving exports the data directory: done in a process of its own.
    const vtest::ChildResult resolved = vtest::runInChild([] {
        // The directory is printed for the parent to compare. The exit code is 0 only if
        // ZtDataDirWasSet() holds after the call, which shows that the data directory really was
        // resolved before the default was asked for.
        HomeSet home("/home/u");
        ZtDataDir();
        std::printf("%s", ZuFSDialogBase::defaultDirectory().chars());
        std::fflush(stdout);
        return ZtDataDirWasSet() ? 0 : 1;
    });
    EXPECT_EQ(resolved.exitCode, 0);
    EXPECT_EQ(resolved.output, "/home/u/");
}

TEST(ZuFSDialogBase, HistoryBoxListsOnlyDirectoriesThatStillExist) {
    vtest::TempDir t;
    std::string a = t.file("a") + "/", gone = t.file("gone") + "/", b = t.file("b") + "/";
    ::mkdir(a.c_str(), 0755);
    ::mkdir(b.c_str(), 0755);
    // A regular file, listed below with a trailing slash like a directory. It exists but is no
    // directory, so it must be left out as well.
    vtest::writeFile(t.file("plain"), "x");
    ZtList<ZtStr> dirs;
    dirs.append(a.c_str());
    dirs.append(gone.c_str());
    dirs.append((t.file("plain") + "/").c_str());
    dirs.append(b.c_str());
    ZtDirHistLib::instance()->setDirs("historyTest", dirs);

    FakeFSDialog d("historyTest");
    // A leftover entry shows that the box is emptied before it is filled.
    d.history = {"stale"};
    d.current = b.c_str();
    d.refreshHistory();
    EXPECT_EQ(d.history, (std::vector<std::string>{a, b}));
    EXPECT_EQ(d.historySelected, b);
    // The history itself keeps the vanished directory.
    EXPECT_TRUE(ZtDirHistLib::instance()->contains("historyTest", gone.c_str()));

    d.current = gone.c_str();
    d.historySelected.clear();
    d.refreshHistory();
    EXPECT_EQ(d.historySelected, gone) << "the current entry is selected even when left out";

    // A context without any history still has its box cleared; it just gets nothing added.
    FakeFSDialog empty("noSuchContext");
    empty.history = {"stale"};
    empty.refreshHistory();
    EXPECT_TRUE(empty.history.empty());
}

TEST(ZuFSDialogBase, SelectInListsPicksTheListByKind) {
    vtest::TempDir t;
    ::mkdir(t.file("sub").c_str(), 0755);
    FakeFSDialog d;
    d.dirItems = {"sub"};
    d.fileItems = {"a.dof", "sub"};
    struct Case {
        std::string path;
        bool enter;
        std::vector<std::string> calls;
    };
    // "sub" is in both lists on purpose. As a directory to be entered it is picked in the
    // directory list; with entering off nothing is picked, although the file list has the name
    // too. With a trailing slash it is picked in the file list. A name in neither list and an
    // empty path select nothing.
    const Case cases[] = {
        {t.file("sub"), true, {"dir sub"}},      {t.file("sub"), false, {}},
        {t.file("a.dof"), true, {"file a.dof"}}, {t.file("sub") + "/", true, {"file sub"}},
        {t.file("missing.dof"), true, {}},       {"", true, {}},
    };
    for (const Case& c : cases) {
        d.calls.clear();
        d.setEnterDirectories(c.enter);
        d.selectInLists(c.path.c_str());
        EXPECT_EQ(d.calls, c.calls) << c.path;
    }
}

TEST(ZuFSDialogBase, StartDirectoryFollowsTheWorkspaceOnlyInsideTheOldOne) {
    ZtDirHistLib::instance();  // made (and registered) outside this test's handler
    ZtWorkspaceHandler handler;
    ZtWorkspaceHandler* previous = ZtWorkspaceHandler::current();
    ZtWorkspaceHandler::setCurrent(&handler);
    // Set before the dialogs are made, so "/ws/one" is the old workspace when the change comes.
    handler.setWorkspace("/ws/one");
    {
        // The inner scope ends the dialogs while the handler is still alive and current; they
        // react to its changes and must not outlive it.
        FakeFSDialog inside, outside, notCreated, unset;
        inside.created = outside.created = unset.created = true;
        inside.startDirectory = "/ws/one/dof/";
        outside.startDirectory = "/elsewhere/dof/";
        notCreated.startDirectory = "/ws/one/dof/";
        // With no start directory of its own, this dialog's current directory is used instead:
        // "/ws/one/models/" becomes the start directory "/ws/two/models/".
        unset.current = "/ws/one/models/";
        handler.setWorkspace("/ws/two");
        // Only the workspace part is exchanged, the rest of the path stays. The directory outside
        // the old workspace and the dialog not yet created keep what they had.
        EXPECT_STREQ(inside.startDirectory.chars(), "/ws/two/dof/");
        EXPECT_EQ(inside.calls, (std::vector<std::string>{"selectPath /ws/two/dof/ shown"}));
        EXPECT_STREQ(outside.startDirectory.chars(), "/elsewhere/dof/");
        EXPECT_TRUE(outside.calls.empty());
        EXPECT_STREQ(notCreated.startDirectory.chars(), "/ws/one/dof/");
        EXPECT_STREQ(unset.startDirectory.chars(), "/ws/two/models/");
        // The same workspace again changes nothing.
        inside.calls.clear();
        handler.setWorkspace("/ws/two");
        EXPECT_TRUE(inside.calls.empty());
    }
    ZtWorkspaceHandler::setCurrent(previous);
}

}  // namespace
