/*
 * Checks the helpers that take paths apart, ask about files, check access with a message, and
 * change the file system. The tests build small trees in temporary directories and compare the
 * result and, where there is one, the exact text left in an error state or a message string.
 * Whatever changes the working directory, the PATH or the user id, or ends the process, runs in a
 * child through vtest::runInChild, so the test process keeps its own state. Inside such a child
 * the failed steps return different exit codes, which is how the parent learns where it stopped.
 * The global error state and the file creation mode are shared by the whole process, so the tests
 * that touch them put them back.
 */
#include "base/ZtFiles.h"

#include "base/ZtErrorState.h"
#include "tests/support/ErrorStateSupport.h"
#include "tests/support/SmallMount.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

using vtest::messagesOf;

using vtest::str;

// Runs body as the unprivileged user "nobody", whose access checks are real
// even when the tests run as root.
int asNobody(const std::function<int()>& body) {
    // The group has to go first: once the user id is given up, the process no longer has the right
    // to change its group. The change can't be undone, so this must run in a child. A process that
    // may not switch returns 100, a code that no body here uses, so it can't be mistaken for a
    // failed check.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 100;
    return body();
}

// A temporary directory that other users can enter.
struct OpenTempDir : vtest::TempDir {
    // Without search permission for others, a body run through asNobody would be stopped at this
    // directory, before the mode of the file under test had any say.
    OpenTempDir() { ::chmod(path().c_str(), 0755); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Names

TEST(ZtFiles, BaseNameAndDirName) {
    // In these tables "<null>" stands for a null string, which is not the same as an empty one.
    // One trailing separator is dropped only if another one comes before it: "/usr/lib/" is cut
    // like "/usr/lib" into "/usr" and "lib", while "lib/" has nothing before its slash and stays
    // whole, without a directory. A name directly under the root gets "/" as its directory, even
    // when the separator was a backslash.
    struct Case {
        const char* path;
        const char* base;
        const char* dir;
    } cases[] = {
        {"/usr/lib/", "lib", "/usr"},
        {"/usr/lib", "lib", "/usr"},
        {"/usr", "usr", "/"},
        {"lib", "lib", "<null>"},
        {"lib/", "lib/", "<null>"},
        {"/", "/", "<null>"},
        {"/x", "x", "/"},
        {"a\\b\\c", "c", "a\\b"},
        {"a/b\\c", "b\\c", "a"},  // the last '/' wins over a later '\'
        {"\\x", "x", "/"},
        {"a/b\\", "b", "a"},      // one trailing '\' dropped
        {"a//b", "b", "a/"},
        {"", "<null>", "<null>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(ZtBaseName(c.path)), c.base) << c.path;
        EXPECT_EQ(str(ZtDirName(c.path)), c.dir) << c.path;
    }
    EXPECT_TRUE(ZtBaseName(nullptr).isNull());
    EXPECT_TRUE(ZtDirName(nullptr).isNull());
}

TEST(ZtFiles, SplitPath) {
    // The cut is at the last '/' that is not the final character, so "/tmp/" gives "/" and "tmp/".
    // The extension is then sought in the base alone: "/a/b.c/d" has none, since its dot is in the
    // directory. "/tmp/scene.dof.gz" loses only "gz". A final dot gives an empty extension, no dot
    // a null one.
    struct Case {
        const char* path;
        const char* dir;
        const char* base;
        const char* ext;
    } cases[] = {
        {"/tmp/scene.dof.gz", "/tmp", "scene.dof", "gz"},
        {"readme", "<null>", "readme", "<null>"},
        {"/tmp/", "/", "tmp/", "<null>"},
        {"dir/.profile", "dir", "", "profile"},
        {"/a/b.c/d", "/a/b.c", "d", "<null>"},
        {"x.", "<null>", "x", ""},
    };
    for (const Case& c : cases) {
        // The outputs start with a value so that the comparison shows each of them being
        // overwritten, with null too when the path lacks that part.
        ZtStr dir("old"), base("old"), ext("old");
        ZtSplitPath(c.path, &dir, &base, &ext);
        EXPECT_EQ(str(dir), c.dir) << c.path;
        EXPECT_EQ(str(base), c.base) << c.path;
        EXPECT_EQ(str(ext), c.ext) << c.path;
    }
    ZtStr ext;
    // A caller may pass null for the parts it does not want.
    ZtSplitPath("/a/b.txt", nullptr, nullptr, &ext);
    EXPECT_EQ(str(ext), "txt");
}

TEST(ZtFiles, JoiningAndSlashes) {
    // Joining adds a '/' only where the directory does not end in one already, so the root gives
    // "/b" and not "//b".
    EXPECT_EQ(str(ZtJoinPath("/a/", "b")), "/a/b");
    EXPECT_EQ(str(ZtJoinPath("/a", "b")), "/a/b");
    EXPECT_EQ(str(ZtJoinPath("/", "b")), "/b");
    EXPECT_EQ(str(ZtJoinPathExt("/d", "scene", "dof")), "/d/scene.dof");
    EXPECT_EQ(str(ZtWithTrailingSlash("/a")), "/a/");
    EXPECT_EQ(str(ZtWithTrailingSlash("/a/")), "/a/");
    // An empty path turns into "/", the root, so a caller that means the current directory must
    // not pass an empty string here.
    EXPECT_EQ(str(ZtWithTrailingSlash("")), "/");
    EXPECT_TRUE(ZtStr("/x").isAbsolutePath());
    EXPECT_FALSE(ZtStr("x/").isAbsolutePath());
    EXPECT_FALSE(ZtStr("").isAbsolutePath());
}

TEST(ZtFiles, CompressionNames) {
    // The suffix counts only with the exact case and with at least one character before it, so
    // "x.Z" passes but "x.z" and ".Z" do not. When the answer is false the output is left alone,
    // which the "-" put in beforehand shows.
    struct Case {
        const char* name;
        bool compressed;
        const char* ext;
    } cases[] = {
        {"x.Z", true, "Z"},      {".Z", false, "-"},       {"m.mdl.gz", true, "gz"},
        {".gz", false, "-"},     {"img.jpeg", true, "jpeg"}, {".jpeg", false, "-"},
        {"img.jpg", false, "-"}, {"x.z", false, "-"},      {"x.GZ", false, "-"},
        {"plain", false, "-"},
    };
    for (const Case& c : cases) {
        ZtStr ext("-");
        EXPECT_EQ(ZtCompressionExtension(c.name, &ext), c.compressed) << c.name;
        EXPECT_EQ(str(ext), c.ext) << c.name;
    }
    EXPECT_FALSE(ZtCompressionExtension(nullptr));

    // Stripping follows other rules than the test above: ".gz" alone is stripped down to an empty
    // name, and ".jpeg" is never taken off. The suffix comes back as null for "a.jpeg", but for
    // the two-character "ab" it keeps its old value, so a caller has to set it before the call.
    struct Strip {
        const char* name;
        const char* result;
        const char* suffix;
    } strips[] = {
        {"a.dof.gz", "a.dof", ".gz"}, {"a.Z", "a", ".Z"},   {".gz", "", ".gz"},
        {"a.jpeg", "a.jpeg", "<null>"}, {"ab", "ab", "kept"}, {"a.gzip", "a.gzip", "<null>"},
    };
    for (const Strip& s : strips) {
        ZtStr suffix("kept");
        EXPECT_EQ(str(ZtStripCompressionSuffix(s.name, &suffix)), s.result) << s.name;
        EXPECT_EQ(str(suffix), s.suffix) << s.name;
    }
}

// ---------------------------------------------------------------------------
// Absolute paths and the current directory

TEST(ZtFiles, AbsolutePath) {
    // A path that starts with '/' ignores the base; another is appended to it before "." and ".."
    // are resolved. "../b" against "/a/c" becomes "/a/c/../b" and so "/a/b". Reaching the root is
    // allowed, climbing above it gives null: from "/a/b", "../.." is "/", and one more ".." fails.
    // "/a/../../b" fails as well, although a name follows the step too far.
    struct Case {
        const char* path;
        const char* base;
        const char* result;
    } cases[] = {
        {"../b", "/a/c", "/a/b"},
        {"./x/./y/..", "/t", "/t/x"},
        {"/", "/whatever", "/"},
        {"/..", "/t", "<null>"},
        {"/a//b/", "/t", "/a/b"},
        {"x", "/", "/x"},
        {"../../..", "/a/b", "<null>"},
        {"/a/../../b", "/t", "<null>"},
        {"a/", "/t/", "/t/a"},
        {"../..", "/a/b", "/"},
        {"/a/b//", "/t", "/a/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(ZtAbsolutePath(c.path, c.base)), c.result) << c.path << " against " << c.base;
    EXPECT_TRUE(ZtAbsolutePath(nullptr).isNull());
}

TEST(ZtFiles, AbsolutePathUsesTheCurrentDirectoryForANullOrRelativeBase) {
    vtest::TempDir dir;
    ::mkdir(dir.file("sub").c_str(), 0755);
    // The working directory belongs to the whole process, so it is changed in a child only.
    auto r = vtest::runInChild([&] {
        if (!ZtChangeDir(dir.path().c_str())) return 2;
        // The expected paths start from what ZtCurrentDir reports and not from dir.path(), so the
        // comparisons hold even if the two spell the same directory differently.
        std::string cwd = ZtCurrentDir().chars();
        if (str(ZtAbsolutePath("a/../b")) != cwd + "/b") return 3;
        // A relative base is itself taken from the current directory first, so "x" against "sub"
        // ends up two levels below it.
        if (str(ZtAbsolutePath("x", "sub")) != cwd + "/sub/x") return 4;
        if (ZtChangeDir("no-such-directory")) return 5;
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(ZtFiles, CurrentDirThatIsGoneEndsTheProcess) {
    vtest::TempDir dir;
    std::string gone = dir.file("gone");
    ::mkdir(gone.c_str(), 0755);
    // The child removes the directory it stands in, after which the system has no path to report
    // for it. ZtCurrentDir then does not return: it prints its message and exits with 1. Reaching
    // the return below would give 0 and fail the test.
    auto r = vtest::runInChild([&] {
        ::chdir(gone.c_str());
        ::rmdir(gone.c_str());
        ZtCurrentDir();
        return 0;
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "Could not get absolute path of current working directory.\n");
}

TEST(ZtFiles, ExecutablePathIsThisProgram) {
    ZtStr exe = ZtExecutablePath();
    ASSERT_FALSE(exe.isNull());
    // This is the name of the test binary itself, so renaming the build target means changing it
    // here.
    EXPECT_EQ(str(ZtBaseName(exe.chars())), "base_ZtFilesTest");
    EXPECT_TRUE(exe.isAbsolutePath());
}

// ---------------------------------------------------------------------------
// Tests on files

TEST(ZtFiles, TestsOnFiles) {
    vtest::TempDir dir;
    std::string file = dir.file("f.txt"), exe = dir.file("run"), fifo = dir.file("pipe");
    vtest::writeFile(file, "12345");
    vtest::writeFile(exe, "#!/bin/sh\n");
    ::chmod(exe.c_str(), 0755);
    ::mkfifo(fifo.c_str(), 0600);
    std::string missing = dir.file("missing");

    EXPECT_TRUE(ZtFileExists(file.c_str()));
    EXPECT_FALSE(ZtFileExists(missing.c_str()));
    // The cast fixes the argument as a C string, because ZtFileExists can also be called with a
    // ZtStr, as the test of compressed twins does.
    EXPECT_FALSE(ZtFileExists(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(ZtFileReadable(file.c_str()));
    EXPECT_TRUE(ZtIsWritablePath(file.c_str()));
    EXPECT_TRUE(ZtFileExecutable(exe.c_str()));

    EXPECT_TRUE(ZtIsDirectory(dir.path().c_str()));
    EXPECT_FALSE(ZtIsDirectory(file.c_str()));
    EXPECT_TRUE(ZtIsFileOrDirectory(file.c_str()));
    EXPECT_TRUE(ZtIsFileOrDirectory(dir.path().c_str()));
    EXPECT_FALSE(ZtIsFileOrDirectory(fifo.c_str()));
    EXPECT_FALSE(ZtIsFileOrDirectory("/dev/null"));  // a character device
    EXPECT_TRUE(ZtIsFifo(fifo.c_str()));
    EXPECT_FALSE(ZtIsFifo(file.c_str()));
    EXPECT_TRUE(ZtIsExecutableFile(exe.c_str()));
    EXPECT_FALSE(ZtIsExecutableFile(file.c_str()));
    // A directory normally has execute bits too, where they mean permission to enter, so the bits
    // alone do not make an executable file.
    EXPECT_FALSE(ZtIsExecutableFile(dir.path().c_str()));

    EXPECT_EQ(ZtFileSize(file.c_str()), 5);
    // A missing file has size 0 just as an empty one does, so the size can't tell a caller whether
    // the file is there.
    EXPECT_EQ(ZtFileSize(missing.c_str()), 0);

    // A named pipe without a writer must not block the modification time.
    EXPECT_GT(ZtFileModTime(fifo.c_str(), false), 0);
    EXPECT_EQ(ZtFileModTime(missing.c_str(), false), 0);
}

TEST(ZtFiles, CompressedTwins) {
    vtest::TempDir dir;
    std::string plain = dir.file("m.mdl");
    vtest::writeFile(plain + ".gz", "gz");
    // The plain name wins if it exists, then ".gz", then ".Z". The steps below add and remove
    // files to show each rank in turn. When none of them exists the plain name comes back
    // unchanged and not null, so a result does not prove that there is a file.
    EXPECT_EQ(str(ZtFindCompressedFile(plain.c_str())), plain + ".gz");
    vtest::writeFile(plain + ".Z", "Z");
    EXPECT_EQ(str(ZtFindCompressedFile(plain.c_str())), plain + ".gz");  // .gz before .Z
    ::unlink((plain + ".gz").c_str());
    EXPECT_EQ(str(ZtFindCompressedFile(plain.c_str())), plain + ".Z");
    vtest::writeFile(plain, "plain");
    EXPECT_EQ(str(ZtFindCompressedFile(plain.c_str())), plain);
    std::string other = dir.file("none.dof");
    EXPECT_EQ(str(ZtFindCompressedFile(other.c_str())), other);

    ::unlink(plain.c_str());
    // Only "m.mdl.Z" is left at this point. The flag decides whether that twin may answer for the
    // plain name: without it the file is missing and its time is 0, with it the checks pass and
    // the twin's time is returned.
    EXPECT_FALSE(ZtFileExists(ZtStr(plain.c_str()), false));
    EXPECT_TRUE(ZtFileExists(ZtStr(plain.c_str()), true));
    EXPECT_TRUE(ZtFileReadable(ZtStr(plain.c_str()), true));
    EXPECT_TRUE(ZtIsWritablePath(ZtStr(plain.c_str()), true));
    EXPECT_EQ(ZtFileModTime(plain.c_str(), false), 0);
    EXPECT_GT(ZtFileModTime(plain.c_str(), true), 0);
}

TEST(ZtFiles, FileStampNoticesChanges) {
    vtest::TempDir dir;
    std::string file = dir.file("tex.rgb");
    vtest::writeFile(file, "x");
    // Fixed times in the past make the changes below independent of the clock and of how finely
    // the file system stores times.
    struct utimbuf t{1000000, 1000000};
    ::utime(file.c_str(), &t);

    // A stamp without a path has nothing to watch and reports no change.
    EXPECT_FALSE(ZtFileStamp().hasChanged(false));

    ZtFileStamp stamp(file.c_str());
    EXPECT_EQ(stamp.update(false), 1000000);
    EXPECT_FALSE(stamp.hasChanged(false));
    t = {2000000, 2000000};
    ::utime(file.c_str(), &t);
    // The stamp still holds 1000000 while the file now says 2000000. The question compares the two
    // and stores nothing, so it keeps answering true until update is called.
    EXPECT_TRUE(stamp.hasChanged(false));
    EXPECT_EQ(stamp.mtime, 1000000);  // asking does not update
    stamp.update(false);
    ::unlink(file.c_str());
    // A file that disappears counts as changed: its time now reads as 0 against the stored
    // 2000000.
    EXPECT_TRUE(stamp.hasChanged(false));

    ZtFileStamp never(dir.file("never").c_str());
    // A file missing from the start is stored as 0 and still reads as 0, so there is no change to
    // report until it appears.
    EXPECT_EQ(never.update(false), 0);
    EXPECT_FALSE(never.hasChanged(false));

    // With tryCompressed the compressed twin is watched.
    vtest::writeFile(file + ".gz", "z");
    ::utime((file + ".gz").c_str(), &t);
    // The plain file was removed above, so the time can only come from the ".gz" file, which was
    // given 2000000 as well. The stamp's path nevertheless stays the plain name, and a copy
    // carries both the path and the time.
    ZtFileStamp twin(file.c_str());
    EXPECT_EQ(twin.update(true), 2000000);
    ZtFileStamp copy = twin;
    EXPECT_EQ(str(copy.path), file);
    EXPECT_EQ(copy.mtime, 2000000);
}

TEST(ZtFiles, TouchKeepsTheAccessTime) {
    vtest::TempDir dir;
    std::string file = dir.file("t");
    vtest::writeFile(file, "x");
    // The fields are the access time and then the modification time. Two different values show
    // which of them the touch replaced.
    struct utimbuf t{12345, 67890};
    ::utime(file.c_str(), &t);
    // Taken before the touch, so it is a lower bound. Both values are whole seconds and may be
    // equal, which is why the check below is not a strict one.
    time_t before = std::time(nullptr);
    EXPECT_EQ(ZtTouchFile(file.c_str()), 0);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_atime, 12345);
    EXPECT_GE(st.st_mtime, before);
    EXPECT_EQ(ZtTouchFile(dir.file("missing").c_str()), -1);
}

// ---------------------------------------------------------------------------
// Checks with messages

TEST(ZtFiles, CheckReadable) {
    OpenTempDir dir;
    std::string file = dir.file("ok.dof"), fifo = dir.file("pipe"), secret = dir.file("secret");
    vtest::writeFile(file, "data");
    vtest::writeFile(secret, "data");
    ::chmod(secret.c_str(), 0600);
    ::mkfifo(fifo.c_str(), 0644);
    std::string missing = dir.file("missing.dof");

    ZtErrorState es;
    EXPECT_TRUE(ZtCheckReadable(file.c_str(), &es));
    EXPECT_TRUE(ZtCheckReadable(fifo.c_str(), &es));  // without a writer, and without blocking
    EXPECT_FALSE(es.hasMessages());

    EXPECT_FALSE(ZtCheckReadable(missing.c_str(), &es));
    // The reason comes first and the line naming the file second. A directory, checked next, gets
    // a single line that holds both.
    EXPECT_EQ(messagesOf(es), "File does not exist.\nUnable to open \"" + missing + "\".\n");
    es.clear();

    EXPECT_FALSE(ZtCheckReadable(dir.path().c_str(), &es));
    EXPECT_EQ(messagesOf(es), dir.path() + " is a directory.\n");
    es.clear();

    // Without an error state of its own the call reports to the global one. It is cleared first so
    // that an older error can't satisfy the check, and afterwards so that this one does not reach
    // another test.
    ZtGlobalErrorState.clear();
    EXPECT_FALSE(ZtCheckReadable(missing.c_str()));
    EXPECT_TRUE(ZtGlobalErrorState.isError());
    ZtGlobalErrorState.clear();

    // A name that leads nowhere for another reason than a missing file says
    // what the system said, not that the file does not exist.
    const std::string loop = dir.file("loop"), underFile = file + "/inside.dof";
    // The link points at itself, so following it never ends and the system gives up. The other two
    // cases use a plain file as if it were a directory, and a name of 300 bytes where Linux file
    // systems usually allow 255.
    ASSERT_EQ(::symlink("loop", loop.c_str()), 0);
    const struct {
        std::string path, reason;
    } elsewhere[] = {
        {loop, "File cannot be opened: Too many levels of symbolic links."},
        {underFile, "File cannot be opened: Not a directory."},
        {dir.file(std::string(300, 'n')), "File cannot be opened: File name too long."},
    };
    for (const auto& c : elsewhere) {
        EXPECT_FALSE(ZtCheckReadable(c.path.c_str(), &es));
        EXPECT_EQ(messagesOf(es), c.reason + "\nUnable to open \"" + c.path + "\".\n");
        es.clear();
        EXPECT_FALSE(ZtCheckImageFile(c.path.c_str(), &es));
        // The image check puts the file name inside the sentence. Dropping the five characters of
        // "File " from the reason leaves "cannot be opened: ...", which then follows the quoted
        // name.
        EXPECT_EQ(messagesOf(es), "File \"" + c.path + "\" " + c.reason.substr(5) + "\n");
        es.clear();
    }

    // Root may read a file whatever its mode, so 0600 refuses nothing until the process has become
    // another user.
    auto r = vtest::runInChild([&] {
        return asNobody([&] {
            ZtErrorState e;
            if (ZtCheckReadable(secret.c_str(), &e)) return 1;
            std::string want =
                "Insufficient access to read file.  Check permissions.\n"
                "Unable to read \"" +
                secret + "\".\n";
            return messagesOf(e) == want ? 0 : 2;
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Names from data files that an image library would read as a coder, a
// command or a list of files are refused before anything is opened, and only
// regular files pass; the descriptor opener judges what it opened.
TEST(ZtFiles, CheckImageFileRefusesPrefixesAndAnythingButARegularFile) {
    OpenTempDir dir;
    std::string file = dir.file("sky.png"), fifo = dir.file("pipe.png"),
                link = dir.file("link.png");
    vtest::writeFile(file, "data");
    ::mkfifo(fifo.c_str(), 0644);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    // A real directory with a ':' in its name shows that the colon matters only in the part before
    // the first '/'. "ephemeral:" followed by a path has it there and is refused, while the full
    // path through "a:b" is not.
    ASSERT_EQ(::mkdir(dir.file("a:b").c_str(), 0755), 0);
    vtest::writeFile(dir.file("a:b/c.png"), "data");
    // The tail begins with the quote that closes the file name, so each refused case only adds the
    // start of the sentence and the name.
    std::string refused = "\" is refused: it starts with '|', '@' or a prefix ending in ':'.";
    struct Case {
        std::string path;
        std::string message;  // "" when the name passes
    };
    const std::vector<Case> cases = {
        {file, ""},
        {link, ""},
        {dir.file("a:b/c.png"), ""},  // the ':' lies inside a directory name
        {"|cat " + file, "The file name \"|cat " + file + refused},
        {"@" + file, "The file name \"@" + file + refused},
        {"ephemeral:" + file, "The file name \"ephemeral:" + file + refused},
        {"pgm:sky.png", "The file name \"pgm:sky.png" + refused},
        {dir.file("missing.png"), "File \"" + dir.file("missing.png") + "\" does not exist."},
        {fifo, "File \"" + fifo + "\" is not a regular file."},
        {dir.path(), "File \"" + dir.path() + "\" is not a regular file."},
        {"/dev/null", "File \"/dev/null\" is not a regular file."},
        {"", "No file name given."},
    };
    for (const Case& c : cases) {
        ZtErrorState es;
        EXPECT_EQ(ZtCheckImageFile(c.path.c_str(), &es), c.message.empty()) << c.path;
        EXPECT_EQ(messagesOf(es), c.message.empty() ? "" : c.message + "\n") << c.path;
    }

    // On success the caller owns the descriptor and has to close it; -1 stands for every refusal
    // below, a null name included.
    int fd = ZtOpenRegularFile(file.c_str());
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
    EXPECT_EQ(ZtOpenRegularFile(fifo.c_str()), -1);  // does not wait for a writer
    EXPECT_EQ(ZtOpenRegularFile(dir.path().c_str()), -1);
    EXPECT_EQ(ZtOpenRegularFile(nullptr), -1);
}

TEST(ZtFiles, CheckWritable) {
    OpenTempDir dir;
    std::string file = dir.file("out.dof"), locked = dir.file("locked.dof");
    std::string closedDir = dir.file("closed"), fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    vtest::writeFile(file, "x");
    vtest::writeFile(locked, "x");
    ::chmod(locked.c_str(), 0444);
    ::mkdir(closedDir.c_str(), 0755);

    // A file that does not exist yet passes if its parent can take it. Otherwise the first line
    // gives the reason and the last one the verdict; an empty name gets the verdict alone. For a
    // path under the named pipe, the pipe is named and not the missing "dof" directory below it,
    // since the pipe is what stands in the way.
    struct Case {
        std::string path;
        std::string messages;  // empty: writable
    } cases[] = {
        {file, ""},
        {dir.file("new.dof"), ""},
        {"/no/such/dir/x",
         "Parent directory \"/no/such/dir\" does not exist.\nFile \"/no/such/dir/x\" is unwritable.\n"},
        {dir.path(), "File is a directory.\nFile \"" + dir.path() + "\" is unwritable.\n"},
        // A parent that is a plain file, or lies under a named pipe, cannot
        // hold a new file; it was called missing.
        {file + "/x",
         "\"" + file + "\" is not a directory.\nFile \"" + file + "/x\" is unwritable.\n"},
        {fifo + "/dof/x.dof",
         "\"" + fifo + "\" is not a directory.\nFile \"" + fifo + "/dof/x.dof\" is unwritable.\n"},
        {"", "File \"\" is unwritable.\n"},
    };
    for (const Case& c : cases) {
        ZtErrorState es;
        EXPECT_EQ(ZtCheckWritable(c.path.c_str(), &es), c.messages.empty()) << c.path;
        EXPECT_EQ(messagesOf(es), c.messages) << c.path;
    }

    // Permissions, as a user they apply to.
    auto r = vtest::runInChild([&] {
        // The two refusals differ: "locked.dof" exists and is read-only by its own mode, while
        // "new" does not exist and is refused because of its directory, which others may enter but
        // not write to. The state is cleared between them so that the second text is compared
        // alone.
        return asNobody([&] {
            ZtErrorState e;
            if (ZtCheckWritable(locked.c_str(), &e)) return 1;
            std::string want =
                "Insufficient access to write to existing file.  Check permissions.\n"
                "File \"" +
                locked + "\" is unwritable.\n";
            if (messagesOf(e) != want) return 2;
            e.clear();
            std::string inside = closedDir + "/new";
            if (ZtCheckWritable(inside.c_str(), &e)) return 3;
            want = "Insufficient access to create file in \"" + closedDir +
                   "\".  Check permissions.\n"
                   "File \"" +
                   inside + "\" is unwritable.\n";
            return messagesOf(e) == want ? 0 : 4;
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // Names without '/' are checked in the current directory.
    r = vtest::runInChild([&] {
        if (::chdir(dir.path().c_str()) != 0) return 1;
        ZtErrorState e;
        if (!ZtCheckWritable("fresh.dof", &e) || e.hasMessages()) return 2;
        // The trailing slash makes "nodir" the parent, so this is reported as a missing directory
        // and not as a new file in the current one.
        if (ZtCheckWritable("nodir/", &e)) return 3;
        std::string want =
            "Parent directory \"nodir\" does not exist.\n"
            "File \"nodir/\" is unwritable.\n";
        if (messagesOf(e) != want) return 4;
        ::chdir(closedDir.c_str());
        // The name has no directory part, so the message gives the full path of the current
        // directory instead. The change of directory comes before the switch of user, which can't
        // be taken back.
        return asNobody([&] {
            ZtErrorState e2;
            if (ZtCheckWritable("fresh.dof", &e2)) return 5;
            std::string denied = "Insufficient access to create file in \"" + closedDir +
                                 "\".  Check permissions.\nFile \"fresh.dof\" is unwritable.\n";
            return messagesOf(e2) == denied ? 0 : 6;
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// A file system mounted read-only was reported as permissions refused
// ("Insufficient access ...  Check permissions."), which no change of
// permissions helps. The read-only file system is named, for a file there
// and for a new one alike; the permissions' message stays for a writable
// one.
TEST(ZtFiles, AReadOnlyFileSystemIsNamed_ItWasCalledAMatterOfPermissions) {
    vtest::SmallMount disk;
    // Where the small file system can't be made, the test is skipped with the reason instead of
    // failing.
    if (!disk.made())
        GTEST_SKIP() << disk.whyNot();
    const std::string there = disk.file("walk.dof"), fresh = disk.file("new.dof");
    // The file has to be written before the mount turns read-only. Checking that it is writable
    // first means that the refusals below can come only from the mount.
    vtest::writeFile(there, "x");
    ASSERT_TRUE(ZtCheckWritable(there.c_str(), nullptr));
    ASSERT_TRUE(disk.setReadOnly(true));
    const struct {
        std::string path;
        std::string messages;
    } cases[] = {
        {there, "The file system is read-only: cannot write to existing file.\nFile \"" + there +
                    "\" is unwritable.\n"},
        {fresh, "The file system is read-only: cannot create file in \"" + disk.path() +
                    "\".\nFile \"" + fresh + "\" is unwritable.\n"},
    };
    for (const auto& c : cases) {
        ZtErrorState es;
        EXPECT_FALSE(ZtCheckWritable(c.path.c_str(), &es)) << c.path;
        EXPECT_EQ(messagesOf(es), c.messages) << c.path;
    }
    // The same two names pass again once the mount is writable, so the answer follows the state at
    // the time of the call, and the refused checks left nothing behind that blocks the new name.
    ASSERT_TRUE(disk.setReadOnly(false));
    for (const auto& c : cases)
        EXPECT_TRUE(ZtCheckWritable(c.path.c_str(), nullptr)) << c.path;
}

// ---------------------------------------------------------------------------
// Changing the file system

// Something other than a directory in the way (a data directory that is a
// named pipe, say): it was offered for making as a missing directory, and
// the making failed with "Unable to create" and no reason, or called a
// name under it "already exists".
TEST(ZtFiles, ANonDirectoryInThePathIsNamedAndNothingIsMade_ItWasTakenForMissing) {
    OpenTempDir dir;
    const std::string fifo = dir.file("pipe"), file = dir.file("plain");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    vtest::writeFile(file, "x");
    // The target is relative and so is looked up beside the link. A path through the link is
    // reported under the link's own name, as the caller wrote it, and not under that of the pipe.
    ASSERT_EQ(::symlink("pipe", dir.file("link").c_str()), 0);
    const struct {
        std::string path, blocker;  // blocker: "" when the path can be a directory
    } cases[] = {
        {fifo, fifo},
        {fifo + "/", fifo},
        {fifo + "/model/", fifo},
        {file, file},
        {file + "/sub/dir", file},
        {dir.file("link") + "/model", dir.file("link")},
        {dir.file("new/deeper"), ""},
        {dir.path() + "/", ""},
        {"/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // An allowed path leaves the message null, which is compared as an empty text here.
        const std::string said =
            c.blocker.empty() ? "" : "\"" + c.blocker + "\" is not a directory.";
        ZtStr message;
        EXPECT_EQ(ZtCanBeDirectory(c.path.c_str(), &message), c.blocker.empty());
        EXPECT_EQ(message.isNull() ? "" : str(message), said);
        if (c.blocker.empty())
            continue;
        // Reached only for blocked paths, so the loop never makes a directory, and the last check
        // of the test can demand that "new" does not exist. The refusal has the same wording as
        // the check that came before it.
        ZtStr made;
        EXPECT_FALSE(ZtMakeDirectories(c.path.c_str(), &made));
        EXPECT_EQ(str(made), said);
    }
    EXPECT_TRUE(ZtIsFifo(fifo.c_str()));
    EXPECT_FALSE(vtest::fileExists(dir.file("new")));  // the check makes nothing
}

TEST(ZtFiles, MakeDirectories) {
    OpenTempDir dir;
    std::string deep = dir.file("a/b/c");
    ZtStr message;
    EXPECT_TRUE(ZtMakeDirectories(deep.c_str(), &message));
    EXPECT_TRUE(ZtIsDirectory(deep.c_str()));
    // An existing directory is a success and not an error, and the message is still null after
    // both calls.
    EXPECT_TRUE(ZtMakeDirectories(deep.c_str(), &message));  // already there
    EXPECT_TRUE(message.isNull());

    std::string file = dir.file("plain");
    vtest::writeFile(file, "x");
    EXPECT_FALSE(ZtMakeDirectories((file + "/sub").c_str(), nullptr));

    std::string closed = dir.file("closed");
    ::mkdir(closed.c_str(), 0755);
    // Neither "x" nor "x/y" exists, so the message names "closed", the nearest directory that does
    // exist and the one whose permissions refuse the new entry.
    auto r = vtest::runInChild([&] {
        return asNobody([&] {
            ZtStr m;
            if (ZtMakeDirectories((closed + "/x/y").c_str(), &m)) return 1;
            return str(m) == "Permission denied: directory \"" + closed +
                                 "\" does not allow a new directory to be made."
                       ? 0
                       : 2;
        });
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // Only the last level is removed. "a" still holds "b", so removing it fails, and removing the
    // same plain file a second time fails too.
    EXPECT_TRUE(ZtRemoveDir(deep.c_str()));
    EXPECT_FALSE(ZtRemoveDir(dir.file("a").c_str()));  // not empty
    EXPECT_TRUE(ZtRemoveFile(file.c_str()));
    EXPECT_FALSE(ZtRemoveFile(file.c_str()));
}

TEST(ZtFiles, CopyFile) {
    vtest::TempDir dir;
    std::string from = dir.file("from"), to = dir.file("to");
    std::string big(200000, '\0');
    // The product alone would repeat every 256 bytes, and a block copied twice or to the wrong
    // place could go unnoticed. Adding i / 300 shifts the pattern along the file: byte 512 holds
    // 1, where i * 7 alone would give 0 again.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 300);
    vtest::writeFile(from, big);
    // If the old content were not cut off, 100000 bytes of 'x' would remain after the 200000
    // copied ones.
    vtest::writeFile(to, std::string(300000, 'x'));  // longer than the source

    ZtErrorState es;
    EXPECT_TRUE(ZtCopyFile(from.c_str(), to.c_str(), &es));
    EXPECT_FALSE(es.hasMessages());
    EXPECT_EQ(vtest::readFile(to), big);

    std::string missing = dir.file("missing"), target = dir.file("never");
    // A source that can't be opened must not leave an empty target behind, so the target may be
    // created only after the source has been opened.
    EXPECT_FALSE(ZtCopyFile(missing.c_str(), target.c_str(), &es));
    EXPECT_EQ(messagesOf(es), "Couldn't open " + missing + "\n");
    EXPECT_FALSE(vtest::fileExists(target));
    es.clear();

    std::string inNowhere = dir.file("no/dir/x");
    EXPECT_FALSE(ZtCopyFile(from.c_str(), inNowhere.c_str(), &es));
    EXPECT_EQ(messagesOf(es), "Couldn't create " + inNowhere + "\n");
    es.clear();

    // Reading a directory fails after the target was made.
    EXPECT_FALSE(ZtCopyFile(dir.path().c_str(), dir.file("d").c_str(), &es));
    EXPECT_EQ(messagesOf(es), "Error reading from " + dir.path() + ".\n");
}

TEST(ZtFiles, CopyOntoItselfIsRefusedAndKeepsTheFile) {
    vtest::TempDir dir;
    ::mkdir(dir.file("sub").c_str(), 0755);
    std::string file = dir.file("sub/data");
    vtest::writeFile(file, "precious");
    ::link(file.c_str(), dir.file("hard").c_str());
    ::symlink(dir.file("sub").c_str(), dir.file("linkdir").c_str());
    // The same file under five names: its own path, one with ".", one with "..", a hard link, and
    // a path through a linked directory. Comparing the texts of the paths would catch only the
    // first. Emptying the target before copying would destroy the source, hence the look at its
    // content after each refusal.
    const std::string others[] = {file, dir.file("sub/./data"), dir.file("sub/../sub/data"),
                                  dir.file("hard"), dir.file("linkdir/data")};
    for (const std::string& other : others) {
        ZtErrorState es;
        EXPECT_FALSE(ZtCopyFile(file.c_str(), other.c_str(), &es)) << other;
        EXPECT_TRUE(es.isError()) << other;
        EXPECT_EQ(vtest::readFile(file), "precious") << other;
    }
}

TEST(ZtFiles, CopyKeepsPrivateFilesPrivateAndRefusesALinkAtTheTarget) {
    vtest::TempDir dir;
    std::string secret = dir.file("secret"), open = dir.file("open"), fresh = dir.file("fresh");
    vtest::writeFile(secret, "key");
    ::chmod(secret.c_str(), 0600);
    vtest::writeFile(open, "old");
    ::chmod(open.c_str(), 0644);

    ZtErrorState es;
    // The existing target was readable by all. It ends with the mode of the source, 0600, and not
    // with its own 0644; a target that is newly made gets the same mode.
    EXPECT_TRUE(ZtCopyFile(secret.c_str(), open.c_str(), &es));
    EXPECT_EQ(vtest::fileMode(open), 0600);
    EXPECT_EQ(vtest::readFile(open), "key");
    EXPECT_TRUE(ZtCopyFile(secret.c_str(), fresh.c_str(), &es));
    EXPECT_EQ(vtest::fileMode(fresh), 0600);

    std::string victim = dir.file("victim"), link = dir.file("link");
    vtest::writeFile(victim, "untouched");
    ::chmod(victim.c_str(), 0644);
    ::symlink(victim.c_str(), link.c_str());
    // The copy does not follow a link at the target. The file it points to must keep both its
    // content and its mode, since either could change if the link were opened first and refused
    // later.
    EXPECT_FALSE(ZtCopyFile(secret.c_str(), link.c_str(), &es));
    EXPECT_TRUE(es.isError());
    EXPECT_EQ(str(es.message()->text()), "Couldn't create " + link);
    EXPECT_EQ(vtest::readFile(victim), "untouched");
    EXPECT_EQ(vtest::fileMode(victim), 0644);
}

// ---------------------------------------------------------------------------
// Search and system texts

TEST(ZtFiles, CommandSearch) {
    vtest::TempDir dir;
    std::string bin1 = dir.file("bin1"), bin2 = dir.file("bin2");
    ::mkdir(bin1.c_str(), 0755);
    ::mkdir(bin2.c_str(), 0755);
    // The first "tool" on the path is not executable, so both searches have to pass over it and go
    // on to the second directory.
    vtest::writeFile(bin1 + "/tool", "not executable");
    vtest::writeFile(bin2 + "/tool", "#!/bin/sh\n");
    ::chmod((bin2 + "/tool").c_str(), 0755);
    ::mkdir((bin1 + "/dirtool").c_str(), 0755);  // a directory passes access(X_OK)

    auto r = vtest::runInChild([&] {
        // The empty entries at both ends must not disturb the search. The slash after bin2 shows
        // how the two functions differ: ZtFindCommand returns "bin2/tool" with one slash,
        // ZtFindInPath adds its own and returns "bin2//tool". They also differ on a directory with
        // execute bits, which the first accepts and the second passes over.
        std::string path = "::" + bin1 + ":" + bin2 + "/:";
        ::setenv("PATH", path.c_str(), 1);
        ZtStr full;
        if (!ZtFindCommand("tool", &full) || str(full) != bin2 + "/tool") return 1;
        if (str(ZtFindInPath("tool")) != bin2 + "//tool") return 2;
        if (!ZtFindCommand("dirtool", &full) || str(full) != bin1 + "/dirtool") return 3;
        if (!ZtFindInPath("dirtool").isNull()) return 4;
        if (ZtFindCommand("absent", &full) || !ZtFindInPath("absent").isNull()) return 5;
        ::unsetenv("PATH");
        // Without a PATH neither function finds anything, and no default list takes its place. The
        // output of ZtFindCommand may be null.
        if (ZtFindCommand("tool", nullptr) || !ZtFindInPath("tool").isNull()) return 6;
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(ZtFiles, SystemTexts) {
    // The text is allocated for the caller, who has to release it with free. For a number the
    // system does not know, the text still contains that number.
    char* text = ZtErrorString(ENOENT);
    EXPECT_STREQ(text, "No such file or directory");
    std::free(text);
    text = ZtErrorString(123456);
    EXPECT_NE(std::strstr(text, "123456"), nullptr);
    std::free(text);
    EXPECT_STREQ(ZtTempDir(), "/var/tmp");
    EXPECT_EQ(ZtFileCreationMode(), 0666);
    // The mode is one value for the whole process, so it is set back to 0666 below; otherwise
    // tests that run later would start with 0600.
    ZtSetFileCreationMode(0600);
    EXPECT_EQ(ZtFileCreationMode(), 0600);
    ZtSetFileCreationMode(0666);
}

// Ctrl with a letter types a control character into a name field; such a
// name makes no file and no directory. A C1 control (U+0080 to U+009F in
// UTF-8, or a byte 0x80 to 0x9f outside a UTF-8 sequence), which the
// messages escape as the others, was taken into a name.
TEST(ZtFiles, TypedNamesWithControlCharactersAreRefused) {
    struct Case {
        std::string name, message;
    };
    // The byte 0x9b alone is a control, and so is the pair c2 9b, which is U+009B. The same range
    // is harmless inside a longer sequence: e2 80 9c is a quotation mark. The pair c2 a0 lies just
    // above the controls, and a lone e9 is outside 0x80 to 0x9f, so both pass although the second
    // is not valid UTF-8. The octal \017 is shown in the message as \x0f.
    const Case cases[] = {
        {"walk.dof", ""},
        {"/tmp/dir with blanks/t\xc3\xaate.dof", ""},
        {"walk.dof\017", "The name \"walk.dof\\x0f\" holds a control character."},
        {"\005", "The name \"\\x05\" holds a control character."},
        {"a\tb", "The name \"a\\x09b\" holds a control character."},
        {"new\nline", "The name \"new\nline\" holds a control character."},  // kept as a line end
        {"del\x7f", "The name \"del\\x7f\" holds a control character."},
        {"csi\x9b[2J.dof", "The name \"csi\\x9b[2J.dof\" holds a control character."},
        {"csi\xc2\x9b[2J.dof", "The name \"csi\\xc2\\x9b[2J.dof\" holds a control character."},
        {"\x80 and \xc2\x9f", "The name \"\\x80 and \\xc2\\x9f\" holds a control character."},
        // Letters whose bytes lie in 0x80 to 0x9f, and Latin-1 letters.
        {"\xe2\x80\x9cq\xe2\x80\x9d \xc3\x9b\xc2\xa0.dof", ""},
        {"caf\xe9.dof", ""},
    };
    for (const Case& c : cases) {
        ZtErrorState es;
        EXPECT_EQ(ZtCheckTypedName(c.name.c_str(), &es), c.message.empty()) << c.name;
        EXPECT_EQ(messagesOf(es), c.message.empty() ? "" : c.message + "\n") << c.name;
    }
}
