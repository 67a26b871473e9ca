// The editor's last resort: where memory refused still ends the program,
// the open document, with its edits, is written whole to a recovery file
// beside its file (or in the home folder for a new one), never over a
// file, and standard error names it. Each refusal is forced in a child
// whose address space leaves little room, outside any refusable work.
#include "tests/app/DofTestSupport.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include "app/DocumentRecovery.h"

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace doftest;

constexpr size_t kRecoveryMB = size_t(1) << 20;

void keepRecoveryAllocation(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// A document with a section the tree does not show, as the editor stores
// what it opened.
const char kStoredDof[] =
    "Zelk Graphic Mapping File\nv1.0\n6\n2\n"
    "1\n1 2 3 6 5 4\n1\n2\n0\n0\n0\n3\n"
    "2\n1 2 3 6 5 4\n4\n0\n0\n0\n0\n0\n"
    "BLEND_EFFECT_MAP {\n  SLIDER_GROUP: face\n  SLIDERS {\n    smile 6\n  }\n}\n";

// Ways memory runs out where nothing can refuse it.
const struct {
    const char* what;
    void (*runOut)();
} kRecoveryRunsOut[] = {
    {"an array",
     [] {
         ZtDArray<char> bytes;
         bytes.setSize(static_cast<int>(512 * kRecoveryMB));
         keepRecoveryAllocation(bytes.items);
     }},
    {"a std::bad_alloc nothing catches",
     [] {
         // On a thread of its own, where no handler of the test's catches
         // what is thrown.
         std::thread([] {
             std::vector<char> bytes(512 * kRecoveryMB);
             keepRecoveryAllocation(bytes.data());
         }).join();
     }},
};

// The document the tree exports, with the stored document's sections.
ZaMapping recoveredOf(const DofList& tree, const ZaMapping& stored) {
    ZaMapping expected;
    tree.exportMapping(expected);
    expected.blendEffectMaps = stored.blendEffectMaps;
    expected.recountSysVars();
    return expected;
}

}  // namespace

// Memory refused outside a command ended the editor ("Unable to allocate
// memory!", status 134) and every edit since the last save was lost. The
// document, its edit and the section the tree does not show, is written to
// "walk.recovered.dof" beside "walk.dof" before the program ends, which
// stays as it was; a new document goes to the home folder; a name that is
// taken is kept and the next number used. Standard error names the file,
// which reads back, without a warning, to the document.
TEST(DocumentRecovery, MemoryRunningOutWritesTheDocumentWithItsEdits_TheEditsWereLost) {
    if (vtest::runningOnValgrind())
        GTEST_SKIP() << "valgrind's own memory falls under the child's limit";
    const struct {
        const char* what;
        bool saved;         // the document has a file
        bool earlierTaken;  // a recovery file of the name is there already
        const char* expected;
    } cases[] = {
        {"beside its file", true, false, "walk.recovered.dof"},
        {"beside its file, the name taken", true, true, "walk.recovered-2.dof"},
        {"a new document, in the home folder", false, false, "home/untitled.recovered.dof"},
    };
    for (const auto& runOut : kRecoveryRunsOut) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(runOut.what) + ", " + c.what);
            vtest::TempDir dir;
            const std::string dof = dir.file("walk.dof");
            vtest::writeFile(dof, kStoredDof);
            const std::string home = dir.file("home");
            ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
            const std::string taken =
                c.saved ? dir.file("walk.recovered.dof") : dir.file("home/untitled.recovered.dof");
            if (c.earlierTaken)
                vtest::writeFile(taken, "an earlier recovery\n");

            ZaMapping stored;
            ASSERT_TRUE(stored.read(ZtStr(dof.c_str()), false))
                << vtest::messagesOf(ZtGlobalErrorState);
            DofList tree;
            tree.setMapping(stored);
            // The edit: sysvar 1 becomes 70.
            tree.renumberSysVar(1, 70);
            const ZtStr path = c.saved ? ZtStr(dof.c_str()) : ZtStr();
            const vtest::ChildResult child = vtest::runInChild([&] {
                ::setenv("HOME", home.c_str(), 1);
                DocumentRecovery::install(tree, stored, path);
                if (!vtest::limitAddressSpace(64 * 1024))
                    return 2;
                runOut.runOut();
                return 3;
            });
            EXPECT_EQ(child.signal, SIGABRT) << child.output;
            const std::string recovered = dir.file(c.expected);
            EXPECT_NE(
                child.output.find("Memory ran out: the DOF document, with its edits, is in \"" +
                                  recovered + "\"."),
                std::string::npos)
                << child.output;
            ZaMapping back;
            ASSERT_TRUE(back.read(ZtStr(recovered.c_str()), false))
                << vtest::messagesOf(ZtGlobalErrorState);
            EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << vtest::messagesOf(ZtGlobalErrorState);
            ZtGlobalErrorState.clear();
            EXPECT_TRUE(back == recoveredOf(tree, stored));
            EXPECT_EQ(back.numSysVars, 70);
            EXPECT_EQ(vtest::readFile(dof), kStoredDof) << "the document's own file changed";
            if (c.earlierTaken) {
                EXPECT_EQ(vtest::readFile(taken), "an earlier recovery\n");
            }
            // Nothing but the recovery file is left behind.
            const std::vector<std::string> files =
                vtest::listDirectory(c.saved ? dir.path() : home);
            EXPECT_EQ(files.size(), static_cast<size_t>(c.saved ? (c.earlierTaken ? 4 : 3) : 1))
                << ::testing::PrintToString(files);
        }
    }
}

