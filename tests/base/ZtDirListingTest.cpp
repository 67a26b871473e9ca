#include "base/ZtDirListing.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vtest::texts;

// The entries in the order the directory gives them, read without the code
// under test.
std::vector<std::string> readdirOrder(const std::string& dir) {
    std::vector<std::string> v;
    DIR* d = opendir(dir.c_str());
    while (struct dirent* e = d ? readdir(d) : nullptr) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            v.push_back(n);
    }
    if (d)
        closedir(d);
    return v;
}

void setTime(const std::string& path, time_t t) {
    struct timeval tv[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(lutimes(path.c_str(), tv), 0) << path;
}

ZtDArray<ZtStr> names(std::initializer_list<const char*> list) {
    ZtDArray<ZtStr> a;
    for (const char* n : list)
        a.append(ZtStr(n));
    return a;
}

using V = std::vector<std::string>;

}  // namespace

TEST(ZtListDirectory, KindsAndNameOrder) {
    vtest::TempDir t;
    for (const char* f : {"b", "a", ".hidden"})
        vtest::writeFile(t.file(f), "x");
    ASSERT_EQ(mkdir(t.file("sub").c_str(), 0755), 0);
    const char* dir = t.path().c_str();

    EXPECT_EQ(texts(ZtListDirectory(dir, ZtListFiles, ZtSortByName, nullptr)),
              V({".hidden", "a", "b"}));
    EXPECT_EQ(texts(ZtListDirectory(dir, ZtListDirectories, ZtSortNone, nullptr)), V({"sub"}));
    EXPECT_EQ(texts(ZtListDirectory(dir, ZtListAll, ZtSortNone, nullptr)), readdirOrder(t.path()));
    EXPECT_EQ(texts(ZtListDirectory(dir, ZtListAll, ZtSortByName, nullptr)),
              V({".hidden", "a", "b", "sub"}));
    // Another kind value lists everything.
    EXPECT_EQ(texts(ZtListDirectory(dir, 7, ZtSortByName, nullptr)),
              V({".hidden", "a", "b", "sub"}));
    // The same with a '/' at the end of the directory.
    EXPECT_EQ(texts(ZtListDirectory((t.path() + "/").c_str(), ZtListFiles, ZtSortByName, "?")),
              V({"a", "b"}));

    EXPECT_EQ(ZtListDirectory(t.file("none").c_str(), ZtListAll, ZtSortNone, nullptr).count, 0);
    EXPECT_EQ(ZtListDirectory(t.file("a").c_str(), ZtListAll, ZtSortNone, nullptr).count, 0);
    EXPECT_EQ(ZtListDirectory(nullptr, ZtListAll, ZtSortNone, nullptr).count, 0);
}

// The name sort once went through the C library's collation: it set the
// whole process to another locale, wrote a line on standard error when LANG
// was not set, and its order followed the locale. The listing is now by
// bytes under any locale, and leaves the process's locale and environment
// as they were.
TEST(ZtListDirectory, NameOrderIsByBytesAndTouchesNoLocale) {
    vtest::TempDir t;
    for (const char* f : {"b", "B", "a", "_x", "\xc3\xa9t\xc3\xa9", "\xff", "A1", "a b"})
        vtest::writeFile(t.file(f), "x");
    for (const char* lang : {"", "C", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang[0] ? lang : "LANG unset");
        auto r = vtest::runInChild([&] {
            if (lang[0])
                setenv("LANG", lang, 1);
            else
                unsetenv("LANG");
            std::setlocale(LC_ALL, "C.UTF-8");
            for (const std::string& n :
                 texts(ZtListDirectory(t.path().c_str(), ZtListFiles, ZtSortByName, nullptr)))
                std::printf("[%s]", n.c_str());
            const char* now = std::getenv("LANG");
            std::printf(" %s %s", std::setlocale(LC_ALL, nullptr), now ? now : "-");
            return 0;
        });
        EXPECT_EQ(r.exitCode, 0);
        const std::string expectedLang = lang[0] ? lang : "-";
        EXPECT_EQ(r.output,
                  "[A1][B][_x][a][a b][b][\xc3\xa9t\xc3\xa9][\xff] C.UTF-8 " + expectedLang);
    }
}

