// What the file dialog lists for one directory, without X: patterns, the
// two sort modes, hidden marks, dangling links, links to directories, the
// configuration file, and a FIFO that is classified without being opened
// (an alarm ends the test program if the listing blocks on it).
#include <gtest/gtest.h>

#include "widgets/ZwFSDialog.h"

#include "tests/support/TestSupport.h"

#include "base/ZtErrorState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> strings(const ZwFSNames& a) {
    std::vector<std::string> v;
    for (int i = 0; i < a.count(); ++i)
        v.push_back(a[i]);
    return v;
}

void setTime(const std::string& path, long seconds) {
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

// a.dof, b.txt, c.dof, sub/, zdir -> sub, a dangling d.dof, a FIFO
// "pipe.dof" and the configuration file hiding c.dof; modification times
// from old to new: b.txt, sub, a.dof, c.dof, pipe.dof.
class ZwFSListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        vtest::writeFile(t.file("a.dof"), "a");
        vtest::writeFile(t.file("b.txt"), "b");
        vtest::writeFile(t.file("c.dof"), "c");
        ASSERT_EQ(::mkdir(t.file("sub").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("sub", t.file("zdir").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere.dof", t.file("d.dof").c_str()), 0);
        ASSERT_EQ(::mkfifo(t.file("pipe.dof").c_str(), 0644), 0);
        ZtDirConfig hide;
        hide.setHidden("c.dof", true);
        hide.save(dir());
        setTime(t.file("b.txt"), 1000000000);
        setTime(t.file("sub"), 1100000000);
        setTime(t.file("a.dof"), 1200000000);
        setTime(t.file("c.dof"), 1300000000);
        setTime(t.file("pipe.dof"), 1400000000);
        setTime(t.file(".halvern_dir_config"), 900000000);
        config.load(dir());
        // A listing that opened the FIFO would block here for good.
        ::alarm(30);
    }
    void TearDown() override { ::alarm(0); }
    ZtStr dir() const { return (t.path() + "/").c_str(); }

    vtest::TempDir t;
    ZtDirConfig config;
};

TEST_F(ZwFSListingTest, PatternsSortModesAndHiddenMarks) {
    struct Case {
        const char* what;
        const char* dirPattern;
        const char* filePattern;
        int sortMode;
        bool showHidden;
        std::vector<std::string> dirs, files;
    };
    const Case cases[] = {
        {"all by name", "*", "*", 1, false, {"..", "sub", "zdir"}, {"a.dof", "b.txt", "pipe.dof"}},
        {"dof only", "*", "*.dof", 1, false, {"..", "sub", "zdir"}, {"a.dof", "pipe.dof"}},
        {"alternatives", "s*", "*.txt|a*", 1, false, {"..", "sub"}, {"a.dof", "b.txt"}},
        {"no match", "x*", "*.obj", 1, false, {".."}, {}},
        {"case counts", "*", "*.DOF", 1, false, {"..", "sub", "zdir"}, {}},
        {"show hidden",
         "*",
         "*.dof",
         1,
         true,
         {"..", "sub", "zdir"},
         {"  a.dof", "H c.dof", "  pipe.dof"}},
        {"by time", "*", "*", 2, false, {"..", "sub", "zdir"}, {"pipe.dof", "a.dof", "b.txt"}},
        {"by time hidden",
         "*",
         "*",
         2,
         true,
         {"..", "sub", "zdir"},
         {"  pipe.dof", "H c.dof", "  a.dof", "  b.txt"}},
    };
    for (const Case& c : cases) {
        ZwFSListing l =
            ZwListFSDirectory(dir(), c.dirPattern, c.filePattern, c.sortMode, c.showHidden, config);
        if (c.sortMode == 2) {
            // zdir is a link to sub: their times tie, so only the set counts.
            std::vector<std::string> dirs = strings(l.dirs);
            ASSERT_FALSE(dirs.empty()) << c.what;
            EXPECT_EQ(dirs[0], "..") << c.what;
            std::sort(dirs.begin() + 1, dirs.end());
            EXPECT_EQ(dirs, c.dirs) << c.what;
        } else {
            EXPECT_EQ(strings(l.dirs), c.dirs) << c.what;
        }
        EXPECT_EQ(strings(l.files), c.files) << c.what;
        std::vector<std::string> names;
        for (const std::string& f : c.files)
            names.push_back(c.showHidden ? f.substr(2) : f);
        EXPECT_EQ(strings(l.fileNames), names) << c.what;
    }
}

TEST_F(ZwFSListingTest, TheNewestDirectoryComesFirstByTime) {
    ASSERT_EQ(::mkdir(t.file("newer").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(t.file("older").c_str(), 0755), 0);
    setTime(t.file("newer"), 1500000000);
    setTime(t.file("older"), 1000000000);
    ZwFSListing l = ZwListFSDirectory(dir(), "*er", "*", 2, false, config);
    EXPECT_EQ(strings(l.dirs), (std::vector<std::string>{"..", "newer", "older"}));
}

TEST_F(ZwFSListingTest, TheRootListsNoParent) {
    ZtDirConfig none;
    ZwFSListing l = ZwListFSDirectory("/", "*", "", 1, false, none);
    std::vector<std::string> dirs = strings(l.dirs);
    ASSERT_FALSE(dirs.empty());
    EXPECT_NE(dirs[0], "..");
    EXPECT_EQ(l.files.count(), 0);
}

TEST_F(ZwFSListingTest, NamesAreShownAsTheyAre) {
    const std::vector<std::string> odd = {"%s%n%d.dof", "100% done.dof", "tab\there.dof"};
    for (const std::string& name : odd)
        vtest::writeFile(t.file(name), "x");
    ZwFSListing l = ZwListFSDirectory(dir(), "*", "*%*|tab*", 1, false, config);
    std::vector<std::string> files = strings(l.files);
    std::sort(files.begin(), files.end());
    // The tab is a control character: the list shows it escaped.
    std::vector<std::string> expected = {"%s%n%d.dof", "100% done.dof", "tab\\x09here.dof"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    std::vector<std::string> names = strings(l.fileNames);
    std::sort(names.begin(), names.end());
    expected = odd;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// A name holding control characters went into the lists as it was: a
// newline broke its item into two lines, and an escape or a CSI (a C1
// control, as a Latin-1 byte or in UTF-8) reached whatever showed the
// item. The lists show them escaped as the messages do; letters in UTF-8
// or Latin-1 stay, and the names on disk are kept beside the items.
TEST_F(ZwFSListingTest, ControlCharactersOfNamesAreShownEscaped_TheyWereShownRaw) {
    struct Case {
        std::string name, shown;
        bool hidden;
    };
    const Case cases[] = {
        {"csi\x9b[31m.odd", "csi\\x9b[31m.odd", false},
        {"utf\xc2\x9b[31m.odd", "utf\\xc2\\x9b[31m.odd", true},
        {"esc\x1b[2J.odd", "esc\\x1b[2J.odd", false},
        {"two\nlines.odd", "two\\x0alines.odd", false},
        {"t\xc3\xaate \xe2\x80\x9cq\xe2\x80\x9d.odd", "t\xc3\xaate \xe2\x80\x9cq\xe2\x80\x9d.odd",
         false},
        {"caf\xe9.odd", "caf\xe9.odd", false},
    };
    ZtDirConfig marks;
    for (const Case& c : cases) {
        vtest::writeFile(t.file(c.name), "x");
        marks.setHidden(c.name.c_str(), c.hidden);
    }
    ASSERT_EQ(::mkdir(t.file("dir\x9b\n").c_str(), 0755), 0);
    for (const bool showHidden : {false, true}) {
        SCOPED_TRACE(showHidden ? "hidden shown" : "hidden left out");
        ZwFSListing l = ZwListFSDirectory(dir(), "dir*", "*.odd", 1, showHidden, marks);
        EXPECT_EQ(strings(l.dirs), (std::vector<std::string>{"..", "dir\\x9b\\x0a"}));
        EXPECT_EQ(strings(l.dirNames), (std::vector<std::string>{"..", "dir\x9b\n"}));
        ASSERT_EQ(l.files.count(), l.fileNames.count());
        std::vector<std::string> shown, names;
        for (int i = 0; i < l.files.count(); ++i)
            for (const Case& c : cases)
                if (c.name == l.fileNames[i]) {
                    names.push_back(c.name);
                    shown.push_back(!showHidden ? c.shown : (c.hidden ? "H " : "  ") + c.shown);
                }
        EXPECT_EQ(strings(l.files), shown);
        EXPECT_EQ(names.size(), showHidden ? 6u : 5u);
    }
}

// The listing ran outside refusable work: memory that ran out while it
// listed a large folder ended the program with the edits it held. Listed
// as refusable work, a folder whose names, or whose rows in the lists,
// memory cannot hold is refused with a message naming it: the listing
// keeps only "..", and the folder's hidden names are let go; a small
// folder lists as ever under the same limit. In a child whose address
// space has 8 MB of room.
TEST_F(ZwFSListingTest, AFolderMemoryCannotListIsRefused_TheListingEndedTheProgram) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the limit";
    // The fixture's bound is for a listing of a few names.
    ::alarm(180);
    const std::string many = t.file("many") + "/";
    ASSERT_EQ(::mkdir(many.c_str(), 0755), 0);
    for (int i = 0; i < 50000; ++i) {
        const int fd = ::open((many + "walk" + std::to_string(i) + ".dof").c_str(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ZtDirConfig hide;
    hide.setHidden("walk7.dof", true);
    hide.save(many.c_str());
    const vtest::ChildResult child = vtest::runInChild([&] {
        if (!vtest::limitAddressSpace(8 * 1024))
            return 2;
        for (const std::string& folder : {many, std::string(dir().chars())}) {
            ZtDirConfig marks;
            ZwFSListing l;
            ZtErrorState es;
            const bool listed = ZwListFSDirectoryRefusingMemory(folder.c_str(), "*", "*.dof", 1,
                                                                false, marks, l, es);
            std::printf("%s: %s, dirs", folder.c_str(), listed ? "listed" : "refused");
            for (int i = 0; i < l.dirs.count(); ++i)
                std::printf(" %s", l.dirs[i]);
            std::printf(", %d files, %d hidden, message: %s\n", l.files.count(),
                        static_cast<int>(marks.count()),
                        es.hasMessages() ? es.message()->text().chars() : "none");
        }
        return 0;
    });
    ASSERT_EQ(child.exitCode, 0) << child.output;
    const std::string refused =
        many + ": refused, dirs .., 0 files, 0 hidden, message: " + "Memory ran out listing \"" +
        many + "\": it needs more than the ";
    const size_t at = child.output.find(refused);
    ASSERT_NE(at, std::string::npos) << child.output;
    EXPECT_NE(child.output.find(" that were available.\n", at), std::string::npos) << child.output;
    EXPECT_NE(child.output.find(std::string(dir().chars()) +
                                ": listed, dirs .. many sub zdir, 2 files, 1 hidden, message: "
                                "none\n"),
              std::string::npos)
        << child.output;
}

}  // namespace