// The recovery file's name: beside the document's file, ".dof" (and a
// compression suffix) replaced by ".recovered.dof", anything else kept
// before it; in the folder given instead when there is one; "untitled"
// for a new document.
TEST(DocumentRecovery, PathIsBesideTheFileOrInTheFolderGiven) {
    vtest::TempDir dir;
    const std::string d = dir.path();
    const struct {
        const char* dofPath;  // under the folder; null for a new document
        const char* folder;   // null: beside the file
        std::string expected;
    } cases[] = {
        {"walk.dof", nullptr, d + "/walk.recovered.dof"},
        {"walk.dof.gz", nullptr, d + "/walk.recovered.dof"},
        {"notes.txt", nullptr, d + "/notes.txt.recovered.dof"},
        {"walk.dof", "/home/ann", "/home/ann/walk.recovered.dof"},
        {nullptr, "/home/ann", "/home/ann/untitled.recovered.dof"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dofPath ? c.dofPath : "(new)");
        const ZtStr dofPath = c.dofPath ? ZtStr((d + "/" + c.dofPath).c_str()) : ZtStr();
        const ZtStr folder = c.folder ? ZtStr(c.folder) : ZtStr();
        EXPECT_EQ(vtest::str(DocumentRecovery::pathFor(dofPath, folder)), c.expected);
    }
    // A dangling link takes the name too: writing through it would make a
    // file where it leads.
    ASSERT_EQ(::symlink((d + "/nowhere").c_str(), (d + "/walk.recovered.dof").c_str()), 0);
    EXPECT_EQ(vtest::str(DocumentRecovery::pathFor(ZtStr((d + "/walk.dof").c_str()), ZtStr())),
              d + "/walk.recovered-2.dof");
}

// The recovery file's name was chosen free and the file then renamed over
// whatever had the name by the time it was written: a file made at
// walk.recovered.dof meanwhile was replaced (a link there was followed,
// and a file made where it led). The file goes where its name is still
// free when it is put in place, the next number otherwise; what took the
// name stays as it was.
TEST(DocumentRecovery, ANameTakenAfterItWasChosenIsKept_TheRecoveryReplacedIt) {
    const struct {
        const char* what;
        bool earlierTaken;  // walk.recovered.dof was there before the choice
        std::function<void(const std::string& chosen)> take;
        const char* expected;
    } cases[] = {
        {"by a file", false,
         [](const std::string& chosen) { vtest::writeFile(chosen, "theirs\n"); },
         "walk.recovered-2.dof"},
        {"by a link that leads nowhere", false,
         [](const std::string& chosen) {
             ASSERT_EQ(::symlink("elsewhere.dof", chosen.c_str()), 0);
         },
         "walk.recovered-2.dof"},
        {"by a folder", false,
         [](const std::string& chosen) { ASSERT_EQ(::mkdir(chosen.c_str(), 0755), 0); },
         "walk.recovered-2.dof"},
        {"a numbered name, by a file", true,
         [](const std::string& chosen) { vtest::writeFile(chosen, "theirs\n"); },
         "walk.recovered-3.dof"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vtest::TempDir dir;
        const std::string dof = dir.file("walk.dof");
        vtest::writeFile(dof, kStoredDof);
        if (c.earlierTaken)
            vtest::writeFile(dir.file("walk.recovered.dof"), "an earlier recovery\n");
        ZaMapping stored;
        ASSERT_TRUE(stored.read(ZtStr(dof.c_str()), false))
            << vtest::messagesOf(ZtGlobalErrorState);
        DofList tree;
        tree.setMapping(stored);
        tree.renumberSysVar(1, 70);

        const ZtStr chosen = DocumentRecovery::pathFor(ZtStr(dof.c_str()), ZtStr());
        c.take(chosen.chars());
        struct stat taken;
        ASSERT_EQ(::lstat(chosen.chars(), &taken), 0);
        ZtErrorState es;
        const ZtStr written = DocumentRecovery::write(tree, stored, chosen.chars(), es);
        EXPECT_FALSE(es.hasMessages()) << vtest::messagesOf(es);
        EXPECT_EQ(vtest::str(written), dir.file(c.expected));

        struct stat after;
        ASSERT_EQ(::lstat(chosen.chars(), &after), 0);
        EXPECT_EQ(after.st_ino, taken.st_ino);
        EXPECT_EQ(after.st_mode, taken.st_mode);
        if (S_ISREG(taken.st_mode)) {
            EXPECT_EQ(vtest::readFile(chosen.chars()), "theirs\n");
        }
        EXPECT_FALSE(vtest::fileExists(dir.file("elsewhere.dof")));
        ZaMapping back;
        ASSERT_TRUE(back.read(ZtStr(dir.file(c.expected).c_str()), false))
            << vtest::messagesOf(ZtGlobalErrorState);
        EXPECT_FALSE(ZtGlobalErrorState.hasMessages()) << vtest::messagesOf(ZtGlobalErrorState);
        ZtGlobalErrorState.clear();
        EXPECT_TRUE(back == recoveredOf(tree, stored));
        EXPECT_EQ(vtest::listDirectory(dir.path()).size(), c.earlierTaken ? 4u : 3u)
            << ::testing::PrintToString(vtest::listDirectory(dir.path()));
    }
}
