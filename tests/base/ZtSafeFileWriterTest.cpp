#include "base/ZtSafeFileWriter.h"

#include "base/ZtCompStream.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Flushed to disk or not, the target changes whole and only on the commit.
TEST(ZtSafeFileWriter, TargetChangesOnlyOnCommit) {
    for (const bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "durable" : "not flushed to disk");
        vtest::TempDir dir;
        const std::string path = dir.file("doc");
        vtest::writeFile(path, "old");

        ZtSafeFileWriter w;
        w.setDurable(durable);
        ASSERT_TRUE(w.open(path.c_str()));
        ASSERT_FALSE(w.writingPath().isNull());
        EXPECT_NE(std::string(w.writingPath().chars()), path);
        ASSERT_TRUE(w.write("new ", 4));
        ASSERT_TRUE(w.write("text", 4));
        // Until the commit the old file is what a reader sees.
        EXPECT_EQ(vtest::readFile(path), "old");
        EXPECT_EQ(vtest::listDirectory(dir.path()).size(), 2u);
        ASSERT_TRUE(w.commit());
        EXPECT_TRUE(w.failure().isNull());
        EXPECT_EQ(vtest::readFile(path), "new text");
        EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"doc"});
    }
}

TEST(ZtSafeFileWriter, AbandonedOrForgottenWritesLeaveNoTrace) {
    vtest::TempDir dir;
    const std::string path = dir.file("doc");
    vtest::writeFile(path, "old");
    {
        ZtSafeFileWriter w;
        ASSERT_TRUE(w.open(path.c_str()));
        w.write("partial", 7);
        w.abandon();
        EXPECT_TRUE(w.writingPath().isNull());
        EXPECT_FALSE(w.commit());
    }
    {
        ZtSafeFileWriter w;
        ASSERT_TRUE(w.open(dir.file("new").c_str()));
        w.write("partial", 7);
    }
    EXPECT_EQ(vtest::readFile(path), "old");
    EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"doc"});
}

TEST(ZtSafeFileWriter, FailuresCarryTheSystemReason) {
    vtest::TempDir dir;
    ZtSafeFileWriter w;
    EXPECT_FALSE(w.open(dir.file("missing/doc").c_str()));
    EXPECT_STREQ(w.failure().chars(), std::strerror(ENOENT));
    EXPECT_FALSE(w.open(nullptr));
    EXPECT_FALSE(w.write("x", 1));
    EXPECT_FALSE(w.commit());

    // A very long name still gets a temporary within the name limit.
    const std::string longName(250, 'n');
    ASSERT_TRUE(w.open(dir.file(longName).c_str())) << w.failure();
    ASSERT_TRUE(w.write("x", 1));
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(vtest::readFile(dir.file(longName)), "x");
}

// ---------------------------------------------------------------------------
// Writing only the file the user was asked about