TEST(ZtListDirectory, PatternsAndDanglingLinks) {
    vtest::TempDir t;
    for (const char* f : {"x.dof", "x.dof.gz", "x.DOF", "xdof", "y.mdl", "y.mdl.gz"})
        vtest::writeFile(t.file(f), "x");
    ASSERT_EQ(mkdir(t.file("d.dof").c_str(), 0755), 0);
    ASSERT_EQ(symlink("missing", t.file("gone.dof").c_str()), 0);
    const char* dir = t.path().c_str();

    EXPECT_EQ(texts(ZtListDirectory(dir, ZtListFiles, ZtSortByName, "*.dof")), V({"x.dof"}));
    EXPECT_EQ(texts(ZtListDirectory(dir, ZtListAll, ZtSortByName, "*.dof")), V({"d.dof", "x.dof"}));
    EXPECT_EQ(texts(ZtListDirectory(dir, ZtListFiles, ZtSortByName, "*.mdl|*.mdl.gz")),
              V({"y.mdl", "y.mdl.gz"}));
    // Without a pattern the dangling link stays (as a file: its stat fails).
    EXPECT_EQ(texts(ZtListDirectory(dir, ZtListFiles, ZtSortByName, nullptr)),
              V({"gone.dof", "x.DOF", "x.dof", "x.dof.gz", "xdof", "y.mdl", "y.mdl.gz"}));
    // A pattern that does not compile keeps nothing.
    EXPECT_EQ(ZtListDirectory(dir, ZtListAll, ZtSortNone, "[x").count, 0);
}

TEST(ZtFilterDirEntries, TimeOrderNewestFirstWithTheQuicksortTieOrder) {
    vtest::TempDir t;
    for (const char* f : {"a", "b", "c", "old", "new"})
        vtest::writeFile(t.file(f), "x");
    for (const char* f : {"a", "b", "c"})
        setTime(t.file(f), 1000000);
    setTime(t.file("old"), 10);
    setTime(t.file("new"), 2000000);
    const char* dir = t.path().c_str();

    EXPECT_EQ(texts(ZtFilterDirEntries(dir, names({"old", "a", "new"}), ZtListAll, ZtSortByTime,
                                       nullptr)),
              V({"new", "a", "old"}));
    // Equal times: the pivot (the middle element) goes first, then the rest
    // as the partition leaves them.
    EXPECT_EQ(
        texts(ZtFilterDirEntries(dir, names({"a", "b", "c"}), ZtListAll, ZtSortByTime, nullptr)),
        V({"b", "a", "c"}));
    // A name that does not exist counts as time 0, after the real ones.
    EXPECT_EQ(texts(ZtFilterDirEntries(dir, names({"nothing", "old", "new"}), ZtListAll,
                                       ZtSortByTime, nullptr)),
              V({"new", "old", "nothing"}));
    // Listing the directory itself sorts the same way.
    EXPECT_EQ(texts(ZtListDirectory(dir, ZtListFiles, ZtSortByTime, "[no]*")), V({"new", "old"}));
    // Without a time sort the given order is kept.
    EXPECT_EQ(
        texts(ZtFilterDirEntries(dir, names({"c", "a", "b"}), ZtListFiles, ZtSortNone, nullptr)),
        V({"c", "a", "b"}));
}