// Save As asked "File exists, overwrite?" about a file, and the writer
// followed the path's links only after Yes: a link put in the file's place
// meanwhile (by anyone who could write the folder) had the file it led to
// replaced, which no question named. Given what the path named when asked,
// the writer writes that file or nothing, also when the change comes
// between the open and the commit.
TEST(ZtSafeFileWriter, WritesOnlyTheAskedFile_ALinkPutInItsPlaceWasFollowed) {
    enum When { BeforeOpen, BeforeCommit };
    const std::string changed = "\" changed since the question whether to overwrite it.";
    const std::string appeared = "\" appeared since it was chosen.";
    const struct {
        const char* name;
        // Lays out the folder before the question, then changes it.
        std::function<void(vtest::TempDir&)> before, change;
        std::string refusal;  // after the path: "" when written
        std::string written;  // the path whose content is then "new"
        // A change after the open that leaves the opened file as it was is
        // no refusal: that file is written.
        std::string writtenWhenLate = "";
    } cases[] = {
        {"an unchanged file",
         [](vtest::TempDir& d) { vtest::writeFile(d.file("target.dof"), "old"); },
         [](vtest::TempDir&) {}, "", "target.dof"},
        {"a file swapped for a link to another",
         [](vtest::TempDir& d) { vtest::writeFile(d.file("target.dof"), "old"); },
         [](vtest::TempDir& d) {
             ASSERT_EQ(::unlink(d.file("target.dof").c_str()), 0);
             ASSERT_EQ(::symlink("victim.txt", d.file("target.dof").c_str()), 0);
         },
         changed, ""},
        {"a file replaced by another regular file",
         [](vtest::TempDir& d) { vtest::writeFile(d.file("target.dof"), "old"); },
         [](vtest::TempDir& d) {
             vtest::writeFile(d.file("other"), "other");
             ASSERT_EQ(::rename(d.file("other").c_str(), d.file("target.dof").c_str()), 0);
         },
         changed, ""},
        // The new file may get the old one's inode number.
        {"a file removed and another made in its place",
         [](vtest::TempDir& d) { vtest::writeFile(d.file("target.dof"), "old"); },
         [](vtest::TempDir& d) {
             ASSERT_EQ(::unlink(d.file("target.dof").c_str()), 0);
             vtest::writeFile(d.file("target.dof"), "other");
         },
         changed, ""},
        {"a file removed", [](vtest::TempDir& d) { vtest::writeFile(d.file("target.dof"), "old"); },
         [](vtest::TempDir& d) { ASSERT_EQ(::unlink(d.file("target.dof").c_str()), 0); }, changed,
         ""},
        {"an unchanged link, written through",
         [](vtest::TempDir& d) {
             vtest::writeFile(d.file("real.dof"), "old");
             ASSERT_EQ(::symlink("real.dof", d.file("target.dof").c_str()), 0);
         },
         [](vtest::TempDir&) {}, "", "real.dof"},
        {"a link led elsewhere",
         [](vtest::TempDir& d) {
             vtest::writeFile(d.file("real.dof"), "old");
             ASSERT_EQ(::symlink("real.dof", d.file("target.dof").c_str()), 0);
         },
         [](vtest::TempDir& d) {
             ASSERT_EQ(::symlink("victim.txt", d.file("next").c_str()), 0);
             ASSERT_EQ(::rename(d.file("next").c_str(), d.file("target.dof").c_str()), 0);
         },
         changed, "", "real.dof"},
        {"the file a link leads to replaced",
         [](vtest::TempDir& d) {
             vtest::writeFile(d.file("real.dof"), "old");
             ASSERT_EQ(::symlink("real.dof", d.file("target.dof").c_str()), 0);
         },
         [](vtest::TempDir& d) {
             ASSERT_EQ(::unlink(d.file("real.dof").c_str()), 0);
             ASSERT_EQ(::symlink("victim.txt", d.file("real.dof").c_str()), 0);
         },
         changed, ""},
        {"a new file", [](vtest::TempDir&) {}, [](vtest::TempDir&) {}, "", "target.dof"},
        {"a link put where no file was", [](vtest::TempDir&) {},
         [](vtest::TempDir& d) {
             ASSERT_EQ(::symlink("victim.txt", d.file("target.dof").c_str()), 0);
         },
         appeared, ""},
        {"a link that leads nowhere yet, written through",
         [](vtest::TempDir& d) {
             ASSERT_EQ(::symlink("later.dof", d.file("target.dof").c_str()), 0);
         },
         [](vtest::TempDir&) {}, "", "later.dof"},
    };
    for (const auto& c : cases) {
        for (const When when : {BeforeOpen, BeforeCommit}) {
            SCOPED_TRACE(std::string(c.name) +
                         (when == BeforeOpen ? ", before the open" : ", before the commit"));
            vtest::TempDir dir;
            const std::string path = dir.file("target.dof");
            vtest::writeFile(dir.file("victim.txt"), "victim");
            c.before(dir);
            const ZtPathIdentity asked = ZtPathIdentity::of(path.c_str());
            ZtSafeFileWriter w;
            if (when == BeforeOpen)
                c.change(dir);
            bool opened = w.open(path.c_str(), &asked);
            bool committed = false;
            if (opened) {
                ASSERT_TRUE(w.write("new", 3));
                if (when == BeforeCommit)
                    c.change(dir);
                committed = w.commit();
            }
            const std::string written = when == BeforeCommit && !c.writtenWhenLate.empty()
                                            ? c.writtenWhenLate
                                        : c.refusal.empty() ? c.written
                                                            : "";
            if (!written.empty()) {
                EXPECT_TRUE(committed) << w.failure();
                EXPECT_EQ(vtest::readFile(dir.file(written)), "new");
            } else {
                EXPECT_FALSE(committed);
                EXPECT_EQ(opened, when == BeforeCommit);
                EXPECT_EQ(vtest::str(w.failure()), "File \"" + path + c.refusal);
            }
            EXPECT_EQ(vtest::readFile(dir.file("victim.txt")), "victim");
            for (const std::string& name : vtest::listDirectory(dir.path()))
                EXPECT_NE(name[0], '.') << "a temporary is left: " << name;
        }
    }
}

// What the writer would refuse reaches the document writers' message
// chain: the change, then the document writers' closing line.
TEST(ZtReplaceFile, AChangedFileIsNamedInTheRefusal) {
    vtest::TempDir dir;
    const std::string path = dir.file("target.dof");
    vtest::writeFile(path, "old");
    const ZtPathIdentity asked = ZtPathIdentity::of(path.c_str());
    vtest::writeFile(dir.file("other"), "other");
    ASSERT_EQ(::rename(dir.file("other").c_str(), path.c_str()), 0);
    ZtErrorState es;
    EXPECT_FALSE(ZtReplaceFile(
        path.c_str(), [](std::ostream&) -> bool { std::abort(); }, &es, &asked));
    EXPECT_EQ(vtest::messagesOf(es),
              "File \"" + path + "\" changed since the question whether to overwrite it.\n" +
                  "Unable to write \"" + path + "\".\n");
    EXPECT_EQ(vtest::readFile(path), "other");
}

// ---------------------------------------------------------------------------
// What the writer would refuse, found before anything is made

// Save As asks "File exists, overwrite?" after the writability check, which
// passed a named pipe (also behind a link), a link to a device and a
// writable file in a directory that takes no new file: the writer then
// refused them only after Yes.
TEST(ZtCheckReplaceable, RefusesWhatTheWriterWouldBeforeAnything_ItPassedPipesAndDevices) {
    vtest::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);  // nobody passes through
    const std::string plain = dir.file("plain.dof"), pipe = dir.file("pipe.dof");
    const std::string ro = dir.file("ro"), inRo = ro + "/inro.dof";
    vtest::writeFile(plain, "kept\n");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    ASSERT_EQ(::symlink("pipe.dof", dir.file("topipe.dof").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/full", dir.file("full.dof").c_str()), 0);
    ASSERT_EQ(::symlink("later.dof", dir.file("dangling.dof").c_str()), 0);
    ASSERT_EQ(::mkdir(ro.c_str(), 0755), 0);
    vtest::writeFile(inRo, "kept\n");
    ASSERT_EQ(::chmod(inRo.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
    const std::vector<std::string> before = vtest::listDirectory(dir.path());
    const auto unwritable = [](const std::string& path) {
        return "File \"" + path + "\" is unwritable.\n";
    };
    const struct {
        std::string path;
        bool asNobody;
        std::string messages;  // "": replaceable
    } cases[] = {
        {plain, false, ""},
        {dir.file("new.dof"), false, ""},
        {dir.file("dangling.dof"), false, ""},  // made where the link leads
        {pipe, false, "File is a named pipe.\n" + unwritable(pipe)},
        {dir.file("topipe.dof"), false,
         "File is a link to \"" + pipe + "\", a named pipe.\n" +
             unwritable(dir.file("topipe.dof"))},
        {dir.file("full.dof"), false,
         "File is a link to \"/dev/full\", a device.\n" + unwritable(dir.file("full.dof"))},
        {dir.path(), false, "File is a directory.\n" + unwritable(dir.path())},
        {inRo, true,
         "Permission denied: directory \"" + ro + "\" does not allow a new file to be made.\n" +
             unwritable(inRo)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ZtErrorState es;
        bool replaceable;
        if (c.asNobody) {
            vtest::AsNobody nobody;
            ASSERT_TRUE(nobody.ok());
            replaceable = ZtCheckReplaceable(c.path.c_str(), &es);
        } else {
            replaceable = ZtCheckReplaceable(c.path.c_str(), &es);
        }
        EXPECT_EQ(replaceable, c.messages.empty());
        EXPECT_EQ(vtest::messagesOf(es), c.messages);
    }
    EXPECT_EQ(vtest::listDirectory(dir.path()), before) << "nothing is made";
    EXPECT_EQ(vtest::listDirectory(ro), std::vector<std::string>{"inro.dof"});
    EXPECT_EQ(vtest::readFile(inRo), "kept\n");
    ::chmod(ro.c_str(), 0755);
}

// ---------------------------------------------------------------------------
// Replacing a whole file without losing it

TEST(ZtReplaceFile, WritesAndKeepsPermissions) {
    vtest::TempDir dir;
    std::string path = dir.file("map.dof");
    vtest::writeFile(path, "old\n");
    ::chmod(path.c_str(), 0640);
    ZtErrorState es;
    auto writeNew = [](std::ostream& os) {
        os << "new\n";
        return true;
    };
    EXPECT_TRUE(ZtReplaceFile(path.c_str(), writeNew, &es));
    EXPECT_EQ(vtest::readFile(path), "new\n");
    EXPECT_EQ(vtest::fileMode(path), 0640);
    EXPECT_FALSE(es.hasMessages());

    // Compressed by the name's extension.
    std::string gz = dir.file("map.dof.gz");
    EXPECT_TRUE(ZtReplaceFile(gz.c_str(), writeNew, &es)) << vtest::newestMessage(es);
    ZtCompIFStream in(gz.c_str(), &es);
    EXPECT_TRUE(in.isCompressed());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "new\n");

    // A symbolic link stays a link to the replaced file.
    std::string link = dir.file("link.dof");
    ::symlink(path.c_str(), link.c_str());
    auto writeLinked = [](std::ostream& os) {
        return static_cast<bool>(os << "through the link\n");
    };
    EXPECT_TRUE(ZtReplaceFile(link.c_str(), writeLinked, &es));
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(vtest::readFile(path), "through the link\n");
    EXPECT_EQ(vtest::fileMode(path), 0640);

    EXPECT_EQ(vtest::listDirectory(dir.path()),
              (std::vector<std::string>{"link.dof", "map.dof", "map.dof.gz"}));

    auto r = vtest::runInChild([&] {
        ::umask(022);
        ZtErrorState e;
        std::string fresh = dir.file("fresh.dof");
        if (!ZtReplaceFile(
                fresh.c_str(), [](std::ostream& os) { return bool(os << "x"); }, &e))
            return 1;
        if (vtest::fileMode(fresh) != 0644)
            return 2;
        ZtSetFileCreationMode(0600);
        std::string priv = dir.file("private.dof");
        if (!ZtReplaceFile(
                priv.c_str(), [](std::ostream& os) { return bool(os << "x"); }, &e))
            return 3;
        return vtest::fileMode(priv) == 0600 ? 0 : 4;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(ZtReplaceFile, NeverLosesTheOldFile) {
    vtest::TempDir dir;
    std::string path = dir.file("keep.dof"), gz = dir.file("keep.dof.Z");
    vtest::writeFile(path, "precious\n");
    vtest::writeFile(gz, "precious gz\n");

    ZtErrorState es;
    auto givesUp = [](std::ostream& os) {
        os << "half";
        return false;
    };
    EXPECT_FALSE(ZtReplaceFile(path.c_str(), givesUp, &es));
    EXPECT_EQ(vtest::readFile(path), "precious\n");
    EXPECT_EQ(vtest::newestMessage(es), "Unable to write \"" + path + "\".");

    // The compressing command is missing or fails: nothing replaces the file.
    vtest::TempDir emptyBin;
    auto r = vtest::runInChild([&] {
        ::setenv("PATH", emptyBin.path().c_str(), 1);
        ZtErrorState e;
        bool ok = ZtReplaceFile(
            gz.c_str(), [](std::ostream& os) { return bool(os << "new"); }, &e);
        return !ok && vtest::newestMessage(e) == "Unable to write \"" + gz + "\"." ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(vtest::readFile(gz), "precious gz\n");

    std::string jpeg = dir.file("keep.jpeg");
    vtest::writeFile(jpeg, "old image");
    EXPECT_FALSE(ZtReplaceFile(
        jpeg.c_str(), [](std::ostream& os) { return bool(os << "not an image"); }, &es));
    EXPECT_EQ(vtest::readFile(jpeg), "old image");

    EXPECT_FALSE(ZtReplaceFile(
        dir.path().c_str(), [](std::ostream&) { return true; }, &es));
    EXPECT_TRUE(ZtIsDirectory(dir.path().c_str()));

    EXPECT_EQ(vtest::listDirectory(dir.path()),
              (std::vector<std::string>{"keep.dof", "keep.dof.Z", "keep.jpeg"}));

    // A directory the user cannot write to.
    ::chmod(dir.path().c_str(), 0755);
    r = vtest::runInChild([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 100;
        ZtErrorState e;
        bool ok = ZtReplaceFile(
            path.c_str(), [](std::ostream& os) { return bool(os << "x"); }, &e);
        return !ok && e.isError() && vtest::newestMessage(e) == "Unable to write \"" + path + "\"."
                   ? 0
                   : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(vtest::readFile(path), "precious\n");
}

// ---------------------------------------------------------------------------
// Saving a document, with the document writers' closing line

class ZtSaveFileTest : public vtest::GlobalErrorsCleared {};

TEST_F(ZtSaveFileTest, ReportsWhyAndKeepsTheOldFile) {
    vtest::TempDir dir;
    const std::string path = dir.file("doc.dof");
    const std::string inMissing = dir.file("missing/doc.dof");
    struct Case {
        std::string path;
        std::function<bool(std::ostream&)> write;
        bool saved;
        std::string messages;  // on the global state afterwards
        std::string content;   // of path afterwards
    } cases[] = {
        {path, [](std::ostream& os) { return bool(os << "new\n"); }, true, "", "new\n"},
        // The writer's own reasons stay; the replacement's closing line
        // gives way to the document writers' one.
        {path,
         [](std::ostream& os) {
             os << "half";
             ZtError("Body 3 has no name.");
             return false;
         },
         false, "Body 3 has no name.\nUnable to write '" + path + "'.\n", "old\n"},
        {path, [](std::ostream&) { return false; }, false, "Unable to write '" + path + "'.\n",
         "old\n"},
        // No temporary file: the writer is never called.
        {inMissing, [](std::ostream&) -> bool { std::abort(); }, false,
         std::string(std::strerror(ENOENT)) + "\nUnable to open '" + inMissing + "'.\n", ""},
    };
    for (const Case& c : cases) {
        vtest::writeFile(path, "old\n");
        EXPECT_EQ(ZtSaveFile(c.path.c_str(), c.write), c.saved) << c.messages;
        EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState), c.messages);
        if (c.path == path) {
            EXPECT_EQ(vtest::readFile(path), c.content);
        }
        EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"doc.dof"})
            << "no temporary is left behind";
        ZtGlobalErrorState.clear();
    }
}

// A writable file in a directory that takes no new file was refused with
// the system's "Permission denied" alone, over "Unable to open" and the
// file's name: the directory that refused the temporary file is named.
TEST_F(ZtSaveFileTest, ADirectoryRefusingTheTemporaryIsNamed_ItSaidOnlyPermissionDenied) {
    vtest::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);  // nobody passes through
    const std::string ro = dir.file("ro"), inRo = ro + "/inro.dof";
    ASSERT_EQ(::mkdir(ro.c_str(), 0755), 0);
    vtest::writeFile(inRo, "kept\n");
    ASSERT_EQ(::chmod(inRo.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
    const std::string refused =
        "Permission denied: directory \"" + ro + "\" does not allow a new file to be made.";
    {
        vtest::AsNobody nobody;
        ASSERT_TRUE(nobody.ok());
        ZtSafeFileWriter w;
        EXPECT_FALSE(w.open(inRo.c_str()));
        EXPECT_EQ(vtest::str(w.failure()), refused);
        EXPECT_FALSE(ZtSaveFile(inRo.c_str(), [](std::ostream& os) { return bool(os << "new"); }));
    }
    EXPECT_EQ(vtest::messagesOf(ZtGlobalErrorState),
              refused + "\nUnable to open '" + inRo + "'.\n");
    EXPECT_EQ(vtest::readFile(inRo), "kept\n");
    EXPECT_EQ(vtest::listDirectory(ro), std::vector<std::string>{"inro.dof"});
    ::chmod(ro.c_str(), 0755);
}

// ---------------------------------------------------------------------------
// New files that never take another's place

// Each way of placing a new name, forced from the first: a free name takes
// the file; a name something has (a file, a folder, a link that leads
// nowhere) is refused with EEXIST, what has it and the entry to place
// staying as they were, and nothing is made where a link leads.
TEST(ZtPlaceNewEntry, EveryWayPlacesOnlyUnderAFreeName) {
    const struct {
        const char* what;
        ZtNewEntryWay way;
    } ways[] = {
        {"a rename that refuses to replace", ZtNewEntryWay::RenameNoReplace},
        {"a hard link", ZtNewEntryWay::HardLink},
        {"a reservation", ZtNewEntryWay::Reservation},
    };
    const struct {
        const char* what;
        std::function<void(const vtest::TempDir&)> take;  // null: the name stays free
    } names[] = {
        {"free", nullptr},
        {"a file", [](const vtest::TempDir& d) { vtest::writeFile(d.file("to"), "theirs\n"); }},
        {"a folder",
         [](const vtest::TempDir& d) { ASSERT_EQ(::mkdir(d.file("to").c_str(), 0755), 0); }},
        {"a link that leads nowhere",
         [](const vtest::TempDir& d) { ASSERT_EQ(::symlink("nowhere", d.file("to").c_str()), 0); }},
    };
    for (const auto& way : ways)
        for (const auto& name : names) {
            SCOPED_TRACE(std::string(way.what) + ", the name " + name.what);
            vtest::TempDir dir;
            vtest::writeFile(dir.file("from"), "ours\n");
            if (name.take)
                name.take(dir);
            struct stat before;
            const bool taken = ::lstat(dir.file("to").c_str(), &before) == 0;
            const int dirFd = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(dirFd, 0);
            errno = 0;
            const bool placed = ZtPlaceNewEntry(dirFd, "from", "to", way.way);
            const int err = errno;
            ::close(dirFd);
            EXPECT_EQ(placed, !taken);
            struct stat after;
            ASSERT_EQ(::lstat(dir.file("to").c_str(), &after), 0);
            if (!taken) {
                EXPECT_EQ(vtest::readFile(dir.file("to")), "ours\n");
                EXPECT_EQ(vtest::listDirectory(dir.path()), std::vector<std::string>{"to"});
                continue;
            }
            EXPECT_EQ(err, EEXIST) << std::strerror(err);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(vtest::readFile(dir.file("from")), "ours\n");
            EXPECT_EQ(vtest::listDirectory(dir.path()), (std::vector<std::string>{"from", "to"}));
            if (S_ISREG(before.st_mode)) {
                EXPECT_EQ(vtest::readFile(dir.file("to")), "theirs\n");
            }
        }
}

// A new file whose name another program takes while it is written: the
// file goes under the next name of the sequence, what the other put there
// stays, and nothing else is left in the folder. Names taken before the
// writing are passed over the same way; one that took no name at all
// writes its first.
TEST(ZtWriteNewFile, ANameTakenWhileTheFileIsWrittenPassesToTheNext) {
    vtest::TempDir dir;
    const auto nameAt = [&](int n) {
        return ZtStr(dir.file("walk-" + std::to_string(n) + ".dof").c_str());
    };
    ZtErrorState es;
    EXPECT_EQ(vtest::str(ZtWriteNewFile(
                  nameAt, [](std::ostream& os) { return bool(os << "one\n"); }, &es)),
              dir.file("walk-1.dof"));
    EXPECT_FALSE(es.hasMessages()) << vtest::messagesOf(es);

    // walk-1 is there already; walk-2 and walk-3 come while the file is
    // written, a file and a link.
    const ZtStr written = ZtWriteNewFile(
        nameAt,
        [&](std::ostream& os) {
            vtest::writeFile(dir.file("walk-2.dof"), "theirs\n");
            EXPECT_EQ(::symlink("walk-1.dof", dir.file("walk-3.dof").c_str()), 0);
            return bool(os << "two\n");
        },
        &es);
    EXPECT_FALSE(es.hasMessages()) << vtest::messagesOf(es);
    EXPECT_EQ(vtest::str(written), dir.file("walk-4.dof"));
    EXPECT_EQ(vtest::readFile(dir.file("walk-4.dof")), "two\n");
    EXPECT_EQ(vtest::readFile(dir.file("walk-1.dof")), "one\n");
    EXPECT_EQ(vtest::readFile(dir.file("walk-2.dof")), "theirs\n");
    EXPECT_EQ(vtest::listDirectory(dir.path()),
              (std::vector<std::string>{"walk-1.dof", "walk-2.dof", "walk-3.dof", "walk-4.dof"}));

    // A failed write leaves nothing; a name outside the folder is refused.
    EXPECT_TRUE(ZtWriteNewFile(
                    nameAt, [](std::ostream&) { return false; }, &es)
                    .isNull());
    EXPECT_EQ(vtest::messagesOf(es), "Unable to write \"" + dir.file("walk-1.dof") + "\".\n");
    es.clear();
    vtest::TempDir elsewhere;
    EXPECT_TRUE(
        ZtWriteNewFile(
            [&](int n) { return n == 1 ? nameAt(1) : ZtStr(elsewhere.file("walk.dof").c_str()); },
            [](std::ostream& os) { return bool(os << "x\n"); }, &es)
            .isNull());
    EXPECT_EQ(vtest::messagesOf(es), "The name \"" + elsewhere.file("walk.dof") +
                                         "\" is not in the folder of \"" + dir.file("walk-1.dof") +
                                         "\".\nUnable to write \"" + dir.file("walk-1.dof") +
                                         "\".\n");
    EXPECT_EQ(vtest::listDirectory(dir.path()).size(), 4u);
    EXPECT_TRUE(vtest::listDirectory(elsewhere.path()).empty());
}