TEST(ZtFilterDirEntries, UnknownSortModeAborts) {
    vtest::TempDir t;
    auto r = vtest::runInChild([&] {
        ZtListDirectory(t.path().c_str(), ZtListAll, 3, nullptr);
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_NE(r.output.find("Unknown sort by type.\n"), std::string::npos) << r.output;
}

TEST(ZtFindFiles, DepthFirstWithoutWalkingLinks) {
    vtest::TempDir t;
    std::string d = t.file("d");
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((d + "/s").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((d + "/s/deep").c_str(), 0755), 0);
    vtest::writeFile(d + "/x.dof", "x");
    vtest::writeFile(d + "/notes.txt", "x");
    vtest::writeFile(d + "/s/y.dof", "x");
    vtest::writeFile(d + "/s/deep/z.dof", "x");
    // A link back up the tree would make a walk that follows links loop.
    ASSERT_EQ(symlink("..", (d + "/s/up.dof").c_str()), 0);
    ASSERT_EQ(symlink("x.dof", (d + "/link.dof").c_str()), 0);

    // Each directory's matches stand where the directory is listed.
    auto expectedFiles = [&](const std::string& dir, auto& self) -> V {
        V out;
        for (const std::string& n : readdirOrder(dir)) {
            std::string p = dir + "/" + n;
            if (n == "s" || n == "deep") {
                V inner = self(p, self);
                out.insert(out.end(), inner.begin(), inner.end());
            } else if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dof") == 0 && n != "up.dof") {
                out.push_back(p);
            }
        }
        return out;
    };
    V files = texts(ZtFindFiles(d.c_str(), "*.dof", ZtListFiles));
    EXPECT_EQ(files, expectedFiles(d, expectedFiles));
    EXPECT_EQ(files.size(), 4u);   // x.dof, link.dof, s/y.dof, s/deep/z.dof

    // Directories only: the link to a directory counts, and is not walked.
    V dirs = texts(ZtFindFiles((d + "/").c_str(), "*", ZtListDirectories));
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(dirs, V({d + "/s", d + "/s/deep", d + "/s/up.dof"}));

    // Everything: a directory comes after its own contents.
    V all = texts(ZtFindFiles(d.c_str(), "*", ZtListAll));
    EXPECT_EQ(all.size(), 8u);
    auto at = [&](const std::string& p) { return std::find(all.begin(), all.end(), p) - all.begin(); };
    EXPECT_LT(at(d + "/s/deep/z.dof"), at(d + "/s/deep"));
    EXPECT_LT(at(d + "/s/deep"), at(d + "/s"));

    EXPECT_EQ(ZtFindFiles(t.file("none").c_str(), "*", ZtListAll).count, 0);
    EXPECT_EQ(ZtFindFiles((d + "/x.dof").c_str(), "*", ZtListAll).count, 0);
    EXPECT_EQ(ZtFindFiles(d.c_str(), "[", ZtListAll).count, 0);
}

TEST(ZtRemoveDirectoryTree, RemovesTheTreeButNothingALinkPointsTo) {
    vtest::TempDir t;
    std::string outside = t.file("outside");
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    vtest::writeFile(outside + "/keep.txt", "precious");
    vtest::writeFile(t.file("keep-file"), "precious");

    std::string tree = t.file("tree");
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tree + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tree + "/a/b").c_str(), 0700), 0);
    vtest::writeFile(tree + "/f", "x");
    vtest::writeFile(tree + "/a/b/g", "x");
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/dirlink").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/a/b/deeplink").c_str()), 0);
    ASSERT_EQ(symlink(t.file("keep-file").c_str(), (tree + "/filelink").c_str()), 0);
    ASSERT_EQ(symlink("missing", (tree + "/dangling").c_str()), 0);

    EXPECT_TRUE(ZtRemoveDirectoryTree((tree + "/").c_str()));
    EXPECT_FALSE(vtest::fileExists(tree));
    EXPECT_EQ(vtest::readFile(outside + "/keep.txt"), "precious");
    EXPECT_EQ(vtest::readFile(t.file("keep-file")), "precious");
    EXPECT_EQ(readdirOrder(outside), V({"keep.txt"}));
}

TEST(ZtRemoveDirectoryTree, RefusesWhatIsNotADirectory) {
    vtest::TempDir t;
    std::string target = t.file("target");
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    vtest::writeFile(target + "/keep.txt", "precious");
    ASSERT_EQ(symlink(target.c_str(), t.file("link").c_str()), 0);
    vtest::writeFile(t.file("plain"), "x");

    EXPECT_FALSE(ZtRemoveDirectoryTree(t.file("missing").c_str()));
    EXPECT_FALSE(ZtRemoveDirectoryTree(t.file("plain").c_str()));
    EXPECT_TRUE(vtest::fileExists(t.file("plain")));
    // A link given as the tree itself is not followed, with or without '/'.
    EXPECT_FALSE(ZtRemoveDirectoryTree(t.file("link").c_str()));
    EXPECT_FALSE(ZtRemoveDirectoryTree((t.file("link") + "/").c_str()));
    EXPECT_EQ(vtest::readFile(target + "/keep.txt"), "precious");
    EXPECT_TRUE(vtest::fileExists(t.file("link")));
    EXPECT_FALSE(ZtRemoveDirectoryTree(""));
    EXPECT_FALSE(ZtRemoveDirectoryTree(nullptr));

    // An empty directory goes.
    ASSERT_EQ(mkdir(t.file("empty").c_str(), 0755), 0);
    EXPECT_TRUE(ZtRemoveDirectoryTree(t.file("empty").c_str()));
    EXPECT_FALSE(vtest::fileExists(t.file("empty")));
}
